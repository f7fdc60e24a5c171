/*
 * Tests SoundFontReader on banks built with sffix: samples with links and loops, the programs and
 * banks that presets offer, and regions built from preset and instrument zones. Further tests
 * cover an empty bank, an sm24 chunk, an unknown generator and reading from files. Damaged banks
 * follow: every truncated prefix, a table of single changes each refused with a given error text,
 * and thousands of random byte changes. Each must end in a full read or a refusal that leaves the
 * reader empty. An installed General MIDI bank is read when it exists.
 */
#include "voice/model/SoundFontReader.h"

#include "SoundFontFixtures.h"
#include "WavFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
using namespace sffix;

// Values are (i * 37 + seed * 1000) % 20000 - 10000, so they stay within -10000..9999 and differ
// by seed: seed 1 starts -9000, -8963.
std::vector<int16_t> ramp (size_t n, int seed)
{
    std::vector<int16_t> w (n);
    for (size_t i = 0; i < n; ++i)
        w[i] = int16_t ((int (i) * 37 + seed * 1000) % 20000 - 10000);
    return w;
}

// Stereo-linked piano, loops at the edges of their samples, a drum kit in bank 128.
Bank mainBank()
{
    Bank b;
    b.samples = {
        {"PianoL", ramp (100, 1), 10, 90, 44100, 60, 1, 4},
        {"PianoR", ramp (100, 2), 10, 90, 44100, 60, 0, 2},
        {"EdgeLoop", ramp (64, 3), 0, 64, 22050, 72},
        {"PastEnd", ramp (50, 4), 5, 80},
        {"BeforeStart", ramp (40, 5), 2, 30},
        {"Kick", ramp (30, 6), 0, 29, 44100, 36},
        {"Snare", ramp (30, 7), 0, 29, 44100, 38},
    };
    // Its first word lies after its loop start.
    b.samples[4].startOverride = sampleStarts (b)[4] + 8;

    // Each instrument's first zone with no sampleID is its global zone. The Kit's second zone also
    // carries two modulator records.
    b.instruments = {
        {"Piano",
         {{{{initialAttenuation, 300}}},
          {{range (keyRange, 0, 127), {pan, -500}, {sampleModes, 1}, {sampleID, 0}}},
          {{range (keyRange, 0, 127), {pan, 500}, {sampleModes, 1}, {sampleID, 1}}}}},
        {"Edges",
         {{{range (keyRange, 0, 63), {sampleModes, 1}, {sampleID, 2}}},
          {{range (keyRange, 64, 100), {sampleModes, 1}, {sampleID, 3}}},
          {{range (keyRange, 101, 127), {sampleID, 4}}}}},
        {"Kit",
         {{{range (keyRange, 36, 36), {exclusiveClass, 1}, {sampleID, 5}}},
          {{range (keyRange, 38, 40), {exclusiveClass, 1}, {pan, 250}, {sampleID, 6}}, 2}}},
    };
    // Programs 0 and 1 appear in banks 0, 8, 128 and 129; Grand8's zone sets reverb back to 0 over
    // its global zone.
    b.presets = {
        {"Grand", 0, 0, {{{{reverbEffectsSend, 500}}}, {{{instrument, 0}}}}},
        {"Grand8", 0, 8, {{{{reverbEffectsSend, 500}}}, {{{reverbEffectsSend, 0}, {instrument, 0}}}}},
        {"Edge", 5, 0, {{{range (keyRange, 0, 127), {chorusEffectsSend, 200}, {instrument, 1}}}}},
        {"Drums", 0, 128, {{{{instrument, 2}}}}},
        {"Far", 1, 129, {{{{instrument, 2}}}}},
    };
    return b;
}

int64_t readBytes (SoundFontReader& reader, const Bytes& bytes, size_t length)
{
    // A heap copy of exactly the given length, so the sanitizer sees any read past it.
    wavfix::ExactBuffer exact (bytes, length);
    return reader.readFromMemory (exact.data.get(), exact.size);
}

// Reads the whole buffer; a full read returns the byte count.
int64_t readBytes (SoundFontReader& reader, const Bytes& bytes)
{
    return readBytes (reader, bytes, bytes.size());
}

