/*
 * Computes two kinds of gradient noise: one blends the eight corners of a cube, the other sums
 * four corners of a tetrahedron in a skewed grid. Both hash whole cell coordinates through
 * NoisePermutation and let noiseGrad turn the hash into a slope.
 */
#include "lx_engine/programming/noise.h"

#include "lx_objects/util/startup_constants.h"

#include <cmath>
#include <cstdint>

namespace {

// Slope and curvature of this curve are zero at 0 and 1, so neighbouring cells join without a
// visible crease.
inline float noiseFade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float noiseLerp(float t, float a, float b) { return a + t * (b - a); }

// Only the low four bits count; they pick two of the three offsets and their signs: hash 0 gives x
// + y, hash 1 gives -x + y.
inline float noiseGrad(int hash, float x, float y, float z)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// Lattice indices are 64-bit: near 2^30 their sums no longer fit an int,
// while the table only ever sees the low eight bits.
inline int simplexPerm(std::int64_t i) { return NoisePermutation[size_t(i & 255)]; }

} // namespace

float improvedNoise3(float x, float y, float z)
{
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    // Cells repeat every 256 steps. With table values up to 255 the nested lookups below reach
    // index 511, so the table needs 512 entries.
    const int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    const float u = noiseFade(x), v = noiseFade(y), w = noiseFade(z);
    const int *p = NoisePermutation.data();
    const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    return noiseLerp(w,
                     noiseLerp(v, noiseLerp(u, noiseGrad(p[AA], x, y, z), noiseGrad(p[BA], x - 1, y, z)),
                               noiseLerp(u, noiseGrad(p[AB], x, y - 1, z), noiseGrad(p[BB], x - 1, y - 1, z))),
                     noiseLerp(v,
                               noiseLerp(u, noiseGrad(p[AA + 1], x, y, z - 1), noiseGrad(p[BA + 1], x - 1, y, z - 1)),
                               noiseLerp(u, noiseGrad(p[AB + 1], x, y - 1, z - 1),
                                         noiseGrad(p[BB + 1], x - 1, y - 1, z - 1))));
}

float simplexNoise3(float x, float y, float z)
{
    const float F3 = 0.33333334f;
    const float G3 = 0.16666667f;
    // Skewing by s makes the cell a unit cube that floor can find; t takes its corner back to
    // unskewed space.
    const float s = (x + y + z) * F3;
    const std::int64_t i = std::int64_t(std::floor(x + s));
    const std::int64_t j = std::int64_t(std::floor(y + s));
    const std::int64_t k = std::int64_t(std::floor(z + s));
    const float t = float(i + j + k) * G3;
    const float x0 = x - (float(i) - t);
    const float y0 = y - (float(j) - t);
    const float z0 = z - (float(k) - t);

    int i1, j1, k1, i2, j2, k2;
    // The order of the offsets picks one of six tetrahedra: the largest axis is stepped first,
    // then the second. Offsets 0.5, 0.3, 0.1 go through (1,0,0) and (1,1,0).
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
        } else {
            i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
        } else if (x0 < z0) {
            i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
        } else {
            i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
    }

    const float x1 = x0 - float(i1) + G3, y1 = y0 - float(j1) + G3, z1 = z0 - float(k1) + G3;
    const float x2 = x0 - float(i2) + 2.0f * G3, y2 = y0 - float(j2) + 2.0f * G3, z2 = z0 - float(k2) + 2.0f * G3;
    const float last = -1.0f + 0.5f;
    const float x3 = x0 + last, y3 = y0 + last, z3 = z0 + last;

    const auto corner = [&](int a, int b, int c, float dx, float dy, float dz) {
        // A corner fades with distance and adds nothing past a squared distance of 0.6; the test
        // is needed because squaring would turn a negative tt positive.
        float tt = 0.6f - dx * dx - dy * dy - dz * dz;
        if (tt < 0.0f)
            return 0.0f;
        const int index = simplexPerm(i + a + simplexPerm(j + b + simplexPerm(k + c)));
        tt *= tt;
        return tt * tt * noiseGrad(index, dx, dy, dz);
    };
    return 32.0f * (corner(0, 0, 0, x0, y0, z0) + corner(i1, j1, k1, x1, y1, z1) + corner(i2, j2, k2, x2, y2, z2) +
                    corner(1, 1, 1, x3, y3, z3));
}
