/*
 * Tests the pack model. It covers loading and saving pack files, checking each entry on load, kind
 * tags and extensions, making unique names, and adding, looking up, renaming and changing entries.
 * It also checks that failed saves leave the file on disk as it was. Each test builds a
 * PackFolder, which is a fresh release manager plus a temporary folder seeded with content files.
 * It then makes a RefPackInfo on p.HVPack in that folder and either loads text through
 * loadPackFile or edits the groups directly. Tests that need a write to fail use Unwritable or
 * FileSizeLimit and skip when the platform will not apply them.
 */
#include "release/model/RefPackInfo.h"

#include "release/model/ReleaseTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace hvtest;

namespace
{
// XML header that packText and the saver are expected to start with; it is put before the fixtures
// so that exact text comparisons can match.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A pack file in a fresh folder, with content files to point at.
struct PackFolder
{
    // Each content file gets its own name as its text. These are the files that addFile and the
    // relative-path cases point at. Tango.sty is a second style so that renames and path changes
    // have somewhere to go.
    PackFolder()
    {
        for (const auto* name : { "Piano.voi", "Organ.vpi", "Rock.kit", "Jazz.kpt", "Waltz.sty", "Up.arp", "Pad.mpd",
                                  "Tango.sty" })
            writeText (dir.child (name), name);
    }
    // Always the same child, so load, save and the readText checks in one test all meet the same
    // file.
    juce::String packPath() const { return pathOf (dir.child ("p.HVPack")); }
    juce::String content (const char* name) const { return pathOf (dir.child (name)); }
    std::string folder() const { return dir.path() + "/"; }
    // Overwrites p.HVPack with the given text, then has the pack reread it. It assumes the pack
    // was built on packPath(). It can run several times on one pack, as the sixty-byte test does.
    int load (RefPackInfo& pack, const std::string& text) const
    {
        writeText (dir.child ("p.HVPack"), text);
        return pack.loadPackFile();
    }

