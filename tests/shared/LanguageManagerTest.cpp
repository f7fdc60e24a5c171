/*
 * Tests the language manager, which picks a 1-based interface language from the first byte of a
 * language file or, failing that, from a system language code. It writes that byte back on save
 * and translates keys through the embedded table of the chosen index. The table tests feed raw
 * property-list XML to readTable, which keeps every entry in document order, and to tableMap,
 * which keeps the first text of each key. The framework tests use the process-wide instance, which
 * hands framework texts to juce::translate on each language change, so they put back the language
 * they found.
 */
#include "shared/LanguageManager.h"
#include "shared/FrameworkTexts.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test gives the manager a language file in a folder of its own and a system
// language of its own, so nothing depends on the machine's home or locale.

namespace
{
// Creates the parent folder so nested paths work. Any old file is deleted first because a JUCE
// FileOutputStream on an existing file writes after its end. The raw write keeps zero bytes and
// adds no terminator.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (bytes.data(), bytes.size());
}

// Reads the whole file as raw bytes, zero bytes included, so tests can compare exact contents such
// as a single byte 8.
std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string ((const char*) block.getData(), block.getSize());
}

// Shared head of a property-list document: the XML declaration, the DOCTYPE and the opening plist
// element. Each table test appends its own dict and, unless it wants a broken table, the closing
// plist tag.
const std::string plistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n";

// Passes the bytes with an explicit size, so inputs with a leading byte-order mark or without a
// closing tag reach tableMap exactly as written.
std::map<std::string, std::string> mapOf (const std::string& xml)
{
    return LanguageManager::tableMap (xml.data(), xml.size());
}
} // namespace

// --- Choosing the language -------------------------------------------------------

struct FileByteCase
{
    const char* name;
    std::string content;
    int expected; // with the system language "fr" (8)
};
void PrintTo (const FileByteCase& c, std::ostream* os) { *os << c.name; }

class LanguageFileTest : public ::testing::TestWithParam<FileByteCase>
{
};

// Only a first byte from 1 to 8 is taken. Anything else falls back to the system language, where
// fr gives 8: the digit 3 (byte 0x33), byte 9, byte 0, an empty file or a line end first. Bytes
// after the first are ignored, so byte 8 followed by xyz still gives 8.
TEST_P (LanguageFileTest, FirstByteOneToEightChoosesTheLanguage)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("language");
    writeBytes (file, GetParam().content);

    LanguageManager manager (file, "fr");
    EXPECT_EQ (manager.getLanguage(), GetParam().expected);
    EXPECT_EQ (readBytes (file), GetParam().content) << "the file is only read";
}

// The cases are named by index because their names hold blanks, which gtest does not allow in test
// names.
INSTANTIATE_TEST_SUITE_P (
    Cases, LanguageFileTest,
    ::testing::Values (FileByteCase { "byte 3", "\x03", 3 },
                       FileByteCase { "byte 1 and a line end", "\x01\n", 1 },
                       FileByteCase { "byte 8 then more", "\x08xyz", 8 },
                       FileByteCase { "byte 2", "\x02", 2 },
                       FileByteCase { "digit 3", "3", 8 },
                       FileByteCase { "byte 9", "\x09", 8 },
                       FileByteCase { "byte 0", std::string ("\x00\x03", 2), 8 },
                       FileByteCase { "empty", "", 8 },
                       FileByteCase { "empty first line", "\n\x03", 8 }),
    [] (const auto& info) { return "Case" + std::to_string (info.index); });

struct SystemLanguageCase
{
    const char* language;
    int expected;
};
void PrintTo (const SystemLanguageCase& c, std::ostream* os) { *os << '"' << c.language << '"'; }

class SystemLanguageChoiceTest : public ::testing::TestWithParam<SystemLanguageCase>
{
};

