#pragma once
// What the preview engine tests share: voices set up by writing registers,
// looped test tones, and test audio devices for a test's duration.
#include "support/TestAudioDevice.h"
#include "voice/preview/AudioController.h"
#include "voice/preview/ToneGenerator.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace previewtest
{
constexpr uint32_t sixteenBitFormat = 4;

// A voice as registers: addresses in samples from the pool's start.
struct Voice
{
    uint32_t start = 0, loopStart = 0, loopEnd = 4;
    bool sixteenBit = true;
    uint32_t step = 65536;
    int filterType = onePoleFilter;
    uint32_t cutoff = 0; // the one-pole filter passes everything at cutoff 0
};

// Level, volume and pan chosen so that a frame's output is the interpolated
// sample / 32,768 exactly, on both sides.
inline void play (ToneGenerator& g, int slot, const Voice& v)
{
    g.toneGenWriteRegister (startAddressRegister, slot, v.start * 16 + (v.sixteenBit ? sixteenBitFormat : 0));
    g.toneGenWriteRegister (loopStartRegister, slot, v.loopStart * 16);
    g.toneGenWriteRegister (loopEndRegister, slot, v.loopEnd * 16);
    g.toneGenWriteRegister (stepRegister, slot, v.step);
    g.toneGenWriteRegister (volumeRegister, slot, 32768u << 16);
    g.toneGenWriteRegister (panRegister, slot, 32 << 8 | 32);
    g.toneGenWriteRegister (levelRegister, slot, 32768u << 16);
    g.toneGenWriteRegister (levelRampRegister, slot, 32768u);
    g.toneGenWriteRegister (cutoffRegister, slot, v.cutoff << 16);
    g.toneGenWriteRegister (cutoffRampRegister, slot, v.cutoff);
    g.toneGenWriteRegister (statusRegister, slot, uint32_t (v.filterType) << 24);
}

inline std::vector<uint8_t> pool16 (std::initializer_list<int16_t> samples)
{
    std::vector<uint8_t> bytes (samples.size() * 2);
    std::memcpy (bytes.data(), samples.begin(), bytes.size());
    return bytes;
}

// `periods` whole periods of a sine of `period` samples, 16-bit.
inline std::vector<uint8_t> sineBytes (int period, int periods, double amplitude = 16000)
{
    std::vector<uint8_t> bytes ((size_t) (period * periods) * 2);
    for (int i = 0; i < period * periods; ++i)
    {
        const auto s = (int16_t) std::lround (amplitude * std::sin (2 * M_PI * i / period));
        std::memcpy (bytes.data() + 2 * i, &s, 2);
    }
    return bytes;
}

using hvtest::ScopedTestAudio;
} // namespace previewtest
