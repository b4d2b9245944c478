// D3DX9: images from PNG files (in memory or on disk, png_codec.cpp), colour
// key, textures with full mip chains, the sprite and three matrix helpers.
#include <d3dx9.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <new>
#include <vector>

#include "internal.h"
#include "png_codec.h"
#include "d3d9/device.h"
#include "d3dx9/register.h"
#include "kernel32/modules.h"

namespace {

using d3dx9::Image;

// On a null info nothing is written. Depth and MipLevels are 1 and the file format PNG whatever
// the image is; only the format varies, with A8R8G8B8 when the decoded image has alpha and
// X8R8G8B8 otherwise.
void FillInfo(const Image& image, D3DXIMAGE_INFO* info) {
    if (!info) return;
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = image.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = D3DXIFF_PNG;
}

// Decodes a PNG file, with its information for the caller once the header is read.
HRESULT Decode(const void* data, UINT size, D3DCOLOR colourKey, Image* out, D3DXIMAGE_INFO* info) {
    const HRESULT result = d3dx9::PngDecode(data, size, colourKey, out);
    // On any result but D3DXERR_INVALIDDATA the info is filled, even if that result is a failure.
    // On D3DXERR_INVALIDDATA it is filled only when a width was decoded; with width 0 the caller's
    // info is left untouched.
    if (result != D3DXERR_INVALIDDATA || out->width != 0) FillInfo(*out, info);
    return result;
}

// Bilinear resampling of `src` (or a copy when the sizes agree) into a
// width by height block of `dest` rows.
void Resample(const Image& src, const RECT& from, uint32_t* dest, UINT destPitch, UINT width, UINT height,
              bool opaque) {
    // Both rectangles are exclusive at right and bottom, and destPitch counts pixels, not bytes.
    // Callers check that `from` lies inside src and that the block fits in dest.
    const UINT fw = static_cast<UINT>(from.right - from.left), fh = static_cast<UINT>(from.bottom - from.top);
    for (UINT y = 0; y < height; ++y) {
        uint32_t* row = dest + static_cast<size_t>(y) * destPitch;
        for (UINT x = 0; x < width; ++x) {
            uint32_t p;
            // Equal sizes copy texel for texel, so the same rectangle size never blurs.
            if (fw == width && fh == height) {
                p = src.pixels[static_cast<size_t>(from.top + y) * src.width + from.left + x];
            } else {
                // Pixel centres are mapped onto source centres. Halving 4 to 2 gives sx = 0.5 for
                // x = 0, an even blend of texels 0 and 1. Doubling 2 to 4 gives sx = -0.25, where
                // x0 = -1 and ax = 0.75.
                const double sx = (x + 0.5) * fw / width - 0.5, sy = (y + 0.5) * fh / height - 0.5;
                const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
                const double ax = sx - x0, ay = sy - y0;
                double sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    // Bit 0 of k picks the right texel and bit 1 the lower one. Clamping to the
                    // rectangle repeats its edge, so in the -0.25 case both left and right read
                    // texel 0. It never reads pixels outside `from`.
                    int xi = std::clamp(x0 + (k & 1), 0, static_cast<int>(fw) - 1);
                    int yi = std::clamp(y0 + (k >> 1), 0, static_cast<int>(fh) - 1);
                    // The four weights sum to 1, so each channel's sum is an average of bytes and
                    // stays within 0 to 255 after rounding. The shift below cannot spill into the
                    // next channel.
                    double w = ((k & 1) ? ax : 1 - ax) * ((k >> 1) ? ay : 1 - ay);
                    uint32_t q = src.pixels[static_cast<size_t>(from.top + yi) * src.width + from.left + xi];
                    for (int c = 0; c < 4; ++c) sum[c] += w * ((q >> (8 * c)) & 0xff);
                }
                p = 0;
                for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>(std::lround(sum[c])) << (8 * c);
            }
            // Formats without alpha get an alpha byte of 255, whatever the PNG or the blend held.
            row[x] = opaque ? (p | 0xff000000u) : p;
        }
    }
}

