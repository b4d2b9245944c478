// The device's queue of quads and the threads that draw it. The calling
// thread adds quads and goes on; the quads are cut into chunks, each chunk's
// quads sorted into bands of rows as they arrive. Helper threads draw a band
// of a chunk once the chunk is full, every band strictly in chunk order, so
// every pixel is drawn by one thread in queue order and the picture is the
// same as with one thread. The threads meet only when the caller needs the
// pixels (Finish) or runs too far ahead of the drawing.
#include "d3d9/queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "d3d9/raster.h"
#include "host/page/protocol.h"
#include "kernel32/faults.h"
#include "testing.h"

namespace d3d9 {
namespace {

std::atomic<int> helperSetting{-1};  // PlatformDrawThreads; negative: by the cores

// PlatformRasterCounting: the threads add their counts here at the end of
// each batch of chunks.
std::atomic<bool> counting{false};
std::mutex countLock;
LookTally countedLooks[TallyLooks];
double callerDraw = 0, callerWait = 0;

// PlatformRasterRecord: the calling thread's records, and the moment its
// last record ended.
std::atomic<int> recordSetting{0};
std::vector<PlatformDrawnChunk> records;
std::chrono::steady_clock::time_point recordMark;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void AddCounts(const LookTally (&looks)[TallyLooks]) {
    std::lock_guard<std::mutex> hold(countLock);
    for (int k = 0; k < TallyLooks; ++k) {
        LookTally& to = countedLooks[k];
        const LookTally& from = looks[k];
        to.quads += from.quads;
        to.quadsUnchanged += from.quadsUnchanged;
        to.rows += from.rows;
        to.pixels += from.pixels;
        to.skipped += from.skipped;
        to.laneSlots += from.laneSlots;
    }
}

// Times the calling thread's drawing or waiting into `total` while counting.
class CallerTime {
public:
    explicit CallerTime(double& total) : total_(total), on_(counting.load(std::memory_order_relaxed)) {
        if (on_) start_ = std::chrono::steady_clock::now();
    }
    ~CallerTime() {
        if (!on_) return;
        const double seconds = SecondsSince(start_);
        std::lock_guard<std::mutex> hold(countLock);
        total_ += seconds;
    }
    CallerTime(const CallerTime&) = delete;
    CallerTime& operator=(const CallerTime&) = delete;

private:
    double& total_;
    bool on_;
    std::chrono::steady_clock::time_point start_;
};

// The threads that draw: the helpers and the calling thread.
int DrawingThreads() {
    const int setting = helperSetting.load();
    return setting >= 0 ? setting + 1
                        : std::min(page::DrawingThreadsMax,
                                   static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace

// Draws the quads of one band of a chunk, counting them when asked.
void QuadQueue::DrawBand(const Chunk& chunk, int band, PreparedQuad& prepared, LookTally* looks) {
    const int rowFrom = band * bandRows_;
    const int rowTo = std::min(static_cast<int>(target_.height), rowFrom + bandRows_);
    for (uint16_t index : chunk.bands[static_cast<size_t>(band)]) {
        if (PrepareQuad(chunk.quads[index], static_cast<int>(target_.height), targetHasAlpha_, rowFrom, rowTo,
                        &prepared)) {
            if (looks) {
                prepared.tally = &looks[prepared.look];
                ++prepared.tally->quads;
            }
            DrawPreparedQuad(prepared, target_);
        } else if (looks && prepared.unchanged) {
            ++looks[prepared.look].quadsUnchanged;
        }
    }
}

int QuadQueue::BandRowsFor(int height, int drawingThreads) {
    const int bands = 2 * std::max(1, drawingThreads);
    const int rows = (height + bands - 1) / bands;
    return std::min(128, std::max(32, (rows + 7) / 8 * 8));
}

QuadQueue::QuadQueue(PixelStore& target, bool targetHasAlpha)
    : target_(target),
      targetHasAlpha_(targetHasAlpha),
      bandRows_(BandRowsFor(static_cast<int>(target.height), DrawingThreads())),
      bandCount_(std::max(1, static_cast<int>((target.height + bandRows_ - 1) / bandRows_))),
      bands_(static_cast<size_t>(bandCount_)) {
    // Room for the most bands a recording can ask for: its changes of the
    // bands then allocate nothing.
    bands_.reserve(static_cast<size_t>(std::max(bandCount_, static_cast<int>((target.height + 31) / 32))));
}

void QuadQueue::FollowRecording() {
    const int setting = recordSetting.load();
    if (setting == recordingFor_) return;
    const int rows = BandRowsFor(static_cast<int>(target_.height), setting > 0 ? setting : DrawingThreads());
    std::lock_guard<std::mutex> hold(lock_);
    recordingFor_ = setting;
    bandRows_ = rows;
    bandCount_ = std::max(1, static_cast<int>((target_.height + rows - 1) / rows));
    Band caughtUp;
    caughtUp.done = published_;
    bands_.assign(static_cast<size_t>(bandCount_), caughtUp);
}

void QuadQueue::DrawRecorded(Chunk* chunk) {
    PlatformDrawnChunk record = {};
    record.produceSeconds = SecondsSince(recordMark);
    record.bands = std::min(bandCount_, PlatformRecordBands);
    if (chunk) {
        PreparedQuad prepared;
        for (int b = 0; b < bandCount_; ++b) {
            const auto start = std::chrono::steady_clock::now();
            DrawBand(*chunk, b, prepared, nullptr);
            record.bandSeconds[std::min(b, PlatformRecordBands - 1)] += SecondsSince(start);
        }
    }
    // Giving the chunk back is the calling thread's own work, in the next
    // record.
    recordMark = std::chrono::steady_clock::now();
    if (chunk) Keep(chunk);
    recordedSinceFinish_ = chunk != nullptr;
    try {
        records.push_back(record);
    } catch (...) {
    }
}

QuadQueue::~QuadQueue() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    for (Chunk* chunk : chunks_) {
        ReleaseTextures(*chunk);
        delete chunk;
    }
    if (open_) {
        ReleaseTextures(*open_);
        delete open_;
    }
    for (Chunk* chunk : spare_) delete chunk;
}

QuadQueue::Chunk* QuadQueue::NewChunk() {
    Chunk* chunk = nullptr;
    if (!spare_.empty()) {
        chunk = spare_.back();
        spare_.pop_back();
    } else {
        chunk = new (std::nothrow) Chunk();
        if (!chunk) return nullptr;
    }
    try {
        chunk->quads.reserve(ChunkQuads);
        chunk->bands.resize(static_cast<size_t>(bandCount_));  // a recording may have cut other bands
    } catch (...) {
        delete chunk;
        return nullptr;
    }
    return chunk;
}

QueuedQuad* QuadQueue::Place() {
    if (!open_) {
        if (chunks_.empty()) FollowRecording();
        open_ = NewChunk();
        if (!open_) return nullptr;
    }
    try {
        open_->quads.emplace_back();  // within the room the chunk keeps
    } catch (...) {
        return nullptr;
    }
    return &open_->quads.back();
}

bool QuadQueue::Sort() {
    Chunk& chunk = *open_;
    const QueuedQuad& quad = chunk.quads.back();
    const uint16_t index = static_cast<uint16_t>(chunk.quads.size() - 1);
    try {
        // The bands whose rows the quad may touch: the rows from yMin up to
        // yMax, give or take the corners' snapping. NaN corners touch none.
        const float top = std::max(quad.yMin - 1.0f, 0.0f);
        const float bottom = std::min(quad.yMax + 1.0f, static_cast<float>(target_.height - 1));
        if (top <= bottom) {
            const int first = static_cast<int>(top) / bandRows_, last = static_cast<int>(bottom) / bandRows_;
            for (int band = first; band <= last; ++band) chunk.bands[static_cast<size_t>(band)].push_back(index);
        }
    } catch (...) {
        // The quad is not drawn: it leaves the chunk and the bands that took
        // it, and the caller keeps its texture reference.
        chunk.quads.pop_back();
        for (std::vector<uint16_t>& band : chunk.bands)
            if (!band.empty() && band.back() == index) band.pop_back();
        return false;
    }
    if (chunk.quads.size() >= ChunkQuads) Publish();
    return true;
}

void QuadQueue::Publish() {
    if (!open_) return;
    if (open_->quads.empty()) return;
    if (recordingFor_ > 0) {
        DrawRecorded(open_);
        open_ = nullptr;
        return;
    }
    try {
        std::lock_guard<std::mutex> hold(lock_);
        PlatformAllocationPoint();  // the list of published chunks may grow
        chunks_.push_back(open_);
        ++published_;
    } catch (...) {
        // No room to publish it: the chunk is drawn here and now, after
        // everything published before it.
        DrawAlone(open_);
        open_ = nullptr;
        return;
    }
    open_ = nullptr;
    StartHelpers();
    work_.notify_all();
    // Far ahead of the drawing: draw along until half of that is left.
    if (published_ - Completed() > MaxBacklog) {
        CallerTime time(callerDraw);
        while (published_ - Completed() > MaxBacklog / 2 && DrawSomeBand()) {}
    }
    Recycle();
}

void QuadQueue::Finish() {
    const bool chunkOpen = open_ && !open_->quads.empty();
    Publish();
    if (recordingFor_ > 0) {
        // The caller needs every pixel now: the last record says so, or a
        // record of no drawing does when no chunk was open.
        if (!chunkOpen) DrawRecorded(nullptr);
        if (!records.empty()) records.back().barrier = true;
        recordedSinceFinish_ = false;
        return;
    }
    {
        CallerTime time(callerDraw);
        while (DrawSomeBand()) {}
    }
    {
        CallerTime time(callerWait);
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return CompletedLocked() == published_; });
    }
    Recycle();
}

void QuadQueue::DrawAlone(Chunk* chunk) {
    while (DrawSomeBand()) {}
    {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return CompletedLocked() == published_; });
    }
    Recycle();
    PreparedQuad prepared;
    LookTally looks[TallyLooks];
    const bool count = counting.load(std::memory_order_relaxed);
    {
        CallerTime time(callerDraw);
        for (int b = 0; b < bandCount_; ++b) DrawBand(*chunk, b, prepared, count ? looks : nullptr);
    }
    if (count) AddCounts(looks);
    Keep(chunk);
}

