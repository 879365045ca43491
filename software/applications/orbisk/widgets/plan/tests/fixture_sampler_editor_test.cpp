// The pixel-grid editor on a real plan in a real view: its renderer's hit
// codes, pens and cells, and moves and resizes made with the mouse at three
// zoom levels, each written at once and then committed as one project step
// or cancelled back to the first geometry.

#include "plan_interaction_support.h"

#include "orbisk/widgets/plan/fixture_sampler_renderer.h"

#include "lx_gui/operations/space_operations.h"

#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_elements.h"
#include "lx_engine/tests/build_worker_support.h"

#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/space.h"

#include "orbisk/appengine/array_changes.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/transponders.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPainter>
#include <QUndoGroup>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace PlanInteractionSupport;

namespace {

// Drives the pixel-grid editor from a selected room, through mouse events in the view, to the
// geometry stored in the archive. The fixture gives each test a room whose grid is 200 by 100
// around (300, 300), so its edges lie at x 200 and 400 and at y 250 and 350. Editing tests trigger
// the edit action, drag, read the sampler back, then leave by commit or cancel and look at the
// project's undo stack. Selection signals and archive changes reach the editor through links made
// here, which have to be made again when a test replaces the editor.
class PixelGridMode : public PlanProject
{
protected:
    // The room is committed first because its matrix id is read back from the archive. The
    // geometry is stored before the rebuild so that the plan is built from it.
    void SetUp() override
    {
        PlanProject::SetUp();
        // A room inside the left space, with its matrix and sampler.
        committed([&] {
            room = VastelOperations::createSpace(QPointF(100, 100), QPolygonF(QRectF(0, 0, 600, 600)), left);
        });
        sampler = Archive::getObject<Space>(room, db)->pixelMatrixId;
        setGeometry(QPointF(300, 300), QSizeF(200, 100), 2, 4);
        plan->rebuild();
        follow();
    }
    // The engine's routing of selection and sampler changes.
    void follow()
    {
        // The editor is the receiver, so Qt drops this connection when the editor is destroyed and
        // a replacement needs follow() again.
        QObject::connect(selection.get(), &SelectionManager::selectionChanged, samplerEditor.get(),
                         &FixtureSamplerEditor::onSelectionChanged);
        samplers = std::make_unique<Archive::ArrayTransponder>(FixtureSampler::ARRAY_ID, db);
        // The callback looks up samplerEditor at each change, so it reaches whichever editor is
        // held at that moment and must not run while none is held.
        samplers->callback = [this](const Archive::ArrayChangeSignal &signal) {
            samplerEditor->applyChanges(ArrayChanges<FixtureSampler>(signal));
        };
    }
    void TearDown() override
    {
        // The callback uses the editor, so the transponder goes before the base class tears the
        // project down.
        samplers.reset();
        PlanProject::TearDown();
    }
    std::unique_ptr<Archive::ArrayTransponder> samplers;
    void setGeometry(const QPointF &centre, const QSizeF &size, quint16 rows, quint16 columns)
    {
        committed([&] {
            auto edited = Archive::editObject<FixtureSampler>(sampler, db);
            edited->geometry = FixtureSamplerGeometry{centre, size, 0.0};
            // The pair is (columns, rows), the reverse of the parameters: 2 rows and 4 columns are
            // stored as (4, 2).
            edited->resolution = std::make_pair(columns, rows);
        });
    }
    // Reads the archive afresh and returns a copy, so a geometry kept at the start of a test stays
    // as it was while edits go on. The sampler must already have a geometry.
    FixtureSamplerGeometry stored() const { return *Archive::getObject<FixtureSampler>(sampler, db)->geometry; }
    void zoom(double scale)
    {
        // Replaces the view's transform instead of multiplying it, so successive zooms do not
        // compound: 0.5 followed by 2 gives 2.
        view->setTransform(QTransform::fromScale(scale, scale));
        view->centerOn(planPoint(QPointF(300, 300)));
        QCoreApplication::processEvents();
    }
    // A point of the room on the plan.
    QPointF planPoint(const QPointF &inRoom) const { return transforms->mapToPlan(SpaceLocation{room, inRoom}); }
    void startEditing()
    {
        selection->selectSpace(room, SelectionManager::Replace);
        ASSERT_EQ(samplerEditor->space(), qint32(room));
        ASSERT_TRUE(samplerEditor->editAction()->isEnabled());
        samplerEditor->editAction()->trigger();
        // The state machine acts on the trigger through queued calls, so the state can be checked
        // only after they are flushed.
        flushQueuedCalls(machine.get());
        ASSERT_TRUE(machine->editSpaceFixtureSampler()->active());
    }
    void finish(QAction *action)
    {
        action->trigger();
        flushQueuedCalls(machine.get());
        // A failed ASSERT in a helper returns from the helper alone; the failure is recorded but
        // the calling test runs on.
        ASSERT_FALSE(machine->editSpaceFixtureSampler()->active());
    }
    void drag(const QPointF &from, const QPointF &to)
    {
        // Hovers over the start without a button, then presses and moves twice, to the midpoint
        // and to the end. Each drag thus passes through an intermediate geometry, and the result
        // must depend on the end point alone.
        move(from, Qt::NoModifier, Qt::NoButton);
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }

