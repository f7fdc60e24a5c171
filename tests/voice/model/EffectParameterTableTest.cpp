// The definition-text grammar on hand-made lines, value-list lookups and the
// shown/MIDI conversions.
#include "voice/model/EffectParameterTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
using Lines = std::vector<std::string>;

// Takes the left list by value and appends into that copy, so chained sums such as gainList +
// cutoffList + ... leave the shared constant lists unchanged.
Lines operator+ (Lines a, const Lines& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// A small, complete text: two value lists, an insertion kind with one type and a
// channel kind with one type.
const Lines gainList = {
    "[Effect ParaValList_Gain]",
    "Info=dB\t1\t64",
    "ValueMidiArray=40,52,64,76,88",
    "ValueTextArray=-24,-12,0,12,24",
};
// Scale 0.10 with offset 0 shows MIDI 100 as 100 / 0.1 - 0 = 1000. With no ValueTextArray here,
// each item's text falls back to its value text, such as "1000Hz".
const Lines cutoffList = {
    "[Effect ParaValList_Cutoff]",
    "Info=Hz\t0.10\t0",
    "ValueMidiArray=0,100,200,300",
};
// Parameter lines read key=number, value-list name, minimum, maximum, enable flag, then names.
// Gain's -12..12 covers the Gain list's shown values -24,-12,0,12,24 at indices 1..3. Cut's
// 1000..3000 covers the Cutoff list's 0,1000,2000,3000 at indices 1..3. The second preset has no
// DEFAULT_PARAS_VAL line.
const Lines insertKind = {
    "[Insert Effect]",
    "Bypass=0\tBypass\t直通",
    "Filter=4\tFilter\t滤波",
    "[Insert Effect ParaOfType_Filter]",
    "Gain=3\tGain\t-12\t12\t1\tGain\t增益",
    "Cut=5\tCutoff\t1000\t3000\t0\tCut",
    "[Insert Effect PresetOfType_Filter]",
    "SUB_TYPE_NB=2\tSoft\t柔和",
    "DEFAULT_PARAS_VAL=3\t2100",
    "SUB_TYPE_NB=7\tPlain",
};
// Low spans -24..24, so it covers every Gain item, indices 0..4.
const Lines channelKind = {
    "[Channel Effect]",
    "EQ=0\tEQ",
    "[Channel Effect ParaOfType_EQ]",
    "Low=2\tGain\t-24\t24\t1\tLow",
};

// Value lists come before the kinds that name them; the malformed-list cases put a bad list in
// front of this text.
Lines goodText()
{
    return gainList + cutoffList + insertKind + channelKind;
}

// Linear search by list name, giving nullptr when absent, so callers assert non-null before
// dereferencing.
const EffectParamValsInfo* listNamed (const EffectParameterTable& table, const std::string& name)
{
    for (const auto& list : table.valueLists)
        if (list->name == name)
            return list.get();
    return nullptr;
}

std::vector<int> midiValuesOf (const EffectParamValsInfo& list)
{
    std::vector<int> values;
    for (const auto& item : list.items)
        values.push_back (item.midiValue);
    return values;
}

// Only midiValue is set on each item, so the lookup cases depend on MIDI values alone.
std::vector<EffectValueItem> itemsWith (std::initializer_list<int> midiValues)
{
    std::vector<EffectValueItem> items;
    for (int value : midiValues)
    {
        EffectValueItem item;
        item.midiValue = value;
        items.push_back (item);
    }
    return items;
}
} // namespace

