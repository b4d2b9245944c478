// The software Direct3D 9 device's objects, shared by the D3DX stand-in,
// which fills textures and hands quads to the device directly.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3d9 {

class Device;
class Texture;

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

// Pixel memory: always 32 bits per pixel, A8R8G8B8 or X8R8G8B8 in a DWORD.
struct PixelStore {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;
    uint32_t* Row(UINT y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(UINT y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

// For every bilinear footprint of one level, the alpha of its four texels in
// one word: its top-left texel in bits 0 to 7, the one below in 8 to 15, the
// one right in 16 to 23 and the one below that in 24 to 31, with what clamped
// or wrapped addressing reads beyond the edges. Footprints start at texels
// (-1, -1) to (width - 1, height - 1).
struct AlphaFootprints {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> words;  // (height + 1) rows of (width + 1)
    int Stride() const { return width + 1; }
    const uint32_t* At(int x, int y) const {
        return words.data() + static_cast<ptrdiff_t>(y + 1) * Stride() + (x + 1);
    }
};

// A level's texels with a border of one texel all round, as clamped or
// wrapped addressing reads beyond the edges: texel (x, y), for x from -1 to
// width and y from -1 to height, at (y + 1) * Stride() + (x + 1). The two
// texels side by side of a bilinear footprint lie next to each other, so one
// 64-bit read takes both. Made for levels of MaxPaddedSide or less.
struct PaddedTexels {
    static constexpr int MaxPaddedSide = 512;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels;  // (height + 2) rows of (width + 2)
    int Stride() const { return width + 2; }
};

// Where in a level a quad's pixels can change the target, for one way of
// blending: an outline around every bilinear footprint holding a texel that
// can, in footprint coordinates (a sample's 16.16 texel coordinate less
// FootprintShift, so that footprint (x, y) covers [x, x + 1) times [y, y + 1)
// in texels), bounded along the directions (1, 0), (0, 1), (1, 1) and
// (1, -1). A pixel whose coordinate lies outside samples no such texel.
struct Outline {
    static constexpr int Directions = 4;
    static constexpr int DirectionS[Directions] = {1, 0, 1, 1};
    static constexpr int DirectionT[Directions] = {0, 1, 1, -1};
    bool empty = true;
    int64_t low[Directions] = {}, high[Directions] = {};
    // Takes in footprints x0 to x1 of footprint row y.
    void AddRun(int x0, int x1, int y);
};

// A level's outlines for the blends that can leave pixels as they are.
struct LevelOutlines {
    static constexpr int AlphaSteps = 8;
    // Footprints whose largest alpha is at least 2^k: below that, an alpha
    // scaled by a small enough factor rounds to 0 and darkens nothing.
    Outline alpha[AlphaSteps];
    // Footprints with a texel that is not white: white multiplies by one.
    Outline notWhite;
    // Footprints with a channel above 11: the square of 11 or less rounds to
    // 0 and adds nothing.
    Outline squareShows;
};

// The largest sides the device makes: textures, and plain surfaces and back
// buffers.
constexpr UINT MaxTextureSide = 8192;
constexpr UINT MaxSurfaceSide = 16384;

bool FormatSupported(D3DFORMAT format);
bool FormatHasAlpha(D3DFORMAT format);

class Surface final : public IDirect3DSurface9, public Object {
public:
    // A surface with its own pixels, or a level of a texture (`container`),
    // which then owns the pixels and the reference count.
    Surface(Device* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage, bool lockable,
            IUnknown* container, PixelStore* store);
    ~Surface() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    // The pixels, once every quad queued on the device has been drawn.
    PixelStore& Store();
    // The pixels as they are, queued quads or not: for the rasteriser.
    PixelStore& RawStore() { return *store_; }
    D3DFORMAT Format() const { return format_; }
    D3DPOOL Pool() const { return pool_; }
    Device* OwnerDevice() const { return device_; }
    bool Locked() const { return locked_; }
    // The texture whose level this is, told of every way of writing texels.
    void SetTexture(Texture* texture) { texture_ = texture; }

private:
    Device* device_;
    Texture* texture_ = nullptr;
    D3DFORMAT format_;
    D3DPOOL pool_;
    DWORD usage_;
    bool lockable_;
    bool locked_ = false;
    IUnknown* container_;
    PixelStore own_;
    PixelStore* store_;
};

class Texture final : public IDirect3DTexture9, public Object {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;

    UINT Levels() const { return static_cast<UINT>(levels_.size()); }
    // Writable texels: every quad queued so far is drawn first, and the
    // footprints are made again before the next draw.
    PixelStore& Level(UINT level);
    // The texels as they are, for readers that change nothing: the drawing
    // threads, which must not wait for the queue they drain, and D3DX. Quads
    // never write texels, so what is queued cannot change them.
    const PixelStore& RawLevel(UINT level) const { return levels_[level]; }
    D3DFORMAT Format() const { return format_; }
    // Rebuilds levels 1 and up from level 0 with a 2 by 2 box filter.
    void GenerateMipLevels();

    // Marks the texels as changed.
    void Touch() { ++version_; }
    // Brings the footprints and outlines up to date with the texels. Only
    // while no quad that uses this texture is being drawn.
    void PrepareFootprints();
    // The alpha footprints of a level for wrapped or clamped addressing on
    // both axes; null for a format without alpha and before they are made.
    const AlphaFootprints* Footprints(UINT level, bool wrap) const {
        const std::vector<AlphaFootprints>& planes = footprints_[wrap ? 1 : 0];
        return level < planes.size() ? &planes[level] : nullptr;
    }
    // The padded texels of a level for wrapped or clamped addressing on
    // both axes; null for larger levels and before they are made.
    const PaddedTexels* Padded(UINT level, bool wrap) const {
        const std::vector<PaddedTexels>& planes = padded_[wrap ? 1 : 0];
        return level < planes.size() && !planes[level].texels.empty() ? &planes[level] : nullptr;
    }
    // The outlines of a level for wrapped or clamped addressing on both
    // axes; null before they are made.
    const LevelOutlines* Outlines(UINT level, bool wrap) const {
        const std::vector<LevelOutlines>& planes = outlines_[wrap ? 1 : 0];
        return level < planes.size() ? &planes[level] : nullptr;
    }

private:
    Device* device_;
    std::vector<Surface*> surfaces_;
    unsigned version_ = 1;
    unsigned footprintVersion_ = 0;
    // What the drawing threads read for every quad, on cache lines of its
    // own: the reference count at the object's start changes with every
    // queued quad on the main thread.
    alignas(64) D3DFORMAT format_;
    std::vector<PixelStore> levels_;
    std::vector<AlphaFootprints> footprints_[2];  // clamped, wrapped; per level
    std::vector<LevelOutlines> outlines_[2];      // clamped, wrapped; per level
    std::vector<PaddedTexels> padded_[2];         // clamped, wrapped; per level
};

// One corner of a screen-space quad as the sprite hands it over.
struct QuadVertex {
    float x;
    float y;
    float u;  // 0 to 1 across the texture
    float v;
};

class Direct3D;
class QuadQueue;

// The states that the rasteriser reads, copied from the device's when a quad is
// queued.
struct RasterStates {
    DWORD alphaBlendEnable, srcBlend, destBlend, blendOp, colorWriteEnable;
    DWORD alphaTestEnable, alphaFunc, alphaRef, textureFactor, blendFactor;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    DWORD mipFilter, minFilter, magFilter, addressU, addressV;
};

// A quad waiting to be drawn. The queue holds a reference on its texture.
struct QueuedQuad {
    QuadVertex corners[4];
    D3DCOLOR diffuse;
    Texture* texture;
    float yMin, yMax;
    RasterStates states;
};

class Device final : public IDirect3DDevice9, public Object {
public:
    Device(Direct3D* direct3d, HWND window, const D3DPRESENT_PARAMETERS& parameters);
    ~Device() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                                      const RGNDATA* dirtyRegion) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface9** surface) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9** texture,
                                            HANDLE* sharedHandle) override;
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                            IDirect3DSurface9* dest, const POINT* destPoint) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                          IDirect3DSurface9** surface,
                                                          HANDLE* sharedHandle) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD* value) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD value) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;

    // Draws one textured quad (corners in order around it) with the texture
    // of stage 0 and the current states; `diffuse` is the colour of all four
    // corners. Only between BeginScene and EndScene. Quads are queued and
    // drawn behind the caller (QuadQueue); FlushQuads returns once every
    // queued quad is drawn, before anything reads or writes pixels.
    HRESULT DrawQuad(const QuadVertex corners[4], D3DCOLOR diffuse);
    void FlushQuads();
    bool InScene() const { return inScene_; }

    static constexpr int RenderStates = 256;
    static constexpr int Stages = 8;
    static constexpr int StageStates = 33;
    static constexpr int SamplerStates = 14;

private:
    Direct3D* direct3d_;
    HWND window_;
    D3DPRESENT_PARAMETERS parameters_;
    Surface* backBuffer_;
    bool inScene_ = false;
    DWORD renderStates_[RenderStates];
    DWORD stageStates_[Stages][StageStates];
    DWORD samplerStates_[Stages][SamplerStates];
    IDirect3DBaseTexture9* textures_[Stages];
    QuadQueue* queue_ = nullptr;
    // Set while FlushQuads drains the queue. Draining gives the queue's
    // texture references back, which runs destructors on this thread; should
    // anything there ask for pixels, its flush returns at once instead of
    // draining, from inside QuadQueue::Finish, the queue that Finish drains.
    bool flushing_ = false;
};

class Direct3D final : public IDirect3D9, public Object {
public:
    Direct3D(UINT width, UINT height);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                           D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    D3DDISPLAYMODE mode_;
};

}  // namespace d3d9
