#pragma once

// A wall space with two rows of four colour pixels patched to one universe,
// and what each pixel plays, sends and shows on the plan.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/fixture_sampler_commands.h"
#include "orbisk/commands/timeline_length_command.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/presets/preset_property.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/programming/build_queue.h"

#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/content_records.h"

#include <QUuid>

#include <array>
#include <cmath>

namespace editing_while_simulated {

using Rgb = std::array<int, 3>;
const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255}, Unlit{0, 0, 0};
// The shipped gradient pattern, which several pixel looks are built on.
const QUuid GradientPreset("{C4C9B8DC-1B4F-4726-AED7-257D023AA268}");

// The minimal-standard generator the effects draw their layouts from.
class MinStd
{
public:
    explicit MinStd(quint32 seed) : s(seed == 0 ? 1 : seed) {}
    void step() { s = quint32(quint64(s) * 48271 % 2147483647); }
    int intIn(int lo, int hi)
    {
        const quint32 r = quint32(hi - lo);
        if (r == 0)
            return lo;
        const quint32 bucket = 2147483646u / (r + 1);
        quint32 q;
        do {
            step();
            q = (s - 1) / bucket;
        } while (q > r);
        return lo + int(q);
    }
    double real()
    {
        step();
        return (s - 1) / 2147483646.0;
    }

private:
    quint32 s;
};

// How many frames one loop of a rendered effect has, and which of them the
// pixels show a number of milliseconds into the loop.
inline int frameCount(int loopMs) { return loopMs / 10 * 30 / 100; }
inline int frameAt(qint64 inLoopMs, int loopMs, int count)
{
    const qint64 fraction = inLoopMs * 65536 / loopMs;
    return int((fraction * (count - 1) + 0x8000) >> 16);
}
inline int frameAt(qint64 inLoopMs, int loopMs) { return frameAt(inLoopMs, loopMs, frameCount(loopMs)); }

// A pixel's colour at full brightness, and how bright it is (0 to 1).
struct Lit
{
    Rgb hue;
    double level;
};

