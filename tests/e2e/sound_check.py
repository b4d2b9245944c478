#!/usr/bin/env python3
"""Checks what the demo played, from the sound stream that its audio output
recorded, against the embedded explosion sound.

The stream is either a WAVE file (Wine's recording device: ALSA's file
device writes 32-bit samples as float although its header says PCM) or raw
16-bit samples (SDL's disk audio driver), given as --raw RATE CHANNELS.
Positions in the stream are byte sizes of the file, taken by the driving
script right before and right after its clicks; the stream grows as it is
played, so they mark where in the stream a click happened.

Checks:
  boom BEFORE AFTER       the bang of one "Boom" starts between the two marks,
                          alone, and has the envelope of the embedded sound
  continuous FROM TO      between the marks bangs keep sounding without a gap,
                          and they overlap: somewhere the sound is louder
                          than one bang ever is, which bangs that cut each
                          other off never are

--dropouts: the recording device plays in real time and fills with silence
whatever the player has not mixed in time (Wine's sound driver does, when a
busy machine keeps its mixing thread waiting). Such a dropout is a run of
samples that are exactly zero cutting into sound that was loud right before
it; a bang ends by fading out instead. With the option, the windows that a
dropout touches are left out of every check.
Usage: sound_check.py STREAM EMBEDDED_WAV [--raw RATE CHANNELS] [--dropouts] CHECK...
"""
import array
import bisect
import math
import struct
import sys

WINDOW_MS = 10
GAP_WINDOWS = 5


