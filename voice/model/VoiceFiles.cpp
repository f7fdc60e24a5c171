// Reading and writing the voice and kit files of a VoiceManager.
#include "shared/FileUtils.h"
#include "voice/model/InstrumentFile.h"
#include "voice/model/Md5.h"
#include "voice/model/VoiceFileFormat.h"
#include "voice/model/VoiceManager.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace VoiceFileFormat;

// --- Scrambling -----------------------------------------------------------------------

VoiceDataScrambler::VoiceDataScrambler (const uint8_t* key, size_t start)
{
    // 32-bit unsigned arithmetic: both key positions lie below start.
    const auto last = static_cast<uint32_t> (start - 1);
    // a holds the key bytes picked through the 31-entry table and b those picked through the
    // 11-entry table; each index is (start - 1) x entry / 255, which is at most start - 1 because
    // an entry is at most 255, so only bytes that are never scrambled are read.
    uint8_t a[31];
    uint8_t b[11];
    for (size_t k = 0; k < 31; ++k)
        a[k] = key[static_cast<uint32_t> (last * scrambleT31[k]) / 255];
    for (size_t k = 0; k < 11; ++k)
        b[k] = key[static_cast<uint32_t> (last * scrambleT11[k]) / 255];

    // (x + a) x s + b is x + (a + b) for s = 1, and (x ^ 0xFF) + (b - a + 1) for s = -1.
    for (size_t p = 0; p < period; ++p)
    {
        // Slot p combines a[p mod 31], b[p mod 11] and the sign S17[p mod 17]; because the period
        // is a multiple of 31, 11 and 17, taking a file position mod period yields the same three
        // indices as the position itself.
        const uint8_t av = a[p % 31];
        const uint8_t bv = b[p % 11];
        if (scrambleS17[p % 17] > 0)
        {
            mask[p] = 0;
            add[p] = static_cast<uint8_t> (av + bv);
        }
        else
        {
            mask[p] = 0xFF;
            // For s = -1, -(x + a) + b equals (x ^ 0xFF) + 1 + b - a; with x = 10, a = 3 and b =
            // 20 both forms give 7 modulo 256.
            add[p] = static_cast<uint8_t> (bv - av + 1);
        }
    }
}

void VoiceDataScrambler::scramble (uint8_t* data, size_t count, size_t position) const
{
    // The tables are indexed by file position, not by offset into data, so bytes scramble the same
    // whether handed over whole or in pieces.
    size_t p = position % period;
    while (count > 0)
    {
        // Each run stops at the end of the period and then wraps to slot 0; 10 bytes from position
        // 5795 are done as 2 at slots 5795..5796 and 8 from slot 0.
        const size_t n = std::min (count, period - p);
        for (size_t j = 0; j < n; ++j)
            data[j] = static_cast<uint8_t> ((data[j] ^ mask[p + j]) + add[p + j]);
        data += n;
        count -= n;
        p = 0;
    }
}

void VoiceDataScrambler::unscramble (uint8_t* data, size_t count, size_t position) const
{
    size_t p = position % period;
    while (count > 0)
    {
        const size_t n = std::min (count, period - p);
        for (size_t j = 0; j < n; ++j)
            data[j] = static_cast<uint8_t> ((data[j] - add[p + j]) ^ mask[p + j]);
        data += n;
        count -= n;
        p = 0;
    }
}

void scrambleVoiceData (uint8_t* bytes, size_t size, size_t start)
{
    if (bytes == nullptr || start == 0 || start >= size)
        return;
    // The key is read from the same buffer that is then changed in place, which works because
    // every key position lies below start.
    const VoiceDataScrambler scrambler (bytes, start);
    scrambler.scramble (bytes + start, size - start, start);
}

void unscrambleVoiceData (uint8_t* bytes, size_t size, size_t start)
{
    if (bytes == nullptr || start == 0 || start >= size)
        return;
    const VoiceDataScrambler scrambler (bytes, start);
    scrambler.unscramble (bytes + start, size - start, start);
}

// --- Assembling a file ---------------------------------------------------------------------

