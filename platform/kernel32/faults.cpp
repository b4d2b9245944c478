// The count of allocation points and the one that is to fail.
#include "kernel32/faults.h"

#include <windows.h>

#include <atomic>
#include <new>

#include "testing.h"

namespace {

std::atomic<unsigned long> counted{0};
std::atomic<unsigned long> failing{0};

}  // namespace

bool PlatformAllocationFails() {
    const unsigned long number = counted.fetch_add(1) + 1;
    return number == failing.load();
}

void PlatformAllocationPoint() {
    if (PlatformAllocationFails()) throw std::bad_alloc();
}

void PlatformAllocationFailAt(unsigned long number) {
    counted.store(0);
    failing.store(number);
}

unsigned long PlatformAllocationCount() { return counted.load(); }
