/*
 * Test audio devices that play only when a test steps them. TestAudioDeviceType makes a
 * TestAudioDevice for each output name it was given. A device that is opened and then started
 * publishes itself as `running` under runningLock. stepRunningAudioDevice then runs one block
 * through that device's callback. useTestAudioDevices hands AudioController a factory that adds
 * the types, and ScopedTestAudio goes back to the no-output setup when it ends.
 */
#include "support/TestAudioDevice.h"

#include "voice/preview/AudioController.h"

#include <mutex>

namespace hvtest
{
namespace
{
class TestAudioDevice;

// Guards the running device and its callback: stepping, starting, stopping
// and destroying all take it.
std::mutex runningLock;
// Set by start and cleared by stop of that same device, so at most one device is reachable by
// steps at a time.
TestAudioDevice* running = nullptr;
// Message thread.
juce::StringArray refusedOutputs;
// Counts only opens that succeed; a refused open returns before the increment.
int opens = 0;

class TestAudioDevice : public juce::AudioIODevice
{
public:
    TestAudioDevice (const juce::String& name, const juce::String& typeName, TestAudioOptions o)
        : juce::AudioIODevice (name, typeName), options (std::move (o))
    {
    }
    // close calls stop, so a device being destroyed first drops `running` under the lock, and a
    // step on another thread then sees null instead of a dead object.
    ~TestAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return options.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return { options.blockSize }; }
    int getDefaultBufferSize() override { return options.blockSize; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double sampleRate,
                       int bufferSize) override
    {
        // Checked by name on each open, so refusing an output affects later opens, not one already
        // open.
        if (refusedOutputs.contains (getName()))
            return "The device refused to open.";
        ++opens;
        // An unknown rate falls back to the first listed: asking 96000 with rates {44100, 48000}
        // gives 44100. A buffer size of zero or less takes the option's block size.
        rate = options.rates.contains (sampleRate) ? sampleRate : options.rates.getFirst();
        blockSize = bufferSize > 0 ? bufferSize : options.blockSize;
        activeOutputs = outputs;
        // Keeps only channels 0 and 1, the two the device names: requested outputs 0b1111 become
        // 0b0011.
        activeOutputs.setRange (2, activeOutputs.getHighestBit() + 1, false);
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == nullptr)
            return;
        // Any earlier callback gets audioDeviceStopped before the new one is prepared. The new
        // callback is prepared before it is published under the lock, so a step never runs it
        // unprepared.
        stop();
        newCallback->audioDeviceAboutToStart (this);
        const std::lock_guard<std::mutex> lock (runningLock);
        callback = newCallback;
        running = this;
    }
    void stop() override
    {
        juce::AudioIODeviceCallback* stopped = nullptr;
        {
            const std::lock_guard<std::mutex> lock (runningLock);
            stopped = std::exchange (callback, nullptr);
            if (running == this)
                running = nullptr;
        }
        // Called after the lock is released; by then no step can reach the old callback.
        if (stopped != nullptr)
            stopped->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Under runningLock.
    void runCallback (std::vector<float>& left, std::vector<float>& right)
    {
        left.assign ((size_t) blockSize, 0.0f);
        right.assign ((size_t) blockSize, 0.0f);
        float* outputs[] = { left.data(), right.data() };
        // At most 2 after open's clipping; both buffers are zeroed first, so a channel the
        // callback leaves alone reads as silence.
        const int channels = activeOutputs.countNumberOfSetBits();
        callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, channels, blockSize, {});
    }

    TestAudioOptions options;
    double rate = 0;
    int blockSize = 0;
    juce::BigInteger activeOutputs;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};
} // namespace

TestAudioDeviceType::TestAudioDeviceType (const juce::String& typeName, juce::StringArray outputNames,
                                          TestAudioOptions o)
    : juce::AudioIODeviceType (typeName), outputs (std::move (outputNames)), options (std::move (o))
{
}

juce::StringArray TestAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? juce::StringArray() : outputs;
}

int TestAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Inputs never have an index, since the type lists no input names.
    return device == nullptr || asInput ? -1 : outputs.indexOf (device->getName());
}

juce::AudioIODevice* TestAudioDeviceType::createDevice (const juce::String& outputName, const juce::String&)
{
    if (! outputs.contains (outputName))
        return nullptr;
    return new TestAudioDevice (outputName, getTypeName(), options);
}

bool stepRunningAudioDevice (std::vector<float>* left, std::vector<float>* right)
{
    std::vector<float> l, r;
    const std::lock_guard<std::mutex> lock (runningLock);
    if (running == nullptr || running->callback == nullptr)
        return false;
    // When the caller passes null, the block is written into a local vector and discarded.
    running->runCallback (left != nullptr ? *left : l, right != nullptr ? *right : r);
    return true;
}

bool isAudioDeviceRunning()
{
    const std::lock_guard<std::mutex> lock (runningLock);
    return running != nullptr;
}

double runningAudioDeviceRate()
{
    const std::lock_guard<std::mutex> lock (runningLock);
    return running != nullptr ? running->rate : 0.0;
}

int runningAudioDeviceBlockSize()
{
    const std::lock_guard<std::mutex> lock (runningLock);
    return running != nullptr ? running->blockSize : 0;
}

void refuseAudioDevice (const juce::String& outputName, bool refuse)
{
    // Removing before adding keeps a single entry when the same output is refused twice.
    refusedOutputs.removeString (outputName);
    if (refuse)
        refusedOutputs.add (outputName);
}

int audioDeviceOpens() { return opens; }

void useTestAudioDevices (std::vector<std::pair<juce::String, juce::StringArray>> types, TestAudioOptions options)
{
    // types and options are captured by copy, so the factory keeps its own lists after this call
    // returns.
    AudioController::useDeviceTypes ([types, options] (juce::AudioDeviceManager& manager) {
        for (const auto& [name, outputs] : types)
            manager.addAudioDeviceType (std::make_unique<TestAudioDeviceType> (name, outputs, options));
    });
}

ScopedTestAudio::ScopedTestAudio (std::vector<std::pair<juce::String, juce::StringArray>> types,
                                  TestAudioOptions options)
{
    useTestAudioDevices (std::move (types), std::move (options));
}

ScopedTestAudio::~ScopedTestAudio()
{
    AudioController::allowNewInstance();
    useNoAudioDevices();
}

void useNoAudioDevices()
{
    // Refusals are cleared as well, so a later test starts with every output openable.
    refusedOutputs.clear();
    // One type named "Test" with no outputs is the baseline setup with no device.
    useTestAudioDevices ({ { "Test", {} } });
}
} // namespace hvtest
