// Pictures of the Style page as the main window shows it, in English and
// Chinese: the three wizard pages with a style loaded, the tempo dialog and the
// apply dialog. Kept in HV_SNAPSHOT_DIR when set; each also checks a few
// pixels that only the right layout puts there.
#include "StylePageRig.h"

#include "style/editor/StyleChordApplyWindow.h"
#include "style/editor/StyleUpdateTempoWindow.h"

using namespace stylepage;
using hvtest::keepPicture;

namespace
{
class StylePagePictures : public StylePageTest, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P (StylePagePictures, ShowThePagesAndDialogsWhereTheyBelong)
{
    const int languageIndex = GetParam();
    const juce::String suffix = languageIndex == 1 ? "en" : "cn";
    language.set (languageIndex);

    auto style = makeStyle ({ "Intro A", "Main A", "Main B", "Fill In AA", "Fill In BB", "Fill In BA", "Ending A" });
    style.findSection ("Main B")->midi->timeSignature = { 3, 2, 24, 8 };
    style.findSection ("Main B")->tempo = 600000;
    style.findSection ("Fill In BB")->tempo = 600000;
    const auto file = dir.child ("A rather long style name for the title.sty");
    ASSERT_TRUE (style.save (file.getFullPathName(), 5));
    ASSERT_TRUE (page->openFile (file.getFullPathName(), false));
    hvtest::pumpUntil ([this] { return page->getChordLayer().getSectionName() == "Intro A"; });

    const auto pageOrigin = page->getPosition();
    auto shot = [this] { return hvtest::snapshot (*main); };

    // Page 1: the green line under the title bar, a used and an empty section.
    auto picture = shot();
    keepPicture (picture, "style_page1_" + suffix + ".png");
    EXPECT_EQ (picture.getPixelAt (pageOrigin.x + 600, 40), juce::Colour (0xFF2D9C64));
    EXPECT_EQ (picture.getPixelAt (pageOrigin.x + 600, 620), juce::Colour (0xFF3E3E3E));
    EXPECT_EQ (picture.getPixelAt (pageOrigin.x + 5, 650), juce::Colour (0xFF151515));
    // Inside the faces of Main B (used) and Main C (empty), clear of their labels.
    EXPECT_EQ (picture.getPixelAt (pageOrigin.x + 395 + 100, 40 + 145 + 10), juce::Colour (0xFF1E3A2C));
    EXPECT_EQ (picture.getPixelAt (pageOrigin.x + 595 + 100, 40 + 145 + 10), juce::Colour (0xFF1C1C1C));

    click (*page->getNextButton());
    picture = shot();
    keepPicture (picture, "style_page2_chord_" + suffix + ".png");
    click (*page->getVoiceTab());
    keepPicture (shot(), "style_page2_voice_" + suffix + ".png");
    click (*page->getChordTab());
    click (*page->getNextButton());
    keepPicture (shot(), "style_page3_" + suffix + ".png");
    click (*page->getBackButton());
    click (*page->getBackButton());

    page->getSegmentLayer().openTempoDialog ("Main B");
    auto* tempo = openDialog<StyleUpdateTempoWindow>();
    ASSERT_NE (tempo, nullptr);
    EXPECT_EQ (tempo->getEditor()->getText(), "100");
    picture = shot();
    keepPicture (picture, "style_tempo_dialog_" + suffix + ".png");
    // The dialog stands centred: content top = (640 - 385) / 2 + 40.
    EXPECT_EQ (tempo->getParentComponent()->getLocalPoint (tempo, juce::Point<int>()), juce::Point<int> (240, 167));
    closeOverlayDialog (overlays()[0]);

    click (*page->getNextButton());
    page->getChordLayer().setSection ("Main B");
    page->getChordLayer().openApplySettingsDialog();
    ASSERT_NE (openDialog<StyleChordApplyWindow>(), nullptr);
    keepPicture (shot(), "style_apply_dialog_" + suffix + ".png");
    closeOverlayDialog (overlays()[0]);
}

INSTANTIATE_TEST_SUITE_P (Languages, StylePagePictures, ::testing::Values (1, 2),
                          [] (const auto& info) { return info.param == 1 ? std::string ("English") : std::string ("Chinese"); });