    // Declared before dir, so the folder is removed before the manager goes away; the rename test
    // registers its listener through this member.
    FreshReleaseManager manager;
    TempDir dir;
};

// Flattens a voice or kit group to "program name path", with the folder prefix replaced by "@".
// For example, program 5, name Piano and path <folder>Piano.voi give "5 Piano @Piano.voi". Paths
// outside the folder stay whole, as the "/elsewhere" case shows.
std::vector<std::string> voiceEntries (const RefVoiceFileGroup& group, const std::string& folder)
{
    std::vector<std::string> result;
    for (const auto& entry : group.getFiles())
        result.push_back (std::to_string (entry->getProgram()) + " " + entry->getName().toStdString() + " "
                          + juce::String (entry->getPath()).replace (folder, "@").toStdString());
    return result;
}

// Same flattening for Sty, Arp and Mpd groups, which have no program, so Waltz at
// <folder>Waltz.sty gives "Waltz @Waltz.sty".
std::vector<std::string> commonEntries (const RefCommonFileGroup& group, const std::string& folder)
{
    std::vector<std::string> result;
    for (const auto& entry : group.getFiles())
        result.push_back (entry->getName().toStdString() + " "
                          + juce::String (entry->getPath()).replace (folder, "@").toStdString());
    return result;
}

// --- The file ------------------------------------------------------------------------

TEST (PackFile, HandWrittenFileIsWhatTheSaverWrites)
{
    PackFolder folder;
    // Ends in "/", so replacing it with "@" also removes the separator and the expectations read
    // "@Piano.voi".
    const auto f = folder.folder();
    // Written by hand from the layout.
    const std::string fixture = declaration + "<Pack version=\"1.0.0\" name=\"Strings &amp; Pads\">\n"
                                + "    <Voi>\n"
                                + "        <File program=\"5\" name=\"Piano\" path=\"" + f + "Piano.voi\"/>\n"
                                + "        <File program=\"0\" name=\"Organ &quot;B3&quot;\" path=\"" + f + "Organ.vpi\"/>\n"
                                + "    </Voi>\n"
                                + "    <Kit>\n"
                                + "        <File program=\"5\" name=\"Rock\" path=\"" + f + "Rock.kit\"/>\n"
                                + "    </Kit>\n"
                                + "    <Sty>\n"
                                + "        <File name=\"Waltz\" path=\"" + f + "Waltz.sty\"/>\n"
                                + "        <File name=\"\xE5\x9C\x86\xE8\x88\x9E\" path=\"" + f + "Tango.sty\"/>\n"
                                + "    </Sty>\n"
                                + "    <Arp/>\n"
                                + "    <Mpd>\n"
                                + "        <File name=\"Pad\" path=\"" + f + "Pad.mpd\"/>\n"
                                + "    </Mpd>\n"
                                + "</Pack>\n";

    // Built with an empty name, which the loaded name must replace. The fixture's &amp; and &quot;
    // entities have to come back as plain & and ".
    RefPackInfo pack (nullptr, {}, folder.packPath());
    ASSERT_EQ (folder.load (pack, fixture), 0);
    EXPECT_EQ (pack.getName(), "Strings & Pads");
    // Entries keep their file order, not program order. The kit at program 5 sits beside the voice
    // at program 5 because kits count their programs separately.
    EXPECT_THAT (voiceEntries (*pack.getVoices(), f), ElementsAre ("5 Piano @Piano.voi", "0 Organ \"B3\" @Organ.vpi"));
    EXPECT_THAT (voiceEntries (*pack.getKits(), f), ElementsAre ("5 Rock @Rock.kit"));
    // Common group 0 holds Sty, 1 holds Arp and 2 holds Mpd, the order commonKindTag gives.
    EXPECT_THAT (commonEntries (*pack.getCommonGroup (0), f),
                 ElementsAre ("Waltz @Waltz.sty", "\xE5\x9C\x86\xE8\x88\x9E @Tango.sty"));
    EXPECT_THAT (pack.getCommonGroup (1)->getFiles(), IsEmpty());
    EXPECT_THAT (commonEntries (*pack.getCommonGroup (2), f), ElementsAre ("Pad @Pad.mpd"));
    // Byte equality means packText must reproduce the escaping, attribute order, four-space
    // indentation and the self-closed empty <Arp/> exactly.
    EXPECT_EQ (pack.packText(), fixture);

    // save must put that same text on disk, so the hand-written layout and the saver agree both
    // ways.
    ASSERT_TRUE (pack.save());
    EXPECT_EQ (readText (folder.dir.child ("p.HVPack")), fixture);
}

TEST (PackFile, AnEmptyPackStillWritesAllFiveGroupsInOrder)
{
    PackFolder folder;
    // A pack that was never loaded still writes all five groups in the fixed order Voi, Kit, Sty,
    // Arp, Mpd, each one self-closed because it is empty.
    RefPackInfo pack (nullptr, "Empty", folder.packPath());
    EXPECT_EQ (pack.packText(), declaration + "<Pack version=\"1.0.0\" name=\"Empty\">\n    <Voi/>\n    <Kit/>\n"
                                    + "    <Sty/>\n    <Arp/>\n    <Mpd/>\n</Pack>\n");
}

// One row per kind of file: the code loadPackFile must return and the file state the pack reports
// afterwards. A null text means no file is written.
struct LoadCodeCase
{
    const char* name;
    const char* text; // null: no file
    int result;
    PackFileState state; // what the pack then says of its file
};

class PackLoadCode : public ::testing::TestWithParam<LoadCodeCase>
{
};

// The pack starts as "Before" so a failed load can be shown to leave the name alone. After any
// non-zero code, save must refuse, and the file must be left either byte for byte as written or
// still absent.
TEST_P (PackLoadCode, RefusesWhatIsNoPack)
{
    PackFolder folder;
    RefPackInfo pack (nullptr, "Before", folder.packPath());
    if (GetParam().text != nullptr)
        writeText (folder.dir.child ("p.HVPack"), GetParam().text);
    EXPECT_EQ (pack.loadPackFile(), GetParam().result);
    EXPECT_EQ (pack.getFileState(), GetParam().state);
    if (GetParam().result != 0)
    {
        EXPECT_EQ (pack.getName(), "Before");
        // A pack whose file was not read is never written over it.
        EXPECT_FALSE (pack.save());
        if (GetParam().text != nullptr)
            EXPECT_EQ (readText (folder.dir.child ("p.HVPack")), GetParam().text);
        else
            EXPECT_FALSE (folder.dir.child ("p.HVPack").exists());
    }
}

// Codes as the rows fix them: -2 when the file is missing, is not XML, or has no element; -3 with
// state newer for a higher version; -1 for a wrong or lower-case root, an older version, or an
// empty or missing name; 0 only for a well-formed Pack. "Older" and "Newer" differ, so only a
// higher version gets a code of its own.
INSTANTIATE_TEST_SUITE_P (
    Cases, PackLoadCode,
    ::testing::Values (LoadCodeCase { "Missing", nullptr, -2, PackFileState::missing },
                       LoadCodeCase { "NotXml", "pack", -2, PackFileState::damaged },
                       LoadCodeCase { "NoElement", "<?xml version=\"1.0\"?>", -2, PackFileState::damaged },
                       LoadCodeCase { "OtherRoot", "<Target version=\"1.0.0\" name=\"x\"/>", -1, PackFileState::damaged },
                       LoadCodeCase { "RootInOtherCase", "<pack version=\"1.0.0\" name=\"x\"/>", -1, PackFileState::damaged },
                       LoadCodeCase { "Newer", "<Pack version=\"1.1\" name=\"x\"/>", -3, PackFileState::newer },
                       LoadCodeCase { "Older", "<Pack version=\"0.9.9\" name=\"x\"/>", -1, PackFileState::damaged },
                       LoadCodeCase { "EmptyName", "<Pack version=\"1.0.0\" name=\"\"/>", -1, PackFileState::damaged },
                       LoadCodeCase { "NoName", "<Pack version=\"1.0.0\"/>", -1, PackFileState::damaged },
                       LoadCodeCase { "Bare", "<Pack version=\"1.0.0\" name=\"x\"/>", 0, PackFileState::read }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PackFile, ASixtyByteNameIsCutAtACharacterBoundary)
{
    PackFolder folder;
    // 50 ASCII bytes, then two 3-byte characters and a 4-byte one: 60 bytes.
    const std::string long60 = std::string (50, 'n') + "\xE4\xB9\x90\xE5\x99\xA8\xF0\x9F\x8E\xB9";
    RefPackInfo pack (nullptr, {}, folder.packPath());
    // The same 60-byte name is used for the pack and for a style entry, so both truncation paths
    // are covered. The style's relative path resolves inside the pack's folder.
    ASSERT_EQ (folder.load (pack, "<Pack version=\"1.0.0\" name=\"" + long60 + "\"><Sty><File name=\"" + long60
                                      + "\" path=\"Waltz.sty\"/></Sty></Pack>"),
               0);
    // The limit is 52 bytes. Keeping the first 3-byte character would take 53 bytes, and stopping
    // at 52 would split it, so both names fall back to the 50 ASCII bytes.
    const auto cut = juce::String::fromUTF8 ((std::string (50, 'n')).c_str());
    EXPECT_EQ (pack.getName(), cut);
    EXPECT_EQ (pack.getCommonGroup (0)->getFiles()[0]->getName(), cut);

    // 49 ASCII bytes plus one 3-byte character is exactly 52 bytes, so the name is kept whole.
    const std::string fits = std::string (49, 'n') + "\xE4\xB9\x90";
    ASSERT_EQ (folder.load (pack, "<Pack version=\"1.0.0\" name=\"" + fits + "\"/>"), 0);
    EXPECT_EQ (pack.getName(), juce::String::fromUTF8 (fits.c_str()));
}

// --- Entries ---------------------------------------------------------------------------

struct EntryCase
{
    const char* name;
    const char* body; // inside <Pack>; "@" stands for the test folder
    // Expected entries in the voiceEntries or commonEntries form, with "@" again standing for the
    // folder. The Arp and Mpd groups are not checked.
    std::vector<std::string> voices, kits, styles;
};

class PackEntries : public ::testing::TestWithParam<EntryCase>
{
};

// Whatever the File elements contain, the load itself must return 0; each bad element is dropped
// on its own.
TEST_P (PackEntries, ABadFileElementCostsOnlyItself)
{
    PackFolder folder;
    RefPackInfo pack (nullptr, {}, folder.packPath());
    // folder() ends in "/", so an "@" in the body becomes an absolute path into the folder.
    const auto body = juce::String (GetParam().body).replace ("@", folder.folder()).toStdString();
    ASSERT_EQ (folder.load (pack, "<Pack version=\"1.0.0\" name=\"P\">" + body + "</Pack>"), 0);
    EXPECT_THAT (voiceEntries (*pack.getVoices(), folder.folder()), ElementsAreArray (GetParam().voices));
    EXPECT_THAT (voiceEntries (*pack.getKits(), folder.folder()), ElementsAreArray (GetParam().kits));
    EXPECT_THAT (commonEntries (*pack.getCommonGroup (0), folder.folder()), ElementsAreArray (GetParam().styles));
}

// Rules the rows pin down. The first voice to claim a program wins, and kits are counted apart.
// Programs must be integers from 0 to 127. A rejected entry still keeps its program taken.
// Repeated Voi elements fill one group. Names and paths are compared ignoring letter case, and
// paths are trimmed. Empty names or paths are dropped. Extensions must fit the group, in any
// letter case. Relative paths with "..", or starting with "~", are refused, "./" is dropped, "\"
// becomes "/", and absolute paths are kept. Tags must match case exactly.
INSTANTIATE_TEST_SUITE_P (
    Cases, PackEntries,
    ::testing::Values (
        EntryCase { "RepeatedProgramKeepsTheFirstAndKitsCountApart",
                    "<Voi><File program=\"5\" name=\"A\" path=\"Piano.voi\"/><File program=\"5\" name=\"B\" "
                    "path=\"Organ.vpi\"/></Voi><Kit><File program=\"5\" name=\"K\" path=\"Rock.kit\"/></Kit>",
                    { "5 A @Piano.voi" }, { "5 K @Rock.kit" }, {} },
        EntryCase { "ProgramMissingOrOutOfRange",
                    "<Voi><File name=\"A\" path=\"Piano.voi\"/><File program=\"128\" name=\"B\" path=\"Piano.voi\"/>"
                    "<File program=\"-1\" name=\"C\" path=\"Piano.voi\"/><File program=\"x\" name=\"D\" "
                    "path=\"Piano.voi\"/><File program=\"127\" name=\"E\" path=\"Piano.voi\"/></Voi>"
                    "<Sty><File name=\"S\" path=\"Waltz.sty\"/></Sty>",
                    { "127 E @Piano.voi" }, {}, { "S @Waltz.sty" } },
        EntryCase { "ProgramStaysTakenWhenTheRestFails",
                    "<Voi><File program=\"3\" name=\"\" path=\"Piano.voi\"/><File program=\"3\" name=\"B\" "
                    "path=\"Organ.vpi\"/></Voi>",
                    {}, {}, {} },
        EntryCase { "TwoVoiElementsShareOneGroup",
                    "<Voi><File program=\"1\" name=\"A\" path=\"Piano.voi\"/></Voi><Kit/><Voi><File program=\"1\" "
                    "name=\"B\" path=\"Organ.vpi\"/><File program=\"2\" name=\"C\" path=\"Organ.vpi\"/></Voi>",
                    { "1 A @Piano.voi", "2 C @Organ.vpi" }, {}, {} },
        EntryCase { "RepeatedNameOrPathInOtherLetterCase",
                    "<Sty><File name=\"Waltz\" path=\"Waltz.sty\"/><File name=\"Other\" path=\"WALTZ.STY\"/>"
                    "<File name=\"WALTZ\" path=\"Tango.sty\"/><File name=\"Tango\" path=\" Tango.sty \"/></Sty>",
                    {}, {}, { "Waltz @Waltz.sty", "Tango @Tango.sty" } },
        EntryCase { "EmptyNameOrPath",
                    "<Sty><File path=\"Waltz.sty\"/><File name=\"A\"/><File name=\"B\" path=\"  \"/></Sty>", {}, {},
                    {} },
        EntryCase { "FilesOfAnotherKindAreLeftOut",
                    "<Voi><File program=\"0\" name=\"S\" path=\"Waltz.sty\"/><File program=\"1\" name=\"K\" "
                    "path=\"Rock.kit\"/><File program=\"2\" name=\"V\" path=\"PIANO.VOI\"/></Voi>"
                    "<Kit><File program=\"0\" name=\"V\" path=\"Piano.voi\"/><File program=\"1\" name=\"J\" "
                    "path=\"Jazz.kpt\"/></Kit><Sty><File name=\"A\" path=\"Up.arp\"/><File name=\"N\" "
                    "path=\"Waltz\"/></Sty>",
                    { "2 V @PIANO.VOI" }, { "1 J @Jazz.kpt" }, {} },
        EntryCase { "RelativePathsStayInThePacksFolder",
                    "<Voi><File program=\"0\" name=\"A\" path=\"sub/../Piano.voi\"/><File program=\"1\" name=\"B\" "
                    "path=\"..\\x\\Piano.voi\"/><File program=\"2\" name=\"C\" path=\"~/Piano.voi\"/>"
                    "<File program=\"3\" name=\"D\" path=\"./deep\\Piano.voi\"/><File program=\"4\" name=\"E\" "
                    "path=\"/elsewhere/Piano.voi\"/></Voi>",
                    { "3 D @deep/Piano.voi", "4 E /elsewhere/Piano.voi" }, {}, {} },
        EntryCase { "OtherElementsAndTagsInOtherCaseAreIgnored",
                    "<voi><File program=\"0\" name=\"A\" path=\"Piano.voi\"/></voi><Voice/><Sty><file name=\"A\" "
                    "path=\"Waltz.sty\"/><File name=\"B\" path=\"Waltz.sty\"/></Sty>",
                    {}, {}, { "B @Waltz.sty" } }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- Kinds and names -------------------------------------------------------------------

TEST (PackKinds, TagsAndExtensions)
{
    // commonKindTag maps only 0, 1 and 2 and returns "" outside that range, as with 3.
    EXPECT_EQ (commonKindTag (0), "Sty");
    EXPECT_EQ (commonKindTag (1), "Arp");
    EXPECT_EQ (commonKindTag (2), "Mpd");
    EXPECT_EQ (commonKindTag (3), "");
    EXPECT_EQ (commonKindExtension (2), ".mpd");
    EXPECT_EQ (commonKindExtension (-1), "");
    // Only the exact lower-case dotted extensions match; ".STY", "sty", ".voi" and "" all give 3,
    // one past the last common kind.
    for (const auto& [extension, kind] : std::vector<std::pair<const char*, int>> {
             { ".sty", 0 }, { ".arp", 1 }, { ".mpd", 2 }, { ".STY", 3 }, { "sty", 3 }, { ".voi", 3 }, { "", 3 } })
        EXPECT_EQ (commonKindFromExtension (extension), kind) << extension;

    // The extension comes from the last dot in the file name only, and in lower case. The dot in
    // the folder "Music.d" is ignored, and a dotted folder over a file with no extension gives "".
    RefFileInfoBase entry ("n", "C:\\Music.d\\Song.STY");
    EXPECT_EQ (entry.getExtension(), ".sty");
    EXPECT_EQ (RefFileInfoBase ("n", "/a.dir/file").getExtension(), "");
}

// One makeUniqueName call: the names already in use, the wanted name, the byte limit and the
// expected result.
struct UniqueNameCase
{
    const char* name;
    std::vector<const char*> existing;
    const char* wanted;
    size_t maxBytes;
    const char* made;
};

class UniqueNames : public ::testing::TestWithParam<UniqueNameCase>
{
};

// Besides matching the expected name, every result has to fit maxBytes when encoded as UTF-8.
TEST_P (UniqueNames, AreNewAndFit)
{
    std::vector<juce::String> existing;
    for (const auto* name : GetParam().existing)
        existing.push_back (juce::String::fromUTF8 (name));
    const auto made = makeUniqueName (existing, juce::String::fromUTF8 (GetParam().wanted), GetParam().maxBytes);
    EXPECT_EQ (made, juce::String::fromUTF8 (GetParam().made));
    EXPECT_LE ((size_t) made.getNumBytesAsUTF8(), GetParam().maxBytes);
}

// Suffixes count up from (1) past taken names, and taken names match ignoring case, including
// non-ASCII letters. The base is cut so the suffix fits. With a limit of 5, "(1)" leaves "ab".
// With a limit of 6, abc(1) to abc(9) are taken, so "(10)" leaves 2 bytes and gives "ab(10)". With
// a limit of 7 on a 6-byte name, "(1)" leaves 4 bytes, which holds only the first 3-byte
// character.
INSTANTIATE_TEST_SUITE_P (
    Cases, UniqueNames,
    ::testing::Values (UniqueNameCase { "Free", { "Organ" }, "Piano", 52, "Piano" },
                       UniqueNameCase { "NextNumber", { "Piano", "Piano(1)" }, "Piano", 52, "Piano(2)" },
                       UniqueNameCase { "LetterCaseIgnored", { "PIANO", "\xC3\x84" }, "piano", 52, "piano(1)" },
                       UniqueNameCase { "UnicodeLetterCase", { "\xC3\x84rger" }, "\xC3\xA4rger", 52, "\xC3\xA4rger(1)" },
                       UniqueNameCase { "CutToFit", {}, "abcdefgh", 5, "abcde" },
                       UniqueNameCase { "CutForTheSuffix", { "abcde" }, "abcdefgh", 5, "ab(1)" },
                       UniqueNameCase { "StaysCutForLongerSuffixes",
                                        { "abcde", "abc(1)", "abc(2)", "abc(3)", "abc(4)", "abc(5)", "abc(6)", "abc(7)",
                                          "abc(8)", "abc(9)" },
                                        "abcde", 6, "ab(10)" },
                       UniqueNameCase { "NeverSplitsACharacter", { "\xE4\xB9\x90\xE5\x99\xA8" }, "\xE4\xB9\x90\xE5\x99\xA8",
                                        7, "\xE4\xB9\x90(1)" }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- Adding entries ----------------------------------------------------------------------

TEST (PackGroups, ProgramsFillTheLowestGap)
{
    // Entries pushed straight into getFiles skip addFile's checks, so their paths need not exist.
    // With programs 0 and 2 taken, addFile returns the new entry's index, 2, and gives it the
    // lowest free program, 1.
    PackFolder folder;
    RefPackInfo pack (nullptr, "P", folder.packPath());
    auto& voices = *pack.getVoices();
    EXPECT_EQ (voices.firstFreeProgram(), 0);
    voices.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&voices, "A", "/a.voi", 0));
    voices.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&voices, "B", "/b.voi", 2));
    ASSERT_EQ (voices.addFile (folder.content ("Piano.voi"), "Piano", false), 2);
    EXPECT_EQ (voices.getFiles()[2]->getProgram(), 1);
    EXPECT_EQ (voices.getFiles()[2]->getGroup(), &voices);

    // Programs 3 to 127 fill every one of the 128 slots. firstFreeProgram then returns -1, addFile
    // returns -2, and nothing is appended.
    for (int program = 3; program < 128; ++program)
        voices.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&voices, "X", "/x.voi", program));
    EXPECT_EQ (voices.firstFreeProgram(), -1);
    EXPECT_EQ (voices.addFile (folder.content ("Organ.vpi"), "Organ", false), -2);
    EXPECT_EQ (voices.getFiles().size(), 128u);
}

