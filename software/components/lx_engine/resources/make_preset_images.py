#!/usr/bin/env python3
"""Writes the images of the effect presets into the given folder:
particle_orb.dat, a zlib stream of a 100 x 100 white ARGB orb (32-bit
little-endian pixels), and flicker_preset_template.png, a greyscale flame."""
import math
import os
import struct
import sys
import zlib

# Alpha against the distance of a pixel centre from the orb's centre.
ORB_PROFILE = [(0.0, 255), (15.0, 255), (15.5, 253), (20.5, 220), (25.5, 109), (30.5, 60),
               (35.5, 26), (40.5, 8), (45.5, 2), (50.0, 0)]


def orb_alpha(d):
    for (d0, a0), (d1, a1) in zip(ORB_PROFILE, ORB_PROFILE[1:]):
        if d <= d1:
            return int(round(a0 + (a1 - a0) * (d - d0) / (d1 - d0)))
    return 0


def orb():
    out = bytearray()
    for y in range(100):
        for x in range(100):
            a = orb_alpha(math.hypot(x + 0.5 - 50, y + 0.5 - 50))
            out += struct.pack('<I', (a << 24) | (0xFFFFFF if a else 0))
    return zlib.compress(bytes(out), 9)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b''.join(b'\0' + bytes(row) for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def flame(size=64):
    rows = []
    for y in range(size):
        v = 1.0 - (y + 0.5) / size          # 1 at the top, 0 at the bottom
        half = 0.42 * (1.0 - v) ** 0.6 + 0.02  # the flame narrows upwards
        row = []
        for x in range(size):
            u = abs((x + 0.5) / size - 0.5) / half
            lick = 0.08 * math.sin(9.0 * v + 6.0 * (x + 0.5) / size)
            level = max(0.0, 1.0 - u * u - lick) * (1.0 - 0.85 * v)
            row.append(min(255, int(level * 255)))
        rows.append(row)
    return png(size, size, rows)


def main():
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, 'opencl', 'textures'), exist_ok=True)
    os.makedirs(os.path.join(folder, 'images'), exist_ok=True)
    with open(os.path.join(folder, 'opencl', 'textures', 'particle_orb.dat'), 'wb') as f:
        f.write(orb())
    with open(os.path.join(folder, 'images', 'flicker_preset_template.png'), 'wb') as f:
        f.write(flame())


if __name__ == '__main__':
    main()
