/*
 * Tests the record of folders the choosers start in. Its XML file on disk is written by
 * saveFolderSettings and read by loadFolderSettings and parseFolderSettings. A save writes a Paths
 * root with thirteen elements in a fixed order. A load reads only that root's direct text children
 * and leaves every other field empty. folderSettings() holds the process-wide record: each setter
 * stores its field and LastFolder, and each getter resolves its field through resolveFolder. The
 * fallbacks include a related kind's folder, the open document's folder, LastFolder, and finally
 * documents or home. FolderSettingsRecordTest empties the shared record before each test and
 * restores it afterwards.
 */
#include "shared/FolderSettings.h"

#include "shared/AppFolders.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <tinyxml2.h>

namespace
{
// setPosition(0) and truncate are needed because a FileOutputStream on an existing file starts at
// its end, so old text would otherwise remain.
void writeText (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    out.write (text.data(), text.size());
}

std::string readText (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string ((const char*) block.getData(), block.getSize());
}

// Every field gets a different value, several with characters XML must escape or with non-ASCII
// UTF-8. A round trip therefore catches swapped fields and lost escaping.
FolderSettings distinctRecord()
{
    FolderSettings s;
    s.StyFolder = "/home/u/Styles";
    s.StyScpFolder = "/home/u/Chords";
    s.StyQsFolder = "/home/u/One Touch";
    s.ArpFolder = "/home/u/Arp & MIDI";                        // ampersand
    s.SoundFolder = juce::String::fromUTF8 ("/home/u/Kl\xC3\xA4nge"); // non-ASCII
    s.ReleaseTargetFolder = "C:\\Users\\u\\Targets";             // a Windows path
    s.ReleasePackFolder = "/home/u/<packs>";
    s.ReleaseSf2Folder = "/home/u/\"sf2\" 'banks'";
    s.ReleaseMpkFolder = "/home/u/mpk";
    s.ReleaseMifFolder = juce::String::fromUTF8 ("/home/u/\xE4\xB9\x90\xE5\x99\xA8");
    s.ReleaseContentFolder = "/home/u/content";
    s.InstFolder = "/home/u/inst";
    s.LastFolder = "/home/u/last";
    return s;
}

// These are the thirteen element names in the order the saved file must list them, matching the
// field names of FolderSettings.
const char* const elementOrder[] = { "StyFolder", "StyScpFolder", "StyQsFolder", "ArpFolder", "SoundFolder",
                                     "ReleaseTargetFolder", "ReleasePackFolder", "ReleaseSf2Folder", "ReleaseMpkFolder",
                                     "ReleaseMifFolder", "ReleaseContentFolder", "InstFolder", "LastFolder" };
} // namespace

// The brackets make empty values and values with spaces visible in failure output.
void PrintTo (const FolderSettings& s, std::ostream* os)
{
    for (auto* f : { &s.StyFolder, &s.StyScpFolder, &s.StyQsFolder, &s.ArpFolder, &s.SoundFolder,
                     &s.ReleaseTargetFolder, &s.ReleasePackFolder, &s.ReleaseSf2Folder, &s.ReleaseMpkFolder,
                     &s.ReleaseMifFolder, &s.ReleaseContentFolder, &s.InstFolder, &s.LastFolder })
        *os << '[' << f->toStdString() << ']';
}

// --- The file ----------------------------------------------------------------------

TEST (FolderSettingsFile, RoundTripsEveryField)
{
    hvtest::TempDir dir;
    const auto path = dir.child ("defaultPaths").getFullPathName();
    const auto record = distinctRecord();
    ASSERT_TRUE (saveFolderSettings (path, record));
    EXPECT_EQ (loadFolderSettings (path), record);
}

