/*
 * Converts a SoundFont into voice files and kit files. A voice file is made for each program
 * 0..127 with a bank below 128, and a kit file for each program in bank 128. They go into "voi"
 * and "kit" folders inside a fresh folder named after the SoundFont. Each preset's zones become
 * split records through regionToSplitRecord, using per-output copies of the SoundFont samples; a
 * VoiceManager then keeps each split only where its key range fits a free layer. A name is taken
 * for each output before writing; written files join the result lists and failures the report.
 * Sample memory and one VoiceBuffer are reused from output to output.
 */
#include "voice/model/SoundFontConversion.h"

#include "platform/FilePaths.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/TextUtils.h"
#include "voice/model/SoundFontReader.h"
#include "voice/model/VoiceManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>

namespace
{
constexpr int voiceLayerCount = R8iInfoUse::layerCount;
// Layers open to one drum note's splits; a voice's splits may use voiceLayerCount.
constexpr int kitLayerCount = 20;
constexpr uint32_t bufferAlignment = 32;
// Presets in this bank become kits; banks above it are not converted.
constexpr int percussionBank = 128;

// Loops are followed by this much data, and an unlooped sample ends in at
// least this much silence, over which its element loops.
constexpr size_t loopTailBytes = 32;
constexpr size_t silentTailBytes = 64;

// The file name after the last separator, cut at its first "." (system code page).
std::string soundFontBaseName (const juce::String& path)
{
    const std::string text = toStdString (path);
    const size_t slash = text.find_last_of ("/\\");
    std::string name = slash == std::string::npos ? text : text.substr (slash + 1);
    // For "C:\fonts\My.Bank.sf2" this gives "My".
    return name.substr (0, name.find ('.'));
}

// --- Output names ----------------------------------------------------------------------

// The names handed out in one folder: a file name is compared without case
// (the keyboard's file systems ignore it), a list name exactly.
class OutputNames
{
    static std::string suffix (int n)
    {
        std::string text;
        if (n > 0)
            text.append ("(").append (std::to_string (n)).append (")");
        return text;
    }

public:
    struct Name
    {
        std::string listName;
        juce::String stem;
    };

    // The name read, or the first free "(n)" form of it; the file name and
    // the list name are each made free on their own.
    Name take (const std::string& nameRead)
    {
        Name name;
        const std::string listBase = ansiToUtf8 (nameRead.c_str());
        // List names and file stems count up separately. Presets "Piano", "Piano" and "piano" give
        // list names "Piano", "Piano(1)" and "piano", but stems "Piano", "Piano(1)" and
        // "piano(2)", since stems compare without case.
        for (int n = 0; name.listName.empty(); ++n)
            if (const auto candidate = listBase + suffix (n); lists.insert (candidate).second)
                name.listName = candidate;
        const juce::String stemBase = convertedFileStem (nameRead);
        for (int n = 0; name.stem.isEmpty(); ++n)
            if (const auto candidate = stemBase + juce::String (suffix (n)); files.insert (candidate.toLowerCase()).second)
                name.stem = candidate;
        return name;
    }

private:
    std::set<juce::String> files;
    std::set<std::string> lists;
};

struct OutputFolder
{
    juce::String folder;
    juce::String extension;
    OutputNames names;
    ConvertedFileList& list;
};

// Writes one output under a name of its own; lists it only when it was written.
template <typename Writer>
void writeOutput (OutputFolder& out, const std::string& nameRead, SoundFontConversionReport& report, Writer&& writer)
{
    // The name is taken before writing, so an output that fails still uses it up and the next one
    // gets a "(n)" form.
    const auto name = out.names.take (nameRead);
    const juce::String path = joinPath (out.folder, name.stem + out.extension);
    bool written = false;
    try
    {
        // A std::length_error from SampleIndexer, for samples past 4 GB in one output, also lands
        // in the catch below and counts as a failed file.
        written = writer (path);
    }
    catch (const std::exception&)
    {
        written = false; // out of memory for this output: it is reported like a failed write
    }
    if (written)
        out.list.emplace (name.listName, path);
    else
        report.failedFiles.push_back ({name.listName, path});
}

// --- Samples ---------------------------------------------------------------------------

// Memory that one conversion hands from output to output: touching fresh
// pages costs far more than copying into pages touched before, and every
// output needs about as much as the one before it.
class SampleMemory
{
public:
    // Room for size bytes plus the silence a record may append.
    std::vector<uint8_t> take (size_t size)
    {
        const size_t need = size + silentTailBytes;
        auto best = spare.end();
        // Best fit: the spare with the smallest capacity that still holds need. With spares of 1
        // MB and 4 MB and a need of 2 MB the 4 MB one is taken; with none large enough, fresh
        // memory is reserved.
        for (auto it = spare.begin(); it != spare.end(); ++it)
            if (it->capacity() >= need && (best == spare.end() || it->capacity() < best->capacity()))
                best = it;
        std::vector<uint8_t> bytes;
        if (best != spare.end())
        {
            bytes = std::move (*best);
            spareBytes -= bytes.capacity();
            spare.erase (best);
        }
        else
            bytes.reserve (need);
        // Counted by capacity, so a reused spare larger than the need adds its whole size to this
        // output.
        inUse += bytes.capacity();
        return bytes;
    }

