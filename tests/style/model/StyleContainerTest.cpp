// The keyboard's style container: a file written by hand from the layout
// equals what save writes and reads back; settings records; event chunks;
// damaged files.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "style/model/StyleFixtures.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;
using namespace stylefx;

namespace
{
// Little-endian: low byte first, so 480 becomes 0xE0, 0x01.
void put16 (Bytes& b, size_t v)
{
    b.push_back ((uint8_t) v);
    b.push_back ((uint8_t) (v >> 8));
}

// Two 16-bit halves, low half first, so 0xFFFFFF becomes FF FF FF 00.
void put32 (Bytes& b, size_t v)
{
    put16 (b, v & 0xFFFF);
    put16 (b, v >> 16);
}

void append (Bytes& b, const Bytes& more) { b.insert (b.end(), more.begin(), more.end()); }

// Where the directory's tables start: after the header, the one-touch block
// and the control block's head, at a multiple of 4.
size_t tablesAt (const Bytes& file)
{
    // The one-touch block has a 6-byte head and the length at bytes 39-40 counts what follows it;
    // with the CtlS tag at 35 + 1898, as the header cases patch, control is 1933.
    const size_t control = 35 + (size_t) (file[39] | file[40] << 8) + 6;
    // The control head is 14 bytes, then padding to a multiple of 4: (1933 + 14 + 3) / 4 × 4 =
    // 1948.
    return (control + 14 + 3) / 4 * 4;
}

// Bank MSB, bank LSB and program as "msb/lsb/program".
std::string text (const VoiceKey& v)
{
    return std::to_string (v.msb) + "/" + std::to_string (v.lsb) + "/" + std::to_string (v.program);
}

// Intro A, Ending A and Main A, one bar each in container order from bar 2 at
// 480 ticks per quarter note: a drum part on channel 9, a bass on channel 10.
StyleData handStyle()
{
    StyleData style;
    // 480 ticks per quarter, so a 4/4 bar is 1920 ticks and the three sections sit back to back
    // from tick 1920.
    style.resolution = 480;
    style.common = std::make_shared<CommonSegInfo>();
    auto& intro = useSection (style, "Intro A", 1920, 3840);
    auto& ending = useSection (style, "Ending A", 3840, 5760);
    auto& main = useSection (style, "Main A", 5760, 7680);
    for (const auto* name : { "Intro A", "Ending A", "Main A" })
    {
        auto section = style.findSection (name);
        // Both voices go into every section so the setup chunk and each section agree on them.
        section->channels[9]->setVoice ({ 127, 0, 0 });
        section->channels[10]->setVoice ({ 0, 112, 33 });
    }

    // Note-offs carry velocity 0 and a status of 0x80 plus the channel.
    auto on = [] (int64_t tick, uint8_t channel, uint8_t note) { return event (tick, (uint8_t) (0x90 | channel), { note, 100 }); };
    auto off = [] (int64_t tick, uint8_t channel, uint8_t note) { return event (tick, (uint8_t) (0x80 | channel), { note, 0 }); };

    auto drum = on (1920, 9, 36), bass = on (1920, 10, 40);
    auto drumOff = off (2040, 9, 36), bassOff = off (2400, 10, 40);
    // Each note-on is linked to its note-off; notesOf and the writer take the end tick from this
    // link.
    drum->linked = { drumOff };
    bass->linked = { bassOff };
    // Events in tick order, with the note-ons also listed under their channel.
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

// The same file, byte by byte from the container's layout. With introD the
// directory also lists "Intro D", a slot no document section has.
Bytes handContainer (bool introD = false)
{
    // Magic "MSF V03" with its zero byte, then the InfS tag.
    Bytes b { 'M', 'S', 'F', ' ', 'V', '0', '3', 0, 'I', 'n', 'f', 'S' };
    put16 (b, 21);
    b.push_back (0);
    // Bytes 15-16; the header cases show that only a zero resolution, numerator or denominator
    // fails the read, not a zero bpm.
    put16 (b, 120);                  // bpm of Main A
    b.insert (b.end(), { 4, 4 });    // 4/4
    // Bytes 19-20; bytes 17 and 18 before them are the numerator and denominator.
    put16 (b, 480);
    // Byte 21 is the duration unit, which the duration test reads back from here.
    b.insert (b.end(), { 1, 9 });
    // Bytes 23 to 34; a V03 read refuses a nonzero byte 23 or 24 but ignores byte 25.
    b.insert (b.end(), 12, 0);
    // The header is always 35 bytes; tablesAt and the patch offsets depend on it.
    EXPECT_EQ (b.size(), 35u);
    append (b, defaultOtsBlock());

    // Start of the control block; its length at t + 4 and t + 5 is patched once the records are
    // in.
    const size_t t = b.size();
    const uint8_t listed = introD ? 4 : 3;
    // The slot count sits at t + 6; the control length starts as two zero bytes.
    b.insert (b.end(), { 'C', 't', 'l', 'S', 0, 0, listed, (uint8_t) (introD ? 0x09 : 0x01), 0x01, 4, 0x01, 0, 0, 0 });
    // Pads so the directory tables start at a multiple of 4, the position tablesAt computes.
    while (b.size() % 4 != 0)
        b.push_back (0);
    const size_t p = b.size();
    // listed + 1 four-byte chunk offsets (the setup chunk, then one per slot) and listed two-byte
    // record offsets: 16 + 6 = 22 bytes for three slots.
    b.insert (b.end(), 4 * (listed + 1u) + 2u * listed, 0); // offsets, patched below
    // One bar count byte per slot.
    b.insert (b.end(), (size_t) listed, 1);                  // bars
    // Tempo records: Intro A, (Intro D), Ending A, then the Main A pair: 120 bpm, 4/4.
    b.insert (b.end(), { 90, 0x42 });
    if (introD)
        b.insert (b.end(), { 0xFF, 0x00 });
    b.insert (b.end(), { 90, 0x42, 90, 0x42 });

    // Settings records, ascending: Main A, Intro A, Ending A.
    const Bytes introHead { 4, 0x00, 0xFF, 0xFC, 0x03, 37, 0x00, 0x03, 38, 0x04, 0x07 };
    // A settings record starts with n, two two-byte masks, then n - 2 three-byte exceptions; both
    // heads have n = 4, with exceptions for types 37 and 38.
    const Bytes mainHead { 4, 0x00, 0xFF, 0x00, 0xFF, 37, 0x00, 0x03, 38, 0x00, 0x07 };
    // A nine-byte channel record: destination, rule byte, highKey, low, high, two root bytes
    // (0xFF, 0x0F sets all twelve), source root, source chord type.
    const Bytes drum { 9, 0x90, 6, 12, 120, 0xFF, 0x0F, 0, 2 };
    const Bytes introBass { 10, 0x40, 3, 28, 120, 0xFF, 0x0F, 0, 2 };
    const Bytes mainBass { 10, 0x41, 3, 28, 120, 0xFF, 0x0F, 0, 2 };
    // A channel without notes takes a single 0xF0 byte, so each record below still covers all 16
    // channels.
    const auto empty = [] (int n) { return Bytes ((size_t) n, 0xF0); };
    // Ending A starts from the intro head; it differs from the intro only in its channel records.
    Bytes mainRecord = mainHead, introRecord = introHead, endingRecord = introHead;
    for (const auto& part : { empty (10), mainBass, empty (5) })
        append (mainRecord, part);
    for (const auto& part : { empty (9), drum, introBass, empty (5) })
        append (introRecord, part);
    for (const auto& part : { empty (9), drum, empty (6) })
        append (endingRecord, part);
    // Main A's record is written first because records are kept in ascending byte order.
    const size_t mainAt = b.size();
    append (b, mainRecord);
    const size_t introAt = b.size();
    append (b, introRecord);
    const size_t endingAt = b.size();
    append (b, endingRecord);
    // The control length counts everything from t + 6 to the end of the last record.
    const size_t controlLength = b.size() - (t + 6);
    b[t + 4] = (uint8_t) controlLength;
    b[t + 5] = (uint8_t) (controlLength >> 8);

    b.insert (b.end(), { 'D', 'a', 't', 'S' });
    // The setup chunk starts right after the DatS tag; its offset is the first directory entry.
    const size_t setupAt = b.size();
    const std::array<VoiceKey, 16> voices { {
        {}, {}, {}, {}, {}, {}, {}, {}, {}, { 127, 0, 0 }, { 0, 112, 33 }, {}, {}, {}, {}, {} } };
    // Per channel, three events at delta 0: bank MSB (controller 0), bank LSB (controller 32) and
    // program change, 10 bytes each.
    for (uint8_t c = 0; c < 16; ++c)
        b.insert (b.end(), { 0, (uint8_t) (0xB0 | c), 0, voices[c].msb, 0, 32, voices[c].lsb, 0, (uint8_t) (0xC0 | c),
                             voices[c].program });
    // The delta 0x8F 0x00 is (0x0F << 7) | 0 = 1920 ticks, ending the chunk at one bar.
    b.insert (b.end(), { 0x8F, 0x00, 0xFF, 0x2F }); // to tick 1920

    const size_t introChunk = b.size();
    // Tempo 0x07A120 = 500000 µs per quarter, 120 bpm.
    b.insert (b.end(), { 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,   // the intro's tempo
                         0, 0x99, 36, 100,                      // drum note, its note-off follows
                         0, 0x9A, 40, 100, 0x83, 0x60,          // bass note of 480 ticks
                         0x78, 0x89, 36, 0,                     // drum note-off at 2040
                         0x8E, 0x08, 0xFF, 0x2F });             // to 3840
    const size_t endingChunk = b.size();
    // Drum note-off after 0x3C = 60 ticks at 3900, then 0x8E 0x44 = 1860 to reach 5760.
    b.insert (b.end(), { 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0x99, 38, 100, 0x3C, 0x89, 38, 0, 0x8E, 0x44, 0xFF, 0x2F });
    const size_t mainChunk = b.size();
    // Main A has no tempo event; the bass note lasts 0x81 0x70 = 240 ticks and 0x8F 0x00 = 1920
    // ends the bar at 7680.
    b.insert (b.end(), { 0, 0x9A, 43, 100, 0x81, 0x70, 0x8F, 0x00, 0xFF, 0x2F });
    // The file length is padded to a multiple of 4, which the save test also checks.
    while (b.size() % 4 != 0)
        b.push_back (0);

    Bytes tables;
    // Chunk offsets first (setup, then each slot), then record offsets; Intro D gets 0xFFFFFF and
    // 0xFFFF for a slot with nothing stored.
    put32 (tables, setupAt);
    put32 (tables, introChunk);
    if (introD)
        put32 (tables, 0xFFFFFF);
    put32 (tables, endingChunk);
    put32 (tables, mainChunk);
    put16 (tables, introAt);
    if (introD)
        put16 (tables, 0xFFFF);
    put16 (tables, endingAt);
    put16 (tables, mainAt);
    // Fills the zeroed space reserved at p now that every offset is known.
    std::copy (tables.begin(), tables.end(), b.begin() + (int64_t) p);
    return b;
}

struct NoteText
{
    int channel, note;
    int64_t tick, offTick;
    bool operator== (const NoteText&) const = default;
};
// Prints a note as channel:note@tick-offTick so a failing list is readable.
void PrintTo (const NoteText& n, std::ostream* os) { *os << n.channel << ":" << n.note << "@" << n.tick << "-" << n.offTick; }

// Notes channel by channel in the order the section stores them; -1 marks a note without a linked
// off.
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
    // Format code 5 writes V03; the V01 test shows code 3 writing '1' at byte 6.
    ASSERT_TRUE (style.save (path, 5));
    const auto written = readFileBytes (path);
    const auto expected = handContainer();
    ASSERT_EQ (written.size(), expected.size());
    // Compares byte by byte so a failure reports the first differing offset.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (written[i], expected[i]) << "byte " << i;
    EXPECT_EQ (written.size() % 4, 0u);
    // Saving copies the channel voices into the shared setup data.
    EXPECT_EQ (text (style.common->voices[10]), "0/112/33");
}

// What the hand-written file holds.
void expectHandStyle (const StyleData& style)
{
    EXPECT_EQ (style.sourceVersion, 5);
    EXPECT_EQ (style.resolution, 480);
    // Read from byte 21 of the header.
    EXPECT_EQ (style.durationUnit, 1);
    const std::vector<std::tuple<const char*, int64_t, int64_t>> sections { { "Intro A", 1920, 3840 },
                                                                            { "Ending A", 3840, 5760 },
                                                                            { "Main A", 5760, 7680 } };
    int used = 0;
    for (const auto& s : style.sections)
        used += s->isUsed() ? 1 : 0;
    // Only the three sections with chunks and records become used.
    EXPECT_EQ (used, 3);
    for (const auto& [name, start, end] : sections)
    {
        const auto& section = *style.findSection (name);
        ASSERT_TRUE (section.isUsed()) << name;
        EXPECT_EQ (section.midi->start, start) << name;
        EXPECT_EQ (section.midi->end, end) << name;
        // 500000 comes from the tempo record 90 (90 + 30 = 120 bpm) and agrees with the intro's
        // tempo event.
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
    // The bass off at 2400 is built from its stored length 480 and placed in tick order among the
    // events.
    EXPECT_THAT (introTicks, ElementsAre (1920, 1920, 2040, 2400));

    // Settings as the chord tables gave them.
    const auto& bass = *style.findSection ("Main A")->channels[10];
    EXPECT_EQ (bass.destChannel, 10);
    // Main A's bass record differs from the intro's in the rule byte, which reads back here as
    // table 1.
    EXPECT_EQ (bass.middleRange, (TransposeSettings { 0, 1, 0, 3, 28, 120, 2 }));
    EXPECT_EQ (bass.chordTypeFlags[37], 0);
    EXPECT_EQ (bass.chordTypeFlags[8], 1);
    EXPECT_EQ (style.findSection ("Intro A")->channels[10]->chordTypeFlags[8], 0);

}

TEST (StyleContainer, TheHandWrittenFileReadsIntoTheSameStyle)
{
    StyleData style;
    const auto bytes = handContainer();
    ASSERT_GE (style.readContainer (bytes), 0);
    expectHandStyle (style);

    // And it saves to the same bytes again.
    hvtest::TempDir dir;
    const auto path = dir.child ("again.sty").getFullPathName();
    ASSERT_TRUE (style.save (path, 5));
    // Reading and saving again must give the same bytes, so nothing is lost or reordered.
    EXPECT_EQ (readFileBytes (path), bytes);
}

// --- The directory ---------------------------------------------------------------------------

TEST (StyleContainer, ASlotTheDocumentLacksTakesItsEntriesButLoadsNothing)
{
    StyleData style;
    // The extra slot's offsets consume its table entries and tempo record but load no section, so
    // everything else reads as without it.
    ASSERT_GE (style.readContainer (handContainer (true)), 0);
    expectHandStyle (style);
}

struct VersionCase
{
    const char* what;
    std::vector<std::pair<size_t, uint8_t>> patches;
    int result; // -1, or the version read
};
void PrintTo (const VersionCase& c, std::ostream* os) { *os << c.what; }

class ContainerHeader : public ::testing::TestWithParam<VersionCase>
{
};

// Each case patches single header bytes of the V03 file; a negative expectation means the read
// must fail.
TEST_P (ContainerHeader, VersionsAndInformationBytes)
{
    auto bytes = handContainer();
    for (const auto& [at, value] : GetParam().patches)
        bytes[at] = value;
    StyleData style;
    const auto result = style.readContainer (bytes);
    if (GetParam().result < 0)
        EXPECT_EQ (result, -1);
    else
    {
        EXPECT_GE (result, 0);
        EXPECT_EQ (style.sourceVersion, GetParam().result);
    }
}

// Byte 6 is the version digit, 4 the space, 3 inside the magic, 8 the InfS tag, 17-20 numerator,
// denominator and resolution, and 35 + 1898 the CtlS tag.
INSTANTIATE_TEST_SUITE_P (
    Patches, ContainerHeader,
    ::testing::Values (VersionCase { "as written", {}, 5 }, VersionCase { "V04", { { 6, '4' } }, -1 },
                       VersionCase { "V00", { { 6, '0' } }, -1 }, VersionCase { "v03", { { 4, 'v' } }, -1 },
                       VersionCase { "magic", { { 3, 0 } }, -1 }, VersionCase { "InfS tag", { { 8, 'i' } }, -1 },
                       VersionCase { "V03 byte 23", { { 23, 1 } }, -1 }, VersionCase { "V03 byte 24", { { 24, 1 } }, -1 },
                       VersionCase { "byte 25", { { 25, 1 } }, 5 },
                       VersionCase { "resolution 0", { { 19, 0 }, { 20, 0 } }, -1 },
                       VersionCase { "denominator 0", { { 18, 0 } }, -1 },
                       VersionCase { "numerator 0", { { 17, 0 } }, -1 },
                       VersionCase { "style bpm 0", { { 15, 0 } }, 5 },
                       VersionCase { "CtlS tag", { { 35 + 1898, 'c' } }, -1 }));

TEST (StyleContainer, V01AndV02IgnoreBytes23And24)
{
    // A V01 file saved from the same style, with those bytes set.
    hvtest::TempDir dir;
    const auto path = dir.child ("v1.sty").getFullPathName();
    auto source = handStyle();
    // Format code 3 writes a V01 file, which byte 6 confirms below.
    ASSERT_TRUE (source.save (path, 3));
    auto bytes = readFileBytes (path);
    EXPECT_EQ (bytes[6], '1');
    // Bytes a V03 read refuses when nonzero.
    bytes[23] = bytes[24] = 7;
    StyleData style;
    ASSERT_GE (style.readContainer (bytes), 0);
    EXPECT_EQ (style.sourceVersion, 3);
}

TEST (StyleContainer, TempoRecordsFrom251ReadAs280Bpm)
{
    const auto bytes = handContainer();
    // After the 25 bytes of offsets and bars come Intro A's and Ending A's two-byte tempo records,
    // so this is the first byte of Main A's pair.
    const size_t mainRecord = tablesAt (bytes) + 4 + 7 * 3 + 4; // after Intro A's and Ending A's
    ASSERT_EQ (bytes[mainRecord], 90);
    // 0 is 30 bpm (2000000 µs); 250 is 280 bpm, 60000000 / 280 rounded to 214286; 251 and 255 read
    // as 280 too.
    for (const auto& [value, tempo] : std::vector<std::pair<uint8_t, uint32_t>> {
             { 0, 2000000 }, { 90, 500000 }, { 250, 214286 }, { 251, 214286 }, { 255, 214286 } })
    {
        auto patched = bytes;
        patched[mainRecord] = value;
        patched[mainRecord + 1] = 0x63; // 6/8
        StyleData style;
        ASSERT_GE (style.readContainer (patched), 0) << (int) value;
        const auto& main = *style.findSection ("Main A");
        EXPECT_EQ (main.tempo, tempo) << (int) value;
        // The section's MIDI tempo goes through a whole bpm, so it is what tempoForBpm gives for
        // the record's bpm.
        EXPECT_EQ (main.midi->tempo, tempoForBpm (bpmForTempo (tempo))) << (int) value;
        EXPECT_EQ (main.timeSignatureText(), "6/8");
        // A 6/8 bar is six eighths of 240 ticks, 1440, so Main A ends at 5760 + 1440.
        EXPECT_EQ (main.midi->end, 5760 + 1440); // one bar of six eighths
    }
    // An intro's tempo event in its chunk overrides its record.
    auto intro = bytes;
    // Intro A's record set to 30 bpm; the tempo event in its chunk still gives 500000.
    intro[mainRecord - 4] = 0;
    StyleData style;
    ASSERT_GE (style.readContainer (intro), 0);
    EXPECT_EQ (style.findSection ("Intro A")->tempo, 500000u);

    auto zeroNumerator = bytes;
    // 0x02 makes the numerator zero, which fails the whole read.
    zeroNumerator[mainRecord + 1] = 0x02;
    EXPECT_EQ (style.readContainer (zeroNumerator), -1);
}

// --- Settings records --------------------------------------------------------------------------

TEST (ContainerSettings, RuleByte)
{
    // Rule 2 and retrigger 5 have no encoding, so that setting writes 0x00.
    for (const auto& [settings, byte] : std::vector<std::pair<TransposeSettings, uint8_t>> {
             { { 0, 0, 0, 0, 0, 0, 0 }, 0x00 },
             { { 1, 10, 0, 0, 0, 0, 4 }, 0x9A },
             { { 2, 11, 0, 0, 0, 0, 5 }, 0x00 }, // not representable: zeros
             { { 1, 13, 0, 0, 0, 0, 3 }, 0x70 } })
        EXPECT_EQ (settings.encodeRuleByte(), byte);
    // Bytes whose table or retrigger part is out of range read those fields as 0, as 0x0B, 0x9F,
    // 0xA0 and 0xFF show.
    for (const auto& [byte, table, rule, retrigger] : std::vector<std::tuple<uint8_t, int, int, int>> {
             { 0x9A, 10, 1, 4 }, { 0x0B, 0, 0, 0 }, { 0x9F, 0, 1, 4 }, { 0xA0, 0, 0, 0 }, { 0xFF, 0, 1, 0 } })
    {
        TransposeSettings t;
        t.decodeRuleByte (byte);
        EXPECT_EQ (t.table, table) << (int) byte;
        EXPECT_EQ (t.rule, rule) << (int) byte;
        EXPECT_EQ (t.retrigger, retrigger) << (int) byte;
    }
}

TEST (ContainerSettings, DeviceChordIndexesSwapTheTwoPairs)
{
    for (int i = 0; i < 39; ++i)
    {
        // Types 30 and 31 trade places with 32 and 33; every other index maps to itself.
        const int expected = i == 30 ? 32 : i == 31 ? 33 : i == 32 ? 30 : i == 33 ? 31 : i;
        EXPECT_EQ (deviceChordIndex[(size_t) i], expected);
    }
}

TEST (ContainerSettings, UniformMasksNeedNoExceptionsButTheCancelTypesInV03)
{
    SegInfo section (1, 0, nullptr);
    for (auto& c : section.channels)
        c->chordTypeFlags.fill (0);
    // Channels 1 and 4 play every type but those isMinorChordType picks; channel 7 plays all.
    for (size_t c : { 1u, 4u })
        for (int t = 0; t < 39; ++t)
            section.channels[c]->chordTypeFlags[(size_t) t] = StyleDefinitions::isMinorChordType (t) ? 0 : 1;
    section.channels[7]->chordTypeFlags.fill (1);
    const auto v01 = section.buildContainerSettings (3);
    // V01 has no exceptions: n = 2, the first mask 0x92 sets channels 1, 4 and 7 (2 + 16 + 128),
    // the second 0x80 channel 7 only.
    EXPECT_THAT (Bytes (v01.begin(), v01.begin() + 5), ElementsAre (2, 0x92, 0x00, 0x80, 0x00));
    // No channel has notes, so the 16 channel records are single 0xF0 bytes.
    EXPECT_EQ (v01.size(), 5u + 16u);
    const auto v03 = section.buildContainerSettings (5);
    // V03 adds types 37 and 38 as exceptions with mask 0x92 even though the masks are uniform, so
    // n becomes 4.
    EXPECT_THAT (Bytes (v03.begin(), v03.begin() + 11), ElementsAre (4, 0x92, 0x00, 0x80, 0x00, 37, 0x92, 0x00, 38, 0x92, 0x00));

    // One differing type becomes an exception under its device index.
    section.channels[4]->chordTypeFlags[30] = 0; // "1 + 8": device index 32
    const auto one = section.buildContainerSettings (3);
    // The exception carries the device index 32 with mask 0x82, channels 1 and 7.
    EXPECT_THAT (Bytes (one.begin(), one.begin() + 8), ElementsAre (3, 0x92, 0x00, 0x80, 0x00, 32, 0x82, 0x00));

    SegInfo back (1, 0, nullptr);
    // Reading consumes the whole record, and the first 34 types come back for all 16 channels.
    ASSERT_EQ (back.readContainerSettings (one, 3, 0), (int64_t) one.size());
    for (size_t c = 0; c < 16; ++c)
        for (size_t t = 0; t < 34; ++t)
            EXPECT_EQ (back.channels[c]->chordTypeFlags[t], section.channels[c]->chordTypeFlags[t]) << c << " " << t;
}

TEST (ContainerSettings, ExceptionsBeyondTheVersionsIndexesAreSkipped)
{
    // n = 4: major all channels, minor none; exceptions 39 and 34.
    Bytes record { 4, 0xFF, 0xFF, 0x00, 0x00, 39, 0x00, 0x00, 34, 0x00, 0x00 };
    // Sixteen empty channel records complete the record.
    record.insert (record.end(), 16, 0xF0);
    for (const int version : { 3, 5 })
    {
        SegInfo section (1, 0, nullptr);
        ASSERT_EQ (section.readContainerSettings (record, version, 0), (int64_t) record.size());
        const auto& flags = section.channels[3]->chordTypeFlags;
        EXPECT_EQ (flags[0], 1);
        EXPECT_EQ (flags[8], 0);
        EXPECT_EQ (flags[34], version == 5 ? 0 : 1) << version; // index 34 is type 34 only in V03
        // The cancel types 37 and 38 keep the value they had before the read.
        EXPECT_EQ (flags[37], 1);                               // cancel types untouched
    }
    SegInfo section (1, 0, nullptr);
    // A count below 2 cannot hold the two masks, so the read fails.
    EXPECT_EQ (section.readContainerSettings ({ 1, 0, 0, 0, 0 }, 5, 0), -1);             // n below 2
    // One byte short of the last channel record fails the read.
    EXPECT_EQ (section.readContainerSettings (Bytes (record.begin(), record.end() - 1), 5, 0), -1);
}

TEST (ContainerSettings, ChannelRecords)
{
    ChannelInfo channel (3, nullptr);
    // A channel without MIDI data writes only 0xF0.
    EXPECT_EQ (channel.buildContainerRecord (5), Bytes { 0xF0 });
    channel.midi = std::make_shared<ChannelMidiInfo> (3);
    EXPECT_EQ (channel.buildContainerRecord (5), Bytes { 0xF0 }); // data but no notes
    channel.midi->notes.push_back (event (0, 0x93, { 60, 1 }));
    channel.destChannel = 11;
    // Writes as 11, 0x57, 5, 3, 125: destination, rule byte, highKey, low, high.
    channel.middleRange = { 1, 7, 0, 5, 3, 125, 2 };
    // Flags 0, 7, 8 and 11 give 0x81 (bits 0 and 7) and 0x09 (bits 0 and 3 of the second byte).
    channel.rootFlags = { 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1 };
    channel.sourceRoot = 9;
    // V03 writes the device index, swapping 30 and 32; types 35 and 36 survive only in V03; 37 is
    // 2 in both versions.
    for (const auto& [type, v03, v01] : std::vector<std::tuple<int, uint8_t, uint8_t>> {
             { 8, 8, 8 }, { 30, 32, 32 }, { 32, 30, 30 }, { 35, 35, 2 }, { 36, 36, 2 }, { 37, 2, 2 } })
    {
        channel.sourceChordType = type;
        EXPECT_THAT (channel.buildContainerRecord (5), ElementsAre (11, 0x57, 5, 3, 125, 0x81, 0x09, 9, v03)) << type;
        EXPECT_EQ (channel.buildContainerRecord (3)[8], v01) << type;
    }

    ChannelInfo back (3, nullptr);
    back.middleLow = 40;
    back.middleHigh = 90;
    ASSERT_EQ (back.readContainerRecord ({ 11, 0x57, 5, 3, 125, 0x81, 0x09, 9, 32 }, 5, 0), 9);
    // Limits read back clamped: low 3 becomes 12, high 125 becomes 120.
    EXPECT_EQ (back.middleRange, (TransposeSettings { 1, 7, 0, 5, 12, 120, 2 }));
    // Reading a record resets middleLow and middleHigh to 0 and 127.
    EXPECT_EQ (back.middleLow, 0);
    EXPECT_EQ (back.middleHigh, 127);
    EXPECT_EQ (back.rootFlags, channel.rootFlags);
    EXPECT_EQ (back.sourceChordType, 30);
    ASSERT_EQ (back.readContainerRecord ({ 11, 0x57, 0, 5, 3, 0x81, 0x09, 9, 36 }, 3, 0), 9);
    // A V01 record's type 36 reads as 2.
    EXPECT_EQ (back.sourceChordType, 2);
    back.destChannel = 1;
    // An empty record consumes its one byte and leaves the channel unchanged.
    EXPECT_EQ (back.readContainerRecord ({ 0xF0 }, 5, 0), 1);
    EXPECT_EQ (back.destChannel, 1);
    // A record cut short fails with -1.
    EXPECT_EQ (back.readContainerRecord ({ 11, 0x57, 0, 5 }, 5, 0), -1);
}

TEST (StyleContainer, EqualSettingsShareOneRecord)
{
    auto style = handStyle();
    // Ending A gets the intro's notes: both then point to the same record.
    auto& ending = *style.findSection ("Ending A");
    auto note = event (3840, 0x9A, { 40, 100 });
    note->linked = { event (3900, 0x8A, { 40, 0 }) };
    // Inserted after the drum note-on so the events stay in tick order.
    ending.midi->events.insert (ending.midi->events.begin() + 1, note);
    ending.midi->events.push_back (note->linked[0]);
    ending.midi->channels[10]->notes = { note };
    hvtest::TempDir dir;
    const auto path = dir.child ("shared.sty").getFullPathName();
    ASSERT_TRUE (style.save (path, 5));
    const auto bytes = readFileBytes (path);
    const size_t p = tablesAt (bytes);
    // Record offsets follow the four chunk offsets, two bytes each: index 0 Intro A, 1 Ending A, 2
    // Main A.
    const auto offsetAt = [&] (size_t i) { return bytes[p + 16 + 2 * i] | bytes[p + 17 + 2 * i] << 8; };
    EXPECT_EQ (offsetAt (0), offsetAt (1)); // Intro A, Ending A
    EXPECT_NE (offsetAt (0), offsetAt (2));
    // Records are ordered by their bytes, not by slot, so Main A's comes first.
    EXPECT_LT (offsetAt (2), offsetAt (0)); // the main's record sorts first
    StyleData back;
    ASSERT_GE (back.readContainer (bytes), 0);
    EXPECT_EQ (back.findSection ("Ending A")->channels[10]->midi->notes.size(), 1u);
}

// --- Event chunks ------------------------------------------------------------------------------

TEST (ContainerEvents, DurationUnitsOfTwoHalveTheStoredDurations)
{
    auto style = handStyle();
    style.durationUnit = 2;
    // Makes the Main A bass 241 ticks long, a length that unit 2 cannot hold exactly.
    style.findSection ("Main A")->midi->channels[10]->notes[0]->linked[0]->tick = 5760 + 241;
    hvtest::TempDir dir;
    const auto path = dir.child ("two.sty").getFullPathName();
    ASSERT_TRUE (style.save (path, 5));
    const auto bytes = readFileBytes (path);
    // The duration unit is written to header byte 21.
    EXPECT_EQ (bytes[21], 2);
    StyleData back;
    ASSERT_GE (back.readContainer (bytes), 0);
    EXPECT_EQ (back.durationUnit, 2);
    EXPECT_THAT (notesOf (*back.findSection ("Intro A")),
                 ElementsAre (NoteText { 9, 36, 1920, 2040 }, NoteText { 10, 40, 1920, 2400 }));
    // 241 ticks are stored as 120 units of 2 and read back as 240, ending at 6000.
    EXPECT_THAT (notesOf (*back.findSection ("Main A")), ElementsAre (NoteText { 10, 43, 5760, 6000 })); // 241 -> 120 x 2

    // A unit of 0 from a file is written as 1.
    back.durationUnit = 0;
    ASSERT_TRUE (back.save (path, 5));
    // The header byte is never written as zero.
    EXPECT_EQ (readFileBytes (path)[21], 1);
}

TEST (ContainerEvents, V01AndV02ChunksEndAtFF)
{
    for (const int version : { 3, 4 })
    {
        auto style = handStyle();
        hvtest::TempDir dir;
        const auto path = dir.child ("old.sty").getFullPathName();
        ASSERT_TRUE (style.save (path, version));
        const auto bytes = readFileBytes (path);
        // V01/V02 have no tempo records and no tempo events: the main chunk is last.
        const size_t p = tablesAt (bytes);
        // The fourth chunk offset, after setup, Intro A and Ending A.
        const size_t mainChunk = bytes[p + 12] | bytes[p + 13] << 8;
        // Identical events to V03, but the chunk ends right after the 0xFF.
        EXPECT_THAT (Bytes (bytes.begin() + (int64_t) mainChunk, bytes.begin() + (int64_t) mainChunk + 9),
                     ElementsAre (0, 0x9A, 43, 100, 0x81, 0x70, 0x8F, 0x00, 0xFF));
        StyleData back;
        ASSERT_GE (back.readContainer (bytes), 0) << version;
        EXPECT_EQ (back.sourceVersion, version);
        EXPECT_THAT (notesOf (*back.findSection ("Intro A")),
                     ElementsAre (NoteText { 9, 36, 1920, 2040 }, NoteText { 10, 40, 1920, 2400 }));
    }
}

TEST (ContainerEvents, DataBytesWithTheTopBitSetReadAsSevenBitsAndSaveClean)
{
    auto style = handStyle();
    hvtest::TempDir dir;
    const auto path = dir.child ("clean.sty").getFullPathName();
    ASSERT_TRUE (style.save (path, 5));
    const auto clean = readFileBytes (path);
    const size_t p = tablesAt (clean);
    const size_t mainChunk = clean[p + 12] | clean[p + 13] << 8;
    ASSERT_THAT (Bytes (clean.begin() + (int64_t) mainChunk, clean.begin() + (int64_t) mainChunk + 4), ElementsAre (0, 0x9A, 43, 100));

    // The velocity's top bit set: written back as it was read, it would be a
    // status byte and every later event of the chunk would be misread.
    auto damaged = clean;
    // 0xE4: the velocity byte with its top bit set.
    damaged[mainChunk + 3] = 100 | 0x80;
    StyleData back;
    ASSERT_GE (back.readContainer (damaged), 0);
    const auto& notes = back.findSection ("Main A")->midi->channels[10]->notes;
    ASSERT_FALSE (notes.empty());
    // The top bit is stripped, so the velocity reads as 100.
    EXPECT_EQ (notes[0]->data, (Bytes { 43, 100 }));
    ASSERT_TRUE (back.save (path, 5));
    // The saved file equals the undamaged one.
    EXPECT_EQ (readFileBytes (path), clean);
}

TEST (ContainerEvents, TheSetupChunkIsReadAtTickZeroAndAFaultEndsIt)
{
    // Voices, a kept controller at tick 50, a note (not kept), then the end.
    const Bytes chunk { 0, 0xB0, 0, 8, 0, 32, 2, 0, 0xC0, 3, 50, 0xB0, 7, 90, 0, 0x90, 60, 1, 10, 0xFF, 0x51, 3, 0x07,
                        0xA1, 0x20, 0, 0xFF, 0x2F };
    CommonSegInfo common;
    common.tempo = 600000;
    common.readSetupData (chunk, 5, 0);
    // The three voice events give 8/2/3 for channel 0.
    EXPECT_EQ (text (common.voices[0]), "8/2/3");
    ASSERT_EQ (common.events.size(), 1u);
    // Setup events are moved to tick 0 whatever their delta.
    EXPECT_EQ (common.events[0]->tick, 0);
    EXPECT_EQ (common.events[0]->data, (Bytes { 7, 90 }));
    // 0x07A120 = 500000 replaces the earlier 600000.
    EXPECT_EQ (common.tempo, 500000u);

    CommonSegInfo broken;
    broken.tempo = 600000;
    // A cut inside the tempo's data discards the whole chunk: no voices, events or tempo are
    // applied.
    broken.readSetupData (Bytes (chunk.begin(), chunk.begin() + 22), 5, 0); // the tempo's data cut
    EXPECT_TRUE (broken.events.empty());
    EXPECT_EQ (text (broken.voices[0]), "0/0/0");
    EXPECT_EQ (broken.tempo, 600000u);
}

TEST (ContainerEvents, V03TempoChangesAreScaledAndLimited)
{
    auto style = handStyle();
    auto& intro = *style.findSection ("Intro A");
    // The section tempo differs from the MIDI tempo, so tempo changes are scaled by 400000 /
    // 500000 = 0.8.
    intro.tempo = 400000;
    intro.midi->tempo = 500000;
    for (const auto& [tick, value] : std::vector<std::pair<int64_t, uint32_t>> { { 2000, 600000 }, { 2100, 3000000 }, { 2200, 200000 } })
        intro.midi->tempoChanges.push_back (metaEvent (tick, 0x51, { (uint8_t) (value >> 16), (uint8_t) (value >> 8), (uint8_t) value }));
    const auto events = collectSectionEvents (intro, *style.common, 5);
    std::vector<std::pair<int64_t, uint32_t>> tempos;
    for (const auto& e : events)
        if (e->status == 0xFF)
            tempos.push_back ({ e->tick, tempoEventValue (*e) });
    // The first entry is the section tempo at its start; 600000 × 0.8 = 480000; 3000000 × 0.8 =
    // 2400000 limited to 2000000 (30 bpm); 200000 × 0.8 = 160000 limited to 214286 (280 bpm).
    EXPECT_THAT (tempos, ElementsAre (std::pair<int64_t, uint32_t> { 1920, 400000 }, std::pair<int64_t, uint32_t> { 2000, 480000 },
                                      std::pair<int64_t, uint32_t> { 2100, 2000000 },
                                      std::pair<int64_t, uint32_t> { 2200, 214286 }));
    // Mains carry none, and V01 none at all.
    for (const auto& e : collectSectionEvents (*style.findSection ("Main A"), *style.common, 5))
        EXPECT_NE (e->status, 0xFF);
    for (const auto& e : collectSectionEvents (intro, *style.common, 3))
        EXPECT_NE (e->status, 0xFF);
}

TEST (ContainerEvents, SectionEventsKeepNotesKeptControllersAndPitchBends)
{
    StyleData style;
    style.common = std::make_shared<CommonSegInfo>();
    auto& midi = useSection (style, "Main B", 0, 1920);
    auto section = style.findSection ("Main B");
    section->channels[2]->setVoice ({ 0, 0, 33 });
    // The only note is on channel 2, which makes channel 2 a channel with notes.
    const auto note = addNote (midi, 2, 40, 0, 100);
    midi.events.insert (midi.events.begin() + 1, event (10, 0xB2, { 7, 100 }));  // kept
    midi.events.insert (midi.events.begin() + 2, event (11, 0xB2, { 5, 100 }));  // not kept
    midi.events.insert (midi.events.begin() + 3, event (12, 0xE2, { 0, 64 }));   // pitch bend
    midi.events.insert (midi.events.begin() + 4, event (13, 0xB4, { 7, 100 }));  // channel without notes
    midi.events.insert (midi.events.begin() + 5, event (14, 0xA2, { 40, 9 }));   // aftertouch
    // A maker's message with its length byte 5 after the 0xF0.
    midi.events.push_back (event (20, 0xF0, { 0xF0, 5, 0x00, 0x3D, 0x71, 1, 0xF7 }));
    for (const int version : { 3, 4, 5 })
    {
        std::vector<uint8_t> statuses;
        for (const auto& e : collectSectionEvents (*section, *style.common, version))
            statuses.push_back (e->status);
        if (version == 4)
            EXPECT_THAT (statuses, ElementsAre (0xB2, 0xB2, 0xC2, 0x92, 0xB2, 0xE2, 0xF0));
        else
            EXPECT_THAT (statuses, ElementsAre (0xB2, 0xB2, 0xC2, 0x92, 0xB2, 0xE2)) << version;
    }
    // In the chunk the maker's message travels without its length.
    int64_t last = 0;
    const auto chunk = style.encodeSectionData (*section, last, 4);
    const Bytes sysex { 0xF0, 0x00, 0x3D, 0x71, 1, 0xF7 };
    // The stored length byte is left out in the chunk: F0 is followed directly by 00 3D.
    EXPECT_NE (std::search (chunk.begin(), chunk.end(), sysex.begin(), sysex.end()), chunk.end());
    // last ends at the section's end, 1920.
    EXPECT_EQ (last, 1920);
    (void) note;
}

// --- Round trips ---------------------------------------------------------------------------------

namespace
{
// A style MIDI file laid out as the container lays out sections: from bar 2 in
// slot order, whole bars.
Bytes roundTripFixture()
{
    smf::Track t;
    // Setup at tick 0: tempo, time signature, voices of channels 9 to 11, two controllers and a
    // maker's message.
    t.marker (0, "SInt").tempo (0, 500000).timeSignature (0, 4, 2);
    t.control (0, 9, 0, 127).control (0, 9, 32, 0).program (0, 9, 0);
    t.control (0, 10, 0, 0).control (0, 10, 32, 112).program (0, 10, 33);
    t.control (0, 11, 0, 0).control (0, 11, 32, 113).program (0, 11, 5);
    t.control (0, 10, 7, 100).control (0, 11, 91, 40).sysex (0, 0xF0, { 0x00, 0x3D, 0x71, 0x01, 0xF7 });
    // Sections with their start ticks in slot order, with no section between Ending A and Main A.
    const std::vector<std::pair<int64_t, std::string>> sections {
        { 1920, "Intro A" }, { 3840, "Ending A" }, { 7680, "Main A" }, { 9600, "Fill In AA" }, { 11520, "Main B" }
    };
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto [start, name] = sections[i];
        t.marker (start, name);
        if (name == "Ending A")
            t.tempo (start, 600000);
        if (name == "Main B")
            t.control (start, 11, 0, 8).control (start, 11, 32, 0).program (start, 11, 0);
        // The bass note differs per section (40 + i), so no two sections give the same chunk.
        t.note (start, 60, 9, 36).note (start, 470, 10, 40 + (uint8_t) i).note (start + 480, 960, 11, 60);
        // Controller 7 is kept, controller 5 is not, and 0xEA is a pitch bend on channel 10.
        t.control (start + 500, 10, 7, 90).control (start + 510, 10, 5, 1).raw (start + 520, { 0xEA, 0, 70 });
        t.note (start + 960, 30, 9, 38);
    }
    // One bar after Main B's start of 11520.
    t.end (13440);
    return smf::file (480, { t });
}

struct Kept
{
    int64_t tick;
    int status;
    Bytes data;
    int64_t offTick;
    bool operator== (const Kept&) const = default;
};
void PrintTo (const Kept& k, std::ostream* os) { *os << k.tick << " " << std::hex << k.status; }

// What a section chunk holds: notes with their ends, kept controllers, pitch bends.
std::vector<Kept> keptEvents (const SegInfo& section)
{
    std::vector<Kept> kept;
    for (const auto& e : section.midi->events)
    {
        // Only channel messages have a channel; drum note-offs are kept because drum chunks store
        // them explicitly.
        const bool drum = e->status < 0xF0 && section.channels[e->channel()]->isDrumPart();
        if (isNoteOn (*e))
            kept.push_back ({ e->tick, e->status, e->data, e->linked.empty() ? -1 : e->linked[0]->tick });
        else if ((isNoteOff (*e) && drum) || (isControlChange (*e) && isKeptController (e->data[0]))
                 || (e->status & 0xF0) == 0xE0)
            kept.push_back ({ e->tick, e->status, e->data, 0 });
    }
    return kept;
}
} // namespace

class ContainerRoundTrip : public ::testing::TestWithParam<int>
{
};

TEST_P (ContainerRoundTrip, KeepsWhatTheContainerHolds)
{
    const int version = GetParam();
    StyleData source;
    ASSERT_GT (source.readMidiFile (roundTripFixture()), 0);
    hvtest::TempDir dir;
    const auto path = dir.child ("trip.sty").getFullPathName();
    ASSERT_TRUE (source.save (path, version));

    StyleData back;
    // Zero means success.
    ASSERT_EQ (back.load (path, true), 0);
    EXPECT_EQ (back.formatCode, version);
    EXPECT_EQ (back.path, path);
    for (const auto& s : source.sections)
    {
        const auto& b = *back.findSection (s->name());
        ASSERT_EQ (b.isUsed(), s->isUsed()) << s->name();
        if (! s->isUsed())
            continue;
        SCOPED_TRACE (s->name());
        EXPECT_EQ (b.midi->start, s->midi->start);
        EXPECT_EQ (b.midi->end, s->midi->end);
        EXPECT_EQ (b.tempo, version == 5 ? s->tempo : 500000u); // V01/V02: the style's tempo for all
        EXPECT_EQ (b.midi->timeSignature, s->midi->timeSignature);
        for (size_t c = 0; c < 16; ++c)
        {
            EXPECT_EQ (text (b.channels[c]->voice()), text (s->channels[c]->voice())) << c;
            const auto& x = *b.channels[c];
            const auto& y = *s->channels[c];
            // A channel without notes writes 0xF0, so its settings are not compared.
            if (y.midi->notes.empty())
                continue;
            EXPECT_EQ (x.destChannel, y.destChannel) << c;
            EXPECT_EQ (x.middleRange.rule, y.middleRange.rule) << c;
            EXPECT_EQ (x.middleRange.table, y.middleRange.table) << c;
            EXPECT_EQ (x.middleRange.retrigger, y.middleRange.retrigger) << c;
            EXPECT_EQ (x.middleRange.highKey, y.middleRange.highKey) << c;
            EXPECT_EQ (x.middleRange.noteLow, y.middleRange.noteLow) << c;
            EXPECT_EQ (x.middleRange.noteHigh, y.middleRange.noteHigh) << c;
            EXPECT_EQ (x.rootFlags, y.rootFlags) << c;
            EXPECT_EQ (x.sourceRoot, y.sourceRoot) << c;
            EXPECT_EQ (x.sourceChordType, y.sourceChordType) << c;
        }
        for (size_t c = 0; c < 16; ++c)
            for (size_t t = 0; t < (version == 5 ? 39u : 34u); ++t)
                EXPECT_EQ (b.channels[c]->chordTypeFlags[t], s->channels[c]->chordTypeFlags[t]) << c << " " << t;
        EXPECT_EQ (keptEvents (b), keptEvents (*s));
    }
    // The setup chunk holds the tick-0 voice of channel 11, not Main B's later change.
    EXPECT_EQ (text (back.common->voices[11]), "0/113/5");

    // Saved again, the same bytes.
    const auto first = readFileBytes (path);
    ASSERT_TRUE (back.save (path, version));
    // A file read back saves to the same bytes.
    EXPECT_EQ (readFileBytes (path), first);
}

INSTANTIATE_TEST_SUITE_P (Versions, ContainerRoundTrip, ::testing::Values (3, 4, 5));

TEST (StyleContainer, TheMakersMessagesTravelInV02AndExportAsStored)
{
    StyleData source;
    ASSERT_GT (source.readMidiFile (roundTripFixture()), 0);
    hvtest::TempDir dir;
    const auto path = dir.child ("v2.sty").getFullPathName();
    ASSERT_TRUE (source.save (path, 4));
    StyleData back;
    ASSERT_EQ (back.load (path, false), 0);
    // Controllers 7 and 91 from the setup, then the message.
    ASSERT_EQ (back.common->events.size(), 3u); // two kept controllers and the message
    const auto& sysex = *back.common->events[2];
    EXPECT_EQ (sysex.data, (Bytes { 0xF0, 5, 0x00, 0x3D, 0x71, 0x01, 0xF7 }));
    int64_t last = 0;
    // Exported as stored: delta 0 and the message with its length byte 5.
    EXPECT_EQ (encodeEvents ({ back.common->events[2] }, last), (Bytes { 0, 0xF0, 5, 0x00, 0x3D, 0x71, 0x01, 0xF7 }));
}

// --- What the container cannot hold ---------------------------------------------------------------

struct RefusedCase
{
    const char* what;
    std::function<void (StyleData&)> change;
    int version;
};
void PrintTo (const RefusedCase& c, std::ostream* os) { *os << c.what; }

class SaveRefuses : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P (SaveRefuses, AndWritesNothing)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("refused.sty");
    // The file already holds text so the test can see that a refused save leaves it intact.
    ASSERT_TRUE (file.replaceWithText ("old"));
    auto style = handStyle();
    GetParam().change (style);
    EXPECT_FALSE (style.save (file.getFullPathName(), GetParam().version));
    EXPECT_EQ (file.loadFileAsString(), "old");
}

