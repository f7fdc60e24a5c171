// The piano keyboard of the arpeggio and style editors: layout and scale, note
// changes from clicks and drags, latch mode, the held-note list and the labels.
#include "controls/CustomKeyboard.h"
#include "shared/TextUtils.h"

#include "ControlTestSupport.h"

#include <utility>
#include <vector>

using namespace hvtest;

namespace
{
struct Recorder : CustomKeyboardDelegate
{
    // Stores every (note, velocity) pair in the order the keyboard reports it.
    void noteStateChanged (int note, int velocity) override { calls.emplace_back (note, velocity); }
    std::vector<std::pair<int, int>> calls;
};

using Calls = std::vector<std::pair<int, int>>;

class CustomKeyboardTest : public ::testing::Test
{
protected:
    CustomKeyboardTest()
    {
        // 1040 px is 52 white keys of 20 px each, the width at which the keyboard's scale is
        // exactly 1.
        keyboard.setSize (1040, 131);
        keyboard.setVisible (true); // as on its page: hit tests need it
        // Keys are laid out after the size is set, and the recorder is added only afterwards, so
        // building the keys reports nothing.
        keyboard.layoutKeys();
        keyboard.addDelegate (&recorder);
    }

    juce::Button& key (int note)
    {
        // Throws instead of handing back null, so a missing key fails the test with an exception
        // rather than a crash.
        auto* k = keyboard.getKey (note);
        if (k == nullptr)
            throw std::runtime_error ("no key");
        return *k;
    }
    // A position inside the key that no other key covers.
    static juce::Point<float> face (juce::Button& k) { return { k.getWidth() / 2.0f, k.getHeight() - 5.0f }; }
    // Mouse handlers are reached through the component, as the framework does.
    juce::Component& target (int note) { return key (note); }
    // Press and release happen at the key's face, 5 px above its bottom edge, where no black key
    // lies over a white one.
    void press (int note) { target (note).mouseDown (mouseEvent (key (note), face (key (note)))); }
    void release (int note) { target (note).mouseUp (mouseEvent (key (note), face (key (note)))); }
    void drag (int note, juce::Point<float> to)
    {
        // The drag starts at the key's face and reaches to, given in the key's own coordinates.
        target (note).mouseDrag (mouseEvent (key (note), to, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                             face (key (note))));
    }
    juce::Colour centreColour (int note)
    {
        // The pixel is 10 px above the key's bottom at its centre; for a white key that lies below
        // the 82 px black keys.
        auto image = snapshot (keyboard);
        const auto b = key (note).getBounds();
        return image.getPixelAt (b.getCentreX(), b.getBottom() - 10);
    }

    ScopedSkin skin;
    ScopedLanguage language;
    // Notes 21 to 108 give the 88 keys of a piano; no parent delegate is given.
    CustomKeyboard keyboard { nullptr, 21, 108 };
    Recorder recorder;
};

int whiteCount (int low, int high)
{
    int n = 0;
    // Both ends are included in the count.
    for (int note = low; note <= high; ++note)
        n += isWhiteKey (note) ? 1 : 0;
    return n;
}
} // namespace

TEST_F (CustomKeyboardTest, PianoRangeAtFullWidthHasScaleOneAndA0AtTheLeft)
{
    // 52 white keys of 20 px fill the 1040 px width, hence scale 1.
    EXPECT_EQ (whiteCount (21, 108), 52);
    EXPECT_FLOAT_EQ (keyboard.getScale(), 1.0f);
    // White keys step 20 px but are drawn 19 px wide; a black key is 16 x 82 and starts half a
    // step (10 px) into its white key.
    EXPECT_EQ (key (21).getBounds(), juce::Rectangle<int> (0, 0, 19, 131));
    EXPECT_EQ (key (22).getBounds(), juce::Rectangle<int> (10, 0, 16, 82)) << "A#0 sits between A0 and B0";
    EXPECT_EQ (key (23).getBounds(), juce::Rectangle<int> (20, 0, 19, 131));
    // The last white key is the 52nd, so it starts at 51 x 20 = 1020.
    EXPECT_EQ (key (108).getBounds(), juce::Rectangle<int> (51 * 20, 0, 19, 131));
    EXPECT_EQ (keyboard.getKey (20), nullptr);
    EXPECT_EQ (keyboard.getKey (109), nullptr);
    EXPECT_EQ (key (60).getName(), "60");
}

