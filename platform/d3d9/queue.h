// The queue of quads that a device draws, and the helper threads that draw
// it behind the calling thread (queue.cpp).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "raster.h"

namespace d3d9 {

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

    // Rows per band: at least two bands for every drawing thread, so that a
    // thread whose band is taken finds another, and at most 128 rows; at
    // least 32, so that a quad spans few bands.
    static int BandRowsFor(int height, int drawingThreads);
    static constexpr size_t ChunkQuads = 1024;
    static constexpr long MaxBacklog = 32;  // chunks published but not drawn

private:
    struct Chunk {
        std::vector<QueuedQuad> quads;
        std::vector<std::vector<uint16_t>> bands;  // per band, the quads that may touch it
    };
    struct Band {
        long done = 0;  // chunks drawn in this band
        bool busy = false;
    };

    // The next quad's place at the end of the open chunk, or nullptr.
    QueuedQuad* Place();
    // Sorts the quad at the end of the open chunk into the bands it may
    // touch; false, the quad left out again, when no memory is left.
    bool Sort();
    void DrawBand(const Chunk& chunk, int band, PreparedQuad& prepared, LookTally* looks);
    // PlatformRasterRecord: while the queue is idle, cuts the bands as the
    // recording asks; a recorded chunk is drawn and timed at once.
    void FollowRecording();
    void DrawRecorded(Chunk* chunk);
    Chunk* NewChunk();
    void Publish();
    void StartHelpers();
    void Run();
    bool HasWorkLocked() const;
    long CompletedLocked() const;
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
    int bandCount_;
    std::vector<Band> bands_;
    Chunk* open_ = nullptr;       // the chunk being filled
    std::deque<Chunk*> chunks_;   // published, from chunk number base_ on
    long base_ = 0;
    long published_ = 0;
    std::vector<Chunk*> spare_;
    std::vector<std::thread> threads_;
    bool helpersStarted_ = false;
    std::mutex lock_;
    std::condition_variable work_, idle_;
    bool stopping_ = false;
    int recordingFor_ = 0;  // drawing threads the bands are cut for while recording
    bool recordedSinceFinish_ = false;
};

}  // namespace d3d9