// Neither the file nor its folders exist here, so the system code alone decides. Whole two- or
// three-letter codes map to an index, and case matters, so FR is not French. Anything unmatched,
// the empty code included, gives English (1).
TEST_P (SystemLanguageChoiceTest, WholeCodesOnly)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("app/data/language");

    LanguageManager manager (file, GetParam().language);
    EXPECT_EQ (manager.getLanguage(), GetParam().expected);
    // the first start leaves an empty language file, with its folders
    EXPECT_TRUE (file.existsAsFile());
    // The file stays empty until saveLanguage, so the next start again goes by the system
    // language.
    EXPECT_EQ (file.getSize(), 0);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, SystemLanguageChoiceTest,
    ::testing::Values (SystemLanguageCase { "en", 1 }, SystemLanguageCase { "zh", 2 }, SystemLanguageCase { "chi", 2 },
                       SystemLanguageCase { "zho", 2 }, SystemLanguageCase { "pt", 3 }, SystemLanguageCase { "es", 4 },
                       SystemLanguageCase { "it", 5 }, SystemLanguageCase { "itr", 5 }, SystemLanguageCase { "nl", 6 },
                       SystemLanguageCase { "de", 7 }, SystemLanguageCase { "deu", 7 }, SystemLanguageCase { "fr", 8 },
                       // no table: English
                       SystemLanguageCase { "ja", 1 }, SystemLanguageCase { "", 1 }, SystemLanguageCase { "FR", 1 },
                       // parts of codes used to match as substrings ("hi" chose Chinese)
                       SystemLanguageCase { "hi", 1 }, SystemLanguageCase { "tr", 1 }, SystemLanguageCase { "eu", 1 },
                       SystemLanguageCase { "h", 1 }, SystemLanguageCase { "e", 1 }, SystemLanguageCase { "pt-", 1 },
                       SystemLanguageCase { "zh;chi", 1 }));

// Unlike the constructor, this static lookup returns 0 when nothing matches, as for the region
// part alone, while pt-BR and es-ES match whole.
TEST (LanguageChoice, LanguageForSystemNameMatchesSemicolonSeparatedCodes)
{
    EXPECT_EQ (LanguageManager::languageForSystemName ("pt-BR"), 3);
    EXPECT_EQ (LanguageManager::languageForSystemName ("es-ES"), 4);
    EXPECT_EQ (LanguageManager::languageForSystemName ("BR"), 0);
    EXPECT_EQ (LanguageManager::languageForSystemName ("ES"), 0);
}

// A folder at the file's path cannot be read, so the system code de decides (7). The manager
// leaves the folder in place rather than replacing it with a file.
TEST (LanguageChoice, AFolderInPlaceOfTheFileFallsBackToTheSystemLanguage)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("language");
    file.createDirectory();
    LanguageManager manager (file, "de");
    EXPECT_EQ (manager.getLanguage(), 7);
    EXPECT_TRUE (file.isDirectory());
}

// --- Remembering the language --------------------------------------------------------

TEST (SaveLanguage, WritesOneByteInPlaceAndKeepsTheRest)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("language");
    writeBytes (file, "\x05" "abc");

    // The file's byte 5 wins over the system code en.
    LanguageManager manager (file, "en");
    ASSERT_EQ (manager.getLanguage(), 5);
    manager.setLanguage (7);
    // Saving overwrites only the first byte, so 5 followed by abc becomes 7 followed by abc.
    manager.saveLanguage();
    EXPECT_EQ (readBytes (file), "\x07" "abc");

    // and the next start picks it up
    EXPECT_EQ (LanguageManager (file, "en").getLanguage(), 7);
}

// A first start leaves an empty file. Saving then writes the single byte of the index chosen from
// the system code, here 8 from fr.
TEST (SaveLanguage, FillsTheEmptyFileOfAFirstStart)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("language");
    LanguageManager manager (file, "fr");
    ASSERT_EQ (readBytes (file), "");
    manager.saveLanguage();
    EXPECT_EQ (readBytes (file), "\x08");
}

// --- Translating ---------------------------------------------------------------------

