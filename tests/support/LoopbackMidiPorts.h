#pragma once
// In-process MIDI ports for tests: the editor's MIDIController sees the ports
// of a LoopbackMidiHub through the backend it creates; the device side (a
// simulated keyboard or the test itself) receives what the editor sends to an
// output and delivers messages to an input. Ports can be plugged and unplugged,
// refuse to open, throw on send, and every send is recorded.
#include "device/MidiPortBackend.h"
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace hvtest
{
using Bytes = std::vector<std::uint8_t>;

class LoopbackMidiHub : public std::enable_shared_from_this<LoopbackMidiHub>
{
public:
    static std::shared_ptr<LoopbackMidiHub> create();

    // A backend on this hub, for MIDIController::setPortBackend.
    std::unique_ptr<MidiPortBackend> createBackend();

    // The system's port lists as the editor will see them at its next rescan.
    void addInput (const juce::String& name);
    void addOutput (const juce::String& name);
    void removeInput (const juce::String& name);  // also ends open ports of that name
    void removeOutput (const juce::String& name);

    // Device side: receives what the editor sends to the output of that name,
    // on the thread that sends (the editor's send worker). Null removes it.
    using Receiver = std::function<void (const Bytes&)>;
    void setOutputReceiver (const juce::String& outputName, Receiver receiver);
    // Device side: delivers a message to every started input of that name, on
    // the calling thread (which stands for the system's MIDI input thread).
    // Returns how many ports got it.
    int sendToInput (const juce::String& inputName, const Bytes& message);

    // Faults.
    void setOpenFails (const juce::String& name, bool isInput, bool fails);
    void setOutputThrows (const juce::String& name, bool throws);
    void setSendDelayMs (int ms); // every send sleeps this long while it "writes"

    // Records of what the editor sent.
    std::vector<Bytes> sentTo (const juce::String& outputName) const;
    int refusedSends (const juce::String& outputName) const; // sends that threw
    void clearSent();
    int openPortCount (bool isInput) const;
    // True once two sends overlapped on one output: writes were not serialised.
    bool sawOverlappingSends() const { return overlap.load(); }

private:
    friend class LoopbackBackend;
    friend class LoopbackInput;
    friend class LoopbackOutput;
    struct InputState;
    LoopbackMidiHub() = default;

    void outputSend (const juce::String& name, const std::uint8_t* data, std::size_t size);

    mutable std::mutex lock;
    juce::StringArray inputNames, outputNames;
    std::map<juce::String, Receiver> receivers;
    std::map<juce::String, std::vector<Bytes>> sent;
    std::map<juce::String, int> refused;
    std::vector<std::shared_ptr<InputState>> openInputs;
    std::map<juce::String, int> openOutputs;
    std::map<juce::String, bool> inputOpenFails, outputOpenFails, outputThrows;
    std::map<juce::String, std::unique_ptr<std::atomic<int>>> sendsInFlight;
    std::atomic<int> sendDelayMs { 0 };
    std::atomic<bool> overlap { false };
};
} // namespace hvtest
