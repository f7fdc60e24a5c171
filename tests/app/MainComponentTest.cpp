/*
 * Tests MainComponent in the test process: how it switches pages and runs its enter and leave
 * hooks, its page buttons and their captions, which unsaved documents count at quit, how broadcast
 * messages and command-line paths open files by extension, how device names become export names,
 * guarded voice opening, and the side bar and device button as they are drawn. Each test builds a
 * new component after resetting the global page number and modified flags, and every hook string
 * the component reports is collected in hooks. Tests that need real boxes or windows skip when
 * there is no display.
 */
#include "app/MainComponent.h"
#include "arpeggio/ArpLayer.h"
#include "controls/ControlTestSupport.h"
#include "device/DeviceVoiceTable.h"
#include "release/ui/PackFileListLayer.h"
#include "shared/FolderSettings.h"
#include "shared/PageState.h"
#include "style/editor/StyleLayer.h"
#include "support/KeyboardRig.h"
#include "support/MessagePump.h"
#include "support/TempDir.h"
#include "voice/editor/VoiceLayer.h"
#include "voice/model/VoiceManager.h"

#include <gtest/gtest.h>

namespace
{
// Shared fixture: one fresh MainComponent per test, with its page hooks recorded in order.
class MainComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        currentMainPage = 0;
        styleModified = arpModified = false;
        main = std::make_unique<MainComponent>();
        // Each hook arrives as a string such as "enter 3" or "leave 4".
        main->onPageHook = [this] (const juce::String& h) { hooks.add (h); };
    }
    void TearDown() override
    {
        // Boxes are closed only when there is a display, because the tests that open them skip
        // without one.
        if (hvtest::hasDisplay())
            hvtest::closeAllAlertWindows();
        main.reset();
        hvtest::pumpMessages (20);
    }

    // Returns the single visible page of the four, or nullptr if none is visible; a second visible
    // page fails the test instead of being returned.
    juce::Component* shownPage() const
    {
        juce::Component* pages[] = { main->getStylePage(), main->getArpeggioPage(), main->getVoicePage(),
                                     main->getReleasePage() };
        juce::Component* shown = nullptr;
        for (auto* p : pages)
            if (p->isVisible())
            {
                EXPECT_EQ (shown, nullptr) << "more than one page visible";
                shown = p;
            }
        return shown;
    }

    std::unique_ptr<MainComponent> main;
    juce::StringArray hooks;
};
} // namespace

TEST_F (MainComponentTest, StartsOnTheStylePage)
{
    // SetUp set the page to 0, yet the new component starts on page 1: the style page is shown,
    // its button is toggled, and the size is 1280 by 680.
    EXPECT_EQ (currentMainPage, 1);
    EXPECT_EQ (shownPage(), main->getStylePage());
    EXPECT_TRUE (main->getPageButton (1)->getToggleState());
    EXPECT_EQ (main->getWidth(), 1280);
    EXPECT_EQ (main->getHeight(), 680);
}

// Going from page 1 to 3 records only "enter 3", and going from 4 to 2 records only "leave 4". So,
// by the expected list, page 1 runs neither hook and page 2 runs only its leave hook, while pages
// 3 and 4 run both.
TEST_F (MainComponentTest, SwitchingRunsLeaveBeforeEnterAndTogglesOneButton)
{
    main->setPage (3);
    main->setPage (4);
    main->setPage (2);
    main->setPage (3);
    main->setPage (1);

    EXPECT_EQ (hooks, juce::StringArray ({ "enter 3", "leave 3", "enter 4", "leave 4", "leave 2", "enter 3",
                                           "leave 3" }));
    EXPECT_EQ (currentMainPage, 1);
    EXPECT_EQ (shownPage(), main->getStylePage());
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ (main->getPageButton (p)->getToggleState(), p == 1) << p;
}

// Setting the page that is already shown must run no hook and keep that page visible.
TEST_F (MainComponentTest, ShowingThePageShownRunsNoHook)
{
    main->setPage (3);
    hooks.clear();
    main->setPage (3);
    EXPECT_TRUE (hooks.isEmpty());
    EXPECT_EQ (shownPage(), main->getVoicePage());
}

