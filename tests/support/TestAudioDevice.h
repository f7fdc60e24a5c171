#pragma once
// Audio devices for tests, which have no sound card: a device type with named
// outputs whose devices run only when a test steps them, one block at a time,
// through the real callback chain of the device manager.
#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace hvtest
{
struct TestAudioOptions
{
    juce::Array<double> rates { 44100.0, 48000.0 }; // the first is the default
    int blockSize = 512;
};

class TestAudioDeviceType : public juce::AudioIODeviceType
{
public:
    TestAudioDeviceType (const juce::String& typeName, juce::StringArray outputNames, TestAudioOptions options = {});

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

private:
    juce::StringArray outputs;
    TestAudioOptions options;
};

// The device that runs now (at most one): one callback of its block size, its
// output kept. Safe from any thread, also while the device is closed or
// destroyed (it then returns false).
bool stepRunningAudioDevice (std::vector<float>* left = nullptr, std::vector<float>* right = nullptr);
bool isAudioDeviceRunning();
double runningAudioDeviceRate();
int runningAudioDeviceBlockSize();

// Opening that output fails from now on (or works again). Message thread.
void refuseAudioDevice (const juce::String& outputName, bool refuse);
// How often a test device was opened.
int audioDeviceOpens();

// Installs these types in place of the system's for the audio output (every
// test program starts with one type that has no outputs).
void useTestAudioDevices (std::vector<std::pair<juce::String, juce::StringArray>> types, TestAudioOptions options = {});
void useNoAudioDevices();

// Test audio devices for one test; the program's no-device setup afterwards
// (also after a test that ended the audio output).
struct ScopedTestAudio
{
    explicit ScopedTestAudio (std::vector<std::pair<juce::String, juce::StringArray>> types,
                              TestAudioOptions options = {});
    ~ScopedTestAudio();
};
} // namespace hvtest
