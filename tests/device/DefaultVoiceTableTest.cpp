// The built-in voice tables, as embedded: they load into the expected banks, and
// their voices are the General MIDI Level 2 sound set.
#include "device/DeviceVoiceTable.h"
#include "device/VoiceTableFormat.h"

#include "HalvaneResources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Copies the named resource's bytes. A missing resource gives an empty vector, so SetUp's load
// fails at its assertion.
std::vector<uint8_t> embedded (const char* name)
{
    int size = 0;
    const auto* data = reinterpret_cast<const uint8_t*> (HalvaneResources::getNamedResource (name, size));
    return data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t> (data, data + size);
}

// Each test reads the three embedded tables anew: voice records, English names and Chinese names.
struct DefaultTables
{
    std::vector<uint8_t> info = embedded ("VoiceTable_bin");
    std::vector<uint8_t> english = embedded ("VoiceTable_Name_EN_bin");
    std::vector<uint8_t> chinese = embedded ("VoiceTable_Name_CH_bin");
};

// Category English names in list order, for ElementsAre.
std::vector<std::string> categoryNames (const VoiceCategoryList& list)
{
    std::vector<std::string> names;
    for (const auto& c : list)
        names.push_back (c.englishName.toStdString());
    return names;
}

// Flattens the voices in category order, so a voice's index here is its place across the whole
// list, which the id checks compare with.
std::vector<VoiceInfoPtr> allVoices (const VoiceCategoryList& list)
{
    std::vector<VoiceInfoPtr> voices;
    for (const auto& c : list)
        voices.insert (voices.end(), c.voices.begin(), c.voices.end());
    return voices;
}

// Tolerates null so that a failed lookup shows "none" in the message instead of crashing.
juce::String nameOf (const VoiceInfoPtr& v) { return v == nullptr ? juce::String ("none") : v->names.englishFull; }

// True for any character above 0x7F. It tells the Chinese names apart from the ASCII-only English
// ones.
bool hasNonAscii (const juce::String& text)
{
    for (auto c : text)
        if (c > 0x7F)
            return true;
    return false;
}

class DefaultVoiceTable : public ::testing::Test
{
protected:
    // The last two arguments are empty. An ASSERT in SetUp ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE (table.load (tables.info, tables.english, tables.chinese, {}, {})); }

    DefaultTables tables;
    DeviceVoiceTable table;
};
} // namespace

// 265 voices in the sound set, 266 presets and 9 mega voices, with no expansion categories.
TEST_F (DefaultVoiceTable, LoadsIntoTwelvePresetTwelveGm2AndOneMegaCategory)
{
    const auto lists = table.getLists();
    EXPECT_THAT (categoryNames (lists->presetCategories),
                 ElementsAre ("Piano", "E.Piano", "Organ", "Accordion", "Guitar", "Bass", "Strings", "Brass",
                              "Sax & Woodwind", "Lead & Pad", "Perc. & Drums", "SFX & GM"));
    EXPECT_THAT (categoryNames (lists->gm2Categories),
                 ElementsAre ("Piano", "Chromatic Perc.", "Organ", "Guitar & Bass", "Strings", "Brass", "Reed & Pipe",
                              "Lead & Pad", "Ethnic Misc.", "Percussive", "SFX", "Drums"));
    EXPECT_THAT (categoryNames (lists->megaCategories), ElementsAre ("Ultra Layer"));
    EXPECT_EQ (allVoices (lists->gm2Categories).size(), 265u);
    EXPECT_EQ (allVoices (lists->presetCategories).size(), 266u); // the first piano and the sound set
    EXPECT_EQ (allVoices (lists->megaCategories).size(), 9u);
    EXPECT_TRUE (lists->expansionCategories.empty());
    // Every category of the three lists must hold voices and have a non-ASCII Chinese name.
    for (const auto* list : { &lists->presetCategories, &lists->gm2Categories, &lists->megaCategories })
        for (const auto& c : *list)
        {
            EXPECT_FALSE (c.voices.empty()) << c.englishName;
            EXPECT_TRUE (hasNonAscii (c.chineseName)) << c.englishName;
        }
}

