// The tone generator's tables against their rules (computed here at run time
// in double precision) and against the values the chip is known to hold.
#include "voice/preview/ToneGenTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ToneGenTables;

namespace
{
// Checks the tone generator's lookup tables against formulas computed here in double precision and
// against fixed values listed in the tests. roundHalfAway is std::lround, which rounds halves away
// from zero, and every rule-based expectation goes through it. Steps and oscillator pitches are
// derived from equal-tempered exponents. The listed, curve and drum tables are checked at their
// ends, at spot points and for their ordering. Unknown selectors of the curve and wave functions
// must yield fixed results rather than fail.
long roundHalfAway (double x) { return std::lround (x); }
} // namespace

TEST (ToneGenTables, StepsFollowTheRuleUpToOneStepPerSampleAndTheOctavesAbove)
{
    for (int k = 0; k <= 64; ++k)
        EXPECT_EQ (stepTable[(size_t) k], roundHalfAway (65536.0 * std::pow (2.0, (k - 64) / 12.0))) << k;
    EXPECT_EQ (stepTable[64], 65536u);

    // Each anchor lies 12 entries above the one before. Its value falls just short of doubling,
    // for example 131,071 at 76 rather than 131,072. The last entry, 209, holds 2^28 - 1.
    const std::pair<int, uint32_t> octaves[] = { { 76, 131071 },     { 88, 262143 },     { 100, 524286 },
                                                 { 112, 1048571 },   { 124, 2097140 },   { 136, 4194277 },
                                                 { 148, 8388545 },   { 160, 16777072 },  { 172, 33554109 },
                                                 { 184, 67108146 },  { 196, 134216150 }, { 208, 268432013 },
                                                 { 209, 268435455 } };
    for (const auto& [k, value] : octaves)
        EXPECT_EQ (stepTable[(size_t) k], value) << k;

    // Between the octaves: floor from the anchor at or below, never above the exact
    // rule and at most 0.04 % below it.
    for (int k = 65; k < 208; ++k)
    {
        // Entries 65 to 75 take 64 as their anchor, and higher entries take the octave below them.
        // For example k = 90 gives anchor 88 and expects floor(262,143 x 2^(2/12)).
        const int anchor = k < 76 ? 64 : 76 + (k - 76) / 12 * 12;
        const double expected = std::floor (stepTable[(size_t) anchor] * std::pow (2.0, (k - anchor) / 12.0));
        EXPECT_EQ (stepTable[(size_t) k], (uint32_t) expected) << k;
        const double exact = 65536.0 * std::pow (2.0, (k - 64) / 12.0);
        EXPECT_LE (stepTable[(size_t) k], exact) << k;
        EXPECT_GE (stepTable[(size_t) k], exact * 0.9996) << k;
        // The check at k = 207 compares against entry 208, so the steps rise strictly up to 208.
        EXPECT_LT (stepTable[(size_t) k], stepTable[(size_t) k + 1]) << k;
    }
}

TEST (ToneGenTables, OscillatorPitchesAreTheirRuleWithTheLastEntryFull)
{
    for (int k = 0; k < 197; ++k)
        EXPECT_EQ (oscillatorPitchTable[(size_t) k],
                   (uint32_t) roundHalfAway (4294967296.0 * 440.0 * std::pow (2.0, (k - 69) / 12.0) / 705600.0))
            << k;
    // The last entry takes the largest 32-bit value rather than its rule.
    EXPECT_EQ (oscillatorPitchTable[197], 4294967295u);
}

TEST (ToneGenTables, ListedTablesEndWhereTheChipsDo)
{
    // A list one short would end in a 0 the chip does not have.
    EXPECT_EQ (attackIncrements[0], 32766);
    EXPECT_EQ (attackIncrements[127], 1);
    EXPECT_EQ (decayFactors[0], 4);
    EXPECT_EQ (decayFactors[127], 32766);
    EXPECT_EQ (portamentoSpeeds[0], 8192);
    EXPECT_EQ (portamentoSpeeds[127], 1);
    // Attack increments never rise and decay factors never fall from one entry to the next.
    for (int k = 1; k < 128; ++k)
    {
        EXPECT_LE (attackIncrements[(size_t) k], attackIncrements[(size_t) k - 1]) << k;
        EXPECT_GE (decayFactors[(size_t) k], decayFactors[(size_t) k - 1]) << k;
    }
}

