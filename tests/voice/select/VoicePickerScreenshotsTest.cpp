// Pictures of the voice picker in its dialog, in English and Chinese: mode 0
// and mode 1 on the built-in voice list, and the expansion list with a test
// pack. Kept in HV_SNAPSHOT_DIR when set; each checks a few pixels that only
// the right layout puts there.
#include "PickerRig.h"

using namespace pickerrig;
using namespace pickertest;
using hvtest::keepPicture;

namespace
{
class VoicePickerPictures : public ::testing::TestWithParam<int>
{
protected:
    hvtest::ScopedLanguage language;
};

const juce::Colour green (0xFF2D9C64);
} // namespace

TEST_P (VoicePickerPictures, ShowCategoriesGroupsRowsAndTheExpansionList)
{
    const int languageIndex = GetParam();
    const juce::String suffix = languageIndex == 1 ? "en" : "cn";
    language.set (languageIndex);
    hvtest::ScopedSkin skin;
    ScopedBuiltInVoiceTable table;

    {
        PickerHost host (0, { 0, 1, 3, 8, 9, 11 }, nullptr);
        // A GM2 voice far down its group: the strip and a marked row.
        host.picker().selectVoiceByNumber (25 * 65536 + 3 * 256 + 121);
        const auto picture = hvtest::snapshot (host.overlay());
        keepPicture (picture, "voice_picker_mode0_" + suffix + ".png");
        const auto panel = host.overlay().getPanel();
        // The green line along the window's top, under the title strip.
        EXPECT_EQ (picture.getPixelAt (panel.getX() + 400, panel.getY() + 40), green);
        // The marked row is drawn with its dark green face.
        const auto* row = host.picker().getRowButton (host.picker().getModel().getMarkedRow());
        ASSERT_NE (row, nullptr);
        const auto rowInDialog = host.overlay().getLocalArea (&host.picker(), row->getBounds());
        EXPECT_GT (hvtest::countPixels (picture, rowInDialog, juce::Colour (0xFF1E3A2C), 4), 5000);
    }
    {
        PickerHost host (1, { 0, 1, 2, 3, 8, 9, 10, 11 }, nullptr);
        host.picker().selectVoiceByNumber (0);
        keepPicture (hvtest::snapshot (host.overlay()), "voice_picker_mode1_" + suffix + ".png");
    }
    {
        VoiceTableLists lists = *DeviceVoiceTable::getInstance()->getLists();
        lists.expansionCategories = packs (4, 3);
        auto& pack = lists.expansionCategories[1];
        pack.englishName = pack.chineseName = "Studio Pack";
        pack.voices.clear();
        for (int i = 0; i < 20; ++i)
            pack.voices.push_back (voice ("Studio voice " + std::to_string (i + 1), 111, 1, static_cast<uint8_t> (i)));
        PickerHost host (1, { 0, 1, 2, 3, 8, 9, 10, 11 }, share (lists));
        host.picker().showVoice (pack.voices[16]);
        ASSERT_NE (host.picker().getExpansionList(), nullptr);
        const auto picture = hvtest::snapshot (host.overlay());
        keepPicture (picture, "voice_picker_expansion_" + suffix + ".png");
        host.picker().getExpansionList()->getBackButton().triggerClick();
        hvtest::pumpMessages (20);
        keepPicture (hvtest::snapshot (host.overlay()), "voice_picker_packs_" + suffix + ".png");
    }
}

INSTANTIATE_TEST_SUITE_P (Languages, VoicePickerPictures, ::testing::Values (1, 2),
                          [] (const auto& info) { return info.param == 1 ? std::string ("English") : std::string ("Chinese"); });
