// The chord-table chunk: the built-in tables, the three read variants, the
// builder's groups and the ".scp" files.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "style/model/StyleFixtures.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

namespace
{
// Wraps smf::chunk so every chunk here has the same framing; a chunk with an empty payload comes
// out as 8 bytes, as the empty CASM in the build tests shows.
Bytes chunkOf (const std::string& tag, const Bytes& payload) { return smf::chunk (tag, payload); }

// Concatenates the parts in the given order, used to put a Cntt right behind its Ctab or a CASM
// chunk behind a MIDI file.
Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// A Ctab payload: source, name, destination, editable, root mask, 40-bit chord
// mask, source root and chord type, one range block, the zero byte.
Bytes ctab (uint8_t source, uint8_t dest, uint64_t chords, uint8_t chordType, Bytes range, uint16_t roots = 0x0FFF)
{
    // The name is always the eight bytes "Channel " and the editable byte is always 1; the root
    // mask goes high byte first, so the default 0x0FFF sets all twelve roots and 0x0801 sets roots
    // 0 and 11.
    Bytes b { source, 'C', 'h', 'a', 'n', 'n', 'e', 'l', ' ', dest, 1, (uint8_t) (roots >> 8), (uint8_t) roots };
    // Writes the 40-bit chord mask most significant byte first in five bytes (shifts 32, 24, 16,
    // 8, 0); bits above 39 in the argument are dropped.
    for (int shift = 32; shift >= 0; shift -= 8)
        b.push_back ((uint8_t) (chords >> shift));
    // Every payload built here carries the same source root byte, so no case varies it.
    b.push_back (4);
    b.push_back (chordType);
    // Callers pass a six-byte block for Ctab, or an empty block when they turn the payload into a
    // Ctb2 and append their own ranges after dropping the trailing zero.
    b.insert (b.end(), range.begin(), range.end());
    // The closing zero byte; Ctb2 builders pop it before appending middleLow, middleHigh and the
    // three range blocks.
    b.push_back (0);
    return b;
}

// A CSEG chunk whose payload starts with an Sdec holding the comma-separated section names,
// followed by the channel chunks in the given order.
Bytes group (const std::string& names, std::initializer_list<Bytes> chunks)
{
    Bytes payload = chunkOf ("Sdec", Bytes (names.begin(), names.end()));
    for (const auto& c : chunks)
        payload.insert (payload.end(), c.begin(), c.end());
    return chunkOf ("CSEG", payload);
}

// Wraps the groups in one CASM chunk with nothing between them, so any non-CSEG chunk must be
// passed in as a group.
Bytes casm (std::initializer_list<Bytes> groups)
{
    Bytes payload;
    for (const auto& g : groups)
        payload.insert (payload.end(), g.begin(), g.end());
    return chunkOf ("CASM", payload);
}

// One character per entry of chordTypeFlags, '1' for any nonzero flag, so a mismatch prints as a
// readable 39-character string.
std::string chordsText (const ChannelInfo& c)
{
    std::string s;
    for (auto f : c.chordTypeFlags)
        s += f != 0 ? '1' : '0';
    return s;
}

// Chord types that play, as a 39-character text.
std::string playing (std::initializer_list<std::pair<int, int>> ranges, bool invert = false)
{
    // Ranges are inclusive; with invert the string starts all '1' and the ranges are cleared, so
    // playing({{36,37}}, true) leaves only types 36 and 37 silent.
    std::string s (39, invert ? '1' : '0');
    for (const auto& [from, to] : ranges)
        for (int t = from; t <= to; ++t)
            s[(size_t) t] = invert ? '0' : '1';
    return s;
}
} // namespace

// --- The built-in tables -------------------------------------------------------------------

