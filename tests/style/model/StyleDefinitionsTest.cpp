// The shared style tables against the lists the file formats and the keyboard use.
#include "style/model/StyleDefinitions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace StyleDefinitions;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Copies any range of string-like entries, such as string_view tables, into strings so the gmock
// matchers can compare and print them.
template <typename Range>
std::vector<std::string> texts (const Range& range)
{
    return std::vector<std::string> (range.begin(), range.end());
}
} // namespace

TEST (StyleDefinitions, ChordTypesByCode)
{
    // 39 chord types indexed by code. The samples pin names at scattered codes, including the last
    // two, Cancel and Cancel2.
    ASSERT_EQ (chordTypeNames.size(), 39u);
    const std::vector<std::pair<int, std::string>> samples {
        { 0, "Major" },       { 3, "Major 7(#11)" }, { 7, "Aug" },           { 8, "Minor" },  { 13, "Minor 7 (9)" },
        { 15, "minMaj 7" },   { 18, "Dim 7" },        { 19, "7" },            { 26, "7 (b13)" }, { 29, "7-Aug" },
        { 30, "1 + 8" },      { 31, "1 + 5" },        { 32, "Sus4" },         { 33, "Sus2(1+2+5)" },
        { 34, "b5" },         { 36, "minMaj 7 b5" },  { 37, "Cancel" },       { 38, "Cancel2" },
    };
    for (const auto& [code, name] : samples)
        EXPECT_EQ (chordTypeNames[(size_t) code], name) << code;
    // Collecting the names in a set shows that no two codes share a name.
    EXPECT_EQ (std::set<std::string_view> (chordTypeNames.begin(), chordTypeNames.end()).size(), 39u);

    // The minor types are codes 8 to 18 plus 36 (minMaj 7 b5); Dim 7 at code 18 counts as minor.
    std::vector<int> minor;
    for (int t = 0; t < 39; ++t)
        if (isMinorChordType (t))
            minor.push_back (t);
    EXPECT_THAT (minor, ElementsAre (8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 36));
}

TEST (StyleDefinitions, TranspositionAndRetriggerNames)
{
    EXPECT_THAT (texts (transposeTableNames),
                 ElementsAre ("By Pass", "Melody", "Chord", "Melodic Minor", "Melodic Minor 5th", "Harmonic Minor",
                              "Harmonic Minor 5th", "Natural Minor", "Natural Minor 5th", "Dorian", "Dorian 5th",
                              "Bass", "All Purpose", "Stroke", "Arpeggio"));
    EXPECT_THAT (texts (transposeRuleNames), ElementsAre ("Root Trans", "Root Fixed", "Guitar"));
    EXPECT_THAT (texts (retriggerRuleNames), ElementsAre ("Stop", "Pitch shift", "Pitch shift to root", "Retrigger",
                                                          "Retrigger to root", "Note generator"));
    // The default channel name is exactly eight spaces.
    EXPECT_EQ (defaultChannelName, "        ");
    EXPECT_THAT (texts (partNames), ElementsAre ("Perc", "Drum", "Bass", "Chd1", "Chd2", "Chd3", "Phs1", "Phs2"));
    EXPECT_THAT (texts (arpOrderNames), ElementsAre ("Up", "Down", "Alt 1", "Alt 2", "As Played", "Random"));
}

TEST (StyleDefinitions, TwentyEightSectionNamesWithEveryFillPair)
{
    // 28 names: the 12 intros, endings and mains, then 16 fills.
    ASSERT_EQ (sectionNames.size(), 28u);
    EXPECT_THAT (texts (std::span (sectionNames).first (12)),
                 ElementsAre ("Intro A", "Intro B", "Intro C", "Intro D", "Ending A", "Ending B", "Ending C",
                              "Ending D", "Main A", "Main B", "Main C", "Main D"));
    std::vector<std::string> fills;
    // The outer loop runs over the section entered and the inner loop over the section left, so
    // the fills come as AA, BA, CA, DA, AB and so on.
    for (const char entered : std::string ("ABCD"))
        for (const char left : std::string ("ABCD"))
            fills.push_back (std::string ("Fill In ") + left + entered);
    EXPECT_THAT (texts (std::span (sectionNames).subspan (12)), ElementsAreArray (fills));
}

TEST (StyleDefinitions, ContainerSlotGroups)
{
    EXPECT_THAT (texts (containerIntroNames), ElementsAre ("Intro A", "Intro B", "Intro C", "Intro D"));
    EXPECT_THAT (texts (containerEndingNames), ElementsAre ("Ending A", "Ending B", "Ending C", "Ending D"));
    ASSERT_EQ (containerMainGroups.size(), 4u);
    // Each main group is that main followed by the four fills that enter it, that is, the fills
    // whose second letter is the main's.
    EXPECT_THAT (texts (containerMainGroups[0]),
                 ElementsAre ("Main A", "Fill In AA", "Fill In BA", "Fill In CA", "Fill In DA"));
    EXPECT_THAT (texts (containerMainGroups[1]),
                 ElementsAre ("Main B", "Fill In AB", "Fill In BB", "Fill In CB", "Fill In DB"));
    EXPECT_THAT (texts (containerMainGroups[3]),
                 ElementsAre ("Main D", "Fill In AD", "Fill In BD", "Fill In CD", "Fill In DD"));

    // The 28 slots name every section once.
    std::multiset<std::string> slots;
    // Intros, endings and the four main groups together hold 4 + 4 + 20 = 28 names. Comparing
    // multisets catches both a missing name and a doubled one.
    for (const auto* group : { &containerIntroNames, &containerEndingNames })
        slots.insert (group->begin(), group->end());
    for (const auto& group : containerMainGroups)
        slots.insert (group.begin(), group.end());
    EXPECT_EQ (slots, std::multiset<std::string> (sectionNames.begin(), sectionNames.end()));
}

