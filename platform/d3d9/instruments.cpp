// The device's instruments behind the observer seam (observer.h), as the
// test controls turn them on: counting what the drawing does, and recording
// its work for the replay model.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "loops.h"
#include "observer.h"
#include "testing.h"

namespace d3d9 {

namespace {

// The observer that the drawing reads; null while no instrument is on. SetObserver stores it with
// release and Observer loads it with acquire, so a thread that sees the pointer also sees what was
// written before it was stored.
std::atomic<RasterObserver*> present{nullptr};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both instruments in one observer, present while either is on.
class Instruments final : public RasterObserver {
public:
    bool Counts() const override { return counting_.load(std::memory_order_relaxed); }

    void Counted(const DrawCounts& counts) override {
        std::lock_guard<std::mutex> hold(lock_);
        counted_.Add(counts);
    }

    void CallerTime(CallerActivity activity, double seconds) override {
        std::lock_guard<std::mutex> hold(lock_);
        (activity == CallerActivity::Drawing ? callerDraw_ : callerWait_) += seconds;
    }

    int RecordsFor() const override { return recordsFor_.load(std::memory_order_relaxed); }

    // The time since the clock was last restarted becomes the making time of the next record that
    // Recorded takes in.
    void StartRecord() override { making_ = SecondsSince(mark_); }

    // The making time is zeroed once used, so a record with no StartRecord before it shows 0, and
    // the clock restarts here.
    void Recorded(const ChunkRecord& drawn) override {
        ChunkRecord record = drawn;
        record.makeSeconds = making_;
        making_ = 0;
        // Giving the chunk back is the calling thread's own work, in the next
        // record.
        mark_ = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> hold(lock_);
        // push_back may throw std::bad_alloc when memory runs out.
        try {
            records_.push_back(record);
        } catch (const std::bad_alloc&) {
            // The record is lost; the drawing is not.
        }
    }

    // Flags the latest record as a barrier; false when there are no records, for instance right
    // after Take has emptied them.
    bool MarkBarrier() override {
        std::lock_guard<std::mutex> hold(lock_);
        if (records_.empty()) return false;
        records_.back().barrier = true;
        return true;
    }

    // Turning counting on clears the totals first, so a later Read covers only the time since
    // then. Turning it off keeps them for Read. Either way, Update then installs or removes the
    // observer.
    void SetCounting(bool on) {
        if (on) {
            std::lock_guard<std::mutex> hold(lock_);
            counted_ = DrawCounts();
            callerDraw_ = callerWait_ = 0;
        }
        counting_.store(on);
        Update();
    }

    void SetRecording(int drawingThreads) {
        mark_ = std::chrono::steady_clock::now();
        making_ = 0;
        // A negative thread count is taken as 0, which turns recording off.
        recordsFor_.store(std::max(0, drawingThreads));
        Update();
    }

    PlatformRasterCounts Read() {
        std::lock_guard<std::mutex> hold(lock_);
        PlatformRasterCounts counts = {};
        for (int k = 0; k < TallyLooks; ++k) {
            const LookTally& look = counted_.looks[k];
            counts.looks[k] = {look.quads, look.quadsUnchanged, look.rows, look.pixels, look.skipped, look.laneSlots};
        }
        // Copies only the loops that both this build and the reader's array hold.
        for (int r = 0; r < std::min(LoopCount(), PlatformRasterLoopsMax); ++r) counts.loopQuads[r] = counted_.loopQuads[r];
        counts.generalQuads = counted_.generalQuads;
        counts.callerDrawSeconds = callerDraw_;
        counts.callerWaitSeconds = callerWait_;
        return counts;
    }

    // Copies up to `max` of the oldest records and then clears all of them, so any beyond `max`
    // are dropped. For example, with 10 records and `max` 4, the first 4 are returned and the
    // other 6 are lost. Each record's bands are cut to PlatformRecordBands.
    size_t Take(PlatformDrawnChunk* to, size_t max) {
        std::lock_guard<std::mutex> hold(lock_);
        const size_t count = std::min(max, records_.size());
        for (size_t i = 0; i < count; ++i) {
            const ChunkRecord& record = records_[i];
            PlatformDrawnChunk& chunk = to[i];
            chunk = {};
            chunk.produceSeconds = record.makeSeconds;
            chunk.barrier = record.barrier;
            chunk.bands = std::min(record.bands, PlatformRecordBands);
            for (int b = 0; b < chunk.bands; ++b) chunk.bandSeconds[b] = record.bandSeconds[b];
        }
        records_.clear();
        return count;
    }

private:
    // The observer is present while counting is on or recording has a thread count above 0.
    void Update() { SetObserver(Counts() || RecordsFor() > 0 ? this : nullptr); }

