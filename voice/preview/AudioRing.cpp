/*
 * Implements the lock-free single-writer, single-reader ring. Both indices wrap at ringFrames, and
 * framesBetween gives their distance. write is clamped to the free space minus one frame, and read
 * takes at most what is buffered and pads the rest with silence. Each copy is split at the ring's
 * end into two memcpy calls, the second of which is empty unless the span wraps.
 */
#include "voice/preview/AudioRing.h"

#include <algorithm>
#include <cstring>

namespace
{
// Distance forward from one index to the other, modulo the ring: from 39990 to 10 gives -39980 +
// 40000 = 20.
int framesBetween (int from, int to)
{
    const int d = to - from;
    return d < 0 ? d + AudioRing::ringFrames : d;
}
} // namespace

AudioRing::AudioRing() : left ((size_t) ringFrames, 0.0f), right ((size_t) ringFrames, 0.0f) {}

void AudioRing::prepare()
{
    // Clearing a ring that is already ready would race with the running writer and reader, so
    // later calls return at once.
    if (isReady())
        return;
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writeIndex.store (0, std::memory_order_relaxed);
    readIndex.store (0, std::memory_order_relaxed);
    // Release, so that an audio thread that sees ready also sees the cleared channels and zeroed
    // indices.
    ready.store (true, std::memory_order_release);
}

int AudioRing::buffered() const
{
    return framesBetween (readIndex.load (std::memory_order_acquire), writeIndex.load (std::memory_order_relaxed));
}

void AudioRing::write (const float* l, const float* r, int frames)
{
    const int start = writeIndex.load (std::memory_order_relaxed);
    // One frame stays free: a full ring must not look empty.
    frames = std::clamp (frames, 0, ringFrames - 1 - buffered());
    // Example: start 39900 and 300 frames give 100 frames at the end and 200 at the start; the
    // index moves on to 200.
    const int first = std::min (frames, ringFrames - start);
    std::memcpy (left.data() + start, l, sizeof (float) * (size_t) first);
    std::memcpy (right.data() + start, r, sizeof (float) * (size_t) first);
    std::memcpy (left.data(), l + first, sizeof (float) * (size_t) (frames - first));
    std::memcpy (right.data(), r + first, sizeof (float) * (size_t) (frames - first));
    const int next = start + frames;
    writeIndex.store (next >= ringFrames ? next - ringFrames : next, std::memory_order_release);
}

int AudioRing::read (float* l, float* r, int frames)
{
    frames = std::max (frames, 0);
    const int start = readIndex.load (std::memory_order_relaxed);
    const int available = framesBetween (start, writeIndex.load (std::memory_order_acquire));
    // The reader never takes more than the writer has published, so unrendered frames come out as
    // zeros, not as stale data.
    const int taken = std::min (frames, available);
    const int first = std::min (taken, ringFrames - start);
    const auto copyChannel = [&] (float* out, const std::vector<float>& channel)
    {
        if (out == nullptr)
            return;
        std::memcpy (out, channel.data() + start, sizeof (float) * (size_t) first);
        std::memcpy (out + first, channel.data(), sizeof (float) * (size_t) (taken - first));
        std::fill (out + taken, out + frames, 0.0f);
    };
    copyChannel (l, left);
    copyChannel (r, right);
    const int next = start + taken;
    readIndex.store (next >= ringFrames ? next - ringFrames : next, std::memory_order_release);
    return taken;
}

void AudioRing::setTargetFillForBlock (int blockFrames)
{
    // Example: a 512-frame block gives 2 × 512 + 20 = 1044. The result is capped at maxTargetFill,
    // which is 39899.
    const long target = 2L * std::max (blockFrames, 0) + 20;
    targetFill.store ((int) std::min<long> (target, maxTargetFill), std::memory_order_relaxed);
}
