// Loading any style file, the completeness check and the tidy-up for the keyboard.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "style/model/StyleFixtures.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;
using namespace stylefx;

namespace
{
// Formats a voice as msb/lsb/program for readable comparisons.
std::string text (const VoiceKey& v)
{
    return std::to_string (v.msb) + "/" + std::to_string (v.lsb) + "/" + std::to_string (v.program);
}

// A style MIDI file with the given generation marker: Intro A, Main A and
// Ending A; voices of banks the keyboard lacks, a piano for the velocity curves,
// a system-exclusive message; and an empty chord-table chunk unless asked not to.
Bytes markedFile (const std::string& generation, uint16_t division = 480, bool emptyTables = true)
{
    // One bar of four quarter notes in ticks: 1920 at the default division of 480.
    const int64_t bar = division * 4;
    smf::Track t;
    // An empty generation gives a MIDI file with no generation marker, which is used as the plain
    // case.
    if (! generation.empty())
        t.marker (0, generation);
    t.marker (0, "SInt");
    // Setup on channels 3 to 6 at tick 0: bank MSB, bank LSB, then program, so the program change
    // commits each channel's voice.
    t.control (0, 3, 0, 0).control (0, 3, 32, 110).program (0, 3, 5);   // 0/110: becomes 121/10
    t.control (0, 4, 0, 8).control (0, 4, 32, 0).program (0, 4, 0);     // bank 8 piano: curve 1
    t.control (0, 5, 0, 8).control (0, 5, 32, 0).program (0, 5, 2);     // bank 8, program 2: no curve
    t.control (0, 6, 0, 63).control (0, 6, 32, 7).program (0, 6, 1);    // 63: becomes 111
    const char* const names[] { "Intro A", "Main A", "Ending A" };
    // Sections sit at bars 1 to 3, leaving bar 0 for the setup.
    for (int s = 1; s <= 3; ++s)
    {
        const int64_t start = s * bar;
        t.marker (start, names[s - 1]);
        t.sysex (start, 0xF0, { 0x43, 0x10, 0xF7 });
        t.note (start, 10, 3, 50).note (start, 10, 4, 60);
        // Raw note-on/note-off pairs with velocity 20 on channels 4 and 5, so each channel's
        // velocities can be read back after loading.
        t.raw (start + 20, { 0x94, 61, 20 }).raw (start + 21, { 0x84, 61, 0 });
        t.raw (start + 30, { 0x95, 62, 20 }).raw (start + 31, { 0x85, 62, 0 });
        t.note (start + 40, 10, 6, 64);
    }
    // The track ends after the third section, at bar 4.
    t.end (4 * bar);
    auto file = smf::file (division, { t });
    if (emptyTables)
        file.insert (file.end(), { 'C', 'A', 'S', 'M', 0, 0, 0, 0 });
    return file;
}

// Reads the velocity (the second data byte) of each note-on in a channel's note list, in stored
// order.
std::vector<int> velocitiesOf (const SegInfo& section, size_t channel)
{
    std::vector<int> v;
    for (const auto& n : section.midi->channels[channel]->notes)
        v.push_back (n->data[1]);
    return v;
}

// True when any of the section's events has status 0xF0, a system-exclusive message.
bool hasSysex (const SegInfo& section)
{
    for (const auto& e : section.midi->events)
        if (e->status == 0xF0)
            return true;
    return false;
}

// Writes the bytes to a file in the temporary directory and returns its full path. A failed write
// is recorded as a test failure, but the path is still returned.
juce::String writeTemp (const hvtest::TempDir& dir, const char* name, const Bytes& bytes)
{
    const auto path = dir.child (name).getFullPathName();
    EXPECT_TRUE (writeFileVector (path, bytes));
    return path;
}
} // namespace

TEST (StyleLoad, AMissingFileIsNoStyle)
{
    hvtest::TempDir dir;
    // Three paths that cannot be loaded as a style. Each fails with -1 and leaves the document as
    // new.
    for (const auto& path : { dir.child ("missing.sty").getFullPathName(), juce::String(), dir.file().getFullPathName() })
    {
        StyleData style;
        EXPECT_EQ (style.load (path, true), -1) << path;
        EXPECT_TRUE (style.path.isEmpty());
        EXPECT_EQ (style.formatCode, 7);
    }
}

