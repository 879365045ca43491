// Several fixtures at once on the plan with a real pointer on a real X
// server: the hall's three fixtures (one of them turned) taken with a band
// drawn from the surround, then dragged by one of them with snapping on:
// within the hall, into the foyer, and with Ctrl as copies into the foyer.
// Every fixture lands where its ghost stood, each drag is one project step.

#include "plan_under_x_fixture.h"

#include "orbisk/appengine/lumek_selection_manager.h"

#include "tarnix_widgets/dpi.h"

#include <QTimer>

namespace editing_while_simulated {

namespace {

class GroupDragByMouse : public OnThePlanUnderX<EditingWhileSimulated>
{
protected:
    // The whole of both spaces in sight: a view pixel is 2.5 plan units.
    void showBothSpaces()
    {
        view->resetTransform();
        // A surround round the canvas, as the window's plan view has.
        view->setSceneRect(plan->sceneRect().adjusted(-400, -400, 400, 400));
        view->setTransform(QTransform::fromScale(0.4, 0.4));
        view->centerOn(QPointF(1200, 350));
        QCoreApplication::processEvents();
        const QPointF seen = onPlan(QPoint(0, 0));
        ASSERT_TRUE(view->viewport()->rect().contains(onView(QPointF(-30, -30))))
            << "the view starts at plan " << seen.x() << ", " << seen.y() << "; scene "
            << plan->sceneRect().x() << ", " << plan->sceneRect().y() << ", " << plan->sceneRect().width();
    }
    // A left-button path through plan points, held still before letting
    // go (a drag and drop needs that), with Ctrl held throughout when asked;
    // where it let go, on the plan.
    QPointF pointerPath(const QPointF &from, const QPointF &to, bool ctrl, const QString &shotDuringHold = QString())
    {
        const auto onScreen = [&](const QPointF &p) { return view->viewport()->mapToGlobal(onView(p)); };
        const QStringList steps = RealXDrag::heldDragSteps(onScreen(from), onScreen(to), ctrl, 0.4);
        ghostsSeen.clear();
        QTimer::singleShot(1100, view.get(), [this, shotDuringHold] {
            if (!shotDuringHold.isEmpty())
                shot(shotDuringHold);
            if (const FixturePainterPolicy *policy = engine()->fixturePainter()->policy())
                for (const FixturePainterPolicy::Ghost &ghost : policy->ghosts())
                    ghostsSeen.push_back(ghost.item->sceneBoundingRect().center());
        });
        RealXDrag::PointerRun pointer(steps);
        EXPECT_TRUE(pointer.finish());
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        return onPlan(onView(to));
    }
    // Where the fixtures' items stand on the plan, by the middle of what
    // they draw.
    std::vector<QPointF> drawnAt(const std::vector<quint32> &ids) const
    {
        std::vector<QPointF> out;
        for (quint32 id : ids) {
            LumekPlanFixtureItem *item = plan->fixtureItem(id);
            out.push_back(item ? item->sceneBoundingRect().center() : QPointF(-1e6, -1e6));
        }
        return out;
    }
    std::vector<quint32> selectedInstances() const { return selectedFixtureInstances(engine()); }
    // Where an instance stands on the plan: its space's corner plus its
    // place in the space (both spaces lie on the project's canvas).
    QPointF onThePlan(const FixtureInstance &instance) const
    {
        const QPointF corner = instance.location.spaceId == quint32(hall)    ? QPointF(100, 100)
                               : instance.location.spaceId == quint32(foyer) ? QPointF(1400, 100)
                               : instance.location.spaceId == quint32(alcove) ? QPointF(700, 400)
                                                                              : QPointF(-1e6, -1e6);
        return corner + instance.location.position;
    }
    std::vector<QPointF> placesOf(const std::vector<quint32> &ids) const
    {
        std::vector<QPointF> out;
        for (quint32 id : ids)
            out.push_back(onThePlan(instance(id)));
        return out;
    }
    // The band's selection again, as another band would make it.
    void selectAgain(const std::vector<quint32> &ids)
    {
        bitvector bits(4000);
        for (quint32 id : ids)
            bits.setBit(id, false);
        engine()->selectionManager()->selectFixtureInstances(bits, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }
    FixtureInstance instance(quint32 id) const
    {
        const auto found = Archive::getObject<FixtureInstance>(id, db);
        return found ? *found : FixtureInstance();
    }
    // Where the grid snaps a plan point: each axis to its nearest multiple
    // of the grid spacing, unless that lies more than 5 device-independent
    // pixels of the view away.
    QPointF snapped(const QPointF &p) const
    {
        const double step = plan->gridSpacing(), scale = view->transform().m11();
        const auto axis = [&](double v) {
            const double to = std::floor(v / step + 0.5) * step;
            return std::abs(to - v) * scale > dpiScaled(5) ? v : to;
        };
        return QPointF(axis(p.x()), axis(p.y()));
    }
    // A space inside the hall, 600 across and 300 down from its corner.
    ObjectId alcove = Archive::INVALID_OBJECT;
    // The middles of the drag's ghosts as drawn while the pointer held
    // still over the target.
    std::vector<QPointF> ghostsSeen;
    std::vector<ObjectId> instanceIds() const
    {
        std::vector<ObjectId> found;
        for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();)
            found.push_back(instances->objectId());
        return found;
    }
    // What is wrong with the instances' spaces and plan places, or empty.
    std::string misplaced(const std::vector<quint32> &ids, const std::vector<QPointF> &want, ObjectId space) const
    {
        std::string wrong;
        for (size_t i = 0; i < ids.size(); ++i) {
            const FixtureInstance now = instance(ids[i]);
            const QPointF got = onThePlan(now);
            if (now.location.spaceId != quint32(space) || std::abs(got.x() - want[i].x()) > 0.01 ||
                std::abs(got.y() - want[i].y()) > 0.01)
                wrong += "instance " + std::to_string(ids[i]) + " in space " + std::to_string(now.location.spaceId) +
                         " at plan (" + std::to_string(got.x()) + ", " + std::to_string(got.y()) + "), not in " +
                         std::to_string(space) + " at (" + std::to_string(want[i].x()) + ", " +
                         std::to_string(want[i].y()) + "); ";
        }
        return wrong;
    }
};

TEST_F(GroupDragByMouse, ABandOfThreeMovedInItsSpaceIntoTheNextAndCopiedThereEachInOneStep)
{
    if (!runsHere())
        return;
    plan->setSnapToGrid(true);
    // The colour fixture turned, so its ghost and item are drawn turned.
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<FixtureInstance>(colourA.instance, db)->angle = 30;
        edit.commit();
    }
    QCoreApplication::processEvents();
    showBothSpaces();
    const std::vector<quint32> three = {dimmerA.instance, dimmerB.instance, colourA.instance};
    const std::vector<QPointF> was = placesOf(three);
    ASSERT_EQ(was[1], QPointF(300, 200));

