#pragma once

// The day and week views' top header: each day's number in large type over
// its weekday name, long names giving way to short ones where they do not fit.

#include "orbisk/widgets/schedule/schedule_style_metrics.h"

#include "scheduling/gui/view_header.h"

#include <QDate>
#include <QLocale>
#include <QSize>

class DayAndDateHeaderBuilder : public Scheduling::ViewHeaderBuilder
{
public:
    explicit DayAndDateHeaderBuilder(const ScheduleMetrics &metrics = ScheduleMetrics());

    Scheduling::ViewHeaderPtr build() override;
    void setExtent(int extent) override { m_extent = extent; }
    void setVisible(bool visible) override;
    void setGridSize(const QSize &size) override;
    void resize(const QSizeF &size) override;
    void setDateMapper(const Scheduling::DateMapper *mapper) override;

    const ScheduleMetrics &metrics() const { return m_metrics; }
    const Scheduling::ViewHeaderPtr &header() const { return m_header; }
    QSize gridSize() const { return m_gridSize; }
    QDate firstDate() const { return m_firstDate; }
    int extent() const { return m_extent; }
    QLocale::FormatType dayNameFormat() const { return m_dayNameFormat; }
    // The header's height: from the two fonts and the metrics alone.
    int headerHeight() const;

private:
    void fill();
    void relabel();
    QString dayName(int column) const;

    Scheduling::ViewHeaderPtr m_header;
    QSize m_gridSize{1, 1};
    QDate m_firstDate;
    QLocale::FormatType m_dayNameFormat = QLocale::LongFormat;
    qint32 m_extent = 0;
    ScheduleMetrics m_metrics;
};
