#pragma once
// Choosers: CustomComboBox, the framework's combo box with translated item
// texts and open/closed colours (drawn by CustomSkinColor, which reads the
// fields below), and CustomImageComboBox, a chooser of pictures.
#include "controls/CustomImageButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

class CustomLabel;

class CustomComboBox : public juce::ComboBox
{
public:
    CustomComboBox();

    // Registers the key of an item the page has just added (with the key's
    // translation as its text). The list restarts with each refill; a second
    // key for an id keeps the first.
    void addItemKey (const juce::String& key, int itemId);
    // Registers a number item the page has just added: its item id is its
    // position + 1, and textsByLanguage holds its text for the language
    // indices 1 to 8 (entry 0 unused).
    void addNumberItem (int value, const juce::StringArray& textsByLanguage);
    void setTooltipKey (const juce::String& key);
    void setFont (const juce::Font& font);
    void setTextColour (juce::Colour colour);
    void setTextColour (juce::uint32 argb) { setTextColour (juce::Colour (argb)); }
    // Called by the look-and-feel right after it made the box's text label.
    void attachTextLabel (CustomLabel* label);
    // The shown item's text shrinks to fit the box instead of being cut short
    // (the default); cutOffText draws it cut short with "..." instead.
    void fitTextToWidth();
    void cutOffText();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void showPopup() override;
    void lookAndFeelChanged() override;

    // Read by the look-and-feel; pages set them directly.
    bool arrowStyle = true;
    bool itemsAreKeys = true;
    juce::Colour arrowColour { 0x00000000 }, arrowOpenColour { 0x00000000 };
    CustomLabel* textLabel = nullptr; // owned by the framework combo box
    bool fittedText = true;
    juce::Colour textColour { 0x00000000 }, openTextColour { 0x00000000 };
    juce::Font font;
    int languageStamp = 0;
    std::vector<std::pair<juce::String, int>> itemKeys;
    juce::String tooltipKey;
    std::vector<juce::StringArray> itemLanguageTexts;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (CustomComboBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomComboBox)
};

class CustomImageComboBox;

class CustomImageComboBoxDelegate
{
public:
    virtual ~CustomImageComboBoxDelegate() = default;
    // index counts from 0.
    virtual void imageComboChanged (CustomImageComboBox*, int) {}
};

// A face showing the chosen picture over a background with a chevron, and a
// pop-up menu of picture buttons. The owner sizes it like the face picture.
class CustomImageComboBox : public juce::Component, public juce::Button::Listener
{
public:
    explicit CustomImageComboBox (CustomImageComboBoxDelegate* delegate);

    // Builds the children; called once.
    void setItems (const juce::Image& facePicture, const juce::Array<juce::Image>& itemPictures,
                   const juce::String& tooltipKey, juce::Colour itemHighlight);
    // Shows item index (an index out of range shows an empty face) and, when
    // notify is set and index is not negative, tells the delegate.
    void setSelectedIndex (int index, bool notify);

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

    CustomComboBackImageButton* getFace() const { return face.get(); }
    CustomImageButton* getSelectionButton() const { return selectionButton.get(); }
    int getNumItems() const { return itemButtons.size(); }

private:
    void menuClosed (int result);

    std::unique_ptr<CustomComboBackImageButton> face;
    std::unique_ptr<CustomImageButton> selectionButton;
    juce::PopupMenu menu;
    juce::OwnedArray<CustomImageButton> itemButtons;
    CustomImageComboBoxDelegate* delegate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomImageComboBox)
};
