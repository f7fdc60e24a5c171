// SoundFont banks converted into voice and kit files: what each zone becomes,
// the files as the voice-file readers see them, names that stay inside their
// folder and never collide, and failures reported as failures.
#include "voice/model/SoundFontConversion.h"

#include "SoundFontFixtures.h"
#include "shared/FileUtils.h"
#include "support/TempDir.h"
#include "voice/model/SoundFontReader.h"
#include "voice/model/VoiceManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using namespace sffix;

// Builds n words of 1000 + (i x 37 + seed x 1000) mod 20000. For the non-negative seeds used here,
// every word is at least 1000, so no word reads as silence, and different seeds give different
// data. Seed 1 starts 2000, 2037, 2074.
std::vector<int16_t> ramp (size_t n, int seed)
{
    std::vector<int16_t> w (n);
    for (size_t i = 0; i < n; ++i)
        w[i] = int16_t (1000 + (int (i) * 37 + seed * 1000) % 20000);
    return w;
}

// Takes the words by value and appends that many zero words, so the caller's vector is untouched;
// the tests use it to end a sample with a known run of silence.
std::vector<int16_t> withSilence (std::vector<int16_t> words, size_t zeros)
{
    words.insert (words.end(), zeros, 0);
    return words;
}

// The bytes a sample's words are written as.
std::vector<uint8_t> bytesOf (const std::vector<int16_t>& words)
{
    std::vector<uint8_t> bytes;
    for (const int16_t w : words)
    {
        // Low byte first, then the high byte through an unsigned shift, so word 2000 gives 208
        // then 7 and a negative word keeps its bit pattern.
        bytes.push_back (uint8_t (w));
        bytes.push_back (uint8_t (uint16_t (w) >> 8));
    }
    return bytes;
}

// Stereo-linked piano in banks 0 and 8 (one instrument, so one name), a voice
// with an unlooped and a looped zone, a kit in bank 128 and a bank 129 preset.
Bank conversionBank()
{
    // Each sample gives name, words, loop start and end in words, rate and root key; the two piano
    // samples carry the further fields that pair them. Tail ends in 10 silent words and has no
    // loop points, and Lead loops up to word 92 of 100.
    Bank b;
    b.samples = {
        {"PianoL", ramp (100, 1), 10, 90, 44100, 60, 1, 4},
        {"PianoR", ramp (100, 2), 10, 90, 44100, 60, 0, 2},
        {"Tail", withSilence (ramp (80, 3), 10), 0, 0, 22050, 72},
        {"Lead", ramp (100, 4), 0, 92, 48000, 60},
        {"Kick", ramp (30, 5), 0, 0, 44100, 36},
        {"Snare", ramp (30, 6), 0, 0, 44100, 38},
    };
    // A zone without sampleID, like the first Piano zone, is its instrument's global zone. Tail
    // splits the keyboard at 59/60 and tunes its upper zone up 2 semitones and 50 cents. Kit puts
    // the kick on keys 36 to 38 and the snare on 40, in different exclusive classes.
    b.instruments = {
        {"Piano",
         {{{{initialAttenuation, 300}}},
          {{range (keyRange, 0, 127), {pan, -500}, {sampleModes, 1}, {sampleID, 0}}},
          {{range (keyRange, 0, 127), {pan, 500}, {sampleModes, 1}, {sampleID, 1}}}}},
        {"Tail",
         {{{range (keyRange, 0, 59), {sampleID, 2}}},
          {{range (keyRange, 60, 127), {coarseTune, 2}, {fineTune, 50}, {sampleModes, 1}, {sampleID, 3}}}}},
        {"Kit",
         {{{range (keyRange, 36, 38), {exclusiveClass, 1}, {sampleID, 4}}},
          {{range (keyRange, 40, 40), {exclusiveClass, 3}, {pan, 250}, {sampleID, 5}}}}},
    };
    // Presets give name, program and bank. Grand and Grand8 both use the Piano instrument, bank
    // 128 makes Drums a kit, and the bank 129 preset is expected to produce no file at all.
    b.presets = {
        {"Grand", 0, 0, {{{{reverbEffectsSend, 500}}}, {{{instrument, 0}}}}},
        {"Grand8", 0, 8, {{{{instrument, 0}}}}},
        {"Tails", 1, 0, {{{{instrument, 1}}}}},
        {"Drums", 0, 128, {{{{instrument, 2}}}}},
        {"Far", 1, 129, {{{{instrument, 2}}}}},
    };
    return b;
}

// One conversion run: the temporary folder holding input and output, the output folder, the lists
// the converter fills and its report.
struct Conversion
{
    hvtest::TempDir dir;
    juce::File output;
    ConvertedFileLists lists;
    SoundFontConversionReport report;

    // The lists are reached by the keys "Voi" and "Kit"; each maps a name to the full path of the
    // file written for it.
    const ConvertedFileList& voices() { return *lists.at ("Voi"); }
    const ConvertedFileList& kits() { return *lists.at ("Kit"); }
};

// Writes the bytes under fileName in the temporary folder, creates "out" and converts into it; the
// bank's folder below "out" is named from fileName, so "bank.sf2" gives out/bank. A failing ASSERT
// only leaves this helper, so callers still check the report.
void convertBytes (Conversion& c, const Bytes& file, const juce::String& fileName = "bank.sf2")
{
    const auto bank = c.dir.child (fileName);
    ASSERT_TRUE (bank.replaceWithData (file.data(), file.size()));
    c.output = c.dir.child ("out");
    ASSERT_TRUE (c.output.createDirectory().wasOk());
    // Must be paired with GetCapturedStdout right after the call; what the conversion prints is
    // thrown away.
    testing::internal::CaptureStdout(); // the reader's remarks
    c.report = convertSoundFontToSoundBank (c.lists, bank.getFullPathName(), c.output.getFullPathName());
    testing::internal::GetCapturedStdout();
}

