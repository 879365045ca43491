// Presets that the controllers animate themselves, played on the pixels of a
// space by the running program: which pixels must show one colour at every
// moment (those at one place of the preset's pattern, or in one tile), held
// at a few moments of the loop, on the engine, the wire and the plan.

#include "pattern_presets_fixture.h"

#include <algorithm>
#include <optional>
#include <set>

namespace editing_while_simulated {

namespace {

const QUuid RainbowHaloPreset("{2A556493-0F2C-4BD7-85B2-C989339615C3}");
const QUuid RainbowWipePreset("{6397E1E0-7897-41A1-B8DD-2DB7EE5ED6B6}");
const QUuid TilesPreset("{582EE5CB-07DE-4D58-9C58-7028B9C1F7B9}");

// Tiles cut into blocks, each block following one of the colour groups at
// its own phase: what each pixel of a width × height grid shows a number of
// hundredths into the loop, where the Parts fix it (in a step's hold, or in a
// fade between two equal colours); unset elsewhere.
struct Tiling
{
    int width = 4, height = 2, tileWidth = 3, tileHeight = 4, levels = 1, groups = 6, steps = 4;
    int period = 6000, fade = 750;
    quint16 seed = 34625;
    // The three flat bands of the gradient.
    static Rgb band(int position)
    {
        return position <= 21845 ? Red : position <= 43690 ? Blue : Rgb{255, 125, 0};
    }

    std::vector<std::optional<Rgb>> at(qint64 hundredths) const
    {
        MinStd draws(seed);
        std::vector<std::vector<Rgb>> colours(static_cast<size_t>(groups));
        for (auto &group : colours)
            for (int s = 0; s < steps; ++s)
                group.push_back(band(draws.intIn(0, 65535)));
        const int columns = (width + tileWidth - 1) / tileWidth, rows = (height + tileHeight - 1) / tileHeight;
        const int K = (columns + rows) * (columns + rows - 1) / 2;
        std::vector<int> values;
        for (int k = 0; k < K; ++k)
            values.push_back(draws.intIn(0, 65535));
        const auto pair = [](int i, int j) { return (i + j) * (i + j + 1) / 2 + j; };
        std::vector<std::optional<Rgb>> shown;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int i = x / tileWidth, j = y / tileHeight, a = tileWidth, b = tileHeight;
                int idx = pair(i, j);
                bool across = levels > 0 && (values[size_t(idx)] & 2);
                for (int level = 0; level < levels && a && b; ++level) {
                    const int v = values[size_t(idx)];
                    if (!(v & 1))
                        break;
                    const bool first = v & 4;
                    if (across) {
                        if (((x % a) < a / 2) != first)
                            break;
                        ++i, a /= 2, across = false;
                    } else {
                        if (((y % b) < b / 2) != first)
                            break;
                        ++j, b /= 2, across = true;
                    }
                    idx = pair(i, j) % K;
                }
                const int value = values[size_t(idx)];
                const std::vector<Rgb> &group = colours[size_t(value % groups)];
                const int stepTime = period / steps;
                const int at = int((hundredths + qint64(period) * value / 65535) % period);
                const int step = at / stepTime, into = at % stepTime;
                const Rgb now = group[size_t(step)], next = group[size_t((step + 1) % steps)];
                // A few frames' margin either side of a change.
                const bool holding = into > 20 && into < stepTime - fade - 20;
                shown.push_back(holding || now == next ? std::optional<Rgb>(now) : std::nullopt);
            }
        return shown;
    }
};

} // namespace

class AnimatedPixelPresets : public PatternPresetsOnArrays
{
protected:
    // Every colour the project's hue waveforms turn red through, one point
    // of the turn after another: a full hue (one component full, one off),
    // except near green and blue, where the waveforms bend between two of
    // their entries and the sampling between those mixes two full hues
    // (a few steps of both other components).
    std::set<Rgb> hueCircle() const
    {
        const auto waves = hueWaves();
        std::set<Rgb> circle;
        for (qint64 f = 0; f < 0x10000; ++f)
            circle.insert(hueTurned(waves, Red, f).hue);
        return circle;
    }

