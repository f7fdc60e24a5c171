// Every text of the Style page in all eight languages, page by page: the
// section page, the chord-table page (with every item of its boxes, so that
// two values never look alike), the voice page and the one-touch page. Each
// caption, cell text and box item is whole in its box, not below about 12
// pixels, inside what its parents show and clear of every other text.
// Pictures are kept in HV_SNAPSHOT_DIR when set.
#include "StylePageRig.h"

#include "controls/TextFitSupport.h"
#include "style/editor/StyleChordLayer.h"
#include "style/editor/StyleOTSLayer.h"
#include "style/editor/StyleSegmentLayer.h"
#include "style/editor/StyleVoiceLayer.h"

using namespace stylepage;

namespace
{
class StylePagesTextFit : public StylePageTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        StylePageTest::SetUp();
        language.set (GetParam());
        // Every section used, a long name in the title.
        const auto file = dir.child ("A style with a rather long name.sty");
        auto style = makeStyle ({ "Intro A", "Intro B", "Intro C", "Main A", "Main B", "Main C", "Main D", "Fill In AA",
                                  "Fill In BB", "Fill In CC", "Fill In DD", "Fill In BA", "Ending A", "Ending B",
                                  "Ending C" });
        ASSERT_TRUE (style.save (file.getFullPathName(), 5));
        ASSERT_TRUE (page->openFile (file.getFullPathName(), false));
        settle();
    }

    const char* languageName() const { return hvtest::languageNames[GetParam()]; }

    void check (juce::Component& root, const juce::String& name)
    {
        settle();
        hvtest::keepPicture (hvtest::snapshot (*main), "text_fit_" + name + "_" + languageName() + ".png");
        SCOPED_TRACE (name.toStdString());
        hvtest::expectTextsWhole (root, languageName());
    }
};
} // namespace

TEST_P (StylePagesTextFit, TheSectionPage) { check (*page, "style_page1"); }

TEST_P (StylePagesTextFit, TheChordTablePage)
{
    click (*page->getNextButton());
    click (*page->getChordTab());
    check (*page, "style_chord_page");
}

TEST_P (StylePagesTextFit, TheVoicePage)
{
    click (*page->getNextButton());
    click (*page->getVoiceTab());
    check (*page, "style_voice_page");
}

TEST_P (StylePagesTextFit, TheOneTouchPage)
{
    click (*page->getNextButton());
    click (*page->getNextButton());
    check (*page, "style_ots_page");
}

INSTANTIATE_TEST_SUITE_P (AllLanguages, StylePagesTextFit, ::testing::Range (1, LanguageManager::languageCount + 1),
                          [] (const auto& info) { return std::string (hvtest::languageNames[info.param]); });
