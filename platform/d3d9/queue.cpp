// The device's queue of quads and the threads that draw it. The calling
// thread adds quads and goes on; the quads are cut into chunks, each chunk's
// quads sorted into bands of rows as they arrive. Helper threads draw a band
// of a chunk once the chunk is full, every band strictly in chunk order
// (BandSchedule), so every pixel is drawn by one thread in queue order and
// the picture is the same as with one thread. The threads meet only when the
// caller needs the pixels (Finish) or runs too far ahead of the drawing.
#include "queue.h"

#include <algorithm>
#include <chrono>

#include "loops.h"
#include "observer.h"
#include "kernel32/faults.h"
#include "page/protocol.h"
#include "testing.h"

namespace d3d9 {
namespace {

std::atomic<int> helperSetting{-1};  // PlatformDrawThreads; negative: by the cores

// The threads that draw: the helpers and the calling thread.
int DrawingThreads() {
    const int setting = helperSetting.load();
    return setting >= 0 ? setting + 1
                        : std::min(page::DrawingThreadsMax,
                                   static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

// Asks for every cache line of a queued quad.
inline void Prefetch(const QueuedQuad* quad) {
    const char* bytes = reinterpret_cast<const char*>(quad);
    for (size_t at = 0; at < sizeof(QueuedQuad); at += 64) __builtin_prefetch(bytes + at);
    __builtin_prefetch(bytes + sizeof(QueuedQuad) - 1);
}

// How many quads of a band ahead of the one drawn are fetched.
constexpr size_t QuadsAhead = 4;

// A set-up kept for quads that span more than one band.
constexpr uint16_t NoSharedSetup = 0xffff;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the calling thread's drawing or waiting for a counting observer.
class CallerTime {
public:
    CallerTime(RasterObserver* observer, CallerActivity activity)
        : observer_(observer && observer->Counts() ? observer : nullptr), activity_(activity) {
        if (observer_) start_ = std::chrono::steady_clock::now();
    }
    ~CallerTime() {
        if (observer_) observer_->CallerTime(activity_, SecondsSince(start_));
    }
    CallerTime(const CallerTime&) = delete;
    CallerTime& operator=(const CallerTime&) = delete;

private:
    RasterObserver* observer_;
    CallerActivity activity_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

const QuadSetup& QuadQueue::SetupOf(Chunk& chunk, const QueuedQuad& quad, QuadSetup* local, SetupResult* result) {
    const int height = static_cast<int>(target_.height);
    if (quad.sharedSetup == NoSharedSetup) {
        *result = MakeQuadSetup(quad, height, targetHasAlpha_, local);
        return *local;
    }
    std::atomic<uint8_t>& ready = chunk.shared.states[quad.sharedSetup];
    unsigned char* slot = chunk.shared.slots[quad.sharedSetup].bytes;
    uint8_t state = ready.load(std::memory_order_acquire);
    if (state == SharedSetups::Empty &&
        ready.compare_exchange_strong(state, SharedSetups::Making, std::memory_order_acquire)) {
        QuadSetup* made = new (slot) QuadSetup;
        made->result = MakeQuadSetup(quad, height, targetHasAlpha_, made);
        ready.store(SharedSetups::Ready, std::memory_order_release);
        state = SharedSetups::Ready;
    }
    if (state == SharedSetups::Ready) {
        const QuadSetup& shared = *std::launder(reinterpret_cast<const QuadSetup*>(slot));
        *result = shared.result;
        return shared;
    }
    // Another thread is making it right now: making it again is quicker
    // than waiting.
    *result = MakeQuadSetup(quad, height, targetHasAlpha_, local);
    return *local;
}

template <bool Counting>
void QuadQueue::DrawBand(Chunk& chunk, int band, DrawCounts* counts) {
    const int rowFrom = band * bandRows_;
    const int rowTo = std::min(static_cast<int>(target_.height), rowFrom + bandRows_);
    const int width = static_cast<int>(target_.width);
    QuadSetup local;
    PreparedQuad prepared;
    const std::vector<uint16_t>& indices = chunk.bands[static_cast<size_t>(band)];
    for (size_t i = 0; i < indices.size(); ++i) {
        // The quads were written by the calling thread some chunks ago: the
        // ones a few places on are fetched while this one is drawn.
        if (i + QuadsAhead < indices.size()) Prefetch(&chunk.quads[indices[i + QuadsAhead]]);
        const uint16_t index = indices[i];
        SetupResult result;
        const QuadSetup& setup = SetupOf(chunk, chunk.quads[index], &local, &result);
        if (result == SetupResult::NoRows) continue;
        if (result == SetupResult::LeftOut) {
            if (Counting && std::max(setup.top, rowFrom) < std::min(setup.bottom, rowTo)) counts->LeftOut(setup.look);
            continue;
        }
        if (!ClipToBand(setup, rowFrom, rowTo, &prepared)) continue;
        if (Counting) counts->Drawn(prepared, width);
        setup.loop->Draw(prepared, target_);
    }
}

void QuadQueue::DrawBandOf(Chunk& chunk, int band, DrawCounts* counts) {
    if (counts) DrawBand<true>(chunk, band, counts);
    else DrawBand<false>(chunk, band, nullptr);
}

QuadQueue::QuadQueue(PixelStore& target, bool targetHasAlpha)
    : target_(target),
      targetHasAlpha_(targetHasAlpha),
      bandRows_(BandSchedule::BandRowsFor(static_cast<int>(target.height), DrawingThreads())),
      // Room for the most bands a recording can ask for: its changes of the
      // bands then allocate nothing.
      schedule_(std::max(1, static_cast<int>((target.height + bandRows_ - 1) / bandRows_)),
                static_cast<int>((target.height + 31) / 32)) {}

void QuadQueue::FollowRecording() {
    RasterObserver* observer = Observer();
    const int setting = observer ? observer->RecordsFor() : 0;
    if (setting == recordingFor_) return;
    const int rows = BandSchedule::BandRowsFor(static_cast<int>(target_.height), setting > 0 ? setting : DrawingThreads());
    std::lock_guard<std::mutex> hold(lock_);
    recordingFor_ = setting;
    bandRows_ = rows;
    schedule_.Recut(std::max(1, static_cast<int>((target_.height + rows - 1) / rows)));
}

void QuadQueue::DrawRecorded(Chunk* chunk, RasterObserver& observer) {
    observer.StartRecord();
    ChunkRecord record = {};
    record.bands = std::min(schedule_.Bands(), RecordBands);
    if (chunk) {
        for (int b = 0; b < schedule_.Bands(); ++b) {
            const auto start = std::chrono::steady_clock::now();
            DrawBand<false>(*chunk, b, nullptr);
            record.bandSeconds[std::min(b, RecordBands - 1)] += SecondsSince(start);
        }
    }
    observer.Recorded(record);
    if (chunk) Keep(chunk);
    recordedSinceFinish_ = chunk != nullptr;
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
        chunk->bands.resize(static_cast<size_t>(schedule_.Bands()));  // a recording may have cut other bands
        if (!chunk->shared.states) {
            chunk->shared.slots.reset(new SharedSetups::Slot[ChunkQuads]);
            chunk->shared.states.reset(new std::atomic<uint8_t>[ChunkQuads]());
        }
    } catch (const std::bad_alloc&) {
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
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &open_->quads.back();
}

bool QuadQueue::Sort() {
    Chunk& chunk = *open_;
    QueuedQuad& quad = chunk.quads.back();
    const uint16_t index = static_cast<uint16_t>(chunk.quads.size() - 1);
    quad.sharedSetup = NoSharedSetup;
    try {
        // The bands whose rows the quad may touch: the rows from yMin up to
        // yMax, give or take the corners' snapping. NaN corners touch none.
        const float top = std::max(quad.yMin - 1.0f, 0.0f);
        const float bottom = std::min(quad.yMax + 1.0f, static_cast<float>(target_.height - 1));
        if (top <= bottom) {
            const int first = static_cast<int>(top) / bandRows_, last = static_cast<int>(bottom) / bandRows_;
            for (int band = first; band <= last; ++band) chunk.bands[static_cast<size_t>(band)].push_back(index);
            if (first != last) quad.sharedSetup = chunk.shared.count++;
        }
    } catch (const std::bad_alloc&) {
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
    RasterObserver* observer = Observer();
    if (recordingFor_ > 0 && observer) {
        DrawRecorded(open_, *observer);
        open_ = nullptr;
        return;
    }
    try {
        std::lock_guard<std::mutex> hold(lock_);
        PlatformAllocationPoint();  // the list of published chunks may grow
        chunks_.push_back(open_);
        schedule_.Publish();
    } catch (const std::bad_alloc&) {
        // No room to publish it: the chunk is drawn here and now, after
        // everything published before it.
        DrawAlone(open_);
        open_ = nullptr;
        return;
    }
    open_ = nullptr;
    StartHelpers();
    work_.notify_all();
    // Far ahead of the drawing: draw along while the schedule says so.
    bool drawAlong;
    {
        std::lock_guard<std::mutex> hold(lock_);
        drawAlong = schedule_.StartsDrawingAlong();
    }
    if (drawAlong) {
        CallerTime time(observer, CallerActivity::Drawing);
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (!schedule_.GoesOnDrawingAlong()) break;
            }
            if (!DrawSomeBand()) break;
        }
    }
    Recycle();
}

void QuadQueue::Finish() {
    const bool chunkOpen = open_ && !open_->quads.empty();
    Publish();
    RasterObserver* observer = Observer();
    if (recordingFor_ > 0 && observer) {
        // The caller needs every pixel now: the last record says so, or a
        // record of no drawing does when no chunk was open.
        if (!chunkOpen) DrawRecorded(nullptr, *observer);
        observer->MarkBarrier();
        recordedSinceFinish_ = false;
        return;
    }
    {
        CallerTime time(observer, CallerActivity::Drawing);
        while (DrawSomeBand()) {}
    }
    {
        CallerTime time(observer, CallerActivity::Waiting);
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return schedule_.Completed() == schedule_.Published(); });
    }
    Recycle();
}

void QuadQueue::DrawAlone(Chunk* chunk) {
    while (DrawSomeBand()) {}
    {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return schedule_.Completed() == schedule_.Published(); });
    }
    Recycle();
    RasterObserver* observer = Observer();
    const bool counting = observer && observer->Counts();
    DrawCounts counts;
    {
        CallerTime time(observer, CallerActivity::Drawing);
        for (int b = 0; b < schedule_.Bands(); ++b) DrawBandOf(*chunk, b, counting ? &counts : nullptr);
    }
    if (counting) observer->Counted(counts);
    Keep(chunk);
}

