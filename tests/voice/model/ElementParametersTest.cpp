/*
 * Checks the 240-byte element parameter image: its default bytes against a documented hex dump,
 * its typed field view, the nine-bit key-follow word, the packed body, envelope default shapes and
 * the split records that hold an element. The packed size depends on the block flags, the low five
 * bits of the algorithm byte and the low two bits of organMode. The packing tests fill every byte
 * from a seeded generator, then pack and unpack into a default element. They rebuild the expected
 * image block by block, so each case pins down which byte ranges travel and which keep their
 * defaults. A cut body must give -1 and leave the destination unchanged.
 */
#include "voice/model/ElementParameters.h"
#include "voice/model/QRN_Sample.h"
#include "voice/model/SplitRecords.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace
{
using Bytes = std::vector<uint8_t>;

// The default element image as documented, 16 bytes a row.
const char* const defaultImageRows[] = {
    "14 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 64 80 64 00 00 00 64 00 00",
    "81 7F FF 7F 81 7F FF 80 40 00 00 00 6E 6E 3C 3C", "80 64 00 00 00 64 00 00 81 7F FF 7F 81 7F FF 80",
    "40 00 00 00 6E 6E 3C 3C 40 40 00 00 00 00 00 00", "00 00 00 00 40 40 00 00 00 00 00 00 00 00 00 00",
    "FF 7F 00 00 40 00 00 00 00 00 7F 00 1E 00 00 80", "00 1F 3C 00 7F 80 7F 80 7F 40 7F 40 00 0A 00 00",
    "00 1F 3C 00 7F 80 7F 80 7F 40 7F 40 00 0A 00 00", "00 1F 3C 00 7F 80 7F 80 7F 40 7F 40 00 0A 00 00",
    "00 1F 3C 00 7F 80 7F 80 7F 40 7F 40 00 0A 00 00", "20 1E 00 00 00 7F 7F 7F 20 1E 00 00 00 7F 7F 7F",
    "20 1E 00 00 00 7F 7F 7F 20 1E 00 00 00 7F 7F 7F",
};

// Each row holds sixteen hex pairs, read with std::hex, so fifteen rows give the 240 bytes the
// size check expects.
Bytes documentedDefaultImage()
{
    Bytes b;
    for (const char* row : defaultImageRows)
    {
        std::istringstream in (row);
        unsigned v;
        while (in >> std::hex >> v)
            b.push_back (uint8_t (v));
    }
    return b;
}

ElementParameters defaults()
{
    ElementParameters p;
    p.setDefaults();
    return p;
}

TEST (ElementParameters, DefaultImageByteForByte)
{
    const Bytes expected = documentedDefaultImage();
    ASSERT_EQ (expected.size(), 240u);
    const ElementParameters p = defaults();
    // The fields lie directly on the image that bytes() exposes, so the raw 240 bytes can be
    // compared whole.
    EXPECT_EQ (Bytes (p.bytes(), p.bytes() + 240), expected);
}

TEST (ElementParameters, DefaultImageReadAsFields)
{
    const ElementParameters p = defaults();
    EXPECT_TRUE (p.aegOn());
    EXPECT_TRUE (p.plfoOn());
    // The first image byte, 0x14, is the block-flag byte, and it enables only the AEG and PLFO.
    EXPECT_FALSE (p.pegOn() || p.fegOn() || p.flfoOn() || p.alfoOn());
    EXPECT_EQ (p.algType(), 0);
    EXPECT_EQ (p.sampleFormat(), 0);
    EXPECT_FALSE (p.keyOffFlag());
    for (const AmplitudeBlock& a : p.amplitude)
    {
        EXPECT_EQ (a.noteOnDelay, 0x80);
        EXPECT_EQ (a.level, 100);
        EXPECT_EQ (keyFollowReferNote (a.volumeKeyFollow.get()), 64);
        EXPECT_EQ (keyFollowSensitivity (a.volumeKeyFollow.get()), 0);
        EXPECT_EQ (a.panRight, 110);
        EXPECT_EQ (a.panLeft, 110);
        EXPECT_EQ (a.chorusSend, 60);
        EXPECT_EQ (a.reverbSend, 60);
    }
    for (const PitchBlock& pitch : p.pitch)
    {
        EXPECT_EQ (keyFollowReferNote (pitch.pitchKeyFollow.get()), 64);
        // Refer note 64 with sensitivity 128 is the word 0x4040 that the next test builds with
        // makeKeyFollow.
        EXPECT_EQ (keyFollowSensitivity (pitch.pitchKeyFollow.get()), 128);
        EXPECT_EQ (pitch.originalNote, 0);
    }
    EXPECT_EQ (p.filter.cutoff.get(), 0x7FFF);
    EXPECT_EQ (p.filter.fegDepth, 127);
    EXPECT_EQ (p.filter.flfoDepth, 30);
    EXPECT_EQ (p.filter.resonance, 128);
    for (const EnvelopeBlock* e : {&p.peg, &p.feg, &p.aeg, &p.aeg2})
    {
        EXPECT_EQ (e->segmentMask, 0x1F);
        EXPECT_EQ (e->referNote, 60);
        EXPECT_EQ (e->segments[EnvelopeBlock::attack].time, 0x80);
        EXPECT_EQ (e->segments[EnvelopeBlock::decay].time, 64);
        EXPECT_EQ (e->segments[EnvelopeBlock::release].level, 0);
        EXPECT_EQ (e->segments[EnvelopeBlock::release].time, 10);
    }
    for (const LfoBlock* l : {&p.plfo, &p.flfo, &p.alfo, &p.alfo2})
    {
        EXPECT_EQ (l->waveType, 0x20);
        EXPECT_EQ (l->speed, 30);
        EXPECT_EQ (l->fadeIn, 127);
    }
}

TEST (ElementParameters, KeyFollowNineBitSensitivity)
{
    // 0x4040 equals 128 shifted left by seven plus 64. Sensitivity round-trips over the signed
    // nine-bit range -256..255, and the refer note survives a negative sensitivity.
    EXPECT_EQ (makeKeyFollow (64, 128), 0x4040);
    EXPECT_EQ (keyFollowSensitivity (makeKeyFollow (10, -1)), -1);
    EXPECT_EQ (keyFollowSensitivity (makeKeyFollow (10, -256)), -256);
    EXPECT_EQ (keyFollowSensitivity (makeKeyFollow (10, 255)), 255);
    EXPECT_EQ (keyFollowReferNote (makeKeyFollow (10, -256)), 10);
}

// ---------------------------------------------------------------------------
// Packed form

struct PackCase
{
    const char* what;
    uint8_t blockFlags;
    uint8_t algType;
    uint8_t organMode;
    int32_t size;
};

class ElementPacking : public ::testing::TestWithParam<PackCase>
{
protected:
    // Every byte random (a fixed seed per case), then the case's head bytes.
    static ElementParameters randomElement (const PackCase& c, unsigned seed)
    {
        std::mt19937 random (seed);
        ElementParameters p;
        for (size_t i = 0; i < 240; ++i)
            p.bytes()[i] = uint8_t (random());
        // Only the layout-selecting bits are forced: the whole flag byte, the low five bits of
        // algorithm and the low two bits of organMode. The other bits stay random, which shows
        // they change nothing.
        p.blockFlags = c.blockFlags;
        p.algorithm = uint8_t ((p.algorithm & 0xE0) | c.algType);
        p.organMode = uint8_t ((p.organMode & 0xFC) | c.organMode);
        return p;
    }
};

TEST_P (ElementPacking, PackedSize)
{
    const PackCase c = GetParam();
    ElementParameters p = defaults();
    p.blockFlags = c.blockFlags;
    p.setAlgType (c.algType);
    p.organMode = c.organMode;
    EXPECT_EQ (packedElementSize (p), c.size);
    EXPECT_EQ (c.size % 4, 0);
    // The 0xEE filler shows that nothing is written past the reported size.
    Bytes out (240, 0xEE);
    EXPECT_EQ (packElementParameters (out.data(), p), c.size);
    EXPECT_EQ (out[size_t (c.size)], 0xEE); // nothing written past the body
}

TEST_P (ElementPacking, UnpackGivesBackThePackedBlocks)
{
    const PackCase c = GetParam();
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        const ElementParameters source = randomElement (c, seed);
        Bytes packed (240);
        const int32_t size = packElementParameters (packed.data(), source);
        ASSERT_EQ (size, c.size);

        // Unpacking into defaults makes any block that is not in the body show up as default
        // bytes.
        ElementParameters back = defaults();
        ASSERT_EQ (unpackElementParameters (packed.data(), size_t (size), back), size) << "seed " << seed;

        // Packed blocks come back as they were; the others keep the default.
        ElementParameters expected = defaults();
        // The four head bytes always travel.
        std::memcpy (expected.bytes(), source.bytes(), 4);
        const auto copyBlock = [&] (size_t offset, size_t length)
        { std::memcpy (expected.bytes() + offset, source.bytes() + offset, length); };
        // Types 14 and 15 are dual: they drop the 20-byte block at 36, double the block at 56 to
        // 48 bytes and add 12 bytes at 116. Types 9..12 double the blocks selected by flags 0x04
        // and 0x40.
        const bool dual = c.algType == 14 || c.algType == 15;
        const bool second = c.algType >= 9 && c.algType <= 12;
        // The order of these copies is irrelevant, since the ranges never overlap.
        if (c.organMode & 3)
            copyBlock (4, 32);
        if (!dual)
            copyBlock (36, 20);
        copyBlock (56, dual ? 48 : 24);
        copyBlock (104, 12);
        if (dual)
            copyBlock (116, 12);
        copyBlock (128, 16);
        if (c.blockFlags & 0x01)
            copyBlock (144, 16);
        if (c.blockFlags & 0x02)
            copyBlock (160, 16);
        if (c.blockFlags & 0x04)
            copyBlock (176, second ? 32 : 16);
        if (c.blockFlags & 0x10)
            copyBlock (208, 8);
        if (c.blockFlags & 0x20)
            copyBlock (216, 8);
        if (c.blockFlags & 0x40)
            copyBlock (224, second ? 16 : 8);
        EXPECT_EQ (Bytes (back.bytes(), back.bytes() + 240), Bytes (expected.bytes(), expected.bytes() + 240))
            << c.what << ", seed " << seed;

        // Packing what came back gives the same body.
        Bytes again (240);
        // Repacking what came back must give the same body, byte for byte.
        ASSERT_EQ (packElementParameters (again.data(), back), size);
        EXPECT_EQ (again, packed);
    }
}

