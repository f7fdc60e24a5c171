/*
 * Implements three slider controls. VSlider hides a juce::Slider with positions 0..127 as a child,
 * forwards mouse and wheel gestures to it and paints its own track, red fill bar and thumb
 * picture. A mapped VSlider shows a value in minimum..maximum derived from the position, keeps it
 * in step with an optional linked editor and reports it with its id through valueCallback.
 * SnappingSlider clamps dragged values into a snap range and paints only a pill-shaped thumb.
 * PopoverSlider builds a background, slider, value box and limit labels around an anchor point and
 * reports value changes and closing to its delegate.
 */
#include "controls/CustomSliders.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/CustomTextEditor.h"
#include "shared/LanguageManager.h"

#include <cmath>

// --- VSlider ---------------------------------------------------------------------------

VSlider::VSlider (juce::Slider::Listener* listener, int minimumIn, int maximumIn, int id, bool isMapped)
{
    // The child slider's own parts are made fully transparent, because paint draws the track, fill
    // and thumb itself.
    const auto invisible = juce::Colour (0x00FFFFFF);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setColour (juce::Slider::backgroundColourId, invisible);
    slider.setColour (juce::Slider::thumbColourId, invisible);
    slider.setColour (juce::Slider::trackColourId, invisible);
    // The child always works in positions 0..127 in whole steps; the displayed range lives in
    // minimum and maximum.
    slider.setRange (0.0, 127.0, 1.0);
    slider.setVelocityBasedMode (true);
    slider.setPopupMenuEnabled (true);
    const auto valueBox = getEmbeddedPicture (ControlPictures::ValueBox);
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, true, valueBox.getWidth(), valueBox.getHeight());
    slider.onValueChange = [this] { valueChanged (false); };
    if (listener != nullptr)
        slider.addListener (listener);
    // A hidden child: gestures reach it through this component, and its
    // context menu opens at the right place on screen.
    addChildComponent (slider);

    minimum = minimumIn;
    maximum = maximumIn;
    sliderId = id;
    mapped = isMapped;
}

// The range is spread evenly over the positions 0..127. (Written for any
// range; for the symmetric ranges the pages use, such as -64..64, this is
// -maximum + ... exactly.) Products come before the division, so whole results
// stay whole.
int VSlider::displayedValueOfPosition (double position, int minimum, int maximum)
{
    // Example for -64..64: position 64 gives -64 + floor(128 * 64 / 127) = -64 + floor(64.5) = 0,
    // and position 127 gives 64.
    return minimum + (int) std::floor ((double) (maximum - minimum) * position / 127.0);
}

double VSlider::positionOfDisplayedValue (int value, int minimum, int maximum)
{
    // Rounds up so the result maps back to the same value: 0 in -64..64 gives ceil(64 * 127 / 128)
    // = ceil(63.5) = 64, and 64 maps back to 0.
    return std::ceil ((double) (value - minimum) * 127.0 / (double) (maximum - minimum));
}

juce::String VSlider::displayText (int value, int minimum)
{
    // A plus sign is added only when the range can go negative: 5 shows as "+5" for -64..64 but as
    // "5" for 0..127.
    return minimum < 0 && value > 0 ? "+" + juce::String (value) : juce::String (value);
}

void VSlider::valueChanged (bool fromDisplay)
{
    const double v = slider.getValue();
    int d;
    if (mapped)
    {
        // With fromDisplay the slider's value is taken as the displayed value itself; otherwise it
        // is a position converted through the range.
        d = fromDisplay ? (int) v : displayedValueOfPosition (v, minimum, maximum);
        // Snap to the position of a whole displayed value; the notification
        // runs this once more and then finds nothing to change.
        slider.setValue (positionOfDisplayedValue (d, minimum, maximum), juce::sendNotificationAsync);
    }
    else
    {
        // Unmapped sliders show the position itself.
        d = (int) std::trunc (v);
    }

    valueText = displayText (d, minimum);
    hasValue = true;
    if (linkedEditor != nullptr)
    {
        // An editor already showing this text means the change was reported before, such as on the
        // snap's second pass, so the callback and repaint are skipped.
        if (linkedEditor->getText() == valueText)
            return;
        linkedEditor->setText (valueText, true);
    }
    if (valueCallback)
        valueCallback (sliderId, d);
    repaint();
}

