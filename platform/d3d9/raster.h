// The software device's rasteriser. A queued quad is worked out once per
// band of rows it touches (setup.cpp): its corners in fixed point, its edges
// as exact integer walks from row to row, its texture coordinates as 16.16
// plane equations, the mip level and the span loop for its states. Its rows
// are then drawn span by span (spans.cpp), or quad by quad by the loops for
// AVX2 and AVX-512 (spans_avx2.cpp, spans_avx512.cpp).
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

// Bilinear footprints: a coordinate in 16.16 texels less half a texel, then
// rounded to 1/256 of a texel. Its whole part is the footprint's first texel,
// bits 8 to 15 the weight of the second.
constexpr int32_t FootprintShift = 32768 - 128;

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

struct SpanParams;

// Draws pixels [from, to) of one row; s and t are the texture coordinates of
// pixel `from`, ds and dt their steps from pixel to pixel.
typedef void (*SpanFunction)(uint32_t* row, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt,
                             const SpanParams& p);

struct SpanParams {
    Sampler sampler;
    // The sampled level's footprints (AlphaFootprints), and whether they hold
    // every pixel of the quad.
    const AlphaFootprints* footprints = nullptr;
    bool footprintsCover = false;
    // The sampled level's padded texels, and whether every pixel of the
    // quad samples a footprint within them.
    const PaddedTexels* padded = nullptr;
    bool paddedCover = false;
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

