// Colour lists stepped over a chevron and over a mirrored ramp, and pixels
// that light up at random moments of their own and fall dark again,
// played by the running program: each pixel's brightness and hue at a held
// moment is worked out here from the preset's settings, the pattern and the
// effect clock, and compared with the engine, the wire and the plan.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid ShowTheWayPreset("{096805BD-393A-48E0-97EF-B26907FC0AC5}");
const QUuid AcidSymmetryPreset("{15458E19-3BDC-4973-86D9-C1AD488CAC65}");
const QUuid RadioactiveDecayPreset("{151BC41E-B889-4048-A93B-57C54B3487A6}");
const QUuid ColourSequencePreset("{57B7E3DD-C696-4EAD-971C-F01BBFFADA26}");
const QUuid ColourSequenceChasePreset("{067FB6E4-4C65-486B-A680-11F61E1670C1}");

const Rgb FullYellow{255, 255, 0};

// Black into yellow and back once a second along a chevron pointing right.
Steps showTheWay()
{
    Steps way;
    way.colours = {Unlit, FullYellow};
    way.loopMs = 1000;
    way.fadeMs = 100;
    way.pattern.kind = Pattern::Chevron;
    way.pattern.angle = 90;
    way.pattern.twist = 30;
    way.pattern.repeatCount = 0x10000;
    return way;
}

// Four colours moving in from both long edges towards the centre line.
Steps acidSymmetry()
{
    Steps acid;
    acid.colours = {{255, 0, 174}, {255, 120, 0}, {18, 255, 0}, {0, 255, 217}};
    acid.fadeMs = 625;
    acid.inwards = true;
    acid.pattern.kind = Pattern::MirroredLinear;
    acid.pattern.angle = 90;
    acid.pattern.repeatCount = 0x10000;
    acid.pattern.repeatMode = 2;
    return acid;
}

// A pixel that rests at a dim blue and, over the last part of its own
// cycle, brightens into the colour, then falls back at once.
struct Decay
{
    Rgb colour{255, 0, 255}, dark{0, 0, 10};
    int loopMs = 10000, widthPercent = 25;

    qint64 period() const { return loopMs / 10; }
    // At clock c, for a pixel whose cycle is offset by o hundredths.
    Lit at(const CurveTable &ramp, qint64 o, qint64 c) const
    {
        const qint64 P = period(), W = P * widthPercent / 100, w = W > 0 ? (W << 16) / P : 0x10000;
        const qint64 p = cyclePhase(c, P, o);
        const qint64 end = w >= 0x10000 ? p : 0x10000 - p < w ? ((w + p - 0x10000) << 16) / w : 0;
        const qint64 s = sample(ramp, end);
        const Lit lit = litOf(colour), rest = litOf(dark);
        return {mix(lit.hue, rest.hue, s), rest.level + (lit.level - rest.level) * double(s) / 0x10000};
    }
};

// The colour list of the row presets: every fixture in step.
Steps inStep()
{
    Steps row;
    row.loopMs = 8000;
    row.fadeMs = 250;
    row.offset = [](int, int, qint64) { return qint64(0); };
    return row;
}

// The list spread along the wall's fixtures in their order: each a
// count-th of the loop behind the one before.
Steps spreadOver(const std::vector<qint64> &places)
{
    Steps chase = inStep();
    chase.loopMs = 32000;
    chase.fadeMs = 0;
    const qint64 count = *std::max_element(places.begin(), places.end()) + 1;
    chase.offset = [places, count](int x, int y, qint64 P) { return P * (places[size_t(x + 4 * y)] % count) / count; };
    return chase;
}

} // namespace

