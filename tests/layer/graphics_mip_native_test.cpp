// The stand-in's D3DX builds a texture's mip levels with its documented
// default filter, a 2 by 2 box: every texel of a level is the rounded mean of
// the four texels it covers in the level above. (Wine's D3DX point-samples
// instead, which Windows does not document, so this runs natively only.)
#include "graphics_support.h"

namespace {

class MipChainTest : public GraphicsSurfaceTest {};

struct Picture {
    int width, height;
};

TEST_F(MipChainTest, EveryLevelIsTheBoxMeanOfTheOneAbove) {
    for (const Picture picture : {Picture{64, 64}, Picture{16, 4}}) {
        std::vector<uint32_t> texels(static_cast<size_t>(picture.width) * picture.height);
        uint32_t seed = 7;
        for (uint32_t& texel : texels) {
            seed = seed * 1664525u + 1013904223u;
            texel = seed | 0x01000000u;  // no opaque black, which the colour key would change
        }
        const std::vector<uint8_t> png = MakePng(picture.width, picture.height, texels, true);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(GraphicsState.device, png.data(), static_cast<UINT>(png.size()),
                                                      D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0xff000000u,
                                                      nullptr, nullptr, &texture),
                  D3D_OK);
        std::vector<std::vector<uint32_t>> levels;
        std::vector<int> widths, heights;
        for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc;
            texture->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            std::vector<uint32_t> pixels(desc.Width * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x)
                    pixels[y * desc.Width + x] = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
            texture->UnlockRect(level);
            levels.push_back(pixels);
            widths.push_back(static_cast<int>(desc.Width));
            heights.push_back(static_cast<int>(desc.Height));
        }
        texture->Release();
        ASSERT_EQ(levels.front(), texels);
        ASSERT_EQ(widths.back() + heights.back(), 2) << "a full chain down to 1 by 1";
        for (size_t k = 1; k < levels.size(); ++k) {
            const int w = widths[k - 1], h = heights[k - 1];
            int wrong = 0;
            for (int y = 0; y < heights[k]; ++y)
                for (int x = 0; x < widths[k]; ++x) {
                    // A side of 1 has a single texel to cover.
                    const int x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1), y0 = 2 * y, y1 = std::min(2 * y + 1, h - 1);
                    uint32_t expected = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const uint32_t sum = ((levels[k - 1][y0 * w + x0] >> shift) & 0xff) +
                                             ((levels[k - 1][y0 * w + x1] >> shift) & 0xff) +
                                             ((levels[k - 1][y1 * w + x0] >> shift) & 0xff) +
                                             ((levels[k - 1][y1 * w + x1] >> shift) & 0xff);
                        expected |= ((sum + 2) / 4) << shift;
                    }
                    wrong += levels[k][y * widths[k] + x] != expected;
                }
            EXPECT_EQ(wrong, 0) << picture.width << " by " << picture.height << ", level " << k;
        }
    }
}

}  // namespace
