/*
 * Adds the split layers of a voice or kit file on top of the layers already in the current voice
 * or kit. The file is read into a separate model, and its used layers are shifted to sit just
 * above the destination's highest. Layers that would pass the 40-layer voice or 20-layer kit limit
 * are dropped, or the add is declined, after asking the caller. Samples no longer referenced are
 * then compacted before mergeSplitLayers copies samples and moves the layers across, and the
 * outcome comes back as a status code.
 */
#include "voice/model/VoiceSplitImport.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr int voiceLayerLimit = 40;
constexpr int kitLayerLimit = 20;
constexpr uint32_t sampleAlignment = 32;

// A model to read the file into, so the document is touched only by the merge.
VoiceManager makeReadingModel (bool kit, bool variant)
{
    return VoiceManager (kit, variant, true, std::make_shared<VoiceBuffer> (sampleAlignment));
}

// Empties every layer above last (all of them when last is below 0).
void dropLayersAbove (R8iInfoUse& splits, int last)
{
    for (int i = std::max (last + 1, 0); i < R8iInfoUse::layerCount; ++i)
        splits.layers[(size_t) i].clear();
}

template <typename Fn>
void forEachRecord (R8iInfoUse& splits, Fn&& fn)
{
    for (auto& layer : splits.layers)
        for (auto& split : layer)
            for (auto& record : split->records)
                fn (record);
}

// Where the source's used layers land: just above the destination's highest.
int layerShift (const R8iInfoUse& source, const R8iInfoUse& destination)
{
    // If the destination's highest used layer is 2 and the source's lowest is 0, the shift is 3,
    // so source layer 0 lands on 3.
    return destination.lastUsedLayer() - source.firstUsedLayer() + 1;
}
} // namespace

bool mergeSplitLayers (R8iInfoUse& source, R8iInfoUse& destination, const VoiceBuffer& sourceBuffer,
                       VoiceBuffer& destinationBuffer, int first, int last, int shift)
{
    // Samples are copied before any layer moves, so a failed copy leaves the destination's layers
    // untouched.
    if (! copySamplesToVoiceBuffer (source, sourceBuffer, destinationBuffer))
        return false;
    for (int i = std::max (first, 0); i <= last && i < R8iInfoUse::layerCount; ++i)
    {
        const int target = i + shift;
        // A layer whose target falls outside the layer array is skipped without failing the merge.
        if (target < 0 || target >= R8iInfoUse::layerCount)
            continue;
        auto& layer = destination.layers[(size_t) target];
        layer = source.layers[(size_t) i];
        for (auto& split : layer)
        {
            split->layer = static_cast<uint8_t> (target);
            split->renumberRecords();
        }
    }
    return true;
}

void compactSamples (VoiceBuffer& buffer, const std::vector<R8iInfoUse*>& splitSets)
{
    std::vector<VoiceSplitRecord> records;
    for (const auto* splits : splitSets)
        gatherSplitRecords (*splits, records, false);
    // The renumbering below uses lower_bound, so it relies on used being sorted ascending. With
    // used {2, 5, 9}, index 5 becomes 1, and keepSamples keeps just those three samples.
    const std::vector<int32_t> used = usedSampleIndices (records);
    // A record naming no stored sample is left for the sample copy to refuse.
    if (! used.empty() && (size_t) used.back() >= buffer.getNumSamples())
        return;

    for (auto* splits : splitSets)
        forEachRecord (*splits, [&used] (VoiceSplitRecord& record) {
            // A negative index marks a record with no sample and is left as it is.
            if (record.sampleIndex >= 0)
                record.sampleIndex = (int32_t) (std::lower_bound (used.begin(), used.end(), record.sampleIndex) - used.begin());
        });
    buffer.keepSamples (used);
}

int addSplitsFromVoiceFile (VoiceManager& voice, const juce::String& path, const LayerLimitQuestion& askToDrop)
{
    const bool kit = voice.isDrumKit != 0;
    VoiceManager file = makeReadingModel (kit, voice.isVariant != 0);
    std::shared_ptr<R8iInfoUse> source;
    if (kit)
    {
        // Read as a kit key, so a voice that cannot be a drum key is refused as such.
        if (const int read = file.importVoiceIntoDrumNote (0, path); read != VoiceManager::readOk)
            return read;
        source = file.drumNotes[0]->splits;
    }
    else
    {
        if (! file.openFile (path))
            return splitsNotRead;
        source = file.currentSplits();
    }

    const int first = source->firstUsedLayer();
    if (first < 0)
        return splitsNoneInFile;
    const auto destination = voice.currentSplits();
    const int shift = layerShift (*source, *destination);
    const int limit = kit ? kitLayerLimit : voiceLayerLimit;
    int last = source->lastUsedLayer();
    // With shift 36 and last 10 the top layer would be 46, past the voice limit of 40. If the
    // caller agrees, last becomes 3, so layers 0 to 3 land on 36 to 39.
    if (last + shift >= limit)
    {
        if (! askToDrop())
            return splitsDeclined;
        last = limit - shift - 1;
        dropLayersAbove (*source, last);
        // Compacting after the drop means the merge copies only samples that the kept layers still
        // use.
        compactSamples (*file.buffer, { source.get() });
    }
    return mergeSplitLayers (*source, *destination, *file.buffer, *voice.buffer, first, last, shift) ? splitsAdded
                                                                                                     : splitsNotRead;
}

int addSplitsFromKitFile (VoiceManager& kit, const juce::String& path, const LayerLimitQuestion& askToDrop)
{
    VoiceManager file = makeReadingModel (true, kit.isVariant != 0);
    if (! file.openFile (path))
        return splitsNotRead;

    // Trim every key that would pass the limit, with one answer for all of them.
    std::optional<bool> drop;
    bool declined = false;
    std::vector<R8iInfoUse*> keys;
    for (int key = 1; key < VoiceManager::keyCount; ++key)
    {
        auto& source = *file.drumNotes[(size_t) key]->splits;
        keys.push_back (&source);
        if (source.firstUsedLayer() < 0)
            continue;
        const int shift = layerShift (source, *kit.drumNotes[(size_t) key]->splits);
        if (source.lastUsedLayer() + shift < kitLayerLimit)
            continue;
        // The caller is asked at most once, on the first key that passes the limit, and that
        // answer applies to every later key.
        if (! drop.has_value())
            drop = askToDrop();
        if (*drop)
            dropLayersAbove (source, kitLayerLimit - 1 - shift);
        else
        {
            // Declining empties this key entirely, so the merge loop below skips it through
            // firstUsedLayer.
            source.clearLayers();
            declined = true;
        }
    }
    // Key 0 is not among them: its samples are not copied either.
    compactSamples (*file.buffer, keys);

    int result = splitsAdded;
    for (int key = 1; key < VoiceManager::keyCount; ++key)
    {
        auto& source = *file.drumNotes[(size_t) key]->splits;
        auto& destination = *kit.drumNotes[(size_t) key]->splits;
        const int first = source.firstUsedLayer();
        if (first < 0)
            continue;
        if (! mergeSplitLayers (source, destination, *file.buffer, *kit.buffer, first, source.lastUsedLayer(),
                                layerShift (source, destination)))
            result = splitsNotCopied;
    }
    // A copy failure outranks a decline: splitsDeclined is returned only when every merge
    // succeeded and at least one key was declined.
    return result == splitsAdded && declined ? splitsDeclined : result;
}
