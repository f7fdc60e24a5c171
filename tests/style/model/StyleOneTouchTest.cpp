// The one-touch block: the built-in settings, part records of both forms, the
// parts-per-setting count, and ".qs" files.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

namespace
{
// Joins msb, lsb and program with slashes, so a failed comparison shows all three numbers and a
// cleared voice reads "0/0/0".
std::string text (const VoiceKey& v)
{
    return std::to_string (v.msb) + "/" + std::to_string (v.lsb) + "/" + std::to_string (v.program);
}

// A block of 8-byte part records: P, then for each setting its records.
Bytes shortBlock (uint8_t partsPerSetting, const std::vector<Bytes>& records, int settings = 4)
{
    // The payload starts with the parts-per-setting byte P, then repeats the same record list once
    // for each of the `settings` settings (four by default).
    Bytes payload { partsPerSetting };
    for (int s = 0; s < settings; ++s)
        for (const auto& r : records)
            payload.insert (payload.end(), r.begin(), r.end());
    // The header is the "OtsS" tag and the payload size as a little-endian 16-bit value; P=4 with
    // four 8-byte records per setting gives 1 + 4 * 4 * 8 = 129, written as 0x81 0x00.
    Bytes b { 'O', 't', 's', 'S', (uint8_t) payload.size(), (uint8_t) (payload.size() >> 8) };
    b.insert (b.end(), payload.begin(), payload.end());
    return b;
}

// An 8-byte record with msb 121, lsb 10, the given program and volume, then 0, 0, 0 and 64. The
// default volume of 100 leaves bit 7 of byte 3 clear.
Bytes record (uint8_t program, uint8_t volume = 100) { return { 121, 10, program, volume, 0, 0, 0, 64 }; }
} // namespace

// The expected voice and six setup bytes of one built-in part. The setting number counts from 1
// and the part index from 0.
struct DefaultPart
{
    int setting, part;
    VoiceKey voice;
    std::array<uint8_t, 6> setup;
};
void PrintTo (const DefaultPart& p, std::ostream* os) { *os << p.setting << "/" << p.part; }

class DefaultOneTouch : public ::testing::TestWithParam<DefaultPart>
{
};

TEST_P (DefaultOneTouch, EveryNewStyleHasTheBuiltInSettings)
{
    StyleData style;
    const auto& p = GetParam();
    // The 1-based setting number becomes an index into otsSettings, while the part indexes layers
    // directly.
    const auto& layer = *style.otsSettings[(size_t) p.setting - 1]->layers[(size_t) p.part];
    EXPECT_EQ (text (layer.voiceKey()), text (p.voice));
    EXPECT_EQ (layer.setupEvents.setup, p.setup);
    // Every listed part holds exactly 39 events, in the order of
    // StyleDefinitions::setupEventCodes.
    ASSERT_EQ (layer.setupEvents.events.size(), 39u);
    for (size_t i = 0; i < 39; ++i)
        EXPECT_EQ (layer.setupEvents.events[i].number, StyleDefinitions::setupEventCodes[i]);
}

// Settings 1 and 4 list four parts here, and settings 2 and 3 list only their first two.
INSTANTIATE_TEST_SUITE_P (
    Parts, DefaultOneTouch,
    ::testing::Values (DefaultPart { 1, 0, { 121, 10, 65 }, { 120, 0, 0xFF, 0, 0, 64 } },
                       DefaultPart { 1, 1, { 121, 10, 49 }, { 0, 0, 0, 0, 0, 64 } },
                       DefaultPart { 1, 2, { 121, 10, 60 }, { 0, 0, 0xFF, 0, 0, 64 } },
                       DefaultPart { 1, 3, { 121, 11, 48 }, { 0, 0, 0, 0, 0, 64 } },
                       DefaultPart { 2, 0, { 121, 10, 0 }, { 120, 0, 0, 0, 0, 64 } },
                       DefaultPart { 2, 1, { 121, 10, 48 }, { 100, 0, 0, 0, 0, 64 } },
                       DefaultPart { 3, 0, { 121, 15, 91 }, { 120, 0, 0, 0, 0, 64 } },
                       DefaultPart { 3, 1, { 121, 11, 5 }, { 100, 0, 0, 0, 0, 64 } },
                       DefaultPart { 4, 0, { 121, 10, 61 }, { 120, 0, 0, 0, 0, 64 } },
                       DefaultPart { 4, 1, { 121, 10, 56 }, { 100, 0, 0, 0, 0, 64 } },
                       DefaultPart { 4, 2, { 121, 10, 60 }, { 0, 0, 0xFF, 0, 0, 64 } },
                       DefaultPart { 4, 3, { 121, 11, 48 }, { 0, 0, 0, 0, 0, 64 } }));