// Every refusal returns -1 and adds nothing. The cases are a folder with a .voi name, a missing
// file, an empty path, an extension of another group, an empty name, and a style given to the Arp
// group.
TEST (PackGroups, OnlyExistingFilesOfTheGroupsKindAreAdded)
{
    PackFolder folder;
    folder.dir.child ("Folder.voi").createDirectory();
    RefPackInfo pack (nullptr, "P", folder.packPath());
    auto& voices = *pack.getVoices();
    auto& kits = *pack.getKits();
    auto& arps = *pack.getCommonGroup (1);

    EXPECT_EQ (voices.addFile (folder.content ("Folder.voi"), "F", false), -1);
    EXPECT_EQ (voices.addFile (folder.content ("Missing.voi"), "M", false), -1);
    EXPECT_EQ (voices.addFile ("", "E", false), -1);
    EXPECT_EQ (voices.addFile (folder.content ("Rock.kit"), "R", false), -1);
    EXPECT_EQ (voices.addFile (folder.content ("Piano.voi"), "", false), -1);
    EXPECT_EQ (kits.addFile (folder.content ("Piano.voi"), "P", false), -1);
    EXPECT_EQ (arps.addFile (folder.content ("Waltz.sty"), "W", false), -1);
    EXPECT_THAT (voices.getFiles(), IsEmpty());
    EXPECT_THAT (kits.getFiles(), IsEmpty());
    EXPECT_THAT (arps.getFiles(), IsEmpty());

    EXPECT_EQ (kits.addFile (folder.content ("Jazz.kpt"), "Jazz", false), 0);
    // A 60-byte name is cut to 52 bytes, and the entry takes the Arp group's kind, 1. With the
    // last argument false, no pack file is written.
    EXPECT_EQ (arps.addFile (folder.content ("Up.arp"), std::string (60, 'a'), false), 0);
    EXPECT_EQ (arps.getFiles()[0]->getName(), juce::String (std::string (52, 'a')));
    EXPECT_EQ (arps.getFiles()[0]->getKind(), 1);
    EXPECT_FALSE (folder.dir.child ("p.HVPack").exists());
}

