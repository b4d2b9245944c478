// Drawing on the back buffer: the ground's copies, quad geometry, the
// program's blend pairs, the alpha-test fix, images from memory and
// ParticleDraw. Edges are compared as areas, within a pixel.
#include <cmath>
#include <cstdlib>

#include "demo/particle.h"
#include "graphics_support.h"

namespace {

// ARGB texels with full alpha. Dominant builds its result in the same form, so a pixel read back
// from the frame can be compared with these directly.
constexpr uint32_t RedTexel = 0xffff0000u, GreenTexel = 0xff00ff00u, BlueTexel = 0xff0000ffu, WhiteTexel = 0xffffffffu;

// A 64 by 64 image in four 32 by 32 quarters: top-left red, top-right green,
// bottom-right blue, bottom-left white.
std::vector<uint8_t> QuarterPng() {
    // Row y < 32 is the top half and column x < 32 the left half, which gives the four quarters
    // named above.
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[y * 64 + x] = y < 32 ? (x < 32 ? RedTexel : GreenTexel) : (x < 32 ? WhiteTexel : BlueTexel);
    // The last argument false writes the PNG without an alpha channel, as the RGB case of
    // RgbAndRgbaImagesLoadTheirPixels does.
    return MakePng(64, 64, pixels, false);
}

// Checks each of the three channels that Red, Green and Blue pull out against its expected value
// within `tolerance`, tagging any failure with `what`.
void ExpectNear(uint32_t pixel, int r, int g, int b, int tolerance, const char* what) {
    EXPECT_NEAR(Red(pixel), r, tolerance) << what;
    EXPECT_NEAR(Green(pixel), g, tolerance) << what;
    EXPECT_NEAR(Blue(pixel), b, tolerance) << what;
}

// Colour of a pixel, as the nearest of the quarter colours.
uint32_t Dominant(uint32_t pixel) {
    // Each channel is cut at 128 into 0 or 255, so a filtered pixel such as (200, 90, 30) becomes
    // red; one of eight colours results.
    int r = Red(pixel) > 128, g = Green(pixel) > 128, b = Blue(pixel) > 128;
    // The frame's pixels carry no alpha, so 0xff000000 is added here to match the texel constants.
    return 0xff000000u | (r ? 0xff0000u : 0) | (g ? 0xff00u : 0) | (b ? 0xffu : 0);
}

// Adds to the surface fixture an opaque quad draw and a box check that tolerates rasterised edges.
class GraphicsDrawTest : public GraphicsSurfaceTest {
protected:
    // Draws `image` opaquely (blending off) at (x, y) in its own pass.
    void DrawOpaque(QuadImage* image, float x, float y) {
        QuadPassBegin();
        // Source times ONE plus destination times ZERO: the texel replaces what was there, so the
        // drawn area shows plainly against the fill.
        QuadBlendMode(0, D3DBLEND_ONE, D3DBLEND_ZERO);
        QuadImageDraw(image, x, y);
        QuadPassEnd();
    }
    // Each edge may be off by one pixel either way, and the count by half the perimeter plus 2.
    // For a 64 by 64 box that is 4096 pixels within 130.
    void ExpectBox(const Coverage& c, int left, int top, int right, int bottom) {
        EXPECT_NEAR(c.left, left, 1);
        EXPECT_NEAR(c.top, top, 1);
        EXPECT_NEAR(c.right, right, 1);
        EXPECT_NEAR(c.bottom, bottom, 1);
        int area = (right - left) * (bottom - top);
        int perimeter = 2 * ((right - left) + (bottom - top));
        EXPECT_NEAR(c.count, area, perimeter / 2 + 2);
    }
};

// ---------------------------------------------------------------- the ground

TEST_F(GraphicsDrawTest, GroundTilesCoverTheSurfaceWithClippedEdges) {
    // Each tile row and column gets its own colour, so every copy shows.
    std::vector<uint32_t> pixels(256 * 256);
    // Red carries the column and green the row (both below 256), with blue fixed at 0x40, so each
    // pixel of a tile is unique and a misplaced copy shows.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) pixels[y * 256 + x] = 0xff000000u | (x << 16) | (y << 8) | 0x40;
    std::vector<uint8_t> png = MakePng(256, 256, pixels, false);
    BlitImage* ground = BlitImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(BlitImageWidth(ground), 256);
    EXPECT_EQ(BlitImageHeight(ground), 256);
    Fill(0x000000);
    int copies = 0;
    // Stepping by the image's size over 600 by 580 gives x and y of 0, 256 and 512, so 3 by 3 = 9
    // copies. Those at 512 reach past the right and bottom edges and must be clipped.
    for (int y = 0; y < SurfaceHeight; y += BlitImageHeight(ground))
        for (int x = 0; x < SurfaceWidth; x += BlitImageWidth(ground)) {
            BlitImageDraw(ground, x, y);
            ++copies;
        }
    EXPECT_EQ(copies, 9);
    std::vector<uint32_t> frame = Frame();
    int wrong = 0;
    for (int y = 0; y < SurfaceHeight; ++y)
        for (int x = 0; x < SurfaceWidth; ++x)
            wrong += frame[y * SurfaceWidth + x] != ((static_cast<uint32_t>(x % 256) << 16) | ((y % 256) << 8) | 0x40);
    EXPECT_EQ(wrong, 0);
}

TEST_F(GraphicsDrawTest, CornerCopyIs88By68AndTouchesNothingElse) {
    std::vector<uint8_t> png = SolidPng(256, 256, 0xff204060u, false);
    BlitImage* ground = BlitImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(ground, nullptr);
    Fill(0x000000);
    // From (512, 512) only 600 - 512 = 88 columns and 580 - 512 = 68 rows lie inside, 5984 pixels;
    // right and bottom are the surface's own edges.
    BlitImageDraw(ground, 512, 512);
    Coverage c = Measure(Frame(), SurfaceWidth, 0x000000);
    EXPECT_EQ(c.count, 88 * 68);
    EXPECT_EQ(c.left, 512);
    EXPECT_EQ(c.top, 512);
    EXPECT_EQ(c.right, 600);
    EXPECT_EQ(c.bottom, 580);
}

TEST_F(GraphicsDrawTest, CopiesOutsideTheBackBufferTouchNothing) {
    std::vector<uint8_t> png = SolidPng(256, 256, 0xff204060u, false);
    BlitImage* ground = BlitImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(ground, nullptr);
    Fill(0x000000);
    // Two copies start exactly at the right or bottom edge and two far away. Those at (-10, 0),
    // (0, -10) and (-300, -300) start before the surface's corner, and this test requires them to
    // draw nothing at all, not even their overlapping part.
    const int places[][2] = {{600, 0}, {0, 580}, {-10, 0}, {0, -10}, {5000, 5000}, {-300, -300}};
    for (const auto& at : places) BlitImageDraw(ground, at[0], at[1]);
    // A null image is part of the same rule: it draws nothing.
    BlitImageDraw(nullptr, 0, 0);
    EXPECT_EQ(Measure(Frame(), SurfaceWidth, 0x000000).count, 0);
}

// ------------------------------------------------------------ quad geometry

TEST_F(GraphicsDrawTest, UnzoomedQuadCoversItsSizeFromItsTopLeftCorner) {
    std::vector<uint8_t> png = SolidPng(64, 64, WhiteTexel, false);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    Fill(0x000000);
    // The quad spans 10.5 to 74.5 across; under the pixel-centre rule that covers columns from
    // about 11 to 75, which ExpectBox allows within a pixel, and rows 20 to 84.
    DrawOpaque(image, 10.5f, 20.0f);
    ExpectBox(Measure(Frame(), SurfaceWidth, 0x000000), 11, 20, 75, 84);
}

TEST_F(GraphicsDrawTest, HalfZoomTurnedAQuarterPutsTheTextureCornersInPlace) {
    std::vector<uint8_t> png = QuarterPng();
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    Fill(0x000000);
    // Half zoom makes the 64-pixel image cover 32 by 32, and the quarter turn keeps that square
    // inside the box from (100, 50) to (132, 82).
    QuadImageZoom(image, 0.5f, 0.5f);
    QuadImageRotate(image, 3.14159265f / 2);
    DrawOpaque(image, 100.0f, 50.0f);
    ExpectBox(Measure(Frame(), SurfaceWidth, 0x000000), 100, 50, 132, 82);
    // The texture's top-left corner at (132, 50), top-right at (132, 82),
    // bottom-right at (100, 82), bottom-left at (100, 50).
    EXPECT_EQ(Dominant(Pixel(124, 58)), RedTexel);
    EXPECT_EQ(Dominant(Pixel(124, 74)), GreenTexel);
    EXPECT_EQ(Dominant(Pixel(108, 74)), BlueTexel);
    EXPECT_EQ(Dominant(Pixel(108, 58)), WhiteTexel);
}

TEST_F(GraphicsDrawTest, ZoomOneAndQuarterShareTheTopLeftCorner) {
    std::vector<uint8_t> png = SolidPng(64, 64, WhiteTexel, false);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    // Both zooms are drawn at the same point, one after the other on a fresh fill, to show that
    // zoom scales away from the top-left corner and not around the centre.
    const float zooms[] = {1.0f, 0.25f};
    Coverage boxes[2];
    for (int i = 0; i < 2; ++i) {
        Fill(0x000000);
        QuadImageZoom(image, zooms[i], zooms[i]);
        DrawOpaque(image, 200.0f, 100.0f);
        boxes[i] = Measure(Frame(), SurfaceWidth, 0x000000);
    }
    ExpectBox(boxes[0], 200, 100, 264, 164);
    ExpectBox(boxes[1], 200, 100, 216, 116);
    EXPECT_EQ(boxes[0].left, boxes[1].left);
    EXPECT_EQ(boxes[0].top, boxes[1].top);
    // The small one's centre lies 24 pixels left of and above the large one's.
    EXPECT_NEAR((boxes[0].left + boxes[0].right) / 2.0 - (boxes[1].left + boxes[1].right) / 2.0, 24.0, 1.0);
    EXPECT_NEAR((boxes[0].top + boxes[0].bottom) / 2.0 - (boxes[1].top + boxes[1].bottom) / 2.0, 24.0, 1.0);
}

TEST_F(GraphicsDrawTest, NegativeZoomMirrorsToTheLeftOfX) {
    std::vector<uint8_t> png = QuarterPng();
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    Fill(0x000000);
    // A zoom of -1 on x flips the quad about x itself, so it covers 236 to 300. The red quarter,
    // the texture's top-left, now lies just left of x, and green lies at the far left.
    QuadImageZoom(image, -1.0f, 1.0f);
    DrawOpaque(image, 300.0f, 100.0f);
    ExpectBox(Measure(Frame(), SurfaceWidth, 0x000000), 236, 100, 300, 164);
    EXPECT_EQ(Dominant(Pixel(290, 110)), RedTexel) << "the texture's left edge stays at x";
    EXPECT_EQ(Dominant(Pixel(246, 110)), GreenTexel);
}

TEST_F(GraphicsDrawTest, ZoomZeroDrawsNothing) {
    std::vector<uint8_t> png = SolidPng(64, 64, WhiteTexel, false);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    Fill(0x000000);
    // With an x zoom of 0 the quad has no width, so no pixel differs from the fill.
    QuadImageZoom(image, 0.0f, 1.0f);
    DrawOpaque(image, 50.0f, 50.0f);
    EXPECT_EQ(Measure(Frame(), SurfaceWidth, 0x000000).count, 0);
}

// -------------------------------------------------------------- blend pairs

// The demo's three blends over a known destination (100, 150, 200), with a
// texel of (200, 100, 50) and alpha 128 under a texture-factor alpha of 200
// (source alpha 128 * 200 / 255 = 100), and with the alpha 0 that scorch
// marks and fireballs keep and smoke fades to: an opaque grey texel (128)
// under a texture-factor alpha of 0. With the sprite's alpha test on, alpha 0
// would leave the destination as it was; only the smoke blend does that.
struct BlendCase {
    // Used as the case's test name suffix and in failure messages, so it must be a valid
    // identifier.
    const char* name;
    // D3DBLEND values handed to ParticleDraw as the particle's source and destination factors.
    int32_t source, dest;
    uint32_t texel;   // ARGB
    // Whether the PNG is written with an alpha channel; without one the texel's alpha is opaque.
    bool textureAlpha;
    int32_t alpha;    // the particle's, the texture factor's alpha
    int r, g, b;      // expected
};

// The same fixture as GraphicsDrawTest, run once for each BlendCase below.
class GraphicsBlendTest : public GraphicsDrawTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(GraphicsBlendTest, ProgramsPairsOnAKnownDestination) {
    const BlendCase& c = GetParam();
    std::vector<uint8_t> png = SolidPng(64, 64, c.texel, c.textureAlpha);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    // Fill 0x6496c8 is the destination (100, 150, 200) from the comment above BlendCase.
    Fill(0x6496c8);
    ParticleBody body = {};
    body.image = image;
    body.blendSource = c.source;
    body.blendDest = c.dest;
    body.x = 100;
    body.y = 100;
    body.width = 64;
    body.height = 64;
    body.alpha = c.alpha;
    QuadPassBegin();
    ParticleDraw(&body);
    QuadPassEnd();
    // (132, 132) is the centre of the 64-pixel quad drawn at (100, 100), so no edge filtering
    // reaches it.
    ExpectNear(Pixel(132, 132), c.r, c.g, c.b, 1, c.name);
    EXPECT_EQ(Pixel(20, 20), 0x6496c8u) << "outside the quad";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, GraphicsBlendTest,
    ::testing::Values(
        BlendCase{"scorch", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0x80c86432u, true, 200, 78, 59, 39},
        BlendCase{"fire", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, 0x80c86432u, true, 200, 255, 189, 210},
        BlendCase{"smoke", D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA, 0x80c86432u, true, 200, 61, 91, 121},
        BlendCase{"scorch_alpha_0", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xff808080u, false, 0, 50, 75, 100},
        BlendCase{"fire_alpha_0", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, 0xff808080u, false, 0, 164, 214, 255},
        BlendCase{"smoke_alpha_0", D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA, 0xff808080u, false, 0, 100, 150, 200}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------- a texture's writes

// A texture whose texels the test writes through LockRect, drawn with the
// smoke blend (darkens by the texel's alpha) in place of the image's own.
class LockedTextureTest : public GraphicsDrawTest {
protected:
    // The image caught from the PNG supplies the QuadImage record, its transform and 64 by 64
    // size. Its texture is then swapped for a single-level A8R8G8B8 managed texture that the test
    // can lock and write.
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        const std::vector<uint8_t> png = SolidPng(64, 64, 0x00000000u, true);
        image_ = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
        ASSERT_NE(image_, nullptr);
        IDirect3DTexture9* lockable = nullptr;
        ASSERT_EQ(GraphicsDevice()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &lockable, nullptr),
                  D3D_OK);
        // The caught texture is released before the record is pointed at the new one, which the
        // record now holds.
        image_->texture->Release();
        image_->texture = lockable;
    }

