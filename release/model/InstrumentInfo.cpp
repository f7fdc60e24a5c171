/*
 * Converts the instrument record between its fields and the info file. toBytes and fromBytes lay
 * the fields out little-endian at fixed offsets. The file stores each record byte inverted,
 * followed by a check byte over those stored bytes. readFromBytes checks the size and the check
 * byte, inverts, parses, and accepts only a record with the "Dev" magic and a nonzero block
 * product, which becomes capacity; reset loads the defaults instead.
 */
#include "release/model/InstrumentInfo.h"

#include "platform/CodePage.h"
#include "shared/FileUtils.h"
#include "voice/model/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace
{
// hasMagic compares the record's first four bytes with this; defaultInstrumentRecord writes it.
constexpr std::array<uint8_t, 4> deviceMagic { 'D', 'e', 'v', 0 };

template <size_t N>
juce::String zeroEndedText (const std::array<uint8_t, N>& field)
{
    // The text stops at the first zero byte, or takes the whole field when it has none.
    const auto end = std::find (field.begin(), field.end(), uint8_t (0));
    // JUCE's own conversion overruns its buffer on some malformed sequences.
    const std::string_view text (reinterpret_cast<const char*> (field.data()), (size_t) (end - field.begin()));
    return juce::String::fromUTF8 (sanitiseUtf8 (text).c_str());
}

uint8_t checkByte (const uint8_t* stored)
{
    // The sum wraps modulo 256 before the key is XORed in; for example, stored bytes summing to
    // 0x1F3 give 0xF3 ^ key.
    uint8_t sum = 0;
    for (size_t i = 0; i < instrumentRecordSize; ++i)
        sum = (uint8_t) (sum + stored[i]);
    return (uint8_t) (sum ^ instrumentInfoCheckKey);
}
} // namespace

std::array<uint8_t, instrumentRecordSize> InstrumentRecord::toBytes() const
{
    // Zero-initialised, so any byte no field covers stays 0.
    std::array<uint8_t, instrumentRecordSize> bytes {};
    auto* p = bytes.data();
    // Layout: magic 0-3, text 4-35, model name 36-67, second text 68-99, six 32-bit words 100-123,
    // two 16-bit limits 124-127, tail 128-139.
    std::copy (magic.begin(), magic.end(), p);
    std::copy (text.begin(), text.end(), p + 4);
    std::copy (modelName.begin(), modelName.end(), p + 36);
    std::copy (secondText.begin(), secondText.end(), p + 68);
    writeU32LE (p + 100, reserved);
    writeU32LE (p + 104, flashBlockSize);
    writeU32LE (p + 108, flashBlockCount);
    writeU32LE (p + 112, voiceParameterLimit);
    writeU32LE (p + 116, musicDataLimit);
    writeU32LE (p + 120, soundBankBaseAddress);
    writeU16LE (p + 124, fileLimitKb);
    writeU16LE (p + 126, nameTableLimitKb);
    std::copy (reservedTail.begin(), reservedTail.end(), p + 128);
    return bytes;
}

// Reads the same offsets as toBytes, so p must hold at least 140 bytes.
InstrumentRecord InstrumentRecord::fromBytes (const uint8_t* p)
{
    InstrumentRecord r;
    std::copy (p, p + 4, r.magic.begin());
    std::copy (p + 4, p + 36, r.text.begin());
    std::copy (p + 36, p + 68, r.modelName.begin());
    std::copy (p + 68, p + 100, r.secondText.begin());
    r.reserved = readU32LE (p + 100);
    r.flashBlockSize = readU32LE (p + 104);
    r.flashBlockCount = readU32LE (p + 108);
    r.voiceParameterLimit = readU32LE (p + 112);
    r.musicDataLimit = readU32LE (p + 116);
    r.soundBankBaseAddress = readU32LE (p + 120);
    r.fileLimitKb = readU16LE (p + 124);
    r.nameTableLimitKb = readU16LE (p + 126);
    std::copy (p + 128, p + 140, r.reservedTail.begin());
    return r;
}

juce::String InstrumentRecord::getModelName() const { return zeroEndedText (modelName); }

juce::String InstrumentRecord::getSecondText() const { return zeroEndedText (secondText); }

bool InstrumentRecord::hasMagic() const { return magic == deviceMagic; }

InstrumentRecord defaultInstrumentRecord()
{
    InstrumentRecord r;
    r.magic = deviceMagic;
    // With 0x20000-byte blocks times 2048, reset gives a capacity of 268,435,456 bytes.
    r.flashBlockSize = 0x20000;
    r.flashBlockCount = 2048;
    r.voiceParameterLimit = 0x900000;
    r.musicDataLimit = 0xF00000;
    r.soundBankBaseAddress = 0x50000020;
    r.fileLimitKb = 128;
    r.nameTableLimitKb = 512;
    return r;
}

void InstrumentInfo::reset()
{
    // Only the record part is overwritten; capacity is derived from the defaults' block size and
    // count.
    static_cast<InstrumentRecord&> (*this) = defaultInstrumentRecord();
    capacity = (uint64_t) flashBlockSize * flashBlockCount;
}

bool InstrumentInfo::readFromFile (const juce::String& path)
{
    // The size alone refuses most wrong files before they are opened.
    if (readableFileSize (path) != instrumentInfoFileSize)
        return false;
    const auto bytes = readFileBytes (path);
    return readFromBytes (bytes.data(), bytes.size());
}

bool InstrumentInfo::readFromBytes (const uint8_t* data, size_t size)
{
    // The check byte covers the stored, inverted bytes, so it is checked before inverting.
    if (data == nullptr || size != instrumentInfoFileSize || checkByte (data) != data[instrumentRecordSize])
        return false;

    std::array<uint8_t, instrumentRecordSize> plain {};
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = (uint8_t) ~data[i];
    const auto record = InstrumentRecord::fromBytes (plain.data());
    // In 64 bits: two 32-bit fields can multiply past 2^32.
    const uint64_t product = (uint64_t) record.flashBlockSize * record.flashBlockCount;
    // A zero block size or count leaves no capacity, so the record is refused and the object stays
    // unchanged.
    if (! record.hasMagic() || product == 0)
        return false;

    static_cast<InstrumentRecord&> (*this) = record;
    capacity = product;
    return true;
}

std::vector<uint8_t> instrumentInfoFileBytes (const InstrumentRecord& record)
{
    std::vector<uint8_t> file (instrumentInfoFileSize, 0);
    const auto plain = record.toBytes();
    for (size_t i = 0; i < plain.size(); ++i)
        file[i] = (uint8_t) ~plain[i];
    // Computed over the inverted bytes just written, matching what readFromBytes checks; any bytes
    // after it stay zero.
    file[instrumentRecordSize] = checkByte (file.data());
    return file;
}

bool writeInstrumentInfoFile (const juce::String& path, const InstrumentRecord& record)
{
    return writeFileVector (path, instrumentInfoFileBytes (record));
}
