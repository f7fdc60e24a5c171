// One split of a sound-bank instrument taken into a voice or a drum key: each
// repair with its warning line, each refusal with its error line (and nothing
// changed), and where the split lands.
#include "voice/model/VoiceManager.h"

#include "voice/model/VoiceModelFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace voicefix;

namespace
{
using Lines = std::vector<std::string>;

// A 64-byte sample at 32000 Hz; bits goes into bitsPerSample, so bankSample (8) gives the 8-bit
// refusal case its sample, and name lets a test pass an over-long name.
std::shared_ptr<QRN_Sample> bankSample (int bits = 16, const std::string& name = "Piano C3")
{
    auto sample = std::make_shared<QRN_Sample>();
    sample->data = sampleBytes (64, 7);
    sample->sampleRate = 32000;
    sample->bitsPerSample = (int16_t) bits;
    sample->setName (name);
    return sample;
}

// A default split on stored keys low..high with a 16-bit sample.
InstrumentSplitRecord bankRecord (int low = 36, int high = 60)
{
    InstrumentSplitRecord r;
    r.setDefaults();
    r.head.keyLow = (uint8_t) low;
    r.head.keyHigh = (uint8_t) (high | 0x80); // the last record of its instrument
    r.setSample (bankSample());
    // Raw wave offsets for start, loop start and end; the first test expects them imported as
    // frames 2, 10 and 30, which is 4, 20 and 60 halved.
    r.setWaveOffsetsRaw (4, 20, 60);
    return r;
}

// One empty import target: a sample buffer, a layer table, and the error and warning lines that
// importBankSplit appends to.
struct Target
{
    VoiceBuffer buffer { 32 };
    R8iInfoUse layers;
    Lines errors, warnings;

