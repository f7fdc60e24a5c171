// The chord-table page: its columns and value lists, what it shows of a
// section (values the boxes do not offer kept, the mute marks and their
// tooltips), choices stored into the middle range, the ".scp" files, Reset,
// copying to other sections, the dialogs it opens, and its lines.
#include "StyleChordPageRig.h"

#include "style/editor/StyleChordApplyWindow.h"

using namespace stylepage;
using hvtest::tr;

namespace
{
// Sets every flag to 1, which these tests treat as "plays"; fill covers the whole array whatever
// its length.
ChordTypeFlags allPlaying()
{
    ChordTypeFlags flags;
    flags.fill (1);
    return flags;
}

// Starts from all playing and clears only the given codes, so a test names just the mutes it cares
// about.
ChordTypeFlags muting (std::initializer_list<int> codes)
{
    auto flags = allPlaying();
    for (const int code : codes)
        flags[(size_t) code] = 0;
    return flags;
}

// Both ends are inclusive; if first is greater than last, the list is empty.
std::vector<int> range (int first, int last)
{
    std::vector<int> codes;
    for (int c = first; c <= last; ++c)
        codes.push_back (c);
    return codes;
}

// Clears the union of several code groups, so a group can be combined with single codes such as
// the two cancels.
ChordTypeFlags mutingAll (std::initializer_list<std::vector<int>> groups)
{
    auto flags = allPlaying();
    for (const auto& group : groups)
        for (const int code : group)
            flags[(size_t) code] = 0;
    return flags;
}

// Codes 8 to 18 plus 36: twelve codes, the set the "the 12 minor types" case mutes.
const auto minorCodes = [] {
    auto codes = range (8, 18);
    codes.push_back (36);
    return codes;
}();
// Codes 0 to 7 and 19 to 35: 8 + 17 = 25 codes. Together with the minor codes and the cancels 37
// and 38 they cover all 39 codes.
const auto majorCodes = [] {
    auto codes = range (0, 7);
    for (const int c : range (19, 35))
        codes.push_back (c);
    return codes;
}();

struct SummaryCase
{
    const char* what;
    ChordTypeFlags flags;
    const char* key;
};

// Names each case after its description in the test output.
void PrintTo (const SummaryCase& c, std::ostream* os) { *os << c.what; }

class TypeMuteSummary : public ::testing::TestWithParam<SummaryCase>
{
};
} // namespace

TEST_P (TypeMuteSummary, NamesTheGroupTheMutedTypesForm)
{
    // The key is the name of the group that the muted set exactly forms, or an empty string when
    // no group matches.
    EXPECT_EQ (typeMuteSummaryKey (GetParam().flags), GetParam().key);
}

// Cancel2 alone added to the minor group still gives MinorAndCancels. Near misses give an empty
// key: 11 of the 12 minor codes (36 left playing), everything except 35, and Major plus Minor
// across two groups.
INSTANTIATE_TEST_SUITE_P (
    Sets, TypeMuteSummary,
    ::testing::Values (SummaryCase { "all 39", mutingAll ({ minorCodes, majorCodes, { 37, 38 } }), "All" },
                       SummaryCase { "the 12 minor types", mutingAll ({ minorCodes }), "Minor" },
                       SummaryCase { "minor and Cancel2", mutingAll ({ minorCodes, { 38 } }), "MinorAndCancels" },
                       SummaryCase { "minor and both cancels", mutingAll ({ minorCodes, { 37, 38 } }), "MinorAndCancels" },
                       SummaryCase { "the 25 major types", mutingAll ({ majorCodes }), "Major" },
                       SummaryCase { "major and Cancel", mutingAll ({ majorCodes, { 37 } }), "MajorAndCancels" },
                       SummaryCase { "only Cancel", muting ({ 37 }), "TypeCancel" },
                       SummaryCase { "only Cancel2", muting ({ 38 }), "TypeCancel2" },
                       SummaryCase { "both cancels", muting ({ 37, 38 }), "CancelAndCancel2" },
                       SummaryCase { "Major and Minor alone", muting ({ 0, 8 }), "" },
                       SummaryCase { "11 of the minor types", muting ({ 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 }), "" },
                       SummaryCase { "all but one", mutingAll ({ minorCodes, range (0, 7), range (19, 34), { 37, 38 } }), "" },
                       SummaryCase { "nothing", allPlaying(), "" }));

TEST (MutedChordTypeNames, ListsTheNamesInTheDialogsOrder)
{
    // The names come out in the dialogs' order, not in code order: codes 8 and 0 give "Major,
    // Minor".
    EXPECT_EQ (mutedChordTypeNames (muting ({ 8, 0 })), "Major, Minor");
    // 32 and 33 stand before 30 and 31 in the dialogs.
    EXPECT_EQ (mutedChordTypeNames (muting ({ 30, 33, 38 })), "Sus2(1+2+5), 1 + 8, Cancel2");
    // With nothing muted the list is an empty string, not a placeholder.
    EXPECT_EQ (mutedChordTypeNames (allPlaying()), "");
}

