// The demo's window and its layout: window 0, the container that hosts the
// render surface, and the row of three buttons under it, with the flags the
// layers are given for them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "graphics/graphics.h"
#include "window/window.h"

// Window 0: 600 by 600 inside, centred on the screen, with a caption, the
// system menu and a minimise box; no sizing border, no maximise box.
constexpr DWORD DemoWindowFlags = WindowFlagCentre | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
static_assert(DemoWindowFlags == 0xCA0001, "the window flags as the program passes them");

// The gadgets: three buttons along the bottom edge, and the container of the
// render surface above them.
constexpr int32_t GadgetBoom = 0;
constexpr int32_t GadgetContinuous = 1;
constexpr int32_t GadgetDeleteAll = 2;
constexpr int32_t GadgetSurface = 4;

// "Booo...m" toggles: it stays pressed after one click and comes up after the
// next.
constexpr DWORD ToggleButtonFlags = BS_PUSHLIKE | BS_AUTOCHECKBOX;

// The render surface inside the container: windowed, with alpha in the back
// buffer, presented without waiting for the vertical retrace.
constexpr uint32_t DemoScreenFlags = ScreenFlagWindowed | ScreenFlagAlpha | ScreenFlagImmediate;
static_assert(DemoScreenFlags == 0x282, "the screen flags as the program passes them");

struct DemoLayout {
    HWND window;
    HWND container;
    HWND buttons[3];  // Boom, Booo...m, Delete all Particle
};

// Opens window 0 and lays it out as start-up does: the container first, then
// (back in window 0) the buttons. `inContainer` runs while the container is
// the parent of new gadgets: start-up opens the render surface there.
inline DemoLayout DemoLayoutOpen(void (*inContainer)(HWND container) = nullptr) {
    DemoLayout layout{};
    layout.window = WindowOpen(0, 0, 0, 600, 600, DemoWindowFlags, "");
    GadgetListOpen(layout.window);
    layout.container = ContainerCreate(GadgetSurface, 0, 0, 600, 580);
    if (inContainer) inContainer(layout.container);
    GadgetListClose();
    layout.buttons[GadgetBoom] = ButtonCreate(GadgetBoom, 0, 580, 200, 20, "Boom");
    layout.buttons[GadgetContinuous] = ButtonCreate(GadgetContinuous, 200, 580, 200, 20, "Booo...m", ToggleButtonFlags);
    layout.buttons[GadgetDeleteAll] = ButtonCreate(GadgetDeleteAll, 400, 580, 200, 20, "Delete all Particle");
    return layout;
}
