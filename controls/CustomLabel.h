#pragma once
// The program's label: its own drawing, a translated text key or one text per
// language, transparent to the mouse unless made clickable. Like the buttons it
// translates its text again at the next paint after a language change.
#include <juce_gui_basics/juce_gui_basics.h>

class CustomLabel : public juce::Label
{
public:
    CustomLabel (const juce::String& componentName = {}, const juce::String& text = {});

    // Stores the key and the suffix and stamps the current language; the
    // caller sets the first text itself.
    void setTextKey (const juce::String& key, const juce::String& suffix = {});
    // One text per language index 1 to 8 after an unused entry 0.
    void setLanguageTexts (const juce::StringArray& texts);
    void setTooltipKey (const juce::String& key);

    void setFont (const juce::Font& font);
    void setTextColour (juce::Colour colour);
    void setTextColour (juce::uint32 argb) { setTextColour (juce::Colour (argb)); }
    void setJustification (int flags);
    void enableShortenedText();
    void disableFittedText();
    void enableFittedText();
    void setClickable (bool shouldBeClickable) { clickable = shouldBeClickable; }
    void useTextInset() { horizontalInset = 10; }

    const juce::Font& getLabelFont() const { return font; }
    juce::Colour getTextColour() const { return textColour; }
    int getJustification() const { return justification; }
    const juce::String& getTextKey() const { return textKey; }
    int getLanguageStamp() const { return languageStamp; }
    // Where the text is drawn: the label less its inset at both sides.
    juce::Rectangle<int> getTextArea() const;
    bool drawsFittedText() const { return fittedText && ! shortenText; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    juce::Colour textColour { 0xFFFFFFFF };
    juce::Font font;
    int justification = juce::Justification::centred;
    int horizontalInset = 0;
    bool clickable = false;
    bool fittedText = true;
    bool shortenText = false;
    int languageStamp = 0;
    juce::String textKey, tooltipKey;
    juce::StringArray languageTexts;
    juce::String suffix;
    bool useTextKey = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLabel)
};

// A notice in a page's title strip (no output to play through, say): red,
// right-aligned against the file buttons, in the interface language. Not
// shown until the page shows it.
std::unique_ptr<CustomLabel> makeTitleNotice (const char* key, juce::Rectangle<int> bounds, float fontHeight);
