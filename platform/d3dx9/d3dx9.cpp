// D3DX9: images from PNG files (in memory or on disk) through libpng, colour
// key, textures with full mip chains, the sprite and three matrix helpers.
#include <d3dx9.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "d3d9/internal.h"
#include "d3dx9/internal.h"
#include "kernel32/faults.h"
#include "kernel32/modules.h"
#include "testing.h"

namespace {

// A decoded image: A8R8G8B8 pixels, rows packed.
struct Image {
    UINT width = 0;
    UINT height = 0;
    bool alpha = false;
    std::vector<uint32_t> pixels;
};

// The largest side of an image that is read at all: the largest texture the
// device makes, which also fits a plain surface. Larger images are refused
// from their header, before anything is allocated for them.
constexpr UINT kMaxImageSide = d3d9::kMaxTextureSide;

// Deflate packs at most 1032 bytes into one; a file shorter than its pixel
// rows divided by this cannot hold them, however it is compressed. Twice
// that leaves room for any interlacing.
constexpr uint64_t kMostPixelBytesPerFileByte = 2 * 1032;

// What libpng holds now and held at most since the last image was opened.
std::atomic<size_t> decoderBytes{0};
std::atomic<size_t> decoderPeak{0};

// A PNG file in memory, read through libpng and kept to the bytes it was
// given: no chunk may claim more than what is left of them, the ancillary
// chunks that an image does not need are skipped without being stored, and
// libpng refuses sides above kMaxImageSide itself.
class PngReader {
public:
    PngReader(const void* data, UINT size) : data_(static_cast<const png_byte*>(data)), size_(data ? size : 0) {
        decoderBytes = 0;
        decoderPeak = 0;
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, nullptr, Allocate, Free);
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Reads everything up to the pixels. False for data that is not a PNG
    // file, an image larger than the device makes, or a file too short for
    // the pixels its header declares.
    bool ReadHeader() {
        if (!png_ || !info_ || size_ < 8 || !ReadInfo()) return false;
        const uint64_t rowBytes = png_get_rowbytes(png_, info_);
        const uint64_t pixelBytes = static_cast<uint64_t>(height_) * (rowBytes + 1);
        return pixelBytes / kMostPixelBytesPerFileByte <= size_;
    }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    bool Alpha() const { return alpha_; }

    // Decodes the pixels into `rows` (Height() row addresses, each of
    // Width() A8R8G8B8 words). Only after ReadHeader.
    bool ReadPixels(png_bytep* rows) {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_expand(png_);  // palette, grey below 8 bits and tRNS become 8-bit channels and alpha
        png_set_scale_16(png_);
        png_set_gray_to_rgb(png_);
        png_set_bgr(png_);  // BGRA bytes are A8R8G8B8 words on a little-endian machine
        png_set_filler(png_, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        if (png_get_rowbytes(png_, info_) != static_cast<size_t>(width_) * 4) return false;
        png_read_image(png_, rows);
        return true;
    }

private:
    bool ReadInfo() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_read_fn(png_, this, ReadData);
        png_set_user_limits(png_, kMaxImageSide, kMaxImageSide);
        png_set_chunk_malloc_max(png_, size_);
        png_set_chunk_cache_max(png_, 8);
        // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is passed over.
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_read_info(png_, info_);
        width_ = png_get_image_width(png_, info_);
        height_ = png_get_image_height(png_, info_);
        alpha_ = (png_get_color_type(png_, info_) & PNG_COLOR_MASK_ALPHA) != 0 ||
                 png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
        return width_ > 0 && height_ > 0;
    }

    static void ReadData(png_structp png, png_bytep out, size_t length) {
        PngReader* reader = static_cast<PngReader*>(png_get_io_ptr(png));
        if (length > reader->size_ - reader->at_) png_error(png, "the data ends here");
        std::memcpy(out, reader->data_ + reader->at_, length);
        reader->at_ += length;
    }
    static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    // libpng's memory, counted for the decoder's peak.
    static png_voidp Allocate(png_structp, png_alloc_size_t bytes) {
        if (bytes > SIZE_MAX - kBlockHeader) return nullptr;
        auto* block = static_cast<unsigned char*>(std::malloc(bytes + kBlockHeader));
        if (block == nullptr) return nullptr;
        std::memcpy(block, &bytes, sizeof bytes);
        decoderBytes += bytes;
        decoderPeak = std::max(decoderPeak.load(), decoderBytes.load());
        return block + kBlockHeader;
    }
    static void Free(png_structp, png_voidp memory) {
        if (memory == nullptr) return;
        auto* block = static_cast<unsigned char*>(memory) - kBlockHeader;
        png_alloc_size_t bytes;
        std::memcpy(&bytes, block, sizeof bytes);
        decoderBytes -= bytes;
        std::free(block);
    }
    static constexpr size_t kBlockHeader = 16;  // keeps the blocks' alignment
    static void OnWarning(png_structp, png_const_charp) {}