// Returns nullptr when the file is missing or empty or the voice reader does not answer readOk, so
// a test can assert that a file reads back before looking inside it.
std::unique_ptr<VoiceManager> readVoice (const juce::String& path)
{
    auto model = std::make_unique<VoiceManager> (false, false, true, nullptr);
    const auto bytes = readFileBytes (path);
    if (bytes.empty() || model->readVoiFromBytes (bytes.data(), bytes.size(), true, false) != VoiceManager::readOk)
        return nullptr;
    return model;
}

std::unique_ptr<VoiceManager> readKit (const juce::String& path)
{
    // Like readVoice, but the manager is built with its first flag true and the kit reader, which
    // answers with a bool, reads the bytes.
    auto model = std::make_unique<VoiceManager> (true, false, true, nullptr);
    const auto bytes = readFileBytes (path);
    if (bytes.empty() || !model->readKitFromBytes (bytes.data(), bytes.size(), false))
        return nullptr;
    return model;
}

std::vector<juce::File> filesIn (const juce::File& folder)
{
    // Recursive and files only, so created folders are not counted; sorting keeps the order stable
    // between runs.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*");
    files.sort();
    return {files.begin(), files.end()};
}

// --- The whole bank ---------------------------------------------------------------------

TEST (SoundFontConversion, WritesAVoicePerMelodicPresetAndAKitPerDrumPreset)
{
    Conversion c;
    convertBytes (c, build (conversionBank()));
    ASSERT_TRUE (c.report.succeeded()) << c.report.error;
    // droppedSplits counts zones the conversion left out; this bank must lose none.
    EXPECT_EQ (c.report.droppedSplits, 0);

    const juce::String root = c.output.getChildFile ("bank").getFullPathName();
    // Voice keys are instrument names: Grand and Grand8 both play Piano, so the second one
    // converted gets Piano(1) as its key and its file name; the kit is named after its instrument
    // as well.
    const ConvertedFileList expectedVoices = {{"Piano", root + "/voi/Piano.voi"},
                                              {"Piano(1)", root + "/voi/Piano(1).voi"},
                                              {"Tail", root + "/voi/Tail.voi"}};
    EXPECT_EQ (c.voices(), expectedVoices);
    const ConvertedFileList expectedKits = {{"Kit", root + "/kit/Kit.kit"}};
    EXPECT_EQ (c.kits(), expectedKits);
    // Nothing else was written (bank 129 gives nothing, no temporary files stay).
    EXPECT_EQ (filesIn (c.output).size(), 4u);

    // Bank 0 of program 0 is converted first and keeps the plain name: its
    // preset's global reverb 500 sets the common reverb; bank 8 has none.
    const auto grand = readVoice (c.voices().at ("Piano"));
    const auto grand8 = readVoice (c.voices().at ("Piano(1)"));
    ASSERT_NE (grand, nullptr);
    ASSERT_NE (grand8, nullptr);
    // Reverb 500 in tenths of a percent is 500 / 1000 x 127 = 63.5, read back as 63; 40 is what a
    // voice holds when no reverb is given.
    EXPECT_EQ (grand->common[7], 63);
    EXPECT_EQ (grand8->common[7], 40);
    for (const auto* voice : {grand.get(), grand8.get()})
    {
        // Both voices come from the same instrument, so these common values agree.
        EXPECT_EQ (voice->common[2], 111);
        EXPECT_EQ (voice->common[5], 8);
        EXPECT_EQ (voice->common[6], 64); // the instrument's global attenuation of 30 dB
    }
}

TEST (SoundFontConversion, StereoLinkedSamplesBecomeTwoPannedSplitsWithTheirOwnData)
{
    Conversion c;
    const Bank bank = conversionBank();
    convertBytes (c, build (bank));
    // Piano is the Grand preset's voice, converted from bank 0.
    const auto voice = readVoice (c.voices().at ("Piano"));
    ASSERT_NE (voice, nullptr);

    // Same key range, so two layers; left first.
    ASSERT_EQ (voice->voiceSplits->layers[0].size(), 1u);
    ASSERT_EQ (voice->voiceSplits->layers[1].size(), 1u);
    const VoiceSplitRecord& left = voice->voiceSplits->layers[0][0]->records.at (0);
    const VoiceSplitRecord& right = voice->voiceSplits->layers[1][0]->records.at (0);
    // Pan -500 is full left and 500 full right, so each side gets 127 on its own channel and 0 on
    // the other.
    EXPECT_EQ (left.parameters.amplitude[0].panLeft, 127);
    EXPECT_EQ (left.parameters.amplitude[0].panRight, 0);
    EXPECT_EQ (right.parameters.amplitude[0].panLeft, 0);
    EXPECT_EQ (right.parameters.amplitude[0].panRight, 127);
    EXPECT_EQ (left.sampleEntry.getSampleName(), "PianoL");
    EXPECT_EQ (right.sampleEntry.getSampleName(), "PianoR");

    for (size_t i = 0; i < 2; ++i)
    {
        const VoiceSplitRecord& r = i == 0 ? left : right;
        // Loop 10..90 of 100 words: 20 bytes follow the loop end, so 12 silent bytes are added.
        auto expected = bytesOf (bank.samples[i].words);
        expected.resize (expected.size() + 12, 0);
        // copySampleBytes returns the whole stored sample, so this checks both that the words stay
        // in order and that only zeros were added.
        EXPECT_EQ (voice->buffer->copySampleBytes (r.sampleIndex), expected);
        // Loop points stay in frames, as the sample header gave them: start 10, end 90.
        EXPECT_EQ (r.sampleEntry.loopStartFrame.get(), 10u);
        EXPECT_EQ (r.sampleEntry.endFrame.get(), 90u);
        EXPECT_EQ (r.parameters.amplitude[0].level, 64);
        EXPECT_EQ (voice->recordRootNote (r), 60);
        // Both zones cover the whole keyboard; keyHigh is masked to its low seven bits before
        // comparing.
        EXPECT_EQ (r.head.keyLow, 0);
        EXPECT_EQ (r.head.keyHigh & 0x7F, 127);
        // The default envelopes: no pitch envelope, a sustaining amplitude envelope.
        EXPECT_EQ (r.parameters.aeg.segments[EnvelopeBlock::sustain].level, 127);
        EXPECT_EQ (r.parameters.peg.segments[EnvelopeBlock::attack].level, 0);
    }
    // The two channels are stored as two separate samples.
    EXPECT_NE (left.sampleIndex, right.sampleIndex);
}