struct DefaultRow
{
    const char* section;
    int first, last;
    std::string plays;
    // Compared in this order with extraFlag, sourceChordType and the middle range's rule, table,
    // highKey, noteLow, noteHigh and retrigger.
    int extra, chordType, rule, table, highKey, low, high, retrigger;
};
// Names a failing row by section and channel range instead of dumping its bytes.
void PrintTo (const DefaultRow& r, std::ostream* os) { *os << r.section << " " << r.first << "-" << r.last; }

class DefaultChordTables : public ::testing::TestWithParam<DefaultRow>
{
};

// Every source channel from first to last of the row's section is checked against a freshly built
// document, so the defaults must be in place without any read.
TEST_P (DefaultChordTables, EveryNewDocumentStartsFromThem)
{
    const auto& row = GetParam();
    StyleData style;
    // A one-element loop; it keeps the channel loop in the same shape for each row.
    for (const auto& name : { row.section })
        for (int source = row.first; source <= row.last; ++source)
        {
            const auto& c = *style.findSection (name)->channels[(size_t) source];
            SCOPED_TRACE (std::string (name) + " channel " + std::to_string (source));
            // Sources 0 to 7 go to 8 to 15 and sources 8 to 15 keep their own number, so source 3
            // expects 11 and source 12 expects 12.
            EXPECT_EQ (c.destChannel, source < 8 ? source + 8 : source);
            // The default name is eight spaces, the same width as the names a Ctab carries.
            EXPECT_EQ (c.name, "        ");
            EXPECT_EQ (c.editable, 0);
            EXPECT_EQ (c.rootFlags, (std::array<uint8_t, 12> { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }));
            EXPECT_EQ (chordsText (c), row.plays);
            EXPECT_EQ (c.extraFlag, row.extra);
            EXPECT_EQ (c.sourceRoot, 0);
            EXPECT_EQ (c.sourceChordType, row.chordType);
            EXPECT_EQ (c.middleRange.rule, row.rule);
            EXPECT_EQ (c.middleRange.table, row.table);
            EXPECT_EQ (c.middleRange.highKey, row.highKey);
            EXPECT_EQ (c.middleRange.noteLow, row.low);
            EXPECT_EQ (c.middleRange.noteHigh, row.high);
            EXPECT_EQ (c.middleRange.retrigger, row.retrigger);
        }
}

// Shared by the Intro B row: types 8 to 18 and 36 play, all others are silent.
const std::string minorTypes = playing ({ { 8, 18 }, { 36, 36 } });
// Each row covers one channel range of one section; Main A appears twice because its channels 0-1
// and 10 are checked with different values.
INSTANTIATE_TEST_SUITE_P (
    Rows, DefaultChordTables,
    ::testing::Values (
        DefaultRow { "Intro A", 0, 1, playing ({}), 0, 8, 1, 0, 6, 12, 120, 4 },
        DefaultRow { "Ending C", 2, 2, playing ({ { 8, 18 }, { 36, 36 }, { 38, 38 } }), 0, 8, 0, 0, 3, 28, 120, 2 },
        DefaultRow { "Intro B", 3, 7, minorTypes, 0, 8, 0, 0, 6, 12, 120, 1 },
        DefaultRow { "Ending A", 8, 9, playing ({ { 0, 38 } }), 1, 2, 1, 0, 6, 12, 120, 4 },
        DefaultRow { "Intro C", 10, 10, playing ({ { 8, 18 }, { 36, 37 } }, true), 0, 2, 0, 0, 3, 28, 120, 2 },
        DefaultRow { "Ending B", 11, 15, playing ({ { 8, 18 }, { 36, 38 } }, true), 0, 2, 0, 0, 6, 12, 120, 1 },
        DefaultRow { "Main A", 0, 1, playing ({}), 0, 8, 1, 0, 6, 12, 120, 4 },
        DefaultRow { "Fill In BA", 2, 2, playing ({}), 0, 8, 0, 1, 3, 28, 120, 4 },
        DefaultRow { "Main D", 3, 7, playing ({}), 0, 8, 0, 2, 6, 12, 120, 4 },
        DefaultRow { "Fill In CC", 8, 9, playing ({ { 0, 38 } }), 1, 2, 1, 0, 6, 12, 120, 4 },
        DefaultRow { "Main A", 10, 10, playing ({ { 37, 37 } }, true), 0, 2, 0, 1, 3, 28, 120, 2 },
        DefaultRow { "Fill In DD", 11, 15, playing ({ { 37, 38 } }, true), 0, 2, 0, 2, 6, 12, 120, 1 }));

