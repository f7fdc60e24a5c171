/*
 * Models a whole sound bank and converts it to and from its byte image. layOut is the one place
 * that assigns positions: it places the header, program table, drum-set index, program lists and
 * drum sets, then each parameter block once, then trims and places the samples. It writes those
 * positions back into entries, drum sets and samples, and layOutImage and both writers build on
 * it. Loading parses into a fresh bank, reads each parameter block once by its position and
 * rebuilds the samples from the wave addresses. The building methods keep program entries sorted
 * by bank number, and keep the drum-set index and drumsets parallel and sorted by key.
 */
#include "voice/model/QRN_SoundBank_R8.h"

#include "platform/LargeBlock.h"
#include "shared/FileUtils.h"
#include "voice/model/ContainedPath.h"
#include "voice/model/InstrumentFile.h"
#include "voice/model/QRN_WaveDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>

namespace
{
constexpr uint64_t pageSize = 131072;         // parameter blocks never cross a 128 KiB page
constexpr uint64_t deviceWindow = 0x60000000; // samples never straddle this device address
constexpr uint64_t maxBankSize = uint64_t (std::numeric_limits<int32_t>::max());

uint64_t roundUp (uint64_t value, uint64_t step)
{
    // Example: roundUp(100, 32) is 128; a value that is already a multiple stays as it is.
    return (value + step - 1) / step * step;
}

// Bytes of one exclusive-group list: its length byte and its notes in groups
// of three, a zero byte before every group after the first, the last group
// filled up. An empty list still takes one 4-byte group (its length byte 0).
uint64_t groupListSize (size_t notes)
{
    // Example: 0 notes take 4 bytes and 3 notes take 4. Four notes take 8: the length byte and 3
    // notes, then a zero byte and the fourth note.
    return 4 * std::max<uint64_t> (1, (notes + 2) / 3);
}

uint64_t drumsetSize (const SoundBankInstrument& set)
{
    // That is 4 bytes for the note-range head, 4 per note's block offset, the group lists, and 4
    // for the end word.
    uint64_t size = 4 + 4 * uint64_t (set.notePrograms.size());
    for (const auto& group : set.groupLists)
        size += groupListSize (group.size());
    return size + 4;
}

// The blocks that entries and notes refer to, each once, in reference order.
template <typename Visit>
void forEachReferencedBlock (const std::array<ProgramSlot, QRN_SoundBank_R8::programCount>& slots,
                             const std::vector<SoundBankInstrument>& drumsets, Visit visit)
{
    // visit runs once per reference, so a block shared by two entries is visited twice.
    for (const auto& slot : slots)
        for (const auto& entry : slot.entries)
            visit (entry.block);
    for (const auto& set : drumsets)
        for (const auto& block : set.notePrograms)
            visit (block);
}

// The bytes past the end offset that the tone generator reads: three frames.
uint64_t neededSampleLength (const InstrumentSplitRecord& record)
{
    const auto& sample = record.getSample();
    // A 16-bit sample needs 6 bytes beyond endOffset and an 8-bit one needs 3. For example,
    // endOffset 1000 on a 16-bit sample needs 1006 bytes.
    return uint64_t (record.parameters.waveAddress.endOffset.get()) + (sample->bitsPerSample == 16 ? 6 : 3);
}

// Cuts or extends every used sample to the longest length its records need
// and drops the samples no record uses.
void trimSamples (const std::vector<std::shared_ptr<QRN_Parameter_R8>>& blocks,
                  std::vector<std::shared_ptr<QRN_Sample>>& samples)
{
    std::unordered_map<const QRN_Sample*, uint64_t> needed;
    for (const auto& block : blocks)
        if (block != nullptr)
            for (const auto& record : block->records)
                if (hasWaveBlock (record) && record.getSample() != nullptr)
                {
                    // The map entry starts at 0 and keeps the largest need among all records that
                    // play this sample.
                    auto& length = needed[record.getSample().get()];
                    length = std::max (length, neededSampleLength (record));
                }

    std::vector<std::shared_ptr<QRN_Sample>> kept;
    kept.reserve (samples.size());
    for (auto& sample : samples)
    {
        const auto it = needed.find (sample.get());
        if (it == needed.end())
            continue;
        // A sample may also grow here, zero-filled, when a record needs more bytes than it holds.
        sample->resizeBytes (static_cast<size_t> (it->second));
        kept.push_back (sample);
    }
    // Kept samples stay in their original order.
    samples.swap (kept);
}

void insertDrumset (std::vector<std::pair<uint32_t, uint32_t>>& index, std::vector<SoundBankInstrument>& sets,
                    SoundBankInstrument set, uint32_t wordOffset)
{
    const uint32_t key = set.indexKey();
    size_t at = 0;
    // The new set goes after every entry whose low 24 key bits are equal or lower, so equal keys
    // keep the order they were added in. The index and the sets are inserted at the same place, so
    // they stay parallel.
    while (at < index.size() && (index[at].first & 0xFFFFFF) <= key)
        ++at;
    index.insert (index.begin() + static_cast<std::ptrdiff_t> (at), {key, wordOffset});
    sets.insert (sets.begin() + static_cast<std::ptrdiff_t> (at), std::move (set));
}

void insertProgramEntry (ProgramSlot& slot, ProgramEntry entry)
{
    const int bank = entry.bankNumber();
    // The entry goes before the first one with a higher bank number, so the list stays ascending
    // and equal bank numbers keep their insertion order.
    auto at = std::find_if (slot.entries.begin(), slot.entries.end(),
                            [bank] (const ProgramEntry& e) { return e.bankNumber() > bank; });
    slot.entries.insert (at, std::move (entry));
}

std::string zeroEndedText (const uint8_t* bytes, size_t size)
{
    // The text stops at the first zero byte, or after size bytes when there is none.
    const auto* end = std::find (bytes, bytes + size, uint8_t (0));
    return std::string (reinterpret_cast<const char*> (bytes), static_cast<size_t> (end - bytes));
}
} // namespace

