// The replay of recorded drawing work through the queue's own rules
// (d3d9::BandSchedule, replay.h), as a simulation of events in time: each
// thread is busy until a moment, and the earliest moment is handled next.
#include "replay.h"

#include <algorithm>
#include <limits>

#include "d3d9/schedule.h"

namespace replay {
namespace {

using d3d9::BandSchedule;

struct Worker {
    bool busy = false;
    double start = 0, until = 0;
    bool drawing = false;  // a band's turn, else the caller making a chunk
    BandSchedule::Turn turn{};
};

class Model {
public:
    Model(const std::vector<PlatformDrawnChunk>& chunks, int threads)
        : chunks_(chunks),
          workers_(static_cast<size_t>(std::max(1, threads))),
          schedule_(chunks.empty() ? 1 : std::max(1, chunks.front().bands)) {}

    Result Run() {
        // The chunks up to the last barrier.
        long end = static_cast<long>(chunks_.size());
        while (end > 0 && !chunks_[static_cast<size_t>(end - 1)].barrier) --end;
        end_ = end;
        Result result;
        if (end_ == 0) return result;
        StartMaking(0.0);
        while (next_ < end_ || caller_ != Making) {
            // The earliest busy thread finishes.
            size_t first = workers_.size();
            for (size_t w = 0; w < workers_.size(); ++w)
                if (workers_[w].busy && (first == workers_.size() || workers_[w].until < workers_[first].until))
                    first = w;
            if (first == workers_.size()) break;  // nothing can move: a fault of the model
            Worker& worker = workers_[first];
            const double now = worker.until;
            worker.busy = false;
            if (worker.drawing) {
                schedule_.Done(worker.turn);
                if (first == 0) callerDraw_ += now - worker.start;
            } else {
                produce_ += now - worker.start;
                Publish(now);
            }
            Dispatch(now);
            if (caller_ == Making && next_ >= end_ && !workers_[0].busy) break;
        }
        result.frames = frames_;
        if (frames_ > 0) {
            const double count = static_cast<double>(frames_);
            result.frameSeconds = lastBarrier_ / count;
            result.produceSeconds = produce_ / count;
            result.drawSeconds = callerDraw_ / count;
            result.waitSeconds = wait_ / count;
            double work = 0;
            for (long c = 0; c < end_; ++c) {
                const PlatformDrawnChunk& chunk = chunks_[static_cast<size_t>(c)];
                for (int b = 0; b < chunk.bands; ++b) work += chunk.bandSeconds[b];
            }
            result.workSeconds = work / count;
        }
        return result;
    }

private:
    enum CallerState { Making, DrawingAlong, AtBarrier, Waiting };

    // Has worker w take the free band furthest behind; false when none.
    bool TakeBand(size_t w, double now) {
        Worker& worker = workers_[w];
        if (!schedule_.Take(&worker.turn)) return false;
        double cost = 0;
        for (long c = worker.turn.from; c < worker.turn.to; ++c)
            cost += chunks_[static_cast<size_t>(c)].bandSeconds[worker.turn.band];
        worker.busy = true;
        worker.drawing = true;
        worker.start = now;
        worker.until = now + cost;
        return true;
    }

    void StartMaking(double now) {
        caller_ = Making;
        if (next_ >= end_) return;
        Worker& caller = workers_[0];
        caller.busy = true;
        caller.drawing = false;
        caller.start = now;
        caller.until = now + chunks_[static_cast<size_t>(next_)].produceSeconds;
    }

    void Publish(double now) {
        const PlatformDrawnChunk& chunk = chunks_[static_cast<size_t>(next_)];
        ++next_;
        // A record of no drawing only marks the barrier.
        bool drawn = false;
        for (int b = 0; b < chunk.bands; ++b) drawn = drawn || chunk.bandSeconds[b] > 0;
        if (drawn) schedule_.Publish();
        if (chunk.barrier) caller_ = AtBarrier;
        else if (schedule_.StartsDrawingAlong()) caller_ = DrawingAlong;
        else StartMaking(now);
    }

    void Dispatch(double now) {
        // The caller first: it goes on where the real one checks.
        if (!workers_[0].busy) {
            if (caller_ == DrawingAlong) {
                if (!schedule_.GoesOnDrawingAlong() || !TakeBand(0, now)) StartMaking(now);
            } else if (caller_ == AtBarrier) {
                if (!TakeBand(0, now)) {
                    caller_ = Waiting;
                    waitFrom_ = now;
                }
            }
            if (caller_ == Waiting && schedule_.Completed() == schedule_.Published()) {
                wait_ += now - waitFrom_;
                ++frames_;
                lastBarrier_ = now;
                StartMaking(now);
            }
        }
        for (size_t w = 1; w < workers_.size(); ++w) {
            if (workers_[w].busy) continue;
            if (!TakeBand(w, now)) break;
        }
    }

    const std::vector<PlatformDrawnChunk>& chunks_;
    std::vector<Worker> workers_;
    BandSchedule schedule_;
    long end_ = 0, next_ = 0, frames_ = 0;
    CallerState caller_ = Making;
    double waitFrom_ = 0, lastBarrier_ = 0, produce_ = 0, callerDraw_ = 0, wait_ = 0;
};

}  // namespace

Result Run(const std::vector<PlatformDrawnChunk>& chunks, int threads) { return Model(chunks, threads).Run(); }

}  // namespace replay
