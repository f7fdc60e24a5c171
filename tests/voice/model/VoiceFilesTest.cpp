// The voice and kit files: layout, scrambling, round trips, unsaved changes,
// and refusal of short or inconsistent files.
#include "voice/model/VoiceFileFormat.h"
#include "voice/model/VoiceManager.h"

#include "support/TempDir.h"
#include "voice/model/Md5.h"
#include "voice/model/VoiceModelFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <sys/resource.h>

using namespace voicefix;

namespace
{
enum class Kind
{
    // voi and vpi are voices, kit and kpt are kits. vpi and kpt are the variant kinds whose sample
    // sections are scrambled.
    voi,
    vpi,
    kit,
    kpt
};

const char* extensionOf (Kind kind)
{
    switch (kind)
    {
        case Kind::voi: return ".voi";
        case Kind::vpi: return ".vpi";
        case Kind::kit: return ".kit";
        case Kind::kpt: return ".kpt";
    }
    // Reached only for a value outside the four kinds.
    return "";
}

bool isKit (Kind kind) { return kind == Kind::kit || kind == Kind::kpt; }
bool isVariant (Kind kind) { return kind == Kind::vpi || kind == Kind::kpt; }

std::unique_ptr<VoiceManager> emptyModel (Kind kind)
{
    // Each call builds a model with its own new buffer, so readers and writers in one test never
    // share samples by accident.
    return std::make_unique<VoiceManager> (isKit (kind), isVariant (kind), true, std::make_shared<VoiceBuffer> (32));
}

// Only the variant kinds keep which splits came from a bank, so only their
// fixtures hold one.
std::unique_ptr<VoiceManager> filledModel (Kind kind)
{
    auto model = emptyModel (kind);
    if (isKit (kind))
        fillKit (*model);
    else
        fillVoice (*model, isVariant (kind));
    return model;
}

// The reader of the kind: 0 on success, else the reader's failure code
// (false of a kit reader counts as -1).
int readInto (VoiceManager& model, Kind kind, const Bytes& bytes, bool reuse = false)
{
    // The voice readers take readCommon = true, so a read replaces the common block as well as the
    // splits.
    switch (kind)
    {
        case Kind::voi: return model.readVoiFromBytes (bytes.data(), bytes.size(), true, reuse);
        case Kind::vpi: return model.readVpiFromBytes (bytes.data(), bytes.size(), true, reuse);
        // The kit readers return bool, and false maps to -1 so that tests compare every kind
        // against the same codes.
        case Kind::kit: return model.readKitFromBytes (bytes.data(), bytes.size(), reuse) ? 0 : -1;
        case Kind::kpt: return model.readKptFromBytes (bytes.data(), bytes.size(), reuse) ? 0 : -1;
    }
    return -1;
}

Bytes sampleOf (const VoiceManager& model, const VoiceSplitRecord& record)
{
    // Copies the bytes of the record's sample out of this model's buffer.
    return model.buffer->copySampleBytes (record.sampleIndex);
}

// What a file keeps of a split set: layers, splits, ranges, names, values, samples.
void expectSameSplits (const VoiceManager& a, const R8iInfoUse& x, const VoiceManager& b, const R8iInfoUse& y)
{
    EXPECT_EQ (x.repeat, y.repeat);
    for (size_t layer = 0; layer < x.layers.size(); ++layer)
    {
        ASSERT_EQ (x.layers[layer].size(), y.layers[layer].size()) << "layer " << layer;
        for (size_t i = 0; i < x.layers[layer].size(); ++i)
        {
            const SplitGroup& s = *x.layers[layer][i];
            const SplitGroup& t = *y.layers[layer][i];
            SCOPED_TRACE (testing::Message() << "layer " << layer << " split " << i);
            EXPECT_EQ (t.layer, s.layer);
            EXPECT_EQ (t.fromBank, s.fromBank);
            ASSERT_EQ (t.records.size(), s.records.size());
            // The raw key-low byte is compared, so flag bits stored there must survive too.
            EXPECT_EQ (t.keyLowRaw(), s.keyLowRaw());
            EXPECT_EQ (t.keyHigh(), s.keyHigh());
            EXPECT_EQ (t.velocityLow(), s.velocityLow());
            EXPECT_EQ (t.sampleName(), s.sampleName());
            EXPECT_EQ (t.pan(), s.pan());
            EXPECT_EQ (t.level(), s.level());
            EXPECT_EQ (t.filterType(), s.filterType());
            for (size_t r = 0; r < s.records.size(); ++r)
            {
                EXPECT_EQ (t.records[r].sampleEntry, s.records[r].sampleEntry);
                // Samples are compared by their bytes and not by index, because a reader numbers
                // samples in its own buffer.
                EXPECT_EQ (sampleOf (b, t.records[r]), sampleOf (a, s.records[r]));
                const auto sa = a.buffer->getSample (s.records[r].sampleIndex);
                const auto sb = b.buffer->getSample (t.records[r].sampleIndex);
                // A record with no sample on one side must have none on the other.
                ASSERT_EQ (sa == nullptr, sb == nullptr);
                if (sa != nullptr)
                {
                    EXPECT_EQ (sb->sampleRate, sa->sampleRate);
                    EXPECT_EQ (sb->kind, sa->kind);
                }
            }
        }
    }
}

void expectSameDocument (const VoiceManager& a, const VoiceManager& b)
{
    EXPECT_EQ (b.common, a.common);
    if (a.isDrumKit != 0)
    {
        // Key 0 is left out: the kit reader skips it, as KitKeysAreCheckedAndKey0IsSkipped shows.
        for (size_t key = 1; key < 128; ++key)
        {
            SCOPED_TRACE (testing::Message() << "key " << key);
            // A key without splits is expected to read back with group 0, whatever group it had.
            EXPECT_EQ (b.drumNotes[key]->exclusiveGroup,
                       a.drumNotes[key]->splits->hasAnySplit() ? a.drumNotes[key]->exclusiveGroup : 0);
            expectSameSplits (a, *a.drumNotes[key]->splits, b, *b.drumNotes[key]->splits);
        }
    }
    else
    {
        expectSameSplits (a, *a.voiceSplits, b, *b.voiceSplits);
    }
}

// What a reader may not change when it fails.
struct Snapshot
{
    explicit Snapshot (const VoiceManager& m)
        : common (m.common), voiceSplits (m.voiceSplits), drumNotes (m.drumNotes), bytes (m.serialize())
    {
    }
    void expectUnchanged (const VoiceManager& m) const
    {
        EXPECT_EQ (m.common, common);
        EXPECT_EQ (m.voiceSplits, voiceSplits);
        // The arrays compare element by element, which for shared pointers means the same objects.
        EXPECT_TRUE (m.drumNotes == drumNotes);
        EXPECT_EQ (m.serialize(), bytes);
    }
    VoiceCommonBlock common;
    std::shared_ptr<R8iInfoUse> voiceSplits;
    std::array<std::shared_ptr<DrumNoteDataUse>, 128> drumNotes;
    Bytes bytes;
};

class VoiceFiles : public ::testing::Test
{
protected:
    void SetUp() override { loadBuiltInEffects(); }
};

TEST_F (VoiceFiles, EmptyVoiceIs250Bytes)
{
    // No buffer is passed. The model still has one, since later tests add samples through
    // voice.buffer after the same construction.
    VoiceManager voice (false, false, true, nullptr);
    const Bytes file = voice.serialize();

    // The header is 32 bytes: the magic padded with zeros. At byte 32 is the little-endian offset
    // of the sample section, here 246 = 32 + 4 + 66 + 140 + 4.
    Bytes expected = {'V', 'O', 'I', ' ', 'V', '0', '1', 0};
    expected.resize (32, 0);
    expected.insert (expected.end(), {246, 0, 0, 0});
    // The 66 bytes of a new voice's common block, at file bytes 36 to 101.
    const Bytes common = {
        0x00, 0x00, 0x6F, 0x00, 0x00, 0x08, 0x64, 0x28, 0x00, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, //
        0x40, 0x40, 0x00, 0x00, 0x00, 0x12, 0x01, 0x5A, 0x55, 0x64, 0x40, 0x40, 0x40, 0x40, 0x30, 0x01, //
        0x2F, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, //
        0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x40, 0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, //
        0xFF, 0x00};
    expected.insert (expected.end(), common.begin(), common.end());
    // The image starts at 102, which is what firstImageAt returns for ".voi".
    const size_t image = expected.size();
    expected.insert (expected.end(), {'R', '8', 'S', 'H', 'T', 'I', 'R', 'V', 'O', 'S'});
    expected.resize (image + 140, 0); // 128 zero bytes and the record count 0
    expected.insert (expected.end(), {'R', '8', 'P', 'P'});
    expected.insert (expected.end(), {0, 0, 0, 0}); // no samples

    ASSERT_EQ (expected.size(), 250u);
    EXPECT_EQ (file, expected);
    // The digest of a new document is that of its own bytes, so it is not modified until edited.
    EXPECT_EQ (voice.savedDigest, Md5::hexOf (expected)) << "the new document is the saved state";
}

TEST_F (VoiceFiles, OneMonoSplitWritesOneSampleEntry)
{
    VoiceManager voice (false, false, true, nullptr);
    // Buffer sample 0 is used by no split, so the used one is buffer sample 1 but file sample 0.
    voice.buffer->addSampleNamed (sampleBytes (30, 1), 44100, 16, false); // unused
    const Bytes data = sampleBytes (20, 2);
    const int s = voice.buffer->addSampleNamed (data, 32000, 16, false);
    addSplit (*voice.voiceSplits, makeSplit (0, 0, 127, {s}));

    const Bytes file = voice.serialize();
    const uint32_t offset = readU32LE (file.data() + 32);
    // The section is a 4-byte count, one 16-byte entry and the 20 data bytes. The entry holds data
    // offset, length, rate and bit depth.
    ASSERT_EQ (file.size(), offset + 4 + 16 + 20);
    EXPECT_EQ (readU32LE (file.data() + offset), 1u);
    EXPECT_EQ (readU32LE (file.data() + offset + 4), 0u);  // data offset
    EXPECT_EQ (readU32LE (file.data() + offset + 8), 20u); // length
    EXPECT_EQ (readU32LE (file.data() + offset + 12), 32000u);
    EXPECT_EQ (readU32LE (file.data() + offset + 16), 16u);
    EXPECT_EQ (Bytes (file.end() - 20, file.end()), data);
    // The image's sample-index table ends right before the section, so its last entry is at offset
    // - 4.
    EXPECT_EQ (readU32LE (file.data() + offset - 4), 0u) << "the sample-index table names file sample 0";
    // The record count is at image byte 138, so at file byte 102 + 138 = 240.
    EXPECT_EQ (readU16LE (file.data() + 102 + 138), 1u);
    EXPECT_EQ (voice.voiceSplits->layers[0][0]->records[0].sampleIndex, s) << "the model keeps its numbering";
}

// A record whose index names no stored sample must not be looked up in the
// sample list: it is written as having no sample, and the file stays readable.
TEST_F (VoiceFiles, ARecordNamingNoStoredSampleIsWrittenWithoutOne)
{
    VoiceManager voice (false, false, true, nullptr);
    const Bytes data = sampleBytes (20, 2);
    const int s = voice.buffer->addSampleNamed (data, 44100, 16, false);
    addSplit (*voice.voiceSplits, makeSplit (0, 0, 60, {s}));
    addSplit (*voice.voiceSplits, makeSplit (0, 60, 127, {s + 5}));

    const Bytes file = voice.serialize();
    const uint32_t offset = readU32LE (file.data() + 32);
    EXPECT_EQ (readU32LE (file.data() + offset), 1u) << "only the stored sample";
    // The table entries are 0 for the stored sample and 0xFFFFFFFF for the missing one. The second
    // reads back as index -1.
    EXPECT_EQ (readU32LE (file.data() + offset - 8), 0u);
    EXPECT_EQ (readU32LE (file.data() + offset - 4), 0xFFFFFFFFu);
    EXPECT_EQ (voice.voiceSplits->layers[0][1]->records[0].sampleIndex, s + 5) << "the model keeps its own";

    auto copy = emptyModel (Kind::voi);
    ASSERT_EQ (copy->readVoiFromBytes (file.data(), file.size(), true, false), 0);
    ASSERT_EQ (copy->voiceSplits->layers[0].size(), 2u);
    EXPECT_EQ (copy->buffer->copySampleBytes (copy->voiceSplits->layers[0][0]->records[0].sampleIndex), data);
    EXPECT_EQ (copy->voiceSplits->layers[0][1]->records[0].sampleIndex, -1);
}

// A sample section may hand any bit width to the buffer. A record whose sample
// cannot be played is left out of the live image, but a file keeps it: a saved
// document must open again.
TEST_F (VoiceFiles, ARecordWithAnUnplayableSampleIsKeptInTheFile)
{
    for (const Kind kind : {Kind::voi, Kind::vpi})
    {
        auto voice = emptyModel (kind);
        const Bytes wide = sampleBytes (30, 2);
        // A 24-bit sample is stored in the buffer beside a 16-bit one.
        const int w = voice->buffer->addSampleNamed (wide, 44100, 24, false);
        const int s = voice->buffer->addSampleNamed (sampleBytes (30, 3), 44100, 16, false);
        addSplit (*voice->voiceSplits, makeSplit (0, 0, 60, {w}));
        addSplit (*voice->voiceSplits, makeSplit (0, 60, 127, {s}));
        voice->voiceSplits->layers[0][0]->setLevel (77);

        const Bytes file = voice->serialize();
        auto copy = emptyModel (kind);
        ASSERT_EQ (readInto (*copy, kind, file), 0) << extensionOf (kind);
        expectSameDocument (*voice, *copy);
        EXPECT_EQ (copy->voiceSplits->layers[0][0]->level(), 77);
        // The copy keeps the sample's bit depth of 24.
        EXPECT_EQ (copy->buffer->getSample (copy->voiceSplits->layers[0][0]->records[0].sampleIndex)->kind, 24u);
        EXPECT_EQ (copy->serialize(), file);

        // Built from the same records with two sample descriptions whose last fields match the 24-
        // and 16-bit samples. Only the 16-bit split remains.
        auto played = recordsToParameterBlock (gatherSplitRecords (*voice->voiceSplits, true),
                                               {{0, 30, 44100, 24}, {32, 30, 44100, 16}}, 1);
        EXPECT_EQ (played.records.size(), 1u) << "the live image still leaves it out";
    }
}

TEST_F (VoiceFiles, UsedSamplesAreWrittenOnceInBufferOrder)
{
    VoiceManager voice (false, false, true, nullptr);
    auto& buffer = *voice.buffer;
    // Buffer indexes 0, 1 and 2; the splits use b, a and b.
    const int unused = buffer.addSampleNamed (sampleBytes (30, 1), 44100, 16, false);
    const int a = buffer.addSampleNamed (sampleBytes (12, 2), 44100, 16, false);
    const int b = buffer.addSampleNamed (sampleBytes (14, 3), 44100, 16, false);
    ASSERT_EQ (unused, 0);
    addSplit (*voice.voiceSplits, makeSplit (0, 0, 60, {b}));
    addSplit (*voice.voiceSplits, makeSplit (0, 60, 127, {a}));
    addSplit (*voice.voiceSplits, makeSplit (1, 0, 127, {b}));

    const Bytes file = voice.serialize();
    const uint32_t offset = readU32LE (file.data() + 32);
    ASSERT_EQ (readU32LE (file.data() + offset), 2u);
    // The file keeps buffer order, so a (12 bytes) comes before b (14) even though b is used
    // first. Each sample is written once.
    EXPECT_EQ (readU32LE (file.data() + offset + 8), 12u) << "a before b";
    // Entry 1's data offset is 12, right after a's data.
    EXPECT_EQ (readU32LE (file.data() + offset + 4 + 16), 12u) << "b's data follows a's";
    EXPECT_EQ (readU32LE (file.data() + offset + 4 + 16 + 4), 14u);
    // 4 + 2 × 16 + 12 + 14 = 62 bytes of section.
    EXPECT_EQ (file.size(), offset + 4 + 32 + 26);
    // Table: records b, a, b in gather order.
    const uint8_t* table = file.data() + offset - 12;
    EXPECT_EQ (readU32LE (table), 1u);
    EXPECT_EQ (readU32LE (table + 4), 0u);
    EXPECT_EQ (readU32LE (table + 8), 1u);
}

TEST_F (VoiceFiles, VoiceKindFlagAndGroupAdjustments)
{
    auto source = emptyModel (Kind::vpi);
    const int s = source->buffer->addSampleNamed (sampleBytes (16, 1), 44100, 16, false);
    addSplit (*source->voiceSplits, makeDrumSplit (0, {s}));
    source->common[5] = 10;
    const Bytes vpi = source->serialize();
    // A variant voice whose type is 10 is written with byte 24 set to 1.
    EXPECT_EQ (vpi[24], 1);

    auto voice = emptyModel (Kind::vpi);
    ASSERT_EQ (voice->readVpiFromBytes (vpi.data(), vpi.size(), true, false), 0);
    // Read into a voice model, type 10 becomes 8 and byte 2 becomes 111.
    EXPECT_EQ (voice->common[5], 8);
    EXPECT_EQ (voice->common[2], 111);

    auto kit = emptyModel (Kind::kpt);
    ASSERT_EQ (kit->readVpiFromBytes (vpi.data(), vpi.size(), true, false), 0);
    // In a kit model, byte 2 becomes 110.
    EXPECT_EQ (kit->common[5], 10) << "byte 24 is 1: the group stays";
    EXPECT_EQ (kit->common[2], 110);

    // Group 9 in a ".voi" becomes 8 in both models; kit models with byte 24 = 0 get 10.
    source->common[5] = 9;
    // A plain ".voi" of type 9 is written with byte 24 at 0.
    const Bytes voi = source->writeVoi (*source->voiceSplits, source->common);
    EXPECT_EQ (voi[24], 0);
    auto voiceAgain = emptyModel (Kind::voi);
    ASSERT_EQ (voiceAgain->readVoiFromBytes (voi.data(), voi.size(), true, false), 0);
    EXPECT_EQ (voiceAgain->common[5], 8);
    auto kitAgain = emptyModel (Kind::kit);
    ASSERT_EQ (kitAgain->readVoiFromBytes (voi.data(), voi.size(), true, false), 0);
    EXPECT_EQ (kitAgain->common[5], 10);

    // Without readCommon only the splits are taken.
    auto splitsOnly = emptyModel (Kind::voi);
    const auto before = splitsOnly->common;
    // With readCommon false the common block is left as it was, and the splits are still read.
    ASSERT_EQ (splitsOnly->readVoiFromBytes (voi.data(), voi.size(), false, false), 0);
    EXPECT_EQ (splitsOnly->common, before);
    EXPECT_TRUE (splitsOnly->voiceSplits->hasAnySplit());
}

TEST_F (VoiceFiles, ScrambleThenUnscrambleIsTheIdentity)
{
    std::mt19937 random (20240611u);
    // The start positions cover 1, the start of a plain voice image (102) and one past it, and two
    // larger starts, one beyond 65535.
    for (size_t start : {size_t (1), size_t (102), size_t (103), size_t (5797), size_t (70000)})
    {
        Bytes bytes (start + 3 * 5797 + 11);
        for (auto& b : bytes)
            b = uint8_t (random());
        const Bytes original = bytes;
        scrambleVoiceData (bytes, start);
        // Scrambling leaves every byte before start unchanged.
        EXPECT_TRUE (std::equal (original.begin(), original.begin() + (std::ptrdiff_t) start, bytes.begin()))
            << "the key bytes stay";
        EXPECT_NE (bytes, original) << start;
        unscrambleVoiceData (bytes, start);
        EXPECT_EQ (bytes, original) << start;

        // Every byte value survives at every position of the period.
        Bytes all (start + 256 * 31, 0);
        std::copy (original.begin(), original.begin() + (std::ptrdiff_t) start, all.begin());
        // Value v fills positions start + 31v to start + 31v + 30. Every byte value therefore
        // appears once at each residue modulo 31 counted from start.
        for (size_t i = start; i < all.size(); ++i)
            all[i] = uint8_t ((i - start) / 31);
        Bytes copy = all;
        scrambleVoiceData (copy, start);
        unscrambleVoiceData (copy, start);
        EXPECT_EQ (copy, all) << start;
    }

    // Nothing happens for a start of 0 or at the end.
    Bytes small = {1, 2, 3};
    // A start of 0, or one equal to the length, changes nothing.
    scrambleVoiceData (small, 0);
    scrambleVoiceData (small, 3);
    EXPECT_EQ (small, (Bytes{1, 2, 3}));
}

// The tables are part of the format: this pins what a fixed input scrambles to
// (the expected bytes were computed from the formula position by position).
TEST_F (VoiceFiles, ScrambledBytesOfAFixedInputStayTheSame)
{
    Bytes bytes (400);
    // Bytes 7, 38, 69 and so on, each cut to 8 bits.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t (i * 31 + 7);
    scrambleVoiceData (bytes, 102);
    // The digest pins all 400 scrambled bytes, and the check below spells out the first eight
    // after start.
    EXPECT_EQ (Md5::hexOf (bytes), "93380bf7d6d09861a8d2c11953c1e817");
    EXPECT_EQ (Bytes (bytes.begin() + 102, bytes.begin() + 110),
               (Bytes{0x61, 0xA8, 0x0E, 0x80, 0xB0, 0x3C, 0xDD, 0x63}));
}

TEST_F (VoiceFiles, KeyBytesOfAVariantFileDecideTheWholeSection)
{
    auto voice = filledModel (Kind::vpi);
    const Bytes file = voice->serialize();
    const uint32_t offset = readU32LE (file.data() + 32);

    // The key position of residue 0 of the 31-table.
    const size_t keyAt = size_t ((offset - 1) * VoiceFileFormat::scrambleT31[0]) / 255;
    Bytes changed = file;
    changed[keyAt] ^= 0x5A;
    Bytes plain = file;
    unscrambleVoiceData (plain, offset);
    // Both copies are unscrambled with the same start, so only the changed key byte can make them
    // differ.
    unscrambleVoiceData (changed, offset);
    size_t differing = 0;
    for (size_t i = offset; i < file.size(); ++i)
    {
        if (i % 31 == 0)
            EXPECT_NE (changed[i], plain[i]) << i;
        differing += changed[i] != plain[i] ? 1 : 0;
    }
    // So at least one byte in 31 of the section differs.
    EXPECT_GE (differing, (file.size() - offset) / 31);
}

class EveryKind : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override { loadBuiltInEffects(); }
};

