// Draws the reference scenes through the graphics layer and writes each
// kept area of the back buffer as a PNG file (RGB, uncompressed) named after
// its scene. Built for win32 and run under Wine, it makes the reference
// pictures; built natively, it shows what the stand-in draws.
// Usage: reference_pictures OUTPUT_DIRECTORY [SCENE...]
#include <cstdio>
#include <string>
#include <vector>

#include "demo/layout.h"
#include "graphics_files.h"
#include "reference_scenes.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reference_pictures OUTPUT_DIRECTORY [SCENE...]\n");
        return 2;
    }
    const std::string directory = argv[1];
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    HWND window = CreateHostWindow(SceneWidth, SceneHeight);
    SceneImages images;
    if (!window || !GraphicsInit() || !ScreenOpen(SceneWidth, SceneHeight, 0, window, DemoScreenFlags) || !images.Make()) {
        std::fprintf(stderr, "reference_pictures: no graphics device, or the images cannot be made\n");
        GraphicsShutdown();
        return 1;
    }
    int status = 0;
    for (const ReferenceScene& scene : ReferenceScenes()) {
        bool chosen = wanted.empty();
        for (const std::string& name : wanted) chosen = chosen || name == scene.name;
        if (!chosen) continue;
        scene.draw(images);
        const int width = scene.area.right - scene.area.left, height = scene.area.bottom - scene.area.top;
        const std::vector<uint8_t> png = MakePng(width, height, ReadBackBuffer(scene.area), false);
        const std::string path = directory + "/" + scene.name + ".png";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
            std::fprintf(stderr, "reference_pictures: cannot write %s\n", path.c_str());
            status = 1;
        }
        if (file) std::fclose(file);
        std::printf("%s\n", path.c_str());
    }
    GraphicsShutdown();
    DestroyHostWindow(window);
    return status;
}
