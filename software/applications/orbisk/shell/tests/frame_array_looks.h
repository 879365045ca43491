/*
 * Two independent models give the colour of one pixel at loop phase t, and both finish by looking
 * a position from 0 to 65535 up in a Ramp. Noise hashes lattice corners through one permutation
 * table, sums octaves of the result and uses the sum as the ramp position. Mesh draws all its
 * cells once in its constructor, and its lookup then only reads them. Both take their randomness
 * from a seeded MinStd, so the number and order of draws are part of the result.
 */
#pragma once

// The colours of effects rendered ahead into frames, worked out from a
// preset's settings: layered noise seen through a gradient, and a mesh of
// cells whose colours drift.

#include "pixel_wall_fixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace editing_while_simulated {
namespace frame_looks {

// A colour ramp sampled without bringing colours to full strength: stored
// colours as they are, between two points each component moved by the
// single-precision fraction and truncated.
using Ramp = std::map<int, Rgb>;
// Positions outside the stops take the nearest end colour. Between stops {0, 17, 255} at 0 and
// {37, 142, 255} at 16383, position 8000 gives a fraction of about 0.488 and so {18, 78, 255}.
inline Rgb rampColour(const Ramp &ramp, int position)
{
    if (ramp.empty())
        return Unlit;
    auto at = ramp.lower_bound(position);
    if (at == ramp.end())
        return std::prev(at)->second;
    if (at->first == position || at == ramp.begin())
        return at->second;
    // A stop before this one exists because the first stop has already returned, and map keys
    // differ, so the division below is never by zero.
    const auto before = std::prev(at);
    const float x = float(position - before->first) / float(at->first - before->first);
    Rgb c;
    for (size_t i = 0; i < 3; ++i)
        c[i] = std::min(255, before->second[i] + int(float(at->second[i] - before->second[i]) * x));
    return c;
}

inline const int Permutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps sums past 255 and negative lattice coordinates alike: -1 reads entry 255.
inline int perm(int i) { return Permutation[i & 255]; }

// The low four bits of the hash choose two of the coordinates and their signs. Hash 5 gives -x +
// z.
inline float gradient(int hash, float x, float y, float z)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

inline float improvedNoise(float x, float y, float z)
{
    // Floor, not truncation, keeps the fractions in 0 to 1 for negative input, which Noise passes
    // as r - depth: -0.25 lies in cell -1 with fraction 0.75.
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    // This curve is flat at 0 and 1, so neighbouring cells join without a visible crease.
    const auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const auto lerp = [](float t, float a, float b) { return a + t * (b - a); };
    const float u = fade(x), v = fade(y), w = fade(z);
    const int A = perm(X) + Y, AA = perm(A) + Z, AB = perm(A + 1) + Z;
    const int B = perm(X + 1) + Y, BA = perm(B) + Z, BB = perm(B + 1) + Z;
    return lerp(w,
                lerp(v, lerp(u, gradient(perm(AA), x, y, z), gradient(perm(BA), x - 1, y, z)),
                     lerp(u, gradient(perm(AB), x, y - 1, z), gradient(perm(BB), x - 1, y - 1, z))),
                lerp(v, lerp(u, gradient(perm(AA + 1), x, y, z - 1), gradient(perm(BA + 1), x - 1, y, z - 1)),
                     lerp(u, gradient(perm(AB + 1), x, y - 1, z - 1), gradient(perm(BB + 1), x - 1, y - 1, z - 1))));
}

inline float simplexNoise(float x, float y, float z)
{
    const float F3 = 0.33333334f, G3 = 0.16666667f;
    // Skewing by the coordinate sum turns the tetrahedral cells into unit cubes, so floor can find
    // the cell; t below undoes the skew.
    const float s = (x + y + z) * F3;
    const int i = int(std::floor(x + s)), j = int(std::floor(y + s)), k = int(std::floor(z + s));
    const float t = float(i + j + k) * G3;
    const float x0 = x - (float(i) - t), y0 = y - (float(j) - t), z0 = z - (float(k) - t);
    int a1, b1, c1, a2, b2, c2;
    // The order of the three offsets selects one of six tetrahedra: step first along the largest,
    // then along the second largest. Offsets 0.3, 0.1, 0.2 give the corners (1, 0, 0) and (1, 0,
    // 1).
    if (x0 >= y0) {
        if (y0 >= z0) {
            a1 = 1, b1 = 0, c1 = 0, a2 = 1, b2 = 1, c2 = 0;
        } else if (x0 >= z0) {
            a1 = 1, b1 = 0, c1 = 0, a2 = 1, b2 = 0, c2 = 1;
        } else {
            a1 = 0, b1 = 0, c1 = 1, a2 = 1, b2 = 0, c2 = 1;
        }
    } else if (y0 < z0) {
        a1 = 0, b1 = 0, c1 = 1, a2 = 0, b2 = 1, c2 = 1;
    } else if (x0 < z0) {
        a1 = 0, b1 = 1, c1 = 0, a2 = 0, b2 = 1, c2 = 1;
    } else {
        a1 = 0, b1 = 1, c1 = 0, a2 = 1, b2 = 1, c2 = 0;
    }
    const float last = -1 + 0.5f;
    const float corners[4][3] = {{x0, y0, z0},
                                 {x0 - a1 + G3, y0 - b1 + G3, z0 - c1 + G3},
                                 {x0 - a2 + 2 * G3, y0 - b2 + 2 * G3, z0 - c2 + 2 * G3},
                                 {x0 + last, y0 + last, z0 + last}};
    const int offsets[4][3] = {{0, 0, 0}, {a1, b1, c1}, {a2, b2, c2}, {1, 1, 1}};
    float sum = 0;
    for (int n = 0; n < 4; ++n) {
        const float dx = corners[n][0], dy = corners[n][1], dz = corners[n][2];
        float q = 0.6f - dx * dx - dy * dy - dz * dz;
        // A corner out of reach must be dropped here, since the squaring below would make its
        // negative value count as positive.
        if (q < 0)
            continue;
        const int index = perm(i + offsets[n][0] + perm(j + offsets[n][1] + perm(k + offsets[n][2])));
        q *= q;
        sum += q * q * gradient(index, dx, dy, dz);
    }
    return 32 * sum;
}

// Layered noise seen through a gradient, the third dimension running once
// around the loop.
struct Noise
{
    Ramp ramp;
    // A negative scale means one noise unit per pixel; otherwise it is the number of units across
    // the whole side. The depth is a divisor and must not be zero.
    float scaleX, scaleY, depth;
    int octaves;
    bool simplex;
    quint16 seed;
    int phase;

