/*
 * Draws a space as a polygon and lets its sides and corners be dragged to reshape it. A drag runs
 * press, move, release: the press point is kept in space coordinates, and each step applies the
 * whole offset since then to the stored outline, shows the result in the item and checks it.
 * Release pushes the shown polygon through the services, or puts the stored outline back when the
 * shape or the push is refused. Item and handles share one closed point list, on which the
 * handles' indices rest, so handles must be rebuilt when the number of corners changes.
 */
#include "orbisk/widgets/plan/lumek_plan_space_item.h"

#include "orbisk/widgets/plan/lumek_plan_services.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_gui/plan/space_outline.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QIcon>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QStyle>

#include <cmath>

namespace {

// From three points on, the first point is repeated at the end, so a shape with N corners has N +
// 1 points and side i always runs from point i to point i + 1. The handle indices and the
// wrap-around code below count on this.
QPolygonF closedOutline(const Space &space)
{
    QPolygonF outline = spacePolygon(space);
    if (outline.size() >= 3 && outline.first() != outline.last())
        outline.append(outline.first());
    return outline;
}

// Looked up anew on each call, so a drag works from what is stored now. The result can be null,
// and callers check it.
Archive::ObjectPtr<Space> storedSpace(const LumekPlanSpaceItem *item)
{
    return Archive::getObject<Space>(item->spaceId(), item->services()->dbId);
}

double manhattan(const QPointF &a, const QPointF &b) { return (a - b).manhattanLength(); }

// Corners equal to the corner before them go, as the stored command drops them.
QPolygonF withoutRepeatedCorners(const QPolygonF &outline)
{
    QPolygonF result;
    for (const QPointF &point : outline) {
        if (result.isEmpty() || result.last() != point)
            result.append(point);
    }
    return result;
}

const QPixmap &resizeCursorPixmap()
{
    // Rendered on the first call and then kept; edge handles rotate copies of it.
    static const QPixmap pixmap = [] {
        const int side = int(std::lround(dpiScaled(24)));
        return QIcon(QStringLiteral(":/cursors/resize_cursor.svg")).pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
    }();
    return pixmap;
}

} // namespace

