// Effect presets laid over the pixels of a space by the running program:
// the colour of each pixel worked out from the preset's own parameters, the
// space's sampler grid and the pixel's cell, against the engine's levels,
// the wire and the plan; and what edits of the element and of the grid do
// while it plays.

#include "pixel_wall_fixture.h"

#include "lx_gui/presets/preset_property.h"
#include "lx_gui/widgets/modify_timeline_el_command.h"

#include "orbisk/widgets/plan/fixture_sampler_editor.h"
#include "orbisk/widgets/plan/fixture_sampler_renderer.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_objects/programming/timeline.h"

#include <QGraphicsView>
#include <QUuid>
#include <QtTest/QTest>

#include <cmath>

namespace editing_while_simulated {

namespace {

const QUuid VignettePreset("{DC43AA24-2833-4FE7-B095-45ECA209A8D9}");
const Rgb Amber{255, 255, 0};

// A straight ramp at `angle` degrees over a grid of w × h cells, taken at the
// cell's centre, as the pattern gives it (repeated once, so unchanged).
double linearAt(int x, int y, int w, int h, double angle)
{
    const double a = angle * 0.017453292519943295;
    const double u = x + 0.5 - w / 2.0, v = y + 0.5 - h / 2.0;
    const double range = w * std::abs(std::cos(a)) + h * std::abs(std::sin(a));
    return 0.5 + (u * std::cos(a) + v * std::sin(a)) / range;
}

double vignetteAt(int x, int y, int w, int h, double exponent)
{
    const double p = (x + 0.5) / w, q = (y + 0.5) / h;
    return 1 - std::pow(4 * p * (1 - p) * 4 * q * (1 - q), exponent);
}

// The colour of a two-point ramp at a pattern value, both ends at full
// strength: the components move in proportion between the ends and are not
// brought back to full strength in between.
Rgb rampAt(const Rgb &from, const Rgb &to, double value)
{
    const int position = int(value * 65535);
    const float x = float(position) / 65535.0f;
    Rgb c;
    for (size_t i = 0; i < 3; ++i)
        c[i] = std::min(255, from[i] + int((to[i] - from[i]) * x));
    return c;
}

} // namespace

class PixelEffectsOnArrays : public PixelWall
{
protected:
    // The scene's one element, changed through its preset as the element
    // editor does.
    bool setElementValue(const QUuid &uuid, PresetTemplates::PropertyKey key, const QVariant &value)
    {
        const ObjectId timelineId = contentOf(scene);
        const auto timeline = Archive::getObject<Timeline>(timelineId, db);
        if (!timeline || timeline->elements().size() != 1)
            return false;
        const quint32 id = timeline->elements().begin()->getId();
        TimelineEl content = timeline->elementContent(id);
        auto instance = preset(uuid);
        if (!instance || !instance->load(content.parameters))
            return false;
        instance->setValue(content.parameters, key, value);
        return push(std::make_unique<ModifyTimelineElCommand>(timelineId, std::map<quint32, TimelineEl>{{id, content}},
                                                              QStringLiteral("Set Angle"), -1));
    }

    void expectSteady(const std::string &step, const std::function<Rgb(size_t pixel)> &expected)
    {
        std::string wrong;
        EXPECT_TRUE(within([&] { return (wrong = wrongPixels(expected)).empty(); }, 9000)) << step << ": " << wrong;
    }