namespace
{
// Sample data is copied out of the pool in pieces of this size, each under
// its own hold of sampleMutex, so the render thread never waits long.
constexpr size_t poolPieceSize = 256 * 1024;

void appendU16 (std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back (static_cast<uint8_t> (v));
    out.push_back (static_cast<uint8_t> (v >> 8));
}

void appendU32 (std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back (static_cast<uint8_t> (v >> shift));
}

// A run of pool bytes to copy: where it starts in the sample pool, and how many bytes.
struct PoolPiece
{
    uint32_t poolOffset;
    uint32_t length;
};

// The file's sample section: the samples the records use, in ascending buffer order.
struct SamplePlan
{
    std::vector<VoiceSampleEntry> entries; // offsets counted from the start of the data
    // Pool ranges in the same order as entries, which emitFile copies one after another.
    std::vector<PoolPiece> pieces;
    // The sum of all lengths; each entry's offset is the running total before it.
    uint64_t dataSize = 0;
};

// Plans the section and renumbers the records' sample indices to positions in
// it; an index that names no stored sample is written as -1 (no sample), so
// the file stays readable.
SamplePlan planSampleSection (const std::vector<std::vector<VoiceSplitRecord>*>& recordLists,
                              const VoiceBuffer& buffer)
{
    const auto& samples = buffer.getSamples();
    // First pass marks which stored samples any record uses; negative or out-of-range indices mark
    // nothing.
    std::vector<uint8_t> used (samples.size(), 0);
    for (const auto* records : recordLists)
        for (const auto& record : *records)
            if (record.sampleIndex >= 0 && static_cast<size_t> (record.sampleIndex) < samples.size())
                used[static_cast<size_t> (record.sampleIndex)] = 1;

    SamplePlan plan;
    std::vector<int32_t> position (samples.size(), -1);
    // Second pass gives each used sample the next section position in buffer order: with samples
    // 0..3 and 1 and 3 used, they get positions 0 and 1 and offsets 0 and the length of sample 1.
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (used[i] == 0)
            continue;
        const SampleInfoUse& s = *samples[i];
        position[i] = static_cast<int32_t> (plan.entries.size());
        plan.entries.push_back ({static_cast<uint32_t> (plan.dataSize), s.byteLength, s.sampleRate, s.kind});
        plan.pieces.push_back ({s.poolOffset, s.byteLength});
        plan.dataSize += s.byteLength;
    }

    // Third pass rewrites the records in place: a valid index becomes its position, an index past
    // the stored samples becomes -1, and negative indices stay as they are.
    for (auto* records : recordLists)
        for (auto& record : *records)
            if (record.sampleIndex >= 0)
                record.sampleIndex = static_cast<size_t> (record.sampleIndex) < samples.size()
                                         ? position[static_cast<size_t> (record.sampleIndex)]
                                         : -1;
    return plan;
}

// Instrument header, sample entries, tag, parameter block and sample-index table.
void appendEmbeddedImage (std::vector<uint8_t>& out, const std::vector<VoiceSplitRecord>& records,
                          const std::vector<VoiceSampleEntry>& entries, uint8_t repeat)
{
    // The header is zero-filled to its fixed size; only the two tags and the record count at byte
    // 138 are written into it.
    const size_t headerStart = out.size();
    out.resize (headerStart + QRN_R8i_Header::headerSize, 0);
    std::memcpy (out.data() + headerStart, "R8SH", 4);
    std::memcpy (out.data() + headerStart + 4, "TIRVOS", 6);
    writeU16LE (out.data() + headerStart + 138, static_cast<uint16_t> (records.size()));

    // One sample entry per record, in record order, right after the header.
    for (const auto& record : records)
        out.insert (out.end(), record.sampleEntry.bytes(), record.sampleEntry.bytes() + R8iSampleEntry::byteSize);
    out.insert (out.end(), {'R', '8', 'P', 'P'});

    // A record whose sample is neither 8- nor 16-bit is left out of a played
    // image; a file keeps it, without a sample, so that its block still holds
    // one record per sample entry and the file reads back.
    const auto unplayable = [&entries] (const VoiceSplitRecord& r)
    {
        if (r.sampleIndex < 0 || static_cast<size_t> (r.sampleIndex) >= entries.size())
            return false;
        // The low byte of the entry's kind is read as the sample width in bits.
        const uint32_t width = entries[static_cast<size_t> (r.sampleIndex)].kind & 0xFF;
        return width != 8 && width != 16;
    };
    std::vector<VoiceSplitRecord> kept;
    // The copy is made only when some record is unplayable; otherwise the block is built straight
    // from records.
    if (std::any_of (records.begin(), records.end(), unplayable))
    {
        kept = records;
        for (auto& r : kept)
            if (unplayable (r))
                r.sampleIndex = -1;
    }
    QRN_Parameter_R8 block = recordsToParameterBlock (kept.empty() ? records : kept, entries, repeat);
    const auto image = block.writeImage (0);
    out.insert (out.end(), image.begin(), image.end());

    // The index table uses the original records, so an unplayable record's sample stays named
    // here; -1 is written as 0xFFFFFFFF, which the reader's top-bit test keeps negative.
    for (const auto& record : records)
        appendU32 (out, static_cast<uint32_t> (record.sampleIndex));
}

// Leading records taken from a sound bank (the variant kinds store their count).
uint16_t bankCountOf (const std::vector<VoiceSplitRecord>& records)
{
    uint16_t count = 0;
    // Counting stops at the first record that is not from a bank: flags 1, 1, 0, 1 give 2, and the
    // reader then marks only the first 2 records again.
    while (count < records.size() && records[count].fromBank != 0)
        ++count;
    return count;
}

