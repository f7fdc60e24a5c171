/*
 * Tests a RIFF WAVE decoder on byte buffers built by the wavfix fixtures, each copied into a
 * buffer of exactly the file's size so that any read past the end leaves the buffer. The
 * parameterised tables check the format fields, the raw "data" bytes, the left and right split of
 * stereo frames, and the "smpl" root key and loop read from chunks of each size. The single tests
 * cover structure: the header and first-chunk checks, odd chunks with or without a pad byte,
 * declared sizes larger than the file or smaller than it, and every prefix of a valid file.
 */
#include "voice/model/QRN_WaveDecoder.h"

#include "voice/model/WavFixtures.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

using namespace wavfix;

namespace
{
// Copies the file into an ExactBuffer of exactly its size, so the decoder gets no slack bytes past
// the last chunk.
QRN_WaveDecoder decode (const Bytes& file)
{
    const ExactBuffer exact (file, file.size());
    return QRN_WaveDecoder (exact.data.get(), uint32_t (exact.size));
}

// ---------------------------------------------------------------------------
// Formats: widths, channel counts, with and without "smpl".

struct FormatCase
{
    // Sample width in bits; the test derives the byte width as bits / 8.
    uint16_t bits;
    uint16_t channels;
    // Adds a "smpl" chunk after "data"; without one, the default root key and no loop are
    // expected.
    bool withSampler;
    // Builds the "fmt " payload with extensibleFormatPayload, which the decoder must report as tag
    // 0xFFFE; otherwise tag 1.
    bool extensible;
};

class WaveFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P (WaveFormats, DataChannelsAndSamplerAsStored)
{
    const FormatCase c = GetParam();
    // Ten frames of ramp bytes; for 24-bit stereo that is 10 * 3 * 2 = 60 bytes.
    const size_t frames = 10;
    const size_t width = c.bits / 8;
    const Bytes data = rampData (frames * width * c.channels);
    std::vector<Chunk> chunks = {{"data", data}};
    if (c.withSampler)
        chunks.push_back ({"smpl", samplerPayload (72, 1, 2, 8, 60)});
    const Bytes fmt = c.extensible ? extensibleFormatPayload (c.channels, 22050, c.bits)
                                   : formatPayload (1, c.channels, 22050, c.bits);

    const QRN_WaveDecoder wave = decode (buildWav (fmt, chunks));
    ASSERT_TRUE (wave.isValid());
    EXPECT_EQ (wave.getFormatTag(), c.extensible ? 0xFFFE : 1);
    EXPECT_EQ (wave.getChannels(), c.channels);
    EXPECT_EQ (wave.getSampleRate(), 22050u);
    EXPECT_EQ (wave.getBitsPerSample(), c.bits);
    EXPECT_EQ (wave.getData(), data);

    // Frames are interleaved left then right, each sample width bytes long; the expected channels
    // are cut from the same bytes at offsets f * 2 * width and f * 2 * width + width.
    if (c.channels == 2)
    {
        Bytes left, right;
        for (size_t f = 0; f < frames; ++f)
        {
            const auto frame = data.begin() + long (f * 2 * width);
            left.insert (left.end(), frame, frame + long (width));
            right.insert (right.end(), frame + long (width), frame + long (2 * width));
        }
        EXPECT_EQ (wave.getLeft(), left);
        EXPECT_EQ (wave.getRight(), right);
    }
    else
    {
        // Mono data is left only in getData; both channel vectors stay empty.
        EXPECT_TRUE (wave.getLeft().empty());
        EXPECT_TRUE (wave.getRight().empty());
    }

