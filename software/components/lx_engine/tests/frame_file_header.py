#!/usr/bin/env python3
"""Reads a frame file's header on its own: prints the magic in hex, the
pixel and frame counts and the file size, then the channel bytes named
as pixel:frame pairs on the command line."""
import os
import struct
import sys


def main():
    path = sys.argv[1]
    with open(path, 'rb') as f:
        data = f.read()
    magic, pixels, frames = struct.unpack('>4sII', data[:12])
    print(magic.hex(), pixels, frames, os.path.getsize(path))
    for pair in sys.argv[2:]:
        p, fr = (int(v) for v in pair.split(':'))
        offset = 12 + 3 * (fr * pixels + p)
        print(' '.join(str(b) for b in data[offset:offset + 3]))


if __name__ == '__main__':
    main()
