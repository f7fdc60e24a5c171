#include "voice/editor/VoiceEditSampleLayer.h"
#include "voice/model/VoiceManager.h"

VoiceEditSampleLayer::VoiceEditSampleLayer (VoiceLayer& ownerPage) : owner (ownerPage) {}

VoiceEditSampleLayer::~VoiceEditSampleLayer() { keyboard.removeDelegate (this); }

void VoiceEditSampleLayer::buildContent()
{
    keyboard.setBounds (28, 8, getWidth() - 60, 61);
    keyboard.rebuild (getCurrentVoice()->isDrumKit != 0);
    keyboard.addDelegate (this);
    addAndMakeVisible (keyboard);
}

void VoiceEditSampleLayer::refreshAll()
{
    keyboard.clearNoteMarks (getCurrentVoice()->isDrumKit != 0);
    keyboard.resetKeys();
}

void VoiceEditSampleLayer::noteStateChanged (int note, int velocity)
{
    auto* voice = getCurrentVoice();
    voice->playAuditionKey (note, velocity > 0 ? voice->auditionVelocity : 0, false);
}

void VoiceEditSampleLayer::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
