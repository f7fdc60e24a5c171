// Chunks, variable-length quantities and the merge of a Standard MIDI File's
// tracks, on files made by the tests' own writer and on real files.
#include "style/model/MidiFile.h"

#include "support/SmfWriter.h"

#include <juce_core/juce_core.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

namespace
{
// Joins byte vectors in the given order, so whole files can be built from separate chunks, with
// extra bytes after them where a test needs them.
Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// Collects the tick of each event in list order, so one check covers both the order of the events
// and their timing.
std::vector<int64_t> ticksOf (const MidiEventList& list)
{
    std::vector<int64_t> ticks;
    for (const auto& e : list)
        ticks.push_back (e->tick);
    return ticks;
}
} // namespace

// --- Chunks ---------------------------------------------------------------------------

struct ChunkCase
{
    const char* what;
    Bytes bytes;
    // Offset in `bytes` where the chunk read starts; it may lie past the end of the buffer.
    size_t position;
    // Whether `read` is expected to succeed at that position.
    bool ok;
};
// Lets gtest name each case by `what` when it reports a failure, instead of dumping the bytes.
void PrintTo (const ChunkCase& c, std::ostream* os) { *os << c.what; }

class ChunkRead : public ::testing::TestWithParam<ChunkCase>
{
};

// `read` must take exactly the length in the header; any extra bytes in the buffer are left alone.
// For "longer buffer" the length is 1 while two payload bytes follow, so the read succeeds and
// `size()` is 8 + 1 = 9.
TEST_P (ChunkRead, TakesExactlyTheAnnouncedLength)
{
    MThd chunk;
    // The payload starts out non-empty so that a failing read can be seen to clear it.
    chunk.payload = { 9 };
    const auto& c = GetParam();
    EXPECT_EQ (chunk.read (c.bytes, c.position), c.ok);
    // The byte at position + 7 is the low byte of the big-endian length. Every passing case has a
    // length under 256, so that byte is the whole length.
    EXPECT_EQ (chunk.payloadLength (c.bytes, c.position), c.ok ? (int64_t) c.bytes[c.position + 7] : -1);
    if (c.ok)
        EXPECT_EQ (chunk.size(), 8 + (size_t) c.bytes[c.position + 7]);
    else
        EXPECT_TRUE (chunk.payload.empty());
}

