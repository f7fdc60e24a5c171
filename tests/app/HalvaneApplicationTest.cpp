// The application object: the quit question, an orderly exit through the
// window's close, and the start with a file.
#include "EditorProcess.h"
#include "app/HalvaneApplication.h"
#include "app/MainComponent.h"
#include "arpeggio/ArpLayer.h"
#include "arpeggio/core/ArpFile.h"
#include "controls/ControlTestSupport.h"
#include "shared/PageState.h"
#include "support/TempDir.h"
#include "voice/model/VoiceManager.h"

#include <gtest/gtest.h>

using namespace hvtest;

namespace
{
// Time in milliseconds that a real copy is given to map its main window; both process tests below
// use it.
constexpr int startTimeoutMs = 20000;

// Drives HalvaneApplication::askToQuit against a fresh MainComponent and counts the quit
// callback's runs, so a test can tell quitting (one run) from staying (none).
class QuitQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The question may show an alert box, which cannot open without a display.
        if (! hasDisplay())
            GTEST_SKIP() << "the question box needs a display (run under xvfb-run)";
        // The page number and the two modified flags are globals that outlive a test, so they are
        // reset before the component is built from them.
        currentMainPage = 0;
        styleModified = arpModified = false;
        main = std::make_unique<MainComponent>();
    }
    void TearDown() override
    {
        // Closes any box a failed assertion left open, then puts the shared current voice's pan
        // byte back to 64 so the next test starts without an unsaved edit.
        closeAllAlertWindows();
        if (auto* voice = getCurrentVoice(); voice != nullptr)
            voice->common[panByte] = 64;
        styleModified = arpModified = false;
        main.reset();
        // Lets messages posted while the component was destroyed run now rather than during the
        // next test.
        pumpMessages (20);
    }

    void ask() { HalvaneApplication::askToQuit (main.get(), [this] { ++quits; }); }

    // Index of the pan byte in the voice's common data: writing 10 makes an unsaved edit, and
    // TearDown writes 64 back.
    static constexpr size_t panByte = 9;
    std::unique_ptr<MainComponent> main;
    int quits = 0;
};
} // namespace

TEST_F (QuitQuestion, WithoutUnsavedWorkQuitsAtOnce)
{
    // With nothing unsaved, the callback runs inside askToQuit itself: quits is already 1 before
    // any message is pumped.
    ask();
    EXPECT_EQ (quits, 1);
    pumpMessages (50);
    // Pumping afterwards confirms that no question box appeared later either.
    EXPECT_EQ (openAlertWindow(), nullptr);
}

TEST_F (QuitQuestion, UnsavedWorkAsksAndNoKeepsTheEditorAsItWas)
{
    // Page 3 shows the voice page; it is checked again after "NO" to prove the question leaves the
    // page alone.
    main->setPage (3);
    getCurrentVoice()->common[panByte] = 10; // an edit nobody saved
    ASSERT_TRUE (main->hasUnsavedWork());

    ask();
    // The box opens asynchronously, so messages are pumped until it exists.
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    auto* box = openAlertWindow();
    EXPECT_EQ (box->getName(), tr ("Confirm"));
    // Title and message: the question, and the document it is about.
    EXPECT_EQ (box->getDescription(), tr ("Confirm") + ". " + tr ("File_Not_Save") + "\n\n"
                                          + tr ("Quit_Unsaved_Documents") + "\n" + tr ("Main_Menu_Voice"));
    // Exactly two buttons, "YES" first and then "NO".
    EXPECT_EQ (alertButtonCaptions (*box), juce::StringArray (tr ("YES"), tr ("NO")));

    // "NO" must leave everything as it was: no quit, the same page, the edit still at 10 and still
    // counted as unsaved.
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
    // With "YES" the callback runs only once messages are pumped, so the check waits for it.
    EXPECT_TRUE (pumpUntil ([this] { return quits == 1; }));
}

