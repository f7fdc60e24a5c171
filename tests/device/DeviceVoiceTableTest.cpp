/*
 * Tests DeviceVoiceTable's voice lookups along with its loading, snapshot and naming behaviour.
 * Small in-memory VoiceTableLists, built with the voice and category helpers, drive the static
 * lookups. nearestPresetVoice picks a bank within one program. findVoices walks the Preset, Mega,
 * GM2 and expansion lists before falling back to the nearest Preset voice. findVoice matches
 * one-touch-setting events. Instance tests load tables made by the vtb builders and check that a
 * failed load keeps the previous lists, that a held getLists snapshot outlives reloads, and that a
 * writer thread never exposes half-built lists. The last tests check which name each display
 * function picks for a language index.
 */
#include "device/DeviceVoiceTable.h"

#include "device/VoiceTableBuilders.h"
#include "shared/LanguageManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vtb;

namespace
{
// Sets every name to the same text, so the case tables can identify a found voice by that text
// alone.
std::shared_ptr<VoiceInfo> voice (const char* name, uint8_t msb, uint8_t lsb, uint8_t program)
{
    auto v = std::make_shared<VoiceInfo>();
    v->names = { name, name, name, name };
    v->bankMsb = msb;
    v->bankLsb = lsb;
    v->program = program;
    v->flag = 1;
    return v;
}

VoiceNameRecord category (const char* name, std::vector<VoiceInfoPtr> voices)
{
    VoiceNameRecord c;
    c.englishName = c.chineseName = name;
    c.voices = std::move (voices);
    return c;
}

// Turns a result into a comparable string, with "none" for null, so a missing voice fails with a
// readable message.
juce::String nameOf (const VoiceInfoPtr& v) { return v == nullptr ? juce::String ("none") : v->names.englishFull; }

// Preset voices deliberately out of key order, one key twice.
VoiceTableLists lookupLists()
{
    // Bank numbers here combine MSB and LSB as MSB × 128 + LSB, as the 640 case below works out.
    // For example, 121/10 is 15498, 121/0 is 15488, and 121/1 is 15489.
    VoiceTableLists lists;
    lists.presetCategories = {
        category ("One", { voice ("121/10/0", 121, 10, 0), voice ("121/0/0", 121, 0, 0), voice ("0/0/5", 0, 0, 5) }),
        category ("Two", { voice ("121/1/0 A", 121, 1, 0), voice ("8/0/5", 8, 0, 5), voice ("121/1/0 B", 121, 1, 0),
                           voice ("0/112/5", 0, 112, 5) }),
    };
    // The GM2, Mega and expansion lists repeat Preset keys, so the findVoices cases can show which
    // list wins.
    lists.gm2Categories = { category ("GM", { voice ("gm 121/0/0", 121, 0, 0), voice ("gm 121/0/40", 121, 0, 40),
                                              voice ("gm 121/0/41", 121, 0, 41) }) };
    lists.megaCategories = { category ("Mega", { voice ("mega 121/0/41", 121, 0, 41) }) };
    lists.expansionCategories = { category ("Pack", { voice ("pack 121/0/0", 121, 0, 0), voice ("pack 0/5/9", 0, 5, 9) }) };
    return lists;
}
} // namespace

// --- The nearest Preset voice -----------------------------------------------------------

struct NearestCase
{
    VoiceKey key;
    const char* expected;
};
// Prints the key as msb/lsb/program in failure output.
void PrintTo (const NearestCase& c, std::ostream* os)
{
    *os << (int) c.key.msb << "/" << (int) c.key.lsb << "/" << (int) c.key.program;
}

class NearestPresetVoice : public ::testing::TestWithParam<NearestCase>
{
};

// Only voices with the requested program compete: an exact key wins, otherwise the highest bank
// below the request, otherwise the lowest bank above it.
TEST_P (NearestPresetVoice, SameProgramExactElseHighestBelowElseLowestAbove)
{
    EXPECT_EQ (nameOf (DeviceVoiceTable::nearestPresetVoice (lookupLists(), GetParam().key)), GetParam().expected);
}

