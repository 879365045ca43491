// The flickers and the shimmer on the wall's fixtures: their draws are the
// controllers' own, so what is checked is what does not depend on them. A
// flicker holds every dimmer at the ramp's brightest and steps each pixel's
// colour through the ramp's samples, in step where it is one for all; a
// shimmer keeps each pixel on the way between its two colours with a period
// of its own within the range its speed and density give. Edits on the page
// change what they set and keep the rest: undone, every pixel shows at the
// cursor again what it showed there before.

#include "flicker_looks.h"

namespace editing_while_simulated {

namespace {

using namespace flicker_looks;

const QUuid ShimmerPreset("{85513E28-D873-4C74-993D-A33D19CA23E9}");

// How far a colour lies from the way through the steps, one to the next.
double offTheSteps(const Rgb &c, const std::vector<Rgb> &steps)
{
    double best = 1e9;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const Rgb &a = steps[i], &b = steps[i + 1];
        double along = 0, length = 0;
        for (size_t k = 0; k < 3; ++k) {
            along += double(c[k] - a[k]) * (b[k] - a[k]);
            length += double(b[k] - a[k]) * (b[k] - a[k]);
        }
        const double s = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0;
        double worst = 0;
        for (size_t k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(c[k] - (a[k] + s * (b[k] - a[k]))));
        best = std::min(best, worst);
    }
    return best;
}

} // namespace

class RandomPresetsOnFixtures : public PatternPresetsOnArrays
{
protected:
    // What every pixel showed at a cursor time in each state of the edits,
    // so that a state come back to is held to what it showed before.
    using Shown = std::map<std::pair<size_t, qint64>, std::vector<Seen>>;

    static std::string differences(const std::vector<Seen> &now, const std::vector<Seen> &before)
    {
        std::string wrong;
        for (size_t p = 0; p < now.size() && p < before.size(); ++p) {
            if (std::abs(now[p].played - before[p].played) > 0.02 || !near(now[p].playedHue, before[p].playedHue, 3))
                wrong += "pixel " + std::to_string(p) + " plays " + text(now[p].playedHue) + " at " +
                         std::to_string(now[p].played) + " for " + text(before[p].playedHue) + " at " +
                         std::to_string(before[p].played) + " ";
        }
        return wrong;
    }

    // Each pixel at the cursor: its dimmer full, its colour on the way
    // through the steps, the same on the wire and the plan; all pixels one
    // colour when the flicker is one for all.
    std::vector<Seen> expectFlicker(const std::string &step, const std::vector<Rgb> &steps, bool inStep)
    {
        std::vector<Seen> all;
        std::string wrong;
        for (size_t p = 0; p < pixels.size(); ++p) {
            const Seen s = seen(p);
            all.push_back(s);
            const std::string at = "pixel " + std::to_string(p);
            if (std::abs(s.played - 1) > 0.025 || std::abs(s.sent - 1) > 0.025)
                wrong += at + " dimmed to " + std::to_string(s.played) + " / " + std::to_string(s.sent) + " ";
            if (offTheSteps(s.playedHue, steps) > 3)
                wrong += at + " plays " + text(s.playedHue) + " off the ramp ";
            if (!near(s.sentHue, s.playedHue) || !near(s.drawn, s.playedHue, 4))
                wrong += at + " sends " + text(s.sentHue) + " drawn " + text(s.drawn) + " for " + text(s.playedHue) + " ";
            if (inStep && !near(s.playedHue, all.front().playedHue))
                wrong += at + " out of step ";
        }
        EXPECT_EQ(wrong, "") << step;
        return all;
    }

    // The preset edited on the page at three cursor times, undone and
    // redone: each state checked, and held to what it showed the first time.
    void flickerEdited(const QUuid &preset, const std::vector<PageEdit> &edits,
                       const std::vector<std::vector<Rgb>> &steps, bool inStep, const QString &shots)
    {
        Shown shown;
        bool apart = false;
        editedOnThePage(preset, edits, [&](const std::string &step, size_t state) {
            for (qint64 ms : {1230, 7710, 25010}) {
                atCursor(step, ms, [&] {
                    const std::vector<Seen> now = expectFlicker(step + " at " + std::to_string(ms) + " ms", steps[state], inStep);
                    for (const Seen &s : now)
                        apart |= !near(s.playedHue, now.front().playedHue);
                    const auto before = shown.find({state, ms});
                    if (before == shown.end())
                        shown[{state, ms}] = now;
                    else
                        EXPECT_EQ(differences(now, before->second), "") << step << " at " << ms << " ms, as before";
                });
            }
        }, shots);
        EXPECT_NE(apart, inStep) << "pixels of a flicker drawn for each flickered together";
    }
};

// The flicker's defaults are one for all; a style changes its speed, not
// its colours nor its draws.
TEST_F(RandomPresetsOnFixtures, FlickerStepsAllPixelsTogetherThroughItsFlames)
{
    using namespace PresetTemplates;
    const auto steps = flickerSteps(FlickerRamp);
    flickerEdited(FlickerPreset, {{"lava", pick(Style, "Lava")}}, {steps, steps}, true, QStringLiteral("flicker"));
}

