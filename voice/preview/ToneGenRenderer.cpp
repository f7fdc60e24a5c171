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

// One frame of one voice: the value it adds to the mix before its gains.
inline float voiceValue (VoiceRun& run, const uint8_t* pool)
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

    run.position += run.step;
    if (run.position >= run.loopEnd)
        run.position = run.loopEnd - run.loopLength + (run.position - run.loopEnd) % run.loopLength;
    return v;
}

// One frame of one voice, added to the mix.
inline void renderFrame (VoiceRun& run, const uint8_t* pool, float& left, float& right)
{
    const float v = voiceValue (run, pool);
    left += run.gainLeft * v * (1.0f / 32.0f);
    right += run.gainRight * v * (1.0f / 32.0f);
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

void ToneGenerator::renderPassScalar (int frames, float* left, float* right)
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
        if (! playsThisPass (voice))
            continue;
        runs[(size_t) count++] = startRun (voice, stepScale, poolBytes);
        if (count == (int) runs.size())
            flush();
    }
    if (count > 0)
        flush();
}

// --- Render paths ---------------------------------------------------------------------------

namespace
{
tonegen::Kernels kernelsOf (ToneGenRenderPath path)
{
    switch (path)
    {
        case ToneGenRenderPath::sse41: return tonegen::sse41Kernels();
        case ToneGenRenderPath::avx2: return tonegen::avx2Kernels();
        case ToneGenRenderPath::avx512: return tonegen::avx512Kernels();
        case ToneGenRenderPath::scalar: break;
    }
    return { 0, nullptr, nullptr };
}

bool processorRuns (ToneGenRenderPath path)
{
#if defined(__x86_64__) || defined(__i386__)
    // Also asks whether the system saves the wider registers.
    __builtin_cpu_init();
    switch (path)
    {
        case ToneGenRenderPath::sse41: return __builtin_cpu_supports ("sse4.1");
        case ToneGenRenderPath::avx2: return __builtin_cpu_supports ("avx2");
        case ToneGenRenderPath::avx512: return __builtin_cpu_supports ("avx512f");
        case ToneGenRenderPath::scalar: break;
    }
#endif
    return path == ToneGenRenderPath::scalar;
}
} // namespace

bool ToneGenerator::renderPathRuns (ToneGenRenderPath path)
{
    static const auto runs = [] {
        std::array<bool, renderPaths.size()> r {};
        for (auto p : renderPaths)
            r[(size_t) p] = p == ToneGenRenderPath::scalar || (kernelsOf (p).width > 0 && processorRuns (p));
        return r;
    }();
    return runs[(size_t) path];
}

ToneGenRenderPath ToneGenerator::bestRenderPath()
{
    static const ToneGenRenderPath best = [] {
        for (auto p : { ToneGenRenderPath::avx512, ToneGenRenderPath::avx2, ToneGenRenderPath::sse41 })
            if (renderPathRuns (p))
                return p;
        return ToneGenRenderPath::scalar;
    }();
    return best;
}

const char* ToneGenerator::renderPathName (ToneGenRenderPath path)
{
    switch (path)
    {
        case ToneGenRenderPath::sse41: return "sse4.1";
        case ToneGenRenderPath::avx2: return "avx2";
        case ToneGenRenderPath::avx512: return "avx512";
        case ToneGenRenderPath::scalar: break;
    }
    return "scalar";
}

std::optional<ToneGenRenderPath> ToneGenerator::renderPathNamed (std::string_view name)
{
    for (auto p : renderPaths)
        if (name == renderPathName (p))
            return p;
    return std::nullopt;
}

bool ToneGenerator::setRenderPath (ToneGenRenderPath path)
{
    if (! renderPathRuns (path))
        return false;
    renderPath = path;
    return true;
}

void ToneGenerator::renderPass (int frames, float* left, float* right)
{
    if (renderPath == ToneGenRenderPath::scalar)
        renderPassScalar (frames, left, right);
    else
        renderPassLanes (frames, left, right);
}