    Rgb at(int x, int y, int width, int height, double t) const
    {
        // Seeding afresh on every call gives all pixels and times the same offsets; X has to be
        // drawn before Y.
        MinStd random(seed);
        const int offsetX = random.intIn(0, 511), offsetY = random.intIn(0, 511);
        const float z0 = float(phase) * depth / 360.0f;
        const float X = float(offsetX) + (scaleX < 0 ? float(x) : float(x) * scaleX / float(width));
        const float Y = float(offsetY) + (scaleY < 0 ? float(y) : float(y) * scaleY / float(height));
        // With depth 8, phase 180 and t 0.75 this is 6 + 4 = 10, wrapped to 2. One subtraction is
        // enough while t stays below 1 and phase within 0 to 360.
        float r = float(double(depth) * t + z0);
        if (r > depth)
            r -= depth;
        const auto noise = simplex ? simplexNoise : improvedNoise;
        float sum = 0;
        for (int i = 0; i < octaves; ++i) {
            const float s = float(1 << i);
            // Blending two samples one depth apart closes the loop: at r = 0 only the first
            // counts, and as r nears depth the second arrives at that same point. r is left out of
            // the octave scaling so that this holds for each octave.
            const float w = noise(s * X, s * Y, r), a = noise(s * X, s * Y, r - depth);
            sum += std::pow(0.5f, float(i)) * ((depth - r) * w + r * a) / depth;
        }
        // Several octaves can sum beyond -1 to 1, hence the clamp. A sum of 0 lands at position
        // 32767.
        const float v = std::clamp((sum + 1) * 0.5f, 0.0f, 1.0f);
        return rampColour(ramp, int(v * 65535));
    }
};


// A grid of cells over the pixels, each with its own loop of colours, weight
// and pulse; every pixel mixes the four cells around it.
struct MeshSettings
{
    std::vector<Rgb> colours;
    // Colours picked along a ramp through the list rather than from it.
    bool palette = false;
    int points = 8;
    // Both are fractions of 65536, so 65536 is full strength.
    double jitter = 65536, variation = 32768;
    bool waves = true;
    // A whole number of cycles brings the pulse back to its starting value at the loop's end.
    int cycles = 4, columns = 8, rows = 2;
    quint32 seed = 1;
};

struct Mesh
{
    struct Cell
    {
        Ramp ramp;
        double weight = 1, phase = 0;
    };
    MeshSettings settings;
    std::vector<Cell> cells;

