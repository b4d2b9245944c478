// Motion and fading against the real clock: ages are set relative to
// GetTickCount() so that the cases hold on every target.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "particle_fixture.h"

namespace {

// Returns the float's bit pattern, so that EXPECT_EQ checks for an exact match with the expected
// single-precision result rather than near equality; memcpy reads the bits without breaking
// aliasing rules.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Gives a life of 100 ms and a birth 100000 ms before now, so every update in a test is past the
// life time and fades the alpha.
ParticleBody Expired(int32_t alpha, int32_t alphaStep) {
    ParticleBody body{};
    body.lifeTime = 100;
    body.bornTick = GetTickCount() - 100000;  // long past its life time
    body.alpha = alpha;
    body.alphaStep = alphaStep;
    return body;
}

struct FadeCase {
    int32_t alpha;
    int32_t alphaStep;
    // Capped at 1001 surviving updates, so a particle that never returns 0 still ends the loop. x
    // keeps the position after the last surviving update, which lets the check below see that the
    // removing update leaves x unchanged.
    size_t survives;              // updates that return 1 before one returns 0
    std::vector<int32_t> alphas;  // alpha after each of them
};

class Fading : public ::testing::TestWithParam<FadeCase> {};

TEST_P(Fading, AlphaFallsByItsStepClampsAtZeroAndTheNextUpdateRemoves) {
    const FadeCase& c = GetParam();
    ParticleBody body = Expired(c.alpha, c.alphaStep);
    body.velocityX = 1.0f;
    std::vector<int32_t> alphas;
    float x = body.x;
    while (alphas.size() <= 1000 && ParticleUpdate(&body) == 1) {
        alphas.push_back(body.alpha);
        x = body.x;
    }
    EXPECT_EQ(alphas.size(), c.survives);
    EXPECT_EQ(alphas, c.alphas);
    EXPECT_EQ(body.x, x) << "the removing update does not move the particle";
}

// Lists the values from from - step down to 0 and stops before going negative. For example,
// Countdown(60, 2) gives 58, 56, ..., 0, which is thirty values and matches survives = 30. The
// clamped case {3, 2} is written by hand because Countdown(3, 2) would stop at 1.
std::vector<int32_t> Countdown(int32_t from, int32_t step) {
    std::vector<int32_t> values;
    for (int32_t a = from - step; a >= 0; a -= step) values.push_back(a);
    return values;
}

// Zero alpha, zero step or negative alpha each make the first update return 0.
INSTANTIATE_TEST_SUITE_P(Cases, Fading,
                         ::testing::Values(FadeCase{60, 2, 30, Countdown(60, 2)},  // sparks: 58 down to 0
                                           FadeCase{3, 2, 2, {1, 0}},              // clamped, not -1
                                           FadeCase{0, 0, 0, {}},                  // fireballs
                                           FadeCase{10, 0, 0, {}},                 // no step: removed at once
                                           FadeCase{-5, 1, 0, {}}));               // nothing left to fade

// A zero life time (from body{}) leaves the alpha untouched even for a particle born 0x7FFFFFF0 ms
// ago. All 1000 updates return 1 and the alpha stays at 17.
TEST(ParticleUpdate, LifeTimeZeroNeverFades) {
    ParticleBody body{};
    body.bornTick = GetTickCount() - 0x7FFFFFF0u;
    body.alpha = 17;
    body.alphaStep = 5;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ParticleUpdate(&body), 1);
    EXPECT_EQ(body.alpha, 17);
}

// A particle born now with a negative life time fades on its first update, from 200 to 199.
TEST(ParticleUpdate, NegativeLifeTimeFadesFromTheFirstUpdate) {
    for (int32_t lifeTime : {-1, -500}) {
        ParticleBody body{};
        body.bornTick = GetTickCount();
        body.lifeTime = lifeTime;
        body.alpha = 200;
        body.alphaStep = 1;
        EXPECT_EQ(ParticleUpdate(&body), 1);
        EXPECT_EQ(body.alpha, 199) << lifeTime;
    }
}

// Born now with 60000 ms to live, so the first update keeps the alpha.
TEST(ParticleUpdate, YoungParticleDoesNotFade) {
    ParticleBody body{};
    body.bornTick = GetTickCount();
    body.lifeTime = 60000;
    body.alpha = 100;
    body.alphaStep = 3;
    EXPECT_EQ(ParticleUpdate(&body), 1);
    EXPECT_EQ(body.alpha, 100);
}

// The expected values are computed in float, as the update does, so that they match bit for bit.
// Here x = 10 + 3/1.1, not 10 + 3.
TEST(ParticleUpdate, FrictionDividesTheVelocityAndTheMoveUsesTheNewVelocity) {
    ParticleBody body{};
    body.friction = 1.1f;
    body.velocityX = 3.0f;
    body.velocityY = -2.0f;
    body.x = 10.0f;
    body.y = 20.0f;
    EXPECT_EQ(ParticleUpdate(&body), 1);
    const float vx = 3.0f / 1.1f;
    const float vy = -2.0f / 1.1f;
    EXPECT_EQ(Bits(body.velocityX), Bits(vx));
    EXPECT_EQ(Bits(body.velocityY), Bits(vy));
    EXPECT_EQ(Bits(body.x), Bits(10.0f + vx));
    EXPECT_EQ(Bits(body.y), Bits(20.0f + vy));
    // A second update divides again.
    ParticleUpdate(&body);
    EXPECT_EQ(Bits(body.velocityX), Bits(vx / 1.1f));
    EXPECT_EQ(Bits(body.x), Bits((10.0f + vx) + vx / 1.1f));
}

