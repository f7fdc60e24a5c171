#pragma once
// The single owner of the MIDI ports: keeps the port lists (rescanned every
// 210 ms), opens and closes ports, queues outgoing messages for a send worker
// that sends them to every open output every 10 ms, keeps the last decoded
// device reply for DeviceController, and hands every incoming message to its
// listeners on the message thread.
#include "device/DeviceProtocol.h"
#include "device/MidiPortBackend.h"
#include "device/SerialWorker.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class MIDIControllerDelegate
{
public:
    virtual ~MIDIControllerDelegate() = default;
    // The input list (true) or the output list (false) changed. Message thread.
    virtual void midiDevicesChanged (bool isInput) {}
    // A message arrived from an open input. Message thread.
    virtual void midiMessageReceived (const juce::MidiMessage& message) {}
};

// Carries one incoming message from the MIDI input thread to the message thread.
class MidiCallbackMessage : public juce::Message
{
public:
    explicit MidiCallbackMessage (const juce::MidiMessage& m) : message (m) {}
    const juce::MidiMessage message;
};

// One port the system lists. An input entry only ever holds an input, an
// output entry only an output.
class MidiDeviceListEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;
    explicit MidiDeviceListEntry (const juce::String& portName) : name (portName) {}
    ~MidiDeviceListEntry() override
    {
        outPort.reset();
        inPort.reset();
    }

    const juce::String name;
    std::unique_ptr<MidiInputPort> inPort;
    std::unique_ptr<MidiOutputPort> outPort;
};

class MIDIController : public juce::Timer,
                       public juce::MidiInputCallback,
                       public juce::MessageListener
{
public:
    // Message thread.
    static MIDIController* getInstance();
    static void deleteInstance();
    // Installs the port backend: before the instance exists it is used when it
    // is created; afterwards every port is closed and both lists are rescanned.
    // Without one, the system's ports are used. Message thread.
    static void setPortBackend (std::unique_ptr<MidiPortBackend> backend);

    // Message thread.
    void addDelegate (MIDIControllerDelegate* listener);
    void removeDelegate (MIDIControllerDelegate* listener);
    void refreshDeviceList (bool isInput);
    // The next timer tick rescans both lists.
    void requestRescan() { tickCounter = rescanPeriod; }

    // Message thread or the device dialog's connection worker. Opens the first
    // port of that list with the name; false when there is none or it did not
    // open (an unplugged keyboard), which leaves the ports and the sending as
    // they were. True when it is open, also when it already was.
    bool openDevice (bool isInput, const juce::String& name);
    void closeAllDevices (bool isInput, bool skipStop = false);

    // Any thread.
    std::vector<int> openDeviceIndices (bool isInput) const;
    juce::StringArray openDeviceNames (bool isInput) const;
    juce::StringArray getDeviceNames (bool isInput) const;
    bool isInputOpen() const;
    bool isOutputOpen() const;
    bool isInputAndOutputOpen() const;
    bool isClosing() const { return closing.load(); }

    // Queue one message for the send worker; dropped while sending is suspended. Any thread.
    void sendRaw (const ByteVector& bytes);
    // A channel message; data bytes are masked to 7 bits. Any thread.
    void sendShortMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // B0 7B 00 to every open output at once, serialised with the send worker. Any thread.
    void sendAllNotesOff();

    // Reply buffer, for DeviceController. Any thread.
    void clearReply();
    ByteVector takeReply(); // empty when none is waiting
    // Held by a table read for the whole table; rescans only try it.
    std::mutex& getRequestMutex() { return requestMutex; }

    // Framework callbacks.
    void timerCallback() override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}
    void handleMessage (const juce::Message& message) override;

private:
    using EntryList = juce::ReferenceCountedArray<MidiDeviceListEntry>;

    explicit MIDIController (std::unique_ptr<MidiPortBackend> backend);
    ~MIDIController() override;

    void replaceBackend (std::unique_ptr<MidiPortBackend> backend);
    void queueMessage (juce::MidiMessage message);
    bool lockSendQueue(); // false when closing was raised before the mutex was taken
    void runSendLoop();
    void restartSendWorker();
    void restartSendWorkerAfterError();
    void startSendJob();
    void closeEntry (MidiDeviceListEntry& entry, bool skipStop);
    EntryList& listOf (bool isInput) { return isInput ? inputs : outputs; }
    const EntryList& listOf (bool isInput) const { return isInput ? inputs : outputs; }

    ByteVector replyBuffer;
    std::atomic_flag replyFlag = ATOMIC_FLAG_INIT;
    std::mutex requestMutex;
    std::mutex sendQueueMutex;
    std::mutex restartMutex; // one restart at a time: another would lower the flag a waiting one needs
    std::vector<juce::MidiMessage> sendQueue;
    std::unique_ptr<SerialWorker> sendWorker;
    int tickCounter = 0;
    const int rescanPeriod = 20;
    std::atomic<bool> closing { false };
    std::vector<MIDIControllerDelegate*> listeners;
    // Guards both lists and the ports in them: list changes, opening and
    // closing, and every write to an output (send worker, all notes off).
    // Taken after the request mutex and after the send-queue mutex.
    juce::CriticalSection portLock;
    std::unique_ptr<MidiPortBackend> ports;
    EntryList inputs;
    EntryList outputs;

    JUCE_DECLARE_NON_COPYABLE (MIDIController)
};
