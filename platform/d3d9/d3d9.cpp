// The software Direct3D 9: the Direct3D object, the device, surfaces and
// textures. Pixels live in memory; Present hands the back buffer to the host.
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "queue.h"
#include "d3d9/register.h"
#include "kernel32/faults.h"
#include "kernel32/modules.h"
#include "user32/present.h"
#include "testing.h"

namespace d3d9 {

namespace {

// One mutex guards the registry of live objects below; constructors and destructors of objects on
// any thread take it.
std::mutex& LiveLock() {
    static std::mutex lock;
    return lock;
}

// Allocated once and never destroyed, so objects destroyed after static destructors have run can
// still erase themselves from it.
std::set<Object*>& LiveObjects() {
    static std::set<Object*>* live = new std::set<Object*>();
    return *live;
}

// Accepts only non-empty rectangles lying wholly inside a width by height area: {0,0,4,4} passes
// for a 4x4 surface, while {2,0,2,1} fails because it is empty and {0,0,5,4} fails because it
// overruns.
bool RectInside(const RECT& rect, UINT width, UINT height) {
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           static_cast<UINT>(rect.right) <= width && static_cast<UINT>(rect.bottom) <= height;
}

}  // namespace

// Every graphics object registers itself here, so PlatformGraphicsObjectCount can count those
// still alive.
Object::Object() {
    std::lock_guard<std::mutex> guard(LiveLock());
    LiveObjects().insert(this);
}

Object::~Object() {
    std::lock_guard<std::mutex> guard(LiveLock());
    LiveObjects().erase(this);
}

ULONG Object::AddRefCount() { return ++references_; }

// The count is read before the object may be deleted, so the returned value never touches freed
// memory; the object is deleted when the count reaches zero.
ULONG Object::ReleaseCount() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

// Only the two 32-bit formats are accepted, which is why pitches throughout are width * 4.
bool FormatSupported(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

bool FormatHasAlpha(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8; }

// What D3DX reaches (d3d9/device.h): its textures, surfaces and devices are
// this device's.
const PixelStore& TextureLevel(IDirect3DTexture9* texture, UINT level) {
    return static_cast<Texture*>(texture)->RawLevel(level);
}

// Goes through WriteLevel, so queued quads are drawn first and the texture's sampling tables are
// marked out of date.
PixelStore& WriteTextureLevel(IDirect3DTexture9* texture, UINT level) {
    return static_cast<Texture*>(texture)->WriteLevel(level);
}

void GenerateMipLevels(IDirect3DTexture9* texture) { static_cast<Texture*>(texture)->GenerateMipLevels(); }

const PixelStore& ReadSurface(IDirect3DSurface9* surface) { return static_cast<Surface*>(surface)->Read(); }

PixelStore& WriteSurface(IDirect3DSurface9* surface) { return static_cast<Surface*>(surface)->Write(); }

HRESULT DrawQuad(IDirect3DDevice9* device, const QuadVertex corners[4], D3DCOLOR diffuse) {
    return static_cast<Device*>(device)->DrawQuad(corners, diffuse);
}

// ---------------------------------------------------------------- surfaces

Surface::Surface(Device* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                 bool lockable, IUnknown* container, PixelStore* store)
    : device_(device), format_(format), pool_(pool), usage_(usage), lockable_(lockable), container_(container) {
    // A texture level passes its own store in and the surface only points at it; otherwise the
    // surface allocates its own pixels.
    if (store) {
        store_ = store;
    } else {
        PlatformAllocationPoint();
        // Formats with alpha start fully transparent (0); X8R8G8B8 starts opaque black, its unused
        // top byte set to 0xff.
        own_.pixels.assign(static_cast<size_t>(width) * height, FormatHasAlpha(format) ? 0u : 0xff000000u);
        own_.width = width;
        own_.height = height;
        store_ = &own_;
    }
    // Stand-alone resources keep their device alive, as on Windows.
    if (!container_ && device_) device_->AddRef();
}

Surface::~Surface() {
    // Only stand-alone surfaces took a device reference in the constructor, so only they give one
    // back.
    if (!container_ && device_) device_->Release();
}

HRESULT Surface::QueryInterface(REFIID, void** object) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

// A surface inside a texture or the back buffer has no count of its own: its references are those
// of its container.
ULONG Surface::AddRef() { return container_ ? container_->AddRef() : AddRefCount(); }

ULONG Surface::Release() { return container_ ? container_->Release() : ReleaseCount(); }

HRESULT Surface::GetDevice(IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_;
    device_->AddRef();
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = store_->width;
    desc->Height = store_->height;
    return D3D_OK;
}

const PixelStore& Surface::Read() {
    // Queued quads are drawn before the pixels are handed out, so the caller sees every draw made
    // so far.
    if (device_) device_->FlushQuads();
    return *store_;
}

PixelStore& Surface::Write() {
    // Writing changes texels, so the owning texture, if any, must rebuild its sampling tables
    // before its next draw.
    if (device_) device_->FlushQuads();
    if (texture_) texture_->MarkChanged();
    return *store_;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    // One lock at a time: a second LockRect before UnlockRect fails, as does locking a surface
    // made unlockable.
    if (!locked || !lockable_ || locked_) return D3DERR_INVALIDCALL;
    RECT whole = {0, 0, static_cast<LONG>(store_->width), static_cast<LONG>(store_->height)};
    const RECT& area = rect ? *rect : whole;
    if (!RectInside(area, store_->width, store_->height)) return D3DERR_INVALIDCALL;
    PixelStore& store = Write();
    // Example: an 8x8 surface locked at {2,3,6,5} gives a pitch of 32 bytes and pBits at pixel 2
    // of row 3.
    locked->Pitch = static_cast<INT>(store.width * 4);
    locked->pBits = store.Row(static_cast<UINT>(area.top)) + area.left;
    locked_ = true;
    // The texture learns a level is locked, so DrawQuad draws at once instead of queuing texels
    // that may still change.
    if (texture_) texture_->LevelLocked(true);
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    // A draw while the level was locked made tables from the texels as they
    // were then; they are made again from the texels as the lock left them.
    if (texture_) {
        texture_->LevelLocked(false);
        texture_->MarkChanged();
    }
    return D3D_OK;
}

// ---------------------------------------------------------------- textures

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool)
    : device_(device), format_(format) {
    // Each level halves the one before, rounding down but never below 1: a 5x3 texture with three
    // levels has 5x3, 2x1 and 1x1.
    UINT w = width, h = height;
    // The surfaces made below keep pointers into levels_, so it must not be resized once they
    // exist.
    levels_.resize(levels);
    for (UINT i = 0; i < levels; ++i) {
        PlatformAllocationPoint();
        levels_[i].pixels.assign(static_cast<size_t>(w) * h, FormatHasAlpha(format) ? 0u : 0xff000000u);
        levels_[i].width = w;
        levels_[i].height = h;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // A texture in the default pool can be locked only when it is dynamic.
    bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
    try {
        surfaces_.reserve(levels);
        for (UINT i = 0; i < levels; ++i) {
            PlatformAllocationPoint();
            // The texture is each surface's container, so the surfaces forward their references to
            // it and the texture alone deletes them.
            surfaces_.push_back(new Surface(device, 0, 0, format, pool, usage, lockable, this, &levels_[i]));
            surfaces_.back()->SetTexture(this);
        }
    } catch (const std::bad_alloc&) {
        // The destructor does not run for a texture that was never made.
        for (Surface* surface : surfaces_) delete surface;
        throw;
    }
    // The device reference is taken last, so a constructor that throws leaves the device's count
    // untouched.
    device_->AddRef();
}

Texture::~Texture() {
    // The level surfaces never delete themselves, because their Release forwards to this texture;
    // they go here.
    for (Surface* surface : surfaces_) delete surface;
    device_->Release();
}

HRESULT Texture::QueryInterface(REFIID, void** object) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Texture::AddRef() { return AddRefCount(); }

ULONG Texture::Release() { return ReleaseCount(); }

HRESULT Texture::GetDevice(IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_;
    device_->AddRef();
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= Levels()) return D3DERR_INVALIDCALL;
    return surfaces_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (!surface || level >= Levels()) return D3DERR_INVALIDCALL;
    *surface = surfaces_[level];
    // The surface has no count of its own, so the reference given out is one on this texture.
    AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= Levels()) return D3DERR_INVALIDCALL;
    return surfaces_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= Levels()) return D3DERR_INVALIDCALL;
    return surfaces_[level]->UnlockRect();
}

