// The software device's loops one at a time: each row of the table that
// this processor runs and that draws the smoke blend (or the look named on
// the command line: smoke, multiply, add-square), on its own, drawing
// quads of the demo's sizes on the calling thread alone (no helper thread),
// the level of the texture that the size picks. Prints the calling thread's
// CPU time per pixel visited and the lanes used, from the device's counts;
// the best loops and the general path for comparison. The calling thread
// also makes the quads and sets them up: their time is measured apart, with
// the same quads under a blend that keeps the target (zero times the source
// plus the target), which the set-up leaves out after its own work, and is
// taken off.
// Usage: loop_bench [smoke|multiply|add-square] [--quads N] [--size PIXELS] [--loop NAME]
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/layout.h"
#include "demo/particle.h"
#include "graphics/graphics.h"
#include "graphics_files.h"
#include "testing.h"

namespace {

constexpr int SurfaceWidth = 600;
constexpr int SurfaceHeight = 580;

double ThreadSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The demo's soft round picture, 64 by 64, alpha falling to the rim.
std::vector<uint8_t> RoundPng() {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            const int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d));
            pixels[static_cast<size_t>(y) * 64 + x] = (static_cast<uint32_t>(a) << 24) | 0x808080u;
        }
    return MakePng(64, 64, pixels, true);
}

struct Look {
    const char* name;
    int32_t source, dest;
    int tally;
};

struct Figure {
    double nsPerPixel;
    double lanesUsed;
    double pixelsPerQuad;
    double makingPerQuad;  // ns: the quad made, queued and set up, not drawn
};

// The quads of one size, at fixed places and angles.
std::vector<ParticleBody> Quads(QuadImage* image, const Look& look, int size, int quads, int32_t alpha) {
    std::vector<ParticleBody> bodies(static_cast<size_t>(quads));
    uint32_t seed = 7;
    for (ParticleBody& body : bodies) {
        body.image = image;
        body.blendSource = look.source;
        body.blendDest = look.dest;
        body.width = body.height = size;
        seed = seed * 1103515245u + 12345u;
        body.x = static_cast<float>((seed >> 8) % (SurfaceWidth - size)) + static_cast<float>(seed & 0xff) / 256.0f;
        seed = seed * 1103515245u + 12345u;
        body.y = static_cast<float>((seed >> 8) % (SurfaceHeight - size)) + static_cast<float>(seed & 0xff) / 256.0f;
        body.rotation = static_cast<int32_t>(1 + (seed >> 4) % 358);
        body.alpha = alpha;
    }
    return bodies;
}

// The calling thread's CPU time for one frame of the quads drawn by `path`.
double Frame(std::vector<ParticleBody>& bodies, int path) {
    PlatformRasterPath(path);
    const double start = ThreadSeconds();
    QuadPassBegin();
    for (ParticleBody& body : bodies) ParticleDraw(&body);
    QuadPassEnd();
    ScreenFlip();
    return ThreadSeconds() - start;
}

// Every path's figures for one size: the frames of all paths taken in
// turn, round after round, the least time of each kept, so that a machine
// whose speed drifts affects them alike.
std::vector<Figure> Run(QuadImage* image, const Look& look, const std::vector<int>& paths, int size, int quads) {
    const Look keeps = {"keeps the target", D3DBLEND_ZERO, D3DBLEND_ONE, look.tally};
    std::vector<ParticleBody> drawn = Quads(image, look, size, quads, 200), made = Quads(image, keeps, size, quads, 200);
    std::vector<Figure> figures(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        PlatformRasterCounting(true);
        Frame(drawn, paths[i]);
        PlatformRasterCounting(false);
        const PlatformRasterLook counted = PlatformRasterCountsRead().looks[look.tally];
        figures[i].pixelsPerQuad = static_cast<double>(counted.pixels) / quads;
        figures[i].lanesUsed = counted.laneSlots ? 100.0 * static_cast<double>(counted.pixels) /
                                                       static_cast<double>(counted.laneSlots)
                                                 : 100.0;
    }
    std::vector<double> least(paths.size(), 1e30);
    double making = 1e30;
    for (int round = 0; round < 7; ++round) {
        making = std::min(making, Frame(made, PlatformRasterBest));
        for (size_t i = 0; i < paths.size(); ++i) least[i] = std::min(least[i], Frame(drawn, paths[i]));
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        figures[i].nsPerPixel = (least[i] - making) * 1e9 / std::max(figures[i].pixelsPerQuad * quads, 1.0);
        figures[i].makingPerQuad = making * 1e9 / quads;
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const Look looks[] = {{"smoke", D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA, 0},
                          {"multiply", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 1},
                          {"add-square", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, 2}};
    const Look* look = &looks[0];
    int quads = 20000;
    std::vector<int> sizes = {16, 24, 32, 64};
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quads") == 0 && i + 1 < argc) quads = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) sizes = {std::atoi(argv[++i])};
        if (std::strcmp(argv[i], "--loop") == 0 && i + 1 < argc) only = argv[++i];
        for (const Look& l : looks)
            if (std::strcmp(argv[i], l.name) == 0) look = &l;
    }
    PlatformDrawThreads(0);
    HWND window = CreateHostWindow(SurfaceWidth, SurfaceHeight);
    if (!window || !GraphicsInit() || !ScreenOpen(SurfaceWidth, SurfaceHeight, 0, window, DemoScreenFlags)) {
        std::printf("loop_bench: no graphics device\n");
        return 1;
    }
    const std::vector<uint8_t> png = RoundPng();
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    if (!image) return 1;
    std::vector<int> paths;
    if (only.empty()) paths = {PlatformRasterBest, PlatformRasterGeneral};
    for (int row = 0; row < PlatformRasterLoops(); ++row) {
        const std::string name = PlatformRasterLoopName(row);
        if (PlatformRasterLoopRuns(row) && name.find(look->name) != std::string::npos &&
            name.find("point") == std::string::npos && (only.empty() || name == only))
            paths.push_back(row);
    }
    std::printf("%s, %d quads of each size, calling thread alone: ns per pixel visited (lanes used)\n", look->name,
                quads);
    std::vector<std::vector<Figure>> table;
    for (int size : sizes) table.push_back(Run(image, *look, paths, size, quads));
    std::printf("%-22s", "loop");
    for (size_t z = 0; z < sizes.size(); ++z)
        std::printf("   %3d px: %4.0f px, %4.0f ns/quad", sizes[z], table[z][0].pixelsPerQuad, table[z][0].makingPerQuad);
    std::printf("\n");
    for (size_t i = 0; i < paths.size(); ++i) {
        const int path = paths[i];
        const char* name = path == PlatformRasterBest      ? "best"
                           : path == PlatformRasterGeneral ? "general"
                                                           : PlatformRasterLoopName(path);
        std::printf("%-22s", name);
        for (size_t z = 0; z < sizes.size(); ++z)
            std::printf("   %7.3f ns/px (%5.1f%%)    ", table[z][i].nsPerPixel, table[z][i].lanesUsed);
        std::printf("\n");
    }
    PlatformRasterPath(PlatformRasterBest);
    GraphicsShutdown();
    DestroyHostWindow(window);
    return 0;
}
