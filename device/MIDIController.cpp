/*
 * Owns the MIDI ports and moves bytes through them. A 10 ms timer rescans the port names and
 * rebuilds the input and output lists, keeping entries whose ports are open. Outgoing messages are
 * queued and flushed by a send loop on a serial worker, which writes every queued message to every
 * open output. The closing flag both shuts the controller down and suspends sending until an
 * output opens and restartSendWorker lowers it. Incoming frames are decoded into a single reply
 * buffer for takeReply, and every incoming message is posted to the message thread for the
 * delegates.
 */
#include "device/MIDIController.h"
#include "device/DeviceWaits.h"
#include <algorithm>
#include <thread>

namespace
{
MIDIController* instance = nullptr;
std::unique_ptr<MidiPortBackend> pendingBackend;

// Destruction gives the input thread this long to see the flag.
constexpr int shutdownPauseMs = 80;
} // namespace

//==============================================================================
MIDIController* MIDIController::getInstance()
{
    if (instance == nullptr)
    {
        // A backend set before the first getInstance is used once; otherwise the system backend is
        // created.
        auto backend = pendingBackend != nullptr ? std::move (pendingBackend) : createSystemMidiPortBackend();
        instance = new MIDIController (std::move (backend));
    }
    return instance;
}

void MIDIController::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

void MIDIController::setPortBackend (std::unique_ptr<MidiPortBackend> backend)
{
    // Before the instance exists, the backend waits for getInstance; afterwards it replaces the
    // live one, and a null backend means the system backend.
    if (instance == nullptr)
        pendingBackend = std::move (backend);
    else
        instance->replaceBackend (backend != nullptr ? std::move (backend) : createSystemMidiPortBackend());
}

MIDIController::MIDIController (std::unique_ptr<MidiPortBackend> backend)
    : ports (std::move (backend))
{
    // The lists are filled before the timer and the send worker start, so the first pass already
    // sees the current ports.
    clearReply();
    refreshDeviceList (true);
    refreshDeviceList (false);
    startTimer (10);

    sendWorker = std::make_unique<SerialWorker>();
    startSendJob();
}

MIDIController::~MIDIController()
{
    // The order matters: no rescan may start, then the flag stops the send loop and makes input
    // callbacks return, and the worker is joined before the ports it writes to are closed.
    stopTimer();
    closing = true;
    juce::Thread::sleep (shutdownPauseMs);
    sendWorker.reset(); // waits for the send loop, which ends on the flag
    listeners.clear();
    {
        const juce::ScopedLock sl (portLock);
        for (auto* e : inputs)
            closeEntry (*e, false);
        for (auto* e : outputs)
            closeEntry (*e, false);
        inputs.clear();
        outputs.clear();
    }
}

void MIDIController::replaceBackend (std::unique_ptr<MidiPortBackend> backend)
{
    // Ports are closed and both lists emptied before the backend is swapped, so no entry keeps a
    // port of the old backend; the lists are then rebuilt from the new backend's names.
    closeAllDevices (true);
    closeAllDevices (false);
    {
        const juce::ScopedLock sl (portLock);
        inputs.clear();
        outputs.clear();
        ports = std::move (backend);
    }
    refreshDeviceList (true);
    refreshDeviceList (false);
}

