#pragma once
// Section names and their groups, and the note-order names of the arpeggiator.
// Plain constants without any model behind them, so the arpeggio code can use
// them without the style document.
#include <array>
#include <span>
#include <string_view>

namespace StyleDefinitions
{
// The 28 section names of the keyboard: intros, endings, mains, then the sixteen
// fills "Fill In " + the letter of the main left + the letter of the main entered.
inline constexpr std::array<std::string_view, 28> sectionNames {
    "Intro A",    "Intro B",    "Intro C",    "Intro D",    "Ending A",   "Ending B",   "Ending C",
    "Ending D",   "Main A",     "Main B",     "Main C",     "Main D",     "Fill In AA", "Fill In BA",
    "Fill In CA", "Fill In DA", "Fill In AB", "Fill In BB", "Fill In CB", "Fill In DB", "Fill In AC",
    "Fill In BC", "Fill In CC", "Fill In DC", "Fill In AD", "Fill In BD", "Fill In CD", "Fill In DD",
};

// The slots of the device container, in its order: intros, endings, then one
// group per main (the main and the four fills that enter it).
inline constexpr std::array<std::string_view, 4> containerIntroNames { "Intro A", "Intro B", "Intro C", "Intro D" };
inline constexpr std::array<std::string_view, 4> containerEndingNames { "Ending A", "Ending B", "Ending C",
                                                                        "Ending D" };
inline constexpr std::array<std::array<std::string_view, 5>, 4> containerMainGroups { {
    { "Main A", "Fill In AA", "Fill In BA", "Fill In CA", "Fill In DA" },
    { "Main B", "Fill In AB", "Fill In BB", "Fill In CB", "Fill In DB" },
    { "Main C", "Fill In AC", "Fill In BC", "Fill In CC", "Fill In DC" },
    { "Main D", "Fill In AD", "Fill In BD", "Fill In CD", "Fill In DD" },
} };

// The fifteen sections a style document holds, grouped by kind: the group index
// is the section's kind, the position in the group its variation.
enum SectionKind
{
    introKind = 0,
    mainKind = 1,
    fillKind = 2,
    breakKind = 3,
    endingKind = 4
};

namespace detail
{
    inline constexpr std::array<std::string_view, 3> introSections { "Intro A", "Intro B", "Intro C" };
    inline constexpr std::array<std::string_view, 4> mainSections { "Main A", "Main B", "Main C", "Main D" };
    inline constexpr std::array<std::string_view, 4> fillSections { "Fill In AA", "Fill In BB", "Fill In CC",
                                                                    "Fill In DD" };
    inline constexpr std::array<std::string_view, 1> breakSections { "Fill In BA" };
    inline constexpr std::array<std::string_view, 3> endingSections { "Ending A", "Ending B", "Ending C" };
} // namespace detail

inline constexpr std::array<std::span<const std::string_view>, 5> sectionGroups {
    detail::introSections, detail::mainSections, detail::fillSections, detail::breakSections, detail::endingSections,
};

inline constexpr size_t documentSectionCount = 15;

// Note orders of the arpeggiator.
inline constexpr std::array<std::string_view, 6> arpOrderNames { "Up", "Down", "Alt 1", "Alt 2", "As Played",
                                                                 "Random" };
} // namespace StyleDefinitions
