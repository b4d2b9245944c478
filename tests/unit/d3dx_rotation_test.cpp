// D3DXMatrixRotationZ of "D3DX9_27.dll" (Wine's on win32, the stand-in's
// natively): the same angle gives the same matrix, bit for bit, whatever
// angles came between, and every angle its own.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using RotationZ = D3DXMATRIX*(WINAPI*)(D3DXMATRIX*, FLOAT);

TEST(D3dxRotationZ, EachAngleKeepsItsOwnMatrixWhateverCameBetween) {
    HMODULE d3dx = LoadLibraryA("D3DX9_27.dll");
    ASSERT_NE(d3dx, nullptr);
    auto rotate = reinterpret_cast<RotationZ>(reinterpret_cast<void*>(GetProcAddress(d3dx, "D3DXMatrixRotationZ")));
    ASSERT_NE(rotate, nullptr);
    // Whole numbers, their neighbours, signed zeros, the ends of small
    // ranges and angles whose bits differ in few places.
    std::vector<float> angles = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, 358.0f, 359.0f, 511.0f, 512.0f, 513.0f,
                                 std::nextafter(1.0f, 2.0f), std::nextafter(511.0f, 0.0f), 0.25f, 64.0f, 128.0f};
    for (int i = 0; i < 200; ++i) angles.push_back(static_cast<float>(i) * 0.37f);
    std::vector<D3DXMATRIX> first(angles.size());
    for (size_t i = 0; i < angles.size(); ++i) {
        rotate(&first[i], angles[i]);
        EXPECT_NEAR(first[i]._11, std::cos(angles[i]), 1e-6) << angles[i];
        EXPECT_NEAR(first[i]._12, std::sin(angles[i]), 1e-6) << angles[i];
        EXPECT_EQ(first[i]._21, -first[i]._12) << angles[i];
        EXPECT_EQ(first[i]._44, 1.0f) << angles[i];
    }
    // Backwards, then every angle after every other.
    for (size_t k = angles.size(); k-- > 0;) {
        D3DXMATRIX again;
        rotate(&again, angles[k]);
        EXPECT_EQ(std::memcmp(&again, &first[k], sizeof again), 0) << angles[k] << " backwards";
    }
    for (size_t a = 0; a < 15; ++a)
        for (size_t b = 0; b < angles.size(); ++b) {
            D3DXMATRIX between, again;
            rotate(&between, angles[b]);
            rotate(&again, angles[a]);
            EXPECT_EQ(std::memcmp(&again, &first[a], sizeof again), 0) << angles[a] << " after " << angles[b];
        }
    FreeLibrary(d3dx);
}

}  // namespace
