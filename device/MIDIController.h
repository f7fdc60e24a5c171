#pragma once
// The single owner of the MIDI ports. (Least body until the port layer lands.)
#include <juce_audio_devices/juce_audio_devices.h>

class MIDIControllerDelegate
{
public:
    virtual ~MIDIControllerDelegate() = default;
    virtual void midiDevicesChanged() {}
    virtual void midiMessageReceived (const juce::MidiMessage&) {}
};

class MIDIController
{
public:
    static MIDIController* getInstance();
    static void deleteInstance();

    void addDelegate (MIDIControllerDelegate*) {}
    void removeDelegate (MIDIControllerDelegate*) {}

private:
    MIDIController() = default;
};
