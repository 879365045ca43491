/*
 * Paints a schedule view by turning grid positions into painter coordinates, dropping what falls
 * outside the view and handing each remaining piece to a virtual draw function. paintContent draws
 * the static layers, paintHeader a header strip, paintItems the entries divided into lanes, and
 * paintEditPreview the rectangles of an edit in progress. They all read the same view transform,
 * which is why it is kept from ever being null. The static add functions fill the line lists that
 * paintContent later maps. The basic look at the end colours its shapes from the palette and puts
 * the painter's pen and brush back after each call.
 */
#include "scheduling/gui/renderer.h"

#include "tarnix_widgets/dpi.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace Scheduling {

namespace {

// Every look restores the pen and brush it found.
class PenAndBrush
{
public:
    // Must be a named local: a temporary would be destroyed at the end of its statement and
    // restore before anything is drawn. Font and clip are not covered.
    explicit PenAndBrush(QPainter &painter) : m_painter(painter), m_pen(painter.pen()), m_brush(painter.brush()) {}
    ~PenAndBrush()
    {
        m_painter.setPen(m_pen);
        m_painter.setBrush(m_brush);
    }

private:
    QPainter &m_painter;
    QPen m_pen;
    QBrush m_brush;
};

bool hasPoint(const QRectF &rect, const QPointF &point)
{
    // Points on the border count as inside, so a position exactly on the right or bottom edge
    // passes. A rectangle of zero width or height contains nothing.
    return rect.contains(point);
}

} // namespace

// Starts with a default transform, because the paint functions dereference it without a check.
AbstractRenderer::AbstractRenderer() : m_transform(std::make_shared<ViewTransform>()) {}

void AbstractRenderer::drawCustomLabel(QPainter &painter, const ViewLabel &label, int, const QPointF &point)
{
    // The style number is dropped here, so custom styles look like normal labels until a subclass
    // overrides this.
    drawLabel(painter, label, point);
}

QFont AbstractRenderer::labelFont(int) const
{
    // The application's default font. alignedLabelOffset measures with this font, so a subclass
    // that draws in another one must return it here for centred and right-aligned labels to land
    // correctly.
    return QFont();
}

void AbstractRenderer::setPalette(const QPalette &palette)
{
    // Stored before the notification, so that an override of paletteChanged already reads the new
    // colours from palette().
    m_palette = palette;
    paletteChanged();
}

void AbstractRenderer::setViewTransform(std::shared_ptr<ViewTransform> transform)
{
    // A null argument leaves the current transform in place, which keeps m_transform valid for
    // every paint.
    if (transform)
        m_transform = std::move(transform);
}

void AbstractRenderer::paintContent(QPainter &painter, const ViewContent &content, const QRectF &view)
{
    // The order is the stacking: background, lower regions, major lines, minor lines, upper
    // regions, labels. Lines are offset by the corner of view but regions and labels by
    // contentOrigin(), so the layers line up only when the two are the same point.
    drawBackground(painter, view);
    paintRegions(painter, content, view, ViewRegion::Below);

    const QTransform &t = m_transform->transform;
    // Maps grid rows to horizontal lines across the view. Only the mapped y is used, so the x
    // passed in is 0.
    auto rows = [&](const std::vector<int> &ys) {
        std::vector<QLineF> lines;
        for (int y : ys) {
            const double row = view.top() + t.map(QPointF(0, y)).y();
            // Allows one unit past the bottom so that the closing line of the grid is kept: with a
            // view from 0 to 100, a row at 101 is still drawn and one at 102 is not.
            if (row >= view.top() && row <= view.bottom() + 1)
                lines.emplace_back(view.left(), row, view.right() + 1, row);
        }
        return lines;
    };
    auto columns = [&](const std::vector<int> &xs) {
        std::vector<QLineF> lines;
        for (int x : xs) {
            const double column = view.left() + t.map(QPointF(x, 0)).x();
            if (column >= view.left() && column <= view.right() + 1)
                lines.emplace_back(column, view.top(), column, view.bottom() + 1);
        }
        return lines;
    };
    // Rows and columns are joined into one list, so that each line style needs a single draw call.
    std::vector<QLineF> major = rows(content.horizontalLines);
    for (const QLineF &l : columns(content.verticalLines))
        major.push_back(l);
    std::vector<QLineF> minor = rows(content.horizontalMinorLines);
    for (const QLineF &l : columns(content.verticalMinorLines))
        minor.push_back(l);
    // The draw functions are never called from here with an empty list, so an implementation may
    // pass the list's data straight on to the painter.
    if (!major.empty())
        drawGridLines(painter, major);
    if (!minor.empty())
        drawMinorGridLines(painter, minor);

    paintRegions(painter, content, view, ViewRegion::Above);
    paintLabels(painter, content, view);
}

