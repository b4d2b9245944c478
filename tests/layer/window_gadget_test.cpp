// Gadgets: the demo's layout, containers and nesting, buttons, the table.
#include <string>

#include "window_support.h"

namespace {

using GadgetTest = WindowLayerTest;

// The text is read into a 128-byte buffer, so longer window text comes back cut to 127 characters.
std::string TextOf(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Serves as the EnumChildWindows callback: LPARAM carries a pointer to an int counter, and
// returning TRUE keeps the enumeration going so every descendant is counted.
BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The demo layout puts container 4 at the window's top left, 600 by 580, with no children, and
// three buttons numbered 0 to 2 in a row beneath it. Each button is 200 by 20, so button i starts
// at x = 200 * i and y = 580; for example, button 2 starts at (400, 580).
TEST_F(GadgetTest, DemoLayout) {
    HWND window = OpenDemoLayout();
    EXPECT_EQ(GadgetParent, window);
    EXPECT_EQ(ParentStackDepth, 0);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(GetParent(container), window);
    EXPECT_EQ(GetWindowLongA(container, GWL_ID), 4);
    // Of the four style bits masked here, only WS_CHILD and WS_VISIBLE may be set; the container
    // must have no border and no tab stop.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(container, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER),
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    RECT r;
    GetClientRect(container, &r);
    EXPECT_EQ(r.right, 600);
    EXPECT_EQ(r.bottom, 580);
    int inside = 0;
    EnumChildWindows(container, CountChild, reinterpret_cast<LPARAM>(&inside));
    EXPECT_EQ(inside, 0);
    const char* texts[3] = {"Boom", "Booo...m", "Delete all Particle"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(buttons[i], nullptr);
        EXPECT_EQ(GetParent(buttons[i]), window);
        EXPECT_EQ(GetWindowLongA(buttons[i], GWL_ID), i);
        EXPECT_EQ(TextOf(buttons[i]), texts[i]);
        EXPECT_EQ(GadgetTable.entries[i].handle, buttons[i]);
        EXPECT_EQ(GadgetTable.entries[i].kind, GadgetKindButton);
        EXPECT_NE(GadgetTable.entries[i].previousProc, nullptr);
        // Each button's window procedure is replaced by GadgetSubclassProc, and the procedure it
        // replaced is kept in previousProc.
        EXPECT_EQ(GetWindowLongPtrA(buttons[i], GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(GadgetSubclassProc));
        EXPECT_EQ(SendMessageA(buttons[i], WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
        POINT corner{0, 0};
        // Mapping the button's client origin to the screen and then into the window's client area
        // gives the button's position relative to the window.
        ClientToScreen(buttons[i], &corner);
        ScreenToClient(window, &corner);
        EXPECT_EQ(corner.x, 200 * i);
        EXPECT_EQ(corner.y, 580);
        GetClientRect(buttons[i], &r);
        EXPECT_EQ(r.right, 200);
        EXPECT_EQ(r.bottom, 20);
    }
    const DWORD toggle = static_cast<DWORD>(GetWindowLongA(buttons[1], GWL_STYLE));
    // The low four bits of a button style hold its type; an auto check box with BS_PUSHLIKE makes
    // button 1 a toggle that looks like a push button.
    EXPECT_EQ(toggle & 0xF, static_cast<DWORD>(BS_AUTOCHECKBOX));
    EXPECT_EQ(toggle & BS_PUSHLIKE, static_cast<DWORD>(BS_PUSHLIKE));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(buttons[0], GWL_STYLE)) & 0x50030000u, 0x50030000u);
    EXPECT_EQ(GadgetTable.entries[4].kind, GadgetKindContainer);
    char name[64] = {};
    GetClassNameA(container, name, sizeof name);
    EXPECT_STREQ(name, ContainerClassName);
}

// A close with nothing pushed leaves GadgetParent on the window and the depth at 0 instead of
// going below zero.
TEST_F(GadgetTest, ListCloseWithEmptyStackKeepsTheParent) {
    HWND window = WindowOpen(0, 0, 0, 100, 100, 0, "");
    GadgetListOpen(window);
    GadgetListClose();
    EXPECT_EQ(GadgetParent, window);
    EXPECT_EQ(ParentStackDepth, 0);
}

TEST_F(GadgetTest, ContainerCreatedAgainReplacesTheFirstWithItsContents) {
    HWND window = WindowOpen(0, 0, 0, 300, 300, 0, "");
    GadgetListOpen(window);
    HWND first = ContainerCreate(4, 0, 0, 200, 200);
    HWND inner = ButtonCreate(9, 0, 0, 50, 20, "inner");
    ASSERT_EQ(GetParent(inner), first);
    // The close pops the first container, so the second container is created directly under the
    // window.
    GadgetListClose();
    HWND second = ContainerCreate(4, 10, 10, 100, 100);
    ASSERT_NE(second, nullptr);
    // Creating number 4 again destroys the old container, and its child button 9 goes with it, so
    // entry 9 is cleared too.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(GadgetTable.entries[9].handle, nullptr);
    EXPECT_EQ(GadgetTable.entries[4].handle, second);
    EXPECT_EQ(GetParent(second), window);
    // The second container was pushed again when it was created; this close brings the parent back
    // to the window.
    GadgetListClose();
    EXPECT_EQ(GadgetParent, window);
}

// flags is what ContainerCreate receives; style and exStyle are the border bits expected on the
// container.
struct BorderCase {
    int32_t flags;
    DWORD style;
    DWORD exStyle;
};

class ContainerBorderTest : public WindowLayerTest, public ::testing::WithParamInterface<BorderCase> {};

// Bits 1, 2, 4 and 8 are tried in that order and the first one set picks the border. So 3 (1 | 2)
// gives WS_BORDER, 12 (4 | 8) gives WS_EX_STATICEDGE, and 16 matches none and gives no border.
TEST_P(ContainerBorderTest, FirstMatchingFlagDecides) {
    const BorderCase c = GetParam();
    HWND window = WindowOpen(0, 0, 0, 300, 300, 0, "");
    GadgetListOpen(window);
    HWND box = ContainerCreate(5, 0, 0, 100, 100, c.flags);
    ASSERT_NE(box, nullptr);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(box, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongA(box, GWL_EXSTYLE));
    // Only the border bits are compared, so other style bits the container carries do not affect
    // the case.
    EXPECT_EQ(style & (WS_BORDER | WS_DLGFRAME), c.style);
    EXPECT_EQ(ex & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE), c.exStyle);
}

INSTANTIATE_TEST_SUITE_P(Borders, ContainerBorderTest,
                         ::testing::Values(BorderCase{0, 0, 0}, BorderCase{1, WS_BORDER, 0}, BorderCase{3, WS_BORDER, 0},
                                           BorderCase{2, WS_DLGFRAME, 0}, BorderCase{4, 0, WS_EX_STATICEDGE},
                                           BorderCase{12, 0, WS_EX_STATICEDGE}, BorderCase{8, 0, WS_EX_CLIENTEDGE},
                                           BorderCase{16, 0, 0}));

TEST_F(GadgetTest, TableGrowsAndKeepsEarlierGadgets) {
    HWND window = WindowOpen(0, 0, 0, 300, 300, 0, "");
    GadgetListOpen(window);
    std::vector<HWND> made;
    for (int n = 0; n < 30; ++n) made.push_back(ButtonCreate(n, 0, 0, 10, 10, "b"));
    // Numbers 0 to 29 fill the initial capacity of 30 without any growth.
    EXPECT_EQ(GadgetTable.capacity, 30);
    HWND thirty = ButtonCreate(30, 0, 0, 10, 10, "30");
    // Number 30 is the first that does not fit, and the capacity doubles from 30 to 60.
    EXPECT_EQ(GadgetTable.capacity, 60);
    // The test reads entries up to index 61, so HeapSize checks that the block holds at least 62
    // entries.
    EXPECT_GE(HeapSize(MainHeap, 0, GadgetTable.entries), sizeof(GadgetEntry) * 62);
    for (int n = 0; n < 30; ++n) EXPECT_EQ(GadgetTable.entries[n].handle, made[static_cast<size_t>(n)]);
    EXPECT_EQ(GadgetTable.entries[30].handle, thirty);
    // Every entry past the last one used must read as empty after growth.
    for (int n = 31; n < 62; ++n) EXPECT_EQ(GadgetTable.entries[n].handle, nullptr);
}

// Gadget numbers index a single table shared by all windows, so a number names at most one gadget
// at a time, whatever window it is in.
TEST_F(GadgetTest, ButtonNumberReusedInAnotherWindowReplacesIt) {
    HWND a = WindowOpen(0, 0, 0, 100, 100, 0, "");
    HWND b = WindowOpen(1, 0, 0, 100, 100, 0, "");
    GadgetListOpen(a);
    HWND first = ButtonCreate(3, 0, 0, 50, 20, "first");
    GadgetListOpen(b);
    HWND second = ButtonCreate(3, 0, 0, 50, 20, "second");
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetParent(second), b);
    EXPECT_EQ(GadgetTable.entries[3].handle, second);
}

TEST_F(GadgetTest, DestroyingAGadgetWindowFreesItsNumber) {
    OpenDemoLayout();
    ASSERT_TRUE(DestroyWindow(buttons[2]));
    EXPECT_EQ(GadgetTable.entries[2].handle, nullptr);
    EXPECT_NE(GadgetTable.entries[1].handle, nullptr);
    WindowClose(0);  // the rest go with their window
    // Closing window 0 must clear the entries of the gadgets that were destroyed along with it.
    for (int n : {0, 1, 4}) EXPECT_EQ(GadgetTable.entries[n].handle, nullptr) << n;
}

// Numbers that cannot name a gadget create nothing and leave the table, the
// parent and the stack as they were.
TEST_F(GadgetTest, NumbersThatCannotNameAGadgetCreateNothing) {
    HWND window = WindowOpen(0, 0, 0, 300, 300, 0, "");
    GadgetListOpen(window);
    // Negative numbers and INT32_MAX are all rejected; the capacity staying at 30 shows that
    // INT32_MAX caused no growth.
    for (int32_t number : {-1, -2, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(ButtonCreate(number, 0, 0, 50, 20, "none"), nullptr) << number;
        EXPECT_EQ(ContainerCreate(number, 0, 0, 50, 20), nullptr) << number;
        EXPECT_EQ(GadgetTable.capacity, 30) << number;
        EXPECT_EQ(GadgetParent, window) << number;
        EXPECT_EQ(ParentStackDepth, 0) << number;
    }
    int children = 0;
    // Creating nothing is also checked on the window itself: no child window was made.
    EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(children, 0);
}

// A control whose identifier no longer names its gadget (here changed behind
// the layer's back) is passed to the default procedure; its old number keeps
// the handle of a window that is gone, and creating under that number again
// works.
TEST_F(GadgetTest, StaleGadgetNumbersAreHarmless) {
    HWND window = WindowOpen(0, 0, 0, 300, 300, 0, "");
    GadgetListOpen(window);
    HWND button = ButtonCreate(5, 0, 0, 50, 20, "stale");
    ASSERT_NE(button, nullptr);
    // The three identifiers fall outside the table: -7 is negative, 31 is past the capacity of 30,
    // and INT32_MAX is far beyond it.
    for (LONG_PTR id : {LONG_PTR{-7}, LONG_PTR{31}, LONG_PTR{INT32_MAX}}) {
        SetWindowLongPtrA(button, GWLP_ID, id);
        EXPECT_TRUE(SetWindowTextA(button, "renamed")) << id;
        EXPECT_EQ(TextOf(button), "renamed") << id;
    }
    ASSERT_TRUE(DestroyWindow(button));
    EXPECT_EQ(GadgetTable.entries[5].handle, button);  // not told: the identifier named no gadget
    HWND again = ButtonCreate(5, 0, 0, 50, 20, "again");
    ASSERT_NE(again, nullptr);
    // Reusing a number whose entry holds a dead handle simply overwrites that entry.
    EXPECT_EQ(GadgetTable.entries[5].handle, again);
    EXPECT_EQ(TextOf(again), "again");
}

TEST_F(GadgetTest, NestingStopsAtTheStackWithoutCreatingAnything) {
    HWND window = WindowOpen(0, 0, 0, 300, 300, 0, "");
    GadgetListOpen(window);
    HWND parent = window;
    for (int level = 0; level < ParentStackSize; ++level) {
        // Numbers start at 100 so they do not clash with the button created later; they also grow
        // the table.
        HWND box = ContainerCreate(100 + level, 0, 0, 200, 200);
        ASSERT_NE(box, nullptr) << level;
        EXPECT_EQ(GetParent(box), parent);
        parent = box;
    }
    EXPECT_EQ(ParentStackDepth, ParentStackSize);
    // The capacity is noted only after nesting, because numbers from 100 up have already grown the
    // table; the rejected container must not grow it further.
    const int32_t capacity = GadgetTable.capacity;
    EXPECT_EQ(ContainerCreate(200, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(GadgetParent, parent);
    EXPECT_EQ(ParentStackDepth, ParentStackSize);
    EXPECT_EQ(GadgetTable.capacity, capacity);
    // A button still fits: buttons do not nest.
    EXPECT_NE(ButtonCreate(1, 0, 0, 10, 10, "deep"), nullptr);
    // One close per pushed container unwinds the stack back to the window.
    for (int level = 0; level < ParentStackSize; ++level) GadgetListClose();
    EXPECT_EQ(GadgetParent, window);
}

}  // namespace
