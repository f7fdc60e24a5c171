// A sound bank with a voice table and its name table converted into variant
// voice and kit files: the checks and their order, what each record becomes,
// the logs, and file names from the name table that stay in their run folder.
#include "voice/model/VoiceConversion.h"

#include "VoiceConversionFixtures.h"
#include "VoiceModelFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
using namespace bankfix;
using convfix::drumRecord;
using convfix::TableVoice;
using Lines = std::vector<std::string>;

// The clock sink always returns this stamp, so the run folder of the first run is always "output"
// followed by it. runFolder() can therefore name that folder in advance, and a second run in the
// same test lands on the same name and must get a "(1)" suffix.
constexpr const char* stamp = "20261213183207";

// A piano and a bass (program 0 and 32, bank 0|0), an 8-bit voice (program
// 40), a two-split voice whose second split has Repeat off (program 50), a
// kit of three keys with two exclusive groups (program 0, MSB 127) and a kit
// whose middle key has an 8-bit sample and whose last key needs a repair
// (program 1, MSB 127).
const char* bankList = "{normal instrument}\n"
                       "Piano.r8i 0 0|0\n"
                       "Bass.r8i 32 0|0\n"
                       "Hat.r8i 40 0|0\n"
                       "Layers.r8i 50 0|0\n"
                       "{drumset instrument}\n"
                       "[drumset:Kit][program:0][variation:127][startnote:36][endnote:38]\n"
                       "Kick.r8i 1\n"
                       "Snare.r8i\n"
                       "Kick.r8i 2\n"
                       "[drumset:Odd][program:1][variation:127][startnote:40][endnote:42]\n"
                       "Kick.r8i\n"
                       "Hat.r8i\n"
                       "Loose.r8i\n";

// Each test starts from a fresh temporary folder holding the source instruments and bank.lst. The
// tables are written by each test, through setTables or the preset overload of convert, and the
// output folder is named but not created.
class VoiceConversionTest : public ::testing::Test
{
protected:
    // The instrument files and the 8-bit wave are written before bank.lst. The path checks and the
    // bank test then work against a complete source folder, so each of them changes only the one
    // input it is about.
    void SetUp() override
    {
        voicefix::loadBuiltInEffects();
        // Each call writes one instrument with its split records and its named waves, given with
        // their lengths.
        instrument ("Piano.r8i", { splitRecord ("piano", 100, 200) }, { { "piano", 300 } });
        instrument ("Bass.r8i", { splitRecord ("bass", 50, 150) }, { { "bass", 160 } });
        instrument ("Kick.r8i", { drumRecord ("kick", 0, 90) }, { { "kick", 90 } });
        instrument ("Snare.r8i", { drumRecord ("snare", 0, 120) }, { { "snare", 130 } });
        // Hat.r8i gets no wave from the list. Its data is the separate hat.wav written below.
        instrument ("Hat.r8i", { drumRecord ("hat", 0, 40) }, {});
        // Loose uses splitRecord where the other kit keys use drumRecord. As the last key of kit
        // "Odd" (note 42), it is the key expected to come out with the "AEGBlock1.ReleaseTime
        // Fixed." warning.
        instrument ("Loose.r8i", { splitRecord ("snare", 0, 120) }, {});
        // monoWav (64, 8) is the sample that the conversion refuses with "The sample isn't 16
        // bit!". The refusal comes through program 40 and through note 41 of kit "Odd".
        writeBytes (source().getChildFile ("hat.wav"), monoWav (64, 8));
        auto layers = std::vector { splitRecord ("piano", 10, 80, 0, 59), splitRecord ("bass", 10, 60, 59, 127) };
        // Setting bit 7 of the second split's keyLow is what makes its repeat flag differ from the
        // first split's. SplitsWithAnotherRepeatFlagFollowTheFirst expects that bit to be cleared
        // on every written record.
        layers[1].head.keyLow |= 0x80;
        instrument ("Layers.r8i", layers, {});
        setList (bankList);
        // output is only a path here. The path-check tests rely on it never being created when a
        // run fails early.
        output = dir.child ("out");
    }

    juce::File source() const { return dir.child ("source"); }

    void setList (const std::string& text)
    {
        // Writes the list with its line feeds unchanged and no Unicode header. The malformed-UTF-8
        // test depends on its raw bytes reaching the file.
        ASSERT_TRUE (dir.child ("bank.lst").replaceWithText (juce::String::fromUTF8 (text.c_str()), false, false, nullptr));
    }