    // kitForm selects the drum form of the import; false imports into a voice.
    bool import (const InstrumentSplitRecord& r, bool kitForm = false)
    {
        return importBankSplit (r, kitForm, buffer, layers, errors, warnings);
    }
    // Expects exactly one split in the given layer and returns that split's first record.
    const VoiceSplitRecord& only (int layer)
    {
        EXPECT_EQ (layers.layers[(size_t) layer].size(), 1u);
        return layers.layers[(size_t) layer].front()->records.front();
    }
};

TEST (BankSplitImport, ADefaultSplitIsTakenAsItStands)
{
    Target t;
    const auto r = bankRecord();
    ASSERT_TRUE (t.import (r));
    EXPECT_TRUE (t.warnings.empty());
    EXPECT_TRUE (t.errors.empty());

    // The bank flag must be set on both the split and its record.
    const auto& split = *t.layers.layers[0].front();
    EXPECT_EQ (split.fromBank, 1);
    EXPECT_EQ (split.layer, 0);
    const auto& record = t.only (0);
    EXPECT_EQ (record.fromBank, 1);
    // Key range and parameters come across unchanged when nothing needs repair.
    EXPECT_EQ (record.head, r.head);
    EXPECT_EQ (record.parameters, r.parameters);
    EXPECT_EQ (record.sampleEntry.getSampleName(), "Piano C3");
    EXPECT_EQ (record.sampleEntry.startFrame.get(), 2u);
    EXPECT_EQ (record.sampleEntry.loopStartFrame.get(), 10u);
    EXPECT_EQ (record.sampleEntry.endFrame.get(), 30u);
    EXPECT_EQ (record.sampleEntry.entryRate.get(), 32000u);
    // Element number 1 for a split on layer 0.
    EXPECT_EQ (record.sampleEntry.elementNumber, 1);
    // The sample's bytes are copied into the buffer, and the buffer entry keeps 16 bits and 32000
    // Hz.
    EXPECT_EQ (t.buffer.copySampleBytes (record.sampleIndex), r.getSample()->data);
    EXPECT_EQ (t.buffer.getSample (record.sampleIndex)->kind, 16u);
    EXPECT_EQ (t.buffer.getSample (record.sampleIndex)->sampleRate, 32000u);
}

// A bank split whose stored range is inverted (key high below key low) is
// taken as it stands, but it counts as ending at its key low: no other split
// is placed where a saved voice would read as overlapping it, and the voice
// saved with them opens again. (Both orders used to share a layer out of key
// order, and the saved voice could not be read.)
TEST (BankSplitImport, AnInvertedRangeKeepsTheSavedVoiceReadable)
{
    loadBuiltInEffects();
    for (const bool invertedFirst : {true, false})
    {
        SCOPED_TRACE (invertedFirst ? "inverted first" : "inverted second");
        VoiceManager voice (false, true, true, nullptr);
        auto& layers = *voice.voiceSplits;
        Lines errors, warnings;
        // A split on key 0 alone goes into layer 0 first.
        ASSERT_TRUE (importBankSplit (bankRecord (0, 0), false, *voice.buffer, layers, errors, warnings));
        // Inverted first: 104..0 counts as 104 and fits layer 0 beside key 0, then 48..127
        // overlaps 104 and goes to layer 1. Inverted second: 48..127 fits layer 0, then 104
        // overlaps it and goes to layer 1. Either way layer 0 holds two splits and layer 1 holds
        // one.
        for (const auto& r : invertedFirst ? std::vector {bankRecord (104, 0), bankRecord (48, 127)}
                                           : std::vector {bankRecord (48, 127), bankRecord (104, 0)})
            ASSERT_TRUE (importBankSplit (r, false, *voice.buffer, layers, errors, warnings));
        EXPECT_EQ (layers.layers[0].size(), 2u);
        EXPECT_EQ (layers.layers[1].size(), 1u);

        // The voice is saved to bytes and read into a fresh voice; readOk means the saved layers
        // parse again.
        const Bytes file = voice.serialize();
        VoiceManager copy (false, true, true, nullptr);
        EXPECT_EQ (copy.readVpiFromBytes (file.data(), file.size(), true, false), VoiceManager::readOk);
    }
}

// One repair case: damage breaks the default record's parameters, warnings is the exact line list
// in order, and check inspects the imported copy of the parameters.
struct RepairCase
{
    const char* name;
    bool kitForm;
    std::function<void (ElementParameters&)> damage;
    Lines warnings;
    std::function<void (const ElementParameters&)> check;
};

void PrintTo (const RepairCase& c, std::ostream* os) { *os << c.name; }

std::vector<RepairCase> repairCases()
{
    return {
        { "OrganMode", false, [] (ElementParameters& p) { p.organMode = 0x06; }, { "OrganMode fixed" },
          [] (const ElementParameters& p) { EXPECT_EQ (p.organMode, 0x04); } },
        { "EightBitMode", false, [] (ElementParameters& p) { p.sampleFlags |= 0x40; }, { "8bit Mode fixed" },
          [] (const ElementParameters& p) { EXPECT_FALSE (p.eightBitMode()); } },
        { "AlgorithmEight", false,
          [] (ElementParameters& p)
          {
              p.setAlgType (8);
              // Bytes 130 and 131 are filled as well, so the check sees the repair rewrite them to
              // 0x00 and 0x80 along with the algorithm.
              p.bytes()[130] = 0xFF;
              p.bytes()[131] = 0xFF;
          },
          { "Alg Type Error! Alg = 8, fixed to 0" },
          [] (const ElementParameters& p)
          {
              EXPECT_EQ (p.algType(), 0);
              EXPECT_EQ (p.bytes()[130], 0x00);
              EXPECT_EQ (p.bytes()[131], 0x80);
          } },
        { "DelayNotOnNote", false, [] (ElementParameters& p) { p.amplitude[0].noteOnDelay = 0x25; },
          { "Delay type must be note on! Delay type and time fixed" },
          [] (const ElementParameters& p) { EXPECT_EQ (p.amplitude[0].noteOnDelay, 0x80); } },
        { "FullVelocityIsOnlyReported", false, [] (ElementParameters& p) { p.amplitude[0].fullVelocity = 100; },
          { "Volume VelocityLevel = 100" },
          [] (const ElementParameters& p) { EXPECT_EQ (p.amplitude[0].fullVelocity, 100); } },
        { "EverySegmentMaskInOrder", false,
          [] (ElementParameters& p)
          {
              // The masks are damaged in FEG, PEG, AEG2, AEG order, yet the lines come out AEG,
              // AEG, PEG, FEG, the second AEG line being aeg2's; 0x1E, 0x00 and 0x0F all end as
              // 0x1F.
              p.feg.segmentMask = 0x1E;
              p.peg.segmentMask = 0x00;
              p.aeg2.segmentMask = 0x0F;
              p.aeg.segmentMask = 0x0F;
          },
          { "AEG seg Error! Fixed", "AEG seg Error! Fixed", "PEG seg Error! Fixed", "FEG seg Error! Fixed" },
          [] (const ElementParameters& p)
          {
              for (const auto* e : { &p.aeg, &p.aeg2, &p.peg, &p.feg })
                  EXPECT_EQ (e->segmentMask, 0x1F);
          } },
        { "KeyRateFlagsAfterTheMasks", false,
          [] (ElementParameters& p)
          {
              // 0x8F has bit 7 set on a short mask, 0x9F has bit 7 on a full mask; the AEG seg
              // line comes before all the KR lines, and each mask ends as 0x1F.
              p.aeg.segmentMask = 0x8F;
              p.peg.segmentMask = 0x9F;
              p.feg.segmentMask = 0x9F;
          },
          { "AEG seg Error! Fixed", "AEG KR Error! Fixed", "PEG KR Error! Fixed", "FEG KR Error! Fixed" },
          [] (const ElementParameters& p)
          {
              EXPECT_EQ (p.aeg.segmentMask, 0x1F);
              EXPECT_EQ (p.peg.segmentMask, 0x1F);
              EXPECT_EQ (p.feg.segmentMask, 0x1F);
          } },
        { "Resonance", false, [] (ElementParameters& p) { p.filter.resonance = 200; }, { "Q = 200, fixed to 128" },
          [] (const ElementParameters& p) { EXPECT_EQ (p.filter.resonance, 128); } },
        { "AlgorithmMaskAndResonanceTogether", false,
          [] (ElementParameters& p)
          {
              // Three faults in one record are reported in the order algorithm, segment mask,
              // resonance, and all three are repaired in the same import.
              p.setAlgType (8);
              p.aeg.segmentMask = 0x0F;
              p.filter.resonance = 200;
          },
          { "Alg Type Error! Alg = 8, fixed to 0", "AEG seg Error! Fixed", "Q = 200, fixed to 128" },
          [] (const ElementParameters& p)
          {
              EXPECT_EQ (p.algType(), 0);
              EXPECT_EQ (p.aeg.segmentMask, 0x1F);
              EXPECT_EQ (p.filter.resonance, 128);
          } },
        { "DrumReleaseTimeFollowsSustain", true,
          [] (ElementParameters& p)
          {
              // In drum form the release time takes the sustain time into its low bits and keeps
              // bit 7: 0x80 | 20 becomes 0x80 | 10.
              p.aeg.segments[EnvelopeBlock::sustain].time = 10;
              p.aeg.segments[EnvelopeBlock::release].time = 0x80 | 20;
          },
          { "AEGBlock1.ReleaseTime Fixed." },
          [] (const ElementParameters& p) { EXPECT_EQ (p.aeg.segments[EnvelopeBlock::release].time, 0x80 | 10); } },
        { "AVoiceKeepsItsReleaseTime", false,
          [] (ElementParameters& p)
          {
              // The same times in a voice give no line, and the release stays 20.
              p.aeg.segments[EnvelopeBlock::sustain].time = 10;
              p.aeg.segments[EnvelopeBlock::release].time = 20;
          },
          {}, [] (const ElementParameters& p) { EXPECT_EQ (p.aeg.segments[EnvelopeBlock::release].time, 20); } },
    };
}

// A fixture with no state of its own, used only to take the repair cases as parameters.
class BankSplitRepair : public ::testing::TestWithParam<RepairCase>
{
};

TEST_P (BankSplitRepair, IsMadeWithItsWarningLines)
{
    const auto c = GetParam();
    auto r = bankRecord();
    if (c.kitForm)
    {
        // A drum split as the defaults leave it, but for the damage below.
        r.parameters.aeg.segments[EnvelopeBlock::release].time = r.parameters.aeg.segments[EnvelopeBlock::sustain].time;
        r.parameters.setKeyOffFlag (false);
    }
    // original is copied after the damage, so the last check shows the import repaired its own
    // copy and left r as it was.
    c.damage (r.parameters);
    const auto original = r;
    Target t;
    ASSERT_TRUE (t.import (r, c.kitForm));
    EXPECT_EQ (t.warnings, c.warnings);
    EXPECT_TRUE (t.errors.empty());
    c.check (t.only (0).parameters);
    EXPECT_EQ (r.parameters, original.parameters) << "the caller's record stays as it was";
}

INSTANTIATE_TEST_SUITE_P (BankSplitImport, BankSplitRepair, ::testing::ValuesIn (repairCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

// setUp may damage the record or fill the target's layers first; warnings are the repairs reported
// before the import gave up.
struct RefusalCase
{
    const char* name;
    bool kitForm;
    std::function<void (InstrumentSplitRecord&, R8iInfoUse&)> setUp;
    Lines errors;
    Lines warnings;
};

void PrintTo (const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Puts one split over keys 0 to 127 in each layer from "from" to "to", both included, leaving
// those layers without room.
void fillLayers (R8iInfoUse& layers, int from, int to)
{
    for (int layer = from; layer <= to; ++layer)
        addSplit (layers, makeSplit (layer, 0, 127, { -1 }));
}

std::vector<RefusalCase> refusalCases()
{
    return {
        { "AlgorithmThree", false, [] (InstrumentSplitRecord& r, R8iInfoUse&) { r.parameters.setAlgType (3); },
          { "Alg Type Error! Alg = 3" }, {} },
        { "AlgorithmFifteenAfterARepair", false,
          [] (InstrumentSplitRecord& r, R8iInfoUse&)
          {
              // The organ mode is repaired with its warning before algorithm 15 refuses the
              // record, so that warning line stays although nothing is imported.
              r.parameters.organMode = 1;
              r.parameters.setAlgType (15);
          },
          { "Alg Type Error! Alg = 15" }, { "OrganMode fixed" } },
        { "NoSample", false, [] (InstrumentSplitRecord& r, R8iInfoUse&) { r.setSample (nullptr); },
          { "Find no wav Split!" }, {} },
        { "EightBitSample", false, [] (InstrumentSplitRecord& r, R8iInfoUse&) { r.setSample (bankSample (8)); },
          { "The sample isn't 16 bit!" }, {} },
        { "KeyOffInADrum", true,
          [] (InstrumentSplitRecord& r, R8iInfoUse&)
          {
              // Release 9 differs from sustain 3, so the release is repaired with a warning first;
              // the key-off flag then refuses the split in drum form.
              r.parameters.aeg.segments[EnvelopeBlock::sustain].time = 3;
              r.parameters.aeg.segments[EnvelopeBlock::release].time = 9;
              r.parameters.setKeyOffFlag (true);
          },
          { "The split should not be used in drums!" }, { "AEGBlock1.ReleaseTime Fixed." } },
        { "NoLayerHasRoom", false, [] (InstrumentSplitRecord&, R8iInfoUse& l) { fillLayers (l, 0, 39); },
          { "Can't insert split! (37~60)" }, {} },
        { "TheTargetLayerHasNoRoom", false,
          [] (InstrumentSplitRecord& r, R8iInfoUse& l)
          {
              // targetLayer 3 names layers[2], as the target-layer test shows, and that layer's
              // 50..70 split overlaps 36..60, so the import finds no room and tries no other
              // layer.
              r.targetLayer = 3;
              addSplit (l, makeSplit (2, 50, 70, { -1 }));
          },
          { "Can't insert split! (37~60)" }, {} },
        { "TargetLayerBeyondTheLimit", false, [] (InstrumentSplitRecord& r, R8iInfoUse&) { r.targetLayer = 41; },
          { "Can't insert split! (37~60)" }, {} },
        { "ADrumUsesTwentyLayers", true,
          [] (InstrumentSplitRecord& r, R8iInfoUse& l)
          {
              // These steps clear the drum repairs and the key-off refusal, so only the twenty
              // filled layers can refuse the split; in drum form the error names 1~127.
              r.parameters.aeg.segments[EnvelopeBlock::release].time = r.parameters.aeg.segments[EnvelopeBlock::sustain].time;
              r.parameters.setKeyOffFlag (false);
              fillLayers (l, 0, 19);
          },
          { "Can't insert split! (1~127)" }, {} },
        { "ADrumTargetBeyondTwenty", true,
          [] (InstrumentSplitRecord& r, R8iInfoUse&)
          {
              r.parameters.aeg.segments[EnvelopeBlock::release].time = r.parameters.aeg.segments[EnvelopeBlock::sustain].time;
              r.parameters.setKeyOffFlag (false);
              // 21 is past the twenty layers a drum uses, as 41 is past the forty layers that
              // NoLayerHasRoom fills.
              r.targetLayer = 21;
          },
          { "Can't insert split! (1~127)" }, {} },
    };
}

class BankSplitRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P (BankSplitRefusal, AddsItsErrorLineAndChangesNothing)
{
    const auto c = GetParam();
    auto r = bankRecord();
    Target t;
    c.setUp (r, t.layers);
    // The layer table copied before the import must compare equal after a refusal, and the buffer
    // must still hold no sample.
    const auto layersBefore = t.layers.layers;
    EXPECT_FALSE (t.import (r, c.kitForm));
    EXPECT_EQ (t.errors, c.errors);
    EXPECT_EQ (t.warnings, c.warnings);
    EXPECT_TRUE (t.layers.layers == layersBefore);
    EXPECT_EQ (t.buffer.getNumSamples(), 0u);
}

INSTANTIATE_TEST_SUITE_P (BankSplitImport, BankSplitRefusal, ::testing::ValuesIn (refusalCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BankSplitImport, ATargetLayerIsUsedAloneAndNeverSpills)
{
    Target t;
    auto r = bankRecord();
    // Target layer 3 lands in layers[2] and gets element number 5.
    r.targetLayer = 3;
    ASSERT_TRUE (t.import (r));
    EXPECT_EQ (t.layers.layers[2].size(), 1u);
    EXPECT_EQ (t.layers.layers[2][0]->layer, 2);
    EXPECT_EQ (t.only (2).sampleEntry.elementNumber, 5);

    // The same range again: layer 2 is taken, the neighbours stay empty.
    EXPECT_FALSE (t.import (r));
    EXPECT_EQ (t.layers.layers[2].size(), 1u);
    for (int layer : { 0, 1, 3 })
        EXPECT_TRUE (t.layers.layers[(size_t) layer].empty());
}

TEST (BankSplitImport, AnyLayerMeansTheFirstWithRoomAtItsPlace)
{
    Target t;
    // Layer 0 holds 30..50, which overlaps 36..60, so layer 0 is passed over; layer 1 holds 0..30
    // and 70..127, leaving a gap that fits.
    addSplit (t.layers, makeSplit (0, 30, 50, { -1 }));
    addSplit (t.layers, makeSplit (1, 0, 30, { -1 }));
    addSplit (t.layers, makeSplit (1, 70, 127, { -1 }));
    ASSERT_TRUE (t.import (bankRecord (36, 60))); // overlaps layer 0's split
    // The new split is placed in key order, at index 1 of layer 1.
    ASSERT_EQ (t.layers.layers[1].size(), 3u);
    EXPECT_EQ (t.layers.layers[1][1]->fromBank, 1) << "between the two splits of layer 1";
    EXPECT_EQ (t.layers.layers[1][1]->keyLowRaw(), 36);
}

TEST (BankSplitImport, ADrumSplitCoversEveryKeyAndSharesItsSample)
{
    Target t;
    auto r = bankRecord (40, 45);
    // Bit 7 is set on key low as well as key high, to show that the drum form keeps it.
    r.head.keyLow |= 0x80;
    r.parameters.aeg.segments[EnvelopeBlock::release].time = r.parameters.aeg.segments[EnvelopeBlock::sustain].time;
    r.parameters.setKeyOffFlag (false);
    ASSERT_TRUE (t.import (r, true));
    // The same record again goes to layer 1 and reuses the sample already in the buffer, so the
    // buffer holds one sample.
    ASSERT_TRUE (t.import (r, true));
    EXPECT_TRUE (t.warnings.empty());
    const auto& first = t.only (0);
    EXPECT_EQ (first.head.keyLow, 0x80) << "bit 7 stays";
    // 40..45 is widened to every key: key low 0x80 keeps only bit 7, and key high becomes 0xFF.
    EXPECT_EQ (first.head.keyHigh, 0xFF);
    EXPECT_EQ (t.only (1).sampleIndex, first.sampleIndex);
    EXPECT_EQ (t.buffer.getNumSamples(), 1u);
    EXPECT_TRUE (isValidDrumNoteSplits (t.layers));
}

TEST (BankSplitImport, TheSampleNameIsCutTo128Bytes)
{
    Target t;
    auto r = bankRecord();
    r.setSample (bankSample (16, std::string (200, 'n')));
    ASSERT_TRUE (t.import (r));
    // Of the 200-character name, the first 128 bytes are kept.
    EXPECT_EQ (t.only (0).sampleEntry.getSampleName(), std::string (128, 'n'));
}
} // namespace
