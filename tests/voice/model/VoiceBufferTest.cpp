/*
 * Tests VoiceBuffer, which stores sample bytes in one pool next to a parameter image that a render
 * pass loads. The tests cover where samples land in the pool and how identical samples are found
 * again by name and bytes. They also cover how the pool's storage grows, is cleared, shared and
 * handed to another buffer, and how WAV files and a voice file's sample section are imported. Most
 * tests first call RenderPass::markImageLoaded to reset the changed flag, then check whether an
 * action raises isImageChanged again. The last two tests run a render thread against edits made on
 * the test thread and count any pass that could read moved or rewritten bytes.
 */
#include "voice/model/VoiceBuffer.h"

#include "voice/model/Md5.h"
#include "voice/model/WavFixtures.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

using namespace wavfix;

namespace
{
// Copies the used part of the pool, padding included, so tests can check the bytes between samples
// that copySampleBytes would not show.
Bytes poolBytes (const VoiceBuffer& buffer)
{
    // The copy is made while this SampleAccess exists; the returned vector no longer refers to the
    // pool.
    const VoiceBuffer::SampleAccess access (buffer);
    return Bytes (access.pool(), access.pool() + access.poolUsed());
}

// Hands the importer an ExactBuffer sized to the file rather than the vector's own storage, the
// same way the truncation test passes shorter lengths.
WaveImportResult addWave (VoiceBuffer& buffer, const Bytes& file)
{
    const ExactBuffer exact (file, file.size());
    return buffer.addWaveFile (exact.data.get(), exact.size);
}

TEST (VoiceBuffer, SamplesStartAtAlignedOffsets)
{
    // With 32 given to the constructor, the tests expect each sample to start at a multiple of 32.
    VoiceBuffer buffer (32);
    EXPECT_EQ (buffer.addSample (rampData (10).data(), 10, "a", 44100, 16, false), 0);
    EXPECT_EQ (buffer.addSample (rampData (3).data(), 3, "b", 44100, 16, false), 1);
    EXPECT_EQ (buffer.getSample (0)->poolOffset, 0u);
    // 10 bytes at offset 0 end at 10, so the next multiple of 32 is 32. The last sample is not
    // padded, so the pool uses 32 + 3 = 35 bytes.
    EXPECT_EQ (buffer.getSample (1)->poolOffset, 32u);
    EXPECT_EQ (buffer.getPoolUsed(), 35u);
    const Bytes pool = poolBytes (buffer);
    ASSERT_EQ (pool.size(), 35u);
    for (size_t i = 10; i < 32; ++i)
        EXPECT_EQ (pool[i], 0) << i;
    EXPECT_EQ (buffer.copySampleBytes (1), rampData (3));
    // Index 2 is past the two stored samples, so the copy is empty instead of failing.
    EXPECT_TRUE (buffer.copySampleBytes (2).empty());
}

TEST (VoiceBuffer, ReuseFindsOnlyIdenticalSamples)
{
    VoiceBuffer buffer (32);
    const Bytes a = rampData (16);
    // With the last argument true, a later add of the same bytes, rate and kind returns the
    // earlier index and writes nothing, so the pool stays at 16 bytes.
    const int first = buffer.addSampleNamed (a, 44100, 16, true);
    EXPECT_EQ (buffer.addSampleNamed (a, 44100, 16, true), first);
    EXPECT_EQ (buffer.getPoolUsed(), 16u);
    EXPECT_EQ (buffer.sampleName (first), Md5::hexOf (a));

    // Another rate, another kind or no reuse: a new sample.
    EXPECT_NE (buffer.addSampleNamed (a, 22050, 16, true), first);
    EXPECT_NE (buffer.addSampleNamed (a, 44100, 8, true), first);
    EXPECT_NE (buffer.addSampleNamed (a, 44100, 16, false), first);
    // Same name but other bytes is not identical.
    Bytes b = a;
    // Flipping the low bit keeps the length but changes the content, so only the name still
    // matches.
    b[5] ^= 1;
    EXPECT_EQ (buffer.findSample (Md5::hexOf (a), b.data(), b.size(), 44100, 16), -1);
    // The first sample plus the three new ones from the rate, kind and no-reuse adds; findSample
    // adds nothing.
    EXPECT_EQ (buffer.getNumSamples(), 4u);
}

// Whether a stored sample is found again depends on its name: the MD5 of
// its bytes for addSampleNamed (computed only when needed), the given one for
// addSample. Each case stores the listed samples, all of the same bytes, and
// asks for them once more.
struct NameMatchCase
{
    // Label printed with a failing expectation.
    const char* what;
    std::vector<const char*> stored; // "#" stands for addSampleNamed, "=" for addSample under the MD5 text
    const char* asked;               // the same notation
    // Index the ask must return, or -1 when no stored sample fits; in that case the add with reuse
    // gives a new index equal to the number stored.
    int found;
};

class VoiceBufferNameMatch : public ::testing::TestWithParam<NameMatchCase>
{
};

// Each case runs twice: once before any sample's name has been asked for, and once after
// sampleName has been called on every sample. A match must not depend on whether the digest was
// already produced.
TEST_P (VoiceBufferNameMatch, FindsTheFirstSampleOfThatNameAndThoseBytes)
{
    const auto& c = GetParam();
    const Bytes a = rampData (40);
    const std::string digest = Md5::hexOf (a);
    // Only "=" is rewritten; "#" never reaches nameOf as a name because it selects addSampleNamed
    // instead.
    const auto nameOf = [&digest] (const std::string& n) { return n == "=" ? digest : n; };
    for (const bool digestKnown : { false, true })
    {
        VoiceBuffer buffer (32);
        for (const std::string n : c.stored)
            if (n == "#")
                buffer.addSampleNamed (a, 44100, 16, false);
            else
                buffer.addSample (a.data(), a.size(), nameOf (n), 44100, 16, false);
        // Asking each sample's name once forces every digest to exist before the lookups below.
        if (digestKnown)
            for (int i = 0; i < (int) buffer.getNumSamples(); ++i)
                buffer.sampleName (i);
        const std::string asked = c.asked;
        // findSample needs a name, so the lookup is only probed for given names; a "#" ask is
        // checked through the add alone.
        if (asked != "#")
            EXPECT_EQ (buffer.findSample (nameOf (asked), a.data(), a.size(), 44100, 16), c.found) << c.what;
        // Reuse is on, so the add returns the matching index, or appends at index c.stored.size()
        // when nothing fits.
        const int found = asked == "#" ? buffer.addSampleNamed (a, 44100, 16, true)
                                       : buffer.addSample (a.data(), a.size(), nameOf (asked), 44100, 16, true);
        // For example, "another name is another sample" stores two samples and expects -1, so the
        // add must return 2.
        const int expected = c.found >= 0 ? c.found : (int) c.stored.size();
        EXPECT_EQ (found, expected) << c.what << (digestKnown ? ", digests asked for before" : "");
        // The ask must not rename stored samples: a "#" sample reports the MD5 text, just as an
        // "=" sample does.
        for (int i = 0; i < (int) c.stored.size(); ++i)
            EXPECT_EQ (buffer.sampleName (i), nameOf (c.stored[(size_t) i] == std::string ("#") ? "=" : c.stored[(size_t) i]))
                << c.what << ", sample " << i;
    }
}

// For example, "the first of two fitting samples" stores x, # and =. Samples 1 and 2 both carry
// the MD5 text, so asking with "=" must give 1, the earlier one.
INSTANTIATE_TEST_SUITE_P (
    Table, VoiceBufferNameMatch,
    ::testing::Values (NameMatchCase { "two digests", { "#" }, "#", 0 },
                       NameMatchCase { "a digest asked under a given name", { "x", "#" }, "#", 1 },
                       NameMatchCase { "the MD5 text given, the digest asked", { "=" }, "#", 0 },
                       NameMatchCase { "the digest stored, the MD5 text asked", { "#" }, "=", 0 },
                       NameMatchCase { "another name is another sample", { "#", "x" }, "y", -1 },
                       NameMatchCase { "a given name against a digest", { "#" }, "x", -1 },
                       NameMatchCase { "the first of two fitting samples", { "x", "#", "=" }, "=", 1 },
                       NameMatchCase { "the first given name", { "#", "x", "x" }, "x", 1 },
                       NameMatchCase { "the first given MD5 text", { "x", "=", "#" }, "#", 1 }));

// Names are asked out of order (1 before 0) so that each digest must belong to its own sample's
// bytes.
TEST (VoiceBuffer, TheDigestOfASampleIsItsBytesMd5WhereverItStands)
{
    VoiceBuffer buffer (32);
    const Bytes a = rampData (33), b = Bytes (7, 0x5A);
    buffer.addSampleNamed (a, 44100, 16, false);
    buffer.addSampleNamed (b, 22050, 8, false);
    buffer.addSampleNamed (Bytes(), 44100, 16, false);
    EXPECT_EQ (buffer.sampleName (1), Md5::hexOf (b));
    EXPECT_EQ (buffer.sampleName (0), Md5::hexOf (a));
    EXPECT_EQ (buffer.sampleName (2), Md5::hexOf (Bytes()));
    // Index 3 is past the three samples and -1 is negative; both give an empty name rather than
    // failing.
    EXPECT_EQ (buffer.sampleName (3), "");
    EXPECT_EQ (buffer.sampleName (-1), "");

    // Kept samples keep their offsets, and so their digests.
    buffer.keepSamples ({ 1 });
    EXPECT_EQ (buffer.sampleName (0), Md5::hexOf (b));
    // Taken over with the pool they stand in.
    VoiceBuffer other (32);
    // The digest travels with the samples into the other buffer.
    other.takeSamplesFrom (buffer);
    EXPECT_EQ (other.sampleName (0), Md5::hexOf (b));
}

TEST (VoiceBuffer, AReservedPoolIsFilledWithoutMoving)
{
    VoiceBuffer buffer (32);
    // 10000 bytes will take all 30 samples below: 29 × 320 + 300 = 9580.
    ASSERT_TRUE (buffer.reservePool (10000));
    EXPECT_GE (buffer.getPoolCapacity(), 10000u);
    const uint8_t* storage = VoiceBuffer::SampleAccess (buffer).pool();
    // Clears the changed flag so the expectation after the loop sees only what the adds did.
    VoiceBuffer::RenderPass (buffer).markImageLoaded();
    std::vector<Bytes> stored;
    for (int i = 0; i < 30; ++i)
    {
        stored.push_back (Bytes (300, uint8_t (i)));
        ASSERT_EQ (buffer.addSampleNamed (stored.back(), 44100, 16, false), i);
    }
    // Each 300-byte sample but the last is padded to the next multiple of 32, which is 320; the
    // last adds 300 unpadded.
    EXPECT_EQ (buffer.getPoolUsed(), 29u * 320 + 300);
    EXPECT_EQ (VoiceBuffer::SampleAccess (buffer).pool(), storage);
    EXPECT_FALSE (buffer.isImageChanged()) << "nothing the engine took has moved";

    // Less than there is changes nothing.
    EXPECT_TRUE (buffer.reservePool (5000));
    EXPECT_EQ (VoiceBuffer::SampleAccess (buffer).pool(), storage);
    EXPECT_FALSE (buffer.isImageChanged());

    // More moves the samples along and makes the engine reload.
    ASSERT_TRUE (buffer.reservePool (100000));
    EXPECT_GE (buffer.getPoolCapacity(), 100000u);
    EXPECT_TRUE (buffer.isImageChanged());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (buffer.copySampleBytes (i), stored[(size_t) i]) << i;
    EXPECT_EQ (buffer.getPoolUsed(), 29u * 320 + 300);

    // Past the pool's 32-bit range: refused, nothing changed.
    const size_t capacity = buffer.getPoolCapacity();
    // 2^33 bytes is more than 32-bit pool offsets can reach, so the request is refused and
    // capacity and bytes stay as they were.
    EXPECT_FALSE (buffer.reservePool (size_t (1) << 33));
    EXPECT_EQ (buffer.getPoolCapacity(), capacity);
    EXPECT_EQ (buffer.copySampleBytes (29), stored[29]);
}

// A holder of the shared pool reads the samples' bytes in place: whatever
// the buffer does next, those bytes stay as they were.
TEST (VoiceBuffer, SharedPoolBytesNeverChangeUnderTheirHolder)
{
    // Each step shares the pool, does one thing to the buffer, then adds enough bytes to overwrite
    // or outgrow the old storage. The shared bytes must still equal the snapshot.
    const Bytes a = rampData (100), b = Bytes (70, 0x33);
    for (int step = 0; step < 4; ++step)
    {
        VoiceBuffer buffer (32);
        buffer.addSampleNamed (a, 44100, 16, false);
        buffer.addSampleNamed (b, 44100, 16, false);
        // The holder points at the pool's current storage, as the assertion below checks.
        const auto shared = buffer.sharePool();
        ASSERT_EQ (shared.get(), VoiceBuffer::SampleAccess (buffer).pool());
        // Snapshot of the used part at the moment of sharing.
        const Bytes before (shared.get(), shared.get() + buffer.getPoolUsed());
        switch (step)
        {
            case 0: buffer.clearSamplesKeepingStorage(); break; // a conversion filling the buffer again
            case 1: buffer.clearSamples(); break;
            case 2: ASSERT_TRUE (buffer.reservePool (1 << 16)); break; // the storage moves
            case 3: { VoiceBuffer other (32); other.takeSamplesFrom (buffer); } break;
        }
        // 20 samples of 500 bytes, each with its own fill value, so any write into the old storage
        // would show.
        for (int i = 0; i < 20; ++i)
            buffer.addSampleNamed (Bytes (500, uint8_t (0xC0 + i)), 44100, 16, false);
        EXPECT_EQ (Bytes (shared.get(), shared.get() + before.size()), before) << "step " << step;
    }
    // Storage no one else holds is still filled again in place.
    VoiceBuffer buffer (32);
    buffer.addSampleNamed (a, 44100, 16, false);
    const uint8_t* storage = VoiceBuffer::SampleAccess (buffer).pool();
    // The holder is dropped at once, so unlike step 0 the storage is no longer held by anyone else
    // and the test expects it to be filled again in place.
    buffer.sharePool().reset();
    buffer.clearSamplesKeepingStorage();
    buffer.addSampleNamed (b, 44100, 16, false);
    EXPECT_EQ (VoiceBuffer::SampleAccess (buffer).pool(), storage);
}

TEST (VoiceBuffer, ClearSamplesEmptiesPoolAndList)
{
    VoiceBuffer buffer (32);
    // Contrast with clearSamplesKeepingStorage: after this clear the next sample must again start
    // at offset 0 with count and used size back at zero.
    buffer.addSampleNamed (rampData (100), 44100, 16, false);
    buffer.clearSamples();
    EXPECT_EQ (buffer.getNumSamples(), 0u);
    EXPECT_EQ (buffer.getPoolUsed(), 0u);
    EXPECT_EQ (buffer.addSampleNamed (rampData (4), 44100, 16, false), 0);
    EXPECT_EQ (buffer.getSample (0)->poolOffset, 0u);
}

TEST (VoiceBuffer, ClearingButKeepingStorageStartsAfreshInTheSamePages)
{
    VoiceBuffer buffer (32);
    buffer.addSampleNamed (rampData (1000), 44100, 16, false);
    const uint8_t* storage = VoiceBuffer::SampleAccess (buffer).pool();
    {
        VoiceBuffer::RenderPass pass (buffer);
        pass.markImageLoaded();
    }
    // The samples the engine loaded are gone, so the flag must be raised even though the storage
    // stays.
    buffer.clearSamplesKeepingStorage();
    EXPECT_EQ (buffer.getNumSamples(), 0u);
    EXPECT_EQ (buffer.getPoolUsed(), 0u);
    EXPECT_TRUE (buffer.isImageChanged()) << "what the engine took is gone";

    EXPECT_EQ (buffer.addSampleNamed (rampData (500), 22050, 16, false), 0);
    EXPECT_EQ (buffer.getSample (0)->poolOffset, 0u);
    EXPECT_EQ (buffer.copySampleBytes (0), rampData (500));
    EXPECT_EQ (VoiceBuffer::SampleAccess (buffer).pool(), storage);
}

// The 2000 bytes of 0xEE stay in the kept storage. The padding written for the later samples must
// be zeros, not whatever was there before.
TEST (VoiceBuffer, ReusedStorageHasZerosBetweenSamples)
{
    VoiceBuffer buffer (32);
    buffer.addSampleNamed (Bytes (2000, 0xEE), 44100, 16, false);
    buffer.clearSamplesKeepingStorage();
    buffer.addSample (rampData (10).data(), 10, "a", 44100, 16, false);
    buffer.addSample (rampData (3).data(), 3, "b", 44100, 16, false);
    const Bytes pool = poolBytes (buffer);
    ASSERT_EQ (pool.size(), 35u);
    for (size_t i = 10; i < 32; ++i)
        EXPECT_EQ (pool[i], 0) << i << ": no byte of the earlier sample shows through";
}

TEST (VoiceBuffer, GrowingKeepsEverySampleAndMakesTheEngineReloadOnlyWhenTheStorageMoves)
{
    // Each add is preceded by markImageLoaded, so the flag after the add must be set exactly when
    // the storage pointer moved.
    VoiceBuffer buffer (32);
    std::vector<Bytes> stored;
    int moves = 0, reloadsAsked = 0;
    for (int i = 0; i < 300; ++i)
    {
        const uint8_t* before = VoiceBuffer::SampleAccess (buffer).pool();
        VoiceBuffer::RenderPass (buffer).markImageLoaded();
        // Sizes scatter between 1 and 4000 bytes; for example i = 1 gives 1 + 7919 % 4000 = 3920,
        // and i = 2 gives 3839.
        Bytes sample (size_t (1 + (i * 7919) % 4000), uint8_t (i));
        ASSERT_EQ (buffer.addSampleNamed (sample, 44100, 16, false), i);
        stored.push_back (std::move (sample));
        const bool moved = VoiceBuffer::SampleAccess (buffer).pool() != before;
        moves += moved ? 1 : 0;
        reloadsAsked += buffer.isImageChanged() ? 1 : 0;
        EXPECT_EQ (buffer.isImageChanged(), moved) << i;
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ (buffer.copySampleBytes (i), stored[size_t (i)]) << i;
    // The storage grows in steps, not once per sample.
    EXPECT_LT (moves, 30);
    EXPECT_EQ (reloadsAsked, moves);
}

TEST (VoiceBuffer, ImageIsKeptOnlyWhenItDiffers)
{
    VoiceBuffer buffer (32);
    // A new buffer starts with the flag raised, so the engine loads it once.
    EXPECT_TRUE (buffer.isImageChanged()); // a new buffer
    VoiceBuffer::RenderPass (buffer).markImageLoaded();

    const Bytes image = rampData (24);
    buffer.setParameterImage (image);
    EXPECT_TRUE (buffer.isImageChanged());
    VoiceBuffer::RenderPass (buffer).markImageLoaded();

    // The same bytes again are ignored and leave the flag down.
    buffer.setParameterImage (image);
    EXPECT_FALSE (buffer.isImageChanged());
    EXPECT_EQ (buffer.copyParameterImage(), image);

    // One byte shorter counts as different, and the pass then reports 23 as the image size.
    buffer.setParameterImage (Bytes (image.begin(), image.end() - 1));
    EXPECT_TRUE (buffer.isImageChanged());
    {
        VoiceBuffer::RenderPass pass (buffer);
        EXPECT_EQ (pass.imageSize(), 23);
        pass.markImageLoaded();
    }
    // Dropping the image also raises the flag and leaves an empty copy.
    buffer.clearImage();
    EXPECT_TRUE (buffer.isImageChanged());
    EXPECT_TRUE (buffer.copyParameterImage().empty());
}

// ---------------------------------------------------------------------------
// WAV import

TEST (VoiceBufferWave, MonoIsStoredWithSilentTailOnce)
{
    VoiceBuffer buffer (32);
    const Bytes data = rampData (200);
    // The format payload is PCM tag 1, one channel, 32000 Hz and 16 bits, followed by a data chunk
    // of 200 bytes and no sampler chunk.
    const Bytes file = buildWav (formatPayload (1, 1, 32000, 16), {{"data", data}});
    const WaveImportResult r = addWave (buffer, file);
    ASSERT_EQ (r.result, 0);
    EXPECT_EQ (r.firstIndex, 0);
    EXPECT_EQ (r.secondIndex, -1);
    // Without a sampler chunk the result reports root key 60 and no loop.
    EXPECT_EQ (r.loop.rootKey, 60);
    EXPECT_FALSE (r.loop.hasLoop);

    Bytes expected = data;
    // The stored sample is the data followed by 12 zero bytes, 212 in all.
    expected.resize (212, 0);
    EXPECT_EQ (buffer.copySampleBytes (0), expected);
    EXPECT_EQ (buffer.getSample (0)->sampleRate, 32000u);
    EXPECT_EQ (buffer.getSample (0)->kind, 16u);

    const uint32_t used = buffer.getPoolUsed();
    // The same file again finds the stored sample through reuse and writes nothing more to the
    // pool.
    const WaveImportResult again = addWave (buffer, file);
    EXPECT_EQ (again.firstIndex, 0);
    EXPECT_EQ (buffer.getPoolUsed(), used);
}

TEST (VoiceBufferWave, StereoGivesTwoSamplesAndTheLoop)
{
    VoiceBuffer buffer (32);
    const size_t frames = 25;
    // 25 frames of two 16-bit channels take 100 bytes, interleaved left then right.
    const Bytes data = rampData (frames * 4);
    const WaveImportResult r =
        addWave (buffer, buildWav (formatPayload (1, 2, 44100, 16),
                                   {{"data", data}, {"smpl", samplerPayload (48, 1, 3, 20, 60)}}));
    ASSERT_EQ (r.result, 0);
    ASSERT_EQ (buffer.getNumSamples(), 2u);
    // Each channel becomes its own sample of 25 frames × 2 bytes = 50 bytes plus the 12-byte tail,
    // 62 in all.
    EXPECT_EQ (buffer.getSample (r.firstIndex)->byteLength, 2 * frames + 12);
    EXPECT_EQ (buffer.getSample (r.secondIndex)->byteLength, 2 * frames + 12);
    const Bytes right = buffer.copySampleBytes (r.secondIndex);
    // The right channel starts with bytes 2 and 3 of the file data, the second half of the first
    // frame.
    EXPECT_EQ (right[0], data[2]);
    EXPECT_EQ (right[1], data[3]);
    EXPECT_EQ (r.loop.rootKey, 48);
    EXPECT_TRUE (r.loop.hasLoop);
    EXPECT_EQ (r.loop.loopStart, 3u);
    EXPECT_EQ (r.loop.loopEnd, 20u);
}

struct RejectCase
{
    const char* what;
    uint16_t tag;
    uint16_t channels;
    uint16_t bits;
    // The code addWaveFile must report for this format.
    int result;
};

class VoiceBufferWaveReject : public ::testing::TestWithParam<RejectCase>
{
};

TEST_P (VoiceBufferWaveReject, StoresNothing)
{
    // Every rejected format must leave no sample, no pool bytes and both indices at -1.
    const RejectCase c = GetParam();
    VoiceBuffer buffer (32);
    const WaveImportResult r = addWave (
        buffer, buildWav (formatPayload (c.tag, c.channels, 44100, c.bits), {{"data", rampData (48)}}));
    EXPECT_EQ (r.result, c.result) << c.what;
    EXPECT_EQ (r.firstIndex, -1);
    EXPECT_EQ (r.secondIndex, -1);
    EXPECT_EQ (buffer.getNumSamples(), 0u);
    EXPECT_EQ (buffer.getPoolUsed(), 0u);
}

INSTANTIATE_TEST_SUITE_P (
    Table, VoiceBufferWaveReject,
    ::testing::Values (RejectCase{"8-bit", 1, 1, 8, -3}, RejectCase{"24-bit", 1, 2, 24, -3},
                       RejectCase{"4-bit stereo PCM", 1, 2, 4, -3}, RejectCase{"0-bit stereo", 1, 2, 0, -3},
                       RejectCase{"IMA ADPCM stereo", 0x11, 2, 4, -2}, RejectCase{"float", 3, 1, 16, -2},
                       RejectCase{"extensible", 0xFFFE, 1, 16, -2},
                       RejectCase{"three channels", 1, 3, 16, -2}, RejectCase{"no channels", 1, 0, 16, -2}));

TEST (VoiceBufferWave, NotAWaveFileGivesMinusTwo)
{
    VoiceBuffer buffer (32);
    const Bytes junk = rampData (100);
    // Bytes that are not a WAV file give -2, and so do a null pointer with length 0.
    EXPECT_EQ (buffer.addWaveFile (junk.data(), junk.size()).result, -2);
    EXPECT_EQ (buffer.addWaveFile (nullptr, 0).result, -2);
}

TEST (VoiceBufferWave, RealWorldFileImports)
{
    const juce::File file ("/usr/share/sounds/alsa/Front_Center.wav");
    // The test depends on a system sound file and is skipped rather than failed when it is absent.
    if (!file.existsAsFile())
        GTEST_SKIP() << "alsa-utils sounds are not installed";
    juce::MemoryBlock block;
    ASSERT_TRUE (file.loadFileAsData (block));
    VoiceBuffer buffer (32);
    const WaveImportResult r =
        buffer.addWaveFile (static_cast<const uint8_t*> (block.getData()), block.getSize());
    ASSERT_EQ (r.result, 0);
    EXPECT_EQ (buffer.getSample (r.firstIndex)->sampleRate, 48000u);
    EXPECT_GT (buffer.getSample (r.firstIndex)->byteLength, 48000u);
}

// ---------------------------------------------------------------------------
// Sample section of a voice file

Bytes sampleSection (const std::vector<Bytes>& samples, uint32_t rate)
{
    // Section layout: a 32-bit count, then 16 bytes per sample (offset, length, rate and the value
    // 16), then all sample bytes back to back. Offsets count from the start of the sample bytes,
    // so sizes 10, 7 and 10 give offsets 0, 10 and 17 after a 52-byte header.
    Bytes section;
    putU32 (section, uint32_t (samples.size()));
    uint32_t offset = 0;
    for (const auto& s : samples)
    {
        putU32 (section, offset);
        putU32 (section, uint32_t (s.size()));
        putU32 (section, rate);
        putU32 (section, 16);
        offset += uint32_t (s.size());
    }
    for (const auto& s : samples)
        section.insert (section.end(), s.begin(), s.end());
    return section;
}

TEST (VoiceBufferSection, LoadsEverySampleAndMapsIt)
{
    // The section starts at byte 102 of the file, which is passed as its offset.
    Bytes file (102, 0xAA); // what precedes the section in a voice file
    const Bytes section = sampleSection ({rampData (10), rampData (7), rampData (10)}, 22050);
    file.insert (file.end(), section.begin(), section.end());

    VoiceBuffer buffer (32);
    std::vector<int32_t> map;
    ASSERT_TRUE (buffer.loadSamplesFromBytes (file.data(), file.size(), 102, file.size() - 102, map, true));
    // The third sample has the same bytes, rate and kind as the first, so with the final argument
    // true its map entry points at sample 0.
    EXPECT_EQ (map, (std::vector<int32_t>{0, 1, 0})); // the third is identical to the first
    EXPECT_EQ (buffer.copySampleBytes (1), rampData (7));
    EXPECT_EQ (buffer.getSample (1)->sampleRate, 22050u);
}

TEST (VoiceBufferSection, EveryTruncationFailsCleanly)
{
    Bytes file (102, 0);
    const Bytes section = sampleSection ({rampData (10), rampData (7)}, 44100);
    file.insert (file.end(), section.begin(), section.end());
    // Every prefix from 0 bytes up to one short of the file must be refused. The section size is
    // whatever follows byte 102, or 0 when the prefix ends before it.
    for (size_t n = 0; n < file.size(); ++n)
    {
        const ExactBuffer exact (file, n);
        VoiceBuffer buffer (32);
        std::vector<int32_t> map;
        const size_t sectionSize = n > 102 ? n - 102 : 0;
        EXPECT_FALSE (buffer.loadSamplesFromBytes (exact.data.get(), n, 102, sectionSize, map, false)) << n;
    }
}

TEST (VoiceBufferSection, CountBeyondTheSectionFailsWithoutAllocating)
{
    Bytes section = sampleSection ({rampData (4)}, 44100);
    // A one-sample section is 4 + 16 + 4 = 24 bytes, far too few for 0xFFFFFFFF entries of 16
    // bytes each.
    putU32At (section, 0, 0xFFFFFFFFu);
    VoiceBuffer buffer (32);
    std::vector<int32_t> map;
    EXPECT_FALSE (
        buffer.loadSamplesFromBytes (section.data(), section.size(), 0, section.size(), map, false));
    // The map stays empty, so the count was refused before any entries were made.
    EXPECT_TRUE (map.empty());
    // A section that claims to reach past the file.
    EXPECT_FALSE (
        buffer.loadSamplesFromBytes (section.data(), section.size(), 0, section.size() + 1, map, false));
}

TEST (VoiceBuffer, TakingAnotherBuffersSamplesEmptiesTheImageInTheSameStep)
{
    VoiceBuffer buffer (32), opened (32);
    const int old = buffer.addSampleNamed (rampData (40), 44100, 16, false);
    buffer.setParameterImage (rampData (12));
    opened.addSampleNamed (rampData (10), 22050, 16, false);
    opened.addSampleNamed (rampData (3), 32000, 8, false);
    const Bytes openedPool = poolBytes (opened);
    {
        VoiceBuffer::RenderPass pass (buffer);
        pass.markImageLoaded();
    }

    // The pool and sample list of opened come over whole, and in the same call the image is
    // emptied and the flag raised, so no pass sees new samples under the old image.
    buffer.takeSamplesFrom (opened);
    EXPECT_EQ (poolBytes (buffer), openedPool);
    ASSERT_EQ (buffer.getNumSamples(), 2u);
    EXPECT_EQ (buffer.getSample (1)->sampleRate, 32000u);
    // The 10-byte sample sits at 0, so the 3-byte one starts at 32.
    EXPECT_EQ (buffer.getSample (1)->poolOffset, 32u);
    EXPECT_TRUE (buffer.copyParameterImage().empty());
    EXPECT_TRUE (buffer.isImageChanged());
    // The other buffer now holds the former samples, which die with it.
    ASSERT_EQ (opened.getNumSamples(), 1u);
    EXPECT_EQ (opened.copySampleBytes (old), rampData (40));
    // New samples go after the taken ones.
    EXPECT_EQ (buffer.getSample (buffer.addSampleNamed (rampData (5), 44100, 16, false))->poolOffset, 64u);
}

// ---------------------------------------------------------------------------
// The render thread holds sampleMutex (and imageMutex) for its pass and may
// keep pool pointers from its last reload; the model thread grows and clears
// the pool meanwhile. Whenever the pool's storage has moved since the reload,
// the pass must see imageChanged before it reads again.
TEST (VoiceBufferThreads, PoolChangesNeverLeaveTheRenderPassWithAStalePointer)
{
    VoiceBuffer buffer (32);
    std::atomic<bool> done{false};
    std::atomic<int> passes{0}, reloads{0}, stale{0};

    std::thread render (
        [&]
        {
            const uint8_t* pool = nullptr;
            uint32_t used = 0;
            uint32_t sum = 0;
            // The pass keeps running for at least 50 passes even when the test thread finishes
            // first.
            while (!done.load() || passes.load() < 50)
            {
                {
                    VoiceBuffer::RenderPass pass (buffer);
                    if (pass.imageChanged())
                    {
                        // A reload takes the pool pointer and used size from the pass and keeps
                        // them until the next raised flag.
                        pool = pass.pool();
                        used = pass.poolUsed();
                        pass.markImageLoaded();
                        reloads.fetch_add (1);
                    }
                    else if (used > 0 && (pool != pass.pool() || used > pass.poolUsed()))
                    {
                        stale.fetch_add (1);
                        pool = nullptr; // do not read through it
                        used = 0;
                    }
                    for (uint32_t i = 0; i < used; ++i) // read every byte the engine may play
                        sum += pool[i];
                }
                passes.fetch_add (1);
                std::this_thread::yield();
            }
            // The sum exists so that the reads are made; the expectation holds for any value.
            EXPECT_GE (sum, 0u);
        });

    for (int round = 0; round < 40; ++round)
    {
        for (int k = 0; k < 25; ++k)
        {
            // Sample sizes of 500 plus 37 per k make the pool grow and move during each round.
            buffer.addSampleNamed (rampData (size_t (500 + 37 * k)), 44100, 16, false);
            if (k % 5 == 0)
                buffer.setParameterImage (rampData (size_t (8 + k)));
        }
        // Every fourth round takes over another buffer's samples; the other rounds clear the pool.
        if (round % 4 == 3)
        {
            VoiceBuffer opened (32); // an opened document's samples taking over
            opened.addSampleNamed (rampData (size_t (900 + round)), 44100, 16, false);
            buffer.takeSamplesFrom (opened);
        }
        else
        {
            buffer.clearSamples();
        }
    }
    done.store (true);
    render.join();

    EXPECT_EQ (stale.load(), 0);
    EXPECT_GT (reloads.load(), 0);
}

// New samples are copied in without the lock: the bytes a render pass took at
// its last reload must never change under it, also when a conversion clears
// the pool and fills the same storage again.
TEST (VoiceBufferThreads, BytesTheRenderPassReadsNeverChangeUntilItReloads)
{
    VoiceBuffer buffer (32);
    std::atomic<bool> done{false};
    std::atomic<int> passes{0}, changed{0}, compared{0};

    std::thread render (
        [&]
        {
            Bytes taken;
            while (!done.load() || passes.load() < 50)
            {
                {
                    VoiceBuffer::RenderPass pass (buffer);
                    if (pass.imageChanged())
                    {
                        // The pass copies every used byte at each reload, to compare against on
                        // later passes.
                        taken.assign (pass.pool(), pass.pool() + pass.poolUsed());
                        pass.markImageLoaded();
                    }
                    else if (! taken.empty())
                    {
                        compared.fetch_add (1);
                        // Any difference means bytes the pass took were rewritten without the flag
                        // being raised.
                        if (! std::equal (taken.begin(), taken.end(), pass.pool()))
                            changed.fetch_add (1);
                    }
                }
                passes.fetch_add (1);
                std::this_thread::yield();
            }
        });

    for (int round = 0; round < 60; ++round)
    {
        for (int k = 0; k < 20; ++k)
        {
            // Each round fills with its own byte value, so refilling kept storage with new samples
            // would change what a pass took.
            buffer.addSampleNamed (Bytes (size_t (300 + 41 * k), uint8_t (0x80 | round)), 44100, 16, false);
            // As a commit after the edit does: the engine reloads and takes the new
            // sample too, then reads it on while the next one is copied in.
            buffer.setParameterImage (rampData (size_t (8 + (round * 20 + k) % 50)));
            // Waits for two more completed passes; the second starts after the image was set, so
            // the render thread has reloaded and then compares while the next sample is copied in.
            const int seen = passes.load();
            while (passes.load() < seen + 2)
                std::this_thread::yield();
        }
        // Clears while keeping the storage, so the next round refills the same pages the pass may
        // still hold.
        buffer.clearSamplesKeepingStorage();
    }
    done.store (true);
    render.join();
    EXPECT_EQ (changed.load(), 0);
    EXPECT_GT (compared.load(), 0);
}
} // namespace