TEST (SoundFontConversion, ZonesSideBySideShareALayerAndKeepTheirPitch)
{
    Conversion c;
    const Bank bank = conversionBank();
    convertBytes (c, build (bank));
    const auto voice = readVoice (c.voices().at ("Tail"));
    ASSERT_NE (voice, nullptr);
    // Zones with separate key ranges sit side by side in layer 0, leaving layer 1 empty.
    ASSERT_EQ (voice->voiceSplits->layers[0].size(), 2u);
    EXPECT_TRUE (voice->voiceSplits->layers[1].empty());

    const VoiceSplitRecord& tail = voice->voiceSplits->layers[0][0]->records.at (0);
    const VoiceSplitRecord& lead = voice->voiceSplits->layers[0][1]->records.at (0);
    EXPECT_EQ (tail.head.keyHigh & 0x7F, 59);
    EXPECT_EQ (lead.head.keyLow, 59); // one below key 60

    // Unlooped, ending in 10 silent words: 44 bytes more, looping over the last 64 to 32.
    EXPECT_EQ (voice->buffer->copySampleBytes (tail.sampleIndex).size(), 180u + 44u);
    // Traced: 80 + 10 words are 180 bytes, 44 added make 224, so loop start is (224 - 64) / 2 = 80
    // frames and end (224 - 32) / 2 = 96 frames.
    EXPECT_EQ (tail.sampleEntry.loopStartFrame.get(), (224u - 64u) / 2);
    EXPECT_EQ (tail.sampleEntry.endFrame.get(), (224u - 32u) / 2);
    EXPECT_EQ (voice->recordRootNote (tail), 72); // 22,050 Hz, root 72

    // Looped, its loop ending 8 words before the data: 16 bytes more.
    EXPECT_EQ (voice->buffer->copySampleBytes (lead.sampleIndex).size(), 200u + 16u);
    // The looped lead keeps its own loop, words 0 to 92, as start and end frames.
    EXPECT_EQ (lead.sampleEntry.loopStartFrame.get(), 0u);
    EXPECT_EQ (lead.sampleEntry.endFrame.get(), 92u);
    // 48,000 Hz root 60, tuned up 2 semitones and 50 cents: the root reads
    // 2.5 lower (57.499, as the offset is kept in 1/128 semitones).
    EXPECT_EQ (voice->recordRootNote (lead), 57);
}

TEST (SoundFontConversion, DrumKitKeysGetFixedPitchFullRangeSplitsAndExclusiveGroups)
{
    Conversion c;
    convertBytes (c, build (conversionBank()));
    const auto kit = readKit (c.kits().at ("Kit"));
    ASSERT_NE (kit, nullptr);
    EXPECT_EQ (kit->common[2], 110);
    EXPECT_EQ (kit->common[5], 10);

    // Every key with any split is collected: the kick's range 36-38 gives three keys and the snare
    // gives key 40.
    std::set<int> keys;
    for (int key = 0; key < 128; ++key)
        if (kit->drumNotes[size_t (key)]->splits->hasAnySplit())
            keys.insert (key);
    EXPECT_EQ (keys, (std::set<int>{36, 37, 38, 40}));

    std::set<int32_t> sampleIndices;
    for (const int key : keys)
    {
        const auto& note = *kit->drumNotes[size_t (key)];
        ASSERT_EQ (note.splits->layers[0].size(), 1u) << key;
        const VoiceSplitRecord& r = note.splits->layers[0][0]->records.at (0);
        sampleIndices.insert (r.sampleIndex);
        // Each drum key's split spans all 128 keys and ignores key follow (sensitivity 0 around
        // note 64), so every key plays its sample at one fixed pitch.
        EXPECT_EQ (r.head.keyLow, 0) << key;
        EXPECT_EQ (r.head.keyHigh & 0x7F, 127) << key;
        EXPECT_EQ (keyFollowSensitivity (r.parameters.pitch[0].pitchKeyFollow.get()), 0) << key;
        EXPECT_EQ (keyFollowReferNote (r.parameters.pitch[0].pitchKeyFollow.get()), 64) << key;
        EXPECT_EQ (r.parameters.pitch[0].originalNote, 0) << key; // a drum plays its sample as recorded
        EXPECT_EQ (r.parameters.amplitude[0].level, 100) << key; // 127 scaled by 100 / 127
        // Drum envelopes decay to level 0 in time 40 instead of sustaining, unlike the voice
        // splits, whose sustain level is 127.
        EXPECT_EQ (r.parameters.aeg.segments[EnvelopeBlock::decay].time, 40) << key;
        EXPECT_EQ (r.parameters.aeg.segments[EnvelopeBlock::sustain].level, 0) << key;
        // Exclusive classes become groups numbered in the order they are met: class 1 gives group
        // 1 and class 3 gives group 2.
        EXPECT_EQ (note.exclusiveGroup, key == 40 ? 2 : 1) << key;
    }
    // The kick's sample serves keys 36 to 38 and is written once.
    EXPECT_EQ (sampleIndices.size(), 2u);
    EXPECT_EQ (kit->buffer->getNumSamples(), 2u);
    // Pan 250 is a quarter of the way right: 64 + 32 = 96 on the right and 64 - 32 = 32 on the
    // left.
    const VoiceSplitRecord& snare = kit->drumNotes[40]->splits->layers[0][0]->records.at (0);
    EXPECT_EQ (snare.parameters.amplitude[0].panRight, 96); // pan 250
    EXPECT_EQ (snare.parameters.amplitude[0].panLeft, 32);
}