    const png_byte* data_;
    size_t size_;
    size_t at_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    UINT width_ = 0;
    UINT height_ = 0;
    bool alpha_ = false;
};

void FillInfo(const PngReader& reader, D3DXIMAGE_INFO* info) {
    if (!info) return;
    info->Width = reader.Width();
    info->Height = reader.Height();
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = reader.Alpha() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = D3DXIFF_PNG;
}

HRESULT Decode(const void* data, UINT size, D3DCOLOR colourKey, Image* out, D3DXIMAGE_INFO* info) {
    PngReader reader(data, size);
    if (!reader.ReadHeader()) return D3DXERR_INVALIDDATA;
    FillInfo(reader, info);
    out->width = reader.Width();
    out->height = reader.Height();
    out->alpha = reader.Alpha();
    std::vector<png_bytep> rows;
    try {
        if (PlatformAllocationFails()) throw std::bad_alloc();
        out->pixels.resize(static_cast<size_t>(out->width) * out->height);
        rows.resize(out->height);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (UINT y = 0; y < out->height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out->pixels.data() + static_cast<size_t>(y) * out->width);
    if (!reader.ReadPixels(rows.data())) return D3DXERR_INVALIDDATA;
    if (colourKey != 0) {
        for (uint32_t& p : out->pixels)
            if (p == colourKey) p = 0;
    }
    return D3D_OK;
}

// Bilinear resampling of `src` (or a copy when the sizes agree) into a
// width by height block of `dest` rows.
void Resample(const Image& src, const RECT& from, uint32_t* dest, UINT destPitch, UINT width, UINT height,
              bool opaque) {
    const UINT fw = static_cast<UINT>(from.right - from.left), fh = static_cast<UINT>(from.bottom - from.top);
    for (UINT y = 0; y < height; ++y) {
        uint32_t* row = dest + static_cast<size_t>(y) * destPitch;
        for (UINT x = 0; x < width; ++x) {
            uint32_t p;
            if (fw == width && fh == height) {
                p = src.pixels[static_cast<size_t>(from.top + y) * src.width + from.left + x];
            } else {
                const double sx = (x + 0.5) * fw / width - 0.5, sy = (y + 0.5) * fh / height - 0.5;
                const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
                const double ax = sx - x0, ay = sy - y0;
                double sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    int xi = std::clamp(x0 + (k & 1), 0, static_cast<int>(fw) - 1);
                    int yi = std::clamp(y0 + (k >> 1), 0, static_cast<int>(fh) - 1);
                    double w = ((k & 1) ? ax : 1 - ax) * ((k >> 1) ? ay : 1 - ay);
                    uint32_t q = src.pixels[static_cast<size_t>(from.top + yi) * src.width + from.left + xi];
                    for (int c = 0; c < 4; ++c) sum[c] += w * ((q >> (8 * c)) & 0xff);
                }
                p = 0;
                for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>(std::lround(sum[c])) << (8 * c);
            }
            row[x] = opaque ? (p | 0xff000000u) : p;
        }
    }
}

UINT RoundUpPowerOfTwo(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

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

HRESULT SavePng(LPCSTR fileName, const d3d9::PixelStore& store, const RECT& area, bool alpha) {
    const UINT w = static_cast<UINT>(area.right - area.left), h = static_cast<UINT>(area.bottom - area.top);
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(static_cast<size_t>(w) * h);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            uint32_t p = store.Row(static_cast<UINT>(area.top) + y)[static_cast<UINT>(area.left) + x];
            pixels[static_cast<size_t>(y) * w + x] = alpha ? p : (p | 0xff000000u);
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_BGRA;  // opaque pixels got alpha 255 above
    if (!png_image_write_to_file(&image, fileName, 0, pixels.data(), 0, nullptr)) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

}  // namespace

SIZE_T PlatformImageDecoderPeakBytes() { return decoderPeak.load(); }

HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    return d3dx9::CreateSprite(device, sprite);
}

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info) {
    PngReader reader(data, size);
    if (!reader.ReadHeader()) return D3DXERR_INVALIDDATA;
    FillInfo(reader, info);
    return D3D_OK;
}