TEST_F (CustomKeyboardTest, NarrowKeyboardShrinksButAWideOneNeverGrows)
{
    keyboard.setSize (520, 131);
    keyboard.layoutKeys();
    // Half the width gives scale 0.5. B0's bounds start at 10 and are 9 px wide (half of 19,
    // rounded down), while its edges from getKeyLeft and getKeyRight are 10 and 20, half of a full
    // 20 px step.
    EXPECT_FLOAT_EQ (keyboard.getScale(), 0.5f);
    EXPECT_EQ (key (23).getBounds(), juce::Rectangle<int> (10, 0, 9, 131));
    EXPECT_EQ (key (22).getBounds(), juce::Rectangle<int> (5, 0, 8, 82));
    EXPECT_FLOAT_EQ (keyboard.getKeyLeft (23), 10.0f);
    EXPECT_FLOAT_EQ (keyboard.getKeyRight (23), 20.0f);

    keyboard.setSize (3000, 131);
    keyboard.layoutKeys();
    // A keyboard wider than its keys keeps scale 1 instead of stretching.
    EXPECT_FLOAT_EQ (keyboard.getScale(), 1.0f);
}

TEST_F (CustomKeyboardTest, KeyEdgesFollowTheLayoutAndAreZeroOutsideTheRange)
{
    for (int note = 21; note <= 108; ++note)
    {
        const auto b = key (note).getBounds();
        EXPECT_FLOAT_EQ (keyboard.getKeyLeft (note), (float) b.getX()) << note;
        const float width = isWhiteKey (note) ? 20.0f : 16.0f;
        // The right edge is the left edge plus the full step, 20 for white and 16 for black, one
        // more than a white key's 19 px bounds.
        EXPECT_FLOAT_EQ (keyboard.getKeyRight (note), (float) b.getX() + width) << note;
    }
    // Notes without a key give 0 for both edges.
    EXPECT_EQ (keyboard.getKeyLeft (20), 0.0f);
    EXPECT_EQ (keyboard.getKeyRight (109), 0.0f);
}

TEST_F (CustomKeyboardTest, BlackKeysLieAboveTheirWhiteNeighbours)
{
    // C#4 overlaps C4 and D4: a point over both belongs to the black key.
    auto& cSharp = key (61);
    const auto overlap = cSharp.getBounds().getCentre();
    // The black key lies over both neighbours, so a hit at its centre belongs to it; low down, 120
    // px from the top, C4 is hit.
    EXPECT_EQ (keyboard.getComponentAt (overlap), &cSharp);
    EXPECT_EQ (keyboard.getComponentAt (key (60).getBounds().getX() + 2, 120), &key (60));
}

TEST_F (CustomKeyboardTest, ClickReportsOnThenOffAndHoldsTheNoteMeanwhile)
{
    press (60);
    EXPECT_EQ (recorder.calls, (Calls { { 60, 100 } }));
    // A held note packs the note in the low byte and the velocity in the high byte: 60 + 100 * 256
    // = 25660. A click always uses velocity 100.
    EXPECT_EQ (keyboard.getNoteList(), (std::vector<uint16_t> { 60 + 100 * 256 }));
    EXPECT_TRUE (key (60).getToggleState());
    EXPECT_EQ (centreColour (60), juce::Colour (0xFFBC3D59)) << "a key that is on shows its red picture";

    release (60);
    EXPECT_EQ (recorder.calls, (Calls { { 60, 100 }, { 60, 0 } }));
    EXPECT_TRUE (keyboard.getNoteList().empty());
    EXPECT_FALSE (key (60).getToggleState());
    EXPECT_EQ (centreColour (60), juce::Colour (0xFFFFFFFF));
}

TEST_F (CustomKeyboardTest, HeldNotesKeepTheOrderInWhichTheyWentOn)
{
    // notify false changes the state without telling the delegates.
    keyboard.setKeyState (64, 90, false);
    press (60);
    keyboard.setKeyState (67, 40, true);
    // The list keeps the order in which the notes went on, whichever way they were set; removing
    // 60 leaves the others in place.
    EXPECT_EQ (keyboard.getNoteList(), (std::vector<uint16_t> { 64 + 90 * 256, 60 + 100 * 256, 67 + 40 * 256 }));
    keyboard.setKeyState (60, 0, false);
    EXPECT_EQ (keyboard.getNoteList(), (std::vector<uint16_t> { 64 + 90 * 256, 67 + 40 * 256 }));
    EXPECT_EQ (recorder.calls, (Calls { { 60, 100 }, { 67, 40 } })) << "only notify=true is reported";
}