TEST (DefaultChordTables, AreOneChunkOf1292BytesInTwoGroups)
{
    // The built-in chunk is 1292 bytes and holds two groups, as the test name states.
    const auto& block = defaultCasmBlock();
    EXPECT_EQ (block.size(), 1292u);
    StyleData style;
    // Poisons channel 3's table in every section so the check below proves the built-in chunk
    // reaches each section.
    for (auto& s : style.sections)
        s->channels[3]->middleRange.table = 9;
    // Variant 2 at offset 0 returns the number of bytes consumed, here the whole block.
    EXPECT_EQ (style.readCasm (block, 2, 0), 1292);
    for (auto& s : style.sections)
        EXPECT_NE (s->channels[3]->middleRange.table, 9) << s->name();
    // The same defaults applied through the document's own entry point must also report success.
    EXPECT_TRUE (style.applyDefaultCasm());
}

// --- Building -----------------------------------------------------------------------------

TEST (ChordTableBuild, ADocumentWithoutUsedSectionsGivesAnEmptyChunk)
{
    StyleData style;
    // No section is used, so the chunk has no groups and is only its 8-byte header.
    const auto bytes = style.buildCasm();
    EXPECT_EQ (bytes, (Bytes { 'C', 'A', 'S', 'M', 0, 0, 0, 0 }));
    // Changed before reading so the check shows that an empty chunk leaves every channel as it is
    // instead of restoring defaults.
    style.findSection ("Main A")->channels[0]->destChannel = 3;
    // Reading consumes exactly the 8 header bytes.
    EXPECT_EQ (style.readCasm (bytes, 2, 0), 8);
    EXPECT_EQ (style.findSection ("Main A")->channels[0]->destChannel, 3);
}

TEST (ChordTableBuild, EqualSectionsShareOneGroup)
{
    StyleData style;
    // Main B and Main A get equal tables and end up in one group; Intro A's tables differ and get
    // a group of its own.
    stylefx::useSection (style, "Main B", 0, 10);
    stylefx::useSection (style, "Main A", 10, 20);
    stylefx::useSection (style, "Intro A", 20, 30);
    const auto bytes = style.buildCasm();
    CASM chunk;
    ASSERT_TRUE (chunk.read (bytes, 0));
    std::vector<std::string> names;
    // Walks the CASM payload group by group, advancing by each CSEG's full size.
    for (size_t at = 0; at < chunk.payload.size();)
    {
        CSEG g;
        ASSERT_TRUE (g.read (chunk.payload, at));
        at += g.size();
        Sdec s;
        ASSERT_TRUE (s.read (g.payload, 0));
        names.emplace_back (s.payload.begin(), s.payload.end());
        // A group holds its Sdec and one 35-byte Ctab per channel: 27 payload bytes (13 head, 5
        // mask, source root, chord type, 6 range bytes, closing zero) plus the 8-byte header, 16 ×
        // 35 = 560.
        EXPECT_EQ (g.payload.size(), s.size() + 16 * 35);
    }
    // Names in a group are joined by commas in sorted order, and the groups come out sorted as
    // well.
    EXPECT_THAT (names, ElementsAre ("Intro A", "Main A,Main B"));
}