// --- Layout ---------------------------------------------------------------------

struct QRN_SoundBank_R8::Layout
{
    // Byte position of each program's entry list.
    std::array<uint32_t, programCount> listPositions{};
    // Byte position of each drum set, in the same order as drumsets.
    std::vector<uint32_t> drumsetPositions;
    std::vector<std::pair<QRN_Parameter_R8*, uint32_t>> blockPositions; // each block once
    // First byte after the last sample slot, before rounding up to 1,024.
    uint64_t end = 0;
};

QRN_SoundBank_R8::QRN_SoundBank_R8()
{
    setName ("Unknown");
}

void QRN_SoundBank_R8::setName (const std::string& name)
{
    bankName.fill (0);
    // At most nameSize - 1 bytes are copied after clearing, so the stored name always ends in a
    // zero byte and a longer name is cut.
    std::memcpy (bankName.data(), name.data(), std::min (name.size(), nameSize - 1));
}

std::string QRN_SoundBank_R8::getName() const
{
    return zeroEndedText (bankName.data(), nameSize);
}

bool QRN_SoundBank_R8::layOut (Layout& layout)
{
    // 1. Sections.
    uint64_t pos = headerSize + 4 * programCount;
    // The program table takes 4 bytes per program. The drum-set index follows it, at 8 bytes per
    // set plus a 4-byte end word.
    drumsetIndexStart = static_cast<uint32_t> (pos);
    pos += 8 * uint64_t (drumsets.size()) + 4;
    programListsStart = static_cast<uint32_t> (pos);
    for (int p = 0; p < programCount; ++p)
    {
        layout.listPositions[size_t (p)] = static_cast<uint32_t> (pos);
        // Each program's list takes 8 bytes per entry plus its own end word.
        pos += 8 * uint64_t (programSlots[size_t (p)].entries.size()) + 4;
    }
    // One more end word follows the last program's list; parse checks for it after reading every
    // list.
    pos += 4;
    drumsetsStart = static_cast<uint32_t> (pos);
    layout.drumsetPositions.clear();
    for (const auto& set : drumsets)
    {
        // Positions are checked against the limit before each cast to 32 bits, so an oversized
        // bank fails instead of wrapping.
        if (pos > maxBankSize)
            return false;
        layout.drumsetPositions.push_back (static_cast<uint32_t> (pos));
        pos += drumsetSize (set);
    }
    if (pos > maxBankSize)
        return false;
    parameterBlocksStart = static_cast<uint32_t> (pos);
    // Parameter blocks begin right after the drum sets, with no padding.
    parameterWordOffset = static_cast<uint32_t> (pos / 4);

    // 2. Parameter blocks; a block that would cross a 128 KiB page starts the page of its last byte.
    std::unordered_map<const QRN_Parameter_R8*, uint32_t> placed;
    layout.blockPositions.clear();
    for (const auto& block : parameterBlocks)
    {
        // A block listed twice in parameterBlocks is placed only once; null entries are skipped.
        if (block == nullptr || placed.count (block.get()) != 0)
            continue;
        block->computeSize();
        const auto size = uint64_t (block->imageSize);
        // Example: pos 131,000 with a 200-byte block would span bytes 131,000 to 131,199, crossing
        // 131,072, so the block moves to 131,072. A block that fits within its page keeps pos.
        if (size > 0 && pos / pageSize != (pos + size - 1) / pageSize)
            pos = (pos + size - 1) / pageSize * pageSize;
        if (pos + size > maxBankSize)
            return false;
        placed[block.get()] = static_cast<uint32_t> (pos);
        layout.blockPositions.emplace_back (block.get(), static_cast<uint32_t> (pos));
        pos += size;
    }

    bool allPlaced = true;
    forEachReferencedBlock (programSlots, drumsets,
                            [&] (const std::shared_ptr<QRN_Parameter_R8>& block) {
                                // Every block that an entry or note refers to must also be in
                                // parameterBlocks; otherwise its position is unknown and the
                                // layout fails.
                                allPlaced = allPlaced && block != nullptr && placed.count (block.get()) != 0;
                            });
    if (!allPlaced)
        return false;
    // Entries and notes store positions as 4-byte word offsets.
    for (auto& slot : programSlots)
        for (auto& entry : slot.entries)
            entry.wordOffset = placed[entry.block.get()] / 4;
    for (auto& set : drumsets)
    {
        set.noteOffsets.clear();
        for (const auto& block : set.notePrograms)
            set.noteOffsets.push_back (placed[block.get()] / 4);
    }
    // Sample data starts at the first 32-byte boundary after the last block.
    sampleDataOffset = static_cast<uint32_t> (roundUp (pos, 32));

    // 3. Every sample a record plays must be one of the bank's, or its data would not be written.
    std::set<const QRN_Sample*> own;
    for (const auto& sample : samples)
        own.insert (sample.get());
    for (const auto& block : parameterBlocks)
    {
        if (block == nullptr)
            continue;
        // A record whose needed length exceeds the bank limit also makes the layout fail here.
        for (const auto& record : block->records)
            if (hasWaveBlock (record) && record.getSample() != nullptr &&
                (own.count (record.getSample().get()) == 0 || neededSampleLength (record) > maxBankSize))
                return false;
    }
    // Trimming runs after the checks, so each sample already has its final size when its slot is
    // sized below.
    trimSamples (parameterBlocks, samples);

    // 4. Samples, 32-byte aligned, none straddling the device window start.
    pos = roundUp (sampleDataOffset, 32);
    largestSampleSize = 0;
    for (auto& sample : samples)
    {
        const uint64_t slot = roundUp (sample->size(), 32);
        // Example with deviceBase 0: a 0x200-byte slot at 0x5FFFFF00 would cross 0x60000000, so
        // the slot moves to 0x60000000 and the gap before it is written as zeros.
        if (deviceBase + pos < deviceWindow && deviceBase + pos + slot > deviceWindow)
            pos = deviceWindow - deviceBase;
        if (pos + slot > maxBankSize)
            return false;
        sample->dataOffset = static_cast<int32_t> (pos);
        sample->dataEnd = static_cast<int32_t> (pos + slot);
        // largestSampleSize keeps the biggest 32-byte slot of this layout.
        largestSampleSize = std::max (largestSampleSize, slot);
        pos += slot;
    }
    layout.end = pos;
    return true;
}

