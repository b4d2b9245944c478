// The test controls of the hosts and the window manager.
#include "testing.h"

#include "input.h"
#include "internal.h"
#include "host/host.h"
#include "user32/present.h"

void PlatformHostUseHeadless() { host::UseHeadless(); }

// Reads one pixel of a window's client area, with x and y in client coordinates, from its
// top-level window's surface. It returns false when the point lies outside the client area or
// beyond the surface.
bool PlatformWindowPixel(HWND handle, int x, int y, DWORD* pixel) {
    user32::Window* w = user32::Find(handle);
    if (w == nullptr || pixel == nullptr) return false;
    const RECT client = user32::ClientInTopLevel(w);
    const int px = client.left + x, py = client.top + y;
    // Bounding by the client rect keeps a child from reading its neighbours' or parent's pixels;
    // negative x or y also fails here.
    if (px < client.left || py < client.top || px >= client.right || py >= client.bottom) return false;
    user32::Window* top = user32::TopLevelOf(w);
    if (px < 0 || py < 0 || px >= top->surface.width || py >= top->surface.height) return false;
    *pixel = top->surface.pixels[static_cast<size_t>(py) * static_cast<size_t>(top->surface.width) + static_cast<size_t>(px)];
    return true;
}

// Uses the first visible, non-minimised top-level window that contains the point, in TopLevels
// order, which NewWindow keeps newest first. A point on that window's frame gets the fixed frame
// colour, and a point no window covers gets the desktop colour.
bool PlatformScreenPixel(int x, int y, DWORD* pixel) {
    int width = 0, height = 0;
    if (pixel == nullptr || !PlatformDisplayMode(&width, &height)) return false;
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    for (user32::Window* top : user32::TopLevels()) {
        if (!(top->style & WS_VISIBLE) || top->iconic) continue;
        const RECT& r = top->rect;
        if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) continue;
        POINT p{x - r.left - top->border.left, y - r.top - top->border.top};
        if (!PlatformWindowPixel(top->handle, p.x, p.y, pixel)) *pixel = 0x808080;  // the frame
        return true;
    }
    *pixel = 0x3A6EA5;  // the desktop
    return true;
}

// Handles are copied and looked up again one by one because painting a window may destroy windows
// and change TopLevels.
void PlatformPaintAll() {
    std::vector<HWND> tops;
    for (user32::Window* top : user32::TopLevels()) tops.push_back(top->handle);
    for (HWND h : tops) user32::PaintTree(user32::Find(h));
}

void PlatformInjectMouse(int x, int y, UINT message) { user32::InjectMouse(POINT{x, y}, message); }

void PlatformInjectKey(int virtualKey, bool down) { user32::InjectKey(virtualKey, down); }

// These four functions raise host events through the headless host, which host::UseHeadless
// installs.
void PlatformHostMinimize(HWND window) { host::HeadlessEvent({host::Event::Minimized, window}); }
void PlatformHostRestore(HWND window) { host::HeadlessEvent({host::Event::Restored, window}); }
void PlatformHostMove(HWND window, int x, int y) { host::HeadlessEvent({host::Event::Moved, window, POINT{x, y}}); }
void PlatformHostFocusLost(HWND window) { host::HeadlessEvent({host::Event::FocusLost, window}); }
