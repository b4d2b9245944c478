// The program's start-up and shutdown over the real layers: what start-up
// leaves behind for the frame loop, and the way out when the graphics
// runtime is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/particle.h"
#include "graphics/graphics.h"
#include "sound/sound.h"
#include "window/window.h"

#ifndef _WIN32
#include "testing.h"
#endif

namespace {

constexpr DWORD WaveDataBytes = 87682;

std::string TitleOf(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ParticleList = List{};
        FrameLoop = FrameLoopState{};
    }
    void TearDown() override {
        if (!ended) EndRoutine();
        HeapDestroy(MainHeap);
        MainHeap = nullptr;
#ifndef _WIN32
        PlatformModulesRestore();
#endif
    }
    bool ended = false;
};

TEST_F(StartUpTest, LeavesTheWindowSurfaceButtonsSoundsAndImagesForTheFrameLoop) {
    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    EXPECT_EQ(ModuleInstance, GetModuleHandleA(nullptr));
    ASSERT_NE(MainHeap, nullptr);
    EXPECT_EQ(Wind.x, 1);
    EXPECT_EQ(Wind.y, -1);

    // Window 0: 600 by 600 inside, an empty title, centred on the screen.
    HWND window = WindowHandle(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(TitleOf(window), "");
    RECT client, outer;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 600);
    GetWindowRect(window, &outer);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, screenWidth / 2 - (outerWidth < screenWidth ? outerWidth : screenWidth) / 2);
    EXPECT_EQ(outer.top, screenHeight / 2 - (outerHeight < screenHeight ? outerHeight : screenHeight) / 2);

    // The render surface fills the container, gadget 4, at the top.
    HWND container = GadgetTable.entries[4].handle;
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(GetParent(container), window);
    ASSERT_NE(GraphicsDevice(), nullptr);
    EXPECT_EQ(GraphicsState.presentParameters.hDeviceWindow, container);
    EXPECT_EQ(GraphicsState.surfaceWidth, 600);
    EXPECT_EQ(GraphicsState.surfaceHeight, 580);
    EXPECT_EQ(GraphicsState.presentParameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_TRUE(GraphicsState.presentParameters.Windowed);

    // The three buttons along the bottom, in window 0 itself.
    const char* texts[3] = {"Boom", "Booo...m", "Delete all Particle"};
    for (int32_t number = 0; number < 3; ++number) {
        HWND button = GadgetTable.entries[number].handle;
        ASSERT_NE(button, nullptr) << number;
        EXPECT_EQ(GetParent(button), window) << number;
        EXPECT_EQ(TitleOf(button), texts[number]);
        POINT corner{0, 0};
        ClientToScreen(button, &corner);
        ScreenToClient(window, &corner);
        EXPECT_EQ(corner.x, 200 * number);
        EXPECT_EQ(corner.y, 580);
    }

    // The images, at their natural sizes.
    ASSERT_NE(GroundImage, nullptr);
    EXPECT_EQ(BlitImageWidth(GroundImage), 256);
    EXPECT_EQ(BlitImageHeight(GroundImage), 256);
    for (QuadImage* image : {SmokeImage, FireImage, ScorchImage}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(QuadImageWidth(image), 64);
        EXPECT_EQ(QuadImageHeight(image), 64);
    }

    // 64 copies of the explosion sound; the first explosion plays copy 0.
    // Without a sound device the numbers stay empty and explosions are silent.
    EXPECT_EQ(SoundCopyCount, 64);
    EXPECT_EQ(SoundCopyIndex, 64);
    const bool sounding = SoundLayer.device != nullptr;
    for (int32_t number = 0; number < 64; ++number) {
        IDirectSoundBuffer* buffer = SoundEntryFind(number);
        if (!sounding) {
            EXPECT_EQ(buffer, nullptr) << number;
            continue;
        }
        ASSERT_NE(buffer, nullptr) << number;
        DSBCAPS caps = {};
        caps.dwSize = sizeof caps;
        ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
        EXPECT_EQ(caps.dwBufferBytes, WaveDataBytes) << number;
    }
    EXPECT_EQ(SoundEntryFind(64), nullptr);
    ExplosionStep();
    EXPECT_EQ(SoundCopyIndex, 65);
    int particles = 0;
    for (ListElement* e = ParticleList.header->first; e != nullptr; e = e->next) ++particles;
    EXPECT_EQ(particles, 56);
    for (int32_t number = 0; sounding && number < 64; ++number) {
        DWORD status = 0;
        SoundEntryFind(number)->GetStatus(&status);
        EXPECT_EQ((status & DSBSTATUS_PLAYING) != 0, number == 0) << number;
    }
}

