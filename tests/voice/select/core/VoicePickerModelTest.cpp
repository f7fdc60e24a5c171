// The voice picker without its controls: filtering by voice type, the
// category buttons of each mode, the page strip with and without arrows,
// showing a voice (paged, not found, an expansion voice), the voice found by
// number with the nearest-voice rule, and the expansion list's two levels.
#include "voice/select/core/VoicePickerModel.h"

#include "voice/select/core/PickerLists.h"

#include <gtest/gtest.h>

using namespace pickertest;

namespace
{
using Model = VoicePickerModel;
// Accepted type codes. melodic leaves out 2 and 10, so the drum voices with code 2 below are
// filtered away, and code 7 is in neither list.
const std::vector<uint32_t> melodic { 0, 1, 3, 8, 9, 11 };
const std::vector<uint32_t> everyType { 0, 1, 2, 3, 8, 9, 10, 11 };

// One Preset group of count voices, started as the picker starts.
Model withGroupOf (int count)
{
    // One Preset group named Big, whose voices are programs 0 to count - 1 on bank 0/0.
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Big", count) };
    Model model (0, everyType, share (lists));
    model.start();
    return model;
}

// Three Preset voices, optional two-voice GM2 (MSB 121) and Mega (MSB 8) groups, and one expansion
// pack of two voices.
VoiceTableLists categoryLists (bool gm2, bool mega)
{
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Piano", 3) };
    if (gm2)
        lists.gm2Categories = { numberedGroup ("GM", 2, 121) };
    if (mega)
        lists.megaCategories = { numberedGroup ("Layer", 2, 8) };
    lists.expansionCategories = packs (1, 2);
    return lists;
}
} // namespace

TEST (VoicePickerFilter, KeepsAcceptedVoicesInOrderAndDropsGroupsWhoseFirstListEmpties)
{
    VoiceTableLists lists;
    auto drumGroup = group ("Drums", { voice ("Kit", 120, 0, 0, 2) });
    drumGroup.alternateVoices = { voice ("Alt", 0, 0, 1, 0) }; // kept, but the first list decides
    // Keys keeps A (code 0) and B (code 11) in order and drops the kit (2) and C (7). Drums is
    // dropped because its first list holds only the kit, even though its alternate voice would
    // pass.
    lists.presetCategories = { group ("Keys", { voice ("A", 0, 0, 0, 0), voice ("Kit2", 120, 0, 1, 2),
                                                voice ("B", 0, 0, 2, 11), voice ("C", 0, 0, 3, 7) }),
                               drumGroup, group ("Pads", { voice ("P", 0, 0, 4, 1) }) };
    Model model (0, melodic, share (lists));
    const auto& kept = model.groups (Model::preset);
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept[0].englishName, "Keys");
    EXPECT_EQ (kept[1].englishName, "Pads");
    ASSERT_EQ (kept[0].voices.size(), 2u);
    EXPECT_EQ (kept[0].voices[0]->names.englishShort, "A");
    EXPECT_EQ (kept[0].voices[1]->names.englishShort, "B");

    // Group indices count only the kept groups: group 1 is "Pads".
    model.start();
    // Index 1 among the kept groups is Pads, not the dropped Drums.
    model.selectGroup (1);
    model.showPage (0);
    model.selectRow (0);
    ASSERT_NE (model.getChosenVoice(), nullptr);
    EXPECT_EQ (model.getChosenVoice()->names.englishShort, "P");
}

TEST (VoicePickerFilter, NoAcceptedCodeLeavesAnEmptyPickerThatChoosesNothing)
{
    // An empty accepted list filters out every voice in every category.
    Model model (0, {}, share (categoryLists (true, true)));
    model.start();
    for (int c : { 1, 3, 4, 5 })
        EXPECT_TRUE (model.groups (c).empty()) << c;
    // The expansion and Preset buttons stay even with nothing in them.
    EXPECT_EQ (model.categoryButtons(), (std::vector<int> { Model::expansion, Model::preset }));
    EXPECT_EQ (model.voiceCount(), 0);
    EXPECT_EQ (model.shownPageButtons(), 0);
    EXPECT_EQ (model.rowCount(), 0);

    // Not even the fallback to the first Preset voice finds one.
    const auto place = model.showVoice (categoryLists (true, true).presetCategories[0].voices[0]);
    EXPECT_FALSE (place.found);
    EXPECT_EQ (model.getMarkedRow(), -1);
    EXPECT_EQ (model.getChosenVoice(), nullptr);
}

