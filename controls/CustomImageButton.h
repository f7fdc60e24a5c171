#pragma once
// The program's image buttons: a picture with a caption on top. Captions and
// tooltips are kept as text keys stamped with the language they were
// translated in; after a language change the button translates them again when
// it is next painted, so a language switch needs nothing but a repaint.
#include <juce_gui_basics/juce_gui_basics.h>

class CustomImageButton : public juce::ImageButton
{
public:
    CustomImageButton();

    // Sets the caption; repaints only when it changed.
    void setText (const juce::String& text);
    // Stores the caption key and stamps the current language; neither translates
    // nor repaints (callers show the first translation with setText).
    void setTextKey (const juce::String& key);
    // Stores the tooltip key and stamps the current language; callers also set
    // the first tooltip themselves.
    void setTooltipKey (const juce::String& key);
    void setFont (const juce::Font& font);
    void setTextColour (juce::Colour colour);
    void setTextColour (juce::uint32 argb) { setTextColour (juce::Colour (argb)); }
    void setToggledTextColour (juce::Colour colour);
    void setToggledTextColour (juce::uint32 argb) { setToggledTextColour (juce::Colour (argb)); }
    void setJustification (int flags);
    void setTextInsets (int top, int left, int bottom, int right);
    // Shifts the caption area (no repaint).
    void setTextOffset (int x, int y);
    void disableFittedText();
    void disableClicks();
    void setHover (juce::Colour colour, float cornerRadius);
    void setHover (juce::uint32 argb, float cornerRadius) { setHover (juce::Colour (argb), cornerRadius); }

    const juce::String& getText() const { return caption; }
    const juce::Font& getFont() const { return font; }
    int getJustification() const { return justification; }
    const juce::String& getTextKey() const { return captionKey; }
    const juce::String& getTooltipKey() const { return tooltipKey; }
    int getLanguageStamp() const { return languageStamp; }
    // Where the caption is drawn, in the button's coordinates.
    juce::Rectangle<int> getCaptionArea() const;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // Called at every paint; the base translates the tooltip key.
    virtual void refreshTooltip();

    // Set directly by pages.
    float toggledFontScale = 1.0f;

protected:
    int languageStamp = 0;
    juce::String captionKey, tooltipKey;
    juce::Colour textColour { 0x00000000 }, toggledTextColour { 0x00000000 };
    juce::Colour hoverColour { 0x00000000 };
    float hoverCornerRadius = -1.0f;
    juce::Font font;
    juce::String caption;
    int justification = juce::Justification::centred;
    juce::BorderSize<int> textInsets { 1, 5, 1, 5 };
    juce::Point<int> textOffset;
    bool clickable = true;
    bool fittedText = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomImageButton)
};

// A release-page tile button: its tooltip lists numbered lines ("007 Piano").
class CustomRadioButton : public CustomImageButton
{
public:
    void setLineNumbers (const juce::Array<int>& numbers);
    void setLineKeys (const juce::StringArray& keys);
    void setStateImages (const juce::Image& active, const juce::Image& inactive);
    // Shows the active or inactive picture with white or grey caption.
    void setActiveLook (bool active);

    void refreshTooltip() override;

private:
    juce::Array<int> lineNumbers;
    juce::StringArray lineKeys;
    juce::Image activeImage, inactiveImage;
};

// The face of an image combo box: its picture with a chevron at the right.
class CustomComboBackImageButton : public CustomImageButton
{
public:
    void setOpen (bool open);
    bool isOpen() const { return open; }
    void paint (juce::Graphics& g) override;

private:
    bool open = false;
};

// A button that never clicks itself: its parent page drags or selects it.
class MoveButton : public CustomImageButton
{
public:
    void setValues (const juce::String& first, const juce::String& second, int number);
    void setFirstText (const juce::String& text) { firstText = text; }
    const juce::String& getFirstText() const { return firstText; }
    const juce::String& getSecondText() const { return secondText; }
    int getNumber() const { return number; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::String firstText, secondText;
    int number = 0;
};
