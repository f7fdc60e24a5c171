// The lower layer of the tone generator: the register file and the block
// renderer, with the frame budget of one pass of the render thread.
#include "voice/preview/ToneGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
int16_t high (uint32_t value) { return int16_t (uint16_t (value >> 16)); }
int32_t low (uint32_t value) { return int32_t (value & 0xFFFF); }

// A ramp moves toward its target and stops there; a step of 0 lifts a lower
// value to the target at once.
int32_t ramp (int32_t value, int32_t step, int32_t target)
{
    return step > 0 ? std::min (value + step, target) : std::max (value + step, target);
}

int32_t sample16 (const uint8_t* pool, uint64_t index)
{
    int16_t s;
    std::memcpy (&s, pool + 2 * index, sizeof (s));
    return s;
}

int32_t sample8 (const uint8_t* pool, uint64_t index) { return (int32_t (pool[index]) - 128) * 256; }
} // namespace

void ToneGenerator::toneGenWriteRegister (int registerNumber, int voice, uint32_t value)
{
    if (voice < 0 || voice >= registerSlots)
        return;
    auto& r = registerFile[(size_t) voice];
    switch (registerNumber)
    {
        case panRegister:
            r.panLeft = int32_t ((value >> 8) & 0xFF);
            r.panRight = int32_t (value & 0xFF);
            break;
        case cutoffRegister: r.cutoff = uint16_t (value >> 16); break;
        case levelRegister: r.level = uint16_t (value >> 16); break;
        case resonanceRegister: r.resonance = high (value); break;
        case cutoffRampRegister:
            r.cutoffStep = high (value);
            r.cutoffTarget = low (value);
            break;
        case levelRampRegister:
            r.levelStep = high (value);
            r.levelTarget = low (value);
            break;
        case smoothingRegister: r.smoothing = int16_t (low (value)); break;
        case startAddressRegister:
            r.position = (r.position & 0xFFFF) | (uint64_t (value >> 4) << 16);
            r.format = value & 0x0C;
            break;
        case loopStartRegister: r.loopStart = value; break;
        case loopEndRegister: r.loopEnd = value; break;
        case stepRegister: r.step = value; break;
        case volumeRegister: r.volume = uint16_t (value >> 16); break;
        case statusRegister:
            r.status = value;
            r.filterType = int32_t ((value >> 24) & 0x0F);
            break;
        default: break; // the element kinds and pitch paths this renderer does not model
    }
}

void ToneGenerator::setSamplePool (const uint8_t* samplePool, size_t bytes)
{
    pool = samplePool;
    poolBytes = samplePool != nullptr ? bytes : 0;
}

void ToneGenerator::setOutputRate (double rate)
{
    if (! (rate > 0) || rate == outputRate)
        return;
    // The remainder keeps its share of a tick.
    const int32_t newTickRate = std::max (1, (int32_t) std::lround (rate));
    tickRemainder = tickRemainder * newTickRate / tickRate;
    tickRate = newTickRate;
    outputRate = rate;
    stepScale = (uint32_t) std::llround (65536.0 * engineRate / rate);
}

int ToneGenerator::getFrameRemainder() const { return (int) (tickRemainder / engineRate); }

int ToneGenerator::getSoundingSlots() const
{
    int n = 0;
    for (int v = 0; v < voiceCount; ++v)
        n += registerFile[(size_t) v].isOn() ? 1 : 0;
    return n;
}

int ToneGenerator::toneGenRender (AudioRing& ring)
{
    const int buffered = ring.buffered();
    const int target = ring.getTargetFill();
    if (buffered >= target)
        return 0;
    const int frames = std::clamp (target - buffered, AudioRing::minRenderFrames, maxPassFrames);
    float left[maxPassFrames];
    float right[maxPassFrames];
    renderFrames (frames, left, right);
    ring.write (left, right, frames);
    return frames;
}

void ToneGenerator::renderFrames (int frames, float* left, float* right)
{
    const juce::ScopedNoDenormals noDenormals;
    for (int done = 0; done < frames;)
    {
        const int n = std::min (frames - done, maxPassFrames);
        // The ticks this pass completes run first: one tick stands for the
        // 512 frames (at 44.1 kHz) that follow it.
        tickRemainder += int64_t (n) * engineRate;
        const int64_t tickLength = int64_t (tickFrames) * tickRate;
        const int ticks = (int) (tickRemainder / tickLength);
        tickRemainder %= tickLength;
        toneGenControlRateUpdate (ticks);
        renderPass (n, left + done, right + done);
        done += n;
    }
}

