// The headless host: top-level windows on a virtual screen of 1024 by 768
// pixels that tests read, with input that tests inject. No display needed.
#include <chrono>
#include <deque>
#include <thread>

#include "hosts.h"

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
    void Pump(Report report) override {
        while (!events_.empty()) {
            const Event event = events_.front();
            events_.pop_front();
            report(event);
        }
    }
    void Wait(DWORD milliseconds, Report report) override {
        if (events_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds ? milliseconds : 1));
        Pump(report);
    }
    void Add(const Event& event) { events_.push_back(event); }

private:
    std::deque<Event> events_;
};

HeadlessHost& TheHeadless() {
    static HeadlessHost host;
    return host;
}

}  // namespace

Host* Headless() { return &TheHeadless(); }

void HeadlessEvent(const Event& event) { TheHeadless().Add(event); }

}  // namespace host
