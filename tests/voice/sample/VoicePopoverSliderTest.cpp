// The popover value editors: which item a value selects, the step buttons,
// where the panel opens around its anchor, the range popover's texts, and
// the close request of a click outside the panel, also when the owner
// deletes the popover inside that click.
#include "SampleTestSupport.h"

#include "controls/ControlPictures.h"
#include "voice/sample/VoicePopoverSlider.h"

using namespace hvtest;

namespace
{
// Gives item k the MIDI value values[k] and the text "v" plus that value, so {0, 10, 20} yields
// v0, v10 and v20; the "v" prefix lets the expectations tell an item's text apart from the bare
// numbers that setRange produces.
std::vector<EffectValueItem> valuesOf (std::initializer_list<int> values)
{
    std::vector<EffectValueItem> items;
    for (int v : values)
    {
        EffectValueItem item;
        item.midiValue = v;
        item.text = "v" + std::to_string (v);
        items.push_back (item);
    }
    return items;
}

// Records what a popover reports; with an owned popover it deletes it on
// the close request, as the pages do.
struct PopoverOwner : VoicePopoverSliderDelegate, VoicePopoverTwoValSliderDelegate
{
    // Counts the request, then resets both owned popovers; when the popover calling this is one of
    // them, it is destroyed inside its own call, which the closing tests use to delete it inside
    // the click that asked for closing.
    void popoverClosed() override
    {
        ++closed;
        single.reset();
        range.reset();
    }
    // Values arrive as the item's MIDI value, not its index, so with {0, 10, 20} choosing index 2
    // records 20.
    void popoverValueChanged (int value) override { values.push_back (value); }
    void rangeChanged (int low, int high) override { ranges.push_back ({ low, high }); }

    int closed = 0;
    std::vector<int> values;
    std::vector<std::pair<int, int>> ranges;
    // Non-null only while a test has opened a popover through this owner; popoverClosed empties
    // them again.
    std::unique_ptr<VoicePopoverSlider> single;
    std::unique_ptr<VoicePopoverTwoValSlider> range;
};

// Sets the anchor, the panel and bubble pictures and the bubble font height; each use below calls
// it after the items are set and before buildControls.
void configure (PopoverPlacement& p, juce::Point<int> anchor)
{
    p.anchorX = anchor.x;
    p.anchorY = anchor.y;
    p.panelPicture = getEmbeddedPicture (PopoverPictures::Panel);
    p.bubblePicture = getEmbeddedPicture (PopoverPictures::Bubble);
    p.bubbleFontHeight = 18;
}

// --- Choosing the item --------------------------------------------------------------------------

struct SelectCase
{
    const char* name;
    std::vector<EffectValueItem> items;
    // Passed unchanged as the third and fourth arguments of setValueList.
    bool strict, contiguous;
    int value;
    // Zero-based position in items, not a MIDI value.
    int expectedIndex;
};

class PopoverSelects : public ::testing::TestWithParam<SelectCase>
{
};

TEST_P (PopoverSelects, TheItemOfTheValue)
{
    const auto& c = GetParam();
    juce::Component page;
    VoicePopoverSlider popover (&page);
    popover.setValueList (c.items, c.value, c.strict, c.contiguous);
    EXPECT_EQ (popover.getIndex(), c.expectedIndex);
}

// wholeNumberItems (1, 127) holds 1 at index 0, so 100 lands on index 99 and out-of-range values
// clamp to 0 or 126; in {0, 10, 20} the value 12 is 12, 2 and 8 away, so the nearest is index 1;
// 15 is 5 from both 10 and 20, and the earlier item wins; with strict set, a value with no equal
// item keeps index 0.
const SelectCase selectCases[] = {
    { "RangeBelowItsFirstTakesTheFirst", wholeNumberItems (1, 127), false, true, 0, 0 },
    { "RangeAboveItsLastTakesTheLast", wholeNumberItems (1, 127), false, true, 300, 126 },
    { "RangeValueInside", wholeNumberItems (1, 127), false, true, 100, 99 },
    { "StrictContiguousOutsideKeepsTheFirst", wholeNumberItems (5, 9), true, true, 20, 0 },
    { "StrictContiguousInside", wholeNumberItems (5, 9), true, true, 8, 3 },
    { "StrictListOutsideKeepsTheFirst", valuesOf ({ 0, 10, 20 }), true, false, 12, 0 },
    { "ListTakesTheNearest", valuesOf ({ 0, 10, 20 }), false, false, 12, 1 },
    { "ListTieTakesTheFirstNearest", valuesOf ({ 0, 10, 20 }), false, false, 15, 1 },
    { "ListExactValue", valuesOf ({ 0, 10, 20 }), true, false, 20, 2 },
};

// Uses each case's name as its parameter name, so the names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Cases, PopoverSelects, ::testing::ValuesIn (selectCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (VoicePopoverSlider, SetRangeTakesWholeNumbersAndTheirTexts)
{
    juce::Component page;
    VoicePopoverSlider popover (&page);
    // The start value 0 lies below the range and selects 1; the items are the whole numbers 1 to
    // 127 with their bare numbers as texts, so the last text is "127".
    popover.setRange (1, 127, 0);
    ASSERT_EQ (popover.getItems().size(), 127u);
    EXPECT_EQ (popover.getSelectedValue(), 1);
    EXPECT_EQ (popover.getItems().back().text, "127");
}

// --- Built popover: reports, steps and setValue --------------------------------------------------

class BuiltPopover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the page a real size, so the popover's bounds cover a 1110 by 640 area.
        page.setSize (1110, 640);
        // Owned by owner rather than the fixture, so a close request can delete it; popover()
        // dereferences it and must not be called after that.
        owner.single = std::make_unique<VoicePopoverSlider> (&page);
        popover().setBounds (page.getLocalBounds());
        // Starts at value 0 on a non-strict, non-contiguous list of three items.
        popover().setValueList (valuesOf ({ 0, 10, 20 }), 0, false, false);
        configure (popover(), { 500, 100 });
        // From here on reports go to owner, where the expectations below count them.
        popover().delegate = &owner;
        popover().buildControls();
        page.addAndMakeVisible (popover());
    }

    VoicePopoverSlider& popover() { return *owner.single; }

    ScopedSkin skin;
    juce::Component page;
    PopoverOwner owner;
};

