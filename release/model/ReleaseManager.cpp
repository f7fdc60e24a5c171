/*
 * Implements the Release area's manager: a lazily made single instance that loads the
 * recent-target list and both size caches on first use, and saves them again before it is deleted.
 * Opening or creating a target goes through makeCurrent, which takes ownership, moves the path to
 * the front of the recent list and tells each listener. The recent list holds each path once,
 * ignoring letter case, and is capped at recentTargetLimit. It is stored as zero-terminated UTF-8
 * strings, and the previous file is copied to a backup before each write.
 */
#include "release/model/ReleaseManager.h"

#include "platform/CodePage.h"
#include "platform/FilePaths.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"

#include <algorithm>

namespace
{
// The one program-wide manager: null before getInstance and again after deleteInstance.
ReleaseManager* instance = nullptr;

// A linear search for the first entry equal to path ignoring letter case; -1 when there is none.
int indexIgnoringCase (const std::vector<juce::String>& list, const juce::String& path)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (pathsEqualIgnoringCase (list[i], path))
            return (int) i;
    return -1;
}

// Saves only the first count entries, or the whole cache when it is shorter. For example, a
// 120-entry cache with count 100 writes entries 0 to 99, while the cache in memory keeps all 120.
bool saveFirst (const SizeCalList& cache, size_t count, const juce::String& path)
{
    return saveSizeCache (SizeCalList (cache.begin(), cache.begin() + (ptrdiff_t) std::min (count, cache.size())), path);
}
} // namespace

ReleaseManager* ReleaseManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new ReleaseManager (DataFiles::ofApplication());
        // The loaders run only on the first call; later calls return the same object without
        // rereading the files.
        instance->loadRecentTargets();
        instance->loadTargetSizeCache();
        instance->loadPackSizeCache();
    }
    return instance;
}

bool ReleaseManager::exists() { return instance != nullptr; }

void ReleaseManager::deleteInstance()
{
    if (instance == nullptr)
        return;
    // The save results are ignored, so the manager is deleted even when a write failed.
    instance->saveRecentTargets();
    instance->saveTargetSizeCache();
    instance->savePackSizeCache();
    delete instance;
    instance = nullptr;
}

ReleaseManager::DataFiles ReleaseManager::DataFiles::ofApplication()
{
    const auto& folders = AppFolders::get();
    return { folders.RecentTargetsFile, folders.TargetSizeCacheFile, folders.PackSizeCacheFile };
}

ReleaseManager::ReleaseManager (const DataFiles& files) : files (files) {}

ReleaseManager::~ReleaseManager() = default;

// --- Targets -------------------------------------------------------------------

void ReleaseManager::makeCurrent (std::unique_ptr<ReleaseTarget> target)
{
    // The path is read before the move, because target is empty afterwards.
    const auto path = target->getPath();
    currentTarget = std::move (target);
    // The recent list changes first, so listeners hear recentTargetsChanged before targetChanged.
    addRecentTarget (path);
    notifyListeners ([] (TargetListener& listener) { listener.targetChanged(); });
}

int ReleaseManager::openTarget (const juce::String& path, std::vector<juce::String>& failed)
{
    auto target = std::make_unique<ReleaseTarget> (path);
    // A negative result drops the new object and leaves the current target and the recent list
    // untouched.
    const int result = target->loadTargetFile (failed);
    if (result < 0)
        return result;
    makeCurrent (std::move (target));
    return result;
}

int ReleaseManager::createTarget (const juce::String& path, bool saveNow)
{
    auto target = std::make_unique<ReleaseTarget> (path);
    // With saveNow false nothing is written; the target becomes current in memory only.
    if (saveNow && ! target->saveTargetFile (path))
        return -1;
    makeCurrent (std::move (target));
    return 0;
}

// --- Recent targets ------------------------------------------------------------

void ReleaseManager::addRecentTarget (const juce::String& path)
{
    // Removing a case-insensitive match first keeps each path once. Re-adding "C:/a.tgt" while
    // "c:/A.tgt" is third moves the new spelling to the front, and the length stays the same.
    if (const int found = indexIgnoringCase (recentTargets, path); found >= 0)
        recentTargets.erase (recentTargets.begin() + found);
    recentTargets.insert (recentTargets.begin(), path);
    // The oldest entries at the back are the ones dropped.
    if (recentTargets.size() > recentTargetLimit)
        recentTargets.resize (recentTargetLimit);
    notifyListeners ([] (TargetListener& listener) { listener.recentTargetsChanged(); });
}

