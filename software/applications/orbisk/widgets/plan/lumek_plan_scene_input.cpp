// What the plan does with presses, moves, releases, keys and drags: each goes
// to the tool of the current interaction or to the selection controller.

#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "orbisk/widgets/plan/fixture_sampler_renderer.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/space_editor.h"
#include "orbisk/appengine/space_painter.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/item_painter.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAbstractState>
#include <QApplication>
#include <QGuiApplication>
#include <QStyleOptionGraphicsItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <utility>

namespace {

const char *const fixtureTypeFormat = "application/x-com-tirnelcontrols-orbisk-fixturetype";
const char *const instanceSelectionFormat = "application/x-com-tirnelcontrols-orbisk-fixtureinstanceselection";
const char *const sceneTypeFormat = "application/x-com-tirnelcontrols-orbisk-scenetype";
const char *const stationTypeFormat = "application/x-com-tirnelcontrols-orbisk-stationtype";

// The format a drag must carry at the interaction; none elsewhere.
const char *dragFormat(int interaction)
{
    switch (interaction) {
    case LumekPlanScene::PaintFixture:
        return fixtureTypeFormat;
    case LumekPlanScene::DragFixtures:
        return instanceSelectionFormat;
    case LumekPlanScene::PaintScene:
        return sceneTypeFormat;
    case LumekPlanScene::PaintStation:
        return stationTypeFormat;
    default:
        return nullptr;
    }
}

bool repaintsWholeViewport(int interaction)
{
    return interaction == LumekPlanScene::DragFixtures || interaction == LumekPlanScene::MoveScene ||
           interaction == LumekPlanScene::MoveStation;
}

LumekPlanSpaceEditHandle *handleOf(QGraphicsItem *item)
{
    for (QGraphicsItem *parent = item ? item->parentItem() : nullptr; parent; parent = parent->parentItem()) {
        if (parent->type() != LumekPlanSpaceItem::Type)
            continue;
        for (const auto &handle : static_cast<LumekPlanSpaceItem *>(parent)->handles()) {
            if (handle->graphicsItem() == item)
                return handle.get();
        }
        return nullptr;
    }
    return nullptr;
}

} // namespace

double viewScale(const QGraphicsSceneMouseEvent *event)
{
    if (auto *view = event->widget() ? qobject_cast<QGraphicsView *>(event->widget()->parentWidget()) : nullptr)
        return view->viewportTransform().m11();
    return 1.0;
}

void LumekPlanScene::postToMachine(QEvent *event, bool flush)
{
    if (!m_services.stateMachine) {
        delete event;
        return;
    }
    m_services.stateMachine->postEvent(event, QStateMachine::NormalPriority);
    if (flush)
        flushQueuedCalls(m_services.stateMachine);
}

bool LumekPlanScene::stateActive(const char *name) const
{
    const QAbstractState *state =
        m_services.stateMachine ? m_services.stateMachine->findChild<QAbstractState *>(QString::fromLatin1(name))
                                : nullptr;
    return state && state->active();
}

bool LumekPlanScene::sceneOpen() const
{
    const SceneEditor *editor = m_services.selection.sceneEditor;
    return editor && editor->currentScene() != 0xFFFFFFFFu && editor->currentSceneType() != Scene::None;
}

void LumekPlanScene::forgetRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    if (!m_selection)
        return;
    m_selection->dropPending();
    m_selection->objectRemoved(arrayId, objectId);
}

bool LumekPlanScene::cancelInteraction()
{
    switch (interaction()) {
    case SpaceDragPending:
    case DragSpace:
        if (m_services.spaceEditor)
            m_services.spaceEditor->abandonDrag();
        break;
    case DragEditHandle:
    case InsertVertexHover:
        if (m_editHandle && m_editHandle->isDragging())
            m_editHandle->cancel();
        m_editHandle = nullptr;
        break;
    case SceneMovePending:
    case MoveScene:
        if (m_services.scenePainter)
            m_services.scenePainter->clear();
        if (m_pressedSceneItem)
            m_pressedSceneItem->setGhost(false);
        m_pressedSceneItem = nullptr;
        break;
    case StationMovePending:
    case MoveStation:
        if (m_services.stationPainter)
            m_services.stationPainter->clear();
        if (m_pressedStationItem)
            m_pressedStationItem->setGhost(false);
        m_pressedStationItem = nullptr;
        break;
    default:
        // Nothing to cancel; an item pressed without an interaction may be
        // on its way out.
        m_editHandle = nullptr;
        m_pressedSceneItem = nullptr;
        m_pressedStationItem = nullptr;
        return false;
    }
    setInteraction(0);
    updateCursor();
    return true;
}

