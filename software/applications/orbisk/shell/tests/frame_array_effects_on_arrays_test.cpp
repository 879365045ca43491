// Effects rendered ahead into frames, played on the pixels of a space by the
// running program: layered noise, growing rings and a mesh of drifting cells.
// Each pixel's colour is worked out here from the preset's own settings, the
// grid and the loop position the simulation is held at, and compared with
// the engine's levels, the wire and the plan; then the grid is reshaped
// while the effect plays.

#include "frame_array_looks.h"
#include "pixel_wall_fixture.h"

#include "orbisk/property_models/fixture_sampler_property_model.h"
#include "orbisk/widgets/fixture_sampler_property_widget.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"

#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include "lx_objects/controller.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/programming/timeline.h"

#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest/QTest>

#include <QUuid>

#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <utility>

namespace editing_while_simulated {

namespace {

const QUuid AmorphousPreset("{24DCA1FD-5F4B-4FD3-BABC-585B546752BD}");
const QUuid RaindropsPreset("{A9AF42BF-5B3F-4798-871C-A857162AB896}");
const QUuid AuroraPreset("{E0EF1E77-80AA-4BBC-BCC8-9F5203B540B8}");

using frame_looks::improvedNoise;
using frame_looks::Noise;
using frame_looks::Ramp;
using frame_looks::rampColour;
using frame_looks::simplexNoise;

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

} // namespace

class FrameArrayEffectsOnArrays : public PixelWall
{
protected:
    using Values = std::vector<std::pair<PresetTemplates::PropertyKey, QVariant>>;
    // What pixel (x, y) of a grid of width × height shows at loop phase t.
    using Colour = std::function<Rgb(int x, int y, int width, int height, double t)>;

    // Holds the simulation, then looks for the frame every pixel shows, near
    // the one the clock says: each pixel's colour at that frame on the
    // engine, the wire and the plan; then plays on, for the given hundredths
    // of the clock when asked.
    void expectHeldFrame(const std::string &step, int loopMs, int columns, int rows, const Colour &colour,
                         qint64 playOn = 0)
    {
        // Still a fixed hold: with a wait for the engine's frames instead,
        // the copied scene's first looks failed on a loaded machine, for a
        // cause not yet found.
        control(SimulatorActions::Pause);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
        // On a starved machine the engine takes the pause later than that:
        // the held moment is the one its clock stays at over whole frames.
        qint64 held = PlaybackAPI::currentTime();
        EXPECT_TRUE(within([&] {
            ShellTest::engineFrames(2);
            const qint64 now = PlaybackAPI::currentTime();
            return std::exchange(held, now) == now;
        })) << step << ": the clock runs on after the pause";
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
        playFor(playOn);
    }

