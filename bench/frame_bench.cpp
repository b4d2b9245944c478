// The demo's real frame, headless: start-up as the program does it, then
// FrameTurn on the virtual clock, which moves a fixed step per frame, with a
// fixed random seed, so every run shows the same scenes:
//   empty       the ground alone,
//   boom        one explosion, followed until only its scorch mark is left,
//   continuous  an explosion every frame, until the count of live particles
//               (all but the scorch marks, which stay) levels off.
// The sound mixer renders each frame's share of audio into memory, as a sound
// device would take it. Prints ms per frame, particles per frame and peak
// memory: the main heap, where the particles live, and the process; and a
// checksum of the screen after each scene, which a faster device must keep.
// Usage: frame_bench [--step-ms N] [--seed N] [--continuous-frames N]
// With --continuous-frames, continuous mode runs that many frames instead of
// until the count levels off.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo/demo.h"
#include "demo/particle.h"
#include "runtime/runtime.h"
#include "testing.h"

namespace {

constexpr DWORD kAudioRate = 44100;

struct Counts {
    long all = 0;
    long live = 0;  // without the scorch marks
};

Counts ParticleCounts() {
    Counts counts;
    for (ListElement* e = ParticleList.header ? ParticleList.header->first : nullptr; e; e = e->next) {
        ++counts.all;
        if (ParticleOf(e)->body.image != ScorchImage) ++counts.live;
    }
    return counts;
}

struct Scene {
    const char* name;
    long frames = 0;
    double seconds = 0;
    double particleSum = 0;
    long particlePeak = 0;
    SIZE_T heapPeak = 0;
};

class Runner {
public:
    explicit Runner(DWORD stepMs) : stepMs_(stepMs), audio_(2 * (kAudioRate * stepMs / 1000 + 1)) {}

    // One frame: the turn itself is timed, the clock and the audio are not.
    Counts Frame(Scene& scene) {
        auto start = std::chrono::steady_clock::now();
        FrameTurn();
        scene.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        PlatformSoundRender(audio_.data(), kAudioRate * stepMs_ / 1000);
        PlatformClockAdvance(stepMs_);
        Counts counts = ParticleCounts();
        ++scene.frames;
        scene.particleSum += static_cast<double>(counts.all);
        scene.particlePeak = std::max(scene.particlePeak, counts.all);
        scene.heapPeak = std::max(scene.heapPeak, PlatformHeapBytesInUse(MainHeap));
        return counts;
    }

    DWORD Step() const { return stepMs_; }

private:
    DWORD stepMs_;
    std::vector<int16_t> audio_;
};

// FNV-1a over every pixel of the virtual screen.
uint32_t ScreenChecksum() {
    uint32_t hash = 2166136261u;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            DWORD pixel = 0;
            PlatformScreenPixel(x, y, &pixel);
            for (int k = 0; k < 4; ++k) hash = (hash ^ ((pixel >> (8 * k)) & 0xff)) * 16777619u;
        }
    return hash;
}

long PeakRssKiB() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Print(const Scene& scene) {
    const double frames = static_cast<double>(std::max(scene.frames, 1L));
    std::printf("%-12s %7ld %10.3f %12.1f %10ld %14.1f %14ld   %08x\n", scene.name, scene.frames,
                scene.seconds * 1e3 / frames, scene.particleSum / frames, scene.particlePeak,
                static_cast<double>(scene.heapPeak) / 1024.0, PeakRssKiB(), ScreenChecksum());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    DWORD stepMs = 16;
    uint32_t seed = 20261211;
    long continuousFrames = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--continuous-frames") == 0) continuousFrames = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--step-ms") == 0) stepMs = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (stepMs == 0) stepMs = 1;

    PlatformHostUseHeadless();
    PlatformSoundUseMemoryOutput(kAudioRate, 2);
    PlatformClockUseVirtual(1000);
    RandomStart(seed);
    if (!StartUp(GetModuleHandleA(nullptr))) {
        std::printf("frame_bench: the program could not start\n");
        EndRoutine();
        return 1;
    }
    Runner runner(stepMs);
    std::printf("virtual clock step %lu ms, seed %u\n", static_cast<unsigned long>(stepMs), seed);
    std::printf("%-12s %7s %10s %12s %10s %14s %14s   %s\n", "scene", "frames", "ms/frame", "particles", "peak",
                "heap peak KiB", "RSS peak KiB", "screen");

    // The first frames warm the caches and the title; they are not counted.
    Scene warm{"warm-up"};
    for (int i = 0; i < 20; ++i) runner.Frame(warm);

    Scene empty{"empty"};
    for (int i = 0; i < 500; ++i) runner.Frame(empty);
    Print(empty);

    // What the "Boom" button does, then frames until only the scorch mark is
    // left; a spark's trail smoke can outlive it, so the end is when the live
    // count is 0.
    Scene boom{"boom"};
    ExplosionStep();
    const long boomLimit = static_cast<long>(20000 / runner.Step());
    while (runner.Frame(boom).live > 0 && boom.frames < boomLimit) {}
    Print(boom);

    // Continuous mode from a clean surface. The live count is averaged over
    // windows of one virtual second; it has levelled off when a window's mean
    // is within 2% of the one before. The counted frames are those after that.
    ListClear(ParticleList);
    FrameLoop.ContinuousMode = 1;
    if (continuousFrames > 0) {
        Scene fixed{"continuous"};
        for (long i = 0; i < continuousFrames; ++i) runner.Frame(fixed);
        Print(fixed);
        EndRoutine();
        HeapDestroy(MainHeap);
        return 0;
    }
    Scene rising{"rising"};
    const long window = std::max(1L, static_cast<long>(1000 / runner.Step()));
    const long risingLimit = static_cast<long>(30000 / runner.Step());
    double previousMean = -1, mean = 0;
    for (;;) {
        double sum = 0;
        for (long i = 0; i < window; ++i) sum += static_cast<double>(runner.Frame(rising).live);
        mean = sum / static_cast<double>(window);
        if (previousMean > 0 && mean > 0 && std::fabs(mean - previousMean) <= 0.02 * previousMean) break;
        if (rising.frames >= risingLimit) {
            std::printf("frame_bench: the live particle count did not level off\n");
            break;
        }
        previousMean = mean;
    }
    Print(rising);
    Scene level{"continuous"};
    for (long i = 0; i < 2 * window; ++i) runner.Frame(level);
    Print(level);
    std::printf("continuous: levelled off after %.1f virtual seconds at %.0f live particles\n",
                static_cast<double>(rising.frames) * runner.Step() / 1000.0, mean);
    FrameLoop.ContinuousMode = 0;

    EndRoutine();
    HeapDestroy(MainHeap);
    return 0;
}
