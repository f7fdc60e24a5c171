// The look: the interface font and its CJK fallback, one-line text that keeps
// its end, the pop-up menu items and dividers, tooltip placement.
#include "controls/CustomSkinColor.h"
#include "platform/InterfaceFont.h"
#include "shared/AppFolders.h"

#include "ControlTestSupport.h"

using namespace hvtest;

TEST (AppFont, IsTheInterfaceFamilyInRegularStyle)
{
    // The interface family in its regular style, at exactly the height asked for, not stretched
    // and not underlined.
    const auto font = createAppFont (22.0f);
    EXPECT_EQ (font.getTypefaceName(), AppFontName);
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    EXPECT_FALSE (font.isUnderlined());
}

TEST (AppFont, DrawsChineseAndLatinWithTheSkin)
{
    ScopedSkin skin;
    // The typeface is looked up before the skip, so the lookup is tested even without the font
    // file.
    const auto typeface = skin.get().getTypefaceForFont (createAppFont (20.0f));
    ASSERT_NE (typeface, nullptr);
    if (! interfaceFontFile().existsAsFile())
        GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    // One text in each script. The first glyph of each must have an outline, which a missing
    // fallback would leave empty.
    for (const auto* text : { "\xe4\xb8\xad\xe6\x96\x87", "Aa", "\xec\x95\x88" })
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String (juce::CharPointer_UTF8 (text)), glyphs, offsets);
        ASSERT_FALSE (glyphs.isEmpty());
        juce::Path outline;
        EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline));
        EXPECT_FALSE (outline.isEmpty()) << "no glyph for " << text;
    }
    // The framework's default sans-serif family maps to the same face.
    EXPECT_EQ (skin.get().getTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, 0)),
               typeface);
}

