#pragma once
// The constant option lists behind the voice editor (value lists, play modes,
// harmony presets, filter cutoffs) and the effect definitions, with the questions
// the voice model, the audition and the editor pages ask of them.
//
// One instance, built on the message thread at start-up before any other thread
// can ask for it; nothing changes after start-up, so readers need no lock.
#include "voice/model/EffectParameterTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VoiceCommonBlock;

struct HarmonyPresetItem
{
    int32_t number = 0;
    int32_t subNumber = 0;
    std::string name;
};

struct HarmonyTypeItem
{
    std::string name;
    std::vector<HarmonyPresetItem> presets;
};

class VoiceParameterDefinitions
{
public:
    // Fills every member except effectTable, which start-up loads from the
    // embedded effect-definition text.
    VoiceParameterDefinitions();
    ~VoiceParameterDefinitions();

    // These lists fill only midiValue and text.
    std::vector<EffectValueItem> values0To127;
    std::vector<EffectValueItem> valuesCentered64;
    std::vector<EffectValueItem> valuesReversed127;
    std::vector<EffectValueItem> values1To12;
    std::vector<EffectValueItem> values64To127;
    std::vector<EffectValueItem> playModes;           // texts are translation keys
    std::vector<EffectValueItem> valuesMinus2To2;
    std::vector<EffectValueItem> modulationTypes;     // texts are translation keys
    std::vector<EffectValueItem> arpeggioDirections;  // texts are translation keys

    std::vector<std::shared_ptr<const HarmonyTypeItem>> harmonyTypes;
    std::vector<EffectValueItem> cutoffValues;
    EffectParameterTable effectTable;

    // The harmony preset of a voice's (number, subNumber) pair: in the first group
    // the number alone decides, in the others both must match. The out values are
    // set only when a preset is found.
    bool findHarmonyPreset (int number, int subNumber, int& groupIndex, int& presetIndex) const;

    // The insertion-effect type and preset with these numbers (compared as bytes).
    // A type whose number matches without such a preset does not end the search.
    bool findEffectType (int typeNumber, int subTypeNumber, int& typeIndex, int& subTypeIndex) const;

    // A copy of the parameters of that insertion-effect type; the first type's when
    // it is not found, none when there are no insertion-effect types.
    std::vector<EffectParameterDescription> effectTypeList (int typeNumber, int subTypeNumber) const;

    // The EQ parameter at index (of the first channel-effect type) in the common
    // block: "LowGain" byte 28, "HighGain" byte 29, "LowFreq" bytes 30-31 and
    // "HighFreq" bytes 32-33 (16-bit, little-endian). Other parameters, and an index
    // outside the EQ type, store nothing and read as -1.
    void storeEqParameter (VoiceCommonBlock& block, int index, int value) const;
    int eqParameterValue (const VoiceCommonBlock& block, int index) const;

    // The unit text of the value list of the EQ parameter at index ("Hz", "dB");
    // empty for an index outside the EQ type.
    std::string effectParameterName (int index) const;

private:
    const EffectParameterDescription* eqParameter (int index) const;
};

// The one instance, built on first use; deleteVoiceParameterDefinitions frees it at exit.
VoiceParameterDefinitions* getVoiceParameterDefinitions();
void deleteVoiceParameterDefinitions();

// "Harmony_Type_" + the group's name, and its translation.
std::string harmonyTypeKey (const HarmonyTypeItem& group);
juce::String translatedHarmonyTypeName (const HarmonyTypeItem& group);
// "Harmony_Preset_" + the preset's name, and its translation.
std::string harmonyPresetKey (const HarmonyPresetItem& preset);
juce::String translatedHarmonyPresetName (const HarmonyPresetItem& preset);

// An entry's name in the interface language (1 to 8): name number language - 1;
// the first name for any other language index and when the entry gives fewer names.
// Without a language index the current interface language is used.
std::string localizedEffectTypeName (const EffectWithSub& type);
std::string localizedEffectTypeName (const EffectWithSub& type, int languageIndex);
std::string localizedEffectPresetName (const EffectSubType& preset);
std::string localizedEffectPresetName (const EffectSubType& preset, int languageIndex);
std::string localizedEffectParameterName (const EffectParameterDescription& parameter);
std::string localizedEffectParameterName (const EffectParameterDescription& parameter, int languageIndex);

// The text of the item that findValueListIndex finds for midiValue; empty when none.
std::string effectValueText (const std::vector<EffectValueItem>& items, bool exactOnly, int midiValue);

// asin (value / 65536) x 44100 / pi, value taken as an unsigned 16-bit number.
double cutoffFrequency (int value);
