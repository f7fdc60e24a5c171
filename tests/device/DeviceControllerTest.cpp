/*
 * Runs DeviceController against a SimulatedKeyboard reached through KeyboardRig's port hub. The
 * areas tested are linking and unlinking, link failures injected through Faults, the claim that
 * lets one request use the ports, and block-by-block table reads with repeats, size limits,
 * cancels and rescans. Each test builds its own rig, and KeyboardRig(false) leaves the ports
 * closed until openPorts. Tests count the frames the keyboard received by command and first
 * payload byte, and a frame hook runs code while a request is still under way. ScopedDeviceWaits
 * with quickReplyWaits is set where a timeout is expected.
 */
#include "device/DeviceController.h"
#include "support/KeyboardRig.h"
#include "support/MessagePump.h"
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace
{
using hvtest::Bytes;
using hvtest::KeyboardRig;
using hvtest::SimulatedKeyboard;
using Faults = SimulatedKeyboard::Faults;

// Command bytes of the frames: 0x00 link, 0x04 table and 0x05 the alternate table.
constexpr std::uint8_t linkCmd = 0x00, tableCmd = 0x04, alternateCmd = 0x05;
// First payload byte of the editor's answer to a table frame: acknowledge, or ask for a repeat.
constexpr int ack = 0x80, repeat = 0x82;

// A seeded mt19937 makes each table the same on every run. Each byte keeps the low 8 bits of a
// draw.
Bytes randomTable (std::size_t size, unsigned seed)
{
    std::mt19937 rng (seed);
    Bytes b (size);
    for (auto& x : b)
        x = (std::uint8_t) rng();
    return b;
}

// Counts delegate calls. They arrive through the message loop, so tests wait with pumpUntil.
struct LinkRecorder : DeviceControllerDelegate
{
    void deviceNeedUpdate() override { ++deviceUpdates; }
    void linkNeedUpdate() override { ++linkUpdates; }
    int deviceUpdates = 0, linkUpdates = 0;
};

//==============================================================================
TEST (DeviceLink, SucceedsAndFillsTheLinkInformation)
{
    KeyboardRig rig (false);
    // Put another input first, so the keyboard's input is not at index 0.
    rig.hub->removeInput (SimulatedKeyboard::defaultPortName);
    rig.hub->addInput ("Pads");
    rig.hub->addInput (SimulatedKeyboard::defaultPortName);
    rig.midi().refreshDeviceList (true);
    // Ports are opened after the refresh, so the keyboard's input is at index 1, behind "Pads",
    // which inputIndex must report.
    rig.openPorts();

    LinkRecorder recorder;
    rig.device().addDelegate (&recorder);

    SimulatedKeyboard::Info info;
    info.deviceName = "Halvane KB-88";
    info.text1 = "T1";
    // text3 is zero-padded to 8 bytes, and the reported text must be only "V2".
    info.text3 = std::string ("V2\0\0\0\0\0\0", 8);
    info.value = 0xCAFEBABE;
    info.lowLimit = 28;
    info.highLimit = 103;
    info.information = 0x42;
    rig.keyboard->setInfo (info);

    ASSERT_TRUE (rig.device().setLink (true));
    EXPECT_TRUE (rig.device().isLinked());
    EXPECT_TRUE (rig.keyboard->isLinked());
    EXPECT_EQ (rig.keyboard->countFrames (linkCmd, 0x00), 1);

    const auto got = rig.device().getDeviceInfo();
    ASSERT_NE (got, nullptr);
    EXPECT_EQ (got->deviceName, "Halvane KB-88");
    EXPECT_EQ (got->text1, "T1");
    EXPECT_EQ (got->text3, "V2");
    // text4 and text5 are not set above. The expected values are what the simulated keyboard sends
    // without them.
    EXPECT_EQ (got->text4, "2024");
    EXPECT_EQ (got->text5, "SIM");
    EXPECT_EQ (got->informationByte, 0x42);
    EXPECT_EQ (got->value, 0xCAFEBABEu);
    EXPECT_EQ (got->lowLimit, 28);
    EXPECT_EQ (got->highLimit, 103);
    EXPECT_EQ (got->inputIndex, 1);
    EXPECT_EQ (got->outputIndex, 0);

    // The two notifications come later on the message thread, one of each.
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return recorder.linkUpdates == 1 && recorder.deviceUpdates == 1; }, 2000));
    rig.device().removeDelegate (&recorder);
}

