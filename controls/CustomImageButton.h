#pragma once
// The program's image button: a picture with a translated caption on top.
// (Least body until the full control set lands.)
#include <juce_gui_basics/juce_gui_basics.h>

class CustomImageButton : public juce::ImageButton
{
public:
    CustomImageButton();

    void setText (const juce::String& text);
    void setTextKey (const juce::String& key);
    void setTooltipKey (const juce::String& key);
    void setFont (const juce::Font& font);
    void setTextColour (juce::uint32 argb);
    void setToggledTextColour (juce::uint32 argb);
    void setJustification (int flags);
    void setTextOffset (int x, int y);

    const juce::String& getText() const { return caption; }
    const juce::String& getTextKey() const { return captionKey; }

    void paint (juce::Graphics& g) override;

private:
    int languageStamp = 0;
    juce::String captionKey, tooltipKey, caption;
    juce::uint32 textColour = 0, toggledTextColour = 0;
    juce::Font font { 15.0f };
    int justification = juce::Justification::centred;
    int offsetX = 0, offsetY = 0;
};
