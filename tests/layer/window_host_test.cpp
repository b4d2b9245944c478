// The window behaviours that come from the desktop and from real input, on
// the program's window and layout: minimising and restoring, moves and
// activation changes of the host window, keys while no window has the
// focus, and double clicks. The same cases run under Wine and on the
// stand-in.
#include <sstream>
#include <string>

#include "window_input.h"
#include "window_support.h"

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen& other) const {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

std::vector<Seen> seen;
WNDPROC layerProc;

bool Watched(UINT message) {
    switch (message) {
        case WM_MOVE:
        case WM_SIZE:
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_MOUSEACTIVATE: return true;
        default: return false;
    }
}

// Sits in front of the layer's window procedure of window 0 and notes what
// reaches it.
LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Watched(message)) seen.push_back(Seen{message, wParam, lParam});
    return CallWindowProcA(layerProc, window, message, wParam, lParam);
}

std::string Describe(const std::vector<Seen>& list) {
    std::ostringstream out;
    for (const Seen& s : list)
        out << "\n  " << s.message << " w=" << std::hex << s.wParam << " l=" << s.lParam << std::dec;
    return out.str();
}

std::string Describe(const std::vector<int32_t>& events) {
    std::ostringstream out;
    for (int32_t e : events) out << " " << e;
    return out.str();
}

class HostWindowTest : public WindowLayerTest {
protected:
    void SetUp() override {
        const std::string missing = input::Missing();
        if (!missing.empty()) GTEST_SKIP() << "no real input here: " << missing;
        WindowLayerTest::SetUp();
        window = OpenDemoLayout();
        SetForegroundWindow(window);
        SettleOn(window);
        Drain();
        layerProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watch)));
        seen.clear();
    }
    void TearDown() override {
        if (window == nullptr) return;
        ReleaseKeys();
        WindowLayerTest::TearDown();
    }
    // Settles, then drains the events that it brought.
    static std::vector<int32_t> Events() {
        input::Settle();
        return Drain();
    }
    POINT Screen(HWND w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(w, &p);
        return p;
    }
    HWND window = nullptr;
};

TEST_F(HostWindowTest, MinimisingMovesTheWindowAwayAndKeepsActivationAndFocus) {
    SetFocus(buttons[0]);
    RECT before;
    GetWindowRect(window, &before);
    seen.clear();
    input::HostMinimize(window);
    const std::vector<int32_t> events = Events();
    EXPECT_EQ(events, (std::vector<int32_t>{EventKindMove})) << Describe(events);
    const std::vector<Seen> expected = {{WM_MOVE, 0, static_cast<LPARAM>(MAKELPARAM(-32000, -32000))},
                                        {WM_SIZE, SIZE_MINIMIZED, 0}};
    EXPECT_EQ(seen, expected) << Describe(seen);
    EXPECT_TRUE(IsIconic(window));
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
    EXPECT_EQ(outer.left, -32000);
    EXPECT_EQ(outer.top, -32000);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), buttons[0]);

    seen.clear();
    input::HostRestore(window);
    // The move from the dispatch of the restore command, then the activation
    // it stored; then the window and its gadgets are painted again.
    const std::vector<int32_t> restored = Events();
    ASSERT_GE(restored.size(), 3u) << Describe(restored);
    EXPECT_EQ(restored[0], EventKindMove) << Describe(restored);
    EXPECT_EQ(restored[1], EventKindActivate) << Describe(restored);
    for (size_t i = 2; i < restored.size(); ++i) EXPECT_EQ(restored[i], WM_PAINT) << Describe(restored);
    POINT origin{before.left, before.top};
    RECT border{0, 0, 0, 0};
    AdjustWindowRect(&border, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE);
    origin.x -= border.left;
    origin.y -= border.top;
    const std::vector<Seen> back = {{WM_MOVE, 0, static_cast<LPARAM>(MAKELPARAM(origin.x, origin.y))},
                                    {WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(MAKELPARAM(600, 600))},
                                    {WM_SETFOCUS, reinterpret_cast<WPARAM>(buttons[0]), 0},
                                    {WM_ACTIVATE, WA_ACTIVE, 0}};
    EXPECT_EQ(seen, back) << Describe(seen);
    EXPECT_FALSE(IsIconic(window));
    RECT after;
    GetWindowRect(window, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), window);
}

TEST_F(HostWindowTest, AMoveOfTheHostWindowIsReportedAsWmMove) {
    POINT origin = Screen(window, 0, 0);
    const POINT target{origin.x - 37, origin.y + 21};
    seen.clear();
    input::HostMove(window, target);
    const std::vector<int32_t> events = Events();
    const std::vector<Seen> expected = {{WM_MOVE, 0, static_cast<LPARAM>(MAKELPARAM(target.x, target.y))}};
    EXPECT_EQ(seen, expected) << Describe(seen);
    EXPECT_EQ(events, (std::vector<int32_t>{})) << Describe(events);
    EXPECT_EQ(EventState.dispatchEvent, EventKindMove);
    origin = Screen(window, 0, 0);
    EXPECT_EQ(origin.x, target.x);
    EXPECT_EQ(origin.y, target.y);
}

