// Fixed scenes drawn through the graphics layer: the ramp probe, the three
// looks at the demo's sizes, a mixture of particles and an explosion's first
// frames. Everything about a scene is fixed: positions, angles, alphas and the
// random numbers of the explosion, so both targets draw the same quads.
#include "reference_scenes.h"

#include <algorithm>
#include <cstring>

#include "assets/assets.h"
#include "demo/particle.h"
#include "graphics_files.h"

namespace {

// The surface every scene draws on; DrawGround tiles up to these bounds, and the ramp and mixture
// scenes keep this whole area.
constexpr int kSurfaceWidth = 600;
constexpr int kSurfaceHeight = 580;

// The entry stored in GraphicsState.d3dxEntries is cast first to a plain function pointer and then
// to the type of the D3DX function named by Function, so callers invoke it with that function's
// signature; a missing entry stays null for the caller to check.
template <typename Function>
Function Entry(D3DXEntry entry) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GraphicsState.d3dxEntries[entry]));
}

// The texels of a picture as D3DX decodes it for a texture: A8R8G8B8, opaque
// black keyed out to transparent black.
bool DecodePicture(const void* data, int32_t size, std::vector<uint32_t>* texels, int* width, int* height) {
    // Both D3DX entries must be present and the image info must read, since its width and height
    // size the surface made next.
    auto info = Entry<decltype(&D3DXGetImageInfoFromFileInMemory)>(D3DXEntryGetImageInfoFromFileInMemory);
    auto load = Entry<decltype(&D3DXLoadSurfaceFromFileInMemory)>(D3DXEntryLoadSurfaceFromFileInMemory);
    D3DXIMAGE_INFO image;
    if (!info || !load || FAILED(info(data, static_cast<UINT>(size), &image))) return false;
    IDirect3DSurface9* surface = nullptr;
    // A system-memory A8R8G8B8 surface of the picture's size, so the decoded texels can be locked
    // and read by the CPU.
    if (FAILED(GraphicsState.device->CreateOffscreenPlainSurface(image.Width, image.Height, D3DFMT_A8R8G8B8,
                                                                  D3DPOOL_SYSTEMMEM, &surface, nullptr))) {
        return false;
    }
    bool decoded = false;
    D3DLOCKED_RECT locked;
    // No filter keeps the texels as decoded; the colour key 0xff000000 turns opaque black into
    // transparent black, as D3DX does when it makes the texture.
    if (SUCCEEDED(load(surface, nullptr, nullptr, data, static_cast<UINT>(size), nullptr, D3DX_FILTER_NONE,
                       0xff000000u, nullptr)) &&
        SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        *width = static_cast<int>(image.Width);
        *height = static_cast<int>(image.Height);
        // The texels are packed at width * 4 bytes a row, but the surface's Pitch may be wider, so
        // each row is copied on its own.
        texels->resize(static_cast<size_t>(*width) * *height);
        for (int y = 0; y < *height; ++y) {
            std::memcpy(texels->data() + static_cast<size_t>(y) * *width,
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                        static_cast<size_t>(*width) * 4);
        }
        surface->UnlockRect();
        decoded = true;
    }
    // The surface is released whether or not decoding succeeded; `decoded` carries the result out.
    surface->Release();
    return decoded;
}

// A QuadImage of the picture whose texture holds `texels` at level 0 and
// their box averages below it.
QuadImage* ImageWithBoxLevels(const void* png, int32_t size, std::vector<uint32_t> texels, int width, int height) {
    // QuadImageCatch makes the image from the picture; only its texture is replaced below.
    QuadImage* image = QuadImageCatch(png, size);
    if (!image) return nullptr;
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full mip chain down to 1 by 1, e.g. seven levels for 64 by
    // 64.
    if (FAILED(GraphicsState.device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 0, 0,
                                                   D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) {
        return nullptr;
    }
    // Each level is locked, filled from `texels` and unlocked; `texels`, `width` and `height` then
    // become the next level's, so they always describe the level being written.
    for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked;
        // On a failed lock the new texture is given back and null is returned.
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
            texture->Release();
            return nullptr;
        }
        for (int y = 0; y < height; ++y) {
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                        texels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
        }
        texture->UnlockRect(level);
        // Stopping at 1 by 1 avoids halving past the last level.
        if (width == 1 && height == 1) break;
        texels = BoxHalf(texels, width, height);
        // Halving with floor and a floor of 1 matches the size BoxHalf returns.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    // D3DX's own texture is released and the box-level texture takes its place, so draws of this
    // image sample these levels.
    image->texture->Release();
    image->texture = texture;
    return image;
}

