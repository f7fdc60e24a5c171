// The batch conversion of a folder: which files give an ".arp" file and what it
// holds, why the others do not (named pipes among them, never waited on), name
// clashes, a second run within the same second, and the songs of Debian's
// openttd-openmsx.
#include "arpeggio/core/ArpBatchConvert.h"

#include "arpeggio/core/ArpFile.h"
#include "arpeggio/core/MidiReader.h"
#include "shared/FileUtils.h"
#include "support/SmfWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>
#include <thread>

namespace
{
using smf::Bytes;

// Every run below passes this stamp, and the output folder is made in the source folder under its
// name, as the first test checks; a second run with the same stamp adds "(1)", a third "(2)".
const std::string stamp = "20240102030405";

// n notes on channel 0, one every `every` ticks.
Bytes midiFile (int n, int every, int channel = 0)
{
    // The notes abut, each lasting `every` ticks, and the pitch climbs through 60 to 71 before it
    // starts again. At 480 ticks a quarter, midiFile (8, 240) gives eight eighths, which the first
    // test reads back as rate 3 with 8 steps.
    smf::Track t;
    for (int i = 0; i < n; ++i)
        t.note (i * every, every, channel, 60 + i % 12, 90);
    return smf::file (480, { t });
}

// The older form: a 16-bit count and that many step entries.
Bytes legacyArp (int steps)
{
    // The count goes in as two bytes, low byte first with the high byte fixed at 0, so only counts
    // below 256 fit. Each entry is eight bytes: two steps make 2 + 2 * 8 = 18 bytes, and the
    // readback in the first test finds step 1 with note mask 2, from 1 << i, and gate 50.
    Bytes out { uint8_t (steps), 0 };
    for (int i = 0; i < steps; ++i)
    {
        const Bytes entry { uint8_t (i), 0, 0, 50, 100, 0, uint8_t (1 << i), 0 };
        out.insert (out.end(), entry.begin(), entry.end());
    }
    return out;
}

// ASSERT_TRUE in a void helper returns only from the helper on failure; the calling test records
// the failure but keeps running.
void write (const juce::File& file, const Bytes& bytes) { ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())); }

// Reads the whole file and parses it; a null result is what the tests treat as a file that did not
// read back.
std::unique_ptr<ArpData> readBack (const juce::File& file)
{
    const auto bytes = readFileBytes (file.getFullPathName());
    return readArpFile (bytes.data(), bytes.size());
}

// Only plain files directly in the folder are listed, not subfolders or their contents. The names
// are sorted ignoring case, so "kept.txt" comes before "Riff.arp" and the expected lists do not
// depend on the order the system lists files in.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    names.sort (true);
    return names;
}

// Each test gets a fresh temporary folder as its source, and the output folders are made inside
// it.
class ArpBatch : public ::testing::Test
{
protected:
    hvtest::TempDir dir;
};
} // namespace

// A MIDI file, an older arpeggio file with an upper-case extension, a text file and a subfolder
// holding a MIDI file go in. Only the two top-level convertible files come out, their extension
// lower-cased.
TEST_F (ArpBatch, MidiAndArpeggioFilesGiveArpFilesAndOthersArePassedOver)
{
    write (dir.child ("Riff.mid"), midiFile (8, 240));
    write (dir.child ("Old.ARP"), legacyArp (2));
    write (dir.child ("notes.txt"), { 'h', 'i' });
    dir.child ("sub").createDirectory();
    write (dir.child ("sub").getChildFile ("Inner.mid"), midiFile (8, 240));

    const auto result = convertArpFolder (dir.file().getFullPathName(), stamp);
    const juce::File output (result.outputFolder);
    EXPECT_EQ (output, dir.child (stamp));
    EXPECT_EQ (namesIn (output), juce::StringArray ({ "Old.arp", "Riff.arp" }));
    EXPECT_EQ (result.written.size(), 2);

    const auto riff = readBack (output.getChildFile ("Riff.arp"));
    ASSERT_NE (riff, nullptr);
    EXPECT_EQ (riff->parameters.type, arpPhrase);
    EXPECT_EQ (riff->parameters.rate, 3) << "eighth notes";
    EXPECT_EQ (riff->parameters.stepCount, 8);
    EXPECT_EQ (riff->parameters.phraseEventCount(), 8);

    // The older step-only form comes back in the chunked form with its steps.
    const auto bytes = readFileBytes (output.getChildFile ("Old.arp").getFullPathName());
    // The size check comes first so that taking four bytes for the tag cannot run past the end of
    // a short file.
    ASSERT_GE (bytes.size(), 4u);
    EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "MARP");
    const auto old = readBack (output.getChildFile ("Old.arp"));
    ASSERT_NE (old, nullptr);
    EXPECT_EQ (old->parameters.type, arpStep);
    EXPECT_EQ (old->parameters.stepCount, 2);
    EXPECT_EQ (old->steps[1].noteMask.get(), 2);
    EXPECT_EQ (old->steps[1].gate, 50);
}

