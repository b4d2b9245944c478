#include <vector>

#include "sound_time.h"
#include "testing.h"

// The memory output of sound_memory_output.cpp: 22050 Hz, one channel.
void LetPlay(DWORD milliseconds) {
    const DWORD frames = milliseconds * 22050 / 1000;
    std::vector<int16_t> samples(frames);
    PlatformSoundRender(samples.data(), frames);
}
