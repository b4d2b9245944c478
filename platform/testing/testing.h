// Test controls of the native platform. Tests and benchmarks reach them
// through the platform_testing target; each part of the stand-in defines its
// share of them. The system code sees the platform through its own Win32
// names alone.
#pragma once

#include <windows.h>

// Clock: GetTickCount and timeGetTime read a monotonic clock unless a test
// switches to the virtual clock, which moves only when told to.
void PlatformClockUseVirtual(DWORD start);
void PlatformClockSet(DWORD now);
void PlatformClockAdvance(DWORD milliseconds);
// Makes the virtual clock move on by `milliseconds` after every reading, as
// if each took that long; 0 (also the start of a virtual clock) stops it.
void PlatformClockStepOnRead(DWORD milliseconds);
void PlatformClockUseReal();
bool PlatformClockIsVirtual();

// Heaps: what a private heap still holds.
SIZE_T PlatformHeapBlockCount(HANDLE heap);
SIZE_T PlatformHeapBytesInUse(HANDLE heap);

// Allocation points: HeapCreate, HeapAlloc and HeapReAlloc, and what
// creating windows, accelerator tables, the Direct3D object, devices,
// surfaces, textures (a point per level), sprites, decoded images, sound
// devices and sound buffers allocate. PlatformAllocationFailAt(n) starts the
// count again from 0 and makes point number n fail as if memory had run out;
// 0 makes none fail. PlatformAllocationCount tells how many points were
// passed since.
void PlatformAllocationFailAt(unsigned long number);
unsigned long PlatformAllocationCount();

// Objects of the graphics device (the Direct3D object, devices, surfaces,
// textures and their levels, sprites) alive now.
int PlatformGraphicsObjectCount();

// The most memory the PNG decoder (libpng) held at once while the last
// image was read, besides the decoded pixels themselves.
SIZE_T PlatformImageDecoderPeakBytes();

// Module table: make a library or one of its entries unavailable, add a copy
// of a library under another name, and undo all of that again.
bool PlatformModuleWithdraw(const char* fileName);
bool PlatformModuleWithdrawEntry(const char* fileName, const char* entryName);
bool PlatformModuleAddCopy(const char* fileName, const char* sourceFileName);
void PlatformModulesRestore();
int PlatformModuleLoadCount(const char* fileName);

// Sound: where DirectSoundCreate sends its mixer. The system output (SDL2's
// audio device; DirectSoundCreate fails without one) is the default; memory
// output mixes only when a test renders it; with no output DirectSoundCreate
// fails as on a machine without sound hardware.
void PlatformSoundUseSystemOutput();
void PlatformSoundUseMemoryOutput(DWORD rate, WORD channels);
void PlatformSoundUseNoOutput();
// Mixes the next `frames` frames of the live memory-output device into
// `samples` (frames times its channels, interleaved); false without one.
bool PlatformSoundRender(int16_t* samples, DWORD frames);
// Called with the address of every device and buffer as it is destroyed by
// its last Release; null turns it off.
void PlatformSoundOnRelease(void (*hook)(const void* object));
// Devices and buffers alive now.
int PlatformSoundBufferCount();
int PlatformSoundDeviceCount();

// Windows: the headless host keeps top-level windows on a virtual screen of
// 1024 by 768 pixels. Test programs get it by linking `platform_headless`;
// PlatformHostUseHeadless does the same before the first window opens.
void PlatformHostUseHeadless();
// A pixel of the virtual screen or of a window's client area, as 0x00RRGGBB.
// False outside the screen or the client area.
bool PlatformScreenPixel(int x, int y, DWORD* pixel);
bool PlatformWindowPixel(HWND window, int x, int y, DWORD* pixel);
// Called with every frame that a device presents into an existing window,
// before the window shows it; null turns it off.
void PlatformOnPresent(void (*hook)(HWND window, const void* pixels, int width, int height, int pitch));
// Sends every pending WM_PAINT of the calling thread's windows.
void PlatformPaintAll();
// Input as a user gives it: the mouse at a screen point (WM_MOUSEMOVE,
// WM_LBUTTONDOWN or WM_LBUTTONUP) and keys by virtual-key code. The messages
// reach the queue as Windows delivers them: to the capture window or the
// window under the mouse, to the focus window for keys.
void PlatformInjectMouse(int x, int y, UINT message);
void PlatformInjectKey(int virtualKey, bool down);
// What the desktop does to a top-level window's host window, as the SDL host
// reports it: minimised and restored (as by its minimise box and the task
// bar), moved so that its client area starts at (x, y), and the keyboard
// focus taken by another program. Like a real host's events, each waits in
// the headless host until the thread's queue is next read.
void PlatformHostMinimize(HWND window);
void PlatformHostRestore(HWND window);
void PlatformHostMove(HWND window, int x, int y);
void PlatformHostFocusLost(HWND window);