    void setTables (const std::vector<TableVoice>& preset, const std::vector<TableVoice>& gm2 = {},
                    const std::vector<TableVoice>& mega = {})
    {
        // The info file and the name file are built from the same three lists in one call, so they
        // always describe the same voices. Only the preset list becomes files; the GM2 and Mega
        // lists are expected only to read.
        const auto t = convfix::tables (preset, gm2, mega);
        writeBytes (dir.child ("VoiceTable.bin"), t.info);
        writeBytes (dir.child ("VoiceTableName.bin"), t.names);
    }

    VoiceConversionPaths paths() const
    {
        // The order is bank list, voice table, name table, output folder, matching the fields
        // soundBankList, voiceTable, voiceTableName and outputFolder used by the check cases.
        return { dir.child ("bank.lst").getFullPathName(), dir.child ("VoiceTable.bin").getFullPathName(),
                 dir.child ("VoiceTableName.bin").getFullPathName(), output.getFullPathName() };
    }

    VoiceConversionResult convert (const VoiceConversionPaths& p)
    {
        // Every sink only records what it is given. statuses, progress and messages grow across
        // all conversions in one test unless a test clears them.
        VoiceConversionSinks sinks;
        sinks.clock = [] { return std::string (stamp); };
        sinks.status = [this] (const juce::String& s) { statuses.add (s); };
        sinks.progress = [this] (double p) { progress.push_back (p); };
        sinks.message = [this] (bool isError, const juce::String& title, const juce::String& message)
        { messages.push_back ({ isError, title, message }); };
        // The captured text is fetched and dropped right after the run, so the capture is always
        // closed before convert returns.
        testing::internal::CaptureStderr(); // the log writer's debug echo
        auto result = runVoiceConversion (p, sinks);
        testing::internal::GetCapturedStderr();
        return result;
    }
    VoiceConversionResult convert() { return convert (paths()); }

    // Writes the tables and then converts with the fixture's own paths.
    VoiceConversionResult convert (const std::vector<TableVoice>& preset)
    {
        setTables (preset);
        return convert();
    }

    // This is only the folder of a first run; a second run with the same stamp is expected in
    // "output<stamp>(1)".
    juce::File runFolder() const { return output.getChildFile (juce::String ("output") + stamp); }

    struct Message
    {
        bool isError;
        juce::String title, text;
    };

    hvtest::TempDir dir;
    juce::File output;
    juce::StringArray statuses;
    std::vector<double> progress;
    std::vector<Message> messages;

private:
    // Writes the instrument into the source folder through the fixture helper.
    void instrument (const std::string& name, std::vector<InstrumentSplitRecord> records,
                     const std::vector<std::pair<std::string, size_t>>& waves)
    {
        convfix::writeInstrument (source(), name, std::move (records), waves);
    }
};

std::vector<juce::File> filesIn (const juce::File& folder)
{
    // The search is recursive and includes folders. filesIn (output) therefore counts the run
    // folder itself as well as its files.
    auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    // Sorting makes the result comparable with a hand-written vector of files in name order.
    std::sort (files.begin(), files.end());
    return std::vector<juce::File> (files.begin(), files.end());
}

bool contains (const Lines& lines, const std::string& line)
{
    return std::find (lines.begin(), lines.end(), line) != lines.end();
}

// A log: its header (an empty line, 58 asterisks, the welcome line, the
// start line, an empty line), then the lines, each ended by CR LF.
void expectLog (const juce::File& file, const char* welcome, const Lines& lines)
{
    // ASSERT ends only this helper. The caller's later checks still run.
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const juce::String text = file.loadFileAsString();
    // The leading empty entry stands for the empty first line of the header, and expected[1] is
    // the row of 58 asterisks.
    juce::StringArray expected { "", juce::String::repeatedString ("*", 58), welcome };
    const juce::String header = "\r\n" + expected[1] + "\r\n" + welcome + "\r\nLog started: ";
    ASSERT_TRUE (text.startsWith (header)) << text;
    // The start time is not compared; it only has to be non-empty, which is checked below.
    const juce::String afterStart = text.fromFirstOccurrenceOf ("Log started: ", false, false);
    // The body starts after the blank line that follows the start line. A log with no lines
    // therefore has an empty body.
    juce::String body = afterStart.fromFirstOccurrenceOf ("\r\n\r\n", false, false);
    EXPECT_FALSE (afterStart.upToFirstOccurrenceOf ("\r\n", false, false).isEmpty()) << "the start time";
    juce::String expectedBody;
    for (const auto& line : lines)
        expectedBody << juce::String::fromUTF8 (line.c_str()) << "\r\n";
    EXPECT_EQ (body, expectedBody);
}

