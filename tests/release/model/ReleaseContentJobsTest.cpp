// The content and pack jobs (kinds 3 to 10) on small packs and targets.
#include "release/model/ReleaseJobTestSupport.h"

#include "platform/FilePaths.h"

#include <gmock/gmock.h>

using namespace jobtest;
using namespace expfx;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace
{
std::vector<juce::String> entryNames (const RefVoiceFileGroup& group) { return group.getNames(); }

// A pack file in the folder with `voices` voice entries already listed (on
// files that need not exist: the list is only counted).
std::shared_ptr<RefPackInfo> packWithVoices (const hvtest::TempDir& dir, int voices)
{
    // The pack file is not written here; the list is only built in memory.
    auto pack = std::make_shared<RefPackInfo> (nullptr, "Pack", dir.child ("Pack.HVPack").getFullPathName());
    auto& group = *pack->getVoices();
    // Programs 0 to voices-1 in order. For example, 126 voices leave only 126 and 127 free.
    // Pushing directly skips addFile, so the /old paths need not exist.
    for (int i = 0; i < voices; ++i)
        group.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&group, "Old" + juce::String (i),
                                                                        "/old/" + juce::String (i) + ".voi", i));
    return pack;
}

// --- Import and paste -------------------------------------------------------------------

struct ImportCase
{
    const char* name;
    int voicesBefore;
    // The files to import, made in the content folder: "name.ext" or "sub/name.ext".
    std::vector<const char*> files;
    // "importContents" is followed by four flag characters, "-" where nothing happened. V means
    // voices were left out for lack of programs, A means a file was already listed, and S means
    // the save failed.
    const char* expected;        // the result line
    const char* addedNames;      // the added entries' names, in order
    // Total voice entries afterwards; the list stops at 128.
    int voicesAfter;
};

void PrintTo (const ImportCase& c, std::ostream* os) { *os << c.name; }

// With 126 voices, a.voi and b.voi take programs 126 and 127, and the other three voices are
// dropped with V. Names come from the base name made unique ignoring case, so "piano" becomes
// piano(2). Unknown extensions, and a file named just "voi", add nothing. Capital extensions are
// accepted. A file given twice is added once and raises A.
const ImportCase importCases[] = {
    { "FiveVoicesIntoAListOf126", 126, { "a.voi", "b.voi", "c.vpi", "d.voi", "e.voi" }, "importContents V---", "a,b", 128 },
    { "AListAlreadyFull", 128, { "a.voi", "k.kit" }, "importContents V---", "k", 128 },
    { "SameBaseNameInTwoFolders", 0, { "one/Piano.voi", "two/Piano.voi", "three/piano.vpi" }, "importContents ----",
      "Piano,Piano(1),piano(2)", 3 },
    { "UnknownExtensionAddsNothing", 0, { "notes.txt", "bank.sf2", "voi" }, "importContents ----", "", 0 },
    { "ExtensionInCapitals", 0, { "LOUD.VOI", "Drums.KIT" }, "importContents ----", "LOUD,Drums", 1 },
    { "EveryKind", 0, { "v.voi", "k.kpt", "s.sty", "a.arp", "p.mpd" }, "importContents ----", "v,k,s,a,p", 1 },
    { "TheSameFileTwice", 0, { "v.voi", "v.voi", "s.sty", "s.sty" }, "importContents --A-", "v,s", 1 },
};

class ImportContentsJob : public ::testing::TestWithParam<ImportCase>
{
};