    void give (std::vector<uint8_t>&& bytes)
    {
        // clear() keeps the capacity, which is the memory saved for the next output.
        bytes.clear();
        spareBytes += bytes.capacity();
        spare.push_back (std::move (bytes));
    }

    // After an output: keep no more spare memory than the largest output used.
    void outputDone()
    {
        largestOutput = std::max (largestOutput, inUse);
        inUse = 0;
        // Drops the smallest spares first: with a largest output of 10 MB and spares of 1, 3 and 8
        // MB, the 1 MB and 3 MB spares go.
        while (spareBytes > largestOutput && !spare.empty())
        {
            const auto smallest = std::min_element (spare.begin(), spare.end(), [] (const auto& a, const auto& b)
                                                    { return a.capacity() < b.capacity(); });
            spareBytes -= smallest->capacity();
            spare.erase (smallest);
        }
    }

private:
    std::vector<std::vector<uint8_t>> spare;
    size_t spareBytes = 0;
    size_t inUse = 0;
    size_t largestOutput = 0;
};

// One copy per SoundFont sample for one output, shared by the records that use it.
class SampleCopies
{
public:
    explicit SampleCopies (SampleMemory& m) : memory (m) {}
    // Every copy's bytes go back to the pool and the copies keep none, so an output must be
    // written before its SampleCopies goes out of scope.
    ~SampleCopies()
    {
        for (auto& [source, copy] : made)
            memory.give (std::move (copy->data));
        memory.outputDone();
    }
    SampleCopies (const SampleCopies&) = delete;
    SampleCopies& operator= (const SampleCopies&) = delete;

    std::shared_ptr<QRN_Sample> of (const SF_Sample& source)
    {
        // Keyed by the SoundFont sample's address, so zones sharing a sample share one copy;
        // regionToSplitRecord pads that copy in place, so a later zone sees the data already
        // lengthened.
        auto& copy = made[&source];
        if (copy == nullptr)
            copy = makeCopy (source);
        return copy;
    }

private:
    std::shared_ptr<QRN_Sample> makeCopy (const SF_Sample& source)
    {
        auto sample = std::make_shared<QRN_Sample>();
        const auto words = source.getData();
        sample->data = memory.take (words.size() * 2);
        // The copy always holds little-endian 16-bit words: on a little-endian host the words are
        // copied as they lie, elsewhere each word is split low byte first.
        if constexpr (std::endian::native == std::endian::little)
        {
            const auto* bytes = reinterpret_cast<const uint8_t*> (words.data());
            sample->data.assign (bytes, bytes + words.size() * 2);
        }
        else
        {
            for (const int16_t word : words)
            {
                sample->data.push_back (static_cast<uint8_t> (word));
                sample->data.push_back (static_cast<uint8_t> (static_cast<uint16_t> (word) >> 8));
            }
        }
        sample->dataOffset = 0;
        sample->dataEnd = static_cast<int32_t> (sample->data.size());
        sample->sampleRate = static_cast<int32_t> (source.getSampleRate());
        sample->bitsPerSample = 16;
        sample->setName (source.getName());
        return sample;
    }