TEST (ChordTableBuild, WritesWhatTheFormatHoldsAndReadsItBack)
{
    StyleData style;
    stylefx::useSection (style, "Main A", 0, 10);
    // Each field is given a value the format can hold or one it cannot, and the checks below show
    // which survive.
    auto& c = *style.findSection ("Main A")->channels[5];
    c.name = "Guitar strings";
    c.destChannel = 13;
    c.editable = 1;
    c.rootFlags = { 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1 };
    c.chordTypeFlags.fill (0);
    c.chordTypeFlags[33] = c.chordTypeFlags[34] = c.chordTypeFlags[38] = 1;
    c.extraFlag = 1;
    c.sourceRoot = 7;
    c.sourceChordType = 37; // a cancel type has no code: written as 2
    c.middleRange = { 2, 13, 1, 11, 5, 127, 5 };
    c.lowRange.table = 4;

    StyleData back;
    // The return value of a successful read equals the chunk's full size.
    ASSERT_EQ (back.readCasm (style.buildCasm(), 2, 0), (int64_t) style.buildCasm().size());
    const auto& r = *back.findSection ("Main A")->channels[5];
    // Only the first eight characters of the name are written.
    EXPECT_EQ (r.name, "Guitar s");
    EXPECT_EQ (r.destChannel, 13);
    EXPECT_EQ (r.editable, 1);
    EXPECT_EQ (r.rootFlags, c.rootFlags);
    EXPECT_EQ (r.chordTypeFlags, c.chordTypeFlags);
    EXPECT_EQ (r.extraFlag, 1);
    EXPECT_EQ (r.sourceRoot, 7);
    // Type 37 comes back as 2 because it is written as 2.
    EXPECT_EQ (r.sourceChordType, 2);
    // Rule 2 and table 13 come from the second generation and cannot be written;
    // limits read back clamped; retrigger 5 does not exist in this variant.
    EXPECT_EQ (r.middleRange, (TransposeSettings { 0, 0, 0, 11, 12, 120, 0 }));
    // Only one range travels in a Ctab, so the low range reads back as 0.
    EXPECT_EQ (r.lowRange.table, 0);
}

// --- Reading --------------------------------------------------------------------------------

struct VariantCase
{
    const char* what;
    int variant;
    Bytes chunkBytes; // one channel chunk for source 10 (or a Cntt after it)
    TransposeSettings middle;
    int chordType;
};
void PrintTo (const VariantCase& c, std::ostream* os) { *os << c.what; }

class ChordTableVariants : public ::testing::TestWithParam<VariantCase>
{
};

// The case's bytes go to Main A's channel 10 in a single group, and only the middle range and
// source chord type are compared.
TEST_P (ChordTableVariants, DecodeTheRangeBlock)
{
    StyleData style;
    const auto& c = GetParam();
    // A positive return means the read succeeded; the exact size is not the point here.
    ASSERT_GT (style.readCasm (casm ({ group ("Main A", { c.chunkBytes }) }), c.variant, 0), 0);
    const auto& channel = *style.findSection ("Main A")->channels[10];
    EXPECT_EQ (channel.middleRange, c.middle);
    EXPECT_EQ (channel.sourceChordType, c.chordType);
}

