/*
 * Tests building a sound bank from a list file with buildSoundBankFromSourceList. SourceFolder
 * writes instrument files and WAV samples into a "source" folder next to the list. build writes
 * the list text as bank.lst and runs the builder, and each test then inspects the bank, the log,
 * or both. The parameterized cases each feed a short list with one fault and compare the exact log
 * lines, with "{dir}" in place of the temporary folder.
 */
#include "voice/model/SoundBankSourceList.h"

#include "SoundBankFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
using namespace bankfix;

// A list folder with its "source" folder of instrument files and samples.
class SourceFolder
{
public:
    // Each record names a sample whose WAV is written beside it. Strings loops at frame 100 and
    // ends at frame 200 of a 300-frame wave, and Piano splits at key 59 with two waves.
    SourceFolder()
    {
        instrument ("Strings.r8i", {splitRecord ("strings", 100, 200)}, {{"strings", 300}});
        instrument ("Strings2.r8i", {splitRecord ("strings2", 50, 150)}, {{"strings2", 160}});
        instrument ("Piano.r8i",
                    {splitRecord ("pianoLow", 10, 80, 0, 59), splitRecord ("pianoHigh", 10, 60, 59, 127)},
                    {{"pianoLow", 100}, {"pianoHigh", 70}});
        instrument ("Kick.r8i", {splitRecord ("kick", 0, 90)}, {{"kick", 90}});
        instrument ("Snare.r8i", {splitRecord ("snare", 0, 120)}, {{"snare", 130}});
        instrument ("HatClosed.r8i", {splitRecord ("hat", 0, 40)}, {});
        // HatClosed's record plays this 8-bit hat.wav, which is why the kit's third note reports 8
        // bits per sample.
        writeBytes (source().getChildFile ("hat.wav"), monoWav (64, 8));
    }

    // Instrument names in a list resolve inside this folder, so a missing None.r8i is reported as
    // {dir}/source/None.r8i.
    juce::File source() const { return dir.child ("source"); }
    juce::String listPath() const { return dir.child ("bank.lst").getFullPathName(); }

    // Overwrites bank.lst on each call and returns the builder's verdict. A failed write only
    // fails the EXPECT, and the build still runs.
    bool build (QRN_SoundBank_R8& bank, const std::string& text, std::vector<std::string>& log) const
    {
        EXPECT_TRUE (dir.child ("bank.lst")
                         .replaceWithText (juce::String::fromUTF8 (text.c_str()), false, false, nullptr));
        return buildSoundBankFromSourceList (bank, listPath(), log);
    }

    std::string path() const { return dir.path(); }

private:
    void instrument (const std::string& name, std::vector<InstrumentSplitRecord> records,
                     const std::vector<std::pair<std::string, size_t>>& waves)
    {
        writeInstrument (source().getChildFile (name), std::move (records));
        for (const auto& [wave, frames] : waves)
            writeBytes (source().getChildFile (wave + ".wav"), monoWav (frames));
    }

    // The folder and everything in it last as long as this object.
    hvtest::TempDir dir;
};

// Normal lines read "file program msb|lsb". The drum header spans notes 35 to 37, so exactly three
// files follow, and the hat's trailing 1 puts note 37 into exclusive group 1.
const char* exampleList = "; strings and a kit\n"
                          "{normal instrument}\n"
                          "Strings.r8i 48 0|0\n"
                          "Strings2.r8i 48 0|1\n"
                          "{drumset instrument}\n"
                          "[drumset:Kit1][program:0][variation:127][startnote:35][endnote:37]\n"
                          "Kick.r8i\n"
                          "Snare.r8i\n"
                          "HatClosed.r8i 1\n";