    SampleMemory& memory;
    std::map<const SF_Sample*, std::shared_ptr<QRN_Sample>> made;
};

// What a conversion keeps from output to output.
struct ConversionMemory
{
    SampleMemory copies;
    std::shared_ptr<VoiceBuffer> buffer = std::make_shared<VoiceBuffer> (bufferAlignment);
};

// --- Common block --------------------------------------------------------------------------

// The volume, reverb and chorus a voice or kit takes from its zones' global zones.
class CommonLevels
{
public:
    void remember (const SF_Region& region)
    {
        // Volume and chorus come from the last zone remembered; reverb only from zones whose value
        // is not negative, otherwise it keeps the earlier value, starting at 40.
        volume = region.globalVolume;
        chorus = region.globalChorus;
        if (region.globalReverb >= 0.0f)
            reverb = region.globalReverb;
    }

    void applyTo (VoiceCommonBlock& common) const
    {
        store (common, 6, volume);
        store (common, 7, reverb);
        store (common, 8, chorus);
    }

private:
    static void store (VoiceCommonBlock& common, size_t at, std::optional<float> value)
    {
        // Only values above zero are stored, capped at 127 and cut to a whole number: 200 gives
        // 127, 63.7 gives 63, and 0 leaves the default.
        if (value && *value > 0.0f)
            common[at] = static_cast<uint8_t> (std::min (127.0f, *value));
    }

