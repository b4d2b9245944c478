// Shared set-up of the window layer tests: a fresh MainHeap and ObjectHeap,
// the layer started as the program starts it, and everything closed again.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "demo/layout.h"
#include "runtime/runtime.h"
#include "window/window.h"

class WindowLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainHeap = HeapCreate(0, 4000, 0);
        ASSERT_NE(MainHeap, nullptr);
        ObjectHeapCreate();
        WindowInit();
        GadgetInit();
        MessageBoxInit();
        ReleaseKeys();
    }
    void TearDown() override {
        ReleaseKeys();
        WindowShutdown();
        Drain();
        ObjectHeapDestroy();
        HeapDestroy(MainHeap);
        MainHeap = nullptr;
    }

    // Every event until the queue is empty.
    static std::vector<int32_t> Drain() {
        std::vector<int32_t> events;
        for (int i = 0; i < 10000; ++i) {
            const int32_t event = EventPoll();
            if (event == EventKindNone) break;
            events.push_back(event);
        }
        return events;
    }

    // Lets what is under way arrive before a test gives input of its own:
    // every message queued so far, and the activation of `window`. Under
    // Wine the X server's answers to a new window come in while the thread
    // reads its queue, later on a busy machine. A message posted to the
    // window now comes back after everything posted before it; the
    // activation is waited for as Win32 reports it. The stand-in has it all
    // at once. Returns the events polled meanwhile; a minute without the
    // activation fails the test.
    static std::vector<int32_t> SettleOn(HWND window) {
        const int32_t marker = WM_APP + 0x3FF;
        PostMessageA(window, static_cast<UINT>(marker), 0, 0);
        std::vector<int32_t> events;
        bool markerBack = false;
        const DWORD start = GetTickCount();
        while (!markerBack || GetForegroundWindow() != window || GetActiveWindow() != window) {
            const int32_t event = EventPoll();
            if (event == marker) {
                markerBack = true;
            } else if (event != EventKindNone) {
                events.push_back(event);
            } else if (GetTickCount() - start > 60000) {
                ADD_FAILURE() << "the window did not become the active one";
                break;
            } else {
                WaitForMessages();
            }
        }
        return events;
    }

    // Returns when a message or an answer of the X server may have come in.
    static void WaitForMessages() {
#ifdef _WIN32
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
#endif
    }

    static int Count(const std::vector<int32_t>& events, int32_t code) {
        return static_cast<int>(std::count(events.begin(), events.end(), code));
    }

    // The thread's keyboard state with every key up, or with Shift held.
    static void ReleaseKeys() {
        BYTE keys[256] = {};
        SetKeyboardState(keys);
    }
    static void HoldShift() {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = 0x80;
        keys[VK_LSHIFT] = 0x80;
        SetKeyboardState(keys);
    }

    // The application's window and layout.
    HWND OpenDemoLayout() {
        const DemoLayout layout = DemoLayoutOpen();
        EXPECT_NE(layout.window, nullptr);
        container = layout.container;
        for (int i = 0; i < 3; ++i) buttons[i] = layout.buttons[i];
        return layout.window;
    }

    // A click as a posted button-down and button-up at client points of `window`.
    static void PostClick(HWND window, int downX, int downY, int upX, int upY) {
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(downX, downY));
        PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(upX, upY));
    }

    static void PostKey(HWND window, WPARAM key) {
        PostMessageA(window, WM_KEYDOWN, key, 0x00000001);
        PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }

    HWND container = nullptr;
    HWND buttons[3] = {};
};
