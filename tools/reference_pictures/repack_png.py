#!/usr/bin/env python3
"""Rewrites 8-bit RGB or RGBA PNG files with row filters and full zlib
compression; the pixels stay as they are. Usage: repack_png.py IN OUT"""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def unfilter(raw, width, height, channels):
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xff
        rows.append(line)
        previous = line
    return rows


def paeth(left, up, corner):
    p = left + up - corner
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
    return left if pa <= pb and pa <= pc else up if pb <= pc else corner


def refilter(rows, channels):
    """Each row with the filter whose output has the smallest sum of
    absolute values, the usual heuristic."""
    out, previous = bytearray(), bytearray(len(rows[0]))
    for line in rows:
        best = None
        for kind in range(5):
            filtered = bytearray(len(line))
            for i, value in enumerate(line):
                left = line[i - channels] if i >= channels else 0
                up = previous[i]
                corner = previous[i - channels] if i >= channels else 0
                predictor = (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]
                filtered[i] = (value - predictor) & 0xff
            cost = sum(b if b < 128 else 256 - b for b in filtered)
            if best is None or cost < best[0]:
                best = (cost, kind, filtered)
        out.append(best[1])
        out += best[2]
        previous = line
    return bytes(out)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)


def main():
    data = open(sys.argv[1], "rb").read()
    header, idat = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("repack_png: only 8-bit RGB or RGBA, not interlaced")
    channels = 3 if colour == 2 else 4
    rows = unfilter(zlib.decompress(idat), width, height, channels)
    body = zlib.compress(refilter(rows, channels), 9)
    with open(sys.argv[2], "wb") as out:
        out.write(data[:8] + chunk(b"IHDR", header) + chunk(b"IDAT", body) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
