// Effects rendered ahead into frames, played on the pixels of a space by the
// running program: layered noise, growing rings and a mesh of drifting cells.
// Each pixel's colour is worked out here from the preset's own settings, the
// grid and the loop position the simulation is held at, and compared with
// the engine's levels, the wire and the plan; then the grid is reshaped
// while the effect plays.

#include "pixel_wall_fixture.h"

#include "orbisk/property_models/fixture_sampler_property_model.h"
#include "orbisk/widgets/fixture_sampler_property_widget.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"

#include <QSpinBox>
#include <QtTest/QTest>

#include <QUuid>

#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace editing_while_simulated {

namespace {

const QUuid AmorphousPreset("{24DCA1FD-5F4B-4FD3-BABC-585B546752BD}");
const QUuid RaindropsPreset("{A9AF42BF-5B3F-4798-871C-A857162AB896}");
const QUuid AuroraPreset("{E0EF1E77-80AA-4BBC-BCC8-9F5203B540B8}");

// A colour ramp sampled without bringing colours to full strength: stored
// colours as they are, between two points each component moved by the
// single-precision fraction and truncated.
using Ramp = std::map<int, Rgb>;
Rgb rampColour(const Ramp &ramp, int position)
{
    if (ramp.empty())
        return Unlit;
    auto at = ramp.lower_bound(position);
    if (at == ramp.end())
        return std::prev(at)->second;
    if (at->first == position || at == ramp.begin())
        return at->second;
    const auto before = std::prev(at);
    const float x = float(position - before->first) / float(at->first - before->first);
    Rgb c;
    for (size_t i = 0; i < 3; ++i)
        c[i] = std::min(255, before->second[i] + int(float(at->second[i] - before->second[i]) * x));
    return c;
}

const int Permutation[256] = {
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

int perm(int i) { return Permutation[i & 255]; }

float gradient(int hash, float x, float y, float z)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float improvedNoise(float x, float y, float z)
{
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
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

float simplexNoise(float x, float y, float z)
{
    const float F3 = 0.33333334f, G3 = 0.16666667f;
    const float s = (x + y + z) * F3;
    const int i = int(std::floor(x + s)), j = int(std::floor(y + s)), k = int(std::floor(z + s));
    const float t = float(i + j + k) * G3;
    const float x0 = x - (float(i) - t), y0 = y - (float(j) - t), z0 = z - (float(k) - t);
    int a1, b1, c1, a2, b2, c2;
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
    float scaleX, scaleY, depth;
    int octaves;
    bool simplex;
    quint16 seed;
    int phase;

    Rgb at(int x, int y, int width, int height, double t) const
    {
        MinStd random(seed);
        const int offsetX = random.intIn(0, 511), offsetY = random.intIn(0, 511);
        const float z0 = float(phase) * depth / 360.0f;
        const float X = float(offsetX) + (scaleX < 0 ? float(x) : float(x) * scaleX / float(width));
        const float Y = float(offsetY) + (scaleY < 0 ? float(y) : float(y) * scaleY / float(height));
        float r = float(double(depth) * t + z0);
        if (r > depth)
            r -= depth;
        const auto noise = simplex ? simplexNoise : improvedNoise;
        float sum = 0;
        for (int i = 0; i < octaves; ++i) {
            const float s = float(1 << i);
            const float w = noise(s * X, s * Y, r), a = noise(s * X, s * Y, r - depth);
            sum += std::pow(0.5f, float(i)) * ((depth - r) * w + r * a) / depth;
        }
        const float v = std::clamp((sum + 1) * 0.5f, 0.0f, 1.0f);
        return rampColour(ramp, int(v * 65535));
    }
};

Noise amorphous() { return {{{0, Red}, {65535, Blue}}, 2.0f, 2.0f, 10.0f, 1, true, 1, 0}; }

// Rings growing from drops spread over the loop, laid over a background.
struct Rings
{
    Ramp ramp;
    Rgb background;
    int periodMs, lifetimeMs;
    float speed, ringWidth;
    int drops;
    quint16 seed;
    bool fade, repeatBands;
    int colourMode; // 0 by age, 1 by the distance inside the ring
};
const Rings Raindrops{{{24192, {38, 208, 255}}, {49371, {34, 123, 229}}}, {32, 70, 218}, 10000, 2000, 4.0f, 4.0f, 50, 4966,
                      true, true, 1};
const Rings SteamCloud{{{0x3FFF, {124, 221, 255}}, {0xFFFF, {0, 157, 211}}}, Unlit, 5000, 4000, 2.0f, 3.0f, 50, 40685,
                       true, true, 0};
const Rings Sunshot{{{0, {255, 212, 0}}, {0xFFFF, Red}}, {255, 212, 0}, 10000, 5000, 10.0f, 8.0f, 8, 50785, false, false, 1};

struct Ripple
{
    struct Drop
    {
        float start;
        int x, y;
    };
    Rings rings;
    std::vector<Drop> drops;

    Ripple(const Rings &settings, int width, int height) : rings(settings)
    {
        MinStd random(rings.seed);
        random.intIn(0, width * height - 1);
        random.intIn(0, width * height - 1);
        for (int i = 0; i < rings.drops; ++i) {
            const int b = random.intIn(0, width * height - 1);
            drops.push_back({float(i) / float(rings.drops), b % width, b / width});
        }
    }

    // One sample: the rings that have reached it, newest over oldest.
    std::array<int, 4> composite(float px, float py, float t) const
    {
        std::array<int, 4> out{rings.background[0], rings.background[1], rings.background[2], 255};
        const float life = std::min(1.0f, float(rings.lifetimeMs) / float(rings.periodMs));
        const float W = rings.ringWidth;
        const int n = int(drops.size());
        const int first = int(std::ceil(t / (1.0f / float(n)))) % n;
        for (int visit = 0; visit < n; ++visit) {
            const Drop &drop = drops[size_t((first + visit) % n)];
            float age = t - drop.start;
            if (age < 0)
                age = t + 1 - drop.start;
            if (age > life)
                continue;
            const float R = float(rings.periodMs) / 1000.0f * (age * rings.speed);
            const float dx = px - float(drop.x), dy = py - float(drop.y);
            const float d = std::sqrt(dy * dy + dx * dx);
            if (R <= d || (!rings.repeatBands && d <= R - W))
                continue;
            float r = age / life;
            if (rings.colourMode == 1)
                r = rings.repeatBands ? ((R - d) - std::floor((R - d) / W) * W) / W : (d - (R - W)) / W;
            if (std::isinf(r))
                continue;
            const Rgb c = rampColour(rings.ramp, int(r * 65535));
            const int a = rings.fade ? std::min(255, 255 - ((int(age / life * 65535) & 0xFFFF) >> 8)) : 255;
            const int v = (255 - a) * out[3];
            for (size_t k = 0; k < 3; ++k)
                out[k] = c[k] * a / 255 + out[k] * v / 65025;
            out[3] = a + v / 255;
        }
        return out;
    }

    // Four samples a pixel.
    Rgb at(int x, int y, double t) const
    {
        Rgb sum{0, 0, 0};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const auto c = composite(float(x) + 0.25f + float(i) / 2, float(y) + 0.25f + float(j) / 2, float(t));
                for (size_t k = 0; k < 3; ++k)
                    sum[k] += c[k];
            }
        for (int &c : sum)
            c >>= 2;
        return sum;
    }
};

// A grid of cells over the pixels, each with its own loop of colours, weight
// and pulse; every pixel mixes the four cells around it.
struct Mesh
{
    struct Cell
    {
        Ramp ramp;
        double weight = 1, phase = 0;
    };
    int columns = 8, rows = 2, cycles = 4;
    std::vector<Cell> cells;

    Mesh()
    {
        const Rgb black{0, 0, 0};
        const std::vector<Rgb> colours{black, {0, 193, 0}, black, {0, 81, 255}, black, {117, 0, 77}, black};
        const int points = 8;
        const double jitter = 65536, variation = 32768;
        MinStd random(28313);
        const auto pick = [&] { return colours[size_t(unsigned(double(colours.size()) * random.real()))]; };
        cells.resize(size_t(rows * columns));
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                Cell &cell = cells[size_t(column + row * columns)];
                const Rgb c0 = pick();
                cell.ramp[0] = c0;
                cell.ramp[65535] = c0;
                for (int j = 1; j <= points; ++j) {
                    const double r = random.real();
                    const double p = double(j) / (points + 1) + (jitter * 0.9 / 65536) / (points + 1) * (r - 0.5);
                    cell.ramp[int(p * 65535)] = pick();
                }
                random.real();
                cell.weight = variation * 0.7 / 65536;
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
            const double at = double(p) * (count - 1) / size;
            *first = int(at);
            *fraction = at - *first;
            *second = *first + 1;
        };
        double fx, fy;
        int i0, i1, j0, j1;
        split(x, columns, width, &fx, &i0, &i1);
        split(y, rows, height, &fy, &j0, &j1);
        const struct
        {
            int i, j;
            double factor;
        } corners[4] = {{i0, j0, (1 - fx) * (1 - fy)}, {i1, j0, fx * (1 - fy)}, {i0, j1, (1 - fx) * fy}, {i1, j1, fx * fy}};
        double sums[3] = {0, 0, 0}, weights = 0;
        for (const auto &corner : corners) {
            const Cell &cell = cells[size_t(corner.i + corner.j * columns)];
            const double w = cell.weight;
            const double b = 1 - w + w * (std::sin(2 * M_PI * (cycles * t + cell.phase)) + 1) * 0.5;
            const Rgb c = rampColour(cell.ramp, int(t * 65535) & 0xFFFF);
            for (size_t k = 0; k < 3; ++k)
                sums[k] += c[k] * b * corner.factor;
            weights += b * corner.factor;
        }
        Rgb out;
        for (size_t k = 0; k < 3; ++k)
            out[k] = std::min(255, int(sums[k] / weights));
        return out;
    }
};

} // namespace

