/*
 * Lays out and paints a column of steps and reports which one is pressed. Sizing, painting and
 * hit-testing take their lengths from measures(), which recomputes them from the fonts, the
 * scaling and the entries on each call, so the three agree on where a row lies. prepareTexts()
 * must run after texts change, because the wrapped descriptions it caches decide the row height.
 * Mouse moves store the id of the hovered entry; painting highlights that entry and a press emits
 * its id.
 */
#include "orbisk/widgets/util/helper/helper_checkpoint_widget.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_widgets/dpi.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont pointFont(double points)
{
    QFont font;
    font.setPointSizeF(points);
    return font;
}

} // namespace

// The entries are held by reference, so the vector must outlive the widget. No description is laid
// out here: m_descriptions stays empty until prepareTexts() runs.
HelperCheckpointWidget::HelperCheckpointWidget(const std::vector<HelperCheckpoint> &entries, QWidget *parent)
    : QWidget(parent), m_entries(entries), m_titleFont(pointFont(11.25)), m_descriptionFont(pointFont(7.95))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    // Without tracking, Qt sends moves only while a button is held, and the hover would not follow
    // the pointer.
    setMouseTracking(true);
}

HelperCheckpointWidget::Measures HelperCheckpointWidget::measures() const
{
    Measures m;
    const QFontMetricsF titleMetrics(m_titleFont);
    m.titleHeight = titleMetrics.height();
    m.descriptionHeight = QFontMetricsF(m_descriptionFont).height();
    // The tallest wrapped description sets the height for every row, which lets row i start at i *
    // rowHeight. With nothing prepared yet, one line of the font remains as the minimum.
    for (const QStaticText &text : m_descriptions)
        m.descriptionHeight = std::max(m.descriptionHeight, text.size().height());
    const double inset = dpiScaled(m_inset);
    const double margin = dpiScaled(m_textMargin);
    const double lineOffset = dpiScaled(m_lineOffset);
    const double lineWidth = dpiScaled(m_lineWidth);
    // Unscaled, a title of 20 and a description of 30 give 30 + 20 + 2 * (4 + 4) = 66, with the
    // marker centred on the title at 4 + 4 + 10 = 18.
    m.rowHeight = m.descriptionHeight + m.titleHeight + 2 * (inset + margin);
    m.markerOffset = inset + margin + m.titleHeight / 2;
    m.markerColumn = 2 * lineOffset + lineWidth;
    m.markerX = lineWidth / 2 + lineOffset;
    m.textColumn = dpiScaled(100);
    // Only titles widen the column beyond its minimum; descriptions wrap inside it.
    for (const HelperCheckpoint &entry : m_entries)
        m.textColumn = std::max(m.textColumn, titleMetrics.horizontalAdvance(entry.title));
    return m;
}

double HelperCheckpointWidget::rowHeight() const
{
    return measures().rowHeight;
}

void HelperCheckpointWidget::prepareTexts()
{
    // The column depends on titles alone, so it can be read before the old descriptions are
    // cleared.
    const double column = measures().textColumn;
    m_descriptions.clear();
    for (const HelperCheckpoint &entry : m_entries) {
        QStaticText text(entry.description);
        text.setTextWidth(column);
        // Laying the text out in the description font here makes the size read later by measures()
        // match what is painted.
        text.prepare(QTransform(), m_descriptionFont);
        m_descriptions.push_back(text);
    }
    updateGeometry();
    update();
}

QSize HelperCheckpointWidget::sizeHint() const
{
    const Measures m = measures();
    // Unscaled with short titles this is 100 + 8 + 24 + 5 + 4 = 141; paintEvent() subtracts the
    // same parts and gets 100 back for the title.
    const double width = m.textColumn + 2 * dpiScaled(m_textMargin) + 2 * dpiScaled(m_lineOffset) +
                         dpiScaled(m_lineWidth) + dpiScaled(m_inset);
    // The part beyond the rows leaves room for the closing marker below the last step.
    const double height = m.markerOffset + dpiScaled(m_markerRadius) + dpiScaled(m_inset) +
                          double(m_entries.size()) * m.rowHeight;
    return QSize(int(width), int(height));
}

QSize HelperCheckpointWidget::minimumSizeHint() const
{
    return sizeHint();
}

