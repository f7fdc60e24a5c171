/*
 * Models a reference pack and its file entries. A pack has two program-numbered groups, voices and
 * kits, and one group per common kind: styles, arpeggios and pad data. Each group points back at
 * the pack, and each entry at its group. Edits to an entry's fields or the pack's name are stored
 * first, then the pack is saved through its owner, and the old value returns when the save fails.
 * Loading resets the groups, parses the pack XML, checks root, version and name, and takes only
 * File elements whose name, path, kind and program pass the group's rules. A pack that fails keeps
 * empty groups and a state saying why, and savePackFile and appendFile then refuse it.
 */
#include "release/model/RefPackInfo.h"

#include "platform/FilePaths.h"
#include "release/model/ReleaseManager.h"
#include "release/model/ReleaseTarget.h"
#include "release/model/ReleaseXml.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/TextUtils.h"

#include <algorithm>
#include <array>

// --- Kinds ---------------------------------------------------------------------

namespace
{
// One common kind's tag, used as its XML element name and inside music part names, and its file
// extension.
struct CommonKind
{
    const char* tag;
    const char* extension;
};

// Indexed by kind, so this order fixes what kind numbers 0, 1 and 2 mean wherever kinds are used.
const CommonKind commonKinds[commonKindCount] = {
    { "Sty", ContentFileExtensions::Sty },
    { "Arp", ContentFileExtensions::Arp },
    { "Mpd", ContentFileExtensions::Mpd },
};

bool isCommonKind (int kind)
{
    return kind >= 0 && kind < commonKindCount;
}

// Names of loaded and new entries and packs: never empty, never longer than the limit.
juce::String storedName (const juce::String& name)
{
    // Entry and pack names in this file pass through here before they are stored, so none exceeds
    // releaseNameLimit bytes.
    return truncateToBytes (name, releaseNameLimit);
}

bool containsIgnoringCase (const std::vector<juce::String>& list, const juce::String& text)
{
    // Uses pathsEqualIgnoringCase, so names are told apart without regard to case, as paths are.
    return std::any_of (list.begin(), list.end(),
                        [&text] (const juce::String& entry) { return pathsEqualIgnoringCase (entry, text); });
}
} // namespace

juce::String commonKindTag (int kind)
{
    // A kind outside 0 to 2 gives an empty tag; the extension helper below gives an empty
    // extension in the same case.
    return isCommonKind (kind) ? commonKinds[kind].tag : "";
}

juce::String commonKindExtension (int kind)
{
    return isCommonKind (kind) ? commonKinds[kind].extension : "";
}

int commonKindFromExtension (const juce::String& lowerExtension)
{
    for (int kind = 0; kind < commonKindCount; ++kind)
        if (lowerExtension == commonKinds[kind].extension)
            return kind;
    // commonKindCount stands for no common kind, the same value getKind returns for an entry
    // without a group. The extension passed in must already be lower case.
    return commonKindCount;
}

bool voiceGroupAcceptsExtension (int kind, const juce::String& lowerExtension)
{
    // Voices take the Voi and Vpi extensions and kits the Kit and Kpt extensions; any other kind
    // takes none here.
    if (kind == voiceGroupKind)
        return lowerExtension == ContentFileExtensions::Voi || lowerExtension == ContentFileExtensions::Vpi;
    if (kind == kitGroupKind)
        return lowerExtension == ContentFileExtensions::Kit || lowerExtension == ContentFileExtensions::Kpt;
    return false;
}

juce::String makeUniqueName (const std::vector<juce::String>& existing, const juce::String& name, size_t maxBytes)
{
    auto base = truncateToBytes (name, maxBytes);
    auto candidate = base;
    // Matches are found without regard to case. Example: with "Piano" and "Piano(1)" taken and 8
    // bytes allowed, "Piano(1)" is taken, so "Piano(2)" is returned.
    for (int counter = 1; containsIgnoringCase (existing, candidate); ++counter)
    {
        const juce::String suffix = "(" + juce::String (counter) + ")";
        // A base cut for one suffix stays cut for the longer ones after it.
        while (base.isNotEmpty() && (size_t) (base + suffix).getNumBytesAsUTF8() > maxBytes)
            base = base.dropLastCharacters (1);
        candidate = base + suffix;
    }
    return candidate;
}