    std::optional<float> volume;
    std::optional<float> reverb = 40.0f;
    std::optional<float> chorus;
};

VoiceCommonBlock convertedCommon (bool kit)
{
    VoiceCommonBlock common;
    common.setDefaults();
    common[VoiceCommonBlock::bankMsb] = kit ? VoiceCommonBlock::kitBankMsb : VoiceCommonBlock::voiceBankMsb;
    common[VoiceCommonBlock::voiceGroup] = kit ? VoiceCommonBlock::drumGroup : VoiceCommonBlock::generalGroup;
    return common;
}

std::string presetName (const SoundFontReader& reader, int program, int bank)
{
    const auto& presets = reader.presets();
    // The list's last entry is never searched; the first match wins, and no match leaves the name
    // empty for the zones' instrument names to replace.
    for (size_t i = 0; i + 1 < presets.size(); ++i)
        if (presets[i]->program == program && presets[i]->bank == bank)
            return presets[i]->name;
    return {};
}

// --- One voice, one kit ------------------------------------------------------------------------

void convertVoice (const SoundFontReader& reader, int program, int bank, OutputFolder& out,
                   ConversionMemory& memory, SoundFontConversionReport& report)
{
    VoiceCommonBlock common = convertedCommon (false);
    CommonLevels levels;
    std::string name = presetName (reader, program, bank);
    SampleCopies copies (memory.copies);
    QRN_Parameter_R8 block;

    for (const SF_Region* region : reader.regionsFor (program, bank))
    {
        // Zones without a sample are skipped before their instrument name is read, so the name is
        // the last sampled zone's non-empty instrument name, or else the preset name.
        if (region->sample == nullptr)
            continue;
        if (!region->instrument->name.empty())
            name = region->instrument->name;
        InstrumentSplitRecord record;
        regionToSplitRecord (record, *region, copies.of (*region->sample), false);
        ElementParameters& p = record.parameters;
        p.peg = makeEnvelopeDefaults (0, true, false);
        p.feg = makeEnvelopeDefaults (1, true, false);
        p.aeg = makeEnvelopeDefaults (2, !p.keyOffFlag(), false);
        block.records.push_back (std::move (record));
        levels.remember (*region);
    }
    // Only the last record is flagged as last; a preset with no sampled zones is still written,
    // with no splits.
    if (!block.records.empty())
        block.records.back().head.setLastRecord (true);
    block.computeSize();
    levels.applyTo (common);

    writeOutput (out, name, report, [&] (const juce::String& path)
                 { return writeConvertedVoiceFile (block, common, path, &report.droppedSplits, memory.buffer); });
}

void convertKit (const SoundFontReader& reader, int program, OutputFolder& out, ConversionMemory& memory,
                 SoundFontConversionReport& report)
{
    VoiceCommonBlock common = convertedCommon (true);
    CommonLevels levels;
    std::string name = presetName (reader, program, percussionBank);
    SampleCopies copies (memory.copies);

    const auto regions = reader.regionsFor (program, percussionBank);
    // Start inverted so that the first zone sets both ends; with no zones lowKey stays above
    // highKey and no key is visited.
    int lowKey = 127;
    int highKey = 0;
    for (const SF_Region* region : regions)
    {
        lowKey = std::min (lowKey, std::clamp (region->keyLow, 0, 127));
        highKey = std::max (highKey, std::clamp (region->keyHigh, 0, 127));
    }

    std::map<int, QRN_Parameter_R8> keyBlocks;
    std::map<int, std::vector<int>> classKeys;
    for (int key = lowKey; key <= highKey; ++key)
    {
        for (const SF_Region* region : regions)
        {
            // Unlike convertVoice, the name is read from every zone on every key, sampled or not.
            if (!region->instrument->name.empty())
                name = region->instrument->name;
            if (key < region->keyLow || key > region->keyHigh || region->sample == nullptr)
                continue;
            InstrumentSplitRecord record;
            regionToSplitRecord (record, *region, copies.of (*region->sample), true);
            ElementParameters& p = record.parameters;
            // Fixed pitch: the sensitivity goes, the refer note stays.
            p.pitch[0].pitchKeyFollow.set (makeKeyFollow (keyFollowReferNote (p.pitch[0].pitchKeyFollow.get()), 0));
            // The note itself selects the split, so each record covers all keys; a key no zone
            // covers gets no block.
            record.head.keyLow = 0;
            record.head.keyHigh = 127;
            p.peg = makeEnvelopeDefaults (0, true, true);
            p.feg = makeEnvelopeDefaults (1, true, true);
            p.aeg = makeEnvelopeDefaults (2, !p.keyOffFlag(), true);
            // Levels are scaled to 100/127: 127 gives 100, 64 gives 50.
            p.amplitude[0].level = static_cast<uint8_t> ((p.amplitude[0].level & 0x7F) * 100 / 127);
            keyBlocks[key].records.push_back (std::move (record));
            if (region->exclusiveClass >= 1)
                classKeys[region->exclusiveClass].push_back (key);
            levels.remember (*region);
        }
    }
    for (auto& [key, block] : keyBlocks)
    {
        // Every block here got at least one record, so back() exists.
        block.records.back().head.setLastRecord (true);
        block.computeSize();
    }

    // The first seven classes, ascending, become groups 1..7; a key in two
    // classes keeps the later.
    std::map<int, uint8_t> groups;
    uint8_t group = 0;
    for (const auto& [exclusiveClass, keys] : classKeys)
    {
        if (++group > 7)
            break;
        for (const int key : keys)
            groups[key] = group;
    }
    levels.applyTo (common);

    writeOutput (out, name, report, [&] (const juce::String& path)
                 { return writeConvertedKitFile (keyBlocks, groups, common, path, &report.droppedSplits, memory.buffer); });
}

// --- Writing through the voice model --------------------------------------------------------

// The buffer index of each sample, storing it on first use.
class SampleIndexer
{
public:
    // Keyed by the sample object, so a copy shared by several records is stored once per output.
    explicit SampleIndexer (VoiceBuffer& b) : buffer (b) {}

