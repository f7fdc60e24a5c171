#include "device/MIDIController.h"

namespace
{
MIDIController* instance = nullptr;
}

MIDIController* MIDIController::getInstance()
{
    if (instance == nullptr)
        instance = new MIDIController();
    return instance;
}

void MIDIController::deleteInstance()
{
    delete instance;
    instance = nullptr;
}