// The file reads back with the record's bytes as its common block, bit 3 of
// the type set and the bank MSB of its kind.
void expectCommon (const juce::File& file, const TableVoice& voice, uint8_t type, uint16_t arpeggio)
{
    const auto model = convfix::readConverted (file);
    ASSERT_NE (model, nullptr) << file.getFullPathName();
    // Type 10 is the kit type in every case these tests use.
    const bool kit = type == 10;
    EXPECT_EQ (model->isDrumKit != 0, kit);
    VoiceRecord expected = voice.record();
    // Byte 2 of the common block is expected to be 110 in a kit and 111 in a voice, whatever the
    // table record held there.
    expected[2] = kit ? 110 : 111;
    expected[5] = type;
    // The arpeggio index is stored little-endian in bytes 58 and 59. For example, 0xFFFE gives
    // 0xFE at 58 and 0xFF at 59.
    expected[58] = uint8_t (arpeggio);
    expected[59] = uint8_t (arpeggio >> 8);
    // All other bytes must be the table record's own bytes.
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), model->common.bytes.begin())) << file.getFileName();
}

int splitCount (const R8iInfoUse& splits)
{
    // Counts the splits of every layer together, so a voice whose only split sits in any layer
    // gives 1.
    int n = 0;
    for (const auto& layer : splits.layers)
        n += int (layer.size());
    return n;
}
} // namespace

// --- Checks -------------------------------------------------------------------------------

TEST_F (VoiceConversionTest, PathChecksComeInTheirOrderAndMakeNoRunFolder)
{
    // The tables are valid here, so each case fails only on its paths.
    setTables ({ { 0, 0, 0, 0, 0, "Piano" } });
    const auto good = paths();
    const juce::String missing = dir.child ("missing.bin").getFullPathName();
    const juce::String folder = dir.file().getFullPathName();
    struct Case
    {
        const char* what;
        VoiceConversionPaths paths;
        const char* message;
    };
    // The cases pin the order of the checks. All four paths are first checked for being empty
    // (list, table, names, output), and only then for existing. "table missing" also has the names
    // missing but still reports the table, so the table is checked first. A folder given as the
    // list counts as missing.
    const Case cases[] = {
        { "all empty", { {}, {}, {}, {} }, "SoundBank Error!" },
        { "list empty", { {}, good.voiceTable, good.voiceTableName, good.outputFolder }, "SoundBank Error!" },
        { "table empty before a missing list", { missing, {}, good.voiceTableName, good.outputFolder }, "VoiceTable Error!" },
        { "names empty", { good.soundBankList, good.voiceTable, {}, good.outputFolder }, "VoiceTableName Error!" },
        { "output empty before missing files", { missing, missing, missing, {} }, "Output Folder Error!" },
        { "list missing", { missing, good.voiceTable, good.voiceTableName, good.outputFolder }, "SoundBank Error!" },
        { "list is a folder", { folder, good.voiceTable, good.voiceTableName, good.outputFolder }, "SoundBank Error!" },
        { "table missing", { good.soundBankList, missing, missing, good.outputFolder }, "VoiceTable Error!" },
        { "names missing", { good.soundBankList, good.voiceTable, missing, good.outputFolder }, "VoiceTableName Error!" },
    };
    for (const auto& c : cases)
    {
        // Messages accumulate in the fixture, so they are cleared to see exactly one per case.
        messages.clear();
        const auto result = convert (c.paths);
        EXPECT_FALSE (result.completed) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
        ASSERT_EQ (messages.size(), 1u) << c.what;
        EXPECT_TRUE (messages[0].isError);
        EXPECT_EQ (messages[0].title, "Error");
        EXPECT_EQ (messages[0].text, c.message) << c.what;
        // No case may create the output folder, let alone a run folder.
        EXPECT_FALSE (output.exists()) << c.what << ": no run folder";
    }
}

