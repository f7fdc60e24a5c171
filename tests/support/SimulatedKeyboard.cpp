/*
 * Plays the device side of the protocol on loopback ports. The hub's receiver queues each message
 * the editor sends into a shared mailbox, and a worker thread handles the messages one at a time
 * in arrival order. For each message, handle records it, parses it as a SysEx frame, calls the
 * test's hook, and asks answer for a reply, which it sends back to the editor's input. answer
 * keeps the transfer state: a table request gets a header, each acknowledge gets the next block,
 * and a repeat request gets the last block again. Faults change or withhold these replies.
 */
#include "support/SimulatedKeyboard.h"
#include "device/DeviceProtocol.h"

namespace hvtest
{
namespace
{
// Writes the value low byte first: 0x01020304 gives 04 03 02 01.
void appendLE32 (Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back ((std::uint8_t) (v >> (8 * i)));
}

// Writes exactly size bytes, padding with zeros or cutting the text: "ab" with size 4 gives 'a',
// 'b', 0, 0.
void appendFixed (Bytes& b, const std::string& text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        b.push_back (i < text.size() ? (std::uint8_t) text[i] : 0);
}
} // namespace

SimulatedKeyboard::SimulatedKeyboard (std::shared_ptr<LoopbackMidiHub> h, const juce::String& portName, bool plugPorts)
    : hub (std::move (h)), port (portName)
{
    if (plugPorts)
    {
        hub->addInput (port);
        hub->addOutput (port);
    }
    // The receiver holds the mailbox, not the keyboard: a send already under
    // way when the keyboard goes away lands in a mailbox nobody reads.
    hub->setOutputReceiver (port, [box = mailbox] (const Bytes& message)
    {
        {
            const std::lock_guard<std::mutex> g (box->lock);
            box->messages.push_back (message);
        }
        box->wake.notify_one();
    });
    // The worker starts last, once every member it uses is set.
    worker = std::thread ([this] { run(); });
}

SimulatedKeyboard::~SimulatedKeyboard()
{
    // The receiver is removed first so nothing new arrives. Messages still in the mailbox when
    // quit is set are never handled.
    hub->setOutputReceiver (port, nullptr);
    {
        const std::lock_guard<std::mutex> g (mailbox->lock);
        mailbox->quit = true;
    }
    mailbox->wake.notify_one();
    worker.join();
}

void SimulatedKeyboard::setInfo (const Info& i)
{
    const std::lock_guard<std::mutex> g (lock);
    info = i;
}

void SimulatedKeyboard::setTable (std::uint8_t number, bool alternate, Bytes bytes)
{
    const std::lock_guard<std::mutex> g (lock);
    // Alternate tables are kept 256 above normal ones: alternate table 5 is key 261, separate from
    // table 5.
    tables[number + (alternate ? 256 : 0)] = std::move (bytes);
}

void SimulatedKeyboard::setBlockSize (int bytes)
{
    const std::lock_guard<std::mutex> g (lock);
    // The block length travels in two bytes of each block frame, so it is held between 1 and
    // 65535; 0 becomes 1.
    blockSize = juce::jlimit (1, 65535, bytes);
}

void SimulatedKeyboard::setFaults (const Faults& f)
{
    const std::lock_guard<std::mutex> g (lock);
    faults = f;
}

void SimulatedKeyboard::setFrameHook (std::function<void (const Frame&)> hook)
{
    // Waits for a call in progress: a test's hook captures its locals.
    const std::lock_guard<std::mutex> g (hookLock);
    frameHook = std::move (hook);
}

bool SimulatedKeyboard::sendToEditor (const Bytes& message)
{
    // Returns true only when at least one started input got the message.
    return hub->sendToInput (port, message) > 0;
}

std::vector<Bytes> SimulatedKeyboard::receivedMessages() const
{
    const std::lock_guard<std::mutex> g (lock);
    return received;
}

std::vector<SimulatedKeyboard::Frame> SimulatedKeyboard::receivedFrames() const
{
    const std::lock_guard<std::mutex> g (lock);
    return frames;
}

int SimulatedKeyboard::countFrames (std::uint8_t command, int firstPayloadByte) const
{
    const std::lock_guard<std::mutex> g (lock);
    return countOf (frames, command, firstPayloadByte);
}

bool SimulatedKeyboard::waitForFrames (std::uint8_t command, int firstPayloadByte, int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return handled.wait_for (g, std::chrono::milliseconds (timeoutMs),
                             [&] { return countOf (frames, command, firstPayloadByte) >= count; });
}

int SimulatedKeyboard::countOf (const std::vector<Frame>& frames, std::uint8_t command, int firstPayloadByte)
{
    int n = 0;
    for (const auto& f : frames)
        if (f.command == command
            && (firstPayloadByte < 0 || (! f.payload.empty() && f.payload[0] == firstPayloadByte)))
            ++n;
    return n;
}

void SimulatedKeyboard::clearReceived()
{
    const std::lock_guard<std::mutex> g (lock);
    received.clear();
    frames.clear();
}

bool SimulatedKeyboard::waitForMessages (std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return handled.wait_for (g, std::chrono::milliseconds (timeoutMs), [&] { return received.size() >= count; });
}

bool SimulatedKeyboard::isLinked() const
{
    const std::lock_guard<std::mutex> g (lock);
    return linked;
}

int SimulatedKeyboard::blocksSent() const
{
    const std::lock_guard<std::mutex> g (lock);
    return servedBlocks;
}

//==============================================================================
Bytes SimulatedKeyboard::blockFrame (std::uint8_t command, std::uint32_t sequence, const Bytes& data)
{
    Bytes payload;
    payload.reserve (6 + data.size());
    appendLE32 (payload, sequence);
    // The data length is written low byte first: 300 bytes gives 0x2C, 0x01.
    payload.push_back ((std::uint8_t) (data.size() & 0xFF));
    payload.push_back ((std::uint8_t) (data.size() >> 8));
    payload.insert (payload.end(), data.begin(), data.end());
    return buildSysEx (payload, command);
}

Bytes SimulatedKeyboard::headerFrame (std::uint8_t command, std::uint32_t total, std::uint32_t blocks)
{
    Bytes payload;
    appendLE32 (payload, total);
    appendLE32 (payload, blocks);
    return buildSysEx (payload, command);
}

Bytes SimulatedKeyboard::linkReplyPayload (const Info& i, std::uint8_t status)
{
    Bytes p;
    p.reserve (30 + i.text1.size() + i.deviceName.size() + 2);
    p.push_back (status);
    p.push_back (i.information);
    for (const auto* text : { &i.text1, &i.deviceName })
    {
        p.push_back ((std::uint8_t) (text->size() + 1)); // the length counts the terminating byte
        for (char c : *text)
            p.push_back ((std::uint8_t) c);
        p.push_back (0);
    }
    appendFixed (p, i.text3, 8);
    appendFixed (p, i.text4, 6);
    appendFixed (p, i.text5, 6);
    appendLE32 (p, i.value);
    p.push_back (i.lowLimit);
    p.push_back (i.highLimit);
    return p;
}

//==============================================================================
void SimulatedKeyboard::run()
{
    for (;;)
    {
        Bytes message;
        {
            std::unique_lock<std::mutex> g (mailbox->lock);
            mailbox->wake.wait (g, [&] { return mailbox->quit || ! mailbox->messages.empty(); });
            if (mailbox->quit)
                return;
            message = std::move (mailbox->messages.front());
            mailbox->messages.pop_front();
        }
        // The message is handled outside the mailbox lock, so the receiver can keep queuing while
        // a reply sleeps or is sent.
        handle (message);
    }
}

void SimulatedKeyboard::handle (const Bytes& message)
{
    Frame frame;
    const bool isFrame = parseSysEx (message.data(), message.size(), frame.command, frame.payload);
    {
        const std::lock_guard<std::mutex> g (lock);
        // Every message is recorded, and only the ones that parse as frames are added to frames.
        received.push_back (message);
        if (isFrame)
            frames.push_back (frame);
    }
    handled.notify_all();
    if (! isFrame)
        return;

    {
        // The hook runs under hookLock but outside lock, so it may call receivedFrames and the
        // like without deadlocking. setFrameHook waits for the hook to finish.
        const std::lock_guard<std::mutex> g (hookLock);
        if (frameHook != nullptr)
            frameHook (frame);
    }

    std::optional<Bytes> out;
    int delay = 0;
    {
        const std::lock_guard<std::mutex> g (lock);
        // answer reads and changes the transfer state, faults, info and tables that the setters
        // write, so it runs under lock.
        out = answer (frame);
        delay = faults.replyDelayMs;
    }
    if (! out.has_value())
        return;
    if (delay > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));
    hub->sendToInput (port, *out);
}