// Gives the smallest power of two not below v, e.g. 300 gives 512. Both 0 and 1 give 1. Values
// above 2^31 stop at 0x80000000 rather than wrapping to 0.
UINT RoundUpPowerOfTwo(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Appends the file to `bytes` in 64 KiB reads. An allocation failure while growing the vector is
// caught and reported as false, with the file still closed. An empty file also reports false, so
// callers never decode zero bytes.
bool ReadFile(LPCSTR fileName, std::vector<unsigned char>* bytes) {
    if (!fileName) return false;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return false;
    unsigned char buffer[65536];
    size_t got;
    bool whole = true;
    try {
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    std::fclose(file);
    return whole && !bytes->empty();
}

}  // namespace

// Passes straight through to the sprite code.
HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    return d3dx9::CreateSprite(device, sprite);
}

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info) {
    Image header;
    // Only the PNG header is read; the pixels are not decoded. A null info is allowed.
    if (!d3dx9::PngReadHeader(data, size, &header)) return D3DXERR_INVALIDDATA;
    FillInfo(header, info);
    return D3D_OK;
}

HRESULT WINAPI D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* surface, const PALETTEENTRY*, const RECT* destRect,
                                               LPCVOID data, UINT size, const RECT* sourceRect, DWORD,
                                               D3DCOLOR colourKey, D3DXIMAGE_INFO* info) {
    // The palette and filter arguments are ignored. The info is filled by Decode before the
    // rectangles are checked, so it can be set even when the call then fails.
    if (!surface || !data || size == 0) return D3DERR_INVALIDCALL;
    Image image;
    HRESULT result = Decode(data, size, colourKey, &image, info);
    if (FAILED(result)) return result;
    D3DSURFACE_DESC desc;
    if (FAILED(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    d3d9::PixelStore& store = d3d9::WriteSurface(surface);
    RECT from = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
    if (sourceRect) from = *sourceRect;
    RECT to = {0, 0, static_cast<LONG>(store.width), static_cast<LONG>(store.height)};
    if (destRect) to = *destRect;
    // Rectangles must be non-empty and lie wholly inside the image and the surface. A source
    // rectangle of a different size from the destination is resampled bilinearly rather than
    // refused.
    if (from.left < 0 || from.top < 0 || from.left >= from.right || from.top >= from.bottom ||
        static_cast<UINT>(from.right) > image.width || static_cast<UINT>(from.bottom) > image.height ||
        to.left < 0 || to.top < 0 || to.left >= to.right || to.top >= to.bottom ||
        static_cast<UINT>(to.right) > store.width || static_cast<UINT>(to.bottom) > store.height) {
        return D3DERR_INVALIDCALL;
    }
    // Starts at the destination rectangle's top-left pixel, with the surface width as the row
    // pitch.
    Resample(image, from, store.Row(static_cast<UINT>(to.top)) + to.left, store.width,
             static_cast<UINT>(to.right - to.left), static_cast<UINT>(to.bottom - to.top),
             !d3d9::FormatHasAlpha(desc.Format));
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    // Zero or default sizes become 256. Every size is then rounded up to a power of two below, so
    // 300 by 100 asks for 512 by 128.
    if (width == D3DX_DEFAULT || width == 0) width = 256;
    if (height == D3DX_DEFAULT || height == 0) height = 256;
    // A mip count of 0 asks Direct3D 9 for the full chain down to 1 by 1.
    if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    // An unknown or unsupported format falls back to A8R8G8B8 rather than failing.
    if (!d3d9::FormatSupported(format)) format = D3DFMT_A8R8G8B8;
    return device->CreateTexture(RoundUpPowerOfTwo(width), RoundUpPowerOfTwo(height), mipLevels, usage, format,
                                 pool, texture, nullptr);
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width,
                                                   UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                   D3DPOOL pool, DWORD, DWORD, D3DCOLOR colourKey,
                                                   D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                                   IDirect3DTexture9** texture) {
    if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    Image image;
    HRESULT result = Decode(data, size, colourKey, &image, info);
    if (FAILED(result)) return result;
    // Default or 0 rounds the image size up to a power of two. D3DX_DEFAULT_NONPOW2 and
    // D3DX_FROM_FILE keep it exact. Any other value is used as given, and the image is stretched
    // to fit.
    if (width == D3DX_DEFAULT || width == 0) width = RoundUpPowerOfTwo(image.width);
    else if (width == D3DX_DEFAULT_NONPOW2 || width == D3DX_FROM_FILE) width = image.width;
    if (height == D3DX_DEFAULT || height == 0) height = RoundUpPowerOfTwo(image.height);
    else if (height == D3DX_DEFAULT_NONPOW2 || height == D3DX_FROM_FILE) height = image.height;
    // Filter, mip filter and palette are ignored; only a given format other than D3DFMT_UNKNOWN is
    // kept as it is.
    if (mipLevels == D3DX_DEFAULT || mipLevels == D3DX_FROM_FILE) mipLevels = 0;
    // Keyed-out pixels need an alpha channel to become transparent.
    if (format == D3DFMT_UNKNOWN) format = (image.alpha || colourKey != 0) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    IDirect3DTexture9* created = nullptr;
    result = device->CreateTexture(width, height, mipLevels, usage, format, pool, &created, nullptr);
    if (FAILED(result)) return result;
    RECT whole = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
    // The whole image fills level 0 at the created size, e.g. a 300 by 200 PNG upscaled bilinearly
    // into 512 by 256. The row pitch is the texture width in pixels.
    Resample(image, whole, d3d9::WriteTextureLevel(created, 0).pixels.data(), width, width, height,
             !d3d9::FormatHasAlpha(format));
    // Called only once level 0 holds the image.
    d3d9::GenerateMipLevels(created);
    *texture = created;
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                                 IDirect3DTexture9** texture) {
    // No colour key, managed pool, and a format chosen from the image. Sizes rounded up to powers
    // of two, and a full mip chain.
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, texture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR fileName, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture) {
    std::vector<unsigned char> bytes;
    // A null name, a missing file, an empty file or an allocation failure all give
    // D3DERR_INVALIDCALL, before any decoding.
    if (!ReadFile(fileName, &bytes)) return D3DERR_INVALIDCALL;
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width, height,
                                               mipLevels, usage, format, pool, filter, mipFilter, colourKey, info,
                                               palette, texture);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileA(IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                        const RECT* destRect, LPCSTR fileName, const RECT* sourceRect,
                                        DWORD filter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info) {
    std::vector<unsigned char> bytes;
    if (!ReadFile(fileName, &bytes)) return D3DERR_INVALIDCALL;
    return D3DXLoadSurfaceFromFileInMemory(surface, palette, destRect, bytes.data(),
                                           static_cast<UINT>(bytes.size()), sourceRect, filter, colourKey, info);
}

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR fileName, D3DXIMAGE_INFO* info) {
    std::vector<unsigned char> bytes;
    if (!ReadFile(fileName, &bytes)) return D3DERR_INVALIDCALL;
    return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), info);
}

