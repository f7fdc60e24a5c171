/*
 * Builds the effect parameter table from the lines of an INI-style text. The lines are first
 * sorted into sections, and every "Effect ParaValList_<name>" section becomes a shared value list
 * of MIDI values with shown values and texts. Each effect kind ("Insert Effect", "Channel Effect"
 * and so on) lists its types in the section of its own name, with parameters in "<kind>
 * ParaOfType_<type>" and subtypes with defaults in "<kind> PresetOfType_<type>". A bad value list
 * fails the whole load and leaves the table as it was; a bad type, parameter or preset line only
 * empties that kind's list.
 */
#include "voice/model/EffectParameterTable.h"

#include "shared/TextUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace
{
const std::string valueListPrefix = "Effect ParaValList_";

struct KeyLine
{
    std::string key;
    std::string value;
};
using SectionMap = std::map<std::string, std::vector<KeyLine>>;
using ValueListMap = std::map<std::string, std::shared_ptr<const EffectParamValsInfo>>;

std::optional<int32_t> readInteger (const std::string& text)
{
    try
    {
        // Any invalid_argument or out_of_range thrown by parseInteger becomes nothing, so callers
        // test one optional instead of catching.
        return parseInteger (text);
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const std::out_of_range&)
    {
    }
    return std::nullopt;
}

// A decimal number at the start of the text, read the same way in every locale;
// nothing when no number starts there or it is not finite.
std::optional<float> readDecimal (const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes no leading plus sign, so one is skipped and "+1.5" reads as 1.5. Only
    // a prefix has to parse, so "1.5dB" also gives 1.5.
    if (begin != end && *begin == '+')
        ++begin;
    float value = 0.0f;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

// Sorts the key lines of the text into value-list sections and all others.
void sortLines (const std::vector<std::string>& lines, SectionMap& valueListLines, SectionMap& sections)
{
    std::string section;
    for (const auto& line : lines)
    {
        // Empty lines and lines starting with ';' are comments.
        if (line.empty() || line[0] == ';')
            continue;

        const auto open = line.find ('[');
        const auto close = line.rfind (']');
        // A line with a '[' and a later ']' is a section header; rfind takes the last ']', so
        // "[a]b]" names section "a]b". Lines before any header belong to the section with the
        // empty name.
        if (open != std::string::npos && close != std::string::npos && close > open)
        {
            section = line.substr (open + 1, close - open - 1);
            continue;
        }

        const auto equals = line.find ('=');
        // A key line needs exactly one '=' and a non-empty value; other lines are dropped
        // silently. Only the key is trimmed, and the value keeps its spaces.
        if (equals == std::string::npos || line.find ('=', equals + 1) != std::string::npos
            || equals + 1 == line.size())
            continue;

        KeyLine keyLine { line.substr (0, equals), line.substr (equals + 1) };
        trimString (keyLine.key);
        // Value-list sections are keyed by the name after the prefix, so "[Effect
        // ParaValList_Time]" is stored under "Time"; a section that appears twice collects the
        // lines of both.
        if (startsWith (section, valueListPrefix))
            valueListLines[section.substr (valueListPrefix.size())].push_back (std::move (keyLine));
        else
            sections[section].push_back (std::move (keyLine));
    }
}

std::shared_ptr<const EffectParamValsInfo> buildValueList (const std::string& name, const std::vector<KeyLine>& lines)
{
    auto list = std::make_shared<EffectParamValsInfo>();
    list->name = name;

    std::vector<std::string> texts;
    bool hasTexts = false;
    std::vector<int32_t> midiValues;
    for (const auto& line : lines)
    {
        // A repeated ValueTextArray or ValueMidiArray replaces the earlier one.
        if (line.key == "ValueTextArray")
        {
            texts = splitString (line.value, ",", true);
            hasTexts = true;
        }
        else if (line.key == "ValueMidiArray")
        {
            midiValues.clear();
            for (const auto& piece : splitString (line.value, ",", true))
            {
                const auto value = readInteger (piece);
                if (! value)
                    return nullptr;
                midiValues.push_back (*value);
            }
        }
        else if (line.key == "Info")
        {
            // Info holds unit, scale and offset separated by tabs; extra fields are ignored.
            const auto parts = splitString (line.value, "\t", true);
            if (parts.size() < 3)
                return nullptr;
            const auto scale = readDecimal (parts[1]);
            const auto offset = readInteger (parts[2]);
            if (! scale || ! offset)
                return nullptr;
            list->unit = parts[0];
            list->scale = *scale;
            list->offset = *offset;
        }
    }

    // Fails with no MIDI values, or with a text list whose count differs from theirs.
    if (midiValues.empty() || (hasTexts && texts.size() != midiValues.size()))
        return nullptr;

    list->items.reserve (midiValues.size());
    for (size_t i = 0; i < midiValues.size(); ++i)
    {
        EffectValueItem item;
        item.midiValue = midiValues[i];
        // With unit dB, scale 2 and offset 10, MIDI value 30 shows as 30 / 2 - 10 = 5. Its
        // valueText is that number formatted with the unit appended, and text falls back to
        // valueText when no ValueTextArray was given.
        item.shownValue = effectMidiToShow (item.midiValue, list->offset, list->scale);
        item.valueText = formatTwoDecimals (item.shownValue) + list->unit;
        item.text = hasTexts ? texts[i] : item.valueText;
        list->items.push_back (std::move (item));
    }
    list->loaded = true;
    return list;
}

// Thrown by the builders below to abandon a whole effect kind; it is caught only in
// buildEffectTypes.
struct BuildError
{
};

int32_t integerOrThrow (const std::string& text)
{
    const auto value = readInteger (text);
    if (! value)
        throw BuildError();
    return *value;
}

float decimalOrThrow (const std::string& text)
{
    const auto value = readDecimal (text);
    if (! value)
        throw BuildError();
    return *value;
}

EffectParameterDescription buildParameter (const KeyLine& line, const ValueListMap& valueLists)
{
    // The value holds, separated by tabs, the parameter number, the value-list name, the shown
    // minimum and maximum, an enabled flag, and then one or more names.
    const auto parts = splitString (line.value, "\t", true);
    if (parts.size() < 6)
        throw BuildError();

    EffectParameterDescription parameter;
    parameter.key = line.key;
    parameter.number = integerOrThrow (parts[0]);
    const auto list = valueLists.find (parts[1]);
    // The list must already be built and loaded, which is why all value lists are made before any
    // parameter.
    if (list == valueLists.end() || list->second == nullptr || ! list->second->loaded)
        throw BuildError();
    parameter.valueList = list->second;
    parameter.showMin = decimalOrThrow (parts[2]);
    parameter.showMax = decimalOrThrow (parts[3]);
    parameter.enabled = integerOrThrow (parts[4]) != 0;
    parameter.names.assign (parts.begin() + 5, parts.end());

    const auto& items = parameter.valueList->items;
    const auto low = effectShowToMidi (parameter.showMin, *parameter.valueList);
    const auto high = effectShowToMidi (parameter.showMax, *parameter.valueList);
    // minIndex is the first item whose MIDI value reaches the low bound, and maxIndex is the last
    // one not above the high bound. With MIDI items 0, 10, 20, 30 and bounds 5 and 25, they become
    // 1 and 2. An index with no qualifying item stays at size or -1, and the range check below
    // rejects the parameter.
    parameter.minIndex = (int32_t) items.size();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].midiValue >= low)
        {
            parameter.minIndex = (int32_t) i;
            break;
        }
    parameter.maxIndex = -1;
    for (size_t i = items.size(); i-- > 0;)
        if (items[i].midiValue <= high)
        {
            parameter.maxIndex = (int32_t) i;
            break;
        }
    if (parameter.maxIndex < parameter.minIndex)
        throw BuildError();
    return parameter;
}