TEST (FolderSettingsFile, WritesDeclarationRootAndThirteenElementsInOrder)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("defaultPaths");
    ASSERT_TRUE (saveFolderSettings (file.getFullPathName(), FolderSettings {}));

    const auto text = readText (file);
    // rfind at position 0 tests that the text begins with the declaration.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;

    tinyxml2::XMLDocument document;
    ASSERT_EQ (document.Parse (text.data(), text.size()), tinyxml2::XML_SUCCESS);
    const auto* root = document.FirstChildElement();
    ASSERT_NE (root, nullptr);
    EXPECT_STREQ (root->Name(), "Paths");
    std::vector<std::string> names;
    for (const auto* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
    {
        names.push_back (e->Name());
        // An all-empty record still writes every element, each without text, rather than leaving
        // elements out.
        EXPECT_EQ (e->GetText(), nullptr) << e->Name() << " should be empty";
    }
    EXPECT_THAT (names, ::testing::ElementsAreArray (elementOrder));
}

TEST (FolderSettingsFile, ReadsAHandWrittenFile)
{
    // Indented with CRLF, elements out of order, an unknown element, a comment,
    // entities, a repeated element (the first counts) and an empty element.
    hvtest::TempDir dir;
    const auto file = dir.child ("defaultPaths");
    writeText (file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                     "<!-- kept by hand -->\r\n"
                     "<Paths>\r\n"
                     "\t<SoundFolder>/data/Sounds &amp; Kits</SoundFolder>\r\n"
                     "\t<Unknown>/ignored</Unknown>\r\n"
                     "\t<StyFolder>C:\\Styles\\Pop</StyFolder>\r\n"
                     "\t<SoundFolder>/second</SoundFolder>\r\n"
                     "\t<InstFolder></InstFolder>\r\n"
                     "\t<ArpFolder>/data/\xC3\x84rp &lt;1&gt;</ArpFolder>\r\n"
                     "\t<LastFolder>/data/last</LastFolder>\r\n"
                     "</Paths>\r\n");

    // The first SoundFolder wins and entities are decoded. Unknown is ignored, the empty
    // InstFolder stays empty, and the CRLF indentation adds nothing to any value.
    FolderSettings expected;
    expected.SoundFolder = "/data/Sounds & Kits";
    expected.StyFolder = "C:\\Styles\\Pop";
    expected.ArpFolder = juce::String::fromUTF8 ("/data/\xC3\x84rp <1>");
    expected.LastFolder = "/data/last";
    EXPECT_EQ (loadFolderSettings (file.getFullPathName()), expected);
}

TEST (FolderSettingsFile, MalformedUtf8BecomesReplacementCharacters)
{
    // A lead byte without its continuation and a lone continuation byte; JUCE's
    // own conversion overran its buffer on such text.
    const std::string text = "<Paths><LastFolder>/home/u\xF0/K\x80it</LastFolder></Paths>";
    FolderSettings expected;
    expected.LastFolder = juce::String::fromUTF8 ("/home/u\xEF\xBF\xBD/K\xEF\xBF\xBDit");
    // Parsing from a buffer and loading from a file must agree on the same bytes.
    EXPECT_EQ (parseFolderSettings (text.data(), text.size()), expected);

    hvtest::TempDir dir;
    const auto file = dir.child ("defaultPaths");
    writeText (file, text);
    EXPECT_EQ (loadFolderSettings (file.getFullPathName()), expected);
}

struct LoadCase
{
    const char* name;
    std::string content;
    juce::String soundFolder;
};
void PrintTo (const LoadCase& c, std::ostream* os) { *os << c.name; }

class FolderSettingsLoadTest : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P (FolderSettingsLoadTest, OnlyAPathsRootIsRead)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("defaultPaths");
    writeText (file, GetParam().content);
    FolderSettings expected;
    expected.SoundFolder = GetParam().soundFolder;
    EXPECT_EQ (loadFolderSettings (file.getFullPathName()), expected);
}