// --- The vector pass ------------------------------------------------------------------------

namespace
{
using tonegen::LaneKind;

LaneKind laneKind (int filterType)
{
    switch (filterType)
    {
        case highPassFilter: return tonegen::highPassKind;
        case bandPassFilter: return tonegen::bandPassKind;
        case onePoleFilter: return tonegen::onePoleKind;
        default: return tonegen::lowPassKind;
    }
}

// Whole numbers up to 2^24 are exact in floats, sums of two of them too.
bool floatExact (int32_t value) { return value > -(1 << 23) && value < (1 << 23); }

// The step a voice takes as a lane, or -1 when the lanes cannot render it
// exactly: its step longer than its loop before it has entered the loop, a
// step above 128 samples, positions beyond 32 bits, a pool too short to read
// a pair from, a position already at its loop end, or ramp values beyond
// what floats hold exactly (registers never hold such values).
int64_t laneStep (const VoiceRegisters& voice, uint32_t stepScale, size_t poolBytes)
{
    const bool sixteenBit = voice.format != 0;
    const uint64_t samples = sixteenBit ? poolBytes / 2 : poolBytes;
    const uint64_t loopLength = (voice.loopEnd - voice.loopStart) << 12;
    uint64_t step = (uint64_t (voice.step) * stepScale) >> 16;
    if (samples > uint64_t (tonegen::maxLaneIndex) || (sixteenBit ? samples < 2 : poolBytes < 4)
        || voice.position >= (voice.loopEnd << 12))
        return -1;
    if (! floatExact (voice.level) || ! floatExact (voice.levelTarget) || ! floatExact (voice.cutoff)
        || ! floatExact (voice.cutoffTarget))
        return -1;
    if (step > loopLength)
    {
        // Inside the loop a step wraps to the same place as the step less
        // whole loops; before it, it has not.
        if (voice.position < (voice.loopStart << 12))
            return -1;
        step %= loopLength;
    }
    return step <= uint64_t (tonegen::maxLaneStep) ? int64_t (step) : -1;
}

// The cutoff as the filter uses it; whole cutoffs stay exact.
constexpr float cutoffScale = 1.0f / 32768.0f;

void fillLane (tonegen::LaneState& s, int lane, const VoiceRegisters& voice, int32_t step, const uint8_t* pool,
               size_t poolBytes)
{
    const bool sixteenBit = voice.format != 0;
    const uint64_t samples = sixteenBit ? poolBytes / 2 : poolBytes;
    const uint64_t loopEnd = voice.loopEnd << 12;
    const uint64_t loopLength = (voice.loopEnd - voice.loopStart) << 12;
    s.index[lane] = int32_t (voice.position >> 16);
    s.fraction[lane] = int32_t (voice.position & 0xFFFF);
    s.step[lane] = step;
    s.loopEndIndex[lane] = int32_t (loopEnd >> 16);
    s.loopEndFraction[lane] = int32_t (loopEnd & 0xFFFF);
    s.loopIndex[lane] = int32_t (loopLength >> 16);
    s.loopFraction[lane] = int32_t (loopLength & 0xFFFF);
    const uint64_t last = samples - 1;
    s.readLimit[lane] = int32_t (last);
    // The last sample as a pair with itself, in both halves of the word.
    const uint32_t pair =
        sixteenBit ? uint32_t (uint16_t (sample16 (pool, last))) : uint32_t (pool[last]) * 0x101u;
    s.guard[lane] = int32_t (pair * 0x10001u);
    s.level[lane] = float (voice.level);
    s.levelStep[lane] = float (voice.levelStep);
    s.levelTarget[lane] = float (voice.levelTarget);
    s.cutoff[lane] = float (voice.cutoff) * cutoffScale;
    s.cutoffStep[lane] = float (voice.cutoffStep) * cutoffScale;
    s.cutoffTarget[lane] = float (voice.cutoffTarget) * cutoffScale;
    s.damping[lane] = float (voice.resonance) / 16384.0f;
    s.smooth[lane] = float (voice.smoothing) / 32768.0f;
    s.state1[lane] = voice.filterState1;
    s.state2[lane] = voice.filterState2;
    s.smoothed[lane] = voice.smoothedOut;
}

// A spare lane: silent, reads nothing, never wraps.
void fillSpareLane (tonegen::LaneState& s, int lane)
{
    s.index[lane] = s.fraction[lane] = s.step[lane] = 0;
    s.loopEndIndex[lane] = 1;
    s.loopEndFraction[lane] = s.loopIndex[lane] = s.loopFraction[lane] = 0;
    s.readLimit[lane] = s.guard[lane] = 0;
    s.level[lane] = s.levelStep[lane] = s.levelTarget[lane] = 0;
    s.cutoff[lane] = s.cutoffStep[lane] = s.cutoffTarget[lane] = 0;
    s.damping[lane] = s.smooth[lane] = 0;
    s.state1[lane] = s.state2[lane] = s.smoothed[lane] = 0;
}

// Voices left over fill a group of `width` lanes, spare lanes and all, when
// there are more than this; fewer go to a narrower kernel. A group of any
// width costs about the same per frame, and one voice on its own about two
// thirds of a group of four.
int padAbove (int width) { return width >= 8 ? width / 2 : 1; }

// The kernels a path uses, widest first: its own, then each narrower one
// for the voices left over, down to one lane at a time.
int kernelChain (ToneGenRenderPath path, std::array<tonegen::Kernels, 4>& chain)
{
    int count = 0;
    for (auto p : { ToneGenRenderPath::avx512, ToneGenRenderPath::avx2, ToneGenRenderPath::sse41 })
        if (p <= path && ToneGenerator::renderPathRuns (p))
            chain[(size_t) count++] = kernelsOf (p);
    chain[(size_t) count++] = tonegen::scalarKernels();
    return count;
}
} // namespace

