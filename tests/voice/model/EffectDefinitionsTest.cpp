// The built-in effect definitions hold every value list, type, parameter, preset
// and default that the keyboard defines. The tables below list them as the
// keyboard gives them, independently of how the definition text is written.
#include "shared/FileUtils.h"
#include "voice/model/EffectParameterTable.h"

#include "HalvaneResources.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Kind names used as keys in the case tables; kindList maps each one to its list in the loaded
// table.
const char* const kChannel = "Channel Effect";
const char* const kInsert = "Insert Effect";
const char* const kMulti = "Multi Effect";
const char* const kReverb = "Global Reverb Effect";
const char* const kChorus = "Global Chorus Effect";

// The embedded definition text together with the table loaded from it; loaded keeps the loader's
// result, so a failed load can be told apart from an empty resource.
struct EmbeddedText
{
    std::string bytes;
    EffectParameterTable table;
    bool loaded = false;
};

// Loads once on first use: the static's lambda runs a single time, and every later call returns
// the same object.
const EmbeddedText& embedded()
{
    static const EmbeddedText text = [] {
        EmbeddedText result;
        int size = 0;
        const char* data = HalvaneResources::getNamedResource ("effects_txt", size);
        // A missing resource leaves bytes empty; the load still runs on no lines, and the first
        // text test then fails on the empty check.
        if (data != nullptr)
            result.bytes.assign (data, (size_t) size);
        // splitTextLines cuts the raw bytes into lines before the table is filled from them.
        result.loaded = loadEffectParameterTable (result.table, splitTextLines (result.bytes.data(), result.bytes.size()));
        return result;
    }();
    return text;
}

// The table that every inventory test reads.
const EffectParameterTable& table()
{
    return embedded().table;
}

// Any name not matched above falls through to the chorus list, so a misspelled kind reads as
// chorus.
const EffectKindList& kindList (const std::string& kind)
{
    const auto& t = table();
    if (kind == kChannel)
        return t.channelEffects;
    if (kind == kInsert)
        return t.insertEffects;
    if (kind == kMulti)
        return t.multiEffects;
    if (kind == kReverb)
        return t.reverbEffects;
    return t.chorusEffects;
}

// Returns the first type in the kind's list with that key, or null; callers assert on null before
// use.
const EffectWithSub* findType (const std::string& kind, const std::string& key)
{
    for (const auto& type : kindList (kind))
        if (type->key == key)
            return type.get();
    return nullptr;
}

// Value lists are found by name alone, whatever kind uses them.
const EffectParamValsInfo* findList (const std::string& name)
{
    for (const auto& list : table().valueLists)
        if (list->name == name)
            return list.get();
    return nullptr;
}

// A sub-type is found by its number, not its position, since the numbers skip: the insertion
// Reverb has 3, 4, 5, 7 and so on.
const EffectSubType* findSubType (const EffectWithSub& type, int number)
{
    for (const auto& subType : type.subTypes)
        if (subType.number == number)
            return &subType;
    return nullptr;
}

// --- value lists ------------------------------------------------------------------

struct ValueListCase
{
    const char* name;
    const char* unit;
    // scale and offset give each item's shown value as midiValue / scale - offset; with Gain's
    // scale 1 and offset 64, midi 40 shows -24 and 88 shows 24.
    float scale;
    int offset;
    // The item count; with firstMidi and lastMidi it pins the list's two ends, while the items
    // between are checked only against the formula.
    size_t count;
    int firstMidi;
    // The display text as the keyboard gives it, which need not follow the number: AMPLPFCutoff's
    // 1800 reads "18.00KHz" and its 0 reads "Thru".
    const char* firstText;
    int lastMidi;
    const char* lastText;
};

// Worked ends: CompressorRatio with scale 100 runs from 100/100 = 1.00 to 2000/100 = 20.00;
// HighFreq with scale 0.10 from 50/0.10 = 500 to 1600/0.10 = 16000; N180ToP180 with offset 180
// from 0 - 180 = -180 to 360 - 180 = 180.
const ValueListCase valueListCases[] = {
    { "0To512", "", 1, 0, 128, 0, "0", 512, "512" },
    { "AMPLPFCutoff", "Hz", 0.10, 0, 128, 0, "Thru", 1800, "18.00KHz" },
    { "AMPType", "", 1, 0, 4, 0, "None", 3, "Tube" },
    { "ChCmpAttack", "ms", 1, 0, 128, 1, "1", 680, "680" },
    { "ChCmpRelease", "ms", 1, 0, 128, 5, "5", 680, "680" },
    { "CompressorAttact", "ms", 1, 0, 128, 1, "1ms", 400, "400ms" },
    { "CompressorPregain", "", 1, 0, 25, 32, "-12dB", 512, "12dB" },
    { "CompressorRatio", "", 100, 0, 128, 100, "1.00", 2000, "20.00" },
    { "DelayTimeBeat", "ms", 10, 0, 30, 0, "1/64T", 290, "16'" },
    { "Gain", "dB", 1, 64, 49, 40, "-24", 88, "24" },
    { "HighFreq", "Hz", 0.10, 0, 128, 50, "500", 1600, "16000" },
    { "IFXReverbHPFCutoff", "Hz", 1, 0, 128, 0, "Thru", 8000, "8.00KHz" },
    { "IFXReverbLPFCutoff", "Hz", 0.10, 0, 128, 0, "Thru", 2200, "22.0KHz" },
    { "IFXReverbTime", "ms", 0.10, 0, 128, 1, "10ms", 3000, "30.00s" },
    { "LFOFreq", "Hz", 100, 0, 128, 10, "0.10Hz", 2000, "20.00Hz" },
    { "LFOFreqBeat", "Hz", 100, 0, 30, 0, "1/64T", 2900, "16'" },
    { "LowFreq", "Hz", 1, 0, 128, 32, "32", 2000, "2000" },
    { "MDistSpeaker", "", 1, 0, 4, 0, "Bypass", 3, "MS_412" },
    { "MDistType", "", 1, 0, 4, 0, "MT2", 3, "TS808" },
    { "MidFreq", "Hz", 1, 0, 128, 80, "80", 10000, "10000" },
    { "MidQ", "", 100, 0, 120, 10, "0.1", 1200, "12" },
    { "N12ToP12dB", "dB", 1, 64, 25, 52, "-12dB", 76, "12dB" },
    { "N180ToP180", "", 1, 180, 121, 0, "-180", 360, "180" },
    { "N48ToP48dB", "dB", 1, 64, 49, 16, "-48dB", 64, "0dB" },
    { "N63ToP63", "", 1, 64, 127, 1, "-63", 127, "63" },
    { "N64To0", "", 1, 64, 65, 0, "-64", 64, "0" },
    { "N64ToP64", "", 1, 64, 129, 0, "-64", 128, "64" },
    { "OverdriveLowCutOff", "Hz", 0.10, 0, 128, 100, "1.00KHz", 2200, "22.00KHz" },
    { "PanDelayTime", "ms", 10, 0, 128, 10, "1ms", 14500, "1.45s" },
    { "PhaserLFOFreq", "Hz", 100, 0, 128, 10, "0.10Hz", 3000, "30.00Hz" },
    { "RotarySpeed", "dB", 100, 0, 128, 0, "0Hz", 5000, "50.00Hz" },
    { "VDistSpeaker", "", 1, 0, 6, 0, "Flat", 5, "Megaphn" },
    { "Val0To100", "%", 1, 0, 101, 0, "0", 100, "100" },
    { "Val0To127", "", 1, 0, 128, 0, "0", 127, "127" },
    { "Val0To128", "", 1, 0, 129, 0, "0", 128, "128" },
    { "Val0To20", "", 1, 0, 21, 0, "0", 20, "20" },
    { "Val0To500", "%", 1, 0, 128, 0, "0", 500, "500" },
    { "WahResonance", "", 100, 0, 128, 100, "1.00", 1200, "12.00" },
};

// --- types ----------------------------------------------------------------------------

struct SubTypeName
{
    // The sub-type's number and its first name.
    int number;
    const char* english;
};

// One type as the keyboard lists it: its kind, key, number, English and Chinese names, and its
// sub-types in list order.
struct TypeCase
{
    const char* kind;
    const char* key;
    int number;
    const char* english;
    const char* chinese;
    std::vector<SubTypeName> subTypes;
};