TEST (SoundFontConversion, OnlyTheFirstSevenExclusiveClassesBecomeGroups)
{
    Bank b;
    std::vector<Zone> zones;
    for (int i = 0; i < 8; ++i)
    {
        b.samples.push_back ({"S" + std::to_string (i), ramp (20, i), 0, 0});
        // Classes 11, 12, ... 18 on keys 30 ... 37; key 30 is in class 18 too.
        zones.push_back ({{range (keyRange, uint8_t (30 + i), uint8_t (30 + i)), {exclusiveClass, int16_t (11 + i)},
                           {sampleID, int16_t (i)}}});
    }
    // A second zone on key 30 in class 18 shares that key with class 11; key 30 keeps group 1 from
    // class 11.
    zones.push_back ({{range (keyRange, 30, 30), {exclusiveClass, 18}, {sampleID, 0}}});
    b.instruments = {{"Eight", zones}};
    // Bank 128 makes the preset a kit.
    b.presets = {{"Eight", 5, 128, {{{{instrument, 0}}}}}};

    Conversion c;
    convertBytes (c, build (b));
    const auto kit = readKit (c.kits().at ("Eight"));
    ASSERT_NE (kit, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (kit->drumNotes[size_t (30 + i)]->exclusiveGroup, i < 7 ? i + 1 : 0) << "key " << 30 + i;
    // Key 30 holds both of its zones, one per layer.
    EXPECT_EQ (kit->drumNotes[30]->splits->layers[1].size(), 1u);
}

TEST (SoundFontConversion, CommonLevelsComeFromTheGlobalZones)
{
    Bank b;
    b.samples = {{"S", ramp (20, 1), 0, 0}};
    // Plain has no global zone; Loud's global zone sets attenuation 0 and chorus 200, and both
    // values reach the voice's common block.
    b.instruments = {{"Plain", {{{{sampleID, 0}}}}},
                     {"Loud", {{{{initialAttenuation, 0}, {chorusEffectsSend, 200}}}, {{{sampleID, 0}}}}}};
    b.presets = {
        {"Negative", 0, 0, {{{{reverbEffectsSend, -200}}}, {{{instrument, 0}}}}},
        {"Chorus", 1, 0, {{{{instrument, 1}}}}},
        {"Empty", 2, 0, {{{{reverbEffectsSend, 900}}}}}, // a global zone only: no regions
    };
    Conversion c;
    convertBytes (c, build (b));
    ASSERT_TRUE (c.report.succeeded());
    // Three voices: the two presets with regions are named after their instruments, and the empty
    // one after itself.
    ASSERT_EQ (c.voices().size(), 3u);

    const auto negative = readVoice (c.voices().at ("Plain"));
    ASSERT_NE (negative, nullptr);
    EXPECT_EQ (negative->common[7], 40); // a negative global reverb leaves 40
    // With no attenuation anywhere the level is the full 127.
    EXPECT_EQ (negative->common[6], 127);

    const auto chorus = readVoice (c.voices().at ("Loud"));
    ASSERT_NE (chorus, nullptr);
    EXPECT_EQ (chorus->common[8], 25); // 200 / 1000 x 127
    EXPECT_EQ (chorus->common[6], 127);

    // A preset without regions is named after itself and keeps the defaults.
    const auto empty = readVoice (c.voices().at ("Empty"));
    ASSERT_NE (empty, nullptr);
    EXPECT_FALSE (empty->voiceSplits->hasAnySplit());
    // A voice without regions keeps the default level 100 and reverb 40, so the preset's global
    // reverb of 900 is not applied.
    EXPECT_EQ (empty->common[6], 100);
    EXPECT_EQ (empty->common[7], 40);
}

// --- One zone -----------------------------------------------------------------------------------

// The record of the first zone of preset (0, 0) of a one-sample bank.
struct ZoneResult
{
    // The split record that one zone converts to, and the sample it points at; sample stays null
    // when the bank yields no region.
    InstrumentSplitRecord record;
    std::shared_ptr<QRN_Sample> sample;
};

// Builds a bank with one sample, one instrument of one zone and preset (0, 0) with the given
// global zone, reads it back with SoundFontReader and converts the only region. Appending sampleID
// makes the zone a sample zone rather than a global one; drum selects kit conversion.
ZoneResult convertZone (const Sample& sample, const std::vector<Gen>& zone, const std::vector<Gen>& presetGlobal,
                        bool drum)
{
    Bank b;
    b.samples = {sample};
    std::vector<Gen> generators = zone;
    generators.push_back ({sampleID, 0});
    b.instruments = {{"I", {{generators}}}};
    b.presets = {{"P", 0, 0, {{presetGlobal}, {{{instrument, 0}}}}}};
    const Bytes file = build (b);

    SoundFontReader reader;
    testing::internal::CaptureStdout();
    const auto read = reader.readFromMemory (file.data(), file.size());
    testing::internal::GetCapturedStdout();
    // A result above 0 means the bank was read; otherwise the region check below fails too.
    EXPECT_GT (read, 0) << reader.getError();
    const auto regions = reader.regionsFor (0, 0);
    EXPECT_EQ (regions.size(), 1u);
    ZoneResult result;
    // With no region there is nothing to convert; the null sample makes the callers' asserts fail.
    if (regions.empty())
        return result;
    const SF_Sample& source = *regions[0]->sample;
    result.sample = std::make_shared<QRN_Sample>();
    // Words are laid out low byte first, as bytesOf does, so the wave tests can compare bytes
    // directly.
    for (const int16_t w : source.getData())
    {
        result.sample->data.push_back (uint8_t (w));
        result.sample->data.push_back (uint8_t (uint16_t (w) >> 8));
    }
    result.sample->sampleRate = int32_t (source.getSampleRate());
    result.sample->bitsPerSample = 16;
    // The sample is passed as a shared pointer and the conversion may pad it with silence, which
    // is why the tests read its size only after this call.
    regionToSplitRecord (result.record, *regions[0], result.sample, drum);
    return result;
}

struct WaveCase
{
    const char* name;
    Sample sample;
    std::vector<Gen> zone;
    // dataBytes is the sample's size after conversion; start, loop and end are the split's wave
    // offsets, in bytes from the sample's first word.
    size_t dataBytes;
    uint32_t start, loop, end;
};

class ConvertedWave : public testing::TestWithParam<WaveCase>
{
};

TEST_P (ConvertedWave, OffsetsAndSilenceFollowTheLoop)
{
    const WaveCase& w = GetParam();
    const auto r = convertZone (w.sample, w.zone, {}, false);
    ASSERT_NE (r.sample, nullptr);
    // dataEnd must follow the padded length, not the length that was read.
    EXPECT_EQ (r.sample->data.size(), w.dataBytes);
    EXPECT_EQ (size_t (r.sample->dataEnd), w.dataBytes);
    const auto& wave = r.record.parameters.waveAddress;
    EXPECT_EQ (wave.startOffset.get(), w.start);
    EXPECT_EQ (wave.loopOffset.get(), w.loop);
    EXPECT_EQ (wave.endOffset.get(), w.end);
    // What is added is silence; the sample's own words stay.
    const auto original = bytesOf (w.sample.words);
    ASSERT_GE (r.sample->data.size(), original.size());
    EXPECT_TRUE (std::equal (original.begin(), original.end(), r.sample->data.begin()));
    EXPECT_TRUE (std::all_of (r.sample->data.begin() + std::ptrdiff_t (original.size()), r.sample->data.end(),
                              [] (uint8_t b) { return b == 0; }));
}

// sampleModes 1 loops the sample continuously; zones without it play unlooped and ignore the
// sample's loop points.
const Gen looped{sampleModes, 1};

// Looped zones are padded until at least 32 bytes follow the loop end, and their end offset is the
// loop end. Unlooped zones are padded until the data ends in 64 silent bytes, then loop from 64 to
// 32 bytes before the end: 100 bytes ending in 20 silent ones get 44 more, giving 144, loop 80 and
// end 112.
INSTANTIATE_TEST_SUITE_P (
    Zones, ConvertedWave,
    testing::Values (
        // 10 silent words (20 bytes) end the data: 44 bytes are added.
        WaveCase{"UnloopedTenSilentWords", {"S", withSilence (ramp (40, 1), 10), 0, 0}, {}, 144, 0, 80, 112},
        WaveCase{"UnloopedLongSilence", {"S", withSilence (ramp (40, 1), 40), 0, 0}, {}, 160, 0, 96, 128},
        // The silence counted stops at the loop start (word 40 of 50 silent words).
        WaveCase{"SilenceStopsAtTheLoopStart", {"S", std::vector<int16_t> (50, 0), 40, 50}, {}, 144, 0, 80, 112},
        WaveCase{"LoopEndsEightWordsBeforeTheEnd", {"S", ramp (100, 2), 10, 92}, {looped}, 216, 0, 20, 184},
        WaveCase{"LoopAtBothEdges", {"S", ramp (64, 3), 0, 64}, {looped}, 160, 0, 0, 128},
        WaveCase{"LoopWithRoomAfterIt", {"S", ramp (100, 4), 10, 50}, {looped}, 200, 0, 20, 100},
        // A zone that starts 10 words into its sample plays from there; its
        // loop stays where it lies in the sample.
        WaveCase{"ZoneStartsInsideItsSample", {"S", ramp (100, 5), 20, 80}, {looped, {startAddrsOffset, 10}}, 200,
                 20, 40, 160}),
    [] (const testing::TestParamInfo<WaveCase>& info) { return std::string (info.param.name); });

// originalNote and pitchFine are the expected whole-semitone offset and its fraction; cent is
// expected to be 0 in every case.
struct PitchCase
{
    const char* name;
    uint32_t rate;
    uint8_t root;
    std::vector<Gen> zone;
    bool drum;
    int8_t originalNote;
    uint8_t pitchFine; // bits 1-7 the 1/128 semitones
};

class ConvertedPitch : public testing::TestWithParam<PitchCase>
{
};

TEST_P (ConvertedPitch, RootRateAndTuningGiveThePitchOffset)
{
    const PitchCase& p = GetParam();
    // Rate and root go into the sample header, with loop points 0 and 0.
    const auto r = convertZone ({"S", ramp (20, 1), 0, 0, p.rate, p.root}, p.zone, {}, p.drum);
    const PitchBlock& pitch = r.record.parameters.pitch[0];
    EXPECT_EQ (pitch.originalNote, p.originalNote);
    EXPECT_EQ (pitch.pitchFine, p.pitchFine);
    EXPECT_EQ (pitch.cent, 0);
}

// The offset is 64 minus the root, plus 12 x log2 (rate / 44100), plus the zone's tuning. Root 60
// gives 4; 22,050 Hz with root 72 gives 64 - 72 - 12 = -20; a drum drops the root term and keeps
// only the rate. TunedDown is -25 cents, that is -32/128, stored as -1 and 96/128.
INSTANTIATE_TEST_SUITE_P (
    Zones, ConvertedPitch,
    testing::Values (PitchCase{"Root64", 44100, 64, {}, false, 0, 0},
                     PitchCase{"Root60", 44100, 60, {}, false, 4, 0},
                     PitchCase{"RootZeroMeans60", 44100, 0, {}, false, 4, 0},
                     PitchCase{"HalfRate", 22050, 72, {}, false, -20, 0},
                     // 1.467 semitones above 44,100 Hz: 700/128 = 5 semitones and 60/128.
                     PitchCase{"Rate48000", 48000, 60, {}, false, 5, 120},
                     // Up 2 semitones and 50 cents: 512 + 256 + 64.
                     PitchCase{"Tuned", 44100, 60, {{coarseTune, 2}, {fineTune, 50}}, false, 6, 128},
                     PitchCase{"TunedDown", 44100, 64, {{fineTune, -25}}, false, -1, 2 * 96},
                     PitchCase{"OverridingRoot", 44100, 60, {{overridingRootKey, 67}}, false, -3, 0},
                     PitchCase{"DrumIgnoresRoot", 44100, 36, {}, true, 0, 0},
                     PitchCase{"DrumAtHalfRate", 22050, 36, {}, true, -12, 0}),
    [] (const testing::TestParamInfo<PitchCase>& info) { return std::string (info.param.name); });

// Expected amplitude values: pan right and left, reverb and chorus sends, and level.
struct LevelCase
{
    const char* name;
    std::vector<Gen> presetGlobal;
    std::vector<Gen> zone;
    bool drum;
    uint8_t panRight, panLeft, reverb, chorus, level;
};

class ConvertedLevels : public testing::TestWithParam<LevelCase>
{
};

TEST_P (ConvertedLevels, PanSendsAndLevel)
{
    const LevelCase& l = GetParam();
    const auto r = convertZone ({"S", ramp (20, 1), 0, 0}, l.zone, l.presetGlobal, l.drum);
    const AmplitudeBlock& a = r.record.parameters.amplitude[0];
    EXPECT_EQ (a.panRight, l.panRight);
    EXPECT_EQ (a.panLeft, l.panLeft);
    EXPECT_EQ (a.reverbSend, l.reverb);
    EXPECT_EQ (a.chorusSend, l.chorus);
    EXPECT_EQ (a.level, l.level);
}

// Pan runs from -500 to 500 around 64 and is clamped at the ends, so -600 still gives full left.
// Sends scale 1000 to 127, and 30 dB of attenuation brings 127 down to 64.
INSTANTIATE_TEST_SUITE_P (
    Zones, ConvertedLevels,
    testing::Values (LevelCase{"Defaults", {}, {}, false, 64, 64, 0, 0, 127},
                     LevelCase{"PanRight", {}, {{pan, 250}}, false, 96, 32, 0, 0, 127},
                     LevelCase{"FullLeft", {}, {{pan, -600}}, false, 0, 127, 0, 0, 127},
                     LevelCase{"FullRight", {}, {{pan, 500}}, false, 127, 0, 0, 0, 127},
                     // The preset's global reverb shows through a zone reverb of 0.
                     LevelCase{"GlobalReverb", {{reverbEffectsSend, 500}}, {{reverbEffectsSend, 0}}, false, 64, 64, 63,
                               0, 127},
                     LevelCase{"Chorus", {}, {{chorusEffectsSend, 200}}, false, 64, 64, 0, 25, 127},
                     LevelCase{"NegativeSendsInAVoice", {}, {{reverbEffectsSend, -300}, {chorusEffectsSend, -10}}, false,
                               64, 64, 60, 60, 127},
                     LevelCase{"NegativeSendsInAKit", {}, {{reverbEffectsSend, -300}, {chorusEffectsSend, -10}}, true,
                               64, 64, 0, 0, 127},
                     LevelCase{"Attenuation30dB", {}, {{initialAttenuation, 300}}, false, 64, 64, 0, 0, 64}),
    [] (const testing::TestParamInfo<LevelCase>& info) { return std::string (info.param.name); });

// --- Names ---------------------------------------------------------------------------------------

struct StemCase
{
    const char* name;
    // read is the name as found in the bank; stem is the expected file stem, in UTF-8.
    std::string read;
    const char* stem;
};

class ConvertedFileStem : public testing::TestWithParam<StemCase>
{
};

TEST_P (ConvertedFileStem, IsOneHarmlessComponent)
{
    const StemCase& s = GetParam();
    const juce::String stem = convertedFileStem (s.read);
    EXPECT_EQ (stem, juce::String::fromUTF8 (s.stem));
    // Whatever the input, no separator and no ".." may remain.
    EXPECT_FALSE (stem.containsAnyOf ("/\\"));
    EXPECT_FALSE (stem.contains (".."));
    // Whatever it is, the file stays directly inside its folder.
    hvtest::TempDir dir;
    EXPECT_EQ (dir.file().getChildFile (stem + ".voi").getParentDirectory(), dir.file());
}

// Slashes, backslashes, reserved and control characters become '_', and so do all six leading
// characters of "../../". ".." alone and "" give "_". Surrounding blanks and trailing dots are
// dropped. Device names such as CON and lpt1, in either case and with or without an extension, get
// a leading '_', while CONSOLE and non-ASCII letters stay as they are.
INSTANTIATE_TEST_SUITE_P (
    Names, ConvertedFileStem,
    testing::Values (StemCase{"Plain", "Grand Piano", "Grand Piano"},
                     StemCase{"Separators", "a/b\\c", "a_b_c"},
                     StemCase{"WayUp", "../../etc/passwd", "______etc_passwd"},
                     StemCase{"DotsOnly", "..", "_"},
                     StemCase{"Empty", "", "_"},
                     StemCase{"Blanks", "  Lead  ", "Lead"},
                     StemCase{"TrailingDots", "Strings...", "Strings"},
                     StemCase{"ControlCharacters", "Tab\there\x01\x7F", "Tab_here__"},
                     StemCase{"Reserved", "What?*<>|\":", "What_______"},
                     StemCase{"DriveLetter", "C:\\x", "C__x"},
                     StemCase{"Device", "CON", "_CON"},
                     StemCase{"DeviceWithExtension", "lpt1.x", "_lpt1.x"},
                     StemCase{"NotADevice", "CONSOLE", "CONSOLE"},
                     StemCase{"Accents", "Cor\xC3\xA9", "Cor\xC3\xA9"}),
    [] (const testing::TestParamInfo<StemCase>& info) { return std::string (info.param.name); });

TEST (SoundFontConversion, SameOrUnsafeNamesGetFilesOfTheirOwnInsideTheFolder)
{
    Bank b;
    b.samples = {{"S", ramp (20, 1), 0, 0}};
    // Names that clash once made safe, one that differs only in case, a device name, an empty name
    // and a repeat of a_b.
    const std::vector<std::string> names = {"../../evil", "a/b", "a_b", "A_B", "CON", "", "a_b"};
    for (size_t i = 0; i < names.size(); ++i)
    {
        b.instruments.push_back ({names[i], {{{{sampleID, 0}}}}});
        // Each instrument gets its own preset, programs 0 to 6 of bank 0, all named P.
        b.presets.push_back ({"P", uint16_t (i), 0, {{{{instrument, int16_t (i)}}}}});
    }
    Conversion c;
    convertBytes (c, build (b));
    ASSERT_TRUE (c.report.succeeded());

    // Keys are the names as read, made unique: the empty instrument falls back to its preset's
    // name P, and the second a_b becomes key a_b(1). File stems count up past every stem already
    // used, ignoring case, which gives a_b(1).voi, A_B(2).voi and a_b(3).voi.
    const ConvertedFileList expected = {
        {"../../evil", "______evil.voi"}, {"a/b", "a_b.voi"},  {"a_b", "a_b(1).voi"}, {"A_B", "A_B(2).voi"},
        {"CON", "_CON.voi"},             {"P", "P.voi"},      {"a_b(1)", "a_b(3).voi"}};
    const juce::File folder = c.output.getChildFile ("bank").getChildFile ("voi");
    ASSERT_EQ (c.voices().size(), expected.size());
    for (const auto& [name, file] : expected)
    {
        ASSERT_EQ (c.voices().count (name), 1u) << name;
        EXPECT_EQ (c.voices().at (name), folder.getChildFile (file).getFullPathName()) << name;
        EXPECT_NE (readVoice (c.voices().at (name)), nullptr) << name;
    }
    // Only these seven files exist below the output folder.
    EXPECT_EQ (filesIn (c.output).size(), expected.size());
}

TEST (SoundFontConversion, UniquePathCountsUpPastWhatExists)
{
    hvtest::TempDir dir;
    const juce::String path = dir.child ("bank").getFullPathName();
    // With nothing at the path, it is returned unchanged.
    EXPECT_EQ (uniquePath (path), path);
    ASSERT_TRUE (dir.child ("bank").createDirectory().wasOk());
    // An existing folder counts as taken, and so does a plain file at bank(1).
    EXPECT_EQ (uniquePath (path), path + "(1)");
    ASSERT_TRUE (dir.child ("bank(1)").replaceWithText ("x"));
    EXPECT_EQ (uniquePath (path), path + "(2)");
}

TEST (SoundFontConversion, UniquePathCountsBeforeTheExtension)
{
    hvtest::TempDir dir;
    const juce::String path = dir.child ("0001 Piano").getFullPathName();
    EXPECT_EQ (uniquePath (path, ".vpi"), path + ".vpi");
    ASSERT_TRUE (dir.child ("0001 Piano.vpi").replaceWithText ("x"));
    // Only the name with the extension counts; a file under the bare stem does not push the
    // counter.
    ASSERT_TRUE (dir.child ("0001 Piano").replaceWithText ("no extension: not in the way"));
    EXPECT_EQ (uniquePath (path, ".vpi"), path + "(1).vpi");
}

TEST (SoundFontConversion, AnExistingFolderOfTheBankNameIsLeftAlone)
{
    Conversion c;
    // An earlier, empty Tail.voi inside an existing My Bank folder.
    const juce::File earlier = c.dir.child ("out").getChildFile ("My Bank").getChildFile ("voi").getChildFile ("Tail.voi");
    ASSERT_TRUE (earlier.create().wasOk());
    // The expected path shows the bank folder is named My Bank, without ".v2.sf2", so this run
    // moves to My Bank(1) and the earlier file keeps its size 0.
    convertBytes (c, build (conversionBank()), "My Bank.v2.sf2");
    ASSERT_TRUE (c.report.succeeded());
    EXPECT_EQ (earlier.getSize(), 0);
    EXPECT_EQ (c.voices().at ("Tail"),
               c.output.getChildFile ("My Bank(1)").getChildFile ("voi").getChildFile ("Tail.voi").getFullPathName());
}

// --- Failures -------------------------------------------------------------------------------------

TEST (SoundFontConversion, FilesThatCannotBeWrittenAreReportedAndNotListed)
{
    hvtest::TempDir dir;
    const Bytes file = build (conversionBank());
    const auto bank = dir.child ("bank.sf2");
    ASSERT_TRUE (bank.replaceWithData (file.data(), file.size()));
    // The output "folder" is a file: no folder can be made below it.
    const auto blocked = dir.child ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));

    ConvertedFileLists lists;
    testing::internal::CaptureStdout();
    const auto report = convertSoundFontToSoundBank (lists, bank.getFullPathName(), blocked.getFullPathName());
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE (report.succeeded());
    // The bank itself was read; only the writing failed.
    EXPECT_GT (report.readResult, 0);
    EXPECT_TRUE (lists.at ("Voi")->empty());
    EXPECT_TRUE (lists.at ("Kit")->empty());
    std::set<std::string> failed;
    for (const auto& f : report.failedFiles)
        failed.insert (f.name);
    // Every file that would have been written is named in failedFiles, with the name it would have
    // had in the lists.
    EXPECT_EQ (failed, (std::set<std::string>{"Piano", "Piano(1)", "Tail", "Kit"}));
}