HRESULT WINAPI D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* surface, const PALETTEENTRY*, const RECT* destRect,
                                               LPCVOID data, UINT size, const RECT* sourceRect, DWORD,
                                               D3DCOLOR colourKey, D3DXIMAGE_INFO* info) {
    if (!surface || !data || size == 0) return D3DERR_INVALIDCALL;
    Image image;
    HRESULT result = Decode(data, size, colourKey, &image, info);
    if (FAILED(result)) return result;
    d3d9::Surface* target = static_cast<d3d9::Surface*>(surface);
    d3d9::PixelStore& store = target->Store();
    RECT from = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
    if (sourceRect) from = *sourceRect;
    RECT to = {0, 0, static_cast<LONG>(store.width), static_cast<LONG>(store.height)};
    if (destRect) to = *destRect;
    if (from.left < 0 || from.top < 0 || from.left >= from.right || from.top >= from.bottom ||
        static_cast<UINT>(from.right) > image.width || static_cast<UINT>(from.bottom) > image.height ||
        to.left < 0 || to.top < 0 || to.left >= to.right || to.top >= to.bottom ||
        static_cast<UINT>(to.right) > store.width || static_cast<UINT>(to.bottom) > store.height) {
        return D3DERR_INVALIDCALL;
    }
    Resample(image, from, store.Row(static_cast<UINT>(to.top)) + to.left, store.width,
             static_cast<UINT>(to.right - to.left), static_cast<UINT>(to.bottom - to.top),
             !d3d9::FormatHasAlpha(target->Format()));
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    if (width == D3DX_DEFAULT || width == 0) width = 256;
    if (height == D3DX_DEFAULT || height == 0) height = 256;
    if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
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
    if (width == D3DX_DEFAULT || width == 0) width = RoundUpPowerOfTwo(image.width);
    else if (width == D3DX_DEFAULT_NONPOW2 || width == D3DX_FROM_FILE) width = image.width;
    if (height == D3DX_DEFAULT || height == 0) height = RoundUpPowerOfTwo(image.height);
    else if (height == D3DX_DEFAULT_NONPOW2 || height == D3DX_FROM_FILE) height = image.height;
    if (mipLevels == D3DX_DEFAULT || mipLevels == D3DX_FROM_FILE) mipLevels = 0;
    // Keyed-out pixels need an alpha channel to become transparent.
    if (format == D3DFMT_UNKNOWN) format = (image.alpha || colourKey != 0) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    IDirect3DTexture9* created = nullptr;
    result = device->CreateTexture(width, height, mipLevels, usage, format, pool, &created, nullptr);
    if (FAILED(result)) return result;
    d3d9::Texture* filled = static_cast<d3d9::Texture*>(created);
    RECT whole = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
    Resample(image, whole, filled->Level(0).pixels.data(), width, width, height,
             !d3d9::FormatHasAlpha(filled->Format()));
    filled->GenerateMipLevels();
    *texture = created;
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                                 IDirect3DTexture9** texture) {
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
    if (!fileName || !texture || format != D3DXIFF_PNG || texture->GetType() != D3DRTYPE_TEXTURE) {
        return D3DERR_INVALIDCALL;
    }
    d3d9::Texture* source = static_cast<d3d9::Texture*>(texture);
    const d3d9::PixelStore& level = source->RawLevel(0);
    RECT whole = {0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
    return SavePng(fileName, level, whole, d3d9::FormatHasAlpha(source->Format()));
}

HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                      const PALETTEENTRY*, const RECT* sourceRect) {
    if (!fileName || !surface || format != D3DXIFF_PNG) return D3DERR_INVALIDCALL;
    d3d9::Surface* source = static_cast<d3d9::Surface*>(surface);
    const d3d9::PixelStore& store = source->Store();
    RECT area = {0, 0, static_cast<LONG>(store.width), static_cast<LONG>(store.height)};
    if (sourceRect) area = *sourceRect;
    if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
        static_cast<UINT>(area.right) > store.width || static_cast<UINT>(area.bottom) > store.height) {
        return D3DERR_INVALIDCALL;
    }
    return SavePng(fileName, store, area, d3d9::FormatHasAlpha(source->Format()));
}

// Lines and fonts are not part of this stand-in.
HRESULT WINAPI D3DXCreateLine(IDirect3DDevice9*, ID3DXLine** line) {
    if (line) *line = nullptr;
    return E_NOTIMPL;
}

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9*, INT, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD, LPCSTR,
                               ID3DXFont** font) {
    if (font) *font = nullptr;
    return E_NOTIMPL;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out->m[r][k] = r == k ? 1.0f : 0.0f;
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz) {
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out->m[r][k] = 0.0f;
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    out->_44 = 1.0f;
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
        __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_set1_ps(m1->m[r][0]), b0));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m1->m[r][1]), b1));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m1->m[r][2]), b2));
        rows[r] = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m1->m[r][3]), b3));
    }
    for (int r = 0; r < 4; ++r) _mm_storeu_ps(out->m[r], rows[r]);
#else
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