TEST (VoicePickerFilter, AnEmptyVoiceTableGivesAnEmptyPicker)
{
    // No lists at all: mode 1 with a null table.
    Model model (1, everyType, nullptr);
    model.start();
    EXPECT_EQ (model.voiceCount(), 0);
    EXPECT_EQ (model.findVoiceByNumber (0), nullptr);
    // Showing a null voice leaves the category at 0.
    EXPECT_EQ (model.showVoice (nullptr).category, 0);
    EXPECT_EQ (model.getChosenVoice(), nullptr);
}

namespace
{
// One case: a mode, which optional categories have voices, and the category buttons expected.
struct ButtonCase
{
    int mode;
    bool gm2, mega;
    std::vector<int> buttons; // right to left
};

class VoicePickerCategoryButtons : public ::testing::TestWithParam<ButtonCase>
{
};
} // namespace

TEST_P (VoicePickerCategoryButtons, FollowTheModeAndTheFilteredLists)
{
    const auto& c = GetParam();
    Model model (c.mode, everyType, share (categoryLists (c.gm2, c.mega)));
    EXPECT_EQ (model.categoryButtons(), c.buttons);
}

// Mode 0 shows each non-empty category. Mode 1 shows only expansion and Preset, and mode 2 and a
// negative mode show Preset alone.
INSTANTIATE_TEST_SUITE_P (
    Modes, VoicePickerCategoryButtons,
    ::testing::Values (ButtonCase { 0, true, true, { 5, 4, 3, 1 } },
                       // Without GM2 "Preset" moves one place right, next to "Mega".
                       ButtonCase { 0, false, true, { 5, 4, 1 } }, ButtonCase { 0, true, false, { 5, 3, 1 } },
                       ButtonCase { 0, false, false, { 5, 1 } }, ButtonCase { 1, true, true, { 5, 1 } },
                       ButtonCase { 2, true, true, { 1 } }, ButtonCase { -3, true, true, { 1 } }));

namespace
{
// Voices in one group and the expected strip: the button count, whether arrows show and are
// enabled, and how many voices the shown pages reach.
struct StripCase
{
    int voices;
    int buttons;
    bool arrows, left, right;
    int reachable;
};

class VoicePickerPageStrip : public ::testing::TestWithParam<StripCase>
{
};
} // namespace

TEST_P (VoicePickerPageStrip, ShowsPagesOrSixBetweenArrows)
{
    const auto& c = GetParam();
    auto model = withGroupOf (c.voices);
    EXPECT_EQ (model.shownPageButtons(), c.buttons);
    EXPECT_EQ (model.showsArrows(), c.arrows);
    EXPECT_EQ (model.leftArrowEnabled(), c.left);
    EXPECT_EQ (model.rightArrowEnabled(), c.right);
    EXPECT_EQ (model.reachableCount(), c.reachable);
    EXPECT_EQ (model.getCurrentPage(), 0);
    EXPECT_EQ (model.markedPageButton(), 0);
    // Ten rows a page, so the first page shows min(voices, 10) rows, with none marked and no voice
    // chosen until a row is selected.
    EXPECT_EQ (model.rowCount(), std::min (c.voices, 10));
    EXPECT_EQ (model.getMarkedRow(), -1);
    EXPECT_EQ (model.getChosenVoice(), nullptr);
}

// Up to eight pages get one button each, so 11 voices give two buttons. 81 voices need nine pages,
// so the strip switches to six buttons between arrows, reaching 6 x 10 = 60 voices.
INSTANTIATE_TEST_SUITE_P (Sizes, VoicePickerPageStrip,
                          ::testing::Values (StripCase { 0, 0, false, false, false, 0 },
                                             StripCase { 7, 1, false, false, false, 7 },
                                             StripCase { 10, 1, false, false, false, 10 },
                                             StripCase { 11, 2, false, false, false, 11 },
                                             StripCase { 80, 8, false, false, false, 80 },
                                             StripCase { 81, 6, true, false, true, 60 },
                                             StripCase { 200, 6, true, false, true, 60 }));

