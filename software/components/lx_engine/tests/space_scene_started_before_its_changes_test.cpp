// A space's scene started by a command while the engine's change pass that
// brings the scene, its look or cues and its fixtures still waits for a
// commit being delivered: once that pass runs, the scene plays its content
// on every fixture of the space. A scene made and undone, or replaced by
// another at its id, inside one such pass leaves nothing of itself playing.

#include "playback_project.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/typed_access.h"

#include <climits>
#include <functional>
#include <string>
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

private:
    bool m_delivering = false;
};

class SpaceSceneStartedBeforeItsChanges : public LateSceneProject, public ::testing::WithParamInterface<Pending>
{
};

TEST_P(SpaceSceneStartedBeforeItsChanges, ThePassThatCatchesUpGivesTheScenesLookToEveryFixture)
{
    const Pending pending = GetParam();
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 earlier = placedFixture(0, 0);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);

    quint32 colour = 0;
    const Archive::ObjectId content = 5;
    deliver(pending == FixtureSceneAndLook, [&] { colour = placedFixture(1, 0); });
    deliver(pending == SceneAndLook, [&] {
        addStaticScene(content, 7);
        addScene(0, 3, Scene::Static, 0, quint32(content));
    });
    deliver(pending == LookOnly, [&] { setLook(content, sceneLook(earlier, colour, 255, 255, 0)); });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    finishDelivery(10);

    EXPECT_EQ(output(earlier, Intensity), 255);
    EXPECT_EQ(colourOf(colour), std::vector<int>({255, 255, 0}));
}

std::string pendingName(const ::testing::TestParamInfo<Pending> &info)
{
    static const char *const names[] = {"LookOnly", "SceneAndLook", "FixtureSceneAndLook"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Pending, SpaceSceneStartedBeforeItsChanges,
                         ::testing::Values(LookOnly, SceneAndLook, FixtureSceneAndLook), pendingName);

// A dynamic or timeline scene, with the same edits pending: the cues stand
// for the look.
class CueListSceneStartedBeforeItsChanges : public LateSceneProject,
                                            public ::testing::WithParamInterface<std::tuple<quint8, Pending>>
{
};

TEST_P(CueListSceneStartedBeforeItsChanges, ThePassThatCatchesUpGivesTheFirstCueToEveryFixture)
{
    const quint8 kind = std::get<0>(GetParam());
    const Pending pending = std::get<1>(GetParam());
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 earlier = placedFixture(0, 0);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);

    quint32 colour = 0;
    const Archive::ObjectId content = 1;
    deliver(pending == FixtureSceneAndLook, [&] { colour = placedFixture(1, 0); });
    deliver(pending == SceneAndLook, [&] { addCueListScene(0, kind, content); });
    deliver(pending == LookOnly, [&] { buildCues(content, sceneLook(earlier, colour, 255, 255, 0)); });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    finishDelivery(10);

    EXPECT_EQ(output(earlier, Intensity), 255);
    EXPECT_EQ(colourOf(colour), std::vector<int>({255, 255, 0}));

    // Later cues reach the scene where it plays.
    deliver(false, [&] { buildCues(content, sceneLook(earlier, colour, 0, 255, 255)); }, 30);
    runTo(40);
    runTo(50);
    EXPECT_EQ(colourOf(colour), std::vector<int>({0, 255, 255}));
}

std::string kindName(quint8 kind)
{
    return kind == Scene::Dynamic ? "Dynamic" : "Timeline";
}

std::string cueListCaseName(const ::testing::TestParamInfo<std::tuple<quint8, Pending>> &info)
{
    return kindName(std::get<0>(info.param)) + pendingName(::testing::TestParamInfo<Pending>(std::get<1>(info.param), info.index));
}

INSTANTIATE_TEST_SUITE_P(Pending, CueListSceneStartedBeforeItsChanges,
                         ::testing::Combine(::testing::Values(quint8(Scene::Dynamic), quint8(Scene::TimelineScene)),
                                            ::testing::Values(LookOnly, SceneAndLook, FixtureSceneAndLook)),
                         cueListCaseName);

class CueListSceneTimedBeforeItsPass : public LateSceneProject, public ::testing::WithParamInterface<quint8>
{
};

