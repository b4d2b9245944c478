// The sound layer and the stand-in's device when an allocation fails: the
// device and buffers report out of memory, the layer returns 0, and a number
// keeps the sound it had.
#include <gtest/gtest.h>

#include "sound/sound.h"
#include "sound_images.h"
#include "sound_support.h"
#include "testing.h"

namespace {

using namespace sound_images;

class SoundFaultTest : public SoundLayerFixture {
protected:
    void SetUp() override {
        SoundLayerFixture::SetUp();
        PlatformSoundUseMemoryOutput(22050, 1);
    }
    void TearDown() override {
        PlatformAllocationFailAt(0);
        SoundShutdown();
        EXPECT_EQ(PlatformSoundBufferCount(), 0);
        EXPECT_EQ(PlatformSoundDeviceCount(), 0);
        SoundLayerFixture::TearDown();
    }
};

TEST_F(SoundFaultTest, DeviceWithoutMemoryIsNotCreated) {
    IDirectSound* device = nullptr;
    PlatformAllocationFailAt(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_OUTOFMEMORY);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(PlatformSoundDeviceCount(), 0);
}

TEST_F(SoundFaultTest, BufferWithoutMemoryLeavesTheNumberItsSound) {
    ASSERT_EQ(SoundInit(), 1);
    const std::vector<uint8_t> first = Wave(FormatBytes(Format{}), {{"data", Samples(100, 1)}});
    const std::vector<uint8_t> second = Wave(FormatBytes(Format{}), {{"data", Samples(200, 2)}});
    IDirectSoundBuffer* kept = SoundCatch(3, first.data(), static_cast<uint32_t>(first.size()));
    ASSERT_NE(kept, nullptr);
    PlatformAllocationFailAt(1);  // the new buffer's samples
    EXPECT_EQ(SoundCatch(3, second.data(), static_cast<uint32_t>(second.size())), nullptr);
    EXPECT_EQ(SoundEntryFind(3), kept);
    EXPECT_EQ(PlatformSoundBufferCount(), 1);
    PlatformAllocationFailAt(2);  // the table's growth, after the buffer was made
    EXPECT_EQ(SoundCatch(60, second.data(), static_cast<uint32_t>(second.size())), nullptr);
    EXPECT_EQ(PlatformSoundBufferCount(), 1) << "the new buffer is given back";
    EXPECT_EQ(SoundPlay(60, 0), 0);
    EXPECT_EQ(SoundPlay(3, 0), DS_OK);
}

TEST_F(SoundFaultTest, LayerWithoutItsTableHasNoDevice) {
    PlatformAllocationFailAt(1);
    EXPECT_EQ(SoundInit(), 0);
    PlatformAllocationFailAt(0);
    const std::vector<uint8_t> wave = Wave(FormatBytes(Format{}), {{"data", Samples(100, 1)}});
    EXPECT_EQ(SoundCatch(0, wave.data(), static_cast<uint32_t>(wave.size())), nullptr);
    EXPECT_EQ(SoundPlay(0, 0), 0);
}

}  // namespace
