// Activation, the foreground, the keyboard focus and the mouse capture.
#include <algorithm>

#include "internal.h"

namespace user32 {
namespace {

HWND activeWindow = nullptr;
HWND focusWindow = nullptr;
HWND captureWindow = nullptr;

LRESULT Send(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(window->handle, message, wParam, lParam);
}

}  // namespace

// The next top-level window that may become active once `leaving` goes.
Window* NextActivatable(Window* leaving) {
    for (Window* w : TopLevels())
        if (w != leaving && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->iconic && !w->destroying)
            return w;
    return nullptr;
}

// No window of the program is active any more: another program's window is.
void Deactivate() {
    Window* old = Find(activeWindow);
    activeWindow = nullptr;
    if (old == nullptr) return;
    const HWND handle = old->handle;
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if (Find(handle)) Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic), 0);
    if (Find(handle)) Send(old, WM_ACTIVATEAPP, FALSE, 0);
    Window* focus = Find(focusWindow);
    if (focus && TopLevelOf(focus) == old) {
        focusWindow = nullptr;
        Send(focus, WM_KILLFOCUS, 0, 0);
    }
}

void Activate(Window* window, WORD how) {
    Window* old = Find(activeWindow);
    if (old == window) return;
    HWND oldHandle = old ? old->handle : nullptr;
    if (old) {
        activeWindow = nullptr;
        Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(window ? window->handle : nullptr));
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic), reinterpret_cast<LPARAM>(window ? window->handle : nullptr));
        Window* focus = Find(focusWindow);
        if (focus && TopLevelOf(focus) == old) {
            focusWindow = nullptr;
            if (Find(focus->handle)) Send(focus, WM_KILLFOCUS, 0, 0);
        }
    }
    if (window == nullptr || !Find(window->handle)) return;
    activeWindow = window->handle;
    auto& tops = TopLevels();
    tops.erase(std::remove(tops.begin(), tops.end(), window), tops.end());
    tops.insert(tops.begin(), window);
    if (!old) Send(window, WM_ACTIVATEAPP, TRUE, 0);
    Send(window, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(oldHandle));
    Send(window, WM_ACTIVATE, MAKEWPARAM(how, window->iconic), reinterpret_cast<LPARAM>(oldHandle));
    // The focus follows the activation unless the window moved it inside itself.
    if (activeWindow == window->handle) {
        Window* focus = Find(focusWindow);
        if (!focus || TopLevelOf(focus) != window) SetFocus(window->handle);
    }
    HostWindowChanged(window);
}

void ReleaseCaptureOf(Window* window) {
    if (window && captureWindow == window->handle) ReleaseCapture();
}

void FocusLostToAnotherProgram(Window* topLevel) {
    // Only the active window's host window can lose the focus to another
    // program; other windows lose it to a window of this one.
    if (topLevel != nullptr && activeWindow == topLevel->handle) Deactivate();
}

// A window that goes away leaves no state behind.
void ForgetWindow(HWND handle) {
    if (focusWindow == handle) focusWindow = nullptr;
    if (captureWindow == handle) captureWindow = nullptr;
    if (activeWindow == handle) activeWindow = nullptr;
}

// The focus leaves a window that is hidden, disabled or destroyed, and any
// descendant of it: to its parent, or to no window for a top-level one.
void FocusLeaves(Window* window) {
    Window* focus = Find(focusWindow);
    if (focus == nullptr || (focus != window && !IsChild(window->handle, focusWindow))) return;
    if (window->parent)
        SetFocus(window->parent->handle);
    else
        focusWindow = nullptr;
}

// A top-level window that is hidden or destroyed hands the activation on.
void ActivateOther(Window* leaving) {
    if (activeWindow != leaving->handle) return;
    Window* next = NextActivatable(leaving);
    if (next)
        Activate(next, WA_ACTIVE);
    else
        Deactivate();
}

}  // namespace user32

using namespace user32;

HWND WINAPI SetFocus(HWND handle) {
    HWND old = focusWindow;
    if (handle == nullptr) {
        if (Window* o = Find(old)) {
            focusWindow = nullptr;
            SendMessageA(o->handle, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = Find(handle);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (handle == old) return old;
    Window* top = TopLevelOf(w);
    if (top->iconic) return nullptr;
    if (activeWindow != top->handle) {
        Activate(top, WA_ACTIVE);
        if (!Find(handle)) return nullptr;
        old = focusWindow;
        if (old == handle) return old;
    }
    focusWindow = handle;
    if (Window* o = Find(old)) SendMessageA(o->handle, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (Find(handle) && focusWindow == handle) SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return Find(old) ? old : nullptr;
}

HWND WINAPI GetFocus(void) { return Find(focusWindow) ? focusWindow : nullptr; }

HWND WINAPI SetActiveWindow(HWND handle) {
    HWND old = activeWindow;
    Window* w = TopLevelOf(Find(handle));
    if (handle && !w) return nullptr;
    if (w)
        Activate(w, WA_ACTIVE);
    else
        Deactivate();
    return old;
}

HWND WINAPI GetActiveWindow(void) { return Find(activeWindow) ? activeWindow : nullptr; }

BOOL WINAPI SetForegroundWindow(HWND handle) {
    Window* w = TopLevelOf(Find(handle));
    if (!w) return FALSE;
    Activate(w, WA_ACTIVE);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return GetActiveWindow(); }

HWND WINAPI SetCapture(HWND handle) {
    HWND old = captureWindow;
    if (!Find(handle)) return Find(old) ? old : nullptr;
    captureWindow = handle;
    if (old != handle)
        if (Find(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    return Find(old) ? old : nullptr;
}

HWND WINAPI GetCapture(void) { return Find(captureWindow) ? captureWindow : nullptr; }

BOOL WINAPI ReleaseCapture(void) {
    HWND old = captureWindow;
    captureWindow = nullptr;
    if (Find(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

