/*
 * Implements the voice document: emptying and resetting voices and kits, choosing which split set
 * is edited or played, converting root notes to and from pitch offsets, and holding the single
 * CurrentVoice with its listener lists. Split sets pass through gatherSplitRecords (bank splits
 * first) into convertRecords, which copies each record, attaches a QRN_Sample and rewrites flag
 * bits to build a parameter block. commitVoiceToBuffer runs that over playableSplits and hands the
 * written image to the VoiceBuffer. The current voice and its shared buffer sit in file-scope
 * pointers made by getCurrentVoice and released together by deleteCurrentVoice.
 */
#include "voice/model/VoiceManager.h"

#include "voice/model/Md5.h"

#include <algorithm>
#include <cmath>

namespace
{
// The voice getCurrentVoice hands out; deleteCurrentVoice deletes it and nulls this, so a later
// call builds a new one.
CurrentVoice* current = nullptr;
// Buffer given to the current voice; made on demand with it and released in deleteCurrentVoice
// after the voice is deleted.
std::shared_ptr<VoiceBuffer> sharedBuffer;

constexpr uint32_t sharedAlignment = 32;

// Bit 7 of an envelope time byte is set exactly when the time is 0.
void markZeroTimes (EnvelopeBlock& envelope)
{
    // Example: time 0x00 or 0x80 becomes 0x80, while 0x85 becomes 0x05; bit 7 is cleared on every
    // nonzero time.
    for (auto& segment : envelope.segments)
        segment.time = static_cast<uint8_t> ((segment.time & 0x7F) == 0 ? (segment.time | 0x80)
                                                                         : (segment.time & 0x7F));
}

// The high four bits of an LFO's first byte mirror its other bytes.
void mirrorLfoFlags (LfoBlock& lfo)
{
    // Only the wave type's low four bits survive and the flags are recomputed from the other
    // bytes, so calling this twice gives the same byte.
    uint8_t b = lfo.waveType & 0x0F;
    // Delay and carried6 raise their flag when nonzero, fadeIn and carried5 when not 0x7F; only
    // the low seven bits of each are compared.
    if ((lfo.lfoDelay & 0x7F) != 0)
        b |= 0x80;
    if ((lfo.fadeIn & 0x7F) != 0x7F)
        b |= 0x40;
    if ((lfo.carried6 & 0x7F) != 0)
        b |= 0x20;
    if ((lfo.carried5 & 0x7F) != 0x7F)
        b |= 0x10;
    lfo.waveType = b;
}

// The conversion shared by the live image, the voice files and the release
// export. sampleFor (index) gives the QRN_Sample of a sample index, or null
// when the index names no sample.
template <typename SampleFor>
QRN_Parameter_R8 convertRecords (const std::vector<VoiceSplitRecord>& records, uint8_t repeat,
                                 SampleFor&& sampleFor)
{
    QRN_Parameter_R8 block;
    block.records.reserve (records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const VoiceSplitRecord& record = records[i];
        InstrumentSplitRecord out;
        out.targetLayer = 0;
        out.head = record.head;
        out.parameters = record.parameters;
        ElementParameters& p = out.parameters;

        // A negative sampleIndex, or one sampleFor cannot resolve, leaves the copied wave offsets
        // as they were and attaches no sample.
        if (record.sampleIndex >= 0)
        {
            std::shared_ptr<QRN_Sample> sample = sampleFor (record.sampleIndex);
            if (sample != nullptr)
            {
                const int width = sample->bitsPerSample;
                // A sample of any other width drops the whole record, so the block can hold fewer
                // records than the input.
                if (width != 8 && width != 16)
                    continue; // this engine plays 8- and 16-bit data only
                p.setSampleFormat (width == 8 ? 1 : 0);
                // Frames become byte offsets: a 16-bit record with start 100, loop 400 and end
                // 1000 frames gets 200, 800 and 2000; 8-bit frames pass unchanged.
                const uint32_t scale = width == 16 ? 2 : 1;
                p.waveAddress.startOffset.set (record.sampleEntry.startFrame.get() * scale);
                p.waveAddress.loopOffset.set (record.sampleEntry.loopStartFrame.get() * scale);
                p.waveAddress.endOffset.set (record.sampleEntry.endFrame.get() * scale);
                out.setSample (std::move (sample));
            }
        }

        // Bit 7 of keyLow carries the set's repeat: set when repeat is 0, cleared otherwise; the
        // key in the low bits is kept.
        out.head.keyLow = static_cast<uint8_t> (repeat == 0 ? (out.head.keyLow | 0x80) : (out.head.keyLow & 0x7F));
        markZeroTimes (p.peg);
        markZeroTimes (p.feg);
        markZeroTimes (p.aeg);
        markZeroTimes (p.aeg2);
        mirrorLfoFlags (p.plfo);
        mirrorLfoFlags (p.flfo);
        mirrorLfoFlags (p.alfo);
        mirrorLfoFlags (p.alfo2);
        // The flag is set on the record made from the final input record and cleared on the
        // others.
        out.head.setLastRecord (i + 1 == records.size());
        block.records.push_back (std::move (out));
    }
    // Called after all records are pushed, so the size covers every one of them.
    block.computeSize();
    return block;
}

// QRN_Sample objects for sample entries, made once per index.
class EntrySamples
{
public:
    // Keeps a reference to the entry vector, which must outlive this object; made starts with one
    // empty slot per entry.
    explicit EntrySamples (const std::vector<VoiceSampleEntry>& e) : entries (e), made (e.size()) {}

