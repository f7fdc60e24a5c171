// The voice editor's keyboard: layout, presses and releases from the mouse,
// drum mode with its current note, sound flags, marks, the special key and
// the drum-key menu with its requests.
#include "controls/VoiceKeyboard.h"
#include "shared/TextUtils.h"

#include "ControlTestSupport.h"

#include <string>
#include <vector>

using namespace hvtest;

namespace
{
// Records each delegate callback as one string, with the note and, for state changes, the
// velocity. The whole sequence can then be compared at once against a Log, in the order the calls
// came.
struct Recorder : VoiceKeyboardDelegate
{
    void noteStateChanged (int note, int velocity) override { log.push_back ("state " + s (note) + " " + s (velocity)); }
    void noteClicked (int note) override { log.push_back ("clicked " + s (note)); }
    void importToNote (int note) override { log.push_back ("import " + s (note)); }
    void exportNote (int note) override { log.push_back ("export " + s (note)); }
    void deleteNote (int note) override { log.push_back ("delete " + s (note)); }
    // Shortens the string building in the callbacks above.
    static std::string s (int v) { return std::to_string (v); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Keeps the menus it is asked to show instead of opening them.
class TestVoiceKeyboard : public VoiceKeyboard
{
public:
    // Passes a null first argument and the range 36 to 96. The layout test still finds keys 0 and
    // 127, so no test here depends on that range.
    TestVoiceKeyboard() : VoiceKeyboard (nullptr, 36, 96) {}

    // One captured menu: the text of each item in order, and the callback the keyboard would run
    // with the chosen item's id.
    struct Shown
    {
        juce::StringArray items;
        std::function<void (int)> onChoice;
    };
    std::vector<Shown> menus;

protected:
    // Stands in for opening a pop-up, so these tests need no display. The item texts are copied
    // with MenuItemIterator. The callback is kept so a test can later call it with 0 or an item
    // id, as a real menu would.
    void showDrumKeyMenu (juce::PopupMenu menu, std::function<void (int)> onChoice) override
    {
        Shown shown;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            shown.items.add (it.getItem().text);
        shown.onChoice = std::move (onChoice);
        menus.push_back (std::move (shown));
    }
};

// Each test gets a new keyboard, 1050 by 61 pixels, built out of drum mode with the recorder
// attached, under a ScopedSkin and a ScopedLanguage.
class VoiceKeyboardTest : public ::testing::Test
{
protected:
    // The size is set before rebuild, so keys are laid out for a width where the scale is 1.
    // rebuild(false) leaves drum mode off, and tests that need it call rebuild(true). The delegate
    // is added last, so nothing from construction reaches the log.
    VoiceKeyboardTest()
    {
        keyboard.setSize (1050, 61);
        keyboard.setVisible (true); // as on its page: hit tests need it
        keyboard.rebuild (false);
        keyboard.addDelegate (&recorder);
    }

    // Throws instead of returning null, so a missing note fails the test rather than dereferencing
    // null.
    NoteButton& key (int note)
    {
        auto* k = keyboard.getKey (note);
        if (k == nullptr)
            throw std::runtime_error ("no key");
        return *k;
    }
    // The key's horizontal middle, 3 pixels above its bottom edge. On a white key, 51 tall, that
    // is y 48, below the 33-pixel black keys, so the point falls on the white key itself.
    static juce::Point<float> face (juce::Component& k) { return { k.getWidth() / 2.0f, k.getHeight() - 3.0f }; }
    // Calls mouseDown on the key directly, not through a peer, with the given button held; the
    // left button by default.
    void press (int note, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        key (note).mouseDown (mouseEvent (key (note), face (key (note)), juce::ModifierKeys (button)));
    }
    // The release carries no buttons, as a mouse-up does once the button is let go.
    void release (int note) { key (note).mouseUp (mouseEvent (key (note), face (key (note)), juce::ModifierKeys())); }
    // Press, then release at the same point, with no events in between.
    void click (int note, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        press (note, button);
        release (note);
    }
    // The colour of the key's normal picture.
    juce::Colour normalColour (int note)
    {
        // One pixel at the image's centre stands for the key's fill colour.
        const auto image = key (note).getNormalImage();
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }

    // Skin and language are declared before the keyboard, so they are built before it and
    // destroyed after it.
    ScopedSkin skin;
    ScopedLanguage language;
    TestVoiceKeyboard keyboard;
    Recorder recorder;
};

// Exact ARGB values the key pictures and snapshots are compared against. A change to the skin's
// colours must be matched here.
const juce::Colour white (0xFFFFFFFF), black (0xFF202020), currentRed (0xFF740C21), special (0xFF439C60),
    greyWhite (0xFFB0B0B0), greyBlack (0xFF636363), pressedRed (0xFFBC3D59);
} // namespace

// At scale 1, white keys are 14 by 51 and sit 14 apart by white-key index; black keys are 10 by
// 33. Note 127 is white key index 74, after 70 white keys in notes 0 to 119 and four more up to
// 127. Its left is 74 * 14 = 1036, so its right edge is at 1050, the keyboard's width.
TEST_F (VoiceKeyboardTest, AlwaysAllNotesWithTheLayoutOfTheVoicePage)
{
    EXPECT_EQ (keyboard.getKey (127)->getName(), "127") << "the range given to the constructor is ignored";
    EXPECT_NE (keyboard.getKey (0), nullptr);
    EXPECT_FLOAT_EQ (keyboard.getScale(), 1.0f);
    EXPECT_EQ (key (0).getBounds(), juce::Rectangle<int> (0, 0, 14, 51));
    EXPECT_EQ (key (1).getBounds(), juce::Rectangle<int> (8, 0, 10, 33)) << "98/12 past its octave's C";
    EXPECT_EQ (key (3).getBounds(), juce::Rectangle<int> (24, 0, 10, 33));
    // Offsets truncate: 10 * 98 / 12 is 81.67, so the key starts at 81. For note 3, 24.5 gives 24.
    EXPECT_EQ (key (10).getBounds(), juce::Rectangle<int> (81, 0, 10, 33));
    EXPECT_EQ (key (12).getBounds(), juce::Rectangle<int> (98, 0, 14, 51));
    EXPECT_EQ (key (13).getBounds(), juce::Rectangle<int> (106, 0, 10, 33));
    EXPECT_EQ (key (127).getBounds(), juce::Rectangle<int> (74 * 14, 0, 14, 51));
    EXPECT_FLOAT_EQ (keyboard.getKeyLeft (13), 106.0f);
    EXPECT_FLOAT_EQ (keyboard.getKeyRight (13), 116.0f);
    // Notes out of range give 0 for either edge instead of failing.
    EXPECT_EQ (keyboard.getKeyLeft (128), 0.0f);
    EXPECT_EQ (keyboard.getKeyRight (-1), 0.0f);
    // Key 13's centre, (111, 16), also lies inside white key 12 (x 98 to 112). The lookup must
    // return the black key.
    EXPECT_EQ (keyboard.getComponentAt (key (13).getBounds().getCentre()), &key (13)) << "black keys on top";
}

// Labels exist only for the Cs from note 12, which is named C0. So note 120 is C9, and note 0 has
// no label.
TEST_F (VoiceKeyboardTest, NoteNamesFromC0BeneathTheKeys)
{
    EXPECT_EQ (keyboard.getNoteLabel (0), nullptr);
    auto* c0 = keyboard.getNoteLabel (12);
    ASSERT_NE (c0, nullptr);
    EXPECT_EQ (c0->getText(), "C0");
    // The label sits under the keys' band, from y 51, and is 10 tall, filling the keyboard's
    // 61-pixel height.
    EXPECT_EQ (c0->getBounds(), juce::Rectangle<int> (98, 51, 15, 10));
    EXPECT_TRUE (c0->isVisible());
    ASSERT_NE (keyboard.getNoteLabel (120), nullptr);
    EXPECT_EQ (keyboard.getNoteLabel (120)->getText(), "C9");
}

// At half width, sizes halve: 14 becomes 7 and key 12's left 98 becomes 49. Key 13 keeps the
// unscaled offset of 8 past C, so it starts at 49 + 8 = 57, while its width goes from 10 to 5.
TEST_F (VoiceKeyboardTest, NarrowKeyboardScalesKeySizesButNotTheBlackKeyOffset)
{
    // The relayout is asked for explicitly after the size change.
    keyboard.setSize (525, 61);
    keyboard.layoutKeys();
    EXPECT_FLOAT_EQ (keyboard.getScale(), 0.5f);
    EXPECT_EQ (key (12).getBounds(), juce::Rectangle<int> (49, 0, 7, 51));
    EXPECT_EQ (key (13).getBounds(), juce::Rectangle<int> (57, 0, 5, 33));
}

// A press reports velocity 100 and the release reports 0. Outside drum mode the current note stays
// -1.
TEST_F (VoiceKeyboardTest, ClickReportsPressAndReleaseOutsideDrumMode)
{
    press (60);
    EXPECT_TRUE (keyboard.isNotePressed (60));
    EXPECT_TRUE (key (60).getToggleState());
    release (60);
    EXPECT_EQ (recorder.log, (Log { "state 60 100", "state 60 0" }));
    EXPECT_EQ (keyboard.getCurrentNote(), -1);
    EXPECT_FALSE (key (60).getToggleState());
}

TEST_F (VoiceKeyboardTest, DraggingOffTheKeyReleasesIt)
{
    press (60);
    auto& k = key (60);
    // The drag position is key 62's centre, converted into key 60's coordinates. Key 60 is
    // released without key 62 being pressed, so the later mouseUp adds nothing.
    k.mouseDrag (mouseEvent (k, k.getLocalPoint (&keyboard, key (62).getBounds().getCentre().toFloat()),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), face (k)));
    EXPECT_EQ (recorder.log, (Log { "state 60 100", "state 60 0" }));
    EXPECT_FALSE (keyboard.isNotePressed (62));
    release (60);
    EXPECT_EQ (recorder.log.size(), 2u);
}

// In drum mode, noteClicked comes before the press's state change, and only when the key is not
// already the current one.
TEST_F (VoiceKeyboardTest, InDrumModeAPressFirstMakesTheKeyCurrent)
{
    keyboard.rebuild (true);
    click (38);
    EXPECT_EQ (recorder.log, (Log { "clicked 38", "state 38 100", "state 38 0" }));
    EXPECT_EQ (keyboard.getCurrentNote(), 38);
    EXPECT_EQ (normalColour (38), currentRed);

    recorder.log.clear();
    click (38);
    EXPECT_EQ (recorder.log, (Log { "state 38 100", "state 38 0" })) << "already current: no noteClicked";

    // Making note 36 current must repaint the previous current key back to its plain colour.
    click (36);
    EXPECT_EQ (normalColour (38), white) << "the old current key is redrawn";
    EXPECT_EQ (normalColour (36), currentRed);
}

TEST_F (VoiceKeyboardTest, RightClickOutsideDrumModeOnlyPressesAndReleases)
{
    click (50, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (recorder.log, (Log { "state 50 100", "state 50 0" }));
    EXPECT_TRUE (keyboard.menus.empty());
}

// A menu needs drum mode, the right button and a note other than 0. The items offered depend on
// whether the note has a sound.
TEST_F (VoiceKeyboardTest, DrumKeyMenuOffersExportAndDeleteOnlyForASoundingNote)
{
    keyboard.rebuild (true);
    click (0, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (keyboard.menus.empty()) << "note 0 has no menu";
    click (40);
    EXPECT_TRUE (keyboard.menus.empty()) << "the left button has no menu";

    click (40, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (keyboard.menus.size(), 1u);
    EXPECT_EQ (keyboard.menus[0].items, juce::StringArray ({ "Import a sound", "Export as a sound", "Delete the sound" }));

    keyboard.setNoteHasSound (41, false);
    click (41, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (keyboard.menus.size(), 2u);
    EXPECT_EQ (keyboard.menus[1].items, juce::StringArray ({ "Import a sound" }));
}

// With another language set, the first item is the translation of its key and differs from the
// English text.
TEST_F (VoiceKeyboardTest, DrumKeyMenuItemsAreTranslated)
{
    language.set (2);
    keyboard.rebuild (true);
    click (40, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (keyboard.menus.size(), 1u);
    EXPECT_EQ (keyboard.menus[0].items[0], tr ("Drum_Menu_Import"));
    EXPECT_NE (keyboard.menus[0].items[0], "Import a sound");
}

// Ids 1, 2 and 3 map to import, export and delete in menu order, each with the note of the key the
// menu was opened on. Id 0 reaches no listener.
TEST_F (VoiceKeyboardTest, DrumKeyMenuChoicesReachTheListenersWithTheKeysNote)
{
    keyboard.rebuild (true);
    click (45, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (keyboard.menus.size(), 1u);
    recorder.log.clear();

    auto& chosen = keyboard.menus[0].onChoice;
    chosen (1);
    chosen (2);
    chosen (3);
    chosen (0);
    EXPECT_EQ (recorder.log, (Log { "import 45", "export 45", "delete 45" })) << "a dismissed menu does nothing";
}

// layoutKeys rebuilds the keys, so the key the captured callback refers to no longer exists.
// drumKeyMenuChosen is static and takes a SafePointer; a null one reaches no listener.
TEST_F (VoiceKeyboardTest, AChoiceForAKeyThatIsGoneIsIgnored)
{
    keyboard.rebuild (true);
    click (45, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (keyboard.menus.size(), 1u);
    recorder.log.clear();

    keyboard.layoutKeys(); // the keys are built anew
    keyboard.menus[0].onChoice (1);
    EXPECT_TRUE (recorder.log.empty());

    juce::Component::SafePointer<NoteButton> gone;
    VoiceKeyboard::drumKeyMenuChosen (gone, 2);
    EXPECT_TRUE (recorder.log.empty());
}

// Priority, as traced here: the current note over the special key, the special key over no sound,
// and no sound over the plain colour. Setters called with false notify nobody.
TEST_F (VoiceKeyboardTest, KeyPicturesFollowCurrentSpecialSoundAndPressedState)
{
    keyboard.rebuild (true);
    EXPECT_EQ (normalColour (60), white);
    EXPECT_EQ (normalColour (61), black);

    keyboard.setNoteHasSound (60, false);
    keyboard.setNoteHasSound (61, false);
    EXPECT_EQ (normalColour (60), greyWhite);
    EXPECT_EQ (normalColour (61), greyBlack);
    EXPECT_FALSE (keyboard.hasSound (60));

    keyboard.setCurrentNote (61, false);
    EXPECT_EQ (normalColour (61), currentRed) << "the current note wins over no sound";

    keyboard.setSpecialKeyMark (true);
    EXPECT_EQ (normalColour (127), special);
    keyboard.setNoteHasSound (127, false);
    EXPECT_EQ (normalColour (127), special) << "the special key wins over no sound";
    keyboard.setCurrentNote (127, false);
    EXPECT_EQ (normalColour (127), currentRed) << "the current note wins over the special key";

    keyboard.setNotePressed (64, 90, false);
    EXPECT_TRUE (key (64).getToggleState());
    const auto down = key (64).getDownImage();
    // A pixel of key 64's down picture, inside the white key and below the black keys' 33-pixel
    // height.
    EXPECT_EQ (down.getPixelAt (7, 25), pressedRed);
    EXPECT_TRUE (recorder.log.empty());
}

// Trace: 60 at 100 notifies. 60 at 50 changes nothing. 60 at 0 with false changes the state
// silently. 60 at 0 again is no change. Note 200 is out of range. 70 becomes current, the second
// 70 is no change, and -1 clears it.
TEST_F (VoiceKeyboardTest, SettersNotifyOnlyOnChangeAndWhenAsked)
{
    keyboard.setNotePressed (60, 100, true);
    keyboard.setNotePressed (60, 50, true);
    keyboard.setNotePressed (60, 0, false);
    keyboard.setNotePressed (60, 0, true);
    keyboard.setNotePressed (200, 100, true);
    keyboard.setCurrentNote (70, true);
    keyboard.setCurrentNote (70, true);
    keyboard.setCurrentNote (-1, true);
    EXPECT_EQ (recorder.log, (Log { "state 60 100", "clicked 70", "clicked -1" }));
    EXPECT_EQ (keyboard.getCurrentNote(), -1);
}

// A mark of 0 leaves the caption empty.
TEST_F (VoiceKeyboardTest, MarkNumberIsTheKeysCaption)
{
    keyboard.setNoteMark (50, 12);
    EXPECT_EQ (key (50).getText(), "12");
    EXPECT_EQ (keyboard.getNoteMark (50), 12);
    keyboard.setNoteMark (50, 0);
    EXPECT_EQ (key (50).getText(), "");
}

// setDrumMode acts only on a real change. Then it clears marks, sound flags and the current note
// without notifying.
TEST_F (VoiceKeyboardTest, ChangingDrumModeClearsTheMarksAndTheCurrentNote)
{
    keyboard.setNoteMark (50, 3);
    keyboard.setNoteHasSound (51, false);
    keyboard.setDrumMode (false); // no change: nothing cleared
    EXPECT_EQ (keyboard.getNoteMark (50), 3);

    keyboard.setDrumMode (true);
    EXPECT_TRUE (keyboard.isDrumMode());
    EXPECT_EQ (keyboard.getNoteMark (50), 0);
    EXPECT_EQ (key (50).getText(), "") << "keys are redrawn";
    EXPECT_TRUE (keyboard.hasSound (51));
    EXPECT_EQ (normalColour (51), black);
    EXPECT_TRUE (recorder.log.empty());
}

// Uses a real VoiceKeyboard, whose menu is a real pop-up, so a display is needed.
TEST_F (VoiceKeyboardTest, RealMenuOpensOnScreenAndOutlivesItsKeyboard)
{
    if (! hasDisplay())
        GTEST_SKIP() << "a pop-up menu needs a display";
    auto real = std::make_unique<VoiceKeyboard> (nullptr);
    real->setSize (1050, 61);
    real->rebuild (true);
    real->addDelegate (&recorder);
    auto* k = real->getKey (40);
    ASSERT_NE (k, nullptr);
    // No messages run until the keyboard is gone: under a display without a
    // window manager no window has focus, and an open menu closes itself at
    // its first timer tick.
    k->mouseDown (mouseEvent (*k, face (*k), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    k->mouseUp (mouseEvent (*k, face (*k), juce::ModifierKeys()));
    recorder.log.clear();

    // The keyboard is destroyed while the modal menu it opened is still on screen. The menu must
    // still draw, and its later dismissal must reach no delegate.
    real.reset(); // the keyboard goes while its menu is open
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr) << "the menu is open";
    EXPECT_TRUE (menu->isOnDesktop());
    menu->createComponentSnapshot (menu->getLocalBounds()); // drawn with its own look after the keyboard went
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Lets the dismissal and any callback it posts run before the log is checked.
    pumpMessages (50);
    EXPECT_TRUE (recorder.log.empty());
}

// (5, 20) lies in white key 0. (60, 56) lies in the names' band between labels. Note 60's label is
// C4.
TEST_F (VoiceKeyboardTest, NoteNamesBeneathTheKeysStayReadableOnThePage)
{
    auto image = snapshot (keyboard);
    EXPECT_EQ (image.getPixelAt (5, 20), white) << "the keys' band is filled";
    EXPECT_EQ (image.getPixelAt (60, 56).getAlpha(), 0) << "the names' band shows the page through";
    const auto c4 = keyboard.getNoteLabel (60)->getBounds();
    EXPECT_GT (countPixels (image, c4, juce::Colours::white), 3) << "the white name is drawn";
}