TEST_F (ChordPageTest, TheColumnsHoldTheirControlsAndValueLists)
{
    auto& grid = chord();
    // These are 13 edges for 12 columns, the last being the right edge at 1110. Columns 2 and 3
    // both start at 139, so column 2 has no width.
    const int lefts[] = { 0, 70, 139, 139, 216, 324, 448, 616, 685, 754, 823, 940, 1110 };
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ (grid.columnLeft (c), lefts[c]) << c;

    const auto& headers = grid.getColumnHeaders();
    const char* keys[] = { "Original_Channel", "Playback_Channel", "Chord_Root",  "Chord_Type", "Root_Trans_Rule",
                           "Type_Trans_Rule",  "Root_Mute",        "Type_Mute",   "Root_Limit", "Note_Range",
                           "Retrigger_Rule" };
    // There are 11 headers because the zero-width column 2 has none.
    ASSERT_EQ (headers.size(), 11);
    for (int i = 0; i < 11; ++i)
    {
        // The header index skips column 2: header 2, Chord_Root, takes column 3 and spans 139 to
        // 216, which is the chord root box's width of 77.
        const int column = i < 2 ? i : i + 1;
        EXPECT_EQ (headers[i]->getText(), tr (keys[i])) << keys[i];
        EXPECT_EQ (headers[i]->getBounds(), juce::Rectangle<int> (lefts[column], 56, lefts[column + 1] - lefts[column], 36))
            << keys[i];
    }
    // The translation for the active language puts a line break in this header.
    EXPECT_EQ (headers[3]->getText(), "Chord\nType");

    const int row = 9;
    const int y = grid.rowTop (row);
    EXPECT_EQ (grid.getChordRootBox (row)->getBounds(), juce::Rectangle<int> (139, y, 77, 30));
    EXPECT_EQ (grid.getChordTypeButton (row)->getBounds(), juce::Rectangle<int> (216, y, 108, 30));
    EXPECT_EQ (grid.getTransposeRuleBox (row)->getBounds(), juce::Rectangle<int> (324, y, 124, 30));
    EXPECT_EQ (grid.getTransposeTableBox (row)->getBounds(), juce::Rectangle<int> (448, y, 168, 30));
    // The mute faces are 68 x 29, one pixel narrower than their 69 px column and one shorter than
    // the other cells, while the two root faces share the same bounds.
    EXPECT_EQ (grid.getRootMuteBlank (row)->getBounds(), juce::Rectangle<int> (616, y, 68, 29));
    EXPECT_EQ (grid.getRootMuteMark (row)->getBounds(), juce::Rectangle<int> (616, y, 68, 29));
    EXPECT_EQ (grid.getTypeMuteMark (row)->getBounds(), juce::Rectangle<int> (685, y, 68, 29));
    EXPECT_EQ (grid.getHighKeyBox (row)->getBounds(), juce::Rectangle<int> (754, y, 69, 30));
    EXPECT_EQ (grid.getNoteRangeButton (row)->getBounds(), juce::Rectangle<int> (823, y, 117, 30));
    EXPECT_EQ (grid.getRetriggerBox (row)->getBounds(), juce::Rectangle<int> (940, y, 170, 30));

    // The id of an item is its stored value + 1; rule 2, tables 11-14 and
    // retrigger rule 5 are not offered.
    struct List
    {
        CustomComboBox* box;
        std::vector<juce::String> texts;
    };
    const List lists[] = {
        { grid.getChordRootBox (0), { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" } },
        { grid.getHighKeyBox (0), { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" } },
        { grid.getTransposeRuleBox (0), { "Root Trans", "Root Fixed" } },
        { grid.getTransposeTableBox (0),
          { "By Pass", "Melody", "Chord", "Melodic Minor", "Melodic Minor 5th", "Harmonic Minor", "Harmonic Minor 5th",
            "Natural Minor", "Natural Minor 5th", "Dorian", "Dorian 5th" } },
        { grid.getRetriggerBox (0), { "Stop", "Pitch shift", "Pitch shift to root", "Retrigger", "Retrigger to root" } },
    };
    for (const auto& list : lists)
    {
        // Every box holds exactly the listed items, with ids 1 to n in list order.
        ASSERT_EQ (list.box->getNumItems(), (int) list.texts.size());
        for (int i = 0; i < (int) list.texts.size(); ++i)
        {
            EXPECT_EQ (list.box->getItemText (i), list.texts[(size_t) i]);
            EXPECT_EQ (list.box->getItemId (i), i + 1);
        }
    }
    // The box keeps its translation keys, one per item, so its texts can be rebuilt when the
    // language changes.
    EXPECT_EQ (grid.getRetriggerBox (0)->itemKeys.size(), 5u) << "the translated lists follow the language";
}

TEST_F (ChordPageTest, BeforeTheFirstStyleTheCellsShowPlaceholdersAndNothingReacts)
{
    auto& grid = chord();
    // With no style loaded, the cells show placeholder texts instead of values.
    EXPECT_EQ (grid.getChordTypeButton (0)->getText(), "xx");
    EXPECT_EQ (grid.getNoteRangeButton (15)->getText(), "x-x");
    // Before any data both root faces are visible at once.
    EXPECT_TRUE (grid.getRootMuteBlank (3)->isVisible());
    EXPECT_TRUE (grid.getRootMuteMark (3)->isVisible());

    // A click on a cell, on Reset, and a box change made with notification all do nothing without
    // a style: no overlay, no alert and no modified flag.
    click (*grid.getChordTypeButton (0));
    click (*grid.getResetButton());
    grid.getRetriggerBox (0)->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (overlays().empty());
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
    EXPECT_FALSE (styleModified);
}

TEST_F (ChordPageTest, ShowsTheSectionsChordTableSettings)
{
    // The lambda edits Main A's first channel before the page shows it.
    openStyle ({ "Intro A", "Main A", "Ending A" }, [] (StyleData& style) {
        auto& c = *style.findSection ("Main A")->channels[0];
        c.sourceRoot = 3;
        c.sourceChordType = 31;
        // Traced through the expectations below: rule 1 shows id 2, table 9 shows Dorian, high key
        // 7 shows G, notes 24 to 103 show C1-G7, and retrigger 4 shows Retrigger to root.
        c.middleRange = { 1, 9, 0, 7, 24, 103, 4 };
        c.rootFlags.fill (1);
        // Root indices 0, 3 and 7 stand for C, Eb and G, as the tooltip below shows.
        c.rootFlags[0] = c.rootFlags[3] = c.rootFlags[7] = 0;
        c.chordTypeFlags.fill (1);
        for (const int code : minorCodes)
            c.chordTypeFlags[(size_t) code] = 0;
    });
    show ("Main A");
    auto& grid = chord();
    // Source root 3 is shown as Eb, counting from C at 0.
    EXPECT_EQ (grid.getChordRootBox (0)->getText(), "Eb");
    EXPECT_EQ (grid.getChordTypeButton (0)->getText(), "1 + 5");
    EXPECT_EQ (grid.getTransposeRuleBox (0)->getSelectedId(), 2);
    EXPECT_EQ (grid.getTransposeTableBox (0)->getText(), "Dorian");
    EXPECT_EQ (grid.getHighKeyBox (0)->getText(), "G");
    EXPECT_EQ (grid.getNoteRangeButton (0)->getText(), "C1-G7");
    EXPECT_EQ (grid.getRetriggerBox (0)->getText(), "Retrigger to root");

    // Roots C, Eb and G muted: the mark with their names.
    EXPECT_TRUE (grid.getRootMuteMark (0)->isVisible());
    EXPECT_FALSE (grid.getRootMuteBlank (0)->isVisible());
    EXPECT_EQ (grid.getRootMuteMark (0)->getTooltip(), "C, Eb, G");
    // The minor group muted: the mark with the group's name.
    EXPECT_TRUE (grid.getTypeMuteMark (0)->isVisible());
    EXPECT_FALSE (grid.getTypeMuteBlank (0)->isVisible());
    EXPECT_EQ (grid.getTypeMuteMark (0)->getTooltip(), tr ("Minor"));
    // The tooltip keeps its translation key, which is what lets a language change translate it
    // again.
    EXPECT_EQ (grid.getTypeMuteMark (0)->getTooltipKey(), "Minor");

    // A channel that plays on every root and type: the blank faces.
    auto& open = channel ("Main A", 5);
    open.rootFlags.fill (1);
    open.chordTypeFlags.fill (1);
    // A set no group names: its types by name, as plain text.
    auto& mixed = channel ("Main A", 6);
    mixed.chordTypeFlags = muting ({ 0, 8 });
    // A chord type past the 37 sources shows nothing.
    channel ("Main A", 7).sourceChordType = 37;
    grid.refreshView();
    EXPECT_FALSE (grid.getRootMuteMark (5)->isVisible());
    EXPECT_TRUE (grid.getRootMuteBlank (5)->isVisible());
    EXPECT_FALSE (grid.getTypeMuteMark (5)->isVisible());
    EXPECT_TRUE (grid.getTypeMuteBlank (5)->isVisible());
    // A blank face still carries a tooltip: the translation of "Empty".
    EXPECT_EQ (grid.getTypeMuteBlank (5)->getTooltip(), tr ("Empty"));
    EXPECT_EQ (grid.getTypeMuteMark (6)->getTooltip(), "Major, Minor");
    // A list of names has no key, so a language change leaves it as it is.
    EXPECT_EQ (grid.getTypeMuteMark (6)->getTooltipKey(), "") << "not translated again";
    EXPECT_NE (grid.getTypeMuteMark (6)->getTooltip(), tr ("")) << "never \"unknown\"";
    EXPECT_EQ (grid.getChordTypeButton (7)->getText(), "");

    // Back in another language, the group's tooltip is translated anew.
    language.set (2);
    grid.refreshView();
    EXPECT_EQ (grid.getTypeMuteMark (0)->getTooltip(), tr ("Minor"));
    EXPECT_EQ (grid.getTypeMuteMark (6)->getTooltip(), "Major, Minor");
}

TEST_F (ChordPageTest, StoredValuesTheBoxesDoNotOfferAreKept)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    auto& grid = chord();
    // The boxes show Intro A's values first.
    auto& intro = channel ("Intro A", 2).middleRange;
    intro.rule = 1;
    intro.table = 4;
    intro.retrigger = 3;
    channel ("Intro A", 2).sourceRoot = 5;
    intro.highKey = 9;
    grid.refreshView();
    settle();

    struct Case
    {
        const char* what;
        std::function<void (ChannelInfo&)> store;
        std::function<int (const ChannelInfo&)> read;
        CustomComboBox* box;
        int shownId;
        int stored;
    };
    const Case cases[] = {
        { "rule 2", [] (ChannelInfo& c) { c.middleRange.rule = 2; }, [] (const ChannelInfo& c) { return c.middleRange.rule; },
          grid.getTransposeRuleBox (2), 2, 2 },
        { "table 11", [] (ChannelInfo& c) { c.middleRange.table = 11; },
          [] (const ChannelInfo& c) { return c.middleRange.table; }, grid.getTransposeTableBox (2), 5, 11 },
        { "table 14", [] (ChannelInfo& c) { c.middleRange.table = 14; },
          [] (const ChannelInfo& c) { return c.middleRange.table; }, grid.getTransposeTableBox (2), 5, 14 },
        { "retrigger 5", [] (ChannelInfo& c) { c.middleRange.retrigger = 5; },
          [] (const ChannelInfo& c) { return c.middleRange.retrigger; }, grid.getRetriggerBox (2), 4, 5 },
        { "root 12", [] (ChannelInfo& c) { c.sourceRoot = 12; }, [] (const ChannelInfo& c) { return c.sourceRoot; },
          grid.getChordRootBox (2), 6, 12 },
        { "root limit 200", [] (ChannelInfo& c) { c.middleRange.highKey = 200; },
          [] (const ChannelInfo& c) { return (int) c.middleRange.highKey; }, grid.getHighKeyBox (2), 10, 200 },
    };
    // Each case shows Intro A, stores a value no box item offers into Main A, then shows Main A.
    // The box keeps Intro A's entry, and it must not write that entry back over the stored value.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        show ("Intro A");
        c.store (channel ("Main A", 2));
        styleModified = false;
        show ("Main A");
        EXPECT_EQ (c.box->getSelectedId(), c.shownId) << "the box keeps what it showed";
        EXPECT_EQ (c.read (channel ("Main A", 2)), c.stored);
    }
}

TEST_F (ChordPageTest, AChoiceIsStoredInTheMiddleRangeAndFlagsTheStyle)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    auto& grid = chord();
    show ("Main A");
    auto& c = channel ("Main A", 4);
    // The low and high ranges are captured so the test can show that only the middle range is
    // written.
    const auto low = c.lowRange, high = c.highRange;
    const auto intro = channel ("Intro A", 4).middleRange;

    struct Case
    {
        CustomComboBox* box;
        int id;
        std::function<int()> stored;
    };
    const Case cases[] = {
        { grid.getRetriggerBox (4), 3, [&c] { return c.middleRange.retrigger; } }, // "Pitch shift to root"
        { grid.getChordRootBox (4), 12, [&c] { return c.sourceRoot; } },
        { grid.getTransposeRuleBox (4), 2, [&c] { return c.middleRange.rule; } },
        { grid.getTransposeTableBox (4), 11, [&c] { return c.middleRange.table; } },
        { grid.getHighKeyBox (4), 4, [&c] { return (int) c.middleRange.highKey; } },
    };
    for (const auto& one : cases)
    {
        styleModified = false;
        // Another value first, so the choice is a change.
        one.box->setSelectedId (one.id == 1 ? 2 : 1, juce::sendNotificationSync);
        one.box->setSelectedId (one.id, juce::sendNotificationSync);
        // The stored value is the id minus one; for example table id 11 stores 10 (Dorian 5th) and
        // high key id 4 stores 3.
        EXPECT_EQ (one.stored(), one.id - 1);
        EXPECT_TRUE (styleModified);
    }
    EXPECT_EQ (grid.getRetriggerBox (4)->getText(), "Pitch shift to root");
    EXPECT_EQ (c.lowRange, low) << "only the middle range changes";
    EXPECT_EQ (c.highRange, high);
    EXPECT_EQ (channel ("Intro A", 4).middleRange, intro) << "only the section shown";
}

TEST_F (ChordPageTest, ShowingASectionWithOtherValuesMarksTheStyleModified)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    // Main A's table differs from the value the boxes hold after Intro A, so showing Main A
    // changes a box.
    channel ("Main A", 1).middleRange.table = 7;
    show ("Intro A");
    styleModified = false;

    // Same values as shown: no box changes, nothing flagged.
    show ("Ending A");
    EXPECT_FALSE (styleModified);
    // A box whose entry changes notifies the page, which stores the same value.
    show ("Main A");
    EXPECT_TRUE (styleModified);
    // The box notifies and the page stores the value the box now shows, which is the 7 already
    // there, yet the style is still marked modified.
    EXPECT_EQ (channel ("Main A", 1).middleRange.table, 7);
}

