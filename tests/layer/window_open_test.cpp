// Windows of the layer: opening with the flag rules, placement and size,
// the numbered table and its growth, titles, closing, the object lists.
#include <cstring>
#include <string>

#include "window_support.h"

namespace {

// Reads into a zeroed 128-byte buffer, so a failed call gives an empty string and a longer name is
// cut short.
std::string ClassOf(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Reads into a zeroed 256-byte buffer; a failed call gives "" and a longer title is cut short.
std::string TitleOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

using WindowOpenTest = WindowLayerTest;

// Window number 0 with the demo flags must have an exact 600 by 600 client area, with its outer
// rectangle centred on the screen.
TEST_F(WindowOpenTest, DemoWindowHasExactClientAreaCentredOnTheScreen) {
    HWND window = WindowOpen(0, 0, 0, 600, 600, DemoWindowFlags, "");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowHandle(0), window);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 600);
    EXPECT_EQ(client.bottom - client.top, 600);
    RECT outer;
    ASSERT_TRUE(GetWindowRect(window, &outer));
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    // Half the screen minus half the outer size, the size clamped to the screen first. Example:
    // screen width 1920 and outer width 606 give 960 - 303 = 657; an outer width of 2000 on a 1920
    // screen gives 960 - 960 = 0.
    EXPECT_EQ(outer.left, (sw >> 1) - (std::min(ow, sw) >> 1));
    EXPECT_EQ(outer.top, (sh >> 1) - (std::min(oh, sh) >> 1));
    EXPECT_EQ(TitleOf(window), "");
    // The class name is "WindowClass_" followed by the window number.
    EXPECT_EQ(ClassOf(window), "WindowClass_0");
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    for (DWORD bit : {WS_VISIBLE, WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX}) EXPECT_EQ(style & bit, bit) << std::hex << bit;
    for (DWORD bit : {WS_THICKFRAME, WS_MAXIMIZEBOX, WS_CHILD}) EXPECT_EQ(style & bit, 0u) << std::hex << bit;
    // The demo window gets two keyboard accelerators, Tab for CommandFocusNext and Shift+Tab for
    // CommandFocusPrevious, and a built accelerator table.
    EXPECT_EQ(WindowTable.entries[0].acceleratorCount, 2);
    ASSERT_NE(WindowTable.entries[0].accelerators, nullptr);
    EXPECT_EQ(WindowTable.entries[0].accelerators[0].key, VK_TAB);
    EXPECT_EQ(WindowTable.entries[0].accelerators[0].cmd, CommandFocusNext);
    EXPECT_EQ(WindowTable.entries[0].accelerators[1].fVirt, FVIRTKEY | FNOINVERT | FSHIFT);
    EXPECT_EQ(WindowTable.entries[0].accelerators[1].cmd, CommandFocusPrevious);
    EXPECT_NE(WindowTable.entries[0].acceleratorTable, nullptr);
}

// One flag combination passed to WindowOpen, together with the expected visibility, whether a full
// caption is present, and whether the outer corner lands at the requested point.
struct FlagCase {
    DWORD flags;
    bool visible;
    bool caption;
    bool atGivenPoint;
};

class WindowFlagTest : public WindowLayerTest, public ::testing::WithParamInterface<FlagCase> {};

// Whatever the flags, the client area is exactly the requested 200 by 100. Only the cases marked
// atGivenPoint check where the window lands.
TEST_P(WindowFlagTest, FlagsGiveStyleAndPlacement) {
    const FlagCase c = GetParam();
    HWND window = WindowOpen(3, 40, 50, 200, 100, c.flags, "flags");
    ASSERT_NE(window, nullptr);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    EXPECT_EQ(IsWindowVisible(window) != 0, c.visible);
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    if (c.atGivenPoint) {
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, 40);  // the outer corner, not the adjusted one
        EXPECT_EQ(outer.top, 50);
    }
}

// The demo-flags case is the only one not placed at the given point, because those flags centre
// the window. WS_POPUP is the only case without a caption.
INSTANTIATE_TEST_SUITE_P(Flags, WindowFlagTest,
                         ::testing::Values(FlagCase{0, true, true, true}, FlagCase{0x10000000, false, true, true},
                                           FlagCase{WS_CAPTION | WS_SYSMENU, true, true, true},
                                           FlagCase{0x10000000 | WS_CAPTION, false, true, true},
                                           FlagCase{DemoWindowFlags, true, true, false}, FlagCase{WS_POPUP, true, false, true}));

// The requested width exceeds the screen, so the clamped centring formula gives left 0, while top
// still follows the normal centring.
TEST_F(WindowOpenTest, OversizedWindowCentredOnTheScreenLandsAtZero) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    HWND window = WindowOpen(0, 0, 0, sw + 100, 100, 0x10CA0001, "wide");
    ASSERT_NE(window, nullptr);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, (sh >> 1) - ((outer.bottom - outer.top) >> 1));
}