std::optional<Bytes> SimulatedKeyboard::answer (const Frame& frame)
{
    using namespace DeviceProtocol;
    // A silent keyboard still records and counts what it receives.
    if (faults.silent)
        return std::nullopt;

    if (frame.command == linkCommand)
    {
        if (faults.silentToLink)
            return std::nullopt;
        const std::uint8_t request = frame.payload.empty() ? 0 : frame.payload[0];
        // Unless linkStatus forces a value, request 0 gives 0x80, which links, and request 1 gives
        // 0x81, which unlinks; any other status leaves linked unchanged.
        const auto status = faults.linkStatus >= 0 ? (std::uint8_t) faults.linkStatus : (std::uint8_t) (0x80 | request);
        auto payload = linkReplyPayload (info, status);
        // The reply is cut only when the given length is shorter than the full reply.
        if (faults.linkReplyLength >= 0 && (std::size_t) faults.linkReplyLength < payload.size())
            payload.resize ((std::size_t) faults.linkReplyLength);
        if (status == 0x80)
            linked = true;
        else if (status == 0x81)
            linked = false;
        return buildSysEx (payload, linkCommand);
    }

    if (frame.command != tableCommand && frame.command != alternateTableCommand)
        return std::nullopt;
    if (frame.payload.empty())
        return std::nullopt;

    const std::uint8_t b = frame.payload[0];
    // An acknowledge sent with the transfer's command serves the next block. With two blocks the
    // replies are block 1, then block 2, then nothing, and at that point the transfer ends.
    if (transferring && frame.command == transferCommand && b == acknowledge)
    {
        if (nextBlock > blockCount)
        {
            transferring = false; // the last block was accepted
            return std::nullopt;
        }
        // Once the block limit is reached, acknowledges go unanswered but the transfer stays open.
        if (faults.silentAfterBlocks >= 0 && servedBlocks >= faults.silentAfterBlocks)
            return std::nullopt;
        return blockToSend (false);
    }
    if (transferring && frame.command == transferCommand && b == repeatRequest)
        return lastBlock == 0 ? lastFrame : blockToSend (true);

    // A table request.
    transferring = false;
    auto it = tables.find (b + (frame.command == alternateTableCommand ? 256 : 0));
    if (it == tables.end() || faults.headerAsBadFrame)
        return buildSysEx ({}, badFrameCommand);

    transferring = true;
    transferCommand = frame.command;
    transferData = it->second;
    // The block count is rounded up: 300 bytes in blocks of 128 gives 3. An empty table gives 0,
    // so the first acknowledge ends the transfer.
    const auto realCount = (std::uint32_t) ((transferData.size() + (std::size_t) blockSize - 1) / (std::size_t) blockSize);
    // An overridden block count changes both the count announced and the number of blocks served.
    // Blocks beyond the data are sent empty.
    blockCount = faults.headerBlockCount.value_or (realCount);
    nextBlock = 1;
    lastBlock = 0;
    servedBlocks = 0;
    badSendsOfBlock = 0;
    lastFrame = headerFrame (frame.command, faults.headerTotal.value_or ((std::uint32_t) transferData.size()), blockCount);
    return lastFrame;
}

