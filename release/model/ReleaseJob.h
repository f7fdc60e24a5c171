#pragma once
// One release job: its kind, the parameters a page hands it, and the body
// that a worker runs. The progress window (release/ui/ReleaseWaitingWindow.h)
// runs one on its worker; ReleaseJobThread runs one on a worker of its own,
// and runSynchronously on the calling thread.
//
// The set-up happens on the message thread before the job starts; the body
// then changes the release data (the open target, its packs, the export
// page's bank and contents) with no lock, while ReleaseJobActivity says a job
// runs (see ReleaseWaitingWindowDelegate.h). Results go to the delegates only
// as posted messages, one per delegate in registration order, after the job
// is marked finished.
#include "release/model/ReleaseWaitingWindowDelegate.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// One content file as the content list selects it: the shared entry and the
// file's extension in lower case with its dot. A copy shares the entry.
struct ContentFileItem
{
    std::shared_ptr<RefFileInfoBase> entry;
    juce::String extension;
};

enum ReleaseJobKind
{
    exportBinWithMeasure = 0,
    exportBin = 1,
    calculatePackSizes = 2,
    exportContentFile = 3,
    exportPackFile = 4,
    importContentFiles = 5,
    importPackFile = 6,
    pasteContentFiles = 7,
    importPackFiles = 8,
    deleteContentFiles = 9,
    deletePacks = 10,
    importSoundFont = 11,
    openTargetFile = 12,
    calculateTargetSizes = 13,
    mergeExpansionFilesJob = 14
};

// The content items sorted into the lists and groups of a pack: voices,
// kits, and the common groups by kind; other extensions are dropped. Each
// keeps the items' order. Extensions are compared exactly (lower case).
struct GroupedContents
{
    std::vector<std::shared_ptr<RefFileInfoBase>> voices, kits;
    std::map<int, std::vector<std::shared_ptr<RefFileInfoBase>>> common; // kinds 0, 1, 2 only when used

    size_t size() const;
};
GroupedContents groupContentItems (const std::vector<ContentFileItem>& items);

// The progress of a job: -1 (not counted), else 0 to 1.
using ProgressSink = std::function<void (double)>;

// Adds the items to the pack's lists and groups as new entries on the same
// files: at most 128 voices and 128 kits, a path a list already holds is
// skipped, names made unique (52 bytes). Nothing is saved or copied.
ContentsAddedFields importContents (RefPackInfo& pack, const std::vector<ContentFileItem>& items,
                                    const ProgressSink& progress = {});
// Takes the items' entries out of the pack's lists and groups; the removed
// ones in order. Nothing is saved and no file is deleted.
ReleaseEntries deleteContents (RefPackInfo& pack, const std::vector<ContentFileItem>& items,
                               const ProgressSink& progress = {});

// A content item for a file: the name is the file name up to its extension
// (52 bytes at most), the extension in lower case.
ContentFileItem contentItemForFile (const juce::String& path);

// The packs a SoundFont of this many voices and kits fills: 128 of each per
// pack, at least one pack.
int soundFontPackCount (size_t voices, size_t kits);
// The SoundFont's name as one file-name component: its file name up to the
// first ".", in the form the conversion gives its own files.
juce::String soundFontPackBaseName (const juce::String& soundFontPath);

class ReleaseJob
{
public:
    explicit ReleaseJob (int jobKind);
    virtual ~ReleaseJob() = default;

    int getJobKind() const { return jobKind; }