TEST_P (EveryKind, SavesAndReadsBackAnEqualDocument)
{
    // Runs for each of the four kinds, named by extension through the instantiation below.
    const Kind kind = GetParam();
    auto source = filledModel (kind);
    hvtest::TempDir dir;
    const auto path = dir.child (juce::String ("doc") + extensionOf (kind)).getFullPathName();
    ASSERT_TRUE (source->saveToFile (path));
    const Bytes file = readFileBytes (path);
    ASSERT_FALSE (file.empty());
    // saveToFile makes the written bytes the saved state.
    EXPECT_EQ (source->savedDigest, Md5::hexOf (file));
    // Magic by kind: "VOI " and "VPI " for voices, "DST " and "DPT " for kits.
    EXPECT_EQ (std::memcmp (file.data(), isKit (kind) ? (isVariant (kind) ? "DPT " : "DST ")
                                                      : (isVariant (kind) ? "VPI " : "VOI "),
                            4),
               0);

    auto copy = emptyModel (kind);
    ASSERT_EQ (readInto (*copy, kind, file), 0);
    expectSameDocument (*source, *copy);
    EXPECT_EQ (copy->serialize(), file) << "read back, the document writes the same bytes";

    // Opened: the read bytes are the saved state, so nothing counts as changed.
    copy->setSavedState (file.data(), file.size());
    EXPECT_FALSE (copy->isModified());
    copy->setSavedState (nullptr, 0);
    EXPECT_TRUE (copy->isModified()) << "no saved bytes: a failed open";
}

