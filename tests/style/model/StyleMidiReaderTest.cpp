// Style MIDI files: markers, tempos and time signatures per section, the split of
// the events by section with notes kept whole, and voices.
#include "style/model/StyleData.h"

#include "support/SmfWriter.h"

#include <juce_core/juce_core.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

namespace
{
std::string text (const VoiceKey& v)
{
    // Formats a voice as msb/lsb/program for readable comparisons.
    return std::to_string (v.msb) + "/" + std::to_string (v.lsb) + "/" + std::to_string (v.program);
}

std::vector<std::string> usedSections (const StyleData& style)
{
    // Used sections are listed in the order of style.sections, not by start tick.
    std::vector<std::string> names;
    for (const auto& s : style.sections)
        if (s->isUsed())
            names.push_back (s->name());
    return names;
}

std::vector<int64_t> ticksOf (const MidiEventList& list)
{
    std::vector<int64_t> ticks;
    for (const auto& e : list)
        ticks.push_back (e->tick);
    return ticks;
}

// A setup part from 0 and the given sections, all markers in track 0.
smf::Track markers (const std::vector<std::pair<int64_t, std::string>>& sections, int64_t end,
                    const std::string& setup = "SInt")
{
    // The setup marker goes at tick 0, each section marker at its tick, and the end of track at
    // end, all in one track.
    smf::Track t;
    t.marker (0, setup);
    for (const auto& [tick, name] : sections)
        t.marker (tick, name);
    t.end (end);
    return t;
}
} // namespace

TEST (StyleMidiReader, MarkersMakeTheSetupPartAndSections)
{
    smf::Track track;
    track.marker (0, "SFF2").marker (0, "SInt").marker (1920, "Main A").end (9600);
    const auto file = smf::file (480, { track });
    StyleData style;
    // On success the read returns the number of bytes consumed, here the whole file.
    ASSERT_EQ (style.readMidiFile (file), (int64_t) file.size());
    // An "SFF2" marker gives version 1; the cases below show "SFF1" gives 0 and no SFF marker
    // gives 2.
    EXPECT_EQ (style.sourceVersion, 1);
    EXPECT_EQ (style.resolution, 480);
    ASSERT_NE (style.common, nullptr);
    EXPECT_THAT (usedSections (style), ElementsAre ("Main A"));
    const auto& mainA = *style.findSection ("Main A")->midi;
    EXPECT_EQ (mainA.start, 1920);
    // The last section ends at the end of track, here 9600.
    EXPECT_EQ (mainA.end, 9600);
    // With no tempo or time signature in the file, the defaults 120 bpm and 4/4 apply.
    EXPECT_EQ (style.findSection ("Main A")->tempoText(), "120");
    EXPECT_EQ (style.findSection ("Main A")->timeSignatureText(), "4/4");
}

struct MarkerCase
{
    // Label printed by PrintTo in place of the case's fields.
    const char* what;
    std::vector<std::string> markers; // at ticks 0, 480, 960, ...
    int sourceVersion;                // -1: the read fails
    std::vector<std::string> used;
};
void PrintTo (const MarkerCase& c, std::ostream* os) { *os << c.what; }

class StyleMarkers : public ::testing::TestWithParam<MarkerCase>
{
};

TEST_P (StyleMarkers, AreComparedInUpperCase)
{
    smf::Track track;
    int64_t tick = 0;
    for (const auto& m : GetParam().markers)
        track.marker (tick, m), tick += 480;
    track.end (tick + 480);
    StyleData style;
    const auto result = style.readMidiFile (smf::file (480, { track }));
    if (GetParam().sourceVersion < 0)
    {
        EXPECT_EQ (result, -1);
        return;
    }
    ASSERT_GT (result, 0);
    EXPECT_EQ (style.sourceVersion, GetParam().sourceVersion);
    EXPECT_EQ (usedSections (style), GetParam().used);
}

