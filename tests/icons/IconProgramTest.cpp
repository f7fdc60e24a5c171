// The icon program as built: this system's form and the cross-built Windows
// form end at once, silently, with 0 and carry the seven pictures; the Windows
// form holds the seven icon groups with their images, the version block and
// the manifest, as a 32-bit console program; and the resource script's group
// order is the icon index the registration writes.
#include "app/core/DocumentTypeRegistration.h"
#include "icons/EmbeddedResources.h"

#include "icons/IconTestSupport.h"
#include "support/TempDir.h"

#include <algorithm>
#include <map>
#include <regex>

#include <gtest/gtest.h>

namespace
{
// Three command lines: none, a help flag, and arguments with a space and a Windows path. The
// programs must ignore each of them alike.
const std::vector<juce::StringArray> argumentSets = { {}, { "--help" }, { "one", "two words", "C:\\x.voi" } };

bool fileContains (const juce::File& file, const void* data, std::size_t size)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* needle = static_cast<const char*> (data);
    // Loads the whole file and searches it for the byte sequence. The result is false if the file
    // cannot be read.
    return std::search (begin, begin + bytes.getSize(), needle, needle + size) != begin + bytes.getSize();
}

uint16_t le16 (const juce::MemoryBlock& b, std::size_t at)
{
    // Reads little-endian, with no bounds check. Callers keep at + 1, or at + 3 for le32, inside
    // the block.
    const auto* p = static_cast<const uint8_t*> (b.getData()) + at;
    return (uint16_t) (p[0] | p[1] << 8);
}

uint32_t le32 (const juce::MemoryBlock& b, std::size_t at) { return le16 (b, at) | (uint32_t) le16 (b, at + 2) << 16; }

void expectCarriesThePictures (const juce::File& program)
{
    // Every embedded resource's bytes must appear verbatim somewhere in the program file.
    for (int i = 0; i < EmbeddedResources::namedResourceCount; ++i)
    {
        int size = 0;
        const char* data = EmbeddedResources::getEmbeddedResource (EmbeddedResources::namedResourceList[i], size);
        ASSERT_NE (data, nullptr);
        EXPECT_TRUE (fileContains (program, data, (std::size_t) size)) << EmbeddedResources::originalFilenames[i];
    }
}
} // namespace

// --- This system's form ---------------------------------------------------------------

TEST (IconProgram, EndsAtOnceWithZeroAndPrintsNothing)
{
    ASSERT_TRUE (icontest::nativeProgram().existsAsFile());
    for (const auto& arguments : argumentSets)
    {
        // The program path comes first, followed by each argument set in turn.
        juce::StringArray command { icontest::nativeProgram().getFullPathName() };
        command.addArray (arguments);
        const auto run = icontest::runProgram (command);
        ASSERT_TRUE (run.has_value());
        EXPECT_EQ (run->exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run->output.isEmpty()) << run->output;
    }
}

TEST (IconProgram, CarriesTheSevenPictures) { expectCarriesThePictures (icontest::nativeProgram()); }

// --- The resource script and the registration -------------------------------------------