    // The scene played, held at a few moments of the loop.
    void expectLoop(const std::string &step, int loopMs, int columns, int rows, const Colour &colour)
    {
        for (int moment = 0; moment < 3; ++moment) {
            expectHeldFrame(step + ", moment " + std::to_string(moment + 1), loopMs, columns, rows, colour,
                            70);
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
    frame_looks::MeshSettings aurora;
    aurora.colours = {Unlit, {0, 193, 0}, Unlit, {0, 81, 255}, Unlit, {117, 0, 77}, Unlit};
    aurora.seed = 28313;
    const frame_looks::Mesh mesh(aurora);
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

// A controller that keeps no frame files of its own (kind 4): the render is
// the change's last step, and the grid reshaped while the drops fall still
// plays the new frames, and the old ones again after undo.
TEST_F(FrameArrayEffectsOnArrays, ReshapedGridsPlayTheirFramesWithAControllerWithoutFrameFiles)
{
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Controller>(0, db)->setKind(4);
        edit.commit();
    }
    QCoreApplication::processEvents();
    const auto rings = [](int x, int y, int w, int h, double t) { return Ripple(Raindrops, w, h).at(x, y, t); };
    addPresetScene(RaindropsPreset, {});
    start();
    expectHeldFrame("four by two", 10000, 4, 2, rings);
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerColumnCountCommand>(quint32(wall), 2)));
    ASSERT_TRUE(built());
    expectLoop("two columns", 10000, 2, 2, rings);
    undo();
    ASSERT_TRUE(built());
    expectLoop("undone", 10000, 4, 2, rings);
    stop();
}

// The frames of a change come after the timelines took it, as on a loaded
// machine: each render of the drops waits until the engine has played a few
// frames of the changed project. With no controller keeping frame files no
// commit follows the render, and the pixels still play the new frames, then
// the old grid's again after undo.
TEST_F(FrameArrayEffectsOnArrays, FramesRenderedAfterTheEngineTookTheChangeArePlayed)
{
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Controller>(0, db)->setKind(4);
        edit.commit();
    }
    QCoreApplication::processEvents();
    const auto rings = [](int x, int y, int w, int h, double t) { return Ripple(Raindrops, w, h).at(x, y, t); };
    addPresetScene(RaindropsPreset, {});
    start();
    expectHeldFrame("four by two", 10000, 4, 2, rings);
    const QString folder = TimelineBuilder::outputFolder();
    TimelineBuilder::setRenderer(217, [folder](const TimelineFragment &element, const std::atomic<bool> *cancel) {
        const uint32_t from = PlaybackEngine::instance().frameCount();
        for (int i = 0; i < 2000 && PlaybackEngine::instance().frameCount() - from < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return renderRippleFrames(element, cancel, folder);
    });
    const auto ownRenderer = qScopeGuard([] { TimelineBuilder::setRenderer(217, {}); });
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerColumnCountCommand>(quint32(wall), 2)));
    ASSERT_TRUE(built());
    expectLoop("two columns", 10000, 2, 2, rings);
    undo();
    ASSERT_TRUE(built());
    expectLoop("undone", 10000, 4, 2, rings);
    stop();
}

// The column count changed back and forth many times while drops or noise
// play, each change built before the next: every return to four columns
// plays the frames of the four-column grid.
TEST_F(FrameArrayEffectsOnArrays, ManyGridChangesWhilePlayingEachPlayTheirOwnFrames)
{
    const auto rings = [](int x, int y, int w, int h, double t) { return Ripple(Raindrops, w, h).at(x, y, t); };
    const auto noise = [](int x, int y, int w, int h, double t) { return amorphous().at(x, y, w, h, t); };
    const struct
    {
        const char *what;
        QUuid preset;
        int loopMs, other;
        Colour colour;
    } cases[] = {
        {"raindrops, two columns", RaindropsPreset, 10000, 2, rings},
        {"raindrops, 64 columns", RaindropsPreset, 10000, 64, rings},
        {"noise, 64 columns", AmorphousPreset, 55000, 64, noise},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(c.preset, {});
        start();
        for (int round = 0; round < 3 && !HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            for (int change = 0; change < 12; ++change) {
                ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerColumnCountCommand>(quint32(wall), c.other)));
                ASSERT_TRUE(built());
                ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerColumnCountCommand>(quint32(wall), 4)));
                ASSERT_TRUE(built());
            }
            expectHeldFrame("four columns again", c.loopMs, 4, 2, c.colour);
        }
        stop();
    }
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

