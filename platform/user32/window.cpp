// Window objects and their tree: creation and destruction, the handle table,
// parents and children, styles and window data, text, enable state and
// enumeration.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "internal.h"
#include "kernel32/faults.h"

namespace user32 {
namespace {

// The table is allocated once and never deleted, so it stays usable for the whole run, including
// static destruction.
std::map<uintptr_t, Window*>& Handles() {
    static auto* handles = new std::map<uintptr_t, Window*>();
    return *handles;
}

// NewWindow steps this by 4 for each window, so no handle value is reused within a run.
uintptr_t nextHandle = 0x10020;
int cursorCount = 0;

void Unlink(Window* window) {
    // A window lives either in its parent's children or in TopLevels, never both.
    std::vector<Window*>& list = window->parent ? window->parent->children : TopLevels();
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

LRESULT Send(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(window->handle, message, wParam, lParam);
}

// Sends WM_PARENTNOTIFY up through the WS_CHILD ancestors, with the event in the low word and the
// window's id in the high word. A parent with WS_EX_NOPARENTNOTIFY is told but stops the climb,
// and a window with that style notifies no one.
void NotifyParents(Window* window, UINT event) {
    if (window->exStyle & WS_EX_NOPARENTNOTIFY) return;
    for (Window* w = window; w->parent && (w->style & WS_CHILD); w = w->parent) {
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(window->id)),
             reinterpret_cast<LPARAM>(window->handle));
        if (w->parent->exStyle & WS_EX_NOPARENTNOTIFY) break;
    }
}

// WM_DESTROY reaches a parent before its children. The children list is copied because handlers
// may destroy children and so change the list.
void SendDestroy(Window* window) {
    Send(window, WM_DESTROY, 0, 0);
    std::vector<Window*> children;
    try {
        children = window->children;
    } catch (const std::bad_alloc&) {
        // Without memory for the list the children are walked in place.
        for (size_t i = 0; i < window->children.size(); ++i) SendDestroy(window->children[i]);
        return;
    }
    for (Window* child : children)
        if (Find(child->handle)) SendDestroy(child);
}

// Frees depth first, so WM_NCDESTROY reaches children before their parent, the reverse of the
// WM_DESTROY order.
void FreeTree(Window* window) {
    // Each child leaves the list as it is freed.
    while (!window->children.empty()) FreeTree(window->children.front());
    SendMessageA(window->handle, WM_NCDESTROY, 0, 0);
    HostWindowDestroyed(window);
    Unlink(window);
    Handles().erase(reinterpret_cast<uintptr_t>(window->handle));
    // Undoes the count added in NewWindow.
    if (window->windowClass) window->windowClass->windows--;
    ForgetWindow(window->handle);
    delete window;
}

// Marks the whole subtree, so any DestroyWindow that a handler makes on it during teardown returns
// at once.
void MarkDestroying(Window* window) {
    window->destroying = true;
    for (Window* child : window->children) MarkDestroying(child);
}

}  // namespace

// Top-level windows, front first; NewWindow inserts each new one at the front.
std::vector<Window*>& TopLevels() {
    static auto* tops = new std::vector<Window*>();
    return *tops;
}

Window* Find(HWND handle) {
    auto& handles = Handles();
    auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
    return it == handles.end() ? nullptr : it->second;
}

// A null window gives null, which RelativesFor and SetWindowLongPtrA rely on for unknown handles.
Window* TopLevelOf(Window* window) {
    while (window && window->parent) window = window->parent;
    return window;
}

void InvalidateTree(Window* window) {
    window->needsPaint = true;
    window->needsErase = true;
    for (Window* child : window->children) InvalidateTree(child);
}

bool VisibleChain(const Window* window) {
    for (; window; window = window->parent)
        if (!(window->style & WS_VISIBLE)) return false;
    return true;
}

}  // namespace user32

using namespace user32;

