// Input and host-window changes on the headless host: they wait in the host
// as a real host's events do, and reach user32 when the queue is next read.
#include "testing.h"
#include "window_input.h"

namespace input {

std::string Missing() { return ""; }

// The mouse moves only when it goes somewhere else, as a real one does.
void Mouse(POINT screen, UINT message) {
    static POINT at{-1, -1};
    if (screen.x != at.x || screen.y != at.y) PlatformInjectMouse(screen.x, screen.y, WM_MOUSEMOVE);
    at = screen;
    if (message != WM_MOUSEMOVE) PlatformInjectMouse(screen.x, screen.y, message);
}

void Click(POINT screen) {
    Mouse(screen, WM_LBUTTONDOWN);
    Mouse(screen, WM_LBUTTONUP);
}

void Key(int virtualKey, bool down) { PlatformInjectKey(virtualKey, down); }

void HostMinimize(HWND topLevel) { PlatformHostMinimize(topLevel); }
void HostRestore(HWND topLevel) { PlatformHostRestore(topLevel); }
void HostMove(HWND topLevel, POINT client) { PlatformHostMove(topLevel, client.x, client.y); }
void HostFocusAway(HWND topLevel) { PlatformHostFocusLost(topLevel); }

void Settle() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

}  // namespace input