TEST (ToneGenTables, VelocityCurvesRiseToFullAndSixAndSevenReadAsTheIdentity)
{
    for (int curve = 1; curve <= 4; ++curve)
    {
        EXPECT_EQ (velocityCurve (curve, 0), 0) << curve;
        EXPECT_EQ (velocityCurve (curve, 127), 127) << curve;
        for (int p = 1; p < 128; ++p)
            EXPECT_GE (velocityCurve (curve, p), velocityCurve (curve, p - 1)) << curve << " at " << p;
    }
    // Spot values inside the curves, which the end and ordering checks alone would not pin down.
    EXPECT_EQ (velocityCurve (1, 1), 5);
    EXPECT_EQ (velocityCurve (3, 64), 64);
    for (int p = 0; p < 128; ++p)
    {
        EXPECT_EQ (velocityCurve (0, p), p);
        // Curve 5 gives 0 for every input, while 0, 6 and 7 return their input unchanged.
        EXPECT_EQ (velocityCurve (5, p), 0);
        EXPECT_EQ (velocityCurve (6, p), p);
        EXPECT_EQ (velocityCurve (7, p), p);
    }
}

TEST (ToneGenTables, LfoWavesHaveTheirShapesAndUnknownWavesGiveZero)
{
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (lfoWaveValue (sineWave, i), roundHalfAway (32766.0 * std::sin (2 * M_PI * i / 256))) << i;
        // The square is positive in the first and last quarter of the cycle and negative in
        // between.
        EXPECT_EQ (lfoWaveValue (squareWave, i), i < 64 || i >= 192 ? 32767 : -32767) << i;
        for (int wave : { 5, 6, 7 })
            EXPECT_EQ (lfoWaveValue (wave, i), 0);
    }
    struct Point
    {
        int wave, index, value;
    };
    for (const auto& p : { Point { sineWave, 64, 32766 }, Point { sineWave, 192, -32766 },
                           Point { triangleWave, 0, 0 }, Point { triangleWave, 64, 32767 },
                           Point { triangleWave, 128, 0 }, Point { triangleWave, 192, -32768 },
                           Point { triangleWave, 255, -512 }, Point { sawWave, 0, -32768 },
                           Point { sawWave, 127, -32768 + 254 * 127 }, Point { sawWave, 128, 0 },
                           Point { sawWave, 253, 254 * 125 }, Point { sawWave, 254, 32131 },
                           Point { sawWave, 255, 32767 } })
        EXPECT_EQ (lfoWaveValue (p.wave, p.index), p.value) << p.wave << " at " << p.index;

    const int firstRandom[] = { 31233, 30986, 27871, -9856, 30986, 27870, -9856, -12081 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (lfoWaveValue (randomWave, i), firstRandom[i]);
    // The rest follows no rule: it is spread over the whole range.
    int negative = 0;
    // The 248 entries after the first eight must hold 81 to 167 negatives, so neither sign
    // dominates.
    for (int i = 8; i < 256; ++i)
        negative += lfoWaveValue (randomWave, i) < 0 ? 1 : 0;
    EXPECT_GT (negative, 80);
    EXPECT_LT (negative, 168);
}

TEST (ToneGenTables, PanBrightnessAndReciprocalsFollowTheirRules)
{
    for (int j = 0; j < 128; ++j)
        EXPECT_EQ (quarterSine[(size_t) j], roundHalfAway (32767.0 * std::sin (M_PI * j / 256))) << j;
    EXPECT_EQ (quarterSine[127], 32765);
    // Entries 64 and 90 are four times the index squared (16,384 and 32,400). Entry 91 would pass
    // 32,767 and is clamped there, and entry 0 holds 1.
    EXPECT_EQ (brightnessSquares[0], 1);
    EXPECT_EQ (brightnessSquares[64], 16384);
    EXPECT_EQ (brightnessSquares[90], 32400);
    EXPECT_EQ (brightnessSquares[91], 32767);
    EXPECT_EQ (reciprocals[0], 0);
    EXPECT_EQ (reciprocals[1], 32768);
    // Reciprocals are 32,768 / n rounded, so 10,922.67 becomes 10,923, with 0 at n = 0.
    EXPECT_EQ (reciprocals[3], 10923);
    EXPECT_EQ (reciprocals[127], 258);
    EXPECT_EQ (fineTuneTable[0], -256);
    EXPECT_EQ (fineTuneTable[50], 0);
    EXPECT_EQ (fineTuneTable[100], 256);
    // Entry 50 is the centre, and the ends reach ±256. One step up gives 5, the quotient 256 / 50
    // = 5.12 cut down.
    EXPECT_EQ (fineTuneTable[51], 5);
}