TEST_P (EveryKind, WritingToAFileLeavesTheSavedStateAlone)
{
    const Kind kind = GetParam();
    auto model = filledModel (kind);
    const std::string digest = model->savedDigest;
    hvtest::TempDir dir;
    const auto path = dir.child (juce::String ("doc") + extensionOf (kind)).getFullPathName();
    ASSERT_TRUE (model->writeToFile (path));
    // writeToFile writes the same bytes as serialize but does not touch the saved digest, so a
    // filled model stays modified.
    EXPECT_EQ (readFileBytes (path), model->serialize());
    EXPECT_EQ (model->savedDigest, digest);
    EXPECT_TRUE (model->isModified());
    // A path naming an existing folder makes writeToFile return false.
    EXPECT_FALSE (model->writeToFile (dir.file().getFullPathName())) << "a folder is never replaced";
}

TEST_P (EveryKind, ModifiedIsClearedBySaveAndSetByAnEdit)
{
    const Kind kind = GetParam();
    auto model = filledModel (kind);
    // A filled model differs from its saved empty state.
    EXPECT_TRUE (model->isModified());
    hvtest::TempDir dir;
    const auto path = dir.child (juce::String ("doc") + extensionOf (kind)).getFullPathName();
    ASSERT_TRUE (model->saveToFile (path));
    EXPECT_FALSE (model->isModified());

    auto& splits = isKit (kind) ? *model->drumNotes[38]->splits : *model->voiceSplits;
    splits.layers[0][0]->setLevel (33);
    EXPECT_TRUE (model->isModified());
    // Restoring level 100 clears the flag again. Modification is judged against the saved state
    // and not by an edit having happened.
    splits.layers[0][0]->setLevel (100);
    EXPECT_FALSE (model->isModified());
    model->common[8] = 1;
    EXPECT_TRUE (model->isModified());
}