TEST_P(CueListSceneTimedBeforeItsPass, ATimingEditInThePassItStartedInReachesTheScene)
{
    const quint8 kind = GetParam();
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 earlier = placedFixture(0, 0);
    const quint32 colour = placedFixture(1, 0);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);

    const Archive::ObjectId content = 1;
    deliver(true, [&] {
        addCueListScene(0, kind, content);
        buildCues(content, sceneLook(earlier, colour, 255, 255, 0));
    });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    deliver(true, [&] {
        Archive::EditTransaction edit(db);
        Archive::editObject<Timeline>(content, db)->options().defaultReleaseTime = 400;
        edit.commit();
    }, 10);
    finishDelivery(10);
    ASSERT_EQ(output(earlier, Intensity), 255);

    // Released with its own time: a quarter of the way through the fade.
    engine().spaceEngine().releaseScene(0, INT_MAX, 40);
    runTo(40);
    runTo(140);
    EXPECT_GT(output(earlier, Intensity), 0);
    EXPECT_LT(output(earlier, Intensity), 255);
}

INSTANTIATE_TEST_SUITE_P(Kind, CueListSceneTimedBeforeItsPass,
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
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 earlier = placedFixture(0, 0);
    const quint32 colour = placedFixture(1, 0);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);

    const Archive::ObjectId content = 5;
    const Look look = sceneLook(earlier, colour, 255, 255, 0);
    deliver(true, [&] {
        if (kind == Scene::Static) {
            addStaticScene(content, 7);
            addScene(0, 3, Scene::Static, 0, quint32(content));
            setLook(content, look);
        } else {
            addCueListScene(0, kind, content);
            buildCues(content, look);
        }
    });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    ASSERT_EQ(output(earlier, Intensity), 255);
    deliver(true, [&] { removeScene(0, kind == Scene::Static ? StaticScene::ARRAY_ID : Cuelist::ARRAY_ID, content); },
            10);
    finishDelivery(10);

    EXPECT_EQ(output(earlier, Intensity), 0);
    EXPECT_EQ(colourOf(colour), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(engine().spaceEngine().spaceState(0), SpaceState{});
}

INSTANTIATE_TEST_SUITE_P(Kind, SceneUndoneInThePassItStartedIn,
                         ::testing::Values(quint8(Scene::Static), quint8(Scene::Dynamic),
                                           quint8(Scene::TimelineScene)),
                         [](const ::testing::TestParamInfo<quint8> &info) {
                             return info.param == Scene::Static ? std::string("Static") : kindName(info.param);
                         });

// A playing static scene deleted and a dynamic one made at its id inside one
// pass, and started before that pass: the new scene plays, now and after
// later builds of its cues.
TEST_F(LateSceneProject, ASceneReplacedAtItsIdInOnePassTakesItsLaterCues)
{
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 earlier = placedFixture(0, 0);
    const quint32 colour = placedFixture(1, 0);
    const Archive::ObjectId staticContent = 5, cues = 1;
    addStaticScene(staticContent, 7);
    addScene(0, 3, Scene::Static, 0, quint32(staticContent));
    setLook(staticContent, sceneLook(earlier, colour, 255, 0, 0));
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    ASSERT_EQ(colourOf(colour), std::vector<int>({255, 0, 0}));

    deliver(true, [&] {
        removeScene(0, StaticScene::ARRAY_ID, staticContent);
        addCueListScene(0, Scene::Dynamic, cues);
        buildCues(cues, sceneLook(earlier, colour, 255, 255, 0));
    }, 10);
    engine().spaceEngine().startScene(0, 0, 10);
    finishDelivery(10);
    EXPECT_EQ(engine().spaceEngine().spaceState(0).activeScene, 0);
    EXPECT_EQ(colourOf(colour), std::vector<int>({255, 255, 0}));

    deliver(false, [&] { buildCues(cues, sceneLook(earlier, colour, 0, 0, 255)); }, 30);
    runTo(40);
    runTo(50);
    EXPECT_EQ(colourOf(colour), std::vector<int>({0, 0, 255}));
}

} // namespace space_scene_started
