// The content and pack jobs (kinds 3 to 11) and what they share: the grouping
// of content items by kind, their import into a pack and their removal.
#include "release/model/ReleaseJob.h"

#include "platform/FilePaths.h"
#include "release/model/StreamCopy.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/TextUtils.h"
#include "voice/model/SoundFontConversion.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// Imports content files into a pack's groups, removes them again, exports a content or pack file,
// adds or removes a target's packs and turns a SoundFont into new packs. Each job returns a Post
// callback that later hands its result to the waiting window's delegate. Content items are first
// sorted by extension into voices, kits and the three common kinds. importContents and
// deleteContents then walk those lists while a ProgressCounter reports a fraction to the job's
// sink. Entries are added or removed without saving, and the job saves the pack once at the end,
// only when something changed. voiceListLimit caps a voice or kit group at 128 entries.
constexpr size_t voiceListLimit = 128;

// Advances a job's progress by entries, list by list.
class ProgressCounter
{
public:
    // Reports 0 as soon as it is built. The sink is held by reference, so it must outlive the
    // counter.
    ProgressCounter (const ProgressSink& sink, size_t total) : sink (sink), total (total) { report (0.0); }

    void entryDone()
    {
        ++done;
        reportDone();
    }
    // A list ends (finished or skipped): every one of its entries counts.
    void listDone (size_t before, size_t entries)
    {
        // Sets the count rather than adding to it, so entries of a list left early still count.
        // Example: before 3, a list of 10 stopped after 4 entries gives 13, not 7.
        done = before + entries;
        reportDone();
    }
    void finished() { report (1.0); }
    size_t count() const { return done; }

private:
    // An empty total reports 1.0 instead of dividing by zero.
    void reportDone() { report (total == 0 ? 1.0 : (double) done / (double) total); }
    void report (double value) const
    {
        if (sink)
            sink (value);
    }

    const ProgressSink& sink;
    size_t total = 0, done = 0;
};

template <typename Group>
std::shared_ptr<RefFileInfoBase> addUniquelyNamed (Group& group, const RefFileInfoBase& entry)
{
    // The entry's name is cut to releaseNameLimit and numbered until no other entry of the group
    // has it. It is added without saving. A negative index (-1, or -2 from a voice group with no
    // free program) gives null.
    const auto name = makeUniqueName (group.getNames(), entry.getName(), releaseNameLimit);
    const int index = group.addFile (entry.getPath(), name, false);
    if (index < 0)
        return nullptr;
    return group.getFiles()[(size_t) index];
}

// The entry out of its own group when that group is one of the pack's.
bool removeFromPack (const RefPackInfo& pack, const std::shared_ptr<RefFileInfoBase>& entry)
{
    // Kits are kept in a RefVoiceFileGroup, so this cast covers both voices and kits. An entry
    // whose group belongs to another pack is left alone and gives false. So is a plain
    // RefFileInfoBase of the kind contentItemForFile makes.
    if (auto* voice = dynamic_cast<RefVoiceFileInfo*> (entry.get()))
    {
        auto* group = voice->getGroup();
        return (group == pack.getVoices().get() || group == pack.getKits().get()) && voice->removeFromGroup();
    }
    if (auto* common = dynamic_cast<RefCommonFileInfo*> (entry.get()))
    {
        auto* group = common->getGroup();
        // getCommonGroup answers null for kinds other than 0, 1 and 2, and a null group is
        // rejected first, so only the pack's own group of the entry's kind matches.
        return group != nullptr && group == pack.getCommonGroup (group->getKind()).get() && common->removeFromGroup();
    }
    return false;
}

// The file name up to its extension.
juce::String fileStem (const juce::String& path)
{
    // Drops as many characters as the extension has. When extensionOfPath gives ".voi",
    // "/music/Violin.voi" becomes "Violin".
    const auto name = fileNameOfPath (path);
    return name.dropLastCharacters (extensionOfPath (path).length());
}
} // namespace

// --- Grouping, import and removal ------------------------------------------------------

size_t GroupedContents::size() const
{
    // The count of every grouped entry, used as the progress total.
    size_t n = voices.size() + kits.size();
    for (const auto& [kind, entries] : common)
        n += entries.size();
    return n;
}

// Items without an entry, or whose extension no group takes, are dropped. Extensions must already
// be in lower case, as contentItemForFile makes them. commonKindFromExtension answers 3 for any
// other extension, which the kind test below filters out.
GroupedContents groupContentItems (const std::vector<ContentFileItem>& items)
{
    GroupedContents grouped;
    for (const auto& item : items)
    {
        if (item.entry == nullptr)
            continue;
        if (voiceGroupAcceptsExtension (voiceGroupKind, item.extension))
            grouped.voices.push_back (item.entry);
        else if (voiceGroupAcceptsExtension (kitGroupKind, item.extension))
            grouped.kits.push_back (item.entry);
        else if (const int kind = commonKindFromExtension (item.extension); kind < commonKindCount)
            grouped.common[kind].push_back (item.entry);
    }
    return grouped;
}

