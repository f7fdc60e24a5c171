#pragma once
// The effect definitions: value lists, and for every effect kind its types with
// their parameters and sub-types (presets), read from the effect-definition text.
//
// Built once at start-up on the message thread and only read afterwards, so
// readers on any thread need no lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One step of a value list.
struct EffectValueItem
{
    float shownValue = 0.0f;  // MIDI value / scale - offset
    int32_t midiValue = 0;
    std::string text;         // what the editor shows
    std::string valueText;    // the shown value with two decimals at most, then the unit
};

// One value list.
struct EffectParamValsInfo
{
    std::string name;
    std::vector<EffectValueItem> items;
    bool loaded = false;
    std::string unit;
    float scale = 1.0f;
    int32_t offset = 0;
};

// One parameter of an effect type.
struct EffectParameterDescription
{
    int32_t number = 0;  // carried by the messages to the keyboard
    std::string key;
    std::shared_ptr<const EffectParamValsInfo> valueList;
    float showMin = 0.0f;
    float showMax = 0.0f;
    bool enabled = false;
    // The first and the last index of the value list within showMin..showMax.
    int32_t minIndex = 0;
    int32_t maxIndex = -1;
    std::vector<std::string> names;  // one per interface language, English first
};

// One preset of an effect type.
struct EffectSubType
{
    int32_t number = 0;
    std::vector<std::string> names;
    std::vector<int32_t> defaultIndices;  // one value-list index per parameter
    std::vector<float> defaultValues;     // one shown value per parameter
};

// One effect type.
struct EffectWithSub
{
    int32_t number = 0;
    std::string key;
    std::vector<std::string> names;
    std::vector<EffectParameterDescription> parameters;
    std::vector<EffectSubType> subTypes;
};

using EffectKindList = std::vector<std::shared_ptr<const EffectWithSub>>;

struct EffectParameterTable
{
    EffectKindList insertEffects;
    EffectKindList channelEffects;
    EffectKindList multiEffects;
    EffectKindList reverbEffects;
    EffectKindList chorusEffects;
    // In ascending order of their names, byte by byte.
    std::vector<std::shared_ptr<const EffectParamValsInfo>> valueLists;
};

// Fills the table from the lines of the definition text. False when a value list
// is malformed; the table is then left as it was. A malformed type, parameter or
// preset line leaves only its own kind empty.
bool loadEffectParameterTable (EffectParameterTable& table, const std::vector<std::string>& lines);

// The index of the item whose MIDI value equals value; else -1 when exactOnly,
// otherwise the nearest item (the first of equally near ones). -1 for no items.
int findValueListIndex (int value, bool exactOnly, const std::vector<EffectValueItem>& items);

// (offset + shown) x scale, truncated towards zero; values beyond 32 bits give the
// nearest 32-bit value, and a value that is not a number gives 0.
int32_t effectShowToMidi (float shownValue, const EffectParamValsInfo& list);
int32_t effectShowToMidiRaw (int32_t offset, float shownValue, float scale);
// MIDI value / scale - offset.
float effectMidiToShow (int32_t midiValue, int32_t offset, float scale);
