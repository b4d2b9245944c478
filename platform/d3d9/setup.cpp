// Quad set-up: what a queued quad needs to be drawn, worked out once in
// fixed point so that every way of drawing it gives the same pixels, in
// stages (MakeQuadSetup): the quad's own set-up, the choice of its loop, and
// the cull steps; and the set-up clipped to a band's rows (ClipToBand).
#include <cmath>
#include <cstdint>

#include "loops.h"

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

// floor(n / d) for d > 0: the quotient truncated toward zero, one less
// where the remainder is negative. One integer division, no branch.
int64_t FloorDiv(int64_t n, int64_t d) {
    const int64_t q = n / d, r = n % d;
    return q - (r < 0 ? 1 : 0);
}

int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// ceil(n / 256), for pixels from 1/256 pixels.
int64_t CeilPixel(int64_t n) { return -((-n) >> 8); }

// D3DRS_COLORWRITEENABLE's bits: red, green, blue and alpha.
constexpr DWORD WriteRed = 0x1, WriteGreen = 0x2, WriteBlue = 0x4, WriteAlpha = 0x8;
constexpr DWORD WriteColour = WriteRed | WriteGreen | WriteBlue;

// The fast loops' look for the states, with the alpha scale it needs; false
// when only the general per-pixel path computes them.
bool ChooseLook(bool targetHasAlpha, bool useTexture, const RasterStates& st, const Colour& diffuse,
                const Colour& factor, SpanKind* kind, int* alphaScale) {
    if (targetHasAlpha || !useTexture || (st.colorWriteEnable & WriteColour) != WriteColour) return false;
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
    if ((st.colorWriteEnable & (WriteColour | WriteAlpha)) == 0) return true;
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

// The crossing of an edge with row `row` times its m, and the pixel and
// excess of the walk there.
void EdgeAt(EdgeWalk* edge, int64_t crossing) {
    const int64_t pixel = CeilDiv(crossing, edge->m);
    edge->pixel = pixel;
    edge->excess = pixel * edge->m - crossing;
}

// Each edge that crosses a row centre between rowStart and rowEnd, walked
// from the first such row.
void SetUpEdges(const int64_t X[4], const int64_t Y[4], int64_t rowStart, int64_t rowEnd, QuadSetup* setup) {
    setup->edgeCount = 0;
    for (int k = 0; k < 4; ++k) {
        int64_t xa = X[k], ya = Y[k], xb = X[(k + 1) % 4], yb = Y[(k + 1) % 4];
        if (ya == yb) continue;
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const int64_t first = std::max(CeilPixel(ya), rowStart), end = std::min(CeilPixel(yb), rowEnd);
        if (first >= end) continue;
        EdgeWalk& edge = setup->edges[setup->edgeCount++];
        const int64_t dx = xb - xa, dy = yb - ya;
        edge.firstRow = static_cast<int>(first);
        edge.endRow = static_cast<int>(end);
        edge.row = edge.firstRow;
        edge.m = 256 * dy;
        const int64_t whole = FloorDiv(dx, dy);
        edge.stepPixels = whole;
        edge.stepExcess = 256 * (dx - whole * dy);
        // The crossing at the first row, times m: xa * dy + (256 row - ya) * dx.
        EdgeAt(&edge, xa * dy + (256 * first - ya) * dx);
    }
}

// Texture stage 0 and the sampler: the mip level, the filter and the
// addressing; the level's size in texels into `scaleU` and `scaleV` (0
// without a texture).
void SetUpSampler(const Texture* texture, const RasterStates& st, const Gradients& g, SpanParams& p, double* scaleU,
                  double* scaleV, UINT* levelIndex, const LevelTables** tables) {
    *tables = nullptr;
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
    sampler.u = Axis::Of(w, st.addressU == D3DTADDRESS_WRAP);
    sampler.v = Axis::Of(h, st.addressV == D3DTADDRESS_WRAP);
    // The tables' borders serve when both axes address alike.
    if (sampler.u.wrap == sampler.v.wrap) *tables = texture->Tables(level, sampler.u.wrap);
    *scaleU = w;
    *scaleV = h;
}

// The texture coordinates in 16.16 texels, from the quad's first pixel on.
void SetUpCoordinates(const QuadVertex* c, const int64_t X[4], int64_t top, const Gradients& g, double scaleU,
                      double scaleV, QuadSetup* prepared) {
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
void CornerCoordinates(const int64_t X[4], const int64_t Y[4], const QuadSetup& prepared, double s[4],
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
            // Alphas below 2^k, with 2^k - 1 no more than the largest alpha
            // whose product with the scale rounds to 0, darken nothing.
            const int quiet = changes::QuietProduct / std::max(alphaScale, 1);
            int k = 0;
            while (k + 1 < LevelOutlines::AlphaSteps && (2 << k) - 1 <= quiet) ++k;
            return &outlines.alpha[k];
        }
        case SpanMultiply: return &outlines.notWhite;
        case SpanAddSquare: return &outlines.squareShows;
        default: return nullptr;
    }
}