TEST (DefaultOneTouch, IsABlockOf1898BytesWithTheTablesEvents)
{
    const auto& block = defaultOtsBlock();
    // The length field 0x0764 is 1892, and 1892 plus the 6 header bytes gives the 1898 total; the
    // byte after it is P = 4.
    ASSERT_EQ (block.size(), 1898u);
    EXPECT_THAT (Bytes (block.begin(), block.begin() + 7), ElementsAre ('O', 't', 's', 'S', 0x64, 0x07, 4));
    StyleData style;
    // Event lists: 111 bytes for setting 3 Right1, 108 for every other part.
    for (size_t s = 0; s < 4; ++s)
        for (size_t p = 0; p < 4; ++p)
        {
            // encode(5) writes the record followed by its event list, and bytes 8 and 9 hold that
            // list's length in little-endian order.
            const auto encoded = style.otsSettings[s]->layers[p]->encode (5);
            EXPECT_EQ (encoded[8] | encoded[9] << 8, s == 2 && p == 0 ? 111 : 108) << s << "/" << p;
        }
    const auto& padPart = style.otsSettings[2]->layers[0]->setupEvents;
    // The 0xF0 text event keeps its zero terminator as part of its data.
    EXPECT_EQ (padPart.find (0xF0)->data, (Bytes { 'P', 'a', 'd', ' ', '1', 0 }));
    EXPECT_EQ (padPart.find (0xF1)->data.back(), 0);
    const auto& second = style.otsSettings[1]->layers[0]->setupEvents;
    EXPECT_EQ (second.find (0xE0)->data, (Bytes { 208, 7 }));
    EXPECT_EQ (second.find (0x33)->data, (Bytes { 88 }));
    EXPECT_EQ (style.otsSettings[2]->layers[1]->setupEvents.find (0x11)->data, (Bytes { 127 }));
    EXPECT_EQ (style.otsSettings[0]->layers[3]->setupEvents.find (0xE6)->data, (Bytes { 216, 0 }));
    EXPECT_EQ (style.otsSettings[3]->layers[2]->setupEvents.find (0x42)->data, (Bytes { 13 }));
    EXPECT_EQ (style.otsSettings[0]->layers[0]->setupEvents.find (0xE3)->data, (Bytes { 255, 0 }));
    // A fresh style's buildOts(5) must equal defaultOtsBlock byte for byte.
    EXPECT_EQ (style.buildOts (5), block);
}

struct PartsCase
{
    uint8_t partsPerSetting;
    std::vector<int> programs; // Right1, Right2, Right3, Left; -1 cleared
};
void PrintTo (const PartsCase& c, std::ostream* os) { *os << "P=" << (int) c.partsPerSetting; }

class PartsPerSetting : public ::testing::TestWithParam<PartsCase>
{
};

TEST_P (PartsPerSetting, RightPartsThenTheLeft)
{
    const auto& c = GetParam();
    std::vector<Bytes> records;
    // The records carry programs 10, 11, 12 and so on in order, so a part's program shows which
    // record filled it.
    for (int r = 0; r < c.partsPerSetting; ++r)
        records.push_back (record ((uint8_t) (10 + r)));
    const auto block = shortBlock (c.partsPerSetting, records);
    StyleData style;
    // With version 3 the records are the short 8-byte form, and the result is the number of bytes
    // consumed, here the whole block.
    ASSERT_EQ (style.readOts (block, 3, 0), (int64_t) block.size());
    for (const auto& setting : style.otsSettings)
        for (size_t p = 0; p < 4; ++p)
        {
            const auto& layer = *setting->layers[p];
            // The last record always goes to the left part (index 3), and right parts without a
            // record are cleared. With P=5 the fourth right record (program 13) is dropped and the
            // left part gets 14. With P=2 Right2 and Right3 are cleared and the left part gets 11.
            if (c.programs[p] < 0)
                EXPECT_EQ (text (layer.voiceKey()), "0/0/0") << p;
            else
                EXPECT_EQ (layer.program, c.programs[p]) << p;
            // Short records have no event list, so every part ends up with no events.
            EXPECT_TRUE (layer.setupEvents.events.empty());
        }
}