TEST (SoundBankSourceList, BuildsABankThatSavesAndLoadsBackEqual)
{
    SourceFolder folder;
    QRN_SoundBank_R8 bank;
    std::vector<std::string> log;
    ASSERT_TRUE (folder.build (bank, exampleList, log)) << (log.empty() ? "" : log[0]);
    EXPECT_TRUE (log.empty());

    // Both Strings lines name program 48, and bank 0|1 sorts after 0|0.
    const auto& slot = bank.getProgramSlots()[48].entries;
    ASSERT_EQ (slot.size(), 2u);
    EXPECT_EQ (slot[0].bankNumber(), 0);
    EXPECT_EQ (slot[1].bankNumber(), 1);
    EXPECT_EQ (bank.findProgramEntry (48, 0, 1)->records[0].getSample()->getName(), "strings2");

    const SoundBankInstrument* kit = bank.findInstrument (0, 127, 0);
    ASSERT_NE (kit, nullptr);
    EXPECT_EQ (kit->startNote, 35);
    // The list's end note 37 reads back as 38, so the bank keeps one more than the last note.
    EXPECT_EQ (kit->endNote, 38);
    EXPECT_EQ (kit->exclusiveGroups(), (std::vector<std::vector<uint8_t>>{{37}}));
    ASSERT_EQ (kit->notePrograms.size(), 3u);
    EXPECT_EQ (kit->notePrograms[2]->records[0].getSample()->bitsPerSample, 8);
    // Five blocks, one per distinct instrument file: two normal and three drum.
    EXPECT_EQ (bank.getParameterBlocks().size(), 5u);

    hvtest::TempDir out;
    const auto path = out.child ("Voc").getFullPathName();
    const int32_t size = bank.saveToFile (path);
    ASSERT_GT (size, 0);
    // The saved file is padded to a whole number of KiB.
    EXPECT_EQ (size % 1024, 0);

    QRN_SoundBank_R8 loaded;
    ASSERT_EQ (loaded.loadFromFile (path), size);
    expectBanksEqual (bank, loaded);
    // Saving the loaded bank again gives the same bytes, so the round trip loses and reorders
    // nothing.
    EXPECT_EQ (loaded.saveToBytes(), bank.saveToBytes());
}

TEST (SoundBankSourceList, AFileNamedTwiceIsLoadedOnce)
{
    SourceFolder folder;
    QRN_SoundBank_R8 bank;
    std::vector<std::string> log;
    // Fields may be separated by tabs. The last line maps program 2 to bank 121|3.
    ASSERT_TRUE (folder.build (bank,
                               "{normal instrument}\n"
                               "Piano.r8i 0 0|0\n"
                               "Piano.r8i 1 0|0\n"
                               "Piano.r8i\t2\t121|3\n",
                               log));
    // The three lines share one parameter block, and Piano's two split samples are each held once.
    ASSERT_EQ (bank.getParameterBlocks().size(), 1u);
    EXPECT_EQ (bank.findProgramEntry (0, 0, 0), bank.findProgramEntry (1, 0, 0));
    EXPECT_EQ (bank.findProgramEntry (2, 121, 3), bank.getParameterBlocks()[0]);
    EXPECT_EQ (bank.getSamples().size(), 2u);
}

TEST (SoundBankSourceList, GroupNumbersCollectTheirNotes)
{
    SourceFolder folder;
    QRN_SoundBank_R8 bank;
    std::vector<std::string> log;
    ASSERT_TRUE (folder.build (bank,
                               "{drumset instrument}\n"
                               "[drumset:K][program:3][variation:0][startnote:35][endnote:38]\n"
                               "Kick.r8i 2\n"
                               "Snare.r8i 2\n"
                               "Kick.r8i\n"
                               "HatClosed.r8i 1\n",
                               log));
    const SoundBankInstrument* kit = bank.findInstrument (3, 0, 0);
    ASSERT_NE (kit, nullptr);
    // Groups come out by number: group 1 (the hat on note 38) comes before group 2 (Kick and Snare
    // on 35 and 36). The ungrouped Kick on 37 is in no group.
    EXPECT_EQ (kit->exclusiveGroups(), (std::vector<std::vector<uint8_t>>{{38}, {35, 36}}));
    // Kick.r8i is named twice, so notes 35 and 37 share its block.
    EXPECT_EQ (kit->notePrograms[0], kit->notePrograms[2]);
}

// One list text, whether the build succeeds, and the exact log it must leave.
struct ListCase
{
    const char* name;
    std::string text;
    bool result;
    std::vector<std::string> log; // "{dir}" stands for the list's folder
};

class SourceListMessages : public testing::TestWithParam<ListCase>
{
};

TEST_P (SourceListMessages, LogTheListedLines)
{
    SourceFolder folder;
    QRN_SoundBank_R8 bank;
    std::vector<std::string> log;
    EXPECT_EQ (folder.build (bank, GetParam().text, log), GetParam().result);
    std::vector<std::string> expected = GetParam().log;
    for (auto& line : expected)
        if (const auto at = line.find ("{dir}"); at != std::string::npos)
            line.replace (at, 5, folder.path());
    EXPECT_EQ (log, expected);
}

// Each warning logs two lines. The first is the message with the 1-based line number, which counts
// comment and blank lines. The second is the offending line without its line break.
const std::string warn = "Warning: line ";
const std::string normal = "{normal instrument}\n";
const std::string drums = "{drumset instrument}\n";
// A kit over notes 35 and 36, which needs exactly two files after it.
const std::string kitHeader = "[drumset:K][program:0][variation:0][startnote:35][endnote:36]\n";

