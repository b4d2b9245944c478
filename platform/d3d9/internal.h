// The software Direct3D 9 device's objects. The D3DX stand-in reaches them
// only through d3d9/device.h.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d9/device.h"
#include "levels.h"

namespace d3d9 {

class Device;
class Texture;

// The largest sides of plain surfaces and back buffers.
constexpr UINT MaxSurfaceSide = 16384;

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

    // The pixels, once every quad queued on the device has been drawn: to
    // read them, and to write them, which also marks the texture whose level
    // this is as changed.
    const PixelStore& Read();
    PixelStore& Write();
    // The pixels as they are, queued quads or not: for the rasteriser.
    PixelStore& RawStore() { return *store_; }
    D3DFORMAT Format() const { return format_; }
    D3DPOOL Pool() const { return pool_; }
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
    // A level's texels once every quad queued so far is drawn: to read them,
    // and to write them, which marks them changed.
    const PixelStore& ReadLevel(UINT level);
    PixelStore& WriteLevel(UINT level);
    // The texels as they are, for readers that need no quad drawn first: the
    // drawing threads, which must not wait for the queue they drain, and the
    // sprite, which reads sizes. Quads never write texels.
    const PixelStore& RawLevel(UINT level) const { return levels_[level]; }
    D3DFORMAT Format() const { return format_; }
    // Rebuilds levels 1 and up from level 0 with a 2 by 2 box filter.
    void GenerateMipLevels();
    // Whether a level is locked: its texels may be half written.
    bool AnyLevelLocked() const { return lockedLevels_ > 0; }
    void LevelLocked(bool locked) { lockedLevels_ += locked ? 1 : -1; }

    // Marks the texels as changed: the tables made from them are made again
    // before the next draw.
    void MarkChanged() { ++version_; }
    // Brings the tables up to date with the texels; std::bad_alloc, the old
    // tables kept and still out of date, when memory runs out. Only while no
    // quad that uses this texture is being drawn.
    void PrepareTables();
    // A level's tables for wrapped or clamped addressing on both axes; null
    // before they are made.
    const LevelTables* Tables(UINT level, bool wrap) const {
        const std::vector<LevelTables>& tables = tables_[wrap ? 1 : 0];
        return level < tables.size() ? &tables[level] : nullptr;
    }

private:
    Device* device_;
    std::vector<Surface*> surfaces_;
    unsigned version_ = 1;
    unsigned tablesVersion_ = 0;
    int lockedLevels_ = 0;
    // What the drawing threads read for every quad, on cache lines of its
    // own: the reference count at the object's start changes with every
    // queued quad on the main thread.
    alignas(64) D3DFORMAT format_;
    std::vector<PixelStore> levels_;
    std::vector<LevelTables> tables_[2];  // clamped, wrapped; per level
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
    uint16_t sharedSetup;  // where the queue keeps its set-up when several bands draw it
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