class FrameArrayEffectsOnArrays : public PixelWall
{
protected:
    using Values = std::vector<std::pair<PresetTemplates::PropertyKey, QVariant>>;
    // What pixel (x, y) of a grid of width × height shows at loop phase t.
    using Colour = std::function<Rgb(int x, int y, int width, int height, double t)>;

    // Holds the simulation, then looks for the frame every pixel shows, near
    // the one the clock says: each pixel's colour at that frame on the
    // engine, the wire and the plan; then plays on.
    void expectHeldFrame(const std::string &step, int loopMs, int columns, int rows, const Colour &colour)
    {
        control(SimulatorActions::Pause);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
        const qint64 inLoop = (PlaybackAPI::currentTime() - startedAt) * 10 % loopMs;
        const int frames = frameCount(loopMs), near = frameAt(inLoop, loopMs);
        std::string wrong;
        const qint64 found = firstShown(near, 4, [&](qint64 candidate, size_t p) {
            const int frame = int((candidate + frames) % frames);
            const int x = int(p % 4) * columns / 4, y = int(p / 4) * rows / 2;
            return colour(x, y, columns, rows, double(frame) / frames);
        }, &wrong);
        const int shown = found < 0 ? -1 : int((found + frames) % frames);
        EXPECT_GE(shown, 0) << step << ", " << inLoop << " ms into the loop (frame " << near << " of " << frames
                            << "): " << wrong;
        lastFrame = shown;
        control(SimulatorActions::Play);
    }

