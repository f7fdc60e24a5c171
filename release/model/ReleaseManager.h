#pragma once
// The Release area's single state: the open target, the recently used target
// files, the two size caches and the listeners that hear of changes.
//
// The recent list survives a restart in "LastTgts": each path as UTF-8 followed
// by a zero byte, most recent first; the file before the last save is kept
// beside it with ".bak" appended.
//
// No lock: the release data is worked on by one thread at a time (a job's
// worker behind a modal window, or the message thread). Listeners are called
// on the thread that made the change.
#include "release/model/ReleaseTarget.h"
#include "release/model/SizeCache.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

class TargetListener
{
public:
    virtual ~TargetListener() = default;
    // The recent list was loaded or a path was added.
    virtual void recentTargetsChanged() = 0;
    // Another target became the current one.
    virtual void targetChanged() = 0;
    virtual void targetFileSaved (juce::String path) {}
    virtual void packFileSaved (juce::String path) {}
};

class ReleaseManager
{
public:
    // The program's manager: made on first use, loading the recent list and
    // both caches from the application folder.
    static ReleaseManager* getInstance();
    static bool exists();
    // Saves the recent list and both caches (results ignored), then deletes the manager.
    static void deleteInstance();

    struct DataFiles
    {
        juce::String recentTargets, targetSizes, packSizes;
        static DataFiles ofApplication();
    };
    // An empty manager on these files; nothing is read yet. The program uses
    // the one instance; tests make their own.
    explicit ReleaseManager (const DataFiles& files);
    ~ReleaseManager();

    // Absent until a target was opened or created.
    ReleaseTarget* getCurrentTarget() const { return currentTarget.get(); }
    // 0, or the negative code of the load; failed as the load fills it. Only a
    // target that loaded replaces the current one and enters the recent list.
    int openTarget (const juce::String& path, std::vector<juce::String>& failed);
    // A new target without packs, saved first when asked: 0, or -1 when that
    // save failed (nothing changed then).
    int createTarget (const juce::String& path, bool saveNow);

    // Puts the path in front (an entry that differs only in letter case
    // leaves); ten entries at most.
    void addRecentTarget (const juce::String& path);
    std::vector<juce::String> getRecentTargets() const { return recentTargets; }
    // The current target's place in the recent list; -1 without one.
    int currentTargetRecentIndex() const;

    // Kept in registration order, each once; not owned.
    void addTargetListener (TargetListener* listener);
    void removeTargetListener (TargetListener* listener);
    void notifyTargetFileSaved (const juce::String& path);
    void notifyPackFileSaved (const juce::String& path);

    // Takes the stored paths that name existing files, each once (letter case
    // ignored); a missing file leaves the list as it was.
    void loadRecentTargets();
    // Keeps the previous file as the backup; false when the list could not be
    // written (the previous file then stays as it was) or a folder stands at
    // the list's or the backup's path.
    bool saveRecentTargets();

    void loadTargetSizeCache();
    void loadPackSizeCache();
    // The first 100 (target) or 500 (pack) entries; the cache itself stays whole.
    bool saveTargetSizeCache();
    bool savePackSizeCache();
    bool findTargetSize (SizeCalItem& item) const { return findSizeCalItem (targetSizes, item); }
    void putTargetSize (const SizeCalItem& item) { putSizeCalItem (targetSizes, item); }
    bool findPackSize (SizeCalItem& item) const { return findSizeCalItem (packSizes, item); }
    void putPackSize (const SizeCalItem& item) { putSizeCalItem (packSizes, item); }
    const SizeCalList& getTargetSizes() const { return targetSizes; }
    const SizeCalList& getPackSizes() const { return packSizes; }

    static constexpr size_t recentTargetLimit = 10;
    static constexpr size_t targetSizesSaved = 100;
    static constexpr size_t packSizesSaved = 500;

private:
    template <typename Call>
    void notifyListeners (Call call);
    void makeCurrent (std::unique_ptr<ReleaseTarget> target);

    DataFiles files;
    std::unique_ptr<ReleaseTarget> currentTarget;
    std::vector<juce::String> recentTargets;
    SizeCalList targetSizes, packSizes;
    std::vector<TargetListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (ReleaseManager)
};

// The strings of a recent-target file: each up to its zero byte (the last may
// lack one), until the first empty one. Malformed UTF-8 is replaced.
std::vector<juce::String> parseRecentTargetList (const uint8_t* data, size_t size);
// The file's bytes; empty paths are left out, since an empty string ends the list.
std::vector<uint8_t> recentTargetListBytes (const std::vector<juce::String>& paths);
