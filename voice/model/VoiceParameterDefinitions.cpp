/*
 * Builds the voice editor's fixed option lists once, in the constructor, and answers lookups over
 * them and over the effect table that start-up loads into the same object. The harmony and
 * insertion-effect searches turn a voice's stored numbers into list positions. The EQ helpers use
 * a parameter's key to tie an index in the first channel-effect type to fixed bytes of a voice's
 * common block. Free functions hand out the shared instance, which getVoiceParameterDefinitions
 * creates and deleteVoiceParameterDefinitions frees, and pick localized or translated names for
 * groups, types, presets and parameters.
 */
#include "voice/model/VoiceParameterDefinitions.h"

#include "shared/LanguageManager.h"
#include "voice/model/VoiceManager.h"

#include <cmath>

namespace
{
// Set by the first getVoiceParameterDefinitions and reset to nullptr by
// deleteVoiceParameterDefinitions, so a later get builds a fresh object.
VoiceParameterDefinitions* instance = nullptr;

EffectValueItem item (int midiValue, std::string text)
{
    EffectValueItem result;
    result.midiValue = midiValue;
    result.text = std::move (text);
    return result;
}

// One item per value from first to last inclusive, with text n + textOffset: numbered (0, 127,
// -64) pairs value 0 with "-64", 64 with "0" and 127 with "63".
std::vector<EffectValueItem> numbered (int first, int last, int textOffset = 0)
{
    std::vector<EffectValueItem> items;
    for (int n = first; n <= last; ++n)
        items.push_back (item (n, std::to_string (n + textOffset)));
    return items;
}

// Each key's value is its position, read from items.size() before the push, so the values run 0,
// 1, 2 in the order the keys are given.
std::vector<EffectValueItem> keyed (std::initializer_list<const char*> keys)
{
    std::vector<EffectValueItem> items;
    for (const auto* key : keys)
        items.push_back (item ((int) items.size(), key));
    return items;
}

std::shared_ptr<const HarmonyTypeItem> harmonyGroup (const char* name, std::vector<HarmonyPresetItem> presets)
{
    auto group = std::make_shared<HarmonyTypeItem>();
    group->name = name;
    group->presets = std::move (presets);
    return group;
}

enum class EqField
{
    none,
    lowGain,
    highGain,
    lowFrequency,
    highFrequency
};

// The match is exact and case-sensitive; any other key gives none, and then both storing and
// reading do nothing.
EqField eqField (const std::string& key)
{
    if (key == "LowGain")
        return EqField::lowGain;
    if (key == "HighGain")
        return EqField::highGain;
    if (key == "LowFreq")
        return EqField::lowFrequency;
    if (key == "HighFreq")
        return EqField::highFrequency;
    return EqField::none;
}

// The function returns a reference, so the empty case needs the function-local static rather than
// a temporary. names[languageIndex - 1] is used only when the index lies in 1..languageCount and
// inside the list; language 3 with two names falls back to names[0].
const std::string& localizedName (const std::vector<std::string>& names, int languageIndex)
{
    static const std::string none;
    if (names.empty())
        return none;
    // Lines of some kinds give fewer than eight names: those languages show the first.
    if (languageIndex >= 1 && languageIndex <= LanguageManager::languageCount
        && (size_t) languageIndex <= names.size())
        return names[(size_t) languageIndex - 1];
    return names.front();
}

int currentLanguage()
{
    return LanguageManager::getInstance()->getLanguage();
}
} // namespace