// The order 2, 4, 3, 1 makes every click change the page, and the last click returns to the
// starting page.
TEST_F (MainComponentTest, PageButtonsSwitchPages)
{
    const std::pair<int, juce::Component*> cases[] = { { 2, main->getArpeggioPage() },
                                                        { 4, main->getReleasePage() },
                                                        { 3, main->getVoicePage() },
                                                        { 1, main->getStylePage() } };
    for (const auto& [page, component] : cases)
    {
        main->getPageButton (page)->triggerClick();
        // page is copied into the lambda because, before C++20, a lambda cannot capture a
        // structured binding.
        hvtest::pumpUntil ([&, page = page] { return currentMainPage == page; }, 1000);
        EXPECT_EQ (currentMainPage, page);
        EXPECT_EQ (shownPage(), component);
    }
}

// Every caption starts 60 pixels from the left and 1 pixel from the top of its button.
TEST_F (MainComponentTest, PageCaptionsStartSixtyPixelsInAndFollowTheLanguage)
{
    for (int page = 1; page <= 4; ++page)
    {
        auto* button = main->getPageButton (page);
        EXPECT_EQ (button->getCaptionArea().getX(), 60) << page;
        EXPECT_EQ (button->getCaptionArea().getY(), 1) << page;
    }
    const auto saved = LanguageManager::getInstance()->getLanguage();
    // Switches to the other language (2 unless 2 is in use, then 1) so the texts must change, and
    // restores the saved language at the end.
    LanguageManager::getInstance()->setLanguage (saved == 2 ? 1 : 2);
    // Paints the component once after the switch, before its texts are read.
    main->createComponentSnapshot (main->getLocalBounds());
    EXPECT_EQ (main->getPageButton (1)->getText(), LanguageManager::getInstance()->translate ("Main_Menu_Style"));
    EXPECT_EQ (main->getDeviceButton()->getText(), LanguageManager::getInstance()->translate ("Device"));
    LanguageManager::getInstance()->setLanguage (saved);
}

// An unsaved arpeggio counts whichever page is shown, and an unsaved style counts even while page
// 4 is shown.
TEST_F (MainComponentTest, AnyPageWithUnsavedWorkCountsAtQuit)
{
    EXPECT_FALSE (main->hasUnsavedWork());
    arpModified = true;
    for (int page : { 1, 2, 3, 4 })
    {
        main->setPage (page);
        EXPECT_TRUE (main->hasUnsavedWork()) << page;
    }
    arpModified = false;
    styleModified = true;
    main->setPage (4);
    EXPECT_TRUE (main->hasUnsavedWork());
}

// A broadcast is "Halvane/" followed by a quoted absolute path; any other prefix is ignored, and
// an .arp file opens on page 2.
TEST_F (MainComponentTest, BroadcastWithoutTheApplicationPrefixIsIgnored)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("song.arp");
    file.create();
    main->actionListenerCallback ("Other/\"" + file.getFullPathName() + "\"");
    EXPECT_EQ (currentMainPage, 1);
    main->actionListenerCallback ("Halvane/\"" + file.getFullPathName() + "\"");
    EXPECT_EQ (currentMainPage, 2);
}

// An unquoted path, a relative path and a path in a missing folder are all rejected, so the page
// stays at 1.
TEST_F (MainComponentTest, BroadcastWithARelativeOrMissingPathOpensNothing)
{
    main->actionListenerCallback ("Halvane/song.arp");
    main->actionListenerCallback ("Halvane/\"relative/song.arp\"");
    main->actionListenerCallback ("Halvane/\"/no/such/folder/song.arp\"");
    EXPECT_EQ (currentMainPage, 1);
}

struct OpenCase
{
    const char* name;
    // The page expected after the open; 0 means the page set before the open stays.
    int page; // 0: nothing opens
    bool needsWindow;
    // When set, the test expects the page's own "version too high" error box.
    bool pageCannotReadYet = false; // its page is not built yet and says so
};

void PrintTo (const OpenCase& c, std::ostream* os) { *os << c.name; }

class MainComponentOpenFile : public MainComponentTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P (MainComponentOpenFile, DispatchesByExtension)
{
    const auto& c = GetParam();
    // Only the kinds that open a progress window or a release job need a display.
    if (c.needsWindow && ! hvtest::hasDisplay())
        GTEST_SKIP() << "opening a voice shows a progress window: needs a display";

    hvtest::TempDir dir;
    const auto file = dir.child (c.name);
    file.create();
    main->setPage (2);
    hooks.clear();

    // The path is quoted, as a command line passes it.
    main->openFile ("\"" + file.getFullPathName() + "\"");

