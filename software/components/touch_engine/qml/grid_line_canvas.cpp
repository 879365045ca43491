/*
 * Computes and paints a 24-hour grid with a column of hour labels at its left. GridLineLayout
 * holds the geometry and label texts; the canvas passes its sizes and format to it and draws what
 * it holds. Lines are placed when the component completes or initialiseGridLineCanvas() is called,
 * while a new time format remakes the labels at once. The column width links the two paths: the
 * format sets it, and the next layout takes it over.
 */
#include "touch_engine/qml/grid_line_canvas.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTime>

#include <cmath>

namespace {

const int hours = 24;
// Space either side of the widest label.
const double labelMargin = 12;

} // namespace

GridLineLayout::GridLineLayout()
{
    makeLabels();
}

void GridLineLayout::makeLabels()
{
    // Without a format, hour 9 reads "09:00".
    const QString format = m_timeFormat.isEmpty() ? QStringLiteral("hh:mm") : m_timeFormat;
    m_labels.clear();
    for (int hour = 0; hour < hours; ++hour)
        m_labels << QTime(hour, 0, 0, 0).toString(format);
}

bool GridLineLayout::layOut(double width, double height, double columnWidth, double rowHeight)
{
    // The comparison is exact, so repeating the same call keeps the lines as they are.
    if (width == m_width && height == m_height && columnWidth == m_columnWidth && rowHeight == m_rowHeight)
        return false;
    m_width = width;
    m_height = height;
    m_columnWidth = columnWidth;
    m_rowHeight = rowHeight;
    m_solidLines.clear();
    m_dashedLines.clear();
    // One line at the top of each hour: a row height of 40 puts them at 0, 40 and so on to 920.
    for (int i = 0; i < hours; ++i)
        m_solidLines.emplace_back(0, i * rowHeight, width, i * rowHeight);
    // One pixel up from the bottom edge, so that the closing line falls inside the area: at 959
    // for a height of 960.
    m_solidLines.emplace_back(0, height - 1, width, height - 1);
    // Half-hour lines, at 20, 60, 100 for rows of 40. They begin right of the label column.
    for (int k = 0; k < hours; ++k)
        m_dashedLines.emplace_back(columnWidth, (k + 0.5) * rowHeight, width, (k + 0.5) * rowHeight);
    m_verticalLine = QLineF(columnWidth, 0, columnWidth, height);
    return true;
}

void GridLineLayout::setTimeFormat(const QString &format)
{
    if (format == m_timeFormat)
        return;
    m_timeFormat = format;
    makeLabels();
    // Widths are measured in the application's default font.
    const QFontMetricsF metrics(QGuiApplication::font());
    double widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // The column grows but does not shrink here. From 0, a widest label of 35 gives 47; a later
    // one of 40 still fits, and one of 48 makes it 60.
    if (widest > m_columnWidth) {
        m_columnWidth = widest + labelMargin;
        m_verticalLine = QLineF(m_columnWidth, 0, m_columnWidth, m_height);
        // The dashes start at the column: a wider one moves them too, or
        // they would run through the labels until the next size change.
        for (QLineF &line : m_dashedLines)
            line.setP1(QPointF(m_columnWidth, line.y1()));
    }
}

namespace Touch::V1 {

QmlGridLineCanvas::QmlGridLineCanvas(QQuickItem *parent) : QQuickPaintedItem(parent) {}

QmlGridLineCanvas::~QmlGridLineCanvas() = default;

void QmlGridLineCanvas::setLineColour(const QColor &colour)
{
    if (colour == m_lineColour)
        return;
    m_lineColour = colour;
    emit lineColourChanged(colour);
}

void QmlGridLineCanvas::setTimeLabelColour(const QColor &colour)
{
    if (colour == m_timeLabelColour)
        return;
    m_timeLabelColour = colour;
    emit timeLabelColourChanged(colour);
}

void QmlGridLineCanvas::setRowHeight(double height)
{
    if (height == m_rowHeight)
        return;
    // Kept here until initialiseGridLineCanvas() hands it to the layout; the lines stay where they
    // are until then.
    m_rowHeight = height;
    emit rowHeightChanged(height);
}

void QmlGridLineCanvas::setTimeFormat(const QString &format)
{
    if (format == m_layout.timeFormat())
        return;
    // Read before the layout changes it, since that is the one way to tell whether the column grew
    // and the signal is due.
    const double before = m_layout.columnWidth();
    m_layout.setTimeFormat(format);
    if (m_layout.columnWidth() != before)
        emit columnWidthChanged(m_layout.columnWidth());
    update();
}

void QmlGridLineCanvas::initialiseGridLineCanvas()
{
    // Takes the implicit size, not the actual one, and passes the layout's own column width back
    // so that the width found for the labels survives.
    m_layout.layOut(implicitWidth(), implicitHeight(), m_layout.columnWidth(), m_rowHeight);
    update();
}

void QmlGridLineCanvas::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // By now the properties set in QML have their initial values, so the first layout can use
    // them.
    initialiseGridLineCanvas();
}

void QmlGridLineCanvas::paint(QPainter *painter)
{
    painter->setPen(m_lineColour);
    for (const QLineF &line : m_layout.solidLines())
        painter->drawLine(line);
    painter->drawLine(m_layout.verticalLine());
    // Copied from the current pen, so the dashes share the line colour.
    QPen dashed = painter->pen();
    dashed.setStyle(Qt::DashLine);
    painter->setPen(dashed);
    for (const QLineF &line : m_layout.dashedLines())
        painter->drawLine(line);
    QPen label = dashed;
    label.setColor(m_timeLabelColour);
    painter->setPen(label);
    // Row heights too large for an int draw nothing rather than wrap.
    const double column = m_layout.columnWidth();
    const double row = m_layout.rowHeight();
    // At the limit of 1e6, the last label starts at 23 million, which still fits an int.
    if (!std::isfinite(column) || !std::isfinite(row) || column > 1e6 || row > 1e6)
        return;
    const QRect cell(0, 0, int(column), int(row));
    const QStringList &labels = m_layout.labels();
    for (int i = 0; i < labels.size(); ++i)
        painter->drawText(QRect(cell.x(), i * cell.height(), cell.width(), cell.height()), Qt::AlignCenter, labels[i]);
}

} // namespace Touch::V1
