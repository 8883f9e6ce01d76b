#!/usr/bin/env python3
"""Writes the loading window's pictures: bk.png (1024x768) and dot.png (16x16)."""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def background(x, y):
    # Dark violet to deep blue, a soft light at the stage centre, a band behind the dots.
    t = y / 767.0
    r, g, b = 40 * (1 - t) + 8 * t, 12 * (1 - t) + 20 * t, 70 * (1 - t) + 60 * t
    d = math.hypot((x - 512) / 420.0, (y - 330) / 260.0)
    glow = max(0.0, 1.0 - d) ** 2
    r, g, b = r + 150 * glow, g + 90 * glow, b + 170 * glow
    if 690 <= y <= 750 and 860 <= x <= 990:
        r, g, b = r * 0.5 + 10, g * 0.5 + 10, b * 0.5 + 20
    return bytes((min(255, int(r)), min(255, int(g)), min(255, int(b)), 255))


def dot(x, y):
    d = math.hypot(x - 7.5, y - 7.5)
    a = max(0.0, min(1.0, 7.0 - d))
    return bytes((255, 220, 90, int(255 * a)))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "data", "media", "Sonara", "loading")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "bk.png"), 1024, 768, background)
    write_png(os.path.join(folder, "dot.png"), 16, 16, dot)


if __name__ == "__main__":
    main()
