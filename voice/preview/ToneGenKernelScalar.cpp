// The block renderer's kernel one lane at a time, for voices too few to fill
// a vector: it keeps each voice's state in registers, four voices side by
// side, and runs on any x86-64.
#include "voice/preview/ToneGenLanes.h"

#include <cstring>

namespace
{
struct Isa
{
    static constexpr int width = 1;
    static constexpr int interleave = 4;
    using I = int32_t;
    using F = float;
    using Wrap = bool;

    static I load (const int32_t* p) { return *p; }
    static void store (int32_t* p, I v) { *p = v; }
    static F loadf (const float* p) { return *p; }
    static void storef (float* p, F v) { *p = v; }
    static F loadfu (const float* p) { return *p; }
    static void storefu (float* p, F v) { *p = v; }
    static I set (int32_t v) { return v; }
    static F setf (float v) { return v; }

    // Integer arithmetic goes through uint32_t so that overflow wraps modulo 2^32, as the vector
    // instructions do, instead of being undefined signed overflow.
    static I add (I a, I b) { return int32_t (uint32_t (a) + uint32_t (b)); }
    static I sub (I a, I b) { return int32_t (uint32_t (a) - uint32_t (b)); }
    static I mullo (I a, I b) { return int32_t (uint32_t (a) * uint32_t (b)); }
    static I bitAnd (I a, I b) { return a & b; }
    static I min (I a, I b) { return a < b ? a : b; }
    template <int n> static I srai (I a) { return a >> n; }
    template <int n> static I srli (I a) { return int32_t (uint32_t (a) >> n); }
    template <int n> static I slli (I a) { return int32_t (uint32_t (a) << n); }

    static F cvt (I a) { return float (a); }
    static F addf (F a, F b) { return a + b; }
    static F subf (F a, F b) { return a - b; }
    static F mulf (F a, F b) { return a * b; }


    // True once the position is at or past the edge: the opposite sense of the SSE4.1 mask, which
    // marks lanes still below it.
    static Wrap reached (I position, I edge) { return position >= edge; }
    static bool any (Wrap m) { return m; }
    // -int32_t (m) is 0 or all ones, so b is dropped or kept: with m true, a = 100 and b = 30 give
    // 70; with m false, 100.
    static I subWhere (Wrap m, I a, I b) { return sub (a, b & -int32_t (m)); }
    static I addWhere (Wrap m, I a, I b) { return add (a, b & -int32_t (m)); }

    // Four bytes from byte 2n hold sample n and its neighbour n + 1 as the two 16-bit halves of
    // one word; memcpy allows any alignment.
    static I gather16 (I n, I limit, I guard, const uint8_t* pool)
    {
        if (n >= limit)
            return guard;
        uint32_t word;
        std::memcpy (&word, pool + 2 * size_t (n), 4);
        return int32_t (word);
    }
    // Two bytes from byte n, zero-extended: on little-endian x86-64, sample n is the low byte and
    // sample n + 1 the next.
    static I gather8 (I n, I limit, I guard, const uint8_t* pool)
    {
        if (n >= limit)
            return guard;
        uint16_t two;
        std::memcpy (&two, pool + size_t (n), 2);
        return two;
    }

    // Column 0 of the tile is the single lane; its frames go to that lane's row, which is spareRow
    // for a spare lane.
    static void toRows (const float (*tile)[tonegen::maxWidth], int frames, const int16_t* laneRow,
                        float (*rows)[tonegen::blockFrames])
    {
        float* row = rows[laneRow[0]];
        for (int f = 0; f < frames; ++f)
            row[f] = tile[f][0];
    }
};
} // namespace

#include "voice/preview/ToneGenKernelBody.h"

tonegen::Kernels tonegen::scalarKernels() { return { Isa::width, &renderBlock<Isa>, &mixBlock<Isa> }; }
