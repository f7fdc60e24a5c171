// Pictures of the Style page's voice page and one-touch page with the built-in
// voice list, and the voice picker each opens, in English and Chinese. Kept in
// HV_SNAPSHOT_DIR when set; each checks a few pixels that only the right
// layout puts there.
#include "StylePageRig.h"

#include "style/editor/StyleOTSLayer.h"
#include "style/editor/StyleVoiceLayer.h"
#include "voice/select/PickerRig.h"

using namespace stylepage;
using hvtest::keepPicture;

namespace
{
class StyleVoicePagesPictures : public StylePageTest, public ::testing::WithParamInterface<int>
{
protected:
    pickerrig::ScopedBuiltInVoiceTable voices;
};

const juce::Colour line (0xFF3E3E3E), green (0xFF2D9C64);
} // namespace

TEST_P (StyleVoicePagesPictures, ShowTheVoicesOfChannelsAndOneTouchSettings)
{
    const int languageIndex = GetParam();
    const juce::String suffix = languageIndex == 1 ? "en" : "cn";
    language.set (languageIndex);

    const auto file = dir.child ("Voices.sty");
    writeContainer (file, { "Intro A", "Main A", "Ending A" });
    ASSERT_TRUE (page->openFile (file.getFullPathName(), false));
    hvtest::pumpUntil ([this] { return page->getVoiceLayer().getSectionName() == "Intro A"; });
    auto shot = [this] { return hvtest::snapshot (*main); };

    click (*page->getNextButton());
    click (*page->getVoiceTab());
    auto& voicePage = page->getVoiceLayer();
    // A different voice on every melodic channel.
    const auto& categories = DeviceVoiceTable::getInstance()->getLists()->presetCategories;
    for (int c = 0; c < 16; ++c)
    {
        auto& channel = *page->getStyle()->findSection ("Intro A")->channels[(size_t) c];
        const auto& list = categories[(size_t) c % categories.size()].voices;
        if (! channel.isDrumPart() && ! list.empty())
            channel.setVoice (list[(size_t) c / 2 % list.size()]->key());
    }
    voicePage.refreshView();
    const auto voiceOrigin = main->getLocalPoint (&voicePage, juce::Point<int>());
    auto picture = shot();
    keepPicture (picture, "style_voice_page_" + suffix + ".png");
    // The green line between channels 8 and 9, the grey column edge at x 323.
    EXPECT_EQ (picture.getPixelAt (voiceOrigin.x + 600, voiceOrigin.y + voicePage.rowTop (8) - 1), green);
    EXPECT_EQ (picture.getPixelAt (voiceOrigin.x + 323, voiceOrigin.y + voicePage.rowTop (3) + 5), line);
    EXPECT_NE (voicePage.getVoiceButton (0)->getText(), "");

    click (*voicePage.getVoiceButton (9));
    ASSERT_NE (openDialog<VoiceSelectWindow>(), nullptr);
    keepPicture (shot(), "style_voice_page_picker_" + suffix + ".png");
    closeOverlayDialog (overlays()[0]);

    click (*page->getNextButton());
    auto& ots = page->getOtsLayer();
    click (*ots.getPanButton (1, 2));
    ots.popoverClosed();
    const auto otsOrigin = main->getLocalPoint (&ots, juce::Point<int>());
    picture = shot();
    keepPicture (picture, "style_ots_page_" + suffix + ".png");
    // Block 1 selected: lighter, with green lines above and below it.
    EXPECT_EQ (picture.getPixelAt (otsOrigin.x + 40, otsOrigin.y + ots.rowTop (1, 0) + 2), juce::Colour (0xFF151515));
    EXPECT_EQ (picture.getPixelAt (otsOrigin.x + 300, otsOrigin.y + ots.rowTop (1, 0) - 2), green);
    EXPECT_EQ (picture.getPixelAt (otsOrigin.x + 300, otsOrigin.y + ots.rowTop (2, 0) - 2), green);
    EXPECT_EQ (picture.getPixelAt (otsOrigin.x + 300, otsOrigin.y + ots.rowTop (3, 0) - 2), line);

    click (*ots.getVolumeButton (2, 1));
    keepPicture (shot(), "style_ots_page_popover_" + suffix + ".png");
    ots.popoverClosed();

    click (*ots.getVoiceButton (0, 0));
    ASSERT_NE (openDialog<VoiceSelectWindow>(), nullptr);
    keepPicture (shot(), "style_ots_page_picker_" + suffix + ".png");
    closeOverlayDialog (overlays()[0]);
}

INSTANTIATE_TEST_SUITE_P (Languages, StyleVoicePagesPictures, ::testing::Values (1, 2),
                          [] (const auto& info) { return info.param == 1 ? std::string ("English") : std::string ("Chinese"); });
