// The block renderer's kernel on AVX-512 (the foundation set): groups of
// sixteen lanes, the sample pairs fetched with one masked gather.
#include "voice/preview/ToneGenLanes.h"

#if defined(__AVX512F__)
// GCC 12's AVX-512 header warns of its own deliberately undefined vectors
// wherever its functions are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

namespace
{
struct Isa
{
    static constexpr int width = 16;
    static constexpr int interleave = 2;
    using I = __m512i;
    using F = __m512;
    using Wrap = __mmask16; // lanes that have reached their loop end

    static I load (const int32_t* p) { return _mm512_load_si512 (p); }
    static void store (int32_t* p, I v) { _mm512_store_si512 (p, v); }
    static F loadf (const float* p) { return _mm512_load_ps (p); }
    static void storef (float* p, F v) { _mm512_store_ps (p, v); }
    static F loadfu (const float* p) { return _mm512_loadu_ps (p); }
    static void storefu (float* p, F v) { _mm512_storeu_ps (p, v); }
    static I set (int32_t v) { return _mm512_set1_epi32 (v); }
    static F setf (float v) { return _mm512_set1_ps (v); }

    static I add (I a, I b) { return _mm512_add_epi32 (a, b); }
    static I sub (I a, I b) { return _mm512_sub_epi32 (a, b); }
    static I mullo (I a, I b) { return _mm512_mullo_epi32 (a, b); }
    static I bitAnd (I a, I b) { return _mm512_and_si512 (a, b); }
    static I min (I a, I b) { return _mm512_min_epi32 (a, b); }
    template <int n> static I srai (I a) { return _mm512_srai_epi32 (a, n); }
    template <int n> static I srli (I a) { return _mm512_srli_epi32 (a, n); }
    template <int n> static I slli (I a) { return _mm512_slli_epi32 (a, n); }

    static F cvt (I a) { return _mm512_cvtepi32_ps (a); }
    static F addf (F a, F b) { return _mm512_add_ps (a, b); }
    static F subf (F a, F b) { return _mm512_sub_ps (a, b); }
    static F mulf (F a, F b) { return _mm512_mul_ps (a, b); }

    static F minf (F a, F b) { return _mm512_min_ps (a, b); }
    static F xorf (F a, F b)
    {
        return _mm512_castsi512_ps (_mm512_xor_si512 (_mm512_castps_si512 (a), _mm512_castps_si512 (b)));
    }
    static F signUnlessPositive (F a)
    {
        const __mmask16 notPositive = _mm512_cmp_ps_mask (a, _mm512_setzero_ps(), _CMP_LE_OQ);
        return _mm512_maskz_mov_ps (notPositive, _mm512_set1_ps (-0.0f));
    }

    static Wrap reached (I position, I edge) { return _mm512_cmpge_epi32_mask (position, edge); }
    static bool any (Wrap m) { return m != 0; }
    static I subWhere (Wrap m, I a, I b) { return _mm512_mask_sub_epi32 (a, m, a, b); }
    static I addWhere (Wrap m, I a, I b) { return _mm512_mask_add_epi32 (a, m, a, b); }

    // Lanes at or past their read limit read nothing and take their guard word.
    static I gather16 (I n, I limit, I guard, const uint8_t* pool)
    {
        return _mm512_mask_i32gather_epi32 (guard, _mm512_cmplt_epi32_mask (n, limit), n, pool, 2);
    }
    // Four bytes from up to two before the sample, so that reading never
    // passes the sample's neighbour; the pair is then shifted down.
    static I gather8 (I n, I limit, I guard, const uint8_t* pool)
    {
        const I lead = _mm512_min_epi32 (n, _mm512_set1_epi32 (2));
        const I word = _mm512_mask_i32gather_epi32 (guard, _mm512_cmplt_epi32_mask (n, limit),
                                                    _mm512_sub_epi32 (n, lead), pool, 1);
        return _mm512_srlv_epi32 (word, _mm512_slli_epi32 (lead, 3));
    }

    // A tile of frames x lanes into each lane's row.
    static void toRows (const float (*tile)[tonegen::maxWidth], int frames, const int16_t* laneRow,
                        float (*rows)[tonegen::blockFrames])
    {
        for (int f = 0; f < frames; f += width)
        {
            F t[16], s[16];
            for (int i = 0; i < 8; ++i)
            {
                const F a = _mm512_load_ps (tile[f + 2 * i]), b = _mm512_load_ps (tile[f + 2 * i + 1]);
                t[2 * i] = _mm512_unpacklo_ps (a, b);
                t[2 * i + 1] = _mm512_unpackhi_ps (a, b);
            }
            // s[4i + j], quarter q: column 4q + j of frames 4i..4i+3.
            for (int i = 0; i < 4; ++i)
            {
                s[4 * i] = _mm512_shuffle_ps (t[4 * i], t[4 * i + 2], 0x44);
                s[4 * i + 1] = _mm512_shuffle_ps (t[4 * i], t[4 * i + 2], 0xEE);
                s[4 * i + 2] = _mm512_shuffle_ps (t[4 * i + 1], t[4 * i + 3], 0x44);
                s[4 * i + 3] = _mm512_shuffle_ps (t[4 * i + 1], t[4 * i + 3], 0xEE);
            }
            for (int j = 0; j < 4; ++j)
            {
                // Quarters 0 and 2 of frames 0-7, and 1 and 3; then of frames 8-15.
                const F a = _mm512_shuffle_f32x4 (s[j], s[4 + j], 0x88);
                const F b = _mm512_shuffle_f32x4 (s[j], s[4 + j], 0xDD);
                const F c = _mm512_shuffle_f32x4 (s[8 + j], s[12 + j], 0x88);
                const F d = _mm512_shuffle_f32x4 (s[8 + j], s[12 + j], 0xDD);
                const F column[] = { _mm512_shuffle_f32x4 (a, c, 0x88), _mm512_shuffle_f32x4 (b, d, 0x88),
                                     _mm512_shuffle_f32x4 (a, c, 0xDD), _mm512_shuffle_f32x4 (b, d, 0xDD) };
                for (int q = 0; q < 4; ++q)
                    _mm512_store_ps (rows[laneRow[4 * q + j]] + f, column[q]);
            }
        }
    }
};
} // namespace

#include "voice/preview/ToneGenKernelBody.h"

tonegen::Kernels tonegen::avx512Kernels() { return { Isa::width, &renderBlock<Isa>, &mixBlock<Isa> }; }
#else
tonegen::Kernels tonegen::avx512Kernels() { return { 0, nullptr, nullptr }; }
#endif