// A whole file: the bytes before the sample data in memory, the sample data
// as pieces of the pool.
struct FileLayout
{
    std::vector<uint8_t> head;
    size_t sectionOffset = 0;
    // Set for the variant kinds; emitFile then scrambles everything from sectionOffset on.
    bool scrambled = false;
    std::vector<PoolPiece> pieces;
    uint64_t dataSize = 0;

    uint64_t totalSize() const { return head.size() + dataSize; }
};

FileLayout assemble (const char* magic, uint8_t kindFlag, const VoiceCommonBlock& block,
                     const std::vector<uint8_t>& body, SamplePlan section, bool variant)
{
    FileLayout layout;
    // The section follows the 102 bytes of header, offset word and common block, plus the body; a
    // 500-byte body with 3 samples gives offset 602 and a 654-byte head (602 + 4 + 3 x 16).
    layout.sectionOffset = bodyAt + body.size();
    auto& head = layout.head;
    head.assign (layout.sectionOffset + 4 + sampleEntrySize * section.entries.size(), 0);
    uint8_t* out = head.data();
    std::memcpy (out, magic, 4);
    std::memcpy (out + 4, version, 4);
    out[kindFlagAt] = kindFlag;
    writeU32LE (out + sectionOffsetAt, static_cast<uint32_t> (layout.sectionOffset));
    std::memcpy (out + commonAt, block.bytes.data(), VoiceCommonBlock::byteSize);
    if (!body.empty())
        std::memcpy (out + bodyAt, body.data(), body.size());

    uint8_t* entry = out + layout.sectionOffset;
    // The section opens with the sample count, followed by one 16-byte entry per sample.
    writeU32LE (entry, static_cast<uint32_t> (section.entries.size()));
    entry += 4;
    for (const auto& e : section.entries)
    {
        writeU32LE (entry, e.offset);
        writeU32LE (entry + 4, e.byteLength);
        writeU32LE (entry + 8, e.sampleRate);
        writeU32LE (entry + 12, e.kind);
        entry += sampleEntrySize;
    }
    layout.scrambled = variant;
    layout.pieces = std::move (section.pieces);
    layout.dataSize = section.dataSize;
    return layout;
}

FileLayout layoutVoice (const R8iInfoUse& splits, const VoiceCommonBlock& block, bool variant,
                        const VoiceBuffer& buffer)
{
    auto records = gatherSplitRecords (splits, false);
    SamplePlan section = planSampleSection ({&records}, buffer);

    std::vector<uint8_t> body;
    // Only the variant kinds put the bank-record count in front of the image; the reader expects
    // it exactly when reading a variant file.
    if (variant)
        appendU16 (body, bankCountOf (records));
    appendEmbeddedImage (body, records, section.entries, splits.repeat);

    // The kind flag is 1 when the group byte is the drum group, which adjustedVoiceCommon reads
    // back on load.
    const uint8_t drumGroup = block[VoiceCommonBlock::voiceGroup] == VoiceCommonBlock::drumGroup ? 1 : 0;
    return assemble (variant ? vpiMagic : voiMagic, drumGroup, block, body, std::move (section), variant);
}

struct KitKey
{
    int key;
    std::vector<VoiceSplitRecord> records;
    uint8_t repeat;
    uint8_t exclusiveGroup;
};

FileLayout layoutKit (const std::array<std::shared_ptr<DrumNoteDataUse>, VoiceManager::keyCount>& drumNotes,
                      const VoiceCommonBlock& block, bool variant, const VoiceBuffer& buffer)
{
    // The keys with at least one split, ascending.
    std::vector<KitKey> keys;
    // Keys without any split are left out of the file.
    for (int key = 0; key < VoiceManager::keyCount; ++key)
    {
        const DrumNoteDataUse& note = *drumNotes[static_cast<size_t> (key)];
        if (note.splits->hasAnySplit())
            keys.push_back ({key, gatherSplitRecords (*note.splits, false), note.splits->repeat, note.exclusiveGroup});
    }

    // All keys share one section, so a sample used by several keys is stored once.
    std::vector<std::vector<VoiceSplitRecord>*> lists;
    for (auto& key : keys)
        lists.push_back (&key.records);
    SamplePlan section = planSampleSection (lists, buffer);

    std::vector<uint8_t> table;
    std::vector<uint8_t> data;
    // Table layout: one count byte, then per key its key byte and a u32 offset of its data counted
    // from the table's end; three keys make a 16-byte table.
    table.push_back (static_cast<uint8_t> (keys.size()));
    for (const auto& key : keys)
    {
        table.push_back (static_cast<uint8_t> (key.key));
        appendU32 (table, static_cast<uint32_t> (data.size()));
        if (variant)
            appendU16 (data, bankCountOf (key.records));
        appendEmbeddedImage (data, key.records, section.entries, key.repeat);
        // The exclusive-group byte follows each key's image; the reader takes it from where its
        // image parse stops.
        data.push_back (key.exclusiveGroup);
    }
    table.insert (table.end(), data.begin(), data.end());
    return assemble (variant ? kptMagic : kitMagic, 0, block, table, std::move (section), variant);
}