int32_t QRN_SoundBank_R8::computeSize()
{
    Layout layout;
    // malformed covers every layout failure: a referenced block that was not placed, a sample the
    // bank does not own, or a size past the 32-bit limit.
    if (!layOut (layout))
        return malformed;
    return static_cast<int32_t> (layout.end);
}

// --- Saving -----------------------------------------------------------------------

bool QRN_SoundBank_R8::layOutImage (Layout& layout, std::vector<uint8_t>& head)
{
    // The final image is padded to a multiple of 1,024, and that padded size must also stay within
    // the limit.
    if (!layOut (layout) || roundUp (layout.end, 1024) > maxBankSize)
        return false;

    // head covers everything before the sample data and starts zero-filled, so gaps left by page
    // moves stay zero.
    head.assign (sampleDataOffset, 0);
    uint8_t* b = head.data();

    writeU32LE (b, parameterWordOffset);
    writeU32LE (b + 4, bankId);
    writeU32LE (b + 8, sampleDataOffset);
    std::memcpy (b + 12, bankName.data(), nameSize);

    for (int p = 0; p < programCount; ++p)
    {
        // programTable and the drum-set index are updated in the bank as well as written out, so
        // they match the image afterwards.
        programTable[size_t (p)] = layout.listPositions[size_t (p)] / 4;
        writeU32LE (b + headerSize + 4 * size_t (p), programTable[size_t (p)]);
    }

    size_t pos = drumsetIndexStart;
    for (size_t i = 0; i < drumsets.size(); ++i)
    {
        drumsetIndex[i].second = layout.drumsetPositions[i] / 4;
        // Index keys are written as stored; only the positions come from this layout.
        writeU32LE (b + pos, drumsetIndex[i].first);
        writeU32LE (b + pos + 4, drumsetIndex[i].second);
        pos += 8;
    }
    writeU32LE (b + pos, endOfList);
    pos += 4;

    for (const auto& slot : programSlots)
    {
        for (const auto& entry : slot.entries)
        {
            writeU32LE (b + pos, entry.key);
            writeU32LE (b + pos + 4, entry.wordOffset);
            pos += 8;
        }
        writeU32LE (b + pos, endOfList);
        pos += 4;
    }
    writeU32LE (b + pos, endOfList);
    pos += 4;

    for (const auto& set : drumsets)
    {
        // The end note comes first, then the start note; the two reserved bytes stay zero.
        b[pos] = set.endNote;
        b[pos + 1] = set.startNote;
        pos += 4;
        for (uint32_t offset : set.noteOffsets)
        {
            writeU32LE (b + pos, offset);
            pos += 4;
        }
        for (const auto& group : set.groupLists)
        {
            b[pos] = static_cast<uint8_t> (group.size());
            // Notes 0 to 2 go to bytes 1 to 3 and note 3 goes to byte 5: i / 3 skips the zero byte
            // before each later group.
            for (size_t i = 0; i < group.size(); ++i)
                b[pos + 1 + i + i / 3] = group[i];
            pos += static_cast<size_t> (groupListSize (group.size()));
        }
        writeU32LE (b + pos, endOfList);
        pos += 4;
    }

    // Each block writes its heads with body offsets counted from its own position in the file.
    for (const auto& [block, position] : layout.blockPositions)
        block->writeImage (b + position, static_cast<int32_t> (position));

    return true;
}