TEST_F (CustomKeyboardTest, DraggingOffTheKeyReleasesItAndNeverPressesAnother)
{
    auto& c4 = key (60);
    press (60);
    // Onto D4's face: outside C4, over another key.
    drag (60, c4.getLocalPoint (&keyboard, key (62).getBounds().getCentre().toFloat().withY (120.0f)));
    EXPECT_EQ (recorder.calls, (Calls { { 60, 100 }, { 60, 0 } }));
    EXPECT_EQ (keyboard.getNoteState (62), 0);

    // Coming back onto the key presses it again with velocity 100.
    drag (60, face (c4));
    EXPECT_EQ (recorder.calls, (Calls { { 60, 100 }, { 60, 0 }, { 60, 100 } })) << "back on the key presses it again";
    drag (60, face (c4).translated (1.0f, 0.0f));
    EXPECT_EQ (recorder.calls.size(), 3u) << "moving on the key changes nothing";

    release (60);
    EXPECT_EQ (recorder.calls.back(), std::make_pair (60, 0));
    EXPECT_TRUE (keyboard.getNoteList().empty());
}

TEST_F (CustomKeyboardTest, DraggingOntoTheBlackKeyAboveAWhiteKeyLeavesTheWhiteKey)
{
    auto& c4 = key (60);
    press (60);
    // The centre of C#4 lies inside C4's rectangle, but since the black key is on top, the drag
    // counts as leaving C4.
    drag (60, c4.getLocalPoint (&keyboard, key (61).getBounds().getCentre().toFloat()));
    EXPECT_EQ (recorder.calls, (Calls { { 60, 100 }, { 60, 0 } }));
    EXPECT_EQ (keyboard.getNoteState (61), 0);
}

TEST_F (CustomKeyboardTest, LatchModeTogglesOnPressAndIgnoresRelease)
{
    // Marking all keys puts the keyboard in latch mode: each press toggles the note, and releases
    // are ignored.
    keyboard.setAllKeysMarked (true);
    press (62);
    release (62);
    EXPECT_EQ (recorder.calls, (Calls { { 62, 100 } }));
    EXPECT_EQ (keyboard.getNoteList(), (std::vector<uint16_t> { 62 + 100 * 256 }));
    EXPECT_EQ (centreColour (62), juce::Colour (0xFFBC3D59)) << "a latched key stays red after the release";

    press (62);
    release (62);
    // The second press turns the note off and reports velocity 0.
    EXPECT_EQ (recorder.calls, (Calls { { 62, 100 }, { 62, 0 } }));
    EXPECT_TRUE (keyboard.getNoteList().empty());
    EXPECT_EQ (centreColour (62), juce::Colour (0xFFFFFFFF));
}

TEST_F (CustomKeyboardTest, LeavingLatchModeReleasesEveryKeySilently)
{
    keyboard.setAllKeysMarked (true);
    press (60);
    release (60);
    press (61);
    release (61);
    recorder.calls.clear();

    // Setting the same mode again is a no-op; the two latched notes remain.
    keyboard.setAllKeysMarked (true); // no change: nothing happens
    EXPECT_EQ (keyboard.getNoteList().size(), 2u);

    // Leaving latch mode clears every key and the note list without notifying anyone.
    keyboard.setAllKeysMarked (false);
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_TRUE (keyboard.getNoteList().empty());
    EXPECT_EQ (keyboard.getNoteState (60), 0);
    EXPECT_FALSE (key (61).getToggleState());
    EXPECT_EQ (centreColour (60), juce::Colour (0xFFFFFFFF));
}

TEST_F (CustomKeyboardTest, TurningLatchModeOnKeepsKeysThatAreOn)
{
    // A note already on when latch mode starts stays on with its velocity and red picture.
    keyboard.setKeyState (60, 100, false);
    keyboard.setAllKeysMarked (true);
    EXPECT_EQ (keyboard.getNoteState (60), 100);
    EXPECT_EQ (centreColour (60), juce::Colour (0xFFBC3D59));
}