namespace
{
struct FitCase
{
    const char* name;
    const char* text;
    float width;
    // nullptr means the result is checked by its properties, because the exact cut depends on the
    // font's metrics.
    const char* expected;
};
void PrintTo (const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTextTest : public ::testing::TestWithParam<FitCase>
{
protected:
    ScopedSkin skin;
};
} // namespace

TEST_P (FitTextTest, TooWideTextKeepsItsEnd)
{
    const auto font = createAppFont (16.0f);
    const auto shown = shortenTextFromStart (font, GetParam().text, GetParam().width);
    if (GetParam().expected != nullptr)
    {
        EXPECT_EQ (shown, GetParam().expected);
        return;
    }
    // A long path: "..." and as much of its end as fits, never the beginning.
    const juce::String text (GetParam().text);
    EXPECT_TRUE (shown.startsWith ("..."));
    // substring(3) drops the dots; what is left must be the end of the original text.
    EXPECT_TRUE (text.endsWith (shown.substring (3)));
    EXPECT_TRUE (shown.endsWith ("Grand Piano.voi"));
    EXPECT_LE (font.getStringWidthFloat (shown), GetParam().width);
    // shown.length() - 3 is how many characters were kept; one more must overflow the width, so
    // the cut keeps as much as fits. If "...Grand Piano.voi" is shown, 15 were kept and the last
    // 16 must be too wide.
    EXPECT_GT (font.getStringWidthFloat ("..." + text.getLastCharacters (shown.length() - 3 + 1)), GetParam().width)
        << "one more character would not fit";
}

INSTANTIATE_TEST_SUITE_P (
    Texts, FitTextTest,
    ::testing::Values (FitCase { "fits_unchanged", "Piano.voi", 400.0f, "Piano.voi" },
                       FitCase { "long_path_keeps_its_file_name",
                                 "C:\\Users\\someone\\Documents\\Halvane\\Voices\\Acoustic\\Grand Piano.voi", 200.0f,
                                 nullptr },
                       FitCase { "nothing_fits_gives_the_dots", "Grand Piano.voi", 4.0f, "..." },
                       FitCase { "empty_text", "", 10.0f, "" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (FitText, DrawsOnlyInsideItsBox)
{
    ScopedSkin skin;
    juce::Image image (juce::Image::ARGB, 400, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (createAppFont (16.0f));
    // The box runs from x 100 to 250 and y 5 to 35; the two checks after it look at the columns on
    // either side.
    fitTextInArea (g, "C:\\Users\\someone\\Documents\\Halvane\\Voices\\Grand Piano.voi", 100, 5, 150, 30,
                   juce::Justification::centredLeft);
    EXPECT_EQ (countPixels (image, { 0, 0, 100, 40 }, juce::Colours::white, 200), 0);
    EXPECT_EQ (countPixels (image, { 250, 0, 150, 40 }, juce::Colours::white, 200), 0);
    EXPECT_GT (countPixels (image, { 100, 5, 150, 30 }, juce::Colours::white, 200), 20);
}

// A word as wide as its box at 0.7 of the size fits there: the smallest
// size is tried itself, not only the steps above it (otherwise the word is
// squeezed and broken inside by the framework).
TEST (FitText, AWordThatFitsOnlyAtTheSmallestSizeIsLaidOutThere)
{
    ScopedSkin skin;
    const auto font = createAppFont (18.0f);
    // The smallest size the fitting will try.
    const auto smallest = font.withHeight (18.0f * minimumFitScale);
    for (const auto* word : { "Fondamentale", "Geschwindigkeit" })
    {
        // The box is 0.01 px wider than the word at the smallest size, so it fits at that size and
        // at no larger one.
        const auto width = smallest.getStringWidthFloat (word) + 0.01f;
        const auto fitted = fitTextLines (font, juce::String (word) + "\naccordo", width, 36.0f);
        EXPECT_TRUE (fitted.fits) << word;
        EXPECT_NEAR (fitted.font.getHeight(), smallest.getHeight(), 0.01f) << word;
        EXPECT_EQ (fitted.lines, juce::StringArray (juce::String (word), "accordo")) << word;
        // One pixel narrower, even the smallest size cannot fit the word.
        EXPECT_FALSE (fitTextLines (font, word, width - 1.0f, 36.0f).fits) << word;
    }
}

TEST (MenuLook, TickedItemShowsRedTextAndNoTickMark)
{
    CustomSkinColor skin (ColourSet {});
    juce::Image image (juce::Image::ARGB, 160, 28, true);
    juce::Graphics g (image);
    // Arguments: not a separator, active, not highlighted, ticked, no submenu.
    skin.drawPopupMenuItem (g, { 0, 0, 160, 28 }, false, true, false, true, false, "WWW", {}, nullptr, nullptr);
    const auto all = image.getBounds();
    EXPECT_GT (countPixels (image, all, juce::Colour (0xFFBC3D59), 30), 20);
    // The tolerance of 60 is wider than the 30 above, so even faint traces of the red count in the
    // left 40 px.
    EXPECT_EQ (countPixels (image, { 0, 0, 40, 28 }, juce::Colour (0xFFBC3D59), 60), 0)
        << "centred text, nothing at the left where a tick would go";
}

TEST (MenuLook, IdealItemSizeIsTheTextWidthAndTheStandardHeight)
{
    CustomSkinColor skin (ColourSet {});
    int w = 0, h = 0;
    skin.getIdealPopupMenuItemSize ("English", false, 28, w, h);
    EXPECT_EQ (h, 28);
    // The width is the text's width in an 18-point app font, rounded up.
    EXPECT_EQ (w, (int) std::ceil (createAppFont (18.0f).getStringWidthFloat ("English")));
    skin.getIdealPopupMenuItemSize ({}, true, 30, w, h);
    // A separator asked for with a standard height of 30 measures 50 by 3.
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 3);
    skin.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    // With a standard height of 0 its height is 10.
    EXPECT_EQ (h, 10);
}

TEST (MenuLook, DividersSplitTheMenuIntoOneBandPerItem)
{
    MyMenuLookAndFeel look;
    // Two dividers in a 90 px menu make three 30 px bands, with lines at rows 29-30 and 59-60.
    look.dividerCount = 2;
    juce::Image image (juce::Image::ARGB, 200, 90, true);
    juce::Graphics g (image);
    look.drawPopupMenuBackground (g, 200, 90);
    const juce::Colour divider (0xFF3E3E3E), background (0xFF151515), outline (0xFF2D9C64);
    for (int y : { 29, 30, 59, 60 })
        EXPECT_EQ (image.getPixelAt (50, y), divider) << y;
    for (int y : { 15, 28, 31, 45, 58, 61, 75 })
        EXPECT_EQ (image.getPixelAt (50, y), background) << y;
    // The outline is on both edge columns, 0 and 199.
    EXPECT_EQ (image.getPixelAt (0, 45), outline);
    EXPECT_EQ (image.getPixelAt (199, 45), outline);
}

TEST (TooltipLook, OpensAwayFromTheSideThePointerIsOn)
{
    ScopedSkin skin;
    const juce::Rectangle<int> screen (0, 0, 1400, 800);
    // The pointer is at x 1000, in the right half of a 1400 px screen.
    const auto right = skin.get().getTooltipBounds ("Tooltip text", { 1000, 200 }, screen);
    EXPECT_LE (right.getRight(), 1000) << "pointer in the right half: the tip opens to its left";
    // The tip starts at least 6 px below the pointer's y of 200.
    EXPECT_GE (right.getY(), 206);
    const auto left = skin.get().getTooltipBounds ("Tooltip text", { 300, 600 }, screen);
    // The tip starts at least 24 px to the right of the pointer's x of 300.
    EXPECT_GE (left.getX(), 324);
    EXPECT_LE (left.getBottom(), 600) << "pointer in the lower half: the tip opens above it";
    EXPECT_GT (left.getWidth(), 14);
    // A pointer in the far corner still gives a tip wholly on the screen.
    EXPECT_TRUE (screen.contains (skin.get().getTooltipBounds ("Tooltip text", { 1395, 795 }, screen)));
}

TEST (SliderLook, HorizontalTrackFillsUpToTheValue)
{
    ScopedSkin skin;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 100.0);
    // At 50 of 0 to 100 on a 200 px slider, the thumb sits near the middle, between the two strips
    // checked below.
    slider.setValue (50.0);
    slider.setSize (200, 24);
    const auto image = snapshot (slider);
    const juce::Colour red (0xFFBC3D59);
    EXPECT_GT (countPixels (image, { 20, 10, 40, 4 }, red, 20), 20) << "track colour before the thumb";
    EXPECT_EQ (countPixels (image, { 150, 10, 40, 4 }, red, 20), 0);
    EXPECT_GT (countPixels (image, { 150, 10, 40, 4 }, juce::Colours::white, 20), 20) << "background after it";
}
