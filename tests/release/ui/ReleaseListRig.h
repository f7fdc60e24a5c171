#pragma once
// The two Release lists as the Release page lays them out, in a real window
// behind an application object (so their dialogs open as overlays), with
// stand-ins for the page's PackEvent and ContentEvent, real mouse events
// through the window's peer, a target of packs on disk opened through the
// release manager, and an answerer for the message boxes. Real windows: the
// tests skip without a display.
#include "controls/ControlTestSupport.h"
#include "controls/MessageBoxes.h"
#include "release/model/ReleaseTestSupport.h"
#include "release/ui/PackComponent.h"
#include "release/ui/PakContentComponent.h"
#include "shared/FolderSettings.h"
#include "support/ChooserStandIn.h"
#include "support/WindowRig.h"
#include "voice/editor/VoicePageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace releaselists
{
#define REQUIRE_DISPLAY()                                     \
    if (! hvtest::hasDisplay())                               \
    GTEST_SKIP() << "the lists need a real window (xvfb-run)"

using hvtest::settle;
using hvtest::tr;

// The page's side of the pack list: its selection in selection order, with
// the last selected pack's contents shown in the content list.
struct PackEventsStandIn : PackEvent
{
    void clearPackSelection() override
    {
        log.push_back ("clear");
        selected.clear();
    }
    void setPackSelected (PackPtr pack, bool isSelected) override
    {
        log.push_back ("select " + name (pack) + (isSelected ? " on" : " off"));
        selected.erase (std::remove (selected.begin(), selected.end(), pack), selected.end());
        if (pack != nullptr && isSelected)
            selected.push_back (pack);
        if (contents != nullptr)
            contents->showPack (selected.empty() ? nullptr : selected.back());
    }
    void packRemoved (PackPtr pack) override
    {
        log.push_back ("removed " + name (pack));
        selected.erase (std::remove (selected.begin(), selected.end(), pack), selected.end());
    }
    void exportPack (PackPtr pack, juce::String path) override { log.push_back ("export " + name (pack) + " " + path.toStdString()); }
    void copyToNewPack (PackPtr pack) override { log.push_back ("copy " + name (pack)); }
    void packRenamed (PackPtr pack) override
    {
        log.push_back ("renamed " + name (pack));
        if (packs != nullptr)
            packs->refreshPackName (pack);
    }
    std::vector<PackPtr> getSelectedPacks() override { return selected; }

    static std::string name (const PackPtr& pack) { return pack != nullptr ? pack->getName().toStdString() : "null"; }
    // The log entries that start with the text.
    int count (const std::string& start) const
    {
        return (int) std::count_if (log.begin(), log.end(), [&start] (const auto& line) { return line.rfind (start, 0) == 0; });
    }

    std::vector<std::string> log;
    std::vector<PackPtr> selected;
    PackComponent* packs = nullptr;
    PakContentComponent* contents = nullptr;
};

struct ContentEventsStandIn : ContentEvent
{
    void copyToNewPack() override { log.push_back ("copyToNewPack"); }
    void focusPackList() override { log.push_back ("focusPackList"); }
    void contentsChanged() override { log.push_back ("contentsChanged"); }
    std::vector<std::string> log;
};

// The page stand-in: the two viewports where the Release page has them, and
// the main component's way of opening a content file.
class ListsHost : public juce::Component, public ContentFileOpener
{
public:
    ListsHost()
    {
        setSize (1110, 680);
        packList = std::make_unique<PackComponent> (&packEvents, &packViewport);
        packList->setSize (458, 680 - 150);
        packViewport.setViewedComponent (packList.get(), false);
        packViewport.setBounds (0, 90, 468, 680 - 150);
        packViewport.setScrollBarsShown (true, false);
        addAndMakeVisible (packViewport);

        contentList = std::make_unique<PakContentComponent> (&contentEvents, &contentViewport);
        contentList->setSize (1110 - 468, 680 - 150);
        contentViewport.setViewedComponent (contentList.get(), false);
        contentViewport.setBounds (468, 90, 1110 - 468, 680 - 150);
        contentViewport.setScrollBarsShown (true, false);
        addAndMakeVisible (contentViewport);

        packEvents.packs = packList.get();
        packEvents.contents = contentList.get();
    }
    ~ListsHost() override
    {
        packViewport.setViewedComponent (nullptr, false);
        contentViewport.setViewedComponent (nullptr, false);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF000000)); }

    void openFileGuarded (const juce::String& extension, const juce::String& path) override
    {
        opened.push_back (extension + " " + path);
    }

    PackEventsStandIn packEvents;
    ContentEventsStandIn contentEvents;
    juce::Viewport packViewport, contentViewport;
    std::unique_ptr<PackComponent> packList;
    std::unique_ptr<PakContentComponent> contentList;
    std::vector<juce::String> opened;
};

