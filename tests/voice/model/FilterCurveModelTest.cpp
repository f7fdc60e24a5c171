// The filter-response model: the curve shapes at known inputs, the rescaling
// by a high peak, and a sweep of every resonance over cutoffs and shapes.
#include "voice/model/FilterCurveModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Heights from..to (inclusive) all equal to height; -1 checks only that the
// stretch moves monotonically between its neighbours' heights.
struct Stretch
{
    // A -1 stretch reads the heights of stretches n-1 and n+1, so it must never come first or
    // last, and both of its neighbours need fixed heights.
    int from, to, height;
};

// The stretches are listed in slot order and their lengths must add up to the 128 slots of a
// curve.
struct CurveCase
{
    std::string name;
    // The split values are scaled before use: cutoff 16000 becomes the 4000 in the case names, and
    // resonance 125 becomes 8000.
    int filterType, cutoff, resonance; // as the split stores them
    std::vector<Stretch> stretches;
};

// Sets all three inputs before every computation, so no case depends on what an earlier case left
// set.
const FilterCurve& curveOf (int filterType, int cutoff, int resonance)
{
    setFilterCurveType (filterType);
    setFilterCurveCutoff (cutoff);
    setFilterCurveResonance (resonance);
    return computeFilterCurve();
}
} // namespace

TEST (FilterCurveModel, ShapesAtKnownInputs)
{
    // Low-pass holds 32 on its low slots and climbs to 63, and high-pass mirrors that. Band-pass
    // has both transitions around a flat 32 middle. Resonance 125 dips to 12 at slots 62..63, and
    // resonance 255 leaves only slot 82 at 0 with a 40 plateau before it.
    const CurveCase cases[] = {
        { "low-pass 4000/0", 0, 16000, 0, { { 0, 66, 32 }, { 67, 104, -1 }, { 105, 127, 63 } } },
        { "high-pass 4000/0", 2, 16000, 0, { { 0, 20, 63 }, { 21, 58, -1 }, { 59, 127, 32 } } },
        { "band-pass 4000/0", 4, 16000, 0, { { 0, 20, 63 }, { 21, 58, -1 }, { 59, 66, 32 }, { 67, 104, -1 }, { 105, 127, 63 } } },
        { "low-pass 4000/8000 peaks", 0, 16000, 125,
          { { 0, 49, 32 }, { 50, 61, -1 }, { 62, 63, 12 }, { 64, 75, -1 }, { 76, 127, 63 } } },
        { "cutoff 0 starts at the left edge", 0, 0, 0, { { 0, 5, 32 }, { 6, 43, -1 }, { 44, 127, 63 } } },
        { "cutoff 8191 stays open", 0, 32767, 0, { { 0, 127, 32 } } },
        { "a peak above 65536 rescales", 0, 16000, 255, { { 0, 81, 40 }, { 82, 82, 0 }, { 83, 127, 63 } } },
        { "an unknown type is low-pass", 3, 16000, 0, { { 0, 66, 32 }, { 67, 104, -1 }, { 105, 127, 63 } } },
        { "the wide low-pass falls later", 7, 16000, 0, { { 0, 68, 32 }, { 69, 124, -1 }, { 125, 127, 63 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& curve = curveOf (c.filterType, c.cutoff, c.resonance);
        int covered = 0;
        // Only the summed lengths are checked against 128, so the table itself must list its
        // stretches without gaps or overlaps.
        for (size_t n = 0; n < c.stretches.size(); ++n)
        {
            const auto& s = c.stretches[n];
            covered += s.to - s.from + 1;
            if (s.height >= 0)
            {
                for (int j = s.from; j <= s.to; ++j)
                    EXPECT_EQ (curve[(size_t) j], s.height) << "slot " << j;
                continue;
            }
            // For low-pass 67..104 the neighbours are 32 and 63, so step is +1. Every slot must
            // then not fall below the one before it, and must equal neither 32 nor 63.
            const int before = c.stretches[n - 1].height, after = c.stretches[n + 1].height;
            const int step = after > before ? 1 : -1;
            int previous = before;
            for (int j = s.from; j <= s.to; ++j)
            {
                const int h = curve[(size_t) j];
                // Equal neighbouring slots pass, so a transition may hold a height over several
                // slots, but it may never move back toward the starting height.
                EXPECT_TRUE ((h - previous) * step >= 0) << "slot " << j << " turns back";
                EXPECT_TRUE (h != before && h != after) << "slot " << j << " is no transition";
                previous = h;
            }
        }
        EXPECT_EQ (covered, 128);
    }
}

// Cutoff 32767 reads back as 8191, a quarter with the remainder dropped. Resonance 255 reads back
// as 16320, which is 255 times 64. Type -1, like type 3 in the table above, falls back to
// low-pass.
TEST (FilterCurveModel, InputsAreScaledFromTheSplitsValues)
{
    setFilterCurveCutoff (32767);
    setFilterCurveResonance (255);
    setFilterCurveType (7);
    EXPECT_EQ (filterCurveCutoff(), 8191);
    EXPECT_EQ (filterCurveResonance(), 16320);
    EXPECT_EQ (filterCurveShape(), FilterCurveShape::lowPassWide);
    setFilterCurveType (-1);
    EXPECT_EQ (filterCurveShape(), FilterCurveShape::lowPass);
}

// Covers 4 types, 10 cutoffs and all 256 resonances, which makes 10240 curves. ASSERT stops at the
// first slot outside 0..63, so a bad setting reports once instead of for every slot.
TEST (FilterCurveModel, EveryResonanceOverCutoffsAndShapesStaysInRange)
{
    for (int type : { 0, 2, 4, 7 })
        for (int cutoff : { 0, 1, 255, 1024, 4096, 12800, 16000, 24576, 32512, 32767 })
            for (int resonance = 0; resonance <= 255; ++resonance)
            {
                const auto& curve = curveOf (type, cutoff, resonance);
                for (auto h : curve)
                {
                    ASSERT_GE (h, 0) << type << " " << cutoff << " " << resonance;
                    ASSERT_LE (h, 63) << type << " " << cutoff << " " << resonance;
                }
            }
}
