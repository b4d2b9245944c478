// The tables of numbered entries: growth that keeps what the table held,
// and numbers whose table would not fit refused before anything is computed.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "runtime/runtime.h"
#include "main_heap.h"

namespace {

using NumberTable = MainHeapTest;

struct Wide {
    char bytes[1 << 20];
};

TEST_F(NumberTable, GrowsToTheNumberPlusItsGrowthKeepingEveryEntry) {
    int32_t* entries = nullptr;
    int32_t capacity = 0;
    // Capacity becomes number plus growth, 3 + 10 = 13. The block holds capacity plus the last
    // argument in entries, 13 + 1 = 14.
    ASSERT_TRUE(NumberTableMakeRoom(entries, capacity, 3, 10, 1));  // made
    EXPECT_EQ(capacity, 13);
    EXPECT_EQ(HeapSize(MainHeap, 0, entries), 14 * sizeof(int32_t));
    for (int32_t n = 0; n <= 13; ++n) entries[n] = n + 100;
    int32_t* before = entries;
    // Number 12 is within capacity 13, so the block is neither moved nor resized.
    ASSERT_TRUE(NumberTableMakeRoom(entries, capacity, 12, 10, 1));  // room already
    EXPECT_EQ(entries, before);
    EXPECT_EQ(capacity, 13);
    // The new capacity is 13 + 10 = 23 and the block holds 23 + 2 = 25 entries. The first 14 keep
    // their values and the rest are zeroed.
    ASSERT_TRUE(NumberTableMakeRoom(entries, capacity, 13, 10, 2));  // grown
    EXPECT_EQ(capacity, 23);
    EXPECT_EQ(HeapSize(MainHeap, 0, entries), 25 * sizeof(int32_t));
    for (int32_t n = 0; n <= 13; ++n) EXPECT_EQ(entries[n], n + 100) << n;
    for (int32_t n = 14; n < 25; ++n) EXPECT_EQ(entries[n], 0) << n;
}

TEST_F(NumberTable, NumbersThatCannotHaveRoomLeaveTheTableAsItWas) {
    int32_t* entries = nullptr;
    int32_t capacity = 0;
    ASSERT_TRUE(NumberTableMakeRoom(entries, capacity, 0, 30, 2));
    int32_t* const made = entries;
    const int64_t largest = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        int64_t number;
    };
    // The negative numbers and the numbers whose capacity and spare entries would pass INT32_MAX
    // are all refused. Each refusal leaves the table and capacity untouched, and the entry lookup
    // gives null for the same numbers.
    const Case cases[] = {
        {"-1", -1},
        {"INT32_MIN", std::numeric_limits<int32_t>::min()},
        {"capacity INT32_MAX, its spare entries past it", largest - 30},
        {"one entry more than INT32_MAX", largest - 31},
        {"INT32_MAX", largest},
        {"above 32 bits", largest + 1},
        {"INT64_MAX", std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(NumberTableMakeRoom(entries, capacity, c.number, 30, 2)) << c.what;
        EXPECT_EQ(entries, made) << c.what;
        EXPECT_EQ(capacity, 30) << c.what;
        EXPECT_EQ(NumberTableEntry(entries, capacity, c.number), nullptr) << c.what;
    }
    // A block larger than memory can address is refused before the heap is asked.
    Wide* wide = nullptr;
    int32_t wideCapacity = 0;
    // This is the number of 1 MiB entries whose byte size would pass SIZE_T, 4095 when SIZE_T is
    // 32 bits. The check runs only when that number is below the int32 limits, so the byte size
    // alone is what gets it refused.
    const int64_t tooMany = static_cast<int64_t>(std::numeric_limits<SIZE_T>::max() / sizeof(Wide));
    if (tooMany < largest - 40) {
        EXPECT_FALSE(NumberTableMakeRoom(wide, wideCapacity, tooMany, 10, 1));
        EXPECT_EQ(wide, nullptr);
        EXPECT_EQ(wideCapacity, 0);
    }
}

TEST_F(NumberTable, EntriesFromZeroToTheCapacity) {
    int32_t entries[12] = {};
    // Numbers 0 to 10 are valid for capacity 10, and 11 is refused even though the array has room
    // for it. A null table gives null for every number.
    for (int64_t n : {0, 5, 10}) EXPECT_EQ(NumberTableEntry(entries, 10, n), &entries[n]) << n;
    for (int64_t n : {-1, 11, 1000}) EXPECT_EQ(NumberTableEntry(entries, 10, n), nullptr) << n;
    EXPECT_EQ(NumberTableEntry<int32_t>(nullptr, 10, 0), nullptr);
}

}  // namespace
