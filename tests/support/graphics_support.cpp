/*
 * Support for the graphics tests. GraphicsReset tears the layer down and zeroes GraphicsState. The
 * surface fixture calls it first in SetUp, then opens a host window and a 600 by 580 screen on
 * that window, and calls it again in TearDown before the window is destroyed. Frame and Pixel read
 * the back buffer's RGB values, Fill clears the back buffer, and Measure finds the bounding box of
 * the pixels that differ from a background colour.
 */
#include "graphics_support.h"

#include <cstring>

void GraphicsReset() {
    // The heap handle is read before GraphicsShutdown runs, because the memset below erases it; it
    // is destroyed here only in the case the note names.
    HANDLE heap = GraphicsState.heap;
    const bool heapSurvives = GraphicsState.d3dxLibrary == nullptr;  // GraphicsShutdown leaves it then
    GraphicsShutdown();
    if (heapSurvives && heap) HeapDestroy(heap);
    std::memset(&GraphicsState, 0, sizeof GraphicsState);
}

void GraphicsSurfaceTest::SetUp() {
    GraphicsReset();
    window_ = CreateHostWindow(SurfaceWidth, SurfaceHeight);
    ASSERT_NE(window_, nullptr);
    ASSERT_NE(GraphicsInit(), 0);
    // A zero display mode width after a successful init means no usable adapter, so the test is
    // skipped rather than failed.
    if (GraphicsState.displayMode.Width == 0) GTEST_SKIP() << "no display adapter";
    ASSERT_EQ(ScreenOpen(SurfaceWidth, SurfaceHeight, 0, window_, DemoScreenFlags), 1);
}

void GraphicsSurfaceTest::TearDown() {
    GraphicsReset();
    DestroyHostWindow(window_);
    window_ = nullptr;
}

std::vector<uint32_t> GraphicsSurfaceTest::Frame() {
    std::vector<uint32_t> frame(static_cast<size_t>(SurfaceWidth) * SurfaceHeight, 0);
    D3DLOCKED_RECT locked;
    // On a failed lock the failure is recorded and an all-zero frame is returned, so callers still
    // get a full-size vector.
    if (FAILED(GraphicsState.backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "back buffer cannot be locked";
        return frame;
    }
    for (int y = 0; y < SurfaceHeight; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        // Rows are reached through Pitch, which can be wider than Width * 4, and the mask drops
        // alpha: 0xff336699 becomes 0x336699.
        for (int x = 0; x < SurfaceWidth; ++x) frame[static_cast<size_t>(y) * SurfaceWidth + x] = row[x] & 0xffffffu;
    }
    GraphicsState.backBuffer->UnlockRect();
    return frame;
}

uint32_t GraphicsSurfaceTest::Pixel(int x, int y) { return Frame()[static_cast<size_t>(y) * SurfaceWidth + x]; }

void GraphicsSurfaceTest::Fill(uint32_t rgb) {
    GraphicsState.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u | rgb, 1.0f, 0);
}

// Left and top start at the width and height so the first differing pixel sets them. With no
// differing pixel the result is count 0, left = width, top = height, right = bottom = 0. Example:
// width 600 and index 1205 give x 5 and y 2, so the box is 5..6 by 2..3.
Coverage Measure(const std::vector<uint32_t>& frame, int width, uint32_t background) {
    Coverage c;
    c.left = width;
    c.top = static_cast<int>(frame.size()) / width;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == background) continue;
        int x = static_cast<int>(i % static_cast<size_t>(width)), y = static_cast<int>(i / static_cast<size_t>(width));
        ++c.count;
        c.left = std::min(c.left, x);
        c.top = std::min(c.top, y);
        c.right = std::max(c.right, x + 1);
        c.bottom = std::max(c.bottom, y + 1);
    }
    return c;
}