class PixelWall : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        wall = addSpace(QPointF(100, 900));
        ASSERT_GE(wall, 0);
        // Two rows of four one-element colour fixtures with a dimmer each,
        // one pitch apart: pixel 4 r + c in row r, column c.
        pixelKey = addModel(
            64, QStringLiteral("Pixel"), {element(FixtureModelElement::ColourMixing, {Intensity, Cyan, Magenta, Yellow})});
        std::vector<QPoint> at;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                at.push_back(QPoint(100 + 40 * column, 100 + 40 * row));
        pixels = addFixtures(pixelKey, wall, at);
        ASSERT_EQ(pixels.size(), 8u);
        PatchRecordContainer records;
        for (size_t i = 0; i < pixels.size(); ++i)
            records.patchFixture(pixels[i].fixture, 0, quint32(universe), PixelsAt + 8 * quint32(i));
        ASSERT_TRUE(
            push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
    }

    // A timeline scene in the wall whose one element plays the given content
    // on the wall's pixels for a minute, or as long as set.
    void addWallScene(TimelineElementDescription cue)
    {
        cue.content.targets.insert(FixOrGroupKey(22, quint16(wall)));
        cue.start = 0;
        cue.end = sceneLengthMs;
        scene = addScene(Scene::TimelineScene, wall, QPointF(600, 420));
        ASSERT_GE(scene, 0);
        if (sceneLengthMs > 60000) {
            ASSERT_TRUE(push(std::make_unique<SetTimelineLengthCommand>(quint32(contentOf(scene)), sceneLengthMs)));
        }
        ASSERT_TRUE(push(std::make_unique<CreateTimelineElementsCommand>(contentOf(scene), cue)));
        ASSERT_TRUE(built());
        ASSERT_TRUE(within([&] { return PlaybackEngine::instance().cuelistPlayback(quint32(contentOf(scene))); }));
        engine()->undoManager()->projectStack()->clear();
    }

    std::unique_ptr<PresetTemplates::AbstractPresetTemplate> preset(const QUuid &uuid) const
    {
        const quint16 index = engine()->presetLibrary()->indexOf(uuid);
        return index == 0xFFFF ? nullptr : engine()->presetLibrary()->createTemplate(index);
    }

    // A wall scene whose element plays the preset with its defaults, then
    // the given property values as the user sets them.
    void addPresetScene(const QUuid &uuid, const std::vector<std::pair<PresetTemplates::PropertyKey, QVariant>> &values)
    {
        auto instance = preset(uuid);
        ASSERT_TRUE(instance) << uuid.toString().toStdString();
        TimelineElementDescription cue;
        ASSERT_TRUE(instance->apply(cue.content.parameters));
        for (const auto &value : values)
            instance->setValue(cue.content.parameters, value.first, value.second);
        addWallScene(cue);
    }

    // Play, then the wall's scene started at a known engine time.
    void start()
    {
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        startedAt = PlaybackAPI::currentTime();
        PlaybackAPI::startScene(scene, 0, startedAt);
    }
    // One of the simulation's controls, as its button does it.
    void control(SimulatorActions::Kind kind)
    {
        engine()->simulationController()->actions().action(kind)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    // Paused, and held: the engine has taken the pause and plays the held
    // clock's look, the same two frames apart, however slowly the machine
    // runs it and however many frames the settling takes.
    void hold()
    {
        control(SimulatorActions::Pause);
        ShellTest::engineFrames(3);
        EXPECT_TRUE(ShellTest::standsStill([this] {
            std::vector<Rgb> all;
            for (const Placed &p : pixels)
                all.push_back(playedColour(p.element));
            return all;
        })) << "the paused look never stood still";
    }

    // Played on from a hold until the engine's clock has moved the given
    // hundredths on, so that the moments held lie that far apart on the
    // clock however slowly the machine runs.
    void playFor(qint64 hundredths)
    {
        const qint64 from = PlaybackAPI::currentTime();
        control(SimulatorActions::Play);
        EXPECT_TRUE(within([&] { return PlaybackAPI::currentTime() - from >= hundredths; }))
            << "the clock never moved on from " << from;
    }

    // The wall's pixel grid editor, opened as its action in the space's
    // menu does it.
    void openGridEditor()
    {
        FixtureSamplerEditor *editor = engine()->fixtureSamplerEditor();
        engine()->selectionManager()->selectSpace(wall, 5);
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor->editAction()->isEnabled());
        editor->editAction()->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        ASSERT_TRUE(engine()->stateMachine()->editSpaceFixtureSampler()->active());
    }

    static bool built() { return within([] { return TimelineBuilder::pendingCount() == 0; }, 20000); }

    // A pixel whose dimmer is closed shows nothing, whatever its colour.
    static Rgb playedColour(quint32 element)
    {
        if (playedLevel(element) * 255 < 1)
            return Unlit;
        return playedHue(element);
    }
    Rgb wireColour(size_t pixel) const
    {
        if (channel(universe, int(PixelsAt + 8 * pixel)) == 0)
            return Unlit;
        return wireHue(pixel);
    }
    // How far the engine has a pixel's function, 0 to 1.
    static double played(quint32 element, quint32 function)
    {
        ::PlanFeedback record;
        PlaybackAPI::feedbackState(element, function, record);
        return record.value / 65536.0 / 100;
    }
    static double playedLevel(quint32 element) { return played(element, Intensity); }
    // The colour a pixel's colour channels make, however bright it is.
    static Rgb playedHue(quint32 element)
    {
        const auto byte = [&](quint32 function) { return int(std::lround(255 - 255 * played(element, function))); };
        return {byte(Cyan), byte(Magenta), byte(Yellow)};
    }
    Rgb wireHue(size_t pixel) const
    {
        const int at = int(PixelsAt + 8 * pixel);
        return {255 - channel(universe, at + 2), 255 - channel(universe, at + 4), 255 - channel(universe, at + 6)};
    }
    // The pixel's dimmer, sent coarse then fine.
    double wireLevel(size_t pixel) const
    {
        const int at = int(PixelsAt + 8 * pixel);
        return (channel(universe, at) * 256 + channel(universe, at + 1)) / 65535.0;
    }
    Rgb drawnColour(size_t pixel) const
    {
        const QColor c = drawnCentre(pixels[pixel].instance);
        return {c.red(), c.green(), c.blue()};
    }
    static bool near(const Rgb &a, const Rgb &b, int by = 2)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[size_t(c)] - b[size_t(c)]) > by)
                return false;
        return true;
    }
    static std::string text(const Rgb &c)
    {
        return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
    }

    // What is wrong with the pixels that are still in the project against
    // what each should show, on the engine, on the wire and on the plan (an
    // unlit pixel is not looked for on the plan); empty when all agree.
    std::string wrongPixels(const std::function<Rgb(size_t pixel)> &expected) const
    {
        std::string wrong;
        for (size_t p = 0; p < pixels.size(); ++p) {
            if (!Archive::getObject<Fixture>(pixels[p].fixture, db))
                continue;
            const Rgb want = expected(p);
            const Rgb played = playedColour(pixels[p].element), wire = wireColour(p);
            if (!near(played, want))
                wrong += "pixel " + std::to_string(p) + " plays " + text(played) + " ";
            if (!near(wire, want))
                wrong += "pixel " + std::to_string(p) + " sends " + text(wire) + " ";
            if (want != Unlit && !near(drawnColour(p), want, 4))
                wrong += "pixel " + std::to_string(p) + " drawn " + text(drawnColour(p)) + " ";
        }
        return wrong;
    }

    // Of the candidates within span of near, the first at which every pixel
    // shows what it should there; -1 when none does within a few seconds,
    // with what was wrong at near itself.
    qint64 firstShown(qint64 near, int span, const std::function<Rgb(qint64 candidate, size_t pixel)> &expected,
                      std::string *wrong) const
    {
        return firstAgreeing(near, span, [&](qint64 candidate) {
            return wrongPixels([&](size_t p) { return expected(candidate, p); });
        }, wrong);
    }

    // As wrongPixels, the brightness compared too: the engine's and the
    // wire's dimmer within a step or two of a hundred, the colour where
    // there is light to see it, and the plan's pixel that colour dimmed.
    std::string wrongLitPixels(const std::function<Lit(size_t pixel)> &expected) const
    {
        std::string wrong;
        for (size_t p = 0; p < pixels.size(); ++p) {
            if (Archive::getObject<Fixture>(pixels[p].fixture, db))
                wrong += wrongLit(seen(p), expected(p));
        }
        return wrong;
    }

    // What one pixel plays, sends and shows, read once so that it can be
    // held against many expectations.
    struct Seen
    {
        size_t pixel;
        double played, sent;
        Rgb playedHue, sentHue, drawn;
    };
    Seen seen(size_t p) const
    {
        return {p, playedLevel(pixels[p].element), wireLevel(p), playedHue(pixels[p].element), wireHue(p), drawnColour(p)};
    }
    static std::string wrongLit(const Seen &seen, const Lit &want)
    {
        std::string wrong;
        const auto percent = [](double level) { return std::to_string(int(std::lround(level * 100))) + " %"; };
        const std::string at = "pixel " + std::to_string(seen.pixel);
        if (std::abs(seen.played - want.level) > 0.025)
            wrong += at + " plays " + percent(seen.played) + " for " + percent(want.level) + " ";
        if (std::abs(seen.sent - want.level) > 0.025)
            wrong += at + " sends " + percent(seen.sent) + " for " + percent(want.level) + " ";
        if (want.level > 0.05 && !near(seen.playedHue, want.hue))
            wrong += at + " plays " + text(seen.playedHue) + " ";
        if (want.level > 0.05 && !near(seen.sentHue, want.hue))
            wrong += at + " sends " + text(seen.sentHue) + " ";
        // The plan shows the dimmer's whole percent through the
        // feedback's gamma; a percent either side is the clock's
        // hundredth, not a fault.
        const int whole = int(want.level * 100);
        bool shown = false;
        for (int raw = std::max(0, whole - 1); raw <= std::min(100, whole + 1) && !shown; ++raw) {
            const int gamma = int(100 * std::pow(float(raw) / 100, 0.45f));
            shown = near(seen.drawn, {want.hue[0] * gamma / 100, want.hue[1] * gamma / 100, want.hue[2] * gamma / 100}, 4);
        }
        if (!shown)
            wrong += at + " drawn " + text(seen.drawn) + " at " + std::to_string(whole) + " % ";
        return wrong;
    }
    qint64 firstLit(qint64 near, int span, const std::function<Lit(qint64 candidate, size_t pixel)> &expected,
                    std::string *wrong) const
    {
        return firstAgreeing(near, span, [&](qint64 candidate) {
            return wrongLitPixels([&](size_t p) { return expected(candidate, p); });
        }, wrong);
    }

    qint64 firstAgreeing(qint64 near, int span, const std::function<std::string(qint64 candidate)> &wrongAt,
                         std::string *wrong) const
    {
        qint64 shown = -1;
        within([&] {
            for (qint64 d = -span; d <= span && shown < 0; ++d) {
                const std::string off = wrongAt(near + d);
                if (off.empty())
                    shown = near + d;
                else if (d == 0)
                    *wrong = off;
            }
            return shown >= 0;
        }, 3000);
        return shown;
    }

    QImage wallShot(const QString &name) const
    {
        QCoreApplication::processEvents();
        engine()->planScene()->clearSelection();
        const QRectF source(150, 950, 300, 200);
        QImage image(source.size().toSize() * 2, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        engine()->planScene()->render(&painter, QRectF(QPointF(), image.size()), source);
        painter.end();
        image.save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) + QLatin1Char('/') + name);
        return image;
    }

    static constexpr quint32 PixelsAt = 200;
    ShellTest::FasterFrames fasterFrames;
    qint32 sceneLengthMs = 60000;
    qint64 startedAt = 0;
    ObjectId wall = Archive::INVALID_OBJECT, scene = Archive::INVALID_OBJECT;
    FixtureModelKey pixelKey;
    std::vector<Placed> pixels;
};

} // namespace editing_while_simulated