// A body cut anywhere is refused and leaves the destination as it was.
TEST_P (ElementPacking, ShortBodyIsRefused)
{
    const PackCase c = GetParam();
    const ElementParameters source = randomElement (c, 99);
    Bytes packed (240);
    const int32_t size = packElementParameters (packed.data(), source);
    for (int32_t n = 0; n < size; ++n)
    {
        Bytes cut (packed.begin(), packed.begin() + n); // exactly n bytes on the heap
        ElementParameters back = defaults();
        EXPECT_EQ (unpackElementParameters (cut.data(), cut.size(), back), -1) << n;
        // A refused body must not have written even a partial block.
        EXPECT_EQ (back, defaults()) << n;
    }
}

// Default: 4 + 20 + 24 + 12 + 16 = 76 fixed bytes, plus 16 for flag 0x04 and 8 for flag 0x10,
// gives 100. Flags 0x08 and 0x80 add nothing, as the 0x88 case shows. Dual with every block gives
// 4 + 48 + 12 + 12 + 16 + 3 * 16 + 3 * 8 = 164, and organ mode adds 32 for 196.
INSTANTIATE_TEST_SUITE_P (
    Table, ElementPacking,
    ::testing::Values (PackCase{"default", 0x14, 0, 0, 100}, PackCase{"nothing enabled", 0x00, 0, 0, 76},
                       PackCase{"carried flag bits select nothing", 0x88, 0, 0, 76},
                       PackCase{"dual, every block", 0x77, 14, 0, 164},
                       PackCase{"dual, organ", 0x77, 15, 1, 196},
                       PackCase{"second AEG and ALFO", 0x44, 10, 0, 124},
                       PackCase{"algType 9, every block", 0x77, 9, 2, 4 + 32 + 20 + 24 + 12 + 16 + 64 + 32},
                       PackCase{"algType 12, envelopes only", 0x07, 12, 0,
                                4 + 20 + 24 + 12 + 16 + 16 + 16 + 32},
                       PackCase{"algType 13, every block", 0x77, 13, 3, 4 + 32 + 20 + 24 + 12 + 16 + 48 + 24},
                       PackCase{"LFOs only", 0x70, 2, 0, 76 + 24}));

