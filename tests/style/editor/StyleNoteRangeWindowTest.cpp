// The note-range dialog: its keyboard and slider lined up, slider positions
// turned into notes by the keyboard's key edges, the shades and the title
// following the range, thumbs that cross, and OK always writing.
#include "StyleChordPageRig.h"

#include "shared/TextUtils.h"

using namespace stylepage;
using hvtest::mouseEvent;

namespace
{
// Counts every noteRangeChanged call, so the OK test can check that one click on OK reports the
// change exactly once.
struct Recorder : StyleNoteRangeDelegate
{
    void noteRangeChanged() override { ++calls; }
    int calls = 0;
};

// Every test starts on Main A of a style with three sections, so channel ("Main A", …) and chord()
// refer to the page that is showing.
class NoteRangeTest : public ChordPageTest
{
protected:
    void SetUp() override
    {
        ChordPageTest::SetUp();
        openStyle ({ "Intro A", "Main A", "Ending A" });
        show ("Main A");
    }

    // The dialog of channel 5 of Main A with the notes stored, after the
    // slider's own notification has arrived.
    StyleNoteRangeWindow* open (int low, int high)
    {
        // The notes are written before the button is clicked because the dialog takes its starting
        // range from them when it opens; the OK test shows that later writes to the stored range
        // are not picked up by an open dialog.
        auto& range = channel ("Main A", 4).middleRange;
        range.noteLow = (uint8_t) low;
        range.noteHigh = (uint8_t) high;
        click (*chord().getNoteRangeButton (4));
        auto* dialog = openDialog<StyleNoteRangeWindow>();
        // Pumping the queue here lets the slider's asynchronous report land now, not in the middle
        // of a later assertion.
        settle();
        return dialog;
    }

    // Reads the first overlay, so it assumes the note-range dialog is the only one open.
    juce::String title() const { return overlays().at (0)->getTitleLabel()->getText(); }
    // Returns a reference, so tests can change the stored range behind an open dialog.
    TransposeSettings& stored() { return channel ("Main A", 4).middleRange; }
};

// Drags a thumb from one value to another as the mouse would. The slider
// reports a dragged thumb asynchronously; the report arrives before the button
// is let go.
void drag (juce::Slider& slider, double from, double to)
{
    // The press goes on the slider's vertical middle, and getPositionOfValue gives x in the
    // slider's own coordinates, which is what the events use.
    const float y = (float) slider.getHeight() * 0.5f;
    const juce::Point<float> start ((float) slider.getPositionOfValue (from), y);
    const juce::Point<float> end ((float) slider.getPositionOfValue (to), y);
    slider.mouseDown (mouseEvent (slider, start));
    slider.mouseDrag (mouseEvent (slider, end, {}, start));
    // Settling between the drag and the release means the assertions that follow see the note the
    // dragged thumb reported while the button was still held.
    settle();
    slider.mouseUp (mouseEvent (slider, end, {}, start));
}
} // namespace