// Lower-case names are matched and reported in their canonical case. "Intro D", "Fill In AB",
// "Main A " with a trailing space and "Verse" are not recognised as used sections. A repeated
// section, a section before SInt, a second SInt, a missing SInt and no markers at all each fail
// the read.
INSTANTIATE_TEST_SUITE_P (
    Files, StyleMarkers,
    ::testing::Values (
        MarkerCase { "lower case", { "sff1", "sint", "main a", "fill in ba" }, 0, { "Main A", "Fill In BA" } },
        MarkerCase { "no generation", { "SInt", "Intro A", "Ending C" }, 2, { "Intro A", "Ending C" } },
        MarkerCase { "container-only and unknown names", { "SInt", "Intro D", "Fill In AB", "Main A ", "Verse" }, 2,
                     {} },
        MarkerCase { "second Main A", { "SInt", "Main A", "Main B", "Main A" }, -1, {} },
        MarkerCase { "section before SInt", { "Main A", "SInt" }, -1, {} },
        MarkerCase { "second SInt", { "SInt", "Main A", "SInt" }, -1, {} },
        MarkerCase { "no SInt", { "SFF2", "Main A" }, -1, {} }, MarkerCase { "no markers", {}, -1, {} }));

TEST (StyleMidiReader, TempoWithinTheToleranceOfTheStartIsTheSectionsTempo)
{
    for (const auto& [tick, inSection] : std::vector<std::pair<int64_t, bool>> { { 1925, true }, { 1935, true },
                                                                                 { 1936, false } })
    {
        smf::Track track = markers ({ { 1920, "Main A" } }, 9600);
        smf::Track tempos;
        // A tempo of 0 at 2000 and a 2-byte tempo meta at 2001 are both dropped: only the 1936
        // change ever appears in tempoChanges.
        tempos.tempo (tick, 600000).tempo (2000, 0).raw (2001, { 0xFF, 0x51, 0x02, 0x07, 0xA1 }).end (2002);
        StyleData style;
        ASSERT_GT (style.readMidiFile (smf::file (480, { track, tempos })), 0);
        const auto& section = *style.findSection ("Main A");
        if (inSection)
        {
            // A tempo 5 or 15 ticks after 1920 still counts as Main A's own tempo; 16 ticks after,
            // it becomes a tempo change at 1936 and the section keeps 500000.
            EXPECT_EQ (section.midi->tempo, 600000u) << tick;
            EXPECT_EQ (section.tempo, 600000u) << tick;
            EXPECT_TRUE (section.midi->tempoChanges.empty()) << tick;
        }
        else
        {
            EXPECT_EQ (section.midi->tempo, 500000u) << tick;
            EXPECT_THAT (ticksOf (section.midi->tempoChanges), ElementsAre (1936));
        }
    }
}

TEST (StyleMidiReader, SetupTempoAndTimeSignatureApplyToEverySection)
{
    smf::Track track;
    track.marker (0, "SInt").tempo (0, 400000).timeSignature (0, 3, 2).marker (1920, "Main A").marker (3840, "Main B")
        .timeSignature (3845, 6, 3).timeSignature (4000, 7, 3).end (9600);
    StyleData style;
    ASSERT_GT (style.readMidiFile (smf::file (480, { track })), 0);
    EXPECT_EQ (style.common->tempo, 400000u);
    EXPECT_EQ (style.findSection ("Main A")->midi->tempo, 400000u);
    EXPECT_EQ (style.findSection ("Main B")->tempo, 400000u);
    EXPECT_EQ (style.findSection ("Main A")->timeSignatureText(), "3/4");
    EXPECT_EQ (style.findSection ("Main B")->timeSignatureText(), "6/8");

    smf::Track shortSignature;
    // A time signature meta with three data bytes instead of four fails the whole read.
    shortSignature.marker (0, "SInt").meta (0, 0x58, { 4, 2, 24 }).end (10);
    EXPECT_EQ (style.readMidiFile (smf::file (480, { shortSignature })), -1);
}