class Stream:
    def __init__(self, path, raw=None):
        data = open(path, "rb").read()
        if raw is None:
            if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
                raise SystemExit("sound_check: %s is not a WAVE file" % path)
            offset = 12
            fmt = None
            while offset + 8 <= len(data):
                chunk, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
                if chunk == b"fmt ":
                    fmt = struct.unpack("<HHIIHH", data[offset + 8:offset + 24])
                if chunk == b"data":
                    offset += 8
                    break
                offset += 8 + size
            if fmt is None:
                raise SystemExit("sound_check: no format in %s" % path)
            self.channels, self.rate, self.bits = fmt[1], fmt[2], fmt[5]
            self.header = offset
        else:
            self.rate, self.channels = raw
            self.bits = 16
            self.header = 0
        body = data[self.header:]
        if self.bits == 16:
            samples = array.array("h")
            scale = 1.0 / 32768.0
        elif self.bits == 32:
            samples = array.array("f")
            scale = 1.0
        else:
            raise SystemExit("sound_check: %d-bit samples are not read" % self.bits)
        self.frame_bytes = samples.itemsize * self.channels
        frames = len(body) // self.frame_bytes
        samples.frombytes(body[:frames * self.frame_bytes])
        # The first channel; the demo's sound is mono, played in the middle.
        self.samples = samples[0::self.channels]
        self.scale = scale
        self.dropouts = []  # (first frame, frame after the last), in order

    def find_dropouts(self, loud):
        """Runs of at least 2 ms of zeros right after 10 ms louder than `loud`."""
        shortest = self.rate * 2 // 1000
        before = self.rate * WINDOW_MS // 1000
        samples = self.samples
        i, n = 0, len(samples)
        while i < n:
            if samples[i] != 0:
                i += 1
                continue
            j = i
            while j < n and samples[j] == 0:
                j += 1
            if j - i >= shortest and j < n and i >= before:
                part = samples[i - before:i]
                if math.sqrt(sum(x * x for x in part) / len(part)) * self.scale > loud:
                    self.dropouts.append((i, j))
            i = j

    def window_dropped(self, start, k):
        """Whether window k of an envelope from frame `start` touches a dropout."""
        a = start + k * self.rate * WINDOW_MS // 1000
        b = start + (k + 1) * self.rate * WINDOW_MS // 1000
        # The last dropout that starts before the window ends is the only one
        # that can reach into it: they do not overlap.
        index = bisect.bisect_left(self.dropouts, (b, 0))
        return index > 0 and self.dropouts[index - 1][1] > a

    def frame_at(self, size):
        """The frame that a file size of `size` bytes reaches."""
        return max(0, (int(size) - self.header) // self.frame_bytes)

    def envelope(self, start, end):
        """RMS per window of WINDOW_MS from frame `start` to `end`."""
        return rms_windows(self.samples, self.rate, start, end, self.scale)


def rms_windows(samples, rate, start, end, scale):
    out = []
    k = 0
    while True:
        a = start + k * rate * WINDOW_MS // 1000
        b = start + (k + 1) * rate * WINDOW_MS // 1000
        if b > end or b > len(samples):
            break
        part = samples[a:b]
        out.append(math.sqrt(sum(x * x for x in part) / len(part)) * scale)
        k += 1
    return out


def read_embedded(path):
    data = open(path, "rb").read()
    fmt = struct.unpack("<HHIIHH", data[20:36])
    size = struct.unpack("<I", data[40:44])[0]
    samples = array.array("h")
    samples.frombytes(data[44:44 + size])
    rate = fmt[2]
    first = next(i for i, x in enumerate(samples) if x != 0)
    last = max(i for i, x in enumerate(samples) if x != 0)
    return rms_windows(samples, rate, first, last + 1, 1.0 / 32768.0), last + 1 - first, rate


def correlation(a, b, kept=None):
    n = min(len(a), len(b))
    pairs = [(x, y) for i, (x, y) in enumerate(zip(a[:n], b[:n])) if kept is None or kept[i]]
    n = len(pairs)
    if n == 0:
        return 0.0
    a, b = [x for x, _ in pairs], [y for _, y in pairs]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    return cov / math.sqrt(va * vb) if va > 0 and vb > 0 else 0.0


def first_sound(stream, start, end):
    for i in range(start, min(end, len(stream.samples))):
        if stream.samples[i] != 0:
            return i
    return None


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.stderr.write(__doc__)
        return 2
    path, embedded_path = args[0], args[1]
    args = args[2:]
    raw = None
    if args[0] == "--raw":
        raw = (int(args[1]), int(args[2]))
        args = args[3:]
    dropouts = args[0] == "--dropouts"
    if dropouts:
        args = args[1:]
    stream = Stream(path, raw)
    reference, reference_frames, reference_rate = read_embedded(embedded_path)
    bang_frames = reference_frames * stream.rate // reference_rate
    print("stream: %d Hz, %d channels, %d-bit, %.1f s" % (stream.rate, stream.channels, stream.bits,
                                                          len(stream.samples) / stream.rate))
    if dropouts:
        stream.find_dropouts(0.01 * max(reference))
        print("dropouts of the recording device: %d, %.0f ms in all" %
              (len(stream.dropouts), sum(b - a for a, b in stream.dropouts) * 1000.0 / stream.rate))
    failures = []
    single_peak = None
    while args:
        check = args[0]
        if check == "boom":
            before, after = stream.frame_at(args[1]), stream.frame_at(args[2])
            args = args[3:]
            onset = first_sound(stream, before, len(stream.samples))
            if onset is None:
                failures.append("no sound after the click on Boom")
                continue
            late = (onset - before) * 1000.0 / stream.rate
            print("boom: the bang starts %.0f ms of stream after the click (marks %d..%d)" % (late, before, after))
            if onset > after:
                failures.append("the bang starts after the click's second mark (%d > %d)" % (onset, after))
            if first_sound(stream, stream.frame_at(0), before) is not None:
                failures.append("sound before the first click on Boom")
            recorded = stream.envelope(onset, onset + bang_frames + stream.rate // 2)
            kept = [not stream.window_dropped(onset, k) for k in range(len(recorded))]
            n = len(reference)
            best = max(correlation(recorded[s:s + n], reference, kept[s:s + n]) for s in range(0, 3))
            peak = max((v for v, keep in zip(recorded[:n], kept) if keep), default=0.0)
            tail = [v for v, keep in zip(recorded[n + 5:], kept[n + 5:]) if keep]
            print("boom: envelope correlation with the embedded sound %.3f; peak RMS %.3f; after its end %.4f"
                  % (best, peak, max(tail) if tail else 0.0))
            if best < 0.95:
                failures.append("the bang's envelope differs from the embedded sound's (correlation %.3f)" % best)
            if tail and max(tail) > 0.01 * peak:
                failures.append("the bang goes on past the length of the embedded sound")
            single_peak = peak
        elif check == "continuous":
            start, end = stream.frame_at(args[1]), stream.frame_at(args[2])
            args = args[3:]
            onset = first_sound(stream, start, end)
            if onset is None or single_peak is None:
                failures.append("no sound in continuous mode" if onset is None else "continuous before boom")
                continue
            # From a tenth of a second after the first bang to the second mark.
            first = onset + stream.rate // 10
            levels = [v for k, v in enumerate(stream.envelope(first, end)) if not stream.window_dropped(first, k)]
            # A gap is a silent stretch of 50 ms or more. Wine's recording
            # device, held to real time through a FIFO, drops a window of
            # 10 or 20 ms now and then on its own.
            quiet = []
            run = 0
            for i, v in enumerate(levels):
                run = run + 1 if v < 0.02 * single_peak else 0
                if run == GAP_WINDOWS:
                    quiet.append(i + 1 - run)
            loudest = max(levels) if levels else 0.0
            print("continuous: %.1f s of stream, quietest window RMS %.3f, loudest %.3f = %.2f times one bang's peak"
                  % (len(levels) * WINDOW_MS / 1000.0, min(levels) if levels else 0.0, loudest,
                     loudest / single_peak))
            if len(levels) < 50:
                failures.append("continuous mode lasted only %d windows of the stream" % len(levels))
            if quiet:
                failures.append("a gap in continuous mode, %d ms into it" % (quiet[0] * WINDOW_MS))
            if loudest < 1.15 * single_peak:
                failures.append("continuous mode is never louder than one bang: the bangs do not overlap")
        else:
            sys.stderr.write("sound_check: unknown check %s\n" % check)
            return 2
    for failure in failures:
        print("sound_check: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
