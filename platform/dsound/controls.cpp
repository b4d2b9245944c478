/*
 * Holds the process-wide test controls of the DirectSound implementation behind one mutex. It
 * keeps the output mode and memory format that DirectSoundCreate reads through ChosenOutput, the
 * mixer of the device that renders into memory, the release hook, and running counts of buffers
 * and devices. Device and buffer code reports into it through MemoryDeviceMade, DeviceGone,
 * CountObjects and ReportRelease. The exported PlatformSound functions let tests set the mode,
 * drive the memory mixer and read the counts. A mode change reaches only devices created after it,
 * because ChosenOutput is read at creation.
 */
#include "controls.h"

#include <mutex>

#include "testing.h"

namespace dsound {
namespace {

struct Controls {
    std::mutex lock;
    OutputMode mode = OutputMode::System;
    DWORD memoryRate = 44100;
    WORD memoryChannels = 2;
    std::shared_ptr<Mixer> memoryMixer;  // the mixer of the live memory device
    // Identifies which device owns memoryMixer, so that only that device's end clears it.
    const void* memoryDevice = nullptr;
    void (*releaseHook)(const void*) = nullptr;
    int buffers = 0;
    int devices = 0;
};

Controls& TheControls() {
    // Allocated on first use and never destroyed, so calls made while the process tears down still
    // find the controls.
    static Controls* controls = new Controls;
    return *controls;
}

}  // namespace

OutputChoice ChosenOutput() {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    return OutputChoice{controls.mode, controls.memoryRate, controls.memoryChannels};
}

void MemoryDeviceMade(const void* device, std::shared_ptr<Mixer> mixer) {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    controls.memoryDevice = device;
    controls.memoryMixer = std::move(mixer);
}

void DeviceGone(const void* device) {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    // A newer memory device replaces the older one's registration; when the older one goes later,
    // its pointer no longer matches and the newer mixer stays.
    if (controls.memoryDevice == device) {
        controls.memoryDevice = nullptr;
        controls.memoryMixer.reset();
    }
}

void CountObjects(int buffers, int devices) {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    // Deltas, not totals: +1 when an object is made, -1 when it is destroyed.
    controls.buffers += buffers;
    controls.devices += devices;
}

void ReportRelease(const void* object) {
    void (*hook)(const void*);
    {
        Controls& controls = TheControls();
        std::lock_guard<std::mutex> guard(controls.lock);
        // The hook is copied under the lock and called outside it, so a hook may call back into
        // these functions without blocking on the lock.
        hook = controls.releaseHook;
    }
    if (hook != nullptr) hook(object);
}

}  // namespace dsound

using namespace dsound;

void PlatformSoundUseSystemOutput() {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    controls.mode = OutputMode::System;
}

void PlatformSoundUseMemoryOutput(DWORD rate, WORD channels) {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    controls.mode = OutputMode::Memory;
    controls.memoryRate = rate;
    controls.memoryChannels = channels;
}

void PlatformSoundUseNoOutput() {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    controls.mode = OutputMode::None;
}

bool PlatformSoundRender(int16_t* samples, DWORD frames) {
    std::shared_ptr<Mixer> mixer;
    {
        Controls& controls = TheControls();
        std::lock_guard<std::mutex> guard(controls.lock);
        // The copied shared_ptr keeps the mixer alive through Render even if the device is
        // released meanwhile; with no memory device the result is false and `samples` is left
        // untouched.
        mixer = controls.memoryMixer;
    }
    if (mixer == nullptr) return false;
    mixer->Render(samples, frames);
    return true;
}

void PlatformSoundOnRelease(void (*hook)(const void* object)) {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    controls.releaseHook = hook;
}

int PlatformSoundBufferCount() {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    return controls.buffers;
}

int PlatformSoundDeviceCount() {
    Controls& controls = TheControls();
    std::lock_guard<std::mutex> guard(controls.lock);
    return controls.devices;
}
