/*
 * Draws two scales and lets the mouse work on both: a bar for the whole timeline with a window and
 * two handles, and below it a ruler with ticks and labels for the time inside that window. The
 * overview functions convert positions on the bar, the ruler functions those below it. A
 * button-free move picks m_hoverMode and m_grabOffset, and a later drag with the left button acts
 * on that stored choice and sends its result to the model or the cursor, whose change signals
 * bring the repaint.
 */
#include "orbisk/widgets/timeline/timescale_widget.h"

#include "orbisk/property_models/timescale_model.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"

#include "tarnix_core/util/duration_text.h"
#include "tarnix_widgets/dpi.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

// Pairs of label step and tick step in milliseconds. intervalRow() takes the first fitting row, so
// the label steps must rise, and walkTicks() sets a label only where a tick falls, so each label
// step must be a multiple of its tick step.
const std::array<TimescaleInterval, 18> &timescaleIntervals()
{
    static const std::array<TimescaleInterval, 18> table = {{
        {100, 100},
        {200, 100},
        {500, 100},
        {1000, 200},
        {2000, 1000},
        {5000, 1000},
        {10000, 2000},
        {30000, 5000},
        {60000, 10000},
        {120000, 60000},
        {300000, 60000},
        {600000, 120000},
        {1800000, 300000},
        {3600000, 600000},
        {7200000, 3600000},
        {10800000, 3600000},
        {21600000, 7200000},
        {43200000, 10800000},
    }};
    return table;
}

