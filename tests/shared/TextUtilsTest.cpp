/*
 * Tests the shared text helpers: blank trimming, splitting and joining, ASCII case change, UTF-8
 * truncation by bytes, small number and size formats, integer parsing, a time stamp, MIDI note
 * names, and conversions between UTF-8, UTF-16 and the system code page. Most checks are
 * parameterised case tables, each with a PrintTo so a failure names the input rather than dumping
 * the struct.
 */
#include "shared/TextUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using ::testing::ElementsAreArray;

// --- Trimming ----------------------------------------------------------------

struct TrimCase
{
    std::string input, both, left, right;
};
void PrintTo (const TrimCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class TrimTest : public ::testing::TestWithParam<TrimCase>
{
};

// Blanks are only space, tab, CR and LF. trimLeft and trimRight each clear one end, and inner
// blanks stay, as the last case shows.
TEST_P (TrimTest, RemovesOnlyTheFourBlankCharacters)
{
    const auto& c = GetParam();
    auto both = c.input, left = c.input, right = c.input;
    trimString (both);
    trimLeft (left);
    trimRight (right);
    EXPECT_EQ (both, c.both);
    EXPECT_EQ (left, c.left);
    EXPECT_EQ (right, c.right);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, TrimTest,
    ::testing::Values (TrimCase { "", "", "", "" },
                       TrimCase { " \t\r\n", "", "", "" },
                       TrimCase { "abc", "abc", "abc", "abc" },
                       TrimCase { " \tab c\r\n", "ab c", "ab c\r\n", " \tab c" },
                       // vertical tab and form feed are not blanks here
                       TrimCase { "\vx\f", "\vx\f", "\vx\f", "\vx\f" },
                       TrimCase { "  a  b  ", "a  b", "a  b  ", "  a  b" }));

// --- Splitting and joining ---------------------------------------------------

struct SplitCase
{
    std::string text, delimiter;
    bool trim;
    std::vector<std::string> pieces;
};
void PrintTo (const SplitCase& c, std::ostream* os) { *os << '"' << c.text << "\" by \"" << c.delimiter << '"'; }

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P (SplitTest, Pieces)
{
    const auto& c = GetParam();
    // A trailing delimiter adds no empty last piece, so a,,b, gives three pieces, while a leading
    // one adds an empty first piece. Empty text gives no pieces and a lone delimiter gives one
    // empty piece. With trim each piece is trimmed, so a piece of two blanks becomes empty.
    EXPECT_THAT (splitString (c.text, c.delimiter, c.trim), ElementsAreArray (c.pieces));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, SplitTest,
    ::testing::Values (SplitCase { "a,,b,", ",", false, { "a", "", "b" } },
                       SplitCase { ",a", ",", false, { "", "a" } },
                       SplitCase { "x | y", "|", true, { "x", "y" } },
                       SplitCase { "x | y", "|", false, { "x ", " y" } },
                       SplitCase { "", ",", false, {} },
                       SplitCase { ",", ",", false, { "" } },
                       SplitCase { "abc", ",", false, { "abc" } },
                       SplitCase { "a::b::::c", "::", false, { "a", "b", "", "c" } },
                       SplitCase { "a;  ;b", ";", true, { "a", "", "b" } }));

TEST (JoinStrings, SeparatorOnlyBetweenPieces)
{
    // An empty list joins to an empty text. The separator goes only between pieces, empty pieces
    // included.
    EXPECT_EQ (joinStrings ({}, ","), "");
    EXPECT_EQ (joinStrings ({ "a" }, ","), "a");
    EXPECT_EQ (joinStrings ({ "a", "", "b" }, ", "), "a, , b");
    // splitting and joining are inverse for texts without a trailing delimiter
    EXPECT_EQ (joinStrings (splitString ("a,,b", ",", false), ","), "a,,b");
}

TEST (CaseConversion, OnlyAsciiLettersChange)
{
    // Only A to Z and a to z change; the two bytes of the non-ASCII letter stay as they are.
    EXPECT_EQ (toLowerCase ("AbZ09_\xC3\x89"), "abz09_\xC3\x89");
    EXPECT_EQ (toUpperCase ("aBz09_\xC3\xA9"), "ABZ09_\xC3\xA9");
}

// --- truncateToBytes -----------------------------------------------------------

struct TruncateCase
{
    const char* utf8;
    size_t limit;
    const char* expected;
};
void PrintTo (const TruncateCase& c, std::ostream* os) { *os << '"' << c.utf8 << "\" to " << c.limit; }

class TruncateTest : public ::testing::TestWithParam<TruncateCase>
{
};

TEST_P (TruncateTest, KeepsWholeCharacters)
{
    const auto& c = GetParam();
    // Cuts at a character boundary at or below the limit. Three 2-byte characters at limit 5 keep
    // 4 bytes. An a followed by a 3-byte character at limit 3 keeps only the a, since 1 + 3 = 4 is
    // over.
    const auto result = truncateToBytes (juce::String::fromUTF8 (c.utf8), c.limit);
    EXPECT_EQ (result.toStdString(), c.expected);
    EXPECT_LE ((size_t) result.getNumBytesAsUTF8(), c.limit);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, TruncateTest,
    ::testing::Values (TruncateCase { "\xC3\xA4\xC3\xB6\xC3\xBC", 5, "\xC3\xA4\xC3\xB6" }, // three 2-byte characters
                       TruncateCase { "abc", 3, "abc" },
                       TruncateCase { "abc", 10, "abc" },
                       TruncateCase { "abc", 0, "" },
                       TruncateCase { "a\xE4\xB8\xAD" "b", 3, "a" },           // the 3-byte character does not fit
                       TruncateCase { "a\xE4\xB8\xAD" "b", 4, "a\xE4\xB8\xAD" },
                       TruncateCase { "\xF0\x9F\x98\x80x", 3, "" },             // a 4-byte character
                       TruncateCase { "", 4, "" }));

// --- Numbers and sizes -----------------------------------------------------------

TEST (ToTwoDigitString, PadsOnlySingleCharacters)
{
    // Pads with a leading zero only a value whose text is one character; -3 is already two
    // characters and stays as it is.
    EXPECT_EQ (toTwoDigitString (7), "07");
    EXPECT_EQ (toTwoDigitString (0), "00");
    EXPECT_EQ (toTwoDigitString (12), "12");
    EXPECT_EQ (toTwoDigitString (123), "123");
    EXPECT_EQ (toTwoDigitString (-3), "-3");
}

struct DecimalsCase
{
    float value;
    const char* expected;
};
void PrintTo (const DecimalsCase& c, std::ostream* os) { *os << c.value; }

class FormatTwoDecimalsTest : public ::testing::TestWithParam<DecimalsCase>
{
};

TEST_P (FormatTwoDecimalsTest, DropsOnlyAWholeZeroFraction)
{
    // Always two decimals unless the fraction is zero: 2.5 gives 2.50, 12.0 gives 12, and 2.05
    // still gives 2.05 although the float is not exact.
    EXPECT_EQ (formatTwoDecimals (GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, FormatTwoDecimalsTest,
                          ::testing::Values (DecimalsCase { 0.0f, "0" }, DecimalsCase { 2.5f, "2.50" },
                                             DecimalsCase { 12.0f, "12" }, DecimalsCase { -1.0f, "-1" },
                                             DecimalsCase { 2.05f, "2.05" }, DecimalsCase { 3.0f, "3" },
                                             DecimalsCase { 0.1f, "0.10" }, DecimalsCase { 100.0f, "100" }));

struct ParseCase
{
    const char* text;
    int value;
};
void PrintTo (const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseIntegerTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseIntegerTest, Value)
{
    // A 0x or 0X prefix at the very start reads hex; otherwise the text is read as decimal, with
    // leading blanks and a sign allowed. Reading stops at the first character that does not fit,
    // so 12abc gives 12 and 0xfg gives 15. With a blank before 0x10 the prefix is not seen and the
    // result is 0.
    EXPECT_EQ (parseInteger (GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P (Cases, ParseIntegerTest,
                          ::testing::Values (ParseCase { "0X1F", 31 }, ParseCase { "0x10", 16 },
                                             ParseCase { "12abc", 12 }, ParseCase { " 0x10", 0 },
                                             ParseCase { "-42", -42 }, ParseCase { "  +7", 7 },
                                             ParseCase { "0x7fffffff", 2147483647 },
                                             ParseCase { "-2147483648", -2147483647 - 1 },
                                             ParseCase { "0xfg", 15 }));

TEST (ParseInteger, ThrowsTheStandardConversionErrors)
{
    // Text with no digits gives std::invalid_argument, a bare 0x included, and a value beyond int,
    // decimal or hex, gives std::out_of_range.
    EXPECT_THROW (parseInteger ("abc"), std::invalid_argument);
    EXPECT_THROW (parseInteger (""), std::invalid_argument);
    EXPECT_THROW (parseInteger ("0x"), std::invalid_argument);
    EXPECT_THROW (parseInteger ("2147483648"), std::out_of_range);
    EXPECT_THROW (parseInteger ("0x100000000"), std::out_of_range);
}

struct SizeCase
{
    uint64_t bytes;
    const char* kbMb;
    const char* m;
};
void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.bytes; }

class FormatSizeTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (FormatSizeTest, Texts)
{
    // formatSizeKbMb switches to MB at 1048576 bytes, so 1048575 shows as 1024.0KB once rounded to
    // one decimal. formatSizeM always uses M, and 1536 bytes round to 0.0M.
    EXPECT_EQ (formatSizeKbMb (GetParam().bytes), juce::String (GetParam().kbMb));
    EXPECT_EQ (formatSizeM (GetParam().bytes), juce::String (GetParam().m));
}

INSTANTIATE_TEST_SUITE_P (Cases, FormatSizeTest,
                          ::testing::Values (SizeCase { 0, "0.0KB", "0.0M" },
                                             SizeCase { 1536, "1.5KB", "0.0M" },
                                             SizeCase { 1048575, "1024.0KB", "1.0M" },
                                             SizeCase { 1048576, "1.0MB", "1.0M" },
                                             SizeCase { 1572864, "1.5MB", "1.5M" },
                                             // beyond 32 bits
                                             SizeCase { 5ull << 30, "5120.0MB", "5120.0M" }));

TEST (CurrentTimeStamp, IsTheLocalTimeInFourteenDigits)
{
    const auto before = juce::Time::getCurrentTime();
    const auto stamp = currentTimeStamp();
    const auto after = juce::Time::getCurrentTime();

    // Fourteen digits of fixed width compare as strings in time order, which the bounds below rely
    // on.
    ASSERT_EQ (stamp.size(), 14u);
    EXPECT_EQ (stamp.find_first_not_of ("0123456789"), std::string::npos);
    // juce::Time formats in local time too
    const auto expected = [] (const juce::Time& t) { return t.formatted ("%Y%m%d%H%M%S").toStdString(); };
    // Any second from before to after: a loaded machine may take more than one between them.
    EXPECT_GE (stamp, expected (before));
    EXPECT_LE (stamp, expected (after));
}

// --- Notes -----------------------------------------------------------------------

struct NoteCase
{
    int note;
    const char* name;
    const char* octave;
    bool white;
};
void PrintTo (const NoteCase& c, std::ostream* os) { *os << "note " << c.note; }

class NoteNameTest : public ::testing::TestWithParam<NoteCase>
{
};

TEST_P (NoteNameTest, NameOctaveAndKeyColour)
{
    const auto& c = GetParam();
    // The octave is note / 12 - 1, so 60 is C4, 0 is C-1 and 143 is B10. Black keys are named C#,
    // Eb, F#, Ab and Bb. Outside 0 to 143 the name or octave comes out empty, as the last rows
    // list.
    EXPECT_EQ (noteNameText (c.note), c.name);
    EXPECT_EQ (noteOctaveText (c.note), c.octave);
    EXPECT_EQ (noteNumberToName (c.note), std::string (c.name) + c.octave);
    EXPECT_EQ (isWhiteKey (c.note), c.white);
}

INSTANTIATE_TEST_SUITE_P (Cases, NoteNameTest,
                          ::testing::Values (NoteCase { 0, "C", "-1", true }, NoteCase { 60, "C", "4", true },
                                             NoteCase { 61, "C#", "4", false }, NoteCase { 63, "Eb", "4", false },
                                             NoteCase { 66, "F#", "4", false }, NoteCase { 68, "Ab", "4", false },
                                             NoteCase { 70, "Bb", "4", false }, NoteCase { 71, "B", "4", true },
                                             NoteCase { 127, "G", "9", true }, NoteCase { 143, "B", "10", true },
                                             NoteCase { 144, "C", "", true }, NoteCase { 200, "Ab", "", false },
                                             NoteCase { -5, "", "-1", false }, NoteCase { -11, "", "-1", false },
                                             NoteCase { -12, "C", "", true }, NoteCase { -13, "", "", false }));

TEST (NoteNumberToName, KnownNames)
{
    EXPECT_EQ (noteNumberToName (0), "C-1");
    EXPECT_EQ (noteNumberToName (60), "C4");
    EXPECT_EQ (noteNumberToName (61), "C#4");
    EXPECT_EQ (noteNumberToName (127), "G9");
    EXPECT_EQ (noteNumberToName (-5), "-1");
    EXPECT_EQ (noteNumberToName (200), "Ab"); // the name goes by the remainder alone
}

// --- Encodings -------------------------------------------------------------------

TEST (Encodings, Utf8AndUtf16RoundTrip)
{
    const char* text = "a\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80"; // a, ä, 中, an emoji
    const auto wide = utf8ToWide (text);
    // A character beyond the 16-bit range becomes two UTF-16 units, the surrogate pair at the end.
    EXPECT_EQ (wide, (std::u16string { u'a', 0x00E4, 0x4E2D, 0xD83D, 0xDE00 }));
    EXPECT_EQ (wideToUtf8 (wide.c_str()), text);
}

TEST (Encodings, NullAndEmptyInputsGiveEmptyResults)
{
    // Every conversion accepts a null pointer and gives an empty result, as toStdString does for
    // an empty juce::String.
    EXPECT_TRUE (utf8ToWide (nullptr).empty());
    EXPECT_TRUE (utf8ToWide ("").empty());
    EXPECT_TRUE (wideToUtf8 (nullptr).empty());
    EXPECT_TRUE (wideToUtf8 (u"").empty());
    EXPECT_TRUE (wideToAnsi (nullptr).empty());
    EXPECT_TRUE (ansiToWide (nullptr).empty());
    EXPECT_TRUE (utf8ToAnsi (nullptr).empty());
    EXPECT_TRUE (ansiToUtf8 (nullptr).empty());
    EXPECT_TRUE (toStdString ({}).empty());
}

TEST (Encodings, TheSystemCodePageIsUtf8)
{
    const char* text = "/tmp/Lieder \xC3\xBC" "ber \xE4\xB8\xAD\xE6\x96\x87"; // a UTF-8 file name
    // Each route through the system code page returns the same bytes, so UTF-8 file names pass
    // through unchanged.
    EXPECT_EQ (utf8ToAnsi (text), text);
    EXPECT_EQ (ansiToUtf8 (text), text);
    EXPECT_EQ (toStdString (juce::String::fromUTF8 (text)), text);
    EXPECT_EQ (wideToAnsi (utf8ToWide (text).c_str()), text);
}

TEST (Encodings, MalformedInputIsReplacedNotDropped)
{
    // An invalid byte, like a lone surrogate below, becomes the three-byte UTF-8 replacement
    // character, so the characters around it are kept.
    EXPECT_EQ (utf8ToAnsi ("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    const char16_t loneSurrogate[] = { u'x', 0xD800, u'y', 0 };
    EXPECT_EQ (wideToUtf8 (loneSurrogate), "x\xEF\xBF\xBDy");
}