QuadImage* ExactImage(const unsigned char* png, int32_t size) {
    std::vector<uint32_t> texels;
    int width = 0, height = 0;
    // Decoding as D3DX would, then building the levels from those texels, gives level 0 equal to
    // D3DX's and the lower levels from BoxHalf.
    if (!DecodePicture(png, size, &texels, &width, &height)) return nullptr;
    return ImageWithBoxLevels(png, size, texels, width, height);
}

// Sets an image back to zoom 1 and angle 0.
void Reset(QuadImage* image) {
    // Zoom and angle stay on the image and apply to every later draw, so scenes reset them before
    // and after drawing.
    QuadImageZoom(image, 1.0f, 1.0f);
    QuadImageRotate(image, 0.0f);
}

// A particle body with what ParticleDraw reads.
ParticleBody Body(QuadImage* image, int32_t source, int32_t dest, float x, float y, int32_t size,
                  int32_t rotation, int32_t alpha) {
    // Zeroed first, so every field that is not set here is 0.
    ParticleBody body = {};
    body.image = image;
    body.blendSource = source;
    body.blendDest = dest;
    body.x = x;
    body.y = y;
    body.width = body.height = size;
    body.rotation = rotation;
    body.alpha = alpha;
    return body;
}

// ------------------------------------------------------------ ramp probe

struct Probe {
    float x, y, zoom, angle;
};

void DrawProbes(SceneImages& images, const std::vector<Probe>& probes) {
    // White clear with ONE/ZERO blending: each probe's texels replace what is under them, so the
    // ramp is compared opaque.
    GraphicsState.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffffu, 1.0f, 0);
    QuadPassBegin();
    QuadBlendMode(0, D3DBLEND_ONE, D3DBLEND_ZERO);
    for (const Probe& probe : probes) {
        QuadImageZoom(images.ramp, probe.zoom, probe.zoom);
        QuadImageRotate(images.ramp, probe.angle);
        QuadImageDraw(images.ramp, probe.x, probe.y);
    }
    QuadPassEnd();
    // The last probe left its zoom and angle on the ramp.
    Reset(images.ramp);
}

// Three rows of six unturned probes at zooms 1, 0.5 and 0.25, then three rows of five turned ones:
// 33 probes. Row 1, column 1 gives x = 10 + 80 + 0.5 = 90.5, y = 90.5, zoom 0.5; turned row 0,
// column 4 gives x = 30 + 440 + 0.25 = 470.25, y = 270.25, angle 1.
std::vector<Probe> ProbeGrid() {
    // Sub-pixel offsets of the top-left corner, the same on both axes or not.
    const float offsets[][2] = {{0, 0}, {0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0}, {0, 0.25f}};
    const float zooms[] = {1.0f, 0.5f, 0.25f};
    std::vector<Probe> probes;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 6; ++column) {
            probes.push_back({10.0f + 80.0f * column + offsets[column][0], 10.0f + 80.0f * row + offsets[column][1],
                              zooms[row], 0.0f});
        }
    }
    // Turned: about the quad's centre, at whole and sub-pixel positions.
    const float angles[] = {1.0f, 3.0f, 1.5707964f, 0.5f, 1.0f};
    const float shifts[] = {0, 0, 0, 0, 0.25f};
    // Rows are set closer together as the zoom shrinks.
    const float rows[] = {270.0f, 374.0f, 432.0f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            probes.push_back({30.0f + 110.0f * column + shifts[column], rows[row] + shifts[column], zooms[row],
                              angles[column]});
        }
    }
    return probes;
}