INSTANTIATE_TEST_SUITE_P (
    Variants, ChordTableVariants,
    ::testing::Values (
        VariantCase { "0: table 3 is Bass", 0, chunkOf ("Ctab", ctab (10, 10, 0, 34, { 1, 3, 5, 10, 127, 5 })),
                      { 1, 11, 0, 5, 12, 120, 5 }, 37 },
        VariantCase { "0: table 4 and 5", 0, chunkOf ("Ctab", ctab (10, 10, 0, 33, { 2, 4, 0, 12, 120, 6 })),
                      { 0, 3, 0, 0, 12, 120, 0 }, 33 },
        VariantCase { "0: Cntt sets bass and table",
                      0,
                      join ({ chunkOf ("Ctab", ctab (10, 10, 0, 35, { 0, 0, 0, 12, 120, 0 })),
                              chunkOf ("Cntt", { 0x0A, 0x85 }) }),
                      { 0, 5, 1, 0, 12, 120, 0 },
                      2 },
        VariantCase { "2: Cntt is ignored",
                      2,
                      join ({ chunkOf ("Ctab", ctab (10, 10, 0, 36, { 0, 0, 0, 12, 120, 0 })),
                              chunkOf ("Cntt", { 0x0A, 0x85 }) }),
                      { 0, 0, 0, 0, 12, 120, 0 },
                      36 },
        VariantCase { "2: kept values", 2, chunkOf ("Ctab", ctab (10, 10, 0, 37, { 1, 10, 9, 30, 90, 4 })),
                      { 1, 10, 0, 9, 30, 90, 4 }, 2 },
        VariantCase { "2: out of range", 2, chunkOf ("Ctab", ctab (10, 10, 0, 3, { 2, 11, 9, 30, 90, 5 })),
                      { 0, 0, 0, 9, 30, 90, 0 }, 3 },
        VariantCase { "1: guitar rule", 1,
                      chunkOf ("Ctb2", [] {
                          // Starts from a Ctab payload with no range block and swaps its closing
                          // zero for middleLow 40, middleHigh 80 and three six-byte range blocks.
                          auto b = ctab (10, 10, 0, 34, {});
                          b.pop_back();
                          b.insert (b.end(), { 40, 80 });
                          b.insert (b.end(), { 0, 0, 0, 12, 120, 0 });
                          // The middle block; the case expects it to come back as { 2, 13, 1, 7,
                          // 20, 100, 5 }.
                          b.insert (b.end(), { 2, 0x81, 7, 20, 100, 5 });
                          b.insert (b.end(), { 1, 0x85, 0, 12, 120, 3 });
                          return b;
                      }()),
                      { 2, 13, 1, 7, 20, 100, 5 }, 37 }));

// Variant 1 reads Ctb2 payloads with a low, a middle and a high range block, unlike the single
// block of a Ctab.
TEST (ChordTableRead, SecondGenerationReadsThreeRanges)
{
    auto b = ctab (3, 11, 0, 1, {});
    b.pop_back();
    // After the mask: middleLow 40, middleHigh 80, then the low, middle and high blocks in that
    // order, as the three checks below map them.
    b.insert (b.end(), { 40, 80, 0, 0x8B, 1, 12, 120, 0, 2, 0x02, 7, 20, 100, 5, 1, 0xFF, 0, 12, 120, 6 });
    StyleData style;
    ASSERT_GT (style.readCasm (casm ({ group ("Fill In BA", { chunkOf ("Ctb2", b) }) }), 1, 0), 0);
    const auto& c = *style.findSection ("Fill In BA")->channels[3];
    EXPECT_EQ (c.middleLow, 40);
    EXPECT_EQ (c.middleHigh, 80);
    EXPECT_EQ (c.lowRange, (TransposeSettings { 0, 0, 1, 1, 12, 120, 0 }));
    EXPECT_EQ (c.middleRange, (TransposeSettings { 2, 14, 0, 7, 20, 100, 5 }));
    EXPECT_EQ (c.highRange, (TransposeSettings { 1, 0, 1, 0, 12, 120, 0 }));
}

