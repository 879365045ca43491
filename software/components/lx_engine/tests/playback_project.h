#pragma once

// A real project database for the engine tests, with helpers that add the
// objects the engine loads.

#include "playback_test_support.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/programming/built_in_curve_sets.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"

#include "lx_objects/tests/model_fixture.h"

#include "tarnix_core/archive/transponders.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace PlaybackTest {

// The change handlers of the application: every array the engine follows,
// the project properties and the text-slot table, as the commit delivers.
class ChangesFeed
{
public:
    ChangesFeed(PlaybackEngine &engine, uint32_t db)
    {
        for (Archive::ArrayId array : {0u, 2u, 3u, 4u, 5u, 6u, 8u, 9u, 14u, 15u, 19u, 23u, 30u, 31u, 32u, 33u, 36u,
                                       37u, 38u, 43u, 45u, 46u, 47u, 48u, 52u, 53u}) {
            auto transponder = std::make_unique<Archive::ArrayTransponder>(array, db);
            transponder->callback = [&engine](const Archive::ArrayChangeSignal &s) { engine.onArrayChanged(s); };
            m_arrays.push_back(std::move(transponder));
        }
        for (Archive::ObjectId object : {ProjectProperties::OBJECT_ID, TextSlotValues::OBJECT_ID}) {
            auto transponder = std::make_unique<Archive::ObjectTransponder>(0, object, db);
            transponder->callback = [&engine](const Archive::ObjectChangeSignal &s) { engine.onObjectChanged(s); };
            m_objects.push_back(std::move(transponder));
        }
    }

private:
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_arrays;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> m_objects;
};

class Project : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        Archive::setCurrentDatabase(db);
        // The process-wide engine's clock runs on across tests, reloads and
        // engine threads: every test starts its playbacks from a clock at 0.
        PlaybackEngine &engine = PlaybackEngine::instance();
        engine.shiftClock(-engine.clock());
    }

    Archive::ObjectId addModel(int elements)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        // The elements in a row, one cell apart.
        model->spec.geometry.clear();
        for (int i = 0; i < elements; ++i)
            model->spec.geometry.append({i * 65536, 0});
        for (int i = 0; i < elements; ++i) {
            FixtureModelElement element;
            element.index = quint16(i);
            element.patchPoints.append(PatchPointData{0, 1});
            model->elements.append(element);
        }
        return add(34, model);
    }

    // A fixture of the model, with the model's elements, adjusted before it
    // is committed; answers the fixture's element ids.
    QVector<quint32> addFixtureOfModel(Archive::ObjectId model, const std::function<void(Fixture &)> &adjust = {},
                                       Archive::ObjectId *fixtureId = nullptr)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        fixture->setFixtureModel(model, db);
        if (adjust)
            adjust(*fixture);
        const QVector<quint32> ids = fixture->elementIds();
        edit.commit();
        if (fixtureId)
            *fixtureId = id;
        return ids;
    }

    // One element with a 16-bit intensity (function 0) and an 8-bit cyan
    // (function 1); answers the element id.
    quint32 addIntensityCyanElement()
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        model->spec.geometry.clear();
        model->spec.geometry.append({0, 0});
        FixtureModelElement element;
        element.index = 0;
        for (quint32 f = 0; f <= 1; ++f) {
            Parameter p;
            p.type = f == 0 ? Parameter::Ltp16 : Parameter::Ltp8;
            p.offset = quint16(f == 0 ? 0 : 2);
            ParamRange all;
            all.low = 0;
            all.high = f == 0 ? 0xFFFF : 0xFF;
            p.ranges.append(all);
            element.parameters.insert(f, p);
        }
        element.patchPoints.append(PatchPointData{0, 3});
        model->elements.append(element);
        return addFixtureOfModel(add(34, model)).value(0);
    }

    // A fixture with its model's elements; answers the fixture's element ids.
    QVector<quint32> addFixture(quint32 number, int elements, bool dali = false,
                                Archive::ObjectId *fixtureId = nullptr)
    {
        return addFixtureOfModel(
            addModel(elements),
            [&](Fixture &fixture) {
                fixture.setUserObjectId(UserObjectId(number, QString()));
                if (dali)
                    fixture.setDaliColourKind(2);
            },
            fixtureId);
    }

    // A one-element fixture whose block 0 holds a 16-bit function (7) at
    // channels 0-1 with the default 0x1234 and a constant 0x5A at channel 2;
    // answers the element's id.
    quint32 addPatchedFixture()
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        model->spec.geometry.append({0, 0});
        FixtureModelElement element;
        element.patchPoints.append(PatchPointData{0, 3});
        Parameter wide;
        wide.type = Parameter::Ltp16;
        wide.offset = 0;
        wide.defaultValue = 0x1234;
        element.parameters.insert(7, wide);
        element.constantChannels.append(ConstChanInfo{2, 0x5A});
        model->elements.append(element);
        return addFixtureOfModel(add(34, model)).front();
    }

    Archive::ObjectId addGroup(Archive::ObjectId id, quint32 number, const QVector<quint64> &members)
    {
        auto *group = new Group;
        group->id = UserObjectId(number, QString());
        group->members = members;
        return add(Group::ARRAY_ID, group, id);
    }

    static quint64 fixtureMember(quint32 fixtureId) { return FixOrGroupKey(Group::FixtureMember, quint16(fixtureId)).value; }
    static quint64 groupMember(quint32 groupId) { return FixOrGroupKey(Group::GroupMember, quint16(groupId)).value; }

    Archive::ObjectId addTimeline(Archive::ObjectId id, quint32 number, const QString &name)
    {
        auto *timeline = new Timeline;
        timeline->setUserId(UserObjectId(number, name));
        return add(Timeline::ARRAY_ID, timeline, id);
    }

    Archive::ObjectId addStaticScene(Archive::ObjectId id, quint32 number)
    {
        auto *scene = new StaticScene;
        scene->id = UserObjectId(number, QString());
        return add(StaticScene::ARRAY_ID, scene, id);
    }

    Archive::ObjectId addCuelist(Archive::ObjectId id) { return add(Cuelist::ARRAY_ID, new Cuelist, id); }

    void addSpace(Archive::ObjectId id, quint32 number, quint8 type, quint32 parent)
    {
        auto *space = new Space;
        space->id = UserObjectId(number, QStringLiteral("Space %1").arg(number));
        space->type = type;
        space->location.spaceId = parent;
        add(Space::ARRAY_ID, space, id);
    }

    void addScene(Archive::ObjectId id, quint32 number, quint8 kind, quint32 space, quint32 content)
    {
        auto *scene = new Scene;
        scene->id = UserObjectId(number, QStringLiteral("Scene %1").arg(number));
        scene->type = kind;
        scene->location.spaceId = space;
        scene->contentId = content;
        add(Scene::ARRAY_ID, scene, id);
    }

    // A cue list and its timeline; cue times in hundredths.
    Archive::ObjectId addTimelineShow(Archive::ObjectId id, const std::vector<std::pair<qint32, Look>> &cues,
                                      quint32 flags = 0)
    {
        auto *cuelist = new Cuelist;
        for (const auto &cue : cues)
            cuelist->cueAt(cuelist->insertCue(cuelist->findCue(cue.first), cue.first)).look = cue.second;
        add(Cuelist::ARRAY_ID, cuelist, id);
        auto *timeline = new Timeline;
        timeline->options().optionFlags = flags;
        add(Timeline::ARRAY_ID, timeline, id);
        return id;
    }

    // Plays the look's first sequence on the fixel's channel, 4 s a pass.
    static Lkel sequenceStep(quint32 fixel, quint32 channel)
    {
        Lkel step;
        step.setFixelId(quint16(fixel));
        step.setChannel(quint8(channel));
        step.setType(Lkel::LKEL_SEQUENCE_REF);
        step.setValue(0);
        step.setSourceFlags(1);
        step.setFirstTime(0);
        step.setScaledValues(400, 0, 0);
        return step;
    }

    void addInstance(Archive::ObjectId id, Archive::ObjectId fixture, quint32 space)
    {
        auto *instance = new FixtureInstance;
        instance->fixture = fixture;
        instance->location.spaceId = space;
        add(FixtureInstance::ARRAY_ID, instance, id);
    }
};

