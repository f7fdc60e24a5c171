#include "controls/CustomImageButton.h"
#include "app/core/LanguageManager.h"

CustomImageButton::CustomImageButton() : juce::ImageButton (juce::String()) {}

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
    languageStamp = LanguageManager::getInstance()->getLanguage();
}

void CustomImageButton::setTooltipKey (const juce::String& key)
{
    tooltipKey = key;
    languageStamp = LanguageManager::getInstance()->getLanguage();
}

void CustomImageButton::setFont (const juce::Font& f)
{
    font = f;
    repaint();
}

void CustomImageButton::setTextColour (juce::uint32 argb)
{
    textColour = argb;
    repaint();
}

void CustomImageButton::setToggledTextColour (juce::uint32 argb)
{
    toggledTextColour = argb;
    repaint();
}

void CustomImageButton::setJustification (int flags)
{
    justification = flags;
    repaint();
}

void CustomImageButton::setTextOffset (int x, int y)
{
    offsetX = x;
    offsetY = y;
}

void CustomImageButton::paint (juce::Graphics& g)
{
    // Keys are translated again after a language change.
    auto* lm = LanguageManager::getInstance();
    if (languageStamp != 0 && languageStamp != lm->getLanguage())
    {
        languageStamp = lm->getLanguage();
        if (captionKey.isNotEmpty())
            caption = lm->translate (captionKey.toStdString());
        if (tooltipKey.isNotEmpty())
            setTooltip (lm->translate (tooltipKey.toStdString()));
    }

    juce::ImageButton::paint (g);
    if (caption.isEmpty())
        return;

    g.setFont (font);
    g.setColour (juce::Colour (getToggleState() ? toggledTextColour : textColour));
    auto area = getLocalBounds().reduced (5, 1).translated (offsetX, offsetY);
    g.drawFittedText (caption, area, juce::Justification (justification), 1, 1.0f);
}
