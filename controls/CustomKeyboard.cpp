/*
 * Builds and drives an on-screen piano keyboard. layoutKeys turns the note range into one
 * CustomNoteButton per note, sized from the component's width, and puts a note-name label on each
 * C key. Mouse presses arrive through buttonStateChanged, which calls setNoteState. That method
 * keeps four things in step: the per-note velocity array, the ordered list of held notes, each
 * button's toggle state and its picture. It then tells every registered delegate. layoutKeys must
 * run after the component has its width, because the scale and every key's bounds are derived from
 * that width.
 */
#include "controls/CustomKeyboard.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/TextUtils.h"

#include <algorithm>

namespace
{
// Layout units at scale 1: the white-key pitch, the two key heights and the black-key width, in
// pixels. The pitch and black width are multiplied by scale; the heights never are.
constexpr float whitePitch = 20.0f;
constexpr int whiteHeight = 131;
constexpr int blackHeight = 82;
constexpr float blackWidth = 16.0f;
// The framework's MIDI keyboard colour of white keys (its module is not linked).
constexpr int midiKeyboardWhiteNoteColourId = 0x1005000;

// A key's name holds its note number as text, set in layoutKeys. getKey, setNoteState, setKeyImage
// and the z-ordering all read the note back this way.
int keyNote (const juce::Button* key) { return key->getName().getIntValue(); }

// Gives the key a normal and a down picture with an empty pointer-over slot, full opacity and no
// overlay colour. The leading flags neither resize the button to the picture nor rescale pictures
// with the button, and they keep the picture's proportions.
void setPictures (juce::ImageButton& key, const juce::Image& normal, const juce::Image& down)
{
    key.setImages (false, false, true, normal, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                   juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack);
}
} // namespace

// The default does nothing, so a delegate that only registers still compiles and links.
void CustomKeyboardDelegate::noteStateChanged (int, int) {}

// Triggering on mouse-down makes buttonStateChanged see the down state at once, so a note starts
// on press rather than on release.
CustomNoteButton::CustomNoteButton() : juce::ImageButton (juce::String()) { setTriggeredOnMouseDown (true); }

bool isPointerOnKey (const juce::Component& key, juce::Point<int> position)
{
    // The key must be what the keyboard shows there: a black key covers the
    // white keys beside it.
    auto* keyboard = key.getParentComponent();
    // With no parent there is nothing stacked above the key, so its own bounds decide.
    if (keyboard == nullptr)
        return key.getLocalBounds().contains (position);
    // getComponentAt returns the topmost child at the point. Because layoutKeys brings black keys
    // to the front, a point on a black key never counts for the white key beneath it.
    return keyboard->getComponentAt (keyboard->getLocalPoint (&key, position)) == &key;
}

void CustomNoteButton::mouseDrag (const juce::MouseEvent& e)
{
    // A key pressed on mouse-down would otherwise stay down when dragged off.
    setState (isPointerOnKey (*this, e.getPosition()) ? buttonDown : buttonNormal);
}

// Only stores the owner and the range; no keys exist until layoutKeys runs.
CustomKeyboard::CustomKeyboard (juce::Component* ownerComponent, int lowest, int highest)
    : owner (ownerComponent), lowestNote (lowest), highestNote (highest)
{
}

CustomKeyboard::~CustomKeyboard()
{
    // The owned array deletes the keys after this body runs; the keys first stop calling back into
    // the keyboard.
    for (auto* key : keys)
        key->removeListener (this);
}

