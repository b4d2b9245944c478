// The smoke blend over a whole quad sixteen pixels at a time with AVX-512
// (F, BW and VL): its steps are those of the scalar loop on lanes that hold
// the same values. Compiled for AVX-512 alone and used only where the
// processor has it.
#include "avx512.h"

namespace d3d9 {

using namespace avx512;

namespace {

// Sixteen pixels of the smoke blend from (s0, t0) on, the coordinates less
// FootprintShift: their new values in `darkened`, and the lanes of `active`
// that change. `origin` is the footprint word of texel (0, 0).
RASTER_INLINE __mmask16 Darken(__m512i destination, __m512i s0, __m512i t0, const uint32_t* origin, int stride,
                               __m512i alphaScale, __mmask16 active, __m512i* darkened) {
    const __m512i zero = _mm512_setzero_si512(), low8 = _mm512_set1_epi32(0xff), full = _mm512_set1_epi32(256);
    const __m512i half = _mm512_set1_epi32(128);
    const __m512i fx = _mm512_and_si512(_mm512_srli_epi32(s0, 8), low8);
    const __m512i fy = _mm512_and_si512(_mm512_srli_epi32(t0, 8), low8);
    // Word offsets x + y * stride from 16-bit halves: the whole part of s0
    // in the low half, of t0 in the high (0xf8: a | (b & c)).
    const __m512i xy =
        _mm512_ternarylogic_epi32(_mm512_srli_epi32(s0, 16), t0, _mm512_set1_epi32(static_cast<int>(0xffff0000u)), 0xf8);
    const __m512i offset = _mm512_madd_epi16(xy, _mm512_set1_epi32(stride << 16 | 1));
    const __m512i q = _mm512_mask_i32gather_epi32(zero, active, offset, origin, 4);
    // Each 32-bit lane: a texel in its low half, its right neighbour in the high.
    const __m512i pairMask = _mm512_set1_epi32(0x00ff00ff);
    const __m512i topPairs = _mm512_and_si512(q, pairMask);
    const __m512i bottomPairs = _mm512_and_si512(_mm512_srli_epi32(q, 8), pairMask);
    const __m512i weightX = _mm512_or_si512(_mm512_sub_epi32(full, fx), _mm512_slli_epi32(fx, 16));
    const __m512i weightY = _mm512_or_si512(_mm512_sub_epi32(full, fy), _mm512_slli_epi32(fy, 16));
    const __m512i top = _mm512_srli_epi32(_mm512_add_epi32(_mm512_madd_epi16(topPairs, weightX), half), 8);
    const __m512i bottom = _mm512_srli_epi32(_mm512_add_epi32(_mm512_madd_epi16(bottomPairs, weightX), half), 8);
    const __m512i alpha = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_madd_epi16(_mm512_or_si512(top, _mm512_slli_epi32(bottom, 16)), weightY), half), 8);
    // Mul255 by the alpha scale, then the factor 255 - alpha for the colour.
    // (v + (v >> 8)) >> 8 is (v * 257) >> 16 for every v below 2^16: one
    // multiply of the 16-bit halves (the high ones are 0) in place of three steps.
    const __m512i by257 = _mm512_set1_epi16(257);
    const __m512i product = _mm512_add_epi32(_mm512_madd_epi16(alpha, alphaScale), half);
    const __m512i sa = _mm512_mulhi_epu16(product, by257);
    const __m512i factor = _mm512_sub_epi32(low8, sa);
    // Each channel times the factor, Mul255 as above: blue and red side by
    // side in 16-bit halves, then green and alpha, the factor in both halves.
    const char z = -128;  // a zero byte
    const __m512i bothHalves = _mm512_broadcast_i32x4(_mm_setr_epi8(0, z, 0, z, 4, z, 4, z, 8, z, 8, z, 12, z, 12, z));
    const __m512i factors = _mm512_shuffle_epi8(factor, bothHalves);
    const __m512i round = _mm512_set1_epi16(128);
    const __m512i br = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(destination, pairMask), factors), round), by257);
    const __m512i ga = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(destination, 8), pairMask), factors),
                         round),
        by257);
    // Blue, green, red and an opaque alpha (0xfe: a | b | c).
    *darkened = _mm512_ternarylogic_epi32(br, _mm512_slli_epi32(ga, 8), _mm512_set1_epi32(static_cast<int>(0xff000000u)),
                                          0xfe);
    // A pixel whose alpha came out 0 keeps its value.
    return _mm512_mask_cmpneq_epi32_mask(active, sa, zero);
}