    // Sets the alpha of texel rows [from, to) of the locked level; white.
    static void WriteRows(const D3DLOCKED_RECT& locked, int from, int to, uint32_t alpha) {
        for (int y = from; y < to; ++y) {
            // Rows are addressed through Pitch, since a locked row can be wider than 64 * 4 bytes.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            // Alpha in the top byte over white, so only the alpha matters under the smoke blend.
            for (int x = 0; x < 64; ++x) row[x] = alpha << 24 | 0xffffffu;
        }
    }

    void Draw(float x, float y) {
        ParticleBody body = {};
        body.image = image_;
        // Smoke blend with destination alpha read as 255: the result is destination times (1 -
        // texel alpha). Alpha-255 rows turn the pixel black and alpha-0 rows leave the fill.
        body.blendSource = D3DBLEND_INVDESTALPHA;
        body.blendDest = D3DBLEND_INVSRCALPHA;
        body.x = x;
        body.y = y;
        body.width = body.height = 64;
        // A particle alpha of 255 passes the texel's own alpha through the texture factor
        // unchanged.
        body.alpha = 255;
        QuadPassBegin();
        ParticleDraw(&body);
        QuadPassEnd();
    }

    QuadImage* image_ = nullptr;
};

// Drawn while its level is locked, a texture shows what was written before
// the draw; what is written after it, up to UnlockRect, shows in the next
// draw in full: nothing made from half-written texels outlives the lock.
// (What the locked draw makes of texels written after it is left open:
// Wine's device samples them at some moment up to the unlock, on a busy
// machine before or after those writes; the stand-in samples them at the
// draw.)
TEST_F(LockedTextureTest, ADrawWhileLockedAndTheNextAfterTheUnlock) {
    Fill(0x6496c8);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(image_->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Every row is cleared to alpha 0 first, so no texel of the fresh texture is left unwritten.
    WriteRows(locked, 0, 64, 0);
    WriteRows(locked, 0, 32, 255);  // the top half written before the draw
    Draw(100, 100);
    WriteRows(locked, 32, 64, 255);  // the bottom half after it
    ASSERT_EQ(image_->texture->UnlockRect(0), D3D_OK);
    Draw(300, 100);
    // (132, 110) lies in row 10 of the first quad, inside the half written before that draw.
    EXPECT_EQ(Pixel(132, 110), 0x000000u) << "the top half, written before the draw while locked";
    EXPECT_EQ(Pixel(332, 110), 0x000000u) << "the next draw's top half";
    // (332, 150) is row 50 of the second quad, in the half written only after the first draw.
    EXPECT_EQ(Pixel(332, 150), 0x000000u) << "the next draw's bottom half, written before the unlock";
    EXPECT_EQ(Pixel(20, 20), 0x6496c8u) << "outside the quads";
}

// ---------------------------------------------------------- images from memory

TEST_F(GraphicsDrawTest, RgbAndRgbaImagesLoadTheirPixels) {
    for (bool alpha : {false, true}) {
        std::vector<uint32_t> pixels(64 * 64);
        // ORing 0x010101 keeps every channel at least 1, so no pixel is opaque black, the colour
        // the key turns transparent.
        for (int i = 0; i < 64 * 64; ++i) pixels[i] = 0xff000000u | static_cast<uint32_t>(i * 37 % 0xffffff) | 0x010101;
        std::vector<uint8_t> png = MakePng(64, 64, pixels, alpha);
        BlitImage* blit = BlitImageCatch(png.data(), static_cast<int32_t>(png.size()));
        ASSERT_NE(blit, nullptr);
        Fill(0x000000);
        BlitImageDraw(blit, 10, 20);
        std::vector<uint32_t> frame = Frame();
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) wrong += frame[(20 + y) * SurfaceWidth + 10 + x] != (pixels[y * 64 + x] & 0xffffffu);
        EXPECT_EQ(wrong, 0) << (alpha ? "RGBA" : "RGB");
        QuadImage* quad = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(QuadImageWidth(quad), 64);
        EXPECT_EQ(QuadImageHeight(quad), 64);
        // The origin is minus half the natural size, -64 / 2 = -32, and a fresh catch starts at
        // zoom 1 with identity matrices on the shared sprite.
        EXPECT_EQ(quad->transform->origin.x, -32.0f);
        EXPECT_EQ(quad->transform->origin.y, -32.0f);
        EXPECT_EQ(quad->transform->zoomX, 1.0f);
        EXPECT_EQ(quad->transform->sprite, GraphicsState.sprite);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(quad->transform->matrix.m[r][k], r == k ? 1.0f : 0.0f);
                EXPECT_EQ(quad->transform->rotationMatrix.m[r][k], r == k ? 1.0f : 0.0f);
            }
    }
}