TEST (StyleMidiReader, NotesStayWholeWithinTheirSection)
{
    smf::Track notes;
    notes.note (1920, 7780, 0, 60)   // off at 9700, beyond Main A's end 9600
        .note (2000, 7600, 0, 62)    // off exactly at the boundary 9600
        .noteOn (9600, 0, 64)        // on at the boundary: Main B
        .noteOff (9650, 0, 64)
        .noteOn (10000, 1, 65)       // off at the same tick: a note of no length
        .noteOff (10000, 1, 65)
        .noteOn (11000, 2, 70)       // never ended
        .noteOn (12000, 3, 71)       // at the end of the last section: in none
        .end (12000);
    const auto track = markers ({ { 1920, "Main A" }, { 9600, "Main B" } }, 12000);
    StyleData style;
    ASSERT_GT (style.readMidiFile (smf::file (480, { track, notes })), 0);
    const auto& mainA = *style.findSection ("Main A")->midi;
    const auto& mainB = *style.findSection ("Main B")->midi;
    // Main A ends where Main B starts; Main B, the last section, ends at the end of track.
    EXPECT_EQ (mainA.end, 9600);
    EXPECT_EQ (mainB.end, 12000);

    // Channel 0 of Main A holds the notes at 1920 and 2000. The note at 9600 starts on the
    // boundary and goes to Main B.
    ASSERT_EQ (mainA.channels[0]->notes.size(), 2u);
    const auto longNote = mainA.channels[0]->notes[0];
    ASSERT_EQ (longNote->linked.size(), 1u);
    // The note-off at 9700 is clipped to Main A's end and filed there, ahead of
    // the note-off that lies at the boundary.
    EXPECT_EQ (longNote->linked[0]->tick, 9600);
    // Note-ons at 1920 and 2000, then the clipped note-off, then the note-off that was already at
    // 9600.
    EXPECT_THAT (ticksOf (mainA.events), ElementsAre (1920, 2000, 9600, 9600));
    EXPECT_EQ (mainA.events[2], longNote->linked[0]);
    EXPECT_EQ (mainA.events[3], mainA.channels[0]->notes[1]->linked[0]);

    // The note-on at 12000 is at the last section's end, so it falls outside every section.
    EXPECT_THAT (ticksOf (mainB.events), ElementsAre (9600, 9650, 10000, 10000, 11000));
    EXPECT_EQ (mainB.channels[1]->notes.size(), 1u);
    EXPECT_EQ (mainB.channels[1]->notes[0]->linked[0]->tick, 10000);
    ASSERT_EQ (mainB.channels[2]->notes.size(), 1u);
    // A note that never ends has no linked note-off.
    EXPECT_TRUE (mainB.channels[2]->notes[0]->linked.empty());
    EXPECT_TRUE (mainB.channels[3]->notes.empty());
}

TEST (StyleMidiReader, ClippedNoteOffsStandInReverseOrderAtTheBoundary)
{
    smf::Track notes;
    // Three notes start in Main A and all end at 4000, past its end at 3840.
    notes.noteOn (1920, 0, 60).noteOn (1930, 0, 61).noteOn (1940, 0, 62).noteOff (4000, 0, 60).noteOff (4000, 0, 61)
        .noteOff (4000, 0, 62).end (5760);
    const auto track = markers ({ { 1920, "Main A" }, { 3840, "Main B" } }, 5760);
    StyleData style;
    ASSERT_GT (style.readMidiFile (smf::file (480, { track, notes })), 0);
    const auto& mainA = *style.findSection ("Main A")->midi;
    std::vector<int> order;
    for (const auto& e : mainA.events)
        order.push_back (e->data[0] + (isNoteOff (*e) ? 100 : 0));
    // Adding 100 marks note-offs. Clipped note-offs appear at 3840 in reverse order: 62, 61, 60.
    EXPECT_THAT (order, ElementsAre (60, 61, 62, 162, 161, 160));
    // Main B gets nothing, because every note-off was moved back into Main A.
    EXPECT_TRUE (style.findSection ("Main B")->midi->events.empty());
}

TEST (StyleMidiReader, TheLastEndOfTrackInTimeEndsTheLastSection)
{
    smf::Track notes;
    notes.note (1920, 7780, 0, 60).end (9700);
    smf::Track endsFirst;
    endsFirst.end (9650);
    StyleData style;
    // The tracks end at 9700, 9600 and 9650. The latest, 9700, ends Main A regardless of track
    // order, so the note-off at 9700 is not clipped.
    ASSERT_GT (style.readMidiFile (smf::file (480, { notes, markers ({ { 1920, "Main A" } }, 9600), endsFirst })), 0);
    const auto& mainA = *style.findSection ("Main A")->midi;
    EXPECT_EQ (mainA.end, 9700);
    EXPECT_THAT (ticksOf (mainA.events), ElementsAre (1920, 9700));
}

