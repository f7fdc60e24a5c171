// The split parameter accessors: stored forms, kept bits, rounding and the
// coupled values, as tables of cases run on a stereo pair.
#include "voice/model/SplitGroup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// A stereo pair of default records; the second record's bytes differ from the
// first's wherever a case looks, so a getter that read the second would fail.
SplitGroup makePair()
{
    SplitGroup split (0, 0);
    // Both records come from setDefaults with sampleIndex -1, so they start byte-for-byte equal; a
    // test that needs record 1 to differ writes it itself, as the byte test does after its setter
    // has run.
    for (int i = 0; i < 2; ++i)
    {
        VoiceSplitRecord record;
        record.setDefaults();
        record.sampleIndex = -1;
        split.records.push_back (record);
    }
    return split;
}

// Returns a raw pointer into one record's element bytes; records[] is indexed without a check, so
// record must be 0 or 1 for a pair from makePair and only 0 after a pop_back.
uint8_t* elementBytes (SplitGroup& split, size_t record) { return split.records[record].parameters.bytes(); }

// --- One byte of the element ------------------------------------------------------

struct ByteCase
{
    // Becomes the gtest parameter name through the lambda that closes the instantiation, so each
    // name must be a distinct identifier.
    const char* name;
    size_t offset;    // element byte
    uint8_t initial;  // in both records before the setter
    std::function<void (SplitGroup&)> set;
    uint8_t stored;   // expected in both records afterwards
    // get returns int so that signed getters compare as signed: originalNote gives -5 where the
    // byte holds 0xFB, and egKeyRate gives -10 where it holds 0xF6.
    std::function<int (const SplitGroup&)> get;
    int got;
};

class ElementByteAccessor : public ::testing::TestWithParam<ByteCase>
{
};

// Seeding both records with initial shows which bits a setter keeps. In AlgTypeKeepsBits5To7 the
// byte starts at 0xFF and setAlgType(3) leaves 0xE3, so bits 5 to 7 (0xE0) survive and the low
// five bits take 3. Checking both records proves the setter reaches every record, not only the
// first.
TEST_P (ElementByteAccessor, WritesEveryRecordAndReadsTheFirst)
{
    const auto& c = GetParam();
    SplitGroup split = makePair();
    elementBytes (split, 0)[c.offset] = c.initial;
    elementBytes (split, 1)[c.offset] = c.initial;
    // Some setters leave the byte alone: SegmentTimeOutsideWritesNothing seeds 0x33 and expects it
    // untouched after segment 5, and segment -1 reads 0. FlfoFadeInInverted stores 27 as 100,
    // which is 127 minus 27, and FadeInOfIndex5IsTheAlfos turns 0 into 0xFF with bit 7 kept.
    c.set (split);
    EXPECT_EQ (elementBytes (split, 0)[c.offset], c.stored);
    EXPECT_EQ (elementBytes (split, 1)[c.offset], c.stored);
    // Several cases read through another accessor than they wrote: byte 109 is both originalNote
    // and transpose, setEnvelopeTime(1, 0xF6) reads back as egKeyRate(1) -10, index 9 for the key
    // rate and index 5 for the fade-in land on the same bytes as index 2, and AlfoOff reads alfoOn
    // × 2 + aegOn so the 1 also proves the aeg bit stayed set.
    EXPECT_EQ (c.get (split), c.got);

    // The getter reads the first record only.
    elementBytes (split, 1)[c.offset] = uint8_t (~c.stored);
    // Because ~stored differs from stored in every bit, a getter that touched record 1 would
    // return something other than got in every case.
    EXPECT_EQ (c.get (split), c.got);
}

