// Fixed scenes drawn through the graphics layer on an open 600 by 580
// surface, the same on both targets. The reference pictures are these scenes
// as Direct3D 9 with D3DX9 draws them (tools/make-reference-pictures); the
// tests draw them again and compare.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/graphics.h"

// The images the scenes draw, made once on the open surface.
struct SceneImages {
    BlitImage* ground = nullptr;
    // The three particle pictures as D3DX makes them, mip levels included.
    QuadImage* smoke = nullptr;
    QuadImage* fire = nullptr;
    QuadImage* scorch = nullptr;
    // The same pictures with mip levels that the scenes fill themselves (a
    // 2 by 2 box), so that what is compared is the device's sampling alone.
    QuadImage* smokeExact = nullptr;
    QuadImage* fireExact = nullptr;
    QuadImage* scorchExact = nullptr;
    // A 64 by 64 ramp: red 4x + 2, green 4y + 2, with box mip levels.
    QuadImage* ramp = nullptr;

    // Makes every image; false when one cannot be made.
    bool Make();
};

enum class SceneKind {
    Probe,      // the ramp, opaque, on white
    Look,       // one look at one size over the ground
    Mixture,    // hundreds of particles with D3DX's own mip levels
    Explosion,  // an explosion's frames from fixed particle records
};

struct ReferenceScene {
    std::string name;
    SceneKind kind;
    RECT area;  // the part of the back buffer that is kept
    std::function<void(SceneImages&)> draw;
};

std::vector<ReferenceScene> ReferenceScenes();

// The back buffer's pixels inside `area`, row by row, RGB only.
std::vector<uint32_t> ReadBackBuffer(const RECT& area);

// The nine ground tiles, as the frame draws them.
void DrawGround(SceneImages& images);

// A 2 by 2 box average of a level's texels, rounded: the next level.
std::vector<uint32_t> BoxHalf(const std::vector<uint32_t>& texels, int width, int height);
