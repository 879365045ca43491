// A space's scene started by a command while the engine's change pass that
// brings the scene, its look or cues and its fixtures still waits for a
// commit being delivered: once that pass runs, the scene plays its content
// on every fixture of the space. A scene made and undone, or replaced by
// another at its id, inside one such pass leaves nothing of itself playing.
// A commit of another thread, whose end the GUI thread tells later, holds
// no pass back.

#include "playback_project.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/programming/presets/frame_array_registry.h"

#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace space_scene_started {

constexpr quint32 Intensity = 0, Cyan = 1, Magenta = 2, Yellow = 3;

// Which of the project's last edits the pass still holds when the command
// starts the scene; each later edit waits with them.
enum Pending { LookOnly, SceneAndLook, FixtureSceneAndLook };

class LateSceneProject : public PlaybackTest::EngineProject
{
protected:
    // A pixel of intensity and three colours placed in the space; answers
    // its element.
    quint32 placedFixture(Archive::ObjectId instance, quint32 space)
    {
        Archive::ObjectId fixture = Archive::INVALID_OBJECT;
        const quint32 id = addFixtureOfModel(addPixelModel(), {}, &fixture).front();
        addInstance(instance, fixture, space);
        return id;
    }

    static Lkel level(quint32 fixel, quint32 function, quint16 value)
    {
        Lkel e(quint8(function), value);
        e.setFixelId(quint16(fixel));
        e.setFirstTime(0);
        e.setSourceFlags(1);
        return e;
    }

    int output(quint32 fixel, quint32 function)
    {
        auto *e = dynamic_cast<PlayFixElement *>(engine().element(fixel));
        PlayParam *p = e ? e->param(function) : nullptr;
        return p ? int(p->output()) : -1;
    }

    std::vector<int> colourOf(quint32 fixel)
    {
        return {output(fixel, Cyan), output(fixel, Magenta), output(fixel, Yellow)};
    }

    // Full intensity on the first fixture, the colour on the second.
    static Look sceneLook(quint32 first, quint32 second, quint16 cyan, quint16 magenta, quint16 yellow)
    {
        Look look;
        look.appendElement(level(first, Intensity, 255));
        look.appendElement(level(second, Cyan, cyan));
        look.appendElement(level(second, Magenta, magenta));
        look.appendElement(level(second, Yellow, yellow));
        look.setFadeTime(0);
        return look;
    }

    void setLook(Archive::ObjectId staticScene, const Look &look)
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<StaticScene>(staticScene, db)->look = look;
        edit.commit();
    }

    // A dynamic or timeline scene as the scene commands make it: the
    // timeline and its empty cue list; the cues come with the programming
    // build.
    void addCueListScene(Archive::ObjectId scene, quint8 kind, Archive::ObjectId content)
    {
        auto *timeline = new Timeline;
        timeline->setUserId(UserObjectId(2, QString()));
        timeline->options().optionFlags = kind == Scene::Dynamic ? 0x02 : 0x24;
        timeline->options().defaultReleaseTime = 0;
        add(Timeline::ARRAY_ID, timeline, content);
        addCuelist(content);
        addScene(scene, 3, kind, 0, quint32(content));
    }

    // The build's cues: the look at once, an empty cue long after.
    void buildCues(Archive::ObjectId content, const Look &look)
    {
        Archive::EditTransaction edit(db);
        auto cuelist = Archive::editObject<Cuelist>(content, db);
        cuelist->clear();
        cuelist->cueAt(cuelist->insertCue(0, 0)).look = look;
        cuelist->cueAt(cuelist->insertCue(1, 500)).look = Look();
        edit.commit();
    }

    void removeScene(Archive::ObjectId scene, Archive::ArrayId contentArray, Archive::ObjectId content)
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(Scene::ARRAY_ID, Archive::editObject(Scene::ARRAY_ID, scene, db), db);
        Archive::removeObject(contentArray, Archive::editObject(contentArray, content, db), db);
        if (contentArray == Cuelist::ARRAY_ID)
            Archive::removeObject(Timeline::ARRAY_ID, Archive::editObject(Timeline::ARRAY_ID, content, db), db);
        edit.commit();
    }

    // A scene of the kind in space 0, with nothing programmed yet.
    void addEmptyScene(quint8 kind, Archive::ObjectId scene, Archive::ObjectId content)
    {
        if (kind != Scene::Static) {
            addCueListScene(scene, kind, content);
            return;
        }
        addStaticScene(content, 7);
        addScene(scene, 3, Scene::Static, 0, quint32(content));
    }

    // The look of a static scene, the cues of the others.
    void programme(quint8 kind, Archive::ObjectId content, const Look &look)
    {
        if (kind == Scene::Static)
            setLook(content, look);
        else
            buildCues(content, look);
    }

    void addSceneOf(quint8 kind, Archive::ObjectId scene, Archive::ObjectId content, const Look &look)
    {
        addEmptyScene(kind, scene, content);
        programme(kind, content, look);
    }

    // Space 0 with two pixels placed in it, loaded, its edits followed.
    void loadSpaceOfTwo()
    {
        addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
        first = placedFixture(0, 0);
        second = placedFixture(1, 0);
        load();
        m_feed = std::make_unique<PlaybackTest::ChangesFeed>(engine(), db);
    }

    void TearDown() override
    {
        m_feed.reset();
        PlaybackTest::EngineProject::TearDown();
    }

    // A commit delivered while the engine cycles: from the first one left
    // being delivered on, the pass waits until the delivery finishes.
    void deliver(bool pendingFromHere, const std::function<void()> &edit, int64_t at = 0)
    {
        m_delivering = m_delivering || pendingFromHere;
        edit();
        if (!m_delivering)
            engine().onCommitFinished();
        runTo(at);
    }

    // The delivery finishes: the pass runs in the first frame after it, the
    // content is built again in the next.
    void finishDelivery(int64_t from)
    {
        engine().onCommitFinished();
        m_delivering = false;
        runTo(from + 10);
        runTo(from + 20);
    }

    quint32 first = 0, second = 0;