TEST_F(GraphicsDrawTest, ColourKeyTurnsOpaqueBlackTransparent) {
    // Left half opaque black, right half opaque white.
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pixels[y * 64 + x] = x < 32 ? 0xff000000u : WhiteTexel;
    std::vector<uint8_t> png = MakePng(64, 64, pixels, false);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    Fill(0x336699);
    QuadPassBegin();
    QuadBlendMode(1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    QuadImageDraw(image, 100.0f, 100.0f);
    QuadPassEnd();
    // (110, 130) is 10 columns into the quad, inside the black half, so the fill 0x336699 must
    // show through.
    EXPECT_EQ(Pixel(110, 130), 0x336699u) << "keyed out";
    ExpectNear(Pixel(150, 130), 255, 255, 255, 2, "kept");
    // In a BlitImage of the back buffer's format the keyed pixels stay black.
    BlitImage* blit = BlitImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(blit, nullptr);
    BlitImageDraw(blit, 300, 300);
    // The same file caught as a BlitImage keeps its black: (310, 330) is 10 columns into that
    // half.
    EXPECT_EQ(Pixel(310, 330), 0x000000u);
}

TEST_F(GraphicsDrawTest, OddSizedImageHasAHalfPixelOriginAndAPowerOfTwoTexture) {
    std::vector<uint8_t> png = SolidPng(33, 20, WhiteTexel, false);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QuadImageWidth(image), 33);
    EXPECT_EQ(QuadImageHeight(image), 20);
    // The origin is half of 33, -16.5, so a centred odd-width image falls on half a pixel.
    EXPECT_EQ(image->transform->origin.x, -16.5f);
    EXPECT_EQ(image->transform->origin.y, -10.0f);
    EXPECT_EQ(image->transform->origin.z, 0.0f);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(QuadImageTexture(image)->GetLevelDesc(0, &desc), S_OK);
    // The texture is rounded up to powers of two: 33 becomes 64 and 20 becomes 32. More than one
    // level means mipmaps were made.
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_GT(QuadImageTexture(image)->GetLevelCount(), 1u);
    QuadImageZoom(image, 2.0f, 2.0f);
    EXPECT_EQ(QuadImageWidth(image), 33) << "zoom keeps the natural size";
}