class ListsApp : public hvtest::WindowApp
{
public:
    ListsApp() : WindowApp (true)
    {
        host = new ListsHost();
        window.setUsingNativeTitleBar (true);
        window.setContentOwned (host, true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
    }

    ListsHost* host = nullptr;
};

// A mouse event as the window system delivers it, at a point of the component.
struct Mouse
{
    explicit Mouse (juce::Component& top) : top (top) {}

    void down (juce::Component& c, juce::Point<int> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier,
               bool ctrl = false)
    {
        held = buttons;
        send (c, at, held, ctrl);
    }
    void drag (juce::Component& c, juce::Point<int> at, bool ctrl = false) { send (c, at, held, ctrl); }
    void up (juce::Component& c, juce::Point<int> at, bool ctrl = false)
    {
        held = {};
        send (c, at, {}, ctrl);
        pump();
    }
    void click (juce::Component& c, juce::Point<int> at, bool ctrl = false)
    {
        down (c, at, juce::ModifierKeys::leftButtonModifier, ctrl);
        up (c, at, ctrl);
    }
    void rightClick (juce::Component& c, juce::Point<int> at, bool ctrl = false)
    {
        down (c, at, juce::ModifierKeys::rightButtonModifier, ctrl);
        up (c, at, ctrl);
    }
    // A drag from one point to another in steps, released at the end.
    void dragFromTo (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int steps = 6)
    {
        down (c, from);
        for (int i = 1; i <= steps; ++i)
            drag (c, from + (to - from) * i / steps);
        up (c, to);
    }

    void send (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods, bool ctrl)
    {
        auto* peer = top.getPeer();
        ASSERT_NE (peer, nullptr);
        // The keyboard's modifiers as the window system keeps them.
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys (ctrl ? juce::ModifierKeys::ctrlModifier : 0).withFlags (mods.getRawFlags());
        const auto position = top.getLocalPoint (&c, at).toFloat();
        time += 40;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                mods.withFlags (ctrl ? juce::ModifierKeys::ctrlModifier : 0), 0.0f, 0.0f, time);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (ctrl ? juce::ModifierKeys::ctrlModifier : 0).withFlags (mods.getRawFlags());
        if (! mods.isAnyMouseButtonDown())
            juce::ModifierKeys::currentModifiers = {};
    }

    static void pump() { hvtest::pumpMessages (30); }

    juce::Component& top;
    juce::ModifierKeys held;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// What a right-click at a point of a component opened: the pointer on the
// screen, the menu's bounds on the screen (empty when none opened), and a
// picture of the window under the click with the menu where the screen shows
// it and the pointer marked. The menu is read while the button is still
// held: it stands from the press on.
struct MenuAtClick
{
    juce::Point<int> pointer;
    juce::Rectangle<int> menu;
    juce::Image picture;
};

inline MenuAtClick rightClickMenu (Mouse& mouse, juce::Component& c, juce::Point<int> at, bool ctrl = false)
{
    MenuAtClick shown;
    shown.pointer = c.localPointToGlobal (at);
    mouse.down (c, at, juce::ModifierKeys::rightButtonModifier, ctrl);
    auto* menu = juce::Component::getCurrentlyModalComponent();
    if (menu != nullptr && menu != &mouse.top && menu->isOnDesktop())
    {
        shown.menu = menu->getScreenBounds();
        const auto origin = mouse.top.getScreenPosition();
        shown.picture = hvtest::snapshot (mouse.top);
        juce::Graphics g (shown.picture);
        g.drawImageAt (hvtest::snapshot (*menu), shown.menu.getX() - origin.x, shown.menu.getY() - origin.y);
        const auto tip = (shown.pointer - origin).toFloat();
        juce::Path arrow;
        arrow.addTriangle (tip, tip + juce::Point<float> (0.0f, 16.0f), tip + juce::Point<float> (11.0f, 11.0f));
        g.setColour (juce::Colours::white);
        g.fillPath (arrow);
        g.setColour (juce::Colours::black);
        g.strokePath (arrow, juce::PathStrokeType (1.0f));
    }
    mouse.up (c, at, ctrl);
    juce::PopupMenu::dismissAllActiveMenus();
    settle();
    return shown;
}

// The menu opened at the pointer: its left edge there, its top there or
// a pixel below.
inline void expectMenuAtPointer (const MenuAtClick& shown, const std::string& where)
{
    ASSERT_FALSE (shown.menu.isEmpty()) << where << ": no menu opened";
    EXPECT_EQ (shown.menu.getX(), shown.pointer.x) << where;
    EXPECT_GE (shown.menu.getY(), shown.pointer.y) << where;
    EXPECT_LE (shown.menu.getY(), shown.pointer.y + 2) << where;
}

// A key as the component holding the keyboard focus gets it: the component
// first, then its parents until one uses it. The tests' windows share one X
// server with other test programs running at the same time, so which window
// has the X focus is not theirs to decide; the key goes where the user's
// click put the focus. Without pumping, nothing else runs in between.
inline void pressKey (juce::Component& target, const juce::KeyPress& key, bool pump = true)
{
    // Behind a box the key goes to the box, not to the list.
    if (target.isCurrentlyBlockedByAnotherModalComponent())
        return;
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    for (auto* c = &target; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            break;
    juce::ModifierKeys::currentModifiers = {};
    if (pump)
        hvtest::pumpMessages (30);
}

// Whether a job's progress window (a box without buttons) is on screen.
inline bool jobWindowOpen()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            w != nullptr && w->isVisible() && w->getNumButtons() == 0)
            return true;
    return false;
}

