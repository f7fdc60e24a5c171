/*
 * Reads the keyboard's binary voice tables and builds voice categories from them, and writes one
 * name block back as an expansion table. Every read goes through TableView, which throws
 * TableError on any access past the end. Each public reader catches TableError and bad_alloc and
 * returns false instead. A name table is a header followed by blocks. Each block holds offsets,
 * group ranges, value lists and zero-ended texts. keepNames sorts the blocks by name, and
 * buildBank joins the English and Chinese names with the 66-byte records over each group's range.
 */
#include "device/VoiceTableFormat.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace
{
// Must equal the size of VoiceRecord, since records are copied with memcpy of this many bytes.
constexpr size_t recordSize = 66;
// The exact block count a "VoiceName" table must declare; any other count rejects the whole table.
constexpr size_t nameBlockCount = 10;

// The known block names, in the order a block's name is tested.
const char* const knownBlockNames[] = {
    "PresetFull", "PresetShort", "GM2Full", "GM2Short", "MegaFull",   "MegaShort",
    "DemoName",   "IconName",    "ArpName", "SlicerName", "StyleShort", "PadShort",
};

// Thrown for any out-of-bounds access or bad header. Only the functions in this file catch it.
struct TableError : std::runtime_error
{
    TableError() : std::runtime_error ("voice table out of range") {}
};

// Bounded access to one table; every read past its end throws TableError.
class TableView
{
public:
    // Holds a pointer into the vector and does not copy it. The vector must outlive the view and
    // must not change size while the view is used.
    explicit TableView (const std::vector<uint8_t>& table) : bytes (table.data()), length (table.size()) {}

    size_t size() const { return length; }

    void require (uint64_t position, uint64_t count) const
    {
        // Compared this way so that position + count cannot overflow. The position is checked
        // first, and then the count against the space left. For example, with length 10, position
        // 8 and count 3 fail because 3 > 2.
        if (position > length || count > length - position)
            throw TableError();
    }

    uint8_t u8 (uint64_t position) const
    {
        require (position, 1);
        return bytes[position];
    }

    uint16_t u16 (uint64_t position) const
    {
        require (position, 2);
        // Little-endian, like u32: the bytes 0x34, 0x12 read as 0x1234.
        return static_cast<uint16_t> (bytes[position] | (bytes[position + 1] << 8));
    }

    uint32_t u32 (uint64_t position) const
    {
        require (position, 4);
        const auto* p = bytes + position;
        return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8) |
               (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
    }

    // The zero-ended text at position; the zero byte must lie inside the table.
    std::string text (uint64_t position) const
    {
        require (position, 1);
        const auto* start = bytes + position;
        // The search is limited to the bytes left, so a text with no zero byte before the end
        // throws instead of reading past it.
        const auto* end = static_cast<const uint8_t*> (std::memchr (start, 0, length - position));
        if (end == nullptr)
            throw TableError();
        return std::string (reinterpret_cast<const char*> (start), static_cast<size_t> (end - start));
    }

    // The first n characters of the 12-byte name at position equal expected (n characters).
    bool nameMatches (uint64_t position, const char* expected) const
    {
        const auto n = std::strlen (expected);
        require (position, 12);
        // Only strlen(expected) bytes are compared, so a stored name that merely begins with
        // expected also matches. All 12 bytes must still be inside the table.
        return std::memcmp (bytes + position, expected, n) == 0;
    }

    const uint8_t* at (uint64_t position) const { return bytes + position; }

private:
    const uint8_t* bytes;
    size_t length;
};

void readBlock (const TableView& table, uint64_t start, NameBlock& block)
{
    table.require (start, 12);
    // The first name in knownBlockNames whose characters begin the stored name wins.
    for (const auto* name : knownBlockNames)
    {
        if (table.nameMatches (start, name))
        {
            block.blockName = name;
            break;
        }
    }
    // A block whose name matches none of the known names makes the whole read fail.
    if (block.blockName.empty())
        throw TableError();

    const auto listCount = table.u8 (start + 16);
    const auto groupCount = table.u8 (start + 17);
    const auto nameCount = table.u16 (start + 18);
    // Bytes 20 and 21 must be present, although their value is not read here.
    table.require (start + 20, 2);

    // The offsets, ranges and lists must all be there before anything is allocated
    // for them.
    auto position = start + 32;
    // Covers the 4-byte group offsets and the 8-byte ranges together (12 per group), then 4 per
    // name offset and 2 per list value. For example, 2 groups, 3 names and 1 list need 24 + 12 + 6
    // = 42 bytes from start + 32.
    table.require (position, 12ull * groupCount + 4ull * nameCount + 2ull * listCount * nameCount);
    std::vector<uint32_t> groupOffsets (groupCount), nameOffsets (nameCount);
    for (auto& offset : groupOffsets)
        offset = table.u32 (position), position += 4;
    for (auto& offset : nameOffsets)
        offset = table.u32 (position), position += 4;

    // Each range is stored as count, then first.
    block.groupRanges.resize (groupCount);
    for (auto& range : block.groupRanges)
    {
        range.count = table.u32 (position);
        range.first = table.u32 (position + 4);
        position += 8;
    }

    // The lists are stored one after another, each with nameCount 16-bit values.
    block.lists.assign (listCount, std::vector<uint16_t> (nameCount));
    for (auto& list : block.lists)
        for (auto& value : list)
            value = table.u16 (position), position += 2;

    // Text offsets count from the block's byte 16.
    block.groupNames.reserve (groupCount);
    // The texts may lie anywhere after the block's byte 16. Their order in the table does not
    // matter, since each is found through its own offset.
    for (const auto offset : groupOffsets)
        block.groupNames.push_back (table.text (start + 16 + offset));
    block.names.reserve (nameCount);
    for (const auto offset : nameOffsets)
        block.names.push_back (table.text (start + 16 + offset));
}

// The ten blocks of a "VoiceName" table.
std::vector<NameBlock> readNameTable (const std::vector<uint8_t>& bytes)
{
    const TableView table (bytes);
    // Checks the 12-byte header name. The block count at byte 12 and each block's offset at 16 + 4
    // × i are read next.
    if (table.size() < 12 || ! table.nameMatches (0, "VoiceName"))
        throw TableError();
    if (table.u32 (12) != nameBlockCount)
        throw TableError();

    std::vector<NameBlock> blocks (nameBlockCount);
    for (size_t i = 0; i < nameBlockCount; ++i)
        readBlock (table, table.u32 (16 + 4 * i), blocks[i]);
    return blocks;
}

struct VoiceInfoRecords
{
    std::vector<VoiceRecord> preset, gm2, mega;
};

VoiceInfoRecords readVoiceInfo (const std::vector<uint8_t>& bytes)
{
    const TableView table (bytes);
    if (table.size() < 12 || ! table.nameMatches (0, "VoiceInfo"))
        throw TableError();
    table.require (16, 6);
    // Three bank counts (preset, GM2, mega) are stored as 16-bit values at bytes 16, 18 and 20.
    const size_t counts[] = { table.u16 (16), table.u16 (18), table.u16 (20) };

    VoiceInfoRecords records;
    std::vector<VoiceRecord>* lists[] = { &records.preset, &records.gm2, &records.mega };
    // The records of the three banks follow one another with no gap from byte 22. For example,
    // counts 2, 1 and 0 put the preset records at 22 and 88 and the single GM2 record at 154.
    uint64_t position = 22;
    for (int bank = 0; bank < 3; ++bank)
    {
        // The whole bank is checked before the resize, so a huge count that does not fit throws
        // instead of allocating.
        table.require (position, counts[bank] * recordSize);
        lists[bank]->resize (counts[bank]);
        for (auto& record : *lists[bank])
        {
            std::memcpy (record.data(), table.at (position), recordSize);
            position += recordSize;
        }
    }
    return records;
}

// The names, group names and ranges kept from one table's blocks, by block name.
struct KeptNames
{
    std::vector<std::string> presetFull, presetShort, gm2Full, gm2Short, megaFull, megaShort;
    std::vector<std::string> presetGroups, gm2Groups, megaGroups;
    std::vector<GroupRange> presetRanges, gm2Ranges, megaRanges;
    std::vector<std::string> arpeggioNames, slicerNames;
};

KeptNames keepNames (std::vector<NameBlock> blocks)
{
    KeptNames kept;
    // Blocks with any other known name are dropped. When two blocks share a name, the later one
    // replaces the earlier.
    for (auto& block : blocks)
    {
        const auto& name = block.blockName;
        if (name == "PresetFull")
        {
            kept.presetFull = std::move (block.names);
            kept.presetGroups = std::move (block.groupNames);
            kept.presetRanges = std::move (block.groupRanges);
        }
        else if (name == "PresetShort")
            kept.presetShort = std::move (block.names);
        else if (name == "GM2Full")
        {
            kept.gm2Full = std::move (block.names);
            kept.gm2Groups = std::move (block.groupNames);
            kept.gm2Ranges = std::move (block.groupRanges);
        }
        else if (name == "GM2Short")
            kept.gm2Short = std::move (block.names);
        else if (name == "MegaFull")
        {
            kept.megaFull = std::move (block.names);
            kept.megaGroups = std::move (block.groupNames);
            kept.megaRanges = std::move (block.groupRanges);
        }
        else if (name == "MegaShort")
            kept.megaShort = std::move (block.names);
        else if (name == "ArpName")
            kept.arpeggioNames = std::move (block.names);
        else if (name == "SlicerName")
            kept.slicerNames = std::move (block.names);
    }
    return kept;
}

// Names come from the keyboard: JUCE's conversion overruns its buffer on some
// malformed sequences, so they are made well-formed first.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (sanitiseUtf8 (text).c_str());
}

