#include "orbisk/shell/timed_drag.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>

#include <memory>

namespace {

qint64 timedDragSystemTicks()
{
    static QElapsedTimer started;
    if (!started.isValid())
        started.start();
    return started.nsecsElapsed() / 100;
}

void timedDragRun(QMimeData* mimeData, Qt::DropActions actions, QObject* source)
{
    auto drag = std::make_unique<QDrag>(source);
    drag->setMimeData(mimeData);
    drag->exec(actions);
}

TimedDrag::Clock &timedDragClock()
{
    static TimedDrag::Clock clock;
    return clock;
}

TimedDrag::Runner &timedDragRunner()
{
    static TimedDrag::Runner runner;
    return runner;
}

} // namespace

void TimedDrag::setClock(Clock clock) { timedDragClock() = std::move(clock); }

void TimedDrag::setRunner(Runner runner) { timedDragRunner() = std::move(runner); }

bool execTimedDrag(QMimeData* mimeData, Qt::DropActions actions, QObject* source)
{
    const auto now = [] { return timedDragClock() ? timedDragClock()() : timedDragSystemTicks(); };
    const qint64 start = now();
    if (timedDragRunner()) {
        timedDragRunner()(mimeData, actions, source);
        delete mimeData;
    } else {
        timedDragRun(mimeData, actions, source);
    }
    return now() - start >= TimedDrag::LongDragTicks;
}