int ReleaseManager::currentTargetRecentIndex() const
{
    // Compared ignoring letter case, the same way entries were added.
    return currentTarget == nullptr ? -1 : indexIgnoringCase (recentTargets, currentTarget->getPath());
}

void ReleaseManager::loadRecentTargets()
{
    // Without the file, the current list is kept and no listener is told.
    if (! fileForPath (files.recentTargets).existsAsFile())
        return;

    recentTargets.clear();
    const auto bytes = readFileBytes (files.recentTargets);
    // Paths already taken (ignoring case) and paths whose file no longer exists are skipped, so
    // the list can come out shorter than stored. It is not cut to recentTargetLimit here.
    for (const auto& path : parseRecentTargetList (bytes.data(), bytes.size()))
        if (indexIgnoringCase (recentTargets, path) < 0 && fileForPath (path).existsAsFile())
            recentTargets.push_back (path);
    notifyListeners ([] (TargetListener& listener) { listener.recentTargetsChanged(); });
}

bool ReleaseManager::saveRecentTargets()
{
    const auto list = fileForPath (files.recentTargets);
    const auto backup = fileForPath (files.recentTargets + ".bak");
    // A folder in either place is not ours to remove.
    if (list.isDirectory() || backup.isDirectory())
        return false;

    // The old backup goes before the copy is made; a failure in either step returns false before
    // the list file is written.
    if (backup.existsAsFile() && ! backup.deleteFile())
        return false;
    if (list.existsAsFile() && ! list.copyFileTo (backup))
        return false;
    // The new list replaces the old by a rename, so a failed write leaves it whole.
    return writeFileVector (files.recentTargets, recentTargetListBytes (recentTargets));
}

// --- Listeners -----------------------------------------------------------------

void ReleaseManager::addTargetListener (TargetListener* listener)
{
    // Null and repeated pointers are ignored, so a listener added twice is told once.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ReleaseManager::removeTargetListener (TargetListener* listener)
{
    // Removing a listener that was never added does nothing.
    const auto found = std::find (listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase (found);
}

template <typename Call>
void ReleaseManager::notifyListeners (Call call)
{
    // A listener may leave while it is told.
    const auto current = listeners;
    for (auto* listener : current)
        call (*listener);
}

void ReleaseManager::notifyTargetFileSaved (const juce::String& path)
{
    notifyListeners ([&path] (TargetListener& listener) { listener.targetFileSaved (path); });
}

void ReleaseManager::notifyPackFileSaved (const juce::String& path)
{
    notifyListeners ([&path] (TargetListener& listener) { listener.packFileSaved (path); });
}

// --- Size caches ---------------------------------------------------------------

void ReleaseManager::loadTargetSizeCache() { targetSizes = loadSizeCache (files.targetSizes); }

void ReleaseManager::loadPackSizeCache() { packSizes = loadSizeCache (files.packSizes); }

bool ReleaseManager::saveTargetSizeCache() { return saveFirst (targetSizes, targetSizesSaved, files.targetSizes); }

bool ReleaseManager::savePackSizeCache() { return saveFirst (packSizes, packSizesSaved, files.packSizes); }

// --- The recent-target file ----------------------------------------------------

std::vector<juce::String> parseRecentTargetList (const uint8_t* data, size_t size)
{
    std::vector<juce::String> paths;
    // Null data gives an empty list whatever size says.
    if (data == nullptr)
        return paths;
    const auto* text = reinterpret_cast<const char*> (data);
    size_t start = 0;
    while (start < size)
    {
        size_t stop = start;
        // Scans to the next zero byte or to the end, so the last string may lack its terminator.
        while (stop < size && text[stop] != 0)
            ++stop;
        // An empty string ends the list: the bytes 'a', 0, 0, 'b', 0 yield only "a".
        if (stop == start)
            break;
        // JUCE's own conversion overruns its buffer on some malformed sequences.
        paths.push_back (juce::String::fromUTF8 (sanitiseUtf8 (std::string_view (text + start, stop - start)).c_str()));
        // Steps past the zero byte; when the last string had none, start moves beyond size and the
        // loop ends.
        start = stop + 1;
    }
    return paths;
}

std::vector<uint8_t> recentTargetListBytes (const std::vector<juce::String>& paths)
{
    std::vector<uint8_t> bytes;
    for (const auto& path : paths)
    {
        // An empty string ends the list, so one would cut off every path after it.
        if (path.isEmpty())
            continue;
        const auto* text = path.toRawUTF8();
        // The byte count excludes the terminator, which is pushed separately.
        bytes.insert (bytes.end(), text, text + path.getNumBytesAsUTF8());
        bytes.push_back (0);
    }
    return bytes;
}
