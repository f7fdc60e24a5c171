/*
 * Tests the reading and writing of arpeggio records in two layouts. The chunked layout is the tag
 * MARP and a length, then tagged chunks that each carry a little-endian length. The legacy layout
 * is a two-byte count followed by eight-byte steps. Small builders (hex, tag, u32, chunk, arpFile)
 * assemble input bytes by hand, and readExact feeds them to readArpFile from a buffer exactly
 * their size. The tests check the exact bytes writeArpFile emits, that a write, a read and a
 * second write give the same bytes, and how ArpData keeps its phrase index and parameters. They
 * also check how the lenient readArpFile and the strict readWholeArpFile treat short, spoilt or
 * misordered input.
 */
#include "arpeggio/core/ArpFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace
{
using Bytes = std::vector<uint8_t>;

// Parses whitespace-separated hexadecimal tokens into one byte each; std::hex stays set on the
// stream, so every token is read as hex, and reading stops at the end or at the first token that
// is not hex, so "4D 41 52" gives three bytes.
Bytes hex (const std::string& text)
{
    Bytes b;
    std::istringstream in (text);
    unsigned v;
    while (in >> std::hex >> v)
        b.push_back (uint8_t (v));
    return b;
}

// Takes exactly the first four characters, so every name passed must have at least four.
Bytes tag (const char* name) { return Bytes (name, name + 4); }

// Little-endian, lowest byte first: u32 (24) gives 18 00 00 00, the order the tests expect for
// every length field.
Bytes u32 (uint32_t v) { return { uint8_t (v), uint8_t (v >> 8), uint8_t (v >> 16), uint8_t (v >> 24) }; }

// Takes the left side by value, so the result is a fresh vector and the builders can join pieces
// with +.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// A four-byte tag, a four-byte body length, then the body: a 20-byte GLOB block makes a 28-byte
// chunk.
Bytes chunk (const char* name, const Bytes& body) { return tag (name) + u32 (uint32_t (body.size())) + body; }

// A file whose header length is right; the reader does not check it anyway.
Bytes arpFile (const Bytes& chunks) { return tag ("MARP") + u32 (uint32_t (chunks.size())) + chunks; }

// The 20-byte parameter block of a new record; the tests patch single bytes of it, where byte 0 is
// the type, 7 the octave range, 12 the step count and 13 the phrase slot count.
const char* const defaultGlob = "07 02 00 00 64 32 00 01 01 64 01 7F 00 01 3C 00 00 00 00 00";

// Reads from a heap copy of exactly the input's size, so the sanitizer build
// sees any read past its end.
std::unique_ptr<ArpData> readExact (const Bytes& input)
{
    // At least one byte is allocated, so an empty input still has a buffer while the size passed
    // stays zero.
    std::unique_ptr<uint8_t[]> copy (new uint8_t[std::max<size_t> (input.size(), 1)]);
    std::copy (input.begin(), input.end(), copy.get());
    return readArpFile (copy.get(), input.size());
}

Bytes paramBytes (const ArpData& data)
{
    // The raw parameter block of byteSize bytes, so that two records can be compared byte for
    // byte.
    return Bytes (data.parameters.bytes(), data.parameters.bytes() + ArpParameters::byteSize);
}

// Builds one eight-byte phrase event; zero-initialising first keeps every byte not set at zero, so
// its raw bytes can be compared with what the writer emits; beat is position / 4, so position 9
// gives beat 2.
ArpPhraseEvent event (int position, int note, int duration = 100)
{
    ArpPhraseEvent e{};
    e.position.set (uint16_t (position));
    e.duration.set (uint16_t (duration));
    e.note = uint8_t (note);
    e.velocity = 90;
    e.bar = 1;
    e.beat = uint8_t (position / 4);
    return e;
}

TEST (ArpFile, NewRecordIsTheFortyFourByteStepFile)
{
    // The default record is the 8-byte file header, the 28-byte GLOB chunk and an empty 8-byte
    // STEP chunk: 44 bytes.
    const Bytes written = writeArpFile (ArpData());
    EXPECT_EQ (written, arpFile (chunk ("GLOB", hex (defaultGlob)) + chunk ("STEP", {})));
    EXPECT_EQ (written.size(), 44u);
}

TEST (ArpFile, PhraseIsWrittenUpToItsLengthWhileTheRecordKeepsItsSlots)
{
    ArpData data;
    data.parameters.type = arpPhrase;
    const ArpPhraseEvent entries[] = { event (0, 60), event (4, 64), event (9, 67), event (8, 0) };
    // The last entry, note 0 at position 8, is the closing slot; it sets the step count to 8, and
    // all four entries count as slots.
    data.setPhrase (entries, 4);
    ASSERT_EQ (data.parameters.stepCount, 8);
    ASSERT_EQ (data.parameters.phraseSlots, 4);

    const Bytes written = writeArpFile (data);
    EXPECT_EQ (data.parameters.phraseSlots, 4) << "the record keeps its own slot count";
    // The event at position 9 lies past the length of 8 and is dropped, so PHAS holds two events
    // and the closing slot: 36 + 8 + 3 * 8 = 68 bytes.
    ASSERT_EQ (written.size(), 36u + 8u + 3u * 8u);
    // The block starts at byte 16 (the 8-byte file header plus the 8-byte chunk header), so this
    // is block byte 13, the slot count as written, not the record's 4.
    EXPECT_EQ (written[16 + 13], 3) << "the slot count written";
    EXPECT_EQ (Bytes (written.begin() + 36, written.begin() + 44), tag ("PHAS") + u32 (24));
    const auto* first = reinterpret_cast<const uint8_t*> (&entries[0]);
    const auto* second = reinterpret_cast<const uint8_t*> (&entries[1]);
    EXPECT_EQ (Bytes (written.begin() + 44, written.begin() + 52), Bytes (first, first + 8));
    EXPECT_EQ (Bytes (written.begin() + 52, written.begin() + 60), Bytes (second, second + 8));
    EXPECT_EQ (Bytes (written.begin() + 60, written.end()), hex ("08 00 00 00 00 00 00 00")) << "the closing slot";

    const auto back = readExact (written);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->parameters.phraseSlots, 3);
    EXPECT_EQ (back->parameters.stepCount, 8);
    // phraseIndex[64] counts the events read, here the two that lie before the length.
    EXPECT_EQ (back->phraseIndex[64], 2);
}

