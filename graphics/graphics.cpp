// The graphics layer over Direct3D 9 and D3DX9, both loaded at run time.
#include "graphics/graphics.h"

#include <cstring>

#include "graphics/screen_window.h"

// The one record of the layer's state, read and written by every function below: the two libraries
// and the entry table, the display mode, the device with its back buffer and sprite, the surface
// size, the surface's own window and the heap that holds image records.
GraphicsStateRecord GraphicsState;

// GraphicsInit looks these names up in order, so name i fills entry i of the table; this list and
// the D3DXEntry values must keep the same order and count.
const char* const D3DXEntryNames[D3DXEntryCount] = {
    "D3DXCreateSprite",
    "D3DXCreateTextureFromFileExA",
    "D3DXLoadSurfaceFromFileA",
    "D3DXGetImageInfoFromFileA",
    "D3DXCreateTextureFromFileInMemory",
    "D3DXCreateTextureFromFileInMemoryEx",
    "D3DXGetImageInfoFromFileInMemory",
    "D3DXLoadSurfaceFromFileInMemory",
    "D3DXSaveTextureToFileA",
    "D3DXSaveSurfaceToFileA",
    "D3DXCreateLine",
    "D3DXCreateTexture",
    "D3DXCreateFontA",
    "D3DXMatrixRotationZ",
    "D3DXMatrixScaling",
    "D3DXMatrixMultiply",
};

// Tried in this order, and the first library that loads is kept.
const char* const D3DXLibraryNames[4] = {"D3DX9_27.dll", "D3DX9_26.dll", "D3DX9_25.dll", "D3DX9_24.dll"};

namespace {

// The types the table's addresses are cast to; decltype takes each one from its D3DX declaration,
// so a call through Entry checks its arguments against that prototype.
typedef IDirect3D9*(WINAPI* Direct3DCreate9Function)(UINT);
typedef decltype(&D3DXCreateSprite) CreateSpriteFunction;
typedef decltype(&D3DXCreateTextureFromFileInMemoryEx) CreateTextureFunction;
typedef decltype(&D3DXGetImageInfoFromFileInMemory) GetImageInfoFunction;
typedef decltype(&D3DXLoadSurfaceFromFileInMemory) LoadSurfaceFunction;
typedef decltype(&D3DXMatrixRotationZ) RotationZFunction;
typedef decltype(&D3DXMatrixScaling) ScalingFunction;
typedef decltype(&D3DXMatrixMultiply) MultiplyFunction;

// An entry of the table as the function it is.
template <typename Function>
Function Entry(D3DXEntry entry) {
    // Yields null for a name GetProcAddress did not find, or after GraphicsShutdown cleared the
    // table; every caller checks for null before calling.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GraphicsState.d3dxEntries[entry]));
}

// Releases the object and nulls the field, so a second call, or a call on a field never set, does
// nothing; ScreenCleanup relies on this after any partial ScreenOpen.
template <typename Interface>
void ReleaseField(Interface*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Needs no D3DX entry, so QuadImageCatch can start a transform even when the matrix entries are
// missing.
void SetIdentity(D3DXMATRIX* m) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m->m[row][column] = row == column ? 1.0f : 0.0f;
}

// matrix becomes scale times rotation, with no translation; QuadImageDraw writes the translation
// into it before each draw.
void QuadTransformRebuild(QuadTransform* transform) {
    ScalingFunction scaling = Entry<ScalingFunction>(D3DXEntryMatrixScaling);
    MultiplyFunction multiply = Entry<MultiplyFunction>(D3DXEntryMatrixMultiply);
    // Without either entry the matrix keeps its last value: the new zoom is stored but not
    // applied.
    if (!scaling || !multiply) return;
    D3DXMATRIX scale;
    scaling(&scale, transform->zoomX, transform->zoomY, 1.0f);
    multiply(&transform->matrix, &scale, &transform->rotationMatrix);
}

// What the accessors of a BlitImage report for handle 0: larger than any
// surface, so that a caller tiling by the image's size stops at once.
constexpr int32_t NoImageExtent = 0x10000;

}  // namespace

// ------------------------------------------------------------------ loading

