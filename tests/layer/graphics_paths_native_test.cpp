// The software device's ways of drawing the same quads, which must all give
// the same picture bit for bit: its fast span loops (scalar, SSE2, AVX2 and
// AVX-512, each where the processor has it) against its general per-pixel
// path, for the demo's looks and for the states around them that the fast
// loops leave to other paths; and its queue with any number of helper
// threads, with the caller drawing along when it runs far ahead, and with a
// chunk of quads drawn on the calling thread when it cannot be handed over.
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

// Empty where the looks cannot change a pixel, with colours just either
// side of where they start to: transparent and white in the left half,
// transparent and black in the right; near each edge a strip of one faint
// alpha (1, 3, 4 and 15), which only some texture factors make visible and
// which reaches further out than anything stronger; inside, alphas from 1
// up, channels around 11 (whose square rounds to 0) and around 254.
std::vector<uint8_t> RimPicture() {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 30.5, y - 33.5) / 24.0;
            uint32_t p = x < 32 ? 0x00ffffffu : 0x00000000u;
            const bool across = x >= 20 && x < 44, along = y >= 22 && y < 46;
            if (y >= 3 && y < 5 && across) p |= 1u << 24;
            if (y >= 60 && y < 62 && across) p |= 3u << 24;
            if (x >= 2 && x < 4 && along) p |= 4u << 24;
            if (x >= 59 && x < 61 && along) p |= 15u << 24;
            if (d < 1) {
                const uint32_t a = 1 + static_cast<uint32_t>(254 * (1 - d)) * ((x + y) & 1);
                const uint32_t r = 9 + static_cast<uint32_t>((x * 7 + y) % 5), g = 250 + static_cast<uint32_t>(y % 6);
                p = (a << 24) | (r << 16) | (g << 8) | static_cast<uint32_t>(d * 40);
            }
            pixels[y * 64 + x] = p;
        }
    return MakePng(64, 64, pixels, true);
}

// A few small islands on an empty picture: what can change is far from
// convex.
std::vector<uint8_t> IslandPicture() {
    std::vector<uint32_t> pixels(64 * 64, 0x00000000u);
    const int islands[][2] = {{5, 9}, {50, 12}, {30, 30}, {10, 55}, {58, 58}};
    for (const auto& at : islands)
        for (int y = at[1] - 2; y <= at[1] + 2; ++y)
            for (int x = at[0] - 2; x <= at[0] + 2; ++x)
                if (x >= 0 && x < 64 && y >= 0 && y < 64) pixels[y * 64 + x] = 0x80ffffffu - static_cast<uint32_t>(x * 3);
    return MakePng(64, 64, pixels, true);
}

struct Blend {
    int32_t source, dest;
};
const Blend Looks[] = {{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                        {D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
                        {D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA}};

struct PathCase {
    const char* name;
    std::vector<Blend> blends;
    std::vector<int32_t> sizes;  // negative: mirrored
    float spread;                // how far past the surface's edges positions reach
    std::function<void(IDirect3DDevice9*)> states;  // set after the pass begins
    std::vector<uint8_t> (*picture)() = TestPicture;
    uint32_t alphaLimit = 256;   // texture factors' alphas below this
    // Looks whose fast loops must leave pixels out, as bits of the device's
    // counts: 1 the smoke blend, 2 the multiply, 4 the add of the square.
    int leavesOut = 0;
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
            body.alpha = next(6) == 0 ? 0 : static_cast<int32_t>(next(c.alphaLimit));
            ParticleDraw(&body);
        }
        QuadPassEnd();
        return Frame();
    }
};

