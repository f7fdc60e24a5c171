#pragma once
// A simulated keyboard on loopback ports, wired to the process-wide
// MIDIController and DeviceController as the program would use them.
// Message thread only; one rig at a time.
#include "device/DeviceController.h"
#include "device/DeviceWaits.h"
#include "device/MIDIController.h"
#include "support/LoopbackMidiPorts.h"
#include "support/SimulatedKeyboard.h"

namespace hvtest
{
class KeyboardRig
{
public:
    // Plugs the keyboard's ports, installs the loopback backend, creates both
    // controllers and, when asked, opens the keyboard's input and output.
    explicit KeyboardRig (bool openPorts = true);
    // Deletes the device controller (which unlinks), then the MIDI controller.
    ~KeyboardRig();

    void openPorts();
    // Waits until whatever the program sent in answer to messages already posted
    // (a link's notification answered by the pages) has reached the keyboard, then
    // forgets it: the posted messages are handled in order, and the send queue is
    // first in, first out, so a marker sent afterwards arrives last.
    bool settleSends();
    MIDIController& midi() { return *MIDIController::getInstance(); }
    DeviceController& device() { return *DeviceController::getInstance(); }

    std::shared_ptr<LoopbackMidiHub> hub;
    std::unique_ptr<SimulatedKeyboard> keyboard;
};

// Shorter waits for one test; the previous ones come back at its end.
class ScopedDeviceWaits
{
public:
    explicit ScopedDeviceWaits (const DeviceWaits& waits) : previous (getDeviceWaits()) { setDeviceWaits (waits); }
    ~ScopedDeviceWaits() { setDeviceWaits (previous); }

private:
    DeviceWaits previous;
};

// Reply waits of 5 ms instead of 10: a silent keyboard times out after about
// 0.5 s instead of 1 s, still far above a round trip on a loaded machine.
inline DeviceWaits quickReplyWaits()
{
    DeviceWaits w;
    w.replyPollMs = 5;
    return w;
}
} // namespace hvtest
