#pragma once
// The popovers of the voice pages: a slider over a value list (or a range of
// whole numbers) that opens over its owner page, anchored on the value button
// that was clicked, with a bubble showing the value chosen. It reports every
// change at once and asks its owner to close it when the user clicks outside
// its panel; it never closes or deletes itself.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "voice/model/EffectParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace PopoverPictures
{
inline constexpr const char* Panel = "popover_panel_png";               // 430 x 60
inline constexpr const char* Bubble = "popover_bubble_png";             // 64 x 30
inline constexpr const char* SmallBubble = "popover_bubble_small_png";  // 28 x 22
inline constexpr const char* StepDown = "popover_step_down_png";        // 24 x 24
inline constexpr const char* StepDownPressed = "popover_step_down_pressed_png";
inline constexpr const char* StepUp = "popover_step_up_png";
inline constexpr const char* StepUpPressed = "popover_step_up_pressed_png";
} // namespace PopoverPictures

class VoicePopoverSliderDelegate
{
public:
    virtual ~VoicePopoverSliderDelegate() = default;
    // A click outside the panel: the owner deletes the popover.
    virtual void popoverClosed() {}
    // The MIDI value of the item now chosen.
    virtual void popoverValueChanged (int /*value*/) {}
};

class VoicePopoverTwoValSliderDelegate
{
public:
    virtual ~VoicePopoverTwoValSliderDelegate() = default;
    virtual void popoverClosed() {}
    virtual void rangeChanged (int /*low*/, int /*high*/) {}
};

// What both popovers share: the panel and bubble placed around the anchor.
class PopoverPlacement
{
public:
    // Set by the owner before buildControls: the anchor (centre of the clicked
    // control, in the popover's coordinates), the pictures and the bubble's font.
    int anchorX = 0, anchorY = 0;
    juce::Image panelPicture, bubblePicture;
    int bubbleFontHeight = 18;

    // 0 the panel below the bubble, 1 above.
    int getVerticalPlacement() const { return verticalPlacement; }
    // 0 centred on the anchor, -1 aligned to the bubble's right edge, 1 to its left edge.
    int getHorizontalPlacement() const { return horizontalPlacement; }

protected:
    // Places the panel in a popover of that size.
    juce::Rectangle<int> placePanel (int width, int height);
    void makeBubble (CustomImageButton& bubble, const juce::String& text) const;
    static void makeEdgeLabel (CustomLabel& label, const juce::String& text, int justification, juce::Rectangle<int> bounds);

    int verticalPlacement = 0;
    int horizontalPlacement = 0;
};

class VoicePopoverSlider : public juce::Component,
                           public PopoverPlacement,
                           public juce::Slider::Listener,
                           public juce::Button::Listener
{
public:
    explicit VoicePopoverSlider (juce::Component* owner);

    // strict: only a value of the list is taken. contiguous: the items hold
    // consecutive whole values, so an index is the value less the first.
    void setValueList (const std::vector<EffectValueItem>& list, int initialValue, bool strict, bool contiguous);
    // The whole numbers first..last.
    void setRange (int first, int last, int initialValue);
    // Makes the item of that value current (see setValueList); a value that
    // finds no item leaves the current one.
    void selectValue (int value);
    // selectValue, then the slider and the bubble show it (no report).
    void setValue (int value);
    // Builds the children around the anchor; once, after the list, pictures
    // and anchor are set.
    void buildControls();

    VoicePopoverSliderDelegate* delegate = nullptr;

    int getIndex() const { return index; }
    int getSelectedValue() const { return items[(size_t) index].midiValue; }
    const std::vector<EffectValueItem>& getItems() const { return items; }
    juce::Slider* getSlider() const { return slider.get(); }
    CustomImageButton* getPanel() const { return panel.get(); }
    CustomImageButton* getBubble() const { return bubble.get(); }
    CustomLabel* getMinLabel() const { return minLabel.get(); }
    CustomLabel* getMaxLabel() const { return maxLabel.get(); }
    CustomImageButton* getIncrementButton() const { return incrementButton.get(); }
    CustomImageButton* getDecrementButton() const { return decrementButton.get(); }
    juce::Component* getOwner() const { return owner; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void sliderValueChanged (juce::Slider* s) override;
    void buttonClicked (juce::Button* b) override;

private:
    std::unique_ptr<CustomImageButton> panel, bubble;
    std::unique_ptr<CustomLabel> minLabel, maxLabel;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<CustomImageButton> incrementButton, decrementButton;
    int index = 0;
    bool strict = false;
    bool contiguous = false;
    int valueOffset = 0;
    std::vector<EffectValueItem> items { EffectValueItem() };
    bool showStepButtons = true;
    juce::Component* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicePopoverSlider)
};

// Picks a low and a high value, "1~127" in its bubble.
class VoicePopoverTwoValSlider : public juce::Component, public PopoverPlacement, public juce::Slider::Listener
{
public:
    explicit VoicePopoverTwoValSlider (juce::Component* owner);

    void setValueList (const std::vector<EffectValueItem>& list, int lowValue, int highValue, bool strict);
    // The whole numbers 1 to 127.
    void setRange (int lowValue, int highValue);
    void buildControls();

    VoicePopoverTwoValSliderDelegate* delegate = nullptr;

    int getLowIndex() const { return lowIndex; }
    int getHighIndex() const { return highIndex; }
    const std::vector<EffectValueItem>& getItems() const { return items; }
    juce::Slider* getSlider() const { return slider.get(); }
    CustomImageButton* getPanel() const { return panel.get(); }
    CustomImageButton* getBubble() const { return bubble.get(); }
    CustomLabel* getMinLabel() const { return minLabel.get(); }
    CustomLabel* getMaxLabel() const { return maxLabel.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void sliderValueChanged (juce::Slider* s) override;

private:
    juce::String rangeText() const;

    std::unique_ptr<CustomImageButton> panel, bubble;
    std::unique_ptr<CustomLabel> minLabel, maxLabel;
    std::unique_ptr<juce::Slider> slider;
    int lowIndex = 0, highIndex = 0;
    std::vector<EffectValueItem> items { EffectValueItem() };
    juce::Component* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicePopoverTwoValSlider)
};

// The whole numbers first..last as a value list, each with its decimal text.
std::vector<EffectValueItem> wholeNumberItems (int first, int last);