TEST_F (CustomKeyboardTest, SetKeyStateChangesNothingForANoteAlreadyOnOrOffOrWithoutAKey)
{
    keyboard.setKeyState (60, 100, true);
    // A note already on keeps its first velocity; a second set with another velocity changes
    // nothing and reports nothing.
    keyboard.setKeyState (60, 64, true);
    EXPECT_EQ (keyboard.getNoteState (60), 100) << "already on with another velocity";
    keyboard.setKeyState (62, 0, true);
    // Notes 10 and 127 lie outside 21 to 108 and have no key, so the calls are ignored.
    keyboard.setKeyState (10, 100, true);
    keyboard.setKeyState (127, 100, true);
    EXPECT_EQ (recorder.calls, (Calls { { 60, 100 } }));
    EXPECT_EQ (keyboard.getNoteState (10), 0);
}

TEST_F (CustomKeyboardTest, ResetTurnsEveryKeyOffWithoutNotifications)
{
    press (60);
    keyboard.setKeyState (72, 50, true);
    recorder.calls.clear();
    // Reset turns every key off silently, including one still held by the mouse.
    keyboard.resetKeys();
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_TRUE (keyboard.getNoteList().empty());
    EXPECT_FALSE (key (72).getToggleState());
    // The key still pressed by the mouse goes on again only with a new press.
    release (60);
    EXPECT_TRUE (recorder.calls.empty());
}

TEST_F (CustomKeyboardTest, OctaveLabelsAppearOnlyWhenShownAndTurnWhiteOnAKeyThatIsOn)
{
    // Only C keys carry an octave label: note 60 is labelled C4, while D4 (62) has none.
    auto* label = keyboard.getOctaveLabel (60);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "C4");
    EXPECT_EQ (keyboard.getOctaveLabel (62), nullptr);
    // The label starts 5 px left of its key, 100 px down, and is 30 x 25.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (key (60).getX() - 5, 100, 30, 25));
    EXPECT_FALSE (label->isVisible());
    // Labels take no clicks, so a press on the label still reaches the key.
    EXPECT_FALSE (label->hitTest (10, 10)) << "clicks go through to the key";

    keyboard.showNoteNames();
    EXPECT_TRUE (label->isVisible());
    keyboard.setKeyState (60, 100, false);
    // The label is white on a key that is on and black on one that is off.
    EXPECT_EQ (label->getTextColour(), juce::Colour (0xFFFFFFFF));
    keyboard.setKeyState (60, 0, false);
    EXPECT_EQ (label->getTextColour(), juce::Colour (0xFF000000));

    // Laying the keys out again rebuilds them; once note names are shown, the new labels must be
    // visible too.
    keyboard.layoutKeys();
    ASSERT_NE (keyboard.getOctaveLabel (24), nullptr);
    EXPECT_TRUE (keyboard.getOctaveLabel (24)->isVisible()) << "keys built later show their labels too";
}

TEST_F (CustomKeyboardTest, ListenersAreKeptOnceAndToldInOrder)
{
    struct Ordered : CustomKeyboardDelegate
    {
        Ordered (std::vector<int>& log, int id) : log (log), id (id) {}
        void noteStateChanged (int, int) override { log.push_back (id); }
        std::vector<int>& log;
        int id;
    };
    std::vector<int> log;
    Ordered first (log, 1), second (log, 2);
    // The fixture's recorder is taken out so only the two ordered listeners log.
    keyboard.removeDelegate (&recorder);
    keyboard.addDelegate (&first);
    keyboard.addDelegate (&second);
    // Adding the same listener twice keeps a single entry, so each change is logged once per
    // listener, in the order they were added.
    keyboard.addDelegate (&first);
    keyboard.setKeyState (60, 100, true);
    EXPECT_EQ (log, (std::vector<int> { 1, 2 }));

    keyboard.removeDelegate (&first);
    // After first is removed, only second is told of the change.
    keyboard.setKeyState (60, 0, true);
    EXPECT_EQ (log, (std::vector<int> { 1, 2, 2 }));
}

TEST_F (CustomKeyboardTest, TheKeyboardFillsItsAreaWithTheWhiteKeyColour)
{
    // At 1200 px the scale stays 1 and the keys end at 1040, so the area past them must still be
    // filled with the white key colour.
    keyboard.setSize (1200, 131);
    auto image = snapshot (keyboard);
    EXPECT_EQ (image.getPixelAt (1100, 60), juce::Colour (0xFFFFFFFF)) << "beyond the last key";
    // The black key C#4, at 40 px down, is drawn black.
    EXPECT_EQ (image.getPixelAt (key (61).getBounds().getCentreX(), 40), juce::Colour (0xFF000000));
}
