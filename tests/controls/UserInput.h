#pragma once
// A user's mouse and keys, delivered through the window's peer: hit testing,
// the focus a press gives and the keys reaching the focused component run as
// they do for a person. The window must be on screen and hold the focus.
#include "support/MessagePump.h"
#include "support/WindowRig.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace hvtest
{
// Puts the window on screen and waits until the display has given it the
// focus, and that focus event has been handled: handled later, it would take
// the focus back from a field clicked in the meantime.
inline bool bringOnScreen (juce::TopLevelWindow& window)
{
    if (! window.isOnDesktop())
        window.addToDesktop();
    window.setVisible (true);
    window.toFront (true);
    const bool focused = pumpUntil ([&window] {
        auto* peer = window.getPeer();
        return peer != nullptr && peer->isFocused();
    }, 5000);
    dispatchEventsAlreadyRead();
    settle();
    return focused;
}

// A press and a release of the left button at the point of the component,
// `at` milliseconds from now: clicks less than the double-click time apart
// at one place count as a double click, as they do for a user.
inline void clickAt (juce::Component& component, juce::Point<int> local, juce::int64 at = 0)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not on screen";
    const auto position = peer->getComponent().getLocalPoint (&component, local).toFloat();
    const auto time = juce::Time::currentTimeMillis() + at;
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto orientation = juce::MouseInputSource::defaultOrientation;
    peer->handleMouseEvent (mouse, position, {}, pressure, orientation, time);
    peer->handleMouseEvent (mouse, position, juce::ModifierKeys::leftButtonModifier, pressure, orientation, time + 1);
    peer->handleMouseEvent (mouse, position, {}, pressure, orientation, time + 40);
    juce::ModifierKeys::currentModifiers = {};
    settle();
}

// Clicks the middle of the component.
inline void clickOn (juce::Component& component, juce::int64 at = 0)
{
    clickAt (component, component.getLocalBounds().getCentre(), at);
}

// A press and a release of the left button at `from`, moved to `to` in steps.
inline void dragFromTo (juce::Component& component, juce::Point<int> from, juce::Point<int> to)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not on screen";
    auto& top = peer->getComponent();
    const auto start = top.getLocalPoint (&component, from).toFloat();
    const auto end = top.getLocalPoint (&component, to).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto orientation = juce::MouseInputSource::defaultOrientation;
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (mouse, start, {}, pressure, orientation, time);
    peer->handleMouseEvent (mouse, start, left, pressure, orientation, ++time);
    for (int step = 1; step <= 8; ++step)
        peer->handleMouseEvent (mouse, start + (end - start) * ((float) step / 8.0f), left, pressure, orientation,
                                time += 20);
    peer->handleMouseEvent (mouse, end, {}, pressure, orientation, time + 20);
    juce::ModifierKeys::currentModifiers = {};
    settle();
}

// One key to the focused component, as the window hands it on.
inline void pressKey (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr) << "the window is not on screen";
    peer->handleKeyPress (key);
    settle();
}

// The characters typed one by one.
inline void typeText (juce::Component& window, const juce::String& text)
{
    for (const auto c : text)
        pressKey (window, juce::KeyPress ((int) c, {}, c));
}
} // namespace hvtest
