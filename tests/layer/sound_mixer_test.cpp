// The native DirectSound stand-in: device creation, buffer rules, Lock
// regions, playback state and the mixer's output heard in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dsound.h>

#include "testing.h"

namespace {

// Builds a PCM format whose derived fields agree with the arguments: block alignment is channels
// times bytes per sample, and the byte rate is rate times that. For example, Pcm(2, 22050, 16)
// gives nBlockAlign 4 and nAvgBytesPerSec 88200.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Copies the samples' raw bytes in the host's byte order, two bytes per value, so the result can
// be written straight into a 16-bit buffer.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& values) {
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Owns one device that renders into memory, plus every buffer made through Buffer(). The
// destructor releases those buffers before the device and then returns the output to 22050 Hz
// mono, which the other tests also restore.
class MemoryDevice {
public:
    // The memory output must be chosen before DirectSoundCreate so that the device renders at this
    // rate and channel count. The creation result is kept rather than asserted, so that tests can
    // check it themselves.
    MemoryDevice(DWORD rate, WORD channels) : channels_(channels) {
        PlatformSoundUseMemoryOutput(rate, channels);
        result_ = DirectSoundCreate(nullptr, &device_, nullptr);
    }
    ~MemoryDevice() {
        for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
        if (device_ != nullptr) device_->Release();
        PlatformSoundUseMemoryOutput(22050, 1);
    }
    HRESULT Result() const { return result_; }
    IDirectSound* Device() { return device_; }

    // Creates a buffer exactly content.size() bytes long and fills it through one whole-buffer
    // Lock. It returns nullptr if creation failed. The buffer stays owned by this object, so
    // callers must not release it themselves.
    IDirectSoundBuffer* Buffer(const WAVEFORMATEX& format, const std::vector<uint8_t>& content) {
        // The description points at this local copy, so the caller's format is only read.
        WAVEFORMATEX copy = format;
        DSBUFFERDESC description{};
        description.dwSize = sizeof(DSBUFFERDESC1);
        description.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
        description.dwBufferBytes = static_cast<DWORD>(content.size());
        description.lpwfxFormat = &copy;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        if (buffer == nullptr) return nullptr;
        LPVOID region1 = nullptr;
        DWORD bytes1 = 0;
        // With DSBLOCK_ENTIREBUFFER the offset and byte count are ignored, so region1 spans the
        // whole buffer and content fits it exactly.
        EXPECT_EQ(buffer->Lock(0, 0, &region1, &bytes1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(region1, content.data(), content.size());
        EXPECT_EQ(buffer->Unlock(region1, bytes1, nullptr, 0), DS_OK);
        buffers_.push_back(buffer);
        return buffer;
    }

    // Produces frames times channels interleaved samples. They are pre-filled with 12345 so that
    // any sample the mixer leaves unwritten shows up as a mismatch rather than as silence.
    std::vector<int16_t> Render(DWORD frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * channels_, 12345);
        EXPECT_TRUE(PlatformSoundRender(out.data(), frames));
        return out;
    }

private:
    WORD channels_;
    HRESULT result_ = E_FAIL;
    IDirectSound* device_ = nullptr;
    std::vector<IDirectSoundBuffer*> buffers_;
};

std::vector<int16_t> Silence(size_t samples) { return std::vector<int16_t>(samples, 0); }

// Takes the first vector by value, appends to that copy and returns it, so neither argument
// changes.
std::vector<int16_t> Join(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SoundDevice, CreationRules) {
    // The pointer is preset to a non-null value so that the checks below prove each failing call
    // writes nullptr into it.
    IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
    PlatformSoundUseNoOutput();
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    PlatformSoundUseMemoryOutput(22050, 1);
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    // Any device GUID other than the default (null) is refused as an absent driver.
    GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DirectSoundCreate(&other, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, reinterpret_cast<LPUNKNOWN>(&other)), DSERR_NOAGGREGATION);
    EXPECT_EQ(device, nullptr);