TEST (StyleMidiReader, VoicesFromTheSetupPartAndBeforeTheFirstNote)
{
    smf::Track track = markers ({ { 1920, "Main A" }, { 3840, "Main B" } }, 5760);
    smf::Track voices;
    // Before 1920 (the setup part), channel 9 gets 0/112/5 and channel 2 gets 8/0/3. At 1920,
    // before Main A's first note, channel 9 changes its LSB and program. The program at 1940 comes
    // after the note at 1930 and is ignored.
    voices.control (0, 9, 0, 0).control (0, 9, 32, 112).program (0, 9, 5)
        .control (0, 2, 0, 8).program (0, 2, 3)
        .control (1920, 9, 32, 113).program (1920, 9, 7)
        .noteOn (1930, 9, 36).program (1940, 9, 9) // after the first note: no effect
        .control (1950, 9, 7, 100)
        .control (3840, 9, 32, 114)                // a bank select alone changes nothing
        .noteOn (3900, 9, 38)
        .end (5760);
    StyleData style;
    ASSERT_GT (style.readMidiFile (smf::file (480, { track, voices })), 0);
    EXPECT_EQ (text (style.common->voices[9]), "0/112/5");
    EXPECT_EQ (text (style.common->voices[2]), "8/0/3");
    const auto mainA = style.findSection ("Main A");
    const auto mainB = style.findSection ("Main B");
    EXPECT_EQ (text (mainA->midi->channels[9]->voice()), "0/113/7");
    EXPECT_EQ (text (mainA->channels[9]->voice()), "0/113/7");
    // A lone bank LSB with no program at 3840 leaves Main B on the setup voice.
    EXPECT_EQ (text (mainB->channels[9]->voice()), "0/112/5");
    EXPECT_EQ (text (mainB->channels[2]->voice()), "8/0/3");
    // The section's channel and the MIDI data's channel are the same object.
    EXPECT_EQ (mainA->channels[9]->midi, mainA->midi->channels[9]);
    // Bank selects and program changes never enter the events.
    EXPECT_THAT (ticksOf (mainA->midi->events), ElementsAre (1930, 1950));
    // Every setup-part event here is a bank select or a program change, so none are kept.
    EXPECT_TRUE (style.common->events.empty());
}

TEST (StyleMidiReader, ASetupPartWithoutSectionsKeepsNothing)
{
    smf::Track track;
    track.marker (0, "SInt").tempo (0, 400000).timeSignature (0, 3, 2).noteOn (10, 0, 60).noteOff (20, 0, 60).end (30);
    StyleData style;
    ASSERT_GT (style.readMidiFile (smf::file (480, { track })), 0);
    EXPECT_TRUE (usedSections (style).empty());
    // With no section, the setup part's tempo and time signature fall back to the defaults and its
    // events are discarded.
    EXPECT_EQ (style.common->tempo, 500000u);
    EXPECT_EQ (style.common->timeSignature, defaultTimeSignature);
    EXPECT_TRUE (style.common->events.empty());
}

TEST (StyleMidiReader, SetupEventsGoToTheSetupPart)
{
    smf::Track track = markers ({ { 1920, "Main A" } }, 3840);
    smf::Track setup;
    setup.control (0, 0, 7, 90).sysex (5, 0xF0, { 0x43, 0x10, 0xF7 }).noteOn (10, 0, 60).noteOff (1920, 0, 60).end (1920);
    StyleData style;
    ASSERT_GT (style.readMidiFile (smf::file (480, { track, setup })), 0);
    // The controller at 0, the sysex at 5 and the note-on at 10 all precede the first section, so
    // they stay in the setup part.
    EXPECT_THAT (ticksOf (style.common->events), ElementsAre (0, 5, 10));
    // A note-off at the first section's start belongs to no section.
    EXPECT_TRUE (style.findSection ("Main A")->midi->events.empty());
}

TEST (StyleMidiReader, ABrokenFileFails)
{
    StyleData style;
    // An empty buffer fails, and so does a header that no track chunk follows.
    EXPECT_EQ (style.readMidiFile ({}), -1);
    EXPECT_EQ (style.readMidiFile ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0 }), -1);
}