// Indices first .. first + count - 1 of a range; throws when one is missing from
// any of the sizes given.
void checkRange (const GroupRange& range, std::initializer_list<size_t> sizes)
{
    // Added in 64 bits so that a large first plus count cannot wrap below a size. Example: first
    // 4, count 3 gives end 7, which needs every size to be at least 7.
    const auto end = static_cast<uint64_t> (range.first) + range.count;
    for (const auto size : sizes)
        if (end > size)
            throw TableError();
}

VoiceInfoPtr makeVoice (const VoiceRecord& record, VoiceNameSet names, const std::vector<std::string>& arpeggioNames,
                        const std::vector<std::string>& slicerNames)
{
    auto voice = std::make_shared<VoiceInfo>();
    voice->names = std::move (names);
    // The id is little-endian in record bytes 0 and 1. Bytes 2 to 5 give bank MSB, LSB, program
    // and type code.
    voice->id = static_cast<uint16_t> (record[0] | (record[1] << 8));
    voice->bankMsb = record[2];
    voice->bankLsb = record[3];
    voice->program = record[4];
    voice->typeCode = record[5];
    fillVoiceSetupEvents (*voice, record, arpeggioNames, slicerNames);
    // Every voice read from a table is marked with flag 1.
    voice->flag = 1;
    return voice;
}

