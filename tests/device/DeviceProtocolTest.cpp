/*
 * Checks the SysEx framing helpers of the device protocol, and the parsers for the table and
 * link-reply payloads carried inside those frames. Worked frames are built with buildSysEx,
 * compared byte for byte through hex strings, and parsed back with parseSysEx. Random payloads
 * check the round trip and that no data byte has bit 7 set. Further cases feed malformed frames, a
 * corrupted checksum and an odd split payload, then cut table and link-reply payloads short to
 * find where parsing stops succeeding.
 */
#include "device/DeviceProtocol.h"
#include "support/SimulatedKeyboard.h"
#include <gtest/gtest.h>
#include <random>

namespace
{
// Wraps raw bytes as a juce::MidiMessage, so the overload of parseSysEx that takes a message is
// exercised as well as the pointer-and-size one.
juce::MidiMessage messageOf (const ByteVector& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

// Renders bytes as upper-case two-digit hex separated by single spaces, so a failed frame
// comparison prints readable bytes; {0x0A, 0xF7} gives "0A F7".
std::string hex (const ByteVector& bytes)
{
    juce::String s;
    for (auto b : bytes)
        s << juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase() << " ";
    return s.trimEnd().toStdString();
}

// Parses the space-separated hex of the case tables; empty tokens are skipped and each value is
// cut to its low byte.
ByteVector fromHex (const char* text)
{
    ByteVector out;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
        if (token.isNotEmpty())
            out.push_back ((std::uint8_t) token.getHexValue32());
    return out;
}

struct FrameCase
{
    const char* name;
    std::uint8_t command;
    ByteVector payload;
    const char* frame;
};

// Makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.name; }

class WorkedFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P (WorkedFrames, BuildsTheExactBytesAndParsesBack)
{
    const auto& c = GetParam();
    const auto frame = buildSysEx (c.payload, c.command);
    EXPECT_EQ (hex (frame), hex (fromHex (c.frame)));

    // Preset to values no case expects, so the test proves parseSysEx overwrites both outputs
    // rather than leaving or appending to them.
    std::uint8_t command = 0xAA;
    ByteVector payload { 1, 2, 3 };
    ASSERT_TRUE (parseSysEx (messageOf (frame), command, payload));
    EXPECT_EQ (command, c.command);
    EXPECT_EQ (payload, c.payload);
}

INSTANTIATE_TEST_SUITE_P (DeviceProtocol, WorkedFrames, ::testing::Values (
    FrameCase { "LinkOn", 0x00, { 0x00 }, "F0 00 3D 71 55 52 53 57 00 00 00 01 7F 00 01 F7" },
    FrameCase { "LinkOff", 0x00, { 0x01 }, "F0 00 3D 71 55 52 53 57 00 00 01 00 00 00 02 F7" },
    // Sum 01FF + 04 = 0203: low 03 -> 00 03, high 02 -> 00 02.
    FrameCase { "ReadTable0", 0x04, { 0x00 }, "F0 00 3D 71 55 52 53 57 04 00 00 00 03 00 02 F7" },
    // Payload 80 splits into 01 00; sum 01FF + 04 + 01 = 0204.
    FrameCase { "Acknowledge", 0x04, { 0x80 }, "F0 00 3D 71 55 52 53 57 04 01 00 00 04 00 02 F7" },
    // Empty payload: 14 bytes, sum 01FF + FF = 02FE: low FE -> 01 7E.
    FrameCase { "EmptyPayload", 0xFF, {}, "F0 00 3D 71 55 52 53 57 FF 01 7E 00 02 F7" }),
    [] (const auto& info) { return std::string (info.param.name); });

// splitTo7Bit turns each byte into a high byte holding bit 7 and a low byte holding bits 0-6, so
// 0xFF becomes 01 7F. joinFrom7Bit computes (high << 7) | low and keeps 8 bits, so 7F 7F gives
// 0x3FFF cut to 0xFF.
TEST (DeviceProtocol, SplitsAndJoinsSevenBitPairs)
{
    EXPECT_EQ (splitTo7Bit ({ 0x80, 0x82, 0x7F, 0x00, 0xFF }), (ByteVector { 1, 0, 1, 2, 0, 0x7F, 0, 0, 1, 0x7F }));
    EXPECT_EQ (joinFrom7Bit ({ 1, 0, 1, 2, 0, 0x7F }), (ByteVector { 0x80, 0x82, 0x7F }));
    // A last unpaired byte is dropped; the join keeps 8 bits.
    EXPECT_EQ (joinFrom7Bit ({ 1, 2, 5 }), (ByteVector { 0x82 }));
    EXPECT_EQ (joinFrom7Bit ({ 0x7F, 0x7F }), (ByteVector { 0xFF }));
}

TEST (DeviceProtocol, RoundTripsRandomPayloadsIncludingSumsPast16Bits)
{
    // A fixed seed keeps the payloads reproducible; the failure messages print it together with
    // the size.
    const unsigned seed = 20240521;
    std::mt19937 rng (seed);
    for (int n : { 0, 1, 2, 7, 300, 5000 }) // 5,000 bytes of 7F/01 pairs sum far beyond FFFF
    {
        ByteVector payload ((std::size_t) n);
        for (auto& b : payload)
            b = (std::uint8_t) rng();
        const auto frame = buildSysEx (payload, 0x05);
        // Every frame is 14 fixed bytes plus two per payload byte, whatever the payload values
        // are.
        ASSERT_EQ (frame.size(), 14 + 2 * payload.size());
        std::uint8_t command = 0;
        ByteVector decoded;
        ASSERT_TRUE (parseSysEx (frame.data(), frame.size(), command, decoded)) << "seed " << seed << " size " << n;
        EXPECT_EQ (command, 0x05);
        EXPECT_EQ (decoded, payload) << "seed " << seed << " size " << n;
        // Skips the F0 at the start and the F7 at the end; every byte between them must stay below
        // 0x80.
        for (std::size_t i = 1; i + 1 < frame.size(); ++i)
            ASSERT_LT (frame[i], 0x80) << "a data byte of a frame has bit 7 set, at " << i;
    }
}

struct RejectCase
{
    const char* name;
    const char* bytes;
};

void PrintTo (const RejectCase& c, std::ostream* os) { *os << c.name; }

class RejectedFrames : public ::testing::TestWithParam<RejectCase> {};

TEST_P (RejectedFrames, AreNotFrames)
{
    std::uint8_t command = 0;
    ByteVector payload { 9 };
    const auto bytes = fromHex (GetParam().bytes);
    // The payload starts non-empty, so the next check shows that a rejected frame also clears it.
    EXPECT_FALSE (parseSysEx (bytes.data(), bytes.size(), command, payload));
    EXPECT_TRUE (payload.empty());
}

// Each case fails a different gate: a non-SysEx status byte, a frame one byte under the 14-byte
// size of an empty payload, and a changed byte in the fixed header.
INSTANTIATE_TEST_SUITE_P (DeviceProtocol, RejectedFrames, ::testing::Values (
    RejectCase { "NotSysEx", "90 3C 64" },
    RejectCase { "ThirteenBytes", "F0 00 3D 71 55 52 53 57 00 01 7F 00 F7" },
    RejectCase { "OtherManufacturer", "F0 00 3D 72 55 52 53 57 00 00 00 01 7F 00 01 F7" },
    RejectCase { "OtherHeader", "F0 00 3D 71 55 52 53 58 00 00 00 01 7F 00 01 F7" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DeviceProtocol, AWrongChecksumParsesAsCommandFFWithoutPayload)
{
    auto frame = buildSysEx ({ 0x12, 0x34 }, 0x04);
    frame[frame.size() - 3] ^= 0x01; // one byte of the split checksum
    std::uint8_t command = 0;
    ByteVector payload;
    // A checksum mismatch still counts as a frame, so parseSysEx returns true and reports the
    // mismatch through command 0xFF with an empty payload.
    ASSERT_TRUE (parseSysEx (messageOf (frame), command, payload));
    EXPECT_EQ (command, 0xFF);
    EXPECT_TRUE (payload.empty());
}

TEST (DeviceProtocol, AnOddSplitPayloadDecodesItsPairsAndCountsTheLastByteInTheSum)
{
    // Split payload 01 02 05 (odd); the sum covers all three bytes.
    ByteVector body { 0x00, 0x3D, 0x71, 0x55, 0x52, 0x53, 0x57, 0x04, 0x01, 0x02, 0x05 };
    // The checksum is the 16-bit wrapping sum of every byte between F0 and the checksum, stored
    // low byte then high byte, each split into a pair; here 01FF + 04 + 01 + 02 + 05 = 020B,
    // giving 00 0B 00 02.
    std::uint16_t sum = 0;
    for (auto b : body)
        sum = (std::uint16_t) (sum + b);
    ByteVector frame { 0xF0 };
    frame.insert (frame.end(), body.begin(), body.end());
    const auto check = splitTo7Bit ({ (std::uint8_t) (sum & 0xFF), (std::uint8_t) (sum >> 8) });
    frame.insert (frame.end(), check.begin(), check.end());
    frame.push_back (0xF7);

    std::uint8_t command = 0;
    ByteVector payload;
    ASSERT_TRUE (parseSysEx (frame.data(), frame.size(), command, payload));
    EXPECT_EQ (command, 0x04);
    // Only the pair 01 02 decodes, to 0x82; the trailing 05 is dropped as in joinFrom7Bit.
    EXPECT_EQ (payload, (ByteVector { 0x82 }));
}

TEST (DeviceProtocol, ParsesATableHeaderOfExactlyEightBytes)
{
    std::uint32_t total = 0, blocks = 0;
    // Two little-endian 32-bit fields: 78 56 34 12 reads as 0x12345678, and 05 00 00 00 reads as
    // 5.
    EXPECT_TRUE (parseTableHeader ({ 0x78, 0x56, 0x34, 0x12, 0x05, 0, 0, 0 }, total, blocks));
    EXPECT_EQ (total, 0x12345678u);
    EXPECT_EQ (blocks, 5u);
    // Seven bytes and nine bytes both fail, so the length must be exactly eight.
    EXPECT_FALSE (parseTableHeader ({ 1, 2, 3, 4, 5, 6, 7 }, total, blocks));
    EXPECT_FALSE (parseTableHeader ({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }, total, blocks));
}

TEST (DeviceProtocol, ParsesATableBlockAndIgnoresBytesBehindItsData)
{
    std::uint32_t sequence = 0;
    ByteVector data;
    // A little-endian 32-bit sequence number, then a 16-bit data length of 3, then the data; the
    // trailing 0xDD lies behind the three data bytes.
    EXPECT_TRUE (parseTableBlock ({ 2, 0, 0, 0, 3, 0, 0xAA, 0xBB, 0xCC, 0xDD }, sequence, data));
    EXPECT_EQ (sequence, 2u);
    EXPECT_EQ (data, (ByteVector { 0xAA, 0xBB, 0xCC }));
    EXPECT_FALSE (parseTableBlock ({ 1, 0, 0, 0, 3 }, sequence, data));           // shorter than 6
    EXPECT_FALSE (parseTableBlock ({ 1, 0, 0, 0, 3, 0, 0xAA, 0xBB }, sequence, data)); // shorter than 6 + m
}

TEST (DeviceProtocol, ParsesALinkReplyFieldByField)
{
    hvtest::SimulatedKeyboard::Info info;
    info.text1 = "AB";
    info.deviceName = "KB-1";
    // The explicit length keeps the zero byte inside the string instead of ending the string
    // there.
    info.text3 = std::string ("12\0" "45678", 8);
    info.value = 0x01020304;
    info.lowLimit = 5;
    info.highLimit = 99;
    const auto payload = hvtest::SimulatedKeyboard::linkReplyPayload (info, 0x80);
    ASSERT_EQ (payload.size(), 30u + 3 + 5); // L1 + L2 + 30 with L1 = 3, L2 = 5

    LinkReply reply;
    ASSERT_TRUE (parseLinkReply (payload, reply));
    EXPECT_EQ (reply.status, 0x80);
    EXPECT_EQ (reply.information, info.information);
    EXPECT_EQ (reply.text1, "AB");
    EXPECT_EQ (reply.text2, "KB-1");
    EXPECT_EQ (reply.text3, info.text3); // zero bytes inside are kept
    EXPECT_EQ (reply.text4, info.text4);
    EXPECT_EQ (reply.text5, info.text5);
    EXPECT_EQ (reply.value, 0x01020304u);
    EXPECT_EQ (reply.lowLimit, 5);
    EXPECT_EQ (reply.highLimit, 99);

    // One byte short of L1 + L2 + 30, and every shorter cut, is rejected.
    for (std::size_t n = 0; n < payload.size(); ++n)
        EXPECT_FALSE (parseLinkReply (ByteVector (payload.begin(), payload.begin() + (std::ptrdiff_t) n), reply)) << n;
    // Bytes behind the high limit are ignored.
    auto longer = payload;
    // The extra byte lies after the last field the parser reads.
    longer.push_back (0x55);
    EXPECT_TRUE (parseLinkReply (longer, reply));
}

TEST (DeviceProtocol, RejectsALinkReplyWithAZeroLength)
{
    hvtest::SimulatedKeyboard::Info info;
    auto payload = hvtest::SimulatedKeyboard::linkReplyPayload (info, 0x80);
    LinkReply reply;
    auto noText1 = payload;
    // The test treats byte 2 as the length of the first text, and a zero there must be rejected.
    noText1[2] = 0;
    EXPECT_FALSE (parseLinkReply (noText1, reply));
    auto noText2 = payload;
    // The second length byte follows the first text, at index 3 plus the first length.
    noText2[3 + payload[2]] = 0;
    EXPECT_FALSE (parseLinkReply (noText2, reply));
}
} // namespace