void CustomKeyboard::layoutKeys()
{
    // A rebuild detaches the old keys before clearing, which deletes them and their labels.
    for (auto* key : keys)
        key->removeListener (this);
    keys.clear();
    octaveLabels.clear();

    // Only notes 0 to 127 have a state; a wider range gets no keys beyond them.
    const int first = std::max (lowestNote, 0);
    const int last = std::min (highestNote, 127);

    // White keys share the width. Example: notes 48 to 72 hold 15 white keys. On a 240 px keyboard
    // perWhite is 16, so scale is 0.8 and the white keys sit 16 px apart.
    int whites = 0;
    for (int note = first; note <= last; ++note)
        whites += isWhiteKey (note) ? 1 : 0;
    const float perWhite = whites > 0 ? (float) getWidth() / (float) whites : whitePitch;
    // The scale only ever shrinks: a keyboard wider than needed keeps the 20 px pitch and leaves
    // spare space at the right. With no white keys, scale stays at 1.
    scale = perWhite >= whitePitch ? 1.0f : perWhite / whitePitch;

    // Each picture is fetched once here and shared by every key of its colour.
    const auto whiteNormal = getEmbeddedPicture (ControlPictures::KeyWhite);
    const auto whiteOn = getEmbeddedPicture (ControlPictures::KeyWhiteOn);
    const auto blackNormal = getEmbeddedPicture (ControlPictures::KeyBlack);
    const auto blackOn = getEmbeddedPicture (ControlPictures::KeyBlackOn);

    // j counts the white keys placed so far, so it is the index the next white key takes.
    int j = 0;
    for (int note = first; note <= last; ++note)
    {
        auto* key = keys.add (new CustomNoteButton());
        key->setName (juce::String (note));
        addAndMakeVisible (key);
        if (! isWhiteKey (note))
        {
            // A black key starts half a pitch before white key j. Example at scale 0.8: C# with j
            // = 1 starts at x 8, and its width of 12.8 truncates to 12.
            key->setBounds ((int) (((float) j - 0.5f) * whitePitch * scale), 0, (int) (blackWidth * scale), blackHeight);
            setPictures (*key, blackNormal, blackOn);
        }
        else
        {
            const int x = (int) ((float) j * whitePitch * scale);
            // One pixel less than the pitch leaves a gap between white keys; at scale 0.8 the
            // width is 15.
            key->setBounds (x, 0, (int) (whitePitch * scale - 1.0f), whiteHeight);
            setPictures (*key, whiteNormal, whiteOn);
            // Each C, a note that is a multiple of 12, gets a label named with its note number;
            // that name is what getOctaveLabel looks up.
            if (note % 12 == 0)
            {
                // Centred on the face of its C key, beneath the black keys.
                auto* label = octaveLabels.add (new CustomLabel (juce::String (note), noteNumberToName (note)));
                label->setFont (createAppFont (12.0f));
                label->setJustification (juce::Justification::centred);
                label->setTextColour (juce::Colours::black);
                label->setInterceptsMouseClicks (false, false);
                // The offsets are fixed but the size follows scale. The label is added hidden
                // unless showNoteNames has already run, so a rebuild keeps the labels' shown
                // state.
                label->setBounds (x - 5, 100, (int) (30.0f * scale), (int) (25.0f * scale));
                addChildComponent (label);
                label->setVisible (octaveNamesShown);
            }
            ++j;
        }
        // noteStates is not cleared by a rebuild, so setKeyImage gives a rebuilt key the picture
        // for any note still on.
        key->addListener (this);
        setKeyImage (key);
    }

    // White keys at the bottom, their labels on them, black keys above both.
    for (auto* label : octaveLabels)
        label->toFront (false);
    // Keys were added in note order, so white and black keys interleave. Bringing the labels
    // forward, then the black keys, gives the stacking that isPointerOnKey relies on.
    for (auto* key : keys)
        if (! isWhiteKey (keyNote (key)))
            key->toFront (false);
}

// A linear search through the keys; notes outside the built range give null.
juce::Button* CustomKeyboard::getKey (int note) const
{
    for (auto* key : keys)
        if (keyNote (key) == note)
            return key;
    return nullptr;
}

CustomLabel* CustomKeyboard::getOctaveLabel (int note) const
{
    for (auto* label : octaveLabels)
        if (label->getName().getIntValue() == note)
            return label;
    return nullptr;
}

// Notes outside 0 to 127 read as off instead of indexing past the array.
int CustomKeyboard::getNoteState (int note) const { return note >= 0 && note < 128 ? noteStates[(size_t) note] : 0; }

// A note with no key is ignored, even if noteStates has room for it.
void CustomKeyboard::setKeyState (int note, int velocity, bool notify)
{
    if (auto* key = getKey (note))
        setNoteState (key, velocity, notify);
}

void CustomKeyboard::setNoteState (juce::Button* key, int velocity, bool notify)
{
    if (key == nullptr)
        return;
    const int note = keyNote (key);
    if (note < 0 || note > 127)
        return;
    auto& state = noteStates[(size_t) note];

    // Velocity is stored as a byte. A note-on for a note already on is ignored, so the first
    // velocity stays and heldNotes never holds a note twice.
    if (velocity > 0)
    {
        if (state != 0)
            return;
        state = (uint8_t) velocity;
        // heldNotes records the order in which notes went on; getNoteList reports in that order.
        heldNotes.push_back ((uint8_t) note);
        key->setToggleState (true, juce::dontSendNotification);
    }
    else
    {
        // A note-off for a note already off changes nothing and notifies no one.
        if (state == 0)
            return;
        state = 0;
        if (auto it = std::find (heldNotes.begin(), heldNotes.end(), (uint8_t) note); it != heldNotes.end())
            heldNotes.erase (it);
        key->setToggleState (false, juce::dontSendNotification);
        // Negative velocities also end up here and are reported as 0.
        velocity = 0;
    }
    setKeyImage (key);

    if (notify)
    {
        // A copy: a listener may remove itself while being told.
        const auto current = listeners;
        for (auto* listener : current)
            listener->noteStateChanged (note, velocity);
    }
}

