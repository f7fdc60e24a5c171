/*
 * Keeps one process-wide controller behind an atomic pointer: getInstance builds it lazily, and
 * shutdownAudio raises the shutting-down flag, deletes it and clears the pointer. The constructor
 * applies any test device types, opens the manager's default output, scans the output names into a
 * name-to-type map and then adopts the opened device as the chosen output. Every later switch goes
 * through openOutput, which uses that map to make the right device type current, and through
 * setAudioChannels, which attaches the player once. The audio thread only enters through
 * getNextAudioBlock, which drains the ring.
 */
#include "voice/preview/AudioController.h"

#include "voice/preview/PreviewEngineState.h"

namespace
{
// Atomic because existingInstance may be called from any thread and shutdownAudio swaps it.
std::atomic<AudioController*> instance { nullptr };
std::atomic<bool> shuttingDown { false };
// Applied by the constructor before the manager's first scan, and again by replaceDeviceTypes on a
// live controller.
std::function<void (juce::AudioDeviceManager&)> deviceTypesForTests;
} // namespace

AudioController* AudioController::getInstance()
{
    // Once shutdownAudio has set the flag, nothing is created and null comes back until
    // allowNewInstance clears it.
    if (instance.load() == nullptr && ! shuttingDown.load())
        instance.store (new AudioController());
    return instance.load();
}

AudioController* AudioController::existingInstance() { return instance.load(); }

void AudioController::useDeviceTypes (std::function<void (juce::AudioDeviceManager&)> addTypes)
{
    // Stored before touching any live controller, so that a controller made later applies the same
    // types.
    deviceTypesForTests = std::move (addTypes);
    if (auto* controller = instance.load())
        controller->replaceDeviceTypes();
}

void AudioController::allowNewInstance() { shuttingDown.store (false); }

AudioController::AudioController() : deviceManager (std::make_unique<juce::AudioDeviceManager>())
{
    // Types added before the manager's first scan take the place of the system's.
    if (deviceTypesForTests)
        deviceTypesForTests (*deviceManager);
    deviceManager->initialiseWithDefaultDevices (0, 2);
    // Fills outputNames and the name-to-type map before adoptOpenedOutput calls openOutput, which
    // looks the type up there.
    getOutputDeviceNames();
    deviceManager->addChangeListener (this);
    adoptOpenedOutput();
}

void AudioController::adoptOpenedOutput()
{
    // The output the manager opened at start-up plays the preview, as if the
    // user had chosen it in the device dialog.
    auto* device = deviceManager->getCurrentAudioDevice();
    if (device == nullptr)
        return;
    outputDeviceName = device->getName();
    // Reopened by name through openOutput, so the device gets the fixed setup: no inputs, outputs
    // 0 and 1, previewRate.
    lastError = openOutput (outputDeviceName);
    if (lastError.isNotEmpty())
        outputDeviceName.clear();
    // Attached even when reopening failed; the callback then only writes silence.
    setAudioChannels();
}

AudioController::~AudioController()
{
    // The render thread goes first, then the device, then (with the members) the ring.
    if (PreviewEngineState::exists())
        PreviewEngineState::stopThread();
    // From here the callback returns silence, before the player is detached and the device closed.
    ring.markNotReady();
    deviceManager->removeChangeListener (this);
    deviceManager->removeAudioCallback (&player);
    player.setSource (nullptr);
    deviceManager->closeAudioDevice();
    deviceManager.reset();
}

void AudioController::replaceDeviceTypes()
{
    deviceManager->closeAudioDevice();
    // The list is fetched again on each pass because every removal changes it.
    while (! deviceManager->getAvailableDeviceTypes().isEmpty())
        deviceManager->removeAudioDeviceType (deviceManager->getAvailableDeviceTypes().getFirst());
    if (deviceTypesForTests)
        deviceTypesForTests (*deviceManager);
    // The chosen name and error are cleared and the device is closed, but the player stays
    // attached.
    outputDeviceName.clear();
    lastError.clear();
    getOutputDeviceNames();
}

juce::StringArray AudioController::getOutputDeviceNames()
{
    // Rebuilt from scratch on each call. When two types both list "X", only the first type's entry
    // is kept in the map.
    outputNames.clear();
    deviceTypes.clear();
    for (auto* type : deviceManager->getAvailableDeviceTypes())
    {
        // A scan is needed before getDeviceNames reports the devices present now.
        type->scanForDevices();
        for (const auto& name : type->getDeviceNames (false))
        {
            if (outputNames.contains (name))
                continue;
            outputNames.add (name);
            deviceTypes[name] = type->getTypeName();
        }
    }
    return outputNames;
}