TEST_F(GraphicsDrawTest, DataThatIsNotAnImageGivesZero) {
    const char text[] = "this is not an image file at all";
    // `sizeof text` includes the terminating zero, so the whole buffer is passed as the file.
    EXPECT_EQ(BlitImageCatch(text, sizeof text), nullptr);
    EXPECT_EQ(QuadImageCatch(text, sizeof text), nullptr);
}

TEST_F(GraphicsDrawTest, TwoCatchesOfOneFileAreIndependent) {
    std::vector<uint8_t> png = SolidPng(64, 64, WhiteTexel, false);
    QuadImage* a = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    QuadImage* b = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each catch gets its own transform, so zooming `a` leaves `b` at its starting zoom of 1.
    EXPECT_NE(a->transform, b->transform);
    QuadImageZoom(a, 0.5f, 0.5f);
    EXPECT_EQ(b->transform->zoomX, 1.0f);
}

// -------------------------------------------------------------- ParticleDraw

class ParticleDrawTest : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        // An ASSERT failing in the base SetUp only returns from that function, so this one stops
        // here rather than build on a surface that isn't there.
        if (IsSkipped() || HasFatalFailure()) return;
        png_ = SolidPng(64, 64, WhiteTexel, false);
        image_ = QuadImageCatch(png_.data(), static_cast<int32_t>(png_.size()));
        ASSERT_NE(image_, nullptr);
        body_.image = image_;
        // By default the particle uses the fire pair, source colour plus destination, with the
        // white image.
        body_.blendSource = D3DBLEND_SRCCOLOR;
        body_.blendDest = D3DBLEND_ONE;
        body_.width = 64;
        body_.height = 64;
    }
    DWORD State(D3DRENDERSTATETYPE state) {
        // Starts at 0 so a failed GetRenderState reads as 0 rather than as garbage.
        DWORD value = 0;
        GraphicsDevice()->GetRenderState(state, &value);
        return value;
    }
    std::vector<uint8_t> png_;
    QuadImage* image_ = nullptr;
    ParticleBody body_ = {};
};

