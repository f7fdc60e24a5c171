/*
 * Keeps one process-wide set of filter inputs written by the three setters and turns them into a
 * 128-slot picture on demand. computeResponse works in 64-bit integers: each slot covers 256 units
 * of w, which is four times the kept cutoff. Each slot holds a level made of flat runs before and
 * after a transition, plus quadratic S-curves across it or a peak. computeFilterCurve reads the
 * current inputs, scales the response to heights 0..63 and stores them in one static array that
 * the next call overwrites.
 */
#include "voice/model/FilterCurveModel.h"

#include <algorithm>
#include <vector>

namespace
{
FilterCurveShape shape = FilterCurveShape::lowPass;
int cutoffInput = 0;
int resonanceInput = 0;
FilterCurve result {};

constexpr int slotCount = 128;
constexpr int64_t two30 = int64_t (1) << 30;
constexpr int64_t two31 = int64_t (1) << 31;

// Drops indices outside 0..127, since i0 goes negative whenever span exceeds w.
void put (std::array<int32_t, slotCount>& slots, int j, int64_t value)
{
    if (j >= 0 && j < slotCount)
        slots[(size_t) j] = (int32_t) value;
}
} // namespace

void setFilterCurveType (int filterType)
{
    switch (filterType)
    {
        case 2: shape = FilterCurveShape::highPass; break;
        case 4: shape = FilterCurveShape::bandPass; break;
        case 7: shape = FilterCurveShape::lowPassWide; break;
        default: shape = FilterCurveShape::lowPass; break;
    }
}

// Example: the largest 15-bit cutoff 32767 gives 8191.75, kept as 8191.
void setFilterCurveCutoff (int cutoff) { cutoffInput = (int) ((double) cutoff * 0.25); }

void setFilterCurveResonance (int resonance) { resonanceInput = (int) ((double) resonance / 256.0 * 16384.0); }

FilterCurveShape filterCurveShape() { return shape; }
int filterCurveCutoff() { return cutoffInput; }
int filterCurveResonance() { return resonanceInput; }

std::array<int32_t, 128> computeResponse (FilterCurveShape kind, int cutoff, int resonance)
{
    // Cutoffs below 100 draw like 100.
    const int64_t w = std::max<int64_t> (4 * (int64_t) cutoff, 400);
    // Example: cutoff 2000, resonance 0, low-pass gives w 8000, u 17367, span 12189, i0 -16, k 31,
    // g 78.
    int64_t u = (32768 - 3 * (int64_t) resonance) / 2 + 983;
    if (kind == FilterCurveShape::lowPassWide)
        u = (int64_t) ((double) u * 1.5);

    // For low-pass and high-pass, v exceeds 32768 exactly when resonance is 3121 or more; 3136
    // (input 49) gives v 32832.
    int64_t b = 32768, a = 0, v = (42 * (int64_t) resonance) / 10 + 19661;
    if (kind == FilterCurveShape::highPass)
    {
        b = 0;
        a = 32768;
    }
    else if (kind == FilterCurveShape::bandPass)
    {
        b = 0;
        a = 0;
        v = (int64_t) (3.0 * (double) resonance * 0.9 + 32800.0);
    }

    const int64_t span = (u * 23000) / 32768;
    const int64_t lo = w - span, hi = w + span;
    const int i0 = (int) (lo / 256), k = (int) (w / 256), g = (int) (hi / 256);

    std::array<int32_t, slotCount> slots {};
    for (int j = 0; j < slotCount; ++j)
        slots[(size_t) j] = (int32_t) (j < i0 ? b : j >= g ? a : 0);

    // Each S-curve bends at the middle of its span; a zero span has none.
    const auto rising = [&] (int from, int to, int64_t l0, int64_t l1)
    {
        if (span == 0)
            return;
        const int64_t s = ((l1 - l0) * two31 / span) / span;
        for (int j = std::max (from, 0); j < std::min (to, slotCount); ++j)
        {
            const int64_t p = 256 * (int64_t) j;
            // 8388608 is 32768 x 256, so this tests p < w - span/2 without dividing. Both formulas
            // meet there at l0 + (l1 - l0)/2.
            if (8388608 * (int64_t) j < 32768 * w - 11500 * u)
                put (slots, j, l0 + (p - (w - span)) * (p - (w - span)) * s / two30);
            else
                put (slots, j, l1 - (w - p) * (w - p) * s / two30);
        }
    };
    const auto falling = [&] (int from, int to, int64_t l0, int64_t l1)
    {
        if (span == 0)
            return;
        const int64_t s = ((l0 - l1) * two31 / span) / span;
        for (int j = std::max (from, 0); j < std::min (to, slotCount); ++j)
        {
            const int64_t p = 256 * (int64_t) j;
            if (8388608 * (int64_t) j > 32768 * w + 11500 * u)
                put (slots, j, l1 + (p - (w + span)) * (p - (w + span)) * s / two30);
            else
                put (slots, j, l0 - (p - w) * (p - w) * s / two30);
        }
    };

    // Band-pass always lands here, because its v is at least 32800 while a and b are 0.
    if (v > a && v > b)
    {
        if (g - i0 > 5)
        {
            rising (i0, k, b, v);
            falling (k, g, v, a);
        }
        else
        {
            // Too narrow for the curves: a short pattern around the peak.
            std::vector<int64_t> pattern;
            switch (g - i0)
            {
                case 5: pattern = { (2 * b + v) / 3, (b + 2 * v) / 3, v, (2 * v + a) / 3, (v + 2 * a) / 3 }; break;
                case 4: pattern = { (b + v) / 2, v, v, (v + a) / 2 }; break;
                case 3: pattern = { (b + v) / 2, v, (v + a) / 2 }; break;
                case 2: pattern = { v, v }; break;
                default: pattern = { v }; break;
            }
            for (size_t n = 0; n < pattern.size(); ++n)
                put (slots, i0 + (int) n, pattern[n]);
        }
    }
    else if (kind == FilterCurveShape::highPass)
    {
        for (int j = k; j < g; ++j)
            put (slots, j, a);
        rising (i0, k, b, a);
    }
    else
    {
        for (int j = i0; j < k; ++j)
            put (slots, j, b);
        falling (k, g, b, a);
    }
    return slots;
}

const FilterCurve& computeFilterCurve()
{
    const auto response = computeResponse (shape, cutoffInput, resonanceInput);
    // The divisor of at least 65536 puts the pass band 32768 at height 63 - 31 = 32, leaving the
    // upper half for peaks.
    const int64_t m = std::max<int64_t> (65536, *std::max_element (response.begin(), response.end()));
    for (size_t j = 0; j < response.size(); ++j)
        result[j] = (int8_t) (63 - (63 * (int64_t) response[j]) / m);
    return result;
}
