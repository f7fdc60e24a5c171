/*
 * Supplies the program's look: text helpers that shrink, wrap or shorten text to fit a box, plus
 * two LookAndFeel classes. CustomSkinColor is built from a ColourSet and overrides slider and menu
 * colours. It maps the app font name and the default sans-serif name to a typeface loaded from a
 * font file, when that file loads. It draws alert boxes, popup items, combo arrows, linear sliders
 * and tooltips in its own style, and adjusts the file browser layout. MyMenuLookAndFeel is a
 * separate menu style with divider lines and larger text.
 */
#include "controls/CustomSkinColor.h"
#include "controls/ControlPictures.h"
#include "controls/CustomComboBox.h"
#include "controls/CustomLabel.h"
#include "platform/InterfaceFont.h"
#include "shared/AppFolders.h"

namespace
{
constexpr juce::uint32 accentRed = 0xFFBC3D59;

// The interface family is not installed on Linux, and JUCE does not scan .ttc
// collections by name: the stand-in font is loaded from its file.
juce::Typeface::Ptr loadInterfaceTypeface()
{
    // A missing or empty file gives null, and getTypefaceForFont then falls back to the base
    // lookup.
    juce::MemoryBlock data;
    if (interfaceFontFile().loadFileAsData (data) && data.getSize() > 0)
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    return nullptr;
}

// The same font is used to measure tooltips and to draw them, so the two sizes agree.
juce::Font tooltipFont() { return createAppFont (13.0f).boldened(); }

juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, tooltipFont(), colour);
    juce::TextLayout layout;
    // Lines are balanced within 400 px; the resulting width and line count size the tooltip.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

void drawPicture (juce::Graphics& g, const char* name, float x, float y)
{
    // A missing picture draws nothing.
    const auto picture = getEmbeddedPicture (name);
    if (picture.isValid())
        g.drawImageAt (picture, juce::roundToInt (x), juce::roundToInt (y));
}
} // namespace

// Every app font names one family, which getTypefaceForFont maps to the loaded face.
juce::Font createAppFont (float height) { return juce::Font (AppFontName, "Regular", height); }

namespace
{
// A text of several lines is as wide as its widest line.
float widestLine (const juce::Font& font, const juce::String& text)
{
    float width = 0.0f;
    for (const auto& line : juce::StringArray::fromLines (text))
        width = juce::jmax (width, font.getStringWidthFloat (line));
    return width;
}
} // namespace

juce::Font fontToFit (const juce::Font& font, const juce::String& text, float width)
{
    const auto textWidth = widestLine (font, text);
    // Text that already fits, or has no measurable width, keeps the font unchanged.
    if (textWidth <= width || textWidth <= 0.0f)
        return font;
    // Widths follow the height closely but not exactly (hinting): step down from the estimate.
    const auto smallest = font.getHeight() * minimumFitScale;
    // The first guess scales the height by the width ratio. Example: a 20 px font with text 200 px
    // wide in a 150 px box gives 15, unless the floor is higher. The loop then steps down by 0.25
    // until the widest line fits or the floor is reached, so the result may still be too wide.
    auto height = juce::jmax (smallest, font.getHeight() * width / textWidth);
    auto fitted = font.withHeight (height);
    while (height > smallest && widestLine (fitted, text) > width)
    {
        height = juce::jmax (smallest, height - 0.25f);
        fitted = font.withHeight (height);
    }
    return fitted;
}

namespace
{
// The paragraphs broken between words so that each line fits the width in
// the font; empty when a single word is wider than that.
juce::StringArray wrapBetweenWords (const juce::StringArray& paragraphs, const juce::Font& font, float width)
{
    juce::StringArray lines;
    for (const auto& paragraph : paragraphs)
    {
        juce::StringArray words;
        // Only spaces split words; runs of spaces leave empty tokens, which the next line removes.
        words.addTokens (paragraph, " ", "");
        words.removeEmptyStrings();
        juce::String line;
        for (const auto& word : words)
        {
            if (font.getStringWidthFloat (word) > width)
                return {};
            // Greedy filling: a word joins the current line while it fits, and otherwise starts a
            // new line.
            const auto longer = line.isEmpty() ? word : line + " " + word;
            if (font.getStringWidthFloat (longer) <= width)
                line = longer;
            else
            {
                lines.add (line);
                line = word;
            }
        }
        // Each paragraph's last line is added even when empty, so a blank paragraph keeps its
        // line.
        lines.add (line);
    }
    return lines;
}

bool linesFit (const juce::StringArray& lines, const juce::Font& font, float width, float height)
{
    for (const auto& line : lines)
        if (font.getStringWidthFloat (line) > width)
            return false;
    // A single line may stand in a box lower than its font, as it always did.
    return lines.size() <= 1 || font.getHeight() * (float) lines.size() <= height;
}
} // namespace