TEST (ArpFile, ShortParameterBlockLeavesTheRestAtZeroAndReadsNoFurther)
{
    // The 16-byte block is followed by another chunk; its tag must not become bytes 16-19.
    const Bytes glob16 = hex ("07 02 00 00 64 32 00 01 01 64 01 7F 00 01 3C 00");
    const auto data = readExact (arpFile (chunk ("GLOB", glob16) + chunk ("XTRA", hex ("01 02 03 04"))));
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (paramBytes (*data), glob16 + Bytes (4, 0));

    // Missing bytes are 0, not their defaults (slots 1, trigger key 60).
    const auto data12 = readExact (arpFile (chunk ("GLOB", hex ("08 03 00 00 50 32 00 02 01 64 01 7F"))));
    ASSERT_NE (data12, nullptr);
    EXPECT_EQ (data12->parameters.phraseSlots, 0);
    EXPECT_EQ (data12->parameters.triggerKey, 0);
    // Byte 7 lies within the 12 bytes given, so the octave range is still read.
    EXPECT_EQ (data12->parameters.octaveRange, 2);
}

struct SizeCase
{
    const char* name;
    Bytes bytes;
    // Whether readArpFile should return a record at all.
    bool read;
    int steps; // the step count of what is read
};

class ArpFileSizes : public testing::TestWithParam<SizeCase>
{
};