TEST (SoundFontReader, ReadsSamplesWithTheirLinksAndLoops)
{
    const Bank bank = mainBank();
    const Bytes file = build (bank);
    SoundFontReader reader;
    ASSERT_EQ (readBytes (reader, file), int64_t (file.size())) << reader.getError();
    // The ifil words 2 and 1 read as one 32-bit value.
    EXPECT_EQ (reader.getVersion(), 0x00010002u);
    EXPECT_EQ (reader.getInfoText ("INAM"), (Bytes{'T', 'e', 's', 't', 0, 0}));

    const auto starts = sampleStarts (bank);
    const auto& samples = reader.samples();
    ASSERT_EQ (samples.size(), 7u);
    EXPECT_EQ (samples[0]->getName(), "PianoL");
    EXPECT_EQ (samples[0]->getSampleLink(), 1);
    EXPECT_EQ (samples[0]->getSampleType(), 4);
    EXPECT_EQ (samples[1]->getSampleLink(), 0);
    EXPECT_EQ (samples[1]->getSampleType(), 2);
    EXPECT_EQ (samples[2]->getSampleRate(), 22050u);
    EXPECT_EQ (samples[2]->getRootPitch(), 72);

    // The data is the pool's words in place, not a copy.
    const auto& pool = *reader.getPool();
    for (size_t k = 0; k < samples.size(); ++k)
    {
        const auto data = samples[k]->getData();
        EXPECT_GE (data.data(), pool.data());
        EXPECT_LE (data.data() + data.size(), pool.data() + pool.size());
    }
    const auto piano = samples[0]->getData();
    EXPECT_TRUE (
        std::equal (piano.begin(), piano.end(), bank.samples[0].words.begin(), bank.samples[0].words.end()));

    // Loops at both edges stay as they are.
    EXPECT_EQ (samples[2]->getLoopStart(), samples[2]->getStart());
    EXPECT_EQ (samples[2]->getLoopEnd(), samples[2]->getEnd());
    // A loop end past the end is clamped to the end, not replaced by the length (50).
    EXPECT_EQ (samples[3]->getEnd(), starts[3] + 50);
    EXPECT_EQ (samples[3]->getLoopEnd(), samples[3]->getEnd());
    // A loop start before the start lowers the start.
    EXPECT_EQ (samples[4]->getStart(), starts[4] + 2);
    // The start falls from starts[4] + 8 to starts[4] + 2 while the end stays at starts[4] + 40,
    // leaving 40 - 2 = 38 words.
    EXPECT_EQ (samples[4]->getData().size(), 38u);
}

TEST (SoundFontReader, BanksOfAProgramExcludeTheTerminalRecord)
{
    SoundFontReader reader;
    ASSERT_GT (readBytes (reader, build (mainBank())), 0);
    // Program 0 is offered by Grand, Grand8 and Drums; no preset uses program 2.
    EXPECT_EQ (reader.banksForProgram (0), (std::set<int>{0, 8, 128}));
    EXPECT_EQ (reader.banksForProgram (1), (std::set<int>{129}));
    EXPECT_EQ (reader.banksForProgram (5), (std::set<int>{0}));
    EXPECT_TRUE (reader.banksForProgram (2).empty());
    // Five presets plus the terminal record, which keeps no zones.
    ASSERT_EQ (reader.presets().size(), 6u);
    EXPECT_EQ (reader.presets().back()->name, "EOP");
    EXPECT_TRUE (reader.presets().back()->zones.empty());
}