TEST_F(HostWindowTest, AnotherProgramTakingTheFocusDeactivatesAndAClickActivatesAgain) {
    SetFocus(buttons[1]);
    seen.clear();
    input::HostFocusAway(window);
    std::vector<int32_t> events = Events();
    const std::vector<Seen> away = {{WM_NCACTIVATE, FALSE, 0}, {WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, FALSE, 0}};
    EXPECT_EQ(seen, away) << Describe(seen);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_NE(GetForegroundWindow(), window);
    EXPECT_TRUE(IsWindowEnabled(window));

    // A click on "Boom" activates the window before the button takes it:
    // the activation event comes from the poll after the press.
    seen.clear();
    input::Click(Screen(buttons[0], 20, 10));
    events = Events();
    EXPECT_EQ(events, (std::vector<int32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN, EventKindActivate, EventKindGadget}))
        << Describe(events);
    EXPECT_EQ(EventGadgetId(), 0);
    const std::vector<Seen> back = {
        {WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window), static_cast<LPARAM>(MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN))},
        {WM_ACTIVATEAPP, TRUE, 0},
        {WM_NCACTIVATE, TRUE, 0},
        {WM_ACTIVATE, WA_CLICKACTIVE, 0},
        {WM_SETFOCUS, 0, 0},
        {WM_KILLFOCUS, reinterpret_cast<WPARAM>(buttons[0]), 0}};
    EXPECT_EQ(seen, back) << Describe(seen);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetFocus(), buttons[0]);
}

// While another program is in the foreground the message box has no owner;
// the layer disables the program's windows itself and enables them again.
struct BoxCheck {
    HWND window;
    bool seen;
    HWND owner;
    BOOL enabledDuring;
};
BoxCheck boxCheck;

void CALLBACK CloseBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowA("#32770", "Host box");
    if (box == nullptr) return;
    KillTimer(nullptr, id);
    boxCheck.seen = true;
    boxCheck.owner = GetParent(box);
    boxCheck.enabledDuring = IsWindowEnabled(boxCheck.window);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST_F(HostWindowTest, MessageBoxWhileAnotherProgramIsInTheForegroundHasNoOwner) {
    input::HostFocusAway(window);
    Events();
    ASSERT_EQ(GetActiveWindow(), nullptr);
    boxCheck = BoxCheck{window, false, window, TRUE};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseBox);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(MessageBoxShow("Host box", "Box text", MB_OK | MB_ICONHAND), IDOK);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(boxCheck.seen);
    EXPECT_EQ(boxCheck.owner, nullptr);
    EXPECT_FALSE(boxCheck.enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(DisabledWindowList, nullptr);
}

TEST_F(HostWindowTest, KeysWithoutAFocusedWindowGoToTheActiveWindowAsSystemKeys) {
    SetFocus(nullptr);
    ASSERT_EQ(GetFocus(), nullptr);
    ASSERT_EQ(GetActiveWindow(), window);
    input::Key('A', true);
    input::Key('A', false);
    std::vector<int32_t> events = Events();
    EXPECT_EQ(events, (std::vector<int32_t>{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP})) << Describe(events);
    EXPECT_EQ(GetFocus(), nullptr);
    // Tab is still the window's keyboard command: it moves the focus to the
    // first button; the key-up then goes to that button.
    input::Key(VK_TAB, true);
    input::Key(VK_TAB, false);
    events = Events();
    EXPECT_EQ(events, (std::vector<int32_t>{WM_SYSKEYDOWN, WM_KEYUP})) << Describe(events);
    EXPECT_EQ(GetFocus(), buttons[0]);
}

// Two quick clicks at one place: the second press is a double click for a
// class that asks for them, another press for one that does not.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(HostWindowTest, DoubleClicksForClassesThatAskForThem) {
    // The demo's buttons: both presses click, the second as a double click.
    const POINT boom = Screen(buttons[0], 30, 10);
    input::Click(boom);
    input::Mouse(POINT{boom.x + 1, boom.y + 1}, WM_LBUTTONDOWN);
    input::Mouse(POINT{boom.x + 1, boom.y + 1}, WM_LBUTTONUP);
    std::vector<int32_t> events = Events();
    EXPECT_EQ(events, (std::vector<int32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN, EventKindGadget, WM_MOUSEMOVE,
                                            WM_LBUTTONDBLCLK, EventKindGadget}))
        << Describe(events);

    struct Case {
        UINT classStyle;
        UINT second;
    };
    for (const Case c : {Case{CS_DBLCLKS, WM_LBUTTONDBLCLK}, Case{0, WM_LBUTTONDOWN}}) {
        WNDCLASSA wc{};
        wc.style = c.classStyle;
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = c.classStyle ? "ClicksTwice" : "ClicksOnce";
        RegisterClassA(&wc);
        HWND plain = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                                     nullptr, wc.hInstance, nullptr);
        ASSERT_NE(plain, nullptr);
        SetForegroundWindow(plain);
        SettleOn(plain);
        Drain();
        input::Click(POINT{150, 150});
        input::Click(POINT{151, 150});
        input::Click(POINT{151, 150});
        input::Settle();
        std::vector<UINT> presses;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == plain && (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK))
                presses.push_back(msg.message);
            DispatchMessageA(&msg);
        }
        // A third quick press starts over.
        EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, c.second, WM_LBUTTONDOWN})) << wc.lpszClassName;
        DestroyWindow(plain);
        UnregisterClassA(wc.lpszClassName, wc.hInstance);
    }
}

}  // namespace
