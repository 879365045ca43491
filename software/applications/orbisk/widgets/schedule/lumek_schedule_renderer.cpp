/*
 * Paints the schedule views with plain QPainter calls, taking colours from the current palette at
 * each draw and lengths from the metrics, scaled by dpiScaled. Grid, header and today region are
 * short calls that share gridPen and labelFont. The main path is drawItem: it outlines the block
 * with blockPath, loads the event by its id, lays the colour band over the left edge, adds a
 * recurrence icon, then fits name and times into what is left. Each step after the outline narrows
 * or depends on the one before, so their order matters.
 */
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/schedule/schedule_colour_cache.h"

#include "lumek_style/lumek_style.h"
#include "lx_objects/display_names.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

// Every look restores the pen, brush and font it found.
class BlockPainterState
{
public:
    // Covers pen, brush and font but not render hints or the clip; code that changes those has to
    // put them back itself, as drawItem does.
    explicit BlockPainterState(QPainter &painter)
        : m_painter(painter), m_pen(painter.pen()), m_brush(painter.brush()), m_font(painter.font())
    {
    }
    ~BlockPainterState()
    {
        m_painter.setPen(m_pen);
        m_painter.setBrush(m_brush);
        m_painter.setFont(m_font);
    }

private:
    // Held by reference, so the guard has to die before the painter does; here it is a local of
    // the drawing call.
    QPainter &m_painter;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
};

// Falls back to plain red when the application runs with a style other than LumekStyle.
QColor dragNegativeColour()
{
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style()))
        return style->palette().colour(LumekStyle::Negative);
    return QColor(Qt::red);
}

// Uses the default locale's short format. Month mode measures 23:59 in the same format to reserve
// room, so the two have to change together.
QString blockTime(const QDateTime &at)
{
    return QLocale().toString(at.time(), QLocale::ShortFormat);
}

QString blockDateTime(const QDateTime &at)
{
    return QLocale().toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') + blockTime(at);
}

// The event stores just a target array and an id, so the name is looked up on each draw. A target
// that is neither tag nor scene gives an empty name, and the block then shows no title.
QString blockEventName(const Lumek::SchedulingEvent &event)
{
    if (event.targetArray == Lumek::SchedulingEvent::TAG_ARRAY)
        return DisplayNames::tagName(qint32(event.targetId));
    if (event.targetArray == Lumek::SchedulingEvent::SCENE_ARRAY)
        return DisplayNames::sceneName(qint32(event.targetId));
    return QString();
}

} // namespace

// Keeps the application's default family and changes the size alone, which is in points and must
// be above zero for Qt to accept it.
QFont calendarItemFont(double pointSize)
{
    QFont font;
    font.setPointSizeF(pointSize);
    return font;
}

// The title font starts as a copy of the event font, which works because m_eventFont is declared,
// and so initialised, first.
LumekScheduleRenderer::LumekScheduleRenderer(ScheduleColourCache *eventColours, const ScheduleMetrics &metrics)
    : m_eventColours(eventColours), m_metrics(metrics), m_eventFont(calendarItemFont(metrics.eventFontSize)),
      m_eventTitleFont(m_eventFont)
{
    m_eventTitleFont.setWeight(QFont::Bold);
}

// Kind 0 is a solid line, 1 a dashed one, and another value gives a pen that draws nothing. Width
// 0 makes the pen cosmetic: one pixel wide under whatever transform the painter has.
QPen LumekScheduleRenderer::gridPen(int kind) const
{
    const Qt::PenStyle style = kind == 0 ? Qt::SolidLine : kind == 1 ? Qt::DashLine : Qt::NoPen;
    return QPen(palette().brush(QPalette::AlternateBase), 0, style, Qt::SquareCap, Qt::BevelJoin);
}

void LumekScheduleRenderer::drawBackground(QPainter &painter, const QRectF &rect)
{
    BlockPainterState keep(painter);
    painter.setBrush(palette().brush(QPalette::Window));
    painter.setPen(palette().color(QPalette::AlternateBase));
    // Rounded to whole pixels so that the outline doesn't fall between two of them.
    painter.drawRect(rect.toRect());
}

void LumekScheduleRenderer::drawGridLines(QPainter &painter, const std::vector<QLineF> &lines)
{
    BlockPainterState keep(painter);
    painter.setPen(gridPen(0));
    // An empty vector passes a count of 0, which draws nothing.
    painter.drawLines(lines.data(), int(lines.size()));
}

void LumekScheduleRenderer::drawMinorGridLines(QPainter &painter, const std::vector<QLineF> &lines)
{
    BlockPainterState keep(painter);
    painter.setPen(gridPen(1));
    painter.drawLines(lines.data(), int(lines.size()));
}

