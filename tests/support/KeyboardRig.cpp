#include "support/KeyboardRig.h"
#include "support/MessagePump.h"

#include <algorithm>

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

const Bytes KeyboardRig::markerMessage { 0xBF, 0x03, 0x00 }; // an unused controller on the last channel

bool KeyboardRig::settleSends()
{
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    if (! pumpUntil ([&handled] { return *handled; }, 20000))
        return false;
    const bool arrived = waitForQueuedSends();
    keyboard->clearReceived();
    return arrived;
}

bool KeyboardRig::waitForQueuedSends()
{
    // The send queue is first in, first out: a marker queued now arrives last.
    const auto sofar = keyboard->receivedMessages();
    const auto before = std::count (sofar.begin(), sofar.end(), markerMessage);
    midi().sendRaw (markerMessage);
    return pumpUntil ([this, before] {
        const auto received = keyboard->receivedMessages();
        return std::count (received.begin(), received.end(), markerMessage) > before;
    }, 20000);
}
} // namespace hvtest