void VSlider::setValue (int value, bool notify)
{
    valueText = displayText (value, minimum);
    hasValue = true;
    if (linkedEditor != nullptr)
        linkedEditor->setText (valueText, notify);

    // The position is computed from sliderId rather than from mapped: id 1 uses the -64..64 spread
    // (0 gives 64) and id 2 a -50..50 spread (0 gives ceil(63.5) = 64); any other id takes the
    // value as the position.
    double position = value;
    if (sliderId == 1)
        position = std::ceil ((value + 64) * 127.0 / 128.0);
    else if (sliderId == 2)
        position = std::ceil ((value + 50) / 100.0 * 127.0);
    // No notification, so valueChanged does not run and re-derive the value.
    slider.setValue (position, juce::dontSendNotification);

    if (notify && valueCallback)
        valueCallback (sliderId, linkedEditor != nullptr ? NumTextEditor::valueOfText (linkedEditor->getText()) : value);
    repaint();
}

void VSlider::clearValue()
{
    valueText = {};
    // Without a value, paint draws only the empty track.
    hasValue = false;
    if (linkedEditor != nullptr)
        linkedEditor->setText ({}, false);
    repaint();
}

void VSlider::mouseDown (const juce::MouseEvent& e)
{
    // The child is hidden, so gestures only reach it through these forwards, converted to its
    // coordinates, and only while enabled.
    if (isEnabled())
        slider.mouseDown (e.getEventRelativeTo (&slider));
}

void VSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        slider.mouseDrag (e.getEventRelativeTo (&slider));
}

void VSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isEnabled())
        slider.mouseWheelMove (e.getEventRelativeTo (&slider), wheel);
}