// Each voice has both English names, in ASCII, with the short one at most 16 characters, both
// Chinese names, and flag 1.
TEST_F (DefaultVoiceTable, EveryVoiceHasEnglishAndChineseNames)
{
    const auto lists = table.getLists();
    for (const auto* list : { &lists->presetCategories, &lists->gm2Categories, &lists->megaCategories })
        for (const auto& v : allVoices (*list))
        {
            const auto& n = v->names;
            EXPECT_TRUE (n.englishFull.isNotEmpty() && n.englishShort.isNotEmpty()) << n.chineseFull;
            EXPECT_FALSE (hasNonAscii (n.englishFull) || hasNonAscii (n.englishShort)) << n.englishFull;
            EXPECT_TRUE (hasNonAscii (n.chineseFull) && hasNonAscii (n.chineseShort)) << n.englishFull;
            EXPECT_LE (n.englishShort.length(), 16) << n.englishFull;
            EXPECT_EQ (v->flag, 1);
        }
}

// A lookup by key must return the same object as the list holds, not a copy with equal fields.
TEST_F (DefaultVoiceTable, TheFirstPresetVoice)
{
    const auto first = table.getLists()->presetCategories[0].voices[0];
    EXPECT_EQ (first->names.englishFull, "German Grand Piano 1");
    EXPECT_EQ (first->names.englishShort, "German Grand 1");
    EXPECT_EQ (first->key(), (VoiceKey { 121, 10, 0 }));
    EXPECT_EQ (first->typeCode, 3u);
    EXPECT_EQ (first->id, 0);
    EXPECT_EQ (table.findVoices ({ 121, 10, 0 }), first);
}

// Ids must run 0 to 264 in list order. Bank MSB 120 marks kits, with LSB 0 and type 2; all others
// have MSB 121 and type 0.
TEST_F (DefaultVoiceTable, Gm2HoldsTheSoundSetWithItsBankNumbers)
{
    const auto gm2 = allVoices (table.getLists()->gm2Categories);
    std::set<std::tuple<int, int, int>> keys;
    std::set<int> programsWithVariationZero, kitPrograms;
    for (size_t i = 0; i < gm2.size(); ++i)
    {
        const auto& v = *gm2[i];
        EXPECT_EQ (v.id, i);
        keys.insert ({ v.bankMsb, v.bankLsb, v.program });
        if (v.bankMsb == 120)
        {
            EXPECT_EQ (v.bankLsb, 0);
            EXPECT_EQ (v.typeCode, 2u);
            kitPrograms.insert (v.program);
        }
        else
        {
            EXPECT_EQ (v.bankMsb, 121);
            EXPECT_EQ (v.typeCode, 0u);
            if (v.bankLsb == 0)
                programsWithVariationZero.insert (v.program);
        }
    }
    // 265 distinct keys means no voice is listed twice.
    EXPECT_EQ (keys.size(), 265u);
    // Each of the 128 programs has a voice with LSB 0.
    EXPECT_EQ (programsWithVariationZero.size(), 128u);
    // std::set is ordered, so ElementsAre checks the kit programs in ascending order.
    EXPECT_THAT (kitPrograms, ElementsAre (0, 8, 16, 24, 25, 32, 40, 48, 56));

    // The last category holds exactly the nine kits.
    const auto drums = table.getLists()->gm2Categories.back();
    ASSERT_EQ (drums.voices.size(), 9u);
    EXPECT_EQ (drums.voices[0]->names.englishFull, "Standard Set");
    EXPECT_EQ (nameOf (table.findVoices ({ 121, 0, 0 })), "Acoustic Grand Piano");
}

// A request with bank 0/0 must resolve, through both lookups, to MSB 121 and LSB 0 of the same
// program, never to a kit.
TEST_F (DefaultVoiceTable, EveryProgramOfBankZeroFindsAVoiceOfThatProgram)
{
    // What a General MIDI file without bank selects asks for.
    for (int program = 0; program < 128; ++program)
        for (const auto& found : { table.findVoices ({ 0, 0, uint8_t (program) }),
                                   table.findPresetVoices ({ 0, 0, uint8_t (program) }) })
        {
            ASSERT_NE (found, nullptr) << program;
            EXPECT_EQ (found->program, program);
            EXPECT_FALSE (found->isDrumKit()) << program << ": " << found->names.englishFull;
            EXPECT_EQ (found->bankMsb, 121) << program;
            EXPECT_EQ (found->bankLsb, 0) << program << ": the first variation, the lowest bank above";
        }
    EXPECT_EQ (nameOf (table.findVoices ({ 0, 0, 0 })), "Acoustic Grand Piano");
}

