// The channel grid of the Style page's second step: its geometry, the channel
// numbers of channels without notes, the playback channels, the base name of
// the style's path and the tool buttons' tooltips.
#include "StylePageRig.h"

#include "style/editor/StyleStep2LayerBase.h"

using namespace stylepage;

namespace
{
// A page built the way the Style page builds it.
struct BuiltPage
{
    // The bounds are set before buildUi, and the section is chosen before the page is shown.
    BuiltPage() : page (nullptr)
    {
        page.setBounds (0, 40, 1110, 580);
        page.buildUi();
        page.setSection ("Intro A");
        page.setVisible (true);
    }
    // The skin is declared before the page, so it is built first and destroyed last, outliving the
    // page.
    hvtest::ScopedSkin skin;
    StyleStep2LayerBase page;
};
} // namespace

TEST (StyleStep2Grid, RowsAreThirtyHighWithAGapAfterChannelEight)
{
    BuiltPage p;
    // Rows are 30 high from y 96: row 7 starts at 96 + 7·30 = 306. Row 8 starts at 338, two pixels
    // below the 336 a plain step would give. Row 15 starts at 338 + 7·30 = 548.
    EXPECT_EQ (p.page.rowTop (0), 96);
    EXPECT_EQ (p.page.rowTop (7), 306);
    EXPECT_EQ (p.page.rowTop (8), 338);
    EXPECT_EQ (p.page.rowTop (15), 548);
    for (int row = 0; row < 16; ++row)
    {
        // Column 0 (channel numbers) spans x 0..70 and the playback column spans x 70..139.
        EXPECT_EQ (p.page.cellBounds (row, 0), juce::Rectangle<int> (0, p.page.rowTop (row), 70, 30)) << row;
        EXPECT_EQ (p.page.getChannelLabel (row)->getBounds(), p.page.cellBounds (row, 0)) << row;
        EXPECT_EQ (p.page.getPlaybackChannelBox (row)->getBounds(), juce::Rectangle<int> (70, p.page.rowTop (row), 69, 30))
            << row;
    }
    // A switch centred in the empty column 2.
    EXPECT_EQ (p.page.centredBounds (0, 2, 36, 22), juce::Rectangle<int> (121, 100, 36, 22));

    const auto& headers = p.page.getColumnHeaders();
    ASSERT_EQ (headers.size(), 2);
    // The headers are 36 high from y 56 and end at 92, four pixels above the first row.
    EXPECT_EQ (headers[0]->getBounds(), juce::Rectangle<int> (0, 56, 70, 36));
    EXPECT_EQ (headers[1]->getBounds(), juce::Rectangle<int> (70, 56, 69, 36));
    EXPECT_EQ (headers[0]->getText(), "Original\nChannel");

    // The four tool buttons are 80 wide, 90 apart, at y 9.
    const std::pair<CustomImageButton*, int> tools[] = { { p.page.getLoadButton(), 750 }, { p.page.getSaveButton(), 840 },
                                                         { p.page.getCopyToButton(), 930 },
                                                         { p.page.getResetButton(), 1020 } };
    for (const auto& [button, x] : tools)
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (x, 9, 80, 32));
    // Eight choices: item 0 reads "09" and item 7 has id 16. The ids thus run 9..16, one above the
    // stored channel value.
    EXPECT_EQ (p.page.getPlaybackChannelBox (0)->getNumItems(), 8);
    EXPECT_EQ (p.page.getPlaybackChannelBox (0)->getItemText (0), "09");
    EXPECT_EQ (p.page.getPlaybackChannelBox (0)->getItemId (7), 16);
}

TEST (StyleStep2Grid, AChannelWithoutNotesIsShownDarkAndStruckThrough)
{
    BuiltPage p;
    auto style = makeStyle ({ "Intro A" }); // notes on channels 1 and 10
    p.page.setStyle (&style, "/s/Pop.sty");

    auto* withNotes = p.page.getChannelLabel (0);
    auto* without = p.page.getChannelLabel (1);
    // Row 0 and row 9 are channels 1 and 10, the two with notes in Intro A.
    EXPECT_TRUE (withNotes->hasNotes);
    EXPECT_FALSE (without->hasNotes);
    EXPECT_TRUE (p.page.getChannelLabel (9)->hasNotes);
    // A channel without notes still shows its two-digit number.
    EXPECT_EQ (without->getText(), "02");

    // The line runs at half height from 10 pixels in on each side: every
    // column between carries a dark pixel there, the columns outside none.
    auto lineAt = [] (const juce::Image& image, int x) {
        // Rows 14 and 15 are the middle of the 30-high label. A pixel there counts as part of the
        // line when it is mostly opaque and its red is within 8 of 0x40.
        for (int y = 14; y <= 15; ++y)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 0x60 && std::abs (p.getRed() - 0x40) < 8)
                return true;
        return false;
    };
    // The line runs from x 10 to x 60 of the 70-wide label. The columns checked inside find it,
    // and x 2, 8, 62 and 68 do not.
    const auto dark = hvtest::snapshot (*without);
    for (const int x : { 11, 20, 35, 50, 58 })
        EXPECT_TRUE (lineAt (dark, x)) << x;
    for (const int x : { 2, 8, 62, 68 })
        EXPECT_FALSE (lineAt (dark, x)) << x;
    // The dark label has no pixel near 0x909090, while the label with notes has more than ten.
    EXPECT_EQ (hvtest::countPixels (dark, dark.getBounds(), juce::Colour (0xFF909090), 8), 0);

    const auto lit = hvtest::snapshot (*withNotes);
    EXPECT_GT (hvtest::countPixels (lit, lit.getBounds(), juce::Colour (0xFF909090), 8), 10);
    for (const int x : { 11, 58 })
        EXPECT_FALSE (lineAt (lit, x)) << "no line";

    // Another section: the labels follow it.
    p.page.setSection ("Main A");
    // Main A is not in this style, so even channel 1 shows without notes.
    EXPECT_FALSE (p.page.getChannelLabel (0)->hasNotes);
}

