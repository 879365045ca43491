/*
 * Keeps a visible window, in milliseconds, within a timeline. The setters clamp what is asked for
 * and hand both edges to store, which emits only when one of them changed; setLength writes the
 * members itself, because a new length must be announced even if the window stays.
 */
#include "orbisk/property_models/timescale_model.h"

#include <algorithm>
#include <cmath>

TimescaleModel::TimescaleModel(milliseconds minimumSpan, QObject *parent)
    : QObject(parent), m_minimumSpan(minimumSpan)
{
    Tarnix::millisecondsMetaType();
}

void TimescaleModel::setLength(milliseconds t)
{
    t = std::max(t, milliseconds(0));
    if (t == m_length)
        return;
    m_length = t;
    m_start = std::min(m_start, t);
    m_end = std::min(m_end, t);
    emit scaleChanged(m_start, m_end);
}

void TimescaleModel::setStart(milliseconds t)
{
    const Rep start = std::max<Rep>(0, std::min(t.count(), m_end.count() - m_minimumSpan.count()));
    store(start, m_end.count());
}

void TimescaleModel::setEnd(milliseconds t)
{
    // From a start of 2000, with a minimum span of 1000 and a length of 10000, asking for 2500
    // gives 3000 and asking for 12000 gives 10000.
    const Rep end = std::max(m_start.count() + m_minimumSpan.count(), std::min(t.count(), m_length.count()));
    store(m_start.count(), end);
}

void TimescaleModel::scrollTo(milliseconds t)
{
    const Rep span = m_end.count() - m_start.count();
    // The span is kept, so the window stops at the end: with length 10000 and span 4000, asking
    // for 8000 shows 6000 to 10000.
    const Rep start = std::max<Rep>(0, std::min(t.count(), m_length.count() - span));
    store(start, start + span);
}

void TimescaleModel::setRange(milliseconds first, milliseconds last)
{
    const Rep start =
        std::max<Rep>(0, std::min(std::min(first.count(), last.count()), m_length.count() - m_minimumSpan.count()));
    const Rep end = std::max(start + m_minimumSpan.count(), std::min(last.count(), m_length.count()));
    store(start, end);
}

void TimescaleModel::zoom(milliseconds anchor, int steps)
{
    const Rep start = m_start.count();
    const Rep end = m_end.count();
    if (steps <= 0 && end - start <= m_minimumSpan.count())
        return;
    // One step on a window of 2000 to 6000 with the anchor at 3000 scales the distances 1000 and
    // 3000 by 1.1, giving 1900 to 6300.
    const double factor = std::pow(1.1, steps);
    const Rep p = std::max(start, std::min(anchor.count(), end));
    // A large step count overflows the factor; clamping before the integer
    // conversion keeps it defined, and an edge at the anchor stays there.
    const double length = double(m_length.count());
    auto edge = [&](Rep distance, double sign) {
        const double value = distance == 0 ? double(p) : double(p) + sign * double(distance) * factor;
        return Rep(std::clamp(value, 0.0, length));
    };
    Rep a = edge(p - start, -1.0);
    const Rep b = edge(end - p, 1.0);
    a = std::min(a, b);
    const Rep newStart = std::max<Rep>(0, std::min(a, m_length.count() - m_minimumSpan.count()));
    const Rep newEnd = std::max(newStart + m_minimumSpan.count(), std::min(b, m_length.count()));
    store(newStart, newEnd);
}

void TimescaleModel::store(TimescaleModel::Rep start, Rep end)
{
    if (start == m_start.count() && end == m_end.count())
        return;
    m_start = milliseconds(start);
    m_end = milliseconds(end);
    emit scaleChanged(m_start, m_end);
}
