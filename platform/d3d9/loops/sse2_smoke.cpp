// The smoke blend four pixels at a time with SSE2, or WebAssembly's 128-bit
// SIMD in the web build.
#include "fast_span.h"

namespace d3d9 {

void Sse2SmokeSpan(uint32_t* out, int from, int to, int32_t s, int32_t t, int32_t ds, int32_t dt,
                   const SpanParams& p) {
    FastSpan<SpanDarkenBySourceAlpha, true, true>(out, from, to, s, t, ds, dt, p);
}

}  // namespace d3d9