// Numbers repeat within a kind (Tempo Delay and Pan Delay are 5, Phaser and Tempo Phaser 8, Auto
// Wah and Tempo Wah 18), so types are told apart by key. Sub-types are compared by position, so
// their order counts: the chorus-kind Chorus lists 32 before 33, the insertion one 33 before 32.
// allTypeCases repeats only the insertion rows for the multi-effect kind.
const std::vector<TypeCase> typeCases = {
    { kChannel, "EQ_LH", 0, "EQ_LH", "高低EQ", { { 0, "EQ_LH" } } },
    { kChannel, "EQ_M", 1, "EQ_M", "中频EQ", { { 0, "EQ_M" } } },
    { kChannel, "COMP", 2, "COMP", "压缩", { { 0, "COMP" } } },
    { kChannel, "EQ_LH_COMP", 3, "EQ_LH_COMP", "高低EQ+压缩", { { 0, "EQ_LH_COMP" } } },
    { kChannel, "EQ_M_COMP", 4, "EQ_M_COMP", "中频EQ+压缩", { { 0, "EQ_M_COMP" } } },
    { kChannel, "BYPASS", 5, "BYPASS", "直通", { { 0, "BYPASS" } } },
    { kInsert, "Bypass", 0, "Bypass", "直通", { { 0, "Bypass" } } },
    { kInsert, "Reverb", 4, "Reverb", "混响", { { 3, "Hall 1" }, { 4, "Hall 2" }, { 5, "Hall 3" }, { 7, "Room 1" }, { 9, "Room 2" }, { 10, "Stage" }, { 18, "M Church" }, { 22, "Real Piano" } } },
    { kInsert, "Tempo Delay", 5, "Tempo Delay", "节奏延迟", { { 5, "Tempo Delay" }, { 6, "Tempo Echo" } } },
    { kInsert, "Pan Delay", 5, "Pan Delay", "声相延迟", { { 4, "Cross Delay" } } },
    { kInsert, "Chorus", 6, "Chorus", "合唱", { { 0, "Chorus 1" }, { 8, "Celeste" }, { 10, "Symphonic" }, { 18, "GM Rotary 1" }, { 19, "GM Rotary 2" }, { 33, "Real Chorus" }, { 32, "Cls Flanger" } } },
    { kInsert, "Rotary", 7, "Rotary", "旋转", { { 0, "D Rotary 1" }, { 2, "D Rotary 2" } } },
    { kInsert, "Phaser", 8, "Phaser", "相移", { { 1, "Phaser 2" } } },
    { kInsert, "Tempo Phaser", 8, "Tempo Phaser", "节奏相移", { { 4, "Tp Phaser" } } },
    { kInsert, "Overdrive", 9, "Overdrive", "过载", { { 0, "Overdrive" }, { 4, "Classic OD" } } },
    { kInsert, "AMP", 10, "AMP", "音箱模拟", { { 2, "Solid" }, { 12, "Clas AMP 1" }, { 13, "Clas AMP 2" } } },
    { kInsert, "Distortion", 11, "Distortion", "传统失真", { { 2, "Hard Dist" }, { 3, "Metal Dist" } } },
    { kInsert, "Hard Rock", 12, "Hard Rock", "金属失真", { { 3, "Clas Metal" }, { 4, "Clas Hard" } } },
    { kInsert, "EQ", 13, "EQ", "均衡", { { 0, "Flat" }, { 1, "Low" }, { 2, "Home" }, { 3, "Concert" }, { 4, "PA" }, { 5, "Hi-Fi" }, { 6, "Rock" } } },
    { kInsert, "Compressor", 15, "Compressor", "压缩", { { 0, "Bypass" }, { 1, "Standard" }, { 2, "Limiter" }, { 3, "Attack" }, { 4, "MIC Comp" } } },
    { kInsert, "Tremolo/Pan", 17, "Tremolo/Pan", "颤音/声相", { { 2, "Vibrator" }, { 4, "Auto Pan" }, { 6, "Cls Tremolo" } } },
    { kInsert, "Auto Wah", 18, "Auto Wah", "自动哇音", { { 0, "Auto Wah" } } },
    { kInsert, "Tempo Wah", 18, "Tempo Wah", "节奏哇音", { { 2, "Tp Auto Wah" } } },
    { kReverb, "Global Reverb", 0, "Global Reverb", "Global Reverb", { { 0, "basic hall" }, { 1, "ballad hall" }, { 2, "light hall" }, { 3, "piano hall" }, { 4, "hall 1" }, { 5, "hall 2" }, { 6, "hall 3" }, { 7, "hall 4" }, { 8, "stage 1" }, { 9, "stage 2" }, { 10, "plate 1" }, { 11, "plate 2" }, { 12, "room 1" }, { 13, "room 2" }, { 14, "tunnel" }, { 15, "drum theater" }, { 16, "drum studio" }, { 17, "drum garage" }, { 18, "M basic hall" }, { 19, "M ballad hall" }, { 20, "M stage" }, { 21, "M hall 1" }, { 22, "M hall 2" }, { 23, "M hall 3" }, { 24, "M opara house" }, { 25, "M room 1" }, { 26, "M room 2" }, { 27, "M room 3" }, { 28, "M church" }, { 29, "M cave" }, { 30, "M garage" }, { 31, "Clas Hall 1" }, { 32, "Clas Hall 2" }, { 33, "Clas Hall 3" }, { 34, "Clas Hall 4" }, { 35, "Clas Piano" }, { 36, "Clas Room 1" }, { 37, "Clas Room 2" }, { 38, "Clas Room 3" }, { 39, "Clas Church" }, { 40, "Clas Garage" }, { 41, "Standard" }, { 42, "Real Hall" }, { 43, "Real Room" }, { 44, "Real Church" } } },
    { kChorus, "Bypass", 0, "Bypass", "直通", { { 0, "Bypass" } } },
    { kChorus, "Reverb", 4, "Reverb", "混响", { { 0, "basic hall" }, { 1, "ballad hall" }, { 2, "hall 1" }, { 3, "hall 2" }, { 4, "hall 3" }, { 5, "hall 4" }, { 6, "hall 5" }, { 7, "room 1" }, { 8, "room 2" }, { 9, "room 3" }, { 10, "stage" }, { 11, "stage 2" }, { 12, "M room 1" }, { 13, "M room 2" }, { 14, "M room 3" }, { 15, "M hall 1" }, { 16, "M hall 2" }, { 17, "opara house" }, { 18, "M church" }, { 19, "M cave" }, { 20, "M hall 3" }, { 21, "M garage" }, { 22, "Real Piano" } } },
    { kChorus, "Stereo Echo", 5, "Stereo Echo", "Stereo Echo", { { 0, "Echo" } } },
    { kChorus, "LR Delay", 5, "LR Delay", "LR Delay", { { 1, "DelayLR" } } },
    { kChorus, "LCR Delay", 5, "LCR Delay", "LCR Delay", { { 2, "Delay LCR1" }, { 3, "Delay LCR2" } } },
    { kChorus, "Pan Delay", 5, "Pan Delay", "声相延迟", { { 4, "Cross Delay" } } },
    { kChorus, "Tempo Delay", 5, "Tempo Delay", "节奏延迟", { { 5, "Tempo Delay" }, { 6, "Tempo Echo" } } },
    { kChorus, "Tempo Pan Delay", 5, "Tempo Pan Delay", "Tempo Pan Delay", { { 7, "Tempo Cross" } } },
    { kChorus, "Chorus", 6, "Chorus", "合唱", { { 0, "Chorus 1" }, { 1, "Chorus 2" }, { 2, "Chorus 3" }, { 3, "Chorus 4" }, { 4, "Chorus 5" }, { 5, "Chorus 6" }, { 6, "GM Chorus 1" }, { 7, "GM Chorus 2" }, { 8, "Celeste 1" }, { 9, "Celeste 2" }, { 10, "Symphonic 1" }, { 11, "Symphonic 2" }, { 12, "Flanger 1" }, { 13, "Flanger 2" }, { 14, "Flanger 3" }, { 15, "Flanger 4" }, { 16, "Flanger 5" }, { 17, "GM Flanger" }, { 18, "GM Rotary 1" }, { 19, "GM Rotary 2" }, { 32, "Cls Flanger" }, { 33, "Real Chorus" } } },
    { kChorus, "Rotary", 7, "Rotary", "旋转", { { 0, "Dual Rotary 1" }, { 1, "Dual Rotary 2" }, { 2, "Dual Rotary 3" }, { 3, "Dual Rotary 4" }, { 4, "Dual Rotary 4" } } },
    { kChorus, "Phaser", 8, "Phaser", "相移", { { 0, "Phaser 1" }, { 1, "Phaser 2" }, { 2, "Phaser 3" }, { 5, "EP Phaser 1" }, { 6, "EP Phaser 2" }, { 7, "EP Phaser 3" } } },
    { kChorus, "Tempo Phaser", 8, "Tempo Phaser", "节奏相移", { { 3, "Tempo Phaser 1" }, { 4, "Tempo Phaser 2" } } },
    { kChorus, "Tremolo/Pan", 17, "Tremolo/Pan", "颤音/声相", { { 0, "Tremolo 1" }, { 1, "Tremolo 2" }, { 2, "Vibrator 1" }, { 3, "Vibrator 2" }, { 4, "Auto Pan 1" }, { 5, "Auto Pan 2" }, { 6, "Cls Tremolo" } } },
    { kChorus, "Auto Wah", 18, "Auto Wah", "自动哇音", { { 0, "Auto Wah 1" }, { 1, "Auto Wah 2" } } },
    { kChorus, "Tempo Wah", 18, "Tempo Wah", "节奏哇音", { { 2, "Tp Auto Wah" } } },
};

