#include "device/DeviceVoiceTable.h"

namespace
{
DeviceVoiceTable* instance = nullptr;
}

DeviceVoiceTable* DeviceVoiceTable::getInstance()
{
    if (instance == nullptr)
        instance = new DeviceVoiceTable();
    return instance;
}

void DeviceVoiceTable::deleteInstance()
{
    if (instance != nullptr)
        instance->clear();
    delete instance;
    instance = nullptr;
}

bool DeviceVoiceTable::load (const std::vector<juce::uint8>&, const std::vector<juce::uint8>&,
                             const std::vector<juce::uint8>&, const std::vector<juce::uint8>&,
                             const std::vector<juce::uint8>&)
{
    return false;
}

void DeviceVoiceTable::setDeviceName (const juce::String& name) { deviceName = name; }
juce::String DeviceVoiceTable::getDeviceName() const { return deviceName; }
void DeviceVoiceTable::clear() { deviceName = {}; }
