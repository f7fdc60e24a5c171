#pragma once
// The preview's audio output: the framework's audio device manager, the
// output devices by name, the chosen one opened with this controller as its
// audio source, and the ring the render thread fills and the audio callback
// drains. The device manager may find no device at all (machines without a
// sound card); every operation copes. Message thread, but for
// getNextAudioBlock (the audio thread).
#include "device/AudioOutputChoice.h"
#include "voice/preview/AudioRing.h"

#include <atomic>
#include <functional>
#include <juce_audio_devices/juce_audio_devices.h>
#include <map>
#include <memory>

class AudioController : public juce::AudioSource, public juce::ChangeListener, public AudioOutputChoice
{
public:
    // The preview's rate; a device that cannot run at it is scaled to it.
    static constexpr double previewRate = 44100.0;

    // Creates the device manager (opened on the default output, 2 channels,
    // no inputs) and the controller on first use; null once shutdownAudio has
    // begun. The default output, when one opened, is the chosen output with
    // the controller as its source, so the preview sounds from the start.
    // Without any output the chosen name stays empty.
    static AudioController* getInstance();
    // The controller when it exists; creates nothing (any thread).
    static AudioController* existingInstance();

    // The device types the manager offers in place of the system's: replaces
    // the types of a live manager (closing its device) and of every later one.
    // For tests.
    static void useDeviceTypes (std::function<void (juce::AudioDeviceManager&)> addTypes);
    // After shutdownAudio, lets getInstance make a controller again (tests
    // that end the output and go on).
    static void allowNewInstance();

    // Every output device name once, device type by device type (a name that
    // several types report belongs to the first).
    juce::StringArray getOutputDeviceNames() override;
    // The device type that listed the name; empty when unknown.
    juce::String getDeviceTypeName (const juce::String& outputName) const override;
    // The chosen output; empty when none is chosen. Setting it opens nothing.
    juce::String getOutputDeviceName() const override { return outputDeviceName; }
    void setOutputDeviceName (const juce::String& name) { outputDeviceName = name; }

    // Makes the name the chosen output and opens it at 44.1 kHz (no inputs),
    // with this controller as its source. On failure the error is kept in
    // lastError, resetSelection runs asynchronously, the chosen name is
    // cleared and false is returned. The name already chosen returns true.
    bool selectOutputDevice (const juce::String& name, std::function<void()> resetSelection = {}) override;
    // Opens the chosen output again (the Voice page is shown); an error is
    // kept in lastError.
    void reopenOutputDevice();
    // Closes the device when an output is chosen (the Voice page is left).
    void closeOutputDevice();
    // Called when the manager switched to another device; empty for none.
    void setDeviceChangedCallback (std::function<void()> callback) { deviceChangedCallback = std::move (callback); }

    // The error of the last device switch or reopen; empty on success.
    juce::String lastError;
    juce::String getLastError() const override { return lastError; }

    juce::AudioDeviceManager& getDeviceManager() { return *deviceManager; }
    AudioRing& getRing() { return ring; }
    bool isAttached() const { return attached; }

    // juce::AudioSource: the device's rate reaches the engine; the callback
    // copies the ring into both outputs.
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    friend void shutdownAudio();
    AudioController();
    ~AudioController() override;

    void replaceDeviceTypes();
    // Makes the output open after start-up the chosen one and attaches to it.
    void adoptOpenedOutput();
    // Makes the output's type current and opens it as the chosen device.
    juce::String openOutput (const juce::String& name);
    // Attaches this controller to the device as its source, once.
    void setAudioChannels();

    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    juce::AudioSourcePlayer player;
    bool attached = false;
    std::function<void()> deviceChangedCallback;
    std::map<juce::String, juce::String> deviceTypes;
    juce::StringArray outputNames;
    juce::String outputDeviceName;
    AudioRing ring;
};

// Stops the preview's render thread, detaches and closes the audio device,
// then deletes the controller with its ring (application exit).
void shutdownAudio();
