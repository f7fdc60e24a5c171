#pragma once
// A pack: a named collection of content files that goes into a target under
// one bank select LSB. The content files stay where they are; the pack file
// (".HVPack") lists each by name and path:
//
//   <Pack version="1.0.0" name="Strings">
//       <Voi>
//           <File program="0" name="Violin" path="/music/Violin.voi"/>
//       </Voi>
//       <Kit/>
//       <Sty>
//           <File name="Waltz" path="/music/Waltz.sty"/>
//       </Sty>
//       <Arp/>
//       <Mpd/>
//   </Pack>
//
// Voices go in "Voi" (".voi", ".vpi"), drum kits in "Kit" (".kit", ".kpt"),
// styles, arpeggios and pad data in the common groups of kinds 0, 1 and 2.
// Every voice and kit has its own program within its group.
//
// Packs, groups and entries are shared through shared pointers; each knows its
// owner by a plain pointer (the owner keeps it alive). No lock: the release
// data is worked on by one thread at a time. A save reports to the release
// manager's listeners on the thread that saved.
#include "release/model/CalculatedSize.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2
{
class XMLDocument;
}
class ReleaseTarget;
class RefPackInfo;
class RefVoiceFileGroup;
class RefCommonFileGroup;
class Pack;
class VoiceBuffer;
class FileReadAhead;

// New and loaded pack and content names are cut to this many bytes of UTF-8.
inline constexpr size_t releaseNameLimit = 52;

// Kinds of the common groups: 0 style, 1 arpeggio, 2 pad data.
inline constexpr int commonKindCount = 3;
// "Sty", "Arp", "Mpd"; empty for any other kind.
juce::String commonKindTag (int kind);
// ".sty", ".arp", ".mpd"; empty for any other kind.
juce::String commonKindExtension (int kind);
// 0, 1 or 2 for exactly ".sty", ".arp" or ".mpd", else 3.
int commonKindFromExtension (const juce::String& lowerExtension);
// Kinds of the two voice groups: 0 voices ("Voi"), 1 drum kits ("Kit").
inline constexpr int voiceGroupKind = 0;
inline constexpr int kitGroupKind = 1;
// True for the extensions of a voice group's kind: ".voi" and ".vpi" for
// voices, ".kit" and ".kpt" for drum kits.
bool voiceGroupAcceptsExtension (int kind, const juce::String& lowerExtension);

// A name not in the list (letter case ignored) of at most maxBytes of UTF-8:
// the name cut to fit, then with "(1)", "(2)", ... while it is taken.
juce::String makeUniqueName (const std::vector<juce::String>& existing, const juce::String& name, size_t maxBytes);

class RefFileInfoBase
{
public:
    RefFileInfoBase (const juce::String& name, const juce::String& path);
    virtual ~RefFileInfoBase() = default;

    juce::String getName() const { return name; }
    juce::String getPath() const { return path; }
    // The file name's extension in lower case, dot included; empty when it has none.
    juce::String getExtension() const;

protected:
    juce::String name, path;
};

// What the voice and common entries share; Group is their group's class.
template <typename Group>
class RefFileEntry : public RefFileInfoBase
{
public:
    RefFileEntry (Group* group, const juce::String& name, const juce::String& path);

    Group* getGroup() const { return group; }
    // The names of every other entry of the group, in group order.
    std::vector<juce::String> otherNamesInGroup() const;

    // Change the entry and save its pack; when the save fails the old value is
    // back and the answer is false. An unchanged value saves nothing. An empty
    // name is refused and a long one cut to releaseNameLimit bytes; a path
    // must be non-empty and of a kind the group holds.
    bool setName (const juce::String& newName);
    bool setPath (const juce::String& newPath);
    // Takes the entry out of its group; nothing is saved.
    bool removeFromGroup();

private:
    bool changeSaved (juce::String& field, const juce::String& value);

    Group* group;
};

class RefVoiceFileInfo : public RefFileEntry<RefVoiceFileGroup>
{
public:
    RefVoiceFileInfo (RefVoiceFileGroup* group, const juce::String& name, const juce::String& path, int program);

    int getProgram() const { return program; }
    void setProgram (int newProgram) { program = (uint8_t) newProgram; }

private:
    uint8_t program;
};

class RefCommonFileInfo : public RefFileEntry<RefCommonFileGroup>
{
public:
    using RefFileEntry::RefFileEntry;
    // The group's kind.
    int getKind() const;
};

// The entries of one group in list order, with the lookups both kinds of
// group share (paths and names compared with letter case ignored).
template <typename Entry>
class RefFileGroup
{
public:
    RefFileGroup (int kind, RefPackInfo* owner) : kind (kind), owner (owner) {}

    int getKind() const { return kind; }
    RefPackInfo* getOwner() const { return owner; }
    // The entries, for reading and for rearranging; whoever changes them saves the pack.
    std::vector<std::shared_ptr<Entry>>& getFiles() { return files; }
    const std::vector<std::shared_ptr<Entry>>& getFiles() const { return files; }

    bool hasName (const juce::String& name) const;
    bool hasPath (const juce::String& path) const;
    int indexOfPath (const juce::String& path) const;
    std::vector<juce::String> getNames() const;
    std::vector<juce::String> getPaths() const;
    // Saves the owning pack to its own path.
    bool savePack() const;
    // Whether an entry of this kind may have this file's extension.
    bool acceptsPath (const juce::String& path) const;

protected:
    // The add operations' common part: checks the name and the file (an
    // existing file, not a folder, of the group's kind) and that the pack's
    // own file was read, appends, and saves when asked, taking the entry out
    // again when that fails. Index or -1.
    int appendFile (std::shared_ptr<Entry> entry, bool saveNow);

private:
    int kind;
    RefPackInfo* owner;
    std::vector<std::shared_ptr<Entry>> files;

