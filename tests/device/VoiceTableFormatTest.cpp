/*
 * Tests the voice table format. The readers under test take a single name block out of a byte
 * table, and they build the three voice banks from an info table of voice records plus English and
 * Chinese name tables. The other code covered turns one voice record into setup events, reads
 * expansion voice tables, writes a single name block, and pairs records with names for conversion.
 * Every input is made by builders such as block, blockTable, record, smallSet and expansionInfo,
 * so a test can change single bytes in a table and then check the result. Many tests cut a table
 * to every shorter length, to show that each reader checks bounds before it reads and leaves its
 * outputs empty when it fails.
 */
#include "device/VoiceTableFormat.h"

#include "device/VoiceTableBuilders.h"

#include <gmock/gmock.h>
#include <functional>
#include <gtest/gtest.h>

using namespace vtb;
using ::testing::ElementsAre;

namespace
{
// Flattens every voice of every category, in category order, into one list of names. It takes
// englishFull or chineseFull, so a test can compare a whole bank with one ElementsAre.
std::vector<std::string> names (const VoiceCategoryList& categories, bool english = true)
{
    std::vector<std::string> result;
    for (const auto& c : categories)
        for (const auto& v : c.voices)
            result.push_back ((english ? v->names.englishFull : v->names.chineseFull).toStdString());
    return result;
}

// Shorthand for VoiceSetupEvents::find, used where a test expects the event with that number to be
// present.
const VoiceSetupEvent* event (const VoiceSetupEvents& set, uint32_t number) { return set.find (number); }

// Reads four bytes from the given position as an unsigned little-endian 32-bit value. For example,
// the bytes 0x10 0x34 0x00 0x00 give 0x3410, which is 13,328.
uint32_t u32At (const Bytes& b, size_t at)
{
    return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24);
}
} // namespace

// --- One name block -----------------------------------------------------------------

TEST (VoiceNameBlock, ReadsNamesGroupsRangesAndLists)
{
    // The Block fields, in order, are the block name, the group names, the group ranges as {count,
    // first}, the names, and lists holding one 16-bit value per name. Here Keys holds two names
    // from index 0 and Pads holds one name from index 2.
    const auto bytes = block ({ "PresetFull", { "Keys", "Pads" }, { { 2, 0 }, { 1, 2 } }, { "A", "Bb", "Ccc" },
                                { { 1, 2, 3 }, { 0xFFFF, 5, 6 } } });
    // Placed behind some leading bytes: offsets count from the block, not the table.
    Bytes table (40, 0xAA);
    table.insert (table.end(), bytes.begin(), bytes.end());

    NameBlock b;
    ASSERT_TRUE (readVoiceNameBlock (table, 40, b));
    EXPECT_EQ (b.blockName, "PresetFull");
    EXPECT_THAT (b.groupNames, ElementsAre ("Keys", "Pads"));
    EXPECT_THAT (b.names, ElementsAre ("A", "Bb", "Ccc"));
    EXPECT_THAT (b.groupRanges, ElementsAre (GroupRange { 2, 0 }, GroupRange { 1, 2 }));
    // The value 0xFFFF comes back unchanged, so list entries are kept as raw 16-bit values.
    EXPECT_THAT (b.lists, ElementsAre (ElementsAre (1, 2, 3), ElementsAre (0xFFFF, 5, 6)));
}

// One case for the block name matcher: the text stored in the 12-byte name field, and the known
// name the reader should settle on.
struct BlockNameCase
{
    const char* stored;
    const char* expected; // nullptr: the block is refused
};
// Lets googletest print a case as its stored text in failure messages.
void PrintTo (const BlockNameCase& c, std::ostream* os) { *os << c.stored; }

class BlockNameMatching : public ::testing::TestWithParam<BlockNameCase>
{
};

TEST_P (BlockNameMatching, TakesTheFirstKnownNameItsTextBeginsWith)
{
    // Builds a valid block with one name, then overwrites its 12-byte name field with zeros
    // followed by the case's text, so the name field is the only thing that differs between cases.
    auto bytes = block ({ "x", {}, {}, { "n" }, {} });
    const std::string stored = GetParam().stored;
    std::fill (bytes.begin(), bytes.begin() + 12, 0);
    std::copy (stored.begin(), stored.end(), bytes.begin());

    NameBlock b;
    const bool ok = readVoiceNameBlock (bytes, 0, b);
    // When the reader refuses a block, it must leave the block name and the names empty rather
    // than half filled.
    if (GetParam().expected == nullptr)
    {
        EXPECT_FALSE (ok);
        EXPECT_TRUE (b.blockName.empty());
        EXPECT_TRUE (b.names.empty());
    }
    else
    {
        ASSERT_TRUE (ok);
        EXPECT_EQ (b.blockName, GetParam().expected);
        EXPECT_THAT (b.names, ElementsAre ("n"));
    }
}

// The cases cover exact names, a full 12-byte text that begins with a known name, a text one
// character short, lowercase text (matching is case-sensitive), an empty field and an unknown
// word.
INSTANTIATE_TEST_SUITE_P (Names, BlockNameMatching,
                          ::testing::Values (BlockNameCase { "PresetFull", "PresetFull" },
                                             BlockNameCase { "PresetFullXY", "PresetFull" },
                                             BlockNameCase { "PresetFul", nullptr },
                                             BlockNameCase { "PresetShort", "PresetShort" },
                                             BlockNameCase { "GM2Full", "GM2Full" },
                                             BlockNameCase { "MegaShort", "MegaShort" },
                                             BlockNameCase { "ArpName", "ArpName" },
                                             BlockNameCase { "SlicerName", "SlicerName" },
                                             BlockNameCase { "StyleShort", "StyleShort" },
                                             BlockNameCase { "PadShort", "PadShort" },
                                             BlockNameCase { "presetfull", nullptr },
                                             BlockNameCase { "", nullptr },
                                             BlockNameCase { "Unknown", nullptr }));

