/*
 * Builds voice table images byte by byte for the reader tests: little-endian writers fill name
 * blocks, a block table holding them, fixed-size voice records, and the preset/GM2/Mega and
 * expansion info tables. smallSet combines these into one info table plus English and Chinese name
 * tables whose ranges agree with its record counts. Every multi-byte number is written low byte
 * first.
 */
#pragma once
// Hand-made voice tables for the reader tests, assembled byte by byte from the
// table layouts (independent of the block writer under test).
#include "device/VoiceInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtb
{
using Bytes = std::vector<uint8_t>;

inline void put16 (Bytes& b, uint32_t v)
{
    // Bits above 16 are dropped: put16 (b, 0x1234) appends 34 12.
    b.push_back (static_cast<uint8_t> (v));
    b.push_back (static_cast<uint8_t> (v >> 8));
}

inline void put32 (Bytes& b, uint32_t v)
{
    put16 (b, v & 0xFFFF);
    put16 (b, v >> 16);
}

inline void set32 (Bytes& b, size_t at, uint32_t v)
{
    // Overwrites four existing bytes in place, low byte first; at + 4 must not exceed the size.
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = static_cast<uint8_t> (v >> (8 * i));
}

// A 12-byte zero-padded name.
inline Bytes name12 (const std::string& name)
{
    Bytes b (name.begin(), name.end());
    // resize also cuts a name longer than 12 bytes.
    b.resize (12, 0);
    return b;
}

struct Block
{
    std::string name;
    std::vector<std::string> groups;
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // count, first
    std::vector<std::string> names;
    std::vector<std::vector<uint16_t>> lists;
};

// One name block: head, group and name offsets (from block byte 16), ranges,
// lists, texts.
inline Bytes block (const Block& desc)
{
    Bytes b = name12 (desc.name);
    // Placeholder for the size of everything after byte 16, patched once all texts are appended.
    put32 (b, 0);
    // List and group counts are single bytes, so more than 255 would wrap; the name count is
    // written twice.
    b.push_back (static_cast<uint8_t> (desc.lists.size()));
    b.push_back (static_cast<uint8_t> (desc.groups.size()));
    put16 (b, (uint32_t) desc.names.size());
    put16 (b, (uint32_t) desc.names.size());
    b.resize (32, 0);
    const size_t groupOffsets = b.size();
    // Reserves one four-byte offset slot per group, then per name, filled in by text below; 2
    // groups and 3 names reserve 20 bytes, so ranges start at 52.
    b.resize (b.size() + 4 * desc.groups.size() + 4 * desc.names.size(), 0);
    for (const auto& [count, first] : desc.ranges)
        put32 (b, count), put32 (b, first);
    for (const auto& list : desc.lists)
        for (const auto v : list)
            put16 (b, v);
    size_t slot = groupOffsets;
    auto text = [&] (const std::string& t) {
        // Each slot receives its text's start measured from block byte 16, and slots fill in
        // order, groups before names.
        set32 (b, slot, (uint32_t) (b.size() - 16));
        slot += 4;
        b.insert (b.end(), t.begin(), t.end());
        b.push_back (0);
    };
    for (const auto& g : desc.groups)
        text (g);
    for (const auto& n : desc.names)
        text (n);
    set32 (b, 12, (uint32_t) (b.size() - 16));
    return b;
}

// A table of blocks: name, block count, offsets, blocks.
inline Bytes blockTable (const std::string& tableName, const std::vector<Bytes>& blocks)
{
    Bytes b = name12 (tableName);
    put32 (b, (uint32_t) blocks.size());
    // Offsets count from the table start: the 12-byte name, the 4-byte count and four per block,
    // so two blocks of 100 and 80 bytes get offsets 24 and 124.
    uint32_t position = (uint32_t) (16 + 4 * blocks.size());
    for (const auto& block : blocks)
    {
        put32 (b, position);
        position += (uint32_t) block.size();
    }
    for (const auto& block : blocks)
        b.insert (b.end(), block.begin(), block.end());
    return b;
}

// A record: index, MSB, LSB, program, type; the rest from fill (defaults as the
// built-in tables: no arpeggio, no slicer).
inline VoiceRecord record (uint16_t index, uint8_t msb, uint8_t lsb, uint8_t program, uint8_t type = 0)
{
    VoiceRecord r {};
    // Bytes from 6 on hold their own index, so a field read from the wrong position shows a
    // recognisable value; writing r[64] needs at least 65 bytes per record.
    for (size_t i = 6; i < r.size(); ++i)
        r[i] = static_cast<uint8_t> (i);
    r[0] = static_cast<uint8_t> (index);
    r[1] = static_cast<uint8_t> (index >> 8);
    r[2] = msb;
    r[3] = lsb;
    r[4] = program;
    r[5] = type;
    r[58] = r[59] = 0xFF;
    r[64] = 0xFF;
    return r;
}

inline Bytes voiceInfo (const std::vector<VoiceRecord>& preset, const std::vector<VoiceRecord>& gm2,
                        const std::vector<VoiceRecord>& mega)
{
    Bytes b = name12 ("VoiceInfo");
    // Length after the 16-byte head: three 16-bit counts plus 66 bytes per record, so smallSet's
    // six records give 6 + 396 = 402.
    put32 (b, (uint32_t) (6 + 66 * (preset.size() + gm2.size() + mega.size())));
    put16 (b, (uint32_t) preset.size());
    put16 (b, (uint32_t) gm2.size());
    put16 (b, (uint32_t) mega.size());
    for (const auto* list : { &preset, &gm2, &mega })
        for (const auto& r : *list)
            b.insert (b.end(), r.begin(), r.end());
    return b;
}

inline Bytes expansionInfo (const std::vector<VoiceRecord>& records, int claimedCount = -1)
{
    Bytes b = name12 ("ExVoiceInfo");
    put32 (b, (uint32_t) (2 + 66 * records.size()));
    // A non-negative claimedCount replaces the real count, letting a test make the header disagree
    // with the records that follow.
    put16 (b, (uint32_t) (claimedCount < 0 ? records.size() : (size_t) claimedCount));
    for (const auto& r : records)
        b.insert (b.end(), r.begin(), r.end());
    return b;
}

// A small but complete set: Preset "Keys" (2 voices) and "Pads" (1), GM2
// "Piano" (2), Mega "Layer" (1). Chinese texts are the translations.
struct SmallSet
{
    Bytes info, english, chinese;
};

inline std::vector<Bytes> smallNameBlocks (bool chinese, size_t blockCount = 10)
{
    auto pick = [chinese] (const char* en, const char* ch) { return std::string (chinese ? ch : en); };
    // Each range pairs a count with the first name index: {2,0} then {1,2} give the first group
    // names 0 and 1 and the second group name 2.
    std::vector<Block> blocks {
        { "PresetFull", { pick ("Keys", "键盘"), pick ("Pads", "音色垫") }, { { 2, 0 }, { 1, 2 } },
          { pick ("Grand One", "大钢琴一"), pick ("Grand Two", "大钢琴二"), pick ("Warm Pad", "温暖音色垫") },
          { { 1, 2, 3 }, { 4, 5, 6 } } },
        { "PresetShort", { pick ("Keys", "键盘"), pick ("Pads", "音色垫") }, { { 2, 0 }, { 1, 2 } },
          { pick ("Grand 1", "钢琴一"), pick ("Grand 2", "钢琴二"), pick ("Pad", "音色垫") }, {} },
        { "GM2Full", { pick ("Piano", "钢琴") }, { { 2, 0 } },
          { pick ("Acoustic Grand Piano", "大钢琴"), pick ("Bright Acoustic Piano", "明亮钢琴") }, { { 7, 8 } } },
        { "GM2Short", { pick ("Piano", "钢琴") }, { { 2, 0 } },
          { pick ("Grand Piano", "大钢琴"), pick ("Bright Piano", "明亮钢琴") }, {} },
        { "MegaFull", { pick ("Layer", "层叠") }, { { 1, 0 } }, { pick ("Strings and Brass", "弦乐与铜管") }, {} },
        { "MegaShort", { pick ("Layer", "层叠") }, { { 1, 0 } }, { pick ("Str & Brass", "弦乐铜管") }, {} },
        { "DemoName", {}, {}, { "Demo" }, {} },
        { "IconName", {}, {}, {}, {} },
        { "ArpName", { pick ("Basic", "基本") }, { { 2, 0 } }, { pick ("Up", "上行"), pick ("Down", "下行") }, {} },
        { "SlicerName", {}, {}, { pick ("Slice A", "切片甲") }, {} },
    };
    std::vector<Bytes> result;
    for (size_t i = 0; i < blockCount; ++i)
        result.push_back (block (blocks[i % blocks.size()]));
    return result;
}

inline SmallSet smallSet()
{
    SmallSet set;
    // Record counts match the name ranges: three preset, two GM2, one Mega.
    set.info = voiceInfo ({ record (0, 121, 10, 0, 3), record (1, 121, 0, 0), record (2, 121, 0, 88) },
                         { record (0, 121, 0, 0), record (1, 121, 0, 1) }, { record (0, 121, 1, 48, 1) });
    set.english = blockTable ("VoiceName", smallNameBlocks (false));
    // Both tables come from the same descriptions, so they differ only in the texts and the
    // offsets and sizes that follow from them.
    set.chinese = blockTable ("VoiceName", smallNameBlocks (true));
    return set;
}
} // namespace vtb