    // Its entries point back at it.
    JUCE_DECLARE_NON_COPYABLE (RefFileGroup)
};

class RefVoiceFileGroup : public RefFileGroup<RefVoiceFileInfo>
{
public:
    using RefFileGroup::RefFileGroup;

    // The lowest program no entry uses; -1 when the group holds 128 entries.
    int firstFreeProgram() const;
    // Index of the new entry, -2 when no program is free, -1 on failure.
    int addFile (const juce::String& path, const juce::String& name, bool saveNow);
};

class RefCommonFileGroup : public RefFileGroup<RefCommonFileInfo>
{
public:
    using RefFileGroup::RefFileGroup;

    // Index of the new entry or -1.
    int addFile (const juce::String& path, const juce::String& name, bool saveNow);
    int indexOfFilePath (const juce::String& path) const { return indexOfPath (path); }
};

// What became of the pack file when the pack was read. A pack whose file
// cannot be read stays in its target, which still lists it, under its file's
// name and without entries. It is never written and takes no entries (its
// file may come back, or be of a newer version), and it has no valid size.
enum class PackFileState
{
    read,
    missing, // nothing at the path
    damaged, // not a pack file this program reads (or no file at all)
    newer    // a pack file of a newer version
};

class RefPackInfo : public CalculatedSize
{
public:
    RefPackInfo (ReleaseTarget* owner, const juce::String& name, const juce::String& path);

    // New empty groups: voices, kits and the three common kinds.
    void resetGroups();

    juce::String getName() const { return name; }
    juce::String getPath() const { return path; }
    ReleaseTarget* getOwner() const { return owner; }
    int getBankLsb() const { return bankLsb; }
    void setBankLsb (int lsb) { bankLsb = (uint8_t) lsb; }

    const std::shared_ptr<RefVoiceFileGroup>& getVoices() const { return voices; }
    const std::shared_ptr<RefVoiceFileGroup>& getKits() const { return kits; }
    const std::map<int, std::shared_ptr<RefCommonFileGroup>>& getCommonGroups() const { return commonGroups; }
    // Null for any kind but 0, 1 and 2.
    std::shared_ptr<RefCommonFileGroup> getCommonGroup (int kind) const;

    // 0; -1 invalid (wrong root, other version, no name); -2 unreadable or no
    // XML; -3 newer version. Entries that are malformed, repeat a program,
    // name or path, name a file of another kind or reach out of the pack's
    // folder by a relative path are left out; the rest loads. The file state
    // follows the result; a pack that was never named takes its file's name.
    int loadPackFile();
    // The same from the bytes of such a file (relative paths still count from
    // the pack's folder).
    int loadPackBytes (const char* text, size_t size);
    PackFileState getFileState() const { return fileState; }
    bool isReadable() const { return fileState == PackFileState::read; }
    // The pack as its target keeps it when its file is not read: no entries,
    // this state (not read), its file's name when it has none.
    void markUnreadable (PackFileState state);
    // True when written; the listeners then hear of it. Never for a pack
    // whose file could not be read: that would replace it with an empty pack.
    bool savePackFile (const juce::String& targetPath);
    bool save() { return savePackFile (path); }
    std::string packText() const;

    // Renames and saves; an empty name is refused and a long one cut. Saving
    // failed: the old name is back and the answer is false.
    bool rename (const juce::String& newName);
    // Takes the pack out of its target's list; nothing is saved.
    bool removeFromTarget();

    // The pack's content opened for an export (ExpansionVoicePart.h): every
    // voice and kit file read and parsed with its samples in buffer (a buffer
    // of its own when none is given), the music entries listed. Null when a
    // voice or kit file cannot be read or parsed: that entry (the first such)
    // is appended to failed. files, when given, reads this pack's
    // expansionFilePaths next (a reader that runs on through the packs of a
    // target); without it the pack reads them itself.
    std::shared_ptr<Pack> buildExpansionPack (std::shared_ptr<VoiceBuffer> buffer,
                                              std::vector<std::shared_ptr<RefFileInfoBase>>& failed,
                                              FileReadAhead* files = nullptr) const;
    // The files buildExpansionPack reads, in its order: the voices, then the kits.
    std::vector<juce::String> expansionFilePaths() const;

    // Size and time from the pack size cache (0 when it has none).
    void restoreCachedSize() { restoreFromCache (path); }
    // Size and time into that cache, unless never calculated.
    void storeCachedSize() { storeInCache (path); }
    // The size, when the pack file is unchanged since its calculation.
    bool getCachedSize (int64_t& bytes) const { return sizeUnlessModified (isModifiedOnDisk(), bytes); }
    // Also true while the pack file cannot be read.
    bool isModifiedOnDisk() const;

private:
    int readDocument (const tinyxml2::XMLDocument& document);

    std::map<int, std::shared_ptr<RefCommonFileGroup>> commonGroups;
    std::shared_ptr<RefVoiceFileGroup> voices, kits;
    uint8_t bankLsb = 0;
    juce::String name, path;
    ReleaseTarget* owner;
    PackFileState fileState = PackFileState::read;

    // Its groups point back at it.
    JUCE_DECLARE_NON_COPYABLE (RefPackInfo)
};
