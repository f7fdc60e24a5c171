// The application object: the quit question, an orderly exit through the
// window's close, and the start with a file.
#include "EditorProcess.h"
#include "app/HalvaneApplication.h"
#include "app/MainComponent.h"
#include "controls/ControlTestSupport.h"
#include "shared/PageState.h"
#include "support/TempDir.h"
#include "voice/model/VoiceManager.h"

#include <gtest/gtest.h>

using namespace hvtest;

namespace
{
constexpr int startTimeoutMs = 20000;

class QuitQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "the question box needs a display (run under xvfb-run)";
        currentMainPage = 0;
        styleModified = arpModified = false;
        main = std::make_unique<MainComponent>();
    }
    void TearDown() override
    {
        closeAllAlertWindows();
        if (auto* voice = getCurrentVoice(); voice != nullptr)
            voice->common[panByte] = 64;
        styleModified = arpModified = false;
        main.reset();
        pumpMessages (20);
    }

    void ask() { HalvaneApplication::askToQuit (main.get(), [this] { ++quits; }); }

    static constexpr size_t panByte = 9;
    std::unique_ptr<MainComponent> main;
    int quits = 0;
};
} // namespace

TEST_F (QuitQuestion, WithoutUnsavedWorkQuitsAtOnce)
{
    ask();
    EXPECT_EQ (quits, 1);
    pumpMessages (50);
    EXPECT_EQ (openAlertWindow(), nullptr);
}

TEST_F (QuitQuestion, UnsavedWorkAsksAndNoKeepsTheEditorAsItWas)
{
    main->setPage (3);
    getCurrentVoice()->common[panByte] = 10; // an edit nobody saved
    ASSERT_TRUE (main->hasUnsavedWork());

    ask();
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    auto* box = openAlertWindow();
    EXPECT_EQ (box->getName(), tr ("Confirm"));
    EXPECT_EQ (box->getDescription(), tr ("Confirm") + ". " + tr ("File_Not_Save")); // title and message
    EXPECT_EQ (alertButtonCaptions (*box), juce::StringArray (tr ("YES"), tr ("NO")));

    alertButton (*box, tr ("NO"))->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() == nullptr; }));
    pumpMessages (50);
    EXPECT_EQ (quits, 0);
    EXPECT_EQ (currentMainPage, 3);
    EXPECT_EQ (getCurrentVoice()->common[panByte], 10);
    EXPECT_TRUE (main->hasUnsavedWork());

    // Asked again, "YES" ends it.
    ask();
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    alertButton (*openAlertWindow(), tr ("YES"))->triggerClick();
    EXPECT_TRUE (pumpUntil ([this] { return quits == 1; }));
}

TEST_F (QuitQuestion, AnUnsavedStyleOrArpeggioAsksToo)
{
    for (bool* flag : { &styleModified, &arpModified })
    {
        *flag = true;
        ask();
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
        alertButton (*openAlertWindow(), tr ("NO"))->triggerClick();
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() == nullptr; }));
        *flag = false;
    }
    EXPECT_EQ (quits, 0);
}

TEST (EditorExit, ClosingTheWindowEndsItInOrderAndWritesTheFolderSettings)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempDir dir;
    const auto home = dir.child ("home");
    home.createDirectory();
    EditorProcess editor (home, dir.child ("editor.log"));
    ASSERT_TRUE (editor.waitForMainWindow (startTimeoutMs)) << editor.log();
    const auto settings = editor.applicationFolder().getChildFile ("defaultPaths");
    EXPECT_FALSE (settings.exists()) << "nothing changed a folder: only the exit writes it";

    ASSERT_TRUE (editor.closeMainWindow());
    ASSERT_TRUE (editor.waitForExit (10000)) << editor.log();
    EXPECT_TRUE (editor.exitedWith (0)) << editor.log();
    EXPECT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (settings.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        << settings.loadFileAsString();
    // Everything it made is released on the way out.
    EXPECT_FALSE (editor.log().contains ("Leaked objects")) << editor.log();
    EXPECT_FALSE (editor.log().contains ("JUCE Assertion")) << editor.log();
    EXPECT_FALSE (editor.channel().exists()) << editor.log();
}

TEST (EditorStart, AStartWithAFileNeverRegistersTheDocumentTypes)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempDir dir;
    const auto home = dir.child ("home");
    home.createDirectory();
    const auto song = dir.child ("song.mid"); // a kind no page opens: nothing to answer
    song.create();
    EditorProcess editor (home, dir.child ("editor.log"), { song.getFullPathName(), true, {} });
    ASSERT_TRUE (editor.waitForMainWindow (startTimeoutMs)) << editor.log();

    EXPECT_FALSE (editor.applicationFolder().getChildFile ("registry.xml").exists());
    EXPECT_FALSE (home.getChildFile (".local/share/applications/halvane.desktop").exists());
    EXPECT_FALSE (home.getChildFile (".local/share/mime/packages/halvane.xml").exists());

    ASSERT_TRUE (editor.closeMainWindow());
    EXPECT_TRUE (editor.waitForExit (10000));
    EXPECT_TRUE (editor.exitedWith (0)) << editor.log();
}
