// Span loops: the general one, which computes every state the device knows
// pixel by pixel, and fast ones for the states that sprites use, in scalar
// code and, for the smoke blend, with SSE2; and the choice among them and the
// whole-quad loops of spans_avx2.cpp and spans_avx512.cpp. Every fast loop
// gives the pixels of the general one.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster.h"

namespace d3d9 {

namespace {

// Packs alpha, red, green and blue from the top byte down, the layout that Unpack and the loops
// below read back. Each channel must already lie in 0..255, because the shifts do not mask.
inline uint32_t Pack(const Colour& c) {
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) |
           (static_cast<uint32_t>(c.g) << 8) | static_cast<uint32_t>(c.b);
}

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Mul255 of the red, green and blue of a packed pixel by one factor, the red
// and blue side by side in 16-bit lanes; every lane stays below 65536.
RASTER_INLINE uint32_t ScaleRgb(uint32_t pixel, int factor) {
    // Lane sizes for the worst case, channel 255 by factor 255: 65025 + 128 = 65153, and after
    // adding the high byte, 65407. Both are below 65536, so neither 16-bit lane carries into the
    // next.
    const uint32_t f = static_cast<uint32_t>(factor);
    uint32_t rb = (pixel & 0x00ff00ffu) * f + 0x00800080u;
    // (rb >> 8) masked gives each lane's own high byte. Adding it and shifting by 8 divides by 255
    // with rounding: 128 * 128 = 16384, plus 128 is 16512, plus 64 is 16576, shifted gives 64. The
    // last mask drops the bits the shift moves across lanes.
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t g = ((pixel >> 8) & 0xffu) * f + 128u;
    g = ((g + (g >> 8)) >> 8) & 0xffu;
    return rb | (g << 8);
}

// Picks the stage-0 operand. D3DTA_CURRENT reads the diffuse colour because only stage 0 is
// computed. Unknown selectors give transparent black. The complement is applied before the alpha
// is replicated, so alpha 200 with both flags gives 55 in every channel.
inline Colour Argument(DWORD arg, const Colour& diffuse, const Colour& texel, const Colour& factor) {
    Colour c;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
        case D3DTA_CURRENT:
            c = diffuse;
            break;
        case D3DTA_TEXTURE:
            c = texel;
            break;
        case D3DTA_TFACTOR:
            c = factor;
            break;
        default:
            c = {0, 0, 0, 0};
            break;
    }
    if (arg & D3DTA_COMPLEMENT) c = {255 - c.r, 255 - c.g, 255 - c.b, 255 - c.a};
    if (arg & D3DTA_ALPHAREPLICATE) c = {c.a, c.a, c.a, c.a};
    return c;
}

// One channel of a texture operation. Every result that can leave 0..255 is clamped: ADDSIGNED 200
// + 100 - 128 = 172, and ADDSIGNED2X with 50 and 40 gives 2 * -38, clamped to 0. Unlisted
// operations return the caller's fallback, which GeneralSpan passes as the diffuse channel.
inline int Operate(DWORD op, int a, int b, int fallback) {
    switch (op) {
        case D3DTOP_SELECTARG1: return a;
        case D3DTOP_SELECTARG2: return b;
        case D3DTOP_MODULATE: return Mul255(a, b);
        case D3DTOP_MODULATE2X: return Clamp255(2 * Mul255(a, b));
        case D3DTOP_MODULATE4X: return Clamp255(4 * Mul255(a, b));
        case D3DTOP_ADD: return Clamp255(a + b);
        case D3DTOP_ADDSIGNED: return Clamp255(a + b - 128);
        case D3DTOP_ADDSIGNED2X: return Clamp255(2 * (a + b - 128));
        case D3DTOP_SUBTRACT: return Clamp255(a - b);
        case D3DTOP_ADDSMOOTH: return Clamp255(a + b - Mul255(a, b));
        default: return fallback;
    }
}

// Compares the source alpha with the reference, which MakeQuadSetup has masked to 0..255. An
// unknown function passes every pixel.
inline bool AlphaPasses(DWORD func, int alpha, int ref) {
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return alpha < ref;
        case D3DCMP_EQUAL: return alpha == ref;
        case D3DCMP_LESSEQUAL: return alpha <= ref;
        case D3DCMP_GREATER: return alpha > ref;
        case D3DCMP_NOTEQUAL: return alpha != ref;
        case D3DCMP_GREATEREQUAL: return alpha >= ref;
        default: return true;
    }
}

