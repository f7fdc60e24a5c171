/*
 * Encodes and decodes the keyboard's system-exclusive frames, and parses the payloads of its link
 * reply and its table transfers. buildSysEx and parseSysEx mirror each other. Every payload byte
 * travels as a pair of 7-bit bytes. A 16-bit sum over the seven header bytes, the command and the
 * split payload follows as two split bytes, low byte first. The three payload parsers take a
 * payload that parseSysEx has already joined, and return false when it is too short for the fields
 * they read.
 */
#include "device/DeviceProtocol.h"

namespace
{
constexpr std::uint8_t frameHead[] = { 0x00, 0x3D, 0x71, 0x55, 0x52, 0x53, 0x57 };
constexpr std::size_t headSize = sizeof (frameHead);

// Little-endian: bytes 01 02 00 00 give 513. Callers check that four bytes exist at the offset.
std::uint32_t readLE32 (const ByteVector& b, std::size_t at)
{
    return (std::uint32_t) b[at] | ((std::uint32_t) b[at + 1] << 8)
         | ((std::uint32_t) b[at + 2] << 16) | ((std::uint32_t) b[at + 3] << 24);
}
} // namespace

ByteVector splitTo7Bit (const ByteVector& bytes)
{
    ByteVector out;
    out.reserve (bytes.size() * 2);
    for (auto b : bytes)
    {
        // Example: C8 becomes 01 48, and any byte below 80 becomes 00 followed by itself.
        out.push_back ((std::uint8_t) (b >> 7));
        out.push_back ((std::uint8_t) (b & 0x7F));
    }
    return out;
}