TEST (VoiceNameBlock, EveryShortenedBlockFailsCleanly)
{
    // Reading the whole block first fills b, so each failure that follows also shows that the
    // reader empties outputs that already held data.
    const auto whole = block ({ "GM2Full", { "G" }, { { 2, 0 } }, { "one", "two" }, { { 1, 2 } } });
    NameBlock b;
    ASSERT_TRUE (readVoiceNameBlock (whole, 0, b));
    // Every prefix, from zero bytes up to one byte short of the whole block, must be refused.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        const Bytes cut (whole.begin(), whole.begin() + (std::ptrdiff_t) length);
        EXPECT_FALSE (readVoiceNameBlock (cut, 0, b)) << length;
        EXPECT_TRUE (b.names.empty() && b.groupNames.empty() && b.groupRanges.empty() && b.lists.empty()) << length;
    }
}

TEST (VoiceNameBlock, TextOffsetOutsideTheTableFails)
{
    auto bytes = block ({ "GM2Full", {}, {}, { "one" }, {} });
    // This block has no groups, so byte 32 holds the name's text offset. The value 0x7FFFFFF0
    // points far past the end, and 0xFFFFFFFF checks that adding the offset to the block position
    // cannot wrap back into range.
    set32 (bytes, 32, 0x7FFFFFF0); // the name's offset
    NameBlock b;
    EXPECT_FALSE (readVoiceNameBlock (bytes, 0, b));
    set32 (bytes, 32, 0xFFFFFFFF);
    EXPECT_FALSE (readVoiceNameBlock (bytes, 0, b));
}

TEST (VoiceNameBlock, BlockOffsetOutsideTheTableFails)
{
    const auto bytes = block ({ "GM2Full", {}, {}, { "one" }, {} });
    NameBlock b;
    // The block position is tried at the very end of the table, four bytes before the end (too
    // short even for the name field), and at the largest 64-bit value, where adding any field
    // position would overflow.
    EXPECT_FALSE (readVoiceNameBlock (bytes, bytes.size(), b));
    EXPECT_FALSE (readVoiceNameBlock (bytes, bytes.size() - 4, b));
    EXPECT_FALSE (readVoiceNameBlock (bytes, ~0ull, b));
}

TEST (VoiceNameBlock, LargeCountsInAShortBlockFailWithoutReadingOn)
{
    auto bytes = block ({ "GM2Full", {}, {}, {}, {} });
    bytes[16] = 255;   // lists
    bytes[17] = 255;   // groups
    bytes[18] = bytes[19] = 0xFF; // names
    NameBlock b;
    // The block claims 255 lists, 255 groups and 65,535 names while holding none, so the reader
    // must reject these counts against the block size instead of walking through entry tables that
    // are not there.
    EXPECT_FALSE (readVoiceNameBlock (bytes, 0, b));
}

// --- The voice list ------------------------------------------------------------------

TEST (VoiceTableReader, BuildsTheThreeBanksFromAHandMadeSet)
{
    // smallSet gives an info table of voice records and two name tables of ten blocks each. Preset
    // holds three voices in two groups, GM2 two voices in one group, and Mega one voice.
    const auto set = smallSet();
    VoiceCategoryList preset, gm2, mega;
    // All three banks come from one call, which succeeds only when the info table and both name
    // tables read.
    ASSERT_TRUE (readVoiceTable (set.info, set.english, set.chinese, preset, gm2, mega));

    ASSERT_EQ (preset.size(), 2u);
    EXPECT_EQ (preset[0].englishName, "Keys");
    EXPECT_EQ (preset[0].chineseName, juce::String::fromUTF8 ("键盘"));
    EXPECT_EQ (preset[1].englishName, "Pads");
    EXPECT_THAT (names (preset), ElementsAre ("Grand One", "Grand Two", "Warm Pad"));
    EXPECT_THAT (names (preset, false), ElementsAre ("大钢琴一", "大钢琴二", "温暖音色垫"));

    // A voice's names come from the full and short blocks of both languages, while its key,
    // typeCode, flag and program come from its record.
    const auto& first = *preset[0].voices[0];
    EXPECT_EQ (first.names.englishShort, "Grand 1");
    EXPECT_EQ (first.names.chineseShort, juce::String::fromUTF8 ("钢琴一"));
    EXPECT_EQ (first.key(), (VoiceKey { 121, 10, 0 }));
    EXPECT_EQ (first.id, 0);
    EXPECT_EQ (first.typeCode, 3u);
    EXPECT_EQ (first.flag, 1);
    EXPECT_EQ (preset[1].voices[0]->program, 88);
    EXPECT_TRUE (preset[0].alternateVoices.empty());

    ASSERT_EQ (gm2.size(), 1u);
    EXPECT_THAT (names (gm2), ElementsAre ("Acoustic Grand Piano", "Bright Acoustic Piano"));
    // The second GM2 voice keeps its own record's key, which differs from the first voice's key
    // only in its last field.
    EXPECT_EQ (gm2[0].voices[1]->key(), (VoiceKey { 121, 0, 1 }));
    ASSERT_EQ (mega.size(), 1u);
    EXPECT_EQ (mega[0].voices[0]->names.englishShort, "Str & Brass");
    EXPECT_EQ (mega[0].voices[0]->typeCode, 1u);
}

