// The rasteriser of the software device: one textured quad at a time, row
// by row, with texture stage 0, the alpha test and alpha blending.
//
// Conventions are Direct3D 9's: pixel (i, j) has its centre at (i, j); a
// pixel belongs to the quad when its centre lies inside, with the top and
// left edges inside and the bottom and right edges outside. Texel centres lie
// at half-texel positions. Filtering: the mip level nearest to the quad's
// scale (when the sampler has a mip filter), bilinear within the level when
// the sampler's filter for the scale is linear or anisotropic (a quad lies
// flat on the screen, so its pixels' footprints are never elongated), else
// nearest texel. Bilinear weights are the coordinate rounded to 1/256 of a
// texel; a row's two texels are mixed first, then the two rows, each mix
// rounded to the nearest value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/internal.h"

namespace d3d9 {

namespace {

struct Colour {
    int r, g, b, a;
};

inline int Mul255(int a, int b) {
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline Colour Unpack(uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff),
            static_cast<int>(p >> 24)};
}

inline uint32_t Pack(const Colour& c) {
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) |
           (static_cast<uint32_t>(c.g) << 8) | static_cast<uint32_t>(c.b);
}

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Mixes two packed pixels, weight w (0 to 256) for `b`, each channel
// rounded to the nearest value.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rbA = a & 0x00ff00ffu, agA = (a >> 8) & 0x00ff00ffu;
    uint32_t rbB = b & 0x00ff00ffu, agB = (b >> 8) & 0x00ff00ffu;
    uint32_t rb = ((rbA * (256 - w) + rbB * w + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((agA * (256 - w) + agB * w + 0x00800080u) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

// One channel of Lerp.
inline uint32_t LerpChannel(uint32_t a, uint32_t b, uint32_t w) { return (a * (256 - w) + b * w + 128) >> 8; }

// Bilinear footprints: a coordinate in 16.16 texels less half a texel, then
// rounded to 1/256 of a texel. Its whole part is the footprint's first texel,
// bits 8 to 15 the weight of the second; filtering mixes along a row first,
// then the two rows.
constexpr int64_t kFootprintShift = 32768 - 128;

#define RASTER_INLINE inline __attribute__((always_inline))

// std::llround without the library call: to the nearest integer, halves away
// from zero. The fraction x - trunc(x) is exact in double precision.
RASTER_INLINE int64_t RoundHalfAway(double x) {
    const int64_t whole = static_cast<int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

// Texel addressing along one axis.
struct Axis {
    int size;
    bool wrap;
    bool powerOfTwo;
    RASTER_INLINE int operator()(int i) const {
        if (wrap) {
            if (powerOfTwo) return i & (size - 1);
            int m = i % size;
            return m < 0 ? m + size : m;
        }
        return std::min(std::max(i, 0), size - 1);
    }
};

struct Sampler {
    const PixelStore* level = nullptr;
    const AlphaPlane* alpha = nullptr;  // the level's alpha, bordered for the addressing mode
    Axis u{}, v{};
    bool linear = false;
    bool forceOpaque = false;

    RASTER_INLINE uint32_t Fetch(int x, int y) const { return level->Row(static_cast<UINT>(v(y)))[u(x)]; }

    // s and t are texel coordinates in 16.16 fixed point. `Linear` is the
    // value of `linear`, fixed for a span loop.
    template <bool Linear>
    RASTER_INLINE uint32_t Sample(int64_t s, int64_t t) const {
        uint32_t p;
        if (Linear) {
            int64_t s0 = s - kFootprintShift, t0 = t - kFootprintShift;
            int x = static_cast<int>(s0 >> 16), y = static_cast<int>(t0 >> 16);
            uint32_t fx = static_cast<uint32_t>((s0 >> 8) & 0xff), fy = static_cast<uint32_t>((t0 >> 8) & 0xff);
            const uint32_t* row0 = level->Row(static_cast<UINT>(v(y)));
            const uint32_t* row1 = level->Row(static_cast<UINT>(v(y + 1)));
            const int x0 = u(x), x1 = u(x + 1);
            p = Lerp(Lerp(row0[x0], row0[x1], fx), Lerp(row1[x0], row1[x1], fx), fy);
        } else {
            p = Fetch(static_cast<int>(s >> 16), static_cast<int>(t >> 16));
        }
        return forceOpaque ? (p | 0xff000000u) : p;
    }
    uint32_t Sample(int64_t s, int64_t t) const { return linear ? Sample<true>(s, t) : Sample<false>(s, t); }

    // The alpha of Sample alone: the channels of a packed Lerp do not mix,
    // so filtering the alpha by itself gives the same value.
    template <bool Linear>
    RASTER_INLINE int SampleAlpha(int64_t s, int64_t t) const {
        if (forceOpaque) return 255;
        if (!Linear) return static_cast<int>(Fetch(static_cast<int>(s >> 16), static_cast<int>(t >> 16)) >> 24);
        int64_t s0 = s - kFootprintShift, t0 = t - kFootprintShift;
        int x = static_cast<int>(s0 >> 16), y = static_cast<int>(t0 >> 16);
        uint32_t fx = static_cast<uint32_t>((s0 >> 8) & 0xff), fy = static_cast<uint32_t>((t0 >> 8) & 0xff);
        const uint32_t* row0 = level->Row(static_cast<UINT>(v(y)));
        const uint32_t* row1 = level->Row(static_cast<UINT>(v(y + 1)));
        const int x0 = u(x), x1 = u(x + 1);
        const uint32_t top = LerpChannel(row0[x0] >> 24, row0[x1] >> 24, fx);
        const uint32_t bottom = LerpChannel(row1[x0] >> 24, row1[x1] >> 24, fx);
        return static_cast<int>(LerpChannel(top, bottom, fy));
    }
};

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

inline int BlendChannel(DWORD op, int s, int sf, int d, int df) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return Clamp255(Mul255(s, sf) - Mul255(d, df));
        case D3DBLENDOP_REVSUBTRACT: return Clamp255(Mul255(d, df) - Mul255(s, sf));
        case D3DBLENDOP_MIN: return std::min(s, d);
        case D3DBLENDOP_MAX: return std::max(s, d);
        default: return std::min(255, Mul255(s, sf) + Mul255(d, df));
    }
}

// Whether every bilinear footprint of a span of `count` pixels lies within
// the plane and its border: the top-left texel of each, from (-1, -1) to
// (width - 1, height - 1). The coordinates move linearly, so the two ends of
// the span decide.
bool PlaneCoversSpan(const AlphaPlane& plane, int64_t s, int64_t t, int64_t ds, int64_t dt, int count) {
    const int64_t steps = count - 1;
    const int64_t sEnd = s + steps * ds, tEnd = t + steps * dt;
    const int64_t sLow = std::min(s, sEnd) - kFootprintShift, sHigh = std::max(s, sEnd) - kFootprintShift;
    const int64_t tLow = std::min(t, tEnd) - kFootprintShift, tHigh = std::max(t, tEnd) - kFootprintShift;
    return (sLow >> 16) >= -1 && (sHigh >> 16) <= plane.width - 1 && (tLow >> 16) >= -1 &&
           (tHigh >> 16) <= plane.height - 1;
}

// The bilinear alpha at (s, t) from the plane, times the alpha scale: the
// same arithmetic as Sampler::SampleAlpha followed by Mul255.
RASTER_INLINE int PlaneAlpha(const AlphaPlane& plane, int64_t s, int64_t t, int alphaScale) {
    const int64_t s0 = s - kFootprintShift, t0 = t - kFootprintShift;
    const uint32_t fx = static_cast<uint32_t>((s0 >> 8) & 0xff), fy = static_cast<uint32_t>((t0 >> 8) & 0xff);
    const uint8_t* p = plane.At(static_cast<int>(s0 >> 16), static_cast<int>(t0 >> 16));
    const ptrdiff_t stride = plane.Stride();
    const uint32_t top = LerpChannel(p[0], p[1], fx);
    const uint32_t bottom = LerpChannel(p[stride], p[stride + 1], fx);
    return Mul255(static_cast<int>(LerpChannel(top, bottom, fy)), alphaScale);
}

#if defined(__SSE2__)
// Four pixels of DarkenFromPlane at once, from (s, t) on, whose footprints
// all lie in the plane. Every step is the scalar one on 16- or 32-bit lanes
// that hold the same values, so the pixels come out the same.
RASTER_INLINE void DarkenFourFromPlane(uint32_t* out, __m128i s, __m128i t, const AlphaPlane& plane,
                                       __m128i alphaScale) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i halfTexel = _mm_set1_epi32(static_cast<int>(kFootprintShift)), low8 = _mm_set1_epi32(0xff),
                  full = _mm_set1_epi32(256), half = _mm_set1_epi32(128);
    const __m128i s0 = _mm_sub_epi32(s, halfTexel), t0 = _mm_sub_epi32(t, halfTexel);
    const __m128i fx = _mm_and_si128(_mm_srai_epi32(s0, 8), low8);
    const __m128i fy = _mm_and_si128(_mm_srai_epi32(t0, 8), low8);
    // Plane offsets (y + 1) * stride + (x + 1), from 16-bit halves.
    const __m128i one = _mm_set1_epi32(1);
    const __m128i xy = _mm_or_si128(_mm_add_epi32(_mm_srai_epi32(s0, 16), one),
                                    _mm_slli_epi32(_mm_add_epi32(_mm_srai_epi32(t0, 16), one), 16));
    const __m128i offset = _mm_madd_epi16(xy, _mm_set1_epi32(plane.Stride() << 16 | 1));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), offset);
    const uint8_t* base = plane.bytes.data();
    const ptrdiff_t stride = plane.Stride();
    // The pairs are gathered in registers: small stores read back as one
    // vector would stall the load.
    uint64_t topRow = 0, bottomRow = 0;
    for (int k = 0; k < 4; ++k) {
        uint16_t pair;
        std::memcpy(&pair, base + at[k], 2);
        topRow |= static_cast<uint64_t>(pair) << (16 * k);
        std::memcpy(&pair, base + at[k] + stride, 2);
        bottomRow |= static_cast<uint64_t>(pair) << (16 * k);
    }
    const __m128i bytes = _mm_set_epi64x(static_cast<long long>(bottomRow), static_cast<long long>(topRow));
    // Each 32-bit lane: a texel in its low half, its right neighbour in the high.
    const __m128i topPairs = _mm_unpacklo_epi8(bytes, zero), bottomPairs = _mm_unpackhi_epi8(bytes, zero);
    const __m128i weightX = _mm_or_si128(_mm_sub_epi32(full, fx), _mm_slli_epi32(fx, 16));
    const __m128i weightY = _mm_or_si128(_mm_sub_epi32(full, fy), _mm_slli_epi32(fy, 16));
    const __m128i top = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(topPairs, weightX), half), 8);
    const __m128i bottom = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(bottomPairs, weightX), half), 8);
    const __m128i alpha = _mm_srli_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_or_si128(top, _mm_slli_epi32(bottom, 16)), weightY), half), 8);
    // Mul255 by the alpha scale, then the factor 255 - alpha for the colour.
    __m128i product = _mm_add_epi32(_mm_madd_epi16(alpha, alphaScale), _mm_set1_epi32(128));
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