// Hands the file's bytes to emit (pointer, count) in order, scrambling the
// sample section of the variant kinds on the way. Stops when emit returns
// false; returns whether every byte was handed over.
template <typename Emit>
bool emitFile (const FileLayout& layout, const VoiceBuffer& buffer, Emit&& emit)
{
    const auto& head = layout.head;
    // For the variant kinds only the bytes before sectionOffset go out unchanged; the sample count
    // and entries at the end of the head are scrambled along with the data.
    const size_t plainEnd = layout.scrambled ? std::min (layout.sectionOffset, head.size()) : head.size();
    std::optional<VoiceDataScrambler> scrambler;
    if (layout.scrambled)
        scrambler.emplace (head.data(), layout.sectionOffset);

    if (!emit (head.data(), plainEnd))
        return false;

    // No bigger than what is left to hand over: a small document (each
    // isModified) does not clear a whole piece.
    std::vector<uint8_t> piece (static_cast<size_t> (std::min<uint64_t> (poolPieceSize, layout.totalSize() - plainEnd)));
    uint64_t position = plainEnd;
    // pass scrambles a filled piece at its file position, advances the position and hands the
    // piece on; a false result from emit stops the whole output.
    const auto pass = [&] (size_t n)
    {
        if (scrambler)
            scrambler->scramble (piece.data(), n, static_cast<size_t> (position));
        position += n;
        return emit (piece.data(), n);
    };

    // The rest of the head goes through the piece buffer so that it is scrambled at the right
    // positions, just like the samples.
    for (size_t at = plainEnd; at < head.size();)
    {
        const size_t n = std::min (poolPieceSize, head.size() - at);
        std::memcpy (piece.data(), head.data() + at, n);
        if (!pass (n))
            return false;
        at += n;
    }

    for (const auto& sample : layout.pieces)
    {
        for (uint64_t done = 0; done < sample.length;)
        {
            const size_t n = static_cast<size_t> (std::min<uint64_t> (poolPieceSize, sample.length - done));
            const uint64_t from = uint64_t (sample.poolOffset) + done;
            {
                // The pool lock is held only while one piece is copied, and it is released before
                // scrambling and emitting.
                const VoiceBuffer::SampleAccess access (buffer);
                // Bytes past the pool's used end go out as zeros, so the output has the length the
                // sample entries state.
                const uint64_t available = from < access.poolUsed() ? access.poolUsed() - from : 0;
                const size_t copied = static_cast<size_t> (std::min<uint64_t> (n, available));
                if (copied > 0)
                    std::memcpy (piece.data(), access.pool() + from, copied);
                std::fill (piece.begin() + static_cast<std::ptrdiff_t> (copied),
                           piece.begin() + static_cast<std::ptrdiff_t> (n), uint8_t (0));
            }
            if (!pass (n))
                return false;
            done += n;
        }
    }
    return true;
}

std::vector<uint8_t> bytesOf (const FileLayout& layout, const VoiceBuffer& buffer)
{
    std::vector<uint8_t> bytes;
    // Reserves the whole size up front; this emit never returns false, so the result is the
    // complete file.
    bytes.reserve (static_cast<size_t> (layout.totalSize()));
    emitFile (layout, buffer,
              [&bytes] (const uint8_t* p, size_t n)
              {
                  bytes.insert (bytes.end(), p, p + n);
                  return true;
              });
    return bytes;
}

std::string digestOf (const FileLayout& layout, const VoiceBuffer& buffer)
{
    // The digest of the bytes a save would write now, computed without keeping those bytes.
    Md5 md5;
    emitFile (layout, buffer,
              [&md5] (const uint8_t* p, size_t n)
              {
                  md5.update (p, n);
                  return true;
              });
    return md5.hexDigest();
}

// Streams the file through a temporary file beside the target; md5, when
// given, receives every byte written.
bool saveLayout (const FileLayout& layout, const VoiceBuffer& buffer, const juce::String& path, Md5* md5)
{
    // saveToFile reads the digest only after a successful save, so bytes fed in before a failed
    // write never reach savedDigest.
    return writeFileStreamed (path,
                              [&] (const FileChunkWriter& write)
                              {
                                  return emitFile (layout, buffer,
                                                   [&] (const uint8_t* p, size_t n)
                                                   {
                                                       if (md5 != nullptr)
                                                           md5->update (p, n);
                                                       return write (p, n);
                                                   });
                              });
}

