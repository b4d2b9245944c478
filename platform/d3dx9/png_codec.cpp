#include "png_codec.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel32/faults.h"
#include "testing.h"

namespace d3dx9 {
namespace {

// The largest side of an image that is read at all: the largest texture the
// device makes, which also fits a plain surface. Larger images are refused
// from their header, before anything is allocated for them.
constexpr UINT MaxImageSide = d3d9::MaxTextureSide;

// Deflate packs at most 1032 bytes into one; a file shorter than its pixel
// rows divided by this cannot hold them, however it is compressed. Twice
// that leaves room for any interlacing.
constexpr uint64_t MostPixelBytesPerFileByte = 2 * 1032;

// What libpng holds now and held at most since the last image was opened.
std::atomic<size_t> decoderBytes{0};
std::atomic<size_t> decoderPeak{0};

// A PNG file in memory, read through libpng and kept to the bytes it was
// given: no chunk may claim more than what is left of them, the ancillary
// chunks that an image does not need are skipped without being stored, and
// libpng refuses sides above MaxImageSide itself.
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
        return pixelBytes / MostPixelBytesPerFileByte <= size_;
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
        png_set_user_limits(png_, MaxImageSide, MaxImageSide);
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
        if (bytes > SIZE_MAX - BlockHeader) return nullptr;
        auto* block = static_cast<unsigned char*>(std::malloc(bytes + BlockHeader));
        if (block == nullptr) return nullptr;
        std::memcpy(block, &bytes, sizeof bytes);
        decoderBytes += bytes;
        decoderPeak = std::max(decoderPeak.load(), decoderBytes.load());
        return block + BlockHeader;
    }
    static void Free(png_structp, png_voidp memory) {
        if (memory == nullptr) return;
        auto* block = static_cast<unsigned char*>(memory) - BlockHeader;
        png_alloc_size_t bytes;
        std::memcpy(&bytes, block, sizeof bytes);
        decoderBytes -= bytes;
        std::free(block);
    }
    static constexpr size_t BlockHeader = 16;  // keeps the blocks' alignment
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

}  // namespace

bool PngReadHeader(const void* data, UINT size, Image* out) {
    PngReader reader(data, size);
    if (!reader.ReadHeader()) return false;
    out->width = reader.Width();
    out->height = reader.Height();
    out->alpha = reader.Alpha();
    return true;
}

HRESULT PngDecode(const void* data, UINT size, D3DCOLOR colourKey, Image* out) {
    PngReader reader(data, size);
    if (!reader.ReadHeader()) return D3DXERR_INVALIDDATA;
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

HRESULT PngSave(LPCSTR fileName, const d3d9::PixelStore& store, const RECT& area, bool alpha) {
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


}  // namespace d3dx9

SIZE_T PlatformImageDecoderPeakBytes() { return d3dx9::decoderPeak.load(); }