// For 121/5/0 (15493), the two 121/1/0 voices (15489) are the highest below, and the later one
// wins, while an exact request for 121/1/0 returns the first. For 127/127/5 (16383), the highest
// below is 8/0/5 at 1024.
INSTANTIATE_TEST_SUITE_P (
    Cases, NearestPresetVoice,
    ::testing::Values (NearestCase { { 121, 10, 0 }, "121/10/0" },          // exact
                       NearestCase { { 121, 0, 0 }, "121/0/0" },            // exact, lowest bank
                       NearestCase { { 121, 1, 0 }, "121/1/0 A" },          // exact: the first of equal keys
                       NearestCase { { 121, 5, 0 }, "121/1/0 B" },          // highest below: the last walked
                       NearestCase { { 121, 20, 0 }, "121/10/0" },          // everything below
                       NearestCase { { 127, 127, 0 }, "121/10/0" },
                       NearestCase { { 0, 0, 0 }, "121/0/0" },              // nothing below: lowest above
                       NearestCase { { 120, 127, 0 }, "121/0/0" },
                       NearestCase { { 5, 0, 5 }, "0/112/5" },              // bank 640 between 112 and 1024
                       NearestCase { { 0, 0, 5 }, "0/0/5" },
                       NearestCase { { 127, 127, 5 }, "8/0/5" },
                       NearestCase { { 121, 0, 1 }, "none" },               // no Preset voice of the program
                       NearestCase { { 121, 0, 127 }, "none" }));

// Kits and voices of the same programs: kits in a lower bank, so they sort first.
VoiceTableLists listsWithKits()
{
    // Builds a drum kit with MSB 120 and typeCode drumKitType; at bank 15360 or 15362 it sorts
    // below every 121 voice.
    auto kit = [] (const char* name, uint8_t lsb, uint8_t program) {
        auto v = voice (name, 120, lsb, program);
        v->typeCode = VoiceInfo::drumKitType;
        return v;
    };
    VoiceTableLists lists;
    lists.presetCategories = {
        category ("Drums", { kit ("kit 120/0/0", 0, 0), kit ("kit 120/0/8", 0, 8), kit ("kit 120/2/8", 2, 8) }),
        category ("Voices", { voice ("121/0/0", 121, 0, 0), voice ("121/1/0", 121, 1, 0), voice ("121/0/1", 121, 0, 1),
                              voice ("121/0/8", 121, 0, 8) }),
    };
    return lists;
}

struct PresetKindCase
{
    VoiceKey key;
    const char* expected;
};
void PrintTo (const PresetKindCase& c, std::ostream* os)
{
    *os << (int) c.key.msb << "/" << (int) c.key.lsb << "/" << (int) c.key.program;
}

class NearestPresetKind : public ::testing::TestWithParam<PresetKindCase>
{
};

// A request for an ordinary bank never gets a kit, even when the kit is nearer. Requests that
// expect a kit choose among kits only, and with no kit of the program they take a kit of a lower
// program.
TEST_P (NearestPresetKind, KitsAnswerKitRequestsOnly)
{
    EXPECT_EQ (nameOf (DeviceVoiceTable::nearestPresetVoice (listsWithKits(), GetParam().key)), GetParam().expected);
}

// For 0/0/0 the kit at 15360 would be the lowest bank above 0, yet the answer is 121/0/0. 127/0/8
// expects kit 120/0/8 although 120/2/8 is nearer by bank number, so these drum-bank requests are
// not resolved by plain bank distance. 120/3/100 takes the program-8 kit whose bank lies nearest
// below 120/3.
INSTANTIATE_TEST_SUITE_P (
    Cases, NearestPresetKind,
    ::testing::Values (PresetKindCase { { 0, 0, 0 }, "121/0/0" },      // bank 0: a voice, not the kit below it
                       PresetKindCase { { 0, 0, 8 }, "121/0/8" },
                       PresetKindCase { { 121, 5, 0 }, "121/1/0" },
                       PresetKindCase { { 127, 1, 8 }, "121/0/8" },    // above every bank: still a voice
                       // The drum banks of GM2 and XG files ask for kits.
                       PresetKindCase { { 127, 0, 8 }, "kit 120/0/8" },
                       PresetKindCase { { 126, 0, 0 }, "kit 120/0/0" },
                       PresetKindCase { { 127, 0, 5 }, "kit 120/0/0" },
                       PresetKindCase { { 120, 0, 0 }, "kit 120/0/0" },
                       PresetKindCase { { 120, 1, 8 }, "kit 120/0/8" }, // kits by the same nearest-bank rule
                       PresetKindCase { { 120, 9, 8 }, "kit 120/2/8" },
                       PresetKindCase { { 120, 0, 1 }, "kit 120/0/0" }, // no kit of the program: the one below
                       PresetKindCase { { 120, 3, 100 }, "kit 120/2/8" },
                       PresetKindCase { { 0, 0, 2 }, "none" }));         // no voice of the program