// --- Chord-table files ----------------------------------------------------------------

TEST_F (ChordPageTest, SaveProposesTheStylesNameInTheChordTableFolder)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    const auto scpFolder = dir.child ("tables");
    ASSERT_TRUE (scpFolder.createDirectory());
    // Saving starts in this folder and proposes the style's name with the .scp extension; the
    // style openStyle loads without a name gives Pop.scp.
    setStyScpFolder (scpFolder.getFullPathName());
    const auto target = scpFolder.getChildFile ("Mine.scp");

    // Answers the next file chooser with the given file and records each request it receives.
    ChooserStandIn chooser;
    chooser.answer (target);
    styleModified = false;
    click (*chord().getSaveButton());
    ASSERT_EQ (chooser.requests.size(), 1u);
    const auto& request = chooser.requests[0];
    EXPECT_EQ (request.start, scpFolder.getChildFile ("Pop.scp"));
    EXPECT_EQ (request.title, tr ("Save_File"));
    EXPECT_EQ (request.patterns, "*.scp");
    EXPECT_TRUE (request.save);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_FALSE (styleModified) << "saving the tables leaves the style's flag";
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);

    // Cancelled: nothing written.
    chooser.cancel();
    // The earlier file is removed so that a cancelled save shows as no file at all.
    ASSERT_TRUE (target.deleteFile());
    click (*chord().getSaveButton());
    EXPECT_FALSE (target.exists());
}

