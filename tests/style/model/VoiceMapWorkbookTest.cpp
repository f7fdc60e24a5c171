// Voice-mapping workbooks written by two independent writers (the fixtures'
// script), hand-made packages for what those writers never produce, and
// hostile packages: the map read, the cells against xlsx2csv's reading, and
// false or skipped rows, never a crash.
#include "style/model/VoiceMapWorkbook.h"
#include "style/model/XlsxReader.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
juce::String fixture (const char* name)
{
    return juce::File (HV_FIXTURE_DIR).getChildFile ("workbooks").getChildFile (name).getFullPathName();
}

using Pairs = std::vector<std::pair<VoiceKey, VoiceKey>>;

Pairs read (const char* name, bool expected = true)
{
    VoiceMap map;
    map[{ 1, 2, 3 }] = { 4, 5, 6 }; // emptied first
    EXPECT_EQ (readVoiceMapWorkbook (fixture (name), map), expected) << name;
    return { map.begin(), map.end() };
}

// The fixtures' rows 6 to 11; row 9 repeats row 6's source.
const Pairs allRows { { { 0, 0, 1 }, { 8, 8, 8 } },      { { 0, 0, 24 }, { 0, 112, 24 } },
                      { { 121, 1, 40 }, { 0, 0, 41 } },  { { 0, 0, 50 }, { 0, 0, 51 } },
                      { { 0, 0, 60 }, { 0, 0, 61 } } };
// Up to the empty column C of row 10.
const Pairs rowsBeforeTheGap { { { 0, 0, 1 }, { 8, 8, 8 } }, { { 0, 0, 24 }, { 0, 112, 24 } },
                               { { 121, 1, 40 }, { 0, 0, 41 } } };

Pairs sorted (Pairs pairs)
{
    VoiceMap map (pairs.begin(), pairs.end());
    return { map.begin(), map.end() };
}

struct WorkbookCase
{
    const char* file;
    Pairs expected;
};

void PrintTo (const WorkbookCase& c, std::ostream* os) { *os << c.file; }

class Workbooks : public ::testing::TestWithParam<WorkbookCase>
{
};
} // namespace