TEST_F(RandomPresetsOnFixtures, BrimstoneFlickersEachPixelOnItsOwn)
{
    using namespace PresetTemplates;
    const auto steps = flickerSteps(BrimstoneRamp);
    flickerEdited(BrimstonePreset, {{"flames", pick(Style, "Flames")}}, {steps, steps}, false,
                  QStringLiteral("brimstone"));
}

// A new colour gives the nebula a new ramp; its draws stay.
TEST_F(RandomPresetsOnFixtures, NebulaFlickersThroughTheColourSetOnThePage)
{
    using namespace PresetTemplates;
    const Rgb purple{170, 0, 255};
    flickerEdited(NebulaPreset, {{"green", paint(0, Green)}, {"cosmos", pick(Style, "Cosmos")}},
                  {flickerSteps(nebulaRamp(purple)), flickerSteps(nebulaRamp(Green)), flickerSteps(nebulaRamp(Green))},
                  false, QStringLiteral("nebula"));
}

// The shimmer's warm white twinkling out of black: black lends only its
// darkness, so each pixel keeps the warm hue at every brightness. At full speed
// and density each pixel repeats within 0.5625 to 1.1875 of the base period
// of 50 hundredths, not all alike; the slower defaults and each edit undone
// show at the cursor what they showed before.
TEST_F(RandomPresetsOnFixtures, ShimmerTwinklesEachPixelWithinItsPeriodRange)
{
    using namespace PresetTemplates;
    const Rgb warm{255, 235, 185};
    // At whatever brightness the pixel stands, on the engine, the wire and
    // the plan.
    const auto onTheWay = [&](const Seen &s) { return wrongLit(s, {warm, s.played}); };
    // Stepped faster than the plan is drawn: the engine and the wire only.
    const auto played = [&](const Seen &s) {
        std::string wrong;
        const std::string at = "pixel " + std::to_string(s.pixel);
        if (std::abs(s.sent - s.played) > 0.025)
            wrong += at + " sends " + std::to_string(s.sent) + " for " + std::to_string(s.played) + " ";
        if (s.played > 0.05 && (!near(s.playedHue, warm) || !near(s.sentHue, warm)))
            wrong += at + " plays " + text(s.playedHue) + " sends " + text(s.sentHue) + " ";
        return wrong;
    };
    Shown shown;
    bool measured = false;
    editedOnThePage(ShimmerPreset, {{"full speed", typeNumber(Speed, "1")}, {"full density", typeNumber(Density, "1")}},
                    [&](const std::string &step, size_t state) {
        for (qint64 ms : {1230, 7710, 25010}) {
            atCursor(step, ms, [&] {
                std::vector<Seen> now;
                std::string wrong;
                for (size_t p = 0; p < pixels.size(); ++p) {
                    now.push_back(seen(p));
                    wrong += onTheWay(now.back());
                }
                EXPECT_EQ(wrong, "") << step << " at " << ms << " ms";
                const auto before = shown.find({state, ms});
                if (before == shown.end())
                    shown[{state, ms}] = now;
                else
                    EXPECT_EQ(differences(now, before->second), "") << step << " at " << ms << " ms, as before";
            });
        }
        // Once: the redone edit is held to the same looks above.
        if (state != 2 || measured)
            return;
        measured = true;
        // A hundredth at a time over a second and a half.
        const qint64 from = 30000, span = 150;
        std::vector<std::vector<double>> levels(pixels.size());
        TimeCursor *cursor = engine()->timeCursor();
        for (qint64 c = 0; c < span; ++c) {
            cursor->setTime(std::chrono::milliseconds((from / 10 + c) * 10));
            ASSERT_TRUE(within([&] { return PlaybackAPI::timelinePosition(quint32(contentOf(scene))) == (from / 10 + c) * 10; }))
                << step;
            // The frames at the held time reach the wire.
            ShellTest::engineFrames(3);
            for (size_t p = 0; p < pixels.size(); ++p) {
                const Seen s = seen(p);
                EXPECT_EQ(played(s), "") << step << " at " << (from / 10 + c) * 10 << " ms";
                levels[p].push_back(s.played);
            }
        }
        std::set<qint64> periods;
        for (size_t p = 0; p < pixels.size(); ++p) {
            const auto &L = levels[p];
            EXPECT_GT(*std::max_element(L.begin(), L.end()) - *std::min_element(L.begin(), L.end()), 0.3)
                << "pixel " << p << " twinkles";
            qint64 period = -1;
            for (qint64 P = 20; P <= 75 && period < 0; ++P) {
                bool repeats = true;
                for (qint64 t = 0; t + P < span && repeats; ++t)
                    repeats = std::abs(L[size_t(t)] - L[size_t(t + P)]) <= 0.02;
                if (repeats)
                    period = P;
            }
            EXPECT_GE(period, 28) << step << ", pixel " << p;
            EXPECT_LE(period, 59) << step << ", pixel " << p;
            periods.insert(period);
        }
        EXPECT_GT(periods.size(), 1u) << step << ": every pixel twinkles at one rate";
    }, QStringLiteral("shimmer"));
}

} // namespace editing_while_simulated
