// The scorch and fire blends over a whole quad sixteen pixels at a time with
// AVX-512 (F, BW and VL): its steps are those of the scalar loop on lanes
// that hold the same values. Compiled for AVX-512 alone and used only where
// the processor has it.
#include "avx512.h"

namespace d3d9 {

using namespace avx512;

namespace {

// Lerp of sixteen packed pixels, as LerpEight of the AVX2 loops: red and
// blue, then alpha and green, side by side in 16-bit halves, weights `w` for
// b and `inverse` (256 - w) for a in both halves.
RASTER_INLINE __m512i LerpSixteen(__m512i a, __m512i b, __m512i w, __m512i inverse) {
    const __m512i mask = _mm512_set1_epi32(0x00ff00ff), round = _mm512_set1_epi32(0x00800080);
    __m512i rb = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(a, mask), inverse),
                                  _mm512_mullo_epi16(_mm512_and_si512(b, mask), w));
    __m512i ag = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(a, 8), mask), inverse),
                                  _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(b, 8), mask), w));
    rb = _mm512_srli_epi16(_mm512_add_epi16(rb, round), 8);
    ag = _mm512_srli_epi16(_mm512_add_epi16(ag, round), 8);
    return _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
}

// Mul255 of every channel of two packed pixels, as MultiplyEight.
RASTER_INLINE __m512i MultiplySixteen(__m512i a, __m512i b) {
    const __m512i mask = _mm512_set1_epi32(0x00ff00ff), round = _mm512_set1_epi32(0x00800080);
    __m512i rb = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(a, mask), _mm512_and_si512(b, mask)), round);
    __m512i ag = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(a, 8), mask),
                                                     _mm512_and_si512(_mm512_srli_epi32(b, 8), mask)),
                                  round);
    const __m512i by257 = _mm512_set1_epi16(257);
    rb = _mm512_mulhi_epu16(rb, by257);
    ag = _mm512_mulhi_epu16(ag, by257);
    return _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
}

// The bilinear texels of sixteen pixels from (s, t) on, from the padded
// texels: a footprint's two top texels in one 64-bit read, its two bottom
// ones in another. Only the lanes of `active` read.
RASTER_INLINE __m512i SampleSixteen(__m512i s, __m512i t, const PaddedTexels& padded, __mmask16 active) {
    const __m512i one = _mm512_set1_epi32(1), zero = _mm512_setzero_si512();
    const Footprints at = FootprintsAt(s, t, padded.Stride());
    const __m512i fx = at.fx, fy = at.fy, offset = at.offset;
    const __m256i first = _mm512_castsi512_si256(offset), second = _mm512_extracti64x4_epi64(offset, 1);
    const __m256i down = _mm256_set1_epi32(padded.Stride());
    const __mmask8 firstActive = static_cast<__mmask8>(active), secondActive = static_cast<__mmask8>(active >> 8);
    const void* texels = padded.texels.data();
    const __m512i top0 = _mm512_mask_i32gather_epi64(zero, firstActive, first, texels, 4);
    const __m512i top1 = _mm512_mask_i32gather_epi64(zero, secondActive, second, texels, 4);
    const __m512i bottom0 = _mm512_mask_i32gather_epi64(zero, firstActive, _mm256_add_epi32(first, down), texels, 4);
    const __m512i bottom1 = _mm512_mask_i32gather_epi64(zero, secondActive, _mm256_add_epi32(second, down), texels, 4);
    // The left texels are the even words of a pair of reads, the right ones
    // the odd words.
    const __m512i left = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i right = _mm512_add_epi32(left, one);
    const __m512i t00 = _mm512_permutex2var_epi32(top0, left, top1);
    const __m512i t01 = _mm512_permutex2var_epi32(top0, right, top1);
    const __m512i t10 = _mm512_permutex2var_epi32(bottom0, left, bottom1);
    const __m512i t11 = _mm512_permutex2var_epi32(bottom0, right, bottom1);
    const __m512i wx = _mm512_or_si512(fx, _mm512_slli_epi32(fx, 16));
    const __m512i wxInverse = _mm512_sub_epi16(_mm512_set1_epi32(256 << 16 | 256), wx);
    const __m512i wy = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
    const __m512i wyInverse = _mm512_sub_epi16(_mm512_set1_epi32(256 << 16 | 256), wy);
    return LerpSixteen(LerpSixteen(t00, t01, wx, wxInverse), LerpSixteen(t10, t11, wx, wxInverse), wy, wyInverse);
}

// The scorch and fire blends over a whole quad, sixteen pixels at a time:
// the destination times the texel, or plus the texel times itself, each
// channel saturated at 255, from the padded texels.
}  // namespace

template <SpanKind Kind>
void Avx512ColourQuad(PreparedQuad& quad, PixelStore& target) {
    const QuadSetup& q = *quad.setup;
    const PaddedTexels& padded = *q.params.padded;
    const Lanes lanes(q);
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i rgb = _mm512_set1_epi32(0x00ffffff);
    const int width = static_cast<int>(target.width);
    WalkRows(quad, width, [&](int row, int from, int to, int32_t s, int32_t t) RASTER_INLINE_LAMBDA {
        uint32_t* out = target.Row(static_cast<UINT>(row));
        __m512i sLanes = lanes.S(s), tLanes = lanes.T(t);
        for (int i = from; i < to; i += 16) {
            const __mmask16 active = to - i >= 16 ? static_cast<__mmask16>(0xffff)
                                                  : static_cast<__mmask16>((1u << (to - i)) - 1u);
            const __m512i texel = SampleSixteen(sLanes, tLanes, padded, active);
            const __m512i destination = _mm512_maskz_loadu_epi32(active, out + i);
            __m512i result;
            __mmask16 write = active;
            if (Kind == SpanMultiply) {
                result = _mm512_or_si512(MultiplySixteen(destination, texel), opaque);
            } else {
                // A black texel adds nothing and leaves the pixel as it is.
                result = _mm512_or_si512(_mm512_adds_epu8(destination, MultiplySixteen(texel, texel)), opaque);
                write = _mm512_mask_test_epi32_mask(active, texel, rgb);
            }
            _mm512_mask_storeu_epi32(out + i, write, result);
            sLanes = _mm512_add_epi32(sLanes, lanes.sStep);
            tLanes = _mm512_add_epi32(tLanes, lanes.tStep);
        }
    });
}

template void Avx512ColourQuad<SpanMultiply>(PreparedQuad& quad, PixelStore& target);
template void Avx512ColourQuad<SpanAddSquare>(PreparedQuad& quad, PixelStore& target);

}  // namespace d3d9