namespace {

// The class of a new window: the calling module's, else a global one.
WindowClass* ClassFor(LPCSTR className, HINSTANCE instance) {
    // Looks in the given module, or the program's when none is given, and then falls back to the
    // lookup with no module.
    EnsureSystemClasses();
    WindowClass* c = FindClass(className, instance ? instance : ProgramInstance(), false);
    if (c == nullptr) c = FindClass(className, nullptr, true);
    if (c == nullptr) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return c;
}

// A child's parent, or a top-level window's owner (the top-level window of
// the one given); false, with the error set, when the window given is not
// one, or a child has none.
bool RelativesFor(DWORD style, HWND parentHandle, Window** parent, Window** owner) {
    *parent = nullptr;
    *owner = nullptr;
    // A child needs an existing parent; the error tells a null parent apart from an unknown
    // handle.
    if (style & WS_CHILD) {
        *parent = Find(parentHandle);
        if (*parent == nullptr) {
            SetLastError(parentHandle ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
            return false;
        }
    } else if (parentHandle) {
        *owner = TopLevelOf(Find(parentHandle));
        if (*owner == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
    }
    return true;
}

// The window object, entered in the handle table and the window tree, with
// the styles Windows adds and its rectangle; the creation parameters get the
// position, size and extended style that it takes. Null, with the error set,
// when memory runs out.
Window* NewWindow(WindowClass* c, Window* parent, Window* owner, CREATESTRUCTA& cs) {
    // When PlatformAllocationFails returns true, the same path as a failed allocation is taken.
    Window* w = PlatformAllocationFails() ? nullptr : new (std::nothrow) Window();
    if (w == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const DWORD style = static_cast<DWORD>(cs.style);
    DWORD exStyle = cs.dwExStyle;
    w->handle = reinterpret_cast<HWND>(nextHandle);
    nextHandle += 4;
    w->windowClass = c;
    c->windows++;
    w->proc = c->proc;
    // WS_VISIBLE is dropped so that the ShowWindow in CreateWindowExA finds the window hidden and
    // sends the show messages.
    w->style = style & ~WS_VISIBLE;  // visible once shown
    if (!(style & WS_CHILD)) {
        w->style |= WS_CLIPSIBLINGS;
        // Top-level windows that are not popups always get a caption, so FrameFor gives them a
        // caption-high top edge.
        if (!(style & WS_POPUP)) w->style |= WS_CAPTION;
        if ((w->style & WS_CAPTION) == WS_CAPTION || (exStyle & WS_EX_DLGMODALFRAME)) exStyle |= WS_EX_WINDOWEDGE;
    }
    w->exStyle = exStyle;
    cs.dwExStyle = exStyle;
    // For a child, hMenu carries its control id.
    w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(cs.hMenu) : 0;
    w->instance = cs.hInstance;
    w->parent = parent;
    w->owner = owner;
    w->threadId = GetCurrentThreadId();
    // CW_USEDEFAULT in x places the window at (0, 0) whatever y is; CW_USEDEFAULT in cx gives 400
    // by 300 whatever cy is.
    if (cs.x == CW_USEDEFAULT) cs.x = cs.y = 0;
    if (cs.cx == CW_USEDEFAULT) {
        cs.cx = 400;
        cs.cy = 300;
    }
    // Overlapped windows keep at least the minimum tracking size, and get
    // their first WM_SIZE and WM_MOVE when they are shown.
    const bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    if (overlapped) {
        // For example, a 50 by 10 overlapped window grows to 116 by 27.
        cs.cx = std::max(cs.cx, GetSystemMetrics(SM_CXMINTRACK));
        cs.cy = std::max(cs.cy, GetSystemMetrics(SM_CYMINTRACK));
    }
    // Popups and children get WM_SIZE and WM_MOVE right after creation in CreateWindowExA;
    // overlapped windows wait for ShowWindow.
    w->needSize = overlapped;
    w->rect = RECT{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    FrameFor(w->style, w->exStyle, &w->border);
    try {
        Handles()[reinterpret_cast<uintptr_t>(w->handle)] = w;
        if (parent)
            parent->children.push_back(w);  // a new child goes to the bottom of the z-order
        else
            TopLevels().insert(TopLevels().begin(), w);
    } catch (const std::bad_alloc&) {
        // The table entry may already exist if only the list insert failed, so it is erased, and
        // the class count is restored before the object is freed.
        Handles().erase(reinterpret_cast<uintptr_t>(w->handle));
        c->windows--;
        delete w;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!parent) ResizeSurface(w);
    return w;
}

// WM_NCCREATE and WM_CREATE; false when either refuses the window (it is
// destroyed then) or a window procedure destroyed it.
bool SendCreation(HWND handle, CREATESTRUCTA* cs) {
    // A zero reply to WM_NCCREATE, or -1 from WM_CREATE, refuses the window.
    if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(cs))) {
        if (Find(handle)) DestroyWindow(handle);
        return false;
    }
    if (!Find(handle)) return false;
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(cs)) == -1) {
        if (Find(handle)) DestroyWindow(handle);
        return false;
    }
    return Find(handle) != nullptr;
}

}  // namespace