// ------------------------------------------------------------------ looks

enum Look { Scorch, Fire, Smoke };

struct LookBlend {
    int32_t source, dest;
};
// Indexed by Look, so its order must follow the enum's. With result = source * first + destination
// * second, scorch multiplies the ground by its colour and fire adds its colour times itself.
const LookBlend kLookBlends[] = {{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                                 {D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
                                 {D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA}};

// Also the top-left corner of the area each look scene keeps.
constexpr int kLookLeft = 40, kLookTop = 40;

// Integer cell size: 64 gives 96, 32 gives 48, 16 gives 24.
int LookPitch(int size) { return size * 3 / 2; }

// Twelve particles of one look: sub-pixel offsets 0, 0.25, 0.5 and 0.75
// across, angles 0, 1 and 3 radians down; smoke at three opacities.
void DrawLook(SceneImages& images, Look look, int size) {
    QuadImage* image = look == Scorch ? images.scorchExact : look == Fire ? images.fireExact : images.smokeExact;
    const int pitch = LookPitch(size);
    DrawGround(images);
    QuadPassBegin();
    Reset(image);
    const int32_t angles[] = {0, 1, 3};
    const int32_t smokeAlphas[] = {250, 150, 60};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const float offset = 0.25f * column;
            // The sub-pixel offset follows the column on both axes, and the row sets the angle.
            // Size 64, column 2, row 2: x = 40 + 192 + 16 + 0.5 = 248.5, y = 248.5.
            const float x = static_cast<float>(kLookLeft + column * pitch + (pitch - size) / 2) + offset;
            const float y = static_cast<float>(kLookTop + row * pitch + (pitch - size) / 2) + offset;
            ParticleBody body = Body(image, kLookBlends[look].source, kLookBlends[look].dest, x, y, size, angles[row],
                                     look == Smoke ? smokeAlphas[row] : 0);
            ParticleDraw(&body);
        }
    }
    QuadPassEnd();
    Reset(image);
}

// ---------------------------------------------------------------- mixture

// One explosion's worth of particles in the recipe's order and proportions
// (a scorch mark, then eleven times a large and a small fireball, two smoke
// puffs, a spark and the 31 trail-smoke puffs it has left), spread over the
// surface and over its edges, with D3DX's textures: 397 quads, each with its
// own blend change.
void DrawMixture(SceneImages& images) {
    struct Kind {
        QuadImage* image;
        Look look;
        int32_t size;
    };
    // One scorch, then eleven groups of 5 + 31 kinds: 1 + 11 * 36 = 397 quads, all with D3DX's own
    // images.
    std::vector<Kind> kinds = {{images.scorch, Scorch, 64}};
    for (int group = 0; group <= 10; ++group) {
        kinds.insert(kinds.end(), {{images.fire, Fire, 64},
                                   {images.fire, Fire, 32},
                                   {images.smoke, Smoke, 64},
                                   {images.smoke, Smoke, 64},
                                   {images.fire, Fire, 16}});
        kinds.insert(kinds.end(), 31, {images.smoke, Smoke, 16});
    }
    Reset(images.fire);
    Reset(images.smoke);
    Reset(images.scorch);
    std::vector<ParticleBody> bodies;
    // A fixed-seed linear congruential generator; dropping the low 8 bits before the modulo keeps
    // its weakest bits out of the results, and the same seed yields the same quads on both
    // targets.
    uint32_t seed = 20261212u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (const Kind& kind : kinds) {
        // next(664) - 32 spans -32 to 631 across a 600 surface, and y spans -32 to 611 across 580,
        // so particles up to 32 pixels wide can hang over every edge; the extra term adds 0, 0.25,
        // 0.5 or 0.75.
        const float x = static_cast<float>(next(664)) - 32.0f + static_cast<float>(next(4)) * 0.25f;
        const float y = static_cast<float>(next(644)) - 32.0f + static_cast<float>(next(4)) * 0.25f;
        // Some angles are 0: the particle keeps the angle of the one before.
        const int32_t rotation = next(8) == 0 ? 0 : static_cast<int32_t>(next(360));
        int32_t alpha = 0;
        // Smoke alpha lies in 150 to 250; small fire is 60; everything else 0.
        if (kind.look == Smoke) alpha = 150 + static_cast<int32_t>(next(101));
        if (kind.look == Fire && kind.size == 16) alpha = 60;
        bodies.push_back(Body(kind.image, kLookBlends[kind.look].source, kLookBlends[kind.look].dest, x, y, kind.size,
                              rotation, alpha));
    }
    DrawGround(images);
    QuadPassBegin();
    for (ParticleBody& body : bodies) ParticleDraw(&body);
    QuadPassEnd();
    Reset(images.fire);
    Reset(images.smoke);
    Reset(images.scorch);
}