void CustomKeyboard::setKeyImage (juce::Button* button)
{
    // Only image buttons can show pictures; any other button is left as it is.
    auto* key = dynamic_cast<juce::ImageButton*> (button);
    if (key == nullptr)
        return;
    const int note = keyNote (key);
    const bool white = isWhiteKey (note);
    const bool on = getNoteState (note) != 0;
    const auto normal = getEmbeddedPicture (white ? ControlPictures::KeyWhite : ControlPictures::KeyBlack);
    const auto pressed = getEmbeddedPicture (white ? ControlPictures::KeyWhiteOn : ControlPictures::KeyBlackOn);

    // In latch mode the key shows a fixed picture chosen by its note state, with no down picture,
    // so a press does not flash it. Otherwise the picture follows the button's own down state.
    if (latchMode)
        setPictures (*key, on ? pressed : normal, {});
    else
        setPictures (*key, normal, pressed);

    // A C key's label text is white while its note is on and black while it is off.
    if (auto* label = getOctaveLabel (note))
        label->setTextColour (on ? juce::Colours::white : juce::Colours::black);
}

void CustomKeyboard::resetKeys()
{
    // State is cleared directly rather than through setNoteState, so no delegate hears these
    // note-offs.
    noteStates.fill (0);
    heldNotes.clear();
    for (auto* key : keys)
    {
        key->setToggleState (false, juce::dontSendNotification);
        setKeyImage (key);
    }
}

void CustomKeyboard::setAllKeysMarked (bool on)
{
    // Setting the current mode again does nothing.
    if (on == latchMode)
        return;
    latchMode = on;
    // Entering latch mode redraws every key with its fixed picture. Leaving it clears every note
    // through resetKeys.
    if (on)
        for (auto* key : keys)
            setKeyImage (key);
    else
        resetKeys();
}

void CustomKeyboard::showNoteNames()
{
    octaveNamesShown = true;
    for (auto* label : octaveLabels)
        label->setVisible (true);
}

std::vector<uint16_t> CustomKeyboard::getNoteList() const
{
    std::vector<uint16_t> list;
    list.reserve (heldNotes.size());
    for (auto note : heldNotes)
        list.push_back ((uint16_t) (note | (noteStates[note] << 8)));
    return list;
}

float CustomKeyboard::getKeyLeft (int note) const
{
    if (! isInRange (note))
        return 0.0f;
    // Counts white keys from lowestNote, matching the j index used by layoutKeys. Example: with
    // lowest 48 at scale 1, note 61 has 8 white keys below it; being black, it starts at 7.5 × 20
    // = 150.
    int whitesBelow = 0;
    for (int n = lowestNote; n < note; ++n)
        whitesBelow += isWhiteKey (n) ? 1 : 0;
    const float a = isWhiteKey (note) ? (float) whitesBelow : (float) whitesBelow - 0.5f;
    return a * whitePitch * scale;
}

float CustomKeyboard::getKeyRight (int note) const
{
    if (! isInRange (note))
        return 0.0f;
    // The right edge uses the full pitch or black width times scale, before layoutKeys' one-pixel
    // gap and integer truncation.
    return getKeyLeft (note) + (isWhiteKey (note) ? whitePitch : blackWidth) * scale;
}

void CustomKeyboard::addDelegate (CustomKeyboardDelegate* listener)
{
    // Null is ignored, and a delegate already registered is not added twice.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CustomKeyboard::removeDelegate (CustomKeyboardDelegate* listener) { listeners.removeFirstMatchingValue (listener); }

void CustomKeyboard::buttonStateChanged (juce::Button* key)
{
    const bool pressed = key->getState() == juce::Button::buttonDown;
    // Any state other than down counts as released.
    if (! latchMode)
    {
        setNoteState (key, pressed ? 100 : 0, true);
        return;
    }
    // Latch mode: only the press counts, and it toggles the key.
    if (pressed)
        setNoteState (key, getNoteState (keyNote (key)) != 0 ? 0 : 100, true);
}

void CustomKeyboard::paint (juce::Graphics& g)
{
    // Fills the background in the look's white-note colour, which shows through the one-pixel gaps
    // between keys and to the right of the last key.
    g.fillAll (getLookAndFeel().findColour (midiKeyboardWhiteNoteColourId));
}
