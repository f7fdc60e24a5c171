#include "app/MainComponent.h"
#include "app/core/PageState.h"
#include "controls/ControlTestSupport.h"
#include "arpeggio/ArpLayer.h"
#include "release/ui/PackFileListLayer.h"
#include "style/editor/StyleLayer.h"
#include "support/MessagePump.h"
#include "support/TempDir.h"
#include "voice/editor/VoiceLayer.h"

#include <gtest/gtest.h>

namespace
{
class MainComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        currentMainPage = 0;
        styleModified = arpModified = false;
        main = std::make_unique<MainComponent>();
        main->onPageHook = [this] (const juce::String& h) { hooks.add (h); };
    }
    void TearDown() override
    {
        main.reset();
        hvtest::pumpMessages (20);
    }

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
    EXPECT_EQ (currentMainPage, 1);
    EXPECT_EQ (shownPage(), main->getStylePage());
    EXPECT_TRUE (main->getPageButton (1)->getToggleState());
    EXPECT_EQ (main->getWidth(), 1280);
    EXPECT_EQ (main->getHeight(), 680);
}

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

TEST_F (MainComponentTest, ShowingThePageShownRunsNoHook)
{
    main->setPage (3);
    hooks.clear();
    main->setPage (3);
    EXPECT_TRUE (hooks.isEmpty());
    EXPECT_EQ (shownPage(), main->getVoicePage());
}

TEST_F (MainComponentTest, PageButtonsSwitchPages)
{
    const std::pair<int, juce::Component*> cases[] = { { 2, main->getArpeggioPage() },
                                                        { 4, main->getReleasePage() },
                                                        { 3, main->getVoicePage() },
                                                        { 1, main->getStylePage() } };
    for (const auto& [page, component] : cases)
    {
        main->getPageButton (page)->triggerClick();
        hvtest::pumpUntil ([&] { return currentMainPage == page; }, 1000);
        EXPECT_EQ (currentMainPage, page);
        EXPECT_EQ (shownPage(), component);
    }
}

TEST_F (MainComponentTest, PageCaptionsStartSixtyPixelsInAndFollowTheLanguage)
{
    for (int page = 1; page <= 4; ++page)
    {
        auto* button = main->getPageButton (page);
        EXPECT_EQ (button->getCaptionArea().getX(), 60) << page;
        EXPECT_EQ (button->getCaptionArea().getY(), 1) << page;
    }
    const auto saved = LanguageManager::getInstance()->getLanguage();
    LanguageManager::getInstance()->setLanguage (saved == 2 ? 1 : 2);
    main->createComponentSnapshot (main->getLocalBounds());
    EXPECT_EQ (main->getPageButton (1)->getText(), LanguageManager::getInstance()->translate ("Main_Menu_Style"));
    EXPECT_EQ (main->getDeviceButton()->getText(), LanguageManager::getInstance()->translate ("Device"));
    LanguageManager::getInstance()->setLanguage (saved);
}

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
    int page; // 0: nothing opens
    bool needsWindow;
};

void PrintTo (const OpenCase& c, std::ostream* os) { *os << c.name; }

class MainComponentOpenFile : public MainComponentTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P (MainComponentOpenFile, DispatchesByExtension)
{
    const auto& c = GetParam();
    if (c.needsWindow && ! hvtest::hasDisplay())
        GTEST_SKIP() << "opening a voice shows a progress window: needs a display";

    hvtest::TempDir dir;
    const auto file = dir.child (c.name);
    file.create();
    main->setPage (2);
    hooks.clear();

    main->openFile ("\"" + file.getFullPathName() + "\"");

    EXPECT_EQ (currentMainPage, c.page == 0 ? 2 : c.page);
    // An empty voice file fails to open: its job ends with a warning box.
    EXPECT_TRUE (hvtest::pumpUntil ([] { return ! VoiceWaitingWindow::isBusy(); }));
    hvtest::pumpMessages (150);
    hvtest::closeAllAlertWindows();
}

INSTANTIATE_TEST_SUITE_P (Extensions, MainComponentOpenFile,
                          ::testing::Values (OpenCase { "a.sty", 1, false }, OpenCase { "a.STY", 1, false },
                                             OpenCase { "a.HVTarget", 4, false },
                                             OpenCase { "a.hvtarget", 4, false },
                                             OpenCase { "a.HVTARGET", 4, false }, OpenCase { "a.arp", 2, false },
                                             OpenCase { "a.voi", 3, true }, OpenCase { "a.VOI", 3, true },
                                             OpenCase { "a.kit", 3, true }, OpenCase { "a.kpt", 3, true },
                                             OpenCase { "a.vpi", 3, true }, OpenCase { "a.mid", 0, false },
                                             OpenCase { "noextension", 0, false },
                                             OpenCase { "dir.voi/a.txt", 0, false }));

TEST_F (MainComponentTest, AnEmptyCommandLineOpensNothing)
{
    main->openFile ({});
    EXPECT_EQ (currentMainPage, 1);
    EXPECT_TRUE (hooks.isEmpty());
}

TEST (MainComponentExport, DeviceNamesCannotChooseWhereFilesGo)
{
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
