/*
 * Builds the inputs for the sound-bank tests and checks two banks for equal content. monoWav,
 * splitRecord and sampleOf make samples and records. writeInstrument and writeBytes put them on
 * disk, creating folders as needed, and blockFor wraps one record in a parameter block that
 * belongs to no bank yet. expectBanksEqual walks programs and drum sets and passes each pair of
 * blocks to expectBlocksEqual, which compares the records and the bytes their samples play, not
 * the sample pointers.
 */
#pragma once
// Small instrument files, WAV samples and parameter blocks for the sound-bank
// tests, and a comparison of two banks by content.
#include "voice/model/InstrumentFile.h"
#include "voice/model/QRN_SoundBank_R8.h"

#include "WavFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bankfix
{
using Bytes = std::vector<uint8_t>;

// A 16-bit (or 8-bit) mono PCM WAV file of `frames` frames of a ramp.
inline Bytes monoWav (size_t frames, uint16_t bits = 16, uint16_t channels = 1, uint16_t tag = 1)
{
    // The data chunk holds frames × channels × bits/8 bytes at 44100 Hz, so monoWav (300) gives
    // 600 bytes and monoWav (64, 8) gives 64. Tag 1 is PCM, and the tests pass 3 for a float file.
    return wavfix::buildWav (wavfix::formatPayload (tag, channels, 44100, bits),
                             {{"data", wavfix::rampData (frames * channels * (bits / 8))}});
}

// A record that plays `sampleName`, looping from loopFrame to endFrame (16-bit frames).
inline InstrumentSplitRecord splitRecord (const std::string& sampleName, uint32_t loopFrame,
                                          uint32_t endFrame, uint8_t keyLow = 0, uint8_t keyHigh = 127)
{
    // The sample has a name and a format but no bytes.
    auto sample = std::make_shared<QRN_Sample>();
    sample->setName (sampleName);
    sample->sampleRate = 44100;
    sample->bitsPerSample = 16;
    InstrumentSplitRecord r;
    r.setDefaults();
    r.head.keyLow = keyLow;
    r.head.keyHigh = keyHigh;
    r.setSample (sample);
    // Offsets are in bytes, two per 16-bit frame: splitRecord ("low", 100, 200) loops from byte
    // 200 and ends at byte 400.
    r.parameters.waveAddress.loopOffset.set (loopFrame * 2);
    r.parameters.waveAddress.endOffset.set (endFrame * 2);
    return r;
}

// Writes an instrument file; the last record is marked.
inline void writeInstrument (const juce::File& file, std::vector<InstrumentSplitRecord> records)
{
    // records must not be empty. Only the last record gets the flag.
    records.back().head.setLastRecord (true);
    Bytes bytes;
    // A failed ASSERT here returns from this helper only, so the calling test carries on after it.
    ASSERT_TRUE (writeInstrumentFile (records, bytes, false, {}));
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

// Creates the parent folder first, so that nested paths such as "wav/s.wav" in a fresh folder can
// be written.
inline void writeBytes (const juce::File& file, const Bytes& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

// A parameter block of one default record that plays `sample` up to endOffset (bytes).
inline std::shared_ptr<QRN_Parameter_R8> blockFor (const std::shared_ptr<QRN_Sample>& sample,
                                                   uint32_t endOffset)
{
    auto block = std::make_shared<QRN_Parameter_R8>();
    InstrumentSplitRecord r;
    r.setDefaults();
    r.setSample (sample);
    // The loop point is half the end: blockFor (sample, 1000) loops at 500 and ends at 1000. The
    // sample is not added to any bank, so a caller that skips addSample gets a bank that cannot be
    // laid out.
    r.parameters.waveAddress.loopOffset.set (endOffset / 2);
    r.parameters.waveAddress.endOffset.set (endOffset);
    r.head.setLastRecord (true);
    block->appendRecord (r);
    return block;
}

inline std::shared_ptr<QRN_Sample> sampleOf (size_t bytes, int seed)
{
    auto s = std::make_shared<QRN_Sample>();
    s->data.resize (bytes);
    // Byte k is (k × 13 + seed × 101) mod 256, so seed 1 starts 101, 114, 127. Equal sizes and
    // seeds give identical bytes in separate objects.
    for (size_t k = 0; k < bytes; ++k)
        s->data[k] = uint8_t (k * 13 + size_t (seed) * 101);
    s->sampleRate = 44100;
    s->bitsPerSample = 16;
    return s;
}

inline void expectBlocksEqual (const QRN_Parameter_R8& a, const QRN_Parameter_R8& b, const std::string& where)
{
    // A size mismatch ends this helper before the loop can index b.records past its end.
    ASSERT_EQ (a.records.size(), b.records.size()) << where;
    for (size_t i = 0; i < a.records.size(); ++i)
    {
        const auto& ra = a.records[i];
        const auto& rb = b.records[i];
        EXPECT_TRUE (ra.head == rb.head) << where << " record " << i;
        EXPECT_TRUE (ra.parameters == rb.parameters) << where << " record " << i;
        // Both records play a sample or neither does. Samples are compared by content, so a
        // reloaded bank whose samples are new objects still matches.
        ASSERT_EQ (ra.getSample() == nullptr, rb.getSample() == nullptr) << where;
        if (ra.getSample() != nullptr)
        {
            // Through bytes(): a bank loaded from a file borrows its samples' bytes.
            const auto bytesOf = [] (const QRN_Sample& s) { return Bytes (s.bytes(), s.bytes() + s.size()); };
            EXPECT_EQ (bytesOf (*ra.getSample()), bytesOf (*rb.getSample())) << where << " record " << i;
            EXPECT_EQ (ra.getSample()->bitsPerSample, rb.getSample()->bitsPerSample) << where;
        }
    }
}

// Same program entries, drum sets, records and played sample bytes.
inline void expectBanksEqual (const QRN_SoundBank_R8& a, const QRN_SoundBank_R8& b)
{
    EXPECT_EQ (a.getName(), b.getName());
    EXPECT_EQ (a.bankId, b.bankId);
    for (int p = 0; p < QRN_SoundBank_R8::programCount; ++p)
    {
        const auto& ea = a.getProgramSlots()[size_t (p)].entries;
        const auto& eb = b.getProgramSlots()[size_t (p)].entries;
        ASSERT_EQ (ea.size(), eb.size()) << "program " << p;
        for (size_t i = 0; i < ea.size(); ++i)
        {
            EXPECT_EQ (ea[i].key, eb[i].key) << "program " << p;
            expectBlocksEqual (*ea[i].block, *eb[i].block, "program " + std::to_string (p));
        }
    }
    ASSERT_EQ (a.getDrumsets().size(), b.getDrumsets().size());
    for (size_t d = 0; d < a.getDrumsets().size(); ++d)
    {
        const auto& da = a.getDrumsets()[d];
        const auto& db = b.getDrumsets()[d];
        EXPECT_EQ (da.indexKey(), db.indexKey());
        EXPECT_EQ (da.startNote, db.startNote);
        EXPECT_EQ (da.endNote, db.endNote);
        EXPECT_EQ (da.exclusiveGroups(), db.exclusiveGroups());
        ASSERT_EQ (da.notePrograms.size(), db.notePrograms.size());
        for (size_t n = 0; n < da.notePrograms.size(); ++n)
            expectBlocksEqual (*da.notePrograms[n], *db.notePrograms[n],
                               "drum set note " + std::to_string (n));
    }
    // Samples are only counted here, because their bytes were already compared through the records
    // that play them.
    EXPECT_EQ (a.getSamples().size(), b.getSamples().size());
}
} // namespace bankfix