    std::shared_ptr<QRN_Sample> operator() (int32_t index)
    {
        // Out-of-range indices give null, which convertRecords treats as no sample.
        if (index < 0 || static_cast<size_t> (index) >= entries.size())
            return nullptr;
        auto& sample = made[static_cast<size_t> (index)];
        // Each index builds its QRN_Sample once; later records naming the same index share that
        // object.
        if (sample == nullptr)
        {
            const VoiceSampleEntry& entry = entries[static_cast<size_t> (index)];
            sample = std::make_shared<QRN_Sample>();
            sample->dataOffset = static_cast<int32_t> (entry.offset);
            // dataEnd is offset plus byte length: offset 4096 with 2000 bytes gives 6096. Only the
            // low byte of kind becomes the bit width.
            sample->dataEnd = static_cast<int32_t> (entry.offset + entry.byteLength);
            sample->sampleRate = static_cast<int32_t> (entry.sampleRate);
            sample->bitsPerSample = static_cast<int16_t> (entry.kind & 0xFF);
        }
        return sample;
    }

private:
    const std::vector<VoiceSampleEntry>& entries;
    std::vector<std::shared_ptr<QRN_Sample>> made;
};

// One entry per buffer sample in getSamples order, taking each sample's pool offset as the entry
// offset.
std::vector<VoiceSampleEntry> entriesOf (const VoiceBuffer& buffer)
{
    std::vector<VoiceSampleEntry> entries;
    entries.reserve (buffer.getNumSamples());
    for (const auto& s : buffer.getSamples())
        entries.push_back ({s->poolOffset, s->byteLength, s->sampleRate, s->kind});
    return entries;
}

// Copies of a split with every record limited to one kit key.
std::shared_ptr<SplitGroup> limitedToKey (const SplitGroup& split, int key)
{
    // Works on a new SplitGroup built from split; the const source split is left unchanged.
    auto copy = std::make_shared<SplitGroup> (split);
    for (auto& record : copy->records)
    {
        // Key 36 gives keyLow 35 and keyHigh 36; bit 7 of each byte keeps its flag.
        record.head.keyLow = static_cast<uint8_t> ((record.head.keyLow & 0x80) | ((key - 1) & 0x7F));
        record.head.keyHigh = static_cast<uint8_t> ((record.head.keyHigh & 0x80) | (key & 0x7F));
    }
    return copy;
}
} // namespace

// --- VoiceManager -------------------------------------------------------------------

VoiceManager::VoiceManager (bool drumKit, bool variant, bool clearSamples, std::shared_ptr<VoiceBuffer> b)
    : buffer (b != nullptr ? std::move (b) : std::make_shared<VoiceBuffer> (sharedAlignment))
{
    // The kit keys and the voice set get objects before resetVoice, which serialises the document.
    for (auto& note : drumNotes)
        note = std::make_shared<DrumNoteDataUse>();
    voiceSplits = std::make_shared<R8iInfoUse>();
    resetVoice (drumKit, variant, clearSamples);
}

VoiceManager::~VoiceManager() = default;