    ObjectId room = 0;
    ObjectId sampler = 0;
};

// The room's programming: an element over the room whose frame array the
// build workers render and commit.
class PixelGridBesideBuilds : public PixelGridMode
{
protected:
    void SetUp() override
    {
        PixelGridMode::SetUp();
        ObjectId timelineId = 0;
        committed([&] {
            auto *timeline = new Timeline;
            timeline->setLength(60000);
            timeline->allocateRowId();
            timelineId = addObject(Timeline::ARRAY_ID, timeline);
        });
        // A second transaction, because the element is added to the timeline through the id that
        // the first one produced.
        committed([&] {
            TimelineEl pixels;
            pixels.setKind(frameContentKind);
            pixels.targets = {FixOrGroupKey(22, quint16(room))};
            TimelineChangeSet changes;
            VastelOperations::addTimelineElement(*Archive::editObject<Timeline>(timelineId, db), pixels, 1000, 2000,
                                                 0, 0, -1, VastelOperations::addFrameArrayFor(pixels), changes);
        });
        // The index is built and the single frame array confirmed before the workers start, so
        // they begin with exactly one array to render.
        buildIndex();
        ASSERT_EQ(Archive::arrayObjectCount(FrameArray::ARRAY_ID, db), 1u);
        workers = std::make_unique<BuildWorkerSupport::BuildWorkers>(frameContentKind, workingFolder.path());
    }
    void TearDown() override
    {
        // The workers are destroyed before the project they build from is torn down.
        workers.reset();
        PixelGridMode::TearDown();
    }

    // Shared by the timeline element and the workers; if the two differed, the workers would not
    // be set up for the element's kind.
    static constexpr qint32 frameContentKind = 200;
    std::unique_ptr<BuildWorkerSupport::BuildWorkers> workers;
};

} // namespace

