// The preview's block renderer: renderFrames in 1,044-frame passes (what the
// render thread renders for 512-frame callbacks) at 44.1 kHz, with the voices
// set up through registers only. Each case renders 60 s of audio:
// voices (1 to 128) x filter type x 8- or 16-bit samples x one sample shared
// by all voices or one sample each.
//
// The note path: the cost of a note-on starting 1, 40 or 80 voices of an
// 80-split voice (layers, stereo pairs and silent key-off companions) and of
// one key of a full kit (every key a stereo pair and a layer);
// commitVoiceToBuffer on that kit with the engine's reset and reload; 128 held
// notes; and the longest wait of a note-on for the image lock while a render
// thread runs passes of 128 voices (target: under 0.2 ms for 80 voices).
//
// Counters: realtime_factor (audio seconds per CPU second), core_share (CPU
// time as a share of the audio's length; the target for 128 voices is under
// 0.25), ns_per_voice_frame, peak_rss_MB and a checksum of the output, which
// stays the same from run to run. BM_WorstPass times the largest pass the
// thread ever renders (3,000 frames x 128 voices), in CPU time.
//
// The generators render on the widest path this processor runs;
// HV_RENDER_PATH forces one ("scalar", the reference, "sse4.1", "avx2" or "avx512").
#include "BankMemory.h"
#include "RenderPathOption.h"
#include "voice/model/VoiceModelFixtures.h"
#include "voice/preview/SplitImage.h"
#include "voice/preview/ToneGenSplits.h"
#include "voice/preview/ToneGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using bench::renderPath;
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
        generator->setRenderPath (renderPath());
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
// --- The note path --------------------------------------------------------------------------------

// A looped 16-bit element over one of the pool's samples; key-off elements start silent.
ElementParameters noteElement (int sample, bool keyOff, int pan)
{
    ElementParameters e;
    e.setDefaults();
    auto* b = e.bytes();
    b[1] = 0x80;
    b[2] = uint8_t (0x40 | (keyOff ? 0x80 : 0));
    b[3] = 0;
    const uint32_t first = uint32_t (sample) * sampleFrames * 2;
    e.waveAddress.startOffset.set (first);
    e.waveAddress.loopOffset.set (first + sampleFrames);
    e.waveAddress.endOffset.set (first + 2 * sampleFrames - 2);
    b[76] = uint8_t (pan == 0 ? 127 : 0);
    b[77] = uint8_t (pan == 1 ? 0 : 127);
    return e;
}

// 80 splits: layers of stereo pairs with every fourth a key-off element; the
// first `sounding` cover note 60, the others lie above it.
std::vector<uint8_t> voiceOfSplits (int sounding)
{
    std::vector<previewtest::ImageSplit> splits;
    for (int i = 0; i < 80; ++i)
    {
        const bool covers = i < sounding;
        splits.push_back ({ covers ? 1 : 100, 127, noteElement (i % samplesInPool, i % 4 == 3, i % 2) });
    }
    return previewtest::splitsImage (splits);
}

// Every key 1..127 a stereo pair and a second layer.
std::vector<uint8_t> fullKitImage()
{
    std::vector<previewtest::ImageSplit> splits;
    for (int key = 1; key < 128; ++key)
        for (int layer = 0; layer < 3; ++layer)
            splits.push_back ({ key, key, noteElement ((key + layer) % samplesInPool, false, layer) });
    return previewtest::splitsImage (splits);
}

void BM_NoteOn (benchmark::State& state)
{
    const int sounding = (int) state.range (0);
    const bool kit = sounding == 0;
    Rig rig (0, 0, true, true);
    auto& g = *rig.generator;
    const auto image = kit ? fullKitImage() : voiceOfSplits (sounding);
    g.setParameterImage (image.data(), image.size());
    if (kit)
        g.parts[0].mode |= drumPartMode;
    double worstUs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        g.toneGenReset();
        state.ResumeTiming();
        // CPU time: on a shared machine the wall clock also counts waits for a core.
        const double start = threadCpuSeconds();
        g.toneGenNoteOnOff (kit ? 127 : 60, 100);
        worstUs = std::max (worstUs, (threadCpuSeconds() - start) * 1e6);
    }
    state.counters["voices"] = g.voiceCountActive;
    state.counters["worst_cpu_us"] = worstUs;
}

