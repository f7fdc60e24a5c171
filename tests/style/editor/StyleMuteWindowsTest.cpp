// The root-mute and type-mute dialogs: pairs of buttons that swap when
// clicked, the group buttons of the type dialog, and OK writing every flag
// while Cancel and the close button write none.
#include "StyleChordPageRig.h"

using namespace stylepage;

namespace
{
struct Recorder : StyleRootMuteDelegate, StyleTypeMuteDelegate
{
    void rootMuteChanged() override { ++rootCalls; }
    void typeMuteChanged() override { ++typeCalls; }
    int rootCalls = 0, typeCalls = 0;
};

// Clicks the visible button of a pair.
void clickPair (StyleMuteWindowBase& dialog, int position)
{
    // Clicks whichever button of the pair is visible; since a click swaps the pair, each call
    // flips the position between muted and playing.
    auto* muted = dialog.getMutedButton (position);
    click (*(muted->isVisible() ? muted : dialog.getPlayingButton (position)));
}

bool showsMuted (const StyleMuteWindowBase& dialog, int position)
{
    // True when the muted button shows; the check fails the test unless exactly one button of the
    // pair is visible.
    const bool muted = dialog.getMutedButton (position)->isVisible();
    EXPECT_NE (muted, dialog.getPlayingButton (position)->isVisible()) << "one of the pair shows";
    return muted;
}

// Dialogs on channel 3 of Main B of a new document, outside any overlay.
struct LooseDialogs
{
    // Every root and chord-type flag starts at 1 (playing). The constructor does not load the
    // channel, so a test can edit flags first and then call setChannel.
    LooseDialogs()
    {
        channel().rootFlags.fill (1);
        channel().chordTypeFlags.fill (1);
        roots.buildContent();
        roots.setDelegate (&recorder);
        types.buildContent();
        types.setDelegate (&recorder);
    }
    // Looks the section up again on each call, so reads and writes always reach the stored
    // channel, never a copy.
    ChannelInfo& channel() { return *style.findSection ("Main B")->channels[3]; }
    // Loads both dialogs from the stored flags; calling it again after an OK re-reads what OK
    // wrote.
    void setChannel()
    {
        roots.setChannel (&style, "Main B", 3);
        types.setChannel (&style, "Main B", 3);
    }

    hvtest::ScopedSkin skin;
    StyleData style;
    Recorder recorder;
    StyleRootMuteWindow roots { nullptr };
    StyleTypeMuteWindow types { nullptr };
};

// One group button: its index, the translation key its caption must match, and the chord-type
// codes that button should leave muted (all others playing).
struct GroupCase
{
    int button;
    const char* key;
    std::vector<int> muted;
};

// Names each parameterised case by its key in test output.
void PrintTo (const GroupCase& c, std::ostream* os) { *os << c.key; }

class TypeMuteGroups : public ::testing::TestWithParam<GroupCase>
{
};

// Expands inclusive ranges in order; { { 0, 7 }, { 19, 35 } } gives 0 to 7 and then 19 to 35, 25
// codes.
std::vector<int> codes (std::initializer_list<std::pair<int, int>> spans)
{
    std::vector<int> out;
    for (const auto& [first, last] : spans)
        for (int c = first; c <= last; ++c)
            out.push_back (c);
    return out;
}
} // namespace

