// The reference scenes compared with the pictures that Direct3D 9 with D3DX9
// drew of them (tests/data/reference, made by tools/make-reference-pictures
// under Wine). Natively this checks the stand-in; under Wine the real
// libraries, so that a change in Wine shows too. Tolerances are per colour
// channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics_support.h"
#include "reference_pictures.h"
#include "reference_scenes.h"

namespace {

const ReferencePicture* FindReference(const std::string& name) {
    for (int i = 0; i < ReferencePictureCount; ++i)
        if (name == ReferencePictures[i].name) return &ReferencePictures[i];
    return nullptr;
}

// A reference picture's pixels, RGB, decoded by D3DX; empty when it cannot be.
std::vector<uint32_t> Decode(const ReferencePicture& picture, int width, int height) {
    auto info = D3dxEntry<decltype(&D3DXGetImageInfoFromFileInMemory)>(D3DXEntryGetImageInfoFromFileInMemory);
    auto load = D3dxEntry<decltype(&D3DXLoadSurfaceFromFileInMemory)>(D3DXEntryLoadSurfaceFromFileInMemory);
    D3DXIMAGE_INFO image;
    if (FAILED(info(picture.data, static_cast<UINT>(*picture.size), &image)) ||
        image.Width != static_cast<UINT>(width) || image.Height != static_cast<UINT>(height)) {
        return {};
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(GraphicsState.device->CreateOffscreenPlainSurface(image.Width, image.Height, D3DFMT_X8R8G8B8,
                                                                  D3DPOOL_SYSTEMMEM, &surface, nullptr))) {
        return {};
    }
    std::vector<uint32_t> pixels;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(load(surface, nullptr, nullptr, picture.data, static_cast<UINT>(*picture.size), nullptr,
                       D3DX_FILTER_NONE, 0, nullptr)) &&
        SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    static_cast<ptrdiff_t>(y) * locked.Pitch);
            for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xffffffu;
        }
        surface->UnlockRect();
    }
    surface->Release();
    return pixels;
}

// How a drawn picture differs from its reference, per colour channel, over
// the pixels that the quads touch: those that differ from the background in
// either picture.
struct Difference {
    int touched = 0;
    int largest = 0;           // the largest difference of any channel
    double mean[3] = {0, 0, 0};  // red, green, blue
    int over16 = 0;            // pixels with a channel off by more than 16
    int coverage = 0;          // pixels that only one of the two pictures touches
    double LargestMean() const { return std::max({mean[0], mean[1], mean[2]}); }
};

Difference Compare(const std::vector<uint32_t>& drawn, const std::vector<uint32_t>& reference,
                   const std::vector<uint32_t>& background) {
    Difference d;
    long sums[3] = {0, 0, 0};
    for (size_t i = 0; i < drawn.size(); ++i) {
        const bool drawnTouched = drawn[i] != background[i], referenceTouched = reference[i] != background[i];
        if (!drawnTouched && !referenceTouched) continue;
        ++d.touched;
        if (drawnTouched != referenceTouched) ++d.coverage;
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const int delta = std::abs(static_cast<int>((drawn[i] >> shift) & 0xff) -
                                       static_cast<int>((reference[i] >> shift) & 0xff));
            sums[c] += delta;
            largest = std::max(largest, delta);
        }
        d.largest = std::max(d.largest, largest);
        if (largest > 16) ++d.over16;
    }
    for (int c = 0; c < 3; ++c) d.mean[c] = d.touched ? static_cast<double>(sums[c]) / d.touched : 0.0;
    return d;
}

class ReferencePictureTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        GraphicsReset();
        window_ = CreateHostWindow(SceneWidth, SceneHeight);
        ready_ = window_ && GraphicsInit() && GraphicsState.displayMode.Width != 0 &&
                 ScreenOpen(SceneWidth, SceneHeight, 0, window_, DemoScreenFlags) == 1 && images_.Make();
    }
    static void TearDownTestSuite() {
        GraphicsReset();
        DestroyHostWindow(window_);
        window_ = nullptr;
        images_ = SceneImages();
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no display adapter";
    }

    static HWND window_;
    static bool ready_;
    static SceneImages images_;
};

HWND ReferencePictureTest::window_ = nullptr;
bool ReferencePictureTest::ready_ = false;
SceneImages ReferencePictureTest::images_;

TEST_P(ReferencePictureTest, MatchesTheReference) {
    ReferenceScene scene;
    for (const ReferenceScene& candidate : ReferenceScenes())
        if (candidate.name == GetParam()) scene = candidate;
    const int width = scene.area.right - scene.area.left, height = scene.area.bottom - scene.area.top;
    const ReferencePicture* picture = FindReference(scene.name);
    ASSERT_NE(picture, nullptr) << "no reference picture; tools/make-reference-pictures makes them";
    const std::vector<uint32_t> reference = Decode(*picture, width, height);
    ASSERT_EQ(reference.size(), static_cast<size_t>(width) * height) << "the reference picture cannot be read";

    // The background: white behind the probes, the ground behind the rest.
    std::vector<uint32_t> background;
    if (scene.kind == SceneKind::Probe) {
        background.assign(reference.size(), 0xffffffu);
    } else {
        DrawGround(images_);
        background = ReadBackBuffer(scene.area);
    }
    scene.draw(images_);
    const std::vector<uint32_t> drawn = ReadBackBuffer(scene.area);
    const Difference d = Compare(drawn, reference, background);
    std::printf("%-14s touched %6d  largest %3d  mean %.3f %.3f %.3f  over 16: %5d  coverage: %d\n",
                scene.name.c_str(), d.touched, d.largest, d.mean[0], d.mean[1], d.mean[2], d.over16, d.coverage);
    EXPECT_GT(d.touched, 0) << "the scene draws nothing";
    switch (scene.kind) {
        case SceneKind::Probe:
            // Every pixel reads the texel centre it should, and the quads
            // cover exactly the same pixels.
            EXPECT_EQ(d.coverage, 0);
            EXPECT_LE(d.largest, 1);
            break;
        case SceneKind::Look:
        case SceneKind::Explosion:
            // The same textures on both sides, mip levels included: what is
            // left is the rounding of texture coordinates between pixels.
            EXPECT_LE(d.largest, 2);
            EXPECT_LE(d.LargestMean(), 0.05);
            break;
        case SceneKind::Mixture:
            // D3DX's own mip levels, which Windows makes with a box filter
            // and Wine by point sampling, show on the 32 and 16 pixel quads.
            EXPECT_LE(d.over16, 1500);
            break;
    }
}

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const ReferenceScene& scene : ReferenceScenes()) names.push_back(scene.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferencePictureTest, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
