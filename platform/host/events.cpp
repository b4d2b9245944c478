// What a host's window system does to top-level windows, turned into the
// messages and calls with which Windows reports the same.
#include "host/host.h"

namespace host {

void CloseRequested(HWND window, POINT) {
    if (IsWindow(window)) PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Minimized(HWND window, POINT) {
    if (IsWindow(window) && !IsIconic(window)) PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void Restored(HWND window, POINT) {
    if (IsWindow(window) && IsIconic(window)) PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void Moved(HWND window, POINT client) {
    user32::Window* w = user32::Find(window);
    if (w == nullptr || w->parent || w->iconic) return;
    const POINT origin = user32::ClientOrigin(w);
    if (origin.x == client.x && origin.y == client.y) return;
    SetWindowPos(window, nullptr, client.x - w->border.left, client.y - w->border.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FocusLost(HWND window, POINT) { user32::FocusLostToAnotherProgram(user32::TopLevelOf(user32::Find(window))); }

void FocusGained(HWND window, POINT) {
    if (IsWindow(window) && GetActiveWindow() != window && IsWindowEnabled(window)) SetActiveWindow(window);
}

}  // namespace host