TEST_P (Workbooks, GiveTheirMap)
{
    EXPECT_EQ (read (GetParam().file), sorted (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (
    Fixtures, Workbooks,
    ::testing::Values (
        // Numbers and the same numbers as text alike, in both formats; the later
        // of two equal sources wins.
        WorkbookCase { "numbers.xlsx", allRows }, WorkbookCase { "texts.xlsx", allRows },
        WorkbookCase { "numbers.xls", allRows }, WorkbookCase { "texts.xls", allRows },
        // The legacy read ends at an empty C; the package reads on.
        WorkbookCase { "gap_in_row_10.xls", rowsBeforeTheGap }, WorkbookCase { "gap_in_row_10.xlsx", allRows },
        // The content decides, not the name.
        WorkbookCase { "legacy_named.xlsx", allRows }, WorkbookCase { "package_named.xls", allRows },
        WorkbookCase { "rich_text.xlsx", { { { 0, 0, 12 }, { 0, 0, 34 } } } },
        // Inline strings, a range from B2 and J40 at its place, an absolute target.
        WorkbookCase { "inline_strings.xlsx", { { { 0, 0, 7 }, { 0, 0, 8 } }, { { 0, 0, 9 }, { 1, 2, 3 } } } },
        // Out of range, a bad string index, an 11-letter reference and a cell
        // without reference are skipped; the good rows stay.
        WorkbookCase { "hostile_cells.xlsx",
                       { { { 0, 0, 1 }, { 0, 0, 2 } }, { { 0, 0, 3 }, { 0, 0, 4 } }, { { 5, 5, 5 }, { 5, 5, 5 } } } },
        // 300 keeps 44, -1 255, 261 5; " 12abc" is 12 and "x" 0.
        WorkbookCase { "wide_values.xlsx", { { { 44, 255, 5 }, { 12, 0, 1 } } } },
        WorkbookCase { "huge_dimension.xlsx", {} }, WorkbookCase { "no_dimension.xlsx", {} }),
    [] (const auto& info) {
        auto name = std::string (info.param.file);
        for (auto& c : name)
            if (! std::isalnum ((unsigned char) c))
                c = '_';
        return name;
    });

TEST (BrokenWorkbooks, AreRefused)
{
    for (const auto* name : { "zip_bomb.xlsx", "corrupt_entry.xlsx", "no_workbook.xlsx", "no_sheet.xlsx",
                              "make_workbooks.py", "no such file.xlsx" })
        EXPECT_EQ (read (name, false), Pairs {}) << name;
}

TEST (WorkbookCells, AgreeWithTheReferenceReader)
{
    for (const auto* name : { "numbers.xlsx", "texts.xlsx", "gap_in_row_10.xlsx", "rich_text.xlsx", "inline_strings.xlsx" })
    {
        XlsxReader reader;
        ASSERT_TRUE (reader.open (fixture (name).toStdString())) << name;
        ASSERT_FALSE (reader.sheets.empty());
        const auto& sheet = reader.sheets.front();
        std::ifstream csv (juce::File (fixture (name)).withFileExtension ("csv").getFullPathName().toStdString());
        std::string line;
        int row = 0, compared = 0;
        while (std::getline (csv, line))
        {
            ++row;
            juce::StringArray fields;
            fields.addTokens (juce::String (line), ",", "\"");
            for (int column = 1; column <= fields.size(); ++column)
            {
                const auto* cell = sheet.getCell (row, column);
                const std::string mine = cell != nullptr ? cell->value : "";
                EXPECT_EQ (mine, fields[column - 1].unquoted().toStdString()) << name << " row " << row << " column " << column;
                compared += mine.empty() ? 0 : 1;
            }
        }
        EXPECT_GT (compared, 5) << name;
    }
}

TEST (WorkbookCells, TypeTextsTellSharedStringsFromValues)
{
    XlsxReader numbers, texts;
    ASSERT_TRUE (numbers.open (fixture ("numbers.xlsx").toStdString()));
    ASSERT_TRUE (texts.open (fixture ("texts.xlsx").toStdString()));
    EXPECT_EQ (numbers.sheets[0].getCell (6, 5)->type, "unknow");
    EXPECT_EQ (texts.sheets[0].getCell (6, 5)->type, "string");
    EXPECT_EQ (numbers.sheets[0].getCell (6, 5)->value, texts.sheets[0].getCell (6, 5)->value);
    // Both sheets in workbook order, the first one read.
    ASSERT_EQ (numbers.sheets.size(), 2u);
    EXPECT_EQ (numbers.sheets[0].name, "Map");
    EXPECT_EQ (numbers.sheets[1].name, "Other");
    EXPECT_EQ (numbers.sheets[1].partPath, "xl/worksheets/sheet2.xml");
}

TEST (WorkbookCells, ARangeFromB2FindsJ40AndAHugeRangeKeepsOnlyItsCells)
{
    XlsxReader inlineBook, huge;
    ASSERT_TRUE (inlineBook.open (fixture ("inline_strings.xlsx").toStdString()));
    const auto& sheet = inlineBook.sheets[0];
    EXPECT_EQ (sheet.range.firstRow, 2);
    EXPECT_EQ (sheet.range.firstColumn, 2);
    ASSERT_NE (sheet.getCell (40, 10), nullptr);
    EXPECT_EQ (sheet.getCell (40, 10)->value, "3");
    EXPECT_EQ (sheet.getCell (41, 10), nullptr);
    EXPECT_EQ (sheet.getCell (6, 1), nullptr); // column A lies outside B2:J40

    ASSERT_TRUE (huge.open (fixture ("huge_dimension.xlsx").toStdString()));
    EXPECT_EQ (huge.sheets[0].range.lastColumn, 16384);
    EXPECT_EQ (huge.sheets[0].range.lastRow, 1048576);
    EXPECT_EQ (huge.sheets[0].rows.size(), 2u);
    ASSERT_NE (huge.sheets[0].getCell (1048576, 16384), nullptr);
}

TEST (CellReferences, CountLettersAsBase26)
{
    const std::tuple<const char*, int, int> cases[] = { { "A1", 1, 1 },      { "J40", 40, 10 },
                                                        { "Z3", 3, 26 },     { "AA27", 27, 27 },
                                                        { "XFD1048576", 1048576, 16384 } };
    for (const auto& [text, row, column] : cases)
    {
        const auto place = parseCellReference (text);
        ASSERT_TRUE (place.has_value()) << text;
        EXPECT_EQ (*place, std::make_pair (row, column)) << text;
    }
    for (const auto* bad : { "", "12", "ABCD1", "ABCDEFGHIJK8", "A0", "a1", "A-3" })
        EXPECT_FALSE (parseCellReference (bad).has_value()) << bad;
    const auto range = parseCellRange ("B2:J40");
    ASSERT_TRUE (range.has_value());
    EXPECT_EQ ((range->lastRow - range->firstRow + 1) * (range->lastColumn - range->firstColumn + 1), 39 * 9);
    const auto one = parseCellRange ("C6");
    ASSERT_TRUE (one.has_value());
    EXPECT_TRUE (one->contains (6, 3));
    EXPECT_FALSE (one->contains (6, 4));
}

TEST (CellNumbers, ReadAsAtoiAndKeepTheirLowByte)
{
    const std::pair<const char*, int64_t> cases[] = { { "  42", 42 }, { "+7x", 7 },  { "-1", -1 },
                                                      { "abc", 0 },   { "", 0 },     { "3.000000", 3 },
                                                      { "300", 300 }, { " -256", -256 } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (atoiValue (text), value) << text;
}
