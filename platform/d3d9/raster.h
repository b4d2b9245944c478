// The software device's rasteriser: what every part of it shares. A queued
// quad is set up once (setup.cpp), in stages: its own set-up (rows, edges,
// texture coordinates, mip level), the choice of its loop from the table of
// loops (loops.h), then the cull steps in order. Every band of rows that the
// quad touches clips that set-up to its rows (ClipToBand) and draws it with
// the chosen loop. platform/d3d9/README.md says where a new loop or a new
// cull step goes.
//
// Conventions are Direct3D 9's: pixel (i, j) has its centre at (i, j); a
// pixel belongs to the quad when its centre lies inside, with the top and
// left edges inside and the bottom and right edges outside. Corners are
// snapped to 1/256 of a pixel first. Texel centres lie at half-texel
// positions; the texture coordinate of pixel (i, j) is s0 + i * sx + j * sy
// in 16.16 texels, counted from the quad's first pixel, in 32-bit arithmetic.
// Filtering: the mip level nearest to the quad's scale (when the sampler has
// a mip filter), bilinear within the level when the sampler's filter for the
// scale is linear or anisotropic (a quad lies flat on the screen, so its
// pixels' footprints are never elongated), else nearest texel. Bilinear
// weights are the coordinate rounded to 1/256 of a texel; a row's two texels
// are mixed first, then the two rows, each mix rounded to the nearest value.
#pragma once

#include <algorithm>
#include <cstdint>

#include "internal.h"

namespace d3d9 {

#define RASTER_INLINE inline __attribute__((always_inline))
// The same for a lambda, after its parameters: the row bodies of the quad
// loops belong inside the row walk, not behind a call per row.
#define RASTER_INLINE_LAMBDA __attribute__((always_inline))

struct Colour {
    int r, g, b, a;
};

RASTER_INLINE Colour Unpack(uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff),
            static_cast<int>(p >> 24)};
}

