/*
 * Lets the plan scene treat markers and fixtures alike: both families implement
 * AbstractLumekPlanItem, so a change to a space can re-place or recolour what lies in it without
 * knowing the concrete type. LumekPlanItem holds the geometry, fill and ghost flag of the round
 * markers and leaves icon and hit test to its scene and station subclasses, while the fixture item
 * takes its drawing from PlanFixture. Items hold raw pointers to the services and to a destruction
 * callback, so both must outlive them.
 */
#pragma once

// The graphics items of the plan: circular markers of scenes and stations,
// and fixture instances. The plan scene's stores create and delete them.

#include "lx_gui/widgets/plan_fixture.h"

#include "tarnix_core/archive/object_base.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QString>

#include <functional>

class FixtureInstance;
struct LumekPlanServices;
class QGraphicsEllipseItem;
class QGraphicsSceneContextMenuEvent;
class QSvgRenderer;
class Scene;
class Station;

// How a store forgets an item that is destroyed elsewhere.
template <class Item> class AbstractPlanItemCallback
{
public:
    virtual ~AbstractPlanItemCallback() = default;
    virtual void itemDestroyed(Item *item) = 0;
};

// Wraps a callable in the interface, so a store can pass a lambda without writing a subclass per
// item type. The callable is held by value, but anything it captures by reference or pointer must
// still exist when an item is destroyed.
template <class Item, class F> class PlanItemCallback : public AbstractPlanItemCallback<Item>
{
public:
    explicit PlanItemCallback(F f) : m_f(std::move(f)) {}
    void itemDestroyed(Item *item) override { m_f(item); }

private:
    F m_f;
};

class AbstractLumekPlanItem
{
public:
    virtual ~AbstractLumekPlanItem() = default;
    virtual void refreshPlacement() = 0;
    // 0: the space has no colour.
    virtual void setSpaceColour(uint32_t argb) = 0;
    // The interface does not derive from QGraphicsItem; code holding just this type reaches
    // position, parent and visibility through here.
    virtual QGraphicsItem *graphicsItem() = 0;
    // LumekPlanScene::itemsInSpaces groups items by this id, so it must be current before a space
    // is moved or recoloured.
    virtual Archive::ObjectId spaceId() const = 0;
};

// The circular marker of scenes and stations.
class LumekPlanItem : public QGraphicsItem, public AbstractLumekPlanItem
{
public:
    explicit LumekPlanItem(QGraphicsItem *parent);

    QRectF boundingRect() const override { return m_bounds; }
    QPainterPath shape() const override { return m_shape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    virtual bool isUnderMouse() const = 0;
    // Does nothing by default: the scene marker overrides it, the station marker keeps this
    // version.
    virtual void refreshBadges(bool ghost) { Q_UNUSED(ghost); }
    virtual void paintIcon(QPainter *painter, const QRectF &iconRect) = 0;

    void setGhost(bool ghost);
    bool isGhost() const { return m_ghost; }
    QColor fillColour() const { return m_fill; }

    void setSpaceColour(uint32_t argb) override;
    QGraphicsItem *graphicsItem() override { return this; }

private:
    // Item coordinates are centred on the origin, so the item's position is the middle of the
    // marker. The icon square of 200 leaves a margin of (300 - 200) / 2 = 50 on each side.
    QRectF m_bounds{-150, -150, 300, 300};
    QRectF m_iconRect{-100, -100, 200, 200};
    QPainterPath m_shape;
    QColor m_fill;
    bool m_ghost = false;
};

class LumekPlanSceneItem : public LumekPlanItem
{
public:
    // QGraphicsItem::UserType (65536) plus 2. The number must stay unique among the plan's items,
    // because kindOfType picks the item kind from it.
    static constexpr int Type = 65538;
    LumekPlanSceneItem(LumekPlanServices *services, QGraphicsItem *parent);
    LumekPlanSceneItem(AbstractPlanItemCallback<LumekPlanSceneItem> *callback, LumekPlanServices *services,
                       QGraphicsItem *parent);
    ~LumekPlanSceneItem() override;
    int type() const override { return Type; }

