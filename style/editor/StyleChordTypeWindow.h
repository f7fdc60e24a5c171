#pragma once
// The dialog that picks the source chord type of one channel of one section:
// 37 chord types as radio buttons (the two cancel types cannot be a source).
// It writes the document only on OK and only when the choice changed.
#include "controls/CustomImageButton.h"
#include "shared/LanguageManager.h"
#include "style/editor/StyleDialogs.h"
#include "style/model/StyleData.h"

#include <array>
#include <memory>
#include <string>

// The order in which the style dialogs show the chord types: the keyboard's
// own, which swaps 30/31 with 32/33.
inline const std::array<int, 39>& chordTypeDisplayOrder = deviceChordIndex;

class StyleChordTypeDelegate
{
public:
    virtual void chordTypeChanged() {}

protected:
    ~StyleChordTypeDelegate() = default;
};

class StyleChordTypeWindow : public juce::Component, public juce::Button::Listener, public StylePageDialog
{
public:
    static constexpr int typeCount = 37;
    static constexpr int radioGroup = 23501;

    explicit StyleChordTypeWindow (juce::Component* owner);
    ~StyleChordTypeWindow() override;

    void buildContent();
    void setDelegate (StyleChordTypeDelegate* d) { delegate = d; }
    // The caller passes a section of the style and a channel 0..15.
    void setChannel (StyleData* style, const std::string& sectionName, int channel);
    void closeDialog();

    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;

    // Tests.
    CustomImageButton* getTypeButton (int position) const { return typeButtons[(size_t) position].get(); }
    CustomImageButton* getCancelButton() const { return cancelButton.get(); }
    CustomImageButton* getOkButton() const { return okButton.get(); }
    int getInitialIndex() const { return initialIndex; }
    int getCurrentIndex() const { return currentIndex; }

private:
    juce::Component* owner;
    StyleChordTypeDelegate* delegate = nullptr;
    StyleData* style = nullptr;
    std::string sectionName;
    int channel = 0;
    LanguageManager* languageManager;
    std::array<std::unique_ptr<CustomImageButton>, typeCount> typeButtons;
    std::unique_ptr<CustomImageButton> cancelButton, okButton;
    int initialIndex = 0, currentIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleChordTypeWindow)
};