TEST (VoiceTableReader, MalformedUtf8NamesReadAsReplacementCharacters)
{
    // A lead byte without its continuation and a lone continuation byte; JUCE's
    // own conversion overran its buffer on such names.
    const auto set = smallSet();
    auto blocks = smallNameBlocks (false);
    // "\xF0" is a four-byte lead byte with no continuation bytes after it, and "\x80" is a lone
    // continuation byte.
    blocks[0] = block ({ "PresetFull", { "K\xF0/eys", "Pads" }, { { 2, 0 }, { 1, 2 } },
                         { "Grand\x80One", "Grand Two", "Warm Pad" }, { { 1, 2, 3 }, { 4, 5, 6 } } });
    VoiceCategoryList preset, gm2, mega;
    ASSERT_TRUE (readVoiceTable (set.info, blockTable ("VoiceName", blocks), set.chinese, preset, gm2, mega));
    ASSERT_EQ (preset.size(), 2u);
    // Each bad sequence becomes one U+FFFD (the bytes EF BF BD), and the bytes after it, such as
    // "/eys", are kept.
    EXPECT_EQ (preset[0].englishName, juce::String::fromUTF8 ("K\xEF\xBF\xBD/eys"));
    EXPECT_EQ (preset[0].voices[0]->names.englishFull, juce::String::fromUTF8 ("Grand\xEF\xBF\xBDOne"));

    std::vector<ConvertVoiceEntry> entries, gm2Entries, megaEntries;
    // The conversion reader decodes names the same way.
    ASSERT_TRUE (readConversionVoiceTable (set.info, blockTable ("VoiceName", blocks), entries, gm2Entries, megaEntries));
    EXPECT_EQ (entries[0].fullName, juce::String::fromUTF8 ("Grand\xEF\xBF\xBDOne"));
}

class NameTableBlockCount : public ::testing::TestWithParam<size_t>
{
};

// The parameters 0, 9 and 11 lie around ten, the only accepted block count. A bad English table or
// a bad Chinese table each fails the read, and all three outputs stay empty.
TEST_P (NameTableBlockCount, OnlyTenBlocksAreAccepted)
{
    auto set = smallSet();
    const auto table = blockTable ("VoiceName", smallNameBlocks (false, GetParam()));
    VoiceCategoryList preset, gm2, mega;
    EXPECT_FALSE (readVoiceTable (set.info, table, set.chinese, preset, gm2, mega));
    EXPECT_FALSE (readVoiceTable (set.info, set.english, table, preset, gm2, mega));
    EXPECT_TRUE (preset.empty() && gm2.empty() && mega.empty());
}

INSTANTIATE_TEST_SUITE_P (Counts, NameTableBlockCount, ::testing::Values (0u, 9u, 11u));

TEST (VoiceTableReader, WrongTableNamesAndShortHeadsFail)
{
    const auto set = smallSet();
    VoiceCategoryList preset, gm2, mega;
    // Changing the first byte of info, or byte 8 of the English table, spoils that table's stored
    // name. An empty info table and a name table that holds only its head fail as well.
    auto badInfo = set.info;
    badInfo[0] = 'X';
    EXPECT_FALSE (readVoiceTable (badInfo, set.english, set.chinese, preset, gm2, mega));
    auto badNames = set.english;
    badNames[8] = 'x'; // "VoiceNamx"
    EXPECT_FALSE (readVoiceTable (set.info, badNames, set.chinese, preset, gm2, mega));
    EXPECT_FALSE (readVoiceTable ({}, set.english, set.chinese, preset, gm2, mega));
    EXPECT_FALSE (readVoiceTable (set.info, name12 ("VoiceName"), set.chinese, preset, gm2, mega));
    // A longer table name that begins with the expected one still matches.
    auto longer = set.info;
    // Byte 9 of info lies past the name the reader expects, so changing it leaves a prefix match,
    // as with block names.
    longer[9] = 'X';
    EXPECT_TRUE (readVoiceTable (longer, set.english, set.chinese, preset, gm2, mega));
}

TEST (VoiceTableReader, EveryShortenedTableFailsCleanly)
{
    const auto set = smallSet();
    VoiceCategoryList preset, gm2, mega;
    // Each of the three tables is cut in turn, and every prefix is paired with the other two
    // tables whole.
    for (int which = 0; which < 3; ++which)
    {
        const auto& whole = which == 0 ? set.info : which == 1 ? set.english : set.chinese;
        for (size_t length = 0; length < whole.size(); ++length)
        {
            const Bytes cut (whole.begin(), whole.begin() + (std::ptrdiff_t) length);
            const bool ok = readVoiceTable (which == 0 ? cut : set.info, which == 1 ? cut : set.english,
                                            which == 2 ? cut : set.chinese, preset, gm2, mega);
            EXPECT_FALSE (ok) << which << " " << length;
            EXPECT_TRUE (preset.empty() && gm2.empty() && mega.empty());
        }
    }
}

TEST (VoiceTableReader, CountsThatPromiseMoreRecordsThanTheTableHoldsFail)
{
    auto set = smallSet();
    set.info[20] = 2; // two Mega records, one present
    VoiceCategoryList preset, gm2, mega;
    EXPECT_FALSE (readVoiceTable (set.info, set.english, set.chinese, preset, gm2, mega));
}

TEST (VoiceTableReader, ARangePastTheRecordsOrTheNamesFails)
{
    const auto set = smallSet();
    VoiceCategoryList preset, gm2, mega;

    // Records: GM2 holds 2 records, the range asks for 3 (names padded to 3).
    {
        auto blocks = smallNameBlocks (false);
        blocks[2] = block ({ "GM2Full", { "Piano" }, { { 3, 0 } }, { "a", "b", "c" }, {} });
        blocks[3] = block ({ "GM2Short", { "Piano" }, { { 3, 0 } }, { "a", "b", "c" }, {} });
        auto ch = smallNameBlocks (true);
        // The Chinese table gets the same GM2 blocks, so both languages agree and only the record
        // count falls short.
        ch[2] = blocks[2];
        ch[3] = blocks[3];
        EXPECT_FALSE (readVoiceTable (set.info, blockTable ("VoiceName", blocks), blockTable ("VoiceName", ch), preset,
                                      gm2, mega));
    }
    // Names: the Chinese short names lack the last Preset voice.
    {
        auto ch = smallNameBlocks (true);
        // The Chinese PresetShort block holds two names, while the English ranges cover three
        // Preset voices.
        ch[1] = block ({ "PresetShort", {}, {}, { "x", "y" }, {} });
        EXPECT_FALSE (readVoiceTable (set.info, set.english, blockTable ("VoiceName", ch), preset, gm2, mega));
    }
    // A range whose first + count wraps around 32 bits.
    {
        auto blocks = smallNameBlocks (false);
        // A count of 0xFFFFFFFF starting at 2 sums to 1 in 32-bit arithmetic, which is below the
        // three names. The range check therefore must not rely on the wrapped sum.
        blocks[0] = block ({ "PresetFull", { "Keys" }, { { 0xFFFFFFFF, 2 } }, { "a", "b", "c" }, {} });
        EXPECT_FALSE (readVoiceTable (set.info, blockTable ("VoiceName", blocks), set.chinese, preset, gm2, mega));
    }
    // None of the three failed reads above leaves anything in the outputs.
    EXPECT_TRUE (preset.empty() && gm2.empty() && mega.empty());
}

