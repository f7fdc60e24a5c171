// The control rate on small crafted voices: envelopes against their segment
// arithmetic, LFO delays and fades, start delays and the choke rule, the
// one-shot stop and the end of a voice, and what is heard in the render:
// envelope levels per tick, vibrato, portamento, the sustain pedal and brightness.
#include "voice/model/ElementParameters.h"
#include "voice/preview/ToneGenSplits.h"
#include "voice/preview/ToneGenTables.h"
#include "voice/preview/ToneGenerator.h"

#include "PreviewTestSupport.h"
#include "Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace previewtest;

namespace
{
constexpr int tick = ToneGenerator::tickFrames;
constexpr size_t ampEnvelope = 2;

// A looped 16-bit element over the whole 2,000-sample pool: full level,
// neutral key and velocity settings, the one-pole filter fully open, an
// amplitude envelope and nothing else.
ElementParameters body()
{
    ElementParameters e;
    e.setDefaults();
    auto* b = e.bytes();
    b[0] = 0x04;     // amplitude envelope only
    b[1] = 0x80 | 7; // loop on; type 7: inverted cutoff, so 32,767 opens the one-pole filter
    b[2] = 0x40;     // 16-bit samples
    b[3] = 0;
    std::memset (b + 36, 0, 20);
    e.waveAddress.endOffset.set (2000 * 2);
    b[55] = 127;
    for (int i : { 56, 58, 59, 73, 74, 75, 108, 109, 110, 111, 113, 114, 115, 138, 140, 141 })
        b[i] = 0;
    b[57] = 127;
    for (int i : { 64, 66, 68, 70 })
        b[i] = 0x80; // fades and thresholds off
    b[72] = 64;
    b[76] = b[77] = 127;
    b[104] = 64; // pitch: refer 64, sensitivity 128 (note 64 plays the pool at its own rate)
    b[105] = 64;
    for (int env = 0; env < 4; ++env)
    {
        auto* block = b + 144 + 16 * env;
        block[0] = 0; // no velocity-to-rate
        block[1] = 0; // no segment scaled by velocity
        block[3] = 0; // no key-to-rate
    }
    return e;
}

// Segment words of an envelope: level (signed byte), time, marker.
struct Segment
{
    int level = 0, time = 0;
    bool marked = false;
};

void setSegments (ElementParameters& e, int envelope, const std::array<Segment, 5>& segments)
{
    auto* words = e.bytes() + 144 + 16 * envelope + 4;
    for (size_t s = 0; s < 5; ++s)
    {
        words[2 * s] = uint8_t (segments[s].level);
        words[2 * s + 1] = uint8_t ((segments[s].time & 0x7F) | (segments[s].marked ? 0x80 : 0));
    }
}

// One split per element, each over every key and velocity.
std::vector<uint8_t> image (const std::vector<ElementParameters>& bodies)
{
    std::vector<uint8_t> out (bodies.size() * 8);
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const uint32_t range = 127u << 16 | 127u << 24 | (i + 1 == bodies.size() ? lastHeadBit : 0);
        const uint32_t words = uint32_t (out.size() / 4);
        std::vector<uint8_t> packed ((size_t) packedElementSize (bodies[i]));
        packElementParameters (packed.data(), bodies[i]);
        out.insert (out.end(), packed.begin(), packed.end());
        for (int b = 0; b < 4; ++b)
        {
            out[i * 8 + (size_t) b] = uint8_t (range >> (8 * b));
            out[i * 8 + 4 + (size_t) b] = uint8_t (words >> (8 * b));
        }
    }
    return out;
}

// 20 periods of 100 samples: note 64 sounds at 441 Hz.
constexpr double poolHz = 441.0;

class ControlRate : public ::testing::Test
{
public: // the table's cases drive the fixture from outside
    ControlRate() { usePool (sineBytes (100, 20)); }

    void usePool (std::vector<uint8_t> bytes)
    {
        pool = std::move (bytes);
        g->setSamplePool (pool.data(), pool.size());
    }
    void play (const std::vector<ElementParameters>& bodies, int note = 64, int velocity = 100)
    {
        voiceImage = image (bodies);
        g->toneGenReset();
        g->setParameterImage (voiceImage.data(), voiceImage.size());
        g->toneGenNoteOnOff (note, velocity);
    }
    // Renders whole ticks (one control update each) and returns the left side.
    std::vector<float> render (int ticks)
    {
        std::vector<float> l ((size_t) (ticks * tick)), r (l.size());
        for (int t = 0; t < ticks; ++t)
            g->renderFrames (tick, l.data() + t * tick, r.data() + t * tick);
        return l;
    }
    static float peak (const std::vector<float>& signal, size_t from = 0)
    {
        float p = 0;
        for (size_t i = from; i < signal.size(); ++i)
            p = std::max (p, std::abs (signal[i]));
        return p;
    }
    // The level register a value of the amplitude envelope gives at neutral controllers.
    int levelFor (int value, int voice = 0) const
    {
        const int64_t element = g->voices[(size_t) voice].amp[0].level;
        return int (int64_t (g->parts[0].volumeGain) * (element * value / 32768) / 32768);
    }