// The smoke blend with bilinear alpha read from the plane: every pixel is
// darkened by the sampled alpha times the quad's alpha scale. The plane
// holds every footprint of the span (PlaneCoversSpan).
void DarkenFromPlane(uint32_t* out, int count, int64_t s, int64_t t, int64_t ds, int64_t dt,
                     const AlphaPlane& plane, int alphaScale) {
    int i = 0;
#if defined(__SSE2__)
    // The lanes hold the coordinates in 32 bits and the plane offsets in 16-bit
    // halves; a plane of this size keeps them there.
    if (count >= 4 && plane.width < 16384 && plane.height < 16384) {
        // Computed in 64 bits; the step of four may wrap in its lanes after the
        // last group, where it is no longer used.
        auto lanes = [](int64_t start, int64_t step) {
            return _mm_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                                  static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step));
        };
        __m128i sLanes = lanes(s, ds), tLanes = lanes(t, dt);
        const __m128i sStep = _mm_set1_epi32(static_cast<int32_t>(4 * ds));
        const __m128i tStep = _mm_set1_epi32(static_cast<int32_t>(4 * dt));
        const __m128i scale = _mm_set1_epi32(alphaScale);
        for (; i + 4 <= count; i += 4) {
            DarkenFourFromPlane(out + i, sLanes, tLanes, plane, scale);
            sLanes = _mm_add_epi32(sLanes, sStep);
            tLanes = _mm_add_epi32(tLanes, tStep);
        }
        s += i * ds;
        t += i * dt;
    }
