#pragma once
// What the Voice page's front page and create dialog ask of the page.
#include <juce_core/juce_core.h>

class VoiceCreateOpenDelegate
{
public:
    virtual ~VoiceCreateOpenDelegate() = default;
    virtual void createGeneralVoice() {}
    virtual void createDrumKit() {}
    virtual void openVoiceFile (juce::String path) {}
};
