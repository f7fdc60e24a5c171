#pragma once
// The Voice page. (Least body until the voice editor lands.)
#include "device/MIDIController.h"
#include "voice/editor/VoiceWaitingWindow.h"
#include "voice/model/VoiceManager.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

class VoiceEditCommonLayer : public juce::Component
{
public:
    void setCommonParams (VoiceCommonBlock& common) { params = &common; }
    void showCurrentTab() {}

private:
    VoiceCommonBlock* params = nullptr;
};

class VoiceEditSampleLayer : public juce::Component
{
public:
    void refreshAll() {}
};

class VoiceLayer : public juce::Component,
                   public MIDIControllerDelegate,
                   public juce::MessageListener,
                   public VoiceWaitingWindowDelegate
{
public:
    explicit VoiceLayer (MainComponent& owner);
    ~VoiceLayer() override;

    void createTitleBar() {}
    void createEditAreas() {}
    void createFrontPage() {}
    void showEditArea() { repaint(); }

    void pageEntered();
    void pageLeft();
    void openFileByPath (const juce::String& path);
    void showOpenedVoice (bool ok, const juce::String& path);

    VoiceEditCommonLayer& getCommonArea() { return commonArea; }
    VoiceEditSampleLayer& getSampleArea() { return sampleArea; }

    void midiMessageReceived (const juce::MidiMessage& message) override;
    void voiceOpened (bool ok, juce::String path) override;
    void handleMessage (const juce::Message& message) override;
    void paint (juce::Graphics& g) override;

private:
    MainComponent& mainComponent;
    VoiceEditCommonLayer commonArea;
    VoiceEditSampleLayer sampleArea;
    juce::String filePath;
};
