#pragma once
// A keyboard on the loopback ports that speaks the framed protocol: it answers
// link requests with its information, serves tables as a header and numbered
// blocks (acknowledge for the next, repeat for the last), and can misbehave on
// request: delays, silence, bad checksums, FF frames, wrong block numbers,
// false headers, wrong link statuses and short link replies. It records every
// message it receives. Replies leave from its own thread, which stands for the
// system's MIDI input thread.
#include "support/LoopbackMidiPorts.h"
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace hvtest
{
class SimulatedKeyboard
{
public:
    // The port name the editor opens as its input and as its output.
    static constexpr const char* defaultPortName = "USB Keyboard";

    struct Info
    {
        std::uint8_t information = 0x01;
        std::string text1 = "HV";
        std::string deviceName = "Halvane Test Keyboard";
        std::string text3 = std::string ("V1.02.03", 8);
        std::string text4 = std::string ("2024\0\0", 6);
        std::string text5 = std::string ("SIM\0\0\0", 6);
        std::uint32_t value = 0x12345678;
        std::uint8_t lowLimit = 21, highLimit = 108;
    };

    struct Faults
    {
        int replyDelayMs = 0;        // before every reply
        bool silent = false;         // answers nothing at all
        bool silentToLink = false;   // ignores link requests only
        int linkStatus = -1;         // sent instead of 80 + request when >= 0
        int linkReplyLength = -1;    // cut the link reply payload to this many bytes when >= 0
        bool headerAsBadFrame = false; // answers a table request with an FF frame
        std::optional<std::uint32_t> headerTotal;      // stated instead of the real size
        std::optional<std::uint32_t> headerBlockCount; // stated instead of the real count
        int badBlock = 0;            // this block (1-based) goes out bad ...
        int badTimes = 0;            // ... this many times in a row, first send and repeats
        bool badAsFFFrame = false;   // bad means an FF frame instead of a broken checksum
        int wrongNumberBlock = 0;    // this block is sent with the number of the next
        int silentAfterBlocks = -1;  // serves this many blocks, then goes quiet
    };

    struct Frame
    {
        std::uint8_t command = 0;
        Bytes payload;
    };

    explicit SimulatedKeyboard (std::shared_ptr<LoopbackMidiHub> hub,
                                const juce::String& portName = defaultPortName,
                                bool plugPorts = true);
    ~SimulatedKeyboard();

    // Content.
    void setInfo (const Info& info);
    void setTable (std::uint8_t number, bool alternate, Bytes bytes);
    void setBlockSize (int bytes); // data bytes per block, 1 to 65,535; default 1,024
    void setFaults (const Faults& faults);

    // Called on the keyboard's thread for each frame it receives, before it answers.
    // Replacing the hook waits until a call in progress has returned.
    void setFrameHook (std::function<void (const Frame&)> hook);

    // Sends any message to the editor's input now, from the calling thread.
    bool sendToEditor (const Bytes& message);

    // What the keyboard received, in order.
    std::vector<Bytes> receivedMessages() const;
    std::vector<Frame> receivedFrames() const;
    int countFrames (std::uint8_t command, int firstPayloadByte = -1) const;
    void clearReceived();
    // Waits until at least count messages arrived; false on time-out.
    bool waitForMessages (std::size_t count, int timeoutMs = 2000) const;
    // Waits until at least count frames of that command (and first payload
    // byte, when not negative) arrived; false on time-out.
    bool waitForFrames (std::uint8_t command, int firstPayloadByte, int count, int timeoutMs = 2000) const;

    bool isLinked() const;
    int blocksSent() const;

    // The frame the keyboard sends for a block of a table, for tests that
    // compare bytes.
    static Bytes blockFrame (std::uint8_t command, std::uint32_t sequence, const Bytes& data);
    static Bytes headerFrame (std::uint8_t command, std::uint32_t total, std::uint32_t blocks);
    static Bytes linkReplyPayload (const Info& info, std::uint8_t status);

private:
    struct Mailbox
    {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<Bytes> messages;
        bool quit = false;
    };

    static int countOf (const std::vector<Frame>& frames, std::uint8_t command, int firstPayloadByte);
    void run();
    void handle (const Bytes& message);
    std::optional<Bytes> answer (const Frame& frame); // under lock
    Bytes blockToSend (bool isRepeat);                // under lock

    std::shared_ptr<LoopbackMidiHub> hub;
    juce::String port;
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();

    mutable std::mutex lock;
    mutable std::condition_variable handled;

    Info info;
    std::map<int, Bytes> tables; // key: number, + 256 for the alternate form
    int blockSize = 1024;
    Faults faults;
    std::mutex hookLock; // held while the hook runs
    std::function<void (const Frame&)> frameHook;
    std::vector<Bytes> received;
    std::vector<Frame> frames;
    bool linked = false;

    // Transfer state, keyboard thread only (under lock for readers).
    bool transferring = false;
    std::uint8_t transferCommand = 0;
    Bytes transferData;
    std::uint32_t blockCount = 0, nextBlock = 0;
    int lastBlock = 0;      // 0: the header was last
    int badSendsOfBlock = 0;
    int servedBlocks = 0;
    Bytes lastFrame;

    std::thread worker;
};
} // namespace hvtest
