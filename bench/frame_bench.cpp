// The demo's real frame, headless (tests/support/frame_scenes.h): start-up
// as the program does it, then FrameTurn on the virtual clock, which moves a
// fixed step per frame, with a fixed random seed, so every run shows the same
// scenes:
//   empty       the ground alone,
//   boom        one explosion, followed until only its scorch mark is left,
//   continuous  an explosion every frame, until the count of live particles
//               (all but the scorch marks, which stay) levels off.
// The sound mixer renders each frame's share of audio into memory, as a sound
// device would take it. Prints ms per frame, particles per frame and peak
// memory: the main heap, where the particles live, and the process; and
// checksums of the screen and of the render surface after each scene, which
// a faster device must keep (the surface's are checked by a test too); and
// per scene what the device drew (PrintCosts).
// Usage: frame_bench [--step-ms N] [--seed N] [--continuous-frames N] [--no-costs]
//                    [--replay N]
// With --continuous-frames, continuous mode runs that many frames instead of
// until the count levels off. --no-costs leaves the device's counting off
// (a few additions per row drawn), for timings alone. --replay N goes on in
// continuous mode and records N frames for each number of drawing threads
// in a table, then prints what the queue would do with that many threads
// (replay.h): a model of this frame on more cores than this machine has.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/particle.h"
#include "frame_scenes.h"
#include "replay.h"
#include "runtime/runtime.h"
#include "testing.h"

