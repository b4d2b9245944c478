// Soak: the demo's real frame, headless, in continuous mode (one explosion
// per frame) for a long run on the virtual clock with a fixed seed, as
// frame_bench runs it. Every 500 frames it prints the live particles (and,
// of them, the scorch marks, which stay until the list is cleared: one per
// explosion), the bytes the main heap holds, and the process's resident
// memory. At the end "Delete all Particle" is clicked, and the main heap
// must be back where it was before the first explosion.
// Usage: soak_bench [--frames N] [--step-ms N] [--seed N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/demo.h"
#include "frame_scenes.h"
#include "runtime/runtime.h"
#include "testing.h"

namespace {

// The process's resident memory now, from /proc.
long ResidentKiB() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    long total = 5000;
    DWORD stepMs = frames::StepMs;
    uint32_t seed = frames::Seed;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) total = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--step-ms") == 0)
            stepMs = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (stepMs == 0) stepMs = 1;

    if (!frames::Start(seed)) {
        std::printf("soak_bench: the program could not start\n");
        return 1;
    }
    frames::Turns turns(stepMs);
    for (int i = 0; i < 10; ++i) turns.Turn();
    const SIZE_T heapBefore = PlatformHeapBytesInUse(MainHeap);
    const SIZE_T blocksBefore = PlatformHeapBlockCount(MainHeap);
    std::printf("continuous mode, %ld frames, virtual clock step %lu ms, seed %u\n", total,
                static_cast<unsigned long>(stepMs), seed);
    std::printf("before the first explosion: main heap %zu bytes in %zu blocks, resident %ld KiB\n",
                static_cast<size_t>(heapBefore), static_cast<size_t>(blocksBefore), ResidentKiB());
    std::printf("%7s %10s %9s %16s %14s %12s %10s\n", "frame", "particles", "scorch", "main heap bytes",
                "bytes/particle", "resident KiB", "ms/frame");
    std::fflush(stdout);

    frames::Click(GadgetContinuous);
    auto start = std::chrono::steady_clock::now();
    for (long frame = 1; frame <= total; ++frame) {
        turns.Turn();
        if (frame % 500 == 0 || frame == total) {
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - start).count() / 500.0;
            start = now;
            const frames::ParticleCounts counts = frames::CountParticles();
            const SIZE_T heap = PlatformHeapBytesInUse(MainHeap);
            std::printf("%7ld %10ld %9ld %16zu %14.1f %12ld %10.2f\n", frame, counts.all, counts.scorch,
                        static_cast<size_t>(heap),
                        counts.all ? static_cast<double>(heap - heapBefore) / static_cast<double>(counts.all) : 0.0,
                        ResidentKiB(), ms);
            std::fflush(stdout);
        }
    }

    // Continuous mode off, then "Delete all Particle", each a turn of its own.
    frames::Click(GadgetContinuous);
    turns.Turn();
    frames::Click(GadgetDeleteAll);
    turns.Turn();
    const frames::ParticleCounts left = frames::CountParticles();
    const SIZE_T heapAfter = PlatformHeapBytesInUse(MainHeap);
    std::printf("after \"Delete all Particle\": %ld particles, main heap %zu bytes in %zu blocks (%s), "
                "resident %ld KiB\n",
                left.all, static_cast<size_t>(heapAfter), static_cast<size_t>(PlatformHeapBlockCount(MainHeap)),
                heapAfter == heapBefore ? "as before the first explosion" : "NOT as before the first explosion",
                ResidentKiB());
    frames::End();
    return heapAfter == heapBefore && left.all == 0 ? 0 : 1;
}
