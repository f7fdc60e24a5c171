/*
 * Image buttons draw their picture, then a caption whose colour depends on the toggle state and
 * whose alpha is halved when disabled. During paint they translate caption and tooltip keys again
 * when the current language differs from the stamped one. Most setters repaint only when the value
 * actually changes. Subclasses build on this: the radio button composes a multi-line tooltip from
 * numbers and keys, the combo face strokes a chevron that flips with its open state, and the move
 * button hands its mouse events to its parent.
 */
#include "controls/CustomImageButton.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"

#include <cmath>

namespace
{
int currentLanguage() { return LanguageManager::getInstance()->getLanguage(); }
juce::String translated (const juce::String& key) { return LanguageManager::getInstance()->translate (key.toStdString()); }

// The colour at the given opacity factor; alpha rounded to nearest, ties to even.
juce::Colour faded (juce::Colour colour, float factor)
{
    // Alpha 255 at factor 0.5 gives 127.5, which rounds to 128; the clamp keeps the result within
    // 0 to 255.
    const auto alpha = std::nearbyint ((float) colour.getAlpha() * factor);
    return colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) alpha));
}

float enabledFactor (const juce::Component& c) { return c.isEnabled() ? 1.0f : 0.5f; }
} // namespace

CustomImageButton::CustomImageButton()
    : juce::ImageButton (juce::String()), font (juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f)
{
}

void CustomImageButton::setText (const juce::String& text)
{
    if (text != caption)
    {
        caption = text;
        repaint();
    }
}

void CustomImageButton::setTextKey (const juce::String& key)
{
    captionKey = key;
    // A stamp of 0 means no key was ever set; paint translates again only when the stamp is
    // nonzero and differs from the current language.
    languageStamp = currentLanguage();
}

void CustomImageButton::setTooltipKey (const juce::String& key)
{
    tooltipKey = key;
    languageStamp = currentLanguage();
}

void CustomImageButton::setFont (const juce::Font& f)
{
    if (f != font)
    {
        font = f;
        repaint();
    }
}

void CustomImageButton::setTextColour (juce::Colour colour)
{
    if (colour != textColour)
    {
        textColour = colour;
        repaint();
    }
}

void CustomImageButton::setToggledTextColour (juce::Colour colour)
{
    if (colour != toggledTextColour)
    {
        toggledTextColour = colour;
        repaint();
    }
}

void CustomImageButton::setJustification (int flags)
{
    if (flags != justification)
    {
        justification = flags;
        repaint();
    }
}

void CustomImageButton::setTextInsets (int top, int left, int bottom, int right)
{
    textInsets = juce::BorderSize<int> (top, left, bottom, right);
    repaint();
}

void CustomImageButton::setTextOffset (int x, int y) { textOffset = { x, y }; }

void CustomImageButton::disableFittedText()
{
    if (fittedText)
    {
        fittedText = false;
        repaint();
    }
}

// Only hit testing changes, so mouse events pass to whatever lies beneath and the button never
// highlights.
void CustomImageButton::disableClicks() { clickable = false; }

void CustomImageButton::setHover (juce::Colour colour, float cornerRadius)
{
    if (colour != hoverColour || cornerRadius != hoverCornerRadius)
    {
        hoverColour = colour;
        hoverCornerRadius = cornerRadius;
        repaint();
    }
}

juce::Rectangle<int> CustomImageButton::getCaptionArea() const
{
    // Right-aligned captions move against the offset: left inset 5 with offset x 3 puts the area
    // at x 2 when right-aligned and at 8 otherwise; the size ignores the offset.
    const bool rightAligned = (justification & juce::Justification::right) != 0;
    const int x = rightAligned ? textInsets.getLeft() - textOffset.x : textInsets.getLeft() + textOffset.x;
    return { x, textInsets.getTop() + textOffset.y, getWidth() - textInsets.getLeftAndRight(),
             getHeight() - textInsets.getTopAndBottom() };
}

// With clicks disabled the button is never hit; otherwise the image button's own test decides.
bool CustomImageButton::hitTest (int x, int y) { return clickable && juce::ImageButton::hitTest (x, y); }

void CustomImageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (highlighted)
    {
        g.setColour (hoverColour);
        // A negative radius (the default -1) fills the whole bounds; any other value fills a
        // rounded rectangle.
        if (hoverCornerRadius < 0.0f)
            g.fillAll();
        else
            g.fillRoundedRectangle (getLocalBounds().toFloat(), hoverCornerRadius);
    }
    // The highlight is filled first, so the picture draws over it.
    juce::ImageButton::paintButton (g, highlighted, down);
}

void CustomImageButton::refreshTooltip()
{
    // A tooltip set directly (the device button's device name) stays as it is.
    if (tooltipKey.isEmpty())
        return;
    const auto tip = translated (tooltipKey);
    if (tip != getTooltip())
        setTooltip (tip);
}

