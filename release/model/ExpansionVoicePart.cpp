/*
 * Builds the voice half of an expansion export from packs loaded into one shared sample buffer.
 * RefPackInfo::buildExpansionPack reads a pack's voice files, then its kit files, from a
 * FileReadAhead and adds each through Pack::addVoice or addKit. buildExpansionSoundBank then turns
 * all packs into one sound bank whose samples borrow the buffer's pool. voiceInfoEntries,
 * nameTableSources and buildNameTableData each walk the contents in key order, voices before kits
 * within a pack, so table entries, names and value lists stay index-aligned. buildNameTableData
 * also opens each style for its tempo before writeNameTableFile lays out the four blocks.
 */
#include "release/model/ExpansionVoicePart.h"

#include "release/model/FileReadAhead.h"
#include "release/model/RefPackInfo.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/LanguageManager.h"
#include "style/model/StyleData.h"
#include "voice/model/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>

// --- Pack ------------------------------------------------------------------------

namespace
{
// Samples of an export start on 32-byte boundaries, as in the editor's own buffer.
constexpr uint32_t exportSampleAlignment = 32;

// Every voice and kit of one call goes into the same buffer, so the sample indices their splits
// hold count across all packs of that buffer.
std::unique_ptr<VoiceManager> makeVoiceManager (bool drumKit, bool variant, const std::shared_ptr<VoiceBuffer>& buffer)
{
    // clearSamples false: the buffer holds the samples of every pack read so far.
    return std::make_unique<VoiceManager> (drumKit, variant, false, buffer);
}
} // namespace

// With no buffer given, the pack gets its own buffer. buildExpansionSoundBank refuses to join such
// a pack with packs on another buffer.
Pack::Pack (std::shared_ptr<VoiceBuffer> buffer)
{
    voiceData.buffer = buffer != nullptr ? std::move (buffer) : std::make_shared<VoiceBuffer> (exportSampleAlignment);
}

// Forwards to the pointer-and-size overload; the vector must stay alive for the call.
bool Pack::addVoice (const std::vector<uint8_t>& bytes, bool variant, int program)
{
    return addVoice (bytes.data(), bytes.size(), variant, program);
}

bool Pack::addKit (const std::vector<uint8_t>& bytes, bool variant, int program)
{
    return addKit (bytes.data(), bytes.size(), variant, program);
}

// A variant voice is read with the VPI reader, otherwise with the VOI reader. Anything but readOk
// leaves voices unchanged and returns false.
bool Pack::addVoice (const uint8_t* bytes, size_t size, bool variant, int program)
{
    auto voice = makeVoiceManager (false, variant, voiceData.buffer);
    const int result = variant ? voice->readVpiFromBytes (bytes, size, true, false)
                               : voice->readVoiFromBytes (bytes, size, true, false);
    if (result != VoiceManager::readOk)
        return false;
    // Byte 4 of the common block holds the program number. addVoices and addKits pass it to the
    // bank, and nameTableSources copies it into list 5.
    voice->common[4] = static_cast<uint8_t> (program);
    voiceData.voices.push_back (std::move (voice));
    return true;
}

// A kit is kept only if it read and at least one key has a split. addKits can therefore rely on
// every stored kit having a key range.
bool Pack::addKit (const uint8_t* bytes, size_t size, bool variant, int program)
{
    auto kit = makeVoiceManager (true, variant, voiceData.buffer);
    const bool read = variant ? kit->readKptFromBytes (bytes, size, false) : kit->readKitFromBytes (bytes, size, false);
    int lowest = 0, highest = 0;
    if (! read || ! usedDrumKeyRange (*kit, lowest, highest))
        return false;
    kit->common[4] = static_cast<uint8_t> (program);
    voiceData.kits.push_back (std::move (kit));
    return true;
}

