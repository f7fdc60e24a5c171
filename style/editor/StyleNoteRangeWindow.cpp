/*
 * Edits the middle note range of one section channel using a keyboard, a two-thumb slider under
 * it, and two half-opaque shades over the keys outside the range. setChannel reads the stored
 * notes and calls refresh, which renames the note buttons, retitles the enclosing dialog, resizes
 * the shades and, on request, moves the slider. sliderValueChanged maps thumb positions back to
 * notes without moving the slider again. OK stores both notes and tells the delegate. buildContent
 * must run before setChannel, since refresh uses the keyboard, shades and buttons.
 */
#include "style/editor/StyleNoteRangeWindow.h"

#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "controls/MessageBoxes.h"
#include "shared/TextUtils.h"
#include "style/editor/StylePictures.h"
#include "style/model/StyleData.h"

namespace
{
// The shades use the same y and height so they cover the keys exactly.
constexpr int keyboardY = 100, keyboardHeight = 131;

juce::String rangeText (int low, int high) { return noteNumberToName (low) + "-" + noteNumberToName (high); }
} // namespace

StyleNoteRangeWindow::StyleNoteRangeWindow (juce::Component* ownerComponent)
    : owner (ownerComponent), languageManager (LanguageManager::getInstance())
{
    setSize (1272, 400);
}

StyleNoteRangeWindow::~StyleNoteRangeWindow()
{
    // The keyboard exists only once buildContent has run.
    if (keyboard != nullptr)
        keyboard->removeDelegate (this);
}

