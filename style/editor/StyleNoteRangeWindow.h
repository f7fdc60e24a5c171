#pragma once
// The dialog that sets the note range of one channel of one section: a range
// slider under a keyboard of notes 12 to 120, its positions turned into notes
// by the keyboard's own key edges, the keys outside the range shaded and the
// overlay's title showing the range ("C1-G7"). OK always writes both notes.
#include "controls/CustomImageButton.h"
#include "controls/CustomKeyboard.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleDialogs.h"

#include <memory>
#include <string>

class StyleData;

class StyleNoteRangeDelegate
{
public:
    virtual void noteRangeChanged() {}

protected:
    ~StyleNoteRangeDelegate() = default;
};

class StyleNoteRangeWindow : public juce::Component,
                             public juce::Button::Listener,
                             public juce::Slider::Listener,
                             public CustomKeyboardDelegate,
                             public StylePageDialog
{
public:
    static constexpr int lowestNote = 12, highestNote = 120;
    static constexpr int keyboardX = 28, keyboardWidth = 1216;

    explicit StyleNoteRangeWindow (juce::Component* owner);
    ~StyleNoteRangeWindow() override;

    void buildContent();
    void setDelegate (StyleNoteRangeDelegate* d) { delegate = d; }
    // The caller passes a section of the style and a channel 0..15, once the
    // dialog stands in its overlay (the title follows the range).
    void setChannel (StyleData* style, const std::string& sectionName, int channel);
    void refresh (bool moveSlider);
    void updateTitle();
    void closeDialog();

    // Slider positions: pixels along the keyboard from the left edge of note 12.
    double keyStart (int note) const;
    double keyEnd (int note) const;

    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    // Keys only show here; playing them changes nothing.
    void noteStateChanged (int, int) override {}

    // Tests.
    CustomKeyboard* getKeyboard() const { return keyboard.get(); }
    juce::Slider* getSlider() const { return slider.get(); }
    CustomImageButton* getLowShade() const { return lowShade.get(); }
    CustomImageButton* getHighShade() const { return highShade.get(); }
    CustomImageButton* getLowNoteButton() const { return lowNoteButton.get(); }
    CustomImageButton* getHighNoteButton() const { return highNoteButton.get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    int getLowNote() const { return currentLow; }
    int getHighNote() const { return currentHigh; }
    bool isLowThumbActive() const { return lowThumbActive; }

private:
    std::unique_ptr<CustomImageButton> makeShade (int x);
    std::unique_ptr<CustomImageButton> makeNoteButton (int x);

    juce::Component* owner;
    StyleNoteRangeDelegate* delegate = nullptr;
    StyleData* style = nullptr;
    std::string sectionName;
    int channel = 0;
    LanguageManager* languageManager;
    std::unique_ptr<CustomKeyboard> keyboard;
    std::unique_ptr<CustomImageButton> lowShade, highShade;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<CustomImageButton> lowNoteButton, highNoteButton;
    std::unique_ptr<CustomImageButton> cancelButton, okButton;
    bool lowThumbActive = true;
    int currentLow = 0, currentHigh = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleNoteRangeWindow)
};
