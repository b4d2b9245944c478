// The default window procedure: what Windows does with a message that a
// window procedure passes on.
#include <algorithm>
#include <cstring>
#include <new>

#include "internal.h"

namespace {

using namespace user32;

// WM_NCCREATE: the window takes its text from the creation parameters;
// without memory for it the creation fails.
LRESULT TakeCreationText(Window* w, const CREATESTRUCTA* cs) {
    try {
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

LRESULT SetText(Window* w, const char* text) {
    try {
        w->text = text ? text : "";
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    HostWindowChanged(w);
    return TRUE;
}

// WM_GETTEXT: as much of the text as fits, always ended by a zero.
LRESULT CopyText(const Window* w, WPARAM size, char* out) {
    if (size == 0 || out == nullptr) return 0;
    const size_t n = std::min(w->text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, w->text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

// WM_ERASEBKGND: the client area in the class's background brush, if any.
LRESULT EraseBackground(HWND window, HDC dc) {
    HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
    if (brush == nullptr) return 0;
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, brush);
    return 1;
}

// WM_SYSCOMMAND: the system menu's commands and what the caption's boxes send.
LRESULT SystemCommand(HWND window, WPARAM command) {
    switch (command & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        default: return 0;
    }
}

// WM_MOUSEACTIVATE: a child asks its parent first; otherwise activate.
LRESULT MouseActivate(const Window* w, WPARAM wParam, LPARAM lParam) {
    if ((w->style & WS_CHILD) && w->parent)
        if (const LRESULT answer = SendMessageA(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
    return MA_ACTIVATE;
}

// WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE for what changed. The move may
// destroy the window; the size is then not sent.
LRESULT PositionChanged(Window* w, const WINDOWPOS* pos) {
    if (pos == nullptr) return 0;
    const HWND window = w->handle;
    if (!(pos->flags & SWP_NOMOVE)) {
        const POINT origin = ClientOrigin(w);
        SendMessageA(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (!(pos->flags & SWP_NOSIZE) && Find(window)) {
        const RECT client = ClientRectOf(w);
        const WPARAM kind = w->iconic ? SIZE_MINIMIZED : w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageA(window, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
    }
    return 0;
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (w == nullptr) return 0;
    switch (message) {
        case WM_NCCREATE: return TakeCreationText(w, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        case WM_SETTEXT: return SetText(w, reinterpret_cast<const char*>(lParam));
        case WM_GETTEXT: return CopyText(w, wParam, reinterpret_cast<char*>(lParam));
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return EraseBackground(window, reinterpret_cast<HDC>(wParam));
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_SYSCOMMAND: return SystemCommand(window, wParam);
        case WM_SYSKEYDOWN:
            // Alt+F4 asks the top-level window to close.
            if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessageA(TopLevelOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
            return 0;
        case WM_NCACTIVATE: return TRUE;
        case WM_QUERYOPEN: return TRUE;
        case WM_MOUSEACTIVATE: return MouseActivate(w, wParam, lParam);
        case WM_WINDOWPOSCHANGED: return PositionChanged(w, reinterpret_cast<const WINDOWPOS*>(lParam));
        default: return 0;
    }
}