TEST_P (ImportContentsJob, AddsEntriesOnTheFilesWithinTheLimitsAndSavesThePack)
{
    const auto& c = GetParam();
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    auto pack = packWithVoices (dir, c.voicesBefore);
    std::vector<juce::String> paths;
    for (const char* name : c.files)
    {
        // Files are made under content/, with subfolders created as needed, so same-named files
        // can sit in different folders.
        const auto file = dir.child (juce::String ("content/") + name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        paths.push_back (file.getFullPathName());
    }

    // runJob returns the result lines the log has collected, and log.entries holds the entries the
    // job added.
    ReleaseJob job (importContentFiles);
    job.setImportContentsJob (paths, pack);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre (c.expected));
    EXPECT_EQ (names (log.entries), c.addedNames);
    EXPECT_EQ ((int) pack->getVoices()->getFiles().size(), c.voicesAfter);
    // Imported entries point at the files where they are; nothing is copied into the pack's
    // folder.
    for (const auto& entry : log.entries)
        EXPECT_TRUE (juce::File (entry->getPath()).isAChildOf (dir.child ("content"))) << "refers to the file where it is";
    // Saved once when something was added.
    EXPECT_EQ (juce::File (pack->getPath()).existsAsFile(), ! log.entries.empty());
    // Progress must reach 1.0 even when every file was refused.
    EXPECT_DOUBLE_EQ (job.getProgress(), 1.0);
}

INSTANTIATE_TEST_SUITE_P (Cases, ImportContentsJob, ::testing::ValuesIn (importCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// A path already in the pack raises A, adds no entry and leaves the single voice alone.
TEST (ImportContentsJob, AnAlreadyListedPathSetsAlreadyPresent)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    const auto violin = folder.voice ("Violin", false, 1);
    auto pack = makePack ({ "Strings", 0, { { "Violin", violin } }, {}, {}, {}, {} });
    ReleaseJob job (importContentFiles);
    job.setImportContentsJob ({ violin }, pack);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("importContents --A-"));
    EXPECT_THAT (log.entries, IsEmpty());
    EXPECT_THAT (pack->getVoices()->getFiles(), SizeIs (1));
}

// The pack sits in an unwritable folder. The save fails and S is raised, yet the added entry is
// still logged and stays in the group.
TEST (ImportContentsJob, AFailedSaveIsReportedAndTheEntriesStay)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    const auto violin = folder.voice ("Violin", false, 1);
    folder.dir.child ("locked").createDirectory();
    auto pack = std::make_shared<RefPackInfo> (nullptr, "Locked", folder.dir.child ("locked/Locked.HVPack").getFullPathName());
    hvtest::Unwritable locked (folder.dir.child ("locked"));
    if (! locked.isApplied())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    ReleaseJob job (importContentFiles);
    job.setImportContentsJob ({ violin }, pack);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("importContents ---S"));
    EXPECT_EQ (names (log.entries), "Violin");
    EXPECT_THAT (pack->getVoices()->getFiles(), SizeIs (1));
}

TEST (PasteContentsJob, AddsEntriesForTheSameFilesAndCopiesNone)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    auto from = makePack ({ "From", 0, { { "Violin", folder.voice ("Violin", false, 1) } }, { { "Drums", folder.kit ("Drums", false, { 36 }) } },
                            { { "Waltz", folder.style ("Waltz") } }, {}, {} });
    hvtest::TempDir elsewhere;
    auto to = std::make_shared<RefPackInfo> (nullptr, "To", elsewhere.child ("To.HVPack").getFullPathName());
    // Each pasted item pairs a source entry with its extension, taken here from the entry itself.
    std::vector<ContentFileItem> copied;
    for (const auto& e : from->getVoices()->getFiles())
        copied.push_back ({ e, e->getExtension() });
    for (const auto& e : from->getKits()->getFiles())
        copied.push_back ({ e, e->getExtension() });
    for (const auto& e : from->getCommonGroup (0)->getFiles())
        copied.push_back ({ e, e->getExtension() });
    // Snapshot of the content folder, so any file the paste created would show up as a difference.
    const auto filesBefore = hvtest::treeOf (folder.dir.file());

    ReleaseJob job (pasteContentFiles);
    job.setPasteContentsJob (copied, to);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("pasteContents ----"));
    ASSERT_THAT (log.entries, SizeIs (3));
    for (size_t i = 0; i < 3; ++i)
    {
        // Each result is a new entry object, yet it keeps the source's path.
        EXPECT_NE (log.entries[i], copied[i].entry) << "a new entry";
        EXPECT_EQ (log.entries[i]->getPath(), copied[i].entry->getPath()) << "on the same file";
    }
    EXPECT_EQ (hvtest::treeOf (folder.dir.file()), filesBefore) << "no file copied";
}

// --- Delete -------------------------------------------------------------------------------