FileLayout layoutDocument (const VoiceManager& voice)
{
    // A kit writes all its drum notes; a voice writes its current split set.
    if (voice.isDrumKit != 0)
        return layoutKit (voice.drumNotes, voice.common, voice.isVariant != 0, *voice.buffer);
    return layoutVoice (*voice.currentSplits(), voice.common, voice.isVariant != 0, *voice.buffer);
}
} // namespace

// --- Writing ------------------------------------------------------------------------------

std::vector<uint8_t> VoiceManager::writeVoice (const R8iInfoUse& splits, const VoiceCommonBlock& block,
                                               bool variant) const
{
    return bytesOf (layoutVoice (splits, block, variant, *buffer), *buffer);
}

std::vector<uint8_t> VoiceManager::writeKitFile (const VoiceCommonBlock& block, bool variant) const
{
    return bytesOf (layoutKit (drumNotes, block, variant, *buffer), *buffer);
}

std::vector<uint8_t> VoiceManager::writeVoi (const R8iInfoUse& splits, const VoiceCommonBlock& block) const
{
    return writeVoice (splits, block, false);
}

std::vector<uint8_t> VoiceManager::writeVpi (const R8iInfoUse& splits, const VoiceCommonBlock& block) const
{
    return writeVoice (splits, block, true);
}

std::vector<uint8_t> VoiceManager::writeKit (const VoiceCommonBlock& block) const
{
    return writeKitFile (block, false);
}

std::vector<uint8_t> VoiceManager::writeKpt (const VoiceCommonBlock& block) const
{
    return writeKitFile (block, true);
}

std::vector<uint8_t> VoiceManager::serialize() const { return bytesOf (layoutDocument (*this), *buffer); }

// Modified means the bytes a save would write now differ in MD5 from those of the last saveToFile;
// writeToFile leaves savedDigest as it is.
bool VoiceManager::isModified() const { return digestOf (layoutDocument (*this), *buffer) != savedDigest; }

bool VoiceManager::saveToFile (const juce::String& path)
{
    Md5 md5;
    if (!saveLayout (layoutDocument (*this), *buffer, path, &md5))
        return false;
    // The digest comes from the bytes just streamed, so isModified is false right after a save.
    savedDigest = md5.hexDigest();
    return true;
}

bool VoiceManager::writeToFile (const juce::String& path) const
{
    return saveLayout (layoutDocument (*this), *buffer, path, nullptr);
}

bool VoiceManager::saveDrumNoteAsVoice (int key, const juce::String& path) const
{
    if (key < 0 || key >= keyCount)
        return false;
    // One key of a kit, saved as a voice file with the kit's common block and the document's
    // variant flag.
    const auto layout = layoutVoice (*drumNotes[static_cast<size_t> (key)]->splits, common, isVariant != 0, *buffer);
    return saveLayout (layout, *buffer, path, nullptr);
}

// --- Reading ------------------------------------------------------------------------------

