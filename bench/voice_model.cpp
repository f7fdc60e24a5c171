// The voice model's hot paths: commitVoiceToBuffer (run after every slider
// step) for an 80-split voice and a full drum kit, and isModified and save for
// a voice with 100 MB of samples, while a thread standing in for the render
// thread takes sampleMutex, then imageMutex, every millisecond. The counter
// max_render_wait_ms is the longest that thread waited for its locks during
// the measured runs; max_sleep_late_ms, how late its 1 ms sleep ended at
// worst, is the machine's scheduling delay in the same runs (a waiter pays it
// too once the lock is released). BM_RenderStandInAlone gives both without
// any other user of the locks.
//
// BM_ImportWave100MB imports a 100 MB WAV file into a buffer that already
// holds 100 MB of samples, so the pool's storage grows and moves: the copies
// happen outside sampleMutex, the render stand-in waits only for the swap.
//
// Targets on a 2-core machine: commit under 1 ms; isModified and save of the
// 100 MB voice each under 1 s; the longest wait under 5 ms, also while the
// 100 MB WAV file is imported.
#include "shared/FileUtils.h"
#include "support/TempDir.h"
#include "voice/model/VoiceManager.h"
#include "voice/model/WavFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> sampleData (size_t n, uint8_t seed)
{
    std::vector<uint8_t> b (n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t (seed + i * 13 + (i >> 9));
    return b;
}

std::shared_ptr<SplitGroup> stereoSplit (int layer, int low, int high, int left, int right)
{
    auto split = std::make_shared<SplitGroup> (uint8_t (layer), 0);
    for (int sample : {right, left})
    {
        VoiceSplitRecord record;
        record.setDefaults();
        record.head.bodyWordOffset.set (0);
        record.head.keyLow = uint8_t (low);
        record.head.keyHigh = uint8_t (high);
        record.sampleIndex = sample;
        record.sampleEntry.loopStartFrame.set (100);
        record.sampleEntry.endFrame.set (1000);
        split->records.push_back (record);
    }
    split->renumberRecords();
    split->setPegOn (1);
    split->setFegOn (1);
    split->setFlfoOn (1);
    split->setAlfoOn (1);
    return split;
}

// 80 stereo splits: two side by side in each of the 40 layers, each split
// with its own pair of samples of sampleBytes bytes.
void fillVoice (VoiceManager& voice, size_t sampleBytes)
{
    int seed = 0;
    for (int layer = 0; layer < 40; ++layer)
        for (int half = 0; half < 2; ++half)
        {
            const int left = voice.buffer->addSampleNamed (sampleData (sampleBytes, uint8_t (seed++)), 44100, 16, false);
            const int right = voice.buffer->addSampleNamed (sampleData (sampleBytes, uint8_t (seed++)), 44100, 16, false);
            voice.voiceSplits->layers[size_t (layer)].push_back (
                stereoSplit (layer, half == 0 ? 0 : 63, half == 0 ? 63 : 127, left, right));
        }
}

// Keys 1..127, each with a stereo split in two layers.
void fillKit (VoiceManager& kit)
{
    const int left = kit.buffer->addSampleNamed (sampleData (4096, 1), 44100, 16, false);
    const int right = kit.buffer->addSampleNamed (sampleData (4096, 2), 44100, 16, false);
    for (int key = 1; key < 128; ++key)
        for (int layer = 0; layer < 2; ++layer)
            kit.drumNotes[size_t (key)]->splits->layers[size_t (layer)].push_back (
                stereoSplit (layer, 0, 127, left, right));
}

// Takes sampleMutex, then imageMutex, holds them for a short pass, waits 1 ms.
class RenderStandIn
{
public:
    explicit RenderStandIn (VoiceBuffer& b) : buffer (b), thread ([this] { run(); }) {}
    ~RenderStandIn()
    {
        stop = true;
        thread.join();
    }
    double longestWaitMs() const { return double (longestWaitNs.load()) / 1e6; }
    // How late the 1 ms sleep ended at worst: the machine's scheduling delay,
    // which a wait for a lock that was just released pays as well.
    double longestLateMs() const { return double (longestLateNs.load()) / 1e6; }
    long passes() const { return passCount.load(); }

private:
    void run()
    {
        while (!stop)
        {
            const auto asked = Clock::now();
            {
                VoiceBuffer::RenderPass pass (buffer);
                const auto waited = std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - asked).count();
                longestWaitNs = std::max<long long> (longestWaitNs.load(), waited);
                benchmark::DoNotOptimize (pass.pool());
                ++passCount;
            }
            const auto sleeping = Clock::now();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            const auto late = std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - sleeping).count() - 1000000;
            longestLateNs = std::max<long long> (longestLateNs.load(), late);
        }
    }

    VoiceBuffer& buffer;
    std::atomic<bool> stop{false};
    std::atomic<long long> longestWaitNs{0};
    std::atomic<long long> longestLateNs{0};
    std::atomic<long> passCount{0};
    std::thread thread;
};

void BM_CommitVoice80Splits (benchmark::State& state)
{
    CurrentVoice voice (std::make_shared<VoiceBuffer> (32));
    fillVoice (voice, 64);
    auto& split = *voice.voiceSplits->layers[20][1];
    int level = 0;
    for (auto _ : state)
    {
        split.setLevel (level++ & 0x7F); // a slider step: the image changes every time
        commitVoiceToBuffer (voice);
    }
    state.counters["image_bytes"] = double (voice.buffer->copyParameterImage().size());
}

