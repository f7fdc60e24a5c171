// The interface language tables and the "defaultPaths" file.
#include "drivers/FuzzDrivers.h"

#include "shared/FolderSettings.h"
#include "shared/LanguageManager.h"

#include "support/TempDir.h"

#include <HalvaneResources.h>

namespace hvfuzz
{
namespace
{
// An embedded table cut after its first `count` texts and closed again.
Bytes tableExcerpt (const char* resource, int count)
{
    // getNamedResource fills size with the resource's length, and the string is built from exactly
    // that many bytes.
    int size = 0;
    const char* data = HalvaneResources::getNamedResource (resource, size);
    const std::string text (data, size_t (size));
    // Each pass searches from one past the previous match, so after `count` passes end is the
    // offset of the count-th "</string>", or npos if the table has fewer.
    size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i)
        end = text.find ("</string>", end + 1);
    require (end != std::string::npos, "the embedded table holds that many texts");
    // Nine is the length of "</string>", so the cut keeps the last closing tag whole before the
    // dict and plist are closed again; with count 5 the excerpt holds the first five texts.
    const std::string excerpt = text.substr (0, end + 9) + "\n</dict>\n</plist>\n";
    return Bytes (excerpt.begin(), excerpt.end());
}

Bytes savedSettings (const FolderSettings& settings)
{
    // The file is written by saveFolderSettings itself, so each sample input is exactly what the
    // writer produces; the directory is removed when dir goes out of scope.
    hvtest::TempDir dir;
    const auto file = dir.child ("defaultPaths");
    require (saveFolderSettings (file.getFullPathName(), settings), "the seed settings are saved");
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return Bytes (bytes, bytes + block.getSize());
}
} // namespace

bool runLanguageTable (const uint8_t* data, size_t size)
{
    LanguageManager::TableEntries entries;
    // Both readers take the same bytes; the map built by tableMap may never hold more texts than
    // readTable found, and only readTable's verdict is returned.
    const bool read = LanguageManager::readTable (reinterpret_cast<const char*> (data), size, entries);
    const auto map = LanguageManager::tableMap (reinterpret_cast<const char*> (data), size);
    require (map.size() <= entries.size(), "the map holds no more texts than the table");
    return read;
}

std::vector<Bytes> languageTableSeeds()
{
    // The English and Chinese tables give 40 texts each, the German one only 5.
    return { tableExcerpt ("strings_en_plist", 40), tableExcerpt ("strings_cn_plist", 40),
             tableExcerpt ("strings_de_plist", 5) };
}

bool runFolderSettings (const uint8_t* data, size_t size)
{
    // An input counts as taken only when parsing yields settings that differ from
    // default-constructed ones.
    return parseFolderSettings (reinterpret_cast<const char*> (data), size) != FolderSettings();
}

std::vector<Bytes> folderSettingsSeeds()
{
    // The first sample mixes an ampersand, a non-ASCII UTF-8 name, Windows backslashes and angle
    // brackets, and repeats SoundFolder as LastFolder; the second sets LastFolder alone.
    FolderSettings some;
    some.StyFolder = "/home/u/Styles";
    some.ArpFolder = "/home/u/Arp & MIDI";
    some.SoundFolder = juce::String::fromUTF8 ("/home/u/Kl\xC3\xA4nge");
    some.ReleaseTargetFolder = "C:\\Users\\u\\<Targets>";
    some.LastFolder = some.SoundFolder;
    FolderSettings last;
    last.LastFolder = "/home/u/Last";
    return { savedSettings (some), savedSettings (last) };
}
} // namespace hvfuzz