namespace
{
// Records of one element slot in key order; false when a record's range
// overlaps a neighbour's.
bool insertRecordByKey (std::vector<VoiceSplitRecord>& slot, const VoiceSplitRecord& record)
{
    // Bit 7 of keyLow carries the repeat flag, so both ends are masked to 0..127.
    const int low = record.head.keyLow & 0x7F;
    const int high = record.head.keyHigh & 0x7F;
    // Finds the first record whose low key is above low; the new record goes before it.
    const auto at = std::upper_bound (slot.begin(), slot.end(), low,
                                      [] (int value, const VoiceSplitRecord& r) { return value < (r.head.keyLow & 0x7F); });
    // Ranges may touch but not overlap: after 0..60, a record 60..70 fits and 59..70 is refused.
    if (at != slot.begin() && low < ((at - 1)->head.keyHigh & 0x7F))
        return false;
    if (at != slot.end() && (at->head.keyLow & 0x7F) < high)
        return false;
    slot.insert (at, record);
    return true;
}

bool sameRange (const VoiceSplitRecord& a, const VoiceSplitRecord& b)
{
    return (a.head.keyLow & 0x7F) == (b.head.keyLow & 0x7F) && (a.head.keyHigh & 0x7F) == (b.head.keyHigh & 0x7F);
}

// The section must start inside the file with room for its count.
bool sectionInside (uint32_t offset, size_t size)
{
    // Computed in 64 bits so that an offset near 4 GB does not wrap.
    return uint64_t (offset) + 4 <= size;
}

// Loads the sample section into the buffer and returns the bytes to parse the
// rest from: the variant kinds are read from an unscrambled copy kept in
// plain, so the caller's bytes stay as they are. Null when the section is bad.
const uint8_t* loadSampleSection (VoiceBuffer& buffer, const uint8_t* bytes, size_t size, uint32_t offset, bool variant,
                                  bool reuseSamples, std::vector<uint8_t>& plain, std::vector<int32_t>& map)
{
    const uint8_t* data = bytes;
    if (variant)
    {
        // The whole file is copied, because unscrambling needs the key bytes before offset.
        plain.assign (bytes, bytes + size);
        unscrambleVoiceData (plain, offset);
        data = plain.data();
    }
    // The offset is checked after unscrambling; unscrambleVoiceData does nothing when the offset
    // is at or past the size.
    if (!sectionInside (offset, size) || !buffer.loadSamplesFromBytes (data, size, offset, size - offset, map, reuseSamples))
        return nullptr;
    return data;
}

// The common block as a model of this kind takes it from a voice file.
VoiceCommonBlock adjustedVoiceCommon (const uint8_t* bytes, bool kitModel, bool plainVoi)
{
    VoiceCommonBlock block;
    std::memcpy (block.bytes.data(), bytes + commonAt, VoiceCommonBlock::byteSize);
    const uint8_t kindFlag = bytes[kindFlagAt];
    // The model's kind wins over the file's: a kit model forces the kit MSB and, for a file
    // flagged non-drum, the drum group; a voice model forces the voice MSB and, for a file flagged
    // drum, the general group.
    if (kitModel)
    {
        block[VoiceCommonBlock::bankMsb] = VoiceCommonBlock::kitBankMsb;
        if (kindFlag == 0)
            block[VoiceCommonBlock::voiceGroup] = VoiceCommonBlock::drumGroup;
    }
    else
    {
        block[VoiceCommonBlock::bankMsb] = VoiceCommonBlock::voiceBankMsb;
        if (kindFlag == 1)
            block[VoiceCommonBlock::voiceGroup] = VoiceCommonBlock::generalGroup;
    }
    // In a plain .voi file, a group byte of 9 is taken as 8.
    if (plainVoi && block[VoiceCommonBlock::voiceGroup] == 9)
        block[VoiceCommonBlock::voiceGroup] = VoiceCommonBlock::generalGroup;
    return block;
}
} // namespace

std::shared_ptr<R8iInfoUse> VoiceManager::parseInstrumentImage (int bankCount, const uint8_t* bytes,
                                                                size_t& position, size_t remaining,
                                                                const std::vector<int32_t>& map) const
{
    if (bytes == nullptr)
        return nullptr;
    const uint8_t* start = bytes + position;
    R8iInstrumentImage image;
    if (readInstrumentImage (start, remaining, image) != R8iReadStatus::ok)
        return nullptr;
    const auto& entries = image.header.entries();
    // One parameter record is required per sample entry; otherwise the image is refused.
    const auto& parameters = image.parameters->records;
    if (entries.size() != parameters.size())
        return nullptr;

    // The records with their sample indices.
    ByteReader in (start, remaining, image.endPosition);
    std::vector<VoiceSplitRecord> records (entries.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        VoiceSplitRecord& r = records[i];
        r.sampleEntry = entries[i];
        r.head = parameters[i].head;
        r.parameters = parameters[i].parameters;
        // The first bankCount records are marked as from a bank, mirroring bankCountOf on the
        // write side.
        r.fromBank = static_cast<int> (i) < bankCount ? 1 : 0;
        uint32_t index = 0;
        if (!in.readU32 (index))
            return nullptr;
        // With the top bit clear, the value is a file sample number mapped to a buffer index; with
        // it set, the value is kept as a negative index, so 0xFFFFFFFF gives -1.
        if ((index & 0x80000000u) == 0)
        {
            if (index >= map.size())
                return nullptr;
            r.sampleIndex = map[index];
        }
        else
        {
            r.sampleIndex = static_cast<int32_t> (index);
        }
    }

    auto result = std::make_shared<R8iInfoUse>();
    // Repeat is 1 when bit 7 of the first record's keyLow is clear, and also when there are no
    // records.
    result->repeat = records.empty() || records.front().head.keyLow < 128 ? 1 : 0;

    // Element slots 1..80 (index 0..79), each in key order.
    std::array<std::vector<VoiceSplitRecord>, 80> slots;
    for (const auto& r : records)
    {
        const int number = r.sampleEntry.elementNumber;
        // An element number of 0 or above 80 puts the record into no layer.
        if (number == 0 || number > 80)
            continue;
        // Overlapping ranges in one slot fail the whole image.
        if (!insertRecordByKey (slots[static_cast<size_t> (number - 1)], r))
            return nullptr;
    }

    // Layer k: the records of slot 2k + 1, each paired with the record of
    // slot 2k + 2 that has the same range (the second channel of a stereo pair).
    for (size_t k = 0; k < static_cast<size_t> (R8iInfoUse::layerCount); ++k)
    {
        const auto& firsts = slots[2 * k];
        const auto& seconds = slots[2 * k + 1];
        // scan moves past each paired second record, so each second is used at most once; since
        // seconds are in key order, the search stops once one starts above the first record's low
        // key.
        size_t scan = 0;
        for (const auto& r : firsts)
        {
            auto group = std::make_shared<SplitGroup> (static_cast<uint8_t> (k), r.fromBank);
            group->records.push_back (r);
            for (size_t j = scan; j < seconds.size(); ++j)
            {
                const auto& s = seconds[j];
                if (sameRange (s, r))
                {
                    // Both channels of a pair must agree on fromBank, or the image is refused.
                    if (s.fromBank != group->fromBank)
                        return nullptr;
                    group->records.push_back (s);
                    scan = j + 1;
                    break;
                }
                if ((s.head.keyLow & 0x7F) > (r.head.keyLow & 0x7F))
                    break;
            }
            // An envelope flagged off in the first record's parameters is reset on the group:
            // index 0 for peg, 1 for feg, 2 for aeg.
            if (!r.parameters.pegOn())
                group->resetEnvelope (isDrumKit != 0, 0);
            if (!r.parameters.fegOn())
                group->resetEnvelope (isDrumKit != 0, 1);
            if (!r.parameters.aegOn())
                group->resetEnvelope (isDrumKit != 0, 2);
            result->layers[k].push_back (std::move (group));
        }
    }

    // position advances by what the image and index table used, which readKit relies on to find
    // the exclusive-group byte.
    position += in.position();
    return result;
}

