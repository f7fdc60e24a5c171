// The chord-type dialog: which button a stored type opens on, its grid, and
// that only OK after a real change writes the document and tells the page.
#include "StyleChordPageRig.h"

using namespace stylepage;

namespace
{
// Counts chordTypeChanged calls, so a test can tell whether OK reported a change to the delegate.
struct Recorder : StyleChordTypeDelegate
{
    void chordTypeChanged() override { ++calls; }
    int calls = 0;
};

// A dialog on channel 5 of Main B of a new document, outside any overlay.
struct LooseDialog
{
    // The stored type is written into the channel before setChannel, and each test then expects
    // the dialog's opening position to follow from it; buildContent and the delegate come first,
    // in that order.
    explicit LooseDialog (int storedType)
    {
        channel().sourceChordType = storedType;
        dialog.buildContent();
        dialog.setDelegate (&recorder);
        dialog.setChannel (&style, "Main B", 5);
    }
    ChannelInfo& channel() { return *style.findSection ("Main B")->channels[5]; }
    // Scans every type button and returns the one that is toggled on, or -1 if none is; a second
    // toggled button fails the test at once, so the result also shows that only one choice is on.
    int onButton() const
    {
        int on = -1;
        for (int p = 0; p < StyleChordTypeWindow::typeCount; ++p)
            if (dialog.getTypeButton (p)->getToggleState())
            {
                EXPECT_EQ (on, -1) << "one button on";
                on = p;
            }
        return on;
    }

    hvtest::ScopedSkin skin;
    StyleData style;
    Recorder recorder;
    StyleChordTypeWindow dialog { nullptr };
};

// One row of the opening table: the code stored in the channel and the button position the dialog
// should open on.
struct OpeningCase
{
    int stored;
    int position;
};

// Lets gtest name each parameter by its stored type in failure output.
void PrintTo (const OpeningCase& c, std::ostream* os) { *os << "type " << c.stored; }

class ChordTypeOpening : public ::testing::TestWithParam<OpeningCase>
{
};
} // namespace

// Right after setChannel, the toggled button, the initial index and the current index must all
// equal the expected position.
TEST_P (ChordTypeOpening, OpensOnTheStoredTypesPosition)
{
    LooseDialog d (GetParam().stored);
    EXPECT_EQ (d.onButton(), GetParam().position);
    EXPECT_EQ (d.dialog.getInitialIndex(), GetParam().position);
    EXPECT_EQ (d.dialog.getCurrentIndex(), GetParam().position);
}

// 30/31 and 32/33 change places; the cancel types and anything else open on "Major".
INSTANTIATE_TEST_SUITE_P (Types, ChordTypeOpening,
                          ::testing::Values (OpeningCase { 0, 0 }, OpeningCase { 29, 29 }, OpeningCase { 32, 30 },
                                             OpeningCase { 33, 31 }, OpeningCase { 30, 32 }, OpeningCase { 31, 33 },
                                             OpeningCase { 36, 36 }, OpeningCase { 37, 0 }, OpeningCase { 38, 0 },
                                             OpeningCase { -1, 0 }, OpeningCase { 200, 0 }));

// Buttons are 140 by 40, with a 155-pixel column step and a 50-pixel row step from (16, 10).
// Position 33 is row 6, column 3, so x = 16 + 3 * 155 = 481 and y = 10 + 6 * 50 = 310. Position 36
// is row 7, column 1, so x = 171 and y = 360.
TEST (StyleChordTypeWindow, LaysOutThirtySevenTypesInFiveColumns)
{
    LooseDialog d (0);
    EXPECT_EQ (d.dialog.getWidth(), 800);
    EXPECT_EQ (d.dialog.getHeight(), 465);
    const std::pair<int, juce::Rectangle<int>> places[] = {
        { 0, { 16, 10, 140, 40 } },   { 4, { 636, 10, 140, 40 } },  { 5, { 16, 60, 140, 40 } },
        { 33, { 481, 310, 140, 40 } }, { 36, { 171, 360, 140, 40 } },
    };
    for (const auto& [p, bounds] : places)
        EXPECT_EQ (d.dialog.getTypeButton (p)->getBounds(), bounds) << p;
    const std::pair<int, const char*> captions[] = { { 0, "Major" },        { 29, "7-Aug" }, { 30, "Sus4" },
                                                     { 31, "Sus2(1+2+5)" }, { 32, "1 + 8" }, { 33, "1 + 5" },
                                                     { 36, "minMaj 7 b5" } };
    for (const auto& [p, caption] : captions)
        EXPECT_EQ (d.dialog.getTypeButton (p)->getText(), caption) << p;
    EXPECT_EQ (d.dialog.getTypeButton (12)->getRadioGroupId(), 23501);
    EXPECT_EQ (d.dialog.getCancelButton()->getBounds(), juce::Rectangle<int> (150, 413, 180, 40));
    EXPECT_EQ (d.dialog.getOkButton()->getBounds(), juce::Rectangle<int> (470, 413, 180, 40));
    EXPECT_EQ (d.dialog.getOkButton()->getText(), hvtest::tr ("OK"));
}