// Each case changes the hand style into something the chosen format cannot hold; the 256-bar case
// ends one tick past 255 whole bars, and a bar count needs one byte.
INSTANTIATE_TEST_SUITE_P (
    Styles, SaveRefuses,
    ::testing::Values (
        RefusedCase { "no ending", [] (StyleData& s) { s.findSection ("Ending A")->midi.reset(); }, 5 },
        RefusedCase { "no common", [] (StyleData& s) { s.common.reset(); }, 5 },
        RefusedCase { "numerator 0", [] (StyleData& s) { s.findSection ("Intro A")->midi->timeSignature[0] = 0; }, 5 },
        RefusedCase { "256 bars", [] (StyleData& s) { s.findSection ("Main A")->midi->end = 5760 + 1920 * 255 + 1; }, 5 },
        RefusedCase { "numerator 16 in V03", [] (StyleData& s) { s.findSection ("Intro A")->midi->timeSignature[0] = 16; }, 5 },
        RefusedCase { "exponent 16 in V03", [] (StyleData& s) { s.findSection ("Intro A")->midi->timeSignature[1] = 16; }, 5 },
        RefusedCase { "main denominator past a byte", [] (StyleData& s) { s.findSection ("Main A")->midi->timeSignature[1] = 8; }, 3 }));