// Reads a whole lockable surface, colour only.
std::vector<uint32_t> SurfacePixels(IDirect3DSurface9* surface, int* width, int* height) {
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    *width = static_cast<int>(desc.Width);
    *height = static_cast<int>(desc.Height);
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.Width) * desc.Height);
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "the surface cannot be locked";
        return pixels;
    }
    for (UINT y = 0; y < desc.Height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) pixels[y * desc.Width + x] = row[x] & 0xffffffu;
    }
    surface->UnlockRect();
    return pixels;
}

// The ground step of a turn, read before the flip: once presented, a
// discarded back buffer holds anything.
TEST_F(StartUpTest, GroundIsTiledOverTheWholeSurface) {
    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    ASSERT_NE(GroundImage, nullptr);
    GroundDraw();
    int groundWidth = 0, groundHeight = 0, width = 0, height = 0;
    const std::vector<uint32_t> ground = SurfacePixels(GroundImage->surface, &groundWidth, &groundHeight);
    const std::vector<uint32_t> frame = SurfacePixels(GraphicsState.backBuffer, &width, &height);
    ASSERT_EQ(groundWidth, 256);
    ASSERT_EQ(width, 600);
    ASSERT_EQ(height, 580);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += frame[static_cast<size_t>(y) * width + x] != ground[static_cast<size_t>(y % 256) * 256 + x % 256];
    EXPECT_EQ(differing, 0);
}

// Without a ground image there is nothing to tile and no size to step by:
// the turn still ends.
TEST_F(StartUpTest, TurnWithoutAGroundImageEnds) {
    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    GroundImage = nullptr;
    FrameTurn();
    ExplosionStep();
    FrameTurn();
    EXPECT_EQ(FrameLoop.QuitRequested, 0);
}

TEST_F(StartUpTest, EndRoutineGivesBackEveryLayer) {
    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    HWND window = WindowHandle(0);
    EndRoutine();
    ended = true;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GraphicsState.device, nullptr);
    EXPECT_EQ(GraphicsState.direct3d, nullptr);
    EXPECT_EQ(GraphicsState.d3dxLibrary, nullptr);
    EXPECT_EQ(SoundLayer.device, nullptr);
    EXPECT_EQ(SoundLayer.library, nullptr);
    EXPECT_EQ(ObjectHeap, nullptr);
}

#ifndef _WIN32
// The first turn on a clock that has run for more than a second, each reading
// 5 ms after the one before: the frame measures 10 ms, which gives a rate of
// 100 (2 frames per second), and the title is set before the turn counts
// itself, so it still shows no frame counted.
TEST_F(StartUpTest, FirstTitleComesBeforeTheFirstCount) {
    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    PlatformClockUseVirtual(5000000);
    PlatformClockStepOnRead(5);
    FrameTurn();
    PlatformClockUseReal();
    EXPECT_EQ(TitleOf(WindowHandle(0)), "fps: 2 - 0");
    EXPECT_EQ(FrameLoop.FramesLastSecond, 1) << "the first window closed in the same turn";
}

// Start-up that cannot make the ground image ends the program without a
// frame: nothing would cover the surface.
TEST_F(StartUpTest, WithoutTheGroundImageStartUpDoesNotFinish) {
    ASSERT_TRUE(PlatformModuleWithdrawEntry("D3DX9_27.dll", "D3DXLoadSurfaceFromFileInMemory"));
    EXPECT_FALSE(StartUp(GetModuleHandleA(nullptr)));
    EXPECT_EQ(GroundImage, nullptr);
    EXPECT_NE(WindowHandle(0), nullptr) << "the window was made; shutdown closes it";
}

// Without the D3DX9 library: the error box, then nothing else starts.
struct ErrorBox {
    bool seen;
    bool windowsBesideIt;
};
ErrorBox errorBox;

BOOL CALLBACK NoteOtherWindow(HWND window, LPARAM box) {
    if (window != reinterpret_cast<HWND>(box) && IsWindowVisible(window)) errorBox.windowsBesideIt = true;
    return TRUE;
}

void CALLBACK CloseErrorBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowA("#32770", "Error");
    if (box == nullptr) return;
    KillTimer(nullptr, id);
    errorBox.seen = true;
    EnumWindows(NoteOtherWindow, reinterpret_cast<LPARAM>(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST_F(StartUpTest, WithoutD3DXShowsTheErrorBoxAndOpensNoWindow) {
    ASSERT_TRUE(PlatformModuleWithdraw("D3DX9_27.dll"));
    errorBox = ErrorBox{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseErrorBox);
    ASSERT_NE(timer, 0u);
    EXPECT_FALSE(StartUp(GetModuleHandleA(nullptr)));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(errorBox.seen);
    EXPECT_FALSE(errorBox.windowsBesideIt);
    EXPECT_EQ(WindowHandle(0), nullptr);
    EXPECT_EQ(GraphicsState.device, nullptr);
    EXPECT_EQ(SoundLayer.library, nullptr) << "the sound layer is not started";
    EXPECT_EQ(GroundImage, nullptr);
}
#endif

}  // namespace