void VoiceManager::newVoice (bool drumKit, bool variant, bool clearSamples)
{
    isDrumKit = drumKit ? 1 : 0;
    isVariant = variant ? 1 : 0;
    // Selection goes back to kit key 1.
    selectedDrumNote = 1;
    buffer->clearImage();
    if (clearSamples)
        buffer->clearSamples();
    // Fresh sets replace the old shared pointers; a holder of an old set keeps it unchanged.
    voiceSplits = std::make_shared<R8iInfoUse>();
    for (auto& note : drumNotes)
        note = std::make_shared<DrumNoteDataUse>();
    // Voice group and bank MSB are then set by kind over the defaults.
    common.setDefaults();
    common[VoiceCommonBlock::voiceGroup] = drumKit ? VoiceCommonBlock::drumGroup : VoiceCommonBlock::generalGroup;
    common[VoiceCommonBlock::bankMsb] = drumKit ? VoiceCommonBlock::kitBankMsb : VoiceCommonBlock::voiceBankMsb;
}

void VoiceManager::resetVoice (bool drumKit, bool variant, bool clearSamples)
{
    newVoice (drumKit, variant, clearSamples);
    // Storing the digest of the freshly emptied document makes it count as unmodified until
    // something changes.
    const auto bytes = serialize();
    setSavedState (bytes.data(), bytes.size());
}

void VoiceManager::setSavedState (const uint8_t* bytes, size_t size)
{
    // With null bytes the size is forced to 0, so the digest covers no bytes at all.
    savedDigest = Md5::hexOf (bytes, bytes != nullptr ? size : 0);
}

juce::String VoiceManager::fileExtension() const
{
    if (isDrumKit != 0)
        return isVariant != 0 ? ".kpt" : ".kit";
    return isVariant != 0 ? ".vpi" : ".voi";
}

std::shared_ptr<R8iInfoUse> VoiceManager::currentSplits() const
{
    // Masking keeps the index inside the 128 keys whatever selectedDrumNote holds.
    if (isDrumKit != 0)
        return drumNotes[selectedDrumNote & 0x7F]->splits;
    return voiceSplits;
}

std::shared_ptr<R8iInfoUse> VoiceManager::playableSplits() const
{
    if (isDrumKit == 0)
        return voiceSplits;

    // Built anew on each call; changes to it never reach the kit.
    auto played = std::make_shared<R8iInfoUse>();
    for (int key = 0; key < keyCount; ++key)
    {
        const R8iInfoUse& keySplits = *drumNotes[static_cast<size_t> (key)]->splits;
        // Each key overwrites repeat, so the set ends with key 127's value.
        played->repeat = keySplits.repeat;
        for (size_t layer = 0; layer < keySplits.layers.size(); ++layer)
            for (const auto& split : keySplits.layers[layer])
                played->layers[layer].push_back (limitedToKey (*split, key));
    }
    return played;
}

// --- Root notes --------------------------------------------------------------------------

namespace
{
double rateOfRecord (const VoiceBuffer& buffer, const VoiceSplitRecord& record)
{
    // A buffer sample's rate wins; the record's stored entry rate is used only when the index
    // names no buffer sample.
    if (const auto sample = buffer.getSample (record.sampleIndex))
        return sample->sampleRate;
    return record.sampleEntry.entryRate.get();
}
} // namespace

uint8_t VoiceManager::recordRootNote (const VoiceSplitRecord& record) const
{
    const PitchBlock& pitch = record.parameters.pitch[0];
    // The fine pitch sits in bits 1..7 of pitchFine; bit 0 is not part of it.
    return rootFromPitchOffset (rateOfRecord (*buffer, record), pitch.originalNote, pitch.pitchFine >> 1);
}

uint8_t VoiceManager::splitRootNote (const SplitGroup& split) const
{
    // An empty split reports 60; otherwise only the first record decides.
    if (split.records.empty())
        return 60;
    return recordRootNote (split.records.front());
}

void VoiceManager::setRecordRootNote (VoiceSplitRecord& record, int root) const
{
    const PitchOffset offset = pitchOffsetFromRoot (root, rateOfRecord (*buffer, record));
    PitchBlock& pitch = record.parameters.pitch[0];
    pitch.originalNote = offset.coarse;
    // The new fine value goes into bits 1..7 while bit 0 keeps its old value.
    pitch.pitchFine = static_cast<uint8_t> ((offset.fine << 1) | (pitch.pitchFine & 0x01));
}

void VoiceManager::setSplitRootNote (SplitGroup& split, int root) const
{
    // Every record gets the same root, each offset computed from its own sample rate.
    for (auto& record : split.records)
        setRecordRootNote (record, root);
}