TEST (VoiceTableReader, FewerChineseGroupsBuildFewerCategories)
{
    const auto set = smallSet();
    auto ch = smallNameBlocks (true);
    // One Chinese group of three names is set against two English groups, and only one category is
    // built. Its voices are the two in the English Keys range, named by the first two Chinese
    // names.
    ch[0] = block ({ "PresetFull", { "键盘" }, { { 3, 0 } }, { "一", "二", "三" }, {} });
    VoiceCategoryList preset, gm2, mega;
    ASSERT_TRUE (readVoiceTable (set.info, set.english, blockTable ("VoiceName", ch), preset, gm2, mega));
    ASSERT_EQ (preset.size(), 1u);
    // The English ranges decide the voices; the Chinese names follow them.
    EXPECT_THAT (names (preset, false), ElementsAre ("一", "二"));
}

TEST (VoiceTableReader, ALaterBlockOfTheSameNameReplacesTheEarlier)
{
    const auto set = smallSet();
    auto blocks = smallNameBlocks (false);
    // The DemoName block at index 6 is renamed MegaFull. Because it is read after the first
    // MegaFull block, it overrides that block, giving the group Other and the voice Replaced.
    blocks[6] = block ({ "MegaFull", { "Other" }, { { 1, 0 } }, { "Replaced" }, {} }); // in place of DemoName
    VoiceCategoryList preset, gm2, mega;
    ASSERT_TRUE (readVoiceTable (set.info, blockTable ("VoiceName", blocks), set.chinese, preset, gm2, mega));
    ASSERT_EQ (mega.size(), 1u);
    EXPECT_EQ (mega[0].englishName, "Other");
    EXPECT_THAT (names (mega), ElementsAre ("Replaced"));
}

// --- Setup events from a record ---------------------------------------------------------

TEST (VoiceSetupFromRecord, EventsFollowTheRecordLayout)
{
    auto r = record (0, 121, 0, 0);
    r[58] = 1; // arpeggio "Down"
    r[59] = 0;
    r[64] = 0; // slicer "Slice A"
    r[60] = 0;
    r[63] = 7;
    VoiceInfo v;
    // The arpeggio index in bytes 58 and 59 is read as a little-endian 16-bit value, so 1 picks
    // "Down". The slicer index in byte 64 picks from the slicer list.
    fillVoiceSetupEvents (v, r, { "Up", "Down" }, { "Slice A" });

    // The right and left setups are the same except for the third setup byte (18 versus 19), and
    // they carry identical event lists.
    EXPECT_EQ (v.rightSetup.setup, (std::array<uint8_t, 6> { 6, 0, 18, 7, 8, 9 }));
    EXPECT_EQ (v.leftSetup.setup, (std::array<uint8_t, 6> { 6, 0, 19, 7, 8, 9 }));
    EXPECT_EQ (v.rightSetup.events, v.leftSetup.events);

    std::vector<uint32_t> order;
    for (const auto& e : v.rightSetup.events)
        order.push_back (e.number);
    // Events appear in exactly the order that VoiceSetupEventIds lists them.
    EXPECT_EQ (order, std::vector<uint32_t> (VoiceSetupEventIds.begin(), VoiceSetupEventIds.end()));

    const auto& s = v.rightSetup;
    // The expected data are bytes of the builder's record. These checks pin which record bytes
    // feed each event. For example, the pedal events 0x34 and 0x35 take their bytes in the reverse
    // order of their numbers.
    EXPECT_EQ (event (s, 0x10)->data, Bytes { 10 });
    EXPECT_EQ (event (s, 0x25)->data, Bytes { 17 });
    EXPECT_EQ (event (s, 0x33)->data, Bytes { 23 });
    EXPECT_EQ (event (s, 0x35)->data, Bytes { 24 }); // half pedal
    EXPECT_EQ (event (s, 0x34)->data, Bytes { 25 }); // pedal
    EXPECT_EQ (event (s, 0x41)->data, Bytes { 29 });
    EXPECT_EQ (event (s, 0xE0)->data, (Bytes { 30, 31 }));
    EXPECT_EQ (event (s, 0xE2)->data, (Bytes { 34, 35 }));
    EXPECT_EQ (event (s, 0xE3)->data, (Bytes { 40, 0 }));
    EXPECT_EQ (event (s, 0xE5)->data, (Bytes { 38, 39 }));
    EXPECT_EQ (event (s, 0x42)->data, Bytes { 41 });
    EXPECT_EQ (event (s, 0x43)->data, Bytes { 52 });
    EXPECT_EQ (event (s, 0xE6)->data, (Bytes { 42, 43 }));
    EXPECT_EQ (event (s, 0xEA)->data, (Bytes { 50, 51 }));
    EXPECT_EQ (event (s, 0x70)->data, Bytes { 4 });
    EXPECT_EQ (event (s, 0x72)->data, Bytes { 62 });
    // A text event carries the chosen name followed by one zero byte.
    EXPECT_EQ (event (s, 0xF0)->data, (Bytes { 'D', 'o', 'w', 'n', 0 }));
    EXPECT_EQ (event (s, 0xF1)->data, (Bytes { 'S', 'l', 'i', 'c', 'e', ' ', 'A', 0 }));
    EXPECT_EQ (event (s, 0x82)->data, Bytes { 55 });
}

