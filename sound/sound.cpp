/*
 * Sound is played through DirectSound, loaded at run time from its library, with buffers kept in a
 * table of numbered entries shared by every function here through SoundLayer. SoundInit makes the
 * table, a hidden window once, and the device with its cooperative level; a sound can be caught
 * only after the device exists. Catching reads a WAVE image in memory, creates a buffer in its
 * format, copies the samples in and stores the buffer under its number, releasing the one held
 * there before. SoundPlay restarts a stored buffer; SoundShutdown releases the table's buffers,
 * then the device, then the library.
 */
#include "sound/sound.h"

#include <cstring>

#include "runtime/runtime.h"

SoundState SoundLayer;

// On 32-bit Windows the class record is 48 bytes and the first form of the
// buffer description 20.
static_assert(sizeof(void*) != 4 || sizeof(WNDCLASSEXA) == 48, "WNDCLASSEXA as on Win32");
static_assert(sizeof(void*) != 4 || sizeof(DSBUFFERDESC1) == 20, "DSBUFFERDESC1 as on Win32");

namespace {

// With the one spare entry the first table holds 51 entries, so numbers 0 to 50 address one before
// any growth.
constexpr int32_t InitialCapacity = 50;
// Catching number 60 with capacity 50 grows the capacity to 70, in a block of 71 entries.
constexpr int32_t SoundGrowth = 10;
constexpr const char* SoundWindowClass = "MultimediaBase Class";
constexpr DWORD BufferFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                               DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;

// Offsets of the WAVE image's fixed fields.
constexpr uint32_t FormatIdOffset = 12;
// The RIFF header takes 12 bytes, so the format chunk's id is at 12, its size at 16 and its body
// at 20.
constexpr uint32_t FormatSizeOffset = 16;
constexpr uint32_t FormatOffset = 20;
constexpr uint32_t ChunkHeaderBytes = 8;
constexpr uint32_t PlainFormatBytes = 16;  // a format without cbSize

// Little-endian, byte by byte, so the offset need not be aligned.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// SoundInit calls this only while windowCreated is false, so the class is registered at most once
// per run that succeeds.
bool CreateSoundWindow() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = 0;
    windowClass.lpfnWndProc = SoundWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = SoundWindowClass;
    if (RegisterClassExA(&windowClass) == 0) return false;
    // Never shown, moved or destroyed: it only carries the cooperative level.
    const HWND window = CreateWindowExA(0, SoundWindowClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 1, 1, nullptr,
                                        nullptr, instance, nullptr);
    if (window == nullptr) return false;
    SoundLayer.window = window;
    SoundLayer.windowCreated = true;
    return true;
}

// The samples chunk is taken to follow the format chunk directly; its id is not read. With a
// 16-byte format chunk its header is at 36, its size at 40 and the samples start at 44, so a
// bounded image needs at least 44 + sampleBytes bytes.
bool ReadWave(const void* data, bool bounded, uint32_t length, SoundWave& wave) {
    if (data == nullptr) return false;
    const uint8_t* image = static_cast<const uint8_t*>(data);
    if (bounded && length < FormatOffset) return false;
    if (std::memcmp(image, "RIFF", 4) != 0) return false;
    if (std::memcmp(image + FormatIdOffset, "fmt ", 4) != 0) return false;
    const uint32_t formatBytes = ReadU32(image + FormatSizeOffset);
    // 64-bit sums: no size in the image can make them wrap.
    const uint64_t nextChunk = static_cast<uint64_t>(FormatOffset) + formatBytes;
    // The unbounded form checks neither sizes nor length and reads wherever the image's sizes
    // point.
    if (bounded) {
        if (formatBytes < PlainFormatBytes) return false;
        if (nextChunk + ChunkHeaderBytes > length) return false;
        if (formatBytes >= sizeof(WAVEFORMATEX)) {
            const WAVEFORMATEX* format = reinterpret_cast<const WAVEFORMATEX*>(image + FormatOffset);
            // The extra format bytes must lie inside the chunk: an 18-byte chunk allows only
            // cbSize 0.
            if (format->cbSize > formatBytes - sizeof(WAVEFORMATEX)) return false;
        }
    }
    const uint32_t sampleBytes = ReadU32(image + nextChunk + 4);
    const uint64_t samples = nextChunk + ChunkHeaderBytes;
    if (bounded && samples + sampleBytes > length) return false;
    wave.format = reinterpret_cast<const WAVEFORMATEX*>(image + FormatOffset);
    wave.formatBytes = formatBytes;
    wave.samples = image + samples;
    wave.sampleBytes = sampleBytes;
    return true;
}