TEST_F (ChordPageTest, AFailedSaveSaysSo)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    // A file stands where the folder would have to be.
    const auto blocker = dir.child ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    ChooserStandIn chooser;
    chooser.answer (blocker.getChildFile ("Pop.scp"));
    click (*chord().getSaveButton());
    EXPECT_EQ (boxText(), tr ("Error") + ". " + tr ("Save_Failed"));
}

TEST_F (ChordPageTest, ASavedTableLoadsIntoAnotherStyleInTheSectionsItNames)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    auto& edited = channel ("Main A", 3);
    edited.sourceRoot = 7;
    edited.sourceChordType = 30;
    // With the note range 30 to 90 the note button later shows F#1-F#6, since 24 is C1.
    edited.middleRange = { 1, 10, 0, 5, 30, 90, 3 };
    edited.rootFlags.fill (1);
    edited.rootFlags[6] = 0;
    // Muting both cancels gives the CancelAndCancel2 tooltip checked below.
    edited.chordTypeFlags = muting ({ 37, 38 });
    const auto saved = edited;
    const auto table = dir.child ("Pop.scp");
    ChooserStandIn chooser;
    chooser.answer (table);
    click (*chord().getSaveButton());
    ASSERT_TRUE (table.existsAsFile());

    // Another style with Main A and Main B.
    const auto other = openStyle ({ "Intro A", "Main A", "Main B", "Ending A" }, {}, "Other.sty");
    const auto mainB = channel ("Main B", 3);
    show ("Main A");
    styleModified = false;
    // For loading, the chooser starts at the folder itself, not at a proposed file.
    setStyScpFolder (dir.file().getFullPathName());
    chooser.answer (table);
    click (*chord().getLoadButton());
    const auto& request = chooser.requests.back();
    EXPECT_EQ (request.title, tr ("Open_File"));
    EXPECT_EQ (request.patterns, "*.scp");
    EXPECT_FALSE (request.save);
    EXPECT_EQ (request.start, dir.file());

    const auto& loaded = channel ("Main A", 3);
    EXPECT_EQ (loaded.sourceRoot, saved.sourceRoot);
    EXPECT_EQ (loaded.sourceChordType, saved.sourceChordType);
    EXPECT_EQ (loaded.middleRange, saved.middleRange);
    EXPECT_EQ (loaded.rootFlags, saved.rootFlags);
    EXPECT_EQ (loaded.chordTypeFlags, saved.chordTypeFlags);
    // The table was saved from a style with only Intro A, Main A and Ending A, so Main B keeps its
    // own values.
    EXPECT_EQ (channel ("Main B", 3).middleRange, mainB.middleRange) << "a section the file does not name";
    // The page shows what was loaded.
    EXPECT_EQ (chord().getChordTypeButton (3)->getText(), "1 + 8");
    EXPECT_EQ (chord().getNoteRangeButton (3)->getText(), "F#1-F#6");
    EXPECT_TRUE (chord().getTypeMuteMark (3)->isVisible());
    EXPECT_EQ (chord().getTypeMuteMark (3)->getTooltip(), tr ("CancelAndCancel2"));
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
}

