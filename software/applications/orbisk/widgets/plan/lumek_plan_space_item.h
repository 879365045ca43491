#pragma once

// A space as a filled polygon; child spaces are child items, so moving a
// space moves everything inside it. Selected spaces show edit handles while
// space editing is active.

#include "orbisk/widgets/plan/anti_aliased_graphics_item.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"

#include <QCursor>
#include <QGraphicsEllipseItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QPainter>

#include <memory>
#include <vector>

class LumekPlanSpaceItem;
class Space;
class SpaceTransformCache;

class LumekPlanSpaceEditHandle
{
public:
    static constexpr int Type = 65542;
    LumekPlanSpaceEditHandle(int index, LumekPlanSpaceItem *item) : m_index(index), m_item(item) {}
    virtual ~LumekPlanSpaceEditHandle() = default;
    virtual void updatePosition() = 0;
    virtual QGraphicsItem *graphicsItem() = 0;
    // The outline with the handle moved by the delta (space coordinates);
    // false when the shape may not be stored.
    virtual bool dragTo(const QPointF &delta, double viewScale) = 0;
    virtual QString undoText() const = 0;

    void press(const QPointF &scenePoint, SpaceTransformCache &cache, bool inserted);
    void move(const QPointF &scenePoint, SpaceTransformCache &cache, double viewScale);
    void release(const QPointF &scenePoint, SpaceTransformCache &cache, double viewScale);
    void cancel();
    bool commit();

    int index() const { return m_index; }
    bool isDragging() const { return m_dragging; }
    bool isDragValid() const { return m_dragValid; }
    // The stored outline the drag set out from.
    const QVector<QPointF> &pressedOutline() const { return m_pressedOutline; }
    virtual QCursor cursor() const { return m_cursor; }

protected:
    int m_index;
    LumekPlanSpaceItem *m_item;
    QCursor m_cursor;
    QPointF m_pressPoint;
    QVector<QPointF> m_pressedOutline;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
    bool m_inserted = false;
    bool m_dragValid = false;
    bool m_dragging = false;
};

// Picking tells edit handles by the type of their drawn part.
template <class Base> class EditHandleGraphics : public AntiAliasedGraphicsItem<Base>
{
public:
    using AntiAliasedGraphicsItem<Base>::AntiAliasedGraphicsItem;
    int type() const override { return LumekPlanSpaceEditHandle::Type; }
};

// Black cosmetic outline, white fill, a fixed screen size.
void styleEditHandle(QAbstractGraphicsShapeItem *item);

class EdgeHandle : public LumekPlanSpaceEditHandle
{
public:
    EdgeHandle(int index, LumekPlanSpaceItem *item);
    void updatePosition() override;
    QGraphicsItem *graphicsItem() override { return &m_graphics; }
    bool dragTo(const QPointF &delta, double viewScale) override;
    QString undoText() const override;
    // Made when asked: a rebuild places every handle of every space.
    QCursor cursor() const override;

private:
    EditHandleGraphics<QGraphicsRectItem> m_graphics;
    double m_angle = 0;
};

class VertexHandle : public LumekPlanSpaceEditHandle
{
public:
    VertexHandle(int index, LumekPlanSpaceItem *item);
    void updatePosition() override;
    QGraphicsItem *graphicsItem() override { return &m_graphics; }
    bool dragTo(const QPointF &delta, double viewScale) override;
    QString undoText() const override;
    bool removes() const { return m_remove; }

private:
    bool snapToNeighbour(const QPolygonF &outline, QPointF &point, double viewScale);

    EditHandleGraphics<QGraphicsEllipseItem> m_graphics;
    bool m_remove = false;
};

class LumekPlanSpaceItem : public QGraphicsPolygonItem
{
public:
    static constexpr int Type = 65537;
    LumekPlanSpaceItem(AbstractPlanItemCallback<LumekPlanSpaceItem> *callback, LumekPlanServices *services,
                       QGraphicsItem *parent);
    ~LumekPlanSpaceItem() override;
    int type() const override { return Type; }

    void setSpace(const Space &space);
    void update(const Space &older, const Space &newer);
    void rebuildHandles(const Space &space);
    void setColour(uint32_t argb);
    void refreshHandles();
    void updateHandlePositions();
    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool isMovable() const;
    QPointF snapToGrid(const QPointF &point) const;
    // The edge point that would take a new vertex, and the outline index it would get.
    bool edgeAt(const QPointF &point, double viewScale, int &index, QPointF *insertion = nullptr) const;
    VertexHandle *pressVertex(int corner, const QPointF &scenePoint, SpaceTransformCache &cache);
    // Puts the stored outline back (a refused or invalid drag).
    void restoreOutline();

    Archive::ObjectId spaceId() const { return m_spaceId; }
    QColor colour() const { return m_colour; }
    QColor contrastColour() const { return m_contrast; }
    const std::vector<std::unique_ptr<LumekPlanSpaceEditHandle>> &handles() const { return m_handles; }
    LumekPlanServices *services() const { return m_services; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    AbstractPlanItemCallback<LumekPlanSpaceItem> *m_callback;
    LumekPlanServices *m_services;
    Archive::ObjectId m_spaceId = 0xFFFFFFFF;
    QColor m_colour;
    QColor m_contrast;
    bool m_active = false;
    std::vector<std::unique_ptr<LumekPlanSpaceEditHandle>> m_handles;
    int m_outlineWidth = 2;
    double m_fillAlpha = 0.25;
};