FittedLines fitTextLines (const juce::Font& font, const juce::String& text, float width, float height)
{
    const auto paragraphs = juce::StringArray::fromLines (text);
    const float base = font.getHeight();
    const float smallest = base * minimumFitScale;
    constexpr float step = 0.25f;
    // A text a little too long shrinks a little; a longer one first breaks
    // between words at the largest size that lets it fit.
    for (float h = base; h >= base * 0.85f; h -= step)
        if (const auto f = font.withHeight (h); linesFit (paragraphs, f, width, height))
            return { f, paragraphs, true };
    // The last try is at the smallest size itself, whatever the steps.
    for (float h = base;; h = juce::jmax (smallest, h - step))
    {
        const auto f = font.withHeight (h);
        if (linesFit (paragraphs, f, width, height))
            return { f, paragraphs, true };
        if (const auto wrapped = wrapBetweenWords (paragraphs, f, width);
            wrapped.size() > paragraphs.size() && linesFit (wrapped, f, width, height))
            return { f, wrapped, true };
        if (h <= smallest)
            break;
    }
    // When nothing fits, the result is the smallest size with fits false.
    return { font.withHeight (smallest), paragraphs, false };
}

void drawFittedLines (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                      juce::Justification justification, const juce::Font& font)
{
    const auto fitted = fitTextLines (font, text, (float) area.getWidth(), (float) area.getHeight());
    g.setFont (fitted.font);
    if (! fitted.fits)
    {
        // Unfitted text goes to the framework's fitter as a single line at the smallest size.
        g.drawFittedText (text, area, justification, 1);
        return;
    }
    const int lineHeight = juce::roundToInt (fitted.font.getHeight());
    // The whole block is placed by the justification, then each line is drawn in its own row using
    // only the horizontal flags. Example: three lines at height 14 form a 42 px block; centred in
    // a 60 px area it starts 9 px down.
    const auto block = justification.appliedToRectangle (
        juce::Rectangle<int> (area.getWidth(), lineHeight * fitted.lines.size()), area);
    const auto across = juce::Justification (justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);
    for (int i = 0; i < fitted.lines.size(); ++i)
        g.drawText (fitted.lines[i], block.getX(), block.getY() + i * lineHeight, block.getWidth(), lineHeight, across,
                    false);
}

juce::String shortenTextFromStart (const juce::Font& font, const juce::String& text, float width)
{
    // Characters are dropped from the front one at a time, with "..." put before the rest.
    // Example: "abcdef" gives "...bcdef", then "...cdef", until it fits. If nothing fits, only
    // "..." is left.
    if (font.getStringWidthFloat (text) <= width)
        return text;
    auto tail = text;
    juce::String shown;
    do
    {
        tail = tail.substring (1);
        shown = "..." + tail;
    } while (tail.isNotEmpty() && font.getStringWidthFloat (shown) > width);
    return shown;
}

void fitText (juce::Graphics& g, const juce::String& text, juce::Justification justification, int x, int y,
              int width, int height)
{
    // Measures with the context's current font, so the caller sets the font first, as
    // CustomLabel::paint does.
    const auto shown = shortenTextFromStart (g.getCurrentFont(), text, (float) width);
    g.drawFittedText (shown, x, y, width, height, justification, 1, 1.0f);
}

void fitTextInArea (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                    juce::Justification justification)
{
    // Only reorders the arguments for fitText.
    fitText (g, text, justification, x, y, width, height);
}

// --- ColourSet -------------------------------------------------------------------------

ColourSet::ColourSet()
    : juce::LookAndFeel_V4::ColourScheme (0xFF000000, // window background
                                          0xFF000000, // widget background
                                          0xFF000000, // menu background
                                          0xFF3E3E3E, // outline
                                          0xFF909090, // default text
                                          0xFF3E3E3E, // default fill
                                          0xFFFFFFFF, // highlighted text
                                          0xFF3E3E3E, // highlighted fill
                                          0xFF909090) // menu text
{
}