TEST (SoundFontReader, StereoPairRegionsTakeGlobalZonesAndPan)
{
    SoundFontReader reader;
    ASSERT_GT (readBytes (reader, build (mainBank())), 0);
    // The instrument's global zone yields no region, leaving one per sample-bearing zone.
    const auto regions = reader.regionsFor (0, 0);
    ASSERT_EQ (regions.size(), 2u);
    const SF_Region& left = *regions[0];
    const SF_Region& right = *regions[1];

    EXPECT_EQ (left.sample, reader.samples()[0]);
    EXPECT_EQ (right.sample, reader.samples()[1]);
    EXPECT_EQ (left.instrument->name, "Piano");
    EXPECT_NE (left.presetGlobalZone, nullptr);
    EXPECT_NE (left.instrumentGlobalZone, nullptr);
    // Pan -500 and 500 are expected as full left and full right.
    EXPECT_EQ (left.panMode, 1);
    EXPECT_FLOAT_EQ (left.leftGain, 1.0f);
    EXPECT_EQ (right.panMode, 2);
    EXPECT_FLOAT_EQ (right.rightGain, 1.0f);
    EXPECT_EQ (left.loopFlag, 1);
    EXPECT_EQ (left.rootKey, 60);
    // Expected sends equal the amount / 1000 × 127: 500 gives 63.5, and 200 gives 25.4 below.
    EXPECT_FLOAT_EQ (left.reverb, 63.5f);
    EXPECT_FLOAT_EQ (left.globalReverb, 63.5f);
    // initialAttenuation 300 is in centibels, the 30 dB named here.
    EXPECT_FLOAT_EQ (left.volume, 64.0f); // 30 dB of the instrument's global zone
    EXPECT_FLOAT_EQ (left.globalVolume, 64.0f);
    EXPECT_EQ (left.start, reader.samples()[0]->getStart());
    EXPECT_EQ (left.end, reader.samples()[0]->getEnd());
    // Loop positions are compared relative to the start since the loop is stored as absolute pool
    // positions.
    EXPECT_EQ (left.loopStart - left.start, 10);
    EXPECT_EQ (left.loopEnd - left.start, 90);
    EXPECT_EQ (left.velocityLow, 1);

    // The preset zone's reverb 0 replaces the global 500; the send falls back to the global value.
    const auto regions8 = reader.regionsFor (0, 8);
    ASSERT_EQ (regions8.size(), 2u);
    EXPECT_FLOAT_EQ (regions8[0]->reverb, 0.0f);
    EXPECT_FLOAT_EQ (regions8[0]->reverbSend(), 63.5f);
}

TEST (SoundFontReader, RegionsKeepLoopsAtTheEdgesOfTheirSamples)
{
    SoundFontReader reader;
    ASSERT_GT (readBytes (reader, build (mainBank())), 0);
    // Program 5 is the Edge preset, one zone spanning the Edges instrument's three zones.
    const auto regions = reader.regionsFor (5, 0);
    ASSERT_EQ (regions.size(), 3u);

    const SF_Region& edge = *regions[0];
    EXPECT_EQ (edge.keyLow, 0);
    EXPECT_EQ (edge.keyHigh, 63); // the instrument zone's range replaces the preset zone's
    EXPECT_EQ (edge.loopStart, edge.start);
    EXPECT_EQ (edge.loopEnd, edge.end);
    EXPECT_EQ (edge.rootKey, 72);
    // The preset zone's chorus 200 reaches every region of that preset.
    EXPECT_FLOAT_EQ (edge.chorusSend(), 25.4f);

    const SF_Region& pastEnd = *regions[1];
    EXPECT_EQ (pastEnd.end - pastEnd.start, 50);
    EXPECT_EQ (pastEnd.loopEnd, pastEnd.end);

    const SF_Region& beforeStart = *regions[2];
    EXPECT_EQ (beforeStart.start, beforeStart.loopStart);
    // The BeforeStart zone sets no sampleModes, so the loop flag stays 0.
    EXPECT_EQ (beforeStart.loopFlag, 0);
}

TEST (SoundFontReader, DrumBank128KeepsKeyRangesAndExclusiveClasses)
{
    SoundFontReader reader;
    ASSERT_GT (readBytes (reader, build (mainBank())), 0);
    const auto regions = reader.regionsFor (0, 128);
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_EQ (regions[0]->preset->name, "Drums");
    EXPECT_EQ (regions[0]->keyLow, 36);
    EXPECT_EQ (regions[0]->keyHigh, 36);
    EXPECT_EQ (regions[0]->exclusiveClass, 1);
    EXPECT_EQ (regions[0]->rootKey, 36);
    EXPECT_EQ (regions[1]->keyLow, 38);
    EXPECT_EQ (regions[1]->keyHigh, 40);
    // Pan 250 is expected as (250 + 500) / 1000 = 0.75 on the right and 0.25 on the left.
    EXPECT_FLOAT_EQ (regions[1]->rightGain, 0.75f);
    EXPECT_FLOAT_EQ (regions[1]->leftGain, 0.25f);
    EXPECT_EQ (regions[1]->instrumentZone->modulators.size(), 2u);
}