TEST (FindVoices, ADrumBankOfOtherInstrumentsFindsTheKitUnlessTheTableHoldsThatBank)
{
    auto lists = listsWithKits();
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoices (lists, { 127, 0, 8 })), "kit 120/0/8");
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoices (lists, { 126, 0, 0 })), "kit 120/0/0");
    // A keyboard whose own list has voices in bank 127 keeps them.
    lists.presetCategories[1].voices.push_back (voice ("127/0/8", 127, 0, 8));
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoices (lists, { 127, 0, 8 })), "127/0/8");
    // Once the table holds a voice in bank 127/0, a 127/0 request is answered from the voices even
    // at program 0, where that bank has none: 121/1/0 at 15489 is the highest below 16256.
    EXPECT_EQ (nameOf (DeviceVoiceTable::nearestPresetVoice (lists, { 127, 0, 0 })), "121/1/0");
}

TEST (NearestPresetVoice, AKitRequestBelowEveryKitHasNone)
{
    auto lists = listsWithKits();
    // Both remaining kits are program 8, so a kit request for a lower program has nothing to fall
    // back on and gets null rather than a voice.
    lists.presetCategories[0].voices.erase (lists.presetCategories[0].voices.begin()); // no kit at program 0
    EXPECT_EQ (DeviceVoiceTable::nearestPresetVoice (lists, { 120, 0, 0 }), nullptr);
    EXPECT_EQ (nameOf (DeviceVoiceTable::nearestPresetVoice (lists, { 120, 0, 5 })), "none");
    EXPECT_EQ (nameOf (DeviceVoiceTable::nearestPresetVoice (lists, { 0, 0, 0 })), "121/0/0");
}

TEST (NearestPresetVoice, AnEmptyTableHasNone)
{
    // A default-constructed table holds empty lists, so every lookup route yields null.
    EXPECT_EQ (DeviceVoiceTable::nearestPresetVoice (VoiceTableLists {}, { 121, 0, 0 }), nullptr);
    DeviceVoiceTable table;
    EXPECT_EQ (table.findVoices ({ 121, 0, 0 }), nullptr);
    EXPECT_EQ (table.findPresetVoices ({ 121, 0, 0 }), nullptr);
    EXPECT_EQ (table.findVoice ({ 121, 0, 0 }, {}, DeviceVoiceTable::SetupSide::right), nullptr);
}

// --- findVoices ---------------------------------------------------------------------------

struct FindCase
{
    VoiceKey key;
    const char* expected;
};
void PrintTo (const FindCase& c, std::ostream* os)
{
    *os << (int) c.key.msb << "/" << (int) c.key.lsb << "/" << (int) c.key.program;
}

class FindVoices : public ::testing::TestWithParam<FindCase>
{
};

TEST_P (FindVoices, PresetThenMegaThenGm2ThenExpansionThenNearestPreset)
{
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoices (lookupLists(), GetParam().key)), GetParam().expected);
}

// 121/7/0 is in no list, so it falls through to the nearest Preset voice, the later 121/1/0 at
// 15489.
INSTANTIATE_TEST_SUITE_P (Cases, FindVoices,
                          ::testing::Values (FindCase { { 121, 0, 0 }, "121/0/0" },        // Preset before GM2 and pack
                                             FindCase { { 121, 0, 41 }, "mega 121/0/41" }, // Mega before GM2
                                             FindCase { { 121, 0, 40 }, "gm 121/0/40" },
                                             FindCase { { 0, 5, 9 }, "pack 0/5/9" },
                                             FindCase { { 121, 7, 0 }, "121/1/0 B" },      // nearest Preset
                                             FindCase { { 1, 2, 3 }, "none" }));

// --- findVoice (one-touch-setting parts) ---------------------------------------------------

