// Reading MIDI files and style MIDI files: time and peak memory of
// MidiData::read and StyleData::readMidiFile, each beside one plain read of the
// same file. Inputs: the largest MIDI file of Debian's openttd-openmsx (when
// installed), synthetic 16-track files of 1 and 2 million events with style
// markers, a file with one delta of 0x0FFFFFFF, and styles of 100,000 note-ons
// whose note-offs are missing or lie far beyond their section.
//
// Median of 5 single runs on a warm heap; peak memory is what one more run adds
// to the resident memory of a heap that has given its free memory back.
#include "shared/FileUtils.h"
#include "style/model/MidiFile.h"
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
    static const juce::File folder = bench::scratchFolder ("hv-style-bench");
    return folder;
}

// A style of `events` channel events over 16 tracks: a setup bar, then Main A,
// Main B and Ending A, their markers in track 0.
smf::Bytes manyEvents (int events)
{
    const int notesPerTrack = events / 32;
    const int64_t length = 1920 + (int64_t) notesPerTrack * 24;
    std::vector<smf::Track> tracks (16);
    tracks[0].marker (0, "SInt").marker (1920, "Main A");
    for (int t = 0; t < 16; ++t)
    {
        auto& track = tracks[(size_t) t];
        bool mainB = false, ending = false;
        int64_t tick = 1920;
        for (int n = 0; n < notesPerTrack; ++n)
        {
            if (t == 0 && ! mainB && tick >= length / 2)
                track.marker (tick, "Main B"), mainB = true;
            if (t == 0 && ! ending && tick >= length * 3 / 4)
                track.marker (tick, "Ending A"), ending = true;
            const auto note = (uint8_t) (36 + (n * 7 + t) % 60);
            track.noteOn (tick, (uint8_t) t, note).noteOff (tick + 20, (uint8_t) t, note);
            tick += 24;
        }
        track.end (length);
    }
    return smf::file (480, tracks);
}

smf::Bytes hugeDelta()
{
    smf::Track track;
    track.marker (0, "SInt").marker (0, "Main A").noteOn (0, 0, 60).noteOff (0x0FFFFFFF, 0, 60).end (0x0FFFFFFF);
    return smf::file (480, { track });
}

// 100,000 note-ons in Main A whose note-offs never come, or come after Main B.
smf::Bytes longNotes (bool withNoteOffs)
{
    smf::Track track;
    track.marker (0, "SInt").marker (1920, "Main A");
    int64_t tick = 1920;
    for (int n = 0; n < 100000; ++n)
    {
        track.noteOn (tick, (uint8_t) (n % 16), (uint8_t) (n % 128));
        tick += 1;
    }
    track.marker (tick, "Main B");
    if (withNoteOffs)
        for (int n = 0; n < 100000; ++n)
            track.noteOff (tick + 1000, (uint8_t) (n % 16), (uint8_t) (n % 128));
    track.end (tick + 2000);
    return smf::file (480, { track });
}

juce::String largestRealFile()
{
    juce::File largest;
    for (const auto& f : juce::File ("/usr/share/games/openttd/baseset/openmsx").findChildFiles (juce::File::findFiles, false, "*.mid"))
        if (f.getSize() > largest.getSize())
            largest = f;
    return largest.getFullPathName();
}

const std::map<std::string, juce::String>& inputs()
{
    static const auto files = [] {
        std::map<std::string, juce::String> paths;
        const auto write = [&] (const std::string& name, const smf::Bytes& bytes) {
            const auto file = workFolder().getChildFile (name);
            file.replaceWithData (bytes.data(), bytes.size());
            paths[name] = file.getFullPathName();
        };
        write ("events_1m", manyEvents (1000000));
        write ("events_2m", manyEvents (2000000));
        write ("huge_delta", hugeDelta());
        write ("notes_missing_off", longNotes (false));
        write ("notes_far_off", longNotes (true));
        if (const auto real = largestRealFile(); real.isNotEmpty())
            paths["real_largest"] = real;
        return paths;
    }();
    return files;
}

template <typename Work> void measure (benchmark::State& state, const std::string& input, Work work)
{
    const auto found = inputs().find (input);
    if (found == inputs().end())
    {
        state.SkipWithError ("input missing (openttd-openmsx not installed?)");
        return;
    }
    const auto path = found->second;
    size_t events = 0;
    for (auto _ : state)
        events = work (path);
    const long peakKb = bench::peakKbOfOneRun ([&] { return work (path); });
    state.counters["events"] = double (events);
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
    state.counters["file_MB"] = double (*readableFileSize (path)) / 1e6;
}

void BM_ReadFile (benchmark::State& state, std::string input)
{
    measure (state, input, [] (const juce::String& path) { return readFileBytes (path).size(); });
}

void BM_MidiDataRead (benchmark::State& state, std::string input)
{
    measure (state, input, [] (const juce::String& path) {
        const auto bytes = readFileBytes (path);
        MidiData data;
        data.read (bytes);
        return data.events.size();
    });
}

void BM_ReadMidiFile (benchmark::State& state, std::string input)
{
    measure (state, input, [] (const juce::String& path) {
        const auto bytes = readFileBytes (path);
        StyleData style;
        if (style.readMidiFile (bytes) < 0)
            return size_t (0);
        size_t events = 0;
        for (const auto& s : style.sections)
            if (s->midi != nullptr)
                events += s->midi->events.size();
        return events;
    });
}

void registerAll()
{
    for (const char* input : { "real_largest", "events_1m", "events_2m", "huge_delta", "notes_missing_off", "notes_far_off" })
        for (const auto& [name, fn] : std::vector<std::pair<std::string, void (*) (benchmark::State&, std::string)>> {
                 { "ReadFile", BM_ReadFile }, { "MidiDataRead", BM_MidiDataRead }, { "ReadMidiFile", BM_ReadMidiFile } })
            benchmark::RegisterBenchmark ((name + "/" + input).c_str(), fn, std::string (input))
                ->Unit (benchmark::kMillisecond)
                ->Iterations (1)
                ->Repetitions (5)
                ->ReportAggregatesOnly (true)
                ->ComputeStatistics ("max", [] (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); });
}
} // namespace

int main (int argc, char** argv)
{
    // Keep freed memory in the process: the timed runs then work on a warm heap
    // instead of faulting fresh pages in, which would make the larger inputs
    // look slower than their work.
    mallopt (M_TRIM_THRESHOLD, 1 << 30);
    mallopt (M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize (&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    workFolder().deleteRecursively();
    return 0;
}
