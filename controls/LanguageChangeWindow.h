#pragma once
// The in-window dialog in which the user picks the interface language. The
// choice takes effect at once, is remembered in the language file and is
// reported to the listener; the close button deletes the window.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "shared/LanguageManager.h"
#include <juce_gui_basics/juce_gui_basics.h>

class LanguageChangeWindow : public juce::Component
{
public:
    LanguageChangeWindow (LanguageManager* manager, const juce::String& version);

    void setDelegate (LangChangeDelegate* delegate) { listener = delegate; }

    // The combo box's change handler: loads, remembers and reports the language.
    void applySelectedLanguage();

    CustomComboBox& getComboBox() { return languageCombo; }
    CustomImageButton& getCloseButton() { return closeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const int boxWidth = 400, boxHeight = 220;
    const int comboOffset = 40, comboWidth = 150, rowHeight = 30;
    const int closeWidth = 18, closeHeight = 18;
    // The captions end 20 pixels before the combo box and the version number.
    const int captionLeft = 170, captionWidth = 165;
    LangChangeDelegate* listener = nullptr;
    CustomComboBox languageCombo;
    CustomImageButton closeButton;
    CustomImageButton unusedButton;
    // Labels rather than painted texts: they shrink a long translation to fit.
    CustomLabel languageLabel, versionLabel, versionNumberLabel;
    LanguageManager* languageManager;
    juce::String versionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LanguageChangeWindow)
};
