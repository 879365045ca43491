/*
 * Keeps a row of segments, tracks which one is current and which one is hovered, and leaves
 * measuring, placing, hit testing and painting to a delegate. Changes to text or icons drop the
 * cached size hint; the next minimumSizeHint stores each segment's minimum width, and
 * layoutSegments then turns these into positions. Mouse input finds its segment through the
 * delegate and those stored positions. The two indexes and the checked and hovered flags in the
 * segments describe the same state and have to change together. Bound actions feed back through
 * actionEvent, which updates, selects or removes their segment.
 */
#include "tarnix_widgets/input/segmented_control.h"

#include "tarnix_widgets/dpi.h"

#include "tarnix_core/util/debug.h"

#include <QAction>
#include <QActionEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace Tarnix {

QPixmap SegmentedControl::Delegate::segmentPixmap(const SegmentedControl *control, const Segment &segment,
                                                  const QSize &size) const
{
    if (segment.icon.isNull())
        return QPixmap();
    QIcon::Mode mode = QIcon::Normal;
    // Disabled wins over hovered, and a disabled control disables the icons of all its segments.
    if (!control->isEnabled() || !segment.enabled)
        mode = QIcon::Disabled;
    else if (segment.hovered)
        mode = QIcon::Active;
    QPixmap pixmap = segment.icon.pixmap(size, mode, segment.checked ? QIcon::On : QIcon::Off);
    // QIcon does not scale up, so an icon with only smaller pixmaps is enlarged here: a 16 pixel
    // square becomes 24 for a size of 24 by 24.
    if (!pixmap.isNull() && pixmap.width() < size.width())
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

SegmentedControl::SegmentedControl(QWidget *parent) : SegmentedControl(DefaultSegmentedControlDelegate::instance(), parent)
{
}

SegmentedControl::SegmentedControl(std::shared_ptr<Delegate> shared, QWidget *parent)
    : QWidget(parent), m_delegate(std::move(shared))
{
    // The parameter has been moved from, so the check has to look at the member.
    const std::shared_ptr<Delegate> &delegate = m_delegate;
    TARNIX_ASSERT(delegate);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // show.
    setMouseTracking(true);
    // Icons start out as squares as high as the font at construction; setIconSize replaces this.
    const int side = int(QFontMetricsF(font()).height());
    m_iconSize = QSize(side, side);
}

void SegmentedControl::contentChanged()
{
    // A default QSize is invalid, which makes minimumSizeHint measure again. This has to precede
    // updateGeometry, which may lead a layout to ask for the new hint.
    m_cachedSizeHint = QSize();
    updateGeometry();
    update();
}

int SegmentedControl::insertSegment(int index, const QIcon &icon, const QString &text, const QVariant &data)
{
    // Any index outside the row appends, which is why the add functions pass -1. The position
    // actually used is returned.
    if (index < 0 || index >= m_segments.size())
        index = m_segments.size();
    Segment segment;
    segment.icon = icon;
    segment.text = text;
    segment.data = data;
    m_segments.insert(index, segment);
    // Keeps the current and hovered indexes on the segments they named.
    if (m_currentIndex >= index)
        ++m_currentIndex;
    if (m_hoveredIndex >= index)
        ++m_hoveredIndex;
    contentChanged();
    return index;
}

int SegmentedControl::addSegment(const QString &text, const QVariant &data)
{
    return insertSegment(-1, QIcon(), text, data);
}

int SegmentedControl::addIconSegment(const QIcon &icon, const QVariant &data)
{
    return insertSegment(-1, icon, QString(), data);
}

int SegmentedControl::insertTextSegment(int index, const QString &text, const QVariant &data)
{
    return insertSegment(index, QIcon(), text, data);
}

void SegmentedControl::setSegmentText(int index, const QString &text)
{
    if (!isValid(index) || m_segments[index].text == text)
        return;
    m_segments[index].text = text;
    contentChanged();
}

void SegmentedControl::setSegmentIcon(int index, const QIcon &icon)
{
    // QIcon has no equality operator, so unlike the text an icon is replaced without a check for
    // change.
    if (!isValid(index))
        return;
    m_segments[index].icon = icon;
    contentChanged();
}

void SegmentedControl::setIconSize(const QSize &size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    contentChanged();
}

void SegmentedControl::setSegmentToolTip(int index, const QString &text)
{
    // Needs no repaint, because the text is only read when a tooltip event arrives.
    if (isValid(index))
        m_segments[index].toolTip = text;
}

void SegmentedControl::setSegmentEnabled(int index, bool enabled)
{
    if (!isValid(index) || m_segments[index].enabled == enabled)
        return;
    m_segments[index].enabled = enabled;
    // Enabling does not affect the widths, so a repaint is enough. A current segment stays current
    // when it is disabled.
    update();
}

void SegmentedControl::setSegmentAction(int index, QAction *action)
{
    if (!isValid(index))
        return;
    // Binding does not copy the action's text or icon; the segment takes them over at the action's
    // next change event.
    m_segments[index].action = action;
    // Adding the action to the widget makes Qt deliver its change and removal events to
    // actionEvent. Qt also removes a destroyed action from its widgets, so that case arrives there
    // as well.
    if (action && !actions().contains(action))
        addAction(action);
}

QVariant SegmentedControl::segmentData(int index) const
{
    return isValid(index) ? m_segments[index].data : QVariant();
}

// The first match wins. The result -1 can go straight to setCurrentIndex, where it clears the
// selection.
int SegmentedControl::findData(const QVariant &value) const
{
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].data == value)
            return i;
    return -1;
}

