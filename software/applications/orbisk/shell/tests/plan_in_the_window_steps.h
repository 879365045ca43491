#pragma once

// The main window shown with the library's dimmer ready to paint, and the
// plan worked by mouse through its view as a person works it.

#include "array_tool_steps.h"

#include "orbisk/shell/widgets/lumek_plan_view.h"

#include <QMouseEvent>

namespace editing_while_simulated {

class PlanInTheWindowSteps : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        showTheWindow();
        ASSERT_TRUE(addToTheLibrary(engine(), dimmerKey, db));
        settle();
    }

    LumekStateMachine *machine() const { return engine()->stateMachine(); }
    LumekPlanScene *plan() const { return static_cast<LumekPlanScene *>(engine()->planScene()); }
    QGraphicsView *view() const { return gui()->planView(); }
    bool in(const char *state) const { return machine()->state(QString::fromLatin1(state))->active(); }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            flushQueuedCalls(machine());
        }
    }
    void mouse(QEvent::Type type, const QPointF &planPoint, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWidget *viewport = view()->viewport();
        const QPoint at = view()->mapFromScene(planPoint);
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, {});
        QCoreApplication::sendEvent(viewport, &event);
        settle();
    }
};

} // namespace editing_while_simulated