void QuadQueue::Keep(Chunk* chunk) {
    ReleaseTextures(*chunk);
    try {
        spare_.push_back(chunk);
    } catch (const std::bad_alloc&) {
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
        } catch (const std::exception&) {
            break;  // the calling thread draws alone, or with fewer helpers
        }
    }
}

void QuadQueue::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [this] { return stopping_ || schedule_.HasWork(); });
            if (stopping_) return;
        }
        while (DrawSomeBand()) {}
    }
}

long QuadQueue::Completed() {
    std::lock_guard<std::mutex> hold(lock_);
    return schedule_.Completed();
}

bool QuadQueue::DrawSomeBand() {
    BandSchedule::Turn turn;
    // The band's chunks, listed here so that the list needs no memory of its
    // own.
    Chunk* work[BandSchedule::Batch];
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!schedule_.Take(&turn)) return false;
        for (long c = turn.from; c < turn.to; ++c) work[c - turn.from] = chunks_[static_cast<size_t>(c - base_)];
    }
    RasterObserver* observer = Observer();
    if (observer && observer->Counts()) {
        DrawCounts counts;
        for (long c = 0; c < turn.to - turn.from; ++c) DrawBandOf(*work[c], turn.band, &counts);
        observer->Counted(counts);
    } else {
        for (long c = 0; c < turn.to - turn.from; ++c) DrawBandOf(*work[c], turn.band, nullptr);
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        schedule_.Done(turn);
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
            if (base_ >= schedule_.Completed()) return;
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
    // Every band has drawn the chunk: its set-ups are free for the next use.
    for (uint16_t i = 0; i < chunk.shared.count; ++i)
        chunk.shared.states[i].store(SharedSetups::Empty, std::memory_order_relaxed);
    chunk.shared.count = 0;
}

}  // namespace d3d9

void PlatformDrawThreads(int helpers) { d3d9::helperSetting.store(helpers); }