// --- Entries -------------------------------------------------------------------

RefFileInfoBase::RefFileInfoBase (const juce::String& name, const juce::String& path) : name (name), path (path) {}

juce::String RefFileInfoBase::getExtension() const
{
    // Lower-cased to match the helpers above, which compare against a lower-case extension.
    return extensionOfPath (path).toLowerCase();
}

template <typename Group>
RefFileEntry<Group>::RefFileEntry (Group* group, const juce::String& name, const juce::String& path)
    : RefFileInfoBase (name, path), group (group)
{
}

template <typename Group>
std::vector<juce::String> RefFileEntry<Group>::otherNamesInGroup() const
{
    // Entries are compared by address, so the entry itself is left out even when another entry
    // shares its name.
    std::vector<juce::String> names;
    if (group != nullptr)
        for (const auto& entry : group->getFiles())
            if (entry.get() != this)
                names.push_back (entry->getName());
    return names;
}

template <typename Group>
bool RefFileEntry<Group>::changeSaved (juce::String& field, const juce::String& value)
{
    // An unchanged value returns true without saving.
    if (field == value)
        return true;
    const auto previous = field;
    field = value;
    // The new value must be in place when the pack is saved, because the save writes the entries
    // as they are. A failed save, or having no group, restores the old value and returns false.
    if (group != nullptr && group->savePack())
        return true;
    field = previous;
    return false;
}

template <typename Group>
bool RefFileEntry<Group>::setName (const juce::String& newName)
{
    // The loader refuses an empty name, so storing one would make the pack unreadable.
    if (newName.isEmpty())
        return false;
    // The name is cut before the comparison, so a longer name whose cut equals the current name
    // saves nothing.
    return changeSaved (name, storedName (newName));
}

template <typename Group>
bool RefFileEntry<Group>::setPath (const juce::String& newPath)
{
    // The group checks the extension against its kind, so a style entry cannot point at a voice
    // file; unlike appendFile, this does not check that the file exists.
    if (newPath.isEmpty() || group == nullptr || ! group->acceptsPath (newPath))
        return false;
    return changeSaved (path, newPath);
}

template <typename Group>
bool RefFileEntry<Group>::removeFromGroup()
{
    if (group == nullptr)
        return false;
    auto& files = group->getFiles();
    const auto found =
        std::find_if (files.begin(), files.end(), [this] (const auto& entry) { return entry.get() == this; });
    if (found == files.end())
        return false;
    // Only the group's list changes; the pack file is not saved here.
    files.erase (found);
    return true;
}

// The program is stored as a byte; the callers in this file pass only values from 0 to 127.
RefVoiceFileInfo::RefVoiceFileInfo (RefVoiceFileGroup* group, const juce::String& name, const juce::String& path,
                                    int program)
    : RefFileEntry (group, name, path), program ((uint8_t) program)
{
}

int RefCommonFileInfo::getKind() const
{
    // An entry without a group reports commonKindCount, the no-kind value.
    return getGroup() != nullptr ? getGroup()->getKind() : commonKindCount;
}

// --- Groups --------------------------------------------------------------------

template <typename Entry>
bool RefFileGroup<Entry>::hasName (const juce::String& name) const
{
    // The comparison ignores case, through containsIgnoringCase.
    return containsIgnoringCase (getNames(), name);
}

template <typename Entry>
bool RefFileGroup<Entry>::hasPath (const juce::String& path) const
{
    return indexOfPath (path) >= 0;
}

template <typename Entry>
int RefFileGroup<Entry>::indexOfPath (const juce::String& path) const
{
    // A linear search that ignores case; the first match wins.
    for (size_t i = 0; i < files.size(); ++i)
        if (pathsEqualIgnoringCase (files[i]->getPath(), path))
            return (int) i;
    return -1;
}

template <typename Entry>
std::vector<juce::String> RefFileGroup<Entry>::getNames() const
{
    std::vector<juce::String> names;
    for (const auto& entry : files)
        names.push_back (entry->getName());
    return names;
}

template <typename Entry>
std::vector<juce::String> RefFileGroup<Entry>::getPaths() const
{
    std::vector<juce::String> paths;
    for (const auto& entry : files)
        paths.push_back (entry->getPath());
    return paths;
}

