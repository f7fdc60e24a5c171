/*
 * Implements the two popovers: a single slider over a list of items with step buttons, and a
 * two-thumb range slider. Both place a panel picture and a bubble around the anchor through
 * PopoverPlacement, then build their children in buildControls, which must run after the list,
 * pictures and anchor are set. The sliders work in item indices from 0 to count-1. setValueList
 * and selectValue turn incoming values into indices, and each change goes to the delegate as the
 * item's midiValue. A click that reaches the popover itself, not a child, asks the delegate to
 * close it.
 */
#include "voice/sample/VoicePopoverSlider.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"

namespace
{
// Room left of the slider for the first item's text, and right of it for the last.
constexpr int labelRoom = 46;
// Pixels between the decrement and increment buttons.
constexpr int stepGap = 3;

// No over image is passed. The down slot uses the pressed picture when one is given and the normal
// picture otherwise.
void setPicture (juce::ImageButton& button, const juce::Image& picture, const juce::Image& pressed = {})
{
    button.setImages (false, false, true, picture, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, pressed.isValid() ? pressed : picture, 1.0f,
                      juce::Colours::transparentBlack);
}

// Any index outside the list, such as -1 or count, gives an empty string instead of reading past
// the vector.
juce::String itemText (const std::vector<EffectValueItem>& items, int index)
{
    return index >= 0 && index < (int) items.size() ? juce::String (items[(size_t) index].text) : juce::String();
}

// An index outside the list reports 0.
int itemValue (const std::vector<EffectValueItem>& items, int index)
{
    return index >= 0 && index < (int) items.size() ? items[(size_t) index].midiValue : 0;
}

// The slider runs over item indices in steps of 1. For 5 items the range is 0..4; with zero or one
// item it collapses to 0..0.
void prepareSlider (juce::Slider& slider, juce::Slider::Listener* listener, int itemCount)
{
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setPopupDisplayEnabled (false, false, nullptr);
    slider.setVelocityBasedMode (false);
    slider.addListener (listener);
    slider.setRange (0.0, (double) juce::jmax (0, itemCount - 1), 1.0);
}
} // namespace

// Empty when first > last. For example, 1..3 gives midiValues 1, 2, 3 with texts "1", "2", "3".
std::vector<EffectValueItem> wholeNumberItems (int first, int last)
{
    std::vector<EffectValueItem> items;
    for (int v = first; v <= last; ++v)
    {
        EffectValueItem item;
        item.midiValue = v;
        item.shownValue = (float) v;
        item.text = std::to_string (v);
        items.push_back (item);
    }
    return items;
}

// --- Placement -------------------------------------------------------------------------

juce::Rectangle<int> PopoverPlacement::placePanel (int width, int height)
{
    const int bw = bubblePicture.getWidth(), bh = bubblePicture.getHeight();
    const int pw = panelPicture.getWidth(), ph = panelPicture.getHeight();

    // The panel goes below the bubble unless it would run past the popover's bottom edge. Example
    // with a 64x30 bubble and a 430x60 panel: anchorY 500 in a popover 560 high gives 500+15+60 =
    // 575 > 560, so the panel goes above at py = 500-15-60 = 425.
    verticalPlacement = height < anchorY + bh / 2 + ph ? 1 : 0;
    const int x0 = anchorX - pw / 2;
    // Right overflow is tested first, so a panel wider than the popover, which overflows on both
    // sides, is right-aligned. Example with width 800: anchorX 100 gives x0 = -115, so the value
    // is 1 and px = 100-32 = 68, the bubble's left edge. anchorX 700 gives 485+430 > 800, so the
    // value is -1 and px = 700+32-430 = 302, ending at the bubble's right edge.
    horizontalPlacement = x0 + pw > width ? -1 : (x0 < 0 ? 1 : 0);

    const int py = verticalPlacement == 0 ? anchorY + bh / 2 : anchorY - bh / 2 - ph;
    int px = anchorX - pw / 2;
    if (horizontalPlacement == -1)
        px = anchorX + bw / 2 - pw;
    else if (horizontalPlacement == 1)
        px = anchorX - bw / 2;
    return { px, py, pw, ph };
}

void PopoverPlacement::makeBubble (CustomImageButton& bubble, const juce::String& text) const
{
    // The bubble is centred on the anchor whatever the panel's placement, and it shows the same
    // picture when pressed.
    const int bw = bubblePicture.getWidth(), bh = bubblePicture.getHeight();
    setPicture (bubble, bubblePicture);
    bubble.setText (text);
    bubble.setFont (createAppFont ((float) bubbleFontHeight));
    bubble.setJustification (juce::Justification::centred);
    bubble.setTextColour (juce::Colours::white);
    bubble.setToggledTextColour (juce::Colours::white);
    bubble.setBounds (anchorX - bw / 2, anchorY - bh / 2, bw, bh);
}

