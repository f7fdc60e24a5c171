#pragma once
// What an expansion file must fit: the keyboard's 140-byte device record, built
// in or read from an instrument-information file (".mif"), and the capacity
// (flash block size x block count) that follows from it.
//
// Record (little-endian):
//     0   4  magic "Dev", 0
//     4  32  text (not interpreted)
//    36  32  model name, UTF-8, zero-padded
//    68  32  second text, UTF-8, zero-padded
//   100   4  reserved
//   104   4  flash block size           108  4  flash block count
//   112   4  voice-parameter data limit 116  4  music data limit
//   120   4  sound-bank base address
//   124   2  per-file limit, KiB        126  2  name-table limit, KiB
//   128  12  reserved
// File (148 bytes): the record with every byte complemented, a check byte
// (the sum of those 140 stored bytes, exclusive-or instrumentInfoCheckKey),
// and 7 bytes that are not read.
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

inline constexpr size_t instrumentRecordSize = 140;
inline constexpr size_t instrumentInfoFileSize = 148;
// Part of the file format: every reader and writer uses this one.
inline constexpr uint8_t instrumentInfoCheckKey = 0x5A;

struct InstrumentRecord
{
    std::array<uint8_t, 4> magic {};
    std::array<uint8_t, 32> text {};
    std::array<uint8_t, 32> modelName {};
    std::array<uint8_t, 32> secondText {};
    uint32_t reserved = 0;
    uint32_t flashBlockSize = 0;
    uint32_t flashBlockCount = 0;
    uint32_t voiceParameterLimit = 0;
    uint32_t musicDataLimit = 0;
    uint32_t soundBankBaseAddress = 0;
    uint16_t fileLimitKb = 0;
    uint16_t nameTableLimitKb = 0;
    std::array<uint8_t, 12> reservedTail {};

    std::array<uint8_t, instrumentRecordSize> toBytes() const;
    static InstrumentRecord fromBytes (const uint8_t* bytes);

    // The texts up to their first zero byte.
    juce::String getModelName() const;
    juce::String getSecondText() const;
    bool hasMagic() const;

    bool operator== (const InstrumentRecord&) const = default;
};

// The built-in keyboard: 2,048 blocks of 128 KiB, and the default limits.
InstrumentRecord defaultInstrumentRecord();

struct InstrumentInfo : InstrumentRecord
{
    // Bytes; formed in 64 bits, so 2^32 and more are kept whole.
    uint64_t capacity = 0;

    InstrumentInfo() { reset(); }
    // The built-in record.
    void reset();
    // Takes a ".mif" file of exactly 148 bytes whose check byte and magic are
    // right and whose capacity is not 0; otherwise false and nothing changes.
    bool readFromFile (const juce::String& path);
    bool readFromBytes (const uint8_t* data, size_t size);

    bool operator== (const InstrumentInfo&) const = default;
};

// The 148 bytes of the file for this record (the 7 unread bytes are zero).
std::vector<uint8_t> instrumentInfoFileBytes (const InstrumentRecord& record);
bool writeInstrumentInfoFile (const juce::String& path, const InstrumentRecord& record);