TEST (FindVoice, ExpansionVoiceFirstThenTheNearestPresetVoice)
{
    // An expansion voice with the key comes before the Preset voice of the same key.
    const auto lists = lookupLists();
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, { 121, 0, 0 }, {}, DeviceVoiceTable::SetupSide::left)),
               "pack 121/0/0");
    // An empty set of events takes the nearest Preset voice itself.
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, { 121, 3, 0 }, {}, DeviceVoiceTable::SetupSide::right)),
               "121/1/0 B");
    // No voice of program 3 exists anywhere, so there is no nearest Preset voice either.
    EXPECT_EQ (DeviceVoiceTable::findVoice (lists, { 1, 2, 3 }, {}, DeviceVoiceTable::SetupSide::right), nullptr);
}

TEST (FindVoice, PicksTheFirstCandidateWhoseSetupAgrees)
{
    auto lists = lookupLists();
    // The lists hold const voices; the cast lets the test give the existing Preset voice its setup
    // events in place.
    auto preset = std::const_pointer_cast<VoiceInfo> (lists.presetCategories[0].voices[0]); // 121/10/0
    preset->rightSetup.events = { { 0x10, { 1 } }, { 0x11, { 2 } } };
    preset->leftSetup.events = { { 0x10, { 1 } } };

    auto altA = voice ("alt A", 121, 10, 0);
    altA->rightSetup.events = { { 0x10, { 5 } }, { 0x11, { 2 } } };
    altA->leftSetup.events = { { 0x10, { 1 } } };
    auto altB = voice ("alt B", 121, 10, 0);
    altB->rightSetup.events = { { 0x10, { 5 } }, { 0x11, { 6 } } };
    altB->leftSetup.events = { { 0x10, { 9 } } };
    auto other = voice ("alt other key", 121, 0, 0);
    // "alt other key" has no setup events, so it would agree with every request if it were a
    // candidate; because it never wins, alternates with another key are shown to be skipped.
    lists.presetCategories[1].alternateVoices = { other, altA, altB };

    auto events = [] (std::vector<VoiceSetupEvent> list) {
        VoiceSetupEvents e;
        e.events = std::move (list);
        return e;
    };
    const VoiceKey key { 121, 10, 0 };
    using Side = DeviceVoiceTable::SetupSide;
    // Right-side 0x10 data is {1} for the Preset voice and {5} for both alternates; for 0x11 {6},
    // the Preset voice and alt A hold {2}, so only alt B agrees.
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, key, events ({ { 0x10, { 1 } } }), Side::right)), "121/10/0");
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, key, events ({ { 0x10, { 5 } } }), Side::right)), "alt A");
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, key, events ({ { 0x11, { 6 } } }), Side::right)), "alt B");
    // Events the candidate lacks do not count against it.
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, key, events ({ { 0x10, { 5 } }, { 0x99, { 1 } } }), Side::right)),
               "alt A");
    // The left set is compared for the left side.
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, key, events ({ { 0x10, { 9 } } }), Side::left)), "alt B");
    // No candidate agrees: the nearest Preset voice.
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, key, events ({ { 0x10, { 7 } } }), Side::right)), "121/10/0");
    // Data of another length is not equal.
    EXPECT_EQ (nameOf (DeviceVoiceTable::findVoice (lists, key, events ({ { 0x10, { 5, 0 } } }), Side::right)),
               "121/10/0");
}

// --- load and the device name -------------------------------------------------------------

TEST (DeviceVoiceTable, LoadsTheListsAndLooksUpVoices)
{
    // smallSet comes from the vtb builders; the counts below are what that set yields.
    const auto set = smallSet();
    DeviceVoiceTable table;
    EXPECT_EQ (table.getDeviceName(), "Halvane");
    // The expansion info and names are empty, so the expansion list stays empty.
    ASSERT_TRUE (table.load (set.info, set.english, set.chinese, {}, {}));
    const auto lists = table.getLists();
    EXPECT_EQ (lists->presetCategories.size(), 2u);
    EXPECT_EQ (lists->gm2Categories.size(), 1u);
    EXPECT_EQ (lists->megaCategories.size(), 1u);
    EXPECT_TRUE (lists->expansionCategories.empty());
    EXPECT_EQ (nameOf (table.findVoices ({ 121, 10, 0 })), "Grand One");
    EXPECT_EQ (nameOf (table.findVoices ({ 121, 0, 1 })), "Bright Acoustic Piano"); // GM2 only
    // findPresetVoices does not reach the GM2 list, so a voice that findVoices finds through GM2
    // is absent here.
    EXPECT_EQ (nameOf (table.findPresetVoices ({ 121, 0, 1 })), "none");
    // Loading tables leaves the device name as it was.
    EXPECT_EQ (table.getDeviceName(), "Halvane");
}