TEST (IconResourceScript, TheGroupOrderIsTheIconIndexOfEachDocumentType)
{
    const auto script = juce::File (HV_SOURCE_DIR).getChildFile ("icons/HV_icon.rc").loadFileAsString().toStdString();
    ASSERT_FALSE (script.empty());
    std::map<int, std::string> groups; // the shell counts them in id order
    const std::regex iconLine (R"re((?:^|\n)\s*(\d+)\s+ICON\s+"([^"]+)")re");
    for (std::sregex_iterator it (script.begin(), script.end(), iconLine), end; it != end; ++it)
        groups[std::stoi ((*it)[1])] = (*it)[2];
    // Exactly seven groups are required, with ids from 101 to 107.
    ASSERT_EQ (groups.size(), 7u);
    EXPECT_EQ (groups.begin()->first, 101);
    EXPECT_EQ (groups.rbegin()->first, 107);

    std::vector<std::string> byIndex;
    for (const auto& [id, file] : groups)
        byIndex.push_back (file);
    for (const auto& type : documentTypes())
    {
        ASSERT_GE (type.iconIndex, 0);
        ASSERT_LT (type.iconIndex, (int) byIndex.size());
        // The icon index of a document type selects the group at that rank. Its file must be the
        // extension with its first character dropped, followed by ".ico".
        EXPECT_EQ (byIndex[(size_t) type.iconIndex], std::string (type.extension + 1) + ".ico") << type.extension;
    }
}

// --- The Windows form ------------------------------------------------------------------

namespace
{
struct Resource
{
    int type = 0;
    int name = 0;
    int language = 0;
    int size = 0;
};

class WindowsIconProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto program = icontest::windowsProgram();
        // A build without the cross compiler leaves the path empty, so every test of this fixture
        // is skipped.
        if (! program.has_value())
            GTEST_SKIP() << "HV_icon.exe is not built here: only the main build makes it, with a MinGW-w64 i686 compiler";
        exe = *program;
        ASSERT_TRUE (exe.existsAsFile()) << exe.getFullPathName();
    }

    // The program's resources as wrestool lists them.
    std::vector<Resource> listResources()
    {
        // Stderr is left out so that only wrestool's listing is parsed. A start failure gives an
        // empty list.
        const auto run = icontest::runProgram ({ "wrestool", "--list", exe.getFullPathName() }, false);
        if (! run.has_value())
            return {};
        std::vector<Resource> resources;
        // Each listing line yields type, name, language and the size given inside the brackets.
        const std::regex line (R"(--type=(\d+) --name=(\d+) --language=(\d+) \[.*size=(\d+)\])");
        const auto text = run->output.toStdString();
        for (std::sregex_iterator it (text.begin(), text.end(), line), end; it != end; ++it)
            resources.push_back ({ std::stoi ((*it)[1]), std::stoi ((*it)[2]), std::stoi ((*it)[3]), std::stoi ((*it)[4]) });
        return resources;
    }

    // One resource's bytes; raw, or as an icon file for a group.
    juce::MemoryBlock extract (int type, int name, bool raw = true)
    {
        // The output file is named after type and name, so each extraction gets its own file in
        // the temporary folder.
        const auto out = temp.child ("resource-" + juce::String (type) + "-" + juce::String (name) + (raw ? ".bin" : ".ico"));
        juce::StringArray command { "wrestool", "--extract", "--type=" + juce::String (type) };
        // A name of 0 leaves --name out, so the resource is chosen by its type alone.
        if (name != 0)
            command.add ("--name=" + juce::String (name));
        if (raw)
            command.add ("--raw");
        command.addArray ({ "--output=" + out.getFullPathName(), exe.getFullPathName() });
        juce::MemoryBlock data;
        // An empty block is returned if wrestool cannot start or exits with a nonzero code. Tests
        // then catch this through size or parse checks.
        if (const auto run = icontest::runProgram (command); run.has_value() && run->exitCode == 0)
            out.loadFileAsData (data);
        return data;
    }

    // Why a test cannot look inside: a missing tool of icoutils.
    static juce::String missingTool (std::initializer_list<const char*> tools)
    {
        // Returns the first tool that cannot be found on PATH, or an empty string when all of them
        // are present.
        for (const char* tool : tools)
            if (findProgramOnPath (tool) == juce::File())
                return juce::String (tool) + " is not installed (icoutils)";
        return {};
    }

    juce::File exe;
    hvtest::TempDir temp;
};

// Resource type numbers from the Windows resource format: group icon, icon image, version info,
// manifest.
constexpr int groupIcon = 14, icon = 3, version = 16, manifest = 24;
constexpr int chinesePrc = 2052;
// Each size is a 40-byte bitmap header plus 32-bit pixels plus a 1-bit mask with rows padded to 4
// bytes. For 16 pixels that is 40 + 1024 + 64 = 1128; for 48 pixels, 40 + 9216 + 48 × 8 = 9640.
constexpr int imageBytes[] = { 1128, 4264, 9640 }; // 32-bit bitmaps with their masks, 16, 32 and 48 pixels
} // namespace