template <typename Entry>
bool RefFileGroup<Entry>::savePack() const
{
    // Without an owning pack there is nothing to save, and the result is false.
    return owner != nullptr && owner->save();
}

template <typename Entry>
bool RefFileGroup<Entry>::acceptsPath (const juce::String& path) const
{
    const auto extension = extensionOfPath (path).toLowerCase();
    // The entry type picks the rule at compile time: voice groups check by their group kind,
    // common groups against the one extension of their kind.
    if constexpr (std::is_same_v<Entry, RefVoiceFileInfo>)
        return voiceGroupAcceptsExtension (kind, extension);
    else
        return isCommonKind (kind) && extension == commonKindExtension (kind);
}

template <typename Entry>
int RefFileGroup<Entry>::appendFile (std::shared_ptr<Entry> entry, bool saveNow)
{
    const auto path = entry->getPath();
    // Returns -1 for an empty name or path, a path that is not an existing file, or a file of the
    // wrong kind.
    if (entry->getName().isEmpty() || path.isEmpty() || ! fileForPath (path).existsAsFile() || ! acceptsPath (path))
        return -1;
    // A pack whose file was not read is never saved: what it took would be lost.
    if (owner != nullptr && ! owner->isReadable())
        return -1;

    files.push_back (entry);
    // With saveNow false the entry is only added in memory. Otherwise a failed save removes it
    // again, so the list matches the pack file.
    if (saveNow && ! savePack())
    {
        files.pop_back();
        return -1;
    }
    // The new entry's index in the group.
    return (int) files.size() - 1;
}

int RefVoiceFileGroup::firstFreeProgram() const
{
    // 128 entries use every program from 0 to 127.
    if (getFiles().size() >= 128)
        return -1;
    std::array<bool, 128> used {};
    for (const auto& entry : getFiles())
        used[(size_t) entry->getProgram()] = true;
    // Returns the lowest unused program: with 0, 1 and 3 taken, it returns 2.
    for (int program = 0; program < 128; ++program)
        if (! used[(size_t) program])
            return program;
    return -1;
}

int RefVoiceFileGroup::addFile (const juce::String& path, const juce::String& name, bool saveNow)
{
    const int program = firstFreeProgram();
    // -2 for a full group keeps that case apart from appendFile's -1.
    if (program < 0)
        return -2;
    return appendFile (std::make_shared<RefVoiceFileInfo> (this, storedName (name), path, program), saveNow);
}

int RefCommonFileGroup::addFile (const juce::String& path, const juce::String& name, bool saveNow)
{
    return appendFile (std::make_shared<RefCommonFileInfo> (this, storedName (name), path), saveNow);
}

// The template members are defined only in this file, so these four instantiations are the ones
// other files can link against.
template class RefFileEntry<RefVoiceFileGroup>;
template class RefFileEntry<RefCommonFileGroup>;
template class RefFileGroup<RefVoiceFileInfo>;
template class RefFileGroup<RefCommonFileInfo>;

// --- The pack ------------------------------------------------------------------

RefPackInfo::RefPackInfo (ReleaseTarget* owner, const juce::String& name, const juce::String& path)
    : CalculatedSize (Cache::packs), name (name), path (path), owner (owner)
{
    // Groups exist from construction on, so the getters never return null voices or kits.
    resetGroups();
}

void RefPackInfo::resetGroups()
{
    // New groups replace the old ones; entries of the old groups leave with them unless something
    // else holds them.
    voices = std::make_shared<RefVoiceFileGroup> (voiceGroupKind, this);
    kits = std::make_shared<RefVoiceFileGroup> (kitGroupKind, this);
    commonGroups.clear();
    // commonGroups is keyed by kind, so iterating it visits the kinds in order; packText writes
    // the elements in that order.
    for (int kind = 0; kind < commonKindCount; ++kind)
        commonGroups[kind] = std::make_shared<RefCommonFileGroup> (kind, this);
}

std::shared_ptr<RefCommonFileGroup> RefPackInfo::getCommonGroup (int kind) const
{
    const auto found = commonGroups.find (kind);
    // Returns nullptr for a kind that has no group.
    return found != commonGroups.end() ? found->second : nullptr;
}

