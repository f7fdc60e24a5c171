// The block renderer's kernel on SSE4.1: groups of four lanes. There is no
// gather: each lane's sample pair is read on its own.
#include "voice/preview/ToneGenLanes.h"

#if defined(__SSE4_1__)
#include <cstring>
#include <immintrin.h>

namespace
{
// The same operations on four 32-bit lanes in SSE registers; mullo, min and blendv need SSE4.1,
// hence the __SSE4_1__ guard around the whole struct.
struct Isa
{
    static constexpr int width = 4;
    static constexpr int interleave = 2;
    using I = __m128i;
    using F = __m128;
    using Wrap = __m128i; // lanes that have not reached their loop end

    // Aligned loads and stores, so the pointer must be on a 16-byte boundary; loadfu and storefu
    // take any address.
    static I load (const int32_t* p) { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); }
    static void store (int32_t* p, I v) { _mm_store_si128 (reinterpret_cast<__m128i*> (p), v); }
    static F loadf (const float* p) { return _mm_load_ps (p); }
    static void storef (float* p, F v) { _mm_store_ps (p, v); }
    static F loadfu (const float* p) { return _mm_loadu_ps (p); }
    static void storefu (float* p, F v) { _mm_storeu_ps (p, v); }
    static I set (int32_t v) { return _mm_set1_epi32 (v); }
    static F setf (float v) { return _mm_set1_ps (v); }

    static I add (I a, I b) { return _mm_add_epi32 (a, b); }
    static I sub (I a, I b) { return _mm_sub_epi32 (a, b); }
    static I mullo (I a, I b) { return _mm_mullo_epi32 (a, b); }
    static I bitAnd (I a, I b) { return _mm_and_si128 (a, b); }
    static I min (I a, I b) { return _mm_min_epi32 (a, b); }
    template <int n> static I srai (I a) { return _mm_srai_epi32 (a, n); }
    template <int n> static I srli (I a) { return _mm_srli_epi32 (a, n); }
    template <int n> static I slli (I a) { return _mm_slli_epi32 (a, n); }

    static F cvt (I a) { return _mm_cvtepi32_ps (a); }
    static F addf (F a, F b) { return _mm_add_ps (a, b); }
    static F subf (F a, F b) { return _mm_sub_ps (a, b); }
    static F mulf (F a, F b) { return _mm_mul_ps (a, b); }

    static F minf (F a, F b) { return _mm_min_ps (a, b); }
    static F xorf (F a, F b) { return _mm_xor_ps (a, b); }
    // The compare gives all ones where a <= 0, and masking -0.0f with it leaves only the sign bit
    // there and 0 elsewhere: a = -2 gives -0.0f, a = 3 gives +0.0f. A NaN compares false and gets
    // 0.
    static F signUnlessPositive (F a)
    {
        return _mm_and_ps (_mm_cmple_ps (a, _mm_setzero_ps()), _mm_set1_ps (-0.0f));
    }

    // Inverted mask: all ones where edge > position, that is, lanes not yet at the edge, so the
    // where-operations act on the cleared lanes.
    static Wrap reached (I position, I edge) { return _mm_cmpgt_epi32 (edge, position); }
    // All four sign bits set (0xF) means no lane reached its edge; any other movemask value means
    // at least one did.
    static bool any (Wrap below) { return _mm_movemask_ps (_mm_castsi128_ps (below)) != 0xF; }
    // andnot keeps b only where below is clear: positions 10 and 50 against an edge of 40 subtract
    // b from the second lane only.
    static I subWhere (Wrap below, I a, I b) { return _mm_sub_epi32 (a, _mm_andnot_si128 (below, b)); }
    static I addWhere (Wrap below, I a, I b) { return _mm_add_epi32 (a, _mm_andnot_si128 (below, b)); }

    // Lanes below their read limit read from the pool (the others read
    // index 0, which every lane's pool has, and take their guard word).
    template <int bytesPerSample>
    static I pairs (I n, I limit, I guard, const uint8_t* pool)
    {
        const I inside = _mm_cmplt_epi32 (n, limit);
        // Unsigned, so that the indices need no sign extension.
        alignas (16) uint32_t at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_and_si128 (n, inside));
        alignas (16) uint32_t word[4];
        for (int l = 0; l < 4; ++l)
        {
            // 16-bit pools read four bytes at 2n, the sample and its neighbour; 8-bit pools read
            // two bytes at n, zero-extended into the word.
            if constexpr (bytesPerSample == 2)
                std::memcpy (&word[l], pool + 2 * size_t (at[l]), 4);
            else
            {
                uint16_t two;
                std::memcpy (&two, pool + size_t (at[l]), 2);
                word[l] = two;
            }
        }
        // blendv picks by each byte's top bit; inside is all ones or all zeros per lane, so each
        // lane takes its whole pool word or its whole guard word.
        return _mm_blendv_epi8 (guard, _mm_load_si128 (reinterpret_cast<const __m128i*> (word)), inside);
    }
    static I gather16 (I n, I limit, I guard, const uint8_t* pool) { return pairs<2> (n, limit, guard, pool); }
    static I gather8 (I n, I limit, I guard, const uint8_t* pool) { return pairs<1> (n, limit, guard, pool); }

    // A tile of frames x lanes into each lane's row.
    static void toRows (const float (*tile)[tonegen::maxWidth], int frames, const int16_t* laneRow,
                        float (*rows)[tonegen::blockFrames])
    {
        // A frame count that is not a multiple of four rounds up to one; with blockFrames 64, the
        // extra frames stay within the tile and the rows.
        for (int f = 0; f < frames; f += width)
        {
            F r0 = _mm_load_ps (tile[f]), r1 = _mm_load_ps (tile[f + 1]);
            F r2 = _mm_load_ps (tile[f + 2]), r3 = _mm_load_ps (tile[f + 3]);
            // After the transpose, r0 to r3 each hold one lane's frames f..f+3 instead of one
            // frame's four lanes.
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const F lanes[] = { r0, r1, r2, r3 };
            for (int l = 0; l < width; ++l)
                _mm_store_ps (rows[laneRow[l]] + f, lanes[l]);
        }
    }
};
} // namespace

#include "voice/preview/ToneGenKernelBody.h"

tonegen::Kernels tonegen::sse41Kernels() { return { Isa::width, &renderBlock<Isa>, &mixBlock<Isa> }; }
#else
// Built without SSE4.1: width 0 and null kernels.
tonegen::Kernels tonegen::sse41Kernels() { return { 0, nullptr, nullptr }; }
#endif