TEST (DeviceLink, APortListChangeWithPortsOpenDoesNotLink)
{
    KeyboardRig rig;
    rig.hub->addInput ("Pads");
    rig.midi().refreshDeviceList (true); // tells the device controller
    hvtest::pumpMessages (30);
    EXPECT_FALSE (rig.device().isLinked()) << "only a link exchange links";
    EXPECT_EQ (rig.device().getDeviceInfo(), nullptr);

    // So setLink(true) really asks the keyboard.
    ASSERT_TRUE (rig.device().setLink (true));
    EXPECT_EQ (rig.keyboard->countFrames (linkCmd, 0x00), 1);
    EXPECT_NE (rig.device().getDeviceInfo(), nullptr);
}

TEST (DeviceLink, LinkingWhileLinkedSendsNothing)
{
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    rig.keyboard->clearReceived();
    // Already linked, setLink(true) returns true without any exchange.
    EXPECT_TRUE (rig.device().setLink (true));
    hvtest::pumpMessages (40);
    EXPECT_TRUE (rig.keyboard->receivedMessages().empty());
}

TEST (DeviceLink, WithoutOpenPortsFailsAndSendsNothing)
{
    KeyboardRig rig (false);
    EXPECT_FALSE (rig.device().setLink (true));
    EXPECT_FALSE (rig.device().isLinked());
    hvtest::pumpMessages (40);
    EXPECT_TRUE (rig.keyboard->receivedMessages().empty());
}

TEST (DeviceLink, UnlinkingSendsTheRequestAndDropsTheInformation)
{
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    ASSERT_TRUE (rig.device().setLink (false));
    EXPECT_FALSE (rig.device().isLinked());
    EXPECT_EQ (rig.device().getDeviceInfo(), nullptr);
    EXPECT_EQ (rig.keyboard->countFrames (linkCmd, 0x01), 1);
    EXPECT_FALSE (rig.keyboard->isLinked());
}

// The unlink frame is counted right after deleteInstance returns, so it is sent before the
// instance is gone.
TEST (DeviceLink, DeletingTheControllerWhileLinkedUnlinksTheKeyboard)
{
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    DeviceController::deleteInstance();
    EXPECT_EQ (rig.keyboard->countFrames (linkCmd, 0x01), 1);
    EXPECT_FALSE (rig.keyboard->isLinked());
}

// One parametrised case: a name for the test, the faults to inject, and how many link requests
// should reach the keyboard.
struct LinkFailure
{
    const char* name;
    Faults faults;
    int expectedRequests;
};

// Lets gtest print the parameter by its name.
void PrintTo (const LinkFailure& c, std::ostream* os) { *os << c.name; }

Faults withStatus (int status)
{
    Faults f;
    f.linkStatus = status;
    return f;
}

Faults withReplyLength (int length)
{
    Faults f;
    f.linkReplyLength = length;
    return f;
}

Faults silentKeyboard()
{
    Faults f;
    f.silent = true;
    return f;
}

class LinkFailures : public ::testing::TestWithParam<LinkFailure> {};

TEST_P (LinkFailures, FailTheLinkAndClearIt)
{
    const hvtest::ScopedDeviceWaits waits (hvtest::quickReplyWaits());
    KeyboardRig rig;
    rig.keyboard->setFaults (GetParam().faults);
    EXPECT_FALSE (rig.device().setLink (true));
    EXPECT_FALSE (rig.device().isLinked());
    EXPECT_EQ (rig.device().getDeviceInfo(), nullptr);
    EXPECT_EQ (rig.keyboard->countFrames (linkCmd, 0x00), GetParam().expectedRequests);
}