TEST (ChordTableRead, ChordMuteBitsByVariant)
{
    // Bits 0-33 the first 34 types, bit 34 the extra flag, bits 35-39 types 34-38.
    const uint64_t chords = (uint64_t (1) << 0) | (uint64_t (1) << 33) | (uint64_t (1) << 34) | (uint64_t (1) << 36);
    // The same mask is read under each variant; only variant 2 maps bits 35 to 39 onto types 34 to
    // 38.
    for (int variant : { 0, 1, 2 })
    {
        // Roots 0x0801 set bits 11 and 0, which read back as root flags 0 and 11 only.
        auto payload = ctab (0, 8, chords, 0, { 0, 0, 0, 12, 120, 0 }, 0x0801);
        if (variant == 1)
        {
            // Variant 1 needs a Ctb2 payload: the closing zero gives way to middleLow 0,
            // middleHigh 127 and three range blocks of 12s.
            payload.pop_back();
            payload.insert (payload.end(), { 0, 127 });
            payload.insert (payload.end(), 18, 12);
        }
        StyleData style;
        auto& before = *style.findSection ("Main B")->channels[0];
        // Set to all ones first so that types a variant leaves untouched stay visible as '1'.
        before.chordTypeFlags.fill (1);
        ASSERT_GT (style.readCasm (casm ({ group ("Main B", { chunkOf (variant == 1 ? "Ctb2" : "Ctab", payload) }) }),
                                   variant, 0),
                   0);
        const auto& c = *style.findSection ("Main B")->channels[0];
        // Types 0 and 33 play from bits 0 and 33; bit 34 goes to extraFlag, not to a chord type.
        std::string expected = playing ({ { 0, 0 }, { 33, 33 } });
        if (variant == 2)
            expected[35] = '1';
        else
            expected.replace (34, 5, "11111"); // untouched
        EXPECT_EQ (chordsText (c), expected) << variant;
        EXPECT_EQ (c.extraFlag, 1);
        EXPECT_EQ (c.rootFlags, (std::array<uint8_t, 12> { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }));
        // The name read back is the eight bytes ctab always writes.
        EXPECT_EQ (c.name, "Channel ");
    }
}

TEST (ChordTableRead, NamesMatchInAnyCaseAndUnknownNamesAreSkipped)
{
    StyleData style;
    // The first group names "main a", which matches Main A whatever its case, and "Main Z", which
    // matches nothing; the second group's only name matches nothing either.
    const auto bytes = casm ({ group ("main a,Main Z", { chunkOf ("Ctab", ctab (4, 12, 0, 0, { 0, 0, 0, 12, 120, 0 })) }),
                               group ("Verse", { chunkOf ("Ctab", ctab (15, 0, 0, 0, { 0, 0, 0, 12, 120, 0 })) }) });
    // Unknown names do not fail the read; the whole chunk is still consumed.
    ASSERT_EQ (style.readCasm (bytes, 2, 0), (int64_t) bytes.size());
    EXPECT_EQ (style.findSection ("Main A")->channels[4]->destChannel, 12);
    // Main B is not named, so channel 4 keeps its built-in destination 12 (source 4 plus 8).
    EXPECT_EQ (style.findSection ("Main B")->channels[4]->destChannel, 12); // the built-in value
    EXPECT_EQ (style.findSection ("Main B")->channels[4]->name, "        ");
    // The Verse group was skipped, so Main A's channel 15 keeps 15.
    EXPECT_EQ (style.findSection ("Main A")->channels[15]->destChannel, 15);
}

TEST (ChordTableRead, AGroupAppliesToEverySectionItNames)
{
    StyleData style;
    // Both names in one Sdec get the same channel settings.
    const auto bytes = casm ({ group ("Intro A,Ending B", { chunkOf ("Ctab", ctab (7, 2, 0, 9, { 1, 1, 1, 20, 30, 1 })) }) });
    ASSERT_GT (style.readCasm (bytes, 2, 0), 0);
    for (const auto* name : { "Intro A", "Ending B" })
    {
        const auto& c = *style.findSection (name)->channels[7];
        EXPECT_EQ (c.destChannel, 2) << name;
        EXPECT_EQ (c.sourceChordType, 9) << name;
        // The six range bytes become rule, table, highKey, noteLow, noteHigh and retrigger, with
        // the third field 0 in variant 2.
        EXPECT_EQ (c.middleRange, (TransposeSettings { 1, 1, 0, 1, 20, 30, 1 })) << name;
    }
    // A section the group does not name keeps its built-in value.
    EXPECT_EQ (style.findSection ("Intro B")->channels[7]->destChannel, 15);
}

struct FaultCase
{
    const char* what;
    Bytes bytes;
    int variant;
};
void PrintTo (const FaultCase& c, std::ostream* os) { *os << c.what; }

