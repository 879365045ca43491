/*
 * Puts a fixture on the plan as a graphics item that leaves bounds, outline and drawing to a
 * renderer chosen from the model's geometry. Setting an instance or a model replaces the renderer,
 * while updateInstance() and the smaller setters change the one in place. One renderer draws a
 * single shape, the other one shape per cell and then a frame. Feedback is pulled, not pushed:
 * updateFeedback() asks the renderer, which compares change counts through takeFeedback() and
 * stores colours that the next paint uses.
 */
#include "lx_gui/widgets/plan_fixture.h"

#include "lx_gui/plan/plan_feedback.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

// The largest 32-bit value, so a check against ElementCapacity rejects it too.
constexpr uint32_t NoElement = 0xFFFFFFFF;
constexpr uint32_t ElementCapacity = Gui::PlanFeedback::Capacity;

// Takes the element's current values when it changed since the last look.
bool takeFeedback(Gui::PlanFeedback *feedback, uint32_t elementId, bool force, uint32_t &serial,
                  PlanFixtureColour &colour)
{
    Gui::FeedbackElement *element = feedback ? feedback->element(elementId) : nullptr;
    if (!element)
        return false;
    // With serial 4 and a count of 5 the colour is taken and serial becomes 5; the next call
    // returns false until the count moves again. Force reads the values even when the counts
    // agree. A serial of 0 equals the count of an element that has not changed yet, so that one is
    // read only by force.
    const uint32_t now = element->changeCount();
    if (now == serial && !force)
        return false;
    // Stored before the refresh, so that a change counted during it still shows as new on the next
    // look.
    serial = now;
    element->refresh();
    LumekPlanFixture::feedbackFill(colour, *element);
    return true;
}

} // namespace

PlanFixtureGeometry planGeometryOf(const FixtureModel &model)
{
    PlanFixtureGeometry geometry;
    // A model's cells are laid out by its geometry list; its shape says only
    // whether they are round.
    geometry.kind = 1;
    // Any shape value other than 0 counts as round.
    geometry.round = model.spec.shape != 0;
    geometry.cellSize = QSize(model.spec.elementWidth, model.spec.elementHeight);
    geometry.cells = model.spec.geometry;
    return geometry;
}

// --- PlanFixture

PlanFixture::PlanFixture(QObject *context, QGraphicsItem *parent, uint32_t dbId)
    : QGraphicsItem(parent), m_feedback(qobject_cast<Gui::PlanFeedback *>(context)), m_dbId(dbId)
{
    setFlag(ItemIsSelectable);
}

PlanFixture::~PlanFixture() = default;

void PlanFixture::createRenderer(const PlanFixtureGeometry *geometry, const QSizeF &size,
                                 const std::vector<uint32_t> &elementIds)
{
    // Highlight and mode outlive the exchange of the renderer. The brush does not: each renderer
    // gets a new one, so its shape and colour have to be supplied again.
    const bool shown = m_renderer && m_renderer->isHighlighted();
    const uint32_t mode = m_renderer ? m_renderer->mode() : 0;
    m_renderer.reset();
    m_size = size;
    // Without a geometry the item is still drawn, as one shape of the given size that belongs to
    // no element.
    if (!geometry) {
        m_renderer = std::make_unique<SimplePlanFixture>(m_feedback, this);
        m_renderer->setFixtureData({}, {});
        m_renderer->setSize(size);
    } else {
        // For other kinds the renderer stays null: the item then has empty bounds and an empty
        // path and paints nothing, which is why the other methods test m_renderer.
        const bool drawn = (geometry->kind >= 1 && geometry->kind <= 4) || geometry->kind == 9;
        if (!drawn)
            return;
        // Kind 9 is one shape however many cells it lists, and so is a geometry with fewer than
        // two cells.
        if (geometry->kind != 9 && geometry->cells.size() >= 2)
            m_renderer = std::make_unique<CompositePlanFixture>(m_feedback, this);
        else
            m_renderer = std::make_unique<SimplePlanFixture>(m_feedback, this);
        // The preview bit is read from m_state, so callers must set or clear it before they create
        // the renderer.
        m_renderer->setModel(*geometry, m_state & PreviewBit, size, elementIds);
    }
    m_renderer->setMode(mode);
    m_renderer->setHighlighted(shown);
}

void PlanFixture::applyInstance(const FixtureInstance &instance)
{
    if (!m_renderer)
        return;
    m_renderer->setFixture(instance, m_dbId);
    m_size = QSizeF(instance.width, instance.height);
}