struct BankNames
{
    const std::vector<std::string>& englishFull;
    const std::vector<std::string>& englishShort;
    const std::vector<std::string>& chineseFull;
    const std::vector<std::string>& chineseShort;
    const std::vector<std::string>& englishGroups;
    const std::vector<std::string>& chineseGroups;
    const std::vector<GroupRange>& ranges;
};

VoiceCategoryList buildBank (const std::vector<VoiceRecord>& records, const BankNames& names,
                             const KeptNames& english)
{
    // Categories are paired by index, so only as many are built as the shortest of the English
    // ranges, English group names and Chinese group names, masked to the low byte.
    const auto count = std::min ({ names.ranges.size(), names.englishGroups.size(), names.chineseGroups.size() }) & 0xFF;
    VoiceCategoryList categories;
    categories.reserve (count);
    for (size_t k = 0; k < count; ++k)
    {
        const auto& range = names.ranges[k];
        // One range outside the records or any of the four name lists throws and fails the whole
        // table, not just this category.
        checkRange (range, { records.size(), names.englishFull.size(), names.englishShort.size(),
                             names.chineseFull.size(), names.chineseShort.size() });
        VoiceNameRecord category;
        category.englishName = utf8 (names.englishGroups[k]);
        // The Chinese names are indexed by the English table's ranges; the Chinese table's own
        // ranges are not used.
        category.chineseName = utf8 (names.chineseGroups[k]);
        category.voices.reserve (range.count);
        for (uint64_t l = range.first; l < static_cast<uint64_t> (range.first) + range.count; ++l)
        {
            VoiceNameSet set { utf8 (names.englishFull[l]), utf8 (names.englishShort[l]), utf8 (names.chineseFull[l]),
                               utf8 (names.chineseShort[l]) };
            // Arpeggio and slicer names always come from the English table, whichever language is
            // shown.
            category.voices.push_back (makeVoice (records[l], std::move (set), english.arpeggioNames, english.slicerNames));
        }
        categories.push_back (std::move (category));
    }
    return categories;
}
} // namespace