TEST_F (WindowsIconProgramTest, HoldsSevenGroupsOfThreeImagesInOrder)
{
    if (const auto missing = missingTool ({ "wrestool" }); missing.isNotEmpty())
        GTEST_SKIP() << missing;
    std::vector<Resource> groups, images;
    for (const auto& r : listResources())
        (r.type == groupIcon ? groups : images).push_back (r);
    std::erase_if (images, [] (const Resource& r) { return r.type != icon; });

    ASSERT_EQ (groups.size(), 7u);
    for (int g = 0; g < 7; ++g)
    {
        // Groups must appear in listing order as 101, 102 and so on up to 107, all tagged with the
        // same language.
        EXPECT_EQ (groups[(size_t) g].name, 101 + g);
        EXPECT_EQ (groups[(size_t) g].language, chinesePrc);
    }
    ASSERT_EQ (images.size(), 21u);
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_EQ (images[(size_t) i].name, i + 1);
        EXPECT_EQ (images[(size_t) i].language, chinesePrc);
        // Images 1 to 21 come in runs of three per group, so i % 3 picks the size: image 5 is the
        // 32-pixel one of group 102.
        EXPECT_EQ (images[(size_t) i].size, imageBytes[i % 3]) << "image " << i + 1;
    }

    // Each group's directory names its own three images, 16, 32 and 48 pixels of 32 bits.
    for (int g = 0; g < 7; ++g)
    {
        const auto directory = extract (groupIcon, 101 + g);
        // A group directory is a 6-byte header (reserved, type, count) followed by one 14-byte
        // entry per image, which gives 48 bytes for three images.
        ASSERT_EQ (directory.getSize(), 6u + 3 * 14) << "group " << 101 + g;
        EXPECT_EQ (le16 (directory, 2), 1) << "icons, not cursors";
        ASSERT_EQ (le16 (directory, 4), 3);
        for (int k = 0; k < 3; ++k)
        {
            const std::size_t entry = 6 + 14 * (std::size_t) k;
            const int pixels = icontest::iconSizes[k];
            // Entry layout: width byte at 0, bit count at 6, byte size at 8 and image id at 12.
            EXPECT_EQ (static_cast<const uint8_t*> (directory.getData())[entry], pixels);
            EXPECT_EQ (le16 (directory, entry + 6), 32) << "bits per pixel";
            EXPECT_EQ ((int) le32 (directory, entry + 8), imageBytes[k]);
            // Group g points to images 3g + 1 to 3g + 3. For example, group 102 (g = 1), k = 2
            // must name image 6.
            EXPECT_EQ (le16 (directory, entry + 12), 3 * g + k + 1) << "group " << 101 + g << " image " << k;
        }
    }
}

TEST_F (WindowsIconProgramTest, EveryImageDecodesToItsSizeWithAlpha)
{
    if (const auto missing = missingTool ({ "wrestool", "icotool" }); missing.isNotEmpty())
        GTEST_SKIP() << missing;
    for (int g = 0; g < 7; ++g)
    {
        // Passing raw = false has wrestool write the group as a complete .ico file, which icotool
        // can then split into PNGs.
        const auto ico = extract (groupIcon, 101 + g, false);
        ASSERT_GT (ico.getSize(), 0u) << "group " << 101 + g;
        // Each group gets its own folder, so the file-name patterns below only match that group's
        // PNGs.
        const auto folder = temp.child ("group" + juce::String (101 + g));
        ASSERT_TRUE (folder.createDirectory());
        const auto icoFile = folder.getChildFile ("group.ico");
        ASSERT_TRUE (icoFile.replaceWithData (ico.getData(), ico.getSize()));
        const auto run = icontest::runProgram ({ "icotool", "--extract", "--output=" + folder.getFullPathName(),
                                                 icoFile.getFullPathName() });
        ASSERT_TRUE (run.has_value());
        ASSERT_EQ (run->exitCode, 0) << run->output;

        for (const int size : icontest::iconSizes)
        {
            // icotool names each extracted image with its width, height and bit depth. Exactly one
            // file must match each size at 32 bits.
            const auto pngs = folder.findChildFiles (juce::File::findFiles, false,
                                                     "*_" + juce::String (size) + "x" + juce::String (size) + "x32.png");
            ASSERT_EQ (pngs.size(), 1) << "group " << 101 + g << ", " << size << " pixels";
            const auto header = icontest::readPngHeader (pngs[0]);
            ASSERT_TRUE (header.has_value());
            EXPECT_EQ (header->width, (uint32_t) size);
            EXPECT_EQ (header->height, (uint32_t) size);
            EXPECT_EQ (header->colourType, 6) << "with alpha";
        }
    }
}