TEST (StyleRootMuteWindow, TwelveRootPairsAndTheDialogButtons)
{
    LooseDialogs d;
    d.setChannel();
    EXPECT_EQ (d.roots.getWidth(), 800);
    EXPECT_EQ (d.roots.getHeight(), 465);
    ASSERT_EQ (d.roots.getPairCount(), 12);
    // Pairs sit five to a row, 150 apart across and 100 down: position 11 is row 2, column 1, so x
    // = 45 + 150 = 195 and y = 54 + 200 = 254. The muted and playing buttons share these bounds
    // and stack on each other.
    const std::pair<int, juce::Rectangle<int>> places[] = { { 0, { 45, 54, 100, 50 } },
                                                             { 4, { 645, 54, 100, 50 } },
                                                             { 5, { 45, 154, 100, 50 } },
                                                             { 11, { 195, 254, 100, 50 } } };
    for (const auto& [c, bounds] : places)
    {
        EXPECT_EQ (d.roots.getMutedButton (c)->getBounds(), bounds) << c;
        EXPECT_EQ (d.roots.getPlayingButton (c)->getBounds(), bounds) << c;
    }
    EXPECT_EQ (d.roots.getPlayingButton (3)->getText(), "Eb");
    EXPECT_EQ (d.roots.getMutedButton (6)->getText(), "F#");
    EXPECT_EQ (d.roots.getOkButton()->getBounds(), juce::Rectangle<int> (470, 385, 180, 40));
    EXPECT_EQ (d.roots.getCancelButton()->getBounds(), juce::Rectangle<int> (150, 385, 180, 40));
}

TEST (StyleRootMuteWindow, FSharpMutedThenOkStoresItAlone)
{
    LooseDialogs d;
    d.setChannel();
    for (int c = 0; c < 12; ++c)
        EXPECT_FALSE (showsMuted (d.roots, c)) << c;

    // Muting changes only the dialog's own copy, read through getFlag; the channel stays 1 until
    // OK.
    clickPair (d.roots, 6);
    EXPECT_TRUE (showsMuted (d.roots, 6));
    EXPECT_EQ (d.roots.getFlag (6), 0);
    EXPECT_EQ (d.channel().rootFlags[6], 1) << "nothing written before OK";

    // OK writes all twelve bytes and calls the delegate once.
    click (*d.roots.getOkButton());
    std::array<uint8_t, 12> expected;
    expected.fill (1);
    expected[6] = 0;
    EXPECT_EQ (d.channel().rootFlags, expected);
    EXPECT_EQ (d.recorder.rootCalls, 1);
}

TEST (StyleRootMuteWindow, OkWithoutAChangeStillWritesAndKeepsOddBytesUntouched)
{
    LooseDialogs d;
    d.channel().rootFlags[2] = 0;
    // A nonzero byte other than 1 shows as playing.
    d.channel().rootFlags[9] = 7; // not 0: plays
    d.setChannel();
    EXPECT_TRUE (showsMuted (d.roots, 2));
    EXPECT_FALSE (showsMuted (d.roots, 9));

    // Changed behind the dialog: OK writes what the dialog holds.
    d.channel().rootFlags[4] = 0;
    click (*d.roots.getOkButton());
    EXPECT_EQ (d.channel().rootFlags[4], 1);
    EXPECT_EQ (d.channel().rootFlags[2], 0);
    EXPECT_EQ (d.channel().rootFlags[9], 7);
    EXPECT_EQ (d.recorder.rootCalls, 1);

    // A touched pair writes 0 or 1.
    d.setChannel();
    // Two clicks bring the pair back to playing, and a touched pair is written as plain 1, not the
    // old 7.
    clickPair (d.roots, 9);
    clickPair (d.roots, 9);
    click (*d.roots.getOkButton());
    EXPECT_EQ (d.channel().rootFlags[9], 1);
}