void PlanFixture::setFixtureInstance(const FixtureInstance &instance)
{
    // Qt needs this call before the bounding rectangle changes; otherwise the scene's index keeps
    // the old area and leaves traces when it repaints.
    prepareGeometryChange();
    m_state &= ~quint32(PreviewBit);
    m_fixtureId = instance.fixture;
    m_instanceId = instance.objectId();
    m_spaceKey = qint32(instance.location.spaceId);
    // Either lookup may find nothing. The item then falls back to a plain shape of the instance's
    // size.
    const auto fixture = Archive::getObject<Fixture>(instance.fixture, m_dbId);
    const auto model = fixture ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), m_dbId)
                               : Archive::ObjectPtr<FixtureModel>();
    const QSizeF size(instance.width, instance.height);
    if (model) {
        const QVector<quint32> &ids = fixture->visibleElementIds();
        const PlanFixtureGeometry geometry = planGeometryOf(*model);
        createRenderer(&geometry, size, std::vector<uint32_t>(ids.begin(), ids.end()));
    } else {
        createRenderer(nullptr, size, {});
    }
    // Has to follow createRenderer(), since it writes into the new renderer. The virtual hooks
    // come after it and so find the renderer in place.
    applyInstance(instance);
    refreshFromObject();
    setFixtureData(instance);
    updateFeedbackState();
    if (scene())
        update();
}

void PlanFixture::setFixtureModel(const PlanFixtureGeometry &geometry, bool preview)
{
    prepareGeometryChange();
    if (preview)
        m_state |= PreviewBit;
    else
        m_state &= ~quint32(PreviewBit);
    // A preview keeps the space key it had; a plain model belongs to no space.
    if (!preview)
        m_spaceKey = -1;
    // With no instance id the item leaves context menu requests to others.
    m_fixtureId = Archive::INVALID_OBJECT;
    m_instanceId = Archive::INVALID_OBJECT;
    // The size passed is that of one cell, which a composite renderer repeats for each of its
    // cells. There are no element ids, so no feedback is read.
    createRenderer(&geometry, geometry.cellSize, {});
    refreshFromObject();
}

void PlanFixture::updateInstance(const FixtureInstance &instance)
{
    // Keeps the renderer with its cells and element ids, so this serves changes to the instance
    // itself. A change of fixture or model needs setFixtureInstance().
    prepareGeometryChange();
    applyInstance(instance);
    refreshFromObject();
    setFixtureData(instance);
    update();
}

void PlanFixture::setSize(const QSizeF &size)
{
    prepareGeometryChange();
    m_size = size;
    if (m_renderer)
        m_renderer->setSize(size);
    refreshFromObject();
}

void PlanFixture::setDimmed(bool dimmed)
{
    if (dimmed)
        m_state |= DimmedBit;
    else
        m_state &= ~quint32(DimmedBit);
    // Dimming is more than opacity: paint() also drops the selected look while the bit is set.
    setOpacity(dimmed ? DimmedOpacity : 1.0);
    update();
}

void PlanFixture::setHighlightMode(int mode)
{
    // An unchanged mode returns early and saves a repaint.
    if (!m_renderer || m_renderer->mode() == uint32_t(mode))
        return;
    m_renderer->setMode(uint32_t(mode));
    update();
}

void PlanFixture::setShape(int shape)
{
    if (!m_renderer)
        return;
    prepareGeometryChange();
    m_renderer->brush().setShape(uint32_t(shape));
    // The path follows the shape.
    m_renderer->setSize(m_size);
    update();
}

void PlanFixture::setSpaceColour(quint32 rgba)
{
    if (!m_renderer)
        return;
    // Zero means no colour and is passed on as an invalid QColor. Other values keep their alpha.
    m_renderer->brush().setColour(rgba ? QColor::fromRgba(rgba) : QColor());
    update();
}

void PlanFixture::updateFeedback()
{
    // Repaints only when some element's values were taken, so this can be called often at little
    // cost.
    if (m_renderer && m_renderer->refreshFeedback(false))
        update();
}

void PlanFixture::setFeedbackShown(bool shown)
{
    if (m_renderer)
        m_renderer->setHighlighted(shown);
}

QRectF PlanFixture::boundingRect() const { return m_renderer ? m_renderer->boundingRect() : QRectF(); }

QPainterPath PlanFixture::shape() const { return m_renderer ? m_renderer->path() : QPainterPath(); }

void PlanFixture::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (!m_renderer || !painter)
        return;
    // An item outside a scene takes the application's palette.
    const QPalette palette = scene() ? scene()->palette() : QApplication::palette();
    const bool selected = option && (option->state & QStyle::State_Selected) && !isDimmed();
    m_renderer->paint(painter, palette, selected, flags() & ItemIsSelectable);
}