// Masked setters keep the bits outside their field: LevelSevenBits stores 200 & 0x7F = 72 over
// 0x80 as 0xC8; VelocityCurveBits0To2 stores 10 & 7 = 2 over 0xF8 as 0xFA; KfsModeBits3To4 keeps 5
// & 3 = 1, shifted to 0x08 over 0xE7, giving 0xEF; PlfoWaveBits1To3 puts 2, shifted to 0x04, over
// 0xF1, giving 0xF5. PegOn uses only bit 0 of its value, so 3 sets it and 2 clears it.
// LfoByte6IsRead runs no setter and expects 0xD5 to read as 0x55, without bit 7.
INSTANTIATE_TEST_SUITE_P (
    SplitGroup, ElementByteAccessor,
    ::testing::Values (
        ByteCase{"AlgTypeKeepsBits5To7", 1, 0xFF, [] (SplitGroup& s) { s.setAlgType (3); }, 0xE3,
                 [] (const SplitGroup& s) { return (int) s.algType(); }, 3},
        ByteCase{"PegOnTakesBit0", 0, 0x00, [] (SplitGroup& s) { s.setPegOn (3); }, 0x01,
                 [] (const SplitGroup& s) { return (int) s.pegOn(); }, 1},
        ByteCase{"PegOffFromAnEvenValue", 0, 0xFF, [] (SplitGroup& s) { s.setPegOn (2); }, 0xFE,
                 [] (const SplitGroup& s) { return (int) s.pegOn(); }, 0},
        ByteCase{"FegOn", 0, 0x00, [] (SplitGroup& s) { s.setFegOn (1); }, 0x02,
                 [] (const SplitGroup& s) { return (int) s.fegOn(); }, 1},
        ByteCase{"FlfoOn", 0, 0x00, [] (SplitGroup& s) { s.setFlfoOn (1); }, 0x20,
                 [] (const SplitGroup& s) { return (int) s.flfoOn(); }, 1},
        ByteCase{"AlfoOff", 0, 0xFF, [] (SplitGroup& s) { s.setAlfoOn (0); }, 0xBF,
                 [] (const SplitGroup& s) { return (int) s.alfoOn() * 2 + (int) s.aegOn(); }, 1},
        ByteCase{"KeyOffSet", 2, 0x01, [] (SplitGroup& s) { s.setKeyOffFlag (true); }, 0x81,
                 [] (const SplitGroup& s) { return (int) s.keyOffFlag(); }, 1},
        ByteCase{"KeyOffCleared", 2, 0xFF, [] (SplitGroup& s) { s.setKeyOffFlag (false); }, 0x7F,
                 [] (const SplitGroup& s) { return (int) s.isKeyOff(); }, 0},
        ByteCase{"NoteOnDelayKeepsItsType", 56, 0x80, [] (SplitGroup& s) { s.setNoteOnDelay (133); }, 0x85,
                 [] (const SplitGroup& s) { return (int) s.noteOnDelay(); }, 5},
        ByteCase{"LevelSevenBits", 57, 0x80, [] (SplitGroup& s) { s.setLevel (200); }, 0xC8,
                 [] (const SplitGroup& s) { return (int) s.level(); }, 72},
        ByteCase{"AlfoDepthWholeByte", 58, 0x00, [] (SplitGroup& s) { s.setAlfoDepth (200); }, 200,
                 [] (const SplitGroup& s) { return (int) s.alfoDepth(); }, 200},
        ByteCase{"VolumeOffset", 59, 0x00, [] (SplitGroup& s) { s.setVolumeOffset (0x90); }, 0x90,
                 [] (const SplitGroup& s) { return (int) s.volumeOffset(); }, 0x90},
        ByteCase{"VelocityCurveBits0To2", 74, 0xFF, [] (SplitGroup& s) { s.setVolumeVelocityCurve (10); }, 0xFA,
                 [] (const SplitGroup& s) { return (int) s.volumeVelocityCurve(); }, 2},
        ByteCase{"KfsModeBits3To4", 74, 0xFF, [] (SplitGroup& s) { s.setVolumeKfsMode (5); }, 0xEF,
                 [] (const SplitGroup& s) { return (int) s.volumeKfsMode(); }, 1},
        ByteCase{"ChorusSendSevenBits", 78, 0x80, [] (SplitGroup& s) { s.setChorusSend (60); }, 0xBC,
                 [] (const SplitGroup& s) { return (int) s.chorusSend(); }, 60},
        ByteCase{"ReverbSend", 79, 0x00, [] (SplitGroup& s) { s.setReverbSend (255); }, 0x7F,
                 [] (const SplitGroup& s) { return (int) s.reverbSend(); }, 127},
        ByteCase{"OriginalNoteSigned", 109, 0x00, [] (SplitGroup& s) { s.setOriginalNote (-5); }, 0xFB,
                 [] (const SplitGroup& s) { return (int) s.originalNote(); }, -5},
        ByteCase{"TransposeIsTheOriginalNote", 109, 0x00, [] (SplitGroup& s) { s.setTranspose (7); }, 7,
                 [] (const SplitGroup& s) { return (int) s.transpose(); }, 7},
        ByteCase{"Cent", 110, 0x00, [] (SplitGroup& s) { s.setCent (0xF0); }, 0xF0,
                 [] (const SplitGroup& s) { return (int) s.cent(); }, 0xF0},
        ByteCase{"PlfoDepth", 111, 0x00, [] (SplitGroup& s) { s.setPitchLfoDepth (99); }, 99,
                 [] (const SplitGroup& s) { return (int) s.plfoDepth(); }, 99},
        ByteCase{"PegDepth", 114, 0x00, [] (SplitGroup& s) { s.setPegDepth (0x81); }, 0x81,
                 [] (const SplitGroup& s) { return (int) s.pegDepth(); }, 0x81},
        ByteCase{"FegDepth", 138, 0x00, [] (SplitGroup& s) { s.setFegDepth (12); }, 12,
                 [] (const SplitGroup& s) { return (int) s.fegDepth(); }, 12},
        ByteCase{"FilterType", 139, 0x00, [] (SplitGroup& s) { s.setFilterType (3); }, 3,
                 [] (const SplitGroup& s) { return (int) s.filterType(); }, 3},
        ByteCase{"FlfoDepth", 140, 0x00, [] (SplitGroup& s) { s.setFlfoDepth (0xC0); }, 0xC0,
                 [] (const SplitGroup& s) { return (int) s.flfoDepth(); }, 0xC0},
        ByteCase{"ShownResonance", 143, 0x00, [] (SplitGroup& s) { s.setResonanceShown (28); }, 100,
                 [] (const SplitGroup& s) { return s.resonanceShown(); }, 28},
        ByteCase{"PegReferNote", 146, 0x80, [] (SplitGroup& s) { s.setEgReferNote (0, 200); }, 0xC8,
                 [] (const SplitGroup& s) { return (int) s.egReferNote (0); }, 72},
        ByteCase{"FegEnvelopeTime", 163, 0x00, [] (SplitGroup& s) { s.setEnvelopeTime (1, 0xF6); }, 0xF6,
                 [] (const SplitGroup& s) { return (int) s.egKeyRate (1); }, -10},
        ByteCase{"AegByAnyOtherIndex", 179, 0x00, [] (SplitGroup& s) { s.setEgKeyRate (9, 4); }, 4,
                 [] (const SplitGroup& s) { return (int) s.envelopeTime (2); }, 4},
        ByteCase{"FegSegmentTimeKeepsBit7", 169, 0x80, [] (SplitGroup& s) { s.setEgTime (1, 2, 200); }, 0xC8,
                 [] (const SplitGroup& s) { return (int) s.egTime (1, 2); }, 72},
        ByteCase{"SegmentTimeOutsideWritesNothing", 189, 0x33, [] (SplitGroup& s) { s.setEgTime (2, 5, 1); }, 0x33,
                 [] (const SplitGroup& s) { return (int) s.egTime (2, -1); }, 0},
        ByteCase{"PlfoWaveBits1To3", 208, 0xFF, [] (SplitGroup& s) { s.setLfoWave (0, 10); }, 0xF5,
                 [] (const SplitGroup& s) { return (int) s.lfoWave (0); }, 2},
        ByteCase{"FlfoSpeed", 217, 0x80, [] (SplitGroup& s) { s.setLfoSpeed (1, 30); }, 0x9E,
                 [] (const SplitGroup& s) { return (int) s.lfoSpeed (1); }, 30},
        ByteCase{"AlfoDelay", 228, 0x80, [] (SplitGroup& s) { s.setLfoDelay (2, 129); }, 0x81,
                 [] (const SplitGroup& s) { return (int) s.lfoDelay (2); }, 1},
        ByteCase{"FlfoFadeInInverted", 223, 0x00, [] (SplitGroup& s) { s.setLfoFadeIn (1, 27); }, 100,
                 [] (const SplitGroup& s) { return (int) s.lfoFadeIn (1); }, 27},
        ByteCase{"FadeInOfIndex5IsTheAlfos", 231, 0x80, [] (SplitGroup& s) { s.setLfoFadeIn (5, 0); }, 0xFF,
                 [] (const SplitGroup& s) { return (int) s.lfoFadeIn (2); }, 0},
        ByteCase{"LfoByte6IsRead", 214, 0xD5, [] (SplitGroup&) {}, 0xD5,
                 [] (const SplitGroup& s) { return (int) s.lfoByte6 (0); }, 0x55}),
    [] (const auto& info) { return std::string (info.param.name); });