// With saving on, the first add writes the file. When the file is locked, each add must return -1
// and take its entry back out, so the group and the file on disk both stay as they were.
TEST (PackGroups, AddingWithASaveThatFailsLeavesTheGroup)
{
    PackFolder folder;
    RefPackInfo pack (nullptr, "P", folder.packPath());
    auto& styles = *pack.getCommonGroup (0);
    ASSERT_EQ (styles.addFile (folder.content ("Waltz.sty"), "Waltz", true), 0);
    const auto saved = readText (folder.dir.child ("p.HVPack"));

    {
        Unwritable locked (folder.dir.child ("p.HVPack"));
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        EXPECT_EQ (styles.addFile (folder.content ("Tango.sty"), "Tango", true), -1);
        EXPECT_EQ (pack.getVoices()->addFile (folder.content ("Piano.voi"), "Piano", true), -1);
    }
    EXPECT_THAT (styles.getNames(), ElementsAre ("Waltz"));
    EXPECT_THAT (pack.getVoices()->getFiles(), IsEmpty());
    EXPECT_EQ (readText (folder.dir.child ("p.HVPack")), saved);
}

// Name and path lookups ignore letter case, including non-ASCII letters. getPaths gives the stored
// spelling in insertion order, and otherNamesInGroup leaves out the entry's own name.
TEST (PackGroups, LookupsIgnoreLetterCase)
{
    PackFolder folder;
    RefPackInfo pack (nullptr, "P", folder.packPath());
    auto& kits = *pack.getKits();
    ASSERT_EQ (kits.addFile (folder.content ("Rock.kit"), juce::String::fromUTF8 ("R\xC3\xB6" "ck"), false), 0);
    ASSERT_EQ (kits.addFile (folder.content ("Jazz.kpt"), "Jazz", false), 1);
    EXPECT_TRUE (kits.hasName (juce::String::fromUTF8 ("R\xC3\x96" "CK")));
    EXPECT_TRUE (kits.hasPath (folder.content ("Rock.kit").toUpperCase()));
    EXPECT_EQ (kits.indexOfPath (folder.content ("Jazz.kpt").toUpperCase()), 1);
    EXPECT_EQ (kits.indexOfPath (folder.content ("Jazz.kit")), -1);
    EXPECT_THAT (kits.getPaths(), ElementsAre (folder.content ("Rock.kit"), folder.content ("Jazz.kpt")));
    EXPECT_THAT (kits.getFiles()[1]->otherNamesInGroup(), ElementsAre (juce::String::fromUTF8 ("R\xC3\xB6" "ck")));

    EXPECT_TRUE (kits.getFiles()[0]->removeFromGroup());
    EXPECT_THAT (kits.getNames(), ElementsAre ("Jazz"));
    // An entry built with a group pointer but never put in the group's list is not a member, so
    // removeFromGroup returns false.
    RefVoiceFileInfo loose (&kits, "Loose", "/l.kit", 9);
    EXPECT_FALSE (loose.removeFromGroup());
}

