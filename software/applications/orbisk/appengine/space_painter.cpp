/*
 * Draws new spaces on the plan, as a rectangle or as a freeform outline, and turns the finished
 * shape into a command. The state machine decides the mode: its states call setState,
 * onStateChanged puts the preview items on the plan or takes them off, and pointerMoved acts
 * according to the mode. While a shape is being drawn, a private undo stack lies on top of the
 * engine's, so undo takes back single vertices. createSpace removes that stack before it pushes
 * the real command. The methods change mode by posting events, not by setting the state
 * themselves.
 */
#include "orbisk/appengine/space_painter.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/plan/space_outline.h"

#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/generic_command.h"
#include "tarnix_widgets/dpi.h"

#include <QAbstractState>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

// Handed out in turn by nextColourAfter, starting over after the last one.
const quint32 SpacePainter::palette[SpacePainter::PaletteSize] = {0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF70BE44,
                                                                  0xFF03A45E, 0xFF00ACAC, 0xFF0465B2, 0xFF21409A,
                                                                  0xFF592F93, 0xFFA3218E};

namespace {

QPen dottedPen(const QColor &colour, Qt::PenStyle style)
{
    QPen pen(QBrush(colour), dpiScaled(2), style, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width on screen at any zoom.
    pen.setCosmetic(true);
    return pen;
}

// Falls back to red when the application runs with another style or the style has no valid colour
// for this role.
QColor negativeColour()
{
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style())) {
        const QColor colour = style->palette().colour(LumekStyle::Negative);
        if (colour.isValid())
            return colour;
    }
    return QColor(Qt::red);
}

// Line items have no brush; this overload lets the one paint template serve them as well.
QBrush fillOf(const QGraphicsLineItem &) { return Qt::NoBrush; }
QBrush fillOf(const QAbstractGraphicsShapeItem &item) { return item.brush(); }

// qFuzzyCompare is relative and fails next to zero: 0 and 1e-13 count as different. Shifted by 1
// they compare as equal.
bool fuzzyEqual(const QPointF &a, const QPointF &b)
{
    return qFuzzyCompare(a.x() + 1.0, b.x() + 1.0) && qFuzzyCompare(a.y() + 1.0, b.y() + 1.0);
}

} // namespace

// The pens are copies of the palette's colours at this moment, so this has to run again after a
// theme change; applyTheme does that.
template <class Base> void DashedLineGraphicsItem<Base>::updatePens()
{
    const QPalette colours = QApplication::palette();
    m_halo = dottedPen(colours.color(QPalette::Base), Qt::SolidLine);
    m_normal = dottedPen(colours.color(QPalette::Text), Qt::DotLine);
    m_invalidPen = dottedPen(negativeColour(), Qt::DotLine);
    Base::update();
}

template <> void DashedLineGraphicsItem<QGraphicsLineItem>::drawShape(QPainter *painter)
{
    painter->drawLine(line());
}

template <> void DashedLineGraphicsItem<QGraphicsPathItem>::drawShape(QPainter *painter)
{
    painter->drawPath(path());
}

template <> void DashedLineGraphicsItem<QGraphicsRectItem>::drawShape(QPainter *painter)
{
    painter->drawRect(rect());
}

template <class Base>
void DashedLineGraphicsItem<Base>::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Drawn here rather than through the base's pen, so that painting never
    // changes the item and schedules another paint.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The first pass draws the solid halo and the fill, the second the dotted line on top. The
    // second has no brush, or a translucent fill would be laid on twice: an alpha of 64 would
    // cover about 44 percent instead of 25.
    painter->setPen(m_halo);
    painter->setBrush(fillOf(*this));
    drawShape(painter);
    painter->setPen(m_invalid ? m_invalidPen : m_normal);
    painter->setBrush(Qt::NoBrush);
    drawShape(painter);
    painter->restore();
}

// The template bodies are in this file, so the three variants are instantiated here, after the
// drawShape specialisations they use.
template class DashedLineGraphicsItem<QGraphicsLineItem>;
template class DashedLineGraphicsItem<QGraphicsPathItem>;
template class DashedLineGraphicsItem<QGraphicsRectItem>;

