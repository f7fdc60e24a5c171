/*
 * Sets up a simulated keyboard on a fresh loopback hub and installs that hub as the MIDI
 * controller's port backend. It then creates the MIDI and device controllers, and tears them down
 * in the reverse order. settleSends drains the message queue and then the send queue before a test
 * checks what the keyboard got.
 */
#include "support/KeyboardRig.h"
#include "support/MessagePump.h"

#include <algorithm>

namespace hvtest
{
// The backend is installed before MIDIController::getInstance runs, and the device controller is
// created only after the ports are opened, when asked.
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
    // The keyboard is reset last, after both controllers are gone.
    DeviceController::deleteInstance();
    MIDIController::deleteInstance();
    keyboard.reset();
}

void KeyboardRig::openPorts()
{
    midi().openDevice (true, SimulatedKeyboard::defaultPortName);
    midi().openDevice (false, SimulatedKeyboard::defaultPortName);
}

bool KeyboardRig::settleSends()
{
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    // The async message runs only after every message posted before it, so once it has run the
    // program's answers are already queued for sending; each of the two waits allows up to 20 s.
    if (! pumpUntil ([&handled] { return *handled; }, 20000))
        return false;
    const ByteVector marker { 0xBF, 0x03, 0x00 }; // an unused controller on the last channel
    midi().sendRaw (marker);
    const bool arrived = pumpUntil ([this, &marker] {
        const auto received = keyboard->receivedMessages();
        return std::find (received.begin(), received.end(), marker) != received.end();
    }, 20000);
    // This clears both the raw messages and the parsed frames, including the marker.
    keyboard->clearReceived();
    return arrived;
}
} // namespace hvtest
