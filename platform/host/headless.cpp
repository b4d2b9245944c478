// The headless host: top-level windows on a virtual screen of 1024 by 768
// pixels that tests read, with input that tests inject. No display needed.
#include <chrono>
#include <deque>
#include <thread>

#include "host/host.h"

namespace host {
namespace {

class HeadlessHost : public Host {
public:
    bool DisplayMode(int* width, int* height) override {
        if (width) *width = 1024;
        if (height) *height = 768;
        return true;
    }
    void WindowChanged(const WindowView&) override {}
    void WindowDestroyed(HWND) override {}
    void SurfaceChanged(HWND, const uint32_t*, int, int) override {}
    void Pump() override {
        while (!later_.empty()) {
            const Change change = later_.front();
            later_.pop_front();
            change.run(change.window, change.point);
        }
    }
    void Later(void (*run)(HWND, POINT), HWND window, POINT point) { later_.push_back(Change{run, window, point}); }
    void Wait(DWORD milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds ? milliseconds : 1));
    }

private:
    struct Change {
        void (*run)(HWND, POINT);
        HWND window;
        POINT point;
    };
    std::deque<Change> later_;
};

HeadlessHost& TheHeadless() {
    static HeadlessHost host;
    return host;
}

}  // namespace

Host* Headless() { return &TheHeadless(); }

void HeadlessLater(void (*change)(HWND, POINT), HWND window, POINT point) { TheHeadless().Later(change, window, point); }

}  // namespace host
