// PNG files read and written through libpng. Reading is kept to the bytes
// given: an image larger than the device makes, or a file too short for the
// pixels its header declares, is refused from the header before anything is
// allocated for its pixels; no chunk may claim more than the data holds; and
// the ancillary chunks that an image does not need are skipped unread.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <vector>

#include "d3d9/device.h"

namespace d3dx9 {

// A decoded image: A8R8G8B8 pixels, rows packed.
struct Image {
    UINT width = 0;
    UINT height = 0;
    bool alpha = false;  // an alpha channel or a transparent colour
    std::vector<uint32_t> pixels;
};

// Reads a PNG file's header into `out` (its size and alpha, no pixels).
// False for data that is not a PNG file, an image larger than the device
// makes, or a file too short for its pixels.
bool PngReadHeader(const void* data, UINT size, Image* out);

// Decodes a PNG file. The header goes into `out` as soon as it is read, the
// pixels then; pixels equal to a colour key other than 0 become transparent
// black. D3DXERR_INVALIDDATA for data that PngReadHeader refuses or whose
// pixels do not decode, E_OUTOFMEMORY when the pixels find no memory.
HRESULT PngDecode(const void* data, UINT size, D3DCOLOR colourKey, Image* out);

// Writes `area` of `store` to a PNG file with alpha; without `alpha` the
// pixels are written opaque. D3DERR_INVALIDCALL when the file cannot be written.
HRESULT PngSave(LPCSTR fileName, const d3d9::PixelStore& store, const RECT& area, bool alpha);

}  // namespace d3dx9
