#pragma once
// Client of the keyboard's framed protocol. (Least body until the link lands.)
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

struct DeviceLinkInfo
{
    juce::uint8 informationByte = 0xFF;
    juce::String text1, deviceName, text3, text4, text5;
    juce::uint32 value = 0;
    juce::uint8 lowLimit = 0, highLimit = 127;
    int outputIndex = -1, inputIndex = -1;
};

class DeviceControllerDelegate
{
public:
    virtual ~DeviceControllerDelegate() = default;
    virtual void deviceNeedUpdate() {}
    virtual void linkNeedUpdate() {}
};

class DeviceController
{
public:
    static DeviceController* getInstance();
    static void deleteInstance();

    void addDelegate (DeviceControllerDelegate* d);
    void removeDelegate (DeviceControllerDelegate* d);
    bool isLinked() const { return linked; }
    std::shared_ptr<DeviceLinkInfo> getDeviceInfo() const { return linkInfo; }

private:
    DeviceController() = default;
    std::vector<DeviceControllerDelegate*> listeners;
    std::shared_ptr<DeviceLinkInfo> linkInfo;
    bool linked = false;
};
