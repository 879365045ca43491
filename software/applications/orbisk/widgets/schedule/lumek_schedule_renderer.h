/*
 * Implements the drawing callbacks of Scheduling::AbstractRenderer for the application's
 * calendars. The fonts are built once from the metrics at construction, while colours are read
 * from the palette during drawing, so a palette change only has to reload the icons. Month mode
 * and the colour source can be switched at run time and take effect with the next drawItem.
 */
#pragma once

// How the application's schedule views look: event blocks in the colour of
// what they activate, with a recurrence icon, the name and the times.

#include "orbisk/widgets/schedule/schedule_style_metrics.h"

#include "scheduling/gui/renderer.h"

#include <QFont>
#include <QIcon>
#include <QPainterPath>

class ScheduleColourCache;

// The font of the calendar's event items.
QFont calendarItemFont(double pointSize = ScheduleMetrics().eventFontSize);

class LumekScheduleRenderer : public Scheduling::AbstractRenderer
{
public:
    // Both arguments are optional: without a colour cache the blocks are drawn without their
    // colour band.
    explicit LumekScheduleRenderer(ScheduleColourCache *eventColours = nullptr,
                                   const ScheduleMetrics &metrics = ScheduleMetrics());

    // Sets a flag and nothing more; the view has to be repainted by the caller for the change to
    // show.
    void setMonthMode(bool on) { m_monthMode = on; }
    bool monthMode() const { return m_monthMode; }
    void setEventColours(ScheduleColourCache *colours) { m_eventColours = colours; }
    // There is no setter, because the fonts are derived from the metrics in the constructor and
    // would no longer match.
    const ScheduleMetrics &metrics() const { return m_metrics; }
    const QFont &eventFont() const { return m_eventFont; }
    const QFont &eventTitleFont() const { return m_eventTitleFont; }

    void drawBackground(QPainter &painter, const QRectF &rect) override;
    void drawGridLines(QPainter &painter, const std::vector<QLineF> &lines) override;
    void drawMinorGridLines(QPainter &painter, const std::vector<QLineF> &lines) override;
    // The empty overrides leave these regions looking like the plain background.
    void drawHoverRegion(QPainter &, const QRectF &) override {}
    void drawKind1Region(QPainter &, const QRectF &) override {}
    void drawPreviousMonthRegion(QPainter &, const QRectF &) override {}
    void drawNextMonthRegion(QPainter &, const QRectF &) override {}
    void drawTodayRegion(QPainter &painter, const QRectF &rect) override;
    void drawOverflowRegion(QPainter &, const QRectF &) override {}
    void drawHeaderBackground(QPainter &painter, const QRectF &rect) override { drawBackground(painter, rect); }
    void drawCustomRegion(QPainter &, int, const QRectF &) override {}
    void drawLabel(QPainter &painter, const Scheduling::ViewLabel &label, const QPointF &point) override;
    void drawSecondaryLabel(QPainter &, const Scheduling::ViewLabel &, const QPointF &) override {}
    double labelInset() const override;
    void drawHeaderSeparator(QPainter &painter, const QLineF &line, bool minor) override;
    void drawHeaderLabels(QPainter &painter, const std::vector<Scheduling::ViewLabel> &labels, const QRectF &rect,
                          Qt::Orientation orientation) override;
    void drawItem(QPainter &painter, const QRectF &rect, const Scheduling::Views::ItemState &state,
                  const Scheduling::EventInstance *instance) override;
    void drawEditPreview(QPainter &painter, const QRectF &rect, bool flag) override;
    void paletteChanged() override;
    QFont labelFont(int kind) const override;

    // The outline of a block whose cut sides continue into another piece.
    static QPainterPath blockPath(const QRectF &rect, bool cutLeft, bool cutTop, bool cutRight, bool cutBottom);

private:
    QPen gridPen(int kind) const;
    // The icon's width, 0 when none was drawn.
    double drawRecurrenceIcon(QPainter &painter, const QRectF &rect, const QIcon &icon,
                              const Scheduling::Views::ItemState &state);

    bool m_monthMode = false;
    // Not owned and may be null. A cache set here must outlive the renderer or be replaced through
    // setEventColours first.
    ScheduleColourCache *m_eventColours;
    ScheduleMetrics m_metrics;
    // Has to stay declared before m_eventTitleFont, which is initialised from it.
    QFont m_eventFont;
    QFont m_eventTitleFont;
    // Null until paletteChanged has run, as is the icon below.
    QIcon m_repeatIcon;
    QIcon m_brokenRecurrenceIcon;
};