TEST (ToneGenTables, ShapedTablesPassThroughTheirGivenPoints)
{
    // Up to 64 the cutoff scale is linear at 128 per entry. Beyond it the listed points fix the
    // curve up to 32,767 at 255.
    for (int i = 0; i <= 64; ++i)
        EXPECT_EQ (cutoffScale[(size_t) i], 128 * i);
    for (const auto& [i, value] : { std::pair { 65, 8320 }, { 100, 11648 }, { 128, 14336 }, { 160, 17408 },
                                    { 192, 21504 }, { 224, 26624 }, { 240, 29312 }, { 255, 32767 } })
        EXPECT_EQ (cutoffScale[(size_t) i], value) << i;
    for (size_t i = 1; i < cutoffScale.size(); ++i)
        EXPECT_GT (cutoffScale[i], cutoffScale[i - 1]) << i;

    struct Pan
    {
        int note, left, right;
    };
    for (const auto& p : { Pan { 0, 127, 0 }, Pan { 1, 124, 4 }, Pan { 2, 120, 8 }, Pan { 32, 88, 40 },
                           Pan { 60, 64, 64 }, Pan { 64, 60, 68 }, Pan { 96, 34, 94 }, Pan { 120, 14, 114 },
                           Pan { 126, 2, 126 }, Pan { 127, 0, 127 } })
    {
        // The high byte is the left level and the low byte the right, with 64/64 at note 60.
        EXPECT_EQ (keyPanTable[(size_t) p.note] >> 8, p.left) << p.note;
        EXPECT_EQ (keyPanTable[(size_t) p.note] & 0xFF, p.right) << p.note;
    }

    EXPECT_EQ (drumPitchByte25[0], -3277);
    EXPECT_EQ (drumPitchByte25[64], 0);
    EXPECT_EQ (drumPitchByte25[127], 3226);
    EXPECT_EQ (drumPitchByte26[0], 8197);
    EXPECT_EQ (drumPitchByte26[127], -8069);
    EXPECT_EQ (drumPitchByte25Element[0], -666);
    EXPECT_EQ (drumPitchByte25Element[127], 655);
    for (const auto& [k, value] : { std::pair { 0, 3775 }, { 32, 2278 }, { 64, 0 }, { 96, -1140 }, { 127, -2621 } })
        EXPECT_EQ (drumPitchByte23[(size_t) k], value) << k;

    EXPECT_EQ (drumReleaseByte26[0], 32767);
    // Up to 63 the entries fall by 384 per step from 32,767.
    EXPECT_EQ (drumReleaseByte26[63], 32767 - 384 * 63);
    EXPECT_EQ (drumReleaseByte26[64], 8192);
    EXPECT_EQ (drumReleaseByte26[127], 24575);
    EXPECT_EQ (drumReleaseByte27[64], 8192);
    EXPECT_EQ (drumReleaseByte27[127], 1024);
    EXPECT_EQ (drumReleaseModifier (64, 64), 32768) << "neutral";
}

TEST (ToneGenTables, ScaleTuningPresetOneIsPythagoreanAndRootsMoveThePattern)
{
    const uint8_t pythagorean[] = { 58, 72, 62, 52, 66, 56, 70, 60, 74, 64, 54, 68 };
    for (size_t pc = 0; pc < 12; ++pc)
    {
        EXPECT_EQ (scaleTuningPresets[0][0][pc], pythagorean[pc]) << pc;
        // Root 5 shifts the pattern by five pitch classes: the value for class pc under root 0
        // appears at class pc + 5 under root 5.
        EXPECT_EQ (scaleTuningPresets[0][5][(pc + 5) % 12], pythagorean[pc]) << pc;
    }
    for (const auto& preset : scaleTuningPresets)
        for (const auto& root : preset)
            for (const auto entry : root)
                EXPECT_TRUE (entry >= 30 && entry <= 98) << "within 34 cents";
}