// Where the quad lies against an outline, from its corners' texture
// coordinates, with two units of margin for the products in doubles.
enum class OutlineSide { Outside, Across, Inside };

OutlineSide SideOf(const Outline& outline, const double s[4], const double t[4]) {
    if (outline.empty) return OutlineSide::Outside;
    bool inside = true;
    for (int k = 0; k < Outline::Directions; ++k) {
        const int a = Outline::DirectionS[k], b = Outline::DirectionT[k];
        double low = 1e300, high = -1e300;
        for (int c = 0; c < 4; ++c) {
            const double v = a * (s[c] - FootprintShift) + b * (t[c] - FootprintShift);
            low = std::min(low, v), high = std::max(high, v);
        }
        if (high + 2 < static_cast<double>(outline.low[k]) || low - 2 > static_cast<double>(outline.high[k]))
            return OutlineSide::Outside;
        inside = inside && low - 2 >= static_cast<double>(outline.low[k]) &&
                 high + 2 <= static_cast<double>(outline.high[k]);
    }
    return inside ? OutlineSide::Inside : OutlineSide::Across;
}

// Sets up the row clip of a quad across the outline; false when no row of
// it holds a pixel inside.
bool SetUpClip(const Outline& outline, QuadSetup* prepared) {
    RowClip& clip = prepared->clip;
    // The coordinate of a reference pixel, exact in 64 bits: the quad's
    // first row at its leftmost pixel, within the quad's bounding box, where
    // the coordinates stay near the level.
    const int64_t rx = prepared->anchorX, ry = prepared->top;
    const int64_t sRef = int64_t{prepared->s0} + (ry - prepared->anchorY) * prepared->sy - FootprintShift;
    const int64_t tRef = int64_t{prepared->t0} + (ry - prepared->anchorY) * prepared->ty - FootprintShift;
    clip.on = true;
    clip.refRow = static_cast<int>(ry);
    double firstRow = prepared->top, lastRow = prepared->bottom - 1;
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

// What the stages share besides the set-up itself.
struct Stages {
    const QueuedQuad& quad;
    int64_t X[4], Y[4];                 // the corners in 1/256 pixels
    double cornerS[4], cornerT[4];      // their texture coordinates in 16.16 texels
    bool covered = false;               // every pixel samples a footprint of the level
    const LevelTables* tables = nullptr;
    SpanKind look = SpanKinds;          // the fast loops' look, if the states have one
    bool insideOutline = false;         // set by the outline's cull when no pixel lies outside
    explicit Stages(const QueuedQuad& q) : quad(q) {}
};

// Stage 1, the quad's own set-up: its rows within the target, its edges, the
// mip level and filter, and its texture coordinates. False when no row of
// the target holds a pixel of it.
bool SetUpOwn(Stages& x, int targetHeight, bool targetHasAlpha, QuadSetup* s) {
    const QueuedQuad& quad = x.quad;
    const RasterStates& st = quad.states;
    const QuadVertex* c = quad.corners;
    if (!SnapCorners(c, x.X, x.Y)) return false;
    Gradients g;
    if (!TextureGradients(c, &g)) return false;
    // Rows whose centres lie inside: from ceil(yMin) up to ceil(yMax),
    // within the target.
    const int64_t yMin = std::min({x.Y[0], x.Y[1], x.Y[2], x.Y[3]}), yMax = std::max({x.Y[0], x.Y[1], x.Y[2], x.Y[3]});
    const int64_t top = CeilPixel(yMin), bottom = CeilPixel(yMax);
    const int64_t rowStart = std::max<int64_t>(top, 0), rowEnd = std::min<int64_t>(bottom, targetHeight);
    if (rowStart >= rowEnd) return false;
    s->top = static_cast<int>(rowStart);
    s->bottom = static_cast<int>(rowEnd);
    SetUpEdges(x.X, x.Y, rowStart, rowEnd, s);

    SpanParams& p = s->params;
    p = SpanParams();
    p.states = &quad.states;
    p.targetHasAlpha = targetHasAlpha;
    p.diffuse = Unpack(quad.diffuse);
    p.factor = Unpack(st.textureFactor);
    p.constant = Unpack(st.blendFactor);
    double scaleU, scaleV;
    UINT level;
    SetUpSampler(quad.texture, st, g, p, &scaleU, &scaleV, &level, &x.tables);
    p.alphaTest = st.alphaTestEnable != 0;
    p.alphaFunc = st.alphaFunc;
    p.alphaRef = static_cast<int>(st.alphaRef & 0xff);
    SetUpCoordinates(c, x.X, top, g, scaleU, scaleV, s);
    if (p.useTexture) {
        CornerCoordinates(x.X, x.Y, *s, x.cornerS, x.cornerT);
        x.covered = FootprintsCover(x.cornerS, x.cornerT, static_cast<int>(p.sampler.level->width),
                                    static_cast<int>(p.sampler.level->height));
    }
    if (x.covered && x.tables) {
        if (!p.sampler.forceOpaque && !x.tables->footprints.words.empty()) p.footprints = &x.tables->footprints;
        if (!x.tables->padded.texels.empty()) p.padded = &x.tables->padded;
    }
    return true;
}

// Stage 2, the choice of loop: the look that the states give, and the first
// row of the table for it that takes the quad, else the general path.
void ChooseQuadLoop(Stages& x, QuadSetup* s) {
    SpanParams& p = s->params;
    s->loop = &GeneralLoop;
    s->look = TallyOther;
    SpanKind look;
    if (!ChooseLook(p.targetHasAlpha, p.useTexture, x.quad.states, p.diffuse, p.factor, &look, &p.alphaScale))
        return;
    x.look = look;
    s->look = look == SpanDarkenBySourceAlpha ? TallyDarken
              : look == SpanMultiply          ? TallyMultiply
              : look == SpanAddSquare         ? TallyAddSquare
                                              : TallyOther;
    if (const Loop* loop = ChooseLoop(look, p.sampler.linear, *s)) s->loop = loop;
}

// Stage 3, the cull steps, in order: each false when the quad can change no
// pixel, or narrows what is drawn. Those after the first read what a fast
// loop's look can change, and act only where one was chosen: the general
// path draws every pixel, as the reference that the fast loops match.
typedef bool (*CullStep)(Stages& x, QuadSetup* s);

// Nothing drawn: states that keep every pixel, or a smoke blend whose alpha
// scale is 0.
bool CullNothingDrawn(Stages& x, QuadSetup* s) {
    if (DrawsNothing(x.quad.states)) return false;
    return !(s->loop != &GeneralLoop && x.look == SpanDarkenBySourceAlpha && s->params.alphaScale == 0);
}

// The outline of the level outside which the quad's look leaves the target
// as it is; null when every pixel must be visited: for bilinear samples
// within the level, addressed alike on both axes (the tables), without an
// alpha test. Narrower quads' rows take a step or two of the loops, and
// narrowing them saves less than it costs.
const Outline* QuadOutline(const Stages& x, const QuadSetup& s) {
    const SpanParams& p = s.params;
    if (s.loop == &GeneralLoop || !x.tables || !x.covered || !p.sampler.linear || p.alphaTest) return nullptr;
    const bool wide = std::max({x.X[0], x.X[1], x.X[2], x.X[3]}) - std::min({x.X[0], x.X[1], x.X[2], x.X[3]}) >=
                      256 * ClipMinWidth;
    return wide ? OutlineFor(x.look, p.alphaScale, x.tables->outlines) : nullptr;
}

// Outside the outline: a quad wholly outside it changes nothing.
bool CullOutsideOutline(Stages& x, QuadSetup* s) {
    const Outline* outline = QuadOutline(x, *s);
    if (!outline) return true;
    const OutlineSide side = SideOf(*outline, x.cornerS, x.cornerT);
    x.insideOutline = side == OutlineSide::Inside;
    return side != OutlineSide::Outside;
}

// Row narrowing: the rows of a quad partly outside the outline are narrowed
// to it. Not for the smoke blend: its pictures' alpha reaches close to their
// outline's edges, and narrowing costs more than it saves.
bool NarrowRows(Stages& x, QuadSetup* s) {
    const Outline* outline = QuadOutline(x, *s);
    if (!outline || x.insideOutline || x.look == SpanDarkenBySourceAlpha) return true;
    return SetUpClip(*outline, s);
}

constexpr CullStep CullSteps[] = {CullNothingDrawn, CullOutsideOutline, NarrowRows};

}  // namespace