TEST (SoundFontReader, ATerminalSampleAloneGivesNoSamples)
{
    Bank b;
    SoundFontReader reader;
    // An empty Bank still writes the EOP, EOI and EOS terminal records and their bags, which must
    // read without error.
    ASSERT_GT (readBytes (reader, build (b)), 0) << reader.getError();
    EXPECT_TRUE (reader.samples().empty());
    EXPECT_TRUE (reader.regions().empty());
    EXPECT_TRUE (reader.banksForProgram (0).empty());
}

TEST (SoundFontReader, TheSm24ChunkIsNotPartOfThePool)
{
    Bank b = mainBank();
    b.sm24 = true;
    SoundFontReader reader;
    ASSERT_GT (readBytes (reader, build (b)), 0) << reader.getError();
    // The pool holds exactly the smpl words: the last start plus its words plus the 46-word tail.
    EXPECT_EQ (reader.getPool()->size(),
               size_t (sampleStarts (b).back() + b.samples.back().words.size() + 46));
}

TEST (SoundFontReader, AnUnknownGeneratorIsPrintedAndKept)
{
    Bank b = mainBank();
    // Generator 60 is not in Op; it goes first in the Edges instrument's first zone.
    b.instruments[1].zones[0].generators.insert (b.instruments[1].zones[0].generators.begin(), Gen{60, 5});
    SoundFontReader reader;
    testing::internal::CaptureStdout();
    const auto result = readBytes (reader, build (b));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_GT (result, 0) << reader.getError();
    EXPECT_NE (out.find ("gen:60 5\n"), std::string::npos);
    EXPECT_EQ (reader.regionsFor (5, 0).size(), 3u);
}

TEST (SoundFontReader, MissingFileIsUnreadable)
{
    hvtest::TempDir dir;
    SoundFontReader reader;
    // A missing path, and the path TempDir's file() gives, both must be refused as unreadable.
    EXPECT_EQ (reader.read (dir.child ("none.sf2").getFullPathName()), SoundFontReader::unreadable);
    EXPECT_EQ (reader.read (dir.file().getFullPathName()), SoundFontReader::unreadable);

    const Bytes file = build (mainBank());
    ASSERT_TRUE (dir.child ("bank.sf2").replaceWithData (file.data(), file.size()));
    EXPECT_EQ (reader.read (dir.child ("bank.sf2").getFullPathName()), int64_t (file.size()));
    EXPECT_EQ (reader.regionsFor (0, 0).size(), 2u);
}

TEST (SoundFontReader, EveryPrefixFailsCleanly)
{
    const Bytes file = build (mainBank());
    SoundFontReader reader;
    // The same reader is reused, so each failed read must also clear what an earlier read left.
    for (size_t n = 0; n < file.size(); ++n)
    {
        ASSERT_EQ (readBytes (reader, file, n), SoundFontReader::malformed) << "prefix of " << n << " bytes";
        ASSERT_TRUE (reader.presets().empty() && reader.samples().empty() && reader.regions().empty());
    }
}

// --- Damaged banks ------------------------------------------------------------------

struct Damage
{
    const char* name;
    std::function<Bytes()> make;
    // Matched as a substring of getError(), so a reworded message still passes if this part
    // remains.
    const char* errorPart; // a part of the reader's error text
};

// Offset of the payload of the pdta sub-chunk with this id.
size_t payloadOf (const Bytes& file, const char* id)
{
    // Searching from the pdta list skips the same id elsewhere; +8 passes the id and size field.
    return findId (file, id, findId (file, "pdta")) + 8;
}

Bytes damaged (const std::function<void (Bytes&)>& change)
{
    Bytes file = build (mainBank());
    change (file);
    return file;
}

Bytes fromBank (const std::function<void (Bank&)>& change)
{
    Bank b = mainBank();
    change (b);
    return build (b);
}

class SoundFontDamage : public testing::TestWithParam<Damage>
{
};

TEST_P (SoundFontDamage, IsRefusedWithAReason)
{
    SoundFontReader reader;
    // Standard output is captured and dropped, since damaged banks may print generator text.
    const Bytes file = GetParam().make();
    testing::internal::CaptureStdout();
    const auto result = readBytes (reader, file);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ (result, SoundFontReader::malformed);
    EXPECT_NE (reader.getError().find (GetParam().errorPart), std::string::npos) << reader.getError();
    EXPECT_TRUE (reader.presets().empty() && reader.samples().empty() && reader.regions().empty());
}

