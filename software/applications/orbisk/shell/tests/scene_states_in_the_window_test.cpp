// The state each scene is shown in, read from the scene list and the plan
// and compared with what the playback engine reports for the spaces, as a
// designer plays, overrides and releases scenes, opens the scene editor on
// a playing scene, deletes and restores one, and stops and plays again.

#include "editing_while_simulated_fixture.h"

#include "orbisk/appengine/simulation/scene_state_monitor.h"
#include "orbisk/models/object_list_models.h"

#include "lx_engine/playback/playback_command.h"

namespace editing_while_simulated {

namespace {

class SceneStatesInTheWindow : public EditingWhileSimulated
{
protected:
    // What the engine's spaces give each scene: 1 playing, 2 under its
    // space's own override, 3 under a parent's.
    std::map<ObjectId, int> fromEngine() const
    {
        std::map<ObjectId, int> states;
        for (ObjectId space : {ObjectId(0), hall, foyer, wing, ObjectId(1), ObjectId(2)}) {
            if (space == Archive::INVALID_OBJECT)
                continue;
            const SpaceState s = PlaybackAPI::spaceState(space);
            if (s.activeScene >= 0 && s.activeScene < SceneStateMonitor::SCENE_COUNT)
                states[ObjectId(s.activeScene)] = s.overriddenByParent ? 3 : s.overridden ? 2 : 1;
        }
        return states;
    }
    // The states every view shows, "scene: monitor/list/plan" for each scene
    // that one of them shows in a state other than inactive.
    std::string shown() const
    {
        std::string text;
        for (ObjectId id = 0; id < SceneStateMonitor::SCENE_COUNT; ++id) {
            const int monitor = engine()->sceneStateMonitor()->state(id);
            const QModelIndex row = rowOf(id);
            const int list = row.isValid() ? row.data(SceneModel::StateRole).toInt() : -1;
            const LumekPlanSceneItem *item = engine()->planScene()->sceneItem(id);
            const int plan = item ? item->playState() : -1;
            if (monitor != 0 || list > 0 || plan > 0)
                text += " " + std::to_string(int(id)) + ":" + std::to_string(monitor) + "/" +
                        std::to_string(list) + "/" + std::to_string(plan);
        }
        return text;
    }
    std::string expected(const std::map<ObjectId, int> &states) const
    {
        std::string text;
        for (const auto &[id, state] : states) {
            const bool listed = rowOf(id).isValid();
            const bool drawn = engine()->planScene()->sceneItem(id) != nullptr;
            text += " " + std::to_string(int(id)) + ":" + std::to_string(state) + "/" +
                    std::to_string(listed ? state : -1) + "/" + std::to_string(drawn ? state : -1);
        }
        return text;
    }
    // The window as a person sees it, the plan's glows with it.
    void look(const char *name) const { keep((std::string(name) + ".png").c_str()); }

    ObjectId wing = Archive::INVALID_OBJECT;

    QModelIndex rowOf(ObjectId id) const
    {
        SceneModel *model = engine()->sceneModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // The lists' object id role.
            if (model->data(index, 257).toUInt() == id)
                return index;
        }
        return QModelIndex();
    }
    // Every view agrees with the engine's spaces.
    void expectAsTheEngine(const std::string &step)
    {
        std::string want;
        EXPECT_TRUE(within([&] {
            QCoreApplication::processEvents();
            want = expected(fromEngine());
            return shown() == want;
        })) << step
            << ": shown" << shown() << ", the engine gives" << want;
    }
    void expectShown(const std::map<ObjectId, int> &states, const std::string &step)
    {
        EXPECT_TRUE(within([&] {
            QCoreApplication::processEvents();
            return shown() == expected(states);
        })) << step
            << ": shown" << shown() << ", not" << expected(states);
    }
};

} // namespace

TEST_F(SceneStatesInTheWindow, PlayedOverriddenReleasedAndStopped)
{
    showTheWindow();
    const ObjectId projectOff = offSceneOf(0), hallOff = offSceneOf(hall), foyerOff = offSceneOf(foyer);
    play({hallScene, foyerScene});
    expectShown({{projectOff, 1}, {hallScene, 1}, {foyerScene, 1}}, "both playing");
    expectAsTheEngine("both playing");

    OverrideValues dim;
    dim.words[0] = 30;
    PlaybackAPI::setSpaceOverride(uint32_t(hall), dim);
    expectShown({{projectOff, 1}, {hallScene, 2}, {foyerScene, 1}}, "the hall overridden");
    expectAsTheEngine("the hall overridden");
    look("scene_states_hall_modified");

    // Released as the plan's menu does it: the space's Off scene started.
    PlaybackAPI::startScene(foyerOff, 0, PlaybackAPI::currentTime());
    expectShown({{projectOff, 1}, {hallScene, 2}, {foyerOff, 1}}, "the foyer's scene released");
    expectAsTheEngine("the foyer's scene released");

    stop();
    expectShown({}, "stopped");
    play({foyerScene});
    expectShown({{projectOff, 1}, {hallOff, 1}, {foyerScene, 1}}, "played again");
    expectAsTheEngine("played again");
}