    // Set-up, message thread, before the start; each replaces what it names.
    void setExportJob (QRN_SoundBank_R8* bank, PackContents* contents, const ReleasePacks& packsToExport,
                       const InstrumentInfo& info, const juce::String& outputPath);
    void setCalcSizeJob (QRN_SoundBank_R8* bank, PackContents* contents, const ReleasePacks& packsToMeasure);
    void setCalcSizesJob (QRN_SoundBank_R8* bank, PackContents* contents, ReleaseTarget* targetToMeasure,
                          const ReleasePacks& packsToMeasure);
    void setExportContentsJob (const ContentFileItem& item, const juce::String& destination);
    void setExportPackJob (const std::shared_ptr<RefPackInfo>& pack, const juce::String& destination);
    void setImportContentsJob (const std::vector<juce::String>& paths, const std::shared_ptr<RefPackInfo>& pack);
    void setPasteContentsJob (const std::vector<ContentFileItem>& items, const std::shared_ptr<RefPackInfo>& pack);
    void setDeleteContentsJob (const std::vector<ContentFileItem>& items, const std::shared_ptr<RefPackInfo>& pack);
    void setImportPackJob (const juce::String& packPath);
    void setImportSF2File (const juce::String& soundFontPath);
    void setImportSF2Folder (const juce::String& folder);
    void setOpenTargetJob (const juce::String& targetPath);
    void setMergeJob (const std::vector<juce::String>& inputs, const InstrumentInfo& info, const juce::String& outputPath);
    void setDeletePacksJob (const ReleasePacks& packsToDelete);
    // The input files of kind 8 (several pack files), which has no set-up of its own.
    void setFiles (const std::vector<juce::String>& paths) { files = paths; }

    // The work folders of the export (kinds 0, 1) and of the merge (kind 14);
    // empty: the program's own (AppFolders). Tests give each run its own.
    void setWorkFolders (const juce::String& exportRoot, const juce::String& mergeRoot)
    {
        exportWorkRoot = exportRoot;
        mergeWorkRoot = mergeRoot;
    }

    // Each delegate once, in the order added; not owned.
    void addDelegate (ReleaseWaitingWindowDelegate* delegate);

    // Message thread, just before the worker starts: a job runs from now on.
    void markStarted();
    // The worker: the job's body, then the job is marked finished (when it
    // was marked started), then the results are posted. Runs once.
    void perform();
    // Test and tool use: the whole job on the calling thread.
    void runSynchronously();

    // -1 until the job counts its steps, then 0 to 1. Any thread.
    double getProgress() const { return progress.load (std::memory_order_relaxed); }

protected:
    void setJobProgress (double value) { progress.store (value, std::memory_order_relaxed); }

private:
    using Post = std::function<void (ReleaseWaitingWindowDelegate&)>;

    // Kinds 0, 1, 2, 12, 13, 14.
    Post runExportWithMeasurement();
    Post runExportFromMeasurement();
    Post runMeasurePacks();
    Post runMeasureTarget();
    Post runOpenTarget();
    Post runMerge();
    // Kinds 3 to 11.
    Post runExportContent();
    Post runExportPack();
    Post runImportOrPaste (bool paste);
    Post runImportPack();
    Post runImportPacks();
    Post runDeleteContents();
    Post runDeletePacks();
    Post runImportSoundFont();
    Post runKind();
    void resetExportState();
    int buildFile (ReleaseTexts& texts);
    ProgressSink progressSink();

    int jobKind;
    ReleasePacks packs;
    ReleaseTarget* target = nullptr;
    InstrumentInfo instrumentInfo;
    juce::String path;
    std::vector<ContentFileItem> contentItems;
    std::vector<juce::String> files;
    std::vector<juce::String> mergeFiles;
    juce::String mergeOutputPath;
    juce::String packFolder;
    QRN_SoundBank_R8* soundBank = nullptr;
    PackContents* sizeTable = nullptr;
    std::vector<ReleaseWaitingWindowDelegate*> delegates;
    juce::String exportWorkRoot, mergeWorkRoot;

    std::atomic<double> progress { -1.0 };
    bool started = false;
    bool performed = false;

    JUCE_DECLARE_NON_COPYABLE (ReleaseJob)
};

// Runs one job on a worker thread of its own (no window): marked started at
// start(), finished by the worker. Delete only after the thread has ended.
class ReleaseJobThread : private juce::Thread
{
public:
    explicit ReleaseJobThread (std::unique_ptr<ReleaseJob> job);
    ~ReleaseJobThread() override;

    // Message thread.
    void start();
    bool isRunning() const { return isThreadRunning(); }
    ReleaseJob& getJob() { return *job; }

private:
    void run() override;

    std::unique_ptr<ReleaseJob> job;
};
