/*
 * Tests the release manager's list of recent targets, the file it is kept in, its listeners, and
 * the opening and creating of targets. OwnManager builds a manager on three data files in a fresh
 * folder, so adding, loading and saving can be checked against the exact bytes on disk: each path
 * as UTF-8 followed by a zero byte. Adding puts a path in front, drops a duplicate that differs
 * only in case, and keeps ten. Loading keeps each existing file once and stops at an empty path,
 * and saving keeps the previous list in a .bak file. The last tests use the program's own manager,
 * which tells listeners on the saving thread and keeps its data across a delete and re-create.
 */
#include "release/model/ReleaseManager.h"

#include "release/model/ReleaseTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace hvtest;

namespace
{
// A manager of its own on files in a fresh folder.
struct OwnManager
{
    // dir is declared before manager, so the folder exists when files() builds the manager's paths
    // in this initialiser. Swapping the two members would read a folder not yet built.
    OwnManager() : manager (files()) {}

    ReleaseManager::DataFiles files() const
    {
        // The three paths are the recent list, then sizeTgts and sizePacks, all under app in the
        // folder.
        return { pathOf (dir.child ("app/LastTgts")), pathOf (dir.child ("app/sizeTgts")),
                 pathOf (dir.child ("app/sizePacks")) };
    }
    juce::File listFile() const { return dir.child ("app/LastTgts"); }
    // The backup sits beside the list, with .bak appended to its name.
    juce::File backupFile() const { return dir.child ("app/LastTgts.bak"); }
    // An existing file of that name in the folder.
    juce::String existing (const juce::String& name) const
    {
        // Writes "x" so the file exists, which loading requires, and returns its full path.
        writeText (dir.child (name), "x");
        return pathOf (dir.child (name));
    }

