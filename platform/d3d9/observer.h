// The one seam for the device's instruments (instruments.cpp): counting what
// the drawing does, and recording its work for the replay model of more
// cores. No observer is present unless a test or a benchmark turns one on;
// without one the queue draws through code that counts nothing.
#pragma once

#include <cstdint>

#include "raster.h"

namespace d3d9 {

// What drawing one look did.
struct LookTally {
    uint64_t quads = 0;           // quads drawn in a band
    uint64_t quadsUnchanged = 0;  // quads that could change no pixel, not drawn
    uint64_t rows = 0;
    uint64_t pixels = 0;          // pixels visited
    uint64_t skipped = 0;         // pixels of the rows left out by the row clip
    uint64_t laneSlots = 0;       // lanes of the loops' steps that visited them
};

// The most rows of the table of loops that are counted apart.
constexpr int CountedLoops = 32;

// What a thread's drawing did between two hand-overs to the observer.
struct DrawCounts {
    LookTally looks[TallyLooks];
    uint64_t loopQuads[CountedLoops] = {};  // quads drawn in a band, per row of the table
    uint64_t generalQuads = 0;              // and by the general path
    // Counts a quad about to be drawn in a band: walks its rows as its loop will.
    void Drawn(const PreparedQuad& quad, int width);
    void LeftOut(int look) { ++looks[look].quadsUnchanged; }
    void Add(const DrawCounts& other);
};

// The most bands a record times apart; bands past the last are timed into it.
constexpr int RecordBands = 32;

// A chunk of quads as the recording saw it.
struct ChunkRecord {
    double makeSeconds;  // the calling thread's own time since the last record
    bool barrier;        // the calling thread then needed every pixel
    int bands;
    double bandSeconds[RecordBands];
};

enum class CallerActivity { Drawing, Waiting };

class RasterObserver {
public:
    virtual ~RasterObserver() = default;

    // Counting: the counts of each thread's drawing, and the calling
    // thread's time drawing and waiting for the drawing threads.
    virtual bool Counts() const = 0;
    virtual void Counted(const DrawCounts& counts) = 0;
    virtual void CallerTime(CallerActivity activity, double seconds) = 0;

    // Recording: above 0, the bands are cut as for that many drawing
    // threads, and the calling thread draws each chunk itself as it is
    // published, timing each band. It takes effect while nothing is queued.
    virtual int RecordsFor() const = 0;
    virtual void StartRecord() = 0;  // a chunk's drawing starts: the making before it ends
    virtual void Recorded(const ChunkRecord& record) = 0;
    // The calling thread needs every pixel after the last record; true
    // when there was one to mark.
    virtual bool MarkBarrier() = 0;
};

// The observer present, or null.
RasterObserver* Observer();
// Only while no device has quads queued.
void SetObserver(RasterObserver* observer);

}  // namespace d3d9