INSTANTIATE_TEST_SUITE_P (Blocks, PartsPerSetting,
                          ::testing::Values (PartsCase { 4, { 10, 11, 12, 13 } }, PartsCase { 5, { 10, 11, 12, 14 } },
                                             PartsCase { 2, { 10, -1, -1, 11 } }, PartsCase { 1, { -1, -1, -1, 10 } }));

TEST (OneTouchBlock, NoPartsMeans255RightPartsAndFailsWhenTheDataEnds)
{
    StyleData style;
    const auto before = style.buildOts (5);
    // P=0 stands for 255 right parts, so three records per setting run out and the read returns
    // -1.
    EXPECT_EQ (style.readOts (shortBlock (0, { record (1), record (2), record (3) }), 3, 0), -1);
    // After the failed read the style encodes exactly as before.
    EXPECT_EQ (style.buildOts (5), before);
}

TEST (OneTouchBlock, PartRecordsOfV03CarryTheirEvents)
{
    StyleData style;
    auto& layer = *style.otsSettings[0]->layers[0];
    // Clearing the events first leaves only the three added ones in the list.
    layer.setupEvents.events.clear();
    layer.setupEvents.addBytes (0x10, { 7 });
    layer.setupEvents.addBytes (0xE0, { 1, 2 });
    layer.setupEvents.addBytes (0xF0, { 'A', 0 });
    layer.setupEvents.setup = { 200, 3, 0xFE, 1, 2, 64 }; // volume above 127, switch 3
    const auto encoded = layer.encode (5);
    // After the 8-byte record comes the list length 9, 0. Then 0x10 and 0xE0 are each followed by
    // their data bytes, while 0xF0 takes its own length byte (2) before 'A' and 0. Byte 3 is 0xC8,
    // which is 200.
    EXPECT_THAT (encoded, ElementsAre (121, 10, 65, 0xC8, 0xFE, 1, 2, 64, 9, 0, 0x10, 7, 0xE0, 1, 2, 0xF0, 2, 'A', 0));
    // Version 3 writes only the 8-byte record.
    EXPECT_EQ (layer.encode (3).size(), 8u);

    OtsLayerInfo back (0);
    // The read returns 19, the bytes consumed. It splits 0xC8 into 72 from its low 7 bits and 1
    // from bit 7.
    EXPECT_EQ (back.read (encoded, 5, 0), 19);
    EXPECT_EQ (back.setupEvents.setup, (std::array<uint8_t, 6> { 72, 1, 0xFE, 1, 2, 64 }));
    EXPECT_EQ (back.setupEvents.events, layer.setupEvents.events);

    // The length at bytes 8 and 9 bounds the events. In the first case the length is 3, but 0xE0
    // needs two data bytes after its code.
    for (const auto& broken : { Bytes { 121, 10, 65, 0, 0, 0, 0, 64, 3, 0, 0xE0, 1 },         // event past the list
                                Bytes { 121, 10, 65, 0, 0, 0, 0, 64, 4, 0, 0xF0, 5, 1, 2 },   // text past the list
                                Bytes { 121, 10, 65, 0, 0, 0, 0, 64, 9, 0, 0x10, 1 },         // list past the end
                                Bytes { 121, 10, 65, 0, 0, 0, 0 } })                          // record cut
        EXPECT_EQ (back.read (broken, 5, 0), -1);
}

