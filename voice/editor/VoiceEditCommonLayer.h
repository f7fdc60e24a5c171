#pragma once
// The Common area of the Voice page. (Least body until the common pages land.)
#include "voice/model/VoiceCommonBlock.h"
#include <juce_gui_basics/juce_gui_basics.h>

class VoiceLayer;

class VoiceEditCommonLayer : public juce::Component
{
public:
    explicit VoiceEditCommonLayer (VoiceLayer& ownerPage) : owner (ownerPage) {}

    void buildPages() {}
    void setCommonParams (VoiceCommonBlock& common) { commonBlock = &common; }
    void showCurrentTab() {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        g.setColour (juce::Colour (0xFF2D9C64));
        g.fillRect (0, 0, getWidth(), 1);
    }

private:
    VoiceLayer& owner;
    VoiceCommonBlock* commonBlock = nullptr;
};