    // -1 for no sample; throws when the buffer cannot take the sample.
    int32_t indexOf (const std::shared_ptr<QRN_Sample>& sample)
    {
        if (sample == nullptr)
            return -1;
        const auto found = indices.find (sample.get());
        if (found != indices.end())
            return found->second;
        const int index = buffer.addSample (sample->data.data(), sample->data.size(), sample->getName(),
                                            static_cast<uint32_t> (sample->sampleRate), 16, false);
        if (index < 0)
            throw std::length_error ("the samples of one output pass 4 GB");
        indices.emplace (sample.get(), index);
        return index;
    }

private:
    VoiceBuffer& buffer;
    std::map<const QRN_Sample*, int32_t> indices;
};

VoiceSplitRecord voiceRecordOf (const InstrumentSplitRecord& record, int32_t sampleIndex)
{
    VoiceSplitRecord v;
    v.setDefaults();
    v.head = record.head;
    // Cleared because each record is placed as the only record of its own split group.
    v.head.setLastRecord (false);
    v.parameters = record.parameters;
    v.sampleIndex = sampleIndex;
    if (const auto sample = record.getSample())
    {
        // The voice files take a split's sample positions from its entry, in frames.
        const WaveAddressBlock& wave = record.parameters.waveAddress;
        v.sampleEntry.setSampleName (sample->getName());
        // The offsets are bytes of 16-bit mono data, so halving gives frames: a start offset of
        // 2000 becomes frame 1000.
        v.sampleEntry.startFrame.set (wave.startOffset.get() / 2);
        v.sampleEntry.loopStartFrame.set (wave.loopOffset.get() / 2);
        v.sampleEntry.endFrame.set (wave.endOffset.get() / 2);
        v.sampleEntry.entryRate.set (static_cast<uint32_t> (sample->sampleRate));
    }
    return v;
}

// A mono split in the first layer (below layerLimit) whose splits its key
// range does not overlap, kept in key order: the test the file readers make.
bool placeSplit (R8iInfoUse& splits, const VoiceSplitRecord& record, int layerLimit)
{
    const auto lowOf = [] (const SplitGroup& s) { return s.records.front().head.keyLow & 0x7F; };
    const auto highOf = [] (const SplitGroup& s) { return s.records.front().head.keyHigh & 0x7F; };
    const int low = record.head.keyLow & 0x7F;
    const int high = record.head.keyHigh & 0x7F;
    for (int layer = 0; layer < layerLimit; ++layer)
    {
        auto& list = splits.layers[static_cast<size_t> (layer)];
        // Each layer's list is ordered by low key; at is the first split whose low byte is above
        // the new one, so only its two neighbours can overlap.
        const auto at = std::upper_bound (list.begin(), list.end(), low,
                                          [&] (int value, const std::shared_ptr<SplitGroup>& s)
                                          { return value < lowOf (*s); });
        // Low bytes are stored one below the lowest key, so the strict tests let ranges meet: with
        // keys 60..72 placed (bytes 59, 72), keys 73..84 (byte 72) share the layer, while keys
        // 72..84 (byte 71) move on.
        if (at != list.begin() && low < highOf (**(at - 1)))
            continue;
        if (at != list.end() && lowOf (**at) < high)
            continue;
        auto split = std::make_shared<SplitGroup> (static_cast<uint8_t> (layer), 0);
        split->records.push_back (record);
        split->renumberRecords();
        list.insert (at, std::move (split));
        return true;
    }
    // No layer below layerLimit fits, and the caller counts the split as dropped.
    return false;
}

std::shared_ptr<VoiceBuffer> emptiedBuffer (std::shared_ptr<VoiceBuffer> buffer)
{
    if (buffer == nullptr)
        return std::make_shared<VoiceBuffer> (bufferAlignment);
    // Reused storage keeps the pages touched by earlier outputs; a null buffer gets a new one.
    buffer->clearSamplesKeepingStorage();
    return buffer;
}

void placeRecords (const QRN_Parameter_R8& block, R8iInfoUse& splits, int layerLimit, SampleIndexer& samples,
                   int* droppedSplits)
{
    for (const auto& record : block.records)
        if (!placeSplit (splits, voiceRecordOf (record, samples.indexOf (record.getSample())), layerLimit) &&
            droppedSplits != nullptr)
            ++*droppedSplits;
}
} // namespace

