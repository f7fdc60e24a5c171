#pragma once
// The Sample area of the Voice page. (Least body until the sample page lands:
// the keyboard that auditions the voice and shows the keys played.)
#include "controls/VoiceKeyboard.h"
#include <juce_gui_basics/juce_gui_basics.h>

class VoiceLayer;

class VoiceEditSampleLayer : public juce::Component, public VoiceKeyboardDelegate
{
public:
    explicit VoiceEditSampleLayer (VoiceLayer& ownerPage);
    ~VoiceEditSampleLayer() override;

    void buildContent();
    // Brings the page in line with the voice after it was created or opened.
    void refreshAll();

    VoiceKeyboard& getKeyboard() { return keyboard; }

    void noteStateChanged (int note, int velocity) override;
    void paint (juce::Graphics& g) override;

private:
    VoiceLayer& owner;
    VoiceKeyboard keyboard { this };
};