// --- Key-follow words and the cutoff (16 bits) --------------------------------------

struct WordCase
{
    const char* name;
    size_t offset;
    uint16_t initial;
    std::function<void (SplitGroup&)> set;
    uint16_t stored;
    std::function<int (const SplitGroup&)> get;
    int got;
};

class ElementWordAccessor : public ::testing::TestWithParam<WordCase>
{
};

// Reads the word through readU16LE, the counterpart of the writeU16LE used to seed it, so seeded
// and stored words compare in the same byte order.
uint16_t wordAt (SplitGroup& split, size_t record, size_t offset)
{
    return readU16LE (elementBytes (split, record) + offset);
}

// Unlike the byte test, record 1 is not altered afterwards, so this checks that both records
// receive the word but not which record the getter reads.
TEST_P (ElementWordAccessor, WritesEveryRecordAndReadsTheFirst)
{
    const auto& c = GetParam();
    SplitGroup split = makePair();
    // Seeding with initial shows which of the 16 bits a setter keeps: setVolumeReferNote(60) turns
    // 0xFFFF into 0xFFBC, the note in bits 0 to 6, and setVolumeSensitivityRaw(5) puts 5 << 7 =
    // 0x0280 beside the kept 0x007F, giving 0x02FF.
    writeU16LE (elementBytes (split, 0) + c.offset, c.initial);
    writeU16LE (elementBytes (split, 1) + c.offset, c.initial);
    c.set (split);
    EXPECT_EQ (wordAt (split, 0, c.offset), c.stored);
    EXPECT_EQ (wordAt (split, 1, c.offset), c.stored);
    EXPECT_EQ (c.get (split), c.got);
}