TEST_P (ArpFileSizes, ReadOrRefused)
{
    const auto& c = GetParam();
    const auto data = readExact (c.bytes);
    // A refused input must give null; the step count is checked only when a record comes back.
    ASSERT_EQ (data != nullptr, c.read);
    if (data != nullptr)
    {
        EXPECT_EQ (data->parameters.type, arpStep);
        EXPECT_EQ (data->parameters.stepCount, c.steps);
    }
}

// A legacy count of 1 needs exactly 2 + 8 = 10 bytes, so 12 bytes is refused, and so are the
// negative counts FFFF and FFFE with the sizes given; MARP alone reads as an empty step record
// even though no length follows.
INSTANTIATE_TEST_SUITE_P (
    Cases, ArpFileSizes,
    testing::Values (SizeCase { "ThreeBytes", hex ("4D 41 52"), false, 0 },
                     SizeCase { "OnlyTheTag", tag ("MARP"), true, 0 },
                     SizeCase { "LegacyOneStep", hex ("01 00 00 00 05 50 40 00 03 00"), true, 1 },
                     SizeCase { "LegacyCountAndSizeDisagree", hex ("01 00 00 00 05 50 40 00 03 00 00 00"), false, 0 },
                     SizeCase { "LegacyNegativeCount", hex ("FF FF 00 00 00 00 00 00 00 00"), false, 0 },
                     SizeCase { "LegacyNegativeCountOfTwoBytesLess", hex ("FE FF 00 00 00 00 00 00 00 00 00 00 00 00"),
                                false, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ArpFile, LegacyFileBecomesAStepArpeggio)
{
    // Count 2, then two eight-byte steps; within a step, byte 2 is the signed pitch (F4 is -12),
    // byte 3 the gate and bytes 6-7 the little-endian note mask, as the checks below show.
    const auto data = readExact (hex ("02 00  00 00 F4 50 40 00 03 00  01 00 0C 83 80 00 05 00"));
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->parameters.type, arpStep);
    EXPECT_EQ (data->parameters.length, 2);
    EXPECT_EQ (data->parameters.stepCount, 2);
    EXPECT_EQ (data->steps[0].pitch, -12);
    EXPECT_EQ (data->steps[0].gate, 0x50);
    EXPECT_EQ (data->steps[0].noteMask.get(), 3);
    EXPECT_EQ (data->steps[1].gate, 131);
    EXPECT_EQ (data->steps[1].velocity, arpKeyVelocity);
    EXPECT_EQ (data->steps[2].index.get(), 2) << "entries past the count keep their defaults";
    EXPECT_EQ (data->steps[2].gate, 100);
}

TEST (ArpData, PhraseIndexCountsTheEventsBeforeEachStep)
{
    ArpData data;
    // Two events at step 0 and one at step 3 give phraseIndex[k] = events at positions below k;
    // the last entry is the closing slot, and the note-0 event at 70 lies past step 63.
    const ArpPhraseEvent entries[] = { event (0, 60), event (0, 64), event (3, 67), event (70, 0), event (8, 0) };
    data.setPhrase (entries, 5);
    const uint8_t expected[] = { 0, 2, 2, 2, 3, 3 };
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ (data.phraseIndex[k], expected[k]) << "entry " << k;
    EXPECT_EQ (data.phraseIndex[64], 3) << "an event past step 63 is not counted";
}

TEST (ArpData, ResetKeepsBit7AndTheTables)
{
    ArpData data;
    data.parameters.flags = 0xFF;
    data.parameters.gate = 5;
    data.steps[3].pitch = 7;
    // Gate returns to its default of 100 and flags become 0x81, with bit 7 kept from 0xFF, while
    // the step table stays as it was.
    data.resetParameters();
    EXPECT_EQ (data.parameters.flags, 0x81);
    EXPECT_EQ (data.parameters.gate, 100);
    EXPECT_EQ (data.steps[3].pitch, 7);

    data.parameters.setLatch (true);
    data.parameters.setSort (3);
    // The two setters add bits to 0x81 without clearing bit 7 or bit 0.
    EXPECT_EQ (data.parameters.flags, 0x8B);
}

TEST (ArpData, SetPhraseTakesTheLengthFromTheClosingSlot)
{
    ArpData data;
    const ArpPhraseEvent entries[] = { event (0, 60), event (2, 62), event (300, 0) };
    // The closing slot's position of 300 does not fit in a byte, so the step count keeps only its
    // low byte: 300 & 0xFF = 44.
    data.setPhrase (entries, 3);
    EXPECT_EQ (data.parameters.phraseSlots, 3);
    EXPECT_EQ (data.parameters.stepCount, 300 & 0xFF) << "the low byte";
    // With no entries the record still holds one slot and no events.
    data.setPhrase (entries, 0);
    EXPECT_EQ (data.parameters.phraseSlots, 1);
    EXPECT_EQ (data.phraseIndex[64], 0);
}

// A record of each type with content in every table, so that each survives.
ArpData sampleOfType (int type)
{
    ArpData data;
    data.parameters.type = uint8_t (type);
    data.parameters.rate = 10;
    data.parameters.flags = 0x9A;
    data.parameters.ratchet = 70;
    data.parameters.reserved19 = 3;
    for (int i = 0; i < 8; ++i)
    {
        data.steps[size_t (i)].pitch = int8_t (i - 4);
        // Gate 101 on step 3 and 130 upward elsewhere give every step a distinct gate that differs
        // from the default of 100.
        data.steps[size_t (i)].gate = uint8_t (i == 3 ? 101 : 130 + i);
        // The masks alternate 0x801 and 0x1002, so both bytes of each mask carry bits.
        data.steps[size_t (i)].noteMask.set (uint16_t (0x801 << (i % 2)));
    }
    // Three events and a closing slot at 12; setPhrase sets the step count to 12, which the step
    // type then replaces with 8.
    const ArpPhraseEvent entries[] = { event (0, 60), event (0, 67), event (5, 64, 101), event (12, 0) };
    data.setPhrase (entries, 4);
    if (type == arpStep)
        data.parameters.stepCount = 8;
    return data;
}

class ArpFileRoundTrip : public testing::TestWithParam<int>
{
};

TEST_P (ArpFileRoundTrip, WrittenReadAndWrittenAgainGivesTheSameBytes)
{
    const ArpData original = sampleOfType (GetParam());
    const Bytes written = writeArpFile (original);
    const auto back = readExact (written);
    ASSERT_NE (back, nullptr);
    // The second write must match the first, and the parameter block must match the original
    // exactly.
    EXPECT_EQ (writeArpFile (*back), written);
    EXPECT_EQ (paramBytes (*back), paramBytes (original));
    if (GetParam() == arpStep)
        EXPECT_EQ (std::memcmp (back->steps.data(), original.steps.data(), 8 * 8), 0);
    if (GetParam() == arpPhrase)
    {
        // The three events before the closing slot, at eight bytes each.
        EXPECT_EQ (std::memcmp (back->phrase.data(), original.phrase.data(), 3 * 8), 0);
        EXPECT_EQ (back->phraseIndex, original.phraseIndex);
    }
    if (GetParam() != arpStep && GetParam() != arpPhrase)
        EXPECT_EQ (written.size(), 36u);
}

// Types 1 to 8; the range stops before 9, which the strict reader refuses.
INSTANTIATE_TEST_SUITE_P (EveryType, ArpFileRoundTrip, testing::Range (1, 9));

TEST (ArpFile, ChunksBeforeTheirParameterBlockFindNoCount)
{
    // The counts come from the block read before; a step table ahead of it
    // reads nothing, and unknown chunks are passed over.
    Bytes steps;
    for (int i = 0; i < 2; ++i)
        steps = steps + hex ("00 00 05 32 40 00 01 00");
    Bytes glob = hex (defaultGlob);
    glob[12] = 2;
    const auto data = readExact (arpFile (chunk ("STEP", steps) + chunk ("ABCD", hex ("FF FF")) + chunk ("GLOB", glob)));
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->parameters.stepCount, 2);
    EXPECT_EQ (data->steps[0].pitch, 0);
    // Pitch 0 and gate 100 are the step defaults, showing that the chunk's 05 and 32 were not
    // taken.
    EXPECT_EQ (data->steps[0].gate, 100);
}