void HelperCheckpointWidget::drawMarker(QPainter &painter, const QPointF &centre) const
{
    const double radius = dpiScaled(m_markerRadius);
    painter.setPen(QPen(palette().color(QPalette::Text), dpiScaled(2)));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawEllipse(centre, radius, radius);
}

void HelperCheckpointWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Measures m = measures();
    const double inset = dpiScaled(m_inset);
    const double margin = dpiScaled(m_textMargin);
    const double lineWidth = dpiScaled(m_lineWidth);
    const QColor link = palette().color(QPalette::Active, QPalette::Link);
    const QColor alternate = palette().color(QPalette::AlternateBase);

    // Index of the last step that is passed or current, -1 when all are ahead. For passed, passed,
    // ahead it is 1, so row 1 gets the half-coloured line and the dot.
    int lastReached = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].state != HelperCheckpoint::Ahead)
            lastReached = int(i);

    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const HelperCheckpoint &entry = m_entries[i];
        const double top = double(i) * m.rowHeight;
        const QPointF centre(m.markerX, top + m.markerOffset);
        const QPointF below(m.markerX, centre.y() + m.rowHeight);
        const bool isLastReached = int(i) == lastReached;

        if (isLastReached && entry.state == HelperCheckpoint::Passed) {
            // The current page lies between this step and the next.
            const QPointF half(m.markerX, centre.y() + m.rowHeight / 2);
            painter.setPen(QPen(link, lineWidth));
            painter.drawLine(centre, half);
            painter.setPen(QPen(alternate, lineWidth));
            painter.drawLine(half, below);
            const double dot = dpiScaled(m_markerRadius) - dpiScaled(2);
            painter.setPen(QPen(link, dpiScaled(2)));
            painter.setBrush(link);
            painter.drawEllipse(half, dot, dot);
        } else {
            // Only passed steps before the last reached one get a link-coloured line; the line
            // leaving a current step is still ahead.
            const bool passedLine = !isLastReached && entry.state == HelperCheckpoint::Passed;
            painter.setPen(QPen(passedLine ? link : alternate, lineWidth));
            painter.drawLine(centre, below);
        }

        // Drawn after the line, so the marker's filled circle covers the line's start and the end
        // of the one from the row above.
        drawMarker(painter, centre);

        if (m_hover && *m_hover == entry.id) {
            const QRectF area(m.markerColumn, top + inset, width() - m.markerColumn - inset,
                              m.rowHeight - 2 * inset);
            LumekStyle::drawRoundedFrame(&painter, area, Qt::NoPen,
                                         palette().brush(QPalette::Current, QPalette::AlternateBase), 6);
        }

        const QRectF titleRect(m.markerColumn + margin, top + margin + inset,
                               width() - m.markerColumn - inset - 2 * margin, m.titleHeight);
        painter.setFont(m_titleFont);
        painter.setPen(isLastReached ? link : palette().color(QPalette::Text));
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, entry.title);

        // There may be fewer laid-out descriptions than entries until prepareTexts() has run.
        if (i < m_descriptions.size()) {
            painter.setFont(m_descriptionFont);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawStaticText(QPointF(m.markerColumn + margin, top + margin + inset + m.titleHeight),
                                   m_descriptions[i]);
        }
    }
    drawMarker(painter, QPointF(m.markerX, double(m_entries.size()) * m.rowHeight + m.markerOffset));
}

void HelperCheckpointWidget::mouseMoveEvent(QMouseEvent *event)
{
    const double height = rowHeight();
    // floor() keeps positions above the widget out of row 0: -1 / 66 becomes -1, where plain
    // truncation would give 0. A y of 140 gives row 2. Below the last row the index equals the
    // entry count, which clears the hover.
    const int row = height > 0 ? int(std::floor(event->localPos().y() / height)) : -1;
    if (row >= 0 && row < int(m_entries.size()))
        m_hover = m_entries[std::size_t(row)].id;
    else
        m_hover.reset();
    update();
}

void HelperCheckpointWidget::leaveEvent(QEvent *event)
{
    if (m_hover) {
        m_hover.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

void HelperCheckpointWidget::mousePressEvent(QMouseEvent *)
{
    // The id comes from the last mouse move, not from the press position, and any mouse button
    // counts.
    if (m_hover)
        emit checkpointClicked(*m_hover);
}