TEST (VoiceSetupFromRecord, IndicesWithoutANameLeaveTheTextEventsOut)
{
    auto r = record (0, 121, 0, 0); // 0xFFFF and 0xFF
    r[60] = 1;
    r[63] = 0;
    VoiceInfo v;
    // With the basic arpeggio names and no slicer names, the defaults 0xFFFF and 0xFF match no
    // name. Both text events are left out and 37 events remain.
    fillVoiceSetupEvents (v, r, basicArpeggioNames, {});
    EXPECT_EQ (v.rightSetup.find (0xF0), nullptr);
    EXPECT_EQ (v.rightSetup.find (0xF1), nullptr);
    EXPECT_EQ (v.rightSetup.events.size(), 37u);
    EXPECT_EQ (v.rightSetup.find (0x70)->data, Bytes { 1 });

    r[58] = 6; // one past the six basic names
    r[59] = 0;
    fillVoiceSetupEvents (v, r, basicArpeggioNames, {});
    EXPECT_EQ (v.rightSetup.find (0xF0), nullptr);
    // Index 5 is the last of the six basic names, so the text event appears.
    r[58] = 5;
    fillVoiceSetupEvents (v, r, basicArpeggioNames, {});
    EXPECT_EQ (v.rightSetup.find (0xF0)->data, (Bytes { 'R', 'a', 'n', 'd', 'o', 'm', 0 }));
}

TEST (VoiceSetupEvent, ToBytes)
{
    // The text events 0xF0 and 0xF1 get a length byte before their data, while other events are
    // written as their number followed by their data.
    EXPECT_EQ ((VoiceSetupEvent { 0xF0, { 'U', 'p', 0 } }.toBytes()), (Bytes { 0xF0, 0x03, 0x55, 0x70, 0x00 }));
    EXPECT_EQ ((VoiceSetupEvent { 0x10, { 0x40 } }.toBytes()), (Bytes { 0x10, 0x40 }));
    EXPECT_EQ ((VoiceSetupEvent { 0xE0, { 1, 2 } }.toBytes()), (Bytes { 0xE0, 1, 2 }));
    EXPECT_EQ ((VoiceSetupEvent { 0xF1, {} }.toBytes()), (Bytes { 0xF1, 0 }));

    // The length byte and the bytes after it always agree.
    const auto bytes = VoiceSetupEvent { 0xF0, Bytes (300, 'a') }.toBytes();
    // 300 text bytes are cut to 255, the most that one length byte can count.
    ASSERT_EQ (bytes.size(), 2u + 255u);
    EXPECT_EQ (bytes[1], 255);
}

TEST (VoiceSetupEvents, AssignAddBytesAndClear)
{
    VoiceSetupEvents mine, other;
    mine.setup = { 1, 2, 3, 4, 5, 6 };
    mine.events = { { 0x10, { 1 } }, { 0x11, { 2 } } };
    other.events = { { 0x11, { 9, 9 } }, { 0x20, { 7 } } };

    // assign with false replaces only events already present by number, so 0x11 takes {9, 9} and
    // 0x20 is not added. assign with true copies the other list whole. Neither form touches setup.
    auto partial = mine;
    partial.assign (other, false);
    EXPECT_EQ (partial.events, (std::vector<VoiceSetupEvent> { { 0x10, { 1 } }, { 0x11, { 9, 9 } } }));
    EXPECT_EQ (partial.setup, mine.setup);

    auto whole = mine;
    whole.assign (other, true);
    EXPECT_EQ (whole.events, other.events);
    EXPECT_EQ (whole.setup, mine.setup);

    // addBytes appends to the data of an existing event with that number, or adds a new event at
    // the end of the list.
    mine.addBytes (0x11, { 3 });
    mine.addBytes (0x30, { 4 });
    EXPECT_EQ (mine.events, (std::vector<VoiceSetupEvent> { { 0x10, { 1 } }, { 0x11, { 2, 3 } }, { 0x30, { 4 } } }));

    // clear empties the events and resets setup to five zeros followed by 0x40.
    mine.clear();
    EXPECT_TRUE (mine.events.empty());
    EXPECT_EQ (mine.setup, (std::array<uint8_t, 6> { 0, 0, 0, 0, 0, 0x40 }));
}

// --- Expansion voices ---------------------------------------------------------------

namespace
{
// Encodes each Block and wraps the results in a table named ExFileName, the name table that the
// expansion reader takes.
Bytes expansionNames (const std::vector<Block>& blocks)
{
    std::vector<Bytes> encoded;
    for (const auto& b : blocks)
        encoded.push_back (block (b));
    return blockTable ("ExFileName", encoded);
}

// A PresetShort block with two groups over three names and two empty lists. This is the block from
// which the expansion reader builds categories.
const Block expansionShort { "PresetShort", { "Pack A", "Pack B" }, { { 2, 0 }, { 1, 2 } },
                             { "Alpha", "Beta", "Gamma" }, { {}, {} } };
} // namespace

TEST (ExpansionVoiceTable, EmptyTablesGiveAnEmptyListAndSuccess)
{
    // The list starts with one entry, so the test shows that the reader clears its output even
    // when it returns true.
    VoiceCategoryList expansion { VoiceNameRecord {} };
    EXPECT_TRUE (readExpansionVoiceTable ({}, {}, expansion));
    EXPECT_TRUE (expansion.empty());
    // An 11-byte info table together with a name table of another name also counts as no
    // expansion, and the read succeeds.
    EXPECT_TRUE (readExpansionVoiceTable (Bytes (11, 0), name12 ("Nothing"), expansion));
    EXPECT_TRUE (expansion.empty());
}