TEST_F (ChordPageTest, AnUnreadableOrMissingTableIsReportedAndNothingIsShownAnew)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    const auto garbage = dir.child ("Broken.scp");
    ASSERT_TRUE (garbage.replaceWithText ("no chord table here"));
    const auto folder = dir.child ("Folder.scp");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        juce::File file;
        const char* message;
    };
    // A directory counts as missing even though its name ends in .scp.
    const Case cases[] = { { garbage, "Format_Error" },
                           { dir.child ("Missing.scp"), "File_Not_Exist" },
                           { folder, "File_Not_Exist" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Changed behind the page's back: a refresh would show it.
        channel ("Intro A", 0).sourceChordType = 20;
        ChooserStandIn chooser;
        chooser.answer (c.file);
        click (*chord().getLoadButton());
        EXPECT_EQ (boxText(), tr ("Error") + ". " + tr (c.message));
        EXPECT_NE (chord().getChordTypeButton (0)->getText(), "7 sus4");
        // Closing the alert lets the next case's boxText read the new alert.
        hvtest::closeAllAlertWindows();
    }
}

// --- Reset and copying ----------------------------------------------------------------

TEST_F (ChordPageTest, ResetPutsTheShownSectionBackFromTheFileAndKeepsOtherEdits)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    // This copy holds Main A's channel as it came from the file, before the edits below.
    const auto fromFile = channel ("Main A", 0);
    show ("Main A");
    // Both sections are edited so the test can show that Reset restores only the section shown.
    for (const char* section : { "Main A", "Intro A" })
    {
        auto& c = channel (section, 0);
        c.sourceRoot = 11;
        c.middleRange.noteLow = 40;
        c.rootFlags.fill (0);
    }
    styleModified = false;
    click (*chord().getResetButton());
    settle();

    const auto& reset = channel ("Main A", 0);
    EXPECT_EQ (reset.sourceRoot, fromFile.sourceRoot);
    EXPECT_EQ (reset.middleRange, fromFile.middleRange);
    EXPECT_EQ (reset.rootFlags, fromFile.rootFlags);
    EXPECT_EQ (channel ("Intro A", 0).sourceRoot, 11) << "another section keeps its edit";
    EXPECT_EQ (channel ("Intro A", 0).middleRange.noteLow, 40);
    // The mark's visibility follows the file's flags: it is shown only if the file mutes at least
    // one root.
    const bool rootMuted = std::count (fromFile.rootFlags.begin(), fromFile.rootFlags.end(), 0) > 0;
    EXPECT_EQ (chord().getRootMuteMark (0)->isVisible(), rootMuted) << "the page shows the section again";
    EXPECT_EQ (hvtest::openAlertWindow(), nullptr);
}