// Waits until the condition holds and no job window is open, then delivers
// what is still posted (a job's results come after its window went).
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const bool met = hvtest::pumpUntil ([&] { return condition() && ! jobWindowOpen(); }, timeoutMs);
    settle();
    return met;
}

// A target on disk with packs named as given, each with no content, opened
// through the release manager as the page opens one.
struct TargetFixture
{
    explicit TargetFixture (std::initializer_list<const char*> packNames)
    {
        path = dir.child ("Show.HVTarget").getFullPathName();
        ReleaseTarget made (path);
        for (const char* name : packNames)
            EXPECT_GE (made.addNewPack (name, dir.child (juce::String (name) + ".HVPack").getFullPathName(), false), 0);
        EXPECT_TRUE (made.save());
        std::vector<juce::String> failed;
        EXPECT_EQ (manager->openTarget (path, failed), 0);
        target = manager->getCurrentTarget();
    }

    std::vector<juce::String> packNames() const
    {
        std::vector<juce::String> names;
        for (const auto& p : target->getPacks())
            names.push_back (p->getName());
        return names;
    }

    // A content file in the folder's "content" folder.
    juce::String contentFile (const juce::String& fileName) const
    {
        const auto file = dir.child ("content/" + fileName);
        file.getParentDirectory().createDirectory();
        if (! file.exists())
            file.replaceWithText ("x");
        return file.getFullPathName();
    }

    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    juce::String path;
    ReleaseTarget* target = nullptr;
};

// The common part of the list tests: the application with the lists, the
// chooser stand-in, the box answerer, the folder settings put back.
class ReleaseListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hvtest::hasDisplay())
            return;
        language.set (languageIndex());
        contentClipboard.clear();
        app = std::make_unique<ListsApp>();
        host = app->host;
        packs = host->packList.get();
        contents = host->contentList.get();
        settle();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        hvtest::closeAllAlertWindows();
        // A window a test left open goes with the page, as the page's own do.
        if (app != nullptr)
            for (auto* overlay : overlays())
                closeOverlayDialog (overlay);
        app.reset();
        hvtest::pumpMessages (20);
        folderSettings() = savedFolders;
        contentClipboard.clear();
        juce::ModifierKeys::currentModifiers = {};
    }

    // The language the lists are built in.
    virtual int languageIndex() const { return 1; }

    juce::Component& top() { return app->window; }

    // The tiles' pack names in display order, and those selected.
    std::vector<juce::String> tileNames() const
    {
        std::vector<juce::String> names;
        for (const auto& t : packs->getTiles())
            names.push_back (t->tileButton.pack->getName());
        return names;
    }
    std::vector<juce::String> selectedTiles() const
    {
        std::vector<juce::String> names;
        for (const auto& t : packs->getTiles())
            if (t->tileButton.isSelected())
                names.push_back (t->tileButton.pack->getName());
        return names;
    }
    std::vector<juce::String> selectedRowNames() const
    {
        std::vector<juce::String> names;
        for (auto* r : contents->getSelectedRows())
            names.push_back (r->getEntry()->getName());
        return names;
    }
    std::vector<juce::String> rowNames() const
    {
        std::vector<juce::String> names;
        for (const auto& r : contents->getRows())
            names.push_back (r->getEntry()->getName());
        return names;
    }

    void showTarget (const TargetFixture& fixture)
    {
        for (const auto& p : fixture.target->getPacks())
            packs->addPack (p);
    }

    std::vector<CustomDialogComponent*> overlays() const { return hvtest::overlaysOver (*host); }
    template <typename Window>
    Window* shownWindow() const { return hvtest::overlayContent<Window> (*host); }

    hvtest::ScopedLanguage language;
    hvtest::ScopedSkin skin; // the program's look, so the pictures and fits are the user's
    FolderSettings savedFolders = folderSettings();
    std::unique_ptr<ListsApp> app;
    ListsHost* host = nullptr;
    PackComponent* packs = nullptr;
    PakContentComponent* contents = nullptr;
};
} // namespace releaselists