void ToneGenerator::renderPassLanes (int frames, float* left, float* right)
{
    using namespace tonegen;
    std::fill (left, left + frames, 0.0f);
    std::fill (right, right + frames, 0.0f);
    auto& s = *lanes;

    // The pass's voices in voice order, one row each, sorted by filter kind
    // and sample format; those the lanes cannot take go through the reference.
    constexpr int bucketCount = kindCount * 2;
    std::array<std::array<uint8_t, voiceCount>, bucketCount> buckets;
    std::array<int, bucketCount> bucketSize {};
    std::array<int32_t, voiceCount> stepOfVoice;
    std::array<int16_t, voiceCount> rowOfVoice;
    std::array<float, voiceCount> gainLeft, gainRight;
    std::array<VoiceRun, voiceCount> scalarRuns;
    std::array<int16_t, voiceCount> scalarRow;
    int rows = 0, scalarCount = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = registerFile[(size_t) v];
        if (! playsThisPass (voice))
            continue;
        const int row = rows++;
        rowOfVoice[(size_t) v] = int16_t (row);
        gainLeft[(size_t) row] = float (voice.volume * voice.panLeft / 32768);
        gainRight[(size_t) row] = float (voice.volume * voice.panRight / 32768);
        const int64_t step = laneStep (voice, stepScale, poolBytes);
        if (step < 0)
        {
            scalarRow[(size_t) scalarCount] = int16_t (row);
            scalarRuns[(size_t) scalarCount++] = startRun (voice, stepScale, poolBytes);
            continue;
        }
        stepOfVoice[(size_t) v] = int32_t (step);
        const int bucket = laneKind (voice.filterType) * 2 + (voice.format != 0 ? 1 : 0);
        buckets[(size_t) bucket][(size_t) bucketSize[(size_t) bucket]++] = uint8_t (v);
    }
    if (rows == 0)
        return;

    // Whole groups of the widest kernel, then what is left over in groups of
    // narrower kernels (padAbove), a last voice on its own. The widest groups
    // come first, so that every group starts at a multiple of its width.
    std::array<Kernels, 4> chain;
    const int chainLength = kernelChain (renderPath, chain);
    std::array<std::array<GroupRun, bucketCount>, 4> runs;
    std::array<int, 4> runCount {};
    std::array<int16_t, maxLanes> laneRow;
    std::array<int16_t, maxLanes> laneVoice;
    std::array<int, bucketCount> taken {};
    int nextLane = 0;
    for (int c = 0; c < chainLength; ++c)
    {
        const int width = chain[(size_t) c].width;
        for (int b = 0; b < bucketCount; ++b)
        {
            const int remaining = bucketSize[(size_t) b] - taken[(size_t) b];
            const int groups =
                width == 1 ? remaining : remaining / width + (remaining % width > padAbove (width) ? 1 : 0);
            if (groups == 0)
                continue;
            const int voices = std::min (remaining, groups * width);
            for (int k = 0; k < groups * width; ++k)
            {
                const int lane = nextLane + k;
                if (k < voices)
                {
                    const int v = buckets[(size_t) b][(size_t) (taken[(size_t) b] + k)];
                    fillLane (s, lane, registerFile[(size_t) v], stepOfVoice[(size_t) v], pool, poolBytes);
                    laneRow[(size_t) lane] = rowOfVoice[(size_t) v];
                    laneVoice[(size_t) lane] = int16_t (v);
                }
                else
                {
                    fillSpareLane (s, lane);
                    laneRow[(size_t) lane] = spareRow;
                    laneVoice[(size_t) lane] = -1;
                }
            }
            runs[(size_t) c][(size_t) runCount[(size_t) c]++] = { nextLane, groups, LaneKind (b / 2),
                                                                  (b % 2) != 0 };
            taken[(size_t) b] += voices;
            nextLane += groups * width;
        }
    }

    for (int done = 0; done < frames; done += blockFrames)
    {
        const int n = std::min (blockFrames, frames - done);
        for (int c = 0; c < chainLength; ++c)
            if (runCount[(size_t) c] > 0)
                chain[(size_t) c].renderBlock (
                    { &s, runs[(size_t) c].data(), runCount[(size_t) c], laneRow.data(), pool, n });
        for (int k = 0; k < scalarCount; ++k)
        {
            float* row = s.rows[scalarRow[(size_t) k]];
            for (int i = 0; i < n; ++i)
                row[i] = voiceValue (scalarRuns[(size_t) k], pool);
        }
        chain[0].mixBlock ({ &s, gainLeft.data(), gainRight.data(), rows, n, left + done, right + done });
    }

    for (int lane = 0; lane < nextLane; ++lane)
    {
        if (laneVoice[(size_t) lane] < 0)
            continue;
        auto& voice = registerFile[(size_t) laneVoice[(size_t) lane]];
        voice.position = (uint64_t (uint32_t (s.index[lane])) << 16) | uint64_t (s.fraction[lane]);
        voice.level = int32_t (s.level[lane]);
        voice.cutoff = int32_t (s.cutoff[lane] * 32768.0f);
        voice.filterState1 = s.state1[lane];
        voice.filterState2 = s.state2[lane];
        voice.smoothedOut = s.smoothed[lane];
    }
    for (int k = 0; k < scalarCount; ++k)
        endRun (scalarRuns[(size_t) k]);
}

bool ToneGenerator::playsThisPass (VoiceRegisters& voice) const
{
    if (! voice.isOn())
        return false;
    // Addresses come from voice files: a voice that would read outside the
    // pool is switched off before it reads anything.
    if (! playsInsidePool (voice))
    {
        voice.status |= voiceOffStatus;
        return false;
    }
    return true;
}

bool ToneGenerator::playsInsidePool (const VoiceRegisters& voice) const
{
    const uint64_t samples = voice.format != 0 ? poolBytes / 2 : poolBytes;
    // Positions stay below the loop end; a loop of no length would never wrap.
    return (voice.position >> 16) < samples && voice.loopEnd > voice.loopStart
           && (voice.loopEnd + 15) / 16 <= samples;
}