//==============================================================================
void MIDIController::addDelegate (MIDIControllerDelegate* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void MIDIController::removeDelegate (MIDIControllerDelegate* listener)
{
    auto it = std::find (listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase (it);
}

void MIDIController::timerCallback()
{
    // With the 10 ms timer, a rescan runs on every (rescanPeriod + 1)th tick.
    if (tickCounter < rescanPeriod)
    {
        ++tickCounter;
        return;
    }
    tickCounter = 0;
    refreshDeviceList (true);
    refreshDeviceList (false);
}

void MIDIController::refreshDeviceList (bool isInput)
{
    // A table read holds the request mutex for the whole table; the next rescan catches up.
    std::unique_lock<std::mutex> request (requestMutex, std::try_to_lock);
    if (! request.owns_lock())
        return;

    const auto names = ports->getPortNames (isInput);
    {
        const juce::ScopedLock sl (portLock);
        auto& list = listOf (isInput);

        bool same = list.size() == names.size();
        for (int i = 0; same && i < names.size(); ++i)
            same = list[i]->name == names[i];
        // An unchanged name list, in the same order, returns here without notifying the delegates.
        if (same)
            return;

        // Walks backwards so removing an entry does not shift the ones still to be visited.
        for (int i = list.size(); --i >= 0;)
        {
            auto* entry = list.getObjectPointerUnchecked (i);
            if (names.contains (entry->name))
                continue;
            if (entry->inPort != nullptr || entry->outPort != nullptr)
            {
                // Nothing is sent again until an output is opened (the worker restart lowers it).
                closing = true;
                closeEntry (*entry, true);
            }
            list.remove (i);
        }

        // The new list follows the backend's name order and reuses existing entries, so the open
        // ports survive a reorder.
        EntryList fresh;
        for (const auto& name : names)
        {
            MidiDeviceListEntry::Ptr found;
            for (auto* entry : list)
                if (entry->name == name)
                {
                    found = entry;
                    break;
                }
            if (found == nullptr)
                found = new MidiDeviceListEntry (name);
            fresh.add (found);
        }
        list.swapWith (fresh);
    }
    request.unlock();

    // By index: a listener may remove itself while it is called.
    for (std::size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->midiDevicesChanged (isInput);
}

bool MIDIController::openDevice (bool isInput, const juce::String& name)
{
    {
        const juce::ScopedLock sl (portLock);
        MidiDeviceListEntry* entry = nullptr;
        for (auto* e : listOf (isInput))
            if (e->name == name)
            {
                entry = e;
                break;
            }
        if (entry == nullptr)
            return false;

        if (isInput)
        {
            if (entry->inPort != nullptr)
                return true;
            // The controller itself is the input callback, so every opened input feeds
            // handleIncomingMidiMessage.
            entry->inPort = ports->openInput (name, *this);
            if (entry->inPort == nullptr)
                return false;
            entry->inPort->start();
            return true;
        }

        if (entry->outPort != nullptr)
            return true;
        // A port that does not open changes nothing: the worker is not
        // restarted, so sending stays suspended after an unplugged port.
        auto port = ports->openOutput (name);
        if (port == nullptr)
            return false;
        // Raised before the port joins the list: no pass of the running worker
        // may deliver messages queued before the output opened.
        closing = true;
        entry->outPort = std::move (port);
    }
    // Called after the port lock is released: the restart waits for the send loop to finish, and
    // that loop may be waiting for the same lock.
    restartSendWorker();
    return true;
}

void MIDIController::closeAllDevices (bool isInput, bool skipStop)
{
    const juce::ScopedLock sl (portLock);
    for (auto* e : listOf (isInput))
        closeEntry (*e, skipStop);
}

// skipStop leaves out stop() before an input is released; refreshDeviceList passes true for
// devices that have disappeared.
void MIDIController::closeEntry (MidiDeviceListEntry& entry, bool skipStop)
{
    if (entry.inPort != nullptr)
    {
        if (! skipStop)
            entry.inPort->stop();
        entry.inPort.reset();
    }
    entry.outPort.reset();
}

// The indices point into the current list and change when a rescan reorders or removes entries.
std::vector<int> MIDIController::openDeviceIndices (bool isInput) const
{
    std::vector<int> result;
    const juce::ScopedLock sl (portLock);
    const auto& list = listOf (isInput);
    for (int i = 0; i < list.size(); ++i)
        if ((isInput ? list[i]->inPort != nullptr : list[i]->outPort != nullptr))
            result.push_back (i);
    return result;
}

juce::StringArray MIDIController::openDeviceNames (bool isInput) const
{
    juce::StringArray result;
    const juce::ScopedLock sl (portLock);
    for (auto* e : listOf (isInput))
        if ((isInput ? e->inPort != nullptr : e->outPort != nullptr))
            result.add (e->name);
    return result;
}

juce::StringArray MIDIController::getDeviceNames (bool isInput) const
{
    juce::StringArray result;
    const juce::ScopedLock sl (portLock);
    for (auto* e : listOf (isInput))
        result.add (e->name);
    return result;
}

bool MIDIController::isInputOpen() const { return ! openDeviceIndices (true).empty(); }
bool MIDIController::isOutputOpen() const { return ! openDeviceIndices (false).empty(); }
bool MIDIController::isInputAndOutputOpen() const { return isInputOpen() && isOutputOpen(); }

//==============================================================================
bool MIDIController::lockSendQueue()
{
    for (;;)
    {
        if (sendQueueMutex.try_lock())
            return true;
        if (closing)
            return false;
        std::this_thread::yield();
    }
}

void MIDIController::queueMessage (juce::MidiMessage message)
{
    if (! lockSendQueue())
        return;
    // Messages offered while sending is suspended are dropped, not kept for later.
    if (! closing)
        sendQueue.push_back (std::move (message));
    sendQueueMutex.unlock();
}

void MIDIController::sendRaw (const ByteVector& bytes)
{
    if (bytes.empty()) // nothing to send, and no valid message
        return;
    queueMessage (juce::MidiMessage (bytes.data(), (int) bytes.size()));
}

void MIDIController::sendShortMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    // Data bytes above 7F would read as status bytes at the keyboard.
    data1 &= 0x7F;
    data2 &= 0x7F;
    std::uint8_t bytes[3] = { status, data1, data2 };
    int size = 3;
    // Status bytes below 80 and system statuses are not sent as given; an empty F0 F7 message goes
    // out instead. Example: status 90 with data1 BC sends 90 3C and data2.
    if (status < 0x80 || status >= 0xF0)
    {
        bytes[0] = 0xF0;
        bytes[1] = 0xF7;
        size = 2;
    }
    else if ((status >> 4) == 0xC || (status >> 4) == 0xD)
    {
        size = 2;
    }
    queueMessage (juce::MidiMessage (bytes, size));
}

void MIDIController::sendAllNotesOff()
{
    // Control change 123, All Notes Off, on channel 1 only; it bypasses the queue and reaches the
    // outputs at once.
    static constexpr std::uint8_t bytes[] = { 0xB0, 0x7B, 0x00 };
    // The send worker writes to the outputs under the same lock.
    const juce::ScopedLock sl (portLock);
    for (auto* e : outputs)
    {
        if (e->outPort == nullptr)
            continue;
        try
        {
            e->outPort->sendBytes (bytes, sizeof (bytes));
        }
        catch (...)
        {
            // A throwing port ends the loop, so the outputs after it get nothing.
            break;
        }
    }
}

void MIDIController::startSendJob()
{
    sendWorker->addJob ([this] { runSendLoop(); });
}

void MIDIController::runSendLoop()
{
    // Each pass holds the queue mutex and then the port lock, sends every queued message in order,
    // empties the queue, and then sleeps. The closing flag is tested before each of those locks is
    // used.
    while (! closing)
    {
        bool holding = false;
        try
        {
            if (! lockSendQueue())
                return;
            holding = true;
            if (closing)
            {
                sendQueueMutex.unlock();
                return;
            }
            {
                const juce::ScopedLock sl (portLock);
                // An output may have joined while this pass waited for the lock:
                // openDevice raises the flag under the lock before adding one, and
                // messages queued before it opened must not reach it.
                if (closing)
                {
                    holding = false;
                    sendQueueMutex.unlock();
                    return;
                }
                for (const auto& m : sendQueue)
                {
                    for (auto* e : outputs)
                    {
                        if (e->outPort == nullptr)
                            continue;
                        try
                        {
                            e->outPort->sendBytes (m.getRawData(), (std::size_t) m.getRawDataSize());
                        }
                        catch (...)
                        {
                            break; // this message skips the remaining outputs
                        }
                    }
                }
            }
            sendQueue.clear();
            holding = false;
            sendQueueMutex.unlock();
        }
        catch (...)
        {
            if (holding)
                sendQueueMutex.unlock();
            restartSendWorkerAfterError();
            return;
        }
        // Messages queued during this pause go out together on the next pass.
        juce::Thread::sleep (getDeviceWaits().sendPeriodMs);
    }
}

void MIDIController::restartSendWorker()
{
    // restartMutex keeps two restarts from interleaving their flag changes.
    const std::lock_guard<std::mutex> restart (restartMutex);
    closing = true;
    // The running loop ends on the flag; once it has, no pass of it can
    // overlap the new one.
    sendWorker->waitUntilIdle();
    {
        const std::lock_guard<std::mutex> lock (sendQueueMutex);
        // Whatever was queued before the restart is discarded and never sent.
        sendQueue.clear();
    }
    closing = false;
    startSendJob();
}

void MIDIController::restartSendWorkerAfterError()
{
    // Runs on the failing loop, which ends right after: the replacement starts then.
    startSendJob();
}

//==============================================================================
void MIDIController::clearReply()
{
    // replyFlag is a spin lock shared with the MIDI input thread, which writes the buffer.
    while (replyFlag.test_and_set (std::memory_order_acquire))
        std::this_thread::yield();
    replyBuffer.clear();
    replyFlag.clear (std::memory_order_release);
}

ByteVector MIDIController::takeReply()
{
    ByteVector result;
    while (replyFlag.test_and_set (std::memory_order_acquire))
        std::this_thread::yield();
    // The swap empties the buffer, so each reply is taken once; the result is empty when no frame
    // has arrived since the last take.
    result.swap (replyBuffer);
    replyFlag.clear (std::memory_order_release);
    return result;
}

void MIDIController::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (closing)
        return;

    if (message.getRawDataSize() > 0 && message.getRawData()[0] == 0xF0)
    {
        std::uint8_t command = 0;
        ByteVector payload;
        // Only the latest frame is kept: each one replaces the buffer with its command byte and
        // then its payload. A frame with a wrong checksum stores just FF, and a message that is
        // not a frame leaves the buffer as it was.
        if (parseSysEx (message, command, payload))
        {
            while (replyFlag.test_and_set (std::memory_order_acquire))
                std::this_thread::yield();
            replyBuffer.clear();
            replyBuffer.push_back (command);
            replyBuffer.insert (replyBuffer.end(), payload.begin(), payload.end());
            replyFlag.clear (std::memory_order_release);
        }
    }
    // Every message, frames included, reaches the delegates later on the message thread.
    postMessage (new MidiCallbackMessage (message));
}

void MIDIController::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const MidiCallbackMessage*> (&message))
    {
        // By index, so that a delegate may remove itself while it is being called.
        for (std::size_t i = 0; i < listeners.size(); ++i)
            listeners[i]->midiMessageReceived (m->message);
    }
}