void applyPresetLine (const KeyLine& line, const std::vector<EffectParameterDescription>& parameters,
                      std::vector<EffectSubType>& subTypes)
{
    // SUB_TYPE_NB starts a subtype (number, then names) whose defaults are each parameter's
    // minimum until a DEFAULT_PARAS_VAL line follows.
    if (line.key == "SUB_TYPE_NB")
    {
        const auto parts = splitString (line.value, "\t", true);
        if (parts.size() < 2)
            throw BuildError();
        EffectSubType subType;
        subType.number = integerOrThrow (parts[0]);
        subType.names.assign (parts.begin() + 1, parts.end());
        for (const auto& parameter : parameters)
        {
            subType.defaultValues.push_back (parameter.showMin);
            subType.defaultIndices.push_back (parameter.minIndex);
        }
        subTypes.push_back (std::move (subType));
    }
    else if (line.key == "DEFAULT_PARAS_VAL")
    {
        const auto parts = splitString (line.value, "\t", true);
        // Defaults belong to the latest subtype, so they fail before any SUB_TYPE_NB. They need
        // one value per parameter, and extra values are ignored.
        if (subTypes.empty() || parts.size() < parameters.size())
            throw BuildError();
        auto& subType = subTypes.back();
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const auto& parameter = parameters[i];
            const auto value = decimalOrThrow (parts[i]);
            // Each default picks the nearest list item and is clamped into the parameter's index
            // range, while defaultValues keeps the shown value as written.
            auto index = findValueListIndex (effectShowToMidi (value, *parameter.valueList), false,
                                             parameter.valueList->items);
            if (index < parameter.minIndex)
                index = parameter.minIndex;
            if (index > parameter.maxIndex)
                index = parameter.maxIndex;
            subType.defaultValues[i] = value;
            subType.defaultIndices[i] = index;
        }
    }
}

