#pragma once

// The base of the plan tools that place one kind of object with a ghost that
// follows the mouse. A plain click places one object and ends the painter;
// with Ctrl held the painter stays for more and ends when Ctrl is released.

#include "lx_objects/space_location.h"

#include "tarnix_core/archive/object_base.h"

#include <QObject>
#include <QPointF>

class LumekAppEngine;
class LumekPlanScene;
class QAbstractState;
class QGraphicsItem;
class SpaceTransformCache;

class ItemPainter : public QObject
{
public:
    ItemPainter(LumekAppEngine *engine, QAbstractState *state, QGraphicsItem *ghost);
    // The engine's plan scene and transforms, given directly.
    ItemPainter(LumekPlanScene *scene, SpaceTransformCache *transforms, QAbstractState *state, QGraphicsItem *ghost);

    void hover(const QPointF &scenePos);
    void placeAt(const QPointF &scenePos);
    void drop(const QPointF &scenePos, Qt::KeyboardModifiers modifiers);
    void setGhostVisible(bool visible);
    bool hasSpace() const { return m_space != NoSpace; }
    // Forgets the object being moved or copied and takes the ghost off.
    virtual void clear() = 0;
    // The plan's drag of an existing object of the painter's kind begins.
    virtual void beginMove(Archive::ObjectId objectId, const QPointF &scenePos);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    static constexpr Archive::ObjectId NoSpace = 0xFFFFFFFFu;

    // Anywhere over a space, unless the painter narrows it.
    virtual bool isLocationAllowed() { return hasSpace(); }
    virtual void spaceColourChanged(quint32 rgba) = 0;
    virtual void place(const SpaceLocation &location, bool single) = 0;
    virtual void placeCopy(const SpaceLocation &location) = 0;
    virtual void moveTo(const SpaceLocation &location) = 0;
    virtual void finishPainting() = 0;

    Archive::ObjectId currentSpace() const { return m_space; }
    QGraphicsItem *ghost() const { return m_ghost; }

private:
    void onStateEntered();
    void onStateExited();
    SpaceLocation locationAt(const QPointF &scenePos) const;
    // Asked of the engine at use: its painters are made before its plan.
    LumekPlanScene *scene() const;
    SpaceTransformCache *transforms() const;

    LumekAppEngine *m_engine = nullptr;
    LumekPlanScene *m_scene = nullptr;
    SpaceTransformCache *m_transforms = nullptr;
    Archive::ObjectId m_space = NoSpace;
    quint32 m_spaceColour = 0;
    QGraphicsItem *m_ghost;
    bool m_single = false;
    bool m_placedInMulti = false;
};