TEST (ArpFile, ChunksRunningPastTheEndEndTheWalk)
{
    Bytes glob = hex (defaultGlob);
    glob[12] = 4; // four steps, of which the chunk holds one
    // One step with pitch 3 and gate 0x20.
    const Bytes oneStep = hex ("00 00 03 20 30 00 07 00");
    // Apart from a short STEP chunk, each case stops the walk before step 0 is filled, leaving
    // pitch 0: a length past the end, a length of 0xFFFFFFF8, a header cut after two length bytes,
    // or a GLOB chunk with 3 of its 20 bytes.
    const struct
    {
        const char* name;
        Bytes file;
        int pitchOfStep0;
    } cases[] = {
        { "StepChunkShorterThanTheCount", arpFile (chunk ("GLOB", glob) + chunk ("STEP", oneStep)), 3 },
        { "LengthPastTheEnd", arpFile (chunk ("GLOB", glob) + tag ("STEP") + u32 (32) + oneStep), 0 },
        { "NegativeLength", arpFile (chunk ("GLOB", glob) + tag ("STEP") + u32 (0xFFFFFFF8) + oneStep), 0 },
        { "HeaderCutShort", arpFile (chunk ("GLOB", glob) + tag ("STEP") + hex ("08 00")), 0 },
        { "BlockPastTheEnd", tag ("MARP") + u32 (0) + tag ("GLOB") + u32 (20) + hex ("08 03 00"), 0 },
    };
    for (const auto& c : cases)
    {
        // Labels each failure with its case name, since one test runs all the cases in a loop.
        SCOPED_TRACE (c.name);
        const auto data = readExact (c.file);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (data->steps[0].pitch, c.pitchOfStep0);
        EXPECT_EQ (data->steps[1].gate, 100) << "steps the chunk does not hold keep their defaults";
        const Bytes written = writeArpFile (*data);
        // Whatever the reader kept, writing it, reading that back and writing again must give the
        // same bytes.
        EXPECT_EQ (writeArpFile (*readExact (written)), written);
    }
}