private:
    bool m_delivering = false;
    std::unique_ptr<PlaybackTest::ChangesFeed> m_feed;
};

std::string kindName(quint8 kind)
{
    return kind == Scene::Static ? "Static" : kind == Scene::Dynamic ? "Dynamic" : "Timeline";
}

// A static, dynamic or timeline scene; for the last two the cues stand for
// the look.
class SpaceSceneStartedBeforeItsChanges : public LateSceneProject,
                                          public ::testing::WithParamInterface<std::tuple<quint8, Pending>>
{
};

TEST_P(SpaceSceneStartedBeforeItsChanges, ThePassThatCatchesUpGivesTheScenesLookToEveryFixture)
{
    const quint8 kind = std::get<0>(GetParam());
    const Pending pending = std::get<1>(GetParam());
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 earlier = placedFixture(0, 0);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);

    quint32 colour = 0;
    const Archive::ObjectId content = 5;
    deliver(pending == FixtureSceneAndLook, [&] { colour = placedFixture(1, 0); });
    deliver(pending == SceneAndLook, [&] { addEmptyScene(kind, 0, content); });
    deliver(pending == LookOnly, [&] { programme(kind, content, sceneLook(earlier, colour, 255, 255, 0)); });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    finishDelivery(10);

    EXPECT_EQ(output(earlier, Intensity), 255);
    EXPECT_EQ(colourOf(colour), std::vector<int>({255, 255, 0}));

    // Later edits reach the scene where it plays.
    deliver(false, [&] { programme(kind, content, sceneLook(earlier, colour, 0, 255, 255)); }, 30);
    runTo(40);
    runTo(50);
    EXPECT_EQ(colourOf(colour), std::vector<int>({0, 255, 255}));
}

