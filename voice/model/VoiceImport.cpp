// Bringing content into a VoiceManager: opening a voice or kit file by its
// extension, a voice file into a kit key, WAV files as splits, the samples of
// a second model, and one split of a sound-bank instrument with its repairs.
#include "voice/model/VoiceManager.h"

#include "shared/FileUtils.h"

#include <algorithm>
#include <string>

namespace
{
// Layers searched for room: a voice form looks through layers 0 to 39, a kit form only 0 to 19, in
// both new WAV splits and bank splits.
constexpr int voiceLayerLimit = 40;
constexpr int kitLayerLimit = 20;

// A free key range of a layer in stored form and the position a split placed in it takes.
struct KeyGap
{
    // The highest key high of the splits before this gap. A split given this as its key low meets
    // its lower neighbour exactly.
    int low = 0;
    // The key low of the next split, or 127 for the trailing gap.
    int high = 0;
    // The index in the layer's vector where a split filling this gap is inserted, so the splits
    // stay in key order.
    int position = 0;
};

// Walks the splits in vector order, expects them sorted by key low, and reads only each split's
// first record. Example: splits 0..40 and 60..90 give gaps {40,60,1} and {90,127,2}.
std::vector<KeyGap> gapsOf (const std::vector<std::shared_ptr<SplitGroup>>& layer)
{
    std::vector<KeyGap> gaps;
    int previousHigh = 0;
    for (size_t i = 0; i < layer.size(); ++i)
    {
        // Null splits and splits with no records neither open nor close a gap.
        if (layer[i] == nullptr || layer[i]->records.empty())
            continue;
        const SplitHead& head = layer[i]->records.front().head;
        // Bit 7 of the key bytes is ignored here. withLow7 keeps that bit when a range is
        // rewritten.
        const int low = head.keyLow & 0x7F;
        if (previousHigh < low)
            gaps.push_back ({ previousHigh, low, (int) i });
        // The next gap starts after this split. A split whose range came in
        // inverted (key high below key low, from a bank or file) ends at its
        // key low: a split placed lower would read back as overlapping it.
        previousHigh = std::max ({ previousHigh, low, head.keyHigh & 0x7F });
    }
    // The trailing gap's position is the vector size, so filling it appends. A layer that reaches
    // 127 has no trailing gap.
    if (previousHigh < 127)
        gaps.push_back ({ previousHigh, 127, (int) layer.size() });
    return gaps;
}

// Replaces the low seven bits and keeps bit 7. For example, withLow7 (0x85, 127) gives 0xFF.
uint8_t withLow7 (uint8_t byte, int value) { return static_cast<uint8_t> ((byte & 0x80) | (value & 0x7F)); }

std::string toText (int n) { return std::to_string (n); }
} // namespace

// --- Opening ---------------------------------------------------------------------------------

namespace
{
// The content of a model read completely replaces this one's; the samples
// move over with the buffer's image emptied, as after a reset.
void adoptDocument (VoiceManager& target, VoiceManager& source)
{
    target.isDrumKit = source.isDrumKit;
    target.isVariant = source.isVariant;
    // The drum note selection goes back to 1 whatever the old model had selected.
    target.selectedDrumNote = 1;
    target.common = source.common;
    target.voiceSplits = source.voiceSplits;
    target.drumNotes = source.drumNotes;
    target.buffer->takeSamplesFrom (*source.buffer);
}

// Reads the bytes into a fresh model of that kind (every sample stored anew)
// and takes it over only when the read succeeded.
template <typename Read>
bool openInto (VoiceManager& target, bool kit, bool variant, Read&& read)
{
    // The fresh model's buffer uses the target's alignment, so samples moved over by adoptDocument
    // already match it.
    VoiceManager fresh (kit, variant, true, std::make_shared<VoiceBuffer> (target.buffer->getAlignment()));
    // A failed read leaves the target untouched, and the partly filled fresh model is discarded.
    if (! read (fresh))
        return false;
    adoptDocument (target, fresh);
    return true;
}
} // namespace

bool VoiceManager::openVoiBytes (const uint8_t* bytes, size_t size)
{
    // The voice readers return a status code that is compared with readOk. The kit readers below
    // return a bool directly.
    return openInto (*this, false, false,
                     [&] (VoiceManager& m) { return m.readVoiFromBytes (bytes, size, true, false) == readOk; });
}