void CustomImageButton::paint (juce::Graphics& g)
{
    // Button::paint calls paintButton, so the picture and hover are drawn before the caption.
    juce::Button::paint (g);

    const bool on = getToggleState();
    // Toggled captions also scale the font height by toggledFontScale.
    const auto colour = faded (on ? toggledTextColour : textColour, enabledFactor (*this));
    const auto captionFont = on ? font.withHeight (font.getHeight() * toggledFontScale) : font;

    const int language = currentLanguage();
    // Without a caption key only the stamp moves.
    if (languageStamp != 0 && languageStamp != language)
    {
        languageStamp = language;
        if (captionKey.isNotEmpty())
            caption = translated (captionKey);
    }
    refreshTooltip();

    if (caption.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (captionFont);
    if (fittedText)
    {
        // What shows of the caption area: an offset may push it past the button's edge.
        drawFittedLines (g, caption, getCaptionArea().getIntersection (getLocalBounds()), juce::Justification (justification),
                         captionFont);
    }
    else
        g.drawText (caption, getCaptionArea(), juce::Justification (justification), true);
}

// --- CustomRadioButton -----------------------------------------------------------------

void CustomRadioButton::setLineNumbers (const juce::Array<int>& numbers)
{
    lineNumbers = numbers;
    repaint();
}

// No repaint here; the next paint picks up the keys through refreshTooltip.
void CustomRadioButton::setLineKeys (const juce::StringArray& keys) { lineKeys = keys; }

void CustomRadioButton::setStateImages (const juce::Image& active, const juce::Image& inactive)
{
    // Stored only; setActiveLook applies one of them.
    activeImage = active;
    inactiveImage = inactive;
}

void CustomRadioButton::setActiveLook (bool active)
{
    setImages (false, false, true, active ? activeImage : inactiveImage, 1.0f, juce::Colours::transparentBlack, {},
               1.0f, juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack, 0.0f);
    // Active captions are white, inactive ones grey.
    textColour = juce::Colour (active ? 0xFFFFFFFF : 0xFF909090);
    repaint();
}

void CustomRadioButton::refreshTooltip()
{
    // Lines pair numbers with keys up to the shorter list, each number zero-padded to three
    // digits, so 7 with a key translating to Piano gives "007 Piano".
    const int n = juce::jmin (lineNumbers.size(), lineKeys.size());
    juce::StringArray lines;
    for (int i = 0; i < n; ++i)
        lines.add (juce::String::formatted ("%.3d", lineNumbers[i]) + " " + translated (lineKeys[i]));
    // Lines are joined with CR LF; this override replaces the base's translation, so any tooltip
    // key on this button is ignored.
    const auto tip = lines.joinIntoString ("\r\n");
    if (tip != getTooltip())
        setTooltip (tip);
}

// --- CustomComboBackImageButton -------------------------------------------------------

void CustomComboBackImageButton::setOpen (bool shouldBeOpen)
{
    if (shouldBeOpen != open)
    {
        open = shouldBeOpen;
        repaint();
    }
}

void CustomComboBackImageButton::paint (juce::Graphics& g)
{
    CustomImageButton::paint (g);

    // The chevron sits in the rightmost 18 pixels at the vertical middle; a 250 x 50 face puts its
    // points at x 235, 239 and 244 around y 25.
    const float x0 = (float) (getWidth() - 18), m = (float) (getHeight() / 2);
    // Closed, the middle point lies 3 below the middle line and the ends 2 above it, pointing
    // down; open mirrors the y offsets to point up.
    const float turn = open ? -1.0f : 1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (x0 + 3.0f, m - 2.0f * turn);
    chevron.lineTo (x0 + 7.0f, m + 3.0f * turn);
    chevron.lineTo (x0 + 12.0f, m - 2.0f * turn);
    // Half alpha when disabled, like the caption.
    g.setColour (juce::Colour (0xFF909090).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// --- MoveButton ------------------------------------------------------------------------

void MoveButton::setValues (const juce::String& first, const juce::String& second, int n)
{
    firstText = first;
    secondText = second;
    number = n;
}

void MoveButton::mouseEnter (const juce::MouseEvent& e)
{
    // Hover changes are forwarded to the parent in every state.
    if (auto* parent = getParentComponent())
        parent->mouseEnter (e);
}

void MoveButton::mouseExit (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseExit (e);
}

void MoveButton::mouseDown (const juce::MouseEvent& e)
{
    // Presses and drags reach the parent only when the button is enabled and the left button is
    // down; no base handler runs, so the button never clicks itself.
    if (auto* parent = getParentComponent(); parent != nullptr && isEnabled() && e.mods.isLeftButtonDown())
        parent->mouseDown (e);
}

void MoveButton::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent(); parent != nullptr && isEnabled() && e.mods.isLeftButtonDown())
        parent->mouseDrag (e);
}

void MoveButton::mouseUp (const juce::MouseEvent& e)
{
    // Releases are forwarded to the parent unconditionally.
    if (auto* parent = getParentComponent())
        parent->mouseUp (e);
}
