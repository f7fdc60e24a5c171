// The ring between the render thread and the audio callback: reads and
// writes in wrapped pieces for any block size, silence instead of old frames
// when the renderer is behind, and a target that never outgrows the ring.
#include "voice/preview/AudioRing.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace
{
// Writes `frames` frames numbered from `first` (left) and their negatives (right).
void writeNumbered (AudioRing& ring, int frames, int first)
{
    std::vector<float> l ((size_t) frames), r ((size_t) frames);
    std::iota (l.begin(), l.end(), float (first));
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = -l[i];
    ring.write (l.data(), r.data(), frames);
}

// Moves both indices to `index` with the ring empty.
void moveTo (AudioRing& ring, int index)
{
    std::vector<float> scratch (AudioRing::ringFrames);
    while (ring.getReadIndex() != index)
    {
        const int step = std::min (3000, (index - ring.getReadIndex() + AudioRing::ringFrames) % AudioRing::ringFrames);
        writeNumbered (ring, step, 0);
        ring.read (scratch.data(), scratch.data(), step);
    }
}

std::unique_ptr<AudioRing> preparedRing()
{
    auto ring = std::make_unique<AudioRing>();
    ring->prepare();
    return ring;
}
} // namespace

TEST (AudioRing, AReadAcrossTheEndCopiesBothPiecesInOrder)
{
    const auto owned = preparedRing();
    auto& ring = *owned;
    moveTo (ring, 39800);
    writeNumbered (ring, 600, 1);
    ASSERT_EQ (ring.getWriteIndex(), 400);

    std::vector<float> l (512), r (512);
    EXPECT_EQ (ring.read (l.data(), r.data(), 512), 512);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (l[(size_t) i], float (i + 1)) << i;
        ASSERT_EQ (r[(size_t) i], -float (i + 1)) << i;
    }
    EXPECT_EQ (ring.getReadIndex(), 312) << "200 from the end, 312 from the start";
    EXPECT_EQ (ring.buffered(), 88);
}

TEST (AudioRing, AReadEndingAtTheRingsEndLeavesTheIndexAtZero)
{
    const auto owned = preparedRing();
    auto& ring = *owned;
    moveTo (ring, 39488);
    writeNumbered (ring, 1000, 0);
    std::vector<float> l (512), r (512);
    ring.read (l.data(), r.data(), 512);
    EXPECT_EQ (ring.getReadIndex(), 0);
    EXPECT_EQ (l.back(), 511.0f);
}

TEST (AudioRing, AnUnderrunPlaysSilenceNotTheRingsOlderFrames)
{
    const auto owned = preparedRing();
    auto& ring = *owned;
    writeNumbered (ring, 5000, 1); // older frames all over the ring
    std::vector<float> scratch (5000);
    ring.read (scratch.data(), scratch.data(), 5000);

    writeNumbered (ring, 100, 7001);
    std::vector<float> l (512, 9.0f), r (512, 9.0f);
    EXPECT_EQ (ring.read (l.data(), r.data(), 512), 100);
    EXPECT_EQ (l[99], 7100.0f);
    for (size_t i = 100; i < 512; ++i)
    {
        ASSERT_EQ (l[i], 0.0f) << i;
        ASSERT_EQ (r[i], 0.0f) << i;
    }
    EXPECT_EQ (ring.getReadIndex(), 5100) << "the reader waits where the writer is";

    EXPECT_EQ (ring.read (l.data(), r.data(), 512), 0) << "stopped renderer: silence";
    EXPECT_EQ (l[0], 0.0f);
}

TEST (AudioRing, ABlockLargerThanTheRingStaysInsideIt)
{
    const auto owned = preparedRing();
    auto& ring = *owned;
    moveTo (ring, 30000);
    for (int i = 0; i < 14; ++i) // the last write finds room for 999 frames only
        writeNumbered (ring, 3000, 1 + 3000 * i);
    ASSERT_EQ (ring.buffered(), AudioRing::ringFrames - 1) << "a full ring keeps one frame free";

    std::vector<float> l (50000, 9.0f), r (50000, 9.0f);
    EXPECT_EQ (ring.read (l.data(), r.data(), 50000), AudioRing::ringFrames - 1);
    EXPECT_EQ (l[0], 1.0f);
    EXPECT_EQ (l[39998], 39999.0f);
    EXPECT_EQ (l[39999], 0.0f);
    EXPECT_EQ (l[49999], 0.0f);
    EXPECT_EQ (ring.getReadIndex(), ring.getWriteIndex());

    ring.setTargetFillForBlock (50000);
    EXPECT_EQ (ring.getTargetFill(), AudioRing::maxTargetFill);
    EXPECT_LT (ring.getTargetFill() + AudioRing::minRenderFrames, AudioRing::ringFrames)
        << "the smallest write from just below the target still fits";
}

TEST (AudioRing, IsPreparedOnceAndKeepsTargetAndRate)
{
    const auto owned = std::make_unique<AudioRing>();
    auto& ring = *owned;
    EXPECT_FALSE (ring.isReady());
    EXPECT_EQ (ring.getTargetFill(), 1024);
    ring.prepare();
    writeNumbered (ring, 10, 1);
    ring.prepare(); // the engine built again: the ring is not cleared under the reader
    EXPECT_EQ (ring.buffered(), 10);
    ring.setTargetFillForBlock (441);
    EXPECT_EQ (ring.getTargetFill(), 902);
    std::vector<float> l (4);
    EXPECT_EQ (ring.read (l.data(), nullptr, 4), 4) << "a mono device takes the left side";
    EXPECT_EQ (l[3], 4.0f);
}
