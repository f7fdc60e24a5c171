// The option lists behind the voice editor and the questions asked of them.
#include "voice/model/VoiceParameterDefinitions.h"

#include "shared/FileUtils.h"
#include "shared/LanguageManager.h"
#include "voice/model/VoiceManager.h"

#include "HalvaneResources.h"

#include <gtest/gtest.h>

namespace
{
// Definitions with the built-in effect table loaded, as at start-up.
const VoiceParameterDefinitions& loaded()
{
    // The lambda runs only on the first call, so every test here shares one definitions object
    // whose effect table is parsed from the embedded "effects_txt" resource; it is handed out as
    // const, so no test can change what the others read.
    static const auto definitions = [] {
        auto d = std::make_unique<VoiceParameterDefinitions>();
        int size = 0;
        // getNamedResource writes the byte count into size; the text is then split into lines,
        // because loadEffectParameterTable takes a line vector.
        const char* data = HalvaneResources::getNamedResource ("effects_txt", size);
        loadEffectParameterTable (d->effectTable, splitTextLines (data, (size_t) size));
        return d;
    }();
    return *definitions;
}

// Definitions whose channel-effect EQ type is made by hand.
std::unique_ptr<VoiceParameterDefinitions> withEqParameters (const std::vector<std::string>& parameterLines)
{
    // The minimal table defines a "Gain" value list with dB units and 52, 64, 76, a "Freq" list
    // with Hz units and 32, 300, 2000, and one channel effect type EQ_LH; it ends on that type's
    // parameter section header so the caller's lines, appended next, become its parameters.
    std::vector<std::string> lines = { "[Effect ParaValList_Gain]", "Info=dB\t1\t64", "ValueMidiArray=52,64,76",
                                       "[Effect ParaValList_Freq]", "Info=Hz\t1\t0", "ValueMidiArray=32,300,2000",
                                       "[Channel Effect]",          "EQ_LH=0\tEQ_LH",
                                       "[Channel Effect ParaOfType_EQ_LH]" };
    lines.insert (lines.end(), parameterLines.begin(), parameterLines.end());
    auto definitions = std::make_unique<VoiceParameterDefinitions>();
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros cannot sit in a function that
    // returns a value; a failed load is reported and the test carries on with what was built.
    EXPECT_TRUE (loadEffectParameterTable (definitions->effectTable, lines));
    // Exactly one channel effect is expected, the EQ_LH entry listed under [Channel Effect].
    EXPECT_EQ (definitions->effectTable.channelEffects.size(), 1u);
    return definitions;
}

std::vector<int> midiValuesOf (const std::vector<EffectValueItem>& items)
{
    std::vector<int> values;
    for (const auto& item : items)
        values.push_back (item.midiValue);
    return values;
}

std::vector<std::string> textsOf (const std::vector<EffectValueItem>& items)
{
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back (item.text);
    return texts;
}

// Builds items in the given order from value and text pairs, so effectValueText can be tested
// without the loaded table.
std::vector<EffectValueItem> itemsWith (std::initializer_list<std::pair<int, const char*>> pairs)
{
    std::vector<EffectValueItem> items;
    for (const auto& [value, text] : pairs)
    {
        EffectValueItem item;
        item.midiValue = value;
        item.text = text;
        items.push_back (item);
    }
    return items;
}
} // namespace

// --- the fixed lists ---------------------------------------------------------------

struct ListCase
{
    const char* what;
    std::vector<EffectValueItem> VoiceParameterDefinitions::*member;
    size_t count;
    int firstValue;
    const char* firstText;
    int lastValue;
    const char* lastText;
};

class FixedList : public ::testing::TestWithParam<ListCase>
{
};

TEST_P (FixedList, HasItsItems)
{
    const auto& c = GetParam();
    const auto& items = loaded().*c.member;
    ASSERT_EQ (items.size(), c.count);
    EXPECT_EQ (items.front().midiValue, c.firstValue);
    EXPECT_EQ (items.front().text, c.firstText);
    EXPECT_EQ (items.back().midiValue, c.lastValue);
    EXPECT_EQ (items.back().text, c.lastText);
    // Only the size of each step is checked, so both ascending lists and valuesReversed127, which
    // runs 127, 126 and so on down to 0, pass.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_EQ (std::abs (items[i].midiValue - items[i - 1].midiValue), 1) << "the values step by one";
}

