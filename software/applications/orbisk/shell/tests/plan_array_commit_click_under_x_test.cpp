// An array committed by a press beside it, with the button held a moment as
// a hand holds it: the press commits and the painter is back to single
// fixtures before the release comes, and that release places nothing.

#include "plan_under_x_fixture.h"

namespace editing_while_simulated {

namespace {

class ArrayCommitByMouse : public ArrayByMouse
{
protected:
    // A click whose press and release reach the program apart, so that what
    // the press posted runs in between.
    void heldClick(const QPoint &at)
    {
        const QPoint screen = view->viewport()->mapToGlobal(at);
        RealXDrag::PointerRun pointer({QStringLiteral("mousemove"), QString::number(screen.x()),
                                       QString::number(screen.y()), QStringLiteral("sleep"), QStringLiteral("0.3"),
                                       QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                                       QStringLiteral("0.4"), QStringLiteral("mouseup"), QStringLiteral("1"),
                                       QStringLiteral("sleep"), QStringLiteral("0.2")});
        EXPECT_TRUE(pointer.finish());
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
};

TEST_F(ArrayCommitByMouse, AHeldPressBesideARowOrCircleCommitsItAloneAndItsReleasePlacesNothing)
{
    if (!runsHere())
        return;
    paintTheLibraryDimmer();
    if (HasFatalFailure())
        return;
    const struct
    {
        const char *name;
        int shape;
        const char *state;
    } shapes[] = {{"row", 0, "RectangularFixtureArrayPainter"}, {"circle", 1, "CircularFixtureArrayPainter"}};
    QUndoStack *project = engine()->undoManager()->projectStack();
    int n = 0;
    for (const auto &s : shapes) {
        SCOPED_TRACE(s.name);
        const quint32 lastBefore = highestNumber();
        // A row of five dimmers (40 x 40), in its own strip of the hall.
        const QPoint a = onView(hallAt + QPointF(300, 150 + 200 * n++));
        drag(a, a + QPoint(190, 10));
        ASSERT_TRUE(inState("RectangularFixtureArrayPainter"));
        ASSERT_EQ(size(), QSize(5, 1));
        if (s.shape != 0) {
            array()->setValue(FixtureArrayTool::ShapeProperty, s.shape);
            flushQueuedCalls(engine()->stateMachine());
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(inState(s.state));

        const int steps = project->count();
        heldClick(onView(hallAt + QPointF(900, 500)));
        EXPECT_TRUE(inState("SingleFixturePainter"));
        ASSERT_EQ(project->count(), steps + 1);
        EXPECT_EQ(project->text(steps), QStringLiteral("Create Fixture Array"));
        EXPECT_EQ(madeFrom(lastBefore + 1).size(), 5u) << "the five, and no dimmer where the button was let go";
    }
    shot(QStringLiteral("plan_arrays_committed_by_held_press.png"));

    // In the single painter a held click still places one dimmer.
    const quint32 lastBefore = highestNumber();
    const int steps = project->count();
    heldClick(onView(hallAt + QPointF(900, 150)));
    EXPECT_EQ(project->count(), steps + 1);
    EXPECT_EQ(madeFrom(lastBefore + 1).size(), 1u);
}

} // namespace

} // namespace editing_while_simulated
