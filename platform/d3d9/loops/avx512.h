// What the AVX-512 loops share: the lanes' texture coordinates and the
// bilinear footprints of sixteen pixels. Only for files compiled for AVX-512.
#pragma once

#include <immintrin.h>

#include "raster.h"

namespace d3d9 {
namespace avx512 {

// The texture coordinates of a row's sixteen lanes: S and T from the row's
// first pixel on, and their move per step of sixteen.
struct Lanes {
    __m512i sOffsets, tOffsets, sStep, tStep;
    explicit Lanes(const QuadSetup& quad) {
        const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        sOffsets = _mm512_mullo_epi32(lane, _mm512_set1_epi32(quad.sx));
        tOffsets = _mm512_mullo_epi32(lane, _mm512_set1_epi32(quad.tx));
        sStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(quad.sx)));
        tStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(quad.tx)));
    }
    __m512i S(int32_t s) const { return _mm512_add_epi32(_mm512_set1_epi32(s), sOffsets); }
    __m512i T(int32_t t) const { return _mm512_add_epi32(_mm512_set1_epi32(t), tOffsets); }
};

// The bilinear footprints of sixteen coordinates: the offsets
// (y + 1) * stride + (x + 1) of their top-left texels, from 16-bit halves,
// and the fractions of a texel right and down, 0 to 255.
struct Footprints {
    __m512i offset, fx, fy;
};

RASTER_INLINE Footprints FootprintsAt(__m512i s, __m512i t, int stride) {
    const __m512i low8 = _mm512_set1_epi32(0xff), one = _mm512_set1_epi32(1);
    const __m512i s0 = _mm512_sub_epi32(s, _mm512_set1_epi32(FootprintShift));
    const __m512i t0 = _mm512_sub_epi32(t, _mm512_set1_epi32(FootprintShift));
    const __m512i xy = _mm512_or_si512(_mm512_add_epi32(_mm512_srai_epi32(s0, 16), one),
                                       _mm512_slli_epi32(_mm512_add_epi32(_mm512_srai_epi32(t0, 16), one), 16));
    return {_mm512_madd_epi16(xy, _mm512_set1_epi32(stride << 16 | 1)),
            _mm512_and_si512(_mm512_srai_epi32(s0, 8), low8), _mm512_and_si512(_mm512_srai_epi32(t0, 8), low8)};
}

}  // namespace avx512
}  // namespace d3d9
