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
// Frames per control update; render() always hands the generator whole multiples of it, so each
// render call of n ticks runs exactly n updates.
constexpr int tick = ToneGenerator::tickFrames;
// The amplitude envelope's index in a voice's eg array; the pitch envelope is eg[0] and the filter
// envelope eg[1], and each envelope's parameter block sits at element byte 144 + 16 x index, which
// puts this one at 176.
constexpr size_t ampEnvelope = 2;

// A looped 16-bit element over the whole 2,000-sample pool: full level,
// neutral key and velocity settings, the one-pole filter fully open, an
// amplitude envelope and nothing else.
ElementParameters body()
{
    ElementParameters e;
    // Defaults first, so every byte not overwritten below keeps its default value.
    e.setDefaults();
    auto* b = e.bytes();
    b[0] = 0x04;     // amplitude envelope only
    b[1] = 0x80 | 7; // loop on; type 7: inverted cutoff, so 32,767 opens the one-pole filter
    b[2] = 0x40;     // 16-bit samples
    b[3] = 0;
    // Bytes 36 to 55 start from zero before byte 55 gets its own value.
    std::memset (b + 36, 0, 20);
    // The end offset is in bytes: 2,000 16-bit samples, the whole pool the fixture's constructor
    // loads.
    e.waveAddress.endOffset.set (2000 * 2);
    b[55] = 127;
    // Among these zeroes are the start delay (56), the pitch offset (108, 109) and the pitch LFO
    // depth (111), as the tests that set those bytes show, so a body starts at once, at its note's
    // pitch, without vibrato.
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
        // Each envelope block is 16 bytes; byte 2 is left alone here, and the five segments follow
        // from byte 4, as setSegments writes them.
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
    // Segment s takes bytes 4 + 2s and 5 + 2s of the block: the level as a byte (so -10 becomes
    // 246), then the time's low seven bits with the marker in bit 7; a time above 127 loses its
    // top bits.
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
    // Eight head bytes per element come first, so the first body begins at byte 8 x count; with
    // two elements it starts at word 4 and the second at 4 plus the first body's words.
    std::vector<uint8_t> out (bodies.size() * 8);
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        // The low key field stays 0 and the high fields hold 127, so every note and velocity
        // selects every element; only the last head carries lastHeadBit.
        const uint32_t range = 127u << 16 | 127u << 24 | (i + 1 == bodies.size() ? lastHeadBit : 0);
        // Taken before the insert, so it is the word offset where this body is about to start.
        const uint32_t words = uint32_t (out.size() / 4);
        std::vector<uint8_t> packed ((size_t) packedElementSize (bodies[i]));
        packElementParameters (packed.data(), bodies[i]);
        out.insert (out.end(), packed.begin(), packed.end());
        for (int b = 0; b < 4; ++b)
        {
            // Heads are written little-endian by index; appending bodies never moves the head
            // bytes already reserved at the front.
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
    // 20 periods of 100 samples: 2,000 samples, 4,000 bytes, matching body()'s end offset.
    ControlRate() { usePool (sineBytes (100, 20)); }

    void usePool (std::vector<uint8_t> bytes)
    {
        // The generator keeps only the pointer, so the bytes live in this member; a later usePool
        // replaces them and hands the new pointer over in the same call.
        pool = std::move (bytes);
        g->setSamplePool (pool.data(), pool.size());
    }
    void play (const std::vector<ElementParameters>& bodies, int note = 64, int velocity = 100)
    {
        // voiceImage is a member for the same reason as pool: the generator reads it after play
        // returns.
        voiceImage = image (bodies);
        // The reset comes before the new image and note, so each play starts from a generator
        // without the previous test step's voices.
        g->toneGenReset();
        g->setParameterImage (voiceImage.data(), voiceImage.size());
        g->toneGenNoteOnOff (note, velocity);
    }
    // Renders whole ticks (one control update each) and returns the left side.
    std::vector<float> render (int ticks)
    {
        // The right side is rendered but discarded; the pan the voices get is not checked here.
        std::vector<float> l ((size_t) (ticks * tick)), r (l.size());
        for (int t = 0; t < ticks; ++t)
            g->renderFrames (tick, l.data() + t * tick, r.data() + t * tick);
        return l;
    }
    static float peak (const std::vector<float>& signal, size_t from = 0)
    {
        // Largest absolute sample from index from onward; 0 for an empty range.
        float p = 0;
        for (size_t i = from; i < signal.size(); ++i)
            p = std::max (p, std::abs (signal[i]));
        return p;
    }
    // The level register a value of the amplitude envelope gives at neutral controllers.
    int levelFor (int value, int voice = 0) const
    {
        // Reproduces the generator's arithmetic with its truncations in the same order: element x
        // value / 32,768 first, then x part gain / 32,768, so the result can be compared exactly
        // with the level register.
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
    // Receives the fixture as well as its generator, so a case can play elements and then drive
    // updates directly.
    std::function<void (ControlRate&, ToneGenerator&)> run;
};

// gtest prints a parameter through this, so failures show the case name instead of its bytes.
void PrintTo (const UpdateCase& c, std::ostream* os) { *os << c.name; }

class UpdateCases : public ControlRate, public ::testing::WithParamInterface<UpdateCase>
{
};

// Each case runs its own lambda against a fresh fixture and generator.
TEST_P (UpdateCases, Hold) { GetParam().run (*this, *g); }

INSTANTIATE_TEST_SUITE_P (
    ControlRate, UpdateCases,
    ::testing::Values (
        UpdateCase { "no_amplitude_envelope_finishes_then_frees",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         // Byte 0 selects the units an element runs; clearing it removes the
                         // amplitude envelope as well.
                         e.bytes()[0] = 0;
                         t.play ({ e });
                         ASSERT_NE (g.voices[0].state, 0u);
                         // The first update only marks the voice finished and sets the level
                         // target to 0; freeing waits for the next update.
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
                         // Bit 0x10 of byte 0 turns on the pitch LFO, whose parameter block starts
                         // at byte 208.
                         e.bytes()[0] |= 0x10;  // pitch LFO
                         e.bytes()[208] = 0;    // sine, no fades
                         e.bytes()[209] = 40;   // speed
                         e.bytes()[212] = 1;    // a delay, so that it starts pending
                         t.play ({ e });
                         auto& lfo = g.voices[0].lfo[0];
                         ASSERT_NE (lfo.flags & 0x80, 0u);
                         EXPECT_EQ (lfo.amplitude, 0);
                         // The delay counter is the low nine bits of timers; writing 3 directly
                         // sets the ticks left, whatever the delay byte gave.
                         lfo.timers = (lfo.timers & ~0x1FFu) | 3;
                         // Four ticks in one update exceed the three left: the delay ends, the
                         // amplitude jumps to full because no fade-in is set, and the phase still
                         // advances 40 x 128 for each of the four ticks, 20,480 in all.
                         g.toneGenControlRateUpdate (4);
                         EXPECT_EQ (lfo.flags & 0x80, 0u) << "the delay ended";
                         EXPECT_EQ (lfo.amplitude, 32767);
                         EXPECT_EQ (lfo.phase, uint16_t (40 * 128 * 4));

                         // Playing again resets the generator and restarts voice 0, so the LFO is
                         // taken afresh before its counter is set to 5.
                         t.play ({ e });
                         auto& later = g.voices[0].lfo[0];
                         // Five ticks left against four run: one remains, the pending flag stays
                         // set and the phase stays 0.
                         later.timers = (later.timers & ~0x1FFu) | 5;
                         g.toneGenControlRateUpdate (4);
                         EXPECT_NE (later.flags & 0x80, 0u);
                         EXPECT_EQ (later.timers & 0x1FF, 1u);
                         EXPECT_EQ (later.phase, 0) << "nothing moves while delayed";
                     } },
        UpdateCase { "time_0_with_neutral_factors_runs_at_rate_index_1",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         // Segment 0 (level 0, time 0) is the hold, segment 1 rises to 127 and
                         // segment 2 falls to 0, all at time 0.
                         setSegments (e, 2, { Segment { 0, 0 }, { 127, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } });
                         t.play ({ e });
                         const auto& eg = g.voices[0].eg[ampEnvelope];
                         EXPECT_EQ (eg.rate, 1) << "holds one update";
                         EXPECT_EQ (eg.value, 0);
                         // The hold's single update ends and segment 1 moves in that same update.
                         g.toneGenControlRateUpdate (1);
                         EXPECT_EQ (eg.value, ToneGenTables::attackIncrements[1]);
                         // If this second update brings segment 1 to 127, segment 2 starts and
                         // applies one decay factor before the update ends, as the next
                         // expectation checks.
                         g.toneGenControlRateUpdate (1);
                         // 127 reached, segment 2 (to 0) starts and falls by factor 1 at once.
                         EXPECT_EQ (eg.value, 127 * 256 * ToneGenTables::decayFactors[1] / 32768);
                     } },
        UpdateCase { "zero_ticks_change_nothing",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         e.bytes()[0] |= 0x10;
                         // Byte 111 is the pitch LFO depth, and the part's pitch LFO depth below
                         // gives the part modulation something to move.
                         e.bytes()[111] = 20;
                         t.play ({ e });
                         g.parts[0].modDest[pitchTarget].lfoDepth = 1000;
                         // One update first, so the snapshot is taken from a running voice rather
                         // than from the note-on state.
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
                         // The random value advances by a fixed 0x1279 << 16 per tick, so a
                         // zero-tick update leaving it unchanged shows nothing ran.
                         EXPECT_EQ (g.randomValue, random + (0x1279u << 16));
                     } },
        UpdateCase { "a_pitch_above_53503_uses_the_last_two_steps",
                     [] (ControlRate& t, ToneGenerator& g) {
                         auto e = body();
                         // Pitch is note x 256 plus this signed offset: 127 x 256 = 32,512, and
                         // 60,000 - 32,512 = 27,488 fits the 16-bit field.
                         const int16_t offset = 60000 - 127 * 256; // note 127 lands on pitch 60,000
                         e.bytes()[108] = uint8_t (offset & 0xFF);
                         e.bytes()[109] = uint8_t (offset >> 8);
                         t.play ({ e }, 127);
                         g.toneGenControlRateUpdate (1);
                         const auto& steps = ToneGenTables::stepTable;
                         // Pitches up to 53,503 (209 x 256 - 1) index the table by their high
                         // byte; above that the index stays at 208 and only the low byte
                         // interpolates, here 60,000 & 0xFF = 96, so 96/256 of the way from step
                         // 208 to step 209.
                         const int64_t expected = steps[208] + (int64_t (steps[209]) - steps[208]) * (60000 & 0xFF) / 256;
                         EXPECT_EQ (g.voices[0].lastStep, 60000);
                         EXPECT_EQ (g.registers (0).step, uint32_t (expected));
                     } }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- The falling factor -----------------------------------------------------------------------------

TEST (FallingFactor, StaysWithinOnePerTickOfTheExactPowerForEveryDecayEntry)
{
    // The exact value is rate^n / 32,768^(n - 1); six factors below 32,768 reach about 2^90, hence
    // the 128-bit integers.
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
            // fallingFactor never exceeds the exact power and loses at most one per tick, as if it
            // truncated once per step.
            EXPECT_LE (f, exact) << rate << " over " << n;
            EXPECT_LE (exact - f, n) << rate << " over " << n;
        }
    // Over one tick the factor is the rate itself.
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
    // stage is -1 during the hold; holdLeft 1 stands for a segment 0 of time 0, whose rate index 1
    // holds for a single update.
    std::vector<Stage> stages; // after the hold
    int value = 0, stage = -1, holdLeft = 1;

    void step()
    {
        if (stage < 0)
        {
            // The update that ends the hold also runs the first stage, as the generator does.
            if (--holdLeft > 0)
                return;
            stage = 0;
        }
        for (;;)
        {
            const auto [target, index] = stages[(size_t) stage];
            // A stage already at its target stops the model: the last stage is where the envelope
            // sustains or ends.
            if (value == target)
                return; // sustained or ended
            if (target > value)
                value = std::min (target, value + ToneGenTables::attackIncrements[(size_t) index]);
            else
                value = target != 0 || value - target > 1 ? target + (value - target) * ToneGenTables::decayFactors[(size_t) index] / 32768
                                                          : 0;
            // An unfinished stage, or the last stage, ends the update; a finished stage passes
            // control to the next, which moves in the same update.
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
    // Level 0 hold, attack to 127 at time 20, decay to 80 at time 10, then to 64 at time 12, where
    // it sustains; segment 4 is the release to 0 at time 15.
    setSegments (e, 2, { Segment { 0, 0 }, { 127, 20 }, { 80, 10 }, { 64, 12 }, { 0, 15 } });
    play ({ e });
    EnvelopeModel model;
    // Levels are scaled by 256 because the envelope's value holds the segment level in its high
    // byte, 127 x 256 at the top.
    model.stages = { { 127 * 256, 20 }, { 80 * 256, 10 }, { 64 * 256, 12 } };
    const auto& eg = g->voices[0].eg[ampEnvelope];

    // The sound's loudness against the level, once steady.
    std::vector<std::pair<float, int>> heard;
    for (int t = 0; t < 120; ++t)
    {
        // Rendering one tick runs one update, so the model steps once per block, and value and
        // level register must match it exactly each time.
        const auto block = render (1);
        model.step();
        ASSERT_EQ (eg.value, model.value) << "tick " << t;
        ASSERT_EQ (g->registers (0).level, levelFor (model.value)) << "tick " << t;
        // Loudness is taken only from frame 412 of the tick onward and paired with the level the
        // model predicts for that tick.
        heard.emplace_back (peak (block, 412), levelFor (model.value));
    }
    EXPECT_EQ (model.stage, 2);
    EXPECT_EQ (eg.value, 64 * 256) << "sustaining";
    EXPECT_EQ (eg.flags & 0x4, 0u) << "the envelope stopped at its sustain end";
    // Loudness must be proportional to level: each tick's loudness/level ratio stays within 2% of
    // the sustain's ratio, checked only where the level exceeds 2,000.
    for (const auto& [loudness, level] : heard)
        if (level > 2000)
            EXPECT_NEAR (loudness / float (level), heard.back().first / float (heard.back().second), 0.02f * loudness / float (level));

    // A note-on with velocity 0 releases the note.
    g->toneGenNoteOnOff (64, 0);
    EXPECT_TRUE (g->registers (0).isOn()) << "the release sounds";
    model.stages.push_back ({ 0, 15 });
    // Stages 0 to 2 were played; the release is stage 3, so the model jumps straight to it, as the
    // envelope does on release.
    model.stage = 3;
    int ticks = 0;
    // The 200-tick cap keeps a release that never reaches 0 from looping forever; the assertions
    // then fail on the values.
    while (model.value != 0 && ticks < 200)
    {
        render (1);
        model.step();
        ++ticks;
        ASSERT_EQ (eg.value, model.value) << "release tick " << ticks;
        ASSERT_EQ (g->registers (0).level, levelFor (model.value));
    }
    EXPECT_GT (ticks, 10);
    // As in the case without an amplitude envelope: reaching 0 marks the voice finished, and the
    // following update frees it.
    EXPECT_NE (g->voices[0].state, 0u) << "finished at 0, freed at the next update";
    render (1);
    EXPECT_EQ (g->voices[0].state, 0u);
    EXPECT_EQ (peak (render (2)), 0.0f);
}

TEST_F (ControlRate, TheDamperLengthensTheReleaseAndOnlyFlaggedPitchAndFilterEnvelopesRelease)
{
    auto e = body();
    // Bits 0x01 and 0x02 of byte 0 add the pitch and filter envelopes to the amplitude envelope
    // already selected by body().
    e.bytes()[0] |= 0x01 | 0x02; // pitch and filter envelopes too
    for (int env : { 0, 1, 2 })
        setSegments (e, env, { Segment { 127, 0 }, { 127, 0 }, { 127, 0 }, { 127, 0 }, { 0, 20 } });
    // Bit 7 of envelope block byte 1 is the release flag; the filter envelope's byte stays 0, and
    // the amplitude envelope releases regardless, as its own check below shows.
    e.bytes()[144 + 1] = 0x80; // the pitch envelope releases, the filter envelope does not
    const auto releaseTicks = [&] (int damper) {
        play ({ e });
        // The damper level is written after play, whose reset would otherwise come after it, and
        // before the note-off that reads it.
        g->parts[0].damperLevel = uint8_t (damper);
        render (4);
        g->toneGenNoteOnOff (64, 0);
        EXPECT_NE (g->voices[0].eg[0].flags & 0x8000, 0u) << "pitch envelope in its release";
        EXPECT_EQ (g->voices[0].eg[1].flags & 0x8000, 0u) << "filter envelope without a release flag";
        EXPECT_NE (g->voices[0].eg[ampEnvelope].flags & 0x8000, 0u);
        int ticks = 0;
        // Counts updates from note-off until the voice is freed, capped at 1,000 so a stuck voice
        // fails the comparison instead of hanging.
        while (g->voices[0].state != 0 && ticks < 1000)
        {
            render (1);
            ++ticks;
        }
        return ticks;
    };
    const int plain = releaseTicks (0);
    const int damped = releaseTicks (126);
    EXPECT_GT (plain, 5);
    EXPECT_GT (damped, 2 * plain) << "time 20 lengthened by (127 - 20) x 126 / 128";
    // With the damper's range ending at note 63, note 64 falls outside it, so damper level 126 no
    // longer lengthens its release.
    g->parts[0].damperMaxNote = 63;
    EXPECT_EQ (releaseTicks (126), plain) << "notes above the damper's range keep their time";
}

// --- Start delays and ends --------------------------------------------------------------------------

struct DelayCase
{
    const char* name;
    // The low seven bits are the delay in ticks; bit 7 marks a plain delay that chokes nothing, as
    // the last case shows.
    uint8_t delayByte; // element byte 56 of the delayed element
    uint8_t foot;      // controller 4
    bool delayedSounds, firstDamped;
};

void PrintTo (const DelayCase& c, std::ostream* os) { *os << c.name; }

class StartDelays : public ControlRate, public ::testing::WithParamInterface<DelayCase>
{
};

TEST_P (StartDelays, SwitchOnAfterTheirTicksUnderTheChokeRule)
{
    const auto& c = GetParam();
    auto delayed = body();
    delayed.bytes()[56] = c.delayByte;
    // Element 0 sounds at once; element 1 waits out its three ticks on a second voice.
    play ({ body(), delayed });
    ASSERT_TRUE (g->registers (0).isOn());
    EXPECT_FALSE (g->registers (1).isOn()) << "starts silent";
    // The foot controller is set after play and before any update, so the choke decision at the
    // delay's end reads it.
    g->parts[0].footValue = c.foot;
    g->toneGenControlRateUpdate (2);
    EXPECT_FALSE (g->registers (1).isOn()) << "3 ticks exceed 2";
    // Three ticks less the two run leave one.
    EXPECT_EQ (g->voices[1].startDelay & 0x7F, 1);
    // Two more ticks end the delay, and the choke rule decides whether the delayed voice sounds
    // and whether it damps voice 0.
    g->toneGenControlRateUpdate (2);
    EXPECT_EQ (g->registers (1).isOn(), c.delayedSounds);
    EXPECT_EQ (g->voices[1].state != 0, c.delayedSounds);
    // Damping shows as both voiceReleased and voiceKeyHeld set on the first voice.
    EXPECT_EQ ((g->voices[0].state & (voiceReleased | voiceKeyHeld)) == (voiceReleased | voiceKeyHeld), c.firstDamped);
    g->toneGenControlRateUpdate (1);
    EXPECT_EQ (g->voices[0].state != 0, ! c.firstDamped) << "a damped voice ends at the next update";
}

INSTANTIATE_TEST_SUITE_P (ControlRate, StartDelays,
                          ::testing::Values (DelayCase { "choke_damps_the_note", 3, 0, true, true },
                                             DelayCase { "choke_with_the_foot_down_frees_itself", 3, 64, false, false },
                                             DelayCase { "plain_delay_damps_nothing", 0x80 | 3, 127, true, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Delay 10 with bit 7 clear: a note-off before the delay ends frees the voice inside the note-off
// call, with no update run.
TEST_F (ControlRate, ANoteReleasedDuringItsDelayIsFreedAtOnce)
{
    auto delayed = body();
    delayed.bytes()[56] = 10;
    play ({ delayed });
    g->toneGenNoteOnOff (64, 0);
    EXPECT_EQ (g->voices[0].state, 0u);
}

TEST_F (ControlRate, AOneShotEndsAtTheFirstUpdateThatFindsItPastItsLoopStart)
{
    auto e = body();
    // Bit 7 cleared turns the loop off, leaving filter type 7 so the filter stays open.
    e.bytes()[1] = 7; // one-shot
    e.waveAddress.startOffset.set (500 * 2);
    e.waveAddress.endOffset.set (510 * 2);
    play ({ e });
    // Loop start lands 16 samples before the end: 510 gives 494, in sixteenths of a sample as the
    // registers count, already behind the start at 500, so the first update ends it.
    EXPECT_EQ (g->registers (0).loopStart, uint64_t (494) * 16);
    render (1);
    EXPECT_EQ (g->voices[0].state, 0u);

    // A longer one plays on until its position reaches the loop start.
    e.waveAddress.endOffset.set (1900 * 2);
    play ({ e });
    render (1);
    EXPECT_NE (g->voices[0].state, 0u);
    render (4);
    EXPECT_EQ (g->voices[0].state, 0u) << "1,384 samples at one per frame";
}

// --- LFOs -------------------------------------------------------------------------------------------

TEST_F (ControlRate, AnLfoFadesInAfterItsDelayAndFadesOutAfterItsOwn)
{
    auto e = body();
    e.bytes()[0] |= 0x10;
    // The pitch LFO's block: byte 0 is its flags, 1 its speed, 4 its delay, 5 and 6 a 16-bit
    // fade-out word, 7 its fade-in rate.
    auto* lfo = e.bytes() + 208;
    lfo[0] = 0x40; // sine, fade-in
    lfo[1] = 10;
    lfo[4] = 1;    // delay: 4 ticks at neutral controller 78
    lfo[7] = 125;  // fade-in: 500 per tick
    play ({ e });
    const auto& state = g->voices[0].lfo[0];
    // The delay byte became a count of four ticks in the timers' low nine bits.
    EXPECT_EQ (state.timers & 0x1FF, 4u);
    g->toneGenControlRateUpdate (3);
    EXPECT_EQ (state.amplitude, 0) << "delayed";
    g->toneGenControlRateUpdate (1);
    // The update that ends the delay also runs one fade-in step, 125 x 4 = 500.
    EXPECT_EQ (state.amplitude, 1 * 125 * 4) << "the delay ends, the fade-in begins";
    for (int t = 0; t < 100; ++t)
        g->toneGenControlRateUpdate (1);
    EXPECT_EQ (state.amplitude, 32767);
    EXPECT_EQ (state.flags & 0x40, 0u) << "fade-in over";

    lfo[0] = 0x10 | 0x20; // fade-out after a delay
    lfo[4] = 0;
    // The fade-out word holds the rate in its low seven bits and the delay in ticks above them:
    // 100 | 6 << 7 = 868.
    const uint16_t fadeOut = uint16_t (100 | 6 << 7); // rate 100, delay 6 ticks
    lfo[5] = uint8_t (fadeOut & 0xFF);
    lfo[6] = uint8_t (fadeOut >> 8);
    play ({ e });
    // Without a fade-in the LFO starts at full amplitude.
    EXPECT_EQ (state.amplitude, 32767);
    g->toneGenControlRateUpdate (5);
    EXPECT_EQ (state.amplitude, 32767) << "within its fade-out delay";
    g->toneGenControlRateUpdate (1);
    // The sixth update leaves the delay and takes one step of 100 x 4 = 400.
    EXPECT_EQ (state.amplitude, 32767 - 400);
    int updates = 1;
    while (state.flags != 0 && updates < 200)
    {
        g->toneGenControlRateUpdate (1);
        ++updates;
    }
    // 81 steps reach 32,767 - 32,400 = 367; the 82nd would go below 0, so it stops the LFO and
    // clears its flags instead.
    EXPECT_EQ (updates, 32767 / 400 + 1) << "stops when the amplitude would go below 0";
    const int16_t last = state.output;
    g->toneGenControlRateUpdate (1);
    EXPECT_EQ (state.output, last) << "a stopped LFO keeps its output";
}

TEST_F (ControlRate, TheModulationLfoMovesEveryPartsOffsetsThatHaveADepth)
{
    // Only part 3 gets a filter depth, and only for the filter target, so only that offset may
    // move.
    g->parts[3].modDest[filterTarget].base = 100;
    g->parts[3].modDest[filterTarget].lfoDepth = 16384;
    // Two updates move the shared modulation LFO phase by 3,328 each, to 6,656, whose high byte 26
    // picks the sine value.
    g->toneGenControlRateUpdate (2);
    const int sine = ToneGenTables::lfoWaveValue (0, (3328 * 2 & 0xFFFF) >> 8);
    // The offset is its base plus the sine scaled by depth/32,768, here one half.
    EXPECT_EQ (g->parts[3].filterMod, 100 + sine * 16384 / 32768);
    EXPECT_EQ (g->parts[3].pitchMod, 0) << "no depth, no change";
    EXPECT_EQ (g->parts[4].filterMod, 0);
}

// --- Heard in the render -----------------------------------------------------------------------------

namespace
{
// Peak frequencies of successive windows of 4,096 frames.
std::vector<double> peakTrack (const std::vector<float>& signal, size_t hop = 2048)
{
    constexpr size_t n = 4096;
    // Windows of 4,096 frames hop by 2,048, half their length; a signal shorter than one window
    // gives an empty track.
    std::vector<double> track;
    for (size_t at = 0; at + n <= signal.size(); at += hop)
        track.push_back (spectrum::peakFrequency (std::vector<float> (signal.begin() + (long) at, signal.begin() + (long) (at + n)),
                                                  44100, n));
    return track;
}

double spreadCents (const std::vector<double>& track)
{
    // The highest peak over the lowest in cents, so the result is never negative.
    const auto [low, high] = std::minmax_element (track.begin(), track.end());
    return spectrum::cents (*high, *low);
}
} // namespace

TEST_F (ControlRate, VibratoDepthMakesThePeakSwing)
{
    auto e = body();
    e.bytes()[0] |= 0x10; // pitch LFO
    e.bytes()[208] = 0;   // sine
    e.bytes()[209] = 24;  // about 4 Hz
    e.bytes()[212] = 0;
    e.bytes()[111] = 40;  // depth
    const auto spreadAt = [&] (int vibratoDepth) {
        // The part's vibrato depth controller is written before play and read while the voice
        // renders.
        g->parts[0].vibratoDepth = uint8_t (vibratoDepth);
        play ({ e });
        // The peak track of the rendered ticks gives the vibrato's swing as the spread of its
        // peaks.
        return spreadCents (peakTrack (render (172)));
    };
    EXPECT_LT (spreadAt (0), 3.0) << "controller 77 at 0: no vibrato";
    const double neutral = spreadAt (64);
    EXPECT_GT (neutral, 100.0);
    EXPECT_GT (spreadAt (127), 1.5 * neutral);
}

TEST_F (ControlRate, PortamentoGlidesFromTheSourcePitch)
{
    // Portamento at speed 8 moves the pitch 8 per update, as the expectations below check.
    g->parts[0].mode |= portamentoMode;
    g->parts[0].portamentoSpeed = 8;
    play ({ body() }, 52);
    // Note 52 is still held when 64 arrives, which makes it the glide's source.
    g->toneGenNoteOnOff (64, 100); // 52 is the source
    // activeTail is the voice started last, the one for note 64.
    const int v = int (g->voiceList.activeTail);
    auto& pitch = g->voices[(size_t) v].pitch[0];
    ASSERT_EQ (pitch.target, 64 * 256);
    // The glide's start is set by hand to the source note's pitch, 52 x 256.
    pitch.current = 52 * 256; // where the element start sets out from the source note
    g->toneGenNoteOnOff (52, 0);
    render (40);              // the source note's release ends

    std::vector<int> pitches;
    for (int t = 0; t < 400; ++t)
    {
        render (1);
        pitches.push_back (g->voices[(size_t) v].lastStep);
    }
    // The 40 rendered updates plus this one are 41 steps of 8 above the source pitch.
    EXPECT_EQ (pitches.front(), 52 * 256 + 41 * 8) << "one speed step per update";
    for (size_t i = 1; i < pitches.size(); ++i)
        ASSERT_EQ (pitches[i], std::min (pitches[i - 1] + 8, 64 * 256)) << i;
    EXPECT_EQ (pitches.back(), 64 * 256);

    // Heard: from the octave below up to the pool's own pitch.
    play ({ body() }, 52);
    g->toneGenNoteOnOff (64, 100);
    g->voices[(size_t) g->voiceList.activeTail].pitch[0].current = 52 * 256;
    g->toneGenNoteOnOff (52, 0);
    const auto track = peakTrack (render (430));
    // Note 52 plays the pool an octave down, at 220.5 Hz; the first window already catches some of
    // the glide, hence the 40-cent margin.
    EXPECT_NEAR (spectrum::cents (track.front(), poolHz / 2), 0.0, 40.0);
    EXPECT_NEAR (spectrum::cents (track.back(), poolHz), 0.0, 3.0);
    // The peaks must not fall anywhere between the first four windows and the last eight.
    EXPECT_TRUE (std::is_sorted (track.begin() + 4, track.end() - 8)) << "rising all the way";
}

TEST_F (ControlRate, TheSustainPedalKeepsAReleasedNoteSounding)
{
    // Renders four ticks and measures only the last, so a level still moving within the earlier
    // ticks does not count.
    const auto tail = [this] { return peak (render (4), 3 * tick); };
    play ({ body() });
    render (8);
    const float held = tail();
    ASSERT_GT (held, 0.0f);

    // The pedal goes down on part 0 before the note-off, so the release is held rather than
    // started.
    g->toneGenSustain (0, 127);
    g->toneGenNoteOnOff (64, 0);
    render (200);
    EXPECT_NEAR (tail(), held, 0.01f * held) << "two seconds later, as loud";
    // Lifting the pedal releases the held note; within 100 ticks it has ended and been freed.
    g->toneGenSustain (0, 0);
    render (100);
    EXPECT_EQ (g->voices[0].state, 0u) << "the pedal went up: released and ended";
    EXPECT_EQ (tail(), 0.0f);

    // The same note without the pedal: 100 ticks after note-off it is silent, so the pedal alone
    // kept the first one sounding.
    play ({ body() });
    render (8);
    g->toneGenNoteOnOff (64, 0);
    render (100);
    EXPECT_EQ (tail(), 0.0f) << "without the pedal";
}

TEST_F (ControlRate, ALowerBrightnessLowersTheEnergyAboveTheCutoff)
{
    // A saw of 100 samples: every harmonic of 441 Hz.
    std::vector<uint8_t> saw (4000);
    for (int i = 0; i < 2000; ++i)
    {
        // Rises by 300 per sample from -15,000 to 14,700 and jumps back every 100 samples.
        const auto s = int16_t ((i % 100) * 300 - 15000);
        std::memcpy (saw.data() + 2 * i, &s, 2);
    }
    usePool (saw);
    auto e = body();
    // Loop on, filter type 0, so the cutoff is no longer inverted and really limits the sound.
    e.bytes()[1] = 0x80;  // type 0: the state-variable low-pass
    // The cutoff is a little-endian 16-bit field: 0x0FA0 is 4,000.
    e.bytes()[128] = 0xA0; // cutoff 4,000
    e.bytes()[129] = 0x0F;
    const auto energyAbove = [] (const std::vector<float>& signal, double hz) {
        const auto m = spectrum::magnitudes (signal, 8192);
        double sum = 0;
        // Sums squared magnitudes from the bin at hz: 1,500 x 8,192 / 44,100 gives bin 278, up to
        // half the sample rate.
        for (size_t k = size_t (hz * 8192 / 44100); k < m.size(); ++k)
            sum += m[k] * m[k];
        return sum;
    };
    play ({ e });
    // Ten ticks first, so the comparison starts from a sounding, steady voice.
    render (10);
    const double open = energyAbove (render (20), 1500);
    g->parts[0].brightness = 32; // the cutoff falls to a quarter from the next update on
    // Two ticks let the new brightness reach the cutoff before the next measure.
    render (2);
    const double darker = energyAbove (render (20), 1500);
    EXPECT_LT (darker, 0.25 * open);
    g->parts[0].brightness = 127;
    render (2);
    EXPECT_GT (energyAbove (render (20), 1500), open) << "a higher brightness opens it";
    // At brightness 127 the cutoff is the base times the table's square / 16,384.
    EXPECT_EQ (g->voices[0].lastCutoff, 4000 * ToneGenTables::brightnessSquares[127] / 16384);
}

// --- Envelope start ---------------------------------------------------------------------------------

struct EnvelopeStartCase
{
    const char* name;
    std::array<Segment, 5> segments;
    // The three bytes written to the amplitude envelope block's bytes 0, 1 and 3:
    // velocity-to-rate, the mask of segments it scales (one bit per segment), and key-to-rate.
    uint8_t velocityToRate, velocityMask, keyToRate;
    int note, velocity, attackOffset;
    // The amplitude envelope just after the start.
    int keyRate, velocityRate, segment, value, target, rate;
};

void PrintTo (const EnvelopeStartCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeStarts : public ControlRate, public ::testing::WithParamInterface<EnvelopeStartCase>
{
};

TEST_P (EnvelopeStarts, TakeTheirFirstSegmentRateAndValue)
{
    const auto& c = GetParam();
    auto e = body();
    setSegments (e, 2, c.segments);
    // The amplitude envelope's block: 144 + 16 x 2.
    auto* block = e.bytes() + 176;
    block[0] = c.velocityToRate;
    block[1] = c.velocityMask;
    // The key that key-to-rate counts from: note 76 is 16 keys above it.
    block[2] = 60;
    block[3] = c.keyToRate;
    // Attack offset is set before play, since the start computes the first segment's rate once, at
    // note-on.
    g->parts[0].attackOffset = uint8_t (c.attackOffset);
    play ({ e }, c.note, c.velocity);
    const auto& eg = g->voices[0].eg[ampEnvelope];
    EXPECT_EQ (eg.keyRate, c.keyRate);
    EXPECT_EQ (eg.velocityRate, c.velocityRate);
    // Flags bits 11 to 15 hold one bit per segment, set for the segment running.
    EXPECT_EQ (eg.flags & 0xF800, 0x800u << c.segment);
    EXPECT_EQ (eg.value, c.value);
    EXPECT_EQ (eg.target, c.target);
    EXPECT_EQ (eg.rate, c.rate);
}

namespace
{
// Segment 0 is marked and silent, so starts skip it and begin with the attack to 127 at time 20,
// segment 1.
constexpr std::array<Segment, 5> attackOf20 { Segment { 0, 0, true }, { 127, 20 }, { 127, 0 }, { 127, 0 }, { 0, 10 } };
// Shorthand for the increment of rate index k, the rate a rising segment starts with.
int attack (int k) { return ToneGenTables::attackIncrements[(size_t) k]; }
} // namespace

// Columns: name, segments, velocity-to-rate, segment mask, key-to-rate, note, velocity, attack
// offset, then the expected key rate, velocity rate, segment, value, target and rate; an unmarked
// segment 0 with a level holds, as the first case shows.
INSTANTIATE_TEST_SUITE_P (
    ControlRate, EnvelopeStarts,
    ::testing::Values (
        // Segment 0 holds for its rate index in updates.
        EnvelopeStartCase { "hold_for_time_7", { Segment { 50, 7 }, { 127, 20 } }, 0, 0, 0, 64, 100, 64, 64, 64, 0, 50 * 256, 50 * 256, 7 },
        // u = 64 x 16 x 8 / 128 = 64: factor 96; time 20 x 96 / 2 / 32 = rate index 30.
        EnvelopeStartCase { "key_to_rate", attackOf20, 0, 0, 64, 76, 100, 64, 96, 64, 1, 0, 127 * 256, attack (30) },
        // (64 x (32,512 - 16,384) / 16,384 + 128) / 2 = 95; 640 x 95 x 2 / 128 = 950: index 29.
        EnvelopeStartCase { "velocity_to_rate_on_a_scaled_segment", attackOf20, 64, 0x02, 0, 64, 127, 64, 64, 95, 1, 0, 127 * 256, attack (29) },
        EnvelopeStartCase { "velocity_to_rate_on_an_unscaled_segment", attackOf20, 64, 0x04, 0, 64, 127, 64, 64, 95, 1, 0, 127 * 256, attack (20) },
        // Offset 0 shortens 640 to nothing: index 1 starts on its own target.
        EnvelopeStartCase { "attack_offset_0", attackOf20, 0, 0, 0, 64, 100, 0, 64, 64, 1, 127 * 256, 127 * 256, attack (1) },
        // Offset 127: c = 0, x = 3,136, index 98, from 0.
        EnvelopeStartCase { "attack_offset_127", { Segment { 90, 0 }, { 127, 20 } }, 0, 0, 0, 64, 100, 127, 64, 64, 1, 0, 127 * 256, attack (98) },
        // Offset 62: c = 3,424 + 3,424 x 2 / 128 = 3,477, x = 587, index 18, from segment 0's level.
        EnvelopeStartCase { "attack_offset_62_from_segment_0", { Segment { 90, 0 }, { 127, 20 } }, 0, 0, 0, 64, 100, 62, 64, 64, 1, 90 * 256, 127 * 256, attack (18) },
        // Marked segments without a level are passed over; a marked one with a level gets a tick
        // more; segment 3 is taken whatever it holds, its marker cleared (time 9, not 10).
        EnvelopeStartCase { "marked_silent_segments_skipped", { Segment { 0, 0, true }, { 0, 0, true }, { 100, 5, true } }, 0, 0, 0, 64, 100, 64, 64, 64, 2, 0, 100 * 256, attack (6) },
        EnvelopeStartCase { "never_past_segment_3", { Segment { 0, 0, true }, { 0, 0, true }, { 0, 0, true }, { 0, 9, true } }, 0, 0, 0, 64, 100, 64, 64, 64, 3, 0, 0, attack (9) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ControlRate, TheReleaseModifierAndTheDrumEntryCodesShortenTheReleaseAndLowerTheLevel)
{
    auto e = body();
    // Full level until release, then a fall to 0 at time 15, so the first release tick applies the
    // bare decay factor 15.
    setSegments (e, 2, { Segment { 127, 0 }, { 127, 0 }, { 127, 0 }, { 127, 0 }, { 0, 15 } });
    // prepare runs after play, so its settings apply to the voice just started and survive play's
    // reset.
    const auto firstReleaseTick = [&] (auto prepare) {
        play ({ e });
        prepare();
        render (4);
        const int before = g->voices[0].eg[ampEnvelope].value;
        g->toneGenNoteOnOff (64, 0);
        render (1);
        return std::make_pair (before, int (g->voices[0].eg[ampEnvelope].value));
    };
    const int f = ToneGenTables::decayFactors[15];
    const auto [value, plain] = firstReleaseTick ([] {});
    // The target is 0, so one update keeps value x factor / 32,768.
    EXPECT_EQ (plain, value * f / 32768);

    // 65,536 is halved twice to fit 15 bits, the divisor with it: the distance to 32,767 doubles.
    const auto [value2, modified] = firstReleaseTick ([this] { g->voices[0].releaseModifier = 65536; });
    EXPECT_EQ (modified, value2 * (32767 - (32767 - f) * 16384 / 8192) / 32768);

    // A drum-table element of a drum part: level code 3 and release code 4.
    e.bytes()[2] |= 0x08;
    const auto [value3, drum] = firstReleaseTick ([this] {
        g->parts[0].mode |= drumPartMode;
        // Byte 20 of the entry is the level code, byte 21 the release code.
        g->drumEntry (0, 64)[20] = 3;
        g->drumEntry (0, 64)[21] = 4;
    });
    // The decay factor is scaled by 102/128 and then 38/128, truncating after each, before it is
    // applied.
    EXPECT_EQ (drum, value3 * (f * 102 / 128 * 38 / 128) / 32768);
    // Code 3 scales the envelope value by 51/128 before it reaches the level register.
    EXPECT_EQ (g->registers (0).level, levelFor (drum * 51 / 128)) << "the level attenuated by code 3";
}

// --- Pitch and cutoff of a voice ----------------------------------------------------------------------
// Each case sets what feeds the sum on a voice whose pitch and filter units
// are idle (their values stay as set), runs one update and reads the result.

struct SumCase
{
    const char* name;
    // Writes the inputs directly into the voice and its part after play, overriding what the
    // note-on set.
    std::function<void (ToneGenVoice&, ToneGenPart&)> set;
    int expected;
};

void PrintTo (const SumCase& c, std::ostream* os) { *os << c.name; }

class PitchSums : public ControlRate, public ::testing::WithParamInterface<SumCase>
{
};

TEST_P (PitchSums, AddUpFromTheNote)
{
    play ({ body() });
    // Note 64 with the pitch offset 0 starts at 64 x 256 = 16,384.
    ASSERT_EQ (g->voices[0].pitch[0].current, 64 * 256);
    GetParam().set (g->voices[0], g->parts[0]);
    g->toneGenControlRateUpdate (1);
    EXPECT_EQ (g->voices[0].lastStep, GetParam().expected);
    // The step register must be the table step of the same sum.
    EXPECT_EQ (g->registers (0).step, ToneGenerator::stepForPitch (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (
    ControlRate, PitchSums,
    ::testing::Values (
        SumCase { "envelope_half_way_at_depth_3072", [] (ToneGenVoice& v, ToneGenPart&) { v.eg[0].value = 16384; v.pitch[0].envelopeDepth = 3072; }, 16384 + 1536 },
        // 32,767 x 64 x 64 / 16,384 = 8,191; x 12 / 128 = 767.
        SumCase { "lfo_top_at_scaled_depth_64", [] (ToneGenVoice& v, ToneGenPart&) { v.lfo[0].output = 32767; v.pitch[0].scaledLfoDepth = 64; }, 16384 + 767 },
        SumCase { "part_modulation", [] (ToneGenVoice&, ToneGenPart& p) { p.pitchMod = -256; }, 16384 - 256 },
        SumCase { "legato_target_without_portamento", [] (ToneGenVoice&, ToneGenPart& p) { p.portamentoTarget = 512; p.portamentoCurrent = 100; }, 16384 + 512 },
        SumCase { "legato_current_before_its_step_with_portamento",
                  [] (ToneGenVoice&, ToneGenPart& p) {
                      // With portamento the legato offset uses the current value, 100; without it,
                      // the target, as the case before shows.
                      p.mode |= portamentoMode;
                      p.portamentoTarget = 512;
                      p.portamentoCurrent = 100;
                  },
                  16384 + 100 },
        SumCase { "never_below_0", [] (ToneGenVoice& v, ToneGenPart&) { v.pitch[0].offset = -20000; }, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

class CutoffSums : public ControlRate, public ::testing::WithParamInterface<SumCase>
{
};

TEST_P (CutoffSums, FollowEnvelopeOffsetLfoModulationAndBrightness)
{
    play ({ body() });
    // A base cutoff of 10,000 leaves room both ways, 22,767 up to 32,767 and 10,000 down to 0.
    g->voices[0].baseCutoff = 10000;
    // filterWord 0 clears the envelope depth (top byte), the offset (next byte) and the LFO depth
    // (second byte) before a case sets one.
    g->voices[0].filterWord = 0;
    GetParam().set (g->voices[0], g->parts[0]);
    g->toneGenControlRateUpdate (1);
    EXPECT_EQ (g->voices[0].lastCutoff, GetParam().expected);
    // Type 7 inverts the register; the ramp ends on the value.
    EXPECT_EQ (g->registers (0).cutoffTarget, 32767 - GetParam().expected);
}

namespace
{
// Writes a signed depth into the top byte, so -64 becomes 192, leaving the lower 24 bits.
void filterDepth (ToneGenVoice& v, int depth) { v.filterWord = (v.filterWord & 0x00FFFFFF) | uint32_t (uint8_t (depth)) << 24; }
} // namespace

// A positive envelope moves the cutoff toward 32,767 by its share, a negative one toward 0 (10,000
// - 10,000 x 8,192 / 32,768 = 7,500); depth 127 is taken as 128, so a full envelope lands at
// 32,766, one short of the top.
INSTANTIATE_TEST_SUITE_P (
    ControlRate, CutoffSums,
    ::testing::Values (
        // e = 16,384 x 64 / 128 = 8,192; 10,000 + 22,767 x 8,192 / 32,768.
        SumCase { "envelope_up", [] (ToneGenVoice& v, ToneGenPart&) { v.eg[1].value = 16384; filterDepth (v, 64); }, 15691 },
        SumCase { "envelope_down_by_a_negative_depth", [] (ToneGenVoice& v, ToneGenPart&) { v.eg[1].value = 16384; filterDepth (v, -64); }, 7500 },
        SumCase { "depth_127_counts_as_128", [] (ToneGenVoice& v, ToneGenPart&) { v.eg[1].value = 32767; filterDepth (v, 127); }, 32766 },
        SumCase { "offset_minus_10", [] (ToneGenVoice& v, ToneGenPart&) { v.filterWord |= uint32_t (uint8_t (-10)) << 16; }, 7440 },
        // 16,384 x (10,000 x 64 / 128) / 32,768.
        SumCase { "lfo_half_up_at_scaled_depth_64", [] (ToneGenVoice& v, ToneGenPart&) { v.lfo[1].output = 16384; v.filterWord |= 64u << 8; }, 12500 },
        SumCase { "part_modulation_halves_it", [] (ToneGenVoice&, ToneGenPart& p) { p.filterMod = -16384; }, 5000 },
        SumCase { "brightness_8_stops_at_512", [] (ToneGenVoice&, ToneGenPart& p) { p.brightness = 8; }, 512 },
        SumCase { "brightness_8_keeps_a_cutoff_already_below", [] (ToneGenVoice& v, ToneGenPart& p) { v.baseCutoff = 300; p.brightness = 8; }, 300 },
        SumCase { "brightness_127_doubles", [] (ToneGenVoice&, ToneGenPart& p) { p.brightness = 127; }, 10000 * 32767 / 16384 }),
    [] (const auto& info) { return std::string (info.param.name); });
