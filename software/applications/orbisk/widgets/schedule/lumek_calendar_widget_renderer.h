#pragma once

#include "scheduling/gui/renderer.h"

#include <QSize>
#include <QSizeF>

// The application's look of a month calendar: rounded cells, a ring for
// today, a filled selected day, faint days of the neighbouring months.
class LumekCalendarWidgetRenderer : public Scheduling::BasicRenderer
{
public:
    enum : int {
        SelectedRegion = 100,
        HoveredDay = 100,
        WeekendDay = 101,
        PreviousMonthDay = 102,
        NextMonthDay = 103,
        TodayDay = 104,
        SelectedDay = 105,
    };

    // A square around "25" in the application font, with 8 pixels of room
    // on each side.
    static QSizeF cellSize();

    void drawBackground(QPainter &painter, const QRectF &rect) override;
    void drawGridLines(QPainter &, const std::vector<QLineF> &) override {}
    void drawHoverRegion(QPainter &painter, const QRectF &rect) override;
    void drawTodayRegion(QPainter &painter, const QRectF &rect) override;
    void drawHeaderBackground(QPainter &painter, const QRectF &rect) override;
    void drawCustomRegion(QPainter &painter, int kind, const QRectF &rect) override;
    void drawLabel(QPainter &painter, const Scheduling::ViewLabel &label, const QPointF &point) override;
    void drawCustomLabel(QPainter &painter, const Scheduling::ViewLabel &label, int style,
                         const QPointF &point) override;
    void drawHeaderSeparator(QPainter &, const QLineF &, bool) override {}
    void drawHeaderLabels(QPainter &painter, const std::vector<Scheduling::ViewLabel> &labels, const QRectF &rect,
                          Qt::Orientation orientation) override;

private:
    void drawLabelIn(QPainter &painter, const Scheduling::ViewLabel &label, const QPointF &point,
                     const QColor &colour);
    void drawCell(QPainter &painter, const QRectF &rect, const QColor &outline, const QColor &fill);
};

inline QSize calendarCellSize() { return LumekCalendarWidgetRenderer::cellSize().toSize(); }