TEST (EffectParameterTableLoad, ReadsValueListsTypesParametersAndPresets)
{
    EffectParameterTable table;
    ASSERT_TRUE (loadEffectParameterTable (table, goodText()));

    // Section names lose their "ParaValList_" prefix, so the lists are found as "Gain" and
    // "Cutoff".
    ASSERT_EQ (table.valueLists.size(), 2u);
    const auto* gain = listNamed (table, "Gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_TRUE (gain->loaded);
    EXPECT_EQ (gain->unit, "dB");
    EXPECT_FLOAT_EQ (gain->scale, 1.0f);
    EXPECT_EQ (gain->offset, 64);
    ASSERT_EQ (gain->items.size(), 5u);
    EXPECT_EQ (gain->items[0].midiValue, 40);
    // The shown value is MIDI / scale - offset: 40 / 1 - 64 = -24. The value text appends the
    // unit, and text comes from ValueTextArray.
    EXPECT_FLOAT_EQ (gain->items[0].shownValue, -24.0f);
    EXPECT_EQ (gain->items[0].valueText, "-24dB");
    EXPECT_EQ (gain->items[0].text, "-24");

    // Without display texts the value text is shown.
    const auto* cutoff = listNamed (table, "Cutoff");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_FLOAT_EQ (cutoff->items[1].shownValue, 1000.0f);
    EXPECT_EQ (cutoff->items[1].valueText, "1000Hz");
    EXPECT_EQ (cutoff->items[1].text, "1000Hz");

    // Types keep the order of their lines, so Bypass is at index 0 and Filter at index 1.
    ASSERT_EQ (table.insertEffects.size(), 2u);
    const auto& filter = *table.insertEffects[1];
    EXPECT_EQ (filter.key, "Filter");
    EXPECT_EQ (filter.number, 4);
    EXPECT_EQ (filter.names, (std::vector<std::string> { "Filter", "滤波" }));
    ASSERT_EQ (filter.parameters.size(), 2u);
    const auto& gainParameter = filter.parameters[0];
    EXPECT_EQ (gainParameter.key, "Gain");
    EXPECT_EQ (gainParameter.number, 3);
    // The parameter points at the very list object held in table.valueLists, not at a copy.
    EXPECT_EQ (gainParameter.valueList.get(), gain);
    EXPECT_TRUE (gainParameter.enabled);
    EXPECT_EQ (gainParameter.minIndex, 1);
    EXPECT_EQ (gainParameter.maxIndex, 3);
    EXPECT_EQ (gainParameter.names, (std::vector<std::string> { "Gain", "增益" }));
    const auto& cutParameter = filter.parameters[1];
    // An enable field of 0 only clears enabled; the index range is still worked out from the list.
    EXPECT_FALSE (cutParameter.enabled);
    EXPECT_EQ (cutParameter.minIndex, 1);
    EXPECT_EQ (cutParameter.maxIndex, 3);

    ASSERT_EQ (filter.subTypes.size(), 2u);
    EXPECT_EQ (filter.subTypes[0].number, 2);
    EXPECT_EQ (filter.subTypes[0].names, (std::vector<std::string> { "Soft", "柔和" }));
    // Defaults are the tab-separated fields after DEFAULT_PARAS_VAL, one per parameter in
    // parameter order.
    EXPECT_EQ (filter.subTypes[0].defaultValues, (std::vector<float> { 3.0f, 2100.0f }));
    // 3 dB is nearest to 0 dB (index 2); 2100 Hz (MIDI 210) is nearest to 200.
    EXPECT_EQ (filter.subTypes[0].defaultIndices, (std::vector<int32_t> { 2, 2 }));
    // A preset without defaults keeps the parameters' minimums.
    EXPECT_EQ (filter.subTypes[1].defaultValues, (std::vector<float> { -12.0f, 1000.0f }));
    // Each index is the parameter's minIndex, which is 1 for both Gain and Cut.
    EXPECT_EQ (filter.subTypes[1].defaultIndices, (std::vector<int32_t> { 1, 1 }));

    // Bypass has no ParaOfType or PresetOfType section, so it loads with no parameters and no
    // presets.
    EXPECT_TRUE (table.insertEffects[0]->parameters.empty());
    EXPECT_TRUE (table.insertEffects[0]->subTypes.empty());
    ASSERT_EQ (table.channelEffects.size(), 1u);
    EXPECT_EQ (table.channelEffects[0]->parameters[0].maxIndex, 4);
    EXPECT_TRUE (table.multiEffects.empty());
    EXPECT_TRUE (table.reverbEffects.empty());
    EXPECT_TRUE (table.chorusEffects.empty());
}

TEST (EffectParameterTableLoad, InfoWithLeadingTabGivesAnEmptyUnit)
{
    EffectParameterTable table;
    // An Info value that begins with a tab yields an empty unit, so value texts carry no suffix.
    ASSERT_TRUE (loadEffectParameterTable (table, { "[Effect ParaValList_Plain]", "Info=\t1\t0", "ValueMidiArray=0,1" }));
    const auto* list = listNamed (table, "Plain");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->unit, "");
    EXPECT_FLOAT_EQ (list->scale, 1.0f);
    EXPECT_EQ (list->offset, 0);
    EXPECT_EQ (list->items[1].valueText, "1");
}