Bytes SimulatedKeyboard::blockToSend (bool isRepeat)
{
    // A repeat reuses the last block and neither counts as served nor resets the count of bad
    // sends.
    const int i = isRepeat ? lastBlock : (int) nextBlock++;
    if (! isRepeat)
    {
        lastBlock = i;
        ++servedBlocks;
        badSendsOfBlock = 0;
    }

    // Block i covers bytes (i-1)*blockSize onwards, clamped to the data: for 300 bytes in blocks
    // of 128, block 3 is bytes 256 to 300, which is 44 bytes.
    const std::size_t from = std::min (transferData.size(), (std::size_t) (i - 1) * (std::size_t) blockSize);
    const std::size_t to = std::min (transferData.size(), from + (std::size_t) blockSize);
    const Bytes data (transferData.begin() + (std::ptrdiff_t) from, transferData.begin() + (std::ptrdiff_t) to);
    // A wrong number is sent on every send of that block, repeats included.
    const auto sequence = (std::uint32_t) (faults.wrongNumberBlock == i ? i + 1 : i);
    auto frame = blockFrame (transferCommand, sequence, data);

    // The bad block is spoiled on its first badTimes sends, repeats included. With badTimes 2, the
    // first send and the first repeat are bad and the second repeat is good.
    if (faults.badBlock == i && badSendsOfBlock < faults.badTimes)
    {
        ++badSendsOfBlock;
        if (faults.badAsFFFrame)
            return buildSysEx ({}, DeviceProtocol::badFrameCommand);
        frame[frame.size() - 2] ^= 0x01; // still 7-bit, but the sum no longer matches
    }
    return frame;
}
} // namespace hvtest
