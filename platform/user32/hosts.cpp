// The window manager's side of the hosts: what it tells them of its
// top-level windows, what their window systems report back, and the frames
// that the graphics device presents into a window.
#include <algorithm>
#include <cstring>

#include "input.h"
#include "internal.h"
#include "host/host.h"
#include "user32/present.h"
#include "testing.h"

namespace user32 {

void HostWindowChanged(Window* window) {
    host::Host* h = host::Current();
    if (h == nullptr || window == nullptr || window->parent) return;
    host::WindowView view;
    view.handle = window->handle;
    view.visible = (window->style & WS_VISIBLE) != 0;
    view.minimised = window->iconic;
    const RECT client = ClientRectOf(window);
    const POINT origin = ClientOrigin(window);
    view.client = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    view.title = window->text.c_str();
    h->WindowChanged(view);
}

void HostSurfaceChanged(Window* topLevel) {
    host::Host* h = host::Current();
    if (h == nullptr || topLevel == nullptr) return;
    const Surface& s = topLevel->surface;
    h->SurfaceChanged(topLevel->handle, s.pixels.data(), s.width, s.height);
}

void HostWindowDestroyed(Window* window) {
    if (window->parent) return;
    if (host::Host* h = host::Current()) h->WindowDestroyed(window->handle);
}

}  // namespace user32

bool PlatformDisplayMode(int* width, int* height) {
    host::Host* h = host::Current();
    return h != nullptr && h->DisplayMode(width, height);
}

namespace {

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
    const int right = std::min<int>({client.right, own.left + width, s.width});
    const int topRow = std::max<int>(client.top, 0);
    const int bottom = std::min<int>({client.bottom, own.top + height, s.height});
    if (right > left) {
        for (int y = topRow; y < bottom; ++y) {
            const auto* src = static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y - own.top) * pitch +
                              static_cast<ptrdiff_t>(left - own.left) * 4;
            std::memcpy(&s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(left)], src,
                        static_cast<size_t>(right - left) * 4);
        }
    }
    user32::HostSurfaceChanged(top);
    return true;
}

namespace user32 {
namespace {

// What a host's window system did, turned into the messages and calls with
// which Windows reports the same. The host names the window by the handle
// it was given, which may name no window any more.
void Report(const host::Event& event) {
    const HWND window = event.window;
    Window* w = Find(window);
    if (w == nullptr) {
        // Keys still count when their window is gone: the keyboard's state
        // changes all the same.
        if (event.kind == host::Event::Key && event.virtualKey != 0) InjectKey(event.virtualKey, event.down);
        return;
    }
    switch (event.kind) {
        case host::Event::CloseRequested: PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case host::Event::Minimized:
            if (!w->iconic) PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case host::Event::Restored:
            if (w->iconic) PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
            break;
        case host::Event::Moved: {
            if (w->parent || w->iconic) break;
            const POINT origin = ClientOrigin(w);
            if (origin.x == event.point.x && origin.y == event.point.y) break;
            SetWindowPos(window, nullptr, event.point.x - w->border.left, event.point.y - w->border.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case host::Event::FocusLost: FocusLostToAnotherProgram(TopLevelOf(w)); break;
        case host::Event::FocusGained:
            if (GetActiveWindow() != window && IsWindowEnabled(window)) SetActiveWindow(window);
            break;
        case host::Event::Mouse: {
            POINT screen = event.point;
            ClientToScreen(window, &screen);
            InjectMouse(screen, event.message);
            break;
        }
        case host::Event::Key:
            // A key pressed in a window of the program that is not active
            // activates it first, as a click on it would have.
            if (event.down && GetActiveWindow() != window) SetActiveWindow(window);
            if (event.virtualKey != 0) InjectKey(event.virtualKey, event.down);
            break;
    }
}

}  // namespace

void PumpHost() {
    if (host::Host* h = host::Current()) h->Pump(Report);
}

bool WaitForHost(DWORD milliseconds) {
    host::Host* h = host::Current();
    if (h == nullptr) return false;
    h->Wait(milliseconds, Report);
    return true;
}

}  // namespace user32