void Texture::GenerateMipLevels() {
    device_->FlushQuads();
    // Levels are filtered in order, so each level is made from one that has already been filtered:
    // level 2 from the new level 1, and so on.
    for (UINT i = 1; i < Levels(); ++i) BoxFilterLevel(levels_[i - 1], &levels_[i], FormatHasAlpha(format_));
    MarkChanged();
}

const PixelStore& Texture::ReadLevel(UINT level) {
    device_->FlushQuads();
    return levels_[level];
}

PixelStore& Texture::WriteLevel(UINT level) {
    device_->FlushQuads();
    MarkChanged();
    return levels_[level];
}

void Texture::PrepareTables() {
    // Tables are rebuilt only when version_ has moved on since the last build, that is, after a
    // write, lock or mip generation.
    if (tablesVersion_ == version_) return;
    // Made aside and kept only when complete: running out of memory halfway
    // leaves the old tables, still marked out of date.
    std::vector<LevelTables> made[2];
    // Index 0 holds the tables for clamped addressing and index 1 those for wrapped addressing,
    // one table set per level for each.
    for (int wrap = 0; wrap < 2; ++wrap) {
        made[wrap].resize(levels_.size());
        for (size_t i = 0; i < levels_.size(); ++i)
            MakeLevelTables(levels_[i], FormatHasAlpha(format_), wrap != 0, &made[wrap][i]);
    }
    // Swapping hands the old tables to made, which frees them when the function returns.
    tables_[0].swap(made[0]);
    tables_[1].swap(made[1]);
    tablesVersion_ = version_;
}