int64_t QRN_SoundBank_R8::writeImage (const ImageWriter& write)
{
    Layout layout;
    std::vector<uint8_t> head;
    if (!layOutImage (layout, head))
        return malformed;
    // Every block lies before the sample data; the samples follow in the
    // order of their offsets (a sample listed twice is written once, where
    // the layout put it last), the gaps and the tail up to 1,024 are zeros.
    std::vector<const QRN_Sample*> placed;
    placed.reserve (samples.size());
    // Empty samples are left out. The rest are deduplicated by pointer and then ordered by offset,
    // so the file is written from front to back.
    for (const auto& sample : samples)
        if (!sample->empty())
            placed.push_back (sample.get());
    std::sort (placed.begin(), placed.end());
    placed.erase (std::unique (placed.begin(), placed.end()), placed.end());
    std::sort (placed.begin(), placed.end(),
               [] (const QRN_Sample* a, const QRN_Sample* b) { return a->dataOffset < b->dataOffset; });
    const auto zeros = [&write] (uint64_t count)
    {
        static const std::array<uint8_t, 4096> none{};
        // Zeros are written in pieces of at most 4,096 bytes.
        for (; count > 0; count -= std::min<uint64_t> (count, none.size()))
            if (!write (none.data(), static_cast<size_t> (std::min<uint64_t> (count, none.size()))))
                return false;
        return true;
    };
    if (!write (head.data(), head.size()))
        return unreadable;
    uint64_t pos = head.size();
    for (const auto* sample : placed)
    {
        // dataOffset - pos is the gap before this sample: the 32-byte padding after the previous
        // one, or the jump past the device window.
        if (!zeros (uint64_t (sample->dataOffset) - pos) || !write (sample->bytes(), sample->size()))
            return unreadable;
        pos = uint64_t (sample->dataOffset) + sample->size();
    }
    const uint64_t size = roundUp (layout.end, 1024);
    if (!zeros (size - pos))
        return unreadable;
    return static_cast<int64_t> (size);
}

std::vector<uint8_t> QRN_SoundBank_R8::saveToBytes()
{
    Layout layout;
    std::vector<uint8_t> out;
    if (!layOutImage (layout, out))
        return {};
    // The vector already holds the head; growing it zero-fills the sample area, and each sample is
    // then copied to its offset.
    out.resize (static_cast<size_t> (roundUp (layout.end, 1024)), 0);
    for (const auto& sample : samples)
        if (!sample->empty())
            std::memcpy (out.data() + sample->dataOffset, sample->bytes(), sample->size());
    return out;
}

int32_t QRN_SoundBank_R8::saveToFile (const juce::String& path)
{
    const std::vector<uint8_t> bytes = saveToBytes();
    // An empty result only comes from a failed layout.
    if (bytes.empty())
        return malformed;
    if (!writeFileVector (path, bytes))
        return unreadable;
    return static_cast<int32_t> (bytes.size());
}

// --- Loading ----------------------------------------------------------------------

int32_t QRN_SoundBank_R8::loadFromFile (const juce::String& path)
{
    // The file goes into one block on large pages that the samples then
    // borrow: its bytes are neither zeroed first nor copied again per sample.
    const auto size = readableFileSize (path);
    if (!size.has_value() || *size == 0)
        return unreadable;
    if (*size > maxBankSize)
        return malformed;
    const auto block = allocateLargeBlock (static_cast<size_t> (*size));
    if (block == nullptr)
        return malformed; // no memory for what the file claims
    const auto length = readFileInto (fileForPath (path), block.get(), static_cast<size_t> (*size));
    if (!length.has_value())
        return unreadable;
    return load (block.get(), *length, block); // a file that shrank is read as far as it reaches
}

int32_t QRN_SoundBank_R8::loadFromBytes (const std::vector<uint8_t>& bytes)
{
    return load (bytes.data(), bytes.size(), nullptr);
}

int32_t QRN_SoundBank_R8::load (const uint8_t* bytes, size_t size, const std::shared_ptr<const uint8_t[]>& lender)
{
    if (size == 0)
        return unreadable;
    if (size > maxBankSize)
        return malformed;

    // Parsing goes into a new bank, so a failed load leaves this one as it was. Only deviceBase,
    // which parse never sets, is carried over.
    QRN_SoundBank_R8 loaded;
    try
    {
        if (!parse (bytes, size, lender, loaded))
            return malformed;
    }
    catch (const std::exception&)
    {
        return malformed; // no memory for what the file claims
    }
    loaded.deviceBase = deviceBase;
    *this = std::move (loaded);
    // The return value is the number of bytes loaded.
    return static_cast<int32_t> (size);
}