// With an active window present, the new window is centred on that window instead of on the
// screen, and each coordinate is clamped at 0.
TEST_F(WindowOpenTest, CentredOnTheActiveWindow) {
    HWND first = WindowOpen(0, 100, 80, 400, 300, 0, "first");
    ASSERT_NE(first, nullptr);
    SetActiveWindow(first);
    ASSERT_EQ(GetActiveWindow(), first);
    HWND second = WindowOpen(1, 0, 0, 200, 50, 0x10000003, "second");
    ASSERT_NE(second, nullptr);
    RECT a, b;
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    RECT adjusted{0, 0, 200, 50};
    // The second window's expected outer size is its client size grown by a WS_CAPTION frame.
    AdjustWindowRect(&adjusted, WS_CAPTION, FALSE);
    const int ow = adjusted.right - adjusted.left, oh = adjusted.bottom - adjusted.top;
    // Example: first window left 100 and width 410, second outer width 206, give 100 - 103 + 205 =
    // 202.
    EXPECT_EQ(b.left, std::max<LONG>(0, a.left - (ow >> 1) + ((a.right - a.left) >> 1)));
    EXPECT_EQ(b.top, std::max<LONG>(0, a.top - (oh >> 1) + ((a.bottom - a.top) >> 1)));
}

// Numbers 0 to 9 fit the initial capacity of 10. Number 10 forces growth to 40, and the earlier
// windows must survive the move.
TEST_F(WindowOpenTest, TableGrowsAndKeepsEarlierWindows) {
    std::vector<HWND> windows;
    for (int n = 0; n < 10; ++n) windows.push_back(WindowOpen(n, 0, 0, 50, 50, 0x10000000, "w"));
    EXPECT_EQ(WindowTable.capacity, 10);
    HWND tenth = WindowOpen(10, 0, 0, 50, 50, 0x10000000, "w");
    ASSERT_NE(tenth, nullptr);
    EXPECT_EQ(WindowTable.capacity, 40);
    // The entries live in MainHeap, and the block holds at least 42 entries even though capacity
    // reports 40.
    EXPECT_GE(HeapSize(MainHeap, 0, WindowTable.entries), sizeof(WindowEntry) * 42);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(WindowHandle(n), windows[static_cast<size_t>(n)]);
    EXPECT_EQ(WindowHandle(10), tenth);
    // Every slot from 11 through 40 stays empty after the growth.
    for (int n = 11; n <= 40; ++n) EXPECT_EQ(WindowHandle(n), nullptr);
}

// Opening a number that is already in use destroys the old window, so the number maps to the new
// one.
TEST_F(WindowOpenTest, OpeningANumberAgainReplacesItsWindow) {
    HWND first = WindowOpen(2, 0, 0, 50, 50, 0, "one");
    ASSERT_NE(first, nullptr);
    HWND second = WindowOpen(2, 0, 0, 60, 60, 0, "two");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(WindowHandle(2), second);
    EXPECT_EQ(ClassOf(second), "WindowClass_2");
    EXPECT_EQ(TitleOf(second), "two");
    WindowClose(2);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(WindowHandle(2), nullptr);
    // The class went with the window.
    WNDCLASSA wc;
    // Closing the window unregisters its numbered class, while the shared TemplateClass stays
    // registered.
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "WindowClass_2", &wc));
    EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "TemplateClass", &wc));
}