void VSlider::paint (juce::Graphics& g)
{
    // The tooltip is re-translated on each paint, so a language change shows on the next repaint.
    if (tooltipKey.isNotEmpty())
        if (const auto tip = LanguageManager::getInstance()->translate (tooltipKey.toStdString()); tip != getTooltip())
            setTooltip (tip);

    g.drawImage (getEmbeddedPicture (ControlPictures::VSliderTrack), juce::Rectangle<float> (23.0f, 54.0f, 4.0f, 186.0f));
    if (! hasValue)
        return;

    const auto v = (float) slider.getValue();
    // Position 0 gives 250, clamped to 240, so the bar has no length; position 127 gives 64, near
    // the track top.
    const auto top = juce::jmin (240.0f, 250.0f - v * 186.0f / 127.0f);
    juce::Path filled;
    filled.startNewSubPath (25.0f, 240.0f);
    filled.lineTo (25.0f, top);
    g.setColour (juce::Colour (0xFF740C21));
    g.strokePath (filled, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto thumb = getEmbeddedPicture (ControlPictures::VSliderThumb);
    // Centred across the component; its top moves from 235 at position 0 to 49 at position 127.
    const juce::Rectangle<float> box ((float) (getWidth() / 2 - thumb.getWidth() / 2), 235.0f - v * 186.0f / 127.0f,
                                      18.0f, 14.0f);
    g.drawImage (thumb, box, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
}

void VSlider::resized() { slider.setBounds (getLocalBounds()); }

// --- SnappingSlider --------------------------------------------------------------------

void SnappingSlider::setThumbColour (juce::Colour colour)
{
    // Repaints only when the colour actually changes; setThumbSize does not repaint.
    if (colour != thumbColour)
    {
        thumbColour = colour;
        repaint();
    }
}

void SnappingSlider::setThumbSize (float width, float height)
{
    thumbWidth = width;
    thumbHeight = height;
}

void SnappingSlider::setSnapRange (double minimumValue, double maximumValue)
{
    snapMinimum = minimumValue;
    snapMaximum = maximumValue;
}

double SnappingSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // Programmatic changes are not clamped; only values produced while dragging are held inside
    // snapMinimum..snapMaximum.
    if (dragMode == notDragging)
        return attemptedValue;
    return attemptedValue < snapMinimum ? snapMinimum : (attemptedValue > snapMaximum ? snapMaximum : attemptedValue);
}

void SnappingSlider::paint (juce::Graphics& g)
{
    const auto s = getMinimum(), e = getMaximum();
    // An empty or inverted range would divide by zero below, so nothing is drawn.
    if (e <= s)
        return;
    // The thumb's centre sits at the value's share of the width: range 0..10, value 5 and width
    // 200 centre it at 100.
    const auto x = (float) ((getValue() - s) * getWidth() / (e - s)) - thumbWidth * 0.5f;
    const auto y = ((float) getHeight() - thumbHeight) * 0.5f;
    g.setColour (thumbColour);
    // A corner radius equal to the height rounds the ends fully.
    g.fillRoundedRectangle (x, y, thumbWidth, thumbHeight, thumbHeight);
}

// --- PopoverSlider ---------------------------------------------------------------------

namespace
{
void setPictureOnly (juce::ImageButton& button, const juce::Image& picture)
{
    // Only the normal image is given, with transparent overlays, so the picture shows untinted in
    // every state.
    button.setImages (false, false, true, picture, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                      juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack, 0.0f);
}
} // namespace

PopoverSlider::PopoverSlider (juce::Component* ownerPage) : owner (ownerPage) {}

void PopoverSlider::buildContent()
{
    // Every part is placed relative to the anchor; minimum, maximum, value, wideLayout and
    // valueBoxPicture must be set before this runs.
    const int x = anchorX, y = anchorY;

    background = std::make_unique<CustomImageButton>();
    setPictureOnly (*background, getEmbeddedPicture (wideLayout ? ControlPictures::PopoverBackgroundWide
                                                                 : ControlPictures::PopoverBackground));
    // A 380-wide background centred on the anchor, 7 pixels above it.
    background->setBounds (x - 190, y - 7, 380, 71);
    background->disableClicks();
    addAndMakeVisible (*background);

    slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider->setBounds (x - 150, y + 24, 300, 40);
    slider->addListener (this);
    slider->setPopupDisplayEnabled (false, false, nullptr);
    slider->setRange (minimum, maximum, 1.0);
    // Set without notification, so sliderValueChanged does not run before the value box exists.
    slider->setValue (value, juce::dontSendNotification);
    addAndMakeVisible (*slider);

    valueButton = std::make_unique<CustomImageButton>();
    setPictureOnly (*valueButton, valueBoxPicture);
    valueButton->setFont (createAppFont (22.0f));
    valueButton->setJustification (juce::Justification::centred);
    valueButton->setTextColour (juce::Colour (0xFFFFFFFF));
    valueButton->setToggledTextColour (juce::Colour (0xFFFFFFFF));
    valueButton->setText (juce::String::formatted ("%d", value));
    valueButton->setTextOffset (20, 0);
    // The wide layout moves the value box 120 pixels to the right.
    valueButton->setBounds (x - 50 + (wideLayout ? 120 : 0), y, 100, 18);
    addAndMakeVisible (*valueButton);

    const auto makeLimit = [] (int limit, juce::Rectangle<int> bounds) {
        auto label = std::make_unique<CustomLabel>();
        label->setFont (createAppFont (18.0f));
        label->setJustification (juce::Justification::centred);
        label->setTextColour (juce::Colour (0xFFFFFFFF));
        label->setText (juce::String::formatted ("%d", limit), juce::dontSendNotification);
        label->setBounds (bounds);
        return label;
    };
    // The limit labels sit just outside the slider's two ends, level with it.
    minimumLabel = makeLimit (minimum, { x - 186, y + 32, 40, 24 });
    maximumLabel = makeLimit (maximum, { x + 145, y + 32, 40, 24 });
    addAndMakeVisible (*minimumLabel);
    addAndMakeVisible (*maximumLabel);
}

void PopoverSlider::mouseDown (const juce::MouseEvent&)
{
    // A click reaching the popover itself, not one of its parts, asks the delegate to close it.
    if (delegate != nullptr)
        delegate->popoverClosed();
}

void PopoverSlider::sliderValueChanged (juce::Slider* s)
{
    // The slider's step of 1 keeps this cast exact.
    value = (int) s->getValue();
    if (valueButton != nullptr)
        valueButton->setText (juce::String::formatted ("%d", value));
    if (delegate != nullptr)
        delegate->popoverValueChanged (value);
}