void PopoverPlacement::makeEdgeLabel (CustomLabel& label, const juce::String& text, int justification,
                                      juce::Rectangle<int> bounds)
{
    // The edge labels use a fixed 18-point font, while the bubble's font height comes from
    // bubbleFontHeight.
    label.setFont (createAppFont (18.0f));
    label.setJustification (justification);
    label.setTextColour (juce::Colours::white);
    label.setText (text, juce::dontSendNotification);
    label.setBounds (bounds);
}

// --- VoicePopoverSlider ----------------------------------------------------------------------

VoicePopoverSlider::VoicePopoverSlider (juce::Component* ownerComponent) : owner (ownerComponent) {}

void VoicePopoverSlider::setValueList (const std::vector<EffectValueItem>& list, int initialValue, bool strictValues,
                                       bool contiguousValues)
{
    items = list;
    // The index is reset before selectValue, so an initial value that finds no item leaves the
    // first item current.
    index = 0;
    strict = strictValues;
    contiguous = contiguousValues;
    if (contiguous)
        valueOffset = items.empty() ? 0 : -items.front().midiValue;
    selectValue (initialValue);
}

void VoicePopoverSlider::setRange (int first, int last, int initialValue)
{
    // The list is both contiguous and non-strict, so an initial value outside first..last is
    // clamped to the nearer end.
    setValueList (wholeNumberItems (first, last), initialValue, false, true);
}

void VoicePopoverSlider::selectValue (int value)
{
    const int count = (int) items.size();
    if (contiguous)
    {
        // Example with items 0..10: value 15 gives i = 15. Non-strict clamps it to index 10;
        // strict leaves the current index unchanged.
        const int i = value + valueOffset;
        if (! strict)
            index = juce::jlimit (0, juce::jmax (0, count - 1), i);
        else if (i >= 0 && i < count)
            index = i;
        return;
    }
    // A negative result, meaning no item, leaves the index where it was.
    const int i = findValueListIndex (value, strict, items);
    if (i >= 0)
        index = i;
}

void VoicePopoverSlider::setValue (int value)
{
    selectValue (value);
    // dontSendNotification keeps the delegate from hearing this change. That is also why the
    // bubble is updated here: sliderValueChanged will not run.
    if (slider != nullptr)
        slider->setValue ((double) index, juce::dontSendNotification);
    if (bubble != nullptr)
        bubble->setText (itemText (items, index));
}

void VoicePopoverSlider::buildControls()
{
    showStepButtons = true;
    const auto area = placePanel (getWidth(), getHeight());
    const int px = area.getX(), py = area.getY(), pw = area.getWidth(), ph = area.getHeight();

    panel = std::make_unique<CustomImageButton>();
    setPicture (*panel, panelPicture);
    panel->setBounds (area);
    addAndMakeVisible (*panel);

    const auto down = getEmbeddedPicture (PopoverPictures::StepDown);
    const auto up = getEmbeddedPicture (PopoverPictures::StepUp);
    // The slider takes the panel width less 46 px of label room on each side, less both step
    // buttons and 6 px. A 430-wide panel with 24-wide buttons gives 430-92-54 = 284.
    int sw = pw - 2 * labelRoom;
    if (showStepButtons)
        sw -= 6 + down.getWidth() + up.getWidth();

    slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    prepareSlider (*slider, this, (int) items.size());
    // This comes after prepareSlider so the range already admits the index. dontSendNotification
    // keeps building from reporting to the delegate.
    slider->setValue ((double) index, juce::dontSendNotification);
    slider->setBounds (px + labelRoom, py, sw, ph);
    addAndMakeVisible (*slider);

    bubble = std::make_unique<CustomImageButton>();
    makeBubble (*bubble, itemText (items, index));
    addAndMakeVisible (*bubble);

    minLabel = std::make_unique<CustomLabel>();
    // The min label, 40 wide from px+3, sits inside the left 46 px of label room and is vertically
    // centred by its 24-pixel height. The max label starts 3 px past the slider's right end, at
    // px+46+sw.
    makeEdgeLabel (*minLabel, itemText (items, 0), juce::Justification::centredRight, { px + 3, py + ph / 2 - 12, 40, 24 });
    maxLabel = std::make_unique<CustomLabel>();
    makeEdgeLabel (*maxLabel, itemText (items, (int) items.size() - 1), juce::Justification::centredLeft,
                   { px + sw + 49, py + ph / 2 - 12, 40, 24 });
    addAndMakeVisible (*minLabel);
    addAndMakeVisible (*maxLabel);

    if (showStepButtons)
    {
        decrementButton = std::make_unique<CustomImageButton>();
        setPicture (*decrementButton, down, getEmbeddedPicture (PopoverPictures::StepDownPressed));
        // The decrement button starts at px+sw+92: past the slider's end at px+46+sw and the 46 px
        // of room for the max label.
        decrementButton->setBounds (px + sw + 92, py + ph / 2 - down.getHeight() / 2, down.getWidth(), down.getHeight());
        incrementButton = std::make_unique<CustomImageButton>();
        setPicture (*incrementButton, up, getEmbeddedPicture (PopoverPictures::StepUpPressed));
        incrementButton->setBounds (decrementButton->getRight() + stepGap, py + ph / 2 - up.getHeight() / 2,
                                    up.getWidth(), up.getHeight());
        for (auto* b : { decrementButton.get(), incrementButton.get() })
        {
            b->addListener (this);
            addAndMakeVisible (*b);
        }
    }
}

