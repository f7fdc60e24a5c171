/*
 * Implements CustomLabel's own drawing and its language refresh. The setters store a text key, a
 * list of per-language texts or a tooltip key, and stamp the language current at that moment.
 * paint compares the stamp with the current language; on a change it retranslates before drawing,
 * so a language switch shows at the next repaint. Drawing uses this class's own font, colour and
 * justification, and either shortens the text from the start, fits it over several lines, or draws
 * it plainly. makeTitleNotice returns a notice label already set up.
 */
#include "controls/CustomLabel.h"
#include "controls/CustomSkinColor.h"
#include "controls/CustomTextEditor.h"
#include "shared/LanguageManager.h"

CustomLabel::CustomLabel (const juce::String& componentName, const juce::String& text)
    : juce::Label (componentName, text), font (juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f)
{
}

void CustomLabel::setTextKey (const juce::String& key, const juce::String& newSuffix)
{
    textKey = key;
    suffix = newSuffix;
    // The stamp marks which language the caller's text is in; paint retranslates only once the
    // current language differs from it.
    languageStamp = LanguageManager::getInstance()->getLanguage();
}

void CustomLabel::setLanguageTexts (const juce::StringArray& texts)
{
    // From now on paint picks from the list instead of translating a key.
    useTextKey = false;
    textKey.clear();
    languageStamp = LanguageManager::getInstance()->getLanguage();
    languageTexts = texts;
}

void CustomLabel::setTooltipKey (const juce::String& key)
{
    tooltipKey = key;
    languageStamp = LanguageManager::getInstance()->getLanguage();
}

void CustomLabel::setFont (const juce::Font& f)
{
    // The base Label always receives the font. A repaint follows only when the font that paint
    // draws with actually changes.
    juce::Label::setFont (f);
    if (f != font)
    {
        font = f;
        repaint();
    }
}

void CustomLabel::setTextColour (juce::Colour colour)
{
    if (colour != textColour)
    {
        textColour = colour;
        repaint();
    }
}

void CustomLabel::setJustification (int flags)
{
    if (flags != justification)
    {
        justification = flags;
        repaint();
    }
}

void CustomLabel::enableShortenedText()
{
    if (! shortenText)
    {
        shortenText = true;
        repaint();
    }
}

void CustomLabel::disableFittedText()
{
    if (fittedText)
    {
        fittedText = false;
        repaint();
    }
}

void CustomLabel::enableFittedText()
{
    if (! fittedText)
    {
        fittedText = true;
        repaint();
    }
}

// Until setClickable(true) is called, every hit test fails and clicks reach whatever lies beneath.
bool CustomLabel::hitTest (int x, int y) { return clickable && juce::Label::hitTest (x, y); }

void CustomLabel::paint (juce::Graphics& g)
{
    auto* lm = LanguageManager::getInstance();
    // The tooltip is translated again at every paint, but set only when the result differs.
    if (tooltipKey.isNotEmpty())
        if (const auto tip = lm->translate (tooltipKey.toStdString()); tip != getTooltip())
            setTooltip (tip);

    const int language = lm->getLanguage();
    // A stamp of 0 skips the refresh, as does a label with neither a key nor a list.
    if ((textKey.isNotEmpty() || ! languageTexts.isEmpty()) && languageStamp != 0 && languageStamp != language)
    {
        languageStamp = language;
        if (useTextKey)
        {
            setText (lm->translate (textKey.toStdString()) + suffix, juce::dontSendNotification);
        }
        else
        {
            // A list too short for this language falls back to entry 1; a list
            // without entry 1 keeps the text shown.
            const int index = language < languageTexts.size() ? language : 1;
            // Example: a list of 9 entries shows entry 3 for language 3. A list of 2 shows entry 1
            // for language 5. A list of 1 keeps the old text.
            if (index < languageTexts.size())
                setText (languageTexts[index] + suffix, juce::dontSendNotification);
        }
    }

    // The editor shows the text while the label is being edited.
    if (isBeingEdited())
        return;

    // A disabled label draws at half alpha.
    g.setColour (textColour.withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    const auto area = getTextArea();
    const int x = area.getX(), w = area.getWidth(), h = area.getHeight();
    const juce::Justification just (justification);
    // Shortening takes precedence over fitting; fitting is on by default.
    if (shortenText)
        fitText (g, getText(), just, x, 0, w, h);
    else if (fittedText)
        drawFittedLines (g, getText(), { x, 0, w, h }, just, font);
    else
        g.drawText (getText(), x, 0, w, h, just, true);
}

juce::Rectangle<int> CustomLabel::getTextArea() const
{
    // The inset is 0 until useTextInset sets it to 10; the width is clamped so it is never
    // negative.
    return { horizontalInset, 0, juce::jmax (0, getWidth() - 2 * horizontalInset), juce::jmax (0, getHeight()) };
}

juce::TextEditor* CustomLabel::createEditorComponent()
{
    // The editor takes this class's font and justification, so edited text looks like drawn text.
    auto* editor = new CustomTextEditor();
    editor->setFont (font);
    editor->applyFontToAllText (font);
    editor->setJustification (juce::Justification (justification));
    copyAllExplicitColoursTo (*editor);
    // The label's editing colours are the editor's own colours.
    const std::pair<int, int> editingColours[] = {
        { juce::Label::textWhenEditingColourId, juce::TextEditor::textColourId },
        { juce::Label::backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId },
        { juce::Label::outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId },
    };
    // Only colours explicitly set on the label are passed on; the editor keeps its defaults for
    // the rest.
    for (const auto& [from, to] : editingColours)
        if (isColourSpecified (from))
            editor->setColour (to, findColour (from));
    return editor;
}

std::unique_ptr<CustomLabel> makeTitleNotice (const char* key, juce::Rectangle<int> bounds, float fontHeight)
{
    auto notice = std::make_unique<CustomLabel>();
    notice->setBounds (bounds);
    notice->setFont (createAppFont (fontHeight));
    notice->setJustification (juce::Justification::centredRight);
    notice->setTextColour (juce::Colour (0xFFBC3D59));
    notice->setTextKey (key);
    // setTextKey stores the key for later language changes but leaves the first text to the
    // caller, so it is set here.
    notice->setText (LanguageManager::getInstance()->translate (key), juce::dontSendNotification);
    return notice;
}
