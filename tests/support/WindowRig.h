#pragma once
// What the window tests share: an application object that is also the
// application delegate, so that dialogs open as overlays over its main window
// the way the program shows them; the overlays and the message box on screen;
// clicks that wait until they have been handled.
#include "controls/ApplicationDelegate.h"
#include "controls/ControlTestSupport.h"
#include "controls/MessageBoxes.h"
#include "support/MessagePump.h"

#include <memory>
#include <vector>

namespace hvtest
{
// The application object; a subclass says where its main window is.
class DelegateApp : public juce::JUCEApplication, public ApplicationDelegate
{
public:
    const juce::String getApplicationName() override { return "Halvane"; }
    const juce::String getApplicationVersion() override { return "0"; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
};

// The application object with a main window of its own, off screen unless
// asked for; the subclass puts its content in.
class WindowApp : public DelegateApp
{
public:
    explicit WindowApp (bool onDesktop = false) : window ("Halvane", juce::Colours::black, 0, onDesktop) {}
    ~WindowApp() override { window.clearContentComponent(); }
    juce::DocumentWindow* getMainComponentHolder() override { return &window; }

    juce::DocumentWindow window;
};

// The application object with a new component of that kind in its main window.
template <typename Content>
class AppWithContent : public WindowApp
{
public:
    AppWithContent() { window.setContentOwned (content, true); }

    Content* const content = new Content();
};

// A main window on screen with the component in it (not owned), without a
// title bar, as the program holds its main component.
inline std::unique_ptr<juce::DocumentWindow> showInMainWindow (juce::Component& content)
{
    auto window = std::make_unique<juce::DocumentWindow> ("Halvane", juce::Colours::black, 0, true);
    window->setUsingNativeTitleBar (false);
    window->setTitleBarHeight (0);
    window->setContentNonOwned (&content, true);
    window->setVisible (true);
    return window;
}

// The overlays over the component, oldest first.
inline std::vector<CustomDialogComponent*> overlaysOver (const juce::Component& host)
{
    std::vector<CustomDialogComponent*> found;
    for (auto* child : host.getChildren())
        if (auto* overlay = dynamic_cast<CustomDialogComponent*> (child))
            found.push_back (overlay);
    return found;
}

// The content of the oldest overlay over the component that holds one of this kind, or null.
template <typename Content>
Content* overlayContent (const juce::Component& host)
{
    for (auto* overlay : overlaysOver (host))
        if (auto* content = dynamic_cast<Content*> (overlay->getContent()))
            return content;
    return nullptr;
}

// The text of the message box on screen ("title. message"), or empty.
inline juce::String boxText()
{
    auto* box = openAlertWindow();
    return box != nullptr ? box->getDescription() : juce::String();
}

// Runs what has been posted so far (clicks, broadcasts, incoming MIDI) and
// what that posts in turn: a load or a page change reaches the boxes it fills
// a few messages later.
inline void settle()
{
    for (int round = 0; round < 3; ++round)
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        pumpUntil ([done] { return *done; });
    }
}

// Clicks the button and waits until the click (it arrives as a message) and
// what it posted have been handled.
inline void click (juce::Button& button)
{
    button.triggerClick();
    settle();
}
} // namespace hvtest