void AbstractRenderer::paintRegions(QPainter &painter, const ViewContent &content, const QRectF &view, int layer)
{
    const QPointF origin = m_transform->contentOrigin();
    for (const ViewRegion &region : content.regions) {
        // Called once for each layer; this test picks the regions that belong to the current pass.
        if (region.layer != layer)
            continue;
        // Converting to QRectF keeps the cell count as width: cells 2 to 4 have width 3 and so
        // reach to 5, the far edge of the last cell. Clipping to the view also means that a draw
        // function sees only the visible part, not the region's full size.
        const QRectF r = m_transform->transform.mapRect(QRectF(region.rect)).translated(origin).intersected(view);
        if (r.isEmpty())
            continue;
        switch (region.kind) {
        case ViewRegion::Hovered: drawHoverRegion(painter, r); break;
        case ViewRegion::Kind1: drawKind1Region(painter, r); break;
        case ViewRegion::PreviousMonth: drawPreviousMonthRegion(painter, r); break;
        case ViewRegion::NextMonth: drawNextMonthRegion(painter, r); break;
        case ViewRegion::Today: drawTodayRegion(painter, r); break;
        case ViewRegion::HeaderLike: drawHeaderBackground(painter, r); break;
        case ViewRegion::Overflow: drawOverflowRegion(painter, r); break;
        default:
            // Kinds below CustomKind that have no case above are skipped silently.
            if (region.kind >= ViewRegion::CustomKind)
                drawCustomRegion(painter, region.kind, r);
            break;
        }
    }
}

QPointF AbstractRenderer::alignedLabelOffset(const ViewLabel &label, const QRectF &area, double left, double top,
                                             double right, double bottom) const
{
    // Gives the offset of the text's top left corner from that of the area, using the height of
    // one text line.
    const QFontMetricsF metrics(labelFont(label.style));
    const double w = metrics.horizontalAdvance(label.text.text());
    const double h = metrics.height();
    double x = 0, y = 0;
    // The first matching flag wins, and with none the offset stays 0 without any margin. For an
    // area 100 wide, text 40 wide and a margin of 4, left gives 4, centre (100 - 40) / 2 = 30 and
    // right 100 - 40 - 4 = 56. Centring ignores the margins and goes negative when the text is
    // wider than the area.
    if (label.alignment & Qt::AlignLeft)
        x = left;
    else if (label.alignment & Qt::AlignHCenter)
        x = (area.width() - w) / 2;
    else if (label.alignment & Qt::AlignRight)
        x = area.width() - w - right;
    if (label.alignment & Qt::AlignTop)
        y = top;
    else if (label.alignment & Qt::AlignVCenter)
        y = (area.height() - h) / 2;
    else if (label.alignment & Qt::AlignBottom)
        y = area.height() - h - bottom;
    return QPointF(x, y);
}