// Software device: its table of loops, each drawing one look with one
// filter on processors with given features. PlatformRasterLoops tells how
// many rows the table has, PlatformRasterLoopName a row's name and
// PlatformRasterLoopRuns whether this processor runs it.
int PlatformRasterLoops();
const char* PlatformRasterLoopName(int row);
bool PlatformRasterLoopRuns(int row);
// Which loops draw: PlatformRasterBest, the best the processor runs (the
// default); PlatformRasterGeneral, every pixel through the general per-pixel
// path; or a row of the table alone for its look and filter, every other
// quad through the general path. Only while no quad is queued (after a
// present or a lock of the back buffer). The picture must not change.
constexpr int PlatformRasterBest = -1, PlatformRasterGeneral = -2;
void PlatformRasterPath(int path);
// Software device: what its drawing did, per look (the smoke blend, the
// multiply, the add of the square, and every other state), counted from the
// moment counting is turned on until it is turned off; turning it on starts
// from 0. Quads count once per band of rows they are drawn in; pixels are
// those visited, skipped those of the quads' rows that could not change and
// were left out; lane slots are the SIMD lanes of the steps that visited the
// pixels. Quads are counted per row of the table of loops too, and those
// of the general path. The calling thread's time spent drawing and waiting
// for the drawing threads is counted as well.
constexpr int PlatformRasterLoopsMax = 32;
struct PlatformRasterLook {
    unsigned long long quads, quadsUnchanged, rows, pixels, skipped, laneSlots;
};
struct PlatformRasterCounts {
    PlatformRasterLook looks[4];
    unsigned long long loopQuads[PlatformRasterLoopsMax];
    unsigned long long generalQuads;
    double callerDrawSeconds, callerWaitSeconds;
};
void PlatformRasterCounting(bool on);
PlatformRasterCounts PlatformRasterCountsRead();
// How many helper threads a device's queue starts to draw behind the caller:
// 0 leaves all drawing to the calling thread; a negative number restores the
// default, one less than the processor's cores and at most 7. It holds for
// the queues whose helpers have not started yet (they start with the first
// chunk of quads), and the queue's bands of rows follow the number of
// drawing threads. The picture must not change with it.
void PlatformDrawThreads(int helpers);
// Software device: records the drawing's work, for a model of other numbers
// of drawing threads. While on, the bands of rows are cut as for
// `drawingThreads` threads, and the calling thread draws each chunk of quads
// itself as it is published, band by band, timing each band. A chunk's
// record holds the calling thread's own time since the last record (making
// the quads), each band's time, and whether the caller then needed every
// pixel (a present or a lock of the back buffer). 0 turns it off. It takes
// effect while no quad is queued; every call starts the calling thread's
// time anew, so that time between frames can be left out. The picture must
// not change with it.
constexpr int PlatformRecordBands = 32;  // bands past the last are timed into it
struct PlatformDrawnChunk {
    double produceSeconds;
    bool barrier;
    int bands;
    double bandSeconds[PlatformRecordBands];
};
void PlatformRasterRecord(int drawingThreads);
// Moves up to `max` of the records made since the last call, oldest first,
// to `to`, and forgets the rest; returns how many it moved.
size_t PlatformRasterRecordTake(PlatformDrawnChunk* to, size_t max);
