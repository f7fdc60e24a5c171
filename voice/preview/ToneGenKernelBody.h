#pragma once
// The block renderer's vector kernel, written once over an instruction set
// `Isa` that the including file defines. Only ToneGenKernel*.cpp include it,
// each built for its own instruction set; everything here stays inside that
// file (anonymous namespace), so that no copy built for a wider set can stand
// in for another.
//
// Every lane does what the scalar renderer does to one voice, operation for
// operation in the same order, so that each output value and each state
// value is the same bit for bit: the ramps, the 16.16 position, the
// interpolation in integers, the filter and the smoothing in single floats
// (built without contraction into fused multiply-adds). The ramps are held
// in floats: their values are whole numbers (the cutoff's scaled by 2^-15,
// as the filter uses it), which floats hold and add exactly.
//
// Positions: a block keeps each lane's position as a sample index (`base`)
// and an offset from it in 1/65,536 sample (`rel`), which a block moves by
// at most 64 steps of at most 128 samples, so it stays within 32 bits. The
// loop end is held as the same kind of offset (`edge`); reaching it moves the
// lane back by one loop length (a lane's step is never longer than its loop).
#include "voice/preview/ToneGenLanes.h"

#include <cstdint>

namespace
{
using tonegen::LaneKind;
using tonegen::LaneState;

constexpr float sampleScale = 1.0f / 32768.0f;
constexpr float mixScale = 1.0f / 32.0f;
// An edge this far ahead is beyond any block: 32,767 samples.
constexpr int32_t farAhead = 32767;
// After a wrap the edge moves by the loop length, but by no more than this
// (16,384 samples): a lane whose loop is longer cannot reach its end again
// within the block, so the edge it gets is never reached.
constexpr int32_t longestEdgeMove = 16384;

// A ramp toward its target. Lanes going down (a step of 0 or less) are held
// negated, so that every lane steps with one minimum: min (value + step,
// target); negation is exact.
template <class A, bool oneLane = A::width == 1>
struct Ramp
{
    using F = typename A::F;
    F value, step, target, sign; // sign: -0.0 in the lanes held negated

    void load (const float* v, const float* s, const float* t)
    {
        sign = A::signUnlessPositive (A::loadf (s));
        value = A::xorf (A::loadf (v), sign);
        step = A::xorf (A::loadf (s), sign);
        target = A::xorf (A::loadf (t), sign);
    }
    F next()
    {
        value = A::minf (A::addf (value, step), target);
        return A::xorf (value, sign);
    }
    F current() const { return A::xorf (value, sign); }
};

// One lane: a branch on the direction costs less than the negation.
template <class A>
struct Ramp<A, true>
{
    float value, step, target;
    bool up;

    void load (const float* v, const float* s, const float* t)
    {
        value = *v;
        step = *s;
        target = *t;
        up = step > 0;
    }
    float next()
    {
        const float moved = value + step;
        value = up ? (moved < target ? moved : target) : (moved > target ? moved : target);
        return value;
    }
    float current() const { return value; }
};

// One group of lanes of one kind in registers.
template <class A, LaneKind kind, bool sixteenBit>
struct Group
{
    using I = typename A::I;
    using F = typename A::F;

    I base, rel, edge;
    Ramp<A> level, cutoff;
    F state1, state2, smoothed;

    I step, loopIndex, loopFraction, edgeMove, readLimit, guard;
    F damping, smooth, rest;

    void load (const LaneState& s, int lane)
    {
        base = A::load (s.index + lane);
        rel = A::load (s.fraction + lane);
        const I ahead = A::min (A::sub (A::load (s.loopEndIndex + lane), base), A::set (farAhead));
        edge = A::add (A::template slli<16> (ahead), A::load (s.loopEndFraction + lane));
        level.load (s.level + lane, s.levelStep + lane, s.levelTarget + lane);
        cutoff.load (s.cutoff + lane, s.cutoffStep + lane, s.cutoffTarget + lane);
        state1 = A::loadf (s.state1 + lane);
        state2 = A::loadf (s.state2 + lane);
        smoothed = A::loadf (s.smoothed + lane);

        step = A::load (s.step + lane);
        loopIndex = A::load (s.loopIndex + lane);
        loopFraction = A::load (s.loopFraction + lane);
        edgeMove = A::template slli<16> (A::min (loopIndex, A::set (longestEdgeMove)));
        readLimit = A::load (s.readLimit + lane);
        guard = A::load (s.guard + lane);
        damping = A::loadf (s.damping + lane);
        smooth = A::loadf (s.smooth + lane);
        rest = A::subf (A::setf (1.0f), smooth);
    }

    void save (LaneState& s, int lane) const
    {
        A::store (s.index + lane, A::add (base, A::template srai<16> (rel)));
        A::store (s.fraction + lane, A::bitAnd (rel, A::set (0xFFFF)));
        A::storef (s.level + lane, level.current());
        A::storef (s.cutoff + lane, cutoff.current());
        A::storef (s.state1 + lane, state1);
        A::storef (s.state2 + lane, state2);
        if constexpr (kind != tonegen::onePoleKind)
            A::storef (s.smoothed + lane, smoothed);
    }

