// Input and host-window changes under Wine: SendInput for the mouse and the
// keyboard; the X server, through xdotool, for moves and the focus. Without
// a window manager nothing on the X side minimises a window, so minimising
// and restoring post the system commands that the minimise box and the task
// bar send.
#include <cstdio>
#include <string>

#include "window_input.h"

namespace input {
namespace {

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Handles the messages sent to the thread, and what the X server has said
// of the kinds in `mask` (Wine reads the X events of a kind while the thread
// waits for messages of that kind), until `done` holds; false if it does not
// within a minute. Posted and input messages stay in the queue.
template <typename Condition>
bool PumpUntil(DWORD mask, Condition done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 60000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, mask);
    }
    return true;
}

// Runs a shell command on the X side and waits for it to end, handling the
// messages sent meanwhile.
bool RunUnix(const std::string& command) {
    char marker[MAX_PATH];
    std::snprintf(marker, sizeof marker, "/tmp/window-input-%lu.done", GetCurrentProcessId());
    std::string dosMarker = std::string("Z:") + marker;
    for (char& c : dosMarker)
        if (c == '/') c = '\\';
    DeleteFileA(dosMarker.c_str());
    std::string line = "/bin/sh -c \"" + command + "; touch " + marker + "\"";
    // The command gets no standard handles of the test's own: the test's
    // output must stay the test's.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    // For a Unix program Wine fills PROCESS_INFORMATION with no handles of
    // its own; closing what it holds would close one of the test's handles.
    if (!started) return false;
    const bool done =
        PumpUntil(QS_SENDMESSAGE, [&] { return GetFileAttributesA(dosMarker.c_str()) != INVALID_FILE_ATTRIBUTES; });
    DeleteFileA(dosMarker.c_str());
    return done;
}

// The X window of a top-level window, found by a title made unique for it.
std::string XWindowOf(HWND topLevel) {
    char title[64];
    std::snprintf(title, sizeof title, "input-%lu-%p", GetCurrentProcessId(), static_cast<void*>(topLevel));
    SetWindowTextA(topLevel, title);
    return "$(xdotool search --sync --name '^" + std::string(title) + "$' | head -n1)";
}

void WithXWindow(HWND topLevel, const std::string& action) {
    char old[256] = {};
    GetWindowTextA(topLevel, old, sizeof old);
    RunUnix("w=" + XWindowOf(topLevel) + "; " + action);
    SetWindowTextA(topLevel, old);
}

void Send(INPUT in) { SendInput(1, &in, sizeof in); }

}  // namespace

std::string Missing() {
    if (!UnderWine()) return "not running under Wine";
    if (!RunUnix("command -v xdotool >/dev/null && command -v xwininfo >/dev/null"))
        return "xdotool or xwininfo is not installed";
    return "";
}

void Mouse(POINT screen, UINT message) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    if (message == WM_LBUTTONDOWN) in.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    if (message == WM_LBUTTONUP) in.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    Send(in);
}

void Click(POINT screen) {
    Mouse(screen, WM_LBUTTONDOWN);
    Mouse(screen, WM_LBUTTONUP);
}

void Key(int virtualKey, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(virtualKey);
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(static_cast<UINT>(virtualKey), 0));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    Send(in);
}

void HostMinimize(HWND topLevel) { PostMessageA(topLevel, WM_SYSCOMMAND, SC_MINIMIZE, 0); }
void HostRestore(HWND topLevel) { PostMessageA(topLevel, WM_SYSCOMMAND, SC_RESTORE, 0); }

// The X server has moved the window when xdotool ends; Wine has taken the
// move in once the window stands there as Win32 reports it.
void HostMove(HWND topLevel, POINT client) {
    WithXWindow(topLevel, "xdotool windowmove --sync $w " + std::to_string(client.x) + " " + std::to_string(client.y));
    PumpUntil(QS_ALLINPUT, [&] {
        POINT origin{0, 0};
        ClientToScreen(topLevel, &origin);
        return origin.x == client.x && origin.y == client.y;
    });
}

// The X focus goes to the window first: only a window that has it loses it.
// Wine has taken the loss in once the window is no longer the foreground one.
void HostFocusAway(HWND topLevel) {
    WithXWindow(topLevel,
                "xdotool windowfocus --sync $w; xdotool windowfocus $(xwininfo -root | awk '/Window id:/ {print $4}')");
    PumpUntil(QS_ALLINPUT, [&] { return GetForegroundWindow() != topLevel; });
}

// SendInput has put its messages in the queue when it returns, and the
// desktop's changes are waited for where they are made; what is left is
// what has already come in.
void Settle() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT); }

}  // namespace input
