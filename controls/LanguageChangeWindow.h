#pragma once
// The language dialog. (Least body until the control set lands: a dimmed
// panel that closes on a click.)
#include "app/core/LanguageManager.h"
#include <juce_gui_basics/juce_gui_basics.h>

class LanguageChangeWindow : public juce::Component
{
public:
    LanguageChangeWindow (LanguageManager* manager, const juce::String& version);

    void setDelegate (LangChangeDelegate* d) { listener = d; }
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    LangChangeDelegate* listener = nullptr;
    LanguageManager* languageManager;
    juce::String versionText;
};