TEST_F(PixelGridMode, HitCodesFollowTheToleranceOfTheZoom)
{
    FixtureSamplerRenderer renderer(nullptr);
    renderer.setGeometry(FixtureSamplerGeometry{QPointF(100, 100), QSizeF(40, 20), 0.0}, 1, 1);
    // Grid left 80, right 120, top 90, bottom 110.
    struct Row
    {
        double scale;
        QPointF at;
        int hit;
    };
    // The tolerance is 3 divided by the scale, in plan units: 3 at scale 1, 1.5 at scale 2 and 6
    // at scale 0.5, so the right edge at 120 is hit up to 123, 121.5 and 126. Top is 1, left 2,
    // bottom 4 and right 8; corners add up, as in 1 + 8 = 9 for top right, and the interior gives
    // all four, 15.
    const Row rows[] = {
        {1, {122.9, 100}, 8},  {1, {123.1, 100}, 0},  {2, {121.4, 100}, 8}, {2, {121.6, 100}, 0},
        {0.5, {125.9, 100}, 8}, {0.5, {126.1, 100}, 0}, {1, {78, 100}, 2},    {1, {100, 111}, 4},
        {1, {100, 88}, 1},     {1, {121, 89}, 9},     {1, {79, 111}, 6},    {1, {100, 100}, 15},
        {1, {200, 200}, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(renderer.hitAt(row.at, row.scale), row.hit) << row.at.x() << "," << row.at.y() << " at " << row.scale;

    // Narrower than twice the tolerance: right beats left, bottom beats top.
    renderer.setGeometry(FixtureSamplerGeometry{QPointF(100, 100), QSizeF(4, 4), 0.0}, 1, 1);
    // The edges lie at 98 and 102, so the centre is 2 from all four and within the tolerance of 3.
    // Right (8) and bottom (4) win, giving 12 and not the 15 of a move.
    EXPECT_EQ(renderer.hitAt(QPointF(100, 100), 1), 12);
}

TEST_F(PixelGridMode, CellsLinesAndPensFollowGridAndColour)
{
    FixtureSamplerRenderer renderer(nullptr);
    renderer.setGeometry(FixtureSamplerGeometry{QPointF(0, 0), QSizeF(80, 40), 0.0}, 1, 1);
    EXPECT_TRUE(renderer.gridLines().empty()) << "a 1 x 1 grid has no lines";
    renderer.setGeometry(FixtureSamplerGeometry{QPointF(0, 0), QSizeF(80, 40), 0.0}, 2, 4);
    // Only inner boundaries count: 2 rows have one between them and 4 columns have three.
    EXPECT_EQ(renderer.gridLines().size(), 1u + 3u);
    // Cells are (column, row) counted from zero, so in a grid of 4 columns and 2 rows (4, 1) is
    // one column too far and (0, 2) one row too far.
    renderer.setCells({{0, 0}, {3, 1}, {4, 1}, {0, 2}});
    ASSERT_EQ(renderer.cellRects().size(), 2u) << "cells outside the grid are not drawn";
    EXPECT_EQ(renderer.cellRects()[0], QRectF(-40 + 2.5, -20 + 2.5, 15, 15));
    // Each cell is 80 / 4 by 40 / 2, or 20 by 20, and is drawn 15 wide with a margin of 2.5 on
    // each side. Column 3, row 1 starts at x -40 + 60 and y -20 + 20.
    EXPECT_EQ(renderer.cellRects()[1], QRectF(-40 + 60 + 2.5, 0 + 2.5, 15, 15));

    struct Row
    {
        QRgb colour;
        QColor brush;
        QColor pen;
    };
    const Row rows[] = {
        {qRgba(20, 20, 80, 255), QColor(20, 20, 80), Qt::white},
        {qRgba(250, 250, 200, 255), QColor(250, 250, 200), Qt::black},
        // Luma 124 is dark, 125 light.
        {qRgba(124, 124, 124, 255), QColor(124, 124, 124), Qt::white},
        {qRgba(125, 125, 125, 255), QColor(125, 125, 125), Qt::black},
        {QColor(Qt::transparent).rgba(), QColor(128, 128, 128), Qt::black},
    };
    // Equal channels make the luma equal to the channel value, which puts the two greys on either
    // side of the switch. A transparent colour is drawn as mid grey, whose 128 then calls for the
    // black pen.
    for (const Row &row : rows) {
        renderer.setColour(row.colour);
        EXPECT_EQ(renderer.cellBrush().color(), row.brush);
        EXPECT_EQ(renderer.cellPen().color(), row.pen);
        // In Qt a width of zero is a cosmetic pen, one pixel wide at any zoom.
        EXPECT_EQ(renderer.cellPen().widthF(), 0);
    }
    EXPECT_NEAR(renderer.shadeBrush().color().alphaF(), 0.75, 0.01);
    EXPECT_EQ(renderer.outlinePen().style(), Qt::DotLine);
    EXPECT_TRUE(renderer.outlinePen().isCosmetic());
}

TEST_F(PixelGridMode, MovesAtEveryZoomGoStraightInAndCancelRestoresTheFirstGeometry)
{
    startEditing();
    EXPECT_FALSE(selection->isSelected(45, room)) << "the grid shows in place of the space's selection";
    EXPECT_EQ(shownSampler, qint32(sampler));
    EXPECT_EQ(undo->group()->activeStack(), samplerEditor->undoStack());
    EXPECT_EQ(samplerEditor->stateText()->titleText().left(19), "Editing matrix for ");
    const FixtureSamplerGeometry first = stored();
    int steps = 0;
    for (const double scale : {0.5, 1.0, 2.0}) {
        zoom(scale);
        // Taken from the stored centre in each round, because the previous drag has moved the
        // grid.
        const QPointF from = planPoint(stored().centre);
        drag(from, from + QPointF(10, 4));
        // The drags add up: steps is 0, 2 and 4 in the three rounds, so the expected shift is 10,
        // 20 and 30, whatever the zoom. It grows by two a round, once for each move made with the
        // button down.
        EXPECT_NEAR(stored().centre.x(), first.centre.x() + 10 * (steps / 2 + 1), 0.01) << scale;
        steps += 2;
        EXPECT_EQ(stored().size, first.size);
    }
    EXPECT_GE(samplerEditor->undoStack()->count(), 1);
    finish(samplerEditor->cancelAction());
    // One cancel takes back all three drags, not just the last, and leaves nothing on the
    // project's stack.
    EXPECT_EQ(stored(), first);
    EXPECT_EQ(undo->projectStack()->count(), 0);
    EXPECT_TRUE(selection->isSelected(45, room)) << "selected again afterwards";
    EXPECT_EQ(shownSampler, -1);
}

TEST_F(PixelGridMode, ResizingAcrossTheOppositeEdgeStoresANegativeSizeAndCommitIsOneStep)
{
    startEditing();
    zoom(1);
    const FixtureSamplerGeometry first = stored();
    // The bottom edge down by 20.
    drag(planPoint(QPointF(300, 350)), planPoint(QPointF(300, 370)));
    // The top edge stays at 250 while the bottom goes to 370, so the height is 120 and the centre
    // (250 + 370) / 2 = 310.
    EXPECT_NEAR(stored().size.height(), 120, 0.01);
    EXPECT_NEAR(stored().centre.y(), 310, 0.01);
    // The right edge (x 400 in the room) dragged to x 150, left of the left edge (200).
    drag(planPoint(QPointF(400, 300)), planPoint(QPointF(150, 300)));
    // The left edge stays at 200, so the width is 150 - 200 = -50 and the centre (200 + 150) / 2 =
    // 175. The sign is kept and the edges are not swapped.
    EXPECT_NEAR(stored().size.width(), -50, 0.01);
    EXPECT_NEAR(stored().centre.x(), 175, 0.01);
    EXPECT_NEAR(stored().size.height(), 120, 0.01);
    const FixtureSamplerGeometry last = stored();

    finish(samplerEditor->commitAction());
    ASSERT_EQ(undo->projectStack()->count(), 1);
    EXPECT_EQ(undo->projectStack()->undoText(), "");
    EXPECT_EQ(stored(), last);
    // A single undo has to take back both resizes, since the commit folded them into one project
    // step.
    undo->projectStack()->undo();
    EXPECT_EQ(stored(), first);
    undo->projectStack()->redo();
    EXPECT_EQ(stored(), last);

    // A commit without edits adds nothing.
    startEditing();
    finish(samplerEditor->commitAction());
    EXPECT_EQ(undo->projectStack()->count(), 1);
}

TEST_F(PixelGridMode, ACancelThatCannotRevertKeepsTheEditsAsOneUndoableStep)
{
    QString reported;
    // The old editor goes before a new one is built on the same machine state, this time with a
    // failure report the test can read.
    samplerEditor.reset();
    FixtureSamplerEditorServices failing;
    failing.selection = [this] { return selection.get(); };
    failing.undo = [this] { return undo.get(); };
    failing.machine = machine.get();
    failing.spaceState = qobject_cast<CommittableState *>(machine->editSpaceFixtureSampler());
    failing.selectState = machine->select();
    failing.transforms = transforms.get();
    failing.reportFailure = [&](const QString &text) { reported = text; };
    samplerEditor = std::make_unique<FixtureSamplerEditor>(failing);
    follow();
    startEditing();
    zoom(1);
    const FixtureSamplerGeometry first = stored();
    drag(planPoint(QPointF(300, 300)), planPoint(QPointF(320, 300)));
    const FixtureSamplerGeometry moved = stored();
    ASSERT_FALSE(moved == first);
    {
        // An edit open on the thread makes the revert fail to start.
        Archive::EditTransaction open(db);
        // The transaction must stay open until the queued calls have run, which finish() sees to.
        // The state is left even though the revert fails.
        finish(samplerEditor->cancelAction());
        EXPECT_FALSE(reported.isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(), moved) << "the moves stayed";
    ASSERT_EQ(undo->projectStack()->count(), 1) << "...and can be taken back";
    undo->projectStack()->undo();
    EXPECT_EQ(stored(), first);
}

TEST_F(PixelGridBesideBuilds, CancelRevertsBesideWorkersThatRenewTheFrameArrayOfTheRoom)
{
    zoom(1);
    const FixtureSamplerGeometry first = stored();
    // Each cancel renders the room's programming again, which the next
    // round's cancel meets; a cancel that fails keeps the moves as a step.
    int rounds = 0;
    // A failed cancel leaves a step on the project's stack and so ends the loop early. After a
    // successful one the grid is back at (300, 300), which lets every round use the same drag.
    for (; rounds < 200 && undo->projectStack()->count() == 0; ++rounds) {
        startEditing();
        drag(planPoint(QPointF(300, 300)), planPoint(QPointF(310, 300)));
        finish(samplerEditor->cancelAction());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(undo->projectStack()->count(), 0) << "a cancel failed after " << rounds << " rounds";
    EXPECT_EQ(stored(), first);
    // Events are processed until the builds are done; the time limit turns a stalled build into a
    // failed expectation instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (TimelineBuilder::pendingCount() > 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0);
}

TEST_F(PixelGridMode, TheEditedSamplerRemovedMeanwhileDropsTheSpace)
{
    selection->selectSpace(room, SelectionManager::Replace);
    ASSERT_EQ(samplerEditor->fixtureSampler(), qint32(sampler));
    // The change is made by hand, with an empty pointer for the new state and the stored sampler
    // for the old one. The sampler stays in the archive, so the editor has to react to the signal
    // itself.
    const Archive::ArrayChangeSignal signal(
        db, FixtureSampler::ARRAY_ID,
        std::make_shared<const Archive::ChangeSet>(Archive::ChangeSet{Archive::ArrayObjectChange(
            sampler, Archive::ObjectPtr<Archive::ObjectBase>(),
            Archive::getObject(FixtureSampler::ARRAY_ID, sampler, db))}));
    samplerEditor->applyChanges(ArrayChanges<FixtureSampler>(signal));
    EXPECT_EQ(samplerEditor->space(), -1);
    EXPECT_EQ(samplerEditor->fixtureSampler(), -1);
    EXPECT_FALSE(samplerEditor->editAction()->isEnabled());
}

TEST_F(PixelGridMode, TheGridShowsOverDarkAndTransparentSpaces)
{
    committed([&] {
        // The room's one matrix id opens both the FixtureSampler and the PixelMatrix.
        auto matrix = Archive::editObject<PixelMatrix>(sampler, db);
        PixmatFixtureInfo placement;
        placement.fixtureId = f1;
        placement.elementId = 0xFFFFFFFF;
        placement.position = QPoint(0, 0);
        matrix->addPlacement(placement, db);
    });
    struct Row
    {
        QRgb colour;
        const char *name;
        QColor cell;
        QColor pen;
    };
    const Row rows[] = {{qRgba(30, 30, 90, 255), "dark", QColor(30, 30, 90), Qt::white},
                        {0, "transparent", QColor(128, 128, 128), Qt::black}};
    for (const Row &row : rows) {
        committed([&] { Archive::editObject<Space>(room, db)->colour = row.colour; });
        startEditing();
        zoom(1);
        samplerEditor->refresh();
        const FixtureSamplerRenderer *renderer = samplerEditor->renderer();
        EXPECT_EQ(renderer->cellBrush().color(), row.cell) << row.name;
        EXPECT_EQ(renderer->cellPen().color(), row.pen) << row.name;
        const QImage shot = view->viewport()->grab().toImage();
        // Kept for looking at by eye; the test does not depend on the save, and a later run
        // overwrites the image.
        shot.save(QDir::tempPath() + QStringLiteral("/orbisk_pixel_grid_%1.png").arg(row.name));
        // Outside the grid the plan is dimmed by the window colour.
        const QPoint outside = view->mapFromScene(planPoint(QPointF(20, 20)));
        const QColor shaded = shot.pixelColor(outside);
        const QColor window = QPalette().color(QPalette::Window);
        // The shade is 75 percent opaque, so the plan beneath can shift a channel by at most a
        // quarter of 255, about 64, which stays under 70.
        EXPECT_LE(std::abs(shaded.red() - window.red()), 70) << row.name;
        if (!renderer->cellRects().empty()) {
            // Cell rectangles are in the grid's own coordinates, so they pass through the
            // sampler's transform to the scene and then to the viewport. The centre is used to
            // keep clear of the cell's outline.
            const QPointF inCell = renderer->samplerTransform().map(renderer->cellRects().front().center());
            EXPECT_EQ(shot.pixelColor(view->mapFromScene(inCell)), row.cell) << row.name;
        }
        finish(samplerEditor->cancelAction());
    }
}

TEST_F(PixelGridMode, InsideAnOpenSceneEditTheRecordingNests)
{
    const ObjectId dynamicScene = scene(room, QPointF(50, 50), Scene::Dynamic);
    post(ActivateSceneEditorEvent::eventType());
    ASSERT_TRUE(machine->editScene()->active());
    // The scene editor records its own edit around the grid's.
    Archive::startRecordingEdits(db);
    // No space is selected here: the editor takes the room from the scene being edited.
    sceneEditor.editScene(dynamicScene);
    EXPECT_EQ(samplerEditor->space(), qint32(room));
    EXPECT_TRUE(samplerEditor->editAction()->isVisible()) << "dynamic scenes offer the grid";
    // Triggered directly, because startEditing() and finish() check the state used for spaces,
    // while a scene has its own.
    samplerEditor->editAction()->trigger();
    flushQueuedCalls(machine.get());
    ASSERT_TRUE(machine->editSceneFixtureSampler()->active());
    zoom(1);
    const FixtureSamplerGeometry first = stored();
    drag(planPoint(QPointF(300, 300)), planPoint(QPointF(330, 300)));
    EXPECT_NEAR(stored().centre.x(), 330, 0.01);
    samplerEditor->commitAction()->trigger();
    flushQueuedCalls(machine.get());
    // Committing the grid returns to the scene editor's state and does not close the scene.
    EXPECT_TRUE(machine->editScene()->active());
    EXPECT_EQ(undo->projectStack()->count(), 1);
    // The outer recording saw the same edit: undoing it brings the first back.
    const Archive::EditUndoData outer = Archive::stopRecordingEdits(db);
    EXPECT_FALSE(outer.isEmpty());
    committed([&] { Archive::applyEditUndoData(outer, db); });
    EXPECT_EQ(stored(), first);
    // A static scene hides the action.
    const ObjectId staticScene = scene(room, QPointF(60, 60), Scene::Static);
    sceneEditor.editScene(staticScene);
    EXPECT_FALSE(samplerEditor->editAction()->isVisible());
}