    // The count is read before creation, so these checks hold whatever devices earlier tests left
    // alive.
    const int devices = PlatformSoundDeviceCount();
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(PlatformSoundDeviceCount(), devices + 1);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    // A null window or a level of 0 or 5 is rejected; only the four named levels are accepted.
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x100));
    EXPECT_EQ(device->SetCooperativeLevel(window, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(window, 5), DSERR_INVALIDPARAM);
    for (DWORD level : {DSSCL_NORMAL, DSSCL_PRIORITY, DSSCL_EXCLUSIVE, DSSCL_WRITEPRIMARY})
        EXPECT_EQ(device->SetCooperativeLevel(window, level), DS_OK) << level;
    // The reference count starts at 1. The device stays counted until the final Release brings the
    // count to 0.
    EXPECT_EQ(device->AddRef(), 2u);
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_EQ(PlatformSoundDeviceCount(), devices + 1);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(PlatformSoundDeviceCount(), devices);
}

TEST(SoundDevice, BufferDescriptionsAndFormats) {
    MemoryDevice sound(22050, 1);
    ASSERT_EQ(sound.Result(), DS_OK);
    // Each row describes one buffer description and the HRESULT that CreateSoundBuffer must return
    // for it. When noFormat is set, lpwfxFormat is null and the format field is ignored.
    struct Case {
        const char* name;
        DWORD size;
        DWORD flags;
        DWORD bytes;
        WAVEFORMATEX format;
        bool noFormat;
        HRESULT result;
    };
    const WAVEFORMATEX mono16 = Pcm(1, 22050, 16);
    // A mono 16-bit frame is 2 bytes, so a block alignment of 4 contradicts the channels and bits
    // and must be refused.
    WAVEFORMATEX badAlign = mono16;
    badAlign.nBlockAlign = 4;
    WAVEFORMATEX notPcm = mono16;
    notPcm.wFormatTag = 3;
    const Case cases[] = {
        {"first form", sizeof(DSBUFFERDESC1), 0, 100, mono16, false, DS_OK},
        {"full form", sizeof(DSBUFFERDESC), 0, 100, mono16, false, DS_OK},
        {"smallest", sizeof(DSBUFFERDESC1), 0, DSBSIZE_MIN, mono16, false, DS_OK},
        {"odd size", sizeof(DSBUFFERDESC1), 0, 101, mono16, false, DS_OK},
        {"every control the layer asks for", sizeof(DSBUFFERDESC1), 0x180E0, 100, mono16, false, DS_OK},
        {"8-bit stereo", sizeof(DSBUFFERDESC1), 0, 100, Pcm(2, 8000, 8), false, DS_OK},
        {"16-bit stereo at 96 kHz", sizeof(DSBUFFERDESC1), 0, 100, Pcm(2, 96000, 16), false, DS_OK},
        {"wrong dwSize", 16, 0, 100, mono16, false, DSERR_INVALIDPARAM},
        {"no format", sizeof(DSBUFFERDESC1), 0, 100, mono16, true, DSERR_INVALIDPARAM},
        {"too small", sizeof(DSBUFFERDESC1), 0, DSBSIZE_MIN - 1, mono16, false, DSERR_INVALIDPARAM},
        {"empty", sizeof(DSBUFFERDESC1), 0, 0, mono16, false, DSERR_INVALIDPARAM},
        {"too large", sizeof(DSBUFFERDESC1), 0, DSBSIZE_MAX + 1, mono16, false, DSERR_INVALIDPARAM},
        {"24-bit", sizeof(DSBUFFERDESC1), 0, 100, Pcm(1, 22050, 24), false, DSERR_BADFORMAT},
        {"three channels", sizeof(DSBUFFERDESC1), 0, 100, Pcm(3, 22050, 16), false, DSERR_BADFORMAT},
        {"block alignment off", sizeof(DSBUFFERDESC1), 0, 100, badAlign, false, DSERR_BADFORMAT},
        {"rate too low", sizeof(DSBUFFERDESC1), 0, 100, Pcm(1, 50, 16), false, DSERR_BADFORMAT},
        {"not PCM", sizeof(DSBUFFERDESC1), 0, 100, notPcm, false, DSERR_BADFORMAT},
        {"primary buffer", sizeof(DSBUFFERDESC1), DSBCAPS_PRIMARYBUFFER, 0, mono16, true, DSERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC description{};
        description.dwSize = c.size;
        description.dwFlags = c.flags;
        description.dwBufferBytes = c.bytes;
        description.lpwfxFormat = c.noFormat ? nullptr : &format;
        // Preset to non-null so that a failing call is seen to clear it.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(sound.Device()->CreateSoundBuffer(&description, &buffer, nullptr), c.result) << c.name;
        if (c.result != DS_OK) {
            EXPECT_EQ(buffer, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(buffer, nullptr) << c.name;
        DSBCAPS caps{};
        caps.dwSize = sizeof(caps);
        EXPECT_EQ(buffer->GetCaps(&caps), DS_OK);
        EXPECT_EQ(caps.dwBufferBytes, c.bytes) << c.name;
        // Only checks that the requested flags survive; GetCaps may report extra flags as well.
        EXPECT_EQ(caps.dwFlags & c.flags, c.flags) << c.name;
        WAVEFORMATEX got{};
        DWORD written = 0;
        EXPECT_EQ(buffer->GetFormat(&got, sizeof(got), &written), DS_OK);
        EXPECT_EQ(got.nSamplesPerSec, c.format.nSamplesPerSec) << c.name;
        EXPECT_EQ(got.nChannels, c.format.nChannels) << c.name;
        EXPECT_EQ(got.wBitsPerSample, c.format.wBitsPerSample) << c.name;
        // Preset to 99 so that a reported status of 0 proves GetStatus wrote it.
        DWORD status = 99;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, 0u) << "a new buffer is stopped";
        EXPECT_EQ(buffer->Release(), 0u);
    }
    WAVEFORMATEX format = mono16;
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC1);
    description.dwBufferBytes = 100;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    // Any non-null outer unknown is refused, whatever it points at.
    EXPECT_EQ(sound.Device()->CreateSoundBuffer(&description, &buffer, reinterpret_cast<LPUNKNOWN>(&format)),
              DSERR_NOAGGREGATION);
    EXPECT_EQ(sound.Device()->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(sound.Device()->CreateSoundBuffer(&description, nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST(SoundBuffer, LockRegions) {
    MemoryDevice sound(22050, 1);
    // A 10-byte buffer: every offset and size in the table below is measured against this length.
    IDirectSoundBuffer* buffer = sound.Buffer(Pcm(1, 22050, 16), std::vector<uint8_t>(10, 0));
    ASSERT_NE(buffer, nullptr);
    struct Case {
        DWORD offset, bytes, flags;
        HRESULT result;
        // When a lock passes the end of the buffer it wraps. Region 1 runs from the offset to the
        // end and region 2 takes the remainder from the start. For example, offset 6 with 8 bytes
        // gives 4 bytes at 6 and then 4 bytes at 0.
        DWORD at1, bytes1, bytes2;  // region 1's offset; region 2 starts at 0
    };
    // ENTIREBUFFER at offset 4 still spans all 10 bytes, split 6 then 4. An offset equal to the
    // length, a size above the length, and a zero size without ENTIREBUFFER are each refused.
    const Case cases[] = {
        {0, 10, 0, DS_OK, 0, 10, 0},         {2, 4, 0, DS_OK, 2, 4, 0},
        {6, 8, 0, DS_OK, 6, 4, 4},           {9, 10, 0, DS_OK, 9, 1, 9},
        {4, 0, DSBLOCK_ENTIREBUFFER, DS_OK, 4, 6, 4},
        {10, 1, 0, DSERR_INVALIDPARAM, 0, 0, 0}, {0, 11, 0, DSERR_INVALIDPARAM, 0, 0, 0},
        {0, 0, 0, DSERR_INVALIDPARAM, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        LPVOID region1 = nullptr;
        // region2 and both byte counts are preset to values a successful Lock must overwrite. A
        // single-region lock must clear region2 to nullptr and bytes2 to 0.
        LPVOID region2 = reinterpret_cast<LPVOID>(1);
        DWORD bytes1 = 77;
        DWORD bytes2 = 77;
        ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &region1, &bytes1, &region2, &bytes2, c.flags), c.result);
        if (c.result != DS_OK) continue;
        LPVOID start = nullptr;
        DWORD all = 0;
        // A second whole-buffer lock, taken while the first is still held, yields the buffer's
        // start address so that the region pointers can be checked as offsets from it.
        ASSERT_EQ(buffer->Lock(0, 10, &start, &all, nullptr, nullptr, 0), DS_OK);
        EXPECT_EQ(static_cast<uint8_t*>(region1), static_cast<uint8_t*>(start) + c.at1);
        EXPECT_EQ(bytes1, c.bytes1);
        EXPECT_EQ(bytes2, c.bytes2);
        EXPECT_EQ(region2, c.bytes2 == 0 ? nullptr : start);
        EXPECT_EQ(buffer->Unlock(region1, bytes1, region2, bytes2), DS_OK);
        EXPECT_EQ(buffer->Unlock(start, all, nullptr, 0), DS_OK);
    }
    // Unlocking a pointer that no Lock returned is refused.
    int outside[4];
    EXPECT_EQ(buffer->Unlock(outside, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

// One buffer at the output's own rate: each PCM format converted to the
// output's channels without any resampling.
struct Conversion {
    const char* name;
    WORD bits, inChannels, outChannels;
    std::vector<uint8_t> input;
    std::vector<int16_t> output;
};

std::vector<Conversion> Conversions() {
    const std::vector<int16_t> mono = {0, 1, -1, 32767, -32768, 1234, -4321, 7};
    const std::vector<int16_t> stereo = {100, -100, 32767, -32768, 5, 8, -7, 2};
    return {
        {"16-bit mono", 16, 1, 1, Bytes16(mono), mono},
        {"16-bit mono to stereo", 16, 1, 2, Bytes16(mono),
         {0, 0, 1, 1, -1, -1, 32767, 32767, -32768, -32768, 1234, 1234, -4321, -4321, 7, 7}},
        {"16-bit stereo", 16, 2, 2, Bytes16(stereo), stereo},
        {"16-bit stereo to mono", 16, 2, 1, Bytes16(stereo), {0, 0, 6, -2}},
        {"8-bit mono", 8, 1, 1, {0, 64, 128, 129, 255}, {-32768, -16384, 0, 256, 32512}},
        {"8-bit stereo", 8, 2, 2, {0, 255, 128, 127}, {-32768, 32512, 0, -256}},
        {"8-bit stereo to mono", 8, 2, 1, {0, 255, 100, 160}, {-128, 512}},
    };
}

TEST(SoundMixer, FormatsPassUnchangedAtTheOutputRate) {
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.name);
        for (DWORD rate : {8000u, 22050u, 44100u}) {
            MemoryDevice sound(rate, c.outChannels);
            IDirectSoundBuffer* buffer = sound.Buffer(Pcm(c.inChannels, rate, c.bits), c.input);
            ASSERT_NE(buffer, nullptr);
            ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
            const DWORD frames = static_cast<DWORD>(c.output.size() / c.outChannels);
            // Three extra frames are rendered. Their zeros show that a buffer played once stops at
            // its end and that the mixer writes silence there rather than leaving the 12345 fill.
            EXPECT_EQ(sound.Render(frames + 3), Join(c.output, Silence(3u * c.outChannels))) << rate;
        }
    }
}

TEST(SoundMixer, ResamplesToTheOutputRate) {
    {
        // Half the output rate: every other output frame lies halfway.
        MemoryDevice sound(22050, 1);
        IDirectSoundBuffer* buffer = sound.Buffer(Pcm(1, 11025, 16), Bytes16({0, 1000, -2000, 4000}));
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        // The step is half an input frame, so the result is linear interpolation between
        // neighbours: 0, then 500 between 0 and 1000, and so on. The last frame, 4000, is repeated
        // rather than blended toward silence. After the four input frames are used up, the output
        // is zero.
        EXPECT_EQ(sound.Render(10), (std::vector<int16_t>{0, 500, 1000, -500, -2000, 1000, 4000, 4000, 0, 0}));
    }
    {
        // Twice the output rate: every other input frame.
        MemoryDevice sound(22050, 2);
        IDirectSoundBuffer* buffer = sound.Buffer(Pcm(1, 44100, 16), Bytes16({1, 2, 3, 4, 5, 6}));
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        // A step of two input frames picks frames 0, 2 and 4. Each is copied to both stereo sides,
        // and the fourth output frame is silent because the six input frames are used up.
        EXPECT_EQ(sound.Render(4), (std::vector<int16_t>{1, 1, 3, 3, 5, 5, 0, 0}));
    }
    // A second of sound lasts a second at any output rate.
    struct Rates {
        DWORD in, out;
    };
    // Each case plays rates.in frames of a constant 1000, which is one second, and renders 100
    // frames beyond one output second. The first zero must fall within a frame of rates.out. If no
    // zero appears at all, find returns the end, and firstSilent then misses by 100.
    for (const Rates rates : {Rates{22050, 44100}, Rates{22050, 48000}, Rates{44100, 22050}, Rates{8000, 44100},
                              Rates{48000, 44100}}) {
        SCOPED_TRACE(testing::Message() << rates.in << " Hz into " << rates.out << " Hz");
        MemoryDevice sound(rates.out, 1);
        IDirectSoundBuffer* buffer =
            sound.Buffer(Pcm(1, rates.in, 16), Bytes16(std::vector<int16_t>(rates.in, 1000)));
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        const std::vector<int16_t> out = sound.Render(rates.out + 100);
        const auto firstSilent = std::find(out.begin(), out.end(), 0) - out.begin();
        EXPECT_NEAR(static_cast<double>(firstSilent), rates.out, 1.0);
        // A constant input must stay exactly 1000 after any interpolation, with no ramp at the
        // end.
        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + firstSilent, [](int16_t s) { return s == 1000; }));
        EXPECT_TRUE(std::all_of(out.begin() + firstSilent, out.end(), [](int16_t s) { return s == 0; }));
    }
}

TEST(SoundMixer, OverlappingBuffersAddAndClip) {
    MemoryDevice sound(22050, 2);
    IDirectSoundBuffer* a = sound.Buffer(Pcm(1, 22050, 16), Bytes16({30000, -30000, 100, 5, 20000}));
    IDirectSoundBuffer* b = sound.Buffer(Pcm(2, 22050, 16), Bytes16({10000, 2767, -10000, -2768, -100, 0, 5, -5}));
    IDirectSoundBuffer* c = sound.Buffer(Pcm(1, 22050, 8), {128 + 64, 128, 128, 128});
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(c->Play(0, 0, 0), DS_OK);
    // Buffers are summed first and clipped only afterwards. In frame 0 the left side is 30000 +
    // 10000 + 16384 = 56384, clipped to 32767. In frame 1 the left side is -40000, clipped to
    // -32768, while the right side reaches exactly -32768. From frame 4 only buffer a remains, and
    // frame 5 is silent.
    EXPECT_EQ(sound.Render(6), (std::vector<int16_t>{32767, 32767, -32768, -32768, 0, 100, 10, 0, 20000, 20000, 0, 0}));
}

TEST(SoundBuffer, PlayStopPositionAndLooping) {
    MemoryDevice sound(22050, 1);
    IDirectSoundBuffer* buffer = sound.Buffer(Pcm(1, 22050, 16), Bytes16({1, 2, 3}));
    DWORD status = 0;
    DWORD play = 0;
    DWORD write = 0;
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    // A looping buffer of three frames wraps seamlessly. After seven frames it sits on frame 1,
    // which GetCurrentPosition reports in bytes as 2.
    EXPECT_EQ(sound.Render(7), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 2u);
    // Stopping keeps the position; playing once resumes from it to the end.
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(sound.Render(2), (std::vector<int16_t>{0, 0}));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING));
    EXPECT_EQ(sound.Render(4), (std::vector<int16_t>{2, 3, 0, 0}));
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u) << "played once, it stops by itself at its end";
    // Positions are bytes, rounded down to whole frames.
    ASSERT_EQ(buffer->SetCurrentPosition(3), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(sound.Render(3), (std::vector<int16_t>{2, 3, 0}));
    // A position equal to the buffer's 6-byte length is out of range, and Play refuses any nonzero
    // first argument.
    EXPECT_EQ(buffer->SetCurrentPosition(6), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->GetStatus(nullptr), DSERR_INVALIDPARAM);
}

TEST(SoundBuffer, ReleaseSilencesAPlayingBuffer) {
    MemoryDevice sound(22050, 1);
    // Static, so that the captureless lambda passed to PlatformSoundOnRelease can record into it
    // without capturing anything.
    static std::vector<const void*> released;
    released.clear();
    PlatformSoundOnRelease([](const void* object) { released.push_back(object); });
    const int buffers = PlatformSoundBufferCount();
    WAVEFORMATEX format = Pcm(1, 22050, 16);
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC1);
    description.dwBufferBytes = 8;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    // Created directly rather than through MemoryDevice::Buffer, so that MemoryDevice does not
    // hold it and this test alone controls its final Release.
    ASSERT_EQ(sound.Device()->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    EXPECT_EQ(PlatformSoundBufferCount(), buffers + 1);
    LPVOID region = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 8, &region, &bytes, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(region), static_cast<uint8_t*>(region) + 8),
              std::vector<uint8_t>(8, 0))
        << "a new buffer holds silence";
    const std::vector<uint8_t> loud = Bytes16({9000, 9000, 9000, 9000});
    std::memcpy(region, loud.data(), 8);
    buffer->Unlock(region, bytes, nullptr, 0);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(sound.Render(2), (std::vector<int16_t>{9000, 9000}));
    void* same = nullptr;
    const GUID unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // QueryInterface for this GUID returns the same object and adds a reference. The first Release
    // therefore leaves 1, and the release callback does not run yet.
    ASSERT_EQ(buffer->QueryInterface(unknown, &same), S_OK);
    EXPECT_EQ(same, static_cast<void*>(buffer));
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(buffer->Release(), 0u);
    // The callback runs once, on the final Release, with the buffer's own address.
    EXPECT_EQ(released, std::vector<const void*>{buffer});
    EXPECT_EQ(PlatformSoundBufferCount(), buffers);
    // The buffer was still looping when released, yet the mixer no longer plays it.
    EXPECT_EQ(sound.Render(2), (std::vector<int16_t>{0, 0}));
    // Clears the callback so that later tests do not push into this test's vector.
    PlatformSoundOnRelease(nullptr);
}