TEST (ElementPacking, SampleOffsetMakesWaveAddressesAbsolute)
{
    ElementParameters p = defaults();
    p.waveAddress.startOffset.set (10);
    p.waveAddress.loopOffset.set (200);
    p.waveAddress.endOffset.set (300);
    auto sample = std::make_shared<QRN_Sample>();
    sample->dataOffset = 4096;

    Bytes packed (240);
    // The sample's dataOffset of 4096 is added on packing: 10 becomes 4106, 200 becomes 4296 and
    // 300 becomes 4396.
    packElementParameters (packed.data(), p, sample);
    ElementParameters back = defaults();
    unpackElementParameters (packed.data(), packed.size(), back);
    EXPECT_EQ (back.waveAddress.startOffset.get(), 4106u);
    EXPECT_EQ (back.waveAddress.loopOffset.get(), 4296u);
    EXPECT_EQ (back.waveAddress.endOffset.get(), 4396u);
    // The source record keeps its relative offsets.
    EXPECT_EQ (p.waveAddress.startOffset.get(), 10u);
}

TEST (ElementPacking, AbsentBlockIsLeftUntouched)
{
    ElementParameters source = defaults();
    // With the FEG flag cleared its block is not packed, so unpacking leaves the destination's
    // referNote of 77 as it was.
    source.setFlag (ElementParameters::fegOnBit, false);
    source.feg.referNote = 1;
    Bytes packed (240);
    packElementParameters (packed.data(), source);

    ElementParameters back = defaults();
    back.feg.referNote = 77;
    unpackElementParameters (packed.data(), packed.size(), back);
    EXPECT_EQ (back.feg.referNote, 77);
}

