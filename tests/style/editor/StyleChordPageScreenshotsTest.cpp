// Pictures of the chord-table page with a style loaded and of its four
// dialogs as the main window shows them, in English and Chinese. Kept in
// HV_SNAPSHOT_DIR when set; each also checks a few pixels that only the right
// layout puts there.
#include "StyleChordPageRig.h"

using namespace stylepage;
using hvtest::keepPicture;

namespace
{
class ChordPagePictures : public ChordPageTest, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P (ChordPagePictures, ShowThePageAndItsDialogs)
{
    const int languageIndex = GetParam();
    const juce::String suffix = languageIndex == 1 ? "en" : "cn";
    language.set (languageIndex);

    openStyle ({ "Intro A", "Main A", "Main B", "Ending A" }, [] (StyleData& style) {
        auto& c = *style.findSection ("Main A")->channels[0];
        c.rootFlags.fill (1);
        c.rootFlags[0] = c.rootFlags[3] = c.rootFlags[7] = 0;
        c.sourceChordType = 31;
        c.middleRange.noteLow = 24;
        c.middleRange.noteHigh = 103;
    });
    click (*page->getNextButton());
    // Main A through the section box, as a user picks it.
    page->getSectionBox()->setSelectedId (4, juce::sendNotificationSync);
    settle();
    ASSERT_EQ (chord().getSectionName(), "Main A");

    const auto origin = page->getPosition() + chord().getPosition();
    auto shot = [this] { return hvtest::snapshot (*main); };
    auto picture = shot();
    keepPicture (picture, "style_chord_page_" + suffix + ".png");
    // The green line between channels 8 and 9, and a grid line under the captions.
    EXPECT_EQ (picture.getPixelAt (origin.x + 5, origin.y + 337), juce::Colour (0xFF2D9C64));
    EXPECT_EQ (picture.getPixelAt (origin.x + 400, origin.y + 50), juce::Colour (0xFF3E3E3E));

    // Each dialog stands centred in the overlay: content top = (640 - height) / 2 + 40.
    struct Dialog
    {
        const char* name;
        std::function<juce::Button*()> cell;
        juce::Point<int> topLeft;
    };
    auto visibleOf = [] (juce::Button* a, juce::Button* b) { return a->isVisible() ? a : b; };
    const Dialog dialogs[] = {
        { "chord_type", [this] { return chord().getChordTypeButton (0); }, { 240, 127 } },
        { "root_mute", [this] { return chord().getRootMuteMark (0); }, { 240, 127 } },
        { "type_mute", [&] { return visibleOf (chord().getTypeMuteMark (2), chord().getTypeMuteBlank (2)); }, { 240, 100 } },
        { "note_range", [this] { return chord().getNoteRangeButton (0); }, { 4, 160 } },
    };
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE (d.name);
        click (*d.cell());
        settle();
        ASSERT_EQ (overlays().size(), 1u);
        auto* content = overlays()[0]->getContent();
        EXPECT_EQ (content->getParentComponent()->getLocalPoint (content, juce::Point<int>()), d.topLeft);
        keepPicture (shot(), juce::String ("style_") + d.name + "_dialog_" + suffix + ".png");
        closeOverlayDialog (overlays()[0]);
    }
}

INSTANTIATE_TEST_SUITE_P (Languages, ChordPagePictures, ::testing::Values (1, 2),
                          [] (const auto& info) { return info.param == 1 ? std::string ("English") : std::string ("Chinese"); });