// The keyboard runs from x 28 to 1244 (1216 pixels), and the slider runs from 16 to 1256, so
// slider values 0 to 1216 sit 12 pixels in from each end of the slider and line up with the keys.
TEST_F (NoteRangeTest, TheKeyboardAndTheSliderLineUp)
{
    auto* dialog = open (24, 103);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getWidth(), 1272);
    EXPECT_EQ (dialog->getHeight(), 400);
    auto* keyboard = dialog->getKeyboard();
    EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (28, 100, 1216, 131));
    // At scale 0.95 a white key is 19 pixels wide; notes 12 to 120 hold 64 white keys, and 64 × 19
    // = 1216, which is the keyboard width.
    EXPECT_FLOAT_EQ (keyboard->getScale(), 0.95f);
    ASSERT_NE (keyboard->getOctaveLabel (12), nullptr);
    EXPECT_TRUE (keyboard->getOctaveLabel (12)->isVisible());
    // Note 120 is labelled C9, and note 12 carries the first label, C0.
    EXPECT_EQ (keyboard->getOctaveLabel (120)->getText(), "C9");

    auto* slider = dialog->getSlider();
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (16, 231, 1240, 40));
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::TwoValueHorizontal);
    EXPECT_EQ (slider->getMinimum(), 0.0);
    EXPECT_EQ (slider->getMaximum(), 1216.0);
    // Value 0 stands under the left edge of note 12, 1216 under the right edge of 120.
    EXPECT_NEAR (slider->getX() + slider->getPositionOfValue (0.0), 28.0, 0.01);
    EXPECT_NEAR (slider->getX() + slider->getPositionOfValue (1216.0), 1244.0, 0.01);
    // keyStart (60) plus the slider's x equals 28 plus the key's left edge, so slider values are
    // keyboard-local pixels.
    EXPECT_NEAR (slider->getX() + slider->getPositionOfValue (dialog->keyStart (60)), 28.0 + keyboard->getKeyLeft (60), 0.01);

    // The note buttons are laid out and grouped even while hidden.
    EXPECT_FALSE (dialog->getLowNoteButton()->isVisible());
    EXPECT_FALSE (dialog->getHighNoteButton()->isVisible());
    EXPECT_EQ (dialog->getLowNoteButton()->getBounds(), juce::Rectangle<int> (521, 340, 102, 40));
    EXPECT_EQ (dialog->getHighNoteButton()->getRadioGroupId(), 23502);
    EXPECT_EQ (dialog->getCancelButton()->getBounds(), juce::Rectangle<int> (355, 340, 180, 40));
    EXPECT_EQ (dialog->getOkButton()->getBounds(), juce::Rectangle<int> (736, 340, 180, 40));
}

TEST_F (NoteRangeTest, TheWholeKeyboardShowsNoShadeAndTheTitleC0C9)
{
    auto* dialog = open (12, 120);
    ASSERT_NE (dialog, nullptr);
    // With the range starting at note 12, the low shade starts at the keyboard's left edge with no
    // width.
    EXPECT_EQ (dialog->getLowShade()->getBounds(), juce::Rectangle<int> (28, 100, 0, 131));
    // 0.99 added to nothing truncates to nothing.
    EXPECT_EQ (dialog->getHighShade()->getBounds(), juce::Rectangle<int> (1244, 100, 0, 131));
    EXPECT_EQ (dialog->getSlider()->getMinValue(), 0.0);
    EXPECT_EQ (dialog->getSlider()->getMaxValue(), 1216.0);
    EXPECT_EQ (title(), "C0-C9");
    EXPECT_EQ (dialog->getLowNote(), 12);
    EXPECT_EQ (dialog->getHighNote(), 120);
}

// The range 24 to 103 leaves one octave shaded on the left and notes 104 to 120 shaded on the
// right.
TEST_F (NoteRangeTest, TheShadesCoverTheKeysOutsideTheRange)
{
    auto* dialog = open (24, 103);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (title(), "C1-G7");
    auto* keyboard = dialog->getKeyboard();
    // From the left edge of note 12 to the left edge of note 24 is one octave.
    const int lowWidth = (int) (keyboard->getKeyLeft (24) - keyboard->getKeyLeft (12));
    EXPECT_EQ (lowWidth, 133); // seven white keys of 19 pixels
    EXPECT_EQ (dialog->getLowShade()->getBounds(), juce::Rectangle<int> (28, 100, lowWidth, 131));
    // The high shade's width is rounded up by adding 0.99 and truncating, so 5.3 pixels becomes 6,
    // while an exact 6.0 stays 6. The shade ends flush with the keyboard's right edge at 1244.
    const int g = (int) (keyboard->getKeyRight (120) - keyboard->getKeyRight (103) + 0.99);
    EXPECT_EQ (dialog->getHighShade()->getBounds(), juce::Rectangle<int> (1244 - g, 100, g, 131));
    // The thumbs sit on the start of the low note's key and the end of the high note's key.
    EXPECT_EQ (dialog->getSlider()->getMinValue(), dialog->keyStart (24));
    EXPECT_EQ (dialog->getSlider()->getMaxValue(), dialog->keyEnd (103));
    EXPECT_EQ (dialog->getLowNoteButton()->getText(), "C1");
    EXPECT_EQ (dialog->getHighNoteButton()->getText(), "G7");
}

