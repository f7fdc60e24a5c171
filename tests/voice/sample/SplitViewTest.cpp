// The split view on its own, laid out as on the sample page: key zones and
// bar geometry, played-note marks, file drops, selection by mouse (events
// through the window's peer) and editing by dragging handles and transposing.
#include "voice/sample/SplitView.h"

#include "support/TempDir.h"
#include "voice/model/VoiceModelFixtures.h"
#include "voice/sample/SampleTestSupport.h"

using namespace hvtest;

namespace
{
using SplitPtr = std::shared_ptr<SplitGroup>;

// Records every SignCallback call. hints keeps the text, position and side of each showHint, and
// hidden counts the hideHint calls.
struct Reports : SignCallback
{
    void selectionChanged (int reason) override { selections.push_back (reason); }
    void splitsRemoved (std::vector<SplitPtr> splits) override { removed.push_back (std::move (splits)); }
    void splitChanged (SplitPtr split) override { changed.push_back (std::move (split)); }
    void wavFileDropped (juce::String path) override { dropped.add (path); }
    void showHint (juce::String text, int x, int y, juce::String side) override
    {
        hints.push_back ({ text, x, y, side });
    }
    void hideHint() override { ++hidden; }

    struct Hint
    {
        juce::String text;
        int x, y;
        juce::String side;
    };
    std::vector<int> selections;
    std::vector<std::vector<SplitPtr>> removed;
    std::vector<SplitPtr> changed;
    juce::StringArray dropped;
    std::vector<Hint> hints;
    int hidden = 0;
};

// A split on keys low..high (as the pages number them).
SplitPtr keys (int layer, int low, int high) { return voicefix::makeSplit (layer, low - 1, high, { 0 }); }

// The keyboard and the split view where the sample page puts them.
class SplitViewTest : public ::testing::Test
{
public: // the editing table's steps take the fixture
    // The width of the test window. The keyboard is 60 px narrower and the non-drum container 28
    // px narrower.
    static constexpr int pageWidth = 1110;

    // Each call makes a new keyboard, container and split set and drops the previous ones. Drum
    // pages get 20 rows in a 188 × 108 box; other pages get 40 rows across the page.
    void build (bool drum, std::vector<SplitPtr> splits)
    {
        keyboard = std::make_unique<VoiceKeyboard> (&window.content);
        keyboard->setBounds (28, 8, pageWidth - 60, 61);
        // The keyboard is cleared and laid out before layoutRows, which takes it in order to place
        // the key zones.
        keyboard->clearNoteMarks (drum);
        keyboard->layoutKeys();
        window.content.addAndMakeVisible (*keyboard);
        container = std::make_unique<SignControlsComponent> (&reports);
        window.content.addAndMakeVisible (*container);
        if (drum)
            container->setBounds (0, 106, 188, 108);
        else
            container->setBounds (0, 70, pageWidth - 28, 144);
        container->layoutRows (drum ? 20 : 40, keyboard.get(), drum);
        set = std::make_shared<R8iInfoUse>();
        // Rows hold their splits in key order.
        std::stable_sort (splits.begin(), splits.end(), [] (const auto& x, const auto& y) { return x->keyLow() < y->keyLow(); });
        for (auto& split : splits)
            voicefix::addSplit (*set, split);
        container->setSplitSet (set);
        // Lets messages posted during layout and setSplitSet run before the test looks at any bar.
        pumpMessages (10);
    }

    ViewComponent& view() { return container->getView(); }
    // Dereferences the bar found for the split, so the split must be in the shown set.
    SignControl& bar (const SplitPtr& split) { return *view().findBar (split.get()); }
    std::vector<SplitPtr> selected()
    {
        std::vector<SplitPtr> out;
        for (auto& b : view().getSelectedSplits())
            out.push_back (b->split);
        return out;
    }
    // Returns null when there is no current bar, so the tables can compare against nullptr
    // directly.
    SplitPtr currentSplit() { return view().getCurrentSplit() != nullptr ? view().getCurrentSplit()->split : nullptr; }
    // The view x of the left edge of a key's zone.
    int zoneX (int key) { return (int) (view().keyZoneLeft (key) + ViewComponent::xOffset); }
    // Seven pixels in from the left and halfway down the 18 px row. This clears the edge handles,
    // which are at most 4 px wide, so a press here hits the bar body.
    juce::Point<int> body (const SplitPtr& split) { return bar (split).getPosition() + juce::Point<int> (7, 9); }
    juce::Point<int> moveHandle (const SplitPtr& split) { return bar (split).getBounds().getCentre(); }
    // Two pixels inside either edge lands on that edge's handle.
    juce::Point<int> leftEdge (const SplitPtr& split) { return bar (split).getPosition() + juce::Point<int> (2, 9); }
    juce::Point<int> rightEdge (const SplitPtr& split) { return bar (split).getPosition() + juce::Point<int> (bar (split).getWidth() - 2, 9); }
    std::pair<int, int> range (const SplitPtr& split) { return { split->keyLow(), split->keyHigh() }; }