// Lines before any block, and lines under an unknown top-level header, go unchecked, but an
// unknown header inside a block is a format error. A list of only blank lines fails with an empty
// log, while comments alone pass. One line can log both a format and a range warning, format
// first. A kit's file count is checked at the next header and at the end. Paths that leave the
// source folder are refused, and one missing file fails the build even after good lines.
INSTANTIATE_TEST_SUITE_P (
    Lists, SourceListMessages,
    testing::Values (
        ListCase{"OnlyComments", "; one\n  ;two\n", true, {}}, ListCase{"NoLines", "\n\r\n\n", false, {}},
        ListCase{"HeaderWithComment", "{normal instrument} ; strings\nStrings.r8i\t0 0|0\n", true, {}},
        ListCase{"LinesOutsideBlocksAreNotChecked", "garbage 1 2\n{other}\nmore garbage\n", true, {}},
        ListCase{"MissingBar",
                 "; c\n\n" + normal + "Strings.r8i 0 0\n",
                 false,
                 {warn + "3 is invalid,the format error    ", "Strings.r8i 0 0"}},
        ListCase{"LsbOutOfRange",
                 normal + "Strings.r8i 0 0|200\n",
                 false,
                 {warn + "2 is invalid,the range error    ", "Strings.r8i 0 0|200"}},
        ListCase{"DrumHeaderInNormalBlock",
                 normal + kitHeader,
                 false,
                 {warn + "2 is invalid,the position error    ", kitHeader.substr (0, kitHeader.size() - 1)}},
        ListCase{"UnknownBlockHeaderInsideABlock",
                 normal + "{strings}\n",
                 false,
                 {warn + "2 is invalid,the format error    ", "{strings}"}},
        ListCase{"PathLineWithoutFolder",
                 normal + "<path>\n",
                 false,
                 {warn + "2 is invalid,the path error    ", "<path>"}},
        ListCase{"PathLineWithoutPathWord",
                 normal + "<folder> somewhere\n",
                 false,
                 {warn + "2 is invalid,the format error    ", "<folder> somewhere"}},
        ListCase{"ProgramOutOfRange",
                 drums + "[drumset:K][program:200][variation:0][startnote:35][endnote:35]\n",
                 false,
                 {warn + "2 is invalid,the range error    ",
                  "[drumset:K][program:200][variation:0][startnote:35][endnote:35]"}},
        ListCase{"EmptyNameAndEndnoteOutOfRange",
                 drums + "[drumset:][program:0][variation:0][startnote:35][endnote:200]\n",
                 false,
                 {warn + "2 is invalid,the format error    ",
                  "[drumset:][program:0][variation:0][startnote:35][endnote:200]",
                  warn + "2 is invalid,the range error    ",
                  "[drumset:][program:0][variation:0][startnote:35][endnote:200]"}},
        ListCase{"DrumNoteWithTwoNumbers",
                 drums + kitHeader + "Kick.r8i 1 2\n",
                 false,
                 {warn + "3 is invalid,the format error    ", "Kick.r8i 1 2"}},
        ListCase{"GroupOutOfRange",
                 drums + kitHeader + "Kick.r8i 300\n",
                 false,
                 {warn + "3 is invalid,the range error    ", "Kick.r8i 300"}},
        ListCase{"TooFewNotesAtTheEnd",
                 drums + kitHeader + "Kick.r8i\n",
                 false,
                 {"Drumset [K] r8i files count error!"}},
        ListCase{"TooFewNotesAtTheNextHeader",
                 drums + kitHeader + "Kick.r8i\n" + kitHeader + "Kick.r8i\nSnare.r8i\n",
                 false,
                 {"Drumset [K] r8i files count error!"}},
        ListCase{"NoteBeforeAnyDrumHeader",
                 drums + "Kick.r8i\n",
                 false,
                 {"The r8is in a drumset shouldn't appear before the drumset!"}},
        ListCase{"InstrumentWithoutExtension",
                 normal + "Strings 0 0|0\n",
                 false,
                 {"ERROR!line: [Strings 0 0|0] should add .r8i!"}},
        ListCase{"InstrumentInTheParentFolder",
                 normal + "../Strings.r8i 0 0|0\n",
                 false,
                 {"Instrument File Path Error: ../Strings.r8i"}},
        ListCase{"AbsoluteInstrument",
                 normal + "/etc/Strings.r8i 0 0|0\n",
                 false,
                 {"Instrument File Path Error: /etc/Strings.r8i"}},
        ListCase{"MissingInstrument",
                 normal + "Strings.r8i 0 0|0\nNone.r8i 0 0|1\n",
                 false,
                 {"File Error: {dir}/source/None.r8i"}}),
    [] (const testing::TestParamInfo<ListCase>& info) { return std::string (info.param.name); });
} // namespace