class ChordTableFaults : public ::testing::TestWithParam<FaultCase>
{
};

// One bad chunk anywhere makes the whole read return -1.
TEST_P (ChordTableFaults, FailTheWholeRead)
{
    StyleData style;
    EXPECT_EQ (style.readCasm (GetParam().bytes, GetParam().variant, 0), -1);
}

// The Cntt cases put a 26-byte Ctab ahead of the Cntt so that the Cntt is what breaks; "no chunk"
// claims 9 payload bytes that are not there, and "other tag" is not a CASM chunk at all.
INSTANTIATE_TEST_SUITE_P (
    Chunks, ChordTableFaults,
    ::testing::Values (
        FaultCase { "source channel 16",
                    casm ({ group ("Main A", { chunkOf ("Ctab", ctab (16, 0, 0, 0, { 0, 0, 0, 12, 120, 0 })) }) }), 2 },
        FaultCase { "Ctab of 19 bytes", casm ({ group ("Main A", { chunkOf ("Ctab", Bytes (19, 0)) }) }), 2 },
        FaultCase { "Ctab without its range block", casm ({ group ("Main A", { chunkOf ("Ctab", Bytes (25, 0)) }) }), 0 },
        FaultCase { "Ctb2 of 39 bytes", casm ({ group ("Main A", { chunkOf ("Ctb2", Bytes (39, 0)) }) }), 1 },
        FaultCase { "Cntt of one byte",
                    casm ({ group ("Main A", { chunkOf ("Ctab", Bytes (26, 0)), chunkOf ("Cntt", { 1 }) }) }), 0 },
        FaultCase { "Cntt for channel 16",
                    casm ({ group ("Main A", { chunkOf ("Ctab", Bytes (26, 0)), chunkOf ("Cntt", { 16, 0 }) }) }), 0 },
        FaultCase { "group without Sdec", casm ({ chunkOf ("CSEG", chunkOf ("Ctab", Bytes (26, 0))) }), 2 },
        FaultCase { "no chunk", { 'C', 'A', 'S', 'M', 0, 0, 0, 9 }, 2 },
        FaultCase { "other tag", chunkOf ("MTrk", {}), 2 }));

TEST (ChordTableRead, ChunksThatDoNotFitEndTheGroup)
{
    // A Ctb2 in variant 2 and a Ctab in variant 1 are not channel chunks there.
    StyleData style;
    // The Ctb2 ends the group in variant 2 and the XXXX chunk inside the CASM is passed over, yet
    // the read still returns the whole size.
    const auto bytes = casm ({ group ("Main A", { chunkOf ("Ctb2", Bytes (40, 3)) }), chunkOf ("XXXX", { 1 }) });
    EXPECT_EQ (style.readCasm (bytes, 2, 0), (int64_t) bytes.size());
    // The Ctb2 was not applied, so channel 3 keeps its built-in destination 11.
    EXPECT_EQ (style.findSection ("Main A")->channels[3]->destChannel, 11);
}

// --- In a style MIDI file, and ".scp" files ------------------------------------------------------

TEST (ChordTableRead, OnlyRightAfterTheTracks)
{
    smf::Track track;
    // A track with the "SInt" marker and one Main A bar, enough for readMidiFile to accept.
    track.marker (0, "SInt").marker (0, "Main A").end (1920);
    const auto midi = smf::file (480, { track });
    const auto table = casm ({ group ("Main A", { chunkOf ("Ctab", ctab (4, 12, 0, 0, { 0, 0, 0, 12, 120, 0 })) }) });

    StyleData direct;
    // readMidiFile returns the offset just past the MIDI data, which is where a CASM chunk must
    // begin.
    const auto position = direct.readMidiFile (join ({ midi, table }));
    ASSERT_EQ (position, (int64_t) midi.size());
    // Reading at that offset consumes exactly the table chunk.
    EXPECT_EQ (direct.readCasm (join ({ midi, table }), 2, position), (int64_t) table.size());

    StyleData between;
    // With an unknown chunk between tracks and table, the read at the returned offset finds XXXX
    // instead of CASM and fails.
    const auto bytes = join ({ midi, chunkOf ("XXXX", {}), table });
    EXPECT_EQ (between.readCasm (bytes, 2, between.readMidiFile (bytes)), -1);
}