void AbstractRenderer::paintLabels(QPainter &painter, const ViewContent &content, const QRectF &view)
{
    const QPointF origin = m_transform->contentOrigin();
    // Each label is aligned within one cell of this size, placed at the label's grid position.
    const QRectF cell(QPointF(0, 0), m_transform->cellSize);
    const double pad = labelInset();
    for (const ViewLabel &label : content.labels) {
        const QPointF p = m_transform->transform.map(QPointF(label.position)) + origin;
        // Tests the corner of the cell, not the text, so a label disappears as soon as its cell's
        // corner leaves the view.
        if (!hasPoint(view, p))
            continue;
        const QPointF at = p + alignedLabelOffset(label, cell, pad, pad, pad, pad);
        // Custom styles are compared by range and come first; a lower style that is neither Normal
        // nor Secondary draws nothing.
        if (label.style >= ViewLabel::CustomStyle)
            drawCustomLabel(painter, label, label.style, at);
        else if (label.style == ViewLabel::Normal)
            drawLabel(painter, label, at);
        else if (label.style == ViewLabel::Secondary)
            drawSecondaryLabel(painter, label, at);
    }
}

void AbstractRenderer::paintHeader(QPainter &painter, const ViewHeader &header, const QRectF &area)
{
    const double s = header.size();
    const Qt::Orientation o = header.orientation();
    // The strip takes its thickness from the header and its length from the area.
    const QRectF r = o == Qt::Horizontal ? QRectF(area.topLeft(), QSizeF(area.width(), s))
                                         : QRectF(area.topLeft(), QSizeF(s, area.height()));
    // Painted before the check for sections, so an empty header still shows its background.
    // Rounding to whole pixels applies to the background only.
    drawHeaderBackground(painter, QRectF(r.toRect()));
    const std::vector<HeaderSection> &sections = header.sections();
    if (sections.empty())
        return;
    const QTransform t =
        o == Qt::Horizontal ? m_transform->horizontalHeaderTransform() : m_transform->verticalHeaderTransform();
    // Section positions are grid units along the header's axis; the header's own transform turns
    // them into a point on the strip's leading edge.
    auto pointOf = [&](const HeaderSection &section) {
        const QPointF grid = o == Qt::Horizontal ? QPointF(section.position, 0) : QPointF(0, section.position);
        return r.topLeft() + t.map(grid);
    };
    const QPointF across = o == Qt::Horizontal ? QPointF(0, s) : QPointF(s, 0);
    // Walks over neighbouring pairs, as a section ends where the next one begins. Writing i + 1 <
    // size, not i < size - 1, avoids unsigned wraparound. Sections mapped to 0, 50 and 100 give
    // separators at 50 and 100 and label areas 0 to 50 and 50 to 100.
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const QPointF a = pointOf(sections[i]);
        const QPointF b = pointOf(sections[i + 1]);
        const QRectF sectionRect = o == Qt::Horizontal ? QRectF(a.x(), r.top(), b.x() - a.x(), s)
                                                       : QRectF(r.left(), a.y(), s, b.y() - a.y());
        // The separator belongs to the section that starts at b, so that one's minor flag is used.
        // The first section gets no separator in front of it.
        if (hasPoint(r, b))
            drawHeaderSeparator(painter, QLineF(b, b + across), sections[i + 1].minor);
        // Labels are drawn only while the section's start is on the strip; the rectangle is cut
        // off where the strip ends.
        if (hasPoint(r, a))
            drawHeaderLabels(painter, sections[i].labels, r.intersected(sectionRect), o);
    }
    // The last section has no successor to end it, so it runs to the end of the strip. With a
    // single section this is the only part that draws.
    const QPointF last = pointOf(sections.back());
    if (hasPoint(r, last)) {
        const QRectF rest = o == Qt::Horizontal ? QRectF(QPointF(last.x(), r.top()), r.bottomRight())
                                                : QRectF(QPointF(r.left(), last.y()), r.bottomRight());
        drawHeaderLabels(painter, sections.back().labels, rest, o);
    }
}

