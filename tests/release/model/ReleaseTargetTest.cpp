/*
 * Tests how a release target reads, keeps and writes its list of pack references, using
 * TargetFolder to put pack files and a target path in a temporary folder. Loading checks the
 * version and root element, reads only the first Packs element, and drops Pack elements with a bad
 * bank LSB, a repeated LSB or path, or a path that leaves the folder, while packs whose files are
 * missing, damaged or newer stay listed by file name. Saving must reproduce the loaded text byte
 * for byte, writing only to the target's and the packs' own files. Further tests cover bank LSB
 * allocation, adding packs and the rollback after failed saves.
 */
#include "release/model/ReleaseTarget.h"
#include "release/model/ReleaseXml.h"

#include "release/model/ReleaseTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace hvtest;

namespace
{
// Every fixture and every expected file text starts with this exact declaration, so the byte
// comparisons depend on it.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The exact text the saver writes for a pack with empty groups, so tests can compare a written
// pack file with it.
std::string packFileText (const std::string& name, const std::string& version = "1.0.0")
{
    return declaration + "<Pack version=\"" + version + "\" name=\"" + name
           + "\">\n    <Voi/>\n    <Kit/>\n    <Sty/>\n    <Arp/>\n    <Mpd/>\n</Pack>\n";
}

// A folder with a target path and pack files named after their packs.
struct TargetFolder
{
    // Writes "<name>.HVPack" into the folder and returns its full path, as the target stores it.
    juce::String pack (const std::string& name, const std::string& version = "1.0.0") const
    {
        const auto file = dir.child (name + ".HVPack");
        writeText (file, packFileText (name, version));
        return pathOf (file);
    }
    juce::String targetPath() const { return pathOf (dir.child ("t.HVTarget")); }
    // The folder with a trailing slash, substituted for "@" and prefixed to expected failure
    // names.
    std::string folder() const { return dir.path() + "/"; }