    // One frame: the value each lane adds to the mix before its gains.
    F frame (const uint8_t* pool)
    {
        const F gain = level.next();
        const F f = cutoff.next();

        // The sample and its neighbour, fetched together.
        const I n = A::add (base, A::template srai<16> (rel));
        I first, difference;
        if constexpr (sixteenBit)
        {
            const I pair = A::gather16 (n, readLimit, guard, pool);
            first = A::template srai<16> (A::template slli<16> (pair));
            difference = A::sub (A::template srai<16> (pair), first);
        }
        else
        {
            // (byte - 128) x 256 for both bytes.
            const I pair = A::gather8 (n, readLimit, guard, pool);
            const I low = A::template slli<8> (A::bitAnd (pair, A::set (0xFF)));
            first = A::sub (low, A::set (32768));
            difference = A::sub (A::bitAnd (pair, A::set (0xFF00)), low);
        }
        I delta;
        if constexpr (A::width == 1)
            delta = I ((int64_t (difference) * (rel & 0xFFFF)) >> 16);
        else
        {
            // (difference x fraction) >> 16 without a 64-bit product: the
            // fraction's high and low bytes taken apart, exactly.
            const I fractionHigh = A::bitAnd (A::template srli<8> (rel), A::set (0xFF));
            const I fractionLow = A::bitAnd (rel, A::set (0xFF));
            delta = A::template srai<8> (A::add (A::mullo (difference, fractionHigh),
                                                 A::template srai<8> (A::mullo (difference, fractionLow))));
        }
        const F x = A::mulf (A::cvt (A::add (first, delta)), A::setf (sampleScale));

        F out;
        if constexpr (kind == tonegen::onePoleKind)
        {
            const F c = A::subf (A::setf (1.0f), f);
            const F feedback = A::subf (A::mulf (A::setf (2.0f), c), A::setf (1.0f));
            out = A::subf (A::mulf (A::addf (x, state1), c), A::mulf (feedback, state2));
            state1 = x;
            state2 = out;
        }
        else
        {
            state1 = A::addf (state1, A::mulf (f, state2));
            const F highPass = A::subf (A::subf (x, state1), A::mulf (damping, state2));
            state2 = A::addf (state2, A::mulf (f, highPass));
            F y = state1;
            if constexpr (kind == tonegen::highPassKind)
                y = highPass;
            else if constexpr (kind == tonegen::bandPassKind)
                y = state2;
            out = A::addf (A::mulf (smoothed, smooth), A::mulf (rest, y));
            smoothed = out;
        }
        const F v = A::mulf (A::mulf (gain, out), A::setf (sampleScale));

        rel = A::add (rel, step);
        // Most frames no lane reaches its loop end: a branch skips the wrap.
        const auto wrap = A::reached (rel, edge);
        if (A::any (wrap))
        {
            base = A::subWhere (wrap, base, loopIndex);
            rel = A::subWhere (wrap, rel, loopFraction);
            edge = A::addWhere (wrap, edge, edgeMove);
        }
        return v;
    }
};

// `count` groups (1..maxInterleave) from `firstLane` on, side by side. One
// function per kind and count keeps each frame loop's values in registers.
template <class A, LaneKind kind, bool sixteenBit, int count>
[[gnu::noinline]] void renderGroups (LaneState& s, int firstLane, const int16_t* laneRow, const uint8_t* pool,
                                     int frames)
{
    constexpr int w = A::width;
    Group<A, kind, sixteenBit> g0, g1, g2, g3;
    g0.load (s, firstLane);
    if constexpr (count > 1)
        g1.load (s, firstLane + w);
    if constexpr (count > 2)
        g2.load (s, firstLane + 2 * w);
    if constexpr (count > 3)
        g3.load (s, firstLane + 3 * w);
    for (int i = 0; i < frames; ++i)
    {
        A::storef (s.tile[0][i], g0.frame (pool));
        if constexpr (count > 1)
            A::storef (s.tile[1][i], g1.frame (pool));
        if constexpr (count > 2)
            A::storef (s.tile[2][i], g2.frame (pool));
        if constexpr (count > 3)
            A::storef (s.tile[3][i], g3.frame (pool));
    }
    g0.save (s, firstLane);
    if constexpr (count > 1)
        g1.save (s, firstLane + w);
    if constexpr (count > 2)
        g2.save (s, firstLane + 2 * w);
    if constexpr (count > 3)
        g3.save (s, firstLane + 3 * w);
    for (int k = 0; k < count; ++k)
        A::toRows (s.tile[k], frames, laneRow + firstLane + k * w, s.rows);
}

template <class A, LaneKind kind, bool sixteenBit>
void renderRun (LaneState& s, const tonegen::GroupRun& run, const int16_t* laneRow, const uint8_t* pool,
                int frames)
{
    constexpr int w = A::width;
    constexpr int most = A::interleave;
    int lane = run.firstLane;
    int left = run.groups;
    for (; left >= most; left -= most, lane += most * w)
        renderGroups<A, kind, sixteenBit, most> (s, lane, laneRow, pool, frames);
    switch (left)
    {
        case 1: renderGroups<A, kind, sixteenBit, 1> (s, lane, laneRow, pool, frames); break;
        case 2: renderGroups<A, kind, sixteenBit, (most > 2 ? 2 : 1)> (s, lane, laneRow, pool, frames); break;
        case 3: renderGroups<A, kind, sixteenBit, (most > 3 ? 3 : 1)> (s, lane, laneRow, pool, frames); break;
        default: break;
    }
}

template <class A, LaneKind kind>
void renderRunOfKind (LaneState& s, const tonegen::GroupRun& run, const int16_t* laneRow, const uint8_t* pool,
                      int frames)
{
    if (run.sixteenBit)
        renderRun<A, kind, true> (s, run, laneRow, pool, frames);
    else
        renderRun<A, kind, false> (s, run, laneRow, pool, frames);
}

template <class A>
void renderBlock (const tonegen::BlockJob& job)
{
    auto& s = *job.lanes;
    for (int r = 0; r < job.runCount; ++r)
    {
        const auto& run = job.runs[r];
        switch (run.kind)
        {
            case tonegen::highPassKind:
                renderRunOfKind<A, tonegen::highPassKind> (s, run, job.laneRow, job.pool, job.frames);
                break;
            case tonegen::bandPassKind:
                renderRunOfKind<A, tonegen::bandPassKind> (s, run, job.laneRow, job.pool, job.frames);
                break;
            case tonegen::onePoleKind:
                renderRunOfKind<A, tonegen::onePoleKind> (s, run, job.laneRow, job.pool, job.frames);
                break;
            default: renderRunOfKind<A, tonegen::lowPassKind> (s, run, job.laneRow, job.pool, job.frames); break;
        }
    }
}

// The rows added in row order, frame by frame, several frames a vector:
// each frame's sum is formed in the same order as the scalar renderer forms it.
template <class A>
void mixBlock (const tonegen::MixJob& job)
{
    using F = typename A::F;
    constexpr int w = A::width;
    const auto& rows = job.lanes->rows;
    const F scale = A::setf (mixScale);
    int i = 0;
    // Four vectors of frames at once, so that the additions of one frame
    // after another do not wait for each other.
    for (; i + 4 * w <= job.frames; i += 4 * w)
    {
        F l0 = A::loadfu (job.left + i), l1 = A::loadfu (job.left + i + w);
        F l2 = A::loadfu (job.left + i + 2 * w), l3 = A::loadfu (job.left + i + 3 * w);
        F r0 = A::loadfu (job.right + i), r1 = A::loadfu (job.right + i + w);
        F r2 = A::loadfu (job.right + i + 2 * w), r3 = A::loadfu (job.right + i + 3 * w);
        for (int row = 0; row < job.rowCount; ++row)
        {
            const F gl = A::setf (job.gainLeft[row]);
            const F gr = A::setf (job.gainRight[row]);
            const float* v = rows[row] + i;
            const F v0 = A::loadf (v), v1 = A::loadf (v + w);
            const F v2 = A::loadf (v + 2 * w), v3 = A::loadf (v + 3 * w);
            l0 = A::addf (l0, A::mulf (A::mulf (gl, v0), scale));
            l1 = A::addf (l1, A::mulf (A::mulf (gl, v1), scale));
            l2 = A::addf (l2, A::mulf (A::mulf (gl, v2), scale));
            l3 = A::addf (l3, A::mulf (A::mulf (gl, v3), scale));
            r0 = A::addf (r0, A::mulf (A::mulf (gr, v0), scale));
            r1 = A::addf (r1, A::mulf (A::mulf (gr, v1), scale));
            r2 = A::addf (r2, A::mulf (A::mulf (gr, v2), scale));
            r3 = A::addf (r3, A::mulf (A::mulf (gr, v3), scale));
        }
        A::storefu (job.left + i, l0);
        A::storefu (job.left + i + w, l1);
        A::storefu (job.left + i + 2 * w, l2);
        A::storefu (job.left + i + 3 * w, l3);
        A::storefu (job.right + i, r0);
        A::storefu (job.right + i + w, r1);
        A::storefu (job.right + i + 2 * w, r2);
        A::storefu (job.right + i + 3 * w, r3);
    }
    for (; i + w <= job.frames; i += w)
    {
        F l = A::loadfu (job.left + i), r = A::loadfu (job.right + i);
        for (int row = 0; row < job.rowCount; ++row)
        {
            const F v = A::loadf (rows[row] + i);
            l = A::addf (l, A::mulf (A::mulf (A::setf (job.gainLeft[row]), v), scale));
            r = A::addf (r, A::mulf (A::mulf (A::setf (job.gainRight[row]), v), scale));
        }
        A::storefu (job.left + i, l);
        A::storefu (job.right + i, r);
    }
    for (; i < job.frames; ++i)
    {
        float l = job.left[i], r = job.right[i];
        for (int row = 0; row < job.rowCount; ++row)
        {
            l += job.gainLeft[row] * rows[row][i] * mixScale;
            r += job.gainRight[row] * rows[row][i] * mixScale;
        }
        job.left[i] = l;
        job.right[i] = r;
    }
}
} // namespace
