// The six live parameter messages as the simulated keyboard receives them,
// and the rule that nothing leaves while the keyboard is not linked.
#include "voice/model/LiveParameterMessages.h"

#include "support/KeyboardRig.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using hvtest::Bytes;
using hvtest::KeyboardRig;

// name becomes the test name, send calls one sender with fixed values, and expected is the full
// SysEx message the keyboard must get.
struct SenderCase
{
    const char* name;
    std::function<void()> send;
    Bytes expected;
};

// Lets gtest print a failing case by its name instead of by the bytes of its members.
void PrintTo (const SenderCase& c, std::ostream* os) { *os << c.name; }

std::vector<SenderCase> senderCases()
{
    // 14-bit values go high 7 bits first: 1000 = 7 * 128 + 104 gives 0x07 0x68, and 2100 = 16 *
    // 128 + 52 gives 0x10 0x34. For 0x4155, bit 14 is dropped, leaving 0x02 0x55. Common parameter
    // 0 comes out as an EQ type message with value 0.
    return {
        { "ReverbLevel100", [] { sendReverbLevelSysEx (100); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x03, 0x00, 0x01, 0x23, 0x64, 0xF7 } },
        { "ChorusLevel127", [] { sendChorusLevelSysEx (127); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x03, 0x00, 0x02, 0x23, 0x7F, 0xF7 } },
        { "EqLowFrequency1000", [] { sendEqParameterSysEx (2, 1000); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x05, 0x01, 0x06, 0x23, 0x02, 0x07, 0x68, 0xF7 } },
        { "EqValueKeepsFourteenBits", [] { sendEqParameterSysEx (5, 0x4000 | 0x0155); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x05, 0x01, 0x06, 0x23, 0x05, 0x02, 0x55, 0xF7 } },
        { "InsertParameter2100", [] { sendInsertEffectParameterSysEx (3, 2100); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x05, 0x01, 0x04, 0x01, 0x03, 0x10, 0x34, 0xF7 } },
        { "InsertTypeReverbHall1", [] { sendInsertEffectTypeSysEx (4, 3); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x05, 0x00, 0x04, 0x01, 0x04, 0x03, 0xF7 } },
        { "InsertTypeOff", [] { sendInsertEffectTypeSysEx (0, 0); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x05, 0x00, 0x04, 0x01, 0x00, 0x00, 0xF7 } },
        { "CommonParameterEq", [] { sendCommonParameterSysEx (0); },
          { 0xF0, 0x00, 0x3D, 0x71, 0x00, 0x05, 0x00, 0x06, 0x23, 0x00, 0x00, 0xF7 } },
    };
}

class LiveSender : public ::testing::TestWithParam<SenderCase>
{
};

TEST_P (LiveSender, QueuesExactlyItsBytesWhileLinked)
{
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    // Clears what the link exchange left, so only the sender's own message is counted.
    rig.keyboard->clearReceived();

    GetParam().send();
    ASSERT_TRUE (rig.keyboard->waitForMessages (1));
    // Keeps pumping after the first message arrives, so that a second message, if one were sent,
    // would show up in the count.
    hvtest::pumpMessages (30); // nothing else follows
    const auto received = rig.keyboard->receivedMessages();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0], GetParam().expected);
}

// Uses each case's name as the test name, so the names must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P (LiveParameterMessages, LiveSender, ::testing::ValuesIn (senderCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

void sendAll()
{
    for (const auto& c : senderCases())
        c.send();
}

TEST (LiveParameterMessages, NothingIsSentWhileNotLinked)
{
    // Checks both the keyboard and the hub's record for its port, so a message dropped on the way
    // still counts as sent.
    KeyboardRig rig; // ports open, no link exchange
    ASSERT_FALSE (rig.device().isLinked());
    sendAll();
    hvtest::pumpMessages (60);
    EXPECT_TRUE (rig.keyboard->receivedMessages().empty());
    EXPECT_TRUE (rig.hub->sentTo (hvtest::SimulatedKeyboard::defaultPortName).empty());
}

TEST (LiveParameterMessages, NothingIsSentWhenNoPortWasEverOpened)
{
    // The rig is built without opening any port; no sender may link the device on its own.
    KeyboardRig rig (false);
    sendAll();
    hvtest::pumpMessages (60);
    EXPECT_TRUE (rig.keyboard->receivedMessages().empty());
    EXPECT_FALSE (rig.device().isLinked());
}

TEST (LiveParameterMessages, SendingStopsWhenTheLinkEnds)
{
    KeyboardRig rig;
    ASSERT_TRUE (rig.device().setLink (true));
    // Linking and then unlinking must stop the senders just as never linking does.
    ASSERT_TRUE (rig.device().setLink (false));
    rig.keyboard->clearReceived();
    sendAll();
    hvtest::pumpMessages (60);
    EXPECT_TRUE (rig.keyboard->receivedMessages().empty());
}
} // namespace