void LumekPlanScene::postCompleteArrayPainting()
{
    postToMachine(new CompleteArrayPaintingEvent, false);
}

bool LumekPlanScene::draggedFromPress(const QGraphicsSceneMouseEvent *event) const
{
    return (event->screenPos() - m_pressScreenPos).manhattanLength() >= QApplication::startDragDistance();
}

// --- Mouse

void LumekPlanScene::interactionPress(QGraphicsSceneMouseEvent *event, int clickCount)
{
    m_rightPressEndedPainter = false;
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->scenePos();
        m_pressScreenPos = event->screenPos();
        // A press that commits an array returns to the single painter before
        // its own release comes: that release must not place a fixture.
        m_pressedToPlace = interaction() == PaintFixture;
        leftPress(event, clickCount);
    } else if (event->button() == Qt::RightButton) {
        m_rightPressEndedPainter = stateActive("Painter");
        postToMachine(new ExitPainterEvent, true);
    }
}

void LumekPlanScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // The press has already left the painter, so the menu would open on
    // whatever lay under it; that click meant "stop painting" only.
    const bool endedPainter = m_rightPressEndedPainter;
    m_rightPressEndedPainter = false;
    if (endedPainter && event->reason() == QGraphicsSceneContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    PlanScene::contextMenuEvent(event);
}

void LumekPlanScene::leftPress(QGraphicsSceneMouseEvent *event, int clicks)
{
    const int id = interaction();
    if (!sceneRect().contains(event->scenePos()) && id != PaintFixtureArray && id != EditFixtureSampler)
        return;
    if (clicks == 2) {
        QGraphicsItem *item = itemAt(event, Spaces | Fixtures | Scenes | Stations);
        switch (item ? item->type() : 0) {
        case LumekPlanSpaceItem::Type:
            fitInView(item);
            return;
        case LumekPlanSceneItem::Type:
            if (SceneEditor *editor = m_services.selection.sceneEditor)
                editor->editScene(static_cast<LumekPlanSceneItem *>(item)->sceneId());
            return;
        case LumekPlanFixtureItem::Type:
            if (LumekPlanSpaceItem *space = spaceItem(static_cast<LumekPlanFixtureItem *>(item)->spaceId()))
                fitInView(space);
            return;
        case LumekPlanStationItem::Type:
            if (m_services.openStation)
                m_services.openStation(static_cast<LumekPlanStationItem *>(item)->stationId());
            return;
        default:
            break;
        }
    }
    switch (id) {
    case 0:
        selectPress(event);
        break;
    case PaintFixtureArray:
        if (m_arrayTool)
            m_arrayTool->mousePress(event);
        event->accept();
        break;
    case EndArrayPainting:
        postCompleteArrayPainting();
        event->accept();
        break;
    case PaintScene:
        if (m_services.scenePainter)
            m_services.scenePainter->placeAt(event->scenePos());
        event->accept();
        break;
    case SpacePaintReady:
        if (m_selection)
            m_selection->selectSpaceAt(event->scenePos());
        setInteraction(SpacePaintPressed);
        event->accept();
        break;
    case PaintStation:
        if (m_services.stationPainter)
            m_services.stationPainter->placeAt(event->scenePos());
        event->accept();
        break;
    case InsertVertexHover:
        if (SpaceEditor *editor = m_services.spaceEditor) {
            editor->updateVertexMarker(event->scenePos(), selectedSpaceItems(), ::viewScale(event));
            editor->addSpaceVertex([this](LumekPlanSpaceEditHandle *handle) {
                m_editHandle = handle;
                setInteraction(DragEditHandle);
                updateCursor();
            });
        }
        event->accept();
        break;
    case EditFixtureSampler:
        if (FixtureSamplerRenderer *renderer = m_services.sampler())
            renderer->mousePress(event);
        event->accept();
        break;
    default:
        event->accept();
        break;
    }
}

std::vector<LumekPlanSpaceItem *> LumekPlanScene::selectedSpaceItems() const
{
    const LumekSelectionManager *selection = m_services.selection.selection;
    return selection ? spaceItems(selection->selection(45)) : std::vector<LumekPlanSpaceItem *>();
}

