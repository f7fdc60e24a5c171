#pragma once
// The release pages' boxed label: its background, a 1-pixel outline (faded
// while it or its parent is disabled) and the text as every label draws it,
// centred on the left.
#include "controls/CustomLabel.h"

class ReleaseLabel : public CustomLabel
{
public:
    explicit ReleaseLabel (const juce::String& componentName = {}, const juce::String& text = {});

    void paint (juce::Graphics& g) override;
};
