// The demo's three looks sixteen pixels at a time with AVX-512 (F, BW and
// VL): compiled for AVX-512 alone and used only when the processor has it.
// The pixels are those of the other loops: every step is theirs on lanes
// that hold the same values.
#include <immintrin.h>

#include "raster.h"

namespace d3d9 {

namespace {

// The texture coordinates of a row's sixteen lanes: S and T from the row's
// first pixel on, and their move per step of sixteen.
struct Lanes {
    __m512i sOffsets, tOffsets, sStep, tStep;
    explicit Lanes(const PreparedQuad& quad) {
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

// Sixteen pixels of the smoke blend from (s, t) on over `destination`:
// their new values in `darkened`, and the lanes of `active` that change.
RASTER_INLINE __mmask16 Darken(__m512i destination, __m512i s, __m512i t, const AlphaFootprints& f,
                               __m512i alphaScale, __mmask16 active, __m512i* darkened) {
    const __m512i zero = _mm512_setzero_si512(), low8 = _mm512_set1_epi32(0xff), full = _mm512_set1_epi32(256);
    const __m512i half = _mm512_set1_epi32(128);
    const Footprints at = FootprintsAt(s, t, f.Stride());
    const __m512i fx = at.fx, fy = at.fy;
    const __m512i q = _mm512_mask_i32gather_epi32(zero, active, at.offset, f.words.data(), 4);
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
    // Within each 128-bit quarter, as the byte unpacks below order the pixels.
    const __m512i factor16 = _mm512_packs_epi32(factor, factor);
    const __m512i pairFactors = _mm512_unpacklo_epi16(factor16, factor16);
    const __m512i factorLow = _mm512_unpacklo_epi32(pairFactors, pairFactors);
    const __m512i factorHigh = _mm512_unpackhi_epi32(pairFactors, pairFactors);
    const __m512i round = _mm512_set1_epi16(128);
    const __m512i low = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(destination, zero), factorLow), round), by257);
    const __m512i high = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(destination, zero), factorHigh), round), by257);
    *darkened = _mm512_or_si512(_mm512_packus_epi16(low, high), _mm512_set1_epi32(static_cast<int>(0xff000000u)));
    // A pixel whose alpha came out 0 keeps its value.
    return _mm512_mask_cmpneq_epi32_mask(active, sa, zero);
}

// Sixteen pixels from `out` on; only the lanes of `active` are read and
// written.
RASTER_INLINE void DarkenSixteen(uint32_t* out, __m512i s, __m512i t, const AlphaFootprints& f, __m512i alphaScale,
                                 __mmask16 active) {
    __m512i darkened;
    const __mmask16 changed =
        Darken(_mm512_maskz_loadu_epi32(active, out), s, t, f, alphaScale, active, &darkened);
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
    const __mmask16 changed = Darken(destination, s, t, f, alphaScale, active, &darkened);
    _mm256_mask_storeu_epi32(first, static_cast<__mmask8>(changed), _mm512_castsi512_si256(darkened));
    _mm256_mask_storeu_epi32(second, static_cast<__mmask8>(changed >> 8), _mm512_extracti64x4_epi64(darkened, 1));
}



// The smoke blend over a whole quad, its rows walked here.
void DarkenQuadAvx512(PreparedQuad& quad, PixelStore& target) {
    const SpanParams& p = quad.params;
    if (p.alphaTest || !p.footprintsCover) {
        DrawWithSpan(quad, target);
        return;
    }
    const AlphaFootprints& f = *p.footprints;
    const Lanes lanes(quad);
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
        __m512i sLanes = lanes.S(s), tLanes = lanes.T(t);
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
// channel saturated at 255. Quads that sample beyond the padded texels go to
// the AVX2 loop.
template <SpanKind Kind>
void ColourQuadAvx512(PreparedQuad& quad, PixelStore& target) {
    const SpanParams& p = quad.params;
    if (p.alphaTest || !p.paddedCover) {
        Avx2QuadFor(Kind, true)(quad, target);
        return;
    }
    const PaddedTexels& padded = *p.padded;
    const Lanes lanes(quad);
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

}  // namespace

QuadFunction Avx512QuadFor(SpanKind kind, bool linear) {
    if (!linear) return nullptr;
    switch (kind) {
        case SpanDarkenBySourceAlpha: return DarkenQuadAvx512;
        case SpanMultiply: return ColourQuadAvx512<SpanMultiply>;
        case SpanAddSquare: return ColourQuadAvx512<SpanAddSquare>;
        default: return nullptr;
    }
}

}  // namespace d3d9
