// The preview's block renderer: renderFrames in 1,044-frame passes (what the
// render thread renders for 512-frame callbacks) at 44.1 kHz, with the voices
// set up through registers only. Each case renders 60 s of audio:
// voices (1 to 128) x filter type x 8- or 16-bit samples x one sample shared
// by all voices or one sample each.
//
// Counters: realtime_factor (audio seconds per CPU second), core_share (CPU
// time as a share of the audio's length; the target for 128 voices is under
// 0.25), ns_per_voice_frame, peak_rss_MB and a checksum of the output, which
// stays the same from run to run. BM_WorstPass times the largest pass the
// thread ever renders (3,000 frames x 128 voices), in CPU time.
#include "BankMemory.h"
#include "voice/preview/ToneGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using bench::threadCpuSeconds;

constexpr int passFrames = 1044;
constexpr int audioSeconds = 60;
constexpr int sampleFrames = 8192;
constexpr int samplesInPool = 128;

// 128 samples of sampleFrames frames each, a different partial mix per
// sample, back to back in one pool.
std::vector<uint8_t> makePool (bool sixteenBit)
{
    const size_t bytesPerFrame = sixteenBit ? 2 : 1;
    std::vector<uint8_t> pool ((size_t) samplesInPool * sampleFrames * bytesPerFrame);
    for (int s = 0; s < samplesInPool; ++s)
        for (int i = 0; i < sampleFrames; ++i)
        {
            const double t = double (i) / sampleFrames;
            const double v = 0.6 * std::sin (2 * M_PI * 64 * t) + 0.3 * std::sin (2 * M_PI * (65 + s) * t);
            const size_t at = ((size_t) s * sampleFrames + (size_t) i) * bytesPerFrame;
            if (sixteenBit)
            {
                const auto word = uint16_t (int16_t (std::lround (v * 30000)));
                pool[at] = uint8_t (word & 0xFF);
                pool[at + 1] = uint8_t (word >> 8);
            }
            else
                pool[at] = uint8_t (128 + std::lround (v * 120));
        }
    return pool;
}

// Switches voices 0..count-1 on, each on its own or on the first sample,
// looping its second half, at steps between 0.5 and 2 samples per frame.
void startVoices (ToneGenerator& generator, int count, int filterType, bool sixteenBit, bool distinct)
{
    for (int v = 0; v < count; ++v)
    {
        const uint32_t sample = distinct ? uint32_t (v) : 0;
        const uint32_t first = sample * sampleFrames;
        generator.toneGenWriteRegister (startAddressRegister, v, (first << 4) | (sixteenBit ? 0x04u : 0u));
        generator.toneGenWriteRegister (loopStartRegister, v, (first + sampleFrames / 2) << 4);
        generator.toneGenWriteRegister (loopEndRegister, v, (first + sampleFrames - 1) << 4);
        generator.toneGenWriteRegister (stepRegister, v, uint32_t (32768 + v * 768));
        generator.toneGenWriteRegister (volumeRegister, v, 40000u << 16);
        generator.toneGenWriteRegister (panRegister, v, uint32_t ((v * 2) << 8 | (255 - v * 2)));
        generator.toneGenWriteRegister (levelRegister, v, 0);
        generator.toneGenWriteRegister (levelRampRegister, v, (16u << 16) | 30000u);
        generator.toneGenWriteRegister (cutoffRegister, v, 4000u << 16);
        generator.toneGenWriteRegister (cutoffRampRegister, v, (2u << 16) | 20000u);
        generator.toneGenWriteRegister (resonanceRegister, v, 12000u << 16);
        generator.toneGenWriteRegister (smoothingRegister, v, 8000u);
        generator.toneGenWriteRegister (statusRegister, v, uint32_t (filterType) << 24);
    }
}

struct Rig
{
    std::vector<uint8_t> pool;
    std::unique_ptr<ToneGenerator> generator = std::make_unique<ToneGenerator>();

    Rig (int voices, int filterType, bool sixteenBit, bool distinct) : pool (makePool (sixteenBit))
    {
        generator->setSamplePool (pool.data(), pool.size());
        startVoices (*generator, voices, filterType, sixteenBit, distinct);
    }
};

void BM_RenderFrames (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    const int filterType = (int) state.range (1);
    const bool sixteenBit = state.range (2) == 16;
    const bool distinct = state.range (3) == 128;
    const int passes = audioSeconds * ToneGenerator::engineRate / passFrames;
    std::vector<float> left (passFrames), right (passFrames);
    double checksum = 0;
    double cpuSeconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Rig rig (voices, filterType, sixteenBit, distinct);
        checksum = 0;
        state.ResumeTiming();
        const double start = threadCpuSeconds();
        for (int p = 0; p < passes; ++p)
        {
            rig.generator->renderFrames (passFrames, left.data(), right.data());
            checksum += std::abs (left[(size_t) p % passFrames]) + std::abs (right[0]);
        }
        cpuSeconds += threadCpuSeconds() - start;
        benchmark::DoNotOptimize (checksum);
        if (rig.generator->getSoundingSlots() != voices)
            state.SkipWithError ("a voice was switched off");
    }
    const double frames = double (passes) * passFrames * double (state.iterations());
    const double audio = frames / ToneGenerator::engineRate;
    state.counters["realtime_factor"] = audio / cpuSeconds;
    state.counters["core_share"] = cpuSeconds / audio;
    state.counters["ns_per_voice_frame"] = cpuSeconds * 1e9 / (frames * voices);
    state.counters["peak_rss_MB"] = double (bench::statusKb ("VmHWM:")) / 1024.0;
    state.counters["checksum"] = checksum;
}

void renderArgs (benchmark::internal::Benchmark* b)
{
    for (int voices : { 1, 16, 64, 128 })
        for (int filterType : { 0, int (highPassFilter), int (bandPassFilter), int (onePoleFilter) })
            for (int bits : { 8, 16 })
                for (int samples : { 1, 128 })
                    b->Args ({ voices, filterType, bits, samples });
}

// The longest single pass: 3,000 frames for 128 voices, timed pass by pass.
void BM_WorstPass (benchmark::State& state)
{
    Rig rig (ToneGenerator::voiceCount, 0, true, true);
    std::vector<float> left (ToneGenerator::maxPassFrames), right (ToneGenerator::maxPassFrames);
    double worstUs = 0;
    for (auto _ : state)
    {
        // The thread's own CPU time: on a shared machine the wall clock also
        // counts the time the thread waited for a core.
        const double start = threadCpuSeconds();
        rig.generator->renderFrames (ToneGenerator::maxPassFrames, left.data(), right.data());
        worstUs = std::max (worstUs, (threadCpuSeconds() - start) * 1e6);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["worst_pass_us"] = worstUs;
    // The audio one pass stands for; the pass must take well under it.
    state.counters["pass_audio_us"] = 1e6 * ToneGenerator::maxPassFrames / ToneGenerator::engineRate;
    state.counters["peak_rss_MB"] = double (bench::statusKb ("VmHWM:")) / 1024.0;
}
} // namespace

BENCHMARK (BM_RenderFrames)
    ->Apply (renderArgs)
    ->ArgNames ({ "voices", "filter", "bits", "samples" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WorstPass)->Iterations (2000)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
