// The professional step page as a user meets it: typed pitch, velocity and
// gate entries stored or put back, the broadcast that redraws ties, the arrow
// keys moving between fields and scrolling at the edges, fields clicked and
// typed over, marks and entries that stay with their steps through a scroll,
// play and stop following the preview, and the back button that only asks to
// be closed.
#include "arpeggio/panels/ArpStepProLayer.h"

#include "ArpPanelRig.h"
#include "controls/UserInput.h"

#include <map>

using namespace arppanels;

namespace
{
// Expands to an if whose body is GTEST_SKIP, which returns from the test body, so it must come
// before anything that needs focus; the caller writes the closing semicolon.
#define REQUIRE_DISPLAY()      \
    if (! hvtest::hasDisplay()) \
    GTEST_SKIP() << "the keyboard focus needs a display (xvfb-run)"

// Each test gets a fresh page, 1280 by 680, reading its steps from the rig's engine and sending
// play and stop to the rig's player, shown and settled before the test body runs.
class ArpStepProTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Held in a unique_ptr so that a listener can delete the page and a test can check for
        // null afterwards, as the back-button test does.
        pro = std::make_unique<ArpStepProLayer>();
        pro->setBounds (0, 0, 1280, 680);
        pro->setDataSource (&engine);
        pro->setPlayer (&player);
        show (*pro);
        settle();
    }

    void TearDown() override
    {
        // The page is destroyed before the rig's teardown, while the engine and player it points
        // at still exist; reset does nothing when a test has already deleted the page.
        pro.reset();
        PanelTest::TearDown();
    }

    ArpMatrixPro& matrix() { return pro->getMatrix(); }
    // s is a step number, not a column index, and the editor is dereferenced without a check, so
    // the step must be among the columns on view.
    CustomTextEditor& field (int s, int row) { return *matrix().findEditColumn (s)->getEditor (row); }

    // Types the text into the field and leaves it with return.
    void enter (int s, int row, const juce::String& text)
    {
        auto& editor = field (s, row);
        // The text is set without a change notification and the column's return handler is called
        // directly, so an entry is stored or refused without keyboard focus or a display.
        editor.setText (text, false);
        matrix().findEditColumn (s)->textEditorReturnKeyPressed (editor);
    }

    // Gives the field the keyboard focus as a click would.
    bool focus (int s, int row)
    {
        auto& editor = field (s, row);
        editor.grabKeyboardFocus();
        // Focus events the grab brought in are handled before the test goes on.
        return hvtest::pumpUntil ([&editor] {
            hvtest::dispatchEventsAlreadyRead();
            return editor.hasKeyboardFocus (false);
        }, 5000);
    }

    // Gives nullptr when nothing has focus or the focused component is not a field; the scroll
    // test relies on this to show that editing was dropped.
    CustomTextEditor* focusedField() const { return dynamic_cast<CustomTextEditor*> (juce::Component::getCurrentlyFocusedComponent()); }

    // The steps whose grid column and whose field column show a mark, with the look.
    std::map<int, std::pair<int, int>> marks()
    {
        std::map<int, std::pair<int, int>> shown;
        // k is a column index; the grid column and the field column at the same index must show
        // the same step, which the EXPECT inside the loop checks on every call.
        for (int k = 0; k < matrix().getNumColumns(); ++k)
        {
            auto* column = matrix().getColumn (k);
            auto* fields = matrix().getEditColumn (k);
            EXPECT_EQ (column->getStep(), fields->getStep());
            // Only marked steps are kept, keyed by step, so an empty map means that no column on
            // view shows a mark.
            if (column->visibleHeader() != arpHeaderNormal || fields->visibleHeader() != arpHeaderNormal)
                shown[column->getStep()] = { column->visibleHeader(), fields->visibleHeader() };
        }
        return shown;
    }

    // Drags the scroll bar's thumb until the grid shows steps from `first` on.
    void dragScrollBarTo (int first)
    {
        auto& bar = *matrix().getScrollBar();
        // The drag runs along the bar's vertical middle, from the pixel of the current value to
        // the pixel of the wanted first step, both converted by the bar itself.
        const int y = bar.getHeight() / 2;
        hvtest::dragFromTo (bar, { (int) bar.getPositionOfValue (bar.getValue()), y },
                            { (int) bar.getPositionOfValue (first), y });
    }

    std::unique_ptr<ArpStepProLayer> pro;
};
} // namespace