TEST (DeviceVoiceTable, APresetVoiceAlsoInstalledAsExpansionVoice)
{
    const auto set = smallSet();
    const auto names = blockTable ("ExFileName", { block ({ "PresetShort", { "Pack" }, { { 1, 0 } }, { "Pack Grand" }, {} }) });
    const auto info = expansionInfo ({ record (0, 121, 10, 0) });
    DeviceVoiceTable table;
    ASSERT_TRUE (table.load (set.info, set.english, set.chinese, info, names));
    EXPECT_EQ (nameOf (table.findVoices ({ 121, 10, 0 })), "Grand One");
    // findVoices keeps the Preset voice for the key, while findVoice takes the expansion voice,
    // since it looks at expansion voices first.
    EXPECT_EQ (nameOf (table.findVoice ({ 121, 10, 0 }, {}, DeviceVoiceTable::SetupSide::right)), "Pack Grand");
}

TEST (DeviceVoiceTable, AFailedLoadChangesNothing)
{
    const auto set = smallSet();
    DeviceVoiceTable table;
    ASSERT_TRUE (table.load (set.info, set.english, set.chinese, {}, {}));
    table.setDeviceName ("Keyboard X");
    // Holds the current snapshot pointer; comparing it after the failed loads shows that no new
    // lists were published.
    const auto before = table.getLists();

    // A name table of nine blocks, which the loader rejects.
    const auto nine = blockTable ("VoiceName", smallNameBlocks (false, 9));
    EXPECT_FALSE (table.load (set.info, nine, set.chinese, {}, {}));
    // A bad expansion table that a category needs also fails the whole load.
    const auto packNames = blockTable ("ExFileName", { block ({ "PresetShort", { "Pack" }, { { 1, 0 } }, { "x" }, {} }) });
    EXPECT_FALSE (table.load (set.info, set.english, set.chinese, {}, packNames));

    EXPECT_EQ (table.getLists(), before);
    EXPECT_EQ (table.getLists()->presetCategories.size(), 2u);
    EXPECT_EQ (table.getDeviceName(), "Keyboard X");
}

TEST (DeviceVoiceTable, DeviceName)
{
    DeviceVoiceTable table;
    EXPECT_EQ (table.getDeviceName(), "Halvane");
    table.setDeviceName ("Arranger 9");
    EXPECT_EQ (table.getDeviceName(), "Arranger 9");
    table.setDeviceName ({});
    // An empty name is replaced by a fixed placeholder rather than stored.
    EXPECT_EQ (table.getDeviceName(), "Uninitialized-Device");
}

TEST (DeviceVoiceTable, AHeldSnapshotAndItsVoicesOutliveANewLoad)
{
    const auto set = smallSet();
    DeviceVoiceTable table;
    ASSERT_TRUE (table.load (set.info, set.english, set.chinese, {}, {}));
    // The snapshot and the voice are shared pointers, so they survive the later load and clear.
    const auto held = table.getLists();
    const auto voice = table.findVoices ({ 121, 10, 0 });

    auto blocks = smallNameBlocks (false);
    blocks[0] = block ({ "PresetFull", { "Only" }, { { 1, 0 } }, { "Renamed" }, {} });
    ASSERT_TRUE (table.load (set.info, blockTable ("VoiceName", blocks), set.chinese, {}, {}));
    // clear publishes empty lists rather than null, so getLists can still be dereferenced
    // afterwards.
    table.clear();

    EXPECT_EQ (held->presetCategories.size(), 2u);
    EXPECT_EQ (held->presetCategories[0].voices[0], voice);
    EXPECT_EQ (voice->names.englishFull, "Grand One");
    EXPECT_TRUE (table.getLists()->presetCategories.empty());
}