TEST (EffectParameterTableLoad, ListWithoutInfoHasScaleOneAndOffsetZero)
{
    EffectParameterTable table;
    // "0x10" reads as 16, " 5 " is trimmed to 5 and "12abc" stops at its digits to give 12. A
    // field with no leading number, as in the MidiValueNotANumber case, fails instead.
    ASSERT_TRUE (loadEffectParameterTable (table, { "[Effect ParaValList_Bare]", "ValueMidiArray=0x10, 5 ,12abc" }));
    const auto* list = listNamed (table, "Bare");
    ASSERT_NE (list, nullptr);
    EXPECT_FLOAT_EQ (list->scale, 1.0f);
    EXPECT_EQ (list->offset, 0);
    EXPECT_EQ (midiValuesOf (*list), (std::vector<int> { 16, 5, 12 }));
}

TEST (EffectParameterTableLoad, ValueListsAreOrderedByteByByte)
{
    EffectParameterTable table;
    // Sorting compares bytes, so the upper-case names "A" and "Z" come before the lower-case "b".
    ASSERT_TRUE (loadEffectParameterTable (table, { "[Effect ParaValList_b]", "ValueMidiArray=1", "[Effect ParaValList_Z]",
                                                    "ValueMidiArray=1", "[Effect ParaValList_A]", "ValueMidiArray=1" }));
    ASSERT_EQ (table.valueLists.size(), 3u);
    EXPECT_EQ (table.valueLists[0]->name, "A");
    EXPECT_EQ (table.valueLists[1]->name, "Z");
    EXPECT_EQ (table.valueLists[2]->name, "b");
}

// --- malformed value lists: false, and the table keeps what it held ---------------

struct BadListCase
{
    const char* what;
    Lines list;
};

class MalformedValueList : public ::testing::TestWithParam<BadListCase>
{
};

TEST_P (MalformedValueList, FailsAndLeavesTheTableUntouched)
{
    // A good load comes first, so the failed load can be checked against what the table already
    // held.
    EffectParameterTable table;
    ASSERT_TRUE (loadEffectParameterTable (table, goodText()));
    const auto listsBefore = table.valueLists;
    const auto insertBefore = table.insertEffects;

    EXPECT_FALSE (loadEffectParameterTable (table, GetParam().list + goodText()));
    // The lists and types are held by pointer, so equal vectors mean the same objects are still in
    // place, not reloaded copies.
    EXPECT_EQ (table.valueLists, listsBefore);
    EXPECT_EQ (table.insertEffects, insertBefore);
    EXPECT_EQ (table.channelEffects.size(), 1u);
}

// Builds "0,1,...,count-1"; for example, midiList (3) gives "0,1,2".
std::string midiList (int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + std::to_string (i);
    return text;
}

// Each bad list, named "Bad", goes in front of the good text, so the load fails even though good
// sections follow it. 4294967296 is one past the largest unsigned 32-bit value, and the text-count
// cases use 128 values with 127 texts, and 2 values with 3 texts.
const BadListCase badListCases[] = {
    { "NoMidiValues", { "[Effect ParaValList_Bad]", "Info=\t1\t0", "ValueTextArray=a,b" } },
    { "InfoWithTwoFields", { "[Effect ParaValList_Bad]", "Info=Hz\t1", "ValueMidiArray=0,1" } },
    { "ScaleNotANumber", { "[Effect ParaValList_Bad]", "Info=Hz\tfast\t0", "ValueMidiArray=0,1" } },
    { "OffsetNotANumber", { "[Effect ParaValList_Bad]", "Info=Hz\t1\tnone", "ValueMidiArray=0,1" } },
    { "MidiValueNotANumber", { "[Effect ParaValList_Bad]", "ValueMidiArray=0,abc,2" } },
    { "EmptyMidiValue", { "[Effect ParaValList_Bad]", "ValueMidiArray=0,,2" } },
    { "MidiValueBeyond32Bits", { "[Effect ParaValList_Bad]", "ValueMidiArray=0,4294967296" } },
    { "TextsFewerThanValues",
      { "[Effect ParaValList_Bad]", "ValueMidiArray=" + midiList (128), "ValueTextArray=" + midiList (127) } },
    { "TextsMoreThanValues", { "[Effect ParaValList_Bad]", "ValueMidiArray=0,1", "ValueTextArray=a,b,c" } },
};