TEST_F (ArpStepProTest, TheEditorHoldsTwentyNineColumnsWithThreeFieldsEach)
{
    EXPECT_EQ (matrix().getColumnCount(), 29);
    EXPECT_EQ (matrix().getNumEditColumns(), 29);
    // Step 1 starts as the first of the 29 columns on view; the scroll tests later show the last
    // column at step 30 after one step of scrolling and at step 64 at the far end.
    EXPECT_EQ (matrix().getScrollBar()->getMaximum(), 37.0);
    step (1).pitch = -5;
    // A velocity of 128 shows as "K" and a gate of 131 as "T3"; the tie test below shows T3 in
    // step 2 holding steps 3 and 4, so Tn ties over the n minus 1 following steps.
    step (1).velocity = 128;
    step (1).gate = 131;
    matrix().reloadSteps();
    EXPECT_EQ (field (1, arpRowPitch).getText(), "-5");
    EXPECT_EQ (field (1, arpRowVelocity).getText(), "K");
    EXPECT_EQ (field (1, arpRowGate).getText(), "T3");
    EXPECT_EQ (matrix().getRowLabel (arpRowGate)->getText(), hvtest::tr ("Gate"));
}

TEST_F (ArpStepProTest, EntriesAreStoredOrPutBackAndOnlyGateEntriesBroadcast)
{
    // The log counts only broadcasts sent after it is made.
    BroadcastLog log;
    step (4).pitch = 3;
    matrix().reloadSteps();

    // -49 is refused: the stored 3 stays, the field shows it again and arpModified stays false,
    // while -48 is stored, so -48 is the lowest pitch accepted.
    enter (4, arpRowPitch, "-49");
    EXPECT_EQ (step (4).pitch, 3);
    EXPECT_EQ (field (4, arpRowPitch).getText(), "3");
    EXPECT_FALSE (arpModified);
    enter (4, arpRowPitch, "-48");
    EXPECT_EQ (step (4).pitch, -48);
    EXPECT_TRUE (arpModified);

    enter (4, arpRowVelocity, "0");
    // Lowercase "k" is accepted and shown in uppercase as the stored 128.
    enter (4, arpRowVelocity, "k");
    EXPECT_EQ (step (4).velocity, 128);
    EXPECT_EQ (field (4, arpRowVelocity).getText(), "K");
    // Broadcasts are counted only after settle, because they are delivered later through the
    // message loop.
    settle();
    EXPECT_EQ (log.count (arpStepEditMessage), 0) << "pitch and velocity entries send nothing";

    enter (4, arpRowGate, "T1");
    // After the refused "T1" the field shows the stored gate as a plain number.
    EXPECT_EQ (field (4, arpRowGate).getText(), juce::String (step (4).gate));
    settle();
    EXPECT_EQ (log.count (arpStepEditMessage), 1) << "a refused gate still broadcasts";

    enter (4, arpRowGate, "101");
    EXPECT_EQ (step (4).gate, 101) << "101 is the legato gate of the file";
    EXPECT_EQ (field (4, arpRowGate).getText(), "L") << "and shows as such at once";
}