TEST (ElementParameters, BlocksByIndex)
{
    ElementParameters p = defaults();
    // Indices 0, 1 and 2 give PEG, FEG and AEG, and index 5 also gives the AEG; for LFOs, index 5
    // gives the ALFO.
    EXPECT_EQ (&envelopeBlockAt (p, 0), &p.peg);
    EXPECT_EQ (&envelopeBlockAt (p, 1), &p.feg);
    EXPECT_EQ (&envelopeBlockAt (p, 2), &p.aeg);
    EXPECT_EQ (&envelopeBlockAt (p, 5), &p.aeg);
    EXPECT_EQ (&lfoBlockAt (p, 0), &p.plfo);
    EXPECT_EQ (&lfoBlockAt (p, 1), &p.flfo);
    EXPECT_EQ (&lfoBlockAt (p, 5), &p.alfo);
}

struct EnvelopeCase
{
    int kind;
    bool keepSustain;
    bool percussive;
    Bytes segments; // level, time of the five segments
};

class EnvelopeDefaults : public ::testing::TestWithParam<EnvelopeCase>
{
};

TEST_P (EnvelopeDefaults, Shape)
{
    const EnvelopeCase c = GetParam();
    // Segments are listed as level then time, five in all.
    const EnvelopeBlock e = makeEnvelopeDefaults (c.kind, c.keepSustain, c.percussive);
    EXPECT_EQ (e.segmentMask, 0x1F);
    EXPECT_EQ (e.referNote, 60);
    Bytes got;
    for (const auto& s : e.segments)
    {
        got.push_back (s.level);
        got.push_back (s.time);
    }
    EXPECT_EQ (got, c.segments);
}