VoiceParameterDefinitions::VoiceParameterDefinitions()
{
    values0To127 = numbered (0, 127);
    valuesCentered64 = numbered (0, 127, -64);
    // Items run from high value to low: value 127 shows "0" and value 0 shows "127".
    for (int n = 127; n >= 0; --n)
        valuesReversed127.push_back (item (n, std::to_string (127 - n)));
    values1To12 = numbered (1, 12);
    values64To127 = numbered (64, 127);
    playModes = keyed ({ "PlayMode_Poly", "PlayMode_Poly_Portamento", "PlayMode_Mono", "PlayMode_Mono_Portamento",
                         "PlayMode_Mono_Legato" });
    valuesMinus2To2 = numbered (-2, 2);
    modulationTypes = keyed ({ "ModulationType_Amplitude", "ModulationType_Pitch" });
    arpeggioDirections = keyed ({ "Up", "Down", "Alt_1", "Alt_2", "AsPlayed", "Random" });

    // The Harmony group's presets carry subNumber -1, which findHarmonyPreset ignores for the
    // first group. In the other groups every preset shares one number (Echo uses 13) and subNumber
    // tells them apart.
    harmonyTypes = {
        harmonyGroup ("Harmony", { { 0, -1, "Duet" }, { 1, -1, "Country Duet" }, { 2, -1, "Rock Duet" },
                                   { 3, -1, "Trio" }, { 4, -1, "Country Trio" }, { 5, -1, "Full Chord" },
                                   { 6, -1, "Block" }, { 7, -1, "4 Close 1" }, { 8, -1, "4 Close 2" },
                                   { 9, -1, "4 Open" }, { 10, -1, "Octave" }, { 11, -1, "1+5" },
                                   { 12, -1, "Strum" } }),
        harmonyGroup ("Echo", { { 13, 4, "Echo 4" }, { 13, 6, "Echo 6" }, { 13, 8, "Echo 8" }, { 13, 12, "Echo 12" } }),
        harmonyGroup ("Tremolo", { { 14, 8, "Tremolo 8" }, { 14, 12, "Tremolo 12" }, { 14, 16, "Tremolo 16" },
                                   { 14, 32, "Tremolo 32" } }),
        harmonyGroup ("Trill", { { 15, 12, "Trill 12" }, { 15, 16, "Trill 16" }, { 15, 24, "Trill 24" },
                                 { 15, 32, "Trill 32" } }),
    };

    // The top step is the filter's fully open value, 0x7FFF, rather than 127 x 256.
    for (int j = 0; j <= 127; ++j)
    {
        // j = 1 gives 256, whose cutoff asin (256 / 65536) x 44100 / pi is about 54.8 and shows as
        // "55". j = 127 gives 0x7FFF, about 7349.8, shown as "7350". Adding 0.5 before the int
        // cast rounds these non-negative results to nearest.
        const int value = j < 127 ? j * 256 : 0x7FFF;
        cutoffValues.push_back (item (value, std::to_string ((int) (cutoffFrequency (value) + 0.5))));
    }
}

VoiceParameterDefinitions::~VoiceParameterDefinitions() = default;

// Groups and presets are scanned in order and the first match wins. (13, 6) finds group 1, preset
// 1; (13, 5) matches nothing and returns false.
bool VoiceParameterDefinitions::findHarmonyPreset (int number, int subNumber, int& groupIndex, int& presetIndex) const
{
    for (size_t g = 0; g < harmonyTypes.size(); ++g)
    {
        const auto& presets = harmonyTypes[g]->presets;
        for (size_t p = 0; p < presets.size(); ++p)
        {
            // The first group's presets differ by number alone.
            if (presets[p].number == number && (g == 0 || presets[p].subNumber == subNumber))
            {
                groupIndex = (int) g;
                presetIndex = (int) p;
                return true;
            }
        }
    }
    return false;
}

bool VoiceParameterDefinitions::findEffectType (int typeNumber, int subTypeNumber, int& typeIndex,
                                                int& subTypeIndex) const
{
    const auto& types = effectTable.insertEffects;
    for (size_t t = 0; t < types.size(); ++t)
    {
        // Comparing low bytes means a typeNumber of 256 matches a type numbered 0, and -1 matches
        // 255.
        if ((uint8_t) types[t]->number != (uint8_t) typeNumber)
            continue;
        const auto& subTypes = types[t]->subTypes;
        for (size_t s = 0; s < subTypes.size(); ++s)
        {
            if ((uint8_t) subTypes[s].number == (uint8_t) subTypeNumber)
            {
                typeIndex = (int) t;
                subTypeIndex = (int) s;
                return true;
            }
        }
    }
    return false;
}

std::vector<EffectParameterDescription> VoiceParameterDefinitions::effectTypeList (int typeNumber,
                                                                                   int subTypeNumber) const
{
    const auto& types = effectTable.insertEffects;
    int typeIndex = 0, subTypeIndex = 0;
    if (! findEffectType (typeNumber, subTypeNumber, typeIndex, subTypeIndex))
        typeIndex = 0;
    // This is reached with index 0 only when the table is empty, the one case where the fallback
    // type does not exist.
    if ((size_t) typeIndex >= types.size())
        return {};
    return types[(size_t) typeIndex]->parameters;
}

const EffectParameterDescription* VoiceParameterDefinitions::eqParameter (int index) const
{
    const auto& types = effectTable.channelEffects;
    // Only the first channel-effect type serves as the EQ. A negative or too-large index, or an
    // empty channel list, gives nullptr, and every EQ helper checks for it.
    if (types.empty() || index < 0 || (size_t) index >= types.front()->parameters.size())
        return nullptr;
    return &types.front()->parameters[(size_t) index];
}

