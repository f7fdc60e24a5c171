#pragma once
// Helpers of the sample-page tests: mouse input delivered through the
// window's peer, so that hit testing, capture and deletion inside a handler
// run as they do for a user; and a window of its own for a component.
#include "controls/ControlTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace hvtest
{
// One mouse event at a point of the component (which must be on screen),
// with these buttons and keys held.
inline void peerMouse (juce::Component& component, juce::Point<int> local, juce::ModifierKeys mods)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not on screen";
    auto& top = peer->getComponent();
    const auto position = top.getLocalPoint (&component, local).toFloat();
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

// Moves there, presses and releases the button (left unless given), then
// lets what the click posted run. The component may be gone afterwards.
inline void peerClick (juce::Component& component, juce::Point<int> local,
                       juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier, int pumpMs = 20)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not on screen";
    // Positions in the peer: the component may be deleted by the press.
    const auto position = peer->getComponent().getLocalPoint (&component, local);
    auto& top = peer->getComponent();
    const auto keys = button.withoutMouseButtons();
    peerMouse (top, position, keys);
    peerMouse (top, position, button);
    peerMouse (top, position, keys);
    juce::ModifierKeys::currentModifiers = {};
    pumpMessages (pumpMs);
}

// A press at one point, a drag through the points and a release at the last.
inline void peerDrag (juce::Component& component, juce::Point<int> from, std::initializer_list<juce::Point<int>> through,
                      juce::ModifierKeys keys = {}, int pumpMs = 20)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not on screen";
    auto& top = peer->getComponent();
    const auto toTop = [&] (juce::Point<int> p) { return top.getLocalPoint (&component, p); };
    const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
    std::vector<juce::Point<int>> points;
    for (auto p : through)
        points.push_back (toTop (p));
    peerMouse (top, toTop (from), keys);
    peerMouse (top, toTop (from), held);
    for (auto p : points)
        peerMouse (top, p, held);
    peerMouse (top, points.empty() ? toTop (from) : points.back(), keys);
    juce::ModifierKeys::currentModifiers = {};
    pumpMessages (pumpMs);
}

// A window of its own for a component under test, deleted first.
class TestWindow
{
public:
    explicit TestWindow (int width, int height)
        : window ("test", juce::Colours::black, 0, true)
    {
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        content.setSize (width, height);
        window.setContentNonOwned (&content, true);
        window.setVisible (true);
    }

    juce::DocumentWindow window;
    juce::Component content;
};
} // namespace hvtest
