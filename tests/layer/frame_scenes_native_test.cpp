// The scenes of frame_bench, the last one shortened, through the real frame
// on the headless host: after each, the render surface must be what the
// device drew when these checksums were recorded, so that a change of the
// picture fails here rather than in a benchmark's output. frame_bench prints
// the same checksums (its "surface" column; continuous mode with
// --continuous-frames 60).
#include <gtest/gtest.h>

#include "demo/demo.h"
#include "demo/particle.h"
#include "frame_scenes.h"
#include "runtime/runtime.h"

namespace {

TEST(FrameScenes, TheSurfaceAfterEachSceneIsAsRecorded) {
    ASSERT_TRUE(frames::Start(frames::Seed));
    frames::Turns turns(frames::StepMs);
    for (int i = 0; i < frames::WarmUpTurns + frames::EmptyTurns; ++i) turns.Turn();
    EXPECT_EQ(frames::SurfaceChecksum(), 0x6db49b48u) << "empty";

    ExplosionStep();
    for (DWORD ms = 0; ms < frames::BoomLimitMs; ms += turns.Step()) {
        turns.Turn();
        if (frames::CountParticles().Live() == 0) break;
    }
    EXPECT_EQ(frames::CountParticles().all, 1) << "only the scorch mark is left";
    EXPECT_EQ(frames::SurfaceChecksum(), 0xa07b3a90u) << "boom";

    ListClear(ParticleList);
    FrameLoop.ContinuousMode = 1;
    for (int i = 0; i < 60; ++i) turns.Turn();
    EXPECT_EQ(frames::SurfaceChecksum(), 0x56e46d9au) << "continuous, 60 frames";
    frames::End();
}

}  // namespace
