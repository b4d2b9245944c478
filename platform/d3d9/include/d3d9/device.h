// What the D3DX stand-in reaches of the software device besides its COM
// interfaces: pixel memory, the counted objects, and the texels and pixels
// of the device's own textures and surfaces (every device, texture and
// surface D3DX is handed is the software device's).
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3d9 {

// Pixel memory: always 32 bits per pixel, A8R8G8B8 or X8R8G8B8 in a DWORD.
struct PixelStore {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;
    uint32_t* Row(UINT y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(UINT y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

// Reference counting shared by every object. Live objects are listed so that
// objects that the system never releases stay reachable to leak checkers.
// The count is a plain one: only the calling thread adds and gives back
// references. The drawing threads read the textures of queued quads but
// never touch their counts; the queue gives its references back on the
// calling thread once the quads are drawn.
class Object {
public:
    Object();
    virtual ~Object();
    ULONG AddRefCount();
    ULONG ReleaseCount();

private:
    ULONG references_ = 1;
};

// The largest sides of the textures the device makes.
constexpr UINT MaxTextureSide = 8192;

bool FormatSupported(D3DFORMAT format);
bool FormatHasAlpha(D3DFORMAT format);

// A texture's level: its texels as they are, for reading (quads never
// write texels), or for writing, once every queued quad is drawn; written
// texels are marked changed.
const PixelStore& TextureLevel(IDirect3DTexture9* texture, UINT level);
PixelStore& WriteTextureLevel(IDirect3DTexture9* texture, UINT level);
// Rebuilds levels 1 and up from level 0 with a 2 by 2 box filter.
void GenerateMipLevels(IDirect3DTexture9* texture);

// A surface's pixels once every queued quad is drawn, to read or to write.
const PixelStore& ReadSurface(IDirect3DSurface9* surface);
PixelStore& WriteSurface(IDirect3DSurface9* surface);

// One corner of a screen-space quad as the sprite hands it over.
struct QuadVertex {
    float x;
    float y;
    float u;  // 0 to 1 across the texture
    float v;
};

// Draws one textured quad (corners in order around it) with the texture of
// stage 0 and the device's states; `diffuse` is the colour of all four
// corners. Only between BeginScene and EndScene.
HRESULT DrawQuad(IDirect3DDevice9* device, const QuadVertex corners[4], D3DCOLOR diffuse);

}  // namespace d3d9
