// Where the stand-in's top-level windows live: an SDL2 window each (the
// program), a canvas each on the page (the web build), or a virtual screen
// (tests). A host backend is given handles,
// rectangles and pixels, as a platform's display driver is, and knows
// nothing of the window manager's objects; what its window system does comes
// back through the functions at the end, which the window manager (user32)
// carries out as Windows does.
#pragma once

#include <windows.h>

#include <cstdint>

namespace host {

// A top-level window as a host shows it.
struct WindowView {
    HWND handle = nullptr;
    bool visible = false;
    bool minimised = false;
    RECT client{};  // the client area on the screen; empty while minimised
    const char* title = "";  // valid during the call
};

struct Host {
    virtual ~Host() = default;
    virtual bool DisplayMode(int* width, int* height) = 0;
    virtual void WindowChanged(const WindowView& window) = 0;  // shown, hidden, moved, resized, retitled
    virtual void WindowDestroyed(HWND window) = 0;
    // New pixels of a window's client area: X8R8G8B8, rows of `width`.
    virtual void SurfaceChanged(HWND window, const uint32_t* pixels, int width, int height) = 0;
    virtual void Pump() = 0;                   // moves pending input into the queue
    virtual void Wait(DWORD milliseconds) = 0;  // sleeps until input or the time is up
};

// The host in use: the headless one if a test asked for it, otherwise SDL2
// (the browser's page in the web build), otherwise (no display at all) none.
Host* Current();
Host* Headless();
Host* CreateSdl();      // null when SDL2 finds no display
Host* CreateBrowser();  // null when the program runs on no page
void UseHeadless();
// Runs `change` on the headless host at its next Pump, as a real host
// handles its window system's events.
void HeadlessLater(void (*change)(HWND, POINT), HWND window, POINT point);

// What a host's window system did to a top-level window, reported as
// Windows reports it: a close request, minimised and restored (the system
// commands of the minimise box and the task bar), moved so that its client
// area starts at `client`, the keyboard focus lost to another program or
// given back.
void CloseRequested(HWND window, POINT = {});
void Minimized(HWND window, POINT = {});
void Restored(HWND window, POINT = {});
void Moved(HWND window, POINT client);
void FocusLost(HWND window, POINT = {});
void FocusGained(HWND window, POINT = {});
// Input: the mouse at a point of the screen (WM_MOUSEMOVE, WM_LBUTTONDOWN or
// WM_LBUTTONUP), and a virtual key pressed or released.
void Mouse(POINT screen, UINT message);
void Key(int virtualKey, bool down);

}  // namespace host