TEST_F (QuitQuestion, AnUnsavedStyleOrArpeggioAsksToo)
{
    // Each flag is set on its own and cleared after its round, so each question is caused by just
    // that one document.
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

// One row per mix of unsaved documents, with the page-name keys that the question must list; the
// expected order is style, arpeggio, voice.
struct UnsavedCase
{
    const char* name;
    bool style, arpeggio, voice;
    std::vector<const char*> pages; // named in the question, in this order
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo (const UnsavedCase& c, std::ostream* os) { *os << c.name; }

class QuitQuestionNames : public QuitQuestion, public ::testing::WithParamInterface<UnsavedCase>
{
};

// With every page counting, the question says which documents hold the work,
// whatever page is shown.
TEST_P (QuitQuestionNames, TheQuestionNamesEachUnsavedDocument)
{
    const auto& c = GetParam();
    // Page 4 shows none of the three documents, so the names cannot come from the shown page.
    main->setPage (4);
    styleModified = c.style;
    arpModified = c.arpeggio;
    if (c.voice)
        getCurrentVoice()->common[panByte] = 10;

    juce::StringArray expected;
    for (const char* key : c.pages)
        expected.add (tr (key));
    // For voice_and_arpeggio, the list is the arpeggio name and then the voice name, and the box
    // joins them with "\n" after the Quit_Unsaved_Documents line.
    EXPECT_EQ (main->unsavedDocuments(), expected);

    ask();
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    EXPECT_EQ (openAlertWindow()->getDescription(), tr ("Confirm") + ". " + tr ("File_Not_Save") + "\n\n"
                                                          + tr ("Quit_Unsaved_Documents") + "\n"
                                                          + expected.joinIntoString ("\n"));
    alertButton (*openAlertWindow(), tr ("NO"))->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() == nullptr; }));
    EXPECT_EQ (quits, 0);
}

// The last argument names each instance after its case, such as ".../all_three".
INSTANTIATE_TEST_SUITE_P (
    Documents, QuitQuestionNames,
    ::testing::Values (UnsavedCase { "style", true, false, false, { "Main_Menu_Style" } },
                       UnsavedCase { "arpeggio", false, true, false, { "Main_Menu_Arpeggio" } },
                       UnsavedCase { "voice", false, false, true, { "Main_Menu_Voice" } },
                       UnsavedCase { "voice_and_arpeggio", false, true, true, { "Main_Menu_Arpeggio", "Main_Menu_Voice" } },
                       UnsavedCase { "all_three", true, true, true,
                                     { "Main_Menu_Style", "Main_Menu_Arpeggio", "Main_Menu_Voice" } }),
    [] (const auto& info) { return std::string (info.param.name); });

// Writes an 8-step arpeggio with one note in step 0 and opens it from disk; the open itself sets
// arpModified, and the document is then named with the page name followed by ": Riff.arp".
TEST_F (QuitQuestion, ADocumentFromAFileIsNamedWithTheFile)
{
    TempDir dir;
    ArpData data;
    data.parameters.stepCount = 8;
    data.steps[0].noteMask.set (1);
    const auto bytes = writeArpFile (data);
    const auto file = dir.child ("Riff.arp");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ASSERT_TRUE (main->getArpeggioPage()->openFile (file.getFullPathName(), false));
    ASSERT_TRUE (arpModified);

    EXPECT_EQ (main->unsavedDocuments(), juce::StringArray (tr ("Main_Menu_Arpeggio") + ": Riff.arp"));
}

// Runs a real copy with an empty HOME, closes its window the way a window manager does, and checks
// the exit code, the settings file written at exit, the log and the channel file.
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
    // Before any exit the defaultPaths file must not exist, so finding it afterwards shows that
    // the exit wrote it.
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
    // An orderly exit removes the channel file that a running copy listens on.
    EXPECT_FALSE (editor.channel().exists()) << editor.log();
}

TEST (EditorStart, AStartWithAFileNeverRegistersTheDocumentTypes)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempDir dir;
    const auto home = dir.child ("home");
    home.createDirectory();
    // A .mid file is chosen because no page opens it, so no box waits for an answer before the
    // window can close.
    const auto song = dir.child ("song.mid"); // a kind no page opens: nothing to answer
    song.create();
    // The options are the file as the command line, a display, and the test's own folder to start
    // in.
    EditorProcess editor (home, dir.child ("editor.log"), { song.getFullPathName(), true, {} });
    ASSERT_TRUE (editor.waitForMainWindow (startTimeoutMs)) << editor.log();

    // These are the three files that a plain start writes when it registers the document types;
    // none of them may appear after a start with a file.
    EXPECT_FALSE (editor.applicationFolder().getChildFile ("registry.xml").exists());
    EXPECT_FALSE (home.getChildFile (".local/share/applications/halvane.desktop").exists());
    EXPECT_FALSE (home.getChildFile (".local/share/mime/packages/halvane.xml").exists());

    ASSERT_TRUE (editor.closeMainWindow());
    EXPECT_TRUE (editor.waitForExit (10000));
    EXPECT_TRUE (editor.exitedWith (0)) << editor.log();
}
