// Private heaps. Every block is kept on its heap's list, so that HeapDestroy
// can give back whatever the heap still holds.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel32/faults.h"

namespace {

constexpr uint32_t HeapMagic = 0x50414548;   // "HEAP"
constexpr uint32_t BlockMagic = 0x4B434C42;  // "BLCK"

struct Heap;

// Header placed directly before each payload: callers receive block + 1, and AsBlock steps back by
// one header. previous and next form the heap's doubly linked list, with the newest block at its
// head.
struct alignas(16) Block {
    uint32_t magic;
    Heap* heap;
    Block* previous;
    Block* next;
    SIZE_T size;
};
static_assert(sizeof(Block) % 16 == 0, "block header keeps payloads 16-byte aligned");

// used is the sum of the payload sizes of live blocks, not counting headers, and maximum limits
// that sum.
struct Heap {
    uint32_t magic = HeapMagic;
    bool serialize = true;
    SIZE_T maximum = 0;  // 0: growable without limit
    SIZE_T used = 0;
    Block* blocks = nullptr;
    std::mutex lock;
};

// Locks only when the heap was created without HEAP_NO_SERIALIZE. serialize is fixed at creation,
// so lock and unlock always agree.
class HeapLock {
public:
    explicit HeapLock(Heap* heap) : heap_(heap) {
        if (heap_->serialize) heap_->lock.lock();
    }
    ~HeapLock() {
        if (heap_->serialize) heap_->lock.unlock();
    }
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;

private:
    Heap* heap_;
};

// Accepts a handle only when its first field holds HeapMagic. HeapDestroy clears that field before
// deleting the heap.
Heap* AsHeap(HANDLE handle) {
    Heap* heap = static_cast<Heap*>(handle);
    if (heap == nullptr || heap->magic != HeapMagic) return nullptr;
    return heap;
}

// Rejects a pointer whose header belongs to another heap, or whose magic was cleared by HeapFree
// or HeapDestroy.
Block* AsBlock(Heap* heap, LPCVOID memory) {
    if (memory == nullptr) return nullptr;
    Block* block = reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(memory))) - 1;
    if (block->magic != BlockMagic || block->heap != heap) return nullptr;
    return block;
}

// used is checked against maximum first, so the subtraction cannot wrap. With maximum 100 and used
// 60, 40 more bytes fit and 41 do not.
bool Fits(const Heap* heap, SIZE_T more) {
    return heap->maximum == 0 || (heap->used <= heap->maximum && more <= heap->maximum - heap->used);
}

void Link(Heap* heap, Block* block) {
    block->previous = nullptr;
    block->next = heap->blocks;
    if (heap->blocks != nullptr) heap->blocks->previous = block;
    heap->blocks = block;
}

// Leaves the block's own links untouched, so the caller must either link it again or free it.
void Unlink(Heap* heap, Block* block) {
    if (block->previous != nullptr)
        block->previous->next = block->next;
    else
        heap->blocks = block->next;
    if (block->next != nullptr) block->next->previous = block->previous;
}

}  // namespace

