// The smoke blend over a whole quad eight pixels at a time with AVX2: its
// steps are those of the scalar loop on lanes that hold the same values.
// Compiled for AVX2 alone and used only where the processor has it.
#include <immintrin.h>

#include "raster.h"

namespace d3d9 {

namespace {

// Eight pixels of the smoke blend from (s, t) on; with `Tail`, only the
// lanes of `active` are read and written.
template <bool Tail>
RASTER_INLINE void DarkenEight(uint32_t* out, __m256i s, __m256i t, const AlphaFootprints& f, __m256i alphaScale,
                               __m256i active) {
    const __m256i zero = _mm256_setzero_si256(), low8 = _mm256_set1_epi32(0xff), full = _mm256_set1_epi32(256);
    const __m256i half = _mm256_set1_epi32(128), one = _mm256_set1_epi32(1);
    const __m256i s0 = _mm256_sub_epi32(s, _mm256_set1_epi32(FootprintShift));
    const __m256i t0 = _mm256_sub_epi32(t, _mm256_set1_epi32(FootprintShift));
    const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(s0, 8), low8);
    const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(t0, 8), low8);
    // Word offsets (y + 1) * stride + (x + 1), from 16-bit halves.
    const __m256i xy = _mm256_or_si256(_mm256_add_epi32(_mm256_srai_epi32(s0, 16), one),
                                       _mm256_slli_epi32(_mm256_add_epi32(_mm256_srai_epi32(t0, 16), one), 16));
    const __m256i offset = _mm256_madd_epi16(xy, _mm256_set1_epi32(f.Stride() << 16 | 1));
    const int* words = reinterpret_cast<const int*>(f.words.data());
    const __m256i q = Tail ? _mm256_mask_i32gather_epi32(zero, words, offset, active, 4)
                           : _mm256_i32gather_epi32(words, offset, 4);
    // Each 32-bit lane: a texel in its low half, its right neighbour in the high.
    const __m256i pairMask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i topPairs = _mm256_and_si256(q, pairMask);
    const __m256i bottomPairs = _mm256_and_si256(_mm256_srli_epi32(q, 8), pairMask);
    const __m256i weightX = _mm256_or_si256(_mm256_sub_epi32(full, fx), _mm256_slli_epi32(fx, 16));
    const __m256i weightY = _mm256_or_si256(_mm256_sub_epi32(full, fy), _mm256_slli_epi32(fy, 16));
    const __m256i top = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(topPairs, weightX), half), 8);
    const __m256i bottom = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(bottomPairs, weightX), half), 8);
    const __m256i alpha = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_or_si256(top, _mm256_slli_epi32(bottom, 16)), weightY), half), 8);
    // Mul255 by the alpha scale, then the factor 255 - alpha for the colour.
    // (v + (v >> 8)) >> 8 is (v * 257) >> 16 for every v below 2^16: one
    // multiply of the 16-bit halves (the high ones are 0) in place of three steps.
    const __m256i by257 = _mm256_set1_epi16(257);
    const __m256i product = _mm256_add_epi32(_mm256_madd_epi16(alpha, alphaScale), half);
    const __m256i sa = _mm256_mulhi_epu16(product, by257);
    const __m256i factor = _mm256_sub_epi32(low8, sa);
    // Within each 128-bit half, as the byte unpacks below order the pixels.
    const __m256i factor16 = _mm256_packs_epi32(factor, factor);
    const __m256i pairFactors = _mm256_unpacklo_epi16(factor16, factor16);
    const __m256i factorLow = _mm256_unpacklo_epi32(pairFactors, pairFactors);
    const __m256i factorHigh = _mm256_unpackhi_epi32(pairFactors, pairFactors);
    const __m256i destination = Tail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(out), active)
                                     : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    const __m256i round = _mm256_set1_epi16(128);
    const __m256i low = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(destination, zero), factorLow), round), by257);
    const __m256i high = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(destination, zero), factorHigh), round), by257);
    const __m256i darkened =
        _mm256_or_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    // A pixel whose alpha came out 0 keeps its value.
    const __m256i result = _mm256_blendv_epi8(darkened, destination, _mm256_cmpeq_epi32(sa, zero));
    if (Tail) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out), active, result);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    }
}

// The smoke blend over a whole quad, its rows walked here.
}  // namespace

void Avx2SmokeQuad(PreparedQuad& quad, PixelStore& target) {
    const QuadSetup& q = *quad.setup;
    const SpanParams& p = q.params;
    const AlphaFootprints& f = *p.footprints;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i sOffsets = _mm256_mullo_epi32(lane, _mm256_set1_epi32(q.sx));
    const __m256i tOffsets = _mm256_mullo_epi32(lane, _mm256_set1_epi32(q.tx));
    const __m256i sStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(q.sx)));
    const __m256i tStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(q.tx)));
    const __m256i scale = _mm256_set1_epi32(p.alphaScale);
    const __m256i all = _mm256_set1_epi32(-1);
    const int width = static_cast<int>(target.width);
    WalkRows(quad, width, [&](int row, int from, int to, int32_t s, int32_t t) RASTER_INLINE_LAMBDA {
        uint32_t* out = target.Row(static_cast<UINT>(row));
        __m256i sLanes = _mm256_add_epi32(_mm256_set1_epi32(s), sOffsets);
        __m256i tLanes = _mm256_add_epi32(_mm256_set1_epi32(t), tOffsets);
        int i = from;
        for (; i + 8 <= to; i += 8) {
            DarkenEight<false>(out + i, sLanes, tLanes, f, scale, all);
            sLanes = _mm256_add_epi32(sLanes, sStep);
            tLanes = _mm256_add_epi32(tLanes, tStep);
        }
        if (i < to) {
            DarkenEight<true>(out + i, sLanes, tLanes, f, scale, _mm256_cmpgt_epi32(_mm256_set1_epi32(to - i), lane));
        }
    });
}

}  // namespace d3d9