// commitVoiceToBuffer on a kit with a stereo pair and a layer on every key,
// then what the engine does with the changed image (reset and reload).
void BM_CommitFullKit (benchmark::State& state)
{
    voicefix::loadBuiltInEffects();
    CurrentVoice kit (std::make_shared<VoiceBuffer> (32));
    kit.newVoice (true, false, true);
    const int a = kit.buffer->addSampleNamed (voicefix::sampleBytes (4096, 1), 44100, 16, false);
    const int b = kit.buffer->addSampleNamed (voicefix::sampleBytes (4096, 2), 44100, 16, false);
    for (int key = 1; key < VoiceManager::keyCount; ++key)
    {
        voicefix::addSplit (*kit.drumNotes[(size_t) key]->splits, voicefix::makeDrumSplit (0, { a, b }));
        voicefix::addSplit (*kit.drumNotes[(size_t) key]->splits, voicefix::makeDrumSplit (1, { a }));
    }
    ToneGenerator g;
    g.setRenderPath (renderPath());
    int round = 0;
    size_t imageBytes = 0;
    for (auto _ : state)
    {
        // A changed pan, so that every commit changes the image.
        kit.drumNotes[36]->splits->layers[0][0]->setPan (++round % 2 == 0 ? 10 : 20);
        commitVoiceToBuffer (kit);
        VoiceBuffer::ImageAccess access (*kit.buffer);
        g.toneGenReset();
        g.setParameterImage (access.image().data(), access.image().size());
        access.markImageLoaded();
        imageBytes = access.image().size();
    }
    state.counters["image_bytes"] = double (imageBytes);
}

// 128 notes held at once through the note path, one voice each.
void BM_HeldNotes (benchmark::State& state)
{
    Rig rig (0, 0, true, true);
    auto& g = *rig.generator;
    const auto image = previewtest::splitsImage ({ { 1, 127, noteElement (0, false, 2) } });
    g.setParameterImage (image.data(), image.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        g.toneGenReset();
        state.ResumeTiming();
        for (int n = 0; n < ToneGenerator::voiceCount; ++n)
            g.toneGenNoteOnOff (n % 127 + 1, 100);
        benchmark::DoNotOptimize (g.voiceCountActive);
    }
    state.counters["voices"] = g.voiceCountActive;
}

// A render thread runs 1,044-frame passes of 128 voices under the image lock
// with a 1 ms wait between them; note-ons of 80 voices take the same lock.
void BM_NoteOnWaitForPass (benchmark::State& state)
{
    Rig rig (0, 0, true, true);
    auto& g = *rig.generator;
    const auto image = voiceOfSplits (80);
    g.setParameterImage (image.data(), image.size());
    std::mutex imageLock;
    std::atomic<bool> running { true };
    std::thread renderer ([&] {
        std::vector<float> left (passFrames), right (passFrames);
        while (running.load())
        {
            {
                const std::lock_guard<std::mutex> lock (imageLock);
                g.renderFrames (passFrames, left.data(), right.data());
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    double worstWaitUs = 0, totalWaitUs = 0;
    int notes = 0;
    for (auto _ : state)
    {
        const auto asked = std::chrono::steady_clock::now();
        {
            const std::lock_guard<std::mutex> lock (imageLock);
            const double waited = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - asked).count();
            worstWaitUs = std::max (worstWaitUs, waited);
            totalWaitUs += waited;
            ++notes;
            g.toneGenNoteOnOff (60 + notes % 2, notes % 3 == 0 ? 0 : 100);
        }
        std::this_thread::sleep_for (std::chrono::microseconds (300 + (notes * 137) % 700));
    }
    running.store (false);
    renderer.join();
    state.counters["worst_wait_us"] = worstWaitUs;
    state.counters["mean_wait_us"] = totalWaitUs / std::max (1, notes);
}
} // namespace

BENCHMARK (BM_NoteOn)->Arg (1)->Arg (40)->Arg (80)->Arg (0)->ArgName ("voices_or_kit")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CommitFullKit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HeldNotes)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_NoteOnWaitForPass)->Iterations (3000)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (BM_RenderFrames)
    ->Apply (renderArgs)
    ->ArgNames ({ "voices", "filter", "bits", "samples" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WorstPass)->Iterations (2000)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    if (! bench::takeRenderPathOption())
        return 1;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::AddCustomContext ("render_path", ToneGenerator::renderPathName (renderPath()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