juce::String AudioController::getDeviceTypeName (const juce::String& outputName) const
{
    const auto it = deviceTypes.find (outputName);
    return it == deviceTypes.end() ? juce::String() : it->second;
}

juce::String AudioController::openOutput (const juce::String& name)
{
    const auto type = getDeviceTypeName (name);
    // An unknown name leaves the current type in force; a known one switches only when it differs.
    if (type.isNotEmpty() && type != deviceManager->getCurrentAudioDeviceType())
        deviceManager->setCurrentAudioDeviceType (type, false);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    deviceManager->getAudioDeviceSetup (setup);
    setup.outputDeviceName = name;
    // Every input is turned off and exactly outputs 0 and 1 are enabled, whatever the device's
    // defaults were.
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    setup.outputChannels.setRange (0, 2, true);
    // The tables are made for 44.1 kHz; at another rate the engine scales.
    setup.sampleRate = previewRate;
    // True here treats the device as the user's chosen one.
    auto error = deviceManager->setAudioDeviceSetup (setup, true);
    // An empty error does not mean a device opened: without a sound card the
    // manager reports success and has no device.
    if (error.isEmpty() && deviceManager->getCurrentAudioDevice() == nullptr)
        error = "No audio device could be opened.";
    return error;
}

void AudioController::setAudioChannels()
{
    // The guard keeps the player from being registered twice with the manager.
    if (attached)
        return;
    deviceManager->addAudioCallback (&player);
    player.setSource (this);
    attached = true;
}

bool AudioController::selectOutputDevice (const juce::String& name, std::function<void()> resetSelection)
{
    // A case-insensitive match returns true without reopening anything, even if the device is
    // closed at the moment.
    if (name.equalsIgnoreCase (outputDeviceName))
        return true;

    deviceManager->closeAudioDevice();
    outputDeviceName = name;
    // An empty name chooses no output: the device stays closed and true is returned without an
    // error.
    lastError = name.isEmpty() ? juce::String() : openOutput (name);
    setAudioChannels();
    if (lastError.isEmpty())
        return true;

    outputDeviceName.clear();
    // Run asynchronously, so the caller's selection is reset only after this call has returned
    // false.
    if (resetSelection)
        juce::MessageManager::callAsync (std::move (resetSelection));
    return false;
}

void AudioController::reopenOutputDevice()
{
    if (outputDeviceName.isEmpty())
        return;
    // An open device only clears the old error; nothing is reopened.
    if (deviceManager->getCurrentAudioDevice() != nullptr)
    {
        lastError.clear();
        return;
    }
    lastError = openOutput (outputDeviceName);
}

void AudioController::closeOutputDevice()
{
    // With no output chosen, the manager's device is left as it is.
    if (outputDeviceName.isNotEmpty())
        deviceManager->closeAudioDevice();
}

// The rate is stored in the ring, which is where the render thread reads it from.
void AudioController::prepareToPlay (int, double sampleRate) { ring.setOutputRate (sampleRate); }

void AudioController::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Silence until the ring is ready and once shut-down has begun, and for
    // whatever the renderer has not written in time.
    info.clearActiveBufferRegion();
    // The buffer is already cleared, so every early return here plays silence.
    if (shuttingDown.load() || ! ring.isReady() || info.numSamples <= 0)
        return;
    // The target follows each callback's block size, so a device that changes its block size is
    // still kept fed.
    ring.setTargetFillForBlock (info.numSamples);
    auto* buffer = info.buffer;
    const int channels = buffer->getNumChannels();
    if (channels == 0)
        return;
    float* left = buffer->getWritePointer (0, info.startSample);
    // A mono device gets only the left channel; read skips the null right one.
    float* right = channels > 1 ? buffer->getWritePointer (1, info.startSample) : nullptr;
    // If the ring holds fewer frames than the block, read pads the rest with zeros.
    ring.read (left, right, info.numSamples);
}

void AudioController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* device = deviceManager->getCurrentAudioDevice();
    // Only a switch the manager made on its own while an output is chosen is followed; with no
    // output chosen, the change is ignored.
    if (device == nullptr || outputDeviceName.isEmpty() || device->getName() == outputDeviceName)
        return;
    outputDeviceName = device->getName();
    if (deviceChangedCallback)
        deviceChangedCallback();
}

void shutdownAudio()
{
    auto* controller = instance.load();
    if (controller == nullptr)
        return;
    // The flag is raised first, so that the callback stays silent and getInstance creates nothing
    // while the controller is being deleted.
    shuttingDown.store (true);
    delete controller;
    instance.store (nullptr);
}
