#pragma once

// The visible time window over a timeline of known length: never narrower
// than the minimum span, inside the length whenever the length allows it.

#include "tarnix_core/util/chrono_meta_type.h"

#include <QObject>

#include <chrono>

class TimescaleModel : public QObject
{
    Q_OBJECT
public:
    using milliseconds = std::chrono::milliseconds;

    explicit TimescaleModel(milliseconds minimumSpan = milliseconds(1000), QObject *parent = nullptr);

    milliseconds length() const { return m_length; }
    milliseconds start() const { return m_start; }
    milliseconds end() const { return m_end; }
    milliseconds minimumSpan() const { return m_minimumSpan; }
    bool contains(milliseconds t) const { return m_start <= t && t <= m_end; }

    // Emits even when only the length changed.
    void setLength(milliseconds t);
    void setStart(milliseconds t);
    void setEnd(milliseconds t);
    void scrollTo(milliseconds t);
    void setRange(milliseconds first, milliseconds last);
    // Positive steps widen the window around the anchor, negative narrow it.
    void zoom(milliseconds anchor, int steps);

signals:
    void scaleChanged(std::chrono::milliseconds start, std::chrono::milliseconds end);

private:
    // Stores both and emits when either changed.
    using Rep = milliseconds::rep;
    void store(Rep start, Rep end);

    milliseconds m_length{0};
    milliseconds m_start{0};
    milliseconds m_end{0};
    milliseconds m_minimumSpan;
};
