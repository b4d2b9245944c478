// The table of loops and the choice among them (loops.h). A new loop is a
// file in loops/ (named for the processor features it is compiled for:
// sources.cmake gives files the flags of their prefix) and a row here, with
// the declaration of what the file defines.
#include "loops.h"

#include <atomic>

#include "testing.h"

namespace d3d9 {

// loops/general.cpp
void GeneralSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p);
// loops/scalar.cpp
template <SpanKind Kind, bool Linear>
void ScalarSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p);
// loops/sse2_smoke.cpp
void Sse2SmokeSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt,
                   const SpanParams& p);
#if defined(__x86_64__) || defined(__i386__)
// loops/avx2_smoke.cpp, loops/avx2_colour.cpp
void Avx2SmokeQuad(PreparedQuad& quad, PixelStore& target);
// Explicitly instantiated in its file for SpanMultiply and SpanAddSquare only, the two kinds the
// table names.
template <SpanKind Kind>
void Avx2ColourQuad(PreparedQuad& quad, PixelStore& target);
// Refuses alpha-tested quads, wrapped sides that are not powers of two, and levels wider or taller
// than 16384 texels.
bool Avx2ColourTakes(const QuadSetup& quad);
// loops/avx512_smoke.cpp, loops/avx512_colour.cpp
void Avx512SmokeQuad(PreparedQuad& quad, PixelStore& target);
template <SpanKind Kind>
void Avx512ColourQuad(PreparedQuad& quad, PixelStore& target);
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Quads whose every pixel samples the level's alpha footprints, without an
// alpha test.
bool FootprintsTake(const QuadSetup& quad) { return quad.params.footprints && !quad.params.alphaTest; }
// Quads whose every pixel samples the level's padded texels, without an
// alpha test.
bool PaddedTake(const QuadSetup& quad) { return quad.params.padded && !quad.params.alphaTest; }
#endif

// Names for the filter column, so the rows read as point or linear.
constexpr bool Point = false, Linear = true;

// Two rows for each look, point and linear: no features needed, one lane, every quad taken, each
// row drawn by its span function.
#define SCALAR_ROWS(Kind, name)                                                               \
    {"scalar " name " point", Kind, Point, 0, 1, false, nullptr, ScalarSpan<Kind, Point>, nullptr}, \
    {"scalar " name " linear", Kind, Linear, 0, 1, false, nullptr, ScalarSpan<Kind, Linear>, nullptr}

// name, look, filter, features, lanes, paired ends, takes, span, quad
const Loop Table[] = {
#if defined(__x86_64__) || defined(__i386__)
    {"avx512 smoke", SpanDarkenBySourceAlpha, Linear, FeatureAvx512, 16, true, FootprintsTake, nullptr,
     Avx512SmokeQuad},
    {"avx512 multiply", SpanMultiply, Linear, FeatureAvx512, 16, false, PaddedTake, nullptr,
     Avx512ColourQuad<SpanMultiply>},
    {"avx512 add-square", SpanAddSquare, Linear, FeatureAvx512, 16, false, PaddedTake, nullptr,
     Avx512ColourQuad<SpanAddSquare>},
    {"avx2 smoke", SpanDarkenBySourceAlpha, Linear, FeatureAvx2, 8, false, FootprintsTake, nullptr, Avx2SmokeQuad},
    {"avx2 multiply", SpanMultiply, Linear, FeatureAvx2, 8, false, Avx2ColourTakes, nullptr,
     Avx2ColourQuad<SpanMultiply>},
    {"avx2 add-square", SpanAddSquare, Linear, FeatureAvx2, 8, false, Avx2ColourTakes, nullptr,
     Avx2ColourQuad<SpanAddSquare>},
#endif
    {"sse2 smoke", SpanDarkenBySourceAlpha, Linear, FeatureSse2, 4, false, nullptr, Sse2SmokeSpan, nullptr},
    SCALAR_ROWS(SpanReplace, "replace"),
    SCALAR_ROWS(SpanMultiply, "multiply"),
    SCALAR_ROWS(SpanAddSquare, "add-square"),
    SCALAR_ROWS(SpanDarkenBySourceAlpha, "smoke"),
    SCALAR_ROWS(SpanOver, "over"),
};
#undef SCALAR_ROWS

// The number of table rows, which also sizes each of Choice's lists.
constexpr int TableRows = static_cast<int>(sizeof Table / sizeof Table[0]);