void QuadQueue::Keep(Chunk* chunk) {
    ReleaseTextures(*chunk);
    try {
        spare_.push_back(chunk);
    } catch (...) {
        delete chunk;
    }
}

bool QuadQueue::Empty() const { return !open_ && chunks_.empty() && !recordedSinceFinish_; }

void QuadQueue::StartHelpers() {
    if (helpersStarted_) return;
    helpersStarted_ = true;
    const int helpers = DrawingThreads() - 1;
    for (int i = 0; i < helpers; ++i) {
        try {
            threads_.emplace_back([this] { Run(); });
        } catch (...) {
            break;  // the calling thread draws alone, or with fewer helpers
        }
    }
}

void QuadQueue::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [this] { return stopping_ || HasWorkLocked(); });
            if (stopping_) return;
        }
        while (DrawSomeBand()) {}
    }
}

bool QuadQueue::HasWorkLocked() const {
    for (const Band& band : bands_)
        if (!band.busy && band.done < published_) return true;
    return false;
}

long QuadQueue::CompletedLocked() const {
    long completed = published_;
    for (const Band& band : bands_) completed = std::min(completed, band.done);
    return completed;
}

long QuadQueue::Completed() {
    std::lock_guard<std::mutex> hold(lock_);
    return CompletedLocked();
}