    static int column(size_t p) { return int(p % 4); }
    static int row(size_t p) { return int(p / 4); }
};

// Gradients and vignettes over the wall's two rows of four cells: every
// pixel takes the ramp's colour at its cell's place in the pattern.
TEST_F(PixelEffectsOnArrays, GradientsLayTheirColoursOverTheCells)
{
    using Values = std::vector<std::pair<PresetTemplates::PropertyKey, QVariant>>;
    struct Case
    {
        const char *what;
        QUuid preset;
        Values values;
        std::function<Rgb(size_t)> expected;
    };
    const PresetTemplates::PropertyKey angle{0, 0}, endColour{1, 0}, strength{19, 0};
    const Case cases[] = {
        {"gradient from the left", GradientPreset, {},
         [](size_t p) { return rampAt(Red, Amber, linearAt(column(p), row(p), 4, 2, 0)); }},
        // An angle of 90 turns the ramp to run from the bottom upwards.
        {"gradient turned to 90", GradientPreset, {{angle, 90}},
         [](size_t p) { return rampAt(Red, Amber, linearAt(column(p), row(p), 4, 2, 270)); }},
        // Red to blue: halfway the colour is dimmer than either end.
        {"gradient to blue", GradientPreset, {{endColour, PresetTemplates::fromColour(PresetTemplates::makeColour(0, 0, 255))}},
         [](size_t p) { return rampAt(Red, Blue, linearAt(column(p), row(p), 4, 2, 0)); }},
        {"vignette", VignettePreset, {},
         [](size_t p) { return rampAt(Amber, Red, vignetteAt(column(p), row(p), 4, 2, 0.5)); }},
        {"vignette at full strength", VignettePreset, {{strength, 1.0}},
         [](size_t p) { return rampAt(Amber, Red, vignetteAt(column(p), row(p), 4, 2, 1.0)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(c.preset, c.values);
        play({scene});
        expectSteady(c.what, c.expected);
        wallShot(QStringLiteral("pixel_effects_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

// The element's angle changed while it plays, then undone and redone: the
// pixels follow each time.
TEST_F(PixelEffectsOnArrays, TurningAPlayingGradientRecolours)
{
    addPresetScene(GradientPreset, {});
    play({scene});
    const auto fromLeft = [](size_t p) { return rampAt(Red, Amber, linearAt(column(p), row(p), 4, 2, 0)); };
    const auto fromBottom = [](size_t p) { return rampAt(Red, Amber, linearAt(column(p), row(p), 4, 2, 270)); };
    expectSteady("played", fromLeft);
    ASSERT_TRUE(setElementValue(GradientPreset, {0, 0}, 90));
    expectSteady("turned to 90", fromBottom);
    undo();
    expectSteady("undone", fromLeft);
    redo();
    expectSteady("redone", fromBottom);
    stop();
}

// Fewer columns on the grid while it plays: two pixels share each cell and
// both take its colour; the count back gives each pixel its own cell again.
TEST_F(PixelEffectsOnArrays, ChangingTheColumnCountWhilePlayingRemapsThePixels)
{
    addPresetScene(GradientPreset, {});
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerRowCountCommand>(quint32(wall), 2)));
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerPositionCommand>(quint32(wall), QPointF(160, 120))));
    ASSERT_TRUE(built());
    play({scene});
    const auto ownCells = [](size_t p) { return rampAt(Red, Amber, linearAt(column(p), row(p), 4, 2, 0)); };
    expectSteady("one cell per pixel", ownCells);

    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerColumnCountCommand>(quint32(wall), 2)));
    EXPECT_EQ(FixtureSamplers::resolution(wall).columns, 2);
    expectSteady("two columns", [](size_t p) { return rampAt(Red, Amber, linearAt(column(p) / 2, row(p), 2, 2, 0)); });
    wallShot(QStringLiteral("pixel_effects_two_columns.png"));
    undo();
    expectSteady("four columns again", ownCells);
    stop();
}

// The grid dragged by its middle on the plan in the pixel grid editor,
// opened while a gradient plays: the editor holds the simulation while it
// is open; Commit brings the simulation back with the pixels under the
// moved cells in their colours and those left outside dark, and one undo
// puts the grid and the colours back.
TEST_F(PixelEffectsOnArrays, TheGridDraggedOnThePlanPlaysMovedAfterCommit)
{
    addPresetScene(GradientPreset, {});
    play({scene});
    const auto ownCells = [](size_t p) { return rampAt(Red, Amber, linearAt(column(p), row(p), 4, 2, 0)); };
    expectSteady("played", ownCells);

    QGraphicsView *view = engine()->planScene()->views().value(0);
    ASSERT_NE(view, nullptr);
    view->resize(1200, 900);
    view->resetTransform();
    FixtureSamplerEditor *editor = engine()->fixtureSamplerEditor();
    ASSERT_NO_FATAL_FAILURE(openGridEditor());
    EXPECT_FALSE(simulating()) << "the editor leaves the simulation while it is open";

    // The grid's middle is the middle of its eight pixels.
    QPointF middle;
    for (const Placed &p : pixels)
        middle += engine()->planScene()->fixtureItem(p.instance)->sceneBoundingRect().center() / 8.0;
    view->centerOn(middle);
    const QPoint from = view->mapFromScene(middle), to = view->mapFromScene(middle + QPointF(80, 0));
    QWidget *viewport = view->viewport();
    QTest::mouseMove(viewport, from);
    EXPECT_EQ(editor->renderer()->hitAt(middle, view->transform().m11()), 15);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
    EXPECT_NEAR(FixtureSamplers::geometry(wall).centre.x(), 240, 2);
    EXPECT_NEAR(FixtureSamplers::geometry(wall).centre.y(), 120, 2);

    editor->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine()->stateMachine()->editSpaceFixtureSampler()->active());
    ASSERT_TRUE(simulating()) << "the simulation comes back when the editor is left";
    const auto moved = [](size_t p) {
        return column(p) < 2 ? Unlit : rampAt(Red, Amber, linearAt(column(p) - 2, row(p), 4, 2, 0));
    };
    expectSteady("dragged two cells right", moved);
    wallShot(QStringLiteral("pixel_effects_grid_dragged.png"));

    undo();
    EXPECT_EQ(FixtureSamplers::geometry(wall).centre, QPointF(160, 120));
    expectSteady("undone", ownCells);
    stop();
}

} // namespace editing_while_simulated