void BM_CommitDrumKit (benchmark::State& state)
{
    CurrentVoice kit (std::make_shared<VoiceBuffer> (32));
    kit.newVoice (true, false, true);
    fillKit (kit);
    int level = 0;
    for (auto _ : state)
    {
        kit.drumNotes[60]->splits->layers[0][0]->setLevel (level++ & 0x7F);
        commitVoiceToBuffer (kit);
    }
    state.counters["image_bytes"] = double (kit.buffer->copyParameterImage().size());
}

// A voice with 80 stereo splits of 2 x 640 KB: 100 MB of samples. Made once.
VoiceManager& bigVoice (bool variant)
{
    static std::unique_ptr<VoiceManager> voices[2];
    auto& voice = voices[variant ? 1 : 0];
    if (voice == nullptr)
    {
        voice = std::make_unique<VoiceManager> (false, variant, true, std::make_shared<VoiceBuffer> (32));
        fillVoice (*voice, 625 * 1024);
    }
    return *voice;
}

void BM_IsModified100MB (benchmark::State& state)
{
    VoiceManager& voice = bigVoice (state.range (0) != 0);
    RenderStandIn render (*voice.buffer);
    for (auto _ : state)
        benchmark::DoNotOptimize (voice.isModified());
    state.counters["max_render_wait_ms"] = render.longestWaitMs();
    state.counters["max_sleep_late_ms"] = render.longestLateMs();
    state.counters["render_passes"] = double (render.passes());
    state.counters["pool_MB"] = double (voice.buffer->getPoolUsed()) / 1e6;
}

void BM_Save100MB (benchmark::State& state)
{
    VoiceManager& voice = bigVoice (state.range (0) != 0);
    hvtest::TempDir dir;
    const auto path = dir.child ("voice" + voice.fileExtension()).getFullPathName();
    RenderStandIn render (*voice.buffer);
    for (auto _ : state)
        if (!voice.saveToFile (path))
            state.SkipWithError ("save failed");
    state.counters["max_render_wait_ms"] = render.longestWaitMs();
    state.counters["max_sleep_late_ms"] = render.longestLateMs();
    state.counters["render_passes"] = double (render.passes());
    state.counters["file_MB"] = double (readableFileSize (path).value_or (0)) / 1e6;
}
// For comparison: the whole sample data copied out under one hold of
// sampleMutex, as a writer that built its sample section in one piece would.
void BM_OneHoldCopy100MB (benchmark::State& state)
{
    VoiceManager& voice = bigVoice (false);
    RenderStandIn render (*voice.buffer);
    for (auto _ : state)
    {
        std::vector<uint8_t> copy;
        {
            const VoiceBuffer::SampleAccess access (*voice.buffer);
            copy.assign (access.pool(), access.pool() + access.poolUsed());
        }
        benchmark::DoNotOptimize (copy.data());
    }
    state.counters["max_render_wait_ms"] = render.longestWaitMs();
    state.counters["max_sleep_late_ms"] = render.longestLateMs();
}

// A mono 16-bit WAV file of 100 MB.
const std::vector<uint8_t>& bigWave()
{
    static const auto file = wavfix::buildWav (wavfix::formatPayload (1, 1, 44100, 16),
                                               { { "data", sampleData (100 * 1024 * 1024, 7) } });
    return file;
}

void BM_ImportWave100MB (benchmark::State& state)
{
    const auto& file = bigWave();
    double longestWait = 0, longestLate = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        VoiceBuffer buffer (32);
        buffer.addSampleNamed (sampleData (100 * 1024 * 1024, 3), 44100, 16, false); // the voice open so far
        state.ResumeTiming();
        RenderStandIn render (buffer);
        const auto result = buffer.addWaveFile (file.data(), file.size());
        if (result.result != 0)
            state.SkipWithError ("import failed");
        longestWait = std::max (longestWait, render.longestWaitMs());
        longestLate = std::max (longestLate, render.longestLateMs());
    }
    state.counters["max_render_wait_ms"] = longestWait;
    state.counters["max_sleep_late_ms"] = longestLate;
}

// The render stand-in alone on the 100 MB voice's buffer for as long as five
// saves take: its waits and late wake-ups without any other user of the locks.
void BM_RenderStandInAlone (benchmark::State& state)
{
    VoiceManager& voice = bigVoice (false);
    for (auto _ : state)
    {
        RenderStandIn render (*voice.buffer);
        std::this_thread::sleep_for (std::chrono::milliseconds (2500));
        state.counters["max_render_wait_ms"] = render.longestWaitMs();
        state.counters["max_sleep_late_ms"] = render.longestLateMs();
        state.counters["render_passes"] = double (render.passes());
    }
}
} // namespace

BENCHMARK (BM_CommitVoice80Splits)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CommitDrumKit)->Unit (benchmark::kMicrosecond);
// Argument: 0 ".voi", 1 ".vpi" (scrambled).
BENCHMARK (BM_IsModified100MB)->Arg (0)->Arg (1)->ArgName ("variant")->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (BM_Save100MB)->Arg (0)->Arg (1)->ArgName ("variant")->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (BM_ImportWave100MB)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (BM_OneHoldCopy100MB)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (BM_RenderStandInAlone)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK_MAIN();
