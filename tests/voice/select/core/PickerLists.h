#pragma once
// Hand-made voice lists for the voice picker's tests: voices named by their
// place, groups of any size, expansion packs.
#include "device/DeviceVoiceTable.h"

#include <memory>
#include <string>
#include <vector>

namespace pickertest
{
inline VoiceInfoPtr voice (const std::string& name, uint8_t msb, uint8_t lsb, uint8_t program, uint32_t type = 0)
{
    auto v = std::make_shared<VoiceInfo>();
    const auto text = juce::String (name);
    v->names = { text + " full", text, juce::String::fromUTF8 ("中") + text + " full", juce::String::fromUTF8 ("中") + text };
    v->bankMsb = msb;
    v->bankLsb = lsb;
    v->program = program;
    v->typeCode = type;
    return v;
}

inline VoiceNameRecord group (const std::string& name, std::vector<VoiceInfoPtr> voices)
{
    VoiceNameRecord g;
    g.englishName = name;
    g.chineseName = juce::String::fromUTF8 ("组") + juce::String (name);
    g.voices = std::move (voices);
    return g;
}

// count voices "<prefix> <i>" on bank msb/lsb, programs from 0.
inline VoiceNameRecord numberedGroup (const std::string& name, int count, uint8_t msb = 0, uint8_t lsb = 0,
                                      uint32_t type = 0)
{
    std::vector<VoiceInfoPtr> voices;
    for (int i = 0; i < count; ++i)
        voices.push_back (voice (name + " " + std::to_string (i), msb, lsb, static_cast<uint8_t> (i), type));
    return group (name, std::move (voices));
}

inline std::shared_ptr<const VoiceTableLists> share (VoiceTableLists lists)
{
    return std::make_shared<const VoiceTableLists> (std::move (lists));
}

// count packs "Pack <i>" of voicesEach expansion voices (bank MSB 111, LSB = pack).
inline VoiceCategoryList packs (int count, int voicesEach)
{
    VoiceCategoryList list;
    for (int p = 0; p < count; ++p)
    {
        auto pack = numberedGroup ("Pack " + std::to_string (p), voicesEach, 111, static_cast<uint8_t> (p), 0);
        pack.chineseName = pack.englishName; // packs carry one name
        list.push_back (std::move (pack));
    }
    return list;
}
} // namespace pickertest
