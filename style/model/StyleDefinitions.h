#pragma once
// The constant tables of the style code: chord types, transposition and
// retrigger names, part names, the tags of the style formats and the velocity
// curves of the keyboard conversion. Indexes are the codes stored in the files;
// an index outside a table is the caller's fault.
#include "device/VoiceInfo.h"
#include "style/model/StyleNames.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace StyleDefinitions
{
// Chord types by their code (chord-table flags, source chord types).
inline constexpr std::array<std::string_view, 39> chordTypeNames {
    "Major",        "Major 6",     "Major 7",       "Major 7(#11)", "Major(9)",   "Major 7(9)",  "Major 6(9)",
    "Aug",          "Minor",       "Minor 6",       "Minor 7",      "Minor 7 b5", "Minor (9)",   "Minor 7 (9)",
    "Minor 7 (11)", "minMaj 7",    "minMaj 7 (9)",  "Dim",          "Dim 7",      "7",           "7 sus4",
    "7 b5",         "7 (9)",       "7 (#11)",       "7 (13)",       "7 (b9)",     "7 (b13)",     "7 (#9)",
    "Maj7aug",      "7-Aug",       "1 + 8",         "1 + 5",        "Sus4",       "Sus2(1+2+5)", "b5",
    "Maj7 b5",      "minMaj 7 b5", "Cancel",        "Cancel2",
};
inline constexpr size_t chordTypeCount = chordTypeNames.size();

// The chord types that count as minor.
inline constexpr std::array<int, 12> MinorChordTypes { 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 36 };
constexpr bool isMinorChordType (int type)
{
    for (const auto t : MinorChordTypes)
        if (t == type)
            return true;
    return false;
}

inline constexpr std::array<std::string_view, 15> transposeTableNames {
    "By Pass",         "Melody",  "Chord",      "Melodic Minor", "Melodic Minor 5th",
    "Harmonic Minor",  "Harmonic Minor 5th",    "Natural Minor", "Natural Minor 5th",
    "Dorian",          "Dorian 5th",            "Bass",          "All Purpose",
    "Stroke",          "Arpeggio",
};
inline constexpr std::array<std::string_view, 3> transposeRuleNames { "Root Trans", "Root Fixed", "Guitar" };
inline constexpr std::array<std::string_view, 6> retriggerRuleNames {
    "Stop", "Pitch shift", "Pitch shift to root", "Retrigger", "Retrigger to root", "Note generator",
};

inline constexpr std::string_view defaultChannelName = "        ";

// Parts by the low three bits of a channel's destination; the first two are drums.
inline constexpr std::array<std::string_view, 8> partNames { "Perc", "Drum", "Bass", "Chd1",
                                                             "Chd2", "Chd3", "Phs1", "Phs2" };

// Markers of style MIDI files.
inline constexpr std::string_view firstGenerationMarker = "SFF1";
inline constexpr std::string_view secondGenerationMarker = "SFF2";
inline constexpr std::string_view setupMarker = "SInt";

// The device container: magic, versions (by their format code 3, 4, 5) and blocks.
inline constexpr std::string_view containerMagic = "MSF ";
inline constexpr std::array<std::string_view, 3> containerVersions { "V01", "V02", "V03" };
inline constexpr int firstContainerVersionCode = 3;
inline constexpr std::string_view infoBlockTag = "InfS";
inline constexpr std::string_view oneTouchBlockTag = "OtsS";
inline constexpr std::string_view controlBlockTag = "CtlS";
inline constexpr std::string_view dataBlockTag = "DatS";

// The kinds of a voice's setup events in the order they are built; the same
// table the voice list uses.
inline constexpr const std::array<uint32_t, 39>& setupEventCodes = VoiceSetupEventIds;

// Velocity curves as break points (input, output) with rising inputs; curve n
// is velocityCurves[n - 1].
using CurvePoint = std::pair<uint8_t, uint8_t>;
namespace detail
{
    inline constexpr CurvePoint curve1[] { { 21, 24 }, { 41, 40 }, { 61, 56 }, { 76, 72 },
                                           { 91, 88 }, { 106, 104 }, { 121, 120 } };
    inline constexpr CurvePoint curve2[] { { 56, 56 }, { 121, 120 } };
    inline constexpr CurvePoint curve3[] { { 61, 56 }, { 81, 88 }, { 121, 120 } };
    inline constexpr CurvePoint curve4[] { { 41, 56 }, { 81, 88 }, { 121, 120 } };
    inline constexpr CurvePoint curve5[] { { 81, 88 }, { 121, 120 } };
    inline constexpr CurvePoint curve6[] { { 21, 24 } };
    inline constexpr CurvePoint curve7[] { { 21, 24 }, { 31, 32 }, { 41, 40 }, { 51, 48 },   { 61, 56 },  { 68, 64 },
                                           { 76, 72 }, { 83, 80 }, { 91, 88 }, { 106, 104 }, { 121, 120 } };
    inline constexpr CurvePoint curve8[] { { 21, 24 }, { 41, 40 },   { 61, 56 },  { 81, 80 },
                                           { 96, 96 }, { 111, 112 }, { 121, 120 } };
    inline constexpr CurvePoint curve9[] { { 21, 24 }, { 41, 40 }, { 61, 56 },   { 81, 80 },
                                           { 91, 88 }, { 101, 104 }, { 111, 112 }, { 121, 120 } };
    inline constexpr CurvePoint curve10[] { { 21, 24 }, { 41, 40 },   { 61, 56 },  { 81, 80 },
                                            { 101, 96 }, { 111, 112 }, { 121, 120 } };
    inline constexpr CurvePoint curve11[] { { 21, 24 }, { 41, 40 }, { 61, 56 }, { 81, 80 }, { 101, 104 } };
} // namespace detail

inline constexpr std::array<std::span<const CurvePoint>, 11> velocityCurves {
    detail::curve1, detail::curve2, detail::curve3, detail::curve4,  detail::curve5, detail::curve6,
    detail::curve7, detail::curve8, detail::curve9, detail::curve10, detail::curve11,
};
} // namespace StyleDefinitions
