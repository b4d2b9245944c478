// How the drawing threads share a queue's bands (queue.cpp): in one class,
// so that the replay model of more cores (bench/replay.cpp) runs the same
// rules. A chunk of quads is published when full; every band draws the
// chunks strictly in order. The class keeps no lock: the queue holds its
// own around every call, and the model runs on one thread.
#pragma once

#include <vector>

namespace d3d9 {

class BandSchedule {
public:
    // A band takes at most this many chunks at a time.
    static constexpr long Batch = 64;
    // More chunks than this published and not drawn everywhere: the calling
    // thread draws along, until half of that is left.
    static constexpr long MaxBacklog = 32;

    // Rows per band: at least two bands for every drawing thread, so that a
    // thread whose band is taken finds another, and at most MaxRows; at
    // least 32, so that a quad spans few bands.
    static constexpr int MaxRows = 128;
    static int BandRowsFor(int height, int drawingThreads);

    // `bands` bands, none published; the room for `most` bands is kept, so
    // that Recut allocates nothing up to that.
    explicit BandSchedule(int bands, int most = 0);

    // Cuts the bands anew, all caught up with what is published.
    void Recut(int bands);
    int Bands() const { return static_cast<int>(bands_.size()); }

    void Publish() { ++published_; }
    long Published() const { return published_; }
    // Chunks drawn in every band.
    long Completed() const;
    // Whether a band is free and has chunks to draw.
    bool HasWork() const;

    // A band's turn: its chunks [from, to).
    struct Turn {
        int band;
        long from, to;
    };
    // Takes the free band furthest behind (the first on a tie) for up to
    // Batch chunks; false when no free band has work.
    bool Take(Turn* turn);
    void Done(const Turn& turn);

    // The draw-along rule: the calling thread starts drawing along after a
    // publish when StartsDrawingAlong, and takes bands while
    // GoesOnDrawingAlong.
    bool StartsDrawingAlong() const { return published_ - Completed() > MaxBacklog; }
    bool GoesOnDrawingAlong() const { return published_ - Completed() > MaxBacklog / 2; }

private:
    struct Band {
        long done = 0;  // chunks drawn in this band
        bool busy = false;
    };
    std::vector<Band> bands_;
    long published_ = 0;
};

}  // namespace d3d9