TEST_F (ArpBatch, FilesThatDoNotConvertAreMissingAndNothingElseHappens)
{
    // Sixteenths over five bars need 80 steps; a short arpeggio file and a
    // MIDI file without notes give nothing either.
    write (dir.child ("Long.mid"), midiFile (80, 120));
    write (dir.child ("Short.arp"), { 'M', 'A', 'R' });
    write (dir.child ("Empty.mid"), smf::file (480, { smf::Track() }));
    write (dir.child ("Fine.mid"), midiFile (4, 480));

    // The output folder holds only Fine.arp: the failed files leave no empty or partial output
    // behind.
    const auto result = convertArpFolder (dir.file().getFullPathName(), stamp);
    EXPECT_EQ (namesIn (juce::File (result.outputFolder)), juce::StringArray ({ "Fine.arp" }));
}

TEST_F (ArpBatch, EveryFilePassedOverIsCountedByItsReason)
{
    // Nine eighths on 16 steps: 144 notes in one channel.
    smf::Track chords;
    for (int step = 0; step < 16; ++step)
        for (int n = 0; n < 9; ++n)
            chords.note (step * 240, 240, 0, 48 + n * 2, 90);
    // Three entries need 2 + 3 * 8 = 26 bytes; dropping the last byte leaves 25, so the final
    // entry is one byte short.
    auto cut = legacyArp (3);
    cut.pop_back();
    write (dir.child ("Good.mid"), midiFile (8, 240));
    write (dir.child ("Old.arp"), legacyArp (2));
    write (dir.child ("Long.mid"), midiFile (80, 120));
    write (dir.child ("Chords.mid"), smf::file (480, { chords }));
    write (dir.child ("Silent.mid"), smf::file (480, { smf::Track() }));
    write (dir.child ("Header.mid"), { 'M', 'T', 'h', 'd' });
    write (dir.child ("Cut.arp"), cut);
    write (dir.child ("notes.txt"), { 'h', 'i' });
    // A named pipe with no writer: a plain open of it would wait for ever.
    ASSERT_EQ (::mkfifo (dir.child ("Pipe.mid").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (dir.child ("Pipe.arp").getFullPathName().toRawUTF8(), 0600), 0);

    // On a thread of its own, so that a read that blocks fails the test instead of the run.
    auto done = std::make_shared<std::promise<ArpBatchResult>>();
    auto answered = done->get_future();
    std::thread ([folder = dir.file().getFullPathName(), done] { done->set_value (convertArpFolder (folder, stamp)); })
        .detach();
    // If the batch is still running after 30 seconds the test fails here and the detached thread
    // is left running.
    ASSERT_EQ (answered.wait_for (std::chrono::seconds (30)), std::future_status::ready) << "a pipe blocked the batch";
    const auto result = answered.get();

    EXPECT_EQ (namesIn (juce::File (result.outputFolder)), juce::StringArray ({ "Good.arp", "Old.arp" }));
    EXPECT_EQ (result.filesWritten(), 2);
    EXPECT_EQ (result.tooManySteps, 1);
    EXPECT_EQ (result.tooManyNotes, 1);
    EXPECT_EQ (result.noNotes, 1);
    EXPECT_EQ (result.notConvertible, 5) << "the text, the bare header, the cut file and both pipes";
    EXPECT_EQ (result.notWritten, 0);
    EXPECT_EQ (result.skipped(), 8);
}

// Same.arp and Same.mid both map to the output name Same.arp. Both conversions succeed and are
// counted, the second writing over the first, so the type read back shows which came last.
TEST_F (ArpBatch, OfTwoFilesOfOneNameTheLaterInTheListWins)
{
    write (dir.child ("Same.arp"), legacyArp (3));
    write (dir.child ("Same.mid"), midiFile (8, 240));

    const auto result = convertArpFolder (dir.file().getFullPathName(), stamp);
    EXPECT_EQ (result.written.size(), 2) << "both were written, one over the other";
    EXPECT_EQ (namesIn (juce::File (result.outputFolder)), juce::StringArray ({ "Same.arp" }));
    const auto same = readBack (juce::File (result.outputFolder).getChildFile ("Same.arp"));
    ASSERT_NE (same, nullptr);
    EXPECT_EQ (same->parameters.type, arpPhrase) << "\"Same.mid\" comes after \"Same.arp\"";
}

namespace
{
// The expected counts for one folder: written is the number of files left in the output folder,
// replaced the conversions overwritten by a later file of the same name, skipped those that gave
// nothing; winner is the type read back from dup.arp.
struct SameNameCase
{
    const char* name;
    std::vector<std::pair<const char*, Bytes>> files;
    int written, replaced, skipped;
    ArpType winner; // of "dup.arp" in the output folder
};

// Lets gtest print a case by its name instead of dumping its byte vectors.
void PrintTo (const SameNameCase& c, std::ostream* os) { *os << c.name; }

class ArpBatchSameNames : public ArpBatch, public ::testing::WithParamInterface<SameNameCase>
{
};
} // namespace

// Every file given is in the report once: written, replaced by a later file
// of the same name, or skipped.
TEST_P (ArpBatchSameNames, EveryFileIsWrittenReplacedOrSkipped)
{
    const auto& c = GetParam();
    for (const auto& [name, bytes] : c.files)
        write (dir.child (name), bytes);

    const auto result = convertArpFolder (dir.file().getFullPathName(), stamp);
    EXPECT_EQ (result.filesWritten(), c.written);
    EXPECT_EQ (result.replaced(), c.replaced);
    EXPECT_EQ (result.skipped(), c.skipped);
    // Every input file is counted in exactly one of the three totals.
    EXPECT_EQ (result.filesWritten() + result.replaced() + result.skipped(), (int) c.files.size());
    // Each output still on disk has a name of its own, so the folder's file count equals
    // filesWritten.
    EXPECT_EQ (namesIn (juce::File (result.outputFolder)).size(), c.written);
    const auto dup = readBack (juce::File (result.outputFolder).getChildFile ("dup.arp"));
    ASSERT_NE (dup, nullptr);
    EXPECT_EQ (dup->parameters.type, c.winner);
}

// In ThreeOfOneName, dup.arp, dup.mid and dup.MID all end as dup.arp, so two of the three are
// replaced and other.arp is the second file written. In the last case the empty dup.mid is
// skipped, leaves the step file's dup.arp in place and replaces nothing.
INSTANTIATE_TEST_SUITE_P (
    Folders, ArpBatchSameNames,
    ::testing::Values (
        SameNameCase { "ArpThenMid", { { "dup.arp", legacyArp (3) }, { "dup.mid", midiFile (8, 240) } }, 1, 1, 0, arpPhrase },
        SameNameCase { "ThreeOfOneName",
                       { { "dup.arp", legacyArp (3) }, { "dup.mid", midiFile (8, 240) }, { "dup.MID", midiFile (4, 480) },
                         { "other.mid", midiFile (4, 480) } },
                       2, 2, 0, arpPhrase },
        SameNameCase { "ALaterFileThatGivesNothingReplacesNothing",
                       { { "dup.arp", legacyArp (3) }, { "dup.mid", smf::file (480, { smf::Track() }) } },
                       1, 0, 1, arpStep }),
    [] (const auto& info) { return std::string (info.param.name); });

// The output folders lie inside the source folder, but only top-level files are read, so each run
// converts Riff.mid again and never its own earlier output; the second folder therefore holds both
// Riff.arp and Second.arp.
TEST_F (ArpBatch, ASecondRunInTheSameSecondKeepsTheFirstFolderAndWritesBesideIt)
{
    write (dir.child ("Riff.mid"), midiFile (8, 240));
    const auto first = convertArpFolder (dir.file().getFullPathName(), stamp);
    // Something of the user's in the first folder must survive the second run.
    write (juce::File (first.outputFolder).getChildFile ("kept.txt"), { 'k' });

    write (dir.child ("Second.mid"), midiFile (4, 480));
    const auto second = convertArpFolder (dir.file().getFullPathName(), stamp);
    // The stamp's folder already exists, so "(1)" is added rather than writing into it, and the
    // first folder keeps both its files, kept.txt included.
    EXPECT_EQ (juce::File (second.outputFolder), dir.child (stamp + "(1)"));
    EXPECT_EQ (namesIn (juce::File (first.outputFolder)), juce::StringArray ({ "kept.txt", "Riff.arp" }));
    EXPECT_EQ (namesIn (juce::File (second.outputFolder)), juce::StringArray ({ "Riff.arp", "Second.arp" }));

    // A third run with the same stamp takes the next free suffix.
    const auto third = convertArpFolder (dir.file().getFullPathName(), stamp);
    EXPECT_EQ (juce::File (third.outputFolder), dir.child (stamp + "(2)"));
}

// An empty path, a path that does not exist and a path to a plain file each give an empty result:
// no output folder, nothing written and nothing made on disk.
TEST_F (ArpBatch, AFolderThatIsNotThereMakesNothing)
{
    write (dir.child ("file.mid"), midiFile (8, 240));
    for (const auto& folder : { juce::String(), dir.child ("missing").getFullPathName(),
                                dir.child ("file.mid").getFullPathName() })
    {
        const auto result = convertArpFolder (folder, stamp);
        EXPECT_TRUE (result.outputFolder.isEmpty()) << folder;
        EXPECT_TRUE (result.written.isEmpty()) << folder;
    }
    EXPECT_EQ (namesIn (dir.file()), juce::StringArray ({ "file.mid" }));
    EXPECT_FALSE (dir.child ("missing").exists());
}

// The extension is matched ignoring case: ".MID" and ".Arp" load, ".midi" does not, and a file
// that is not there gives null as well.
TEST_F (ArpBatch, ArpeggioFromFileGoesByTheExtensionInAnyCase)
{
    write (dir.child ("a.MID"), midiFile (8, 240));
    write (dir.child ("b.midi"), midiFile (8, 240));
    write (dir.child ("c.Arp"), legacyArp (1));
    EXPECT_NE (arpeggioFromFile (dir.child ("a.MID").getFullPathName()), nullptr);
    EXPECT_EQ (arpeggioFromFile (dir.child ("b.midi").getFullPathName()), nullptr);
    EXPECT_NE (arpeggioFromFile (dir.child ("c.Arp").getFullPathName()), nullptr);
    EXPECT_EQ (arpeggioFromFile (dir.child ("gone.arp").getFullPathName()), nullptr);
}

// The first two bars of a song as a MIDI file of their own: the notes that
// start there, cut at the end of the second bar.
Bytes excerpt (const juce::File& song)
{
    // A song that fails to parse, or whose bar map has fewer than three entries, gives empty
    // bytes, which the caller still writes as an empty file beside the song.
    const auto bytes = readFileBytes (song.getFullPathName());
    MidiReader reader;
    reader.load (bytes.data(), bytes.size());
    if (reader.parseHeader() != MidiReader::headerOk || ! reader.parseTracks())
        return {};
    reader.buildSequence();
    const auto& bars = reader.barMap();
    if (bars.size() < 3)
        return {};
    // The third entry's tick is the end of the second bar. A note starting 100 ticks before it and
    // lasting 300 is cut to 100; notes of zero length are left out.
    const int32_t end = bars[2].tick;
    smf::Track track;
    for (const auto& n : reader.notes())
        if (n.startTick < end && n.lengthTicks > 0)
            track.note (n.startTick, std::min (n.lengthTicks, end - n.startTick), n.channel, n.note, n.velocity);
    // The track ends at the cut, and the song's own division is kept so the ticks mean the same as
    // in the song.
    track.end (end);
    return smf::file (reader.division(), { track });
}

// Real songs are far longer than 64 steps: whole, they give nothing; their
// first two bars mostly do. Whatever they give must read back as the phrase
// it was written from.
TEST_F (ArpBatch, TheSongsOfOpenMsxConvertWithoutHarmAndReadBack)
{
    // A fixed system path; with no MIDI files there the test is skipped.
    const juce::File songs ("/usr/share/games/openttd/baseset/openmsx");
    const auto files = songs.findChildFiles (juce::File::findFiles, false, "*.mid");
    if (files.isEmpty())
        GTEST_SKIP() << "needs openttd-openmsx (scripts/setup-deps.sh)";
    for (const auto& f : files)
    {
        // Each song is copied whole and its excerpt written next to it under its name plus
        // "-bars.mid", so the folder holds two files per song.
        ASSERT_TRUE (f.copyFileTo (dir.child (f.getFileName())));
        write (dir.child (f.getFileNameWithoutExtension() + "-bars.mid"), excerpt (f));
    }

    const auto result = convertArpFolder (dir.file().getFullPathName(), stamp);
    ASSERT_TRUE (juce::File (result.outputFolder).isDirectory());
    const auto written = juce::File (result.outputFolder).findChildFiles (juce::File::findFiles, false, "*");
    // No output name clashed: every conversion counted as written is a file of its own.
    EXPECT_EQ (written.size(), result.written.size());
    // More than half the song count, by integer division: with 20 songs at least 11 outputs.
    EXPECT_GT (written.size(), files.size() / 2) << "most excerpts make a phrase";
    for (const auto& file : written)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto back = readBack (file);
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->parameters.type, arpPhrase);
        EXPECT_LE (back->parameters.stepCount, 64);
        // The source is found by giving the output's base name a ".mid" extension, so "X-bars.arp"
        // leads back to "X-bars.mid". Converting it afresh and writing both must give the same
        // bytes as the file read back from disk.
        const auto source = arpeggioFromFile (dir.child (file.getFileNameWithoutExtension() + ".mid").getFullPathName());
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (writeArpFile (*back), writeArpFile (*source));
    }
    // The counts go into the test report as properties.
    RecordProperty ("songs", files.size());
    RecordProperty ("written", written.size());
}