// --- Interface ---------------------------------------------------------------------------------

juce::String uniquePath (const juce::String& path, const juce::String& extension)
{
    if (!fileForPath (path + extension).exists())
        return path + extension;
    // Counts up from 1 until a path is free on disk: with "Font.voi" taken, "Font(1).voi" is next.
    for (int n = 1;; ++n)
    {
        const juce::String candidate = path + "(" + juce::String (n) + ")" + extension;
        if (!fileForPath (candidate).exists())
            return candidate;
    }
}

juce::String convertedFileStem (const std::string& name)
{
    const juce::String text = juce::String::fromUTF8 (ansiToUtf8 (name.c_str()).c_str());
    juce::String stem;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        // Characters 0x7F..0x9F count as control characters along with those below a blank.
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        const bool reserved = c < 0x80 && std::strchr ("/\\:*?\"<>|", static_cast<int> (c)) != nullptr;
        stem += (control || reserved) ? juce::juce_wchar ('_') : c;
    }
    // No "..": harmless inside one component, but nothing that looks like a way up survives.
    const auto trimmed = [] (juce::String text)
    {
        text = text.trim();
        while (text.endsWithChar ('.') || text.endsWithChar (' '))
            text = text.dropLastCharacters (1);
        return text;
    };
    // Trimmed before and after the replace, so "Bass..." ends as "Bass", and a name of dots or
    // blanks ends empty and becomes "_".
    stem = trimmed (trimmed (stem).replace ("..", "__"));
    if (stem.isEmpty())
        return "_";

    // Device names are no file names on the keyboard's file systems, with or without an extension.
    const juce::String device = stem.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices{"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                           "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                           "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    if (devices.contains (device))
        stem = "_" + stem;
    return stem;
}