class SequencesAndDecayOnArrays : public PatternPresetsOnArrays
{
protected:
    // Each state's steps held at three cursor times of the pages' edits.
    std::function<void(const std::string &, size_t)> litAtCursorTimes(const std::vector<Steps> &states)
    {
        return [this, &states](const std::string &step, size_t state) {
            for (qint64 ms : {1230, 2770, 4120})
                expectLitAtCursor(step, ms, states[state].litLook());
        };
    }
    // For every pixel, the offsets of its cycle that agree with what it
    // shows at clock c, within slack hundredths either way; retried while
    // the plan catches up. Empty sets when some pixel fits none.
    std::vector<std::set<qint64>> fittingOffsets(const Decay &decay, const CurveTable &shape, qint64 c, int slack,
                                                 std::string *wrong) const
    {
        const qint64 P = decay.period();
        std::vector<std::set<qint64>> fits;
        within([&] {
            fits.assign(pixels.size(), {});
            wrong->clear();
            for (size_t p = 0; p < pixels.size(); ++p) {
                const Seen shown = seen(p);
                for (qint64 o = 0; o < P; ++o) {
                    if (!wrongLit(shown, decay.at(shape, o, c)).empty())
                        continue;
                    for (qint64 d = -slack; d <= slack; ++d)
                        fits[p].insert(((o + d) % P + P) % P);
                }
                if (fits[p].empty())
                    *wrong += wrongLit(shown, decay.at(shape, 0, c)) + "(no offset fits) ";
            }
            return wrong->empty();
        }, 3000);
        return fits;
    }

    // Narrows each pixel's offsets by one more look; what is left must
    // not be empty, as every pixel keeps its own cycle.
    void narrow(std::vector<std::set<qint64>> &offsets, const std::vector<std::set<qint64>> &fits,
                const std::string &step) const
    {
        if (offsets.empty()) {
            offsets = fits;
            return;
        }
        for (size_t p = 0; p < offsets.size(); ++p) {
            std::set<qint64> both;
            for (qint64 o : offsets[p])
                if (fits[p].count(o))
                    both.insert(o);
            EXPECT_FALSE(both.empty()) << step << ": pixel " << p << " left the cycle it showed before";
            if (!both.empty())
                offsets[p] = both;
        }
    }
};

