// The queue of quads that a device draws, and the helper threads that draw
// it behind the calling thread (queue.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "raster.h"
#include "d3d9/schedule.h"

namespace d3d9 {

class RasterObserver;
struct DrawCounts;

class QuadQueue {
public:
    QuadQueue(PixelStore& target, bool targetHasAlpha);
    ~QuadQueue();
    QuadQueue(const QuadQueue&) = delete;
    QuadQueue& operator=(const QuadQueue&) = delete;

    // Takes a quad, made in its place in the queue by make(QueuedQuad&),
    // with the texture reference it carries; false, the quad not taken and
    // its reference still the caller's, when no memory is left for it.
    template <class Make>
    bool Add(Make&& make) {
        QueuedQuad* quad = Place();
        if (!quad) return false;
        make(*quad);
        return Sort();
    }
    // Draws every quad added so far and gives their references back; returns
    // when every pixel is written.
    void Finish();
    bool Empty() const;

    static constexpr size_t ChunkQuads = 1024;

private:
    // The set-ups of a chunk's quads that more than one band draws: the
    // first thread to draw one of those bands makes it. Their memory is
    // written only where a set-up is made.
    struct SharedSetups {
        enum : uint8_t { Empty, Making, Ready };
        struct Slot {
            alignas(QuadSetup) unsigned char bytes[sizeof(QuadSetup)];
        };
        std::unique_ptr<std::atomic<uint8_t>[]> states;  // ChunkQuads of each
        std::unique_ptr<Slot[]> slots;
        uint16_t count = 0;
    };
    struct Chunk {
        std::vector<QueuedQuad> quads;
        std::vector<std::vector<uint16_t>> bands;  // per band, the quads that may touch it
        SharedSetups shared;
    };

    // The next quad's place at the end of the open chunk, or nullptr.
    QueuedQuad* Place();
    // Sorts the quad at the end of the open chunk into the bands it may
    // touch; false, the quad left out again, when no memory is left.
    bool Sort();
    // Draws the quads of one band of a chunk; with a counting observer, into
    // `counts`.
    template <bool Counting>
    void DrawBand(Chunk& chunk, int band, DrawCounts* counts);
    void DrawBandOf(Chunk& chunk, int band, DrawCounts* counts);
    // The set-up of a chunk's quad: the shared one, or made in `local`.
    const QuadSetup& SetupOf(Chunk& chunk, const QueuedQuad& quad, QuadSetup* local, SetupResult* result);
    // While the queue is idle, cuts the bands as a recording asks; a
    // recorded chunk is drawn and timed at once.
    void FollowRecording();
    void DrawRecorded(Chunk* chunk, RasterObserver& observer);
    Chunk* NewChunk();
    void Publish();
    void StartHelpers();
    void Run();
    long Completed();
    // Draws one band of every chunk published and not drawn there yet; false
    // when no band is free with work.
    bool DrawSomeBand();
    // Gives back the chunks that every band has drawn: the calling thread's.
    void Recycle();
    // Draws a chunk on the calling thread once every published chunk is
    // drawn, and keeps it for reuse.
    void DrawAlone(Chunk* chunk);
    // Gives back a drawn chunk's references and keeps it for reuse.
    void Keep(Chunk* chunk);
    static void ReleaseTextures(Chunk& chunk);

    PixelStore& target_;
    bool targetHasAlpha_;
    int bandRows_;
    Chunk* open_ = nullptr;       // the chunk being filled
    std::deque<Chunk*> chunks_;   // published, from chunk number base_ on
    long base_ = 0;
    std::vector<Chunk*> spare_;
    std::vector<std::thread> threads_;
    bool helpersStarted_ = false;
    std::mutex lock_;
    std::condition_variable work_, idle_;
    BandSchedule schedule_;       // under lock_
    bool stopping_ = false;
    int recordingFor_ = 0;  // drawing threads the bands are cut for while recording
    bool recordedSinceFinish_ = false;
};

}  // namespace d3d9