// Touching with an end point is no crossing, so a segment may start or end on the polygon. The
// segment (0,0)-(10,0) crosses the edge (5,-5)-(5,5), but not (10,-5)-(10,5), which it meets at
// its own end. A polygon with fewer than two points is never crossed.
bool segmentsCrossPolygon(const std::vector<QLineF> &segments, const QPolygonF &polygon)
{
    for (const QLineF &segment : segments) {
        for (int i = 0; i + 1 < polygon.size(); ++i) {
            QPointF crossing;
            // Parallel lines have no intersection point for QLineF, so a segment running along an
            // edge does not count as crossing it.
            if (segment.intersects(QLineF(polygon[i], polygon[i + 1]), &crossing) != QLineF::BoundedIntersection)
                continue;
            if (!fuzzyEqual(crossing, segment.p1()) && !fuzzyEqual(crossing, segment.p2()))
                return true;
        }
    }
    return false;
}

SpacePainter::SpacePainter(LumekAppEngine *engine) : m_engine(engine)
{
    m_rectItem.setBrush(QColor(0, 0, 0, 64));
    m_pathItem.setBrush(Qt::NoBrush);
    for (QGraphicsItem *preview : {static_cast<QGraphicsItem *>(&m_rectItem),
                                   static_cast<QGraphicsItem *>(&m_pathItem), static_cast<QGraphicsItem *>(&m_lineItem)})
        preview->setZValue(8);
    // The handles lie one level above the previews, so the shape being drawn does not cover them.
    for (QGraphicsEllipseItem *handle : {&m_firstHandle, &m_endHandle}) {
        styleEditHandle(handle);
        handle->setZValue(9);
    }
    m_firstHandle.setVisible(false);
    updatePens();
    // Set before the states are connected, so that no change of mode is missed.
    m_stateObserver = [this](State older, State newer) { onStateChanged(older, newer); };
    if (LumekStateMachine *machine = engine ? engine->stateMachine() : nullptr) {
        // Ties one machine state to two modes, one for entering and one for leaving. The two
        // drawing states fall back to Idle when left; the first one goes to Inactive and also
        // clears the selected spaces on entry.
        auto follow = [this](QAbstractState *state, State entered, State exited, bool clearSpaces) {
            connect(state, &QAbstractState::entered, this, [this, entered, clearSpaces] {
                if (clearSpaces && m_engine->selectionManager())
                    m_engine->selectionManager()->clearSelection(Space::ARRAY_ID);
                setState(entered);
            });
            connect(state, &QAbstractState::exited, this, [this, exited] { setState(exited); });
        };
        follow(machine->spacePainter(), Idle, Inactive, true);
        follow(machine->rectangleSpacePainter(), Rectangle, Idle, false);
        follow(machine->freeformSpacePainter(), Freeform, Idle, false);
    }
}

SpacePainter::~SpacePainter()
{
    // The undo manager may still hold a pointer to m_undoStack, which is destroyed with this
    // object, so it is popped first.
    unnest();
    for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(&m_rectItem), static_cast<QGraphicsItem *>(&m_pathItem),
                                static_cast<QGraphicsItem *>(&m_lineItem),
                                static_cast<QGraphicsItem *>(&m_firstHandle),
                                static_cast<QGraphicsItem *>(&m_endHandle)})
        takeOffPlan(item);
}

void SpacePainter::resetColourIndex()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("SpacePainter::resetColourIndex"));
    m_colourIndex = 0;
}

void SpacePainter::applyTheme()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("SpacePainter::applyTheme"));
    updatePens();
}

void SpacePainter::updatePens()
{
    m_rectItem.updatePens();
    m_pathItem.updatePens();
    m_lineItem.updatePens();
}

// The machine takes over the event; without a machine it is deleted here, or it would leak.
void SpacePainter::post(QEvent *event)
{
    if (LumekStateMachine *machine = m_engine->stateMachine())
        machine->postEvent(event);
    else
        delete event;
}

QPointF SpacePainter::snap(const QPointF &point) const
{
    const EnginePlanScene *plan = m_engine->planScene();
    return plan ? plan->snapToGrid(point) : point;
}

bool SpacePainter::insidePlan(const QPointF &point) const
{
    const EnginePlanScene *plan = m_engine->planScene();
    return plan && plan->sceneRect().contains(point);
}

void SpacePainter::addToPlan(QGraphicsItem *item)
{
    EnginePlanScene *plan = m_engine->planScene();
    // An item can be in one scene at a time, so it leaves an earlier one first.
    if (plan && item->scene() != plan) {
        takeOffPlan(item);
        plan->addItem(item);
    }
}