// The sensitivity sits in bits 7 to 15 as a nine-bit two's-complement value: shown -199 becomes
// raw -255, which is 512 - 255 = 0x101, shifted to 0x8080 beside the kept 0x40; raw -256 gives
// 0x8000 and reads shown -200; shown 100 becomes raw 128, 0x4000; shown 199 becomes 255, 0x7F80.
// FilterReferNote keeps 255 to seven bits, 0x7F.
INSTANTIATE_TEST_SUITE_P (
    SplitGroup, ElementWordAccessor,
    ::testing::Values (
        WordCase{"VolumeReferNoteKeepsSensitivity", 72, 0xFFFF, [] (SplitGroup& s) { s.setVolumeReferNote (60); },
                 0xFFBC, [] (const SplitGroup& s) { return (int) s.volumeReferNote(); }, 60},
        WordCase{"VolumeRawSensitivityKeepsReferNote", 72, 0xFFFF,
                 [] (SplitGroup& s) { s.setVolumeSensitivityRaw (5); }, 0x02FF,
                 [] (const SplitGroup& s) { return s.volumeSensitivityRaw(); }, 5},
        WordCase{"ShownMinus199StoresMinus255", 72, 0x0040, [] (SplitGroup& s) { s.setVolumeSensitivity (-199); },
                 0x8080 | 0x40, [] (const SplitGroup& s) { return s.volumeSensitivity(); }, -199},
        WordCase{"RawMinus256ReadsMinus200", 132, 0x0000, [] (SplitGroup& s) { s.setFilterSensitivityRaw (-256); },
                 0x8000, [] (const SplitGroup& s) { return s.filterSensitivity(); }, -200},
        WordCase{"Shown100Stores128", 104, 0x0040, [] (SplitGroup& s) { s.setPitchSensitivity (100); }, 0x4040,
                 [] (const SplitGroup& s) { return s.pitchSensitivityRaw(); }, 128},
        WordCase{"Shown199Stores255", 132, 0x0000, [] (SplitGroup& s) { s.setFilterSensitivity (199); }, 0x7F80,
                 [] (const SplitGroup& s) { return s.filterSensitivity(); }, 199},
        WordCase{"PitchReferNote", 104, 0x4000, [] (SplitGroup& s) { s.setPitchReferNote (64); }, 0x4040,
                 [] (const SplitGroup& s) { return (int) s.pitchReferNote(); }, 64},
        WordCase{"FilterReferNote", 132, 0x0000, [] (SplitGroup& s) { s.setFilterReferNote (255); }, 0x007F,
                 [] (const SplitGroup& s) { return (int) s.filterReferNote(); }, 127}),
    [] (const auto& info) { return std::string (info.param.name); });

// --- Shown sensitivities ------------------------------------------------------------

struct SensitivityCase
{
    // raw is the stored sensitivity and shown the value it converts to.
    int raw;
    int shown;
};

class SensitivityRounding : public ::testing::TestWithParam<SensitivityCase>
{
};

TEST_P (SensitivityRounding, RawToShown) { EXPECT_EQ (sensitivityRawToShown (GetParam().raw), GetParam().shown); }

// Every pair matches raw × 200 / 256 rounded to the nearest whole number: 3 gives 2.34 and so 2, 2
// gives 1.56 and so 2, 255 gives 199.2 and so 199, -64 gives exactly -50, and -256 gives -200.
INSTANTIATE_TEST_SUITE_P (SplitGroup, SensitivityRounding,
                          ::testing::Values (SensitivityCase{-256, -200}, SensitivityCase{-255, -199},
                                             SensitivityCase{-64, -50}, SensitivityCase{-1, -1},
                                             SensitivityCase{0, 0}, SensitivityCase{1, 1},
                                             SensitivityCase{2, 2}, SensitivityCase{3, 2},
                                             SensitivityCase{128, 100}, SensitivityCase{255, 199}));

// Walks every shown value from -199 to 199 and requires its raw form to stay within -255..255 and
// to convert back unchanged, so the shown-to-raw conversion must undo the rounding exactly.
TEST (SplitGroup, EveryShownSensitivitySurvivesTheStoredForm)
{
    for (int shown = -199; shown <= 199; ++shown)
    {
        const int raw = sensitivityShownToRaw (shown);
        EXPECT_GE (raw, -255);
        EXPECT_LE (raw, 255);
        EXPECT_EQ (sensitivityRawToShown (raw), shown) << shown;
    }
    // Spot values: 50 × 256 / 200 is exactly 64, and -199 maps to -255 rather than -256.
    EXPECT_EQ (sensitivityShownToRaw (-199), -255);
    EXPECT_EQ (sensitivityShownToRaw (-1), -1);
    EXPECT_EQ (sensitivityShownToRaw (50), 64);
}

// --- Pan ------------------------------------------------------------------------------

