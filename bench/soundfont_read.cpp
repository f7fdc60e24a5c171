// Reading a large SoundFont bank: the time and peak memory of SoundFontReader
// against reading the file once into memory. The bank is the one named by
// HV_SOUNDFONT, else Debian's fluid-soundfont-gm bank; without one the
// benchmarks skip.
//
// Peak memory is the process's resident high-water mark, reset before every
// run (Linux "clear_refs" 5), minus what was resident before the run.
#include "shared/FileUtils.h"
#include "voice/model/SoundFontReader.h"

#include "BankMemory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using bench::bankPath;
using bench::resetPeak;
using bench::statusKb;

template <typename Work> void measure (benchmark::State& state, Work work)
{
    const auto size = readableFileSize (bankPath());
    if (!size)
    {
        state.SkipWithError ("no SoundFont bank (set HV_SOUNDFONT)");
        return;
    }
    long peakKb = 0;
    for (auto _ : state)
    {
        const long before = statusKb ("VmRSS:");
        resetPeak();
        work (state);
        peakKb = std::max (peakKb, statusKb ("VmHWM:") - before);
    }
    state.counters["file_MB"] = double (*size) / 1e6;
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
    state.counters["peak_per_file"] = double (peakKb) * 1024.0 / double (*size);
}

void BM_ReadFileOnce (benchmark::State& state)
{
    measure (state,
             [] (benchmark::State& s)
             {
                 const auto bytes = readFileBytes (bankPath());
                 if (bytes.empty())
                     s.SkipWithError ("unreadable");
                 benchmark::DoNotOptimize (bytes.data());
             });
}

void BM_SoundFontReader (benchmark::State& state)
{
    measure (state,
             [] (benchmark::State& s)
             {
                 SoundFontReader reader;
                 if (reader.read (bankPath()) < 0)
                     s.SkipWithError (reader.getError().c_str());
                 s.counters["regions"] = double (reader.regions().size());
                 s.counters["samples"] = double (reader.samples().size());
             });
}
} // namespace

BENCHMARK (BM_ReadFileOnce)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_SoundFontReader)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_MAIN();