int32_t GraphicsInit() {
    // The private heap for BlitImage, QuadImage and QuadTransform records; GraphicsShutdown
    // destroys it together with the D3DX library, and every image pointer goes with it.
    GraphicsState.heap = HeapCreate(0, 4096, 0);
    GraphicsState.d3d9Library = LoadLibraryA("D3D9.dll");
    // A 0 from any step here makes StartUp show its error box and end the program.
    if (!GraphicsState.d3d9Library) return 0;
    Direct3DCreate9Function create = reinterpret_cast<Direct3DCreate9Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GraphicsState.d3d9Library, "Direct3DCreate9")));
    if (!create) return 0;
    GraphicsState.direct3d = create(31);
    if (!GraphicsState.direct3d) return 0;
    // An unreadable display mode is zeroed; a depth-0 surface then gets format 0 (D3DFMT_UNKNOWN)
    // and a width or height of 0 stays 0.
    if (FAILED(GraphicsState.direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &GraphicsState.displayMode))) {
        std::memset(&GraphicsState.displayMode, 0, sizeof GraphicsState.displayMode);
    }
    GraphicsState.d3dxLibrary = nullptr;
    for (const char* name : D3DXLibraryNames) {
        GraphicsState.d3dxLibrary = LoadLibraryA(name);
        if (GraphicsState.d3dxLibrary) break;
    }
    if (!GraphicsState.d3dxLibrary) return 0;
    // A missing name leaves its slot null without failing the load; each function that needs a
    // slot checks it.
    for (int i = 0; i < D3DXEntryCount; ++i) {
        GraphicsState.d3dxEntries[i] = GetProcAddress(GraphicsState.d3dxLibrary, D3DXEntryNames[i]);
    }
    // Success depends on D3DXMatrixMultiply alone; other entries may still be null here.
    return GraphicsState.d3dxEntries[D3DXEntryMatrixMultiply] != nullptr;
}

void GraphicsShutdown() {
    // The surface first: sprite, back buffer, device and own window.
    ScreenCleanup();
    // The Direct3D interface is released before its library is freed, since its code lives in that
    // library.
    ReleaseField(GraphicsState.direct3d);
    if (GraphicsState.d3d9Library) {
        FreeLibrary(GraphicsState.d3d9Library);
        GraphicsState.d3d9Library = nullptr;
    }
    if (GraphicsState.d3dxLibrary) {
        FreeLibrary(GraphicsState.d3dxLibrary);
        GraphicsState.d3dxLibrary = nullptr;
        // The addresses pointed into the freed library; clearing them makes Entry return null from
        // now on.
        for (FARPROC& entry : GraphicsState.d3dxEntries) entry = nullptr;
        if (GraphicsState.heap) HeapDestroy(GraphicsState.heap);
        GraphicsState.heap = nullptr;
    }
}

// ----------------------------------------------------------- render surface

D3DFORMAT ScreenBackBufferFormat(int32_t depth, uint32_t flags, const D3DDISPLAYMODE& displayMode) {
    // The alpha flag only chooses between two formats of the same depth; depths 8 and 24 ignore
    // it.
    const bool alpha = (flags & ScreenFlagAlpha) != 0;
    switch (depth) {
        // Depth 0 follows the desktop's format as GraphicsInit read it.
        case 0: return displayMode.Format;
        case 8: return D3DFMT_R3G3B2;
        case 16: return alpha ? D3DFMT_A4R4G4B4 : D3DFMT_R5G6B5;
        case 24: return D3DFMT_R8G8B8;
        case 32: return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        // 64 bits exist only with alpha; without it, and for any unlisted depth, the format is
        // D3DFMT_UNKNOWN.
        case 64: return alpha ? D3DFMT_A16B16G16R16 : D3DFMT_UNKNOWN;
        default: return D3DFMT_UNKNOWN;
    }
}