TEST (VoicePickerPageStrip, OneRightClickOnEightyOneVoicesShowsSevenToNine)
{
    auto model = withGroupOf (81);
    // A right click moves the strip by six pages, from pages 1-6 to 7-9, the last three of nine.
    model.stepStrip (true);
    EXPECT_EQ (model.getFirstPage(), 6);
    EXPECT_EQ (model.shownPageButtons(), 3);
    EXPECT_EQ (model.pageButtonNumber (0), 7);
    EXPECT_EQ (model.pageButtonNumber (2), 9);
    // The current page follows to the strip's first page, which is marked as button 0.
    EXPECT_EQ (model.getCurrentPage(), 6);
    EXPECT_EQ (model.markedPageButton(), 0);
    EXPECT_TRUE (model.leftArrowEnabled());
    EXPECT_FALSE (model.rightArrowEnabled());
    // The last page holds the one voice past 80.
    model.showPage (8);
    EXPECT_EQ (model.rowCount(), 1);
    // A left click returns to the first six pages.
    model.stepStrip (false);
    EXPECT_EQ (model.getFirstPage(), 0);
    EXPECT_EQ (model.shownPageButtons(), 6);
}

namespace
{
// Size of the target group and the voice's index in it, with the expected strip start, page, row
// and marked button, all counted from 0.
struct ShowCase
{
    int groupSize, index;
    int firstPage, page, row, pageButton;
};

class VoicePickerShowVoice : public ::testing::TestWithParam<ShowCase>
{
};
} // namespace

TEST_P (VoicePickerShowVoice, MovesTheStripToThePageOfTheVoice)
{
    const auto& c = GetParam();
    VoiceTableLists lists;
    // A three-voice group placed first makes the target's group index 1.
    lists.presetCategories = { numberedGroup ("First", 3), numberedGroup ("Big", c.groupSize) };
    const auto target = lists.presetCategories[1].voices[(size_t) c.index];
    Model model (0, everyType, share (lists));
    model.start();
    const auto place = model.showVoice (target);
    EXPECT_TRUE (place.found);
    EXPECT_EQ (model.getCategory(), Model::preset);
    EXPECT_EQ (model.getGroup(), 1);
    EXPECT_EQ (model.getFirstPage(), c.firstPage);
    EXPECT_EQ (model.getCurrentPage(), c.page);
    EXPECT_EQ (model.getMarkedRow(), c.row);
    EXPECT_EQ (model.markedPageButton(), c.pageButton);
    // Button 0 shows the 1-based number of the strip's first page.
    EXPECT_EQ (model.pageButtonNumber (0), c.firstPage + 1);
    EXPECT_EQ (model.getChosenVoice(), target);
}

// The page is index / 10 and the row is index % 10. With arrows, the strip starts at the page
// rounded down to a multiple of six: 200 voices at index 125 give page 12, row 5, strip from 12,
// button 0. Eighty voices have no arrows, so index 79 is page 7, button 7, on a strip from 0.
INSTANTIATE_TEST_SUITE_P (Places, VoicePickerShowVoice,
                          ::testing::Values (ShowCase { 100, 65, 6, 6, 5, 0 }, ShowCase { 100, 59, 0, 5, 9, 5 },
                                             ShowCase { 100, 99, 6, 9, 9, 3 }, ShowCase { 80, 79, 0, 7, 9, 7 },
                                             ShowCase { 200, 119, 6, 11, 9, 5 }, ShowCase { 200, 125, 12, 12, 5, 0 }));

TEST (VoicePickerShowVoice, SeeksPresetThenItsSecondListsThenGm2ThenMega)
{
    VoiceTableLists lists;
    const auto shared = voice ("Shared", 0, 0, 5);
    const auto alternate = voice ("Alt", 0, 1, 5);
    const auto gm2Only = voice ("G", 121, 0, 5);
    const auto megaOnly = voice ("M", 8, 0, 5);
    auto piano = group ("Piano", { voice ("P", 0, 0, 1), shared });
    piano.alternateVoices = { alternate };
    lists.presetCategories = { piano };
    lists.gm2Categories = { group ("GM", { shared, gm2Only }) };
    lists.megaCategories = { group ("Mega", { gm2Only, megaOnly }) };
    // A const model, since findVoicePosition works without start().
    const Model model (0, everyType, share (lists));

    struct Expected
    {
        VoiceInfoPtr voice;
        int category, group, index;
    };
    // shared is in Preset and GM2 and is found in Preset (1). The alternate is only in the second
    // lists (2). gm2Only is in GM2 and Mega and is found in GM2 (3), and megaOnly is found in Mega
    // (4).
    for (const auto& e : { Expected { shared, 1, 0, 1 }, Expected { alternate, 2, 0, 0 }, Expected { gm2Only, 3, 0, 1 },
                           Expected { megaOnly, 4, 0, 1 } })
    {
        const auto place = model.findVoicePosition (e.voice);
        EXPECT_TRUE (place.found) << e.voice->names.englishShort;
        EXPECT_EQ (place.category, e.category) << e.voice->names.englishShort;
        EXPECT_EQ (place.group, e.group);
        EXPECT_EQ (place.index, e.index);
    }
}

