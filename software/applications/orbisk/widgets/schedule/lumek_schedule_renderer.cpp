#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include <QGuiApplication>
#include <QPainter>

QFont calendarItemFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(8.0);
    return font;
}

void LumekScheduleRenderer::drawTodayRegion(QPainter &painter, const QRectF &rect)
{
    painter.save();
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRect(rect);
    painter.restore();
}

void LumekScheduleRenderer::drawOverflowRegion(QPainter &painter, const QRectF &rect)
{
    painter.save();
    QColor fill = palette().color(QPalette::Mid);
    fill.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRect(rect);
    painter.restore();
}

void LumekScheduleRenderer::drawSecondaryLabel(QPainter &painter, const Scheduling::ViewLabel &label,
                                               const QPointF &point)
{
    painter.save();
    painter.setFont(labelFont(Scheduling::ViewLabel::Secondary));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawStaticText(point, label.text);
    painter.restore();
}

QFont LumekScheduleRenderer::labelFont(int style) const
{
    QFont font = BasicRenderer::labelFont(style);
    font.setPointSizeF(9.0);
    return font;
}
