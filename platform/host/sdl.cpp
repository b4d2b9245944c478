// The SDL2 host: every visible top-level window is an SDL window showing its
// client area; mouse, keyboard, the close button, minimise, restore, moves
// and the keyboard focus are reported as the host's events.
#include <SDL.h>

#include <map>

#include "hosts.h"

namespace host {
namespace {

// One per top-level handle that has been shown: the SDL window, its renderer, and a streaming
// texture kept at the size of the last pixels shown, so a frame of the same size reuses it.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
};

// Letters and digits become the virtual keys that share their upper-case ASCII codes; for example
// SDLK_c gives 'A' + 2 = 'C'. Keys outside the table give 0, a key without a virtual key.
int VirtualKeyFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    switch (key) {
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_F4: return VK_F4;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        default: return 0;
    }
}

class SdlHost : public Host {
public:
    // Reads display 0's current mode, and returns false if SDL cannot.
    bool DisplayMode(int* width, int* height) override {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
        if (width) *width = mode.w;
        if (height) *height = mode.h;
        return true;
    }

    // Maps a host view onto its SDL window, creating it on the first visible report. A window
    // never reported visible gets no SDL window.
    void WindowChanged(const WindowView& w) override {
        auto it = windows_.find(w.handle);
        if (!w.visible) {
            if (it != windows_.end()) SDL_HideWindow(it->second.window);
            return;
        }
        // A minimised window keeps its SDL window where it was, minimised.
        if (w.minimised && it != windows_.end()) {
            // Minimised with an existing window: only minimise and retitle. A minimised view's
            // client is empty and would otherwise resize the SDL window to nothing.
            if (!(SDL_GetWindowFlags(it->second.window) & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(it->second.window);
            SDL_SetWindowTitle(it->second.window, w.title);
            return;
        }
        const int x = w.client.left, y = w.client.top;
        const int width = w.client.right - w.client.left, height = w.client.bottom - w.client.top;
        if (it == windows_.end()) {
            SdlWindow s;
            // A window first reported while minimised has an empty client, so it is created 1 by 1
            // and then minimised at the flags check further down.
            s.window = SDL_CreateWindow(w.title, x, y, width > 0 ? width : 1, height > 0 ? height : 1,
                                        SDL_WINDOW_SHOWN);
            if (s.window == nullptr) return;
            // If the renderer cannot be made it stays null; Show and ShowAgain then draw nothing,
            // but the window still reports events.
            s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
            it = windows_.emplace(w.handle, s).first;
            // SDL events name windows by ID, and byId_ traces each ID back to its handle, so it
            // must stay in step with windows_.
            byId_[SDL_GetWindowID(s.window)] = w.handle;
        }
        SdlWindow& s = it->second;
        SDL_SetWindowTitle(s.window, w.title);
        int cw = 0, ch = 0, cx = 0, cy = 0;
        SDL_GetWindowSize(s.window, &cw, &ch);
        // Size and position are set only when they differ, so a report that changes nothing leaves
        // the SDL window alone.
        if (cw != width || ch != height) SDL_SetWindowSize(s.window, width, height);
        SDL_GetWindowPosition(s.window, &cx, &cy);
        if (cx != x || cy != y) SDL_SetWindowPosition(s.window, x, y);
        const Uint32 flags = SDL_GetWindowFlags(s.window);
        if (w.minimised && !(flags & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(s.window);
        if (!w.minimised && (flags & SDL_WINDOW_MINIMIZED)) SDL_RestoreWindow(s.window);
        if (!(flags & SDL_WINDOW_SHOWN)) SDL_ShowWindow(s.window);
    }

    void WindowDestroyed(HWND handle) override {
        auto it = windows_.find(handle);
        if (it == windows_.end()) return;
        // The ID is read before SDL_DestroyWindow, after which the window is gone. The texture and
        // renderer are destroyed before the window they belong to.
        byId_.erase(SDL_GetWindowID(it->second.window));
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.renderer) SDL_DestroyRenderer(it->second.renderer);
        SDL_DestroyWindow(it->second.window);
        windows_.erase(it);
    }

    void SurfaceChanged(HWND handle, const uint32_t* pixels, int width, int height) override {
        auto it = windows_.find(handle);
        if (it == windows_.end()) return;
        Show(it->second, pixels, width, height);
    }

    // Drains every SDL event already queued.
    void Pump(Report report) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e, report);
    }

    void Wait(DWORD milliseconds, Report report) override {
        SDL_Event e;
        // Zero milliseconds is taken as 1. Only the one event that ended the wait is handled here;
        // any others stay queued for the next Pump.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(milliseconds ? milliseconds : 1))) Handle(e, report);
    }

private:
    void Show(SdlWindow& s, const uint32_t* pixels, int width, int height) {
        // Null pixels or a zero size skip the update and leave the last frame on screen.
        if (s.renderer == nullptr || pixels == nullptr || width == 0 || height == 0) return;
        if (s.texture == nullptr || s.textureWidth != width || s.textureHeight != height) {
            if (s.texture) SDL_DestroyTexture(s.texture);
            // RGB888 is SDL's 32-bit format with an unused top byte, which matches the X8R8G8B8
            // rows, so the pitch is width * 4 bytes.
            s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
            s.textureWidth = width;
            s.textureHeight = height;
        }
        if (s.texture == nullptr) return;
        SDL_UpdateTexture(s.texture, nullptr, pixels, width * 4);
        ShowAgain(s);
    }

    // The last pixels shown, again: the window system lost what the window showed.
    static void ShowAgain(SdlWindow& s) {
        if (s.renderer == nullptr || s.texture == nullptr) return;
        SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
        SDL_RenderPresent(s.renderer);
    }

    // Returns null for an ID with no handle, which is how events for unknown windows are dropped.
    HWND WindowOf(Uint32 id) {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    void Handle(const SDL_Event& e, Report report) {
        switch (e.type) {
            case SDL_MOUSEMOTION:
                // SDL gives the mouse position within the window, which is the client area, so it
                // is passed on unchanged.
                if (HWND w = WindowOf(e.motion.windowID))
                    report({Event::Mouse, w, POINT{e.motion.x, e.motion.y}, WM_MOUSEMOVE});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Only the left button is reported, as WM_LBUTTONDOWN or WM_LBUTTONUP.
                if (e.button.button != SDL_BUTTON_LEFT) break;
                if (HWND w = WindowOf(e.button.windowID))
                    report({Event::Mouse, w, POINT{e.button.x, e.button.y},
                            static_cast<UINT>(e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP)});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Keys are reported even when WindowOf finds no handle, with a null window.
                Event key{Event::Key, WindowOf(e.key.windowID)};
                key.virtualKey = VirtualKeyFor(e.key.keysym.sym);
                key.down = e.type == SDL_KEYDOWN;
                report(key);
                break;
            }
            case SDL_WINDOWEVENT: {
                HWND w = WindowOf(e.window.windowID);
                if (w == nullptr) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: report({Event::CloseRequested, w}); break;
                    case SDL_WINDOWEVENT_MINIMIZED: report({Event::Minimized, w}); break;
                    case SDL_WINDOWEVENT_RESTORED: report({Event::Restored, w}); break;
                    // data1 and data2 are the SDL window's new position, and since the SDL window
                    // is the client area, that is where the client area now starts.
                    case SDL_WINDOWEVENT_MOVED: report({Event::Moved, w, POINT{e.window.data1, e.window.data2}}); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: report({Event::FocusGained, w}); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: report({Event::FocusLost, w}); break;
                    // w came from byId_, so windows_ already holds its entry and operator[] finds
                    // it rather than adding one.
                    case SDL_WINDOWEVENT_EXPOSED: ShowAgain(windows_[w]); break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }

    std::map<HWND, SdlWindow> windows_;
    std::map<Uint32, HWND> byId_;
};

}  // namespace

Host* CreateSdl() {
    // Keeps SDL from installing its own signal handlers and, on X11, from asking the compositor to
    // step aside.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The windows show the client pixels through the window system's own
    // framebuffer. Left to itself SDL makes a hidden OpenGL window and context
    // for every window surface it creates, only to ask the GL's vendor, which
    // loads a whole GL driver and its threads into the process.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // If SDL's video cannot start there is no host, and Current keeps that null.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // SDL's offscreen and dummy drivers show nothing: no display at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    SDL_DisplayMode mode;
    // An invisible driver, no display, or no readable mode shuts video down again and returns
    // null.
    if (invisible || SDL_GetNumVideoDisplays() < 1 || SDL_GetCurrentDisplayMode(0, &mode) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // One static host, made on the first success and returned by any later successful call.
    static SdlHost host;
    return &host;
}

}  // namespace host
