// The container's per-section settings record: which channels play for the
// major and minor chord types (with exceptions), and one record per channel
// with its part and middle-range transposition.
#include "style/model/StyleData.h"

#include "style/model/ContainerBytes.h"

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace StyleDefinitions;

using namespace containerbytes;

namespace
{
using Bytes = std::vector<uint8_t>;

constexpr int v03 = 5;
constexpr uint8_t emptyChannel = 0xF0;

// Device chord indexes the version knows, and those a source chord type may take.
int deviceIndexCount (int version) { return version == v03 ? 39 : 34; }
int sourceIndexCount (int version) { return version == v03 ? 37 : 34; }

bool hasNotes (const ChannelInfo& channel) { return channel.midi != nullptr && ! channel.midi->notes.empty(); }
} // namespace

const std::array<int, 39> deviceChordIndex { 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                             13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 32, 33, 30, 31, 34, 35, 36, 37, 38 };

// Packs the three settings into one byte: table in the low four bits, rule in bit 4 and retrigger
// from bit 5 up, each replaced by 0 when out of range. For example, table 3, rule 1 and retrigger
// 2 give 3 + 16 + 64 = 83.
uint8_t TransposeSettings::encodeRuleByte() const
{
    const int t = table >= 0 && table <= 10 ? table : 0;
    const int r = rule == 0 || rule == 1 ? rule : 0;
    const int g = retrigger >= 0 && retrigger <= 4 ? retrigger : 0;
    return static_cast<uint8_t> (t + 16 * r + 32 * g);
}

// Inverse of encodeRuleByte: 83 gives table 3, rule 1 and retrigger 2. A low nibble of 11 or more
// reads as table 0, and any value of 160 or above reads as retrigger 0, so retrigger stays within
// 0..4.
void TransposeSettings::decodeRuleByte (uint8_t value)
{
    table = (value & 0x0F) < 11 ? (value & 0x0F) : 0;
    rule = (value >> 4) & 1;
    retrigger = value < 160 ? value >> 5 : 0;
}

// Gives one byte for a channel without notes. Otherwise it gives nine bytes: destination, rule
// byte, high key, low and high note, two root-flag bytes, source root and chord index.
std::vector<uint8_t> ChannelInfo::buildContainerRecord (int version) const
{
    if (! hasNotes (*this))
        return { emptyChannel };
    // This fallback is written when sourceChordType is not among the first sourceIndexCount
    // entries of deviceChordIndex. The loop inverts that table by searching it.
    uint8_t chordIndex = 2;
    for (int i = 0; i < sourceIndexCount (version); ++i)
        if (deviceChordIndex[(size_t) i] == sourceChordType)
        {
            chordIndex = static_cast<uint8_t> (i);
            break;
        }
    uint8_t low = 0, high = 0;
    for (size_t i = 0; i < 8; ++i)
        low |= static_cast<uint8_t> ((rootFlags[i] != 0 ? 1 : 0) << i);
    // Roots 8..11 fill only the low four bits of the second flag byte.
    for (size_t i = 8; i < 12; ++i)
        high |= static_cast<uint8_t> ((rootFlags[i] != 0 ? 1 : 0) << (i - 8));
    return { destChannel,         middleRange.encodeRuleByte(), middleRange.highKey, middleRange.noteLow,
             middleRange.noteHigh, low, high, static_cast<uint8_t> (sourceRoot), chordIndex };
}