bool VoiceManager::openVpiBytes (const uint8_t* bytes, size_t size)
{
    return openInto (*this, false, true,
                     [&] (VoiceManager& m) { return m.readVpiFromBytes (bytes, size, true, false) == readOk; });
}

bool VoiceManager::openKitBytes (const uint8_t* bytes, size_t size)
{
    return openInto (*this, true, false, [&] (VoiceManager& m) { return m.readKitFromBytes (bytes, size, false); });
}

bool VoiceManager::openKptBytes (const uint8_t* bytes, size_t size)
{
    return openInto (*this, true, true, [&] (VoiceManager& m) { return m.readKptFromBytes (bytes, size, false); });
}

bool VoiceManager::openFile (const juce::String& path)
{
    // The extension is lowercased first, so ".VOI" opens like ".voi". Any other extension fails
    // before the file is read.
    const juce::String extension = fileForPath (path).getFileExtension().toLowerCase();
    bool (VoiceManager::*opener) (const uint8_t*, size_t) = nullptr;
    if (extension == ".voi")
        opener = &VoiceManager::openVoiBytes;
    else if (extension == ".kit")
        opener = &VoiceManager::openKitBytes;
    else if (extension == ".vpi")
        opener = &VoiceManager::openVpiBytes;
    else if (extension == ".kpt")
        opener = &VoiceManager::openKptBytes;
    if (opener == nullptr)
        return false;

    const std::vector<uint8_t> bytes = readFileBytes (path);
    // Calls the chosen member function through the pointer on this object.
    if (! (this->*opener) (bytes.data(), bytes.size()))
        return false;
    // The saved state is set only after a successful open, and from the exact bytes read, so a
    // failed open keeps the previous saved state.
    setSavedState (bytes.data(), bytes.size());
    return true;
}

// --- A voice file into a kit key -----------------------------------------------------------------

namespace
{
int importIntoDrumNote (VoiceManager& kit, int key, const uint8_t* bytes, size_t size, bool variant)
{
    // In a voice model the read would replace the voice's own splits.
    if (key < 0 || key >= VoiceManager::keyCount || kit.isDrumKit == 0)
        return VoiceManager::readFailed;
    // voiceSplits serves as the read's destination, so it is saved first and put back if the read
    // fails.
    const auto remembered = kit.voiceSplits;
    const int result = variant ? kit.readVpiFromBytes (bytes, size, false, true)
                               : kit.readVoiFromBytes (bytes, size, false, true);
    if (result != VoiceManager::readOk)
    {
        kit.voiceSplits = remembered;
        return result;
    }
    // On success the freshly read splits become the key's splits. keyCount bounds the index,
    // checked above.
    kit.drumNotes[(size_t) key]->splits = kit.voiceSplits;
    return VoiceManager::readOk;
}
} // namespace

int VoiceManager::importVoiIntoDrumNote (int key, const uint8_t* bytes, size_t size)
{
    return importIntoDrumNote (*this, key, bytes, size, false);
}

int VoiceManager::importVpiIntoDrumNote (int key, const uint8_t* bytes, size_t size)
{
    return importIntoDrumNote (*this, key, bytes, size, true);
}

int VoiceManager::importVoiceIntoDrumNote (int key, const juce::String& path)
{
    // Only .voi and .vpi are accepted. Anything else returns readFailed without reading the file.
    const juce::String extension = fileForPath (path).getFileExtension().toLowerCase();
    if (extension != ".voi" && extension != ".vpi")
        return readFailed;
    const std::vector<uint8_t> bytes = readFileBytes (path);
    return extension == ".voi" ? importVoiIntoDrumNote (key, bytes.data(), bytes.size())
                               : importVpiIntoDrumNote (key, bytes.data(), bytes.size());
}

// --- WAV files as splits -----------------------------------------------------------------------