int VoiceManager::readVoice (const uint8_t* bytes, size_t size, bool variant, bool readCommon, bool reuseSamples)
{
    if (bytes == nullptr || size < headerSize || std::memcmp (bytes, variant ? vpiMagic : voiMagic, 4) != 0)
        return readFailed;
    if (size < headerSize + 4)
        return readFailed;
    // The offset is read once 36 bytes are known to exist; the common block needs the full 102
    // bytes, which are checked next.
    const uint32_t offset = readU32LE (bytes + sectionOffsetAt);
    if (size < bodyAt)
        return readFailed;

    // The block is prepared here but stored only after the whole file has parsed.
    const VoiceCommonBlock block = adjustedVoiceCommon (bytes, isDrumKit != 0, !variant);

    std::vector<uint8_t> plain;
    std::vector<int32_t> map;
    // For .vpi files, data points into plain, which must outlive every read below.
    const uint8_t* data = loadSampleSection (*buffer, bytes, size, offset, variant, reuseSamples, plain, map);
    if (data == nullptr)
        return readFailed;

    int bankCount = 0;
    size_t position = bodyAt;
    if (variant)
    {
        if (size < bodyAt + 2)
            return readFailed;
        // The bank count sits right after the common block, before the image.
        bankCount = readU16LE (data + bodyAt);
        position = bodyAt + 2;
    }
    auto splits = parseInstrumentImage (bankCount, data, position, size - position, map);
    if (splits == nullptr)
        return readFailed;
    // A kit model accepts a voice only if isValidDrumNoteSplits passes; otherwise the result is
    // readNotDrumKey rather than readFailed.
    if (isDrumKit != 0 && !isValidDrumNoteSplits (*splits))
        return readNotDrumKey;

    // The splits and the common block change only here, after every check has passed.
    voiceSplits = std::move (splits);
    if (readCommon)
        common = block;
    return readOk;
}

bool VoiceManager::readKit (const uint8_t* bytes, size_t size, bool variant, bool reuseSamples)
{
    if (bytes == nullptr || size < headerSize || std::memcmp (bytes, variant ? kptMagic : kitMagic, 4) != 0)
        return false;
    if (size < headerSize + 4)
        return false;
    const uint32_t offset = readU32LE (bytes + sectionOffsetAt);
    if (size < bodyAt)
        return false;

    VoiceCommonBlock block;
    std::memcpy (block.bytes.data(), bytes + commonAt, VoiceCommonBlock::byteSize);
    // A kit file's common block is taken as stored except for the bank MSB; unlike readVoice,
    // there is no readCommon choice.
    block[VoiceCommonBlock::bankMsb] = VoiceCommonBlock::kitBankMsb;

    std::vector<uint8_t> plain;
    std::vector<int32_t> map;
    const uint8_t* data = loadSampleSection (*buffer, bytes, size, offset, variant, reuseSamples, plain, map);
    if (data == nullptr)
        return false;

    if (size < bodyAt + 1)
        return false;
    // Key table: a count byte at 102, then 5 bytes per key; with 3 keys, the key data starts at
    // 118.
    const size_t keyCountInFile = data[bodyAt];
    const size_t tableEnd = bodyAt + 1 + 5 * keyCountInFile;
    if (tableEnd > size)
        return false;

    // Works on a copy of drumNotes, so a failing key leaves the model's notes as they were; keys
    // not in the file keep their current notes.
    auto notes = drumNotes;
    for (size_t i = 0; i < keyCountInFile; ++i)
    {
        const uint8_t* entry = data + bodyAt + 1 + 5 * i;
        const int key = entry[0];
        if (key >= keyCount)
            return false;
        if (key == 0)
            continue;
        // Offsets count from the table's end, matching layoutKit, which appends the key data right
        // after the table.
        const uint64_t keyData = uint64_t (tableEnd) + readU32LE (entry + 1);
        if (keyData > size)
            return false;
        size_t position = static_cast<size_t> (keyData);
        int bankCount = 0;
        if (variant)
        {
            if (position + 2 > size)
                return false;
            bankCount = readU16LE (data + position);
            position += 2;
        }
        auto splits = parseInstrumentImage (bankCount, data, position, size - position, map);
        // position must still be inside the file for the exclusive-group byte that follows the
        // image.
        if (splits == nullptr || !isValidDrumNoteSplits (*splits) || position >= size)
            return false;
        auto note = std::make_shared<DrumNoteDataUse>();
        note->splits = std::move (splits);
        note->exclusiveGroup = data[position];
        notes[static_cast<size_t> (key)] = std::move (note);
    }

    common = block;
    drumNotes = std::move (notes);
    return true;
}