// A null title and an unused number are both ignored, and closing an unused number leaves the
// other windows alone.
TEST_F(WindowOpenTest, TitleChangesOnlyForAWindowAndAText) {
    HWND window = WindowOpen(0, 0, 0, 100, 100, 0, "start");
    WindowSetTitle(0, "FPS: 60 Frames: 60");
    EXPECT_EQ(TitleOf(window), "FPS: 60 Frames: 60");
    WindowSetTitle(0, nullptr);
    EXPECT_EQ(TitleOf(window), "FPS: 60 Frames: 60");
    WindowSetTitle(5, "nobody");  // no window under 5
    EXPECT_EQ(TitleOf(window), "FPS: 60 Frames: 60");
    WindowClose(5);               // nothing to close
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowOpenTest, ListedWindowsLiveOutsideTheTable) {
    // Number -1 opens a window that is not stored in the table. Its identifier, taken from the
    // returned handle, is used in later calls.
    HWND a = WindowOpen(-1, 0, 0, 80, 80, 0, "a");
    HWND b = WindowOpen(-1, 0, 0, 80, 80, 0, "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const WindowNumber idA = reinterpret_cast<WindowNumber>(a), idB = reinterpret_cast<WindowNumber>(b);
    // The identifier must fall outside the table's index range so it cannot be confused with a
    // slot.
    EXPECT_TRUE(idA < 0 || idA > WindowTable.capacity);
    HWND handleA = WindowHandle(idA), handleB = WindowHandle(idB);
    ASSERT_TRUE(IsWindow(handleA));
    ASSERT_TRUE(IsWindow(handleB));
    char expected[64];
    // A listed window's class name uses its identifier in the same "%ld" form as numbered windows.
    wsprintfA(expected, "WindowClass_%ld", static_cast<LONG>(idA));
    EXPECT_EQ(ClassOf(handleA), expected);
    WindowSetTitle(idB, "bee");
    EXPECT_EQ(TitleOf(handleB), "bee");
    WindowClose(idA);
    EXPECT_FALSE(IsWindow(handleA));
    ASSERT_NE(ListedWindows, nullptr);
    // After A is closed only B's node remains, so its next link is null.
    EXPECT_EQ(ListedWindows->next, nullptr);
    // Shutdown also destroys the listed windows and empties ListedWindows.
    WindowShutdown();
    EXPECT_FALSE(IsWindow(handleB));
    EXPECT_EQ(ListedWindows, nullptr);
}

// Numbers that name no window: WindowOpen refuses those it cannot hold, the
// other operations find nothing, and no window, title or table changes.
TEST_F(WindowOpenTest, NumbersThatNameNoWindowAreRefused) {
    HWND first = WindowOpen(0, 10, 10, 100, 100, 0, "first");
    ASSERT_NE(first, nullptr);
    // An identifier whose window has already been closed, leaving the list empty again.
    const WindowNumber closed = reinterpret_cast<WindowNumber>(WindowOpen(-1, 10, 10, 100, 100, 0, "listed"));
    ASSERT_NE(closed, 0);
    WindowClose(closed);
    ASSERT_EQ(ListedWindows, nullptr);
    int local = 0;
    struct Case {
        const char* what;
        WindowNumber number;
        bool openRefused;  // a number that WindowOpen cannot hold
    };
    const Case cases[] = {
        {"-2", -2, true},
        {"INT32_MIN", INT32_MIN, true},
        {"INT32_MAX", INT32_MAX, true},
        {"-1, which is no identifier", -1, false},
        {"an identifier whose window is closed", closed, false},
        {"an address that is no identifier", reinterpret_cast<WindowNumber>(&local), false},
    };
    // Only the numbers WindowOpen must refuse are opened. After every call, window 0, its title,
    // the capacity of 10 and the empty list must all be unchanged.
    for (const Case& c : cases) {
        if (c.openRefused) {
            EXPECT_EQ(WindowOpen(c.number, 10, 10, 100, 100, 0, "none"), nullptr) << c.what;
        }
        EXPECT_EQ(WindowHandle(c.number), nullptr) << c.what;
        WindowSetTitle(c.number, "changed");
        WindowClose(c.number);
        // An unchanged capacity shows that INT32_MAX did not grow the table.
        EXPECT_EQ(WindowTable.capacity, 10) << c.what;
        EXPECT_EQ(WindowHandle(0), first) << c.what;
        EXPECT_EQ(TitleOf(first), "first") << c.what;
        EXPECT_EQ(ListedWindows, nullptr) << c.what;
    }
}

TEST_F(WindowOpenTest, ShutdownClosesEveryWindowAndIsHarmlessWhenEmpty) {
    // A shutdown with nothing open must be harmless before the real one below.
    WindowShutdown();
    HWND a = WindowOpen(0, 0, 0, 50, 50, 0, "a");
    HWND b = WindowOpen(7, 0, 0, 50, 50, 0, "b");
    WindowShutdown();
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(WindowHandle(0), nullptr);
    EXPECT_EQ(WindowHandle(7), nullptr);
}

// ObjectListAdd returns the zero-filled space just after an ObjectNode header and links the node
// at the head, so subtracting one node from the payload pointer gives the header. ObjectListRemove
// takes the payload pointer and relinks both neighbours, moving the head when the head itself is
// removed.
TEST(ObjectList, AddLinksAtTheHeadAndRemoveUnlinksAnywhere) {
    // The object heap must exist before the first add and is destroyed when the test ends.
    ObjectHeapCreate();
    ObjectNode* head = nullptr;
    auto* a = static_cast<int*>(ObjectListAdd(head, sizeof(ObjectNode) + sizeof(int)));
    auto* b = static_cast<int*>(ObjectListAdd(head, sizeof(ObjectNode) + sizeof(int)));
    auto* c = static_cast<int*>(ObjectListAdd(head, sizeof(ObjectNode) + sizeof(int)));
    EXPECT_EQ(*a, 0);
    ASSERT_EQ(head, reinterpret_cast<ObjectNode*>(c) - 1);
    EXPECT_EQ(head->next, reinterpret_cast<ObjectNode*>(b) - 1);
    EXPECT_EQ(head->previous, nullptr);
    EXPECT_EQ(head->next->previous, head);
    // Removing the middle node must link c's node straight to a's node in both directions.
    ObjectListRemove(head, b);  // middle
    EXPECT_EQ(head->next, reinterpret_cast<ObjectNode*>(a) - 1);
    EXPECT_EQ(head->next->previous, head);
    ObjectListRemove(head, c);  // head
    EXPECT_EQ(head, reinterpret_cast<ObjectNode*>(a) - 1);
    ObjectListRemove(head, a);
    EXPECT_EQ(head, nullptr);
    ObjectHeapDestroy();
}

}  // namespace