bool QRN_SoundBank_R8::parse (const uint8_t* bytes, size_t size, const std::shared_ptr<const uint8_t[]>& lender,
                              QRN_SoundBank_R8& into)
{
    ByteReader in (bytes, size);
    uint32_t word = 0;

    // Header and program table.
    if (!in.readU32 (into.parameterWordOffset) || !in.readU32 (into.bankId) ||
        !in.readU32 (into.sampleDataOffset) || !in.read (into.bankName.data(), nameSize))
        return false;
    // After the four header fields (parameter word offset, bank id, sample data offset and name)
    // comes one 32-bit word per program.
    for (auto& offset : into.programTable)
        if (!in.readU32 (offset))
            return false;

    // Drum-set index, the 128 program lists and the extra end word.
    for (;;)
    {
        // Index entries are key and offset pairs, ending at a lone endOfList word.
        uint32_t key = 0, offset = 0;
        if (!in.readU32 (key))
            return false;
        if (key == endOfList)
            break;
        if (!in.readU32 (offset))
            return false;
        into.drumsetIndex.emplace_back (key, offset);
    }
    for (auto& slot : into.programSlots)
    {
        for (;;)
        {
            ProgramEntry entry;
            if (!in.readU32 (entry.key))
                return false;
            if (entry.key == endOfList)
                break;
            if (!in.readU32 (entry.wordOffset))
                return false;
            slot.entries.push_back (entry);
        }
    }
    if (!in.readU32 (word) || word != endOfList)
        return false;

    // Drum sets, one per index entry, in index order.
    for (const auto& [key, offset] : into.drumsetIndex)
    {
        SoundBankInstrument set;
        // The key's low byte is the program and the next two bytes are bank MSB and LSB; bits 24
        // and up are not kept in the set.
        set.program = static_cast<uint8_t> (key);
        set.bankMsb = static_cast<uint8_t> (key >> 8);
        set.bankLsb = static_cast<uint8_t> (key >> 16);
        uint8_t head[4];
        // A head whose end note is below its start note is refused. Otherwise the set reads
        // endNote - startNote note offsets, one per note.
        if (!in.read (head, 4) || head[0] < head[1])
            return false;
        set.endNote = head[0];
        set.startNote = head[1];
        set.reserved[0] = head[2];
        set.reserved[1] = head[3];
        for (int note = set.startNote; note < set.endNote; ++note)
        {
            if (!in.readU32 (word))
                return false;
            set.noteOffsets.push_back (word);
        }
        for (;;)
        {
            if (!in.canRead (1))
                return false;
            const uint8_t length = *in.current();
            // A length byte of 0x88 ends the lists: the end word is read starting from that same
            // byte and must equal endOfList.
            if (length == 0x88)
            {
                if (!in.readU32 (word) || word != endOfList)
                    return false;
                break;
            }
            // Any other length is read as one group list sized by groupListSize; for example, a
            // length of 5 takes 8 bytes.
            const size_t size = static_cast<size_t> (groupListSize (length));
            if (!in.canRead (size))
                return false;
            const uint8_t* list = in.current();
            std::vector<uint8_t> notes;
            for (size_t i = 0; i < length; ++i)
                notes.push_back (list[1 + i + i / 3]);
            set.groupLists.push_back (std::move (notes));
            in.skip (size);
        }
        into.drumsets.push_back (std::move (set));
    }

    // Parameter blocks, each read once however many entries share it.
    std::unordered_map<uint64_t, std::shared_ptr<QRN_Parameter_R8>> byPosition;
    const auto blockAt = [&] (uint32_t wordOffset) -> std::shared_ptr<QRN_Parameter_R8>
    {
        // Offsets are in words; a block that would start outside the data is an error.
        const uint64_t position = uint64_t (wordOffset) * 4;
        if (position >= size)
            return nullptr;
        // The map caches blocks by byte position, so entries that share a block share one object.
        // A failed read leaves null, and the caller then fails the parse.
        auto& block = byPosition[position];
        if (block == nullptr)
        {
            // The block's byte position in the file becomes its imageBase.
            block = QRN_Parameter_R8::readImage (bytes + position, size - position,
                                                 static_cast<int32_t> (position));
            if (block != nullptr)
                into.parameterBlocks.push_back (block);
        }
        return block;
    };
    // Program entries are resolved before drum-set notes, so parameterBlocks lists blocks in that
    // order of first reference.
    for (auto& slot : into.programSlots)
        for (auto& entry : slot.entries)
            if ((entry.block = blockAt (entry.wordOffset)) == nullptr)
                return false;
    for (auto& set : into.drumsets)
        for (uint32_t offset : set.noteOffsets)
        {
            auto block = blockAt (offset);
            if (block == nullptr)
                return false;
            set.notePrograms.push_back (std::move (block));
        }

    // Samples, rebuilt from the wave addresses: records with the same start
    // share one sample, which reaches to the furthest end (rounded up to 32).
    struct Span
    {
        uint64_t end = 0;
        bool eightBit = false;
    };
    std::map<uint64_t, Span> spans;
    for (const auto& block : into.parameterBlocks)
        for (const auto& record : block->records)
        {
            if (!hasWaveBlock (record))
                continue;
            const auto& wave = record.parameters.waveAddress;
            // At this point the wave offsets are still absolute byte positions in the file.
            const uint64_t start = wave.startOffset.get();
            const uint64_t end = roundUp (wave.endOffset.get(), 32);
            // An end before the start, or an end that rounded up to 32 lies past the data, makes
            // the whole bank malformed.
            if (wave.endOffset.get() < start || end > size)
                return false;
            // The first record seen at a given start decides whether the sample is 8-bit
            // (sampleFormat 1).
            auto [it, added] = spans.try_emplace (start);
            if (added)
                it->second.eightBit = record.parameters.sampleFormat() == 1;
            it->second.end = std::max (it->second.end, end);
        }
    // A sample that ends before the next one starts reaches up to it; the last
    // one reaches to the end of the file, so that trimming keeps its guard frames.
    for (auto it = spans.begin(); it != spans.end(); ++it)
    {
        const auto next = std::next (it);
        const uint64_t limit = next == spans.end() ? size : next->first;
        // Example: with spans at 1000 ending 1500 and at 2000, the first now ends at 2000. A span
        // that already runs past the next start keeps its end, so spans may overlap.
        it->second.end = std::max (it->second.end, limit);
    }
    for (const auto& [start, span] : spans)
    {
        auto sample = std::make_shared<QRN_Sample>();
        sample->dataOffset = static_cast<int32_t> (start);
        sample->dataEnd = static_cast<int32_t> (span.end);
        // With a lender, the sample points into the loaded data; otherwise its bytes are copied.
        if (lender != nullptr)
            sample->borrow (lender, bytes + start, static_cast<size_t> (span.end - start));
        else
            sample->data.assign (bytes + start, bytes + span.end);
        // No rate is read from the bank; every loaded sample gets 44,100 Hz.
        sample->sampleRate = 44100;
        sample->bitsPerSample = span.eightBit ? 8 : 16;
        into.samples.push_back (std::move (sample));
    }

    // Every record plays the first sample that covers its addresses; its
    // offsets become relative to that sample.
    for (const auto& block : into.parameterBlocks)
        for (auto& record : block->records)
        {
            if (!hasWaveBlock (record))
                continue;
            const auto& wave = record.parameters.waveAddress;
            const uint64_t start = wave.startOffset.get();
            const uint64_t end = roundUp (wave.endOffset.get(), 32);
            for (const auto& sample : into.samples)
            {
                // Samples are in ascending start order, so the search stops at the first one that
                // begins after the record's start.
                if (uint64_t (sample->dataOffset) > start)
                    break;
                // An earlier sample that reaches far enough is taken ahead of the one that starts
                // exactly at the record.
                if (uint64_t (sample->dataEnd) >= end)
                {
                    record.setSample (sample);
                    break;
                }
            }
            record.setWaveOffsets (wave.startOffset.get(), wave.loopOffset.get(), wave.endOffset.get());
        }

    // This cuts the samples back from their extended ends to what their records need.
    trimSamples (into.parameterBlocks, into.samples);
    return true;
}