std::string pendingCaseName(const ::testing::TestParamInfo<std::tuple<quint8, Pending>> &info)
{
    static const char *const pending[] = {"LookOnly", "SceneAndLook", "FixtureSceneAndLook"};
    return kindName(std::get<0>(info.param)) + pending[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Pending, SpaceSceneStartedBeforeItsChanges,
                         ::testing::Combine(::testing::Values(quint8(Scene::Static), quint8(Scene::Dynamic),
                                                              quint8(Scene::TimelineScene)),
                                            ::testing::Values(LookOnly, SceneAndLook, FixtureSceneAndLook)),
                         pendingCaseName);

class CueListSceneTimedBeforeItsPass : public LateSceneProject, public ::testing::WithParamInterface<quint8>
{
};

TEST_P(CueListSceneTimedBeforeItsPass, ATimingEditInThePassItStartedInReachesTheScene)
{
    loadSpaceOfTwo();
    const Archive::ObjectId content = 1;
    deliver(true, [&] { addSceneOf(GetParam(), 0, content, sceneLook(first, second, 255, 255, 0)); });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    deliver(true, [&] {
        Archive::EditTransaction edit(db);
        Archive::editObject<Timeline>(content, db)->options().defaultReleaseTime = 400;
        edit.commit();
    }, 10);
    finishDelivery(10);
    ASSERT_EQ(output(first, Intensity), 255);

    // Released with its own time: a quarter of the way through the fade.
    engine().spaceEngine().releaseScene(0, INT_MAX, 40);
    runTo(40);
    runTo(140);
    EXPECT_GT(output(first, Intensity), 0);
    EXPECT_LT(output(first, Intensity), 255);
}

INSTANTIATE_TEST_SUITE_P(Kind, CueListSceneTimedBeforeItsPass,
                         ::testing::Values(quint8(Scene::Dynamic), quint8(Scene::TimelineScene)),
                         [](const ::testing::TestParamInfo<quint8> &info) { return kindName(info.param); });

// A dynamic or timeline scene started after it was made but before its cues
// were built: the space shows it active, so the cues play once they come,
// as from the scene's start.
class CueListSceneStartedBeforeItsCues : public LateSceneProject, public ::testing::WithParamInterface<quint8>
{
};

TEST_P(CueListSceneStartedBeforeItsCues, TheCuesPlayWhenTheyCome)
{
    loadSpaceOfTwo();
    const Archive::ObjectId content = 5;
    deliver(false, [&] { addEmptyScene(GetParam(), 0, content); });
    engine().spaceEngine().startScene(0, 0, 10);
    runTo(10);
    runTo(20);
    ASSERT_EQ(engine().spaceEngine().spaceState(0).activeScene, 0);
    ASSERT_EQ(output(first, Intensity), 0);

    deliver(false, [&] { buildCues(content, sceneLook(first, second, 255, 255, 0)); }, 30);
    runTo(40);
    EXPECT_EQ(output(first, Intensity), 255);
    EXPECT_EQ(colourOf(second), std::vector<int>({255, 255, 0}));

    // Released, it does not start again when its cues are built again.
    engine().spaceEngine().releaseScene(0, 0, 50);
    runTo(50);
    runTo(60);
    deliver(false, [&] { buildCues(content, sceneLook(first, second, 0, 255, 255)); }, 70);
    runTo(80);
    EXPECT_EQ(output(first, Intensity), 0);
    EXPECT_EQ(colourOf(second), std::vector<int>({0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Kind, CueListSceneStartedBeforeItsCues,
                         ::testing::Values(quint8(Scene::Dynamic), quint8(Scene::TimelineScene)),
                         [](const ::testing::TestParamInfo<quint8> &info) { return kindName(info.param); });

// A scene made, started and undone inside one pass: no change of it is
// left for the pass, yet nothing of it may play on.
class SceneUndoneInThePassItStartedIn : public LateSceneProject, public ::testing::WithParamInterface<quint8>
{
};

TEST_P(SceneUndoneInThePassItStartedIn, NothingOfItPlaysAndTheSpaceShowsNoScene)
{
    const quint8 kind = GetParam();
    loadSpaceOfTwo();
    const Archive::ObjectId content = 5;
    deliver(true, [&] { addSceneOf(kind, 0, content, sceneLook(first, second, 255, 255, 0)); });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    ASSERT_EQ(output(first, Intensity), 255);
    deliver(true, [&] { removeScene(0, kind == Scene::Static ? StaticScene::ARRAY_ID : Cuelist::ARRAY_ID, content); },
            10);
    finishDelivery(10);

    EXPECT_EQ(output(first, Intensity), 0);
    EXPECT_EQ(colourOf(second), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(engine().spaceEngine().spaceState(0), SpaceState{});
}

INSTANTIATE_TEST_SUITE_P(Kind, SceneUndoneInThePassItStartedIn,
                         ::testing::Values(quint8(Scene::Static), quint8(Scene::Dynamic),
                                           quint8(Scene::TimelineScene)),
                         [](const ::testing::TestParamInfo<quint8> &info) { return kindName(info.param); });

// A playing static scene deleted and a dynamic one made at its id inside one
// pass, and started before that pass: the new scene plays, now and after
// later builds of its cues.
TEST_F(LateSceneProject, ASceneReplacedAtItsIdInOnePassTakesItsLaterCues)
{
    const Archive::ObjectId staticContent = 5, cues = 1;
    loadSpaceOfTwo();
    deliver(false, [&] { addSceneOf(Scene::Static, 0, staticContent, sceneLook(first, second, 255, 0, 0)); });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    ASSERT_EQ(colourOf(second), std::vector<int>({255, 0, 0}));

    deliver(true, [&] {
        removeScene(0, StaticScene::ARRAY_ID, staticContent);
        addSceneOf(Scene::Dynamic, 0, cues, sceneLook(first, second, 255, 255, 0));
    }, 10);
    engine().spaceEngine().startScene(0, 0, 10);
    finishDelivery(10);
    EXPECT_EQ(engine().spaceEngine().spaceState(0).activeScene, 0);
    EXPECT_EQ(colourOf(second), std::vector<int>({255, 255, 0}));

    deliver(false, [&] { buildCues(cues, sceneLook(first, second, 0, 0, 255)); }, 30);
    runTo(40);
    runTo(50);
    EXPECT_EQ(colourOf(second), std::vector<int>({0, 0, 255}));
}

// A playing scene's elements dropped by a frame's change pass to be built
// again (new frames were written), and another scene of its space started
// by a command of the same frame, at the engine's time: the new scene shows,
// and the old one's rebuild does not bring it back over the new one.
class SceneStartedAsTheLastOneRebuilds : public LateSceneProject, public ::testing::WithParamInterface<quint8>
{
};

TEST_P(SceneStartedAsTheLastOneRebuilds, TheNewSceneStaysOnTop)
{
    loadSpaceOfTwo();
    deliver(false, [&] {
        addSceneOf(GetParam(), 0, 5, sceneLook(first, second, 255, 255, 0));
        addSceneOf(GetParam(), 1, 6, sceneLook(first, second, 0, 255, 255));
    });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    runTo(20);
    ASSERT_EQ(colourOf(second), std::vector<int>({255, 255, 0}));

    FrameArrayRegistry::instance().noteMasterWritten();
    engine().applyProjectChanges();
    engine().spaceEngine().startScene(1, 0, 20);
    for (int64_t at : {30, 40, 50}) {
        runTo(at);
        EXPECT_EQ(colourOf(second), std::vector<int>({0, 255, 255})) << at;
    }
    EXPECT_EQ(engine().spaceEngine().spaceState(0).activeScene, 1);
}

INSTANTIATE_TEST_SUITE_P(Kind, SceneStartedAsTheLastOneRebuilds,
                         ::testing::Values(quint8(Scene::Dynamic), quint8(Scene::TimelineScene)),
                         [](const ::testing::TestParamInfo<quint8> &info) { return kindName(info.param); });

// A room and its scene made on the GUI thread while the programming build
// commits a cue list on its own thread, whose end reaches the GUI thread's
// event loop only later: the scene started next, as the simulation's Play
// starts one, plays in the new room.
class SceneOfARoomMadeBesideABuild : public LateSceneProject
{
};

TEST_F(SceneOfARoomMadeBesideABuild, PlaysWithoutWaitingForTheBuildsCommitToEnd)
{
    // The commits' threads are told apart by the application's.
    std::unique_ptr<QCoreApplication> application;
    static int argc = 1;
    static char name[] = "lx_engine_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    loadSpaceOfTwo();
    const Archive::ObjectId built = 5, roomContent = 7, roomScene = 2;
    const auto onTheGuiThread = [&](const std::function<void()> &edit) {
        edit();
        engine().onCommitFinished();
    };
    onTheGuiThread([&] { addCueListScene(1, Scene::Dynamic, built); });
    runTo(10);

    onTheGuiThread([&] { addSpace(1, 2, Space::Dependent, 0); });
    quint32 inRoom = 0;
    onTheGuiThread([&] { inRoom = placedFixture(2, 1); });
    onTheGuiThread([&] {
        addStaticScene(roomContent, 8);
        addScene(roomScene, 4, Scene::Static, 1, quint32(roomContent));
    });
    onTheGuiThread([&] { setLook(roomContent, sceneLook(inRoom, inRoom, 255, 0, 0)); });
    std::thread build([&] { buildCues(built, sceneLook(first, second, 0, 255, 0)); });
    build.join();

    PlaybackCommand start(PlaybackCommand::StartScene);
    start.id = roomScene;
    start.param1 = 0;
    start.setTime(10);
    engine().postCommand(start, false);
    runTo(20);
    runTo(30);
    EXPECT_EQ(engine().spaceEngine().spaceState(1).activeScene, int32_t(roomScene));
    EXPECT_EQ(output(inRoom, Intensity), 255);
    engine().onCommitFinished();
}

} // namespace space_scene_started