    void setScene(const Scene &scene);
    void setKind(uint8_t kind);
    void setPlayState(uint8_t state);
    uint8_t playState() const { return m_playState; }
    Archive::ObjectId sceneId() const { return m_sceneId; }
    uint8_t kind() const { return m_kind; }
    QGraphicsEllipseItem *glowItem() const { return m_glow; }

    bool isUnderMouse() const override;
    void refreshBadges(bool ghost) override;
    void paintIcon(QPainter *painter, const QRectF &iconRect) override;
    void refreshPlacement() override;
    Archive::ObjectId spaceId() const override { return m_spaceId; }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    void refreshGlow();

    // Null when the item was built with the constructor that takes no callback.
    AbstractPlanItemCallback<LumekPlanSceneItem> *m_callback = nullptr;
    LumekPlanServices *m_services;
    // 0xFFFFFFFF stands for "no object yet". Zero would not do, since object 0 is a real one: the
    // root space has that id.
    Archive::ObjectId m_sceneId = 0xFFFFFFFF;
    uint8_t m_kind = 255;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
    uint8_t m_playState = 0;
    QGraphicsEllipseItem *m_glow;
};

class LumekPlanStationItem : public LumekPlanItem
{
public:
    // Also the upper end of the type range that deleteStrayItems sweeps; a plan item type numbered
    // above it would be left out there.
    static constexpr int Type = 65541;
    LumekPlanStationItem(LumekPlanServices *services, QGraphicsItem *parent);
    LumekPlanStationItem(AbstractPlanItemCallback<LumekPlanStationItem> *callback, LumekPlanServices *services,
                         QGraphicsItem *parent);
    ~LumekPlanStationItem() override;
    int type() const override { return Type; }

    void setStation(const Station &station);
    void setKindFromModel(const QUuid &modelId);
    Archive::ObjectId stationId() const { return m_stationId; }
    uint8_t kind() const { return m_kind; }

    bool isUnderMouse() const override;
    void paintIcon(QPainter *painter, const QRectF &iconRect) override;
    void refreshPlacement() override;
    Archive::ObjectId spaceId() const override { return m_spaceId; }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    AbstractPlanItemCallback<LumekPlanStationItem> *m_callback = nullptr;
    LumekPlanServices *m_services;
    Archive::ObjectId m_stationId = 0xFFFFFFFF;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
    uint8_t m_kind = 255;
};

// A fixture instance, drawn through the shared fixture renderer.
class LumekPlanFixtureItem : public PlanFixture, public AbstractLumekPlanItem
{
public:
    static constexpr int Type = 65539;
    LumekPlanFixtureItem(AbstractPlanItemCallback<LumekPlanFixtureItem> *callback, LumekPlanServices *services,
                         QGraphicsItem *parent);
    ~LumekPlanFixtureItem() override;
    int type() const override { return Type; }

    void refreshFromObject() override;
    bool showsElementSelection() const override { return true; }
    bool isElementSelected(uint32_t elementId) const override;
    void showContextMenu(const QPointF &scenePos, const QPoint &screenPos) override;
    void updateFeedbackState() override;
    void setFixtureData(const FixtureInstance &instance) override;

    void setHighlighted(bool highlighted);
    bool isHighlighted() const;
    uint32_t mode() const;
    // The pale fill of the fixture's space.
    QColor tint() const;
    // Static, so one call recolours the accent for the shared renderer and not for a single
    // fixture.
    static void setAccentColour(const QColor &colour) { PlanFixtureRenderer::setAccentColour(colour); }

    // A move of the space reloads the whole instance here; there is no cheaper path that updates
    // just the position.
    void refreshPlacement() override { refreshFromObject(); }
    // Both bases declare this function. The override settles which one runs and sends interface
    // calls to the PlanFixture side.
    void setSpaceColour(uint32_t argb) override { PlanFixture::setSpaceColour(argb); }
    QGraphicsItem *graphicsItem() override { return this; }
    Archive::ObjectId spaceId() const override { return m_spaceId; }

private:
    AbstractPlanItemCallback<LumekPlanFixtureItem> *m_callback;
    LumekPlanServices *m_services;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
};