void PlanFixture::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // An ignored event is offered by the scene to the items beneath.
    if (m_instanceId == Archive::INVALID_OBJECT) {
        event->ignore();
        return;
    }
    showContextMenu(event->scenePos(), event->screenPos());
}

// --- One shape

SimplePlanFixture::SimplePlanFixture(Gui::PlanFeedback *feedback, PlanFixture *item)
    : PlanFixtureRenderer(feedback, std::make_unique<LumekPlanFixture>(), item)
{
}

void SimplePlanFixture::setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &,
                                       const std::vector<uint32_t> &elementIds)
{
    // One shape can show one element, so ids after the first are not used. Serial and colour start
    // over, or the shape would keep showing the previous element.
    m_elementId = elementIds.empty() ? NoElement : elementIds.front();
    m_serial = 0;
    m_colour = PlanFixtureColour();
}

void SimplePlanFixture::setSize(const QSizeF &size)
{
    // A size of 40 by 20 spans (-20, -10) to (20, 10), centred on the item's origin. A preview
    // starts at its top left corner instead and spans (-0.5, -0.5) to (39.5, 19.5).
    m_bounds = m_preview ? QRectF(QPointF(-0.5, -0.5), size)
                         : QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    m_pathStale = true;
}

void SimplePlanFixture::buildPath(QPainterPath &path) const
{
    // The cast holds because the constructor always installs a LumekPlanFixture as the brush.
    static_cast<const LumekPlanFixture &>(*m_brush).addShape(m_bounds, path);
}

// The whole item is one element, so the point does not matter; without an element this is
// NoElement.
uint32_t SimplePlanFixture::elementAt(const QPointF &, const QTransform &) const { return m_elementId; }

bitvector SimplePlanFixture::elementsIn(const QRectF &, const QTransform &, int) const
{
    bitvector result(ElementCapacity);
    // Also keeps out NoElement, which would lie far beyond the end of the set.
    if (m_elementId < ElementCapacity)
        result.setBit(m_elementId, false);
    return result;
}

bool SimplePlanFixture::refreshFeedback(bool force)
{
    if (!m_highlighted || m_elementId == NoElement)
        return false;
    return takeFeedback(m_feedback, m_elementId, force, m_serial, m_colour);
}

void SimplePlanFixture::paintShape(QPainter *painter, PlanFixturePaintOptions &options)
{
    options.position = m_bounds.topLeft();
    options.size = m_bounds.size();
    typedBrush().paintElement(painter, options, m_colour);
}

// --- One shape per element

CompositePlanFixture::CompositePlanFixture(Gui::PlanFeedback *feedback, PlanFixture *item)
    : PlanFixtureRenderer(feedback, std::make_unique<LumekPlanFixture>(), item)
{
}

void CompositePlanFixture::setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &cells,
                                          const std::vector<uint32_t> &elementIds)
{
    m_cells = cells;
    // A model preview has no elements: its cells are still drawn.
    m_elementIds.assign(cells.size(), NoElement);
    // Ids, serials and colours all get one entry per cell, so one index serves them all. Three
    // cells with ids {7, 8} give {7, 8, NoElement}; surplus ids are dropped.
    std::copy_n(elementIds.begin(), std::min(cells.size(), elementIds.size()), m_elementIds.begin());
    m_serials.assign(cells.size(), 0);
    m_colours.assign(cells.size(), PlanFixtureColour());
}

QRectF CompositePlanFixture::cellOffset(size_t cell) const
{
    const auto &at = m_cells[cell];
    // Cell positions are in units of 1/65536 of a cell. At a cell width of 20, a value of 65536
    // lies 20 to the right and 98304 lies 30.
    return QRectF(QPointF(m_cellSize.width() * at.first / 65536.0, m_cellSize.height() * at.second / 65536.0),
                  m_cellSize);
}