const std::vector<KeyLine>& linesOf (const SectionMap& sections, const std::string& name)
{
    // A missing section gives this static empty vector, so the returned reference stays valid.
    static const std::vector<KeyLine> none;
    const auto found = sections.find (name);
    return found == sections.end() ? none : found->second;
}

EffectKindList buildEffectTypes (const std::vector<KeyLine>& typeLines, const SectionMap& parameterSections,
                                 const SectionMap& presetSections, const ValueListMap& valueLists)
{
    EffectKindList types;
    try
    {
        for (const auto& line : typeLines)
        {
            // A type line gives the key, then the number and names; the key names the ParaOfType_
            // and PresetOfType_ sections of that type.
            const auto parts = splitString (line.value, "\t", true);
            if (parts.size() < 2)
                throw BuildError();

            auto type = std::make_shared<EffectWithSub>();
            type->key = line.key;
            type->number = integerOrThrow (parts[0]);
            type->names.assign (parts.begin() + 1, parts.end());
            // Parameters keep the order of their section's lines, and that order is the index the
            // preset defaults use.
            for (const auto& parameterLine : linesOf (parameterSections, type->key))
                type->parameters.push_back (buildParameter (parameterLine, valueLists));
            for (const auto& presetLine : linesOf (presetSections, type->key))
                applyPresetLine (presetLine, type->parameters, type->subTypes);
            types.push_back (std::move (type));
        }
    }
    catch (const BuildError&)
    {
        // One bad line anywhere in the kind empties the kind's whole list, while the load still
        // succeeds.
        types.clear();
    }
    return types;
}

// The sections that begin with prefix, keyed by the rest of their names.
SectionMap sectionsWithPrefix (const SectionMap& sections, const std::string& prefix)
{
    SectionMap found;
    // The map is sorted, so the names starting with prefix follow each other from lower_bound on;
    // "Insert Effect ParaOfType_Delay" is returned under "Delay".
    for (auto it = sections.lower_bound (prefix); it != sections.end() && startsWith (it->first, prefix); ++it)
        found.emplace (it->first.substr (prefix.size()), it->second);
    return found;
}