TEST (StyleStep2Grid, TheBaseNameIsTheFileNameBeforeItsFirstDot)
{
    // A Windows path is split at backslashes too. A file name without a dot ("Ballad") gives an
    // empty base even when a folder name has one, and an empty path gives an empty base.
    const std::pair<const char*, const char*> cases[] = {
        { "/styles/My.Style.sty", "My" },     { "C:\\styles\\My.Style.sty", "My" }, { "/a.b/Ballad", "" },
        { "Pop.sty", "Pop" },                 { "", "" },
    };
    for (const auto& [path, base] : cases)
        EXPECT_EQ (StyleStep2LayerBase::baseNameOf (path), juce::String (base)) << path;

    BuiltPage p;
    auto style = makeStyle ({ "Intro A" });
    p.page.setStyle (&style, "/styles/My.Style.sty");
    EXPECT_EQ (p.page.getBaseName(), "My");
    // The page keeps the full path and derives the base name from its file name.
    EXPECT_EQ (p.page.getStylePath(), "/styles/My.Style.sty");
}

TEST (StyleStep2Grid, APlaybackChannelIsStoredAndFlagsTheStyle)
{
    BuiltPage p;
    auto style = makeStyle ({ "Intro A" });
    auto& channel = *style.findSection ("Intro A")->channels[2];
    channel.destChannel = 9;
    p.page.setStyle (&style, "/s/Pop.sty");
    auto* box = p.page.getPlaybackChannelBox (2);
    // A stored destChannel of 9 selects id 10 in row 2's box.
    EXPECT_EQ (box->getSelectedId(), 10);

    styleModified = false;
    box->setSelectedId (12, juce::sendNotificationSync);
    // Choosing id 12 stores 11 and marks the style as modified.
    EXPECT_EQ (channel.destChannel, 11);
    EXPECT_TRUE (styleModified);
    styleModified = false;

    // A value outside 8..15 leaves the box as it was and is kept.
    channel.destChannel = 3;
    p.page.refreshView();
    EXPECT_EQ (box->getSelectedId(), 12);
    EXPECT_EQ (channel.destChannel, 3);
    EXPECT_FALSE (styleModified);
}

TEST (StyleStep2Grid, WithoutAStyleNothingIsWritten)
{
    BuiltPage p;
    styleModified = false;
    // With no style set, a choice in the box has nothing to write into, and the flag stays clear.
    p.page.getPlaybackChannelBox (0)->setSelectedId (12, juce::sendNotificationSync);
    p.page.refreshView();
    EXPECT_FALSE (styleModified);
    EXPECT_EQ (p.page.getChannelLabel (0)->getText(), "01");
}

TEST (StyleStep2Grid, SwitchesTurnAChannelOnAndOff)
{
    BuiltPage p;
    // The switches are made by their own call after buildUi and are not part of the grid's plain
    // build.
    p.page.createChannelSwitches();
    auto style = makeStyle ({ "Intro A" });
    p.page.setStyle (&style, "/s/Pop.sty");
    auto& channel = *style.findSection ("Intro A")->channels[4];
    styleModified = false;

    // The point is the centre of row 4's switch cell. The on picture is in front there, so it is
    // the one found.
    auto* on = dynamic_cast<CustomImageButton*> (p.page.getComponentAt (p.page.centredBounds (4, 2, 36, 22).getCentre()));
    ASSERT_NE (on, nullptr) << "the on picture lies over the off one";
    click (*on);
    // Clicking on clears extraFlag to 0 and hides the on picture, leaving the off picture under
    // the same point.
    EXPECT_EQ (channel.extraFlag, 0);
    EXPECT_FALSE (on->isVisible());
    EXPECT_TRUE (styleModified);

    auto* off = dynamic_cast<CustomImageButton*> (p.page.getComponentAt (p.page.centredBounds (4, 2, 36, 22).getCentre()));
    ASSERT_NE (off, nullptr);
    click (*off);
    // Clicking off sets extraFlag back to 1 and swaps the pictures again.
    EXPECT_EQ (channel.extraFlag, 1);
    EXPECT_TRUE (on->isVisible());
    EXPECT_FALSE (off->isVisible());
}

TEST (StyleStep2Grid, ToolTipsAndCaptionsFollowTheLanguage)
{
    hvtest::ScopedLanguage language;
    // Language 1 gives the English texts checked first.
    language.set (1);
    BuiltPage p;
    auto* load = p.page.getLoadButton();
    EXPECT_EQ (load->getTooltip(), "Load Pattern");
    EXPECT_EQ (p.page.getResetButton()->getTooltip(), "Reset");

    language.set (2);
    // The page is painted once under language 2 before its texts are read again.
    hvtest::snapshot (p.page);
    EXPECT_EQ (load->getTooltip(), hvtest::tr ("Tooltip_Load"));
    EXPECT_NE (load->getTooltip(), "Load Pattern");
    EXPECT_EQ (p.page.getColumnHeaders()[1]->getText(), hvtest::tr ("Playback_Channel"));
}