// --- Against the step-by-step split -------------------------------------------------------

namespace
{
using Described = std::tuple<int64_t, int, Bytes>;

// Reduces an event to tick, status and data so the two splits can be compared by value.
Described describe (const CMidiEventItem& e) { return { e.tick, e.status, e.data }; }

// The split as a walk over the merged list that really moves clipped note-offs.
std::vector<std::vector<Described>> stepByStepSplit (const Bytes& file, const std::vector<std::pair<int64_t, int64_t>>& sections,
                                                     int64_t firstSectionTick)
{
    MidiData data;
    data.read (file);
    auto list = data.events;
    std::vector<std::vector<Described>> out (sections.size());
    // Note-offs, and note-ons whose off is at the same tick, belong to a section with start < t ≤
    // end. All other events need start ≤ t < end. For example, an off at exactly 9600 goes to the
    // section that ends there.
    auto choose = [&] (int64_t t, bool endsThere) -> int {
        for (size_t i = 0; i < sections.size(); ++i)
            if (endsThere ? (sections[i].first < t && t <= sections[i].second)
                          : (sections[i].first <= t && t < sections[i].second))
                return (int) i;
        return -1;
    };
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto e = list[i];
        // Events before the first section belong to the setup part, and voice events are never
        // split, so both are skipped.
        if (e->tick < firstSectionTick || isBankSelect (*e) || isProgramChange (*e))
            continue;
        MidiEventPtr off;
        size_t offIndex = 0;
        if (isNoteOn (*e))
            for (size_t j = i + 1; j < list.size() && off == nullptr; ++j)
                if (isNoteOff (*list[j]) && list[j]->channel() == e->channel() && list[j]->data[0] == e->data[0])
                    off = list[j], offIndex = j;
        const bool zero = off != nullptr && off->tick == e->tick;
        const int s = choose (e->tick, isNoteOff (*e) || zero);
        if (s < 0)
            continue;
        out[(size_t) s].push_back (describe (*e));
        // An off past the section's end is moved to that end and reinserted before the first later
        // event at or after that tick. Because offIndex > i, erasing does not shift position i.
        // Each later clipped off lands in front of earlier ones, which gives the reverse order
        // checked above.
        if (off != nullptr && off->tick > sections[(size_t) s].second)
        {
            off->tick = sections[(size_t) s].second;
            list.erase (list.begin() + (int64_t) offIndex);
            size_t k = i + 1;
            while (k < list.size() && list[k]->tick < off->tick)
                ++k;
            list.insert (list.begin() + (int64_t) k, off);
        }
    }
    return out;
}
} // namespace

TEST (StyleMidiReader, SplitsAsTheStepByStepWalkDoes)
{
    // juce::Random seeded per iteration makes each of the 60 cases repeatable.
    for (int seed = 1; seed <= 60; ++seed)
    {
        juce::Random random (seed);
        const int sectionCount = 1 + random.nextInt (4);
        std::vector<std::pair<int64_t, std::string>> names;
        const char* const candidates[] { "Intro A", "Main A", "Fill In AA", "Main B", "Ending A" };
        int64_t tick = random.nextInt (3) * 96;
        for (int s = 0; s < sectionCount; ++s)
        {
            names.push_back ({ tick, candidates[s] });
            // A step may be 0, which gives two sections at one tick, or 1 tick off the 96 grid.
            tick += random.nextInt (3) * 96 + (random.nextBool() ? 0 : 1);
        }
        const int64_t end = tick + 96;
        std::vector<smf::Track> tracks { markers (names, end) };
        for (int t = 0; t < 1 + random.nextInt (3); ++t)
        {
            smf::Track track;
            int64_t at = 0;
            for (int n = 0; n < 40; ++n)
            {
                at += random.nextInt (3) * 24;
                const auto channel = (uint8_t) random.nextInt (2);
                const auto note = (uint8_t) (60 + random.nextInt (3));
                switch (random.nextInt (4))
                {
                    case 0: track.noteOn (at, channel, note); break;
                    case 1: track.noteOff (at, channel, note); break;
                    // A note-on with velocity 0 is used as well as a plain note-off.
                    case 2: track.raw (at, { (uint8_t) (0x90 | channel), note, 0 }); break;
                    default: track.control (at, channel, 7, 1); break;
                }
            }
            // A track ends at its last event or up to 200 ticks before the overall end, whichever
            // is later.
            track.end (std::max (at, end - random.nextInt (2) * 200));
            tracks.push_back (track);
        }
        const auto file = smf::file (96, tracks);

        StyleData style;
        ASSERT_GT (style.readMidiFile (file), 0) << seed;
        std::vector<std::pair<int64_t, int64_t>> bounds;
        std::vector<std::vector<Described>> got;
        for (const auto& [t, name] : names)
        {
            const auto& midi = *style.findSection (name)->midi;
            // The reference walk uses the reader's own bounds, so only the split of the events is
            // compared.
            bounds.push_back ({ midi.start, midi.end });
            got.emplace_back();
            for (const auto& e : midi.events)
                got.back().push_back (describe (*e));
        }
        EXPECT_EQ (got, stepByStepSplit (file, bounds, names.front().first)) << "seed " << seed;
    }
}