TEST (StyleTypeMuteWindow, GroupButtonsInARowAndTypePairsInDisplayOrder)
{
    LooseDialogs d;
    d.setChannel();
    EXPECT_EQ (d.types.getWidth(), 800);
    EXPECT_EQ (d.types.getHeight(), 520);
    // The first five group buttons are 78 wide at a step of 86; the last three are 112 wide at a
    // step of 120.
    const int xs[] = { 8, 94, 180, 266, 352, 438, 558, 678 };
    for (int g = 0; g < 8; ++g)
        EXPECT_EQ (d.types.getGroupButton (g)->getBounds(), juce::Rectangle<int> (xs[g], 10, g < 5 ? 78 : 112, 30)) << g;
    EXPECT_EQ (d.types.getGroupButton (5)->getText(), hvtest::tr ("MajorAndCancels"));
    EXPECT_EQ (d.types.getGroupButton (0)->getTooltip(), hvtest::tr ("All_Tooltip"));
    EXPECT_EQ (d.types.getGroupButton (0)->getTooltipKey(), "All_Tooltip");
    // The tooltip is empty for group 2 while groups 0 and 7 have keys.
    EXPECT_EQ (d.types.getGroupButton (2)->getTooltip(), "") << "Major has none";
    EXPECT_EQ (d.types.getGroupButton (7)->getTooltipKey(), "CancelAndCancel2_Tooltip");

    ASSERT_EQ (d.types.getPairCount(), 39);
    // Type pairs sit five to a row, 155 apart across and 50 down: position 32 is row 6, column 2,
    // at x = 15 + 310 = 325, y = 55 + 300 = 355. The captions checked are on the muted buttons.
    const std::tuple<int, juce::Rectangle<int>, const char*> places[] = {
        { 0, { 15, 55, 140, 40 }, "Major" },      { 30, { 15, 355, 140, 40 }, "Sus4" },
        { 32, { 325, 355, 140, 40 }, "1 + 8" },   { 37, { 325, 405, 140, 40 }, "Cancel" },
        { 38, { 480, 405, 140, 40 }, "Cancel2" },
    };
    for (const auto& [p, bounds, caption] : places)
    {
        EXPECT_EQ (d.types.getPlayingButton (p)->getBounds(), bounds) << p;
        EXPECT_EQ (d.types.getMutedButton (p)->getText(), caption) << p;
    }
    EXPECT_EQ (d.types.getOkButton()->getBounds(), juce::Rectangle<int> (470, 464, 180, 40));

    // The separator under the group buttons.
    const auto picture = hvtest::snapshot (d.types);
    EXPECT_EQ (picture.getPixelAt (400, 46), juce::Colour (0xFF3E3E3E));
}

TEST (StyleTypeMuteWindow, APairStandsForTheCodeShownThere)
{
    LooseDialogs d;
    // Positions and codes differ through the display order: code 31 shows at position 33, and code
    // 32 shows at position 30.
    d.channel().chordTypeFlags[31] = 0; // "1 + 5", shown at position 33
    d.setChannel();
    EXPECT_TRUE (showsMuted (d.types, 33));
    EXPECT_FALSE (showsMuted (d.types, 31));
    // Clicking a position changes the flag of the code shown there, not the flag with the
    // position's number.
    clickPair (d.types, 30); // "Sus4", code 32
    EXPECT_EQ (d.types.getFlag (32), 0);
    click (*d.types.getOkButton());
    EXPECT_EQ (d.channel().chordTypeFlags[32], 0);
    EXPECT_EQ (d.channel().chordTypeFlags[31], 0);
    EXPECT_EQ (d.channel().chordTypeFlags[30], 1);
    EXPECT_EQ (d.recorder.typeCalls, 1);
}

TEST_P (TypeMuteGroups, MuteTheGroupTheyName)
{
    const auto& c = GetParam();
    LooseDialogs d;
    // Code 3 is muted beforehand, so the Empty and TypeCancel cases show that a group button sets
    // every flag, including ones it leaves playing.
    d.channel().chordTypeFlags[3] = 0;
    d.setChannel();
    ASSERT_EQ (d.types.getGroupButton (c.button)->getText(), hvtest::tr (c.key));
    click (*d.types.getGroupButton (c.button));
    for (int code = 0; code < 39; ++code)
    {
        const bool muted = std::find (c.muted.begin(), c.muted.end(), code) != c.muted.end();
        EXPECT_EQ (d.types.getFlag (code), muted ? 0 : 1) << code;
    }
    for (int p = 0; p < 39; ++p)
        EXPECT_EQ (showsMuted (d.types, p), d.types.getFlag (chordTypeDisplayOrder[(size_t) p]) == 0) << p;

    // OK copies all 39 dialog flags to the channel with a single delegate call.
    click (*d.types.getOkButton());
    for (int code = 0; code < 39; ++code)
        EXPECT_EQ (d.channel().chordTypeFlags[(size_t) code], d.types.getFlag (code)) << code;
    EXPECT_EQ (d.recorder.typeCalls, 1);
}

