#include "support/KeyboardRig.h"

namespace hvtest
{
KeyboardRig::KeyboardRig (bool open)
    : hub (LoopbackMidiHub::create())
{
    keyboard = std::make_unique<SimulatedKeyboard> (hub);
    MIDIController::setPortBackend (hub->createBackend());
    MIDIController::getInstance();
    if (open)
        openPorts();
    DeviceController::getInstance();
}

KeyboardRig::~KeyboardRig()
{
    DeviceController::deleteInstance();
    MIDIController::deleteInstance();
    keyboard.reset();
}

void KeyboardRig::openPorts()
{
    midi().openDevice (true, SimulatedKeyboard::defaultPortName);
    midi().openDevice (false, SimulatedKeyboard::defaultPortName);
}
} // namespace hvtest
