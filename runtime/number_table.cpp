// Growth of the tables of numbered entries, with every size checked before
// it is computed: a number near the top of the 32-bit range must not wrap the
// capacity round, nor a large table the byte count.
#include <cstdint>
#include <limits>

#include "runtime.h"

bool NumberTableMakeRoom(void** entries, int32_t* capacity, int64_t number, int32_t growth, int32_t spare,
                         size_t entrySize) {
    if (number < 0) return false;
    if (*entries != nullptr && number < *capacity) return true;
    // The capacity and the count of entries with the spare ones both fit in
    // 32 bits, so that no loop over the table can overflow.
    if (number > std::numeric_limits<int32_t>::max() - growth - spare) return false;
    const int32_t grown = static_cast<int32_t>(number) + growth;
    const uint64_t count = static_cast<uint64_t>(grown) + static_cast<uint64_t>(spare);
    if (count > std::numeric_limits<SIZE_T>::max() / entrySize) return false;
    const SIZE_T bytes = static_cast<SIZE_T>(count * entrySize);
    void* block = *entries == nullptr ? HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, bytes)
                                      : HeapReAlloc(MainHeap, HEAP_ZERO_MEMORY, *entries, bytes);
    if (block == nullptr) return false;
    *entries = block;
    *capacity = grown;
    return true;
}