void styleEditHandle(QAbstractGraphicsShapeItem *item)
{
    QPen pen(QBrush(Qt::black), dpiScaled(1), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    item->setPen(pen);
    item->setBrush(Qt::white);
    // The rectangle is centred on the item's origin, so setPos() puts the middle of the handle on
    // the corner or side. The shape base class has no setRect(), hence the casts.
    const double r = dpiScaled(6);
    const QRectF rect(-r, -r, 2 * r, 2 * r);
    if (auto *ellipse = dynamic_cast<QGraphicsEllipseItem *>(item))
        ellipse->setRect(rect);
    else if (auto *box = dynamic_cast<QGraphicsRectItem *>(item))
        box->setRect(rect);
    item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

// --- Handles

void LumekPlanSpaceEditHandle::press(const QPointF &scenePoint, SpaceTransformCache &cache, bool inserted)
{
    // The id is kept for the whole drag, so move and release map their points into the same space
    // as the press.
    m_spaceId = m_item->spaceId();
    m_pressPoint = cache.mapToSpace(scenePoint, qint32(m_spaceId));
    const auto space = storedSpace(m_item);
    m_pressedOutline = space ? space->outline : QVector<QPointF>();
    m_inserted = inserted;
    m_dragValid = true;
    m_dragging = true;
}

void LumekPlanSpaceEditHandle::move(const QPointF &scenePoint, SpaceTransformCache &cache, double viewScale)
{
    if (!m_dragging)
        return;
    // The offset is measured from the press, not from the previous move, because dragTo() starts
    // from the stored outline each time. Rounding and snapping therefore do not add up over a long
    // drag.
    m_dragValid = dragTo(cache.mapToSpace(scenePoint, qint32(m_spaceId)) - m_pressPoint, viewScale);
    m_item->updateHandlePositions();
}

void LumekPlanSpaceEditHandle::release(const QPointF &scenePoint, SpaceTransformCache &cache, double viewScale)
{
    // The last point goes through dragTo() once more, so what is committed is the outline for the
    // release position. Any failure on the way, including a release without a drag, ends in
    // cancel().
    if (m_dragging && dragTo(cache.mapToSpace(scenePoint, qint32(m_spaceId)) - m_pressPoint, viewScale) && commit())
        return;
    cancel();
}

void LumekPlanSpaceEditHandle::cancel()
{
    m_item->restoreOutline();
    m_item->updateHandlePositions();
    m_dragging = false;
}

// Everything needed from the handle is read before the push. If the push leads to an update of the
// item with fewer corners, rebuildHandles() can destroy this very handle, so nothing here may use
// a member after it succeeds.
bool LumekPlanSpaceEditHandle::commit()
{
    const std::map<Archive::ObjectId, QPolygonF> shapes{{m_spaceId, m_item->polygon()}};
    const std::map<Archive::ObjectId, QPointF> positions{{m_spaceId, m_item->pos()}};
    const QString text = undoText();
    m_dragging = false;
    LumekPlanServices *services = m_item->services();
    return services->pushSpaceShape && services->pushSpaceShape(shapes, positions, text);
}

EdgeHandle::EdgeHandle(int index, LumekPlanSpaceItem *item) : LumekPlanSpaceEditHandle(index, item), m_graphics(item)
{
    styleEditHandle(&m_graphics);
    m_graphics.setZValue(5);
    m_graphics.hide();
}

void EdgeHandle::updatePosition()
{
    const QPolygonF polygon = m_item->polygon();
    if (m_index + 1 >= polygon.size())
        return;
    const QLineF side(polygon[m_index], polygon[m_index + 1]);
    m_graphics.setPos(side.center());
    // QLineF angles run anticlockwise and item rotation clockwise, hence the subtraction: a side
    // going right (0 degrees) gives 90, one going straight down (270) gives -180.
    m_angle = 90 - side.angle();
    m_graphics.setRotation(m_angle);
}

QCursor EdgeHandle::cursor() const
{
    // The pixmap grows to hold the rotated picture, so the hot spot comes from the rotated size to
    // stay in the middle.
    const QPixmap rotated = resizeCursorPixmap().transformed(QTransform().rotate(m_angle), Qt::FastTransformation);
    return QCursor(rotated, rotated.width() / 2, rotated.height() / 2);
}

// Moves the side only along its normal, keeping its direction. The changed outline is shown even
// when the check then refuses it.
bool EdgeHandle::dragTo(const QPointF &delta, double)
{
    const auto space = storedSpace(m_item);
    if (!space)
        return false;
    QPolygonF outline = closedOutline(*space);
    const int i = m_index;
    if (i + 1 >= outline.size())
        return false;
    const QLineF side(outline[i], outline[i + 1]);
    const QLineF normalLine = side.normalVector().unitVector();
    const QPointF n(normalLine.dx(), normalLine.dy());
    QPointF offset;
    // A slanted side takes the part of the offset along its normal and ignores the grid: side
    // (0,0)-(10,10) dragged by (4,0) moves by (2,-2). A horizontal or vertical side snaps its
    // first corner and keeps one axis: without a grid, side (0,0)-(10,0) dragged by (3,4) moves by
    // (0,4).
    if (std::abs(n.x()) > 1e-12 && std::abs(n.y()) > 1e-12) {
        const double across = n.x() * delta.x() + n.y() * delta.y();
        offset = n * across;
    } else {
        const QPointF snapped = m_item->snapToGrid(outline[i] + delta);
        if (std::abs(n.y()) <= 1e-12)
            offset = QPointF(snapped.x() - outline[i].x(), 0);
        else
            offset = QPointF(0, snapped.y() - outline[i].y());
    }
    outline[i] += offset;
    outline[i + 1] += offset;
    // The first and last point are the same corner. The first side moves the first copy and the
    // last side the closing one, so the other copy has to follow or the outline would open.
    if (i == 0)
        outline.last() = outline.first();
    if (outline.size() == i + 2)
        outline.first() = outline.last();
    m_item->setPolygon(outline);
    return isValidShape(*space, outline, space->location.position);
}

QString EdgeHandle::undoText() const { return QCoreApplication::translate("EdgeHandle", "Move Space Edge"); }

VertexHandle::VertexHandle(int index, LumekPlanSpaceItem *item)
    : LumekPlanSpaceEditHandle(index, item), m_graphics(item)
{
    styleEditHandle(&m_graphics);
    // One above the edge handles, so a corner stays on top where the two overlap.
    m_graphics.setZValue(6);
    m_graphics.hide();
    m_cursor = QCursor(Qt::SizeAllCursor);
}

void VertexHandle::updatePosition()
{
    const QPolygonF polygon = m_item->polygon();
    if (m_index < polygon.size())
        m_graphics.setPos(polygon[m_index]);
}

// Decides whether a corner pulled close to a neighbour merges with it, which removes it, or makes
// the drag invalid. The handle's width is in screen units; dividing by the view scale turns it
// into a distance in the space.
bool VertexHandle::snapToNeighbour(const QPolygonF &outline, QPointF &point, double viewScale)
{
    const double threshold = m_graphics.boundingRect().width() / (viewScale > 0 ? viewScale : 1);
    const int count = outline.size();
    const int i = m_index;
    // For corner 0 the last point is its own copy, so the corner before it is the second to last
    // point.
    const QPointF previous = i == 0 ? outline[count - 2] : outline[i - 1];
    const QPointF next = outline[(i + 1) % count];
    bool allowed = true;
    // Four points are a closed triangle, which cannot lose a corner, and a corner just inserted is
    // not removed by the drag that places it. Both are refused near a neighbour instead of merged.
    if ((m_inserted && m_dragging) || count < 5) {
        m_remove = false;
        allowed = manhattan(point, previous) >= threshold && manhattan(point, next) >= threshold;
    } else if (manhattan(point, previous) < threshold) {
        point = previous;
        m_remove = true;
    } else if (manhattan(point, next) < threshold) {
        point = next;
        m_remove = true;
    } else {
        m_remove = false;
    }
    m_cursor = QCursor(m_remove ? Qt::ArrowCursor : Qt::SizeAllCursor);
    return allowed;
}

bool VertexHandle::dragTo(const QPointF &delta, double viewScale)
{
    const auto space = storedSpace(m_item);
    if (!space)
        return false;
    QPolygonF outline = closedOutline(*space);
    if (m_index + 1 >= outline.size())
        return false;
    QPointF point = m_item->snapToGrid(outline[m_index] + delta);
    const bool allowed = snapToNeighbour(outline, point, viewScale);
    outline[m_index] = point;
    if (m_index == 0)
        outline.last() = point;
    m_item->setPolygon(outline);
    if (!allowed)
        return false;
    // A merged corner is checked as the outline it leaves behind, so that
    // removing a corner cannot leave contents or child spaces outside.
    const QPolygonF stored = m_remove ? withoutRepeatedCorners(outline) : outline;
    // Pulling corner A of the square A B C D A onto D gives D B C D D, which is checked as D B C D
    // and is still closed.
    return isValidShape(*space, stored, space->location.position);
}

QString VertexHandle::undoText() const
{
    // Depends on the last dragTo(), so the text is only right once the final position has been
    // applied.
    return m_remove ? QCoreApplication::translate("VertexHandle", "Remove Space Vertex")
                    : QCoreApplication::translate("VertexHandle", "Move Space Vertex");
}

// --- LumekPlanSpaceItem

LumekPlanSpaceItem::LumekPlanSpaceItem(AbstractPlanItemCallback<LumekPlanSpaceItem> *callback,
                                       LumekPlanServices *services, QGraphicsItem *parent)
    : QGraphicsPolygonItem(parent), m_callback(callback), m_services(services)
{
    setFlag(ItemIsSelectable);
    setZValue(0);
}

LumekPlanSpaceItem::~LumekPlanSpaceItem()
{
    if (m_callback)
        m_callback->itemDestroyed(this);
    // The handles hold their drawn parts by value, and these are child items of this one. They
    // must be gone before the QGraphicsItem destructor, which deletes the children it still has.
    m_handles.clear();
}

void LumekPlanSpaceItem::setSpace(const Space &space)
{
    // The id comes first because rebuildHandles() and setColour() treat space 0 differently.
    m_spaceId = space.objectId();
    setPos(space.location.position);
    rebuildHandles(space);
    setColour(space.colour);
    updateHandlePositions();
}

void LumekPlanSpaceItem::update(const Space &older, const Space &newer)
{
    if (older.colour != newer.colour)
        setColour(newer.colour);
    const bool moved = older.location.position != newer.location.position;
    if (moved)
        setPos(newer.location.position);
    const bool reshaped = older.outline != newer.outline;
    if (reshaped) {
        // New handles start hidden at the origin, so they need both a position and a visibility
        // update.
        rebuildHandles(newer);
        updateHandlePositions();
        refreshHandles();
    } else if (!moved) {
        refreshHandles();
    } else {
        updateHandlePositions();
        refreshHandles();
    }
}

// Each side gives an edge handle in slot 2i and a vertex handle in slot 2i + 1: a square has 5
// points and 8 handles. Handles are added and dropped only at the end, so those that stay keep
// their address and index. Space 0 gets none.
void LumekPlanSpaceItem::rebuildHandles(const Space &space)
{
    setPolygon(closedOutline(space));
    if (m_spaceId == 0)
        return;
    const size_t wanted = polygon().size() > 1 ? size_t(2 * (polygon().size() - 1)) : 0;
    if (m_handles.size() > wanted)
        m_handles.resize(wanted);
    while (m_handles.size() < wanted) {
        const int index = int(m_handles.size() / 2);
        m_handles.push_back(std::make_unique<EdgeHandle>(index, this));
        m_handles.push_back(std::make_unique<VertexHandle>(index, this));
    }
}

void LumekPlanSpaceItem::restoreOutline()
{
    if (const auto space = storedSpace(this))
        setPolygon(closedOutline(*space));
}

void LumekPlanSpaceItem::setColour(uint32_t argb)
{
    m_colour = m_spaceId == 0 ? QApplication::style()->standardPalette().color(QPalette::Base) : QColor::fromRgba(argb);
    // Weighted brightness from 0 to 255 picks the contrast colour: pure red gives 76 and takes
    // white, pure green gives 149 and takes black.
    const int luma = (299 * m_colour.red() + 587 * m_colour.green() + 114 * m_colour.blue()) / 1000;
    m_contrast = luma < 129 ? QColor(Qt::white) : QColor(Qt::black);
    QColor fill = m_colour;
    fill.setAlphaF(m_fillAlpha);
    setBrush(fill);
    QPen pen(QBrush(m_colour), dpiScaled(m_outlineWidth), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    setPen(pen);
}

// The edit mode is read at the time of the call, so handles follow a change of mode only when this
// is called again.
void LumekPlanSpaceItem::refreshHandles()
{
    const bool visible = isMovable();
    for (const auto &handle : m_handles)
        handle->graphicsItem()->setVisible(visible);
}

void LumekPlanSpaceItem::updateHandlePositions()
{
    for (const auto &handle : m_handles)
        handle->updatePosition();
}

void LumekPlanSpaceItem::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Qualified because this class's own update() hides the repaint call of QGraphicsItem.
    QGraphicsPolygonItem::update();
}

bool LumekPlanSpaceItem::isMovable() const
{
    return m_services->editingSpaces() && m_spaceId != 0 && isSelected();
}

QPointF LumekPlanSpaceItem::snapToGrid(const QPointF &point) const
{
    // Snapping happens in scene coordinates. For an unrotated item at scene x 3 and a grid of 10,
    // local x 6 is scene 9, snaps to 10 and comes back as 7.
    const QPointF snapped = m_services->snap(mapToScene(point));
    return sceneTransform().inverted().map(snapped);
}

bool LumekPlanSpaceItem::edgeAt(const QPointF &point, double viewScale, int &index, QPointF *insertion) const
{
    if (!isMovable() || viewScale <= 0)
        return false;
    for (const auto &handle : m_handles) {
        // Close to a handle the point belongs to that handle, so no new corner is offered there.
        if (QLineF(point, handle->graphicsItem()->pos()).length() <= 7.5 / viewScale)
            return false;
    }
    const QPolygonF outline = polygon();
    for (int i = 0; i + 1 < outline.size(); ++i) {
        const QLineF side(outline[i], outline[i + 1]);
        const QLineF normal = side.normalVector().unitVector();
        // A short line across the side, 5 screen units each way, must cross it: at view scale 2
        // that is 2.5 units in the space.
        const QPointF n(normal.dx() * 5 / viewScale, normal.dy() * 5 / viewScale);
        QPointF crossing;
        if (QLineF(point - n, point + n).intersects(side, &crossing) == QLineF::BoundedIntersection) {
            index = i + 1;
            if (insertion)
                *insertion = crossing;
            return true;
        }
    }
    return false;
}

// The corner must already be in the stored outline, since dragTo() starts there, and must have its
// handle. Odd slots hold vertex handles, which the cast relies on.
VertexHandle *LumekPlanSpaceItem::pressVertex(int corner, const QPointF &scenePoint, SpaceTransformCache &cache)
{
    const size_t slot = size_t(2 * corner + 1);
    if (corner < 0 || slot >= m_handles.size())
        return nullptr;
    auto *vertex = static_cast<VertexHandle *>(m_handles[slot].get());
    vertex->press(scenePoint, cache, true);
    return vertex;
}

QVariant LumekPlanSpaceItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Sent after the selection has changed, so isMovable() already sees the new state.
    if (change == ItemSelectedHasChanged)
        refreshHandles();
    return QGraphicsPolygonItem::itemChange(change, value);
}

void LumekPlanSpaceItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_spaceId == 0xFFFFFFFF || !m_services) {
        event->ignore();
        return;
    }
    m_services->openContextMenu(Space::ARRAY_ID, m_spaceId, event->screenPos());
}

void LumekPlanSpaceItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF outline = polygon();
    if (m_spaceId != 0) {
        QPainterPath fill;
        fill.setFillRule(Qt::OddEvenFill);
        fill.addPolygon(outline);
        // Child spaces are cut out so that the translucent fills do not add up where they overlap.
        // Handles are rectangles and ellipses, not polygon items, and cut nothing.
        for (QGraphicsItem *child : childItems()) {
            if (auto *polygonChild = dynamic_cast<QGraphicsPolygonItem *>(child)) {
                QPainterPath hole;
                hole.addPolygon(polygonChild->polygon().translated(polygonChild->pos()));
                fill = fill.subtracted(hole);
            }
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush());
        painter->drawPath(fill);
    }
    painter->setBrush(Qt::NoBrush);
    if (isSelected() || m_active) {
        // A solid line in the contrast colour with dots in the space's colour on top keeps the
        // outline visible against its own fill.
        QPen pen(QBrush(m_contrast), dpiScaled(m_outlineWidth), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawPolygon(outline);
        pen.setColor(m_colour);
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->drawPolygon(outline);
    } else if (m_spaceId != 0) {
        painter->setPen(pen());
        painter->drawPolygon(outline);
    }
    painter->restore();
}
