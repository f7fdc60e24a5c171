/*
 * Exercises the MIDI controller singleton against an in-memory loopback hub whose backend replaces
 * the system ports, so port lists, open failures, unplugging and every written byte are scripted
 * and observable. Each test installs the hub's backend, takes the singleton, and deletes it on
 * teardown, where the hub must report no port left open. Outgoing messages pass through an
 * asynchronous send worker, so tests pump the message loop until the hub has recorded the expected
 * writes. Bytes pushed into a hub input reach both the reply buffer read by takeReply and every
 * registered delegate.
 */
#include "device/MIDIController.h"
#include "support/LoopbackMidiPorts.h"
#include "support/MessagePump.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
using hvtest::Bytes;

// Delegate that keeps every notification it gets: the isInput flag of each device-list change and
// a byte copy of each received message, for comparison after pumping.
struct Recorder : MIDIControllerDelegate
{
    void midiDevicesChanged (bool isInput) override { changes.push_back (isInput); }
    void midiMessageReceived (const juce::MidiMessage& m) override
    {
        // Copying the raw bytes gives plain vectors that compare directly with the byte lists the
        // hub records.
        messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }
    std::vector<bool> changes;
    std::vector<Bytes> messages;
};

class MIDIControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Keys" exists as both input and output, so tests can open one name on each side; list
        // order is the order of these calls.
        hub = hvtest::LoopbackMidiHub::create();
        hub->addInput ("Keys");
        hub->addInput ("Pads");
        hub->addOutput ("Keys");
        hub->addOutput ("Synth");
        // The backend is installed before the singleton is fetched, so the device lists the tests
        // read come from this hub.
        MIDIController::setPortBackend (hub->createBackend());
        midi = MIDIController::getInstance();
    }

    void TearDown() override
    {
        // Deleting the singleton after every test gives the next test a fresh controller, and the
        // checks below confirm destruction released every hub port.
        MIDIController::deleteInstance();
        EXPECT_EQ (hub->openPortCount (true), 0) << "destruction closes every input";
        EXPECT_EQ (hub->openPortCount (false), 0) << "destruction closes every output";
    }

    bool waitForSent (const juce::String& output, std::size_t count, int timeoutMs = 2000)
    {
        // Sending is asynchronous, so this pumps the message loop until the output has recorded at
        // least count messages, returning false on timeout for callers to assert.
        return hvtest::pumpUntil ([&] { return hub->sentTo (output).size() >= count; }, timeoutMs);
    }

    std::shared_ptr<hvtest::LoopbackMidiHub> hub;
    MIDIController* midi = nullptr;
};

TEST_F (MIDIControllerTest, ListsPortsInTheSystemsOrderAndOpensByExactName)
{
    EXPECT_EQ (midi->getDeviceNames (true), juce::StringArray ({ "Keys", "Pads" }));
    EXPECT_EQ (midi->getDeviceNames (false), juce::StringArray ({ "Keys", "Synth" }));
    EXPECT_FALSE (midi->isInputOpen());

    midi->openDevice (true, "pads"); // names compare exactly
    EXPECT_FALSE (midi->isInputOpen());

    midi->openDevice (true, "Pads");
    midi->openDevice (false, "Synth");
    midi->openDevice (false, "Keys");
    // Indices are positions in getDeviceNames: input "Pads" is 1, and the outputs come back as 0
    // and 1 in list order although "Synth" was opened before "Keys".
    EXPECT_EQ (midi->openDeviceIndices (true), std::vector<int> ({ 1 }));
    EXPECT_EQ (midi->openDeviceIndices (false), std::vector<int> ({ 0, 1 }));
    EXPECT_EQ (midi->openDeviceNames (false), juce::StringArray ({ "Keys", "Synth" }));
    EXPECT_TRUE (midi->isInputAndOutputOpen());

    // Closing every output leaves the open input untouched.
    midi->closeAllDevices (false);
    EXPECT_FALSE (midi->isOutputOpen());
    EXPECT_EQ (hub->openPortCount (false), 0);
    EXPECT_TRUE (midi->isInputOpen());
}

TEST_F (MIDIControllerTest, APortThatFailsToOpenStaysClosedAndSaysSo)
{
    // Arguments are the name, whether it is the input side, and whether opening fails; only output
    // "Keys" and input "Pads" fail, so input "Keys" still opens at the end.
    hub->setOpenFails ("Keys", false, true);
    hub->setOpenFails ("Pads", true, true);
    EXPECT_FALSE (midi->openDevice (false, "Keys"));
    EXPECT_FALSE (midi->openDevice (true, "Pads"));
    EXPECT_FALSE (midi->openDevice (false, "Nobody"));
    EXPECT_FALSE (midi->isOutputOpen());
    EXPECT_FALSE (midi->isInputOpen());
    EXPECT_TRUE (midi->openDevice (false, "Synth"));
    EXPECT_TRUE (midi->openDevice (false, "Synth")) << "already open";
    EXPECT_TRUE (midi->openDevice (true, "Keys"));
}

