// MessageBoxA: a modal window with caption, text and an OK button, run by
// its own message loop; on stderr when there is no display at all.
#include <algorithm>
#include <cstdio>
#include <new>
#include <sstream>

#include "internal.h"
#include "host/host.h"

namespace user32 {
namespace {

struct BoxState {
    std::vector<std::string> lines;
    int result = 0;
    UINT type = 0;
};

constexpr int Margin = 12;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;

int CancelResult(const BoxState& state) { return (state.type & 0xF) == MB_OK ? IDOK : IDCANCEL; }

}  // namespace

LRESULT CALLBACK MessageBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(handle);
    auto* state = w ? reinterpret_cast<BoxState*>(w->userData) : nullptr;
    switch (message) {
        case WM_COMMAND:
            if (state && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && state->result == 0)
                state->result = LOWORD(wParam) == IDOK ? IDOK : CancelResult(*state);
            return 0;
        case WM_CLOSE:
            if (state && state->result == 0) state->result = CancelResult(*state);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(handle, &ps);
            if (state) {
                Window* top = TopLevelOf(w);
                const RECT client = ClientInTopLevel(w);
                int baseline = client.top + Margin + FontAscent();
                for (const std::string& line : state->lines) {
                    DrawText(top, line, client.left + Margin, baseline, client, SystemColour(COLOR_WINDOWTEXT), true);
                    baseline += FontHeight();
                }
            }
            EndPaint(handle, &ps);
            return 0;
        }
        default: return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace user32

namespace {

using namespace user32;

// The box's lines of text; false without memory for them.
bool SplitLines(const char* text, BoxState* state) {
    try {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) state->lines.push_back(line);
        if (state->lines.empty()) state->lines.push_back("");
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The client area that holds the text, the caption and the button.
SIZE ClientSizeFor(const BoxState& state, const char* caption) {
    int textWidth = 0;
    static Window measure;  // only for measuring; nothing is drawn into it
    for (const std::string& line : state.lines)
        textWidth = std::max(textWidth, DrawText(&measure, line, 0, 0, RECT{0, 0, 0, 0}, 0, false));
    const int captionWidth = DrawText(&measure, caption, 0, 0, RECT{0, 0, 0, 0}, 0, false) + 40;
    const int width = std::max({textWidth + 2 * Margin, captionWidth, ButtonWidth + 2 * Margin, 160});
    const int textHeight = static_cast<int>(state.lines.size()) * FontHeight();
    return SIZE{width, Margin + textHeight + Margin + ButtonHeight + Margin};
}

// Centred on the owner, or on the screen without one; never above or left of
// the screen.
POINT CornerFor(HWND owner, int width, int height) {
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &around);
    return POINT{std::max<LONG>(0, around.left + (around.right - around.left - width) / 2),
                 std::max<LONG>(0, around.top + (around.bottom - around.top - height) / 2)};
}

// Runs the box until it has a result, is gone, or WM_QUIT arrives (whose exit
// code goes to `quitCode`, to be posted again for the caller's loop).
bool RunModalLoop(HWND box, BoxState& state, int* quitCode) {
    while (state.result == 0 && IsWindow(box)) {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!WaitForHost(TimeToNextTimer(20))) break;
            continue;
        }
        if (msg.message == WM_QUIT) {
            *quitCode = static_cast<int>(msg.wParam);
            return true;
        }
        // The dialog's own keys: Return chooses the default button, Escape cancels.
        if (msg.message == WM_KEYDOWN && (msg.hwnd == box || IsChild(box, msg.hwnd))) {
            if (msg.wParam == VK_RETURN) {
                state.result = IDOK;
                break;
            }
            if (msg.wParam == VK_ESCAPE) {
                state.result = CancelResult(state);
                break;
            }
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return false;
}

}  // namespace

int WINAPI MessageBoxA(HWND ownerHandle, LPCSTR text, LPCSTR caption, UINT type) {
    if (caption == nullptr) caption = "Error";
    if (text == nullptr) text = "";
    if (host::Current() == nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
        return IDOK;
    }
    BoxState state;
    state.type = type;
    if (!SplitLines(text, &state)) return 0;  // no memory for the box

    const SIZE client = ClientSizeFor(state, caption);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    RECT outer{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // The owner by handle: a window procedure may destroy it while the box runs.
    Window* ownerWindow = TopLevelOf(Find(ownerHandle));
    const HWND owner = ownerWindow ? ownerWindow->handle : nullptr;
    const POINT corner = CornerFor(owner, width, height);

    // The box disables its owner while it runs.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    HWND box = CreateWindowExA(exStyle, "#32770", caption, style, corner.x, corner.y, width, height, owner, nullptr,
                               nullptr, nullptr);
    if (box == nullptr) {
        if (ownerWasEnabled) EnableWindow(owner, TRUE);
        return 0;
    }
    Find(box)->userData = reinterpret_cast<LONG_PTR>(&state);
    HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                              (client.cx - ButtonWidth) / 2, client.cy - Margin - ButtonHeight, ButtonWidth,
                              ButtonHeight, box, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(IDOK)), nullptr, nullptr);
    SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ShowWindow(box, SW_SHOW);
    SetFocus(ok);

    int quitCode = 0;
    const bool quit = RunModalLoop(box, state, &quitCode);
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(box)) DestroyWindow(box);
    if (ownerWasEnabled && IsWindow(owner)) SetActiveWindow(owner);
    if (quit) PostQuitMessage(quitCode);
    // A box that ended without an answer (WM_QUIT, or destroyed with its
    // owner) returns 0, as Windows' does.
    return state.result;
}