TEST (StyleLoad, AMarkedFileIsTidiedOnlyWhenAsked)
{
    hvtest::TempDir dir;
    const auto path = writeTemp (dir, "marked.mid", markedFile ("SFF2"));

    StyleData kept;
    // Loading with tidying off keeps everything as stored; the SFF2 marker yields format code 1.
    ASSERT_EQ (kept.load (path, false), 0);
    EXPECT_EQ (kept.formatCode, 1);
    EXPECT_EQ (kept.path, path);
    const auto& main = *kept.findSection ("Main A");
    EXPECT_EQ (text (main.channels[3]->voice()), "0/110/5");
    EXPECT_TRUE (hasSysex (main));
    // Channel 4's velocities come back untouched: 100 and 20.
    EXPECT_THAT (velocitiesOf (main, 4), ElementsAre (100, 20));
}

TEST (StyleLoad, TidyingAMarkedFileAdaptsBanksVelocitiesAndMessages)
{
    // A chord-table chunk of the marked generation that the keyboard cannot
    // hold: rule 2 (guitar) with its tables, and a destination beyond 15.
    auto tables = markedFile ("SFF2", 480, false);
    Bytes ctb2 { 4, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 20, 0, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0, 127 };
    for (int r = 0; r < 3; ++r)
        ctb2.insert (ctb2.end(), { 2, 0x81, 0, 12, 120, 5 });
    // The chunk nests a CSEG holding an Sdec that names Main A, followed by the Ctb2 record, so
    // the tables apply to Main A.
    const auto casm = smf::chunk ("CASM", smf::chunk ("CSEG", [&] {
        auto payload = smf::chunk ("Sdec", { 'M', 'a', 'i', 'n', ' ', 'A' });
        const auto channel = smf::chunk ("Ctb2", ctb2);
        payload.insert (payload.end(), channel.begin(), channel.end());
        return payload;
    }()));
    tables.insert (tables.end(), casm.begin(), casm.end());
    hvtest::TempDir dir;
    const auto path = writeTemp (dir, "tidy.mid", tables);

    StyleData raw;
    // Without tidying, the unsupported rule 2 is kept on channel 4's middle range.
    ASSERT_EQ (raw.load (path, false), 0);
    EXPECT_EQ (raw.formatCode, 1);
    EXPECT_EQ (raw.findSection ("Main A")->channels[4]->middleRange.rule, 2);

    StyleData style;
    // With tidying, the marked file becomes format code 2 and every section is adapted.
    ASSERT_EQ (style.load (path, true), 0);
    EXPECT_EQ (style.formatCode, 2);
    for (const auto* name : { "Intro A", "Main A", "Ending A" })
    {
        const auto& section = *style.findSection (name);
        SCOPED_TRACE (name);
        // System-exclusive messages are removed, and both the shown voice and the data voice take
        // the rewritten bank: 0/110 becomes 121/10 and 63/7 becomes 111/7.
        EXPECT_FALSE (hasSysex (section));
        EXPECT_EQ (text (section.channels[3]->voice()), "121/10/5");
        EXPECT_EQ (text (section.channels[3]->midi->voice()), "121/10/5");
        EXPECT_EQ (text (section.channels[6]->voice()), "111/7/1");
        EXPECT_EQ (text (section.channels[4]->voice()), "8/0/0");
        EXPECT_THAT (velocitiesOf (section, 4), ElementsAre (97, 23)); // curve 1
        EXPECT_THAT (velocitiesOf (section, 5), ElementsAre (20)); // program 2: none
    }
    // Destination 20 is no channel: channel 4's own defaults of Main A (rule 0,
    // table 2, retrigger 4).
    const auto& range = style.findSection ("Main A")->channels[4]->middleRange;
    EXPECT_EQ (range.rule, 0);
    EXPECT_EQ (range.table, 2);
    EXPECT_EQ (range.retrigger, 4);
}

