// A texture's levels and the tables the rasteriser makes from their texels
// (levels.cpp): made when the texels have changed, before the next draw that
// samples them, for clamped and for wrapped addressing.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d9/device.h"

namespace d3d9 {

// Texel addressing along one axis: wrapped or clamped to the level.
struct Axis {
    int size;
    bool wrap;
    bool powerOfTwo;
    inline __attribute__((always_inline)) int operator()(int i) const {
        if (wrap) {
            if (powerOfTwo) return i & (size - 1);
            int m = i % size;
            return m < 0 ? m + size : m;
        }
        return std::min(std::max(i, 0), size - 1);
    }
    static Axis Of(int size, bool wrap) { return {size, wrap, (size & (size - 1)) == 0}; }
};

// For every bilinear footprint of one level, the alpha of its four texels in
// one word: its top-left texel in bits 0 to 7, the one below in 8 to 15, the
// one right in 16 to 23 and the one below that in 24 to 31, with what the
// addressing reads beyond the edges. Footprints start at texels (-1, -1) to
// (width - 1, height - 1).
struct AlphaFootprints {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> words;  // (height + 1) rows of (width + 1)
    int Stride() const { return width + 1; }
    const uint32_t* At(int x, int y) const {
        return words.data() + static_cast<ptrdiff_t>(y + 1) * Stride() + (x + 1);
    }
};

// A level's texels with a border of one texel all round, as the addressing
// reads beyond the edges: texel (x, y), for x from -1 to width and y from -1
// to height, at (y + 1) * Stride() + (x + 1). The two texels side by side of
// a bilinear footprint lie next to each other, so one 64-bit read takes
// both. Made for levels of MaxPaddedSide or less.
struct PaddedTexels {
    static constexpr int MaxPaddedSide = 512;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels;  // (height + 2) rows of (width + 2)
    int Stride() const { return width + 2; }
};

// Bilinear footprints start a texel coordinate in 16.16 texels less half a
// texel, rounded to 1/256 of a texel: FootprintShift is that offset. Their
// whole part is the footprint's first texel, bits 8 to 15 the weight of the
// second.
constexpr int32_t FootprintShift = 32768 - 128;

// Where in a level a quad's pixels can change the target, for one way of
// blending: an outline around every bilinear footprint holding a texel that
// can, in footprint coordinates (a sample's 16.16 texel coordinate less
// FootprintShift, so that footprint (x, y) covers [x, x + 1) times [y, y + 1)
// in texels), bounded along the directions (1, 0), (0, 1), (1, 1) and
// (1, -1). A pixel whose coordinate lies outside samples no such texel.
struct Outline {
    static constexpr int Directions = 4;
    static constexpr int DirectionS[Directions] = {1, 0, 1, 1};
    static constexpr int DirectionT[Directions] = {0, 1, 1, -1};
    bool empty = true;
    int64_t low[Directions] = {}, high[Directions] = {};
    // Takes in footprints x0 to x1 of footprint row y.
    void AddRun(int x0, int x1, int y);
};

// What each look can change, texel by texel: the thresholds of the outlines
// and of the culls that read them (setup.cpp), in one place.
namespace changes {
// Mul255(alpha, scale) is 0 exactly when alpha * scale <= 127.
constexpr int QuietProduct = 127;
// Mul255(c, c) is 0 exactly for c <= 11: the square of 11 or less adds nothing.
constexpr uint32_t QuietChannel = 11;
// Multiplying by white (every colour channel 255) keeps the target.
constexpr uint32_t White = 0xffffffu;
inline bool SquareShows(uint32_t texel) {
    return ((texel >> 16) & 0xff) > QuietChannel || ((texel >> 8) & 0xff) > QuietChannel ||
           (texel & 0xff) > QuietChannel;
}
inline bool NotWhite(uint32_t texel) { return (texel & White) != White; }
}  // namespace changes

// A level's outlines for the looks that can leave pixels as they are.
struct LevelOutlines {
    static constexpr int AlphaSteps = 8;
    // Footprints whose largest alpha is at least 2^k: below that, an alpha
    // scaled by a small enough factor rounds to 0 and darkens nothing.
    Outline alpha[AlphaSteps];
    // Footprints with a texel that is not white: white multiplies by one.
    Outline notWhite;
    // Footprints with a channel whose square shows.
    Outline squareShows;
};

// Everything the rasteriser reads of one level besides its texels, for one
// way of addressing both axes (clamped or wrapped).
struct LevelTables {
    AlphaFootprints footprints;  // empty for a format without alpha
    PaddedTexels padded;         // empty for levels above MaxPaddedSide
    LevelOutlines outlines;
};

// Makes a level's tables; std::bad_alloc when memory runs out.
void MakeLevelTables(const PixelStore& level, bool hasAlpha, bool wrap, LevelTables* tables);

// Fills `to` from the level above it with a 2 by 2 box filter, each channel
// rounded to the nearest; opaque unless `hasAlpha`.
void BoxFilterLevel(const PixelStore& from, PixelStore* to, bool hasAlpha);

}  // namespace d3d9
