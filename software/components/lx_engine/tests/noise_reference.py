#!/usr/bin/env python3
"""Independent reference of the two gradient noise functions, rounded to
single precision after every operation as the C++ code computes them.

Reads lines "x y z" from the file named first, writes "improved simplex"
per line to the file named second."""
import math
import struct
import sys

PERM = [151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142,
        8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203,
        117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165,
        71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41,
        55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89,
        18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250,
        124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189,
        28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
        129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34,
        242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31,
        181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114,
        67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180]
P = PERM + PERM


def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


def fade(t):
    # t * t * t * (t * (t * 6 - 15) + 10), each step in single precision
    inner = f32(f32(f32(t * 6.0) - 15.0) * t)
    inner = f32(inner + 10.0)
    return f32(f32(f32(t * t) * t) * inner)


def lerp(t, a, b):
    return f32(a + f32(t * f32(b - a)))


def grad(h, x, y, z):
    h &= 15
    u = x if h < 8 else y
    v = y if h < 4 else (x if h in (12, 14) else z)
    return f32((-u if h & 1 else u) + (-v if h & 2 else v))


def improved(x, y, z):
    fx, fy, fz = math.floor(x), math.floor(y), math.floor(z)
    X, Y, Z = int(fx) & 255, int(fy) & 255, int(fz) & 255
    x, y, z = f32(x - fx), f32(y - fy), f32(z - fz)
    u, v, w = fade(x), fade(y), fade(z)
    A = P[X] + Y
    AA = P[A] + Z
    AB = P[A + 1] + Z
    B = P[X + 1] + Y
    BA = P[B] + Z
    BB = P[B + 1] + Z
    x1, y1, z1 = f32(x - 1), f32(y - 1), f32(z - 1)
    return lerp(w,
                lerp(v, lerp(u, grad(P[AA], x, y, z), grad(P[BA], x1, y, z)),
                     lerp(u, grad(P[AB], x, y1, z), grad(P[BB], x1, y1, z))),
                lerp(v, lerp(u, grad(P[AA + 1], x, y, z1), grad(P[BA + 1], x1, y, z1)),
                     lerp(u, grad(P[AB + 1], x, y1, z1), grad(P[BB + 1], x1, y1, z1))))


F3 = f32(1.0 / 3.0)
G3 = f32(1.0 / 6.0)


def simplex(x, y, z):
    s = f32(f32(f32(x + y) + z) * F3)
    i = math.floor(f32(x + s))
    j = math.floor(f32(y + s))
    k = math.floor(f32(z + s))
    t = f32(f32(float(i + j + k)) * G3)
    x0 = f32(x - f32(i - t))
    y0 = f32(y - f32(j - t))
    z0 = f32(z - f32(k - t))
    if x0 >= y0:
        if y0 >= z0:
            o1, o2 = (1, 0, 0), (1, 1, 0)
        elif x0 >= z0:
            o1, o2 = (1, 0, 0), (1, 0, 1)
        else:
            o1, o2 = (0, 0, 1), (1, 0, 1)
    else:
        if y0 < z0:
            o1, o2 = (0, 0, 1), (0, 1, 1)
        elif x0 < z0:
            o1, o2 = (0, 1, 0), (0, 1, 1)
        else:
            o1, o2 = (0, 1, 0), (1, 1, 0)
    g2 = f32(2.0 * G3)
    last = f32(-1.0 + 0.5)
    corners = [
        ((0, 0, 0), (x0, y0, z0)),
        (o1, (f32(f32(x0 - o1[0]) + G3), f32(f32(y0 - o1[1]) + G3), f32(f32(z0 - o1[2]) + G3))),
        (o2, (f32(f32(x0 - o2[0]) + g2), f32(f32(y0 - o2[1]) + g2), f32(f32(z0 - o2[2]) + g2))),
        ((1, 1, 1), (f32(x0 + last), f32(y0 + last), f32(z0 + last))),
    ]
    total = 0.0
    for (a, b, c), (dx, dy, dz) in corners:
        tt = f32(f32(f32(0.6 - f32(dx * dx)) - f32(dy * dy)) - f32(dz * dz))
        if tt < 0:
            contribution = 0.0
        else:
            index = PERM[(i + a + PERM[(j + b + PERM[(k + c) % 256]) % 256]) % 256]
            tt = f32(tt * tt)
            contribution = f32(f32(tt * tt) * grad(index, dx, dy, dz))
        total = f32(total + contribution)
    return f32(32.0 * total)


def main():
    with open(sys.argv[1]) as points, open(sys.argv[2], 'w') as out:
        for line in points:
            if not line.strip():
                continue
            x, y, z = (f32(float(v)) for v in line.split())
            out.write('%.9g %.9g\n' % (improved(x, y, z), simplex(x, y, z)))


if __name__ == '__main__':
    main()