void AbstractRenderer::paintItems(QPainter &painter, const Views::ItemCache &cache, const QRectF &view)
{
    // Saved by hand because setClipRect replaces the painter's clip instead of narrowing it.
    const QRegion savedClip = painter.clipRegion();
    const bool hadClip = painter.hasClipping();
    painter.setClipRect(view.toRect());

    // Lanes lie side by side along this axis, while itemAxis is the one along which an item's
    // parts follow each other.
    const Qt::Orientation laneAxis = cache.crossOrientation();
    const Qt::Orientation itemAxis = m_transform->orientation;
    const std::array<double, 4> margins = m_transform->scaledItemMargins();
    const double spacing = m_transform->scaledLaneSpacing();
    const int limit = m_transform->maxLanes();
    const bool fixed = m_transform->hasFixedLaneSize();
    const double fixedSize = m_transform->scaledLaneSize();

    for (const std::unique_ptr<Views::Item> &item : cache.getItems()) {
        // Grid cells; the mapped rectangle stays relative to the view until the translate near the
        // end of the loop.
        const QRect g = item->rect(itemAxis);
        QRectF r = m_transform->transform.mapRect(QRectF(g));
        const int kind = item->state.partKind;
        const bool continues = kind == Views::FirstPart || kind == Views::MiddlePart;
        const bool continued = kind == Views::MiddlePart || kind == Views::LastPart;
        // Fresh copies for each item, since the next lines may clear some of them.
        double left = margins[0], top = margins[1], right = margins[2], bottom = margins[3];
        // An item split into parts has no margin where it carries on, so a first part runs right
        // up to its boundary. A middle part loses the margins at both ends.
        if (continues)
            (itemAxis == Qt::Vertical ? bottom : right) = 0;
        if (continued)
            (itemAxis == Qt::Vertical ? top : left) = 0;
        r.adjust(left, top, -right, -bottom);
        if (fixed) {
            if (laneAxis == Qt::Horizontal)
                r.setWidth(fixedSize);
            else
                r.setHeight(fixedSize);
        }
        // The lane count is looked up at the item's middle cell and capped by the transform's
        // limit. Below 1 there is no room and the item is left out.
        const int m = std::min(limit, cache.laneCountAt(g.center()));
        if (m < 1)
            continue;
        if (m > 1) {
            const int lane = item->state.lane;
            // Items in lanes beyond the cap are not drawn: with a cap of 3, lanes 0 to 2 show and
            // lane 3 is skipped.
            if (lane >= m)
                continue;
            const double across = laneAxis == Qt::Horizontal ? r.width() : r.height();
            // The gaps are taken off before dividing: 100 across, 3 lanes and spacing 5 give (100
            // - 10) / 3 = 30 each. Lane 2 is then shifted by 35 * 2 = 70 and ends exactly at 100.
            // With a fixed size the lanes may run past the cell.
            const double v = fixed ? fixedSize : (across - (m - 1) * spacing) / m;
            const double shift = (v + spacing) * lane;
            if (laneAxis == Qt::Horizontal) {
                r.translate(shift, 0);
                r.setWidth(v);
            } else {
                r.translate(0, shift);
                r.setHeight(v);
            }
        }
        r.translate(view.topLeft());
        if (r.intersects(view))
            drawItem(painter, r, item->state, item->instance);
    }

    // Setting a region switches clipping on, so the saved on or off flag has to be restored after
    // it.
    painter.setClipRegion(savedClip);
    painter.setClipping(hadClip);
}

void AbstractRenderer::paintEditPreview(QPainter &painter, bool active, bool secondFlag,
                                        const std::vector<QRect> &rects, const QRectF &view)
{
    if (!active)
        return;
    const QRegion savedClip = painter.clipRegion();
    const bool hadClip = painter.hasClipping();
    painter.setClipRect(view.toRect());
    // Preview rectangles cover their full cells: no item margins or lanes are applied, unlike in
    // paintItems.
    for (const QRect &rect : rects) {
        const QRectF r = m_transform->transform.mapRect(QRectF(rect)).translated(view.topLeft());
        if (r.intersects(view))
            drawEditPreview(painter, r, secondFlag);
    }
    painter.setClipRegion(savedClip);
    painter.setClipping(hadClip);
}

void AbstractRenderer::addHeaderLines(ViewContent &content, const ViewHeader &header)
{
    // A horizontal header divides the x axis, so its sections yield vertical lines, and the other
    // way round. Positions stay in grid units, and lines are appended to those already in the
    // content.
    const bool horizontal = header.orientation() == Qt::Horizontal;
    for (const HeaderSection &section : header.sections()) {
        if (horizontal)
            (section.minor ? content.verticalMinorLines : content.verticalLines).push_back(section.position);
        else
            (section.minor ? content.horizontalMinorLines : content.horizontalLines).push_back(section.position);
    }
}

