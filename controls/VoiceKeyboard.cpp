/*
 * Builds and drives an on-screen keyboard of NoteButtons, one per note from lowestNote to
 * highestNote. The per-note state in notes picks each key's picture, toggle state and caption.
 * Mouse presses arrive through buttonStateChanged, which updates that state and reports to the
 * registered delegates; the setters change the same state from code and tell delegates only when
 * asked. In drum mode a press also makes the note current, and a right click opens a menu whose
 * choice reaches the delegates as import, export or delete. layoutKeys takes all sizes from the
 * component's width at the time it runs.
 */
#include "controls/VoiceKeyboard.h"
#include "controls/ControlPictures.h"
#include "controls/CustomKeyboard.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"

namespace
{
// This is the unscaled width of a white key. Keys shrink below it when the component is too narrow
// but never grow past it.
constexpr float whitePitch = 14.0f;
constexpr int whiteHeight = 51;
constexpr int blackHeight = 33;
constexpr float blackWidth = 10.0f;
// A black key's offset within its octave: the octave's seven white keys
// (98 pixels) shared by its twelve notes, not scaled.
constexpr double octaveWidth = 98.0;
// The framework's MIDI keyboard colour of white keys (its module is not linked).
constexpr int midiKeyboardWhiteNoteColourId = 0x1005000;

// These are menu item ids. A dismissed menu reports 0, which falls to the default case in
// drumKeyMenuChosen.
enum DrumMenuItem
{
    importItem = 1,
    exportItem = 2,
    deleteItem = 3
};
} // namespace

// The defaults are empty, so a delegate overrides only the events it needs.
void VoiceKeyboardDelegate::noteStateChanged (int, int) {}
void VoiceKeyboardDelegate::noteClicked (int) {}
void VoiceKeyboardDelegate::importToNote (int) {}
void VoiceKeyboardDelegate::exportNote (int) {}
void VoiceKeyboardDelegate::deleteNote (int) {}

// --- NoteButton --------------------------------------------------------------------

NoteButton::NoteButton (VoiceKeyboard& owningKeyboard) : keyboard (owningKeyboard) { setTriggeredOnMouseDown (true); }

void NoteButton::mouseDown (const juce::MouseEvent& e)
{
    // The press goes straight to the keyboard; the button's own click handling
    // is not wanted.
    juce::Component::SafePointer<NoteButton> self (this);
    // setState reaches buttonStateChanged and the delegates before it returns. If that deleted
    // this key, the SafePointer is null and nothing more is touched.
    setState (buttonDown);
    if (self == nullptr)
        return;
    // A right click still presses the key first, so in drum mode the note is already current when
    // the menu opens. Note 0 never gets the menu.
    if (e.mods.isRightButtonDown() && keyboard.isDrumMode() && getNote() != 0)
        keyboard.openDrumKeyMenu (*this);
}

// The key is released wherever the pointer is, which ends the note through buttonStateChanged.
void NoteButton::mouseUp (const juce::MouseEvent&) { setState (buttonNormal); }

void NoteButton::mouseDrag (const juce::MouseEvent& e)
{
    // Dragging off the key's shape releases the note and dragging back onto it presses it again;
    // only state changes are reported, since buttonStateChanged ignores repeats.
    setState (isPointerOnKey (*this, e.getPosition()) ? buttonDown : buttonNormal);
}

// --- VoiceKeyboard -------------------------------------------------------------------

VoiceKeyboard::VoiceKeyboard (juce::Component* ownerComponent, int, int)
    : menuLookAndFeel (std::make_shared<MyMenuLookAndFeel>()), owner (ownerComponent)
{
}

VoiceKeyboard::~VoiceKeyboard()
{
    for (auto* key : keys)
        key->removeListener (this);
}

// Resets the mode, the current note, the special mark and every note entry without touching the
// keys. Callers follow with layoutKeys or resetKeys to redraw.
void VoiceKeyboard::clearNoteMarks (bool newDrumMode)
{
    drumMode = newDrumMode;
    currentNote = -1;
    specialKey = false;
    notes.fill (NoteEntry());
}