    std::unique_ptr<ToneGenerator> g = std::make_unique<ToneGenerator>();
    std::vector<uint8_t> voiceImage, pool;
};
} // namespace

// --- The update's cases ---------------------------------------------------------------------------

struct UpdateCase
{
    const char* name;
    std::function<void (ControlRate&, ToneGenerator&)> run;
};

void PrintTo (const UpdateCase& c, std::ostream* os) { *os << c.name; }

class UpdateCases : public ControlRate, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P (UpdateCases, Hold) { GetParam().run (*this, *g); }

INSTANTIATE_TEST_SUITE_P (
    ControlRate, UpdateCases,
    ::testing::Values (
        UpdateCase { "no_amplitude_envelope_finishes_then_frees",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         e.bytes()[0] = 0;
                         t.play ({ e });
                         ASSERT_NE (g.voices[0].state, 0u);
                         g.toneGenControlRateUpdate (1);
                         EXPECT_NE (g.voices[0].state, 0u) << "marked finished, still allocated";
                         EXPECT_EQ (g.registers (0).levelTarget, 0);
                         g.toneGenControlRateUpdate (1);
                         EXPECT_EQ (g.voices[0].state, 0u);
                         EXPECT_FALSE (g.registers (0).isOn());
                     } },
        UpdateCase { "lfo_delay_3_leaves_it_under_4_ticks_5_does_not",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         e.bytes()[0] |= 0x10;  // pitch LFO
                         e.bytes()[208] = 0;    // sine, no fades
                         e.bytes()[209] = 40;   // speed
                         e.bytes()[212] = 1;    // a delay, so that it starts pending
                         t.play ({ e });
                         auto& lfo = g.voices[0].lfo[0];
                         ASSERT_NE (lfo.flags & 0x80, 0u);
                         EXPECT_EQ (lfo.amplitude, 0);
                         lfo.timers = (lfo.timers & ~0x1FFu) | 3;
                         g.toneGenControlRateUpdate (4);
                         EXPECT_EQ (lfo.flags & 0x80, 0u) << "the delay ended";
                         EXPECT_EQ (lfo.amplitude, 32767);
                         EXPECT_EQ (lfo.phase, uint16_t (40 * 128 * 4));

                         t.play ({ e });
                         auto& later = g.voices[0].lfo[0];
                         later.timers = (later.timers & ~0x1FFu) | 5;
                         g.toneGenControlRateUpdate (4);
                         EXPECT_NE (later.flags & 0x80, 0u);
                         EXPECT_EQ (later.timers & 0x1FF, 1u);
                         EXPECT_EQ (later.phase, 0) << "nothing moves while delayed";
                     } },
        UpdateCase { "time_0_with_neutral_factors_runs_at_rate_index_1",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         setSegments (e, 2, { Segment { 0, 0 }, { 127, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } });
                         t.play ({ e });
                         const auto& eg = g.voices[0].eg[ampEnvelope];
                         EXPECT_EQ (eg.rate, 1) << "holds one update";
                         EXPECT_EQ (eg.value, 0);
                         g.toneGenControlRateUpdate (1);
                         EXPECT_EQ (eg.value, ToneGenTables::attackIncrements[1]);
                         g.toneGenControlRateUpdate (1);
                         // 127 reached, segment 2 (to 0) starts and falls by factor 1 at once.
                         EXPECT_EQ (eg.value, 127 * 256 * ToneGenTables::decayFactors[1] / 32768);
                     } },
        UpdateCase { "zero_ticks_change_nothing",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         e.bytes()[0] |= 0x10;
                         e.bytes()[111] = 20;
                         t.play ({ e });
                         g.parts[0].modDest[pitchTarget].lfoDepth = 1000;
                         g.toneGenControlRateUpdate (1);
                         const auto random = g.randomValue;
                         const auto phase = g.modulationLfoPhase;
                         const auto ticks = g.getTicksRun();
                         const auto voice = g.voices[0];
                         const auto mod = g.parts[0].pitchMod;
                         const auto step = g.registers (0).step;
                         g.toneGenControlRateUpdate (0);
                         EXPECT_EQ (g.randomValue, random);
                         EXPECT_EQ (g.modulationLfoPhase, phase);
                         EXPECT_EQ (g.getTicksRun(), ticks);
                         EXPECT_EQ (g.parts[0].pitchMod, mod);
                         EXPECT_EQ (g.registers (0).step, step);
                         EXPECT_EQ (g.voices[0].eg[ampEnvelope].value, voice.eg[ampEnvelope].value);
                         EXPECT_EQ (g.voices[0].eg[ampEnvelope].rate, voice.eg[ampEnvelope].rate);
                         EXPECT_EQ (g.voices[0].lfo[0].phase, voice.lfo[0].phase);
                         g.toneGenControlRateUpdate (1);
                         EXPECT_EQ (g.randomValue, random + (0x1279u << 16));
                     } },
        UpdateCase { "a_pitch_above_53503_uses_the_last_two_steps",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         const int16_t offset = 60000 - 127 * 256; // note 127 lands on pitch 60,000
                         e.bytes()[108] = uint8_t (offset & 0xFF);
                         e.bytes()[109] = uint8_t (offset >> 8);
                         t.play ({ e }, 127);
                         g.toneGenControlRateUpdate (1);
                         const auto& steps = ToneGenTables::stepTable;
                         const int64_t expected = steps[208] + (int64_t (steps[209]) - steps[208]) * (60000 & 0xFF) / 256;
                         EXPECT_EQ (g.voices[0].lastStep, 60000);
                         EXPECT_EQ (g.registers (0).step, uint32_t (expected));
                     } }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- The falling factor -----------------------------------------------------------------------------