TEST_F (VoiceConversionTest, TheOutputFolderIsMadeWhenMissing)
{
    // Two missing levels: both "a" and "b" must be made.
    output = dir.child ("a").getChildFile ("b");
    const auto result = convert ({ { 0, 0, 0, 0, 0, "Piano" } });
    EXPECT_TRUE (result.completed);
    EXPECT_TRUE (runFolder().getChildFile ("0001 Piano.vpi").existsAsFile());
}

TEST_F (VoiceConversionTest, ABankThatDoesNotBuildShowsItsLogAndMakesNoRunFolder)
{
    setList ("{normal instrument}\nMissing.r8i 0 0|0\n");
    const auto result = convert ({ { 0, 0, 0, 0, 0, "Piano" } });
    EXPECT_FALSE (result.completed);
    ASSERT_FALSE (result.errors.empty());
    // The expected message is "Load Error Log:" followed by each error line, each preceded by CR
    // LF.
    juce::String expected = "Load Error Log:";
    for (const auto& line : result.errors)
        expected << "\r\n" << line;
    EXPECT_EQ (result.message, expected);
    EXPECT_TRUE (result.message.contains ("Missing.r8i"));
    EXPECT_FALSE (output.exists());
}

TEST_F (VoiceConversionTest, MalformedUtf8OfTheBankLogIsMendedInTheMessage)
{
    // \xC3 opens a two-byte UTF-8 sequence but \x28 is no continuation byte. The quoted line in
    // the bank log is therefore malformed.
    setList ("{normal instrument}\nBad\xC3\x28 0 0|0\n"); // the list quotes the line: no ".r8i"
    const auto result = convert ({ { 0, 0, 0, 0, 0, "Piano" } });
    ASSERT_FALSE (result.errors.empty());
    // U+FFFD is the Unicode replacement character that stands in for the malformed bytes.
    EXPECT_TRUE (result.message.containsChar (0xFFFD)) << result.message;
}

TEST_F (VoiceConversionTest, TablesThatDoNotReadMakeNoRunFolder)
{
    setTables ({ { 0, 0, 0, 0, 0, "Piano" } });
    // Cuts one table file at a time to 20 bytes. Both files are rewritten whole at the end of each
    // pass, so only one of them is ever short.
    for (const auto* name : { "VoiceTable.bin", "VoiceTableName.bin" })
    {
        const auto bytes = readFileBytes (dir.child (name).getFullPathName());
        writeBytes (dir.child (name), Bytes (bytes.begin(), bytes.begin() + 20));
        messages.clear();
        const auto result = convert (paths());
        // Either short file gives the same combined message.
        EXPECT_EQ (result.message, "VoiceTable or VoiceTableName Error!") << name;
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_TRUE (messages[0].isError);
        EXPECT_FALSE (output.exists()) << name;
        setTables ({ { 0, 0, 0, 0, 0, "Piano" } });
    }
}

TEST_F (VoiceConversionTest, AnOutputFolderThatCannotBeMadeIsAnError)
{
    // A plain file sits where the output folder should go. The run cannot make a folder there, and
    // the file's text must survive.
    ASSERT_TRUE (dir.child ("plain").replaceWithText ("a file, not a folder"));
    output = dir.child ("plain");
    const auto result = convert ({ { 0, 0, 0, 0, 0, "Piano" } });
    EXPECT_EQ (result.message, "Create Folder Error!");
    EXPECT_TRUE (messages.at (0).isError);
    EXPECT_EQ (dir.child ("plain").loadFileAsString(), "a file, not a folder");
}

// --- Entries -------------------------------------------------------------------------------