    // Without "smpl" the root key is 60 and the loop fields stay zero.
    EXPECT_EQ (wave.rootKey, c.withSampler ? 72 : 60);
    EXPECT_EQ (wave.hasLoop, c.withSampler);
    EXPECT_EQ (wave.loopStart, c.withSampler ? 2u : 0u);
    EXPECT_EQ (wave.loopEnd, c.withSampler ? 8u : 0u);
}

// Covers 8, 16 and 24 bits, mono and stereo, with and without "smpl", and two extensible formats.
INSTANTIATE_TEST_SUITE_P (Table, WaveFormats,
                          ::testing::Values (FormatCase{8, 1, false, false}, FormatCase{8, 2, true, false},
                                             FormatCase{16, 1, true, false}, FormatCase{16, 2, false, false},
                                             FormatCase{16, 2, true, false}, FormatCase{24, 1, false, false},
                                             FormatCase{24, 2, true, false}, FormatCase{16, 1, false, true},
                                             FormatCase{24, 2, true, true}));

// ---------------------------------------------------------------------------
// The "smpl" chunk by size.

struct SamplerCase
{
    // Payload size of the "smpl" chunk; it decides which fields the decoder may read.
    size_t size;
    uint32_t loopCount;
    uint8_t rootKey;
    bool hasLoop;
    uint32_t loopStart;
    uint32_t loopEnd;
};

class WaveSampler : public ::testing::TestWithParam<SamplerCase>
{
};

TEST_P (WaveSampler, ReadsOnlyWhatTheChunkHolds)
{
    const SamplerCase c = GetParam();
    // The chunk is the last thing in the file, in a buffer of exactly the
    // file's size: any read past its payload is a read past the buffer.
    const Bytes file =
        buildWav (formatPayload (1, 1, 44100, 16),
                  {{"data", rampData (8)},
                   {"smpl", samplerPayload (0x1234, c.loopCount, 100, 200, c.size), {}, false}});
    const QRN_WaveDecoder wave = decode (file);
    ASSERT_TRUE (wave.isValid());
    EXPECT_EQ (wave.rootKey, c.rootKey);
    EXPECT_EQ (wave.hasLoop, c.hasLoop);
    EXPECT_EQ (wave.loopStart, c.loopStart);
    EXPECT_EQ (wave.loopEnd, c.loopEnd);
}

// Sizes 13 and 15 are odd, and the chunk is built without a pad byte (the trailing false), so it
// still ends the file. From 13 bytes on, only the low byte 0x34 of 0x1234 reaches rootKey. A loop
// counts only when the chunk holds both its start and its end (52 bytes or more) and the loop
// count is not zero.
INSTANTIATE_TEST_SUITE_P (
    Table, WaveSampler,
    ::testing::Values (SamplerCase{12, 1, 60, false, 0, 0},   // no unity note
                       SamplerCase{13, 1, 0x34, false, 0, 0}, // the low byte only, nothing past the chunk
                       SamplerCase{15, 1, 0x34, false, 0, 0},
                       SamplerCase{36, 1, 0x34, false, 0, 0},   // declares a loop it does not hold
                       SamplerCase{48, 1, 0x34, false, 100, 0}, // the start only
                       SamplerCase{52, 1, 0x34, true, 100, 200}, SamplerCase{60, 1, 0x34, true, 100, 200},
                       SamplerCase{60, 0, 0x34, false, 0, 0})); // no loops declared

// ---------------------------------------------------------------------------
// Structure of the file.

TEST (WaveDecoder, RejectsWhatIsNotAWaveFormFirstChunkFmt)
{
    const Bytes good = buildWav (formatPayload (1, 1, 44100, 16), {{"data", rampData (4)}});
    EXPECT_TRUE (decode (good).isValid());

    // Eleven bytes is shorter than the 12-byte RIFF header.
    EXPECT_FALSE (decode (Bytes (good.begin(), good.begin() + 11)).isValid());

    Bytes notWave = good;
    // Offset 8 holds the form type, which must be "WAVE".
    std::memcpy (notWave.data() + 8, "AVI ", 4);
    EXPECT_FALSE (decode (notWave).isValid());

    Bytes notRiff = good;
    // The file must start with "RIFF".
    std::memcpy (notRiff.data(), "RIFX", 4);
    EXPECT_FALSE (decode (notRiff).isValid());

    // A "LIST" chunk before "fmt ".
    Bytes listFirst = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                       'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    // The original chunks follow the "LIST" chunk, and the RIFF size at offset 4 is rewritten as
    // the total minus 8, so chunk order is the only fault.
    const Bytes rest (good.begin() + 12, good.end());
    listFirst.insert (listFirst.end(), rest.begin(), rest.end());
    putU32At (listFirst, 4, uint32_t (listFirst.size() - 8));
    EXPECT_FALSE (decode (listFirst).isValid());
}

TEST (WaveDecoder, WithoutDataChunkIsValidAndEmpty)
{
    // A file with only "fmt " still decodes; the data is empty and the sampler fields keep their
    // defaults.
    const QRN_WaveDecoder wave = decode (buildWav (formatPayload (1, 2, 44100, 16), {}));
    EXPECT_TRUE (wave.isValid());
    EXPECT_TRUE (wave.getData().empty());
    EXPECT_TRUE (wave.getLeft().empty());
    EXPECT_EQ (wave.rootKey, 60);
    EXPECT_FALSE (wave.hasLoop);
}

TEST (WaveDecoder, OddChunksWithAndWithoutPadByte)
{
    // The "bext" payload is 5 bytes, an odd size, so a pad byte may or may not follow it.
    const Bytes data = rampData (6);
    // A zero pad byte: the walk continues at the even position.
    const QRN_WaveDecoder padded =
        decode (buildWav (formatPayload (1, 1, 44100, 16), {{"bext", rampData (5)}, {"data", data}}));
    EXPECT_EQ (padded.getData(), data);

    // The writer left the pad out: the next id starts right after the payload.
    const QRN_WaveDecoder unpadded = decode (
        buildWav (formatPayload (1, 1, 44100, 16), {{"bext", rampData (5), {}, false}, {"data", data}}));
    EXPECT_EQ (unpadded.getData(), data);
}

TEST (WaveDecoder, LaterDataChunkReplacesEarlierOne)
{
    const QRN_WaveDecoder wave = decode (
        buildWav (formatPayload (1, 1, 44100, 16), {{"data", rampData (4)}, {"data", {9, 8, 7, 6, 5, 4}}}));
    // Only the last "data" chunk is kept; its bytes are not appended to the first chunk's bytes.
    EXPECT_EQ (wave.getData(), (Bytes{9, 8, 7, 6, 5, 4}));
}

TEST (WaveDecoder, StereoStrayByteIsDropped)
{
    // Each 16-bit stereo frame is 4 bytes: 40 bytes make 10 frames, and byte 40 belongs to no
    // frame.
    const Bytes data = rampData (41); // 10 frames of 16-bit stereo and one stray byte
    const QRN_WaveDecoder wave = decode (buildWav (formatPayload (1, 2, 44100, 16), {{"data", data}}));
    ASSERT_TRUE (wave.isValid());
    EXPECT_EQ (wave.getLeft().size(), 20u);
    EXPECT_EQ (wave.getRight().size(), 20u);
    // The last right sample is bytes 38 and 39, so the stray byte 40 reaches neither channel.
    EXPECT_EQ (wave.getRight().back(), data[39]);
}

TEST (WaveDecoder, StereoBelowEightBitsLeavesChannelsEmpty)
{
    // Each of these widths gives 0 bytes per sample, so nothing can be split, but the raw data is
    // still kept.
    for (uint16_t bits : {0, 4, 7})
    {
        const QRN_WaveDecoder wave =
            decode (buildWav (formatPayload (1, 2, 44100, bits), {{"data", rampData (32)}}));
        EXPECT_TRUE (wave.isValid()) << bits;
        EXPECT_EQ (wave.getData().size(), 32u) << bits;
        EXPECT_TRUE (wave.getLeft().empty()) << bits;
        EXPECT_TRUE (wave.getRight().empty()) << bits;
    }
}

TEST (WaveDecoder, DataDeclaredLongerThanFileIsReadToTheEnd)
{
    const Bytes data = rampData (20);
    // Declares 1000 bytes where 20 exist; the decoder reads up to the end of the buffer.
    const Bytes file = buildWav (formatPayload (1, 1, 44100, 16), {{"data", data, 1000}});
    const QRN_WaveDecoder wave = decode (file);
    ASSERT_TRUE (wave.isValid());
    EXPECT_EQ (wave.getData(), data);

    // Even with a declared size that wraps a 32-bit position.
    const QRN_WaveDecoder huge =
        decode (buildWav (formatPayload (1, 1, 44100, 16), {{"data", data, 0xFFFFFFF8u}}));
    EXPECT_EQ (huge.getData(), data);
}

TEST (WaveDecoder, DeclaredRiffSizeLimitsTheWalk)
{
    // The RIFF size passed below ends the walk 12 bytes short of the file's end, inside the
    // 20-byte data payload, so only 20 - 12 = 8 bytes are read.
    const Bytes data = rampData (20);
    const Bytes full = buildWav (formatPayload (1, 1, 44100, 16), {{"data", data}});
    // The declared size stops 8 bytes into the payload.
    const Bytes file =
        buildWav (formatPayload (1, 1, 44100, 16), {{"data", data}}, uint32_t (full.size() - 8 - 12));
    const QRN_WaveDecoder wave = decode (file);
    ASSERT_TRUE (wave.isValid());
    EXPECT_EQ (wave.getData(), Bytes (data.begin(), data.begin() + 8));
}

TEST (WaveDecoder, FormatChunkSizeIsHonouredWithoutPad)
{
    // An 18-byte "fmt " (with an empty extension) puts the next chunk at 38.
    Bytes fmt = formatPayload (1, 1, 44100, 16);
    // Appends a zero extension size, so the "fmt " payload is 18 bytes: 12 + 8 + 18 puts "data" at
    // 38, with no pad since 18 is even.
    putU16 (fmt, 0);
    const Bytes data = rampData (6);
    const QRN_WaveDecoder wave = decode (buildWav (fmt, {{"data", data}}));
    EXPECT_EQ (wave.getData(), data);
}

// Every prefix of a valid file: no read past the end; too short for the
// format chunk is invalid, anything longer holds a prefix of the data.
TEST (WaveDecoder, EveryPrefixOfAValidFileIsHandled)
{
    // The file holds an odd "bext" chunk, the data and a trailing "smpl" chunk, so the cuts pass
    // through each kind of chunk.
    const Bytes data = rampData (40);
    const Bytes file =
        buildWav (formatPayload (1, 2, 32000, 16),
                  {{"bext", rampData (7)}, {"data", data}, {"smpl", samplerPayload (61, 1, 1, 5, 60)}});
    for (size_t n = 0; n <= file.size(); ++n)
    {
        // Each prefix gets a buffer of exactly n bytes, so a read past n leaves the allocation.
        const ExactBuffer exact (file, n);
        const QRN_WaveDecoder wave (exact.data.get(), uint32_t (n));
        // 36 is 12 bytes of header plus 8 of chunk header plus the 16-byte "fmt " payload; any
        // shorter prefix is invalid.
        if (n < 36)
        {
            EXPECT_FALSE (wave.isValid()) << n;
            continue;
        }
        ASSERT_TRUE (wave.isValid()) << n;
        const Bytes& got = wave.getData();
        ASSERT_LE (got.size(), data.size()) << n;
        EXPECT_TRUE (std::equal (got.begin(), got.end(), data.begin())) << n;
        // Only whole 4-byte frames are split, 2 bytes to each side: with 10 data bytes the prefix
        // has 2 frames and left holds 4 bytes.
        EXPECT_EQ (wave.getLeft().size(), (got.size() / 4) * 2) << n;
        if (n == file.size())
        {
            EXPECT_EQ (got, data);
            EXPECT_EQ (wave.rootKey, 61);
            EXPECT_TRUE (wave.hasLoop);
        }
    }
}

// A WAV file as shipped by a Debian package (alsa-utils).
TEST (WaveDecoder, RealWorldFileDecodes)
{
    // Skipped when the sound file is missing, so the suite runs without it.
    const juce::File file ("/usr/share/sounds/alsa/Front_Center.wav");
    if (!file.existsAsFile())
        GTEST_SKIP() << "alsa-utils sounds are not installed";
    juce::MemoryBlock block;
    ASSERT_TRUE (file.loadFileAsData (block));
    const QRN_WaveDecoder wave (static_cast<const uint8_t*> (block.getData()), uint32_t (block.getSize()));
    ASSERT_TRUE (wave.isValid());
    EXPECT_EQ (wave.getFormatTag(), 1);
    EXPECT_EQ (wave.getChannels(), 1);
    EXPECT_EQ (wave.getBitsPerSample(), 16);
    EXPECT_EQ (wave.getSampleRate(), 48000u);
    EXPECT_GT (wave.getData().size(), 48000u);
    EXPECT_EQ (wave.getData().size() % 2, 0u);
    // 44 bytes is the smallest header before the data: 12 for RIFF, 8 + 16 for "fmt ", 8 for the
    // "data" chunk header.
    EXPECT_LE (wave.getData().size(), block.getSize() - 44);
}
} // namespace