// A worker loads tables and sets names while this thread reads: every read sees
// either the old or the new lists whole and one of the names that were set. (The
// sanitizer build catches a read of freed lists; a thread sanitizer run, the race.)
TEST (DeviceVoiceTable, ReadersAndAWriterOnAnotherThread)
{
    const auto set = smallSet();
    auto blocks = smallNameBlocks (false);
    blocks[0] = block ({ "PresetFull", { "Only" }, { { 1, 0 } }, { "Other" }, {} });
    const auto otherEnglish = blockTable ("VoiceName", blocks);

    DeviceVoiceTable table;
    std::atomic<bool> done { false };
    // The writer alternates 300 times between two English tables and two names.
    std::thread writer ([&] {
        for (int i = 0; i < 300; ++i)
        {
            table.load (set.info, (i % 2) ? otherEnglish : set.english, set.chinese, {}, {});
            table.setDeviceName ((i % 2) ? juce::String ("Keyboard A") : juce::String ("Keyboard B Long Name"));
        }
        done = true;
    });

    int reads = 0;
    // Keeps reading until the writer is done and at least 100 reads have run, so the reads overlap
    // the writes and a quick writer still leaves checks.
    while (! done || reads < 100)
    {
        const auto lists = table.getLists();
        // A count of 0 is possible before the first load publishes. One category must hold one
        // voice and two must hold three, which would fail if a read saw lists mid-build.
        const auto count = lists->presetCategories.size();
        EXPECT_TRUE (count == 0 || count == 1 || count == 2);
        size_t voices = 0;
        for (const auto& c : lists->presetCategories)
            voices += c.voices.size();
        EXPECT_EQ (voices, count == 2 ? 3u : count);
        // Read separately from the lists; it must be the default name or one of the two names the
        // writer sets.
        const auto name = table.getDeviceName();
        EXPECT_TRUE (name == "Halvane" || name == "Keyboard A" || name == "Keyboard B Long Name");
        const auto v = table.findVoices ({ 121, 10, 0 });
        EXPECT_TRUE (count == 0 || v != nullptr);
        ++reads;
    }
    writer.join();
}

TEST (DeviceVoiceTable, TheInstanceIsMadeOnFirstUseAndDeleted)
{
    // Deleting first discards any instance other tests left, so getInstance must create a fresh
    // one with the default name; deleting again at the end leaves none behind.
    DeviceVoiceTable::deleteInstance();
    auto* table = DeviceVoiceTable::getInstance();
    EXPECT_EQ (table, DeviceVoiceTable::getInstance());
    EXPECT_EQ (table->getDeviceName(), "Halvane");
    EXPECT_NE (table->getLists(), nullptr);
    DeviceVoiceTable::deleteInstance();
}

// --- Names in the interface language ---------------------------------------------------------

class DisplayNames : public ::testing::TestWithParam<int>
{
};

// Indexes 0 to 9 run; only 2 picks the Chinese names of the set and the category, and every other
// index picks English.
TEST_P (DisplayNames, ChineseForIndexTwoOnly)
{
    const VoiceNameSet set { "English Full", "Eng Short", juce::String::fromUTF8 ("中文全名"),
                             juce::String::fromUTF8 ("中文") };
    VoiceNameRecord category;
    category.englishName = "Piano";
    category.chineseName = juce::String::fromUTF8 ("钢琴");
    const bool chinese = GetParam() == 2;
    EXPECT_EQ (VoiceListName::displayName (set, GetParam()), chinese ? set.chineseFull : set.englishFull);
    EXPECT_EQ (voiceDisplayName (set, GetParam()), chinese ? set.chineseShort : set.englishShort);
    EXPECT_EQ (category.displayName (GetParam()), chinese ? category.chineseName : category.englishName);
}

INSTANTIATE_TEST_SUITE_P (Languages, DisplayNames, ::testing::Range (0, 10));

TEST (DisplayNames, FollowTheLanguageManager)
{
    // The manager is shared with other tests, so the previous language is restored at the end.
    auto* manager = LanguageManager::getInstance();
    const auto previous = manager->getLanguage();
    const VoiceNameSet set { "Full", "Short", juce::String::fromUTF8 ("全名"), juce::String::fromUTF8 ("短") };

    // The overloads without an index read the language from LanguageManager.
    manager->setLanguage (2);
    EXPECT_EQ (VoiceListName::displayName (set), set.chineseFull);
    EXPECT_EQ (voiceDisplayName (set), set.chineseShort);
    manager->setLanguage (1);
    EXPECT_EQ (VoiceListName::displayName (set), "Full");
    EXPECT_EQ (voiceDisplayName (set), "Short");
    manager->setLanguage (previous);
}
