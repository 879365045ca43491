#pragma once

// The visible time range of the open timeline: its length and the shown
// start and end, never narrower than the minimum span.

#include <QObject>

class TimescaleModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultMinimumSpan = 1000;

    explicit TimescaleModel(QObject *parent = nullptr);

    qint64 length() const { return m_length; }
    qint64 start() const { return m_start; }
    qint64 end() const { return m_end; }
    qint64 minimumSpan() const { return m_minimumSpan; }

    // Clamped at 0; the range is clamped into it.
    void setLength(qint64 length);
    void setRange(qint64 start, qint64 end);

signals:
    void scaleChanged(qint64 start, qint64 end);

private:
    // Emits when start or end changed.
    void applyRange(qint64 start, qint64 end, bool always);

    qint64 m_length = 0;
    qint64 m_start = 0;
    qint64 m_end = 0;
    qint64 m_minimumSpan = DefaultMinimumSpan;
};