// The writers copy sample data out of the pool a piece at a time (and scramble
// the variant kinds piece by piece): samples several pieces long, starting at
// unaligned places in the file, must come out as one plain run of bytes, in
// the file, in the saved digest and in what is read back.
TEST_P (EveryKind, SamplesLongerThanOneCopyPieceAreWrittenWhole)
{
    const Kind kind = GetParam();
    auto model = emptyModel (kind);
    auto& buffer = *model->buffer;
    // The first, unused sample means the used samples do not begin at the start of the pool.
    buffer.addSampleNamed (sampleBytes (1001, 20), 44100, 16, false); // unused: the pool starts elsewhere
    // Odd lengths make each following sample start at an unaligned place in the file.
    const Bytes longer = sampleBytes (600001, 21);
    const Bytes shorter = sampleBytes (70001, 22);
    const int a = buffer.addSampleNamed (longer, 44100, 16, false);
    const int b = buffer.addSampleNamed (shorter, 22050, 16, false);
    if (isKit (kind))
    {
        // The kit's first split uses b before a, yet the file must still hold a first.
        addSplit (*model->drumNotes[40]->splits, makeDrumSplit (0, {b, a}));
        addSplit (*model->drumNotes[41]->splits, makeDrumSplit (0, {a}));
    }
    else
    {
        addSplit (*model->voiceSplits, makeSplit (0, 0, 60, {a}));
        addSplit (*model->voiceSplits, makeSplit (0, 60, 127, {b, a}));
    }

    const Bytes file = model->serialize();
    const uint32_t offset = readU32LE (file.data() + 32);
    // The section is the count, two 16-byte entries and the data of both samples.
    ASSERT_EQ (file.size(), offset + 4 + 2 * 16 + longer.size() + shorter.size());
    Bytes plain = file;
    if (isVariant (kind))
        unscrambleVoiceData (plain, offset);
    ASSERT_EQ (readU32LE (plain.data() + offset), 2u);
    const auto data = plain.begin() + (std::ptrdiff_t) (offset + 4 + 2 * 16);
    EXPECT_TRUE (std::equal (longer.begin(), longer.end(), data)) << "the sample of the lower index first";
    EXPECT_TRUE (std::equal (shorter.begin(), shorter.end(), data + (std::ptrdiff_t) longer.size()));

    hvtest::TempDir dir;
    const auto path = dir.child (juce::String ("doc") + extensionOf (kind)).getFullPathName();
    ASSERT_TRUE (model->saveToFile (path));
    EXPECT_EQ (readFileBytes (path), file);
    EXPECT_EQ (model->savedDigest, Md5::hexOf (file));
    EXPECT_FALSE (model->isModified());

    auto copy = emptyModel (kind);
    ASSERT_EQ (readInto (*copy, kind, file), 0);
    expectSameDocument (*model, *copy);
}