void regionToSplitRecord (InstrumentSplitRecord& record, const SF_Region& region,
                          const std::shared_ptr<QRN_Sample>& sample, bool drum)
{
    record.setDefaults();

    // The stored low bytes are one below the lowest key and velocity.
    SplitHead& head = record.head;
    const int keyLow = std::clamp (region.keyLow, 0, 127);
    const int velocityLow = std::clamp (region.velocityLow, 0, 127);
    // Keys 36..48 are stored as low 35 and high 48; a lowest key of 0 stays 0.
    head.keyLow = static_cast<uint8_t> (keyLow > 0 ? keyLow - 1 : 0);
    head.velocityLow = static_cast<uint8_t> (velocityLow > 0 ? velocityLow - 1 : 0);
    head.keyHigh = static_cast<uint8_t> (std::clamp (region.keyHigh, 0, 127));
    head.velocityHigh = static_cast<uint8_t> (std::clamp (region.velocityHigh, 0, 127));

    record.setSample (sample);
    ElementParameters& p = record.parameters;

    // Wave offsets in bytes of the sample's data, which starts at the SoundFont
    // sample's start (a zone may start later than its sample).
    if (sample != nullptr)
    {
        auto& data = sample->data;
        const int64_t dataStart = region.sample != nullptr ? int64_t (region.sample->getStart()) : region.start;
        // Maps a position in 16-bit words to a byte offset in the copy, clamped to the data: with
        // the sample starting at word 1000, a zone start of 1010 gives byte 20.
        const auto inData = [&] (int64_t word)
        { return static_cast<size_t> (std::clamp<int64_t> (2 * (word - dataStart), 0, int64_t (data.size()))); };
        const size_t startOffset = inData (region.start);
        size_t loopOffset = inData (region.loopStart);
        size_t endOffset = inData (region.loopEnd);
        if (region.loopFlag != 0)
        {
            // A looped zone needs 32 bytes after its loop end; the copy is padded with zeros when
            // less remains.
            if (data.size() - endOffset < loopTailBytes)
                data.resize (endOffset + loopTailBytes, 0);
        }
        else
        {
            // The element loops over trailing silence: at least 64 bytes of it
            // (not reaching below the loop start), the loop over its last 64 to 32.
            size_t silenceStart = data.size();
            // Zero words are counted back from the end, never below the loop start: 1000 bytes
            // ending in 10 zero bytes get 54 more, giving loop 990 and end 1022.
            while (silenceStart >= loopOffset + 2 && data[silenceStart - 1] == 0 && data[silenceStart - 2] == 0)
                silenceStart -= 2;
            const size_t silence = data.size() - silenceStart;
            if (silence < silentTailBytes)
                data.resize (data.size() + (silentTailBytes - silence), 0);
            endOffset = data.size() - loopTailBytes;
            loopOffset = data.size() - silentTailBytes;
        }
        // The shared copy's end follows its new length.
        sample->dataEnd = static_cast<int32_t> (data.size());
        std::fill (std::begin (p.waveAddress.waveMode), std::end (p.waveAddress.waveMode), uint8_t (0));
        p.waveAddress.startOffset.set (static_cast<uint32_t> (startOffset));
        p.waveAddress.loopOffset.set (static_cast<uint32_t> (loopOffset));
        p.waveAddress.endOffset.set (static_cast<uint32_t> (endOffset));
    }

    AmplitudeBlock& amplitude = p.amplitude[0];
    // Gains are scaled by 128 and capped: 0.5 gives 64, 1.0 gives 127.
    amplitude.panRight = static_cast<uint8_t> (std::min (127, static_cast<int> (region.rightGain * 128.0f)));
    amplitude.panLeft = static_cast<uint8_t> (std::min (127, static_cast<int> (region.leftGain * 128.0f)));

    // Pitch offset in 1/128 semitone (0 for a 44,100 Hz sample with root 64),
    // with the zone's coarse tune (semitones) and fine tune (cents) folded in.
    int root = 64;
    if (!drum)
    {
        // Drum splits keep root 64; voices use a valid overriding root key, else the zone's root
        // key, and 60 when neither is above zero.
        root = region.overridingRootKey > 0 && region.overridingRootKey <= 127 ? region.overridingRootKey
                                                                                : region.rootKey;
        if (root <= 0)
            root = 60;
    }
    const double rate = sample != nullptr && sample->sampleRate > 0 ? sample->sampleRate : 44100.0;
    const double semitones = 12.0 * std::log2 (rate / 44100.0);
    // For a 22,050 Hz sample with root 60, semitones is -12 and v is (6400 - 7200) * 1.28 = -1024;
    // a coarse tune of +1 adds 128.
    double v = (6400.0 - (root - semitones) * 100.0) * 128.0 / 100.0;
    v += (region.coarseTune * 100.0 + region.fineTune) * 128.0 / 100.0;
    // Clamped to -8192..8191 and rounded to the nearest step.
    const int offset = static_cast<int> (std::floor (std::clamp (v, -8192.0, 8191.0) + 0.5));
    PitchBlock& pitch = p.pitch[0];
    // The high part goes to originalNote and the low seven bits to pitchFine above its bit 0,
    // which keeps its earlier value: -1024 gives note -8 and fine 0.
    pitch.originalNote = static_cast<int8_t> (offset >> 7);
    pitch.pitchFine = static_cast<uint8_t> (((offset & 0x7F) << 1) | (pitch.pitchFine & 0x01));

    const auto send = [drum] (float value)
    { return static_cast<uint8_t> (value < 0.0f ? (drum ? 0 : 60) : static_cast<int> (value) & 0x7F); };
    amplitude.reverbSend = send (region.reverbSend());
    amplitude.chorusSend = send (region.chorusSend());
    amplitude.level = static_cast<uint8_t> (std::min (127.0f, region.volume));
}

