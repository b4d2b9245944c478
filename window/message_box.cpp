// The modal message box: while it is up, the thread's visible windows other
// than the foreground window are disabled by the layer (Win32 disables the
// box's owner itself), and enabled again afterwards.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include "window/window.h"

ObjectNode* DisabledWindowList;

namespace {

BOOL CALLBACK DisableOthers(HWND window, LPARAM) {
    const DWORD thread = GetCurrentThreadId();
    if (GetWindowThreadProcessId(window, nullptr) == thread && IsWindowVisible(window) && IsWindowEnabled(window) &&
        window != GetForegroundWindow()) {
        // A window is disabled only when its record, which enables it again,
        // could be made.
        auto* record = static_cast<DisabledWindow*>(
            ObjectListAdd(DisabledWindowList, sizeof(ObjectNode) + sizeof(DisabledWindow)));
        if (record == nullptr) return TRUE;
        EnableWindow(window, FALSE);
        record->threadId = thread;
        record->window = window;
    }
    return TRUE;
}

}  // namespace

void MessageBoxInit() { InitCommonControls(); }

int MessageBoxShow(const char* caption, const char* text, UINT flags) {
    EnumWindows(DisableOthers, 0);
    HWND owner = GetForegroundWindow();
    if (owner) {
        DWORD process = 0;
        GetWindowThreadProcessId(owner, &process);
        if (process != GetCurrentProcessId()) owner = nullptr;
    }
    const int result = MessageBoxA(owner, text, caption, flags);
    const DWORD thread = GetCurrentThreadId();
    for (ObjectNode* node = DisabledWindowList; node;) {
        ObjectNode* next = node->next;
        auto* record = reinterpret_cast<DisabledWindow*>(node + 1);
        if (record->threadId == thread) {
            EnableWindow(record->window, TRUE);
            ObjectListRemove(DisabledWindowList, record);
        }
        node = next;
    }
    return result;
}
