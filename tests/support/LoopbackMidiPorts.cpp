/*
 * Provides in-process MIDI ports for tests. One mutex guards the hub's port lists, fault flags and
 * send records. The backend hands out input and output objects that share the hub through
 * shared_ptr. Each open input has its own state, whose deliver mutex lets stop and close wait for
 * a delivery in progress. Each output send goes through outputSend, which records it under the hub
 * lock and then calls the device-side receiver outside it. The hub lock and a deliver lock are
 * never held together.
 */
#include "support/LoopbackMidiPorts.h"
#include <algorithm>
#include <stdexcept>
#include <thread>

namespace hvtest
{
// This state is shared by the LoopbackInput and the hub's openInputs list. Once closed is set,
// start can never set started again.
struct LoopbackMidiHub::InputState
{
    juce::String name;
    juce::MidiInputCallback* callback = nullptr;
    std::mutex deliver; // held while a message is delivered; stop waits for it
    bool started = false;
    bool closed = false;
};

class LoopbackInput final : public MidiInputPort
{
public:
    LoopbackInput (std::shared_ptr<LoopbackMidiHub> h, std::shared_ptr<LoopbackMidiHub::InputState> s)
        : hub (std::move (h)), state (std::move (s)) {}

    // The input is first closed under its own deliver lock, so a callback already running finishes
    // before the port goes away. Only after that lock is released is the state dropped from the
    // hub's list.
    ~LoopbackInput() override
    {
        {
            const std::lock_guard<std::mutex> g (state->deliver);
            state->started = false;
            state->closed = true;
        }
        const std::lock_guard<std::mutex> g (hub->lock);
        auto& open = hub->openInputs;
        open.erase (std::remove (open.begin(), open.end(), state), open.end());
    }

    void start() override
    {
        const std::lock_guard<std::mutex> g (state->deliver);
        if (! state->closed)
            state->started = true;
    }

    void stop() override
    {
        const std::lock_guard<std::mutex> g (state->deliver);
        state->started = false;
    }

private:
    std::shared_ptr<LoopbackMidiHub> hub;
    std::shared_ptr<LoopbackMidiHub::InputState> state;
};

class LoopbackOutput final : public MidiOutputPort
{
public:
    LoopbackOutput (std::shared_ptr<LoopbackMidiHub> h, juce::String n) : hub (std::move (h)), name (std::move (n)) {}

    ~LoopbackOutput() override
    {
        const std::lock_guard<std::mutex> g (hub->lock);
        // Opens are counted per name. Two opens of one output give a count of 2, and the entry
        // disappears when the second one closes.
        if (--hub->openOutputs[name] <= 0)
            hub->openOutputs.erase (name);
    }

    void sendBytes (const std::uint8_t* data, std::size_t size) override { hub->outputSend (name, data, size); }

private:
    std::shared_ptr<LoopbackMidiHub> hub;
    juce::String name;
};

class LoopbackBackend final : public MidiPortBackend
{
public:
    explicit LoopbackBackend (std::shared_ptr<LoopbackMidiHub> h) : hub (std::move (h)) {}

    juce::StringArray getPortNames (bool isInput) override
    {
        const std::lock_guard<std::mutex> g (hub->lock);
        return isInput ? hub->inputNames : hub->outputNames;
    }

    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback& callback) override
    {
        const std::lock_guard<std::mutex> g (hub->lock);
        // A missing flag reads as false through operator[], so an output fails to open only when
        // it is not plugged or is set to fail.
        if (! hub->inputNames.contains (name) || hub->inputOpenFails[name])
            return nullptr;
        auto state = std::make_shared<LoopbackMidiHub::InputState>();
        state->name = name;
        state->callback = &callback;
        // Several inputs of one name may be open at once. Each gets its own state and each
        // receives a delivery.
        hub->openInputs.push_back (state);
        return std::make_unique<LoopbackInput> (hub, state);
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& name) override
    {
        const std::lock_guard<std::mutex> g (hub->lock);
        if (! hub->outputNames.contains (name) || hub->outputOpenFails[name])
            return nullptr;
        ++hub->openOutputs[name];
        // The in-flight counter is created once per name and never erased, so the pointer
        // outputSend takes stays valid after the output closes.
        if (hub->sendsInFlight.count (name) == 0)
            hub->sendsInFlight[name] = std::make_unique<std::atomic<int>> (0);
        return std::make_unique<LoopbackOutput> (hub, name);
    }

private:
    std::shared_ptr<LoopbackMidiHub> hub;
};

//==============================================================================
std::shared_ptr<LoopbackMidiHub> LoopbackMidiHub::create()
{
    // The constructor is private, so create is the only way to get a hub, and it always returns
    // shared ownership, which shared_from_this in createBackend needs.
    return std::shared_ptr<LoopbackMidiHub> (new LoopbackMidiHub());
}

std::unique_ptr<MidiPortBackend> LoopbackMidiHub::createBackend()
{
    return std::make_unique<LoopbackBackend> (shared_from_this());
}

void LoopbackMidiHub::addInput (const juce::String& name)
{
    const std::lock_guard<std::mutex> g (lock);
    inputNames.add (name);
}

