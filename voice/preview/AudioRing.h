#pragma once
// The stereo ring between the preview's render thread (the one writer) and the
// audio callback (the one reader). No lock: each index is stored by its own
// side only, with release after the frames it covers, and loaded by the other
// with acquire. The reader never passes the writer: what was not rendered in
// time plays as silence, never as the ring's older contents.
#include <atomic>
#include <cstdint>
#include <vector>

class AudioRing
{
public:
    static constexpr int ringFrames = 40000;
    // The renderer writes at least this many frames once it writes at all.
    static constexpr int minRenderFrames = 100;
    // The renderer keeps at most this much ahead, so that a write of the
    // smallest size can never reach frames the reader has not taken.
    static constexpr int maxTargetFill = ringFrames - minRenderFrames - 1;
    static constexpr int initialTargetFill = 1024;

    // Allocates both channels, cleared; not ready until prepare().
    AudioRing();

    // Clears the ring, puts both indices at 0 and marks it ready, once; later
    // calls do nothing. Call before the render thread first writes.
    void prepare();
    bool isReady() const { return ready.load (std::memory_order_acquire); }
    // The callback does nothing more from here on (the output is going away).
    void markNotReady() { ready.store (false, std::memory_order_release); }

    // --- Render thread ---
    // Frames written and not yet read.
    int buffered() const;
    // Appends frames (at most the free space; the rest is dropped).
    void write (const float* left, const float* right, int frames);
    int getTargetFill() const { return targetFill.load (std::memory_order_relaxed); }

    // --- Audio callback ---
    // Fills `frames` frames of both outputs: what was written, in wrapped
    // pieces, then silence; a null channel is skipped. Returns the frames
    // taken from the ring.
    int read (float* left, float* right, int frames);
    // Keeps twice the callback's block and a little more ahead.
    void setTargetFillForBlock (int blockFrames);

    // --- The device's rate (0 until a device started) ---
    void setOutputRate (double rate) { outputRate.store (rate, std::memory_order_relaxed); }
    double getOutputRate() const { return outputRate.load (std::memory_order_relaxed); }

    int getReadIndex() const { return readIndex.load (std::memory_order_acquire); }
    int getWriteIndex() const { return writeIndex.load (std::memory_order_acquire); }

private:
    std::vector<float> left, right;
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };
    std::atomic<int> targetFill { initialTargetFill };
    std::atomic<bool> ready { false };
    std::atomic<double> outputRate { 0.0 };
};