TEST (StyleContainer, TemposBeyondTheRangeAreWrittenClamped)
{
    // 100000 µs is 600 bpm, written as 280; 5000000 µs is 12 bpm, written as 30.
    for (const auto& [tempo, bpm] : std::vector<std::pair<uint32_t, int>> { { 100000, 280 }, { 5000000, 30 } })
    {
        auto style = handStyle();
        for (const auto* name : { "Intro A", "Ending A", "Main A" })
            style.findSection (name)->tempo = tempo;
        hvtest::TempDir dir;
        const auto path = dir.child ("fast.sty").getFullPathName();
        ASSERT_TRUE (style.save (path, 5));
        const auto bytes = readFileBytes (path);
        // Header bytes 15-16 hold the style bpm.
        EXPECT_EQ (bytes[15] | bytes[16] << 8, bpm);
        const size_t records = tablesAt (bytes) + 4 + 7 * 3;
        // The first tempo record holds bpm minus 30: 250 or 0.
        EXPECT_EQ (bytes[records], bpm - 30);
    }
}

// --- Damaged files ------------------------------------------------------------------------------------

TEST (StyleContainer, TruncatedFilesAreRefusedWithoutReadingPastTheEnd)
{
    const auto bytes = handContainer();
    size_t lastChunkEnd = bytes.size();
    // Steps back over the trailing padding so only cuts inside real data are tried.
    while (bytes[lastChunkEnd - 1] == 0)
        --lastChunkEnd;
    for (size_t size = 0; size < lastChunkEnd; ++size)
    {
        // An exact-size heap copy, so the sanitizer sees any read past it.
        const Bytes cut (bytes.begin(), bytes.begin() + (int64_t) size);
        StyleData style;
        // Every shorter prefix, including the empty one, is refused.
        ASSERT_EQ (style.readContainer (cut), -1) << size;
    }
    StyleData style;
    // Without its padding the file still reads.
    EXPECT_GE (style.readContainer (Bytes (bytes.begin(), bytes.begin() + (int64_t) lastChunkEnd)), 0);
}

