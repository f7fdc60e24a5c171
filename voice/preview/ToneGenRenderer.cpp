// The lower layer of the tone generator: the register file and the block
// renderer, with the frame budget of one pass of the render thread.
#include "voice/preview/ToneGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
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

void ToneGenerator::renderPass (int frames, float* left, float* right)
{
    std::fill (left, left + frames, 0.0f);
    std::fill (right, right + frames, 0.0f);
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
        renderVoice (voice, frames, left, right);
    }
}

bool ToneGenerator::playsInsidePool (const VoiceRegisters& voice) const
{
    const uint64_t samples = voice.format != 0 ? poolBytes / 2 : poolBytes;
    // Positions stay below the loop end; a loop of no length would never wrap.
    return (voice.position >> 16) < samples && voice.loopEnd > voice.loopStart
           && (voice.loopEnd + 15) / 16 <= samples;
}

void ToneGenerator::renderVoice (VoiceRegisters& voice, int frames, float* left, float* right) const
{
    const float gainLeft = float (voice.volume * voice.panLeft / 32768);
    const float gainRight = float (voice.volume * voice.panRight / 32768);
    const float damping = float (voice.resonance) / 16384.0f;
    const float smooth = float (voice.smoothing) / 32768.0f;
    const uint64_t loopEnd = voice.loopEnd << 12;
    const uint64_t loopLength = (voice.loopEnd - voice.loopStart) << 12;
    const uint64_t step = (uint64_t (voice.step) * stepScale) >> 16;
    const bool sixteenBit = voice.format != 0;
    const uint64_t lastSample = (sixteenBit ? poolBytes / 2 : poolBytes) - 1;
    const int type = voice.filterType;

    uint64_t position = voice.position;
    int32_t level = voice.level, cutoff = voice.cutoff;
    float state1 = voice.filterState1, state2 = voice.filterState2, smoothed = voice.smoothedOut;

    for (int i = 0; i < frames; ++i)
    {
        level = ramp (level, voice.levelStep, voice.levelTarget);
        cutoff = ramp (cutoff, voice.cutoffStep, voice.cutoffTarget);

        const uint64_t n = position >> 16;
        const int64_t frac = int64_t (position & 0xFFFF);
        // The pool's last sample is its own neighbour.
        const uint64_t next = n < lastSample ? n + 1 : n;
        const int32_t s0 = sixteenBit ? sample16 (pool, n) : sample8 (pool, n);
        const int32_t s1 = sixteenBit ? sample16 (pool, next) : sample8 (pool, next);
        const float x = float (s0 + int32_t ((int64_t (s1 - s0) * frac) >> 16)) * (1.0f / 32768.0f);
        const float f = float (cutoff) * (1.0f / 32768.0f);

        float out;
        if (type == onePoleFilter)
        {
            const float c = 1.0f - f;
            out = (x + state1) * c - (2.0f * c - 1.0f) * state2;
            state1 = x;
            state2 = out;
        }
        else
        {
            state1 += f * state2;
            const float highPass = x - state1 - damping * state2;
            state2 += f * highPass;
            const float y = type == highPassFilter ? highPass : (type == bandPassFilter ? state2 : state1);
            out = smoothed * smooth + (1.0f - smooth) * y;
            smoothed = out;
        }

        const float v = float (level) * out * (1.0f / 32768.0f);
        left[i] += gainLeft * v * (1.0f / 32.0f);
        right[i] += gainRight * v * (1.0f / 32.0f);

        position += step;
        if (position >= loopEnd)
            position = loopEnd - loopLength + (position - loopEnd) % loopLength;
    }

    voice.position = position;
    voice.level = level;
    voice.cutoff = cutoff;
    voice.filterState1 = state1;
    voice.filterState2 = state2;
    voice.smoothedOut = smoothed;
}