    TempDir dir;
    ReleaseManager manager;
};

std::vector<juce::String> paths (std::initializer_list<const char*> texts)
{
    std::vector<juce::String> list;
    // Each text is read as UTF-8, so the non-ASCII paths below compare as the manager stores them.
    for (const auto* text : texts)
        list.push_back (juce::String::fromUTF8 (text));
    return list;
}

std::string listBytes (const std::vector<juce::String>& list)
{
    // Returns the bytes recentTargetListBytes gives for a list as a std::string, for comparing
    // with file contents.
    const auto bytes = recentTargetListBytes (list);
    return std::string (bytes.begin(), bytes.end());
}

// --- Adding ------------------------------------------------------------------------

struct AddCase
{
    const char* name;
    // Each case holds the recent list before, the path added, and the list expected after.
    std::vector<juce::String> before;
    juce::String added;
    std::vector<juce::String> after;
};

class RecentTargetAdding : public ::testing::TestWithParam<AddCase>
{
};

TEST_P (RecentTargetAdding, PutsThePathInFront)
{
    OwnManager own;
    // Adding the before list in reverse puts each path in front in turn, so the list ends up in
    // the order written.
    for (auto it = GetParam().before.rbegin(); it != GetParam().before.rend(); ++it)
        own.manager.addRecentTarget (*it);
    ASSERT_THAT (own.manager.getRecentTargets(), ElementsAreArray (GetParam().before));

    RecordingListener listener;
    own.manager.addTargetListener (&listener);
    own.manager.addRecentTarget (GetParam().added);
    EXPECT_THAT (own.manager.getRecentTargets(), ElementsAreArray (GetParam().after));
    // One addition tells each listener once, with recent.
    EXPECT_THAT (listener.own, ElementsAre ("recent"));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RecentTargetAdding,
    ::testing::Values (
        AddCase { "First", {}, "/t/a.HVTarget", paths ({ "/t/a.HVTarget" }) },
        AddCase { "CaseOnlyDuplicateMovesToFrontAsPassed",
                  paths ({ "/t/a.HVTarget", "/t/b.HVTarget", "/t/\xC3\xA4.HVTarget" }),
                  juce::String::fromUTF8 ("/T/\xC3\x84.hvtarget"),
                  paths ({ "/T/\xC3\x84.hvtarget", "/t/a.HVTarget", "/t/b.HVTarget" }) },
        AddCase { "EleventhDropsTheOldest",
                  paths ({ "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10" }), "/11",
                  paths ({ "/11", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9" }) },
        AddCase { "MissingFilesCountToo", paths ({ "/gone/a.HVTarget" }), "/gone/b.HVTarget",
                  paths ({ "/gone/b.HVTarget", "/gone/a.HVTarget" }) }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- The file ----------------------------------------------------------------------

TEST (RecentTargetFile, ThreeUtf8PathsAsTheSaverWritesThem)
{
    OwnManager own;
    // Three existing files: one name is plain ASCII, and two contain multi-byte UTF-8 characters.
    const auto a = own.existing ("Ziel.HVTarget");
    const auto b = own.existing (juce::String::fromUTF8 ("\xE7\x9B\xAE\xE6\xA0\x87.HVTarget"));
    const auto c = own.existing (juce::String::fromUTF8 ("K\xC3\xBCr.HVTarget"));
    const auto folder = own.dir.path() + "/";
    // Written by hand from the layout: each path's UTF-8 bytes and a zero byte.
    const std::string fixture = folder + "Ziel.HVTarget" + '\0' + folder + "\xE7\x9B\xAE\xE6\xA0\x87.HVTarget" + '\0'
                                + folder + "K\xC3\xBCr.HVTarget" + '\0';

    // The paths are added in reverse, so a comes first. The saved bytes must equal the fixture,
    // and a second manager that loads them and saves again must write the same bytes.
    for (const auto& path : { c, b, a })
        own.manager.addRecentTarget (path);
    ASSERT_TRUE (own.manager.saveRecentTargets());
    EXPECT_EQ (readText (own.listFile()), fixture);

    ReleaseManager again (own.files());
    again.loadRecentTargets();
    EXPECT_THAT (again.getRecentTargets(), ElementsAre (a, b, c));
    ASSERT_TRUE (again.saveRecentTargets());
    EXPECT_EQ (readText (own.listFile()), fixture);
}

struct LoadCase
{
    const char* name;
    // Names of files in the test folder; "-" marks a missing file, "+" a folder,
    // "" an empty string.
    std::vector<std::string> stored;
    std::vector<std::string> loaded;
};

class RecentTargetLoading : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P (RecentTargetLoading, KeepsExistingFilesOnce)
{
    OwnManager own;
    std::string bytes;
    for (auto name : GetParam().stored)
    {
        // Names starting with + become folders without the +. Names starting with - are written to
        // the list but never created. An empty name writes only its zero byte.
        if (! name.empty() && name[0] == '+')
            own.dir.child (name.erase (0, 1)).createDirectory();
        else if (! name.empty() && name[0] != '-')
            own.existing (name);
        bytes += (name.empty() ? std::string() : own.dir.path() + "/" + name) + '\0';
    }
    writeText (own.listFile(), bytes);

    RecordingListener listener;
    own.manager.addTargetListener (&listener);
    own.manager.loadRecentTargets();

    std::vector<juce::String> expected;
    for (const auto& name : GetParam().loaded)
        expected.push_back (juce::String (own.dir.path() + "/") + name);
    EXPECT_THAT (own.manager.getRecentTargets(), ElementsAreArray (expected));
    // Loading tells each listener once, with recent.
    EXPECT_THAT (listener.own, ElementsAre ("recent"));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RecentTargetLoading,
    ::testing::Values (
        LoadCase { "CaseDuplicateAndDeletedFileLoadAsOne",
                   { "a.HVTarget", "-deleted.HVTarget", "A.HVTARGET", "b.HVTarget" },
                   { "a.HVTarget", "b.HVTarget" } },
        LoadCase { "EmptyStringEndsTheList", { "a.HVTarget", "", "b.HVTarget" }, { "a.HVTarget" } },
        LoadCase { "AFolderIsDropped", { "+folder.HVTarget", "a.HVTarget" }, { "a.HVTarget" } },
        LoadCase { "TwelveAllLoad",
                   { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" },
                   { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (RecentTargetFile, TwelveLoadedAreTenAfterTheNextAdditionAndInTheFile)
{
    OwnManager own;
    std::vector<juce::String> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back (own.existing (juce::String (i) + ".HVTarget"));
    writeText (own.listFile(), listBytes (twelve));
    own.manager.loadRecentTargets();
    ASSERT_EQ (own.manager.getRecentTargets().size(), 12u);

    // Re-adding the sixth entry moves it to the front and trims the list to ten. The saved file
    // then parses back to ten paths.
    own.manager.addRecentTarget (twelve[5]);
    ASSERT_EQ (own.manager.getRecentTargets().size(), 10u);
    EXPECT_EQ (own.manager.getRecentTargets()[0], twelve[5]);
    ASSERT_TRUE (own.manager.saveRecentTargets());
    EXPECT_EQ (parseRecentTargetList (reinterpret_cast<const uint8_t*> (readText (own.listFile()).data()),
                                      readText (own.listFile()).size())
                   .size(),
               10u);
}

TEST (RecentTargetFile, AMissingFileLeavesTheListAndTellsNobody)
{
    OwnManager own;
    // This sets up a list in memory with no list file on disk.
    own.manager.addRecentTarget ("/t/a.HVTarget");
    RecordingListener listener;
    own.manager.addTargetListener (&listener);
    // Loading with no file leaves the list in memory as it was and sends no notification.
    own.manager.loadRecentTargets();
    EXPECT_THAT (own.manager.getRecentTargets(), ElementsAre ("/t/a.HVTarget"));
    EXPECT_THAT (listener.own, IsEmpty());

    // nor does a folder in its place
    own.listFile().createDirectory();
    own.manager.loadRecentTargets();
    EXPECT_THAT (own.manager.getRecentTargets(), ElementsAre ("/t/a.HVTarget"));
}

TEST (RecentTargetFile, ParsingTakesAnUnterminatedLastPathAndReplacesMalformedUtf8)
{
    // The last path has no zero byte and ends in the lead byte of a two-byte sequence.
    const std::string bytes = std::string ("/a") + '\0' + "/b\xC3";
    // The unterminated path is still taken, and the broken byte becomes the replacement character
    // U+FFFD. Null data with length 0 gives an empty list.
    EXPECT_THAT (parseRecentTargetList (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size()),
                 ElementsAre ("/a", juce::String::fromUTF8 ("/b\xEF\xBF\xBD")));
    EXPECT_THAT (parseRecentTargetList (nullptr, 0), IsEmpty());
    // an empty path would end the list early
    EXPECT_EQ (listBytes (paths ({ "/a", "", "/b" })), std::string ("/a") + '\0' + "/b" + '\0');
}

// --- Saving with the backup --------------------------------------------------------

TEST (RecentTargetSave, TheBackupHoldsThePreviousList)
{
    OwnManager own;
    own.manager.addRecentTarget ("/old.HVTarget");
    ASSERT_TRUE (own.manager.saveRecentTargets()); // no list yet: no backup either
    EXPECT_FALSE (own.backupFile().exists());
    const auto previous = readText (own.listFile());

    // The second save keeps the file's previous bytes in the .bak file, then writes the new list
    // with the newest path first.
    own.manager.addRecentTarget ("/new.HVTarget");
    ASSERT_TRUE (own.manager.saveRecentTargets());
    EXPECT_EQ (readText (own.backupFile()), previous);
    EXPECT_EQ (readText (own.listFile()), listBytes (paths ({ "/new.HVTarget", "/old.HVTarget" })));
}

TEST (RecentTargetSave, AFolderInEitherPlaceRefusesAndDeletesNothing)
{
    // Runs once with a folder at the list's path and once with one at the backup's path.
    for (const bool atBackup : { false, true })
    {
        SCOPED_TRACE (atBackup ? "folder at the backup" : "folder at the list");
        OwnManager own;
        own.manager.addRecentTarget ("/old.HVTarget");
        if (atBackup)
            ASSERT_TRUE (own.manager.saveRecentTargets());
        const auto folder = atBackup ? own.backupFile() : own.listFile();
        // keep.txt makes the place a non-empty folder. treeOf snapshots the whole folder, so the
        // check catches any file deleted, moved or added.
        writeText (folder.getChildFile ("keep.txt"), "kept");
        const auto before = treeOf (own.dir.file());

        own.manager.addRecentTarget ("/new.HVTarget");
        EXPECT_FALSE (own.manager.saveRecentTargets());
        EXPECT_EQ (treeOf (own.dir.file()), before);
    }
}

TEST (RecentTargetSave, AFailedWriteKeepsThePreviousListByteForByte)
{
    OwnManager own;
    own.manager.addRecentTarget ("/old.HVTarget");
    ASSERT_TRUE (own.manager.saveRecentTargets());
    const auto previous = readText (own.listFile());

    // Four hundred repeats of /deep add about 2000 bytes to the list, far past a limit only 100
    // bytes above the old file's size.
    own.manager.addRecentTarget (juce::String::repeatedString ("/deep", 400) + ".HVTarget");
    {
        // FileSizeLimit lowers the process's file size limit, which rlim_t sizes, and the test is
        // skipped where that cannot be done.
        FileSizeLimit limit ((rlim_t) previous.size() + 100);
        if (! limit.isApplied())
            GTEST_SKIP() << "cannot lower the file size limit";
        EXPECT_FALSE (own.manager.saveRecentTargets());
    }
    // The failed write must leave the old list byte for byte.
    EXPECT_EQ (readText (own.listFile()), previous);

    // and in a folder that cannot be written
    {
        // With the folder locked, no new file can be made beside the list either.
        Unwritable locked (own.listFile().getParentDirectory());
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable";
        EXPECT_FALSE (own.manager.saveRecentTargets());
    }
    EXPECT_EQ (readText (own.listFile()), previous);
}

// --- Listeners -----------------------------------------------------------------------

TEST (TargetListeners, EachOnceInRegistrationOrder)
{
    OwnManager own;
    std::vector<std::string> log;
    // Both listeners log into one shared vector under their own prefix, so the log shows the order
    // across listeners.
    RecordingListener first ("first", &log), second ("second", &log);
    own.manager.addTargetListener (&first);
    own.manager.addTargetListener (&second);
    // Adding first again does not register it twice, so each event is logged once per listener.
    own.manager.addTargetListener (&first);

    // Each notification reaches the listeners in registration order, first before second.
    own.manager.notifyTargetFileSaved ("/t.HVTarget");
    own.manager.notifyPackFileSaved ("/p.HVPack");
    EXPECT_THAT (log, ElementsAre ("first: targetSaved /t.HVTarget", "second: targetSaved /t.HVTarget",
                                   "first: packSaved /p.HVPack", "second: packSaved /p.HVPack"));

    log.clear();
    // After its removal, first hears nothing, and the addition reaches second alone as recent.
    own.manager.removeTargetListener (&first);
    own.manager.addRecentTarget ("/x");
    EXPECT_THAT (log, ElementsAre ("second: recent"));
}

TEST (TargetListeners, AListenerMayLeaveWhileItIsTold)
{
    OwnManager own;
    // Leaving removes itself from the manager inside its own callback.
    struct Leaving : RecordingListener
    {
        explicit Leaving (ReleaseManager& m) : manager (m) {}
        void recentTargetsChanged() override
        {
            RecordingListener::recentTargetsChanged();
            manager.removeTargetListener (this);
        }
        ReleaseManager& manager;
    } leaving (own.manager);
    RecordingListener after;
    own.manager.addTargetListener (&leaving);
    own.manager.addTargetListener (&after);

    // In the first round, leaving is told and removed, and after, registered later, is still told
    // in that same round. In the second round only after hears.
    own.manager.addRecentTarget ("/x");
    own.manager.addRecentTarget ("/y");
    EXPECT_THAT (leaving.own, ElementsAre ("recent"));
    EXPECT_THAT (after.own, ElementsAre ("recent", "recent"));
}

// --- Opening and creating (the program's manager) ------------------------------------

const char* const emptyTarget = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Target version=\"1.0.0\">\n    <Packs/>\n</Target>\n";

TEST (ReleaseTargets, OpeningANewerTargetChangesNothing)
{
    FreshReleaseManager manager;
    TempDir dir;
    const auto old = pathOf (dir.child ("old.HVTarget"));
    writeText (dir.child ("old.HVTarget"), emptyTarget);
    std::vector<juce::String> failed;
    // An older target is opened and made current first, so the test can show it survives the
    // failed open.
    ASSERT_EQ (manager->openTarget (old, failed), 0);
    ASSERT_THAT (failed, IsEmpty());

    const auto newer = pathOf (dir.child ("newer.HVTarget"));
    // This file claims version 1.1.0, newer than the 1.0.0 that emptyTarget carries.
    writeText (dir.child ("newer.HVTarget"), "<Target version=\"1.1.0\"><Packs/></Target>");
    RecordingListener listener;
    manager->addTargetListener (&listener);
    // openTarget returns -2 for the newer file and adds its path to failed. It leaves the current
    // target, the recent list and the listeners untouched.
    EXPECT_EQ (manager->openTarget (newer, failed), -2);
    EXPECT_THAT (failed, ElementsAre (newer));
    ASSERT_NE (manager->getCurrentTarget(), nullptr);
    EXPECT_EQ (manager->getCurrentTarget()->getPath(), old);
    EXPECT_THAT (manager->getRecentTargets(), ElementsAre (old));
    EXPECT_THAT (listener.own, IsEmpty());
    manager->removeTargetListener (&listener);
}

TEST (ReleaseTargets, OpeningMakesTheTargetCurrentAndFirstInTheList)
{
    FreshReleaseManager manager;
    TempDir dir;
    const auto path = pathOf (dir.child ("t.HVTarget"));
    writeText (dir.child ("t.HVTarget"), emptyTarget);
    manager->addRecentTarget ("/other.HVTarget");
    // The current target's index in the recent list is -1 while no target is open.
    EXPECT_EQ (manager->currentTargetRecentIndex(), -1);

    RecordingListener listener;
    manager->addTargetListener (&listener);
    std::vector<juce::String> failed;
    ASSERT_EQ (manager->openTarget (path, failed), 0);
    // Opening tells listeners recent before target.
    EXPECT_THAT (listener.own, ElementsAre ("recent", "target"));
    EXPECT_EQ (manager->getCurrentTarget()->getPath(), path);
    EXPECT_THAT (manager->getRecentTargets(), ElementsAre (path, "/other.HVTarget"));
    EXPECT_EQ (manager->currentTargetRecentIndex(), 0);

    // Adding a path in front shifts the current target's index to 1, so the index follows the
    // list.
    manager->addRecentTarget ("/third.HVTarget");
    EXPECT_EQ (manager->currentTargetRecentIndex(), 1);
    manager->removeTargetListener (&listener);
}

TEST (ReleaseTargets, CreatingSavesFirstWhenAsked)
{
    FreshReleaseManager manager;
    TempDir dir;
    const auto made = pathOf (dir.child ("made.HVTarget"));
    RecordingListener listener;
    manager->addTargetListener (&listener);
    // With saving asked for, the file is written before the target becomes current, so listeners
    // hear targetSaved, then recent, then target. The file then holds exactly the emptyTarget
    // text.
    ASSERT_EQ (manager->createTarget (made, true), 0);
    EXPECT_EQ (readText (dir.child ("made.HVTarget")), emptyTarget);
    EXPECT_THAT (listener.own, ElementsAre ("targetSaved " + made.toStdString(), "recent", "target"));

    // a folder that cannot be written: -1, the current target stays
    writeText (dir.child ("locked/keep.txt"), "kept");
    {
        Unwritable locked (dir.child ("locked"));
        if (! locked.isApplied())
            GTEST_SKIP() << "cannot make a folder unwritable";
        // createTarget returns -1 when the folder cannot be written. made stays current, and no
        // file is made.
        EXPECT_EQ (manager->createTarget (pathOf (dir.child ("locked/new.HVTarget")), true), -1);
    }
    EXPECT_EQ (manager->getCurrentTarget()->getPath(), made);
    EXPECT_FALSE (dir.child ("locked/new.HVTarget").exists());

    // without saving, the target becomes current with no file
    const auto unsaved = pathOf (dir.child ("unsaved.HVTarget"));
    // Without saving, the call still returns 0 and switches the current target.
    ASSERT_EQ (manager->createTarget (unsaved, false), 0);
    EXPECT_EQ (manager->getCurrentTarget()->getPath(), unsaved);
    EXPECT_FALSE (dir.child ("unsaved.HVTarget").exists());
    manager->removeTargetListener (&listener);
}

TEST (ReleaseTargets, ASaveOnAWorkerReachesTheListenersOnThatWorkerInOrder)
{
    FreshReleaseManager manager;
    TempDir dir;
    std::vector<std::string> log;
    RecordingListener first ("first", &log), second ("second", &log);
    manager->addTargetListener (&first);
    manager->addTargetListener (&second);

    // This target is never opened through the manager, yet its save reaches the listeners of the
    // program's manager.
    ReleaseTarget target (pathOf (dir.child ("t.HVTarget")));
    std::thread::id worker;
    std::thread job ([&] {
        worker = std::this_thread::get_id();
        target.save();
    });
    // join makes worker and the log safe to read on this thread.
    job.join();

    const auto saved = "targetSaved " + target.getPath().toStdString();
    EXPECT_THAT (log, ElementsAre ("first: " + saved, "second: " + saved));
    // Each listener is called once, on the worker thread that saved.
    EXPECT_THAT (first.threads, ElementsAre (worker));
    EXPECT_THAT (second.threads, ElementsAre (worker));
    manager->removeTargetListener (&first);
    manager->removeTargetListener (&second);
}

TEST (ReleaseTargets, TheProgramsManagerKeepsItsDataFromOneRunToTheNext)
{
    FreshReleaseManager manager;
    TempDir dir;
    const auto target = pathOf (dir.child ("t.HVTarget"));
    writeText (dir.child ("t.HVTarget"), emptyTarget);
    manager->addRecentTarget (target);
    manager->putTargetSize ({ target, 1234, 5678 });
    manager->putPackSize ({ "/p.HVPack", 42, 99 });

    // Deleting the instance and getting it again gives a new manager that has the recent list and
    // both size lists back but no current target.
    ReleaseManager::deleteInstance();
    EXPECT_FALSE (ReleaseManager::exists());
    auto* again = ReleaseManager::getInstance();
    EXPECT_THAT (again->getRecentTargets(), ElementsAre (target));
    EXPECT_THAT (again->getTargetSizes(), ElementsAre (SizeCalItem { target, 1234, 5678 }));
    EXPECT_THAT (again->getPackSizes(), ElementsAre (SizeCalItem { "/p.HVPack", 42, 99 }));
    EXPECT_EQ (again->getCurrentTarget(), nullptr);
}
} // namespace
