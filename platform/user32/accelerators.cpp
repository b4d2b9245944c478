// Keyboard tables: CreateAcceleratorTableA, DestroyAcceleratorTable and
// TranslateAcceleratorA, which turns a key of the table into a command.
#include <new>
#include <vector>

#include "internal.h"
#include "kernel32/faults.h"

namespace {

// A copy of the caller's ACCEL array, so the caller may free its own once the table is made.
struct Accelerators {
    std::vector<ACCEL> entries;
};

}  // namespace

using namespace user32;

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL accelerators, int count) {
    if (accelerators == nullptr || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // When PlatformAllocationFails reports true, creation fails as if memory had run out, and
    // ERROR_NOT_ENOUGH_MEMORY is set below.
    Accelerators* table = PlatformAllocationFails() ? nullptr : new (std::nothrow) Accelerators();
    try {
        if (table != nullptr) table->entries.assign(accelerators, accelerators + count);
    } catch (const std::bad_alloc&) {
        delete table;
        table = nullptr;
    }
    if (table == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return reinterpret_cast<HACCEL>(table);
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
    if (table == nullptr) return FALSE;
    delete reinterpret_cast<Accelerators*>(table);
    return TRUE;
}

int WINAPI TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg) {
    // Messages for windows no longer known are left alone, as is everything but key-down and
    // character messages.
    if (window == nullptr || table == nullptr || msg == nullptr || !Find(window)) return 0;
    const UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
    // A negative GetKeyState means the key is down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Alt is what the keyboard says: a WM_SYSKEYDOWN also comes without it,
    // when no window has the focus.
    const bool alt = GetKeyState(VK_MENU) < 0;
    // Entries are tried in table order and the first match wins. Virtual-key entries need Shift,
    // Ctrl and Alt exactly as given: {FVIRTKEY|FCONTROL, 'S'} matches a WM_KEYDOWN of 'S' with
    // Ctrl down, but not with Ctrl and Shift. Character entries compare only Alt.
    for (const ACCEL& a : reinterpret_cast<Accelerators*>(table)->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) continue;
            if (a.key != (msg->wParam & 0xFFFF)) continue;
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != control ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (m != WM_CHAR && m != WM_SYSCHAR) continue;
            if (a.key != (msg->wParam & 0xFFFF)) continue;
            if (((a.fVirt & FALT) != 0) != alt) continue;
        }
        // Alt entries send WM_SYSCOMMAND, the others WM_COMMAND; the 1 in the high word marks the
        // command as coming from an accelerator.
        SendMessageA(window, a.fVirt & FALT ? WM_SYSCOMMAND : WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
