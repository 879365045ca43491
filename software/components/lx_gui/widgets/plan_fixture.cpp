#include "lx_gui/widgets/plan_fixture.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

PlanFixtureGeometry planGeometryOf(const FixtureModel &model)
{
    PlanFixtureGeometry geometry;
    geometry.kind = model.spec.shape;
    geometry.cellSize = QSize(model.spec.elementWidth, model.spec.elementHeight);
    geometry.cells = model.spec.geometry;
    return geometry;
}

PlanFixture::PlanFixture(QObject *context, QGraphicsItem *parent) : QGraphicsItem(parent), m_context(context)
{
    setFlag(ItemIsSelectable);
}

PlanFixture::~PlanFixture() = default;

void PlanFixture::createRenderer(const PlanFixtureGeometry &geometry, QSize size, const QVector<quint32> &elementIds)
{
    const bool shown = m_renderer && m_renderer->isFeedbackShown();
    const int highlight = m_renderer ? m_renderer->highlightMode() : 0;
    m_renderer.reset();
    const bool drawn = (geometry.kind >= 1 && geometry.kind <= 4) || geometry.kind == 9;
    if (!drawn)
        return;
    if (geometry.kind != 9 && geometry.cells.size() >= 2)
        m_renderer = std::make_unique<CompositePlanFixture>(m_context, this);
    else
        m_renderer = std::make_unique<SimplePlanFixture>(m_context, this);
    m_renderer->setModel(geometry, m_state & PreviewBit, size, elementIds);
    m_renderer->setHighlightMode(highlight);
    m_renderer->setFeedbackShown(shown);
}

void PlanFixture::applyInstance(const FixtureInstance &instance)
{
    if (!m_renderer)
        return;
    quint32 colour = 0;
    if (const auto space = Archive::getObject<Space>(instance.location.spaceId, 0))
        colour = space->colour;
    m_renderer->applyInstance(instance, colour);
}

void PlanFixture::setFixtureInstance(const FixtureInstance &instance)
{
    prepareGeometryChange();
    m_state &= ~quint32(PreviewBit);
    m_fixtureId = instance.fixture;
    m_instanceId = instance.objectId();
    m_spaceKey = qint32(instance.location.spaceId);
    const auto fixture = Archive::getObject<Fixture>(instance.fixture, 0);
    const auto model = fixture ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), 0)
                               : Archive::ObjectPtr<FixtureModel>();
    if (model)
        createRenderer(planGeometryOf(*model), QSize(instance.width, instance.height), fixture->visibleElementIds());
    else
        m_renderer.reset();
    applyInstance(instance);
    refreshFromObject();
    setFixtureData(instance);
    updateFeedbackState();
}

void PlanFixture::setFixtureModel(const PlanFixtureGeometry &geometry, bool preview)
{
    prepareGeometryChange();
    if (preview)
        m_state |= PreviewBit;
    else
        m_state &= ~quint32(PreviewBit);
    if (!preview)
        m_spaceKey = -1;
    m_fixtureId = Archive::INVALID_OBJECT;
    m_instanceId = Archive::INVALID_OBJECT;
    createRenderer(geometry, geometry.cellSize, {});
    refreshFromObject();
}

void PlanFixture::updateInstance(const FixtureInstance &instance)
{
    prepareGeometryChange();
    applyInstance(instance);
    refreshFromObject();
    setFixtureData(instance);
}

void PlanFixture::setSize(QSize size)
{
    prepareGeometryChange();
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
    setOpacity(dimmed ? DimmedOpacity : 1.0);
    update();
}

void PlanFixture::setHighlightMode(int mode)
{
    if (!m_renderer || m_renderer->highlightMode() == mode)
        return;
    m_renderer->setHighlightMode(mode);
    update();
}

void PlanFixture::setShape(int shape)
{
    if (m_renderer)
        m_renderer->brush().setShape(shape);
}

void PlanFixture::setSpaceColour(quint32 rgba)
{
    if (m_renderer)
        m_renderer->brush().setSpaceColour(rgba == 0 ? QColor() : QColor::fromRgba(rgba));
}

void PlanFixture::updateFeedback()
{
    if (m_renderer && m_renderer->updateFeedback(false))
        update();
}

void PlanFixture::setFeedbackShown(bool shown)
{
    if (!m_renderer)
        return;
    if (shown != m_renderer->isFeedbackShown())
        prepareGeometryChange();
    m_renderer->setFeedbackShown(shown);
}

QRectF PlanFixture::boundingRect() const
{
    if (!m_renderer)
        return QRectF();
    return m_renderer->isFeedbackShown() ? m_renderer->rect().adjusted(-1, -1, 1, 1) : m_renderer->rect();
}

QPainterPath PlanFixture::shape() const
{
    return m_renderer ? m_renderer->path() : QPainterPath();
}

void PlanFixture::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (!m_renderer)
        return;
    const QPalette palette = scene() ? scene()->palette() : QPalette();
    const bool selected = (option->state & QStyle::State_Selected) && !isDimmed();
    m_renderer->drawItem(*painter, palette, selected, flags() & ItemIsSelectable);
}

void PlanFixture::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_instanceId == Archive::INVALID_OBJECT) {
        event->ignore();
        return;
    }
    showContextMenu(event->scenePos(), event->screenPos());
}