namespace
{
// One "File" element's name and path as a group takes them: the name present
// and cut, the path present, of the group's kind and inside the pack's folder
// when relative, neither repeating an entry of the group.
template <typename Group>
bool readFileElement (const tinyxml2::XMLElement& element, const Group& group, const juce::String& packPath,
                      juce::String& name, juce::String& path)
{
    name = storedName (ReleaseXml::text (element, "name"));
    // A name that is empty after cutting, or equal to one already in the group when case is
    // ignored, skips the element.
    if (name.isEmpty() || group.hasName (name))
        return false;
    const auto stored = ReleaseXml::storedFilePath (packPath, ReleaseXml::text (element, "path"));
    // storedFilePath yields nothing for a path it refuses. A path of another kind, or one already
    // in the group, is refused as well.
    if (! stored || ! group.acceptsPath (*stored) || group.hasPath (*stored))
        return false;
    path = *stored;
    return true;
}

void readVoiceGroup (const tinyxml2::XMLElement& element, RefVoiceFileGroup& group, std::array<bool, 128>& used,
                     const juce::String& packPath)
{
    for (const auto* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        if (std::string_view (child->Name()) != "File")
            continue;
        // A missing program reads as -1 and is skipped, like a program outside 0 to 127 or one
        // already taken.
        const auto program = ReleaseXml::decimal (*child, "program", -1);
        if (program < 0 || program > 127 || used[(size_t) program])
            continue;
        // Taken even when the rest of the element fails.
        used[(size_t) program] = true;

        juce::String name, path;
        // Loaded entries go straight into the list without appendFile: no existence check and no
        // save while reading.
        if (readFileElement (*child, group, packPath, name, path))
            group.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&group, name, path, (int) program));
    }
}

void readCommonGroup (const tinyxml2::XMLElement& element, RefCommonFileGroup& group, const juce::String& packPath)
{
    for (const auto* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        juce::String name, path;
        // Elements other than File are ignored.
        if (std::string_view (child->Name()) == "File" && readFileElement (*child, group, packPath, name, path))
            group.getFiles().push_back (std::make_shared<RefCommonFileInfo> (&group, name, path));
    }
}

void writeFiles (tinyxml2::XMLElement& groupElement, const RefVoiceFileGroup& group)
{
    for (const auto& entry : group.getFiles())
    {
        auto* file = groupElement.InsertNewChildElement ("File");
        // Written under the same names the readers look up: program, name and path.
        file->SetAttribute ("program", entry->getProgram());
        file->SetAttribute ("name", entry->getName().toRawUTF8());
        file->SetAttribute ("path", entry->getPath().toRawUTF8());
    }
}

void writeFiles (tinyxml2::XMLElement& groupElement, const RefCommonFileGroup& group)
{
    for (const auto& entry : group.getFiles())
    {
        auto* file = groupElement.InsertNewChildElement ("File");
        file->SetAttribute ("name", entry->getName().toRawUTF8());
        file->SetAttribute ("path", entry->getPath().toRawUTF8());
    }
}
} // namespace

int RefPackInfo::loadPackFile()
{
    resetGroups();
    tinyxml2::XMLDocument document;
    // Gives -2 when the file cannot be loaded as XML; otherwise readDocument's 0, -1 or -3.
    const int result = ReleaseXml::load (document, path) ? readDocument (document) : -2;
    if (result == 0)
        fileState = PackFileState::read;
    else if (result == -3)
        markUnreadable (PackFileState::newer);
    else
        markUnreadable (fileForPath (path).exists() ? PackFileState::damaged : PackFileState::missing);
    return result;
}

int RefPackInfo::loadPackBytes (const char* text, size_t length)
{
    resetGroups();
    tinyxml2::XMLDocument document;
    const int result = ReleaseXml::parse (document, text, length) ? readDocument (document) : -2;
    if (result == 0)
        fileState = PackFileState::read;
    else
        markUnreadable (result == -3 ? PackFileState::newer : PackFileState::damaged);
    return result;
}

