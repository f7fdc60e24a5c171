/*
 * Checks the conversions between UTF-8 and Windows code pages, plus the UTF-8 and UTF-16 helpers.
 * Each round-trip case runs through utf8ToCodePage and codePageToUtf8 against the same byte pair.
 * The loss tables fix what each direction puts in place of text it cannot carry. Separate tests
 * pin the result for an unknown code page, the system code page, and the code page picked for each
 * language number. The last table checks that utf8ToUtf16, utf16ToUtf8 and sanitiseUtf8 agree on
 * where malformed UTF-8 turns into replacement characters.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

struct CodePageCase
{
    std::string utf8;
    int codePage;
    std::string bytes;
};
// Found by gtest through argument-dependent lookup, so a failing case is named by its code page
// and readable text rather than by a dump of the struct's bytes.
void PrintTo (const CodePageCase& c, std::ostream* os)
{
    *os << "CP" << c.codePage << ' ' << ::testing::PrintToString (c.utf8);
}

class CodePageRoundTripTest : public ::testing::TestWithParam<CodePageCase>
{
};

// Both directions are checked against one pair, so every case here must be exactly representable
// in its code page; a pair that loses characters belongs in the loss tables below.
TEST_P (CodePageRoundTripTest, BothDirections)
{
    const auto& c = GetParam();
    EXPECT_EQ (utf8ToCodePage (c.utf8, c.codePage), c.bytes);
    EXPECT_EQ (codePageToUtf8 (c.bytes, c.codePage), c.utf8);
}

// The 65001 case expects the bytes to pass through unchanged in both directions, and the empty
// case expects empty in and empty out.
INSTANTIATE_TEST_SUITE_P (
    Cases, CodePageRoundTripTest,
    ::testing::Values (CodePageCase { "Caf\xC3\xA9 \xE2\x82\xAC", 1252, "Caf\xE9 \x80" },    // é and the euro sign
                       CodePageCase { "Gro\xC3\x9F \xC3\x87", 1252, "Gro\xDF \xC7" },
                       CodePageCase { "\xE4\xB8\xAD\xE6\x96\x87", 936, "\xD6\xD0\xCE\xC4" }, // 中文
                       CodePageCase { "Piano \xE9\x92\xA2\xE7\x90\xB4", 936, "Piano \xB8\xD6\xC7\xD9" },
                       CodePageCase { "plain ASCII", 936, "plain ASCII" },
                       CodePageCase { "", 1252, "" },
                       CodePageCase { "\xC3\xA9", 65001, "\xC3\xA9" }));

struct LossyCase
{
    std::string input;
    int codePage;
    std::string output;
};
void PrintTo (const LossyCase& c, std::ostream* os)
{
    *os << "CP" << c.codePage << ' ' << ::testing::PrintToString (c.input);
}

class ToCodePageLossTest : public ::testing::TestWithParam<LossyCase>
{
};

// Only the UTF-8 to code page direction is checked, because these inputs cannot come back
// unchanged.
TEST_P (ToCodePageLossTest, UnrepresentableCharactersBecomeTheDefaultCharacter)
{
    EXPECT_EQ (utf8ToCodePage (GetParam().input, GetParam().codePage), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P (Cases, ToCodePageLossTest,
                          ::testing::Values (LossyCase { "a\xE4\xB8\xAD" "b", 1252, "a?b" },        // 中 in Western
                                             LossyCase { "a\xF0\x9F\x98\x80" "b", 936, "a?b" },     // an emoji
                                             LossyCase { "a\xFF" "b", 1252, "a?b" },                // malformed UTF-8
                                             LossyCase { "\xE4\xB8", 936, "?" }));                  // truncated

class FromCodePageLossTest : public ::testing::TestWithParam<LossyCase>
{
};

TEST_P (FromCodePageLossTest, UndecodableBytesBecomeTheReplacementCharacter)
{
    EXPECT_EQ (codePageToUtf8 (GetParam().input, GetParam().codePage), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P (Cases, FromCodePageLossTest,
                          ::testing::Values (LossyCase { "a\x81" "b", 1252, "a\xEF\xBF\xBD" "b" }, // unassigned in 1252
                                             LossyCase { "a\xD6", 936, "a\xEF\xBF\xBD" },          // half a character
                                             LossyCase { "a\xFF" "b", 65001, "a\xEF\xBF\xBD" "b" }));

// An unknown code page gives an empty string in both directions, not the input passed through, so
// callers cannot tell it apart from converting empty text.
TEST (CodePage, UnknownCodePageGivesEmptyResult)
{
    EXPECT_EQ (utf8ToCodePage ("abc", 99999), "");
    EXPECT_EQ (codePageToUtf8 ("abc", 99999), "");
}

TEST (CodePage, SystemCodePageIsUtf8)
{
    EXPECT_EQ (systemCodePage(), 65001);
}

// Language 2 is the only one mapped to 936; streaming the language number into the failure message
// names which loop value went wrong.
TEST (CodePage, ChineseExportsUseGbkAndTheOthersWesternEuropean)
{
    EXPECT_EQ (windowsCodePageForLanguage (2), 936);
    for (int language : { 1, 3, 4, 5, 6, 7, 8 })
        EXPECT_EQ (windowsCodePageForLanguage (language), 1252) << language;
}

struct Utf8Case
{
    std::string input;
    std::u16string utf16;
};
void PrintTo (const Utf8Case& c, std::ostream* os) { *os << ::testing::PrintToString (c.input); }

class Utf8DecodeTest : public ::testing::TestWithParam<Utf8Case>
{
};

// Three checks: the decode matches the table, encoding and decoding again changes nothing, and
// sanitiseUtf8 equals decode-then-encode, so the sanitiser and the decoder must agree on where
// replacement characters go.
TEST_P (Utf8DecodeTest, MalformedSequencesBecomeReplacementCharacters)
{
    const auto utf16 = utf8ToUtf16 (GetParam().input);
    EXPECT_EQ (utf16, GetParam().utf16);
    EXPECT_EQ (utf8ToUtf16 (utf16ToUtf8 (utf16)), utf16);
    EXPECT_EQ (sanitiseUtf8 (GetParam().input), utf16ToUtf8 (utf16));
}

// The expected counts differ: the two-byte overlong form yields two U+FFFD while each of the
// longer bad sequences yields one. An ASCII byte after a cut-off sequence is kept rather than
// swallowed.
INSTANTIATE_TEST_SUITE_P (
    Cases, Utf8DecodeTest,
    ::testing::Values (Utf8Case { "ok", u"ok" },
                       Utf8Case { "\xF0\x9F\x98\x80", u"\U0001F600" },
                       Utf8Case { "\xC0\xAF", u"\uFFFD\uFFFD" },         // overlong "/"
                       Utf8Case { "\xE0\x80\xAF", u"\uFFFD" },           // overlong, three bytes
                       Utf8Case { "\xED\xA0\x80", u"\uFFFD" },           // an encoded surrogate
                       Utf8Case { "\xF4\x90\x80\x80", u"\uFFFD" },       // beyond U+10FFFF
                       Utf8Case { "\xE4\xB8" "a", u"\uFFFDa" },          // truncated, then ASCII
                       Utf8Case { "\x80" "a", u"\uFFFDa" }));            // stray continuation