TEST_F (MIDIControllerTest, AFailedOpenAfterAnUnplugLeavesSendingSuspended)
{
    ASSERT_TRUE (midi->openDevice (false, "Keys"));
    ASSERT_TRUE (midi->openDevice (false, "Synth"));
    // The keyboard is unplugged: its port vanishes and sending stops.
    hub->removeOutput ("Keys");
    // The rescan finds an open output gone; the controller closes it and enters the closing state,
    // in which nothing is sent.
    midi->refreshDeviceList (false);
    ASSERT_TRUE (midi->isClosing());

    // Plugged in again, but its port refuses to open.
    hub->addOutput ("Keys");
    hub->setOpenFails ("Keys", false, true);
    midi->refreshDeviceList (false);
    EXPECT_FALSE (midi->openDevice (false, "Keys"));
    EXPECT_TRUE (midi->isClosing()) << "a failed open does not resume sending";
    // Sixty pumps give the worker time to deliver, so empty lists show the message was dropped
    // rather than late.
    midi->sendRaw ({ 0x90, 0x01, 0x01 });
    hvtest::pumpMessages (60);
    EXPECT_TRUE (hub->sentTo ("Keys").empty());
    EXPECT_TRUE (hub->sentTo ("Synth").empty()) << "nothing is sent to the output still open either";
    EXPECT_EQ (midi->openDeviceNames (false), juce::StringArray ({ "Synth" }));

    hub->setOpenFails ("Keys", false, false);
    // Only a successful open clears the closing state, after which both outputs receive again.
    EXPECT_TRUE (midi->openDevice (false, "Keys"));
    EXPECT_FALSE (midi->isClosing());
    midi->sendRaw ({ 0x90, 0x02, 0x02 });
    ASSERT_TRUE (waitForSent ("Keys", 1));
    ASSERT_TRUE (waitForSent ("Synth", 1));
    EXPECT_EQ (hub->sentTo ("Keys"), std::vector<Bytes> ({ { 0x90, 0x02, 0x02 } }));
}

TEST_F (MIDIControllerTest, AFailedOpenWhileSendingLeavesTheOtherOutputsSending)
{
    ASSERT_TRUE (midi->openDevice (false, "Synth"));
    hub->setOpenFails ("Keys", false, true);
    // Unlike the unplug case, a failed open while sending runs suspends nothing.
    EXPECT_FALSE (midi->openDevice (false, "Keys"));
    EXPECT_FALSE (midi->isClosing());
    midi->sendRaw ({ 0x90, 0x03, 0x03 });
    ASSERT_TRUE (waitForSent ("Synth", 1));
    EXPECT_TRUE (hub->sentTo ("Keys").empty());
}

// The name labels the generated test and prints on failure, the three bytes go to
// sendShortMessage, and expected is the exact byte list the output must record.
struct ShortCase
{
    const char* name;
    std::uint8_t status, data1, data2;
    Bytes expected;
};

void PrintTo (const ShortCase& c, std::ostream* os) { *os << c.name; }

class ShortMessages : public MIDIControllerTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P (ShortMessages, AreBuiltFromTheStatusWithSevenBitData)
{
    const auto& c = GetParam();
    midi->openDevice (false, "Keys");
    midi->sendShortMessage (c.status, c.data1, c.data2);
    ASSERT_TRUE (waitForSent ("Keys", 1));
    EXPECT_EQ (hub->sentTo ("Keys").front(), c.expected);
}

