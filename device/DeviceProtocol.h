#pragma once
// The keyboard's framed system-exclusive protocol: F0, manufacturer 00 3D 71,
// "URSW", a command byte, the payload split into 7-bit pairs, a split 16-bit
// checksum and F7. Pure functions, callable from any thread.
#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>
#include <string>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

namespace DeviceProtocol
{
constexpr std::uint8_t linkCommand = 0x00;
constexpr std::uint8_t tableCommand = 0x04;
constexpr std::uint8_t alternateTableCommand = 0x05;
constexpr std::uint8_t badFrameCommand = 0xFF;
constexpr std::uint8_t linkOn = 0x00;
constexpr std::uint8_t linkOff = 0x01;
constexpr std::uint8_t acknowledge = 0x80;
constexpr std::uint8_t repeatRequest = 0x82;
// A frame carries 14 bytes besides its split payload.
constexpr std::size_t frameOverhead = 14;
} // namespace DeviceProtocol

// Every byte b becomes (b >> 7, b & 7F).
ByteVector splitTo7Bit (const ByteVector& bytes);
// Every pair (a, b) becomes (a << 7 | b) kept to 8 bits; a last odd byte is dropped.
ByteVector joinFrom7Bit (const ByteVector& bytes);

ByteVector buildSysEx (const ByteVector& payload, std::uint8_t command);

// Checks and decodes one frame. A frame whose checksum is wrong is still valid:
// it decodes as command FF with no payload, so the exchange can ask again.
bool parseSysEx (const juce::MidiMessage& message, std::uint8_t& command, ByteVector& payload);
bool parseSysEx (const std::uint8_t* data, std::size_t size, std::uint8_t& command, ByteVector& payload);

// The fields of a link reply. Texts are raw bytes; the fixed-size ones keep
// any zero bytes inside them.
struct LinkReply
{
    std::uint8_t status = 0;
    std::uint8_t information = 0xFF;
    std::string text1, text2, text3, text4, text5;
    std::uint32_t value = 0;
    std::uint8_t lowLimit = 0, highLimit = 127;
};

bool parseLinkReply (const ByteVector& payload, LinkReply& reply);
bool parseTableHeader (const ByteVector& payload, std::uint32_t& totalSize, std::uint32_t& blockCount);
bool parseTableBlock (const ByteVector& payload, std::uint32_t& sequenceNumber, ByteVector& data);