TEST_F (BuiltPopover, ShowsTheFirstAndLastTextsAndReportsTheValueOfTheItemChosen)
{
    EXPECT_EQ (popover().getMinLabel()->getText(), "v0");
    EXPECT_EQ (popover().getMaxLabel()->getText(), "v20");
    EXPECT_EQ (popover().getBubble()->getText(), "v0");
    // The slider runs over item indexes, 0 to 2 for three items, not over the MIDI values 0 to 20.
    EXPECT_EQ (popover().getSlider()->getMaximum(), 2.0);

    // A synchronous notification makes the report land before the next line; index 2 maps to MIDI
    // value 20.
    popover().getSlider()->setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (owner.values, std::vector<int> { 20 }) << "the MIDI value, not the index";
    EXPECT_EQ (popover().getBubble()->getText(), "v20");
}

TEST_F (BuiltPopover, StepButtonsMoveOneItemAndTheFirstItemCannotStepDown)
{
    // triggerClick posts the click as a message, so messages are pumped before its effect is
    // checked.
    popover().getDecrementButton()->triggerClick();
    pumpMessages (30);
    EXPECT_TRUE (owner.values.empty()) << "-1 at index 0 changes and reports nothing";
    EXPECT_EQ (popover().getIndex(), 0);

    popover().getIncrementButton()->triggerClick();
    pumpMessages (30);
    EXPECT_EQ (owner.values, std::vector<int> { 10 });
    EXPECT_EQ (popover().getBubble()->getText(), "v10");
}

TEST_F (BuiltPopover, SetValueMovesTheSliderAndBubbleWithoutReporting)
{
    // 19 is not an item; on this non-strict list the nearest is 20, at index 2.
    popover().setValue (19);
    EXPECT_EQ (popover().getIndex(), 2);
    EXPECT_EQ (popover().getSlider()->getValue(), 2.0);
    EXPECT_EQ (popover().getBubble()->getText(), "v20");
    pumpMessages (20);
    // Unlike a slider move, setValue sends no report, even after the queued messages have run.
    EXPECT_TRUE (owner.values.empty());
}

TEST_F (BuiltPopover, StepButtonsLieRightOfTheMaximumTextInsideThePanel)
{
    const auto panel = popover().getPanel()->getBounds();
    const auto down = popover().getDecrementButton()->getBounds();
    const auto up = popover().getIncrementButton()->getBounds();
    EXPECT_GE (down.getX(), popover().getMaxLabel()->getRight());
    // The two step buttons sit side by side with 3 pixels between them.
    EXPECT_EQ (up.getX(), down.getRight() + 3);
    EXPECT_TRUE (panel.contains (up)) << up.toString() << " in " << panel.toString();
    // The slider starts 46 pixels in from the panel's left edge.
    EXPECT_EQ (popover().getSlider()->getX(), panel.getX() + 46);
}

// --- Placement ------------------------------------------------------------------------------------

struct PlacementCase
{
    const char* name;
    juce::Point<int> anchor;
    // As the checks below read them, vertical 0 puts the panel below the bubble and 1 above it;
    // horizontal -1 aligns the right edges, 1 the left edges, and 0 centres the panel on the
    // anchor.
    int vertical, horizontal;
};