void StyleNoteRangeWindow::buildContent()
{
    keyboard = std::make_unique<CustomKeyboard> (this, lowestNote, highestNote);
    keyboard->setBounds (keyboardX, keyboardY, keyboardWidth, keyboardHeight);
    keyboard->layoutKeys();
    keyboard->showNoteNames();
    keyboard->addDelegate (this);
    addAndMakeVisible (*keyboard);

    lowShade = makeShade (keyboardX);
    highShade = makeShade (keyboardX + keyboardWidth);

    lowNoteButton = makeNoteButton (521);
    highNoteButton = makeNoteButton (648);

    cancelButton = addStyleDialogButton (*this, *this, "Cancel", 355, 340);
    okButton = addStyleDialogButton (*this, *this, "OK", 736, 340);

    // The look indents the track by the thumb radius (12 at this height), so
    // the range 0..1216 lies exactly under the keyboard.
    slider = std::make_unique<juce::Slider> (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    slider->setRange (0.0, (double) keyboardWidth, 0.0);
    slider->setBounds (16, 231, 1240, 40);
    slider->addListener (this);
    addAndMakeVisible (*slider);
}

std::unique_ptr<CustomImageButton> StyleNoteRangeWindow::makeShade (int x)
{
    auto shade = std::make_unique<CustomImageButton>();
    const auto black = getEmbeddedPicture (StylePictures::Shade);
    shade->setImages (true, true, false, black, 0.5f, juce::Colours::transparentBlack, black, 0.5f,
                      juce::Colours::transparentBlack, black, 0.5f, juce::Colours::transparentBlack);
    // The shade starts zero wide; refresh gives it its width.
    shade->setBounds (x, keyboardY, 0, keyboardHeight);
    // Clicks go through to the keys below.
    shade->disableClicks();
    addAndMakeVisible (*shade);
    return shade;
}

std::unique_ptr<CustomImageButton> StyleNoteRangeWindow::makeNoteButton (int x)
{
    auto button = std::make_unique<CustomImageButton>();
    setStylePicture (*button, StylePictures::NoteButton);
    button->setBounds (x, 340, 102, 40);
    button->setFont (createAppFont (22.0f));
    button->setJustification (juce::Justification::centred);
    button->setTextColour (juce::Colour (0xFF909090));
    button->setToggledTextColour (juce::Colour (0xFFFFFFFF));
    button->setText ("xx");
    // Both note buttons share this radio group, so at most one is toggled, marking the thumb last
    // dragged.
    button->setRadioGroupId (23502);
    button->addListener (this);
    addAndMakeVisible (*button);
    button->setVisible (false);
    return button;
}

double StyleNoteRangeWindow::keyStart (int note) const
{
    // Offsets are measured from the lowest key's left edge, in the same units as the slider's
    // range, so key edges convert straight to thumb values.
    return (double) keyboard->getKeyLeft (note) - (double) keyboard->getKeyLeft (lowestNote);
}

double StyleNoteRangeWindow::keyEnd (int note) const
{
    return (double) keyboard->getKeyRight (note) - (double) keyboard->getKeyLeft (lowestNote);
}

void StyleNoteRangeWindow::setChannel (StyleData* s, const std::string& name, int channelIndex)
{
    style = s;
    sectionName = name;
    channel = channelIndex;
    if (const auto section = style != nullptr ? style->findSection (sectionName) : nullptr)
    {
        const auto& range = section->channels[(size_t) channel]->middleRange;
        currentLow = range.noteLow;
        currentHigh = range.noteHigh;
    }
    refresh (true);
}

void StyleNoteRangeWindow::refresh (bool moveSlider)
{
    lowNoteButton->setText (noteNumberToName (currentLow));
    highNoteButton->setText (noteNumberToName (currentHigh));
    updateTitle();

    // The low shade runs from the keyboard's left edge to the start of the low key; with
    // currentLow at lowestNote its width is 0.
    lowShade->setBounds (keyboardX, lowShade->getY(), (int) keyStart (currentLow), lowShade->getHeight());
    // g is the distance from the right of the high key to the right of the last key, rounded up by
    // adding 0.99. The shade sits flush with the keyboard's right end; with currentHigh at
    // highestNote, g is 0.
    const int g = (int) ((double) keyboard->getKeyRight (highestNote) - (double) keyboard->getKeyRight (currentHigh) + 0.99);
    highShade->setBounds (keyboardX + keyboardWidth - g, highShade->getY(), g, highShade->getHeight());

    // The notification that follows finds no thumb dragged and works out the
    // same notes again.
    if (moveSlider)
        slider->setMinAndMaxValues (keyStart (currentLow), keyEnd (currentHigh), juce::sendNotificationAsync);
}

void StyleNoteRangeWindow::updateTitle()
{
    if (auto* overlay = dynamic_cast<CustomDialogComponent*> (getParentComponent()))
        if (auto* title = overlay->getTitleLabel())
            title->setText (rangeText (currentLow, currentHigh), juce::dontSendNotification);
}

void StyleNoteRangeWindow::sliderValueChanged (juce::Slider* changed)
{
    if (changed != slider.get())
        return;
    // 1 is the low thumb and 2 the high one. When neither is dragged, as in the notification
    // refresh(true) sends, the notes are recomputed but neither clamped nor marked.
    const int thumb = slider->getThumbBeingDragged();
    const double vMin = slider->getMinValue(), vMax = slider->getMaxValue();

    // The highest note whose key starts at or left of the low thumb.
    int low = lowestNote;
    // If the low thumb lies left of every key start, the loop breaks at once and low stays
    // lowestNote. Likewise, high stays highestNote when the high thumb lies past every key end.
    double smallest = 1e10;
    for (int n = lowestNote; n <= highestNote; ++n)
    {
        const double d = vMin - keyStart (n);
        if (d < 0)
            break;
        if (d < smallest)
        {
            low = n;
            smallest = d;
        }
    }
    // The lowest note whose key ends at or right of the high thumb.
    int high = highestNote;
    smallest = 1e10;
    for (int n = highestNote; n >= lowestNote; --n)
    {
        const double d = keyEnd (n) - vMax;
        if (d < 0)
            break;
        if (d < smallest)
        {
            high = n;
            smallest = d;
        }
    }
    currentLow = low;
    currentHigh = high;

    // The dragged thumb wins: moving the low thumb raises high to at least low, and moving the
    // high thumb lowers low to at most high.
    if (thumb == 1)
    {
        lowThumbActive = true;
        lowNoteButton->setToggleState (true, juce::dontSendNotification);
        highNoteButton->setToggleState (false, juce::dontSendNotification);
        currentHigh = std::max (currentHigh, currentLow);
    }
    else if (thumb == 2)
    {
        lowThumbActive = false;
        lowNoteButton->setToggleState (false, juce::dontSendNotification);
        highNoteButton->setToggleState (true, juce::dontSendNotification);
        currentLow = std::min (currentLow, currentHigh);
    }
    // false leaves the thumbs where the user drags them instead of snapping them to key edges
    // mid-drag.
    refresh (false);
}

void StyleNoteRangeWindow::closeDialog() { closeEnclosingOverlay (*this); }

void StyleNoteRangeWindow::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        if (const auto section = style != nullptr ? style->findSection (sectionName) : nullptr)
        {
            auto& range = section->channels[(size_t) channel]->middleRange;
            // The dialog still tells the delegate and closes when the section is no longer found.
            range.noteLow = static_cast<uint8_t> (currentLow);
            range.noteHigh = static_cast<uint8_t> (currentHigh);
        }
        if (delegate != nullptr)
            delegate->noteRangeChanged();
        closeDialog();
    }
    else if (button == cancelButton.get())
        closeDialog();
}
