// The process-wide engine as it is constructed, with nothing installed: a
// project load alone makes it send output and play spaces, tags, the
// schedule and integration bindings. The suite holds one test so that it
// meets the engine fresh in its own process.

#include "integrations_test_support.h"

#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/playback_api.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/util/scheduling_event.h"

#include "os/tests/scoped_environment.h"

#include <QCoreApplication>
#include <QDateTime>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ConstructionConsumer : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != OutputLive::DmxOutputEvent::eventType())
            return QObject::event(e);
        const auto *dmx = static_cast<OutputLive::DmxOutputEvent *>(e);
        packets.emplace_back(dmx->packet(), dmx->packet() + OutputLive::PACKET_SIZE);
        return true;
    }
    std::vector<std::vector<uint8_t>> packets;
};

class EngineConstruction : public IntegrationsTest::Objects
{
protected:
    void SetUp() override
    {
        Objects::SetUp();
        PlaybackTest::application();
    }
    void TearDown() override
    {
        OutputLive::setConsumer(nullptr);
        QCoreApplication::removePostedEvents(&consumer);
        QCoreApplication::sendPostedEvents(&PlaybackTest::application());
        Objects::TearDown();
    }

    // A one-element fixture with 8-bit intensity at its channel 0, placed in
    // the space; answers its element id.
    quint32 addLamp(quint32 space)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Lamp");
        model->spec.geometry.append({0, 0});
        FixtureModelElement element;
        element.patchPoints.append(PatchPointData{0, 1});
        Parameter intensity;
        intensity.type = Parameter::Ltp8;
        intensity.offset = 0;
        ParamRange all;
        all.low = 0;
        all.high = 255;
        intensity.ranges.append(all);
        element.parameters.insert(0, intensity);
        model->elements.append(element);
        const Archive::ObjectId modelId = add(34, model);
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        quint32 elementId = 0;
        {
            Archive::EditTransaction edit(db);
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
            fixture->setFixtureModel(modelId, db);
            elementId = fixture->elementIds().front();
            edit.commit();
        }
        auto *instance = new FixtureInstance;
        instance->fixture = fixtureId;
        instance->location.spaceId = space;
        add(FixtureInstance::ARRAY_ID, instance);
        return elementId;
    }

    // The last Art-Net packet of this frame's output.
    int lastLevel()
    {
        QCoreApplication::sendPostedEvents(&consumer);
        if (consumer.packets.empty())
            return -1;
        const std::vector<uint8_t> packet = consumer.packets.back();
        consumer.packets.clear();
        return packet[1] == UniverseKey::ArtNet ? packet[68] : -1;
    }

    ConstructionConsumer consumer;
    ScopedEnvironment zone{"TZ", "UTC"};
};

TEST_F(EngineConstruction, AProjectLoadAloneSendsOutputAndPlaysSpacesTagsScheduleAndBindings)
{
    const QDate day(2026, 5, 4);
    addSpace(0, 1, QStringLiteral("Lobby"));
    addSpace(1, 2, QStringLiteral("Hall"));
    const quint32 lamp = addLamp(0);

    // Patched at channel 1 of an Art-Net universe.
    add(Controller::ARRAY_ID, new Controller, 2);
    auto *universe = new Universe(2, UniverseKey{UniverseKey::ArtNet, 5, 0});
    PatchRecord record;
    record.first = lamp;
    record.second = 0;
    record.third = 0;
    record.fourth = 1;
    universe->addPatchRecord(record);
    add(Universe::ARRAY_ID, universe);

    // "Welcome" in the Lobby takes the lamp to 200 and plays while the
    // Occupied tag is active; the schedule makes it so from 9:00 to 10:00.
    addTag(0, QStringLiteral("Vacant"));
    addTag(1, QStringLiteral("Occupied"));
    addTagSet<OccupancyTagSet>(0, QStringLiteral("Presence"), {0, 1});
    auto *welcome = new StaticScene;
    welcome->id = UserObjectId(1, QString());
    Lkel level(0, 200);
    level.setFixelId(quint16(lamp));
    level.setSourceFlags(1);
    welcome->look.appendElement(level);
    add(StaticScene::ARRAY_ID, welcome, 1);
    auto *scene = new Scene;
    scene->id = UserObjectId(1, QStringLiteral("Welcome"));
    scene->type = Scene::Static;
    scene->location.spaceId = 0;
    scene->contentId = 1;
    scene->setTag(1, true);
    add(Scene::ARRAY_ID, scene, 1);
    addScene(2, 2, QStringLiteral("Party"), 1);
    auto *event = new Lumek::SchedulingEvent;
    event->extent.startDate = day;
    event->extent.startTime = QTime(9, 0);
    event->extent.setDuration(3600);
    event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
    event->targetId = 1;
    add(Lumek::SchedulingEvent::ARRAY_ID, event, 0);
    // The Hall's master follows the Lobby's.
    addBinding(masterKey(0), masterKey(1));

    PlaybackEngine &engine = PlaybackEngine::instance();
    engine.reload(QString(), false);
    engine.loadIntegrations();
    engine.resume();
    OutputLive::setConsumer(&consumer);
    EngineFrameDriver driver(engine);
    // The open sequence restarts the show: tag automation runs from here.
    PlaybackAPI::restart();
    driver.runFrames(2);
    EXPECT_EQ(lastLevel(), 0) << "the patched universe goes out every frame";
    EXPECT_EQ(PlaybackAPI::spaceState(0).activeScene, -1);

    // The schedule activates the tag, the tag starts the scene, the scene
    // drives the lamp.
    PlaybackAPI::setScheduleClock(QDateTime(day, QTime(9, 30), Qt::UTC));
    driver.runFrames(4);
    std::vector<uint32_t> active;
    PlaybackAPI::activeTags(active);
    EXPECT_EQ(active, std::vector<uint32_t>{1});
    EXPECT_EQ(PlaybackAPI::spaceState(0).activeScene, 1);
    EXPECT_EQ(lastLevel(), 200);

    // A scene started in a space plays there.
    PlaybackAPI::startScene(2, 0, engine.clock());
    driver.runFrames(2);
    EXPECT_EQ(PlaybackAPI::spaceState(1).activeScene, 2);

    // The binding carries the Lobby's master to the Hall.
    PlaybackAPI::setGroupFader(GroupFaderKey::spaceKey(0), engine.clock(), 0x8000, 0, 0);
    driver.runFrames(3);
    EXPECT_EQ(engine.groupFaderStates()[GroupFaderKey::spaceKey(1)].level, 0x8000);
}

} // namespace
