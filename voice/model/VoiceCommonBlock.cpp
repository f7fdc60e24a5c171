/*
 * Fills a voice's 66 common bytes with their defaults, and writes insertion-effect and
 * harmony-preset choices into them by looking each value up in the shared parameter definitions.
 * setDefaults first writes its fixed bytes and then calls both helpers with index 0. A new voice
 * therefore starts with the first insertion type and its first sub-type, and with the first preset
 * of the first harmony group. Where a looked-up value is missing, the helpers leave the bytes that
 * were already written.
 */
#include "voice/model/VoiceCommonBlock.h"

#include "voice/model/VoiceParameterDefinitions.h"

#include <algorithm>

namespace
{
// The MIDI value of entry `index` of a parameter's value list; -1 when there is none.
int valueOfEntry (const EffectParameterDescription& parameter, int index)
{
    // Callers test for a negative result and then skip the write, so the target bytes keep what
    // was filled before; a default index of 5 in a 3-entry list writes nothing.
    if (parameter.valueList == nullptr || index < 0 ||
        static_cast<size_t> (index) >= parameter.valueList->items.size())
        return -1;
    return parameter.valueList->items[static_cast<size_t> (index)].midiValue;
}
} // namespace

void VoiceCommonBlock::setDefaults()
{
    // Zeroing first leaves bytes 0..3, which include the two bank bytes, at 0; each later step
    // overwrites only its own range.
    bytes.fill (0);
    constexpr uint8_t from4To27[] = {0,  8,  100, 40, 0,  64, 64, 64, 64, 64, 64, 64,
                                     64, 64, 0,   0,  0,  18, 1,  90, 85, 100, 64, 64};
    // The 24 table bytes land at positions 4..27; entry 1, value 8, is the group byte at position
    // 5, the general group.
    std::copy (std::begin (from4To27), std::end (from4To27), bytes.begin() + 4);
    std::fill (bytes.begin() + 28, bytes.begin() + 34, uint8_t (0xFF));

    // EQ: the default entry of every parameter of the EQ type, by key.
    const auto* definitions = getVoiceParameterDefinitions();
    const auto& channelTypes = definitions->effectTable.channelEffects;
    // Only the first channel-effect type and its first sub-type are used; with none defined the EQ
    // values are simply not stored.
    if (!channelTypes.empty() && !channelTypes.front()->subTypes.empty())
    {
        const auto& eq = *channelTypes.front();
        const auto& defaults = eq.subTypes.front().defaultIndices;
        // Parameter i pairs with default index i, and the shorter of the two lists bounds the
        // loop.
        for (size_t i = 0; i < eq.parameters.size() && i < defaults.size(); ++i)
        {
            const int value = valueOfEntry (eq.parameters[i], defaults[i]);
            if (value >= 0)
                definitions->storeEqParameter (*this, static_cast<int> (i), value);
        }
    }

    // Filled before the effect helper runs, because that helper covers bytes 41..52 itself.
    std::fill (bytes.begin() + 34, bytes.begin() + 41, uint8_t (0xFF));
    applyEffectDefaultsToCommon (*this, 0, 0);
    bytes[53] = 2;
    bytes[54] = 64;
    bytes[55] = 80;
    std::fill (bytes.begin() + 56, bytes.begin() + 60, uint8_t (0xFF));
    bytes[60] = 0;
    applyHarmonyPresetToCommon (*this, 0, 0);
    bytes[63] = 0;
    bytes[64] = 0xFF;
    bytes[65] = 0;
}

void applyEffectDefaultsToCommon (VoiceCommonBlock& block, int typeIndex, int subTypeIndex)
{
    // The five words are reset to 0xFFFF before any index check, so unknown indices still clear
    // the earlier parameters while bytes 41 and 52 keep their old numbers.
    std::fill (block.bytes.begin() + VoiceCommonBlock::insertParameters,
               block.bytes.begin() + VoiceCommonBlock::insertParameters + 10, uint8_t (0xFF));

    const auto& types = getVoiceParameterDefinitions()->effectTable.insertEffects;
    if (typeIndex < 0 || static_cast<size_t> (typeIndex) >= types.size())
        return;
    const auto& type = *types[static_cast<size_t> (typeIndex)];
    if (subTypeIndex < 0 || static_cast<size_t> (subTypeIndex) >= type.subTypes.size())
        return;
    const auto& subType = type.subTypes[static_cast<size_t> (subTypeIndex)];

    // Five words fit in bytes 42..51; a type with 3 parameters fills the words at 42, 44 and 46
    // and leaves 48 and 50 at 0xFFFF.
    const size_t count = std::min<size_t> (5, type.parameters.size());
    for (size_t i = 0; i < count && i < subType.defaultIndices.size(); ++i)
    {
        const int index = subType.defaultIndices[i];
        // -1 marks a parameter without a default; its word keeps 0xFFFF.
        if (index == -1)
            continue;
        // An index beyond the list has no value: the word keeps 0xFFFF.
        const int value = valueOfEntry (type.parameters[i], index);
        // setWord stores little-endian: a value of 300 becomes 0x2C at the even byte and 0x01
        // after it.
        if (value >= 0)
            block.setWord (VoiceCommonBlock::insertParameters + 2 * i, static_cast<uint16_t> (value));
    }
    // Only the low byte of each number fits in its byte.
    block[VoiceCommonBlock::insertType] = static_cast<uint8_t> (type.number);
    block[VoiceCommonBlock::insertSubType] = static_cast<uint8_t> (subType.number);
}

void applyHarmonyPresetToCommon (VoiceCommonBlock& block, int groupIndex, int itemIndex)
{
    const auto& groups = getVoiceParameterDefinitions()->harmonyTypes;
    // Either index out of range returns before any write, so bytes 61 and 62 keep their values.
    if (groupIndex < 0 || static_cast<size_t> (groupIndex) >= groups.size())
        return;
    const auto& presets = groups[static_cast<size_t> (groupIndex)]->presets;
    if (itemIndex < 0 || static_cast<size_t> (itemIndex) >= presets.size())
        return;
    const auto& preset = presets[static_cast<size_t> (itemIndex)];
    block[VoiceCommonBlock::harmonyType] = static_cast<uint8_t> (preset.number);
    block[VoiceCommonBlock::harmonyPreset] = static_cast<uint8_t> (preset.subNumber);
}
