/*
 * Paints the boxed label: its background, then a 1-pixel outline at half alpha while the label or
 * its parent is disabled.
 */
#include "release/ui/ReleaseLabel.h"

ReleaseLabel::ReleaseLabel (const juce::String& componentName, const juce::String& text) : CustomLabel (componentName, text)
{
    setJustification (juce::Justification::centredLeft);
}

void ReleaseLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::Label::backgroundColourId));

    auto outline = findColour (juce::Label::outlineColourId);
    if (! isBeingEdited())
    {
        const auto* parent = getParentComponent();
        if (! isEnabled() || (parent != nullptr && ! parent->isEnabled()))
            outline = outline.withMultipliedAlpha (0.5f);
        g.setColour (outline);
    }
    else if (isEnabled())
        g.setColour (outline);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    // Last, so the text lands on top of the fill and the outline.
    CustomLabel::paint (g);
}