TEST (ExpansionVoiceTable, BuildsCategoriesFromThePresetShortBlock)
{
    auto r = record (0, 0, 5, 7);
    r[58] = 2; // "Alt 1" of the basic names
    r[59] = 0;
    r[64] = 0; // no slicer names for expansion voices
    const auto info = expansionInfo ({ r, record (1, 0, 5, 8), record (2, 0, 6, 9) });
    // A DemoName block comes before PresetShort, and its name "x" never appears, so only the
    // PresetShort block supplies voices.
    const auto table = expansionNames ({ { "DemoName", {}, {}, { "x" }, {} }, expansionShort });

    VoiceCategoryList expansion;
    ASSERT_TRUE (readExpansionVoiceTable (info, table, expansion));
    ASSERT_EQ (expansion.size(), 2u);
    EXPECT_EQ (expansion[0].englishName, "Pack A");
    // Both languages take their names from the one PresetShort block, so the English and Chinese
    // names are equal.
    EXPECT_EQ (expansion[0].chineseName, "Pack A");
    EXPECT_THAT (names (expansion), ElementsAre ("Alpha", "Beta", "Gamma"));
    const auto& first = *expansion[0].voices[0];
    EXPECT_EQ (first.names.chineseShort, "Alpha");
    EXPECT_EQ (first.names.englishShort, "Alpha");
    EXPECT_EQ (first.key(), (VoiceKey { 0, 5, 7 }));
    EXPECT_EQ (first.flag, 1);
    EXPECT_EQ (first.rightSetup.find (0xF0)->data, (Bytes { 'A', 'l', 't', ' ', '1', 0 }));
    EXPECT_EQ (first.rightSetup.find (0xF1), nullptr);
}

TEST (ExpansionVoiceTable, KeepsTheWholeRecordsOfATableThatPromisesMore)
{
    const auto table = expansionNames ({ { "PresetShort", { "Pack" }, { { 2, 0 } }, { "Alpha", "Beta" }, {} } });
    // The info table claims five records but holds two, and removing its last byte leaves record 1
    // incomplete.
    auto info = expansionInfo ({ record (0, 0, 5, 7), record (1, 0, 5, 8) }, 5);
    info.resize (info.size() - 1); // the second record is cut short

    VoiceCategoryList expansion;
    // The range {2, 0} needs record 1, which is incomplete, so the read fails and leaves the list
    // empty.
    EXPECT_FALSE (readExpansionVoiceTable (info, table, expansion)); // the category needs record 1
    EXPECT_TRUE (expansion.empty());

    const auto one = expansionNames ({ { "PresetShort", { "Pack" }, { { 1, 0 } }, { "Alpha", "Beta" }, {} } });
    // The range {1, 0} uses only the whole record 0, so the read succeeds with one voice.
    ASSERT_TRUE (readExpansionVoiceTable (info, one, expansion));
    ASSERT_EQ (expansion.size(), 1u);
    EXPECT_THAT (names (expansion), ElementsAre ("Alpha"));
}

TEST (ExpansionVoiceTable, AGoodNameTableWithoutRecordsFails)
{
    VoiceCategoryList expansion;
    // A valid name table with no info bytes fails, and so does an info table whose name begins
    // with a different first byte.
    EXPECT_FALSE (readExpansionVoiceTable ({}, expansionNames ({ expansionShort }), expansion));
    auto wrongName = expansionInfo ({ record (0, 0, 5, 7), record (1, 0, 5, 8), record (2, 0, 6, 9) });
    wrongName[0] = 'e';
    EXPECT_FALSE (readExpansionVoiceTable (wrongName, expansionNames ({ expansionShort }), expansion));
}

TEST (ExpansionVoiceTable, ABadBlockEndsTheGatheringWithWhatWasRead)
{
    auto table = expansionNames ({ { "PresetShort", { "Pack" }, { { 1, 0 } }, { "Alpha" }, {} },
                                   { "Bogus", {}, {}, {}, {} } });
    // The bad block ends the gathering before the records are read.
    VoiceCategoryList expansion;
    // The read returns false even though a valid PresetShort block and its record come before the
    // bogus block.
    EXPECT_FALSE (readExpansionVoiceTable (expansionInfo ({ record (0, 0, 5, 7) }), table, expansion));

    // A block count past the offsets that exist also ends it.
    auto moreBlocks = expansionNames ({ { "PresetShort", { "Pack" }, { { 0, 0 } }, {}, {} } });
    // Byte 12 of the name table holds the block count, raised here to 1,000 while only one block
    // exists.
    set32 (moreBlocks, 12, 1000);
    // Gathering stops after the one real block. Its range {0, 0} needs no records, so the read
    // succeeds with a single empty category.
    EXPECT_TRUE (readExpansionVoiceTable (expansionInfo ({}), moreBlocks, expansion));
    ASSERT_EQ (expansion.size(), 1u);
    EXPECT_TRUE (expansion[0].voices.empty());
}

TEST (ExpansionVoiceTable, EveryShortenedTableEndsCleanly)
{
    const auto info = expansionInfo ({ record (0, 0, 5, 7), record (1, 0, 5, 8), record (2, 0, 6, 9) });
    const auto table = expansionNames ({ expansionShort });
    VoiceCategoryList expansion;
    for (size_t length = 0; length < table.size(); ++length)
        readExpansionVoiceTable (info, Bytes (table.begin(), table.begin() + (std::ptrdiff_t) length), expansion);
    for (size_t length = 0; length < info.size(); ++length)
    {
        // Every shortened info table fails and leaves the list empty.
        EXPECT_FALSE (readExpansionVoiceTable (Bytes (info.begin(), info.begin() + (std::ptrdiff_t) length), table,
                                               expansion));
        EXPECT_TRUE (expansion.empty());
    }
}

// --- Writing one name block -------------------------------------------------------------

class NameBlockRoundTrip : public ::testing::TestWithParam<NameBlock>
{
};