HRESULT WINAPI D3DXSaveTextureToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                                      const PALETTEENTRY*) {
    // Only PNG and plain two-dimensional textures are saved, and only their level 0, whole.
    if (!fileName || !texture || format != D3DXIFF_PNG || texture->GetType() != D3DRTYPE_TEXTURE) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DTexture9* source = static_cast<IDirect3DTexture9*>(texture);
    D3DSURFACE_DESC desc;
    if (FAILED(source->GetLevelDesc(0, &desc))) return D3DERR_INVALIDCALL;
    const d3d9::PixelStore& level = d3d9::TextureLevel(source, 0);
    RECT whole = {0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
    // The alpha channel is written only when the texture's format has one.
    return d3dx9::PngSave(fileName, level, whole, d3d9::FormatHasAlpha(desc.Format));
}

HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                      const PALETTEENTRY*, const RECT* sourceRect) {
    if (!fileName || !surface || format != D3DXIFF_PNG) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    if (FAILED(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    const d3d9::PixelStore& store = d3d9::ReadSurface(surface);
    RECT area = {0, 0, static_cast<LONG>(store.width), static_cast<LONG>(store.height)};
    if (sourceRect) area = *sourceRect;
    // Same rules as loading: a non-empty rectangle wholly inside the surface.
    if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
        static_cast<UINT>(area.right) > store.width || static_cast<UINT>(area.bottom) > store.height) {
        return D3DERR_INVALIDCALL;
    }
    return d3dx9::PngSave(fileName, store, area, d3d9::FormatHasAlpha(desc.Format));
}

// Lines and fonts are not part of this stand-in.
HRESULT WINAPI D3DXCreateLine(IDirect3DDevice9*, ID3DXLine** line) {
    // The out pointer is cleared as well, so a caller that skips the result check gets null rather
    // than an old value.
    if (line) *line = nullptr;
    return E_NOTIMPL;
}

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9*, INT, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD, LPCSTR,
                               ID3DXFont** font) {
    if (font) *font = nullptr;
    return E_NOTIMPL;
}