INSTANTIATE_TEST_SUITE_P (
    Table, EnvelopeDefaults,
    ::testing::Values (EnvelopeCase{2, true, false, {127, 0x80, 127, 0x80, 127, 64, 127, 64, 0, 10}},
                       EnvelopeCase{2, false, false, {127, 0x80, 127, 0x80, 127, 64, 0, 64, 0, 10}},
                       EnvelopeCase{2, true, true, {127, 0x80, 127, 0x80, 127, 40, 0, 64, 0, 64}},
                       EnvelopeCase{0, false, false, {0, 0x80, 0, 0xC0, 0, 64, 0, 64, 0, 64}},
                       EnvelopeCase{1, true, true, {0, 0x80, 0, 0xC0, 0, 64, 0, 64, 0, 64}}));

// ---------------------------------------------------------------------------
// Records

TEST (SplitRecords, VoiceRecordDefaultsKeepTheSampleIndex)
{
    VoiceSplitRecord r;
    r.sampleIndex = 7;
    r.head.bodyWordOffset.set (99);
    // setDefaults resets the key and velocity range, the sample entry and the parameters, but
    // keeps sampleIndex and the body word offset.
    r.setDefaults();
    EXPECT_EQ (r.sampleIndex, 7);
    EXPECT_EQ (r.head.bodyWordOffset.get(), 99u);
    EXPECT_EQ (r.head.keyLow, 0);
    EXPECT_EQ (r.head.keyHigh, 127);
    EXPECT_EQ (r.head.velocityHigh, 127);
    EXPECT_EQ (r.sampleEntry.getSampleName(), "");
    EXPECT_EQ (r.sampleEntry.entryRate.get(), 44100u);
    EXPECT_EQ (r.parameters, defaults());
}

TEST (SplitRecords, InstrumentRecordWaveOffsets)
{
    InstrumentSplitRecord r;
    r.setDefaults();
    // A default record packs to 100 bytes, as the default packing case does.
    EXPECT_EQ (r.packedSize(), 100);
    EXPECT_TRUE (hasWaveBlock (r));
    r.parameters.waveAddress.waveMode[1] = 5;
    // Without a sample the call returns false and changes nothing, waveMode included.
    EXPECT_FALSE (r.setWaveOffsets (1, 2, 3)); // needs a sample
    EXPECT_EQ (r.parameters.waveAddress.waveMode[1], 5);

    auto sample = std::make_shared<QRN_Sample>();
    sample->dataOffset = 1000;
    r.setSample (sample);
    // Absolute offsets are made relative to dataOffset 1000, giving 0, 100 and 200, and
    // waveMode[1] is cleared.
    EXPECT_TRUE (r.setWaveOffsets (1000, 1100, 1200));
    EXPECT_EQ (r.parameters.waveAddress.startOffset.get(), 0u);
    EXPECT_EQ (r.parameters.waveAddress.loopOffset.get(), 100u);
    EXPECT_EQ (r.parameters.waveAddress.endOffset.get(), 200u);
    EXPECT_EQ (r.parameters.waveAddress.waveMode[1], 0);

    // The raw setter stores the offsets as given, without using the sample.
    r.setWaveOffsetsRaw (5, 6, 7);
    EXPECT_EQ (r.parameters.waveAddress.endOffset.get(), 7u);
    r.parameters.setAlgType (15);
    EXPECT_FALSE (hasWaveBlock (r));
}
} // namespace
