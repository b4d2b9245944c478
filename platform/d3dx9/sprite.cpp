// The D3DX sprite: queues textured quads and draws them through the device
// at Flush and End under the device state in force at that moment.
#include <d3dx9.h>

#include <new>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "internal.h"
#include "d3d9/device.h"
#include "kernel32/faults.h"

namespace d3dx9 {

namespace {

// One render state that Begin writes and, unless D3DXSPRITE_DONOTSAVESTATE was given, End puts
// back; its index in RenderSettings is also its slot in savedRender_.
struct RenderSetting {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
// Carries its own stage number because the table sets states on stage 0 and stage 1.
struct StageSetting {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
};
// No stage field: Begin and End apply these to sampler 0 only.
struct SamplerSetting {
    D3DSAMPLERSTATETYPE state;
    DWORD value;
};

// What Begin sets on the device, as the platform's sprite does on a device
// with anisotropic filtering up to 16.
const RenderSetting RenderSettings[] = {
    {D3DRS_FILLMODE, 3},  // D3DFILL_SOLID
    {D3DRS_SHADEMODE, 2},  // D3DSHADE_GOURAUD
    // The device's alpha comparison capabilities (all eight), as the
    // platform's sprite writes them; any nonzero value turns the test on.
    {D3DRS_ALPHATESTENABLE, 0xff},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_WRAP0, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, 1},  // D3DMCS_COLOR1
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xf},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_SRGBWRITEENABLE, FALSE},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
};
// Stage 0 multiplies the texel by the vertex diffuse colour, for colour and for alpha alike; stage
// 1 is disabled so that stage 0's result is what reaches blending.
const StageSetting StageSettings[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, 0},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};
// Clamped addressing keeps a quad's edge from sampling texels from the opposite side of the
// texture.
const SamplerSetting SamplerSettings[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},      {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC},   {D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},        {D3DSAMP_MIPMAPLODBIAS, 0},
    {D3DSAMP_MAXMIPLEVEL, 0},                   {D3DSAMP_MAXANISOTROPY, 16},
    {D3DSAMP_SRGBTEXTURE, FALSE},
};
// These counts size the saved arrays in Sprite, so an entry added to a table gets its save slot
// without further change.
constexpr size_t RenderCount = sizeof RenderSettings / sizeof RenderSettings[0];
constexpr size_t StageCount = sizeof StageSettings / sizeof StageSettings[0];
constexpr size_t SamplerCount = sizeof SamplerSettings / sizeof SamplerSettings[0];

// The starting transform, under which Draw's corners are the position minus the center, unchanged
// apart from the half-pixel shift.
D3DXMATRIX Identity() {
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
    return m;
}

// A quad that the sprite holds until Flush or End hands it to the device.
struct BatchedQuad {
    // Holds a reference taken at the end of Draw; Discard gives it back.
    IDirect3DTexture9* texture;
    d3d9::QuadVertex corners[4];
    D3DCOLOR colour;
};

// Lifecycle: Begin, then any number of Draw calls that only queue, with Flush drawing the queue
// and End flushing and then restoring the saved state. Draw, Flush and End are refused outside a
// Begin/End pair.
class Sprite final : public ID3DXSprite, public d3d9::Object {
public:
    // The sprite keeps a device reference for its whole life; the destructor drops it.
    explicit Sprite(IDirect3DDevice9* device) : device_(device), transform_(Identity()) { device_->AddRef(); }
    ~Sprite() override {
        // Releases the texture references still held by queued quads, which are dropped without
        // being drawn.
        Discard();
        device_->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        // Answers E_NOINTERFACE for every IID, clearing *object first when a pointer is given.
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefCount(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseCount(); }

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        *device = device_;
        // The caller receives a new reference and must release it.
        device_->AddRef();
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DXMATRIX* transform) override {
        if (!transform) return D3DERR_INVALIDCALL;
        *transform = transform_;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTransform(const D3DXMATRIX* transform) override {
        if (!transform) return D3DERR_INVALIDCALL;
        // Float by float: callers often set the translation just before, and
        // a wide load across those single stores would wait for them.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) transform_.m[r][c] = transform->m[r][c];
        return D3D_OK;
    }

    // A second Begin without End is refused. Saving comes before setting, so End restores the
    // caller's values rather than the sprite's own.
    HRESULT STDMETHODCALLTYPE Begin(DWORD flags) override {
        if (begun_) return D3DERR_INVALIDCALL;
        flags_ = flags;
        if (!(flags & D3DXSPRITE_DONOTSAVESTATE)) {
            for (size_t i = 0; i < RenderCount; ++i)
                device_->GetRenderState(RenderSettings[i].state, &savedRender_[i]);
            for (size_t i = 0; i < StageCount; ++i)
                device_->GetTextureStageState(StageSettings[i].stage, StageSettings[i].state, &savedStage_[i]);
            for (size_t i = 0; i < SamplerCount; ++i)
                device_->GetSamplerState(0, SamplerSettings[i].state, &savedSampler_[i]);
            // GetTexture hands back a referenced texture, which End releases.
            device_->GetTexture(0, &savedTexture_);
        }
        if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) {
            for (const RenderSetting& s : RenderSettings) device_->SetRenderState(s.state, s.value);
            for (const StageSetting& s : StageSettings) device_->SetTextureStageState(s.stage, s.state, s.value);
            for (const SamplerSetting& s : SamplerSettings) device_->SetSamplerState(0, s.state, s.value);
        }
        begun_ = true;
        return D3D_OK;
    }

