// The software device's ways of drawing the same quads, which must all give
// the same picture bit for bit: every row of its table of loops that the
// processor runs, and its best choice among them, against its general
// per-pixel path, for the demo's looks and for the states around them that
// the fast loops leave to other paths; its cull steps at the thresholds
// where a look first changes a pixel; the pixels that a quad with corners
// far beyond the surface covers; and its queue with any number of
// helper threads, with the caller drawing along when it runs far ahead, and
// with a chunk of quads drawn on the calling thread when it cannot be handed
// over.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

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

// A small picture of every alpha, with colour where it is transparent.
std::vector<uint8_t> SmallPicture(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t a = static_cast<uint32_t>((x * 53 + y * 97 + x * y * 13) % 256);
            pixels[static_cast<size_t>(y) * width + x] =
                (a << 24) | (static_cast<uint32_t>(40 + 9 * x) << 16) | (static_cast<uint32_t>(200 - 7 * y) << 8) | 0x5a;
        }
    return MakePng(width, height, pixels, true);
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
    uint32_t alphaFloor = 0;     // and from this up
    // Looks whose fast loops must leave pixels out, as bits of the device's
    // counts: 1 the smoke blend, 2 the multiply, 4 the add of the square.
    int leavesOut = 0;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class RasterPathTest : public GraphicsSurfaceTest, public ::testing::WithParamInterface<PathCase> {
protected:
    void TearDown() override {
        PlatformRasterPath(PlatformRasterBest);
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
            body.alpha = next(6) == 0 ? 0 : static_cast<int32_t>(c.alphaFloor + next(c.alphaLimit - c.alphaFloor));
            ParticleDraw(&body);
        }
        QuadPassEnd();
        return Frame();
    }
};

// The paths a test draws with: the device's best choice, then every row of
// the table of loops that this processor runs, alone.
std::vector<int> FastPaths() {
    std::vector<int> paths = {PlatformRasterBest};
    for (int row = 0; row < PlatformRasterLoops(); ++row)
        if (PlatformRasterLoopRuns(row)) paths.push_back(row);
    return paths;
}

std::string PathName(int path) {
    return path == PlatformRasterBest ? std::string("the best loops") : std::string(PlatformRasterLoopName(path));
}

// The look (bit 0 the smoke blend, 1 the multiply, 2 the add of the
// square) of a row of the table, from its name; 0 for the other looks.
int RowLook(int row) {
    const std::string name = PlatformRasterLoopName(row);
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    return has("smoke") ? 1 : has("multiply") ? 2 : has("add-square") ? 4 : 0;
}