TEST (StyleContainer, FlippedBitsNeverReadPastTheEnd)
{
    const auto bytes = handContainer();
    // A fixed seed makes the flipped bytes the same on every run.
    juce::Random random (26);
    int refused = 0;
    for (int round = 0; round < 3000; ++round)
    {
        auto flipped = bytes;
        // Each round flips one or more single bits at random positions.
        for (int f = 0; f < 1 + random.nextInt (3); ++f)
            flipped[(size_t) random.nextInt ((int) flipped.size())] ^= (uint8_t) (1 << random.nextInt (8));
        StyleData style;
        const auto result = style.readContainer (flipped);
        // Whatever the damage, the result never claims more bytes than the buffer holds.
        ASSERT_LE (result, (int64_t) flipped.size());
        refused += result < 0 ? 1 : 0;
    }
    // Some flips must be refused, or the checks would not be reached.
    EXPECT_GT (refused, 0);
    // Magic byte 0, the version's 'V' at 5, the InfS tag at 9, the one-touch block at 35 and the
    // CtlS tag: a flip at any of these must fail.
    for (const size_t at : { 0u, 5u, 9u, 35u, 35u + 1898u })
    {
        auto flipped = bytes;
        flipped[at] ^= 0x01;
        StyleData style;
        EXPECT_EQ (style.readContainer (flipped), -1) << at;
    }
}