    // The scene played, held at a few moments of the loop.
    void expectLoop(const std::string &step, int loopMs, int columns, int rows, const Colour &colour)
    {
        for (int moment = 0; moment < 3; ++moment) {
            expectHeldFrame(step + ", moment " + std::to_string(moment + 1), loopMs, columns, rows, colour);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
    }

    int lastFrame = -1;
};

// The generators this file works its colours out with, against values the
// noise is known to give.
TEST(FrameArrayEffectColours, NoiseGivesItsKnownValues)
{
    EXPECT_FLOAT_EQ(improvedNoise(0.5f, 0.5f, 0.5f), -0.25f);
    EXPECT_NEAR(improvedNoise(1.25f, 2.5f, 0.75f), 0.0709395f, 1e-5);
    EXPECT_NEAR(simplexNoise(1.25f, 2.5f, 0.75f), 0.38675f, 1e-4);
    EXPECT_FLOAT_EQ(simplexNoise(3, 4, 5), 0.0f);
    EXPECT_EQ(frameCount(10000), 300);
    EXPECT_EQ(frameCount(55000), 1650);
}

// Layered noise: every pixel shows the frame the loop is at, also after the
// speed and the scale are changed.
TEST_F(FrameArrayEffectsOnArrays, NoisePlaysTheFramesOfItsLoop)
{
    const PresetTemplates::PropertyKey speed{17, 0}, scale{16, 0};
    const struct
    {
        const char *what;
        Values values;
        int loopMs;
        float scale;
    } cases[] = {
        {"amorphous", {}, 55000, 2.0f},
        {"amorphous at full speed", {{speed, 1.0}}, 5000, 2.0f},
        {"amorphous at scale 5", {{scale, 5.0}}, 55000, 5.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(AmorphousPreset, c.values);
        start();
        Noise noise = amorphous();
        noise.scaleX = noise.scaleY = c.scale;
        expectLoop(c.what, c.loopMs, 4, 2, [&](int x, int y, int w, int h, double t) { return noise.at(x, y, w, h, t); });
        wallShot(QStringLiteral("frame_arrays_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

// Rings from the drops: each pixel shows the background with the rings that
// have reached it at the held moment, coloured by where in the ring it lies
// or by the ring's age.
TEST_F(FrameArrayEffectsOnArrays, DropsPlayTheirRings)
{
    const QUuid SteamCloudPreset("{A9FF3C17-B6DB-408D-BB54-A3ABF0DDE8FA}");
    const QUuid SunshotPreset("{E97582A6-5F82-4ABF-8B00-AB491A029C5C}");
    const PresetTemplates::PropertyKey density{5, 0}, count{4, 0};
    Rings thinSteam = SteamCloud, fewerShots = Sunshot;
    thinSteam.drops = 20;
    fewerShots.drops = 3;
    const struct
    {
        const char *what;
        QUuid preset;
        Values values;
        Rings rings;
    } cases[] = {
        {"raindrops", RaindropsPreset, {}, Raindrops},
        {"steam cloud", SteamCloudPreset, {}, SteamCloud},
        {"thin steam cloud", SteamCloudPreset, {{density, 0.2}}, thinSteam},
        {"sunshot", SunshotPreset, {}, Sunshot},
        // Fewer than the least the count takes.
        {"sunshot of one drop", SunshotPreset, {{count, 1u}}, fewerShots},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(c.preset, c.values);
        start();
        const Ripple ripple(c.rings, 4, 2);
        expectLoop(c.what, c.rings.periodMs, 4, 2, [&](int x, int y, int, int, double t) { return ripple.at(x, y, t); });
        wallShot(QStringLiteral("frame_arrays_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

// The mesh's cells mixed over the pixels as their colours drift.
TEST_F(FrameArrayEffectsOnArrays, AuroraMixesItsCells)
{
    addPresetScene(AuroraPreset, {});
    start();
    const Mesh mesh;
    expectLoop("aurora", 60000, 4, 2, [&](int x, int y, int w, int h, double t) { return mesh.at(x, y, w, h, t); });
    wallShot(QStringLiteral("frame_arrays_aurora.png"));
    stop();
}

// Fewer columns, then fewer rows, while the drops fall: the frames are made
// again for the smaller grid, whose drops land elsewhere, and two pixels
// share each cell; undo gives each pixel its own cell again.
TEST_F(FrameArrayEffectsOnArrays, ReshapingTheGridWhileItPlaysRendersItAgain)
{
    addPresetScene(RaindropsPreset, {});
    start();
    const auto rings = [](int x, int y, int w, int h, double t) { return Ripple(Raindrops, w, h).at(x, y, t); };
    expectHeldFrame("four by two", 10000, 4, 2, rings);

    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerColumnCountCommand>(quint32(wall), 2)));
    ASSERT_TRUE(built());
    expectLoop("two columns", 10000, 2, 2, rings);
    wallShot(QStringLiteral("frame_arrays_raindrops_two_columns.png"));
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerRowCountCommand>(quint32(wall), 1)));
    ASSERT_TRUE(built());
    expectLoop("two columns, one row", 10000, 2, 1, rings);
    undo();
    undo();
    ASSERT_TRUE(built());
    expectLoop("undone", 10000, 4, 2, rings);
    stop();
}

// The pixel grid editor opened while the drops fall, its page's column box
// set to two as a person types it, then Commit: the simulation comes back
// with frames made for the two-column grid; undo and redo of the editor's
// step render the frames again for each grid.
TEST_F(FrameArrayEffectsOnArrays, ColumnsSetOnTheGridPageWhilePlayingAreRenderedAfterCommit)
{
    addPresetScene(RaindropsPreset, {});
    start();
    const auto rings = [](int x, int y, int w, int h, double t) { return Ripple(Raindrops, w, h).at(x, y, t); };
    expectHeldFrame("four by two", 10000, 4, 2, rings);

    FixtureSamplerEditor *editor = engine()->fixtureSamplerEditor();
    ASSERT_NO_FATAL_FAILURE(openGridEditor());

    FixtureSamplerPropertyWidget page(engine()->fixtureSamplerPropertyModel());
    page.show();
    QSpinBox *columns = page.columnsBox();
    EXPECT_EQ(columns->value(), 4);
    columns->setFocus();
    columns->selectAll();
    QTest::keyClicks(columns, QStringLiteral("2"));
    QTest::keyClick(columns, Qt::Key_Return);
    EXPECT_EQ(columns->value(), 2);
    EXPECT_EQ(page.rowsBox()->value(), 2);

    editor->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_TRUE(simulating()) << "the simulation comes back when the editor is left";
    EXPECT_EQ(FixtureSamplers::resolution(wall).columns, 2);
    ASSERT_TRUE(built());
    expectLoop("two columns from the page", 10000, 2, 2, rings);
    wallShot(QStringLiteral("frame_arrays_columns_from_the_page.png"));

    // The editor's work is one step.
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), 1);
    undo();
    EXPECT_EQ(FixtureSamplers::resolution(wall).columns, 4);
    ASSERT_TRUE(built());
    expectLoop("undone", 10000, 4, 2, rings);
    redo();
    EXPECT_EQ(FixtureSamplers::resolution(wall).columns, 2);
    ASSERT_TRUE(built());
    expectLoop("redone", 10000, 2, 2, rings);
    stop();
}

} // namespace editing_while_simulated