TEST_F (ChordPageTest, ResetWithTheFileGoneOrDamagedWarnsAndChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        { "deleted", [] (const juce::File& f) { EXPECT_TRUE (f.deleteFile()); }, "File_Not_Exist" },
        { "damaged", [] (const juce::File& f) { EXPECT_TRUE (f.replaceWithText ("not a style")); }, "Format_Error" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case opens the style fresh and then spoils its file after loading, so only Reset's
        // reread meets the damage.
        const auto path = openStyle ({ "Intro A", "Main A", "Ending A" });
        show ("Main A");
        auto& edited = channel ("Main A", 0);
        edited.sourceRoot = 11;
        edited.middleRange.table = 9;
        edited.chordTypeFlags = muting ({ 2 });
        const auto before = edited;
        c.spoil (juce::File (path));

        click (*chord().getResetButton());
        EXPECT_EQ (boxText(), tr ("Error") + ". " + tr (c.message));
        EXPECT_EQ (edited.sourceRoot, before.sourceRoot);
        EXPECT_EQ (edited.middleRange, before.middleRange);
        EXPECT_EQ (edited.chordTypeFlags, before.chordTypeFlags) << "no built-in tables in place of the user's";
        hvtest::closeAllAlertWindows();
    }
}

TEST_F (ChordPageTest, ApplyingCopiesToTheOtherNamedSectionsOnly)
{
    openStyle ({ "Intro A", "Main A", "Main B", "Main C", "Ending A" });
    show ("Main A");
    auto& source = channel ("Main A", 2);
    source.sourceRoot = 9;
    source.middleRange = { 1, 3, 0, 2, 36, 84, 1 };
    // The destination channel is copied too, not just the chord settings.
    source.destChannel = 12;
    const auto mainA = source;
    const auto mainC = channel ("Main C", 2);
    styleModified = false;

    // Copying directly leaves the source section as it was, skips Main C because it is not named,
    // and does not set the modified flag.
    chord().applySettingsTo ({ "Main A", "Main B" });
    const auto& copied = channel ("Main B", 2);
    EXPECT_EQ (copied.sourceRoot, 9);
    EXPECT_EQ (copied.middleRange, mainA.middleRange);
    EXPECT_EQ (copied.destChannel, 12);
    EXPECT_EQ (channel ("Main A", 2).middleRange, mainA.middleRange);
    EXPECT_EQ (channel ("Main C", 2).middleRange, mainC.middleRange);
    EXPECT_EQ (channel ("Main C", 2).sourceRoot, mainC.sourceRoot);
    EXPECT_FALSE (styleModified);

    // Through the CopyTo button and the dialog's OK: Main A's family.
    channel ("Main A", 2).middleRange.noteHigh = 99;
    click (*chord().getCopyToButton());
    auto* dialog = openDialog<StyleChordApplyWindow>();
    ASSERT_NE (dialog, nullptr);
    click (*dialog->getOkButton());
    EXPECT_EQ (channel ("Main C", 2).middleRange.noteHigh, 99);
    // Intro A lies outside Main A's family, so OK does not reach it.
    EXPECT_NE (channel ("Intro A", 2).middleRange.noteHigh, 99);
}

