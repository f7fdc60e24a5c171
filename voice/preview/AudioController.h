#pragma once
// The audio output of the preview tone generator. The device manager may find
// no device at all (machines without a sound card); every operation copes.
// Message thread only.
#include <functional>
#include <juce_audio_devices/juce_audio_devices.h>
#include <map>

class AudioController
{
public:
    // Creates the device manager and the controller on first use; null once
    // shutdownAudio has begun.
    static AudioController* getInstance();

    // Every output device name once, device type by device type.
    juce::StringArray getOutputDeviceNames();
    // The device type that listed the name; empty when unknown.
    juce::String getDeviceTypeName (const juce::String& outputName) const;
    // The current output; empty when none is chosen.
    juce::String getOutputDeviceName() const { return currentName; }

    // Makes the name the current output and opens it (no inputs). On failure the
    // error is kept in lastError, resetSelection runs asynchronously, the current
    // name is cleared and false is returned.
    bool selectOutputDevice (const juce::String& name, std::function<void()> resetSelection = {});

    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }

    juce::String lastError;

private:
    friend void shutdownAudio();
    AudioController();
    ~AudioController();

    juce::AudioDeviceManager deviceManager;
    std::map<juce::String, juce::String> typeOfOutput;
    juce::String currentName;
};

// Closes the audio device and deletes the controller (application exit).
void shutdownAudio();
