// Particles fired from the centre of a pixel wall, rendered into frames
// and played by the running program: every frame is worked out here from
// the preset's settings and its seeded draws, and each pixel's colour at a
// held moment is compared with the engine, the wire and the plan.

#include "pattern_presets_fixture.h"

#include <memory>

namespace editing_while_simulated {

namespace {

const QUuid EscapeVelocityPreset("{95892934-BDA0-4712-86BA-DEFEB19B7232}");

// Each particle leaves the centre in its own direction at its own moment
// of the loop and brightens over its first radius; where two meet the
// later one shows.
struct Sparks
{
    Rgb background = Unlit, colour{255, 235, 185};
    int loopMs = 3000, count = 200;
    quint32 seed = 55068;

    std::vector<std::vector<Rgb>> frames(int W, int H) const
    {
        MinStd random(seed);
        struct Spark
        {
            double sine, cosine, offset;
        };
        std::vector<Spark> sparks;
        for (int i = 0; i < count; ++i) {
            const double angle = random.real() * 2 * M_PI;
            const double offset = random.real() * 4;
            sparks.push_back({std::sin(angle), std::cos(angle), offset});
        }
        const double w = W / 2.0, h = H / 2.0, r = std::min(w, h);
        std::vector<std::vector<Rgb>> all;
        for (int f = 0; f < 300; ++f) {
            std::vector<Rgb> frame(size_t(W * H), background);
            for (const Spark &spark : sparks) {
                double t = f / 300.0 * 4 + spark.offset;
                if (t > 4)
                    t -= 4;
                const double x = r * spark.cosine * t, y = r * spark.sine * t;
                if (x < -w || x >= w || y < -h || y >= h)
                    continue;
                const double k = std::min(t, 1.0);
                Rgb c;
                for (size_t i = 0; i < 3; ++i)
                    c[i] = std::min(255, int(background[i] + (colour[i] - background[i]) * k));
                frame[size_t(W * int(y + h) + int(x + w))] = c;
            }
            all.push_back(frame);
        }
        return all;
    }
    Look look() const
    {
        const auto shown = std::make_shared<const std::vector<std::vector<Rgb>>>(frames(4, 2));
        const int loop = loopMs;
        return [shown, loop](int x, int y, int w, int, qint64 c) {
            return (*shown)[size_t(frameAt((c * 10 % loop + loop) % loop, loop, 300))][size_t(x + w * y)];
        };
    }
};

} // namespace

class ParticlesFromTheCentre : public PatternPresetsOnArrays
{
};

// Played from its start and held at a few moments: the defaults, slower,
// and fewer particles in another colour.
TEST_F(ParticlesFromTheCentre, SparksFlyOutOverTheWall)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey speed{PresetTemplates::Speed, 0}, count{PresetTemplates::Count, 0},
        colour{PresetTemplates::Colour, 0};
    Sparks slow, fewRed;
    // 21000 − 0.5 × 20000 ms.
    slow.loopMs = 11000;
    fewRed.count = 20;
    fewRed.colour = Red;
    const struct
    {
        const char *what;
        Values values;
        Sparks sparks;
    } cases[] = {
        {"escape velocity", {}, Sparks()},
        {"slow escape velocity", {{speed, 0.5}}, slow},
        {"few red sparks", {{count, 20u}, {colour, PresetTemplates::fromColour(PresetTemplates::makeColour(255, 0, 0))}},
         fewRed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Enough sparks on the wall that the frames tell the moments apart.
        int lit = 0;
        for (const auto &frame : c.sparks.frames(4, 2))
            lit += int(std::count_if(frame.begin(), frame.end(), [](const Rgb &p) { return !near(p, Unlit, 8); }));
        EXPECT_GT(lit, 300) << "lit pixels over the loop";
        addPresetScene(EscapeVelocityPreset, c.values);
        start();
        expectMoments(c.what, c.sparks.look());
        wallShot(QStringLiteral("particles_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

// Edited on the properties page while it plays, the cursor held at a few
// times: each edit plays at once, undo plays each earlier step again and
// redo the last.
TEST_F(ParticlesFromTheCentre, SparksEditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    Sparks made, slow;
    slow.loopMs = 11000;
    Sparks few = slow;
    few.count = 20;
    Sparks red = few;
    red.colour = Red;
    const std::vector<Sparks> states{made, slow, few, red};
    editedOnThePage(EscapeVelocityPreset,
                    {{"slower", typeNumber(Speed, "0.5")}, {"fewer", typeWhole(Count, "20")}, {"red", paint(0, Red)}},
                    [&](const std::string &step, size_t state) {
                        const Look look = states[state].look();
                        for (qint64 ms : {1230, 2770, 4120})
                            expectAtCursor(step, ms, look);
                    },
                    QStringLiteral("particles"));
}

} // namespace editing_while_simulated