bool LumekPlanScene::selectedSpacesShareParent() const
{
    const LumekSelectionManager *selection = m_services.selection.selection;
    if (!selection)
        return false;
    const bitvector &ids = selection->selection(45);
    bool first = true;
    quint32 parent = 0;
    for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        const auto space = Archive::getObject<Space>(Archive::ObjectId(id), m_services.dbId);
        if (!space)
            return false;
        if (!first && space->location.spaceId != parent)
            return false;
        parent = space->location.spaceId;
        first = false;
    }
    return !first;
}

void LumekPlanScene::flushMachine()
{
    if (m_services.stateMachine)
        flushQueuedCalls(m_services.stateMachine);
}

void LumekPlanScene::selectPress(QGraphicsSceneMouseEvent *event)
{
    if (!m_selection)
        return;
    QGraphicsItem *item = m_selection->press(event);
    LumekSelectionManager *selection = m_services.selection.selection;
    switch (item ? item->type() : 0) {
    case LumekPlanSpaceItem::Type:
        if (static_cast<LumekPlanSpaceItem *>(item)->isMovable()) {
            event->accept();
            setInteraction(SpaceDragPending);
        }
        break;
    case LumekPlanSceneItem::Type:
        m_pressedSceneItem = static_cast<LumekPlanSceneItem *>(item);
        if (selection->isSelected(48, m_pressedSceneItem->sceneId()) && selection->selection(48).count() == 1)
            setInteraction(SceneMovePending);
        break;
    case LumekPlanFixtureItem::Type:
        if (!sceneOpen() && !stateActive("EditFixtureOrder") &&
            selection->isSelected(4, static_cast<LumekPlanFixtureItem *>(item)->instanceId())) {
            m_pressedFixtureOrigin = item->mapToScene(QPointF());
            setInteraction(FixtureDragPending);
        }
        break;
    case LumekPlanStationItem::Type:
        if (!sceneOpen()) {
            m_pressedStationItem = static_cast<LumekPlanStationItem *>(item);
            if (selection->isSelected(50, m_pressedStationItem->stationId()) && selection->selection(50).count() == 1)
                setInteraction(StationMovePending);
        }
        break;
    case LumekPlanSpaceEditHandle::Type:
        if (LumekPlanSpaceEditHandle *handle = handleOf(item)) {
            m_editHandle = handle;
            if (m_services.transforms)
                handle->press(event->scenePos(), *m_services.transforms, false);
            setInteraction(DragEditHandle);
        }
        break;
    default:
        break;
    }
}

Archive::ObjectId LumekPlanScene::firstSelected(uint32_t arrayId) const
{
    const LumekSelectionManager *selection = m_services.selection.selection;
    if (!selection)
        return 0xFFFFFFFFu;
    const bitvector &ids = selection->selection(arrayId);
    const auto first = ids.find_first();
    return first == bitvector::npos ? 0xFFFFFFFFu : Archive::ObjectId(first);
}

void LumekPlanScene::startSceneMove(const QPointF &pressPos, bool moving)
{
    if (m_services.scenePainter)
        m_services.scenePainter->beginMove(firstSelected(Scene::ARRAY_ID), pressPos);
    setInteraction(MoveScene);
    if (interaction() == MoveScene)
        m_moveCursor = moving ? Qt::DragMoveCursor : Qt::DragCopyCursor;
    updateCursor();
}

void LumekPlanScene::startStationMove(const QPointF &pressPos, bool moving)
{
    if (m_services.stationPainter)
        m_services.stationPainter->beginMove(firstSelected(50), pressPos);
    setInteraction(MoveStation);
    if (interaction() == MoveStation)
        m_moveCursor = moving ? Qt::DragMoveCursor : Qt::DragCopyCursor;
    updateCursor();
}