// Accepts -1 for no selection and ignores other indexes outside the row. The enabled flag is not
// checked here, so code can select a disabled segment; clickSegment and keyPressEvent check it
// themselves.
void SegmentedControl::setCurrentIndex(int index)
{
    if (index == m_currentIndex || (index != -1 && !isValid(index)))
        return;
    if (isValid(m_currentIndex))
        m_segments[m_currentIndex].checked = false;
    m_currentIndex = index;
    if (isValid(index))
        m_segments[index].checked = true;
    // Emitted after the index and both checked flags are updated, so that slots see a consistent
    // state.
    emit currentIndexChanged(index);
    update();
}

void SegmentedControl::clickSegment(int index)
{
    if (!isValid(index))
        return;
    if (m_segments[index].enabled)
        setCurrentIndex(index);
    emit clicked(index);
    // Checked again because a slot run by the signals above may have removed segments.
    if (isValid(index) && m_segments[index].action)
        m_segments[index].action->trigger();
}

// Measures only when the cache is invalid. The minimum widths must be stored before the delegate's
// sizeHint is called, as the default one adds them up.
QSize SegmentedControl::minimumSizeHint() const
{
    if (m_cachedSizeHint.isValid())
        return m_cachedSizeHint;
    const Segments &segments = m_segments;
    const QVector<int> minimumSegmentWidths = m_delegate->minimumSegmentWidths(this, segments);
    TARNIX_ASSERT(minimumSegmentWidths.size() == segments.size());
    // The widths are derived data written from a const method. The reference segments refers to
    // the same vector, so the delegate sees the new values.
    auto &stored = const_cast<Segments &>(m_segments);
    for (int i = 0; i < stored.size(); ++i)
        stored[i].minimumWidth = minimumSegmentWidths[i];
    m_cachedSizeHint = m_delegate->sizeHint(this, segments);
    return m_cachedSizeHint;
}

// Stores the x and width that hit testing and tooltips use. The minimum widths must be up to date
// before this runs.
void SegmentedControl::layoutSegments()
{
    const Segments &segments = m_segments;
    const QVector<QPair<double, double>> segmentGeometries = m_delegate->segmentGeometries(this, segments);
    TARNIX_ASSERT(segmentGeometries.size() == segments.size());
    for (int i = 0; i < m_segments.size(); ++i) {
        m_segments[i].x = segmentGeometries[i].first;
        m_segments[i].width = segmentGeometries[i].second;
    }
}