TEST_P(RasterPathTest, FastLoopsDrawWhatTheGeneralPathDraws) {
    const std::vector<uint8_t> png = GetParam().picture();
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    PlatformRasterPath(PlatformRasterGeneral);
    const std::vector<uint32_t> general = Draw(image);
    EXPECT_GT(Measure(general, SurfaceWidth, 0x6a5a40).count, 20000) << "the scene draws too little to tell";
    for (int path : FastPaths()) {
        PlatformRasterPath(path);
        PlatformRasterCounting(true);
        const std::vector<uint32_t> fast = Draw(image);
        PlatformRasterCounting(false);
        size_t differing = 0;
        for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != general[i];
        EXPECT_EQ(differing, 0u) << PathName(path);
        // With the best loops every quad of a fast look is culled where its
        // look changes nothing (a row alone culls only the quads it takes).
        const int leavesOut = path == PlatformRasterBest ? GetParam().leavesOut : 0;
        if (!leavesOut) continue;
        const PlatformRasterCounts counts = PlatformRasterCountsRead();
        for (int look = 0; look < 3; ++look) {
            if (!(leavesOut & (1 << look))) continue;
            EXPECT_GT(counts.looks[look].skipped + counts.looks[look].quadsUnchanged, 0u)
                << "look " << look << ", " << PathName(path);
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
        // Levels of every size, with rows of 1 to 100 pixels: the smoke
        // loops' alpha planes hold levels of up to 16 by 16 texels.
        PathCase{"small_levels", {Looks[0], Looks[1], Looks[2]}, {1, 2, 3, 5, 8, 13, 16, 24, 40, 64, 100}, 40,
                 [](IDirect3DDevice9*) {}, [] { return SmallPicture(16, 16); }},
        PathCase{"small_levels_wrapped", {Looks[0], Looks[1], Looks[2]}, {1, 3, 8, 16, 24, 40, 100}, 40,
                 [](IDirect3DDevice9* device) {
                     device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
                     device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
                 },
                 [] { return SmallPicture(16, 8); }},
        PathCase{"one_level_not_square", {Looks[0], Looks[1], Looks[2]}, {2, 7, 16, 33, 70}, 40,
                 [](IDirect3DDevice9* device) { device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE); },
                 [] { return SmallPicture(16, 4); }},
        PathCase{"factors_near_255", {Looks[0], Looks[1], Looks[2]}, {4, 16, 30, 64}, 40, [](IDirect3DDevice9*) {},
                 TestPicture, 256, 246},
        PathCase{"rims_under_other_blends",
                 {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                  {D3DBLEND_ONE, D3DBLEND_ONE}, {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR}},
                 {40, 64, 200}, 20, [](IDirect3DDevice9*) {}, RimPicture}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// Each row of the table, drawing with the general path for every other
// quad, draws quads of its own look and filter, and the general path's
// picture.
class LoopTableTest : public GraphicsSurfaceTest {
protected:
    void TearDown() override {
        PlatformRasterPath(PlatformRasterBest);
        GraphicsSurfaceTest::TearDown();
    }

    // Quads of every look of the fast loops, with bilinear and with point
    // filtering, at several sizes and angles.
    std::vector<uint32_t> DrawEveryLook(QuadImage* image) {
        struct {
            int32_t enable, source, dest;
        } const looks[] = {{0, D3DBLEND_ONE, D3DBLEND_ZERO},
                           {1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                           {1, D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
                           {1, D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA},
                           {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}};
        IDirect3DDevice9* device = GraphicsDevice();
        Fill(0x6a5a40);
        QuadPassBegin();
        int n = 0;
        for (const auto& look : looks) {
            for (DWORD filter : {D3DTEXF_LINEAR, D3DTEXF_POINT}) {
                for (int i = 0; i < 12; ++i, ++n) {
                    const float zoom = 0.25f + 0.3f * static_cast<float>(i % 5);
                    QuadImageZoom(image, zoom, zoom);
                    QuadImageRotate(image, static_cast<float>(37 * n % 360));
                    QuadBlendMode(look.enable, look.source, look.dest);
                    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
                    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
                    device->SetTexture(0, QuadImageTexture(image));
                    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
                    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
                    device->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(40 + 17 * n % 215) << 24);
                    QuadImageDraw(image, static_cast<float>(40 + 97 * n % 520) + 0.3f, static_cast<float>(40 + 61 * n % 500) + 0.6f);
                }
            }
        }
        QuadPassEnd();
        return Frame();
    }
};

TEST_F(LoopTableTest, EachRowDrawsItsLookAsTheGeneralPathDoes) {
    const std::vector<uint8_t> png = TestPicture();
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    PlatformRasterPath(PlatformRasterGeneral);
    PlatformRasterCounting(true);
    const std::vector<uint32_t> general = DrawEveryLook(image);
    PlatformRasterCounting(false);
    EXPECT_GT(PlatformRasterCountsRead().generalQuads, 100u);
    int runs = 0;
    for (int row = 0; row < PlatformRasterLoops(); ++row) {
        if (!PlatformRasterLoopRuns(row)) continue;
        ++runs;
        PlatformRasterPath(row);
        PlatformRasterCounting(true);
        const std::vector<uint32_t> drawn = DrawEveryLook(image);
        PlatformRasterCounting(false);
        const PlatformRasterCounts counts = PlatformRasterCountsRead();
        size_t differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != general[i];
        EXPECT_EQ(differing, 0u) << PlatformRasterLoopName(row);
        EXPECT_GT(counts.loopQuads[row], 0u) << PlatformRasterLoopName(row) << " drew nothing";
        for (int other = 0; other < PlatformRasterLoops(); ++other) {
            if (other == row) continue;
            EXPECT_EQ(counts.loopQuads[other], 0u) << PlatformRasterLoopName(other);
        }
    }
    EXPECT_GT(runs, 10) << "the table runs too few loops here to tell";
}

// The cull steps at their thresholds: where a look's effect on the target
// goes from nothing to one level. Each case is drawn by the general path and
// by the fast loops with their culls, on quads wide enough for every cull to
// act, and the pictures must be the same, pixel for pixel; a texture that
// cannot change the target must be left out, and one a level past it must
// change it.
class CullThresholdTest : public GraphicsSurfaceTest {
protected:
    void TearDown() override {
        PlatformRasterPath(PlatformRasterBest);
        GraphicsSurfaceTest::TearDown();
    }

    struct Drawn {
        std::vector<uint32_t> frame;
        PlatformRasterLook look;
    };

    // Four 96-pixel quads of the picture, two of them turned, with `blend`
    // and the texture factor's alpha `factor`, over `background`; `look`
    // picks the counts (0 smoke, 1 multiply, 2 add of the square).
    Drawn Draw(QuadImage* image, const Blend& blend, uint32_t factor, uint32_t background, int path, int look) {
        PlatformRasterPath(path);
        PlatformRasterCounting(true);
        Fill(background);
        // An unturned particle keeps the angle that the last one left.
        QuadImageRotate(image, 0.0f);
        QuadPassBegin();
        const float places[][3] = {{120, 120, 0}, {380, 140, 0}, {150, 400, 30}, {420, 420, 75}};
        for (const auto& at : places) {
            ParticleBody body = {};
            body.image = image;
            body.blendSource = blend.source;
            body.blendDest = blend.dest;
            body.width = body.height = 96;
            body.x = at[0];
            body.y = at[1];
            body.rotation = static_cast<int32_t>(at[2]);
            body.alpha = static_cast<int32_t>(factor);
            ParticleDraw(&body);
        }
        QuadPassEnd();
        Drawn drawn{Frame(), {}};
        PlatformRasterCounting(false);
        drawn.look = PlatformRasterCountsRead().looks[look];
        return drawn;
    }

    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
        return differing;
    }

    static QuadImage* Picture(const std::function<uint32_t(int x, int y)>& texel) {
        std::vector<uint32_t> pixels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) pixels[static_cast<size_t>(y) * 64 + x] = texel(x, y);
        const std::vector<uint8_t> png = MakePng(64, 64, pixels, true);
        return QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    }
};

// The smoke blend darkens by Mul255(alpha, factor), which first rounds to 1
// at alpha * factor = 128. For every texture factor: an alpha below the
// outline step that the factor picks leaves the quad out whole, and the
// first alpha that darkens is drawn as the general path draws it.
TEST_F(CullThresholdTest, SmokeAtEveryTextureFactor) {
    const Blend smoke = Looks[2];
    for (uint32_t factor = 1; factor <= 255; ++factor) {
        const uint32_t quiet = 127 / factor;  // the largest alpha that darkens nothing
        uint32_t step = 1;                     // 2^k, the outline step: 2^k - 1 <= quiet < 2^(k+1) - 1
        while (step < 128 && 2 * step - 1 <= quiet) step *= 2;
        struct {
            uint32_t alpha;
            bool leftOut;
        } const alphas[] = {{step - 1, true}, {quiet + 1, false}};
        for (const auto& a : alphas) {
            if (a.alpha > 255) continue;
            QuadImage* image = Picture([&](int, int) { return a.alpha << 24 | 0x808080u; });
            ASSERT_NE(image, nullptr);
            const Drawn general = Draw(image, smoke, factor, 0xffffff, PlatformRasterGeneral, 0);
            const Drawn fast = Draw(image, smoke, factor, 0xffffff, PlatformRasterBest, 0);
            EXPECT_EQ(Differing(fast.frame, general.frame), 0u) << "factor " << factor << ", alpha " << a.alpha;
            if (a.leftOut) {
                EXPECT_EQ(fast.look.quads, 0u) << "factor " << factor << ", alpha " << a.alpha << " was drawn";
                EXPECT_GT(fast.look.quadsUnchanged, 0u) << "factor " << factor << ", alpha " << a.alpha;
            } else {
                EXPECT_GT(Measure(general.frame, SurfaceWidth, 0xffffff).count, 4 * 80 * 80)
                    << "factor " << factor << ", alpha " << a.alpha << " darkens nothing";
            }
        }
    }
}

// The multiply leaves the target as it is only under white, and the add of
// the square only under channels of 11 or less. A picture quiet in its left
// half, one level past it in the right (each channel in turn), has its rows
// narrowed and draws what the general path draws; a picture quiet all over
// is left out whole. Every fast loop of the look, and the best choice.
TEST_F(CullThresholdTest, ScorchAndFireAtTheirFirstLevel) {
    struct Case {
        const char* name;
        Blend blend;
        int look;              // in the counts
        uint32_t background;   // where one level shows
        uint32_t quiet;        // a texel that changes nothing
        uint32_t shows[3];     // one level past it, in red, green and blue
    } const cases[] = {
        {"scorch", Looks[0], 1, 0xffffff, 0xffffffffu, {0xfffeffffu, 0xfffffeffu, 0xfffffffeu}},
        {"fire", Looks[1], 2, 0x6a5a40, 0xff0b0b0bu, {0xff0c0b0bu, 0xff0b0c0bu, 0xff0b0b0cu}},
    };
    for (const Case& c : cases) {
        std::vector<int> paths = {PlatformRasterBest};
        for (int row = 0; row < PlatformRasterLoops(); ++row)
            if (PlatformRasterLoopRuns(row) && RowLook(row) == 1 << c.look &&
                std::string(PlatformRasterLoopName(row)).find("point") == std::string::npos)
                paths.push_back(row);
        QuadImage* quietAll = Picture([&](int, int) { return c.quiet; });
        ASSERT_NE(quietAll, nullptr);
        for (int path : paths) {
            const Drawn fast = Draw(quietAll, c.blend, 255, c.background, path, c.look);
            EXPECT_EQ(Differing(fast.frame, Draw(quietAll, c.blend, 255, c.background, PlatformRasterGeneral, c.look).frame), 0u)
                << c.name << ", quiet all over, " << PathName(path);
            EXPECT_EQ(fast.look.quads, 0u) << c.name << ", quiet all over, " << PathName(path);
            EXPECT_GT(fast.look.quadsUnchanged, 0u) << c.name << ", quiet all over, " << PathName(path);
        }
        for (int channel = 0; channel < 3; ++channel) {
            QuadImage* half = Picture([&](int x, int) { return x < 32 ? c.quiet : c.shows[channel]; });
            ASSERT_NE(half, nullptr);
            const Drawn general = Draw(half, c.blend, 255, c.background, PlatformRasterGeneral, c.look);
            EXPECT_GT(Measure(general.frame, SurfaceWidth, c.background).count, 4 * 30 * 80)
                << c.name << ", channel " << channel << " shows nothing";
            for (int path : paths) {
                const Drawn fast = Draw(half, c.blend, 255, c.background, path, c.look);
                EXPECT_EQ(Differing(fast.frame, general.frame), 0u)
                    << c.name << ", channel " << channel << ", " << PathName(path);
                EXPECT_GT(fast.look.skipped, 0u) << c.name << ", channel " << channel << ", " << PathName(path);
            }
        }
    }
}

// A quad far larger than the surface: a strip some fifty pixels wide across
// it, whose corners lie up to two million pixels away, covers exactly the
// pixels whose centres lie inside (the top and left edges inside, the
// bottom and right ones outside). Each row's crossings of the edges are
// worked out here directly, in integers, where the device sets its edges up
// in 64-bit fixed point and walks them from row to row and band to band.
// The transforms put the corners on quarter pixels, exact in single
// precision as the sprite computes them.
struct StripCase {
    const char* name;
    float m11, m12, m21, m22, m41, m42;  // the sprite's transform of a 64 by 64 texture
};

void PrintTo(const StripCase& c, std::ostream* out) { *out << c.name; }

class FarCornersTest : public GraphicsSurfaceTest, public ::testing::WithParamInterface<StripCase> {
protected:
    void TearDown() override {
        PlatformRasterPath(PlatformRasterBest);
        GraphicsSurfaceTest::TearDown();
    }

    // The strip in white on black, drawn with blending off.
    std::vector<uint32_t> Draw(IDirect3DTexture9* texture) {
        const StripCase& c = GetParam();
        IDirect3DDevice9* device = GraphicsDevice();
        ID3DXSprite* sprite = nullptr;
        EXPECT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        if (!sprite) return {};
        Fill(0x000000);
        device->BeginScene();
        sprite->Begin(0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        D3DXMATRIX m = {};
        m._11 = c.m11, m._12 = c.m12, m._21 = c.m21, m._22 = c.m22, m._33 = 1, m._41 = c.m41, m._42 = c.m42, m._44 = 1;
        sprite->SetTransform(&m);
        sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffffu);
        sprite->End();
        device->EndScene();
        sprite->Release();
        return Frame();
    }
};

// ceil(n / d) for d > 0.
int64_t CeilQuotient(int64_t n, int64_t d) { return n / d + (n % d > 0 ? 1 : 0); }

// Whether each pixel's centre lies inside the quad with corners (X, Y) in
// 1/256 pixels: on row j, between the crossings of the edges that span the
// row's centre (from an edge's top end, inclusive, to its bottom end), from
// the leftmost crossing's pixel, inclusive, to the rightmost's.
std::vector<bool> CentresInside(const int64_t X[4], const int64_t Y[4], int width, int height) {
    std::vector<bool> inside(static_cast<size_t>(width) * static_cast<size_t>(height), false);
    for (int j = 0; j < height; ++j) {
        const int64_t centre = 256 * int64_t{j};
        int64_t left = INT64_MAX, right = INT64_MIN;
        for (int k = 0; k < 4; ++k) {
            int64_t xa = X[k], ya = Y[k], xb = X[(k + 1) % 4], yb = Y[(k + 1) % 4];
            if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
            if (!(ya <= centre && centre < yb)) continue;
            // x = xa + (centre - ya) * (xb - xa) / (yb - ya), in pixels rounded up.
            const int64_t pixel = CeilQuotient(xa * (yb - ya) + (centre - ya) * (xb - xa), 256 * (yb - ya));
            left = std::min(left, pixel);
            right = std::max(right, pixel);
        }
        for (int64_t i = std::max<int64_t>(left, 0); i < std::min<int64_t>(right, width); ++i)
            inside[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] = true;
    }
    return inside;
}

TEST_P(FarCornersTest, CoversThePixelsWhoseCentresLieInside) {
    const StripCase& c = GetParam();
    const std::vector<uint8_t> png = MakePng(64, 64, std::vector<uint32_t>(64 * 64, 0xffffffffu), true);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    // The sprite's corners, in its order: the texture's (0, 0), (64, 0),
    // (64, 64) and (0, 64), half a pixel up and left.
    int64_t X[4], Y[4];
    const double u[4] = {0, 64, 64, 0}, v[4] = {0, 0, 64, 64};
    for (int k = 0; k < 4; ++k) {
        const double x = (u[k] * c.m11 + v[k] * c.m21 + c.m41 - 0.5) * 256;
        const double y = (u[k] * c.m12 + v[k] * c.m22 + c.m42 - 0.5) * 256;
        ASSERT_EQ(x, std::floor(x)) << "corner " << k << " is not on a 1/256 pixel";
        ASSERT_EQ(y, std::floor(y)) << "corner " << k << " is not on a 1/256 pixel";
        X[k] = static_cast<int64_t>(x);
        Y[k] = static_cast<int64_t>(y);
    }
    const std::vector<bool> inside = CentresInside(X, Y, SurfaceWidth, SurfaceHeight);
    const size_t expected = static_cast<size_t>(std::count(inside.begin(), inside.end(), true));
    ASSERT_GT(expected, 10000u) << "the strip misses the surface";
    for (int path : {PlatformRasterGeneral, PlatformRasterBest}) {
        PlatformRasterPath(path);
        const std::vector<uint32_t> frame = Draw(QuadImageTexture(image));
        ASSERT_EQ(frame.size(), inside.size());
        size_t wrong = 0, first = frame.size();
        for (size_t p = 0; p < frame.size(); ++p) {
            if (frame[p] != (inside[p] ? 0xffffffu : 0x000000u)) {
                ++wrong;
                first = std::min(first, p);
            }
        }
        EXPECT_EQ(wrong, 0u) << (path == PlatformRasterGeneral ? std::string("the general path") : PathName(path))
                             << "; first at (" << first % SurfaceWidth << ", " << first / SurfaceWidth << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, FarCornersTest,
    ::testing::Values(
        // Corners about a million pixels out, 0.7 pixels down for one across.
        StripCase{"long", 46875.0f, 32812.515625f, -0.6328125f, 0.47265625f, -1000072.25f, -700000.25f},
        // Three pixels down for one across, a million pixels out and down.
        StripCase{"steep", 15625.015625f, 46875.0f, 0.94921875f, -0.3203125f, -333163.25f, -1000000.25f},
        // The long strip mirrored: its corners go round the other way.
        StripCase{"mirrored", 46875.0f, 32812.515625f, 0.6328125f, -0.47265625f, -1000156.25f, -700000.25f}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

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
