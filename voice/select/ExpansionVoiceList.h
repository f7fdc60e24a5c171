#pragma once
// The voice picker's expansion list (the installed packs, then one pack's
// voices, fifteen a page) and the two small buttons it shares with the
// picker: a list item with a picture area and a text beside it, and a page
// button whose picture follows its enabled state.
#include "controls/CustomImageButton.h"
#include "controls/CustomTextEditor.h"
#include "shared/LanguageManager.h"
#include "voice/select/core/VoicePickerModel.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VoiceSelectDelegate;

class EXP_ListItem : public CustomImageButton
{
public:
    // Drawn left-aligned beside the picture area, cut with an ellipsis.
    void setItemText (const juce::String& text, const juce::Font& font, juce::Colour colour);
    // Drawn stretched into the area: onPicture while toggled on. A height of 0
    // draws no picture.
    void setPictureArea (const juce::Image& picture, const juce::Image& onPicture, int x, int y, int width, int height);

    const juce::String& getItemText() const { return itemText; }
    juce::Rectangle<int> getPictureArea() const { return pictureArea; }
    // Where the item text is drawn.
    juce::Rectangle<int> getItemTextArea() const;

    void paint (juce::Graphics& g) override;

private:
    juce::String itemText;
    juce::Font itemFont;
    juce::Colour itemColour { 0xFFFFFFFF };
    juce::Image picture, onPicture;
    juce::Rectangle<int> pictureArea;
};

class MyPageButton : public CustomImageButton
{
public:
    void setPictures (const juce::Image& enabled, const juce::Image& disabled);
    void enablementChanged() override;

private:
    void showPicture();

    juce::Image enabledPicture, disabledPicture;
};

class ExpVoiceComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int itemWidth = 266, itemHeight = 55;

    // packs must outlive the component (the picker's filtered list).
    ExpVoiceComponent (VoiceSelectDelegate* delegate, LanguageManager* languageManager, const VoiceCategoryList& packs);
    ~ExpVoiceComponent() override;

    // Opens the pack with the voice marked; nothing for places outside the lists.
    void showVoice (int packIndex, int voiceIndex);
    void refresh();

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    const ExpansionListModel& getModel() const { return model; }
    int getItemCount() const { return items.size(); }
    EXP_ListItem* getItem (int i) const { return items[i]; }
    EXP_ListItem* getMarkedItem() const { return markedItem; }
    ImageTextEditor& getPathField() const { return *pathField; }
    ImageTextEditor& getPageField() const { return *pageField; }
    CustomImageButton& getBackButton() const { return *backButton; }
    MyPageButton& getPreviousButton() const { return *previousButton; }
    MyPageButton& getNextButton() const { return *nextButton; }
    CustomImageButton& getOkButton() const { return *okButton; }
    CustomImageButton& getCancelButton() const { return *cancelButton; }

private:
    void showFields();
    void markItems();
    void closeDialog();

    ExpansionListModel model;
    VoiceSelectDelegate* delegate;
    LanguageManager* languageManager;
    std::unique_ptr<ImageTextEditor> pathField, pageField;
    std::unique_ptr<CustomImageButton> backButton, cancelButton, okButton;
    std::unique_ptr<MyPageButton> previousButton, nextButton;
    juce::OwnedArray<EXP_ListItem> items;
    EXP_ListItem* markedItem = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpVoiceComponent)
};

// The picker's picture buttons: the picture, the on picture while toggled on
// (or pressed), and a tint while pressed.
void setPickerPictures (juce::ImageButton& button, const char* picture, const char* onPicture = nullptr,
                        juce::Colour pressedOverlay = juce::Colours::transparentBlack);
// Cancel and OK: the standard dialog button with a white caption of font 22.
std::unique_ptr<CustomImageButton> makePickerDialogButton (const juce::String& caption);
// Cancel and OK at their places along the bottom of the picker, listened to and shown.
void addPickerDialogButtons (juce::Component& parent, juce::Button::Listener& listener, LanguageManager& languages,
                             std::unique_ptr<CustomImageButton>& cancel, std::unique_ptr<CustomImageButton>& ok);