class EnglishManagerTest : public ::testing::Test
{
protected:
    // Declared before manager, so the folder exists when the manager is built and is removed only
    // after the manager is destroyed, since members are destroyed in reverse order.
    hvtest::TempDir dir;
    LanguageManager manager { dir.child ("language"), "en" };
};

TEST_F (EnglishManagerTest, TranslatesKeysOfThePart)
{
    ASSERT_EQ (manager.getLanguage(), 1);
    EXPECT_EQ (manager.translate ("OK"), juce::String ("OK"));
    EXPECT_EQ (manager.translate ("Main_Menu_Voice"), juce::String ("Sound"));
    EXPECT_EQ (manager.translate ("Language_Mode_Cn"), juce::String::fromUTF8 ("\xE4\xB8\xAD\xE6\x96\x87"));
    EXPECT_EQ (manager.lookup ("Select_MIDI_Device"), "Select Audio & MIDI device"); // a bare ampersand
}

TEST_F (EnglishManagerTest, EmptyKeyIsEmptyAndUnknownKeysAreUnknown)
{
    // An empty key gives an empty text, but any other missing key gives the literal text unknown,
    // and keys match case by case.
    EXPECT_EQ (manager.translate (""), juce::String());
    EXPECT_EQ (manager.translate ("No_Such_Key"), juce::String ("unknown"));
    EXPECT_EQ (manager.lookup ("ok"), "unknown"); // keys are case-sensitive
}

TEST_F (EnglishManagerTest, BackslashNBecomesALineFeed)
{
    // The table holds the two characters backslash and n; both lookup and translate turn them into
    // one line feed.
    EXPECT_EQ (manager.lookup ("Original_Channel"), "Original\nChannel");
    EXPECT_EQ (manager.translate ("Original_Channel"), juce::String ("Original\nChannel"));
}

TEST_F (EnglishManagerTest, SetLanguageIgnoresZeroAndTheCurrentIndex)
{
    // Index 0 is not a language and is ignored. Setting the current index changes nothing and
    // leaves its table loaded.
    manager.setLanguage (0);
    EXPECT_EQ (manager.getLanguage(), 1);
    manager.setLanguage (1);
    EXPECT_EQ (manager.getLanguage(), 1);
    EXPECT_EQ (manager.translate ("OK"), juce::String ("OK"));
}

TEST_F (EnglishManagerTest, EveryLanguageNamesItselfTheSameWay)
{
    // For each index from 1 to languageCount, the loaded table gives the same text for each
    // language-name key, and the empty key maps to an empty text.
    for (int index = 1; index <= LanguageManager::languageCount; ++index)
    {
        manager.setLanguage (index);
        ASSERT_EQ (manager.getLanguage(), index);
        EXPECT_EQ (manager.lookup ("Language_Mode_Fr"), "Fran\xC3\xA7" "ais") << "table " << index;
        EXPECT_EQ (manager.lookup ("Language_Mode_Ger"), "Deutsch") << "table " << index;
        EXPECT_EQ (manager.lookup (""), "") << "table " << index;
    }
}

TEST_F (EnglishManagerTest, AnIndexAboveEightLoadsTheEnglishTable)
{
    // Index 9 is stored as set while the English table is loaded. Saved, byte 9 would be ignored
    // at the next start, as the file cases above show.
    manager.setLanguage (9);
    EXPECT_EQ (manager.getLanguage(), 9);
    EXPECT_EQ (manager.translate ("Main_Menu_Voice"), juce::String ("Sound"));
}

// --- Reading tables -------------------------------------------------------------------

TEST (LanguageTable, FirstTextOfAKeyWins)
{
    // With key a given twice, tableMap keeps one and drops two; b is unaffected.
    const auto map = mapOf (plistHead + "<dict><key>a</key><string>one</string><key>a</key><string>two</string>"
                                        "<key>b</key><string>three</string></dict></plist>");
    EXPECT_EQ (map, (std::map<std::string, std::string> { { "a", "one" }, { "b", "three" } }));
}