// Only the first root element counts, and only if it is Paths. A document that fails to parse
// gives nothing, even for elements already read. Elements nested deeper, and a value held inside a
// child element instead of as text, leave the field empty.
INSTANTIATE_TEST_SUITE_P (
    Cases, FolderSettingsLoadTest,
    ::testing::Values (
        LoadCase { "only the sound folder", "<Paths><SoundFolder>/s</SoundFolder></Paths>", "/s" },
        LoadCase { "another root", "<Settings><SoundFolder>/s</SoundFolder></Settings>", "" },
        LoadCase { "Paths only as the second root",
                   "<Other/><Paths><SoundFolder>/s</SoundFolder></Paths>", "" },
        LoadCase { "malformed", "<Paths><SoundFolder>/s</SoundFolder>", "" },
        LoadCase { "empty file", "", "" },
        LoadCase { "nested one level too deep", "<Paths><X><SoundFolder>/s</SoundFolder></X></Paths>", "" },
        LoadCase { "element child instead of text", "<Paths><SoundFolder><b>/s</b></SoundFolder></Paths>", "" }));

TEST (FolderSettingsFile, MissingFileOrAFolderGivesAllEmpty)
{
    hvtest::TempDir dir;
    // A missing file, an empty path and a path to a folder all give the empty record.
    EXPECT_EQ (loadFolderSettings (dir.child ("none").getFullPathName()), FolderSettings {});
    EXPECT_EQ (loadFolderSettings ({}), FolderSettings {});
    EXPECT_EQ (loadFolderSettings (dir.file().getFullPathName()), FolderSettings {});
}

TEST (FolderSettingsFile, SaveDoesNotCreateTheFolder)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("missing/defaultPaths");
    // Unlike writeFileBytes, saving makes no missing folder; it fails and creates nothing.
    EXPECT_FALSE (saveFolderSettings (file.getFullPathName(), distinctRecord()));
    EXPECT_FALSE (file.getParentDirectory().exists());
    // nor replaces a folder of that name
    EXPECT_FALSE (saveFolderSettings (dir.file().getFullPathName(), distinctRecord()));
    EXPECT_TRUE (dir.file().isDirectory());
}