#endif
    for (; i < count; ++i, s += ds, t += dt) {
        const int sa = PlaneAlpha(plane, s, t, alphaScale);
        if (sa == 0) continue;
        out[i] = 0xff000000u | ScaleRgb(out[i], 255 - sa);
    }
}

// Fast spans for the states that sprites use: the colour is the texel's,
// the alpha the texel's times a constant of the quad, and one of the blend
// pairs below onto a target without alpha.
enum SpanKind { SpanReplace, SpanMultiply, SpanAddSquare, SpanDarkenBySourceAlpha, SpanOver };

template <SpanKind Kind, bool Linear>
void FastSpan(uint32_t* out, int from, int to, int64_t s, int64_t t, int64_t ds, int64_t dt, const Sampler& sampler,
              int alphaScale, bool alphaTest, DWORD alphaFunc, int alphaRef) {
    if (Kind == SpanDarkenBySourceAlpha) {
        // Only the texel's alpha counts, and a quad whose alpha scale is 0
        // leaves every pixel as it is.
        if (alphaScale == 0) return;
        if (Linear && !alphaTest && sampler.alpha != nullptr &&
            PlaneCoversSpan(*sampler.alpha, s, t, ds, dt, to - from)) {
            DarkenFromPlane(out + from, to - from, s, t, ds, dt, *sampler.alpha, alphaScale);
            return;
        }
        for (int i = from; i < to; ++i, s += ds, t += dt) {
            const int sa = Mul255(sampler.SampleAlpha<Linear>(s, t), alphaScale);
            if (alphaTest && !AlphaPasses(alphaFunc, sa, alphaRef)) continue;
            if (sa == 0) continue;
            out[i] = 0xff000000u | ScaleRgb(out[i], 255 - sa);
        }
        return;
    }
    for (int i = from; i < to; ++i, s += ds, t += dt) {
        const uint32_t texel = sampler.Sample<Linear>(s, t);
        const int sa = Mul255(static_cast<int>(texel >> 24), alphaScale);
        if (alphaTest && !AlphaPasses(alphaFunc, sa, alphaRef)) continue;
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

typedef void (*FastSpanFunction)(uint32_t*, int, int, int64_t, int64_t, int64_t, int64_t, const Sampler&, int, bool,
                                 DWORD, int);

// The fast span for the current states, or null when only the general
// per-pixel path computes them.
FastSpanFunction ChooseFastSpan(bool targetHasAlpha, bool useTexture, bool linear, const RasterStates& st,
                                const Colour& diffuse, const Colour& factor, int* alphaScale) {
    if (targetHasAlpha || !useTexture || (st.colorWriteEnable & 0x7) != 0x7) return nullptr;
    const DWORD colourArg2 = st.colorArg2;
    const bool whiteDiffuse = diffuse.r == 255 && diffuse.g == 255 && diffuse.b == 255;
    const bool texelColour = st.colorArg1 == D3DTA_TEXTURE &&
                             ((st.colorOp == D3DTOP_SELECTARG1) ||
                              (st.colorOp == D3DTOP_MODULATE &&
                               (colourArg2 == D3DTA_DIFFUSE || colourArg2 == D3DTA_CURRENT) && whiteDiffuse));
    if (!texelColour) return nullptr;
    const DWORD alphaOp = st.alphaOp, alphaArg2 = st.alphaArg2;
    if (st.alphaArg1 != D3DTA_TEXTURE) return nullptr;
    if (alphaOp == D3DTOP_SELECTARG1) {
        *alphaScale = 255;
    } else if (alphaOp == D3DTOP_MODULATE && alphaArg2 == D3DTA_TFACTOR) {
        *alphaScale = factor.a;
    } else if (alphaOp == D3DTOP_MODULATE && (alphaArg2 == D3DTA_DIFFUSE || alphaArg2 == D3DTA_CURRENT)) {
        *alphaScale = diffuse.a;
    } else {
        return nullptr;
    }
    if (!st.alphaBlendEnable) return linear ? FastSpan<SpanReplace, true> : FastSpan<SpanReplace, false>;
    if (st.blendOp != D3DBLENDOP_ADD) return nullptr;
    const DWORD source = st.srcBlend, dest = st.destBlend;
    // Without a destination alpha, D3DBLEND_INVDESTALPHA is zero.
    if ((source == D3DBLEND_ZERO || source == D3DBLEND_INVDESTALPHA) && dest == D3DBLEND_SRCCOLOR) {
        return linear ? FastSpan<SpanMultiply, true> : FastSpan<SpanMultiply, false>;
    }
    if (source == D3DBLEND_SRCCOLOR && dest == D3DBLEND_ONE) {
        return linear ? FastSpan<SpanAddSquare, true> : FastSpan<SpanAddSquare, false>;
    }
    if ((source == D3DBLEND_INVDESTALPHA || source == D3DBLEND_ZERO) && dest == D3DBLEND_INVSRCALPHA) {
        return linear ? FastSpan<SpanDarkenBySourceAlpha, true> : FastSpan<SpanDarkenBySourceAlpha, false>;
    }
    if (source == D3DBLEND_SRCALPHA && dest == D3DBLEND_INVSRCALPHA) {
        return linear ? FastSpan<SpanOver, true> : FastSpan<SpanOver, false>;
    }
    return nullptr;
}

}  // namespace

void RasterQuad(PixelStore& target, bool targetHasAlpha, const QuadVertex c[4], D3DCOLOR diffusePacked,
                const Texture* texture, const RasterStates& st, int rowFrom, int rowTo) {
    const bool blend = st.alphaBlendEnable != 0;
    const DWORD srcBlend = st.srcBlend, destBlend = st.destBlend, blendOp = st.blendOp;
    if ((st.colorWriteEnable & 0xf) == 0) return;
    if (blend && blendOp == D3DBLENDOP_ADD && srcBlend == D3DBLEND_ZERO && destBlend == D3DBLEND_ONE) return;
    if (st.alphaTestEnable && st.alphaFunc == D3DCMP_NEVER) return;

    // The affine map from the screen to the quad's own (s, t) in [0, 1].
    const float e1x = c[1].x - c[0].x, e1y = c[1].y - c[0].y;
    const float e2x = c[3].x - c[0].x, e2y = c[3].y - c[0].y;
    const double det = static_cast<double>(e1x) * e2y - static_cast<double>(e1y) * e2x;
    if (!(std::fabs(det) > 1e-9)) return;
    const double dsdx = e2y / det, dsdy = -e2x / det, dtdx = -e1y / det, dtdy = e1x / det;
    const double du1 = c[1].u - c[0].u, du3 = c[3].u - c[0].u;
    const double dv1 = c[1].v - c[0].v, dv3 = c[3].v - c[0].v;
    const double dudx = du1 * dsdx + du3 * dtdx, dudy = du1 * dsdy + du3 * dtdy;
    const double dvdx = dv1 * dsdx + dv3 * dtdx, dvdy = dv1 * dsdy + dv3 * dtdy;

    // Texture stage 0.
    const DWORD colourOp = st.colorOp, alphaOp = st.alphaOp;
    const DWORD c1 = st.colorArg1, c2 = st.colorArg2;
    const DWORD a1 = st.alphaArg1, a2 = st.alphaArg2;
    const Colour diffuse = Unpack(diffusePacked);
    const Colour factor = Unpack(st.textureFactor);
    const Colour constant = Unpack(st.blendFactor);

    Sampler sampler;
    bool useTexture = texture != nullptr && texture->Levels() > 0;
    double scaleU = 0, scaleV = 0;
    if (useTexture) {
        const PixelStore& base = texture->Level(0);
        double rho = std::max(std::hypot(dudx * base.width, dvdx * base.height),
                              std::hypot(dudy * base.width, dvdy * base.height));
        double lod = rho > 0 ? std::log2(rho) : 0;
        UINT level = 0;
        if (st.mipFilter != D3DTEXF_NONE && lod > 0) {
            level = static_cast<UINT>(std::min<double>(std::floor(lod + 0.5), texture->Levels() - 1));
        }
        sampler.level = &texture->Level(level);
        DWORD filter = lod > 0 ? st.minFilter : st.magFilter;
        sampler.linear = filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
        sampler.forceOpaque = !FormatHasAlpha(texture->Format());
        int w = static_cast<int>(sampler.level->width), h = static_cast<int>(sampler.level->height);
        sampler.u = {w, st.addressU == D3DTADDRESS_WRAP, (w & (w - 1)) == 0};
        sampler.v = {h, st.addressV == D3DTADDRESS_WRAP, (h & (h - 1)) == 0};
        // The planes' borders serve when both axes address alike.
        if (!sampler.forceOpaque && sampler.u.wrap == sampler.v.wrap) sampler.alpha = texture->Alpha(level, sampler.u.wrap);
        scaleU = w;
        scaleV = h;
    }
    const Colour untextured = {255, 255, 255, 255};

    int alphaScale = 255;
    const FastSpanFunction fast =
        ChooseFastSpan(targetHasAlpha, useTexture, sampler.linear, st, diffuse, factor, &alphaScale);

    const bool alphaTest = st.alphaTestEnable != 0;
    const DWORD alphaFunc = st.alphaFunc;
    const int alphaRef = static_cast<int>(st.alphaRef & 0xff);

    // Rows whose centres lie inside the quad.
    float yMin = c[0].y, yMax = c[0].y;
    for (int k = 1; k < 4; ++k) {
        yMin = std::min(yMin, c[k].y);
        yMax = std::max(yMax, c[k].y);
    }
    const int rowStart = std::max({0, rowFrom, static_cast<int>(std::ceil(yMin))});
    const int rowEnd = std::min({static_cast<int>(target.height), rowTo, static_cast<int>(std::ceil(yMax))});
    if (rowStart >= rowEnd) return;
    const int width = static_cast<int>(target.width);
    // Texture steps per pixel along a row, in 16.16 texels.
    const int64_t ds = RoundHalfAway(dudx * scaleU * 65536.0), dt = RoundHalfAway(dvdx * scaleV * 65536.0);

    for (int j = rowStart; j < rowEnd; ++j) {
        const double yc = j;
        double left = 0, right = 0;
        int crossings = 0;
        for (int k = 0; k < 4; ++k) {
            const QuadVertex& a = c[k];
            const QuadVertex& b = c[(k + 1) % 4];
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) {
                double x = a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
                if (crossings == 0) {
                    left = right = x;
                } else {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
                ++crossings;
            }
        }
        if (crossings < 2) continue;
        const int spanStart = std::max(0, static_cast<int>(std::ceil(left)));
        const int spanEnd = std::min(width, static_cast<int>(std::ceil(right)));
        if (spanStart >= spanEnd) continue;

        // Texture coordinates at the span's first pixel, in 16.16 texels.
        const double px = spanStart - c[0].x, py = yc - c[0].y;
        const double u = c[0].u + dudx * px + dudy * py;
        const double v = c[0].v + dvdx * px + dvdy * py;
        int64_t s = RoundHalfAway(u * scaleU * 65536.0), t = RoundHalfAway(v * scaleV * 65536.0);

        uint32_t* out = target.Row(static_cast<UINT>(j));
        if (fast) {
            fast(out, spanStart, spanEnd, s, t, ds, dt, sampler, alphaScale, alphaTest, alphaFunc, alphaRef);
            continue;
        }
        for (int i = spanStart; i < spanEnd; ++i, s += ds, t += dt) {
            const Colour texel = useTexture ? Unpack(sampler.Sample(s, t)) : untextured;
            // Colour and alpha operations of stage 0; a disabled colour
            // operation passes the diffuse colour through.
            Colour src;
            if (colourOp == D3DTOP_DISABLE) {
                src = diffuse;
            } else {
                const Colour x = Argument(c1, diffuse, texel, factor), y = Argument(c2, diffuse, texel, factor);
                src.r = Operate(colourOp, x.r, y.r, diffuse.r);
                src.g = Operate(colourOp, x.g, y.g, diffuse.g);
                src.b = Operate(colourOp, x.b, y.b, diffuse.b);
                if (alphaOp == D3DTOP_DISABLE) {
                    src.a = diffuse.a;
                } else {
                    const int xa = Argument(a1, diffuse, texel, factor).a;
                    const int ya = Argument(a2, diffuse, texel, factor).a;
                    src.a = Operate(alphaOp, xa, ya, diffuse.a);
                }
            }
            if (alphaTest && !AlphaPasses(alphaFunc, src.a, alphaRef)) continue;

            Colour result = src;
            Colour dst = Unpack(out[i]);
            if (!targetHasAlpha) dst.a = 255;
            if (blend) {
                const Colour sf = Factor(srcBlend, src, dst, constant, false);
                Colour df = Factor(destBlend, src, dst, constant, true);
                if (srcBlend == D3DBLEND_BOTHSRCALPHA || srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
                    df = Factor(srcBlend, src, dst, constant, true);
                }
                result.r = BlendChannel(blendOp, src.r, sf.r, dst.r, df.r);
                result.g = BlendChannel(blendOp, src.g, sf.g, dst.g, df.g);
                result.b = BlendChannel(blendOp, src.b, sf.b, dst.b, df.b);
                result.a = BlendChannel(blendOp, src.a, sf.a, dst.a, df.a);
            }
            if (!targetHasAlpha) result.a = 255;
            out[i] = Pack(result);
        }
    }
}

}  // namespace d3d9
