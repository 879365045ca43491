#pragma once

// The column view's top header: each day's short name over its date.

#include "orbisk/widgets/schedule/schedule_style_metrics.h"

#include "scheduling/gui/view_header.h"

#include <QDate>
#include <QSize>

class DayAndDateHeaderBuilder : public Scheduling::ViewHeaderBuilder
{
public:
    explicit DayAndDateHeaderBuilder(const ScheduleStyleMetrics &metrics = ScheduleStyleMetrics());

    Scheduling::ViewHeaderPtr build() override;
    void setExtent(int extent) override { m_extent = extent; }
    void setVisible(bool visible) override;
    void setGridSize(const QSize &size) override;
    void setDateMapper(const Scheduling::DateMapper *mapper) override;

    const ScheduleStyleMetrics &metrics() const { return m_metrics; }
    const Scheduling::ViewHeaderPtr &header() const { return m_header; }
    QSize gridSize() const { return m_gridSize; }
    QDate firstDate() const { return m_firstDate; }
    int extent() const { return m_extent; }
    // The two lines of a column: the short day name, then the day and short month.
    static QString dayText(const QDate &date);
    static QString dateText(const QDate &date);

private:
    void fill();

    Scheduling::ViewHeaderPtr m_header;
    QSize m_gridSize{1, 1};
    QDate m_firstDate;
    qint32 m_extent = 0;
    ScheduleStyleMetrics m_metrics;
};