TEST_F (VoiceConversionTest, EachPresetVoiceBecomesAFileOfItsRecord)
{
    // TableVoice fields in order: number, bank MSB, bank LSB, program, type, short name, then an
    // optional arpeggio index. Records without one are expected to be written with 0xFFFF.
    const std::vector<TableVoice> preset {
        { 0, 0, 0, 0, 0, "Piano" },
        { 1, 0, 0, 32, 1, "Bass" },
        { 2, 127, 0, 0, 10, "Kit" },
    };
    // GM2 and Mega voices must read, but make no files.
    setTables (preset, { { 7, 0, 0, 0, 0, "GM Piano" } }, { { 8, 0, 0, 32, 0, "Mega Bass" } });
    const auto result = convert();

    ASSERT_TRUE (result.completed) << result.message;
    // The run folder is the stamp folder, and the three written files are the preset entries. The
    // logs are not counted in writtenFiles.
    EXPECT_EQ (result.runFolder, runFolder());
    EXPECT_EQ (result.message, "Complete! The log files are in the output folder.");
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_FALSE (messages[0].isError);
    EXPECT_EQ (messages[0].title, "");

    const auto folder = runFolder();
    // File names are the number plus 1, in four digits, a space and the short name. Type 10 gives
    // ".kpt" and the others ".vpi". Both logs are always written.
    EXPECT_EQ (filesIn (folder), (std::vector<juce::File> { folder.getChildFile ("0001 Piano.vpi"),
                                                            folder.getChildFile ("0002 Bass.vpi"),
                                                            folder.getChildFile ("0003 Kit.kpt"),
                                                            folder.getChildFile ("errLog.txt"),
                                                            folder.getChildFile ("warningLog.txt") }));
    EXPECT_EQ (result.writtenFiles.size(), 3u);
    expectCommon (folder.getChildFile ("0001 Piano.vpi"), preset[0], 8, 0xFFFF);
    expectCommon (folder.getChildFile ("0002 Bass.vpi"), preset[1], 8, 0xFFFF);
    expectCommon (folder.getChildFile ("0003 Kit.kpt"), preset[2], 10, 0xFFFF);

    const auto piano = convfix::readConverted (folder.getChildFile ("0001 Piano.vpi"));
    ASSERT_NE (piano, nullptr);
    EXPECT_EQ (splitCount (*piano->voiceSplits), 1);
    const auto kit = convfix::readConverted (folder.getChildFile ("0003 Kit.kpt"));
    ASSERT_NE (kit, nullptr);
    // The kit list names keys 36 to 38, so every other key must have no split.
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ (splitCount (*kit->drumNotes[size_t (key)]->splits), key >= 36 && key <= 38 ? 1 : 0) << key;
    // "Kick.r8i 1", "Snare.r8i" and "Kick.r8i 2" give groups 1, 0 and 2. A list line without a
    // number has no group.
    EXPECT_EQ (kit->drumNotes[36]->exclusiveGroup, 1);
    EXPECT_EQ (kit->drumNotes[37]->exclusiveGroup, 0);
    EXPECT_EQ (kit->drumNotes[38]->exclusiveGroup, 2);

    EXPECT_EQ (result.errors, Lines {});
    // The Bass record has type 1, which is fixed to 8 with this warning.
    EXPECT_EQ (result.warnings, Lines { "0002 Bass: bass, fixed to normal" });
    expectLog (folder.getChildFile ("errLog.txt"), "Convert Error Log:", {});
    expectLog (folder.getChildFile ("warningLog.txt"), "Convert warning Log:", result.warnings);
}

TEST_F (VoiceConversionTest, TypeAndArpeggioIndexAreMendedAsTheRecordSays)
{
    struct Case
    {
        uint8_t type;
        uint16_t arpeggio;
        uint8_t writtenType;
        uint16_t writtenArpeggio;
        const char* warning; // after the prefix and ": "
    };
    // As the cases show, bit 3 is set in any type that lacks it (3 gives 11, 0 gives 8, 2 gives
    // kit type 10). Types 1 and 9 become 8 with a warning, and 0x88 is kept. Arpeggio indexes 0 to
    // 5 and 0xFFFF are kept, while 6 and 0xFFFE are fixed to 0 with a warning.
    const Case cases[] = {
        { 0, 0xFFFF, 8, 0xFFFF, nullptr },
        { 1, 0xFFFF, 8, 0xFFFF, "bass, fixed to normal" },
        { 9, 0xFFFF, 8, 0xFFFF, "bass, fixed to normal" },
        { 3, 0xFFFF, 11, 0xFFFF, nullptr },
        { 0x88, 0xFFFF, 0x88, 0xFFFF, nullptr },
        { 8, 0, 8, 0, nullptr },
        { 8, 5, 8, 5, nullptr },
        { 8, 6, 8, 0, "wArpIndex = 6, fixed to 0" },
        { 8, 0xFFFE, 8, 0, "wArpIndex = 65534, fixed to 0" },
        { 2, 6, 10, 0, "wArpIndex = 6, fixed to 0" }, // 2 with bit 3 is a kit
    };
    std::vector<TableVoice> preset;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const bool kit = cases[i].writtenType == 10;
        // Rows that end up as kits get MSB 127 so that program 0 finds kit "Kit". The rest find
        // Piano under bank 0|0.
        preset.push_back ({ uint16_t (i), uint8_t (kit ? 127 : 0), 0, 0, cases[i].type, "V", cases[i].arpeggio });
    }
    const auto result = convert (preset);
    ASSERT_TRUE (result.completed);

    Lines warnings;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // All rows share the short name "V", so only the number sets the file apart. Row 0 becomes
        // "0001 V".
        const std::string prefix = juce::String::formatted ("%04d V", int (i) + 1).toStdString();
        if (c.warning != nullptr)
            warnings.push_back (prefix + ": " + c.warning);
        // The warning list is built in row order, which is the order the conversion must report
        // in.
        const auto file = runFolder().getChildFile (prefix + (c.writtenType == 10 ? ".kpt" : ".vpi"));
        SCOPED_TRACE (file.getFileName());
        expectCommon (file, preset[i], c.writtenType, c.writtenArpeggio);
    }
    EXPECT_EQ (result.warnings, warnings);
}

