/*
 * Turns pointer work on the plan into undoable commands that create, copy or move scenes, with a
 * half-transparent ghost marker showing what is being placed. Two modes share that ghost:
 * painting, driven by the chosen scene type and announced to the state machine, and dragging an
 * existing scene, driven by the source ids that beginMove records. The ItemPainter base calls the
 * protected hooks, and these push the commands onto the undo manager. A hook does nothing when its
 * mode has no type or source set.
 */
#include "orbisk/appengine/scene_painter.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/shell/drag_payloads.h"
#include "orbisk/shell/timed_drag.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_objects/scene.h"
#include "lx_objects/space_hierarchy.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

#include <limits>

namespace {

// An unknown type, NoType included, gives an empty name, so the title is then built without one.
QString sceneTypeName(quint8 type)
{
    switch (type) {
    case 0:
        return QCoreApplication::translate("Scene::Type", "Static");
    case 1:
        return QCoreApplication::translate("Scene::Type", "Dynamic");
    case 2:
        return QCoreApplication::translate("Scene::Type", "Timeline");
    default:
        return QString();
    }
}

} // namespace

// The base class is constructed before m_ghost, so it gets the address of an item that does not
// exist yet and may store it but not use it. The engine's state machine must already exist, as it
// is asked for its painter state here.
ScenePainter::ScenePainter(LumekAppEngine *engine)
    : ItemPainter(engine, engine->stateMachine()->scenePainter(), &m_ghost), m_engine(engine),
      m_ghost(&m_ghostServices, nullptr)
{
    m_ghost.setOpacity(0.5);
    // The highest possible z value keeps the ghost above its sibling items.
    m_ghost.setZValue(std::numeric_limits<double>::max());
    m_ghost.setVisible(false);
    updateTitle();
    m_stateText.setTipText(tr("Click on the canvas to create a scene. Ctrl+click to create multiple scenes. "
                              "Press Escape to cancel."));
}

// A QGraphicsScene owns and deletes the items it holds, but the ghost is a member of this object.
// Taking it off the plan ends that ownership before the member is destroyed.
ScenePainter::~ScenePainter()
{
    if (QGraphicsScene *plan = m_ghost.scene())
        plan->removeItem(&m_ghost);
}

void ScenePainter::updateTitle()
{
    m_stateText.setTitleText(tr("Adding %1 scenes").arg(sceneTypeName(m_sceneType).toLower()));
}

void ScenePainter::retranslate()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("ScenePainter::retranslate"));
    updateTitle();
    m_stateText.setTipText(tr("Click on the canvas to create a scene. Ctrl+click to create multiple scenes. "
                              "Press Escape to cancel."));
}

// Safe to repeat: an item already on a plan is not added again, and NoType takes it off. Without a
// plan just the kind changes.
void ScenePainter::showGhost(quint8 type)
{
    m_ghost.setKind(type);
    QGraphicsScene *plan = m_engine->planScene();
    if (type == NoType) {
        if (m_ghost.scene())
            m_ghost.scene()->removeItem(&m_ghost);
    } else if (plan && !m_ghost.scene()) {
        plan->addItem(&m_ghost);
    }
}

// An unchanged type returns early, so ending twice posts one deactivation and emits one signal.
// For a real type the selection is cleared and the context switched at once, while the posted
// event, which the state machine then owns, is handled later from its queue.
void ScenePainter::setSceneType(quint8 type)
{
    if (type == m_sceneType)
        return;
    m_sceneType = type;
    showGhost(type);
    updateTitle();
    if (type == NoType) {
        m_engine->stateMachine()->postEvent(new DeactivateScenePainterEvent);
    } else {
        m_engine->selectionManager()->clearSelection(Scene::ARRAY_ID);
        m_engine->contextManager()->setContext(SceneContext);
        m_engine->stateMachine()->postEvent(new ActivateScenePainterEvent);
    }
    emit sceneTypeChanged(m_sceneType);
}

void ScenePainter::startDrag(quint8 type, QObject *source)
{
    if (type == NoType)
        return;
    setSceneType(type);
    // Painting before the drag's first pointer event, which may already be
    // over the plan.
    if (QStateMachine *machine = m_engine->stateMachine())
        flushQueuedCalls(machine);
    // A true result ends painting; after false the chosen type stays active. If painting has
    // already ended during the drag, the call changes nothing.
    if (execTimedDrag(new SceneTypeMimeData(type), Qt::CopyAction, source))
        setSceneType(NoType);
}

// Shows the ghost directly instead of going through setSceneType, so dragging a marker neither
// activates painting nor emits sceneTypeChanged. A scene that no longer exists resets the source
// ids again.
void ScenePainter::beginMove(Archive::ObjectId sceneId, const QPointF &scenePos)
{
    m_sourceSceneId = sceneId;
    const auto scene = Archive::getObject<Scene>(sceneId, 0);
    if (!scene) {
        clear();
        return;
    }
    m_sourceSpaceId = Archive::ObjectId(scene->location.spaceId);
    showGhost(scene->type);
    hover(scenePos);
}

// 0xFFFFFFFF is the mark for no source that placeCopy and moveTo test. The painting type is left
// as it is.
void ScenePainter::clear()
{
    m_sourceSceneId = 0xFFFFFFFFu;
    m_sourceSpaceId = 0xFFFFFFFFu;
    m_ghost.setKind(NoType);
    if (m_ghost.scene())
        m_ghost.scene()->removeItem(&m_ghost);
}

bool ScenePainter::isLocationAllowed()
{
    return isSpaceAncestor(m_sourceSpaceId, currentSpace(), 0);
}

void ScenePainter::spaceColourChanged(quint32 rgba)
{
    m_ghost.setSpaceColour(rgba);
}

void ScenePainter::place(const SpaceLocation &location, bool single)
{
    if (m_sceneType == NoType)
        return;
    m_engine->undoManager()->push(std::make_unique<CreateSceneCommand>(m_sceneType, location, single, m_engine));
}

// The pointer may be over another space than the source, and its location is then relative to that
// space. Mapping it back keeps the scene in its own space at the same spot.
SpaceLocation ScenePainter::inSourceSpace(const SpaceLocation &location) const
{
    if (quint32(location.spaceId) == m_sourceSpaceId)
        return location;
    return m_engine->spaceTransformCache()->mapLocation(location, qint32(m_sourceSpaceId));
}

void ScenePainter::placeCopy(const SpaceLocation &location)
{
    if (m_sourceSceneId == 0xFFFFFFFFu)
        return;
    m_engine->undoManager()->push(
        std::make_unique<CopySceneCommand>(m_sourceSceneId, inSourceSpace(location), m_engine));
}

void ScenePainter::moveTo(const SpaceLocation &location)
{
    if (m_sourceSceneId == 0xFFFFFFFFu)
        return;
    std::map<quint32, SpaceLocation> locations{{m_sourceSceneId, inSourceSpace(location)}};
    m_engine->undoManager()->push(std::make_unique<SetScenePositionCommand>(locations));
}

void ScenePainter::finishPainting()
{
    setSceneType(NoType);
}