// --- Lookup and building -----------------------------------------------------------

std::shared_ptr<QRN_Parameter_R8> QRN_SoundBank_R8::findProgramEntry (int program, int msb, int lsb) const
{
    if (program < 0 || program >= programCount)
        return nullptr;
    // Returns the first entry with that MSB and LSB, or null for a program outside the table.
    for (const auto& entry : programSlots[size_t (program)].entries)
        if (entry.bankMsb() == msb && entry.bankLsb() == lsb)
            return entry.block;
    return nullptr;
}

const SoundBankInstrument* QRN_SoundBank_R8::findInstrument (int program, int msb, int lsb) const
{
    // Drum sets are found by linear search, and the first match wins.
    for (const auto& set : drumsets)
        if (set.program == program && set.bankMsb == msb && set.bankLsb == lsb)
            return &set;
    return nullptr;
}

bool QRN_SoundBank_R8::addInstrumentToProgram (int program, int bankNumber,
                                               std::shared_ptr<QRN_Parameter_R8> block, bool append)
{
    if (program < 0 || program >= programCount || bankNumber < 0 || bankNumber >= 128 * 128 ||
        block == nullptr)
        return false;
    ProgramEntry entry;
    // bankNumber is MSB × 128 + LSB; the key holds the LSB in its low byte and the MSB in the
    // next. Example: 300 gives LSB 44, MSB 2 and key 0x022C.
    entry.key = uint32_t (bankNumber % 128) | (uint32_t (bankNumber / 128) << 8);
    entry.block = block;
    insertProgramEntry (programSlots[size_t (program)], std::move (entry));
    // Without append, the block must already be in parameterBlocks, or a later layout fails.
    if (append)
        parameterBlocks.push_back (std::move (block));
    return true;
}

bool QRN_SoundBank_R8::addDrumset (int program, int bankNumber,
                                   const std::vector<std::vector<uint8_t>>& exclusiveGroups,
                                   const std::vector<std::shared_ptr<QRN_Parameter_R8>>& noteBlocks,
                                   int startNote, int endNote, bool append)
{
    // endNote is inclusive here, and there must be exactly one block per note; endNote + 1 ==
    // startNote means a set with no notes.
    if (program < 0 || program >= programCount || bankNumber < 0 || bankNumber >= 128 * 128 ||
        startNote < 0 || endNote > 127 || endNote + 1 < startNote ||
        noteBlocks.size() != size_t (endNote + 1 - startNote))
        return false;
    for (const auto& group : exclusiveGroups)
        if (group.size() >= 0x88)
            return false; // its length byte would read as the end of the lists
    for (const auto& block : noteBlocks)
        if (block == nullptr)
            return false;

    SoundBankInstrument set;
    set.program = static_cast<uint8_t> (program);
    set.bankMsb = static_cast<uint8_t> (bankNumber / 128);
    set.bankLsb = static_cast<uint8_t> (bankNumber % 128);
    set.startNote = static_cast<uint8_t> (startNote);
    // The stored end note is one past the last note, which is how parse reads it.
    set.endNote = static_cast<uint8_t> (endNote + 1);
    set.groupLists = exclusiveGroups;
    set.notePrograms = noteBlocks;
    for (const auto& block : noteBlocks)
        for (auto& record : block->records)
        {
            // Every record of each note block is opened to the full key range 0..127, keeping bit
            // 7 of both bytes. The blocks are shared pointers, so any other holder sees this
            // change as well.
            record.head.keyLow = static_cast<uint8_t> (record.head.keyLow & 0x80);
            record.head.keyHigh = static_cast<uint8_t> ((record.head.keyHigh & 0x80) | 127);
        }
    // The index offset stays 0 until layOutImage writes the real position.
    insertDrumset (drumsetIndex, drumsets, std::move (set), 0);
    if (append)
        parameterBlocks.insert (parameterBlocks.end(), noteBlocks.begin(), noteBlocks.end());
    return true;
}