TEST_F(ParticleDrawTest, ImageZeroMakesNoCall) {
    // Sentinel states: if they survive the call, ParticleDraw touched neither the texture factor
    // nor the blend.
    GraphicsDevice()->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678u);
    GraphicsDevice()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    body_.image = nullptr;
    QuadPassBegin();
    EXPECT_EQ(ParticleDraw(&body_), 1);
    EXPECT_EQ(State(D3DRS_TEXTUREFACTOR), 0x12345678u);
    QuadPassEnd();
    // After QuadPassEnd the source blend is still the value set before the pass.
    EXPECT_EQ(State(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_DESTCOLOR));
}

TEST_F(ParticleDrawTest, ZoomComesFromTheWantedSize) {
    // Zoom is wanted size over the natural 64: 32 gives 0.5, and 16 by 48 gives 0.25 by 0.75.
    const int sizes[][2] = {{64, 64}, {32, 32}, {16, 16}, {16, 48}};
    QuadPassBegin();
    for (const auto& size : sizes) {
        body_.width = size[0];
        body_.height = size[1];
        EXPECT_EQ(ParticleDraw(&body_), 1);
        EXPECT_EQ(image_->transform->zoomX, size[0] / 64.0f);
        EXPECT_EQ(image_->transform->zoomY, size[1] / 64.0f);
    }
    QuadPassEnd();
}

