/*
 * Holds one release job's kind and parameters, runs the body for that kind once, and hands its
 * result to each registered delegate as a closure. The set-up calls only store values; perform
 * picks the body by kind, catches anything it lets escape, and then calls the resulting closure on
 * each delegate in the order they were added. markStarted and perform bracket ReleaseJobActivity's
 * jobStarted and jobFinished, so the pair balances only when markStarted comes first. The export
 * and measurement bodies write through the caller's sound bank and size table, and reset both when
 * loading fails. ReleaseJobThread marks a job started on the calling thread and then performs it
 * on its own thread.
 */
#include "release/model/ReleaseJob.h"

#include "release/model/ExpansionFile.h"
#include "release/model/ExpansionMerge.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// A guarded block's failed check.
[[noreturn]] void fail (const char* what) { throw std::runtime_error (what); }

int64_t nowMilliseconds() { return juce::Time::currentTimeMillis(); }
} // namespace

ReleaseJob::ReleaseJob (int kind) : jobKind (kind) { instrumentInfo.reset(); }

// --- Set-up --------------------------------------------------------------------------------

void ReleaseJob::setExportJob (QRN_SoundBank_R8* bank, PackContents* contents, const ReleasePacks& packsToExport,
                               const InstrumentInfo& info, const juce::String& outputPath)
{
    // The bank and contents are held as raw pointers and written from the worker, so they must
    // outlive the job.
    soundBank = bank;
    sizeTable = contents;
    packs = packsToExport;
    instrumentInfo = info;
    path = outputPath;
}

void ReleaseJob::setCalcSizeJob (QRN_SoundBank_R8* bank, PackContents* contents, const ReleasePacks& packsToMeasure)
{
    soundBank = bank;
    sizeTable = contents;
    packs = packsToMeasure;
}

void ReleaseJob::setCalcSizesJob (QRN_SoundBank_R8* bank, PackContents* contents, ReleaseTarget* targetToMeasure,
                                  const ReleasePacks& packsToMeasure)
{
    soundBank = bank;
    sizeTable = contents;
    target = targetToMeasure;
    packs = packsToMeasure;
}

void ReleaseJob::setExportContentsJob (const ContentFileItem& item, const juce::String& destination)
{
    // Replaces any earlier items with this single one.
    contentItems = { item };
    path = destination;
}

void ReleaseJob::setExportPackJob (const std::shared_ptr<RefPackInfo>& pack, const juce::String& destination)
{
    packs = { pack };
    path = destination;
}

void ReleaseJob::setImportContentsJob (const std::vector<juce::String>& paths, const std::shared_ptr<RefPackInfo>& pack)
{
    files = paths;
    packs = { pack };
}

void ReleaseJob::setPasteContentsJob (const std::vector<ContentFileItem>& items, const std::shared_ptr<RefPackInfo>& pack)
{
    contentItems = items;
    packs = { pack };
}

void ReleaseJob::setDeleteContentsJob (const std::vector<ContentFileItem>& items, const std::shared_ptr<RefPackInfo>& pack)
{
    contentItems = items;
    packs = { pack };
}

void ReleaseJob::setImportPackJob (const juce::String& packPath) { files = { packPath }; }

void ReleaseJob::setImportSF2File (const juce::String& soundFontPath) { files = { soundFontPath }; }

void ReleaseJob::setImportSF2Folder (const juce::String& folder) { packFolder = folder; }

void ReleaseJob::setOpenTargetJob (const juce::String& targetPath) { path = targetPath; }

void ReleaseJob::setMergeJob (const std::vector<juce::String>& inputs, const InstrumentInfo& info,
                              const juce::String& outputPath)
{
    mergeFiles = inputs;
    instrumentInfo = info;
    mergeOutputPath = outputPath;
}

void ReleaseJob::setDeletePacksJob (const ReleasePacks& packsToDelete) { packs = packsToDelete; }