TEST (StyleLoad, FilesWithoutMarkerAndContainersAreNeverTidied)
{
    hvtest::TempDir dir;
    StyleData plain;
    // With no generation marker there is nothing to tidy even when tidying is asked for, so the
    // 0/110 voice stays; code 2 comes from the load itself.
    ASSERT_EQ (plain.load (writeTemp (dir, "plain.mid", markedFile ("")), true), 0);
    EXPECT_EQ (plain.formatCode, 2);
    EXPECT_EQ (text (plain.findSection ("Main A")->channels[3]->voice()), "0/110/5");

    StyleData source;
    // An SFF1 file is saved as a container with code 5. Loading that container with tidying on
    // keeps code 5, the voices and the velocities.
    ASSERT_EQ (source.load (writeTemp (dir, "first.mid", markedFile ("SFF1")), false), 0);
    const auto container = dir.child ("style.sty").getFullPathName();
    ASSERT_TRUE (source.save (container, 5));
    StyleData fromContainer;
    ASSERT_EQ (fromContainer.load (container, true), 0);
    EXPECT_EQ (fromContainer.formatCode, 5);
    EXPECT_EQ (text (fromContainer.findSection ("Main A")->channels[3]->voice()), "0/110/5");
    EXPECT_THAT (velocitiesOf (*fromContainer.findSection ("Main A"), 4), ElementsAre (100, 20));
}

TEST (StyleLoad, HighResolutionsAreRescaledThenTidied)
{
    hvtest::TempDir dir;
    // At division 960 a bar is 3840 ticks, so Main A starts at bar 2, 2 × 3840 = 7680 ticks.
    const auto path = writeTemp (dir, "fine.mid", markedFile ("SFF1", 960));
    StyleData kept;
    ASSERT_EQ (kept.load (path, false), 0);
    EXPECT_EQ (kept.resolution, 960);
    EXPECT_EQ (kept.findSection ("Main A")->midi->start, 7680);

    StyleData style;
    // Tidying first halves the ticks and then rewrites. The start becomes 3840, the end 11520 / 2
    // = 5760, and the first channel 4 note's off at 7690 becomes 3845.
    ASSERT_EQ (style.load (path, true), 0);
    EXPECT_EQ (style.resolution, 480);
    EXPECT_EQ (style.formatCode, 2);
    const auto& main = *style.findSection ("Main A");
    EXPECT_EQ (main.midi->start, 3840);
    EXPECT_EQ (main.midi->end, 5760);
    EXPECT_EQ (main.midi->channels[4]->notes[0]->linked[0]->tick, 3845);
    // The velocities after rescaling still pass through curve 1.
    EXPECT_THAT (velocitiesOf (main, 4), ElementsAre (97, 23));
}

TEST (StyleLoad, ABrokenChordTableChunkFallsBackToTheBuiltInTables)
{
    // The file without the empty chord-table chunk, extended in two ways.
    auto bytes = markedFile ("SFF1", 480, false);
    const auto casm = smf::chunk ("CASM", smf::chunk ("CSEG", smf::chunk ("Sdec", { 'M', 'a', 'i', 'n', ' ', 'A' })));
    auto good = bytes;
    good.insert (good.end(), casm.begin(), casm.end());
    auto broken = bytes;
    // A CASM header that claims 200 bytes, followed by a single byte.
    broken.insert (broken.end(), { 'C', 'A', 'S', 'M', 0, 0, 0, 200, 1 });
    StyleData style;
    // parse works on bytes directly. A valid chord-table chunk gives code 0. A broken one still
    // parses, but with code 6, and the built-in tables are used.
    EXPECT_EQ (style.parse (good, false), 0);
    EXPECT_EQ (style.formatCode, 0);
    EXPECT_EQ (style.parse (broken, false), 0);
    EXPECT_EQ (style.formatCode, 6);
    // Bytes that are no MIDI file fail with -1 and reset the code to the new-document value 7.
    EXPECT_EQ (style.parse ({ 1, 2, 3 }, false), -1);
    EXPECT_EQ (style.formatCode, 7);
}