// With friction left at 0, the velocity is unchanged. Four moves of 1.5 and -0.25 give 6 and -1.
TEST(ParticleUpdate, NoFrictionKeepsTheVelocity) {
    ParticleBody body{};
    body.velocityX = 1.5f;
    body.velocityY = -0.25f;
    for (int i = 0; i < 4; ++i) ParticleUpdate(&body);
    EXPECT_EQ(body.velocityX, 1.5f);
    EXPECT_EQ(body.velocityY, -0.25f);
    EXPECT_EQ(body.x, 6.0f);
    EXPECT_EQ(body.y, -1.0f);
}

// An acceleration of 50 adds 0.5 to the velocity, and friction 2 then halves it to 0.25. Likewise
// -25 gives -0.25, then -0.125.
TEST(ParticleUpdate, AccelerationIsInHundredthsAddedBeforeFriction) {
    ParticleBody body{};
    body.accelerationX = 50.0f;
    body.accelerationY = -25.0f;
    body.friction = 2.0f;
    ParticleUpdate(&body);
    EXPECT_EQ(body.velocityX, 0.25f);
    EXPECT_EQ(body.velocityY, -0.125f);
}

TEST(ParticleUpdate, DriftMovesWithTheWindInSinglePrecision) {
    // Wind is shared state that each drift test sets itself. The drift times the wind is added
    // after the velocity move.
    Wind = {1, -1};
    ParticleBody body{};
    body.x = 300.0f;
    body.y = 400.0f;
    body.velocityX = 7.0f;
    body.velocityY = -3.0f;
    body.friction = FrictionSpark;
    body.drift = DriftSmoke;
    ParticleUpdate(&body);
    const float vx = 7.0f / FrictionSpark;
    const float vy = -3.0f / FrictionSpark;
    const float driftX = DriftSmoke * 1.0f;
    const float driftY = DriftSmoke * -1.0f;
    EXPECT_EQ(Bits(body.velocityX), Bits(vx));
    EXPECT_EQ(Bits(body.x), Bits((300.0f + vx) + driftX));
    EXPECT_EQ(Bits(body.y), Bits((400.0f + vy) + driftY));
}

// With no velocity, each update adds 0.5 × (1, -1). Four updates give (2, -2).
TEST(ParticleUpdate, DriftAloneCreepsRightAndUp) {
    Wind = {1, -1};
    ParticleBody body{};
    body.drift = 0.5f;
    for (int i = 0; i < 4; ++i) ParticleUpdate(&body);
    EXPECT_EQ(body.x, 2.0f);
    EXPECT_EQ(body.y, -2.0f);
}

// Spawn calls: counted down first, after the move, and only while the count lasts.
std::vector<std::pair<int32_t, float>> SpawnSeen;

// The recorded count and x are read inside the call, so they show whether the count was already
// lowered and the body already moved.
int32_t RecordSpawn(ParticleBody* body) {
    SpawnSeen.push_back({body->spawnCount, body->x});
    return 123;  // ignored
}

// The first call sees 34 and x = 1, and call i sees 34 - i and x = i + 1. Once the count reaches
// 0, the last 15 updates make no call.
TEST(ParticleUpdate, SpawnIsCalledInEachOfTheFirstUpdatesAfterTheMove) {
    SpawnSeen.clear();
    ParticleBody body{};
    body.velocityX = 1.0f;
    body.spawn = RecordSpawn;
    body.spawnCount = 35;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(ParticleUpdate(&body), 1);
    ASSERT_EQ(SpawnSeen.size(), 35u);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(SpawnSeen[i].first, 34 - i);
        EXPECT_EQ(SpawnSeen[i].second, static_cast<float>(i + 1));
    }
    EXPECT_EQ(body.spawnCount, 0);
}

// A fading update still spawns once, in the same update that takes alpha from 60 to 58.
TEST(ParticleUpdate, FadingParticleStillSpawns) {
    SpawnSeen.clear();
    ParticleBody body = Expired(60, 2);
    body.spawn = RecordSpawn;
    body.spawnCount = 2;
    ParticleUpdate(&body);
    EXPECT_EQ(SpawnSeen.size(), 1u);
    EXPECT_EQ(body.alpha, 58);
}

// When the update returns 0, there is no spawn call and the count stays at 5.
TEST(ParticleUpdate, RemovingUpdateDoesNotSpawn) {
    SpawnSeen.clear();
    ParticleBody body = Expired(0, 2);
    body.spawn = RecordSpawn;
    body.spawnCount = 5;
    EXPECT_EQ(ParticleUpdate(&body), 0);
    EXPECT_TRUE(SpawnSeen.empty());
    EXPECT_EQ(body.spawnCount, 5);
}

}  // namespace