TEST (VoicePickerShowVoice, AVoiceOutsideTheFilteredListsShowsTheFirstPresetVoice)
{
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Piano", 12), group ("Drums", { voice ("Kit", 120, 0, 0, 2) }) };
    // melodic drops the kit, so the Drums group is gone.
    Model model (0, melodic, share (lists));
    model.start();
    // Moving to GM2 first shows that the fallback switches the category back to Preset.
    model.selectCategory (Model::gm2);
    // A drum kit the owner did not accept: the same shared voice, filtered out.
    const auto place = model.showVoice (lists.presetCategories[1].voices[0]);
    EXPECT_FALSE (place.found);
    EXPECT_EQ (model.getCategory(), Model::preset);
    EXPECT_EQ (model.getGroup(), 0);
    EXPECT_EQ (model.getCurrentPage(), 0);
    EXPECT_EQ (model.getMarkedRow(), 0);
    // The fallback chooses and marks the first Preset voice, at row 0 of page 0.
    EXPECT_EQ (model.getChosenVoice(), lists.presetCategories[0].voices[0]);

    // An expansion voice is sought among the packs only, even when a Preset group holds it.
    const auto stray = voice ("Stray", 110, 0, 1);
    lists.presetCategories[0].voices.push_back (stray);
    const Model second (0, everyType, share (lists));
    EXPECT_FALSE (second.findVoicePosition (stray).found);
}

TEST (VoicePickerShowVoice, BrowsingKeepsTheChosenVoiceForOk)
{
    auto lists = categoryLists (true, true);
    Model model (0, everyType, share (lists));
    model.start();
    // Row 2 of the first page chooses the third Piano voice.
    model.selectRow (2);
    const auto chosen = model.getChosenVoice();
    ASSERT_EQ (chosen, lists.presetCategories[0].voices[2]);

    // Changing the category clears the marked row but keeps the chosen voice.
    model.selectCategory (Model::gm2);
    EXPECT_EQ (model.getMarkedRow(), -1);
    model.selectGroup (0);
    model.showPage (0);
    model.selectRow (-1);
    // Rows past the list's end mark nothing and choose nothing.
    model.selectRow (5);
    EXPECT_EQ (model.getMarkedRow(), -1);
    EXPECT_EQ (model.getChosenVoice(), chosen);
    // Selecting the category already shown returns false.
    EXPECT_FALSE (model.selectCategory (Model::gm2));
}

namespace
{
// A lookup by voice number: the test name, the picker mode, the number, and the short name
// expected.
struct NumberCase
{
    const char* name;
    int mode;
    int number;
    const char* expected; // short name, or nullptr for none
};

void PrintTo (const NumberCase& c, std::ostream* os) { *os << c.name; }

class VoicePickerByNumber : public ::testing::TestWithParam<NumberCase>
{
};

// Packs program, LSB and MSB into bits 16-23, 8-15 and 0-7. For example, number (121, 5, 20) = 20
// x 65536 + 5 x 256 + 121 = 1312121.
int number (int msb, int lsb, int program) { return program * 65536 + lsb * 256 + msb; }
} // namespace

TEST_P (VoicePickerByNumber, FindsTheExactOrTheNearestPresetVoice)
{
    const auto& c = GetParam();
    VoiceTableLists lists;
    // Three of these Preset voices share program 7. Their banks, counted as MSB x 128 + LSB, are
    // what the nearest-voice cases compare.
    lists.presetCategories = { group ("Keys", { voice ("P0-3-2", 0, 3, 2), voice ("P0-10-7", 0, 10, 7),
                                                voice ("P0-2-7", 0, 2, 7), voice ("P8-0-7", 8, 0, 7) }) };
    // Mega and GM2 both hold 121/5/20 under different names, to show which one is searched first.
    lists.megaCategories = { group ("Mega", { voice ("M8-1-9", 8, 1, 9), voice ("Mdup", 121, 5, 20) }) };
    lists.gm2Categories = { group ("GM", { voice ("G121-0-9", 121, 0, 9), voice ("Gdup", 121, 5, 20) }) };
    lists.expansionCategories = { group ("Pack", { voice ("E111-0-12", 111, 0, 12) }) };
    const Model model (c.mode, everyType, share (lists));
    const auto found = model.findVoiceByNumber (c.number);
    if (c.expected == nullptr)
        EXPECT_EQ (found, nullptr);
    else
    {
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->names.englishShort, juce::String (c.expected));
    }
}