// For valuesCentered64 the text is the value minus 64: value 0 shows "-64" and value 127 shows
// "63".
const ListCase listCases[] = {
    { "Values0To127", &VoiceParameterDefinitions::values0To127, 128, 0, "0", 127, "127" },
    { "ValuesCentered64", &VoiceParameterDefinitions::valuesCentered64, 128, 0, "-64", 127, "63" },
    { "ValuesReversed127", &VoiceParameterDefinitions::valuesReversed127, 128, 127, "0", 0, "127" },
    { "Values1To12", &VoiceParameterDefinitions::values1To12, 12, 1, "1", 12, "12" },
    { "Values64To127", &VoiceParameterDefinitions::values64To127, 64, 64, "64", 127, "127" },
    { "PlayModes", &VoiceParameterDefinitions::playModes, 5, 0, "PlayMode_Poly", 4, "PlayMode_Mono_Legato" },
    { "ValuesMinus2To2", &VoiceParameterDefinitions::valuesMinus2To2, 5, -2, "-2", 2, "2" },
    { "ModulationTypes", &VoiceParameterDefinitions::modulationTypes, 2, 0, "ModulationType_Amplitude", 1,
      "ModulationType_Pitch" },
    { "ArpeggioDirections", &VoiceParameterDefinitions::arpeggioDirections, 6, 0, "Up", 5, "Random" },
};

// The name generator turns each case's what field into the test name, so those fields must be
// unique and use only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P (Cases, FixedList, ::testing::ValuesIn (listCases),
                          [] (const auto& info) { return std::string (info.param.what); });

TEST (VoiceParameterDefinitions, KeyedListsInOrder)
{
    const auto& d = loaded();
    EXPECT_EQ (textsOf (d.playModes), (std::vector<std::string> { "PlayMode_Poly", "PlayMode_Poly_Portamento", "PlayMode_Mono",
                                                                  "PlayMode_Mono_Portamento", "PlayMode_Mono_Legato" }));
    EXPECT_EQ (textsOf (d.arpeggioDirections),
               (std::vector<std::string> { "Up", "Down", "Alt_1", "Alt_2", "AsPlayed", "Random" }));
    // Index 64 holds value 64, whose text is "0", the middle of the centred range.
    EXPECT_EQ (d.valuesCentered64[64].text, "0");
    // In the reversed list the text is 127 minus the value: an exact lookup of 0 gives "127" and
    // of 100 gives "27".
    EXPECT_EQ (effectValueText (d.valuesReversed127, true, 0), "127");
    EXPECT_EQ (effectValueText (d.valuesReversed127, true, 100), "27");
}

// Every text key of the lists and of the harmony presets is in every language table.
TEST (VoiceParameterDefinitions, EveryTranslationKeyIsInEveryLanguage)
{
    const auto& d = loaded();
    std::vector<std::string> keys;
    // Only the three lists whose texts are translation keys are gathered; the numeric lists show
    // their numbers as they are.
    for (const auto* list : { &d.playModes, &d.modulationTypes, &d.arpeggioDirections })
        for (const auto& item : *list)
            keys.push_back (item.text);
    for (const auto& group : d.harmonyTypes)
    {
        // Each harmony group adds its own key and one key per preset, so a new group or preset
        // must come with a table entry in every language.
        keys.push_back (harmonyTypeKey (*group));
        for (const auto& preset : group->presets)
            keys.push_back (harmonyPresetKey (preset));
    }
    // Languages are numbered from 1 through languageCount inclusive; the ASSERT stops this test at
    // the first language whose table resource is missing.
    for (int language = 1; language <= LanguageManager::languageCount; ++language)
    {
        int size = 0;
        const char* data = HalvaneResources::getNamedResource (LanguageManager::tableResourceName (language), size);
        ASSERT_NE (data, nullptr);
        const auto map = LanguageManager::tableMap (data, (size_t) size);
        for (const auto& key : keys)
            EXPECT_EQ (map.count (key), 1u) << key << " in table " << language;
    }
}