// The case's what becomes the test name, so each one must be a distinct identifier.
INSTANTIATE_TEST_SUITE_P (Cases, MalformedValueList, ::testing::ValuesIn (badListCases),
                          [] (const auto& info) { return std::string (info.param.what); });

// --- malformed type, parameter or preset lines: only their kind is emptied -------

struct BadKindCase
{
    const char* what;
    Lines insertLines;  // replaces the insertion kind of the good text
};

class MalformedKindLine : public ::testing::TestWithParam<BadKindCase>
{
};

TEST_P (MalformedKindLine, EmptiesOnlyItsKind)
{
    EffectParameterTable table;
    // Here a bad insertion section still lets the load return true. Only the insertion kind ends
    // up empty, while the value lists and the channel kind load as usual.
    EXPECT_TRUE (loadEffectParameterTable (table, gainList + cutoffList + GetParam().insertLines + channelKind));
    EXPECT_TRUE (table.insertEffects.empty());
    EXPECT_EQ (table.valueLists.size(), 2u);
    ASSERT_EQ (table.channelEffects.size(), 1u);
    EXPECT_EQ (table.channelEffects[0]->parameters.size(), 1u);
}

// Builds an insertion kind with types Bypass and Filter, Filter's parameter lines, then a preset
// header followed by the given preset lines, which may be none.
Lines filterType (const Lines& parameters, const Lines& presets = {})
{
    return Lines { "[Insert Effect]", "Bypass=0\tBypass", "Filter=4\tFilter", "[Insert Effect ParaOfType_Filter]" }
           + parameters + Lines { "[Insert Effect PresetOfType_Filter]" } + presets;
}

// ParameterListMissing names "Volume", which no loaded list provides. ParameterRangeEmpty asks for
// -5..-1, where no Gain shown value falls. ParameterRangeReversed has a minimum above its maximum.
// DefaultsFewerThanParameters gives one default for two parameters.
const BadKindCase badKindCases[] = {
    { "TypeWithoutName", { "[Insert Effect]", "Bypass=0\tBypass", "Filter=4" } },
    { "TypeNumberNotANumber", { "[Insert Effect]", "Bypass=zero\tBypass" } },
    { "ParameterWithFiveFields", filterType ({ "Gain=3\tGain\t-12\t12\t1" }) },
    { "ParameterNumberNotANumber", filterType ({ "Gain=x\tGain\t-12\t12\t1\tGain" }) },
    { "ParameterListMissing", filterType ({ "Gain=3\tVolume\t-12\t12\t1\tGain" }) },
    { "ParameterMinimumNotANumber", filterType ({ "Gain=3\tGain\tlow\t12\t1\tGain" }) },
    { "ParameterEnableNotANumber", filterType ({ "Gain=3\tGain\t-12\t12\tyes\tGain" }) },
    { "ParameterRangeEmpty", filterType ({ "Gain=3\tGain\t-5\t-1\t1\tGain" }) },
    { "ParameterRangeReversed", filterType ({ "Gain=3\tGain\t12\t-12\t1\tGain" }) },
    { "SubTypeWithoutName", filterType ({ "Gain=3\tGain\t-12\t12\t1\tGain" }, { "SUB_TYPE_NB=2" }) },
    { "SubTypeNumberNotANumber", filterType ({ "Gain=3\tGain\t-12\t12\t1\tGain" }, { "SUB_TYPE_NB=two\tSoft" }) },
    { "DefaultsBeforeAnySubType",
      filterType ({ "Gain=3\tGain\t-12\t12\t1\tGain" }, { "DEFAULT_PARAS_VAL=3", "SUB_TYPE_NB=2\tSoft" }) },
    { "DefaultsFewerThanParameters",
      filterType ({ "Gain=3\tGain\t-12\t12\t1\tGain", "Cut=5\tCutoff\t1000\t3000\t1\tCut" },
                  { "SUB_TYPE_NB=2\tSoft", "DEFAULT_PARAS_VAL=3" }) },
    { "DefaultNotANumber", filterType ({ "Gain=3\tGain\t-12\t12\t1\tGain" }, { "SUB_TYPE_NB=2\tSoft", "DEFAULT_PARAS_VAL=loud" }) },
};

