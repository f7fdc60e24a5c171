// Loading and saving styles: a synthetic marked style MIDI file of 15 sections,
// 16 channels and 500,000 notes (250,000 to see how the time grows), loaded
// with the tidy-up, saved as a V03 container, that container read back, and
// the style exported as a MIDI file; each beside one plain read or write of a
// file of the same size.
//
// Median of 5 single runs on a warm heap; peak memory is what one more run adds
// to the resident memory of a heap that has given its free memory back, also
// per stored event.
#include "shared/FileUtils.h"
#include "style/model/StyleData.h"

#include "BankMemory.h"
#include "support/SmfWriter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>

namespace
{

juce::File workFolder()
{
    static const juce::File folder = bench::scratchFolder ("hv-style-container-bench");
    return folder;
}

smf::Bytes styleFile (int notes)
{
    const int perChannel = notes / (15 * 16);
    const int64_t bar = 1920;
    const int64_t length = (perChannel * 24 + bar - 1) / bar * bar;
    std::vector<std::string> names;
    for (const auto& group : StyleDefinitions::sectionGroups)
        names.insert (names.end(), group.begin(), group.end());
    std::vector<smf::Track> tracks (16);
    tracks[0].marker (0, "SFF1").marker (0, "SInt");
    for (uint8_t c = 0; c < 16; ++c)
        tracks[c].control (0, c, 0, 0).control (0, c, 32, 0).program (0, c, c);
    for (size_t s = 0; s < names.size(); ++s)
    {
        const int64_t start = bar + (int64_t) s * length;
        tracks[0].marker (start, names[s]);
        for (uint8_t c = 0; c < 16; ++c)
        {
            auto& track = tracks[c];
            if (c != 0)
                track.control (start, c, 7, 100);
            for (int n = 0; n < perChannel; ++n)
            {
                const auto note = (uint8_t) (36 + (n * 5 + c) % 60);
                track.noteOn (start + n * 24, c, note).noteOff (start + n * 24 + 20, c, note);
            }
        }
    }
    const int64_t end = bar + (int64_t) names.size() * length;
    for (auto& track : tracks)
        track.end (end);
    auto file = smf::file (480, tracks);
    StyleData tables;
    const auto casm = tables.buildCasm();
    file.insert (file.end(), casm.begin(), casm.end());
    return file;
}

struct Inputs
{
    juce::String midi, container, scratch;
};

const Inputs& inputs (int notes)
{
    static std::map<int, Inputs> made;
    auto& in = made[notes];
    if (in.midi.isEmpty())
    {
        const auto name = juce::String (notes);
        in.midi = workFolder().getChildFile ("style_" + name + ".mid").getFullPathName();
        in.container = workFolder().getChildFile ("style_" + name + ".sty").getFullPathName();
        in.scratch = workFolder().getChildFile ("written_" + name + ".sty").getFullPathName();
        writeFileVector (in.midi, styleFile (notes));
        StyleData style;
        style.load (in.midi, true);
        style.save (in.container, 5);
    }
    return in;
}

size_t storedEvents (const StyleData& style)
{
    size_t events = 0;
    for (const auto& s : style.sections)
        if (s->midi != nullptr)
            events += s->midi->events.size();
    return events;
}

template <typename Work> void measure (benchmark::State& state, Work work)
{
    size_t events = 0;
    for (auto _ : state)
        events = work();
    const long peakKb = bench::peakKbOfOneRun (work);
    state.counters["events"] = double (events);
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
    if (events > 0)
        state.counters["peak_bytes_per_event"] = double (peakKb) * 1024.0 / double (events);
}

void BM_ReadMidiFileBytes (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    measure (state, [&] { return readFileBytes (in.midi).size() * 0; });
    state.counters["file_MB"] = double (*readableFileSize (in.midi)) / 1e6;
}

void BM_Load (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    measure (state, [&] {
        StyleData style;
        if (style.load (in.midi, true) != 0)
            return size_t (0);
        return storedEvents (style);
    });
}

void BM_WriteContainerBytes (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    const auto bytes = readFileBytes (in.container);
    measure (state, [&] { return writeFileVector (in.scratch, bytes) ? size_t (0) : size_t (0); });
    state.counters["file_MB"] = double (bytes.size()) / 1e6;
}

void BM_SaveV03 (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    StyleData style;
    style.load (in.midi, true);
    measure (state, [&] { return style.save (in.scratch, 5) ? storedEvents (style) : size_t (0); });
}

void BM_WriteMidiBytes (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    const auto bytes = readFileBytes (in.midi);
    measure (state, [&] { return writeFileVector (in.scratch + ".mid", bytes) ? size_t (0) : size_t (0); });
    state.counters["file_MB"] = double (bytes.size()) / 1e6;
}

void BM_ExportMidi (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    StyleData style;
    style.load (in.midi, true);
    measure (state, [&] { return style.exportMidi (in.scratch + ".mid") ? storedEvents (style) : size_t (0); });
}

void BM_ReadContainerBytes (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    measure (state, [&] { return readFileBytes (in.container).size() * 0; });
    state.counters["file_MB"] = double (*readableFileSize (in.container)) / 1e6;
}

void BM_ReadContainer (benchmark::State& state)
{
    const auto& in = inputs ((int) state.range (0));
    measure (state, [&] {
        StyleData style;
        if (style.readContainer (readFileBytes (in.container)) < 0)
            return size_t (0);
        return storedEvents (style);
    });
}
} // namespace

#define HV_STYLE_BENCH(fn)                                                                                  \
    BENCHMARK (fn)->Arg (250000)->Arg (500000)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5) \
        ->ReportAggregatesOnly (true)
HV_STYLE_BENCH (BM_ReadMidiFileBytes);
HV_STYLE_BENCH (BM_Load);
HV_STYLE_BENCH (BM_WriteContainerBytes);
HV_STYLE_BENCH (BM_SaveV03);
HV_STYLE_BENCH (BM_WriteMidiBytes);
HV_STYLE_BENCH (BM_ExportMidi);
HV_STYLE_BENCH (BM_ReadContainerBytes);
HV_STYLE_BENCH (BM_ReadContainer);

int main (int argc, char** argv)
{
    // Keep freed memory in the process: the timed runs then work on a warm heap
    // instead of faulting fresh pages in, which would make the larger inputs
    // look slower than their work.
    mallopt (M_TRIM_THRESHOLD, 1 << 30);
    mallopt (M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    workFolder().deleteRecursively();
    return 0;
}