// Example: the demo's 600 by 580, depth 0, windowed, alpha and immediate flags give a 600 by 580
// back buffer in the desktop format, one back buffer, no multisampling, discard swap, a lockable
// back buffer and presentation without waiting.
D3DPRESENT_PARAMETERS ScreenPresentParameters(int32_t width, int32_t height, int32_t depth, uint32_t flags,
                                              const D3DDISPLAYMODE& displayMode) {
    D3DPRESENT_PARAMETERS p;
    std::memset(&p, 0, sizeof p);
    p.BackBufferWidth = width != 0 ? static_cast<UINT>(width) : displayMode.Width;
    p.BackBufferHeight = height != 0 ? static_cast<UINT>(height) : displayMode.Height;
    p.BackBufferFormat = ScreenBackBufferFormat(depth, flags, displayMode);
    p.BackBufferCount = (flags & ScreenFlagTwoBackBuffers) ? 2 : 1;
    // The first flag found wins, in the order nonmaskable, 2, 3, 4: flags with both 2 and 4
    // samples give 2.
    if (flags & ScreenFlagMultisampleNonmaskable) {
        p.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
    } else if (flags & ScreenFlagMultisample2) {
        p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
    } else if (flags & ScreenFlagMultisample3) {
        p.MultiSampleType = D3DMULTISAMPLE_3_SAMPLES;
    } else if (flags & ScreenFlagMultisample4) {
        p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    } else {
        p.MultiSampleType = D3DMULTISAMPLE_NONE;
    }
    p.MultiSampleQuality = 0;
    p.SwapEffect = (flags & ScreenFlagCopySwap) ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    // ScreenOpen fills in the window once it knows the host.
    p.hDeviceWindow = nullptr;
    p.Windowed = (flags & ScreenFlagWindowed) ? TRUE : FALSE;
    p.EnableAutoDepthStencil = FALSE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    // A lockable back buffer is asked for only when no multisampling is chosen.
    p.Flags = p.MultiSampleType == D3DMULTISAMPLE_NONE ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = (flags & ScreenFlagImmediate) ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;
    return p;
}

// Releases in reverse order of creation; each step does nothing for a missing object, so this runs
// after any failing step of ScreenOpen and again at shutdown.
void ScreenCleanup() {
    ReleaseField(GraphicsState.sprite);
    ReleaseField(GraphicsState.backBuffer);
    ReleaseField(GraphicsState.device);
    if (GraphicsState.ownWindow != 0) {
        ScreenWindowClose(GraphicsState.ownWindow);
        GraphicsState.ownWindow = 0;
    }
}

// hostOrTitle is the parent window for a windowed surface and the title of the surface's own
// window otherwise. Returns 1, or 0 with everything made so far released.
int32_t ScreenOpen(int32_t width, int32_t height, int32_t depth, const void* hostOrTitle, uint32_t flags) {
    CreateSpriteFunction createSprite = Entry<CreateSpriteFunction>(D3DXEntryCreateSprite);
    // Checked before ScreenCleanup: a call that fails here leaves an existing surface as it was.
    if (!GraphicsState.direct3d || !createSprite) return 0;
    // A second surface replaces the first.
    ScreenCleanup();

    GraphicsState.presentParameters =
        ScreenPresentParameters(width, height, depth, flags, GraphicsState.displayMode);
    // Kept apart from the parameters: BlitImageDraw clips its copies to this size.
    GraphicsState.surfaceWidth = static_cast<int32_t>(GraphicsState.presentParameters.BackBufferWidth);
    GraphicsState.surfaceHeight = static_cast<int32_t>(GraphicsState.presentParameters.BackBufferHeight);

    HWND host;
    if (flags & ScreenFlagWindowed) {
        host = static_cast<HWND>(const_cast<void*>(hostOrTitle));
        if (!host) {
            ScreenCleanup();
            return 0;
        }
    } else {
        // The window is as wide as the back buffer (the display's width for
        // a width of 0) but as high as the height given: with a height of 0
        // the back buffer takes the display's height while the window stays
        // 0 pixels high. That is the layer's behaviour, kept as it is; the
        // program opens its surface windowed and never comes here.
        intptr_t id = ScreenWindowOpen(static_cast<int32_t>(GraphicsState.presentParameters.BackBufferWidth), height,
                                       static_cast<const char*>(hostOrTitle));
        if (id == 0) {
            ScreenCleanup();
            return 0;
        }
        // Remembered so that ScreenCleanup closes the window with the rest of the surface.
        GraphicsState.ownWindow = id;
        host = ScreenWindowHandle(id);
    }
    GraphicsState.presentParameters.hDeviceWindow = host;

    D3DDEVTYPE type = (flags & ScreenFlagReferenceDevice) ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    // The device is made on the host window with hardware vertex processing, on the reference
    // rasteriser when its flag is set.
    if (FAILED(GraphicsState.direct3d->CreateDevice(D3DADAPTER_DEFAULT, type, host,
                                                    D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                    &GraphicsState.presentParameters, &GraphicsState.device))) {
        GraphicsState.device = nullptr;
        ScreenCleanup();
        return 0;
    }
    IDirect3DDevice9* device = GraphicsState.device;
    // Texture alpha is multiplied by the current alpha, and pixels are blended by source alpha
    // onto the target at full weight, so overlapping particles add up.
    if (flags & ScreenFlagAlpha) {
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    // Only a surface with its own window hides the cursor; the demo's windowed surface keeps it.
    if (!(flags & ScreenFlagWindowed)) ShowCursor(FALSE);
    // BlitImageDraw copies into this surface; without it no ground can be drawn.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &GraphicsState.backBuffer))) {
        GraphicsState.backBuffer = nullptr;
        ScreenCleanup();
        return 0;
    }
    // The quad pass and every QuadImage need this sprite. Both catch functions need the device, so
    // images can only be caught after this succeeds, as StartUp does.
    if (FAILED(createSprite(device, &GraphicsState.sprite))) {
        GraphicsState.sprite = nullptr;
        ScreenCleanup();
        return 0;
    }
    return 1;
}