TEST_F (VoiceConversionTest, VoiceNumberZeroAndShortNamePianoGiveItsFileName)
{
    // Number 0xFFFF plus 1 is 65536, and "%04d" does not cut it to four digits.
    const auto result = convert ({ { 0, 0, 0, 0, 0, "Piano" }, { 0xFFFF, 0, 0, 0, 0, "Last" } });
    ASSERT_TRUE (result.completed);
    EXPECT_TRUE (runFolder().getChildFile ("0001 Piano.vpi").existsAsFile());
    EXPECT_TRUE (runFolder().getChildFile ("65536 Last.vpi").existsAsFile());
}

TEST_F (VoiceConversionTest, AVoiceOrKitTheBankLacksGivesAnErrorLineAndNoFile)
{
    // Each of the first three rows misses a different part of the bank: the program, the LSB, and
    // the kit under MSB 126. None of them gets a file, while row 4 still converts.
    const auto result = convert ({ { 0, 0, 0, 7, 0, "Ghost" },      // no program 7
                                   { 1, 0, 1, 0, 0, "Other LSB" },  // program 0 under 0|0 only
                                   { 2, 126, 0, 0, 10, "No Kit" },  // no drum set under 126
                                   { 3, 0, 0, 0, 0, "Piano" } });
    ASSERT_TRUE (result.completed);
    EXPECT_EQ (result.errors, (Lines { "0001 Ghost: Can't find the normal sound in SoundBank!",
                                       "0002 Other LSB: Can't find the normal sound in SoundBank!",
                                       "0003 No Kit: Can't find the drum sound in SoundBank!" }));
    EXPECT_EQ (result.writtenFiles, std::vector<juce::File> { runFolder().getChildFile ("0004 Piano.vpi") });
    expectLog (runFolder().getChildFile ("errLog.txt"), "Convert Error Log:", result.errors);
}

TEST_F (VoiceConversionTest, SplitImportLinesCarryTheVoiceOrKeyPrefix)
{
    // Program 40 is Hat.r8i with its 8-bit wave. In kit "Odd" (keys 40 to 42), key 41 is Hat and
    // key 42 is Loose. Kit lines carry "[Note=n]" after the name.
    const auto result = convert ({ { 0, 0, 0, 40, 0, "Hat" }, { 1, 127, 0, 1, 10, "Odd Kit" } });
    ASSERT_TRUE (result.completed);
    EXPECT_EQ (result.errors, (Lines { "0001 Hat: The sample isn't 16 bit!",
                                       "0002 Odd Kit[Note=41]: The sample isn't 16 bit!" }));
    EXPECT_EQ (result.warnings, Lines { "0002 Odd Kit[Note=42]: AEGBlock1.ReleaseTime Fixed." });

    // A refused split leaves the voice without it; the file is still written.
    const auto hat = convfix::readConverted (runFolder().getChildFile ("0001 Hat.vpi"));
    ASSERT_NE (hat, nullptr);
    EXPECT_EQ (splitCount (*hat->voiceSplits), 0);
    const auto kit = convfix::readConverted (runFolder().getChildFile ("0002 Odd Kit.kpt"));
    ASSERT_NE (kit, nullptr);
    // Only the refused key loses its split, and the repaired key 42 keeps its own.
    EXPECT_EQ (splitCount (*kit->drumNotes[40]->splits), 1);
    EXPECT_EQ (splitCount (*kit->drumNotes[41]->splits), 0);
    EXPECT_EQ (splitCount (*kit->drumNotes[42]->splits), 1);
}