void VoiceParameterDefinitions::storeEqParameter (VoiceCommonBlock& block, int index, int value) const
{
    const auto* parameter = eqParameter (index);
    if (parameter == nullptr)
        return;
    auto& bytes = block.bytes;
    // The value is split for the 16-bit frequency fields: 0x1234 stores 0x34 and then 0x12. The
    // gain fields keep only the low byte, and bits above 16 are dropped.
    const auto low = (uint8_t) (value & 0xFF);
    const auto high = (uint8_t) ((value >> 8) & 0xFF);
    switch (eqField (parameter->key))
    {
        case EqField::lowGain: bytes[28] = low; break;
        case EqField::highGain: bytes[29] = low; break;
        case EqField::lowFrequency: bytes[30] = low; bytes[31] = high; break;
        case EqField::highFrequency: bytes[32] = low; bytes[33] = high; break;
        case EqField::none: break;
    }
}

int VoiceParameterDefinitions::eqParameterValue (const VoiceCommonBlock& block, int index) const
{
    const auto* parameter = eqParameter (index);
    if (parameter == nullptr)
        return -1;
    const auto& bytes = block.bytes;
    switch (eqField (parameter->key))
    {
        case EqField::lowGain: return bytes[28];
        case EqField::highGain: return bytes[29];
        // This rebuilds the little-endian pair, so a frequency stored by storeEqParameter within
        // 0..65535 reads back unchanged.
        case EqField::lowFrequency: return bytes[30] | (bytes[31] << 8);
        case EqField::highFrequency: return bytes[32] | (bytes[33] << 8);
        case EqField::none: break;
    }
    return -1;
}

std::string VoiceParameterDefinitions::effectParameterName (int index) const
{
    const auto* parameter = eqParameter (index);
    // A parameter without a value list has no unit, so the result is empty for it as well.
    if (parameter == nullptr || parameter->valueList == nullptr)
        return {};
    return parameter->valueList->unit;
}

VoiceParameterDefinitions* getVoiceParameterDefinitions()
{
    // There is no lock here; the single instance depends on the first call coming at start-up on
    // the message thread, as the header states.
    if (instance == nullptr)
        instance = new VoiceParameterDefinitions();
    return instance;
}

void deleteVoiceParameterDefinitions()
{
    delete instance;
    instance = nullptr;
}

std::string harmonyTypeKey (const HarmonyTypeItem& group)
{
    return "Harmony_Type_" + group.name;
}

juce::String translatedHarmonyTypeName (const HarmonyTypeItem& group)
{
    return LanguageManager::getInstance()->translate (harmonyTypeKey (group));
}

std::string harmonyPresetKey (const HarmonyPresetItem& preset)
{
    return "Harmony_Preset_" + preset.name;
}

juce::String translatedHarmonyPresetName (const HarmonyPresetItem& preset)
{
    return LanguageManager::getInstance()->translate (harmonyPresetKey (preset));
}

std::string localizedEffectTypeName (const EffectWithSub& type)
{
    // Each one-argument overload reads the current interface language and forwards to its
    // two-argument form, which then picks among the entry's names.
    return localizedEffectTypeName (type, currentLanguage());
}

std::string localizedEffectTypeName (const EffectWithSub& type, int languageIndex)
{
    return localizedName (type.names, languageIndex);
}

std::string localizedEffectPresetName (const EffectSubType& preset)
{
    return localizedEffectPresetName (preset, currentLanguage());
}

std::string localizedEffectPresetName (const EffectSubType& preset, int languageIndex)
{
    return localizedName (preset.names, languageIndex);
}

std::string localizedEffectParameterName (const EffectParameterDescription& parameter)
{
    return localizedEffectParameterName (parameter, currentLanguage());
}

std::string localizedEffectParameterName (const EffectParameterDescription& parameter, int languageIndex)
{
    return localizedName (parameter.names, languageIndex);
}

std::string effectValueText (const std::vector<EffectValueItem>& items, bool exactOnly, int midiValue)
{
    const int index = findValueListIndex (midiValue, exactOnly, items);
    // findValueListIndex decides how exactOnly treats a value missing from the list; a negative
    // result yields the empty string instead of an out-of-range read.
    return index < 0 ? std::string() : items[(size_t) index].text;
}

double cutoffFrequency (int value)
{
    // The cast wraps negative input, so -1 becomes 65535. Over 0..65535 the result rises from 0
    // toward 22050, half of 44100, without reaching it.
    const auto unsignedValue = (uint16_t) value;
    return std::asin (unsignedValue / 65536.0) * 44100.0 / juce::MathConstants<double>::pi;
}
