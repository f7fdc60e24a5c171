#include "device/DeviceController.h"
#include "device/MIDIController.h"
#include <algorithm>

namespace
{
DeviceController* instance = nullptr;
}

DeviceController* DeviceController::getInstance()
{
    if (instance == nullptr)
    {
        MIDIController::getInstance();
        instance = new DeviceController();
    }
    return instance;
}

void DeviceController::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

void DeviceController::addDelegate (DeviceControllerDelegate* d)
{
    if (d != nullptr && std::find (listeners.begin(), listeners.end(), d) == listeners.end())
        listeners.push_back (d);
}

void DeviceController::removeDelegate (DeviceControllerDelegate* d)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), d), listeners.end());
}
