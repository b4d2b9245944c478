#!/usr/bin/env python3
"""Waits for the recorded sound stream of an end-to-end run to reach a point,
and prints the stream's size in bytes once it has: the size marks that moment
in the stream, as the driving script's other marks do.

  sound-after SIZE        until the stream holds sound (a sample that is not
                          zero) after byte SIZE
  grown SIZE SECONDS      until the stream reaches SECONDS of sound past
                          byte SIZE

The stream is a WAVE file (its header gives the bytes per second) or raw
samples, given as --raw RATE CHANNELS (16-bit). Fails after --timeout
seconds (default 120): that only turns a hang into a failure.

Usage: stream_wait.py STREAM [--raw RATE CHANNELS] [--timeout S] CHECK ARGS...
"""
import os
import struct
import sys
import time


def bytes_per_second(path, raw):
    if raw is not None:
        return raw[0] * raw[1] * 2
    with open(path, "rb") as stream:
        header = stream.read(36)
    if len(header) < 36 or header[:4] != b"RIFF" or header[12:16] != b"fmt ":
        return None
    return struct.unpack("<I", header[28:32])[0]


def samples_start(path):
    """Where the samples of a WAVE file begin (0 for raw samples)."""
    with open(path, "rb") as stream:
        data = stream.read(4096)
    if data[:4] != b"RIFF":
        return 0
    offset = 12
    while offset + 8 <= len(data):
        chunk, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
        if chunk == b"data":
            return offset + 8
        offset += 8 + size
    return None


def sound_after(path, start):
    """The stream's size if it holds a sample that is not zero after `start`."""
    first = samples_start(path)
    if first is None:
        return None
    start = max(start, first)
    size = os.path.getsize(path)
    if size <= start:
        return None
    with open(path, "rb") as stream:
        stream.seek(start)
        data = stream.read(size - start)
    # A zero sample is all zero bytes, as integer and as float.
    return size if data.strip(b"\0") else None


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.stderr.write(__doc__)
        return 2
    path = args.pop(0)
    raw, timeout = None, 120.0
    while args and args[0].startswith("--"):
        if args[0] == "--raw":
            raw = (int(args[1]), int(args[2]))
            args = args[3:]
        elif args[0] == "--timeout":
            timeout = float(args[1])
            args = args[2:]
        else:
            sys.stderr.write(__doc__)
            return 2
    check = args[0]
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        size = None
        if os.path.exists(path):
            if check == "sound-after":
                size = sound_after(path, int(args[1]))
            elif check == "grown":
                rate = bytes_per_second(path, raw)
                current = os.path.getsize(path)
                if rate and current >= int(args[1]) + float(args[2]) * rate:
                    size = current
            else:
                sys.stderr.write("stream_wait: unknown check %s\n" % check)
                return 2
        if size is not None:
            print(size)
            return 0
        time.sleep(0.02)
    sys.stderr.write("stream_wait: %s %s not reached within %.0f s\n" % (check, " ".join(args[1:]), timeout))
    return 1


if __name__ == "__main__":
    sys.exit(main())
