/*
 * Runs the placing cycle shared by the painters, leaving the actual edits to the virtual methods.
 * Entering the state chooses single or multiple placement and installs an application-wide event
 * filter that follows the Ctrl key; leaving it removes the filter. Hovering moves the ghost and
 * remembers the space beneath, while clicks and drops turn the scene point into a location in that
 * space.
 */
#include "orbisk/widgets/plan/item_painter.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAbstractState>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QKeyEvent>

ItemPainter::ItemPainter(LumekAppEngine *engine, QAbstractState *state, QGraphicsItem *ghost)
    : ItemPainter(nullptr, nullptr, state, ghost)
{
    // Set after delegating with null pointers, which makes scene() and transforms() ask the
    // engine.
    m_engine = engine;
}

ItemPainter::ItemPainter(LumekPlanScene *scene, SpaceTransformCache *transforms, QAbstractState *state,
                         QGraphicsItem *ghost)
    : m_scene(scene), m_transforms(transforms), m_ghost(ghost)
{
    connect(state, &QAbstractState::entered, this, &ItemPainter::onStateEntered);
    connect(state, &QAbstractState::exited, this, &ItemPainter::onStateExited);
}

LumekPlanScene *ItemPainter::scene() const
{
    if (m_scene || !m_engine)
        return m_scene;
    return m_engine->planScene();
}

SpaceTransformCache *ItemPainter::transforms() const
{
    if (m_transforms || !m_engine)
        return m_transforms;
    return m_engine->spaceTransformCache();
}

void ItemPainter::onStateEntered()
{
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        m_single = false;
    else if (!m_placedInMulti)
        m_single = true;
    else
        finishPainting();
    QCoreApplication::instance()->installEventFilter(this);
}

void ItemPainter::onStateExited()
{
    // Runs on every exit, so it can follow a call already made by a click or a Ctrl release;
    // overrides must cope with being called again.
    finishPainting();
    QCoreApplication::instance()->removeEventFilter(this);
    m_placedInMulti = false;
}

bool ItemPainter::eventFilter(QObject *watched, QEvent *event)
{
    // The same key reaches the window and then its widgets: look once.
    if (watched->isWindowType()) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Auto-repeat is ignored, so a held key counts as one press.
            if (key->key() == Qt::Key_Control && !key->isAutoRepeat())
                m_single = false;
        } else if (event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Control) {
                // Releasing Ctrl after two clicks ends the painter. Releasing it before any click
                // only returns to single placement, so the next click places one object and ends.
                if (m_placedInMulti)
                    finishPainting();
                else
                    m_single = true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ItemPainter::beginMove(Archive::ObjectId, const QPointF &scenePos)
{
    hover(scenePos);
}

void ItemPainter::hover(const QPointF &scenePos)
{
    LumekPlanScene *plan = scene();
    // The space is looked up at the snapped point, as in locationAt(), so the ghost's colour and
    // the placed object agree near a border.
    const QPointF snapped = plan ? plan->snapToGrid(scenePos) : scenePos;
    if (m_ghost)
        m_ghost->setPos(snapped);
    const Archive::ObjectId space = plan ? plan->spaceAt(snapped) : NoSpace;
    // The colour is read again too: the space may have been recoloured (or
    // another project opened) since the ghost last took it.
    const Archive::ObjectPtr<Space> object = Archive::getObject<Space>(space, 0);
    const quint32 colour = object.isValid() ? object->colour : 0;
    if (space != m_space || colour != m_spaceColour) {
        m_space = space;
        m_spaceColour = colour;
        spaceColourChanged(colour);
    }
    if (m_ghost && plan)
        m_ghost->setVisible(plan->sceneRect().contains(snapped));
}

SpaceLocation ItemPainter::locationAt(const QPointF &scenePos) const
{
    LumekPlanScene *plan = scene();
    SpaceTransformCache *cache = transforms();
    const QPointF snapped = plan ? plan->snapToGrid(scenePos) : scenePos;
    SpaceLocation location;
    location.spaceId = plan ? plan->spaceAt(snapped) : NoSpace;
    // NoSpace becomes -1 in the signed id passed here.
    location.position = cache ? cache->mapToSpace(snapped, qint32(location.spaceId)) : snapped;
    return location;
}

void ItemPainter::placeAt(const QPointF &scenePos)
{
    const bool single = m_single;
    // No check of isLocationAllowed() comes first, so place() can receive NoSpace. m_single is
    // read again afterwards, so a Ctrl change handled during place() decides whether the painter
    // ends.
    place(locationAt(scenePos), single);
    if (m_single)
        finishPainting();
    else
        m_placedInMulti = true;
}

void ItemPainter::drop(const QPointF &scenePos, Qt::KeyboardModifiers modifiers)
{
    // Updates the current space for the drop point, which isLocationAllowed() relies on by
    // default.
    hover(scenePos);
    if (isLocationAllowed()) {
        const SpaceLocation location = locationAt(scenePos);
        if (modifiers & Qt::ControlModifier)
            placeCopy(location);
        else
            moveTo(location);
    }
    // Also reached when the drop is refused, so the ghost doesn't linger.
    clear();
}

void ItemPainter::setGhostVisible(bool visible)
{
    if (m_ghost)
        m_ghost->setVisible(visible);
}