HRESULT ScreenFlip() {
    // Without a surface, Present is not reached and the call reports D3DERR_INVALIDCALL.
    if (!GraphicsState.device) return D3DERR_INVALIDCALL;
    return GraphicsState.device->Present(nullptr, nullptr, nullptr, nullptr);
}

IDirect3DDevice9* GraphicsDevice() { return GraphicsState.device; }

// ------------------------------------------------------------------- images

BlitImage* BlitImageCatch(const void* data, int32_t size) {
    // The image goes into a system-memory surface in the back buffer's format, from which
    // BlitImageDraw copies it with UpdateSurface.
    GetImageInfoFunction getInfo = Entry<GetImageInfoFunction>(D3DXEntryGetImageInfoFromFileInMemory);
    LoadSurfaceFunction load = Entry<LoadSurfaceFunction>(D3DXEntryLoadSurfaceFromFileInMemory);
    if (!GraphicsState.device || !getInfo || !load || !GraphicsState.heap) return nullptr;
    BlitImage* image = static_cast<BlitImage*>(HeapAlloc(GraphicsState.heap, HEAP_ZERO_MEMORY, sizeof(BlitImage)));
    if (!image) return nullptr;
    // info receives the width and height that the accessors and BlitImageDraw's clipping use.
    if (FAILED(getInfo(data, static_cast<UINT>(size), &image->info))) return nullptr;
    if (FAILED(GraphicsState.device->CreateOffscreenPlainSurface(image->info.Width, image->info.Height,
                                                                 GraphicsState.presentParameters.BackBufferFormat,
                                                                 D3DPOOL_SYSTEMMEM, &image->surface, nullptr))) {
        return nullptr;
    }
    if (FAILED(load(image->surface, nullptr, nullptr, data, static_cast<UINT>(size), nullptr, D3DX_DEFAULT,
                    0xFF000000u, nullptr))) {
        // Nothing can reach the surface any more: it goes back now rather
        // than hold its memory and the device until the process ends.
        ReleaseField(image->surface);
        return nullptr;
    }
    return image;
}

// For a null image both accessors give 0x10000: a loop from 0 below 600 stepping by it runs once
// and stops.
int32_t BlitImageWidth(BlitImage* image) {
    return image ? static_cast<int32_t>(image->info.Width) : NoImageExtent;
}

int32_t BlitImageHeight(BlitImage* image) {
    return image ? static_cast<int32_t>(image->info.Height) : NoImageExtent;
}

QuadImage* QuadImageCatch(const void* data, int32_t size) {
    // The texture is made in the default pool with sizes left to D3DX; info receives the image's
    // own width and height.
    CreateTextureFunction create = Entry<CreateTextureFunction>(D3DXEntryCreateTextureFromFileInMemoryEx);
    if (!GraphicsState.device || !create || !GraphicsState.heap) return nullptr;
    QuadImage* image = static_cast<QuadImage*>(HeapAlloc(GraphicsState.heap, HEAP_ZERO_MEMORY, sizeof(QuadImage)));
    if (!image) return nullptr;
    if (FAILED(create(GraphicsState.device, data, static_cast<UINT>(size), D3DX_DEFAULT, D3DX_DEFAULT,
                      D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000u,
                      &image->info, nullptr, &image->texture))) {
        return nullptr;
    }
    QuadTransform* transform =
        static_cast<QuadTransform*>(HeapAlloc(GraphicsState.heap, HEAP_ZERO_MEMORY, sizeof(QuadTransform)));
    if (!transform) {
        ReleaseField(image->texture);  // as for a BlitImage's surface
        return nullptr;
    }
    // The transform keeps the sprite that exists when the image is caught.
    transform->sprite = GraphicsState.sprite;
    SetIdentity(&transform->matrix);
    SetIdentity(&transform->rotationMatrix);
    transform->zoomX = 1.0f;
    transform->zoomY = 1.0f;
    // The origin is minus half the image: for 64 by 64, (-32, -32). QuadImageDraw passes it as the
    // sprite's centre and uses it to place the translation.
    transform->origin.x = -static_cast<float>(image->info.Width) / 2.0f;
    transform->origin.y = -static_cast<float>(image->info.Height) / 2.0f;
    transform->origin.z = 0.0f;
    image->transform = transform;
    return image;
}