// The arpeggio names given to every expansion voice, which is built without a slicer list.
const std::vector<std::string> basicArpeggioNames { "Up", "Down", "Alt 1", "Alt 2", "As Played", "Random" };

bool readVoiceNameBlock (const std::vector<uint8_t>& table, uint64_t blockOffset, NameBlock& block)
{
    // The block is cleared before the read and again after a failure, so a partly filled block
    // never reaches the caller.
    block = {};
    try
    {
        readBlock (TableView (table), blockOffset, block);
        return true;
    }
    catch (const TableError&) {}
    catch (const std::bad_alloc&) {}
    block = {};
    return false;
}

bool readVoiceTable (const std::vector<uint8_t>& voiceInfo, const std::vector<uint8_t>& englishNames,
                     const std::vector<uint8_t>& chineseNames, VoiceCategoryList& presetCategories,
                     VoiceCategoryList& gm2Categories, VoiceCategoryList& megaCategories)
{
    // Cleared first and assigned only once all three banks are built, so on failure all three
    // lists are empty.
    presetCategories.clear();
    gm2Categories.clear();
    megaCategories.clear();
    try
    {
        // The names are read before the records. Any fault in either name table, the record table
        // or a range ends the whole read.
        const auto english = keepNames (readNameTable (englishNames));
        const auto chinese = keepNames (readNameTable (chineseNames));
        const auto records = readVoiceInfo (voiceInfo);

        auto preset = buildBank (records.preset,
                                 { english.presetFull, english.presetShort, chinese.presetFull, chinese.presetShort,
                                   english.presetGroups, chinese.presetGroups, english.presetRanges },
                                 english);
        auto gm2 = buildBank (records.gm2,
                              { english.gm2Full, english.gm2Short, chinese.gm2Full, chinese.gm2Short,
                                english.gm2Groups, chinese.gm2Groups, english.gm2Ranges },
                              english);
        auto mega = buildBank (records.mega,
                               { english.megaFull, english.megaShort, chinese.megaFull, chinese.megaShort,
                                 english.megaGroups, chinese.megaGroups, english.megaRanges },
                               english);
        presetCategories = std::move (preset);
        gm2Categories = std::move (gm2);
        megaCategories = std::move (mega);
        return true;
    }
    catch (const TableError&) {}
    catch (const std::bad_alloc&) {}
    return false;
}