// The factor of one blend operand; `dest` says which side asks, for the two
// BOTH... factors that set both sides at once.
inline Colour Factor(DWORD blend, const Colour& s, const Colour& d, const Colour& constant, bool dest) {
    // A source alpha of 200 over a destination alpha of 100 gives SRCALPHASAT 155 in colour, with
    // its alpha factor fixed at 255. An unknown blend acts as ONE.
    switch (blend) {
        case D3DBLEND_ZERO: return {0, 0, 0, 0};
        case D3DBLEND_ONE: return {255, 255, 255, 255};
        case D3DBLEND_SRCCOLOR: return s;
        case D3DBLEND_INVSRCCOLOR: return {255 - s.r, 255 - s.g, 255 - s.b, 255 - s.a};
        case D3DBLEND_SRCALPHA: return {s.a, s.a, s.a, s.a};
        case D3DBLEND_INVSRCALPHA: return {255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a};
        case D3DBLEND_DESTALPHA: return {d.a, d.a, d.a, d.a};
        case D3DBLEND_INVDESTALPHA: return {255 - d.a, 255 - d.a, 255 - d.a, 255 - d.a};
        case D3DBLEND_DESTCOLOR: return d;
        case D3DBLEND_INVDESTCOLOR: return {255 - d.r, 255 - d.g, 255 - d.b, 255 - d.a};
        case D3DBLEND_SRCALPHASAT: {
            int f = std::min(s.a, 255 - d.a);
            return {f, f, f, 255};
        }
        case D3DBLEND_BOTHSRCALPHA:
            return dest ? Colour{255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a} : Colour{s.a, s.a, s.a, s.a};
        case D3DBLEND_BOTHINVSRCALPHA:
            return dest ? Colour{s.a, s.a, s.a, s.a} : Colour{255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a};
        case D3DBLEND_BLENDFACTOR: return constant;
        case D3DBLEND_INVBLENDFACTOR:
            return {255 - constant.r, 255 - constant.g, 255 - constant.b, 255 - constant.a};
        default: return {255, 255, 255, 255};
    }
}

// MIN and MAX ignore the factors. The other operations clamp: under ADD, products summing to 300
// give 255.
inline int BlendChannel(DWORD op, int s, int sf, int d, int df) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return Clamp255(Mul255(s, sf) - Mul255(d, df));
        case D3DBLENDOP_REVSUBTRACT: return Clamp255(Mul255(d, df) - Mul255(s, sf));
        case D3DBLENDOP_MIN: return std::min(s, d);
        case D3DBLENDOP_MAX: return std::max(s, d);
        default: return std::min(255, Mul255(s, sf) + Mul255(d, df));
    }
}