// Unlike a BlitImage, a null QuadImage reports 0 for both sides.
int32_t QuadImageWidth(QuadImage* image) { return image ? static_cast<int32_t>(image->info.Width) : 0; }

int32_t QuadImageHeight(QuadImage* image) { return image ? static_cast<int32_t>(image->info.Height) : 0; }

IDirect3DTexture9* QuadImageTexture(QuadImage* image) { return image ? image->texture : nullptr; }

// ------------------------------------------------------------------ drawing

void BlitImageDraw(BlitImage* image, int32_t x, int32_t y) {
    // Without an image, a device or a back buffer the draw does nothing.
    if (!image || !GraphicsState.device || !GraphicsState.backBuffer) return;
    // Only corners inside the back buffer are copied: the copy is clipped at
    // the right and bottom edges and never starts outside.
    if (x < 0 || y < 0 || x >= GraphicsState.surfaceWidth || y >= GraphicsState.surfaceHeight) return;
    // Example: surface 600 wide, x = 512, image 256 wide gives w = 88, so columns 0 to 87 are
    // copied.
    uint32_t w = static_cast<uint32_t>(GraphicsState.surfaceWidth - x);
    if (w > image->info.Width) w = image->info.Width;
    uint32_t h = static_cast<uint32_t>(GraphicsState.surfaceHeight - y);
    if (h > image->info.Height) h = image->info.Height;
    RECT source = {0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    POINT at = {x, y};
    GraphicsState.device->UpdateSurface(image->surface, &source, GraphicsState.backBuffer, &at);
}

// Opens the scene and the sprite batch; QuadPassEnd must close both, and FrameTurn runs the
// particle pass between them.
void QuadPassBegin() {
    if (!GraphicsState.device || !GraphicsState.sprite) return;
    GraphicsState.device->BeginScene();
    GraphicsState.sprite->Begin(0);
    // The sprite turns the alpha test on, which would drop every pixel of
    // the particles whose texture-factor alpha is 0 (scorch marks and
    // fireballs); their looks rely on blend factors alone.
    GraphicsState.device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

void QuadPassEnd() {
    if (!GraphicsState.device || !GraphicsState.sprite) return;
    GraphicsState.sprite->End();
    GraphicsState.device->EndScene();
}

void QuadImageZoom(QuadImage* image, float zoomX, float zoomY) {
    if (!image) return;
    image->transform->zoomX = zoomX;
    image->transform->zoomY = zoomY;
    QuadTransformRebuild(image->transform);
}

void QuadImageRotate(QuadImage* image, float angle) {
    RotationZFunction rotation = Entry<RotationZFunction>(D3DXEntryMatrixRotationZ);
    if (!image || !rotation) return;
    rotation(&image->transform->rotationMatrix, angle);
    QuadTransformRebuild(image->transform);
}

void QuadBlendMode(int32_t enable, int32_t source, int32_t destination) {
    if (!GraphicsState.device || !GraphicsState.sprite) return;
    // Quads already queued are drawn with the old blend state before it changes; without the flush
    // they would take the new one.
    GraphicsState.sprite->Flush();
    GraphicsState.device->SetRenderState(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(enable));
    GraphicsState.device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(source));
    GraphicsState.device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(destination));
}

void QuadImageDraw(QuadImage* image, float x, float y) {
    if (!image || !GraphicsState.sprite) return;
    QuadTransform* transform = image->transform;
    // Rewritten for every draw, over the zero translation the rebuild left. Example: a 64-wide
    // image at zoom 2 has origin -32, so _41 = x + 64.
    transform->matrix._41 = x - transform->origin.x * transform->zoomX;
    transform->matrix._42 = y - transform->origin.y * transform->zoomY;
    GraphicsState.sprite->SetTransform(&transform->matrix);
    // The quad is drawn with an opaque white colour, so the texture's own colours and alpha reach
    // the blend unchanged.
    GraphicsState.sprite->Draw(image->texture, nullptr, nullptr, &transform->origin, 0xFFFFFFFFu);
}