// A copy of a scene whose drops fall plays frames of its own: made while
// its source plays, it plays the same drops, keeps them when the source is
// deleted, and still plays them after the project is saved and opened
// again; undoing the deletion brings back the source's drops too.
TEST_F(FrameArrayEffectsOnArrays, ACopiedSceneKeepsDropsOfItsOwn)
{
    addPresetScene(RaindropsPreset, {});
    start();
    const auto rings = [](int x, int y, int w, int h, double t) { return Ripple(Raindrops, w, h).at(x, y, t); };
    const ObjectId source = scene;
    auto copying = std::make_unique<CopySceneCommand>(quint32(source), SpaceLocation{quint32(wall), QPointF(700, 420)},
                                                      engine());
    CopySceneCommand *copied = copying.get();
    ASSERT_TRUE(push(std::move(copying)));
    const ObjectId copy = ObjectId(copied->sceneId());
    ASSERT_NE(copy, Archive::INVALID_OBJECT);
    ASSERT_TRUE(built());
    const auto framesOf = [&](ObjectId of) {
        return Archive::getObject<Timeline>(contentOf(of), db)->frameArraysInUse(1000);
    };
    ASSERT_EQ(framesOf(copy).count(), 1u);
    EXPECT_FALSE((framesOf(copy) & framesOf(source)).any()) << "the copy shares its source's frames";
    const auto play = [&](ObjectId which) {
        scene = which;
        ASSERT_TRUE(within([&] { return PlaybackEngine::instance().cuelistPlayback(quint32(contentOf(which))); }));
        startedAt = PlaybackAPI::currentTime();
        PlaybackAPI::startScene(which, 0, startedAt);
    };
    ASSERT_NO_FATAL_FAILURE(play(copy));
    expectLoop("the copy", 10000, 4, 2, rings);

    bitvector doomed(150);
    doomed.setBit(quint32(source), true);
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(doomed, engine())));
    ASSERT_TRUE(built());
    expectLoop("the copy, its source deleted", 10000, 4, 2, rings);

    undo();
    ASSERT_TRUE(built());
    ASSERT_NO_FATAL_FAILURE(play(source));
    expectLoop("the source brought back", 10000, 4, 2, rings);
    stop();

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("copied_drops.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    ASSERT_TRUE(built());
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    ASSERT_NO_FATAL_FAILURE(play(copy));
    expectLoop("the copy opened again", 10000, 4, 2, rings);
    stop();
}

// A project closed while its drops play leaves none of its frame arrays to
// the next project, whose frame arrays are numbered from the start again.
TEST_F(FrameArrayEffectsOnArrays, AClosedProjectsFrameArraysGoWithIt)
{
    addPresetScene(RaindropsPreset, {});
    start();
    const auto rings = [](int x, int y, int w, int h, double t) { return Ripple(Raindrops, w, h).at(x, y, t); };
    expectHeldFrame("playing", 10000, 4, 2, rings);
    const bitvector frames = Archive::getObject<Timeline>(contentOf(scene), db)->frameArraysInUse(1000);
    ASSERT_EQ(frames.count(), 1u);
    const quint32 frameArray = quint32(frames.find_first());
    ASSERT_TRUE(FrameArrayRegistry::instance().contains(frameArray));
    stop();
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    EXPECT_FALSE(FrameArrayRegistry::instance().contains(frameArray));
}

// A playing scene deleted while its frames are still being rendered for a
// new grid, the deletion undone, redone and undone again at once: each run
// goes through as asked, with no edit error, and the scene comes back with
// its frames.
TEST_F(FrameArrayEffectsOnArrays, AScenePlayingDeletedWhileItsFramesRender)
{
    addPresetScene(AmorphousPreset, {});
    start();
    bitvector doomed(150);
    doomed.setBit(quint32(scene), true);
    int columns = 4;
    // A render lasts a moment: several rounds meet it mid-way.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        columns = columns == 4 ? 64 : 4;
        ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerColumnCountCommand>(quint32(wall), columns)));
        const int steps = engine()->undoManager()->projectStack()->count();
        ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(doomed, engine())));
        EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps + 1);
        EXPECT_FALSE(Archive::getObject<Scene>(scene, db));
        undo();
        redo();
        EXPECT_FALSE(Archive::getObject<Scene>(scene, db));
        undo();
        ASSERT_TRUE(Archive::getObject<Scene>(scene, db));
        EXPECT_EQ(engine()->undoManager()->projectStack()->index(), steps);
    }
    ASSERT_TRUE(built());
    const bitvector frames = Archive::getObject<Timeline>(contentOf(scene), db)->frameArraysInUse(1000);
    ASSERT_EQ(frames.count(), 1u);
    EXPECT_TRUE(Archive::getObject<FrameArray>(Archive::ObjectId(frames.find_first()), db));
    stop();
}

} // namespace editing_while_simulated