TEST (ArpFile, SpoiltCountsStayInsideTheTables)
{
    Bytes glob = hex (defaultGlob);
    glob[7] = 0xFD; // octave range -3
    glob[12] = 0xF0; // step count -16
    auto data = readExact (arpFile (chunk ("GLOB", glob) + chunk ("STEP", hex ("00 00 05 32 40 00 01 00"))));
    ASSERT_NE (data, nullptr);
    // A step count of -16 gives usedStepCount 0, and an octave range of -3 gives octaveCount 1.
    EXPECT_EQ (data->parameters.usedStepCount(), 0);
    EXPECT_EQ (data->parameters.octaveCount(), 1);
    EXPECT_EQ (data->steps[0].pitch, 0) << "no step is read for a negative count";
    const Bytes written = writeArpFile (*data);
    EXPECT_EQ (written.size(), 44u) << "and none is written";
    EXPECT_EQ (written[16 + 12], 0xF0) << "the block itself is kept";

    // A phrase whose block claims more slots than its chunk holds, or none at all.
    Bytes phraseGlob = hex (defaultGlob);
    phraseGlob[0] = arpPhrase;
    // Each slot count disagrees with the single event that the chunk holds.
    for (const uint8_t slots : { uint8_t (200), uint8_t (0) })
    {
        phraseGlob[13] = slots;
        const ArpPhraseEvent one = event (1, 60);
        const auto* e = reinterpret_cast<const uint8_t*> (&one);
        const Bytes onlyOne (e, e + 8);
        data = readExact (arpFile (chunk ("GLOB", phraseGlob) + chunk ("PHAS", onlyOne)));
        ASSERT_NE (data, nullptr);
        // However many slots the block claims, at most the one event present is counted, and the
        // index total agrees with that count.
        EXPECT_LE (data->parameters.phraseEventCount(), 1);
        EXPECT_EQ (data->phraseIndex[64], data->parameters.phraseEventCount());
        const Bytes again = writeArpFile (*data);
        EXPECT_EQ (writeArpFile (*readExact (again)), again);
    }
}
} // namespace