// SSE2 and WebAssembly SIMD are set from the build's target macros; the AVX levels are queried at
// run time on x86.
unsigned DetectFeatures() {
    unsigned features = 0;
#if defined(__SSE2__)
    features |= FeatureSse2;
#endif
#if defined(__wasm_simd128__)
    features |= FeatureWasmSimd;
#endif
#if defined(__x86_64__) || defined(__i386__)
    // Readies the CPU queries below, so they give answers even when run during static
    // initialisation.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) features |= FeatureAvx2;
    // FeatureAvx512 needs all three of F, BW and VL; VBMI is only added on top of it.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        features |= FeatureAvx512;
    if ((features & FeatureAvx512) && __builtin_cpu_supports("avx512vbmi")) features |= FeatureAvx512Vbmi;
#endif
    return features;
}

// For each look and filter, the rows that may draw it, best first.
struct Choice {
    bool generalOnly = false;
    // Null-terminated lists indexed by look and filter (0 point, 1 linear). The extra slot keeps a
    // null end even if every row fell into one list.
    const Loop* rows[SpanKinds][2][TableRows + 1] = {};
};

// Builds the lists that ChooseLoop scans, from the table and the processor's features.
// General-only with no row leaves every list empty. UseOneLoop passes true with a row of 0 or
// more, so generalOnly comes out false but only that row is kept: UseOneLoop(3) fills just the
// list of Table[3]'s look and filter, and every other look falls to the general path. If the
// processor lacks the row's features, every list stays empty.
Choice MakeChoice(bool generalOnly, int onlyRow) {
    Choice choice;
    choice.generalOnly = generalOnly && onlyRow < 0;
    if (choice.generalOnly) return choice;
    const unsigned features = ProcessorFeatures();
    for (int r = 0; r < TableRows; ++r) {
        const Loop& loop = Table[r];
        // Skips rows that need any feature the processor lacks.
        if ((loop.features & features) != loop.features) continue;
        if (onlyRow >= 0 && r != onlyRow) continue;
        // Appending at the first null keeps table order, which is the best-first order.
        const Loop** rows = choice.rows[loop.look][loop.linear ? 1 : 0];
        while (*rows) ++rows;
        *rows = &loop;
    }
    return choice;
}

Choice& Current() {
    // Made on first use; the Use functions below overwrite it by assignment with no lock.
    static Choice choice = MakeChoice(false, -1);
    return choice;
}

}  // namespace

// Its look, SpanKinds, lies past every list index, and it is not in the table, so ChooseLoop never
// returns it.
const Loop GeneralLoop = {"general", SpanKinds, false, 0, 1, false, nullptr, GeneralSpan, nullptr};

int LoopCount() { return TableRows; }
const Loop& LoopRow(int row) { return Table[row]; }

unsigned ProcessorFeatures() {
    // A function-local static, so detection runs once even with concurrent first callers.
    static const unsigned features = DetectFeatures();
    return features;
}

const Loop* ChooseLoop(SpanKind look, bool linear, const QuadSetup& quad) {
    const Choice& choice = Current();
    if (choice.generalOnly) return nullptr;
    // The first row with no takes test, or whose test accepts the quad, wins.
    for (const Loop* const* row = choice.rows[look][linear ? 1 : 0]; *row; ++row)
        if (!(*row)->takes || (*row)->takes(quad)) return *row;
    return nullptr;
}

void UseBestLoops() { Current() = MakeChoice(false, -1); }
void UseGeneralPathOnly() { Current() = MakeChoice(true, -1); }
void UseOneLoop(int row) { Current() = MakeChoice(true, row); }

}  // namespace d3d9

int PlatformRasterLoops() { return d3d9::LoopCount(); }

// A row out of range gives null rather than reading past the table.
const char* PlatformRasterLoopName(int row) {
    return row >= 0 && row < d3d9::LoopCount() ? d3d9::LoopRow(row).name : nullptr;
}

bool PlatformRasterLoopRuns(int row) {
    if (row < 0 || row >= d3d9::LoopCount()) return false;
    const unsigned needed = d3d9::LoopRow(row).features;
    // True only when the processor has every feature the row needs.
    return (d3d9::ProcessorFeatures() & needed) == needed;
}

// PlatformRasterGeneral selects the general path alone, a valid row index selects that row, and
// any other value restores the best loops.
void PlatformRasterPath(int path) {
    if (path == PlatformRasterGeneral) d3d9::UseGeneralPathOnly();
    else if (path >= 0 && path < d3d9::LoopCount()) d3d9::UseOneLoop(path);
    else d3d9::UseBestLoops();
}
