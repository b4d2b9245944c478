// A model of the device's drawing on more cores than this machine has: the
// work of recorded frames (PlatformRasterRecord: per chunk of quads, the
// calling thread's time making it and each band's drawing time) replayed
// through the queue's own scheduling class (d3d9::BandSchedule) for a given
// number of drawing threads:
//   - the calling thread makes the chunks one after the other and publishes
//     each when it is made;
//   - a free thread takes the band the schedule gives it (the band furthest
//     behind) for the chunks the schedule gives, in chunk order;
//   - after a publish the calling thread draws along while the schedule's
//     draw-along rule says so and a band is free;
//   - a chunk the caller needs the pixels after (a barrier, the end of a
//     frame) has the calling thread draw bands while any is free, then wait
//     for all of them.
// Handing over work costs nothing in the model, and a band costs what it
// cost when the calling thread drew it alone.
#pragma once

#include <cstddef>
#include <vector>

#include "testing.h"

namespace replay {

struct Result {
    long frames = 0;           // barriers reached
    double frameSeconds = 0;   // mean time from one barrier to the next
    double produceSeconds = 0; // per frame: the calling thread making quads
    double drawSeconds = 0;    //   the calling thread drawing
    double waitSeconds = 0;    //   the calling thread waiting at a barrier
    double workSeconds = 0;    // per frame: all drawing, by every thread
};

// Replays `chunks` with `threads` drawing threads (the caller and
// threads - 1 helpers), from nothing queued, as after a barrier; the chunks
// after the last barrier are left out.
Result Run(const std::vector<PlatformDrawnChunk>& chunks, int threads);

}  // namespace replay