// --- CustomSkinColor -------------------------------------------------------------------

CustomSkinColor::CustomSkinColor (const ColourSet& colours)
    : juce::LookAndFeel_V4 (static_cast<const juce::LookAndFeel_V4::ColourScheme&> (colours)), uiTypeface (loadInterfaceTypeface())
{
    // These colours override the scheme. Ticked popup items take their text colour from the
    // highlighted-text colour set here.
    setColour (juce::Slider::trackColourId, juce::Colour (accentRed));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xFF909090));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (accentRed));
    // Fonts made with the default sans-serif name then carry the app name, which
    // getTypefaceForFont checks for.
    setDefaultSansSerifTypefaceName (AppFontName);
    // Glyphs drawn before this look existed were cached with the fallback face.
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr CustomSkinColor::getTypefaceForFont (const juce::Font& font)
{
    // Only the app family and the default sans-serif name get the loaded face. Any other name, or
    // a face that failed to load, uses the base lookup.
    if (uiTypeface != nullptr
        && (font.getTypefaceName() == AppFontName
            || font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName()))
        return uiTypeface;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

// Text editors draw no background and no outline under this look.
void CustomSkinColor::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) {}
void CustomSkinColor::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

juce::Font CustomSkinColor::getAlertWindowTitleFont() { return createAppFont (18.0f).boldened(); }
juce::Font CustomSkinColor::getAlertWindowMessageFont() { return createAppFont (16.0f); }
juce::Font CustomSkinColor::getAlertWindowFont() { return createAppFont (14.0f); }

juce::Rectangle<int> CustomSkinColor::alertIconArea (const juce::AlertWindow& alert)
{
    // The window keeps 80 pixels left of its text for the icon; its text
    // starts 30 pixels down.
    constexpr int left = 16, top = 24, largest = 48;
    // bottom starts 10 px above the window's edge, and each visible button lifts it to 8 px above
    // that button. Example: buttons at y 60 give bottom 52 and an icon size of 28; with buttons
    // far enough down the size caps at 48.
    int bottom = alert.getHeight() - 10;
    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr && child->isVisible())
            bottom = juce::jmin (bottom, child->getY() - 8);
    const int size = juce::jlimit (0, largest, bottom - top);
    return { left, top, size, size };
}

void CustomSkinColor::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                    juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The outline covers the full bounds. The fill is inset by one pixel and clipped so it stays
    // inside the outline.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    // An icon moves the text 80 px to the right.
    int iconSpace = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = alertIconArea (alert).toFloat();
        juce::Path icon;
        juce::Colour colour;
        // Types other than warning and info show a question mark.
        char character = '!';
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                              area.getBottom());
            icon = icon.createPathWithRoundedCorners (3.0f);
            colour = juce::Colour (accentRed);
        }
        else
        {
            icon.addEllipse (area);
            colour = juce::Colour (0xFF2D9C64);
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }
        // The sign is cut out of the shape.
        juce::GlyphArrangement sign;
        // On a warning the sign sits in the lower 70 % of the triangle.
        const auto signArea = type == juce::MessageBoxIconType::WarningIcon
                                  ? area.withTrimmedTop (area.getHeight() * 0.3f)
                                  : area;
        sign.addFittedText (juce::Font (signArea.getHeight() * 0.7f, juce::Font::bold),
                            juce::String::charToString ((juce::juce_wchar) (juce::uint8) character), signArea.getX(),
                            signArea.getY(), signArea.getWidth(), signArea.getHeight(), juce::Justification::centred,
                            1);
        sign.createPath (icon);
        // The glyph's outline is added to the shape's path, and even-odd filling leaves it as a
        // hole.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
        iconSpace = 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // Text starts 30 px down and stops above the button row plus 20 px.
    const juce::Rectangle<int> text (bounds.getX() + iconSpace, 30, bounds.getWidth(),
                                     bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, text.toFloat());
    juce::ignoreUnused (textArea);
}