TEST_P (NameBlockRoundTrip, ReadsBackAndHasThePredictedSize)
{
    const auto& in = GetParam();
    // writeExpansionVoiceTable returns an empty optional when it refuses a block. Otherwise it
    // returns the bytes of one name block that readVoiceNameBlock can read back.
    const auto bytes = writeExpansionVoiceTable (in);
    ASSERT_TRUE (bytes.has_value());
    // The byte count must equal what expansionVoiceTableSize predicts from the names, the group
    // names and the number of lists.
    EXPECT_EQ (bytes->size(), expansionVoiceTableSize (in.names, in.groupNames, in.lists.size()));

    NameBlock out;
    ASSERT_TRUE (readVoiceNameBlock (*bytes, 0, out));
    EXPECT_EQ (out.blockName, in.blockName);
    EXPECT_EQ (out.names, in.names);
    EXPECT_EQ (out.groupNames, in.groupNames);
    // Only the first groupNames.size() ranges come back, one for each group.
    EXPECT_EQ (out.groupRanges, std::vector<GroupRange> (in.groupRanges.begin(),
                                                         in.groupRanges.begin() + (std::ptrdiff_t) in.groupNames.size()));
    EXPECT_EQ (out.lists, in.lists);
    // The size field holds the length after it.
    EXPECT_EQ (u32At (*bytes, 12), bytes->size() - 16);
}

INSTANTIATE_TEST_SUITE_P (
    Blocks, NameBlockRoundTrip,
    ::testing::Values (NameBlock { "PresetShort", { "Alpha", "Beta", "Gamma" }, { "Pack A", "Pack B" },
                                   { { 2, 0 }, { 1, 2 } }, std::vector<std::vector<uint16_t>> (6, { 1, 2, 3 }) },
                       NameBlock { "PresetShort", { "钢琴", "吉他" }, { "中文包" }, { { 2, 0 } }, {} },
                       NameBlock { "ArpName", { "Up" }, {}, {}, {} },
                       // More ranges than groups: only one per group is written.
                       NameBlock { "GM2Full", { "a" }, { "g" }, { { 1, 0 }, { 9, 9 } }, { { 0xFFFF } } }),
    [] (const auto& info) { return std::to_string (info.index); });

TEST (NameBlockWriter, OffsetsFollowTheWorkedExample)
{
    // 4 lists, 12 groups, 1,100 names: texts start at block byte 13,376, so the
    // first group name's offset reads 13,360.
    NameBlock b;
    b.blockName = "PresetFull";
    b.groupNames.assign (12, "g");
    b.groupRanges.assign (12, GroupRange { 0, 0 });
    b.names.assign (1100, "n");
    // By the size formula, 32 + 12 × 12 + 4 × 1,100 + 2 × 4 × 1,100 = 13,376. The stored offset
    // 13,360 is 16 less than that, so offsets count from block byte 16.
    b.lists.assign (4, std::vector<uint16_t> (1100, 0));
    const auto bytes = writeExpansionVoiceTable (b);
    ASSERT_TRUE (bytes.has_value());
    const auto at32 = [&] (size_t at) { return u32At (*bytes, at); };
    // Byte 32 begins the group name offsets, four bytes each, and twelve of them end at byte 80,
    // where the name offsets begin.
    EXPECT_EQ (at32 (32), 13360u);
    EXPECT_EQ (at32 (80), 13360u + 24u); // the first name, after twelve "g\0"
    // Byte 16 holds the list count and byte 17 holds the group count.
    EXPECT_EQ ((*bytes)[16], 4);
    EXPECT_EQ ((*bytes)[17], 12);
    // Block byte 13,376 holds the first group name's text, matching the stored offset plus 16.
    EXPECT_EQ ((*bytes)[13376], 'g');
}

// The block is built when the test runs: large cases built at registration
// would slow the start of every test process.
struct RefusedBlockCase
{
    const char* what;
    std::function<NameBlock()> block;
};
void PrintTo (const RefusedBlockCase& c, std::ostream* os) { *os << c.what; }

class NameBlockWriterRefuses : public ::testing::TestWithParam<RefusedBlockCase>
{
};

TEST_P (NameBlockWriterRefuses, InsteadOfTruncating)
{
    // A block the writer cannot store whole yields no bytes at all, rather than a shortened block.
    EXPECT_FALSE (writeExpansionVoiceTable (GetParam().block()).has_value());
}

namespace
{
NameBlock withGroups (size_t n)
{
    // n groups named "g" with default ranges and no names.
    NameBlock b { "PresetShort", {}, std::vector<std::string> (n, "g"), std::vector<GroupRange> (n), {} };
    return b;
}
// n empty names, each of which still costs an offset and a zero byte.
NameBlock withNames (size_t n) { return { "PresetShort", std::vector<std::string> (n, ""), {}, {}, {} }; }
// One name and n lists of one value each, so every list length matches the name count.
NameBlock withLists (size_t n) { return { "PresetShort", { "a" }, {}, {}, std::vector<std::vector<uint16_t>> (n, { 1 }) }; }
} // namespace

INSTANTIATE_TEST_SUITE_P (
    Cases, NameBlockWriterRefuses,
    ::testing::Values (
        RefusedBlockCase { "name of 13 bytes", [] { return NameBlock { "PresetShortXY", {}, {}, {}, {} }; } },
        RefusedBlockCase { "256 groups", [] { return withGroups (256); } },
        RefusedBlockCase { "65536 names", [] { return withNames (65536); } },
        RefusedBlockCase { "256 lists", [] { return withLists (256); } },
        RefusedBlockCase { "fewer ranges than groups",
                           [] { return NameBlock { "PresetShort", {}, { "a", "b" }, { { 1, 0 } }, {} }; } },
        RefusedBlockCase { "a list too short", [] { return NameBlock { "PresetShort", { "a", "b" }, {}, {}, { { 1 } } }; } },
        RefusedBlockCase { "a list too long", [] { return NameBlock { "PresetShort", { "a" }, {}, {}, { { 1, 2 } } }; } }));

