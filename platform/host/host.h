// Where the stand-in's top-level windows live: an SDL2 window each (the
// program) or a virtual screen (tests). user32 tells the host what changed;
// the host feeds input back through user32's queue.
#pragma once

#include "user32/internal.h"

namespace host {

struct Host {
    virtual ~Host() = default;
    virtual bool DisplayMode(int* width, int* height) = 0;
    virtual void WindowChanged(user32::Window* window) = 0;  // shown, hidden, moved, resized, retitled
    virtual void WindowDestroyed(user32::Window* window) = 0;
    virtual void SurfaceChanged(user32::Window* window) = 0;  // new pixels to show
    virtual void Pump() = 0;                                  // moves pending input into the queue
    virtual void Wait(DWORD milliseconds) = 0;                // sleeps until input or the time is up
};

// The host in use: the headless one if a test asked for it, otherwise SDL2,
// otherwise (no display at all) none.
Host* Current();
Host* Headless();
Host* CreateSdl();  // null when SDL2 finds no display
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

}  // namespace host