TEST_F(SceneStatesInTheWindow, TheSceneEditorOpenedOnAPlayingScene)
{
    play({hallScene, foyerScene});
    expectAsTheEngine("both playing");
    SceneEditor *editor = engine()->sceneEditor();
    editor->editScene(foyerScene);
    flushQueuedCalls(engine()->stateMachine());
    ASSERT_EQ(editor->currentScene(), foyerScene);
    expectShown({{foyerScene, 1}}, "editing the foyer's scene");
    editor->editScene(hallScene);
    flushQueuedCalls(engine()->stateMachine());
    expectShown({{hallScene, 1}}, "editing the hall's scene");

    editor->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    if (simulating())
        expectAsTheEngine("the editor closed, the simulation on");
    else
        expectShown({}, "the editor closed");
}

TEST_F(SceneStatesInTheWindow, APlayingSceneDeletedAndRestored)
{
    play({hallScene, foyerScene});
    expectAsTheEngine("both playing");
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bitsOf({foyerScene}), engine())));
    EXPECT_EQ(engine()->sceneStateMonitor()->state(foyerScene), 0);
    expectAsTheEngine("the foyer's scene deleted");
    undo();
    PlaybackAPI::startScene(foyerScene, 0, PlaybackAPI::currentTime());
    expectAsTheEngine("the deletion undone and the scene played");
    redo();
    EXPECT_EQ(engine()->sceneStateMonitor()->state(foyerScene), 0);
    expectAsTheEngine("deleted again");
    undo();
}

// A wing drawn around the playing hall: its scene overrides the hall's, its
// Off scene releases the hall to its own Off; the wing taken away again by
// undo leaves the hall's scene plainly playing.
TEST_F(SceneStatesInTheWindow, AWingAroundThePlayingHall)
{
    showTheWindow();
    const ObjectId projectOff = offSceneOf(0), hallOff = offSceneOf(hall);
    play({hallScene, foyerScene});
    expectShown({{projectOff, 1}, {hallScene, 1}, {foyerScene, 1}}, "both playing");
    wing = drawWing();
    const ObjectId wingOff = offSceneOf(wing);
    const ObjectId wingScene = addScene(Scene::Static, wing, QPointF(30, 660));
    expectAsTheEngine("the wing drawn");

    PlaybackAPI::startScene(wingScene, 0, PlaybackAPI::currentTime());
    expectShown({{projectOff, 1}, {wingScene, 1}, {hallScene, 3}, {foyerScene, 1}}, "the wing's scene");
    expectAsTheEngine("the wing's scene");
    look("scene_states_hall_overridden");

    PlaybackAPI::startScene(wingOff, 0, PlaybackAPI::currentTime());
    expectShown({{projectOff, 1}, {wingOff, 1}, {hallOff, 1}, {foyerScene, 1}}, "the wing's Off");
    expectAsTheEngine("the wing's Off");

    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    PlaybackAPI::startScene(wingScene, 0, PlaybackAPI::currentTime());
    expectShown({{projectOff, 1}, {wingScene, 1}, {hallScene, 3}, {foyerScene, 1}}, "the wing's scene again");
    // The wing's scene and then the wing itself undone.
    undo();
    undo();
    ASSERT_FALSE(Archive::getObject<Space>(wing, db).isValid());
    wing = Archive::INVALID_OBJECT;
    expectShown({{projectOff, 1}, {hallScene, 1}, {foyerScene, 1}}, "the wing undone");
    expectAsTheEngine("the wing undone");
}

// The project closed while its scenes play, as a user opens another without
// stopping first: the next project starts with every scene shown inactive.
TEST_F(SceneStatesInTheWindow, AnotherProjectOpenedWhilePlaying)
{
    play({hallScene, foyerScene});
    expectShown({{offSceneOf(0), 1}, {hallScene, 1}, {foyerScene, 1}}, "both playing");
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.newProject());
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    for (int i = 0; i < 10; ++i)
        QTest::qWait(20);
    EXPECT_EQ(engine()->sceneStateMonitor()->mode(), 0);
    hall = foyer = Archive::INVALID_OBJECT;
    expectShown({}, "the other project");
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    expectAsTheEngine("the other project played");
}

} // namespace editing_while_simulated
