// The window layer and the stand-in's windows when an allocation fails: a
// creation returns 0 and leaves nothing half made; what exists keeps working.
#include "testing.h"
#include "window_support.h"

namespace {

class WindowFaultTest : public WindowLayerTest {
protected:
    void TearDown() override {
        PlatformAllocationFailAt(0);
        WindowLayerTest::TearDown();
    }
    static int TopLevelCount() {
        int count = 0;
        EnumWindows([](HWND, LPARAM param) { return ++*reinterpret_cast<int*>(param), TRUE; },
                    reinterpret_cast<LPARAM>(&count));
        return count;
    }
};

TEST_F(WindowFaultTest, FailedWindowObjectLeavesNoWindowAndFreesTheClass) {
    const int before = TopLevelCount();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FaultClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    PlatformAllocationFailAt(1);
    EXPECT_EQ(CreateWindowExA(0, "FaultClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(PlatformAllocationCount(), 1u);
    PlatformAllocationFailAt(0);
    EXPECT_EQ(TopLevelCount(), before);
    EXPECT_TRUE(UnregisterClassA("FaultClass", nullptr)) << "no window keeps the class";
}

// Each allocation of WindowOpen failing in turn: the class registration is
// not one, the window object is the first, the keyboard table's records and
// the table itself follow.
TEST_F(WindowFaultTest, WindowOpenWithoutMemory) {
    PlatformAllocationFailAt(1);  // the window object
    EXPECT_EQ(WindowOpen(0, 0, 0, 600, 600, DemoWindowFlags, ""), nullptr);
    EXPECT_EQ(WindowHandle(0), nullptr);

    PlatformAllocationFailAt(2);  // the keyboard table's records
    HWND window = WindowOpen(0, 0, 0, 600, 600, DemoWindowFlags, "");
    ASSERT_NE(window, nullptr) << "the window opens without a keyboard table";
    EXPECT_EQ(WindowTable.entries[0].acceleratorCount, 0);
    EXPECT_EQ(WindowTable.entries[0].acceleratorTable, nullptr);
    PlatformAllocationFailAt(0);
    GadgetListOpen(window);
    HWND button = ButtonCreate(0, 0, 580, 200, 20, "Boom");
    ASSERT_NE(button, nullptr);
    Drain();
    PostKey(window, VK_TAB);
    Drain();
    EXPECT_NE(GetFocus(), button) << "Tab moves nothing without the table";
    WindowClose(0);
    EXPECT_FALSE(IsWindow(window));

    PlatformAllocationFailAt(3);  // the accelerator table object
    window = WindowOpen(0, 0, 0, 600, 600, DemoWindowFlags, "");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowTable.entries[0].acceleratorTable, nullptr);
    WindowClose(0);
}

TEST_F(WindowFaultTest, TablesThatCannotGrowRefuseTheNumberAndKeepTheirWindows) {
    HWND first = WindowOpen(0, 0, 0, 100, 100, 0, "");
    ASSERT_NE(first, nullptr);
    PlatformAllocationFailAt(1);  // the window table's growth
    EXPECT_EQ(WindowOpen(10, 0, 0, 100, 100, 0, ""), nullptr);
    EXPECT_EQ(WindowTable.capacity, 10);
    EXPECT_EQ(WindowHandle(0), first);

    GadgetListOpen(first);
    PlatformAllocationFailAt(1);  // the gadget table's growth
    EXPECT_EQ(ButtonCreate(30, 0, 0, 10, 10, "x"), nullptr);
    EXPECT_EQ(GadgetTable.capacity, 30);
    PlatformAllocationFailAt(0);
    EXPECT_NE(ButtonCreate(30, 0, 0, 10, 10, "x"), nullptr);
}

TEST_F(WindowFaultTest, LayerStartedWithoutItsTablesOpensNothing) {
    WindowShutdown();
    PlatformAllocationFailAt(1);  // WindowInit's table
    WindowInit();
    PlatformAllocationFailAt(1);  // GadgetInit's table
    GadgetInit();
    PlatformAllocationFailAt(0);
    EXPECT_EQ(WindowTable.capacity, 0);
    EXPECT_EQ(WindowOpen(0, 0, 0, 600, 600, DemoWindowFlags, ""), nullptr);
    EXPECT_EQ(WindowOpen(5, 0, 0, 600, 600, DemoWindowFlags, ""), nullptr);
    EXPECT_EQ(WindowHandle(0), nullptr);
    WindowSetTitle(0, "nothing");
    EXPECT_EQ(ButtonCreate(0, 0, 0, 10, 10, "x"), nullptr);
    EXPECT_EQ(ContainerCreate(4, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(EventPoll(), EventKindNone);
    WindowShutdown();
}

TEST_F(WindowFaultTest, ListedWindowWithoutANodeIsNotOpened) {
    PlatformAllocationFailAt(1);  // the node on ObjectHeap
    EXPECT_EQ(WindowOpen(-1, 0, 0, 100, 100, 0, ""), nullptr);
    EXPECT_EQ(ListedWindows, nullptr);
}

// The message box disables the thread's other windows only when it can note
// them for enabling again.
TEST_F(WindowFaultTest, MessageBoxWithoutRecordsLeavesEveryWindowEnabled) {
    HWND window = WindowOpen(0, 0, 0, 600, 600, DemoWindowFlags, "");
    ASSERT_NE(window, nullptr);
    HWND other = WindowOpen(1, 0, 0, 100, 100, 0, "");
    ASSERT_NE(other, nullptr);
    Drain();
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (HWND box = FindWindowA("#32770", "Fault")) {
            KillTimer(nullptr, id);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    });
    PlatformAllocationFailAt(1);  // the first record; the box's own window comes later
    EXPECT_EQ(MessageBoxShow("Fault", "text", MB_OK), IDOK);
    PlatformAllocationFailAt(0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_EQ(DisabledWindowList, nullptr);
}

}  // namespace
