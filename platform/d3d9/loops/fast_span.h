// The fast spans of the sprite's looks (SpanKind), one row at a time, in
// scalar code; the smoke blend four pixels at a time with SSE2 (WebAssembly's
// 128-bit SIMD in the web build). Instantiated by scalar.cpp and sse2.cpp.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster.h"

namespace d3d9 {

// Mul255 of the red, green and blue of a packed pixel by one factor, the red
// and blue side by side in 16-bit lanes; every lane stays below 65536.
RASTER_INLINE uint32_t ScaleRgb(uint32_t pixel, int factor) {
    const uint32_t f = static_cast<uint32_t>(factor);
    uint32_t rb = (pixel & 0x00ff00ffu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t g = ((pixel >> 8) & 0xffu) * f + 128u;
    g = ((g + (g >> 8)) >> 8) & 0xffu;
    return rb | (g << 8);
}

// The bilinear alpha at (s, t) from the footprints.
RASTER_INLINE int FootprintAlpha(const AlphaFootprints& f, int32_t s, int32_t t) {
    const int32_t s0 = s - FootprintShift, t0 = t - FootprintShift;
    const uint32_t fx = static_cast<uint32_t>(s0 >> 8) & 0xff, fy = static_cast<uint32_t>(t0 >> 8) & 0xff;
    const uint32_t q = *f.At(s0 >> 16, t0 >> 16);
    const uint32_t top = LerpChannel(q & 0xff, (q >> 16) & 0xff, fx);
    const uint32_t bottom = LerpChannel((q >> 8) & 0xff, q >> 24, fx);
    return static_cast<int>(LerpChannel(top, bottom, fy));
}

#if defined(__SSE2__)
// Four pixels of the smoke blend from the footprints, from (s, t) on. Every
// step is the scalar one on 16- or 32-bit lanes that hold the same values.
RASTER_INLINE void DarkenFourSse2(uint32_t* out, __m128i s, __m128i t, const AlphaFootprints& f, __m128i alphaScale) {
    const __m128i zero = _mm_setzero_si128(), low8 = _mm_set1_epi32(0xff), full = _mm_set1_epi32(256);
    const __m128i half = _mm_set1_epi32(128), one = _mm_set1_epi32(1);
    const __m128i s0 = _mm_sub_epi32(s, _mm_set1_epi32(FootprintShift));
    const __m128i t0 = _mm_sub_epi32(t, _mm_set1_epi32(FootprintShift));
    const __m128i fx = _mm_and_si128(_mm_srai_epi32(s0, 8), low8);
    const __m128i fy = _mm_and_si128(_mm_srai_epi32(t0, 8), low8);
    // Word offsets (y + 1) * stride + (x + 1), from 16-bit halves.
    const __m128i xy = _mm_or_si128(_mm_add_epi32(_mm_srai_epi32(s0, 16), one),
                                    _mm_slli_epi32(_mm_add_epi32(_mm_srai_epi32(t0, 16), one), 16));
    const __m128i offset = _mm_madd_epi16(xy, _mm_set1_epi32(f.Stride() << 16 | 1));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), offset);
    const uint32_t* words = f.words.data();
    const __m128i q = _mm_setr_epi32(static_cast<int>(words[at[0]]), static_cast<int>(words[at[1]]),
                                     static_cast<int>(words[at[2]]), static_cast<int>(words[at[3]]));
    // Each 32-bit lane: a texel in its low half, its right neighbour in the high.
    const __m128i pairMask = _mm_set1_epi32(0x00ff00ff);
    const __m128i topPairs = _mm_and_si128(q, pairMask), bottomPairs = _mm_and_si128(_mm_srli_epi32(q, 8), pairMask);
    const __m128i weightX = _mm_or_si128(_mm_sub_epi32(full, fx), _mm_slli_epi32(fx, 16));
    const __m128i weightY = _mm_or_si128(_mm_sub_epi32(full, fy), _mm_slli_epi32(fy, 16));
    const __m128i top = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(topPairs, weightX), half), 8);
    const __m128i bottom = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(bottomPairs, weightX), half), 8);
    const __m128i alpha = _mm_srli_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_or_si128(top, _mm_slli_epi32(bottom, 16)), weightY), half), 8);
    // Mul255 by the alpha scale, then the factor 255 - alpha for the colour.
    const __m128i product = _mm_add_epi32(_mm_madd_epi16(alpha, alphaScale), half);
    const __m128i sa = _mm_srli_epi32(_mm_add_epi32(product, _mm_srli_epi32(product, 8)), 8);
    const __m128i factor = _mm_sub_epi32(low8, sa);
    const __m128i factor16 = _mm_packs_epi32(factor, factor);
    const __m128i pairFactors = _mm_unpacklo_epi16(factor16, factor16);
    const __m128i factorLow = _mm_unpacklo_epi32(pairFactors, pairFactors);
    const __m128i factorHigh = _mm_unpackhi_epi32(pairFactors, pairFactors);
    const __m128i destination = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i round = _mm_set1_epi16(128);
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(destination, zero), factorLow), round);
    __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(destination, zero), factorHigh), round);
    low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
    high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), 8);
    const __m128i darkened = _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(static_cast<int>(0xff000000u)));
    // A pixel whose alpha came out 0 keeps its value.
    const __m128i keep = _mm_cmpeq_epi32(sa, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(keep, destination), _mm_andnot_si128(keep, darkened)));
}
#endif