void CompositePlanFixture::setSize(const QSizeF &size)
{
    m_cellSize = size;
    m_path = QPainterPath();
    // Where cells overlap the point is still inside the fixture: with the
    // odd-even rule an overlap would count as outside.
    m_path.setFillRule(Qt::WindingFill);
    QRectF united;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const QRectF cell = cellOffset(i);
        typedBrush().addShape(cell, m_path);
        united = united.isNull() ? cell : united.united(cell);
    }
    if (m_preview) {
        m_bounds = united.translated(-0.5, -0.5);
        m_path.translate(-0.5, -0.5);
    } else {
        // Centres the fixture on the item's origin when its cells start there.
        m_bounds = m_path.boundingRect();
        // Shifts by half the extent, whatever the left edge is: cells from 0 to 40 end at -20 to
        // 20, while cells from -10 to 30 end at -30 to 10. In the second case moved is -20, which
        // takes the cell at -10 to -30, the new left edge.
        const QPointF shift(-m_bounds.width() / 2, -m_bounds.height() / 2);
        m_bounds.translate(shift);
        m_path.translate(shift);
    }
    // Cells move as the outline moved: a model whose cells lie left of or
    // above its origin keeps them inside the rectangle.
    const QPointF moved = m_bounds.topLeft() - united.topLeft();
    // Kept ready for hit tests and painting, so both use the same placement. A new size has to
    // rebuild them.
    m_cellRects.clear();
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cellRects.push_back(cellOffset(i).translated(moved));
}

uint32_t CompositePlanFixture::elementAt(const QPointF &point, const QTransform &transform) const
{
    // Brings the point into the item's coordinates. Qt returns the identity for a transform that
    // cannot be inverted, so the point is then used as it is.
    const QPointF local = transform.inverted().map(point);
    for (size_t i = 0; i < m_cellRects.size(); ++i) {
        // Whole-number corners, as the hit test always had them.
        const QRectF cell(QPointF(std::trunc(m_cellRects[i].left()), std::trunc(m_cellRects[i].top())), m_cellSize);
        // Where cells overlap, the first in the list wins.
        if (cell.contains(local))
            return m_elementIds[i];
    }
    return NoElement;
}

bitvector CompositePlanFixture::elementsIn(const QRectF &rect, const QTransform &transform, int mode) const
{
    bitvector result(ElementCapacity);
    // Only modes 0 and 1 are known; another mode selects nothing.
    if (mode != 0 && mode != 1)
        return result;
    for (size_t i = 0; i < m_cellRects.size(); ++i) {
        if (m_elementIds[i] >= ElementCapacity)
            continue;
        const QRectF &cell = m_cellRects[i];
        bool hit = false;
        // Mode 0 wants the whole cell inside the rectangle. A rectangle is convex, so testing the
        // four mapped corners is enough, even for a rotated cell.
        if (mode == 0) {
            hit = true;
            for (const QPointF &corner : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight()})
                hit = hit && rect.contains(transform.map(corner));
        } else {
            // Mode 1 accepts a partial overlap. The mapped outline is tested rather than its
            // bounding box, which for a rotated cell would reach into empty corners.
            const QPolygonF mapped = transform.map(QPolygonF(cell));
            hit = !mapped.intersected(QPolygonF(rect)).isEmpty() || rect.contains(mapped.boundingRect());
        }
        if (hit)
            result.setBit(m_elementIds[i], false);
    }
    return result;
}

bool CompositePlanFixture::refreshFeedback(bool force)
{
    if (!m_highlighted)
        return false;
    bool changed = false;
    for (size_t i = 0; i < m_elementIds.size(); ++i) {
        // The call stands before the ||, so a change in one cell does not keep later cells from
        // being read.
        if (m_elementIds[i] != NoElement)
            changed = takeFeedback(m_feedback, m_elementIds[i], force, m_serials[i], m_colours[i]) || changed;
    }
    return changed;
}

void CompositePlanFixture::paintShape(QPainter *painter, PlanFixturePaintOptions &options)
{
    const uint32_t startFlags = options.flags;
    options.flags |= PlanFixturePaintOptions::CompositeElement | PlanFixturePaintOptions::FirstElement;
    const bool showSelection = (options.flags & PlanFixturePaintOptions::Selectable) && !m_elementIds.empty() &&
                               m_item && m_item->showsElementSelection();
    // While highlighting is off the cells are drawn with default values, and the stored colours
    // stay for when it returns.
    const PlanFixtureColour unlit;
    for (size_t i = 0; i < m_cellRects.size(); ++i) {
        if (showSelection && isElementSelected(m_elementIds[i]))
            options.flags |= PlanFixturePaintOptions::ElementSelected;
        options.position = m_cellRects[i].topLeft();
        options.size = m_cellRects[i].size();
        typedBrush().paintElement(painter, options, m_highlighted ? m_colours[i] : unlit);
        // Both flags are per cell: the first-element mark ends after one cell, and a selection
        // must not carry over to the next.
        options.flags &= ~uint32_t(PlanFixturePaintOptions::ElementSelected | PlanFixturePaintOptions::FirstElement);
    }
    options.position = QPointF();
    // The frame is drawn last, over the cells, with the caller's flags and none of the cell flags.
    options.flags = startFlags;
    typedBrush().paintFrame(painter, options);
}