// Scans keys 1 to keyCount-1, so key 0 is never counted. For example, splits on keys 36, 38 and 42
// give lowest 36 and highest 42. With none, both stay -1 and the result is false.
bool usedDrumKeyRange (const VoiceManager& kit, int& lowest, int& highest)
{
    lowest = highest = -1;
    for (int key = 1; key < VoiceManager::keyCount; ++key)
    {
        const auto& note = kit.drumNotes[(size_t) key];
        if (note == nullptr || note->splits == nullptr || ! note->splits->hasAnySplit())
            continue;
        if (lowest < 0)
            lowest = key;
        highest = key;
    }
    return lowest >= 0;
}

// Voices come first and kits second, the same order addEntries takes files from the read-ahead. A
// shared FileReadAhead therefore needs each pack's paths in this order, pack after pack.
std::vector<juce::String> RefPackInfo::expansionFilePaths() const
{
    std::vector<juce::String> paths;
    for (const auto* group : { voices.get(), kits.get() })
        if (group != nullptr)
            for (const auto& entry : group->getFiles())
                paths.push_back (entry->getPath());
    return paths;
}

// Null on the first voice or kit that is refused, with that entry appended to failed. Null with
// failed untouched when an exception escapes.
std::shared_ptr<Pack> RefPackInfo::buildExpansionPack (std::shared_ptr<VoiceBuffer> buffer,
                                                        std::vector<std::shared_ptr<RefFileInfoBase>>& failed,
                                                        FileReadAhead* files) const
{
    try
    {
        std::unique_ptr<FileReadAhead> ownFiles;
        // Without a shared reader, the pack reads only its own files on a reader it owns for this
        // call.
        if (files == nullptr)
        {
            ownFiles = std::make_unique<FileReadAhead> (expansionFilePaths());
            files = ownFiles.get();
        }
        auto pack = std::make_shared<Pack> (std::move (buffer));
        pack->name = name;

        // Each entry takes exactly one file from files->next(). After a failure the rest of the
        // group is not taken, so a shared reader is out of step for later packs.
        const auto addEntries = [&] (const RefVoiceFileGroup& group, bool kits) {
            for (const auto& entry : group.getFiles())
            {
                const auto bytes = files->next();
                const auto extension = entry->getExtension();
                const bool added = kits ? pack->addKit (bytes.data, bytes.length, extension == ContentFileExtensions::Kpt, entry->getProgram())
                                        : pack->addVoice (bytes.data, bytes.length, extension == ContentFileExtensions::Vpi, entry->getProgram());
                if (! added)
                {
                    failed.push_back (entry);
                    return false;
                }
                (kits ? pack->voiceData.kitNames : pack->voiceData.voiceNames).push_back (entry->getName());
            }
            return true;
        };
        if (voices != nullptr && ! addEntries (*voices, false))
            return nullptr;
        if (kits != nullptr && ! addEntries (*kits, true))
            return nullptr;

        // Music files are only listed by name and path here. Styles are opened later, in
        // buildNameTableData.
        for (int kind = 0; kind < musicFileKindCount; ++kind)
            if (const auto group = getCommonGroup (kind))
                for (const auto& entry : group->getFiles())
                    pack->commonData[(size_t) kind].items.push_back ({ entry->getName(), entry->getPath() });
        return pack;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

// --- Sound bank --------------------------------------------------------------------

namespace
{
constexpr int voiceBankMsb = VoiceCommonBlock::voiceBankMsb; // 111
constexpr int kitBankMsb = VoiceCommonBlock::kitBankMsb;     // 110

// 256 zero bytes at 16 bits give 128 silent frames. Each kit key without splits plays this sample
// through makeSilentRecord.
std::shared_ptr<QRN_Sample> makeMuteSample()
{
    auto mute = std::make_shared<QRN_Sample>();
    mute->dataOffset = 0;
    mute->dataEnd = 256;
    mute->data.assign (256, 0);
    mute->sampleRate = 44100;
    mute->bitsPerSample = 16;
    mute->setName ("Mute");
    return mute;
}

// The record a kit key without splits plays between the kit's lowest and
// highest key: full key and velocity range, the silent sample.
InstrumentSplitRecord makeSilentRecord (const std::shared_ptr<QRN_Sample>& mute)
{
    InstrumentSplitRecord record;
    record.setDefaults();
    record.targetLayer = 0;
    record.head.keyLow = 0;
    record.head.velocityLow = 0;
    record.head.keyHigh = 0xFF; // the last (only) record, key 127
    record.head.velocityHigh = 0x7F;
    record.head.bodyWordOffset.set (0);
    record.parameters.setDefaults();
    record.setSample (mute);
    record.setWaveOffsetsRaw (0, 32, 160); // also clears the three wave-mode bytes at 36
    return record;
}

// Each voice becomes one parameter block built from its splits. The block is filed under the
// voice's program and bank 111 x 128 + LSB; for LSB 3 that is 14,211. The first refusal by the
// bank stops the whole pack.
bool addVoices (QRN_SoundBank_R8& bank, const Pack& pack, int lsb, const std::vector<std::shared_ptr<QRN_Sample>>& samples)
{
    for (const auto& voice : pack.voiceData.voices)
    {
        auto block = std::make_shared<QRN_Parameter_R8>();
        exportSplitsToParameterBlock (*voice->voiceSplits, *block, samples);
        if (! bank.addInstrumentToProgram (voice->common[4], voiceBankMsb * 128 + lsb, block, true))
            return false;
    }
    return true;
}

bool addKits (QRN_SoundBank_R8& bank, const Pack& pack, int lsb, const std::vector<std::shared_ptr<QRN_Sample>>& samples,
              const std::shared_ptr<QRN_Sample>& mute)
{
    for (const auto& kit : pack.voiceData.kits)
    {
        int lowest = 0, highest = 0;
        if (! usedDrumKeyRange (*kit, lowest, highest))
            continue; // refused when loaded; nothing to play
        // Keyed by exclusive group number, so the bank gets the groups in ascending group order.
        // For example, keys 42, 44 and 46 in group 1 become one group {42, 44, 46}.
        std::map<uint8_t, std::vector<uint8_t>> groupKeys;
        std::vector<std::shared_ptr<QRN_Parameter_R8>> blocks;
        // One block per key from lowest to highest inclusive, so blocks[k - lowest] belongs to key
        // k. Kits use bank 110 x 128 + LSB.
        for (int key = lowest; key <= highest; ++key)
        {
            const auto& note = kit->drumNotes[(size_t) key];
            auto block = std::make_shared<QRN_Parameter_R8>();
            if (note != nullptr && note->splits != nullptr)
                exportSplitsToParameterBlock (*note->splits, *block, samples);
            // A key with no note, no splits, or splits that export no records gets the silent
            // record and never joins a group. When the block has records, note was non-null, so
            // note->exclusiveGroup is safe to read.
            if (block->records.empty())
                block->appendRecord (makeSilentRecord (mute));
            else if (note->exclusiveGroup != 0)
                groupKeys[note->exclusiveGroup].push_back (static_cast<uint8_t> (key));
            blocks.push_back (std::move (block));
        }
        std::vector<std::vector<uint8_t>> groups;
        for (auto& [group, keys] : groupKeys)
            groups.push_back (std::move (keys));
        if (! bank.addDrumset (kit->common[4], kitBankMsb * 128 + lsb, groups, blocks, lowest, highest, true))
            return false;
    }
    return true;
}

// Every sample the splits play is in the buffer: an export lets go of the
// buffer's samples once the bank holds them, and a bank built again from
// those contents would have records without their samples.
bool samplesPresent (const R8iInfoUse& splits, size_t sampleCount)
{
    // Compares only the last of the used indices with the buffer's sample count.
    const auto used = usedSampleIndices (gatherSplitRecords (splits, false));
    return used.empty() || size_t (used.back()) < sampleCount;
}

// Runs only after buildExpansionSoundBank has refused null packs, which is why pack is not checked
// here.
bool allSamplesPresent (const PackContents& contents, size_t sampleCount)
{
    for (const auto& [lsb, pack] : contents)
    {
        for (const auto& voice : pack->voiceData.voices)
            if (! samplesPresent (*voice->voiceSplits, sampleCount))
                return false;
        for (const auto& kit : pack->voiceData.kits)
            for (const auto& note : kit->drumNotes)
                if (note != nullptr && note->splits != nullptr && ! samplesPresent (*note->splits, sampleCount))
                    return false;
    }
    return true;
}

// Returns the first non-null buffer in key order. The caller then requires every pack to use that
// same buffer.
std::shared_ptr<VoiceBuffer> sharedBufferOf (const PackContents& contents)
{
    for (const auto& [lsb, pack] : contents)
        if (pack != nullptr && pack->voiceData.buffer != nullptr)
            return pack->voiceData.buffer;
    return nullptr;
}
} // namespace

// The bank is reset first, so after a later failure it holds whatever was added up to that point.
// Fails on empty contents, a null pack, mixed buffers, a missing sample, a sample outside the
// pool's used bytes, any refusal by the bank, or an exception.
bool buildExpansionSoundBank (QRN_SoundBank_R8& bank, const PackContents& contents)
{
    if (contents.empty())
        return false;
    try
    {
        bank = QRN_SoundBank_R8();
        const auto buffer = sharedBufferOf (contents);
        if (buffer == nullptr)
            return false;
        for (const auto& [lsb, pack] : contents)
            if (pack == nullptr || pack->voiceData.buffer != buffer)
                return false; // sample indices are only unique within one buffer
        if (! allSamplesPresent (contents, buffer->getNumSamples()))
            return false;

        // The bank's samples borrow their bytes from the buffer's pool: a copy
        // would hold every sample twice and fill as much fresh memory again.
        const auto pool = buffer->sharePool();
        std::vector<std::shared_ptr<QRN_Sample>> samples;
        samples.reserve (buffer->getNumSamples());
        {
            // The access is held while samples are read. The pool it sees must be the one shared
            // above, or the offsets would point into other memory.
            const VoiceBuffer::SampleAccess access (*buffer);
            if (access.pool() != pool.get())
                return false;
            for (size_t i = 0; i < buffer->getSamples().size(); ++i)
            {
                const auto& info = *buffer->getSamples()[i];
                // The sum is formed in 64 bits. For example, offset 4,064 with length 100 against
                // 4,096 used bytes gives 4,164, and the bank is refused.
                if (uint64_t (info.poolOffset) + info.byteLength > access.poolUsed())
                    return false;
                auto sample = std::make_shared<QRN_Sample>();
                sample->dataOffset = 0;
                sample->dataEnd = static_cast<int32_t> (info.byteLength);
                sample->borrow (pool, pool.get() + info.poolOffset, info.byteLength);
                sample->sampleRate = static_cast<int32_t> (info.sampleRate);
                sample->bitsPerSample = static_cast<int16_t> (info.kind);
                // samples[i] is buffer sample i, named by its index, so the sample indices in the
                // splits pick the right bank sample.
                sample->setName (std::to_string (i));
                samples.push_back (bank.addSample (std::move (sample), false));
            }
        }
        // Added after every buffer sample, so the mute never shifts the indices the splits use.
        const auto mute = bank.addSample (makeMuteSample(), false);

        // All voices of every pack go in before any kit.
        for (const auto& [lsb, pack] : contents)
            if (! addVoices (bank, *pack, lsb, samples))
                return false;
        for (const auto& [lsb, pack] : contents)
            if (! addKits (bank, *pack, lsb, samples, mute))
                return false;

        bank.setName (expansionBankName);
        bank.bankId = expansionBankId;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// --- Voice-info table ------------------------------------------------------------------

namespace
{
// Twelve bytes each, the terminating zero included. With the 4-byte size and the 2-byte count, the
// voice-info header is 18 bytes, and the count sits at offset 16.
const char voiceInfoMagic[12] = "ExVoiceInfo";
const char nameTableMagic[12] = "ExFileName";
constexpr size_t voiceInfoEntrySize = VoiceCommonBlock::byteSize;

// Little-endian: low byte first.
void put16 (std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back (static_cast<uint8_t> (v));
    out.push_back (static_cast<uint8_t> (v >> 8));
}

void put32 (std::vector<uint8_t>& out, uint32_t v)
{
    put16 (out, v);
    put16 (out, v >> 16);
}

// Skips null packs and visits each pack's voices, then its kits, in key order. nameTableSources
// lists its values in the same order.
template <typename Fn>
void forEachVoiceAndKit (const PackContents& contents, Fn&& fn)
{
    for (const auto& [lsb, pack] : contents)
    {
        if (pack == nullptr)
            continue;
        for (const auto& voice : pack->voiceData.voices)
            fn (lsb, *voice);
        for (const auto& kit : pack->voiceData.kits)
            fn (lsb, *kit);
    }
}
} // namespace

// Each entry is a copy of the common block. Its first two bytes become the running number from 0
// and its bank LSB byte becomes the pack's key. For example, a second pack's first voice, after
// five entries, gets number 5.
std::vector<VoiceInfoEntry> voiceInfoEntries (const PackContents& contents)
{
    std::vector<VoiceInfoEntry> entries;
    forEachVoiceAndKit (contents, [&entries] (int lsb, const VoiceManager& voice) {
        VoiceInfoEntry entry = voice.common.bytes;
        writeU16LE (entry.data(), static_cast<uint16_t> (entries.size()));
        entry[VoiceCommonBlock::bankLsb] = static_cast<uint8_t> (lsb);
        entries.push_back (entry);
    });
    return entries;
}

std::vector<uint8_t> buildVoiceInfoTable (const PackContents& contents)
{
    return writeVoiceInfoTable (voiceInfoEntries (contents));
}

// The size field counts the 2-byte count plus the entries. For example, 3 entries give 2 + 66 x 3
// = 200, in a table of 18 + 198 = 216 bytes. More than 65,535 entries give an empty result.
std::vector<uint8_t> writeVoiceInfoTable (const std::vector<VoiceInfoEntry>& entries)
{
    // The running number and the count are 16-bit.
    if (entries.size() > 0xFFFF)
        return {};
    std::vector<uint8_t> out (voiceInfoMagic, voiceInfoMagic + sizeof (voiceInfoMagic));
    out.reserve (voiceInfoHeaderSize + voiceInfoEntrySize * entries.size());
    put32 (out, static_cast<uint32_t> (2 + voiceInfoEntrySize * entries.size()));
    put16 (out, static_cast<uint32_t> (entries.size()));
    for (const auto& entry : entries)
        out.insert (out.end(), entry.begin(), entry.end());
    return out;
}

// Checks the magic, the header length, and that count x entry size fits within size, computed in
// 64 bits. The size field is not read, and bytes after the last entry are ignored. entries is
// empty after any failure.
bool readVoiceInfoTable (const uint8_t* bytes, size_t size, std::vector<VoiceInfoEntry>& entries)
{
    entries.clear();
    if (bytes == nullptr || size < sizeof (voiceInfoMagic) || std::memcmp (bytes, voiceInfoMagic, sizeof (voiceInfoMagic)) != 0)
        return false;
    if (size < voiceInfoHeaderSize)
        return false;
    const uint64_t count = readU16LE (bytes + 16);
    if (uint64_t (voiceInfoHeaderSize) + voiceInfoEntrySize * count > size)
        return false;
    entries.resize ((size_t) count);
    for (size_t i = 0; i < entries.size(); ++i)
        std::memcpy (entries[i].data(), bytes + voiceInfoHeaderSize + i * voiceInfoEntrySize, voiceInfoEntrySize);
    return true;
}

bool readVoiceInfoTable (const std::vector<uint8_t>& bytes, std::vector<VoiceInfoEntry>& entries)
{
    return readVoiceInfoTable (bytes.data(), bytes.size(), entries);
}

// --- Name tables -------------------------------------------------------------------------

namespace
{
std::string utf8 (const juce::String& text) { return text.toStdString(); }

// Appends one pack's names as a group of the block (none when it has no name).
void addGroup (NameTableSource& source, const juce::String& packName, const std::vector<std::string>& names)
{
    // Each range is {count, first index}. For example, a pack with 3 names and then one with 2
    // give {3, 0} and {2, 3}.
    if (names.empty())
        return;
    source.groupRanges.push_back ({ static_cast<uint32_t> (names.size()), static_cast<uint32_t> (source.names.size()) });
    source.groupNames.push_back (utf8 (packName));
    source.names.insert (source.names.end(), names.begin(), names.end());
}
} // namespace

// Block 0 gets six value lists per voice or kit and block 1 gets two per style; blocks 2 and 3 get
// names only. List 4 combines the common block's own bank MSB with the pack's LSB, not the fixed
// MSBs the bank uses.
std::array<NameTableSource, 4> nameTableSources (const PackContents& contents)
{
    std::array<NameTableSource, 4> sources;
    for (size_t b = 0; b < sources.size(); ++b)
        sources[b].blockName = nameTableBlockNames[b];
    auto& preset = sources[0];
    preset.lists.resize (6);
    sources[1].lists.resize (2);

    for (const auto& [lsb, pack] : contents)
    {
        if (pack == nullptr)
            continue;
        std::vector<std::string> names;
        for (const auto& n : pack->voiceData.voiceNames)
            names.push_back (utf8 (n));
        for (const auto& n : pack->voiceData.kitNames)
            names.push_back (utf8 (n));
        addGroup (preset, pack->name, names);
        // The preset lists, per entry: 0, 0xFFFF, the voice group, bit 2 of the flags byte, MSB x
        // 128 + LSB, and the program.
        const auto addValues = [&preset, lsb = lsb] (const VoiceManager& voice) {
            const auto& c = voice.common;
            preset.lists[0].push_back (0);
            preset.lists[1].push_back (0xFFFF);
            preset.lists[2].push_back (c[VoiceCommonBlock::voiceGroup]);
            preset.lists[3].push_back ((c[VoiceCommonBlock::flags] >> 2) & 1);
            preset.lists[4].push_back (static_cast<uint16_t> (c[VoiceCommonBlock::bankMsb] * 128 + lsb));
            preset.lists[5].push_back (c[4]);
        };
        for (const auto& voice : pack->voiceData.voices)
            addValues (*voice);
        for (const auto& kit : pack->voiceData.kits)
            addValues (*kit);

        for (int kind = 0; kind < musicFileKindCount; ++kind)
        {
            std::vector<std::string> music;
            for (const auto& item : pack->commonData[(size_t) kind].items)
                music.push_back (utf8 (item.name));
            auto& source = sources[(size_t) kind + 1];
            addGroup (source, pack->name, music);
            // The style lists grow with zeros to one value per style name. buildNameTableData
            // later writes the tempos into list 0.
            if (kind == musicStyle)
                for (auto& list : source.lists)
                    list.resize (source.names.size(), 0);
        }
    }
    return sources;
}

uint16_t styleTempoValue (uint32_t tempoField)
{
    // bpmForTempo takes 0 as the default tempo (120 bpm) and rounds half up.
    return static_cast<uint16_t> (bpmForTempo (tempoField));
}

// Styles are visited in the same pack and item order as nameTableSources placed them, so position
// indexes the tempo list. The first style that fails to load, has a format code other than 5, or
// lacks its required sections or a first main section appends its error and yields an empty result
// with a zero layout.
std::vector<uint8_t> buildNameTableData (const PackContents& contents, std::vector<juce::String>& errors,
                                         NameTableLayout& layout)
{
    layout = {};
    try
    {
        auto sources = nameTableSources (contents);
        auto& tempos = sources[1].lists[0];
        size_t position = 0;
        for (const auto& [lsb, pack] : contents)
        {
            if (pack == nullptr)
                continue;
            for (const auto& item : pack->commonData[musicStyle].items)
            {
                StyleData style;
                const bool good = style.load (item.path, false) == 0 && style.formatCode == 5
                                  && style.hasRequiredSections() && style.firstMainSection() != nullptr;
                if (! good)
                {
                    errors.push_back (formatExportFileError (pack->name, item.name, item.path));
                    return {};
                }
                // The tempo is taken from the first main section only.
                tempos[position++] = styleTempoValue (style.firstMainSection()->tempo);
            }
        }
        return writeNameTableFile (sources, layout);
    }
    catch (const std::exception&)
    {
        return {};
    }
}

// The header is the magic, the value 4 at offset 12, zeros up to nameTableHeaderSize, and four
// absolute block offsets at 16, 20, 24 and 28. Every block is written, even one without names, but
// blockCount counts only blocks that have names.
std::vector<uint8_t> writeNameTableFile (const std::array<NameTableSource, 4>& sources, NameTableLayout& layout)
{
    layout = {};
    std::vector<uint8_t> out (nameTableMagic, nameTableMagic + sizeof (nameTableMagic));
    put32 (out, 4);
    out.resize (nameTableHeaderSize, 0);
    std::array<uint32_t, 4> offsets {};
    int count = 0;
    for (size_t b = 0; b < sources.size(); ++b)
    {
        const auto block = writeExpansionVoiceTable (sources[b]);
        // A block that cannot be written, or a file that would pass 32-bit offsets, gives an empty
        // result and a zero layout.
        if (! block.has_value() || out.size() + block->size() > std::numeric_limits<uint32_t>::max())
        {
            layout = {};
            return {};
        }
        if (! sources[b].names.empty())
            ++count;
        // Each offset is taken before the block is appended, so it points at the block's first
        // byte.
        offsets[b] = static_cast<uint32_t> (out.size());
        out.insert (out.end(), block->begin(), block->end());
    }
    for (size_t b = 0; b < offsets.size(); ++b)
        writeU32LE (out.data() + 16 + 4 * b, offsets[b]);
    layout.blockCount = count;
    layout.styleOffset = offsets[1];
    layout.arpOffset = offsets[2];
    layout.padOffset = offsets[3];
    return out;
}

// --- Messages ------------------------------------------------------------------------------

juce::String formatExportFileError (const LanguageManager& language, const juce::String& packName,
                                    const juce::String& fileName, const juce::String& path)
{
    // For language 2 the pack name comes before the file name; otherwise the file name comes
    // first. Four translated parts surround the names and the path.
    const bool packFirst = language.getLanguage() == 2;
    return language.translate ("Release_Warning_File_Error_On_Export_Part1") + (packFirst ? packName : fileName)
           + language.translate ("Release_Warning_File_Error_On_Export_Part2") + (packFirst ? fileName : packName)
           + language.translate ("Release_Warning_File_Error_On_Export_Part3") + path
           + language.translate ("Release_Warning_File_Error_On_Export_Part4");
}

// Uses the LanguageManager instance for the current language.
juce::String formatExportFileError (const juce::String& packName, const juce::String& fileName, const juce::String& path)
{
    return formatExportFileError (*LanguageManager::getInstance(), packName, fileName, path);
}
