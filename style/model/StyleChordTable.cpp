// The chord-table chunk: per section group and channel, which chords let the
// channel play and how its notes follow the chord. Read in three variants (the
// two marked generations of style MIDI files and everything else), written in
// the last.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "shared/TextUtils.h"

#include <algorithm>

using namespace StyleDefinitions;

namespace
{
using Bytes = std::vector<uint8_t>;

// Converts chord-table chunks to and from the per-channel fields of each section's ChannelInfo.
// readCasm walks a CASM chunk of CSEG groups. Each group is an Sdec name list followed by one Ctab
// or Ctb2 chunk per channel, and, in the first generation, Cntt chunks. The group is decoded into
// the first named section through applyChannelChunk and decodeRange, then copied to the other
// named sections. buildCasm goes the other way with encodeChannel, always in the layout read as
// variant 2. The built-in table is built the same way once and read back through readCasm.
constexpr int firstGeneration = 0;
constexpr int secondGeneration = 1;

// Variant 1 allows rules 0 to 2, the others only 0 and 1; higher values read as 0.
int decodeRule (uint8_t value, int variant)
{
    const int highest = variant == secondGeneration ? 2 : 1;
    return value <= highest ? value : 0;
}

// Decodes a six-byte block: rule, table byte, highKey, noteLow, noteHigh, retrigger. The rule is
// decoded first because the second-generation table depends on it.
void decodeRange (TransposeSettings& range, const uint8_t* block, int variant)
{
    range.rule = decodeRule (block[0], variant);
    const uint8_t table = block[1];
    // bassOn is only ever set from the second-generation table byte; the other variants leave it
    // 0.
    range.bassOn = 0;
    // In the first generation, indexes 0 to 5 map through the list below (3 gives 11), and larger
    // ones give 0.
    if (variant == firstGeneration)
    {
        static constexpr int tables[] { 0, 1, 2, 11, 3, 5 };
        range.table = table < 6 ? tables[table] : 0;
    }
    else if (variant == secondGeneration)
    {
        // In the second generation the top bit is bassOn and the low seven bits the table. Under
        // rule 2, a low part of 0 to 2 gives 12 to 14 and anything more gives 12, so 0x81 gives
        // bassOn 1 and table 13.
        range.bassOn = static_cast<uint8_t> (table >> 7);
        const int low = table & 0x7F;
        if (range.rule == 2)
            range.table = low <= 2 ? 12 + low : 12;
        else
            range.table = low <= 10 ? low : 0;
    }
    else
        range.table = table <= 10 ? table : 0;
    range.highKey = block[2];
    // Each bound is clamped to 12..120 on its own, so 5 reads as 12 and 127 as 120.
    range.noteLow = std::clamp<uint8_t> (block[3], 12, 120);
    range.noteHigh = std::clamp<uint8_t> (block[4], 12, 120);
    // Variant 2 accepts retrigger 0 to 4, the two generations 0 to 5; anything more reads as 0.
    const int highestRetrigger = variant == 2 ? 4 : 5;
    range.retrigger = block[5] <= highestRetrigger ? block[5] : 0;
}

// Variant 2 keeps 0 to 36. The generations keep 0 to 33 and store type 37 as 34; any other value
// falls back to 2.
int decodeSourceChordType (uint8_t value, int variant)
{
    if (variant == 2)
        return value <= 36 ? value : 2;
    if (value <= 33)
        return value;
    return value == 34 ? 37 : 2;
}

// bytes: a Ctab or Ctb2 payload of at least 20 (22) bytes. False when its range
// blocks do not fit; the fields before them are taken all the same.
bool applyChannelChunk (ChannelInfo& channel, const Bytes& d, int variant)
{
    // Byte 0 is the channel number, which the caller uses to pick this ChannelInfo; bytes 1 to 8
    // are the name.
    channel.name.assign (d.begin() + 1, d.begin() + 9);
    channel.destChannel = d[9];
    channel.editable = d[10];
    // extraFlag is bit 2 of byte 13, which is the same bit as bit 34 of the 40-bit chord mask
    // built below.
    channel.extraFlag = static_cast<uint8_t> ((d[13] >> 2) & 1);
    const unsigned roots = (unsigned) d[11] << 8 | d[12];
    for (size_t i = 0; i < 12; ++i)
        channel.rootFlags[i] = static_cast<uint8_t> ((roots >> i) & 1);
    // Bytes 13 to 17 form a big-endian 40-bit mask; chord types 0 to 33 are bits 0 to 33 in every
    // variant.
    uint64_t chords = 0;
    for (size_t i = 13; i <= 17; ++i)
        chords = chords << 8 | d[i];
    for (size_t k = 0; k < 34; ++k)
        channel.chordTypeFlags[k] = static_cast<uint8_t> ((chords >> k) & 1);
    // Only variant 2 carries types from 34 up, each one bit higher to step over the extraFlag bit:
    // type 35 is bit 36. Other variants leave those flags unchanged.
    if (variant == 2)
        for (size_t k = 34; k < chordTypeCount; ++k)
            channel.chordTypeFlags[k] = static_cast<uint8_t> ((chords >> (k + 1)) & 1);
    channel.sourceRoot = d[18];
    channel.sourceChordType = decodeSourceChordType (d[19], variant);

    // The second generation has middleLow and middleHigh, then three blocks at 22, 28 and 34,
    // needing 40 bytes. The other variants hold one middle block at bytes 20 to 25.
    if (variant == secondGeneration)
    {
        channel.middleLow = d[20];
        channel.middleHigh = d[21];
        if (d.size() < 40)
            return false;
        decodeRange (channel.lowRange, d.data() + 22, variant);
        decodeRange (channel.middleRange, d.data() + 28, variant);
        decodeRange (channel.highRange, d.data() + 34, variant);
        return true;
    }
    if (d.size() < 26)
        return false;
    decodeRange (channel.middleRange, d.data() + 20, variant);
    return true;
}

// Writes one Ctab in the layout read as variant 2: 27 payload bytes, ending with the middle range
// block and a zero. Low and high ranges, bassOn, middleLow and middleHigh are not stored.
Bytes encodeChannel (const ChannelInfo& channel)
{
    Ctab chunk;
    auto& d = chunk.payload;
    d.push_back (channel.channel);
    auto name = channel.name.substr (0, 8);
    name.resize (8, ' ');
    d.insert (d.end(), name.begin(), name.end());
    d.push_back (channel.destChannel);
    d.push_back (channel.editable);
    unsigned roots = 0;
    for (size_t i = 0; i < 12; ++i)
        roots |= (channel.rootFlags[i] != 0 ? 1u : 0u) << i;
    d.push_back (static_cast<uint8_t> (roots >> 8));
    d.push_back (static_cast<uint8_t> (roots));
    // Type k goes to bit k below 34 and to bit k+1 from 34 on, with extraFlag at bit 34. This is
    // the inverse of the variant-2 read.
    uint64_t chords = 0;
    for (size_t k = 0; k < chordTypeCount; ++k)
        if (channel.chordTypeFlags[k] != 0)
            chords |= uint64_t (1) << (k < 34 ? k : k + 1);
    if (channel.extraFlag != 0)
        chords |= uint64_t (1) << 34;
    for (int shift = 32; shift >= 0; shift -= 8)
        d.push_back (static_cast<uint8_t> (chords >> shift));
    d.push_back (static_cast<uint8_t> (channel.sourceRoot));
    // Out-of-range values become the reader's fallbacks: chord type 2, and 0 for rule, table and
    // retrigger. A rule of 2 is therefore written as 0.
    d.push_back (static_cast<uint8_t> (channel.sourceChordType >= 0 && channel.sourceChordType <= 36
                                           ? channel.sourceChordType
                                           : 2));
    const auto& range = channel.middleRange;
    d.push_back (static_cast<uint8_t> (range.rule == 0 || range.rule == 1 ? range.rule : 0));
    d.push_back (static_cast<uint8_t> (range.table >= 0 && range.table <= 10 ? range.table : 0));
    d.push_back (range.highKey);
    d.push_back (range.noteLow);
    d.push_back (range.noteHigh);
    d.push_back (static_cast<uint8_t> (range.retrigger >= 0 && range.retrigger <= 4 ? range.retrigger : 0));
    d.push_back (0);
    return chunk.write();
}

Bytes encodeSectionChannels (const SegInfo& section)
{
    Bytes out;
    for (const auto& channel : section.channels)
    {
        const auto chunk = encodeChannel (*channel);
        out.insert (out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// Builds the CSEG shape readCasm expects: an Sdec chunk of comma-joined names, followed by the
// encoded Ctab chunks.
Bytes encodeGroup (const std::string& names, const Bytes& tables)
{
    Sdec sdec;
    sdec.payload.assign (names.begin(), names.end());
    CSEG group;
    group.payload = sdec.write();
    group.payload.insert (group.payload.end(), tables.begin(), tables.end());
    return group.write();
}

// The built-in chord tables: intros and endings in one group, mains, fills and
// the break in the other.
Bytes buildDefaultCasm()
{
    constexpr uint64_t all = (uint64_t (1) << chordTypeCount) - 1;
    constexpr uint64_t minor = ((uint64_t (1) << 19) - (uint64_t (1) << 8)) | (uint64_t (1) << 36);
    constexpr uint64_t t37 = uint64_t (1) << 37, t38 = uint64_t (1) << 38;
    struct Row
    {
        int first, last;
        uint64_t plays;
        uint8_t extra;
        int sourceChordType, rule, table;
        uint8_t highKey, low, high;
        int retrigger;
    };
    const std::vector<Row> introsAndEndings {
        { 0, 1, 0, 0, 8, 1, 0, 6, 12, 120, 4 },
        { 2, 2, minor | t38, 0, 8, 0, 0, 3, 28, 120, 2 },
        { 3, 7, minor, 0, 8, 0, 0, 6, 12, 120, 1 },
        { 8, 9, all, 1, 2, 1, 0, 6, 12, 120, 4 },
        { 10, 10, all & ~(minor | t37), 0, 2, 0, 0, 3, 28, 120, 2 },
        { 11, 15, all & ~(minor | t37 | t38), 0, 2, 0, 0, 6, 12, 120, 1 },
    };
    const std::vector<Row> mainsAndFills {
        { 0, 1, 0, 0, 8, 1, 0, 6, 12, 120, 4 },
        { 2, 2, 0, 0, 8, 0, 1, 3, 28, 120, 4 },
        { 3, 7, 0, 0, 8, 0, 2, 6, 12, 120, 4 },
        { 8, 9, all, 1, 2, 1, 0, 6, 12, 120, 4 },
        { 10, 10, all & ~t37, 0, 2, 0, 1, 3, 28, 120, 2 },
        { 11, 15, all & ~(t37 | t38), 0, 2, 0, 2, 6, 12, 120, 1 },
    };
    // Makes one channel per number in each row. The destination is the channel plus 8 below 8,
    // otherwise the channel itself, so 3 goes to 11.
    const auto tables = [] (const std::vector<Row>& rows) {
        Bytes out;
        for (const auto& row : rows)
            for (int source = row.first; source <= row.last; ++source)
            {
                ChannelInfo channel (static_cast<uint8_t> (source), nullptr);
                channel.destChannel = static_cast<uint8_t> (source < 8 ? source + 8 : source);
                for (size_t k = 0; k < chordTypeCount; ++k)
                    channel.chordTypeFlags[k] = static_cast<uint8_t> ((row.plays >> k) & 1);
                channel.extraFlag = row.extra;
                channel.sourceChordType = row.sourceChordType;
                channel.middleRange = { row.rule, row.table, 0, row.highKey, row.low, row.high, row.retrigger };
                const auto chunk = encodeChannel (channel);
                out.insert (out.end(), chunk.begin(), chunk.end());
            }
        return out;
    };
    CASM casm;
    casm.payload = encodeGroup ("Intro A,Intro B,Intro C,Ending A,Ending B,Ending C", tables (introsAndEndings));
    const auto second = encodeGroup (
        "Main A,Main B,Main C,Main D,Fill In AA,Fill In BB,Fill In CC,Fill In DD,Fill In BA", tables (mainsAndFills));
    casm.payload.insert (casm.payload.end(), second.begin(), second.end());
    return casm.write();
}
} // namespace

// Built once on first call, then shared by every caller.
const std::vector<uint8_t>& defaultCasmBlock()
{
    static const Bytes block = buildDefaultCasm();
    return block;
}

// Returns the CASM chunk size, or -1. Groups applied before a failure keep their changes.
int64_t StyleData::readCasm (const std::vector<uint8_t>& bytes, int variant, int64_t position)
{
    try
    {
        CASM casm;
        if (position < 0 || ! casm.read (bytes, (size_t) position))
            return -1;

        std::vector<std::string> upperNames;
        for (const auto& section : sections)
            upperNames.push_back (toUpperCase (section->name()));

        size_t at = 0;
        CSEG group;
        while (group.read (casm.payload, at))
        {
            at += group.size();
            Sdec names;
            if (! names.read (group.payload, 0))
                return -1;
            std::vector<SegInfo*> targets;
            const std::string text (names.payload.begin(), names.payload.end());
            // Matching is case-insensitive, and a group that names no existing section is skipped.
            for (const auto& name : splitString (toUpperCase (text), ",", false))
                for (size_t i = 0; i < sections.size(); ++i)
                    if (upperNames[i] == name)
                        targets.push_back (sections[i].get());
            if (targets.empty())
                continue;

            // Only the first named section is decoded; the others receive copies once the whole
            // group is read.
            auto& target = *targets.front();
            size_t p = names.size();
            Ctab table;
            Ctb2 table2;
            BLOCK& chunk = variant == secondGeneration ? static_cast<BLOCK&> (table2) : table;
            const size_t shortest = variant == secondGeneration ? 22 : 20;
            while (chunk.read (group.payload, p))
            {
                p += chunk.size();
                const auto& d = chunk.payload;
                // Byte 0 picks the channel and must be 0 to 15.
                if (d.size() < shortest || d[0] > 15)
                    return -1;
                if (! applyChannelChunk (*target.channels[d[0]], d, variant))
                    return -1;
            }

            // Cntt chunks follow the tables and act only in the first generation. There they
            // override bassOn and the middle table with the same top-bit split as the
            // second-generation table byte.
            Cntt transposition;
            while (transposition.read (group.payload, p))
            {
                p += transposition.size();
                if (variant != firstGeneration)
                    continue;
                const auto& d = transposition.payload;
                if (d.size() < 2 || d[0] > 15)
                    return -1;
                auto& range = target.channels[d[0]]->middleRange;
                range.bassOn = static_cast<uint8_t> (d[1] >> 7);
                range.table = (d[1] & 0x7F) <= 10 ? (d[1] & 0x7F) : 0;
            }

            for (size_t i = 1; i < targets.size(); ++i)
                targets[i]->copyChannelSettings (target);
        }
        return (int64_t) casm.size();
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

// Sections with byte-identical encoded tables share one group, so Main A and Main B alike give one
// CSEG named Main A,Main B. Unused sections are left out.
std::vector<uint8_t> StyleData::buildCasm() const
{
    struct CSEGInfo
    {
        std::vector<std::string> sectionNames;
        Bytes tables;
    };
    std::vector<CSEGInfo> groups;
    for (const auto& section : sections)
    {
        if (! section->isUsed())
            continue;
        auto tables = encodeSectionChannels (*section);
        const auto same = std::find_if (groups.begin(), groups.end(),
                                        [&] (const CSEGInfo& g) { return g.tables == tables; });
        if (same != groups.end())
            same->sectionNames.push_back (section->name());
        else
            groups.push_back ({ { section->name() }, std::move (tables) });
    }
    CASM casm;
    for (const auto& group : groups)
    {
        const auto chunk = encodeGroup (joinStrings (group.sectionNames, ","), group.tables);
        casm.payload.insert (casm.payload.end(), chunk.begin(), chunk.end());
    }
    return casm.write();
}

// Variant 2 is the layout buildCasm writes, so saved files and the built-in block are read alike.
bool StyleData::applyDefaultCasm() { return readCasm (defaultCasmBlock(), 2, 0) >= 0; }

bool StyleData::saveCasmFile (const juce::String& filePath) const
{
    try
    {
        return writeFileVector (filePath, buildCasm());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool StyleData::loadCasmFile (const juce::String& filePath)
{
    try
    {
        return readCasm (readFileBytes (filePath), 2, 0) >= 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
