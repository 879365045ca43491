/*
 * Connects the plan scene, its feedback and its space transforms to the engine. servicesOf packs
 * what the scene needs into a set of pointers and callbacks, so that the plan classes reach the
 * engine's members without knowing the engine. The wrapper methods write a note to the engine log
 * and then hand the call to the class they wrap. The scene's constructor also subscribes to the
 * engine's members, and its destructor takes the tools' items out before Qt deletes what is left.
 */
#include "orbisk/appengine/engine_plan_members.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/simulation/scene_state_monitor.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/appengine/space_editor.h"
#include "orbisk/appengine/space_painter.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/fixture_geometry_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include <QAbstractState>
#include <QAction>

#include <algorithm>
#include <memory>

#include "lx_objects/background_element.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/layout.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

namespace {

// The check comes first so that no strings are built when nobody is logging.
void note(const char *member, const char *operation)
{
    if (EngineLog::active())
        EngineLog::note(QString::fromLatin1(member) + QStringLiteral("::") + QString::fromLatin1(operation));
}

// Runs while the scene's base class is still waiting to be constructed, so it may use the engine
// but nothing of the scene. Plain pointers are fixed with the value the engine returns now; the
// callbacks look their member up at each call and cope with one that is missing or has been
// replaced. The engine is captured by pointer and must outlive the services.
LumekPlanServices servicesOf(LumekAppEngine *engine)
{
    LumekPlanServices services;
    services.transforms = engine->spaceTransformCache();
    services.feedback = engine->planFeedback();
    // Both ids have to match: an object id identifies something only together with its array.
    services.isUnderMouse = [engine](uint32_t arrayId, uint32_t objectId) {
        const ItemUnderMouse *tracker = engine->itemUnderMouse();
        return tracker && tracker->arrayId() == arrayId && tracker->objectId() == objectId;
    };
    services.isSelected = [engine](uint32_t arrayId, uint32_t objectId) {
        const LumekSelectionManager *selection = engine->selectionManager();
        return selection && selection->isSelected(arrayId, objectId);
    };
    services.selectAlone = [engine](uint32_t arrayId, uint32_t objectId) {
        LumekSelectionManager *selection = engine->selectionManager();
        if (!selection)
            return;
        const SelectionManager::SelectionFlags alone = 5;
        // An object of any other array leaves the selection untouched.
        if (arrayId == FixtureInstance::ARRAY_ID)
            selection->selectFixtureInstance(objectId, alone);
        else if (arrayId == Scene::ARRAY_ID)
            selection->selectScene(objectId, alone);
        else if (arrayId == Station::ARRAY_ID)
            selection->selectStation(objectId, alone);
        else if (arrayId == Space::ARRAY_ID)
            selection->selectSpace(objectId, alone);
    };
    services.execContextMenu = [engine](uint32_t arrayId, uint32_t objectId, const QPoint &screenPos) {
        if (arrayId == FixtureInstance::ARRAY_ID) {
            // The menu wants the fixture as well as the instance that was clicked, so the instance
            // is read first; if it no longer exists, no menu opens. The false asks for the full
            // form of the menu.
            const Archive::ObjectPtr<FixtureInstance> instance = Archive::getObject<FixtureInstance>(objectId, 0);
            if (instance.isValid())
                engine->execFixtureContextMenu(screenPos, false, instance->fixture, objectId);
        } else if (arrayId == Scene::ARRAY_ID) {
            engine->execSceneContextMenu(screenPos, objectId);
        } else if (arrayId == Space::ARRAY_ID) {
            engine->execSpaceContextMenu(screenPos);
        } else if (arrayId == Station::ARRAY_ID) {
            engine->execStationContextMenu(screenPos);
        }
    };
    // Every fixture item asks while the plan is built: the machine's own
    // member, not a search of its tree by name.
    auto active = [engine](auto member) {
        // The argument is a pointer to one of the machine's accessors, so one lambda serves all
        // the state questions below. A wrong accessor fails to compile, whereas a wrong name would
        // not.
        const LumekStateMachine *machine = engine->stateMachine();
        const QAbstractState *state = machine ? (machine->*member)() : nullptr;
        return state && state->active();
    };
    services.spaceEditActive = [active] { return active(&LumekStateMachine::spaceEditActive); };
    services.simulationActive = [active] { return active(&LumekStateMachine::projectSimulationActive); };
    services.stateMachine = engine->stateMachine();
    // These pointers are copied, not looked up again: a member that is null here stays null in
    // these services, so the engine needs its tools ready before it creates the scene.
    services.selection.selection = engine->selectionManager();
    services.selection.contexts = engine->contextManager();
    services.selection.sceneEditor = engine->sceneEditor();
    services.selection.fixtureOrderEditor = engine->fixtureOrderEditor();
    services.selection.fixtureOrderActive = [active] { return active(&LumekStateMachine::editFixtureOrder); };
    services.itemUnderMouse = engine->itemUnderMouse();
    services.scenePainter = engine->scenePainter();
    services.stationPainter = engine->stationPainter();
    services.spacePainter = engine->spacePainter();
    services.spaceEditor = engine->spaceEditor();
    // The editor owns the choice of renderer, so it is asked again at each call; without an editor
    // there is none.
    services.samplerRenderer = [engine]() -> FixtureSamplerRenderer * {
        return engine->fixtureSamplerEditor() ? engine->fixtureSamplerEditor()->renderer() : nullptr;
    };
    services.lengthUnit = [engine] {
        // The local shared pointer keeps the strategy alive during the call, even if the engine
        // swaps it meanwhile. Without a strategy the unit is 0.
        const std::shared_ptr<LumekLengthStrategy> strategy = engine->sharedLengthStrategy();
        return strategy ? strategy->unit() : 0;
    };
    // All moved objects go into a single command, so one undo step brings the whole group back.
    // Spaces are not handled here; their geometry goes through pushSpaceShape.
    services.pushOffset = [engine](uint32_t arrayId, const bitvector &ids, const QPointF &offset) {
        LumekUndoManager *undo = engine->undoManager();
        if (!undo)
            return;
        if (arrayId == Scene::ARRAY_ID)
            undo->push(std::make_unique<OffsetScenePositionCommand>(ids, offset));
        else if (arrayId == FixtureInstance::ARRAY_ID)
            undo->push(std::make_unique<OffsetFixtureInstancePositionCommand>(ids, offset));
        else if (arrayId == Station::ARRAY_ID)
            undo->push(std::make_unique<OffsetStationPositionCommand>(ids, offset));
    };
    services.removeFromCanvas = [engine] {
        // Triggers the model's action instead of repeating its work, so the plan and the action's
        // other users behave alike. An action that has been explicitly disabled does nothing.
        if (QAction *remove = engine->fixturePropertyModel() ? engine->fixturePropertyModel()->action(15) : nullptr)
            remove->trigger();
    };
    services.openStation = [engine](Archive::ObjectId station) {
        if (StationSimulationManager *panels = engine->stationSimulationManager())
            panels->openStation(station);
    };
    services.stationImage = [engine](quint8 deviceType) -> QSvgRenderer * {
        StationSvgRenderers *images = engine->stationSvgRenderers();
        return images ? images->rendererFor(deviceType) : nullptr;
    };
    services.fixturePainter = engine->fixturePainter();
    services.makeArrayTool = [engine](LumekPlanScene *scene) {
        // Filled when a tool is requested, not when the services are made, so each new tool gets
        // the members as they are then. The caller owns the returned tool.
        ArrayToolServices tool;
        tool.engine = engine;
        tool.model = engine->arrayCreationToolPropertyModel();
        tool.undo = engine->undoManager();
        tool.stateMachine = engine->stateMachine();
        tool.state = [engine](const char *name) { return engine->stateMachine()->state(QString::fromLatin1(name)); };
        tool.fixturePainter = [engine] { return engine->fixturePainter(); };
        tool.lengthStrategy = engine->lengthStrategy();
        tool.spaceColour = [](qint32 spaceId) -> quint32 {
            // Read from the archive at each call, so a changed colour is picked up; a space that
            // does not exist gives 0.
            const auto space = Archive::getObject<Space>(Archive::ObjectId(spaceId), 0);
            return space ? space->colour : 0;
        };
        return std::make_unique<ArrayCreationTool>(tool, scene);
    };
    // Shapes and positions travel in one command so that undo restores them together. The result
    // is false when there is no undo manager or when it refuses the command.
    services.pushSpaceShape = [engine](const std::map<Archive::ObjectId, QPolygonF> &shapes,
                                       const std::map<Archive::ObjectId, QPointF> &positions, const QString &text) {
        LumekUndoManager *undo = engine->undoManager();
        return undo && undo->push(std::make_unique<SetSpaceShapeCommand>(text, shapes, positions));
    };
    return services;
}

} // namespace