// --- Renaming and changing entries ---------------------------------------------------------

TEST (PackRename, SavesOnlyAChangeAndKeepsTheOldNameWhenTheSaveFails)
{
    PackFolder folder;
    RecordingListener listener;
    folder.manager->addTargetListener (&listener);
    RefPackInfo pack (nullptr, "Piano", folder.packPath());

    // Renaming to the identical name succeeds without a save, so no event is heard and no file is
    // written.
    EXPECT_TRUE (pack.rename ("Piano"));
    EXPECT_THAT (listener.own, IsEmpty());
    EXPECT_FALSE (folder.dir.child ("p.HVPack").exists());

    // A change in letter case only still counts as a change: it saves the pack and raises one
    // packSaved event for its path.
    EXPECT_TRUE (pack.rename ("PIANO"));
    EXPECT_THAT (listener.own, ElementsAre ("packSaved " + folder.packPath().toStdString()));
    EXPECT_EQ (pack.getName(), "PIANO");

    // an empty name would make the pack file unreadable
    const auto saved = readText (folder.dir.child ("p.HVPack"));
    EXPECT_FALSE (pack.rename (""));
    EXPECT_EQ (pack.getName(), "PIANO");
    EXPECT_EQ (readText (folder.dir.child ("p.HVPack")), saved);

    // 60 bytes are cut to 52, and reloading must give back the cut name, so the saved text holds
    // it too.
    EXPECT_TRUE (pack.rename (std::string (60, 'x')));
    EXPECT_EQ (pack.getName(), juce::String (std::string (52, 'x')));
    RefPackInfo reloaded (nullptr, {}, folder.packPath());
    ASSERT_EQ (reloaded.loadPackFile(), 0);
    EXPECT_EQ (reloaded.getName(), pack.getName());

    {
        Unwritable locked (folder.dir.child ("p.HVPack"));
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        // A rename whose save fails returns false and keeps the previous name in memory.
        EXPECT_FALSE (pack.rename ("Organ"));
    }
    EXPECT_EQ (pack.getName(), juce::String (std::string (52, 'x')));
    folder.manager->removeTargetListener (&listener);
}