INSTANTIATE_TEST_SUITE_P (
    Banks, SoundFontDamage,
    testing::Values (
        Damage{"NotRiff", [] { return damaged ([] (Bytes& f) { f[3] = 'X'; }); }, "not a RIFF"},
        Damage{"NotSfbk", [] { return damaged ([] (Bytes& f) { std::memcpy (f.data() + 8, "WAVE", 4); }); },
               "not a RIFF"},
        Damage{"RiffSizePastEnd", [] { return damaged ([] (Bytes& f) { set32 (f, 4, get32 (f, 4) + 2); }); },
               "RIFF size"},
        Damage{"ListPastRiff",
               [] { return damaged ([] (Bytes& f) { set32 (f, findId (f, "pdta") - 4, 0x7FFFFFF0); }); },
               "passes the end"},
        Damage{"TrailingBytesShortOfAHeader",
               []
               {
                   return damaged (
                       [] (Bytes& f)
                       {
                           // Three bytes are appended and counted in the RIFF size, fewer than the
                           // 8 bytes of a chunk header.
                           f.insert (f.end(), 3, 0);
                           set32 (f, 4, get32 (f, 4) + 3);
                       });
               },
               "cut off"},
        Damage{"InfoSubChunkCut",
               [] { return damaged ([] (Bytes& f) { set32 (f, findId (f, "INAM") + 4, 1000); }); }, "INFO"},
        Damage{"SmplPastSdta",
               [] { return damaged ([] (Bytes& f) { set32 (f, findId (f, "smpl") + 4, 0x100000); }); },
               "smpl"},
        Damage{"RecordSizeNotWhole",
               [] { return damaged ([] (Bytes& f) { set32 (f, findId (f, "phdr") + 4, 38 * 6 - 2); }); },
               "whole number"},
        Damage{"MissingShdr", [] { return damaged ([] (Bytes& f) { f[findId (f, "shdr")] = 'x'; }); },
               "no shdr"},
        Damage{"TwoPdtaLists",
               []
               {
                   return damaged (
                       [] (Bytes& f)
                       {
                           // pdta is the last list, so this copies from its LIST header to the end
                           // and appends a second pdta list.
                           const size_t at = findId (f, "pdta") - 8;
                           Bytes copy (f.begin() + long (at), f.end());
                           f.insert (f.end(), copy.begin(), copy.end());
                           set32 (f, 4, uint32_t (f.size() - 8));
                       });
               },
               "two pdta"},
        Damage{"SampleEndPastPool",
               [] { return damaged ([] (Bytes& f) { set32 (f, payloadOf (f, "shdr") + 24, 0x10000); }); },
               "outside the sample data"},
        Damage{"SampleStartAfterEnd",
               [] { return damaged ([] (Bytes& f) { set32 (f, payloadOf (f, "shdr") + 20, 150); }); },
               "outside the sample data"},
        Damage{"SampleIndexOutOfRange",
               [] {
                   // Seven real samples take indices 0..6, so 7 names the terminal sample.
                   return fromBank ([] (Bank& b) { b.instruments[2].zones[0].generators.back().amount = 7; });
               },
               "sampleID"},
        Damage{"InstrumentIndexOutOfRange",
               [] { return fromBank ([] (Bank& b) { b.presets[3].zones[0].generators.back().amount = 4; }); },
               "instrument generator"},
        Damage{"PresetBagIndexBackwards",
               [] { return damaged ([] (Bytes& f) { set16 (f, payloadOf (f, "phdr") + 2 * 38 + 24, 1); }); },
               "preset's zone"},
        Damage{"PresetBagIndexPastBags",
               []
               { return damaged ([] (Bytes& f) { set16 (f, payloadOf (f, "phdr") + 5 * 38 + 24, 200); }); },
               "preset's zone"},
        Damage{"GeneratorIndexBackwards",
               [] { return damaged ([] (Bytes& f) { set16 (f, payloadOf (f, "ibag") + 2 * 4, 0); }); },
               "instrument zone"},
        Damage{"GeneratorIndexPastGenerators",
               [] { return damaged ([] (Bytes& f) { set16 (f, payloadOf (f, "pbag") + 6 * 4, 500); }); },
               "preset zone"},
        Damage{"ZoneOffsetBeforeThePool",
               []
               {
                   return fromBank (
                       [] (Bank& b)
                       {
                           auto& g = b.instruments[1].zones[0].generators;
                           // EdgeLoop starts at word 292, so 292 - 5000 falls before the pool.
                           g.insert (g.begin(), Gen{startAddrsOffset, -5000});
                       });
               },
               "outside the sample data"},
        Damage{"ZoneOffsetPastThePool",
               []
               {
                   return fromBank (
                       [] (Bank& b)
                       {
                           auto& g = b.instruments[1].zones[2].generators;
                           // Moving BeforeStart's end 20000 words on passes the end of the pool.
                           g.insert (g.begin(), Gen{endAddrsOffset, 20000});
                       });
               },
               "outside the sample data"}),
    [] (const testing::TestParamInfo<Damage>& info) { return std::string (info.param.name); });