// Detaches from the old keys before they are cleared, so no listener is left pointing at this
// keyboard.
void VoiceKeyboard::layoutKeys()
{
    for (auto* key : keys)
        key->removeListener (this);
    keys.clear();
    noteLabels.clear();

    int whites = 0;
    for (int note = lowestNote; note <= highestNote; ++note)
        whites += isWhiteKey (note) ? 1 : 0;
    // For example, if the range holds 50 white keys, a width of 700 gives 14 pixels per key and
    // scale 1. A width of 560 gives 11.2 and scale 0.8, so white keys become 11 pixels wide.
    const float perWhite = (float) getWidth() / (float) whites;
    scale = perWhite >= whitePitch ? 1.0f : perWhite / whitePitch;

    const auto keyFont = createAppFont (12.0f).boldened();
    int j = 0;
    int octaveC = 0;
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        auto* key = keys.add (new NoteButton (*this));
        key->setName (juce::String (note));
        key->setFont (keyFont);
        key->setJustification (juce::Justification::centred);
        key->setTextInsets (0, 0, 0, 0);
        addAndMakeVisible (key);
        if (isWhiteKey (note))
        {
            // White keys are placed by their running count j, so they tile edge to edge with only
            // truncation between them.
            const int x = (int) ((float) j * whitePitch * scale);
            key->setBounds (x, 0, (int) (whitePitch * scale), whiteHeight);
            key->setTextColour (juce::Colours::black);
            key->setToggledTextColour (juce::Colours::black);
            // The caption (a kit key's split count) below the black keys' ends, clear of them.
            key->setTextOffset (0, 31);
            // Each note divisible by 12 records where its octave starts, for the black keys that
            // follow. Only those from note 12 up get a name label below the keys.
            if (note % 12 == 0)
            {
                octaveC = x;
                if (note >= 12)
                {
                    // The label's name is the note number, which getNoteLabel compares against.
                    auto* label = noteLabels.add (new CustomLabel (juce::String (note), noteNumberToName (note)));
                    label->setFont (keyFont);
                    label->setJustification (juce::Justification::centred);
                    label->setTextColour (juce::Colours::white);
                    label->setInterceptsMouseClicks (false, false);
                    label->setBounds (x, whiteHeight, (int) (15.0f * scale), (int) (10.0f * scale));
                    addAndMakeVisible (label);
                }
            }
            ++j;
        }
        else
        {
            // For example, with octaveC at 98, note 13 lands at 98 + 98 / 12 = 106.17, truncated
            // to 106, and note 15 lands at 122.
            const int x = (int) ((double) octaveC + (double) (note % 12) * octaveWidth / 12.0);
            key->setBounds (x, 0, (int) (blackWidth * scale), blackHeight);
            key->setTextColour (juce::Colours::white);
            key->setToggledTextColour (juce::Colours::white);
        }
        key->addListener (this);
        // refreshKey finds the key through getKey, so it is called only after the key has been
        // added to keys.
        refreshKey (note);
    }

    // Black keys overlap their white neighbours. They are raised after all keys exist so that they
    // paint on top and take clicks there.
    for (auto* key : keys)
        if (! isWhiteKey (key->getNote()))
            key->toFront (false);
}

// rebuild always recreates the keys, whereas setDrumMode only redraws the existing ones and does
// nothing when the mode is unchanged.
void VoiceKeyboard::rebuild (bool newDrumMode)
{
    clearNoteMarks (newDrumMode);
    layoutKeys();
}

void VoiceKeyboard::setDrumMode (bool newDrumMode)
{
    if (newDrumMode == drumMode)
        return;
    clearNoteMarks (newDrumMode);
    resetKeys();
}

void VoiceKeyboard::resetKeys()
{
    for (auto* key : keys)
        refreshKey (key->getNote());
}

// The normal picture is chosen in order of priority: the current note first, then the special mark
// (only on the highest note, and only if it is white), then the silent picture for a note without
// sound, else the plain key. The pressed picture is always the plain pressed one. The toggle state
// shows notes pressed from code, and a mark of 0 shows no caption.
void VoiceKeyboard::refreshKey (int note)
{
    auto* key = getKey (note);
    if (key == nullptr)
        return;
    const auto& entry = notes[(size_t) note];
    const bool white = isWhiteKey (note);

    const char* normal = white ? ControlPictures::VoiceKeyWhite : ControlPictures::VoiceKeyBlack;
    if (note == currentNote)
        normal = white ? ControlPictures::VoiceKeyWhiteCurrent : ControlPictures::VoiceKeyBlackCurrent;
    else if (white && note == highestNote && specialKey)
        normal = ControlPictures::VoiceKeyWhiteSpecial;
    else if (entry.hasSound == 0)
        normal = white ? ControlPictures::VoiceKeyWhiteSilent : ControlPictures::VoiceKeyBlackSilent;
    const char* pressed = white ? ControlPictures::VoiceKeyWhitePressed : ControlPictures::VoiceKeyBlackPressed;

    key->setImages (false, false, true, getEmbeddedPicture (normal), 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                    juce::Colours::transparentBlack, getEmbeddedPicture (pressed), 1.0f,
                    juce::Colours::transparentBlack);
    key->setToggleState (entry.pressed != 0, juce::dontSendNotification);
    key->setText (entry.mark != 0 ? juce::String ((int) entry.mark) : juce::String());
}

