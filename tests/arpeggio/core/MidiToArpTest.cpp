/*
 * Builds Standard MIDI Files in memory with the smf writer, runs them through convertMidiToArp,
 * and checks the return code and rate. For each channel it checks the table's positions,
 * durations, notes, bars and beats, plus the closing slot after the last note. Converted wraps one
 * conversion: it stores the code, rate and tables, and its helpers read one channel's table. From
 * the expected values, a duration of 100 is one full step. Failure codes 1 to 3 are checked
 * together with the tables they leave behind. Some results also go through buildPhraseArpData and
 * a writeArpFile/readArpFile round trip that must reproduce the same bytes.
 */
#include "arpeggio/core/MidiToArp.h"

#include "arpeggio/core/ArpFile.h"
#include "support/SmfWriter.h"

#include <gtest/gtest.h>

namespace
{
using smf::Bytes;

struct Converted
{
    explicit Converted (const Bytes& file)
    {
        // The buffer has at least one byte, so even an empty file gives a valid pointer. The
        // conversion sees only file.size() bytes, and the copy lives only for the constructor.
        std::unique_ptr<uint8_t[]> copy (new uint8_t[std::max<size_t> (file.size(), 1)]);
        std::copy (file.begin(), file.end(), copy.get());
        code = convertMidiToArp (copy.get(), file.size(), tables, rate);
    }

    // tables.at throws for a channel that has no table, so asking for an absent channel fails the
    // test instead of reading nothing.
    const std::vector<ArpPhraseEvent>& channel (int c) const { return tables.at (c); }

    // (position, duration) of the events before the closing slot.
    std::vector<std::pair<int, int>> placed (int c) const
    {
        std::vector<std::pair<int, int>> out;
        const auto& events = channel (c);
        // i + 1 < size leaves out the last event, which is the closing slot. An empty table gives
        // no pairs.
        for (size_t i = 0; i + 1 < events.size(); ++i)
            out.push_back ({ events[i].position.get(), events[i].duration.get() });
        return out;
    }
    // The closing slot's position is the channel's step count; back() needs a table that is not
    // empty.
    int steps (int c) const { return channel (c).back().position.get(); }