TEST_P (EveryKind, AFailedSaveKeepsTheOldFileAndTheSavedState)
{
    const Kind kind = GetParam();
    hvtest::TempDir dir;
    const auto path = dir.child (juce::String ("doc") + extensionOf (kind)).getFullPathName();
    auto model = emptyModel (kind);
    ASSERT_TRUE (model->saveToFile (path));
    const Bytes old = readFileBytes (path);
    const auto savedDigest = model->savedDigest;

    if (isKit (kind))
        fillKit (*model);
    else
        fillVoice (*model, isVariant (kind));
    // A big sample makes the new file pass a file-size limit the old one is under.
    const int big = model->buffer->addSampleNamed (sampleBytes (64 * 1024, 9), 44100, 16, false);
    auto& splits = isKit (kind) ? *model->drumNotes[60]->splits : *model->voiceSplits;
    addSplit (splits, isKit (kind) ? makeDrumSplit (2, {big}) : makeSplit (7, 0, 127, {big}));

    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit (RLIMIT_FSIZE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = 16 * 1024;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &lowered), 0);
    const bool saved = model->saveToFile (path);
    // The old limit and handler are restored before any check, so a failing check cannot leave
    // them lowered.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (readFileBytes (path), old);
    EXPECT_EQ (model->savedDigest, savedDigest);
    EXPECT_TRUE (model->isModified());
    // Only the old document remains in the folder.
    EXPECT_EQ (dir.file().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
}

// Every proper prefix of a valid file fails and leaves the open document as it was.
TEST_P (EveryKind, EveryTruncationFailsAndLeavesTheModel)
{
    const Kind kind = GetParam();
    const Bytes file = filledModel (kind)->serialize();
    auto model = filledModel (kind);
    const Snapshot before (*model);
    // Every length from 0 to one byte short is tried on the same filled model, which must refuse
    // each one.
    for (size_t size = 0; size < file.size(); ++size)
    {
        const Bytes prefix (file.begin(), file.begin() + (std::ptrdiff_t) size);
        ASSERT_EQ (readInto (*model, kind, prefix), -1) << "size " << size;
    }
    before.expectUnchanged (*model);
    // After all refusals, the full file still reads into the model.
    ASSERT_EQ (readInto (*model, kind, file), 0);
}

// Declared here for use below; it is defined next to InconsistentFile.
size_t firstImageAt (const Bytes& file, Kind kind);