    std::atomic<bool> counting_{false};
    std::atomic<int> recordsFor_{0};
    std::mutex lock_;
    DrawCounts counted_;
    double callerDraw_ = 0, callerWait_ = 0;
    // The recording is the calling thread's alone: its clock and its records.
    std::chrono::steady_clock::time_point mark_;
    double making_ = 0;
    std::vector<ChunkRecord> records_;
};

Instruments& TheInstruments() {
    static Instruments* instruments = new Instruments();  // lives as long as the process
    return *instruments;
}

}  // namespace

RasterObserver* Observer() { return present.load(std::memory_order_acquire); }

void SetObserver(RasterObserver* observer) { present.store(observer, std::memory_order_release); }

// Tallies one quad under its look. Its loop is found by its pointer's offset from LoopRow(0), and
// offsets outside the counted loops are not tallied. The walk then counts rows, pixels, skipped
// pixels and lane slots.
void DrawCounts::Drawn(const PreparedQuad& drawn, int width) {
    const QuadSetup& q = *drawn.setup;
    LookTally& tally = looks[q.look];
    ++tally.quads;
    if (q.loop == &GeneralLoop) {
        ++generalQuads;
    } else {
        const int row = static_cast<int>(q.loop - &LoopRow(0));
        if (row >= 0 && row < CountedLoops) ++loopQuads[row];
    }
    const int lanes = q.loop->lanes;
    const bool paired = q.loop->pairedEnds;
    PreparedQuad walk = drawn;  // the walk moves the band's edges
    WalkEdges(walk, [&](int j, int64_t left, int64_t right, uint32_t, uint32_t) {
        // Each row's span is clamped to [0, width), and an empty span counts nothing.
        int from = static_cast<int>(std::max<int64_t>(0, left));
        int to = static_cast<int>(std::min<int64_t>(width, right));
        if (from >= to) return;
        const int wide = to - from;
        // A row that the clip removes entirely is counted as skipped, pixel by pixel.
        if (q.clip.on && !q.clip.Narrow(j, &from, &to)) {
            tally.skipped += static_cast<uint64_t>(wide);
            return;
        }
        const int n = to - from;
        tally.skipped += static_cast<uint64_t>(wide - n);
        ++tally.rows;
        tally.pixels += static_cast<uint64_t>(n);
        // A row's end of half the lanes or fewer shares a step with another
        // row's where the loop pairs them.
        const int whole = n / lanes * lanes, end = n - whole;
        const int endLanes = end == 0 ? 0 : paired && 2 * end <= lanes ? lanes / 2 : lanes;
        tally.laneSlots += static_cast<uint64_t>(whole + endLanes);
    });
}

void DrawCounts::Add(const DrawCounts& other) {
    for (int k = 0; k < TallyLooks; ++k) {
        LookTally& to = looks[k];
        const LookTally& from = other.looks[k];
        to.quads += from.quads;
        to.quadsUnchanged += from.quadsUnchanged;
        to.rows += from.rows;
        to.pixels += from.pixels;
        to.skipped += from.skipped;
        to.laneSlots += from.laneSlots;
    }
    for (int r = 0; r < CountedLoops; ++r) loopQuads[r] += other.loopQuads[r];
    generalQuads += other.generalQuads;
}

}  // namespace d3d9

// The four entry points forward to the one Instruments object.
void PlatformRasterCounting(bool on) { d3d9::TheInstruments().SetCounting(on); }

PlatformRasterCounts PlatformRasterCountsRead() { return d3d9::TheInstruments().Read(); }

void PlatformRasterRecord(int drawingThreads) { d3d9::TheInstruments().SetRecording(drawingThreads); }

size_t PlatformRasterRecordTake(PlatformDrawnChunk* to, size_t max) { return d3d9::TheInstruments().Take(to, max); }