void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Refreshes the minimum widths if the cache was dropped, before the layout builds on them.
    minimumSizeHint();
    layoutSegments();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    // A repaint can come after contentChanged but before any layout has asked for the hint.
    if (!m_cachedSizeHint.isValid())
        minimumSizeHint();
    QPainter painter(this);
    m_delegate->paint(this, m_segments, &painter);
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    // Selection happens on the press, not on the release. A press on the margin or a separator
    // finds no segment and does nothing.
    const int index = m_delegate->segmentAt(event->localPos().x(), this, m_segments);
    if (isValid(index))
        clickSegment(index);
}

// Keeps the index and the hovered flags in step; -1 means that nothing is hovered. Moves within
// one segment return early and cause no repaint.
void SegmentedControl::setHovered(int index)
{
    if (index == m_hoveredIndex)
        return;
    if (isValid(m_hoveredIndex))
        m_segments[m_hoveredIndex].hovered = false;
    m_hoveredIndex = index;
    if (isValid(index))
        m_segments[index].hovered = true;
    update();
}

void SegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    int index = m_delegate->segmentAt(event->localPos().x(), this, m_segments);
    if (!isValid(index) || !m_segments[index].enabled)
        index = -1;
    setHovered(index);
}

void SegmentedControl::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

// Moves to the nearest enabled segment on that side without wrapping: from 0, with 1 disabled,
// Right selects 2. With no current segment the arrows have no starting point and do nothing.
void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    int target = -1;
    if (event->key() == Qt::Key_Left && m_currentIndex > 0) {
        for (int i = m_currentIndex - 1; i >= 0 && target < 0; --i)
            if (m_segments[i].enabled)
                target = i;
    } else if (event->key() == Qt::Key_Right && isValid(m_currentIndex)) {
        for (int i = m_currentIndex + 1; i < m_segments.size() && target < 0; ++i)
            if (m_segments[i].enabled)
                target = i;
    }
    if (target < 0) {
        // Passing on unused keys, including an arrow at the end of the row, lets the base class
        // ignore them so that a parent can handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    // Selects without going through clickSegment, so the keyboard neither emits clicked nor
    // triggers a bound action.
    setCurrentIndex(target);
}

bool SegmentedControl::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = m_delegate->segmentAt(help->pos().x(), this, m_segments);
        if (isValid(index)) {
            const Segment &segment = m_segments[index];
            if (!segment.toolTip.isEmpty())
                QToolTip::showText(help->globalPos(), segment.toolTip, this,
                                   QRect(int(segment.x), 0, int(segment.width), height()));
            // Also taken when the segment has no tooltip, so the control's own tooltip appears
            // only outside the segments.
            return true;
        }
    }
    return QWidget::event(event);
}

// Needs a valid index and leaves contentChanged to the caller. Removing segment 1 turns a current
// index of 3 into 2 without a signal; removing the current segment itself leaves none current and
// emits -1.
void SegmentedControl::removeSegment(int index)
{
    m_segments.remove(index);
    if (m_hoveredIndex == index)
        m_hoveredIndex = -1;
    else if (m_hoveredIndex > index)
        --m_hoveredIndex;
    if (m_currentIndex == index) {
        m_currentIndex = -1;
        emit currentIndexChanged(-1);
    } else if (m_currentIndex > index) {
        --m_currentIndex;
    }
}

void SegmentedControl::actionEvent(QActionEvent *event)
{
    QAction *action = event->action();
    int index = -1;
    for (int i = 0; i < m_segments.size() && index < 0; ++i)
        if (m_segments[i].action == action)
            index = i;
    // Actions without a segment take the normal path, and so does the added event that
    // setSegmentAction causes while binding.
    if (index < 0 || event->type() == QEvent::ActionAdded) {
        QWidget::actionEvent(event);
        return;
    }
    if (event->type() == QEvent::ActionChanged) {
        m_segments[index].text = action->text();
        m_segments[index].icon = action->icon();
        // A checked action makes its segment current, but unchecking it does not clear the
        // selection.
        if (action->isChecked() && m_currentIndex != index)
            setCurrentIndex(index);
    } else if (event->type() == QEvent::ActionRemoved) {
        removeSegment(index);
    }
    contentChanged();
    // The remaining segments have moved, and without a change of size no resizeEvent would place
    // them anew.
    if (event->type() == QEvent::ActionRemoved && width() > 0)
        layoutSegments();
}

