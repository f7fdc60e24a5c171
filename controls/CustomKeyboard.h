#pragma once
// The piano keyboard of the arpeggio and style editors: a note range chosen by
// the owner, one image button per key, note changes reported to listeners, and
// a latch mode in which each press toggles a key.
#include "controls/CustomLabel.h"

#include <array>
#include <cstdint>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class CustomKeyboardDelegate
{
public:
    virtual ~CustomKeyboardDelegate() = default;
    // Velocity 100: the key went on by the mouse, 0: it went off; values given
    // to CustomKeyboard::setKeyState are passed on as they are.
    virtual void noteStateChanged (int note, int velocity);
};

// Whether the pointer at this position (in the key's space) is over the key
// and not over another key lying above it.
bool isPointerOnKey (const juce::Component& key, juce::Point<int> position);

// One key. It presses on mouse-down and never shows a pointer-over state;
// dragging off the key releases it, dragging back presses it again.
class CustomNoteButton : public juce::ImageButton
{
public:
    CustomNoteButton();

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent& e) override;
};

class CustomKeyboard : public juce::Component, public juce::Button::Listener
{
public:
    // An empty keyboard; layoutKeys builds the keys once the bounds are set.
    CustomKeyboard (juce::Component* owner, int lowestNote, int highestNote);
    ~CustomKeyboard() override;

    void layoutKeys();

    // The key of that note goes to the velocity (0 = off); no key, no effect.
    void setKeyState (int note, int velocity, bool notify);
    void setNoteState (juce::Button* key, int velocity, bool notify);
    void setKeyImage (juce::Button* key);
    // Every key off, without notifications.
    void resetKeys();
    // Latch mode: each press toggles its key. Turning it off releases every key.
    void setAllKeysMarked (bool on);
    bool isLatchMode() const { return latchMode; }
    // Shows the octave labels from now on (there is no way back).
    void showNoteNames();

    // The held notes in the order they went on: note in the low byte, velocity
    // in the high byte.
    std::vector<uint16_t> getNoteList() const;
    int getNoteState (int note) const;
    float getKeyLeft (int note) const;
    float getKeyRight (int note) const;
    float getScale() const { return scale; }
    juce::Component* getOwner() const { return owner; }

    void addDelegate (CustomKeyboardDelegate* listener);
    void removeDelegate (CustomKeyboardDelegate* listener);

    // The key of that note, or null.
    juce::Button* getKey (int note) const;
    // The octave label of a C, or null.
    CustomLabel* getOctaveLabel (int note) const;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button* key) override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    bool isInRange (int note) const { return note >= lowestNote && note <= highestNote; }

    juce::OwnedArray<CustomNoteButton> keys;
    juce::OwnedArray<CustomLabel> octaveLabels;
    juce::Array<CustomKeyboardDelegate*> listeners;
    std::vector<uint8_t> heldNotes;
    std::array<uint8_t, 128> noteStates {};
    juce::Component* owner;
    int lowestNote, highestNote;
    bool latchMode = false;
    bool octaveNamesShown = false;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomKeyboard)
};