// The bilinear alpha at (s, t) from the footprints.
RASTER_INLINE int FootprintAlpha(const AlphaFootprints& f, int32_t s, int32_t t) {
    // Coordinates shifted by FootprintShift. Bits 8..15 are the 1/256 fraction, and the arithmetic
    // shift by 16 floors to the texel. For example, s0 = 0x12380 gives texel 1 and fx = 0x23.
    const int32_t s0 = s - FootprintShift, t0 = t - FootprintShift;
    const uint32_t fx = static_cast<uint32_t>(s0 >> 8) & 0xff, fy = static_cast<uint32_t>(t0 >> 8) & 0xff;
    // The word holds the four neighbours' alphas: bytes 0 and 2 are the upper pair, left and
    // right, and bytes 1 and 3 the lower pair.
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
    // _mm_madd_epi16 multiplies the low half, x + 1, by 1 and the high half, y + 1, by the stride,
    // then adds them. Both halves and the stride must fit signed 16 bits. Covered footprints start
    // at -1 or more, so x + 1 and y + 1 are never negative.
    const __m128i offset = _mm_madd_epi16(xy, _mm_set1_epi32(f.Stride() << 16 | 1));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), offset);
    const uint32_t* words = f.words.data();
    // SSE2 has no gather, so the four words are loaded one by one.
    const __m128i q = _mm_setr_epi32(static_cast<int>(words[at[0]]), static_cast<int>(words[at[1]]),
                                     static_cast<int>(words[at[2]]), static_cast<int>(words[at[3]]));
    // Each 32-bit lane: a texel in its low half, its right neighbour in the high.
    const __m128i pairMask = _mm_set1_epi32(0x00ff00ff);
    // Bytes 0 and 2, then bytes 1 and 3, are spread into 16-bit halves. This gives the upper and
    // the lower pair that FootprintAlpha interpolates.
    const __m128i topPairs = _mm_and_si128(q, pairMask), bottomPairs = _mm_and_si128(_mm_srli_epi32(q, 8), pairMask);
    // The weights are (256 - fx) in the low half and fx in the high half, so each madd yields a *
    // (256 - fx) + b * fx. With fx = 64, a = 0 and b = 255: 16320 + 128 = 16448, shifted gives 64.
    const __m128i weightX = _mm_or_si128(_mm_sub_epi32(full, fx), _mm_slli_epi32(fx, 16));
    const __m128i weightY = _mm_or_si128(_mm_sub_epi32(full, fy), _mm_slli_epi32(fy, 16));
    const __m128i top = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(topPairs, weightX), half), 8);
    const __m128i bottom = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(bottomPairs, weightX), half), 8);
    // The upper results go in the low halves and the lower results in the high halves, then they
    // are weighted by fy the same way.
    const __m128i alpha = _mm_srli_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_or_si128(top, _mm_slli_epi32(bottom, 16)), weightY), half), 8);
    // Mul255 by the alpha scale, then the factor 255 - alpha for the colour.
    const __m128i product = _mm_add_epi32(_mm_madd_epi16(alpha, alphaScale), half);
    const __m128i sa = _mm_srli_epi32(_mm_add_epi32(product, _mm_srli_epi32(product, 8)), 8);
    const __m128i factor = _mm_sub_epi32(low8, sa);
    // The factors are at most 255, so packing does not saturate. The unpacks copy each pixel's
    // factor into the four 16-bit lanes of its bytes: pixels 0 and 1 go into factorLow, pixels 2
    // and 3 into factorHigh.
    const __m128i factor16 = _mm_packs_epi32(factor, factor);
    const __m128i pairFactors = _mm_unpacklo_epi16(factor16, factor16);
    const __m128i factorLow = _mm_unpacklo_epi32(pairFactors, pairFactors);
    const __m128i factorHigh = _mm_unpackhi_epi32(pairFactors, pairFactors);
    const __m128i destination = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i round = _mm_set1_epi16(128);
    // Widened bytes times factors reach at most 65153, which fits an unsigned 16-bit lane. The
    // rounding therefore matches ScaleRgb exactly. The alpha byte is scaled too, but it is
    // replaced by 0xff below.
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
template <SpanKind Kind, bool Linear, SimdLevel Simd>
void FastSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p) {
    const Sampler& sampler = p.sampler;
    const int alphaScale = p.alphaScale;
    const bool alphaTest = p.alphaTest;
    // Kind and Linear are template constants, so each instantiation keeps only one of these paths.
    if (Kind == SpanDarkenBySourceAlpha) {
        // Only the texel's alpha counts.
        if (Linear && !alphaTest && p.footprintsCover) {
            const AlphaFootprints& f = *p.footprints;
            int i = from;
#if defined(__SSE2__)
            // Groups of four run only on SSE2 instantiations with at least four pixels. The scalar
            // loop below finishes the rest.
            if (Simd != SimdLevel::Scalar && to - from >= 4) {
                // Unsigned arithmetic makes the wrap of 16.16 coordinates defined, and identical
                // to the scalar steps.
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
                // Moves s and t past the grouped pixels so the tail continues from the same
                // values. With from = 0 and to = 10, the groups end at i = 8, and the tail draws
                // pixels 8 and 9.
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
        // The coordinates step before the tests because `continue` would skip the step. Skipped
        // pixels keep the whole destination word.
        for (int i = from; i < to; ++i) {
            const int sa = Mul255(sampler.SampleAlpha<Linear>(s, t), alphaScale);
            s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
            t = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(dt));
            // Both skips leave the pixel untouched, so their order changes nothing.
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
        // The alpha test sees the texel alpha already multiplied by the quad's scale, like the
        // source alpha of the general path.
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
                // A black texel adds nothing, so the pixel, including its alpha byte, is left as
                // it was.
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
        // The alpha byte is forced to 0xff because ChooseLook picks a look only for targets
        // without alpha.
        out[i] = 0xff000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
                 static_cast<uint32_t>(b);
    }
}

// Turns the runtime filter flag into the matching instantiation.
template <SpanKind Kind, SimdLevel Simd>
SpanFunction Pick(bool linear) {
    return linear ? FastSpan<Kind, true, Simd> : FastSpan<Kind, false, Simd>;
}

// Queried at run time. AVX-512 counts only when F, BW and VL are all reported. Without AVX2, the
// level falls back to what the build targets.
SimdLevel BestSimdLevel() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        return SimdLevel::Avx512;
    if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
#endif
#if defined(__SSE2__)
    return SimdLevel::Sse2;
#else
    return SimdLevel::Scalar;
#endif
}

// For each look and filter, the span is the first one that FastSpanFor gives, from the chosen
// level down to scalar. For example, at AVX2 with SpanOver, the AVX2 and SSE2 levels give null,
// and the scalar FastSpan is taken. Quads try AVX-512, then AVX2, else DrawWithSpan.
SpanChoice MakeChoice(bool generalOnly, SimdLevel limit) {
    SpanChoice choice;
    choice.generalOnly = generalOnly;
    // The caller's limit can only lower what the processor offers.
    choice.level = std::min(BestSimdLevel(), limit);
    for (int kind = 0; kind < SpanKinds; ++kind) {
        for (int linear = 0; linear < 2; ++linear) {
            SpanFunction span = nullptr;
            for (int l = static_cast<int>(choice.level); l >= 0 && !span; --l) {
                span = FastSpanFor(static_cast<SpanKind>(kind), linear != 0, static_cast<SimdLevel>(l));
            }
            QuadFunction quad = nullptr;
#if defined(__x86_64__) || defined(__i386__)
            if (choice.level >= SimdLevel::Avx512) quad = Avx512QuadFor(static_cast<SpanKind>(kind), linear != 0);
            if (!quad && choice.level >= SimdLevel::Avx2) quad = Avx2QuadFor(static_cast<SpanKind>(kind), linear != 0);
#endif
            choice.spans[kind][linear] = span;
            choice.quads[kind][linear] = quad ? quad : DrawWithSpan;
        }
    }
    return choice;
}

// Built on first use, with no cap and with the fast loops allowed. SetRasterPath reassigns this
// same object.
SpanChoice& Choice() {
    static SpanChoice choice = MakeChoice(false, SimdLevel::Avx512);
    return choice;
}

}  // namespace

