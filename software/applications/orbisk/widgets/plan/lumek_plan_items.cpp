/*
 * Draws scenes, stations and fixtures as items on the plan. Each item keeps the id of its archive
 * object, not a pointer, and takes position, colour and tooltip from the object when it is set;
 * the refresh methods look the object up again by id to follow a move. The round scene and station
 * items share one paint routine, which calls back for the icon and for whether the mouse is over
 * the object. Selection, context menus, transforms and the project id come from the shared
 * services, which must outlive the items' use of them.
 */
#include "orbisk/widgets/plan/lumek_plan_items.h"

#include "orbisk/widgets/plan/lumek_plan_services.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_gui/plan/plan_feedback.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/plan/plan_feedback.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/station_records.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

QColor positiveColour()
{
    // Under another style, or if the palette has no valid entry, the fixed green below is used.
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style())) {
        const QColor colour = style->palette().colour(LumekStyle::Positive);
        if (colour.isValid())
            return colour;
    }
    return QColor(0, 170, 0);
}

namespace {

double levelOfDetail(const QPainter *painter)
{
    // Pen widths are divided by this factor to stay constant on screen: at factor 2, a 3 pixel
    // line is 1.5 units wide.
    return QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
}

QPen plainPen(const QColor &colour, double width, Qt::PenJoinStyle join)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, join);
}

// Colour 0 means no colour and is passed on as an invalid QColor rather than as transparent black.
QColor paleOf(uint32_t argb) { return paleTint(argb ? QColor::fromRgba(argb) : QColor()); }

QPalette scenePalette(const QGraphicsItem *item)
{
    // An item that isn't in a scene yet falls back to the application's palette.
    return item->scene() ? item->scene()->palette() : QApplication::palette();
}

QString sceneKindName(uint8_t kind)
{
    switch (kind) {
    case Scene::Static:
        return QCoreApplication::translate("Scene::Type", "Static");
    case Scene::Dynamic:
        return QCoreApplication::translate("Scene::Type", "Dynamic");
    case Scene::TimelineScene:
        return QCoreApplication::translate("Scene::Type", "Timeline");
    default:
        return QString();
    }
}

QSvgRenderer *sceneRenderer(uint8_t kind)
{
    // Made together on the first paint and shared for the rest of the run.
    static const auto renderers = [] {
        std::array<std::unique_ptr<QSvgRenderer>, 3> made;
        made[0] = std::make_unique<QSvgRenderer>(QStringLiteral("tnrl:/icons/scene_static.svg"));
        made[1] = std::make_unique<QSvgRenderer>(QStringLiteral("tnrl:/icons/scene_dynamic.svg"));
        made[2] = std::make_unique<QSvgRenderer>(QStringLiteral("tnrl:/icons/scene_timeline.svg"));
        return made;
    }();
    // The kind is used directly as the index, so the order above must match the values of the
    // scene types. An unknown kind gives null and no icon is drawn.
    return kind < 3 ? renderers[kind].get() : nullptr;
}

uint32_t spaceColourOf(Archive::ObjectId spaceId, uint32_t dbId)
{
    const auto space = Archive::getObject<Space>(spaceId, dbId);
    // A missing space gives 0, the same value that paleOf() treats as no colour.
    return space ? space->colour : 0;
}

} // namespace

// --- LumekPlanItem

LumekPlanItem::LumekPlanItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    m_shape.addEllipse(m_bounds);
    setFlag(ItemIsSelectable);
}

void LumekPlanItem::setGhost(bool ghost)
{
    // The guard avoids needless repaints. m_ghost is set before refreshBadges() so that overrides
    // calling isGhost() see the new state.
    if (ghost == m_ghost)
        return;
    m_ghost = ghost;
    setOpacity(ghost ? 0.25 : 1.0);
    refreshBadges(ghost);
    update();
}

void LumekPlanItem::setSpaceColour(uint32_t argb)
{
    m_fill = paleOf(argb);
    update();
}

void LumekPlanItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double lod = levelOfDetail(painter);
    // Half a unit inwards leaves room for the outline inside the item's bounds.
    const double inset = dpiScaled(0.5);
    const QRectF outer = m_bounds.adjusted(inset, inset, -inset, -inset);

    painter->setPen(Qt::NoPen);
    // A ghost is never shown as selected or highlighted. White stands in while no valid space
    // colour has been set.
    if (m_ghost || !isSelected())
        painter->setBrush(m_fill.isValid() ? m_fill : QColor(Qt::white));
    else
        painter->setBrush(scenePalette(this).brush(QPalette::Current, QPalette::Highlight));
    painter->drawEllipse(outer);

    // Drawn after the fill and before the rings, so the icon can't cover the outline.
    paintIcon(painter, m_iconRect);

    painter->setBrush(Qt::NoBrush);
    if (!m_ghost && isUnderMouse()) {
        painter->setPen(plainPen(positiveColour(), dpiScaled(3) / lod, Qt::BevelJoin));
        // Moves the thick highlight inwards by a zoom-independent amount, so that less of it falls
        // outside the bounds.
        const double ring = 1 / lod;
        painter->drawEllipse(m_bounds.adjusted(ring, ring, -ring, -ring).adjusted(inset, inset, -inset, -inset));
    }
    painter->setPen(plainPen(Qt::black, dpiScaled(1) / lod, Qt::BevelJoin));
    painter->drawEllipse(outer);
    painter->restore();
}

// --- LumekPlanSceneItem

LumekPlanSceneItem::LumekPlanSceneItem(LumekPlanServices *services, QGraphicsItem *parent)
    : LumekPlanSceneItem(nullptr, services, parent)
{
}

LumekPlanSceneItem::LumekPlanSceneItem(AbstractPlanItemCallback<LumekPlanSceneItem> *callback,
                                       LumekPlanServices *services, QGraphicsItem *parent)
    : LumekPlanItem(parent), m_callback(callback), m_services(services), m_glow(new QGraphicsEllipseItem(this))
{
    // The glow reaches 100 units beyond the item on every side. As a child it has bounds of its
    // own, so the item's bounds and clickable shape don't grow. Stacking it behind keeps it from
    // covering the icon, and Qt deletes it together with the item.
    m_glow->setRect(boundingRect().adjusted(-100, -100, 100, 100));
    m_glow->setFlag(ItemStacksBehindParent);
    m_glow->setPen(Qt::NoPen);
    m_glow->hide();
    setZValue(3);
}

LumekPlanSceneItem::~LumekPlanSceneItem()
{
    // The callback is optional: the shorter constructor passes null. It is told from the
    // destructor, so it should only drop its reference to the item.
    if (m_callback)
        m_callback->itemDestroyed(this);
}

void LumekPlanSceneItem::setScene(const Scene &scene)
{
    m_sceneId = scene.objectId();
    m_kind = scene.type;
    m_spaceId = scene.location.spaceId;
    // Needs m_spaceId from the line above. It also schedules the repaint that makes a new m_kind
    // visible.
    setSpaceColour(spaceColourOf(m_spaceId, m_services->dbId));
    setPos(m_services->transforms->mapToPlan(scene.location));
    setToolTip(DisplayNames::sceneName(qint32(m_sceneId)) + QLatin1Char('\n') + sceneKindName(m_kind));
}

void LumekPlanSceneItem::setKind(uint8_t kind)
{
    // Shows a kind without a scene behind it. With this id the item offers no context menu, is
    // never under the mouse and ignores refreshPlacement().
    m_sceneId = 0xFFFFFFFF;
    m_kind = kind;
    update();
}

void LumekPlanSceneItem::setPlayState(uint8_t state)
{
    m_playState = state;
    refreshGlow();
    // Raises a scene with a nonzero play state above the idle ones, so its neighbours don't hide
    // it.
    setZValue(state != 0 ? 4 : 3);
}

