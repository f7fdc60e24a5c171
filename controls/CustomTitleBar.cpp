/*
 * Forwards the strip's presses, drags and releases to the enclosing DocumentWindow, so the window
 * moves with the strip.
 */
#include "controls/CustomTitleBar.h"

CustomTitleBar::CustomTitleBar (juce::Component* ownerPage) : owner (ownerPage) {}

juce::Component* CustomTitleBar::window() const
{
    // The window's drag handlers are reached through the component interface.
    return findParentComponentOfClass<juce::DocumentWindow>();
}

void CustomTitleBar::mouseDown (const juce::MouseEvent& e)
{
    // Outside any DocumentWindow each event is dropped.
    if (auto* w = window())
        w->mouseDown (e);
}

void CustomTitleBar::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* w = window())
        w->mouseDrag (e);
}

void CustomTitleBar::mouseUp (const juce::MouseEvent& e)
{
    if (auto* w = window())
        w->mouseUp (e);
}
