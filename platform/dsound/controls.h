// The test controls of the DirectSound stand-in (testing.h) as the device and
// its buffers see them: which output a new device mixes into, the device
// that mixes into memory for PlatformSoundRender, and the counts and release
// hook that tests observe.
#pragma once

#include <windows.h>

#include <memory>

#include "mixer.h"

namespace dsound {

enum class OutputMode { System, Memory, None };

struct OutputChoice {
    OutputMode mode;
    DWORD rate;      // of the memory output
    WORD channels;
};
// What a device made now mixes into.
OutputChoice ChosenOutput();

// The device that mixes into memory, and its end.
void MemoryDeviceMade(const void* device, std::shared_ptr<Mixer> mixer);
void DeviceGone(const void* device);

// Objects made (positive) and destroyed (negative), and the release hook
// called with each object that its last Release destroys.
void CountObjects(int buffers, int devices);
void ReportRelease(const void* object);

}  // namespace dsound
