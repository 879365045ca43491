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
#include <QStyleOptionGraphicsItem>

namespace {

constexpr uint32_t NoElement = 0xFFFFFFFF;
constexpr uint32_t ElementCapacity = 2000;

// Takes the element's current values when it changed since the last look.
bool takeFeedback(Gui::PlanFeedback *feedback, uint32_t elementId, bool force, uint32_t &serial,
                  PlanFixtureColour &colour)
{
    Gui::FeedbackElement *element = feedback ? feedback->element(elementId) : nullptr;
    if (!element)
        return false;
    const uint32_t now = element->changeCount();
    if (now == serial && !force)
        return false;
    serial = now;
    element->refresh();
    LumekPlanFixture::feedbackFill(colour, *element);
    return true;
}

} // namespace

// --- PlanFixture

PlanFixture::PlanFixture(Gui::PlanFeedback *feedback, QGraphicsItem *parent, uint32_t dbId)
    : QGraphicsItem(parent), m_feedback(feedback), m_dbId(dbId)
{
    setFlag(ItemIsSelectable);
}

PlanFixture::~PlanFixture() = default;

QRectF PlanFixture::boundingRect() const { return m_renderer ? m_renderer->boundingRect() : QRectF(); }

QPainterPath PlanFixture::shape() const { return m_renderer ? m_renderer->path() : QPainterPath(); }

void PlanFixture::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (!m_renderer || !painter)
        return;
    const QPalette palette = scene() ? scene()->palette() : QApplication::palette();
    const bool selected = option && (option->state & QStyle::State_Selected) && !m_dimmed;
    m_renderer->paint(painter, palette, selected, flags() & ItemIsSelectable);
}

void PlanFixture::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_instanceId == 0xFFFFFFFF) {
        event->ignore();
        return;
    }
    showContextMenu(event->scenePos(), event->screenPos());
}

void PlanFixture::rebuildRenderer(const FixtureInstance &instance)
{
    const bool highlighted = m_renderer && m_renderer->isHighlighted();
    const uint32_t mode = m_renderer ? m_renderer->mode() : 0;
    std::vector<std::pair<int32_t, int32_t>> cells;
    std::vector<uint32_t> elementIds;
    const auto fixture = m_fixtureId != 0xFFFFFFFF ? Archive::getObject<Fixture>(m_fixtureId, m_dbId)
                                                   : Archive::ObjectPtr<Fixture>();
    const auto model = fixture ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), m_dbId)
                               : Archive::ObjectPtr<FixtureModel>();
    if (model) {
        for (const auto &cell : model->spec.geometry)
            cells.emplace_back(cell.first, cell.second);
        elementIds.assign(fixture->visibleElementIds().begin(), fixture->visibleElementIds().end());
    }
    // A fixture without its model still shows the instance's own shape.
    if (cells.size() >= 2 && elementIds.size() >= cells.size())
        m_renderer = std::make_unique<CompositePlanFixture<LumekPlanFixture>>(m_feedback, this);
    else
        m_renderer = std::make_unique<SimplePlanFixture<LumekPlanFixture>>(m_feedback, this);
    m_renderer->setFixtureData(cells, elementIds);
    m_renderer->setMode(mode);
    m_renderer->setFixture(instance, m_dbId);
    m_size = QSizeF(instance.width, instance.height);
    m_renderer->setHighlighted(highlighted);
}

void PlanFixture::setInstance(const FixtureInstance &instance)
{
    prepareGeometryChange();
    m_fixtureId = instance.fixture;
    m_instanceId = instance.objectId();
    rebuildRenderer(instance);
    updatePlacement();
    applyInstanceData(instance);
    onInstanceSet();
    if (scene())
        update();
}

void PlanFixture::refresh(const FixtureInstance &instance)
{
    prepareGeometryChange();
    if (m_renderer) {
        m_renderer->setFixture(instance, m_dbId);
        m_size = QSizeF(instance.width, instance.height);
    }
    updatePlacement();
    applyInstanceData(instance);
    update();
}

void PlanFixture::refreshFeedback()
{
    if (m_renderer && m_renderer->refreshFeedback(false))
        update();
}

void PlanFixture::setMode(uint32_t mode)
{
    if (!m_renderer || m_renderer->mode() == mode)
        return;
    m_renderer->setMode(mode);
    update();
}

void PlanFixture::setSpaceColour(uint32_t argb)
{
    if (!m_renderer)
        return;
    m_renderer->brush().setColour(argb ? QColor::fromRgba(argb) : QColor());
    update();
}

void PlanFixture::setSize(const QSizeF &size)
{
    prepareGeometryChange();
    m_size = size;
    if (m_renderer)
        m_renderer->setSize(size);
    updatePlacement();
}

void PlanFixture::setShape(uint8_t shape)
{
    if (!m_renderer)
        return;
    prepareGeometryChange();
    m_renderer->brush().setShape(shape);
    m_renderer->setSize(m_size);
    update();
}

void PlanFixture::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    setOpacity(dimmed ? 0.25 : 1.0);
    update();
}

// --- One shape

template <class Brush>
void SimplePlanFixture<Brush>::setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &,
                                              const std::vector<uint32_t> &elementIds)
{
    m_elementId = elementIds.empty() ? NoElement : elementIds.front();
    m_serial = 0;
    m_colour = PlanFixtureColour();
}

