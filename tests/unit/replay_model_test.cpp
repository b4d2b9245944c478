// The benchmark's model of the queue on more threads (bench/replay.h): small
// recordings whose replay can be worked out by hand, and the bounds every
// replay keeps.
#include "replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

PlatformDrawnChunk Chunk(double produce, std::initializer_list<double> bands, bool barrier = false) {
    PlatformDrawnChunk chunk = {};
    chunk.produceSeconds = produce;
    chunk.barrier = barrier;
    for (double seconds : bands) chunk.bandSeconds[chunk.bands++] = seconds;
    return chunk;
}

struct ModelCase {
    const char* name;
    int threads;
    std::vector<PlatformDrawnChunk> chunks;
    long frames;
    double frame, making, drawing, waiting;  // per frame
};

class ReplayModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ReplayModelTest, ReplaysAsTheQueueDraws) {
    const ModelCase& c = GetParam();
    const replay::Result result = replay::Run(c.chunks, c.threads);
    EXPECT_EQ(result.frames, c.frames);
    EXPECT_DOUBLE_EQ(result.frameSeconds, c.frame);
    EXPECT_DOUBLE_EQ(result.produceSeconds, c.making);
    EXPECT_DOUBLE_EQ(result.drawSeconds, c.drawing);
    EXPECT_DOUBLE_EQ(result.waitSeconds, c.waiting);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayModelTest,
    ::testing::Values(
        // The caller alone makes and draws everything in turn.
        ModelCase{"alone", 1, {Chunk(1, {2}), Chunk(1, {2}), Chunk(1, {2}, true)}, 1, 9, 3, 6, 0},
        // A helper draws chunk 0 while the caller makes 1 and 2, then both
        // of them in one go; the caller waits at the barrier.
        ModelCase{"one_helper", 2, {Chunk(1, {2}), Chunk(1, {2}), Chunk(1, {2}, true)}, 1, 7, 3, 0, 4},
        // At the barrier the caller takes the first free band, the helper
        // the other.
        ModelCase{"barrier_shared", 2, {Chunk(1, {1, 3}, true)}, 1, 4, 1, 1, 2},
        // Two frames; what follows the last barrier is left out.
        ModelCase{"two_frames", 1, {Chunk(1, {2}, true), Chunk(2, {1}, true), Chunk(5, {5})}, 2, 3, 1.5, 1.5, 0},
        // A frame with nothing to draw is the caller's time alone.
        ModelCase{"nothing_drawn", 4, {Chunk(3, {0, 0}, true)}, 1, 3, 3, 0, 0},
        // No barrier: no frame.
        ModelCase{"no_barrier", 2, {Chunk(1, {2})}, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// Many chunks made in little time, more than the caller may run ahead, so
// that it draws along. Whatever the threads, the caller's time adds up to the
// frame, and the frame is no shorter than the busiest band or the work
// shared evenly, and no longer than the work done alone.
TEST(ReplayModelBounds, CallerTimeAddsUpAndTheFrameStaysWithinBounds) {
    std::vector<PlatformDrawnChunk> chunks;
    for (int i = 0; i < 100; ++i)
        chunks.push_back(Chunk(i % 7 == 0 ? 0.5 : 0.0, {1.0 + i % 3, 2.0, 0.5 * (i % 5), 1.0}, i == 49 || i == 99));
    double work = 0, making = 0, busiestBand = 0;
    for (int b = 0; b < 4; ++b) {
        double band = 0;
        for (const PlatformDrawnChunk& chunk : chunks) band += chunk.bandSeconds[b];
        work += band;
        busiestBand = std::max(busiestBand, band);
    }
    for (const PlatformDrawnChunk& chunk : chunks) making += chunk.produceSeconds;
    for (int threads : {1, 2, 3, 4, 8}) {
        const replay::Result result = replay::Run(chunks, threads);
        ASSERT_EQ(result.frames, 2) << threads << " threads";
        const double frames = 2;
        EXPECT_NEAR(result.produceSeconds + result.drawSeconds + result.waitSeconds, result.frameSeconds, 1e-9)
            << threads << " threads";
        EXPECT_NEAR(result.workSeconds, work / frames, 1e-9);
        EXPECT_GE(result.frameSeconds * frames + 1e-9, std::max(busiestBand, (work + making) / threads))
            << threads << " threads";
        EXPECT_LE(result.frameSeconds * frames, work + making + 1e-9) << threads << " threads";
        if (threads == 1) {
            EXPECT_NEAR(result.frameSeconds * frames, work + making, 1e-9);
        }
    }
}

}  // namespace
