// The table of the rasteriser's loops (loops.cpp) and the choice among them.
// Each loop is one row: the look and the filter it draws, the processor
// features it needs, the pixels a row takes at a time (a step, or its share
// of a step that several rows fill), whether short row ends of two rows
// share a step, which quads it takes, and its function. The set-up chooses
// for each quad the first row of its look and filter that the processor
// runs and that takes the quad; quads of no fast look go to the general
// per-pixel path, which draws every state the device knows. The tests draw
// with each row alone and compare with the general path; the device's
// counts read a row's lanes.
#pragma once

#include "raster.h"

namespace d3d9 {

// Processor features a loop needs.
enum Feature : unsigned {
    FeatureSse2 = 1u << 0,
    FeatureAvx2 = 1u << 1,
    FeatureAvx512 = 1u << 2,      // AVX-512 F, BW and VL
    FeatureAvx512Vbmi = 1u << 3,  // AVX-512 VBMI
    FeatureWasmSimd = 1u << 4,    // WebAssembly's 128-bit SIMD
};

// The features of the processor the program runs on, detected once.
unsigned ProcessorFeatures();

struct Loop {
    const char* name;
    SpanKind look;
    bool linear;          // bilinear filtering, else the nearest texel
    unsigned features;    // every one needed
    int lanes;            // pixels a row takes at a time: a step, or the piece of a step that rows share
    bool pairedEnds;      // a row's end of half the lanes or fewer shares a step with another row's
    bool (*takes)(const QuadSetup& quad);  // null: every quad of its look and filter
    SpanFunction span;    // draws one row (DrawWithSpan walks the rows), or
    QuadFunction quad;    // draws the whole quad, walking its rows itself

    void Draw(PreparedQuad& prepared, PixelStore& target) const {
        if (quad) quad(prepared, target);
        else DrawWithSpan(prepared, target);
    }
};

// The general per-pixel path, for every state.
extern const Loop GeneralLoop;

// The rows of the table, best first within each look and filter.
int LoopCount();
const Loop& LoopRow(int row);

// The loop for a quad of the look and filter; null when no fast loop is
// chosen or takes it.
const Loop* ChooseLoop(SpanKind look, bool linear, const QuadSetup& quad);

// Which loops draw: the best the processor runs (the default), the general
// path alone, or the general path with one row of the table for its look
// and filter. Only while no device has quads queued: the drawing threads
// read the choice without a lock.
void UseBestLoops();
void UseGeneralPathOnly();
void UseOneLoop(int row);

}  // namespace d3d9