TEST (NameBlockWriter, AcceptsTheLargestCountsThatFit)
{
    // The largest counts (255 groups, 65,535 names and 255 lists) each get written and read back
    // with the same sizes.
    for (const auto& b : { withGroups (255), withNames (65535), withLists (255) })
    {
        const auto bytes = writeExpansionVoiceTable (b);
        ASSERT_TRUE (bytes.has_value());
        NameBlock back;
        ASSERT_TRUE (readVoiceNameBlock (*bytes, 0, back));
        EXPECT_EQ (back.names.size(), b.names.size());
        EXPECT_EQ (back.groupNames.size(), b.groupNames.size());
        EXPECT_EQ (back.lists.size(), b.lists.size());
    }

    // A name of exactly 12 bytes fills the field without a zero byte.
    const auto twelve = writeExpansionVoiceTable ({ "PresetShortX", { "a" }, {}, {}, {} });
    ASSERT_TRUE (twelve.has_value());
    EXPECT_EQ (std::string (twelve->begin(), twelve->begin() + 12), "PresetShortX");
    NameBlock back;
    ASSERT_TRUE (readVoiceNameBlock (*twelve, 0, back));
    // The reader's prefix match turns "PresetShortX" into PresetShort, so a 12-byte name does not
    // round-trip exactly.
    EXPECT_EQ (back.blockName, "PresetShort");
}

TEST (NameBlockWriter, SizeFormula)
{
    // 32 + 12 x groups + 4 x names + 2 x lists x names + texts with their zero bytes.
    EXPECT_EQ (expansionVoiceTableSize ({}, {}, 6), 32u);
    // The terms are 12 for one group, 8 for two names, 24 for six lists × two names × 2 bytes,
    // then 4 for "grp\0", 3 for "ab\0" and 2 for "c\0".
    EXPECT_EQ (expansionVoiceTableSize ({ "ab", "c" }, { "grp" }, 6), 32u + 12u + 8u + 24u + 4u + 3u + 2u);
    // With no lists, the 24 bytes of list values drop out.
    EXPECT_EQ (expansionVoiceTableSize ({ "ab", "c" }, { "grp" }, 0), 32u + 12u + 8u + 4u + 3u + 2u);
}

// --- The conversion reader ----------------------------------------------------------------

TEST (ConversionVoiceTable, PairsRecordsWithFullAndShortNames)
{
    const auto set = smallSet();
    std::vector<ConvertVoiceEntry> preset, gm2, mega;
    // The conversion reader takes the info table and one name table. Given the Chinese table here,
    // every entry gets Chinese names.
    ASSERT_TRUE (readConversionVoiceTable (set.info, set.chinese, preset, gm2, mega));
    ASSERT_EQ (preset.size(), 3u);
    ASSERT_EQ (gm2.size(), 2u);
    ASSERT_EQ (mega.size(), 1u);
    EXPECT_EQ (preset[2].fullName, juce::String::fromUTF8 ("温暖音色垫"));
    EXPECT_EQ (preset[2].shortName, juce::String::fromUTF8 ("音色垫"));
    // Each entry keeps its whole record bytes as they stand in the info table.
    EXPECT_EQ (preset[2].record, record (2, 121, 0, 88));
    EXPECT_EQ (gm2[1].fullName, juce::String::fromUTF8 ("明亮钢琴"));
    EXPECT_EQ (mega[0].record, record (0, 121, 1, 48, 1));
}

TEST (ConversionVoiceTable, EntryCountIsTheSmallestOfRecordsAndNames)
{
    const auto set = smallSet();
    auto blocks = smallNameBlocks (false);
    // Preset ends with 2 entries: 3 records, 3 full names, 2 short names. GM2 ends with 2: 2
    // records, 4 of each name. Mega stays at 1.
    blocks[1] = block ({ "PresetShort", {}, {}, { "s1", "s2" }, {} });                  // 2 short names
    blocks[2] = block ({ "GM2Full", {}, {}, { "f1", "f2", "f3", "f4" }, {} });          // 4 full names
    blocks[3] = block ({ "GM2Short", {}, {}, { "s1", "s2", "s3", "s4" }, {} });         // 2 records
    std::vector<ConvertVoiceEntry> preset, gm2, mega;
    ASSERT_TRUE (readConversionVoiceTable (set.info, blockTable ("VoiceName", blocks), preset, gm2, mega));
    EXPECT_EQ (preset.size(), 2u);
    EXPECT_EQ (gm2.size(), 2u);
    EXPECT_EQ (mega.size(), 1u);
}

TEST (ConversionVoiceTable, BadTablesEmptyAllOutputs)
{
    const auto set = smallSet();
    std::vector<ConvertVoiceEntry> preset, gm2, mega;
    // A name table of nine blocks is refused, just as readVoiceTable refuses it.
    const auto nine = blockTable ("VoiceName", smallNameBlocks (false, 9));
    EXPECT_FALSE (readConversionVoiceTable (set.info, nine, preset, gm2, mega));
    EXPECT_TRUE (preset.empty() && gm2.empty() && mega.empty());

    for (size_t length = 0; length < set.info.size(); ++length)
    {
        ASSERT_FALSE (readConversionVoiceTable (Bytes (set.info.begin(), set.info.begin() + (std::ptrdiff_t) length),
                                                set.english, preset, gm2, mega))
            << length;
        EXPECT_TRUE (preset.empty() && gm2.empty() && mega.empty());
    }
    // Shortened name tables are stepped by 7 bytes to keep the loop short, and each one must fail.
    for (size_t length = 0; length < set.english.size(); length += 7)
        EXPECT_FALSE (readConversionVoiceTable (
            set.info, Bytes (set.english.begin(), set.english.begin() + (std::ptrdiff_t) length), preset, gm2, mega));
}
