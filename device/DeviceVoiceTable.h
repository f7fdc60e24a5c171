#pragma once
// The keyboard's voice list, built-in or downloaded.
// (Least body until the voice tables land.)
#include <juce_core/juce_core.h>
#include <vector>

class DeviceVoiceTable
{
public:
    static DeviceVoiceTable* getInstance();
    static void deleteInstance();

    // Takes the voice-info table, the English and Chinese name tables and the two
    // expansion tables; true when the lists were replaced.
    bool load (const std::vector<juce::uint8>& voiceInfo, const std::vector<juce::uint8>& namesEn,
               const std::vector<juce::uint8>& namesCh, const std::vector<juce::uint8>& expansionInfo,
               const std::vector<juce::uint8>& expansionNames);

    void setDeviceName (const juce::String& name);
    juce::String getDeviceName() const;
    void clear();

private:
    DeviceVoiceTable() = default;
    juce::String deviceName { "Halvane" };
};