// A path the group already holds (letter case ignored) only sets alreadyPresent. Added entries are
// collected for the caller, and nothing is saved here.
ContentsAddedFields importContents (RefPackInfo& pack, const std::vector<ContentFileItem>& items, const ProgressSink& progress)
{
    ContentsAddedFields result;
    const auto grouped = groupContentItems (items);
    ProgressCounter counter (progress, grouped.size());

    // Stops at the first entry that would exceed 128 and sets the list's full flag. The entries
    // not reached are neither added nor marked present, but listDone still counts them as done.
    const auto fillVoiceList = [&] (RefVoiceFileGroup& list, const ReleaseEntries& entries, bool& full) {
        if (entries.empty())
            return;
        const size_t before = counter.count();
        for (const auto& entry : entries)
        {
            // Checked before each add, so a group already holding 128 entries takes none.
            if (list.getFiles().size() >= voiceListLimit)
            {
                full = true;
                break;
            }
            if (list.hasPath (entry->getPath()))
                result.alreadyPresent = true;
            else if (auto added = addUniquelyNamed (list, *entry))
                result.added.push_back (added);
            counter.entryDone();
        }
        counter.listDone (before, entries.size());
    };
    fillVoiceList (*pack.getVoices(), grouped.voices, result.voiceListFull);
    fillVoiceList (*pack.getKits(), grouped.kits, result.kitListFull);

    for (const auto& [kind, entries] : grouped.common)
    {
        // kind is 0, 1 or 2 here by the grouping, the kinds for which getCommonGroup answers.
        auto group = pack.getCommonGroup (kind);
        for (const auto& entry : entries)
        {
            if (group->hasPath (entry->getPath()))
                result.alreadyPresent = true;
            else if (auto added = addUniquelyNamed (*group, *entry))
                result.added.push_back (added);
            counter.entryDone();
        }
        counter.finished();
    }
    counter.finished();
    return result;
}

// Removes only entries whose group belongs to this pack and returns those removed; nothing is
// saved here.
ReleaseEntries deleteContents (RefPackInfo& pack, const std::vector<ContentFileItem>& items, const ProgressSink& progress)
{
    ReleaseEntries removed;
    const auto grouped = groupContentItems (items);
    ProgressCounter counter (progress, grouped.size());
    const auto removeAll = [&] (const ReleaseEntries& entries) {
        for (const auto& entry : entries)
        {
            if (removeFromPack (pack, entry))
                removed.push_back (entry);
            counter.entryDone();
        }
    };
    removeAll (grouped.voices);
    removeAll (grouped.kits);
    for (const auto& [kind, entries] : grouped.common)
    {
        removeAll (entries);
        counter.finished();
    }
    counter.finished();
    return removed;
}

ContentFileItem contentItemForFile (const juce::String& path)
{
    // The name is the file's stem cut to the limit. The extension is lowered so that grouping
    // recognises ".VOI" as a voice.
    const auto name = truncateToBytes (fileStem (path), releaseNameLimit);
    return { std::make_shared<RefFileInfoBase> (name, path), extensionOfPath (path).toLowerCase() };
}

int soundFontPackCount (size_t voices, size_t kits)
{
    // Rounds up per 128 entries: 130 voices and 10 kits give max(1, 2, 1) = 2 packs. With no
    // voices and no kits one pack is still made.
    const auto packsFor = [] (size_t n) { return (n + voiceListLimit - 1) / voiceListLimit; };
    return (int) std::max<size_t> ({ 1, packsFor (voices), packsFor (kits) });
}

juce::String soundFontPackBaseName (const juce::String& soundFontPath)
{
    // Cut at the first dot, so "Piano.v2.sf2" gives "Piano" before convertedFileStem.
    const auto name = fileNameOfPath (soundFontPath).upToFirstOccurrenceOf (".", false, false);
    return convertedFileStem (toStdString (name));
}

// --- Kinds 3 and 4: export a content file, a pack file ------------------------------------

