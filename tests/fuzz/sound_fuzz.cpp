// Fuzz target: a WAVE image of the fuzzer's bytes through the three-argument
// SoundCatch on the stand-in's device, which mixes into memory, then SoundPlay
// and a few blocks of the mixer.
#include <cstddef>
#include <cstdint>

#include "runtime/runtime.h"
#include "sound/sound.h"
#include "testing.h"

namespace {

bool StartSound() {
    PlatformSoundUseMemoryOutput(44100, 2);
    MainHeap = HeapCreate(0, 4000, 0);
    return SoundInit() != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartSound();
    if (!started || size > UINT32_MAX) return 0;
    // Each image replaces the sound before it under the same number.
    if (SoundCatch(0, data, static_cast<uint32_t>(size)) == nullptr) return 0;
    SoundPlay(0, static_cast<uint32_t>(size & 1));  // once or looping
    int16_t block[2 * 1024];
    for (int i = 0; i < 4; ++i) PlatformSoundRender(block, 1024);
    return 0;
}