TEST (LanguageTable, BrokenTablesGiveAnEmptyMap)
{
    // Four broken inputs: empty text, a missing closing plist tag, an unclosed string element and
    // text that is not XML.
    for (const std::string& xml : { std::string(), plistHead + "<dict><key>a</key><string>one</string></dict>",
                                    plistHead + "<dict><key>a</key><string>one</dict></plist>",
                                    std::string ("not xml at all <") })
    {
        // Pre-filled so the test shows that a failed read clears the entries rather than leaving
        // old ones.
        LanguageManager::TableEntries entries { { "x", "y" } };
        EXPECT_FALSE (LanguageManager::readTable (xml.data(), xml.size(), entries)) << xml;
        EXPECT_TRUE (entries.empty());
        EXPECT_TRUE (mapOf (xml).empty()) << xml;
    }
}

TEST (LanguageTable, TextsKeepBlanksBareAmpersandsAndEscapes)
{
    // Texts are taken as written between the tags. Blanks at either end stay, a bare ampersand is
    // accepted, entities are decoded and backslash-n stays two characters. An empty string element
    // gives an empty text, as does one that starts with a comment.
    const auto map = mapOf ("\xEF\xBB\xBF" + plistHead + // byte-order mark, CRLF line ends
                            "<dict>\r\n\t<key>Tempo</key>\r\n\t<string>Tempo </string>\r\n"
                            "\t<key>Read</key>\r\n\t<string> Read error</string>\r\n"
                            "\t<key>Amp</key>\r\n\t<string>Major & Cancels</string>\r\n"
                            "\t<key>Ent</key>\r\n\t<string>a &amp; b &lt;c&gt;</string>\r\n"
                            "\t<key>Break</key>\r\n\t<string>Original\\nChannel</string>\r\n"
                            "\t<key>Empty</key>\r\n\t<string></string>\r\n"
                            "\t<key>Comment</key>\r\n\t<string><!-- x -->text</string>\r\n"
                            "</dict>\r\n</plist>\r\n");
    EXPECT_EQ (map.at ("Tempo"), "Tempo ");
    EXPECT_EQ (map.at ("Read"), " Read error");
    EXPECT_EQ (map.at ("Amp"), "Major & Cancels");
    EXPECT_EQ (map.at ("Ent"), "a & b <c>");
    EXPECT_EQ (map.at ("Break"), "Original\\nChannel"); // turned into a line feed by lookup only
    EXPECT_EQ (map.at ("Empty"), "");
    EXPECT_EQ (map.at ("Comment"), ""); // the first child is not text
}

TEST (LanguageTable, OnlyKeyAndStringElementsOfPlistDictCount)
{
    // Trace: the first text lands under the empty key, the integer is skipped and a gets one. The
    // text carried also lands under a, where the first text wins. Key elements in an array, and a
    // dict not directly under plist, are ignored.
    const auto map = mapOf (plistHead + "<dict><string>before any key</string><key>a</key><integer>5</integer>"
                                        "<string>one</string></dict>"
                                        "<dict><string>carried</string></dict>"
                                        "<array><key>z</key><string>no</string></array></plist>"
                                        "<other><dict><key>q</key><string>no</string></dict></other>");
    // the current key starts empty and carries over from one dict to the next
    EXPECT_EQ (map, (std::map<std::string, std::string> { { "", "before any key" }, { "a", "one" } }));
}

TEST (LanguageTable, EntriesKeepDocumentOrderAndDuplicates)
{
    const std::string xml = plistHead + "<dict><key>b</key><string>1</string><key>a</key><string>2</string>"
                                        "<key>b</key><string>3</string></dict></plist>";
    LanguageManager::TableEntries entries;
    // readTable keeps every pair in document order, duplicates included, the form the table checks
    // count repeats with; tableMap is the first-wins view.
    ASSERT_TRUE (LanguageManager::readTable (xml.data(), xml.size(), entries));
    EXPECT_EQ (entries, (LanguageManager::TableEntries { { "b", "1" }, { "a", "2" }, { "b", "3" } }));
}