std::shared_ptr<QRN_Sample>
QRN_SoundBank_R8::findIdenticalSample (const std::shared_ptr<QRN_Sample>& sample) const
{
    if (sample == nullptr)
        return nullptr;
    // Returns the first of the bank's samples that is identical; the comparison may compute and
    // cache fingerprints on both samples.
    for (const auto& own : samples)
        if (own->isIdenticalTo (*sample))
            return own;
    return nullptr;
}

std::shared_ptr<QRN_Sample> QRN_SoundBank_R8::addSample (std::shared_ptr<QRN_Sample> sample, bool reuse)
{
    if (sample == nullptr)
        return nullptr;
    // With reuse, an identical sample already in the bank is returned and the new one is not
    // added.
    if (reuse)
        if (auto identical = findIdenticalSample (sample))
            return identical;
    samples.push_back (sample);
    return sample;
}

bool QRN_SoundBank_R8::mergeBank (QRN_SoundBank_R8& other)
{
    if (&other == this)
        return false;

    // The other bank's blocks come from its list and from its references, so blocks it only refers
    // to are re-pointed too; a block listed more than once is just visited again.
    std::vector<std::shared_ptr<QRN_Parameter_R8>> otherBlocks = other.parameterBlocks;
    forEachReferencedBlock (other.programSlots, other.drumsets,
                            [&] (const std::shared_ptr<QRN_Parameter_R8>& block)
                            { otherBlocks.push_back (block); });

    for (const auto& sample : other.samples)
    {
        // This search also sees samples taken from the other bank earlier in this loop.
        const auto identical = findIdenticalSample (sample);
        if (identical == nullptr)
        {
            samples.push_back (sample);
            continue;
        }
        if (identical == sample)
            continue;
        // An identical sample already here replaces the other bank's sample in every record of the
        // other bank's blocks.
        for (const auto& block : otherBlocks)
            if (block != nullptr)
                for (auto& record : block->records)
                    if (record.getSample() == sample)
                        record.setSample (identical);
    }

    // The blocks become shared with the other bank; entries and drum sets are copied along with
    // their block references.
    parameterBlocks.insert (parameterBlocks.end(), other.parameterBlocks.begin(),
                            other.parameterBlocks.end());
    for (int p = 0; p < programCount; ++p)
        for (const auto& entry : other.programSlots[size_t (p)].entries)
            insertProgramEntry (programSlots[size_t (p)], entry);
    // Drum sets keep the word offset they had in the other bank until the next layout.
    for (size_t i = 0; i < other.drumsets.size(); ++i)
        insertDrumset (drumsetIndex, drumsets, other.drumsets[i], other.drumsetIndex[i].second);
    return true;
}

void QRN_SoundBank_R8::remapBankLsb (const std::map<uint8_t, uint8_t>& lsbMap)
{
    const auto mapped = [&] (uint8_t lsb)
    {
        const auto it = lsbMap.find (lsb);
        // An unmapped LSB stays as it is; a mapped one keeps only its low 7 bits.
        return it == lsbMap.end() ? lsb : static_cast<uint8_t> (it->second & 0x7F);
    };

    for (auto& slot : programSlots)
    {
        for (auto& entry : slot.entries)
            entry.key = (entry.key & ~uint32_t (0xFF)) | mapped (static_cast<uint8_t> (entry.key));
        std::stable_sort (slot.entries.begin(), slot.entries.end(),
                          [] (const ProgramEntry& a, const ProgramEntry& b)
                          { return a.bankNumber() < b.bankNumber(); });
    }

    std::vector<std::pair<std::pair<uint32_t, uint32_t>, SoundBankInstrument>> sets;
    for (size_t i = 0; i < drumsets.size(); ++i)
    {
        auto key = drumsetIndex[i].first;
        // A drum-set key holds the LSB in bits 16 to 23; it is replaced together with the set's
        // bankLsb so that both agree.
        key = (key & ~uint32_t (0xFF0000)) | (uint32_t (mapped (static_cast<uint8_t> (key >> 16))) << 16);
        drumsets[i].bankLsb = mapped (drumsets[i].bankLsb);
        sets.push_back ({{key, drumsetIndex[i].second}, std::move (drumsets[i])});
    }
    // The index and the sets are sorted together by the low 24 bits of the key, then split back
    // into the two parallel lists.
    std::stable_sort (sets.begin(), sets.end(),
                      [] (const auto& a, const auto& b)
                      { return (a.first.first & 0xFFFFFF) < (b.first.first & 0xFFFFFF); });
    drumsetIndex.clear();
    drumsets.clear();
    for (auto& [entry, set] : sets)
    {
        drumsetIndex.push_back (entry);
        drumsets.push_back (std::move (set));
    }
}