TEST (FolderSettingsFile, AFailedSaveKeepsTheOldFile)
{
    hvtest::TempDir dir;
    const auto path = dir.child ("defaultPaths").getFullPathName();
    FolderSettings old;
    old.SoundFolder = "/old";
    ASSERT_TRUE (saveFolderSettings (path, old));
    const auto before = readText (dir.child ("defaultPaths"));

    // A write that stops part way (here: the file size limit) must not leave a
    // truncated settings file.
    auto big = distinctRecord();
    // 1000 copies of "/deep" add 5000 characters, far beyond the limit of the old size plus ten
    // bytes.
    big.InstFolder = juce::String::repeatedString ("/deep", 1000);
    rlimit previous {};
    getrlimit (RLIMIT_FSIZE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = (rlim_t) before.size() + 10;
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, the write fails with an error instead.
    const auto handler = std::signal (SIGXFSZ, SIG_IGN);
    if (setrlimit (RLIMIT_FSIZE, &lowered) != 0)
        GTEST_SKIP() << "cannot lower the file size limit";
    const bool saved = saveFolderSettings (path, big);
    // The limit and the handler are restored right after the save, before any check, so the reads
    // below and later tests write normally.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, handler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (readText (dir.child ("defaultPaths")), before);
    EXPECT_EQ (loadFolderSettings (path), old);
}

TEST (FolderSettingsFile, LivesInTheApplicationFolder)
{
    // The record's file path must agree with the path in AppFolders.
    EXPECT_EQ (juce::File (defaultPathsFile()),
               juce::File (AppFolders::get().ApplicationFolder).getChildFile ("defaultPaths"));
    EXPECT_EQ (defaultPathsFile(), AppFolders::get().DefaultPathsFile);
}

// --- Setters and getters --------------------------------------------------------------

class FolderSettingsRecordTest : public ::testing::Test
{
protected:
    // folderSettings() returns the shared record by reference, so it is copied aside and emptied
    // so that each test starts blank. Two real folders, existing and other, are made for the
    // getters to find.
    void SetUp() override
    {
        saved = folderSettings();
        folderSettings() = {};
        existing = dir.child ("exists");
        existing.createDirectory();
        other = dir.child ("other");
        other.createDirectory();
    }
    void TearDown() override { folderSettings() = saved; }

    juce::String documents() const { return AppFolders::get().DocumentsFolder; }
    // Where a chooser starts when nothing else is known: the documents folder,
    // or the home folder on a system without one.
    juce::String fallback() const
    {
        return juce::File (documents()).isDirectory()
                   ? documents()
                   : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    }
    // This is a path in the temporary folder that is never created.
    juce::String gone() const { return dir.child ("gone").getFullPathName(); }

    hvtest::TempDir dir;
    juce::File existing, other;
    FolderSettings saved;
};

// A setter, a pointer to its field and a getter taking no arguments let one test cover each of the
// twelve kinds.
struct SetterCase
{
    const char* name;
    void (*setter) (const juce::String&);
    juce::String FolderSettings::*field;
    juce::String (*getter)();
};
void PrintTo (const SetterCase& c, std::ostream* os) { *os << c.name; }

class FolderSettingsSetterTest : public FolderSettingsRecordTest, public ::testing::WithParamInterface<SetterCase>
{
};

TEST_P (FolderSettingsSetterTest, SetterStoresFieldAndLastFolderAndGetterOffersIt)
{
    const auto& c = GetParam();
    // Every setter also stores LastFolder, so the record must equal one with exactly these two
    // fields set.
    c.setter (existing.getFullPathName());

    FolderSettings expected;
    expected.*c.field = existing.getFullPathName();
    expected.LastFolder = existing.getFullPathName();
    EXPECT_EQ (folderSettings(), expected);
    EXPECT_EQ (c.getter(), existing.getFullPathName());
}

// The lambda gives every getter the no-argument type the case needs, whether or not that getter
// also accepts a document path.
#define HV_SETTER_CASE(Name) SetterCase { #Name, &set##Name, &FolderSettings::Name, [] { return get##Name(); } }
// LastFolder has no setter of its own, which leaves twelve cases, each named after its field.
INSTANTIATE_TEST_SUITE_P (
    AllTwelve, FolderSettingsSetterTest,
    ::testing::Values (HV_SETTER_CASE (StyFolder), HV_SETTER_CASE (StyScpFolder), HV_SETTER_CASE (StyQsFolder),
                       HV_SETTER_CASE (ArpFolder), HV_SETTER_CASE (SoundFolder),
                       HV_SETTER_CASE (ReleaseTargetFolder), HV_SETTER_CASE (ReleasePackFolder),
                       HV_SETTER_CASE (ReleaseSf2Folder), HV_SETTER_CASE (ReleaseMpkFolder),
                       HV_SETTER_CASE (ReleaseMifFolder), HV_SETTER_CASE (ReleaseContentFolder),
                       HV_SETTER_CASE (InstFolder)),
    [] (const auto& info) { return std::string (info.param.name); });
#undef HV_SETTER_CASE

TEST_F (FolderSettingsRecordTest, ResolveFolderFallbacks)
{
    // empty, no LastFolder -> documents (or home)
    EXPECT_EQ (resolveFolder ({}), fallback());
    // empty -> LastFolder when it exists
    folderSettings().LastFolder = other.getFullPathName();
    EXPECT_EQ (resolveFolder ({}), other.getFullPathName());
    // a folder that exists is offered unchanged; so is an existing file
    EXPECT_EQ (resolveFolder (existing.getFullPathName()), existing.getFullPathName());
    const auto file = dir.child ("a.voi");
    ASSERT_TRUE (file.create().wasOk());
    EXPECT_EQ (resolveFolder (file.getFullPathName()), file.getFullPathName());
    // a vanished folder -> documents, not LastFolder
    EXPECT_EQ (resolveFolder (gone()), fallback());
    // a Windows path from another machine does not exist here
    EXPECT_EQ (resolveFolder ("C:\\Users\\u\\Music"), fallback());
    // empty, and LastFolder vanished -> documents
    folderSettings().LastFolder = gone();
    EXPECT_EQ (resolveFolder ({}), fallback());
}

TEST_F (FolderSettingsRecordTest, TheOpenDocumentsFolderComesBeforeTheLastFolderOfAnotherKind)
{
    folderSettings().LastFolder = other.getFullPathName();
    const auto document = existing.getChildFile ("Piano.voi").getFullPathName();
    // No folder of the kind yet, or one that vanished: the document's folder.
    EXPECT_EQ (resolveFolder ({}, document), existing.getFullPathName());
    EXPECT_EQ (resolveFolder (gone(), document), existing.getFullPathName());
    // The kind's own folder first.
    EXPECT_EQ (resolveFolder (other.getFullPathName(), document), other.getFullPathName());
    // A document in a folder that is gone counts for nothing.
    EXPECT_EQ (resolveFolder ({}, dir.child ("gone").getChildFile ("x.voi").getFullPathName()), other.getFullPathName());
    setSoundFolder ({});
    folderSettings().SoundFolder = {};
    // With SoundFolder empty, both getters given the document offer the document's folder.
    EXPECT_EQ (getSoundFolder (document), existing.getFullPathName());
    EXPECT_EQ (getStyFolder (document), existing.getFullPathName());
}

TEST_F (FolderSettingsRecordTest, WithoutADocumentsFolderChoosersStartAtHome)
{
    // The test run has a home of its own: its documents folder is made and removed here.
    const juce::File documentsFolder (documents());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (documentsFolder.isAChildOf (home)) << documents();
    const bool existed = documentsFolder.isDirectory();

    // With the documents folder deleted, both resolveFolder and the getters offer home, which
    // exists.
    documentsFolder.deleteRecursively();
    EXPECT_EQ (resolveFolder ({}), home.getFullPathName());
    EXPECT_EQ (getSoundFolder(), home.getFullPathName());
    EXPECT_TRUE (juce::File (getSoundFolder()).isDirectory());

    ASSERT_TRUE (documentsFolder.createDirectory().wasOk());
    EXPECT_EQ (resolveFolder ({}), documents());
    // The folder is removed again only when the test itself made it.
    if (! existed)
        documentsFolder.deleteRecursively();
}

TEST_F (FolderSettingsRecordTest, AnEmptyFieldOffersTheLastFolderOfAnyKind)
{
    // setArpFolder also stores LastFolder, which any kind with an empty field then offers.
    setArpFolder (existing.getFullPathName());
    EXPECT_EQ (getStyFolder(), existing.getFullPathName());
    EXPECT_EQ (getSoundFolder(), existing.getFullPathName());
}

TEST_F (FolderSettingsRecordTest, ChordAndOneTouchFoldersFallBackToTheStyleFolder)
{
    setStyFolder (existing.getFullPathName());
    setArpFolder (other.getFullPathName()); // now LastFolder
    // Both kinds prefer StyFolder over the more recent LastFolder.
    EXPECT_EQ (getStyQsFolder(), existing.getFullPathName());
    EXPECT_EQ (getStyScpFolder(), existing.getFullPathName());
}

TEST_F (FolderSettingsRecordTest, ReleaseFoldersFallBackToTheTargetFolderOnlyWhenEmpty)
{
    setReleaseTargetFolder (existing.getFullPathName());
    setArpFolder (other.getFullPathName());
    for (auto* getter : { &getReleasePackFolder, &getReleaseSf2Folder, &getReleaseMpkFolder, &getReleaseMifFolder,
                          &getReleaseContentFolder })
        EXPECT_EQ (getter(), existing.getFullPathName());

    // a field that names a vanished folder is not replaced by the target folder
    folderSettings().ReleaseMpkFolder = gone();
    // A field naming a vanished folder goes to documents or home, not to the target folder or
    // LastFolder.
    EXPECT_EQ (getReleaseMpkFolder(), fallback());
}

TEST_F (FolderSettingsRecordTest, StyleFolderFallbackAlsoResolves)
{
    // StyQsFolder empty, StyFolder vanished -> documents (the style folder is not skipped)
    folderSettings().StyFolder = gone();
    folderSettings().LastFolder = other.getFullPathName();
    // The StyFolder fallback is itself resolved, so its vanished folder also leads to documents
    // rather than LastFolder.
    EXPECT_EQ (getStyQsFolder(), fallback());
}