// The reference: every state is computed per pixel, and the fast loops must produce the same
// pixels.
void GeneralSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p) {
    const RasterStates& st = *p.states;
    const bool blend = st.alphaBlendEnable != 0;
    const DWORD srcBlend = st.srcBlend, destBlend = st.destBlend, blendOp = st.blendOp;
    const DWORD colourOp = st.colorOp, alphaOp = st.alphaOp;
    const DWORD c1 = st.colorArg1, c2 = st.colorArg2, a1 = st.alphaArg1, a2 = st.alphaArg2;
    const Colour& diffuse = p.diffuse;
    const Colour untextured = {255, 255, 255, 255};
    for (int i = from; i < to; ++i) {
        // Without a texture, the texel is opaque white.
        const Colour texel = p.useTexture ? Unpack(p.sampler.linear ? p.sampler.Sample<true>(s, t)
                                                                     : p.sampler.Sample<false>(s, t))
                                          : untextured;
        s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
        t = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(dt));
        // Colour and alpha operations of stage 0; a disabled colour
        // operation passes the diffuse colour through.
        Colour src;
        // With the colour operation disabled, the alpha is the diffuse alpha as well, whatever
        // alphaOp says.
        if (colourOp == D3DTOP_DISABLE) {
            src = diffuse;
        } else {
            const Colour x = Argument(c1, diffuse, texel, p.factor), y = Argument(c2, diffuse, texel, p.factor);
            src.r = Operate(colourOp, x.r, y.r, diffuse.r);
            src.g = Operate(colourOp, x.g, y.g, diffuse.g);
            src.b = Operate(colourOp, x.b, y.b, diffuse.b);
            if (alphaOp == D3DTOP_DISABLE) {
                src.a = diffuse.a;
            } else {
                const int xa = Argument(a1, diffuse, texel, p.factor).a;
                const int ya = Argument(a2, diffuse, texel, p.factor).a;
                src.a = Operate(alphaOp, xa, ya, diffuse.a);
            }
        }
        // Pixels that fail the test keep the whole destination word.
        if (p.alphaTest && !AlphaPasses(p.alphaFunc, src.a, p.alphaRef)) continue;

        Colour result = src;
        Colour dst = Unpack(out[i]);
        // A target without alpha reads as 255, so DESTALPHA is 255 and INVDESTALPHA is 0. This is
        // what lets ChooseLook treat INVDESTALPHA like ZERO.
        if (!p.targetHasAlpha) dst.a = 255;
        if (blend) {
            const Colour sf = Factor(srcBlend, src, dst, p.constant, false);
            Colour df = Factor(destBlend, src, dst, p.constant, true);
            // A BOTH... source blend also sets the destination factor and overrides destBlend.
            if (srcBlend == D3DBLEND_BOTHSRCALPHA || srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
                df = Factor(srcBlend, src, dst, p.constant, true);
            }
            result.r = BlendChannel(blendOp, src.r, sf.r, dst.r, df.r);
            result.g = BlendChannel(blendOp, src.g, sf.g, dst.g, df.g);
            result.b = BlendChannel(blendOp, src.b, sf.b, dst.b, df.b);
            result.a = BlendChannel(blendOp, src.a, sf.a, dst.a, df.a);
        }
        if (!p.targetHasAlpha) result.a = 255;
        out[i] = Pack(result);
    }
}