void LumekPlanSceneItem::refreshGlow()
{
    if (m_playState != 0) {
        // The centre (0, 0) relies on the item's bounds being centred on its origin. The colour is
        // solid up to half the radius and fades out from there to the rim.
        QRadialGradient gradient(QPointF(0, 0), m_glow->boundingRect().width() / 2);
        QColor colour(Qt::transparent);
        // States 1 and 2 look the same and 3 is grey; any other nonzero state gives a fully
        // transparent glow. The colour is stored in the brush, so a style change shows only after
        // the next call.
        if (m_playState == 1 || m_playState == 2)
            colour = positiveColour();
        else if (m_playState == 3)
            colour = QColor(128, 128, 128);
        gradient.setColorAt(0.5, colour);
        gradient.setColorAt(1.0, Qt::transparent);
        m_glow->setBrush(gradient);
    }
    m_glow->setVisible(!isGhost() && m_playState != 0);
}

void LumekPlanSceneItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_sceneId == 0xFFFFFFFF) {
        // An ignored event lets Qt offer the menu to whatever lies beneath the item.
        event->ignore();
        return;
    }
    m_services->openContextMenu(Scene::ARRAY_ID, m_sceneId, event->screenPos());
}

bool LumekPlanSceneItem::isUnderMouse() const
{
    return m_sceneId != 0xFFFFFFFF && m_services->underMouse(Scene::ARRAY_ID, m_sceneId);
}

void LumekPlanSceneItem::refreshBadges(bool ghost)
{
    m_glow->setVisible(!ghost && m_playState != 0);
}

void LumekPlanSceneItem::paintIcon(QPainter *painter, const QRectF &iconRect)
{
    if (QSvgRenderer *renderer = sceneRenderer(m_kind))
        renderer->render(painter, iconRect);
}

void LumekPlanSceneItem::refreshPlacement()
{
    if (m_sceneId == 0xFFFFFFFF)
        return;
    // If the scene no longer exists, the item keeps its last position. Colour and tooltip aren't
    // renewed here, so a move into another space needs setScene() to show that space's colour.
    if (const auto scene = Archive::getObject<Scene>(m_sceneId, m_services->dbId)) {
        m_spaceId = scene->location.spaceId;
        setPos(m_services->transforms->mapToPlan(scene->location));
    }
}

// --- LumekPlanStationItem

LumekPlanStationItem::LumekPlanStationItem(LumekPlanServices *services, QGraphicsItem *parent)
    : LumekPlanStationItem(nullptr, services, parent)
{
}

LumekPlanStationItem::LumekPlanStationItem(AbstractPlanItemCallback<LumekPlanStationItem> *callback,
                                           LumekPlanServices *services, QGraphicsItem *parent)
    : LumekPlanItem(parent), m_callback(callback), m_services(services)
{
    // Stations lie between fixtures at 1 and scenes at 3, which decides what is drawn on top and
    // what gets a click where they overlap.
    setZValue(2);
}

LumekPlanStationItem::~LumekPlanStationItem()
{
    if (m_callback)
        m_callback->itemDestroyed(this);
}

void LumekPlanStationItem::setStation(const Station &station)
{
    // Only the kind comes from the model id; the station id is set separately, so an item can show
    // a kind without having a station.
    setKindFromModel(station.model.modelId);
    m_stationId = station.objectId();
    m_spaceId = station.location.spaceId;
    setSpaceColour(spaceColourOf(m_spaceId, m_services->dbId));
    setPos(m_services->transforms->mapToPlan(station.location));
    setToolTip(Station::getDisplayName(m_stationId, false, nullptr, m_services->dbId));
}

void LumekPlanStationItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_stationId == 0xFFFFFFFF) {
        event->ignore();
        return;
    }
    m_services->openContextMenu(Station::ARRAY_ID, m_stationId, event->screenPos());
}

void LumekPlanStationItem::setKindFromModel(const QUuid &modelId)
{
    m_kind = stationKindForModelUuid(modelId);
    update();
}

bool LumekPlanStationItem::isUnderMouse() const
{
    return m_stationId != 0xFFFFFFFF && m_services->underMouse(Station::ARRAY_ID, m_stationId);
}

