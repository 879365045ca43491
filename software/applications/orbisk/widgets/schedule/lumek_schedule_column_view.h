#pragma once

// The application's day-and-time schedule view: days side by side, the time
// of day running down, with one of two top headers.

#include "orbisk/widgets/schedule/schedule_style_metrics.h"

#include "scheduling/gui/abstract_column_view.h"

class LumekScheduleColumnView : public Scheduling::AbstractColumnView
{
    Q_OBJECT
public:
    static constexpr int Setting = 10;

    explicit LumekScheduleColumnView(QWidget *parent = nullptr);

    void useDayAndDateHeader();
    void useDayOfWeekHeader();

    const ScheduleMetrics &styleMetrics() const { return m_metrics; }
    int setting() const { return m_setting; }

    void fillItemCache(Scheduling::ViewContent &cache) const;
    void rebuildDecorations(Scheduling::ViewContent &decorations) override { fillItemCache(decorations); }

private:
    int m_setting = Setting;
    ScheduleMetrics m_metrics;
};