class PopoverPlacementAt : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P (PopoverPlacementAt, PanelAroundTheBubble)
{
    const auto& c = GetParam();
    juce::Component page;
    page.setSize (1110, 640);
    // Both popover kinds use the same PopoverPlacement, so each case is checked on each kind.
    for (bool range : { false, true })
    {
        SCOPED_TRACE (range ? "range popover" : "value popover");
        std::unique_ptr<juce::Component> popover;
        // Taken before the unique_ptr is moved into the plain component pointer, which loses the
        // typed view.
        PopoverPlacement* placement = nullptr;
        if (range)
        {
            auto p = std::make_unique<VoicePopoverTwoValSlider> (&page);
            p->setRange (1, 127);
            placement = p.get();
            popover = std::move (p);
        }
        else
        {
            auto p = std::make_unique<VoicePopoverSlider> (&page);
            p->setRange (1, 127, 64);
            placement = p.get();
            popover = std::move (p);
        }
        popover->setBounds (page.getLocalBounds());
        configure (*placement, c.anchor);
        // The popover is held as a plain component, so the cast picks which buildControls to call.
        if (auto* p = dynamic_cast<VoicePopoverSlider*> (popover.get()))
            p->buildControls();
        else
            static_cast<VoicePopoverTwoValSlider*> (popover.get())->buildControls();

        auto* panelButton = range ? static_cast<VoicePopoverTwoValSlider*> (popover.get())->getPanel()
                                  : static_cast<VoicePopoverSlider*> (popover.get())->getPanel();
        auto* bubbleButton = range ? static_cast<VoicePopoverTwoValSlider*> (popover.get())->getBubble()
                                   : static_cast<VoicePopoverSlider*> (popover.get())->getBubble();
        const auto panel = panelButton->getBounds();
        const auto bubble = bubbleButton->getBounds();
        EXPECT_EQ (placement->getVerticalPlacement(), c.vertical);
        EXPECT_EQ (placement->getHorizontalPlacement(), c.horizontal);
        // In every case the bubble is centred exactly on the anchor; only the panel moves around
        // it.
        EXPECT_EQ (bubble.getCentre(), c.anchor);
        if (c.vertical == 0)
            EXPECT_EQ (panel.getY(), bubble.getBottom());
        else
            EXPECT_EQ (panel.getBottom(), bubble.getY());
        if (c.horizontal == -1)
            EXPECT_EQ (panel.getRight(), bubble.getRight());
        else if (c.horizontal == 1)
            EXPECT_EQ (panel.getX(), bubble.getX());
        else
            EXPECT_EQ (panel.getCentreX(), c.anchor.x);
    }
}

// On a 1110 by 640 page, y 600 and 620 lie near the bottom and give vertical 1, x 1090 near the
// right edge gives -1, and x 14 near the left edge gives 1.
const PlacementCase placementCases[] = {
    { "Middle", { 555, 200 }, 0, 0 },
    { "NearTheBottom", { 555, 600 }, 1, 0 },
    { "NearTheRightEdge", { 1090, 200 }, 0, -1 },
    { "NearTheLeftEdge", { 14, 39 }, 0, 1 },
    { "BottomRightCorner", { 1090, 620 }, 1, -1 },
};

