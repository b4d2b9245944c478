// The scorch and fire blends over a whole quad eight pixels at a time with
// AVX2: its steps are those of the scalar loop on lanes that hold the same
// values. Compiled for AVX2 alone and used only where the processor has it.
#include <immintrin.h>

#include "raster.h"

namespace d3d9 {

namespace {

// Texel addressing of eight lanes along one axis.
RASTER_INLINE __m256i Address(__m256i i, const Axis& axis) {
    const __m256i last = _mm256_set1_epi32(axis.size - 1);
    if (axis.wrap) return _mm256_and_si256(i, last);  // sizes that are powers of two only
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), last);
}

// Lerp of eight packed pixels: red and blue, then alpha and green, side by
// side in 16-bit halves, weights `w` for b and `inverse` (256 - w) for a in
// both halves.
RASTER_INLINE __m256i LerpEight(__m256i a, __m256i b, __m256i w, __m256i inverse) {
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff), round = _mm256_set1_epi32(0x00800080);
    __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, mask), inverse),
                                  _mm256_mullo_epi16(_mm256_and_si256(b, mask), w));
    __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(a, 8), mask), inverse),
                                  _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(b, 8), mask), w));
    rb = _mm256_srli_epi16(_mm256_add_epi16(rb, round), 8);
    ag = _mm256_srli_epi16(_mm256_add_epi16(ag, round), 8);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

// Mul255 of every channel of two packed pixels, in 16-bit halves.
RASTER_INLINE __m256i MultiplyEight(__m256i a, __m256i b) {
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff), round = _mm256_set1_epi32(0x00800080);
    __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask)), round);
    __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(a, 8), mask),
                                                     _mm256_and_si256(_mm256_srli_epi32(b, 8), mask)),
                                  round);
    // (v + (v >> 8)) >> 8 as (v * 257) >> 16, as in DarkenEight.
    const __m256i by257 = _mm256_set1_epi16(257);
    rb = _mm256_mulhi_epu16(rb, by257);
    ag = _mm256_mulhi_epu16(ag, by257);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

// The bilinear texels of eight pixels from (s, t) on.
RASTER_INLINE __m256i SampleEight(__m256i s, __m256i t, const Sampler& sampler) {
    const __m256i low8 = _mm256_set1_epi32(0xff), one = _mm256_set1_epi32(1);
    const __m256i s0 = _mm256_sub_epi32(s, _mm256_set1_epi32(FootprintShift));
    const __m256i t0 = _mm256_sub_epi32(t, _mm256_set1_epi32(FootprintShift));
    const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(s0, 8), low8);
    const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(t0, 8), low8);
    const __m256i x = _mm256_srai_epi32(s0, 16), y = _mm256_srai_epi32(t0, 16);
    const __m256i x0 = Address(x, sampler.u), x1 = Address(_mm256_add_epi32(x, one), sampler.u);
    const __m256i y0 = _mm256_slli_epi32(Address(y, sampler.v), 16);
    const __m256i y1 = _mm256_slli_epi32(Address(_mm256_add_epi32(y, one), sampler.v), 16);
    // Texel offsets y * width + x, from 16-bit halves.
    const __m256i width = _mm256_set1_epi32(static_cast<int>(sampler.level->width) << 16 | 1);
    const int* texels = reinterpret_cast<const int*>(sampler.level->pixels.data());
    const __m256i t00 = _mm256_i32gather_epi32(texels, _mm256_madd_epi16(_mm256_or_si256(x0, y0), width), 4);
    const __m256i t01 = _mm256_i32gather_epi32(texels, _mm256_madd_epi16(_mm256_or_si256(x1, y0), width), 4);
    const __m256i t10 = _mm256_i32gather_epi32(texels, _mm256_madd_epi16(_mm256_or_si256(x0, y1), width), 4);
    const __m256i t11 = _mm256_i32gather_epi32(texels, _mm256_madd_epi16(_mm256_or_si256(x1, y1), width), 4);
    const __m256i wx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
    const __m256i wxInverse = _mm256_sub_epi16(_mm256_set1_epi32(256 << 16 | 256), wx);
    const __m256i wy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
    const __m256i wyInverse = _mm256_sub_epi16(_mm256_set1_epi32(256 << 16 | 256), wy);
    return LerpEight(LerpEight(t00, t01, wx, wxInverse), LerpEight(t10, t11, wx, wxInverse), wy, wyInverse);
}

// The scorch and fire blends over a whole quad: the destination times the
// texel, or plus the texel times itself, each channel saturated at 255.
}  // namespace

template <SpanKind Kind>
void Avx2ColourQuad(PreparedQuad& quad, PixelStore& target) {
    const QuadSetup& q = *quad.setup;
    const Sampler& sampler = q.params.sampler;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i sOffsets = _mm256_mullo_epi32(lane, _mm256_set1_epi32(q.sx));
    const __m256i tOffsets = _mm256_mullo_epi32(lane, _mm256_set1_epi32(q.tx));
    const __m256i sStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(q.sx)));
    const __m256i tStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(q.tx)));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i rgb = _mm256_set1_epi32(0x00ffffff);
    const int width = static_cast<int>(target.width);
    WalkRows(quad, width, [&](int row, int from, int to, int32_t s, int32_t t) RASTER_INLINE_LAMBDA {
        uint32_t* out = target.Row(static_cast<UINT>(row));
        __m256i sLanes = _mm256_add_epi32(_mm256_set1_epi32(s), sOffsets);
        __m256i tLanes = _mm256_add_epi32(_mm256_set1_epi32(t), tOffsets);
        for (int i = from; i < to; i += 8) {
            // Addressing keeps every lane's texels inside the level; beyond
            // the span only the pixels stay unread and unwritten.
            const __m256i active = _mm256_cmpgt_epi32(_mm256_set1_epi32(to - i), lane);
            const __m256i texel = SampleEight(sLanes, tLanes, sampler);
            const __m256i destination = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + i), active);
            __m256i result;
            __m256i write = active;
            if (Kind == SpanMultiply) {
                result = _mm256_or_si256(MultiplyEight(destination, texel), opaque);
            } else {
                // A black texel adds nothing and leaves the pixel as it is.
                result = _mm256_or_si256(_mm256_adds_epu8(destination, MultiplyEight(texel, texel)), opaque);
                const __m256i black = _mm256_cmpeq_epi32(_mm256_and_si256(texel, rgb), _mm256_setzero_si256());
                write = _mm256_andnot_si256(black, active);
            }
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), write, result);
            sLanes = _mm256_add_epi32(sLanes, sStep);
            tLanes = _mm256_add_epi32(tLanes, tStep);
        }
    });
}

// Texel offsets are made from signed 16-bit halves (madd): a level's sides
// must stay within them.
constexpr UINT MaxMaddSide = 16384;

bool Avx2ColourTakes(const QuadSetup& quad) {
    const SpanParams& p = quad.params;
    const Sampler& sampler = p.sampler;
    // The lanes wrap by masking, which needs sides that are powers of two.
    const bool wrapsByMask = !(sampler.u.wrap || sampler.v.wrap) || (sampler.u.powerOfTwo && sampler.v.powerOfTwo);
    return !p.alphaTest && wrapsByMask && sampler.level->width <= MaxMaddSide && sampler.level->height <= MaxMaddSide;
}

template void Avx2ColourQuad<SpanMultiply>(PreparedQuad& quad, PixelStore& target);
template void Avx2ColourQuad<SpanAddSquare>(PreparedQuad& quad, PixelStore& target);

}  // namespace d3d9