TEST (StyleLoad, WhatIsNoStyleIsToldApart)
{
    smf::Track song;
    song.marker (0, "Verse").note (0, 240, 0, 60).end (1920);
    // A plain song: one track with a marker that is no section name and one note.
    const auto plainMidi = smf::file (480, { song });
    const auto marked = markedFile ("SFF2");
    StyleData source;
    // A marked style is saved as a container, giving valid container bytes to damage.
    ASSERT_EQ (source.parse (marked, false), 0);
    hvtest::TempDir dir;
    const auto containerPath = dir.child ("c.sty").getFullPathName();
    ASSERT_TRUE (source.save (containerPath, 5));
    auto newer = readFileBytes (containerPath);
    newer[6] = '7'; // "V07"
    auto brokenContainer = readFileBytes (containerPath);
    brokenContainer[8] = 'X'; // the information block's tag

    struct Case
    {
        const char* name;
        Bytes bytes;
        StyleFileProblem expected;
    };
    // Each case fails to parse, and findStyleFileProblem must name the reason. The inputs are:
    // nothing, stray text, MIDI without section markers, MIDI cut short by three bytes or to 60
    // bytes, a container of a later version, and a container with a damaged block tag.
    const Case cases[] = {
        { "nothing", {}, StyleFileProblem::empty },
        { "text", { 'h', 'e', 'l', 'l', 'o' }, StyleFileProblem::other },
        { "a song without style markers", plainMidi, StyleFileProblem::midiWithoutSections },
        { "the song cut short", Bytes (plainMidi.begin(), plainMidi.end() - 3), StyleFileProblem::midiCutShort },
        { "a style cut short", Bytes (marked.begin(), marked.begin() + 60), StyleFileProblem::midiCutShort },
        { "a newer container", newer, StyleFileProblem::newerContainer },
        { "a damaged container", brokenContainer, StyleFileProblem::other },
    };
    for (const auto& c : cases)
    {
        StyleData style;
        // parse must fail before the classification is checked, so no case classifies a loadable
        // file.
        EXPECT_NE (style.parse (c.bytes, true), 0) << c.name;
        EXPECT_EQ (findStyleFileProblem (c.bytes), c.expected) << c.name;
    }
}

struct RequiredCase
{
    std::vector<std::string> used;
    bool complete;
};
// Prints the list of used section names in failure messages.
void PrintTo (const RequiredCase& c, std::ostream* os) { *os << testing::PrintToString (c.used); }

class RequiredSections : public ::testing::TestWithParam<RequiredCase>
{
};

TEST_P (RequiredSections, AreAnIntroAMainAndAnEnding)
{
    StyleData style;
    for (const auto& name : GetParam().used)
        useSection (style, name, 0, 1);
    EXPECT_EQ (style.hasRequiredSections(), GetParam().complete);
}

// A style is complete only with a used intro, main and ending. Fills and the break do not count as
// an ending, and the empty document is incomplete.
INSTANTIATE_TEST_SUITE_P (
    Styles, RequiredSections,
    ::testing::Values (RequiredCase { { "Intro A", "Main A", "Ending A" }, true },
                       RequiredCase { { "Intro C", "Main D", "Ending B", "Fill In BA" }, true },
                       RequiredCase { { "Intro A", "Main A", "Fill In AA", "Fill In BA" }, false },
                       RequiredCase { { "Main A", "Ending A" }, false }, RequiredCase { { "Intro A", "Ending A" }, false },
                       RequiredCase { {}, false }));

// --- Velocity curves and bank rewrites ------------------------------------------------------------

struct CurveCase
{
    // The curve number counted from 1, the input velocity and the expected output velocity.
    int curve, in, out;
};

class VelocityCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P (VelocityCurve, MapsAlongItsSegments)
{
    CMidiEventItem note;
    note.status = 0x90;
    note.data = { 60, (uint8_t) GetParam().in };
    // A single range that covers every note from 0 to 127 with the chosen curve.
    applyVelocityCurve (note, { { 0, 127, GetParam().curve } });
    EXPECT_EQ (note.data[1], GetParam().out);
}

