#pragma once
// The MIDI ports as MIDIController sees them: lists of names, ports opened by
// name, raw bytes out, messages in. The program uses the system's ports
// (JuceMidiPortBackend); tests plug in an in-process loopback.
#include <juce_audio_devices/juce_audio_devices.h>
#include <cstdint>
#include <memory>

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default; // closes the port; no callback runs after it returns
    virtual void start() = 0;
    virtual void stop() = 0; // no callback runs after it returns
};

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    // Sends at once on the calling thread; may throw.
    virtual void sendBytes (const std::uint8_t* data, std::size_t size) = 0;
};

class MidiPortBackend
{
public:
    virtual ~MidiPortBackend() = default;

    // The names the system lists now, in its order.
    virtual juce::StringArray getPortNames (bool isInput) = 0;

    // Open the first port of that name; null when it cannot be opened. Incoming
    // messages reach the callback on the backend's input thread once started.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& name) = 0;
};

// The system's MIDI ports through juce::MidiInput and juce::MidiOutput. On Linux
// these need the ALSA sequencer; without it the lists stay empty.
std::unique_ptr<MidiPortBackend> createSystemMidiPortBackend();
