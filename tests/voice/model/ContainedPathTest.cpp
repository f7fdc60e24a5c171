/*
 * Checks that containedChildFile turns a relative name into a file below a given folder, or
 * refuses it by returning an empty optional. Each case pairs a name with the path expected under
 * /base/source, or with null for a refusal. Backslashes count as separators and "." parts drop
 * out, while empty names, absolute paths, drive letters and a leading "~" are refused, and so is
 * any ".." step, even one such as a\..\b.wav that would stay inside.
 */
#include "voice/model/ContainedPath.h"

#include <gtest/gtest.h>

namespace
{
struct PathCase
{
    const char* name;
    const char* relative;
    const char* expected; // below the folder, or null when refused
};

class ContainedPath : public testing::TestWithParam<PathCase>
{
};

TEST_P (ContainedPath, StaysInsideItsFolder)
{
    const juce::File folder ("/base/source");
    const auto file = containedChildFile (folder, GetParam().relative);
    if (GetParam().expected == nullptr)
        EXPECT_FALSE (file.has_value()) << file->getFullPathName();
    else
    {
        ASSERT_TRUE (file.has_value());
        EXPECT_EQ (file->getFullPathName(), juce::String ("/base/source/") + GetParam().expected);
        // isAChildOf checks that the result lies below the folder, beyond matching the path text.
        EXPECT_TRUE (file->isAChildOf (folder));
    }
}

TEST (ContainedPathText, MalformedUtf8BecomesReplacementCharacters)
{
    // JUCE's own conversion overran its buffer on such names.
    const auto file = containedChildFile (juce::File ("/base/source"), "a\x80\xF0/b.wav");
    ASSERT_TRUE (file.has_value());
    // Each of the two bad bytes, 0x80 and 0xF0, becomes one U+FFFD, written EF BF BD in UTF-8.
    EXPECT_EQ (file->getFullPathName(), juce::String::fromUTF8 ("/base/source/a\xEF\xBF\xBD\xEF\xBF\xBD/b.wav"));
}

INSTANTIATE_TEST_SUITE_P (
    Names, ContainedPath,
    testing::Values (PathCase{"Plain", "Piano.r8i", "Piano.r8i"},
                     PathCase{"Subfolder", "strings/Violin.wav", "strings/Violin.wav"},
                     PathCase{"BackslashSubfolder", "strings\\Violin.wav", "strings/Violin.wav"},
                     PathCase{"CurrentFolderParts", "./a/./b.wav", "a/b.wav"},
                     PathCase{"DotsInsideAName", "a..b.wav", "a..b.wav"}, PathCase{"Empty", "", nullptr},
                     PathCase{"OnlyDots", "./.", nullptr}, PathCase{"Parent", "../b.wav", nullptr},
                     PathCase{"ParentInside", "a/../../b.wav", nullptr},
                     PathCase{"ParentWithBackslash", "a\\..\\b.wav", nullptr},
                     PathCase{"Absolute", "/etc/passwd", nullptr},
                     PathCase{"AbsoluteBackslash", "\\etc\\passwd", nullptr},
                     PathCase{"DriveLetter", "C:b.wav", nullptr}, PathCase{"Home", "~/b.wav", nullptr}),
    [] (const testing::TestParamInfo<PathCase>& info) { return std::string (info.param.name); });
} // namespace
