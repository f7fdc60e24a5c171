#pragma once
// The voice editor's keyboard: all notes 0 to 127, presses and releases
// reported to listeners, the current note of a drum kit, which drum notes hold
// a sound, a number on a key, and the drum-key menu (import, export, delete).
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomSkinColor.h"

#include <array>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

class VoiceKeyboard;

class VoiceKeyboardDelegate
{
public:
    virtual ~VoiceKeyboardDelegate() = default;
    // A key went down (velocity 100) or up (0), or setNotePressed notified.
    virtual void noteStateChanged (int note, int velocity);
    // The current note changed by a key pressed in drum mode.
    virtual void noteClicked (int note);
    // The drum-key menu's three items.
    virtual void importToNote (int note);
    virtual void exportNote (int note);
    virtual void deleteNote (int note);
};

// One key of the voice keyboard. Any mouse button presses it; the right button
// on a drum key (other than note 0) also opens the drum-key menu.
class NoteButton : public CustomImageButton
{
public:
    explicit NoteButton (VoiceKeyboard& keyboard);

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // Dragging off the key releases it, dragging back presses it again.
    void mouseDrag (const juce::MouseEvent& e) override;

    VoiceKeyboard& getKeyboard() const { return keyboard; }
    int getNote() const { return getName().getIntValue(); }

private:
    VoiceKeyboard& keyboard;
};

class VoiceKeyboard : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int lowestNote = 0;
    static constexpr int highestNote = 127;

    // Always notes 0 to 127: a range given by the owner is ignored.
    explicit VoiceKeyboard (juce::Component* owner, int ignoredLowest = lowestNote, int ignoredHighest = highestNote);
    ~VoiceKeyboard() override;

    // Sets drum mode, no current note, no special key, every note released,
    // with sound and without a mark. Redraws nothing.
    void clearNoteMarks (bool drumMode);
    void layoutKeys();
    void rebuild (bool drumMode);
    void setDrumMode (bool drumMode);
    // Redraws every key from the note table.
    void resetKeys();
    void refreshKey (int note);

    void setNotePressed (int note, int velocity, bool notify);
    void setCurrentNote (int note, bool notify);
    void setNoteHasSound (int note, bool hasSound);
    void setNoteMark (int note, juce::uint8 number);
    void setSpecialKeyMark (bool on);

    int getCurrentNote() const { return currentNote; }
    bool isDrumMode() const { return drumMode; }
    bool hasSound (int note) const;
    bool isNotePressed (int note) const;
    int getNoteMark (int note) const;
    bool isSpecialKeyMarked() const { return specialKey; }
    float getKeyLeft (int note) const;
    float getKeyRight (int note) const;
    float getScale() const { return scale; }
    juce::Component* getOwner() const { return owner; }

    void addDelegate (VoiceKeyboardDelegate* listener);
    void removeDelegate (VoiceKeyboardDelegate* listener);

    // The key of that note, or null (before layoutKeys).
    NoteButton* getKey (int note) const;
    CustomLabel* getNoteLabel (int note) const;

    // The drum-key menu of that key: import, and export and delete when the
    // note has a sound.
    juce::PopupMenu createDrumKeyMenu (int note);
    // Opens the drum-key menu for the key (NoteButton's right click).
    void openDrumKeyMenu (NoteButton& key);
    // Hands a menu choice to the listeners: 1 import, 2 export, 3 delete; a
    // dismissed menu (0) or a key that is gone does nothing.
    static void drumKeyMenuChosen (juce::Component::SafePointer<NoteButton> key, int choice);

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button* key) override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

protected:
    // Shows the menu; the choice goes to onChoice. Tests replace it.
    virtual void showDrumKeyMenu (juce::PopupMenu menu, std::function<void (int)> onChoice);

private:
    struct NoteEntry
    {
        juce::uint8 pressed = 0;
        juce::uint8 hasSound = 1;
        juce::uint8 mark = 0;
    };
    static bool isValidNote (int note) { return note >= lowestNote && note <= highestNote; }
    template <typename Call>
    void tellListeners (Call call);

    std::shared_ptr<MyMenuLookAndFeel> menuLookAndFeel;
    juce::OwnedArray<NoteButton> keys;
    juce::OwnedArray<CustomLabel> noteLabels;
    juce::Array<VoiceKeyboardDelegate*> listeners;
    juce::Component* owner;
    float scale = 1.0f;
    std::array<NoteEntry, 128> notes {};
    int currentNote = -1;
    bool specialKey = false;
    bool drumMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceKeyboard)
};