namespace {

// A matrix row stored whole where the processor has four-float stores: the
// multiply reads rows whole, and a wide load across narrower stores not yet
// in the cache waits for them.
void StoreRow(float* row, float a, float b, float c, float d) {
#if defined(__SSE__)
    // An unaligned store, so a row of a D3DXMATRIX needs no 16-byte alignment.
    _mm_storeu_ps(row, _mm_setr_ps(a, b, c, d));
#else
    row[0] = a;
    row[1] = b;
    row[2] = c;
    row[3] = d;
#endif
}

}  // namespace

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle) {
    // In double, rounded once to float: the C libraries' single-precision
    // sine and cosine differ in their last bit now and then (glibc's and the
    // web build's), their double-precision ones all but never do so after
    // rounding, and every build of the stand-in draws the same picture.
    // Callers turn by the same few angles again and again: the results are
    // kept per thread, keyed by the angle's bits, so a repeated angle costs
    // no sine and cosine and gives the same values. Whole numbers from 0 to
    // 511 each have a place of their own; other angles share 64 places.
    struct Turn {
        uint32_t bits;
        bool known;
        float c, s;
    };
    // Zero-initialised and per thread, so lookups take no lock.
    thread_local Turn wholeTurns[512] = {}, turns[64] = {};
    uint32_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    // 0x44000000 is the bit pattern of 512.0f. Negative angles, including -0, have the sign bit
    // set and fall outside it, as do NaNs. That test comes first so the int conversion only sees
    // values from 0 to below 512.
    const bool whole = bits < 0x44000000u && static_cast<float>(static_cast<int>(angle)) == angle;  // +0 to 511
    // A collision in the 64 shared places overwrites the place. The bit test below then
    // recomputes, so each result always belongs to its own angle.
    Turn& turn = whole ? wholeTurns[static_cast<int>(angle)] : turns[(bits ^ (bits >> 7) ^ (bits >> 15)) & 63];
    // `known` is needed because a fresh place holds bits 0, the bits of +0.0. Without it, angle 0
    // would return c = s = 0 instead of 1 and 0.
    if (!turn.known || turn.bits != bits) {
        turn.c = static_cast<float>(std::cos(static_cast<double>(angle)));
        turn.s = static_cast<float>(std::sin(static_cast<double>(angle)));
        turn.bits = bits;
        turn.known = true;
    }
    const float c = turn.c, s = turn.s;
    // Row vectors times this matrix turn (x, y) into (x c - y s, x s + y c). With angle pi/2, (1,
    // 0) becomes about (0, 1).
    StoreRow(out->m[0], c, s, 0.0f, 0.0f);
    StoreRow(out->m[1], -s, c, 0.0f, 0.0f);
    StoreRow(out->m[2], 0.0f, 0.0f, 1.0f, 0.0f);
    StoreRow(out->m[3], 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz) {
    // Scales x, y and z separately and leaves w at 1; no translation row.
    StoreRow(out->m[0], sx, 0.0f, 0.0f, 0.0f);
    StoreRow(out->m[1], 0.0f, sy, 0.0f, 0.0f);
    StoreRow(out->m[2], 0.0f, 0.0f, sz, 0.0f);
    StoreRow(out->m[3], 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    // Row r of the product is 0 + m1[r][0] * row 0 of m2 + ... + m1[r][3] *
    // row 3, summed in that order: a row of four at once, rounded as one at a
    // time.
#if defined(__SSE__)
    const __m128 b0 = _mm_loadu_ps(m2->m[0]), b1 = _mm_loadu_ps(m2->m[1]);
    const __m128 b2 = _mm_loadu_ps(m2->m[2]), b3 = _mm_loadu_ps(m2->m[3]);
    __m128 rows[4];
    for (int r = 0; r < 4; ++r) {
        // Adding to zero first matches the scalar loop, which starts each sum at 0.0f, where a sum
        // of -0 products becomes +0.
        __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_set1_ps(m1->m[r][0]), b0));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m1->m[r][1]), b1));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m1->m[r][2]), b2));
        rows[r] = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m1->m[r][3]), b3));
    }
    // All four rows are computed before any store, so `out` may be the same matrix as m1 or m2.
    for (int r = 0; r < 4; ++r) _mm_storeu_ps(out->m[r], rows[r]);
