#!/usr/bin/python3
"""Draws the Quorafen product icon and writes every packaging size.

The icon is a rounded green square holding a white "Q" whose tail is the tail of a speech
bubble. Shapes are signed distance fields, so every size is drawn from the same geometry
with smooth edges and no resampling. Run it from this directory after changing the design; the
outputs are committed.

Outputs: 32x32.png, 128x128.png, 128x128@2x.png (256x256), icon.png (512x512), icon.ico (16, 24,
32, 48 and 256 pixels) and icon-16.rgba (16x16 straight RGBA, top row first: the default window
icon that is compiled into the program).
"""

import math
import os
import struct
import zlib

GREEN_TOP = (46, 184, 114)
GREEN_BOTTOM = (22, 128, 78)
WHITE = (255, 255, 255)


def rounded_box(px, py, half, radius):
    qx = abs(px) - half + radius
    qy = abs(py) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def ring(px, py, cx, cy, mid_radius, half_width):
    return abs(math.hypot(px - cx, py - cy) - mid_radius) - half_width


def capsule(px, py, ax, ay, bx, by, half_width):
    abx, aby = bx - ax, by - ay
    t = ((px - ax) * abx + (py - ay) * aby) / (abx * abx + aby * aby)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * abx), py - (ay + t * aby)) - half_width


def triangle(px, py, points):
    # Distance to a convex triangle: negative inside.
    inside = True
    best = float("inf")
    for i in range(3):
        ax, ay = points[i]
        bx, by = points[(i + 1) % 3]
        best = min(best, capsule(px, py, ax, ay, bx, by, 0.0))
        if (bx - ax) * (py - ay) - (by - ay) * (px - ax) < 0:
            inside = False
    return -best if inside else best


def coverage(distance, pixel):
    # Distance in icon units; one pixel is `pixel` units wide.
    return min(max(0.5 - distance / pixel, 0.0), 1.0)


def draw(size):
    """Returns size*size straight RGBA pixels, top row first, as bytes."""
    pixel = 1.0 / size
    # Small sizes get bolder strokes so the letter survives at 16 pixels.
    bold = 0.02 if size <= 32 else 0.0
    out = bytearray()
    for row in range(size):
        y = (row + 0.5) * pixel
        shade = y
        base = tuple(round(t + (b - t) * shade) for t, b in zip(GREEN_TOP, GREEN_BOTTOM))
        for col in range(size):
            x = (col + 0.5) * pixel
            box = rounded_box(x - 0.5, y - 0.5, 0.47, 0.2)
            letter = min(
                ring(x, y, 0.48, 0.46, 0.22, 0.065 + bold),
                triangle(x, y, ((0.56, 0.70), (0.70, 0.56), (0.80, 0.82))) - bold,
            )
            a_box = coverage(box, pixel)
            a_letter = coverage(letter, pixel)
            rgb = tuple(round(g + (w - g) * a_letter) for g, w in zip(base, WHITE))
            out += bytes(rgb) + bytes([round(255 * a_box)])
    return bytes(out)


def png(size, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    stride = size * 4
    raw = b"".join(b"\x00" + rgba[r * stride:(r + 1) * stride] for r in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bitmap(size, rgba):
    """A 32-bit BMP image as ICO stores it: info header, BGRA rows bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    stride = size * 4
    rows = []
    for r in reversed(range(size)):
        line = rgba[r * stride:(r + 1) * stride]
        rows.append(b"".join(bytes((line[i + 2], line[i + 1], line[i], line[i + 3]))
                             for i in range(0, stride, 4)))
    mask_stride = ((size + 31) // 32) * 4
    return header + b"".join(rows) + b"\x00" * (mask_stride * size)


def ico(images):
    """images: list of (size, bytes); sizes of 256 are stored as PNG, smaller ones as BMP."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return directory + entries + blobs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    cache = {}

    def pixels(size):
        if size not in cache:
            cache[size] = draw(size)
        return cache[size]

    def write(name, data):
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)

    write("32x32.png", png(32, pixels(32)))
    write("128x128.png", png(128, pixels(128)))
    write("128x128@2x.png", png(256, pixels(256)))
    write("icon.png", png(512, pixels(512)))
    images = [(s, ico_bitmap(s, pixels(s))) for s in (16, 24, 32, 48)]
    images.append((256, png(256, pixels(256))))
    write("icon.ico", ico(images))
    write("icon-16.rgba", pixels(16))


if __name__ == "__main__":
    main()