bool QuadQueue::DrawSomeBand() {
    int chosen = -1;
    long from = 0, to = 0;
    // A band takes at most this many chunks at a time, so that the list
    // needs no memory of its own.
    constexpr long Batch = 64;
    Chunk* work[Batch];
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The free band furthest behind.
        for (int b = 0; b < bandCount_; ++b) {
            const Band& band = bands_[static_cast<size_t>(b)];
            if (band.busy || band.done >= published_) continue;
            if (chosen < 0 || band.done < bands_[static_cast<size_t>(chosen)].done) chosen = b;
        }
        if (chosen < 0) return false;
        Band& band = bands_[static_cast<size_t>(chosen)];
        band.busy = true;
        from = band.done;
        to = std::min(published_, from + Batch);
        for (long c = from; c < to; ++c) work[c - from] = chunks_[static_cast<size_t>(c - base_)];
    }
    PreparedQuad prepared;
    LookTally looks[TallyLooks];
    const bool count = counting.load(std::memory_order_relaxed);
    for (long c = 0; c < to - from; ++c) DrawBand(*work[c], chosen, prepared, count ? looks : nullptr);
    if (count) AddCounts(looks);
    {
        std::lock_guard<std::mutex> hold(lock_);
        Band& band = bands_[static_cast<size_t>(chosen)];
        band.done = to;
        band.busy = false;
    }
    idle_.notify_all();
    return true;
}

void QuadQueue::Recycle() {
    // One chunk at a time, so that nothing is allocated on the way.
    for (;;) {
        Chunk* chunk = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (base_ >= CompletedLocked()) return;
            chunk = chunks_.front();
            chunks_.pop_front();
            ++base_;
        }
        Keep(chunk);
    }
}

void QuadQueue::ReleaseTextures(Chunk& chunk) {
    for (const QueuedQuad& quad : chunk.quads)
        if (quad.texture) quad.texture->Release();
    chunk.quads.clear();
    for (std::vector<uint16_t>& band : chunk.bands) band.clear();
}

}  // namespace d3d9

void PlatformDrawThreads(int helpers) { d3d9::helperSetting.store(helpers); }

void PlatformRasterCounting(bool on) {
    if (on) {
        std::lock_guard<std::mutex> hold(d3d9::countLock);
        for (d3d9::LookTally& look : d3d9::countedLooks) look = d3d9::LookTally();
        d3d9::callerDraw = d3d9::callerWait = 0;
    }
    d3d9::counting.store(on);
}

void PlatformRasterRecord(int drawingThreads) {
    d3d9::recordMark = std::chrono::steady_clock::now();
    d3d9::recordSetting.store(std::max(0, drawingThreads));
}

size_t PlatformRasterRecordTake(PlatformDrawnChunk* to, size_t max) {
    const size_t count = std::min(max, d3d9::records.size());
    std::copy(d3d9::records.begin(), d3d9::records.begin() + static_cast<long>(count), to);
    d3d9::records.clear();
    return count;
}

PlatformRasterCounts PlatformRasterCountsRead() {
    std::lock_guard<std::mutex> hold(d3d9::countLock);
    PlatformRasterCounts counts = {};
    for (int k = 0; k < d3d9::TallyLooks; ++k) {
        const d3d9::LookTally& look = d3d9::countedLooks[k];
        counts.looks[k] = {look.quads, look.quadsUnchanged, look.rows, look.pixels, look.skipped, look.laneSlots};
    }
    counts.callerDrawSeconds = d3d9::callerDraw;
    counts.callerWaitSeconds = d3d9::callerWait;
    return counts;
}
