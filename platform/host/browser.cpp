// The browser host: every visible top-level window is a canvas on the page,
// with the page's own title bar; mouse and keyboard on the page, the close
// box and the page's focus are reported as the host's events. The page's script (DemoPage, in host/page/) owns
// the elements and queues the input; this side tells it what the window
// manager does and takes the input at every Pump.
//
// The program's loop never returns to the browser, so Pump and Wait yield to
// it: the program's stack is unwound and rewound around the yield
// (Emscripten's Asyncify), and the browser runs its events, timers and
// painting in between. Pump's yield resumes as soon as the browser has run
// what was waiting (a message on a MessageChannel: neither the timers' clamp
// nor the display's refresh holds it up); the page paints the newest picture
// of each window at most once per display refresh.
#include <emscripten.h>

#include <map>
#include <vector>

#include "hosts.h"
#include "kernel32/modules.h"
#include "page/protocol.h"

// The page's side. Each is a call into DemoPage, which the page defines
// before the program starts.
EM_JS(void, demo_page_window, (int handle, int visible, int minimised, int x, int y, int width, int height,
                               const char* title),
      { DemoPage.windowChanged(handle, visible, minimised, x, y, width, height, UTF8ToString(title)); });
EM_JS(void, demo_page_destroyed, (int handle), { DemoPage.windowDestroyed(handle); });
EM_JS(void, demo_page_surface, (int handle, const void* rgba, int width, int height),
      { DemoPage.surfaceChanged(handle, rgba, width, height); });
EM_JS(int, demo_page_display, (int* size), {
    if (typeof DemoPage == "undefined") return 0;
    HEAP32[size >> 2] = DemoPage.screenWidth;
    HEAP32[(size >> 2) + 1] = DemoPage.screenHeight;
    return 1;
});
// One input event into `event`, `fields` ints (page/protocol.h): kind
// InputNone when there is none.
EM_JS(void, demo_page_input, (int* event, int fields), {
    var input = DemoPage.takeInput();
    for (var i = 0; i < fields; ++i) HEAP32[(event >> 2) + i] = input ? input[i] | 0 : 0;
});
// Yields to the browser for at most `milliseconds`, or until input arrives
// (0: only until the browser has run what is waiting).
EM_JS(void, demo_page_yield, (int milliseconds),
      { return Asyncify.handleSleep(function(wakeUp) { DemoPage.yieldFor(milliseconds, wakeUp); }); });

namespace host {
namespace {

static_assert(page::MouseMove == WM_MOUSEMOVE && page::MouseLeftDown == WM_LBUTTONDOWN &&
                  page::MouseLeftUp == WM_LBUTTONUP,
              "the page sends Windows' mouse messages");

class BrowserHost : public Host {
public:
    bool DisplayMode(int* width, int* height) override {
        int size[2] = {0, 0};
        if (!demo_page_display(size)) return false;
        if (width) *width = size[0];
        if (height) *height = size[1];
        return true;
    }

    void WindowChanged(const WindowView& w) override {
        windows_[Id(w.handle)] = w.handle;
        demo_page_window(Id(w.handle), w.visible, w.minimised, w.client.left, w.client.top,
                         w.client.right - w.client.left, w.client.bottom - w.client.top, w.title);
    }

    void WindowDestroyed(HWND handle) override {
        demo_page_destroyed(Id(handle));
        pictures_.erase(handle);
        windows_.erase(Id(handle));
    }

    // The page paints RGBA: the picture is turned around here, into a buffer
    // that stays as it is until the window's next picture.
    void SurfaceChanged(HWND handle, const uint32_t* pixels, int width, int height) override {
        if (pixels == nullptr || width <= 0 || height <= 0) return;
        std::vector<uint32_t>& rgba = pictures_[handle];
        rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (size_t i = 0; i < rgba.size(); ++i) {
            const uint32_t p = pixels[i];
            rgba[i] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
        }
        demo_page_surface(Id(handle), rgba.data(), width, height);
    }

    void Pump(Report report) override {
        demo_page_yield(0);
        TakeInput(report);
    }

    void Wait(DWORD milliseconds, Report report) override {
        demo_page_yield(static_cast<int>(milliseconds ? milliseconds : 1));
        TakeInput(report);
    }

private:
    static int Id(HWND handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

    HWND WindowOf(int id) const {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : it->second;
    }

    void TakeInput(Report report) {
        for (;;) {
            int event[page::InputFields] = {page::InputNone};
            demo_page_input(event, page::InputFields);
            if (event[0] == page::InputNone) return;
            // Window handles travel as numbers; one that names no window of
            // the page is dropped.
            HWND w = WindowOf(event[1]);
            if (w == nullptr) continue;
            switch (event[0]) {
                case page::InputMouse: report({Event::Mouse, w, POINT{event[2], event[3]}, static_cast<UINT>(event[4])}); break;
                case page::InputKey: {
                    Event key{Event::Key, w};
                    key.virtualKey = event[2];
                    key.down = event[3] != 0;
                    report(key);
                    break;
                }
                case page::InputClose: report({Event::CloseRequested, w}); break;
                case page::InputFocus: report({event[2] ? Event::FocusGained : Event::FocusLost, w}); break;
                default: break;
            }
        }
    }

    std::map<HWND, std::vector<uint32_t>> pictures_;
    std::map<int, HWND> windows_;
};

}  // namespace

Host* CreateBrowser() {
    int size[2];
    if (!demo_page_display(size)) return nullptr;  // not on a page
    static BrowserHost host;
    return &host;
}

}  // namespace host

// The page's ?withdraw=NAME.dll: the library is missing for the program, as
// Wine's library overrides make it on Windows' side.
extern "C" EMSCRIPTEN_KEEPALIVE void DemoPageWithdraw(const char* fileName) { PlatformModuleWithdraw(fileName); }
