// The three voice-list exports for a large voice list: 5,000 voices in 200
// groups over the four lists, on many bank numbers. Time per build, and the
// peak memory of a build against the size of the text it returns
// (peak_per_text; the memory readings are the process's resident high-water
// mark, so the first, cold build is the one that counts).
//
// Targets on a 2-core machine: the MIDI-device document (about 50,000 IDs)
// under 100 ms, the instrument definition under 20 ms per language, peak
// memory under four times the text.
#include "BankMemory.h"
#include "voice/select/core/InstrumentDefinitionExport.h"
#include "voice/select/core/MidiDeviceXmlWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace
{
using bench::resetPeak;
using bench::statusKb;

const VoiceTableLists& bigLists()
{
    static const VoiceTableLists lists = [] {
        VoiceTableLists l;
        std::mt19937 rng (5000);
        VoiceCategoryList* kinds[] = { &l.presetCategories, &l.megaCategories, &l.expansionCategories, &l.gm2Categories };
        for (int g = 0; g < 200; ++g)
        {
            VoiceNameRecord group;
            group.englishName = "Group " + juce::String (g);
            group.chineseName = juce::String::fromUTF8 ("音色组 ") + juce::String (g);
            for (int v = 0; v < 25; ++v)
            {
                auto voice = std::make_shared<VoiceInfo>();
                voice->names.englishFull = "Voice " + juce::String (g * 25 + v) + " Grand Stage";
                voice->names.chineseFull = juce::String::fromUTF8 ("音色 ") + juce::String (g * 25 + v);
                voice->bankMsb = (uint8_t) (rng() % 128);
                voice->bankLsb = (uint8_t) (rng() % 128);
                voice->program = (uint8_t) (rng() % 128);
                voice->id = (uint16_t) (g * 25 + v);
                group.voices.push_back (std::move (voice));
            }
            kinds[g % 4]->push_back (std::move (group));
        }
        return l;
    }();
    return lists;
}

template <typename Build>
void measure (benchmark::State& state, Build build)
{
    const auto& lists = bigLists();
    long peakKb = 0;
    size_t textSize = 0;
    for (auto _ : state)
    {
        const long before = statusKb ("VmRSS:");
        resetPeak();
        const auto text = build (lists);
        peakKb = std::max (peakKb, statusKb ("VmHWM:") - before);
        textSize = text.size();
        benchmark::DoNotOptimize (text.data());
    }
    state.counters["text_MB"] = double (textSize) / 1e6;
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
    state.counters["peak_per_text"] = double (peakKb) * 1024.0 / double (textSize);
}

void BM_MidiDeviceXml (benchmark::State& state)
{
    MidiDeviceXmlWriter writer;
    measure (state, [&writer] (const VoiceTableLists& lists) { return buildMidiDeviceXml (writer, lists, "Keyboard"); });
    state.counters["ids"] = double (writer.usedIds().size());
}

void BM_InstrumentDefinition (benchmark::State& state)
{
    const bool chinese = state.range (0) != 0;
    measure (state, [chinese] (const VoiceTableLists& lists) { return buildInstrumentDefinition (lists, "Keyboard", chinese); });
}

void BM_PatchNameScript (benchmark::State& state)
{
    const bool chinese = state.range (0) != 0;
    measure (state, [chinese] (const VoiceTableLists& lists) { return buildPatchNameScript (lists, "Keyboard", chinese); });
}
} // namespace

BENCHMARK (BM_MidiDeviceXml)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (BM_InstrumentDefinition)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_PatchNameScript)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK_MAIN();