void LumekPlanStationItem::paintIcon(QPainter *painter, const QRectF &iconRect)
{
    // The image source may be unset, and may have nothing for this kind; the circle is then
    // painted without an icon.
    QSvgRenderer *renderer = m_services->stationImage ? m_services->stationImage(m_kind) : nullptr;
    if (!renderer || !renderer->isValid())
        return;
    QSizeF size = renderer->viewBoxF().size();
    if (size.isEmpty())
        return;
    // Fits the image into the icon area without distortion: a 200 by 100 view box in a 40 by 40
    // area becomes 40 by 20, centred. The check above is needed because an empty size has no ratio
    // to keep.
    size.scale(iconRect.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(iconRect.center());
    renderer->render(painter, target);
}

void LumekPlanStationItem::refreshPlacement()
{
    if (m_stationId == 0xFFFFFFFF)
        return;
    // Follows a moved station, as the scene item does, and leaves the item in place if the station
    // is gone.
    if (const auto station = Archive::getObject<Station>(m_stationId, m_services->dbId)) {
        m_spaceId = station->location.spaceId;
        setPos(m_services->transforms->mapToPlan(station->location));
    }
}

// --- Fixture items

LumekPlanFixtureItem::LumekPlanFixtureItem(AbstractPlanItemCallback<LumekPlanFixtureItem> *callback,
                                           LumekPlanServices *services, QGraphicsItem *parent)
    : PlanFixture(services->feedback, parent, services->dbId), m_callback(callback), m_services(services)
{
    setZValue(1);
}

LumekPlanFixtureItem::~LumekPlanFixtureItem()
{
    if (m_callback)
        m_callback->itemDestroyed(this);
}

void LumekPlanFixtureItem::refreshFromObject()
{
    // Without an instance id, or when the instance can't be found, the last placement stays.
    if (instanceId() == 0xFFFFFFFF)
        return;
    const auto instance = Archive::getObject<FixtureInstance>(instanceId(), m_services->dbId);
    if (!instance)
        return;
    m_spaceId = instance->location.spaceId;
    setPos(m_services->transforms->mapToPlan(instance->location));
    // Qt announces a geometry change and gives the item a transform of its
    // own even when the angle stays as it is: most fixtures stand at 0.
    if (rotation() != instance->angle)
        setRotation(instance->angle);
}

bool LumekPlanFixtureItem::isElementSelected(uint32_t elementId) const
{
    // Once the whole fixture is selected its elements don't count as selected individually, so the
    // two states are never reported together.
    return m_services->selected(FixtureElement::ARRAY_ID, elementId) &&
           !m_services->selected(Fixture::ARRAY_ID, fixtureId());
}

void LumekPlanFixtureItem::showContextMenu(const QPointF &, const QPoint &screenPos)
{
    m_services->openContextMenu(FixtureInstance::ARRAY_ID, instanceId(), screenPos);
}

void LumekPlanFixtureItem::updateFeedbackState()
{
    // Only ever switches the highlight on; this method doesn't take it off when the simulation
    // ends.
    if (m_services->simulating())
        setHighlighted(true);
}

void LumekPlanFixtureItem::setFixtureData(const FixtureInstance &instance)
{
    // Takes over the space but not the position or angle, which refreshFromObject() reads from the
    // archive.
    m_spaceId = instance.location.spaceId;
    setToolTip(DisplayNames::fixtureName(qint32(fixtureId()), true));
}

void LumekPlanFixtureItem::setHighlighted(bool highlighted) { setFeedbackShown(highlighted); }

bool LumekPlanFixtureItem::isHighlighted() const { return renderer() && renderer()->isHighlighted(); }

uint32_t LumekPlanFixtureItem::mode() const { return renderer() ? renderer()->mode() : 0; }

QColor LumekPlanFixtureItem::tint() const
{
    // The cast yields null for a brush of another type, and so does a missing renderer; both give
    // white.
    const auto *brush = renderer() ? dynamic_cast<const LumekPlanFixture *>(&renderer()->brush()) : nullptr;
    return brush ? brush->tint() : QColor(Qt::white);
}