TEST (SoundFontConversion, AWriterGivenAFolderAsItsFileFailsAndLeavesTheFolder)
{
    hvtest::TempDir dir;
    const auto folder = dir.child ("taken.voi");
    ASSERT_TRUE (folder.getChildFile ("inside").create().wasOk());
    // Both writers get a path that is an existing folder holding a file; each must answer false
    // and leave that file in place.
    QRN_Parameter_R8 block;
    EXPECT_FALSE (writeConvertedVoiceFile (block, VoiceCommonBlock(), folder.getFullPathName()));
    EXPECT_FALSE (writeConvertedKitFile ({}, {}, VoiceCommonBlock(), folder.getFullPathName()));
    EXPECT_TRUE (folder.getChildFile ("inside").existsAsFile());
}

struct DamageCase
{
    const char* name;
    // Alters the bank's bytes after they are built.
    std::function<void (Bytes&)> damage;
};

class DamagedSoundFont : public testing::TestWithParam<DamageCase>
{
};

TEST_P (DamagedSoundFont, FailsCleanlyAndWritesNothing)
{
    Bytes file = build (conversionBank());
    GetParam().damage (file);
    Conversion c;
    convertBytes (c, file);
    // A negative read result, a message, no list entries and not even the bank folder.
    EXPECT_LT (c.report.readResult, 0);
    EXPECT_FALSE (c.report.error.empty());
    EXPECT_FALSE (c.report.succeeded());
    EXPECT_TRUE (c.voices().empty());
    EXPECT_TRUE (c.kits().empty());
    EXPECT_TRUE (filesIn (c.output).empty());
    EXPECT_FALSE (c.output.getChildFile ("bank").exists());
}