RASTER_INLINE int Mul255(int a, int b) {
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Mixes two packed pixels, weight w (0 to 256) for `b`, each channel
// rounded to the nearest value.
RASTER_INLINE uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rbA = a & 0x00ff00ffu, agA = (a >> 8) & 0x00ff00ffu;
    uint32_t rbB = b & 0x00ff00ffu, agB = (b >> 8) & 0x00ff00ffu;
    uint32_t rb = ((rbA * (256 - w) + rbB * w + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((agA * (256 - w) + agB * w + 0x00800080u) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

// One channel of Lerp.
RASTER_INLINE uint32_t LerpChannel(uint32_t a, uint32_t b, uint32_t w) { return (a * (256 - w) + b * w + 128) >> 8; }

// Whether an alpha passes the alpha test.
RASTER_INLINE bool AlphaPasses(DWORD func, int alpha, int ref) {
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

// Reads texels of one level; s and t are 16.16 texel coordinates.
struct Sampler {
    const PixelStore* level = nullptr;
    Axis u{}, v{};
    bool linear = false;
    bool forceOpaque = false;

    RASTER_INLINE uint32_t Fetch(int x, int y) const { return level->Row(static_cast<UINT>(v(y)))[u(x)]; }

    // The four texels of a bilinear sample at (s, t) and their weights.
    struct Footprint {
        const uint32_t *row0, *row1;
        int x0, x1;
        uint32_t fx, fy;
    };
    RASTER_INLINE Footprint FootprintAt(int32_t s, int32_t t) const {
        const int32_t s0 = s - FootprintShift, t0 = t - FootprintShift;
        const int x = s0 >> 16, y = t0 >> 16;
        return {level->Row(static_cast<UINT>(v(y))), level->Row(static_cast<UINT>(v(y + 1))), u(x), u(x + 1),
                static_cast<uint32_t>(s0 >> 8) & 0xff, static_cast<uint32_t>(t0 >> 8) & 0xff};
    }

    template <bool Linear>
    RASTER_INLINE uint32_t Sample(int32_t s, int32_t t) const {
        uint32_t p;
        if (Linear) {
            const Footprint f = FootprintAt(s, t);
            p = Lerp(Lerp(f.row0[f.x0], f.row0[f.x1], f.fx), Lerp(f.row1[f.x0], f.row1[f.x1], f.fx), f.fy);
        } else {
            p = Fetch(s >> 16, t >> 16);
        }
        return forceOpaque ? (p | 0xff000000u) : p;
    }

    // The alpha of Sample alone: the channels of a packed Lerp do not mix.
    template <bool Linear>
    RASTER_INLINE int SampleAlpha(int32_t s, int32_t t) const {
        if (forceOpaque) return 255;
        if (!Linear) return static_cast<int>(Fetch(s >> 16, t >> 16) >> 24);
        const Footprint f = FootprintAt(s, t);
        const uint32_t top = LerpChannel(f.row0[f.x0] >> 24, f.row0[f.x1] >> 24, f.fx);
        const uint32_t bottom = LerpChannel(f.row1[f.x0] >> 24, f.row1[f.x1] >> 24, f.fx);
        return static_cast<int>(LerpChannel(top, bottom, f.fy));
    }
};

// The looks that the fast loops draw: the colour is the texel's, the alpha
// the texel's times a constant of the quad, onto a target without alpha,
// with one of these blends.
enum SpanKind {
    SpanReplace,              // blending off
    SpanMultiply,             // the target times the texel (scorch)
    SpanAddSquare,            // plus the texel times itself (fire)
    SpanDarkenBySourceAlpha,  // times one less the alpha (smoke)
    SpanOver,                 // the texel over the target by its alpha
    SpanKinds
};

struct SpanParams {
    Sampler sampler;
    // The sampled level's tables that the loops read (levels.h): set when
    // the level has them and every pixel of the quad samples a footprint
    // within them, else null.
    const AlphaFootprints* footprints = nullptr;
    const PaddedTexels* padded = nullptr;
    int alphaScale = 255;  // the texel's alpha is multiplied by this
    bool alphaTest = false;
    DWORD alphaFunc = 0;
    int alphaRef = 0;
    // What the general per-pixel span reads besides.
    const RasterStates* states = nullptr;
    Colour diffuse{}, factor{}, constant{};
    bool targetHasAlpha = false;
    bool useTexture = false;
};

// Draws pixels [from, to) of one row; s and t are the texture coordinates of
// pixel `from`, ds and dt their steps from pixel to pixel.
typedef void (*SpanFunction)(uint32_t* row, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt,
                             const SpanParams& p);

// One edge walked from row to row: at each row whose centre it crosses, the
// first pixel whose centre lies at or right of the crossing.
struct EdgeWalk {
    int firstRow, endRow;  // rows [firstRow, endRow) whose centres the edge crosses
    int row;               // the row that `pixel` and `excess` are for
    int64_t pixel;         // ceil(crossing), in pixels
    int64_t excess;        // pixel * m - crossing * m, 0 <= excess < m
    int64_t m;             // 256 times the edge's height in 1/256 pixels
    int64_t stepPixels;    // crossing's move per row: stepPixels + stepExcess / m
    int64_t stepExcess;

    // Without a branch: whether the crossing passes a pixel boundary this
    // row follows the edge's slope, which no predictor learns.
    RASTER_INLINE void Step() {
        excess -= stepExcess;
        const int64_t borrow = excess >> 63;  // -1 when the excess went below 0
        excess += m & borrow;
        pixel += stepPixels - borrow;
        ++row;
    }
};

// Narrows a quad's rows to the pixels whose samples lie inside an outline
// (Outline), the only ones that can change the target. Along a direction in
// which a row's coordinates move, the outline bounds the row's pixels from
// both sides, bounds that move by a fixed step from row to row; along one in
// which they do not, it bounds the rows instead. The bounds are doubles
// with a pixel or a row of margin, so that rounding never loses a pixel.
struct RowClip {
    bool on = false;
    int firstRow = 0, lastRow = 0;  // rows outside these hold no pixel to draw
    int refRow = 0;                 // the row that the bases are for
    double firstBase[Outline::Directions], lastBase[Outline::Directions], perRow[Outline::Directions];

    // Narrows [from, to) of the row; false when no pixel of it is left.
    RASTER_INLINE bool Narrow(int row, int* from, int* to) const {
        if (row < firstRow || row > lastRow) return false;
        const double dj = row - refRow;
        double first = *from, last = *to - 1;
        for (int k = 0; k < Outline::Directions; ++k) {
            first = std::max(first, firstBase[k] + dj * perRow[k]);
            last = std::min(last, lastBase[k] + dj * perRow[k]);
        }
        if (!(first <= last)) return false;
        // Both now lie within [from, to - 1]; truncation keeps a pixel of
        // margin on either side (and from is never negative).
        *from = std::max(*from, static_cast<int>(first - 1));
        *to = std::min(*to, static_cast<int>(last + 2));
        return *from < *to;
    }
};

// Looks as counted: the three blends of sprites, then every other state.
enum { TallyDarken, TallyMultiply, TallyAddSquare, TallyOther, TallyLooks };

struct Loop;

// What the set-up found: a quad to draw, one that can change no pixel, or
// one with no row on the target.
enum class SetupResult { Draw, LeftOut, NoRows };

// A quad worked out once for every band it touches (MakeQuadSetup).
struct QuadSetup {
    int top = 0, bottom = 0;       // rows whose centres lie inside, within the target
    int edgeCount = 0;
    EdgeWalk edges[4];             // each from the first row it crosses within the target
    int anchorX = 0, anchorY = 0;  // the pixel whose texture coordinates are s0, t0
    int32_t s0 = 0, t0 = 0, sx = 0, tx = 0, sy = 0, ty = 0;
    SpanParams params;
    RowClip clip;
    int look = TallyOther;
    const Loop* loop = nullptr;    // draws it
    SetupResult result = SetupResult::NoRows;  // kept with a set-up that bands share
};

// Sets a queued quad up for a target of the given height.
SetupResult MakeQuadSetup(const QueuedQuad& quad, int targetHeight, bool targetHasAlpha, QuadSetup* setup);

// A quad's set-up clipped to the rows of one band.
struct PreparedQuad {
    const QuadSetup* setup = nullptr;
    int rowStart = 0, rowEnd = 0;  // rows to draw
    int edgeCount = 0;
    EdgeWalk edges[4];
};

// Clips the set-up to rows [rowFrom, rowTo); false when it has none there.
bool ClipToBand(const QuadSetup& setup, int rowFrom, int rowTo, PreparedQuad* band);

// Draws all rows of a prepared quad.
typedef void (*QuadFunction)(PreparedQuad& quad, PixelStore& target);

// Calls row(j, left, right) for every row of the quad whose edges bound
// pixels [left, right) in the quad's own terms (before the target's sides and
// the row clip), with the texture coordinates of pixel 0 of row j in
// `rowS`, `rowT`. The rows are cut where edges start or end; within a piece
// the same edges bound every row. The band's edges are walked in place.
template <typename Row>
RASTER_INLINE void WalkEdges(PreparedQuad& quad, Row&& row) {
    const QuadSetup& q = *quad.setup;
    int cuts[10];
    int cutCount = 0;
    cuts[cutCount++] = quad.rowStart;
    cuts[cutCount++] = quad.rowEnd;
    for (int k = 0; k < quad.edgeCount; ++k) {
        cuts[cutCount++] = quad.edges[k].firstRow;
        cuts[cutCount++] = quad.edges[k].endRow;
    }
    // At most ten values, nearly in order: an insertion sort.
    for (int i = 1; i < cutCount; ++i) {
        const int value = cuts[i];
        int j = i;
        for (; j > 0 && cuts[j - 1] > value; --j) cuts[j] = cuts[j - 1];
        cuts[j] = value;
    }
    EdgeWalk* edges = quad.edges;
    uint32_t rowS = static_cast<uint32_t>(q.s0) + static_cast<uint32_t>(quad.rowStart - q.anchorY) * static_cast<uint32_t>(q.sy);
    uint32_t rowT = static_cast<uint32_t>(q.t0) + static_cast<uint32_t>(quad.rowStart - q.anchorY) * static_cast<uint32_t>(q.ty);
    const uint32_t sy = static_cast<uint32_t>(q.sy), ty = static_cast<uint32_t>(q.ty);
    for (int c = 0; c + 1 < cutCount; ++c) {
        const int from = cuts[c], to = cuts[c + 1];
        if (from >= to) continue;
        EdgeWalk* active[4];
        int count = 0;
        for (int k = 0; k < quad.edgeCount; ++k)
            if (edges[k].firstRow <= from && from < edges[k].endRow) active[count++] = &edges[k];
        if (count == 2) {
            EdgeWalk& a = *active[0];
            EdgeWalk& b = *active[1];
            for (int j = from; j < to; ++j, rowS += sy, rowT += ty) {
                row(j, std::min(a.pixel, b.pixel), std::max(a.pixel, b.pixel), rowS, rowT);
                a.Step();
                b.Step();
            }
        } else {
            for (int j = from; j < to; ++j, rowS += sy, rowT += ty) {
                int64_t left = INT64_MAX, right = INT64_MIN;
                for (int k = 0; k < count; ++k) {
                    left = std::min(left, active[k]->pixel);
                    right = std::max(right, active[k]->pixel);
                    active[k]->Step();
                }
                if (count >= 2) row(j, left, right, rowS, rowT);
            }
        }
    }
}

// The pixels [from, to) of row j that the quad draws within [0, width),
// after the row clip; false when none.
RASTER_INLINE bool RowSpan(const QuadSetup& q, int width, int j, int64_t left, int64_t right, int* from, int* to) {
    *from = static_cast<int>(std::max<int64_t>(0, left));
    *to = static_cast<int>(std::min<int64_t>(width, right));
    if (*from >= *to) return false;
    return !q.clip.on || q.clip.Narrow(j, from, to);
}

// Calls body(row, first pixel, end pixel, s, t) for every row of the quad
// whose span holds pixels, left to right within [0, width): the loops' walk.
template <typename Body>
RASTER_INLINE void WalkRows(PreparedQuad& quad, int width, Body&& body) {
    const QuadSetup& q = *quad.setup;
    const uint32_t sx = static_cast<uint32_t>(q.sx), tx = static_cast<uint32_t>(q.tx);
    WalkEdges(quad, [&](int j, int64_t left, int64_t right, uint32_t rowS, uint32_t rowT) RASTER_INLINE_LAMBDA {
        int from, to;
        if (!RowSpan(q, width, j, left, right, &from, &to)) return;
        const uint32_t dx = static_cast<uint32_t>(from - q.anchorX);
        body(j, from, to, static_cast<int32_t>(rowS + dx * sx), static_cast<int32_t>(rowT + dx * tx));
    });
}

// Draws the prepared quad's rows onto the target, span by span, with the
// span loop of its set-up's loop.
void DrawWithSpan(PreparedQuad& quad, PixelStore& target);

}  // namespace d3d9