void LumekPlanScene::interactionMove(QGraphicsSceneMouseEvent *event)
{
    switch (interaction()) {
    case PaintFixture:
        paintFixtureMove(event);
        break;
    case FixtureDragPending:
        if ((event->buttons() & Qt::LeftButton) && draggedFromPress(event)) {
            LumekSelectionManager *selection = m_services.selection.selection;
            if (selection && selection->selection(4).any() && fixturePainter()) {
                setInteraction(DragFixtures);
                // Blocks until the drop; its drag events arrive at DragFixtures.
                fixturePainter()->startCanvasDrag(m_pressedFixtureOrigin, this);
            }
            setInteraction(0);
        }
        break;
    case PaintFixtureArray:
        if (m_arrayTool)
            m_arrayTool->mouseMove(event);
        break;
    case EndArrayPainting:
        if (fixturePainter())
            fixturePainter()->moveTo(event->scenePos(), event->modifiers());
        break;
    case PaintScene:
    case MoveScene:
        if (m_services.scenePainter)
            m_services.scenePainter->hover(event->scenePos());
        break;
    case PaintStation:
    case MoveStation:
        if (m_services.stationPainter)
            m_services.stationPainter->hover(event->scenePos());
        break;
    case DragEditHandle:
        if (m_editHandle && m_services.transforms)
            m_editHandle->move(event->scenePos(), *m_services.transforms, ::viewScale(event));
        updateCursor();
        break;
    case SpacePaintReady:
    case PaintSpace:
        if (m_services.spacePainter)
            m_services.spacePainter->pointerMoved(event);
        break;
    case SpacePaintPressed:
        if ((event->buttons() & Qt::LeftButton) && draggedFromPress(event) && m_services.spacePainter) {
            m_services.spacePainter->startRectangleSpace(event);
            flushMachine();
        }
        break;
    case SpaceDragPending:
        if ((event->buttons() & Qt::LeftButton) && draggedFromPress(event) && m_services.spaceEditor &&
            selectedSpacesShareParent()) {
            m_services.spaceEditor->beginDrag(m_services.selection.selection->selection(45), m_pressPos);
            if (m_services.spaceEditor->isDragging())
                setInteraction(DragSpace);
        }
        break;
    case DragSpace:
        if (m_services.spaceEditor)
            m_services.spaceEditor->dragMove(event->scenePos());
        updateCursor();
        break;
    case SceneMovePending:
    case StationMovePending:
        if ((event->buttons() & Qt::LeftButton) && draggedFromPress(event)) {
            const bool moving = !(event->modifiers() & Qt::ControlModifier);
            const bool scene = interaction() == SceneMovePending;
            if (LumekPlanItem *pressed = scene ? static_cast<LumekPlanItem *>(m_pressedSceneItem)
                                               : static_cast<LumekPlanItem *>(m_pressedStationItem))
                pressed->setGhost(moving);
            if (scene)
                startSceneMove(m_pressPos, moving);
            else
                startStationMove(m_pressPos, moving);
        }
        break;
    case 0:
    case InsertVertexHover:
        hover(event);
        offerVertex(event);
        break;
    case EditFixtureSampler:
        if (FixtureSamplerRenderer *renderer = m_services.sampler()) {
            renderer->mouseMove(event);
            setCursor(renderer->cursor());
        }
        break;
    default:
        break;
    }
}

void LumekPlanScene::offerVertex(QGraphicsSceneMouseEvent *event)
{
    SpaceEditor *editor = m_services.spaceEditor;
    if (!editor)
        return;
    // A handle under the mouse keeps its own drag; the edge it sits on
    // offers no vertex there.
    const bool onEdge =
        !m_editHandle && editor->updateVertexMarker(event->scenePos(), selectedSpaceItems(), ::viewScale(event));
    if (!onEdge)
        editor->clearVertexMarker();
    if (onEdge && interaction() != InsertVertexHover)
        setInteraction(InsertVertexHover);
    else if (!onEdge && interaction() == InsertVertexHover)
        setInteraction(0);
}

void LumekPlanScene::paintFixtureMove(QGraphicsSceneMouseEvent *event)
{
    FixturePainter *painter = fixturePainter();
    if (!painter)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        painter->moveTo(event->scenePos(), event->modifiers());
        updateCursor();
        return;
    }
    const std::optional<QPointF> at = painter->position();
    LumekSelectionManager *selection = m_services.selection.selection;
    if (draggedFromPress(event) && at && selection && m_arrayTool) {
        const Archive::ObjectId space = spaceAt(*at);
        if (space != Archive::INVALID_OBJECT) {
            selection->setActiveSpace(space);
            const Archive::ObjectId active = selection->activeSpace();
            selection->clearSelection(2);
            postToMachine(new ActivateFixtureArrayPainterEvent, true);
            m_arrayTool->startAt(qint32(active));
            return;
        }
    }
    updateCursor();
}

