#pragma once
// The 66 common settings bytes of a voice or kit: bank, group, levels, the
// sound controllers, octaves, play mode, sustain values, EQ, insertion effect
// and the keyboard effect. Copied as they stand into voice and kit files and
// handed by value to the preview engine and the keyboard; multi-byte values
// are little-endian. Reserved bytes are written with their defaults and
// carried unchanged.
#include <array>
#include <cstddef>
#include <cstdint>

struct VoiceCommonBlock
{
    static constexpr size_t byteSize = 66;

    // Byte positions the model itself uses.
    enum Byte : size_t
    {
        bankMsb = 2,
        bankLsb = 3,
        voiceGroup = 5, // 8 general, 10 drum, 11 piano
        rightOctave = 18,
        insertType = 41,
        insertParameters = 42, // five 16-bit values
        insertSubType = 52,
        harmonyType = 61,
        harmonyPreset = 62,
        flags = 65 // bit 0 acoustic expression G9, bit 1 insertion effect on
    };

    static constexpr uint8_t voiceBankMsb = 111;
    static constexpr uint8_t kitBankMsb = 110;
    static constexpr uint8_t generalGroup = 8;
    static constexpr uint8_t drumGroup = 10;

    std::array<uint8_t, byteSize> bytes{};

    // The defaults of a new voice (the caller sets the bank and group of a kit).
    void setDefaults();

    uint8_t& operator[] (size_t i) { return bytes[i]; }
    uint8_t operator[] (size_t i) const { return bytes[i]; }
    uint16_t word (size_t at) const { return static_cast<uint16_t> (bytes[at] | (bytes[at + 1] << 8)); }
    void setWord (size_t at, uint16_t v)
    {
        bytes[at] = static_cast<uint8_t> (v);
        bytes[at + 1] = static_cast<uint8_t> (v >> 8);
    }

    bool acousticExpressionG9() const { return (bytes[flags] & 0x01) != 0; }
    void setAcousticExpressionG9 (bool on) { setFlag (0x01, on); }
    bool insertEffectOn() const { return (bytes[flags] & 0x02) != 0; }
    void setInsertEffectOn (bool on) { setFlag (0x02, on); }

    bool operator== (const VoiceCommonBlock& other) const { return bytes == other.bytes; }
    bool operator!= (const VoiceCommonBlock& other) const { return bytes != other.bytes; }

private:
    void setFlag (uint8_t mask, bool on)
    {
        bytes[flags] = static_cast<uint8_t> (on ? (bytes[flags] | mask) : (bytes[flags] & ~mask));
    }
};

static_assert (sizeof (VoiceCommonBlock) == VoiceCommonBlock::byteSize);

// Type typeIndex and its sub-type subTypeIndex of the insertion effects: bytes
// 41 and 52 take their numbers, the five parameter words the sub-type's
// defaults (0xFFFF where there is none). Unknown indices change nothing but
// the words they cannot fill.
void applyEffectDefaultsToCommon (VoiceCommonBlock& block, int typeIndex, int subTypeIndex);
// Bytes 61 and 62 take the two numbers of that harmony preset (low bytes).
void applyHarmonyPresetToCommon (VoiceCommonBlock& block, int groupIndex, int itemIndex);
