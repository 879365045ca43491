/*
 * Holds two independent pieces of state: an optional Drag, present while spaces are being moved,
 * and the hovered edge, made of an item and an index. The inline getters let callers ask about
 * both at any time, with neutral values when there is nothing to report.
 */
#pragma once

// Moves the selected spaces by dragging them on the plan, and inserts a
// vertex into a selected space's outline where the user presses on an edge.

#include "orbisk/widgets/plan/lumek_plan_space_item.h"

#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>
#include <vector>

class LumekAppEngine;

class SpaceEditor : public QObject
{
    Q_OBJECT
public:
    using VertexCallback = std::function<void(LumekPlanSpaceEditHandle *handle)>;

    explicit SpaceEditor(LumekAppEngine *engine);
    ~SpaceEditor() override;

    void beginDrag(const bitvector &spaceIds, const QPointF &pressPoint);
    void dragMove(const QPointF &point);
    void finishDrag(const QPointF &point);
    bool abandonDrag();
    // For changes made elsewhere to spaces that may be part of the drag.
    void cancelDragIfAffected(const bitvector &spaceIds);
    bool updateVertexMarker(const QPointF &point, const std::vector<LumekPlanSpaceItem *> &items, double scale);
    void addSpaceVertex(VertexCallback callback);
    void clearVertexMarker();

    bool isActive() const { return m_active; }
    bool isDragging() const { return m_drag.has_value(); }
    bool isDragValid() const { return m_drag && m_drag->valid; }
    QPointF lastPoint() const { return m_drag ? m_drag->lastPoint : QPointF(); }
    // 0xFFFFFFFF without a drag, but also for dragged spaces that have no parent; isDragging()
    // tells the two apart.
    Archive::ObjectId dragParent() const { return m_drag ? m_drag->parentSpaceId : 0xFFFFFFFFu; }
    LumekPlanSpaceItem *hoverItem() const { return m_hoverItem; }
    int insertIndex() const { return m_insertIndex; }
    QGraphicsEllipseItem *vertexMarker() { return &m_vertexMarker; }

signals:
    void dragEnded();

private:
    struct Drag
    {
        Archive::ObjectId parentSpaceId = 0xFFFFFFFFu;
        QPointF lastPoint;
        bitvector spaceIds;
        // True until a dragMove finds a bad shape or place.
        bool valid = true;
    };
    bool dragStillHolds() const;
    void endDrag();
    void showMarker(bool shown);

    LumekAppEngine *m_engine;
    bool m_active = false;
    std::optional<Drag> m_drag;
    // Not owned. Set and reset together with m_insertIndex, which is -1 when no edge is hovered.
    LumekPlanSpaceItem *m_hoverItem = nullptr;
    int m_insertIndex = -1;
    AntiAliasedGraphicsItem<QGraphicsEllipseItem> m_vertexMarker;
};