void CustomSkinColor::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable* icon, const juce::Colour*)
{
    const auto menuText = findColour (juce::PopupMenu::textColourId);
    if (isSeparator)
    {
        // A separator is a one-pixel line at mid-height, 5 px in from each side, in the text
        // colour at 30 % alpha.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (menuText.withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    auto colour = menuText;
    // Only active items get the highlight background; inactive text drops to half alpha.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }
    else if (! isActive)
        colour = colour.withMultipliedAlpha (0.5f);
    // A ticked item shows no tick mark: its text turns red instead.
    if (isTicked)
        colour = findColour (juce::PopupMenu::highlightedTextColourId).withMultipliedAlpha (isActive ? 1.0f : 0.5f);
    g.setColour (colour);

    auto font = getPopupMenuFont();
    // The font is capped so the item is 1.3 times the text height. Example: a 26 px item caps at
    // 20, so the 18 px font stays.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    if (icon != nullptr)
    {
        // An icon takes a square the size of the capped height, plus a gap half that wide.
        const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * font.getAscent();
        // The submenu chevron takes its width from the right, so the text cannot run under it.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();
        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    // Text is centred in the remaining space; the shortcut is right-aligned over that same space.
    g.drawFittedText (text, r, juce::Justification::centred, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font CustomSkinColor::getPopupMenuFont() { return createAppFont (18.0f); }

void CustomSkinColor::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                 int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator is a tenth of the standard height, or 10 px when no standard is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }
    auto font = getPopupMenuFont();
    // Same cap as in drawPopupMenuItem, so the measured width matches the drawn text. Example:
    // standard 20 caps the font at about 15.4.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight());
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text));
}

int CustomSkinColor::getPopupMenuBorderSize() { return 0; }

void CustomSkinColor::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                    juce::ComboBox& box)
{
    juce::Colour colour;
    // A CustomComboBox with arrowStyle off draws nothing here; otherwise it uses its own two arrow
    // colours, at half alpha when disabled.
    if (auto* custom = dynamic_cast<CustomComboBox*> (&box))
    {
        if (! custom->arrowStyle)
            return;
        colour = box.isPopupActive() ? custom->arrowOpenColour : custom->arrowColour;
        if (! box.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);
    }
    else
    {
        colour = box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f);
    }

    const auto w = (float) width, m = (float) height / 2.0f;
    // turn flips the chevron: it points down while closed and up while open.
    const float turn = box.isPopupActive() ? -1.0f : 1.0f;
    juce::Path arrow;
    arrow.startNewSubPath (w - 17.0f, m - 2.0f * turn);
    arrow.lineTo (w - 13.0f, m + 3.0f * turn);
    arrow.lineTo (w - 8.0f, m - 2.0f * turn);
    g.setColour (colour);
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font CustomSkinColor::getComboBoxFont (juce::ComboBox& box)
{
    // 95 % of the box height, at most 20 px.
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular",
                       juce::jmin (20.0f, (float) box.getHeight() * 0.95f));
}

juce::Label* CustomSkinColor::createComboBoxTextBox (juce::ComboBox& box)
{
    // The box's text is a CustomLabel with fitting turned off, so it draws on one line; the box is
    // handed that label.
    if (auto* custom = dynamic_cast<CustomComboBox*> (&box))
    {
        auto* label = new CustomLabel ({}, {});
        label->disableFittedText();
        custom->attachTextLabel (label);
        return label;
    }
    return new juce::Label ({}, {});
}

void CustomSkinColor::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth(), h = box.getHeight();
    if (auto* custom = dynamic_cast<CustomComboBox*> (&box))
    {
        // The arrow style keeps 20 px free on both sides.
        if (custom->arrowStyle)
            label.setBounds (20, 1, w - 40, h - 2);
        else
            label.setBounds (1, 1, w - 2, h - 2);
    }
    else
    {
        label.setBounds (1, 1, w - 20, h - 2);
    }
    // The framework label's font; a CustomLabel draws with the font its box gave it.
    label.setFont (getComboBoxFont (box));
}

