#include "voice/preview/AudioController.h"

namespace
{
AudioController* instance = nullptr;
bool shuttingDown = false;
} // namespace

AudioController* AudioController::getInstance()
{
    if (instance == nullptr && ! shuttingDown)
        instance = new AudioController();
    return instance;
}

AudioController::AudioController() = default;

AudioController::~AudioController() { deviceManager.closeAudioDevice(); }

juce::StringArray AudioController::getOutputDeviceNames()
{
    juce::StringArray names;
    typeOfOutput.clear();
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        type->scanForDevices();
        for (const auto& name : type->getDeviceNames (false))
        {
            if (names.contains (name))
                continue;
            names.add (name);
            typeOfOutput[name] = type->getTypeName();
        }
    }
    return names;
}

juce::String AudioController::getDeviceTypeName (const juce::String& outputName) const
{
    const auto it = typeOfOutput.find (outputName);
    return it == typeOfOutput.end() ? juce::String() : it->second;
}

bool AudioController::selectOutputDevice (const juce::String& name, std::function<void()> resetSelection)
{
    if (name.equalsIgnoreCase (currentName))
        return true;

    deviceManager.closeAudioDevice();
    currentName = name;
    lastError.clear();
    if (name.isEmpty())
        return true;

    deviceManager.setCurrentAudioDeviceType (getDeviceTypeName (name), true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    deviceManager.getAudioDeviceSetup (setup);
    setup.outputDeviceName = name;
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.useDefaultOutputChannels = true;

    auto error = deviceManager.initialise (0, 2, nullptr, false, {}, &setup);
    // An empty error does not mean a device opened: without a sound card the
    // manager reports success and has no device.
    if (error.isEmpty() && deviceManager.getCurrentAudioDevice() == nullptr)
        error = "No audio device could be opened.";

    if (error.isEmpty())
        return true;

    lastError = error;
    currentName.clear();
    if (resetSelection)
        juce::MessageManager::callAsync (std::move (resetSelection));
    return false;
}

void shutdownAudio()
{
    if (instance == nullptr)
        return;
    shuttingDown = true;
    instance->deviceManager.closeAudioDevice();
    delete instance;
    instance = nullptr;
    juce::Thread::sleep (10);
}
