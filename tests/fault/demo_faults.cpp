// The whole program - start-up, a hundred frames with explosions and sounds,
// shutdown - run once for every allocation point that such a run passes,
// with that one point failing. Every run must end by itself with exit code 0
// (in the sanitizer build also without a leak): after the error box, or
// without drawing a frame when start-up could not finish, or after all its
// frames, the first of which shows the whole ground.
//
// Usage: demo_faults --count      the number of allocation points of a run
//        demo_faults --at N       one run with point N failing, its output shown
//        demo_faults --part K/M   the runs of the points n with n % M == K - 1
// With --new-count, --new-at and --new-part the points are instead every C++
// allocation of the process (operator new), which must never let an
// exception escape from the platform either; that sweep is long.
//
// Each run is a child process forked before anything of the program has
// started, so that it starts as the program does, and ends through the
// program's own ExitProcess(0).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "demo/demo.h"
#include "graphics/graphics.h"
#include "runtime/runtime.h"
#include "testing.h"
#include "window/window.h"

namespace {

// The C++ allocations of the whole process, counted while a run counts them,
// and the one that is to fail.
std::atomic<unsigned long> newCounted{0};
std::atomic<unsigned long> newFailing{0};  // 0: not counting
constexpr unsigned long CountOnly = ~0ul;

bool NewFails() {
    const unsigned long failing = newFailing.load(std::memory_order_relaxed);
    return failing != 0 && newCounted.fetch_add(1, std::memory_order_relaxed) + 1 == failing;
}

}  // namespace

void* operator new(std::size_t size) {
    void* memory = NewFails() ? nullptr : std::malloc(size ? size : 1);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NewFails() ? nullptr : std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
// The same for objects aligned beyond what malloc gives.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    void* memory = nullptr;
    if (NewFails() || posix_memalign(&memory, static_cast<std::size_t>(alignment), size ? size : 1) != 0) return nullptr;
    return memory;
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    void* memory = operator new(size, alignment, std::nothrow);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, alignment, nothrow);
}
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace {

constexpr int RunFrames = 100;
constexpr DWORD RunStepMs = 16;
constexpr DWORD RunAudioRate = 22050;
constexpr unsigned SecondsPerRun = 30;  // a run that takes longer hangs

// How a run ended, as its child reports it through a pipe at exit.
enum Outcome : char { ErrorBox = 'E', NoFrame = 'S', AllFrames = 'F' };

int reportFd = -1;
bool countingNews = false;
int framesPresented = 0;
bool errorBoxSeen = false;
int16_t audio[2 * RunAudioRate * RunStepMs / 1000];

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "demo_faults: %s\n", what);
    std::fflush(stderr);
    _exit(3);
}

// A click as a user gives it, on the middle of button `gadget`.
void Click(int32_t gadget) {
    HWND window = WindowHandle(0);
    if (window == nullptr) return;
    POINT p{200 * gadget + 100, 590};
    ClientToScreen(window, &p);
    PlatformInjectMouse(p.x, p.y, WM_MOUSEMOVE);
    PlatformInjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    PlatformInjectMouse(p.x, p.y, WM_LBUTTONUP);
}

// Every pixel of the presented frame is the ground tile's pixel there.
bool ShowsTheWholeGround(const void* pixels, int width, int height, int pitch) {
    if (GroundImage == nullptr || width != 600 || height != 580) return false;
    D3DLOCKED_RECT ground;
    if (FAILED(GroundImage->surface->LockRect(&ground, nullptr, D3DLOCK_READONLY))) return false;
    const int tileWidth = BlitImageWidth(GroundImage), tileHeight = BlitImageHeight(GroundImage);
    bool whole = true;
    for (int y = 0; y < height && whole; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + y * pitch);
        const auto* tile =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(ground.pBits) + (y % tileHeight) * ground.Pitch);
        for (int x = 0; x < width; ++x)
            if ((row[x] ^ tile[x % tileWidth]) & 0xffffffu) {
                whole = false;
                break;
            }
    }
    GroundImage->surface->UnlockRect();
    return whole;
}

// Each presented frame: the first is checked; then the clock moves on, the
// frame's share of sound is mixed, and the user's input for this turn's
// event drain arrives. Explosions are cleared a few frames after they
// start, so that the run stays short.
void OnPresent(HWND, const void* pixels, int width, int height, int pitch) {
    const int frame = framesPresented++;
    if (frame == 0 && !ShowsTheWholeGround(pixels, width, height, pitch))
        Fail("the first frame does not show the whole ground");
    PlatformSoundRender(audio, RunAudioRate * RunStepMs / 1000);
    PlatformClockAdvance(RunStepMs);
    switch (frame) {
        case 1: Click(GadgetBoom); break;
        case 4: Click(GadgetDeleteAll); break;
        case 40: Click(GadgetContinuous); break;  // explosions in turns 41 and 42
        case 42: Click(GadgetContinuous); break;
        case 44: Click(GadgetDeleteAll); break;
        case 80: Click(GadgetBoom); break;
        case 83: Click(GadgetDeleteAll); break;
        default: break;
    }
    if (frame == RunFrames - 1) PostMessageA(WindowHandle(0), WM_CLOSE, 0, 0);
    if (frame >= RunFrames + 10) Fail("the close request did not end the frame loop");
}

