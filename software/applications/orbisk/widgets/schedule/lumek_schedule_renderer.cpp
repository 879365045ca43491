#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include "tarnix_widgets/dpi.h"

#include <QFontMetricsF>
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

void LumekScheduleRenderer::drawHeaderLabels(QPainter &painter, const std::vector<Scheduling::ViewLabel> &labels,
                                             const QRectF &rect, Qt::Orientation orientation)
{
    if (labels.size() < 2) {
        BasicRenderer::drawHeaderLabels(painter, labels, rect, orientation);
        return;
    }
    painter.save();
    const double inset = dpiScaled(2);
    QRectF line = rect.adjusted(inset, inset, -inset, -inset);
    const double height = line.height() / double(labels.size());
    for (const Scheduling::ViewLabel &label : labels) {
        painter.setFont(labelFont(label.style));
        painter.setPen(palette().color(label.style == Scheduling::ViewLabel::Secondary ? QPalette::PlaceholderText
                                                                                       : QPalette::Text));
        const int horizontal = label.alignment & Qt::AlignHorizontal_Mask;
        painter.drawText(QRectF(line.left(), line.top(), line.width(), height),
                         (horizontal ? horizontal : int(Qt::AlignLeft)) | int(Qt::AlignVCenter), label.text.text());
        line.setTop(line.top() + height);
    }
    painter.restore();
}