// A fault point counts before the heap is made. initialSize only raises a nonzero maximum: initial
// 4096 with maximum 1024 gives maximum 4096, while maximum 0 stays unlimited.
HANDLE WINAPI HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize) {
    Heap* heap = PlatformAllocationFails() ? nullptr : new (std::nothrow) Heap;
    if (heap == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap->serialize = (options & HEAP_NO_SERIALIZE) == 0;
    if (maximumSize != 0 && maximumSize < initialSize) maximumSize = initialSize;
    heap->maximum = maximumSize;
    return heap;
}

// Frees every remaining block without taking the heap lock, so no other thread may be using the
// heap during this call.
BOOL WINAPI HeapDestroy(HANDLE handle) {
    Heap* heap = AsHeap(handle);
    if (heap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Block* block = heap->blocks;
    while (block != nullptr) {
        Block* next = block->next;
        block->magic = 0;
        std::free(block);
        block = next;
    }
    heap->magic = 0;
    delete heap;
    return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
    Heap* heap = AsHeap(handle);
    // The cap keeps sizeof(Block) + bytes from overflowing SIZE_T.
    if (heap == nullptr || bytes > SIZE_MAX / 2) {
        SetLastError(heap == nullptr ? ERROR_INVALID_HANDLE : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HeapLock guard(heap);
    // A fault point counts only after the handle and size checks pass, and while the lock is held.
    if (!Fits(heap, bytes) || PlatformAllocationFails()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Block* block = static_cast<Block*>((flags & HEAP_ZERO_MEMORY) ? std::calloc(1, sizeof(Block) + bytes)
                                                                   : std::malloc(sizeof(Block) + bytes));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->magic = BlockMagic;
    block->heap = heap;
    block->size = bytes;
    Link(heap, block);
    heap->used += bytes;
    return block + 1;
}

LPVOID WINAPI HeapReAlloc(HANDLE handle, DWORD flags, LPVOID memory, SIZE_T bytes) {
    Heap* heap = AsHeap(handle);
    if (heap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HeapLock guard(heap);
    Block* block = AsBlock(heap, memory);
    if (block == nullptr || bytes > SIZE_MAX / 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Counted before the sizes are compared, so even a shrink or same-size call can be made to
    // fail.
    if (PlatformAllocationFails()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const SIZE_T oldSize = block->size;
    // Shrinking or keeping the size skips the limit check; HEAP_REALLOC_IN_PLACE_ONLY refuses only
    // growth.
    if (bytes > oldSize) {
        if ((flags & HEAP_REALLOC_IN_PLACE_ONLY) || !Fits(heap, bytes - oldSize)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    // Unlinked first because realloc may move the block, which would leave its neighbours pointing
    // at the old address; it is linked again at its new one.
    Unlink(heap, block);
    Block* grown = static_cast<Block*>(std::realloc(block, sizeof(Block) + bytes));
    if (grown == nullptr) {
        Link(heap, block);  // the old block is still valid
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // realloc keeps the old bytes, so only the new tail from oldSize to bytes is zeroed.
    if ((flags & HEAP_ZERO_MEMORY) && bytes > oldSize)
        std::memset(reinterpret_cast<char*>(grown + 1) + oldSize, 0, bytes - oldSize);
    grown->size = bytes;
    Link(heap, grown);
    // used is at least oldSize, so subtracting first cannot underflow: used 100, old 30, new 50
    // gives 120.
    heap->used = heap->used - oldSize + bytes;
    return grown + 1;
}

BOOL WINAPI HeapFree(HANDLE handle, DWORD, LPVOID memory) {
    Heap* heap = AsHeap(handle);
    if (heap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null pointer succeeds without taking the lock, once the handle is valid.
    if (memory == nullptr) return TRUE;
    HeapLock guard(heap);
    Block* block = AsBlock(heap, memory);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Unlink(heap, block);
    heap->used -= block->size;
    block->magic = 0;
    std::free(block);
    return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE handle, DWORD, LPCVOID memory) {
    Heap* heap = AsHeap(handle);
    // Failure is (SIZE_T)-1 without a call to SetLastError, both for a bad handle and for a
    // foreign pointer.
    if (heap == nullptr) return static_cast<SIZE_T>(-1);
    HeapLock guard(heap);
    Block* block = AsBlock(heap, memory);
    return block == nullptr ? static_cast<SIZE_T>(-1) : block->size;
}

// Walks the list under the lock, so the cost grows with the number of live blocks.
SIZE_T PlatformHeapBlockCount(HANDLE handle) {
    Heap* heap = AsHeap(handle);
    if (heap == nullptr) return 0;
    HeapLock guard(heap);
    SIZE_T count = 0;
    for (Block* block = heap->blocks; block != nullptr; block = block->next) ++count;
    return count;
}

SIZE_T PlatformHeapBytesInUse(HANDLE handle) {
    Heap* heap = AsHeap(handle);
    if (heap == nullptr) return 0;
    HeapLock guard(heap);
    return heap->used;
}