TEST (DeleteContentsJob, RemovesThePacksOwnEntriesAndSavesIt)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    const auto violin = folder.voice ("Violin", false, 1), cello = folder.voice ("Cello", false, 2);
    auto pack = std::make_shared<RefPackInfo> (nullptr, "Strings", folder.file ("Strings.HVPack"));
    // Added without saving, so the pack file that is reread below can only come from the job's own
    // save.
    ASSERT_GE (pack->getVoices()->addFile (violin, "Violin", false), 0);
    ASSERT_GE (pack->getVoices()->addFile (cello, "Cello", false), 0);
    ASSERT_GE (pack->getCommonGroup (0)->addFile (folder.style ("Waltz"), "Waltz", false), 0);
    auto other = makePack ({ "Other", 1, { { "Violin", violin } }, {}, {}, {}, {} });

    // The middle item belongs to another pack. The job must skip it and list only the names it
    // removed from this pack.
    std::vector<ContentFileItem> items {
        { pack->getVoices()->getFiles()[0], ".voi" },
        { other->getVoices()->getFiles()[0], ".voi" }, // another pack's: stays there
        { pack->getCommonGroup (0)->getFiles()[0], ".sty" },
    };
    ReleaseJob job (deleteContentFiles);
    job.setDeleteContentsJob (items, pack);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("deleteContents Violin,Waltz"));
    EXPECT_THAT (entryNames (*pack->getVoices()), ElementsAre ("Cello"));
    EXPECT_THAT (pack->getCommonGroup (0)->getFiles(), IsEmpty());
    EXPECT_THAT (other->getVoices()->getFiles(), SizeIs (1));
    // Deleting removes entries only; the content files stay on disk.
    EXPECT_TRUE (juce::File (violin).existsAsFile()) << "no file deleted";
    RefPackInfo reread (nullptr, {}, pack->getPath());
    ASSERT_EQ (reread.loadPackFile(), 0);
    EXPECT_THAT (reread.getVoices()->getNames(), ElementsAre ("Cello"));
    EXPECT_DOUBLE_EQ (job.getProgress(), 1.0);
}

// --- Export a content file ------------------------------------------------------------------

struct ExportContentCase
{
    const char* name;
    bool sourceExists;
    const char* destination; // below the folder
    bool destinationExists;
    bool lockDestinationFolder;
    int expected;
    // Text expected in the destination after the job, or "" when it should not exist.
    const char* destinationAfter; // its text afterwards ("" when absent)
};

void PrintTo (const ExportContentCase& c, std::ostream* os) { *os << c.name; }

// A missing source and an unwritable destination folder both give -1 and keep the old destination
// bytes. A copy into a new deep folder creates the folders.
const ExportContentCase exportContentCases[] = {
    { "IntoANewFolder", true, "out/deep/copy.voi", false, false, 0, "source bytes" },
    { "OntoAnExistingFile", true, "out/copy.voi", true, false, 0, "source bytes" },
    { "MissingSource", false, "out/copy.voi", true, false, -1, "old bytes" },
    { "FailingCopyKeepsTheOldFile", true, "out/copy.voi", true, true, -1, "old bytes" },
};

class ExportContentJob : public ::testing::TestWithParam<ExportContentCase>
{
};

