/*
 * Links to a device over MIDI and reads tables from it, through one lazily created controller.
 * Exchanges run on the calling thread: each frame is sent after clearing the last reply, then
 * replies are polled until one arrives, the wait runs out or a cancel is flagged. DeviceLinkClaim
 * lets only one exchange run at a time, and the link flag and device info live in an atomic and
 * behind a mutex. Their changes are posted as messages, so listeners hear of them on the message
 * thread. A 10 ms timer and port-list changes can end a link, but only setLink starts one.
 */
#include "device/DeviceController.h"
#include "device/DeviceWaits.h"
#include <algorithm>

namespace
{
// Created by getInstance and destroyed by deleteInstance; calling getInstance after deleteInstance
// builds a fresh controller.
DeviceController* instance = nullptr;

constexpr int linkTries = 3;
constexpr int blockRepeats = 3;
constexpr std::uint32_t blockCountLimit = 100000;

juce::String textOf (const std::string& raw)
{
    // Raw bytes from the keyboard; a zero ends the text.
    const auto end = raw.find ('\0');
    // Cuts at the first zero byte, so "AB\0C" gives "AB"; without a zero the whole string is used.
    const auto size = end == std::string::npos ? raw.size() : end;
    return juce::String::fromUTF8 (raw.data(), (int) size);
}
} // namespace

//==============================================================================
DeviceLinkClaim::DeviceLinkClaim (DeviceController& controller) : owner (controller)
{
    // Held only when both ports are open and no other claim exists; exchange sets the flag and
    // returns its old value in one step, so of two threads claiming at once only one wins.
    if (owner.midi->isInputAndOutputOpen())
        held = ! owner.claimed.exchange (true);
}

DeviceLinkClaim::~DeviceLinkClaim()
{
    // Only the claim that set the flag clears it.
    if (held)
        owner.claimed = false;
}

//==============================================================================
DeviceController* DeviceController::getInstance()
{
    if (instance == nullptr)
        instance = new DeviceController();
    return instance;
}

void DeviceController::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

DeviceController::DeviceController()
    : midi (MIDIController::getInstance())
{
    midi->addDelegate (this);
    // Every 10 ms timerCallback checks whether a link has lost both of its ports.
    startTimer (10);
}

DeviceController::~DeviceController()
{
    stopTimer();
    midi->removeDelegate (this);
    // Listeners are dropped before unlinking, so the unlink below calls none of them.
    listeners.clear();
    setLink (false);
    const std::lock_guard<std::mutex> lock (infoLock);
    linkInfo.reset();
}

