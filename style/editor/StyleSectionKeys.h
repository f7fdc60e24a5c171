#pragma once
// The fifteen sections of a style in the Style page's order, with the keys of
// their shown names; the section box's item id is the position + 1.
#include <array>
#include <string_view>

struct StyleSectionKey
{
    std::string_view name;
    const char* key;
};

inline constexpr std::array<StyleSectionKey, 15> styleSectionKeys { {
    { "Intro A", "SegName_Intro_1" },
    { "Intro B", "SegName_Intro_2" },
    { "Intro C", "SegName_Intro_3" },
    { "Main A", "SegName_Main_1" },
    { "Main B", "SegName_Main_2" },
    { "Main C", "SegName_Main_3" },
    { "Main D", "SegName_Main_4" },
    { "Fill In AA", "SegName_Fill_1" },
    { "Fill In BB", "SegName_Fill_2" },
    { "Fill In CC", "SegName_Fill_3" },
    { "Fill In DD", "SegName_Fill_4" },
    { "Fill In BA", "SegName_Break_1" },
    { "Ending A", "SegName_Ending_1" },
    { "Ending B", "SegName_Ending_2" },
    { "Ending C", "SegName_Ending_3" },
} };

// The key of the section's shown name; the first section's for an unknown name.
inline constexpr const char* sectionKeyOf (std::string_view name)
{
    for (const auto& entry : styleSectionKeys)
        if (entry.name == name)
            return entry.key;
    return styleSectionKeys[0].key;
}