// The default keyboard's reply is 3 + 22 + 30 = 55 bytes (L1 3, L2 22).
INSTANTIATE_TEST_SUITE_P (DeviceLink, LinkFailures, ::testing::Values (
    LinkFailure { "StatusOfLinkOff", withStatus (0x81), 1 },
    LinkFailure { "ReplyOneByteShort", withReplyLength (3 + 22 + 30 - 1), 1 },
    LinkFailure { "ReplyWithoutTexts", withReplyLength (2), 1 },
    LinkFailure { "SilenceUsesThreeTries", silentKeyboard(), 3 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Against a silent keyboard, the unlink fails, yet the controller still drops the link and its
// information.
TEST (DeviceLink, AFailedLinkWhileLinkedClearsTheLink)
{
    const hvtest::ScopedDeviceWaits waits (hvtest::quickReplyWaits());
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    rig.keyboard->setFaults (silentKeyboard());
    EXPECT_FALSE (rig.device().setLink (false));
    EXPECT_FALSE (rig.device().isLinked());
    EXPECT_EQ (rig.device().getDeviceInfo(), nullptr);
}

TEST (DeviceLink, ACancelEndsTheTriesAtTheNextTest)
{
    KeyboardRig rig;
    Faults f;
    f.silentToLink = true;
    rig.keyboard->setFaults (f);
    // The hook runs as the first link frame arrives. The retry loop then sees the cancel and sends
    // no second try.
    rig.keyboard->setFrameHook ([] (const SimulatedKeyboard::Frame&) { DeviceController::getInstance()->requestCancel(); });
    EXPECT_FALSE (rig.device().setLink (true));
    EXPECT_EQ (rig.keyboard->countFrames (linkCmd, 0x00), 1) << "no second try after the cancel";
    rig.keyboard->setFrameHook (nullptr);
}

TEST (DeviceLink, ClosingEveryPortEndsTheLink)
{
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    // The link ends only after both calls, and asynchronously, hence the wait.
    rig.midi().closeAllDevices (true);
    rig.midi().closeAllDevices (false);
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return ! rig.device().isLinked(); }, 2000));
    EXPECT_EQ (rig.device().getDeviceInfo(), nullptr);
}

TEST (DeviceLink, UnpluggingTheKeyboardEndsTheLinkAtTheNextRescan)
{
    const hvtest::ScopedDeviceWaits waits (hvtest::quickReplyWaits());
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    // Removing the output from the hub is seen only at a later rescan, so the test waits for it.
    rig.hub->removeOutput (SimulatedKeyboard::defaultPortName);
    ASSERT_TRUE (hvtest::pumpUntil ([&] { return ! rig.device().isLinked(); }, 2000));
}

// A claim is held for its scope. It needs open ports, only one can be held at a time, and a
// request made without it fails, as readTable returning 0 and setLink returning false show.
TEST (DeviceLink, AClaimNeedsOpenPortsAndIsHeldByOneRequestAtATime)
{
    KeyboardRig rig (false);
    {
        DeviceLinkClaim claim (rig.device());
        EXPECT_FALSE (claim.isHeld());
    }
    rig.openPorts();
    {
        DeviceLinkClaim first (rig.device());
        EXPECT_TRUE (first.isHeld());
        DeviceLinkClaim second (rig.device());
        EXPECT_FALSE (second.isHeld());
        Bytes data;
        EXPECT_EQ (rig.device().readTable (0, false, data), 0) << "a request without the claim fails";
        EXPECT_FALSE (rig.device().setLink (true));
    }
    DeviceLinkClaim again (rig.device());
    EXPECT_TRUE (again.isHeld());
}