void LumekPlanScene::hover(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem *item = itemAt(event, Spaces | Fixtures | Scenes | Stations);
    if (ItemUnderMouse *tracker = m_services.itemUnderMouse) {
        switch (item ? item->type() : 0) {
        case LumekPlanSpaceItem::Type:
            tracker->setSpace(static_cast<LumekPlanSpaceItem *>(item)->spaceId());
            break;
        case LumekPlanSceneItem::Type:
            tracker->setScene(static_cast<LumekPlanSceneItem *>(item)->sceneId());
            break;
        case LumekPlanFixtureItem::Type:
            tracker->setFixture(static_cast<LumekPlanFixtureItem *>(item)->fixtureId());
            break;
        case LumekPlanStationItem::Type:
            tracker->setStation(static_cast<LumekPlanStationItem *>(item)->stationId());
            break;
        default:
            tracker->clear();
            break;
        }
    }
    m_editHandle = handleOf(itemAt(event, EditHandles));
    updateCursor();
}

void LumekPlanScene::interactionRelease(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_selection)
        m_selection->commitPending();
    auto showPressed = [this] {
        if (m_pressedSceneItem)
            m_pressedSceneItem->setGhost(false);
        if (m_pressedStationItem)
            m_pressedStationItem->setGhost(false);
        m_pressedSceneItem = nullptr;
        m_pressedStationItem = nullptr;
    };
    switch (interaction()) {
    case PaintFixture:
        if (fixturePainter() && m_pressedToPlace)
            fixturePainter()->place();
        m_pressedToPlace = false;
        return;
    case PaintFixtureArray:
        if (m_arrayTool)
            m_arrayTool->mouseRelease(event);
        return;
    case EndArrayPainting:
        postCompleteArrayPainting();
        return;
    case SpacePaintPressed:
        if (m_services.spacePainter) {
            m_services.spacePainter->startFreeformSpace(event);
            flushMachine();
        }
        return;
    case PaintSpace:
        if (m_services.spacePainter) {
            m_services.spacePainter->addVertex(event);
            flushMachine();
        }
        return;
    case DragSpace:
        if (m_services.spaceEditor)
            m_services.spaceEditor->finishDrag(event->scenePos());
        break;
    case DragEditHandle:
        if (m_editHandle && m_services.transforms)
            m_editHandle->release(event->scenePos(), *m_services.transforms, ::viewScale(event));
        m_editHandle = nullptr;
        break;
    case SceneMovePending:
    case StationMovePending:
        showPressed();
        break;
    case MoveScene:
        if (m_services.scenePainter)
            m_services.scenePainter->drop(event->scenePos(), event->modifiers());
        showPressed();
        break;
    case MoveStation:
        if (m_services.stationPainter)
            m_services.stationPainter->drop(event->scenePos(), event->modifiers());
        showPressed();
        break;
    case FixtureDragPending:
    case SpaceDragPending:
        break;
    case EditFixtureSampler:
        // The editor's state ends the interaction, not the button.
        if (FixtureSamplerRenderer *renderer = m_services.sampler()) {
            renderer->mouseRelease(event);
            setCursor(renderer->cursor());
        }
        return;
    default:
        m_pressedSceneItem = nullptr;
        m_pressedStationItem = nullptr;
        return;
    }
    setInteraction(0);
}

void LumekPlanScene::interactionChanged(int oldId, int newId)
{
    if (m_selection) {
        if (newId == 2) {
            m_selection->dropPending();
        } else {
            if (oldId == 2)
                m_selection->rubberBand()->endContext();
            if (newId == PaintFixture || newId == DragFixtures || newId == PaintStation || newId == DragSpace ||
                newId == MoveScene || newId == MoveStation)
                m_selection->dropPending();
        }
    }
    if (repaintsWholeViewport(oldId) != repaintsWholeViewport(newId)) {
        const auto mode =
            repaintsWholeViewport(newId) ? QGraphicsView::FullViewportUpdate : QGraphicsView::MinimalViewportUpdate;
        for (QGraphicsView *view : views())
            view->setViewportUpdateMode(mode);
    }
    updateCursor();
}