IDirectSoundBuffer* Catch(int32_t number, const void* data, bool bounded, uint32_t length) {
    SoundWave wave;
    if (!ReadWave(data, bounded, length, wave)) return nullptr;
    // The image is read before the device is checked, so a bad image fails the same way with or
    // without sound.
    if (SoundLayer.device == nullptr) return nullptr;

    // A format chunk without cbSize is handed over as a whole format with
    // cbSize 0, so that nothing beyond the chunk is taken for format bytes.
    WAVEFORMATEX plain;
    LPWAVEFORMATEX format = const_cast<LPWAVEFORMATEX>(wave.format);
    // Only the bounded form copies; the unbounded form hands over the chunk as it stands.
    if (bounded && wave.formatBytes < sizeof(WAVEFORMATEX)) {
        std::memcpy(&plain, wave.format, PlainFormatBytes);
        plain.cbSize = 0;
        format = &plain;
    }
    DSBUFFERDESC description;
    std::memset(&description, 0, sizeof(description));
    // The size of the first form makes the device read only that form's fields.
    description.dwSize = sizeof(DSBUFFERDESC1);
    description.dwFlags = BufferFlags;
    description.dwBufferBytes = wave.sampleBytes;
    description.dwReserved = 0;
    description.lpwfxFormat = format;
    IDirectSoundBuffer* buffer = nullptr;
    if (SoundLayer.device->CreateSoundBuffer(&description, &buffer, nullptr) != DS_OK || buffer == nullptr)
        return nullptr;

    LPVOID region1 = nullptr;
    LPVOID region2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // The whole buffer is locked from 0 for the copy; a failed lock releases the new buffer so
    // nothing is left behind.
    if (buffer->Lock(0, wave.sampleBytes, &region1, &bytes1, &region2, &bytes2, 0) != DS_OK) {
        buffer->Release();
        return nullptr;
    }
    // A whole-buffer lock from 0 is one region; the second is only filled
    // should the platform split it.
    const DWORD first = wave.sampleBytes < bytes1 ? wave.sampleBytes : bytes1;
    std::memcpy(region1, wave.samples, first);
    if (region2 != nullptr && first < wave.sampleBytes) {
        const DWORD rest = wave.sampleBytes - first;
        std::memcpy(region2, wave.samples + first, rest < bytes2 ? rest : bytes2);
    }

    // The table is grown only after the buffer is filled; when it cannot grow, the buffer is
    // unlocked and released and the old entry stays.
    IDirectSoundBuffer** entry = SoundEntryFor(number);
    if (entry == nullptr) {
        buffer->Unlock(region1, bytes1, region2, bytes2);
        buffer->Release();
        return nullptr;
    }
    // The old buffer under this number is released before the slot is overwritten; this does not
    // grow the table, so `entry` still points into it.
    SoundEntryRelease(number);
    *entry = buffer;
    buffer->Unlock(region1, bytes1, region2, bytes2);
    return buffer;
}

}  // namespace

int32_t SoundInit() {
    SoundLayer.table.capacity = InitialCapacity;
    SoundLayer.table.entries = static_cast<IDirectSoundBuffer**>(
        HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, (InitialCapacity + 1) * sizeof(IDirectSoundBuffer*)));
    if (SoundLayer.table.entries == nullptr) {
        SoundLayer.table.capacity = 0;
        return 0;
    }
    if (!SoundLayer.windowCreated && !CreateSoundWindow()) return 0;

    SoundLayer.library = LoadLibraryA("DSOUND.DLL");
    if (SoundLayer.library == nullptr) return 0;
    // Through the generic function type, which converts to any other.
    SoundLayer.create = reinterpret_cast<DirectSoundCreateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(SoundLayer.library, "DirectSoundCreate")));
    if (SoundLayer.create == nullptr) return 0;
    // The device is set back to null on failure, so Catch refuses every sound afterwards.
    if (SoundLayer.create(nullptr, &SoundLayer.device, nullptr) != DS_OK) {
        SoundLayer.device = nullptr;
        return 0;
    }
    // A failed level leaves the device in place; SoundShutdown still releases it.
    if (SoundLayer.device->SetCooperativeLevel(SoundLayer.window, DSSCL_PRIORITY) != DS_OK) return 0;
    return 1;
}

void SoundShutdown() {
    // Releases numbers below the capacity only.
    for (int32_t number = 0; number < SoundLayer.table.capacity; ++number) SoundEntryRelease(number);
    if (SoundLayer.device != nullptr) {
        SoundLayer.device->Release();
        SoundLayer.device = nullptr;
    }
    if (SoundLayer.library != nullptr) {
        FreeLibrary(SoundLayer.library);
        SoundLayer.library = nullptr;
        SoundLayer.create = nullptr;
    }
}

// Paints and erases nothing: the window is never shown, and activation is answered without default
// handling.
LRESULT CALLBACK SoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 1;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_ACTIVATE:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

IDirectSoundBuffer** SoundEntryFor(int32_t number) {
    SoundTable& table = SoundLayer.table;
    // One spare entry; a negative number or one that cannot fit fails without touching the table.
    if (!NumberTableMakeRoom(table.entries, table.capacity, number, SoundGrowth, 1)) return nullptr;
    return &table.entries[number];
}

IDirectSoundBuffer* SoundEntryFind(int32_t number) {
    // Only looks up; numbers outside 0 to the capacity give null without growing the table.
    IDirectSoundBuffer** entry = NumberTableEntry(SoundLayer.table.entries, SoundLayer.table.capacity, number);
    return entry ? *entry : nullptr;
}

void SoundEntryRelease(int32_t number) {
    IDirectSoundBuffer* buffer = SoundEntryFind(number);
    if (buffer == nullptr) return;
    buffer->Release();
    // The slot is cleared so that a later catch or shutdown does not release the buffer a second
    // time.
    SoundLayer.table.entries[number] = nullptr;
}

bool SoundWaveRead(const void* data, SoundWave& wave) { return ReadWave(data, false, 0, wave); }

bool SoundWaveRead(const void* data, uint32_t length, SoundWave& wave) { return ReadWave(data, true, length, wave); }

IDirectSoundBuffer* SoundCatch(int32_t number, const void* data) { return Catch(number, data, false, 0); }

IDirectSoundBuffer* SoundCatch(int32_t number, const void* data, uint32_t length) {
    return Catch(number, data, true, length);
}

HRESULT SoundPlay(int32_t number, uint32_t flags) {
    IDirectSoundBuffer* buffer = SoundEntryFind(number);
    if (buffer == nullptr) return 0;
    // Any nonzero flag means looping; no other play flag is passed on.
    const DWORD playFlags = flags != 0 ? DSBPLAY_LOOPING : 0;
    // Stopping and rewinding first makes a sound already playing start again from its beginning.
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    return buffer->Play(0, 0, playFlags);
}
