#pragma once

// The plan worked with a real pointer on a real X server: the test re-runs
// itself as a child on an Xvfb of its own, where the engine's plan is shown
// in a view of its own at full size.

#include "array_tool_steps.h"
#include "media_on_pixels_fixture.h"
#include "real_x_drag.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/commands/operations/fixture_array_tool.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/array_creation_tool_undo_framework.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"
#include "orbisk/widgets/plan/fixture_sampler_renderer.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "orbisk/fixture_library/fixture_library.h"

#include "lx_objects/fixture_instance.h"

#include "tarnix_core/util/clocks.h"

#include <QGraphicsView>
#include <QUndoGroup>
#include <QUndoStack>

#include <map>

namespace editing_while_simulated {

inline constexpr const char *PlanByMouseMarker = "TIRNEL_PLAN_BY_MOUSE_X_CHILD";

// Whether this run is the child; the parent starts the child for the test
// under way and checks that it passed.
inline bool runsHere()
{
    return RealXDrag::runsInChild(PlanByMouseMarker, QStringLiteral("1280x800x24"));
}

// The fixture instances selected, by id.
inline std::vector<quint32> selectedFixtureInstances(LumekAppEngine *engine)
{
    std::vector<quint32> found;
    const bitvector &bits = engine->selectionManager()->selection(FixtureInstance::ARRAY_ID);
    for (auto id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
        found.push_back(quint32(id));
    return found;
}

// Runs the pointer program's steps, then what they left for the events and
// the state machine.
inline void runPointer(LumekAppEngine *engine, const QStringList &steps)
{
    RealXDrag::PointerRun pointer(steps);
    EXPECT_TRUE(pointer.finish());
    QCoreApplication::processEvents();
    flushQueuedCalls(engine->stateMachine());
    QCoreApplication::processEvents();
}

// The engine's plan in a window of its own at full size, the only window on
// the screen, with the pointer's plan points worked out from the view.
template <class Base> class OnThePlanUnderX : public Base
{
protected:
    void SetUp() override
    {
        if (!RealXDrag::inChild(PlanByMouseMarker))
            return;
        Base::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
        plan = this->engine()->planScene();
        plan->setSnapToGrid(false);
        // Every press its own click.
        plan->setTickSource([this] { return tick += 10000; });
        view = std::make_unique<QGraphicsView>(plan);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->viewport()->setMouseTracking(true);
        view->resize(1000, 640);
        ASSERT_TRUE(RealXDrag::showAt(view.get(), QPoint(0, 0)));
    }
    void TearDown() override
    {
        if (!RealXDrag::inChild(PlanByMouseMarker))
            return;
        view.reset();
        if (plan) {
            plan->setTickSource(&Tarnix::tickCount64);
            plan->setSnapToGrid(true);
        }
        Base::TearDown();
    }
    void showAround(const QPointF &planPoint)
    {
        view->resetTransform();
        view->centerOn(planPoint);
        QCoreApplication::processEvents();
    }
    QPoint onView(const QPointF &planPoint) const { return view->mapFromScene(planPoint); }
    QPointF onPlan(const QPoint &viewPoint) const { return view->mapToScene(viewPoint); }
    // Press at one view point, move there in steps and let go one pixel on
    // (where the pointer program lets go).
    void drag(const QPoint &from, const QPoint &to)
    {
        RealXDrag::PointerRun pointer(view->viewport(), from, view->viewport(), to, 0.3);
        EXPECT_TRUE(pointer.finish());
        QCoreApplication::processEvents();
        flushQueuedCalls(this->engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    void click(const QPoint &at)
    {
        const QPoint screen = view->viewport()->mapToGlobal(at);
        RealXDrag::PointerRun pointer({QStringLiteral("mousemove"), QString::number(screen.x()),
                                       QString::number(screen.y()), QStringLiteral("sleep"), QStringLiteral("0.3"),
                                       QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("sleep"),
                                       QStringLiteral("0.2")});
        EXPECT_TRUE(pointer.finish());
        QCoreApplication::processEvents();
        flushQueuedCalls(this->engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    void shot(const QString &name) const
    {
        QCoreApplication::processEvents();
        view->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) + QLatin1Char('/') + name);
    }

    LumekPlanScene *plan = nullptr;
    std::unique_ptr<QGraphicsView> view;
    uint64_t tick = 0;
};

// The main window itself, so that its own shortcuts see the keys the band
// needs (Ctrl held, Escape).
class PlanOfTheWindowUnderX : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        if (!RealXDrag::inChild(PlanByMouseMarker))
            return;
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        LumekGui *window = engine()->gui();
        ASSERT_NE(window, nullptr);
        window->resize(1280, 800);
        ASSERT_TRUE(RealXDrag::showAt(window, QPoint(0, 0)));
        view = engine()->planScene()->views().value(0);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
        // Half size: the hall and the surround above and left of the canvas
        // in sight.
        view->setTransform(QTransform::fromScale(0.5, 0.5));
        view->centerOn(QPointF(700, 300));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->viewport()->rect().contains(view->mapFromScene(QPointF(-40, -40))));
    }
    void TearDown() override
    {
        if (RealXDrag::inChild(PlanByMouseMarker))
            EditingWhileSimulated::TearDown();
    }
    QPoint onScreen(const QPointF &planPoint) const
    {
        return view->viewport()->mapToGlobal(view->mapFromScene(planPoint));
    }
    // A left-button drag from one plan point to another, held still at the
    // end before letting go, with Ctrl held and Escape pressed when asked.
    void drag(const QPointF &from, const QPointF &to, bool ctrl, bool escape)
    {
        runPointer(engine(), RealXDrag::heldDragSteps(onScreen(from), onScreen(to), ctrl, 0.3, escape));
    }
    std::vector<ObjectId> instanceIds() const
    {
        std::vector<ObjectId> found;
        for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();)
            found.push_back(instances->objectId());
        return found;
    }
    std::vector<quint32> selectedInstances() const { return selectedFixtureInstances(engine()); }

    QGraphicsView *view = nullptr;
};

class ArrayByMouse : public OnThePlanUnderX<ArrayToolSteps>
{
protected:
    QSize size() const { return array()->value(FixtureArrayTool::SizeProperty).toSize(); }
    QPointF centre() const { return array()->value(FixtureArrayTool::GlobalPositionProperty).toPointF(); }
    QUndoStack *toolStack() const { return plan->arrayCreationTool()->undoFramework()->stack(); }
    // The instances of the fixtures numbered from the given one on, in the
    // order of their numbers, with their space and place.
    std::vector<FixtureInstance> instancesFrom(quint32 firstNumber) const
    {
        std::vector<FixtureInstance> found;
        for (const Made &made : madeFrom(firstNumber))
            found.push_back(made.instance);
        return found;
    }
    // The project's dimmer painted from the library, where the array takes
    // the footprint of a model from: one 40 x 40 element; the view around
    // the middle of the hall.
    void paintTheLibraryDimmer()
    {
        showAround(hallAt + QPointF(500, 300));
        paintTheDimmerFromTheLibrary();
        if (this->HasFatalFailure())
            return;
        ASSERT_EQ(array()->value(FixtureArrayTool::FixtureSizeProperty).toSizeF(), QSizeF(40, 40));
    }
    // Where the hall's corner lies on the plan.
    const QPointF hallAt{100, 100};
};

} // namespace editing_while_simulated
