/*
 * Draws the row headers from a cached pixmap that holds just the rows reaching into view.
 * rebuild() renders that pixmap and records which row it starts at; paintEvent() merely places it,
 * shifted by the part of the first row that is scrolled away. A scroll, a resize, a model reset or
 * a change of style or palette decides when the cache is renewed, so whatever else alters the
 * drawn content has to call rebuild() and then update().
 */
#include "orbisk/widgets/timeline/timeline_rows_widget.h"

#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/widgets/timeline_row_model.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/dpi.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

TimelineRowsWidget::TimelineRowsWidget(TimelineRowModel *rowModel, int rowHeight, QWidget *parent)
    : QWidget(parent), m_rowModel(rowModel), m_rowHeight(std::max(1, rowHeight))
{
    setObjectName(QStringLiteral("TimelineRowsWidget"));
    connect(m_rowModel, &TimelineRowModel::modelReset, this, [this] {
        rebuild();
        update();
    });
}

QSize TimelineRowsWidget::minimumSizeHint() const { return QSize(int(dpiScaled(100)), 4 * m_rowHeight); }

// With rows 30 high, a view of 100 gives 3 + 2 = 5, which is what an offset of 29 needs: one pixel
// of row 0, rows 1 to 3 and nine pixels of row 4.
int TimelineRowsWidget::visibleRowCount() const
{
    // A partly shown row at either edge.
    return height() / m_rowHeight + 2;
}

void TimelineRowsWidget::setScrollOffset(int offset)
{
    m_scrollOffset = std::max(0, offset);
    const int first = m_scrollOffset / m_rowHeight;
    const int wanted = std::min(visibleRowCount(), std::max(0, m_rowModel->rowCount() - first));
    // Within the same first row the pixmap stays valid: at row height 20, going from offset 45 to
    // 50 keeps row 2 first and only moves the drawing position from -5 to -10.
    if (first != m_firstRow || wanted != m_cachedRows)
        rebuild();
    update();
}

QString TimelineRowsWidget::rowText(int row) const
{
    const quint64 *key = m_rowModel->rowKeyAt(row);
    if (!key)
        return QString();
    const int inset = int(dpiScaled(4));
    return fontMetrics().elidedText(DisplayNames::fixOrGroupKeyName(FixOrGroupKey(*key)), Qt::ElideMiddle,
                                    std::max(0, width() - 2 * inset));
}

void TimelineRowsWidget::rebuild()
{
    m_firstRow = m_scrollOffset / m_rowHeight;
    m_cachedRows = std::min(visibleRowCount(), std::max(0, m_rowModel->rowCount() - m_firstRow));
    // At least one pixel wide and, through the extra pixel for the closing grid line, one high, so
    // QPainter gets a usable pixmap even with no rows.
    const int w = std::max(1, width());
    const int h = m_cachedRows * m_rowHeight + 1;
    const qreal ratio = devicePixelRatioF();
    m_pixmap = QPixmap(int(w * ratio), int(h * ratio));
    m_pixmap.setDevicePixelRatio(ratio);
    m_pixmap.fill(Qt::transparent);

    QPainter painter(&m_pixmap);
    const QPalette &colours = palette();
    painter.fillRect(QRect(0, 0, w, m_cachedRows * m_rowHeight), colours.window());
    const QPen line(colours.color(QPalette::AlternateBase), dpiScaled(1));
    const double halfPen = line.widthF() / 2;
    const int inset = int(dpiScaled(4));
    for (int i = 0; i < m_cachedRows; ++i) {
        const int row = m_firstRow + i;
        const int top = i * m_rowHeight;
        painter.setPen(line);
        painter.drawLine(QPointF(0, top + halfPen), QPointF(w, top + halfPen));
        const QRect rect(0, top + 1, w, m_rowHeight - 1);
        // The key is dereferenced without a null check, which relies on m_cachedRows stopping at
        // the model's row count.
        const FixOrGroupKey key(*m_rowModel->rowKeyAt(row));
        if (key.kind() == LumekTimelineRowModel::SpaceKeyKind && key.id() != 0) {
            const auto space = Archive::getObject<Space>(key.id(), 0);
            if (space) {
                QColor tint = LumekStyle::resolveColour(QColor::fromRgba(space->colour));
                tint.setAlphaF(SpaceTintAlpha);
                painter.fillRect(rect, tint);
            }
        }
        painter.setPen(colours.color(QPalette::WindowText));
        const QRect textRect = rect.adjusted(inset, 0, -inset, 0);
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter,
                         fontMetrics().elidedText(DisplayNames::fixOrGroupKeyName(key), Qt::ElideMiddle,
                                                  std::max(0, textRect.width())));
    }
    painter.setPen(line);
    painter.drawLine(QPointF(0, m_cachedRows * m_rowHeight + halfPen), QPointF(w, m_cachedRows * m_rowHeight + halfPen));
}

void TimelineRowsWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, m_firstRow * m_rowHeight - m_scrollOffset), m_pixmap);
}

void TimelineRowsWidget::resizeEvent(QResizeEvent *event)
{
    rebuild();
    QWidget::resizeEvent(event);
}

void TimelineRowsWidget::changeEvent(QEvent *event)
{
    // The pixmap has the palette's colours drawn into it, so a repaint alone would show the old
    // ones.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}