INSTANTIATE_TEST_SUITE_P (Cases, MalformedKindLine, ::testing::ValuesIn (badKindCases),
                          [] (const auto& info) { return std::string (info.param.what); });

TEST (EffectParameterTableLoad, SkipsCommentsUnknownKeysAndLinesWithoutASingleEquals)
{
    const Lines lines = {
        "; a comment [with brackets]",
        "",
        "[Effect ParaValList_Gain]",
        "Info=dB\t1\t64",
        "Colour=red",
        "ValueMidiArray=40,64,88",
        "ValueMidiArray",            // no "=": skipped
        "ValueMidiArray=1=2",        // a second "=": skipped
        "ValueMidiArray=",           // empty value: skipped
        "  ValueTextArray  =-24,0,24",  // key blanks are trimmed
        "[Insert Effect]",
        "No equals here",
        "Bypass=0\tBypass",
        "Other=1=2\tOther",
        "Empty=",
        "[Insert Effect ParaOfType_Bypass]",
        "Gain=3\tGain\t-24\t24\t1\tGain",
        "[Insert Effect PresetOfType_Bypass]",
        "SUB_TYPE_NB=1\tOne",
        "DEFAULT_PARAS_VAL=",        // empty: ignored, the preset keeps the minimum
        "Tempo=fast",                // unknown preset key: ignored
        "[Insert Effect ParaOfType_Unknown]",
        "Gain=3\tNoSuchList\t0\t1\t1\tGain",  // a section of no type: never read
    };
    EffectParameterTable table;
    ASSERT_TRUE (loadEffectParameterTable (table, lines));
    const auto* gain = listNamed (table, "Gain");
    ASSERT_NE (gain, nullptr);
    // Only the first ValueMidiArray counts. The "ValueMidiArray" line has no "=",
    // "ValueMidiArray=1=2" has two, and "ValueMidiArray=" is empty, so all three are skipped.
    EXPECT_EQ (midiValuesOf (*gain), (std::vector<int> { 40, 64, 88 }));
    // The text comes from the ValueTextArray line whose padded key was trimmed to match.
    EXPECT_EQ (gain->items[2].text, "24");
    // "Other=1=2" and "Empty=" are skipped like the value-list lines, so Bypass is the only type.
    ASSERT_EQ (table.insertEffects.size(), 1u);
    const auto& bypass = *table.insertEffects[0];
    EXPECT_EQ (bypass.key, "Bypass");
    ASSERT_EQ (bypass.parameters.size(), 1u);
    ASSERT_EQ (bypass.subTypes.size(), 1u);
    // Gain spans -24..24 over shown values -24,0,24, so minIndex is 0, and a preset with an empty
    // default line keeps -24 at index 0.
    EXPECT_EQ (bypass.subTypes[0].defaultValues, (std::vector<float> { -24.0f }));
    EXPECT_EQ (bypass.subTypes[0].defaultIndices, (std::vector<int32_t> { 0 }));
}

TEST (EffectParameterTableLoad, DefaultsAreLimitedToTheParameterRange)
{
    EffectParameterTable table;
    ASSERT_TRUE (loadEffectParameterTable (
        table, gainList + filterType ({ "Gain=3\tGain\t-12\t12\t1\tGain" }, { "SUB_TYPE_NB=1\tLoud", "DEFAULT_PARAS_VAL=40",
                                                                              "SUB_TYPE_NB=2\tQuiet", "DEFAULT_PARAS_VAL=-40" })));
    ASSERT_EQ (table.insertEffects.size(), 2u);
    const auto& filter = *table.insertEffects[1];
    // Gain -12..12 on the five-item Gain list covers indices 1..3.
    EXPECT_EQ (filter.parameters[0].minIndex, 1);
    EXPECT_EQ (filter.parameters[0].maxIndex, 3);
    // The default 40 lies above the top shown value 12, so its index is limited to maxIndex 3. The
    // stored default value stays 40, and -40 is limited to minIndex 1.
    EXPECT_EQ (filter.subTypes[0].defaultIndices[0], 3);
    EXPECT_FLOAT_EQ (filter.subTypes[0].defaultValues[0], 40.0f);
    EXPECT_EQ (filter.subTypes[1].defaultIndices[0], 1);
}