// --- default delegate -------------------------------------------------------

namespace {

// Serves both as the space beside the outer segments and as the corner radius, so size hint,
// placement and painting must all use it.
double segmentedMargin()
{
    return dpiScaled(4);
}

} // namespace

std::shared_ptr<SegmentedControl::Delegate> DefaultSegmentedControlDelegate::instance()
{
    // One instance can serve every control because the delegate has no data members and receives
    // the control with each call.
    static const std::shared_ptr<SegmentedControl::Delegate> shared = std::make_shared<DefaultSegmentedControlDelegate>();
    return shared;
}

QVector<int> DefaultSegmentedControlDelegate::minimumSegmentWidths(const SegmentedControl *control,
                                                                   const SegmentedControl::Segments &segments) const
{
    const QFontMetricsF metrics(control->font());
    QVector<int> widths;
    widths.reserve(segments.size());
    for (const auto &segment : segments) {
        double width = 0;
        if (!segment.icon.isNull())
            width += control->iconSize().width();
        if (!segment.text.isEmpty())
            width += metrics.horizontalAdvance(segment.text);
        // Whole pixels plus 4 between icon and text and 4 of padding on each side: a 16 pixel icon
        // with 30.6 of text gives 46 + 4 + 8 = 58. The paint method uses the same 4 and 8.
        int result = int(width);
        if (!segment.icon.isNull() && !segment.text.isEmpty())
            result += 4;
        widths.append(result + 8);
    }
    return widths;
}

QSize DefaultSegmentedControlDelegate::sizeHint(const SegmentedControl *control,
                                                const SegmentedControl::Segments &segments) const
{
    double sum = 0;
    for (const auto &segment : segments)
        sum += segment.minimumWidth;
    // The last term counts one pixel of separator between neighbours: with a margin of 4, widths
    // of 58 and 42 give 8 + 100 + 1 = 109.
    const double width = 2 * segmentedMargin() + sum + (segments.size() - 1);
    const double height = std::max<double>(QFontMetricsF(control->font()).height(), control->iconSize().height()) + 8;
    return QSize(int(width), int(height));
}

QVector<QPair<double, double>>
DefaultSegmentedControlDelegate::segmentGeometries(const SegmentedControl *control,
                                                   const SegmentedControl::Segments &segments) const
{
    const int count = segments.size();
    // Space beyond the size hint is shared out evenly; with none to spare the segments keep their
    // minimum widths.
    const int extra = control->width() - control->minimumSizeHint().width();
    QVector<QPair<double, double>> geometries;
    geometries.reserve(count);
    double x = segmentedMargin();
    for (int i = 0; i < count; ++i) {
        int share = 0;
        if (extra > 0)
            share = extra / count + (i < extra % count ? 1 : 0);
        const double width = segments[i].minimumWidth + share;
        geometries.append(qMakePair(x, width));
        x += width + 1;
    }
    return geometries;
}

// Each segment owns its left edge but not its right one. The separator pixel between two segments
// belongs to neither and gives -1, as do the margins.
int DefaultSegmentedControlDelegate::segmentAt(double x, const SegmentedControl *,
                                               const SegmentedControl::Segments &segments) const
{
    for (int i = 0; i < segments.size(); ++i)
        if (segments[i].x <= x && x < segments[i].x + segments[i].width)
            return i;
    return -1;
}