int VoiceManager::addWaveFileAsSplit (const juce::String& path, int keyOffClear, bool kitForm, int& layer,
                                      int& position)
{
    // Both outputs are -1 unless a split is actually placed, on every failure path here and in
    // addWaveSplit.
    layer = -1;
    position = -1;
    const auto size = readableFileSize (path);
    if (! size)
        return waveUnreadable;
    const std::vector<uint8_t> bytes = readFileBytes (path);
    // A read that returns fewer or more bytes than the size reported just before counts as
    // unreadable.
    if (bytes.size() != *size)
        return waveUnreadable;
    // The sample is named after the file name without its extension.
    return addWaveSplit (bytes.data(), bytes.size(), getFileBaseName (path), keyOffClear, kitForm, layer, position);
}

int VoiceManager::addWaveSplit (const uint8_t* bytes, size_t size, const juce::String& sampleName, int keyOffClear,
                                bool kitForm, int& layer, int& position)
{
    layer = -1;
    position = -1;
    const auto splits = currentSplits();
    const int layerLimit = kitForm ? kitLayerLimit : voiceLayerLimit;
    int foundLayer = -1, foundPosition = -1, low = 0, high = 0;
    // The first layer with any gap wins, and within it the lowest gap. The new split takes that
    // whole gap.
    for (int l = 0; l < layerLimit && foundLayer < 0; ++l)
    {
        foundPosition = firstFreeKeyRange (splits->layers[(size_t) l], low, high);
        if (foundPosition >= 0)
            foundLayer = l;
    }
    // Checked before the sample is stored, so a full set of layers adds no sample to the buffer.
    if (foundLayer < 0)
        return waveNoFreeRange;

    const WaveImportResult stored = buffer->addWaveFile (bytes, size);
    // Buffer codes: 0 stored, -1 store failure, -3 not 16-bit. Every other code is reported as not
    // PCM.
    switch (stored.result)
    {
        case 0: break;
        case -1: return waveStoreFailed;
        case -3: return waveNot16Bit;
        default: return waveNotPcm;
    }

    auto split = std::make_shared<SplitGroup> (static_cast<uint8_t> (foundLayer), 0);
    const auto addRecord = [&] (int sampleIndex)
    {
        VoiceSplitRecord record;
        record.setDefaults();
        record.head.keyLow = static_cast<uint8_t> (low);
        // Both bounds come from the gap, so the split fills it exactly and abuts its neighbours.
        record.head.keyHigh = static_cast<uint8_t> (high & 0x7F);
        record.sampleIndex = sampleIndex;
        record.fromBank = 0;
        applyWaveLoop (record, stored.loop);
        split->records.push_back (record);
    };
    // A stereo pair holds the right channel's record first.
    if (stored.secondIndex >= 0)
        addRecord (stored.secondIndex);
    addRecord (stored.firstIndex);

    split->renumberRecords();
    split->setDefaultLevelAndPan();
    // Kit and voice forms differ: reverb 30 against 60, chorus 0 against 60, pitch sensitivity raw
    // 0 against 128.
    split->setReverbSend (kitForm ? 30 : 60);
    split->setChorusSend (kitForm ? 0 : 60);
    split->setPitchReferNote (64);
    split->setPitchSensitivityRaw (kitForm ? 0 : 128);
    // The key-off flag is set only when keyOffClear is zero.
    split->setKeyOffFlag (keyOffClear == 0);
    for (int envelope = 0; envelope < 3; ++envelope)
        split->resetEnvelope (kitForm, envelope);
    split->setSampleName (sampleName);

    auto& target = splits->layers[(size_t) foundLayer];
    // Inserting at the gap's position keeps the layer sorted by key, which gapsOf relies on.
    target.insert (target.begin() + foundPosition, std::move (split));
    layer = foundLayer;
    position = foundPosition;
    return waveAdded;
}

void VoiceManager::applyWaveLoop (VoiceSplitRecord& record, const WaveLoopInfo& loop) const
{
    R8iSampleEntry& entry = record.sampleEntry;
    if (loop.hasLoop)
    {
        // The end frame is set one past the loop end.
        entry.loopStartFrame.set (loop.loopStart);
        entry.endFrame.set (loop.loopEnd + 1);
    }
    else
    {
        // Sustain on the six silent frames the import appended.
        uint64_t frames = 0;
        if (const auto sample = buffer->getSample (record.sampleIndex); sample != nullptr && sample->kind != 0)
            frames = uint64_t (sample->byteLength) * 8 / sample->kind;
        // Samples shorter than six frames clamp both values to 0 instead of wrapping.
        entry.loopStartFrame.set (static_cast<uint32_t> (frames >= 6 ? frames - 6 : 0));
        entry.endFrame.set (static_cast<uint32_t> (frames >= 3 ? frames - 3 : 0));
    }
    // In kits every split is rooted at note 64. Voices use the WAV's root key.
    setRecordRootNote (record, isDrumKit != 0 ? 64 : loop.rootKey);
}