void LumekPlanScene::updateCursor()
{
    switch (interaction()) {
    case PaintFixture:
        if (fixturePainter() && fixturePainter()->dropAction() == 0)
            setCursor(QCursor(Qt::ForbiddenCursor));
        else
            unsetCursor();
        return;
    case MoveScene:
    case MoveStation:
        setCursor(QCursor(m_moveCursor));
        return;
    case DragSpace:
        setCursor(QCursor(m_services.spaceEditor && m_services.spaceEditor->isDragValid() ? Qt::DragMoveCursor
                                                                                         : Qt::ForbiddenCursor));
        return;
    default:
        break;
    }
    if (m_editHandle) {
        if (m_editHandle->isDragging() && !m_editHandle->isDragValid())
            setCursor(QCursor(Qt::ForbiddenCursor));
        else
            setCursor(m_editHandle->cursor());
        return;
    }
    unsetCursor();
}

void LumekPlanScene::rubberBandSelect(const QPointF &first, const QPointF &second, Qt::KeyboardModifiers modifiers,
                                      int stage)
{
    if (m_selection)
        m_selection->rubberBand()->select(first, second, modifiers, stage);
}

// --- Keys

bool LumekPlanScene::event(QEvent *event)
{
    // The built-in rubber band ends on Escape's shortcut check, before the
    // key press itself arrives.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        m_escapeEndsBuiltIn = interaction() > 0 && interaction() < PaintFixture;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Always taken, so that focus never leaves the plan by Tab.
            if (interaction() == 0 && m_selection) {
                if (key == Qt::Key_Tab)
                    m_selection->selectNext();
                else
                    m_selection->selectPrevious();
            }
            event->accept();
            return true;
        }
    }
    if (event->type() == GraphicsSceneEnterEvent::eventType()) {
        const QPointF at = static_cast<GraphicsSceneEnterEvent *>(event)->scenePos();
        if (interaction() == PaintFixture && fixturePainter())
            fixturePainter()->moveTo(at, QGuiApplication::keyboardModifiers());
        if ((interaction() == PaintScene || interaction() == MoveScene) && m_services.scenePainter)
            m_services.scenePainter->hover(at);
        if ((interaction() == PaintStation || interaction() == MoveStation) && m_services.stationPainter)
            m_services.stationPainter->hover(at);
        updateCursor();
    }
    if (event->type() == GraphicsSceneLeaveEvent::eventType()) {
        if (interaction() == PaintFixtureArray && m_arrayTool)
            m_arrayTool->endInitialDrag();
        if (fixturePainter())
            fixturePainter()->setGhostsVisible(false);
        if (m_services.scenePainter)
            m_services.scenePainter->setGhostVisible(false);
        if (m_services.stationPainter)
            m_services.stationPainter->setGhostVisible(false);
        if (m_services.spacePainter)
            m_services.spacePainter->pointerLeft(false);
        if (m_services.spaceEditor)
            m_services.spaceEditor->clearVertexMarker();
        if (m_services.itemUnderMouse)
            m_services.itemUnderMouse->clear();
    }
    return PlanScene::event(event);
}

void LumekPlanScene::applyModifiers(Qt::KeyboardModifiers modifiers)
{
    const int id = interaction();
    if (id < SceneMovePending || id > MoveStation)
        return;
    const bool copy = modifiers & Qt::ControlModifier;
    if (id == SceneMovePending || id == MoveScene) {
        if (m_pressedSceneItem)
            m_pressedSceneItem->setGhost(!copy);
    } else if (m_pressedStationItem) {
        m_pressedStationItem->setGhost(!copy);
    }
    if (id == MoveScene || id == MoveStation) {
        m_moveCursor = copy ? Qt::DragCopyCursor : Qt::DragMoveCursor;
        updateCursor();
    }
}

void LumekPlanScene::keyPressEvent(QKeyEvent *event)
{
    applyModifiers(event->modifiers());
    if (event->key() == Qt::Key_Escape) {
        // A drag under way is the innermost thing Escape ends; passed on,
        // the key would end the mode behind it too (a running simulation).
        const int before = interaction();
        const bool builtIn = std::exchange(m_escapeEndsBuiltIn, false) || (before > 0 && before < PaintFixture);
        // Only a press under way counts; a vertex merely offered under the
        // mouse is no gesture to abandon.
        const bool cancelled = cancelInteraction() && before != InsertVertexHover;
        PlanScene::keyPressEvent(event);
        if (cancelled || builtIn)
            event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_selection &&
        m_services.selection.selection->selection(4).any()) {
        if (m_services.removeFromCanvas)
            m_services.removeFromCanvas();
        event->accept();
        return;
    }
    PlanScene::keyPressEvent(event);
}

void LumekPlanScene::keyReleaseEvent(QKeyEvent *event)
{
    applyModifiers(event->modifiers());
    PlanScene::keyReleaseEvent(event);
}