    // A kind that nothing opens leaves page 2, which was set before the open, in place.
    EXPECT_EQ (currentMainPage, c.page == 0 ? 2 : c.page);
    // An empty voice file fails to open: its job ends with a warning box.
    EXPECT_TRUE (hvtest::pumpUntil ([] { return ! VoiceWaitingWindow::isBusy(); }));
    // A target opens through a release job; an empty file fails with a warning.
    EXPECT_TRUE (hvtest::pumpUntil ([] { return ! ReleaseJobActivity::isJobRunning(); }));
    // Gives boxes that follow the finished jobs time to open before they are checked.
    hvtest::pumpMessages (150);
    if (c.pageCannotReadYet)
    {
        auto* box = hvtest::openAlertWindow();
        ASSERT_NE (box, nullptr) << "the page says it cannot read the file";
        EXPECT_EQ (box->getDescription(), hvtest::tr ("Error") + ". " + hvtest::tr ("File_Version_Too_High_Hint"));
    }
    else if (c.page == 0 && hvtest::hasDisplay())
    {
        EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    }
    hvtest::closeAllAlertWindows();
}

// Extensions match in any letter case, as the .sty, .HVTarget and .voi rows show. "dir.voi/a.txt"
// is a .txt file inside a folder named dir.voi, so only the file's own extension counts.
INSTANTIATE_TEST_SUITE_P (Extensions, MainComponentOpenFile,
                          ::testing::Values (OpenCase { "a.sty", 1, false }, OpenCase { "a.STY", 1, false },
                                             OpenCase { "a.HVTarget", 4, true },
                                             OpenCase { "a.hvtarget", 4, true },
                                             OpenCase { "a.HVTARGET", 4, true },
                                             OpenCase { "a.arp", 2, false },
                                             OpenCase { "a.voi", 3, true }, OpenCase { "a.VOI", 3, true },
                                             OpenCase { "a.kit", 3, true }, OpenCase { "a.kpt", 3, true },
                                             OpenCase { "a.vpi", 3, true }, OpenCase { "a.mid", 0, false },
                                             OpenCase { "noextension", 0, false },
                                             OpenCase { "dir.voi/a.txt", 0, false }));

// An empty command line changes no page and runs no hook.
TEST_F (MainComponentTest, AnEmptyCommandLineOpensNothing)
{
    main->openFile ({});
    EXPECT_EQ (currentMainPage, 1);
    EXPECT_TRUE (hooks.isEmpty());
}

