// Checks of the eight embedded language tables against the English one, and of the
// keys that the source code passes to the language manager.
#include "shared/LanguageManager.h"

#include "HalvaneResources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace
{
// Holds one embedded table in both forms. entries keeps document order with duplicates, for
// counting repeats; map is the first-wins view used for key sets and texts. found and parsed
// record whether the resource exists and whether it read without error.
struct Table
{
    bool found = false;
    bool parsed = false;
    LanguageManager::TableEntries entries;
    std::map<std::string, std::string> map;
};

// Fetches the resource named for the index. When it is missing, found stays false and both forms
// stay empty, which SetUp reports.
Table loadTable (int index)
{
    Table table;
    int size = 0;
    const char* data = HalvaneResources::getNamedResource (LanguageManager::tableResourceName (index), size);
    table.found = data != nullptr;
    if (data != nullptr)
    {
        table.parsed = LanguageManager::readTable (data, (size_t) size, table.entries);
        table.map = LanguageManager::tableMap (data, (size_t) size);
    }
    return table;
}

const Table& english()
{
    // Function-local static: the English table is read once on first use and shared by every test.
    static const Table table = loadTable (1);
    return table;
}

// Quotes at most 20 keys for a failure message, then the total: 25 keys give 20 quoted ones and
// then ... (25 in all).
std::string listed (const std::vector<std::string>& keys)
{
    std::string text;
    for (size_t i = 0; i < keys.size() && i < 20; ++i)
        text += (i > 0 ? ", \"" : "\"") + keys[i] + "\"";
    if (keys.size() > 20)
        text += " ... (" + std::to_string (keys.size()) + " in all)";
    return text;
}

// Index 0 is empty so the 1-based language index picks the name directly; the names also title the
// parameterised tests.
const char* const languageNames[] = { "", "English", "Chinese", "Portuguese", "Spanish",
                                      "Italian", "Dutch", "German", "French" };

// Returns the run of spaces and tabs at the start or end. A text of blanks only is returned whole
// by both, so such texts still compare as equal runs.
std::string leadingBlanks (const std::string& s) { return s.substr (0, s.find_first_not_of (" \t")); }
std::string trailingBlanks (const std::string& s)
{
    const auto last = s.find_last_not_of (" \t");
    return last == std::string::npos ? s : s.substr (last + 1);
}
size_t countBreaks (const std::string& s)
{
    size_t count = 0;
    // Counts the two-character sequence backslash-n, stepping past each find, so two in a row
    // count as two.
    for (auto at = s.find ("\\n"); at != std::string::npos; at = s.find ("\\n", at + 2))
        ++count;
    return count;
}
} // namespace

class LanguageTableTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so every check below can
        // assume both tables loaded.
        ASSERT_TRUE (english().parsed);
        table = loadTable (GetParam());
        ASSERT_TRUE (table.found) << "the " << languageNames[GetParam()] << " table ("
                                  << LanguageManager::tableResourceName (GetParam()) << ") is not embedded";
        ASSERT_TRUE (table.parsed) << "the " << languageNames[GetParam()] << " table does not parse";
    }
    Table table;
};

TEST_P (LanguageTableTest, HasExactlyTheEnglishKeys)
{
    std::vector<std::string> missing, extra;
    for (const auto& [key, text] : english().map)
        if (! table.map.count (key))
            missing.push_back (key);
    for (const auto& [key, text] : table.map)
        if (! english().map.count (key))
            extra.push_back (key);
    EXPECT_TRUE (missing.empty()) << "missing: " << listed (missing);
    EXPECT_TRUE (extra.empty()) << "not in English: " << listed (extra);
    // Every table needs the empty key, mapped to an empty text.
    EXPECT_EQ (table.map.count (""), 1u);
    EXPECT_EQ (table.map.at (""), "");
}

TEST_P (LanguageTableTest, OnlyTheKnownDuplicates)
{
    // "Velocity" stands twice in every table; Spanish also repeats "Language_Mode_Dut".
    std::set<std::string> allowed { "Velocity" };
    // Index 4 is Spanish.
    if (GetParam() == 4)
        allowed.insert ("Language_Mode_Dut");

    std::map<std::string, int> seen;
    // Counts over entries, since map already hides repeats.
    for (const auto& [key, text] : table.entries)
        ++seen[key];
    std::vector<std::string> unexpected;
    for (const auto& [key, count] : seen)
        if (count > 1 && ! allowed.count (key))
            unexpected.push_back (key);
    EXPECT_TRUE (unexpected.empty()) << "repeated keys: " << listed (unexpected);
}

TEST_P (LanguageTableTest, NoTextIsEmptyWhereTheEnglishHasOne)
{
    std::vector<std::string> empty;
    // Keys missing from this table are skipped here; the key-set test reports them.
    for (const auto& [key, text] : english().map)
        if (! text.empty() && table.map.count (key) && table.map.at (key).empty())
            empty.push_back (key);
    EXPECT_TRUE (empty.empty()) << "empty texts: " << listed (empty);
}