// Stored type 4 stays in the channel and the delegate is not called: a click only moves the
// current index until OK.
TEST (StyleChordTypeWindow, AChoiceMovesTheSelectionAndWritesNothingYet)
{
    LooseDialog d (4);
    click (*d.dialog.getTypeButton (33));
    EXPECT_EQ (d.onButton(), 33);
    EXPECT_EQ (d.dialog.getCurrentIndex(), 33);
    EXPECT_EQ (d.channel().sourceChordType, 4);
    EXPECT_EQ (d.recorder.calls, 0);
}

// Codes 37 and 38 open on position 0, yet OK with no click leaves them untouched and tells no one.
TEST (StyleChordTypeWindow, OkKeepsACancelTypeWhenNothingWasChosen)
{
    for (const int stored : { 37, 38 })
    {
        LooseDialog d (stored);
        click (*d.dialog.getOkButton());
        EXPECT_EQ (d.channel().sourceChordType, stored);
        EXPECT_EQ (d.recorder.calls, 0);
    }
}

// Goes through the page: the row 2 chord-type button opens the dialog as an overlay, OK closes it,
// and the button's caption follows the new code.
TEST_F (ChordPageTest, OkStoresTheChosenCodeOnceAndCloses)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    show ("Main A");
    channel ("Main A", 2).sourceChordType = 0;
    const int intro = channel ("Intro A", 2).sourceChordType;
    styleModified = false;
    click (*chord().getChordTypeButton (2));
    auto* dialog = openDialog<StyleChordTypeWindow>();
    ASSERT_NE (dialog, nullptr);
    // Position 33 stores code 31, because positions 30/31 and 32/33 are swapped against their
    // codes.
    click (*dialog->getTypeButton (33)); // "1 + 5"
    click (*dialog->getOkButton());
    EXPECT_TRUE (overlays().empty());
    EXPECT_EQ (channel ("Main A", 2).sourceChordType, 31);
    // Intro A's row 2 was read before the edit, which proves that only the section shown is
    // written.
    EXPECT_EQ (channel ("Intro A", 2).sourceChordType, intro) << "the section shown only";
    EXPECT_TRUE (styleModified);
    EXPECT_EQ (chord().getChordTypeButton (2)->getText(), "1 + 5");
}

TEST (StyleChordTypeWindow, OkAfterAChangeTellsTheDelegateOnce)
{
    LooseDialog d (0);
    click (*d.dialog.getTypeButton (33));
    click (*d.dialog.getOkButton());
    EXPECT_EQ (d.recorder.calls, 1);
    EXPECT_EQ (d.channel().sourceChordType, 31);
}

// Code 32 opens on position 30. Each case first moves to position 7, then returns to 30 and
// presses OK, or cancels, or closes; none of them may change the channel or raise styleModified.
TEST_F (ChordPageTest, BackToTheOpeningTypeCancelOrCloseWriteNothing)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    show ("Main A");
    auto& c = channel ("Main A", 2);
    c.sourceChordType = 32;
    // Refreshes the layer so the row 2 button reflects the code that was set directly in the
    // document.
    chord().refreshView();

    struct Case
    {
        const char* what;
        std::function<void (StyleChordTypeWindow&)> finish;
    };
    const Case cases[] = {
        { "back to the opening type, OK",
          [] (StyleChordTypeWindow& w) {
              click (*w.getTypeButton (30));
              click (*w.getOkButton());
          } },
        { "Cancel", [] (StyleChordTypeWindow& w) { click (*w.getCancelButton()); } },
        { "the close button",
          [] (StyleChordTypeWindow& w) {
              // The close button belongs to the CustomDialogComponent that hosts the dialog, which
              // is reached as its parent.
              click (*dynamic_cast<CustomDialogComponent*> (w.getParentComponent())->getCloseButton());
          } },
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE (one.what);
        click (*chord().getChordTypeButton (2));
        auto* dialog = openDialog<StyleChordTypeWindow>();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getInitialIndex(), 30);
        click (*dialog->getTypeButton (7));
        // Cleared after the click on position 7, so the check sees only what finishing the dialog
        // does.
        styleModified = false;
        one.finish (*dialog);
        EXPECT_TRUE (overlays().empty());
        EXPECT_EQ (c.sourceChordType, 32);
        EXPECT_FALSE (styleModified);
    }
}
