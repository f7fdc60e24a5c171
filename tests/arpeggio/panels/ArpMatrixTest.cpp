// The step grid as a user meets it: scrolling to a selected step, cells that
// toggle a step's notes and mark the arpeggio as modified, held cells that
// only select, the header that shows selection over the playing step, and
// marks that stay on their steps whatever the grid shows.
#include "arpeggio/panels/ArpMatrix.h"

#include "ArpPanelRig.h"

#include <map>

using namespace arppanels;

namespace
{
// Records every step it is told about, in call order, duplicates included.
struct SelectionLog : ArpMatrixColumnDelegate
{
    std::vector<int> steps;
    void columnSelected (int step) override { steps.push_back (step); }
};

// A page stand-in that hears the columns as the Arpeggio page will.
struct OwnerPage : juce::Component, SelectionLog
{
};

// The page is declared before the matrix, so it is built first and destroyed last, and the matrix
// never holds a dangling pointer to it. The matrix is laid out at 680 by 504, given the engine as
// its data source and shown 40 pixels down.
class ArpMatrixTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        matrix.setBounds (0, 40, 680, 504);
        matrix.buildColumns();
        matrix.setDataSource (&engine);
        show (matrix, { 0, 40 });
        settle(); // the scroll bar reports its first value later
    }

    // The cell button a user sees in that row of the column showing the step.
    juce::Button& visibleCell (int s, int row)
    {
        // The button is chosen by the cell's current state, so the click lands on the one a user
        // would see for that state.
        auto* column = matrix.findColumn (s);
        return *column->getCellButton (column->getCellState (row), row);
    }

    // The steps shown with a mark, and the mark each header shows.
    std::map<int, int> marks() const
    {
        // Keyed by step rather than column index, so the expected marks read the same whichever
        // steps are in view.
        std::map<int, int> shown;
        for (int k = 0; k < matrix.getNumColumns(); ++k)
            if (const int look = matrix.getColumn (k)->visibleHeader(); look != arpHeaderNormal)
                shown[matrix.getColumn (k)->getStep()] = look;
        return shown;
    }

    std::vector<int> shownSteps() const
    {
        std::vector<int> steps;
        for (int k = 0; k < matrix.getNumColumns(); ++k)
            steps.push_back (matrix.getColumn (k)->getStep());
        return steps;
    }

    OwnerPage page;
    ArpMatrix matrix { &page };
};

// Both ends are included: range (1, 16) gives 16 steps.
std::vector<int> range (int first, int last)
{
    std::vector<int> steps;
    for (int s = first; s <= last; ++s)
        steps.push_back (s);
    return steps;
}
} // namespace

// A bar value is the first step shown, as the scrolling test below confirms. Snapping 50 gives 49,
// and 49 to 64 fills the 16 columns.
TEST_F (ArpMatrixTest, ThePageHoldsSixteenColumnsOverFortyNineFirstSteps)
{
    EXPECT_EQ (matrix.getColumnCount(), 16);
    EXPECT_EQ (shownSteps(), range (1, 16));
    auto* bar = matrix.getScrollBar();
    EXPECT_EQ (bar->getMinimum(), 0.0);
    EXPECT_EQ (bar->getMaximum(), 50.0);
    // Dragged past the end, the bar stops at step 49 in the first column.
    bar->setValue (bar->snapValue (50.0, juce::Slider::absoluteDrag));
    settle();
    EXPECT_EQ (shownSteps(), range (49, 64));
}

// Step 20 lies to the right of 1 to 16, so it lands in the last column (20 − 15 = 5 first). Step 3
// lies to the left of 5 to 20, so it becomes the first column. Steps 0 and 65 are ignored and
// neither the view nor the selection moves.
TEST_F (ArpMatrixTest, SelectingAStepOutOfViewScrollsItIntoTheNearEdge)
{
    matrix.columnSelected (20);
    EXPECT_EQ (shownSteps(), range (5, 20));
    EXPECT_EQ (matrix.getSelectedStep(), 20);
    EXPECT_TRUE (matrix.findColumn (20)->isSelected());

    matrix.columnSelected (3);
    EXPECT_EQ (shownSteps(), range (3, 18));
    EXPECT_FALSE (matrix.findColumn (18)->isSelected());
    EXPECT_TRUE (matrix.findColumn (3)->isSelected());

    for (int outside : { 0, 65 })
    {
        matrix.columnSelected (outside);
        EXPECT_EQ (shownSteps(), range (3, 18)) << outside;
        EXPECT_EQ (matrix.getSelectedStep(), 3) << outside;
    }
}

// Row 4 of step 2 sets mask bit 4, which is 16. It also selects the step and reports it to the
// page, and a second click clears the bit.
TEST_F (ArpMatrixTest, ClickingCellsTogglesTheStepsNotesAndMarksTheArpeggioModified)
{
    click (visibleCell (2, 4));
    EXPECT_EQ (step (2).noteMask.get(), 1 << 4);
    EXPECT_EQ (matrix.findColumn (2)->getCellState (4), arpCellLit);
    EXPECT_TRUE (arpModified) << "the grid is the only place a note is drawn: quitting must ask";
    EXPECT_EQ (matrix.getSelectedStep(), 2);
    EXPECT_EQ (page.steps, std::vector<int> { 2 }) << "the page hears the selection";

    arpModified = false;
    click (visibleCell (2, 4));
    EXPECT_EQ (step (2).noteMask.get(), 0);
    EXPECT_EQ (matrix.findColumn (2)->getCellState (4), arpCellEmpty);
    EXPECT_TRUE (arpModified);
}

