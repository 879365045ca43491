#include "orbisk/property_models/timescale_model.h"

#include <algorithm>

TimescaleModel::TimescaleModel(QObject *parent) : QObject(parent) {}

void TimescaleModel::setLength(qint64 length)
{
    m_length = std::max<qint64>(0, length);
    applyRange(m_start, m_end, true);
}

void TimescaleModel::setRange(qint64 start, qint64 end)
{
    applyRange(start, end, false);
}

void TimescaleModel::applyRange(qint64 start, qint64 end, bool always)
{
    // A timeline shorter than the minimum span shows from 0 to its end.
    start = std::clamp<qint64>(start, 0, std::max<qint64>(0, m_length - m_minimumSpan));
    end = std::min(std::max(end, start + m_minimumSpan), m_length);
    end = std::max(end, start);
    const bool changed = start != m_start || end != m_end;
    m_start = start;
    m_end = end;
    if (changed || always)
        emit scaleChanged(m_start, m_end);
}
