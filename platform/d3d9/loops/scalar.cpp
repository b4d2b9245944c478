// The fast spans of every look and filter in scalar code.
#include "fast_span.h"

namespace d3d9 {

// Instantiates the shared fast span for every SpanKind, with nearest and with linear filtering.
// The SSE2 flag is always false here, so the smoke blend uses only its per-pixel loop.
template <SpanKind Kind, bool Linear>
void ScalarSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt, const SpanParams& p) {
    FastSpan<Kind, Linear, false>(out, from, to, s, t, ds, dt, p);
}

// These explicit instantiations let other files call ScalarSpan without seeing FastSpan.
#define SCALAR_SPANS(Kind)                                                                                   \
    template void ScalarSpan<Kind, false>(uint32_t*, int, int, int32_t, int32_t, int32_t, int32_t, const SpanParams&); \
    template void ScalarSpan<Kind, true>(uint32_t*, int, int, int32_t, int32_t, int32_t, int32_t, const SpanParams&);
SCALAR_SPANS(SpanReplace)
SCALAR_SPANS(SpanMultiply)
SCALAR_SPANS(SpanAddSquare)
SCALAR_SPANS(SpanDarkenBySourceAlpha)
SCALAR_SPANS(SpanOver)
#undef SCALAR_SPANS

}  // namespace d3d9
