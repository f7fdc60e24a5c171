#pragma once
// What the three pages of the Common area share: captions, value buttons that
// open a popover over the page, combo boxes laid on a picture, the refresh
// from the common block, and the section grid they paint. Message thread only.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "voice/model/VoiceCommonBlock.h"
#include "voice/sample/VoicePopoverSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class LanguageManager;
class VoiceEditCommonLayer;

class VoiceEditCommonPage : public juce::Component,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public VoicePopoverSliderDelegate
{
public:
    // A value button that edits one byte of the block through a value list.
    struct ByteControl
    {
        CustomImageButton* button = nullptr;
        int byte = 0;
        const std::vector<EffectValueItem>* list = nullptr;
    };

    explicit VoiceEditCommonPage (VoiceEditCommonLayer& owner);
    ~VoiceEditCommonPage() override;

    // Creates the page's controls; once.
    virtual void buildControls() = 0;
    // Closes an open popover without writing, takes the block and refreshes.
    virtual void setCommonBlock (VoiceCommonBlock* block);
    // Every caption and combo box from the block; writes and sends nothing.
    virtual void refresh() = 0;

    // A value button of a byte opens the popover; other buttons do nothing.
    void buttonClicked (juce::Button* button) override;
    // The popover's report: the edited button's caption from the block, then
    // the popover goes.
    void popoverClosed() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    VoiceCommonBlock* getCommonBlock() const { return commonBlock; }
    CustomImageButton* getEditedButton() const { return editedButton; }
    VoicePopoverSlider* getPopover() const { return popover.get(); }
    const std::vector<CustomImageButton*>& getValueButtons() const { return valueButtons; }
    // The value button of that block byte; null when the page has none.
    CustomImageButton* getValueButton (int byte) const;
    VoiceEditCommonLayer& getOwner() const { return owner; }

    // The caption of a value button: the text of the item equal to the value,
    // else of the nearest one; empty for an empty list.
    static void showValue (CustomImageButton& button, const std::vector<EffectValueItem>& list, int value);
    // Selects (without notification) the item equal to the value, or nothing.
    static void selectExact (juce::ComboBox& combo, const std::vector<EffectValueItem>& list, int value);
    // Selects that id when the box holds it, else nothing.
    static void selectIdOrNothing (juce::ComboBox& combo, int itemId);

protected:
    // A caption: 30 high, the key translated and kept for language changes.
    CustomLabel& addSectionTitle (const char* key, int x, int y, int width);
    CustomLabel& addCaption (const char* key, int x, int y, int width,
                             int justification = juce::Justification::centredRight);
    // A 70 x 30 value button, added to valueButtons when listed.
    CustomImageButton& addValueButton (int x, int y, bool listed = true);
    // A combo box over a picture of the same bounds.
    CustomComboBox& addCombo (int x, int y, int width);
    // Adds the items of a list whose texts are keys (ids from 1).
    void addKeyItems (CustomComboBox& combo, const std::vector<EffectValueItem>& list);
    // Owns a control the page made and shows it.
    template <typename C>
    C& own (std::unique_ptr<C> control)
    {
        auto& c = *control;
        addAndMakeVisible (c);
        controls.add (control.release());
        return c;
    }

    // Opens the popover for the button with the list and the stored value.
    void openPopover (CustomImageButton& button, const std::vector<EffectValueItem>& list, int value);
    void closePopover();
    // The caption of one of the page's value buttons from the block (here
    // those of the byte controls).
    virtual void updateValueText (CustomImageButton& button);

    const ByteControl* findByteControl (const juce::Button* button) const;
    void refreshByteControls();
    void setSectionLines (std::vector<int> lines) { sectionLines = std::move (lines); }

    VoiceEditCommonLayer& owner;
    LanguageManager* languageManager;
    VoiceCommonBlock* commonBlock = nullptr;
    std::vector<CustomImageButton*> valueButtons;
    std::vector<ByteControl> byteControls;
    CustomImageButton* editedButton = nullptr;
    std::unique_ptr<VoicePopoverSlider> popover;

private:
    std::vector<int> sectionLines { 0, 145, 290, 435 };
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEditCommonPage)
};

// The pictures of the Common area, drawn in code: a w x h field (with the
// accent border when down), and the effect switch and the radio mark.
juce::Image commonFieldPicture (int width, int height, bool down);
juce::Image commonSwitchPicture (bool on);
juce::Image commonRadioPicture (bool on);
void setCommonPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down);