// Random damage inside the structure: every outcome is a clean read or a clean refusal.
TEST (SoundFontReader, RandomDamageNeverReadsOutOfBounds)
{
    const Bytes file = build (mainBank());
    // The start of the pdta LIST header; changes below land from there to the end.
    const size_t pdta = findId (file, "pdta") - 8;
    // A fixed seed, printed with the round on failure, so a failing case can be run again.
    const unsigned seed = 20240611;
    std::mt19937 random (seed);
    SoundFontReader reader;
    int refused = 0;
    testing::internal::CaptureStdout();
    for (int round = 0; round < 3000; ++round)
    {
        Bytes copy = file;
        const int flips = 1 + int (random() % 4);
        for (int i = 0; i < flips; ++i)
        {
            // Mostly the preset data, sometimes the headers.
            const size_t at = random() % 4 == 0 ? random() % 64 : pdta + random() % (file.size() - pdta);
            copy[at] = uint8_t (random());
        }
        const auto result = readBytes (reader, copy);
        ASSERT_TRUE (result == int64_t (copy.size()) || result == SoundFontReader::malformed)
            << "seed " << seed << " round " << round;
        refused += result < 0 ? 1 : 0;
        // Regions left after a full read must end inside the pool.
        for (const auto& region : reader.regions())
            if (region->sample != nullptr)
                ASSERT_LE (size_t (region->end), reader.getPool()->size())
                    << "seed " << seed << " round " << round;
    }
    testing::internal::GetCapturedStdout();
    // At least one of the 3000 damaged copies must be refused, or the loop would not show refusals
    // are clean.
    EXPECT_GT (refused, 0);
}

// --- A real bank ---------------------------------------------------------------------

TEST (SoundFontReader, ReadsTheDebianGeneralMidiBank)
{
    const juce::File bankFile ("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!bankFile.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";

    SoundFontReader reader;
    testing::internal::CaptureStdout();
    const auto result = reader.read (bankFile.getFullPathName());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ (result, bankFile.getSize()) << reader.getError();
    ASSERT_FALSE (reader.samples().empty());

    const size_t poolSize = reader.getPool()->size();
    size_t presetCount = 0;
    // Stops before the last record, the terminal preset, which has no zones.
    for (size_t i = 0; i + 1 < reader.presets().size(); ++i)
    {
        const SF_Preset& preset = *reader.presets()[i];
        ++presetCount;
        EXPECT_FALSE (preset.zones.empty()) << preset.name;
        const auto regions = reader.regionsFor (preset.program, preset.bank);
        EXPECT_FALSE (regions.empty()) << preset.name;
        for (const SF_Region* region : regions)
        {
            ASSERT_NE (region->sample, nullptr) << preset.name;
            EXPECT_LE (region->start, region->end) << preset.name;
            EXPECT_LE (size_t (region->end), poolSize) << preset.name;
            EXPECT_LE (region->loopEnd, region->end) << preset.name;
            EXPECT_FALSE (region->sample->getData().empty()) << preset.name;
            EXPECT_LE (region->keyLow, region->keyHigh) << preset.name;
        }
    }
    // A General MIDI bank is expected to cover programs 0..127 in bank 0 and a drum kit in bank
    // 128.
    EXPECT_GE (presetCount, 128u);
    for (int program = 0; program < 128; ++program)
        EXPECT_EQ (reader.banksForProgram (program).count (0), 1u) << "program " << program;
    EXPECT_EQ (reader.banksForProgram (0).count (128), 1u);
}
} // namespace