void DefaultSegmentedControlDelegate::paint(const SegmentedControl *control,
                                            const SegmentedControl::Segments &segments, QPainter *painter) const
{
    const QPalette &palette = control->palette();
    const QPalette::ColorGroup group = control->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor outline = palette.color(group, QPalette::Button);
    auto fillOf = [&](const SegmentedControl::Segment &segment) {
        // The checked colour takes precedence over hovering.
        if (segment.checked)
            return palette.color(group, QPalette::Highlight);
        if (segment.hovered && segment.enabled && control->isEnabled())
            return palette.color(group, QPalette::Light);
        return palette.color(group, QPalette::Base);
    };
    auto textOf = [&](const SegmentedControl::Segment &segment) {
        if (segment.checked)
            return palette.color(group, QPalette::HighlightedText);
        if (segment.enabled)
            return palette.color(group, QPalette::Text);
        // Takes the disabled colour explicitly, since group is Active when only this segment is
        // disabled.
        return palette.color(QPalette::Disabled, QPalette::Text);
    };

    const double m = segmentedMargin();
    const double w = control->width();
    const double h = control->height();
    // A control without segments shows the empty bar.
    const QColor firstFill = segments.isEmpty() ? palette.color(group, QPalette::Base) : fillOf(segments.first());
    const QColor lastFill = segments.isEmpty() ? palette.color(group, QPalette::Base) : fillOf(segments.last());

    painter->save();
    painter->setPen(outline);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The path stays open: the brush fills it as if closed, but the pen draws no vertical line at
    // its inner side. The offsets of 0.5 centre the one pixel outline on pixels.
    QPainterPath left;
    left.moveTo(m, 0.5);
    left.arcTo(QRectF(0.5, 0.5, 2 * m, 2 * m), 90, 90);
    left.lineTo(0.5, h - m - 0.5);
    left.arcTo(QRectF(0.5, h - 2 * m - 0.5, 2 * m, 2 * m), 180, 90);
    painter->setBrush(firstFill);
    painter->drawPath(left);
    QPainterPath right;
    right.moveTo(w - 2 * m - 0.5, 0.5);
    right.arcTo(QRectF(w - 2 * m - 0.5, 0.5, 2 * m, 2 * m), 90, -90);
    right.lineTo(w - 0.5, h - m - 0.5);
    right.arcTo(QRectF(w - 2 * m - 0.5, h - 2 * m - 0.5, 2 * m, 2 * m), 0, -90);
    painter->setBrush(lastFill);
    painter->drawPath(right);
    // Smoothing is only wanted for the arcs; the straight lines that follow stay sharp without it.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawLine(QPointF(m, 0.5), QPointF(w - m - 0.5, 0.5));
    painter->drawLine(QPointF(m, h - 0.5), QPointF(w - m - 0.5, h - 0.5));

    const QFontMetricsF metrics(control->font());
    const QSize iconSize = control->iconSize();
    // Runs through the same positions that segmentGeometries hands out, so the margin and the
    // separator pixel must agree in both.
    double x = m;
    for (int i = 0; i < segments.size(); ++i) {
        const auto &segment = segments[i];
        // Leaves the top and bottom pixel rows to the outline drawn above.
        painter->fillRect(QRectF(x, 1, segment.width, h - 2), fillOf(segment));
        const bool hasText = !segment.text.isEmpty();
        const bool hasIcon = !segment.icon.isNull();
        const double textWidth = hasText ? metrics.horizontalAdvance(segment.text) : 0;
        // What remains after padding, icon, text and gap, halved below to centre the content: 61
        // wide with a 16 pixel icon and 30 of text leaves 3, so it starts 5.5 pixels in.
        float f = float(segment.width - 8);
        if (hasText)
            f -= float(textWidth);
        if (hasIcon)
            f -= float(iconSize.width());
        if (hasText && hasIcon)
            f -= 4;
        double start = x + 4 + f / 2;
        if (hasIcon) {
            painter->drawPixmap(QPointF(start, 4), segmentPixmap(control, segment, iconSize));
            start += iconSize.width();
            if (hasText)
                start += 4;
        }
        if (hasText) {
            painter->setPen(textOf(segment));
            painter->drawText(QRectF(start, 4, textWidth, h - 8), Qt::AlignCenter, segment.text);
        }
        x += segment.width;
        if (i + 1 < segments.size()) {
            // Set again because drawing text changes the pen. No separator follows the last
            // segment.
            painter->setPen(outline);
            painter->drawLine(QPointF(x + 0.5, 0.5), QPointF(x + 0.5, h - 0.5));
            x += 1;
        }
    }
    painter->restore();
}

} // namespace Tarnix