void SpacePainter::takeOffPlan(QGraphicsItem *item)
{
    if (QGraphicsScene *plan = item->scene())
        plan->removeItem(item);
}

// The flag keeps pushes and pops paired: createSpace already unnests, and the later change of
// state then calls unnest again without effect.
void SpacePainter::nest()
{
    if (m_nested)
        return;
    m_engine->undoManager()->pushStack(&m_undoStack);
    m_nested = true;
}

void SpacePainter::unnest()
{
    if (!m_nested)
        return;
    if (LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr)
        undo->popStack();
    m_nested = false;
}

void SpacePainter::setState(State state)
{
    if (state == m_state)
        return;
    const State older = m_state;
    // Stored before the observer runs, so code called from it sees the new mode. Setting the same
    // mode again does nothing.
    m_state = state;
    if (m_stateObserver)
        m_stateObserver(older, state);
}

void SpacePainter::onStateChanged(State older, State newer)
{
    if (older == Inactive)
        addToPlan(&m_firstHandle);
    if (newer == Inactive) {
        takeOffPlan(&m_firstHandle);
        m_firstHandle.setVisible(false);
    }
    if (newer == Rectangle) {
        addToPlan(&m_rectItem);
        addToPlan(&m_endHandle);
        nest();
    } else if (older == Rectangle) {
        // The private stack is taken off the manager before it is emptied; its commands have no
        // meaning once the drawing is over.
        unnest();
        m_undoStack.clear();
        // The cursor handle carries on where the drawing stopped, so it does not jump back to the
        // starting point.
        const QPointF at = snap(m_endHandle.pos());
        m_firstHandle.setPos(at);
        m_firstHandle.setVisible(insidePlan(at));
        takeOffPlan(&m_rectItem);
        takeOffPlan(&m_endHandle);
    }
    if (newer == Freeform) {
        addToPlan(&m_pathItem);
        addToPlan(&m_lineItem);
        addToPlan(&m_endHandle);
        nest();
    } else if (older == Freeform) {
        unnest();
        m_undoStack.clear();
        // The rubber line is hidden when the pointer has left the plan; there is then no pointer
        // position to show a handle at.
        if (m_lineItem.isVisible()) {
            const QPointF at = snap(m_endHandle.pos());
            m_firstHandle.setPos(at);
            m_firstHandle.setVisible(insidePlan(at));
        } else {
            m_firstHandle.setVisible(false);
        }
        takeOffPlan(&m_pathItem);
        takeOffPlan(&m_lineItem);
        takeOffPlan(&m_endHandle);
        // startFreeformSpace appends to the outline, so it has to be empty before the next drawing
        // begins.
        m_outline.clear();
        m_pathItem.setPath(QPainterPath());
    }
}

void SpacePainter::pointerMoved(QGraphicsSceneMouseEvent *event)
{
    switch (m_state) {
    case Idle:
        updateCursorHandle(event->scenePos());
        break;
    case Rectangle:
        updateRectangle(event);
        break;
    case Freeform:
        updateRubberLine(event->scenePos(), viewScale(event));
        break;
    default:
        break;
    }
}

void SpacePainter::pointerLeft(bool inside)
{
    if (inside)
        return;
    if (m_state == Freeform) {
        // The handle returns to the last fixed vertex. The next updateRubberLine shows the line
        // again.
        m_endHandle.setPos(m_rubberLine.p1());
        m_lineItem.setVisible(false);
    } else if (m_state == Idle) {
        m_firstHandle.setVisible(false);
    }
}

void SpacePainter::updateCursorHandle(const QPointF &point)
{
    const QPointF at = snap(point);
    m_firstHandle.setPos(at);
    m_firstHandle.setVisible(insidePlan(at));
}

void SpacePainter::takeParent()
{
    const LumekSelectionManager *selection = m_engine->selectionManager();
    m_parentSpaceId = selection ? selection->activeSpace() : 0xFFFFFFFFu;
    // In plan coordinates, like the points being drawn, so the two can be compared directly.
    m_parentOutline = m_engine->spaceTransformCache()->planPolygon(qint32(m_parentSpaceId));
    // The crossing test adds no closing edge; an outline stored open gets it here.
    if (m_parentOutline.size() > 2 && !m_parentOutline.isClosed())
        m_parentOutline.append(m_parentOutline.first());
}

