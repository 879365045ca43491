// A space's static scene started by a command while the engine's change
// pass that brings the scene, its look and its fixtures still waits for a
// commit being delivered: once that pass runs, the scene plays its look on
// every fixture of the space.

#include "playback_project.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/built_in_curve_sets.h"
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

class SpaceSceneStartedBeforeItsChanges : public PlaybackTest::Project, public ::testing::WithParamInterface<Pending>
{
protected:
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        Archive::EditTransaction edit(db);
        ensureDefaultDimmerCurves(db);
        ensureDefaultCrossfadePaths(db);
        ensureDefaultFxTables(db);
        edit.commit();
    }
    void TearDown() override
    {
        driver.reset();
        engine().unload();
        PlaybackTest::Project::TearDown();
    }

    static PlaybackEngine &engine() { return PlaybackEngine::instance(); }

    // A one-element fixture of 8-bit intensity, cyan, magenta and yellow,
    // placed in the space; answers its element.
    quint32 placedFixture(Archive::ObjectId instance, quint32 space)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Colour");
        model->spec.geometry.clear();
        model->spec.geometry.append({0, 0});
        FixtureModelElement element;
        for (quint32 f : {Intensity, Cyan, Magenta, Yellow}) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = quint16(f);
            ParamRange all;
            all.low = 0;
            all.high = 255;
            p.ranges.append(all);
            element.parameters.insert(f, p);
        }
        element.patchPoints.append(PatchPointData{0, 4});
        model->elements.append(element);
        Archive::ObjectId fixture = Archive::INVALID_OBJECT;
        const quint32 id = addFixtureOfModel(add(34, model), {}, &fixture).front();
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

    void runTo(int64_t clock) { driver->runFrame(uint64_t(BASE_TICK + clock) * 10); }

    static constexpr int64_t BASE_TICK = 100000;
    std::unique_ptr<EngineFrameDriver> driver;
};

TEST_P(SpaceSceneStartedBeforeItsChanges, ThePassThatCatchesUpGivesTheScenesLookToEveryFixture)
{
    const Pending pending = GetParam();
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    const quint32 dimmer = placedFixture(0, 0);
    engine().reload(QString(), false);
    engine().resume();
    driver = std::make_unique<EngineFrameDriver>(engine());
    // Earlier tests leave the shared engine's clock anywhere: start at 0.
    runTo(0);
    engine().shiftClock(-engine().clock());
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
        look.appendElement(level(dimmer, Intensity, 255));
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

    EXPECT_EQ(output(dimmer, Intensity), 255);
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