void DeviceController::addDelegate (DeviceControllerDelegate* listener)
{
    // Null and duplicate listeners are ignored; listeners are told in the order they were added.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void DeviceController::removeDelegate (DeviceControllerDelegate* listener)
{
    auto it = std::find (listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase (it);
}

std::shared_ptr<DeviceLinkInfo> DeviceController::getDeviceInfo() const
{
    const std::lock_guard<std::mutex> lock (infoLock);
    // Hands out a shared copy of the pointer, so the caller keeps that info alive even after
    // setDeviceInfo replaces it.
    return linkInfo;
}

void DeviceController::setLinked (bool value)
{
    // exchange returns the previous value, so a message is posted only on a real change; setting
    // the same value twice notifies once.
    if (linked.exchange (value) != value)
        postMessage (new LinkNeedUpdateCallbackMessage());
}

void DeviceController::setDeviceInfo (std::shared_ptr<DeviceLinkInfo> info)
{
    {
        const std::lock_guard<std::mutex> lock (infoLock);
        // Compares pointers, not contents: passing the same object, or null, again posts nothing.
        if (info == linkInfo)
            return;
        linkInfo = std::move (info);
    }
    postMessage (new DeviceNeedUpdateCallbackMessage());
}

void DeviceController::handleMessage (const juce::Message& message)
{
    // Each message type maps to one callback; any other message reaches no listener.
    const bool link = dynamic_cast<const LinkNeedUpdateCallbackMessage*> (&message) != nullptr;
    const bool device = dynamic_cast<const DeviceNeedUpdateCallbackMessage*> (&message) != nullptr;
    for (std::size_t i = 0; i < listeners.size(); ++i)
    {
        if (link)
            listeners[i]->linkNeedUpdate();
        else if (device)
            listeners[i]->deviceNeedUpdate();
    }
}

void DeviceController::timerCallback()
{
    // A link is dropped only when both input and output are closed; one port still open keeps it.
    if (linked && ! midi->isInputOpen() && ! midi->isOutputOpen())
    {
        setLinked (false);
        setDeviceInfo (nullptr);
    }
}

void DeviceController::midiDevicesChanged (bool)
{
    // Only a link exchange links; a change of the port lists can only end a link.
    if (! midi->isInputAndOutputOpen())
        setLinked (false);
}

//==============================================================================
bool DeviceController::sendFrame (const ByteVector& frame)
{
    // Clearing first stops a reply left from an earlier exchange from being taken as the answer to
    // this frame.
    midi->clearReply();
    midi->sendRaw (frame);
    // Always reports success; the send itself is not checked.
    return true;
}

ByteVector DeviceController::waitForReply()
{
    const auto waits = getDeviceWaits();
    // Waits at most replyPolls times replyPollMs; a cancel is seen within one poll interval and
    // gives an empty reply, the same as a timeout.
    for (int poll = 0; poll < waits.replyPolls; ++poll)
    {
        if (cancelFlag)
            return {};
        auto reply = midi->takeReply();
        if (! reply.empty())
            return reply;
        juce::Thread::sleep (waits.replyPollMs);
    }
    return {};
}

bool DeviceController::failLink()
{
    // Every failure path of setLink, whether linking or unlinking, comes here, so a failed attempt
    // always ends unlinked with no info.
    setLinked (false);
    setDeviceInfo (nullptr);
    return false;
}

bool DeviceController::setLink (bool on)
{
    // Asking for the current state exchanges nothing and succeeds.
    if (on == linked.load())
        return true;
    // A cancel flagged before this call is cleared, so it cannot end this exchange's waits.
    cancelFlag = false;

    const std::uint8_t request = on ? DeviceProtocol::linkOn : DeviceProtocol::linkOff;
    // The reply's status must be the request byte plus 0x80.
    const std::uint8_t expectedStatus = (std::uint8_t) (0x80 + request);

    const auto inputIndices = midi->openDeviceIndices (true);
    const auto outputIndices = midi->openDeviceIndices (false);
    // An exchange needs at least one open input and one open output; the first of each is recorded
    // in the info.
    if (inputIndices.empty() || outputIndices.empty())
        return failLink();

    ByteVector reply;
    LinkReply fields;
    {
        DeviceLinkClaim claim (*this);
        // Another exchange holding the link, or a closed port, counts as a failed link.
        if (! claim.isHeld())
            return failLink();

        const auto frame = buildSysEx ({ request }, DeviceProtocol::linkCommand);
        bool answered = false;
        for (int attempt = 0; attempt < linkTries && ! answered; ++attempt)
        {
            if (takeCancel())
                return failLink();
            sendFrame (frame);
            reply = waitForReply();
            // Up to three sends; a reply counts only when its first byte is the link command,
            // otherwise the frame is sent again.
            answered = ! reply.empty() && reply[0] == DeviceProtocol::linkCommand;
        }
        if (! answered)
            return failLink();

        // The command byte is dropped before the fields are parsed.
        const ByteVector payload (reply.begin() + 1, reply.end());
        if (! parseLinkReply (payload, fields) || fields.status != expectedStatus)
            return failLink();

        if (on)
        {
            auto info = std::make_shared<DeviceLinkInfo>();
            info->informationByte = fields.information;
            info->text1 = textOf (fields.text1);
            info->deviceName = textOf (fields.text2);
            info->text3 = textOf (fields.text3);
            info->text4 = textOf (fields.text4);
            info->text5 = textOf (fields.text5);
            info->value = fields.value;
            info->lowLimit = fields.lowLimit;
            info->highLimit = fields.highLimit;
            info->outputIndex = outputIndices.front();
            info->inputIndex = inputIndices.front();
            // The info message is posted before the link message, so a listener handling
            // linkNeedUpdate already finds the new info.
            setDeviceInfo (std::move (info));
            setLinked (true);
        }
        else
        {
            setLinked (false);
            setDeviceInfo (nullptr);
        }
    }
    return true;
}

int DeviceController::readTable (std::uint8_t tableNumber, bool alternate, ByteVector& data)
{
    // No rescan of the port lists runs while a table is read.
    const std::lock_guard<std::mutex> request (midi->getRequestMutex());
    // The claim is held for the whole transfer, so setLink cannot interleave with it.
    DeviceLinkClaim claim (*this);
    if (! claim.isHeld())
        return 0;

    const std::uint8_t command = alternate ? DeviceProtocol::alternateTableCommand : DeviceProtocol::tableCommand;
    const auto acknowledgement = buildSysEx ({ DeviceProtocol::acknowledge }, command);
    const auto repeatRequest = buildSysEx ({ DeviceProtocol::repeatRequest }, command);
    data.clear();

    sendFrame (buildSysEx ({ tableNumber }, command));
    auto reply = waitForReply();
    // The first reply must carry the same command byte; the header after it gives the byte total
    // and the block count.
    if (reply.empty() || reply[0] != command)
        return 0;

    std::uint32_t total = 0, blockCount = 0;
    if (! parseTableHeader (ByteVector (reply.begin() + 1, reply.end()), total, blockCount))
        return 0;
    // Refused before anything is allocated or acknowledged.
    if (total > maxTableSize)
        return 0;

    // Acknowledging the header asks for the first block.
    sendFrame (acknowledgement);

    // With blockCount at or above the limit no block is read, so the result is 1 only when the
    // header announced 0 bytes.
    if (blockCount < blockCountLimit)
    {
        // The reservation is bounded by the maxTableSize check above.
        data.reserve (total);
        ByteVector block;
        for (std::uint32_t i = 1; i <= blockCount; ++i)
        {
            if (takeCancel())
                return 0;
            reply = waitForReply();
            if (reply.empty())
                return 0;

            if (reply[0] != command)
            {
                // Another command that is not the bad-frame notice ends the read; a bad-frame
                // notice starts up to three repeat requests, each of which must bring the block or
                // another bad-frame notice.
                if (reply[0] != DeviceProtocol::badFrameCommand)
                    return 0;
                bool repaired = false;
                for (int r = 0; r < blockRepeats && ! repaired; ++r)
                {
                    if (takeCancel())
                        return 0;
                    sendFrame (repeatRequest);
                    reply = waitForReply();
                    if (reply.empty())
                        return 0;
                    if (reply[0] == command)
                        repaired = true;
                    else if (reply[0] != DeviceProtocol::badFrameCommand)
                        return 0;
                }
                if (! repaired)
                    return 0;
            }

            std::uint32_t sequence = 0;
            if (! parseTableBlock (ByteVector (reply.begin() + 1, reply.end()), sequence, block))
                return 0;
            // Blocks must arrive in order, numbered from 1; a skipped or repeated block fails the
            // whole read.
            if (sequence != i)
                return 0;
            // More data than the header announced can never end in a good read.
            if (block.size() > total - data.size())
                return 0;
            // Because the check above keeps data no larger than total, total - data.size() never
            // wraps: with total 10 and a first block of 6, a second block of 5 is refused (5 > 4),
            // while one of 4 completes the table.
            data.insert (data.end(), block.begin(), block.end());
            // Each stored block is acknowledged, which asks for the next one.
            sendFrame (acknowledgement);
        }
    }

    // 1 only when the bytes received match the header's total; fewer, as when blocks came up
    // short, gives 0.
    return data.size() == total ? 1 : 0;
}