namespace {

struct Scene {
    const char* name;
    long frames = 0;
    double seconds = 0;
    double particleSum = 0;
    long particlePeak = 0;
    SIZE_T heapPeak = 0;
};

// One frame: the turn itself is timed, the clock and the audio are not.
frames::ParticleCounts Frame(frames::Turns& turns, Scene& scene) {
    scene.seconds += turns.Turn();
    const frames::ParticleCounts counts = frames::CountParticles();
    ++scene.frames;
    scene.particleSum += static_cast<double>(counts.all);
    scene.particlePeak = std::max(scene.particlePeak, counts.all);
    scene.heapPeak = std::max(scene.heapPeak, PlatformHeapBytesInUse(MainHeap));
    return counts;
}

long PeakRssKiB() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Print(const Scene& scene) {
    const double count = static_cast<double>(std::max(scene.frames, 1L));
    std::printf("%-12s %7ld %10.3f %12.1f %10ld %14.1f %14ld   %08x  %08x\n", scene.name, scene.frames,
                scene.seconds * 1e3 / count, scene.particleSum / count, scene.particlePeak,
                static_cast<double>(scene.heapPeak) / 1024.0, PeakRssKiB(), frames::ScreenChecksum(),
                frames::SurfaceChecksum());
    std::fflush(stdout);
}

// What the device did in the scene: per look, the quads drawn (once per band
// of rows) and those left out whole, the rows, the pixels visited and those
// of the rows left out as unchangeable, and the share of SIMD lanes that
// visited a pixel; then the calling thread's time per drawn particle apart
// from its drawing and waiting for the drawing threads; and the quads each
// loop of the device's table drew.
bool countCosts = true;

void PrintCosts(const Scene& scene) {
    if (!countCosts) return;
    const PlatformRasterCounts counts = PlatformRasterCountsRead();
    const char* names[] = {"smoke", "multiply", "add-square", "other"};
    const double frames = static_cast<double>(std::max(scene.frames, 1L));
    for (int k = 0; k < 4; ++k) {
        const PlatformRasterLook& look = counts.looks[k];
        if (look.quads + look.quadsUnchanged == 0) continue;
        const double seen = static_cast<double>(look.pixels + look.skipped);
        std::printf("  %-10s quads %9.0f  unchanged %8.0f  rows %9.0f  pixels %11.0f  skipped %10.0f (%4.1f%%)  "
                    "lanes used %5.1f%%\n",
                    names[k], look.quads / frames, look.quadsUnchanged / frames, look.rows / frames,
                    look.pixels / frames, look.skipped / frames, seen > 0 ? 100.0 * look.skipped / seen : 0.0,
                    look.laneSlots > 0 ? 100.0 * look.pixels / look.laneSlots : 100.0);
    }
    // The quads each row of the table of loops drew, and the general path.
    std::string loops;
    char entry[96];
    for (int row = 0; row < PlatformRasterLoops() && row < PlatformRasterLoopsMax; ++row) {
        if (counts.loopQuads[row] == 0) continue;
        std::snprintf(entry, sizeof entry, " %s %.0f;", PlatformRasterLoopName(row), counts.loopQuads[row] / frames);
        loops += entry;
    }
    if (counts.generalQuads > 0) {
        std::snprintf(entry, sizeof entry, " general %.0f;", counts.generalQuads / frames);
        loops += entry;
    }
    if (!loops.empty()) std::printf("  quads per frame by loop:%s\n", loops.c_str());
    const double own = scene.seconds - counts.callerDrawSeconds - counts.callerWaitSeconds;
    std::printf("  main thread per frame: %.2f ms drawing, %.2f ms waiting, %.2f ms other",
                counts.callerDrawSeconds * 1e3 / frames, counts.callerWaitSeconds * 1e3 / frames, own * 1e3 / frames);
    if (scene.particleSum > 0) std::printf(" (%.0f ns per particle)", own * 1e9 / scene.particleSum);
    std::printf("\n");
    std::fflush(stdout);
}

// Records `count` frames for each number of drawing threads and replays
// them. A frame's own time after its last barrier (the present's copy to
// the window) is the calling thread's work before its first chunk: both are
// done while nothing is queued.
void ReplayTable(frames::Turns& turns, long count) {
    std::printf("replay of %ld continuous frames per row, from the drawing recorded on the calling thread alone:\n",
                count);
    std::printf("  %7s %6s %9s %9s   %-28s %12s\n", "threads", "bands", "ms/frame", "frames/s",
                "caller: making/drawing/waiting", "drawing work");
    std::vector<PlatformDrawnChunk> taken(8192);
    for (int threads : {1, 2, 3, 4, 6, 8, 12, 16}) {
        std::vector<PlatformDrawnChunk> chunks;
        for (long f = 0; f < count; ++f) {
            // Every frame's record starts at the frame, not where the last
            // one ended: the time in between is the benchmark's.
            PlatformRasterRecord(threads);
            const double seconds = turns.Turn();
            const size_t n = PlatformRasterRecordTake(taken.data(), taken.size());
            double recorded = 0;
            for (size_t i = 0; i < n; ++i) {
                recorded += taken[i].produceSeconds;
                for (int b = 0; b < taken[i].bands; ++b) recorded += taken[i].bandSeconds[b];
            }
            if (n == 0 || !taken[n - 1].barrier) continue;  // only whole frames count
            taken[0].produceSeconds += std::max(0.0, seconds - recorded);
            chunks.insert(chunks.end(), taken.begin(), taken.begin() + static_cast<long>(n));
        }
        const replay::Result model = replay::Run(chunks, threads);
        if (model.frames == 0) {
            std::printf("  %7d: no whole frame recorded\n", threads);
            continue;
        }
        char caller[64];
        std::snprintf(caller, sizeof caller, "%.1f / %.1f / %.1f ms", model.produceSeconds * 1e3,
                      model.drawSeconds * 1e3, model.waitSeconds * 1e3);
        std::printf("  %7d %6d %9.1f %9.1f   %-28s %9.1f ms\n", threads, chunks.front().bands,
                    model.frameSeconds * 1e3, 1.0 / model.frameSeconds, caller, model.workSeconds * 1e3);
        std::fflush(stdout);
    }
    PlatformRasterRecord(0);
}

}  // namespace

