/*
 * Drives two pointer gestures on existing spaces: dragging them, and inserting a vertex on an
 * edge. A drag lives in m_drag from beginDrag on; dragMove shifts the plan items, finishDrag
 * pushes the result as a command, and endDrag reloads the items from the stored data and signals.
 * For a vertex, updateVertexMarker remembers the hovered item and the insertion index, and
 * addSpaceVertex uses both up. While a drag runs, the archive keeps the old positions, so giving
 * up needs no undo.
 */
#include "orbisk/appengine/space_editor.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_gui/plan/space_outline.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"

#include <QAbstractState>
#include <QCoreApplication>

// m_active follows the edit state of the state machine. Without an engine or a machine it stays
// false, and updateVertexMarker then finds no edge.
SpaceEditor::SpaceEditor(LumekAppEngine *engine) : m_engine(engine)
{
    if (LumekStateMachine *machine = engine ? engine->stateMachine() : nullptr) {
        QAbstractState *editing = machine->spaceEditActive();
        connect(editing, &QAbstractState::entered, this, [this] { m_active = true; });
        connect(editing, &QAbstractState::exited, this, [this] { m_active = false; });
    }
    styleEditHandle(&m_vertexMarker);
    m_vertexMarker.setZValue(9);
}

SpaceEditor::~SpaceEditor()
{
    // The marker is a member of this object, while a scene deletes the items it still holds, so it
    // has to leave the scene first.
    if (QGraphicsScene *plan = m_vertexMarker.scene())
        plan->removeItem(&m_vertexMarker);
}

// The parent of the first space stands for the whole set. If the others lie in a different space,
// dragStillHolds fails on the first move and the drag is dropped.
void SpaceEditor::beginDrag(const bitvector &spaceIds, const QPointF &pressPoint)
{
    const auto first = spaceIds.find_first();
    if (first == bitvector::npos)
        return;
    const auto space = Archive::getObject<Space>(Archive::ObjectId(first), 0);
    if (!space)
        return;
    Drag drag;
    drag.parentSpaceId = space->location.spaceId;
    // Kept in the parent's coordinates, because the steps derived from it are added to item
    // positions.
    drag.lastPoint = m_engine->spaceTransformCache()->mapToSpace(pressPoint, qint32(drag.parentSpaceId));
    drag.spaceIds = spaceIds;
    m_drag = drag;
}

// Needs a drag in progress. The id 0xFFFFFFFF stands for no parent and is not looked up.
bool SpaceEditor::dragStillHolds() const
{
    if (m_drag->parentSpaceId != 0xFFFFFFFFu && !Archive::getObject<Space>(m_drag->parentSpaceId, 0))
        return false;
    for (auto id = m_drag->spaceIds.find_first(); id != bitvector::npos; id = m_drag->spaceIds.find_next(id)) {
        const auto space = Archive::getObject<Space>(Archive::ObjectId(id), 0);
        if (!space || space->location.spaceId != m_drag->parentSpaceId)
            return false;
    }
    return true;
}

void SpaceEditor::dragMove(const QPointF &point)
{
    EnginePlanScene *plan = m_engine->planScene();
    if (!m_drag || !plan)
        return;
    // An undo with the button still held can take the dragged spaces or the
    // space they lie in away; the drag's coordinates then mean nothing.
    if (!dragStillHolds()) {
        abandonDrag();
        return;
    }
    const QPointF at = m_engine->spaceTransformCache()->mapToSpace(point, qint32(m_drag->parentSpaceId));
    // Whole grid steps: the spaces keep their place on the grid.
    const QPointF step = plan->snapToGrid(at - m_drag->lastPoint);
    // Looked up anew on each move, so no item pointer is kept between two moves.
    const std::vector<LumekPlanSpaceItem *> items = plan->spaceItems(m_drag->spaceIds);
    if (!step.isNull()) {
        for (LumekPlanSpaceItem *item : items)
            item->setPos(item->pos() + step);
        // The items lying in the dragged spaces get the same step, so they keep their place
        // relative to them.
        for (AbstractLumekPlanItem *attached : plan->itemsInSpaces(m_drag->spaceIds)) {
            QGraphicsItem *graphics = attached->graphicsItem();
            graphics->setPos(graphics->pos() + step);
        }
        // Advances by the snapped step, not to the pointer, so the rest is carried over. With a
        // grid of 10 and rounding to the nearest step, two moves of 4 give 0 and then 10, since
        // the second one measures 8 from the unchanged point.
        m_drag->lastPoint += step;
    }
    // Judged afresh on each move, even without a step; one space with a bad shape or place makes
    // the whole drag invalid.
    m_drag->valid = true;
    for (LumekPlanSpaceItem *item : items) {
        const auto space = Archive::getObject<Space>(item->spaceId(), 0);
        if (!space || !isValidShape(*space, item->polygon(), item->pos())) {
            m_drag->valid = false;
            break;
        }
    }
}

void SpaceEditor::finishDrag(const QPointF &point)
{
    if (!m_drag)
        return;
    // Brings the spaces to the release point and renews the validity. It may also abandon the
    // drag, hence the second check of m_drag.
    dragMove(point);
    if (!m_drag)
        return;
    if (m_drag->valid) {
        SetSpacePositionCommand::PositionMap positions;
        if (EnginePlanScene *plan = m_engine->planScene()) {
            for (LumekPlanSpaceItem *item : plan->spaceItems(m_drag->spaceIds))
                positions[item->spaceId()] = item->pos();
        }
        // One command carries the positions of the whole set, so one undo step takes the move
        // back.
        m_engine->undoManager()->push(std::make_unique<SetSpacePositionCommand>(positions));
    }
    endDrag();
}

