// Input from a host: mouse and keyboard events in screen coordinates become
// the thread's input messages for the window under the mouse, the capture
// window or the focus window, as Windows delivers them.
#include "input.h"

#include <cstdlib>
#include <deque>
#include <new>

#include "internal.h"

namespace user32 {
namespace {

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible, enabled window at a point of `parent`'s client area.
Window* ChildAt(Window* parent, POINT client) {
    for (Window* child : parent->children) {
        if (!(child->style & WS_VISIBLE) || !Contains(child->rect, client)) continue;
        if (child->style & WS_DISABLED) return parent;
        POINT inner{client.x - child->rect.left - child->border.left, client.y - child->rect.top - child->border.top};
        return ChildAt(child, inner);
    }
    return parent;
}

WPARAM MouseKeys() {
    WPARAM keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    return keys;
}

}  // namespace

HWND WindowFromScreenPoint(POINT screen) {
    for (Window* top : TopLevels()) {
        if (!(top->style & WS_VISIBLE) || top->iconic) continue;
        if (!Contains(top->rect, screen)) continue;
        RECT client = ClientRectOf(top);
        POINT c{screen.x - top->rect.left - top->border.left, screen.y - top->rect.top - top->border.top};
        if (!Contains(client, c)) return top->handle;  // the frame
        return ChildAt(top, c)->handle;
    }
    return nullptr;
}

namespace {

struct RawInput {
    bool mouse;
    UINT message;
    POINT screen;
    int virtualKey;
    bool down;
};

std::deque<RawInput>& RawQueue() {
    static auto* queue = new std::deque<RawInput>();
    return *queue;
}

// A press in a child window, or in a window that is not active, first asks
// the window with WM_MOUSEACTIVATE (a child passes it to its parent); an
// inactive window is then activated by the click. False when the answer
// eats the click.
bool MouseActivate(HWND target) {
    Window* top = TopLevelOf(Find(target));
    const bool inactive = GetActiveWindow() != top->handle;
    if (!inactive && target == top->handle) return true;
    const LRESULT answer = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    if (!IsWindow(target)) return false;
    if (inactive && (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && IsWindow(top->handle))
        Activate(top, WA_CLICKACTIVE);
    return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT && IsWindow(target);
}

// The last press, for telling a double click: a second press on the same
// window within the double-click time and a 4 by 4 pixel square.
struct Press {
    HWND window = nullptr;
    DWORD time = 0;
    POINT at{0, 0};
};
Press lastPress;
constexpr DWORD DoubleClickTime = 500;
constexpr int DoubleClickReach = 2;

UINT PressMessage(HWND target, POINT screen, DWORD time) {
    Window* w = Find(target);
    const bool again = lastPress.window == target && time - lastPress.time <= DoubleClickTime &&
                       std::abs(screen.x - lastPress.at.x) <= DoubleClickReach &&
                       std::abs(screen.y - lastPress.at.y) <= DoubleClickReach;
    if (again && w && (w->windowClass->style & CS_DBLCLKS)) {
        lastPress = Press{};  // a third press starts over
        return WM_LBUTTONDBLCLK;
    }
    lastPress = Press{target, time, screen};
    return WM_LBUTTONDOWN;
}

// Mouse input goes to the capture window or the window under the mouse as
// they are when the message is taken from the queue.
bool DeliverMouse(POINT screen, UINT message, MSG* out) {
    SetCursorPos(screen);
    if (message == WM_LBUTTONDOWN) SetKeyDown(VK_LBUTTON, true);
    if (message == WM_LBUTTONUP) SetKeyDown(VK_LBUTTON, false);
    HWND target = GetCapture();
    if (target == nullptr) {
        target = WindowFromScreenPoint(screen);
        if (target == nullptr) return false;
        Window* top = TopLevelOf(Find(target));
        if (top->style & WS_DISABLED) return false;
        if (message == WM_LBUTTONDOWN && !MouseActivate(target)) return false;
        if (!IsWindow(target)) return false;
    }
    const DWORD time = GetTickCount();
    if (message == WM_LBUTTONDOWN) message = PressMessage(target, screen, time);
    POINT client = screen;
    ScreenToClient(target, &client);
    *out = MSG{target, message, MouseKeys(), MAKELPARAM(client.x, client.y), time, screen};
    return true;
}

// Keys go to the focus window, else the active window, and change the
// keyboard state as their message is taken.
bool DeliverKey(int virtualKey, bool down, MSG* out) {
    const bool wasDown = GetKeyState(virtualKey) < 0;
    SetKeyDown(virtualKey, down);
    if (virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT) SetKeyDown(VK_SHIFT, down);
    // With no focus window the active window gets the keys, all as system keys.
    HWND target = GetFocus();
    const bool noFocus = target == nullptr;
    if (noFocus) target = GetActiveWindow();
    if (target == nullptr) return false;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool system = (alt && GetKeyState(VK_CONTROL) >= 0) || noFocus;
    UINT message = down ? (system || virtualKey == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN)
                        : (system || virtualKey == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1;
    if (alt) lParam |= 1 << 29;
    if (wasDown) lParam |= 1 << 30;
    if (!down) lParam |= static_cast<LPARAM>(3u << 30);
    *out = MSG{target, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(static_cast<DWORD>(lParam)),
               GetTickCount(), CursorPos()};
    return true;
}

}  // namespace

// Input that finds no memory for its place in the queue is lost.
void InjectMouse(POINT screen, UINT message) {
    try {
        RawQueue().push_back(RawInput{true, message, screen, 0, false});
    } catch (const std::bad_alloc&) {
    }
}

void InjectKey(int virtualKey, bool down) {
    try {
        RawQueue().push_back(RawInput{false, 0, POINT{0, 0}, virtualKey, down});
    } catch (const std::bad_alloc&) {
    }
}

bool TakeInput(MSG* out) {
    auto& queue = RawQueue();
    while (!queue.empty()) {
        const RawInput input = queue.front();
        queue.pop_front();
        const bool delivered = input.mouse ? DeliverMouse(input.screen, input.message, out)
                                           : DeliverKey(input.virtualKey, input.down, out);
        if (delivered) return true;
    }
    return false;
}

}  // namespace user32