namespace
{
// One voice's registers held in locals for a pass.
struct VoiceRun
{
    VoiceRegisters* registers;
    float gainLeft, gainRight, damping, smooth;
    uint64_t loopEnd, loopLength, step, lastSample;
    bool sixteenBit;
    int type;
    uint64_t position;
    int32_t level, cutoff;
    float state1, state2, smoothed;
};

VoiceRun startRun (VoiceRegisters& voice, uint32_t stepScale, size_t poolBytes)
{
    return { &voice,
             float (voice.volume * voice.panLeft / 32768),
             float (voice.volume * voice.panRight / 32768),
             float (voice.resonance) / 16384.0f,
             float (voice.smoothing) / 32768.0f,
             voice.loopEnd << 12,
             (voice.loopEnd - voice.loopStart) << 12,
             (uint64_t (voice.step) * stepScale) >> 16,
             (voice.format != 0 ? poolBytes / 2 : poolBytes) - 1,
             voice.format != 0,
             voice.filterType,
             voice.position,
             voice.level,
             voice.cutoff,
             voice.filterState1,
             voice.filterState2,
             voice.smoothedOut };
}

void endRun (const VoiceRun& run)
{
    auto& voice = *run.registers;
    voice.position = run.position;
    voice.level = run.level;
    voice.cutoff = run.cutoff;
    voice.filterState1 = run.state1;
    voice.filterState2 = run.state2;
    voice.smoothedOut = run.smoothed;
}

// One frame of one voice, added to the mix.
inline void renderFrame (VoiceRun& run, const uint8_t* pool, float& left, float& right)
{
    const auto& voice = *run.registers;
    run.level = ramp (run.level, voice.levelStep, voice.levelTarget);
    run.cutoff = ramp (run.cutoff, voice.cutoffStep, voice.cutoffTarget);

    const uint64_t n = run.position >> 16;
    const int64_t frac = int64_t (run.position & 0xFFFF);
    // The pool's last sample is its own neighbour.
    const uint64_t next = n < run.lastSample ? n + 1 : n;
    const int32_t s0 = run.sixteenBit ? sample16 (pool, n) : sample8 (pool, n);
    const int32_t s1 = run.sixteenBit ? sample16 (pool, next) : sample8 (pool, next);
    const float x = float (s0 + int32_t ((int64_t (s1 - s0) * frac) >> 16)) * (1.0f / 32768.0f);
    const float f = float (run.cutoff) * (1.0f / 32768.0f);

    float out;
    if (run.type == onePoleFilter)
    {
        const float c = 1.0f - f;
        out = (x + run.state1) * c - (2.0f * c - 1.0f) * run.state2;
        run.state1 = x;
        run.state2 = out;
    }
    else
    {
        run.state1 += f * run.state2;
        const float highPass = x - run.state1 - run.damping * run.state2;
        run.state2 += f * highPass;
        const float y = run.type == highPassFilter ? highPass : (run.type == bandPassFilter ? run.state2 : run.state1);
        out = run.smoothed * run.smooth + (1.0f - run.smooth) * y;
        run.smoothed = out;
    }

    const float v = float (run.level) * out * (1.0f / 32768.0f);
    left += run.gainLeft * v * (1.0f / 32.0f);
    right += run.gainRight * v * (1.0f / 32.0f);

    run.position += run.step;
    if (run.position >= run.loopEnd)
        run.position = run.loopEnd - run.loopLength + (run.position - run.loopEnd) % run.loopLength;
}

// The frames of `count` voices, mixed in voice order.
template <int count>
void mixRuns (VoiceRun* runs, const uint8_t* pool, int frames, float* left, float* right)
{
    for (int i = 0; i < frames; ++i)
    {
        float l = left[i], r = right[i];
        for (int k = 0; k < count; ++k)
            renderFrame (runs[k], pool, l, r);
        left[i] = l;
        right[i] = r;
    }
    for (int k = 0; k < count; ++k)
        endRun (runs[k]);
}
} // namespace

void ToneGenerator::renderPass (int frames, float* left, float* right)
{
    std::fill (left, left + frames, 0.0f);
    std::fill (right, right + frames, 0.0f);
    // Each voice's filter is one long chain of dependent steps; voices are
    // rendered in fours so that the processor runs their chains side by side.
    // The mix still adds them in voice order, so the output is the same.
    std::array<VoiceRun, 4> runs;
    int count = 0;
    const auto flush = [&] {
        switch (count)
        {
            case 1: mixRuns<1> (runs.data(), pool, frames, left, right); break;
            case 2: mixRuns<2> (runs.data(), pool, frames, left, right); break;
            case 3: mixRuns<3> (runs.data(), pool, frames, left, right); break;
            default: mixRuns<4> (runs.data(), pool, frames, left, right); break;
        }
        count = 0;
    };
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = registerFile[(size_t) v];
        if (! voice.isOn())
            continue;
        // Addresses come from voice files: a voice that would read outside
        // the pool is switched off before it reads anything.
        if (! playsInsidePool (voice))
        {
            voice.status |= voiceOffStatus;
            continue;
        }
        runs[(size_t) count++] = startRun (voice, stepScale, poolBytes);
        if (count == (int) runs.size())
            flush();
    }
    if (count > 0)
        flush();
}

bool ToneGenerator::playsInsidePool (const VoiceRegisters& voice) const
{
    const uint64_t samples = voice.format != 0 ? poolBytes / 2 : poolBytes;
    // Positions stay below the loop end; a loop of no length would never wrap.
    return (voice.position >> 16) < samples && voice.loopEnd > voice.loopStart
           && (voice.loopEnd + 15) / 16 <= samples;
}
