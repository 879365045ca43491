#pragma once

#include <QtGlobal>

#include <functional>

class QMimeData;
class QObject;

// Runs a drag of the data (owned by the drag) from the source and answers
// whether it lasted 0.5 s or longer; shorter drags count as clicks.
bool execTimedDrag(QMimeData* mimeData, Qt::DropActions actions, QObject* source);

namespace TimedDrag {
// Monotonic 100 ns ticks; tests put in their own clock and drag loop.
using Clock = std::function<qint64()>;
using Runner = std::function<void(QMimeData*, Qt::DropActions, QObject*)>;
constexpr qint64 LongDragTicks = 5000000;
void setClock(Clock clock);
void setRunner(Runner runner);
} // namespace TimedDrag