// --- Dialogs --------------------------------------------------------------------------

TEST_F (ChordPageTest, EachCellOpensItsDialogForItsRow)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    show ("Main A");
    // These notes, 24 to 103, give the note range dialog its title C1-G7.
    channel ("Main A", 6).middleRange.noteLow = 24;
    channel ("Main A", 6).middleRange.noteHigh = 103;
    chord().refreshView();
    auto& grid = chord();

    struct Case
    {
        juce::Button* cell;
        juce::String title;
        std::function<bool()> isOpen;
    };
    const Case cases[] = {
        { grid.getChordTypeButton (6), tr ("Select_Chords"), [this] { return openDialog<StyleChordTypeWindow>() != nullptr; } },
        { grid.getRootMuteBlank (6), tr ("Mute_On_Selected_Roots"),
          [this] { return openDialog<StyleRootMuteWindow>() != nullptr; } },
        { grid.getTypeMuteMark (6), tr ("Mute_On_Selected_Chords"),
          [this] { return openDialog<StyleTypeMuteWindow>() != nullptr; } },
        // Its title follows the range from the start.
        { grid.getNoteRangeButton (6), "C1-G7", [this] { return openDialog<StyleNoteRangeWindow>() != nullptr; } },
    };
    // The case list holds pointers to the cells. After this refresh type 5 is muted and every root
    // plays, so the type mark and the root blank are the visible faces the cases click.
    channel ("Main A", 6).chordTypeFlags = muting ({ 5 });
    channel ("Main A", 6).rootFlags.fill (1);
    chord().refreshView();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        ASSERT_TRUE (c.cell->isVisible());
        click (*c.cell);
        ASSERT_EQ (overlays().size(), 1u);
        EXPECT_TRUE (c.isOpen());
        // Each overlay shows its dialog's title in its title label, and closing it removes the
        // overlay.
        EXPECT_EQ (overlays()[0]->getTitleLabel()->getText(), c.title);
        ASSERT_NE (overlays()[0]->getCloseButton(), nullptr);
        click (*overlays()[0]->getCloseButton());
        EXPECT_TRUE (overlays().empty());
    }
}