    explicit Mesh(const MeshSettings &made) : settings(made)
    {
        const std::vector<Rgb> &colours = settings.colours;
        Ramp palette;
        // Five colours land at 0, 16383, 32767, 49151 and 65535. Fewer than two would divide by
        // zero, so the palette then stays empty and picks from it are Unlit.
        for (size_t i = 0; i < colours.size() && colours.size() > 1; ++i)
            palette[int(i * 65535 / (colours.size() - 1))] = colours[i];
        MinStd random(settings.seed);
        const auto pick = [&] {
            const double r = random.real();
            return settings.palette ? rampColour(palette, int(r * 65535)) : colours[size_t(unsigned(double(colours.size()) * r))];
        };
        const int points = settings.points;
        cells.resize(size_t(settings.rows * settings.columns));
        for (int row = 0; row < settings.rows; ++row)
            for (int column = 0; column < settings.columns; ++column) {
                Cell &cell = cells[size_t(column + row * settings.columns)];
                const Rgb c0 = pick();
                cell.ramp[0] = c0;
                // The same colour at both ends lets the loop restart without a jump.
                cell.ramp[65535] = c0;
                for (int j = 1; j <= points; ++j) {
                    const double r = random.real();
                    // At full jitter a point moves at most 0.45 of the spacing either way, so
                    // neighbours cannot swap. With 4 points the first lies between 0.11 and 0.29.
                    const double p = double(j) / (points + 1) + (settings.jitter * 0.9 / 65536) / (points + 1) * (r - 0.5);
                    cell.ramp[int(p * 65535)] = pick();
                }
                const double amp = settings.variation * 0.7 / 65536;
                if (settings.waves) {
                    // The value is discarded, but drawing it keeps the phase and all later cells
                    // at the same place in the random sequence as without waves.
                    random.real();
                    cell.weight = amp;
                } else {
                    cell.weight = random.real() * amp + (1 - amp);
                }
                cell.phase = random.real();
            }
    }

    Rgb at(int x, int y, int width, int height, double t) const
    {
        const auto split = [](int p, int count, int size, double *fraction, int *first, int *second) {
            *fraction = 0;
            *first = *second = 0;
            if (count < 2)
                return;
            // Pixel 3 of 4 over 10 columns gives 6.75: cells 6 and 7, mixed a quarter to three
            // quarters. As p is below size, the second cell stays inside the grid.
            const double at = double(p) * (count - 1) / size;
            *first = int(at);
            *fraction = at - *first;
            *second = *first + 1;
        };
        double fx, fy;
        int i0, i1, j0, j1;
        split(x, settings.columns, width, &fx, &i0, &i1);
        split(y, settings.rows, height, &fy, &j0, &j1);
        const struct
        {
            int i, j;
            double factor;
        } corners[4] = {{i0, j0, (1 - fx) * (1 - fy)}, {i1, j0, fx * (1 - fy)}, {i0, j1, (1 - fx) * fy}, {i1, j1, fx * fy}};
        double sums[3] = {0, 0, 0}, weights = 0;
        for (const auto &corner : corners) {
            const Cell &cell = cells[size_t(corner.i + corner.j * settings.columns)];
            const double w = cell.weight;
            // With waves the weight is the depth of the pulse: 0.7 swings the factor between 0.3
            // and 1.
            const double b = settings.waves ? 1 - w + w * (std::sin(2 * M_PI * (settings.cycles * t + cell.phase)) + 1) * 0.5 : w;
            const Rgb c = rampColour(cell.ramp, int(t * 65535) & 0xFFFF);
            for (size_t k = 0; k < 3; ++k)
                sums[k] += c[k] * b * corner.factor;
            weights += b * corner.factor;
        }
        Rgb out;
        // Dividing by the summed weights makes them shift the mix between cells without dimming
        // it, so a grid of one cell shows its ramp colour whatever its weight, apart from
        // truncation.
        for (size_t k = 0; k < 3; ++k)
            out[k] = std::min(255, int(sums[k] / weights));
        return out;
    }
};

} // namespace frame_looks
} // namespace editing_while_simulated
