// The replay of recorded drawing work through the queue's rules (replay.h),
// as a simulation of events in time: each thread is busy until a moment,
// and the earliest moment is handled next.
#include "replay.h"

#include <algorithm>
#include <limits>

namespace replay {
namespace {

constexpr long Batch = 64;
constexpr long MaxBacklog = 32;

struct Band {
    long done = 0;  // chunks drawn in this band
    bool busy = false;
};

struct Worker {
    bool busy = false;
    double start = 0, until = 0;
    int band = -1;  // the band being drawn; -1 for the caller making a chunk
    long to = 0;    // the band is drawn up to this chunk when done
};

class Model {
public:
    Model(const std::vector<PlatformDrawnChunk>& chunks, int threads)
        : chunks_(chunks), workers_(static_cast<size_t>(std::max(1, threads))) {
        const int bandCount = chunks.empty() ? 1 : std::max(1, chunks.front().bands);
        bands_.resize(static_cast<size_t>(bandCount));
    }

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
            if (worker.band >= 0) {
                Band& band = bands_[static_cast<size_t>(worker.band)];
                band.done = worker.to;
                band.busy = false;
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

    long Completed() const {
        long completed = published_;
        for (const Band& band : bands_) completed = std::min(completed, band.done);
        return completed;
    }

    // The free band furthest behind with work, or -1.
    int FreeBand() const {
        int chosen = -1;
        for (size_t b = 0; b < bands_.size(); ++b) {
            const Band& band = bands_[b];
            if (band.busy || band.done >= published_) continue;
            if (chosen < 0 || band.done < bands_[static_cast<size_t>(chosen)].done) chosen = static_cast<int>(b);
        }
        return chosen;
    }

    void TakeBand(size_t w, int b, double now) {
        Band& band = bands_[static_cast<size_t>(b)];
        band.busy = true;
        const long to = std::min(published_, band.done + Batch);
        double cost = 0;
        for (long c = band.done; c < to; ++c) cost += chunks_[static_cast<size_t>(c)].bandSeconds[b];
        Worker& worker = workers_[w];
        worker.busy = true;
        worker.band = b;
        worker.to = to;
        worker.start = now;
        worker.until = now + cost;
    }

    void StartMaking(double now) {
        caller_ = Making;
        if (next_ >= end_) return;
        Worker& caller = workers_[0];
        caller.busy = true;
        caller.band = -1;
        caller.start = now;
        caller.until = now + chunks_[static_cast<size_t>(next_)].produceSeconds;
    }

    void Publish(double now) {
        const PlatformDrawnChunk& chunk = chunks_[static_cast<size_t>(next_)];
        ++next_;
        // A record of no drawing only marks the barrier.
        bool drawn = false;
        for (int b = 0; b < chunk.bands; ++b) drawn = drawn || chunk.bandSeconds[b] > 0;
        if (drawn) ++published_;
        if (chunk.barrier) caller_ = AtBarrier;
        else if (published_ - Completed() > MaxBacklog) caller_ = DrawingAlong;
        else StartMaking(now);
    }

    void Dispatch(double now) {
        // The caller first: it goes on where the real one checks.
        if (!workers_[0].busy) {
            if (caller_ == DrawingAlong) {
                const int b = published_ - Completed() > MaxBacklog / 2 ? FreeBand() : -1;
                if (b >= 0) TakeBand(0, b, now);
                else StartMaking(now);
            } else if (caller_ == AtBarrier) {
                const int b = FreeBand();
                if (b >= 0) TakeBand(0, b, now);
                else {
                    caller_ = Waiting;
                    waitFrom_ = now;
                }
            }
            if (caller_ == Waiting && Completed() == published_) {
                wait_ += now - waitFrom_;
                ++frames_;
                lastBarrier_ = now;
                StartMaking(now);
            }
        }
        for (size_t w = 1; w < workers_.size(); ++w) {
            if (workers_[w].busy) continue;
            const int b = FreeBand();
            if (b < 0) break;
            TakeBand(w, b, now);
        }
    }

    const std::vector<PlatformDrawnChunk>& chunks_;
    std::vector<Worker> workers_;
    std::vector<Band> bands_;
    long end_ = 0, next_ = 0, published_ = 0, frames_ = 0;
    CallerState caller_ = Making;
    double waitFrom_ = 0, lastBarrier_ = 0, produce_ = 0, callerDraw_ = 0, wait_ = 0;
};

}  // namespace

Result Run(const std::vector<PlatformDrawnChunk>& chunks, int threads) { return Model(chunks, threads).Run(); }

}  // namespace replay
