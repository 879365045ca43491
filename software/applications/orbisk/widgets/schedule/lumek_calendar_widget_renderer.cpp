/*
 * Paints the parts of a month calendar in palette colours. Cell shapes go through drawCell() and
 * text through drawLabelIn(), so outline, rounding and font handling each sit in one place. The
 * remaining methods mostly choose the colours for a kind of cell or day, and a region's fill has
 * to match the text colour chosen for the same day.
 */
#include "orbisk/widgets/schedule/lumek_calendar_widget_renderer.h"

#include "orbisk/models/card_painting.h"

#include "tarnix_widgets/dpi.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

double radius() { return dpiScaled(6); }

} // namespace

// The larger of text width and height sets the side, so the text fits both ways. At a scale of 1,
// a text 14 wide and 17 high gives 17 + 2 * 8 = 33.
QSizeF LumekCalendarWidgetRenderer::cellSize()
{
    const QFontMetricsF metrics(QGuiApplication::font());
    const QString text = QStringLiteral("25");
    const double side = std::max(metrics.horizontalAdvance(text), metrics.height()) + 2 * dpiScaled(8);
    return QSizeF(side, side);
}

// An invalid outline colour means no outline; drawHoverRegion() relies on this by passing a
// default QColor.
void LumekCalendarWidgetRenderer::drawCell(QPainter &painter, const QRectF &rect, const QColor &outline,
                                           const QColor &fill)
{
    const QPen pen = outline.isValid() ? QPen(outline, dpiScaled(1)) : QPen(Qt::NoPen);
    drawRoundedRect(&painter, rect, pen, QBrush(fill), radius());
}

void LumekCalendarWidgetRenderer::drawBackground(QPainter &painter, const QRectF &rect)
{
    drawCell(painter, rect, palette().color(QPalette::AlternateBase), palette().color(QPalette::Base));
}

void LumekCalendarWidgetRenderer::drawHoverRegion(QPainter &painter, const QRectF &rect)
{
    drawCell(painter, rect, QColor(), palette().color(QPalette::AlternateBase));
}

// The fill stays Base, so today's number can keep the normal text colour that drawCustomLabel()
// gives it.
void LumekCalendarWidgetRenderer::drawTodayRegion(QPainter &painter, const QRectF &rect)
{
    drawCell(painter, rect, palette().color(QPalette::Highlight), palette().color(QPalette::Base));
}

void LumekCalendarWidgetRenderer::drawHeaderBackground(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, palette().color(QPalette::Base));
}

// Other kinds paint nothing. The Highlight fill goes with the HighlightedText used for
// SelectedDay. SelectedRegion shares the value 100 with HoveredDay, which does no harm as region
// kinds and label styles arrive through different methods.
void LumekCalendarWidgetRenderer::drawCustomRegion(QPainter &painter, int kind, const QRectF &rect)
{
    if (kind == SelectedRegion)
        drawCell(painter, rect, palette().color(QPalette::Highlight), palette().color(QPalette::Highlight));
}

// The point is the top left corner of the text, not its baseline. The pen is restored afterwards;
// the font stays as set here.
void LumekCalendarWidgetRenderer::drawLabelIn(QPainter &painter, const Scheduling::ViewLabel &label,
                                              const QPointF &point, const QColor &colour)
{
    const QPen pen = painter.pen();
    painter.setPen(colour);
    painter.setFont(labelFont(label.style));
    painter.drawStaticText(point, label.text);
    painter.setPen(pen);
}

void LumekCalendarWidgetRenderer::drawLabel(QPainter &painter, const Scheduling::ViewLabel &label,
                                            const QPointF &point)
{
    // Naming the Active group keeps the text colour the same when the window loses focus.
    drawLabelIn(painter, label, point, palette().color(QPalette::Active, QPalette::Text));
}

void LumekCalendarWidgetRenderer::drawCustomLabel(QPainter &painter, const Scheduling::ViewLabel &label, int style,
                                                  const QPointF &point)
{
    switch (style) {
    case PreviousMonthDay:
    case NextMonthDay:
        // Neighbouring months' days share the colour of the cell outlines, which keeps them faint.
        drawLabelIn(painter, label, point, palette().color(QPalette::Active, QPalette::AlternateBase));
        break;
    case SelectedDay:
        drawLabelIn(painter, label, point, palette().color(QPalette::Active, QPalette::HighlightedText));
        break;
    case HoveredDay:
    case WeekendDay:
    case TodayDay: drawLabel(painter, label, point); break;
    default: break;
    }
}

void LumekCalendarWidgetRenderer::drawHeaderLabels(QPainter &painter, const std::vector<Scheduling::ViewLabel> &labels,
                                                   const QRectF &rect, Qt::Orientation)
{
    // The offset is relative to the rectangle, so its corner is added to get the painter position.
    for (const Scheduling::ViewLabel &label : labels)
        drawLabel(painter, label, rect.topLeft() + alignedLabelOffset(label, rect, 0, 0, 0, 0));
}