// Fast spans for the states that sprites use: the colour is the texel's,
// the alpha the texel's times a constant of the quad, and one of the blend
// pairs below onto a target without alpha.
template <SpanKind Kind, bool Linear, bool Sse2>
void FastSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p) {
    const Sampler& sampler = p.sampler;
    const int alphaScale = p.alphaScale;
    const bool alphaTest = p.alphaTest;
    if (Kind == SpanDarkenBySourceAlpha) {
        // Only the texel's alpha counts.
        if (Linear && !alphaTest && p.footprints) {
            const AlphaFootprints& f = *p.footprints;
            int i = from;
#if defined(__SSE2__)
            if (Sse2 && to - from >= 4) {
                auto lanes = [](int32_t start, int32_t step) {
                    const uint32_t a = static_cast<uint32_t>(start), d = static_cast<uint32_t>(step);
                    return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(a + d), static_cast<int>(a + 2 * d),
                                          static_cast<int>(a + 3 * d));
                };
                __m128i sLanes = lanes(s, ds), tLanes = lanes(t, dt);
                const __m128i sStep = _mm_set1_epi32(static_cast<int>(4u * static_cast<uint32_t>(ds)));
                const __m128i tStep = _mm_set1_epi32(static_cast<int>(4u * static_cast<uint32_t>(dt)));
                const __m128i scale = _mm_set1_epi32(alphaScale);
                for (; i + 4 <= to; i += 4) {
                    DarkenFourSse2(out + i, sLanes, tLanes, f, scale);
                    sLanes = _mm_add_epi32(sLanes, sStep);
                    tLanes = _mm_add_epi32(tLanes, tStep);
                }
                const uint32_t done = static_cast<uint32_t>(i - from);
                s = static_cast<int32_t>(static_cast<uint32_t>(s) + done * static_cast<uint32_t>(ds));
                t = static_cast<int32_t>(static_cast<uint32_t>(t) + done * static_cast<uint32_t>(dt));
            }
#endif
            for (; i < to; ++i) {
                const int sa = Mul255(FootprintAlpha(f, s, t), alphaScale);
                if (sa != 0) out[i] = 0xff000000u | ScaleRgb(out[i], 255 - sa);
                s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
                t = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(dt));
            }
            return;
        }
        for (int i = from; i < to; ++i) {
            const int sa = Mul255(sampler.SampleAlpha<Linear>(s, t), alphaScale);
            s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
            t = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(dt));
            if (alphaTest && !AlphaPasses(p.alphaFunc, sa, p.alphaRef)) continue;
            if (sa == 0) continue;
            out[i] = 0xff000000u | ScaleRgb(out[i], 255 - sa);
        }
        return;
    }
    for (int i = from; i < to; ++i) {
        const uint32_t texel = sampler.Sample<Linear>(s, t);
        s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
        t = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(dt));
        const int sa = Mul255(static_cast<int>(texel >> 24), alphaScale);
        if (alphaTest && !AlphaPasses(p.alphaFunc, sa, p.alphaRef)) continue;
        const int sr = (texel >> 16) & 0xff, sg = (texel >> 8) & 0xff, sb = texel & 0xff;
        const uint32_t d = out[i];
        const int dr = (d >> 16) & 0xff, dg = (d >> 8) & 0xff, db = d & 0xff;
        int r, g, b;
        switch (Kind) {
            case SpanReplace:
                r = sr, g = sg, b = sb;
                break;
            case SpanMultiply:
                r = Mul255(dr, sr), g = Mul255(dg, sg), b = Mul255(db, sb);
                break;
            case SpanAddSquare:
                if ((texel & 0xffffffu) == 0) continue;
                r = std::min(255, dr + Mul255(sr, sr));
                g = std::min(255, dg + Mul255(sg, sg));
                b = std::min(255, db + Mul255(sb, sb));
                break;
            default:  // SpanOver
                r = Mul255(sr, sa) + Mul255(dr, 255 - sa);
                g = Mul255(sg, sa) + Mul255(dg, 255 - sa);
                b = Mul255(sb, sa) + Mul255(db, 255 - sa);
                break;
        }
        out[i] = 0xff000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
                 static_cast<uint32_t>(b);
    }
}

}  // namespace d3d9
