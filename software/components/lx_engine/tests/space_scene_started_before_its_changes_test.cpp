// A space's static scene started by a command while the engine's change
// pass that brings the scene, its look and its fixtures still waits for a
// commit being delivered: once that pass runs, the scene plays its look on
// every fixture of the space.

#include "playback_project.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/typed_access.h"

#include <functional>
#include <string>
#include <vector>

namespace space_scene_started {

constexpr quint32 Intensity = 0, Cyan = 1, Magenta = 2, Yellow = 3;

// Which of the project's last edits the pass still holds when the command
// starts the scene; each later edit waits with them.
enum Pending { LookOnly, SceneAndLook, FixtureSceneAndLook };

class SpaceSceneStartedBeforeItsChanges : public PlaybackTest::EngineProject,
                                          public ::testing::WithParamInterface<Pending>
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
};

TEST_P(SpaceSceneStartedBeforeItsChanges, ThePassThatCatchesUpGivesTheScenesLookToEveryFixture)
{
    const Pending pending = GetParam();
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 earlier = placedFixture(0, 0);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);

    // A commit delivered while the engine cycles: its pass waits until
    // the delivery finishes.
    bool delivering = false;
    const auto step = [&](Pending from, const std::function<void()> &edit) {
        if (pending == from)
            delivering = true;
        edit();
        if (!delivering)
            engine().onCommitFinished();
        runTo(0);
    };
    quint32 colour = 0;
    const Archive::ObjectId content = 5;
    step(FixtureSceneAndLook, [&] { colour = placedFixture(1, 0); });
    step(SceneAndLook, [&] {
        addStaticScene(content, 7);
        addScene(0, 3, Scene::Static, 0, quint32(content));
    });
    step(LookOnly, [&] {
        Look look;
        look.appendElement(level(earlier, Intensity, 255));
        look.appendElement(level(colour, Cyan, 255));
        look.appendElement(level(colour, Magenta, 255));
        look.appendElement(level(colour, Yellow, 0));
        look.setFadeTime(0);
        Archive::EditTransaction edit(db);
        Archive::editObject<StaticScene>(content, db)->look = look;
        edit.commit();
    });
    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    engine().onCommitFinished();
    // The pass runs in the first frame after the delivery, the look is
    // built again in the next.
    runTo(20);
    runTo(30);

    EXPECT_EQ(output(earlier, Intensity), 255);
    EXPECT_EQ(std::vector<int>({output(colour, Cyan), output(colour, Magenta), output(colour, Yellow)}),
              std::vector<int>({255, 255, 0}));
}

std::string pendingName(const ::testing::TestParamInfo<Pending> &info)
{
    static const char *const names[] = {"LookOnly", "SceneAndLook", "FixtureSceneAndLook"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Pending, SpaceSceneStartedBeforeItsChanges,
                         ::testing::Values(LookOnly, SceneAndLook, FixtureSceneAndLook), pendingName);

} // namespace space_scene_started
