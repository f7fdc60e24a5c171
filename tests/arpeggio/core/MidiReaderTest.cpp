/*
 * Tests MidiReader on standard MIDI files built with the smf writer. Read follows the reader's
 * required order: load, parseHeader, parseTracks only when the header returns 0, then
 * buildSequence only when the tracks parse. The cases cover header codes, note pairing, event
 * order at one tick, bar and tempo maps, time conversions at the edges and bounds on malformed
 * numbers. The playback tests drive playUpTo with a Recorder as handler and beat listener.
 */
#include "arpeggio/core/MidiReader.h"

#include "support/SmfWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using smf::Bytes;

// Takes a by value and appends b, so header and chunks chain into one file.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Loaded from a heap copy of exactly the file's size, parsed and sequenced.
struct Read
{
    explicit Read (const Bytes& file)
    {
        // At least one byte is allocated so an empty file still has a buffer. load is still given
        // size 0.
        std::unique_ptr<uint8_t[]> copy (new uint8_t[std::max<size_t> (file.size(), 1)]);
        std::copy (file.begin(), file.end(), copy.get());
        reader.load (copy.get(), file.size());
        header = reader.parseHeader();
        if (header == 0 && reader.parseTracks())
            reader.buildSequence();
    }
    MidiReader reader;
    // Holds parseHeader's code: 0 parsed, 1 no data, 2 refused.
    int header = -1;
};

struct HeaderCase
{
    const char* name;
    Bytes file;
    int expected;
};

// The body of one track with a single quarter note at division 96.
Bytes oneNote() { return smf::Track().note (0, 96, 0, 60).body(); }

class MidiHeader : public testing::TestWithParam<HeaderCase>
{
};

TEST_P (MidiHeader, ParsesOrRefuses) { EXPECT_EQ (Read (GetParam().file).header, GetParam().expected); }