// HeaderOnly keeps the 12-byte RIFF header and nothing else, and NotASoundFont overwrites the form
// type at offset 8. SampleEndPastThePool sets the end field, 24 bytes into the first sample
// header, far past the sample data.
INSTANTIATE_TEST_SUITE_P (
    Banks, DamagedSoundFont,
    testing::Values (DamageCase{"Empty", [] (Bytes& f) { f.clear(); }},
                     DamageCase{"HeaderOnly", [] (Bytes& f) { f.resize (12); }},
                     DamageCase{"CutInTheSamples", [] (Bytes& f) { f.resize (findId (f, "smpl") + 100); }},
                     DamageCase{"CutInThePresets", [] (Bytes& f) { f.resize (findId (f, "pdta") + 40); }},
                     DamageCase{"LastByteMissing", [] (Bytes& f) { f.pop_back(); }},
                     DamageCase{"SampleIdPastTheSamples",
                                [] (Bytes& f)
                                {
                                    // The first instrument zone's sampleID names sample 200.
                                    const size_t igen = findId (f, "igen") + 8;
                                    // Generator records are 4 bytes, a two-byte operator then a
                                    // two-byte amount, starting 8 bytes past the chunk id. The
                                    // first record whose operator is sampleID gets amount 200,
                                    // past the bank's six samples.
                                    for (size_t at = igen;; at += 4)
                                        if (f[at] == sampleID && f[at + 1] == 0)
                                        {
                                            set16 (f, at + 2, 200);
                                            break;
                                        }
                                }},
                     DamageCase{"SampleEndPastThePool",
                                [] (Bytes& f) { set32 (f, findId (f, "shdr") + 8 + 24, 0x7FFFFFFF); }},
                     DamageCase{"NotASoundFont", [] (Bytes& f) { std::memcpy (f.data() + 8, "WAVE", 4); }}),
    [] (const testing::TestParamInfo<DamageCase>& info) { return std::string (info.param.name); });

