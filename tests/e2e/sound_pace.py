#!/usr/bin/env python3
"""Takes a WAVE stream from a FIFO no faster than it would be heard, and
writes it to a file as it goes. A sound device that records by writing into
the FIFO (ALSA's file device over a null device, which takes samples as fast
as they come) is held to the pace of real time that way, and the file's size
says how far the stream has got.

Usage: sound_pace.py FIFO OUT   (ends when the writer closes the FIFO)
"""
import struct
import sys
import time


def read_exactly(source, count):
    data = b""
    while len(data) < count:
        part = source.read(count - len(data))
        if not part:
            break
        data += part
    return data


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "rb", buffering=0) as source, open(sys.argv[2], "wb") as out:
        header = read_exactly(source, 12)
        if header[:4] != b"RIFF" or header[8:12] != b"WAVE":
            sys.stderr.write("sound_pace: the stream is not a WAVE file\n")
            return 1
        out.write(header)
        rate = None
        while True:
            chunk = read_exactly(source, 8)
            if len(chunk) < 8:
                return 0
            out.write(chunk)
            name, size = chunk[:4], struct.unpack("<I", chunk[4:])[0]
            if name == b"data":
                break
            body = read_exactly(source, size)
            out.write(body)
            if name == b"fmt ":
                rate = struct.unpack("<I", body[8:12])[0]  # bytes per second
        out.flush()
        if not rate:
            sys.stderr.write("sound_pace: no format before the samples\n")
            return 1
        start = time.monotonic()
        taken = 0
        while True:
            part = source.read(max(rate // 100, 1))
            if not part:
                return 0
            out.write(part)
            out.flush()
            taken += len(part)
            wait = start + taken / rate - time.monotonic()
            if wait > 0:
                time.sleep(wait)


if __name__ == "__main__":
    sys.exit(main())