// --- Nudging

double LumekPlanScene::nudgeStep(Qt::KeyboardModifiers modifiers) const
{
    if (gridStyle() != 0 && !(modifiers & snapModifier))
        return double(gridSpacing());
    switch (m_services.lengthUnit ? m_services.lengthUnit() : 0) {
    case 1:
        return 1.0;
    case 4:
    case 5:
        return 25.4;
    default:
        return 10.0;
    }
}

bool LumekPlanScene::nudgeSelection(const QPointF &offset)
{
    LumekSelectionManager *selection = m_services.selection.selection;
    if (!selection || !stateActive("Select") || !m_services.pushOffset)
        return false;
    for (Archive::ArrayId arrayId : {4u, 48u, 50u}) {
        if (selection->selection(arrayId).any()) {
            m_services.pushOffset(arrayId, selection->selection(arrayId), offset);
            return true;
        }
    }
    return false;
}

// --- Drag and drop

void LumekPlanScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(false);
    const char *format = dragFormat(interaction());
    if (format && event->mimeData() && event->mimeData()->hasFormat(QString::fromLatin1(format)))
        event->accept();
}

void LumekPlanScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(false);
    if (interaction() == PaintFixture || interaction() == DragFixtures) {
        const char *wanted = dragFormat(interaction());
        FixturePainter *fixtures = fixturePainter();
        if (!fixtures || !event->mimeData() || !event->mimeData()->hasFormat(QString::fromLatin1(wanted)))
            return;
        fixtures->moveTo(event->scenePos(), event->modifiers());
        const int action = fixtures->dropAction();
        if (action != 0) {
            event->setDropAction(action == 1 ? Qt::CopyAction : Qt::MoveAction);
            event->accept();
        }
        updateCursor();
        return;
    }
    ItemPainter *painter = interaction() == PaintScene     ? m_services.scenePainter
                           : interaction() == PaintStation ? m_services.stationPainter
                                                           : nullptr;
    const char *format = dragFormat(interaction());
    if (!painter || !format || !event->mimeData() || !event->mimeData()->hasFormat(QString::fromLatin1(format)))
        return;
    painter->hover(event->scenePos());
    if (painter->hasSpace())
        event->accept();
}

void LumekPlanScene::dragLeaveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(false);
    if (fixturePainter())
        fixturePainter()->setGhostsVisible(false);
    if (m_services.scenePainter)
        m_services.scenePainter->setGhostVisible(false);
    if (m_services.stationPainter)
        m_services.stationPainter->setGhostVisible(false);
}

void LumekPlanScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(false);
    if (interaction() == PaintFixture || interaction() == DragFixtures) {
        const char *wanted = dragFormat(interaction());
        FixturePainter *fixtures = fixturePainter();
        if (!fixtures || !event->mimeData() || !event->mimeData()->hasFormat(QString::fromLatin1(wanted)))
            return;
        const int action = fixtures->dropAction();
        fixtures->place();
        if (action != 0)
            event->setDropAction(action == 1 ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
        return;
    }
    ItemPainter *painter = interaction() == PaintScene     ? m_services.scenePainter
                           : interaction() == PaintStation ? m_services.stationPainter
                                                           : nullptr;
    const char *format = dragFormat(interaction());
    if (!painter || !format || !event->mimeData() || !event->mimeData()->hasFormat(QString::fromLatin1(format)))
        return;
    painter->placeAt(event->scenePos());
    event->accept();
}

// --- Drawing

void LumekPlanScene::drawForeground(QPainter *painter, const QRectF &exposed)
{
    PlanScene::drawForeground(painter, exposed);
    // Over the items: the grid dims everything around it, spaces included.
    if (interaction() == EditFixtureSampler) {
        if (FixtureSamplerRenderer *renderer = m_services.sampler())
            renderer->paint(painter, exposed);
    }
    if (!m_arrayTool || (interaction() != PaintFixture && interaction() != PaintFixtureArray))
        return;
    m_arrayTool->setLevelOfDetail(QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()));
    if (interaction() == PaintFixtureArray)
        m_arrayTool->drawForeground(painter, palette());
}

void LumekPlanScene::drawOverlay(QPainter *painter, const QRectF &)
{
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(QPen(gridColour(), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(sceneRect());
    painter->setPen(pen);
    painter->setBrush(brush);
}