// --- Instrument files ----------------------------------------------------------------

std::shared_ptr<QRN_Parameter_R8> QRN_SoundBank_R8::loadInstrumentFile (const juce::File& instrumentFile,
                                                                        const juce::File& sampleFolder,
                                                                        std::vector<std::string>& log)
{
    const std::string path = instrumentFile.getFullPathName().toStdString();
    // An empty file is reported the same way as one that cannot be read.
    const std::vector<uint8_t> bytes = readFileBytes (instrumentFile.getFullPathName());
    if (bytes.empty())
    {
        log.push_back ("File Error: " + path);
        return nullptr;
    }

    R8iInstrumentImage image;
    const R8iReadStatus status = readInstrumentImage (bytes.data(), bytes.size(), image, 0);
    if (status == R8iReadStatus::entryCountMismatch)
    {
        log.push_back ("File Split Num Error: " + path);
        return nullptr;
    }
    if (status != R8iReadStatus::ok)
    {
        log.push_back ("File Error: " + path);
        return nullptr;
    }

    auto block = image.parameters;
    const auto& entries = image.header.entries();
    // Entries and records are paired by index; readInstrumentImage has already checked that their
    // counts agree.
    for (size_t i = 0; i < block->records.size(); ++i)
    {
        InstrumentSplitRecord& record = block->records[i];
        const R8iSampleEntry& entry = entries[i];
        record.targetLayer = entry.elementNumber;
        if (!hasWaveBlock (record))
            continue;

        const std::string name = entry.getSampleName();
        std::shared_ptr<QRN_Sample> sample;
        // A sample already in the bank with the same name is reused, so splits that name one
        // sample share it.
        for (const auto& own : samples)
            if (own->getName() == name)
            {
                sample = own;
                break;
            }

        if (sample == nullptr)
        {
            // The file name is the sample name, a dot and the entry's extension read up to its
            // first zero byte.
            const std::string fileName =
                name + "." + zeroEndedText (entry.extension, sizeof (entry.extension));
            const auto wavFile = containedChildFile (sampleFolder, fileName);
            if (!wavFile)
            {
                log.push_back ("Sample File Path Error: " + fileName);
                return nullptr;
            }
            const std::string wavPath = wavFile->getFullPathName().toStdString();
            const std::vector<uint8_t> wav = readFileBytes (wavFile->getFullPathName());
            // Data over 4 GiB cannot be passed to the decoder's 32-bit length.
            if (wav.empty() || wav.size() > std::numeric_limits<uint32_t>::max())
            {
                log.push_back ("Sample File Error: " + wavPath);
                return nullptr;
            }
            const QRN_WaveDecoder decoder (wav.data(), static_cast<uint32_t> (wav.size()));
            if (!decoder.isValid())
            {
                log.push_back ("Sample File Error: " + wavPath);
                return nullptr;
            }
            // Only format tag 1 (integer PCM) with a single channel is accepted.
            if (decoder.getFormatTag() != 1)
            {
                log.push_back ("Sample File Format Error: " + wavPath);
                return nullptr;
            }
            if (decoder.getChannels() != 1)
            {
                log.push_back ("Sample File Channel Error: " + wavPath);
                return nullptr;
            }
            sample = std::make_shared<QRN_Sample>();
            sample->dataOffset = 0;
            sample->data = decoder.getData();
            // A sample taken from a WAV file starts at offset 0 and ends at its own length until a
            // bank layout places it.
            sample->dataEnd = static_cast<int32_t> (sample->data.size());
            sample->sampleRate = static_cast<int32_t> (decoder.getSampleRate());
            sample->bitsPerSample = decoder.getBitsPerSample();
            sample->setName (name);
            samples.push_back (sample);
        }

        const bool sixteenBit = sample->bitsPerSample == 16;
        const uint64_t frameBytes = sixteenBit ? 2 : 1;
        // Entry positions are frames: a 16-bit frame is 2 bytes and an 8-bit frame is 1. For
        // example, end frame 500 of a 16-bit sample is byte 1000.
        const uint64_t start = entry.startFrame.get() * frameBytes;
        const uint64_t loop = entry.loopStartFrame.get() * frameBytes;
        const uint64_t end = entry.endFrame.get() * frameBytes;
        // Positions past the sample would make the bank grow the sample to
        // them (up to 8 GiB) or wrap around in the 32-bit offsets.
        if (start > sample->data.size() || loop > sample->data.size() || end > sample->data.size())
        {
            log.push_back ("Sample Range Error: " + path);
            return nullptr;
        }

        record.setSample (sample);
        // sampleFormat 1 marks 8-bit and 0 marks 16-bit, matching how parse reads it back.
        record.parameters.setSampleFormat (sixteenBit ? 0 : 1);
        record.parameters.waveAddress.startOffset.set (static_cast<uint32_t> (start));
        record.parameters.waveAddress.loopOffset.set (static_cast<uint32_t> (loop));
        record.parameters.waveAddress.endOffset.set (static_cast<uint32_t> (end));
    }
    return block;
}
