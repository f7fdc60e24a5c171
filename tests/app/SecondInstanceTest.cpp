// Real copies of the editor: one copy per user, not per machine. A second copy
// of the same user hands its file to the first and ends; copies of other users
// (other HOMEs) run side by side.
#include "EditorProcess.h"
#include "support/MessagePump.h"
#include "support/TempDir.h"

#include <csignal>
#include <gtest/gtest.h>

using hvtest::EditorProcess;

namespace
{
constexpr int startTimeoutMs = 20000;

juce::File makeHome (const hvtest::TempDir& dir, const juce::String& name)
{
    const auto home = dir.child (name);
    home.createDirectory();
    return home;
}
} // namespace

#define HV_NEEDS_DISPLAY()                                                                                             \
    if (! hvtest::hasDisplay())                                                                                        \
    GTEST_SKIP() << "needs a display (run under xvfb-run)"

TEST (SecondInstance, HandsItsFileToTheRunningCopyAndEnds)
{
    HV_NEEDS_DISPLAY();
    hvtest::TempDir dir;
    const auto home = makeHome (dir, "home");
    const auto song = dir.child ("my song.arp");
    song.create();

    // Another user's copy runs all along: it must not count.
    EditorProcess bystander (makeHome (dir, "other-home"), dir.child ("bystander.log"));
    ASSERT_TRUE (bystander.waitUntilListening (startTimeoutMs)) << bystander.log();

    EditorProcess first (home, dir.child ("first.log"));
    ASSERT_TRUE (first.waitUntilListening (startTimeoutMs)) << first.log();
    ASSERT_TRUE (first.waitForMainWindow (startTimeoutMs)) << first.log();

    // The plain start registered the document types for the desktop.
    const auto entry = home.getChildFile (".local/share/applications/halvane.desktop");
    EXPECT_TRUE (entry.loadFileAsString().contains ("Exec=\"" + juce::File (HV_APP_PATH).getFullPathName() + "\" %f"))
        << entry.loadFileAsString();
    EXPECT_TRUE (home.getChildFile (".local/share/mime/packages/halvane.xml").existsAsFile());
    EXPECT_TRUE (first.applicationFolder().getChildFile ("registry.xml").existsAsFile());

    // Started from another folder with a relative path, as a file manager might.
    EditorProcess second (home, dir.child ("second.log"), { "my song.arp", true, dir.file() });
    EXPECT_TRUE (second.waitForExit (startTimeoutMs));
    EXPECT_TRUE (second.exitedWith (0)) << second.log();

    const auto expected = "open request from another copy: " + song.getFullPathName();
    EXPECT_TRUE (hvtest::waitFor ([&] { return first.log().contains (expected); }, 10000)) << first.log();
    EXPECT_TRUE (first.isRunning()) << "the first copy must keep running";
    EXPECT_TRUE (bystander.isRunning());
    EXPECT_FALSE (bystander.log().contains ("open request")) << bystander.log();
}

TEST (SecondInstance, CopiesOfTwoUsersRunSideBySideAndEachEndsWhenItsWindowCloses)
{
    HV_NEEDS_DISPLAY();
    hvtest::TempDir dir;
    EditorProcess a (makeHome (dir, "a"), dir.child ("a.log"));
    EditorProcess b (makeHome (dir, "b"), dir.child ("b.log"));
    ASSERT_TRUE (a.waitForMainWindow (startTimeoutMs)) << a.log();
    ASSERT_TRUE (b.waitForMainWindow (startTimeoutMs)) << b.log();
    EXPECT_TRUE (a.waitUntilListening (1000));
    EXPECT_TRUE (b.waitUntilListening (1000));

    ASSERT_TRUE (a.closeMainWindow());
    EXPECT_TRUE (a.waitForExit (10000));
    EXPECT_TRUE (a.exitedWith (0)) << a.log();
    EXPECT_TRUE (b.isRunning()) << "closing one user's copy leaves the other's running";

    ASSERT_TRUE (b.closeMainWindow());
    EXPECT_TRUE (b.waitForExit (10000));
    EXPECT_TRUE (b.exitedWith (0)) << b.log();
}

TEST (SecondInstance, ACopyThatWasKilledLeavesNothingThatStopsTheNextOne)
{
    HV_NEEDS_DISPLAY();
    hvtest::TempDir dir;
    const auto home = makeHome (dir, "home");
    {
        EditorProcess killed (home, dir.child ("killed.log"));
        ASSERT_TRUE (killed.waitUntilListening (startTimeoutMs)) << killed.log();
    } // killed without a chance to clean up: its socket file stays behind
    ASSERT_TRUE (home.getChildFile (".config/Halvane/instance/channel").exists());

    EditorProcess next (home, dir.child ("next.log"));
    ASSERT_TRUE (next.waitForMainWindow (startTimeoutMs)) << next.log();
    EXPECT_TRUE (next.isRunning()) << next.log();

    // It is the running copy now: a later one hands its file to it.
    const auto song = dir.child ("song.arp");
    song.create();
    EditorProcess later (home, dir.child ("later.log"), { song.getFullPathName(), true, {} });
    EXPECT_TRUE (later.waitForExit (startTimeoutMs));
    EXPECT_TRUE (later.exitedWith (0)) << later.log();
    EXPECT_TRUE (hvtest::waitFor ([&] { return next.log().contains ("open request from another copy: " + song.getFullPathName()); },
                                  10000))
        << next.log();
}

TEST (SecondInstance, WithoutADisplayTheEditorSaysSoAndFails)
{
    hvtest::TempDir dir;
    EditorProcess editor (dir.file(), dir.child ("nodisplay.log"), { {}, false, {} });
    ASSERT_TRUE (editor.started());
    ASSERT_TRUE (editor.waitForExit (10000));
    EXPECT_FALSE (editor.exitedWith (0));
    EXPECT_TRUE (editor.log().contains ("no display")) << editor.log();
}