    RASTER_INLINE void Step() {
        pixel += stepPixels;
        excess -= stepExcess;
        if (excess < 0) {
            excess += m;
            ++pixel;
        }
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

// What drawing one look did, counted when the device is asked to count
// (PlatformRasterCounting).
struct LookTally {
    uint64_t quads = 0;           // quads drawn in a band
    uint64_t quadsUnchanged = 0;  // quads that could change no pixel, not drawn
    uint64_t rows = 0;
    uint64_t pixels = 0;          // pixels visited
    uint64_t skipped = 0;         // pixels of the rows left out by the outline
    uint64_t laneSlots = 0;       // lanes of the SIMD steps that visited them
};
// Looks as counted: the three blends of sprites, then every other state.
enum { TallyDarken, TallyMultiply, TallyAddSquare, TallyOther, TallyLooks };

struct PreparedQuad;
// Draws all rows of a prepared quad.
typedef void (*QuadFunction)(PreparedQuad& quad, PixelStore& target);

// A quad worked out for the rows from rowFrom up to rowTo.
struct PreparedQuad {
    RowClip clip;
    int look = TallyOther;
    int lanes = 1;                 // pixels per step of its loop
    bool pairedEnds = false;       // two rows' short ends share a step
    bool unchanged = false;        // set when PrepareQuad finds that it can change no pixel
    LookTally* tally = nullptr;    // set by the caller when counting
    int rowStart = 0, rowEnd = 0;  // rows to draw
    int edgeCount = 0;
    EdgeWalk edges[4];
    int anchorX = 0, anchorY = 0;  // the pixel whose texture coordinates are s0, t0
    int32_t s0 = 0, t0 = 0, sx = 0, tx = 0, sy = 0, ty = 0;
    SpanFunction span = nullptr;   // one row's pixels
    QuadFunction draw = nullptr;   // all rows, calling `span` or drawing them itself
    SpanParams params;
};

// Calls body(row, first pixel, end pixel, s, t) for every row of the quad
// whose span holds pixels, left to right within [0, width). The rows are cut
// where edges start or end; within a piece the same edges bound every row.
template <typename Body>
RASTER_INLINE void WalkRows(PreparedQuad& quad, int width, Body&& body) {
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
    uint32_t rowS = static_cast<uint32_t>(quad.s0) +
                    static_cast<uint32_t>(quad.rowStart - quad.anchorY) * static_cast<uint32_t>(quad.sy);
    uint32_t rowT = static_cast<uint32_t>(quad.t0) +
                    static_cast<uint32_t>(quad.rowStart - quad.anchorY) * static_cast<uint32_t>(quad.ty);
    const uint32_t sx = static_cast<uint32_t>(quad.sx), tx = static_cast<uint32_t>(quad.tx);
    const uint32_t sy = static_cast<uint32_t>(quad.sy), ty = static_cast<uint32_t>(quad.ty);
    auto emit = [&](int j, int64_t left, int64_t right) RASTER_INLINE_LAMBDA {
        int from = static_cast<int>(std::max<int64_t>(0, left));
        int to = static_cast<int>(std::min<int64_t>(width, right));
        if (from >= to) return;
        if (quad.clip.on) {
            const int wide = to - from;
            const bool kept = quad.clip.Narrow(j, &from, &to);
            if (quad.tally) quad.tally->skipped += static_cast<uint64_t>(wide - (kept ? to - from : 0));
            if (!kept) return;
        }
        if (quad.tally) {
            const int n = to - from;
            ++quad.tally->rows;
            quad.tally->pixels += static_cast<uint64_t>(n);
            // A row's end of half the lanes or fewer shares a step with
            // another row's where the loop pairs them.
            const int whole = n / quad.lanes * quad.lanes, end = n - whole;
            const int endLanes = end == 0 ? 0 : quad.pairedEnds && 2 * end <= quad.lanes ? quad.lanes / 2 : quad.lanes;
            quad.tally->laneSlots += static_cast<uint64_t>(whole + endLanes);
        }
        const uint32_t dx = static_cast<uint32_t>(from - quad.anchorX);
        body(j, from, to, static_cast<int32_t>(rowS + dx * sx), static_cast<int32_t>(rowT + dx * tx));
    };
    for (int c = 0; c + 1 < cutCount; ++c) {
        const int from = cuts[c], to = cuts[c + 1];
        if (from >= to) continue;
        EdgeWalk* active[4];
        int count = 0;
        for (int k = 0; k < quad.edgeCount; ++k)
            if (quad.edges[k].firstRow <= from && from < quad.edges[k].endRow) active[count++] = &quad.edges[k];
        if (count == 2) {
            EdgeWalk& a = *active[0];
            EdgeWalk& b = *active[1];
            for (int j = from; j < to; ++j, rowS += sy, rowT += ty) {
                emit(j, std::min(a.pixel, b.pixel), std::max(a.pixel, b.pixel));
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
                if (count >= 2) emit(j, left, right);
            }
        }
    }
}

// Works a queued quad out for the rows [rowFrom, rowTo) of a target of the
// given size; false when it draws nothing there.
bool PrepareQuad(const QueuedQuad& quad, int targetHeight, bool targetHasAlpha, int rowFrom,
                 int rowTo, PreparedQuad* prepared);

// Draws the prepared quad's rows onto the target, span by span.
void DrawWithSpan(PreparedQuad& quad, PixelStore& target);
inline void DrawPreparedQuad(PreparedQuad& quad, PixelStore& target) { quad.draw(quad, target); }

// Span loops. Scalar ones for every state, SSE2 for the smoke blend; for the
// sprite's looks, loops over whole quads with AVX2 and AVX-512. All give the
// same pixels.
enum SpanKind { SpanReplace, SpanMultiply, SpanAddSquare, SpanDarkenBySourceAlpha, SpanOver, SpanKinds };
enum class SimdLevel { Scalar, Sse2, Avx2, Avx512 };

// The general per-pixel span: every state the device knows.
void GeneralSpan(uint32_t* row, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p);
// The span loop of a kind for a SIMD level; null where that level has none.
SpanFunction FastSpanFor(SpanKind kind, bool linear, SimdLevel level);
// A loop over a whole quad of a kind for AVX2 (AVX-512), or null; it draws
// the pixels of the quad's `span`, and hands quads it does not take to it.
QuadFunction Avx2QuadFor(SpanKind kind, bool linear);
QuadFunction Avx512QuadFor(SpanKind kind, bool linear);

// The loops the rasteriser uses for each kind, nearest filtering or linear:
// the best the processor has, unless a test chose a lower level, or chose
// the general path for everything.
struct SpanChoice {
    bool generalOnly;
    SimdLevel level;
    SpanFunction spans[SpanKinds][2];
    QuadFunction quads[SpanKinds][2];
};
const SpanChoice& ActiveSpans();
// Changes the choice; only while no device has quads queued, since the
// drawing threads read it without a lock.
void SetRasterPath(bool generalOnly, SimdLevel limit);

}  // namespace d3d9