TEST (VoiceParameterDefinitions, TranslatedHarmonyNamesUseTheCurrentLanguage)
{
    // Group 1 is Echo; its key is "Harmony_Type_Echo" and its preset at index 1 has the key
    // "Harmony_Preset_Echo 6", with a space kept inside the key.
    const auto& group = *loaded().harmonyTypes[1];
    EXPECT_EQ (harmonyTypeKey (group), "Harmony_Type_Echo");
    EXPECT_EQ (harmonyPresetKey (group.presets[1]), "Harmony_Preset_Echo 6");
    auto* languages = LanguageManager::getInstance();
    EXPECT_EQ (translatedHarmonyTypeName (group), languages->translate ("Harmony_Type_Echo"));
    EXPECT_EQ (translatedHarmonyPresetName (group.presets[1]), languages->translate ("Harmony_Preset_Echo 6"));
    EXPECT_NE (translatedHarmonyPresetName (group.presets[1]), "unknown");
}

// --- harmony presets ---------------------------------------------------------------------

TEST (VoiceParameterDefinitions, HarmonyGroups)
{
    const auto& groups = loaded().harmonyTypes;
    // The four groups come in a fixed order. Harmony has 13 presets numbered 0 to 12 with no sub
    // number (-1), while the Trill preset at index 3 carries number 15 and sub number 32.
    ASSERT_EQ (groups.size(), 4u);
    EXPECT_EQ (groups[0]->name, "Harmony");
    EXPECT_EQ (groups[1]->name, "Echo");
    EXPECT_EQ (groups[2]->name, "Tremolo");
    EXPECT_EQ (groups[3]->name, "Trill");
    EXPECT_EQ (groups[0]->presets.size(), 13u);
    EXPECT_EQ (groups[0]->presets[12].name, "Strum");
    EXPECT_EQ (groups[0]->presets[12].number, 12);
    EXPECT_EQ (groups[0]->presets[12].subNumber, -1);
    EXPECT_EQ (groups[3]->presets[3].name, "Trill 32");
    EXPECT_EQ (groups[3]->presets[3].number, 15);
    EXPECT_EQ (groups[3]->presets[3].subNumber, 32);
}

struct HarmonyCase
{
    const char* what;
    int number;
    int subNumber;
    bool found;
    int group;
    int preset;
};

class FindHarmonyPreset : public ::testing::TestWithParam<HarmonyCase>
{
};

TEST_P (FindHarmonyPreset, FindsByNumberAndSubNumber)
{
    const auto& c = GetParam();
    // The -7 values show that findHarmonyPreset leaves both outputs untouched when it finds
    // nothing.
    int group = -7, preset = -7;
    EXPECT_EQ (loaded().findHarmonyPreset (c.number, c.subNumber, group, preset), c.found);
    EXPECT_EQ (group, c.found ? c.group : -7);
    EXPECT_EQ (preset, c.found ? c.preset : -7);
}

// Numbers 0 to 12 belong to the first group and match whatever the sub number is, so 5 with 7
// finds preset 5. Numbers 13, 14 and 15 select Echo, Tremolo and Trill and also need a sub number
// from that group: 13 with 6 finds Echo preset 1, while 13 with 5 and 15 with 4 find nothing. The
// group and preset columns are not read when found is false.
const HarmonyCase harmonyCases[] = {
    { "FirstGroupIgnoresSubNumber", 5, 7, true, 0, 5 },
    { "FirstGroupWithItsOwnSubNumber", 0, -1, true, 0, 0 },
    { "FirstGroupLast", 12, 99, true, 0, 12 },
    { "EchoNeedsSubNumber", 13, 5, false, 0, 0 },
    { "Echo6", 13, 6, true, 1, 1 },
    { "Tremolo32", 14, 32, true, 2, 3 },
    { "Trill12", 15, 12, true, 3, 0 },
    { "TrillWithEchoSubNumber", 15, 4, false, 0, 0 },
    { "UnknownNumber", 16, -1, false, 0, 0 },
    { "Negative", -1, -1, false, 0, 0 },
};