// For program 30, upper_bound points at 32 and std::prev steps back to 25, so the kit expected is
// program 25.
TEST_F (DefaultVoiceTable, EveryDrumRequestFindsAKit)
{
    const std::set<int> kitPrograms { 0, 8, 16, 24, 25, 32, 40, 48, 56 };
    for (int program = 0; program < 128; ++program)
    {
        const auto found = table.findPresetVoices ({ 120, 0, uint8_t (program) });
        ASSERT_NE (found, nullptr) << program;
        EXPECT_TRUE (found->isDrumKit()) << program << ": " << found->names.englishFull;
        // A program with a kit gets it; the others the kit of the nearest program below.
        const int expected = *std::prev (kitPrograms.upper_bound (program));
        EXPECT_EQ (found->program, expected) << program;
        EXPECT_EQ (table.findVoices ({ 120, 0, uint8_t (program) }), found) << program;
    }
    EXPECT_EQ (nameOf (table.findVoices ({ 120, 0, 0 })), "Standard Set");
    // A request with LSB 5 still finds a kit.
    EXPECT_TRUE (table.findPresetVoices ({ 120, 5, 32 })->isDrumKit());
}

// Builds a map from each key of the sound set to its voice. Every preset voice after the first,
// and every mega voice, must be found there with identical names.
TEST_F (DefaultVoiceTable, PresetAndMegaVoicesAreVoicesOfTheSoundSet)
{
    const auto lists = table.getLists();
    std::map<std::tuple<int, int, int>, VoiceInfoPtr> gm2;
    for (const auto& v : allVoices (lists->gm2Categories))
        gm2[{ v->bankMsb, v->bankLsb, v->program }] = v;

    auto sameVoice = [&gm2] (const VoiceInfoPtr& v) {
        const auto it = gm2.find ({ v->bankMsb, v->bankLsb, v->program });
        ASSERT_NE (it, gm2.end()) << v->names.englishFull;
        EXPECT_EQ (it->second->names.englishFull, v->names.englishFull);
        EXPECT_EQ (it->second->names.chineseFull, v->names.chineseFull);
        EXPECT_EQ (it->second->names.englishShort, v->names.englishShort);
        EXPECT_EQ (it->second->names.chineseShort, v->names.chineseShort);
    };

    const auto preset = allVoices (lists->presetCategories);
    std::set<std::tuple<int, int, int>> presetKeys;
    // Starts at 1, skipping the first preset voice. The rest must carry ids equal to their
    // position.
    for (size_t i = 1; i < preset.size(); ++i)
    {
        sameVoice (preset[i]);
        presetKeys.insert ({ preset[i]->bankMsb, preset[i]->bankLsb, preset[i]->program });
        EXPECT_EQ (preset[i]->id, i);
    }
    EXPECT_EQ (presetKeys.size(), 265u); // each voice of the set once

    for (const auto& v : allVoices (lists->megaCategories))
    {
        sameVoice (v);
        EXPECT_EQ (v->typeCode, 1u);
    }

    // Families: the drum kits are with the percussion, the guitars with the guitars.
    for (const auto& v : lists->presetCategories[10].voices)
        EXPECT_TRUE (v->bankMsb == 120 || (v->program >= 8 && v->program <= 15) ||
                     (v->program >= 112 && v->program <= 119))
            << v->names.englishFull;
    for (const auto& v : lists->presetCategories[4].voices)
        EXPECT_TRUE (v->program >= 24 && v->program <= 31) << v->names.englishFull;
}