INSTANTIATE_TEST_SUITE_P (
    Groups, TypeMuteGroups,
    ::testing::Values (GroupCase { 0, "All", codes ({ { 0, 38 } }) }, GroupCase { 1, "Empty", {} },
                       GroupCase { 2, "Major", codes ({ { 0, 7 }, { 19, 35 } }) },
                       GroupCase { 3, "Minor", codes ({ { 8, 18 }, { 36, 36 } }) },
                       GroupCase { 4, "TypeCancel", { 37 } },
                       GroupCase { 5, "MajorAndCancels", codes ({ { 0, 7 }, { 19, 35 }, { 37, 38 } }) },
                       GroupCase { 6, "MinorAndCancels", codes ({ { 8, 18 }, { 36, 38 } }) },
                       GroupCase { 7, "CancelAndCancel2", { 37, 38 } }));

TEST_F (ChordPageTest, AGroupButtonThenCancelOrCloseChangesNothing)
{
    openStyle ({ "Intro A", "Main A", "Ending A" });
    show ("Main A");
    auto& c = channel ("Main A", 1);
    c.chordTypeFlags.fill (1);
    // With one type muted and every root playing, the page shows a type mark and a root blank for
    // channel 1, and the test opens each dialog from those.
    c.chordTypeFlags[5] = 0;
    c.rootFlags.fill (1);
    // Refreshes the page so its cells match the flags edited directly above.
    chord().refreshView();
    const auto types = c.chordTypeFlags;
    const auto roots = c.rootFlags;

    // Runs once dismissing with Cancel and once with the overlay's close button; each run changes
    // flags in both dialogs and then discards them.
    for (const bool useClose : { false, true })
    {
        SCOPED_TRACE (useClose ? "close button" : "Cancel");
        // Reset on each pass so the second pass cannot pass on the first pass's result.
        styleModified = false;
        click (*chord().getTypeMuteMark (1));
        auto* typeDialog = openDialog<StyleTypeMuteWindow>();
        ASSERT_NE (typeDialog, nullptr);
        click (*typeDialog->getGroupButton (0)); // "All"
        click (useClose ? *overlays()[0]->getCloseButton() : *typeDialog->getCancelButton());
        EXPECT_TRUE (overlays().empty());

        click (*chord().getRootMuteBlank (1));
        auto* rootDialog = openDialog<StyleRootMuteWindow>();
        ASSERT_NE (rootDialog, nullptr);
        clickPair (*rootDialog, 0);
        click (useClose ? *overlays()[0]->getCloseButton() : *rootDialog->getCancelButton());
        EXPECT_TRUE (overlays().empty());

        EXPECT_EQ (c.chordTypeFlags, types);
        EXPECT_EQ (c.rootFlags, roots);
        EXPECT_FALSE (styleModified);
    }

    // OK through the page: the cell follows and the style is flagged.
    click (*chord().getRootMuteBlank (1));
    auto* rootDialog = openDialog<StyleRootMuteWindow>();
    ASSERT_NE (rootDialog, nullptr);
    // Mutes C, Eb and G, positions 0, 3 and 7.
    clickPair (*rootDialog, 0);
    clickPair (*rootDialog, 3);
    clickPair (*rootDialog, 7);
    click (*rootDialog->getOkButton());
    EXPECT_TRUE (styleModified);
    EXPECT_TRUE (chord().getRootMuteMark (1)->isVisible());
    // The tooltip lists the muted roots in position order, joined by ", ".
    EXPECT_EQ (chord().getRootMuteMark (1)->getTooltip(), "C, Eb, G");
}