TEST_F(ParticleDrawTest, RotationZeroKeepsThePreviousAngle) {
    QuadPassBegin();
    // The rotation is taken as radians: _11 = cos 3 and _12 = sin 3.
    body_.rotation = 3;
    ParticleDraw(&body_);
    const float cos3 = std::cos(3.0f), sin3 = std::sin(3.0f);
    EXPECT_NEAR(image_->transform->rotationMatrix._11, cos3, 1e-6);
    EXPECT_NEAR(image_->transform->rotationMatrix._12, sin3, 1e-6);
    // A rotation of 0 leaves the rotation matrix as it was, while the width of 16 still changes
    // the zoom.
    body_.rotation = 0;
    body_.width = 16;
    ParticleDraw(&body_);
    EXPECT_NEAR(image_->transform->rotationMatrix._11, cos3, 1e-6);
    EXPECT_NEAR(image_->transform->rotationMatrix._21, -sin3, 1e-6);
    // The combined matrix's _11 is the kept cos 3 times the new x zoom, 16 / 64 = 0.25.
    EXPECT_NEAR(image_->transform->matrix._11, cos3 * 0.25f, 1e-6);
    QuadPassEnd();
}

TEST_F(ParticleDrawTest, TextureFactorCarriesOnlyTheAlpha) {
    const int32_t alphas[] = {250, 0, 255, 1};
    QuadPassBegin();
    for (int32_t alpha : alphas) {
        body_.alpha = alpha;
        ParticleDraw(&body_);
        // The texture factor is alpha << 24 with zero colour bytes, so e.g. 250 gives 0xfa000000.
        EXPECT_EQ(State(D3DRS_TEXTUREFACTOR), static_cast<DWORD>(alpha) << 24);
        EXPECT_EQ(State(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
        EXPECT_EQ(State(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
        DWORD arg = 0;
        GraphicsDevice()->GetTextureStageState(0, D3DTSS_ALPHAARG2, &arg);
        EXPECT_EQ(arg, static_cast<DWORD>(D3DTA_TFACTOR));
        // A non-null sentinel, so a GetTexture that wrote nothing would fail the check.
        IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        GraphicsDevice()->GetTexture(0, &bound);
        EXPECT_EQ(bound, nullptr) << "the texture is unset again";
    }
    QuadPassEnd();
}

TEST_F(ParticleDrawTest, EachQuadIsDrawnWithItsOwnBlendFactors) {
    // A fire quad (adds) then a scorch quad with a black image (multiplies
    // by black) over it: the second's factors must not reach the first.
    std::vector<uint8_t> black = SolidPng(64, 64, 0xff010101u, false);
    QuadImage* dark = QuadImageCatch(black.data(), static_cast<int32_t>(black.size()));
    ASSERT_NE(dark, nullptr);
    Fill(0x202020);
    ParticleBody scorch = body_;
    scorch.image = dark;
    scorch.blendSource = D3DBLEND_ZERO;
    scorch.blendDest = D3DBLEND_SRCCOLOR;
    scorch.x = 300;
    body_.x = 100;
    QuadPassBegin();
    ParticleDraw(&body_);
    ParticleDraw(&scorch);
    QuadPassEnd();
    // Fire at (100, 0): white plus the 0x20 fill clamps to 255. (132, 32) is its centre.
    ExpectNear(Pixel(132, 32), 255, 255, 255, 1, "fire adds white");
    // The scorch texel of 1 multiplies the fill by 1/255, which rounds to 0 at (332, 32), the
    // centre of that quad.
    ExpectNear(Pixel(332, 32), 0, 0, 0, 1, "scorch darkens");
}

// Overlapping particles of the demo's three blends, in one pass and then one
// pass each, give the same picture: every quad is drawn in its turn, however
// many a pass holds. Enough of them that a pass holds thousands.
TEST_F(ParticleDrawTest, ManyOverlappingParticlesInOnePassMatchOnePassEach) {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // d is the distance from the texture's centre in units of 32 texels, so alpha falls
            // from about 255 in the middle to 0 at and beyond the rim.
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            const uint32_t a = d >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - d));
            // Red and green are 4x and 4y, at most 252, so colour varies across the quad and a
            // misdrawn quad changes pixels.
            pixels[y * 64 + x] = (a << 24) | (static_cast<uint32_t>(4 * x) << 16) | (static_cast<uint32_t>(4 * y) << 8) | 0x60;
        }
    const std::vector<uint8_t> png = MakePng(64, 64, pixels, true);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    const int32_t blends[][2] = {{D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA},
                                 {D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
                                 {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}};
    const int32_t sizes[] = {16, 32, 64};
    std::vector<ParticleBody> bodies(5000);
    uint32_t seed = 7;
    // A fixed linear congruential sequence, taking bits above the lowest 8; the bodies are built
    // once and both drawings reuse them.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (size_t i = 0; i < bodies.size(); ++i) {
        ParticleBody& body = bodies[i];
        body.image = image;
        // Blends cycle smoke, fire, scorch by index, so neighbouring quads in draw order differ in
        // their factors.
        body.blendSource = blends[i % 3][0];
        body.blendDest = blends[i % 3][1];
        body.width = body.height = sizes[next(3)];
        // Centres range from 150 to 449 across and 150 to 429 down, so the 5000 quads pile up over
        // one another.
        body.x = static_cast<float>(150 + next(300));
        body.y = static_cast<float>(150 + next(280));
        body.rotation = static_cast<int32_t>(next(359));
        body.alpha = static_cast<int32_t>(next(256));
    }

    Fill(0x406080);
    QuadPassBegin();
    for (ParticleBody& body : bodies) ParticleDraw(&body);
    QuadPassEnd();
    const std::vector<uint32_t> together = Frame();

    Fill(0x406080);
    for (ParticleBody& body : bodies) {
        QuadPassBegin();
        ParticleDraw(&body);
        QuadPassEnd();
    }
    const std::vector<uint32_t> apart = Frame();
    ASSERT_EQ(together.size(), apart.size());
    size_t differing = 0;
    for (size_t i = 0; i < together.size(); ++i) differing += together[i] != apart[i];
    EXPECT_EQ(differing, 0u);
    // More than 100000 of the 348000 pixels differ from the fill, so the equal frames are not two
    // untouched fills.
    EXPECT_GT(Measure(together, SurfaceWidth, 0x406080).count, 100000);
}

// Smoke over a texture whose outer four texels are transparent reads the
// same alpha whether the texture wraps or is clamped at its edges, on every
// mip level the sizes 16 to 64 use. Turned quads of every size and opacity
// must then give the same picture both ways.
TEST_F(ParticleDrawTest, SmokeIsTheSameWithWrappedAndClampedAddressing) {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The four outermost texels on each side are fully transparent; inside, alpha follows
            // a fixed pattern over grey.
            const bool margin = x < 4 || y < 4 || x >= 60 || y >= 60;
            const uint32_t a = margin ? 0 : static_cast<uint32_t>((x * 7 + y * 13) % 256);
            pixels[y * 64 + x] = (a << 24) | 0x808080;
        }
    const std::vector<uint8_t> png = MakePng(64, 64, pixels, true);
    QuadImage* image = QuadImageCatch(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    const int32_t sizes[] = {16, 32, 64};
    std::vector<uint32_t> frames[2];
    // Only the U address mode differs between the two runs; the quads and their order are the
    // same.
    const DWORD modes[2] = {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP};
    for (int m = 0; m < 2; ++m) {
        Fill(0x8060a0);
        QuadPassBegin();
        GraphicsDevice()->SetSamplerState(0, D3DSAMP_ADDRESSU, modes[m]);
        // The seed is reset for each run, so both draw identical particles.
        uint32_t seed = 11;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int i = 0; i < 600; ++i) {
            ParticleBody body = {};
            body.image = image;
            body.blendSource = D3DBLEND_INVDESTALPHA;
            body.blendDest = D3DBLEND_INVSRCALPHA;
            body.width = body.height = sizes[next(3)];
            // Whole pixels plus hundredths put quad corners off the pixel grid, where edge
            // sampling comes into play.
            body.x = static_cast<float>(next(560)) + static_cast<float>(next(100)) / 100.0f;
            body.y = static_cast<float>(next(540)) + static_cast<float>(next(100)) / 100.0f;
            body.rotation = static_cast<int32_t>(next(359));
            // Alpha from 1 to 255, never 0, so every quad contributes.
            body.alpha = static_cast<int32_t>(1 + next(255));
            ParticleDraw(&body);
        }
        QuadPassEnd();
        frames[m] = Frame();
    }
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) differing += frames[0][i] != frames[1][i];
    EXPECT_EQ(differing, 0u);
    // More than 50000 pixels differ from the fill, so the smoke really covered the surface in both
    // runs.
    EXPECT_GT(Measure(frames[0], SurfaceWidth, 0x8060a0).count, 50000);
}

}  // namespace