TEST_P(RasterPathTest, FastLoopsDrawWhatTheGeneralPathDraws) {
    const std::vector<uint8_t> png = GetParam().picture();
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    PlatformRasterPath(true, 0);
    const std::vector<uint32_t> general = Draw(image);
    EXPECT_GT(Measure(general, SurfaceWidth, 0x6a5a40).count, 20000) << "the scene draws too little to tell";
    const char* levels[] = {"scalar", "SSE2", "AVX2", "AVX-512"};
    for (int level = 0; level <= 3; ++level) {
        PlatformRasterPath(false, level);
        PlatformRasterCounting(true);
        const std::vector<uint32_t> fast = Draw(image);
        PlatformRasterCounting(false);
        size_t differing = 0;
        for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != general[i];
        EXPECT_EQ(differing, 0u) << "fast loops up to " << levels[level];
        if (GetParam().leavesOut) {
            const PlatformRasterCounts counts = PlatformRasterCountsRead();
            for (int look = 0; look < 3; ++look) {
                if (!(GetParam().leavesOut & (1 << look))) continue;
                EXPECT_GT(counts.looks[look].skipped + counts.looks[look].quadsUnchanged, 0u)
                    << "look " << look << ", fast loops up to " << levels[level];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterPathTest,
    ::testing::Values(
        PathCase{"looks_over_the_edges", {Looks[0], Looks[1], Looks[2]}, {16, 32, 64}, 60,
                 [](IDirect3DDevice9*) {}},
        PathCase{"mirrored_and_very_large", {Looks[0], Looks[1], Looks[2]}, {-64, -16, 16, 64, 900, 3000}, 300,
                 [](IDirect3DDevice9*) {}},
        PathCase{"other_blends",
                 {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                  {D3DBLEND_ONE, D3DBLEND_ONE}, {D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCALPHA}},
                 {16, 32, 64}, 20, [](IDirect3DDevice9*) {}},
        PathCase{"blending_off_and_subtract", {Looks[0], Looks[1], Looks[2]}, {16, 64}, 20,
                 [](IDirect3DDevice9* device) { device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT); }},
        PathCase{"alpha_test", {Looks[0], Looks[1], Looks[2]}, {16, 32, 64}, 20,
                 [](IDirect3DDevice9* device) {
                     device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
                     device->SetRenderState(D3DRS_ALPHAREF, 100);
                 }},
        PathCase{"point_filter_and_wrap", {Looks[0], Looks[1], Looks[2]}, {16, 32, 64, 200}, 20,
                 [](IDirect3DDevice9* device) {
                     device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                     device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
                     device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
                     device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
                 }},
        PathCase{"wrap_one_axis", {Looks[0], Looks[1], Looks[2]}, {16, 64}, 20,
                 [](IDirect3DDevice9* device) { device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP); }},
        // Pictures whose empty parts the looks leave as they are, so that the
        // fast loops leave out what cannot change; quads wide enough for it,
        // from every mip level.
        PathCase{"white_and_black_rims", {Looks[0], Looks[1], Looks[2]}, {-64, 8, 33, 48, 64, 130, 900}, 300,
                 [](IDirect3DDevice9*) {}, RimPicture, 256, 7},
        PathCase{"faint_factors", {Looks[0], Looks[1], Looks[2]}, {40, 64, 200}, 40, [](IDirect3DDevice9*) {},
                 RimPicture, 9, 7},
        PathCase{"islands", {Looks[0], Looks[1], Looks[2]}, {33, 64, 150, 600}, 100, [](IDirect3DDevice9*) {},
                 IslandPicture, 256, 5},
        PathCase{"rims_wrapped", {Looks[0], Looks[1], Looks[2]}, {40, 64, 200}, 40,
                 [](IDirect3DDevice9* device) {
                     device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
                     device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
                 },
                 RimPicture, 256, 1},
        PathCase{"rims_under_other_blends",
                 {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                  {D3DBLEND_ONE, D3DBLEND_ONE}, {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR}},
                 {40, 64, 200}, 20, [](IDirect3DDevice9*) {}, RimPicture}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// Many quads in one pass: 45,000 of the three looks at every size, which is
// more than the queue lets the caller run ahead of the drawing (32 chunks of
// 1024 quads), so that with no helper the caller must draw along.
class QueueTest : public GraphicsSurfaceTest {
protected:
    void TearDown() override {
        PlatformDrawThreads(-1);
        PlatformAllocationFailAt(0);
        GraphicsSurfaceTest::TearDown();
    }

    // A surface whose queue starts `helpers` helper threads, with the test
    // picture on it.
    void Reopen(int helpers) {
        GraphicsSurfaceTest::TearDown();
        PlatformDrawThreads(helpers);
        GraphicsSurfaceTest::SetUp();
        const std::vector<uint8_t> png = TestPicture();
        image_ = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
        ASSERT_NE(image_, nullptr);
    }

    std::vector<uint32_t> DrawMany() {
        Fill(0x6a5a40);
        QuadPassBegin();
        uint32_t seed = 11;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        const int32_t sizes[] = {4, 16, 64, 200};
        for (int i = 0; i < 45000; ++i) {
            ParticleBody body = {};
            body.image = image_;
            const Blend& blend = Looks[next(3)];
            body.blendSource = blend.source;
            body.blendDest = blend.dest;
            body.width = body.height = sizes[next(4)];
            body.x = static_cast<float>(next(640)) - 20.0f + next(256) / 256.0f;
            body.y = static_cast<float>(next(620)) - 20.0f + next(256) / 256.0f;
            body.rotation = static_cast<int32_t>(next(360));
            body.alpha = static_cast<int32_t>(next(256));
            ParticleDraw(&body);
        }
        QuadPassEnd();
        return Frame();
    }

    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
        return differing;
    }

    QuadImage* image_ = nullptr;
};

TEST_F(QueueTest, AnyNumberOfHelpersDrawsTheSamePicture) {
    Reopen(0);
    const std::vector<uint32_t> alone = DrawMany();
    EXPECT_GT(Measure(alone, SurfaceWidth, 0x6a5a40).count, SurfaceWidth * SurfaceHeight / 2) << "the scene draws too little to tell";
    // The bands follow the drawing threads: 128, 104, 56 and 40 rows here.
    for (int helpers : {1, 2, 5, 7}) {
        Reopen(helpers);
        EXPECT_EQ(Differing(DrawMany(), alone), 0u) << helpers << " helpers";
    }
}

// A recorded pass is drawn on the calling thread with the bands cut for the
// threads asked for: the same picture, a record per chunk of 1024 quads
// and its bands' times, and the present as the one barrier, at the
// end. Turned off, the queue draws with its helpers again.
TEST_F(QueueTest, ARecordedPassDrawsTheSamePictureAndTimesEveryBand) {
    Reopen(-1);
    const std::vector<uint32_t> expected = DrawMany();
    std::vector<PlatformDrawnChunk> records(100);
    const struct {
        int threads, bands;  // SurfaceHeight rows in bands of 128, 80 and 32 rows
    } cuts[] = {{1, 5}, {4, 8}, {16, 19}};
    for (const auto& cut : cuts) {
        PlatformRasterRecord(cut.threads);
        const std::vector<uint32_t> picture = DrawMany();
        const size_t count = PlatformRasterRecordTake(records.data(), records.size());
        PlatformRasterRecord(0);
        EXPECT_EQ(Differing(picture, expected), 0u) << cut.threads << " threads";
        ASSERT_EQ(count, 44u) << cut.threads << " threads";  // 45,000 quads
        double produced = 0;
        for (size_t i = 0; i < count; ++i) {
            const PlatformDrawnChunk& record = records[i];
            EXPECT_EQ(record.barrier, i + 1 == count) << "record " << i;
            ASSERT_EQ(record.bands, cut.bands) << cut.threads << " threads";
            double drawing = 0;
            for (int b = 0; b < record.bands; ++b) drawing += record.bandSeconds[b];
            EXPECT_GT(drawing, 0.0) << "record " << i;
            produced += record.produceSeconds;
        }
        EXPECT_GT(produced, 0.0);
    }
    EXPECT_EQ(Differing(DrawMany(), expected), 0u) << "after recording";
    EXPECT_EQ(PlatformRasterRecordTake(records.data(), records.size()), 0u) << "recorded after it was turned off";
}

// The only allocation points while quads are drawn are the hand-overs of
// chunks to the helpers; whichever fails, that chunk is drawn on the
// calling thread after everything handed over before it.
TEST_F(QueueTest, AChunkThatCannotBeHandedOverIsDrawnByTheCaller) {
    Reopen(-1);
    const std::vector<uint32_t> expected = DrawMany();
    PlatformAllocationFailAt(0);
    DrawMany();
    const unsigned long handOvers = PlatformAllocationCount();
    ASSERT_GT(handOvers, 40u);
    for (unsigned long failing : {1ul, handOvers / 2, handOvers}) {
        PlatformAllocationFailAt(failing);
        EXPECT_EQ(Differing(DrawMany(), expected), 0u) << "hand-over " << failing << " of " << handOvers << " failing";
        EXPECT_GE(PlatformAllocationCount(), failing);
    }
}

}  // namespace