TEST (EffectParameterTableLoad, BeatListRangesByIndex)
{
    // MIDI 0, 100, ..., 2900 shown as 0 to 29.
    std::string midi;
    for (int i = 0; i < 30; ++i)
        midi += (i > 0 ? "," : "") + std::to_string (i * 100);
    // Scale 100 shows MIDI 0..2900 as 0..29. Type A gives the list the bounds 0.10..30 and type B
    // gives 0..29. The assertions show A starting at index 1 and B at index 0, with both ending at
    // the last index, 29.
    const Lines lines = { "[Effect ParaValList_LFOFreqBeat]", "Info=Hz\t100\t0", "ValueMidiArray=" + midi,
                          "[Insert Effect]",                  "A=1\tA",          "B=2\tB",
                          "[Insert Effect ParaOfType_A]",     "F=3\tLFOFreqBeat\t0.10\t30\t1\tF",
                          "[Insert Effect ParaOfType_B]",     "F=3\tLFOFreqBeat\t0\t29\t1\tF" };
    EffectParameterTable table;
    ASSERT_TRUE (loadEffectParameterTable (table, lines));
    ASSERT_EQ (table.insertEffects.size(), 2u);
    EXPECT_EQ (table.insertEffects[0]->parameters[0].minIndex, 1);
    EXPECT_EQ (table.insertEffects[0]->parameters[0].maxIndex, 29);
    EXPECT_EQ (table.insertEffects[1]->parameters[0].minIndex, 0);
    EXPECT_EQ (table.insertEffects[1]->parameters[0].maxIndex, 29);
}

TEST (EffectParameterTableLoad, EmptyTextGivesAnEmptyTable)
{
    EffectParameterTable table;
    ASSERT_TRUE (loadEffectParameterTable (table, goodText()));
    // A successful load replaces earlier content, so loading no lines leaves every collection
    // empty.
    EXPECT_TRUE (loadEffectParameterTable (table, {}));
    EXPECT_TRUE (table.valueLists.empty());
    EXPECT_TRUE (table.insertEffects.empty());
}

// --- findValueListIndex ------------------------------------------------------------

struct IndexCase
{
    const char* what;
    std::vector<EffectValueItem> items;
    int value;
    bool exactOnly;
    int expected;
};

class FindValueListIndex : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P (FindValueListIndex, FindsExactOrNearest)
{
    const auto& c = GetParam();
    // The lookup returns the index of an exact match, or -1 when exactOnly is set and there is
    // none. Otherwise it returns the nearest index, with -1 for an empty list.
    EXPECT_EQ (findValueListIndex (c.value, c.exactOnly, c.items), c.expected);
}

// For ties, 45 is 5 from both 40 and 50, and the earlier index wins in either order. In
// ExactAfterNearer, 9 and 11 come first at distance 1, but the exact 10 at index 2 wins. In
// Unsorted, 55 is 55 from 0, 45 from 100 and 5 from 60, so index 2 wins. In the extreme cases,
// INT_MAX - 1 minus INT_MIN exceeds int, and the expected index 1 shows the distance is compared
// without overflowing.
const IndexCase indexCases[] = {
    { "EmptyNearest", {}, 5, false, -1 },
    { "EmptyExact", {}, 5, true, -1 },
    { "Exact", itemsWith ({ 40, 50, 60 }), 50, true, 1 },
    { "ExactWhenNearestAllowed", itemsWith ({ 40, 50, 60 }), 60, false, 2 },
    { "NearestBelow", itemsWith ({ 40, 50 }), 44, false, 0 },
    { "NearestAbove", itemsWith ({ 40, 50 }), 47, false, 1 },
    { "TieFirstWins", itemsWith ({ 40, 50 }), 45, false, 0 },
    { "TieFirstWinsInAnyOrder", itemsWith ({ 50, 40 }), 45, false, 0 },
    { "ExactOnlyMisses", itemsWith ({ 40, 50 }), 45, true, -1 },
    { "DuplicateFirstWins", itemsWith ({ 1, 1, 2 }), 1, true, 0 },
    { "ExactAfterNearer", itemsWith ({ 9, 11, 10 }), 10, false, 2 },
    { "BelowAll", itemsWith ({ 10, 20 }), -100, false, 0 },
    { "AboveAll", itemsWith ({ 10, 20 }), 1000, false, 1 },
    { "Negative", itemsWith ({ -64, 0, 64 }), -40, false, 0 },
    { "Unsorted", itemsWith ({ 100, 0, 60 }), 55, false, 2 },
    { "ExtremeValuesDoNotOverflow", itemsWith ({ INT_MIN, INT_MAX }), INT_MAX - 1, false, 1 },
    { "ExtremeValuesDoNotOverflowLow", itemsWith ({ INT_MAX, INT_MIN }), INT_MIN + 1, false, 1 },
};