void CustomSkinColor::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                        juce::Slider& slider)
{
    // A bar slider is a filled rectangle: horizontally from x to the thumb, vertically from the
    // thumb down to the bottom.
    if (slider.isBar())
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        if (slider.isHorizontal())
            g.fillRect (juce::Rectangle<float> ((float) x, (float) y + 0.5f, sliderPos - (float) x,
                                                (float) height - 1.0f));
        else
            g.fillRect (juce::Rectangle<float> ((float) x + 0.5f, sliderPos, (float) width - 1.0f,
                                                (float) (y + height) - sliderPos));
        return;
    }
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void CustomSkinColor::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                  float sliderPos, float minSliderPos, float maxSliderPos,
                                                  juce::Slider::SliderStyle, juce::Slider& slider)
{
    const bool horizontal = slider.isHorizontal();
    // The track is at most 3 px thick, or a quarter of the cross size when that is less.
    const auto thickness = juce::jmin (3.0f, (float) (horizontal ? height : width) * 0.25f);
    const auto cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f;
    // A vertical track runs from bottom to top, so the filled part grows upward from the minimum.
    const juce::Point<float> start = horizontal ? juce::Point<float> ((float) x, cy)
                                                : juce::Point<float> (cx, (float) (y + height));
    const juce::Point<float> end = horizontal ? juce::Point<float> ((float) (x + width), cy)
                                              : juce::Point<float> (cx, (float) y);
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.startNewSubPath (start);
    background.lineTo (end);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (background, stroke);

    const auto along = [&] (float position) {
        return horizontal ? juce::Point<float> (position, cy) : juce::Point<float> (cx, position);
    };
    // Two- and three-value sliders fill between the minimum and maximum thumbs instead of from the
    // start.
    const bool range = slider.isTwoValue() || slider.isThreeValue();
    juce::Path track;
    track.startNewSubPath (range ? along (minSliderPos) : start);
    track.lineTo (range ? along (maxSliderPos) : along (sliderPos));
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.strokePath (track, stroke);
}

void CustomSkinColor::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using S = juce::Slider;
    const auto cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f;
    const juce::Colour red (accentRed);
    // Spheres are 2 px smaller in radius than the thumb radius.
    const auto sphereRadius = (float) (getSliderThumbRadius (slider) - 2);
    const float outline = slider.isEnabled() ? 0.8f : 0.3f;

    const auto drawArrows = [&] {
        // Down arrow above the track at the minimum, up arrow below it at the maximum.
        drawPicture (g, ControlPictures::SliderArrowDown, minSliderPos - 5.5f, cy - 15.0f);
        drawPicture (g, ControlPictures::SliderArrowUp, maxSliderPos - 5.5f, cy);
    };
    const auto drawPointers = [&] {
        const auto sr = juce::jmin (sphereRadius, (float) width * 0.4f);
        // The minimum pointer sits left of the track's centre line and the maximum pointer to its
        // right.
        drawGlassPointer (g, juce::jmax (0.0f, cx - sphereRadius * 2.0f), minSliderPos - sphereRadius,
                          sphereRadius * 2.0f, red, outline, 1);
        drawGlassPointer (g, juce::jmin ((float) (x + width) - sphereRadius * 2.0f, cx), maxSliderPos - sr,
                          sphereRadius * 2.0f, red, outline, 3);
    };

    switch (style)
    {
        case S::LinearHorizontal:
            drawPicture (g, ControlPictures::SliderThumb, sliderPos - 9.0f, cy - 9.0f);
            break;
        case S::LinearVertical:
        {
            // A focused or hovered bar is more saturated; a disabled one is drawn at 70 % alpha.
            // The bar is at most 24 px wide and 5 px high, centred on the position.
            const bool lively = slider.hasKeyboardFocus (false) || slider.isMouseOverOrDragging();
            auto colour = slider.findColour (S::rotarySliderFillColourId);
            colour = colour.withMultipliedSaturation (lively ? 1.3f : 0.9f);
            if (! slider.isEnabled())
                colour = colour.withMultipliedAlpha (0.7f);
            const auto barWidth = 2.0f * juce::jmin ((float) width / 2.0f, 12.0f);
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> (cx - barWidth * 0.5f, sliderPos - 2.5f, barWidth, 5.0f));
            break;
        }
        case S::TwoValueHorizontal:
            drawArrows();
            break;
        case S::ThreeValueHorizontal:
            drawGlassSphere (g, sliderPos - sphereRadius, cy - sphereRadius, sphereRadius * 2.0f, red, outline);
            drawArrows();
            break;
        case S::TwoValueVertical:
            drawPointers();
            break;
        case S::ThreeValueVertical:
            drawGlassSphere (g, cx - sphereRadius, sliderPos - sphereRadius, sphereRadius * 2.0f, red, outline);
            drawPointers();
            break;
        default:
            break;
    }
}

