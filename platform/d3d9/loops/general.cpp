// The general per-pixel span: every state the device knows, computed pixel
// by pixel. It is the path that every other loop is tested against.
#include "loops.h"

namespace d3d9 {

namespace {

// Computes a span pixel by pixel for any render state. Each pixel's texel (white when untextured)
// feeds stage 0's colour and alpha operations through Argument and Operate. The result goes
// through the alpha test and, when blending is on, is combined with the destination through Factor
// and BlendChannel before Pack writes it back. DrawWithSpan walks a quad's rows and calls whatever
// span function the quad's loop names, so the same row walk serves both this span and the fast
// ones.
inline uint32_t Pack(const Colour& c) {
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) |
           (static_cast<uint32_t>(c.g) << 8) | static_cast<uint32_t>(c.b);
}

// Operate and BlendChannel produce values outside 0..255: for example, ADD of 200 and 100 gives
// 300, clamped to 255, and SUBTRACT of 50 and 100 gives -50, clamped to 0.
inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Only stage 0 is computed, so CURRENT reads the same as DIFFUSE. Any selector not listed reads as
// all zero.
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
    // Complement is applied before replication, so COMPLEMENT together with ALPHAREPLICATE gives
    // 255 - a in all four channels.
    if (arg & D3DTA_COMPLEMENT) c = {255 - c.r, 255 - c.g, 255 - c.b, 255 - c.a};
    if (arg & D3DTA_ALPHAREPLICATE) c = {c.a, c.a, c.a, c.a};
    return c;
}

// An operation not listed here returns `fallback`, which the caller sets to the diffuse channel.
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
        // For example, s.a = 200 and d.a = 100 give min(200, 155) = 155 for red, green and blue,
        // while the alpha factor stays 255.
        case D3DBLEND_SRCALPHASAT: {
            int f = std::min(s.a, 255 - d.a);
            return {f, f, f, 255};
        }
        // The BOTH factors give opposite weights to the two sides, so one blend state sets both
        // source and destination.
        case D3DBLEND_BOTHSRCALPHA:
            return dest ? Colour{255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a} : Colour{s.a, s.a, s.a, s.a};
        case D3DBLEND_BOTHINVSRCALPHA:
            return dest ? Colour{s.a, s.a, s.a, s.a} : Colour{255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a};
        case D3DBLEND_BLENDFACTOR: return constant;
        case D3DBLEND_INVBLENDFACTOR:
            return {255 - constant.r, 255 - constant.g, 255 - constant.b, 255 - constant.a};
        // An unknown blend factor acts as ONE.
        default: return {255, 255, 255, 255};
    }
}

// MIN and MAX ignore the factors. The default ADD needs only the upper clamp, because both
// products are non-negative.
inline int BlendChannel(DWORD op, int s, int sf, int d, int df) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return Clamp255(Mul255(s, sf) - Mul255(d, df));
        case D3DBLENDOP_REVSUBTRACT: return Clamp255(Mul255(d, df) - Mul255(s, sf));
        case D3DBLENDOP_MIN: return std::min(s, d);
        case D3DBLENDOP_MAX: return std::max(s, d);
        default: return std::min(255, Mul255(s, sf) + Mul255(d, df));
    }
}

}  // namespace

void GeneralSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p) {
    const RasterStates& st = *p.states;
    const bool blend = st.alphaBlendEnable != 0;
    const DWORD srcBlend = st.srcBlend, destBlend = st.destBlend, blendOp = st.blendOp;
    const DWORD colourOp = st.colorOp, alphaOp = st.alphaOp;
    const DWORD c1 = st.colorArg1, c2 = st.colorArg2, a1 = st.alphaArg1, a2 = st.alphaArg2;
    const Colour& diffuse = p.diffuse;
    const Colour untextured = {255, 255, 255, 255};
    for (int i = from; i < to; ++i) {
        const Colour texel = p.useTexture ? Unpack(p.sampler.linear ? p.sampler.Sample<true>(s, t)
                                                                     : p.sampler.Sample<false>(s, t))
                                          : untextured;
        // Stepping in unsigned arithmetic lets the coordinates wrap instead of overflowing a
        // signed int.
        s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
        t = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(dt));
        // Colour and alpha operations of stage 0; a disabled colour
        // operation passes the diffuse colour through.
        Colour src;
        // A disabled colour operation also replaces the alpha with the diffuse alpha, and alphaOp
        // is not consulted.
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
        // The alpha test uses the stage result before blending; a pixel that fails it keeps its
        // old value.
        if (p.alphaTest && !AlphaPasses(p.alphaFunc, src.a, p.alphaRef)) continue;

        Colour result = src;
        Colour dst = Unpack(out[i]);
        // On targets without alpha the destination alpha reads as 255, so DESTALPHA weighs 1 and
        // INVDESTALPHA weighs 0.
        if (!p.targetHasAlpha) dst.a = 255;
        if (blend) {
            const Colour sf = Factor(srcBlend, src, dst, p.constant, false);
            Colour df = Factor(destBlend, src, dst, p.constant, true);
            // A BOTH factor in srcBlend overrides destBlend, whatever value destBlend holds.
            if (srcBlend == D3DBLEND_BOTHSRCALPHA || srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
                df = Factor(srcBlend, src, dst, p.constant, true);
            }
            result.r = BlendChannel(blendOp, src.r, sf.r, dst.r, df.r);
            result.g = BlendChannel(blendOp, src.g, sf.g, dst.g, df.g);
            result.b = BlendChannel(blendOp, src.b, sf.b, dst.b, df.b);
            result.a = BlendChannel(blendOp, src.a, sf.a, dst.a, df.a);
        }
        // Targets without alpha always receive an opaque pixel, even after a blend.
        if (!p.targetHasAlpha) result.a = 255;
        out[i] = Pack(result);
    }
}

void DrawWithSpan(PreparedQuad& quad, PixelStore& target) {
    const QuadSetup& q = *quad.setup;
    const SpanFunction span = q.loop->span;
    const SpanParams& params = q.params;
    // sx and tx are the steps of s and t per column, and each span advances by them once per
    // pixel.
    const int32_t ds = q.sx, dt = q.tx;
    // For each row, WalkRows supplies the columns from..to and the coordinates s and t that the
    // span starts at.
    WalkRows(quad, static_cast<int>(target.width), [&](int row, int from, int to, int32_t s, int32_t t) {
        span(target.Row(static_cast<UINT>(row)), from, to, s, t, ds, dt, params);
    });
}

}  // namespace d3d9