bool readExpansionVoiceTable (const std::vector<uint8_t>& expansionInfo, const std::vector<uint8_t>& expansionNames,
                              VoiceCategoryList& expansionCategories)
{
    // Unlike readVoiceTable, faults are handled in two stages. A fault while reading keeps what
    // was read before it, and the categories are built from that. A fault while building fails the
    // call.
    expansionCategories.clear();
    std::vector<std::string> names, groupNames;
    std::vector<GroupRange> ranges;
    std::vector<VoiceRecord> records;

    // Gathering: a fault ends it with what was gathered so far.
    try
    {
        const TableView table (expansionNames);
        if (table.size() < 12 || ! table.nameMatches (0, "ExFileName"))
            throw TableError();
        // The declared block count is not limited. The loop stops at the first block that cannot
        // be read, which ends gathering.
        const auto blockCount = table.u32 (12);
        for (uint64_t i = 0; i < blockCount; ++i)
        {
            NameBlock block;
            readBlock (table, table.u32 (16 + 4 * i), block);
            // Only the names, groups and ranges of a "PresetShort" block are kept; a later one
            // replaces an earlier one.
            if (block.blockName == "PresetShort")
            {
                names = std::move (block.names);
                groupNames = std::move (block.groupNames);
                ranges = std::move (block.groupRanges);
            }
        }

        const TableView info (expansionInfo);
        if (info.size() < 12 || ! info.nameMatches (0, "ExVoiceInfo"))
            throw TableError();
        // One record count is stored at 16, and the records follow from byte 18. Each record is
        // bounds-checked as it is read, so a short table keeps every whole record before the end.
        const auto count = info.u16 (16);
        records.reserve (count);
        for (uint64_t i = 0, position = 18; i < count; ++i, position += recordSize)
        {
            info.require (position, recordSize);
            VoiceRecord record;
            std::memcpy (record.data(), info.at (position), recordSize);
            records.push_back (record);
        }
    }
    catch (const TableError&) {}
    catch (const std::bad_alloc&) {}

    try
    {
        // Categories are paired by index with their ranges.
        const auto count = std::min (groupNames.size(), ranges.size()) & 0xFF;
        VoiceCategoryList categories;
        for (size_t k = 0; k < count; ++k)
        {
            // A range outside the gathered records or names throws here, which fails the whole
            // call and leaves the list empty.
            checkRange (ranges[k], { records.size(), names.size() });
            VoiceNameRecord category;
            category.englishName = category.chineseName = utf8 (groupNames[k]);
            for (uint64_t l = ranges[k].first; l < static_cast<uint64_t> (ranges[k].first) + ranges[k].count; ++l)
            {
                const auto name = utf8 (names[l]);
                // One name fills all four name slots. No slicer names are passed, so an expansion
                // voice never gets the 0xF1 event.
                category.voices.push_back (makeVoice (records[l], { name, name, name, name }, basicArpeggioNames, {}));
            }
            categories.push_back (std::move (category));
        }
        expansionCategories = std::move (categories);
        return true;
    }
    catch (const TableError&) {}
    catch (const std::bad_alloc&) {}
    return false;
}

std::optional<std::vector<uint8_t>> writeExpansionVoiceTable (const NameBlock& block)
{
    const auto groupCount = block.groupNames.size();
    const auto nameCount = block.names.size();
    const auto listCount = block.lists.size();
    // The limits are the field sizes in the header: a 12-byte name, 8-bit list and group counts,
    // and a 16-bit name count.
    if (block.blockName.size() > 12 || groupCount > 0xFF || nameCount > 0xFFFF || listCount > 0xFF)
        return std::nullopt;
    // Ranges beyond groupCount are ignored. Fewer ranges than groups would leave nothing to write
    // for a group.
    if (block.groupRanges.size() < groupCount)
        return std::nullopt;
    for (const auto& list : block.lists)
        if (list.size() != nameCount)
            return std::nullopt;
    // The size is computed in 64 bits, so a table too large for the 32-bit length field is refused
    // before anything is written.
    const auto size = expansionVoiceTableSize (block.names, block.groupNames, listCount);
    if (size > std::numeric_limits<uint32_t>::max())
        return std::nullopt;

    std::vector<uint8_t> bytes;
    bytes.reserve (static_cast<size_t> (size));
    auto put8 = [&bytes] (uint32_t v) { bytes.push_back (static_cast<uint8_t> (v)); };
    auto put16 = [&put8] (uint32_t v) { put8 (v), put8 (v >> 8); };
    auto put32 = [&put16] (uint32_t v) { put16 (v), put16 (v >> 16); };
    auto set32 = [&bytes] (size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + (size_t) i] = static_cast<uint8_t> (v >> (8 * i));
    };

    bytes.insert (bytes.end(), block.blockName.begin(), block.blockName.end());
    // Pads the name to 12 bytes with zeros, which matches the 12-byte name that readBlock
    // compares.
    bytes.resize (12, 0);
    // A placeholder for the length that is filled in at the end.
    put32 (0);
    put8 ((uint32_t) listCount);
    put8 ((uint32_t) groupCount);
    put16 ((uint32_t) nameCount);
    // The name count is written a second time at bytes 20 and 21; readBlock requires these bytes
    // but does not read them.
    put16 ((uint32_t) nameCount);
    bytes.resize (bytes.size() + 10, 0);

    // The offset slots are zero-filled here and filled in by putText once each text's position is
    // known.
    const size_t groupOffsets = bytes.size();
    const size_t nameOffsets = groupOffsets + 4 * groupCount;
    bytes.resize (nameOffsets + 4 * nameCount, 0);
    for (size_t k = 0; k < groupCount; ++k)
    {
        // Ranges follow both offset tables in the order readBlock expects: count, then first.
        put32 (block.groupRanges[k].count);
        put32 (block.groupRanges[k].first);
    }
    for (const auto& list : block.lists)
        for (const auto value : list)
            put16 (value);

    auto putText = [&] (const std::string& text, size_t offsetSlot) {
        // The offset counts from byte 16, like the offsets readBlock adds to start + 16.
        set32 (offsetSlot, static_cast<uint32_t> (bytes.size() - 16));
        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.push_back (0);
    };
    for (size_t k = 0; k < groupCount; ++k)
        putText (block.groupNames[k], groupOffsets + 4 * k);
    for (size_t i = 0; i < nameCount; ++i)
        putText (block.names[i], nameOffsets + 4 * i);

    // Byte 12 holds the number of bytes after byte 16.
    set32 (12, static_cast<uint32_t> (bytes.size() - 16));
    return bytes;
}