TEST_F (VoiceConversionTest, SplitsWithAnotherRepeatFlagFollowTheFirst)
{
    // Number 4 gives the prefix "0005".
    const auto result = convert ({ { 4, 0, 0, 50, 0, "Layers" } });
    ASSERT_TRUE (result.completed);
    EXPECT_EQ (result.warnings, Lines { "0005 Layers: Split repeat different! Fixed to first" });
    const auto voice = convfix::readConverted (runFolder().getChildFile ("0005 Layers.vpi"));
    ASSERT_NE (voice, nullptr);
    // The first split's repeat value wins, and the flag bit in keyLow is cleared on every record
    // below.
    EXPECT_EQ (voice->voiceSplits->repeat, 1);
    for (const auto& record : gatherSplitRecords (*voice->voiceSplits, false))
        EXPECT_EQ (record.head.keyLow & 0x80, 0);
}

TEST_F (VoiceConversionTest, NineExclusiveGroupsAreCutToEightWithOneWarning)
{
    std::string list = "{drumset instrument}\n[drumset:Nine][program:3][variation:127][startnote:36][endnote:44]\n";
    // Keys 36 to 44 each get a Kick with its own group, 1 to 9.
    for (int group = 1; group <= 9; ++group)
        list += "Kick.r8i " + std::to_string (group) + "\n";
    setList (list);
    const auto result = convert ({ { 0, 127, 0, 3, 10, "Nine" } });
    ASSERT_TRUE (result.completed);
    EXPECT_EQ (result.warnings, Lines { "0001 Nine: Exclusive Groups can't be more than 8, fixed" });
    const auto kit = convfix::readConverted (runFolder().getChildFile ("0001 Nine.kpt"));
    ASSERT_NE (kit, nullptr);
    // Groups 1 to 8 stay on keys 36 to 43. Key 44's group 9 becomes 0, and one warning covers the
    // kit.
    for (int key = 36; key <= 43; ++key)
        EXPECT_EQ (kit->drumNotes[size_t (key)]->exclusiveGroup, key - 35) << key;
    EXPECT_EQ (kit->drumNotes[44]->exclusiveGroup, 0);
}

TEST_F (VoiceConversionTest, AnEmptyPresetListWritesBothLogsWithTheirHeadersOnly)
{
    // The explicit vector type is needed because a bare {} could also form VoiceConversionPaths,
    // and then the call would be ambiguous.
    const auto result = convert (std::vector<TableVoice> {});
    ASSERT_TRUE (result.completed);
    EXPECT_EQ (filesIn (runFolder()), (std::vector<juce::File> { runFolder().getChildFile ("errLog.txt"),
                                                                 runFolder().getChildFile ("warningLog.txt") }));
    expectLog (runFolder().getChildFile ("errLog.txt"), "Convert Error Log:", {});
    expectLog (runFolder().getChildFile ("warningLog.txt"), "Convert warning Log:", {});
    EXPECT_EQ (messages.at (0).text, "Complete! The log files are in the output folder.");
}

TEST_F (VoiceConversionTest, StatusAndProgressFollowTheFourSteps)
{
    const auto result = convert ({ { 0, 0, 0, 0, 0, "Piano" }, { 1, 0, 0, 32, 0, "Bass" } });
    ASSERT_TRUE (result.completed);
    EXPECT_EQ (statuses, (juce::StringArray { "step 1/4: Loading SoundBank...",
                                              "step 2/4: Loading VoiceTable and VoiceTableName...",
                                              "step 3/4: Converting sounds...", "step 4/4: Writing log files..." }));
    // One -1 comes with each of the first three steps and one with the last. In between come k/n
    // for k = 0 to n: with two voices that is 0, 0.5 and 1.
    EXPECT_EQ (progress, (std::vector<double> { -1.0, -1.0, -1.0, 0.0, 0.5, 1.0, -1.0 }));
}

// --- Names from the table -----------------------------------------------------------------