// --- parameters ---------------------------------------------------------------------

struct ParameterCase
{
    // One parameter of a type: its number, the value list it takes items from, its shown range,
    // whether it is enabled, and its English name.
    const char* kind;
    const char* type;
    const char* key;
    int number;
    const char* list;
    // showMin and showMax are in shown units, not midi values; the loader's minIndex and maxIndex
    // must pick out exactly the list items inside them.
    float showMin;
    float showMax;
    bool enabled;
    const char* english;
};

// Rows follow the order in which each type holds its parameters, which need not follow their
// numbers: Overdrive's Pre Gain, number 12, comes after Dry/Wet, number 13, and is the one row
// stated as disabled. Chorus-kind Tempo Phaser and Tempo Wah are stated on their own, with LFO
// ranges of 0 to 29 where the insertion types have 0.10 to 30 and 0.10 to 20.
const std::vector<ParameterCase> statedParameterCases = {
    { kChannel, "EQ_LH", "LowFreq", 2, "LowFreq", 32, 2000, true, "Low Freq." },
    { kChannel, "EQ_LH", "LowGain", 3, "Gain", -12, 12, true, "Low Gain" },
    { kChannel, "EQ_LH", "HighFreq", 4, "HighFreq", 500, 16000, true, "High Freq." },
    { kChannel, "EQ_LH", "HighGain", 5, "Gain", -12, 12, true, "High Gain" },
    { kChannel, "EQ_M", "MidFreq", 2, "MidFreq", 80, 10000, true, "Mid Freq." },
    { kChannel, "EQ_M", "MidGain", 3, "Gain", -12, 12, true, "Mid Gain" },
    { kChannel, "EQ_M", "MidQ", 4, "MidQ", 0.10, 12, true, "Mid Q" },
    { kChannel, "COMP", "Ratio", 2, "CompressorRatio", 1, 20, true, "Ratio" },
    { kChannel, "COMP", "Threshold", 3, "N64To0", -64, 0, true, "Threshold" },
    { kChannel, "COMP", "Attack", 4, "ChCmpAttack", 1, 680, true, "Attack" },
    { kChannel, "COMP", "Release", 5, "ChCmpRelease", 5, 680, true, "Release" },
    { kChannel, "EQ_LH_COMP", "LowFreq", 2, "LowFreq", 32, 2000, true, "Low Freq." },
    { kChannel, "EQ_LH_COMP", "LowGain", 3, "Gain", -12, 12, true, "Low Gain" },
    { kChannel, "EQ_LH_COMP", "HighFreq", 4, "HighFreq", 500, 16000, true, "High Freq." },
    { kChannel, "EQ_LH_COMP", "HighGain", 5, "Gain", -12, 12, true, "High Gain" },
    { kChannel, "EQ_LH_COMP", "Ratio", 6, "CompressorRatio", 1, 20, true, "Ratio" },
    { kChannel, "EQ_LH_COMP", "Threshold", 7, "N64To0", -64, 0, true, "Threshold" },
    { kChannel, "EQ_LH_COMP", "Attack", 8, "ChCmpAttack", 1, 680, true, "Attack" },
    { kChannel, "EQ_LH_COMP", "Release", 9, "ChCmpRelease", 5, 680, true, "Release" },
    { kChannel, "EQ_M_COMP", "MidFreq", 2, "MidFreq", 80, 10000, true, "Mid Freq." },
    { kChannel, "EQ_M_COMP", "MidGain", 3, "Gain", -12, 12, true, "Mid Gain" },
    { kChannel, "EQ_M_COMP", "MidQ", 4, "MidQ", 0.10, 12, true, "Mid Q" },
    { kChannel, "EQ_M_COMP", "Ratio", 5, "CompressorRatio", 1, 20, true, "Ratio" },
    { kChannel, "EQ_M_COMP", "Threshold", 6, "N64To0", -64, 0, true, "Threshold" },
    { kChannel, "EQ_M_COMP", "Attack", 7, "ChCmpAttack", 1, 680, true, "Attack" },
    { kChannel, "EQ_M_COMP", "Release", 8, "ChCmpRelease", 5, 680, true, "Release" },
    { kInsert, "Reverb", "DSP_IFX_REVERB_REVERB_TIME", 3, "IFXReverbTime", 10, 30000, true, "Time" },
    { kInsert, "Reverb", "DSP_IFX_REVERB_HPF_CUTOFF", 5, "IFXReverbHPFCutoff", 0, 8000, true, "Hi Cutoff" },
    { kInsert, "Reverb", "DSP_IFX_REVERB_LPF_CUTOFF", 6, "IFXReverbLPFCutoff", 1000, 22000, true, "Lo Cutoff" },
    { kInsert, "Reverb", "DSP_IFX_REVERB_DRY_WET", 8, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Tempo Delay", "DSP_IFX_TEMPO_DELAY_TIME", 5, "DelayTimeBeat", 0, 29, true, "D Time" },
    { kInsert, "Tempo Delay", "DSP_IFX_TEMPO_DELAY_F_B_LEVEL", 10, "N64ToP64", -64, 64, true, "F/B Level" },
    { kInsert, "Tempo Delay", "DSP_IFX_TEMPO_DELAY_DRY_WET", 18, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Pan Delay", "DSP_IFX_PAN_DELAY_DELAY_TIME_LEFT", 5, "PanDelayTime", 0.10, 1450, true, "D Time L" },
    { kInsert, "Pan Delay", "DSP_IFX_PAN_DELAY_DELAY_TIME_RIGHT", 6, "PanDelayTime", 0.10, 1450, true, "D Time R" },
    { kInsert, "Pan Delay", "DSP_IFX_PAN_DELAY_FEEDBACK_LEVEL", 10, "N64ToP64", -64, 64, true, "F/B Level" },
    { kInsert, "Pan Delay", "DSP_IFX_PAN_DELAY_DRY_WET", 18, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Chorus", "DSP_IFX_CHORUS_FLANGER_GM_ROTARY_LFO_FREQ", 3, "LFOFreq", 0.10, 20, true, "LFO Freq." },
    { kInsert, "Chorus", "DSP_IFX_CHORUS_FLANGER_GM_ROTARY_LFO_DEPTH", 4, "Val0To127", 0, 127, true, "LFO Depth" },
    { kInsert, "Chorus", "DSP_IFX_CHORUS_FLANGER_GM_ROTARY_FEEDBACK_LEVEL", 5, "N63ToP63", -63, 63, true, "F/B Level" },
    { kInsert, "Chorus", "DSP_IFX_CHORUS_FLANGER_GM_ROTARY_PHASE_DIFF", 11, "N180ToP180", -180, 180, true, "Phase Dif" },
    { kInsert, "Chorus", "DSP_IFX_CHORUS_FLANGER_GM_ROTARY_DRY_WET", 13, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Rotary", "DSP_IFX_ROTARY_ROTARY_SPEED_LOW", 3, "RotarySpeed", 0, 50, true, "Rot Speed" },
    { kInsert, "Rotary", "DSP_IFX_ROTARY_DRIVE_LOW", 5, "Val0To127", 0, 127, true, "Drive" },
    { kInsert, "Rotary", "DSP_IFX_ROTARY_DRY_WET", 14, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Phaser", "DSP_IFX_PHASER_LFO_FREQ", 3, "PhaserLFOFreq", 0.10, 30, true, "LFO Freq." },
    { kInsert, "Phaser", "DSP_IFX_PHASER_DEPTH", 4, "Val0To127", 0, 127, true, "Depth" },
    { kInsert, "Phaser", "DSP_IFX_PHASER_FEEDBACK_LEVEL", 6, "N63ToP63", -63, 63, true, "F/B Level" },
    { kInsert, "Phaser", "DSP_IFX_PHASER_PHASE_DIFF", 12, "N180ToP180", -180, 180, true, "Phase Dif" },
    { kInsert, "Phaser", "DSP_IFX_PHASER_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Tempo Phaser", "DSP_IFX_PHASER_LFO_FREQ", 3, "LFOFreqBeat", 0.10, 30, true, "LFO Freq." },
    { kInsert, "Tempo Phaser", "DSP_IFX_PHASER_DEPTH", 4, "Val0To127", 0, 127, true, "Depth" },
    { kInsert, "Tempo Phaser", "DSP_IFX_PHASER_FEEDBACK_LEVEL", 6, "N63ToP63", -63, 63, true, "F/B Level" },
    { kInsert, "Tempo Phaser", "DSP_IFX_PHASER_PHASE_DIFF", 12, "N180ToP180", -180, 180, true, "Phase Dif" },
    { kInsert, "Tempo Phaser", "DSP_IFX_PHASER_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Overdrive", "DSP_IFX_OVERDRIVE_DRIVE", 3, "Val0To127", 0, 128, true, "Drive" },
    { kInsert, "Overdrive", "DSP_IFX_OVERDRIVE_LOW_GAIN", 5, "N12ToP12dB", -12, 12, true, "Low Gain" },
    { kInsert, "Overdrive", "DSP_IFX_OVERDRIVE_LPF_CUTOFF", 6, "OverdriveLowCutOff", 1000, 22000, true, "Lo Cutoff" },
    { kInsert, "Overdrive", "DSP_IFX_OVERDRIVE_OUTPUT_LEVEL", 11, "0To512", 0, 512, true, "Out Level" },
    { kInsert, "Overdrive", "DSP_IFX_OVERDRIVE_DRY_WET", 13, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Overdrive", "DSP_IFX_OVERDRIVE_PRE_GAIN", 12, "0To512", 0, 512, false, "Pre Gain" },
    { kInsert, "AMP", "DSP_IFX_AMP_DRIVE", 3, "Val0To127", 0, 127, true, "Drive" },
    { kInsert, "AMP", "DSP_IFX_AMP_AMP_TYPE", 4, "AMPType", 0, 3, true, "AMP Type" },
    { kInsert, "AMP", "DSP_IFX_AMP_LPF_CUTOFF", 5, "AMPLPFCutoff", 0, 18000, true, "Lo Cutoff" },
    { kInsert, "AMP", "DSP_IFX_AMP_OUTPUT_LEVEL", 6, "0To512", 0, 512, true, "Out Level" },
    { kInsert, "AMP", "DSP_IFX_AMP_DRY_WET", 9, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Distortion", "DSP_IFX_VDIST_DRIVE", 2, "Val0To100", 0, 100, true, "Drive" },
    { kInsert, "Distortion", "DSP_IFX_VDIST_SPEAKER", 4, "VDistSpeaker", 0, 5, true, "Speaker" },
    { kInsert, "Distortion", "DSP_IFX_VDIST_PRESENCE", 5, "Val0To20", 0, 20, true, "Presence" },
    { kInsert, "Distortion", "DSP_IFX_VDIST_OUTPUT_LEVEL", 6, "Val0To500", 0, 500, true, "Out Level" },
    { kInsert, "Distortion", "DSP_IFX_VDIST_DRY_WET", 8, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Hard Rock", "DSP_IFX_MDIST_DIST", 2, "MDistType", 0, 3, true, "Dist" },
    { kInsert, "Hard Rock", "DSP_IFX_MDIST_SPEAKER", 3, "MDistSpeaker", 0, 3, true, "Speaker" },
    { kInsert, "Hard Rock", "DSP_IFX_MDIST_DRIVE", 4, "Val0To128", 0, 128, true, "Drive" },
    { kInsert, "Hard Rock", "DSP_IFX_MDIST_VOL", 5, "Val0To128", 0, 128, true, "Volume" },
    { kInsert, "Hard Rock", "DSP_IFX_MDIST_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "EQ", "DSP_IFX_EQ_LOW_GAIN", 3, "N12ToP12dB", -12, 12, true, "Low Gain" },
    { kInsert, "EQ", "DSP_IFX_EQ_MID1_GAIN", 5, "N12ToP12dB", -12, 12, true, "MidGain 1" },
    { kInsert, "EQ", "DSP_IFX_EQ_MID2_GAIN", 8, "N12ToP12dB", -12, 12, true, "MidGain 2" },
    { kInsert, "EQ", "DSP_IFX_EQ_MID3_GAIN", 11, "N12ToP12dB", -12, 12, true, "MidGain 3" },
    { kInsert, "EQ", "DSP_IFX_EQ_HIGH_GAIN", 20, "N12ToP12dB", -12, 12, true, "High Gain" },
    { kInsert, "Compressor", "DSP_IFX_COMPRESSOR_RATIO", 2, "CompressorRatio", 1, 20, true, "Ratio" },
    { kInsert, "Compressor", "DSP_IFX_COMPRESSOR_THRESHOLD", 3, "N48ToP48dB", -48, 0, true, "Threshold" },
    { kInsert, "Compressor", "DSP_IFX_COMPRESSOR_ATTACK", 4, "CompressorAttact", 1, 400, true, "Attack" },
    { kInsert, "Compressor", "DSP_IFX_COMPRESSOR_PRE_GAIN", 6, "CompressorPregain", 5, 512, true, "Pre Gain" },
    { kInsert, "Tremolo/Pan", "DSP_IFX_TREMOLO_PAN_LFO_FREQ", 2, "LFOFreq", 0.10, 20, true, "LFO Freq." },
    { kInsert, "Tremolo/Pan", "DSP_IFX_TREMOLO_PAN_AM_DEPTH", 3, "Val0To127", 0, 127, true, "AM Depth" },
    { kInsert, "Tremolo/Pan", "DSP_IFX_TREMOLO_PAN_PM_DEPTH", 4, "Val0To127", 0, 127, true, "PM Depth" },
    { kInsert, "Tremolo/Pan", "DSP_IFX_TREMOLO_PAN_PHASE_DIFF", 12, "N180ToP180", -180, 180, true, "Phase Dif" },
    { kInsert, "Tremolo/Pan", "DSP_IFX_TREMOLO_PAN_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Auto Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_LFO_FREQ", 4, "LFOFreq", 0.10, 20, true, "LFO Freq." },
    { kInsert, "Auto Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_DEPTH", 5, "Val0To127", 0, 127, true, "Depth" },
    { kInsert, "Auto Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_CUTOFF", 6, "Val0To127", 0, 127, true, "Cutoff" },
    { kInsert, "Auto Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_RESONANCE", 7, "WahResonance", 1, 12, true, "Resonance" },
    { kInsert, "Auto Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kInsert, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_LFO_FREQ", 4, "LFOFreqBeat", 0.10, 20, true, "LFO Freq." },
    { kInsert, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_DEPTH", 5, "Val0To127", 0, 127, true, "Depth" },
    { kInsert, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_CUTOFF", 6, "Val0To127", 0, 127, true, "Cutoff" },
    { kInsert, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_RESONANCE", 7, "WahResonance", 1, 12, true, "Resonance" },
    { kInsert, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kChorus, "Stereo Echo", "DSP_IFX_STEREO_ECHO_DELAY_TIME_LEFT", 5, "PanDelayTime", 0.10, 1450, true, "LCH Main Delay" },
    { kChorus, "Stereo Echo", "DSP_IFX_STEREO_ECHO_DELAY_TIME_RIGHT", 6, "PanDelayTime", 0.10, 1450, true, "RCH Main Delay" },
    { kChorus, "Stereo Echo", "DSP_IFX_STEREO_ECHO_F_B_LEVEL_LEFT", 10, "N64ToP64", -64, 64, true, "LCH F/B Level" },
    { kChorus, "Stereo Echo", "DSP_IFX_STEREO_ECHO_F_B_LEVEL_RIGHT", 11, "N64ToP64", -64, 64, true, "RCH F/B Level" },
    { kChorus, "Stereo Echo", "DSP_IFX_STEREO_ECHO_DRY_WET", 18, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kChorus, "LR Delay", "DSP_IFX_LR_DELAY_TIME", 7, "PanDelayTime", 0.10, 1450, true, "Main Delay 1" },
    { kChorus, "LR Delay", "DSP_IFX_LR_DELAY_F_B_LEVEL", 10, "N64ToP64", -64, 64, true, "F/B Level" },
    { kChorus, "LR Delay", "DSP_IFX_LR_DELAY_DRY_WET", 18, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kChorus, "LCR Delay", "DSP_IFX_LCR_DELAY_TIME", 8, "PanDelayTime", 0.10, 1450, true, "Main Delay" },
    { kChorus, "LCR Delay", "DSP_IFX_LCR_DELAY_F_B_LEVEL", 10, "N64ToP64", -64, 64, true, "F/B Level" },
    { kChorus, "LCR Delay", "DSP_IFX_LCR_DELAY_DRY_WET", 18, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kChorus, "Tempo Pan Delay", "DSP_IFX_TEMPO_PAN_DELAY_DELAY_TIME_LEFT", 5, "DelayTimeBeat", 0, 29, true, "D Time L" },
    { kChorus, "Tempo Pan Delay", "DSP_IFX_TEMPO_PAN_DELAY_DELAY_TIME_RIGHT", 6, "DelayTimeBeat", 0, 29, true, "D Time R" },
    { kChorus, "Tempo Pan Delay", "DSP_IFX_TEMPO_PAN_DELAY_FEEDBACK_LEVEL", 10, "N64ToP64", -64, 64, true, "F/B Level" },
    { kChorus, "Tempo Pan Delay", "DSP_IFX_TEMPO_PAN_DELAY_DRY_WET", 18, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kChorus, "Rotary", "DSP_IFX_ROTARY_ROTARY_SPEED_LOW", 3, "RotarySpeed", 0, 50, true, "Rotary Speed Low" },
    { kChorus, "Rotary", "DSP_IFX_ROTARY_ROTARY_SPEED_HIGH", 4, "RotarySpeed", 0, 50, true, "Rotary Speed High" },
    { kChorus, "Rotary", "DSP_IFX_ROTARY_DRIVE_LOW", 5, "Val0To127", 0, 127, true, "Drive Low" },
    { kChorus, "Rotary", "DSP_IFX_ROTARY_DRIVE_HIGH", 6, "Val0To127", 0, 127, true, "Drive High" },
    { kChorus, "Rotary", "DSP_IFX_ROTARY_DRY_WET", 14, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kChorus, "Tempo Phaser", "DSP_IFX_PHASER_LFO_FREQ", 3, "LFOFreqBeat", 0, 29, true, "LFO Freq." },
    { kChorus, "Tempo Phaser", "DSP_IFX_PHASER_DEPTH", 4, "Val0To127", 0, 127, true, "Depth" },
    { kChorus, "Tempo Phaser", "DSP_IFX_PHASER_FEEDBACK_LEVEL", 6, "N63ToP63", -63, 63, true, "F/B Level" },
    { kChorus, "Tempo Phaser", "DSP_IFX_PHASER_PHASE_DIFF", 12, "N180ToP180", -180, 180, true, "Phase Dif" },
    { kChorus, "Tempo Phaser", "DSP_IFX_PHASER_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
    { kChorus, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_LFO_FREQ", 4, "LFOFreqBeat", 0, 29, true, "LFO Freq." },
    { kChorus, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_DEPTH", 5, "Val0To127", 0, 127, true, "Depth" },
    { kChorus, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_CUTOFF", 6, "Val0To127", 0, 127, true, "Cutoff" },
    { kChorus, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_RESONANCE", 7, "WahResonance", 1, 12, true, "Resonance" },
    { kChorus, "Tempo Wah", "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_DRY_WET", 15, "N64ToP64", -64, 64, true, "Dry/Wet" },
};

// A kind and a type key, naming one type for tests that need nothing more.
struct TypeRef
{
    const char* kind;
    const char* type;
};

// Types without parameters.
const TypeRef typesWithoutParameters[] = {
    { kChannel, "BYPASS" },
    { kInsert, "Bypass" },
    { kChorus, "Bypass" },
    { kChorus, "Reverb" },
    { kReverb, "Global Reverb" },
};

// Chorus-kind types whose parameters are those of the insertion type of the same key.
const TypeRef chorusTypesAsInsert[] = {
    { kChorus, "Pan Delay" },
    { kChorus, "Tempo Delay" },
    { kChorus, "Chorus" },
    { kChorus, "Phaser" },
    { kChorus, "Tremolo/Pan" },
    { kChorus, "Auto Wah" },
};

// Stated rows first, then a copy of the insertion rows for each chorus type in
// chorusTypesAsInsert, then a copy of every insertion row for the multi-effect kind; only the kind
// changes in a copy. Insertion Phaser's five rows thus appear under three kinds, fifteen rows in
// all.
std::vector<ParameterCase> allParameterCases()
{
    auto cases = statedParameterCases;
    for (const auto& ref : chorusTypesAsInsert)
        for (const auto& c : statedParameterCases)
            if (std::string (c.kind) == kInsert && std::string (c.type) == ref.type)
            {
                auto copy = c;
                copy.kind = ref.kind;
                cases.push_back (copy);
            }
    // The multi-effect kind repeats every insertion type.
    for (const auto& c : statedParameterCases)
        if (std::string (c.kind) == kInsert)
        {
            auto copy = c;
            copy.kind = kMulti;
            cases.push_back (copy);
        }
    return cases;
}

// --- defaults -------------------------------------------------------------------------

struct DefaultCase
{
    // subType names the sub-type by number; values holds one default per parameter, the i-th
    // default belonging to the type's i-th parameter.
    const char* kind;
    const char* type;
    int subType;
    std::vector<float> values;
};

// Tempo Delay's 10, 16 and -25 are its D Time, F/B Level and Dry/Wet in that order; Overdrive's
// six values end with 32 for the disabled Pre Gain, which still carries a default. Chorus-kind
// defaults are stated here in full, because allDefaultCases copies insertion rows only to the
// multi-effect kind.
const std::vector<DefaultCase> statedDefaultCases = {
    { kChannel, "EQ_LH", 0, { 300, 0, 3000, 0 } },
    { kChannel, "EQ_M", 0, { 800, 0, 1 } },
    { kChannel, "COMP", 0, { 1, 0, 80, 51 } },
    { kChannel, "EQ_LH_COMP", 0, { 300, 0, 3000, 0, 1, 0, 80, 51 } },
    { kChannel, "EQ_M_COMP", 0, { 800, 0, 1, 1, 0, 80, 51 } },
    { kInsert, "Reverb", 3, { 2100, 63, 8000, 0 } },
    { kInsert, "Reverb", 4, { 2800, 63, 7000, 0 } },
    { kInsert, "Reverb", 5, { 3800, 63, 6300, 0 } },
    { kInsert, "Reverb", 7, { 800, 45, 14000, 0 } },
    { kInsert, "Reverb", 9, { 1200, 36, 1200, 0 } },
    { kInsert, "Reverb", 10, { 2843, 0, 14000, 0 } },
    { kInsert, "Reverb", 18, { 4000, 0, 14000, 0 } },
    { kInsert, "Reverb", 22, { 2100, 200, 3500, -20 } },
    { kInsert, "Tempo Delay", 5, { 10, 16, -25 } },
    { kInsert, "Tempo Delay", 6, { 11, 28, -24 } },
    { kInsert, "Pan Delay", 4, { 170, 175, 47, -32 } },
    { kInsert, "Chorus", 0, { 0.34, 29, 0, 0, 0 } },
    { kInsert, "Chorus", 8, { 0.51, 32, 0, 0, 0 } },
    { kInsert, "Chorus", 10, { 0.25, 20, 0, 0, 0 } },
    { kInsert, "Chorus", 18, { 1.68, 4, -21, 0, 0 } },
    { kInsert, "Chorus", 19, { 4.54, 10, 0, 90, 0 } },
    { kInsert, "Chorus", 33, { 0.20, 120, 5, 100, 0 } },
    { kInsert, "Chorus", 32, { 0.10, 48, 60, -180, 64 } },
    { kInsert, "Rotary", 0, { 0.67, 26, 64 } },
    { kInsert, "Rotary", 2, { 0.67, 70, 64 } },
    { kInsert, "Phaser", 1, { 0.34, 111, 44, -180, 0 } },
    { kInsert, "Tempo Phaser", 4, { 29, 112, 48, 0, 0 } },
    { kInsert, "Overdrive", 0, { 29, 4, 3600, 160, 64, 32 } },
    { kInsert, "Overdrive", 4, { 55, 4, 3600, 13, 64, 50 } },
    { kInsert, "AMP", 2, { 24, 3, 4500, 100, 64 } },
    { kInsert, "AMP", 12, { 10, 3, 2200, 35, 0 } },
    { kInsert, "AMP", 13, { 6, 1, 2000, 90, 64 } },
    { kInsert, "Distortion", 2, { 22, 2, 6, 88, 64 } },
    { kInsert, "Distortion", 3, { 48, 2, 7, 84, 64 } },
    { kInsert, "Hard Rock", 3, { 0, 3, 120, 8, 64 } },
    { kInsert, "Hard Rock", 4, { 0, 1, 120, 8, 64 } },
    { kInsert, "EQ", 0, { 0, 0, 0, 0, 0 } },
    { kInsert, "EQ", 1, { 3, 0, 0, 0, 0 } },
    { kInsert, "EQ", 2, { 0, -2, 0, 0, 0 } },
    { kInsert, "EQ", 3, { 0, -3, -2, -2, 0 } },
    { kInsert, "EQ", 4, { 0, -3, -1, -2, 0 } },
    { kInsert, "EQ", 5, { 0, -2, -2, 0, 0 } },
    { kInsert, "EQ", 6, { 3, 0, 0, 0, 3 } },
    { kInsert, "Compressor", 0, { 1, 0, 80, 128 } },
    { kInsert, "Compressor", 1, { 5, -9, 80, 128 } },
    { kInsert, "Compressor", 2, { 20, -16, 20, 128 } },
    { kInsert, "Compressor", 3, { 8, -18, 80, 128 } },
    { kInsert, "Compressor", 4, { 12, -36, 80, 128 } },
    { kInsert, "Tremolo/Pan", 2, { 3.45, 100, 24, 0, 64 } },
    { kInsert, "Tremolo/Pan", 4, { 0.84, 56, 0, 180, 64 } },
    { kInsert, "Tremolo/Pan", 6, { 4.70, 90, 0, 0, 64 } },
    { kInsert, "Auto Wah", 0, { 2.61, 51, 37, 4.30, 64 } },
    { kInsert, "Tempo Wah", 2, { 11, 56, 39, 2.50, 64 } },
    { kChorus, "Stereo Echo", 0, { 170, 178, 16, 16, -24 } },
    { kChorus, "LR Delay", 1, { 375.20, 23, -32 } },
    { kChorus, "LCR Delay", 2, { 313.90, -32, -32 } },
    { kChorus, "LCR Delay", 3, { 500, 10, -32 } },
    { kChorus, "Pan Delay", 4, { 170, 175, 47, -32 } },
    { kChorus, "Tempo Delay", 5, { 10, 16, -25 } },
    { kChorus, "Tempo Delay", 6, { 11, 28, -24 } },
    { kChorus, "Tempo Pan Delay", 7, { 8, 8, 38, -30 } },
    { kChorus, "Chorus", 0, { 0.34, 29, 0, 0, 0 } },
    { kChorus, "Chorus", 1, { 0.42, 35, 0, 0, 0 } },
    { kChorus, "Chorus", 2, { 1.18, 18, 26, 0, 0 } },
    { kChorus, "Chorus", 3, { 0.25, 54, 13, 180, 0 } },
    { kChorus, "Chorus", 4, { 0.34, 63, 0, 180, 0 } },
    { kChorus, "Chorus", 5, { 0.38, 32, 5, 180, 0 } },
    { kChorus, "Chorus", 6, { 0.38, 10, 0, 180, 0 } },
    { kChorus, "Chorus", 7, { 0.38, 34, 5, 180, 0 } },
    { kChorus, "Chorus", 8, { 0.51, 32, 0, 0, 0 } },
    { kChorus, "Chorus", 9, { 0.17, 63, -20, 0, 0 } },
    { kChorus, "Chorus", 10, { 0.25, 20, 0, 0, 0 } },
    { kChorus, "Chorus", 11, { 0.51, 25, 0, 0, 0 } },
    { kChorus, "Chorus", 12, { 0.17, 109, 45, -180, 0 } },
    { kChorus, "Chorus", 13, { 0.34, 13, 54, -180, 0 } },
    { kChorus, "Chorus", 14, { 0.17, 60, -55, -180, 0 } },
    { kChorus, "Chorus", 15, { 1.35, 17, -38, -180, 0 } },
    { kChorus, "Chorus", 16, { 0.59, 14, 40, -180, 0 } },
    { kChorus, "Chorus", 17, { 0.13, 21, 56, -180, 0 } },
    { kChorus, "Chorus", 18, { 1.68, 4, -21, 0, 0 } },
    { kChorus, "Chorus", 19, { 4.54, 10, 0, 90, 0 } },
    { kChorus, "Chorus", 32, { 0.10, 48, 60, -180, 64 } },
    { kChorus, "Chorus", 33, { 0.20, 120, 5, 100, 0 } },
    { kChorus, "Rotary", 0, { 0.67, 1.34, 26, 35, 64 } },
    { kChorus, "Rotary", 1, { 0.34, 0.68, 27, 29, 64 } },
    { kChorus, "Rotary", 2, { 0.67, 0.76, 70, 70, 64 } },
    { kChorus, "Rotary", 3, { 0.63, 0.76, 60, 30, 64 } },
    { kChorus, "Rotary", 4, { 0.59, 0.76, 50, 35, 64 } },
    { kChorus, "Phaser", 0, { 0.34, 111, 10, 0, 0 } },
    { kChorus, "Phaser", 1, { 0.34, 111, 44, -180, 0 } },
    { kChorus, "Phaser", 2, { 0.13, 96, 32, -180, 0 } },
    { kChorus, "Phaser", 5, { 1.35, 46, 0, 0, 0 } },
    { kChorus, "Phaser", 6, { 0.97, 56, 30, 0, 0 } },
    { kChorus, "Phaser", 7, { 1.35, 60, 30, 0, 0 } },
    { kChorus, "Tempo Phaser", 3, { 17, 32, 36, 0, 0 } },
    { kChorus, "Tempo Phaser", 4, { 29, 112, 48, 0, 0 } },
    { kChorus, "Tremolo/Pan", 0, { 5.38, 49, 0, 39, 64 } },
    { kChorus, "Tremolo/Pan", 1, { 5.38, 52, 3, 39, 64 } },
    { kChorus, "Tremolo/Pan", 2, { 3.45, 100, 24, -90, 64 } },
    { kChorus, "Tremolo/Pan", 3, { 3.11, 56, 12, 0, 64 } },
    { kChorus, "Tremolo/Pan", 4, { 0.84, 56, 0, 180, 64 } },
    { kChorus, "Tremolo/Pan", 5, { 1.30, 127, 0, 180, 64 } },
    { kChorus, "Tremolo/Pan", 6, { 4.70, 90, 0, 0, 64 } },
    { kChorus, "Auto Wah", 0, { 2.61, 51, 37, 4.30, 64 } },
    { kChorus, "Auto Wah", 1, { 3.20, 56, 39, 2.50, 64 } },
    { kChorus, "Tempo Wah", 2, { 11, 56, 39, 2.50, 64 } },
};

// Adds a multi-effect copy of each insertion default; the chorus-kind defaults are already in the
// stated table.
std::vector<DefaultCase> allDefaultCases()
{
    auto cases = statedDefaultCases;
    for (const auto& c : statedDefaultCases)
        if (std::string (c.kind) == kInsert)
        {
            auto copy = c;
            copy.kind = kMulti;
            cases.push_back (copy);
        }
    return cases;
}

// The same multi-effect copying, applied to the type rows.
std::vector<TypeCase> allTypeCases()
{
    auto cases = typeCases;
    for (const auto& c : typeCases)
        if (std::string (c.kind) == kInsert)
        {
            auto copy = c;
            copy.kind = kMulti;
            cases.push_back (copy);
        }
    return cases;
}

// gtest names may hold only letters, digits and underscores, so every other character becomes '_':
// "Insert Effect" + "_" + "Tremolo/Pan" gives Insert_Effect_Tremolo_Pan.
std::string caseName (std::string text)
{
    for (auto& c : text)
        if (! std::isalnum ((unsigned char) c))
            c = '_';
    return text;
}
} // namespace

TEST (EffectDefinitionText, IsUtf8WithCrLfLineEndsAndLoads)
{
    const auto& text = embedded();
    ASSERT_FALSE (text.bytes.empty());
    EXPECT_TRUE (text.loaded);
    // rfind with start 0 can only match at position 0, so this fails only when the text begins
    // with the UTF-8 byte-order mark.
    EXPECT_NE (text.bytes.rfind ("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.bytes.data(), (int) text.bytes.size()));
    // Every line feed must follow a carriage return and every carriage return must precede a line
    // feed; ASSERT stops at the first stray byte rather than reporting each one.
    for (size_t i = 0; i < text.bytes.size(); ++i)
    {
        if (text.bytes[i] == '\n')
            ASSERT_TRUE (i > 0 && text.bytes[i - 1] == '\r') << "bare line feed at byte " << i;
        if (text.bytes[i] == '\r')
            ASSERT_TRUE (i + 1 < text.bytes.size() && text.bytes[i + 1] == '\n') << "bare carriage return at byte " << i;
    }
}

TEST (EffectDefinitionText, HoldsExactlyTheStatedValueListsInNameOrder)
{
    std::vector<std::string> expected, loaded;
    for (const auto& c : valueListCases)
        expected.push_back (c.name);
    // The names must come out in plain byte order, where digits sort before capitals and capitals
    // before small letters: 0To512 comes first, and Val0To500 comes before WahResonance.
    std::sort (expected.begin(), expected.end());
    // Loaded names are taken as the table stores them, so this checks both the set of lists and
    // their order.
    for (const auto& list : table().valueLists)
        loaded.push_back (list->name);
    EXPECT_EQ (loaded, expected);
}

class ValueListInventory : public ::testing::TestWithParam<ValueListCase>
{
};

TEST_P (ValueListInventory, HasItsInfoCountAndEnds)
{
    const auto& c = GetParam();
    const auto* list = findList (c.name);
    ASSERT_NE (list, nullptr);
    // Each list carries its own loaded flag, which must be set as well as the table's.
    EXPECT_TRUE (list->loaded);
    EXPECT_EQ (list->unit, c.unit);
    EXPECT_FLOAT_EQ (list->scale, c.scale);
    EXPECT_EQ (list->offset, c.offset);
    // ASSERT on the count, because the front and back checks below would read past an empty list.
    ASSERT_EQ (list->items.size(), c.count);
    EXPECT_EQ (list->items.front().midiValue, c.firstMidi);
    EXPECT_EQ (list->items.front().text, c.firstText);
    EXPECT_EQ (list->items.back().midiValue, c.lastMidi);
    EXPECT_EQ (list->items.back().text, c.lastText);
    for (const auto& item : list->items)
    {
        // Every item must meet the formula, not only the two ends; with LFOFreq's scale 100, midi
        // 10 must show 0.10. The midi value is streamed to name the failing item.
        EXPECT_FLOAT_EQ (item.shownValue, (float) item.midiValue / c.scale - (float) c.offset) << item.midiValue;
        EXPECT_FALSE (item.text.empty());
    }
}

INSTANTIATE_TEST_SUITE_P (Embedded, ValueListInventory, ::testing::ValuesIn (valueListCases),
                          [] (const auto& info) { return caseName (info.param.name); });

TEST (EffectDefinitionText, EachKindHoldsExactlyItsStatedTypesInOrder)
{
    // Expected keys are grouped by kind from allTypeCases, so the multi-effect kind must list the
    // insertion types in the same order.
    std::map<std::string, std::vector<std::string>> expected;
    for (const auto& c : allTypeCases())
        expected[c.kind].push_back (c.key);
    for (const char* kind : { kChannel, kInsert, kMulti, kReverb, kChorus })
    {
        std::vector<std::string> loaded;
        for (const auto& type : kindList (kind))
            loaded.push_back (type->key);
        EXPECT_EQ (loaded, expected[kind]) << kind;
    }
}

class TypeInventory : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P (TypeInventory, HasItsNumberNamesAndSubTypes)
{
    const auto& c = GetParam();
    const auto* type = findType (c.kind, c.key);
    ASSERT_NE (type, nullptr);
    // The number is compared as stated, even though types within a kind may share it.
    EXPECT_EQ (type->number, c.number);
    // At least two names are needed for the English and Chinese checks; the remaining language
    // names are checked in NamesComeInEveryLanguage.
    ASSERT_GE (type->names.size(), 2u);
    EXPECT_EQ (type->names[0], c.english);
    EXPECT_EQ (type->names[1], c.chinese);
    ASSERT_EQ (type->subTypes.size(), c.subTypes.size());
    for (size_t i = 0; i < c.subTypes.size(); ++i)
    {
        // Sub-types are compared by position, number and English name; the streamed i names the
        // failing position.
        EXPECT_EQ (type->subTypes[i].number, c.subTypes[i].number) << i;
        ASSERT_FALSE (type->subTypes[i].names.empty());
        EXPECT_EQ (type->subTypes[i].names[0], c.subTypes[i].english) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Embedded, TypeInventory, ::testing::ValuesIn (allTypeCases()),
                          [] (const auto& info) {
                              return caseName (std::string (info.param.kind) + "_" + info.param.key);
                          });

TEST (EffectDefinitionText, TypesWithoutParametersHaveNone)
{
    for (const auto& ref : typesWithoutParameters)
    {
        const auto* type = findType (ref.kind, ref.type);
        ASSERT_NE (type, nullptr) << ref.kind << " " << ref.type;
        EXPECT_TRUE (type->parameters.empty()) << ref.kind << " " << ref.type;
        for (const auto& subType : type->subTypes)
            EXPECT_TRUE (subType.defaultValues.empty() && subType.defaultIndices.empty());
    }
}

TEST (EffectDefinitionText, EachTypeHoldsExactlyItsStatedParametersInOrder)
{
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> expected;
    // Expected keys are grouped per kind and type from allParameterCases.
    for (const auto& c : allParameterCases())
        expected[{ c.kind, c.type }].push_back (c.key);
    for (const char* kind : { kChannel, kInsert, kMulti, kReverb, kChorus })
        for (const auto& type : kindList (kind))
        {
            std::vector<std::string> loaded;
            for (const auto& parameter : type->parameters)
                loaded.push_back (parameter.key);
            // A type that no row names gets an empty list through operator[], so it passes only if
            // it really has no parameters; this also covers the types in typesWithoutParameters.
            EXPECT_EQ (loaded, (expected[{ kind, type->key }])) << kind << " " << type->key;
        }
}

class ParameterInventory : public ::testing::TestWithParam<ParameterCase>
{
};

TEST_P (ParameterInventory, HasItsNumberListRangeAndName)
{
    const auto& c = GetParam();
    const auto* type = findType (c.kind, c.type);
    ASSERT_NE (type, nullptr);
    // The parameter is found by key, since its position is checked by the test above.
    const auto found = std::find_if (type->parameters.begin(), type->parameters.end(),
                                     [&] (const auto& p) { return p.key == c.key; });
    ASSERT_NE (found, type->parameters.end());
    EXPECT_EQ (found->number, c.number);
    // valueList is asserted non-null before its name and items are read.
    ASSERT_NE (found->valueList, nullptr);
    EXPECT_EQ (found->valueList->name, c.list);
    EXPECT_FLOAT_EQ (found->showMin, c.showMin);
    EXPECT_FLOAT_EQ (found->showMax, c.showMax);
    EXPECT_EQ (found->enabled, c.enabled);
    ASSERT_FALSE (found->names.empty());
    EXPECT_EQ (found->names[0], c.english);

    // The index range covers exactly the items within the shown range.
    const auto& items = found->valueList->items;
    ASSERT_LE (0, found->minIndex);
    ASSERT_LE (found->minIndex, found->maxIndex);
    ASSERT_LT (found->maxIndex, (int) items.size());
    // Half a raw step in shown units, 0.5 / scale: 5 for scale 0.10, 0.005 for scale 100, so float
    // rounding at a range edge does not fail the item lying on it.
    const float tolerance = 0.5f / found->valueList->scale;
    EXPECT_GE (items[(size_t) found->minIndex].shownValue, c.showMin - tolerance);
    EXPECT_LE (items[(size_t) found->maxIndex].shownValue, c.showMax + tolerance);
    // The items just outside the range must lie beyond it, so minIndex and maxIndex are the
    // tightest fit; Reverb's Lo Cutoff, 1000 to 22000, starts at the first item from 1000 on and
    // ends at the list's last item, 22000.
    if (found->minIndex > 0)
        EXPECT_LT (items[(size_t) found->minIndex - 1].shownValue, c.showMin);
    // When the stated maximum runs past the list, as Overdrive's Drive does with 128 on a list
    // ending at 127, maxIndex is the last item and this check is skipped.
    if (found->maxIndex + 1 < (int) items.size())
        EXPECT_GT (items[(size_t) found->maxIndex + 1].shownValue, c.showMax);
}

INSTANTIATE_TEST_SUITE_P (Embedded, ParameterInventory, ::testing::ValuesIn (allParameterCases()),
                          [] (const auto& info) {
                              return caseName (std::string (info.param.kind) + "_" + info.param.type + "_"
                                               + info.param.key);
                          });

class DefaultInventory : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P (DefaultInventory, HasItsDefaultsAndTheirNearestItems)
{
    const auto& c = GetParam();
    const auto* type = findType (c.kind, c.type);
    ASSERT_NE (type, nullptr);
    // The sub-type is looked up by its number, as the case gives it.
    const auto* subType = findSubType (*type, c.subType);
    ASSERT_NE (subType, nullptr);
    // Both default lists need one entry per stated value; because values map to parameters by
    // position, the i-th default uses parameters[i]'s list and range.
    ASSERT_EQ (subType->defaultValues.size(), c.values.size());
    ASSERT_EQ (subType->defaultIndices.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i)
    {
        // Defaults are compared in shown units with float tolerance, so values such as 0.34 and
        // 2.61 match their float forms.
        EXPECT_FLOAT_EQ (subType->defaultValues[i], c.values[i]) << i;

        // No item within the parameter's range lies nearer to the default.
        const auto& parameter = type->parameters[i];
        const auto& items = parameter.valueList->items;
        // The loader's chosen index for this default must lie within the parameter's range.
        const int index = subType->defaultIndices[i];
        ASSERT_GE (index, parameter.minIndex) << i;
        ASSERT_LE (index, parameter.maxIndex) << i;
        const float chosen = std::abs (items[(size_t) index].shownValue - c.values[i]);
        // No item in that range may lie nearer than the chosen one; the 1e-3 slack lets a tie
        // between two equally near items go either way and absorbs float rounding.
        for (int k = parameter.minIndex; k <= parameter.maxIndex; ++k)
            EXPECT_GE (std::abs (items[(size_t) k].shownValue - c.values[i]) + 1e-3f, chosen)
                << "parameter " << i << " item " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Embedded, DefaultInventory, ::testing::ValuesIn (allDefaultCases()),
                          [] (const auto& info) {
                              return caseName (std::string (info.param.kind) + "_" + info.param.type + "_"
                                               + std::to_string (info.param.subType));
                          });

TEST (EffectDefinitionText, MultiEffectRepeatsInsertEffectWithTwoNames)
{
    const auto& insert = table().insertEffects;
    const auto& multi = table().multiEffects;
    // The multi-effect list must match the insertion list type for type, in the same order.
    ASSERT_EQ (multi.size(), insert.size());
    for (size_t t = 0; t < insert.size(); ++t)
    {
        const auto& a = *insert[t];
        const auto& b = *multi[t];
        EXPECT_EQ (b.key, a.key);
        EXPECT_EQ (b.number, a.number);
        // The multi copy keeps only the first two names, English and Chinese, of each type and
        // each parameter.
        EXPECT_EQ (b.names, (std::vector<std::string> (a.names.begin(), a.names.begin() + 2)));
        ASSERT_EQ (b.parameters.size(), a.parameters.size());
        for (size_t p = 0; p < a.parameters.size(); ++p)
        {
            EXPECT_EQ (b.parameters[p].names,
                       (std::vector<std::string> (a.parameters[p].names.begin(), a.parameters[p].names.begin() + 2)));
            // Ranges and default indices must match, so both kinds map every value onto the same
            // list items; the default values themselves are not compared here.
            EXPECT_EQ (b.parameters[p].minIndex, a.parameters[p].minIndex);
            EXPECT_EQ (b.parameters[p].maxIndex, a.parameters[p].maxIndex);
        }
        ASSERT_EQ (b.subTypes.size(), a.subTypes.size());
        for (size_t s = 0; s < a.subTypes.size(); ++s)
        {
            EXPECT_EQ (b.subTypes[s].names.size(), 2u);
            EXPECT_EQ (b.subTypes[s].defaultIndices, a.subTypes[s].defaultIndices);
        }
    }
}

// Eight names per line where the keyboard gives them: English, a Chinese
// translation, and the English name again for the other six languages.
TEST (EffectDefinitionText, NamesComeInEveryLanguage)
{
    // An ASSERT inside the lambda returns from the lambda only, so a wrong name count skips the
    // rest of that list's checks while the loops go on.
    auto checkNames = [] (const std::vector<std::string>& names, size_t expectedCount, bool translated,
                          const std::string& where) {
        ASSERT_EQ (names.size(), expectedCount) << where;
        EXPECT_FALSE (names[0].empty()) << where;
        EXPECT_FALSE (names[1].empty()) << where;
        // A name counts as translated when it differs from the English one and holds a byte of
        // 0x80 or above, that is, a non-ASCII UTF-8 character. Type names need not be translated,
        // since Global Reverb and several chorus types carry their English name in both places.
        if (translated)
        {
            EXPECT_NE (names[1], names[0]) << where;
            EXPECT_TRUE (std::any_of (names[1].begin(), names[1].end(), [] (char c) { return (unsigned char) c >= 0x80; }))
                << where << ": " << names[1];
        }
        // From the third name on, each must repeat the English one.
        for (size_t i = 2; i < names.size(); ++i)
            EXPECT_EQ (names[i], names[0]) << where;
    };
    for (const char* kind : { kChannel, kInsert, kMulti, kReverb, kChorus })
    {
        // The expected count depends on the kind alone: 2 for the multi-effect and global reverb
        // kinds, 8 for the rest.
        const size_t count = (std::string (kind) == kMulti || std::string (kind) == kReverb) ? 2 : 8;
        for (const auto& type : kindList (kind))
        {
            checkNames (type->names, count, false, std::string (kind) + " " + type->key);
            for (const auto& parameter : type->parameters)
                checkNames (parameter.names, count, true, type->key + " " + parameter.key);
            for (const auto& subType : type->subTypes)
                checkNames (subType.names, count, true, type->key + " " + subType.names[0]);
        }
    }
}