void CALLBACK CloseErrorBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("#32770", "Error");
    if (box == nullptr) return;
    errorBoxSeen = true;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

void Report() {
    struct {
        unsigned long points;
        char outcome;
    } report{countingNews ? newCounted.load() : PlatformAllocationCount(),
             errorBoxSeen ? ErrorBox : framesPresented == 0 ? NoFrame : AllFrames};
    newFailing.store(0);
    if (report.outcome == AllFrames && framesPresented < RunFrames) Fail("the frame loop ended before the close request");
    if (write(reportFd, &report, sizeof report) != sizeof report) _exit(4);
}

// The child: the program as it starts, with point `failing` failing.
[[noreturn]] void Run(unsigned long failing) {
    alarm(SecondsPerRun);
    PlatformSoundUseMemoryOutput(RunAudioRate, 2);
    PlatformClockUseVirtual(5000000);
    RandomStart(20261211);
    PlatformOnPresent(OnPresent);
    SetTimer(nullptr, 0, 20, CloseErrorBox);
    std::atexit(Report);
    if (countingNews) {
        newCounted.store(0);
        newFailing.store(failing != 0 ? failing : CountOnly);
    } else {
        PlatformAllocationFailAt(failing);
    }
    MainProgram(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), 10);
}

struct Result {
    bool ended = false;  // by itself, with exit code 0
    int status = 0;
    unsigned long points = 0;
    char outcome = 0;
};

Result RunInChild(unsigned long failing, bool quiet) {
    Result result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        reportFd = fds[1];
        if (quiet) {
            FILE* null = std::freopen("/dev/null", "w", stdout);
            (void)null;
        }
        Run(failing);
    }
    close(fds[1]);
    struct {
        unsigned long points;
        char outcome;
    } report{};
    const bool reported = child > 0 && read(fds[0], &report, sizeof report) == sizeof report;
    close(fds[0]);
    if (child < 0 || waitpid(child, &result.status, 0) != child) return result;
    result.ended = reported && WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
    result.points = report.points;
    result.outcome = report.outcome;
    return result;
}

void Describe(unsigned long point, const Result& r) {
    if (WIFSIGNALED(r.status))
        std::printf("point %lu: killed by signal %d%s\n", point, WTERMSIG(r.status),
                    WTERMSIG(r.status) == SIGALRM ? " (the run hung)" : "");
    else
        std::printf("point %lu: exit code %d%s\n", point, WEXITSTATUS(r.status),
                    r.ended ? "" : " (see the messages above)");
}

}  // namespace

int main(int argc, char** argv) {
    char option[32] = "";
    if (argc >= 2 && std::strncmp(argv[1], "--new-", 6) == 0 && std::strlen(argv[1]) < 20) {
        countingNews = true;
        std::snprintf(option, sizeof option, "--%s", argv[1] + 6);  // "--new-at" reads as "--at"
        argv[1] = option;
    }
    if (argc == 3 && std::strcmp(argv[1], "--at") == 0) {
        const Result r = RunInChild(std::strtoul(argv[2], nullptr, 10), false);
        Describe(std::strtoul(argv[2], nullptr, 10), r);
        std::printf("outcome %c, %lu points passed\n", r.outcome ? r.outcome : '-', r.points);
        return r.ended ? 0 : 1;
    }
    unsigned part = 1, parts = 1;
    if (argc == 3 && std::strcmp(argv[1], "--part") == 0) {
        if (std::sscanf(argv[2], "%u/%u", &part, &parts) != 2 || part == 0 || part > parts) return 2;
    } else if (!(argc == 2 && std::strcmp(argv[1], "--count") == 0)) {
        std::fprintf(stderr, "usage: demo_faults [--new]--count | [--new]--at N | [--new]--part K/M\n");
        return 2;
    }

    // The run without a failure gives the number of points.
    const Result clean = RunInChild(0, true);
    if (!clean.ended || clean.outcome != AllFrames) {
        std::printf("the run without a failing allocation did not pass\n");
        Describe(0, clean);
        return 1;
    }
    std::printf("%lu %s in a run\n", clean.points, countingNews ? "C++ allocations" : "allocation points");
    if (parts == 1 && argc == 2) return 0;

    int failed = 0, runs = 0, counts[3] = {0, 0, 0};
    for (unsigned long point = part; point <= clean.points; point += parts) {
        const Result r = RunInChild(point, true);
        ++runs;
        if (!r.ended) {
            ++failed;
            Describe(point, r);
            continue;
        }
        counts[r.outcome == ErrorBox ? 0 : r.outcome == NoFrame ? 1 : 2]++;
    }
    std::printf("%d runs, %d failed; %d ended after the error box, %d without a frame, %d after all frames\n", runs,
                failed, counts[0], counts[1], counts[2]);
    return failed == 0 ? 0 : 1;
}