    // Held at a few moments of the loop: every pixel lit and showing a
    // colour of the hue circle, the pixels of one group all showing what
    // its first pixel plays (on the engine, the wire and the plan); the
    // groups apart at some moment, and the colours moving from one moment
    // to the next.
    void expectTurningHues(const std::string &step, const std::vector<int> &groupOf,
                           const std::set<Rgb> &circle)
    {
        const auto onCircle = [&](const Rgb &c) {
            return std::any_of(circle.begin(), circle.end(), [&](const Rgb &k) { return near(c, k, 1); });
        };
        std::vector<std::vector<Rgb>> seen;
        for (int moment = 0; moment < 4; ++moment) {
            hold();
            std::map<int, Rgb> firstOf;
            for (size_t p = 0; p < pixels.size(); ++p)
                firstOf.emplace(groupOf[p], playedColour(pixels[p].element));
            std::string wrong;
            EXPECT_TRUE(within([&] { return (wrong = wrongPixels([&](size_t p) { return firstOf.at(groupOf[p]); })).empty(); },
                               3000))
                << step << ", moment " << moment + 1 << ": " << wrong;
            std::vector<Rgb> played;
            for (size_t p = 0; p < pixels.size(); ++p) {
                played.push_back(playedColour(pixels[p].element));
                const Rgb &c = played.back();
                EXPECT_TRUE(onCircle(c)) << step << ", moment " << moment + 1 << ": pixel " << p << " plays "
                                         << text(c) << ", no colour of the hue circle";
            }
            seen.push_back(played);
            playFor(90);
        }
        bool apart = false, moved = false;
        for (size_t m = 0; m < seen.size(); ++m)
            for (size_t p = 0; p < pixels.size(); ++p) {
                for (size_t q = 0; q < pixels.size(); ++q)
                    apart = apart || (groupOf[p] != groupOf[q] && !near(seen[m][p], seen[m][q], 6));
                moved = moved || (m > 0 && !near(seen[m][p], seen[m - 1][p], 6));
            }
        EXPECT_TRUE(apart) << step << ": the groups never differ";
        EXPECT_TRUE(moved) << step << ": the colours stand still";
    }
};

// A red turned around the hue circle over the pattern: pixel p of the wall
// is in column p % 4, row p / 4.
TEST_F(AnimatedPixelPresets, RainbowsTurnFullHuesOverThePattern)
{
    const PresetTemplates::PropertyKey direction{6, 0};
    const auto byDistance = [] {
        // Radial: the middle four pixels are nearer the centre than the corners.
        std::vector<int> g;
        for (int p = 0; p < 8; ++p)
            g.push_back(p % 4 == 1 || p % 4 == 2 ? 1 : 0);
        return g;
    };
    const auto byColumn = [] {
        std::vector<int> g;
        for (int p = 0; p < 8; ++p)
            g.push_back(p % 4);
        return g;
    };
    const struct
    {
        const char *what;
        QUuid preset;
        Values values;
        std::vector<int> groups;
    } cases[] = {
        {"rainbow halo", RainbowHaloPreset, {}, byDistance()},
        {"rainbow wipe", RainbowWipePreset, {}, byColumn()},
        {"rainbow wipe backwards", RainbowWipePreset, {{direction, 1}}, byColumn()},
    };
    const std::set<Rgb> circle = hueCircle();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(c.preset, c.values);
        start();
        expectTurningHues(c.what, c.groups, circle);
        wallShot(QStringLiteral("animated_presets_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

} // namespace editing_while_simulated

namespace editing_while_simulated {

// Tiles of three by four over the wall's four by two pixels: the first tile
// is split once across, so its first column follows another colour group at
// another phase than the rest; with tiles one pixel wide every column is a
// tile of its own.
TEST_F(AnimatedPixelPresets, TilesFollowTheirColourGroups)
{
    const PresetTemplates::PropertyKey tileWidth{21, 0};
    Tiling narrow;
    narrow.tileWidth = 1;
    const struct
    {
        const char *what;
        Values values;
        Tiling tiling;
    } cases[] = {{"tiles", {}, Tiling()}, {"tiles one pixel wide", {{tileWidth, 1u}}, narrow}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(TilesPreset, c.values);
        // Started forty seconds ago, where the groups have moved apart.
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        startedAt = PlaybackAPI::currentTime() - 4000;
        PlaybackAPI::startScene(scene, 0, startedAt);
        for (int moment = 0; moment < 3; ++moment) {
            hold();
            const qint64 at = PlaybackAPI::currentTime() - startedAt;
            const auto shown = c.tiling.at(at);
            std::string wrong;
            EXPECT_TRUE(within([&] {
                return (wrong = wrongPixels([&](size_t p) { return shown[p].value_or(playedColour(pixels[p].element)); }))
                    .empty();
            }, 3000)) << c.what << ", " << at << " hundredths in: " << wrong;
            playFor(150);
        }
        wallShot(QStringLiteral("animated_presets_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

} // namespace editing_while_simulated