ByteVector joinFrom7Bit (const ByteVector& bytes)
{
    ByteVector out;
    out.reserve (bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back ((std::uint8_t) ((bytes[i] << 7) | bytes[i + 1]));
    return out;
}

ByteVector buildSysEx (const ByteVector& payload, std::uint8_t command)
{
    // Sized up front: a 3-byte payload gives a frame of 14 + 6 = 20 bytes, and the last index
    // written is exactly its end.
    ByteVector frame (DeviceProtocol::frameOverhead + payload.size() * 2);
    std::size_t at = 0;
    frame[at++] = 0xF0;
    for (auto b : frameHead)
        frame[at++] = b;
    frame[at++] = command;
    for (auto b : payload)
    {
        frame[at++] = (std::uint8_t) (b >> 7);
        frame[at++] = (std::uint8_t) (b & 0x7F);
    }

    unsigned sum = 0;
    // Starts at 1 so that F0 is left out; the sum covers the header, the command and the split
    // payload, the same span parseSysEx sums.
    for (std::size_t i = 1; i < at; ++i)
        sum += frame[i];

    // Example: a sum of 02AB gives lo AB, sent as 01 2B, and hi 02, sent as 00 02.
    const std::uint8_t lo = (std::uint8_t) (sum & 0xFF), hi = (std::uint8_t) ((sum >> 8) & 0xFF);
    frame[at++] = (std::uint8_t) (lo >> 7);
    frame[at++] = (std::uint8_t) (lo & 0x7F);
    frame[at++] = (std::uint8_t) (hi >> 7);
    frame[at++] = (std::uint8_t) (hi & 0x7F);
    frame[at] = 0xF7;
    return frame;
}

bool parseSysEx (const juce::MidiMessage& message, std::uint8_t& command, ByteVector& payload)
{
    return parseSysEx (message.getRawData(), (std::size_t) message.getRawDataSize(), command, payload);
}

bool parseSysEx (const std::uint8_t* data, std::size_t size, std::uint8_t& command, ByteVector& payload)
{
    payload.clear();
    if (data == nullptr || size == 0 || data[0] != 0xF0)
        return false;

    // The body lies between the first and the last byte; the last is not tested for F7.
    const std::uint8_t* body = data + 1;
    const std::size_t bodySize = size >= 2 ? size - 2 : 0;
    // Twelve is the seven header bytes, the command and the four checksum bytes, so a frame of 14
    // bytes carries an empty payload.
    if (bodySize < 12)
        return false;
    for (std::size_t i = 0; i < headSize; ++i)
        if (body[i] != frameHead[i])
            return false;

    command = body[7];
    const std::size_t summed = bodySize - 4;
    const std::uint8_t* check = body + summed;
    const auto lo = (std::uint8_t) ((check[0] << 7) | check[1]);
    const auto hi = (std::uint8_t) ((check[2] << 7) | check[3]);
    // The low and high bytes are each rejoined from their pair; the running sum is compared only
    // in its low 16 bits.
    const std::uint16_t expected = (std::uint16_t) (lo + 256 * hi);

    unsigned sum = 0;
    for (std::size_t i = 0; i < summed; ++i)
        sum += body[i];

    if ((std::uint16_t) sum != expected)
    {
        command = DeviceProtocol::badFrameCommand;
        return true;
    }

    const std::uint8_t* split = body + 8;
    // An odd byte left over in the split payload is ignored: a body of 17 bytes gives summed 13
    // and a 2-byte payload.
    payload.resize ((summed - 8) / 2);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = (std::uint8_t) ((split[2 * i] << 7) | split[2 * i + 1]);
    return true;
}

bool parseLinkReply (const ByteVector& payload, LinkReply& reply)
{
    const std::size_t n = payload.size();
    std::size_t at = 0;
    if (n < at + 3)
        return false;
    reply.status = payload[0];
    reply.information = payload[1];
    const std::size_t l1 = payload[2];
    at = 3;
    // The length byte counts its text plus one last byte that is not copied; the +1 keeps room for
    // the second length byte. With l1 = 5, bytes 3 to 6 are copied and the next length is read at
    // 8.
    if (l1 == 0 || n < at + l1 + 1)
        return false;
    reply.text1.assign (payload.begin() + (std::ptrdiff_t) at, payload.begin() + (std::ptrdiff_t) (at + l1 - 1));
    at += l1;
    const std::size_t l2 = payload[at++];
    if (l2 == 0 || n < at + l2)
        return false;
    reply.text2.assign (payload.begin() + (std::ptrdiff_t) at, payload.begin() + (std::ptrdiff_t) (at + l2 - 1));
    at += l2;

    // Fixed part: 8 + 6 + 6 text bytes, the 32-bit value and the two limits.
    if (n < at + 26)
        return false;
    auto text = [&] (std::string& out, std::size_t size)
    {
        out.assign (payload.begin() + (std::ptrdiff_t) at, payload.begin() + (std::ptrdiff_t) (at + size));
        at += size;
    };
    text (reply.text3, 8);
    text (reply.text4, 6);
    text (reply.text5, 6);
    reply.value = readLE32 (payload, at);
    at += 4;
    reply.lowLimit = payload[at++];
    reply.highLimit = payload[at];
    return true;
}

bool parseTableHeader (const ByteVector& payload, std::uint32_t& totalSize, std::uint32_t& blockCount)
{
    // Exactly eight bytes: the table's total size, then its block count, both little-endian.
    if (payload.size() != 8)
        return false;
    totalSize = readLE32 (payload, 0);
    blockCount = readLE32 (payload, 4);
    return true;
}

bool parseTableBlock (const ByteVector& payload, std::uint32_t& sequenceNumber, ByteVector& data)
{
    if (payload.size() < 6)
        return false;
    // Little-endian 16-bit data length after the 32-bit sequence number; bytes past 6 + m are
    // ignored.
    const std::size_t m = (std::size_t) payload[4] | ((std::size_t) payload[5] << 8);
    if (payload.size() < 6 + m)
        return false;
    sequenceNumber = readLE32 (payload, 0);
    data.assign (payload.begin() + 6, payload.begin() + 6 + (std::ptrdiff_t) m);
    return true;
}