// --- Threads --------------------------------------------------------------------------------------------

TEST (StyleContainer, StylesLoadedRemappedAndSavedOnFourThreadsAtOnce)
{
    hvtest::TempDir dir;
    DeviceVoiceTable::getInstance(); // made once, before the workers
    std::vector<juce::String> sources;
    std::vector<Bytes> expected;
    for (int i = 0; i < 4; ++i)
    {
        StyleData style;
        ASSERT_GT (style.readMidiFile (roundTripFixture()), 0);
        // Both the MIDI channel and the settings channel get a bank LSB of i, so each source file
        // differs.
        style.findSection ("Main A")->midi->channels[10]->setVoice ({ 110, (uint8_t) i, 3 });
        style.findSection ("Main A")->channels[10]->setVoice ({ 110, (uint8_t) i, 3 });
        sources.push_back (dir.child ("source" + juce::String (i) + ".sty").getFullPathName());
        ASSERT_TRUE (style.save (sources.back(), 5));
        StyleData once;
        ASSERT_EQ (once.load (sources.back(), false), 0);
        // Maps LSB i to i + 20, the same remap the workers do.
        once.remapExpansionBankLsb ({ { (uint8_t) i, (uint8_t) (i + 20) } });
        const auto path = dir.child ("once" + juce::String (i) + ".sty").getFullPathName();
        ASSERT_TRUE (once.save (path, 5));
        // The expected bytes come from one load, remap and save with no other thread running.
        expected.push_back (readFileBytes (path));
    }
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back ([&, i] {
            for (int round = 0; round < 5; ++round)
            {
                StyleData style;
                if (style.load (sources[(size_t) i], false) != 0)
                {
                    ++mismatches;
                    continue;
                }
                style.remapExpansionBankLsb ({ { (uint8_t) i, (uint8_t) (i + 20) } });
                const auto path = dir.child ("thread" + juce::String (i) + ".sty").getFullPathName();
                if (! style.save (path, 5) || readFileBytes (path) != expected[(size_t) i])
                    ++mismatches;
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ (mismatches.load(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE (expected[(size_t) i], expected[(size_t) (i + 1) % 4]);
}
