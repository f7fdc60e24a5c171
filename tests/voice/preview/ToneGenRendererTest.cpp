// The register file and the block renderer: registers decoded, samples read
// and interpolated, loops wrapped, ramps and filters, voices that would read
// outside the pool, the frame budget against the audio ring, other device
// rates, and no allocation in a pass on any render path.
#include "voice/preview/ToneGenerator.h"

#include "AllocationCounter.h"
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace previewtest;

namespace
{
// Tests ToneGenerator's register writes, its block renderer and its frame budget against an
// AudioRing. The Renderer fixture builds a fresh generator for each test. usePool keeps the sample
// bytes in the fixture before handing their pointer and size to the generator, so a test calls it
// before playing a voice. render sizes both output buffers to the frame count and zeroes them
// before each pass. It returns a copy of the left channel only, so tests that check the right side
// read the right member.
class Renderer : public ::testing::Test
{
protected:
    std::vector<float> render (int frames)
    {
        left.assign ((size_t) frames, 0.0f);
        right.assign ((size_t) frames, 0.0f);
        g->renderFrames (frames, left.data(), right.data());
        return left;
    }
    void usePool (std::vector<uint8_t> bytes)
    {
        pool = std::move (bytes);
        g->setSamplePool (pool.data(), pool.size());
    }

    std::unique_ptr<ToneGenerator> g = std::make_unique<ToneGenerator>();
    std::vector<uint8_t> pool;
    std::vector<float> left, right;
};
} // namespace

