#pragma once

// How the application's schedule views look: the plain look with the
// current day and the cells whose events do not all fit marked.

#include "scheduling/gui/renderer.h"

#include <QFont>

// The font of the calendar's event items.
QFont calendarItemFont();

class LumekScheduleRenderer : public Scheduling::BasicRenderer
{
public:
    void drawTodayRegion(QPainter &painter, const QRectF &rect) override;
    void drawOverflowRegion(QPainter &painter, const QRectF &rect) override;
    void drawSecondaryLabel(QPainter &painter, const Scheduling::ViewLabel &label, const QPointF &point) override;
    QFont labelFont(int style) const override;
    // Each label of a section on a line of its own, in its own alignment.
    void drawHeaderLabels(QPainter &painter, const std::vector<Scheduling::ViewLabel> &labels, const QRectF &rect,
                          Qt::Orientation orientation) override;
};