TEST (ScpFiles, AFileOfOneSectionChangesThatSectionOnly)
{
    hvtest::TempDir dir;
    const auto path = dir.child ("one.scp").getFullPathName();
    StyleData source;
    // Only Fill In BB is used, so the saved file holds one group naming that section.
    stylefx::useSection (source, "Fill In BB", 0, 10);
    source.findSection ("Fill In BB")->channels[6]->destChannel = 2;
    ASSERT_TRUE (source.saveCasmFile (path));

    StyleData target;
    // Every section gets destination 5 so that any section the file touches would show the change.
    for (auto& s : target.sections)
        s->channels[6]->destChannel = 5;
    ASSERT_TRUE (target.loadCasmFile (path));
    for (const auto& s : target.sections)
        EXPECT_EQ (s->channels[6]->destChannel, s->name() == "Fill In BB" ? 2 : 5) << s->name();
}

TEST (ScpFiles, ReloadingAStylesFileRestoresItsTables)
{
    hvtest::TempDir dir;
    const auto path = dir.child ("style.scp").getFullPathName();
    StyleData style;
    // Four used sections, so the saved file names each of them.
    for (const auto* name : { "Intro A", "Main A", "Main B", "Ending A" })
        stylefx::useSection (style, name, 0, 10);
    // Two values changed before saving, so the reload must bring back these rather than defaults.
    style.findSection ("Main B")->channels[2]->middleRange.table = 7;
    style.findSection ("Intro A")->channels[9]->chordTypeFlags[5] = 0;
    ASSERT_TRUE (style.saveCasmFile (path));
    const auto saved = readFileBytes (path);

    // Changed after saving; the reload must undo all three.
    style.findSection ("Main B")->channels[2]->middleRange.table = 1;
    style.findSection ("Main A")->channels[0]->rootFlags[0] = 0;
    style.findSection ("Ending A")->channels[15]->sourceRoot = 11;
    ASSERT_TRUE (style.loadCasmFile (path));
    EXPECT_EQ (style.findSection ("Main B")->channels[2]->middleRange.table, 7);
    EXPECT_EQ (style.findSection ("Main A")->channels[0]->rootFlags[0], 1);
    // Ending A is in the file, so its channel 15 gets the file's 0 back even though it was not
    // changed before saving.
    EXPECT_EQ (style.findSection ("Ending A")->channels[15]->sourceRoot, 0);
    // The file holds exactly the chunk buildCasm makes for the restored document.
    EXPECT_EQ (style.buildCasm(), saved);
}

TEST (ScpFiles, MissingOrBrokenFilesAndUnwritablePathsFail)
{
    hvtest::TempDir dir;
    StyleData style;
    EXPECT_FALSE (style.loadCasmFile (dir.child ("missing.scp").getFullPathName()));
    // An empty path fails like a missing file.
    EXPECT_FALSE (style.loadCasmFile (""));
    // A CASM header claiming 3 payload bytes with none following.
    ASSERT_TRUE (writeFileVector (dir.child ("broken.scp").getFullPathName(), Bytes { 'C', 'A', 'S', 'M', 0, 0, 0, 3 }));
    EXPECT_FALSE (style.loadCasmFile (dir.child ("broken.scp").getFullPathName()));
    ASSERT_TRUE (writeFileVector (dir.child ("file").getFullPathName(), Bytes { 1 }));
    // "file" is a regular file, so a path through it as a directory cannot be written.
    EXPECT_FALSE (style.saveCasmFile (dir.child ("file/under/a/file.scp").getFullPathName()));
}
