// The keyboard's style container: a file written by hand from the layout
// equals what save writes and reads back; settings records; event chunks;
// damaged files.
#include "style/model/StyleData.h"

#include "controls/core/FileUtils.h"
#include "style/model/SmfWriter.h"
#include "style/model/StyleFixtures.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;
using namespace stylefx;

namespace
{
void put16 (Bytes& b, size_t v)
{
    b.push_back ((uint8_t) v);
    b.push_back ((uint8_t) (v >> 8));
}

void put32 (Bytes& b, size_t v)
{
    put16 (b, v & 0xFFFF);
    put16 (b, v >> 16);
}

void append (Bytes& b, const Bytes& more) { b.insert (b.end(), more.begin(), more.end()); }

std::string text (const VoiceKey& v)
{
    return std::to_string (v.msb) + "/" + std::to_string (v.lsb) + "/" + std::to_string (v.program);
}

// Intro A, Ending A and Main A, one bar each in container order from bar 2 at
// 480 ticks per quarter note: a drum part on channel 9, a bass on channel 10.
StyleData handStyle()
{
    StyleData style;
    style.resolution = 480;
    style.common = std::make_shared<CommonSegInfo>();
    auto& intro = useSection (style, "Intro A", 1920, 3840);
    auto& ending = useSection (style, "Ending A", 3840, 5760);
    auto& main = useSection (style, "Main A", 5760, 7680);
    for (const auto* name : { "Intro A", "Ending A", "Main A" })
    {
        auto section = style.findSection (name);
        section->channels[9]->setVoice ({ 127, 0, 0 });
        section->channels[10]->setVoice ({ 0, 112, 33 });
    }

    auto on = [] (int64_t tick, uint8_t channel, uint8_t note) { return event (tick, (uint8_t) (0x90 | channel), { note, 100 }); };
    auto off = [] (int64_t tick, uint8_t channel, uint8_t note) { return event (tick, (uint8_t) (0x80 | channel), { note, 0 }); };

    auto drum = on (1920, 9, 36), bass = on (1920, 10, 40);
    auto drumOff = off (2040, 9, 36), bassOff = off (2400, 10, 40);
    drum->linked = { drumOff };
    bass->linked = { bassOff };
    intro.events = { drum, bass, drumOff, bassOff };
    intro.channels[9]->notes = { drum };
    intro.channels[10]->notes = { bass };

    auto drum2 = on (3840, 9, 38), drum2Off = off (3900, 9, 38);
    drum2->linked = { drum2Off };
    ending.events = { drum2, drum2Off };
    ending.channels[9]->notes = { drum2 };

    auto bass2 = on (5760, 10, 43), bass2Off = off (6000, 10, 43);
    bass2->linked = { bass2Off };
    main.events = { bass2, bass2Off };
    main.channels[10]->notes = { bass2 };
    return style;
}

// The same file, byte by byte from the container's layout.
Bytes handContainer()
{
    Bytes b { 'M', 'S', 'F', ' ', 'V', '0', '3', 0, 'I', 'n', 'f', 'S' };
    put16 (b, 21);
    b.push_back (0);
    put16 (b, 120);                  // bpm of Main A
    b.insert (b.end(), { 4, 4 });    // 4/4
    put16 (b, 480);
    b.insert (b.end(), { 1, 9 });
    b.insert (b.end(), 12, 0);
    EXPECT_EQ (b.size(), 35u);
    append (b, defaultOtsBlock());

    const size_t t = b.size();
    b.insert (b.end(), { 'C', 't', 'l', 'S', 0, 0, 3, 0x01, 0x01, 4, 0x01, 0, 0, 0 });
    while (b.size() % 4 != 0)
        b.push_back (0);
    const size_t p = b.size();
    b.insert (b.end(), 4 * 4 + 2 * 3, 0); // offsets, patched below
    b.insert (b.end(), { 1, 1, 1 });      // bars
    // Tempo records: Intro A, Ending A, then the Main A pair: 120 bpm, 4/4.
    b.insert (b.end(), { 90, 0x42, 90, 0x42, 90, 0x42 });

    // Settings records, ascending: Main A, Intro A, Ending A.
    const Bytes introHead { 4, 0x00, 0xFF, 0xFC, 0x03, 37, 0x00, 0x03, 38, 0x04, 0x07 };
    const Bytes mainHead { 4, 0x00, 0xFF, 0x00, 0xFF, 37, 0x00, 0x03, 38, 0x00, 0x07 };
    const Bytes drum { 9, 0x90, 6, 12, 120, 0xFF, 0x0F, 0, 2 };
    const Bytes introBass { 10, 0x40, 3, 28, 120, 0xFF, 0x0F, 0, 2 };
    const Bytes mainBass { 10, 0x41, 3, 28, 120, 0xFF, 0x0F, 0, 2 };
    const auto empty = [] (int n) { return Bytes ((size_t) n, 0xF0); };
    Bytes mainRecord = mainHead, introRecord = introHead, endingRecord = introHead;
    for (const auto& part : { empty (10), mainBass, empty (5) })
        append (mainRecord, part);
    for (const auto& part : { empty (9), drum, introBass, empty (5) })
        append (introRecord, part);
    for (const auto& part : { empty (9), drum, empty (6) })
        append (endingRecord, part);
    const size_t mainAt = b.size();
    append (b, mainRecord);
    const size_t introAt = b.size();
    append (b, introRecord);
    const size_t endingAt = b.size();
    append (b, endingRecord);
    const size_t controlLength = b.size() - (t + 6);
    b[t + 4] = (uint8_t) controlLength;
    b[t + 5] = (uint8_t) (controlLength >> 8);

    b.insert (b.end(), { 'D', 'a', 't', 'S' });
    const size_t setupAt = b.size();
    const std::array<VoiceKey, 16> voices { {
        {}, {}, {}, {}, {}, {}, {}, {}, {}, { 127, 0, 0 }, { 0, 112, 33 }, {}, {}, {}, {}, {} } };
    for (uint8_t c = 0; c < 16; ++c)
        b.insert (b.end(), { 0, (uint8_t) (0xB0 | c), 0, voices[c].msb, 0, 32, voices[c].lsb, 0, (uint8_t) (0xC0 | c),
                             voices[c].program });
    b.insert (b.end(), { 0x8F, 0x00, 0xFF, 0x2F }); // to tick 1920

    const size_t introChunk = b.size();
    b.insert (b.end(), { 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,   // the intro's tempo
                         0, 0x99, 36, 100,                      // drum note, its note-off follows
                         0, 0x9A, 40, 100, 0x83, 0x60,          // bass note of 480 ticks
                         0x78, 0x89, 36, 0,                     // drum note-off at 2040
                         0x8E, 0x08, 0xFF, 0x2F });             // to 3840
    const size_t endingChunk = b.size();
    b.insert (b.end(), { 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0x99, 38, 100, 0x3C, 0x89, 38, 0, 0x8E, 0x44, 0xFF, 0x2F });
    const size_t mainChunk = b.size();
    b.insert (b.end(), { 0, 0x9A, 43, 100, 0x81, 0x70, 0x8F, 0x00, 0xFF, 0x2F });
    while (b.size() % 4 != 0)
        b.push_back (0);

    Bytes tables;
    put32 (tables, setupAt);
    put32 (tables, introChunk);
    put32 (tables, endingChunk);
    put32 (tables, mainChunk);
    put16 (tables, introAt);
    put16 (tables, endingAt);
    put16 (tables, mainAt);
    std::copy (tables.begin(), tables.end(), b.begin() + (int64_t) p);
    return b;
}

struct NoteText
{
    int channel, note;
    int64_t tick, offTick;
    bool operator== (const NoteText&) const = default;
};
void PrintTo (const NoteText& n, std::ostream* os) { *os << n.channel << ":" << n.note << "@" << n.tick << "-" << n.offTick; }

std::vector<NoteText> notesOf (const SegInfo& section)
{
    std::vector<NoteText> notes;
    for (const auto& channel : section.midi->channels)
        for (const auto& n : channel->notes)
            notes.push_back ({ channel->channel, n->data[0], n->tick, n->linked.empty() ? -1 : n->linked[0]->tick });
    return notes;
}
} // namespace

