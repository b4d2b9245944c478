// Positions and sizes: rectangles and frames, showing, minimising,
// maximising and restoring, moving and sizing, and the screen's metrics.
#include <algorithm>

#include "internal.h"
#include "host/host.h"

namespace user32 {

void SendSizeAndMove(Window* window) {
    const RECT client = ClientRectOf(window);
    SendMessageA(window->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    const POINT origin = ClientOrigin(window);
    SendMessageA(window->handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

namespace {

// Only a top-level iconic window counts as minimised here, because Minimise leaves an iconic child
// where it is, with its rect and client area unchanged.
bool Minimised(const Window* window) { return window->iconic && window->parent == nullptr; }

// Windows keeps a minimised top-level window out of sight as a small frame.
constexpr int MinimisedX = -32000;
constexpr int MinimisedY = -32000;
constexpr int MinimisedWidth = 160;
constexpr int MinimisedHeight = 24;

// Marks the window iconic. A child only hears SIZE_MINIMIZED. A top-level window saves its rect in
// normalRect for Restore and is then moved to the off-screen frame. A window that is already
// iconic returns at once, so normalRect is never overwritten by the off-screen frame.
void Minimise(Window* w, int command, bool wasVisible) {
    const HWND handle = w->handle;
    if (w->iconic) return;
    w->iconic = true;
    w->style |= WS_MINIMIZE;
    if (w->parent) {
        SendMessageA(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    // The move away sends WM_MOVE to (-32000, -32000) and a minimised WM_SIZE
    // of 0 by 0. The activation stays unless another window can take it.
    w->normalRect = w->rect;
    // A hidden top-level window is shown by this same call, because ShowWindow shows a hidden
    // window beforehand only when it is a child.
    SetWindowPos(handle, nullptr, MinimisedX, MinimisedY, MinimisedWidth, MinimisedHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | (wasVisible ? 0 : SWP_SHOWWINDOW));
    // SetWindowPos sends messages whose handlers may destroy the window, which would free w, so
    // the handle is looked up again after every send before w is touched.
    if (!Find(handle)) return;
    // Only SW_MINIMIZE hands activation to another window; SW_SHOWMINIMIZED and SW_SHOWMINNOACTIVE
    // leave it on the minimised window.
    if (command == SW_MINIMIZE && GetActiveWindow() == handle)
        if (Window* next = NextActivatable(w)) Activate(next, WA_ACTIVE);
    if (!Find(handle)) return;
    HostWindowChanged(w);
}

// Back from minimised: the window asks WM_QUERYOPEN, returns to where it was
// (WM_MOVE, WM_SIZE), and when it is the active window the focus goes to it
// and it hears WM_ACTIVATE again.
void Restore(Window* w, bool activate) {
    const HWND handle = w->handle;
    // A zero reply to WM_QUERYOPEN keeps the window minimised, with no state changed.
    if (!SendMessageA(handle, WM_QUERYOPEN, 0, 0) || !Find(handle)) return;
    w->iconic = false;
    w->style &= ~WS_MINIMIZE;
    // Minimise never moved a child, so a child only hears WM_SIZE with its current client size,
    // marked maximised when it is zoomed.
    if (w->parent) {
        const RECT client = ClientRectOf(w);
        SendMessageA(handle, WM_SIZE, w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    } else {
        // iconic is cleared before this move so that ClientRectOf and ClientOrigin report the real
        // client area again by the time the move's messages arrive.
        const RECT r = w->normalRect;
        SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Find(handle)) return;
        // When the window is still the active one, kept by Minimise because nothing else could
        // take activation, it gets the focus and WM_ACTIVATE directly rather than going through
        // Activate.
        if (GetActiveWindow() == handle) {
            SetFocus(handle);
            if (Find(handle)) SendMessageA(handle, WM_ACTIVATE, WA_ACTIVE, 0);
        } else if (activate) {
            Activate(w, WA_ACTIVE);
        }
    }
    if (!Find(handle)) return;
    InvalidateTree(w);
    HostWindowChanged(w);
}

}  // namespace

// Left and top are always 0. Example: rect {10, 10, 410, 310} with border {4, 23, 4, 4} gives {0,
// 0, 392, 273}. A frame wider than the rect clamps each extent to 0, and a minimised top-level
// window reports an empty client area.
RECT ClientRectOf(const Window* window) {
    if (Minimised(window)) return RECT{0, 0, 0, 0};
    RECT r{0, 0, window->rect.right - window->rect.left - window->border.left - window->border.right,
           window->rect.bottom - window->rect.top - window->border.top - window->border.bottom};
    if (r.right < 0) r.right = 0;
    if (r.bottom < 0) r.bottom = 0;
    return r;
}

// The origin is in the same coordinates as rect, which are the parent's client coordinates
// (GetWindowRect adds the parent's client origin to reach the screen). A minimised top-level
// window has no client area, so its frame corner is used instead.
POINT ClientOrigin(const Window* window) {
    if (Minimised(window)) return POINT{window->rect.left, window->rect.top};
    return POINT{window->rect.left + window->border.left, window->rect.top + window->border.top};
}

// Gives the client rect in the client coordinates of its top-level window by adding the client
// offsets of every window below the top. For the top-level window itself the loop never runs, so
// its rect starts at (0, 0). Example: a child at (10, 20) with a 2-pixel border directly under a
// top-level window gives a client area starting at (12, 22).
RECT ClientInTopLevel(Window* window) {
    RECT client = ClientRectOf(window);
    int x = 0, y = 0;
    for (Window* w = window; w->parent; w = w->parent) {
        x += w->rect.left + w->border.left;
        y += w->rect.top + w->border.top;
    }
    return RECT{x, y, x + client.right, y + client.bottom};
}

// One side width, chosen by style, is used for all four edges; the edge extras are added to it,
// and the caption height is added to the top. Example: WS_THICKFRAME with WS_CAPTION gives {4, 23,
// 4, 4}. WS_BORDER with WS_EX_CLIENTEDGE gives 1 + 2 = 3 on every side.
void FrameFor(DWORD style, DWORD exStyle, RECT* border) {
    int side = 0;
    // The frames exclude each other: a thick frame beats a dialog frame, which beats a plain
    // border. Because WS_CAPTION includes the WS_DLGFRAME bit, a captioned window without a thick
    // frame takes the dialog width, so WS_CAPTION alone gives {3, 22, 3, 3}.
    if (style & WS_THICKFRAME)
        side = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        side = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        side = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) side += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) side += GetSystemMetrics(SM_CXBORDER);
    *border = RECT{side, side, side, side};
    if ((style & WS_CAPTION) == WS_CAPTION) border->top += GetSystemMetrics(SM_CYCAPTION);
}

}  // namespace user32

using namespace user32;

BOOL WINAPI IsIconic(HWND handle) {
    Window* w = Find(handle);
    return w && w->iconic;
}

// Returns whether the window was visible before the call, for every command.
BOOL WINAPI ShowWindow(HWND handle, int command) {
    Window* w = Find(handle);
    if (w == nullptr) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool top = w->parent == nullptr;
    switch (command) {
        // Hiding a window that is already hidden sends nothing.
        case SW_HIDE:
            if (wasVisible)
                SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
            return wasVisible;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            // A hidden child is shown here, before Minimise runs; a top-level window is shown by
            // Minimise's own SetWindowPos instead.
            if (!wasVisible && w->parent)
                SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (Find(handle)) Minimise(w, command, wasVisible);
            return wasVisible;
        case SW_RESTORE:
        case SW_SHOWMAXIMIZED:
        case SW_SHOWNORMAL:
        case SW_SHOW:
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
        // Every other command, including unknown values, takes this show path.
        default: {
            if (!wasVisible)
                SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (!Find(handle)) return wasVisible;
            // Only SW_RESTORE and SW_SHOWNORMAL bring back an iconic window; SW_SHOW on an iconic
            // window leaves it minimised.
            const bool restore = w->iconic && (command == SW_RESTORE || command == SW_SHOWNORMAL);
            // Only top-level windows are activated, and only when they are newly shown, restored
            // or maximised; SW_SHOW on a window that is already visible leaves activation alone.
            const bool activate = top && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                                  (!wasVisible || restore || command == SW_SHOWMAXIMIZED);
            if (restore) {
                Restore(w, activate);
                return wasVisible;
            }
            if (activate) Activate(w, WA_ACTIVE);
            if (!Find(handle)) return wasVisible;
            // NewWindow sets needSize for overlapped windows, deferring their first WM_SIZE and
            // WM_MOVE until the first show. A maximise sends its own pair and clears the flag in
            // the block below.
            if (w->needSize && !w->iconic && command != SW_SHOWMAXIMIZED) {
                w->needSize = false;
                SendSizeAndMove(w);
                if (!Find(handle)) return wasVisible;
            }
            // Maximises only top-level windows that are not already zoomed, setting rect directly
            // instead of through SetWindowPos. Example: border {4, 23, 4, 4} on a 1024 by 768
            // screen gives rect {-4, -4, 1028, 772}. That puts the client origin at (0, 19) with a
            // size of 1024 by 749, so the caption row stays on screen.
            if (command == SW_SHOWMAXIMIZED && top && !w->zoomed) {
                w->needSize = false;
                w->zoomed = true;
                w->style |= WS_MAXIMIZE;
                int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
                w->rect = RECT{-w->border.left, -(w->border.top - GetSystemMetrics(SM_CYCAPTION)),
                               sw + w->border.right, sh + w->border.bottom};
                ResizeSurface(w);
                const RECT client = ClientRectOf(w);
                SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->border.left, w->rect.top + w->border.top));
                if (Find(handle)) SendMessageA(handle, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.right, client.bottom));
            }
            if (Find(handle)) {
                InvalidateTree(w);
                HostWindowChanged(w);
            }
            return wasVisible;
        }
    }
}

