// Shared set-up of the sound layer tests: a fresh MainHeap, the layer's state
// as at program start, and the layer shut down and reset again after each
// test. SoundWindow is kept across tests, since the layer makes it once per
// process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound/sound.h"
#include "main_heap.h"

class SoundLayerFixture : public MainHeapTest {
protected:
    void SetUp() override {
        MainHeapTest::SetUp();
        ResetLayer();
    }
    void TearDown() override {
        SoundShutdown();
        ResetLayer();
        MainHeapTest::TearDown();
    }
    static void ResetLayer() {
        const HWND window = SoundLayer.window;
        const bool windowCreated = SoundLayer.windowCreated;
        SoundLayer = SoundState{};
        SoundLayer.window = window;
        SoundLayer.windowCreated = windowCreated;
    }
    static IDirectSoundBuffer* Catch(int32_t number, const std::vector<uint8_t>& image) {
        return SoundCatch(number, image.data(), static_cast<uint32_t>(image.size()));
    }
};