TEST (StyleContainer, SaveWritesTheLayoutByteForByte)
{
    hvtest::TempDir dir;
    const auto path = dir.child ("hand.sty").getFullPathName();
    auto style = handStyle();
    ASSERT_TRUE (style.save (path, 5));
    const auto written = readFileBytes (path);
    const auto expected = handContainer();
    ASSERT_EQ (written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (written[i], expected[i]) << "byte " << i;
    EXPECT_EQ (written.size() % 4, 0u);
    EXPECT_EQ (text (style.common->voices[10]), "0/112/33");
}

TEST (StyleContainer, TheHandWrittenFileReadsIntoTheSameStyle)
{
    StyleData style;
    const auto bytes = handContainer();
    ASSERT_GE (style.readContainer (bytes), 0);
    EXPECT_EQ (style.sourceVersion, 5);
    EXPECT_EQ (style.resolution, 480);
    EXPECT_EQ (style.durationUnit, 1);
    const std::vector<std::tuple<const char*, int64_t, int64_t>> sections { { "Intro A", 1920, 3840 },
                                                                            { "Ending A", 3840, 5760 },
                                                                            { "Main A", 5760, 7680 } };
    int used = 0;
    for (const auto& s : style.sections)
        used += s->isUsed() ? 1 : 0;
    EXPECT_EQ (used, 3);
    for (const auto& [name, start, end] : sections)
    {
        const auto& section = *style.findSection (name);
        ASSERT_TRUE (section.isUsed()) << name;
        EXPECT_EQ (section.midi->start, start) << name;
        EXPECT_EQ (section.midi->end, end) << name;
        EXPECT_EQ (section.tempo, 500000u) << name;
        EXPECT_EQ (section.timeSignatureText(), "4/4") << name;
        EXPECT_EQ (text (section.channels[9]->voice()), "127/0/0") << name;
        EXPECT_EQ (text (section.channels[10]->voice()), "0/112/33") << name;
    }
    EXPECT_THAT (notesOf (*style.findSection ("Intro A")),
                 ElementsAre (NoteText { 9, 36, 1920, 2040 }, NoteText { 10, 40, 1920, 2400 }));
    EXPECT_THAT (notesOf (*style.findSection ("Ending A")), ElementsAre (NoteText { 9, 38, 3840, 3900 }));
    EXPECT_THAT (notesOf (*style.findSection ("Main A")), ElementsAre (NoteText { 10, 43, 5760, 6000 }));
    std::vector<int64_t> introTicks;
    for (const auto& e : style.findSection ("Intro A")->midi->events)
        introTicks.push_back (e->tick);
    EXPECT_THAT (introTicks, ElementsAre (1920, 1920, 2040, 2400));

    // Settings as the chord tables gave them.
    const auto& bass = *style.findSection ("Main A")->channels[10];
    EXPECT_EQ (bass.destChannel, 10);
    EXPECT_EQ (bass.middleRange, (TransposeSettings { 0, 1, 0, 3, 28, 120, 2 }));
    EXPECT_EQ (bass.chordTypeFlags[37], 0);
    EXPECT_EQ (bass.chordTypeFlags[8], 1);
    EXPECT_EQ (style.findSection ("Intro A")->channels[10]->chordTypeFlags[8], 0);

    // And it saves to the same bytes again.
    hvtest::TempDir dir;
    const auto path = dir.child ("again.sty").getFullPathName();
    ASSERT_TRUE (style.save (path, 5));
    EXPECT_EQ (readFileBytes (path), bytes);
}