namespace {

using std::chrono::milliseconds;

// Needs a positive step: 1300 with step 500 gives q = 2, and as 1000 is below 1300 it becomes 3
// and the result 1500. Exact multiples stay as they are.
qint64 ceilMultiple(qint64 value, qint64 step)
{
    qint64 q = value / step;
    if (q * step < value)
        ++q;
    return q * step;
}

int32_t textMs(qint64 ms)
{
    return int32_t(std::clamp<qint64>(ms, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

TimescaleWidget::TimescaleWidget(TimescaleModel *model, TimeCursor *cursor, QWidget *parent)
    : QWidget(parent), m_model(model), m_cursor(cursor)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    QFont small = font();
    small.setPointSizeF(FontPointSize);
    setFont(small);
    // Measured after setFont(), since this width decides in intervalRow() how closely labels may
    // stand.
    m_labelWidth = QFontMetricsF(font()).horizontalAdvance(QStringLiteral("##h ##m ##.##s"));
    connect(m_model, &TimescaleModel::scaleChanged, this, [this] { update(); });
    connect(m_cursor, &TimeCursor::timeChanged, this, [this] { update(); });
    connect(m_cursor, &TimeCursor::visibilityChanged, this, [this] { update(); });
}

double TimescaleWidget::length(int deviceIndependent) const { return dpiScaled(deviceIndependent); }

QSize TimescaleWidget::minimumSizeHint() const
{
    const double height = QFontMetricsF(font()).height() + 2 * length(BarTop) + length(BarHeight) + length(MajorTick);
    return QSize(int(2 * length(SideMargin)), int(height));
}

// Here a is the time one label covers. A label 80 wide over 60000 ms in 800 pixels covers 6000 ms,
// so the 10000 row is chosen, with a tick every 2000 ms and labels about 133 pixels apart. The
// result is -1 without a width or when a passes the largest label step.
int TimescaleWidget::intervalRow(qint64 labelWidth, qint64 span, qint64 width)
{
    if (width <= 0)
        return -1;
    const qint64 a = labelWidth * span / width;
    const auto &table = timescaleIntervals();
    for (size_t row = 0; row < table.size(); ++row)
        if (table[row].first >= a)
            return int(row);
    return -1;
}

QString TimescaleWidget::labelText(qint64 ms) { return Tarnix::durationUnitsText(textMs(ms), 1); }

QString TimescaleWidget::cursorText(qint64 ms) { return Tarnix::durationText(textMs(ms), 2, false, false); }

// With margin 10, width 220 and length 100000, time 25000 lands at 0.25 * 200 + 10 = 60.
// overviewTime() is the way back and holds positions outside the bar to 0 or the full length.
double TimescaleWidget::overviewX(qint64 t) const
{
    const double margin = length(SideMargin);
    const qint64 total = m_model->length().count();
    // A timeline without length is all window.
    if (total <= 0)
        return t <= 0 ? margin : width() - margin;
    return double(t) * (width() - 2 * margin) / double(total) + margin;
}

qint64 TimescaleWidget::overviewTime(double x) const
{
    const double margin = length(SideMargin);
    const double span = width() - 2 * margin;
    if (span <= 0)
        return 0;
    const double f = std::clamp((x - margin) / span, 0.0, 1.0);
    return qint64(f * double(m_model->length().count()));
}

// Without a length, a start and end of 0 would both fall on the left margin, so the window is
// spread over the bar here.
std::pair<double, double> TimescaleWidget::windowEdges() const
{
    if (m_model->length().count() <= 0)
        return {length(SideMargin), width() - length(SideMargin)};
    return {overviewX(m_model->start().count()), overviewX(m_model->end().count())};
}

// Half the span is added so that the callers' cut to int rounds to the nearest pixel: time 2 of a
// span of 3 over width 100 gives 201 / 3 = 67, where plain 66.67 would become 66.
double TimescaleWidget::rulerX(qint64 t) const
{
    const qint64 start = m_model->start().count();
    const qint64 span = m_model->end().count() - start;
    if (span <= 0)
        return 0.0;
    return (double(t - start) * width() + double(span / 2)) / double(span);
}

// Positions left or right of the ruler count as its ends, so a cursor drag can't leave the shown
// window.
qint64 TimescaleWidget::rulerTime(double x) const
{
    const qint64 start = m_model->start().count();
    const qint64 span = m_model->end().count() - start;
    if (width() <= 0)
        return start;
    const double f = std::clamp(x / width(), 0.0, 1.0);
    return start + qint64(double(span) * f);
}

// Painting and the ticks() and labels() queries share this walk, so they agree on positions;
// either callback may be empty.
void TimescaleWidget::walkTicks(const std::function<void(const Tick &)> &tick,
                                const std::function<void(const Label &)> &label) const
{
    const qint64 start = m_model->start().count();
    const qint64 end = m_model->end().count();
    const int row = intervalRow(qint64(m_labelWidth), end - start, width());
    if (row < 0)
        return;
    const qint64 labelStep = timescaleIntervals()[size_t(row)].first;
    const qint64 tickStep = timescaleIntervals()[size_t(row)].second;
    const QFontMetrics metrics(font());
    const int baseline = height() - int(length(MajorTick)) - metrics.descent();
    // h is the next time that gets a label. From start 13000 with steps 2000 and 10000, g runs
    // 14000, 16000, 18000 and meets h at 20000, which then moves to 30000.
    qint64 h = ceilMultiple(ceilMultiple(start, tickStep), labelStep);
    for (qint64 g = ceilMultiple(start, tickStep); g <= end; g += tickStep) {
        const bool major = g == h;
        const int x = int(rulerX(g));
        if (tick)
            tick({x, major});
        if (major) {
            const QString text = labelText(g);
            const int textWidth = metrics.horizontalAdvance(text);
            const int left = x - textWidth / 2;
            if (label && left > 0 && left + textWidth < width())
                label({QRect(left, baseline - metrics.ascent(), textWidth, metrics.height()), text});
            h += labelStep;
        }
    }
}

std::vector<TimescaleWidget::Tick> TimescaleWidget::ticks() const
{
    std::vector<Tick> out;
    walkTicks([&](const Tick &tick) { out.push_back(tick); }, nullptr);
    return out;
}

std::vector<TimescaleWidget::Label> TimescaleWidget::labels() const
{
    std::vector<Label> out;
    walkTicks(nullptr, [&](const Label &label) { out.push_back(label); });
    return out;
}

// An empty rectangle means there is no cursor to show, and paintEvent() checks for that. The box
// is centred on the cursor but pushed inwards at the sides: 60 wide in a width of 400, its left
// stays between 0 and 340.
QRect TimescaleWidget::cursorBox() const
{
    const qint64 t = m_cursor->time().count();
    if (!m_cursor->isVisible() || !m_model->contains(milliseconds(t)))
        return QRect();
    const QFontMetrics metrics(font());
    const int pad = int(length(LabelPadding));
    const int textWidth = metrics.horizontalAdvance(cursorText(t));
    const int boxWidth = textWidth + 2 * pad;
    const int left = std::clamp(int(rulerX(t)) - textWidth / 2 - pad, 0, std::max(0, width() - boxWidth));
    return QRect(left, height() - int(length(MajorTick)) - metrics.height(), boxWidth, metrics.height());
}

void TimescaleWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const double margin = length(SideMargin);
    const double barTop = length(BarTop);
    const double barHeight = length(BarHeight);
    const int w = width();
    const int h = height();

    painter.fillRect(QRectF(margin, barTop, w - 2 * margin, barHeight), colours.color(QPalette::AlternateBase));
    const auto [hs, he] = windowEdges();
    painter.fillRect(QRectF(hs, barTop, he - hs, barHeight),
                     colours.color(m_hoverMode == Window ? QPalette::Button : QPalette::Text));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = (barTop + barHeight) / 2;
    const double centre = barTop + barHeight / 2;
    auto handle = [&](int which, double x) {
        painter.setPen(QPen(colours.color(m_hoverMode == which ? QPalette::Button : QPalette::Text), 2));
        painter.setBrush(colours.window());
        painter.drawEllipse(QPointF(x, centre), radius, radius);
    };
    // The handle under the pointer is drawn last, on top.
    if (m_hoverMode == StartHandle) {
        handle(EndHandle, he);
        handle(StartHandle, hs);
    } else {
        handle(StartHandle, hs);
        handle(EndHandle, he);
    }
    painter.restore();

    const int major = int(length(MajorTick));
    const int minor = int(length(MinorTick));
    painter.setPen(colours.color(QPalette::Text));
    const int baseline = h - major - painter.fontMetrics().descent();
    walkTicks([&](const Tick &tick) { painter.drawLine(tick.x, h, tick.x, h - (tick.major ? major : minor)); },
              [&](const Label &label) { painter.drawText(label.rect.left(), baseline, label.text); });

    const QRect box = cursorBox();
    if (!box.isNull()) {
        const qint64 t = m_cursor->time().count();
        painter.fillRect(box, colours.color(QPalette::Window));
        painter.setPen(colours.color(QPalette::Button));
        painter.drawText(box.left() + int(length(LabelPadding)), baseline, cursorText(t));
        const int x = int(rulerX(t));
        painter.drawLine(x, h - major, x, h);
    }
}

void TimescaleWidget::evaluateHover(const QPoint &pos)
{
    const double barTop = length(BarTop);
    const double barHeight = length(BarHeight);
    const double x = pos.x();
    if (pos.y() >= barHeight + 2 * barTop) {
        m_hoverMode = Ruler;
    } else {
        const auto [hs, he] = windowEdges();
        // One more than the radius paintEvent() draws the handles with, which takes in the outer
        // half of their 2 wide pen.
        const double o = (barHeight + barTop) / 2 + 1;
        const bool nearStart = hs - o <= x && x <= hs + o;
        const bool nearEnd = he - o <= x && x <= he + o;
        if (nearStart && nearEnd) {
            // A window at an end of the timeline can only grow inwards from its other handle.
            if (m_model->start().count() == 0)
                m_hoverMode = EndHandle;
            else if (m_model->end() == m_model->length())
                m_hoverMode = StartHandle;
            else
                m_hoverMode = std::abs(x - he) > std::abs(x - hs) ? StartHandle : EndHandle;
            m_grabOffset = x - (m_hoverMode == StartHandle ? hs : he);
        } else if (nearStart) {
            m_hoverMode = StartHandle;
            // The offset keeps the grabbed point under the pointer: with the handle at 100 and
            // grabbed at 103, a move to 153 asks for an edge at 150.
            m_grabOffset = x - hs;
        } else if (nearEnd) {
            m_hoverMode = EndHandle;
            m_grabOffset = x - he;
        } else if (hs <= x && x <= he) {
            m_hoverMode = Window;
            m_grabOffset = x - hs;
        } else {
            m_hoverMode = Ruler;
        }
    }
    update();
}

// Moves choose the mode only while no button is down, so a drag keeps its target even when the
// pointer leaves that part.
void TimescaleWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton) {
        evaluateHover(event->pos());
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->pos().x();
    switch (m_hoverMode) {
    case StartHandle: m_model->setStart(milliseconds(overviewTime(x - m_grabOffset))); break;
    case EndHandle: m_model->setEnd(milliseconds(overviewTime(x - m_grabOffset))); break;
    case Window: m_model->scrollTo(milliseconds(overviewTime(x - m_grabOffset))); break;
    case Ruler: m_cursor->setTime(milliseconds(rulerTime(x))); break;
    default: break;
    }
}

// Handles and window wait for the first move; only the ruler reacts to the press itself.
void TimescaleWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_hoverMode != Ruler)
        return;
    m_cursor->setTime(milliseconds(rulerTime(event->pos().x())));
    m_cursor->setScrubbing(true);
}

void TimescaleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_cursor->setScrubbing(false);
    evaluateHover(event->pos());
}

void TimescaleWidget::leaveEvent(QEvent *event)
{
    m_hoverMode = NoHover;
    update();
    QWidget::leaveEvent(event);
}

void TimescaleWidget::wheelEvent(QWheelEvent *event)
{
    const qint64 dy = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        m_model->zoom(milliseconds(rulerTime(event->position().x())), int(-dy / 120));
    } else {
        const qint64 start = m_model->start().count();
        // One notch of 120 scrolls by a whole window: 2000 to 5000 asks for a start of 5000.
        // Multiplying first keeps smaller steps, so a delta of 30 asks for 2750.
        m_model->scrollTo(milliseconds(start + dy * (m_model->end().count() - start) / 120));
    }
    event->accept();
}