// Sixteen pixels from `out` on, their coordinates less FootprintShift in
// `s` and `t`; only the lanes of `active` are read and written.
RASTER_INLINE void DarkenSixteen(uint32_t* out, __m512i s, __m512i t, const AlphaFootprints& f, __m512i alphaScale,
                                 __mmask16 active) {
    __m512i darkened;
    const __mmask16 changed =
        Darken(_mm512_maskz_loadu_epi32(active, out), s, t, f.At(0, 0), f.Stride(), alphaScale, active, &darkened);
    _mm512_mask_storeu_epi32(out, changed, darkened);
}

// The ends of two rows in one step: lanes 0 to 7 from `first` on, 8 to 15
// from `second` on.
RASTER_INLINE void DarkenTwoEnds(uint32_t* first, uint32_t* second, __m512i s, __m512i t, const AlphaFootprints& f,
                                 __m512i alphaScale, __mmask16 active) {
    const __mmask8 low = static_cast<__mmask8>(active), high = static_cast<__mmask8>(active >> 8);
    const __m512i destination = _mm512_inserti64x4(
        _mm512_castsi256_si512(_mm256_maskz_loadu_epi32(low, first)), _mm256_maskz_loadu_epi32(high, second), 1);
    __m512i darkened;
    const __mmask16 changed = Darken(destination, s, t, f.At(0, 0), f.Stride(), alphaScale, active, &darkened);
    _mm256_mask_storeu_epi32(first, static_cast<__mmask8>(changed), _mm512_castsi512_si256(darkened));
    _mm256_mask_storeu_epi32(second, static_cast<__mmask8>(changed >> 8), _mm512_extracti64x4_epi64(darkened, 1));
}

}  // namespace

// The smoke blend over a whole quad, its rows walked here.
void Avx512SmokeQuad(PreparedQuad& quad, PixelStore& target) {
    const QuadSetup& q = *quad.setup;
    const SpanParams& p = q.params;
    const AlphaFootprints& f = *p.footprints;
    const Lanes lanes(q);
    const __m512i scale = _mm512_set1_epi32(p.alphaScale);
    const int width = static_cast<int>(target.width);
    // A row's end of eight pixels or fewer past its steps of sixteen waits
    // for the next row's: the two take one step. Rows never share a pixel,
    // so the order they are written in does not matter.
    uint32_t* waiting = nullptr;
    int waitingCount = 0;
    __m512i waitingS = _mm512_setzero_si512(), waitingT = _mm512_setzero_si512();
    WalkRows(quad, width, [&](int row, int from, int to, int32_t s, int32_t t) RASTER_INLINE_LAMBDA {
        uint32_t* out = target.Row(static_cast<UINT>(row));
        // The coordinates less FootprintShift, as the footprints take them.
        const uint32_t shift = static_cast<uint32_t>(FootprintShift);
        __m512i sLanes = lanes.S(static_cast<int32_t>(static_cast<uint32_t>(s) - shift));
        __m512i tLanes = lanes.T(static_cast<int32_t>(static_cast<uint32_t>(t) - shift));
        int i = from;
        for (; to - i >= 16; i += 16) {
            DarkenSixteen(out + i, sLanes, tLanes, f, scale, static_cast<__mmask16>(0xffff));
            sLanes = _mm512_add_epi32(sLanes, lanes.sStep);
            tLanes = _mm512_add_epi32(tLanes, lanes.tStep);
        }
        const int rest = to - i;
        if (rest == 0) return;
        if (rest > 8) {
            DarkenSixteen(out + i, sLanes, tLanes, f, scale, static_cast<__mmask16>((1u << rest) - 1u));
        } else if (!waiting) {
            waiting = out + i;
            waitingCount = rest;
            waitingS = sLanes;
            waitingT = tLanes;
        } else {
            const __m512i sBoth = _mm512_inserti64x4(waitingS, _mm512_castsi512_si256(sLanes), 1);
            const __m512i tBoth = _mm512_inserti64x4(waitingT, _mm512_castsi512_si256(tLanes), 1);
            const unsigned active = ((1u << waitingCount) - 1u) | ((1u << rest) - 1u) << 8;
            DarkenTwoEnds(waiting, out + i, sBoth, tBoth, f, scale, static_cast<__mmask16>(active));
            waiting = nullptr;
        }
    });
    if (waiting)
        DarkenSixteen(waiting, waitingS, waitingT, f, scale, static_cast<__mmask16>((1u << waitingCount) - 1u));
}

}  // namespace d3d9