INSTANTIATE_TEST_SUITE_P (Cases, FindHarmonyPreset, ::testing::ValuesIn (harmonyCases),
                          [] (const auto& info) { return std::string (info.param.what); });

// --- cutoff -------------------------------------------------------------------------------

struct CutoffCase
{
    int value;
    int hertz;  // the frequency plus 0.5, truncated
};

class CutoffFrequency : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P (CutoffFrequency, FollowsTheArcSine)
{
    // Adding 0.5 before the int cast rounds the non-negative frequency to the nearest hertz.
    EXPECT_EQ ((int) (cutoffFrequency (GetParam().value) + 0.5), GetParam().hertz);
}

// Only the low 16 bits of the value count, read as unsigned: -1 becomes 65535 and gives 21972 Hz,
// and 65536 becomes 0 and gives 0 Hz. In between, for example, 16384 gives 3547 Hz.
const CutoffCase cutoffCases[] = {
    { 0, 0 }, { 256, 55 }, { 16384, 3547 }, { 32256, 7224 }, { 32767, 7350 },
    { 65535, 21972 },  // the top
    { -1, 21972 },     // read as the unsigned 16-bit 65535
    { 65536, 0 },      // only the low 16 bits count
};

// CutoffCase has no name field, so the cases are named by their index.
INSTANTIATE_TEST_SUITE_P (Cases, CutoffFrequency, ::testing::ValuesIn (cutoffCases),
                          [] (const auto& info) { return "Value" + std::to_string (info.index); });

TEST (VoiceParameterDefinitions, CutoffValues)
{
    const auto& items = loaded().cutoffValues;
    ASSERT_EQ (items.size(), 128u);
    // Items 0 to 126 step by 256 (j * 256), but the last item is 32767 instead of 127 * 256 =
    // 32512. Each text is the rounded frequency of its value, so 256 shows "55" and 16384 shows
    // "3547", the same as in the cutoff cases above.
    for (int j = 0; j < 127; ++j)
        EXPECT_EQ (items[(size_t) j].midiValue, j * 256);
    EXPECT_EQ (items[126].midiValue, 32256);
    EXPECT_EQ (items[127].midiValue, 32767);
    EXPECT_EQ (items[0].text, "0");
    EXPECT_EQ (items[1].text, "55");
    EXPECT_EQ (items[64].text, "3547");
    EXPECT_EQ (items[126].text, "7224");
    EXPECT_EQ (items[127].text, "7350");
}

// --- effect types ---------------------------------------------------------------------------

struct EffectTypeCase
{
    const char* what;
    int type;
    int subType;
    bool found;
    const char* typeKey;  // of the found type, or of the type whose parameters effectTypeList gives
    int subTypeIndex;
    size_t parameterCount;
};

class FindEffectType : public ::testing::TestWithParam<EffectTypeCase>
{
};