// --- Real files with markers added -------------------------------------------------------------

TEST (StyleMidiReader, RealFilesAreNoStylesUntilMarkersAreAdded)
{
    const auto files = juce::File ("/usr/share/games/openttd/baseset/openmsx").findChildFiles (juce::File::findFiles, false, "*.mid");
    // The files come from an installed package; without it the test is skipped.
    if (files.isEmpty())
        GTEST_SKIP() << "openttd-openmsx is not installed";
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        juce::MemoryBlock block;
        ASSERT_TRUE (f.loadFileAsData (block));
        Bytes bytes ((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize());
        StyleData plain;
        // A plain MIDI file has no SInt marker and is therefore no style.
        EXPECT_EQ (plain.readMidiFile (bytes), -1);

        MidiData data;
        ASSERT_GT (data.read (bytes), 0);
        int64_t last = 0;
        for (const auto& e : data.metaEvents)
            last = std::max (last, e->tick);
        // bar is four quarter notes. Sections start at bar, half and three quarters of the last
        // meta tick, each at least one bar in.
        const int64_t bar = data.division * 4;
        const std::vector<std::pair<int64_t, std::string>> sections { { bar, "Main A" },
                                                                      { std::max (bar, last / 2), "Main B" },
                                                                      { std::max (bar, last * 3 / 4), "Ending A" } };
        // One more track with the markers; the header counts it.
        auto marked = bytes;
        // The track count is the big-endian 16-bit value at header bytes 10 and 11, raised by one
        // for the appended track.
        const auto tracks = (uint16_t) ((marked[10] << 8 | marked[11]) + 1);
        marked[10] = (uint8_t) (tracks >> 8);
        marked[11] = (uint8_t) tracks;
        const auto markerTrack = markers (sections, sections.back().first).bytes();
        marked.insert (marked.end(), markerTrack.begin(), markerTrack.end());

        StyleData style;
        ASSERT_EQ (style.readMidiFile (marked), (int64_t) marked.size());
        size_t setupEvents = 0;
        for (const auto& e : data.events)
            if (e->tick < bar && ! isBankSelect (*e) && ! isProgramChange (*e))
                ++setupEvents;
        // Setup events are those before the first section, excluding bank selects and program
        // changes.
        EXPECT_EQ (style.common->events.size(), setupEvents);
        for (const auto& [tick, name] : sections)
        {
            const auto& midi = *style.findSection (name)->midi;
            EXPECT_EQ (midi.start, tick);
            size_t noteOns = 0, expected = 0;
            for (const auto& e : midi.events)
            {
                ASSERT_GE (e->tick, midi.start) << name;
                ASSERT_LE (e->tick, midi.end) << name;
                noteOns += isNoteOn (*e) ? 1 : 0;
            }
            for (const auto& e : data.events)
                expected += isNoteOn (*e) && e->tick >= midi.start && e->tick < midi.end ? 1 : 0;
            EXPECT_EQ (noteOns, expected) << name;
            EXPECT_GT (noteOns, 0u) << name;
        }
    }
}
