// The voice picker as owners show it: the category buttons in the dialog's
// title strip, the two group columns, the page strip and rows driven by
// clicks, OK and Cancel, a number that finds nothing, an empty voice table,
// and the expansion list with its packs, pages and choice.
#include "PickerRig.h"

#include "controls/ControlPictures.h"

using namespace pickerrig;
using namespace pickertest;
using hvtest::ScopedLanguage;

namespace
{
// The type list handed to most hosts in this file; the test without GM2 voices passes the shorter
// { 0, 1, 3 } instead.
const std::vector<uint32_t> everyType { 0, 1, 2, 3, 8, 9, 10, 11 };

// Sets language 1 before each test, the index the screenshot suite names English, so captions such
// as "Preset" and the group names are compared as English text.
class VoicePickerWindow : public ::testing::Test
{
protected:
    void SetUp() override { language.set (1); }
    ScopedLanguage language;
};

// Reads the current page's ten row buttons in order and keeps the captions of the visible ones; it
// dereferences each button, so it relies on getRowButton giving a button for every index 0 to 9,
// even with an empty table.
std::vector<juce::String> visibleRowCaptions (const VoiceSelectWindow& picker)
{
    std::vector<juce::String> captions;
    for (int r = 0; r < 10; ++r)
        if (picker.getRowButton (r)->isVisible())
            captions.push_back (picker.getRowButton (r)->getText());
    return captions;
}

// Same for the page strip's eight button places; when the arrows are shown, only six page numbers
// appear, as the paging test checks.
std::vector<juce::String> visiblePageLabels (const VoiceSelectWindow& picker)
{
    std::vector<juce::String> labels;
    for (int i = 0; i < 8; ++i)
        if (picker.getPageButton (i)->isVisible())
            labels.push_back (picker.getPageButton (i)->getText());
    return labels;
}
} // namespace

TEST_F (VoicePickerWindow, CategoryButtonsStandInTheTitleStripRightToLeft)
{
    ScopedBuiltInVoiceTable table;
    struct Expected
    {
        int mode;
        std::vector<std::pair<int, const char*>> buttons; // category, caption; right to left
    };
    // Expected buttons per mode, from place 0 at the right edge leftward: place k sits at panel x
    // + 691 − 105 k (102 wide plus a 3-pixel gap), so mode 0 puts EXP at 691, KVD at 586, GM2 at
    // 481 and Preset at 376.
    for (const auto& e : { Expected { 0, { { 5, "" }, { 4, "KVD" }, { 3, "GM2" }, { 1, "Preset" } } },
                           Expected { 1, { { 5, "" }, { 1, "Preset" } } }, Expected { 2, { { 1, "Preset" } } } })
    {
        SCOPED_TRACE (e.mode);
        PickerHost host (e.mode, everyType, nullptr);
        const auto panel = host.overlay().getPanel();
        for (size_t place = 0; place < e.buttons.size(); ++place)
        {
            auto* button = host.picker().getCategoryButton (e.buttons[place].first);
            ASSERT_NE (button, nullptr);
            // The buttons are children of the dialog overlay, not of the picker, so their bounds
            // are in overlay coordinates offset by the panel's origin.
            EXPECT_EQ (button->getParentComponent(), &host.overlay());
            EXPECT_EQ (button->getBounds(),
                       juce::Rectangle<int> (panel.getX() + 691 - 105 * (int) place, panel.getY() + 8, 102, 32));
            EXPECT_EQ (button->getText(), juce::String (e.buttons[place].second));
            // On opening, only Preset (category 1) is toggled.
            EXPECT_EQ (button->getToggleState(), e.buttons[place].first == 1);
        }
        // No mode creates a button for category 2.
        EXPECT_EQ (host.picker().getCategoryButton (2), nullptr);
        // Only the EXP button shows its two pictures in the picture area.
        if (auto* exp = host.picker().getCategoryButton (5))
            EXPECT_EQ (exp->getPictureArea(), juce::Rectangle<int> (24, 0, 55, 32));
    }
}