ReleaseJob::Post ReleaseJob::runExportContent()
{
    // -1 when there is no item or any step fails, 0 once the copy is written.
    int result = -1;
    if (! contentItems.empty() && contentItems.front().entry != nullptr)
    {
        try
        {
            const auto source = fileForPath (contentItems.front().entry->getPath());
            const auto size = regularFileSize (source);
            if (! size.has_value())
                throw std::runtime_error ("no source file");
            // createDirectory also succeeds for a folder that already exists.
            if (path.isEmpty() || fileForPath (path).getParentDirectory().createDirectory().failed())
                throw std::runtime_error ("no destination folder");
            // Through a temporary file and a rename: a failed copy keeps the old destination.
            if (! writeFileStreamed (path, [&] (const FileChunkWriter& write) { return copyWholeFile (source, *size, write); }))
                throw std::runtime_error ("copy failed");
            result = 0;
        }
        catch (const std::exception&)
        {
            result = -1;
        }
    }
    return [result] (ReleaseWaitingWindowDelegate& d) { d.postExportContent (result); };
}

ReleaseJob::Post ReleaseJob::runExportPack()
{
    juce::String written;
    // savePackFile refuses a pack whose file was not read, so such an export hands the delegate an
    // empty path, as any failure does.
    if (! packs.empty() && packs.front() != nullptr && path.isNotEmpty() && packs.front()->savePackFile (path))
        written = path;
    return [written] (ReleaseWaitingWindowDelegate& d) { d.postExportPak (written); };
}

// --- Kinds 5, 7 and 9: a pack's content files -----------------------------------------------

ReleaseJob::Post ReleaseJob::runImportOrPaste (bool paste)
{
    // An import builds its items from the chosen paths; a paste uses the items already set on the
    // job.
    if (! paste)
    {
        contentItems.clear();
        for (const auto& file : files)
            contentItems.push_back (contentItemForFile (file));
    }

    ContentsAddedFields fields;
    if (! packs.empty() && packs.front() != nullptr)
    {
        auto& pack = *packs.front();
        fields = importContents (pack, contentItems, progressSink());
        // The pack is saved only when something was added, so a save failure is reported only
        // then.
        fields.saveFailed = ! fields.added.empty() && ! pack.save();
    }
    if (paste)
        return [fields] (ReleaseWaitingWindowDelegate& d) { d.postPasteContents (fields); };
    return [fields] (ReleaseWaitingWindowDelegate& d) { d.postImportContents (fields); };
}

ReleaseJob::Post ReleaseJob::runDeleteContents()
{
    ReleaseEntries removed;
    bool saveFailed = false;
    if (! packs.empty() && packs.front() != nullptr)
    {
        auto& pack = *packs.front();
        removed = deleteContents (pack, contentItems, progressSink());
        saveFailed = ! removed.empty() && ! pack.save();
    }
    return [removed, saveFailed] (ReleaseWaitingWindowDelegate& d) { d.postDeleteContents (removed, saveFailed); };
}

// --- Kinds 6, 8 and 10: the target's packs ----------------------------------------------------

ReleaseJob::Post ReleaseJob::runImportPack()
{
    // Without a file or a current target there is no Post at all.
    auto* current = ReleaseManager::getInstance()->getCurrentTarget();
    if (files.empty() || current == nullptr)
        return nullptr;
    const int result = current->addPackFromFile (files.front(), false);
    return [result] (ReleaseWaitingWindowDelegate& d) { d.postImportPak (result); };
}

ReleaseJob::Post ReleaseJob::runImportPacks()
{
    ReleasePacks added;
    if (! files.empty())
    {
        setJobProgress (0.0);
        if (auto* current = ReleaseManager::getInstance()->getCurrentTarget())
        {
            for (size_t i = 0; i < files.size(); ++i)
            {
                // Paths the target already lists are skipped. Added packs are collected by the
                // index addPackFromFile returns.
                if (current->indexOfPackPath (files[i]) < 0)
                    if (const int index = current->addPackFromFile (files[i], false); index >= 0)
                        added.push_back (current->getPacks()[(size_t) index]);
                // Progress advances for every file, skipped ones included.
                setJobProgress ((double) (i + 1) / (double) files.size());
            }
            current->save();
        }
        setJobProgress (1.0);
    }
    return [added] (ReleaseWaitingWindowDelegate& d) { d.postImportPaks (added); };
}

ReleaseJob::Post ReleaseJob::runDeletePacks()
{
    ReleasePacks removed;
    bool saveFailed = false;
    if (! packs.empty())
    {
        setJobProgress (0.0);
        if (auto* current = ReleaseManager::getInstance()->getCurrentTarget())
        {
            for (size_t i = 0; i < packs.size(); ++i)
            {
                // removeFromTarget saves nothing, so the target is saved once after the loop and
                // its failure is reported.
                if (packs[i] != nullptr && packs[i]->removeFromTarget())
                    removed.push_back (packs[i]);
                setJobProgress ((double) (i + 1) / (double) packs.size());
            }
            saveFailed = ! current->save();
        }
        setJobProgress (1.0);
    }
    return [removed, saveFailed] (ReleaseWaitingWindowDelegate& d) { d.postDeletePaks (removed, saveFailed); };
}

