#pragma once
// The program's look-and-feel and its font. (Least body until the full
// look-and-feel lands: the interface family maps to a CJK-capable font.)
#include <juce_gui_basics/juce_gui_basics.h>

// Every interface font: the family AppFontName, style "Regular", at the height.
juce::Font createAppFont (float height);

class CustomSkinColor : public juce::LookAndFeel_V4
{
public:
    CustomSkinColor();
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    juce::Typeface::Ptr uiTypeface;
};