#else
    // A temporary for the same reason: `out` may alias either input.
    D3DXMATRIX product;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i) sum += m1->m[r][i] * m2->m[i][k];
            product.m[r][k] = sum;
        }
    *out = product;
#endif
    return out;
}

void PlatformD3DX9Register() {
    // Each name maps to the function of the same name above. The count passed below comes from the
    // array's size, so an entry needs adding only here.
    static const PlatformExport exports[] = {
        {"D3DXCreateSprite", PlatformEntry(&D3DXCreateSprite)},
        {"D3DXCreateTextureFromFileExA", PlatformEntry(&D3DXCreateTextureFromFileExA)},
        {"D3DXLoadSurfaceFromFileA", PlatformEntry(&D3DXLoadSurfaceFromFileA)},
        {"D3DXGetImageInfoFromFileA", PlatformEntry(&D3DXGetImageInfoFromFileA)},
        {"D3DXCreateTextureFromFileInMemory", PlatformEntry(&D3DXCreateTextureFromFileInMemory)},
        {"D3DXCreateTextureFromFileInMemoryEx", PlatformEntry(&D3DXCreateTextureFromFileInMemoryEx)},
        {"D3DXGetImageInfoFromFileInMemory", PlatformEntry(&D3DXGetImageInfoFromFileInMemory)},
        {"D3DXLoadSurfaceFromFileInMemory", PlatformEntry(&D3DXLoadSurfaceFromFileInMemory)},
        {"D3DXSaveTextureToFileA", PlatformEntry(&D3DXSaveTextureToFileA)},
        {"D3DXSaveSurfaceToFileA", PlatformEntry(&D3DXSaveSurfaceToFileA)},
        {"D3DXCreateLine", PlatformEntry(&D3DXCreateLine)},
        {"D3DXCreateTexture", PlatformEntry(&D3DXCreateTexture)},
        {"D3DXCreateFontA", PlatformEntry(&D3DXCreateFontA)},
        {"D3DXMatrixRotationZ", PlatformEntry(&D3DXMatrixRotationZ)},
        {"D3DXMatrixScaling", PlatformEntry(&D3DXMatrixScaling)},
        {"D3DXMatrixMultiply", PlatformEntry(&D3DXMatrixMultiply)},
    };
    PlatformModuleRegister("D3DX9_27.dll", exports, sizeof exports / sizeof exports[0]);
}