template <class Brush> void SimplePlanFixture<Brush>::setSize(const QSizeF &size)
{
    m_bounds = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    m_pathStale = true;
}

template <class Brush> void SimplePlanFixture<Brush>::buildPath(QPainterPath &path) const
{
    static_cast<const Brush &>(*m_brush).addShape(m_bounds, path);
}

template <class Brush> uint32_t SimplePlanFixture<Brush>::elementAt(const QPointF &, const QTransform &) const
{
    return m_elementId;
}

template <class Brush>
bitvector SimplePlanFixture<Brush>::elementsIn(const QRectF &, const QTransform &, int) const
{
    bitvector result(ElementCapacity);
    if (m_elementId < ElementCapacity)
        result.setBit(m_elementId, false);
    return result;
}

template <class Brush> bool SimplePlanFixture<Brush>::refreshFeedback(bool force)
{
    if (!m_highlighted || m_elementId == NoElement)
        return false;
    return takeFeedback(m_feedback, m_elementId, force, m_serial, m_colour);
}

template <class Brush> void SimplePlanFixture<Brush>::paintShape(QPainter *painter, PlanFixturePaintOptions &options)
{
    options.position = m_bounds.topLeft();
    options.size = m_bounds.size();
    typedBrush().paintElement(painter, options, m_colour);
}

// --- One shape per element

template <class Brush>
void CompositePlanFixture<Brush>::setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &cells,
                                                 const std::vector<uint32_t> &elementIds)
{
    m_cells = cells;
    m_elementIds.assign(cells.size(), NoElement);
    for (size_t i = 0; i < cells.size() && i < elementIds.size(); ++i)
        m_elementIds[i] = elementIds[i];
    m_serials.assign(cells.size(), 0);
    m_colours.assign(cells.size(), PlanFixtureColour());
}

template <class Brush> void CompositePlanFixture<Brush>::setSize(const QSizeF &size)
{
    m_cellSize = size;
    m_cellRects.clear();
    m_path = QPainterPath();
    QRectF united;
    for (const auto &cell : m_cells) {
        const QRectF rect(QPointF(size.width() * cell.first / 65536.0, size.height() * cell.second / 65536.0), size);
        m_cellRects.push_back(rect);
        united = united.isNull() ? rect : united.united(rect);
    }
    // Centres the fixture on the item's origin when its cells start there.
    const QPointF shift(-united.width() / 2, -united.height() / 2);
    for (QRectF &rect : m_cellRects) {
        rect.translate(shift);
        typedBrush().addShape(rect, m_path);
    }
    m_bounds = united.translated(shift);
}

template <class Brush>
uint32_t CompositePlanFixture<Brush>::elementAt(const QPointF &point, const QTransform &transform) const
{
    const QPointF local = transform.inverted().map(point);
    for (size_t i = 0; i < m_cellRects.size(); ++i) {
        if (m_cellRects[i].contains(local))
            return m_elementIds[i];
    }
    return NoElement;
}

template <class Brush>
bitvector CompositePlanFixture<Brush>::elementsIn(const QRectF &rect, const QTransform &transform, int mode) const
{
    bitvector result(ElementCapacity);
    for (size_t i = 0; i < m_cellRects.size(); ++i) {
        if (m_elementIds[i] >= ElementCapacity)
            continue;
        const QPolygonF mapped = transform.map(QPolygonF(m_cellRects[i]));
        bool hit = false;
        if (mode == 0)
            hit = std::all_of(mapped.begin(), mapped.end(), [&](const QPointF &p) { return rect.contains(p); });
        else if (mode == 1)
            hit = !mapped.intersected(QPolygonF(rect)).isEmpty();
        if (hit)
            result.setBit(m_elementIds[i], false);
    }
    return result;
}

template <class Brush> bool CompositePlanFixture<Brush>::refreshFeedback(bool force)
{
    if (!m_highlighted)
        return false;
    bool changed = false;
    for (size_t i = 0; i < m_elementIds.size(); ++i) {
        if (m_elementIds[i] != NoElement)
            changed |= takeFeedback(m_feedback, m_elementIds[i], force, m_serials[i], m_colours[i]);
    }
    return changed;
}

template <class Brush>
void CompositePlanFixture<Brush>::paintShape(QPainter *painter, PlanFixturePaintOptions &options)
{
    const uint32_t startFlags = options.flags;
    options.flags |= PlanFixturePaintOptions::CompositeElement | PlanFixturePaintOptions::FirstElement;
    const bool showSelection = (options.flags & PlanFixturePaintOptions::Selectable) && !m_elementIds.empty() &&
                               m_item && m_item->showsElementSelection();
    const PlanFixtureColour unlit;
    for (size_t i = 0; i < m_cellRects.size(); ++i) {
        if (showSelection && isElementSelected(m_elementIds[i]))
            options.flags |= PlanFixturePaintOptions::ElementSelected;
        options.position = m_cellRects[i].topLeft();
        options.size = m_cellRects[i].size();
        typedBrush().paintElement(painter, options, m_highlighted ? m_colours[i] : unlit);
        options.flags &= ~uint32_t(PlanFixturePaintOptions::ElementSelected | PlanFixturePaintOptions::FirstElement);
    }
    options.position = QPointF();
    options.flags = startFlags;
    typedBrush().paintFrame(painter, options);
}

template class SimplePlanFixture<LumekPlanFixture>;
template class CompositePlanFixture<LumekPlanFixture>;