// -------------------------------------------------------------- explosion

constexpr int kExplosionX = 300, kExplosionY = 290;

// One explosion at a fixed point from a fixed seed, drawn for `frames`
// frames. Life times are long enough that no particle fades or ends in
// these frames, so no clock reading changes the picture.
void DrawExplosion(SceneImages& images, int frames) {
    // The heap and the particle list are made on first use and emptied, so no particle from an
    // earlier scene is drawn.
    if (!MainHeap) MainHeap = HeapCreate(0, 4000, 0);
    if (!ParticleList.header) ListInit(ParticleList, sizeof(Particle));
    ListClear(ParticleList);
    // The particle code draws with these globals; pointing them at the exact images compares
    // sampling alone.
    SmokeImage = images.smokeExact;
    FireImage = images.fireExact;
    ScorchImage = images.scorchExact;
    Reset(SmokeImage);
    Reset(FireImage);
    Reset(ScorchImage);
    // A fixed seed makes Explode produce the same particles each time.
    RandomStart(1212);
    Explode(kExplosionX, kExplosionY);
    const uint32_t now = GetTickCount();
    ListReset(ParticleList);
    for (ListElement* element = ListNext(ParticleList); element; element = ListNext(ParticleList)) {
        ParticleBody& body = ParticleOf(element)->body;
        // Every particle with a life time is born now and given 10000000 ticks, so none fades or
        // ends in 30 frames; a life time of 0 is left alone.
        if (body.lifeTime != 0) {
            body.bornTick = now;
            body.lifeTime = 10000000;
        }
    }
    // Each frame covers the last with ground before the pass, so the back buffer holds the final
    // frame.
    for (int frame = 0; frame < frames; ++frame) {
        DrawGround(images);
        QuadPassBegin();
        ParticlePass();
        QuadPassEnd();
    }
    // Emptied again so later scenes and tests start without these particles.
    ListClear(ParticleList);
    Reset(SmokeImage);
    Reset(FireImage);
    Reset(ScorchImage);
}

// Right and bottom are exclusive: ReadBackBuffer takes width = right - left.
RECT Area(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

}  // namespace

bool SceneImages::Make() {
    // Every image is attempted even after one fails; the result reports whether all were made.
    ground = BlitImageCatch(GroundPng, GroundPngSize);
    smoke = QuadImageCatch(SmokePng, SmokePngSize);
    fire = QuadImageCatch(FirePng, FirePngSize);
    scorch = QuadImageCatch(ScorchPng, ScorchPngSize);
    smokeExact = ExactImage(SmokePng, SmokePngSize);
    fireExact = ExactImage(FirePng, FirePngSize);
    scorchExact = ExactImage(ScorchPng, ScorchPngSize);
    std::vector<uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            texels[static_cast<size_t>(y) * 64 + x] = 0xff000000u | ((4u * x + 2) << 16) | ((4u * y + 2) << 8);
    // The PNG only lets QuadImageCatch make an image of this size; its texture is then replaced
    // with levels made from the same texels.
    const std::vector<uint8_t> png = MakePng(64, 64, texels, true);
    ramp = ImageWithBoxLevels(png.data(), static_cast<int32_t>(png.size()), texels, 64, 64);
    return ground && smoke && fire && scorch && smokeExact && fireExact && scorchExact && ramp;
}