//==============================================================================
TEST (TableRead, ReadsAFewHundredKilobytesBlockByBlock)
{
    KeyboardRig rig;
    const auto table = randomTable (300000, 7);
    const auto alternate = randomTable (5000, 8);
    rig.keyboard->setBlockSize (4096);
    rig.keyboard->setTable (1, false, table);
    rig.keyboard->setTable (1, true, alternate);

    Bytes data;
    ASSERT_EQ (rig.device().readTable (1, false, data), 1);
    EXPECT_TRUE (data == table) << "the table read differs from the keyboard's";
    // Rounds up: 300000 / 4096 is 73.2, so there are 74 blocks, plus one acknowledgement for the
    // header, 75 in all.
    const int blocks = (300000 + 4095) / 4096;
    EXPECT_EQ (rig.keyboard->blocksSent(), blocks);
    EXPECT_EQ (rig.keyboard->countFrames (tableCmd, 1), 1);
    // Waits before counting, because acknowledgements may still be arriving at the keyboard when
    // readTable returns.
    EXPECT_TRUE (rig.keyboard->waitForFrames (tableCmd, ack, blocks + 1)) << "header and every block acknowledged";
    EXPECT_EQ (rig.keyboard->countFrames (tableCmd, ack), blocks + 1);
    EXPECT_EQ (rig.keyboard->countFrames (tableCmd, repeat), 0);

    ASSERT_EQ (rig.device().readTable (1, true, data), 1);
    EXPECT_TRUE (data == alternate);
    // 5000 bytes at 4096 per block is 2 blocks, plus the header.
    EXPECT_TRUE (rig.keyboard->waitForFrames (alternateCmd, ack, 2 + 1));
    EXPECT_EQ (rig.keyboard->countFrames (alternateCmd, ack), 2 + 1);
    EXPECT_FALSE (rig.device().isLinked()) << "a table read does not link";
}

// The old contents of data must be cleared. Only the header is acknowledged.
TEST (TableRead, AnEmptyTableSucceedsAfterOneAcknowledgement)
{
    KeyboardRig rig;
    rig.keyboard->setTable (7, false, {});
    Bytes data { 1, 2, 3 };
    ASSERT_EQ (rig.device().readTable (7, false, data), 1);
    EXPECT_TRUE (data.empty());
    EXPECT_TRUE (rig.keyboard->waitForFrames (tableCmd, ack, 1));
    hvtest::pumpMessages (30);
    EXPECT_EQ (rig.keyboard->countFrames (tableCmd, ack), 1);
}

// A case: the faults, whether the read succeeds, and how many repeat requests the editor sends.
struct BlockCase
{
    const char* name;
    Faults faults;
    bool succeeds;
    int repeatRequests;
};

void PrintTo (const BlockCase& c, std::ostream* os) { *os << c.name; }

// Which block goes bad, how many times, and whether it comes as an FF frame instead of the
// bad-checksum default.
Faults badBlock (int block, int times, bool asFF = false)
{
    Faults f;
    f.badBlock = block;
    f.badTimes = times;
    f.badAsFFFrame = asFF;
    return f;
}

Faults wrongNumber (int block)
{
    Faults f;
    f.wrongNumberBlock = block;
    return f;
}

Faults headerAsFF()
{
    Faults f;
    f.headerAsBadFrame = true;
    return f;
}

Faults silentAfter (int blocks)
{
    Faults f;
    f.silentAfterBlocks = blocks;
    return f;
}

class BlockFaults : public ::testing::TestWithParam<BlockCase> {};

// 10000 bytes at 1024 per block is 10 blocks, numbered so that block 10 is the last. Three repeats
// of one block are allowed; a fourth bad copy fails the read after 3 repeat requests.
TEST_P (BlockFaults, AreRepeatedOrFailTheRead)
{
    const auto& c = GetParam();
    const hvtest::ScopedDeviceWaits waits (hvtest::quickReplyWaits());
    KeyboardRig rig;
    const auto table = randomTable (10000, 11);
    rig.keyboard->setBlockSize (1024);
    rig.keyboard->setTable (0, false, table);
    rig.keyboard->setFaults (c.faults);

    Bytes data;
    EXPECT_EQ (rig.device().readTable (0, false, data), c.succeeds ? 1 : 0);
    if (c.succeeds)
        EXPECT_TRUE (data == table);
    EXPECT_EQ (rig.keyboard->countFrames (tableCmd, repeat), c.repeatRequests);
}