TEST_F (ArpStepProTest, ATieTypedInStepTwoShowsItsRowsHeldAfterTheBroadcast)
{
    // Bits 1 and 3 give notes in rows 1 and 3 of step 2.
    step (2).noteMask.set ((1 << 1) | (1 << 3));
    matrix().reloadSteps();
    enter (2, arpRowGate, "T3");
    EXPECT_EQ (step (2).gate, 131);
    EXPECT_EQ (field (2, arpRowGate).getText(), "T3");
    // Right after the entry the grid is still unchanged; only once settle has delivered the
    // broadcast are steps 3 and 4 held in both rows, while step 5, past the tie, stays empty.
    EXPECT_EQ (matrix().findColumn (3)->getCellState (1), arpCellEmpty) << "the grid redraws on the broadcast";
    settle();
    for (int s : { 3, 4 })
        for (int row : { 1, 3 })
            EXPECT_EQ (matrix().findColumn (s)->getCellState (row), arpCellHeld) << "step " << s << " row " << row;
    EXPECT_EQ (matrix().findColumn (5)->getCellState (1), arpCellEmpty);
}

TEST_F (ArpStepProTest, ArrowKeysMoveBetweenFieldsAndStopAtTheEnds)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE (focus (1, arpRowPitch));
    EXPECT_EQ (matrix().getSelectedStep(), 1);
    EXPECT_TRUE (matrix().findEditColumn (1)->isHighlighted (arpRowPitch));

    // The key goes to whichever field has focus at that moment, so each press follows the focus
    // the last press left; keyPressed returns true even at an end where focus does not move.
    auto press = [] (int key) {
        auto* target = dynamic_cast<CustomTextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE (target, nullptr);
        EXPECT_TRUE (target->keyPressed (juce::KeyPress (key)));
        settle();
    };
    press (juce::KeyPress::leftKey);
    EXPECT_EQ (matrix().getSelectedStep(), 1);
    EXPECT_EQ (focusedField(), &field (1, arpRowPitch));
    press (juce::KeyPress::upKey);
    EXPECT_EQ (focusedField(), &field (1, arpRowPitch)) << "nothing above pitch";

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);
    EXPECT_EQ (focusedField(), &field (1, arpRowGate));
    press (juce::KeyPress::downKey);
    EXPECT_EQ (focusedField(), &field (1, arpRowGate)) << "nothing below gate";

    press (juce::KeyPress::rightKey);
    EXPECT_EQ (matrix().getSelectedStep(), 2);
    EXPECT_EQ (focusedField(), &field (2, arpRowGate));
    EXPECT_FALSE (matrix().findEditColumn (1)->isHighlighted (arpRowGate));
    EXPECT_TRUE (matrix().findEditColumn (2)->isHighlighted (arpRowGate));
}