// --- The framework's own texts ---------------------------------------------------------

// The framework's file chooser and its question before a file is replaced speak
// the interface language: the process's manager hands them over at every change.
TEST (FrameworkTexts, FollowTheInterfaceLanguage)
{
    // getInstance returns the process-wide manager. Its language is saved here and put back at the
    // end so later tests find it unchanged.
    auto* manager = LanguageManager::getInstance();
    const int saved = manager->getLanguage();
    for (int index = 1; index <= LanguageManager::languageCount; ++index)
    {
        manager->setLanguage (index);
        // frameworkTexts pairs each framework text in English with a table key. After each change,
        // juce::translate of the English text must equal that key's translation in the current
        // table.
        for (const auto& [english, key] : frameworkTexts())
        {
            EXPECT_NE (manager->translate (key), juce::String ("unknown")) << key << ", table " << index;
            EXPECT_EQ (juce::translate (english), manager->translate (key)) << english << ", table " << index;
        }
    }
    manager->setLanguage (7);
    EXPECT_EQ (juce::translate ("Overwrite"), juce::String::fromUTF8 ("\xC3\x9C" "berschreiben"));
    EXPECT_EQ (juce::translate ("Cancel"), juce::String ("Abbrechen"));
    // A text the program does not hand over stays as the framework wrote it.
    EXPECT_EQ (juce::translate ("Choose a new file"), juce::String ("Choose a new file"));
    manager->setLanguage (saved);
}

TEST (FrameworkTexts, AManagerOfATestsOwnLeavesTheFrameworkAlone)
{
    auto* process = LanguageManager::getInstance();
    const int saved = process->getLanguage();
    // English on the process manager, so juce::translate gives framework texts unchanged.
    process->setLanguage (1);
    {
        hvtest::TempDir dir;
        // A manager built on its own file finds de as 7. Changing it to 2 does not reach
        // juce::translate, and after it is destroyed the framework still gives English.
        LanguageManager own (dir.child ("language"), "de");
        ASSERT_EQ (own.getLanguage(), 7);
        own.setLanguage (2);
        EXPECT_EQ (juce::translate ("Overwrite"), juce::String ("Overwrite"));
    }
    EXPECT_EQ (juce::translate ("New Folder"), juce::String ("New Folder"));
    process->setLanguage (saved);
}

// The chooser puts the file's path where the text says FLNM: every table keeps the mark once.
TEST (FrameworkTexts, TheExistingFileMessageKeepsItsPathMarkInEveryLanguage)
{
    hvtest::TempDir dir;
    LanguageManager manager (dir.child ("language"), "en");
    for (int index = 1; index <= LanguageManager::languageCount; ++index)
    {
        manager.setLanguage (index);
        const auto text = manager.translate ("File_Chooser_File_Exists_Message");
        // indexOf equals lastIndexOf only when the mark appears at most once, with both -1 when it
        // is absent; together with contains this means exactly once.
        EXPECT_EQ (text.indexOf ("FLNM"), text.lastIndexOf ("FLNM")) << index;
        EXPECT_TRUE (text.contains ("FLNM")) << index;
    }
}

// --- Delegate ------------------------------------------------------------------------------

TEST (LangChangeDelegate, DefaultDoesNothingAndOverridesAreCalled)
{
    struct Listener : LangChangeDelegate
    {
        int calls = 0;
        void languageChanged() override { ++calls; }
    } listener;
    // Calling through a base reference shows the override is reached by virtual dispatch.
    LangChangeDelegate& base = listener;
    base.languageChanged();
    EXPECT_EQ (listener.calls, 1);

    // The base class can be made on its own. Its languageChanged does nothing, and the test passes
    // if the call returns.
    LangChangeDelegate plain;
    plain.languageChanged();
}
