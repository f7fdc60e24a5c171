// The style exported as a format-0 MIDI file: the setup part, difference
// events at each section's start, scaled tempo changes, section order, the
// file read back by the style reader and by outside readers, and failures.
#include "style/model/StyleData.h"

#include "style/model/MidiFile.h"
#include "style/model/StyleFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace stylefx;
using Bytes = std::vector<uint8_t>;

namespace
{
// Used sections of one bar each from bar 2 at 480 ticks per quarter note, a
// note on channels 1 and 10 of each.
StyleData exportStyle (std::initializer_list<const char*> sections)
{
    // Each section spans 1920 ticks, one 4/4 bar at 480 ticks per quarter note (4 × 480), and the
    // first starts at 1920, so the first bar comes before any section.
    StyleData style;
    style.resolution = 480;
    style.common = std::make_shared<CommonSegInfo>();
    int64_t start = 1920;
    for (const auto* name : sections)
    {
        auto& midi = useSection (style, name, start, start + 1920);
        // Channel 0 plays note 60 at the section start for 240 ticks, and channel 9 plays note 36
        // one beat later for 120 ticks. For the first section its last note-off is at 1920 + 480 +
        // 120 = 2520.
        addNote (midi, 0, 60, start, 240);
        addNote (midi, 9, 36, start + 480, 120);
        start += 1920;
    }
    return style;
}

// The voice events (bank MSB, bank LSB, program) of the list at the tick, by channel.
std::map<int, VoiceKey> voiceEventsAt (const MidiEventList& events, int64_t tick)
{
    // System and meta statuses (0xF0 and up) carry no channel and are skipped. Controller 0 is
    // read as bank MSB, controller 32 as bank LSB, and 0xC0 as program. A channel appears in the
    // map only if it has at least one of these at the tick.
    std::map<int, VoiceKey> voices;
    for (const auto& e : events)
    {
        if (e->tick != tick || e->status >= 0xF0)
            continue;
        const int kind = e->status & 0xF0;
        if (kind == 0xB0 && e->data[0] == 0)
            voices[e->channel()].msb = e->data[1];
        else if (kind == 0xB0 && e->data[0] == 32)
            voices[e->channel()].lsb = e->data[1];
        else if (kind == 0xC0)
            voices[e->channel()].program = e->data[0];
    }
    return voices;
}

std::vector<uint32_t> tempoValues (const MidiEventList& events)
{
    // Tempo meta events (0x51) are collected in list order, so the first value is the earliest one
    // in the list.
    std::vector<uint32_t> values;
    for (const auto& e : events)
        if (e->status == 0xFF && e->metaType == 0x51)
            values.push_back (tempoEventValue (*e));
    return values;
}

Bytes fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}

bool contains (const Bytes& bytes, const Bytes& part)
{
    // True when part occurs as one contiguous run anywhere in bytes.
    return std::search (bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}
} // namespace