// A project with the default curves, paths and effect tables, played by the
// real engine with the standard factories, one frame at a time.
class EngineProject : public Project
{
protected:
    void SetUp() override
    {
        Project::SetUp();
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
        engine().setFactories(PlaybackEngine::standardFactories());
        Project::TearDown();
    }

    static PlaybackEngine &engine() { return PlaybackEngine::instance(); }

    // A one-element pixel of intensity and three colours at channels 0-3,
    // 8 bits each unless cyan is 16 bits; without cyan the colours after it
    // move up a place.
    // With a colour temperature (function 4) on the fifth channel: a fourth
    // plain channel beside the colours.
    Archive::ObjectId addPixelModel(bool wideCyan = false, bool withCyan = true, bool withTemperature = false)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Pixel");
        model->spec.geometry.append({0, 0});
        FixtureModelElement element;
        element.patchPoints.append(PatchPointData{0, quint16(withTemperature ? 5 : 4)});
        for (quint16 f : {0, 1, 2, 3, 4}) {
            if ((f == 1 && !withCyan) || (f == 4 && !withTemperature))
                continue;
            Parameter p;
            p.type = wideCyan && f == 1 ? Parameter::Ltp16 : Parameter::Ltp8;
            p.offset = f;
            ParamRange all;
            all.low = 0;
            all.high = p.fullScale();
            p.ranges.append(all);
            element.parameters.insert(f, p);
        }
        model->elements.append(element);
        return add(34, model);
    }

    void load()
    {
        engine().setFactories(standardPlaybackFactories([this](const DaliAddress &a) {
            if (daliSink)
                daliSink(a);
        }));
        engine().reload(QString(), false);
        engine().resume();
        driver = std::make_unique<EngineFrameDriver>(engine());
        driver->runFrame(BASE_TICK * 10);
        engine().shiftClock(-engine().clock());
    }

    // One frame at this engine clock, in hundredths.
    void runTo(int64_t clock) { driver->runFrame(uint64_t(BASE_TICK + clock) * 10); }

    static constexpr int64_t BASE_TICK = 100000;
    std::unique_ptr<EngineFrameDriver> driver;
    // Where the DALI commands of the fixtures and cue events go; set before load.
    std::function<void(const DaliAddress &)> daliSink;
};

} // namespace PlaybackTest
