// Texture preparation: mip levels by box filter, and the tables made from a
// level's texels for the rasteriser (levels.h).
#include "levels.h"

#include <climits>

namespace d3d9 {

void Outline::AddRun(int x0, int x1, int y) {
    // The run covers s from x0 * 65536 to x1 * 65536 + 65535 and t over row y, in 16.16 footprint
    // coordinates.
    const int64_t s0 = int64_t{x0} * 65536, s1 = int64_t{x1} * 65536 + 65535;
    const int64_t t0 = int64_t{y} * 65536, t1 = t0 + 65535;
    for (int k = 0; k < Directions; ++k) {
        const int64_t a = DirectionS[k], b = DirectionT[k];
        // For each direction the projection a * s + b * t is least at s0 and, when b is negative,
        // at t1. Example for (1, -1): least = s0 - t1 and most = s1 - t0.
        const int64_t least = a * s0 + (b >= 0 ? b * t0 : b * t1);
        const int64_t most = a * s1 + (b >= 0 ? b * t1 : b * t0);
        // The first run sets the bounds outright; later runs only widen them.
        if (empty || least < low[k]) low[k] = least;
        if (empty || most > high[k]) high[k] = most;
    }
    empty = false;
}

namespace {

// Texel row `y` of the level with one texel of border either side, as the
// addressing reads it: width + 2 texels.
void PaddedRow(const PixelStore& level, const Axis& u, const Axis& v, int y, uint32_t* out) {
    // v maps rows -1 and height to real rows, and u does the same for each column. Example, width
    // 4: clamped, x = -1 reads 0 and x = 4 reads 3; wrapped, they read 3 and 0.
    const uint32_t* row = level.Row(static_cast<UINT>(v(y)));
    const int width = static_cast<int>(level.width);
    for (int x = -1; x <= width; ++x) *out++ = row[u(x)];
}

// Takes in one footprint row of the outlines: each outline gets the run from
// the first to the last footprint of the row that it holds. `top` and
// `bottom` are padded texel rows.
void OutlineRow(const uint32_t* top, const uint32_t* bottom, int width, int y, bool hasAlpha,
                LevelOutlines* outlines) {
    constexpr int Kinds = LevelOutlines::AlphaSteps + 2;
    constexpr int NotWhite = LevelOutlines::AlphaSteps, SquareShows = LevelOutlines::AlphaSteps + 1;
    int first[Kinds], last[Kinds];
    std::fill(first, first + Kinds, INT_MAX);
    std::fill(last, last + Kinds, INT_MIN);
    // x only grows, so the last mark is simply x.
    auto mark = [&](int kind, int x) {
        first[kind] = std::min(first[kind], x);
        last[kind] = x;
    };
    // Footprint x reads padded columns x + 1 and x + 2, that is texels x and x + 1.
    for (int x = -1; x < width; ++x) {
        const uint32_t a = top[x + 1], b = top[x + 2], c = bottom[x + 1], d = bottom[x + 2];
        // Without alpha every footprint counts as alpha 255, so it marks all eight steps.
        const uint32_t most = hasAlpha ? std::max({a >> 24, b >> 24, c >> 24, d >> 24}) : 255u;
        // Step k is marked when most >= 2^k. Example: most = 5 marks steps 0, 1 and 2, because 5
        // >> 3 is 0.
        for (int k = 0; k < LevelOutlines::AlphaSteps && (most >> k) != 0; ++k) mark(k, x);
        // The AND of the four texels is white only when all four are white.
        if (changes::NotWhite(a & b & c & d)) mark(NotWhite, x);
        if (changes::SquareShows(a) || changes::SquareShows(b) || changes::SquareShows(c) || changes::SquareShows(d))
            mark(SquareShows, x);
    }
    for (int kind = 0; kind < Kinds; ++kind) {
        // A kind with no footprint in this row leaves its outline as it was.
        if (first[kind] > last[kind]) continue;
        Outline& outline = kind < NotWhite ? outlines->alpha[kind] : kind == NotWhite ? outlines->notWhite
                                                                                      : outlines->squareShows;
        outline.AddRun(first[kind], last[kind], y);
    }
}

}  // namespace

void MakeLevelTables(const PixelStore& level, bool hasAlpha, bool wrap, LevelTables* tables) {
    const int width = static_cast<int>(level.width), height = static_cast<int>(level.height);
    const Axis u = Axis::Of(width, wrap), v = Axis::Of(height, wrap);
    *tables = LevelTables();
    PaddedTexels& padded = tables->padded;
    // A padded copy is kept only when both sides are at most MaxPaddedSide; otherwise rows are
    // rebuilt as needed.
    const bool keepPadded = width <= PaddedTexels::MaxPaddedSide && height <= PaddedTexels::MaxPaddedSide;
    if (keepPadded) {
        padded.width = width;
        padded.height = height;
        // Stride times (height + 2) texels: a 4 by 4 level takes 6 * 6 = 36.
        padded.texels.resize(static_cast<size_t>(padded.Stride()) * static_cast<size_t>(height + 2));
        for (int y = -1; y <= height; ++y)
            PaddedRow(level, u, v, y, padded.texels.data() + static_cast<size_t>(y + 1) * padded.Stride());
    }
    AlphaFootprints& footprints = tables->footprints;
    if (hasAlpha) {
        footprints.width = width;
        footprints.height = height;
        footprints.words.resize(static_cast<size_t>(width + 1) * static_cast<size_t>(height + 1));
    }
    // Footprint row y reads padded texel rows y and y + 1; larger levels
    // make them one pair at a time.
    std::vector<uint32_t> pair;
    // Without the padded copy, each footprint row rebuilds its two padded rows in this scratch
    // buffer.
    if (!keepPadded) pair.resize(2 * static_cast<size_t>(width + 2));
    for (int y = -1; y < height; ++y) {
        const uint32_t *top, *bottom;
        if (keepPadded) {
            top = padded.texels.data() + static_cast<size_t>(y + 1) * padded.Stride();
            bottom = top + padded.Stride();
        } else {
            PaddedRow(level, u, v, y, pair.data());
            PaddedRow(level, u, v, y + 1, pair.data() + width + 2);
            top = pair.data();
            bottom = top + width + 2;
        }
        if (hasAlpha) {
            // out[x] is footprint x - 1, and top[x] is texel x - 1. Bytes are packed top-left,
            // below, right, below-right, as AlphaFootprints reads them.
            uint32_t* out = footprints.words.data() + static_cast<size_t>(y + 1) * footprints.Stride();
            for (int x = 0; x <= width; ++x)
                out[x] = top[x] >> 24 | (bottom[x] >> 24) << 8 | (top[x + 1] >> 24) << 16 | (bottom[x + 1] >> 24) << 24;
        }
        OutlineRow(top, bottom, width, y, hasAlpha, &tables->outlines);
    }
}

void BoxFilterLevel(const PixelStore& from, PixelStore* to, bool hasAlpha) {
    for (UINT y = 0; y < to->height; ++y) {
        // Source indices are clamped to the last row and column, so an odd or one-texel side
        // repeats its edge texel. Example: from a height of 1, y0 and y1 are both 0.
        const UINT y0 = std::min(2 * y, from.height - 1), y1 = std::min(2 * y + 1, from.height - 1);
        for (UINT x = 0; x < to->width; ++x) {
            const UINT x0 = std::min(2 * x, from.width - 1), x1 = std::min(2 * x + 1, from.width - 1);
            const uint32_t p[4] = {from.Row(y0)[x0], from.Row(y0)[x1], from.Row(y1)[x0], from.Row(y1)[x1]};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Starting at 2 makes the division by 4 round to the nearest. Example: 1 + 2 + 2 +
                // 2 = 7, plus 2 gives 9, and 9 / 4 = 2.
                uint32_t sum = 2;
                for (uint32_t q : p) sum += (q >> shift) & 0xff;
                out |= (sum / 4) << shift;
            }
            // Without alpha the alpha byte is forced to 255 whatever the filter gave.
            if (!hasAlpha) out |= 0xff000000u;
            to->Row(y)[x] = out;
        }
    }
}

}  // namespace d3d9