TEST (MainComponentExport, DeviceNamesCannotChooseWhereFilesGo)
{
    // Separators, drive colons, control characters and the characters ?<>|*" become underscores, a
    // leading dot is dropped, and an empty name becomes "Halvane".
    const std::pair<const char*, const char*> cases[] = {
        { "PSR Arranger", "PSR Arranger" },
        { "../../etc/passwd", "____etc_passwd" },
        { "a/b\\c", "a_b_c" },
        { "C:evil", "C_evil" },
        { "name\x01with\x1f" "controls", "name_with_controls" },
        { "..", "_" },
        { ".hidden", "hidden" },
        { "", "Halvane" },
        { "what?<>|*\"", "what______" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (MainComponent::safeExportName (in), out) << in;
}

TEST_F (MainComponentTest, AGuardedOpenOfAMissingVoiceFileWarnsAndChangesNothing)
{
    if (! hvtest::hasDisplay())
        GTEST_SKIP() << "the warning box needs a display";
    hvtest::TempDir dir;
    // The missing file's folder would be dir/gone, so a sound folder still equal to dir shows that
    // the failed open did not take a folder.
    setSoundFolder (dir.file().getFullPathName());
    main->setPage (4);
    const auto missing = dir.child ("gone/missing.voi").getFullPathName();

    // Opening a missing file warns with the two message parts around the path, and the page, the
    // folder and the current voice stay unchanged.
    main->openFileGuarded (".voi", missing);

    ASSERT_TRUE (hvtest::pumpUntil ([] { return hvtest::openAlertWindow() != nullptr; }));
    EXPECT_EQ (hvtest::openAlertWindow()->getDescription(),
               hvtest::tr ("Error") + ". " + hvtest::tr ("Release_Warning_File_Error_Part1") + missing
                   + hvtest::tr ("Release_Warning_File_Error_Part2"));
    EXPECT_EQ (getSoundFolder(), dir.file().getFullPathName());
    EXPECT_EQ (currentMainPage, 4);
    EXPECT_FALSE (getCurrentVoice()->isModified());
}

TEST_F (MainComponentTest, NoToTheUnsavedQuestionKeepsTheOpenVoice)
{
    if (! hvtest::hasDisplay())
        GTEST_SKIP() << "the question box needs a display";
    hvtest::TempDir dir;
    const auto file = dir.child ("other.voi");
    // The content is never read, because the answer to the question is no.
    file.replaceWithText ("not read: the answer is no");
    main->setPage (4);
    auto& voice = *getCurrentVoice();
    voice.common[9] = 10; // an edit nobody saved
    const auto before = voice.serialize();

    // The question blocks in its own loop; it is answered from there.
    juce::String question;
    juce::Timer::callAfterDelay (100, [&question] {
        if (auto* box = hvtest::openAlertWindow())
        {
            question = box->getDescription();
            if (auto* no = hvtest::alertButton (*box, hvtest::tr ("NO")))
                no->triggerClick();
        }
    });
    main->openFileGuarded (".voi", file.getFullPathName());

    EXPECT_EQ (question, hvtest::tr ("Confirm") + ". " + hvtest::tr ("Voice_Modified_On_Open_Hint"));
    hvtest::pumpMessages (200);
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr) << "no file job was started";
    EXPECT_EQ (voice.serialize(), before);
    EXPECT_EQ (currentMainPage, 4);
    // The folder was taken before the question, as a chosen file's folder is.
    EXPECT_EQ (getSoundFolder(), dir.file().getFullPathName());
    // Puts the pan byte back so later tests do not see an unsaved voice.
    voice.common[9] = 64;
}

TEST_F (MainComponentTest, TheSideBarHighlightsThePageShown)
{
    // Counts black pixels inside one side-bar button. Each button is 170 by 78 pixels, stacked
    // from y 40; for page 3 the rectangle starts at y 40 + 78 * 2 = 196.
    auto blackInButton = [this] (int page) {
        const auto image = main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f);
        return hvtest::countPixels (image, { 0, 40 + 78 * (page - 1), 170, 78 }, juce::Colours::black, 2);
    };
    for (int shown : { 1, 2, 3, 4 })
    {
        main->setPage (shown);
        const int highlighted = blackInButton (shown);
        // The shown button must be more than a third black (more than 4420 of its 13260 pixels),
        // and every other button must have less than a quarter of that count.
        EXPECT_GT (highlighted, 170 * 78 / 3) << "page " << shown;
        for (int other = 1; other <= 4; ++other)
            if (other != shown)
                EXPECT_LT (blackInButton (other), highlighted / 4) << "page " << shown << ", button " << other;
    }
}

TEST (MainComponentLink, TheDeviceButtonShowsTheLinkStateAndTheKeyboardsName)
{
    // This test has no fixture, so it resets the page number itself.
    currentMainPage = 0;
    hvtest::KeyboardRig rig;
    hvtest::SimulatedKeyboard::Info info;
    info.deviceName = "Halvane KB-61";
    rig.keyboard->setInfo (info);
    auto main = std::make_unique<MainComponent>();
    auto* button = main->getDeviceButton();
    auto picture = [button] { return button->createComponentSnapshot (button->getLocalBounds(), true, 1.0f); };
    const auto unlinked = picture();
    // While no keyboard is linked, the button has no tooltip.
    EXPECT_TRUE (button->getTooltip().isEmpty());

    ASSERT_TRUE (rig.device().setLink (true));
    // The link state reaches the button through messages, so the test pumps until the tooltip
    // appears; it then holds the keyboard's device name.
    ASSERT_TRUE (hvtest::pumpUntil ([button] { return button->getTooltip().isNotEmpty(); }));
    EXPECT_EQ (button->getTooltip(), "Halvane KB-61");
    const auto linked = picture();
    int differing = 0;
    for (int y = 0; y < linked.getHeight(); ++y)
        for (int x = 0; x < linked.getWidth(); ++x)
            differing += linked.getPixelAt (x, y) != unlinked.getPixelAt (x, y) ? 1 : 0;
    // More than 20 pixels must change between the unlinked and the linked picture.
    EXPECT_GT (differing, 20) << "the linked picture differs from the unlinked one";

    ASSERT_TRUE (rig.device().setLink (false));
    ASSERT_TRUE (hvtest::pumpUntil ([button] { return button->getTooltip().isEmpty(); }));
    // The component is destroyed, and its pending messages pumped, while the keyboard rig is still
    // alive.
    main.reset();
    hvtest::pumpMessages (20);
}