TEST_P (FindEffectType, FindsTheInsertionTypeAndItsParameters)
{
    const auto& c = GetParam();
    const auto& d = loaded();
    // The -7 sentinels let the else branch prove that a failed search writes neither index.
    int typeIndex = -7, subTypeIndex = -7;
    ASSERT_EQ (d.findEffectType (c.type, c.subType, typeIndex, subTypeIndex), c.found);
    if (c.found)
    {
        EXPECT_EQ (d.effectTable.insertEffects[(size_t) typeIndex]->key, c.typeKey);
        EXPECT_EQ (subTypeIndex, c.subTypeIndex);
    }
    else
    {
        EXPECT_EQ (typeIndex, -7);
        EXPECT_EQ (subTypeIndex, -7);
    }

    // effectTypeList is checked even for misses. When no type matches, it gives the parameters of
    // insert type 0, "Bypass", and the loop compares keys one by one against whichever type is
    // expected.
    const auto parameters = d.effectTypeList (c.type, c.subType);
    ASSERT_EQ (parameters.size(), c.parameterCount);
    const auto* type = c.found ? d.effectTable.insertEffects[(size_t) typeIndex].get() : d.effectTable.insertEffects[0].get();
    EXPECT_EQ (type->key, c.typeKey);
    for (size_t i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (parameters[i].key, type->parameters[i].key);
}

// Reverb sub type 22 sits at sub-type index 7. "ComparedAsBytes" shows that only the low 8 bits
// are compared: 260 & 0xFF is 4 and -253 & 0xFF is 3, which finds Reverb Hall 1. Type 18 with sub
// type 2 also skips ahead, from Auto Wah to Tempo Wah.
const EffectTypeCase effectTypeCases[] = {
    { "ReverbHall1", 4, 3, true, "Reverb", 0, 4 },
    { "ReverbRealPiano", 4, 22, true, "Reverb", 7, 4 },
    // "Tempo Delay" (5) lacks preset 4; the search goes on to "Pan Delay".
    { "PanDelayAfterTempoDelay", 5, 4, true, "Pan Delay", 0, 4 },
    { "TempoEcho", 5, 6, true, "Tempo Delay", 1, 3 },
    { "TempoWahAfterAutoWah", 18, 2, true, "Tempo Wah", 0, 5 },
    { "ComparedAsBytes", 4 + 256, 3 - 256, true, "Reverb", 0, 4 },
    { "Bypass", 0, 0, true, "Bypass", 0, 0 },
    { "UnknownTypeGivesFirstType", 99, 0, false, "Bypass", 0, 0 },
    { "UnknownSubTypeGivesFirstType", 4, 1, false, "Bypass", 0, 0 },
};

INSTANTIATE_TEST_SUITE_P (Cases, FindEffectType, ::testing::ValuesIn (effectTypeCases),
                          [] (const auto& info) { return std::string (info.param.what); });

TEST (VoiceParameterDefinitions, EffectKindListWithoutInsertionTypesIsEmpty)
{
    // Definitions built without a table have no insert types, so the search fails and
    // effectTypeList gives an empty list instead of falling back to a first type.
    VoiceParameterDefinitions d;
    int typeIndex = -7, subTypeIndex = -7;
    EXPECT_FALSE (d.findEffectType (0, 0, typeIndex, subTypeIndex));
    EXPECT_TRUE (d.effectTypeList (0, 0).empty());
    EXPECT_TRUE (d.effectTypeList (4, 3).empty());
}

// --- EQ parameters ------------------------------------------------------------------------

struct EqCase
{
    int index;
    const char* key;
    int value;
    int byte;
    int width;
    const char* unit;
};

class EqParameter : public ::testing::TestWithParam<EqCase>
{
};

TEST_P (EqParameter, StoresAndReadsItsField)
{
    const auto& c = GetParam();
    const auto& d = loaded();
    ASSERT_EQ (d.effectTable.channelEffects[0]->parameters[(size_t) c.index].key, c.key);

    // Every byte is filled with 0xEE, so the loop can show that only the target field changed.
    VoiceCommonBlock block;
    block.bytes.fill (0xEE);
    d.storeEqParameter (block, c.index, c.value);
    for (int i = 0; i < (int) block.bytes.size(); ++i)
    {
        if (i == c.byte)
            EXPECT_EQ (block.bytes[(size_t) i], c.value & 0xFF);
        else if (c.width == 2 && i == c.byte + 1)
            EXPECT_EQ (block.bytes[(size_t) i], (c.value >> 8) & 0xFF) << "little-endian";
        else
            EXPECT_EQ (block.bytes[(size_t) i], 0xEE) << "byte " << i << " unchanged";
    }
    // Reading gives back only the stored width: 0x12345 stored in two bytes reads as 0x2345, and
    // 0x1FF stored in one byte reads as 0xFF.
    EXPECT_EQ (d.eqParameterValue (block, c.index), c.width == 2 ? (c.value & 0xFFFF) : (c.value & 0xFF));
    EXPECT_EQ (d.effectParameterName (c.index), c.unit);
}

// In the loaded table LowGain is at byte 28, HighGain at 29, LowFreq at 30–31 and HighFreq at
// 32–33.
const EqCase eqCases[] = {
    { 0, "LowFreq", 2000, 30, 2, "Hz" },
    { 0, "LowFreq", 0x12345, 30, 2, "Hz" },  // the low 16 bits
    { 1, "LowGain", 76, 28, 1, "dB" },
    { 1, "LowGain", 0x1FF, 28, 1, "dB" },    // the low 8 bits
    { 2, "HighFreq", 1600, 32, 2, "Hz" },
    { 3, "HighGain", 52, 29, 1, "dB" },
};

INSTANTIATE_TEST_SUITE_P (Cases, EqParameter, ::testing::ValuesIn (eqCases),
                          [] (const auto& info) { return "Index" + std::to_string (info.index); });

TEST (VoiceParameterDefinitions, EqParameterOutsideTheEqTypeChangesNothing)
{
    const auto& d = loaded();
    VoiceCommonBlock block;
    block.bytes.fill (0x11);
    const auto before = block.bytes;
    // For indices -1, 4 and 100 the store changes nothing, the read gives -1 and the unit is an
    // empty string.
    for (int index : { -1, 4, 100 })
    {
        d.storeEqParameter (block, index, 0x7777);
        EXPECT_EQ (d.eqParameterValue (block, index), -1) << index;
        EXPECT_EQ (d.effectParameterName (index), "") << index;
    }
    EXPECT_EQ (block.bytes, before);

    // No effect table at all.
    VoiceParameterDefinitions empty;
    empty.storeEqParameter (block, 0, 5);
    EXPECT_EQ (block.bytes, before);
    EXPECT_EQ (empty.eqParameterValue (block, 0), -1);
    EXPECT_EQ (empty.effectParameterName (0), "");
}

TEST (VoiceParameterDefinitions, EqKeysMatchOnlyExactly)
{
    // "LowGainX" and "Low" only share a prefix with "LowGain", so indices 0 and 1 neither store
    // nor read anything. Index 0 still reports "dB", which shows the unit does not depend on the
    // key matching.
    auto d = withEqParameters ({ "LowGainX=3\tGain\t-12\t12\t1\tLow Gain X", "Low=4\tGain\t-12\t12\t1\tLow",
                                 "HighFreq=5\tFreq\t32\t2000\t1\tHigh Freq." });
    VoiceCommonBlock block;
    block.bytes.fill (0x22);
    const auto before = block.bytes;
    d->storeEqParameter (block, 0, 9);
    d->storeEqParameter (block, 1, 9);
    EXPECT_EQ (block.bytes, before);
    EXPECT_EQ (d->eqParameterValue (block, 0), -1);
    EXPECT_EQ (d->eqParameterValue (block, 1), -1);
    EXPECT_EQ (d->effectParameterName (0), "dB");

    d->storeEqParameter (block, 2, 300);
    // 300 is 0x012C, so byte 32 gets 0x2C and byte 33 gets 0x01.
    EXPECT_EQ (block.bytes[32], 300 & 0xFF);
    EXPECT_EQ (block.bytes[33], 300 >> 8);
    EXPECT_EQ (d->eqParameterValue (block, 2), 300);
    EXPECT_EQ (d->effectParameterName (2), "Hz");
}

// --- localized names and value texts ---------------------------------------------------------

TEST (VoiceParameterDefinitions, LocalizedNamesByLanguageIndex)
{
    const auto& d = loaded();
    // Insert type 1 is Reverb. Language 2 picks the second name, while 1, 8, and the out-of-range
    // 0 and 9 all give "Reverb"; preset and parameter names follow the same rule, with -3 also
    // falling back.
    const auto& reverb = *d.effectTable.insertEffects[1];
    ASSERT_EQ (reverb.key, "Reverb");
    EXPECT_EQ (localizedEffectTypeName (reverb, 1), "Reverb");
    EXPECT_EQ (localizedEffectTypeName (reverb, 2), "混响");
    EXPECT_EQ (localizedEffectTypeName (reverb, 8), "Reverb");
    EXPECT_EQ (localizedEffectTypeName (reverb, 0), "Reverb");
    EXPECT_EQ (localizedEffectTypeName (reverb, 9), "Reverb");
    EXPECT_EQ (localizedEffectPresetName (reverb.subTypes[0], 2), "大厅 1");
    EXPECT_EQ (localizedEffectPresetName (reverb.subTypes[0], 5), "Hall 1");
    EXPECT_EQ (localizedEffectParameterName (reverb.parameters[0], 1), "Time");
    EXPECT_EQ (localizedEffectParameterName (reverb.parameters[0], -3), "Time");
}

TEST (VoiceParameterDefinitions, LocalizedNameOfALineWithTwoNamesFallsBackToTheFirst)
{
    // This multi-effect line has only two names, so language 2 gets the second and languages 3 to
    // 8 fall back to the first. An EffectWithSub with no names gives an empty string.
    const auto& multi = *loaded().effectTable.multiEffects[1];
    ASSERT_EQ (multi.names.size(), 2u);
    EXPECT_EQ (localizedEffectTypeName (multi, 2), "混响");
    for (int language = 3; language <= 8; ++language)
    {
        EXPECT_EQ (localizedEffectTypeName (multi, language), "Reverb") << language;
        EXPECT_EQ (localizedEffectPresetName (multi.subTypes[0], language), "Hall 1") << language;
        EXPECT_EQ (localizedEffectParameterName (multi.parameters[0], language), "Time") << language;
    }
    EffectWithSub nameless;
    EXPECT_EQ (localizedEffectTypeName (nameless, 2), "");
}

TEST (VoiceParameterDefinitions, LocalizedNamesFollowTheInterfaceLanguage)
{
    const auto& reverb = *loaded().effectTable.insertEffects[1];
    // The overloads without a language argument use the LanguageManager's current language.
    const int language = LanguageManager::getInstance()->getLanguage();
    EXPECT_EQ (localizedEffectTypeName (reverb), localizedEffectTypeName (reverb, language));
    EXPECT_EQ (localizedEffectPresetName (reverb.subTypes[0]), localizedEffectPresetName (reverb.subTypes[0], language));
    EXPECT_EQ (localizedEffectParameterName (reverb.parameters[0]),
               localizedEffectParameterName (reverb.parameters[0], language));
}

struct ValueTextCase
{
    const char* what;
    bool exactOnly;
    int value;
    const char* expected;
};

class EffectValueText : public ::testing::TestWithParam<ValueTextCase>
{
};

TEST_P (EffectValueText, GivesTheTextOfTheFoundItem)
{
    const auto items = itemsWith ({ { 40, "low" }, { 50, "mid" }, { 60, "high" } });
    const auto& c = GetParam();
    EXPECT_EQ (effectValueText (items, c.exactOnly, c.value), c.expected);
}

// An exact lookup that misses gives "". A nearest lookup of 56 picks "high" (6 from 60, 6 nearer
// than to 50). 45 is 5 from both 40 and 50 and gives the earlier "low", and -5, below every item,
// also gives "low".
const ValueTextCase valueTextCases[] = {
    { "Exact", true, 50, "mid" },       { "ExactMiss", true, 51, "" },  { "Nearest", false, 56, "high" },
    { "NearestTie", false, 45, "low" }, { "Below", false, -5, "low" },
};

INSTANTIATE_TEST_SUITE_P (Cases, EffectValueText, ::testing::ValuesIn (valueTextCases),
                          [] (const auto& info) { return std::string (info.param.what); });

TEST (VoiceParameterDefinitions, EffectValueTextOfNoItemsIsEmpty)
{
    // With no items there is nothing to pick, so even a nearest lookup gives an empty text.
    EXPECT_EQ (effectValueText ({}, false, 3), "");
}

TEST (VoiceParameterDefinitions, OneInstanceUntilDeleted)
{
    // Deleting first means the getter builds a fresh instance here. That instance has the fixed
    // lists but no effect table, unlike loaded(). Two deletes in a row are allowed, the getter
    // builds a new instance afterwards, and the last delete leaves none behind for later tests.
    deleteVoiceParameterDefinitions();
    auto* first = getVoiceParameterDefinitions();
    EXPECT_EQ (getVoiceParameterDefinitions(), first);
    EXPECT_EQ (first->values0To127.size(), 128u);
    EXPECT_TRUE (first->effectTable.insertEffects.empty()) << "the effect table is loaded at start-up only";
    deleteVoiceParameterDefinitions();
    deleteVoiceParameterDefinitions();  // a second delete is harmless
    EXPECT_NE (getVoiceParameterDefinitions(), nullptr);
    deleteVoiceParameterDefinitions();
}
