// Fuzz target: an image file of the fuzzer's bytes through BlitImageCatch and
// QuadImageCatch on an open render surface of the headless host, each image
// drawn once; then straight through the D3DX stand-in's image information,
// texture creation with the image's own size, and a surface load that
// resamples it.
#include <cstddef>
#include <cstdint>

#include "graphics/graphics.h"
#include "graphics_files.h"
#include "testing.h"

namespace {

IDirect3DSurface9* loadTarget = nullptr;

bool StartSurface() {
    HWND window = CreateHostWindow(600, 580);
    if (window == nullptr || GraphicsInit() == 0) return false;
    if (ScreenOpen(600, 580, 0, window, ScreenFlagWindowed | ScreenFlagAlpha | ScreenFlagImmediate) == 0) return false;
    return SUCCEEDED(GraphicsDevice()->CreateOffscreenPlainSurface(48, 40, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                                    &loadTarget, nullptr));
}

template <typename Interface>
void Release(Interface* object) {
    if (object) object->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartSurface();
    if (!started || size > INT32_MAX) return 0;
    const int32_t length = static_cast<int32_t>(size);

    BlitImage* blit = BlitImageCatch(data, length);
    QuadImage* quad = QuadImageCatch(data, length);
    if (blit) BlitImageDraw(blit, 0, 0);
    if (quad) {
        QuadPassBegin();
        QuadImageDraw(quad, 300.0f, 290.0f);
        QuadPassEnd();
    }
    ScreenFlip();
    // Images are never released one by one in the program; here they go
    // after each input, and their records with the heap.
    if (blit) Release(blit->surface);
    if (quad) Release(quad->texture);
    HeapDestroy(GraphicsState.heap);
    GraphicsState.heap = HeapCreate(0, 4096, 0);

    D3DXIMAGE_INFO info;
    D3DXGetImageInfoFromFileInMemory(data, static_cast<UINT>(size), &info);
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(GraphicsDevice(), data, static_cast<UINT>(size),
                                                      D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                      &info, nullptr, &texture))) {
        Release(texture);
    }
    D3DXLoadSurfaceFromFileInMemory(loadTarget, nullptr, nullptr, data, static_cast<UINT>(size), nullptr,
                                    D3DX_DEFAULT, 0, nullptr);
    return 0;
}