void EngineSpaceTransformCache::applyChanges(const ArrayChanges<Space> &changes)
{
    note("SpaceTransformCache", "applyChanges");
    invalidate(changes);
}

void EngineSpaceTransformCache::clear()
{
    note("SpaceTransformCache", "clear");
    // The qualified name is required: a plain clear() would call this method again without end.
    SpaceTransformCache::clear();
}

void EnginePlanFeedback::loadProject()
{
    note("PlanFeedback", "loadProject");
    start();
}

void EnginePlanFeedback::clear()
{
    note("PlanFeedback", "clear");
    stop();
}

// Reduces the signal to the ids of the changed objects; what kind of change each one was is not
// passed on.
void EnginePlanFeedback::onArrayChanged(const Archive::ArrayChangeSignal &signal)
{
    note("PlanFeedback", "onArrayChanged");
    // The call is noted even when it carries no change list and so has no effect.
    if (!signal.changes)
        return;
    std::vector<uint32_t> ids;
    ids.reserve(signal.changes->size());
    for (const Archive::ArrayObjectChange &change : *signal.changes)
        ids.push_back(change.objectId);
    // Sorting does not remove repeats: changes to 7, 3 and 7 are passed on as 3, 7, 7.
    std::sort(ids.begin(), ids.end());
    onFixtureElementsChanged(ids);
}