TEST (StyleMidiExport, TheSetupPartHoldsTempoSignatureAndFortyEightVoiceEvents)
{
    hvtest::TempDir dir;
    auto style = exportStyle ({ "Main A" });
    // The 50 setup events are the tempo and the time signature, then a bank MSB, bank LSB and
    // program for each of the 16 channels.
    const auto setup = style.common->buildExportSetupEvents();
    ASSERT_EQ (setup.size(), 2u + 48u);
    // 0x07A120 is 500000 microseconds per quarter note, which is 120 bpm.
    EXPECT_EQ (setup[0]->data, (Bytes { 0x07, 0xA1, 0x20 }));
    // Time signature data: numerator 4, denominator 2 to the power 2 (a quarter), 24 clocks per
    // click and 8 thirty-seconds per quarter, that is 4/4.
    EXPECT_EQ (setup[1]->data, (Bytes { 0x04, 0x02, 0x18, 0x08 }));
    EXPECT_EQ (voiceEventsAt (setup, 0).size(), 16u);
    // Nothing differs at Main A's start: the marker, then its own events.
    const auto events = style.findSection ("Main A")->collectExportEvents (*style.common);
    // No difference event is added, so the exported list is as long as the section's own events.
    EXPECT_EQ (events.size(), style.findSection ("Main A")->midi->events.size());

    const auto file = dir.child ("Main.mid");
    ASSERT_TRUE (style.exportMidi (file.getFullPathName()));
    const auto bytes = fileBytes (file);
    // Header chunk of length 6 with format 0, one track and division 0x01E0 = 480, followed by the
    // track chunk's id.
    const Bytes head { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k' };
    ASSERT_GT (bytes.size(), head.size());
    EXPECT_TRUE (std::equal (head.begin(), head.end(), bytes.begin()));
    // Delta 0, marker "SInt", delta 0, tempo 07 A1 20, delta 0, signature 04 02 18 08.
    const Bytes start { 0x00, 0xFF, 0x06, 0x04, 'S', 'I', 'n', 't', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08 };
    // Offset 22 is the 14-byte header chunk plus "MTrk" and its 4-byte length, which is where the
    // first track event starts.
    EXPECT_TRUE (std::equal (start.begin(), start.end(), bytes.begin() + 22));
    // The section marker is meta 0x06 with length 6 and the section's name.
    EXPECT_TRUE (contains (bytes, { 0xFF, 0x06, 6, 'M', 'a', 'i', 'n', ' ', 'A' }));
    EXPECT_TRUE (contains (bytes, { 0xFF, 0x2F, 0x00 }));
}

TEST (StyleMidiExport, OnlyASectionWhoseVoiceDiffersGetsVoiceEvents)
{
    // Channel 11 gets 0/0/24 in all three sections, and Main C is then given 0/104/40, so the
    // common setup should take the voice that Main A and Main B share.
    auto style = exportStyle ({ "Main A", "Main B", "Main C" });
    for (const auto* name : { "Main A", "Main B", "Main C" })
        style.findSection (name)->channels[11]->setVoice ({ 0, 0, 24 });
    style.findSection ("Main C")->channels[11]->setVoice ({ 0, 104, 40 });
    style.deriveCommonSetup();
    EXPECT_EQ (style.common->voices[11], (VoiceKey { 0, 0, 24 }));
    for (const auto* name : { "Main A", "Main B" })
    {
        const auto section = style.findSection (name);
        // A and B match the common voice, so no voice events appear at their start tick.
        EXPECT_TRUE (voiceEventsAt (section->collectExportEvents (*style.common), section->midi->start).empty()) << name;
    }
    const auto mainC = style.findSection ("Main C");
    const auto voices = voiceEventsAt (mainC->collectExportEvents (*style.common), mainC->midi->start);
    // Only channel 11 differs in Main C, so it is the only channel with voice events there.
    ASSERT_EQ (voices.size(), 1u);
    EXPECT_EQ (voices.at (11), (VoiceKey { 0, 104, 40 }));
}

TEST (StyleMidiExport, AChangedSectionTempoIsWrittenAndItsTempoChangesScaled)
{
    auto style = exportStyle ({ "Main A", "Main B", "Main C", "Main D" });
    auto mainD = style.findSection ("Main D");
    mainD->tempo = 400000;
    const int64_t inside = mainD->midi->start + 960;
    // The section tempo of 400000 against the data tempo of 500000 scales each change by 0.8.
    // Worked values: 600000 becomes 480000. 3000000 becomes 2400000, which is clamped to 2000000
    // (30 bpm). 250000 becomes 200000, which is clamped to 214286 (280 bpm).
    const std::pair<uint32_t, uint32_t> changes[] = {
        { 600000, 480000 },   // times 400000 / 500000
        { 3000000, 2000000 }, // 2,400,000 is slower than 30 bpm
        { 250000, 214286 },   // 200,000 is faster than 280 bpm
    };
    for (const auto& change : changes)
        mainD->midi->tempoChanges.push_back (tempoEvent (inside, change.first));
    style.deriveCommonSetup();
    // The other three sections keep the default, so the common tempo stays 500000 even though Main
    // D changes its own.
    EXPECT_EQ (style.common->tempo, 500000u);

    const auto events = mainD->collectExportEvents (*style.common);
    // The first value is Main D's own tempo, written at its start because it differs from the
    // common one. The scaled changes follow.
    EXPECT_EQ (tempoValues (events), (std::vector<uint32_t> { 400000, 480000, 2000000, 214286 }));
    EXPECT_EQ (events.front()->tick, mainD->midi->start);
    // The scaled changes stand at their own tick, after the events of that tick.
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_LE (events[i - 1]->tick, events[i]->tick);
    // Main A's tempo equals the common tempo and it has no changes, so it gets no tempo event at
    // all.
    EXPECT_TRUE (tempoValues (style.findSection ("Main A")->collectExportEvents (*style.common)).empty());

    // A data tempo of 0 scales as the default, never divides by it.
    mainD->midi->tempo = 0;
    // Index 1 is the first scaled change. It is still 480000 because a data tempo of 0 is treated
    // as 500000.
    EXPECT_EQ (tempoValues (mainD->collectExportEvents (*style.common))[1], 480000u);
}

TEST (StyleMidiExport, ReadsBackWithTheSameSectionsEventsAndShownVoices)
{
    hvtest::TempDir dir;
    // Sections get their start ticks in the order listed: Ending A at 1920, Intro A at 3840, Main
    // A at 5760.
    auto style = exportStyle ({ "Ending A", "Intro A", "Main A" }); // the ending first in time
    style.findSection ("Main A")->channels[0]->setVoice ({ 0, 112, 5 });
    style.findSection ("Intro A")->channels[9]->setVoice ({ 127, 0, 26 });
    const auto file = dir.child ("Back.mid");
    ASSERT_TRUE (style.exportMidi (file.getFullPathName()));

    // Section markers in start-tick order.
    const auto bytes = fileBytes (file);
    const auto at = [&] (const std::string& name) {
        const Bytes marker = [&] {
            Bytes m { 0xFF, 0x06, (uint8_t) name.size() };
            m.insert (m.end(), name.begin(), name.end());
            return m;
        }();
        // Byte offset of the marker. If the marker is missing the offset equals the file size,
        // which would break the ordering checks below.
        return std::search (bytes.begin(), bytes.end(), marker.begin(), marker.end()) - bytes.begin();
    };
    EXPECT_LT (at ("Ending A"), at ("Intro A"));
    EXPECT_LT (at ("Intro A"), at ("Main A"));

    StyleData back;
    ASSERT_EQ (back.load (file.getFullPathName(), false), 0);
    // The export writes "SInt" without an SFF marker, and the reader gives version 2 to such
    // files.
    EXPECT_EQ (back.sourceVersion, 2);
    for (const auto* name : { "Ending A", "Intro A", "Main A" })
    {
        const auto original = style.findSection (name);
        const auto read = back.findSection (name);
        ASSERT_TRUE (read->isUsed()) << name;
        EXPECT_EQ (read->midi->start, original->midi->start) << name;
        ASSERT_EQ (read->midi->events.size(), original->midi->events.size()) << name;
        for (size_t i = 0; i < read->midi->events.size(); ++i)
        {
            EXPECT_EQ (read->midi->events[i]->tick, original->midi->events[i]->tick) << name;
            EXPECT_EQ (read->midi->events[i]->status, original->midi->events[i]->status) << name;
            EXPECT_EQ (read->midi->events[i]->data, original->midi->events[i]->data) << name;
        }
        // Only channels with notes are compared (0 and 9 here), since only those have a voice set
        // before their first note.
        for (int c = 0; c < 16; ++c)
            if (! original->channels[(size_t) c]->midi->notes.empty())
                EXPECT_EQ (read->channels[(size_t) c]->voice(), original->channels[(size_t) c]->voice()) << name << c;
    }
    EXPECT_FALSE (back.isSectionUsed ("Main B"));

    // Outside readers take the file.
    const auto quoted = file.getFullPathName().quoted().toStdString();
    // The outside readers run only when they are installed; a non-zero exit status fails the test.
    if (std::system ("command -v midicsv > /dev/null") == 0)
        EXPECT_EQ (std::system (("midicsv " + quoted + " > /dev/null").c_str()), 0);
    if (std::system ("/usr/bin/python3 -c 'import mido' 2> /dev/null") == 0)
        EXPECT_EQ (std::system (("/usr/bin/python3 -c 'import sys, mido; mido.MidiFile(sys.argv[1])' " + quoted).c_str()), 0);
}

TEST (StyleMidiExport, EndsTheTrackAtTheLastSectionsEndOrAtOnceWhenPastIt)
{
    hvtest::TempDir dir;
    auto style = exportStyle ({ "Main A" });
    // An event beyond the section's end: the end of track gets delta 0.
    style.findSection ("Main A")->midi->events.push_back (event (9000, 0xB0, { 7, 100 }));
    const auto file = dir.child ("Late.mid");
    ASSERT_TRUE (style.exportMidi (file.getFullPathName()));
    const auto bytes = fileBytes (file);
    const Bytes tail { 0x00, 0xFF, 0x2F, 0x00 };
    EXPECT_TRUE (std::equal (tail.begin(), tail.end(), bytes.end() - 4));

    auto plain = exportStyle ({ "Main A" });
    ASSERT_TRUE (plain.exportMidi (file.getFullPathName()));
    // The last note-off at 1920 + 480 + 120 = 2520; the section ends at 3840: 1320 = 0x8A 0x28.
    const auto again = fileBytes (file);
    // 1320 as a variable-length quantity is 10 × 128 + 40, giving 0x8A 0x28, directly followed by
    // the end-of-track meta.
    const Bytes end { 0x8A, 0x28, 0xFF, 0x2F, 0x00 };
    EXPECT_TRUE (std::equal (end.begin(), end.end(), again.end() - 5));
}

TEST (StyleMidiExport, FailsWithoutSetupPartUsedSectionOrWritablePath)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("x.mid");
    // Export must fail for three cases: no used section, no setup part (common), and a path that
    // is a directory.
    StyleData empty; // no used section
    empty.common = std::make_shared<CommonSegInfo>();
    EXPECT_FALSE (empty.exportMidi (file.getFullPathName()));
    auto noCommon = exportStyle ({ "Main A" });
    noCommon.common.reset();
    EXPECT_FALSE (noCommon.exportMidi (file.getFullPathName()));
    // Neither of the two failed exports leaves a file behind.
    EXPECT_FALSE (file.exists());

    auto style = exportStyle ({ "Main A" });
    ASSERT_TRUE (dir.child ("folder.mid").createDirectory());
    EXPECT_FALSE (style.exportMidi (dir.child ("folder.mid").getFullPathName()));
}
