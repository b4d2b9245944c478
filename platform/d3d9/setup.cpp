// Quad setup: what a queued quad needs to be drawn on the rows of one band,
// worked out in fixed point so that every way of drawing it gives the same
// pixels, and the rows themselves walked edge by edge.
#include <cmath>
#include <cstdint>

#include "raster.h"

namespace d3d9 {

namespace {

// Quads narrower than this many pixels are drawn without a row clip.
constexpr int64_t ClipMinWidth = 32;

// Corners farther out than this many pixels are not drawn: their products in
// 1/256 pixels would not fit 64 bits.
constexpr double CoordinateLimit = 4194304.0;

// To the nearest integer, halves away from zero; |x| below 2^62.
int64_t RoundHalfAway(double x) {
    const int64_t whole = static_cast<int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

// A 16.16 coordinate in 32 bits; values out of any texture's reach wrap, and
// ones past 2^62 come out 0, the same on every path.
int32_t ToFixed(double texels) {
    const double v = texels * 65536.0;
    if (!(std::fabs(v) < 4.6e18)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(RoundHalfAway(v)));
}

// floor(n / d) for d > 0, exact: a double estimate corrected in integers.
int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
    int64_t r = n - q * d;
    while (r < 0) {
        --q;
        r += d;
    }
    while (r >= d) {
        ++q;
        r -= d;
    }
    return q;
}

int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// ceil(n / 256), for pixels from 1/256 pixels.
int64_t CeilPixel(int64_t n) { return -((-n) >> 8); }

// The fast span's kind for the states, with the alpha scale it needs; false
// when only the general per-pixel path computes them.
bool ChooseFastKind(bool targetHasAlpha, bool useTexture, const RasterStates& st, const Colour& diffuse,
                    const Colour& factor, SpanKind* kind, int* alphaScale) {
    if (targetHasAlpha || !useTexture || (st.colorWriteEnable & 0x7) != 0x7) return false;
    const bool whiteDiffuse = diffuse.r == 255 && diffuse.g == 255 && diffuse.b == 255;
    const bool texelColour =
        st.colorArg1 == D3DTA_TEXTURE &&
        (st.colorOp == D3DTOP_SELECTARG1 ||
         (st.colorOp == D3DTOP_MODULATE && (st.colorArg2 == D3DTA_DIFFUSE || st.colorArg2 == D3DTA_CURRENT) &&
          whiteDiffuse));
    if (!texelColour || st.alphaArg1 != D3DTA_TEXTURE) return false;
    if (st.alphaOp == D3DTOP_SELECTARG1) {
        *alphaScale = 255;
    } else if (st.alphaOp == D3DTOP_MODULATE && st.alphaArg2 == D3DTA_TFACTOR) {
        *alphaScale = factor.a;
    } else if (st.alphaOp == D3DTOP_MODULATE && (st.alphaArg2 == D3DTA_DIFFUSE || st.alphaArg2 == D3DTA_CURRENT)) {
        *alphaScale = diffuse.a;
    } else {
        return false;
    }
    if (!st.alphaBlendEnable) {
        *kind = SpanReplace;
        return true;
    }
    if (st.blendOp != D3DBLENDOP_ADD) return false;
    const DWORD source = st.srcBlend, dest = st.destBlend;
    // Without a destination alpha, D3DBLEND_INVDESTALPHA is zero.
    if ((source == D3DBLEND_ZERO || source == D3DBLEND_INVDESTALPHA) && dest == D3DBLEND_SRCCOLOR) {
        *kind = SpanMultiply;
    } else if (source == D3DBLEND_SRCCOLOR && dest == D3DBLEND_ONE) {
        *kind = SpanAddSquare;
    } else if ((source == D3DBLEND_INVDESTALPHA || source == D3DBLEND_ZERO) && dest == D3DBLEND_INVSRCALPHA) {
        *kind = SpanDarkenBySourceAlpha;
    } else if (source == D3DBLEND_SRCALPHA && dest == D3DBLEND_INVSRCALPHA) {
        *kind = SpanOver;
    } else {
        return false;
    }
    return true;
}

// States under which the quad changes no pixel: no colour written, a blend
// that keeps the target, an alpha test that passes nothing.
bool DrawsNothing(const RasterStates& st) {
    if ((st.colorWriteEnable & 0xf) == 0) return true;
    if (st.alphaBlendEnable && st.blendOp == D3DBLENDOP_ADD && st.srcBlend == D3DBLEND_ZERO &&
        st.destBlend == D3DBLEND_ONE) {
        return true;
    }
    return st.alphaTestEnable && st.alphaFunc == D3DCMP_NEVER;
}

// The corners in 1/256 pixels; false when one lies too far out to draw.
bool SnapCorners(const QuadVertex* c, int64_t X[4], int64_t Y[4]) {
    for (int k = 0; k < 4; ++k) {
        if (!(std::fabs(c[k].x) <= CoordinateLimit && std::fabs(c[k].y) <= CoordinateLimit)) return false;
        X[k] = RoundHalfAway(static_cast<double>(c[k].x) * 256.0);
        Y[k] = RoundHalfAway(static_cast<double>(c[k].y) * 256.0);
    }
    return true;
}

// How the texture coordinates change with a step along x and along y of the
// screen, from the affine map of the quad's sides; false for a quad with no
// area.
struct Gradients {
    double dudx, dudy, dvdx, dvdy;
};

bool TextureGradients(const QuadVertex* c, Gradients* g) {
    const float e1x = c[1].x - c[0].x, e1y = c[1].y - c[0].y;
    const float e2x = c[3].x - c[0].x, e2y = c[3].y - c[0].y;
    const double det = static_cast<double>(e1x) * e2y - static_cast<double>(e1y) * e2x;
    if (!(std::fabs(det) > 1e-9)) return false;
    const double dsdx = e2y / det, dsdy = -e2x / det, dtdx = -e1y / det, dtdy = e1x / det;
    const double du1 = c[1].u - c[0].u, du3 = c[3].u - c[0].u;
    const double dv1 = c[1].v - c[0].v, dv3 = c[3].v - c[0].v;
    g->dudx = du1 * dsdx + du3 * dtdx;
    g->dudy = du1 * dsdy + du3 * dtdy;
    g->dvdx = dv1 * dsdx + dv3 * dtdx;
    g->dvdy = dv1 * dsdy + dv3 * dtdy;
    return true;
}

// Each edge that crosses a row centre between rowStart and rowEnd, walked
// from the first such row.
void SetUpEdges(const int64_t X[4], const int64_t Y[4], int64_t rowStart, int64_t rowEnd, PreparedQuad* prepared) {
    prepared->edgeCount = 0;
    for (int k = 0; k < 4; ++k) {
        int64_t xa = X[k], ya = Y[k], xb = X[(k + 1) % 4], yb = Y[(k + 1) % 4];
        if (ya == yb) continue;
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const int64_t first = std::max(CeilPixel(ya), rowStart), end = std::min(CeilPixel(yb), rowEnd);
        if (first >= end) continue;
        EdgeWalk& edge = prepared->edges[prepared->edgeCount++];
        const int64_t dx = xb - xa, dy = yb - ya;
        edge.firstRow = static_cast<int>(first);
        edge.endRow = static_cast<int>(end);
        edge.row = edge.firstRow;
        edge.m = 256 * dy;
        const int64_t whole = FloorDiv(dx, dy);
        edge.stepPixels = whole;
        edge.stepExcess = 256 * (dx - whole * dy);
        // The crossing at the first row, times m: xa * dy + (256 row - ya) * dx.
        const int64_t crossing = xa * dy + (256 * first - ya) * dx;
        const int64_t pixel = CeilDiv(crossing, edge.m);
        edge.pixel = pixel;
        edge.excess = pixel * edge.m - crossing;
    }
}

// Texture stage 0 and the sampler: the mip level, the filter and the
// addressing; the level's size in texels into `scaleU` and `scaleV` (0
// without a texture).
void SetUpSampler(const Texture* texture, const RasterStates& st, const Gradients& g, SpanParams& p, double* scaleU,
                  double* scaleV, UINT* levelIndex) {
    *levelIndex = 0;
    *scaleU = 0;
    *scaleV = 0;
    p.useTexture = texture != nullptr && texture->Levels() > 0;
    if (!p.useTexture) return;
    // The scale: how many texels of level 0 a pixel step crosses, squared,
    // along the axis that crosses more. Level L is the nearest one, the
    // first for which rho reaches 2^(L - 1/2) no more.
    const PixelStore& base = texture->RawLevel(0);
    const double w0 = base.width, h0 = base.height;
    const double rho2 = std::max(g.dudx * w0 * g.dudx * w0 + g.dvdx * h0 * g.dvdx * h0,
                                 g.dudy * w0 * g.dudy * w0 + g.dvdy * h0 * g.dvdy * h0);
    const bool minifying = rho2 > 1.0;
    UINT level = 0;
    if (st.mipFilter != D3DTEXF_NONE && minifying) {
        for (double threshold = 2.0; level + 1 < texture->Levels() && rho2 >= threshold; threshold *= 4.0) ++level;
    }
    *levelIndex = level;
    Sampler& sampler = p.sampler;
    sampler.level = &texture->RawLevel(level);
    const DWORD filter = minifying ? st.minFilter : st.magFilter;
    sampler.linear = filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
    sampler.forceOpaque = !FormatHasAlpha(texture->Format());
    const int w = static_cast<int>(sampler.level->width), h = static_cast<int>(sampler.level->height);
    sampler.u = {w, st.addressU == D3DTADDRESS_WRAP, (w & (w - 1)) == 0};
    sampler.v = {h, st.addressV == D3DTADDRESS_WRAP, (h & (h - 1)) == 0};
    // The footprints' border serves when both axes address alike.
    if (sampler.u.wrap == sampler.v.wrap) {
        if (!sampler.forceOpaque) p.footprints = texture->Footprints(level, sampler.u.wrap);
        p.padded = texture->Padded(level, sampler.u.wrap);
    }
    *scaleU = w;
    *scaleV = h;
}

// The texture coordinates in 16.16 texels, from the quad's first pixel on.
void SetUpCoordinates(const QuadVertex* c, const int64_t X[4], int64_t top, const Gradients& g, double scaleU,
                      double scaleV, PreparedQuad* prepared) {
    prepared->anchorX = static_cast<int>(CeilPixel(std::min({X[0], X[1], X[2], X[3]})));
    prepared->anchorY = static_cast<int>(top);
    const double ax = prepared->anchorX - c[0].x, ay = prepared->anchorY - c[0].y;
    prepared->s0 = ToFixed((c[0].u + g.dudx * ax + g.dudy * ay) * scaleU);
    prepared->t0 = ToFixed((c[0].v + g.dvdx * ax + g.dvdy * ay) * scaleV);
    prepared->sx = ToFixed(g.dudx * scaleU);
    prepared->sy = ToFixed(g.dudy * scaleU);
    prepared->tx = ToFixed(g.dvdx * scaleV);
    prepared->ty = ToFixed(g.dvdy * scaleV);
}

// The texture coordinates at the snapped corners, in 16.16 texels. They are
// linear in the pixel, so they bound those of every pixel the quad covers.
void CornerCoordinates(const int64_t X[4], const int64_t Y[4], const PreparedQuad& prepared, double s[4],
                       double t[4]) {
    for (int k = 0; k < 4; ++k) {
        const double x = X[k] / 256.0 - prepared.anchorX, y = Y[k] / 256.0 - prepared.anchorY;
        s[k] = prepared.s0 + x * prepared.sx + y * prepared.sy;
        t[k] = prepared.t0 + x * prepared.tx + y * prepared.ty;
    }
}

// Whether every pixel the quad covers samples a footprint of a level of
// this size; one unit of margin for the products in doubles.
bool FootprintsCover(const double s[4], const double t[4], int width, int height) {
    const double sLow = std::min({s[0], s[1], s[2], s[3]}), sHigh = std::max({s[0], s[1], s[2], s[3]});
    const double tLow = std::min({t[0], t[1], t[2], t[3]}), tHigh = std::max({t[0], t[1], t[2], t[3]});
    // A footprint starts at (coordinate - FootprintShift) / 65536 rounded
    // down, which must lie from -1 to size - 1.
    auto within = [](double low, double high, int size) {
        return low - 1 - FootprintShift >= -65536.0 && high + 1 - FootprintShift < 65536.0 * size;
    };
    return within(sLow, sHigh, width) && within(tLow, tHigh, height);
}

// The outline of the level outside which the look leaves the target as it
// is; null when every pixel must be visited.
const Outline* OutlineFor(SpanKind kind, int alphaScale, const LevelOutlines& outlines) {
    switch (kind) {
        case SpanDarkenBySourceAlpha: {
            // Mul255(a, scale) is 0 exactly when a * scale <= 127: alphas
            // below 2^k with 2^k - 1 <= 127 / scale darken nothing.
            const int quiet = 127 / std::max(alphaScale, 1);
            int k = 0;
            while (k + 1 < LevelOutlines::AlphaSteps && (2 << k) - 1 <= quiet) ++k;
            return &outlines.alpha[k];
        }
        case SpanMultiply: return &outlines.notWhite;
        case SpanAddSquare: return &outlines.squareShows;
        default: return nullptr;
    }
}

// Sets up the row clip for the outline; false when the quad lies wholly
// outside it. The clip stays off when the quad lies wholly inside, and
// without `rows`, where only a quad wholly outside is worth finding.
bool SetUpClip(const Outline& outline, const double s[4], const double t[4], bool rows, PreparedQuad* prepared) {
    RowClip& clip = prepared->clip;
    if (outline.empty) return false;
    bool inside = true;
    for (int k = 0; k < Outline::Directions; ++k) {
        const int a = Outline::DirectionS[k], b = Outline::DirectionT[k];
        double low = 1e300, high = -1e300;
        for (int c = 0; c < 4; ++c) {
            const double v = a * (s[c] - FootprintShift) + b * (t[c] - FootprintShift);
            low = std::min(low, v), high = std::max(high, v);
        }
        if (high + 2 < static_cast<double>(outline.low[k]) || low - 2 > static_cast<double>(outline.high[k]))
            return false;
        inside = inside && low - 2 >= static_cast<double>(outline.low[k]) &&
                 high + 2 <= static_cast<double>(outline.high[k]);
    }
    if (inside || !rows) return true;
    // The coordinate of a reference pixel, exact in 64 bits: the quad's
    // first row at its leftmost pixel, within the quad's bounding box, where
    // the coordinates stay near the level.
    const int64_t rx = prepared->anchorX, ry = prepared->rowStart;
    const int64_t sRef = int64_t{prepared->s0} + (ry - prepared->anchorY) * prepared->sy - FootprintShift;
    const int64_t tRef = int64_t{prepared->t0} + (ry - prepared->anchorY) * prepared->ty - FootprintShift;
    clip.on = true;
    clip.refRow = static_cast<int>(ry);
    double firstRow = prepared->rowStart, lastRow = prepared->rowEnd - 1;
    for (int k = 0; k < Outline::Directions; ++k) {
        const int64_t a = Outline::DirectionS[k], b = Outline::DirectionT[k];
        const int64_t ref = a * sRef + b * tRef;
        const int64_t alongRow = a * prepared->sx + b * prepared->tx;
        const int64_t perRow = a * prepared->sy + b * prepared->ty;
        const double toLow = static_cast<double>(outline.low[k] - ref);
        const double toHigh = static_cast<double>(outline.high[k] - ref);
        if (alongRow == 0) {
            // Row ry + dj has ref + dj * perRow throughout.
            clip.firstBase[k] = -1e300;
            clip.lastBase[k] = 1e300;
            clip.perRow[k] = 0;
            if (perRow == 0) {
                if (toLow > 0 || toHigh < 0) return false;
                continue;
            }
            const double p = static_cast<double>(perRow);
            firstRow = std::max(firstRow, static_cast<double>(ry) + std::min(toLow / p, toHigh / p) - 1);
            lastRow = std::min(lastRow, static_cast<double>(ry) + std::max(toLow / p, toHigh / p) + 1);
            continue;
        }
        // Pixel i of row ry + dj has ref + (i - rx) * alongRow + dj * perRow.
        const double e = static_cast<double>(alongRow);
        clip.firstBase[k] = static_cast<double>(rx) + std::min(toLow / e, toHigh / e);
        clip.lastBase[k] = static_cast<double>(rx) + std::max(toLow / e, toHigh / e);
        clip.perRow[k] = -static_cast<double>(perRow) / e;
    }
    if (firstRow > lastRow) return false;
    clip.firstRow = static_cast<int>(std::floor(firstRow));
    clip.lastRow = static_cast<int>(std::ceil(lastRow));
    return true;
}

}  // namespace

bool PrepareQuad(const QueuedQuad& quad, int targetHeight, bool targetHasAlpha, int rowFrom,
                 int rowTo, PreparedQuad* prepared) {
    const RasterStates& st = quad.states;
    const QuadVertex* c = quad.corners;
    prepared->clip.on = false;
    prepared->look = TallyOther;
    prepared->lanes = 1;
    prepared->pairedEnds = false;
    prepared->unchanged = false;
    prepared->tally = nullptr;
    if (DrawsNothing(st)) return false;
    int64_t X[4], Y[4];
    if (!SnapCorners(c, X, Y)) return false;
    Gradients g;
    if (!TextureGradients(c, &g)) return false;

    // Rows whose centres lie inside: from ceil(yMin) up to ceil(yMax), within
    // the band and the target.
    const int64_t yMin = std::min({Y[0], Y[1], Y[2], Y[3]}), yMax = std::max({Y[0], Y[1], Y[2], Y[3]});
    const int64_t top = CeilPixel(yMin), bottom = CeilPixel(yMax);
    const int64_t rowStart = std::max<int64_t>({top, rowFrom, 0});
    const int64_t rowEnd = std::min<int64_t>({bottom, rowTo, targetHeight});
    if (rowStart >= rowEnd) return false;
    prepared->rowStart = static_cast<int>(rowStart);
    prepared->rowEnd = static_cast<int>(rowEnd);
    SetUpEdges(X, Y, rowStart, rowEnd, prepared);

    SpanParams& p = prepared->params;
    p = SpanParams();
    p.states = &quad.states;
    p.targetHasAlpha = targetHasAlpha;
    p.diffuse = Unpack(quad.diffuse);
    p.factor = Unpack(st.textureFactor);
    p.constant = Unpack(st.blendFactor);
    double scaleU, scaleV;
    UINT level;
    SetUpSampler(quad.texture, st, g, p, &scaleU, &scaleV, &level);
    p.alphaTest = st.alphaTestEnable != 0;
    p.alphaFunc = st.alphaFunc;
    p.alphaRef = static_cast<int>(st.alphaRef & 0xff);
    SetUpCoordinates(c, X, top, g, scaleU, scaleV, prepared);
    double cornerS[4], cornerT[4];
    bool covered = false;
    if (p.useTexture) {
        CornerCoordinates(X, Y, *prepared, cornerS, cornerT);
        covered = FootprintsCover(cornerS, cornerT, static_cast<int>(p.sampler.level->width),
                                  static_cast<int>(p.sampler.level->height));
    }
    p.footprintsCover = p.footprints && covered;
    p.paddedCover = p.padded && covered;

    // The span loops: the general per-pixel path, or the fast loop of the
    // look that the states give.
    SpanKind kind;
    const SpanChoice& choice = ActiveSpans();
    prepared->span = GeneralSpan;
    prepared->draw = DrawWithSpan;
    if (!choice.generalOnly &&
        ChooseFastKind(targetHasAlpha, p.useTexture, st, p.diffuse, p.factor, &kind, &p.alphaScale)) {
        const bool linear = p.sampler.linear;
        prepared->span = choice.spans[kind][linear];
        prepared->draw = choice.quads[kind][linear];
        prepared->look = kind == SpanDarkenBySourceAlpha ? TallyDarken
                         : kind == SpanMultiply          ? TallyMultiply
                         : kind == SpanAddSquare         ? TallyAddSquare
                                                         : TallyOther;
        if (prepared->draw != DrawWithSpan) {
            const bool sixteen = choice.level >= SimdLevel::Avx512 &&
                                 (kind == SpanDarkenBySourceAlpha || kind == SpanMultiply || kind == SpanAddSquare);
            prepared->lanes = sixteen ? 16 : 8;
            prepared->pairedEnds = sixteen && kind == SpanDarkenBySourceAlpha;
        } else if (kind == SpanDarkenBySourceAlpha && choice.level >= SimdLevel::Sse2 && linear) {
            prepared->lanes = 4;
        }
        // A quad whose alpha scale is 0 leaves every pixel of the smoke blend
        // as it is.
        if (kind == SpanDarkenBySourceAlpha && p.alphaScale == 0) {
            prepared->unchanged = true;
            return false;
        }
        // Outside the outline of what the look can change, nothing needs a
        // visit: for bilinear samples within the level, addressed alike on
        // both axes, and no alpha test. Narrower quads' rows take a step or
        // two of the SIMD loops, and narrowing them saves less than it costs.
        // So do the smoke blend's rows: its pictures' alpha reaches close to
        // their outline's edges, and only quads wholly outside are left out.
        const bool wide = std::max({X[0], X[1], X[2], X[3]}) - std::min({X[0], X[1], X[2], X[3]}) >= 256 * ClipMinWidth;
        const LevelOutlines* outlines =
            wide && linear && covered && !p.alphaTest && p.sampler.u.wrap == p.sampler.v.wrap
                ? quad.texture->Outlines(level, p.sampler.u.wrap)
                : nullptr;
        const Outline* outline = outlines ? OutlineFor(kind, p.alphaScale, *outlines) : nullptr;
        if (outline && !SetUpClip(*outline, cornerS, cornerT, kind != SpanDarkenBySourceAlpha, prepared)) {
            prepared->unchanged = true;
            return false;
        }
    }
    return true;
}

void DrawWithSpan(PreparedQuad& quad, PixelStore& target) {
    const SpanFunction span = quad.span;
    const SpanParams& params = quad.params;
    const int32_t ds = quad.sx, dt = quad.tx;
    WalkRows(quad, static_cast<int>(target.width), [&](int row, int from, int to, int32_t s, int32_t t) {
        span(target.Row(static_cast<UINT>(row)), from, to, s, t, ds, dt, params);
    });
}

}  // namespace d3d9