// --- Kind 11: a SoundFont as new packs ---------------------------------------------------------

ReleaseJob::Post ReleaseJob::runImportSoundFont()
{
    if (files.empty())
        return nullptr;
    // Without a target nothing would refer to the converted files: convert nothing.
    auto* current = ReleaseManager::getInstance()->getCurrentTarget();
    if (current == nullptr)
        return nullptr;

    const auto soundFont = files.front();
    ConvertedFileLists lists;
    const auto report = convertSoundFontToSoundBank (lists, soundFont, packFolder);
    // A missing key or a null list gives an empty list, so a bank without voices or kits still
    // proceeds.
    const auto listOf = [&lists] (const char* key) {
        const auto found = lists.find (key);
        return found != lists.end() && found->second != nullptr ? *found->second : ConvertedFileList();
    };
    const auto voices = listOf (VoiceGroupName);
    const auto kits = listOf (KitGroupName);

    ReleasePacks created;
    std::vector<juce::String> failedNames, saveFailedNames;
    // The conversion lists its names in UTF-8.
    const auto nameOf = [] (const std::string& converted) { return juce::String::fromUTF8 (converted.c_str()); };
    // Outputs the conversion could not write never reach a pack.
    for (const auto& failed : report.failedFiles)
        failedNames.push_back (nameOf (failed.name));

    // A negative read result means the SoundFont itself could not be read.
    if (report.readResult < 0)
    {
        // An unreadable bank makes no empty pack: the SoundFont itself failed.
        failedNames.push_back (fileNameOfPath (soundFont));
    }
    else
    {
        const auto base = soundFontPackBaseName (soundFont);
        const auto importFolder = joinPath (packFolder, base);
        // The first choice is "<base>.HVPack" in the folder "<base>" under packFolder.
        auto packFile = joinPath (importFolder, base + ContentFileExtensions::HVPack);
        // A pack file on disk that the target does not hold belongs to someone else: never overwritten.
        const auto taken = [&] (const juce::String& file) { return current->containsPackPath (file) || fileForPath (file).exists(); };
        int counter = 1;
        for (int i = 0, count = soundFontPackCount (voices.size(), kits.size()); i < count; ++i)
        {
            // The counter is shared by every pack, so names keep rising. If "Piano.HVPack" is
            // free, the first pack takes it. The second then finds it held by the target and moves
            // to "Piano1.HVPack".
            while (taken (packFile))
                packFile = joinPath (importFolder, base + juce::String (counter++) + ContentFileExtensions::HVPack);
            const auto name = truncateToBytes (fileStem (packFile), releaseNameLimit);
            const int index = current->addNewPack (name, packFile, true);
            if (index >= 0)
                created.push_back (current->getPacks()[(size_t) index]);
            else
                failedNames.push_back (name);
        }

        // Fills the created packs in order, moving on when the current pack's group holds 128
        // entries. For example, 300 voices in 3 packs go 128, 128 and 44. Voices and kits each
        // start again at the first pack. Entries left when no pack remains, as when a pack could
        // not be created, or entries that addFile refuses are listed as failed.
        const auto distribute = [&] (const ConvertedFileList& list, auto groupOf) {
            size_t k = 0;
            for (const auto& [converted, file] : list)
            {
                if (k < created.size() && groupOf (*created[k]).getFiles().size() >= voiceListLimit)
                    ++k;
                if (k >= created.size())
                {
                    failedNames.push_back (nameOf (converted));
                    continue;
                }
                auto& group = groupOf (*created[k]);
                const auto name = makeUniqueName (group.getNames(), nameOf (converted), releaseNameLimit);
                if (group.addFile (file, name, false) < 0)
                    failedNames.push_back (nameOf (converted));
            }
        };
        if (! created.empty())
        {
            distribute (voices, [] (RefPackInfo& pack) -> RefVoiceFileGroup& { return *pack.getVoices(); });
            distribute (kits, [] (RefPackInfo& pack) -> RefVoiceFileGroup& { return *pack.getKits(); });
        }
        // Each created pack is saved once after it is filled, and the names of those that fail are
        // listed.
        for (const auto& pack : created)
            if (! pack->save())
                saveFailedNames.push_back (pack->getName());
    }

    // The conversion's failures and the packs that could not be saved go to the delegate together
    // with the created packs.
    const ReleaseNameLists names { failedNames, saveFailedNames };
    return [created, names] (ReleaseWaitingWindowDelegate& d) { d.postImportSF2 (created, names); };
}