TEST (PackEntryChanges, SaveTheirPackOrGoBack)
{
    PackFolder folder;
    RefPackInfo pack (nullptr, "P", folder.packPath());
    auto& voices = *pack.getVoices();
    auto& styles = *pack.getCommonGroup (0);
    ASSERT_EQ (voices.addFile (folder.content ("Piano.voi"), "Piano", true), 0);
    ASSERT_EQ (styles.addFile (folder.content ("Waltz.sty"), "Waltz", true), 0);
    auto& voice = *voices.getFiles()[0];
    auto& style = *styles.getFiles()[0];

    // Entry changes save their pack at once, which the reload below proves without calling save.
    EXPECT_TRUE (voice.setName ("Grand"));
    EXPECT_TRUE (style.setPath (folder.content ("Tango.sty")));
    RefPackInfo reloaded (nullptr, {}, folder.packPath());
    ASSERT_EQ (reloaded.loadPackFile(), 0);
    EXPECT_THAT (reloaded.getVoices()->getNames(), ElementsAre ("Grand"));
    EXPECT_THAT (reloaded.getCommonGroup (0)->getPaths(), ElementsAre (folder.content ("Tango.sty")));

    // refused without a save: what the next load would drop
    const auto saved = readText (folder.dir.child ("p.HVPack"));
    // An empty name or path, or a path of another kind, is refused before any save, so the file
    // text is unchanged.
    EXPECT_FALSE (voice.setName (""));
    EXPECT_FALSE (voice.setPath (""));
    EXPECT_FALSE (voice.setPath (folder.content ("Rock.kit")));
    EXPECT_FALSE (style.setPath (folder.content ("Up.arp")));
    EXPECT_EQ (voice.getName(), "Grand");
    EXPECT_EQ (voice.getPath(), folder.content ("Piano.voi"));
    EXPECT_EQ (readText (folder.dir.child ("p.HVPack")), saved);

    // Entry names use the same 52-byte cut as pack names: 53 bytes become 52.
    EXPECT_TRUE (style.setName (std::string (53, 's')));
    EXPECT_EQ (style.getName(), juce::String (std::string (52, 's')));

    {
        Unwritable locked (folder.dir.child ("p.HVPack"));
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        // With the file locked, both setters return false and restore the old value in memory.
        EXPECT_FALSE (voice.setName ("Upright"));
        EXPECT_FALSE (voice.setPath (folder.content ("Organ.vpi")));
    }
    EXPECT_EQ (voice.getName(), "Grand");
    EXPECT_EQ (voice.getPath(), folder.content ("Piano.voi"));
}