void LoopbackMidiHub::addOutput (const juce::String& name)
{
    const std::lock_guard<std::mutex> g (lock);
    outputNames.add (name);
}

void LoopbackMidiHub::removeInput (const juce::String& name)
{
    // The matching states are collected under the hub lock and closed afterwards under their own
    // locks, so the two locks are never held together.
    std::vector<std::shared_ptr<InputState>> gone;
    {
        const std::lock_guard<std::mutex> g (lock);
        inputNames.removeString (name);
        for (auto& s : openInputs)
            if (s->name == name)
                gone.push_back (s);
    }
    // An unplugged port delivers nothing more, even while the editor still holds it.
    for (auto& s : gone)
    {
        const std::lock_guard<std::mutex> g (s->deliver);
        s->started = false;
        s->closed = true;
    }
}

void LoopbackMidiHub::removeOutput (const juce::String& name)
{
    const std::lock_guard<std::mutex> g (lock);
    // Only the listing goes: outputs of this name that are already open keep recording and
    // forwarding sends.
    outputNames.removeString (name);
}

void LoopbackMidiHub::setOutputReceiver (const juce::String& outputName, Receiver receiver)
{
    const std::lock_guard<std::mutex> g (lock);
    if (receiver == nullptr)
        receivers.erase (outputName);
    else
        receivers[outputName] = std::move (receiver);
}

int LoopbackMidiHub::sendToInput (const juce::String& inputName, const Bytes& message)
{
    // An empty message reaches no port and counts as 0.
    if (message.empty())
        return 0;
    std::vector<std::shared_ptr<InputState>> targets;
    {
        const std::lock_guard<std::mutex> g (lock);
        for (auto& s : openInputs)
            if (s->name == inputName)
                targets.push_back (s);
    }
    int delivered = 0;
    const juce::MidiMessage m (message.data(), (int) message.size());
    for (auto& s : targets)
    {
        // Delivery holds the port's deliver lock, so stop or close waits for the callback to
        // return. A port that is stopped or closed is skipped and not counted; for example, two
        // open ports of one name with one of them stopped give 1.
        const std::lock_guard<std::mutex> g (s->deliver);
        if (! s->started)
            continue;
        s->callback->handleIncomingMidiMessage (nullptr, m);
        ++delivered;
    }
    return delivered;
}

void LoopbackMidiHub::setOpenFails (const juce::String& name, bool isInput, bool fails)
{
    const std::lock_guard<std::mutex> g (lock);
    (isInput ? inputOpenFails : outputOpenFails)[name] = fails;
}

void LoopbackMidiHub::setOutputThrows (const juce::String& name, bool throws)
{
    const std::lock_guard<std::mutex> g (lock);
    outputThrows[name] = throws;
}

void LoopbackMidiHub::setSendDelayMs (int ms) { sendDelayMs = ms; }

void LoopbackMidiHub::outputSend (const juce::String& name, const std::uint8_t* data, std::size_t size)
{
    Receiver receiver;
    std::atomic<int>* inFlight = nullptr;
    {
        const std::lock_guard<std::mutex> g (lock);
        // A refused send is counted and thrown. It is not recorded in sent and never reaches the
        // receiver.
        if (outputThrows[name])
        {
            ++refused[name];
            throw std::runtime_error ("loopback output refused the message");
        }
        sent[name].emplace_back (data, data + size);
        auto it = receivers.find (name);
        if (it != receivers.end())
            receiver = it->second;
        inFlight = sendsInFlight[name].get();
    }

    // fetch_add returns the previous count, so a value above 0 means another send on this output
    // is still inside its delay window. The flag stays set until the hub goes away.
    if (inFlight != nullptr && inFlight->fetch_add (1) > 0)
        overlap = true;
    // The sleep happens outside the hub lock, so other hub calls are not held up by a slow send.
    if (const int delay = sendDelayMs.load(); delay > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));
    if (inFlight != nullptr)
        inFlight->fetch_sub (1);

    // The receiver is copied under the lock but called outside it, because std::mutex is not
    // recursive and a receiver that calls back into the hub would otherwise deadlock.
    if (receiver != nullptr)
        receiver (Bytes (data, data + size));
}

std::vector<Bytes> LoopbackMidiHub::sentTo (const juce::String& outputName) const
{
    const std::lock_guard<std::mutex> g (lock);
    auto it = sent.find (outputName);
    return it != sent.end() ? it->second : std::vector<Bytes>();
}

int LoopbackMidiHub::refusedSends (const juce::String& outputName) const
{
    const std::lock_guard<std::mutex> g (lock);
    auto it = refused.find (outputName);
    return it != refused.end() ? it->second : 0;
}

void LoopbackMidiHub::clearSent()
{
    const std::lock_guard<std::mutex> g (lock);
    sent.clear();
    // The overlap flag and the open-port counts are kept.
    refused.clear();
}

int LoopbackMidiHub::openPortCount (bool isInput) const
{
    const std::lock_guard<std::mutex> g (lock);
    // An input closed by removeInput still counts here until its port object is destroyed.
    if (isInput)
        return (int) openInputs.size();
    int n = 0;
    for (auto& [name, count] : openOutputs)
        n += count;
    return n;
}
} // namespace hvtest
