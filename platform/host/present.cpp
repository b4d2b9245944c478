// The host's presentation contract for the stand-in's graphics device.
#include "host/present.h"

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "testing.h"

// Asks the current host for the screen size. With no host at all, meaning no display, it returns
// false and leaves width and height untouched.
bool PlatformDisplayMode(int* width, int* height) {
    host::Host* h = host::Current();
    return h != nullptr && h->DisplayMode(width, height);
}

namespace {

// Set by PlatformOnPresent. When non-null it sees every frame presented for a known window,
// whether or not any of the window is visible.
void (*presentHook)(HWND, const void*, int, int, int) = nullptr;

}  // namespace

void PlatformOnPresent(void (*hook)(HWND window, const void* pixels, int width, int height, int pitch)) {
    presentHook = hook;
}

bool PlatformPresent(HWND window, const void* pixels, int width, int height, int pitch) {
    user32::Window* w = user32::Find(window);
    if (w == nullptr || pixels == nullptr) return false;
    if (presentHook != nullptr) presentHook(window, pixels, width, height, pitch);
    user32::Window* top = user32::TopLevelOf(w);
    // A window hidden, itself or through an ancestor, still counts as presented, but nothing is
    // copied.
    if (!user32::VisibleChain(w)) return true;
    RECT client = user32::ClientInTopLevel(w);
    // Clip to every ancestor's client area and to the top-level surface.
    for (user32::Window* a = w->parent; a; a = a->parent) {
        const RECT c = user32::ClientInTopLevel(a);
        client.left = std::max(client.left, c.left);
        client.top = std::max(client.top, c.top);
        client.right = std::min(client.right, c.right);
        client.bottom = std::min(client.bottom, c.bottom);
    }
    const RECT own = user32::ClientInTopLevel(w);
    user32::Surface& s = top->surface;
    const int left = std::max<int>(client.left, 0);
    // Example: own.left 10, width 100, clipped client.right 90 and surface width 200 give right =
    // min(90, 110, 200) = 90, so each row copies from left to 90.
    const int right = std::min<int>({client.right, own.left + width, s.width});
    const int topRow = std::max<int>(client.top, 0);
    const int bottom = std::min<int>({client.bottom, own.top + height, s.height});
    if (right > left) {
        for (int y = topRow; y < bottom; ++y) {
            // Rows and columns are offset from the window's own client origin, not the clipped
            // one, so clipping skips into the source instead of shifting the image. pitch is bytes
            // per row, at 4 bytes a pixel.
            const auto* src = static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y - own.top) * pitch +
                              static_cast<ptrdiff_t>(left - own.left) * 4;
            std::memcpy(&s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(left)], src,
                        static_cast<size_t>(right - left) * 4);
        }
    }
    if (host::Host* h = host::Current()) h->SurfaceChanged(top);
    return true;
}