// Steps: class, relatives, object, creation messages, then size and move for non-overlapped
// windows, parent notification, and a show when WS_VISIBLE was asked. Any handler may destroy the
// window, so it returns null whenever the handle has gone.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowClass* c = ClassFor(className, instance);
    if (c == nullptr) return nullptr;
    Window *parent, *owner;
    if (!RelativesFor(style, parentHandle, &parent, &owner)) return nullptr;
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parentHandle;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    Window* w = NewWindow(c, parent, owner, cs);
    if (w == nullptr) return nullptr;
    const HWND handle = w->handle;
    if (!SendCreation(handle, &cs)) return nullptr;
    if (!w->needSize) SendSizeAndMove(w);
    if (!Find(handle)) return nullptr;
    if (parent) NotifyParents(w, WM_CREATE);
    if (!Find(handle)) return nullptr;
    // WS_VISIBLE together with WS_MAXIMIZE shows the window maximised.
    if (style & WS_VISIBLE) ShowWindow(handle, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return Find(handle) ? handle : nullptr;
}

// Only the creating thread may destroy a window. A window already being destroyed returns TRUE, so
// calls made again from inside the teardown do nothing.
BOOL WINAPI DestroyWindow(HWND handle) {
    Window* w = Find(handle);
    if (w == nullptr || w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->destroying) return TRUE;
    if (w->parent) NotifyParents(w, WM_DESTROY);
    if (!Find(handle) || w->destroying) return TRUE;
    // Owned windows go first.
    std::vector<HWND> owned;
    // Owned handles are collected first because each DestroyWindow changes TopLevels.
    try {
        for (Window* top : TopLevels())
            if (top->owner == w) owned.push_back(top->handle);
    } catch (const std::bad_alloc&) {
        // Without memory for the list: one at a time, while they go.
        for (bool more = true; more;) {
            more = false;
            for (Window* top : TopLevels())
                if (top->owner == w && !top->destroying) {
                    const HWND one = top->handle;
                    // Destroys one owned window per scan and rescans; it stops when a destroy
                    // fails or leaves the window alive, so the loop cannot repeat forever.
                    more = DestroyWindow(one) && !Find(one);
                    break;
                }
        }
    }
    for (HWND o : owned) DestroyWindow(o);
    if (!Find(handle)) return TRUE;
    // Hidden with SWP_NOACTIVATE because activation is handed on below, after the tree is marked
    // as destroying.
    if (w->style & WS_VISIBLE)
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!Find(handle)) return TRUE;
    // From here no handler can stop the teardown: mark, release capture, move focus and
    // activation, send WM_DESTROY top down, free bottom up, then drop queued messages.
    MarkDestroying(w);
    if (HWND capture = GetCapture(); capture && (capture == handle || IsChild(handle, capture))) ReleaseCapture();
    FocusLeaves(w);
    if (w->parent == nullptr) ActivateOther(w);
    SendDestroy(w);
    FreeTree(w);
    DropMessagesFor(handle);
    return TRUE;
}

// An unknown index sets ERROR_INVALID_PARAMETER and returns 0. GWLP_HWNDPARENT gives the parent
// for a child and the owner for a top-level window.
LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index) {
    Window* w = Find(handle);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->handle : w->owner ? w->owner->handle : nullptr);
        case GWLP_ID: return w->id;
        // Styles go through LONG, so a style with the top bit set, such as WS_POPUP, comes back
        // negative.
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        case GWLP_USERDATA: return w->userData;
        default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
    Window* w = Find(handle);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The old value is read first; for an unknown index the switch returns 0 before SetLastError,
    // leaving ERROR_INVALID_PARAMETER from the read in place.
    const LONG_PTR old = GetWindowLongPtrA(handle, index);
    switch (index) {
        case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
        case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
        case GWLP_ID: w->id = value; break;
        // The style is stored as given: the frame is not recomputed and no message is sent.
        case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
        case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
        case GWLP_USERDATA: w->userData = value; break;
        case GWLP_HWNDPARENT:
            // Only a top-level window takes a new owner, normalised to a top-level window; an
            // unknown handle clears the owner, and a child ignores the write.
            if (!w->parent) w->owner = TopLevelOf(Find(reinterpret_cast<HWND>(value)));
            break;
        default: return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return old;
}

