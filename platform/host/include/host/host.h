// Where the stand-in's top-level windows live: an SDL2 window each (the
// program), a canvas each on the page (the web build), or a virtual screen
// (tests). A host is given handles, rectangles and pixels, as a platform's
// display driver is, and knows nothing of the window manager: it reports
// what its window system did as events, in the window's own terms (the
// window, a point of its client area, a key), and the window manager
// (user32) decides what they mean (activation, focus, screen coordinates).
// The headless host is the reference that the others match.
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

// What a host's window system did to one of its windows.
struct Event {
    enum Kind {
        CloseRequested,  // the close box
        Minimized,       // the minimise box or the task bar
        Restored,
        Moved,        // `point`: where the client area now starts on the screen
        FocusLost,    // the keyboard focus went to another program
        FocusGained,  // and came back
        Mouse,        // `point` in the window's client area; `message`
        Key,          // `virtualKey` (0: a key without one) pressed or released (`down`)
    };
    Kind kind;
    HWND window;  // null when the window system named none of the host's
    POINT point{0, 0};
    UINT message = 0;  // WM_MOUSEMOVE, WM_LBUTTONDOWN or WM_LBUTTONUP
    int virtualKey = 0;
    bool down = false;
};
// Takes a host's events, one at a time, in the order they happened.
using Report = void (*)(const Event& event);

struct Host {
    virtual ~Host() = default;
    virtual bool DisplayMode(int* width, int* height) = 0;
    virtual void WindowChanged(const WindowView& window) = 0;  // shown, hidden, moved, resized, retitled
    virtual void WindowDestroyed(HWND window) = 0;
    // New pixels of a window's client area: X8R8G8B8, rows of `width`.
    virtual void SurfaceChanged(HWND window, const uint32_t* pixels, int width, int height) = 0;
    // Reports the events that are waiting; Wait first sleeps until one
    // arrives or the time is up.
    virtual void Pump(Report report) = 0;
    virtual void Wait(DWORD milliseconds, Report report) = 0;
};

// The host in use: the headless one if a test asked for it, otherwise SDL2
// (the browser's page in the web build), otherwise (no display at all) none.
Host* Current();
void UseHeadless();
// An event of the headless host's window system, reported at its next Pump
// as a real host reports its own.
void HeadlessEvent(const Event& event);

}  // namespace host