// The base class receives its services first, then the links to the members are made. Each link is
// made once, so a member missing now stays unconnected for the life of this scene. The scene is
// the context of the lambda connections, which therefore end with it.
EnginePlanScene::EnginePlanScene(LumekAppEngine *engine) : LumekPlanScene(servicesOf(engine)), m_engine(engine)
{
    // The painters are asked at each test, so the answer follows whatever ghost item they hold at
    // that time.
    setGhostTest([engine](const QGraphicsItem *item) {
        return (engine->scenePainter() && item == engine->scenePainter()->ghostItem()) ||
               (engine->stationPainter() && item == engine->stationPainter()->ghostItem());
    });
    setVisibilityMasks(engine->planItemVisibilityMasks());
    if (EnginePlanFeedback *feedback = engine->planFeedback())
        connect(feedback, &Gui::PlanFeedback::feedbackChanged, this, &LumekPlanScene::refreshFeedback);
    if (SceneStateMonitor *monitor = engine->sceneStateMonitor()) {
        // Scene items glow while their scene plays.
        connect(monitor, &SceneStateMonitor::sceneStateChanged, this,
                [this](quint32 sceneId, quint8 state) { setSceneStateOf(sceneId, state); });
    }
    if (SceneEditor *editor = engine->sceneEditor()) {
        // The editor plays the open scene: its fixtures show what it plays.
        connect(editor, &SceneEditor::currentSceneChanged, this, [this, editor](Archive::ObjectId sceneId) {
            // The scene gets the address of the editor's own set, not a copy, so the set must stay
            // in place while the scope is in use. Closing the open scene passes null, which drops
            // that address.
            setSceneScope(sceneId == Archive::INVALID_OBJECT ? nullptr : &editor->spaceFixtureSet());
            setEditedSceneKind(editor->currentSceneType());
        });
    }
    if (LumekStateMachine *machine = engine->stateMachine()) {
        // findChildren searches recursively, so nested states are included; states added to the
        // machine later are not.
        const QList<QAbstractState *> states = machine->findChildren<QAbstractState *>();
        connectStates(std::vector<QAbstractState *>(states.begin(), states.end()));
    }
}