// The Mega voice wins over the GM2 one with the same number, and the expansion voice is found in
// mode 0 but not in mode 1. Without an exact match, bank 1 (0/1/7) has no bank below it, so the
// lowest above, bank 2, is taken. In mode 1, 0/11/7 asks for bank 11 and gets bank 10.
INSTANTIATE_TEST_SUITE_P (
    Numbers, VoicePickerByNumber,
    ::testing::Values (
        // 2 x 65536 + 3 x 256 + 0: MSB 0, LSB 3, program 2; bits 24-31 play no part.
        NumberCase { "decoded", 0, 2 * 65536 + 3 * 256, "P0-3-2" },
        NumberCase { "highBitsIgnored", 0, (int) (0x7F000000u | (2u << 16) | (3u << 8)), "P0-3-2" },
        NumberCase { "megaBeforeGm2", 0, number (121, 5, 20), "Mdup" },
        NumberCase { "gm2", 0, number (121, 0, 9), "G121-0-9" },
        NumberCase { "expansion", 0, number (111, 0, 12), "E111-0-12" },
        // Program 7 holds banks 2, 10 and 1024: bank 5 takes 2, bank 9 x 128 takes 1024's lower 10.
        NumberCase { "highestBelow", 0, number (0, 5, 7), "P0-2-7" },
        NumberCase { "highestBelowAcrossMsb", 0, number (9, 0, 7), "P8-0-7" },
        NumberCase { "lowestAbove", 0, number (0, 1, 7), "P0-2-7" },
        NumberCase { "noSuchProgram", 0, number (0, 0, 99), nullptr },
        // Other modes go to the Preset voices at once: the Mega voice is not seen.
        NumberCase { "presetOnly", 2, number (8, 1, 9), nullptr },
        NumberCase { "presetNearest", 1, number (0, 11, 7), "P0-10-7" },
        NumberCase { "expansionNotInMode1", 1, number (111, 0, 12), nullptr }));

TEST (VoicePickerByNumber, AnExpansionVoiceLeavesTheListOnItsPack)
{
    VoiceTableLists lists;
    lists.presetCategories = { numberedGroup ("Piano", 3) };
    lists.expansionCategories = packs (2, 3);
    // Bank 111/0, program 12, appended as the fourth voice of pack 1, even though pack 1's own
    // voices use LSB 1.
    const auto target = voice ("Only", 111, 0, 12);
    lists.expansionCategories[1].voices.push_back (target);
    Model model (0, everyType, share (lists));
    model.start();

    // Program 12, LSB 0, MSB 111; only the added voice has program 12.
    const auto found = model.findVoiceByNumber (12 * 65536 + 111);
    ASSERT_EQ (found, target);
    const auto place = model.showVoice (found);
    EXPECT_TRUE (place.found);
    EXPECT_EQ (place.category, Model::expansion);
    EXPECT_EQ (place.group, 1);
    EXPECT_EQ (place.index, 3);
    EXPECT_EQ (model.getCategory(), Model::expansion);

    // The two-level list built on the picker's packs is opened at the place that showVoice
    // returned.
    ExpansionListModel list (model.expansionPacks());
    ASSERT_TRUE (list.showVoice (place.group, place.index));
    EXPECT_FALSE (list.showsPacks());
    EXPECT_EQ (list.selectedVoiceInfo(), target);
    // The path is the pack's English name, a slash, and the voice's full English name.
    EXPECT_EQ (list.getPathText(), "Pack 1/Only full");
}

// --- Expansion list --------------------------------------------------------------------

namespace
{
// The packs in the list, the next-page clicks, the expected page field and button states, and the
// number and count of the first page's items.
struct PackPageCase
{
    int packs;
    int page; // after that many next-page clicks
    const char* field;
    bool previous, next;
    int firstItem, itemCount;
};

class ExpansionListPages : public ::testing::TestWithParam<PackPageCase>
{
};
} // namespace

