// The stand-in's window manager: what user32, gdi32 and comctl32 share inside
// the platform. The hosts see none of it (host/host.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace user32 {

struct WindowClass {
    std::string name;  // as registered
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    bool system = false;
    int windows = 0;  // windows that still use it
};

// The pixels of a top-level window's client area.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // X8R8G8B8, rows of `width`
};

struct Window {
    HWND handle = nullptr;
    WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    Window* parent = nullptr;  // null for a top-level window
    Window* owner = nullptr;
    std::vector<Window*> children;  // top of the z-order first
    RECT rect{};                    // outer rectangle: screen for top-level, parent client otherwise
    RECT border{};                  // frame thickness on each side (client = rect minus these)
    std::string text;
    DWORD threadId = 0;
    bool destroying = false;
    bool needsPaint = false;
    bool needsErase = false;
    bool iconic = false;
    bool zoomed = false;
    bool needSize = false;  // the first WM_SIZE and WM_MOVE wait for the first show
    RECT normalRect{};      // a minimised top-level window's rectangle before it was minimised
    HFONT font = nullptr;
    LONG_PTR controlState = 0;  // the BUTTON control's state bits
    Surface surface;            // top-level windows only
};

// Window objects by handle; null for a handle that is not (or no longer) a
// window. Handles are never used twice, so a window procedure that destroys
// its window while a message is sent to it leaves a handle that finds
// nothing: after every call that sends a message, the window is looked up
// again with Find(handle) before it is touched.
Window* Find(HWND handle);
// All windows, top-level ones in z-order (top first).
std::vector<Window*>& TopLevels();
Window* TopLevelOf(Window* window);
// The client rectangle in the coordinates of the top-level window's client area.
RECT ClientInTopLevel(Window* window);
RECT ClientRectOf(const Window* window);
// The client area's top-left corner in the parent's client coordinates (the
// screen for a top-level window); a minimised window has no client area and
// reports its outer corner.
POINT ClientOrigin(const Window* window);
bool VisibleChain(const Window* window);
void FrameFor(DWORD style, DWORD exStyle, RECT* border);
void InvalidateTree(Window* window);
// The first WM_SIZE and WM_MOVE of a window.
void SendSizeAndMove(Window* window);

// Classes.
WindowClass* FindClass(LPCSTR name, HINSTANCE instance, bool anyInstance);
// Registers a class of the system's own (global, for every module).
void RegisterSystemClass(const char* name, UINT style, WNDPROC proc, HBRUSH background);
void EnsureSystemClasses();
HINSTANCE ProgramInstance();

// Activation and focus.
Window* NextActivatable(Window* leaving);
void Activate(Window* window, WORD how);
void Deactivate();
void ActivateOther(Window* leaving);
void FocusLeaves(Window* window);
void ForgetWindow(HWND handle);
// The host's window lost the keyboard focus to another program.
void FocusLostToAnotherProgram(Window* topLevel);
void ReleaseCaptureOf(Window* window);

// Queue.
void SetKeyDown(int virtualKey, bool down);
// Removes every message and timer of a window that is being destroyed.
void DropMessagesFor(HWND window);

// Timers (timers.cpp): the WM_TIMER of a due timer of `window` (of any
// window with null), due again a period later when `remove` takes it;
// milliseconds until the next timer is due, at most `cap` (how long a modal
// loop may wait for input); and the end of a window's timers.
bool TakeTimerMessage(HWND window, bool remove, MSG* out);
DWORD TimeToNextTimer(DWORD cap);
void DropTimersFor(HWND window);
POINT CursorPos();
void SetCursorPos(POINT screen);

// The hosts (hosts.cpp): what a top-level window shows now, its new pixels,
// and its end; nothing is told of child windows.
void HostWindowChanged(Window* window);
void HostSurfaceChanged(Window* topLevel);
void HostWindowDestroyed(Window* window);
// Carries out what the host's window system reported; WaitForHost first
// waits for it at most `milliseconds`, and is false when there is no host,
// so that nothing can ever arrive.
void PumpHost();
bool WaitForHost(DWORD milliseconds);

// Painting.
void PaintTree(Window* window);
void ResizeSurface(Window* window);
void FillSurface(Window* window, const RECT& rect, uint32_t colour);
uint32_t SystemColour(int index);
// Text in the GUI font at (x, y) of the top-level surface, clipped to `clip`;
// returns the advance width. With `draw` false only measures.
int DrawText(Window* topLevel, const std::string& text, int x, int baseline, const RECT& clip, uint32_t colour,
             bool draw);
int FontAscent();
int FontHeight();

// The BUTTON class and the message box.
void RegisterSystemClasses();
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace user32