// The ends are fixed: 0 stays 0 and 127 stays 127. Curve points map exactly, such as 21 to 24 and
// 121 to 120 on curve 1. Values between points move along the segments, so curve 1 maps 100 to 97
// and 20 to 23.
INSTANTIATE_TEST_SUITE_P (Velocities, VelocityCurve,
                          ::testing::Values (CurveCase { 1, 0, 0 }, CurveCase { 1, 20, 23 }, CurveCase { 1, 21, 24 },
                                             CurveCase { 1, 100, 97 }, CurveCase { 1, 127, 127 },
                                             CurveCase { 1, 121, 120 }, CurveCase { 6, 21, 24 },
                                             CurveCase { 6, 74, 75 }, CurveCase { 6, 127, 127 },
                                             CurveCase { 6, 1, 1 }, CurveCase { 2, 56, 56 }, CurveCase { 11, 110, 111 }));

TEST (VelocityCurve, TheFirstRangeHoldingTheNoteChooses)
{
    // The ranges for (3, 5), used as a piano below. Note 83 picks curve 1, note 84 picks none, and
    // note 108 picks curve 6.
    const auto piano = velocityCurvesFor (3, 5);
    EXPECT_EQ (selectVelocityCurve (83, piano), 1);
    // A result of 0 means that no curve applies.
    EXPECT_EQ (selectVelocityCurve (84, piano), 0);
    EXPECT_EQ (selectVelocityCurve (108, piano), 6);
    EXPECT_EQ (selectVelocityCurve (60, velocityCurvesFor (3, 8)), 7);
    EXPECT_EQ (selectVelocityCurve (60, velocityCurvesFor (3, 3)), 1);
    EXPECT_EQ (selectVelocityCurve (95, velocityCurvesFor (18, 0)), 4);
    EXPECT_EQ (selectVelocityCurve (96, velocityCurvesFor (18, 0)), 0);
    // Some identifiers have no ranges at all.
    EXPECT_TRUE (velocityCurvesFor (2, 0).empty());
    EXPECT_TRUE (velocityCurvesFor (7, 0).empty());
    CMidiEventItem note;
    note.status = 0x90;
    note.data = { 100, 50 };
    applyVelocityCurve (note, piano);
    EXPECT_EQ (note.data[1], 50); // note 100 lies in no range
}

// Each pair is a voice before tidyUp and the voice it must become; the document is set to format
// code 1 so that it is tidied.
TEST (StyleTidyUp, BankRewrites)
{
    // Examples: MSB 0 with LSB 101 drops to 0/0. LSB 102, or MSB 104, becomes 121/10. MSB 121 with
    // an LSB above 9 falls to 9. 62 and 63 become 110 and 111. 126 and 127/0 become 120/0. 127/1
    // and bank 8 are left alone.
    const std::vector<std::pair<VoiceKey, const char*>> cases {
        { { 0, 0, 5 }, "0/0/5" },     { { 0, 101, 5 }, "0/0/5" },   { { 0, 102, 5 }, "121/10/5" },
        { { 104, 3, 5 }, "121/10/5" }, { { 121, 9, 5 }, "121/9/5" }, { { 121, 10, 5 }, "121/9/5" },
        { { 121, 127, 5 }, "121/9/5" }, { { 63, 4, 5 }, "111/4/5" }, { { 62, 4, 5 }, "110/4/5" },
        { { 126, 0, 5 }, "120/0/5" },  { { 127, 0, 5 }, "120/0/5" }, { { 127, 1, 5 }, "127/1/5" },
        { { 120, 0, 5 }, "120/0/5" },  { { 8, 3, 2 }, "8/3/2" },
    };
    StyleData style;
    style.formatCode = 1;
    auto& midi = useSection (style, "Main A", 0, 1);
    for (size_t i = 0; i < cases.size(); ++i)
        midi.channels[i]->setVoice (cases[i].first);
    style.tidyUp();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ (text (midi.channels[i]->voice()), cases[i].second) << i;
        // The section record's shown voice follows the rewritten data.
        EXPECT_EQ (text (style.findSection ("Main A")->channels[i]->voice()), cases[i].second) << i;
    }
    // Tidying moves code 1 to 2, so the second call finds nothing to do.
    EXPECT_EQ (style.formatCode, 2);
    style.tidyUp(); // formats other than 0 and 1 stay as they are
    EXPECT_EQ (text (midi.channels[0]->voice()), "0/0/5");
}
