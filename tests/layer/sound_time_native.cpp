#include <vector>

#include "sound_time.h"
#include "testing.h"

// The memory output of sound_memory_output.cpp: 22050 Hz, one channel.
bool PlayUntil(const std::function<bool()>& done) {
    std::vector<int16_t> samples(22050 / 100);
    for (int step = 0; step < 60 * 100; ++step) {
        if (done()) return true;
        PlatformSoundRender(samples.data(), static_cast<DWORD>(samples.size()));
    }
    return done();
}