TEST_P (ExportContentJob, CopiesTheFileThroughAReplaceByRename)
{
    const auto& c = GetParam();
    hvtest::TempDir dir;
    const auto source = dir.child ("Violin.voi");
    if (c.sourceExists)
        source.replaceWithText ("source bytes");
    const auto destination = dir.child (c.destination);
    if (c.destinationExists)
    {
        destination.getParentDirectory().createDirectory();
        destination.replaceWithText ("old bytes");
    }
    std::optional<hvtest::Unwritable> locked;
    if (c.lockDestinationFolder)
    {
        locked.emplace (destination.getParentDirectory());
        if (! locked->isApplied())
            GTEST_SKIP() << "the folder cannot be made unwritable here";
    }

    ReleaseJob job (exportContentFile);
    job.setExportContentsJob ({ std::make_shared<RefFileInfoBase> ("Violin", source.getFullPathName()), ".voi" },
                              destination.getFullPathName());
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("exportContent " + std::to_string (c.expected)));
    // Releases the lock before the checks, so the folder can be listed and the temporary folder
    // can be removed.
    locked.reset();
    EXPECT_EQ (destination.existsAsFile() ? destination.loadFileAsString().toStdString() : "", c.destinationAfter);
    // The destination's folder may hold at most the destination itself, so any temporary file used
    // for the copy has to be gone on success and on failure.
    EXPECT_THAT (destination.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"), SizeIs (destination.existsAsFile() ? 1 : 0))
        << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P (Cases, ExportContentJob, ::testing::ValuesIn (exportContentCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// With no item set, the job still posts a result, -1.
TEST (ExportContentJob, WithoutAnItemPostsMinusOne)
{
    ReleaseJob job (exportContentFile);
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("exportContent -1"));
}

// --- Export a pack file -------------------------------------------------------------------

TEST (ExportPackJob, WritesThePackFileOrReportsAnEmptyPath)
{
    hvtest::FreshReleaseManager manager;
    ContentFolder folder;
    auto pack = makePack ({ "Strings", 0, { { "Violin", folder.voice ("Violin", false, 1) } }, {}, {}, {}, {} });
    const auto out = folder.file ("exported/Strings.HVPack");
    ReleaseJob job (exportPackFile);
    job.setExportPackJob (pack, out);
    ResultLog log;
    // Success posts the written path, and the file loads back with its entry.
    EXPECT_THAT (runJob (job, log), ElementsAre ("exportPak " + out.toStdString()));
    RefPackInfo reread (nullptr, {}, out);
    ASSERT_EQ (reread.loadPackFile(), 0);
    EXPECT_THAT (reread.getVoices()->getNames(), ElementsAre ("Violin"));

    folder.dir.child ("locked").createDirectory();
    hvtest::Unwritable locked (folder.dir.child ("locked"));
    ReleaseJob failing (exportPackFile);
    failing.setExportPackJob (pack, folder.file ("locked/Strings.HVPack"));
    ResultLog failed;
    // The locked case is only checked when the lock applies, instead of skipping, so the no-pack
    // case below still runs. A failure and a job with no pack both post an empty path.
    if (locked.isApplied())
        EXPECT_THAT (runJob (failing, failed), ElementsAre ("exportPak "));
    ReleaseJob none (exportPackFile);
    ResultLog noPack;
    EXPECT_THAT (runJob (none, noPack), ElementsAre ("exportPak "));
}

// --- The target's packs -------------------------------------------------------------------

// Pack files on disk, not in any target.
std::vector<juce::String> packFiles (const hvtest::TempDir& dir, std::initializer_list<const char*> names)
{
    std::vector<juce::String> paths;
    for (const char* name : names)
    {
        RefPackInfo pack (nullptr, name, dir.child (juce::String ("loose/") + name + ".HVPack").getFullPathName());
        EXPECT_TRUE (pack.save());
        paths.push_back (pack.getPath());
    }
    return paths;
}

// With no target open, importPackFile posts nothing, while importPackFiles and deletePacks each
// post an empty list.
TEST (PackJobs, WithoutATargetAddingOnePackPostsNothingAndTheOthersPostEmptyLists)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    const auto loose = packFiles (dir, { "A" });
    ResultLog log;
    ReleaseJob one (importPackFile);
    one.setImportPackJob (loose[0]);
    EXPECT_THAT (runJob (one, log), IsEmpty());
    ReleaseJob several (importPackFiles);
    several.setFiles (loose);
    ReleaseJob remove (deletePacks);
    remove.setDeletePacksJob ({ std::make_shared<RefPackInfo> (nullptr, "A", loose[0]) });
    runJob (several, log);
    // The log is shared, so this call returns the lines from both jobs: the several-pack import
    // and then the delete.
    EXPECT_THAT (runJob (remove, log), ElementsAre ("importPaks ", "deletePaks "));
    EXPECT_DOUBLE_EQ (several.getProgress(), 1.0);
}

TEST (PackJobs, AddingOnePackDoesNotSaveTheTarget)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    auto& target = openNewTarget (dir);
    const auto before = hvtest::readText (juce::File (target.getPath()));
    const auto loose = packFiles (dir, { "A", "B" });
    ResultLog log;
    for (const auto& path : loose)
    {
        ReleaseJob job (importPackFile);
        job.setImportPackJob (path);
        runJob (job, log);
    }
    ReleaseJob job (importPackFile);
    job.setImportPackJob (dir.child ("missing.HVPack").getFullPathName());
    // The two added packs post 0 and 1, and the missing file posts -3. Adding single packs never
    // rewrites the target file, as the before/after text shows.
    EXPECT_THAT (runJob (job, log), ElementsAre ("importPak 0", "importPak 1", "importPak -3"));
    EXPECT_THAT (target.getPacks(), SizeIs (2));
    EXPECT_EQ (hvtest::readText (juce::File (target.getPath())), before);
}