SetupResult MakeQuadSetup(const QueuedQuad& quad, int targetHeight, bool targetHasAlpha, QuadSetup* setup) {
    Stages stages(quad);
    setup->clip.on = false;
    if (!SetUpOwn(stages, targetHeight, targetHasAlpha, setup)) return SetupResult::NoRows;
    ChooseQuadLoop(stages, setup);
    for (CullStep step : CullSteps)
        if (!step(stages, setup)) return SetupResult::LeftOut;
    return SetupResult::Draw;
}

bool ClipToBand(const QuadSetup& setup, int rowFrom, int rowTo, PreparedQuad* band) {
    const int start = std::max(setup.top, rowFrom), end = std::min(setup.bottom, rowTo);
    if (start >= end) return false;
    band->setup = &setup;
    band->rowStart = start;
    band->rowEnd = end;
    band->edgeCount = 0;
    for (int k = 0; k < setup.edgeCount; ++k) {
        const EdgeWalk& edge = setup.edges[k];
        const int first = std::max(edge.firstRow, start), last = std::min(edge.endRow, end);
        if (first >= last) continue;
        EdgeWalk& walk = band->edges[band->edgeCount++];
        walk = edge;
        if (first > edge.firstRow) {
            // The crossing moves by stepPixels * m + stepExcess a row.
            const int64_t rows = first - edge.firstRow;
            EdgeAt(&walk, edge.pixel * edge.m - edge.excess + rows * (edge.stepPixels * edge.m + edge.stepExcess));
        }
        walk.firstRow = walk.row = first;
        walk.endRow = last;
    }
    return true;
}

}  // namespace d3d9