// Paints only when a paint is pending and the window and all its ancestors are visible; returns
// TRUE for any existing window, even when nothing is sent.
BOOL WINAPI UpdateWindow(HWND handle) {
    Window* w = Find(handle);
    if (w == nullptr) return FALSE;
    if (w->needsPaint && VisibleChain(w)) SendMessageA(handle, WM_PAINT, 0, 0);
    return TRUE;
}

// Both a missing window and a null output pointer report ERROR_INVALID_WINDOW_HANDLE.
BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
    Window* w = Find(handle);
    if (w == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = ClientRectOf(w);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
    Window* w = Find(handle);
    if (w == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->rect;
    // A child's rect is held in its parent's client coordinates, so the parent's client origin in
    // screen coordinates is added to it; a top-level rect is already in screen coordinates.
    if (w->parent) {
        POINT origin{0, 0};
        ClientToScreen(w->parent->handle, &origin);
        rect->left += origin.x;
        rect->right += origin.x;
        rect->top += origin.y;
        rect->bottom += origin.y;
    }
    return TRUE;
}

// Adds each ClientOrigin up the chain. Example: a top-level window at (100, 50) with border {4,
// 23, 4, 4} puts its client origin at (104, 73). A child at (10, 20) with no border inside it then
// maps (0, 0) to (114, 93).
BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
    Window* w = Find(handle);
    if (w == nullptr || point == nullptr) return FALSE;
    for (; w; w = w->parent) {
        const POINT origin = ClientOrigin(w);
        point->x += origin.x;
        point->y += origin.y;
    }
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
    POINT origin{0, 0};
    // Converts (0, 0) to find the client origin on screen, then subtracts it.
    if (point == nullptr || !ClientToScreen(handle, &origin)) return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(handle);
    if (w == nullptr) return FALSE;
    WINDOWPOS pos{handle, insertAfter, x, y, cx, cy, flags};
    // SWP_NOMOVE and SWP_NOSIZE fill pos with the current values, so the WM_WINDOWPOSCHANGING
    // handler sees real numbers; moved and sized are computed after the handler runs, so its edits
    // to pos count.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    SendMessageA(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!Find(handle)) return FALSE;
    const bool moved = pos.x != w->rect.left || pos.y != w->rect.top;
    const bool sized = pos.cx != w->rect.right - w->rect.left || pos.cy != w->rect.bottom - w->rect.top;
    // The flags are made to report what actually changes, so a move to the current position
    // reaches WM_WINDOWPOSCHANGED with SWP_NOMOVE set even when the caller did not pass it.
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    // Showing and hiding follow the caller's flags; changes the handler makes to pos.flags do not
    // affect them. When the window is already in the requested state, the flag is removed, so
    // WM_WINDOWPOSCHANGED never reports a change that did not happen.
    if (flags & SWP_SHOWWINDOW) {
        if (w->style & WS_VISIBLE) {
            pos.flags &= ~SWP_SHOWWINDOW;
        } else {
            SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
            if (!Find(handle)) return FALSE;
            w->style |= WS_VISIBLE;
            InvalidateTree(w);
        }
    }
    if (flags & SWP_HIDEWINDOW) {
        if (!(w->style & WS_VISIBLE)) {
            pos.flags &= ~SWP_HIDEWINDOW;
        } else {
            SendMessageA(handle, WM_SHOWWINDOW, FALSE, 0);
            if (!Find(handle)) return FALSE;
            w->style &= ~WS_VISIBLE;
            FocusLeaves(w);
            // Activation passes to another window only for a top-level window that is not being
            // destroyed and when the caller allowed activation. DestroyWindow hides with
            // SWP_NOACTIVATE and calls ActivateOther itself once the window is marked as
            // destroying.
            if (!w->parent && !w->destroying && !(flags & SWP_NOACTIVATE)) ActivateOther(w);
            // The parent is repainted because the hidden child's area now shows the parent.
            if (w->parent) InvalidateRect(w->parent->handle, nullptr, TRUE);
        }
    }
    // A negative size becomes an empty extent, while moved and sized were computed from the
    // unclamped request.
    w->rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    if (sized) {
        // Only top-level windows are given a surface through ResizeSurface; children draw into
        // their top-level window's surface, as PlatformWindowPixel reads it.
        if (!w->parent) ResizeSurface(w);
        InvalidateTree(w);
    }
    if (moved && w->parent) InvalidateRect(w->parent->handle, nullptr, TRUE);
    HostWindowChanged(w);
    SendMessageA(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

// Grows a client rect by the frame FrameFor gives, the inverse of ClientRectOf. Example: {0, 0,
// 400, 300} with WS_OVERLAPPEDWINDOW becomes {-4, -23, 404, 304}, and a window with that rect
// reports a 400 by 300 client area.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (rect == nullptr) return FALSE;
    RECT border;
    FrameFor(style, exStyle, &border);
    rect->left -= border.left;
    rect->top -= border.top;
    rect->right += border.right;
    rect->bottom += border.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// The screen size comes from the host's display mode, falling back to 1024 by 768 when there is no
// host or it reports no mode; every other metric is fixed, and unlisted indices return 0.
int WINAPI GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            int width = 0, height = 0;
            host::Host* h = host::Current();
            if (!h || !h->DisplayMode(&width, &height)) {
                width = 1024;
                height = 768;
            }
            return index == SM_CXSCREEN ? width : height;
        }
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXPADDEDBORDER: return 0;
        case SM_CXMINTRACK: return 116;
        case SM_CYMINTRACK: return 27;
        default: return 0;
    }
}

