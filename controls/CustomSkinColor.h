#pragma once
// The program's look: its colour scheme, the application-wide look-and-feel,
// the pop-up menu look of the release pages and the drum keys, the interface
// font and the one-line text drawing that keeps the end of a long text.
#include <juce_gui_basics/juce_gui_basics.h>

// Every interface font: the family AppFontName, style "Regular", at the height.
// On systems without that family the look-and-feel maps it to a CJK-capable
// font, so Chinese and Latin texts both render.
juce::Font createAppFont (float height);

// Draws the text on one line into the box. A text too wide for it is shown as
// "..." followed by as much of its end as fits (a path keeps its file name).
void fitText (juce::Graphics& g, const juce::String& text, juce::Justification justification, int x, int y,
              int width, int height);
// fitText with the justification given last.
void fitTextInArea (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                    juce::Justification justification);
// The text fitText draws in this font into this width.
juce::String shortenTextFromStart (const juce::Font& font, const juce::String& text, float width);

// The font in which a one-line text fits the width: the font itself when the
// text fits, else the same font made smaller, down to minimumFitScale of its
// height. Labels and captions draw their translated texts in it, so a longer
// language shrinks its text instead of running into the neighbour.
constexpr float minimumFitScale = 0.7f;
juce::Font fontToFit (const juce::Font& font, const juce::String& text, float width);

// A caption laid out for its box: the lines it is drawn in and their font.
struct FittedLines
{
    juce::Font font;
    juce::StringArray lines;
    // False when even the smallest font with lines broken between words left
    // it too wide or too tall; it is then drawn squeezed onto one line.
    bool fits = true;
};
// Lays the text out for a box of that size: in the font when it fits; else in
// a slightly smaller font; else broken into lines between words, in the
// largest font (not below minimumFitScale of its height) at which the lines
// fit across and down. Line feeds in the text always break.
FittedLines fitTextLines (const juce::Font& font, const juce::String& text, float width, float height);
// Draws the text laid out by fitTextLines into the area, the block of lines
// placed by the justification and each line justified across by it.
void drawFittedLines (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                      juce::Justification justification, const juce::Font& font);

// The colour scheme of the skin: black backgrounds, grey text and outlines.
struct ColourSet : juce::LookAndFeel_V4::ColourScheme
{
    ColourSet();
};

// The application-wide look-and-feel; MainComponent owns one and makes it the
// default, so every component uses it unless given another.
class CustomSkinColor : public juce::LookAndFeel_V4
{
public:
    explicit CustomSkinColor (const ColourSet& colours);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    // The box with its icon whole inside it, left of the text and above the buttons.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    // Where the icon of a message box is drawn: in the column the window keeps
    // free left of its text, clear of the box's edges and of its buttons.
    static juce::Rectangle<int> alertIconArea (const juce::AlertWindow& alert);

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The framework's file chooser as the base lays it out, but the file name
    // box leaves its caption the room the caption's text needs.
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

private:
    juce::Typeface::Ptr uiTypeface;
};

// The pop-up menu look of the release pages and the voice keyboard's drum-key
// menu: every item in its own band between double-line dividers.
class MyMenuLookAndFeel : public juce::LookAndFeel_V2
{
public:
    MyMenuLookAndFeel();

    // Set by the owner before a menu is shown: the number of items less one.
    int dividerCount = 0;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;
};
