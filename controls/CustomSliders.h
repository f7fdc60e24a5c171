#pragma once
// Slider controls of the editor pages: VSlider, a vertical value slider of
// fixed drawing with a NumTextEditor mirror; SnappingSlider, a pill thumb kept
// inside a sub-range while dragged; PopoverSlider, a transient value chooser
// laid out around an anchor on its owner page.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class NumTextEditor;

// The framework slider inside a VSlider; it is never shown.
class SpecSlider : public juce::Slider
{
public:
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override { juce::Slider::mouseDown (e); }
    void mouseUp (const juce::MouseEvent& e) override { juce::Slider::mouseUp (e); }
};

class VSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Positions are 0 to 127 inside; the displayed range is minimum..maximum,
    // spread over the positions when mapped. sliderId is handed to the value
    // callback; ids 1 and 2 also pick the position mapping of setValue.
    VSlider (juce::Slider::Listener* listener, int minimum, int maximum, int sliderId, bool mapped);

    void setLinkedEditor (NumTextEditor* editor) { linkedEditor = editor; }
    NumTextEditor* getLinkedEditor() const { return linkedEditor; }
    void setTooltipKey (const juce::String& key) { tooltipKey = key; }

    // Shows the value in the linked editor and moves the slider to its
    // position, without notification; with notify the value callback follows.
    void setValue (int value, bool notify);
    // Shows no value, for a page with nothing to edit: the linked editor
    // empty, the track without its fill and thumb. The next value shows again.
    void clearValue();
    bool showsValue() const { return hasValue; }
    // Run whenever the embedded slider's value changes (fromDisplay false).
    virtual void valueChanged (bool fromDisplay);

    const juce::String& getValueText() const { return valueText; }
    SpecSlider& getSlider() { return slider; }
    int getSliderId() const { return sliderId; }

    // The displayed value of a slider position, and the position of a
    // displayed value, for a mapped slider.
    static int displayedValueOfPosition (double position, int minimum, int maximum);
    static double positionOfDisplayedValue (int value, int minimum, int maximum);
    // The text of a displayed value: a plus sign before positive values when
    // the range reaches below zero.
    static juce::String displayText (int value, int minimum);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Told about value changes: (slider id, displayed value). Set by the owner.
    std::function<void (int, int)> valueCallback;

private:
    int sliderId = 0;
    bool mapped = false;
    int minimum = 0;
    int maximum = 127;
    juce::String valueText { "0" };
    bool hasValue = true;
    NumTextEditor* linkedEditor = nullptr;
    SpecSlider slider;
    juce::String tooltipKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSlider)
};

class SnappingSlider : public juce::Slider
{
public:
    SnappingSlider() = default;

    void setThumbColour (juce::Colour colour);
    void setThumbSize (float width, float height);
    void setSnapRange (double minimum, double maximum);

    void paint (juce::Graphics& g) override;
    // While dragged, values outside the snap range are pulled into it.
    double snapValue (double attemptedValue, DragMode dragMode) override;

private:
    juce::Colour thumbColour { 0x00000000 };
    float thumbWidth = 0.0f, thumbHeight = 0.0f;
    double snapMinimum = 0.0, snapMaximum = 0.0;
};

class PopoverSliderDelegate
{
public:
    virtual ~PopoverSliderDelegate() = default;
    virtual void popoverClosed() {}
    virtual void popoverValueChanged (int) {}
};

class PopoverSlider : public juce::Component, public juce::Slider::Listener
{
public:
    explicit PopoverSlider (juce::Component* owner);

    // Builds the children around the anchor; the owner first sets the range,
    // value, anchor, layout, value-box picture and delegate and the size.
    void buildContent();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void sliderValueChanged (juce::Slider* s) override;

    // Set directly by the owner.
    juce::Image valueBoxPicture;
    int minimum = 0, maximum = 127, value = 0;
    int anchorX = 0, anchorY = 0;
    bool wideLayout = false;
    PopoverSliderDelegate* delegate = nullptr;

    juce::Slider* getSlider() const { return slider.get(); }
    CustomImageButton* getValueButton() const { return valueButton.get(); }
    CustomLabel* getMinimumLabel() const { return minimumLabel.get(); }
    CustomLabel* getMaximumLabel() const { return maximumLabel.get(); }
    juce::Component* getOwner() const { return owner; }

private:
    std::unique_ptr<CustomImageButton> background, valueButton;
    std::unique_ptr<CustomLabel> minimumLabel, maximumLabel;
    std::unique_ptr<juce::Slider> slider;
    juce::Component* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopoverSlider)
};