// The first voice of the sound set holds setup bytes and 37 events. Event 0xF0 is absent, and
// event 0x80 carries a single data byte of 2.
TEST_F (DefaultVoiceTable, RecordsCarryTheDefaultSetup)
{
    const auto& v = *table.getLists()->gm2Categories[0].voices[0];
    EXPECT_EQ (v.rightSetup.setup, (std::array<uint8_t, 6> { 100, 0, 0, 40, 0, 64 }));
    // No arpeggio and no slicer index: those two events are left out.
    EXPECT_EQ (v.rightSetup.events.size(), 37u);
    EXPECT_EQ (v.rightSetup.find (0xF0), nullptr);
    EXPECT_EQ (v.rightSetup.find (0x80)->data, std::vector<uint8_t> { 2 }); // pitch bend range
}

// Fields are little-endian: u16 takes the low byte first, and u32 joins two u16. The info table
// has a 12-byte zero-padded name, then at offset 12 its size minus 16. The table is 22 bytes plus
// 66 per record over 540 records, 35662 bytes in all.
TEST (DefaultVoiceTableFiles, HeadsMatchTheirContents)
{
    const DefaultTables tables;
    ASSERT_GE (tables.info.size(), 22u);
    const auto u16 = [] (const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); };
    const auto u32 = [&u16] (const std::vector<uint8_t>& b, size_t at) {
        return (uint32_t) u16 (b, at) | ((uint32_t) u16 (b, at + 2) << 16);
    };
    EXPECT_EQ (std::string (tables.info.begin(), tables.info.begin() + 12), std::string ("VoiceInfo\0\0\0", 12));
    EXPECT_EQ (u32 (tables.info, 12), tables.info.size() - 16);
    EXPECT_EQ (tables.info.size(), 22u + 66u * (266u + 265u + 9u));

    for (const auto* names : { &tables.english, &tables.chinese })
    {
        // 56 bytes cover the 16-byte head and ten 4-byte offsets. The count of 10 is at offset 12.
        ASSERT_GE (names->size(), 56u);
        EXPECT_EQ (u32 (*names, 12), 10u);
        const char* expected[] = { "PresetFull", "PresetShort", "GM2Full", "GM2Short", "MegaFull",
                                   "MegaShort", "DemoName", "IconName", "ArpName", "SlicerName" };
        for (size_t i = 0; i < 10; ++i)
        {
            NameBlock block;
            const auto offset = u32 (*names, 16 + 4 * i);
            ASSERT_TRUE (readVoiceNameBlock (*names, offset, block));
            EXPECT_EQ (block.blockName, expected[i]);
            // Blocks lie one after the other; each size field gives its length.
            const auto end = i + 1 < 10 ? u32 (*names, 16 + 4 * (i + 1)) : (uint32_t) names->size();
            EXPECT_EQ (u32 (*names, offset + 12), end - offset - 16);
        }
    }

    // The Chinese table has the same groups and ranges as the English one.
    NameBlock en, ch;
    for (size_t i = 0; i < 10; ++i)
    {
        ASSERT_TRUE (readVoiceNameBlock (tables.english, u32 (tables.english, 16 + 4 * i), en));
        ASSERT_TRUE (readVoiceNameBlock (tables.chinese, u32 (tables.chinese, 16 + 4 * i), ch));
        EXPECT_EQ (en.groupRanges, ch.groupRanges);
        EXPECT_EQ (en.groupNames.size(), ch.groupNames.size());
        EXPECT_EQ (en.names.size(), ch.names.size());
    }
}

// record[2] and record[3] are 121 and 10, the MSB and LSB in the first preset voice's key.
TEST (DefaultVoiceTableFiles, TheConversionReaderTakesThemToo)
{
    const DefaultTables tables;
    std::vector<ConvertVoiceEntry> preset, gm2, mega;
    ASSERT_TRUE (readConversionVoiceTable (tables.info, tables.english, preset, gm2, mega));
    EXPECT_EQ (preset.size(), 266u);
    EXPECT_EQ (gm2.size(), 265u);
    EXPECT_EQ (mega.size(), 9u);
    EXPECT_EQ (preset[0].fullName, "German Grand Piano 1");
    EXPECT_EQ (preset[0].record[2], 121);
    EXPECT_EQ (preset[0].record[3], 10);
}
