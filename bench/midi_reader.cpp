// Reading a MIDI file of 200,000 overlapping notes and of twice that many:
// parse, merge, notes and bar map. Every note overlaps the 99 before it on its
// note number, and a note-off closes the latest open copy on its channel, so
// a reader that searched the note list for it would grow with the square.
//
// Target: twice the notes take at most 2.2 times as long.
#include "arpeggio/core/MidiReader.h"

#include "support/SmfWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>

namespace
{
using Clock = std::chrono::steady_clock;

smf::Bytes overlappingNotes (int count)
{
    // Two tracks, so that the merge has work too.
    smf::Track a, b;
    for (int i = 0; i < count; ++i)
        (i % 2 == 0 ? a : b).note (i * 10, 1000, i % 16, 40 + i % 48, 1 + i % 127);
    return smf::file (480, { a, b });
}

// One read, in milliseconds.
double readMs (const smf::Bytes& file, size_t& notes)
{
    const auto start = Clock::now();
    MidiReader reader;
    reader.load (file.data(), file.size());
    if (reader.parseHeader() != 0 || !reader.parseTracks())
        return -1;
    reader.buildSequence();
    const double ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    notes = reader.notes().size();
    return ms;
}

// The best of nine reads of each, taken in turns, so that both sizes meet the
// same moments of a busy machine.
void BM_ReadOverlappingNotes (benchmark::State& state)
{
    const auto small = overlappingNotes (200'000);
    const auto large = overlappingNotes (400'000);
    double smallMs = 1e300, largeMs = 1e300;
    size_t smallNotes = 0, largeNotes = 0;
    for (auto _ : state)
        for (int run = 0; run < 9; ++run)
        {
            smallMs = std::min (smallMs, readMs (small, smallNotes));
            largeMs = std::min (largeMs, readMs (large, largeNotes));
        }
    if (smallMs < 0 || largeMs < 0 || smallNotes != 200'000 || largeNotes != 400'000)
        state.SkipWithError ("the files did not read");
    state.counters["ms_200k"] = smallMs;
    state.counters["ms_400k"] = largeMs;
    state.counters["ratio"] = largeMs / smallMs;
    state.counters["file_MB_400k"] = double (large.size()) / 1e6;
}
} // namespace

BENCHMARK (BM_ReadOverlappingNotes)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Keep freed memory in the process, so that every read works on a warm heap
    // whatever the making of the files left behind; otherwise the larger file's
    // lists may be mapped and faulted in afresh on each read and look slower
    // than their work.
    mallopt (M_TRIM_THRESHOLD, 1 << 30);
    mallopt (M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