// ------------------------------------------------------------------ device

namespace {

// The documented defaults of every state the device knows.
void DefaultStates(DWORD* render, DWORD (*stage)[Device::StageStates], DWORD (*sampler)[Device::SamplerStates]) {
    // Every state starts at zero, and only the ones below differ from that.
    std::fill(render, render + Device::RenderStates, 0u);
    render[D3DRS_ZENABLE] = 0;
    render[D3DRS_FILLMODE] = 3;
    render[D3DRS_SHADEMODE] = 2;
    render[D3DRS_ZWRITEENABLE] = 1;
    render[D3DRS_LASTPIXEL] = 1;
    render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    render[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    render[D3DRS_CULLMODE] = D3DCULL_CCW;
    render[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    render[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    render[D3DRS_TEXTUREFACTOR] = 0xffffffffu;
    render[D3DRS_CLIPPING] = 1;
    render[D3DRS_LIGHTING] = 1;
    render[D3DRS_COLORWRITEENABLE] = 0xf;
    render[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    render[D3DRS_BLENDFACTOR] = 0xffffffffu;
    render[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    render[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    render[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    for (int i = 0; i < Device::Stages; ++i) {
        std::fill(stage[i], stage[i] + Device::StageStates, 0u);
        // Only stage 0 is active by default; every other stage starts disabled for both colour and
        // alpha.
        stage[i][D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage[i][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage[i][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stage[i][D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage[i][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[i][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set with its own index by default.
        stage[i][D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(i);
        stage[i][D3DTSS_COLORARG0] = D3DTA_CURRENT;
        stage[i][D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        stage[i][D3DTSS_RESULTARG] = D3DTA_CURRENT;
        std::fill(sampler[i], sampler[i] + Device::SamplerStates, 0u);
        sampler[i][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[i][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[i][D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[i][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[i][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[i][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[i][D3DSAMP_MAXANISOTROPY] = 1;
    }
}

}  // namespace

Device::Device(Direct3D* direct3d, HWND window, const D3DPRESENT_PARAMETERS& parameters)
    : direct3d_(direct3d), window_(window), parameters_(parameters) {
    // The device starts with the default states and no textures bound.
    DefaultStates(renderStates_, stageStates_, samplerStates_);
    std::fill(textures_, textures_ + Stages, nullptr);
    bool lockable = (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    // The back buffer's container is the device itself, so references taken on the back buffer are
    // references on the device.
    backBuffer_ = new Surface(this, parameters.BackBufferWidth, parameters.BackBufferHeight,
                              parameters.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, lockable, this,
                              nullptr);
    try {
        // The queue draws straight into the back buffer's pixels, so the back buffer has to exist
        // before the queue is made.
        queue_ = new QuadQueue(backBuffer_->RawStore(), FormatHasAlpha(parameters.BackBufferFormat));
    } catch (const std::bad_alloc&) {
        delete backBuffer_;  // the creation fails, and leaves nothing behind
        throw;
    }
    // Taken only after everything else has succeeded, so a failed construction leaves the Direct3D
    // object's count as it was.
    direct3d_->AddRef();
}

Device::~Device() {
    // The queue is empty here: its textures would hold the device.
    delete queue_;
    // Texture references are released before the back buffer and the Direct3D object go, in the
    // reverse order of how they were taken.
    for (IDirect3DBaseTexture9*& texture : textures_) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    delete backBuffer_;
    direct3d_->Release();
}

HRESULT Device::QueryInterface(REFIID, void** object) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Device::AddRef() { return AddRefCount(); }

ULONG Device::Release() { return ReleaseCount(); }

HRESULT Device::GetDirect3D(IDirect3D9** direct3d) {
    if (!direct3d) return D3DERR_INVALIDCALL;
    *direct3d = direct3d_;
    direct3d_->AddRef();
    return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND destWindow, const RGNDATA*) {
    // A frame cannot be shown between BeginScene and EndScene.
    if (inScene_) return D3DERR_INVALIDCALL;
    HWND window = destWindow ? destWindow : window_;
    // Read draws any queued quads first, so the host receives the finished frame.
    const PixelStore& store = backBuffer_->Read();
    if (!PlatformPresent(window, store.pixels.data(), static_cast<int>(store.width),
                         static_cast<int>(store.height), static_cast<int>(store.width * 4))) {
        // A host that fails to show the frame is reported as an invalid call.
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Indices below the chain length are accepted: with BackBufferCount 2, both index 0 and index
    // 1 succeed.
    if (swapChain != 0 || index >= std::max(1u, parameters_.BackBufferCount) || type != D3DBACKBUFFER_TYPE_MONO) {
        return D3DERR_INVALIDCALL;
    }
    // Every back buffer of the chain is the same memory: the device never
    // shows an older frame.
    *surface = backBuffer_;
    // The back buffer's references are the device's, so the reference is taken on the device.
    AddRef();
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* sharedHandle) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (sharedHandle || width == 0 || height == 0 || width > MaxTextureSide || height > MaxTextureSide)
        return D3DERR_INVALIDCALL;
    if (!FormatSupported(format)) return D3DERR_INVALIDCALL;
    // Counts the levels of a full chain: 256x64 halves through 128x32 down to 1x1 in eight steps,
    // so full is 9.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
    // Zero, or more levels than the chain can hold, means the whole chain: levels 0 or 12 for
    // 256x64 both give 9.
    if (levels == 0 || levels > full) levels = full;
    // Every level's pixels are allocated here; memory that runs out is an
    // error result, never an exception.
    Texture* created = nullptr;
    try {
        created = new Texture(this, width, height, levels, usage, format, pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                              const POINT* destPoint) {
    if (!source || !dest) return D3DERR_INVALIDCALL;
    Surface* from = static_cast<Surface*>(source);
    Surface* to = static_cast<Surface*>(dest);
    // Only uploads from system memory to the default pool are accepted, with matching formats and
    // neither surface locked.
    if (from->Pool() != D3DPOOL_SYSTEMMEM || to->Pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (from->Format() != to->Format() || from->Locked() || to->Locked()) return D3DERR_INVALIDCALL;
    const PixelStore& src = from->Read();
    PixelStore& dst = to->Write();
    RECT area = {0, 0, static_cast<LONG>(src.width), static_cast<LONG>(src.height)};
    if (sourceRect) area = *sourceRect;
    if (!RectInside(area, src.width, src.height)) return D3DERR_INVALIDCALL;
    // Without a destination point the copy lands at the same place it came from.
    POINT at = destPoint ? *destPoint : POINT{area.left, area.top};
    // Example: source {2,2,6,4} with destination point {10,0} gives target {10,0,14,2}, two rows
    // of 16 bytes each.
    RECT target = {at.x, at.y, at.x + (area.right - area.left), at.y + (area.bottom - area.top)};
    if (!RectInside(target, dst.width, dst.height)) return D3DERR_INVALIDCALL;
    size_t bytes = static_cast<size_t>(area.right - area.left) * 4;
    for (LONG row = 0; row < area.bottom - area.top; ++row) {
        std::memcpy(dst.Row(static_cast<UINT>(target.top + row)) + target.left,
                    src.Row(static_cast<UINT>(area.top + row)) + area.left, bytes);
    }
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE* sharedHandle) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (sharedHandle || width == 0 || height == 0 || width > MaxSurfaceSide || height > MaxSurfaceSide)
        return D3DERR_INVALIDCALL;
    // Plain surfaces may not be managed; they are always lockable and carry no container, so each
    // one holds a reference on the device.
    if (!FormatSupported(format) || pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    Surface* created = nullptr;
    try {
        created = new Surface(this, width, height, format, pool, 0, true, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *surface = created;
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    // EndScene with no scene open fails; otherwise every quad queued in the scene is drawn before
    // it ends.
    if (!inScene_) return D3DERR_INVALIDCALL;
    FlushQuads();
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
    // Only the colour target is cleared; depth and stencil values, and their flags, are ignored.
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    // Write draws any queued quads first, so quads made before the Clear end up beneath it.
    PixelStore& store = backBuffer_->Write();
    // X8R8G8B8 keeps its unused top byte opaque, matching how the surfaces were first filled.
    if (!FormatHasAlpha(parameters_.BackBufferFormat)) color |= 0xff000000u;
    D3DRECT whole = {0, 0, static_cast<LONG>(store.width), static_cast<LONG>(store.height)};
    // No rectangles, or a null list, means the whole back buffer.
    if (count == 0 || !rects) {
        rects = &whole;
        count = 1;
    }
    for (DWORD i = 0; i < count; ++i) {
        // Rectangles are clipped to the buffer: {-5,2,3,4} on an 8x8 buffer fills columns 0 to 2
        // of rows 2 and 3.
        LONG x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
        LONG x2 = std::min<LONG>(rects[i].x2, whole.x2), y2 = std::min<LONG>(rects[i].y2, whole.y2);
        // When clipping leaves x2 at or before x1, std::max makes the span empty rather than
        // negative.
        for (LONG y = y1; y < y2; ++y) std::fill(store.Row(y) + x1, store.Row(y) + std::max(x1, x2), color);
    }
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // Any value is stored for an in-range state, but only the states DrawQuad copies affect
    // drawing.
    if (state < 0 || state >= RenderStates) return D3DERR_INVALIDCALL;
    renderStates_[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state < 0 || state >= RenderStates) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (!texture || stage >= Stages) return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= Stages) return D3DERR_INVALIDCALL;
    // Taking the new reference before dropping the old one means that binding the same texture
    // again cannot free it.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= Stages || type < 0 || type >= StageStates) return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= Stages || type < 0 || type >= StageStates) return D3DERR_INVALIDCALL;
    stageStates_[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (!value || sampler >= Stages || type < 0 || type >= SamplerStates) return D3DERR_INVALIDCALL;
    *value = samplerStates_[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= Stages || type < 0 || type >= SamplerStates) return D3DERR_INVALIDCALL;
    samplerStates_[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::DrawQuad(const QuadVertex corners[4], D3DCOLOR diffuse) {
    // Quads are accepted only inside a scene.
    if (!inScene_) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9* bound = textures_[0];
    // Only a 2D texture bound to stage 0 is sampled; any other kind of texture, or none, draws the
    // quad untextured.
    Texture* texture = bound && bound->GetType() == D3DRTYPE_TEXTURE ? static_cast<Texture*>(bound) : nullptr;
    if (texture) {
        try {
            // Tables are brought up to date now, so the queue samples texels as they are when the
            // quad is submitted.
            texture->PrepareTables();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;  // this quad is not drawn
        }
    }
    const DWORD* rs = renderStates_;
    const DWORD* stage = stageStates_[0];
    const DWORD* sampler = samplerStates_[0];
    // The queued quad holds its own reference on the texture until the queue has drawn it.
    if (texture) texture->AddRef();
    // Giving references back may end the last one on this device: it stays
    // until the queue is done with it.
    AddRefCount();
    const bool queued = queue_->Add([&](QueuedQuad& quad) {
        for (int k = 0; k < 4; ++k) quad.corners[k] = corners[k];
        quad.diffuse = diffuse;
        quad.texture = texture;
        quad.yMin = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        quad.yMax = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        // States are copied into the quad when it is queued, so changing them afterwards cannot
        // alter a quad still waiting to be drawn.
        quad.states = {rs[D3DRS_ALPHABLENDENABLE], rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], rs[D3DRS_BLENDOP],
                       rs[D3DRS_COLORWRITEENABLE], rs[D3DRS_ALPHATESTENABLE], rs[D3DRS_ALPHAFUNC],
                       rs[D3DRS_ALPHAREF], rs[D3DRS_TEXTUREFACTOR], rs[D3DRS_BLENDFACTOR], stage[D3DTSS_COLOROP],
                       stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], stage[D3DTSS_ALPHAOP],
                       stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], sampler[D3DSAMP_MIPFILTER],
                       sampler[D3DSAMP_MINFILTER], sampler[D3DSAMP_MAGFILTER], sampler[D3DSAMP_ADDRESSU],
                       sampler[D3DSAMP_ADDRESSV]};
    });
    if (!queued && texture) texture->Release();  // still bound, so not the last reference
    // A locked level's texels may change before the quad would be drawn:
    // it is drawn now, with the texels as they are.
    if (queued && texture && texture->AnyLevelLocked()) FlushQuads();
    // Gives back the reference taken above; this can delete the device only if the caller's
    // references were already gone.
    ReleaseCount();
    return queued ? D3D_OK : E_OUTOFMEMORY;
}

void Device::FlushQuads() {
    // A nested call made while the queue is finishing returns at once, and an empty queue is left
    // alone without touching any counts.
    if (flushing_ || queue_->Empty()) return;
    flushing_ = true;
    // The queue's references go; a texture that only it held is destroyed,
    // and with it perhaps the last reference on this device, which is kept
    // alive until the end.
    AddRefCount();
    queue_->Finish();
    flushing_ = false;
    ReleaseCount();
}

// --------------------------------------------------------- Direct3D object

Direct3D::Direct3D(UINT width, UINT height) {
    // The adapter reports the host display's size, a refresh rate of 60 and the X8R8G8B8 format.
    mode_.Width = width;
    mode_.Height = height;
    mode_.RefreshRate = 60;
    mode_.Format = D3DFMT_X8R8G8B8;
}

HRESULT Direct3D::QueryInterface(REFIID, void** object) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Direct3D::AddRef() { return AddRefCount(); }

ULONG Direct3D::Release() { return ReleaseCount(); }

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    *mode = mode_;
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || !parameters) return D3DERR_INVALIDCALL;
    // There is one device type: the software rasteriser answering as HAL.
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // Exactly one vertex processing flag must be set: software and hardware together, or none of
    // them, is an invalid call.
    DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
        return D3DERR_INVALIDCALL;
    }
    // All changes go into a copy, so the caller's parameters are left untouched when creation
    // fails.
    D3DPRESENT_PARAMETERS wanted = *parameters;
    HWND window = wanted.hDeviceWindow ? wanted.hDeviceWindow : focusWindow;
    if (!window) return D3DERR_INVALIDCALL;
    // A windowed device takes any zero size or unknown format from the display: 0x0 on a 1920x1080
    // display gives a 1920x1080 X8R8G8B8 back buffer.
    if (wanted.Windowed) {
        if (wanted.BackBufferFormat == D3DFMT_UNKNOWN) wanted.BackBufferFormat = mode_.Format;
        if (wanted.BackBufferWidth == 0) wanted.BackBufferWidth = mode_.Width;
        if (wanted.BackBufferHeight == 0) wanted.BackBufferHeight = mode_.Height;
    } else if (wanted.BackBufferWidth == 0 || wanted.BackBufferHeight == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (!FormatSupported(wanted.BackBufferFormat)) return D3DERR_NOTAVAILABLE;
    if (wanted.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    // A count of 0 means one back buffer; counts above 3 are refused, and copy swapping requires
    // exactly one.
    if (wanted.BackBufferCount == 0) wanted.BackBufferCount = 1;
    if (wanted.BackBufferCount > 3 || wanted.SwapEffect < D3DSWAPEFFECT_DISCARD ||
        wanted.SwapEffect > D3DSWAPEFFECT_COPY) {
        return D3DERR_INVALIDCALL;
    }
    if (wanted.SwapEffect == D3DSWAPEFFECT_COPY && wanted.BackBufferCount != 1) return D3DERR_INVALIDCALL;
    if (wanted.BackBufferWidth > MaxSurfaceSide || wanted.BackBufferHeight > MaxSurfaceSide) return D3DERR_NOTAVAILABLE;
    wanted.hDeviceWindow = window;
    Device* created = nullptr;
    try {
        PlatformAllocationPoint();
        created = new Device(this, window, wanted);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The caller sees the values the device filled in, as on Windows.
    *parameters = wanted;
    *device = created;
    return D3D_OK;
}

}  // namespace d3d9

int PlatformGraphicsObjectCount() {
    std::lock_guard<std::mutex> guard(d3d9::LiveLock());
    // Counts every live Direct3D object, device, texture and surface, including texture levels and
    // back buffers.
    return static_cast<int>(d3d9::LiveObjects().size());
}

// The SDK version of the headers the caller was built with: 31, which the
// system passes, or 32, that of later SDKs' headers; both name the same
// interfaces here. Any other is refused, as Windows refuses it.
IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION && sdkVersion != 32) return nullptr;
    int width = 0, height = 0;
    // The adapter's mode comes from the host display; if it cannot be read, creation fails with a
    // null result.
    if (!PlatformDisplayMode(&width, &height) || PlatformAllocationFails()) return nullptr;
    try {
        return new d3d9::Direct3D(static_cast<UINT>(width), static_cast<UINT>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void PlatformD3D9Register() {
    static const PlatformExport exports[] = {
        {"Direct3DCreate9", PlatformEntry(&Direct3DCreate9)},
    };
    // The module table exposes only Direct3DCreate9 under the D3D9.dll name.
    PlatformModuleRegister("D3D9.dll", exports, sizeof exports / sizeof exports[0]);
}