uint8_t rootFromPitchOffset (double rate, int coarse, int fine)
{
    // coarse is read as signed, so 0xFF means -1 semitone; the combined offset in 1/128 semitones
    // is held to -8192..8191.
    const int g = std::clamp (static_cast<int8_t> (coarse) * 128 + (fine & 0x7F), -8192, 8191);
    // Example: a 22,050 Hz sample with offset 0 gives 64 - 0 - 12 = 52. The result is held to
    // 0..127 and rounded to nearest.
    const double r = std::clamp (64.0 - g / 128.0 + 12.0 * std::log2 (rate / 44100.0), 0.0, 127.0);
    return static_cast<uint8_t> (r + 0.5);
}

PitchOffset pitchOffsetFromRoot (int root, double rate)
{
    // Example: root 64 at 48,000 Hz gives 12·log2(48000/44100) ≈ 1.471 semitones, so x ≈ 188.3.
    const double x = std::clamp ((64.0 - root + 12.0 * std::log2 (rate / 44100.0)) * 128.0, -8192.0, 8191.0);
    // Shifting by 8192 keeps the value positive so the cast rounds to nearest for negative offsets
    // too; 188.3 gives 188.
    const int v = static_cast<int> (x + 8192.0 + 0.5) - 8192;
    PitchOffset result;
    // The shift floors: 188 gives coarse 1 and fine 60, and -128 gives coarse -1 and fine 0.
    result.coarse = static_cast<int8_t> (v >> 7);
    result.fine = static_cast<uint8_t> (v & 0x7F);
    return result;
}

// --- CurrentVoice -------------------------------------------------------------------------

CurrentVoice::CurrentVoice (std::shared_ptr<VoiceBuffer> sharedVoiceBuffer)
    : VoiceManager (false, false, true, std::move (sharedVoiceBuffer))
{
    // 0xFF in every slot: no key has a note sounding.
    soundingNotes.fill (0xFF);
}

CurrentVoice::~CurrentVoice() = default;

void CurrentVoice::addGeneratorDelegate (GeneratorDelegate* d)
{
    // Null listeners are ignored.
    if (d != nullptr)
        generatorDelegates.add (d);
}

void CurrentVoice::removeGeneratorDelegate (GeneratorDelegate* d)
{
    if (d != nullptr)
        generatorDelegates.remove (d);
}

void CurrentVoice::addRealTimeVelDelegate (RealTimeVelDelegate* d)
{
    if (d != nullptr)
        realTimeVelDelegates.add (d);
}

void CurrentVoice::removeRealTimeVelDelegate (RealTimeVelDelegate* d)
{
    if (d != nullptr)
        realTimeVelDelegates.remove (d);
}

void CurrentVoice::notifyGeneratorChanged()
{
    generatorDelegates.call ([] (GeneratorDelegate& d) { d.generatorChanged(); });
}

void CurrentVoice::notifyGeneratorNoteOn (int key, int velocity)
{
    generatorDelegates.call ([key, velocity] (GeneratorDelegate& d) { d.generatorNoteOn (key, velocity); });
}

void CurrentVoice::notifyGeneratorNoteOff (int key)
{
    generatorDelegates.call ([key] (GeneratorDelegate& d) { d.generatorNoteOff (key); });
}

void CurrentVoice::notifyRealTimeVelocityChanged()
{
    realTimeVelDelegates.call ([] (RealTimeVelDelegate& d) { d.realTimeVelocityChanged(); });
}

void CurrentVoice::setAuditionVelocity (int velocity, bool notify)
{
    const auto v = static_cast<uint8_t> (velocity);
    // Compared after the cast to 8 bits, so 356 and 100 count as the same velocity.
    if (v == auditionVelocity)
        return;
    auditionVelocity = v;
    // Without notify the value changes silently.
    if (notify)
        notifyRealTimeVelocityChanged();
}

CurrentVoice* getCurrentVoice()
{
    if (current == nullptr)
    {
        // The buffer is made only when missing, so the voice gets the one getSharedVoiceBuffer
        // returns.
        if (sharedBuffer == nullptr)
            sharedBuffer = std::make_shared<VoiceBuffer> (sharedAlignment);
        current = new CurrentVoice (sharedBuffer);
    }
    return current;
}

std::shared_ptr<VoiceBuffer> getSharedVoiceBuffer() { return sharedBuffer; }

void deleteCurrentVoice()
{
    // The voice goes first, then the shared buffer is released; the next getCurrentVoice makes
    // both anew.
    delete current;
    current = nullptr;
    sharedBuffer.reset();
}

// --- Parameter image -------------------------------------------------------------------------