struct PanCase
{
    const char* name;
    // When false the second record is popped before setPan, leaving a single-record split;
    // secondRight and secondLeft are then not checked.
    bool pair;
    int pan;
    int firstRight, firstLeft, secondRight, secondLeft;
    int read;
};

class PanAccessor : public ::testing::TestWithParam<PanCase>
{
};

TEST_P (PanAccessor, SetsTheLevelsAndReadsBack)
{
    const auto& c = GetParam();
    SplitGroup split = makePair();
    if (!c.pair)
        split.records.pop_back();
    for (auto& r : split.records)
    {
        // Both pan bytes start at 0x80 | 33 so the checks can require bit 7 to survive while only
        // the low seven bits change.
        r.parameters.amplitude[0].panRight = 0x80 | 33;
        r.parameters.amplitude[0].panLeft = 0x80 | 33;
    }
    split.setPan (c.pan);
    const auto& a = split.records[0].parameters.amplitude[0];
    EXPECT_EQ (a.panRight, 0x80 | c.firstRight);
    EXPECT_EQ (a.panLeft, 0x80 | c.firstLeft);
    if (c.pair)
    {
        const auto& b = split.records[1].parameters.amplitude[0];
        EXPECT_EQ (b.panRight, 0x80 | c.secondRight);
        EXPECT_EQ (b.panLeft, 0x80 | c.secondLeft);
    }
    // read can differ from pan where the value given is beyond the range, as in MonoBeyondLimits,
    // which sets 100 and reads 64.
    EXPECT_EQ (split.pan(), c.read);
}

// The mono cases match right = 64 + pan and left = 64 - pan, each held to 0..127: 0 gives 64 and
// 64, -64 gives 0 and 127, 63 gives 127 and 1, and 100 gives 127 and 0. A pair puts one level on
// each record: PairRight20 gives record 0 right 84 (64 + 20) and record 1 left 44 (64 - 20),
// zeroing the other sides, and reads 20 although record 0 alone has left 0.
INSTANTIATE_TEST_SUITE_P (SplitGroup, PanAccessor,
                          ::testing::Values (PanCase{"PairRight20", true, 20, 84, 0, 0, 44, 20},
                                             PanCase{"PairCentre", true, 0, 64, 0, 0, 64, 0},
                                             PanCase{"MonoCentre", false, 0, 64, 64, 0, 0, 0},
                                             PanCase{"MonoFullLeft", false, -64, 0, 127, 0, 0, -64},
                                             PanCase{"MonoRight63", false, 63, 127, 1, 0, 0, 63},
                                             PanCase{"MonoRightOnly", false, 64, 127, 0, 0, 0, 64},
                                             PanCase{"MonoBeyondLimits", false, 100, 127, 0, 0, 0, 64}),
                          [] (const auto& info) { return std::string (info.param.name); });

// A mono pan reads round(128 × right / (right + left)) - 64 from the low seven bits, and 0 when
// both are 0; the 0x80 on the left shows bit 7 is not counted as level.
TEST (SplitGroup, PanReadsRoundedAndZeroWithoutLevels)
{
    SplitGroup split = makePair();
    split.records.pop_back();
    auto& a = split.records[0].parameters.amplitude[0];
    a.panRight = 0;
    a.panLeft = 0x80;
    EXPECT_EQ (split.pan(), 0);
    a.panRight = 1;
    a.panLeft = 2; // 128 / 3 = 42.67 -> 43
    EXPECT_EQ (split.pan(), 43 - 64);
    a.panRight = 3;
    a.panLeft = 5; // exactly 48
    EXPECT_EQ (split.pan(), 48 - 64);
}

// --- Cutoff and resonance limit each other --------------------------------------------

struct FilterCase
{
    const char* name;
    uint16_t cutoffWord;
    uint8_t resonance;
    std::function<void (SplitGroup&)> change;
    uint16_t cutoffAfter;
    uint8_t resonanceAfter;
};

class CutoffAndResonance : public ::testing::TestWithParam<FilterCase>
{
};

// Every record gets the same cutoff word and resonance, and afterwards bits 8 to 14 of the cutoff
// plus the resonance must stay at most 255 in each; bit 15 and the low byte of the cutoff take no
// part.
TEST_P (CutoffAndResonance, StayWithin255)
{
    const auto& c = GetParam();
    SplitGroup split = makePair();
    for (auto& r : split.records)
    {
        r.parameters.filter.cutoff.set (c.cutoffWord);
        r.parameters.filter.resonance = c.resonance;
    }
    c.change (split);
    for (auto& r : split.records)
    {
        EXPECT_EQ (r.parameters.filter.cutoff.get(), c.cutoffAfter);
        EXPECT_EQ (r.parameters.filter.resonance, c.resonanceAfter);
        EXPECT_LE (((c.cutoffAfter >> 8) & 0x7F) + c.resonanceAfter, 255);
    }
}

