// Real MIDI files: the songs of Debian's openttd-openmsx, counted against
// midicsv, and a tune written in abc and made into MIDI by abc2midi.
#include "arpeggio/core/ArpFile.h"
#include "arpeggio/core/MidiReader.h"
#include "arpeggio/core/MidiToArp.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// Folder searched for the songs; both song tests skip when it holds no .mid files.
const juce::File songFolder ("/usr/share/games/openttd/baseset/openmsx");

// Runs "which" with the name and is true only when it starts, finishes within five seconds and
// exits with 0. An absent tool gives false, which the tests turn into a skip.
bool toolExists (const juce::String& name)
{
    juce::ChildProcess which;
    return which.start (juce::StringArray { "which", name }) && which.waitForProcessToFinish (5000)
           && which.getExitCode() == 0;
}

// Starts the command with its standard output captured and returns everything it printed. A
// command that cannot start gives an empty string, so callers see no lines. The wait of up to ten
// seconds comes after the output has been read.
juce::String runTool (const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (!process.start (args, juce::ChildProcess::wantStdOut))
        return {};
    auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    return out;
}

// midicsv's note-ons with a velocity: a note-on of velocity 0 ends a note.
int midicsvNoteOns (const juce::File& file)
{
    // midicsv rows read "track, time, type, channel, note, velocity". For example "2, 480,
    // Note_on_c, 0, 60, 90" counts, while the same row ending in 0 does not. Rows with fewer than
    // six fields are skipped.
    int count = 0;
    for (const auto& line : juce::StringArray::fromLines (runTool ({ "midicsv", file.getFullPathName() })))
    {
        const auto fields = juce::StringArray::fromTokens (line, ",", "\"");
        if (fields.size() >= 6 && fields[2].trim() == "Note_on_c" && fields[5].trim().getIntValue() > 0)
            ++count;
    }
    return count;
}

// The song's first two 4/4 bars as a MIDI file of its own, through midicsv
// and csvmidi: notes still sounding at the cut are left unended.
juce::File excerpt (const juce::File& song, const juce::File& folder)
{
    const auto lines = juce::StringArray::fromLines (runTool ({ "midicsv", song.getFullPathName() }));
    // The cut in ticks is the Header row's division (field 5) times eight quarters, which is two
    // 4/4 bars. A division of 480 gives 3840. The cut stays 0 until the Header row, which midicsv
    // lists first.
    int64_t limit = 0;
    juce::StringArray kept;
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, ",", "\"");
        if (fields.size() < 3)
            continue;
        const auto type = fields[2].trim();
        if (type == "Header")
            limit = int64_t (fields[5].trim().getLargeIntValue()) * 8;
        const int64_t time = fields[1].trim().getLargeIntValue();
        // A track's end is moved to min(time, limit). For example time 9000 with limit 3840
        // becomes "2, 3840, End_track", so no track runs past the cut.
        if (type == "End_track")
            kept.add (fields[0].trim() + ", " + juce::String (std::min (time, limit)) + ", End_track");
        else if (time < limit || type == "Header" || type == "Start_track" || type == "End_of_file")
            kept.add (line);
    }
    // Both files are named after the song inside the given folder, so each song writes only its
    // own pair.
    const auto csv = folder.getChildFile (song.getFileNameWithoutExtension() + ".csv");
    const auto mid = folder.getChildFile (song.getFileNameWithoutExtension() + ".mid");
    csv.replaceWithText (kept.joinIntoString ("\n") + "\n");
    // csvmidi's result is not looked at here. The caller reads the .mid back, and an empty read
    // fails its ASSERT_FALSE.
    runTool ({ "csvmidi", csv.getFullPathName(), mid.getFullPathName() });
    return mid;
}

// Returns the file's whole content. A file that cannot be loaded leaves the block empty and gives
// an empty vector.
std::vector<uint8_t> bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (p, p + block.getSize());
}