    // Declared before the folder, so the manager exists first and is destroyed last.
    FreshReleaseManager manager;
    TempDir dir;
};

// "lsb name", and for a pack whose file was not read, why in brackets.
std::vector<std::string> lsbsAndNames (const ReleaseTarget& target)
{
    std::vector<std::string> result;
    for (const auto& pack : target.getPacks())
    {
        auto text = std::to_string (pack->getBankLsb()) + " " + pack->getName().toStdString();
        switch (pack->getFileState())
        {
            case PackFileState::read: break;
            case PackFileState::missing: text += " (missing)"; break;
            case PackFileState::damaged: text += " (damaged)"; break;
            case PackFileState::newer: text += " (newer)"; break;
        }
        result.push_back (text);
    }
    return result;
}

// --- Versions ------------------------------------------------------------------------

struct VersionCase
{
    const char* name;
    const char* attribute; // null: no attribute
    int result;
};

class TargetVersion : public ::testing::TestWithParam<VersionCase>
{
};

// Only major 1 with minor and patch 0 loads: pieces are read with atoi, missing ones count as 0
// and extra ones are ignored. So "1.0" and "01.0.0" load, "one" reads as 0.0.0 and is older (-1),
// and any newer triple gives -2. Every failure puts the target path in the failed list.
TEST_P (TargetVersion, OnlyOneZeroZeroLoads)
{
    TargetFolder folder;
    const std::string version =
        GetParam().attribute == nullptr ? "" : std::string (" version=\"") + GetParam().attribute + "\"";
    writeText (folder.dir.child ("t.HVTarget"), declaration + "<Target" + version + "><Packs/></Target>");

    ReleaseTarget target (folder.targetPath());
    std::vector<juce::String> failed;
    EXPECT_EQ (target.loadTargetFile (failed), GetParam().result);
    if (GetParam().result == 0)
        EXPECT_THAT (failed, IsEmpty());
    else
        EXPECT_THAT (failed, ElementsAre (folder.targetPath()));
}

INSTANTIATE_TEST_SUITE_P (Cases, TargetVersion,
                          ::testing::Values (VersionCase { "Supported", "1.0.0", 0 },
                                             VersionCase { "NewerPatch", "1.0.1", -2 },
                                             VersionCase { "NewerMajor", "2.0.0", -2 },
                                             VersionCase { "Older", "0.9.9", -1 },
                                             VersionCase { "Empty", "", -1 },
                                             VersionCase { "Missing", nullptr, -1 },
                                             VersionCase { "TwoPieces", "1.0", 0 },
                                             VersionCase { "FourPieces", "1.0.0.7", 0 },
                                             VersionCase { "LeadingZero", "01.0.0", 0 },
                                             VersionCase { "Garbage", "one", -1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (VersionText, PiecesAreReadAsAtoiReadsThem)
{
    // Leading blanks and signs are accepted and each piece stops at its first non-digit, so "+4x"
    // is 4. Only three pieces are kept, an overflowing piece clamps to INT_MAX, and a missing
    // piece is 0.
    EXPECT_EQ (parseVersion (" 2.-3.+4x.9"), (VersionTriple { 2, -3, 4 }));
    EXPECT_EQ (parseVersion ("99999999999.1"), (VersionTriple { INT_MAX, 1, 0 }));
    EXPECT_EQ (formatVersion ({ 1, 0, 0 }), "1.0.0");
}

// --- The file ------------------------------------------------------------------------

TEST (TargetFile, HandWrittenFileIsWhatTheSaverWrites)
{
    // Pack paths are stored absolute and their XML special characters escaped; the list keeps file
    // order even though the LSBs are 7, 0 and 3.
    TargetFolder folder;
    const auto strings = folder.pack ("Strings");
    const auto drums = folder.pack ("Drums");
    const auto pads = folder.pack ("Pads & <More>");
    // Written by hand from the layout; list order, whatever the bank LSBs.
    const std::string fixture = declaration + "<Target version=\"1.0.0\">\n    <Packs>\n"
                                + "        <Pack bankLsb=\"7\" path=\"" + strings.toStdString() + "\"/>\n"
                                + "        <Pack bankLsb=\"0\" path=\"" + drums.toStdString() + "\"/>\n"
                                + "        <Pack bankLsb=\"3\" path=\"" + folder.folder()
                                + "Pads &amp; &lt;More&gt;.HVPack\"/>\n" + "    </Packs>\n</Target>\n";
    writeText (folder.dir.child ("t.HVTarget"), fixture);

    ReleaseTarget target (folder.targetPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    EXPECT_THAT (failed, IsEmpty());
    EXPECT_THAT (lsbsAndNames (target), ElementsAre ("7 Strings", "0 Drums", "3 Pads & <More>"));
    EXPECT_THAT (target.getPackPaths(), ElementsAre (strings, drums, pads));
    // The regenerated text must equal the hand-written fixture, so the saver's indentation,
    // escaping and attribute order are fixed by this test.
    EXPECT_EQ (target.targetText(), fixture);

    // Saving to another path writes the same text without changing the target's own path.
    ASSERT_TRUE (target.saveTargetFile (pathOf (folder.dir.child ("copy.HVTarget"))));
    EXPECT_EQ (readText (folder.dir.child ("copy.HVTarget")), fixture);
    EXPECT_EQ (target.getPath(), folder.targetPath());
}

TEST (TargetFile, RootNameInOtherLetterCaseIsInvalid)
{
    TargetFolder folder;
    // A lower-case root, a Pack root, non-XML text, an unclosed element and an empty file all fail
    // with -1 and name the target file.
    for (const std::string text : { "<target version=\"1.0.0\"/>", "<Pack version=\"1.0.0\" name=\"x\"/>", "not xml",
                                    "<Target version=\"1.0.0\">", "" })
    {
        writeText (folder.dir.child ("t.HVTarget"), text);
        ReleaseTarget target (folder.targetPath());
        std::vector<juce::String> failed;
        EXPECT_EQ (target.loadTargetFile (failed), -1) << text;
        EXPECT_THAT (failed, ElementsAre (folder.targetPath())) << text;
    }
}

TEST (TargetFile, AMissingPacksElementMeansNoPacksAndOnlyTheFirstCounts)
{
    TargetFolder folder;
    const auto a = folder.pack ("A");
    // The unknown Other element is skipped and the second Packs element ignored, so B never loads.
    writeText (folder.dir.child ("t.HVTarget"), declaration + "<Target version=\"1.0.0\"><Other/><Packs><Pack bankLsb=\"1\" path=\""
                                                    + a.toStdString() + "\"/></Packs><Packs><Pack bankLsb=\"2\" path=\""
                                                    + folder.pack ("B").toStdString() + "\"/></Packs></Target>");
    ReleaseTarget target (folder.targetPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    EXPECT_THAT (target.getPackPaths(), ElementsAre (a));

    // Reloading the same object with no Packs element leaves it with no packs, not with the
    // earlier A.
    writeText (folder.dir.child ("t.HVTarget"), "<Target version=\"1.0.0\"/>");
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    EXPECT_THAT (target.getPacks(), IsEmpty());
}

// --- Pack elements -------------------------------------------------------------------

struct PackElementCase
{
    const char* name;
    // bankLsb text (null: none) and path text ("@" stands for the test folder)
    std::vector<std::pair<const char*, const char*>> elements;
    std::vector<std::string> loaded;   // "lsb name"
    std::vector<std::string> failures; // file names below the folder
};

class TargetPackElements : public ::testing::TestWithParam<PackElementCase>
{
};

// The folder offers readable packs A, B and C, a pack of a newer version and a pack with an empty
// name. Dropped elements never reach the failed list; only pack files that could not be read do.
TEST_P (TargetPackElements, ABadElementCostsOnlyItself)
{
    TargetFolder folder;
    for (const auto* name : { "A", "B", "C" })
        folder.pack (name);
    folder.pack ("Newer", "1.0.1");
    writeText (folder.dir.child ("Broken.HVPack"), "<Pack version=\"1.0.0\" name=\"\"/>");

    std::string elements;
    // "@" becomes the folder path; a null LSB leaves the attribute out.
    for (const auto& [lsb, path] : GetParam().elements)
    {
        auto where = juce::String (path).replace ("@", folder.folder()).toStdString();
        elements += "<Pack" + (lsb == nullptr ? std::string() : std::string (" bankLsb=\"") + lsb + "\"") + " path=\""
                    + where + "\"/>";
    }
    writeText (folder.dir.child ("t.HVTarget"), declaration + "<Target version=\"1.0.0\"><Packs>" + elements + "</Packs></Target>");

    ReleaseTarget target (folder.targetPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    EXPECT_THAT (lsbsAndNames (target), ElementsAreArray (GetParam().loaded));
    std::vector<juce::String> failures;
    for (const auto& name : GetParam().failures)
        failures.push_back (juce::String (folder.folder() + name));
    EXPECT_THAT (failed, ElementsAreArray (failures));
}

// Traced: an LSB taken by the damaged Broken pack still refuses B. Only decimal 0..127 is
// accepted, so -1, 128, "x", no attribute and "0x5" are dropped and only "127 C" remains. Blank
// paths vanish silently, and relative paths with dot parts load nothing.
INSTANTIATE_TEST_SUITE_P (
    Cases, TargetPackElements,
    ::testing::Values (
        PackElementCase { "RepeatedBankLsbKeepsTheFirst", { { "3", "@A.HVPack" }, { "3", "@B.HVPack" } }, { "3 A" }, {} },
        PackElementCase { "RepeatedBankLsbAfterAFailedPackStaysTaken",
                          { { "3", "@Broken.HVPack" }, { "3", "@B.HVPack" }, { "4", "@C.HVPack" } },
                          { "3 Broken (damaged)", "4 C" },
                          { "Broken.HVPack" } },
        PackElementCase { "BankLsbOutOfRangeOrNoNumber",
                          { { "-1", "@A.HVPack" }, { "128", "@B.HVPack" }, { "x", "@C.HVPack" }, { nullptr, "@C.HVPack" },
                            { "0x5", "@C.HVPack" }, { "127", "@C.HVPack" } },
                          { "127 C" },
                          {} },
        PackElementCase { "PathInOtherLetterCaseIsARepeat", { { "1", "@A.HVPack" }, { "2", "@a.hvpack" } }, { "1 A" }, {} },
        PackElementCase { "PathIsTrimmed", { { "1", "  @A.HVPack\t" }, { "2", "" }, { "3", "   " } }, { "1 A" }, {} },
        PackElementCase { "UnreadableOrNewerPacksAreReportedAndKept",
                          { { "1", "@Missing.HVPack" }, { "2", "@Newer.HVPack" }, { "5", "@B.HVPack" } },
                          { "1 Missing (missing)", "2 Newer (newer)", "5 B" },
                          { "Missing.HVPack", "Newer.HVPack" } },
        PackElementCase { "RelativePathsStayInTheTargetsFolder",
                          { { "1", "A.HVPack" }, { "2", "./sub/../B.HVPack" }, { "3", "sub\\..\\C.HVPack" } },
                          { "1 A" },
                          {} }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- Stored pack paths --------------------------------------------------------------

struct StoredPathCase
{
    const char* name;
    std::string stored; // "@" stands for the test folder
    const char* readAs; // "@" stands for the test folder; null: names no file
};

void PrintTo (const StoredPathCase& c, std::ostream* os) { *os << c.name; }

class StoredPackPath : public ::testing::TestWithParam<StoredPathCase>
{
};

// A target writes the paths it read in full: they must read back as themselves,
// or a target saved and opened again would list other files.
TEST_P (StoredPackPath, ReadsAsAPathThatReadsBackAsItself)
{
    TargetFolder folder;
    const auto inFolder = [&folder] (const std::string& text) {
        // fromUTF8 keeps control characters in the stored text so they reach the path reader
        // unchanged.
        return juce::String::fromUTF8 (text.c_str()).replace ("@", juce::String (folder.folder()));
    };
    const auto stored = inFolder (GetParam().stored);
    const auto read = ReleaseXml::storedFilePath (folder.targetPath(), stored);
    if (GetParam().readAs == nullptr)
        EXPECT_FALSE (read.has_value()) << read.value_or ("");
    else
    {
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (*read, inFolder (GetParam().readAs));
        // Reading an already-read path must give the same path, which is what makes a save
        // followed by a load stable.
        EXPECT_EQ (ReleaseXml::storedFilePath (folder.targetPath(), *read), read);
    }

    writeText (folder.dir.child ("t.HVTarget"), declaration + "<Target version=\"1.0.0\"><Packs><Pack bankLsb=\"1\" path=\""
                                                    + stored.toStdString() + "\"/></Packs></Target>");
    ReleaseTarget target (folder.targetPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    EXPECT_EQ (target.getPackPaths(), read ? std::vector<juce::String> { *read } : std::vector<juce::String>());
    const auto text = target.targetText();
    ReleaseTarget again (folder.targetPath());
    ASSERT_EQ (again.loadTargetBytes (text.data(), text.size(), failed), 0);
    EXPECT_EQ (again.targetText(), text);
}

// Relative paths are resolved in the target's folder and lose trailing blanks, separators and "."
// parts; an absolute path ending in a separator stays as written. Control characters count as name
// characters. Blanks only, backslashes only, a path naming the folder itself and a path leaving
// the folder before its trailing blanks name no file.
INSTANTIATE_TEST_SUITE_P (
    Cases, StoredPackPath,
    ::testing::Values (
        StoredPathCase { "Relative", "sub/A.HVPack", "@sub/A.HVPack" },
        StoredPathCase { "BlanksAroundARelativePath", " \t A.HVPack \n", "@A.HVPack" },
        StoredPathCase { "BlanksAroundAnAbsolutePath", "  @A.HVPack\t", "@A.HVPack" },
        StoredPathCase { "SeparatorAfterALineFeed", "A.HVPack\n/", "@A.HVPack" },
        StoredPathCase { "BlanksSeparatorsAndDotPartsAtTheEnd", "sub/A.HVPack \t/ /.\\./", "@sub/A.HVPack" },
        StoredPathCase { "ControlCharacterThenSpacesAndBackslashes", std::string (27, ' ') + "\x1d  \\\\\\\\\\\\\\",
                         "@\x1d" },
        StoredPathCase { "ControlCharactersAreNamePartsAndStay", "A\x07.HVPack\x1d", "@A\x07.HVPack\x1d" },
        StoredPathCase { "BlanksInsideStay", "My Packs /A .HVPack", "@My Packs /A .HVPack" },
        StoredPathCase { "AbsoluteEndingInASeparatorStaysAsWritten", "@sub/ \n/", "@sub/ \n/" },
        StoredPathCase { "OnlyASeparatorIsTheRoot", "/", "/" },
        StoredPathCase { "OnlyBackslashes", "\\\\\\", nullptr },
        StoredPathCase { "OnlyBlanks", "\t \n", nullptr },
        StoredPathCase { "DotPartsAndBlanksNameTheFolderItself", "./ /.", nullptr },
        StoredPathCase { "LeavingTheFolderBeforeTheBlanks", "sub/../../A.HVPack\n/", nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- Packs whose files cannot be read ------------------------------------------------

// A target of two packs whose second pack file is named otherwise than its pack.
struct TwoPackTarget
{
    // Strings sits at LSB 4 and Bass at LSB 9 in a file named bass-file.HVPack. The target is
    // loaded and saved once, so savedText is the saver's own form for later byte comparisons.
    TwoPackTarget()
    {
        strings = folder.pack ("Strings");
        writeText (folder.dir.child ("bass-file.HVPack"), packFileText ("Bass"));
        bass = pathOf (folder.dir.child ("bass-file.HVPack"));
        writeText (folder.dir.child ("t.HVTarget"), declaration + "<Target version=\"1.0.0\"><Packs><Pack bankLsb=\"4\" path=\""
                                                        + strings.toStdString() + "\"/><Pack bankLsb=\"9\" path=\""
                                                        + bass.toStdString() + "\"/></Packs></Target>");
        ReleaseTarget saved (folder.targetPath());
        std::vector<juce::String> failed;
        EXPECT_EQ (saved.loadTargetFile (failed), 0);
        EXPECT_TRUE (saved.save());
        savedText = readText (folder.dir.child ("t.HVTarget"));
    }

    TargetFolder folder;
    juce::String strings, bass;
    std::string savedText;
};

// A missing pack file is reported in failed, but the load still succeeds and the pack stays, named
// after its file.
TEST (TargetFile, APackWhoseFileIsGoneStaysThroughASaveAndComesBackWithItsFile)
{
    TwoPackTarget t;
    const auto bassFile = juce::File (t.bass);
    const auto away = t.folder.dir.child ("elsewhere.xml");
    ASSERT_TRUE (bassFile.moveFileTo (away));

    ReleaseTarget target (t.folder.targetPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    EXPECT_THAT (failed, ElementsAre (t.bass));
    EXPECT_THAT (lsbsAndNames (target), ElementsAre ("4 Strings", "9 bass-file (missing)"));
    auto& missing = *target.getPacks()[1];

    // Its size is unknown, so is the target's.
    missing.setCalculationTime (juce::Time::currentTimeMillis() + 60000);
    missing.setSize (1234);
    target.setCalculationTime (juce::Time::currentTimeMillis() + 60000);
    int64_t size = 0;
    EXPECT_TRUE (missing.isModifiedOnDisk());
    EXPECT_FALSE (missing.getCachedSize (size));
    EXPECT_TRUE (target.isModifiedOnDisk());
    EXPECT_TRUE (target.isContentModifiedOnDisk());

    // Nothing is written for it and it takes no entries.
    const auto voice = pathOf (t.folder.dir.child ("Lead.voi"));
    writeText (juce::File (voice), "voice");
    // Adding an entry returns -1, and renaming and both saves refuse, so no pack file is created
    // at either path.
    EXPECT_EQ (missing.getVoices()->addFile (voice, "Lead", false), -1);
    EXPECT_FALSE (missing.rename ("Renamed"));
    EXPECT_FALSE (missing.save());
    EXPECT_FALSE (missing.savePackFile (pathOf (t.folder.dir.child ("copy.HVPack"))));
    EXPECT_FALSE (bassFile.exists());
    EXPECT_FALSE (t.folder.dir.child ("copy.HVPack").exists());

    // The next save keeps the reference, byte for byte.
    ASSERT_TRUE (target.save());
    EXPECT_EQ (readText (t.folder.dir.child ("t.HVTarget")), t.savedText);

    // The file put back, the target opened again: the pack is back with its own name.
    ASSERT_TRUE (away.moveFileTo (bassFile));
    ReleaseTarget again (t.folder.targetPath());
    failed.clear();
    ASSERT_EQ (again.loadTargetFile (failed), 0);
    EXPECT_THAT (failed, IsEmpty());
    EXPECT_THAT (lsbsAndNames (again), ElementsAre ("4 Strings", "9 Bass"));
    EXPECT_TRUE (again.getPacks()[1]->save());
}

// A newer version, non-pack text and a nameless pack each leave the pack listed, reported and
// unwritten. Each case uses a fresh TwoPackTarget, so one case's file never affects the next.
TEST (TargetFile, APackFileThatCannotBeReadIsKeptAsItStands)
{
    const struct
    {
        const char* what;
        std::string text; // the pack file's new content
        const char* loaded;
    } cases[] = {
        { "a newer version", packFileText ("Bass", "1.0.1"), "9 bass-file (newer)" },
        { "no pack file", "not a pack", "9 bass-file (damaged)" },
        { "a pack without a name", packFileText (""), "9 bass-file (damaged)" },
    };
    for (const auto& c : cases)
    {
        TwoPackTarget t;
        writeText (juce::File (t.bass), c.text);
        ReleaseTarget target (t.folder.targetPath());
        std::vector<juce::String> failed;
        ASSERT_EQ (target.loadTargetFile (failed), 0) << c.what;
        EXPECT_THAT (failed, ElementsAre (t.bass)) << c.what;
        EXPECT_THAT (lsbsAndNames (target), ElementsAre ("4 Strings", c.loaded)) << c.what;

        // Saving the target, renaming or saving the pack leave its file as it was.
        EXPECT_TRUE (target.save()) << c.what;
        EXPECT_EQ (readText (t.folder.dir.child ("t.HVTarget")), t.savedText) << c.what;
        EXPECT_FALSE (target.getPacks()[1]->rename ("Other")) << c.what;
        EXPECT_FALSE (target.getPacks()[1]->save()) << c.what;
        EXPECT_EQ (readText (juce::File (t.bass)), c.text) << c.what;
    }
}

// A relative stored path is made absolute on load, and a loaded pack's owner is the target that
// read it.
TEST (TargetFile, ARelativePathIsSavedInFull)
{
    TargetFolder folder;
    writeText (folder.dir.child ("sub/Inner.HVPack"), packFileText ("Inner"));
    writeText (folder.dir.child ("t.HVTarget"),
               "<Target version=\"1.0.0\"><Packs><Pack bankLsb=\"9\" path=\"sub/Inner.HVPack\"/></Packs></Target>");
    ReleaseTarget target (folder.targetPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    EXPECT_THAT (target.getPackPaths(), ElementsAre (juce::String (folder.folder() + "sub/Inner.HVPack")));
    EXPECT_EQ (target.getPacks()[0]->getName(), "Inner");
    EXPECT_EQ (target.getPacks()[0]->getOwner(), &target);
}

// The files a target or pack names are read; writes go only to the target's
// and the packs' own files.
TEST (TargetFile, UnsafePathsLoadWithoutThoseEntriesAndSavesWriteNowhereElse)
{
    TargetFolder folder;
    const auto root = folder.dir.child ("root");
    const auto work = root.getChildFile ("work");
    writeText (root.getChildFile ("Outside.HVPack"), packFileText ("Outside"));
    writeText (work.getChildFile ("notes.txt"), packFileText ("Notes"));
    work.getChildFile ("Folder.HVPack").createDirectory();
    writeText (work.getChildFile ("Waltz.sty"), "style");
    writeText (work.getChildFile ("Piano.voi"), "voice");
    writeText (work.getChildFile ("Good.HVPack"),
               declaration + "<Pack version=\"1.0.0\" name=\"Good\"><Voi>"
                   + "<File program=\"0\" name=\"Waltz\" path=\"Waltz.sty\"/>"
                   + "<File program=\"1\" name=\"Piano\" path=\"Piano.voi\"/>"
                   + "<File program=\"2\" name=\"Up\" path=\"../Outside.voi\"/>"
                   + "</Voi><Sty><File name=\"Piano\" path=\"Piano.voi\"/></Sty></Pack>");
    const auto targetFile = work.getChildFile ("t.HVTarget");
    writeText (targetFile, declaration + "<Target version=\"1.0.0\"><Packs>"
                               + "<Pack bankLsb=\"0\" path=\"notes.txt\"/>"
                               + "<Pack bankLsb=\"1\" path=\"Folder.HVPack\"/>"
                               + "<Pack bankLsb=\"2\" path=\"../Outside.HVPack\"/>"
                               + "<Pack bankLsb=\"3\" path=\"" + pathOf (root.getChildFile ("Outside.HVPack")).toStdString()
                               + "/../notes.txt\"/>" + "<Pack bankLsb=\"4\" path=\"Good.HVPack\"/>"
                               + "</Packs></Target>");
    // A snapshot of every file under root, so the end can prove that only the two expected files
    // changed.
    const auto before = treeOf (root);

    ReleaseTarget target (pathOf (targetFile));
    std::vector<juce::String> failed;
    ASSERT_EQ (target.loadTargetFile (failed), 0);
    // Inside paths that name no pack file are kept, never read and never written.
    ASSERT_THAT (lsbsAndNames (target), ElementsAre ("0 notes (damaged)", "1 Folder (damaged)", "3 notes (missing)", "4 Good"));
    const auto& good = *target.getPacks()[3];
    EXPECT_THAT (good.getVoices()->getNames(), ElementsAre ("Piano"));
    EXPECT_THAT (good.getCommonGroup (0)->getFiles(), IsEmpty());

    ASSERT_TRUE (target.save());
    // Saving any of the three unread packs fails; only Good and the target are rewritten.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE (target.getPacks()[i]->save()) << i;
    ASSERT_TRUE (target.getPacks()[3]->save());
    auto after = treeOf (root);
    EXPECT_NE (after["work/t.HVTarget"], before.at ("work/t.HVTarget"));
    EXPECT_NE (after["work/Good.HVPack"], before.at ("work/Good.HVPack"));
    // With the two expected changes put back, the tree must equal the snapshot exactly.
    after["work/t.HVTarget"] = before.at ("work/t.HVTarget");
    after["work/Good.HVPack"] = before.at ("work/Good.HVPack");
    EXPECT_EQ (after, before);
}

// --- Bank LSBs and adding packs -------------------------------------------------------

TEST (TargetPacks, TheLowestFreeBankLsbGoesToTheNextPack)
{
    TargetFolder folder;
    ReleaseTarget target (folder.targetPath());
    // Packs pushed directly with LSBs 0, 1 and 3 leave 2 as the lowest free one.
    for (const int lsb : { 0, 1, 3 })
    {
        target.getPacks().push_back (std::make_shared<RefPackInfo> (&target, "P", "/p" + juce::String (lsb)));
        target.getPacks().back()->setBankLsb (lsb);
    }
    EXPECT_EQ (target.firstFreeBankLsb(), 2);
    // The new pack is appended at index 3 but takes the free LSB 2, so the next free LSB becomes
    // 4.
    ASSERT_EQ (target.addPackFromFile (folder.pack ("A"), false), 3);
    EXPECT_EQ (target.getPacks()[3]->getBankLsb(), 2);
    EXPECT_EQ (target.getPacks()[3]->getName(), "A");
    EXPECT_EQ (target.firstFreeBankLsb(), 4);
}

TEST (TargetPacks, A128PackTargetTakesNoMore)
{
    TargetFolder folder;
    ReleaseTarget target (folder.targetPath());
    // With all 128 LSBs used there is no free LSB, both ways of adding return -2, and addNewPack
    // does not write its file.
    for (int lsb = 127; lsb >= 0; --lsb)
    {
        target.getPacks().push_back (std::make_shared<RefPackInfo> (&target, "P", "/p" + juce::String (lsb)));
        target.getPacks().back()->setBankLsb (lsb);
    }
    EXPECT_EQ (target.firstFreeBankLsb(), -1);
    EXPECT_EQ (target.addPackFromFile (folder.pack ("A"), false), -2);
    EXPECT_EQ (target.addNewPack ("New", pathOf (folder.dir.child ("New.HVPack")), false), -2);
    EXPECT_FALSE (folder.dir.child ("New.HVPack").exists());
    EXPECT_EQ (target.getPacks().size(), 128u);
}

TEST (TargetPacks, AddingAFileThatIsNoPack)
{
    TargetFolder folder;
    writeText (folder.dir.child ("notes.txt"), packFileText ("Notes"));
    folder.dir.child ("Folder.HVPack").createDirectory();
    writeText (folder.dir.child ("Bad.HVPack"), "<Pack version=\"1.0.0\"/>");
    ReleaseTarget target (folder.targetPath());

    // A file without the pack extension, a directory, a missing file and a pack with no name each
    // give -3; a newer major version gives -4, and none of them is added.
    EXPECT_EQ (target.addPackFromFile (pathOf (folder.dir.child ("notes.txt")), false), -3);
    EXPECT_EQ (target.addPackFromFile (pathOf (folder.dir.child ("Folder.HVPack")), false), -3);
    EXPECT_EQ (target.addPackFromFile (pathOf (folder.dir.child ("Missing.HVPack")), false), -3);
    EXPECT_EQ (target.addPackFromFile (pathOf (folder.dir.child ("Bad.HVPack")), false), -3);
    EXPECT_EQ (target.addPackFromFile (folder.pack ("Newer", "2.0.0"), false), -4);
    EXPECT_THAT (target.getPacks(), IsEmpty());

    // the extension in other letter case is still the pack extension
    writeText (folder.dir.child ("Lower.hvpack"), packFileText ("Lower"));
    // The extension is matched ignoring letter case.
    EXPECT_EQ (target.addPackFromFile (pathOf (folder.dir.child ("Lower.hvpack")), false), 0);
}

TEST (TargetPacks, AFailedTargetSaveTakesTheNewPackOutAgain)
{
    TargetFolder folder;
    ReleaseTarget target (folder.targetPath());
    ASSERT_EQ (target.addPackFromFile (folder.pack ("A"), true), 0);
    const auto saved = readText (folder.dir.child ("t.HVTarget"));

    {
        // Skipped where the file cannot be made unwritable. With the lock applied, each add whose
        // target save fails returns -1 and takes its pack out again.
        Unwritable locked (folder.dir.child ("t.HVTarget"));
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a file unwritable";
        EXPECT_EQ (target.addPackFromFile (folder.pack ("B"), true), -1);
        // the new pack file is written, then the target fails
        EXPECT_EQ (target.addNewPack ("C", pathOf (folder.dir.child ("C.HVPack")), true), -1);
    }
    EXPECT_THAT (lsbsAndNames (target), ElementsAre ("0 A"));
    EXPECT_EQ (readText (folder.dir.child ("t.HVTarget")), saved);
    // addNewPack writes its pack file before the target save fails, so C.HVPack remains on disk
    // though C is not listed.
    EXPECT_EQ (readText (folder.dir.child ("C.HVPack")), packFileText ("C"));
}

TEST (TargetPacks, ANewPackIsWrittenAndAdded)
{
    TargetFolder folder;
    RecordingListener listener;
    folder.manager->addTargetListener (&listener);
    ReleaseTarget target (folder.targetPath());
    const auto path = pathOf (folder.dir.child ("New.HVPack"));

    ASSERT_EQ (target.addNewPack ("Strings", path, true), 0);
    EXPECT_EQ (readText (folder.dir.child ("New.HVPack")), packFileText ("Strings"));
    // The pack file is written and announced before the target save that lists it.
    EXPECT_THAT (listener.own, ElementsAre ("packSaved " + path.toStdString(),
                                            "targetSaved " + folder.targetPath().toStdString()));
    EXPECT_EQ (target.getPacks()[0]->getOwner(), &target);

    // names the next load would refuse are not written
    EXPECT_EQ (target.addNewPack ("", pathOf (folder.dir.child ("Empty.HVPack")), false), -1);
    EXPECT_EQ (target.addNewPack ("Text", pathOf (folder.dir.child ("New.txt")), false), -1);
    EXPECT_FALSE (folder.dir.child ("Empty.HVPack").exists());
    EXPECT_FALSE (folder.dir.child ("New.txt").exists());
    // a folder in the way
    folder.dir.child ("Taken.HVPack").createDirectory();
    EXPECT_EQ (target.addNewPack ("Taken", pathOf (folder.dir.child ("Taken.HVPack")), false), -1);
    EXPECT_EQ (target.getPacks().size(), 1u);
    folder.manager->removeTargetListener (&listener);
}

TEST (TargetPacks, LookupsIgnoreLetterCase)
{
    TargetFolder folder;
    ReleaseTarget target (folder.targetPath());
    EXPECT_TRUE (target.allPackNamesDistinct());
    // Non-ASCII names: "\xC3\x84rger" and "\xC3\xA4RGER" differ only in letter case, so adding the
    // second makes the names no longer distinct.
    target.getPacks().push_back (std::make_shared<RefPackInfo> (&target, juce::String::fromUTF8 ("\xC3\x84rger"), "/x/One.HVPack"));
    EXPECT_TRUE (target.allPackNamesDistinct());
    target.getPacks().push_back (std::make_shared<RefPackInfo> (&target, "Two", "/x/Two.HVPack"));
    // Path lookups also ignore case, so "/X/two.hvpack" finds index 1.
    EXPECT_EQ (target.indexOfPackPath ("/X/two.hvpack"), 1);
    EXPECT_TRUE (target.containsPackPath ("/x/ONE.HVPack"));
    EXPECT_EQ (target.indexOfPackPath ("/x/Three.HVPack"), -1);
    EXPECT_TRUE (target.allPackNamesDistinct());
    target.getPacks().push_back (std::make_shared<RefPackInfo> (&target, juce::String::fromUTF8 ("\xC3\xA4RGER"), "/x/3"));
    EXPECT_FALSE (target.allPackNamesDistinct());

    // Removing a pack drops it from its owner's list; a pack without an owner has nothing to leave
    // and returns false.
    EXPECT_TRUE (target.getPacks()[1]->removeFromTarget());
    EXPECT_THAT (target.getPackPaths(), ElementsAre ("/x/One.HVPack", "/x/3"));
    RefPackInfo loose (nullptr, "Loose", "/x/Loose.HVPack");
    EXPECT_FALSE (loose.removeFromTarget());
}

// --- Failed saves --------------------------------------------------------------------

TEST (TargetFile, AFailedSaveKeepsTheOldFileAndTellsNobody)
{
    TargetFolder folder;
    ReleaseTarget target (folder.targetPath());
    ASSERT_EQ (target.addPackFromFile (folder.pack ("A"), true), 0);
    const auto old = readText (folder.dir.child ("t.HVTarget"));
    target.getPacks()[0]->setBankLsb (5);
    // A path of 300 "/long" pieces, 1500 characters, makes the new target text far longer than the
    // old file.
    target.getPacks().push_back (std::make_shared<RefPackInfo> (&target, "P", juce::String::repeatedString ("/long", 300)));

    RecordingListener listener;
    folder.manager->addTargetListener (&listener);
    {
        // Skipped where the limit cannot be lowered. With writes capped just above the old size
        // the save fails, and the old file must be left intact rather than truncated.
        FileSizeLimit limit ((rlim_t) old.size() + 10);
        if (! limit.isApplied())
            GTEST_SKIP() << "cannot lower the file size limit";
        EXPECT_FALSE (target.save());
    }
    EXPECT_EQ (readText (folder.dir.child ("t.HVTarget")), old);

    folder.dir.child ("Folder.HVTarget").createDirectory();
    // Saving over a directory fails and leaves the directory in place; the listener records no
    // event for either failed save.
    EXPECT_FALSE (target.saveTargetFile (pathOf (folder.dir.child ("Folder.HVTarget"))));
    EXPECT_TRUE (folder.dir.child ("Folder.HVTarget").isDirectory());
    EXPECT_THAT (listener.own, IsEmpty());
    folder.manager->removeTargetListener (&listener);
}
} // namespace