// A resonance write is lowered to fit: with cutoff 0x2000 bits 8 to 14 hold 32, so 250 becomes 255
// - 32 = 223, and 0x8100 counts only 1, giving 254. A cutoff write moves instead: with resonance
// 200 a request of 0x7FFF ends at 55 × 256. With resonance 128, 385 is 129 above 256 and 127 below
// 512, so 512 wins; 384 is 128 from each and 256 is taken. A request of -1 ends as 0x7FFF.
INSTANTIATE_TEST_SUITE_P (
    SplitGroup, CutoffAndResonance,
    ::testing::Values (
        FilterCase{"RawResonanceLowered", 0x2000, 0, [] (SplitGroup& s) { s.setResonanceRaw (250); }, 0x2000, 223},
        FilterCase{"ResonanceIsTheRawWrite", 0x2000, 0, [] (SplitGroup& s) { s.setResonance (250); }, 0x2000, 223},
        FilterCase{"ResonanceFitsBeside7FFF", 0x7FFF, 0, [] (SplitGroup& s) { s.setResonanceRaw (128); }, 0x7FFF, 128},
        FilterCase{"CutoffBit15DoesNotCount", 0x8100, 0, [] (SplitGroup& s) { s.setResonanceRaw (255); }, 0x8100, 254},
        FilterCase{"CutoffWalksBackBelowResonance200", 0x0000, 200,
                   [] (SplitGroup& s) { s.setFilterCutoff (0x7FFF); }, 55 * 256, 200},
        FilterCase{"CutoffTakesTheNearerItem", 0x0000, 128, [] (SplitGroup& s) { s.setFilterCutoff (385); }, 512, 128},
        FilterCase{"CutoffTieTakesTheEarlierItem", 0x0000, 128, [] (SplitGroup& s) { s.setFilterCutoff (384); },
                   256, 128},
        FilterCase{"CutoffKeepsBit15", 0x8000, 128, [] (SplitGroup& s) { s.setFilterCutoff (512); }, 0x8200, 128},
        FilterCase{"CutoffIsUnsigned16Bit", 0x0000, 128, [] (SplitGroup& s) { s.setFilterCutoff (-1); }, 0x7FFF,
                   128}),
    [] (const auto& info) { return std::string (info.param.name); });

// filterCutoff drops bit 15, so 0x8203 reads 0x0203.
TEST (SplitGroup, CutoffReadsFifteenBits)
{
    SplitGroup split = makePair();
    split.records[0].parameters.filter.cutoff.set (0x8203);
    EXPECT_EQ (split.filterCutoff(), 0x0203);
}

// --- Envelope levels ---------------------------------------------------------------------

struct LevelCase
{
    const char* name;
    int index;
    int segment;
    int value;
    bool keyOff;
    uint8_t stored; // in byte 4 + 2 x segment of the envelope (segment 0..4)
};

class EnvelopeLevel : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (EnvelopeLevel, IsLimitedByItsEnvelope)
{
    const auto& c = GetParam();
    SplitGroup split = makePair();
    // The key-off flag is set before the level because the AEG sustain segment stores 0 when it is
    // on.
    split.setKeyOffFlag (c.keyOff);
    split.setEgLevel (c.index, c.segment, c.value);
    for (const auto& r : split.records)
        EXPECT_EQ (envelopeBlockAt (r.parameters, c.index).segments[c.segment].level, c.stored);
    // egLevel is compared with the unsigned stored byte, so for PegNegative it must yield 156,
    // which is uint8_t(-100), rather than -100.
    EXPECT_EQ (split.egLevel (c.index, c.segment), c.stored);
}

// AEG levels are read as signed bytes and never stored below 0: -5 becomes 0, and 200 as a signed
// byte is -56, so also 0. Its release segment 4 stores 0 whatever is given, its sustain segment 3
// stores 0 with key-off set, and index 7 writes the AEG block too. The PEG keeps negative values
// such as -100.
INSTANTIATE_TEST_SUITE_P (SplitGroup, EnvelopeLevel,
                          ::testing::Values (LevelCase{"AegReleaseAlways0", 2, 4, 90, false, 0},
                                             LevelCase{"PegNegative", 0, 2, -100, false, uint8_t (-100)},
                                             LevelCase{"FegFullByte", 1, 0, 127, false, 127},
                                             LevelCase{"AegNotBelow0", 2, 1, -5, false, 0},
                                             LevelCase{"AegValueIsASignedByte", 2, 1, 200, false, 0},
                                             LevelCase{"AegSustain", 2, 3, 90, false, 90},
                                             LevelCase{"AegSustainWithKeyOff", 2, 3, 90, true, 0},
                                             LevelCase{"AnyOtherIndexIsTheAeg", 7, 2, 50, false, 50}),
                          [] (const auto& info) { return std::string (info.param.name); });

// Segments 5 and -1 fall outside 0..4, so both writes are dropped and the whole parameter block
// still compares equal to its copy; reading segment 5 gives 0.
TEST (SplitGroup, EnvelopeLevelOutsideTheSegmentsWritesNothing)
{
    SplitGroup split = makePair();
    const auto before = split.records[0].parameters;
    split.setEgLevel (2, 5, 10);
    split.setEgLevel (0, -1, 10);
    EXPECT_EQ (split.records[0].parameters, before);
    EXPECT_EQ (split.egLevel (2, 5), 0);
}