TEST_F (ChordPageTest, AnEditInEachDialogSurvivesSavingAndOpeningAgain)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    show ("Main A");
    auto& grid = chord();

    click (*grid.getChordTypeButton (0));
    auto* types = openDialog<StyleChordTypeWindow>();
    ASSERT_NE (types, nullptr);
    styleModified = false;
    // The dialog places codes 32 and 33 before 30 and 31, so button 33 stores code 31, which shows
    // as "1 + 5".
    click (*types->getTypeButton (33)); // "1 + 5"
    click (*types->getOkButton());
    EXPECT_TRUE (styleModified);
    EXPECT_EQ (grid.getChordTypeButton (0)->getText(), "1 + 5");

    // Clicks whichever root face is visible, since only one of the two is shown.
    click (*(grid.getRootMuteMark (0)->isVisible() ? grid.getRootMuteMark (0) : grid.getRootMuteBlank (0)));
    auto* roots = openDialog<StyleRootMuteWindow>();
    ASSERT_NE (roots, nullptr);
    // Every muted root is unmuted first so that, after F# is muted, it is the only muted root.
    for (int root = 0; root < 12; ++root)
        if (roots->getMutedButton (root)->isVisible())
            click (*roots->getMutedButton (root));
    click (*roots->getPlayingButton (6)); // F#
    click (*roots->getOkButton());
    EXPECT_EQ (grid.getRootMuteMark (0)->getTooltip(), "F#");

    click (*(grid.getTypeMuteMark (0)->isVisible() ? grid.getTypeMuteMark (0) : grid.getTypeMuteBlank (0)));
    auto* typeDialog = openDialog<StyleTypeMuteWindow>();
    ASSERT_NE (typeDialog, nullptr);
    click (*typeDialog->getGroupButton (6)); // "Minor & Cancels"
    click (*typeDialog->getOkButton());
    EXPECT_EQ (grid.getTypeMuteMark (0)->getTooltip(), tr ("MinorAndCancels"));

    click (*grid.getNoteRangeButton (0));
    auto* notes = openDialog<StyleNoteRangeWindow>();
    ASSERT_NE (notes, nullptr);
    settle();
    // keyStart and keyEnd turn note numbers into slider values; notes 36 to 96 show C2-C7, since
    // 24 is C1.
    notes->getSlider()->setMinAndMaxValues (notes->keyStart (36), notes->keyEnd (96), juce::sendNotificationSync);
    click (*notes->getOkButton());
    EXPECT_EQ (grid.getNoteRangeButton (0)->getText(), "C2-C7");

    const auto saved = dir.child ("Saved.sty");
    ASSERT_TRUE (page->saveStyle (saved.getFullPathName()));
    ASSERT_TRUE (page->openFile (saved.getFullPathName(), false));
    // Opening runs asynchronously, so the test waits until the page shows its first section before
    // it looks at Main A.
    hvtest::pumpUntil ([this] { return chord().getSectionName() == "Intro A"; });
    show ("Main A");
    const auto& c = channel ("Main A", 0);
    EXPECT_EQ (c.sourceChordType, 31);
    std::array<uint8_t, 12> roots12;
    roots12.fill (1);
    roots12[6] = 0;
    EXPECT_EQ (c.rootFlags, roots12);
    // The Minor & Cancels group mutes the twelve minor codes plus both cancels.
    EXPECT_EQ (c.chordTypeFlags, mutingAll ({ minorCodes, { 37, 38 } }));
    EXPECT_EQ (c.middleRange.noteLow, 36);
    EXPECT_EQ (c.middleRange.noteHigh, 96);
    EXPECT_EQ (grid.getChordTypeButton (0)->getText(), "1 + 5");
    EXPECT_EQ (grid.getNoteRangeButton (0)->getText(), "C2-C7");
    EXPECT_EQ (grid.getRootMuteMark (0)->getTooltip(), "F#");
}

TEST_F (ChordPageTest, DrawsTheGridLines)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    auto& grid = chord();
    grid.setVisible (true);
    const auto picture = hvtest::snapshot (grid);
    const juce::Colour line (0xFF3E3E3E), green (0xFF2D9C64);
    // A point at y 50 lies above the headers, which start at 56, and falls on a line there.
    EXPECT_EQ (picture.getPixelAt (400, 50), line);
    // Row lines show where a cell draws nothing at its top (the chord type's caption).
    EXPECT_EQ (picture.getPixelAt (300, grid.rowTop (3)), line);
    // In the header band, vertical lines lie on the column edges, while x 300 falls inside a
    // column.
    for (const int x : { 70, 139, 216, 616, 940 })
        EXPECT_EQ (picture.getPixelAt (x, 52), line) << x;
    EXPECT_NE (picture.getPixelAt (300, 52), line);
    // A green rule crosses the whole width, at both its left and right ends, between channels 8
    // and 9.
    EXPECT_EQ (picture.getPixelAt (5, 337), green) << "between channels 8 and 9";
    EXPECT_EQ (picture.getPixelAt (1105, 337), green);
}
