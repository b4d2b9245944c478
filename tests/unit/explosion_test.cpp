/*
 * Checks what Explode and SpawnTrailSmoke put into the particle list from the ParticleTest
 * fixture, by seeding the generator with RandomStart, calling them and walking Particles(). Three
 * tables describe what is expected: RecipeOrder gives the kind of each particle in list order,
 * Draws gives the maxima each kind passes to RandomInt in field order, and LookOf gives each
 * kind's picture, blend, fixed fields and the bounds of its random fields. The range test checks
 * every field against LookOf. The replay test reseeds with the same value and redraws with the
 * Draws maxima, so it passes only if Explode draws exactly these values in exactly this order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "particle_fixture.h"

namespace {

// Copies the float's bits so that constants compare by exact pattern, where one unit in the last
// place counts as a difference.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

enum Kind { Scorch, LargeFireball, SmallFireball, SmokePuff, Spark };

// The kinds in the order Explode makes them.
std::vector<Kind> RecipeOrder() {
    // One scorch, then eleven rounds of five kinds with two smoke puffs each: 1 + 11 * 5 = 56
    // particles, the count the range test asserts.
    std::vector<Kind> kinds{Scorch};
    for (int i = 0; i < 11; ++i)
        for (Kind kind : {LargeFireball, SmallFireball, SmokePuff, SmokePuff, Spark}) kinds.push_back(kind);
    return kinds;
}

// The random maxima each kind draws, in the order of its fields.
std::vector<int32_t> Draws(Kind kind) {
    // The replay test turns these draws into fields by offsets: for example a large fireball's
    // velocity is RandomInt(6) - 3, and a smoke puff's life is RandomInt(2500) + 500.
    switch (kind) {
        case Scorch: return {359};
        case LargeFireball: return {6, 6, 50, 359};
        case SmallFireball: return {12, 12, 50, 359};
        case SmokePuff: return {10, 10, 20, 20, 100, 2500, 359};
        case Spark: return {50, 50, 500, 359};
    }
    // Gives no draws for a value outside the enum, so such a particle would consume nothing in the
    // replay.
    return {};
}

// Random fields come from whole-number draws plus whole offsets, so a fractional value means the
// field was not made that way.
bool Whole(float value) { return value == std::floor(value); }

// What Explode makes of each kind: picture and blend, the bounds of its
// random fields, and the fields it sets to fixed values (bits of floats).
struct Look {
    Kind kind;
    QuadImage** image;
    int32_t blendSource, blendDest;
    bool spread;         // placed around the point rather than on it
    float speed;         // the largest |velocity| on either axis
    uint32_t friction;   // bits
    uint32_t drift;      // bits
    int32_t lifeMin, lifeMax;  // 0 and 0: never fades
    int32_t alphaMin, alphaMax, alphaStep;
    int32_t size;
};

const Look& LookOf(Kind kind) {
    // The spark's friction and the smoke's drift are written as raw bits;
    // ConstantsHaveTheirExactBits ties them to FrictionSpark and DriftSmoke.
    static const Look looks[] = {
        {Scorch, &ScorchImage, 1, 3, false, 0.0f, 0, 0, 0, 0, 0, 0, 0, 64},
        {LargeFireball, &FireImage, 3, 2, false, 3.0f, Bits(FrictionLargeFireball), 0, 150, 200, 0, 0, 0, 64},
        {SmallFireball, &FireImage, 3, 2, false, 6.0f, Bits(FrictionSmallFireball), 0, 100, 150, 0, 0, 0, 32},
        {SmokePuff, &SmokeImage, 8, 6, true, 10.0f, Bits(FrictionSmokePuff), 0x3D4CCCCCu, 500, 3000, 150, 250, 2, 64},
        {Spark, &FireImage, 3, 2, false, 25.0f, 0x3F970A3Eu, 0, 200, 700, 60, 60, 2, 16},
    };
    for (const Look& look : looks)
        if (look.kind == kind) return look;
    // Reached by none of the five kinds, since each has an entry.
    return looks[0];
}

class ExplodeTest : public ParticleTest {};

TEST_F(ExplodeTest, ConstantsHaveTheirExactBits) {
    EXPECT_EQ(Bits(FrictionLargeFireball), 0x3F8CCCCDu);
    EXPECT_EQ(Bits(FrictionSmallFireball), 0x3F933333u);
    EXPECT_EQ(Bits(FrictionSmokePuff), 0x3FA3D70Au);
    EXPECT_EQ(Bits(FrictionSpark), 0x3F970A3Eu);
    EXPECT_EQ(Bits(DriftSmoke), 0x3D4CCCCCu);
    // One unit in the last place away from the nearest float.
    EXPECT_EQ(Bits(FrictionSpark), Bits(1.18f) + 1);
    // DriftSmoke is one unit below the float nearest 0.05, which is why Look stores bits rather
    // than a float literal.
    EXPECT_EQ(Bits(DriftSmoke), Bits(0.05f) - 1);
}

TEST_F(ExplodeTest, FiftySixParticlesInRecipeOrderWithEveryFieldInRange) {
    RandomStart(2024);
    // The tick count read before and after Explode brackets the bornTick of every fading particle.
    const uint32_t before = GetTickCount();
    EXPECT_EQ(Explode(100, 200), 0);
    const uint32_t after = GetTickCount();
    const std::vector<Particle*> particles = Particles();
    const std::vector<Kind> kinds = RecipeOrder();
    ASSERT_EQ(particles.size(), 56u);
    for (size_t i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        const Particle& particle = *particles[i];
        const ParticleBody& b = particle.body;
        EXPECT_EQ(particle.update, ParticleUpdate);
        EXPECT_EQ(particle.draw, ParticleDraw);
        EXPECT_EQ(b.accelerationX, 0.0f);
        EXPECT_EQ(b.accelerationY, 0.0f);
        EXPECT_GE(b.rotation, 0);
        EXPECT_LE(b.rotation, 359);
        EXPECT_TRUE(Whole(b.velocityX) && Whole(b.velocityY));
        const Look& look = LookOf(kinds[i]);
        EXPECT_EQ(b.image, *look.image);
        EXPECT_EQ(b.blendSource, look.blendSource);
        EXPECT_EQ(b.blendDest, look.blendDest);
        if (look.spread) {
            // Smoke puffs start up to 5 pixels off the point, on whole pixels.
            EXPECT_TRUE(b.x >= 95.0f && b.x <= 105.0f && Whole(b.x)) << b.x;
            EXPECT_TRUE(b.y >= 195.0f && b.y <= 205.0f && Whole(b.y)) << b.y;
        } else {
            EXPECT_EQ(b.x, 100.0f);
            EXPECT_EQ(b.y, 200.0f);
        }
        EXPECT_LE(std::fabs(b.velocityX), look.speed);
        EXPECT_LE(std::fabs(b.velocityY), look.speed);
        EXPECT_EQ(Bits(b.friction), look.friction);
        EXPECT_EQ(Bits(b.drift), look.drift);
        if (look.lifeMax == 0) {
            EXPECT_EQ(b.bornTick, 0u);  // never fades: the clock is not read
            EXPECT_EQ(b.lifeTime, 0);
        } else {
            // Unsigned subtraction keeps the check right even if the tick count wraps between the
            // two reads.
            EXPECT_GE(b.bornTick - before, 0u);
            EXPECT_LE(b.bornTick - before, after - before);
            EXPECT_GE(b.lifeTime, look.lifeMin);
            EXPECT_LE(b.lifeTime, look.lifeMax);
        }
        EXPECT_GE(b.alpha, look.alphaMin);
        EXPECT_LE(b.alpha, look.alphaMax);
        EXPECT_EQ(b.alphaStep, look.alphaStep);
        EXPECT_EQ(b.width, look.size);
        EXPECT_EQ(b.height, look.size);
        // Only sparks carry a spawn function, and they carry it with a count of 35.
        EXPECT_EQ(b.spawn, kinds[i] == Spark ? SpawnTrailSmoke : nullptr);
        EXPECT_EQ(b.spawnCount, kinds[i] == Spark ? 35 : 0);
    }
}

// Replaying the generator in the documented draw order gives every random
// field: x, y, velocities, alpha, life time, rotation, per particle in order.
TEST_F(ExplodeTest, RandomDrawsFollowTheFieldOrder) {
    RandomStart(99);
    Explode(250, 40);
    // Reseeding after Explode restarts the same sequence, so d below holds the values Explode
    // drew; one draw out of order would shift every later particle.
    RandomStart(99);
    const std::vector<Particle*> particles = Particles();
    const std::vector<Kind> kinds = RecipeOrder();
    for (size_t i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        std::vector<int32_t> d;
        for (int32_t max : Draws(kinds[i])) d.push_back(RandomInt(max));
        const ParticleBody& b = particles[i]->body;
        switch (kinds[i]) {
            case Scorch: EXPECT_EQ(b.rotation, d[0]); break;
            case LargeFireball:
            case SmallFireball: {
                // A large fireball draws RandomInt(6) and subtracts 3; a small one draws
                // RandomInt(12) and subtracts 6, matching the speeds in LookOf.
                const int32_t speed = kinds[i] == LargeFireball ? 3 : 6;
                EXPECT_EQ(b.velocityX, static_cast<float>(d[0] - speed));
                EXPECT_EQ(b.velocityY, static_cast<float>(d[1] - speed));
                EXPECT_EQ(b.lifeTime, d[2] + (kinds[i] == LargeFireball ? 150 : 100));
                EXPECT_EQ(b.rotation, d[3]);
                break;
            }
            case SmokePuff:
                // RandomInt(10) minus 5 places the puff up to 5 pixels either side of the point
                // (250, 40).
                EXPECT_EQ(b.x, static_cast<float>(250 + d[0] - 5));
                EXPECT_EQ(b.y, static_cast<float>(40 + d[1] - 5));
                EXPECT_EQ(b.velocityX, static_cast<float>(d[2] - 10));
                EXPECT_EQ(b.velocityY, static_cast<float>(d[3] - 10));
                EXPECT_EQ(b.alpha, d[4] + 150);
                EXPECT_EQ(b.lifeTime, d[5] + 500);
                EXPECT_EQ(b.rotation, d[6]);
                break;
            case Spark:
                EXPECT_EQ(b.velocityX, static_cast<float>(d[0] - 25));
                EXPECT_EQ(b.velocityY, static_cast<float>(d[1] - 25));
                EXPECT_EQ(b.lifeTime, d[2] + 200);
                EXPECT_EQ(b.rotation, d[3]);
                break;
        }
    }
}

TEST_F(ExplodeTest, ExplosionsBetweenPassesAppendAfterOlderParticles) {
    RandomStart(5);
    Explode(10, 10);
    // The last element of the first burst must stay at index 55, directly before the second
    // burst's scorch.
    ListElement* lastOfFirst = ParticleList.header->last;
    Explode(590, 600);  // below the visible surface: still all 56
    const std::vector<Particle*> particles = Particles();
    ASSERT_EQ(particles.size(), 112u);
    EXPECT_EQ(ParticleOf(lastOfFirst), particles[55]);
    // The second burst starts with its scorch, which takes y = 600 from the call's argument.
    EXPECT_EQ(particles[56]->body.image, ScorchImage);
    EXPECT_EQ(particles[56]->body.y, 600.0f);
}

// SpawnTrailSmoke on the current spark: two trail smokes right behind it,
// the second first, and the cursor back on the spark.
TEST_F(ExplodeTest, TrailSmokeGoesBehindTheSparkAndTakesItsPosition) {
    Particle* spark = Append(ParticleUpdate, ParticleDraw);
    spark->body.x = 12.5f;
    spark->body.y = -3.25f;
    spark->body.lifeTime = 100000;
    spark->body.bornTick = GetTickCount();
    Particle* follower = Append(ParticleUpdate, ParticleDraw);
    // Puts the list cursor on the spark, as a pass through the list would be while it updates that
    // particle.
    ListReset(ParticleList);
    ListNext(ParticleList);
    ASSERT_EQ(ParticleOf(ParticleList.current), spark);

    RandomStart(8);
    EXPECT_EQ(SpawnTrailSmoke(&spark->body), 0);
    EXPECT_EQ(ParticleOf(ParticleList.current), spark);
    const std::vector<Particle*> particles = Particles();
    // The spark, two trail smokes and the follower; the trails are inserted in front of the
    // follower, the second one made sitting first.
    ASSERT_EQ(particles.size(), 4u);
    EXPECT_EQ(particles[0], spark);
    EXPECT_EQ(particles[3], follower);

    // First made (draws in field order), then second made.
    RandomStart(8);
    // Visits particles[2] before particles[1] because the trail at index 2 was made first and so
    // drew first.
    for (Particle* trail : {particles[2], particles[1]}) {
        // Five draws per trail, in this order; the velocity is RandomInt(4) - 2.
        const int32_t vx = RandomInt(4), vy = RandomInt(4), alpha = RandomInt(100), extra = RandomInt(200);
        const int32_t rotation = RandomInt(359);
        const ParticleBody& t = trail->body;
        EXPECT_EQ(trail->update, ParticleUpdate);
        EXPECT_EQ(trail->draw, ParticleDraw);
        EXPECT_EQ(t.image, SmokeImage);
        EXPECT_EQ(t.blendSource, 8);
        EXPECT_EQ(t.blendDest, 6);
        EXPECT_EQ(t.x, 12.5f);
        EXPECT_EQ(t.y, -3.25f);
        EXPECT_EQ(t.velocityX, static_cast<float>(vx - 2));
        EXPECT_EQ(t.velocityY, static_cast<float>(vy - 2));
        EXPECT_EQ(t.alpha, alpha + 150);
        EXPECT_EQ(t.alphaStep, 1);
        EXPECT_EQ(Bits(t.friction), 0x3F970A3Eu);
        EXPECT_EQ(Bits(t.drift), 0x3D4CCCCCu);
        // The spark's remaining life plus R(200); the spark is a few ms old at most.
        EXPECT_LE(t.lifeTime, 100000 + extra);
        // The lower bound allows up to 1000 ms of age for the spark between its bornTick and the
        // call.
        EXPECT_GE(t.lifeTime, 100000 + extra - 1000);
        EXPECT_EQ(t.rotation, rotation);
        EXPECT_EQ(t.width, 16);
        EXPECT_EQ(t.height, 16);
        EXPECT_EQ(t.spawnCount, 0);
    }
}

}  // namespace