void VoicePopoverSlider::mouseDown (const juce::MouseEvent&)
{
    // The owner deletes the popover here: nothing of it may be touched afterwards.
    if (delegate != nullptr)
        delegate->popoverClosed();
}

void VoicePopoverSlider::sliderValueChanged (juce::Slider* s)
{
    // The slider's value is an index. The bubble is updated before the delegate hears the item's
    // midiValue.
    index = (int) s->getValue();
    if (bubble != nullptr)
        bubble->setText (itemText (items, index));
    if (delegate != nullptr)
        delegate->popoverValueChanged (itemValue (items, index));
}

void VoicePopoverSlider::buttonClicked (juce::Button* b)
{
    // The slider keeps the value in its range and reports only a real change.
    if (b == decrementButton.get())
        slider->setValue ((double) (index - 1), juce::sendNotificationAsync);
    else if (b == incrementButton.get())
        slider->setValue ((double) (index + 1), juce::sendNotificationAsync);
}

// --- VoicePopoverTwoValSlider -----------------------------------------------------------------

VoicePopoverTwoValSlider::VoicePopoverTwoValSlider (juce::Component* ownerComponent) : owner (ownerComponent) {}

void VoicePopoverTwoValSlider::setValueList (const std::vector<EffectValueItem>& list, int lowValue, int highValue,
                                             bool strict)
{
    items = list;
    // Both ends start at the first item, so a value that finds no item leaves its end there.
    lowIndex = highIndex = 0;
    if (const int i = findValueListIndex (lowValue, strict, items); i != -1)
        lowIndex = i;
    if (const int i = findValueListIndex (highValue, strict, items); i != -1)
        highIndex = i;
}

void VoicePopoverTwoValSlider::setRange (int lowValue, int highValue)
{
    // The range is 1..127 and non-strict.
    setValueList (wholeNumberItems (1, 127), lowValue, highValue, false);
}

juce::String VoicePopoverTwoValSlider::rangeText() const
{
    // Ends at items 0 and 126 of the 1..127 list give "1~127".
    return itemText (items, lowIndex) + "~" + itemText (items, highIndex);
}

void VoicePopoverTwoValSlider::buildControls()
{
    const auto area = placePanel (getWidth(), getHeight());
    const int px = area.getX(), py = area.getY(), pw = area.getWidth(), ph = area.getHeight();

    panel = std::make_unique<CustomImageButton>();
    setPicture (*panel, panelPicture);
    panel->setBounds (area);
    addAndMakeVisible (*panel);

    slider = std::make_unique<juce::Slider> (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    prepareSlider (*slider, this, (int) items.size());
    // Maximum first: the minimum may not pass it.
    slider->setMaxValue ((double) highIndex, juce::dontSendNotification, true);
    slider->setMinValue ((double) lowIndex, juce::dontSendNotification, true);
    // The slider is a fixed 300 px wide and centred in the panel, unlike the single slider, whose
    // width follows the panel. The min label ends 4 px left of the slider.
    slider->setBounds (px + pw / 2 - 150, py, 300, ph);
    addAndMakeVisible (*slider);

    bubble = std::make_unique<CustomImageButton>();
    makeBubble (*bubble, rangeText());
    addAndMakeVisible (*bubble);

    minLabel = std::make_unique<CustomLabel>();
    makeEdgeLabel (*minLabel, itemText (items, 0), juce::Justification::centred, { px + pw / 2 - 186, py + ph / 2 - 12, 40, 24 });
    maxLabel = std::make_unique<CustomLabel>();
    makeEdgeLabel (*maxLabel, itemText (items, (int) items.size() - 1), juce::Justification::centred,
                   { px + pw / 2 + 145, py + ph / 2 - 12, 40, 24 });
    addAndMakeVisible (*minLabel);
    addAndMakeVisible (*maxLabel);
}

void VoicePopoverTwoValSlider::mouseDown (const juce::MouseEvent&)
{
    if (delegate != nullptr)
        delegate->popoverClosed();
}

void VoicePopoverTwoValSlider::sliderValueChanged (juce::Slider* s)
{
    // Both thumbs are read on every change, whichever one moved, and both go out as midiValues.
    lowIndex = (int) s->getMinValue();
    highIndex = (int) s->getMaxValue();
    if (bubble != nullptr)
        bubble->setText (rangeText());
    if (delegate != nullptr)
        delegate->rangeChanged (itemValue (items, lowIndex), itemValue (items, highIndex));
}
