#pragma once

#include <QtGlobal>

#include <vector>

class TimelineEl;

// Spreads an element's fade time over its targets: group presets by skew
// type and direction over the groups, pixel presets by a 2D skew over the
// matrix. Times are hundredths of a second.
class SpreadTimer
{
public:
    void setUp(const TimelineEl &content, quint32 seed, int countOrWidth, int height);
    void setUpPixels(quint32 kind, quint16 angle, quint16 percent, int width, int height);

    void groupTiming(quint32 position, quint32 &time, quint32 &delay) const;
    void pixelTiming(int column, int row, quint32 &time, quint32 &delay) const;

    quint32 kind() const { return m_kind; }
    bool isPixelTimer() const { return m_height >= 0; }

private:
    double pixelPosition(int column, int row) const;

    quint32 m_kind = 0;
    int m_count = 0;
    int m_height = -1;
    quint32 m_direction = 0;
    quint32 m_groupCount = 1;
    quint32 m_groupSize = 1;
    std::vector<quint16> m_order;
    quint16 m_angle = 0;
    quint32 m_percent = 100;
    double m_sine = 0.0, m_cosine = 1.0;
    double m_range = 0.0;
    double m_halfDiagonal = 0.0;
};

struct ChaseSpreadResult
{
    quint32 phase = 0;
    quint32 period = 0;
    quint32 once = 0;
};

// The "Offset Style" of the chasing presets; scale is a 16.16 factor.
ChaseSpreadResult chaseSpread(quint32 style, quint32 period, quint32 index, quint32 count, quint32 scale = 65536);
// A preset's loop period in hundredths from a loop time in ms or a repeat
// count over the element's duration in ms.
qint32 loopPeriod(bool loopIsTime, qint32 loopValue, qint32 durationMs);