TEST_P (ExpansionListPages, ShowFifteenPacksAPageNumberedInTheWholeList)
{
    const auto& c = GetParam();
    const auto list = packs (c.packs, 2);
    ExpansionListModel model (list);
    for (int i = 0; i < c.page; ++i)
        model.nextPage();
    EXPECT_EQ (model.getPageText(), c.field);
    EXPECT_EQ (model.previousEnabled(), c.previous);
    EXPECT_EQ (model.nextEnabled(), c.next);
    ASSERT_EQ ((int) model.getItems().size(), c.itemCount);
    if (c.itemCount > 0)
    {
        EXPECT_EQ (model.getItems().front().number, c.firstItem);
        EXPECT_EQ (model.getItems().front().text, "Pack " + juce::String (c.firstItem));
    }
}

// Fifteen packs a page. The field reads current/total, and extra clicks stop at the last page.
// With 16 packs, page 2 holds one item, numbered 15 in the whole list.
INSTANTIATE_TEST_SUITE_P (Counts, ExpansionListPages,
                          ::testing::Values (PackPageCase { 0, 0, "0/0", false, false, 0, 0 },
                                             PackPageCase { 15, 0, "1/1", false, false, 0, 15 },
                                             PackPageCase { 15, 3, "1/1", false, false, 0, 15 },
                                             PackPageCase { 16, 0, "1/2", false, true, 0, 15 },
                                             PackPageCase { 16, 1, "2/2", true, false, 15, 1 },
                                             PackPageCase { 16, 2, "2/2", true, false, 15, 1 }));

TEST (ExpansionList, AChoiceInOnePackStaysWhileAnotherIsBrowsed)
{
    const auto list = packs (3, 4);
    ExpansionListModel model (list);
    // Opening a pack shows its voices and a path with no voice yet.
    model.clickItem (0); // pack A
    EXPECT_FALSE (model.showsPacks());
    EXPECT_EQ (model.getPathText(), "Pack 0/");
    model.clickItem (2);
    EXPECT_EQ (model.getPathText(), "Pack 0/Pack 0 2 full");
    EXPECT_TRUE (model.getItems()[2].selected);

    // Back returns to the pack list with the opened pack marked.
    model.back();
    EXPECT_TRUE (model.showsPacks());
    EXPECT_TRUE (model.getItems()[0].selected); // the opened pack
    model.clickItem (1); // pack B
    EXPECT_EQ (model.getPathText(), "Pack 1/");
    // Pack B shows nothing selected, yet the chosen voice stays pack A's third.
    for (const auto& item : model.getItems())
        EXPECT_FALSE (item.selected) << item.number;
    EXPECT_EQ (model.selectedVoiceInfo(), list[0].voices[2]);

    model.back();
    // Reopening pack A restores its marked voice.
    model.clickItem (0);
    EXPECT_TRUE (model.getItems()[2].selected);
    EXPECT_EQ (model.getPathText(), "Pack 0/Pack 0 2 full");
}

TEST (ExpansionList, ShowVoiceOpensThePackOnTheVoicesPage)
{
    // Packs 0 and 1 are empty. Pack 2 is replaced with a 20-voice pack built as "Pack 0", which is
    // why the path below says "Pack 0".
    auto list = packs (3, 0);
    list[2] = packs (1, 20)[0];
    ExpansionListModel model (list);
    // Voice 17 falls on the second voice page at 15 a page, where it is item 2 of five.
    ASSERT_TRUE (model.showVoice (2, 17));
    EXPECT_FALSE (model.showsPacks());
    EXPECT_EQ (model.getVoicePage(), 1);
    EXPECT_EQ (model.getPackPage(), 0);
    EXPECT_EQ (model.getPageText(), "2/2");
    EXPECT_TRUE (model.previousEnabled());
    EXPECT_FALSE (model.nextEnabled());
    ASSERT_EQ (model.getItems().size(), 5u);
    EXPECT_EQ (model.getItems()[2].number, 17);
    EXPECT_TRUE (model.getItems()[2].selected);
    EXPECT_EQ (model.getPathText(), "Pack 0/Pack 0 17 full");

    // Places outside the lists change nothing; a pack without voices shows 0/0.
    for (const auto& [p, v] : { std::pair (3, 0), std::pair (2, 20), std::pair (2, -1), std::pair (-1, 0) })
        EXPECT_FALSE (model.showVoice (p, v));
    EXPECT_EQ (model.getVoicePage(), 1);
    model.back();
    // Opening an empty pack resets the page field to 0/0 with both buttons off.
    model.clickItem (0);
    EXPECT_EQ (model.getPageText(), "0/0");
    EXPECT_TRUE (model.getItems().empty());
    EXPECT_FALSE (model.previousEnabled());
    EXPECT_FALSE (model.nextEnabled());
}