template <typename Call>
void VoiceKeyboard::tellListeners (Call call)
{
    // A copy: a listener may remove itself while being told.
    const auto current = listeners;
    for (auto* listener : current)
        call (*listener);
}

void VoiceKeyboard::setNotePressed (int note, int velocity, bool notify)
{
    if (! isValidNote (note))
        return;
    // Any positive velocity counts as pressed. Setting the state a key already has is ignored, so
    // delegates hear only changes, with the velocity passed through.
    const juce::uint8 pressed = velocity > 0 ? 1 : 0;
    if (notes[(size_t) note].pressed == pressed)
        return;
    notes[(size_t) note].pressed = pressed;
    refreshKey (note);
    if (notify)
        tellListeners ([&] (VoiceKeyboardDelegate& l) { l.noteStateChanged (note, velocity); });
}

void VoiceKeyboard::setCurrentNote (int note, bool notify)
{
    if (note == currentNote)
        return;
    // The old current note is redrawn so that it loses its current picture. -1 means no current
    // note and is never redrawn. Delegates receive the new note, which may be -1.
    const int old = currentNote;
    currentNote = note;
    if (old >= 0)
        refreshKey (old);
    if (note >= 0)
        refreshKey (note);
    if (notify)
        tellListeners ([&] (VoiceKeyboardDelegate& l) { l.noteClicked (note); });
}

void VoiceKeyboard::setNoteHasSound (int note, bool flag)
{
    if (! isValidNote (note))
        return;
    const juce::uint8 value = flag ? 1 : 0;
    if (notes[(size_t) note].hasSound == value)
        return;
    notes[(size_t) note].hasSound = value;
    refreshKey (note);
}

void VoiceKeyboard::setNoteMark (int note, juce::uint8 number)
{
    if (! isValidNote (note) || notes[(size_t) note].mark == number)
        return;
    notes[(size_t) note].mark = number;
    refreshKey (note);
}

// The mark is drawn only on the highest note, and refreshKey shows it only when that key is white.
void VoiceKeyboard::setSpecialKeyMark (bool on)
{
    if (on == specialKey)
        return;
    specialKey = on;
    refreshKey (highestNote);
}

bool VoiceKeyboard::hasSound (int note) const { return isValidNote (note) && notes[(size_t) note].hasSound != 0; }
bool VoiceKeyboard::isNotePressed (int note) const { return isValidNote (note) && notes[(size_t) note].pressed != 0; }
int VoiceKeyboard::getNoteMark (int note) const { return isValidNote (note) ? notes[(size_t) note].mark : 0; }

// Returns 0 for an invalid note or a note without a key, the same value as a key at x 0.
float VoiceKeyboard::getKeyLeft (int note) const
{
    const auto* key = isValidNote (note) ? getKey (note) : nullptr;
    return key != nullptr ? (float) key->getX() : 0.0f;
}

float VoiceKeyboard::getKeyRight (int note) const
{
    const auto* key = isValidNote (note) ? getKey (note) : nullptr;
    return key != nullptr ? (float) (key->getX() + key->getWidth()) : 0.0f;
}

