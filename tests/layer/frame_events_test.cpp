// The frame loop's event drain over the real window layer: the buttons'
// notifications and the close request as Win32 delivers them.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "demo/demo.h"
#include "demo/particle.h"
#include "sound/sound.h"
#include "main_heap.h"
#include "window/window.h"

namespace {

class FrameEvents : public MainHeapTest {
protected:
    void SetUp() override {
        MainHeapTest::SetUp();
        ObjectHeapCreate();
        WindowInit();
        GadgetInit();
        ParticleList = List{};
        ListInit(ParticleList, sizeof(Particle));
        FrameLoop = FrameLoopState{};
        SoundCopyCount = 64;
        SoundCopyIndex = 64;
        const DemoLayout layout = DemoLayoutOpen();
        window = layout.window;
        ASSERT_NE(window, nullptr);
        for (int i = 0; i < 3; ++i) buttons[i] = layout.buttons[i];
        EventDrain();  // what creation left behind
        FrameLoop = FrameLoopState{};
    }
    void TearDown() override {
        SoundShutdown();
        WindowShutdown();
        ObjectHeapDestroy();
        MainHeapTest::TearDown();
    }

    // The notification a completed click on a button sends to its window.
    void Click(int32_t gadget) {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(gadget, BN_CLICKED), reinterpret_cast<LPARAM>(buttons[gadget]));
    }

    static size_t ParticleCount() {
        size_t count = 0;
        for (ListElement* e = ParticleList.header->first; e != nullptr; e = e->next) ++count;
        return count;
    }

    HWND window = nullptr;
    HWND buttons[3] = {};
};

TEST_F(FrameEvents, EmptyQueueEndsTheDrainAtOnce) {
    EventDrain();
    EXPECT_EQ(FrameLoop.LastEvent, 0);
    EXPECT_EQ(ParticleCount(), 0u);
}

TEST_F(FrameEvents, TwoClicksInOneDrainGiveTwoExplosionsWithTheNextSoundCopies) {
    Click(GadgetBoom);
    Click(GadgetBoom);
    EventDrain();
    EXPECT_EQ(ParticleCount(), 112u);
    EXPECT_EQ(SoundCopyIndex, 66);
    EXPECT_EQ(FrameLoop.QuitRequested, 0);
}

TEST_F(FrameEvents, DeleteThenBoomLeavesExactlyTheNewExplosion) {
    Explode(10, 10);
    Explode(20, 20);
    Click(GadgetDeleteAll);
    Click(GadgetBoom);
    EventDrain();
    EXPECT_EQ(ParticleCount(), 56u);
}

TEST_F(FrameEvents, CloseRequestDoesNotCutTheDrainShort) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    Click(GadgetBoom);
    EventDrain();
    EXPECT_EQ(FrameLoop.QuitRequested, 1);
    EXPECT_EQ(ParticleCount(), 56u);
    EXPECT_TRUE(IsWindow(window)) << "the close request leaves the window";
}

TEST_F(FrameEvents, ToggleFlipsContinuousModeOnEachClick) {
    Click(GadgetContinuous);
    EventDrain();
    EXPECT_EQ(FrameLoop.ContinuousMode, 1);
    Click(GadgetContinuous);
    Click(GadgetContinuous);
    Click(GadgetContinuous);
    EventDrain();
    EXPECT_EQ(FrameLoop.ContinuousMode, 0);
    EXPECT_EQ(ParticleCount(), 0u) << "the toggle itself starts nothing";
}

// The explosion point is drawn y first, then x.
TEST_F(FrameEvents, ExplosionPointDrawsYBeforeX) {
    RandomStart(31337);
    const int32_t y = RandomInt(600);
    const int32_t x = RandomInt(600);
    ASSERT_NE(x, y) << "a seed whose two draws differ";
    RandomStart(31337);
    ExplosionStep();
    ASSERT_EQ(ParticleCount(), 56u);
    const ParticleBody& scorch = ParticleOf(ParticleList.header->first)->body;  // the recipe's first particle
    EXPECT_EQ(scorch.x, static_cast<float>(x));
    EXPECT_EQ(scorch.y, static_cast<float>(y));
}

// In continuous mode the turn's explosion comes before its event drain: a
// "Delete all Particle" waiting in the queue takes it away with the rest.
TEST_F(FrameEvents, ContinuousExplosionComesBeforeTheDrain) {
    FrameLoop.ContinuousMode = 1;
    Click(GadgetDeleteAll);
    FrameTurn();
    EXPECT_EQ(SoundCopyIndex, 65) << "the turn's explosion";
    EXPECT_EQ(ParticleCount(), 0u);
}

// The program's 64 copies of the explosion sound: explosion n plays copy
// n mod 64 from its start, so the 65th restarts copy 0 and leaves the others
// where they are.
TEST_F(FrameEvents, SixtyFifthExplosionRestartsCopyZero) {
    if (SoundInit() == 0) GTEST_SKIP() << "no sound device here";
    for (int32_t copy = 0; copy < SoundCopyCount; ++copy)
        ASSERT_NE(SoundCatch(copy, ExplosionWav, static_cast<uint32_t>(ExplosionWavSize)), nullptr) << copy;
    SoundCopyIndex = 0;
    for (int explosion = 0; explosion < 64; ++explosion) ExplosionStep();
    constexpr DWORD LaterBytes = 40000;  // bytes into the sound, well before its end
    for (int32_t copy = 0; copy < SoundCopyCount; ++copy) {
        DWORD status = 0;
        SoundEntryFind(copy)->GetStatus(&status);
        EXPECT_TRUE(status & DSBSTATUS_PLAYING) << "copy " << copy;
        SoundEntryFind(copy)->SetCurrentPosition(LaterBytes);
    }
    ExplosionStep();
    EXPECT_EQ(SoundCopyIndex, 65);
    DWORD play = 0, write = 0, status = 0;
    SoundEntryFind(0)->GetCurrentPosition(&play, &write);
    SoundEntryFind(0)->GetStatus(&status);
    EXPECT_LT(play, LaterBytes) << "copy 0 starts again";
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    for (int32_t copy = 1; copy < SoundCopyCount; ++copy) {
        SoundEntryFind(copy)->GetCurrentPosition(&play, &write);
        EXPECT_GE(play, LaterBytes) << "copy " << copy << " plays on";
    }
    EXPECT_EQ(ParticleCount(), 65u * 56u);
}

}  // namespace