// A file that does not open is told apart by why: its content is another
// kind, it was cut short (every proper prefix), it comes from a newer
// version, or it is damaged in another way.
TEST_P (EveryKind, AFileThatDoesNotOpenIsToldWhy)
{
    const Kind kind = GetParam();
    const Bytes file = filledModel (kind)->serialize();
    hvtest::TempDir dir;
    int written = 0;
    // Each problem file gets its own numbered name with the kind's extension. Before asking why,
    // the open must fail.
    auto problemOf = [&] (const Bytes& bytes) {
        const auto f = dir.child (juce::String (++written) + extensionOf (kind));
        EXPECT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
        auto model = emptyModel (kind);
        EXPECT_FALSE (model->openFile (f.getFullPathName())) << "only files that fail are asked about";
        return findVoiceFileProblem (f.getFullPathName());
    };

    EXPECT_EQ (problemOf ({}), VoiceFileProblem::unreadable);
    // Every length up to 299, then steps of 97.
    for (size_t size = 1; size < file.size(); size += size < 300 ? 1 : 97)
        ASSERT_EQ (problemOf (Bytes (file.begin(), file.begin() + (std::ptrdiff_t) size)), VoiceFileProblem::cutShort)
            << "size " << size;

    const Kind other = isKit (kind) ? Kind::voi : Kind::kit;
    // A file of the other family, or plain text, counts as another kind.
    EXPECT_EQ (problemOf (filledModel (other)->serialize()), VoiceFileProblem::notThisKind);
    const std::string text = "MThd and then some text that is no voice at all";
    EXPECT_EQ (problemOf (Bytes (text.begin(), text.end())), VoiceFileProblem::notThisKind);

    Bytes newer = file;
    // Byte 6 is the last digit of the header's "V01".
    newer[6] = '2'; // "V02"
    Bytes damaged = file;
    const uint32_t offset = readU32LE (file.data() + 32);
    // In variant kinds the image bytes lie before the section and scramble it as keys. The section
    // is unscrambled before editing them and scrambled again after, so it stays consistent with
    // the new bytes.
    if (isVariant (kind))
    {
        unscrambleVoiceData (newer, offset);
        unscrambleVoiceData (damaged, offset);
    }
    damaged[firstImageAt (damaged, kind)] = 0; // the embedded image's magic
    // The image magic is cleared in both. Only the newer header digit decides between newerVersion
    // and damaged.
    newer[firstImageAt (newer, kind)] = 0;     // a newer layout the reader does not know
    if (isVariant (kind))
    {
        scrambleVoiceData (newer, offset);
        scrambleVoiceData (damaged, offset);
    }
    EXPECT_EQ (problemOf (newer), VoiceFileProblem::newerVersion);
    EXPECT_EQ (problemOf (damaged), VoiceFileProblem::damaged);
    // A missing file is unreadable, like an empty one.
    EXPECT_EQ (findVoiceFileProblem (dir.child ("missing.voi").getFullPathName()), VoiceFileProblem::unreadable);
}

// Inconsistent files, each made from a valid one by changing a few bytes.
struct Corruption
{
    const char* name;
    std::function<void (Bytes& plain, size_t sectionOffset)> apply;
};

class InconsistentFile : public ::testing::TestWithParam<std::tuple<Kind, Corruption>>
{
protected:
    void SetUp() override { loadBuiltInEffects(); }
};

// The first embedded image of a file (the voice's, or the first kit key's).
size_t firstImageAt (const Bytes& file, Kind kind)
{
    // A voice image starts at 102, or at 104 in a variant, after the 16-bit bank count at 102.
    if (!isKit (kind))
        return isVariant (kind) ? 104 : 102;
    // A kit has a key count at 102, then 5-byte entries from 103: a key byte and a 32-bit value.
    // That value of the first entry, read at 104, is added to the table's end. Three keys give a
    // table end of 118.
    const size_t tableEnd = 103 + 5 * file[102];
    return tableEnd + readU32LE (file.data() + 104) + (isVariant (kind) ? 2 : 0);
}

TEST_P (InconsistentFile, FailsAndLeavesTheModel)
{
    const auto& [kind, corruption] = GetParam();
    Bytes file = filledModel (kind)->serialize();
    const uint32_t offset = readU32LE (file.data() + 32);
    // The section is unscrambled with the offset the file was written with.
    if (isVariant (kind))
        unscrambleVoiceData (file, offset);
    corruption.apply (file, offset);
    if (isVariant (kind))
        scrambleVoiceData (file, readU32LE (file.data() + 32));

    auto model = filledModel (kind);
    const Snapshot before (*model);
    EXPECT_EQ (readInto (*model, kind, file), -1);
    before.expectUnchanged (*model);
}

// Wrong magic of the file or of its first image; a sample index beyond the
// section; a section offset beyond the file, far beyond it or 0 (no key for
// the scrambling); a last sample that ends beyond the file.
const Corruption corruptions[] = {
    {"FileMagic", [] (Bytes& f, size_t) { f[0] = 'X'; }},
    {"ImageMagic", [] (Bytes& f, size_t) { f[firstImageAt (f, Kind::voi)] = 0; }},
    {"SampleIndexBeyondSection", nullptr},
    {"SectionOffsetBeyondFile", [] (Bytes& f, size_t) { writeU32LE (f.data() + 32, uint32_t (f.size() - 3)); }},
    {"SectionOffsetFarBeyondFile", [] (Bytes& f, size_t) { writeU32LE (f.data() + 32, 0xFFFFFFF0u); }},
    {"SectionOffsetZero", [] (Bytes& f, size_t) { writeU32LE (f.data() + 32, 0); }},
    {"LastSampleBeyondFile",
     [] (Bytes& f, size_t offset)
     {
         // The last sample's entry lies at offset + 4 + 16 × (count − 1), so with two samples at
         // offset + 20.
         const size_t last = offset + 4 + 16 * (readU32LE (f.data() + offset) - 1);
         // Its length field grows by one, so the last sample's data ends one byte past the file.
         writeU32LE (f.data() + last + 4, readU32LE (f.data() + last + 4) + 1);
     }},
};