    // The band from the surround above and left of the canvas over the
    // three (40 wide, at plan y 200), short of the hall's scenes further
    // down.
    pointerPath(QPointF(-30, -30), QPointF(450, 260), false);
    std::vector<quint32> chosen = selectedInstances();
    std::sort(chosen.begin(), chosen.end());
    std::vector<quint32> wanted = three;
    std::sort(wanted.begin(), wanted.end());
    ASSERT_EQ(chosen, wanted);

    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = project->count();
    const size_t instancesBefore = instanceIds().size();
    // Dragged by the middle dimmer, whose origin is the drag's hot spot:
    // every fixture moves by the snapped release point less that origin.
    const QPointF hotSpot = was[1];
    const auto shifted = [&](const QPointF &offset) {
        std::vector<QPointF> out;
        for (const QPointF &p : was)
            out.push_back(p + offset);
        return out;
    };

    const QPointF inHall = pointerPath(hotSpot, QPointF(755, 496), false);
    const QPointF byInHall = snapped(inHall) - hotSpot;
    EXPECT_NE(snapped(inHall), inHall) << "let go near a grid point";
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Move Fixture"));
    EXPECT_EQ(misplaced(three, shifted(byInHall), hall), "");
    undo();
    EXPECT_EQ(misplaced(three, was, hall), "") << "undo puts all three back";
    redo();
    EXPECT_EQ(misplaced(three, shifted(byInHall), hall), "") << "redo moves all three again";
    undo();