INSTANTIATE_TEST_SUITE_P (TableRead, BlockFaults, ::testing::Values (
    BlockCase { "BadChecksumIsRepeatedThenSucceeds", badBlock (3, 1), true, 1 },
    BlockCase { "FFFrameIsRepeatedThenSucceeds", badBlock (1, 1, true), true, 1 },
    BlockCase { "LastBlockRepeated", badBlock (10, 2), true, 2 },
    BlockCase { "ThirdRepeatStillSucceeds", badBlock (5, 3), true, 3 },
    BlockCase { "ThreeFailedRepeatsFailTheRead", badBlock (5, 4), false, 3 },
    BlockCase { "WrongBlockNumberFails", wrongNumber (2), false, 0 },
    BlockCase { "HeaderAnsweredFFFails", headerAsFF(), false, 0 },
    BlockCase { "SilenceMidTableTimesOut", silentAfter (4), false, 0 },
    BlockCase { "SilenceTimesOut", silentKeyboard(), false, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// A stated size of one byte over maxTableSize is refused with no acknowledgement. A capacity under
// 1 MiB shows that nothing of that size was reserved.
TEST (TableRead, ATableLargerThanTheLimitIsRefusedBeforeAnyAcknowledgement)
{
    KeyboardRig rig;
    rig.keyboard->setTable (0, false, randomTable (100, 1));
    Faults f;
    f.headerTotal = DeviceController::maxTableSize + 1;
    f.headerBlockCount = 1;
    rig.keyboard->setFaults (f);

    Bytes data;
    EXPECT_EQ (rig.device().readTable (0, false, data), 0);
    EXPECT_LT (data.capacity(), (std::size_t) 1 << 20) << "nothing of the stated size was allocated";
    hvtest::pumpMessages (40);
    EXPECT_EQ (rig.keyboard->countFrames (tableCmd, ack), 0);
}

// Exactly maxTableSize passes the header check, but no block follows, so the read fails.
TEST (TableRead, ATableAtTheLimitIsAccepted)
{
    const hvtest::ScopedDeviceWaits waits (hvtest::quickReplyWaits());
    KeyboardRig rig;
    rig.keyboard->setTable (0, false, {});
    Faults f;
    f.headerTotal = DeviceController::maxTableSize;
    f.headerBlockCount = 0;
    rig.keyboard->setFaults (f);

    Bytes data;
    EXPECT_EQ (rig.device().readTable (0, false, data), 0) << "no block brought the stated size";
    EXPECT_TRUE (rig.keyboard->waitForFrames (tableCmd, ack, 1)) << "the header was accepted";
}

// The stated size is 1000, but the first block brings 4096 bytes. The read fails, and data never
// grows past the stated size.
TEST (TableRead, BlocksBeyondTheStatedSizeFailTheRead)
{
    KeyboardRig rig;
    rig.keyboard->setBlockSize (4096);
    rig.keyboard->setTable (0, false, randomTable (20000, 3));
    Faults f;
    f.headerTotal = 1000;
    rig.keyboard->setFaults (f);

    Bytes data;
    EXPECT_EQ (rig.device().readTable (0, false, data), 0);
    EXPECT_LE (data.size(), 1000u);
}

// With a block count of 100000 and a total of 0, the read succeeds empty and asks for no block.
TEST (TableRead, AHundredThousandBlocksOrMoreReadsNoBlock)
{
    KeyboardRig rig;
    rig.keyboard->setTable (0, false, randomTable (100, 1));
    Faults f;
    f.headerTotal = 0;
    f.headerBlockCount = 100000;
    rig.keyboard->setFaults (f);

    Bytes data;
    EXPECT_EQ (rig.device().readTable (0, false, data), 1);
    EXPECT_TRUE (data.empty());
    EXPECT_EQ (rig.keyboard->blocksSent(), 0);
}

TEST (TableRead, ACancelStopsARunningReadAtItsNextTest)
{
    KeyboardRig rig;
    rig.keyboard->setBlockSize (1024);
    rig.keyboard->setTable (0, false, randomTable (100000, 5));
    std::atomic<int> acks { 0 };
    rig.keyboard->setFrameHook ([&] (const SimulatedKeyboard::Frame& f)
    {
        // Only table acknowledgements are counted. The fifth one triggers the cancel, so at most
        // one more block can be accepted.
        if (f.command == tableCmd && ! f.payload.empty() && f.payload[0] == ack && ++acks == 5)
            DeviceController::getInstance()->requestCancel(); // as the closing device dialog does
    });

    Bytes data;
    EXPECT_EQ (rig.device().readTable (0, false, data), 0);
    EXPECT_LE (data.size(), 5u * 1024u) << "the read gave up at the block after the cancel";
    EXPECT_LE (rig.keyboard->countFrames (tableCmd, ack), 6);
    rig.keyboard->setFrameHook (nullptr);
}

TEST (TableRead, WithoutOpenPortsFailsAndSendsNothing)
{
    KeyboardRig rig (false);
    rig.keyboard->setTable (0, false, randomTable (100, 1));
    Bytes data;
    EXPECT_EQ (rig.device().readTable (0, false, data), 0);
    hvtest::pumpMessages (30);
    EXPECT_TRUE (rig.keyboard->receivedMessages().empty());
}

TEST (TableRead, NoRescanChangesThePortListsWhileATableIsRead)
{
    KeyboardRig rig;
    rig.keyboard->setBlockSize (512);
    // 8000 / 512 is 15.6, so 16 blocks, plus the header: 17 acknowledgements.
    const auto table = randomTable (8000, 9); // 16 blocks
    rig.keyboard->setTable (0, false, table);
    Faults f;
    f.replyDelayMs = 25; // about half a second in all: two rescan periods
    rig.keyboard->setFaults (f);
    rig.hub->addInput ("Plugged");

    // Every acknowledgement but the last leaves the editor waiting for the
    // next block, still inside the read.
    std::atomic<int> acks { 0 };
    std::atomic<bool> changedDuringRead { false };
    rig.keyboard->setFrameHook ([&] (const SimulatedKeyboard::Frame& fr)
    {
        // Checks, at each of the first 16 acknowledgements, whether the input plugged in before
        // the read already shows in the port list.
        if (fr.command == tableCmd && ! fr.payload.empty() && fr.payload[0] == ack && ++acks <= 16
            && rig.midi().getDeviceNames (true).contains ("Plugged"))
            changedDuringRead = true;
    });

    std::atomic<int> result { -1 };
    Bytes data;
    // The read runs on a thread while this thread pumps messages, so the rescan timer gets its
    // chance during the read. result stays -1 until the read returns.
    std::thread worker ([&] { result = rig.device().readTable (0, false, data); }); // as the connection worker does
    while (result < 0)
        hvtest::pumpMessages (5); // the rescan timer runs meanwhile
    worker.join();
    EXPECT_EQ (result, 1);
    EXPECT_TRUE (data == table);
    EXPECT_TRUE (rig.keyboard->waitForFrames (tableCmd, ack, 17));
    EXPECT_FALSE (changedDuringRead);
    rig.keyboard->setFrameHook (nullptr);
    // Once the read is over, a later rescan must still add the new input.
    EXPECT_TRUE (hvtest::pumpUntil ([&] { return rig.midi().getDeviceNames (true).contains ("Plugged"); }, 2000))
        << "the lists catch up on a later tick";
}
} // namespace
