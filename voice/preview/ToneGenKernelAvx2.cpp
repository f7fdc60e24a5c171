// The block renderer's kernel on AVX2: groups of eight lanes, the sample
// pairs fetched with one masked gather.
#include "voice/preview/ToneGenLanes.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace
{
// The operations the kernel body is written over, each mapped to one AVX2 instruction on eight
// 32-bit lanes.
struct Isa
{
    static constexpr int width = 8;
    // renderRun hands renderGroups at most two groups at once; an odd group left over is rendered
    // alone.
    static constexpr int interleave = 2;
    using I = __m256i;
    using F = __m256;
    using Wrap = __m256i; // lanes that have not reached their loop end

    // The aligned forms need 32-byte aligned addresses; the lane state, tile and rows are read and
    // written through them.
    static I load (const int32_t* p) { return _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)); }
    static void store (int32_t* p, I v) { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), v); }
    static F loadf (const float* p) { return _mm256_load_ps (p); }
    static void storef (float* p, F v) { _mm256_store_ps (p, v); }
    // The unaligned forms serve the mix's left and right outputs, which mixBlock indexes from any
    // frame.
    static F loadfu (const float* p) { return _mm256_loadu_ps (p); }
    static void storefu (float* p, F v) { _mm256_storeu_ps (p, v); }
    static I set (int32_t v) { return _mm256_set1_epi32 (v); }
    static F setf (float v) { return _mm256_set1_ps (v); }

    static I add (I a, I b) { return _mm256_add_epi32 (a, b); }
    static I sub (I a, I b) { return _mm256_sub_epi32 (a, b); }
    static I mullo (I a, I b) { return _mm256_mullo_epi32 (a, b); }
    static I bitAnd (I a, I b) { return _mm256_and_si256 (a, b); }
    static I min (I a, I b) { return _mm256_min_epi32 (a, b); }
    template <int n> static I srai (I a) { return _mm256_srai_epi32 (a, n); }
    template <int n> static I srli (I a) { return _mm256_srli_epi32 (a, n); }
    template <int n> static I slli (I a) { return _mm256_slli_epi32 (a, n); }

    static F cvt (I a) { return _mm256_cvtepi32_ps (a); }
    static F addf (F a, F b) { return _mm256_add_ps (a, b); }
    static F subf (F a, F b) { return _mm256_sub_ps (a, b); }
    static F mulf (F a, F b) { return _mm256_mul_ps (a, b); }

    static F minf (F a, F b) { return _mm256_min_ps (a, b); }
    static F xorf (F a, F b) { return _mm256_xor_ps (a, b); }
    static F signUnlessPositive (F a)
    {
        // The compare is ordered, so NaN counts as positive. Example: step -3 gives -0.0, and xor
        // with it holds the ramp negated; step 2 gives +0.0, leaving it unchanged.
        return _mm256_and_ps (_mm256_cmp_ps (a, _mm256_setzero_ps(), _CMP_LE_OQ), _mm256_set1_ps (-0.0f));
    }

    // All ones where the lane is still below its edge, the inverse of the AVX-512 mask, so
    // subWhere and addWhere use andnot to change only lanes at or past it.
    static Wrap reached (I position, I edge) { return _mm256_cmpgt_epi32 (edge, position); }
    // 0xFF means all eight lanes are still below their edge; any other mask means at least one
    // lane must wrap.
    static bool any (Wrap below) { return _mm256_movemask_ps (_mm256_castsi256_ps (below)) != 0xFF; }
    static I subWhere (Wrap below, I a, I b) { return _mm256_sub_epi32 (a, _mm256_andnot_si256 (below, b)); }
    static I addWhere (Wrap below, I a, I b) { return _mm256_add_epi32 (a, _mm256_andnot_si256 (below, b)); }

    // Lanes at or past their read limit read nothing and take their guard word.
    static I gather16 (I n, I limit, I guard, const uint8_t* pool)
    {
        const I inside = _mm256_cmpgt_epi32 (limit, n);
        // Scale 2 turns index n into byte offset 2n, so one 32-bit read yields sample n in the low
        // half and n+1 in the high half.
        return _mm256_mask_i32gather_epi32 (guard, reinterpret_cast<const int*> (pool), n, inside, 2);
    }
    // Four bytes from up to two before the sample, so that reading never
    // passes the sample's neighbour; the pair is then shifted down.
    static I gather8 (I n, I limit, I guard, const uint8_t* pool)
    {
        const I inside = _mm256_cmpgt_epi32 (limit, n);
        // Example: n = 5 gives lead 2, reads bytes 3..6 and shifts right by 16, leaving bytes 5
        // and 6 lowest; n = 0 reads bytes 0..3 unshifted.
        const I lead = _mm256_min_epi32 (n, _mm256_set1_epi32 (2));
        const I word = _mm256_mask_i32gather_epi32 (guard, reinterpret_cast<const int*> (pool),
                                                    _mm256_sub_epi32 (n, lead), inside, 1);
        return _mm256_srlv_epi32 (word, _mm256_slli_epi32 (lead, 3));
    }

    // A tile of frames x lanes into each lane's row.
    static void toRows (const float (*tile)[tonegen::maxWidth], int frames, const int16_t* laneRow,
                        float (*rows)[tonegen::blockFrames])
    {
        // Each pass transposes eight frames of eight lanes: 32-bit pairs in unpack, then 64-bit
        // pairs in shuffle, then 128-bit halves in permute.
        for (int f = 0; f < frames; f += width)
        {
            F t[8], s[8];
            for (int i = 0; i < 4; ++i)
            {
                const F a = _mm256_load_ps (tile[f + 2 * i]), b = _mm256_load_ps (tile[f + 2 * i + 1]);
                t[2 * i] = _mm256_unpacklo_ps (a, b);
                t[2 * i + 1] = _mm256_unpackhi_ps (a, b);
            }
            // s[4i + j], half q: column 4q + j of frames 4i..4i+3.
            for (int i = 0; i < 2; ++i)
            {
                s[4 * i] = _mm256_shuffle_ps (t[4 * i], t[4 * i + 2], 0x44);
                s[4 * i + 1] = _mm256_shuffle_ps (t[4 * i], t[4 * i + 2], 0xEE);
                s[4 * i + 2] = _mm256_shuffle_ps (t[4 * i + 1], t[4 * i + 3], 0x44);
                s[4 * i + 3] = _mm256_shuffle_ps (t[4 * i + 1], t[4 * i + 3], 0xEE);
            }
            for (int j = 0; j < 4; ++j)
            {
                // 0x20 joins the low halves (column j of frames 0-3 and 4-7); 0x31 joins the high
                // halves, column 4+j.
                _mm256_store_ps (rows[laneRow[j]] + f, _mm256_permute2f128_ps (s[j], s[4 + j], 0x20));
                _mm256_store_ps (rows[laneRow[4 + j]] + f, _mm256_permute2f128_ps (s[j], s[4 + j], 0x31));
            }
        }
    }
};
} // namespace

#include "voice/preview/ToneGenKernelBody.h"

// Both functions are built for this eight-lane set.
tonegen::Kernels tonegen::avx2Kernels() { return { Isa::width, &renderBlock<Isa>, &mixBlock<Isa> }; }
#else
// Built without AVX2: width 0 and no functions.
tonegen::Kernels tonegen::avx2Kernels() { return { 0, nullptr, nullptr }; }
#endif