TEST_F (Renderer, RegistersAreDecodedAsTheChipHasThem)
{
    auto& r = g->registers (5);
    r.position = 0x1234;
    // The written word is 1,615: the part above bit 4 (100) replaces the whole-sample half of the
    // position and keeps its 16-bit fraction. Of the low nibble 0xF only 0x0C reaches format, so
    // the two lowest bits are not stored.
    g->toneGenWriteRegister (startAddressRegister, 5, (100u << 4) | 0x0C | 0x3);
    EXPECT_EQ (r.position, (uint64_t (100) << 16) | 0x1234) << "the fraction stays";
    EXPECT_EQ (r.format, 0x0Cu);
    g->toneGenWriteRegister (panRegister, 5, 0xAB12);
    EXPECT_EQ (r.panLeft, 0xAB);
    EXPECT_EQ (r.panRight, 0x12);
    // The upper half 0xFFF4 is read as a signed 16-bit step, -12, and the lower half is the
    // target.
    g->toneGenWriteRegister (levelRampRegister, 5, 0xFFF4'1234);
    EXPECT_EQ (r.levelStep, -12);
    EXPECT_EQ (r.levelTarget, 0x1234);
    g->toneGenWriteRegister (statusRegister, 5, 0x0740'0000);
    EXPECT_EQ (r.filterType, 7);
    EXPECT_FALSE (r.isOn());
    g->toneGenWriteRegister (volumeRegister, 5, 0xFC04'0000);
    EXPECT_EQ (r.volume, 0xFC04);

    // Writes to unknown register numbers and to slots 250 and -1 must leave slot 5 unchanged byte
    // for byte, which memcmp over the whole register struct checks.
    const auto before = r;
    for (int ignored : { 0x0000, 0x0001, 0x0400, 0x0401, 0x0C02, 0x0003, 0x7777 })
        g->toneGenWriteRegister (ignored, 5, 0xFFFFFFFF);
    g->toneGenWriteRegister (stepRegister, 250, 1);
    g->toneGenWriteRegister (stepRegister, -1, 1);
    EXPECT_EQ (std::memcmp (&before, &r, sizeof (r)), 0);
}

TEST_F (Renderer, EightBitSamplesAreCentredOn0x80)
{
    usePool ({ 0x80, 0x00, 0xFF, 0x40 });
    play (*g, 0, { .loopEnd = 4, .sixteenBit = false });
    // Each byte becomes (byte - 0x80) x 256 / 32,768: 0xFF gives 127 x 256, and 0x40 gives -64 x
    // 256. With the default pan both sides come out equal.
    const auto out = render (4);
    EXPECT_FLOAT_EQ (out[0], 0.0f);
    EXPECT_FLOAT_EQ (out[1], -1.0f) << "0x00 is -32,768 before scaling";
    EXPECT_FLOAT_EQ (out[2], 127.0f * 256 / 32768);
    EXPECT_FLOAT_EQ (out[3], -64.0f * 256 / 32768);
    EXPECT_EQ (left, right);
}

TEST_F (Renderer, AStepSeveralLoopsPastTheEndWrapsInOneFrame)
{
    usePool (pool16 ({ 0, 1000, 2000, 3000, 4000, 5000, 6000, 7000 }));
    // Loop 2..6; 13.5 samples a frame.
    play (*g, 0, { .start = 0, .loopStart = 2, .loopEnd = 6, .step = 13 * 65536 + 32768 });
    // Positions run 0, 13.5 and 19. Anything past loop end 6 drops by the loop length 4 until it
    // is inside: 13.5 becomes 9.5, then 5.5, which interpolates 5,000 and 6,000 to 5,500.
    const auto out = render (3);
    EXPECT_NEAR (out[0], 0.0f, 1e-6);
    EXPECT_NEAR (out[1], 5500.0f / 32768, 1e-6) << "13.5 wraps to 5.5";
    EXPECT_NEAR (out[2], 3000.0f / 32768, 1e-6) << "19 wraps to 3";
    EXPECT_EQ (g->registers (0).position, uint64_t (4) << 16 | 0x8000) << "16.5 wraps to 4.5";
}

TEST_F (Renderer, ThePoolsLastSampleIsItsOwnNeighbour)
{
    // The pool ends with the loop: the sample after the last is never read.
    usePool (pool16 ({ 100, 200, 300, 400 }));
    play (*g, 0, { .loopEnd = 4, .step = 32768 });
    // A step of one half reads positions 0, 0.5, … 3.5. Every half position is the mean of its two
    // neighbours, except 3.5, which gives 400 rather than a blend with sample 0 at the loop start.
    const auto out = render (8);
    const float expected[] = { 100, 150, 200, 250, 300, 350, 400, 400 };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (out[i], expected[i] / 32768, 1e-6) << i;
}

TEST_F (Renderer, TheOnePoleFilterSettlesOnAConstantInput)
{
    usePool (pool16 ({ 12000, 12000, 12000, 12000 }));
    play (*g, 0, { .loopEnd = 4, .cutoff = 8192 });
    // The input is constant, so any difference between the first two frames comes from the filter.
    // After 200 frames the output has reached the input.
    const auto out = render (200);
    EXPECT_NE (out[1], out[0]) << "it does filter";
    EXPECT_NEAR (out[199], 12000.0f / 32768, 1e-6);
}

TEST_F (Renderer, LevelAndCutoffRampTowardTheirTargetsAndAStepOfZeroJumps)
{
    usePool (pool16 ({ 16384, 16384, 16384, 16384 }));
    play (*g, 0, { .loopEnd = 4 });
    auto& r = g->registers (0);
    g->toneGenWriteRegister (levelRegister, 0, 0);
    // The upper half (the step) is 0 and the lower half is the target 20,000. The output is the
    // sample (one half) scaled by 20,000 / 32,768.
    g->toneGenWriteRegister (levelRampRegister, 0, 20000);
    render (1);
    EXPECT_EQ (r.level, 20000) << "a step of 0 lifts the level to the target at once";
    EXPECT_NEAR (left[0], 0.5f * 20000 / 32768, 1e-6);

    // Step -1,000 and target 17,500: two frames take 20,000 to 18,000. The next two would reach
    // 16,000, but the level is clamped at the target.
    g->toneGenWriteRegister (levelRampRegister, 0, uint32_t (uint16_t (-1000)) << 16 | 17500);
    render (2);
    EXPECT_EQ (r.level, 18000);
    render (2);
    EXPECT_EQ (r.level, 17500) << "and stops there";
    g->toneGenWriteRegister (levelRampRegister, 0, 0u << 16 | 30000);
    render (1);
    EXPECT_EQ (r.level, 30000);
    g->toneGenWriteRegister (levelRampRegister, 0, 0u << 16 | 100);
    render (1);
    EXPECT_EQ (r.level, 30000) << "but never lowers it";

    g->toneGenWriteRegister (cutoffRegister, 0, 1000u << 16);
    // The cutoff starts at 1,000 and moves by 300 a frame: three frames give 1,900. The fourth
    // would give 2,200 and stops at 2,000.
    g->toneGenWriteRegister (cutoffRampRegister, 0, 300u << 16 | 2000);
    render (3);
    EXPECT_EQ (r.cutoff, 1900);
    render (1);
    EXPECT_EQ (r.cutoff, 2000);
}

struct OutsideCase
{
    const char* name;
    Voice voice;
    // Counted in samples: the test multiplies by two for 16-bit voices to get the pool's bytes.
    size_t poolSamples;
};

// Lets gtest print a case by its name and not by its raw bytes.
void PrintTo (const OutsideCase& c, std::ostream* os) { *os << c.name; }

class RendererOutside : public Renderer, public ::testing::WithParamInterface<OutsideCase>
{
};

TEST_P (RendererOutside, SwitchesTheVoiceOffBeforeItReads)
{
    const auto c = GetParam();
    // Every byte is 0x7F, so any sample read from the pool would give a nonzero output. Only exact
    // silence and a slot switched off pass the test.
    usePool (std::vector<uint8_t> (c.poolSamples * (c.voice.sixteenBit ? 2 : 1), 0x7F));
    play (*g, 3, c.voice);
    const auto out = render (64);
    EXPECT_FALSE (g->registers (3).isOn());
    for (float v : out)
        ASSERT_EQ (v, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Renderer, RendererOutside,
    ::testing::Values (OutsideCase { "start past the pool", { .start = 8, .loopStart = 0, .loopEnd = 4 }, 8 },
                       OutsideCase { "loop end past the pool", { .loopStart = 0, .loopEnd = 9 }, 8 },
                       OutsideCase { "loop end a fraction past", { .loopStart = 0, .loopEnd = 8 }, 7 },
                       OutsideCase { "loop of no length", { .loopStart = 4, .loopEnd = 4 }, 8 },
                       OutsideCase { "loop end before its start", { .loopStart = 6, .loopEnd = 2 }, 8 },
                       OutsideCase { "8-bit end past the pool", { .loopEnd = 9, .sixteenBit = false }, 8 },
                       OutsideCase { "empty pool", { .loopEnd = 4 }, 0 }));

TEST_F (Renderer, SilentSlotsAndSlotsAbove127AreNotRendered)
{
    usePool (pool16 ({ 30000, 30000, 30000, 30000 }));
    // Slot 128 lies past slots 0 to 127. Its position must stay 0, which shows that it was never
    // advanced.
    play (*g, 128, { .loopEnd = 4 });
    play (*g, 0, { .loopEnd = 4 });
    g->toneGenWriteRegister (statusRegister, 0, voiceOffStatus);
    for (float v : render (16))
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (g->registers (128).position, 0u);
    EXPECT_EQ (g->getSoundingSlots(), 0);
}

TEST_F (Renderer, PansAndVolumeScaleEachSide)
{
    usePool (pool16 ({ 16384, 16384, 16384, 16384 }));
    play (*g, 0, { .loopEnd = 4 });
    g->toneGenWriteRegister (panRegister, 0, 64 << 8 | 0);
    g->toneGenWriteRegister (volumeRegister, 0, 16384u << 16);
    render (2);
    // gain = 16,384 x 64 / 32,768 = 32: one half of full level each way.
    EXPECT_NEAR (left[1], 0.5f, 1e-6);
    EXPECT_EQ (right[1], 0.0f);
}

// --- The frame budget ----------------------------------------------------------------------------

TEST (RenderBudget, RendersWhatTheRingLacksAndRunsTheTicksItCompletes)
{
    auto g = std::make_unique<ToneGenerator>();
    AudioRing ring;
    ring.prepare();
    ring.setTargetFillForBlock (512);
    // Rendering the whole target of 1,044 frames from empty is 2 x 512 + 20: two ticks complete
    // and 20 frames remain toward the next.
    ASSERT_EQ (ring.getTargetFill(), 1044);

    EXPECT_EQ (g->toneGenRender (ring), 1044);
    EXPECT_EQ (ring.buffered(), 1044);
    EXPECT_EQ (g->getTicksRun(), 2);
    EXPECT_EQ (g->getFrameRemainder(), 20);

    EXPECT_EQ (g->toneGenRender (ring), 0) << "the ring holds enough";
    EXPECT_EQ (g->getTicksRun(), 2) << "and no tick runs";

    std::vector<float> l (50), r (50);
    ring.read (l.data(), r.data(), 50);
    // The ring lacks 50 frames, but a pass renders at least 100. That leaves 1,044 - 50 + 100 =
    // 1,094 frames buffered and a remainder of 20 + 100 = 120, still short of a tick.
    EXPECT_EQ (g->toneGenRender (ring), 100) << "a gap of 50 still renders 100";
    EXPECT_EQ (ring.buffered(), 1094);
    EXPECT_EQ (g->getTicksRun(), 2);
    EXPECT_EQ (g->getFrameRemainder(), 120);

    ring.read (l.data(), r.data(), 50);
    ring.setTargetFillForBlock (4000);
    // The gap toward the larger target is more than one pass may render, so the pass stops at its
    // cap.
    EXPECT_EQ (g->toneGenRender (ring), 3000) << "at most 3,000 a pass";
}

TEST (RenderBudget, AnotherDeviceRateKeepsPitchAndTickLength)
{
    auto g = std::make_unique<ToneGenerator>();
    std::vector<uint8_t> pool (20000 * 2, 0);
    g->setSamplePool (pool.data(), pool.size());
    play (*g, 0, { .loopEnd = 20000 });
    g->setOutputRate (48000);
    std::vector<float> l (4800), r (4800);
    // 4,800 frames at 48 kHz advance the position by 4,800 x 44,100 / 48,000 = 4,410 samples.
    g->renderFrames (4800, l.data(), r.data());
    // 0.1 s of output plays 0.1 s of a 44.1 kHz sample.
    EXPECT_NEAR (double (g->registers (0).position) / 65536, 4410.0, 0.05);

    g->renderFrames (4800, l.data(), r.data()); // 9,600 frames: 9,600 x 44,100 / (512 x 48,000) = 17.2 ticks
    EXPECT_EQ (g->getTicksRun(), 17);
    g->setOutputRate (44100);
    const auto before = g->getTicksRun();
    // Back at 44.1 kHz one tick is 512 frames. The 0.2 tick left over from before, plus 3 new
    // ticks, still completes only 3.
    g->renderFrames (512 * 3, l.data(), r.data());
    EXPECT_EQ (g->getTicksRun() - before, 3);
}

TEST (RenderBudget, APassAllocatesNothing)
{
    for (auto path : ToneGenerator::renderPaths)
    {
        // Paths that cannot run on this machine are skipped, not failed.
        if (! ToneGenerator::renderPathRuns (path))
            continue;
        SCOPED_TRACE (ToneGenerator::renderPathName (path));
        auto g = std::make_unique<ToneGenerator>();
        ASSERT_TRUE (g->setRenderPath (path));
        std::vector<uint8_t> pool (64 * 1024, 0x11);
        g->setSamplePool (pool.data(), pool.size());
        for (int v = 0; v < ToneGenerator::voiceCount; ++v)
            play (*g, v, { .start = uint32_t (v), .loopStart = 0, .loopEnd = 30000, .step = 70000u + uint32_t (v),
                           .filterType = v % 8 });
        AudioRing ring;
        ring.prepare();
        ring.setTargetFillForBlock (1400);
        std::vector<float> l (ToneGenerator::maxPassFrames), r (ToneGenerator::maxPassFrames);

        // Counting starts before both calls, so renderFrames and toneGenRender must each allocate
        // nothing.
        const hvtest::CountAllocations allocations;
        g->renderFrames (ToneGenerator::maxPassFrames, l.data(), r.data());
        // The ring starts empty, and renderFrames does not fill it, so this pass renders toward
        // the target set for a block of 1,400.
        EXPECT_EQ (g->toneGenRender (ring), 2820);
        EXPECT_EQ (allocations.count(), 0);
        EXPECT_EQ (g->getSoundingSlots(), 128);
    }
}
