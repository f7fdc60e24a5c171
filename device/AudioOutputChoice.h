#pragma once
// The computer's audio outputs as the device dialog lists and picks them. The
// preview's audio output provides them; it sits above the device layer, so the
// application connects the two (connectProcessServices). Message thread only.
#include <juce_core/juce_core.h>

#include <functional>

class AudioOutputChoice
{
public:
    virtual ~AudioOutputChoice() = default;

    virtual juce::StringArray getOutputDeviceNames() = 0;
    // The device type that listed the name; empty when unknown.
    virtual juce::String getDeviceTypeName (const juce::String& outputName) const = 0;
    // The chosen output; empty when none is chosen.
    virtual juce::String getOutputDeviceName() const = 0;
    // The error of the last switch or reopen; empty on success.
    virtual juce::String getLastError() const = 0;
    // Opens the named output; on failure resetSelection runs asynchronously and
    // false is returned.
    virtual bool selectOutputDevice (const juce::String& name, std::function<void()> resetSelection) = 0;

    // The program's outputs, from the provider that was set; null without a
    // provider or when it has none (any more).
    static AudioOutputChoice* get();
    static void setProvider (std::function<AudioOutputChoice*()> provider);
};