TEST_F (NoteRangeTest, SliderPositionsBecomeNotesByTheKeyEdges)
{
    auto* dialog = open (12, 120);
    ASSERT_NE (dialog, nullptr);
    struct Case
    {
        const char* what;
        double low, high;
        int lowNote, highNote;
    };
    // Short names for the dialog's own mapping from note to slider value.
    auto start = [dialog] (int n) { return dialog->keyStart (n); };
    auto end = [dialog] (int n) { return dialog->keyEnd (n); };
    const Case cases[] = {
        { "the edges", 0.0, 1216.0, 12, 120 },
        // A black key that starts left of the position wins over the white key below it.
        { "inside C#", start (13) + 1.0, end (13) + 0.5, 13, 14 },
        { "just before D", start (14) - 0.01, end (13), 13, 13 },
        { "exactly on keys", start (60), end (72), 60, 72 },
        { "past B8's end", start (119) + 3.0, end (119) + 0.5, 119, 120 },
        { "between E and F", start (17) - 0.5, end (16) - 0.5, 16, 16 },
    };
    // setMinAndMaxValues with a synchronous notification updates the notes and the title at once,
    // so no settling is needed between cases. In "inside C#", start (13) + 1 lies within C# and
    // gives 13, while end (13) + 0.5 has passed C#'s end and lands on D, 14. In "between E and F",
    // both positions stay inside E, so both notes are 16.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialog->getSlider()->setMinAndMaxValues (c.low, c.high, juce::sendNotificationSync);
        EXPECT_EQ (dialog->getLowNote(), c.lowNote);
        EXPECT_EQ (dialog->getHighNote(), c.highNote);
        EXPECT_EQ (title(), juce::String (noteNumberToName (c.lowNote) + "-" + noteNumberToName (c.highNote)));
    }
    // Moving the thumbs leaves the stored range as opened.
    EXPECT_EQ (stored().noteLow, 12) << "nothing written before OK";
}

// The range 48 to 72 is opened, so dragging the low thumb to note 84 pushes it past the high
// thumb.
TEST_F (NoteRangeTest, CrossingThumbsCarryTheOtherNote)
{
    auto* dialog = open (48, 72);
    ASSERT_NE (dialog, nullptr);
    auto& slider = *dialog->getSlider();

    // The low thumb past the high one: the high note rises with it.
    drag (slider, slider.getMinValue(), dialog->keyStart (84) + 2.0);
    // The dragged thumb becomes the active one, and only its note button is toggled on.
    EXPECT_TRUE (dialog->isLowThumbActive());
    EXPECT_TRUE (dialog->getLowNoteButton()->getToggleState());
    EXPECT_FALSE (dialog->getHighNoteButton()->getToggleState());
    // keyStart (84) + 2 may already fall within the black key that follows C, so the check allows
    // 84 or more.
    EXPECT_GE (dialog->getLowNote(), 84);
    // The high note is carried up to equal the low note.
    EXPECT_EQ (dialog->getHighNote(), dialog->getLowNote());

    // The high thumb below the low one: the low note falls with it.
    drag (slider, slider.getMaxValue(), dialog->keyStart (36) + 2.0);
    EXPECT_FALSE (dialog->isLowThumbActive());
    EXPECT_TRUE (dialog->getHighNoteButton()->getToggleState());
    // keyStart (36) + 2 can give 36 or 37, for the same reason as the low-thumb drag.
    EXPECT_LE (dialog->getHighNote(), 37);
    EXPECT_EQ (dialog->getLowNote(), dialog->getHighNote());
    EXPECT_EQ (title(), juce::String (noteNumberToName (dialog->getLowNote()) + "-"
                                      + noteNumberToName (dialog->getHighNote())));

    // A plain drag of the high thumb.
    drag (slider, slider.getMaxValue(), dialog->keyEnd (96) - 1.0);
    // keyEnd (96) - 1 still lies inside key 96.
    EXPECT_EQ (dialog->getHighNote(), 96);
    // A drag that does not cross leaves the low note where the previous step put it.
    EXPECT_LE (dialog->getLowNote(), 37);
}