TEST_P (LanguageTableTest, LanguagesAreNamedAsInEnglish)
{
    for (int index = 1; index <= LanguageManager::languageCount; ++index)
    {
        const std::string key = LanguageManager::nameKey (index);
        ASSERT_TRUE (table.map.count (key)) << key;
        EXPECT_EQ (table.map.at (key), english().map.at (key)) << key;
    }
}

TEST_P (LanguageTableTest, KeepsLineBreaksAndOuterBlanksOfTheEnglish)
{
    // Messages are joined from pieces around names and numbers, so a blank at either
    // end of a text is part of the layout, and so is each backslash-n break.
    std::vector<std::string> differ;
    for (const auto& [key, text] : english().map)
    {
        const auto found = table.map.find (key);
        if (found == table.map.end())
            continue;
        const auto& other = found->second;
        // A key differs if its break count or either blank run differs, so Tempo with a trailing
        // blank against Tempo without one is reported.
        if (countBreaks (text) != countBreaks (other) || leadingBlanks (text) != leadingBlanks (other)
            || trailingBlanks (text) != trailingBlanks (other))
            differ.push_back (key);
    }
    EXPECT_TRUE (differ.empty()) << "breaks or outer blanks differ: " << listed (differ);
}

// The end of Range is exclusive, so this runs indexes 1 to languageCount.
INSTANTIATE_TEST_SUITE_P (AllLanguages, LanguageTableTest, ::testing::Range (1, LanguageManager::languageCount + 1),
                          [] (const auto& info) { return std::string (languageNames[info.param]); });

TEST (EnglishTable, VelocityIsTwiceAndTheFirstCounts)
{
    int count = 0;
    std::string first;
    for (const auto& [key, text] : english().entries)
        if (key == "Velocity" && count++ == 0)
            first = text;
    EXPECT_EQ (count, 2);
    EXPECT_EQ (english().map.at ("Velocity"), first);
}

// --- Keys used by the source code ---------------------------------------------------------

namespace
{
// String-literal keys handed to translate, lookup, the short helper t that some
// pages wrap translate in, and the controls that keep keys (setTextKey,
// setTooltipKey, addItemKey, ...).
std::vector<std::string> keysInSource (const std::string& source)
{
    // Group 2 is the literal's body, with escapes left as written. The \b keeps at ( from matching
    // t, and translated ( fails because translate must be followed by an opening parenthesis.
    // Requiring a comma or closing parenthesis after the literal rejects one that is joined with
    // more text.
    static const std::regex call (R"re(\b(translate|lookup|t|set\w*Key|add\w*Key)\s*\(\s*"((?:[^"\\]|\\.)*)"\s*[,)])re");
    std::vector<std::string> keys;
    for (std::sregex_iterator it (source.begin(), source.end(), call), end; it != end; ++it)
        keys.push_back ((*it)[2].str());
    return keys;
}
} // namespace

TEST (SourceKeys, ScannerFindsLiteralKeysOnly)
{
    const std::string sample = R"src(
        auto a = LanguageManager::getInstance()->translate ("Save_File");
        auto b = manager.lookup("Release_Mpks_Merge_Ok") + name;
        button.setTextKey ("OK");
        button.setTooltipKey("Cancel", true);
        combo.addItemKey ( "Export" , 3);
        auto c = translate (keyVariable);
        auto d = translate ("Head" + std::string ("x"));
        translated ("Not_A_Key");
        auto e = t ("Choose_Folder") + at ("Not_A_Key_Either");
    )src";
    EXPECT_THAT (keysInSource (sample),
                 ::testing::ElementsAre ("Save_File", "Release_Mpks_Merge_Ok", "OK", "Cancel", "Export",
                                         "Choose_Folder"));
}

TEST (SourceKeys, EveryLiteralKeyIsInTheEnglishTable)
{
    ASSERT_TRUE (english().parsed);
    // HV_SOURCE_DIR names the source root. Folders that are missing are skipped, and the file
    // count below makes sure something was scanned.
    const juce::File root (HV_SOURCE_DIR);
    std::vector<std::string> unknown;
    int files = 0, keys = 0;
    for (const char* folder : { "app", "controls", "device", "voice", "style", "arpeggio", "release", "platform" })
    {
        const auto dir = root.getChildFile (folder);
        if (! dir.isDirectory())
            continue;
        for (const auto& entry : juce::RangedDirectoryIterator (dir, true, "*.cpp;*.h", juce::File::findFiles))
        {
            ++files;
            const auto relative = entry.getFile().getRelativePathFrom (root).toStdString();
            for (const auto& key : keysInSource (entry.getFile().loadFileAsString().toStdString()))
            {
                ++keys;
                if (! english().map.count (key))
                    unknown.push_back (relative + ": \"" + key + "\"");
            }
        }
    }
    EXPECT_GT (files, 0);
    EXPECT_TRUE (unknown.empty()) << "keys not in the tables: " << listed (unknown);
    // Puts the number of keys checked into the test report as a property.
    RecordProperty ("literal_keys", keys);
}
