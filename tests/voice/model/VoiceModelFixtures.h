#pragma once
// Small voices and kits built in memory for the voice-model tests.
#include "shared/FileUtils.h"
#include "voice/model/VoiceManager.h"
#include "voice/model/VoiceParameterDefinitions.h"

#include "HalvaneResources.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace voicefix
{
using Bytes = std::vector<uint8_t>;

// The built-in effect definitions in the process-wide definitions, as at start-up.
inline void loadBuiltInEffects()
{
    auto* definitions = getVoiceParameterDefinitions();
    if (!definitions->effectTable.insertEffects.empty())
        return;
    int size = 0;
    const char* data = HalvaneResources::getNamedResource ("effects_txt", size);
    loadEffectParameterTable (definitions->effectTable, splitTextLines (data, (size_t) size));
}

// Sample bytes that differ with the seed.
inline Bytes sampleBytes (size_t n, uint8_t seed)
{
    Bytes b (n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t (seed + i * 7 + (i >> 8));
    return b;
}

// A split of default records on stored keys low..high, one record per sample
// index (two make a stereo pair), renumbered for its layer.
inline std::shared_ptr<SplitGroup> makeSplit (int layer, int low, int high, std::vector<int> samples,
                                              uint8_t fromBank = 0)
{
    auto split = std::make_shared<SplitGroup> (uint8_t (layer), fromBank);
    for (int sample : samples)
    {
        VoiceSplitRecord record;
        record.setDefaults();
        record.head.bodyWordOffset.set (0);
        record.head.keyLow = uint8_t (low);
        record.head.keyHigh = uint8_t (high);
        record.sampleIndex = sample;
        record.sampleEntry.endFrame.set (10);
        record.sampleEntry.loopStartFrame.set (4);
        split->records.push_back (record);
    }
    split->renumberRecords();
    split->setSampleName ("sample" + juce::String (layer) + "_" + juce::String (low));
    return split;
}

inline void addSplit (R8iInfoUse& splits, std::shared_ptr<SplitGroup> split)
{
    splits.layers[split->layer].push_back (std::move (split));
}

// A drum-key split: full key range, equal amplitude-EG sustain and release times.
inline std::shared_ptr<SplitGroup> makeDrumSplit (int layer, std::vector<int> samples)
{
    auto split = makeSplit (layer, 0, 127, std::move (samples));
    split->resetEnvelope (true, 2);
    split->setEgTime (2, 4, split->egTime (2, 3));
    return split;
}

// A voice on its own buffer: layer 0 a mono and a stereo split side by side,
// layer 3 an 8-bit split (from a bank when asked), layer 5 an excluded split
// sharing a sample.
inline void fillVoice (VoiceManager& voice, bool withBankSplit = true)
{
    auto& buffer = *voice.buffer;
    const int a = buffer.addSampleNamed (sampleBytes (100, 1), 44100, 16, false);
    const int b = buffer.addSampleNamed (sampleBytes (64, 2), 22050, 16, false);
    const int c = buffer.addSampleNamed (sampleBytes (64, 3), 22050, 16, false);
    buffer.addSampleNamed (sampleBytes (50, 4), 44100, 16, false); // stored, used by no split
    const int d = buffer.addSampleNamed (sampleBytes (40, 5), 32000, 8, false);
    auto& splits = *voice.voiceSplits;
    addSplit (splits, makeSplit (0, 0, 59, {a}));
    addSplit (splits, makeSplit (0, 59, 127, {c, b}));
    addSplit (splits, makeSplit (3, 20, 90, {d}, withBankSplit ? 1 : 0));
    auto excluded = makeSplit (5, 0, 127, {a});
    excluded->excluded = 1;
    addSplit (splits, excluded);
    splits.layers[0][1]->setPan (20);
    splits.layers[3][0]->setFilterType (2);
    voice.common[6] = 90;
}

// A kit: keys 36 and 38 with splits, 38 a stereo pair in two layers.
inline void fillKit (VoiceManager& kit)
{
    auto& buffer = *kit.buffer;
    const int a = buffer.addSampleNamed (sampleBytes (80, 11), 44100, 16, false);
    const int b = buffer.addSampleNamed (sampleBytes (70, 12), 44100, 16, false);
    const int c = buffer.addSampleNamed (sampleBytes (60, 13), 44100, 16, false);
    addSplit (*kit.drumNotes[36]->splits, makeDrumSplit (0, {a}));
    addSplit (*kit.drumNotes[38]->splits, makeDrumSplit (0, {b, c}));
    addSplit (*kit.drumNotes[38]->splits, makeDrumSplit (1, {a}));
    kit.drumNotes[38]->exclusiveGroup = 3;
    kit.drumNotes[38]->splits->repeat = 0;
    kit.common[7] = 55;
}
} // namespace voicefix