std::vector<std::tuple<Kind, Corruption>> corruptionCases()
{
    std::vector<std::tuple<Kind, Corruption>> cases;
    for (Kind kind : {Kind::voi, Kind::vpi, Kind::kit, Kind::kpt})
        for (const auto& c : corruptions)
        {
            Corruption adapted = c;
            // These two corruptions depend on the kind, so they are rebuilt with the kind
            // captured.
            if (std::string (c.name) == "ImageMagic")
                adapted.apply = [kind] (Bytes& f, size_t) { f[firstImageAt (f, kind)] = 0; };
            // The last record's entry of the sample-index table (a kit key ends with its group byte).
            if (std::string (c.name) == "SampleIndexBeyondSection")
                adapted.apply = [kind] (Bytes& f, size_t offset)
                {
                    // The table's last entry ends 4 bytes before the section in a voice, or 5
                    // bytes before in a kit, where the key's group byte follows.
                    const size_t at = offset - (isKit (kind) ? 5 : 4);
                    // Writes the sample count there: one past the last valid index.
                    writeU32LE (f.data() + at, readU32LE (f.data() + offset));
                };
            cases.emplace_back (kind, adapted);
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P (VoiceFiles, InconsistentFile, ::testing::ValuesIn (corruptionCases()),
                          [] (const auto& info)
                          {
                              // Test names like "voi_FileMagic": the extension without its dot,
                              // then the corruption's name.
                              return std::string (extensionOf (std::get<0> (info.param))).substr (1) + "_" +
                                     std::get<1> (info.param).name;
                          });

INSTANTIATE_TEST_SUITE_P (VoiceFiles, EveryKind, ::testing::Values (Kind::voi, Kind::vpi, Kind::kit, Kind::kpt),
                          [] (const auto& info) { return std::string (extensionOf (info.param)).substr (1); });

// A voice image of splits made by hand, for the image rules.
Bytes voiceFileOf (const std::function<void (VoiceManager&)>& build)
{
    // A plain voice model whose buffer the build step fills.
    VoiceManager voice (false, false, true, nullptr);
    build (voice);
    return voice.serialize();
}

// A ".voi" has no bank count: its bank splits read back as plain splits, and
// the next save, with the bank splits no longer first, is the lasting form.
TEST_F (VoiceFiles, PlainVoiceFilesDoNotKeepTheBankFlag)
{
    auto source = emptyModel (Kind::voi);
    fillVoice (*source, true);
    const Bytes first = source->serialize();
    auto copy = emptyModel (Kind::voi);
    ASSERT_EQ (copy->readVoiFromBytes (first.data(), first.size(), true, false), 0);
    // Layer 3 holds the fixture's bank split; in a ".voi" it comes back with fromBank 0.
    ASSERT_EQ (copy->voiceSplits->layers[3].size(), 1u);
    EXPECT_EQ (copy->voiceSplits->layers[3][0]->fromBank, 0);
    const Bytes second = copy->serialize();
    // Losing the flag does not change the size.
    EXPECT_EQ (second.size(), first.size());
    auto again = emptyModel (Kind::voi);
    ASSERT_EQ (again->readVoiFromBytes (second.data(), second.size(), true, false), 0);
    // A second round trip gives the same bytes.
    EXPECT_EQ (again->serialize(), second);
}

TEST_F (VoiceFiles, OverlappingRecordsOfOneElementFail)
{
    const Bytes file = voiceFileOf ([] (VoiceManager& v) {
        const int s = v.buffer->addSampleNamed (sampleBytes (16, 1), 44100, 16, false);
        addSplit (*v.voiceSplits, makeSplit (0, 0, 70, {s}));
        addSplit (*v.voiceSplits, makeSplit (0, 60, 127, {s})); // overlaps 61..70
    });
    auto model = emptyModel (Kind::voi);
    // A voice whose splits overlap in one element refuses the whole read.
    EXPECT_EQ (model->readVoiFromBytes (file.data(), file.size(), true, false), -1);
}

TEST_F (VoiceFiles, StereoPairsNeedEqualRangesAndBankFlags)
{
    // A pair's second record with another range is dropped; the first stays a mono split.
    const Bytes file = voiceFileOf ([] (VoiceManager& v) {
        const int s = v.buffer->addSampleNamed (sampleBytes (16, 1), 44100, 16, false);
        auto pair = makeSplit (2, 10, 50, {s, s});
        // The pair's second record ends one key lower than the first.
        pair->records[1].head.keyHigh = 49;
        addSplit (*v.voiceSplits, pair);
    });
    auto model = emptyModel (Kind::voi);
    ASSERT_EQ (model->readVoiFromBytes (file.data(), file.size(), true, false), 0);
    ASSERT_EQ (model->voiceSplits->layers[2].size(), 1u);
    EXPECT_EQ (model->voiceSplits->layers[2][0]->records.size(), 1u);

    // In a ".vpi" the bank count marks the leading records: a pair split by it fails.
    auto variant = emptyModel (Kind::vpi);
    const int s = variant->buffer->addSampleNamed (sampleBytes (16, 1), 44100, 16, false);
    // A stereo split from the bank. Its two records are both counted at byte 102.
    addSplit (*variant->voiceSplits, makeSplit (0, 0, 127, {s, s}, 1));
    Bytes vpi = variant->serialize();
    EXPECT_EQ (readU16LE (vpi.data() + 102), 2);
    // A bank count of 1 marks only the first record of the pair, so the pair is split by it.
    writeU16LE (vpi.data() + 102, 1);
    auto reader = emptyModel (Kind::vpi);
    EXPECT_EQ (reader->readVpiFromBytes (vpi.data(), vpi.size(), true, false), -1);
}

TEST_F (VoiceFiles, ImagesWithoutSplitsOrWithDroppedElementsRead)
{
    // Element numbers 0 and above 80 are dropped; a negative index means no sample.
    const Bytes file = voiceFileOf ([] (VoiceManager& v) {
        // A split with no sample (index -1) is kept.
        addSplit (*v.voiceSplits, makeSplit (0, 0, 127, {-1}));
        auto dropped = makeSplit (1, 0, 127, {-1});
        // Element number 0 drops the whole record, leaving layer 1 empty.
        dropped->records[0].sampleEntry.elementNumber = 0;
        addSplit (*v.voiceSplits, dropped);
    });
    auto model = emptyModel (Kind::voi);
    ASSERT_EQ (model->readVoiFromBytes (file.data(), file.size(), true, false), 0);
    EXPECT_EQ (model->voiceSplits->layers[0].size(), 1u);
    EXPECT_EQ (model->voiceSplits->layers[0][0]->records[0].sampleIndex, -1);
    EXPECT_TRUE (model->voiceSplits->layers[1].empty());
}

TEST_F (VoiceFiles, ReadingResetsSwitchedOffEnvelopes)
{
    const Bytes file = voiceFileOf ([] (VoiceManager& v) {
        auto split = makeSplit (0, 0, 127, {-1});
        // The PEG level is set and then switched off, so the file does not carry it.
        split->setEgLevel (0, 0, 40); // the PEG is off: not in the file
        split->setPegOn (0);
        split->setFegOn (1);
        split->setEgLevel (1, 0, -20);
        addSplit (*v.voiceSplits, split);
    });
    auto voice = emptyModel (Kind::voi);
    ASSERT_EQ (voice->readVoiFromBytes (file.data(), file.size(), true, false), 0);
    const SplitGroup& split = *voice->voiceSplits->layers[0][0];
    // With the PEG off, the read gives the default pitch EG shown by these values.
    EXPECT_EQ (split.egLevel (0, 0), 0) << "the default pitch EG";
    EXPECT_EQ (split.egTime (0, 0), 0);
    EXPECT_EQ (split.egTime (0, 1), 64);
    EXPECT_EQ (split.records[0].parameters.peg.segments[1].time, 0xC0);
    EXPECT_EQ ((int8_t) split.egLevel (1, 0), -20) << "the filter EG was on and is read";
}

TEST_F (VoiceFiles, KitKeysAreCheckedAndKey0IsSkipped)
{
    auto kit = emptyModel (Kind::kit);
    fillKit (*kit);
    // Key 0 gets a split of buffer sample 0 so that the writer includes it.
    addSplit (*kit->drumNotes[0]->splits, makeDrumSplit (0, {0}));
    const Bytes file = kit->serialize();
    EXPECT_EQ (file[102], 3) << "keys 0, 36 and 38 are written";

    auto reader = emptyModel (Kind::kit);
    // The kit readers take no readCommon argument; the last argument is reuse.
    ASSERT_TRUE (reader->readKitFromBytes (file.data(), file.size(), false));
    EXPECT_FALSE (reader->drumNotes[0]->splits->hasAnySplit());
    EXPECT_TRUE (reader->drumNotes[36]->splits->hasAnySplit());
    // Key 38 keeps its group 3 and repeat 0.
    EXPECT_EQ (reader->drumNotes[38]->exclusiveGroup, 3);
    EXPECT_EQ (reader->drumNotes[38]->splits->repeat, 0);

    // A key number of 128 or more fails the whole kit.
    Bytes badKey = file;
    // Byte 103 + 5 is the key byte of the second table entry.
    badKey[103 + 5] = 128;
    auto a = emptyModel (Kind::kit);
    const Snapshot before (*a);
    EXPECT_FALSE (a->readKitFromBytes (badKey.data(), badKey.size(), false));
    before.expectUnchanged (*a);

    // A key whose split does not span all keys fails the whole kit.
    auto narrow = emptyModel (Kind::kit);
    fillKit (*narrow);
    // Key 38's layer-1 split is narrowed to end at key 100.
    narrow->drumNotes[38]->splits->layers[1][0]->setKeyHigh (100);
    const Bytes narrowFile = narrow->serialize();
    auto b = emptyModel (Kind::kit);
    EXPECT_FALSE (b->readKitFromBytes (narrowFile.data(), narrowFile.size(), false));
}

TEST_F (VoiceFiles, AVoiceReadIntoAKitMustSuitADrumKey)
{
    auto voice = emptyModel (Kind::voi);
    const int s = voice->buffer->addSampleNamed (sampleBytes (16, 1), 44100, 16, false);
    // A range of 35 to 60 does not span all keys, so the voice cannot go onto a drum key.
    addSplit (*voice->voiceSplits, makeSplit (0, 35, 60, {s}));
    const Bytes narrow = voice->serialize();
    auto kit = emptyModel (Kind::kit);
    const Snapshot before (*kit);
    // A voice that does not suit a drum key gives -2, and the kit stays as it was.
    EXPECT_EQ (kit->readVoiFromBytes (narrow.data(), narrow.size(), true, true), -2);
    before.expectUnchanged (*kit);
}

TEST_F (VoiceFiles, SavingOneKitKeyWritesAVoice)
{
    for (const bool variant : {false, true})
    {
        auto kit = emptyModel (variant ? Kind::kpt : Kind::kit);
        fillKit (*kit);
        hvtest::TempDir dir;
        const auto path = dir.child (variant ? "key.vpi" : "key.voi").getFullPathName();
        ASSERT_TRUE (kit->saveDrumNoteAsVoice (38, path));
        // Key 128 is outside keys 0 to 127, so saving it fails.
        EXPECT_FALSE (kit->saveDrumNoteAsVoice (128, path));
        const Bytes file = readFileBytes (path);
        EXPECT_EQ (std::memcmp (file.data(), variant ? "VPI " : "VOI ", 4), 0);
        // The voice written from a kit key has byte 24 set.
        EXPECT_EQ (file[24], 1) << "a kit's group is the drum group";

        auto voice = emptyModel (variant ? Kind::vpi : Kind::voi);
        ASSERT_EQ (readInto (*voice, variant ? Kind::vpi : Kind::voi, file), 0);
        expectSameSplits (*kit, *kit->drumNotes[38]->splits, *voice, *voice->voiceSplits);
    }
}

TEST_F (VoiceFiles, ReadingWithReuseSharesIdenticalSamples)
{
    auto source = filledModel (Kind::voi);
    const Bytes file = source->serialize();
    auto model = emptyModel (Kind::voi);
    // The first reuse read fills the buffer.
    ASSERT_EQ (model->readVoiFromBytes (file.data(), file.size(), true, true), 0);
    const auto pool = model->buffer->getPoolUsed();
    const auto count = model->buffer->getNumSamples();
    ASSERT_EQ (model->readVoiFromBytes (file.data(), file.size(), true, true), 0);
    // Reading the same file again with reuse shares the identical samples, so neither the pool nor
    // the count grows.
    EXPECT_EQ (model->buffer->getPoolUsed(), pool);
    EXPECT_EQ (model->buffer->getNumSamples(), count);
    ASSERT_EQ (model->readVoiFromBytes (file.data(), file.size(), true, false), 0);
    // Without reuse, the same read adds new samples.
    EXPECT_GT (model->buffer->getNumSamples(), count);
}
} // namespace
