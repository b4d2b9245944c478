// The per-thread message queue, sent and posted messages, and the keyboard
// state. Keyboard tables, timers and the default window procedure have files
// of their own.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>

#include "input.h"
#include "internal.h"
#include "kernel32/faults.h"
#include "kernel32/lasting.h"

namespace user32 {
namespace {

// One queue per thread id. Posted messages are kept in order, and input that Peek put back goes to
// the front. WM_QUIT is not queued: it is the `quit` flag, which Peek turns into a message only
// after posted messages and input.
struct Queue {
    std::deque<MSG> messages;
    bool quit = false;
    int quitCode = 0;
};

// Guards the map from Queues() and every deque in it. Post, PostQuitMessage, Peek and
// DropMessagesFor all take it before touching a queue.
std::mutex queueLock;

// Keyed by thread id. operator[] creates an empty queue on first use, so it can throw bad_alloc;
// Post and PeekMessageA catch that.
std::map<DWORD, Queue>& Queues() { return Lasting<std::map<DWORD, Queue>>(); }

// Per key: 0x80 while the key is down, 0x01 flipped on each press. GetKeyState reports exactly
// these two bits.
BYTE keyState[256];
POINT cursor{0, 0};

// A null window matches every message; otherwise the window itself or any window IsChild reports
// under it. A range of 0 and 0 means every message; any other range is inclusive at both ends.
bool Matches(const MSG& m, HWND window, UINT low, UINT high) {
    if (window && m.hwnd != window && !IsChild(window, m.hwnd)) return false;
    if (low == 0 && high == 0) return true;
    return m.message >= low && m.message <= high;
}

// Finds a window of the calling thread that waits to be painted.
Window* FindPaint(const std::vector<Window*>& windows, HWND filter, DWORD thread) {
    // Depth-first in z-order, so a parent that waits is found before its children. A hidden or
    // minimised window hides its whole subtree, and windows of other threads are skipped.
    for (Window* w : windows) {
        if (!(w->style & WS_VISIBLE) || w->iconic || w->threadId != thread) continue;
        if (w->needsPaint && (!filter || w->handle == filter || IsChild(filter, w->handle))) return w;
        if (Window* c = FindPaint(w->children, filter, thread)) return c;
    }
    return nullptr;
}

}  // namespace

void DropMessagesFor(HWND window) {
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // Every thread's queue is searched, because a message posted to a window sits in the queue
        // of the thread that owns it.
        for (auto& entry : Queues()) {
            auto& q = entry.second.messages;
            q.erase(std::remove_if(q.begin(), q.end(), [window](const MSG& m) { return m.hwnd == window; }), q.end());
        }
    }
    DropTimersFor(window);
}

void SetKeyDown(int virtualKey, bool down) {
    // Masked so that any int indexes inside the 256 entries.
    virtualKey &= 0xFF;
    if (down) {
        // The toggle flips only on the change from up to down, so auto-repeat does not flip it.
        // From 0x00: down gives 0x81, a repeated down stays 0x81, and up gives 0x01.
        if (!(keyState[virtualKey] & 0x80)) keyState[virtualKey] ^= 0x01;
        keyState[virtualKey] |= 0x80;
    } else {
        keyState[virtualKey] &= static_cast<BYTE>(~0x80);
    }
}

POINT CursorPos() { return cursor; }
void SetCursorPos(POINT screen) { cursor = screen; }

}  // namespace user32

using namespace user32;

