#pragma once

// The graphics items of the plan: circular markers of scenes and stations,
// and fixture instances. The plan scene's stores create and delete them.

#include "tarnix_core/archive/object_base.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QString>

#include <functional>

class FixtureInstance;
struct LumekPlanServices;
class QGraphicsEllipseItem;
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
    virtual QGraphicsItem *graphicsItem() = 0;
    virtual Archive::ObjectId spaceId() const = 0;
};

// Each channel as floats, not divided by the resulting alpha.
QColor sourceOver(const QColor &destination, const QColor &source);

// The circular marker of scenes and stations.
class LumekPlanItem : public QGraphicsItem, public AbstractLumekPlanItem
{
public:
    explicit LumekPlanItem(QGraphicsItem *parent);

    QRectF boundingRect() const override { return m_bounds; }
    QPainterPath shape() const override { return m_shape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    virtual bool isUnderMouse() const = 0;
    virtual void refreshBadges(bool ghost) { Q_UNUSED(ghost); }
    virtual void paintIcon(QPainter *painter, const QRectF &iconRect) = 0;

    void setGhost(bool ghost);
    bool isGhost() const { return m_ghost; }
    QColor fillColour() const { return m_fill; }

    void setSpaceColour(uint32_t argb) override;
    QGraphicsItem *graphicsItem() override { return this; }

private:
    QRectF m_bounds{-150, -150, 300, 300};
    QRectF m_iconRect{-100, -100, 200, 200};
    QPainterPath m_shape;
    QColor m_fill;
    bool m_ghost = false;
};

class LumekPlanSceneItem : public LumekPlanItem
{
public:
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

private:
    void refreshGlow();

    AbstractPlanItemCallback<LumekPlanSceneItem> *m_callback = nullptr;
    LumekPlanServices *m_services;
    Archive::ObjectId m_sceneId = 0xFFFFFFFF;
    uint8_t m_kind = 255;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
    uint8_t m_playState = 0;
    QGraphicsEllipseItem *m_glow;
};

class LumekPlanStationItem : public LumekPlanItem
{
public:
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

private:
    AbstractPlanItemCallback<LumekPlanStationItem> *m_callback = nullptr;
    LumekPlanServices *m_services;
    Archive::ObjectId m_stationId = 0xFFFFFFFF;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
    uint8_t m_kind = 255;
};

// The live colour of one fixture as the plan feedback reports it.
struct PlanFixtureFill
{
    uint8_t intensity = 100;
    bool hasTemperature = false;
    uint8_t temperaturePosition = 50;
    bool hasColour = false;
    QColor colour;
    QColor fill{Qt::white};
};
// Intensity 0 black; a colour, a temperature (0 warm, 100 cool) or white,
// scaled by the intensity below 100.
QColor feedbackFillColour(const PlanFixtureFill &record);

class LumekPlanFixtureItem : public QGraphicsItem, public AbstractLumekPlanItem
{
public:
    static constexpr int Type = 65539;
    LumekPlanFixtureItem(AbstractPlanItemCallback<LumekPlanFixtureItem> *callback, LumekPlanServices *services,
                         QGraphicsItem *parent);
    ~LumekPlanFixtureItem() override;
    int type() const override { return Type; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setInstance(const FixtureInstance &instance);
    void refresh(const FixtureInstance &instance) { setInstance(instance); }
    void updatePlacement();
    Archive::ObjectId instanceId() const { return m_instanceId; }
    Archive::ObjectId fixtureId() const { return m_fixtureId; }

    // Renderer state: highlighted items are filled with their live colour;
    // mode 3 draws the outline in the accent colour.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    void setMode(uint32_t mode);
    uint32_t mode() const { return m_mode; }
    void setFill(const PlanFixtureFill &record);
    void refreshFeedback();
    QColor tint() const { return m_tint; }
    static void setAccentColour(const QColor &colour);
    static QColor accentColour();

    void refreshPlacement() override { updatePlacement(); }
    void setSpaceColour(uint32_t argb) override;
    QGraphicsItem *graphicsItem() override { return this; }
    Archive::ObjectId spaceId() const override { return m_spaceId; }

private:
    AbstractPlanItemCallback<LumekPlanFixtureItem> *m_callback;
    LumekPlanServices *m_services;
    Archive::ObjectId m_instanceId = 0xFFFFFFFF;
    Archive::ObjectId m_fixtureId = 0xFFFFFFFF;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
    QRectF m_rect;
    uint8_t m_shape = 0;
    QColor m_tint{Qt::white};
    bool m_highlighted = false;
    uint32_t m_mode = 0;
    PlanFixtureFill m_fill;
};
