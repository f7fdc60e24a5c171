// Converting a large SoundFont bank into voice and kit files: the time and
// peak memory of convertSoundFontToSoundBank against reading the file once.
// The bank is the one named by HV_SOUNDFONT, else Debian's fluid-soundfont-gm
// bank; without one the benchmarks skip. The files go to a fresh temporary
// folder per run, removed outside the timed part.
//
// Peak memory is the process's resident high-water mark, reset before every
// run (Linux "clear_refs" 5), minus what was resident before the run.
// "vs_read" is the conversion time over the time one readFileBytes of the
// bank took just before it, in the same iteration.
#include "shared/FileUtils.h"
#include "voice/model/SoundFontConversion.h"

#include "BankMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using bench::bankPath;
using bench::resetPeak;
using bench::statusKb;

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

uint64_t folderBytes (const juce::File& folder)
{
    uint64_t total = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        total += static_cast<uint64_t> (entry.getFileSize());
    return total;
}

void BM_ReadFileOnce (benchmark::State& state)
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
        const auto bytes = readFileBytes (bankPath());
        if (bytes.empty())
            state.SkipWithError ("unreadable");
        benchmark::DoNotOptimize (bytes.data());
        peakKb = std::max (peakKb, statusKb ("VmHWM:") - before);
    }
    state.counters["file_MB"] = double (*size) / 1e6;
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
}

void BM_ConvertSoundFont (benchmark::State& state)
{
    const auto size = readableFileSize (bankPath());
    if (!size)
    {
        state.SkipWithError ("no SoundFont bank (set HV_SOUNDFONT)");
        return;
    }
    long peakKb = 0;
    double readSeconds = 0.0;
    double convertSeconds = 0.0;
    uint64_t outputBytes = 0;
    size_t voices = 0, kits = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto tempRoot = juce::File::getSpecialLocation (juce::File::tempDirectory);
        const auto out = tempRoot.getNonexistentChildFile ("hvbench-convert", "", false);
        out.createDirectory();
        {
            const auto start = std::chrono::steady_clock::now();
            const auto bytes = readFileBytes (bankPath());
            benchmark::DoNotOptimize (bytes.data());
            readSeconds += secondsSince (start);
        }
        const long before = statusKb ("VmRSS:");
        resetPeak();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        ConvertedFileLists lists;
        const auto report = convertSoundFontToSoundBank (lists, bankPath(), out.getFullPathName());
        convertSeconds += secondsSince (start);

        state.PauseTiming();
        peakKb = std::max (peakKb, statusKb ("VmHWM:") - before);
        if (!report.succeeded())
            state.SkipWithError (report.error.empty() ? "a file could not be written" : report.error.c_str());
        voices = lists["Voi"]->size();
        kits = lists["Kit"]->size();
        outputBytes = folderBytes (out);
        out.deleteRecursively();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double (*size) / 1e6;
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
    state.counters["peak_per_file"] = double (peakKb) * 1024.0 / double (*size);
    state.counters["vs_read"] = readSeconds > 0.0 ? convertSeconds / readSeconds : 0.0;
    state.counters["out_MB"] = double (outputBytes) / 1e6;
    state.counters["voices"] = double (voices);
    state.counters["kits"] = double (kits);
}
} // namespace

BENCHMARK (BM_ReadFileOnce)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ConvertSoundFont)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
