#include "controls/LanguageChangeWindow.h"

LanguageChangeWindow::LanguageChangeWindow (LanguageManager* manager, const juce::String& version)
    : languageManager (manager), versionText (version)
{
}

void LanguageChangeWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x7F000000));
    const auto box = juce::Rectangle<int> (getWidth() / 2 - 200, getHeight() / 2 - 110, 400, 220);
    g.setColour (juce::Colours::black);
    g.fillRect (box);
    g.setColour (juce::Colour (0xFF808080));
    g.drawRect (box, 1);
    g.drawText (languageManager->translate ("Language_Version") + "  v" + versionText, box,
                juce::Justification::centred);
}

void LanguageChangeWindow::mouseUp (const juce::MouseEvent&) { delete this; }