    int code = -1;
    int rate = -1;
    ArpPhraseTables tables;
};

// n notes on channel 0, one every `every` ticks, each `length` long.
smf::Track evenNotes (int n, int32_t every, int32_t length, int channel = 0)
{
    // Note i starts at i * every with pitch 60 + i % 12 and velocity 90. For example, 8 notes
    // every 240 ticks start at 0 to 1680 with pitches 60 to 67.
    smf::Track t;
    for (int i = 0; i < n; ++i)
        t.note (i * every, length, channel, 60 + i % 12, 90);
    return t;
}

TEST (MidiToArp, EighthNotesGiveEighthStepsInTheirBars)
{
    // At division 480, 240 ticks are an eighth. So all eight notes are in bar 1 at steps 0 to 7,
    // on beat i / 2 with two eighths to a beat, and each lasts 100. The closing slot is at step 8
    // with note 0.
    const Converted c (smf::file (480, { evenNotes (8, 240, 240) }));
    ASSERT_EQ (c.code, 0);
    EXPECT_EQ (c.rate, 3);
    ASSERT_EQ (c.tables.size(), 1u);
    const auto& events = c.channel (0);
    ASSERT_EQ (events.size(), 9u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (events[size_t (i)].position.get(), i);
        EXPECT_EQ (events[size_t (i)].duration.get(), 100);
        EXPECT_EQ (events[size_t (i)].note, 60 + i);
        EXPECT_EQ (events[size_t (i)].velocity, 90);
        EXPECT_EQ (events[size_t (i)].bar, 1);
        EXPECT_EQ (events[size_t (i)].beat, i / 2);
    }
    EXPECT_EQ (c.steps (0), 8) << "the closing slot";
    EXPECT_EQ (events.back().note, 0);
}

TEST (MidiToArp, RateFollowsTheFinestGrid)
{
    const struct
    {
        int units, rate;
    } cases[] = { { 12, 2 }, { 9, 2 }, { 8, 9 }, { 7, 3 }, { 6, 3 }, { 5, 3 }, { 4, 10 }, { 3, 4 }, { 2, 11 }, { 1, 11 } };
    for (const auto& g : cases)
    {
        // The length equals the spacing, so the notes follow each other with no gap.
        const Converted c (smf::file (480, { evenNotes (8, g.units * 40, g.units * 40) }));
        ASSERT_EQ (c.code, 0) << g.units;
        EXPECT_EQ (c.rate, g.rate) << g.units << " units";
        EXPECT_EQ (c.placed (0)[1].first, 1) << "the second note is one step on";
    }
}

TEST (MidiToArp, OneNoteGivesItsOwnLengthAsTheStep)
{
    // A lone quarter note makes the quarter the step (rate 2). The closing slot at step 4 is the
    // end of the 4/4 bar.
    const Converted c (smf::file (480, { smf::Track().note (0, 480, 0, 60) }));
    ASSERT_EQ (c.code, 0);
    EXPECT_EQ (c.rate, 2);
    EXPECT_EQ (c.placed (0), (std::vector<std::pair<int, int>> { { 0, 100 } }));
    EXPECT_EQ (c.steps (0), 4) << "up to the end of the bar";
}

TEST (MidiToArp, LengthsAtTheEndAndNeverLegato)
{
    // Dotted-quarter steps (18 units): the music ends at 3840, the steps at 3600.
    smf::Track outlasting;
    outlasting.note (0, 720, 0, 60).note (720, 3000, 0, 62);
    const Converted past (smf::file (480, { outlasting }));
    ASSERT_EQ (past.code, 0);
    EXPECT_EQ (past.placed (0), (std::vector<std::pair<int, int>> { { 0, 100 }, { 1, 400 } }))
        << "the second note sounds up to the last step";
    EXPECT_EQ (past.steps (0), 5);

    // One step and 1 %: 101 would mean legato.
    smf::Track justOver;
    // 485 ticks over a 480-tick step is about 101 %, which the test expects to come out as 100.
    // With 490 ticks the first note gives 102 (490/480), which stays.
    justOver.note (0, 485, 0, 60).note (480, 480, 0, 62);
    const Converted over (smf::file (480, { justOver }));
    ASSERT_EQ (over.code, 0);
    EXPECT_EQ (over.placed (0), (std::vector<std::pair<int, int>> { { 0, 100 }, { 1, 100 } }));

    smf::Track longer;
    longer.note (0, 490, 0, 60).note (480, 480, 0, 62);
    EXPECT_EQ (Converted (smf::file (480, { longer })).placed (0)[0].second, 102);
}

TEST (MidiToArp, FailureCodes)
{
    smf::Track chords;
    // 48 eighths with three-note chords make 144 notes, more than the 128 events code 2 stands
    // for.
    for (int i = 0; i < 48; ++i)
        for (int n = 0; n < 3; ++n)
            chords.note (i * 240, 240, 0, 60 + 4 * n);
    const struct
    {
        const char* name;
        Bytes file;
        int code;
        size_t tables;
    } cases[] = {
        { "EightySixteenths", smf::file (480, { evenNotes (80, 120, 120) }), 1, 0 },
        { "MoreThan128Events", smf::file (480, { chords }), 2, 0 },
        { "NotMidi", Bytes { 1, 2, 3, 4 }, 3, 0 },
        { "NoNotes", smf::file (480, { smf::Track().tempo (0, 400000) }), 3, 0 },
        { "DivisionZero", smf::file (0, { evenNotes (8, 240, 240) }), 3, 0 },
        { "DivisionSix", smf::file (6, { evenNotes (8, 3, 3) }), 3, 0 },
        // Channel 0 converts, channel 1 needs 80 steps: what was made stays.
        { "SecondChannelTooLong", smf::file (480, { evenNotes (8, 240, 240), evenNotes (80, 120, 120, 1) }), 1, 1 },
    };
    // Each case gives its expected code and how many channel tables must remain. Codes 1 and 2
    // come from too many steps or events. Code 3 covers bytes that are not MIDI, files without
    // notes, and divisions of 0 or 6.
    for (const auto& c : cases)
    {
        const Converted got (c.file);
        EXPECT_EQ (got.code, c.code) << c.name;
        EXPECT_EQ (got.tables.size(), c.tables) << c.name;
    }
}

TEST (MidiToArp, OnlyTheDrumChannel)
{
    // Four quarter notes on channel 9 give a single table keyed 9 and rate 2. That is 5 phrase
    // slots (4 notes plus the closing one) and 4 steps, and the fourth note's pitch is 60 + 3 =
    // 63.
    const Converted c (smf::file (480, { evenNotes (4, 480, 240, 9) }));
    ASSERT_EQ (c.code, 0);
    ASSERT_EQ (c.tables.size(), 1u);
    EXPECT_EQ (c.tables.begin()->first, 9);
    const auto data = buildPhraseArpData (c.tables, c.rate);
    EXPECT_EQ (data->parameters.type, arpPhrase);
    EXPECT_EQ (data->parameters.rate, 2);
    EXPECT_EQ (data->parameters.phraseSlots, 5);
    EXPECT_EQ (data->parameters.stepCount, 4);
    EXPECT_EQ (data->phrase[3].note, 63);
    EXPECT_EQ (data->phraseIndex[4], 4);
}

TEST (MidiToArp, ChordOnlyAtTheStartTakesItsFirstNote)
{
    smf::Track chord;
    // Three notes starting at tick 0 all sit at step 0 with 100 each. The quarter length sets rate
    // 2, and the bar end sets 4 steps.
    chord.note (0, 480, 0, 60).note (0, 480, 0, 64).note (0, 480, 0, 67);
    const Converted c (smf::file (480, { chord }));
    ASSERT_EQ (c.code, 0);
    EXPECT_EQ (c.rate, 2);
    EXPECT_EQ (c.placed (0), (std::vector<std::pair<int, int>> { { 0, 100 }, { 0, 100 }, { 0, 100 } }));
    EXPECT_EQ (c.steps (0), 4);

    // Too short to give a unit: a quarter step.
    smf::Track blip;
    blip.note (0, 10, 0, 60).note (0, 10, 0, 64);
    const Converted b (smf::file (480, { blip }));
    ASSERT_EQ (b.code, 0);
    EXPECT_EQ (b.rate, 2);
}

TEST (MidiToArp, OverlappingNotesOnTwoChannelsKeepTheirLengths)
{
    smf::Track t;
    t.note (0, 480, 0, 60).note (480, 480, 0, 62);
    // Channel 1's notes start 240 ticks apart, which gives the eighth rate 3 for the file. Its
    // 720-tick note covers three eighth steps, hence 300.
    t.note (240, 720, 1, 60).note (960, 240, 1, 64);
    const Converted c (smf::file (480, { t }));
    ASSERT_EQ (c.code, 0);
    EXPECT_EQ (c.rate, 3);
    EXPECT_EQ (c.placed (0), (std::vector<std::pair<int, int>> { { 0, 100 }, { 1, 100 } }));
    EXPECT_EQ (c.placed (1), (std::vector<std::pair<int, int>> { { 1, 300 }, { 4, 100 } }));
}

TEST (MidiToArp, UnendedNoteLastsToTheEnd)
{
    smf::Track t;
    // The first note has a note-on and no note-off. It is expected at step 0 with 400, while the
    // ended note keeps 100.
    t.noteOn (0, 0, 60).note (480, 480, 0, 62);
    const Converted c (smf::file (480, { t }));
    ASSERT_EQ (c.code, 0);
    EXPECT_EQ (c.placed (0), (std::vector<std::pair<int, int>> { { 0, 400 }, { 1, 100 } }));
}

TEST (MidiToArp, SplitSystemExclusiveHidesNoNotes)
{
    smf::Track t = evenNotes (8, 240, 240);
    // An F0 packet of three bytes is followed at tick 100 by an F7 continuation. All eight notes
    // must still be placed, so the reader steps over both packets by their lengths.
    t.sysex (0, 0xF0, { 0x43, 0x10, 0x4C }).sysex (100, 0xF7, { 0x00, 0x00, 0xF7 });
    const Converted c (smf::file (480, { t }));
    ASSERT_EQ (c.code, 0);
    EXPECT_EQ (c.placed (0).size(), 8u);
}

TEST (MidiToArp, ResultWritesAnArpFileThatReadsBack)
{
    // Eight eighths plus the closing slot give 9 phrase slots and 8 steps. Writing the read-back
    // data must give identical bytes.
    const Converted c (smf::file (480, { evenNotes (8, 240, 240) }));
    ASSERT_EQ (c.code, 0);
    const auto data = buildPhraseArpData (c.tables, c.rate);
    const auto bytes = writeArpFile (*data);
    const auto back = readArpFile (bytes.data(), bytes.size());
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->parameters.phraseSlots, 9);
    EXPECT_EQ (back->parameters.stepCount, 8);
    EXPECT_EQ (writeArpFile (*back), bytes);
}
} // namespace