SHORT WINAPI GetKeyState(int virtualKey) {
    const BYTE s = keyState[virtualKey & 0xFF];
    // A down key yields a negative SHORT, which is what callers test with < 0. For example, 0x81
    // becomes 0xFF81.
    return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

BOOL WINAPI SetKeyboardState(LPBYTE state) {
    if (state == nullptr) return FALSE;
    // Always copies 256 bytes, so the caller's buffer must hold that many.
    std::memcpy(keyState, state, sizeof keyState);
    return TRUE;
}

namespace {

// Queues a message; FALSE when there is no memory for it.
BOOL Post(DWORD thread, const MSG& m) {
    std::lock_guard<std::mutex> guard(queueLock);
    try {
        // Creates the queue of a thread that has never peeked, so posting to it still works.
        Queues()[thread].messages.push_back(m);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window posts to the calling thread itself. Otherwise the message goes to the queue of
    // the window's owning thread.
    DWORD thread = GetCurrentThreadId();
    if (window) {
        Window* w = Find(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = w->threadId;
    }
    MSG m{window, message, wParam, lParam, GetTickCount(), CursorPos()};
    return Post(thread, m);
}

void WINAPI PostQuitMessage(int exitCode) {
    std::lock_guard<std::mutex> guard(queueLock);
    // A second call before WM_QUIT is taken only replaces the exit code.
    Queue& q = Queues()[GetCurrentThreadId()];
    q.quit = true;
    q.quitCode = exitCode;
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) return 0;
    return proc(window, message, wParam, lParam);
}

// Calls the procedure directly on the calling thread, whichever thread owns the window; no queue
// is involved.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindowProcA(w->proc, window, message, wParam, lParam);
}

namespace {

BOOL Peek(LPMSG msg, HWND window, UINT low, UINT high, UINT remove);

}  // namespace

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT low, UINT high, UINT remove) {
    if (msg == nullptr) return FALSE;
    try {
        return Peek(msg, window, low, high, remove);
    } catch (const std::bad_alloc&) {
        return FALSE;  // the thread's queue could not be made: nothing in it
    }
}

namespace {

// Sources are tried in this order: host events are pumped first so their input exists, then posted
// messages, then one input event, WM_QUIT, WM_PAINT and timers.
BOOL Peek(LPMSG msg, HWND window, UINT low, UINT high, UINT remove) {
    PumpHost();
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(queueLock);
        Queue& q = Queues()[thread];
        for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
            if (!Matches(*it, window, low, high)) continue;
            *msg = *it;
            if (remove & PM_REMOVE) q.messages.erase(it);
            return TRUE;
        }
    }
    // Input comes after posted messages and before painting.
    {
        MSG input;
        // TakeInput has already removed the event. If it must stay, or does not match the filter,
        // it goes back at the front of the posted queue. A non-matching event ends this peek with
        // FALSE.
        if (TakeInput(&input)) {
            *msg = input;
            if (!(remove & PM_REMOVE) || !Matches(input, window, low, high)) {
                std::lock_guard<std::mutex> guard(queueLock);
                Queues()[thread].messages.push_front(input);
                if (!Matches(input, window, low, high)) return FALSE;
            }
            return TRUE;
        }
    }
    {
        std::lock_guard<std::mutex> guard(queueLock);
        Queue& q = Queues()[thread];
        // Only an unfiltered peek sees WM_QUIT. Without PM_REMOVE the flag stays set.
        if (q.quit && (low == 0 && high == 0)) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), CursorPos()};
            if (remove & PM_REMOVE) q.quit = false;
            return TRUE;
        }
    }
    // WM_PAINT is made up on demand and never queued. PM_REMOVE does not clear it; BeginPaint and
    // DispatchMessageA do.
    if ((low == 0 && high == 0) || (low <= WM_PAINT && WM_PAINT <= high)) {
        if (Window* p = FindPaint(TopLevels(), window, thread)) {
            *msg = MSG{p->handle, WM_PAINT, 0, 0, GetTickCount(), CursorPos()};
            return TRUE;
        }
    }
    if ((low == 0 && high == 0) || (low <= WM_TIMER && WM_TIMER <= high))
        return TakeTimerMessage(window, (remove & PM_REMOVE) != 0, msg);
    return FALSE;
}

}  // namespace

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) return 0;
    // A WM_TIMER with a non-zero lParam calls that TIMERPROC, with the tick count as its last
    // argument, instead of the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    Window* w = Find(msg->hwnd);
    // A window destroyed after its message was taken gets nothing.
    if (w == nullptr) return 0;
    const LRESULT result = CallWindowProcA(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A window procedure that did not paint gets its update region validated
        // only by painting; keep it from being asked forever.
        if (Window* again = Find(msg->hwnd)) {
            again->needsPaint = false;
            again->needsErase = false;
        }
    }
    return result;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    // Only letters, digits and a few control keys give a character. 'A' gives 'a', or 'A' with
    // Shift down; digits ignore Shift.
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    const UINT key = static_cast<UINT>(msg->wParam);
    char c = 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (key >= 'A' && key <= 'Z')
        c = static_cast<char>(shift ? key : key - 'A' + 'a');
    else if (key >= '0' && key <= '9')
        c = static_cast<char>(key);
    else if (key == VK_SPACE || key == VK_RETURN || key == VK_TAB || key == VK_BACK || key == VK_ESCAPE)
        c = static_cast<char>(key);
    // Other keys post nothing but still return TRUE.
    if (c == 0) return TRUE;
    PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(c), msg->lParam);
    return TRUE;
}