// Played from the start and held at a few moments: the defaults and the
// properties a person changes first.
TEST_F(SequencesAndDecayOnArrays, ListsStepAlongAChevronAndAMirroredRamp)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey direction{PresetTemplates::Direction, 0}, strength{PresetTemplates::Strength, 0},
        fadeFraction{PresetTemplates::FadeFraction, 0}, colour{PresetTemplates::Colour, 0};
    Steps down = showTheWay(), strongLeft = showTheWay(), sharp = showTheWay(), redWay = showTheWay();
    down.pattern.angle = 0;
    strongLeft.pattern.angle = 270;
    strongLeft.pattern.twist = 60;
    sharp.fadeMs = 0;
    redWay.colours[0] = Red;
    // Half the step spent fading: a full fade would be the step's 500 ms.
    Steps halfFaded = showTheWay();
    halfFaded.fadeMs = 250;
    Steps outwards = acidSymmetry(), acidHeld = acidSymmetry();
    outwards.inwards = false;
    acidHeld.fadeMs = 0;
    const struct
    {
        const char *what;
        QUuid preset;
        Values values;
        Steps steps;
    } cases[] = {
        {"show the way", ShowTheWayPreset, {}, showTheWay()},
        {"show the way down", ShowTheWayPreset, {{direction, 0}}, down},
        {"show the way left at full strength", ShowTheWayPreset, {{direction, 270}, {strength, 1.0}}, strongLeft},
        {"show the way without fades", ShowTheWayPreset, {{fadeFraction, 0.0}}, sharp},
        {"show the way half faded", ShowTheWayPreset, {{fadeFraction, 0.5}}, halfFaded},
        {"show the way from red", ShowTheWayPreset,
         {{colour, PresetTemplates::fromColour(PresetTemplates::makeColour(255, 0, 0))}}, redWay},
        {"acid symmetry", AcidSymmetryPreset, {}, acidSymmetry()},
        {"acid symmetry outwards", AcidSymmetryPreset, {{direction, 1}}, outwards},
        {"acid symmetry without fades", AcidSymmetryPreset, {{fadeFraction, 0.0}}, acidHeld},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(c.preset, c.values);
        start();
        expectLitMoments(c.what, c.steps.litLook());
        wallShot(QStringLiteral("sequences_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

// The row presets over the wall's fixtures: all in step, or each behind
// the one before it in the fixtures' order.
TEST_F(SequencesAndDecayOnArrays, RowListsStepThroughTheWallsFixtures)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey stepTime{PresetTemplates::StepTime, 0}, count{PresetTemplates::ColourCount, 0},
        fadeFraction{PresetTemplates::FadeFraction, 0};
    const std::vector<qint64> places = orderPlaces();
    Steps quick = inStep(), three = inStep();
    // The fade keeps its eighth of the shorter step.
    quick.loopMs = 2000;
    quick.fadeMs = 62;
    // One step fewer, each as long as before.
    three.colours.pop_back();
    three.loopMs = 6000;
    Steps chase = spreadOver(places), fadingChase = chase;
    fadingChase.loopMs = 4000;
    fadingChase.fadeMs = 500;
    const struct
    {
        const char *what;
        QUuid preset;
        Values values;
        Steps steps;
    } cases[] = {
        {"colour sequence", ColourSequencePreset, {}, inStep()},
        {"colour sequence in quick steps", ColourSequencePreset, {{stepTime, 500}}, quick},
        {"colour sequence of three", ColourSequencePreset, {{count, 3u}}, three},
        {"colour sequence chase", ColourSequenceChasePreset, {}, chase},
        {"colour sequence chase fading", ColourSequenceChasePreset, {{stepTime, 1000}, {fadeFraction, 0.5}}, fadingChase},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(c.preset, c.values);
        start();
        expectLitMoments(c.what, c.steps.litLook());
        wallShot(QStringLiteral("sequences_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

// The in-step list edited on the page while the cursor is held: each edit
// plays at once, undo plays each earlier step again and redo the last.
TEST_F(SequencesAndDecayOnArrays, RowListEditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    Steps made = inStep(), quick = made;
    quick.loopMs = 4000;
    quick.fadeMs = 125;
    Steps faded = quick;
    faded.fadeMs = 500;
    Steps three = faded;
    three.colours.pop_back();
    three.loopMs = 3000;
    Steps red = three;
    red.colours[0] = Red;
    const std::vector<Steps> states{made, quick, faded, three, red};
    editedOnThePage(ColourSequencePreset,
                    {{"one second steps", typeTime(StepTime, "1s")},
                     {"half faded", typeNumber(FadeFraction, "0.5")},
                     {"three colours", typeWhole(ColourCount, "3")},
                     {"from red", paint(0, Red)}},
                    litAtCursorTimes(states),
                    QStringLiteral("sequences_row"));
}

// Edited on the properties page while it plays, the cursor held at a few
// times: each edit plays at once, undo plays each earlier step again and
// redo the last.
TEST_F(SequencesAndDecayOnArrays, ChevronEditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    Steps made = showTheWay(), down = made;
    down.pattern.angle = 0;
    Steps strong = down;
    strong.pattern.twist = 60;
    Steps sharp = strong;
    sharp.fadeMs = 0;
    Steps red = sharp;
    red.colours[0] = Red;
    const std::vector<Steps> states{made, down, strong, sharp, red};
    editedOnThePage(ShowTheWayPreset,
                    {{"down", pick(Direction, "Down")},
                     {"full strength", typeNumber(Strength, "1")},
                     {"no fades", typeNumber(FadeFraction, "0")},
                     {"from red", paint(0, Red)}},
                    litAtCursorTimes(states),
                    QStringLiteral("sequences_show_the_way"));
}

// Where each pixel's cycle starts is drawn at random, so it is not worked
// out here; what is: every pixel rests dim or brightens along the ramp with
// the hue that goes with its brightness, keeps one cycle from look to look,
// the pixels do not all keep the same one, and each is lit for its share of
// the loop.
TEST_F(SequencesAndDecayOnArrays, DecayLightsEachPixelOnItsOwnCycle)
{
    const CurveTable shape = ramp();
    const Decay decay;
    addPresetScene(RadioactiveDecayPreset, {});
    start();
    std::vector<std::set<qint64>> offsets;
    bool apart = false;
    // Six looks spread over a little more than one loop.
    for (int moment = 0; moment < 6; ++moment) {
        const std::string step = "moment " + std::to_string(moment + 1);
        held(
            [&](qint64 clock) {
                std::string wrong;
                const auto fits = fittingOffsets(decay, shape, clock, 8, &wrong);
                EXPECT_TRUE(wrong.empty()) << step << ", " << clock << " hundredths in: " << wrong;
                if (!wrong.empty())
                    return;
                narrow(offsets, fits, step);
                double lowest = 1, highest = 0;
                for (size_t p = 0; p < pixels.size(); ++p) {
                    lowest = std::min(lowest, playedLevel(pixels[p].element));
                    highest = std::max(highest, playedLevel(pixels[p].element));
                }
                apart = apart || highest - lowest > 0.1;
            },
            150);
    }
    EXPECT_TRUE(apart) << "every pixel showed the same at every look";
    wallShot(QStringLiteral("decay.png"));

    // Watched as it plays for one loop: a pixel is above a tenth for the
    // part of the width where the ramp has passed it, that is
    // 25 % × (1 − (0.1 − 10/255) / (1 − 10/255)) = 23.4 % of the time, and
    // brightens without falling back until it drops to the rest.
    const double share = 0.25 * (1 - (0.1 - 10.0 / 255) / (1 - 10.0 / 255));
    std::vector<int> litCount(pixels.size()), falls(pixels.size());
    std::vector<double> last(pixels.size(), 0);
    const qint64 from = PlaybackAPI::currentTime();
    int samples = 0;
    while (PlaybackAPI::currentTime() - from < decay.period() && samples < 2000) {
        for (size_t p = 0; p < pixels.size(); ++p) {
            const double level = playedLevel(pixels[p].element);
            litCount[p] += level > 0.1;
            falls[p] += last[p] > 0.1 && level > 0.1 && level < last[p] - 0.02;
            last[p] = level;
        }
        ++samples;
        // A step of time, not of engine frames: the count of samples stands
        // for a share of the time only when they are evenly spread over it,
        // and on a loaded machine the frames are not.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_GT(samples, 100);
    for (size_t p = 0; p < pixels.size(); ++p) {
        EXPECT_NEAR(double(litCount[p]) / samples, share, 0.06) << "pixel " << p;
        EXPECT_EQ(falls[p], 0) << "pixel " << p << " dimmed while lit";
    }
    stop();
}

// Edited on the page while the cursor is held: the wider ramp and the new
// colour play at once over the same cycles, and undo and redo bring each
// step back.
TEST_F(SequencesAndDecayOnArrays, DecayEditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    const CurveTable shape = ramp();
    Decay made, wider = made;
    wider.widthPercent = 50;
    Decay red = wider;
    red.colour = Red;
    const std::vector<Decay> states{made, wider, red};
    std::vector<std::set<qint64>> offsets;
    editedOnThePage(RadioactiveDecayPreset, {{"half density", typeNumber(Density, "0.5")}, {"red", paint(0, Red)}},
                    [&](const std::string &step, size_t state) {
                        for (qint64 ms : {1230, 4770, 8120}) {
                            atCursor(step, ms, [&] {
                                std::string wrong;
                                const auto fits = fittingOffsets(states[state], shape, ms / 10, 1, &wrong);
                                EXPECT_TRUE(wrong.empty()) << step << " at " << ms << " ms: " << wrong;
                                if (wrong.empty())
                                    narrow(offsets, fits, step + " at " + std::to_string(ms) + " ms");
                            });
                        }
                    },
                    QStringLiteral("decay"));
}

} // namespace editing_while_simulated