void gatherSplitRecords (const R8iInfoUse& splits, std::vector<VoiceSplitRecord>& out, bool playedForm)
{
    // Two passes over all layers, bank splits first and then the rest; out is appended to, never
    // cleared.
    for (const bool bankPass : {true, false})
        for (const auto& layer : splits.layers)
            for (const auto& split : layer)
            {
                // Any nonzero fromBank counts as a bank split; excluded splits are dropped only in
                // the played form.
                if ((split->fromBank != 0) != bankPass || (playedForm && split->excluded != 0))
                    continue;
                out.insert (out.end(), split->records.begin(), split->records.end());
            }
}

std::vector<VoiceSplitRecord> gatherSplitRecords (const R8iInfoUse& splits, bool playedForm)
{
    std::vector<VoiceSplitRecord> records;
    gatherSplitRecords (splits, records, playedForm);
    return records;
}

QRN_Parameter_R8 recordsToParameterBlock (const std::vector<VoiceSplitRecord>& records,
                                          const std::vector<VoiceSampleEntry>& sampleEntries, uint8_t repeat)
{
    // The EntrySamples temporary lives for the whole call, so its reference to sampleEntries stays
    // valid.
    return convertRecords (records, repeat, EntrySamples (sampleEntries));
}

QRN_Parameter_R8 buildInstrumentImage (const R8iInfoUse& splits, const VoiceBuffer& samples)
{
    const auto entries = entriesOf (samples);
    // Played form, so excluded splits are left out; samples are described from the buffer's pool.
    return recordsToParameterBlock (gatherSplitRecords (splits, true), entries, splits.repeat);
}

void exportSplitsToParameterBlock (const R8iInfoUse& splits, QRN_Parameter_R8& parameterBlock,
                                   const std::vector<std::shared_ptr<QRN_Sample>>& sampleList)
{
    // Saved form, which keeps excluded splits too.
    const auto records = gatherSplitRecords (splits, false);
    QRN_Parameter_R8 converted = convertRecords (records, splits.repeat,
                                                 [&sampleList] (int32_t index) -> std::shared_ptr<QRN_Sample>
                                                 {
                                                     // Indices outside the list give null, leaving that
                                                     // record without a sample.
                                                     if (index < 0 || static_cast<size_t> (index) >= sampleList.size())
                                                         return nullptr;
                                                     return sampleList[static_cast<size_t> (index)];
                                                 });
    // Records are moved one by one after whatever the block already holds.
    for (auto& record : converted.records)
        parameterBlock.appendRecord (std::move (record));
}

void commitVoiceToBuffer (CurrentVoice& voice)
{
    // For a kit this is a fresh set of per-key copies; for a voice, voiceSplits itself.
    const auto splits = voice.playableSplits();
    QRN_Parameter_R8 block = buildInstrumentImage (*splits, *voice.buffer);
    voice.buffer->setParameterImage (block.writeImage (0));
    // Read without the lock: a change the engine has not taken yet notifies again.
    if (voice.buffer->isImageChanged())
        voice.notifyGeneratorChanged();
}

std::vector<int32_t> usedSampleIndices (const std::vector<VoiceSplitRecord>& records)
{
    std::vector<int32_t> indices;
    for (const auto& record : records)
        if (record.sampleIndex >= 0)
            indices.push_back (record.sampleIndex);
    // Sort, then drop neighbours that repeat: {3, -1, 1, 3} gives {1, 3}.
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    return indices;
}

bool isValidDrumNoteSplits (const R8iInfoUse& splits)
{
    // A set with no split fails at once.
    if (!splits.hasAnySplit())
        return false;
    for (int layer = 0; layer < R8iInfoUse::layerCount; ++layer)
    {
        const auto& list = splits.layers[static_cast<size_t> (layer)];
        // Layers 20 and above must be empty; lower layers may hold at most one split.
        if (layer >= 20 ? !list.empty() : list.size() > 1)
            return false;
        for (const auto& split : list)
        {
            if (split->records.empty())
                return false;
            // Only a split's first record is checked.
            const VoiceSplitRecord& r = split->records.front();
            const uint8_t sustainTime = r.parameters.aeg.segments[EnvelopeBlock::sustain].time;
            const uint8_t releaseTime = r.parameters.aeg.segments[EnvelopeBlock::release].time;
            // Bit 7 of the key bytes and of the EG times is ignored in these comparisons.
            if ((r.head.keyLow & 0x7F) != 0 || (r.head.keyHigh & 0x7F) != 127 || r.parameters.keyOffFlag() ||
                (sustainTime & 0x7F) != (releaseTime & 0x7F))
                return false;
        }
    }
    return true;
}
