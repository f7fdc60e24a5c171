#pragma once
// A target: the ordered packs that go to the keyboard as one expansion file,
// each under its own bank select LSB. The target file (".HVTarget") names the
// packs; their names and contents live in the pack files:
//
//   <Target version="1.0.0">
//       <Packs>
//           <Pack bankLsb="0" path="/music/Strings.HVPack"/>
//       </Packs>
//   </Target>
//
// At most 128 packs, bank LSBs 0..127 all different, paths all different
// (letter case ignored). No lock: the release data is worked on by one thread
// at a time. A save reports to the release manager's listeners on the thread
// that saved.
#include "release/model/RefPackInfo.h"

#include <juce_core/juce_core.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VersionTriple
{
    int major = 0, minor = 0, patch = 0;

    auto operator<=> (const VersionTriple&) const = default;
};

// The first three pieces between "." as numbers (leading blanks, a sign and
// the leading digits; 0 without digits); missing pieces are 0.
VersionTriple parseVersion (const juce::String& text);
juce::String formatVersion (const VersionTriple& version); // "1.0.0"

// Target and pack files are read only in this version.
inline constexpr VersionTriple supportedFileVersion { 1, 0, 0 };
enum class FileVersion
{
    supported,
    newer,
    invalid // older, or missing
};
FileVersion checkFileVersion (const juce::String& versionText);

class ReleaseTarget : public CalculatedSize
{
public:
    explicit ReleaseTarget (const juce::String& path);

    juce::String getPath() const { return path; }
    // The packs in file order, for reading and for rearranging.
    std::vector<std::shared_ptr<RefPackInfo>>& getPacks() { return packs; }
    const std::vector<std::shared_ptr<RefPackInfo>>& getPacks() const { return packs; }

    // 0; -1 unreadable or invalid; -2 newer version. failed receives the
    // target's path when it cannot be used, and the path of every pack whose
    // file could not be read while the rest did (missing, no pack file, or
    // refused by the pack loader): such a pack stays in the list, as its
    // file state tells (RefPackInfo.h), so that no save drops it. Pack
    // elements with a bad or repeated bank LSB, an empty or repeated path, or
    // a relative path that reaches out of the target's folder are left out
    // without a word.
    int loadTargetFile (std::vector<juce::String>& failed);
    // The same from the bytes of such a file (relative paths still count from
    // the target's folder).
    int loadTargetBytes (const char* text, size_t size, std::vector<juce::String>& failed);
    // True when written; the listeners then hear of it. The target keeps its path.
    bool saveTargetFile (const juce::String& targetPath);
    bool save() { return saveTargetFile (path); }
    std::string targetText() const;

    // The lowest bank LSB no pack uses; -1 with 128 packs.
    int firstFreeBankLsb() const;
    // Index of the new pack; -2 no free bank LSB, -3 not a readable pack
    // file, -4 a pack file of a newer version, -1 the target was not saved.
    int addPackFromFile (const juce::String& packPath, bool saveTarget);
    // Writes a new empty pack file and adds it. Index; -2 no free bank LSB;
    // -1 an empty name, a path without the pack extension, or a file not written.
    int addNewPack (const juce::String& name, const juce::String& packPath, bool saveTarget);

    int indexOfPackPath (const juce::String& packPath) const;
    bool containsPackPath (const juce::String& packPath) const { return indexOfPackPath (packPath) >= 0; }
    std::vector<juce::String> getPackPaths() const;
    // No two packs named alike (letter case ignored).
    bool allPackNamesDistinct() const;

    // Size and time from the target size cache (0 when it has none).
    void restoreCachedSize() { restoreFromCache (path); }
    // Size and time into that cache, unless never calculated.
    void storeCachedSize() { storeInCache (path); }
    // The size, when the target and pack files are unchanged since its calculation.
    bool getCachedSize (int64_t& bytes) const { return sizeUnlessModified (isModifiedOnDisk(), bytes); }
    // The target file or a pack file changed since the calculation, or a
    // pack file cannot be read.
    bool isModifiedOnDisk() const;
    // The same, or a content file of a pack changed.
    bool isContentModifiedOnDisk() const;

private:
    int readDocument (const tinyxml2::XMLDocument& document, std::vector<juce::String>& failed);
    int appendPack (std::shared_ptr<RefPackInfo> pack, bool saveTarget);

    juce::String path;
    std::vector<std::shared_ptr<RefPackInfo>> packs;

    // Its packs point back at it.
    JUCE_DECLARE_NON_COPYABLE (ReleaseTarget)
};

// The file extension of packs (".HVPack", letter case ignored).
bool hasPackExtension (const juce::String& path);