TEST (OneTouchBlock, TheResultIsTheLengthFieldPlusSix)
{
    auto block = shortBlock (4, { record (1), record (2), record (3), record (4) });
    block[4] = 0x20; // says 32 bytes follow; the records take more
    block[5] = 0;
    StyleData style;
    // The result is 32 + 6 = 38 whatever the records took, yet every record is still read, up to
    // setting 4's left part with program 4.
    EXPECT_EQ (style.readOts (block, 3, 0), 38);
    EXPECT_EQ (style.otsSettings[3]->layers[3]->program, 4);

    Bytes wrongTag = block;
    wrongTag[0] = 'X';
    EXPECT_EQ (style.readOts (wrongTag, 3, 0), -1);
    // Input shorter than the six-byte header fails, and so does an offset that leaves no bytes.
    EXPECT_EQ (style.readOts ({ 'O', 't', 's' }, 3, 0), -1);
    EXPECT_EQ (style.readOts (block, 3, (int64_t) block.size()), -1);
}

TEST (QsFiles, SavedAndLoadedGiveTheSameBytes)
{
    hvtest::TempDir dir;
    const auto path = dir.child ("my.qs").getFullPathName();
    StyleData style;
    // One changed program and one changed event show that edits survive a save and load.
    style.otsSettings[1]->layers[2]->program = 77;
    style.otsSettings[3]->layers[3]->setupEvents.events[0].data = { 1 };
    ASSERT_TRUE (style.saveOtsFile (path));
    const auto saved = readFileBytes (path);

    StyleData other;
    ASSERT_TRUE (other.loadOtsFile (path));
    EXPECT_EQ (other.otsSettings[1]->layers[2]->program, 77);
    // A loaded style encodes back to the saved file's bytes.
    EXPECT_EQ (other.buildOts (5), saved);
    EXPECT_FALSE (other.loadOtsFile (dir.child ("missing.qs").getFullPathName()));
    ASSERT_TRUE (writeFileVector (dir.child ("file").getFullPathName(), Bytes { 1 }));
    // Saving fails when a directory on the path is a regular file.
    EXPECT_FALSE (other.saveOtsFile (dir.child ("file/sub/x.qs").getFullPathName()));
}

TEST (OneTouchBlock, RepeatedKindsAreGatheredAndWrittenSoTheyReadBackTheSame)
{
    // 0x10 twice, 0xE0 twice, and a text split over two events.
    Bytes list { 0x10, 1, 0xE0, 2, 3, 0x10, 4, 0xE0, 5, 6, 0xF0, 2, 'a', 'b', 0xF0, 1, 'c' };
    // A version 5 record, followed by the list length in bytes 8 and 9.
    Bytes bytes { 121, 10, 65, 0, 0, 0, 0, 64, (uint8_t) list.size(), 0 };
    bytes.insert (bytes.end(), list.begin(), list.end());
    OtsLayerInfo layer (0);
    ASSERT_EQ (layer.read (bytes, 5, 0), (int64_t) bytes.size());
    // Reading gathers events of the same code into one event whose data joins the pieces in order.
    ASSERT_EQ (layer.setupEvents.events.size(), 3u);
    EXPECT_EQ (layer.setupEvents.find (0x10)->data, (Bytes { 1, 4 }));
    EXPECT_EQ (layer.setupEvents.find (0xE0)->data, (Bytes { 2, 3, 5, 6 }));
    EXPECT_EQ (layer.setupEvents.find (0xF0)->data, (Bytes { 'a', 'b', 'c' }));

    const auto written = layer.encode (5);
    OtsLayerInfo back (0);
    ASSERT_EQ (back.read (written, 5, 0), (int64_t) written.size());
    EXPECT_EQ (back.setupEvents.events, layer.setupEvents.events);
    // A second write gives the same bytes as the first.
    EXPECT_EQ (back.encode (5), written);

    // A text longer than one length byte holds.
    layer.setupEvents.events.back().data.assign (300, 'x');
    const auto longText = layer.encode (5);
    ASSERT_EQ (back.read (longText, 5, 0), (int64_t) longText.size());
    // The 300-byte text reads back as 300 bytes.
    EXPECT_EQ (back.setupEvents.find (0xF0)->data.size(), 300u);
}