TEST (MidiRealFiles, SongsReadAsManyNotesAsMidicsvListsAndConvert)
{
    const auto songs = songFolder.findChildFiles (juce::File::findFiles, false, "*.mid");
    if (songs.isEmpty() || !toolExists ("midicsv"))
        GTEST_SKIP() << "needs openttd-openmsx and midicsv (scripts/setup-deps.sh)";
    int converted = 0;
    for (const auto& song : songs)
    {
        SCOPED_TRACE (song.getFileName().toStdString());
        const auto bytes = bytesOf (song);
        MidiReader reader;
        reader.load (bytes.data(), bytes.size());
        ASSERT_EQ (reader.parseHeader(), 0);
        ASSERT_TRUE (reader.parseTracks());
        reader.buildSequence();
        // The reader must count exactly as many notes as midicsv lists with a velocity above 0.
        EXPECT_EQ (int (reader.notes().size()), midicsvNoteOns (song));
        EXPECT_GT (reader.totalSeconds(), 10.0);

        ArpPhraseTables tables;
        // Starts at -1 so that a conversion which never sets the rate stays visible.
        int rate = -1;
        const int code = convertMidiToArp (bytes.data(), bytes.size(), tables, rate);
        EXPECT_GE (code, 0);
        EXPECT_LE (code, 3);
        EXPECT_NE (code, 0) << "whole songs are longer than 64 steps";
    }
}

// Each two-bar cut must convert with a code from 0 to 3. Those returning 0 must report one of the
// six accepted rates. Their phrase data must write, read back as a phrase type with more than one
// slot, and write again to the same bytes.
TEST (MidiRealFiles, TwoBarsOfEverySongConvertAndWriteArpeggios)
{
    const auto songs = songFolder.findChildFiles (juce::File::findFiles, false, "*.mid");
    if (songs.isEmpty() || !toolExists ("midicsv") || !toolExists ("csvmidi"))
        GTEST_SKIP() << "needs openttd-openmsx and midicsv (scripts/setup-deps.sh)";
    hvtest::TempDir dir;
    int converted = 0;
    for (const auto& song : songs)
    {
        SCOPED_TRACE (song.getFileName().toStdString());
        const auto bytes = bytesOf (excerpt (song, dir.file()));
        ASSERT_FALSE (bytes.empty());
        ArpPhraseTables tables;
        int rate = -1;
        const int code = convertMidiToArp (bytes.data(), bytes.size(), tables, rate);
        EXPECT_GE (code, 0);
        EXPECT_LE (code, 3);
        if (code != 0)
            continue;
        ++converted;
        EXPECT_TRUE (rate == 2 || rate == 3 || rate == 4 || rate == 9 || rate == 10 || rate == 11) << rate;
        const auto written = writeArpFile (*buildPhraseArpData (tables, rate));
        const auto back = readArpFile (written.data(), written.size());
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->parameters.type, arpPhrase);
        EXPECT_GT (back->parameters.phraseSlots, 1);
        EXPECT_EQ (writeArpFile (*back), written);
    }
    // At least one song must convert, so the test cannot pass with every excerpt giving a failure
    // code.
    RecordProperty ("converted", converted);
    EXPECT_GT (converted, 0);
}

TEST (MidiRealFiles, EighthNotesFromAbc2midiConvertAtEighthRate)
{
    if (!toolExists ("abc2midi"))
        GTEST_SKIP() << "needs abcmidi (scripts/setup-deps.sh)";
    hvtest::TempDir dir;
    const auto abc = dir.child ("eighths.abc");
    // M:4/4, L:1/8 and Q:1/4=120 make two bars of eight eighths, from C up to c and back down.
    // That gives 16 notes, so 17 events with the closing slot, at steps 0 to 15. Event 0 is C (60)
    // and event 7 is c (72).
    ASSERT_TRUE (abc.replaceWithText ("X:1\nT:Eighths\nM:4/4\nL:1/8\nQ:1/4=120\nK:C\nCDEF GABc|cBAG FEDC|\n"));
    const auto mid = dir.child ("eighths.mid");
    // abc2midi's result is not looked at; the assertion that follows checks that the .mid exists.
    runTool ({ "abc2midi", abc.getFullPathName(), "-o", mid.getFullPathName() });
    ASSERT_TRUE (mid.existsAsFile());

    const auto bytes = bytesOf (mid);
    ArpPhraseTables tables;
    int rate = -1;
    ASSERT_EQ (convertMidiToArp (bytes.data(), bytes.size(), tables, rate), 0);
    EXPECT_EQ (rate, 3);
    ASSERT_EQ (tables.size(), 1u);
    const auto& events = tables.begin()->second;
    ASSERT_EQ (events.size(), 17u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (events[size_t (i)].position.get(), i);
    EXPECT_EQ (events[0].note, 60);
    EXPECT_EQ (events[7].note, 72);
}
} // namespace