// Null is ignored and a delegate already present is not added again, so each delegate hears each
// event once.
void VoiceKeyboard::addDelegate (VoiceKeyboardDelegate* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void VoiceKeyboard::removeDelegate (VoiceKeyboardDelegate* listener) { listeners.removeFirstMatchingValue (listener); }

NoteButton* VoiceKeyboard::getKey (int note) const
{
    // Keys are built in note order, one per note.
    return isValidNote (note) && note < keys.size() ? keys[note] : nullptr;
}

// Searches the labels by name. Notes below 12 and notes not divisible by 12 have no label, so they
// give nullptr.
CustomLabel* VoiceKeyboard::getNoteLabel (int note) const
{
    for (auto* label : noteLabels)
        if (label->getName().getIntValue() == note)
            return label;
    return nullptr;
}

// Handles the state changes that NoteButton's mouse handlers make. Press and release are tracked
// in notes, so a repeated down state or the release of an unpressed key reports nothing. Mouse
// presses always report velocity 100.
void VoiceKeyboard::buttonStateChanged (juce::Button* button)
{
    auto* key = dynamic_cast<NoteButton*> (button);
    if (key == nullptr)
        return;
    const int note = key->getNote();
    if (! isValidNote (note))
        return;
    auto& entry = notes[(size_t) note];

    if (key->getState() == juce::Button::buttonDown)
    {
        // In drum mode the current note changes first, so delegates hear noteClicked before
        // noteStateChanged.
        if (drumMode)
            setCurrentNote (note, true);
        if (entry.pressed == 0)
        {
            entry.pressed = 1;
            refreshKey (note);
            tellListeners ([&] (VoiceKeyboardDelegate& l) { l.noteStateChanged (note, 100); });
        }
    }
    else if (entry.pressed != 0)
    {
        entry.pressed = 0;
        refreshKey (note);
        tellListeners ([&] (VoiceKeyboardDelegate& l) { l.noteStateChanged (note, 0); });
    }
}

juce::PopupMenu VoiceKeyboard::createDrumKeyMenu (int note)
{
    auto* lm = LanguageManager::getInstance();
    juce::PopupMenu menu;
    menu.addItem (importItem, lm->translate ("Drum_Menu_Import"));
    // Import is always offered, while export and delete appear only for a note with a sound.
    // dividerCount is therefore 0 for one item and 2 for three, set on the one look that all of
    // this keyboard's menus share.
    if (hasSound (note))
    {
        menu.addItem (exportItem, lm->translate ("Drum_Menu_Export"));
        menu.addItem (deleteItem, lm->translate ("Drum_Menu_Delete"));
    }
    menuLookAndFeel->dividerCount = menu.getNumItems() - 1;
    menu.setLookAndFeel (menuLookAndFeel.get());
    return menu;
}

void VoiceKeyboard::openDrumKeyMenu (NoteButton& key)
{
    // The key may be gone by the time the menu closes; drumKeyMenuChosen checks this SafePointer
    // first.
    juce::Component::SafePointer<NoteButton> weakKey (&key);
    // The menu's look stays alive with the callback, even when the keyboard
    // goes while the menu is open.
    showDrumKeyMenu (createDrumKeyMenu (key.getNote()), [weakKey, look = menuLookAndFeel] (int choice) {
        drumKeyMenuChosen (weakKey, choice);
    });
}

void VoiceKeyboard::showDrumKeyMenu (juce::PopupMenu menu, std::function<void (int)> onChoice)
{
    // Returns at once; onChoice runs when the menu closes.
    menu.showMenuAsync (juce::PopupMenu::Options(), std::move (onChoice));
}

// Reaches the keyboard through the key, so a key that has been deleted ends the call before any
// delegate is told.
void VoiceKeyboard::drumKeyMenuChosen (juce::Component::SafePointer<NoteButton> key, int choice)
{
    if (key == nullptr)
        return;
    const int note = key->getNote();
    auto& keyboard = key->getKeyboard();
    switch (choice)
    {
        case importItem: keyboard.tellListeners ([note] (VoiceKeyboardDelegate& l) { l.importToNote (note); }); break;
        case exportItem: keyboard.tellListeners ([note] (VoiceKeyboardDelegate& l) { l.exportNote (note); }); break;
        case deleteItem: keyboard.tellListeners ([note] (VoiceKeyboardDelegate& l) { l.deleteNote (note); }); break;
        default: break;
    }
}

void VoiceKeyboard::paint (juce::Graphics& g)
{
    // Only the band of the keys: the white note names beneath them are drawn
    // on the page's own background, where they can be read.
    g.setColour (getLookAndFeel().findColour (midiKeyboardWhiteNoteColourId));
    // The fill is capped at whiteHeight, 51 pixels, so the rest of a taller component is left
    // unpainted.
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), whiteHeight));
}