// The dialog opens with 30 to 90, and the stored values are then changed to 50 and 60 behind it.
TEST_F (NoteRangeTest, OkWritesEvenUnchangedNotesAndTellsThePage)
{
    auto* dialog = open (30, 90);
    ASSERT_NE (dialog, nullptr);
    Recorder recorder;
    dialog->setDelegate (&recorder);
    // Changed behind the dialog: OK writes what it shows.
    stored().noteLow = 50;
    stored().noteHigh = 60;
    click (*dialog->getOkButton());
    // OK closes the overlay as well as writing.
    EXPECT_TRUE (overlays().empty());
    EXPECT_EQ (stored().noteLow, 30);
    EXPECT_EQ (stored().noteHigh, 90);
    // One call to the delegate for one OK.
    EXPECT_EQ (recorder.calls, 1);

    // Through the page: the cell shows the new range and the style is flagged.
    dialog = open (30, 90);
    ASSERT_NE (dialog, nullptr);
    dialog->getSlider()->setMinAndMaxValues (dialog->keyStart (40), dialog->keyEnd (80), juce::sendNotificationSync);
    // The flag is cleared just before OK, so only the OK's write can set it again.
    styleModified = false;
    click (*dialog->getOkButton());
    EXPECT_EQ (stored().noteLow, 40);
    EXPECT_EQ (stored().noteHigh, 80);
    EXPECT_TRUE (styleModified);
    // The cell shows notes 40 and 80 as E2-Ab5, with flat names.
    EXPECT_EQ (chord().getNoteRangeButton (4)->getText(), "E2-Ab5");
}

TEST_F (NoteRangeTest, CancelAndTheCloseButtonWriteNothing)
{
    // Each pass opens a fresh dialog, because the one before it was closed; both ways of closing
    // must leave the stored 30 to 90 and the flag untouched.
    for (const bool useClose : { false, true })
    {
        auto* dialog = open (30, 90);
        ASSERT_NE (dialog, nullptr);
        dialog->getSlider()->setMinAndMaxValues (dialog->keyStart (40), dialog->keyEnd (80), juce::sendNotificationSync);
        styleModified = false;
        // The close button belongs to the overlay's frame, not to the dialog's content.
        click (useClose ? *overlays()[0]->getCloseButton() : *dialog->getCancelButton());
        EXPECT_TRUE (overlays().empty());
        EXPECT_EQ (stored().noteLow, 30);
        EXPECT_EQ (stored().noteHigh, 90);
        EXPECT_FALSE (styleModified);
    }
}

TEST_F (NoteRangeTest, PlayingTheKeysChangesNothing)
{
    auto* dialog = open (24, 103);
    ASSERT_NE (dialog, nullptr);
    auto* keyboard = dialog->getKeyboard();
    const auto values = std::make_pair (dialog->getSlider()->getMinValue(), dialog->getSlider()->getMaxValue());

    // A key under a shade still takes the click.
    const juce::Point<int> underShade (28 + 50, 100 + 120);
    ASSERT_TRUE (dialog->getLowShade()->getBounds().contains (underShade));
    // The component found at that point is a child of the keyboard, so the shade does not take
    // mouse clicks away from the keys.
    auto* hit = dialog->getComponentAt (underShade);
    ASSERT_NE (hit, nullptr);
    EXPECT_EQ (hit->getParentComponent(), keyboard);

    // The notes are white keys (14, 60) and black keys (61, 110), both inside and outside the
    // range.
    for (const int note : { 14, 60, 61, 110 })
    {
        juce::Component* key = keyboard->getKey (note);
        ASSERT_NE (key, nullptr);
        // The local point (4, 20) lies within a key's bounds for both black and white keys.
        const juce::Point<float> centre (4.0f, 20.0f);
        key->mouseDown (mouseEvent (*key, centre));
        key->mouseUp (mouseEvent (*key, centre, {}, centre));
    }
    EXPECT_EQ (dialog->getLowNote(), 24);
    EXPECT_EQ (dialog->getHighNote(), 103);
    EXPECT_EQ (std::make_pair (dialog->getSlider()->getMinValue(), dialog->getSlider()->getMaxValue()), values);
    EXPECT_EQ (title(), "C1-G7");
    EXPECT_EQ (stored().noteLow, 24);
    EXPECT_EQ (stored().noteHigh, 103);
}