int VoiceManager::readVoiFromBytes (const uint8_t* bytes, size_t size, bool readCommon, bool reuseSamples)
{
    return readVoice (bytes, size, false, readCommon, reuseSamples);
}

int VoiceManager::readVpiFromBytes (const uint8_t* bytes, size_t size, bool readCommon, bool reuseSamples)
{
    return readVoice (bytes, size, true, readCommon, reuseSamples);
}

bool VoiceManager::readKitFromBytes (const uint8_t* bytes, size_t size, bool reuseSamples)
{
    return readKit (bytes, size, false, reuseSamples);
}

bool VoiceManager::readKptFromBytes (const uint8_t* bytes, size_t size, bool reuseSamples)
{
    return readKit (bytes, size, true, reuseSamples);
}

// --- Why a file does not open -------------------------------------------------------------

VoiceFileProblem findVoiceFileProblem (const juce::String& path)
{
    const auto extension = fileForPath (path).getFileExtension().toLowerCase();
    // The extension picks the magic to compare; an unknown extension is reported as notThisKind
    // once the file has been read.
    const char* magic = extension == ".voi"   ? voiMagic
                        : extension == ".vpi" ? vpiMagic
                        : extension == ".kit" ? kitMagic
                        : extension == ".kpt" ? kptMagic
                                              : nullptr;
    auto bytes = readFileBytes (path);
    if (bytes.empty())
        return VoiceFileProblem::unreadable;
    // Comparing only the bytes present lets a matching 2-byte prefix be reported as cutShort
    // rather than the wrong kind.
    if (magic == nullptr || std::memcmp (bytes.data(), magic, std::min<size_t> (4, bytes.size())) != 0)
        return VoiceFileProblem::notThisKind;
    if (bytes.size() < 4)
        return VoiceFileProblem::cutShort;

    // "V01" and a zero byte; a later writer counts up.
    if (bytes.size() >= 8 && bytes[4] == 'V' && juce::CharacterFunctions::isDigit ((char) bytes[5])
        && juce::CharacterFunctions::isDigit ((char) bytes[6]) && bytes[7] == 0
        && (bytes[5] - '0') * 10 + (bytes[6] - '0') > 1)
        return VoiceFileProblem::newerVersion;

    // The sample section ends the file: a file cut short loses it first.
    if (bytes.size() < bodyAt)
        return VoiceFileProblem::cutShort;
    const uint32_t offset = readU32LE (bytes.data() + sectionOffsetAt);
    if (uint64_t (offset) + 4 > bytes.size())
        return VoiceFileProblem::cutShort;
    // In the variant kinds the sample count and entries are scrambled like the data, so they are
    // undone first, keyed by the bytes before offset.
    if (extension == ".vpi" || extension == ".kpt")
        unscrambleVoiceData (bytes, offset);
    const uint32_t count = readU32LE (bytes.data() + offset);
    const uint64_t tableEnd = uint64_t (offset) + 4 + uint64_t (count) * sampleEntrySize;
    if (tableEnd > bytes.size())
        return VoiceFileProblem::cutShort;
    for (uint32_t j = 0; j < count; ++j)
    {
        const uint8_t* entry = bytes.data() + offset + 4 + size_t (j) * sampleEntrySize;
        // Each entry's offset and length count from the table's end; any sample reaching past the
        // file means cutShort.
        if (tableEnd + readU32LE (entry) + readU32LE (entry + 4) > bytes.size())
            return VoiceFileProblem::cutShort;
    }
    // A file that passes every check here but still did not open is reported as damaged.
    return VoiceFileProblem::damaged;
}