void SpacePainter::startRectangleSpace(QGraphicsSceneMouseEvent *event)
{
    // Starts where the button went down, not where the pointer is now, as it may have moved in
    // between.
    m_firstHandle.setPos(snap(event->buttonDownScenePos(Qt::LeftButton)));
    m_firstHandle.setVisible(true);
    updateRectangle(event);
    takeParent();
    // updateRectangle ran before takeParent and tested against the earlier outline, so the result
    // is computed again with the new parent.
    m_rectItem.setInvalid(rectangleCrossesParent());
    post(new ActivateRectangleSpacePainterEvent);
}

void SpacePainter::updateRectangle(QGraphicsSceneMouseEvent *event)
{
    m_endHandle.setPos(snap(event->scenePos()));
    // Normalised, so dragging up or to the left works too: a press at (50,40) and a pointer at
    // (20,10) give a rectangle at (20,10), 30 wide and 30 high.
    m_rect = QRectF(m_firstHandle.pos(), m_endHandle.pos()).normalized();
    m_rectItem.setRect(m_rect);
    m_rectItem.setInvalid(rectangleCrossesParent());
}

void SpacePainter::showPath(const QPolygonF &outline)
{
    QPainterPath path;
    path.addPolygon(outline);
    m_pathItem.setPath(path);
}

// The first point is itself a command on the private stack. Undoing it posts the reset event,
// which ends the drawing instead of leaving an empty outline behind.
void SpacePainter::startFreeformSpace(QGraphicsSceneMouseEvent *event)
{
    m_undoStack.clear();
    takeParent();
    const QPointF p = snap(event->buttonDownScenePos(Qt::LeftButton));
    const double scale = viewScale(event);
    m_undoStack.push(makeGenericCommand(
        [this, p, scale] {
            m_rubberLine = QLineF(p, p);
            m_lineItem.setLine(m_rubberLine);
            m_firstHandle.setPos(p);
            m_firstHandle.setVisible(true);
            m_endHandle.setPos(p);
            m_outline.append(p);
            showPath(m_outline);
            updateRubberLine(p, scale);
            post(new ActivateFreeformSpacePainterEvent);
        },
        [this] { post(new ResetSpacePainterEvent); }, tr("Start Freeform Space")));
}

void SpacePainter::updateRubberLine(const QPointF &point, double scale)
{
    QPointF end = snap(point);
    // From three vertices on, the end jumps to the first vertex when the pointer is near it. The
    // radius shrinks as the scale grows: 6 plan units at scale 1, 3 at scale 2. The raw point is
    // measured, not the snapped one, and a scale of 0 skips the test and its division.
    if (m_outline.size() > 2 && scale != 0 && QLineF(point, m_firstHandle.pos()).length() <= 6 / scale)
        end = m_firstHandle.pos();
    m_endHandle.setPos(end);
    m_rubberLine.setP2(end);
    m_lineItem.setLine(m_rubberLine);
    m_lineItem.setVisible(true);
    m_lineItem.setInvalid(rubberCrossesOutline() || rubberCrossesParent() ||
                          (end == m_firstHandle.pos() && m_outline.size() > 2 && !closesIntoValidOutline()));
}

// Needs at least one vertex. closesIntoValidOutline tests for an empty outline before calling it.
QPolygonF SpacePainter::closedOutline() const
{
    QPolygonF closed = m_outline;
    closed.append(closed.first());
    return closed;
}

// The closing edge gets the same checks as every other edge, and an outline
// with no area is no space.
bool SpacePainter::closesIntoValidOutline() const
{
    return !m_outline.isEmpty() && !rubberCrossesParent() && isValidPolygon(closedOutline());
}