// --- Free key ranges -------------------------------------------------------------------------

int firstFreeKeyRange (const std::vector<std::shared_ptr<SplitGroup>>& layer, int& low, int& high)
{
    // Returns the lowest gap's bounds and insert position, or -1 when splits cover 0..127 with no
    // gap.
    const auto gaps = gapsOf (layer);
    if (gaps.empty())
        return -1;
    low = gaps.front().low;
    high = gaps.front().high;
    return gaps.front().position;
}

int findFreeKeyRanges (const std::vector<std::shared_ptr<SplitGroup>>& layer, int& low, int& high, bool allowShift)
{
    const auto gaps = gapsOf (layer);
    if (gaps.empty())
        return -1;
    // A range that came in inverted (high below low) ends at its low, as
    // the gaps count it once placed, so it is never put out of key order.
    for (const auto& gap : gaps)
        if (gap.low <= low && gap.high >= std::max (low, high))
            return gap.position;
    if (! allowShift)
        return -1;

    // Shifting keeps the range's width and needs a gap at least that wide. For example, with gaps
    // {40,60,1} and {90,127,2}, the range 50..75 fits neither. Only the second gap is wide enough,
    // so the range moves up by 40 to 90..115 at position 2.
    const int span = high - low;
    const auto wideEnough = [span] (const KeyGap& gap) { return gap.high - gap.low >= span; };

    // Below: the last wide gap that does not start above the range.
    const KeyGap* lower = nullptr;
    for (const auto& gap : gaps)
    {
        if (! wideEnough (gap))
            continue;
        // Gaps are in key order, so once one starts above low, no later one can serve as the lower
        // candidate.
        if (gap.low > low)
            break;
        lower = &gap;
    }
    // Above: the lowest wide gap that does not end below the range.
    const KeyGap* upper = nullptr;
    for (auto it = gaps.rbegin(); it != gaps.rend(); ++it)
    {
        if (! wideEnough (*it))
            continue;
        if (it->high < high)
            break;
        upper = &*it;
    }
    // Moving down places the range's high at the lower gap's high, so down is negative. Moving up
    // places its low at the upper gap's low, so up is positive. Zero means no candidate.
    const int down = lower != nullptr ? lower->high - high : 0;
    const int up = upper != nullptr ? upper->low - low : 0;

    const KeyGap* chosen = nullptr;
    int move = 0;
    // The smaller move wins. On a tie, such as down -5 and up 5, the range moves up.
    if (down != 0 && (up == 0 || up > -down))
    {
        chosen = lower;
        move = down;
    }
    else if (up != 0)
    {
        chosen = upper;
        move = up;
    }
    if (chosen == nullptr)
        return -1;
    // The shifted bounds go back to the caller through the references, together with the insert
    // position.
    low += move;
    high += move;
    return chosen->position;
}

// --- Samples of a second model ----------------------------------------------------------------

bool copySamplesToVoiceBuffer (R8iInfoUse& splits, const VoiceBuffer& source, VoiceBuffer& target)
{
    // Within one buffer the indices are already valid, so nothing is copied or remapped.
    if (&source == &target)
        return true;

    const auto count = (int32_t) source.getNumSamples();
    // Every index is checked before anything is added. -1 means a record with no sample. Any other
    // index out of range fails with the target unchanged.
    for (const auto& layer : splits.layers)
        for (const auto& split : layer)
            for (const auto& record : split->records)
                if (record.sampleIndex != -1 && (record.sampleIndex < 0 || record.sampleIndex >= count))
                    return false;

    std::vector<int32_t> newIndex;
    newIndex.reserve ((size_t) count);
    // Every sample of the source is copied in order, used or not, so newIndex[i] is the target
    // index of source sample i.
    for (int32_t i = 0; i < count; ++i)
    {
        const auto info = source.getSample (i);
        const std::vector<uint8_t> bytes = source.copySampleBytes (i);
        const int index = target.addSample (bytes.data(), bytes.size(), source.sampleName (i), info->sampleRate, info->kind, true);
        // A failure here leaves the samples already added in the target, and the records keep
        // their source indices.
        if (index < 0)
            return false;
        newIndex.push_back (index);
    }

    // Remapping runs only after every copy has succeeded.
    for (auto& layer : splits.layers)
        for (auto& split : layer)
            for (auto& record : split->records)
                if (record.sampleIndex != -1)
                    record.sampleIndex = newIndex[(size_t) record.sampleIndex];
    return true;
}

