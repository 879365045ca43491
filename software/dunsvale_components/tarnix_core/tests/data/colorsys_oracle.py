#!/usr/bin/env python3
# Writes reference colour conversions from the standard library's colorsys,
# one case a line: kind and inputs, then the expected outputs.
import colorsys
import random
import sys

rng = random.Random(1113)
out = open(sys.argv[1], "w")

def floats(n):
    return [rng.random() for _ in range(n)]

for _ in range(3000):
    h, s, v = floats(3)
    r, g, b = colorsys.hsv_to_rgb(h, s, v)
    out.write("hsv2rgbf %r %r %r %r %r %r\n" % (h, s, v, r, g, b))
for _ in range(3000):
    r, g, b = floats(3)
    h, s, v = colorsys.rgb_to_hsv(r, g, b)
    out.write("rgb2hsvf %r %r %r %r %r %r\n" % (r, g, b, h, s, v))
for _ in range(3000):
    H, S, V = rng.randrange(65536), rng.randrange(65537), rng.randrange(65537)
    r, g, b = colorsys.hsv_to_rgb(H / 65536.0, S / 65536.0, V / 65536.0)
    out.write("hsv2rgb %d %d %d %d %d %d\n" % (H, S, V, round(r * 255), round(g * 255), round(b * 255)))
for _ in range(3000):
    R, G, B = rng.randrange(256), rng.randrange(256), rng.randrange(256)
    h, s, v = colorsys.rgb_to_hsv(R / 255.0, G / 255.0, B / 255.0)
    out.write("rgb2hsv %d %d %d %r %r %r\n" % (R, G, B, h, s, v))
for _ in range(3000):
    R, G, B = rng.randrange(65537), rng.randrange(65537), rng.randrange(65537)
    h, s, v = colorsys.rgb_to_hsv(R / 65536.0, G / 65536.0, B / 65536.0)
    out.write("rgb2hsv16 %d %d %d %r %r %r\n" % (R, G, B, h, s, v))
out.close()
