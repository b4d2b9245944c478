// The software device's fast span loops (scalar, SSE2, AVX2 and AVX-512,
// each where the processor has it) against its general per-pixel path: the
// same quads must give the same picture bit for bit, for the demo's looks
// and for the states around them that the fast loops leave to other paths.
#include <cmath>
#include <functional>

#include "demo/particle.h"
#include "graphics_support.h"
#include "testing.h"

namespace {

// A picture with every alpha and colour, transparent at its rim.
std::vector<uint8_t> TestPicture() {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            const uint32_t a = d >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - d)) ^ static_cast<uint32_t>(x & 7);
            pixels[y * 64 + x] = (a << 24) | (static_cast<uint32_t>(4 * x) << 16) |
                                 (static_cast<uint32_t>(255 - 4 * y) << 8) | static_cast<uint32_t>((x * y) & 0xff);
        }
    return MakePng(64, 64, pixels, true);
}

struct Blend {
    int32_t source, dest;
};
const Blend kLooks[] = {{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                        {D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
                        {D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA}};

struct PathCase {
    const char* name;
    std::vector<Blend> blends;
    std::vector<int32_t> sizes;  // negative: mirrored
    float spread;                // how far past the surface's edges positions reach
    std::function<void(IDirect3DDevice9*)> states;  // set after the pass begins
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class RasterPathTest : public GraphicsSurfaceTest, public ::testing::WithParamInterface<PathCase> {
protected:
    void TearDown() override {
        PlatformRasterPath(false, 3);
        GraphicsSurfaceTest::TearDown();
    }

    std::vector<uint32_t> Draw(QuadImage* image) {
        const PathCase& c = GetParam();
        Fill(0x6a5a40);
        QuadPassBegin();
        c.states(GraphicsDevice());
        uint32_t seed = 5;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int i = 0; i < 1200; ++i) {
            ParticleBody body = {};
            body.image = image;
            const Blend& blend = c.blends[next(static_cast<uint32_t>(c.blends.size()))];
            body.blendSource = blend.source;
            body.blendDest = blend.dest;
            body.width = c.sizes[next(static_cast<uint32_t>(c.sizes.size()))];
            body.height = c.sizes[next(static_cast<uint32_t>(c.sizes.size()))];
            const float range = 600 + 2 * c.spread;
            body.x = static_cast<float>(next(static_cast<uint32_t>(range))) - c.spread + next(256) / 256.0f;
            body.y = static_cast<float>(next(static_cast<uint32_t>(range))) - c.spread + next(256) / 256.0f;
            body.rotation = static_cast<int32_t>(next(360));
            body.alpha = next(6) == 0 ? 0 : static_cast<int32_t>(next(256));
            ParticleDraw(&body);
        }
        QuadPassEnd();
        return Frame();
    }
};

TEST_P(RasterPathTest, FastLoopsDrawWhatTheGeneralPathDraws) {
    const std::vector<uint8_t> png = TestPicture();
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    PlatformRasterPath(true, 0);
    const std::vector<uint32_t> general = Draw(image);
    EXPECT_GT(Measure(general, kWidth, 0x6a5a40).count, 20000) << "the scene draws too little to tell";
    const char* levels[] = {"scalar", "SSE2", "AVX2", "AVX-512"};
    for (int level = 0; level <= 3; ++level) {
        PlatformRasterPath(false, level);
        const std::vector<uint32_t> fast = Draw(image);
        size_t differing = 0;
        for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != general[i];
        EXPECT_EQ(differing, 0u) << "fast loops up to " << levels[level];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterPathTest,
    ::testing::Values(
        PathCase{"looks_over_the_edges", {kLooks[0], kLooks[1], kLooks[2]}, {16, 32, 64}, 60,
                 [](IDirect3DDevice9*) {}},
        PathCase{"mirrored_and_very_large", {kLooks[0], kLooks[1], kLooks[2]}, {-64, -16, 16, 64, 900, 3000}, 300,
                 [](IDirect3DDevice9*) {}},
        PathCase{"other_blends",
                 {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                  {D3DBLEND_ONE, D3DBLEND_ONE}, {D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCALPHA}},
                 {16, 32, 64}, 20, [](IDirect3DDevice9*) {}},
        PathCase{"blending_off_and_subtract", {kLooks[0], kLooks[1], kLooks[2]}, {16, 64}, 20,
                 [](IDirect3DDevice9* device) { device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT); }},
        PathCase{"alpha_test", {kLooks[0], kLooks[1], kLooks[2]}, {16, 32, 64}, 20,
                 [](IDirect3DDevice9* device) {
                     device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
                     device->SetRenderState(D3DRS_ALPHAREF, 100);
                 }},
        PathCase{"point_filter_and_wrap", {kLooks[0], kLooks[1], kLooks[2]}, {16, 32, 64, 200}, 20,
                 [](IDirect3DDevice9* device) {
                     device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                     device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
                     device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
                     device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
                 }},
        PathCase{"wrap_one_axis", {kLooks[0], kLooks[1], kLooks[2]}, {16, 64}, 20,
                 [](IDirect3DDevice9* device) { device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP); }}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