EffectKindList readEffectKindSections (const std::string& kind, const SectionMap& sections,
                                       const ValueListMap& valueLists)
{
    // The type list is the section named exactly after the kind, such as "[Insert Effect]".
    return buildEffectTypes (linesOf (sections, kind), sectionsWithPrefix (sections, kind + " ParaOfType_"),
                             sectionsWithPrefix (sections, kind + " PresetOfType_"), valueLists);
}
} // namespace

bool loadEffectParameterTable (EffectParameterTable& table, const std::vector<std::string>& lines)
{
    SectionMap valueListLines, sections;
    sortLines (lines, valueListLines, sections);

    ValueListMap valueLists;
    // Every value list must build, whether any parameter uses it or not; one failure returns false
    // before the table is touched.
    for (const auto& [name, listLines] : valueListLines)
    {
        auto list = buildValueList (name, listLines);
        if (list == nullptr)
            return false;
        valueLists.emplace (name, std::move (list));
    }

    // Built aside and moved in at the end, so the table is only ever replaced as a whole.
    EffectParameterTable loaded;
    loaded.insertEffects = readEffectKindSections ("Insert Effect", sections, valueLists);
    loaded.channelEffects = readEffectKindSections ("Channel Effect", sections, valueLists);
    loaded.multiEffects = readEffectKindSections ("Multi Effect", sections, valueLists);
    loaded.reverbEffects = readEffectKindSections ("Global Reverb Effect", sections, valueLists);
    loaded.chorusEffects = readEffectKindSections ("Global Chorus Effect", sections, valueLists);
    // The shared lists go into the table in name order, which is the map's order.
    for (auto& entry : valueLists)
        loaded.valueLists.push_back (std::move (entry.second));

    table = std::move (loaded);
    return true;
}

int findValueListIndex (int value, bool exactOnly, const std::vector<EffectValueItem>& items)
{
    // An exact match returns at once. Otherwise the first item at the smallest distance wins,
    // since only a strictly smaller distance replaces it: items 0, 10, 20 and value 15 give index
    // 1. An empty list gives -1, as does exactOnly without an exact match.
    int nearest = -1;
    int64_t nearestDistance = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        // 64-bit: the distance between two 32-bit values may not fit in 32 bits.
        const auto distance = std::abs ((int64_t) items[i].midiValue - (int64_t) value);
        if (distance == 0)
            return (int) i;
        if (nearest < 0 || distance < nearestDistance)
        {
            nearest = (int) i;
            nearestDistance = distance;
        }
    }
    return exactOnly ? -1 : nearest;
}

int32_t effectShowToMidi (float shownValue, const EffectParamValsInfo& list)
{
    return effectShowToMidiRaw (list.offset, shownValue, list.scale);
}

int32_t effectShowToMidiRaw (int32_t offset, float shownValue, float scale)
{
    // The inverse of effectMidiToShow: offset 10, scale 2 and shown 5 give (10 + 5) x 2 = 30.
    double value = ((double) offset + (double) shownValue) * (double) scale;
    // Shown values such as 0.59 have no exact binary form, so 0.59 x 100 comes out
    // as 58.99999...: a product that misses a whole number only by that error is
    // taken as the whole number before truncating, or a default would pick the
    // neighbouring step.
    const double nearest = std::round (value);
    if (std::abs (value - nearest) <= 1.0e-6 * std::max (1.0, std::abs (value)))
        value = nearest;
    // Converting beyond the 32-bit range is undefined: give the nearest value.
    if (std::isnan (value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    // The cast truncates toward zero, so 2.7 gives 2 and -2.7 gives -2.
    return (int32_t) value;
}

float effectMidiToShow (int32_t midiValue, int32_t offset, float scale)
{
    return (float) midiValue / scale - (float) offset;
}