// --- One split of a sound-bank instrument -----------------------------------------------------

bool importBankSplit (const InstrumentSplitRecord& bankRecord, bool kitForm, VoiceBuffer& target,
                      R8iInfoUse& targetLayers, std::vector<std::string>& errors, std::vector<std::string>& warnings)
{
    // Repairs go to a copy: a refused split changes nothing.
    InstrumentSplitRecord r = bankRecord;
    ElementParameters& p = r.parameters;
    // Raw element bytes, used for the repairs below that have no named field.
    uint8_t* element = p.bytes();

    int layerLimit = voiceLayerLimit;
    if (kitForm)
    {
        layerLimit = kitLayerLimit;
        // Kit splits always cover the whole keyboard, 0..127, and keep bit 7 of each key byte.
        r.head.keyLow = withLow7 (r.head.keyLow, 0);
        r.head.keyHigh = withLow7 (r.head.keyHigh, 127);
    }

    // Each repair only adds to warnings. Warnings already recorded stay there even if the split is
    // refused further down.
    if ((p.organMode & 0x03) != 0)
    {
        p.organMode = static_cast<uint8_t> (p.organMode & ~0x03);
        warnings.push_back ("OrganMode fixed");
    }
    if (p.eightBitMode())
    {
        p.sampleFlags = static_cast<uint8_t> (p.sampleFlags & ~0x40);
        warnings.push_back ("8bit Mode fixed");
    }

    // Algorithm types 0, 2, 4 and 7 pass as they are. Type 8 is rewritten as 0 and also clears
    // byte 130 and the low seven bits of byte 131. Any other type refuses the split.
    const int alg = p.algType();
    if (alg == 8)
    {
        warnings.push_back ("Alg Type Error! Alg = " + toText (alg) + ", fixed to " + toText (0));
        p.setAlgType (0);
        element[130] = 0;
        element[131] = static_cast<uint8_t> (element[131] & 0x80);
    }
    else if (alg != 0 && alg != 2 && alg != 4 && alg != 7)
    {
        errors.push_back ("Alg Type Error! Alg = " + toText (alg));
        return false;
    }

    AmplitudeBlock& amplitude = p.amplitude[0];
    // Bit 7 must be set. The repair writes 0x80 to the whole byte, which also clears the low seven
    // bits.
    if ((amplitude.noteOnDelay & 0x80) == 0)
    {
        amplitude.noteOnDelay = 0x80;
        warnings.push_back ("Delay type must be note on! Delay type and time fixed");
    }
    // Only reported: the velocity level is kept as it is.
    if (amplitude.fullVelocity != 0 && amplitude.fullVelocity != 127)
        warnings.push_back ("Volume VelocityLevel = " + toText (amplitude.fullVelocity));

    // The second amplitude envelope is reported under the same name as the first.
    const std::pair<EnvelopeBlock*, const char*> envelopes[] = {
        { &p.aeg, "AEG" }, { &p.aeg2, "AEG" }, { &p.peg, "PEG" }, { &p.feg, "FEG" }
    };
    // All five low bits of each segment mask are forced on before bit 7 is checked.
    for (const auto& [envelope, name] : envelopes)
        if ((envelope->segmentMask & 0x1F) != 0x1F)
        {
            envelope->segmentMask = static_cast<uint8_t> (envelope->segmentMask | 0x1F);
            warnings.push_back (std::string (name) + " seg Error! Fixed");
        }
    for (const auto& [envelope, name] : envelopes)
        if ((envelope->segmentMask & 0x80) != 0)
        {
            envelope->segmentMask = static_cast<uint8_t> (envelope->segmentMask & 0x7F);
            warnings.push_back (std::string (name) + " KR Error! Fixed");
        }

    // Resonance is capped at 128, and the warning shows the old value.
    if (p.filter.resonance > 128)
    {
        warnings.push_back ("Q = " + toText (p.filter.resonance) + ", fixed to " + toText (128));
        p.filter.resonance = 128;
    }

    const std::shared_ptr<QRN_Sample> sample = r.getSample();
    if (sample == nullptr)
    {
        errors.push_back ("Find no wav Split!");
        return false;
    }
    R8iSampleEntry entry;
    entry.setDefaults();
    entry.setSampleName (sample->getName());

    // Refused before any placement is searched, so a non-16-bit sample never reaches the buffer.
    if (sample->bitsPerSample != 16)
    {
        errors.push_back ("The sample isn't 16 bit!");
        return false;
    }

    if (kitForm)
    {
        // The amplitude EG's sustain and release times (element bytes 187, 189).
        uint8_t& sustainTime = p.aeg.segments[EnvelopeBlock::sustain].time;
        uint8_t& releaseTime = p.aeg.segments[EnvelopeBlock::release].time;
        // In kits the release time's low seven bits are set to the sustain time's, and bit 7 of
        // the release byte is kept.
        if ((sustainTime & 0x7F) != (releaseTime & 0x7F))
        {
            releaseTime = withLow7 (releaseTime, sustainTime);
            warnings.push_back ("AEGBlock1.ReleaseTime Fixed.");
        }
        // A split with the key-off flag set is refused in kit form, after the repairs above have
        // already been made to the copy.
        if (p.keyOffFlag())
        {
            errors.push_back ("The split should not be used in drums!");
            return false;
        }
    }

    // Offsets are halved, matching the 2-byte samples required above. For example, an offset of
    // 2000 becomes frame 1000.
    entry.startFrame.set (p.waveAddress.startOffset.get() / 2);
    entry.loopStartFrame.set (p.waveAddress.loopOffset.get() / 2);
    entry.endFrame.set (p.waveAddress.endOffset.get() / 2);
    entry.entryRate.set (static_cast<uint32_t> (sample->sampleRate));
    int low = r.head.keyLow & 0x7F;
    int high = r.head.keyHigh & 0x7F;

    int layer = -1, position = -1;
    // targetLayer 0 searches layers in order. Values 1 to layerLimit name one layer, counted from
    // 1. Larger values find no layer and refuse the split.
    if (r.targetLayer == 0)
    {
        for (int l = 0; l < layerLimit && layer < 0; ++l)
        {
            int l0 = low, h0 = high;
            // Shifting is off, so the range is placed only where it fits as it stands, and l0 and
            // h0 are not used afterwards.
            position = findFreeKeyRanges (targetLayers.layers[(size_t) l], l0, h0, false);
            if (position >= 0)
                layer = l;
        }
    }
    else if (r.targetLayer <= layerLimit)
    {
        int l0 = low, h0 = high;
        position = findFreeKeyRanges (targetLayers.layers[(size_t) r.targetLayer - 1], l0, h0, false);
        if (position >= 0)
            layer = r.targetLayer - 1;
    }
    if (layer < 0)
    {
        // The message shows the key low plus one and the key high.
        errors.push_back ("Can't insert split! (" + toText (low + 1) + "~" + toText (high) + ")");
        return false;
    }

    // The sample is stored only after a place was found, so every refusal above leaves the buffer
    // as it was.
    const int sampleIndex = target.addSampleNamed (sample->bytes(), sample->size(), static_cast<uint32_t> (sample->sampleRate),
                                                   static_cast<uint32_t> (sample->bitsPerSample), true);
    // This failure adds no error text.
    if (sampleIndex < 0)
        return false;

    auto split = std::make_shared<SplitGroup> (static_cast<uint8_t> (layer), 1);
    VoiceSplitRecord record;
    record.sampleEntry = entry;
    // The split takes the repaired head and parameters from the copy, not the bank's originals.
    record.head = r.head;
    record.parameters = r.parameters;
    record.fromBank = 1;
    record.sampleIndex = sampleIndex;
    split->records.push_back (record);
    split->renumberRecords();
    auto& list = targetLayers.layers[(size_t) layer];
    list.insert (list.begin() + position, std::move (split));
    return true;
}
