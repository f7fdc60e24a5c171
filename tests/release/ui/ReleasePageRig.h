#pragma once
// The Release page as the program runs it: the main component in a window on
// the Release tab, a fresh release manager on an empty application folder,
// scripted file choosers, an answerer for the message boxes, and waits for
// the release jobs. Real windows: the tests skip without a display.
#include "app/MainComponent.h"
#include "platform/FilePaths.h"
#include "release/model/ExpansionFixtures.h"
#include "release/model/ReleaseTestSupport.h"
#include "release/ui/BankSelectWindow.h"
#include "release/ui/PackComponent.h"
#include "release/ui/PakContentComponent.h"
#include "release/ui/PackFileListLayer.h"
#include "release/ui/ProgramSelectWindow.h"
#include "shared/AppFolders.h"
#include "release/ui/ReleaseWindowRig.h"
#include "support/WindowRig.h"
#include "voice/editor/VoicePageTestSupport.h"

#include <gtest/gtest.h>

namespace relpage
{
using hvtest::tr;

#define REQUIRE_PAGE_DISPLAY()                                  \
    if (! hvtest::hasDisplay())                                 \
    GTEST_SKIP() << "the Release page needs a real window (xvfb-run)"

inline const juce::File timgm ("/usr/share/sounds/sf2/TimGM6mb.sf2");

// The content overlay of the main component holding a window of this kind, or null.
template <typename Window>
Window* shownDialog (MainComponent& main)
{
    return hvtest::overlayContent<Window> (main);
}

// The application object the program has, so that overlays find the main window.
class PageApp : public hvtest::DelegateApp
{
public:
    explicit PageApp (std::unique_ptr<juce::DocumentWindow>& w) : window (w) {}
    juce::DocumentWindow* getMainComponentHolder() override { return window.get(); }

    std::unique_ptr<juce::DocumentWindow>& window;
};

class PageRig
{
public:
    PageRig()
    {
        language.set (1);
        hvtest::FreshReleaseManager::clear();
        currentMainPage = 0;
        voicefix::loadBuiltInEffects();
        start();
    }

    ~PageRig()
    {
        waitForJob();
        stop();
        hvtest::FreshReleaseManager::clear();
        folderSettings() = savedFolders;
        hvtest::pumpMessages (20);
    }

    // A program start: the main window on the Release tab.
    void start()
    {
        main = std::make_unique<MainComponent>();
        window = hvtest::showInMainWindow (*main);
        page = main->getReleasePage();
        page->setExportWorkFolder (dir.child ("work").getFullPathName());
        page->onJobStarted = [this] (int kind) { jobs.push_back (kind); };
        main->setPage (4);
        hvtest::pumpMessages (30);
    }

    // Quitting as the program does: the window goes, then the release
    // manager saves its recent list and size caches.
    void stop()
    {
        hvtest::closeAllAlertWindows();
        window.reset();
        main.reset();
        page = nullptr;
        ReleaseManager::deleteInstance();
    }

    // Until no release job runs and its window is gone, then its results delivered.
    bool waitForJob()
    {
        const bool ended = hvtest::pumpUntil ([] { return ! ReleaseJobActivity::isJobRunning() && ! progressWindowOpen(); }, 120000);
        hvtest::pumpMessages (60);
        return ended;
    }

    static bool progressWindowOpen()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (dynamic_cast<juce::ThreadWithProgressWindow*> (desktop.getComponent (i)) != nullptr
                || (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr
                    && desktop.getComponent (i)->getName() == tr ("Release_Export_Bin_Wait_Title")))
                return true;
        return false;
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        hvtest::pumpMessages (30);
    }

    ReleaseTarget* target() const { return ReleaseManager::getInstance()->getCurrentTarget(); }

    // A new target through the front page's New tile.
    void createTarget (const juce::String& name = "Show.HVTarget")
    {
        dialogs.answer (dir.child (name));
        click (*page->getFrontPage().getNewTile());
        hvtest::pumpMessages (30);
    }

    // A new empty pack through the add menu; selected and shown.
    void createPack (const juce::String& name)
    {
        dialogs.answer (dir.child (name + ".HVPack"));
        page->menuItemChosen (10);
        waitForJob();
    }

    // Content files through the import tool into the shown pack.
    void importContent (const juce::String& path)
    {
        dialogs.answer (juce::File (path));
        click (page->getImportButton());
        waitForJob();
    }

    // Whether a box with this text was shown (and answered).
    bool sawBox (const juce::String& title, const juce::String& message) const { return boxes.saw (title, message); }
    bool sawBoxContaining (const juce::String& text) const
    {
        for (const auto& seen : boxes.seen)
            if (seen.contains (text))
                return true;
        return false;
    }

    hvtest::ScopedLanguage language;
    hvtest::TempDir dir;
    expfx::ContentFolder content;
    FolderSettings savedFolders = folderSettings();
    hvtest::ChooserStandIn dialogs;
    hvtest::BoxAnswerer boxes;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<juce::DocumentWindow> window;
    PageApp app { window };
    PackFileListLayer* page = nullptr;
    std::vector<int> jobs;
};
} // namespace relpage