// This body runs before the destructor of QGraphicsScene, which deletes every item still in the
// scene. The engine and its painters must still be alive, because they are asked for their items
// here.
EnginePlanScene::~EnginePlanScene()
{
    // The tools own their ghosts and handles: the scene must not delete them.
    std::vector<QGraphicsItem *> owned;
    if (ScenePainter *painter = m_engine->scenePainter())
        owned.push_back(painter->ghostItem());
    if (StationPainter *painter = m_engine->stationPainter())
        owned.push_back(painter->ghostItem());
    if (SpacePainter *painter = m_engine->spacePainter()) {
        // The casts give the differently typed items one common type, which the braced list needs.
        for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(painter->rectItem()),
                                    static_cast<QGraphicsItem *>(painter->pathItem()),
                                    static_cast<QGraphicsItem *>(painter->lineItem()),
                                    static_cast<QGraphicsItem *>(painter->firstHandle()),
                                    static_cast<QGraphicsItem *>(painter->endHandle())})
            owned.push_back(item);
    }
    if (SpaceEditor *editor = m_engine->spaceEditor())
        owned.push_back(editor->vertexMarker());
    for (QGraphicsItem *item : owned) {
        // An item that was never added, or that sits in another scene, is left alone. removeItem
        // passes ownership back, so the tool can delete its item later without a second deletion.
        if (item->scene() == this)
            removeItem(item);
    }
}

// The change's type selects the overload and with it the handler. All seven overloads write the
// same note, so the log shows that changes arrived and in what order, but not of which kind.
void EnginePlanScene::applyChanges(const ArrayChanges<BackgroundElement> &changes)
{
    note("LumekPlanScene", "applyChanges");
    onBackgroundElementsChanged(changes);
}

void EnginePlanScene::applyChanges(const ArrayChanges<Fixture> &changes)
{
    note("LumekPlanScene", "applyChanges");
    onFixturesChanged(changes);
}

void EnginePlanScene::applyChanges(const ArrayChanges<FixtureInstance> &changes)
{
    note("LumekPlanScene", "applyChanges");
    onFixtureInstancesChanged(changes);
}

void EnginePlanScene::applyChanges(const ArrayChanges<Layout> &changes)
{
    note("LumekPlanScene", "applyChanges");
    onLayoutsChanged(changes);
}

void EnginePlanScene::applyChanges(const ArrayChanges<Scene> &changes)
{
    note("LumekPlanScene", "applyChanges");
    onScenesChanged(changes);
}

void EnginePlanScene::applyChanges(const ArrayChanges<Space> &changes)
{
    note("LumekPlanScene", "applyChanges");
    onSpacesChanged(changes);
}

void EnginePlanScene::applyChanges(const ArrayChanges<Station> &changes)
{
    note("LumekPlanScene", "applyChanges");
    onStationsChanged(changes);
}

void EnginePlanScene::afterEdit()
{
    note("LumekPlanScene", "afterEdit");
    finishSpaceEdits();
}

// Builds the whole plan anew, in contrast to the applyChanges overloads, which pass on single sets
// of changes.
void EnginePlanScene::loadProject()
{
    note("LumekPlanScene", "loadProject");
    rebuild();
}

void EnginePlanScene::clear()
{
    note("LumekPlanScene", "clear");
    // Qualified for the same reason as in the transform cache: it must reach the base class, not
    // this method.
    LumekPlanScene::clear();
}

void EnginePlanScene::applyTheme()
{
    note("LumekPlanScene", "applyTheme");
    restyle();
}

void EnginePlanScene::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    note("LumekPlanScene", "onSelectionChanged");
    // The base class does the work; the qualification keeps the call from coming back here.
    LumekPlanScene::onSelectionChanged(deselected, selected);
}