void ReleaseJob::addDelegate (ReleaseWaitingWindowDelegate* delegate)
{
    // Null and repeated delegates are ignored, so each delegate receives a given result once.
    if (delegate != nullptr && std::find (delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back (delegate);
}

// --- Running -------------------------------------------------------------------------------

void ReleaseJob::markStarted()
{
    // A second call, or any call after perform, does nothing, so jobStarted is counted at most
    // once per job.
    if (started || performed)
        return;
    started = true;
    ReleaseJobActivity::jobStarted();
}

void ReleaseJob::perform()
{
    // A repeated perform neither reruns the body nor posts results again.
    if (performed)
        return;
    performed = true;

    Post post;
    try
    {
        post = runKind();
    }
    catch (const std::exception&)
    {
        // Each kind turns the failures it expects into its result; whatever
        // else escapes (out of memory) ends the job without a result.
        post = nullptr;
    }

    // The worker is done with the release data before anyone hears of it.
    if (started)
    {
        // Clearing the flag pairs exactly one jobFinished with the jobStarted; a job performed
        // without markStarted reports neither.
        started = false;
        ReleaseJobActivity::jobFinished();
    }
    // An unknown kind or an escaped exception leaves post empty, and then no delegate hears
    // anything.
    if (post)
        for (auto* delegate : delegates)
            post (*delegate);
}

void ReleaseJob::runSynchronously()
{
    // markStarted must come first: once perform has set performed, markStarted returns early and
    // the activity is never counted.
    markStarted();
    perform();
}

ProgressSink ReleaseJob::progressSink()
{
    // The sink captures this, so it must not be used after the job is destroyed.
    return [this] (double value) { setJobProgress (value); };
}

ReleaseJob::Post ReleaseJob::runKind()
{
    // Kinds 5 and 7 share one body and differ only in the paste flag; any other number returns an
    // empty post.
    switch (jobKind)
    {
        case exportBinWithMeasure: return runExportWithMeasurement();
        case exportBin: return runExportFromMeasurement();
        case calculatePackSizes: return runMeasurePacks();
        case exportContentFile: return runExportContent();
        case exportPackFile: return runExportPack();
        case importContentFiles: return runImportOrPaste (false);
        case importPackFile: return runImportPack();
        case pasteContentFiles: return runImportOrPaste (true);
        case importPackFiles: return runImportPacks();
        case deleteContentFiles: return runDeleteContents();
        case deletePacks: return runDeletePacks();
        case importSoundFont: return runImportSoundFont();
        case openTargetFile: return runOpenTarget();
        case calculateTargetSizes: return runMeasureTarget();
        case mergeExpansionFilesJob: return runMerge();
        default: return nullptr;
    }
}

void ReleaseJob::resetExportState()
{
    // Replaces the bank with a default one and empties the table, so a failed load leaves no
    // partial state for a later build to use.
    if (soundBank != nullptr)
        *soundBank = QRN_SoundBank_R8();
    if (sizeTable != nullptr)
        sizeTable->clear();
}

// --- Export and measurement (kinds 0, 1, 2, 13) ----------------------------------------------

int ReleaseJob::buildFile (ReleaseTexts& texts)
{
    try
    {
        // A throw during the build becomes expansionFailed, so the caller still gets a code to
        // post.
        if (exportWorkRoot.isNotEmpty())
            return buildExpansionFile (packs, instrumentInfo, path, texts, *soundBank, *sizeTable, exportWorkRoot);
        return buildExpansionFile (packs, instrumentInfo, path, texts, *soundBank, *sizeTable);
    }
    catch (const std::exception&)
    {
        return expansionFailed;
    }
}

ReleaseJob::Post ReleaseJob::runExportWithMeasurement()
{
    ReleaseTexts texts;
    int result = -1;
    bool measured = false;
    try
    {
        // An empty or oversized pack list fails before anything is loaded, leaving result at -1.
        if (packs.empty() || packs.size() > maximumPackCount)
            fail ("an export takes 1 to 128 packs");
        if (soundBank == nullptr || sizeTable == nullptr)
            fail ("no export state");
        *sizeTable = loadTargetPackContents (packs, texts);
        if (! buildExpansionSoundBank (*soundBank, *sizeTable))
            fail ("the sound bank was not built");
        measured = true;
    }
    catch (const std::exception&)
    {
    }

    // The file is built only when loading and the bank build both succeeded; otherwise the shared
    // state is reset and -1 is posted, which is distinct from the expansionFailed that buildFile
    // returns.
    if (measured)
    {
        result = buildFile (texts);
    }
    else
    {
        resetExportState();
    }
    // The true flag marks this kind as the one that measured before building; texts are copied
    // into the closure.
    return [result, texts] (ReleaseWaitingWindowDelegate& d) { d.postExportBin (result, true, texts); };
}

ReleaseJob::Post ReleaseJob::runExportFromMeasurement()
{
    ReleaseTexts texts;
    int result = expansionFailed;
    // This kind does no loading of its own and builds from whatever bank and table are already
    // filled; without them, expansionFailed is posted.
    if (soundBank != nullptr && sizeTable != nullptr)
        result = buildFile (texts);
    return [result, texts] (ReleaseWaitingWindowDelegate& d) { d.postExportBin (result, false, texts); };
}

ReleaseJob::Post ReleaseJob::runMeasurePacks()
{
    ReleaseTexts texts;
    // The time stamp is taken before loading, so it marks when this measurement started.
    const int64_t calcTime = nowMilliseconds();
    bool loaded = false;
    try
    {
        if (soundBank == nullptr || sizeTable == nullptr)
            fail ("no export state");
        *sizeTable = loadTargetPackContents (packs, texts);
        if (! buildExpansionSoundBank (*soundBank, *sizeTable))
            fail ("the sound bank was not built");
        loaded = true;
    }
    catch (const std::exception&)
    {
        // After a failed load, sizes stay default-constructed and are posted that way.
        resetExportState();
    }

    ExpansionSizes sizes;
    if (loaded)
    {
        try
        {
            // A false return and a throw both end with empty sizes.
            if (! calculateExpansionSizes (*soundBank, *sizeTable, packs, texts, sizes))
                sizes = {};
        }
        catch (const std::exception&)
        {
            sizes = {};
        }
    }
    return [sizes, calcTime, texts] (ReleaseWaitingWindowDelegate& d) { d.postCalSize (sizes, calcTime, texts); };
}

ReleaseJob::Post ReleaseJob::runMeasureTarget()
{
    ReleaseTexts texts;
    const int64_t calcTime = nowMilliseconds();
    // targetResult 1 means the target did not report its content modified, so no target sizes were
    // computed; 0 means measured; -1 means failed. packsResult 2 means no packs, 0 means measured,
    // and -1 means failed or skipped. For example, an unmodified target with two packs that
    // measure cleanly posts 1 and 0.
    int targetResult = 1, packsResult = -1;
    ExpansionSizes targetSizes, packsSizes;

    // Without a target (or the export page's objects) there is nothing to measure it into.
    if (target == nullptr || soundBank == nullptr || sizeTable == nullptr)
        targetResult = -1;
    else if (target->isContentModifiedOnDisk())
    {
        try
        {
            *sizeTable = loadTargetPackContents (target->getPacks(), texts);
            if (! buildExpansionSoundBank (*soundBank, *sizeTable))
                fail ("the sound bank was not built");
            targetResult = 0;
        }
        catch (const std::exception&)
        {
            targetResult = -1;
            resetExportState();
        }
    }

    if (targetResult == 0)
    {
        try
        {
            // Maps the bool to 0 or -1; any failure also empties the target sizes.
            targetResult = calculateExpansionSizes (*soundBank, *sizeTable, target->getPacks(), texts, targetSizes) ? 0 : -1;
        }
        catch (const std::exception&)
        {
            targetResult = -1;
        }
        if (targetResult != 0)
            targetSizes = {};
    }

    // The packs are measured only when the target did not fail.
    if (targetResult != -1)
    {
        if (packs.empty())
            packsResult = 2;
        else
        {
            // Local objects: the export page's bank and contents keep the target's.
            QRN_SoundBank_R8 bank;
            try
            {
                const auto contents = loadTargetPackContents (packs, texts);
                if (! buildExpansionSoundBank (bank, contents))
                    fail ("the sound bank was not built");
                packsResult = calculateExpansionSizes (bank, contents, packs, texts, packsSizes) ? 0 : -1;
            }
            catch (const std::exception&)
            {
                packsResult = -1;
            }
            if (packsResult != 0)
                packsSizes = {};
        }
    }
    // The capture copies the codes, sizes, time and texts, so the closure does not depend on this
    // job's locals.
    return [=] (ReleaseWaitingWindowDelegate& d) {
        d.postCalSizes (targetResult, targetSizes, calcTime, packsResult, packsSizes, texts);
    };
}

// --- Target and merge (kinds 12, 14) ----------------------------------------------------------

ReleaseJob::Post ReleaseJob::runOpenTarget()
{
    ReleaseTexts texts;
    int result = -1;
    try
    {
        // openTarget's code is passed through unchanged, and a throw becomes -1.
        result = ReleaseManager::getInstance()->openTarget (path, texts);
    }
    catch (const std::exception&)
    {
        result = -1;
    }
    return [result, texts] (ReleaseWaitingWindowDelegate& d) { d.postOpenTarget (result, texts); };
}

ReleaseJob::Post ReleaseJob::runMerge()
{
    ReleaseTexts texts;
    bool ok = false;
    try
    {
        // A set merge work folder selects the overload that takes it.
        ok = mergeWorkRoot.isNotEmpty() ? mergeExpansionFiles (texts, instrumentInfo, mergeFiles, mergeOutputPath, mergeWorkRoot)
                                         : mergeExpansionFiles (texts, instrumentInfo, mergeFiles, mergeOutputPath);
    }
    catch (const std::exception&)
    {
        ok = false;
    }
    // The copy keeps the closure independent of the job's member.
    const auto info = instrumentInfo;
    return [ok, info, texts] (ReleaseWaitingWindowDelegate& d) { d.postMergeMpks (ok, info, texts); };
}

// --- A worker of its own -------------------------------------------------------------------

ReleaseJobThread::ReleaseJobThread (std::unique_ptr<ReleaseJob> j) : juce::Thread ("Release job"), job (std::move (j)) {}

// Waits with no timeout, so deleting the object blocks until the job's body has ended.
ReleaseJobThread::~ReleaseJobThread()
{
    // A job is never asked to stop: it runs to its end.
    waitForThreadToExit (-1);
}

void ReleaseJobThread::start()
{
    // Marked on the calling thread before the worker exists, so the activity shows the job as
    // running before the worker touches any release data.
    job->markStarted();
    startThread();
}

void ReleaseJobThread::run() { job->perform(); }