// Returns null where a level has no span of its own, so that MakeChoice steps down to the next
// level.
SpanFunction FastSpanFor(SpanKind kind, bool linear, SimdLevel level) {
    switch (level) {
        case SimdLevel::Avx512:
        case SimdLevel::Avx2:
            return nullptr;  // whole quads only (Avx2QuadFor, Avx512QuadFor)
        case SimdLevel::Sse2:
            // Only the smoke blend has groups of pixels for SSE2.
            if (kind != SpanDarkenBySourceAlpha || !linear) return nullptr;
            return FastSpan<SpanDarkenBySourceAlpha, true, SimdLevel::Sse2>;
        case SimdLevel::Scalar:
            break;
    }
    switch (kind) {
        case SpanReplace: return Pick<SpanReplace, SimdLevel::Scalar>(linear);
        case SpanMultiply: return Pick<SpanMultiply, SimdLevel::Scalar>(linear);
        case SpanAddSquare: return Pick<SpanAddSquare, SimdLevel::Scalar>(linear);
        case SpanDarkenBySourceAlpha: return Pick<SpanDarkenBySourceAlpha, SimdLevel::Scalar>(linear);
        case SpanOver: return Pick<SpanOver, SimdLevel::Scalar>(linear);
        default: return nullptr;
    }
}

const SpanChoice& ActiveSpans() { return Choice(); }

// Replaces the shared choice in place. References returned by ActiveSpans then see the new tables.
void SetRasterPath(bool generalOnly, SimdLevel limit) { Choice() = MakeChoice(generalOnly, limit); }

}  // namespace d3d9

void PlatformRasterPath(bool generalOnly, int simd) {
    const d3d9::SimdLevel levels[] = {d3d9::SimdLevel::Scalar, d3d9::SimdLevel::Sse2, d3d9::SimdLevel::Avx2,
                                      d3d9::SimdLevel::Avx512};
    // Clamps the index to 0..3: 7 selects AVX-512, and -1 selects scalar.
    d3d9::SetRasterPath(generalOnly, levels[std::min(std::max(simd, 0), 3)]);
}
