// The rules by which the drawing threads share a queue's bands (schedule.h).
#include "d3d9/schedule.h"

#include <algorithm>

namespace d3d9 {

// Shares published work among drawing threads by bands of rows: Take hands a thread the idle band
// that lags furthest behind, marked busy, with up to Batch items from its count done, and Done
// records the turn's end and frees the band. Completed is the count every band has finished.
// BandRowsFor aims at two bands per thread, rounded up to 8 rows and kept within 32 and MaxRows:
// 600 rows, 4 threads gives 8 bands of 75, so 80.
int BandSchedule::BandRowsFor(int height, int drawingThreads) {
    const int bands = 2 * std::max(1, drawingThreads);
    const int rows = (height + bands - 1) / bands;
    return std::min(MaxRows, std::max(32, (rows + 7) / 8 * 8));
}

BandSchedule::BandSchedule(int bands, int most) {
    // Reserving room for `most` bands lets a later Recut assign up to that many without
    // reallocating.
    bands_.reserve(static_cast<size_t>(std::max(bands, most)));
    bands_.resize(static_cast<size_t>(std::max(1, bands)));
}

void BandSchedule::Recut(int bands) {
    Band caughtUp;
    // Recut bands start caught up with everything published so far.
    caughtUp.done = published_;
    bands_.assign(static_cast<size_t>(std::max(1, bands)), caughtUp);
}

long BandSchedule::Completed() const {
    long completed = published_;
    for (const Band& band : bands_) completed = std::min(completed, band.done);
    return completed;
}

bool BandSchedule::HasWork() const {
    for (const Band& band : bands_)
        if (!band.busy && band.done < published_) return true;
    return false;
}

bool BandSchedule::Take(Turn* turn) {
    int chosen = -1;
    for (size_t b = 0; b < bands_.size(); ++b) {
        const Band& band = bands_[b];
        if (band.busy || band.done >= published_) continue;
        // Strict less-than keeps the lowest index among bands that lag equally.
        if (chosen < 0 || band.done < bands_[static_cast<size_t>(chosen)].done) chosen = static_cast<int>(b);
    }
    if (chosen < 0) return false;
    Band& band = bands_[static_cast<size_t>(chosen)];
    band.busy = true;
    turn->band = chosen;
    turn->from = band.done;
    turn->to = std::min(published_, band.done + Batch);
    return true;
}

void BandSchedule::Done(const Turn& turn) {
    Band& band = bands_[static_cast<size_t>(turn.band)];
    band.done = turn.to;
    band.busy = false;
}

}  // namespace d3d9