    // Into the foyer: the three lie in its outline, all of their fixtures'
    // instances go, so they are taken into it where their ghosts stood.
    selectAgain(three);
    ASSERT_EQ(selectedInstances().size(), 3u);
    const QPointF inFoyer = pointerPath(hotSpot, QPointF(1753, 247), false, QStringLiteral("plan_group_ghosts_over_the_foyer.png"));
    const QPointF byInFoyer = snapped(inFoyer) - hotSpot;
    EXPECT_NE(snapped(inFoyer), inFoyer) << "let go near a grid point";
    shot(QStringLiteral("plan_group_moved_into_the_foyer.png"));
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Move Fixture"));
    EXPECT_EQ(misplaced(three, shifted(byInFoyer), foyer), "");
    EXPECT_EQ(drawnAt(three), ghostsSeen) << "each lands where its ghost stood";
    undo();
    EXPECT_EQ(misplaced(three, was, hall), "") << "undo takes all three back into the hall";
    redo();
    EXPECT_EQ(misplaced(three, shifted(byInFoyer), foyer), "");
    undo();
    EXPECT_EQ(instanceIds().size(), instancesBefore);

    // With Ctrl held: copies in the foyer where the ghosts stood, the
    // sources stay.
    selectAgain(three);
    ASSERT_EQ(selectedInstances().size(), 3u);
    const QPointF copiedTo = pointerPath(hotSpot, QPointF(1996, 503), true);
    const QPointF byCopy = snapped(copiedTo) - hotSpot;
    EXPECT_NE(snapped(copiedTo), copiedTo) << "let go near a grid point";
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Copy Fixtures"));
    EXPECT_EQ(misplaced(three, was, hall), "") << "the sources stay";
    const std::vector<ObjectId> after = instanceIds();
    ASSERT_EQ(after.size(), instancesBefore + 3);
    const std::vector<quint32> copies(after.end() - 3, after.end());
    EXPECT_EQ(misplaced(copies, shifted(byCopy), foyer), "");
    EXPECT_EQ(instance(copies[2]).angle, 30) << "the copy of the turned one is turned as far";
    shot(QStringLiteral("plan_group_copied_into_the_foyer.png"));
    view->setTransform(QTransform());
    view->centerOn(QPointF(2000, 500));
    shot(QStringLiteral("plan_group_copied_close.png"));
    undo();
    EXPECT_EQ(instanceIds().size(), instancesBefore);

}

// The three taken into a space inside the hall, through both frames.
TEST_F(GroupDragByMouse, ThreeTakenIntoASpaceInsideTheirSpace)
{
    if (!runsHere())
        return;
    plan->setSnapToGrid(true);
    auto inner = std::make_unique<CreateSpaceCommand>(
        hall, QPointF(600, 300), QPolygonF({{0, 0}, {500, 0}, {500, 300}, {0, 300}, {0, 0}}), engine());
    CreateSpaceCommand *made = inner.get();
    ASSERT_TRUE(push(std::move(inner)));
    alcove = ObjectId(made->spaceId());
    QCoreApplication::processEvents();
    showBothSpaces();
    const std::vector<quint32> three = {dimmerA.instance, dimmerB.instance, colourA.instance};
    const std::vector<QPointF> was = placesOf(three);
    selectAgain(three);
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = project->count();
    const QPointF hotSpot = was[1];
    const QPointF inAlcove =
        pointerPath(hotSpot, QPointF(1003, 498), false, QStringLiteral("plan_group_ghosts_over_the_alcove.png"));
    const QPointF by = snapped(inAlcove) - hotSpot;
    EXPECT_NE(snapped(inAlcove), inAlcove) << "let go near a grid point";
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Move Fixture"));
    std::vector<QPointF> want;
    for (const QPointF &p : was)
        want.push_back(p + by);
    EXPECT_EQ(misplaced(three, want, alcove), "");
    EXPECT_EQ(drawnAt(three), ghostsSeen) << "each lands where its ghost stood";
    undo();
    EXPECT_EQ(misplaced(three, was, hall), "");
}

} // namespace

} // namespace editing_while_simulated