void LumekScheduleRenderer::drawTodayRegion(QPainter &painter, const QRectF &rect)
{
    BlockPainterState keep(painter);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    painter.setBrush(palette().brush(QPalette::Window));
    // The pen is 2 wide and centred on the edge, so an inset of 1 keeps the stroke within the
    // region: for a rect from 0 to 100 the frame runs from 1 to 99 and its stroke covers 0 to 2
    // and 98 to 100.
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
}

void LumekScheduleRenderer::drawLabel(QPainter &painter, const Scheduling::ViewLabel &label, const QPointF &point)
{
    BlockPainterState keep(painter);
    painter.setFont(labelFont(0));
    painter.setPen(palette().color(QPalette::Active, QPalette::Text));
    // For static text the point is the top left corner, not the baseline as with drawText at a
    // point.
    painter.drawStaticText(point, label.text);
}

double LumekScheduleRenderer::labelInset() const
{
    return dpiScaled(m_metrics.textGap);
}

void LumekScheduleRenderer::drawHeaderSeparator(QPainter &painter, const QLineF &line, bool minor)
{
    BlockPainterState keep(painter);
    painter.setPen(gridPen(minor ? 1 : 0));
    painter.drawLine(line);
}

// Kind 0 is the small header size and 1 the large one; other kinds keep the application's default
// size. Header labels pass their style here, so a new style needs a branch.
QFont LumekScheduleRenderer::labelFont(int kind) const
{
    QFont font;
    if (kind == 0)
        font.setPointSizeF(m_metrics.headerSmallFontSize);
    else if (kind == 1)
        font.setPointSizeF(m_metrics.headerLargeFontSize);
    return font;
}

// Places each label on its own within the whole rect, by its alignment flags. Labels are neither
// clipped nor moved apart, so two with the same alignment overlap. The orientation affects the top
// margin alone.
void LumekScheduleRenderer::drawHeaderLabels(QPainter &painter, const std::vector<Scheduling::ViewLabel> &labels,
                                             const QRectF &rect, Qt::Orientation orientation)
{
    BlockPainterState keep(painter);
    painter.setPen(palette().color(QPalette::Active, QPalette::Text));
    const double left = dpiScaled(m_metrics.headerLeftMargin);
    const double top = dpiScaled(orientation == Qt::Horizontal ? m_metrics.headerTopMargin
                                                               : m_metrics.headerTopMarginVertical);
    const double right = dpiScaled(m_metrics.headerRightMargin);
    const double bottom = dpiScaled(m_metrics.headerBottomMargin);
    for (const Scheduling::ViewLabel &label : labels) {
        const QFont font = labelFont(label.style);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(label.text.text());
        const double height = metrics.height();
        // An axis without an alignment flag stays at 0, flush with the rect and without a margin.
        // For a rect 200 wide, text 60 wide and a right margin of 2, centring gives x = 70 and
        // right alignment x = 138. Text wider than the rect gets a negative x when centred.
        double x = 0, y = 0;
        if (label.alignment & Qt::AlignLeft)
            x = left;
        else if (label.alignment & Qt::AlignHCenter)
            x = (rect.width() - width) / 2;
        else if (label.alignment & Qt::AlignRight)
            x = rect.width() - width - right;
        if (label.alignment & Qt::AlignTop)
            y = top;
        else if (label.alignment & Qt::AlignVCenter)
            y = (rect.height() - height) / 2;
        else if (label.alignment & Qt::AlignBottom)
            y = rect.height() - height - bottom;
        painter.drawStaticText(rect.topLeft() + QPointF(x, y), label.text);
    }
}

// A true flag gives the neutral grid colour, false the negative one. Half opacity lets the blocks
// under the preview show through.
void LumekScheduleRenderer::drawEditPreview(QPainter &painter, const QRectF &rect, bool flag)
{
    BlockPainterState keep(painter);
    QColor colour = flag ? palette().color(QPalette::AlternateBase) : dragNegativeColour();
    colour.setAlphaF(0.5);
    painter.setPen(colour);
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    painter.drawRect(rect);
}

// The icons are loaded here and not in the constructor. Until this has run they are null,
// drawRecurrenceIcon finds no pixmap, and recurring events appear without an icon.
void LumekScheduleRenderer::paletteChanged()
{
    m_repeatIcon = themeIcon(QStringLiteral("repeat"));
    m_brokenRecurrenceIcon = themeIcon(QStringLiteral("broken_recurrence"));
}