// --- Envelope reset ------------------------------------------------------------------------

struct ResetCase
{
    const char* name;
    int index;
    bool drum;
    bool keyOff;
    // bytes is the whole 16-byte envelope block expected after the reset.
    std::array<uint8_t, 16> bytes;
};

class EnvelopeReset : public ::testing::TestWithParam<ResetCase>
{
};

TEST_P (EnvelopeReset, WritesTheDefaultShape)
{
    const auto& c = GetParam();
    SplitGroup split = makePair();
    split.setKeyOffFlag (c.keyOff);
    for (auto& r : split.records)
        std::memset (&envelopeBlockAt (r.parameters, c.index), 0x55, 16);
    split.resetEnvelope (c.drum, c.index);
    for (const auto& r : split.records)
        EXPECT_EQ (std::memcmp (&envelopeBlockAt (r.parameters, c.index), c.bytes.data(), 16), 0);
}

// The drum table serves both drum AEG cases, so the key-off flag changes only the non-drum AEG
// form, and the FEG with drum and key-off set still gets the same table as the PEG.
constexpr std::array<uint8_t, 16> pitchShape = {0x00, 0x1F, 0x3C, 0x00, 0x00, 0x80, 0x00, 0xC0,
                                                0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00};
constexpr std::array<uint8_t, 16> ampShape = {0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80,
                                              0x7F, 0x40, 0x7F, 0x40, 0x00, 0x0A, 0x00, 0x00};
constexpr std::array<uint8_t, 16> ampShapeKeyOff = {0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80,
                                                    0x7F, 0x40, 0x00, 0x40, 0x00, 0x0A, 0x00, 0x00};
constexpr std::array<uint8_t, 16> drumShape = {0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80,
                                               0x7F, 0x28, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00};

INSTANTIATE_TEST_SUITE_P (SplitGroup, EnvelopeReset,
                          ::testing::Values (ResetCase{"Peg", 0, false, false, pitchShape},
                                             ResetCase{"FegDrumFormIsTheSame", 1, true, true, pitchShape},
                                             ResetCase{"Aeg", 2, false, false, ampShape},
                                             ResetCase{"AegKeyOff", 2, false, true, ampShapeKeyOff},
                                             ResetCase{"AegDrum", 2, true, false, drumShape},
                                             ResetCase{"AegDrumKeyOff", 2, true, true, drumShape}),
                          [] (const auto& info) { return std::string (info.param.name); });

// --- Key and velocity range ------------------------------------------------------------------

TEST (SplitGroup, LowKeyAndVelocityAreStoredOneBelow)
{
    SplitGroup split = makePair();
    for (auto& r : split.records)
    {
        r.head.keyLow = 0x80;
        r.head.keyHigh = 0x80;
    }
    // The low key is stored one below the value given while bit 7 of the byte is kept: 40 is
    // stored as 39, which is 0x80 | 39.
    split.setKeyLow (40);
    EXPECT_EQ (split.keyLow(), 40);
    EXPECT_EQ (split.keyLowRaw(), 39);
    for (const auto& r : split.records)
        EXPECT_EQ (r.head.keyLow, 0x80 | 39) << "the Repeat flag is kept";

    // setKeyHigh keeps seven bits, 200 & 0x7F = 72, and leaves bit 7 of record 1's byte set;
    // setKeyHighRaw writes 100 with no offset, and the high key reads it unchanged.
    split.setKeyHigh (200);
    EXPECT_EQ (split.keyHigh(), 72);
    EXPECT_EQ (split.records[1].head.keyHigh, 0x80 | 72) << "lastRecord is kept";
    split.setKeyHighRaw (100);
    EXPECT_EQ (split.keyHigh(), 100);

    // The low velocity is also stored one below: 1 becomes raw 0 and raw 63 reads as 64; the high
    // velocity has no offset and reaches record 1 as well.
    split.setVelocityLow (1);
    EXPECT_EQ (split.velocityLowRaw(), 0);
    EXPECT_EQ (split.velocityLow(), 1);
    split.setVelocityLowRaw (63);
    EXPECT_EQ (split.velocityLow(), 64);
    split.setVelocityHigh (100);
    EXPECT_EQ (split.velocityHigh(), 100);
    EXPECT_EQ (split.records[1].head.velocityHigh, 100);
}

// --- Sample name -------------------------------------------------------------------------------

