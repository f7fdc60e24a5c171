#pragma once
// The device dialog. (Least body until the device dialog lands.)
#include "device/MIDIController.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class MainComponent;

class VoiceBankSelectDelegate
{
public:
    virtual ~VoiceBankSelectDelegate() = default;
    // The five downloaded tables, in the order DeviceVoiceTable::load takes
    // them, and the component to enable again once they are applied.
    virtual void voiceTablesDownloaded (std::vector<std::vector<juce::uint8>> tables,
                                        juce::Component* componentToEnable) {}
    virtual void exportInstrumentDefinition() {}
    virtual void exportPatchNameScript() {}
    virtual void exportMidiDeviceXml() {}
};

class DeviceSelectWindow : public juce::Component, public MIDIControllerDelegate
{
public:
    explicit DeviceSelectWindow (MainComponent& owner);
    ~DeviceSelectWindow() override;

    void buildControls() {}
    void fillMidiInputs() {}
    void fillMidiOutputs() {}
    void updateDeviceLamps() {}
    void updateJobStatus() {}
    void fillAudioOutputs() {}
    void setAudioStatus (int) {}
    void setBankSelectDelegate (VoiceBankSelectDelegate* d) { bankSelectDelegate = d; }

private:
    MainComponent& mainComponent;
    VoiceBankSelectDelegate* bankSelectDelegate = nullptr;
};
