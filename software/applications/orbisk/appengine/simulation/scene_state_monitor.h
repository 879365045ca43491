#pragma once

// The state in which the desktop shows each scene: during a project
// simulation as the playback engine's spaces report it, while the scene
// editor is open the edited scene as active, otherwise all inactive.

#include "orbisk/appengine/array_changes.h"

#include "lx_engine/playback/space_state.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

class LumekAppEngine;
class Scene;

class SceneStateMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int SCENE_COUNT = 150;
    enum Mode
    {
        NoSource = 0,
        ProjectSimulation = 1,
        SceneEditing = 2
    };
    // Shown states: 0 inactive, 1 active, 2 modified, 3 overridden.
    enum State : uint8_t
    {
        Inactive = 0,
        Active = 1,
        Modified = 2,
        Overridden = 3
    };

    explicit SceneStateMonitor(LumekAppEngine *engine);
    ~SceneStateMonitor() override;

    int mode() const { return m_mode; }
    uint8_t state(uint32_t sceneId) const { return sceneId < SCENE_COUNT ? m_states[sceneId] : 0; }
    void setMode(int mode);
    void onSpaceStatesChanged(const std::vector<SceneStateChange> &changes);
    void onScenesChanged(const ArrayChanges<Scene> &changes);

    // Tests read the spaces' states from their own source.
    using SpaceStateReader = SpaceState (*)(uint32_t space);
    void setSpaceStateReader(SpaceStateReader reader) { m_readSpace = reader; }

signals:
    void sceneStateChanged(quint32 sceneId, quint8 state);

private:
    void store(uint32_t sceneId, uint8_t state);
    void onEditedSceneChanged(quint32 sceneId);

    LumekAppEngine *m_engine;
    int m_mode = NoSource;
    std::array<uint8_t, SCENE_COUNT> m_states{};
    SpaceStateReader m_readSpace;
};