TEST (SoundFontConversion, AMissingBankIsReportedUnreadable)
{
    hvtest::TempDir dir;
    ConvertedFileLists lists;
    const auto report =
        convertSoundFontToSoundBank (lists, dir.child ("none.sf2").getFullPathName(), dir.file().getFullPathName());
    // A file that does not exist is reported as unreadable, and nothing is written.
    EXPECT_EQ (report.readResult, SoundFontReader::unreadable);
    EXPECT_FALSE (report.succeeded());
    EXPECT_TRUE (lists.at ("Voi")->empty());
    EXPECT_TRUE (filesIn (dir.file()).empty());
}

// --- A real bank -----------------------------------------------------------------------------------

TEST (SoundFontConversion, EveryPresetOfTheDebianGeneralMidiBankReadsBack)
{
    // Runs only when this bank file is installed on the system, and is skipped otherwise.
    const juce::File bankFile ("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!bankFile.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";

    hvtest::TempDir dir;
    ConvertedFileLists lists;
    testing::internal::CaptureStdout();
    const auto report = convertSoundFontToSoundBank (lists, bankFile.getFullPathName(), dir.file().getFullPathName());
    SoundFontReader reader;
    // The same bank is read a second time to count what the conversion should have produced.
    ASSERT_GT (reader.read (bankFile.getFullPathName()), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE (report.succeeded()) << report.error << " " << report.failedFiles.size();

    // Every (program, bank) pair of a melodic bank or of bank 128 is one file.
    size_t melodic = 0, drums = 0, zones = 0;
    // Bank 128 counts as a kit, banks below it as voices and higher banks as neither; only melodic
    // regions with a sample count as zones.
    for (int program = 0; program < 128; ++program)
        for (const int bank : reader.banksForProgram (program))
        {
            melodic += bank < 128 ? 1 : 0;
            drums += bank == 128 ? 1 : 0;
            for (const SF_Region* region : reader.regionsFor (program, bank))
                zones += (bank < 128 && region->sample != nullptr) ? 1 : 0;
        }
    // At least 128 melodic presets and one kit are expected from this bank.
    EXPECT_GE (melodic, 128u);
    EXPECT_GE (drums, 1u);
    EXPECT_EQ (lists.at ("Voi")->size(), melodic);
    EXPECT_EQ (lists.at ("Kit")->size(), drums);

    size_t splits = 0;
    for (const auto& [name, path] : *lists.at ("Voi"))
    {
        const auto voice = readVoice (path);
        ASSERT_NE (voice, nullptr) << name;
        const auto records = gatherSplitRecords (*voice->voiceSplits, false);
        EXPECT_FALSE (records.empty()) << name;
        for (const auto& r : records)
        {
            ASSERT_GE (r.sampleIndex, 0) << name;
            // endFrame counts 16-bit frames, so doubled it must fit within the sample's bytes.
            EXPECT_LE (size_t (r.sampleEntry.endFrame.get()) * 2, voice->buffer->getSample (r.sampleIndex)->byteLength)
                << name;
        }
        splits += records.size();
    }
    for (const auto& [name, path] : *lists.at ("Kit"))
    {
        const auto kit = readKit (path);
        ASSERT_NE (kit, nullptr) << name;
        size_t keys = 0;
        // Each kit must have at least one key with a split.
        for (const auto& note : kit->drumNotes)
            keys += note->splits->hasAnySplit() ? 1 : 0;
        EXPECT_GE (keys, 1u) << name;
    }
    // Every melodic zone with a sample is one split; none was left out.
    EXPECT_EQ (report.droppedSplits, 0);
    EXPECT_EQ (splits, zones);
}
} // namespace
