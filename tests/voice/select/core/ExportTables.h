#pragma once
// Small voice lists for the export tests, built in memory.
#include "device/DeviceVoiceTable.h"

#include <string>
#include <vector>

namespace exporttest
{
inline VoiceInfoPtr voice (const std::string& english, const std::string& chinese, uint8_t msb, uint8_t lsb,
                           uint8_t program, uint16_t number = 0)
{
    auto v = std::make_shared<VoiceInfo>();
    const auto en = juce::String::fromUTF8 (english.c_str()), cn = juce::String::fromUTF8 (chinese.c_str());
    v->names = { en, en, cn, cn };
    v->bankMsb = msb;
    v->bankLsb = lsb;
    v->program = program;
    v->id = number;
    return v;
}

inline VoiceNameRecord group (const std::string& english, const std::string& chinese, std::vector<VoiceInfoPtr> voices)
{
    VoiceNameRecord g;
    g.englishName = juce::String::fromUTF8 (english.c_str());
    g.chineseName = juce::String::fromUTF8 (chinese.c_str());
    g.voices = std::move (voices);
    return g;
}

// Two Preset groups (the second empty), a Mega group with a voice on bank MSB
// 0x80 and program 200, no expansion packs, one GM2 voice on 121/0.
inline VoiceTableLists smallLists()
{
    VoiceTableLists lists;
    lists.presetCategories = { group ("Piano", "钢琴", { voice ("Grand & Co", "大钢琴", 0, 0, 0, 1),
                                                        voice ("Bright <Piano>", "明亮钢琴", 0, 112, 1, 2) }),
                               group ("Empty", "空", {}) };
    lists.megaCategories = { group ("Layers", "分层", { voice ("Quote \"Pad\"", "垫音", 0x80, 5, 200, 3) }) };
    lists.gm2Categories = { group ("GM", "通用", { voice ("Strings", "弦乐", 121, 0, 48, 4) }) };
    return lists;
}

// The lines of a text whose lines end with CR LF; the last one has no end.
inline std::vector<std::string> crlfLines (const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (auto end = text.find ("\r\n"); end != std::string::npos; at = end + 2, end = text.find ("\r\n", at))
        lines.push_back (text.substr (at, end - at));
    lines.push_back (text.substr (at));
    return lines;
}

} // namespace exporttest
