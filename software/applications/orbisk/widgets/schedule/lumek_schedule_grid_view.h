#pragma once

// The application's grid schedule views: a list of days and a month grid,
// each cell captioned with its day.

#include "scheduling/gui/abstract_grid_view.h"

#include <memory>

class LumekScheduleGridView : public Scheduling::AbstractGridView
{
    Q_OBJECT
public:
    explicit LumekScheduleGridView(QWidget *parent = nullptr);

    // The day of the month; on the first of a month and on the first date
    // shown, the short month name after it.
    QString cellCaption(const QDate &date) const;
    QString dayLabel(const QDate &date) const override { return cellCaption(date); }

    void fillItemCache(Scheduling::ViewContent &cache) const;
    void rebuildDecorations(Scheduling::ViewContent &decorations) override { fillItemCache(decorations); }
};

std::unique_ptr<LumekScheduleGridView> makeScheduleGridView();
std::unique_ptr<LumekScheduleGridView> makeDayListView();
std::unique_ptr<LumekScheduleGridView> makeMonthGridView();