TEST_F (VoicePickerWindow, WithoutGm2VoicesPresetMovesNextToMega)
{
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Piano", 3) };
    lists.gm2Categories = { numberedGroup ("Drums", 2, 120, 0, 2) }; // kits only
    lists.megaCategories = { numberedGroup ("Layer", 2, 8, 0, 1) };
    PickerHost host (0, { 0, 1, 3 }, share (lists));
    const int panelX = host.overlay().getPanel().getX();
    // A GM2 list holding only kits gets no GM2 button, and the places close up: Mega takes place 1
    // (691 − 105 = 586) and Preset takes place 2 (481) instead of 376 in the full mode-0 row.
    EXPECT_EQ (host.picker().getCategoryButton (3), nullptr);
    EXPECT_EQ (host.picker().getCategoryButton (4)->getX(), panelX + 586);
    EXPECT_EQ (host.picker().getCategoryButton (1)->getX(), panelX + 481);
}

namespace
{
// One layout case: a group count, the button height expected for it, and how many of the buttons
// fill the left column.
struct ColumnCase
{
    int groups;
    int height;
    int rows; // buttons in the left column
};

class VoicePickerGroupColumns : public VoicePickerWindow, public ::testing::WithParamInterface<ColumnCase>
{
};
} // namespace

TEST_P (VoicePickerGroupColumns, SplitTheGroupsAndShrinkTheButtonsToFit)
{
    const auto& c = GetParam();
    VoiceTableLists lists;
    for (int g = 0; g < c.groups; ++g)
        lists.presetCategories.push_back (numberedGroup ("G" + std::to_string (g), 1));
    PickerHost host (0, everyType, share (lists));
    const auto& buttons = host.picker().getGroupButtons();
    ASSERT_EQ (buttons.size(), c.groups);
    for (int k = 0; k < c.groups; ++k)
    {
        const bool left = k < c.rows;
        const int row = left ? k : k - c.rows;
        // The left column is at x 3 and the right at 654, each button 141 wide, with rows stepping
        // by height + 5 from y 15. In every case the left column ends at y 450 or above: 21 groups
        // give 11 rows of 35 ending at 15 + 40 × 10 + 35 = 450, while 8 rows of 55 for 15 groups
        // would reach 490, so they are 50 high.
        EXPECT_EQ (buttons[k]->getBounds(), juce::Rectangle<int> (left ? 3 : 654, 15 + (c.height + 5) * row, 141, c.height))
            << k;
        EXPECT_EQ (buttons[k]->getText(), "G" + juce::String (k));
        // Only the first group is marked when the picker opens.
        EXPECT_EQ (buttons[k]->getToggleState(), k == 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Counts, VoicePickerGroupColumns,
                          ::testing::Values (ColumnCase { 1, 55, 1 }, ColumnCase { 12, 55, 6 }, ColumnCase { 15, 50, 8 },
                                             ColumnCase { 20, 39, 10 }, ColumnCase { 21, 35, 11 }));

TEST_F (VoicePickerWindow, ClicksMoveThroughPagesAndOkHandsOverTheMarkedVoice)
{
    VoiceTableLists lists;
    // Four voices fit on one page; 81 voices at ten rows a page need nine pages, more than the
    // strip can show at once.
    lists.presetCategories = { numberedGroup ("Few", 4), numberedGroup ("Many", 81) };
    PickerHost host (0, everyType, share (lists));
    auto& picker = host.picker();

    EXPECT_EQ (visibleRowCaptions (picker), (std::vector<juce::String> { "Few 0", "Few 1", "Few 2", "Few 3" }));
    EXPECT_EQ (visiblePageLabels (picker), (std::vector<juce::String> { "1" }));
    // With a single page, the left arrow is not shown.
    EXPECT_FALSE (picker.getLeftArrow()->isVisible());

    click (*picker.getGroupButtons()[1]);
    // Nine pages: the strip shows six numbers and gives its last two places to the arrows; on the
    // first strip the left arrow is disabled.
    EXPECT_EQ (visiblePageLabels (picker), (std::vector<juce::String> { "1", "2", "3", "4", "5", "6" }));
    EXPECT_TRUE (picker.getRightArrow()->isVisible());
    EXPECT_TRUE (picker.getRightArrow()->isEnabled());
    EXPECT_FALSE (picker.getLeftArrow()->isEnabled());
    // The arrows stand where page buttons 6 and 7 would.
    EXPECT_EQ (picker.getLeftArrow()->getBounds(), picker.getPageButton (6)->getBounds().withX (527));

    // The right arrow moves the strip to pages 7–9 and opens the first of them, so row 0 shows
    // index 6 × 10 = 60.
    click (*picker.getRightArrow());
    EXPECT_EQ (visiblePageLabels (picker), (std::vector<juce::String> { "7", "8", "9" }));
    EXPECT_TRUE (picker.getPageButton (0)->getToggleState());
    EXPECT_EQ (picker.getRowButton (0)->getText(), "Many 60");
    EXPECT_FALSE (picker.getRightArrow()->isEnabled());
    EXPECT_TRUE (picker.getLeftArrow()->isEnabled());

    // Marks voice 63 of Many.
    click (*picker.getRowButton (3));
    EXPECT_TRUE (picker.getRowButton (3)->getToggleState());
    // Page 9 holds only voice 80; the mark on row 3 leaves with its page, but the chosen voice
    // stays, and that is what OK hands over below.
    click (*picker.getPageButton (2));
    EXPECT_EQ (visibleRowCaptions (picker), (std::vector<juce::String> { "Many 80" }));
    EXPECT_FALSE (picker.getRowButton (3)->getToggleState());

    // OK closes the dialog and reports exactly one voice to the delegate.
    click (*picker.getOkButton());
    EXPECT_FALSE (host.isOpen());
    ASSERT_EQ (host.delegate.received.size(), 1u);
    EXPECT_EQ (host.delegate.received[0], lists.presetCategories[1].voices[63]);
}

TEST_F (VoicePickerWindow, OkAfterChangingCategoryReturnsTheEarlierVoiceAndCancelReturnsNone)
{
    ScopedBuiltInVoiceTable table;
    {
        PickerHost host (0, everyType, nullptr);
        click (*host.picker().getRowButton (2));
        const auto chosen = host.picker().getModel().getChosenVoice();
        ASSERT_NE (chosen, nullptr);
        // Switching to GM2 clears every row mark but keeps the voice chosen under Preset, so OK
        // still reports it.
        click (*host.picker().getCategoryButton (3));
        EXPECT_TRUE (host.picker().getCategoryButton (3)->getToggleState());
        EXPECT_FALSE (host.picker().getCategoryButton (1)->getToggleState());
        for (int r = 0; r < 10; ++r)
            EXPECT_FALSE (host.picker().getRowButton (r)->getToggleState());
        click (*host.picker().getOkButton());
        ASSERT_EQ (host.delegate.received.size(), 1u);
        EXPECT_EQ (host.delegate.received[0], chosen);
    }
    {
        PickerHost host (0, everyType, nullptr);
        click (*host.picker().getRowButton (2));
        // Cancel closes without reporting anything, even though a row was marked.
        click (*host.picker().getCancelButton());
        EXPECT_FALSE (host.isOpen());
        EXPECT_TRUE (host.delegate.received.empty());
    }
}

TEST_F (VoicePickerWindow, AnEmptyVoiceTableGivesAnEmptyPickerThatStillCloses)
{
    // With the shared voice table deleted and no lists given, the picker is built with no groups,
    // rows or pages.
    DeviceVoiceTable::deleteInstance();
    for (auto* which : { "ok", "cancel" })
    {
        PickerHost host (0, everyType, nullptr);
        auto& picker = host.picker();
        EXPECT_EQ (picker.getGroupButtons().size(), 0);
        EXPECT_TRUE (visibleRowCaptions (picker).empty());
        EXPECT_TRUE (visiblePageLabels (picker).empty());
        // Selecting a number on the empty picker must leave it as it is; both buttons then close
        // it and report nothing.
        picker.selectVoiceByNumber (0);
        click (juce::String (which) == "ok" ? *picker.getOkButton() : *picker.getCancelButton());
        EXPECT_FALSE (host.isOpen());
        EXPECT_TRUE (host.delegate.received.empty());
    }
}

TEST_F (VoicePickerWindow, ANumberThatFindsNoVoiceLeavesThePickerAsBuilt)
{
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Piano", 12), numberedGroup ("Organ", 3, 0, 0) };
    lists.gm2Categories = { numberedGroup ("GM", 3, 121) };
    PickerHost host (0, everyType, share (lists));
    // Going to GM2 and back with selectCategory leaves the picker on Preset's first group and
    // page, and the failed lookup afterwards changes none of this.
    click (*host.picker().getCategoryButton (3));
    host.picker().selectCategory (1);
    host.picker().selectVoiceByNumber (99 * 65536); // no voice has program 99

    const auto& model = host.picker().getModel();
    EXPECT_EQ (model.getCategory(), 1);
    EXPECT_EQ (model.getGroup(), 0);
    EXPECT_EQ (model.getCurrentPage(), 0);
    EXPECT_EQ (model.getChosenVoice(), nullptr);
    EXPECT_TRUE (host.picker().getGroupButtons()[0]->getToggleState());
    for (int r = 0; r < 10; ++r)
        EXPECT_FALSE (host.picker().getRowButton (r)->getToggleState());
    // OK with no chosen voice closes the dialog without reporting anything.
    click (*host.picker().getOkButton());
    EXPECT_TRUE (host.delegate.received.empty());

    // A known number marks its row: index 65 of a group of 100 starts the strip at 7.
    lists.presetCategories[1] = numberedGroup ("Organ", 100, 0, 1);
    PickerHost second (0, everyType, share (lists));
    // The voice captioned Organ 65 falls on row 65 mod 10 = 5 of the page under button 0, and
    // Organ's group button is marked with it.
    second.picker().selectVoiceByNumber (65 * 65536 + 1 * 256);
    EXPECT_EQ (second.picker().getPageButton (0)->getText(), "7");
    EXPECT_TRUE (second.picker().getPageButton (0)->getToggleState());
    EXPECT_TRUE (second.picker().getRowButton (5)->getToggleState());
    EXPECT_TRUE (second.picker().getGroupButtons()[1]->getToggleState());
    EXPECT_EQ (second.picker().getRowButton (5)->getText(), "Organ 65");
}

TEST_F (VoicePickerWindow, AnExpansionVoiceByNumberOpensItsPackAndOkReportsIt)
{
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Piano", 3) };
    lists.expansionCategories = packs (3, 2);
    const auto target = voice ("Pad", 111, 0, 12);
    lists.expansionCategories[2].voices.push_back (target);
    PickerHost host (0, everyType, share (lists));
    // The number carries 12 in the 65536s place and 111 in the low byte, matching the target built
    // with 111, 0, 12; because it is found in an expansion pack, the picker opens its list at that
    // pack's voices rather than showing rows.
    host.picker().selectVoiceByNumber (12 * 65536 + 111);

    auto* list = host.picker().getExpansionList();
    ASSERT_NE (list, nullptr);
    EXPECT_TRUE (list->isVisible());
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (0, 1, 798, 463));
    EXPECT_TRUE (host.picker().getCategoryButton (5)->getToggleState());
    EXPECT_FALSE (list->getModel().showsPacks());
    ASSERT_NE (list->getMarkedItem(), nullptr);
    // packs (3, 2) already put two voices in pack 2, so the target is its third item, named by
    // index 2, and the path field reads pack, then voice.
    EXPECT_EQ (list->getMarkedItem()->getItemText(), "Pad full");
    EXPECT_EQ (list->getMarkedItem()->getName(), "2");
    EXPECT_EQ (list->getPathField().getText(), "Pack 2/Pad full");

    // OK on the list, not on the picker's own button, closes the dialog and reports the target.
    click (list->getOkButton());
    EXPECT_FALSE (host.isOpen());
    ASSERT_EQ (host.delegate.received.size(), 1u);
    EXPECT_EQ (host.delegate.received[0], target);
}

TEST_F (VoicePickerWindow, TheExpButtonOpensThePackListAndAnotherCategoryHidesIt)
{
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Piano", 3) };
    lists.expansionCategories = packs (2, 4);
    PickerHost host (1, everyType, share (lists));
    // In mode 1 the EXP button opens the list at the pack level, with one item per pack.
    click (*host.picker().getCategoryButton (5));
    auto* list = host.picker().getExpansionList();
    ASSERT_NE (list, nullptr);
    EXPECT_TRUE (list->isVisible());
    EXPECT_TRUE (list->getModel().showsPacks());
    EXPECT_EQ (list->getItemCount(), 2);

    // A voice picked in the list, then Cancel there: nothing reported.
    click (*list->getItem (1));
    click (*list->getItem (3));
    EXPECT_EQ (list->getPathField().getText(), "Pack 1/Pack 1 3 full");
    click (*host.picker().getCategoryButton (1));
    // Leaving EXP hides the list; coming back gives a list with no voice selected, which is why
    // the pointer is fetched again.
    EXPECT_FALSE (list->isVisible());
    click (*host.picker().getCategoryButton (5));
    list = host.picker().getExpansionList();
    EXPECT_TRUE (list->getModel().showsPacks());
    EXPECT_EQ (list->getModel().getSelectedVoice(), -1); // a fresh list
    // Cancel inside the list closes the whole dialog and reports nothing, although a voice had
    // been picked.
    click (list->getCancelButton());
    EXPECT_FALSE (host.isOpen());
    EXPECT_TRUE (host.delegate.received.empty());
}

TEST_F (VoicePickerWindow, TheExpansionListPagesItsPacksAndFollowsItsButtons)
{
    VoiceTableLists lists;
    lists.expansionCategories = packs (16, 2);
    PickerHost host (1, everyType, share (lists));
    // Opens the list with no pack or voice given, so it starts at the pack level.
    host.picker().showExpansionList (-1, -1, {});
    auto& list = *host.picker().getExpansionList();

    // Sixteen packs at fifteen items a page make two pages.
    EXPECT_EQ (list.getPageField().getText(), "1/2");
    EXPECT_TRUE (list.getNextButton().isEnabled());
    EXPECT_FALSE (list.getPreviousButton().isEnabled());
    EXPECT_EQ (list.getItemCount(), 15);
    // Item 14, the last on the page, stands in the third column (x = 2 × 266) and the fifth row (y
    // = 4 × 61, rows 55 high with 6 between).
    EXPECT_EQ (list.getItem (14)->getBounds(), juce::Rectangle<int> (532, 244, 266, 55));
    EXPECT_EQ (list.getItem (0)->getPictureArea(), juce::Rectangle<int> (14, 14, 26, 26));
    // The page buttons show their picture for the state they are in.
    EXPECT_TRUE (list.getPreviousButton().getNormalImage() == getEmbeddedPicture ("exp_previous_off_png"));
    EXPECT_TRUE (list.getNextButton().getNormalImage() == getEmbeddedPicture ("exp_next_png"));

    click (list.getNextButton());
    EXPECT_EQ (list.getPageField().getText(), "2/2");
    EXPECT_EQ (list.getItemCount(), 1);
    // Page 2 holds only pack index 15, its item named by that index.
    EXPECT_EQ (list.getItem (0)->getName(), "15");
    EXPECT_EQ (list.getItem (0)->getItemText(), "Pack 15");
    EXPECT_FALSE (list.getNextButton().isEnabled());
    EXPECT_TRUE (list.getPreviousButton().getNormalImage() == getEmbeddedPicture ("exp_previous_png"));

    // Opening the pack puts its name in the path and sets the page field to the pack's single page
    // of two voices.
    click (*list.getItem (0));
    EXPECT_EQ (list.getPathField().getText(), "Pack 15/");
    EXPECT_EQ (list.getPageField().getText(), "1/1");
    click (*list.getItem (1));
    EXPECT_EQ (list.getMarkedItem(), list.getItem (1));
    EXPECT_EQ (list.getItem (1)->getNormalImage(), getEmbeddedPicture ("exp_item_on_png"));
    // Back returns to the pack page it came from (2/2) and drops the item mark, but the path and
    // the chosen voice remain: OK still reports voice 1 of pack 15.
    click (list.getBackButton());
    EXPECT_EQ (list.getPageField().getText(), "2/2");
    EXPECT_EQ (list.getPathField().getText(), "Pack 15/");
    EXPECT_EQ (list.getMarkedItem(), nullptr);

    click (list.getOkButton());
    ASSERT_EQ (host.delegate.received.size(), 1u);
    EXPECT_EQ (host.delegate.received[0], lists.expansionCategories[15].voices[1]);
}
