#pragma once
// The Arpeggio page. (Least body until the arpeggio editor lands.)
#include "arpeggio/core/ArpPlayer.h"
#include "device/MIDIController.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

class ArpLayer : public juce::Component, public MIDIControllerDelegate
{
public:
    explicit ArpLayer (MainComponent& owner);
    ~ArpLayer() override;

    void buildUi();
    bool openFile (const juce::String& path, bool release);
    void refreshVoiceName() {}

    ArpPlayer& getPlayer() { return player; }

    void paint (juce::Graphics& g) override;

private:
    MainComponent& mainComponent;
    ArpPlayer player;
};