TEST (StyleDefinitions, FifteenDocumentSectionsInFiveKinds)
{
    ASSERT_EQ (sectionGroups.size(), 5u);
    // Indexed by the kind constants. A document uses only three intros and three endings, four
    // mains, four fills and one break.
    EXPECT_THAT (texts (sectionGroups[introKind]), ElementsAre ("Intro A", "Intro B", "Intro C"));
    EXPECT_THAT (texts (sectionGroups[mainKind]), ElementsAre ("Main A", "Main B", "Main C", "Main D"));
    EXPECT_THAT (texts (sectionGroups[fillKind]), ElementsAre ("Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD"));
    EXPECT_THAT (texts (sectionGroups[breakKind]), ElementsAre ("Fill In BA"));
    EXPECT_THAT (texts (sectionGroups[endingKind]), ElementsAre ("Ending A", "Ending B", "Ending C"));

    size_t count = 0;
    for (const auto& group : sectionGroups)
        count += group.size();
    // The group sizes add up to 3 + 4 + 4 + 1 + 3 = 15, which must equal documentSectionCount.
    EXPECT_EQ (count, documentSectionCount);
}

TEST (StyleDefinitions, FormatTags)
{
    EXPECT_EQ (firstGenerationMarker, "SFF1");
    EXPECT_EQ (secondGenerationMarker, "SFF2");
    EXPECT_EQ (setupMarker, "SInt");
    EXPECT_THAT (texts (containerVersions), ElementsAre ("V01", "V02", "V03"));
    // The magic ends in a space, so the expected value is built with an explicit length of four.
    EXPECT_EQ (containerMagic, std::string_view ("MSF ", 4));
    EXPECT_EQ (infoBlockTag, "InfS");
    EXPECT_EQ (oneTouchBlockTag, "OtsS");
    EXPECT_EQ (controlBlockTag, "CtlS");
    EXPECT_EQ (dataBlockTag, "DatS");
}

TEST (StyleDefinitions, SetupEventCodesAreTheVoiceListsTable)
{
    // The same address: the style table is the voice list's own array, not a copy of it.
    EXPECT_EQ (&setupEventCodes, &VoiceSetupEventIds);
    // The codes are not sorted; the expected order must be kept exactly.
    EXPECT_THAT (setupEventCodes,
                 ElementsAre (0x10, 0x11, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
                              0x36, 0x37, 0xE0, 0x40, 0xE1, 0x41, 0xE2, 0xE3, 0xE4, 0xE5, 0x42, 0x43, 0xE6, 0xE7,
                              0xE8, 0xE9, 0xEA, 0x70, 0x71, 0x72, 0xF0, 0xF1, 0x80, 0x81, 0x82));
}

TEST (StyleDefinitions, VelocityCurves)
{
    using P = CurvePoint;
    // Eleven curves given as (input, output) points. Most end at (121, 120), the sixth has a
    // single point, and the last stops at (101, 104).
    const std::vector<std::vector<P>> expected {
        { { 21, 24 }, { 41, 40 }, { 61, 56 }, { 76, 72 }, { 91, 88 }, { 106, 104 }, { 121, 120 } },
        { { 56, 56 }, { 121, 120 } },
        { { 61, 56 }, { 81, 88 }, { 121, 120 } },
        { { 41, 56 }, { 81, 88 }, { 121, 120 } },
        { { 81, 88 }, { 121, 120 } },
        { { 21, 24 } },
        { { 21, 24 }, { 31, 32 }, { 41, 40 }, { 51, 48 }, { 61, 56 }, { 68, 64 }, { 76, 72 }, { 83, 80 }, { 91, 88 },
          { 106, 104 }, { 121, 120 } },
        { { 21, 24 }, { 41, 40 }, { 61, 56 }, { 81, 80 }, { 96, 96 }, { 111, 112 }, { 121, 120 } },
        { { 21, 24 }, { 41, 40 }, { 61, 56 }, { 81, 80 }, { 91, 88 }, { 101, 104 }, { 111, 112 }, { 121, 120 } },
        { { 21, 24 }, { 41, 40 }, { 61, 56 }, { 81, 80 }, { 101, 96 }, { 111, 112 }, { 121, 120 } },
        { { 21, 24 }, { 41, 40 }, { 61, 56 }, { 81, 80 }, { 101, 104 } },
    };
    ASSERT_EQ (velocityCurves.size(), expected.size());
    // Failures name the curve counting from one, matching the curve numbers used by the load
    // tests.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_THAT (std::vector<P> (velocityCurves[i].begin(), velocityCurves[i].end()),
                     ElementsAreArray (expected[i]))
            << "curve " << i + 1;
}