bool writeConvertedVoiceFile (const QRN_Parameter_R8& parameterBlock, const VoiceCommonBlock& common,
                              const juce::String& path, int* droppedSplits, std::shared_ptr<VoiceBuffer> buffer)
{
    // Each write starts from the emptied shared buffer; droppedSplits counts the splits no layer
    // could take.
    buffer = emptiedBuffer (std::move (buffer));
    VoiceManager voice (false, false, false, buffer);
    voice.common = common;
    SampleIndexer samples (*buffer);
    placeRecords (parameterBlock, *voice.voiceSplits, voiceLayerCount, samples, droppedSplits);
    return voice.writeToFile (path);
}

bool writeConvertedKitFile (const std::map<int, QRN_Parameter_R8>& keyBlocks,
                            const std::map<int, uint8_t>& exclusiveGroups, const VoiceCommonBlock& common,
                            const juce::String& path, int* droppedSplits, std::shared_ptr<VoiceBuffer> buffer)
{
    buffer = emptiedBuffer (std::move (buffer));
    VoiceManager kit (true, false, false, buffer);
    kit.common = common;
    SampleIndexer samples (*buffer);
    for (const auto& [key, block] : keyBlocks)
    {
        // Keys outside 0..keyCount-1 are skipped, and keys with no group get group 0.
        if (key < 0 || key >= VoiceManager::keyCount)
            continue;
        DrumNoteDataUse& note = *kit.drumNotes[static_cast<size_t> (key)];
        placeRecords (block, *note.splits, kitLayerCount, samples, droppedSplits);
        const auto group = exclusiveGroups.find (key);
        note.exclusiveGroup = group != exclusiveGroups.end() ? group->second : 0;
    }
    return kit.writeToFile (path);
}

SoundFontConversionReport convertSoundFontToSoundBank (ConvertedFileLists& result, const juce::String& soundFontPath,
                                                       const juce::String& outputFolder)
{
    SoundFontConversionReport report;
    // Existing lists are extended and missing ones created, so both groups are present even when
    // nothing is written.
    auto& voiceList = result[VoiceGroupName];
    auto& kitList = result[KitGroupName];
    if (voiceList == nullptr)
        voiceList = std::make_shared<ConvertedFileList>();
    if (kitList == nullptr)
        kitList = std::make_shared<ConvertedFileList>();

    try
    {
        // The output root is made unique on disk: with "Font" taken it becomes "Font(1)".
        const juce::String root = uniquePath (
            joinPath (fileForPath (outputFolder).getFullPathName(), convertedFileStem (soundFontBaseName (soundFontPath))));
        OutputFolder voices{joinPath (root, "voi"), ContentFileExtensions::Voi, {}, *voiceList};
        OutputFolder kits{joinPath (root, "kit"), ContentFileExtensions::Kit, {}, *kitList};
        ConversionMemory memory;

        SoundFontReader reader;
        report.readResult = reader.read (soundFontPath);
        // A negative read result stops before anything is written, with the reader's error in the
        // report.
        if (report.readResult < 0)
        {
            report.error = reader.getError();
            return report;
        }

        for (int program = 0; program < 128; ++program)
            for (const int bank : reader.banksForProgram (program))
            {
                if (bank < percussionBank)
                    convertVoice (reader, program, bank, voices, memory, report);
                else if (bank == percussionBank)
                    convertKit (reader, program, kits, memory, report);
            }
    }
    catch (const std::exception& e)
    {
        // An exception outside an output's write stops the rest of the conversion; files written
        // before it stay in the lists.
        report.error = std::string ("the conversion stopped: ") + e.what();
    }
    return report;
}
