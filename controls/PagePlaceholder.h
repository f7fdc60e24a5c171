#pragma once
// Drawing of an editor page that is not built yet: its name on the page colour;
// and what such a page says when it is handed a file it cannot read yet.
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"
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

// Not a silent switch to an empty page: this copy of the program cannot read
// the file, and the user is told so.
inline void reportFileKindNotReadYet()
{
    auto* lm = LanguageManager::getInstance();
    showWarningBox (lm->translate ("Error"), lm->translate ("File_Version_Too_High_Hint"), false);
}