TEST_F (VoiceConversionTest, HostileShortNamesStayInTheRunFolderAndReplaceNothing)
{
    // The names hold separators of both kinds, parent references, an empty name, control
    // characters, a duplicate, "con" and trailing dots. The explicit length keeps the string's
    // last byte, \a.
    const std::vector<std::string> names { "../x", "a/b", "c\\d", "..", "", std::string ("tab\tbell\a", 9),
                                           "Same", "Same", "con", "..\\..\\up", "dots..." };
    std::vector<TableVoice> preset;
    for (const auto& name : names)
        preset.push_back ({ 0, 0, 0, 0, 0, name }); // one number for all: the names alone tell them apart
    const auto result = convert (preset);
    ASSERT_TRUE (result.completed);
    EXPECT_EQ (result.errors, Lines {});
    ASSERT_EQ (result.writtenFiles.size(), names.size());

    std::set<juce::File> distinct;
    for (const auto& file : result.writtenFiles)
    {
        // Every written file must sit directly in the run folder and read back as a converted
        // model.
        EXPECT_EQ (file.getParentDirectory(), runFolder()) << file.getFullPathName();
        EXPECT_NE (convfix::readConverted (file), nullptr) << file.getFullPathName();
        distinct.insert (file);
    }
    // As a set, the files must number as many as the names, so no write overwrote an earlier one.
    EXPECT_EQ (distinct.size(), names.size()) << "none replaced another";
    EXPECT_EQ (filesIn (runFolder()).size(), names.size() + 2);
    // Plus three: the two logs and the run folder itself, which the recursive search also returns.
    EXPECT_EQ (filesIn (output).size(), names.size() + 3) << "nothing beside the run folder";
    EXPECT_FALSE (dir.child ("x.vpi").exists());
    EXPECT_TRUE (runFolder().getChildFile ("0001 Same.vpi").existsAsFile());
    // The second "Same" gets "(1)" before the extension instead of replacing the first.
    EXPECT_TRUE (runFolder().getChildFile ("0001 Same(1).vpi").existsAsFile());
}

TEST_F (VoiceConversionTest, ANameNoFileCanHoldIsLoggedAsAFailedWrite)
{
    // 300 characters make a name for which the test expects no file to be created.
    const std::string longName (300, 'n');
    const auto result = convert ({ { 0, 0, 0, 0, 0, longName }, { 1, 0, 0, 0, 0, "Piano" } });
    ASSERT_TRUE (result.completed);
    const std::string path = runFolder().getChildFile ("0001 " + juce::String (longName) + ".vpi").getFullPathName().toStdString();
    // The error line names the full path it tried, followed by ": Write failed!". The next voice
    // still converts.
    EXPECT_EQ (result.errors, Lines { path + ": Write failed!" });
    EXPECT_EQ (result.writtenFiles, std::vector<juce::File> { runFolder().getChildFile ("0002 Piano.vpi") });
}

TEST_F (VoiceConversionTest, TwoRunsInOneSecondMakeTwoFoldersAndDeleteNothing)
{
    const auto first = convert ({ { 0, 0, 0, 0, 0, "Piano" } });
    ASSERT_TRUE (first.completed);
    const auto firstFile = runFolder().getChildFile ("0001 Piano.vpi");
    const auto firstBytes = readFileBytes (firstFile.getFullPathName());
    // A file of the user's own, placed in the first run folder, must survive the second run.
    ASSERT_TRUE (runFolder().getChildFile ("mine.txt").replaceWithText ("kept"));

    const auto second = convert ({ { 0, 0, 0, 32, 0, "Bass" } });
    ASSERT_TRUE (second.completed);
    // The same stamp gives the same folder name, so the second run must pick a new one with "(1)".
    EXPECT_EQ (second.runFolder, output.getChildFile (juce::String ("output") + stamp + "(1)"));
    EXPECT_TRUE (second.runFolder.getChildFile ("0001 Bass.vpi").existsAsFile());
    // The first run's file must keep its bytes, and the second voice must not appear in the first
    // folder.
    EXPECT_EQ (readFileBytes (firstFile.getFullPathName()), firstBytes);
    EXPECT_EQ (runFolder().getChildFile ("mine.txt").loadFileAsString(), "kept");
    EXPECT_FALSE (runFolder().getChildFile ("0001 Bass.vpi").exists());
}