TEST (SplitGroup, SampleNamesFillAtMost128Bytes)
{
    // Names are written to every record; a short name is followed by a zero byte, here at index 5.
    SplitGroup split = makePair();
    split.setSampleName ("piano");
    EXPECT_EQ (split.sampleName(), "piano");
    EXPECT_EQ (split.records[1].sampleEntry.getSampleName(), "piano");
    EXPECT_EQ (split.records[1].sampleEntry.sampleName[5], 0);

    // A name longer than 128 bytes is cut to its first 128, filling the field with no zero byte
    // after it.
    const juce::String long130 = juce::String::repeatedString ("x", 130);
    split.setSampleName (long130);
    EXPECT_EQ (split.sampleName(), long130.substring (0, 128));
    EXPECT_EQ (split.records[0].sampleEntry.sampleName[127], 'x') << "no terminator";

    // A two-byte character that would pass the end is left out whole.
    const juce::String accented = juce::String::repeatedString ("a", 127) + juce::String::fromUTF8 ("\xC3\xA9");
    split.setSampleName (accented);
    // The 127 single-byte characters fit; the two-byte character would need bytes 127 and 128, so
    // it is dropped and byte 127 is zero.
    EXPECT_EQ (split.sampleName(), juce::String::repeatedString ("a", 127));
    EXPECT_EQ (split.records[0].sampleEntry.sampleName[127], 0);

    // A name made only of multi-byte characters comes back unchanged, so the stored bytes
    // round-trip through UTF-8.
    split.setSampleName (juce::String::fromUTF8 ("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ (split.sampleName(), juce::String::fromUTF8 ("\xC3\xA9t\xC3\xA9"));
}

// --- Compound operations ---------------------------------------------------------------------------

TEST (SplitGroup, StandardAndFixedPitch)
{
    // setStandardPitch sets the raw pitch sensitivity to 128, shown 100, whatever refer note was
    // there; setFixedPitch then makes the split fixed and not standard.
    SplitGroup split = makePair();
    split.setPitchReferNote (10);
    split.setStandardPitch();
    EXPECT_TRUE (split.isStandardPitch());
    EXPECT_FALSE (split.isFixedPitch());
    EXPECT_EQ (split.pitchSensitivityRaw(), 128);
    split.setFixedPitch();
    EXPECT_TRUE (split.isFixedPitch());
    EXPECT_FALSE (split.isStandardPitch());
    // Changing only the refer note to 60 ends the fixed state, so isFixedPitch checks the refer
    // note and not only the sensitivity.
    split.setPitchReferNote (60);
    EXPECT_FALSE (split.isFixedPitch());
}

TEST (SplitGroup, DefaultLevelAndPanAndBothFullVelocityBytes)
{
    SplitGroup split = makePair();
    split.setLevel (5);
    split.setPan (-30);
    // setDefaultLevelAndPan restores level 100 in every record and a centred pan after the earlier
    // level 5 and pan -30.
    split.setDefaultLevelAndPan();
    EXPECT_EQ (split.level(), 100);
    EXPECT_EQ (split.records[1].parameters.amplitude[0].level & 0x7F, 100);
    EXPECT_EQ (split.pan(), 0);

    // setBasicToggle writes its value to bytes 75 and 99 of every record, and fullVelocity reads
    // it back.
    split.setBasicToggle (127);
    for (const auto& r : split.records)
    {
        EXPECT_EQ (r.parameters.bytes()[75], 127);
        EXPECT_EQ (r.parameters.bytes()[99], 127);
    }
    EXPECT_EQ (split.fullVelocity(), 127);
}

TEST (SplitGroup, RenumberingGivesElementNumbersAndBankFlags)
{
    SplitGroup split = makePair();
    split.layer = 3;
    split.fromBank = 1;
    split.renumberRecords();
    // With layer 3 the records get 7 and 8, matching 2 × layer + 1 plus the record's position;
    // fromBank is copied into each record.
    EXPECT_EQ (split.records[0].sampleEntry.elementNumber, 7);
    EXPECT_EQ (split.records[1].sampleEntry.elementNumber, 8);
    EXPECT_EQ (split.records[0].fromBank, 1);
    EXPECT_EQ (split.records[1].fromBank, 1);
}

TEST (SplitGroup, LayersOfASplitSet)
{
    R8iInfoUse splits;
    EXPECT_FALSE (splits.hasAnySplit());
    // An empty set reports no split and -1 for both the first and the last used layer.
    EXPECT_EQ (splits.firstUsedLayer(), -1);
    EXPECT_EQ (splits.lastUsedLayer(), -1);
    splits.layers[4].push_back (std::make_shared<SplitGroup> (4, 0));
    splits.layers[17].push_back (std::make_shared<SplitGroup> (17, 0));
    EXPECT_TRUE (splits.hasAnySplit());
    // firstUsedLayer is also called as a free function on the set; with layers 4 and 17 filled it
    // gives the lowest, 4, and lastUsedLayer the highest, 17.
    EXPECT_EQ (firstUsedLayer (splits), 4);
    EXPECT_EQ (splits.lastUsedLayer(), 17);
    // repeat stays 1 after layers are filled; clearLayers empties them, so hasAnySplit is false
    // again.
    EXPECT_EQ (splits.repeat, 1);
    splits.clearLayers();
    EXPECT_FALSE (splits.hasAnySplit());
}
} // namespace