    // Example: a 64x32 texture, sourceRect {16,8,48,24}, position (100,50,0), no center, identity
    // transform gives w=32, h=16, x from 99.5 to 131.5, y from 49.5 to 65.5, u from 0.25 to 0.75
    // and v from 0.25 to 0.75.
    HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                                   const D3DXVECTOR3* position, D3DCOLOR colour) override {
        if (!begun_ || !texture) return D3DERR_INVALIDCALL;
        // Every texture here is the software device's.
        if (texture->GetLevelCount() == 0) return D3DERR_INVALIDCALL;
        const d3d9::PixelStore& base = d3d9::TextureLevel(texture, 0);
        RECT area = {0, 0, static_cast<LONG>(base.width), static_cast<LONG>(base.height)};
        // A given rectangle is taken as it stands; texture coordinates outside 0..1 then reach the
        // clamped sampler.
        if (sourceRect) area = *sourceRect;
        const float w = static_cast<float>(area.right - area.left), h = static_cast<float>(area.bottom - area.top);
        const float left = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
        const float top = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
        const float z = (position ? position->z : 0.0f) - (center ? center->z : 0.0f);
        // Corners run top-left, top-right, bottom-right, bottom-left; pu and pv follow the same
        // order.
        const float px[4] = {left, left + w, left + w, left};
        const float py[4] = {top, top, top + h, top + h};
        const float tw = static_cast<float>(base.width), th = static_cast<float>(base.height);
        const float pu[4] = {area.left / tw, area.right / tw, area.right / tw, area.left / tw};
        const float pv[4] = {area.top / th, area.top / th, area.bottom / th, area.bottom / th};
        // Made in its place in the batch: a copy would read it back wide
        // right after it was written a float at a time.
        try {
            // The slot is added before the texture's AddRef, so a failed allocation leaves no
            // reference behind.
            batch_.emplace_back();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        BatchedQuad& quad = batch_.back();
        quad.texture = texture;
        quad.colour = colour;
        const D3DXMATRIX& m = transform_;
        // The corners go half a pixel up and left after the transform, so
        // that a quad at a whole-pixel position puts every pixel centre on
        // a texel centre, as the platform's sprite does.
        // Each corner is stored whole, as the device reads it.
        for (int k = 0; k < 4; ++k) {
            // Row vector times matrix: z contributes through the third row, and w is not computed,
            // so there is no perspective divide.
            const float x = px[k] * m._11 + py[k] * m._21 + z * m._31 + m._41 - 0.5f;
            const float y = px[k] * m._12 + py[k] * m._22 + z * m._32 + m._42 - 0.5f;
#if defined(__SSE__)
            static_assert(sizeof(d3d9::QuadVertex) == 4 * sizeof(float), "a corner is four floats");
            _mm_storeu_ps(&quad.corners[k].x, _mm_setr_ps(x, y, pu[k], pv[k]));
#else
            quad.corners[k] = {x, y, pu[k], pv[k]};
#endif
        }
        // Taken only after every step that can fail, so a refused or failed Draw owns nothing.
        texture->AddRef();
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE Flush() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        // Quads are drawn in the order they were queued. The last quad's texture stays set on
        // stage 0 until End restores the saved one or the caller sets another.
        for (BatchedQuad& quad : batch_) {
            device_->SetTexture(0, quad.texture);
            d3d9::DrawQuad(device_, quad.corners, quad.colour);
        }
        // Drops the references and empties the queue; begun_ is unchanged, so drawing can continue
        // after a Flush.
        Discard();
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE End() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        // Draws the queue while the sprite's states are still set, before they are restored.
        Flush();
        // Uses the flags stored by Begin, so it restores only what Begin saved.
        if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE)) {
            for (size_t i = 0; i < RenderCount; ++i) device_->SetRenderState(RenderSettings[i].state, savedRender_[i]);
            for (size_t i = 0; i < StageCount; ++i)
                device_->SetTextureStageState(StageSettings[i].stage, StageSettings[i].state, savedStage_[i]);
            for (size_t i = 0; i < SamplerCount; ++i)
                device_->SetSamplerState(0, SamplerSettings[i].state, savedSampler_[i]);
            // Set before the release, so the saved texture is still alive when the device is
            // handed it again.
            device_->SetTexture(0, savedTexture_);
            if (savedTexture_) savedTexture_->Release();
            savedTexture_ = nullptr;
        }
        begun_ = false;
        return D3D_OK;
    }

private:
    // Used by Flush and by the destructor; each quad's texture is released exactly once, matching
    // the AddRef in Draw.
    void Discard() {
        for (BatchedQuad& quad : batch_) quad.texture->Release();
        batch_.clear();
    }

    IDirect3DDevice9* device_;
    D3DXMATRIX transform_;
    bool begun_ = false;
    // Kept from Begin so End knows whether anything was saved.
    DWORD flags_ = 0;
    std::vector<BatchedQuad> batch_;
    // Parallel to the settings tables by index.
    DWORD savedRender_[RenderCount] = {};
    DWORD savedStage_[StageCount] = {};
    DWORD savedSampler_[SamplerCount] = {};
    // Holds GetTexture's reference from Begin until End; null otherwise.
    IDirect3DBaseTexture9* savedTexture_ = nullptr;
};

}  // namespace

HRESULT CreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    // *sprite is cleared before any allocation, so every failure after this check leaves it null.
    if (!device || !sprite) return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    // Reports E_OUTOFMEMORY without allocating when PlatformAllocationFails says so, just as a
    // failed new would.
    if (PlatformAllocationFails()) return E_OUTOFMEMORY;
    try {
        *sprite = new Sprite(device);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

}  // namespace d3dx9