TEST (FallingFactor, StaysWithinOnePerTickOfTheExactPowerForEveryDecayEntry)
{
    for (const int rate : ToneGenTables::decayFactors)
        for (int n = 1; n <= 6; ++n)
        {
            unsigned __int128 power = 1, divisor = 1;
            for (int i = 0; i < n; ++i)
                power *= unsigned (rate);
            for (int i = 1; i < n; ++i)
                divisor *= 32768u;
            const auto exact = int64_t (power / divisor);
            const int64_t f = ToneGenerator::fallingFactor (rate, n);
            EXPECT_LE (f, exact) << rate << " over " << n;
            EXPECT_LE (exact - f, n) << rate << " over " << n;
        }
    EXPECT_EQ (ToneGenerator::fallingFactor (32766, 1), 32766);
}

// --- Envelopes --------------------------------------------------------------------------------------

namespace
{
// The amplitude envelope's arithmetic at neutral rate factors, written out:
// a rising segment adds its increment, a falling one keeps rate/32,768 of its
// distance; a completed segment hands over and the next moves in the same update.
struct EnvelopeModel
{
    struct Stage
    {
        int target, index;
    };
    std::vector<Stage> stages; // after the hold
    int value = 0, stage = -1, holdLeft = 1;

    void step()
    {
        if (stage < 0)
        {
            if (--holdLeft > 0)
                return;
            stage = 0;
        }
        for (;;)
        {
            const auto [target, index] = stages[(size_t) stage];
            if (value == target)
                return; // sustained or ended
            if (target > value)
                value = std::min (target, value + ToneGenTables::attackIncrements[(size_t) index]);
            else
                value = target != 0 || value - target > 1 ? target + (value - target) * ToneGenTables::decayFactors[(size_t) index] / 32768
                                                          : 0;
            if (value != target || stage + 1 >= int (stages.size()))
                return;
            ++stage;
        }
    }
};
} // namespace

TEST_F (ControlRate, AmplitudeLevelsPerTickFollowTheSegmentsThroughAttackDecaySustainAndRelease)
{
    auto e = body();
    setSegments (e, 2, { Segment { 0, 0 }, { 127, 20 }, { 80, 10 }, { 64, 12 }, { 0, 15 } });
    play ({ e });
    EnvelopeModel model;
    model.stages = { { 127 * 256, 20 }, { 80 * 256, 10 }, { 64 * 256, 12 } };
    const auto& eg = g->voices[0].eg[ampEnvelope];

    // The sound's loudness against the level, once steady.
    std::vector<std::pair<float, int>> heard;
    for (int t = 0; t < 120; ++t)
    {
        const auto block = render (1);
        model.step();
        ASSERT_EQ (eg.value, model.value) << "tick " << t;
        ASSERT_EQ (g->registers (0).level, levelFor (model.value)) << "tick " << t;
        heard.emplace_back (peak (block, 412), levelFor (model.value));
    }
    EXPECT_EQ (model.stage, 2);
    EXPECT_EQ (eg.value, 64 * 256) << "sustaining";
    EXPECT_EQ (eg.flags & 0x4, 0u) << "the envelope stopped at its sustain end";
    for (const auto& [loudness, level] : heard)
        if (level > 2000)
            EXPECT_NEAR (loudness / float (level), heard.back().first / float (heard.back().second), 0.02f * loudness / float (level));

    g->toneGenNoteOnOff (64, 0);
    EXPECT_TRUE (g->registers (0).isOn()) << "the release sounds";
    model.stages.push_back ({ 0, 15 });
    model.stage = 3;
    int ticks = 0;
    while (model.value != 0 && ticks < 200)
    {
        render (1);
        model.step();
        ++ticks;
        ASSERT_EQ (eg.value, model.value) << "release tick " << ticks;
        ASSERT_EQ (g->registers (0).level, levelFor (model.value));
    }
    EXPECT_GT (ticks, 10);
    EXPECT_NE (g->voices[0].state, 0u) << "finished at 0, freed at the next update";
    render (1);
    EXPECT_EQ (g->voices[0].state, 0u);
    EXPECT_EQ (peak (render (2)), 0.0f);
}