// Builds the outline clockwise from the top left. A cut side keeps its full extent and square
// corners, so that it meets the neighbouring piece; the other sides move in by half a scaled pixel
// to keep the outline's stroke inside the area.
QPainterPath LumekScheduleRenderer::blockPath(const QRectF &area, bool cutLeft, bool cutTop, bool cutRight,
                                              bool cutBottom)
{
    QRectF r = area;
    const double half = dpiScaled(1) / 2;
    if (!cutLeft)
        r.setLeft(r.left() + half);
    if (!cutTop)
        r.setTop(r.top() + half);
    if (!cutRight)
        r.setRight(r.right() - half);
    if (!cutBottom)
        r.setBottom(r.bottom() - half);
    // Capped at half the shorter side so that opposite arcs can't overlap, and at 0 for areas that
    // the inset has turned negative. At scale 1 an uncut block of 40 by 8 shrinks to 39 by 7,
    // which gives a radius of 3.5 instead of 6.
    const double radius = std::max(0.0, std::min(dpiScaled(6), std::min(r.width(), r.height()) / 2));
    const double d = 2 * radius;
    // A corner is round only if both sides that meet there are uncut.
    const bool topLeft = !cutLeft && !cutTop && radius > 0, topRight = !cutRight && !cutTop && radius > 0;
    const bool bottomRight = !cutRight && !cutBottom && radius > 0, bottomLeft = !cutLeft && !cutBottom && radius > 0;

    QPainterPath path;
    path.moveTo(r.left() + (topLeft ? radius : 0), r.top());
    path.lineTo(r.right() - (topRight ? radius : 0), r.top());
    // Qt counts angles anticlockwise from three o'clock, so starting at 90 with a sweep of -90
    // runs clockwise from the top to the right side. The other corners follow the same pattern.
    if (topRight)
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - (bottomRight ? radius : 0));
    if (bottomRight)
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left() + (bottomLeft ? radius : 0), r.bottom());
    if (bottomLeft)
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    path.lineTo(r.left(), r.top() + (topLeft ? radius : 0));
    if (topLeft)
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.closeSubpath();
    return path;
}