namespace
{
// A node of a version resource: its key, its value (text as UTF-16) and its children.
struct VersionNode
{
    juce::String key;
    juce::String text;
    std::vector<VersionNode> children;
    // length is the node's own byte count from its header. The caller uses it to step to the next
    // sibling.
    std::size_t length = 0;
};

std::optional<VersionNode> parseVersionNode (const juce::MemoryBlock& b, std::size_t at, std::size_t end)
{
    // Padding is counted from the start of the node, so a field always begins on a 4-byte boundary
    // relative to at. For example, with at = 6 and p = 13, this gives 16.
    auto aligned = [at] (std::size_t p) { return at + ((p - at + 3) & ~(std::size_t) 3); };
    if (at + 6 > end)
        return std::nullopt;
    VersionNode node;
    node.length = le16 (b, at);
    const std::size_t valueLength = le16 (b, at + 2);
    const bool isText = le16 (b, at + 4) == 1;
    // A length below the 6-byte header, or one running past the parent's end, means the block does
    // not parse.
    if (node.length < 6 || at + node.length > end)
        return std::nullopt;
    const auto nodeEnd = at + node.length;
    auto p = at + 6;
    // Reads NUL-terminated UTF-16 up to the limit and steps past the terminator.
    auto readText = [&] (std::size_t limit) {
        juce::String text;
        for (; p + 2 <= limit && le16 (b, p) != 0; p += 2)
            text += juce::String::charToString ((juce::juce_wchar) le16 (b, p));
        p += 2;
        return text;
    };
    node.key = readText (nodeEnd);
    p = aligned (p);
    if (isText && valueLength > 0)
        node.text = readText (std::min (nodeEnd, p + 2 * valueLength));
    else
        p += valueLength;
    // After key and value, the rest of the node is children, each aligned to 4 bytes. Any child
    // that fails makes the whole node fail.
    for (p = aligned (p); p < nodeEnd; p = aligned (p))
    {
        auto child = parseVersionNode (b, p, nodeEnd);
        if (! child.has_value())
            return std::nullopt;
        p += child->length;
        node.children.push_back (std::move (*child));
    }
    return node;
}

// Returns the first child with this key, or null.
const VersionNode* child (const VersionNode& node, const juce::String& key)
{
    for (const auto& c : node.children)
        if (c.key == key)
            return &c;
    return nullptr;
}
} // namespace

