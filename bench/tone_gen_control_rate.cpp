// The control rate's own cost: one update of one tick for 128 held notes of
// one looped element whose pitch, filter and amplitude envelopes and LFOs all
// run (tone_gen_vs_fluidsynth measures whole renders of held notes).
#include "voice/model/ElementParameters.h"
#include "voice/preview/ToneGenSplits.h"
#include "voice/preview/ToneGenerator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int sampleFrames = 8192;

std::vector<uint8_t> makePool()
{
    std::vector<uint8_t> pool ((size_t) sampleFrames * 2);
    for (int i = 0; i < sampleFrames; ++i)
    {
        const double t = double (i) / sampleFrames;
        const auto word = int16_t (std::lround (30000 * (0.6 * std::sin (2 * M_PI * 64 * t) + 0.3 * std::sin (2 * M_PI * 193 * t))));
        std::memcpy (pool.data() + 2 * i, &word, 2);
    }
    return pool;
}

// One split over every key: a 16-bit looped element, low-pass, every
// envelope and LFO on, sustaining at a level below the attack's.
std::vector<uint8_t> makeImage()
{
    ElementParameters e;
    e.setDefaults();
    auto* b = e.bytes();
    b[0] = 0x77;
    b[1] = 0x80;
    b[2] = 0x40;
    b[3] = 0;
    std::memset (b + 36, 0, 20);
    e.waveAddress.loopOffset.set (sampleFrames);
    e.waveAddress.endOffset.set (sampleFrames * 2 - 2);
    b[55] = 127;
    b[56] = 0;
    b[58] = 30;  // amplitude-LFO depth
    b[111] = 20; // vibrato
    b[114] = 10; // pitch-envelope depth
    b[128] = 0x00;
    b[129] = 0x30; // cutoff 12,288
    b[138] = 40;   // filter-envelope depth
    b[140] = 30;   // filter-LFO depth
    e.pitch[0].pitchKeyFollow.set (makeKeyFollow (64, 16)); // notes spread over 8 semitones
    const uint8_t segments[10] = { 0, 0, 127, 12, 90, 20, 70, 30, 0, 20 };
    for (int env = 0; env < 4; ++env)
        std::memcpy (b + 144 + 16 * env + 4, segments, sizeof (segments));
    for (int lfo = 0; lfo < 4; ++lfo)
    {
        b[208 + 8 * lfo] = 0;
        b[208 + 8 * lfo + 1] = uint8_t (20 + 10 * lfo);
    }

    std::vector<uint8_t> image (8);
    const uint32_t range = 127u << 16 | 127u << 24 | lastHeadBit;
    std::vector<uint8_t> body ((size_t) packedElementSize (e));
    packElementParameters (body.data(), e);
    image.insert (image.end(), body.begin(), body.end());
    for (int i = 0; i < 4; ++i)
    {
        image[(size_t) i] = uint8_t (range >> (8 * i));
        image[4 + (size_t) i] = uint8_t (2u >> (8 * i)); // the body at word 2
    }
    return image;
}

struct Rig
{
    std::vector<uint8_t> pool = makePool(), image = makeImage();
    std::unique_ptr<ToneGenerator> generator = std::make_unique<ToneGenerator>();

    explicit Rig (int notes)
    {
        generator->setSamplePool (pool.data(), pool.size());
        generator->setParameterImage (image.data(), image.size());
        for (int n = 0; n < notes; ++n)
            generator->toneGenNoteOnOff (1 + n % 127, 100);
    }
};

void BM_ControlRateUpdate (benchmark::State& state)
{
    Rig rig (ToneGenerator::voiceCount);
    for (auto _ : state)
        rig.generator->toneGenControlRateUpdate (1);
    if (rig.generator->voiceCountActive != ToneGenerator::voiceCount)
        state.SkipWithError ("a note ended");
}
} // namespace

BENCHMARK (BM_ControlRateUpdate)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