#if defined(__EMSCRIPTEN__)
// The web build's system output is the page's Web Audio: run by node, with
// no page, there is no output.
TEST(SoundSystemOutput, WithoutAPageThereIsNoOutput) {
    // The output choice must be made before DirectSoundCreate, and the memory output is restored
    // afterwards for the tests that follow.
    PlatformSoundUseSystemOutput();
    IDirectSound* device = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    PlatformSoundUseMemoryOutput(22050, 1);
}
#else
// The system output through SDL2, with SDL's driver chosen by its
// environment variable: the dummy driver plays without sound hardware, an
// unknown driver stands for a machine without any output.
TEST(SoundSystemOutput, PlaysThroughSdlOrFailsWithoutAnOutput) {
    // The variable's earlier value, or its absence, is saved so that it can be restored unchanged
    // at the end.
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string before = saved != nullptr ? saved : "";
    PlatformSoundUseSystemOutput();

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    IDirectSound* device = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_NE(device, nullptr);
    int16_t probe = 0;
    // Rendering from the test is refused while the system output is active.
    EXPECT_FALSE(PlatformSoundRender(&probe, 1)) << "the system output is not rendered by tests";
    WAVEFORMATEX format = Pcm(1, 22050, 16);
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC1);
    // 16-bit mono is 2 bytes a frame, so 4410 bytes hold 2205 frames at 22050 Hz.
    description.dwBufferBytes = 2 * 2205;  // a tenth of a second
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // SDL's audio thread runs the mixer: the sound ends by itself (within a
    // minute, however busy the machine).
    DWORD status = DSBSTATUS_PLAYING;
    for (int i = 0; i < 6000 && status != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u);
    buffer->Release();
    device->Release();

    // Restores the driver variable exactly as it was found, removing it if it was unset.
    if (saved != nullptr)
        setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    PlatformSoundUseMemoryOutput(22050, 1);
}
#endif

}  // namespace
