#include "shell_test_support.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/appengine/simulation/scene_state_monitor.h"

#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "model_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Space 0 plays scene 4 under its own override, space 1 scene 9 plainly,
// space 2 scene 11 under its own override and its parent's.
SpaceState readSpace(uint32_t space)
{
    SpaceState s;
    if (space == 0) {
        s.activeScene = 4;
        s.overridden = true;
    } else if (space == 1) {
        s.activeScene = 9;
    } else if (space == 2) {
        s.activeScene = 11;
        s.overridden = true;
        s.overriddenByParent = true;
    }
    return s;
}

class SceneStates : public ModelFixture::Database
{
protected:
    uint32_t previousDb = 0;
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        previousDb = Archive::currentDatabaseId();
        Archive::setCurrentDatabase(db);
        for (int i = 0; i < 3; ++i)
            add(Space::ARRAY_ID, new Space);
    }
    void TearDown() override
    {
        Archive::setCurrentDatabase(previousDb);
        ModelFixture::Database::TearDown();
    }
};

// Every state change as "scene=state".
struct StateLog
{
    QStringList lines;
    explicit StateLog(SceneStateMonitor &monitor)
    {
        QObject::connect(&monitor, &SceneStateMonitor::sceneStateChanged,
                         [this](quint32 scene, quint8 state) { lines << QStringLiteral("%1=%2").arg(scene).arg(state); });
    }
    int count() const { return int(lines.size()); }
    void clear() { lines.clear(); }
};
QStringList signals_(const StateLog &log)
{
    return log.lines;
}

} // namespace

TEST_F(SceneStates, SimulationSourceReadsSpacesAndFollowsTheEngine)
{
    SceneStateMonitor monitor(nullptr);
    monitor.setSpaceStateReader(&readSpace);
    StateLog spy(monitor);

    monitor.onSpaceStatesChanged({{0, 7, 1}});
    EXPECT_EQ(spy.count(), 0) << "ignored outside a project simulation";

    monitor.setMode(SceneStateMonitor::ProjectSimulation);
    // The engine's own reports: 2 for a space's own override, 3 for a parent's.
    EXPECT_EQ(signals_(spy), QStringList({"4=2", "9=1", "11=3"}));
    spy.clear();
    // Scene 150 and above are outside the table; a repeated state is no
    // change; a scene that the project does not hold (deleted before the
    // report came) is not shown.
    const Archive::ObjectId seven = add(Scene::ARRAY_ID, new Scene, 7);
    add(Scene::ARRAY_ID, new Scene, 9);
    monitor.onSpaceStatesChanged({{0, 7, 1}, {1, 9, 1}, {2, 150, 1}, {2, 255, 2}, {2, 8, 1}});
    EXPECT_EQ(signals_(spy), QStringList({"7=1"}));
    EXPECT_EQ(monitor.state(8), 0);
    spy.clear();

    // Deleting a scene that is active signals it inactive.
    Archive::ObjectPtr<Scene> removed = Archive::getObject<Scene>(seven, db);
    Archive::ArrayChangeSignal none;
    ArrayChanges<Scene> changes(none);
    changes.removed.push_back(removed);
    monitor.onScenesChanged(changes);
    EXPECT_EQ(signals_(spy), QStringList({"7=0"}));
    spy.clear();

    monitor.setMode(SceneStateMonitor::NoSource);
    EXPECT_EQ(signals_(spy), QStringList({"4=0", "9=0", "11=0"})) << "only the scenes that were not inactive";
}

TEST_F(SceneStates, EditedSceneIsTheOnlyActiveOne)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine engine(&app, app.flavour());
    for (Archive::ObjectId id : {5u, 7u, 9u}) {
        auto *scene = new Scene;
        scene->type = Scene::Dynamic;
        add(Scene::ARRAY_ID, scene, id);
    }
    SceneStateMonitor monitor(&engine);
    StateLog spy(monitor);
    monitor.setMode(SceneStateMonitor::SceneEditing);
    engine.sceneEditor()->editScene(5);
    engine.sceneEditor()->editScene(7);
    EXPECT_EQ(signals_(spy), QStringList({"5=1", "5=0", "7=1"}));
    spy.clear();
    monitor.onSpaceStatesChanged({{0, 3, 1}});
    EXPECT_EQ(spy.count(), 0) << "engine events change nothing while editing";

    // Leaving the editor disconnects it.
    monitor.setMode(SceneStateMonitor::NoSource);
    engine.sceneEditor()->editScene(9);
    EXPECT_EQ(monitor.state(9), 0);
    EXPECT_EQ(monitor.state(7), 0);
}