int main(int argc, char** argv) {
    DWORD stepMs = frames::StepMs;
    uint32_t seed = frames::Seed;
    long continuousFrames = 0, replayFrames = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-costs") == 0) countCosts = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--no-costs") == 0) {
            --i;
            continue;
        }
        if (std::strcmp(argv[i], "--continuous-frames") == 0) continuousFrames = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--step-ms") == 0) stepMs = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (std::strcmp(argv[i], "--replay") == 0) replayFrames = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (stepMs == 0) stepMs = 1;

    if (!frames::Start(seed)) {
        std::printf("frame_bench: the program could not start\n");
        return 1;
    }
    frames::Turns turns(stepMs);
    std::printf("virtual clock step %lu ms, seed %u\n", static_cast<unsigned long>(stepMs), seed);
    std::printf("%-12s %7s %10s %12s %10s %14s %14s   %-8s  %s\n", "scene", "frames", "ms/frame", "particles", "peak",
                "heap peak KiB", "RSS peak KiB", "screen", "surface");

    // The first frames warm the caches and the title; they are not counted.
    Scene warm{"warm-up"};
    for (int i = 0; i < frames::WarmUpTurns; ++i) Frame(turns, warm);

    Scene empty{"empty"};
    PlatformRasterCounting(countCosts);
    for (int i = 0; i < frames::EmptyTurns; ++i) Frame(turns, empty);
    Print(empty);
    PrintCosts(empty);

    // What the "Boom" button does, then frames until only the scorch mark is
    // left; a spark's trail smoke can outlive it, so the end is when the live
    // count is 0.
    Scene boom{"boom"};
    PlatformRasterCounting(countCosts);
    ExplosionStep();
    const long boomLimit = static_cast<long>(frames::BoomLimitMs / turns.Step());
    while (Frame(turns, boom).Live() > 0 && boom.frames < boomLimit) {}
    Print(boom);
    PrintCosts(boom);

    // Continuous mode from a clean surface. The live count is averaged over
    // windows of one virtual second; it has levelled off when a window's mean
    // is within 2% of the one before. The counted frames are those after that.
    ListClear(ParticleList);
    FrameLoop.ContinuousMode = 1;
    if (continuousFrames > 0) {
        Scene fixed{"continuous"};
        PlatformRasterCounting(countCosts);
        for (long i = 0; i < continuousFrames; ++i) Frame(turns, fixed);
        Print(fixed);
        PrintCosts(fixed);
        if (replayFrames > 0) ReplayTable(turns, replayFrames);
        frames::End();
        return 0;
    }
    Scene rising{"rising"};
    PlatformRasterCounting(countCosts);
    const long window = std::max(1L, static_cast<long>(1000 / turns.Step()));
    const long risingLimit = static_cast<long>(30000 / turns.Step());
    double previousMean = -1, mean = 0;
    for (;;) {
        double sum = 0;
        for (long i = 0; i < window; ++i) sum += static_cast<double>(Frame(turns, rising).Live());
        mean = sum / static_cast<double>(window);
        if (previousMean > 0 && mean > 0 && std::fabs(mean - previousMean) <= 0.02 * previousMean) break;
        if (rising.frames >= risingLimit) {
            std::printf("frame_bench: the live particle count did not level off\n");
            break;
        }
        previousMean = mean;
    }
    Print(rising);
    PrintCosts(rising);
    Scene level{"continuous"};
    PlatformRasterCounting(countCosts);
    for (long i = 0; i < 2 * window; ++i) Frame(turns, level);
    Print(level);
    PrintCosts(level);
    std::printf("continuous: levelled off after %.1f virtual seconds at %.0f live particles\n",
                static_cast<double>(rising.frames) * turns.Step() / 1000.0, mean);
    if (replayFrames > 0) ReplayTable(turns, replayFrames);
    FrameLoop.ContinuousMode = 0;

    frames::End();
    return 0;
}