INSTANTIATE_TEST_SUITE_P (Cases, FindValueListIndex, ::testing::ValuesIn (indexCases),
                          [] (const auto& info) { return std::string (info.param.what); });

// --- conversions -------------------------------------------------------------------

struct ShowToMidiCase
{
    const char* what;
    int32_t offset;
    float shown;
    float scale;
    int32_t expected;
};

class EffectShowToMidi : public ::testing::TestWithParam<ShowToMidiCase>
{
};

TEST_P (EffectShowToMidi, ScalesAndTruncatesTowardsZero)
{
    const auto& c = GetParam();
    // The raw form and the list form must agree, since the list form uses the list's offset and
    // scale.
    EXPECT_EQ (effectShowToMidiRaw (c.offset, c.shown, c.scale), c.expected);
    EffectParamValsInfo list;
    list.offset = c.offset;
    list.scale = c.scale;
    EXPECT_EQ (effectShowToMidi (c.shown, list), c.expected);
}

// Offset works as (-24 + 64) * 1 = 40, and TenthScale as 1000 * 0.1 = 100. Truncation is toward
// zero: 10.001 * 100 gives 1000 and -2.9 gives -2. Results beyond int32 saturate at its limits,
// and NaN gives 0.
const ShowToMidiCase showToMidiCases[] = {
    { "Offset", 64, -24.0f, 1.0f, 40 },
    { "TenthScale", 0, 1000.0f, 0.1f, 100 },
    { "TenthScaleTop", 0, 30000.0f, 0.1f, 3000 },
    { "Hundredths", 0, 0.10f, 100.0f, 10 },
    { "Fraction", 0, 375.2f, 10.0f, 3752 },
    // Shown values without an exact binary form still reach their own step.
    { "InexactHundredths", 0, 0.59f, 100.0f, 59 },
    { "InexactHundredthsAgain", 0, 1.18f, 100.0f, 118 },
    { "InexactTenths", 0, 2.61f, 100.0f, 261 },
    { "InexactLarge", 0, 313.9f, 10.0f, 3139 },
    { "TruncatesPositive", 0, 2.9f, 1.0f, 2 },
    { "TruncatesSmallFraction", 0, 10.001f, 100.0f, 1000 },
    { "TruncatesNegativeTowardsZero", 0, -2.9f, 1.0f, -2 },
    { "BeyondRangeHigh", 0, 3.0e9f, 1.0f, INT32_MAX },
    { "BeyondRangeLow", 0, -3.0e9f, 1.0f, INT32_MIN },
    { "NotANumber", 0, std::nanf (""), 1.0f, 0 },
};

INSTANTIATE_TEST_SUITE_P (Cases, EffectShowToMidi, ::testing::ValuesIn (showToMidiCases),
                          [] (const auto& info) { return std::string (info.param.what); });

TEST (EffectMidiToShow, DividesByScaleAndSubtractsOffset)
{
    // MIDI / scale - offset: 40 / 1 - 64 = -24, 34 / 100 = 0.34 and 0 / 1 - 180 = -180, the
    // inverse of the shown-to-MIDI scaling.
    EXPECT_FLOAT_EQ (effectMidiToShow (40, 64, 1.0f), -24.0f);
    EXPECT_FLOAT_EQ (effectMidiToShow (100, 0, 0.1f), 1000.0f);
    EXPECT_FLOAT_EQ (effectMidiToShow (34, 0, 100.0f), 0.34f);
    EXPECT_FLOAT_EQ (effectMidiToShow (0, 180, 1.0f), -180.0f);
}