namespace
{
// A good step file of 16 steps (172 bytes) and a phrase of three events.
Bytes goodStepFile()
{
    ArpData data;
    data.parameters.stepCount = 16;
    // A note mask other than the default on step 0 gives the step table visible content.
    data.steps[0].noteMask.set (1);
    return writeArpFile (data);
}

Bytes goodPhraseFile()
{
    ArpData data;
    data.parameters.type = arpPhrase;
    // Three events and a closing slot at 8 make 36 + 8 + 4 * 8 = 76 bytes, so cutting to 68 drops
    // exactly the closing slot.
    const ArpPhraseEvent entries[] = { event (0, 60), event (2, 64), event (5, 67), event (8, 0) };
    data.setPhrase (entries, 4);
    return writeArpFile (data);
}

Bytes cutTo (Bytes bytes, size_t size)
{
    // Truncates, or pads with zeros when the size is larger; here it is used only to truncate.
    bytes.resize (size);
    return bytes;
}

// The same bytes every run.
Bytes randomBytes (size_t size)
{
    // The fixed seed of 55 fixes the sequence, and each 32-bit output keeps only its low byte.
    std::mt19937 generator (55);
    Bytes bytes (size);
    for (auto& b : bytes)
        b = uint8_t (generator());
    return bytes;
}

Bytes globWith (size_t at, uint8_t value)
{
    // The default block with the byte at index at replaced.
    Bytes glob = hex (defaultGlob);
    glob[at] = value;
    return glob;
}

struct WholeCase
{
    const char* name;
    Bytes bytes;
    // The problem that readWholeArpFile should report; none means a record comes back.
    ArpFileProblem problem;
};

// Lets the test framework print a case by its name instead of dumping its bytes.
void PrintTo (const WholeCase& c, std::ostream* os) { *os << c.name; }

class ArpFileWhole : public testing::TestWithParam<WholeCase>
{
};
} // namespace

// What the reader would fill with defaults is refused, and why; what reads
// whole gives the reader's own record.
TEST_P (ArpFileWhole, ReadWholeOrRefusedWithTheReason)
{
    const auto& c = GetParam();
    // The same exact-size heap copy as readExact, so any read past the end is caught.
    std::unique_ptr<uint8_t[]> copy (new uint8_t[std::max<size_t> (c.bytes.size(), 1)]);
    std::copy (c.bytes.begin(), c.bytes.end(), copy.get());
    // Starts at none, so a failing case passes only if the reader sets a different value.
    ArpFileProblem problem = ArpFileProblem::none;
    const auto whole = readWholeArpFile (copy.get(), c.bytes.size(), problem);
    EXPECT_EQ (problem, c.problem);
    // A record comes back exactly when no problem is reported.
    EXPECT_EQ (whole != nullptr, c.problem == ArpFileProblem::none);
    if (whole != nullptr)
    {
        const auto lenient = readExact (c.bytes);
        ASSERT_NE (lenient, nullptr);
        // Whatever the strict reader accepts, the lenient reader must read to the same record,
        // compared by the bytes each one writes.
        EXPECT_EQ (writeArpFile (*whole), writeArpFile (*lenient));
    }
}