// "one byte short" announces 3 bytes but only 2 follow; "length past 2 GB" announces 0xFFFFFFFF;
// "other tag" offers an MTrk chunk to an MThd reader. All of these fail, and so does a position
// past the end of the buffer.
INSTANTIATE_TEST_SUITE_P (
    Lengths, ChunkRead,
    ::testing::Values (ChunkCase { "exact", { 'M', 'T', 'h', 'd', 0, 0, 0, 2, 7, 8 }, 0, true },
                       ChunkCase { "longer buffer", { 'M', 'T', 'h', 'd', 0, 0, 0, 1, 7, 8 }, 0, true },
                       ChunkCase { "empty payload", { 'M', 'T', 'h', 'd', 0, 0, 0, 0 }, 0, true },
                       ChunkCase { "one byte short", { 'M', 'T', 'h', 'd', 0, 0, 0, 3, 7, 8 }, 0, false },
                       ChunkCase { "length past 2 GB", { 'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 7 }, 0, false },
                       ChunkCase { "header cut", { 'M', 'T', 'h', 'd', 0, 0, 0 }, 0, false },
                       ChunkCase { "other tag", { 'M', 'T', 'r', 'k', 0, 0, 0, 0 }, 0, false },
                       ChunkCase { "at a position", { 1, 2, 'M', 'T', 'h', 'd', 0, 0, 0, 1, 5 }, 2, true },
                       ChunkCase { "position past the end", { 'M', 'T', 'h', 'd', 0, 0, 0, 0 }, 9, false }));

TEST (Chunk, WritesTagBigEndianLengthAndPayload)
{
    Cntt chunk;
    chunk.payload = Bytes (300, 7);
    const auto bytes = chunk.write();
    // The 8 header bytes plus the 300 payload bytes.
    ASSERT_EQ (bytes.size(), 308u);
    // 300 = 1 × 256 + 44, so the big-endian length is 0, 0, 1, 44.
    EXPECT_THAT (Bytes (bytes.begin(), bytes.begin() + 8), ElementsAre ('C', 'n', 't', 't', 0, 0, 1, 44));
    EXPECT_EQ (chunk.size(), 308u);
    Cntt back;
    ASSERT_TRUE (back.read (bytes, 0));
    EXPECT_EQ (back.payload, chunk.payload);

    std::vector<std::string> tags;
    // Each chunk type is reached through a `BLOCK` pointer, so `getTag` is checked on the base
    // type.
    for (const BLOCK* b : std::initializer_list<const BLOCK*> { new MThd, new MTrk, new CASM, new CSEG, new Sdec,
                                                                new Ctab, new Ctb2, new Cntt })
    {
        tags.push_back (b->getTag());
        delete b;
    }
    EXPECT_THAT (tags, ElementsAre ("MThd", "MTrk", "CASM", "CSEG", "Sdec", "Ctab", "Ctb2", "Cntt"));
}

// --- Numbers ----------------------------------------------------------------------------

struct VarLenCase
{
    uint64_t value;
    Bytes bytes;
};

class VarLen : public ::testing::TestWithParam<VarLenCase>
{
};

// The encoding is first written and compared. It is then read back from offset 1, between the
// padding bytes 0x99 and 0x42. The read must stop at the first byte whose top bit is clear and
// return the position after it, which is size + 1, without taking 0x42.
TEST_P (VarLen, WritesAndReadsBack)
{
    EXPECT_EQ (writeVarLen (GetParam().value), GetParam().bytes);
    auto bytes = GetParam().bytes;
    bytes.insert (bytes.begin(), 0x99);
    bytes.push_back (0x42);
    // Starts at 1 so that decoding the value 0 must overwrite it.
    uint64_t value = 1;
    EXPECT_EQ (readVarLen (bytes, 1, value), (int64_t) GetParam().bytes.size() + 1);
    EXPECT_EQ (value, GetParam().value);
}

// Seven bits go in each byte, most significant group first, and the top bit marks that more bytes
// follow. 128 = 1 × 128 + 0 gives 0x81 0x00, and 16383 = 127 × 128 + 127 gives 0xFF 0x7F. The 64
// bits of the uint64 maximum need ten groups, and the first of them holds only the single top bit,
// which gives 0x81.
INSTANTIATE_TEST_SUITE_P (
    Values, VarLen,
    ::testing::Values (VarLenCase { 0, { 0x00 } }, VarLenCase { 127, { 0x7F } }, VarLenCase { 128, { 0x81, 0x00 } },
                       VarLenCase { 16383, { 0xFF, 0x7F } }, VarLenCase { 16384, { 0x81, 0x80, 0x00 } },
                       VarLenCase { 0x0FFFFFFF, { 0xFF, 0xFF, 0xFF, 0x7F } },
                       VarLenCase { std::numeric_limits<uint64_t>::max(),
                                    { 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F } }));

TEST (VarLen, RunningOffTheEndFails)
{
    uint64_t value = 0;
    // Both bytes have their top bit set, so no byte ends the number before the buffer does.
    EXPECT_EQ (readVarLen ({ 0x81, 0x80 }, 0, value), -1);
    EXPECT_EQ (readVarLen ({}, 0, value), -1);
    // Position 1 is already past the end of a one-byte buffer.
    EXPECT_EQ (readVarLen ({ 0x00 }, 1, value), -1);
}

// The pointer overload reads no further than `size` bytes and fails if the number needs more than
// `maxBytes` bytes.
TEST (VarLen, StopsAtItsLimitAndAtTheGivenEnd)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        // `size` can be smaller than `bytes`, which hides the bytes after it from the reader.
        size_t size, maxBytes;
        int64_t position;
        uint64_t value;
    };
    const Case cases[] {
        { "four bytes of four", { 0xFF, 0xFF, 0xFF, 0x7F }, 4, 4, 4, 0x0FFFFFFF },
        { "five bytes of four", { 0x80, 0x80, 0x80, 0x80, 0x00 }, 5, 4, -1, 0 },
        { "five bytes without a limit", { 0x80, 0x80, 0x80, 0x80, 0x01 }, 5, 10, 5, 1 },
        { "last byte past the end", { 0x81, 0x00 }, 1, 4, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only checked when the read succeeds; on failure the value is not compared.
        uint64_t value = 99;
        const auto position = readVarLen (c.bytes.data(), c.size, 0, value, c.maxBytes);
        EXPECT_EQ (position, c.position);
        if (position >= 0)
            EXPECT_EQ (value, c.value);
    }
}

struct EventDataCase
{
    uint8_t status;
    int dataBytes; // -1: too short
    // Expected flag: 1 for the 0x8n and 0x9n statuses, 0 for the others.
    int noteFlag;
};

class EventData : public ::testing::TestWithParam<EventDataCase>
{
};

// Reading starts at offset 1, where two bytes remain. Each status must take its own number of data
// bytes into `data` and return the position after them.
TEST_P (EventData, TakesTheStatusesDataBytes)
{
    const Bytes bytes { 0x11, 0x22, 0x33 };
    CMidiEventItem e;
    e.status = GetParam().status;
    // Preset so that the read must replace the whole of `data`.
    e.data = { 9, 9, 9 };
    int flag = -1;
    const auto next = readEventDataNoteFlag (e, bytes, 1, flag);
    EXPECT_EQ (flag, GetParam().noteFlag);
    if (GetParam().dataBytes < 0)
        EXPECT_EQ (next, -1);
    else
    {
        EXPECT_EQ (next, 1 + GetParam().dataBytes);
        EXPECT_EQ (e.data, Bytes (bytes.begin() + 1, bytes.begin() + 1 + GetParam().dataBytes));
    }
    CMidiEventItem cut;
    cut.status = GetParam().status;
    // Position 3 is the end of the buffer. Statuses that need data bytes fail there with -1, while
    // F0 and FF take none and return 3 unchanged.
    EXPECT_EQ (readEventData (cut, bytes, 3), GetParam().dataBytes > 0 ? -1 : 3);
}

// 8n and 9n take two bytes and set the note flag, An, Bn and En take two, Cn and Dn take one, and
// F0 and FF take none here.
INSTANTIATE_TEST_SUITE_P (Statuses, EventData,
                          ::testing::Values (EventDataCase { 0x80, 2, 1 }, EventDataCase { 0x9F, 2, 1 },
                                             EventDataCase { 0xA0, 2, 0 }, EventDataCase { 0xB3, 2, 0 },
                                             EventDataCase { 0xC0, 1, 0 }, EventDataCase { 0xDF, 1, 0 },
                                             EventDataCase { 0xE0, 2, 0 }, EventDataCase { 0xF0, 0, 0 },
                                             EventDataCase { 0xFF, 0, 0 }));

// Worked trace, starting from ids 1(0) 2(10) 3(10) 4(20), with the tick in brackets. Id 5 at tick
// 10 goes after both 10s. Id 6 at tick 5, searched from index 3, stops at id 5, the first greater
// tick from there on, so ticks end up out of order. Id 7, searched from index 99, is appended. Id
// 8 at tick 0 goes after id 1.
TEST (InsertByTick, GoesAfterEqualTicksFromTheStartIndexOn)
{
    // `metaType` serves only as an id for checking the final order.
    auto at = [] (int64_t tick, uint8_t id) {
        auto e = std::make_shared<CMidiEventItem>();
        e->tick = tick;
        e->metaType = id;
        return e;
    };
    MidiEventList list { at (0, 1), at (10, 2), at (10, 3), at (20, 4) };
    insertByTick (at (10, 5), list, 0);
    insertByTick (at (5, 6), list, 3); // from index 3 on: before the first greater tick there
    insertByTick (at (30, 7), list, 99);
    insertByTick (at (0, 8), list, 0);
    std::vector<int> ids;
    for (const auto& e : list)
        ids.push_back (e->metaType);
    EXPECT_THAT (ids, ElementsAre (1, 8, 2, 3, 6, 5, 4, 7));
}

// Bytes compare as unsigned, so 0x7F sorts before 0x80. A key that is a prefix of another sorts
// first, and keys of different lengths always differ.
TEST (TagKeys, CompareBytewiseShorterFirst)
{
    const auto a = makeTagKey ('C', 'A', 'S', 'M');
    EXPECT_EQ (a, (Bytes { 'C', 'A', 'S', 'M' }));
    EXPECT_TRUE (tagKeyLess (makeTagKey (0x7F, 0, 0, 0), makeTagKey (0x80, 0, 0, 0)));
    EXPECT_FALSE (tagKeyLess (a, a));
    EXPECT_TRUE (tagKeyLess ({ 1, 2 }, { 1, 2, 0 }));
    EXPECT_FALSE (tagKeyDiffers (a, makeTagKey ('C', 'A', 'S', 'M')));
    EXPECT_TRUE (tagKeyDiffers ({ 1, 2 }, { 1, 2, 0 }));
}

// --- Event kinds -----------------------------------------------------------------------

struct KindCase
{
    uint8_t status;
    Bytes data;
    // The letters are appended in a fixed order, so a `kinds` string must follow that order, e.g.
    // "bc" and "sm".
    const char* kinds; // letters: f note-off, n note-on, p program, b bank select, c control, s sysex, m maker
};
void PrintTo (const KindCase& c, std::ostream* os) { *os << std::hex << (int) c.status << " " << c.kinds; }

class EventKinds : public ::testing::TestWithParam<KindCase>
{
};

// Runs every predicate on one event and records which of them hold.
TEST_P (EventKinds, Predicates)
{
    CMidiEventItem e;
    e.status = GetParam().status;
    e.data = GetParam().data;
    std::string kinds;
    if (isNoteOff (e))
        kinds += 'f';
    if (isNoteOn (e))
        kinds += 'n';
    if (isProgramChange (e))
        kinds += 'p';
    if (isBankSelect (e))
        kinds += 'b';
    if (isControlChange (e))
        kinds += 'c';
    if (isSystemExclusive (e))
        kinds += 's';
    if (isMakerSystemExclusive (e))
        kinds += 'm';
    EXPECT_EQ (kinds, GetParam().kinds);
}

// A note-on with velocity 0 counts as a note-off and not as a note-on. Controllers 0 and 32 are
// bank selects as well as control changes. Sysex data here begins with F0 and a length byte, and
// the maker cases have the bytes 00 3D 71 right after that length byte. An F7 status is not sysex
// at all.
INSTANTIATE_TEST_SUITE_P (
    Events, EventKinds,
    ::testing::Values (KindCase { 0x83, { 60, 64 }, "f" }, KindCase { 0x93, { 60, 0 }, "f" },
                       KindCase { 0x93, { 60, 1 }, "n" }, KindCase { 0xC0, { 5 }, "p" },
                       KindCase { 0xB1, { 0, 5 }, "bc" }, KindCase { 0xB1, { 32, 5 }, "bc" },
                       KindCase { 0xB1, { 7, 5 }, "c" }, KindCase { 0xA0, { 60, 0 }, "" },
                       KindCase { 0xF0, { 0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7 }, "s" },
                       KindCase { 0xF0, { 0xF0, 5, 0x00, 0x3D, 0x71, 1, 0xF7 }, "sm" },
                       KindCase { 0xF0, { 0xF0, 4, 0x00, 0x3D, 0x71, 0xF7 }, "sm" },
                       KindCase { 0xF0, { 0xF0, 3, 0x00, 0x3D, 0x71 }, "s" }, // too short to say anything
                       KindCase { 0xF0, { 0xF0, 0x00, 0x3D, 0x71, 1, 0xF7 }, "s" },
                       KindCase { 0xF7, { 0xF7, 4, 0x00, 0x3D, 0x71, 1 }, "" }));

// The tempo is three big-endian bytes; 0x07A120 = 500000. In these cases two bytes give 0, a
// fourth leading zero byte still gives 500000, and the five-byte case gives 0.
TEST (EventKinds, TempoValues)
{
    CMidiEventItem e;
    e.status = 0xFF;
    e.metaType = 0x51;
    for (const auto& [data, value] : std::vector<std::pair<Bytes, uint32_t>> {
             { { 0x07, 0xA1, 0x20 }, 500000 },
             { { 0x00, 0x00, 0x01 }, 1 },
             { { 0x00, 0x00, 0x00 }, 0 },
             { { 0x07, 0xA1 }, 0 },
             { { 0x00, 0x07, 0xA1, 0x20 }, 500000 },
             { { 0x01, 0x00, 0x00, 0x00, 0x00 }, 0 } })
    {
        e.data = data;
        EXPECT_EQ (tempoEventValue (e), value);
    }
}

// --- Whole files ---------------------------------------------------------------------------

TEST (MidiFile, HeaderValuesAndTheBytesTaken)
{
    // Ticks given to `smf::Track` are absolute. This track has one note at tick 0 and its end of
    // track at tick 10.
    smf::Track track;
    track.noteOn (0, 0, 60).end (10);
    const auto file = smf::file (96, { track }, 0);
    MidiData data;
    // `read` returns the number of bytes it took, which is the file alone; the trailing CASM tag
    // is left unread.
    EXPECT_EQ (data.read (concat ({ file, { 'C', 'A', 'S', 'M' } })), (int64_t) file.size());
    EXPECT_EQ (data.format, 0);
    EXPECT_EQ (data.trackCount, 1);
    EXPECT_EQ (data.division, 96);
    EXPECT_EQ (data.events.size(), 1u);
    // The end-of-track event is stored as a meta event and not in `events`.
    EXPECT_EQ (data.metaEvents.size(), 1u);
}

TEST (MidiFile, BadHeadersFail)
{
    smf::Track track;
    track.end (0);
    // A division of 0 ticks per quarter note is rejected.
    auto zeroDivision = smf::file (0, { track });
    MidiData data;
    EXPECT_EQ (data.read (zeroDivision), -1);

    // This header payload has 5 bytes, one short of the six that format, track count and division
    // need.
    const auto shortHeader = concat ({ smf::chunk ("MThd", { 0, 0, 0, 1, 0 }), track.bytes() });
    EXPECT_EQ (data.read (shortHeader), -1);

    // The track chunks must follow the header directly.
    const auto between = concat ({ smf::chunk ("MThd", { 0, 0, 0, 1, 0, 96 }), smf::chunk ("XXXX", {}), track.bytes() });
    EXPECT_EQ (data.read (between), -1);

    // Longer header payloads are fine: the tracks follow them.
    const auto longHeader = concat ({ smf::chunk ("MThd", { 0, 0, 0, 1, 0, 96, 1, 2 }), track.bytes() });
    EXPECT_EQ (data.read (longHeader), (int64_t) longHeader.size());
}

TEST (MidiFile, RunningStatusGivesANoteOff)
{
    smf::Track track;
    // The second event has no status byte, so it reuses 0x90. Its velocity of 0 then makes it a
    // note-off.
    track.raw (0, { 0x90, 0x3C, 0x64 }).raw (0, { 0x3C, 0x00 }).end (0);
    MidiData data;
    ASSERT_GT (data.read (smf::file (480, { track })), 0);
    ASSERT_EQ (data.channelEvents.size(), 2u);
    EXPECT_EQ (data.channelEvents[1]->status, 0x90);
    EXPECT_EQ (data.channelEvents[1]->data, (Bytes { 0x3C, 0x00 }));
    EXPECT_TRUE (isNoteOff (*data.channelEvents[1]));
    EXPECT_EQ (data.channelEvents[1]->tick, 0);
}

TEST (MidiFile, DataBytesWithoutARunningStatusAreSkipped)
{
    // Expected result: the note at tick 1, the sysex at tick 2 and the program change at tick 5.
    // The byte at tick 0 comes before any status, the byte at tick 3 comes after the sysex that
    // ended running status, and the 0xF8 at tick 4 is not kept in `events`.
    smf::Track track;
    // A data byte first, then a system message that ends running status.
    track.raw (0, { 0x3C }).raw (1, { 0x91, 0x40, 0x50 }).sysex (2, 0xF0, { 0x7E, 0xF7 }).raw (3, { 0x40 })
        .raw (4, { 0xF8 }).raw (5, { 0xC1, 0x05 }).end (6);
    MidiData data;
    ASSERT_GT (data.read (smf::file (480, { track })), 0);
    EXPECT_EQ (data.channelEvents.size(), 2u);
    EXPECT_THAT (ticksOf (data.events), ElementsAre (1, 2, 5));
}

TEST (MidiFile, SystemExclusiveEventsTakeTheirLength)
{
    smf::Track track;
    track.sysex (0, 0xF0, { 0x7E, 0x7F, 0x09, 0x01, 0xF7 })
        // A split packet: no F7 of its own; the rest follows as an escape.
        .sysex (10, 0xF0, { 0x43, 0x10, 0x4C })
        .noteOn (10, 0, 60)
        .sysex (20, 0xF7, { 0x00, 0x00, 0xF7 })
        .noteOn (20, 0, 62)
        // An escape carrying a plain message.
        .sysex (30, 0xF7, { 0xF3, 0x01 })
        .noteOn (30, 0, 64)
        .end (40);
    MidiData data;
    ASSERT_GT (data.read (smf::file (480, { track })), 0);
    // The four events are the complete F0 message, the split F0 packet, the F7 continuation and
    // the F7 escape.
    ASSERT_EQ (data.sysexEvents.size(), 4u);
    // Stored sysex data keeps the status byte and the length byte in front of the body.
    EXPECT_EQ (data.sysexEvents[0]->data, (Bytes { 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7 }));
    EXPECT_EQ (data.sysexEvents[1]->data, (Bytes { 0xF0, 0x03, 0x43, 0x10, 0x4C }));
    EXPECT_EQ (data.sysexEvents[2]->status, 0xF7);
    // `systemExclusiveBody` gives only the bytes after the length.
    EXPECT_EQ (systemExclusiveBody (*data.sysexEvents[2]), (Bytes { 0x00, 0x00, 0xF7 }));
    EXPECT_EQ (data.channelEvents.size(), 3u);
    EXPECT_THAT (ticksOf (data.channelEvents), ElementsAre (10, 20, 30));
    // Where a sysex and a note share a tick, they keep their order from the file.
    EXPECT_THAT (ticksOf (data.events), ElementsAre (0, 10, 10, 20, 20, 30, 30));

    smf::Track longer;
    longer.raw (0, { 0xF0, 0x09, 0x01, 0xF7 }); // promises 9 bytes, has 2 and the track's end
    longer.end (1);
    EXPECT_EQ (data.read (smf::file (480, { longer })), -1);
    EXPECT_TRUE (data.events.empty());
}

TEST (MidiFile, TempoSetsMicrosecondsPerTick)
{
    smf::Track track;
    // The first tempo gives 1000000 / 480 = 2083 µs per tick, truncated, so the note at tick 480
    // is at 999840. The later tempo of 500000 gives 1041, so the note at tick 960 adds 480 × 1041.
    track.tempo (0, 1000000).noteOn (480, 0, 60).tempo (480, 0).tempo (480, 500000).noteOn (960, 0, 61).end (960);
    MidiData data;
    ASSERT_GT (data.read (smf::file (480, { track })), 0);
    ASSERT_EQ (data.channelEvents.size(), 2u);
    EXPECT_EQ (data.channelEvents[0]->timeUs, 999840); // 480 x 2083
    EXPECT_EQ (data.channelEvents[1]->timeUs, 999840 + 480 * 1041);
    // The three tempo events plus the end of track.
    EXPECT_EQ (data.metaEvents.size(), 4u);
}

// Equal ticks keep their track order. At tick 0, note 1 from track a comes before note 4 from
// track b. At tick 5, notes 2 and 3 from a come before note 6 from b, and note 5 at tick 3 comes
// between them.
TEST (MidiFile, TracksMergeByTickThenTrack)
{
    smf::Track a, b, c;
    a.noteOn (0, 0, 1).noteOn (5, 0, 2).noteOn (5, 0, 3).end (8);
    b.noteOn (0, 1, 4).noteOn (3, 1, 5).noteOn (5, 1, 6).end (9);
    c.end (0);
    MidiData data;
    ASSERT_GT (data.read (smf::file (480, { a, b, c })), 0);
    std::vector<int> notes, tracks;
    for (const auto& e : data.events)
    {
        notes.push_back (e->data[0]);
        tracks.push_back (e->track);
    }
    EXPECT_THAT (notes, ElementsAre (1, 4, 5, 2, 3, 6));
    EXPECT_THAT (tracks, ElementsAre (0, 1, 1, 0, 0, 1));
    // The three end-of-track events at ticks 0 (track c), 8 (track a) and 9 (track b).
    EXPECT_THAT (ticksOf (data.metaEvents), ElementsAre (0, 8, 9));
}

TEST (MidiFile, ATrackWithoutItsEndFails)
{
    smf::Track track;
    track.noteOn (0, 0, 60).noteOn (10, 0, 62).withoutEnd();
    MidiData data;
    // Only end of track closes a track. Without it the read fails and leaves both lists empty.
    EXPECT_EQ (data.read (smf::file (480, { track })), -1);
    EXPECT_TRUE (data.events.empty());
    EXPECT_TRUE (data.metaEvents.empty());
}

TEST (MidiFile, OneHugeDeltaIsOneJump)
{
    smf::Track track;
    // 0x0FFFFFFF is the largest delta that fits in four variable-length bytes.
    track.noteOn (0, 0, 60).noteOn (0x0FFFFFFF, 0, 62).end (0x0FFFFFFF);
    smf::Track other;
    other.noteOn (3, 1, 1).end (4);
    MidiData data;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_GT (data.read (smf::file (480, { track, other })), 0);
    // The time limit checks that a large delta is added in one step rather than walked through
    // tick by tick.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (2));
    ASSERT_EQ (data.channelEvents.size(), 3u);
    EXPECT_EQ (data.channelEvents[2]->tick, 0x0FFFFFFF);
    // No tempo event is given, so each tick takes 500000 / 480 = 1041 µs.
    EXPECT_EQ (data.channelEvents[2]->timeUs, (int64_t) 0x0FFFFFFF * (500000 / 480));
}

TEST (MidiFile, TicksBeyondTheTickRangeFail)
{
    smf::Track track;
    track.raw (0, { 0x90, 60, 1 });
    // The delta to the second note already puts its tick at the int64 maximum.
    track.raw (std::numeric_limits<int64_t>::max(), { 0x90, 61, 1 }).withoutEnd();
    const Bytes bytes = track.bytes();
    // One more delta of 2^63 lands past the range.
    MidiData data;
    const Bytes tail { 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 62, 1, 0x00, 0xFF, 0x2F, 0x00 };
    // Drops the 8-byte MTrk header so that the payload can be extended and wrapped in a new chunk
    // with the right length.
    auto payload = Bytes (bytes.begin() + 8, bytes.end());
    payload.insert (payload.end(), tail.begin(), tail.end());
    const auto file = concat ({ smf::chunk ("MThd", { 0, 0, 0, 1, 0, 96 }), smf::chunk ("MTrk", payload) });
    EXPECT_EQ (data.read (file), -1);
}

// --- Real files ----------------------------------------------------------------------------

namespace
{
// Folder of installed MIDI files; the real-file test is skipped when it holds none.
const char* const realMidiFolder = "/usr/share/games/openttd/baseset/openmsx";

struct CsvCounts
{
    // Records that midicsv reports as channel events or system exclusive.
    size_t channelAndSysex = 0;
    // Every other reported record kind apart from the header, start-of-track and end-of-file
    // lines.
    size_t meta = 0;
};

// What midicsv lists for a file, or nothing when it cannot run.
std::optional<CsvCounts> midicsvCounts (const juce::File& file)
{
    juce::ChildProcess process;
    // Returns nothing when midicsv cannot be started or exits with an error, so the caller can
    // skip rather than fail.
    if (! process.start (juce::StringArray { "midicsv", file.getFullPathName() }))
        return std::nullopt;
    const auto output = process.readAllProcessOutput();
    if (process.getExitCode() != 0)
        return std::nullopt;
    CsvCounts counts;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        // The record kind is the third comma-separated field of each line; this takes the text
        // between the second ", " and the comma after it.
        const auto kind = line.fromFirstOccurrenceOf (", ", false, false)
                              .fromFirstOccurrenceOf (", ", false, false)
                              .upToFirstOccurrenceOf (",", false, false)
                              .trim();
        if (kind.isEmpty() || kind == "Header" || kind == "Start_track" || kind == "End_of_file")
            continue;
        if (kind.endsWith ("_c") || kind.startsWith ("System_exclusive"))
            ++counts.channelAndSysex;
        else
            ++counts.meta;
    }
    return counts;
}

juce::Array<juce::File> realMidiFiles()
{
    // Looks only at `.mid` files directly in the folder, not in subfolders.
    return juce::File (realMidiFolder).findChildFiles (juce::File::findFiles, false, "*.mid");
}
} // namespace

// Each file must be read to its last byte, with `events` holding exactly the channel and sysex
// events in non-decreasing tick order. The counts are then compared with midicsv's. Without
// midicsv the test skips after the first file's own checks.
TEST (MidiFile, ReadsEveryRealFileWithMidicsvsEventCounts)
{
    const auto files = realMidiFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "openttd-openmsx is not installed";
    for (const auto& file : files)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        const Bytes bytes ((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize());
        MidiData data;
        ASSERT_EQ (data.read (bytes), (int64_t) bytes.size()) << file.getFileName();
        EXPECT_EQ (data.events.size(), data.channelEvents.size() + data.sysexEvents.size());
        for (size_t i = 1; i < data.events.size(); ++i)
            ASSERT_LE (data.events[i - 1]->tick, data.events[i]->tick) << file.getFileName();
        const auto counts = midicsvCounts (file);
        if (! counts)
            GTEST_SKIP() << "midicsv is not installed";
        EXPECT_EQ (data.events.size(), counts->channelAndSysex) << file.getFileName();
        EXPECT_EQ (data.metaEvents.size(), counts->meta) << file.getFileName();
    }
}