std::vector<uint32_t> BoxHalf(const std::vector<uint32_t>& texels, int width, int height) {
    // Each side halves with floor, never below 1; with an odd side above 1 the last column or row
    // is not read.
    const int halfWidth = width > 1 ? width / 2 : 1, halfHeight = height > 1 ? height / 2 : 1;
    std::vector<uint32_t> half(static_cast<size_t>(halfWidth) * halfHeight);
    for (int y = 0; y < halfHeight; ++y) {
        // Clamping repeats the last row or column only when a side is 1, e.g. width 1 gives x0 =
        // x1 = 0.
        const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (int x = 0; x < halfWidth; ++x) {
            const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const uint32_t p[4] = {texels[static_cast<size_t>(y0) * width + x0], texels[static_cast<size_t>(y0) * width + x1],
                                   texels[static_cast<size_t>(y1) * width + x0], texels[static_cast<size_t>(y1) * width + x1]};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Each byte, alpha included, is averaged with +2 for rounding: 2, 6, 2, 6 gives
                // (16 + 2) / 4 = 4. The largest sum, 1022, divides to 255, so no channel spills
                // into the next.
                uint32_t sum = 2;
                for (uint32_t q : p) sum += (q >> shift) & 0xff;
                out |= (sum / 4) << shift;
            }
            half[static_cast<size_t>(y) * halfWidth + x] = out;
        }
    }
    return half;
}

void DrawGround(SceneImages& images) {
    // Tiles step by the ground's own size from (0, 0); the last ones may hang over the surface's
    // right and bottom edges.
    for (int y = 0; y < kSurfaceHeight; y += BlitImageHeight(images.ground))
        for (int x = 0; x < kSurfaceWidth; x += BlitImageWidth(images.ground)) BlitImageDraw(images.ground, x, y);
}

std::vector<uint32_t> ReadBackBuffer(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    D3DLOCKED_RECT locked;
    // The whole buffer is locked and rows and columns are offset by the area's corner; the area is
    // assumed to lie inside it. A failed lock returns the area as all zeros.
    if (FAILED(GraphicsState.backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return pixels;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                static_cast<ptrdiff_t>(area.top + y) * locked.Pitch);
        // The alpha byte is masked off so only RGB is compared.
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = row[area.left + x] & 0xffffffu;
    }
    GraphicsState.backBuffer->UnlockRect();
    return pixels;
}

// Fifteen scenes: the ramp, nine looks named like "fire-32", the mixture and four explosions. A
// look at 16 keeps 96 by 72 at (40, 40); an explosion keeps 320 by 320 from (140, 130).
std::vector<ReferenceScene> ReferenceScenes() {
    std::vector<ReferenceScene> scenes;
    scenes.push_back({"ramp", SceneKind::Probe, Area(0, 0, kSurfaceWidth, kSurfaceHeight),
                      [](SceneImages& images) { DrawProbes(images, ProbeGrid()); }});
    const char* lookNames[] = {"scorch", "fire", "smoke"};
    // Relies on Scorch to Smoke being 0 to 2, which also index lookNames.
    for (int look = Scorch; look <= Smoke; ++look) {
        for (int size : {64, 32, 16}) {
            const int pitch = LookPitch(size);
            scenes.push_back({std::string(lookNames[look]) + "-" + std::to_string(size), SceneKind::Look,
                              Area(kLookLeft, kLookTop, 4 * pitch, 3 * pitch), [look, size](SceneImages& images) {
                                  DrawLook(images, static_cast<Look>(look), size);
                              }});
        }
    }
    scenes.push_back({"mixture", SceneKind::Mixture, Area(0, 0, kSurfaceWidth, kSurfaceHeight), DrawMixture});
    for (int frames : {1, 3, 10, 30}) {
        scenes.push_back({"explosion-" + std::to_string(frames), SceneKind::Explosion,
                          Area(kExplosionX - 160, kExplosionY - 160, 320, 320),
                          [frames](SceneImages& images) { DrawExplosion(images, frames); }});
    }
    return scenes;
}
