/*
 * Keeps the device folder's instrument-information files as a newest-first history and checks
 * measured sizes against one keyboard's limits. Loading prepares the folder, lists its ".mif"
 * files and sorts them by creation time. It then deletes the files that fail to read and trims the
 * list to the limit. Importing copies a chosen file to a destination named from its record's texts
 * and puts that destination at the head. The fit checks compare each measured size with its record
 * limit; flash usage is first rounded up to whole blocks.
 */
#include "release/model/InstrumentInfoHistory.h"

#include "platform/FilePaths.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/TextUtils.h"
#include "voice/model/ContainedPath.h"
#include "voice/model/SoundFontConversion.h"

#include <algorithm>
#include <filesystem>

bool prepareDeviceFolder (const juce::String& folder)
{
    // Each step checks the path again, so a delete or create that fails shows up only in the false
    // from the last check.
    const juce::File dir (folder);
    if (dir.exists() && ! dir.isDirectory())
        dir.deleteFile();
    if (! dir.isDirectory())
        dir.createDirectory();
    return dir.isDirectory();
}

int compareByCreationTime (const juce::String& a, const juce::String& b)
{
    // Equal times, including two files that both lack a time, give 1.
    return fileCreationTime (a).value_or (0) > fileCreationTime (b).value_or (0) ? -1 : 1;
}

void sortNewestFirst (std::vector<juce::String>& paths)
{
    // Each time read once: a sort asks for it many times.
    std::vector<std::pair<int64_t, juce::String>> timed;
    for (const auto& path : paths)
        timed.emplace_back (fileCreationTime (path).value_or (0), path);
    // The sort looks at the time alone and is stable, so times 5, 9, 5 become 9, 5, 5 with the two
    // 5s in their old order.
    std::stable_sort (timed.begin(), timed.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i] = timed[i].second;
}

void trimInstrumentInfoHistory (std::vector<juce::String>& history)
{
    if (history.size() <= instrumentInfoHistoryLimit)
        return;
    // Only entries that still exist as files are deleted; entries with no file just leave the
    // list.
    for (size_t i = instrumentInfoHistoryLimit; i < history.size(); ++i)
        if (const juce::File file (history[i]); file.existsAsFile())
            file.deleteFile();
    history.resize (instrumentInfoHistoryLimit);
}

std::vector<juce::String> loadInstrumentInfoHistory (const juce::String& deviceFolder)
{
    std::vector<juce::String> history;
    if (! prepareDeviceFolder (deviceFolder))
        return history;
    for (const auto& file : juce::File (deviceFolder).findChildFiles (juce::File::findFiles, false,
                                                                       juce::String ("*") + ContentFileExtensions::Mif))
        history.push_back (file.getFullPathName());
    sortNewestFirst (history);

    // Walking backwards lets erase remove index i without shifting the entries still to be
    // checked.
    for (size_t i = history.size(); i-- > 0;)
    {
        InstrumentInfo scratch;
        // A throwaway record is read only to test the file; a file that fails its size, check
        // byte, magic or capacity test is deleted from disk as well as dropped from the list.
        if (! scratch.readFromFile (history[i]))
        {
            juce::File (history[i]).deleteFile();
            history.erase (history.begin() + (std::ptrdiff_t) i);
        }
    }
    // Trimming after the unreadable files are gone keeps up to ten readable ones; deleted files do
    // not count against the limit.
    trimInstrumentInfoHistory (history);
    return history;
}

std::optional<juce::File> instrumentInfoImportDestination (const juce::String& deviceFolder,
                                                           const InstrumentRecord& record)
{
    // Both texts come from the chosen file: they name one file, never a path.
    const auto stem = convertedFileStem ((record.getModelName() + "-" + record.getSecondText()).toStdString());
    return containedChildFile (juce::File (deviceFolder), (stem + ContentFileExtensions::Mif).toStdString());
}

namespace
{
bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    // equivalent reports an error when a path does not exist, as the destination does not before a
    // first import; the plain path comparison then decides.
    const bool same = std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
    return (! error && same) || a == b;
}
} // namespace

bool importInstrumentInfoFile (std::vector<juce::String>& history, const juce::File& chosen, const juce::File& destination)
{
    // Copying a file onto itself would only risk its one copy.
    if (! sameFile (chosen, destination))
    {
        const auto bytes = readFileBytes (chosen.getFullPathName());
        // An empty or unreadable chosen file is refused before anything is written, so the history
        // stays as it was.
        if (bytes.empty() || ! writeFileVector (destination.getFullPathName(), bytes))
            return false;
    }

    // One entry per file, as the file system tells files apart.
    history.erase (std::remove_if (history.begin(), history.end(),
                                   [&] (const juce::String& path) { return juce::File (path) == destination; }),
                   history.end());
    // Any earlier entry equal to the destination was removed just above, so after this insert the
    // destination appears once, at the head.
    history.insert (history.begin(), destination.getFullPathName());
    trimInstrumentInfoHistory (history);
    return true;
}

uint64_t roundUpToBlocks (uint64_t bytes, uint32_t blockSize)
{
    if (blockSize == 0)
        return bytes;
    // Ceiling division: 300 bytes in 128-byte blocks is 2 whole blocks plus a remainder, so 3 x
    // 128 = 384.
    return (bytes / blockSize + (bytes % blockSize != 0 ? 1 : 0)) * blockSize;
}

uint64_t usedFlashBytes (const ExpansionSizes& sizes, const InstrumentInfo& info)
{
    // Only the voice part is counted; for example, 131,073 bytes with 128 KiB blocks take 262,144.
    return roundUpToBlocks (sizes.voicePartSize, info.flashBlockSize);
}

bool fitsFlash (const ExpansionSizes& sizes, const InstrumentInfo& info) { return usedFlashBytes (sizes, info) <= info.capacity; }

bool fitsVoiceParameters (const ExpansionSizes& sizes, const InstrumentInfo& info)
{
    return sizes.parameterSize <= (uint64_t) info.voiceParameterLimit;
}

bool fitsMusicData (const ExpansionSizes& sizes, const InstrumentInfo& info)
{
    return sizes.musicSize <= (uint64_t) info.musicDataLimit;
}

bool fitsNameTable (const ExpansionSizes& sizes, const InstrumentInfo& info)
{
    // The limit is stored in KiB: 64 allows 65,536 bytes, and the product is formed in 64 bits.
    return sizes.nameDataSize <= (uint64_t) info.nameTableLimitKb * 1024;
}

juce::String flashUsageAmounts (const ExpansionSizes& sizes, const InstrumentInfo& info)
{
    // Both amounts use the same formatting, and the used amount is already rounded to whole
    // blocks.
    return formatSizeM (usedFlashBytes (sizes, info)) + "/" + formatSizeM (info.capacity);
}