// No tracks with a count of 0 is accepted. Format 2, a trailing byte, a short or 7-byte header,
// division 0 and a division with its top bit set (0xE728) are all refused with 2, as are tracks
// that are missing, misnamed or overrun.
INSTANTIATE_TEST_SUITE_P (
    Cases, MidiHeader,
    testing::Values (
        HeaderCase { "Format0", smf::header (0, 1, 96) + smf::chunk ("MTrk", oneNote()), 0 },
        HeaderCase { "Format1TwoTracks", smf::header (1, 2, 96) + smf::chunk ("MTrk", oneNote()) + smf::chunk ("MTrk", oneNote()), 0 },
        HeaderCase { "NoTracks", smf::header (1, 0, 96), 0 },
        HeaderCase { "NoData", {}, 1 },
        HeaderCase { "Format2", smf::header (2, 1, 96) + smf::chunk ("MTrk", oneNote()), 2 },
        HeaderCase { "TrailingGarbage", smf::header (0, 1, 96) + smf::chunk ("MTrk", oneNote()) + Bytes { 0 }, 2 },
        HeaderCase { "TrackRunsPastTheEnd", smf::header (0, 1, 96) + Bytes { 'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0x90 }, 2 },
        HeaderCase { "FewerTracksThanCounted", smf::header (1, 2, 96) + smf::chunk ("MTrk", oneNote()), 2 },
        HeaderCase { "NotATrack", smf::header (0, 1, 96) + smf::chunk ("XTrk", oneNote()), 2 },
        HeaderCase { "HeaderLength7", smf::chunk ("MThd", { 0, 0, 0, 1, 0, 96, 0 }) + smf::chunk ("MTrk", oneNote()), 2 },
        HeaderCase { "ShortHeader", Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0 }, 2 },
        HeaderCase { "DivisionZero", smf::header (0, 1, 0) + smf::chunk ("MTrk", oneNote()), 2 },
        HeaderCase { "TimeCodeDivision", smf::header (0, 1, 0xE728) + smf::chunk ("MTrk", oneNote()), 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MidiReader, NoteOffFormsCloseTheSameNote)
{
    for (const bool withNoteOff : { true, false })
    {
        // Both forms of note-off must pair with the same note: 96 ticks at division 96 is one
        // quarter, 0.5 s at the default 120 bpm.
        SCOPED_TRACE (withNoteOff ? "80 n v" : "90 n 0");
        smf::Track t;
        t.noteOn (0, 2, 60);
        if (withNoteOff)
            t.noteOff (96, 2, 60, 64);
        else
            t.noteOn (96, 2, 60, 0);
        const Read r (smf::file (96, { t }));
        ASSERT_EQ (r.reader.notes().size(), 1u);
        EXPECT_EQ (r.reader.notes()[0].lengthTicks, 96);
        EXPECT_EQ (r.reader.notes()[0].channel, 2);
        EXPECT_DOUBLE_EQ (r.reader.notes()[0].lengthSeconds, 0.5);
        // Both are kept as a note-on of velocity 0.
        const auto& last = r.reader.events().back();
        EXPECT_EQ (last.status, 0x92);
        EXPECT_EQ (last.data2, 0);
    }
}

TEST (MidiReader, AtOneTickNoteOffsComeFirstThenTheLowerTrack)
{
    smf::Track t0, t1, t2;
    t0.noteOn (480, 0, 64, 64);
    t1.noteOn (0, 1, 60).noteOn (480, 1, 60, 0);
    t2.noteOn (480, 2, 67, 80);
    const Read r (smf::file (480, { t0, t1, t2 }));
    const auto& events = r.reader.events();
    std::vector<std::pair<int, int>> at480; // (track, velocity)
    for (const auto& e : events)
        if (e.tick == 480 && (e.status & 0xF0) == 0x90)
            at480.push_back ({ e.track, e.data2 });
    // At tick 480 the velocity-0 note of track 1 comes first, then the note-ons in track order 0,
    // 2.
    EXPECT_EQ (at480, (std::vector<std::pair<int, int>> { { 1, 0 }, { 0, 64 }, { 2, 80 } }));
}

TEST (MidiReader, SecondsAndBarsWithoutTempoEvents)
{
    const Read r (smf::file (96, { smf::Track().note (192, 96, 0, 60) }));
    ASSERT_EQ (r.reader.notes().size(), 1u);
    // The note at tick 192 is two quarters, which is 1 s, and it ends 96 ticks later, at 1.5 s.
    EXPECT_DOUBLE_EQ (r.reader.notes()[0].startSeconds, 1.0);
    EXPECT_DOUBLE_EQ (r.reader.notes()[0].endSeconds, 1.5);
    ASSERT_GE (r.reader.barMap().size(), 2u);
    EXPECT_EQ (r.reader.barMap()[0].length, 384);
    EXPECT_EQ (r.reader.barMap()[1].tick, 384);
    EXPECT_EQ (r.reader.barCount(), 1);
    // Total ticks close the bar: the last event is at 288, but the bar ends at 384.
    EXPECT_EQ (r.reader.totalTicks(), 384);
    EXPECT_DOUBLE_EQ (r.reader.totalSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (r.reader.averageTempo(), 120.0);
    EXPECT_EQ (r.reader.numerator(), 4);
    EXPECT_EQ (r.reader.denominator(), 4);
}

TEST (MidiReader, TimeSignaturesSetTheBarLength)
{
    const struct
    {
        const char* name;
        int numerator, exponent;
        int32_t barLength;
    } cases[] = {
        { "SixEight", 6, 3, 480 * 3 },
        { "ThreeFour", 3, 2, 480 * 3 },
        { "SevenSixteen", 7, 4, 480 * 7 / 4 },
        { "NumeratorZeroIgnored", 0, 2, 480 * 4 },
        { "ExponentSevenIgnored", 3, 7, 480 * 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        smf::Track t;
        t.timeSignature (0, c.numerator, c.exponent).note (0, 480, 0, 60).note (480 * 9, 480, 0, 60);
        const Read r (smf::file (480, { t }));
        const auto& bars = r.reader.barMap();
        ASSERT_GE (bars.size(), 3u);
        EXPECT_EQ (bars[0].length, c.barLength) << "the first bar takes the signature given at its start";
        // Every later bar has the same length and the next bar number.
        for (size_t i = 1; i < bars.size(); ++i)
        {
            EXPECT_EQ (bars[i].tick - bars[i - 1].tick, c.barLength);
            EXPECT_EQ (bars[i].bar, bars[i - 1].bar + 1);
        }
        // The last entry closes the bar that holds the last event (the note-off at 4800).
        EXPECT_GE (bars.back().tick, 4800);
        EXPECT_LT (bars.back().tick - c.barLength, 4800);
    }
}

TEST (MidiReader, MarkersAndEndOfTrackAreNotInTheList)
{
    smf::Track t;
    t.marker (0, "Verse").note (0, 96, 0, 60).marker (96, "End");
    const Read r (smf::file (96, { t }));
    for (const auto& e : r.reader.events())
        EXPECT_FALSE (e.status == 0xFF && (e.data1 == 0x06 || e.data1 == 0x2F)) << int (e.data1);
    // Only the note-on and its note-off remain.
    EXPECT_EQ (r.reader.events().size(), 2u);
}

TEST (MidiReader, NoteOffClosesTheLatestOpenNoteOfItsChannel)
{
    smf::Track t;
    // A note-off closes the latest open note of the same channel and note. Channel 0's off at 200
    // closes the note opened at 150, and the off at 300 closes the one opened at 0. The second
    // channel-1 off at 500 finds nothing open.
    t.noteOn (0, 0, 60).noteOn (100, 1, 60).noteOn (150, 0, 60); // channel 0 twice, channel 1 between
    t.noteOff (200, 0, 60).noteOff (300, 0, 60).noteOff (400, 1, 60).noteOff (500, 1, 60);
    const Read r (smf::file (96, { t }));
    const auto& notes = r.reader.notes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].endTick, 300) << "channel 0, opened first, closed last";
    EXPECT_EQ (notes[1].endTick, 400) << "channel 1 is not closed by channel 0's note-off";
    EXPECT_EQ (notes[2].endTick, 200);
    EXPECT_EQ (r.reader.channels(), (std::set<int> { 0, 1 }));
}

TEST (MidiReader, UnendedNoteKeepsNoEnd)
{
    smf::Track t;
    // The note-off is for 61, so note 60 stays open, and its end and lengths all keep −1.
    t.noteOn (0, 0, 60).noteOff (50, 0, 61).note (96, 96, 0, 62);
    const Read r (smf::file (96, { t }));
    ASSERT_EQ (r.reader.notes().size(), 2u);
    EXPECT_EQ (r.reader.notes()[0].endTick, -1);
    EXPECT_EQ (r.reader.notes()[0].lengthTicks, -1);
    EXPECT_EQ (r.reader.notes()[0].lengthSeconds, -1.0);
    EXPECT_EQ (r.reader.notes()[1].lengthTicks, 96);
}

TEST (MidiReader, SystemExclusiveTakesExactlyItsLength)
{
    // A packet split in two: the first part has no F7, the continuation is an F7 event.
    smf::Track t;
    // The notes after each sysex event still read correctly, so the reader steps over exactly the
    // stated lengths.
    t.sysex (0, 0xF0, { 0x43, 0x10, 0x4C }).note (0, 96, 0, 60).sysex (10, 0xF7, { 0x00, 0x7F, 0xF7 }).note (96, 96, 0, 64);
    const Read r (smf::file (96, { t }));
    ASSERT_EQ (r.reader.notes().size(), 2u);
    EXPECT_EQ (r.reader.notes()[0].lengthTicks, 96);
    EXPECT_EQ (r.reader.notes()[1].note, 64);
    const auto& first = r.reader.events().front();
    EXPECT_EQ (first.status, 0xF0);
    EXPECT_EQ (first.dataLength, 3u);
}

TEST (MidiReader, RunningStatusProgramsAndTrackEnds)
{
    // 90 3C 64, then running status for two more data pairs; C0 05 twice (the first counts).
    smf::Track t;
    // Ticks are absolute. The running-status pair at 10 ends note 60 (length 10), and the pair at
    // 20 opens note 64, which the explicit 93 40 00 at 40 closes (length 20).
    t.raw (0, { 0xC3, 0x05 }).raw (0, { 0x93, 0x3C, 0x64 }).raw (10, { 0x3C, 0x00 }).raw (20, { 0x40, 0x50 });
    t.raw (30, { 0xC3, 0x09 }).raw (40, { 0x93, 0x40, 0x00 });
    const Read r (smf::file (96, { t }));
    ASSERT_EQ (r.reader.notes().size(), 2u);
    EXPECT_EQ (r.reader.notes()[0].lengthTicks, 10);
    EXPECT_EQ (r.reader.notes()[1].lengthTicks, 20);
    EXPECT_EQ (r.reader.firstProgram (3), 5);
    // A channel with no program change reports 0xFF.
    EXPECT_EQ (r.reader.firstProgram (0), 0xFF);

    // A track whose first event has no status, and one cut inside an event.
    const Bytes noStatus = smf::chunk ("MTrk", { 0x00, 0x3C, 0x40 });
    // After a delta of 0x60, the status 0x81 and note 0x3C are followed by no velocity. The note
    // opened on channel 1 stays unended, and the header still returns 0.
    const Bytes cut = smf::chunk ("MTrk", { 0x00, 0x91, 0x3C, 0x40, 0x60, 0x81, 0x3C });
    const Read broken (smf::header (1, 2, 96) + noStatus + cut);
    ASSERT_EQ (broken.header, 0);
    ASSERT_EQ (broken.reader.notes().size(), 1u);
    EXPECT_EQ (broken.reader.notes()[0].channel, 1);
    EXPECT_EQ (broken.reader.notes()[0].endTick, -1);
}

TEST (MidiReader, NumbersEndTheirTrackPastFourBytesOrTheChunk)
{
    // The first track's note 61 and the second's 60 always read; what the
    // second track holds after them only when its numbers are sound. It is the
    // last chunk, so a number read on past it runs off the file's copy.
    struct Case
    {
        const char* what;
        Bytes tail;
        std::vector<int> notes;
    };
    // A four-byte zero delta is still read and note 62 follows. Five bytes, or a number cut by the
    // chunk's end, ends the track before 62.
    const Case cases[] {
        { "four-byte delta", { 0x80, 0x80, 0x80, 0x00, 0x90, 0x3E, 0x40 }, { 61, 60, 62 } },
        { "five-byte delta", { 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3E, 0x40 }, { 61, 60 } },
        { "five-byte meta length", { 0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x90, 0x3E, 0x40 }, { 61, 60 } },
        { "delta cut by the chunk's end", { 0x81 }, { 61, 60 } },
        { "meta length cut by the chunk's end", { 0x00, 0xFF, 0x01, 0x81 }, { 61, 60 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Read r (smf::header (1, 2, 96) + smf::chunk ("MTrk", smf::Track().noteOn (0, 1, 61).body())
                      + smf::chunk ("MTrk", Bytes { 0x00, 0x90, 0x3C, 0x40 } + c.tail));
        ASSERT_EQ (r.header, 0);
        std::vector<int> notes;
        for (const auto& n : r.reader.notes())
            notes.push_back (n.note);
        EXPECT_EQ (notes, c.notes);
    }
}

TEST (MidiReader, TempoChangesMoveSecondsAndTheAverage)
{
    smf::Track t;
    t.tempo (0, 1000000).note (0, 480, 0, 60).tempo (960, 250000).note (1440, 480, 0, 62);
    const Read r (smf::file (480, { t }));
    EXPECT_EQ (r.reader.firstTempo(), 1000000);
    const auto& notes = r.reader.notes();
    ASSERT_EQ (notes.size(), 2u);
    // 2 s to tick 960, then quarters of 0.25 s: bar 2 begins at 2.5 s. Seconds
    // inside a bar are interpolated linearly between its bar lines.
    EXPECT_DOUBLE_EQ (r.reader.barMap()[1].seconds, 2.5);
    EXPECT_DOUBLE_EQ (notes[0].lengthSeconds, 2.5 * 480 / 1920);
    EXPECT_DOUBLE_EQ (notes[1].startSeconds, 2.5 * 1440 / 1920);
    EXPECT_EQ (r.reader.totalTicks(), 1920);
    EXPECT_DOUBLE_EQ (r.reader.totalSeconds(), 2.5);
    // 2.5 s over 1920 / 480 = 4 quarters is 0.625 s per quarter, giving an average of 96 bpm.
    EXPECT_DOUBLE_EQ (r.reader.averageTempo(), 60.0 / (480 * 2.5 / 1920));
}

TEST (MidiReader, ABarLineBeforeTheLatestTempoChangeKeepsTheTempoOfItsTime)
{
    // Bar 2 starts at 1920 in 4/4 at 1 s per quarter; the tempo quickens at 2400,
    // then 1/8 from 2640 shortens bar 2 so that bar 3 begins at 2160, before the change.
    smf::Track t;
    t.tempo (0, 1000000).note (0, 480, 0, 60).tempo (2400, 250000).timeSignature (2640, 1, 3).note (2640, 480, 0, 62);
    const Read r (smf::file (480, { t }));
    const auto& bars = r.reader.barMap();
    ASSERT_GE (bars.size(), 5u);
    const struct
    {
        int32_t tick;
        double seconds;
    } expected[] = { { 0, 0.0 }, { 1920, 4.0 }, { 2160, 4.5 }, { 2400, 5.0 }, { 2640, 5.125 } };
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (bars[i].tick, expected[i].tick);
        EXPECT_DOUBLE_EQ (bars[i].seconds, expected[i].seconds);
    }
    // Bar times must rise strictly, even across the shortened bars.
    for (size_t i = 1; i < bars.size(); ++i)
        EXPECT_GT (bars[i].seconds, bars[i - 1].seconds);
}

TEST (MidiReader, TimeConversionsAtTheEdges)
{
    const Read r (smf::file (96, { smf::Track().note (0, 96 * 8, 0, 60) })); // two bars, 4 s
    const auto& m = r.reader;
    ASSERT_EQ (m.totalTicks(), 768);
    // A negative tick gives −1.0.
    EXPECT_EQ (m.tickToSeconds (-1), -1.0);
    EXPECT_EQ (m.tickToSeconds (0), 0.0);
    EXPECT_DOUBLE_EQ (m.tickToSeconds (192), 1.0);
    EXPECT_DOUBLE_EQ (m.tickToSeconds (768), 4.0);
    EXPECT_DOUBLE_EQ (m.tickToSeconds (769), 5.0) << "past the end: the last entry + 1 s";
    // Negative seconds clamp to tick 0, and 4.5 s past the end gives one tick past it, 769.
    EXPECT_EQ (m.secondsToTick (-0.5), 0);
    EXPECT_EQ (m.secondsToTick (1.0), 192);
    EXPECT_EQ (m.secondsToTick (4.5), 769);
    EXPECT_EQ (m.tickToBar (383), 1);
    EXPECT_EQ (m.tickToBar (384), 2);
    // A tick past the last bar line counts as the bar after the last, 3.
    EXPECT_EQ (m.tickToBar (5000), 3);
    EXPECT_EQ (m.secondsToBar (2.0), 2);
    EXPECT_EQ (m.barCount(), 2);

    // A reader that was never loaded reports no data, converts to tick or bar 1 and 1 s, and
    // averages 120 bpm.
    MidiReader empty;
    EXPECT_EQ (empty.parseHeader(), 1);
    EXPECT_EQ (empty.tickToSeconds (5), 1.0);
    EXPECT_EQ (empty.secondsToTick (5.0), 1);
    EXPECT_EQ (empty.tickToBar (5), 1);
    EXPECT_EQ (empty.totalTicks(), 0);
    EXPECT_EQ (empty.averageTempo(), 120.0);
}

TEST (MidiReader, HugeDeltaTimesStayBounded)
{
    // Division 1 and a delta of 2^28 - 1: the bar map stops at the last bar number.
    smf::Track t;
    // At division 1, a note at 2^28 − 1 ticks would need a huge number of bars; the map stops at
    // maxBars.
    t.note (0, 1, 0, 60).note (0x0FFFFFFF, 1, 0, 62);
    const Read r (smf::file (1, { t }));
    ASSERT_EQ (r.header, 0);
    EXPECT_EQ (r.reader.barMap().size(), size_t (MidiReader::maxBars));
    EXPECT_EQ (r.reader.notes().size(), 2u);
    EXPECT_GE (r.reader.notes()[1].startSeconds, r.reader.notes()[0].startSeconds);
}

TEST (MidiReader, ClearKeepsTheHandlers)
{
    struct Count : MidiPlayHandler
    {
        int calls = 0;
        void handleEvent (int, int, int, int32_t, int) override { ++calls; }
    } count;
    Read r (smf::file (96, { smf::Track().program (0, 2, 7).note (0, 96, 0, 60) }));
    r.reader.addHandler (&count);
    // Adding the same handler twice registers it once.
    r.reader.addHandler (&count);
    r.reader.clear();
    EXPECT_EQ (r.reader.parseHeader(), 1);
    EXPECT_EQ (r.reader.firstProgram (2), 0xFF);
    EXPECT_TRUE (r.reader.notes().empty());
    EXPECT_FALSE (r.reader.isParsed());
    r.reader.allNotesOff();
    // allNotesOff calls the handler once per channel, 16 times in all.
    EXPECT_EQ (count.calls, 16) << "registered once, still registered";
}

// --- Playback ------------------------------------------------------------------

struct Recorder : MidiPlayHandler, MidiBeatListener
{
    struct Call
    {
        int status, data1, data2;
        int32_t tick;
        int track;
    };
    std::vector<Call> calls;
    std::vector<std::pair<int32_t, char>> beats;
    // Set by the test before each playUpTo, so bar and beat calls are stamped with the tick played
    // to.
    int32_t now = 0;

    void handleEvent (int status, int data1, int data2, int32_t tick, int track) override
    {
        calls.push_back ({ status, data1, data2, tick, track });
    }
    void barStarted() override { beats.push_back ({ now, 'B' }); }
    void beatStarted() override { beats.push_back ({ now, 'b' }); }

    int count (int status) const
    {
        return int (std::count_if (calls.begin(), calls.end(), [status] (const Call& c) { return c.status == status; }));
    }
};

TEST (MidiPlayback, ClockNoticeNotesAndAllNotesOffAtTheEnd)
{
    smf::Track t0, t1;
    t0.note (100, 50, 0, 60);
    t1.note (120, 10, 3, 64);
    Read r (smf::file (96, { t0, t1 }));
    Recorder rec;
    r.reader.addHandler (&rec);

    // false means the end has not been reached; true comes once it has.
    EXPECT_FALSE (r.reader.playUpTo (99));
    ASSERT_EQ (rec.calls.size(), 1u) << "before the first event only the clock notice";
    EXPECT_EQ (rec.calls[0].status, 0);
    EXPECT_EQ (rec.calls[0].tick, 99);

    rec.calls.clear();
    EXPECT_FALSE (r.reader.playUpTo (130));
    // The clock notice, the note-on at 100, track 1's note-on at 120 and its note-off at 130.
    ASSERT_EQ (rec.calls.size(), 4u);
    EXPECT_EQ (rec.calls[1].status, 0x90);
    EXPECT_EQ (rec.calls[1].tick, 100);
    EXPECT_EQ (rec.calls[2].status, 0x93);
    EXPECT_EQ (rec.calls[2].track, 1);
    EXPECT_EQ (rec.calls[3].data2, 0) << "the note-off of track 1 at 130";

    for (int call = 0; call < 2; ++call)
    {
        rec.calls.clear();
        EXPECT_TRUE (r.reader.playUpTo (1000));
        int offs = 0;
        for (const auto& c : rec.calls)
            offs += (c.status & 0xF0) == 0xB0 && c.data1 == 123 ? 1 : 0;
        EXPECT_EQ (offs, 16) << "all notes off on every channel, on every call after the end";
    }

    rec.calls.clear();
    r.reader.rewind();
    // A rewind also calls the handler 16 times.
    EXPECT_EQ (rec.calls.size(), 16u);
    rec.calls.clear();
    EXPECT_FALSE (r.reader.playUpTo (100));
    // The clock notice and the note-on at 100 again.
    EXPECT_EQ (rec.calls.size(), 2u) << "from the start again";
}

TEST (MidiPlayback, TempoWalkAndSecondsToTicks)
{
    smf::Track t;
    t.note (0, 480, 0, 60).tempo (960, 250000).note (1440, 480, 0, 62);
    Read r (smf::file (480, { t }));
    r.reader.playUpTo (1000);
    // The tempo change at 960 comes after two quarters of 0.5 s, so at 1.0 s.
    EXPECT_DOUBLE_EQ (r.reader.secondsAtLastTempoChange(), 1.0);
    r.reader.rewind();
    EXPECT_EQ (r.reader.secondsAtLastTempoChange(), 0.0);

    Recorder rec;
    r.reader.addHandler (&rec);
    // Playing to 0 s stays at tick 0 but still plays the note-on there, once.
    r.reader.playToSeconds (0.0);
    EXPECT_EQ (r.reader.currentTick(), 0);
    EXPECT_EQ (rec.count (0x90), 1);
}

TEST (MidiPlayback, BeatsAndBarsInThreeFour)
{
    smf::Track t;
    t.timeSignature (0, 3, 2).note (0, 480 * 3 * 3, 0, 60);
    Read r (smf::file (480, { t }));
    Recorder rec;
    r.reader.setBeatListener (&rec, true);
    // One tick at a time, so each bar and beat call is stamped with its exact tick.
    for (int32_t tick = 0; tick <= 480 * 9 + 100; ++tick)
    {
        rec.now = tick;
        r.reader.playUpTo (tick);
    }
    const std::vector<std::pair<int32_t, char>> expected {
        { 0, 'B' }, { 480, 'b' }, { 960, 'b' }, { 1440, 'B' }, { 1920, 'b' }, { 2400, 'b' },
        { 2880, 'B' }, { 3360, 'b' }, { 3840, 'b' },
    };
    // In 3/4 at division 480, bars start at 0, 1440 and 2880 with beats every 480 ticks between;
    // the note ends at 4320.
    EXPECT_EQ (rec.beats, expected) << "nothing in the bar that marks the end";

    rec.beats.clear();
    r.reader.rewind();
    // Passing false turns the calls off: after a rewind, playing through the first bar and beat
    // produces none.
    r.reader.setBeatListener (&rec, false);
    r.reader.playUpTo (0);
    r.reader.playUpTo (480);
    EXPECT_TRUE (rec.beats.empty());
}
} // namespace