LONG WINAPI GetWindowLongA(HWND handle, int index) { return static_cast<LONG>(GetWindowLongPtrA(handle, index)); }

BOOL WINAPI IsWindow(HWND handle) { return Find(handle) != nullptr; }

// True only for a strict descendant; a window is not its own child.
BOOL WINAPI IsChild(HWND parentHandle, HWND handle) {
    Window* w = Find(handle);
    Window* parent = Find(parentHandle);
    if (!w || !parent) return FALSE;
    for (Window* p = w->parent; p; p = p->parent)
        if (p == parent) return TRUE;
    return FALSE;
}

BOOL WINAPI IsWindowVisible(HWND handle) {
    Window* w = Find(handle);
    return w && VisibleChain(w);
}

BOOL WINAPI IsWindowEnabled(HWND handle) {
    Window* w = Find(handle);
    return w && !(w->style & WS_DISABLED);
}

// Returns the earlier disabled state. Disabling moves the focus off the window and its descendants
// and releases capture before WM_ENABLE; the window is repainted even when nothing changed.
BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
    Window* w = Find(handle);
    if (w == nullptr) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessageA(handle, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        if (HWND focus = GetFocus(); focus && (focus == handle || IsChild(handle, focus))) SetFocus(nullptr);
        ReleaseCaptureOf(w);
        SendMessageA(handle, WM_ENABLE, FALSE, 0);
    }
    if (Find(handle)) InvalidateRect(handle, nullptr, TRUE);
    return wasDisabled;
}

HWND WINAPI GetParent(HWND handle) {
    Window* w = Find(handle);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A child gives its parent, and an owned popup gives its owner; an owned overlapped window
    // gives null.
    if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
    if ((w->style & WS_POPUP) && w->owner) return w->owner->handle;
    return nullptr;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (w == nullptr) return nullptr;
    // Searches direct children only and returns the first match.
    for (Window* child : w->children)
        if (child->id == id) return child->handle;
    return nullptr;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (Window* w : TopLevels()) {
        // Null arguments match anything; class names compare without case, while text must match
        // exactly. Windows are searched front first.
        if (className && strcasecmp(w->windowClass->name.c_str(), className) != 0) continue;
        if (windowName && w->text != windowName) continue;
        return w->handle;
    }
    return nullptr;
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
    if (!Find(handle)) return FALSE;
    return static_cast<BOOL>(SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextA(HWND handle, LPSTR text, int size) {
    // The count is whatever the window procedure's WM_GETTEXT reply reports.
    if (!Find(handle) || text == nullptr || size <= 0) return 0;
    return static_cast<int>(SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

namespace {
// Depth first, each window before its children. Handles are copied, and children are listed before
// the callback runs, so a callback may destroy windows safely; windows it creates are not visited.
// A false reply stops the whole walk.
bool EnumTree(const std::vector<HWND>& handles, WNDENUMPROC callback, LPARAM param, bool recurse) {
    for (HWND h : handles) {
        Window* w = Find(h);
        if (w == nullptr) continue;
        std::vector<HWND> children;
        for (Window* c : w->children) children.push_back(c->handle);
        if (!callback(h, param)) return false;
        if (recurse && !EnumTree(children, callback, param, true)) return false;
    }
    return true;
}
}  // namespace

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param) {
    std::vector<HWND> tops;
    for (Window* w : TopLevels()) tops.push_back(w->handle);
    // Visits top-level windows only, and returns TRUE even when the callback stopped early.
    EnumTree(tops, callback, param, false);
    return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND parentHandle, WNDENUMPROC callback, LPARAM param) {
    std::vector<HWND> start;
    // A null parent walks every top-level window with all its descendants.
    if (parentHandle == nullptr) {
        for (Window* w : TopLevels()) start.push_back(w->handle);
    } else {
        Window* parent = Find(parentHandle);
        if (parent == nullptr) return FALSE;
        for (Window* c : parent->children) start.push_back(c->handle);
    }
    return EnumTree(start, callback, param, true) ? TRUE : FALSE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND handle, LPDWORD processId) {
    Window* w = Find(handle);
    if (w == nullptr) {
        if (processId) *processId = 0;
        return 0;
    }
    // The process id is always the current process's.
    if (processId) *processId = GetCurrentProcessId();
    return w->threadId;
}

// Returns the display count after the change.
int WINAPI ShowCursor(BOOL show) { return show ? ++cursorCount : --cursorCount; }