void RefPackInfo::markUnreadable (PackFileState state)
{
    // Groups that a failed read had partly filled are dropped.
    resetGroups();
    // read is never kept as an unreadable state; it becomes damaged instead.
    fileState = state == PackFileState::read ? PackFileState::damaged : state;
    // A pack without a name takes its file name less the extension, so it can still be shown; a
    // name already set is kept.
    if (name.isEmpty())
    {
        const auto fileName = fileNameOfPath (path);
        name = storedName (fileName.dropLastCharacters (extensionOfPath (fileName).length()));
    }
}

int RefPackInfo::readDocument (const tinyxml2::XMLDocument& document)
{
    const auto* root = document.FirstChildElement();
    // The root element must be Pack; otherwise -1, and nothing of the pack has changed yet.
    if (std::string_view (root->Name()) != "Pack")
        return -1;
    switch (checkFileVersion (ReleaseXml::text (*root, "version")))
    {
        // -3 tells callers the file is in a newer format, which they keep apart from damage.
        case FileVersion::newer: return -3;
        case FileVersion::invalid: return -1;
        case FileVersion::supported: break;
    }

    const auto storedPackName = storedName (ReleaseXml::text (*root, "name"));
    if (storedPackName.isEmpty())
        return -1;
    // The name changes only after the root, version and name have passed, so a refused document
    // leaves the old name.
    name = storedPackName;

    // One table per tag, for every element of that tag in the file.
    std::array<bool, 128> voicePrograms {}, kitPrograms {};
    for (const auto* element = root->FirstChildElement(); element != nullptr; element = element->NextSiblingElement())
    {
        const std::string_view tag (element->Name());
        if (tag == "Voi")
            readVoiceGroup (*element, *voices, voicePrograms, path);
        else if (tag == "Kit")
            readVoiceGroup (*element, *kits, kitPrograms, path);
        else
            for (const auto& [kind, group] : commonGroups)
                if (tag == commonKindTag (kind).toRawUTF8())
                    readCommonGroup (*element, *group, path);
    }

    restoreCachedSize();
    return 0;
}

std::string RefPackInfo::packText() const
{
    tinyxml2::XMLDocument document;
    ReleaseXml::startDocument (document);
    auto* root = document.NewElement ("Pack");
    document.InsertEndChild (root);
    // Always the supported version, whatever version was read.
    root->SetAttribute ("version", formatVersion (supportedFileVersion).toRawUTF8());
    root->SetAttribute ("name", name.toRawUTF8());
    // Empty groups are still written, as empty elements.
    writeFiles (*root->InsertNewChildElement ("Voi"), *voices);
    writeFiles (*root->InsertNewChildElement ("Kit"), *kits);
    for (const auto& [kind, group] : commonGroups)
        writeFiles (*root->InsertNewChildElement (commonKindTag (kind).toRawUTF8()), *group);
    return ReleaseXml::print (document);
}

bool RefPackInfo::savePackFile (const juce::String& targetPath)
{
    // An unreadable pack is never written, so a damaged or newer file is not replaced by empty
    // groups. The manager is told only of a successful write.
    if (! isReadable() || ! ReleaseXml::saveText (packText(), targetPath))
        return false;
    ReleaseManager::getInstance()->notifyPackFileSaved (targetPath);
    return true;
}

bool RefPackInfo::rename (const juce::String& newName)
{
    // The loader refuses an empty name, so storing one would make the pack unreadable.
    if (newName.isEmpty())
        return false;
    const auto stored = storedName (newName);
    // The comparison uses the cut name; a new name whose cut equals the current name saves nothing
    // and succeeds.
    if (stored == name)
        return true;
    const auto previous = name;
    name = stored;
    // The pack is saved with the new name in place; a failed save puts the old name back.
    if (save())
        return true;
    name = previous;
    return false;
}

bool RefPackInfo::removeFromTarget()
{
    if (owner == nullptr)
        return false;
    auto& packs = owner->getPacks();
    const auto found = std::find_if (packs.begin(), packs.end(), [this] (const auto& pack) { return pack.get() == this; });
    if (found == packs.end())
        return false;
    // Only the target's list changes; nothing is saved here.
    packs.erase (found);
    return true;
}

bool RefPackInfo::isModifiedOnDisk() const
{
    // True for an unreadable pack, for one with no calculation time yet, and for a file changed
    // since that time.
    return ! isReadable() || getCalculationTime() == 0 || ! fileUnchangedSince (path, getCalculationTime());
}
