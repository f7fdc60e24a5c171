#pragma once
// Drawing of an editor page that is not built yet: its name on the page colour.
#include <juce_gui_basics/juce_gui_basics.h>

inline void paintPagePlaceholder (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name)
{
    g.fillAll (juce::Colour (0xFF202020));
    g.setColour (juce::Colour (0xFF3E3E3E));
    g.drawRect (area.reduced (20), 1);
    g.setColour (juce::Colour (0xFF909090));
    g.setFont (juce::Font (28.0f));
    g.drawText (name, area, juce::Justification::centred);
}