// Input that ends inside the header, the block, a chunk header or a table is cutShort, even MARP
// alone, which the lenient reader accepts. Cuts of the 172-byte step file fall at 20 inside the
// block, 36 just after it, 40 inside the STEP header and 50 six bytes into the table. Whole chunks
// that disagree with the block's counts are damaged, and so are a missing block, type 9, steps
// before their block and legacy counts that do not fit.
INSTANTIATE_TEST_SUITE_P (
    Cases, ArpFileWhole,
    testing::Values (
        WholeCase { "Empty", {}, ArpFileProblem::cutShort },
        WholeCase { "ThreeBytes", hex ("4D 41 52"), ArpFileProblem::cutShort },
        WholeCase { "OnlyTheTag", tag ("MARP"), ArpFileProblem::cutShort },
        WholeCase { "ThousandRandomBytes", randomBytes (1000), ArpFileProblem::damaged },
        WholeCase { "StepFileCutTo50", cutTo (goodStepFile(), 50), ArpFileProblem::cutShort },
        WholeCase { "StepFileCutTo20", cutTo (goodStepFile(), 20), ArpFileProblem::cutShort },
        WholeCase { "StepFileCutAfterTheBlock", cutTo (goodStepFile(), 36), ArpFileProblem::cutShort },
        WholeCase { "StepFileCutInAChunkHeader", cutTo (goodStepFile(), 40), ArpFileProblem::cutShort },
        WholeCase { "PhraseFileCutBeforeTheClosingSlot", cutTo (goodPhraseFile(), 68), ArpFileProblem::cutShort },
        // Whole chunks, and a right header length, with less than the block counts.
        WholeCase { "StepChunkShorterThanTheCount",
                    arpFile (chunk ("GLOB", globWith (12, 4)) + chunk ("STEP", hex ("00 00 03 20 30 00 07 00"))),
                    ArpFileProblem::damaged },
        WholeCase { "PhraseChunkWithoutItsClosingSlot",
                    arpFile (chunk ("GLOB", globWith (0, arpPhrase)) + chunk ("PHAS", {})), ArpFileProblem::damaged },
        WholeCase { "PhraseSlotsPastTheTable",
                    arpFile (chunk ("GLOB", [] { auto g = globWith (0, arpPhrase); g[13] = 200; return g; }())
                             + chunk ("PHAS", Bytes (200 * 8, 0))),
                    ArpFileProblem::damaged },
        WholeCase { "NoParameterBlock", arpFile (chunk ("XTRA", hex ("01 02"))), ArpFileProblem::damaged },
        WholeCase { "TypeNoArpeggioHas", arpFile (chunk ("GLOB", globWith (0, 9)) + chunk ("STEP", {})),
                    ArpFileProblem::damaged },
        WholeCase { "StepsBeforeTheirBlock",
                    arpFile (chunk ("STEP", Bytes (16, 0)) + chunk ("GLOB", globWith (12, 2))), ArpFileProblem::damaged },
        WholeCase { "LegacyCountAndSizeDisagree", hex ("01 00 00 00 05 50 40 00 03 00 00 00"), ArpFileProblem::damaged },
        WholeCase { "LegacyCountPastTheStepCount", [] { Bytes b (2 + 200 * 8, 0); b[0] = 200; return b; }(),
                    ArpFileProblem::damaged },
        // These read whole.
        WholeCase { "LegacyTenBytes", hex ("01 00 00 00 05 50 40 00 03 00"), ArpFileProblem::none },
        WholeCase { "GoodStepFile", goodStepFile(), ArpFileProblem::none },
        WholeCase { "GoodPhraseFile", goodPhraseFile(), ArpFileProblem::none },
        WholeCase { "BasicFileWithoutTables", arpFile (chunk ("GLOB", globWith (0, arpDown))), ArpFileProblem::none },
        WholeCase { "ShortParameterBlock",
                    arpFile (chunk ("GLOB", hex ("02 02 00 00 64 32 00 01 01 64 01 7F 00 01 3C 00"))),
                    ArpFileProblem::none },
        WholeCase { "UnknownChunkPassedOver", arpFile (chunk ("GLOB", hex (defaultGlob)) + chunk ("STEP", {}) + chunk ("XTRA", hex ("FF"))),
                    ArpFileProblem::none }),
    [] (const auto& info) { return std::string (info.param.name); });
