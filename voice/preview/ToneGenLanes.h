#pragma once
// The block renderer's vector layout: the voices of a pass as structure of
// arrays, one array per register field over every lane, lanes in groups of
// the vector width. Voices of one filter kind and sample format share a
// group; spare lanes of a group play silence and are never mixed.
//
// Plain data only: the kernels that read it are built once per instruction
// set, and nothing here may be compiled into them as a shared inline function.
#include <cstdint>

namespace tonegen
{
// 128 voices, and each of the eight kinds padded to whole groups of at most 16.
constexpr int maxLanes = 256;
// Frames per block. A block starts each position afresh from its sample
// index, which keeps every position inside the block within 32 bits.
constexpr int blockFrames = 64;
// The longest step a lane takes: 128 samples a frame (16.16).
constexpr int32_t maxLaneStep = 1 << 23;
// Sample indices stay below this, so that no sum of an index and a step overflows.
constexpr int64_t maxLaneIndex = int64_t (1) << 30;
// The row spare lanes write their silence to.
constexpr int spareRow = 128;
// Groups a kernel renders side by side, so that the filters' chains overlap.
constexpr int maxInterleave = 4;
constexpr int maxWidth = 16;

enum LaneKind : uint8_t
{
    lowPassKind,
    highPassKind,
    bandPassKind,
    onePoleKind,
    kindCount
};

struct alignas(64) LaneState
{
    // Position: sample index and 16-bit fraction, as a block leaves them.
    int32_t index[maxLanes];
    int32_t fraction[maxLanes];
    int32_t step[maxLanes]; // 16.16, at most maxLaneStep and at most the loop
    // The loop end and the loop length, each as a sample index and a fraction.
    int32_t loopEndIndex[maxLanes];
    int32_t loopEndFraction[maxLanes];
    int32_t loopIndex[maxLanes];
    int32_t loopFraction[maxLanes];
    // Samples below this index are read with their neighbour from the pool;
    // from it on (the pool's last sample, or every index of a spare lane) the
    // guard word stands in: the sample with itself as its neighbour.
    int32_t readLimit[maxLanes];
    int32_t guard[maxLanes];
    // The ramps in floats, exactly: the level and its step and target are
    // whole numbers, the cutoff ones whole numbers / 32,768, as the filter
    // uses them.
    float level[maxLanes], levelStep[maxLanes], levelTarget[maxLanes];
    float cutoff[maxLanes], cutoffStep[maxLanes], cutoffTarget[maxLanes];
    float damping[maxLanes], smooth[maxLanes];
    float state1[maxLanes], state2[maxLanes], smoothed[maxLanes];

    // One block's output of the groups being rendered, frame by frame, before
    // it is turned into rows.
    float tile[maxInterleave][blockFrames][maxWidth];
    // One block's output per voice (row), each voice's frames side by side,
    // rows in voice order; spare lanes write to the last row, never mixed.
    float rows[spareRow + 1][blockFrames];
};

// Consecutive groups of one kind and sample format.
struct GroupRun
{
    int firstLane;
    int groups;
    LaneKind kind;
    bool sixteenBit;
};

// One block of every group run: renders the lanes' next `frames` frames
// (1..blockFrames) and writes each lane's output to its row.
struct BlockJob
{
    LaneState* lanes;
    const GroupRun* runs;
    int runCount;
    const int16_t* laneRow; // per lane, its row (spareRow for a spare lane)
    const uint8_t* pool;
    int frames;
};

// Adds `rows` rows of one block, in row order, into the output frames.
struct MixJob
{
    const LaneState* lanes;
    const float* gainLeft; // per row
    const float* gainRight;
    int rowCount;
    int frames;
    float* left;
    float* right;
};

// The kernels of one instruction set.
struct Kernels
{
    int width; // lanes per group
    void (*renderBlock) (const BlockJob&);
    void (*mixBlock) (const MixJob&);
};

Kernels scalarKernels();
Kernels sse41Kernels();
Kernels avx2Kernels();
Kernels avx512Kernels();
} // namespace tonegen