INSTANTIATE_TEST_SUITE_P (Anchors, PopoverPlacementAt, ::testing::ValuesIn (placementCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// --- Range popover ----------------------------------------------------------------------------------

TEST (VoicePopoverTwoValSlider, ShowsTheRangeAndReportsBothValues)
{
    ScopedSkin skin;
    juce::Component page;
    page.setSize (1110, 640);
    PopoverOwner owner;
    VoicePopoverTwoValSlider popover (&page);
    popover.setBounds (page.getLocalBounds());
    // The list is the whole numbers 1 to 127, so 0 and 200 clamp to its ends, index 0 and index
    // 126, shown as "1~127".
    popover.setRange (0, 200);
    configure (popover, { 555, 200 });
    popover.delegate = &owner;
    popover.buildControls();

    EXPECT_EQ (popover.getBubble()->getText(), "1~127") << "values beyond the list take its ends";
    EXPECT_EQ (popover.getMinLabel()->getText(), "1");
    EXPECT_EQ (popover.getMaxLabel()->getText(), "127");
    EXPECT_EQ (popover.getSlider()->getMinValue(), 0.0);
    // Index 126 holds the last item, 127.
    EXPECT_EQ (popover.getSlider()->getMaxValue(), 126.0);
    EXPECT_EQ (popover.getSlider()->getWidth(), 300);

    // Two synchronous changes give two reports; index 9 holds 10 and index 99 holds 100, so the
    // last report is (10, 100).
    popover.getSlider()->setMinValue (9.0, juce::sendNotificationSync);
    popover.getSlider()->setMaxValue (99.0, juce::sendNotificationSync);
    ASSERT_EQ (owner.ranges.size(), 2u);
    EXPECT_EQ (owner.ranges.back(), std::make_pair (10, 100));
    EXPECT_EQ (popover.getBubble()->getText(), "10~100");
}

TEST (VoicePopoverTwoValSlider, StartsOnTheGivenValues)
{
    juce::Component page;
    VoicePopoverTwoValSlider popover (&page);
    // Item i holds i + 1, so 10 sits at index 9 and 100 at index 99.
    popover.setRange (10, 100);
    EXPECT_EQ (popover.getLowIndex(), 9);
    EXPECT_EQ (popover.getHighIndex(), 99);
    // Strict: neither 13 nor 30 is an item of {0, 10, 20}, so both indexes stay at 0.
    popover.setValueList (valuesOf ({ 0, 10, 20 }), 13, 30, true);
    EXPECT_EQ (popover.getLowIndex(), 0) << "strict: no item of 13";
    EXPECT_EQ (popover.getHighIndex(), 0);
}

// --- Closing ------------------------------------------------------------------------------------------

class PopoverOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test body from running, so window is never used while
        // null.
        if (! hasDisplay())
            GTEST_SKIP() << "real clicks need a display (xvfb-run)";
        window = std::make_unique<TestWindow> (1110, 640);
    }

    VoicePopoverSlider& openSingle (bool withDelegate)
    {
        owner.single = std::make_unique<VoicePopoverSlider> (&window->content);
        auto& p = *owner.single;
        p.setBounds (window->content.getLocalBounds());
        // Starts at 64, so two steps up report 65 and 66.
        p.setRange (1, 127, 64);
        configure (p, { 555, 200 });
        // A null delegate leaves no one to receive popoverClosed.
        p.delegate = withDelegate ? &owner : nullptr;
        p.buildControls();
        window->content.addAndMakeVisible (p);
        return p;
    }

    VoicePopoverTwoValSlider& openRange()
    {
        owner.range = std::make_unique<VoicePopoverTwoValSlider> (&window->content);
        auto& p = *owner.range;
        p.setBounds (window->content.getLocalBounds());
        p.setRange (1, 127);
        configure (p, { 555, 200 });
        p.delegate = &owner;
        p.buildControls();
        window->content.addAndMakeVisible (p);
        return p;
    }

    ScopedSkin skin;
    PopoverOwner owner;
    std::unique_ptr<TestWindow> window;
};

TEST_F (PopoverOnScreen, AClickOutsideThePanelAsksToCloseAndTheOwnerDeletesItInThatClick)
{
    auto& popover = openSingle (true);
    // (100, 500) lies far from the panel built around the anchor (555, 200).
    peerClick (popover, { 100, 500 });
    EXPECT_EQ (owner.closed, 1);
    // From here the popover reference refers to a deleted object and is not used again.
    EXPECT_EQ (owner.single, nullptr) << "deleted inside its own mouse press";
    // Lets queued messages run before the second popover opens in the same window.
    pumpMessages (30);

    auto& range = openRange();
    // (1000, 50) lies outside the range popover's panel around the same anchor.
    peerClick (range, { 1000, 50 });
    EXPECT_EQ (owner.closed, 2);
    EXPECT_EQ (owner.range, nullptr);
}

TEST_F (PopoverOnScreen, ClicksOnThePanelTheBubbleAndTheEdgeTextsKeepItOpen)
{
    auto& popover = openSingle (true);
    // Clicks the centre of each part's bounds; the ASSERT stops at the first part whose click asks
    // to close, and its message names the point.
    for (auto* part : std::initializer_list<juce::Component*> { popover.getPanel(), popover.getBubble(),
                                                                popover.getMinLabel(), popover.getMaxLabel() })
    {
        const auto centre = part->getBounds().getCentre();
        peerClick (popover, centre);
        ASSERT_EQ (owner.closed, 0) << "a click at " << centre.toString();
    }
}

TEST_F (PopoverOnScreen, WithoutADelegateItStaysOpen)
{
    auto& popover = openSingle (false);
    peerClick (popover, { 100, 500 });
    EXPECT_EQ (owner.closed, 0);
    ASSERT_NE (owner.single, nullptr);
    EXPECT_TRUE (owner.single->isShowing());
}

TEST_F (PopoverOnScreen, TheStepButtonsStepWhenClicked)
{
    auto& popover = openSingle (true);
    auto& up = *popover.getIncrementButton();
    // Each click steps once: 64 to 65, then 65 to 66.
    peerClick (up, up.getLocalBounds().getCentre(), juce::ModifierKeys::leftButtonModifier, 40);
    peerClick (up, up.getLocalBounds().getCentre(), juce::ModifierKeys::leftButtonModifier, 40);
    EXPECT_EQ (owner.values, (std::vector<int> { 65, 66 }));
    EXPECT_EQ (owner.closed, 0);
}
} // namespace