uint64_t expansionVoiceTableSize (const std::vector<std::string>& names, const std::vector<std::string>& groupNames,
                                  size_t listCount)
{
    // Masked like the header fields. writeExpansionVoiceTable has already refused counts that do
    // not fit.
    const uint64_t groups = groupNames.size() & 0xFF;
    const uint64_t nameCount = names.size() & 0xFFFF;
    // Example: 2 group names "A" and "Bc", 3 four-letter names and 1 list give 32 + 24 + 12 + 6 =
    // 74, plus 5 bytes of group text and 15 of names, 94 in all.
    uint64_t size = 32 + 12 * groups + 4 * nameCount + 2 * static_cast<uint64_t> (listCount) * nameCount;
    for (const auto& text : groupNames)
        size += text.size() + 1;
    for (const auto& text : names)
        size += text.size() + 1;
    return size;
}

bool readConversionVoiceTable (const std::vector<uint8_t>& voiceInfo, const std::vector<uint8_t>& names,
                               std::vector<ConvertVoiceEntry>& presetEntries, std::vector<ConvertVoiceEntry>& gm2Entries,
                               std::vector<ConvertVoiceEntry>& megaEntries)
{
    presetEntries.clear();
    gm2Entries.clear();
    megaEntries.clear();
    try
    {
        const auto kept = keepNames (readNameTable (names));
        const auto records = readVoiceInfo (voiceInfo);

        auto entries = [] (const std::vector<VoiceRecord>& bankRecords, const std::vector<std::string>& full,
                           const std::vector<std::string>& shortNames) {
            // Entries pair record i with name i of the same bank. Surplus records or names past
            // the shortest list are dropped, and no group ranges are used.
            const auto count = std::min ({ bankRecords.size(), full.size(), shortNames.size() });
            std::vector<ConvertVoiceEntry> list (count);
            for (size_t i = 0; i < count; ++i)
                list[i] = { bankRecords[i], utf8 (full[i]), utf8 (shortNames[i]) };
            return list;
        };
        auto preset = entries (records.preset, kept.presetFull, kept.presetShort);
        auto gm2 = entries (records.gm2, kept.gm2Full, kept.gm2Short);
        auto mega = entries (records.mega, kept.megaFull, kept.megaShort);
        presetEntries = std::move (preset);
        gm2Entries = std::move (gm2);
        megaEntries = std::move (mega);
        return true;
    }
    catch (const TableError&) {}
    catch (const std::bad_alloc&) {}
    return false;
}
