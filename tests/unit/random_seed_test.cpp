// The generator seeds itself from the tick count the first time a number is
// drawn. A program of its own: nothing may draw a number before this test.
#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/runtime.h"

#ifndef _WIN32
#include "testing.h"
#endif

namespace {

TEST(RandomFirstUse, SeedsFromTheTickCount) {
#ifndef _WIN32
    PlatformClockUseVirtual(123456789);
#endif
    const DWORD before = GetTickCount();
    int32_t drawn[8];
    for (int32_t& value : drawn) value = RandomInt(1000000);
    const DWORD after = GetTickCount();
#ifndef _WIN32
    PlatformClockUseReal();
#endif
    // The same sequence started by hand from one of the tick counts read
    // around the first draw.
    bool matched = false;
    for (DWORD tick = before; !matched; ++tick) {
        RandomStart(tick);
        matched = true;
        for (int32_t value : drawn) matched = matched && RandomInt(1000000) == value;
        if (tick == after) break;
    }
    EXPECT_TRUE(matched) << "the first draws come from a generator seeded with a tick count from " << before << " to "
                         << after;
}

}  // namespace