TEST_F (WindowsIconProgramTest, CarriesItsVersionBlockAndManifest)
{
    if (const auto missing = missingTool ({ "wrestool" }); missing.isNotEmpty())
        GTEST_SKIP() << missing;
    const auto block = extract (version, 0);
    const auto root = parseVersionNode (block, 0, block.getSize());
    ASSERT_TRUE (root.has_value()) << "a version block that parses";
    EXPECT_EQ (root->key, "VS_VERSION_INFO");
    const auto* strings = child (*root, "StringFileInfo");
    ASSERT_NE (strings, nullptr);
    // StringFileInfo must hold exactly one string table. The key/value entries below are looked up
    // in that table.
    ASSERT_EQ (strings->children.size(), 1u);
    const std::pair<const char*, const char*> expected[] = {
        { "FileDescription", "HV_icon" },
        { "ProductName", "HV_icon" },
        { "FileVersion", "1.0.0" },
        { "ProductVersion", "1.0.0" },
    };
    for (const auto& [key, value] : expected)
    {
        const auto* entry = child (strings->children[0], key);
        ASSERT_NE (entry, nullptr) << key;
        EXPECT_EQ (entry->text, value) << key;
    }

    const auto text = extract (manifest, 0);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getSize()));
    ASSERT_NE (xml, nullptr);
    const juce::XmlElement* level = nullptr;
    // Walks trustInfo, then security, then requestedPrivileges. If several elements match, level
    // keeps the last requestedExecutionLevel found.
    for (auto* trust : xml->getChildWithTagNameIterator ("trustInfo"))
        for (auto* security : trust->getChildWithTagNameIterator ("security"))
            for (auto* privileges : security->getChildWithTagNameIterator ("requestedPrivileges"))
                level = privileges->getChildByName ("requestedExecutionLevel");
    ASSERT_NE (level, nullptr);
    EXPECT_EQ (level->getStringAttribute ("level"), "asInvoker");
    EXPECT_EQ (level->getStringAttribute ("uiAccess"), "false");
}

TEST_F (WindowsIconProgramTest, IsA32BitConsoleProgram)
{
    juce::MemoryBlock file;
    ASSERT_TRUE (exe.loadFileAsData (file));
    ASSERT_GT (file.getSize(), 0x40u);
    // The DOS header starts with "MZ", and its 32-bit field at 0x3C gives the offset of the PE
    // header.
    EXPECT_EQ (le16 (file, 0), 0x5A4D) << "MZ";
    const auto pe = le32 (file, 0x3C);
    // Guarantees that every read below stays inside the file; the last one ends at pe + 24 + 70.
    ASSERT_LT ((std::size_t) pe + 24 + 70, file.getSize());
    EXPECT_EQ (le32 (file, pe), 0x00004550u) << "PE signature";
    EXPECT_EQ (le16 (file, pe + 4), 0x014C) << "i386";
    // The file header's characteristics field sits 18 bytes after the machine field, which itself
    // follows the 4-byte signature.
    const auto characteristics = le16 (file, pe + 22);
    EXPECT_NE (characteristics & 0x0002, 0) << "executable";
    EXPECT_NE (characteristics & 0x0100, 0) << "32-bit machine";
    EXPECT_EQ (characteristics & 0x2000, 0) << "not a DLL";
    EXPECT_EQ (le16 (file, pe + 24), 0x010B) << "PE32 optional header";
    // Subsystem is found 68 bytes into a PE32 optional header. A value of 3 marks a console
    // program.
    EXPECT_EQ (le16 (file, pe + 24 + 68), 3) << "console subsystem";
}

TEST_F (WindowsIconProgramTest, CarriesTheSevenPictures) { expectCarriesThePictures (exe); }

TEST_F (WindowsIconProgramTest, UnderWineEndsAtOnceWithZeroAndPrintsNothing)
{
    if (findProgramOnPath ("wine") == juce::File())
        GTEST_SKIP() << "wine is not installed: the Windows program was not started";
    for (const auto& arguments : argumentSets)
    {
        // A private prefix, and wine's own messages off: only the program's output counts.
        juce::StringArray command { "env", "WINEPREFIX=" + temp.child ("wine").getFullPathName(), "WINEDEBUG=-all",
                                    "WINEDLLOVERRIDES=mscoree,mshtml=", "wine", exe.getFullPathName() };
        command.addArray (arguments);
        // Stderr is not collected, so the output checked is only what the program writes to
        // stdout.
        const auto run = icontest::runProgram (command, false);
        ASSERT_TRUE (run.has_value());
        EXPECT_EQ (run->exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run->output.isEmpty()) << run->output;
    }
}