void SpaceEditor::endDrag()
{
    // The command, when it ran, stored the new places; otherwise the items
    // go back to the stored ones.
    const bitvector spaces = m_drag->spaceIds;
    // The ids were copied above because the reset destroys them. Resetting before the refresh and
    // the signal means that whoever reacts to either already finds isDragging() false.
    m_drag.reset();
    if (EnginePlanScene *plan = m_engine->planScene())
        plan->refreshSpaceTree(spaces);
    emit dragEnded();
}

// Pushes no command, so the refresh puts the items back. Returns false if there was nothing to
// abandon.
bool SpaceEditor::abandonDrag()
{
    if (!m_drag)
        return false;
    endDrag();
    return true;
}

// One shared id is enough: with 3 and 5 being dragged, a change to 5 and 9 ends the drag for both.
void SpaceEditor::cancelDragIfAffected(const bitvector &spaceIds)
{
    if (!m_drag)
        return;
    for (auto id = spaceIds.find_first(); id != bitvector::npos; id = spaceIds.find_next(id)) {
        if (m_drag->spaceIds.testBit(uint32_t(id))) {
            abandonDrag();
            // abandonDrag has emptied m_drag, which another pass of the loop would dereference.
            return;
        }
    }
}

void SpaceEditor::showMarker(bool shown)
{
    EnginePlanScene *plan = m_engine->planScene();
    if (shown && plan && m_vertexMarker.scene() != plan)
        plan->addItem(&m_vertexMarker);
    else if (!shown && m_vertexMarker.scene())
        m_vertexMarker.scene()->removeItem(&m_vertexMarker);
}

// The search does not stop at the first hit: if edges of several items lie under the point, the
// last one in the list wins. Returns whether an edge was found.
bool SpaceEditor::updateVertexMarker(const QPointF &point, const std::vector<LumekPlanSpaceItem *> &items,
                                     double scale)
{
    m_insertIndex = -1;
    LumekPlanSpaceItem *found = nullptr;
    const EnginePlanScene *plan = m_engine->planScene();
    if (plan && plan->sceneRect().contains(point) && m_active) {
        SpaceTransformCache *transforms = m_engine->spaceTransformCache();
        for (LumekPlanSpaceItem *item : items) {
            // Id 0 is the project space, which gets no new vertices here.
            if (!item || item->spaceId() == 0)
                continue;
            const QTransform &toPlan = transforms->transform(qint32(item->spaceId()));
            // Edges are tested in the space's own coordinates; the insertion point is mapped back
            // because the marker lies directly on the plan.
            const QPointF local = toPlan.inverted().map(point);
            int index = -1;
            QPointF insertion;
            if (item->edgeAt(local, scale, index, &insertion)) {
                found = item;
                m_insertIndex = index;
                m_vertexMarker.setPos(toPlan.map(insertion));
            }
        }
    }
    // The marker enters or leaves the scene only when the hovered item changes; along the same
    // item, the setPos above is enough.
    if (found != m_hoverItem) {
        m_hoverItem = found;
        showMarker(found != nullptr);
    }
    return found != nullptr;
}

void SpaceEditor::clearVertexMarker()
{
    m_insertIndex = -1;
    if (m_hoverItem) {
        m_hoverItem = nullptr;
        showMarker(false);
    }
}

void SpaceEditor::addSpaceVertex(VertexCallback callback)
{
    if (!m_hoverItem)
        return;
    // Id, index and position are copied first, because clearVertexMarker resets the hover state
    // they come from.
    const Archive::ObjectId spaceId = m_hoverItem->spaceId();
    const auto space = Archive::getObject<Space>(spaceId, 0);
    const int index = m_insertIndex;
    const QPointF markerPos = m_vertexMarker.pos();
    clearVertexMarker();
    if (!space || index < 0)
        return;
    SpaceTransformCache *transforms = m_engine->spaceTransformCache();
    QPolygonF outline = spacePolygon(*space);
    // The outline is read from the archive and may be shorter than the one the index was found on.
    // An index equal to the size is allowed and appends.
    if (index > outline.size())
        return;
    outline.insert(index, transforms->mapToSpace(markerPos, qint32(spaceId)));
    const std::map<Archive::ObjectId, QPolygonF> shapes{{spaceId, outline}};
    // The position goes along unchanged; the new vertex leaves the space where it is.
    const std::map<Archive::ObjectId, QPointF> positions{{spaceId, space->location.position}};
    if (!m_engine->undoManager()->push(std::make_unique<SetSpaceShapeCommand>(tr("Add Space Vertex"), shapes, positions)))
        return;
    // The item has rebuilt its handles for the new outline by now; the new
    // vertex's handle is looked up when the press goes on, not kept.
    LumekAppEngine *engine = m_engine;
    // Runs from the event loop, after this call has returned. It captures the engine and plain
    // values instead of this, and looks up plan and item again; if either is gone, the callback is
    // not called.
    QCoreApplication::postEvent(QCoreApplication::instance(), new RunOnMainEvent([engine, spaceId, index, markerPos,
                                                                                 callback] {
        EnginePlanScene *plan = engine->planScene();
        LumekPlanSpaceItem *item = plan ? plan->spaceItem(spaceId) : nullptr;
        LumekPlanSpaceEditHandle *handle =
            item ? item->pressVertex(index, markerPos, *engine->spaceTransformCache()) : nullptr;
        if (handle && callback)
            callback(handle);
    }));
}