TEST_F (ArpStepProTest, RightFromTheLastVisibleColumnScrollsOneStepAndKeepsTheRow)
{
    REQUIRE_DISPLAY();
    // Step 30 is off view while steps 1 to 29 are shown, so its 77 can only be read from the field
    // after the scroll.
    step (30).velocity = 77;
    matrix().reloadSteps();
    ASSERT_TRUE (focus (29, arpRowVelocity));
    field (29, arpRowVelocity).setText ("55", false);
    // Right from step 29, the last column on view, scrolls by exactly one step to 2..30 and keeps
    // the velocity row, and the typed "55" is stored on step 29 before the columns change steps.
    EXPECT_TRUE (field (29, arpRowVelocity).keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    settle();
    EXPECT_EQ (step (29).velocity, 55) << "the field left is stored first";
    EXPECT_EQ (matrix().getFirstStep(), 2);
    EXPECT_EQ (matrix().getLastStep(), 30);
    EXPECT_EQ (matrix().getSelectedStep(), 30);
    EXPECT_EQ (focusedField(), &field (30, arpRowVelocity));
    EXPECT_EQ (field (30, arpRowVelocity).getText(), "77");
}

TEST_F (ArpStepProTest, RightInStepSixtyFourStaysThere)
{
    REQUIRE_DISPLAY();
    // Selecting step 64 scrolls the grid so that step 64 is the last column.
    matrix().columnSelected (64);
    EXPECT_EQ (matrix().getLastStep(), 64);
    ASSERT_TRUE (focus (64, arpRowPitch));
    EXPECT_TRUE (field (64, arpRowPitch).keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    settle();
    EXPECT_EQ (matrix().getSelectedStep(), 64);
    EXPECT_EQ (matrix().getLastStep(), 64);
    EXPECT_EQ (focusedField(), &field (64, arpRowPitch));
}

TEST_F (ArpStepProTest, AClickedFieldIsTypedOverAndStoredOnItsStep)
{
    REQUIRE_DISPLAY();
    // The fields show 0, 100 and 100.
    for (const int row : { arpRowPitch, arpRowVelocity, arpRowGate })
    {
        SCOPED_TRACE (row);
        auto& editor = field (5, row);
        hvtest::clickOn (editor);
        ASSERT_EQ (focusedField(), &editor);
        EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, editor.getTotalNumChars())) << editor.getText();
        hvtest::typeText (app->window, "7");
        hvtest::pressKey (app->window, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (editor.getText(), "7");
    }
    EXPECT_EQ (step (5).pitch, 7) << "typed over 0, not beside it";
    EXPECT_EQ (step (5).velocity, 7) << "typed over 100, not refused as a fourth character";
    // A plain 7 is stored as the gate, unlike the T and L forms.
    EXPECT_EQ (step (5).gate, 7);
    EXPECT_EQ (matrix().getSelectedStep(), 5);
}

TEST_F (ArpStepProTest, TheMarksOfGridAndFieldsStayOnTheirStepsThroughAScroll)
{
    matrix().columnSelected (1);
    pro->stepChanged (3);
    // The pairs give the look of the grid header and of the field header, which must agree for
    // each step.
    const auto selected = std::make_pair ((int) arpHeaderSelected, (int) arpHeaderSelected);
    const auto playing = std::make_pair ((int) arpHeaderPlaying, (int) arpHeaderPlaying);
    const struct
    {
        int first;
        std::map<int, std::pair<int, int>> marks;
    } views[] = {
        { 30, {} },
        { 2, { { 3, playing } } },
        { 1, { { 1, selected }, { 3, playing } } },
    };
    for (const auto& v : views)
    {
        // sendNotificationSync makes the grid handle the scroll before the value is checked.
        matrix().getScrollBar()->setValue (v.first, juce::sendNotificationSync);
        ASSERT_EQ (matrix().getFirstStep(), v.first);
        EXPECT_EQ (marks(), v.marks) << "steps " << v.first << " on";
    }
}

TEST_F (ArpStepProTest, AnEntryTypedBeforeAScrollIsStoredOnItsOwnStepAndTheFieldLeft)
{
    REQUIRE_DISPLAY();
    step (12).pitch = -2;
    matrix().reloadSteps();
    // Column index 2 shows step 3 now; after the drag to step 10 the same column shows step 12,
    // which is why step 12 holds a different pitch that the entry must not reach.
    hvtest::clickOn (field (3, arpRowPitch));
    ASSERT_EQ (focusedField(), &field (3, arpRowPitch));
    // No return is pressed: the "7" stays in the field until the scroll stores it.
    hvtest::typeText (app->window, "7");

    dragScrollBarTo (10);
    ASSERT_EQ (matrix().getFirstStep(), 10);
    EXPECT_EQ (step (3).pitch, 7) << "the entry went to the step it was typed for";
    EXPECT_EQ (step (12).pitch, -2) << "not to the step its column shows now";
    EXPECT_EQ (focusedField(), nullptr) << "no field goes on editing a step other than the one it was clicked for";
    for (int k = 0; k < matrix().getNumEditColumns(); ++k)
        for (int row = arpRowPitch; row <= arpRowGate; ++row)
            EXPECT_FALSE (matrix().getEditColumn (k)->isHighlighted (row)) << "column " << k << " row " << row;
    EXPECT_EQ (field (12, arpRowPitch).getText(), "-2");

    // Back at step 1 the field shows the stored 7, and step 3 keeps the selected mark that the
    // click gave it.
    dragScrollBarTo (1);
    EXPECT_EQ (field (3, arpRowPitch).getText(), "7");
    EXPECT_EQ (matrix().findEditColumn (3)->visibleHeader(), arpHeaderSelected);
}

TEST_F (ArpStepProTest, OpenedWhileThePreviewRunsItShowsStopAndFollowsThePlayer)
{
    // The player is started before the page exists, so the page learns that it is playing from
    // setPlayer, before it is shown.
    player.startArpeggio ({});
    ArpStepProLayer late;
    late.setDataSource (&engine);
    late.setPlayer (&player);
    auto& bar = late.getTitleBar();
    EXPECT_TRUE (bar.getStopButton()->isVisible());
    EXPECT_FALSE (bar.getPlayButton()->isVisible());

    show (late);
    // Stopping from the late page also switches the fixture's page, so every page linked to the
    // player follows its state.
    click (*bar.getStopButton());
    EXPECT_FALSE (player.isArpPlaying());
    EXPECT_TRUE (bar.getPlayButton()->isVisible());
    EXPECT_FALSE (bar.getStopButton()->isVisible());
    EXPECT_FALSE (pro->getTitleBar().getStopButton()->isVisible()) << "every open page follows";

    // A playing step marks both the grid column and the field column of that step.
    late.stepChanged (3);
    EXPECT_TRUE (late.getMatrix().findColumn (3)->isPlaying());
    EXPECT_TRUE (late.getMatrix().findEditColumn (3)->isPlaying());
}

TEST_F (ArpStepProTest, PlayWithNoKeysHeldStartsThePreviewWithAnEmptyList)
{
    auto& bar = pro->getTitleBar();
    // heldListsRead holds the held-key list that each start read, one entry per start.
    click (*bar.getPlayButton());
    EXPECT_TRUE (player.isArpPlaying());
    ASSERT_EQ (heldListsRead.size(), 1u);
    EXPECT_TRUE (heldListsRead[0].empty());
    EXPECT_TRUE (bar.getStopButton()->isVisible());

    click (*bar.getStopButton());
    keys.setKeyState (60, 90, false);
    click (*bar.getPlayButton());
    ASSERT_EQ (heldListsRead.size(), 2u);
    // Each entry packs the key number in the low byte and 90 shifted up by eight: 60 | 23040 =
    // 23100.
    EXPECT_EQ (heldListsRead[1], std::vector<uint16_t> { 60 | (90 << 8) }) << "the keys held on the page's keyboard";
}

TEST_F (ArpStepProTest, BackAsksToCloseAndTheListenerDeletesThePage)
{
    {
        BroadcastLog log;
        click (*pro->getTitleBar().getBackButton());
        EXPECT_EQ (log.count (arpStepProExitMessage), 1);
        ASSERT_NE (pro, nullptr) << "the page never deletes itself";
    }

    // Deletes the page through the fixture's unique_ptr when the exit broadcast arrives, which is
    // the only way the page is closed here.
    struct Closer : juce::ActionListener
    {
        std::unique_ptr<ArpStepProLayer>* page = nullptr;
        void actionListenerCallback (const juce::String& message) override
        {
            if (message == arpStepProExitMessage)
                page->reset();
        }
    } closer;
    closer.page = &pro;
    juce::MessageManager::getInstance()->registerBroadcastListener (&closer);
    pro->getTitleBar().getBackButton()->triggerClick();
    hvtest::pumpUntil ([this] { return pro == nullptr; });
    // Deregistered before the closer leaves scope, so no later broadcast reaches a destroyed
    // listener.
    juce::MessageManager::getInstance()->deregisterBroadcastListener (&closer);
    EXPECT_EQ (pro, nullptr);
    // The deleted page and its bar have left the player.
    player.startArpeggio ({});
    player.stopArpeggio();
}

TEST_F (ArpStepProTest, TheIndicatorIsOneFixedPictureThatTakesNoClick)
{
    auto* indicator = pro->getTitleBar().getIndicatorButton();
    EXPECT_TRUE (indicator->isVisible());
    EXPECT_EQ (indicator->getBounds(), juce::Rectangle<int> (1240, 10, 27, 20));
    bool clicks = true, childClicks = true;
    // Only clicks is checked; childClicks is filled in but not used.
    indicator->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}