// Returns the bytes consumed: 1 for an empty-channel marker, 9 for a full record, or -1 if any
// read throws. An empty marker leaves every field unchanged.
int64_t ChannelInfo::readContainerRecord (const std::vector<uint8_t>& bytes, int version, int64_t offset)
{
    try
    {
        if (byteAt (bytes, offset) == emptyChannel)
            return 1;
        // The last byte of the record is read through byteAt before the raw pointer reads below.
        // Any exception it raises becomes -1 in the catch.
        byteAt (bytes, offset + 8);
        const auto* b = bytes.data() + offset;
        destChannel = b[0];
        // The record holds no middle limits, so each read resets them to the full 0..127 span.
        middleLow = 0;
        middleHigh = 127;
        middleRange.decodeRuleByte (b[1]);
        middleRange.highKey = b[2];
        middleRange.noteLow = std::clamp<uint8_t> (b[3], 12, 120);
        middleRange.noteHigh = std::clamp<uint8_t> (b[4], 12, 120);
        for (size_t i = 0; i < 12; ++i)
            rootFlags[i] = static_cast<uint8_t> ((b[5 + i / 8] >> (i % 8)) & 1);
        sourceRoot = b[7];
        // Reads deviceChordIndex forward, so stored index 30 becomes type 32. An index at or above
        // sourceIndexCount falls back to type 2.
        sourceChordType = b[8] < sourceIndexCount (version) ? deviceChordIndex[b[8]] : 2;
        return 9;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

// Writes a count byte, the major and minor masks, three-byte exceptions, then each channel's
// record in channel order. The count byte is the exception count plus 2, so three exceptions give
// 5.
std::vector<uint8_t> SegInfo::buildContainerSettings (int version) const
{
    const int count = deviceIndexCount (version);
    std::vector<uint16_t> masks ((size_t) count, 0);
    // Bit c of masks[i] is set when channel c enables the chord type at device index i. Masks are
    // 16 bits wide.
    for (int i = 0; i < count; ++i)
        for (size_t c = 0; c < channels.size(); ++c)
            if (channels[c]->chordTypeFlags[(size_t) deviceChordIndex[(size_t) i]] != 0)
                masks[(size_t) i] |= static_cast<uint16_t> (1u << c);

    const auto isCancel = [] (int type) { return type == 37 || type == 38; };
    // The most frequent mask of a class; ties go to the smaller mask.
    const auto classMask = [&] (bool minor) {
        std::map<uint16_t, int> counts;
        for (int i = 0; i < count; ++i)
        {
            const int type = deviceChordIndex[(size_t) i];
            if (! isCancel (type) && isMinorChordType (type) == minor)
                ++counts[masks[(size_t) i]];
        }
        uint16_t best = 0;
        int bestCount = 0;
        // std::map iterates masks in ascending order, and only a strictly higher count replaces
        // the best. A tie therefore keeps the smaller mask. With no entries the result is 0.
        for (const auto& [mask, n] : counts)
            if (n > bestCount)
                best = mask, bestCount = n;
        return best;
    };
    const uint16_t major = classMask (false), minor = classMask (true);

    Bytes exceptions;
    for (int i = 0; i < count; ++i)
    {
        const int type = deviceChordIndex[(size_t) i];
        const uint16_t own = isMinorChordType (type) ? minor : major;
        // Types 37 and 38 are always written as exceptions, because the class masks never include
        // them.
        if (isCancel (type) || masks[(size_t) i] != own)
        {
            exceptions.push_back (static_cast<uint8_t> (i));
            exceptions.push_back (static_cast<uint8_t> (masks[(size_t) i]));
            exceptions.push_back (static_cast<uint8_t> (masks[(size_t) i] >> 8));
        }
    }
    Bytes out { static_cast<uint8_t> (exceptions.size() / 3 + 2), static_cast<uint8_t> (major),
                static_cast<uint8_t> (major >> 8), static_cast<uint8_t> (minor), static_cast<uint8_t> (minor >> 8) };
    out.insert (out.end(), exceptions.begin(), exceptions.end());
    for (const auto& channel : channels)
    {
        const auto record = channel->buildContainerRecord (version);
        out.insert (out.end(), record.begin(), record.end());
    }
    return out;
}

// Mirror of buildContainerSettings. It returns the total bytes consumed, or -1 if the count byte
// is below 2, a channel record fails or a read throws.
int64_t SegInfo::readContainerSettings (const std::vector<uint8_t>& bytes, int version, int64_t offset)
{
    try
    {
        const int n = byteAt (bytes, offset);
        if (n < 2)
            return -1;
        const uint16_t major = wordAt (bytes, offset + 1), minor = wordAt (bytes, offset + 3);
        // Class masks cover only types 0..36, so types 37 and 38 get flags only from an exception
        // entry. Otherwise they keep their previous values.
        for (int type = 0; type <= 36; ++type)
        {
            const auto mask = isMinorChordType (type) ? minor : major;
            for (size_t c = 0; c < channels.size(); ++c)
                channels[c]->chordTypeFlags[(size_t) type] = static_cast<uint8_t> ((mask >> c) & 1);
        }
        int64_t at = offset + 5;
        // The cursor advances three bytes per entry even when an unknown index is skipped. This
        // keeps the channel records aligned.
        for (int e = 0; e < n - 2; ++e, at += 3)
        {
            const auto index = byteAt (bytes, at);
            const auto mask = wordAt (bytes, at + 1);
            // Indexes beyond this version's device count are ignored. Only the first n-2 entries
            // count as exceptions.
            if (index >= deviceIndexCount (version))
                continue;
            const auto type = (size_t) deviceChordIndex[index];
            for (size_t c = 0; c < channels.size(); ++c)
                channels[c]->chordTypeFlags[type] = static_cast<uint8_t> ((mask >> c) & 1);
        }
        for (const auto& channel : channels)
        {
            const auto size = channel->readContainerRecord (bytes, version, at);
            if (size < 0)
                return -1;
            at += size;
        }
        return at - offset;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}
