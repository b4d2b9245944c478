#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: the embedded assets, and cut and
altered copies of them that reach the readers' other branches.

Usage: make_seeds.py ASSETS_DIR OUT_DIR   (writes OUT_DIR/sound and OUT_DIR/images)
"""
import os
import struct
import sys
import zlib


def write(directory, name, data):
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


# ------------------------------------------------------------------ sounds

def wave(format_bytes, chunks):
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(format_bytes)) + format_bytes
    for chunk_id, data in chunks:
        body += chunk_id + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pcm(tag=1, channels=1, rate=22050, bits=16, extra=b""):
    align = channels * bits // 8
    return struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra


def sound_seeds(assets, out):
    real = open(os.path.join(assets, "explosion.wav"), "rb").read()
    write(out, "explosion.wav", real)
    write(out, "explosion-header.wav", real[:44])
    write(out, "explosion-cut.wav", real[:2000])
    samples = bytes((i * 37) & 0xFF for i in range(600))
    write(out, "mono16.wav", wave(pcm(), [(b"data", samples)]))
    write(out, "stereo8.wav", wave(pcm(channels=2, bits=8, rate=11025), [(b"data", samples)]))
    write(out, "stereo16-44k.wav", wave(pcm(channels=2, rate=44100), [(b"data", samples)]))
    write(out, "extensible.wav", wave(pcm(extra=struct.pack("<H", 4) + b"\x01\x02\x03\x04"), [(b"data", samples)]))
    write(out, "format-cbsize-too-big.wav", wave(pcm(extra=struct.pack("<H", 200)), [(b"data", samples)]))
    write(out, "float.wav", wave(pcm(tag=3, bits=32), [(b"data", samples)]))
    write(out, "chunk-before-data.wav", wave(pcm(), [(b"LIST", b"INFOabcd"), (b"data", samples)]))
    write(out, "odd-sizes.wav", wave(pcm(), [(b"data", samples[:301])]))
    data_too_long = bytearray(wave(pcm(), [(b"data", samples[:64])]))
    struct.pack_into("<I", data_too_long, 40, 0xFFFFFFF0)
    write(out, "data-longer-than-file.wav", bytes(data_too_long))
    fmt_too_long = bytearray(wave(pcm(), [(b"data", samples[:64])]))
    struct.pack_into("<I", fmt_too_long, 16, 0x7FFFFFFF)
    write(out, "format-longer-than-file.wav", bytes(fmt_too_long))
    write(out, "not-riff.wav", b"RIFX" + real[4:200])


# ------------------------------------------------------------------ images

def chunk(kind, data, length=None):
    length = len(data) if length is None else length
    return struct.pack(">I", length) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, interlace=0, before=b"", after=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + before +
            chunk(b"IDAT", zlib.compress(rows, 9)) + after + chunk(b"IEND", b""))


def raw_rows(width, height, bytes_per_row):
    return b"".join(b"\x00" + bytes(((x * 7 + y * 13) & 0xFF) for x in range(bytes_per_row))
                    for y in range(height))


def with_header(data, width=None, height=None, depth=None, colour=None):
    """The file with IHDR fields replaced and its CRC made right again."""
    data = bytearray(data)
    w, h, d, c = struct.unpack(">IIBB", data[16:26])
    header = struct.pack(">IIBB", width if width is not None else w, height if height is not None else h,
                         depth if depth is not None else d, colour if colour is not None else c) + bytes(data[26:29])
    data[16:29] = header
    data[29:33] = struct.pack(">I", zlib.crc32(b"IHDR" + header))
    return bytes(data)


def image_seeds(assets, out):
    for name in ("ground", "smoke", "fire", "scorch"):
        real = open(os.path.join(assets, name + ".png"), "rb").read()
        write(out, name + ".png", real)
    smoke = open(os.path.join(assets, "smoke.png"), "rb").read()
    ground = open(os.path.join(assets, "ground.png"), "rb").read()
    write(out, "smoke-header.png", smoke[:33])
    write(out, "smoke-cut.png", smoke[:len(smoke) // 2])
    write(out, "ground-cut.png", ground[:4000])
    write(out, "smoke-8192-wide.png", with_header(smoke, width=8192))
    write(out, "smoke-8193-wide.png", with_header(smoke, width=8193))
    write(out, "smoke-million-squared.png", with_header(smoke, width=1000000, height=1000000))
    write(out, "smoke-zero-high.png", with_header(smoke, height=0))
    write(out, "smoke-as-rgb.png", with_header(smoke, colour=2))
    write(out, "smoke-16-bit.png", with_header(smoke, depth=16))
    flipped = bytearray(smoke)
    for offset in range(60, len(flipped), 97):
        flipped[offset] ^= 0x5A
    write(out, "smoke-flipped.png", bytes(flipped))

    write(out, "grey1.png", png(13, 7, 1, 0, raw_rows(13, 7, 2)))
    write(out, "grey8-alpha.png", png(9, 9, 8, 4, raw_rows(9, 9, 18)))
    write(out, "rgb16.png", png(5, 6, 16, 2, raw_rows(5, 6, 30)))
    palette = chunk(b"PLTE", bytes(range(48))) + chunk(b"tRNS", b"\x00\x80\xff")
    write(out, "palette4-trns.png", png(10, 4, 4, 3, raw_rows(10, 4, 5), before=palette))
    write(out, "rgb-trns.png", png(6, 6, 8, 2, raw_rows(6, 6, 18), before=chunk(b"tRNS", b"\x00\x07\x00\x0e\x00\x15")))
    interlaced = b"".join(raw_rows(*size) for size in ((1, 1, 4), (1, 1, 4), (2, 1, 8), (2, 2, 8), (4, 2, 16),
                                                        (4, 4, 16), (8, 4, 32)))
    write(out, "interlaced-8x8.png", png(8, 8, 8, 6, interlaced, interlace=1))
    text = chunk(b"tEXt", b"Comment\x00" + b"x" * 300) + chunk(b"zTXt", b"Zipped\x00\x00" + zlib.compress(b"y" * 5000))
    write(out, "texts.png", png(4, 4, 8, 6, raw_rows(4, 4, 16), before=text, after=chunk(b"tEXt", b"After\x00z")))
    write(out, "iccp.png", png(4, 4, 8, 2, raw_rows(4, 4, 12),
                               before=chunk(b"iCCP", b"profile\x00\x00" + zlib.compress(b"\x00" * 4000))))
    write(out, "text-bomb.png", smoke[:33] + struct.pack(">I", 0x7FFFFFFF) + b"tEXtComm")
    write(out, "not-png.png", b"GIF89a" + smoke[6:200])


def main():
    assets, out = sys.argv[1], sys.argv[2]
    for sub, make in (("sound", sound_seeds), ("images", image_seeds)):
        directory = os.path.join(out, sub)
        os.makedirs(directory, exist_ok=True)
        make(assets, directory)


if __name__ == "__main__":
    main()