// Step 3 has notes in rows 0 and 5 and a gate of 132. Step 4's row 5 shows held while step 7's
// stays empty. Clicking the held cell selects step 4 but leaves its notes, its held state and the
// modified flag untouched.
TEST_F (ArpMatrixTest, AHeldCellSelectsItsStepWithoutAChange)
{
    step (3).gate = 132;
    step (3).noteMask.set ((1 << 0) | (1 << 5));
    matrix.reloadSteps();
    EXPECT_EQ (matrix.findColumn (4)->getCellState (5), arpCellHeld);
    EXPECT_EQ (matrix.findColumn (7)->getCellState (5), arpCellEmpty);

    click (visibleCell (4, 5));
    EXPECT_EQ (step (4).noteMask.get(), 0);
    EXPECT_FALSE (arpModified);
    EXPECT_EQ (matrix.findColumn (4)->getCellState (5), arpCellHeld);
    EXPECT_EQ (matrix.getSelectedStep(), 4);
    EXPECT_EQ (matrix.findColumn (4)->visibleHeader(), arpHeaderSelected);
}

// Without a data source, step 1's full mask is not shown, and lighting a cell changes neither step
// 2 nor the modified flag.
TEST_F (ArpMatrixTest, WithoutADataSourceEveryCellIsEmptyAndClicksChangeOnlyTheDisplay)
{
    step (1).noteMask.set (0xFFF);
    ArpMatrix bare (&page);
    bare.setBounds (0, 0, 680, 504);
    bare.buildColumns();
    show (bare);
    for (int row = 0; row < arpGridRows; ++row)
        EXPECT_EQ (bare.getColumn (0)->getCellState (row), arpCellEmpty);
    click (*bare.getColumn (1)->getCellButton (arpCellEmpty, 7));
    EXPECT_EQ (bare.getColumn (1)->getCellState (7), arpCellLit);
    EXPECT_EQ (step (2).noteMask.get(), 0);
    EXPECT_FALSE (arpModified);
}

// Clicking the playing header selects the step, and the selected header is the one that stays
// visible. When play moves on to step 6, step 5 keeps its selected header and is no longer
// playing.
TEST_F (ArpMatrixTest, TheSelectedHeaderShowsOverThePlayingOne)
{
    matrix.setPlayingStep (5);
    EXPECT_EQ (matrix.findColumn (5)->visibleHeader(), arpHeaderPlaying);
    click (*matrix.findColumn (5)->getHeaderButton (arpHeaderPlaying));
    EXPECT_EQ (matrix.findColumn (5)->visibleHeader(), arpHeaderSelected);
    EXPECT_TRUE (matrix.findColumn (5)->getHeaderButton (arpHeaderSelected)->isVisible());
    EXPECT_FALSE (matrix.findColumn (5)->getHeaderButton (arpHeaderPlaying)->isVisible());

    matrix.setPlayingStep (6);
    EXPECT_EQ (matrix.findColumn (6)->visibleHeader(), arpHeaderPlaying);
    EXPECT_EQ (matrix.findColumn (5)->visibleHeader(), arpHeaderSelected);
    EXPECT_FALSE (matrix.findColumn (5)->isPlaying());
}

// steps[0] is step 1, so bit 11 shows as row 11 of step 1 once the grid reloads through the
// engine.
TEST_F (ArpMatrixTest, ANewlyOpenedArpeggioIsSeenThroughTheEngine)
{
    auto other = std::make_unique<ArpData>();
    other->parameters.type = arpStep;
    other->steps[0].noteMask.set (1 << 11);
    engine.setData (std::move (other));
    matrix.reloadSteps();
    EXPECT_EQ (matrix.findColumn (1)->getCellState (11), arpCellLit);
}

// Step 1 is selected and step 3 is playing. Starting at 17 shows 17 to 32 and no marks, starting
// at 2 shows only step 3, and starting at 1 shows both.
TEST_F (ArpMatrixTest, TheMarksStayOnTheirStepsWhicheverStepsTheGridShows)
{
    matrix.columnSelected (1);
    matrix.setPlayingStep (3);
    const struct
    {
        int first;
        std::map<int, int> marks;
    } views[] = {
        { 17, {} }, // both marked steps out of view: no column marked
        { 2, { { 3, arpHeaderPlaying } } },
        { 1, { { 1, arpHeaderSelected }, { 3, arpHeaderPlaying } } },
    };
    for (const auto& v : views)
    {
        // The synchronous notification moves the view before the assertion, and the assertion
        // stops the case if the first step differs.
        matrix.getScrollBar()->setValue (v.first, juce::sendNotificationSync);
        ASSERT_EQ (matrix.getFirstStep(), v.first);
        EXPECT_EQ (marks(), v.marks) << "steps " << v.first << " on";
        for (int k = 0; k < matrix.getNumColumns(); ++k)
        {
            auto* column = matrix.getColumn (k);
            EXPECT_EQ (column->isSelected(), column->getStep() == 1) << "step " << column->getStep();
            EXPECT_EQ (column->isPlaying(), column->getStep() == 3) << "step " << column->getStep();
        }
    }

    // Scrolled away, the marks move with what happens to their steps.
    matrix.getScrollBar()->setValue (17, juce::sendNotificationSync);
    // With 17 to 32 in view, step 18 is made playing and step 20 is selected, and neither mark
    // appears once the view returns to 1 to 16.
    matrix.setPlayingStep (18);
    click (*matrix.findColumn (20)->getHeaderButton (arpHeaderNormal));
    EXPECT_EQ (matrix.getSelectedStep(), 20);
    EXPECT_EQ (marks(), (std::map<int, int> { { 18, arpHeaderPlaying }, { 20, arpHeaderSelected } }));
    matrix.getScrollBar()->setValue (1, juce::sendNotificationSync);
    EXPECT_TRUE (marks().empty()) << "nothing marked in 1..16";
}
