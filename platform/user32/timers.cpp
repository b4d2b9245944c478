// Timers: SetTimer and KillTimer, and the WM_TIMER messages that the queue
// hands out when one is due.
//
// They count real milliseconds on the system's monotonic clock, whatever
// clock a test gave GetTickCount: a test on the virtual clock still sees its
// timers fire (a modal loop's, say). The list has no lock: only the thread
// that owns the windows sets, kills and takes timers, while the message
// queues, which other threads post to, have a lock of their own.
#include <algorithm>
#include <chrono>
#include <new>
#include <vector>

#include "internal.h"
#include "kernel32/lasting.h"

namespace user32 {
namespace {

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
};

std::vector<Timer>& Timers() { return Lasting<std::vector<Timer>>(); }

UINT_PTR nextTimerId = 1;

uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

bool TakeTimerMessage(HWND window, bool remove, MSG* out) {
    const uint64_t now = NowMs();
    for (Timer& t : Timers()) {
        if (t.due > now) continue;
        if (window && t.window != window) continue;
        *out = MSG{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), CursorPos()};
        if (remove) t.due = now + t.elapse;
        return true;
    }
    return false;
}

DWORD TimeToNextTimer(DWORD cap) {
    const uint64_t now = NowMs();
    uint64_t best = cap;
    for (const Timer& t : Timers()) best = std::min<uint64_t>(best, t.due > now ? t.due - now : 0);
    return static_cast<DWORD>(best);
}

void DropTimersFor(HWND window) {
    auto& timers = Timers();
    timers.erase(std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
                 timers.end());
}

}  // namespace user32

using namespace user32;

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window && !Find(window)) return 0;
    if (elapse < 10) elapse = 10;
    auto& timers = Timers();
    if (window == nullptr) id = nextTimerId++;
    for (Timer& t : timers)
        if (t.window == window && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = NowMs() + elapse;
            return window ? 1 : id;
        }
    try {
        timers.push_back(Timer{window, id, elapse, proc, NowMs() + elapse});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return window ? 1 : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}