juce::Rectangle<int> CustomSkinColor::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 14.0f), h = (int) (layout.getHeight() + 6.0f);
    // The box opens away from the half the pointer is in: a pointer right of centre puts the box
    // 12 px to its left, and one below centre puts the box above.
    const bool pointerRight = screenPos.x > parentArea.getCentreX();
    const bool pointerBelow = screenPos.y > parentArea.getCentreY();
    const auto box = juce::Rectangle<int> (pointerRight ? screenPos.x - (w + 12) : screenPos.x + 24,
                                           pointerBelow ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
                         .constrainedWithin (parentArea);

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (tooltipFont(), tipText, (float) box.getX(), (float) box.getY(), (float) box.getWidth(),
                          (float) box.getHeight(), juce::Justification::centred, layout.getNumLines());
    // The fitted glyphs give the final size. A box to the left of the pointer keeps its right
    // edge, so shrinking keeps the gap to the pointer.
    const auto fitted = glyphs.getBoundingBox (0, -1, true);
    const int fw = juce::jmax (0, (int) fitted.getWidth() + 14), fh = juce::jmax (0, (int) fitted.getHeight() + 6);
    return { pointerRight ? box.getRight() - fw : box.getX(), box.getY(), fw, fh };
}

void CustomSkinColor::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    const auto layout = layoutTooltip (text, juce::Colours::black);
    // The text block is centred by the layout's width, starting at least 7 px in, and is drawn
    // left-aligned so all lines begin at the same x.
    const int x = juce::jmax (7, (int) (((float) width - layout.getWidth()) / 2.0f));
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (tooltipFont());
    g.drawFittedText (text, x, 0, width - x, height, juce::Justification::centredLeft, layout.getNumLines(), 1.0f);
}

void CustomSkinColor::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                  juce::DirectoryContentsDisplayComponent* list,
                                                  juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                                  juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // The base layout runs first; only the filename box is then moved.
    LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, currentPathBox, filenameBox, goUpButton);
    // The caption is attached left of the box and only as wide as the room
    // left there: the base leaves room for "file:", which most languages
    // outgrow. The caption takes the width measured here when the box moves.
    for (auto* child : browser.getChildren())
        if (auto* caption = dynamic_cast<juce::Label*> (child);
            caption != nullptr && caption->getAttachedComponent() == filenameBox)
        {
            // Example: a 60 px caption with 10 px of border, beside a path box at x 8, gives left
            // 78, unless the filename box already starts further right.
            const int needed = juce::roundToInt (getLabelFont (*caption).getStringWidthFloat (caption->getText()) + 0.5f)
                               + getLabelBorderSize (*caption).getLeftAndRight();
            const int left = juce::jmax (filenameBox->getX(), currentPathBox->getX() + needed);
            filenameBox->setBounds (filenameBox->getBounds().withLeft (left));
        }
}

// --- MyMenuLookAndFeel -----------------------------------------------------------------

MyMenuLookAndFeel::MyMenuLookAndFeel()
{
    // This menu style's own colours, independent of CustomSkinColor's.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF2D6A41));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF151515));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFF909090));
}

void MyMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colour (0xFF2D9C64));
    g.drawRect (0, 0, width, height, 1);
    // A menu 3 px wide or less gets no divider lines.
    if (width <= 3)
        return;
    // dividerCount lines, evenly spaced, each 2 px high. Example: height 300 with 2 dividers gives
    // a band of 100 and lines at y 99–100 and 199–200.
    const float band = (float) height / (float) (dividerCount + 1);
    g.setColour (juce::Colour (0xFF3E3E3E));
    for (int i = 1; i <= dividerCount; ++i)
    {
        g.fillRect (1, (int) ((float) i * band - 1.0f), width - 3, 1);
        g.fillRect (1, (int) ((float) i * band), width - 3, 1);
    }
}

void MyMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable*, const juce::Colour* textColour)
{
    // A separator fills its whole item area.
    if (isSeparator)
    {
        g.setColour (juce::Colour (0xFF3E3E3E));
        g.fillRect (area);
        return;
    }

    auto r = area;
    // An item's own text colour applies unless the item is highlighted.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (juce::Colour (0xFF2D9C64));
        g.drawRect (r, 1);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    g.setColour (colour);
    // Inactive items draw at 30 % opacity.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // Text is indented by half the item height.
    r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() / 2));

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * font.getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();
        juce::Path arrow;
        // The submenu arrow is a filled triangle, whereas CustomSkinColor uses a stroked chevron.
        arrow.addTriangle (x, halfH - arrowH * 0.5f, x + arrowH * 0.6f, halfH, x, halfH + arrowH * 0.5f);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font MyMenuLookAndFeel::getPopupMenuFont() { return createAppFont (22.0f); }

int MyMenuLookAndFeel::getPopupMenuBorderSize() { return 0; }