TEST (PackJobs, AddingSeveralSkipsListedPathsAndSavesTheTargetOnce)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    auto& target = openNewTarget (dir);
    const auto loose = packFiles (dir, { "A", "B", "C" });
    // B is listed in advance without saving, so only the job's own save raises an event.
    ASSERT_EQ (target.addPackFromFile (loose[1], false), 0);
    hvtest::RecordingListener heard;
    manager->addTargetListener (&heard);

    ReleaseJob job (importPackFiles);
    job.setFiles ({ loose[0], loose[1], loose[2], dir.child ("none.HVPack").getFullPathName() });
    ResultLog log;
    // B is skipped as already listed and the missing file is skipped too, so only A and C are
    // posted, with one targetSaved event. The new packs are appended after B.
    EXPECT_THAT (runJob (job, log), ElementsAre ("importPaks A,C"));
    manager->removeTargetListener (&heard);
    EXPECT_THAT (heard.own, ElementsAre ("targetSaved " + target.getPath().toStdString()));
    EXPECT_THAT (target.getPackPaths(), ElementsAre (loose[1], loose[0], loose[2]));
    // The posted pack is the same object the target holds, not a copy.
    EXPECT_EQ (log.packs[0], target.getPacks()[1]) << "the target's own entries";
    EXPECT_DOUBLE_EQ (job.getProgress(), 1.0);
}

TEST (PackJobs, DeletingPacksTakesThemOutAndSavesTheTarget)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    auto& target = openNewTarget (dir);
    auto a = addPack (target, dir, "A");
    auto b = addPack (target, dir, "B");
    auto stranger = std::make_shared<RefPackInfo> (nullptr, "Stranger", dir.child ("S.HVPack").getFullPathName());
    ReleaseJob job (deletePacks);
    // A pack that is not in the target is ignored, so only A is posted. The reread target shows
    // that the removal was saved.
    job.setDeletePacksJob ({ a, stranger });
    ResultLog log;
    EXPECT_THAT (runJob (job, log), ElementsAre ("deletePaks A"));
    EXPECT_THAT (target.getPackPaths(), ElementsAre (b->getPath()));
    ReleaseTarget reread (target.getPath());
    std::vector<juce::String> failed;
    ASSERT_EQ (reread.loadTargetFile (failed), 0);
    EXPECT_THAT (reread.getPackPaths(), ElementsAre (b->getPath()));
    EXPECT_TRUE (juce::File (a->getPath()).existsAsFile()) << "the pack file stays on disk";
}

TEST (PackJobs, AFailedTargetSaveAfterDeletingIsReported)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    dir.child ("t").createDirectory();
    auto& target = openNewTarget (dir, "t/Show.HVTarget");
    auto a = addPack (target, dir, "A");
    hvtest::Unwritable locked (dir.child ("t"));
    if (! locked.isApplied())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    ReleaseJob job (deletePacks);
    job.setDeletePacksJob ({ a });
    ResultLog log;
    // When the target cannot be saved, "saveFailed" is appended to the line, but the pack is still
    // removed in memory.
    EXPECT_THAT (runJob (job, log), ElementsAre ("deletePaks A saveFailed"));
    EXPECT_THAT (target.getPacks(), IsEmpty()) << "removed in memory all the same";
}
} // namespace