TEST (PackFile, ASaveOnlyRefusesWhereItCannotWrite)
{
    PackFolder folder;
    RefPackInfo pack (nullptr, "P", folder.packPath());
    ASSERT_TRUE (pack.save());
    const auto saved = readText (folder.dir.child ("p.HVPack"));

    // A 52-byte name plus a path makes the next text more than 10 bytes longer than the saved one,
    // so the limit below stops the write.
    ASSERT_EQ (pack.getCommonGroup (2)->addFile (folder.content ("Pad.mpd"), std::string (52, 'p'), false), 0);
    {
        // Caps the size a file may be written at just above the current file. The old text must
        // survive the failed save whole, not truncated.
        FileSizeLimit limit ((rlim_t) saved.size() + 10);
        if (! limit.isApplied())
            GTEST_SKIP() << "cannot lower the file size limit";
        EXPECT_FALSE (pack.save());
    }
    EXPECT_EQ (readText (folder.dir.child ("p.HVPack")), saved);

    folder.dir.child ("Folder.HVPack").createDirectory();
    // A directory at the target path makes savePackFile fail and leaves the directory in place.
    EXPECT_FALSE (pack.savePackFile (pathOf (folder.dir.child ("Folder.HVPack"))));
    EXPECT_TRUE (folder.dir.child ("Folder.HVPack").isDirectory());
    {
        // Locking only the folder, while p.HVPack itself exists, must still make the save fail and
        // leave the old text. The save therefore needs to write in the folder, not just to the
        // file.
        Unwritable locked (folder.dir.file());
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable";
        EXPECT_FALSE (pack.save());
    }
    EXPECT_EQ (readText (folder.dir.child ("p.HVPack")), saved);
}
} // namespace
