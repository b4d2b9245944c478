// The stand-in's device and image reader against data that claims more than
// it holds and against allocations that fail: each refuses with an error
// result before allocating what a claim would need, and leaves no object
// behind.
#include <functional>
#include <string>

#include "assets/assets.h"
#include "graphics_support.h"
#include "png_chunks.h"
#include "testing.h"

namespace {

using namespace png_chunks;

// A PNG whose header declares width by height RGBA pixels and whose data is
// an empty zlib stream: 68 bytes whatever it declares.
std::vector<uint8_t> Claiming(uint32_t width, uint32_t height) {
    // The header is the only part that differs between claims, so the reader must refuse on the
    // header's figures alone, since no pixel data could back them.
    return Join({Signature(), Header(width, height), Chunk("IDAT", ZeroStream(0)), Chunk("IEND", {})});
}

// A complete PNG of width by height black RGBA pixels.
std::vector<uint8_t> Complete(uint32_t width, uint32_t height) {
    // Each row is one filter byte plus 4 bytes per pixel, multiplied in size_t. For Complete(8193,
    // 1) that is 1 + 32772 = 32773 zero bytes; for Complete(8192, 2) it is 2 × 32769 = 65538.
    return Join({Signature(), Header(width, height), Chunk("IDAT", ZeroStream(static_cast<size_t>(height) * (1 + 4 * width))),
                 Chunk("IEND", {})});
}

// A named input that both image kinds must reject.
struct Refused {
    const char* name;
    std::vector<uint8_t> data;
};

class ImageLimitsTest : public GraphicsSurfaceTest, public ::testing::WithParamInterface<Refused> {
protected:
    // Failure injection is switched off before the base teardown runs, so a failure point left
    // armed by the test cannot hit the base fixture's cleanup.
    void TearDown() override {
        PlatformAllocationFailAt(0);
        GraphicsSurfaceTest::TearDown();
    }
};

// Only the image record is allocated before the data is refused: no surface,
// texture or decoding buffer.
TEST_P(ImageLimitsTest, RefusedBeforeAnythingIsAllocatedForIt) {
    // PlatformAllocationFailAt(0) comes before each catch, and the count is checked right after. A
    // count of 1 means only the image record was allocated. The decoder's peak must stay under 128
    // KiB even for the 10^12-pixel claim.
    const std::vector<uint8_t>& data = GetParam().data;
    PlatformAllocationFailAt(0);
    EXPECT_EQ(BlitImageCatch(data.data(), static_cast<int32_t>(data.size())), nullptr);
    EXPECT_EQ(PlatformAllocationCount(), 1u);
    PlatformAllocationFailAt(0);
    EXPECT_EQ(QuadImageCatch(data.data(), static_cast<int32_t>(data.size())), nullptr);
    EXPECT_EQ(PlatformAllocationCount(), 1u);
    D3DXIMAGE_INFO info = {};
    // The image-info query refuses the same data with D3DXERR_INVALIDDATA instead of reporting the
    // declared size.
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info),
              D3DXERR_INVALIDDATA);
    EXPECT_LT(PlatformImageDecoderPeakBytes(), 128u * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, ImageLimitsTest,
    ::testing::Values(Refused{"million_squared_in_68_bytes", Claiming(1000000, 1000000)},
                      Refused{"largest_plain_surface_in_68_bytes", Claiming(16384, 16384)},
                      Refused{"largest_texture_in_68_bytes", Claiming(8192, 8192)},
                      Refused{"one_column_wider_than_any_texture", Complete(8193, 1)},
                      Refused{"one_row_taller_than_any_texture", Complete(1, 8193)}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// Exactly 8192 pixels is accepted by both kinds. A height of 2 keeps the data at 65538 zero bytes.
TEST_F(GraphicsSurfaceTest, ImageOfTheLargestTextureSideIsRead) {
    const std::vector<uint8_t> data = Complete(8192, 2);
    BlitImage* blit = BlitImageCatch(data.data(), static_cast<int32_t>(data.size()));
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(BlitImageWidth(blit), 8192);
    QuadImage* quad = QuadImageCatch(data.data(), static_cast<int32_t>(data.size()));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(QuadImageWidth(quad), 8192);
    EXPECT_EQ(QuadImageHeight(quad), 2);
}

// A 45-byte file whose text chunk declares 2^31 - 1 bytes, and the smoke
// picture with 64 KiB of text before its pixels: libpng never holds more
// than its own small buffers.
TEST_F(GraphicsSurfaceTest, TextChunksCostTheDecoderNothing) {
    // The 8-byte signature and 25-byte header chunk give 33 bytes. A 4-byte length of 2^31 - 1,
    // then the chunk type and 4 keyword bytes, bring it to 45. No body follows, so the reader must
    // fail without reserving what the length declares.
    std::vector<uint8_t> bomb = Join({Signature(), Header(64, 64)});
    Put32(bomb, 0x7fffffffu);
    bomb.insert(bomb.end(), {'t', 'E', 'X', 't', 'C', 'o', 'm', 'm'});
    ASSERT_EQ(bomb.size(), 45u);
    EXPECT_EQ(QuadImageCatch(bomb.data(), static_cast<int32_t>(bomb.size())), nullptr);
    EXPECT_LT(PlatformImageDecoderPeakBytes(), 128u * 1024);
    EXPECT_EQ(BlitImageCatch(bomb.data(), static_cast<int32_t>(bomb.size())), nullptr);
    EXPECT_LT(PlatformImageDecoderPeakBytes(), 128u * 1024);

    const std::vector<uint8_t> smoke(SmokePng, SmokePng + SmokePngSize);
    // 8 signature bytes plus a 25-byte header chunk (4 length, 4 type, 13 data, 4 CRC). Inserting
    // at that offset puts the text chunk before the smoke picture's image data.
    const size_t afterHeader = 8 + 25;
    // The keyword and its NUL separator, padded with 'x' to a 65536-byte chunk body.
    std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    text.resize(64 * 1024, 'x');
    std::vector<uint8_t> padded(smoke.begin(), smoke.begin() + afterHeader);
    const std::vector<uint8_t> chunk = Chunk("tEXt", text);
    padded.insert(padded.end(), chunk.begin(), chunk.end());
    padded.insert(padded.end(), smoke.begin() + afterHeader, smoke.end());
    QuadImage* image = QuadImageCatch(padded.data(), static_cast<int32_t>(padded.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QuadImageWidth(image), 64);
    // Decoding succeeds while the peak stays under 128 KiB, so the 64 KiB of text was never held
    // whole.
    EXPECT_LT(PlatformImageDecoderPeakBytes(), 128u * 1024);
}

// Each creation with each of its allocation points failing in turn: an
// out-of-memory result and no object left; past its last point it succeeds.
struct Creation {
    const char* name;
    // Returns the creation's result. Each lambda releases any object it made, so a success leaves
    // the object count unchanged.
    std::function<HRESULT(IDirect3DDevice9* device, HWND window)> create;  // releases what it made
};

// Runs a creation that stores its object in `object`, and releases that.
template <typename Interface, typename Make>
HRESULT Released(Interface*& object, Make make) {
    // The pointer is nulled first, so a creation that fails without writing it leaves nothing to
    // release. Only a succeeded, non-null object is released.
    object = nullptr;
    const HRESULT result = make();
    if (SUCCEEDED(result) && object) object->Release();
    return result;
}

class CreationFaultTest : public GraphicsSurfaceTest, public ::testing::WithParamInterface<Creation> {
protected:
    void TearDown() override {
        PlatformAllocationFailAt(0);
        GraphicsSurfaceTest::TearDown();
    }
};

// Point p makes the p-th allocation fail. If fewer than p allocations happened, nothing failed and
// the creation must succeed, which ends the loop. Otherwise it must return E_OUTOFMEMORY. For a
// creation with three allocations, points 1 to 3 give out-of-memory and point 4 succeeds. The
// object count must match the start at every point, and the loop stops after point 101.
TEST_P(CreationFaultTest, EveryFailingPointGivesOutOfMemoryAndLeavesNoObject) {
    IDirect3DDevice9* device = GraphicsState.device;
    const int objects = PlatformGraphicsObjectCount();
    unsigned long point = 1;
    for (;; ++point) {
        PlatformAllocationFailAt(point);
        const HRESULT result = GetParam().create(device, window_);
        const unsigned long passed = PlatformAllocationCount();
        EXPECT_EQ(PlatformGraphicsObjectCount(), objects) << "point " << point;
        if (passed < point) {
            EXPECT_TRUE(SUCCEEDED(result)) << "point " << point;
            break;
        }
        EXPECT_EQ(result, E_OUTOFMEMORY) << "point " << point;
        if (point > 100) break;
    }
    // Reaching past point 1 shows that failing the first allocation already gave out-of-memory.
    EXPECT_GT(point, 1u) << "the creation passes at least one allocation point";
}

INSTANTIATE_TEST_SUITE_P(
    Objects, CreationFaultTest,
    ::testing::Values(
        Creation{"texture_with_mip_levels",
                 [](IDirect3DDevice9* d, HWND) {
                     IDirect3DTexture9* t = nullptr;
                     return Released(t, [&] {
                         // Levels 0 asks Direct3D 9 for the full mip chain of a 64 by 64 texture,
                         // so several allocations can be hit.
                         return d->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr);
                     });
                 }},
        Creation{"plain_surface",
                 [](IDirect3DDevice9* d, HWND) {
                     IDirect3DSurface9* s = nullptr;
                     return Released(s, [&] {
                         return d->CreateOffscreenPlainSurface(256, 256, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &s,
                                                               nullptr);
                     });
                 }},
        Creation{"device",
                 [](IDirect3DDevice9*, HWND window) {
                     // The present parameters come from the same function the screen uses, pointed
                     // at the test window.
                     D3DPRESENT_PARAMETERS p = ScreenPresentParameters(64, 64, 0, DemoScreenFlags, GraphicsState.displayMode);
                     p.hDeviceWindow = window;
                     IDirect3DDevice9* made = nullptr;
                     return Released(made, [&] {
                         return GraphicsState.direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &made);
                     });
                 }},
        Creation{"sprite",
                 [](IDirect3DDevice9* d, HWND) {
                     ID3DXSprite* s = nullptr;
                     return Released(s, [&] { return D3DXCreateSprite(d, &s); });
                 }},
        Creation{"texture_from_png",
                 [](IDirect3DDevice9* d, HWND) {
                     IDirect3DTexture9* t = nullptr;
                     return Released(t, [&] {
                         return D3DXCreateTextureFromFileInMemoryEx(
                             d, SmokePng, SmokePngSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                             D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000u, nullptr, nullptr, &t);
                     });
                 }},
        Creation{"direct3d",
                 [](IDirect3DDevice9*, HWND) {
                     IDirect3D9* made = nullptr;
                     return Released(made, [&] {
                         // Direct3DCreate9 returns a pointer, not an HRESULT. A null is mapped to
                         // E_OUTOFMEMORY so it fits the same check.
                         made = Direct3DCreate9(D3D_SDK_VERSION);
                         return made ? D3D_OK : E_OUTOFMEMORY;
                     });
                 }}),
    [](const ::testing::TestParamInfo<Creation>& info) { return std::string(info.param.name); });

// An image creation that fails at any of its allocation points keeps no
// surface or texture: none could ever be released.
TEST_F(GraphicsSurfaceTest, FailedImageCreationsKeepNoObject) {
    // The ground picture is used for the blit kind and the smoke picture for the quad kind.
    // Injection is switched off right after each attempt, so the checks and the next iteration run
    // without failures. Passing more than three points shows each kind allocates at least three
    // times.
    for (bool blit : {true, false}) {
        const int objects = PlatformGraphicsObjectCount();
        unsigned long point = 1;
        for (;; ++point) {
            PlatformAllocationFailAt(point);
            void* image = blit ? static_cast<void*>(BlitImageCatch(GroundPng, GroundPngSize))
                               : static_cast<void*>(QuadImageCatch(SmokePng, SmokePngSize));
            const bool passedAll = PlatformAllocationCount() < point;
            PlatformAllocationFailAt(0);
            if (passedAll) {
                ASSERT_NE(image, nullptr);
                break;
            }
            EXPECT_EQ(image, nullptr) << (blit ? "blit" : "quad") << " point " << point;
            EXPECT_EQ(PlatformGraphicsObjectCount(), objects) << (blit ? "blit" : "quad") << " point " << point;
        }
        EXPECT_GT(point, 3u);
    }
}

// Loading a surface decodes into a buffer first; without memory for it the
// surface keeps its pixels.
TEST_F(GraphicsSurfaceTest, SurfaceLoadWithoutMemoryForTheDecodeLeavesTheSurface) {
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(GraphicsState.device->CreateOffscreenPlainSurface(256, 256, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                                                 nullptr),
              D3D_OK);
    // Failing the first allocation of the load, the decoding buffer, returns E_OUTOFMEMORY before
    // the surface is written.
    PlatformAllocationFailAt(1);
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, GroundPng, GroundPngSize, nullptr,
                                              D3DX_DEFAULT, 0xFF000000u, nullptr),
              E_OUTOFMEMORY);
    PlatformAllocationFailAt(0);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The first pixel is still 0xff000000, as the newly created surface had it. The later load
    // with no injected failure succeeds on the same surface.
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.pBits), 0xff000000u) << "still the new surface's black";
    surface->UnlockRect();
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, GroundPng, GroundPngSize, nullptr,
                                              D3DX_DEFAULT, 0xFF000000u, nullptr),
              D3D_OK);
    surface->Release();
}

}  // namespace