// Program change and channel pressure keep one data byte, the other channel statuses two; a data
// byte (7F) or system byte (F8) given as status yields an empty F0 F7 sysex, and masking with 7F
// turns 87 into 07 and FF into 7F.
INSTANTIATE_TEST_SUITE_P (MIDIController, ShortMessages, ::testing::Values (
    ShortCase { "NoteOn", 0x93, 0x3C, 0x64, { 0x93, 0x3C, 0x64 } },
    ShortCase { "ProgramChangeHasOneDataByte", 0xC5, 0x10, 0x20, { 0xC5, 0x10 } },
    ShortCase { "ChannelPressureHasOneDataByte", 0xD0, 0x7F, 0x00, { 0xD0, 0x7F } },
    ShortCase { "PitchBend", 0xE2, 0x00, 0x40, { 0xE2, 0x00, 0x40 } },
    ShortCase { "DataStatusBecomesEmptySysEx", 0x7F, 0x01, 0x02, { 0xF0, 0xF7 } },
    ShortCase { "SystemStatusBecomesEmptySysEx", 0xF8, 0x01, 0x02, { 0xF0, 0xF7 } },
    // Data bytes above 7F would read as status bytes at the keyboard.
    ShortCase { "DataBytesMaskedTo7Bits", 0xB0, 0x87, 0xFF, { 0xB0, 0x07, 0x7F } },
    ShortCase { "ProgramMaskedTo7Bits", 0xC0, 0x80, 0x00, { 0xC0, 0x00 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MIDIControllerTest, QueuedMessagesReachEveryOpenOutputInOrderAndUnchanged)
{
    midi->openDevice (false, "Keys");
    midi->openDevice (false, "Synth");
    // Both outputs must record all three messages in send order with identical bytes, including
    // the sysex carrying a byte above 7F.
    const std::vector<Bytes> sent { { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x03, 0x00, 0x01, 0x23, 0x64, 0xF7 },
                                    { 0x90, 0x3C, 0x64 },
                                    { 0xF0, 0x01, 0x82, 0xF7 } }; // raw bytes are not checked
    for (const auto& m : sent)
        midi->sendRaw (m);
    ASSERT_TRUE (waitForSent ("Keys", 3));
    ASSERT_TRUE (waitForSent ("Synth", 3));
    EXPECT_EQ (hub->sentTo ("Keys"), sent);
    EXPECT_EQ (hub->sentTo ("Synth"), sent);
}

TEST_F (MIDIControllerTest, MessagesQueuedBeforeAnOutputOpensAreDiscarded)
{
    // Sent with no output open; the queue drops it instead of holding it for the first output to
    // open.
    midi->sendRaw ({ 0x90, 0x01, 0x01 });
    midi->openDevice (false, "Keys");
    midi->sendRaw ({ 0x90, 0x02, 0x02 });
    ASSERT_TRUE (waitForSent ("Keys", 1));
    // Extra pumping after the first delivery gives a held-back first message time to arrive, so
    // the single-element comparison below is meaningful.
    hvtest::pumpMessages (40);
    EXPECT_EQ (hub->sentTo ("Keys"), std::vector<Bytes> ({ { 0x90, 0x02, 0x02 } }));
}

TEST_F (MIDIControllerTest, AnOutputThatThrowsCostsOnlyThatMessageTheRemainingOutputs)
{
    midi->openDevice (false, "Keys");
    midi->openDevice (false, "Synth");
    // "Keys" comes before "Synth" among the outputs, so a throw from "Keys" is expected to cost
    // "Synth" that same message.
    hub->setOutputThrows ("Keys", true);
    midi->sendRaw ({ 0x90, 0x01, 0x01 });
    // refusedSends counts writes the hub rejected by throwing; waiting for exactly one shows the
    // attempt was made.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return hub->refusedSends ("Keys") == 1; }, 2000));
    EXPECT_TRUE (hub->sentTo ("Synth").empty()) << "a throwing output skips the outputs after it";

    hub->setOutputThrows ("Keys", false);
    midi->sendRaw ({ 0x90, 0x02, 0x02 });
    ASSERT_TRUE (waitForSent ("Synth", 1)) << "the send worker goes on after a throwing output";
    EXPECT_EQ (hub->sentTo ("Keys"), std::vector<Bytes> ({ { 0x90, 0x02, 0x02 } }));
}

// Each output that opens restarts the send worker; two restarts at once must
// neither hang nor leave the worker stopped.
TEST_F (MIDIControllerTest, OutputsOpenedFromTwoThreadsAtOnceBothGetWhatIsSentNext)
{
    // Twenty rounds of closing and reopening from two threads raise the odds that the two worker
    // restarts overlap.
    for (int round = 0; round < 20; ++round)
    {
        midi->closeAllDevices (false);
        std::thread other ([this] { midi->openDevice (false, "Synth"); });
        midi->openDevice (false, "Keys");
        other.join();
    }
    midi->sendRaw ({ 0x90, 0x03, 0x03 });
    EXPECT_TRUE (waitForSent ("Keys", 1));
    EXPECT_TRUE (waitForSent ("Synth", 1));
}

TEST_F (MIDIControllerTest, AllNotesOffIsSentAtOnceAndNeverWhileTheSendWorkerWrites)
{
    midi->openDevice (false, "Keys");
    hub->setSendDelayMs (1); // every write takes a while, so overlaps would show
    constexpr int notes = 150, notesOff = 40;
    std::thread producer ([&]
    {
        for (int i = 0; i < notes; ++i)
        {
            // Masking with 7F keeps each note number a valid data byte, since 150 notes run past
            // 127.
            midi->sendShortMessage (0x90, (std::uint8_t) (i & 0x7F), 100);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });
    for (int i = 0; i < notesOff; ++i)
    {
        midi->sendAllNotesOff();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    producer.join();
    // All 150 notes and 40 all-notes-off must arrive, 190 writes in all, with a longer timeout
    // because each write is delayed.
    ASSERT_TRUE (waitForSent ("Keys", notes + notesOff, 5000));
    EXPECT_FALSE (hub->sawOverlappingSends());

    // Counts writes equal to the all-notes-off control change on channel 1; the count must match
    // the 40 requests, so none was dropped or doubled.
    int off = 0;
    for (const auto& m : hub->sentTo ("Keys"))
        off += m == Bytes { 0xB0, 0x7B, 0x00 } ? 1 : 0;
    EXPECT_EQ (off, notesOff);
}

TEST_F (MIDIControllerTest, TheTimerRescansAndTellsListenersOfTheListThatChanged)
{
    Recorder recorder;
    midi->addDelegate (&recorder);
    midi->addDelegate (&recorder); // no pointer twice
    hub->addInput ("New");
    // Nothing here calls refreshDeviceList; the controller's own timer must notice the new input.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return ! recorder.changes.empty(); }, 2000));
    hvtest::pumpMessages (250); // a whole further rescan period
    // One true entry shows that only the input list was reported and that the delegate, added
    // twice, was called once.
    EXPECT_EQ (recorder.changes, std::vector<bool> ({ true }));
    EXPECT_EQ (midi->getDeviceNames (true), juce::StringArray ({ "Keys", "Pads", "New" }));
    midi->removeDelegate (&recorder);
}

TEST_F (MIDIControllerTest, ARescanWhileATableReadHoldsTheRequestMutexDoesNothing)
{
    Recorder recorder;
    midi->addDelegate (&recorder);
    hub->addOutput ("Late");
    {
        // With the request mutex held on this thread, a rescan leaves the output list as it was
        // and notifies nobody.
        const std::lock_guard<std::mutex> tableRead (midi->getRequestMutex());
        midi->refreshDeviceList (false);
        EXPECT_EQ (midi->getDeviceNames (false), juce::StringArray ({ "Keys", "Synth" }));
        EXPECT_TRUE (recorder.changes.empty());
    }
    // Once the lock is released the same rescan picks up "Late" and reports one change of the
    // output list (false).
    midi->refreshDeviceList (false);
    EXPECT_EQ (midi->getDeviceNames (false), juce::StringArray ({ "Keys", "Synth", "Late" }));
    EXPECT_EQ (recorder.changes, std::vector<bool> ({ false }));
    midi->removeDelegate (&recorder);
}

TEST_F (MIDIControllerTest, UnpluggingAnOpenOutputSuspendsSendingUntilAnOutputOpens)
{
    midi->openDevice (true, "Keys");
    midi->openDevice (false, "Keys");
    midi->openDevice (false, "Synth");
    hub->removeOutput ("Synth");
    // Removing an open output and rescanning closes that port, leaving only "Keys" open on the
    // hub, and suspends sending to every output.
    midi->refreshDeviceList (false);
    EXPECT_EQ (midi->getDeviceNames (false), juce::StringArray ({ "Keys" }));
    EXPECT_EQ (hub->openPortCount (false), 1) << "the vanished port is closed";
    EXPECT_TRUE (midi->isClosing());

    midi->sendRaw ({ 0x90, 0x01, 0x01 });
    hvtest::pumpMessages (60);
    EXPECT_TRUE (hub->sentTo ("Keys").empty()) << "nothing is sent while suspended";

    // Incoming messages are ignored as well.
    Recorder recorder;
    midi->addDelegate (&recorder);
    // A valid frame arriving while suspended neither fills the reply buffer nor reaches delegates.
    hub->sendToInput ("Keys", buildSysEx ({ 1 }, 0x04));
    hvtest::pumpMessages (20);
    EXPECT_TRUE (midi->takeReply().empty());
    EXPECT_TRUE (recorder.messages.empty());
    midi->removeDelegate (&recorder);

    hub->addOutput ("Other");
    midi->refreshDeviceList (false);
    // Opening any output, even one not open before, ends the suspension, and "Keys" receives
    // again.
    midi->openDevice (false, "Other");
    EXPECT_FALSE (midi->isClosing());
    midi->sendRaw ({ 0x90, 0x02, 0x02 });
    ASSERT_TRUE (waitForSent ("Keys", 1));
    EXPECT_EQ (hub->sentTo ("Keys"), std::vector<Bytes> ({ { 0x90, 0x02, 0x02 } }));
}

TEST_F (MIDIControllerTest, IncomingFramesFillTheReplyBufferAndEveryMessageReachesTheListeners)
{
    Recorder recorder;
    midi->addDelegate (&recorder);
    midi->openDevice (true, "Keys");

    const Bytes note { 0x90, 0x3C, 0x64 };
    hub->sendToInput ("Keys", note);
    EXPECT_TRUE (midi->takeReply().empty()) << "a note never reaches the reply buffer";

    hub->sendToInput ("Keys", buildSysEx ({ 0x01, 0x02 }, 0x04));
    // The buffer holds a single reply, so this later frame overwrites the first; takeReply yields
    // the second argument followed by the payload, here 05 80 03.
    hub->sendToInput ("Keys", buildSysEx ({ 0x80, 0x03 }, 0x05)); // replaces the first
    EXPECT_EQ (midi->takeReply(), (ByteVector { 0x05, 0x80, 0x03 }));
    EXPECT_TRUE (midi->takeReply().empty()) << "taking empties the buffer";

    auto bad = buildSysEx ({ 0x01 }, 0x04);
    // Flipping the low bit of the second-to-last byte spoils the frame, after which the buffer
    // holds the single byte FF.
    bad[bad.size() - 2] ^= 0x01;
    hub->sendToInput ("Keys", bad);
    EXPECT_EQ (midi->takeReply(), (ByteVector { 0xFF }));

    hub->sendToInput ("Keys", buildSysEx ({ 0x07 }, 0x04));
    const Bytes otherSysEx { 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, 0x00, 0x40, 0xF7 };
    hub->sendToInput ("Keys", otherSysEx);
    EXPECT_EQ (midi->takeReply(), (ByteVector { 0x04, 0x07 })) << "a sysex that is no frame leaves the buffer alone";

    // Six messages went in (the note, two frames, the spoiled frame, one more frame and the other
    // sysex), and delegates get every one, frame or not.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return recorder.messages.size() >= 6; }, 2000));
    hvtest::pumpMessages (20);
    ASSERT_EQ (recorder.messages.size(), 6u) << "each message once, though the listener was added twice";
    EXPECT_EQ (recorder.messages.front(), note);
    EXPECT_EQ (recorder.messages.back(), otherSysEx);
    midi->removeDelegate (&recorder);
}

TEST_F (MIDIControllerTest, AStoppedInputDeliversNothing)
{
    Recorder recorder;
    midi->addDelegate (&recorder);
    midi->openDevice (true, "Keys");
    midi->closeAllDevices (true);
    // Once the input is stopped, sendToInput must return 0.
    EXPECT_EQ (hub->sendToInput ("Keys", { 0x90, 0x3C, 0x64 }), 0);
    hvtest::pumpMessages (20);
    EXPECT_TRUE (recorder.messages.empty());
    midi->removeDelegate (&recorder);
}

TEST_F (MIDIControllerTest, InstallingAnotherBackendClosesEveryPortAndRescans)
{
    midi->openDevice (true, "Keys");
    midi->openDevice (false, "Keys");
    auto other = hvtest::LoopbackMidiHub::create();
    other->addOutput ("Elsewhere");
    // Installing a backend while the controller lives closes every port on the old hub and
    // rebuilds both lists from the new one.
    MIDIController::setPortBackend (other->createBackend());
    EXPECT_EQ (hub->openPortCount (true), 0);
    EXPECT_EQ (hub->openPortCount (false), 0);
    EXPECT_TRUE (midi->getDeviceNames (true).isEmpty());
    EXPECT_EQ (midi->getDeviceNames (false), juce::StringArray ({ "Elsewhere" }));
}

TEST (SystemMidiPorts, WithoutASequencerTheListsAreEmptyAndNothingOpens)
{
    // On Linux the ALSA sequencer device is /dev/snd/seq; where it exists real ports may be
    // listed, so the test runs only without it.
    if (juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has MIDI ports";
    // The system backend then lists no ports and returns a null output for any name.
    auto ports = createSystemMidiPortBackend();
    EXPECT_TRUE (ports->getPortNames (true).isEmpty());
    EXPECT_TRUE (ports->getPortNames (false).isEmpty());
    EXPECT_EQ (ports->openOutput ("USB Keyboard"), nullptr);
}
} // namespace
