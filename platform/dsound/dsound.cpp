// "DSOUND.DLL": the DirectSound device and its secondary buffers, mixed by
// the stand-in's mixer into the system audio output or, for tests, into
// memory (the test controls are in controls.cpp).
#include <dsound.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "controls.h"
#include "mixer.h"
#include "output.h"
#include "dsound/register.h"
#include "kernel32/faults.h"
#include "kernel32/modules.h"

namespace dsound {

namespace {

// Interface IDs compared against the requested IID in QueryInterface.
constexpr GUID IidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IidDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID IidDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// Compares all 16 bytes of both GUIDs.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// A format the mixer plays: PCM, mono or stereo, 8 or 16 bits, consistent
// block alignment and a rate that DirectSound accepts.
bool PlayableFormat(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.nChannels != 1 && format.nChannels != 2) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
    // nBlockAlign is used as the frame size, so it must match the format exactly: stereo 16-bit
    // needs 2 * 16 / 8 = 4. This also keeps it nonzero for the divisions in Buffer.
    if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
    return format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// What the device and its buffers share as COM objects: QueryInterface for
// IUnknown and their own interface, and a reference count whose last Release
// lets the object finish (Gone), reports it and deletes it.
template <typename Interface, const GUID& Iid>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (SameGuid(riid, IidUnknown) || SameGuid(riid, Iid)) {
            // A successful query hands the caller a new reference, which it must Release.
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Atomic, so AddRef and Release may come from different threads.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Returns the count after the decrement. At zero, Gone detaches the object first, the hook
        // then sees a pointer that is still live, and only then is the object deleted.
        const ULONG left = --references_;
        if (left == 0) {
            Gone();
            ReportRelease(static_cast<Interface*>(this));
            delete this;
        }
        return left;
    }

protected:
    virtual ~ComObject() = default;
    // Runs once, at the last Release.
    virtual void Gone() = 0;

private:
    // Starts at 1 for the creator's reference, so a new object is returned without an AddRef.
    std::atomic<ULONG> references_{1};
};

class Buffer final : public ComObject<IDirectSoundBuffer, IidDirectSoundBuffer> {
public:
    Buffer(std::shared_ptr<Mixer> mixer, const WAVEFORMATEX& format, DWORD bytes, DWORD flags)
        : mixer_(std::move(mixer)), format_(format), flags_(flags) {
        // Only the WAVEFORMATEX part was copied, so no extra format bytes are kept or reported.
        format_.cbSize = 0;
        voice_.channels = format.nChannels;
        voice_.bitsPerSample = format.wBitsPerSample;
        voice_.rate = format.nSamplesPerSec;
        voice_.frameBytes = format.nBlockAlign;
        // Whole frames only: 1000 bytes at 4 bytes per frame give 250 frames; trailing bytes that
        // make no whole frame are stored but never played.
        voice_.frames = bytes / format.nBlockAlign;
        // New buffers hold silence.
        PlatformAllocationPoint();
        // 8-bit samples are unsigned, so their silence is 0x80; 16-bit silence is 0.
        voice_.data.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0);
        // The mixer may be iterating its voices on the audio thread, so the voice is added under
        // the mixer's lock.
        std::lock_guard<std::mutex> guard(mixer_->Lock());
        mixer_->Add(&voice_);
    }

    HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS caps) override {
        if (caps == nullptr || caps->dwSize < sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        // Always reported as a software buffer, whatever location was requested.
        caps->dwFlags = (flags_ & ~DSBCAPS_LOCHARDWARE) | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = static_cast<DWORD>(voice_.data.size());
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override {
        std::lock_guard<std::mutex> guard(mixer_->Lock());
        // The high 32 bits of the position are whole frames. For example, frame 3 and a half at 4
        // bytes per frame gives 12. The write cursor is reported equal to the play cursor.
        const DWORD play = static_cast<DWORD>(voice_.position >> 32) * voice_.frameBytes;
        if (playCursor != nullptr) *playCursor = play;
        if (writeCursor != nullptr) *writeCursor = play;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override {
        // With no format, the call only reports the size needed.
        if (format == nullptr && sizeWritten == nullptr) return DSERR_INVALIDPARAM;
        if (format == nullptr) {
            *sizeWritten = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        // At most the caller's allocation is copied, so a smaller size truncates the structure.
        const DWORD size = sizeAllocated < sizeof(WAVEFORMATEX) ? sizeAllocated : sizeof(WAVEFORMATEX);
        std::memcpy(format, &format_, size);
        if (sizeWritten != nullptr) *sizeWritten = size;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(mixer_->Lock());
        *status = voice_.playing ? (DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1,
                                   LPVOID* audioPtr2, LPDWORD audioBytes2, DWORD flags) override {
        const DWORD size = static_cast<DWORD>(voice_.data.size());
        if (audioPtr1 == nullptr || audioBytes1 == nullptr) return DSERR_INVALIDPARAM;
        // Replaces `offset` with the write cursor; GetCurrentPosition takes the mixer lock itself.
        if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        // `offset` must lie inside the buffer, and no more than the whole buffer can be requested.
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        uint8_t* base = voice_.data.data();
        *audioPtr1 = base + offset;
        // The pointers point straight into the voice's samples, so written bytes are heard once
        // the mixer reaches them. For example, size 1000, offset 900 and 300 bytes give 100 bytes
        // at 900 and 200 from the start.
        if (offset + bytes <= size) {
            *audioBytes1 = bytes;
            if (audioPtr2 != nullptr) *audioPtr2 = nullptr;
            if (audioBytes2 != nullptr) *audioBytes2 = 0;
        } else {
            // The region wraps around the end: the rest comes from the start.
            *audioBytes1 = size - offset;
            if (audioPtr2 != nullptr) *audioPtr2 = base;
            if (audioBytes2 != nullptr) *audioBytes2 = bytes - (size - offset);
        }
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE Play(DWORD reserved1, DWORD priority, DWORD flags) override {
        if (reserved1 != 0 || priority != 0) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(mixer_->Lock());
        // A buffer with no whole frame never starts. The position is kept, so Play after Stop
        // resumes where it stopped.
        voice_.playing = voice_.frames > 0;
        voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD newPosition) override {
        if (newPosition >= voice_.data.size()) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(mixer_->Lock());
        // Rounds down to the start of a frame: byte 7 at 4 bytes per frame becomes frame 1, with
        // fraction 0.
        voice_.position = static_cast<uint64_t>(newPosition / voice_.frameBytes) << 32;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE Stop() override {
        std::lock_guard<std::mutex> guard(mixer_->Lock());
        voice_.playing = false;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                                     DWORD audioBytes2) override {
        // Lock handed out the buffer's own memory, so nothing is copied here; the regions are only
        // checked to lie inside the buffer.
        if (!Inside(audioPtr1, audioBytes1) || (audioPtr2 != nullptr && !Inside(audioPtr2, audioBytes2)))
            return DSERR_INVALIDPARAM;
        return DS_OK;
    }

private:
    void Gone() override {
        {
            std::lock_guard<std::mutex> guard(mixer_->Lock());
            // Removed under the lock, so the mixer cannot touch this voice once it is deleted.
            mixer_->Remove(&voice_);
        }
        CountObjects(-1, 0);
    }

    bool Inside(const void* region, DWORD bytes) const {
        const uint8_t* start = voice_.data.data();
        const uint8_t* p = static_cast<const uint8_t*>(region);
        // A region may start exactly at the end only with 0 bytes; the byte count must fit between
        // the region's start and the buffer's end.
        return p >= start && p <= start + voice_.data.size() &&
               bytes <= static_cast<size_t>(start + voice_.data.size() - p);
    }

    // Each buffer holds its own reference, so the mixer outlives the device for as long as its
    // buffers remain.
    std::shared_ptr<Mixer> mixer_;
    WAVEFORMATEX format_;
    DWORD flags_;
    Voice voice_;
};

class Device final : public ComObject<IDirectSound, IidDirectSound> {
public:
    Device(std::shared_ptr<Mixer> mixer, std::unique_ptr<Output> output)
        : mixer_(std::move(mixer)), output_(std::move(output)) {}

    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer,
                                                LPUNKNOWN outer) override {
        if (buffer == nullptr) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer != nullptr) return DSERR_NOAGGREGATION;
        if (description == nullptr) return DSERR_INVALIDPARAM;
        // Both the older and the current description sizes are accepted.
        if (description->dwSize != sizeof(DSBUFFERDESC1) && description->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        // Only secondary buffers without 3-D control are offered.
        if (description->dwFlags & (DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D)) return DSERR_UNSUPPORTED;
        if (description->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
        const DWORD bytes = description->dwBufferBytes;
        if (bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
        WAVEFORMATEX format;
        // Only the base WAVEFORMATEX is copied; any extra format bytes are ignored.
        std::memcpy(&format, description->lpwfxFormat, sizeof(format));
        if (!PlayableFormat(format)) return DSERR_BADFORMAT;
        // The samples' memory is allocated here; running out of it is an
        // error result, never an exception.
        Buffer* made = nullptr;
        // Running out of memory for the object or its samples gives DSERR_OUTOFMEMORY. The buffer
        // count changes only after success.
        try {
            made = new Buffer(mixer_, format, bytes, description->dwFlags);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        CountObjects(1, 0);
        *buffer = made;
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override {
        // Every level mixes the same way here: only the arguments are checked.
        if (window == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        return DS_OK;
    }

private:
    void Gone() override {
        // With the output gone, nothing calls the mixer any more. Buffers still held keep the
        // mixer alive.
        output_.reset();  // playback stops before the device goes
        DeviceGone(this);
        CountObjects(0, -1);
    }

    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<Output> output_;
};

}  // namespace

}  // namespace dsound

using namespace dsound;

HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* directSound, LPUNKNOWN outer) {
    if (directSound == nullptr) return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer != nullptr) return DSERR_NOAGGREGATION;
    // Only the default output exists.
    if (device != nullptr) return DSERR_NODRIVER;

    // The mode is read once; later changes do not affect this device.
    const OutputChoice choice = ChosenOutput();
    if (choice.mode == OutputMode::None) return DSERR_NODRIVER;
    // Fails before anything is made, so nothing is counted or registered.
    if (PlatformAllocationFails()) return DSERR_OUTOFMEMORY;
    std::shared_ptr<Mixer> mixer;
    std::unique_ptr<Output> output;
    Device* made = nullptr;
    try {
        if (choice.mode == OutputMode::System) {
            // OpenSystemOutput sets `mixer` only on success, at the output's own rate.
            output = OpenSystemOutput(mixer);
            if (output == nullptr) return DSERR_NODRIVER;
        } else {
            // Memory mode has no output: this mixer renders only when PlatformSoundRender asks.
            mixer = std::make_shared<Mixer>(choice.rate, choice.channels);
        }
        made = new Device(mixer, std::move(output));
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    CountObjects(0, 1);
    // Registered after the device exists, replacing any earlier memory device.
    if (choice.mode == OutputMode::Memory) MemoryDeviceMade(made, mixer);
    *directSound = made;
    return DS_OK;
}

void PlatformDsoundRegister() {
    static const PlatformExport exports[] = {
        {"DirectSoundCreate", PlatformEntry(&DirectSoundCreate)},
    };
    // Registers a table with a single entry: DirectSoundCreate.
    PlatformModuleRegister("DSOUND.DLL", exports, sizeof(exports) / sizeof(exports[0]));
}