// Returns the width so that drawItem can keep text clear of the icon; 0 leaves the room to the
// text.
double LumekScheduleRenderer::drawRecurrenceIcon(QPainter &painter, const QRectF &rect, const QIcon &icon,
                                                 const Scheduling::Views::ItemState &state)
{
    // With the default metrics at scale 1 this is 16 + 2 * 3 = 22, so the block has to be higher
    // than 22 and wider than 32. The extra 10 is the width of the colour band.
    const double needed = dpiScaled(m_metrics.iconSize + 2 * m_metrics.iconMargin);
    if (needed >= rect.height() || needed >= rect.width() - dpiScaled(10))
        return 0;
    const QIcon::Mode mode = !state.enabled ? QIcon::Disabled : state.selected ? QIcon::Selected : QIcon::Normal;
    const QPixmap pixmap = icon.pixmap(m_metrics.iconSize, mode);
    if (pixmap.isNull())
        return 0;
    // The pixmap's size is in device pixels: 32 at a ratio of 2 covers 16 logical ones. The target
    // rect below needs the logical size, the source rect the raw one.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const double margin = dpiScaled(m_metrics.iconMargin);
    const double x = rect.right() - margin - size.width();
    // Month blocks are a single line, so the icon is centred on it; elsewhere it sits in the
    // bottom corner, away from the title.
    const double y = m_monthMode ? rect.center().y() - size.height() / 2 : rect.bottom() - margin - size.height();
    painter.drawPixmap(QRectF(QPointF(x, y), size), pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    return size.width();
}

// The instance may be null: the block, band, icon and name are still drawn, but no times. If the
// event can't be loaded, the bare block remains.
void LumekScheduleRenderer::drawItem(QPainter &painter, const QRectF &rect, const Scheduling::Views::ItemState &state,
                                     const Scheduling::EventInstance *instance)
{
    BlockPainterState keep(painter);
    const int kind = state.partKind;
    // Tells whether the event goes on before or after this piece. Of three pieces, the first has
    // only after, the middle both, the last only before. A horizontal view cuts these sides left
    // and right, a vertical one at top and bottom.
    const bool before = kind == Scheduling::Views::MiddlePart || kind == Scheduling::Views::LastPart;
    const bool after = kind == Scheduling::Views::FirstPart || kind == Scheduling::Views::MiddlePart;
    const bool horizontal = viewOrientation() == Qt::Horizontal;
    const QPainterPath path = blockPath(rect, horizontal && before, !horizontal && before, horizontal && after,
                                        !horizontal && after);

    const QPalette::ColorGroup group = state.enabled ? QPalette::Active : QPalette::Disabled;
    const QPalette &colours = palette();
    painter.setPen(colours.color(group, state.selected ? QPalette::Highlight : QPalette::AlternateBase));
    // Selection wins over hovering, and a disabled block doesn't react to the pointer.
    const QPalette::ColorRole fill = state.selected                    ? QPalette::Highlight
                                     : state.hovered && state.enabled ? QPalette::AlternateBase
                                                                      : QPalette::Base;
    painter.setBrush(QBrush(colours.color(group, fill), Qt::SolidPattern));
    // Saved by hand because the state guard doesn't keep render hints.
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPath(path);
    painter.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));

    Archive::ObjectPtr<Lumek::SchedulingEvent> event;
    try {
        event = Archive::getLatestObject<Lumek::SchedulingEvent>(state.eventId, 0);
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (!event)
        return;

    // Copied, since the cache returns a reference that its next call may overwrite.
    const QColor band = m_eventColours ? m_eventColours->colourForEvent(state.eventId) : QColor();
    if (band.isValid()) {
        // Starts at the visible left edge when the painter is clipped, so a block that runs from
        // -50 to 200 under a clip starting at 0 carries its band from 0 to 10, not out of sight.
        QRectF strip = (painter.hasClipping() ? painter.clipBoundingRect() : rect).intersected(rect);
        if (strip.width() > dpiScaled(10))
            strip.setWidth(dpiScaled(10));
        painter.save();
        // Drawing the whole path again through a narrow clip makes the band follow the rounded
        // corners. IntersectClip keeps the caller's clip in force, and save and restore bring back
        // the clip that the guard doesn't cover.
        painter.setClipRect(strip, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(band);
        painter.setBrush(QBrush(band, Qt::SolidPattern));
        painter.drawPath(path);
        painter.restore();
    }

    double iconWidth = 0;
    if (event->recurrence.hasRecurrence()) {
        // Without an instance there is no date to test, so the plain repeat icon is used.
        const bool broken = instance && event->hasException(instance->date);
        iconWidth = drawRecurrenceIcon(painter, rect, broken ? m_brokenRecurrenceIcon : m_repeatIcon, state);
    }

    painter.setPen(colours.color(group, state.selected ? QPalette::HighlightedText : QPalette::Text));
    // The left side clears the band and the right side the icon. With default metrics at scale 1,
    // a block 100 wide with an icon 16 wide loses 12 on the left and 22 on the right, leaving 66.
    const QRectF text = rect.adjusted(dpiScaled(m_metrics.textGap + 10), 0,
                                      -(iconWidth + dpiScaled(2 * m_metrics.iconMargin)),
                                      m_monthMode ? 0 : -dpiScaled(6));

    const QFontMetricsF titleMetrics(m_eventTitleFont);
    if (text.height() > titleMetrics.height() && text.width() > 0) {
        painter.setFont(m_eventTitleFont);
        const QString name = blockEventName(*event);
        if (m_monthMode) {
            // Time and name share one line in month mode. Reserving the width of a fixed time,
            // rather than the actual one, starts the names at the same offset in each block.
            const double reserved =
                titleMetrics.horizontalAdvance(QLocale().toString(QTime(23, 59), QLocale::ShortFormat)) +
                dpiScaled(m_metrics.textGap);
            const QRectF rest = text.adjusted(reserved, 0, 0, 0);
            painter.drawText(rest, int(Qt::AlignLeft | Qt::AlignVCenter),
                             titleMetrics.elidedText(name, Qt::ElideRight, std::max(0.0, rest.width())));
        } else {
            // The point is the baseline, hence the added line height.
            painter.drawText(QPointF(text.left(), text.top() + titleMetrics.height()),
                             titleMetrics.elidedText(name, Qt::ElideRight, text.width()));
        }
    }

    if (!instance)
        return;
    painter.setFont(m_eventFont);
    const QFontMetricsF metrics(m_eventFont);
    if (m_monthMode) {
        painter.drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter), blockTime(instance->start));
        return;
    }
    // The end isn't read from the instance but computed from its duration in seconds.
    const QDateTime start = instance->start, end = instance->start.addSecs(instance->duration);
    // A piece that continues from earlier shows the start's date, and an end on a later day shows
    // its own. A start at 22:00 lasting 14400 seconds ends at 02:00, so its first piece dates the
    // end alone and its last piece both. An end at exactly midnight already counts as the next
    // day.
    const QString times = (before ? blockDateTime(start) : blockTime(start)) + QStringLiteral(" - ") +
                          (end.date() > start.date() ? blockDateTime(end) : blockTime(end));
    const QRectF below = text.adjusted(0, metrics.lineSpacing() + dpiScaled(m_metrics.textGap), 0, 0);
    const int flags = int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    // Measured with the same wrapping as the drawing, so that times which don't fit completely are
    // left out rather than cut off.
    const QRectF needed = metrics.boundingRect(below, flags, times);
    if (below.width() > 0 && needed.width() <= below.width() && needed.height() <= below.height())
        painter.drawText(below, flags, times);
}
