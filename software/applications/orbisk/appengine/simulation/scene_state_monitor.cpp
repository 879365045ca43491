/*
 * Keeps one shown state per scene id and signals the differences. The state machine's entered and
 * exited signals choose the source; a change of source first sets the scenes back to inactive,
 * then takes a snapshot of the spaces or follows the scene editor. Later playback reports count
 * just while a project simulation is the source. Writes to the table go through store, which
 * filters out repeats and ids beyond the table.
 */
#include "orbisk/appengine/simulation/scene_state_monitor.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractState>

// Without an engine or state machine nothing is connected, and the mode then changes just through
// direct calls of setMode.
SceneStateMonitor::SceneStateMonitor(LumekAppEngine *engine) : m_engine(engine), m_readSpace(&PlaybackAPI::spaceState)
{
    LumekStateMachine *modes = engine ? engine->stateMachine() : nullptr;
    if (!modes)
        return;
    if (QAbstractState *simulation = modes->state(QStringLiteral("ProjectSimulationActive"))) {
        connect(simulation, &QAbstractState::entered, this, [this] { setMode(ProjectSimulation); });
        connect(simulation, &QAbstractState::exited, this, [this] { setMode(NoSource); });
    }
    if (QAbstractState *editor = modes->state(QStringLiteral("SceneEditor"))) {
        connect(editor, &QAbstractState::entered, this, [this] { setMode(SceneEditing); });
        connect(editor, &QAbstractState::exited, this, [this] { setMode(NoSource); });
    }
}

SceneStateMonitor::~SceneStateMonitor() = default;

// Emits after the table is updated, so a listener that reads state() sees the new value. Ids from
// 150 up are dropped here, which lets callers pass them unchecked.
void SceneStateMonitor::store(uint32_t sceneId, uint8_t state)
{
    if (sceneId >= SCENE_COUNT || m_states[sceneId] == state)
        return;
    m_states[sceneId] = state;
    emit sceneStateChanged(sceneId, state);
}

void SceneStateMonitor::setMode(int mode)
{
    if (mode == m_mode)
        return;
    const int previous = m_mode;
    // Set before the states are cleared, so listeners called from store already see the new mode.
    m_mode = mode;
    SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr;
    // Must happen on leaving the editing mode; otherwise the editor could still mark scenes later,
    // and coming back would connect it a second time.
    if (previous == SceneEditing && editor)
        disconnect(editor, nullptr, this, nullptr);
    for (uint32_t scene = 0; scene < SCENE_COUNT; ++scene)
        store(scene, Inactive);
    if (mode == ProjectSimulation) {
        // An archive exception ends the scan, and the states stored up to then remain.
        try {
            for (Archive::ObjectIterator<Space> it(Archive::objects<Space>(0)); it.next();) {
                const SpaceState space = m_readSpace(it->objectId());
                // A space without a usable scene is skipped, for example one reporting -1 or 150.
                if (space.activeScene < 0 || space.activeScene >= SCENE_COUNT)
                    continue;
                // As the engine reports the changes: the space's own override
                // modifies its scene, a parent's overrides it.
                const uint8_t state = space.overriddenByParent ? Overridden : space.overridden ? Modified : Active;
                store(uint32_t(space.activeScene), state);
            }
        } catch (const Archive::archive_exception &) {
        }
    } else if (mode == SceneEditing && editor) {
        connect(editor, &SceneEditor::currentSceneChanged, this, &SceneStateMonitor::onEditedSceneChanged);
    }
}

// The others are cleared first, so two scenes are not shown active at once: going from 7 to 12
// signals 7 inactive, then 12 active. An id outside the table leaves them all inactive.
void SceneStateMonitor::onEditedSceneChanged(quint32 sceneId)
{
    for (uint32_t scene = 0; scene < SCENE_COUNT; ++scene)
        if (scene != sceneId)
            store(scene, Inactive);
    store(sceneId, Active);
}

void SceneStateMonitor::onSpaceStatesChanged(const std::vector<SceneStateChange> &changes)
{
    EngineLog::note(QStringLiteral("SceneStateMonitor::onSpaceStatesChanged %1").arg(changes.size()));
    if (m_mode != ProjectSimulation)
        return;
    for (const SceneStateChange &change : changes) {
        // A report posted before the engine took a deletion would show the
        // deleted scene as playing, and keep its item dark once undo brings
        // it back and it plays.
        if (change.scene >= SCENE_COUNT || !Archive::getObject<Scene>(change.scene, 0).isValid())
            continue;
        store(change.scene, change.state);
    }
}

// Runs in any mode, so an id that is used again later does not start with the deleted scene's
// state.
void SceneStateMonitor::onScenesChanged(const ArrayChanges<Scene> &changes)
{
    for (const Archive::ObjectPtr<Scene> &scene : changes.removed)
        store(scene->objectId(), Inactive);
}