    ScopedSkin skin;
    Reports reports;
    // Constructed before the keyboard and container and destroyed after them; the keyboard is made
    // with its content as parent.
    TestWindow window { pageWidth, 230 };
    std::unique_ptr<VoiceKeyboard> keyboard;
    std::unique_ptr<SignControlsComponent> container;
    std::shared_ptr<R8iInfoUse> set;
};

// --- Geometry --------------------------------------------------------------------------------

TEST_F (SplitViewTest, BarsFollowTheKeyZonesOfTheKeyboard)
{
    // keys() passes low - 1 to makeSplit, so the 0 given here yields a split whose keyLow is 1.
    auto full = voicefix::makeSplit (0, 0, 127, { 0 });
    auto one = keys (1, 60, 60);
    build (false, { full, one });
    const auto& k = *keyboard;

    // Key 0 is never covered: the default record's range starts at key 1 (black).
    EXPECT_EQ (view().keyZoneLeft (1), k.getKeyLeft (1));
    // 28 is the keyboard's x on the page, and the bar's x includes it.
    EXPECT_EQ (bar (full).getX(), (int) (k.getKeyLeft (1) + 28));
    // The bar spans from zone 1's left to zone 127's right.
    EXPECT_EQ (bar (full).getRight(), bar (full).getX() + (int) (view().keyZoneRight (127) - view().keyZoneLeft (1)));
    // A white key beside black keys owns less than its button.
    EXPECT_EQ (view().keyZoneRight (60), k.getKeyLeft (61));
    // Worked: the zone of white key 60 ends where black key 61 begins, short of key 60's own right
    // edge. Key 62's zone starts at key 61's right edge.
    EXPECT_LT (view().keyZoneRight (60), k.getKeyRight (60));
    EXPECT_EQ (view().keyZoneLeft (62), k.getKeyRight (61));
    EXPECT_GT (view().keyZoneLeft (62), k.getKeyLeft (62));
    // One key, one zone.
    EXPECT_EQ (bar (one).getX(), zoneX (60));
    EXPECT_EQ (bar (one).getWidth(), (int) (view().keyZoneRight (60) - view().keyZoneLeft (60)));
    // Layer 1 lies one 18 px row down. Forty rows give a height of 720, and label 39 sits at 39 ×
    // 18.
    EXPECT_EQ (bar (one).getY(), 18);

    EXPECT_EQ (view().getHeight(), 720);
    ASSERT_EQ (view().getLayerLabels().size(), 40);
    EXPECT_EQ (view().getLayerLabels()[0]->getText(), "01");
    EXPECT_EQ (view().getLayerLabels()[39]->getText(), "40");
    EXPECT_EQ (view().getLayerLabels()[39]->getY(), 39 * 18);
    EXPECT_EQ (full->keyLow(), 1) << "the view does not touch the split";
}

TEST_F (SplitViewTest, DrumBarsFillTheRowAndHaveNoEdges)
{
    auto drum = voicefix::makeDrumSplit (1, { 0 });
    build (true, { drum });
    // Twenty rows of 18 px give 360.
    EXPECT_EQ (view().getHeight(), 360);
    ASSERT_EQ (view().getLayerLabels().size(), 20);
    EXPECT_EQ (view().getLayerLabels()[19]->getText(), "20");

    auto& b = bar (drum);
    // A drum bar runs from x0 to the view's right edge, whatever its keys.
    EXPECT_EQ (b.getX(), view().x0());
    EXPECT_EQ (b.getRight(), view().getWidth());
    EXPECT_EQ (b.getY(), 18);
    // Drum bars get no edge handles, only the move handle.
    EXPECT_EQ (b.leftHandle.getParentComponent(), nullptr);
    EXPECT_EQ (b.rightHandle.getParentComponent(), nullptr);
    EXPECT_EQ (b.moveHandle.getParentComponent(), &b);

    view().markNote (36, 100);
    ASSERT_EQ (b.marks.size(), 1);
    // A played note covers the whole drum bar with a single mark.
    EXPECT_EQ (b.marks[0]->getBounds(), b.getLocalBounds());
}

TEST_F (SplitViewTest, EdgeHandlesNarrowOnNarrowBars)
{
    auto split = keys (0, 40, 50);
    build (false, { split });
    // Pairs of bar width and expected handle width: 9 gives 3, 5 gives 1, and 10 and 60 give 4.
    // The right handle stays flush with the bar's right side.
    for (auto [width, handle] : std::initializer_list<std::pair<int, int>> { { 9, 3 }, { 5, 1 }, { 10, 4 }, { 60, 4 } })
    {
        bar (split).setSize (width, 18);
        EXPECT_EQ (bar (split).leftHandle.getWidth(), handle) << width;
        EXPECT_EQ (bar (split).rightHandle.getX(), width - handle) << width;
    }
}

TEST_F (SplitViewTest, SelectedBarsAreDrawnLighter)
{
    EXPECT_EQ (SignControl::selectedFill (0xFF2D9C64), juce::Colour (105, 184, 144));
    EXPECT_EQ (SignControl::selectedFill (0xFFBC3D59), juce::Colour (207, 116, 136));

    auto green = keys (0, 20, 40);
    auto red = keys (1, 20, 40);
    auto plain = keys (2, 20, 40);
    red->setKeyOffFlag (true);
    build (false, { green, red, plain });
    // Green and red are selected and plain is not. The key-off split red is expected in the
    // lighter form of the second colour, and plain keeps normalColour.
    view().setSplits ({ green, red }, green);
    const auto picture = snapshot (view());
    const auto at = [&] (const SplitPtr& s) { return picture.getPixelAt (body (s).x, body (s).y); };
    EXPECT_EQ (at (green), juce::Colour (105, 184, 144));
    EXPECT_EQ (at (red), juce::Colour (207, 116, 136));
    EXPECT_EQ (at (plain), juce::Colour (SignControl::normalColour));
    keepPicture (picture, "split_view_selection.png");
}

TEST_F (SplitViewTest, WithoutSplitsTheKeyZeroHintIsPainted)
{
    // Built as a drum page with no splits, and then the set is cleared entirely.
    build (true, {});
    container->setSplitSet (nullptr);
    const auto picture = snapshot (view());
    // Looks for the hint colour in the top 40 px to the right of the row-number column, and checks
    // one pixel in that column for its own fill.
    EXPECT_GT (countPixels (picture, { view().x0(), 0, view().getWidth() - view().x0(), 40 }, juce::Colour (0xFFBC3D59)), 10);
    EXPECT_EQ (picture.getPixelAt (2, 30), juce::Colour (0xFF151515)) << "the row-number column";
}

// --- Marks -------------------------------------------------------------------------------------

TEST_F (SplitViewTest, ReleasedKeysMarkTheKeyOffSplits)
{
    auto low = keys (0, 50, 70);
    auto high = keys (1, 55, 80);
    auto keyOff = keys (2, 40, 90);
    auto quiet = keys (3, 60, 90);
    keyOff->setKeyOffFlag (true);
    quiet->setVelocityLow (110); // velocity 100 is outside
    build (false, { low, high, keyOff, quiet });

    // Key 60 at velocity 100 marks low and high, which both hold key 60. quiet's lowest velocity
    // of 110 excludes it, and key-off bars are not marked on a press.
    view().markNote (60, 100);
    EXPECT_EQ (bar (low).marks.size(), 1);
    EXPECT_EQ (bar (high).marks.size(), 1);
    EXPECT_EQ (bar (keyOff).marks.size(), 0) << "key-off splits sound on release";
    EXPECT_EQ (bar (quiet).marks.size(), 0);
    const auto& mark = *bar (low).marks[0];
    // The mark's x within the bar plus the bar's own x equals the zone's left edge, and the mark
    // is as wide as the zone.
    EXPECT_EQ (mark.getX() + bar (low).getX(), zoneX (60));
    EXPECT_EQ (mark.getWidth(), (int) (view().keyZoneRight (60) - view().keyZoneLeft (60)));

    // Releasing the key removes the press marks and gives the key-off bar one timed mark;
    // clearNoteMarks removes that mark as well.
    view().unmarkNote (60);
    EXPECT_EQ (bar (low).marks.size(), 0);
    EXPECT_EQ (bar (high).marks.size(), 0);
    ASSERT_EQ (bar (keyOff).marks.size(), 1) << "one mark however many bars released it";
    EXPECT_TRUE (bar (keyOff).marks[0]->isTimed());
    view().clearNoteMarks();
    EXPECT_EQ (bar (keyOff).marks.size(), 0);
}

TEST_F (SplitViewTest, AKeyOnlyInsideKeyOffSplitsMarksNothing)
{
    auto keyOff = keys (0, 40, 90);
    keyOff->setKeyOffFlag (true);
    // The second split covers keys 10..20, so key 60 lies only in the key-off split. The test
    // expects no mark after the press and release.
    build (false, { keyOff, keys (1, 10, 20) });
    view().markNote (60, 100);
    view().unmarkNote (60);
    EXPECT_EQ (bar (keyOff).marks.size(), 0);
}

// --- Drops -------------------------------------------------------------------------------------

TEST_F (SplitViewTest, OnlyOneWaveFileIsTakenWhileSplitsAreShown)
{
    // Each file is given content so that it exists, and folder.wav is made a directory so that the
    // name alone cannot decide.
    TempDir dir;
    const auto wave = dir.child ("Loop.WAV");
    const auto other = dir.child ("b.wav");
    const auto text = dir.child ("notes.txt");
    for (auto f : { wave, other, text })
        ASSERT_TRUE (f.replaceWithText ("x"));
    dir.child ("folder.wav").createDirectory();
    build (false, { keys (0, 1, 127) });

    struct Case
    {
        const char* name;
        juce::StringArray files;
        bool taken;
    };
    // Only a single existing file with a wav extension, in any letter case, is taken. Two files, a
    // directory, another extension, a missing file and a relative path are all refused.
    const Case cases[] = {
        { "one wave file, capital extension", { wave.getFullPathName() }, true },
        { "two wave files", { wave.getFullPathName(), other.getFullPathName() }, false },
        { "a folder", { dir.child ("folder.wav").getFullPathName() }, false },
        { "another extension", { text.getFullPathName() }, false },
        { "a missing file", { dir.child ("gone.wav").getFullPathName() }, false },
        { "a relative path", { "b.wav" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (container->isInterestedInFileDrag (c.files), c.taken) << c.name;

    // A drop reports the file's path through wavFileDropped.
    container->filesDropped ({ wave.getFullPathName() }, 5, 5);
    EXPECT_EQ (reports.dropped, juce::StringArray (wave.getFullPathName()));
    // With no split set shown, even the accepted file is refused.
    container->setSplitSet (nullptr);
    EXPECT_FALSE (container->isInterestedInFileDrag ({ wave.getFullPathName() })) << "no split set shown";
}

// --- Selection ------------------------------------------------------------------------------------

class SplitSelectionTest : public SplitViewTest
{
protected:
    // Layout: a (10..30) and b (31..50) share layer 0, c is 20..40 on layer 1, and d is 60..70 on
    // layer 2. e (5..20) and f (80..90) are on layer 4, and layer 3 is empty.
    void SetUp() override
    {
        a = keys (0, 10, 30);
        b = keys (0, 31, 50);
        c = keys (1, 20, 40);
        d = keys (2, 60, 70);
        e = keys (4, 5, 20);
        f = keys (4, 80, 90);
        build (false, { a, b, c, d, e, f });
    }

    // Clears the selection reports so that only those caused by the action are counted.
    void startWith (std::vector<SplitPtr> chosen, SplitPtr current)
    {
        view().setSplits (chosen, current);
        reports.selections.clear();
    }

    SplitPtr a, b, c, d, e, f;
};

TEST_F (SplitSelectionTest, ClicksAndRubberBands)
{
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    struct Case
    {
        const char* name;
        std::vector<SplitPtr> before;
        std::function<void()> act;
        std::vector<SplitPtr> after;
        SplitPtr current;
        size_t reports;
    };
    // Worked: y = 18 is the border of rows 0 and 1, and key 25 lies in both a and c, so both are
    // selected with c current. The band from key 35 to key 65 over rows 0..2 meets b, c and d, but
    // not a, which ends at 30. The ctrl band on row 0 from key 25 to key 35 meets a and b, so it
    // removes a and adds b.
    const Case cases[] = {
        { "a click on empty space deselects all and reports", { a, b }, [&] { peerClick (view(), { zoneX (100), 3 * 18 + 9 }); },
          {}, nullptr, 1 },
        { "ctrl-click on a selected bar deselects it", { a, b }, [&] { peerClick (view(), body (a), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)); },
          { b }, b, 1 },
        { "ctrl-click adds an unselected bar", { a }, [&] { peerClick (view(), body (d), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)); },
          { a, d }, d, 1 },
        { "a click on the line between rows meets both", {}, [&] { peerClick (view(), { zoneX (25), 18 }); }, { a, c }, c, 1 },
        { "a rubber band over three rows", {}, [&] { peerDrag (view(), { zoneX (35), 5 }, { { zoneX (62), 20 }, { zoneX (65), 2 * 18 + 4 } }); },
          { b, c, d }, d, 1 },
        { "a ctrl rubber band toggles what it meets", { a, c }, [&] { peerDrag (view(), { zoneX (25), 5 }, { { zoneX (35), 10 } }, ctrl); },
          { b, c }, b, 1 },
        { "a right click on a selected bar keeps the selection", { a, b, d }, [&] { peerClick (view(), body (b), juce::ModifierKeys::rightButtonModifier); },
          { a, b, d }, a, 0 },
        { "a right click on another bar selects only it", { a, b }, [&] { peerClick (view(), body (c), juce::ModifierKeys::rightButtonModifier); },
          { c }, c, 1 },
        { "a move handle moved 2 px is a click", { a, b }, [&] { peerDrag (view(), moveHandle (d), { moveHandle (d) + juce::Point<int> (2, 2) }); },
          { d }, d, 1 },
        { "a move handle moved 3 px is a move", { a }, [&] { peerDrag (view(), moveHandle (d), { moveHandle (d) + juce::Point<int> (3, 0) }); },
          { a }, a, 0 },
        { "a row number selects its layer", { a }, [&] { peerClick (*view().getLayerLabels()[4], { 5, 5 }); }, { e, f }, e, 1 },
        { "a double click on the row numbers selects all", { a }, [&] { view().mouseDoubleClick (mouseEvent (view(), { 5.0f, 50.0f })); },
          { a, b, c, d, e, f }, a, 1 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        // The first split of the starting selection becomes current, or none if the selection is
        // empty.
        startWith (row.before, row.before.empty() ? nullptr : row.before.front());
        // Expected results include these: a right click on a selected bar sends no report and
        // leaves a current. A 2 px handle drag still counts as a click, while 3 px selects nothing
        // new. A double click at x 5, on the row numbers, selects all and keeps the current split.
        row.act();
        // The order of the selection is compared too, not only its members.
        EXPECT_EQ (selected(), row.after);
        EXPECT_EQ (currentSplit(), row.current);
        EXPECT_EQ (reports.selections.size(), row.reports);
        for (auto& s : { a, b, c, d, e, f })
            EXPECT_EQ (bar (s).selected != 0, std::find (row.after.begin(), row.after.end(), s) != row.after.end());
        EXPECT_EQ (view().getLasso().getWidth(), 0) << "the rubber band is gone";
    }
    // d is still on 60..70 after all cases, including the 3 px drag of its move handle.
    EXPECT_EQ (range (d), std::pair (60, 70)) << "clicks never move a bar";
}

TEST_F (SplitSelectionTest, DeletingReportsTheRemovedSplitsEvenNone)
{
    startWith ({}, nullptr);
    // Deleting with nothing selected still reports once, with an empty list.
    view().deleteSelectedSplits();
    ASSERT_EQ (reports.removed.size(), 1u);
    EXPECT_TRUE (reports.removed[0].empty());

    startWith ({ a, b, c }, b);
    view().deleteSelectedSplits();
    ASSERT_EQ (reports.removed.size(), 2u);
    // The removed splits are listed from the end of the bar list: c, b, a. That leaves d, e and f
    // and no current split.
    EXPECT_EQ (reports.removed[1], (std::vector<SplitPtr> { c, b, a })) << "from the end of the bar list";
    EXPECT_EQ (view().getBars().size(), 3u);
    EXPECT_EQ (view().getCurrentSplit(), nullptr);
}

// --- Editing ----------------------------------------------------------------------------------

TEST_F (SplitViewTest, DraggingEdgesAndBars)
{
    struct Case
    {
        const char* name;
        std::vector<SplitPtr> splits; // the first is dragged
        std::function<void (SplitViewTest&, const SplitPtr&)> drag;
        int layer, low, high;
    };
    // Builds a drag of the move handle that brings the bar's left edge to the given key's zone and
    // the given number of rows lower, passing through a midpoint on the way.
    const auto moveTo = [] (int key, int rows)
    {
        return [key, rows] (SplitViewTest& t, const SplitPtr& s)
        {
            const auto from = t.moveHandle (s);
            const auto to = from + juce::Point<int> (t.zoneX (key) - t.bar (s).getX(), rows * 18);
            peerDrag (t.view(), from, { (from + to) / 2, to });
        };
    };
    // A left edge dragged far left snaps to key 1, and a right edge taken to the view's last pixel
    // stops at 127. A left edge dragged over the neighbour that ends at 20 stops at 21. A drag
    // with no intermediate points still reports one change.
    const Case cases[] = {
        { "a left edge dragged far left snaps to key 1", { keys (0, 30, 40) },
          [] (SplitViewTest& t, const SplitPtr& s) { peerDrag (t.view(), t.leftEdge (s), { { 10, 9 }, { 0, 9 } }); }, 0, 1, 40 },
        { "a right edge past key 127 stops there", { keys (0, 30, 40) },
          [] (SplitViewTest& t, const SplitPtr& s) { peerDrag (t.view(), t.rightEdge (s), { { t.view().getWidth() - 1, 9 } }); }, 0, 30, 127 },
        { "a left edge stops at its neighbour", { keys (0, 30, 40), keys (0, 10, 20) },
          [] (SplitViewTest& t, const SplitPtr& s) { peerDrag (t.view(), t.leftEdge (s), { { t.zoneX (5), 9 } }); }, 0, 21, 40 },
        { "an edge released where it was re-snaps", { keys (0, 30, 40) },
          [] (SplitViewTest& t, const SplitPtr& s) { peerDrag (t.view(), t.leftEdge (s), {}); }, 0, 30, 40 },
        { "60..72 dropped near key 100", { keys (0, 60, 72) }, moveTo (100, 0), 0, 100, 112 },
        { "60..72 dropped near key 120 is shifted into the row", { keys (0, 60, 72) }, moveTo (120, 0), 0, 115, 127 },
        { "an overlapping drop shifts by the fewest keys", { keys (0, 10, 14), keys (1, 50, 60) }, moveTo (48, 1), 1, 45, 49 },
        { "on equal shifts it moves up", { keys (0, 10, 14), keys (1, 50, 60) }, moveTo (53, 1), 1, 61, 65 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh Reports for each case. The container built next keeps the address of this same
        // member.
        reports = Reports();
        build (false, c.splits);
        const auto split = c.splits.front();
        // Worked: 60..72 keeps its 12-key span, so at key 100 it becomes 100..112, and at 120 it
        // would end at 132, so it is put back to 115..127. 10..14 dropped at 48 on layer 1 would
        // be 48..52, overlapping 50..60. Going down to 45..49 costs 3 keys and going up to 61..65
        // costs 13, so it goes down. Dropped at 53, both ways cost 8 keys, and it goes up.
        c.drag (*this, split);
        EXPECT_EQ (split->layer, c.layer);
        EXPECT_EQ (range (split), std::pair (c.low, c.high));
        // Exactly one change report per drag, even when the range ends where it started.
        ASSERT_EQ (reports.changed.size(), 1u);
        EXPECT_EQ (reports.changed[0], split);
        EXPECT_EQ (bar (split).getX(), zoneX (c.low)) << "the bar follows its split";
        // layers is indexed by layer. The split must be filed in its target row, and the row must
        // be in strictly rising key order.
        const auto& row = set->layers[(size_t) c.layer];
        EXPECT_NE (std::find (row.begin(), row.end(), split), row.end()) << "filed in its row";
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_LT (row[i - 1]->keyHigh(), row[i]->keyLow()) << "in key order";
    }
}

TEST_F (SplitViewTest, EdgeDragsShowTheNoteTheyWillSnapTo)
{
    auto split = keys (0, 30, 40);
    build (false, { split });
    // Moves the right edge by the distance between the right ends of zones 40 and 45, so the edge
    // should snap to key 45.
    peerDrag (view(), rightEdge (split), { rightEdge (split) + juce::Point<int> ((int) (view().keyZoneRight (45) - view().keyZoneRight (40)), 0) });
    ASSERT_FALSE (reports.hints.empty());
    // The last hint shows A2 for key 45, on the right side and near the bar's right edge. The hint
    // is hidden once, after release.
    EXPECT_EQ (reports.hints.back().text, "A2");
    EXPECT_EQ (reports.hints.back().side, "Right");
    EXPECT_NEAR (reports.hints.back().x, bar (split).getRight(), 3);
    EXPECT_EQ (reports.hidden, 1);
    EXPECT_EQ (split->keyHigh(), 45);
}

TEST_F (SplitViewTest, TranspositionMovesSelectedBlocksOrRefuses)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> ranges; // layer 0; the first two are selected
        int transposeOfFirst;
        int semitones;
        bool done;
        std::vector<std::pair<int, int>> after;
    };
    // A positive semitone count lowers the keys: +12 turns 30..40 into 18..28 and adds 12 to each
    // selected split's transpose. The refused cases are these: 5..10 would move to -7..-2; a
    // transpose of 60 would rise to 64; 56..65 would meet the unselected 63..70; and 100..125
    // would end at 128.
    const Case cases[] = {
        { "+12 moves the ranges down", { { 30, 40 }, { 50, 60 } }, 0, 12, true, { { 18, 28 }, { 38, 48 } } },
        { "+12 with a lowest key of 5 is refused", { { 5, 10 }, { 50, 60 } }, 0, 12, false, { { 5, 10 }, { 50, 60 } } },
        { "a transpose of 60 raised by 4 is refused", { { 30, 40 }, { 50, 60 } }, 60, 4, false, { { 30, 40 }, { 50, 60 } } },
        { "a touching block moves as one", { { 40, 50 }, { 51, 60 } }, 0, -5, true, { { 45, 55 }, { 56, 65 } } },
        { "an unselected neighbour stops it", { { 40, 50 }, { 51, 60 }, { 63, 70 } }, 0, -5, false,
          { { 40, 50 }, { 51, 60 }, { 63, 70 } } },
        { "past key 127 is refused", { { 40, 50 }, { 100, 125 } }, 0, -3, false, { { 40, 50 }, { 100, 125 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reports = Reports();
        std::vector<SplitPtr> splits;
        for (auto [low, high] : c.ranges)
            splits.push_back (keys (0, low, high));
        splits[0]->setTranspose (c.transposeOfFirst);
        build (false, splits);
        // Only the first two splits are selected, and the first is current.
        view().setSplits ({ splits[0], splits[1] }, splits[0]);
        EXPECT_EQ (view().transposeSelectedSplits (c.semitones), c.done);
        for (size_t i = 0; i < splits.size(); ++i)
            EXPECT_EQ (range (splits[i]), c.after[i]) << i;
        // On success each of the two moved splits is reported once. On refusal none is, and no
        // range or transpose changes.
        EXPECT_EQ (reports.changed.size(), c.done ? 2u : 0u);
        if (c.done)
        {
            EXPECT_EQ (splits[0]->transpose(), c.transposeOfFirst + c.semitones);
            // The second split started at transpose 0, so it ends at the semitone count.
            EXPECT_EQ (splits[1]->transpose(), c.semitones);
            EXPECT_EQ (bar (splits[1]).getX(), zoneX (c.after[1].first));
            // After the move, the second split is still second in layer 0.
            EXPECT_EQ (set->layers[0][1], splits[1]) << "the row keeps its order";
        }
        else
            EXPECT_EQ (splits[0]->transpose(), c.transposeOfFirst);
    }
}
} // namespace
