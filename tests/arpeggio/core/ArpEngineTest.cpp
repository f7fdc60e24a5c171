/*
 * Drives ArpEngine tick by tick through Rig, which turns each tick's output into notes paired with
 * their note-offs, counts note-offs that find no sounding note and keeps the most entries seen in
 * one tick. Parameterised tables check the step clock with swing, the play order of the patterns
 * and octave modes, and nextOctave on its own. Single tests cover rate codes, gates, ties, legato,
 * ratchets, phrases and their trigger keys, latch, key release, velocity modes and reset. The last
 * two fill the output with 128 keys and feed seeded random changes, then check that every note
 * started is ended. FixedTime pins the seconds the engine reads, so random patterns repeat.
 */
#include "arpeggio/core/ArpEngine.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace
{
// The engine reads its seconds from here; the random pattern seeds from them, so two rigs with the
// same value play the same notes.
class FixedTime : public ArpTimeSource
{
public:
    uint32_t seconds = 1'700'000'000;
    uint32_t wholeSeconds() override { return seconds; }
};

// One sounding of a note, opened by a note-on in take and closed by the first matching note-off.
struct Note
{
    int32_t on;
    int32_t off; // -1 while it sounds
    int note;
    int velocity;
};

// The engine clocked tick by tick, as the player clocks it, with every note
// paired with its note-off.
class Rig
{
public:
    // The engine takes the new data over; params() and the tests reach it later through
    // engine.data(). No rate is set, and the tests that set none expect steps 192 ticks apart, the
    // length stepTicks gives for rate code 2.
    explicit Rig (int type = arpUp)
    {
        auto data = std::make_unique<ArpData>();
        data->parameters.type = uint8_t (type);
        engine.setData (std::move (data));
        engine.restartClock();
    }

    ArpParameters& params() { return engine.data()->parameters; }

    // at is raised before each tick, so the ticks run from at + 1 to last: from 0, runTo (999)
    // clocks 1 to 999. A key pressed between two calls counts at at + 1, and on a fresh rig the
    // first step sounds at 1 + 192 = 193.
    void runTo (int32_t last)
    {
        while (at < last)
            take (engine.tick (++at));
    }

    // The key goes in before the next tick, so it counts at that tick.
    void press (int note, int velocity = 100) { engine.pushKey (note, velocity); }
    void release (int note) { engine.pushKey (note, 0); }

    // reset gives one note-off per note, which ends every copy sounding.
    void resetEngine() { take (engine.reset(), true); }

    // The output ends at the first entry whose note has 0xFF in its low byte; reset on an idle
    // engine returns that entry first, read as 0xFFFF by later tests. A velocity above zero opens
    // a note at the current tick; zero closes the earliest sounding note of that pitch, so with 60
    // on since 193 and since 385 the off ends the one from 193. An off that finds nothing counts
    // as stray, and largestTick keeps the most entries any one call gave.
    void take (const ArpEngine::Output& out, bool endsAllCopies = false)
    {
        int count = 0;
        for (const auto& e : out)
        {
            if ((e.note & 0xFF) == 0xFF)
                break;
            ++count;
            if (e.velocity() > 0)
                notes.push_back ({ at, -1, e.note, e.velocity() });
            else
            {
                // The earliest sounding copy of the note ends.
                auto it = std::find_if (notes.begin(), notes.end(), [&] (const Note& n) { return n.note == e.note && n.off < 0; });
                if (it == notes.end())
                    ++strayOffs;
                for (; it != notes.end(); it = std::find_if (it + 1, notes.end(), [&] (const Note& n) { return n.note == e.note && n.off < 0; }))
                {
                    it->off = at;
                    if (!endsAllCopies)
                        break;
                }
            }
        }
        largestTick = std::max (largestTick, count);
    }

    // Pitches and on-ticks come in note-on order, the order take appended them.
    std::vector<int> pitches() const
    {
        std::vector<int> p;
        for (const auto& n : notes)
            p.push_back (n.note);
        return p;
    }

    std::vector<int32_t> onTicks() const
    {
        std::vector<int32_t> t;
        for (const auto& n : notes)
            t.push_back (n.on);
        return t;
    }

    FixedTime time;
    ArpEngine engine { time };
    int32_t at = 0;
    std::vector<Note> notes;
    int strayOffs = 0;
    int largestTick = 0;
};

// The gaps between neighbours: {1192, 1384, 1576} gives {192, 192}; fewer than two ticks give an
// empty list.
std::vector<int32_t> differences (const std::vector<int32_t>& ticks)
{
    std::vector<int32_t> d;
    for (size_t i = 1; i < ticks.size(); ++i)
        d.push_back (ticks[i] - ticks[i - 1]);
    return d;
}

// --- The step clock ------------------------------------------------------------

struct ClockCase
{
    const char* name;
    // rate is the code passed to setRate, swing the value passed to setSwing, firstOn the expected
    // tick of the first note-on and steps the expected gaps after it.
    int rate;
    int swing;
    int32_t firstOn;
    std::vector<int32_t> steps;
};

class ArpClock : public testing::TestWithParam<ClockCase>
{
};

// The key is pressed after tick 999, so it counts at 1000 and every firstOn is measured from
// there: straight quarters start at 1000 + 192 = 1192. With swing the first gap after the key is
// the short one, 96 at 75, followed by the long one.
TEST_P (ArpClock, FirstStepAndStepLengthsAfterAKey)
{
    const auto& c = GetParam();
    Rig rig;
    rig.engine.setRate (c.rate);
    rig.engine.setSwing (c.swing);
    rig.runTo (999);
    rig.press (60);
    rig.runTo (1000 + 6 * 800);
    const auto on = rig.onTicks();
    // At least one more note than gaps is needed, so the slice of d below stays inside it.
    ASSERT_GE (on.size(), c.steps.size() + 1);
    EXPECT_EQ (on[0], c.firstOn);
    const auto d = differences (on);
    EXPECT_EQ (std::vector<int32_t> (d.begin(), d.begin() + long (c.steps.size())), c.steps);
}

// At 60 swing on eighths a pair of 192 ticks splits 115 and 77, 96 plus and minus 19, and the
// first step comes 77 ticks after the key; at 75 on quarters the pair of 384 splits 288 and 96.
// Code 11 gives steps of 32 and code 17 steps of 144.
INSTANTIATE_TEST_SUITE_P (
    Cases, ArpClock,
    testing::Values (ClockCase { "QuarterStraight", 2, 50, 1192, { 192, 192, 192, 192 } },
                     ClockCase { "QuarterSwing75", 2, 75, 1096, { 288, 96, 288, 96 } },
                     ClockCase { "EighthSwing60", 3, 60, 1000 + 96 - 19, { 96 + 19, 96 - 19, 96 + 19 } },
                     ClockCase { "SixteenthTriplet", 11, 50, 1032, { 32, 32, 32 } },
                     ClockCase { "DottedEighth", 17, 50, 1144, { 144, 144 } }),
    [] (const auto& info) { return std::string (info.param.name); });

// setRate also stores the code itself in the parameters. Codes 21 and 23 give the same step
// lengths as 0 and 2.
TEST (ArpEngine, StepRateFromTheCode)
{
    const struct
    {
        int code, ticks;
    } cases[] = { { 0, 768 }, { 2, 192 }, { 4, 48 }, { 6, 12 }, { 9, 128 }, { 10, 64 }, { 11, 32 }, { 16, 288 }, { 21, 768 }, { 23, 192 } };
    Rig rig;
    for (const auto& c : cases)
    {
        rig.engine.setRate (c.code);
        EXPECT_EQ (rig.engine.stepTicks(), c.ticks) << "rate " << c.code;
        EXPECT_EQ (rig.params().rate, c.code);
    }
}

// At quarters, gate 50 makes the first note 96 ticks long; switching to eighths at 203 recomputes
// it against the new step, so it ends at 193 + 48 = 241 rather than 289, and the next step comes
// at 193 + 96 = 289.
TEST (ArpEngine, RateChangeStretchesSoundingNotesAndKeepsTheGrid)
{
    Rig rig;
    rig.params().gate = 50;
    rig.press (60);
    rig.runTo (193 + 10);
    ASSERT_EQ (rig.notes.size(), 1u);
    rig.engine.setRate (3); // eighths: the note of 96 ticks becomes 48
    rig.runTo (400);
    ASSERT_GE (rig.notes.size(), 2u);
    EXPECT_EQ (rig.notes[0].off, 193 + 48);
    EXPECT_EQ (rig.notes[1].on, 193 + 96) << "the next step lies on the new grid from the key";
}

// --- Patterns ------------------------------------------------------------------

struct PatternCase
{
    const char* name;
    // Keys are pressed in the order given; expected is the start of the pitches played, one per
    // step unless the octave mode plays several at once.
    int type;
    int octaveMode;
    int range;
    std::vector<int> keys;
    std::vector<int> expected;
};

class ArpPattern : public testing::TestWithParam<PatternCase>
{
};

TEST_P (ArpPattern, PlaysTheHeldNotesInOrder)
{
    const auto& c = GetParam();
    Rig rig (c.type);
    rig.engine.setOctaveMode (c.octaveMode);
    rig.engine.setOctaveRange (c.range);
    for (int key : c.keys)
        rig.press (key);
    // Running to 1 + 192 * n clocks exactly n steps, the last one at that very tick.
    rig.runTo (1 + 192 * int32_t (c.expected.size()));
    auto played = rig.pitches();
    // Only as many pitches as expected are compared, since the paralled mode plays several per
    // step: 27 notes for the nine steps of its case.
    played.resize (std::min (played.size(), c.expected.size()));
    EXPECT_EQ (played, c.expected);
    EXPECT_EQ (rig.strayOffs, 0);
}

// Keys 64, 60, 67 play in pitch order for Up and Down and in press order for AsPlayed; range 2
// with octave up adds 12 on the second pass: 60, 64, 67, 72, 76, 79. In the last case 110, 122 and
// 134 would sound together, but 134 is above 127 and left out, so each step plays two notes.
INSTANTIATE_TEST_SUITE_P (
    Cases, ArpPattern,
    testing::Values (
        PatternCase { "UpOverTwoOctaves", arpUp, octaveUp, 2, { 64, 60, 67 }, { 60, 64, 67, 72, 76, 79, 60 } },
        PatternCase { "Down", arpDown, octaveUp, 2, { 64, 60, 67 }, { 67, 64, 60, 79, 76, 72, 67 } },
        PatternCase { "AsPlayed", arpAsPlayed, octaveUp, 1, { 64, 60, 67 }, { 64, 60, 67, 64 } },
        PatternCase { "Alt1", arpAlt1, octaveUp, 1, { 64, 60, 67 }, { 60, 64, 67, 67, 64, 60, 60 } },
        PatternCase { "Alt2", arpAlt2, octaveUp, 1, { 64, 60, 67 }, { 60, 64, 67, 64, 60, 64, 67 } },
        PatternCase { "OctaveDown", arpUp, octaveDown, 2, { 60, 64 }, { 60, 64, 48, 52, 60 } },
        PatternCase { "OctaveUpDown", arpUp, octaveUpDown, 3, { 60 }, { 60, 72, 84, 72, 60, 72, 84 } },
        PatternCase { "UpWithOctaveAlt1ReversesAtTheTop", arpUp, octaveAlt1, 2, { 60, 64 },
                      { 60, 64, 72, 76, 76, 72, 64, 60, 60, 64 } },
        PatternCase { "UpWithOctaveAlt2SkipsTheTurningNote", arpUp, octaveAlt2, 2, { 60, 64, 67 },
                      { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64 } },
        PatternCase { "Alt2OneNoteNeverRepeatsAnOctave", arpAlt2, octaveAlt2, 3, { 60 },
                      { 60, 72, 84, 72, 60, 72, 84, 72, 60 } },
        PatternCase { "ParalledPlaysEveryOctaveAtOnce", arpUp, octaveParalled, 3, { 60, 64 },
                      { 60, 72, 84, 64, 76, 88, 60, 72, 84 } },
        PatternCase { "NotesAboveTheKeyboardAreDropped", arpUp, octaveParalled, 3, { 110 }, { 110, 122, 110, 122 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ArpEngine, RandomPlaysHeldNotesWithinTheRange)
{
    Rig rig (arpRandom);
    rig.engine.setType (arpRandom); // seeds from the fixed time
    rig.engine.setOctaveRange (2);
    for (int key : { 60, 64, 67 })
        rig.press (key);
    // Sixty steps; range 2 allows only the three keys and the same notes an octave up, and at
    // least four of those six must turn up.
    rig.runTo (1 + 192 * 60);
    std::map<int, int> seen;
    for (int note : rig.pitches())
        ++seen[note];
    for (const auto& [note, count] : seen)
        EXPECT_TRUE (note == 60 || note == 64 || note == 67 || note == 72 || note == 76 || note == 79) << note;
    EXPECT_GE (seen.size(), 4u);

    // The same time gives the same notes.
    Rig again (arpRandom);
    // A second rig with the same fixed time and the same keys must give the same sequence.
    again.engine.setType (arpRandom);
    again.engine.setOctaveRange (2);
    for (int key : { 60, 64, 67 })
        again.press (key);
    again.runTo (1 + 192 * 60);
    EXPECT_EQ (again.pitches(), rig.pitches());
}

// --- The octave table ----------------------------------------------------------

struct OctaveCase
{
    const char* name;
    int mode;
    int range;
    int patternLength;
    // start is the {octave, direction} pair passed in first; each later call gets the previous
    // result.
    ArpOctaveState start;
    std::vector<ArpOctaveState> expected; // the states after each advance
};

class ArpOctaveTable : public testing::TestWithParam<OctaveCase>
{
};

// nextOctave gets nothing but the mode, range, pattern length and previous state, so each row
// traces it alone.
TEST_P (ArpOctaveTable, Advances)
{
    const auto& c = GetParam();
    auto state = c.start;
    std::vector<ArpOctaveState> got;
    for (size_t i = 0; i < c.expected.size(); ++i)
        got.push_back (state = nextOctave (c.mode, c.range, c.patternLength, state));
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ (got[i].octave, c.expected[i].octave) << "advance " << i;
        EXPECT_EQ (got[i].direction, c.expected[i].direction) << "advance " << i;
    }
}

// Up3 climbs 0, 1, 2 then back to 0. UpDown4 climbs to 3, the second field turns from 0 to 1 and
// the octave falls to 0 before rising again. With one note Alt2 at range 3 goes 1, 2, 1, 0 without
// repeating 2, while Alt1 at range 3 gives 2 and 0 twice each at its turns.
INSTANTIATE_TEST_SUITE_P (
    Cases, ArpOctaveTable,
    testing::Values (
        OctaveCase { "Up1", octaveUp, 1, 3, { 0, 0 }, { { 0, 0 }, { 0, 0 } } },
        OctaveCase { "Up3", octaveUp, 3, 3, { 0, 0 }, { { 1, 0 }, { 2, 0 }, { 0, 0 }, { 1, 0 } } },
        OctaveCase { "UpFromFalling", octaveUp, 4, 3, { 2, 1 }, { { 3, 0 }, { 0, 0 } } },
        OctaveCase { "Down1", octaveDown, 1, 3, { 0, 1 }, { { 0, 1 }, { 0, 1 } } },
        OctaveCase { "Down4", octaveDown, 4, 3, { 0, 1 }, { { -1, 1 }, { -2, 1 }, { -3, 1 }, { 0, 1 } } },
        OctaveCase { "DownFromRising", octaveDown, 2, 3, { 0, 0 }, { { -1, 1 }, { 0, 1 } } },
        OctaveCase { "UpDown1", octaveUpDown, 1, 3, { 0, 0 }, { { 0, 1 }, { 0, 0 }, { 0, 1 } } },
        OctaveCase { "UpDown2", octaveUpDown, 2, 3, { 0, 0 }, { { 1, 0 }, { 0, 1 }, { 1, 0 }, { 0, 1 } } },
        OctaveCase { "UpDown4", octaveUpDown, 4, 3, { 0, 0 },
                     { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 2, 1 }, { 1, 1 }, { 0, 1 }, { 1, 0 } } },
        OctaveCase { "UpDownFalling3", octaveUpDown, 3, 3, { 1, 1 }, { { 0, 1 }, { 1, 0 }, { 2, 0 }, { 1, 1 } } },
        OctaveCase { "Alt1_1", octaveAlt1, 1, 3, { 0, 0 }, { { 0, 2 }, { 0, 0 }, { 0, 2 } } },
        OctaveCase { "Alt1_3", octaveAlt1, 3, 3, { 0, 0 },
                     { { 1, 0 }, { 2, 0 }, { 2, 2 }, { 1, 2 }, { 0, 2 }, { 0, 0 }, { 1, 0 } } },
        OctaveCase { "Alt1FallingFromDirection1", octaveAlt1, 2, 3, { 1, 1 }, { { 0, 1 }, { 0, 0 } } },
        OctaveCase { "Alt2LongPattern", octaveAlt2, 2, 3, { 0, 0 }, { { 1, 0 }, { 1, 2 }, { 0, 2 }, { 0, 0 } } },
        OctaveCase { "Alt2OneNote3", octaveAlt2, 3, 1, { 0, 0 },
                     { { 1, 0 }, { 2, 0 }, { 1, 2 }, { 0, 2 }, { 1, 0 }, { 2, 0 } } },
        OctaveCase { "Alt2OneNote4", octaveAlt2, 4, 1, { 0, 0 },
                     { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 2, 2 }, { 1, 2 }, { 0, 2 }, { 1, 0 } } },
        OctaveCase { "Alt2OneNoteRange1", octaveAlt2, 1, 1, { 0, 0 }, { { 0, 2 }, { 0, 0 } } },
        OctaveCase { "Paralled", octaveParalled, 4, 3, { 2, 2 }, { { 0, 0 }, { 0, 0 } } }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- Gates, ties and ratchets --------------------------------------------------

// A step arpeggio of count steps, each playing held note 0 with the given gate.
void fillSteps (Rig& rig, int count, int gate, int rate = 2)
{
    rig.engine.setType (arpStep);
    rig.params().stepCount = int8_t (count);
    // Each of the first count steps plays the first held note, bit 0 of its mask.
    for (int i = 0; i < count; ++i)
    {
        rig.engine.data()->steps[size_t (i)].gate = uint8_t (gate);
        rig.engine.data()->steps[size_t (i)].noteMask.set (1);
    }
    rig.engine.setRate (rate);
}

// Each of four legato steps plays 60 again. The first note ends exactly as step 1 at 385 starts
// the next, with no stray note-off; the third, from 577, still sounds when the run stops at 578.
TEST (ArpEngine, LegatoHoldsUntilTheSameNoteComesAgain)
{
    Rig rig;
    fillSteps (rig, 4, arpLegatoGate);
    rig.press (60);
    rig.runTo (193 + 192 * 2 + 1);
    ASSERT_EQ (rig.notes.size(), 3u);
    EXPECT_EQ (rig.notes[0].off, 193 + 192) << "ends as the next step plays the note";
    EXPECT_EQ (rig.notes[1].on, 193 + 192);
    EXPECT_EQ (rig.notes[2].off, -1);
    EXPECT_EQ (rig.strayOffs, 0);
}

TEST (ArpEngine, LegatoEndsWhenTheCycleRestarts)
{
    // Step 0 holds note 60 (legato); steps 1-2 play other held notes; the cycle restart ends it.
    Rig rig;
    fillSteps (rig, 3, 100);
    auto& steps = rig.engine.data()->steps;
    steps[0].gate = arpLegatoGate;
    steps[1].noteMask.set (2);
    steps[2].noteMask.set (2);
    rig.press (60);
    rig.press (64);
    // Steps at 193, 385 and 577 play 60, 64 and 64; the restart at 769 ends the held 60 and starts
    // it again, giving four notes.
    rig.runTo (193 + 192 * 3);
    ASSERT_EQ (rig.notes.size(), 4u);
    EXPECT_EQ (rig.notes[0].note, 60);
    EXPECT_EQ (rig.notes[0].off, 193 + 192 * 3) << "held over steps 1 and 2, ended by the restart";
    EXPECT_EQ (rig.notes[3].note, 60);
    EXPECT_EQ (rig.notes[3].on, 193 + 192 * 3);
}

// The length is the step's gate times the parameters' gate, in hundredths of the 192-tick step: 50
// and 50 give 48, and 120 gives 230. Step gate 131 lasts three steps, 576 ticks, and at gate 80
// 576 * 80 / 100 = 460; 1 and 10 would leave under a tick, and 8 is expected.
TEST (ArpEngine, NoteLengthsOfGatesAndTies)
{
    const struct
    {
        const char* name;
        int stepGate;
        int gate;
        int32_t length;
    } cases[] = {
        { "Full", 100, 100, 192 },
        { "Half", 50, 100, 96 },
        { "HalfOfHalf", 50, 50, 48 },
        { "OutlastsItsStep", 120, 100, 192 + 192 / 5 },
        { "T3", 131, 100, 3 * 192 },
        { "T3AtGate80", 131, 80, 3 * 192 * 80 / 100 },
        { "NeverBelowEightTicks", 1, 10, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
    fillSteps (rig, 1, c.stepGate);
        rig.params().stepCount = 16; // a single used step, then rests
        rig.params().gate = uint8_t (c.gate);
        rig.press (60);
        // Eight steps are clocked but only step 0 plays, so exactly one note comes, and a tie of
        // three steps still ends within the run.
        rig.runTo (193 + 192 * 8);
        ASSERT_EQ (rig.notes.size(), 1u);
        EXPECT_EQ (rig.notes[0].off - rig.notes[0].on, c.length);
    }
}

// Without triples the values checked pick 2, 4 and 8 in the shares given below; with triples they
// pick 2, 3, 4, 8 and 12 in rising order. With ratchet 0 or probability 0 a step plays once.
TEST (ArpEngine, RatchetSharesAndSplits)
{
    ArpParameters p{};
    p.setDefaults();
    p.ratchet = 128;
    p.ratchetProbability = 128;
    // Shares of 2, 4 and 8: 10923, 10923, 10922 of 32768.
    EXPECT_EQ (ratchetCountFor (p, 0), 2);
    EXPECT_EQ (ratchetCountFor (p, 10922), 2);
    EXPECT_EQ (ratchetCountFor (p, 10923), 4);
    EXPECT_EQ (ratchetCountFor (p, 32767), 8);
    p.ratchetTriple = 1;
    EXPECT_EQ (ratchetCountFor (p, 0), 2);
    EXPECT_EQ (ratchetCountFor (p, 5461), 3);
    EXPECT_EQ (ratchetCountFor (p, 10923), 4);
    EXPECT_EQ (ratchetCountFor (p, 21846), 8);
    EXPECT_EQ (ratchetCountFor (p, 32767), 12);
    p.ratchet = 0;
    EXPECT_EQ (ratchetCountFor (p, 0), 1) << "no ratchet";
    p.ratchet = 40;
    p.ratchetProbability = 0;
    EXPECT_EQ (ratchetCountFor (p, 0), 1) << "probability 0";

    // splitStep never makes a note shorter than 8 ticks: 12 notes on 48 would be 4 ticks, so it
    // plays 6 of 8; 3 on 32 gives 10 each with 2 ticks over; a base of 4 is under 8, so it plays
    // one note of 4.
    const struct
    {
        int count, base, notes, sub;
    } splits[] = { { 12, 48, 6, 8 }, { 8, 48, 6, 8 }, { 4, 48, 4, 12 }, { 3, 32, 3, 10 }, { 12, 4, 1, 4 }, { 1, 192, 1, 192 } };
    for (const auto& s : splits)
    {
        const auto split = splitStep (s.count, s.base);
        EXPECT_EQ (split.count, s.notes) << s.count << " on " << s.base;
        EXPECT_EQ (split.subLength, s.sub) << s.count << " on " << s.base;
    }
}

// Sixteenths are 48 ticks and the first step is at 1 + 48 = 49. Steps whose last note still sounds
// when the run stops are left out. Six is the count that 8 and 12 fall to, so sixes above zero
// shows the 8-tick floor was reached.
TEST (ArpEngine, RatchetedSixteenthsPlayEvenNotesOfAtLeastEightTicks)
{
    Rig rig;
    rig.engine.setRate (4);
    rig.params().ratchet = 128;
    rig.params().ratchetProbability = 128;
    rig.params().ratchetTriple = 1;
    rig.press (60);
    rig.runTo (49 + 48 * 200);
    // Group the notes by step: 2, 3 or 4 even notes, or 6 of 8 ticks (counts 6, 8 and 12).
    std::map<int32_t, std::vector<Note>> bySteps;
    for (const auto& n : rig.notes)
        bySteps[(n.on - 49) / 48].push_back (n);
    int sixes = 0;
    for (const auto& [step, notes] : bySteps)
    {
        if (notes.back().off < 0)
            continue;
        const int count = int (notes.size());
        ASSERT_TRUE (count == 2 || count == 3 || count == 4 || count == 6) << "step " << step << ": " << count;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].on, 49 + step * 48 + int32_t (i) * (48 / count));
            EXPECT_EQ (notes[i].off - notes[i].on, 48 / count);
        }
        sixes += count == 6 ? 1 : 0;
    }
    EXPECT_GT (sixes, 0);
    EXPECT_EQ (rig.strayOffs, 0);
}

// --- Phrases -------------------------------------------------------------------

void fillPhrase (Rig& rig, std::vector<std::pair<int, int>> events, int steps, int triggerKey)
{
    // Each event lasts 100 with velocity 80; a closing event with no note at position steps ends
    // the table, so the phrase starts again every steps steps.
    rig.engine.setType (arpPhrase);
    std::vector<ArpPhraseEvent> table;
    for (const auto& [position, note] : events)
    {
        ArpPhraseEvent e{};
        e.position.set (uint16_t (position));
        e.duration.set (100);
        e.note = uint8_t (note);
        e.velocity = 80;
        table.push_back (e);
    }
    ArpPhraseEvent closing{};
    closing.position.set (uint16_t (steps));
    table.push_back (closing);
    rig.engine.data()->setPhrase (table.data(), int (table.size()));
    rig.params().triggerKey = uint8_t (triggerKey);
}

// Keys 65 and 62 are held. Trigger 0 plays the events as written; 60 transposes by the lowest key,
// 62 - 60 = +2; with 0x80 added each key transposes in press order, +5 then +2, so event 60 gives
// 65 and 62. Four steps play the three events and the first again.
TEST (ArpEngine, PhraseNotesFollowTheTriggerKey)
{
    const struct
    {
        const char* name;
        int triggerKey;
        std::vector<int> expected;
    } cases[] = {
        { "Absolute", 0, { 60, 67, 64, 60 } },
        { "MonoFromTheLowestKey", 60, { 62, 69, 66, 62 } },
        { "PolyFromEveryKey", 0x80 | 60, { 65, 62, 72, 69, 69, 66, 65, 62 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
    fillPhrase (rig, { { 0, 60 }, { 1, 67 }, { 2, 64 } }, 3, c.triggerKey);
        rig.press (65);
        rig.press (62);
        rig.runTo (1 + 192 * 4);
        EXPECT_EQ (rig.pitches(), c.expected);
        for (const auto& n : rig.notes)
            EXPECT_EQ (n.velocity, 80) << "the event's velocity";
    }
}

TEST (ArpEngine, PhraseNoteAboveTheKeyboardTakesNoPlace)
{
    // Note 120 an octave up is 132: dropped, and the note after it is still played.
    Rig rig;
    fillPhrase (rig, { { 0, 120 }, { 0, 100 } }, 1, 0);
    rig.engine.setOctaveMode (octaveUp);
    rig.engine.setOctaveRange (2);
    rig.press (60);
    rig.runTo (1 + 192 * 2);
    // Both events share position 0 and the phrase is one step long: the first cycle plays 120 and
    // 100, the next, an octave up, drops 132 and plays 112.
    EXPECT_EQ (rig.pitches(), (std::vector<int> { 120, 100, 112 }));
}

// --- Keys ----------------------------------------------------------------------

TEST (ArpEngine, LatchKeepsThePatternAndANewChordKeepsTheClock)
{
    // The keys go up at 200, after the first step at 193; with latch the pattern goes on at 385,
    // 577 and 769 though no key is held.
    Rig rig;
    rig.engine.setLatch (true);
    rig.press (60);
    rig.press (64);
    rig.runTo (200);
    rig.release (60);
    rig.release (64);
    rig.runTo (193 + 192 * 3);
    EXPECT_EQ (rig.pitches(), (std::vector<int> { 60, 64, 60, 64 })) << "the pattern goes on without keys";
    EXPECT_FALSE (rig.engine.isKeyHeld (60));

    rig.runTo (1000);
    rig.press (67); // at tick 1001, off the grid
    rig.runTo (193 + 192 * 6);
    const auto on = rig.onTicks();
    ASSERT_EQ (on.size(), 7u);
    // on[5] is 193 + 960 = 1153, a whole number of steps from 193, not 192 after the key at 1001;
    // both new steps play 67 only.
    EXPECT_EQ (on[5], 193 + 192 * 5) << "the next step stays on the old grid";
    EXPECT_EQ (rig.notes[5].note, 67);
    EXPECT_EQ (rig.notes[6].note, 67) << "the new chord replaced the old one";

    // 67 goes up, a tick passes, then latch is turned off; no step sounds at 1537 or after, so
    // seven notes stay.
    rig.release (67);
    rig.runTo (193 + 192 * 6 + 1);
    rig.engine.setLatch (false);
    rig.runTo (193 + 192 * 8);
    EXPECT_EQ (rig.notes.size(), 7u) << "unlatched with no key down: silence";
}

// Steps at 193 and 385 play 60 and 64, and 64 goes up at 396. The next position, 2, is past the
// two notes left and wraps to 60 at 577; 67 follows at 769 and 60 at 961.
TEST (ArpEngine, ReleasingAKeyTakesItOutOfThePattern)
{
    Rig rig;
    rig.press (60);
    rig.press (64);
    rig.press (67);
    rig.runTo (193 + 192 + 10);
    rig.release (64);
    rig.runTo (193 + 192 * 4);
    // The pattern position goes on: after step 1 comes step 2, which is past the two notes left.
    EXPECT_EQ (rig.pitches(), (std::vector<int> { 60, 64, 60, 67, 60 }));
    EXPECT_TRUE (rig.engine.isKeyHeld (60));
    EXPECT_FALSE (rig.engine.isKeyHeld (64));
}

// The key's velocity is 77 and the fixed one 33. For arpUp the step velocity is set to 0 and must
// not matter; for steps 50 wins in auto mode, arpKeyVelocity stands for the key's velocity, and
// fixed mode overrides the step.
TEST (ArpEngine, VelocityModes)
{
    const struct
    {
        const char* name;
        int type, mode;
        int stepVelocity;
        int expected;
    } cases[] = {
        { "AutoKeepsTheKey", arpUp, velocityAuto, 0, 77 },
        { "AsKey", arpUp, velocityAsKey, 0, 77 },
        { "Fixed", arpUp, velocityFixed, 0, 33 },
        { "StepVelocity", arpStep, velocityAuto, 50, 50 },
        { "StepKeyVelocity", arpStep, velocityAuto, arpKeyVelocity, 77 },
        { "StepFixed", arpStep, velocityFixed, 50, 33 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        if (c.type == arpStep)
            fillSteps (rig, 2, 100);
        rig.engine.data()->steps[0].velocity = uint8_t (c.stepVelocity);
        rig.engine.setVelocityMode (c.mode);
        rig.engine.setFixedVelocity (33);
        rig.press (60, 77);
        rig.runTo (200);
        ASSERT_EQ (rig.notes.size(), 1u);
        EXPECT_EQ (rig.notes[0].velocity, c.expected);
    }

    // The window 60 to 100 includes both ends in as-key mode; in auto mode 40 is let through.
    Rig window;
    window.engine.setVelocityMode (velocityAsKey);
    window.engine.setVelocityMin (60);
    window.engine.setVelocityMax (100);
    EXPECT_FALSE (window.engine.acceptsVelocity (40));
    EXPECT_TRUE (window.engine.acceptsVelocity (60));
    EXPECT_FALSE (window.engine.acceptsVelocity (101));
    window.engine.setVelocityMode (velocityAuto);
    EXPECT_TRUE (window.engine.acceptsVelocity (40));
}

// A type change keeps octaveAlt2 for arpDown but turns it back to octaveUp for arpAlt1, and
// allowsAltOctaves follows the type.
TEST (ArpEngine, TypeChangeDropsAltOctavesForOtherTypes)
{
    Rig rig;
    rig.engine.setOctaveMode (octaveAlt2);
    rig.engine.setType (arpDown);
    EXPECT_EQ (rig.params().octaveMode, octaveAlt2);
    EXPECT_TRUE (rig.engine.allowsAltOctaves());
    rig.engine.setType (arpAlt1);
    EXPECT_EQ (rig.params().octaveMode, octaveUp);
    EXPECT_FALSE (rig.engine.allowsAltOctaves());
}

// Mask 0x3 plays the first two held notes, 0x4 the third; with legato gates 60 and 64 still sound
// when 67 starts, so three notes sound at the reset. The reset ends each of them, clears the held
// keys and sets the position to -1.
TEST (ArpEngine, ResetReleasesEverySoundingNoteOnce)
{
    Rig rig;
    fillSteps (rig, 2, arpLegatoGate);
    auto& steps = rig.engine.data()->steps;
    steps[0].noteMask.set (0x3);
    steps[1].noteMask.set (0x4);
    rig.press (60);
    rig.press (64);
    rig.press (67);
    rig.runTo (193 + 192 + 1);
    ASSERT_EQ (rig.notes.size(), 3u);
    rig.resetEngine();
    for (const auto& n : rig.notes)
        EXPECT_GE (n.off, 0) << n.note;
    EXPECT_EQ (rig.strayOffs, 0);
    EXPECT_EQ (rig.engine.heldNoteCount(), 0);
    EXPECT_EQ (rig.engine.currentPosition(), -1);
    rig.runTo (193 + 192 * 4);
    EXPECT_EQ (rig.notes.size(), 3u) << "nothing plays after a reset";
}

// --- Many keys and random input ------------------------------------------------

// 128 keys, every phrase event played from every key: a held note, one
// lasting two steps and one lasting one. At each restart 256 note-offs fall
// due, the restart ends 128 held notes more and 128 new ones begin.
void fillManyKeys (Rig& rig)
{
    // Trigger 0x80 | 60 transposes each event by key - 60, so key k plays k, and paralled over
    // four octaves adds k + 12, k + 24 and k + 36 where they stay within 127. Velocities run 1 to
    // 127, and key 127 gets 1 + 0 = 1.
    rig.engine.setType (arpPhrase);
    const int durations[] = { arpLegatoGate, 200, 100 };
    std::vector<ArpPhraseEvent> table (4);
    for (size_t i = 0; i < 3; ++i)
    {
        table[i].position.set (uint16_t (i));
        table[i].duration.set (uint16_t (durations[i]));
        table[i].note = 60;
        table[i].velocity = 90;
    }
    table[3].position.set (3);
    rig.engine.data()->setPhrase (table.data(), 4);
    rig.params().triggerKey = 0x80 | 60;
    rig.engine.setOctaveMode (octaveParalled);
    rig.engine.setOctaveRange (4);
    for (int note = 0; note < 128; ++note)
        rig.press (note, 1 + note % 127);
}

TEST (ArpEngine, FullTicksDeferWhatDoesNotFitAndLoseNoNoteOff)
{
    Rig rig;
    // Rate 11 makes steps of 32 ticks.
    rig.engine.setRate (11);
    fillManyKeys (rig);
    rig.runTo (2000);
    // A largestTick of 128 shows that at least one tick filled the output.
    EXPECT_EQ (rig.largestTick, 128) << "the output was full";
    // With the keys up the last notes run out and the next restart ends the held ones:
    // every note-on has had its own note-off, without a reset.
    for (int note = 0; note < 128; ++note)
        rig.release (note);
    rig.runTo (3000);
    EXPECT_EQ (rig.strayOffs, 0);
    for (const auto& n : rig.notes)
        ASSERT_GE (n.off, 0) << "note " << n.note << " from " << n.on;
    // A reset with nothing sounding returns the terminator first.
    EXPECT_EQ (rig.engine.reset()[0].note, 0xFFFF) << "nothing left to release";
}

// The seeded generator makes each of the 12 runs the same every time. Each run picks a type from 1
// to 8, random steps and a 40-event phrase over 16 positions (i * 16 / 40 runs 0 to 15), then
// changes one setting or pushes keys every 1 to 40 ticks up to tick 20000.
TEST (ArpEngine, RandomInputEndsEveryNoteItStarts)
{
    std::mt19937 random (20240611);
    const auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    for (int run = 0; run < 12; ++run)
    {
        SCOPED_TRACE (run);
        Rig rig (pick (1, 8));
        auto& data = *rig.engine.data();
        for (int i = 0; i < 64; ++i)
        {
            auto& step = data.steps[size_t (i)];
            step.gate = uint8_t (std::array { 20, 100, 101, 120, 127, 130, 137, 144 }[size_t (pick (0, 7))]);
            step.pitch = int8_t (pick (-12, 12));
            step.noteMask.set (uint16_t (pick (0, 0xFFF)));
            step.velocity = uint8_t (pick (0, 128));
        }
        std::vector<ArpPhraseEvent> events;
        for (int i = 0; i < 40; ++i)
        {
            ArpPhraseEvent e{};
            e.position.set (uint16_t (i * 16 / 40));
            e.duration.set (uint16_t (std::array { 30, 100, 101, 250 }[size_t (pick (0, 3))]));
            e.note = uint8_t (pick (30, 100));
            e.velocity = uint8_t (pick (0, 127));
            events.push_back (e);
        }
        ArpPhraseEvent closing{};
        closing.position.set (16);
        events.push_back (closing);
        data.setPhrase (events.data(), int (events.size()));
        data.parameters.stepCount = int8_t (pick (1, 16));
        data.parameters.triggerKey = uint8_t (pick (0, 255));
        data.parameters.ratchet = uint8_t (pick (0, 128));
        data.parameters.ratchetProbability = uint8_t (pick (0, 128));
        data.parameters.ratchetTriple = uint8_t (pick (0, 1));
        rig.engine.setType (data.parameters.type);

        for (int32_t t = 0; t < 20000; t += pick (1, 40))
        {
            // Picks 0 to 10 change one setting; 11 to 14 fall to the default and push one to six
            // keys, each a release with velocity 0 half the time.
            switch (pick (0, 14))
            {
                case 0: rig.engine.setRate (std::array { 2, 3, 4, 9, 10, 11, 5 }[size_t (pick (0, 6))]); break;
                case 1: rig.engine.setSwing (pick (50, 75)); break;
                case 2: rig.engine.setOctaveMode (pick (0, 5)); break;
                case 3: rig.engine.setOctaveRange (pick (1, 4)); break;
                case 4: rig.engine.setLatch (pick (0, 1) == 1); break;
                case 5: rig.engine.setGate (pick (1, 100)); break;
                case 6: rig.engine.setCycleLength (pick (0, 8)); break;
                case 7: rig.engine.setSort (pick (0, 4)); break;
                case 8: rig.engine.setKeySync (pick (0, 1) == 1); break;
                case 9: data.parameters.setIsSynth (pick (0, 1) == 1); break;
                case 10: rig.engine.setVelocityMode (pick (0, 2)); break;
                default:
                    for (int k = pick (1, 6); k > 0; --k)
                        rig.engine.pushKey (pick (36, 96), pick (0, 1) == 1 ? pick (1, 127) : 0);
                    break;
            }
            rig.runTo (t);
        }
        // Keys up and latch off: what sounds runs out or ends at the next restart.
        for (int note = 0; note < 128; ++note)
            rig.release (note);
        // The keys go up one tick before latch is turned off, the same order as in the latch test,
        // then 4000 more ticks run.
        rig.runTo (rig.at + 1);
        rig.engine.setLatch (false);
        rig.runTo (rig.at + 4000);
        EXPECT_GT (rig.notes.size(), 50u);
        EXPECT_EQ (rig.strayOffs, 0) << "a note-off for a note not sounding";
        EXPECT_LE (rig.largestTick, 128);
        for (const auto& n : rig.notes)
            ASSERT_GE (n.off, 0) << "note " << n.note << " from " << n.on << " never ended";
        EXPECT_EQ (rig.engine.reset()[0].note, 0xFFFF);
    }
}
} // namespace