void SpacePainter::addVertex(QGraphicsSceneMouseEvent *event)
{
    if (m_state == Rectangle) {
        // A click without a drag, or with no width or no height, gives an empty rectangle; it ends
        // the drawing without a space.
        if (m_rect.isEmpty() || rectangleCrossesParent()) {
            reset();
        } else {
            createSpace(QPolygonF(QVector<QPointF>{m_rect.topLeft(), m_rect.topRight(), m_rect.bottomRight(),
                                                   m_rect.bottomLeft(), m_rect.topLeft()}));
        }
        updateCursorHandle(event->scenePos());
        return;
    }
    if (m_state != Freeform)
        return;
    const QPointF p1 = m_rubberLine.p1();
    const QPointF p2 = m_rubberLine.p2();
    // A second click on the same grid point would add an edge of no length.
    if (fuzzyEqual(p1, p2))
        return;
    // Reaching the first vertex means closing. If the outline is too short or not valid, the click
    // is ignored and the drawing goes on.
    if (p2 == m_firstHandle.pos()) {
        if (m_outline.size() >= 3 && closesIntoValidOutline())
            createSpace(closedOutline());
        return;
    }
    if (rubberCrossesOutline() || rubberCrossesParent())
        return;
    // Undo restores this copy and starts the rubber line at its last vertex again. With A and B
    // fixed, adding C moves the start to C; undoing moves it back to B, while the end stays put.
    const QPolygonF before = m_outline;
    m_undoStack.push(makeGenericCommand(
        [this, p2] {
            m_outline.append(p2);
            showPath(m_outline);
            m_rubberLine.setP1(p2);
        },
        [this, before] {
            m_outline = before;
            showPath(m_outline);
            if (!m_outline.isEmpty())
                m_rubberLine.setP1(m_outline.last());
            m_lineItem.setLine(m_rubberLine);
            m_lineItem.setInvalid(rubberCrossesOutline());
        },
        tr("Add Vertex To Space")));
}

void SpacePainter::createSpace(const QPolygonF &polygon)
{
    // Unnested first, so the command lands on the engine's own stack and outlives the drawing.
    unnest();
    m_undoStack.clear();
    const QPointF topLeft = polygon.boundingRect().topLeft();
    const QPointF position = m_engine->spaceTransformCache()->mapToSpace(topLeft, qint32(m_parentSpaceId));
    // The position holds the place, the outline only the shape: a rectangle from (20,10) to
    // (50,40) is stored with corners from (0,0) to (30,30), and its position is (20,10) mapped
    // into the parent.
    const QPolygonF outline = polygon.translated(-topLeft);
    if (m_engine->undoManager()->push(
            std::make_unique<CreateSpaceCommand>(m_parentSpaceId, position, outline, m_engine)))
        post(new ActivateSpaceEditorEvent);
    // Comes last because it forgets the parent that the command above needs. It runs whether or
    // not the push succeeded.
    reset();
}

void SpacePainter::reset()
{
    m_parentSpaceId = 0xFFFFFFFFu;
    m_parentOutline.clear();
    post(new ResetSpacePainterEvent);
}

// Skips the parent's colour, so a space stands out from the one around it. With the index at 3 and
// a parent that has entry 3, entry 4 is returned and the index moves on to 5. The loop is bounded
// by the palette size.
quint32 SpacePainter::nextColourAfter(quint32 parentColour)
{
    quint32 chosen = palette[m_colourIndex % PaletteSize];
    for (int tried = 0; tried < PaletteSize; ++tried) {
        chosen = palette[m_colourIndex % PaletteSize];
        m_colourIndex = (m_colourIndex + 1) % PaletteSize;
        if (chosen != parentColour)
            break;
    }
    return chosen;
}

quint32 SpacePainter::nextColour(Archive::ObjectId parentSpaceId)
{
    // The palette has no entry equal to 0, so without a parent the next colour is taken as it
    // comes.
    quint32 parentColour = 0;
    if (parentSpaceId != 0xFFFFFFFFu) {
        if (const auto parent = Archive::getObject<Space>(parentSpaceId, 0))
            parentColour = parent->colour;
    }
    return nextColourAfter(parentColour);
}

// The outline is open here and the rubber line starts at its last vertex; as shared end points do
// not count, that contact is no crossing.
bool SpacePainter::rubberCrossesOutline() const
{
    return segmentsCrossPolygon({m_rubberLine}, m_outline);
}

// Without a parent outline nothing is crossed, so the line may go anywhere.
bool SpacePainter::rubberCrossesParent() const
{
    return segmentsCrossPolygon({m_rubberLine}, m_parentOutline);
}

// Works on m_rect, which has to be up to date. A corner that merely touches the parent's outline
// is accepted.
bool SpacePainter::rectangleCrossesParent() const
{
    const std::vector<QLineF> edges{QLineF(m_rect.topLeft(), m_rect.topRight()),
                                    QLineF(m_rect.topRight(), m_rect.bottomRight()),
                                    QLineF(m_rect.bottomRight(), m_rect.bottomLeft()),
                                    QLineF(m_rect.bottomLeft(), m_rect.topLeft())};
    return segmentsCrossPolygon(edges, m_parentOutline);
}