void AbstractRenderer::addHorizontalLines(ViewContent &content, int limit, int step)
{
    // A step of 0 would never end the loop, so anything below 1 becomes 1.
    step = std::max(step, 1);
    // Leaves out the line at 0 and the one at limit: limit 9 and step 3 give 3 and 6.
    for (int y = step; y < limit; y += step)
        content.horizontalLines.push_back(y);
}

void AbstractRenderer::addVerticalLines(ViewContent &content, int limit, int step)
{
    step = std::max(step, 1);
    for (int x = step; x < limit; x += step)
        content.verticalLines.push_back(x);
}

void BasicRenderer::drawBackground(QPainter &painter, const QRectF &rect)
{
    PenAndBrush keep(painter);
    painter.setBrush(QBrush(palette().color(QPalette::Base), Qt::SolidPattern));
    // Only the brush is set, so the outline is drawn with whatever pen the painter came with.
    painter.drawRect(rect.toRect());
}

void BasicRenderer::drawGridLines(QPainter &painter, const std::vector<QLineF> &lines)
{
    PenAndBrush keep(painter);
    // Width 0 is a cosmetic pen, which stays one pixel wide whatever scale the painter has.
    painter.setPen(QPen(palette().color(QPalette::Text), 0, Qt::SolidLine));
    painter.drawLines(lines.data(), int(lines.size()));
}

void BasicRenderer::drawLabel(QPainter &painter, const ViewLabel &label, const QPointF &point)
{
    PenAndBrush keep(painter);
    const double inset = dpiScaled(2);
    // Static text is placed by its top left corner, not its baseline, which matches the offset
    // from alignedLabelOffset.
    painter.drawStaticText(point + QPointF(inset, inset), label.text);
}

void BasicRenderer::drawHeaderSeparator(QPainter &painter, const QLineF &line, bool)
{
    PenAndBrush keep(painter);
    painter.setPen(QPen(palette().color(QPalette::Text), 0, Qt::SolidLine));
    painter.drawLine(line);
}

void BasicRenderer::drawHeaderLabels(QPainter &painter, const std::vector<ViewLabel> &labels, const QRectF &rect,
                                     Qt::Orientation)
{
    PenAndBrush keep(painter);
    QStringList texts;
    for (const ViewLabel &label : labels)
        texts << label.text.text();
    const double inset = dpiScaled(2);
    // All labels of a section share one line of text, so "Mon" and "3" come out as "Mon-3".
    painter.drawText(rect.adjusted(inset, inset, -inset, -inset), int(Qt::AlignLeft | Qt::AlignTop),
                     texts.join(QLatin1Char('-')));
}

void BasicRenderer::drawItem(QPainter &painter, const QRectF &rect, const Views::ItemState &state,
                             const EventInstance *)
{
    PenAndBrush keep(painter);
    const double inset = dpiScaled(2);
    QColor fill = palette().color(QPalette::Highlight);
    // The pen copies the colour before the alpha changes, so the border does not fade along with
    // the fill of an unselected item.
    painter.setPen(QPen(fill, 2, Qt::SolidLine));
    fill.setAlpha(state.selected ? 255 : 150);
    painter.setBrush(fill);
    // Inset at left and right only, so the top and bottom stay at the edges paintItems worked out.
    painter.drawRect(rect.adjusted(inset, 0, -inset, 0));
}

void BasicRenderer::drawEditPreview(QPainter &painter, const QRectF &rect, bool)
{
    PenAndBrush keep(painter);
    QColor colour = palette().color(QPalette::AlternateBase);
    painter.setPen(QPen(colour, 2, Qt::SolidLine));
    // Partly transparent, so what was painted beneath the preview stays visible through it.
    colour.setAlpha(150);
    painter.setBrush(colour);
    painter.drawRect(rect);
}

} // namespace Scheduling
