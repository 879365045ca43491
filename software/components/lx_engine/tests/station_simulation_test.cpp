/*
 * Checks the snapshot that buildTouchProjectData() makes of a project for one touch station. Each
 * test stores spaces, scenes, tag sets, events or images, adds a station through the fixture and
 * then reads the finished snapshot. The station's space decides what it sees, and
 * spacesVisibleFrom() is checked on its own for that. Incomplete projects are covered too: a
 * station that does not exist, a space that does not exist, and spaces that form a loop.
 */
#include "lx_engine/appengine/touch_project_data.h"
#include "lx_engine/tests/samplers_project.h"

#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include <QFile>
#include <QTemporaryDir>


namespace StationSimulationTests {

using SamplersProject::Project;
using Archive::ObjectId;
constexpr ObjectId None = Archive::INVALID_OBJECT;

class StationSimulation : public SamplersProject::Project
{
protected:
    // setup changes the record before add() stores it, so the station is already complete when it
    // enters the database.
    ObjectId station(ObjectId spaceId, const std::function<void(TouchStation &)> &setup = {})
    {
        auto *record = new TouchStation;
        record->location.spaceId = spaceId;
        if (setup)
            setup(*record);
        return add(Station::ARRAY_ID, record);
    }
};

TEST_F(StationSimulation, AMissingStationGivesTheEmptySnapshot)
{
    // There is no station 12. The call still returns a snapshot that can be dereferenced, filled
    // with defaults such as 255 for the byte.
    const auto data = buildTouchProjectData(12, db);
    EXPECT_TRUE(data->spaces.empty());
    EXPECT_TRUE(data->pages.isEmpty());
    EXPECT_EQ(data->stationSpace, 0);
    EXPECT_EQ(data->stationByte, 255);
    EXPECT_EQ(data->dateFormat, "dd/MM/yyyy");
    EXPECT_TRUE(data->images.empty());
}

TEST_F(StationSimulation, VisibleSpacesScenesAndTheDefaultEntry)
{
    // Two trees: top, mid and low nested in that order, and aside alone. The scene in aside must
    // stay out of what a station in mid receives.
    const ObjectId top = space(None);
    const ObjectId mid = space(top);
    const ObjectId low = space(mid);
    const ObjectId aside = space(None);
    auto *scene = new Scene;
    scene->id = UserObjectId(4, QStringLiteral("Evening"));
    scene->location.spaceId = low;
    const ObjectId sceneId = add(Scene::ARRAY_ID, scene);
    auto *hidden = new Scene;
    hidden->location.spaceId = aside;
    add(Scene::ARRAY_ID, hidden);
    const ObjectId everywhere = station(None);
    const ObjectId inMid = station(mid, [](TouchStation &s) {
        s.accessCode = 7;
        s.accessCodeDigits = 3;
    });
    const ObjectId gone = station(25, [](TouchStation &s) {
        s.accessCode = 1234;
        s.accessCodeDigits = 3;
    });

    EXPECT_EQ(spacesVisibleFrom(everywhere, db).count(), 4u);
    // A station sees its own space and what lies below it: mid and low, but not top. The station
    // without a space sees all four.
    const bitvector fromMid = spacesVisibleFrom(inMid, db);
    EXPECT_TRUE(fromMid.testBit(mid) && fromMid.testBit(low));
    EXPECT_EQ(fromMid.count(), 2u);
    EXPECT_TRUE(spacesVisibleFrom(gone, db).none());

    const auto data = buildTouchProjectData(inMid, db);
    EXPECT_EQ(data->stationSpace, qint32(mid));
    // accessCodeDigits is a minimum width: 7 with three digits becomes "007", while 1234 further
    // down keeps all four.
    EXPECT_EQ(data->stationNumber, "007");
    ASSERT_EQ(data->spaces.size(), 3u) << "the parent of the station's space gets an entry too";
    EXPECT_TRUE(data->spaces.at(qint32(top)).name.isEmpty());
    EXPECT_EQ(data->spaces.at(qint32(top)).children, (std::set<qint32>{qint32(mid)}));
    EXPECT_EQ(data->spaces.at(qint32(mid)).children, (std::set<qint32>{qint32(low)}));
    ASSERT_EQ(data->spaces.at(qint32(low)).scenes.size(), 1u);
    EXPECT_EQ(data->spaces.at(qint32(low)).scenes.at(qint32(sceneId)).number, 4);
    EXPECT_EQ(data->spaces.at(qint32(low)).scenes.at(qint32(sceneId)).name, "Evening");
    ASSERT_EQ(data->pages.size(), 1);
    // A station without page sets gets one made for it, holding a single page of type 0 for its
    // own space. The space need not exist: the orphan's page is filed under 25.
    const PageSet &fallback = data->pages.front();
    ASSERT_EQ(fallback.spacePages.size(), 1u);
    EXPECT_EQ(fallback.spacePages.begin()->first, mid);
    ASSERT_EQ(fallback.spacePages.begin()->second.size(), 1);
    EXPECT_EQ(fallback.spacePages.begin()->second.front().type, 0);
    EXPECT_TRUE(fallback.projectPages.isEmpty());
    EXPECT_EQ(fallback.welcome.zoneA.mode, 0);
    EXPECT_FALSE(fallback.welcome.zoneA.data.isValid());
    EXPECT_TRUE(fallback.defaultPage.isNoPage());

    const auto orphan = buildTouchProjectData(gone, db);
    EXPECT_TRUE(orphan->spaces.empty());
    EXPECT_EQ(orphan->stationNumber, "1234");
    EXPECT_EQ(orphan->pages.front().spacePages.begin()->first, 25u);
}

TEST_F(StationSimulation, ImagesTagSetsEventsAndProjectSettings)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath("welcome.png");
    {
        // Leaving this scope closes the file, which flushes the bytes to disk before addFile() is
        // given the path.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture bytes");
    }
    auto *resources = new VastelProjectResourceManager;
    const QUuid image = resources->addFile(picture);
    add(VastelProjectResourceManager::ARRAY_ID, resources, VastelProjectResourceManager::OBJECT_ID);
    const QUuid unknown = QUuid::createUuid();
    const ObjectId s = station(None, [&](TouchStation &record) {
        record.setWelcomeZoneImageId(0, image);
        // No stored file has this UUID: the slot's value still becomes its
        // URL, and no image is loaded for it.
        record.setWelcomeZoneImageId(1, unknown);
        // Both entries start with text in their welcome zones. The snapshot replaces it with the
        // URLs of the station's image slots, slot 0 for zoneA and slot 1 for zoneB, in each entry.
        PageSet entry;
        entry.welcome.zoneA = {3, QStringLiteral("kept?")};
        entry.welcome.zoneB = {3, QStringLiteral("keeps")};
        record.pageSets = {entry, entry};
        record.defaultSkin = 4;
        record.taggedSkins = {{2, 9}};
    });
    auto *enabled = new CustomTagSet;
    enabled->id = UserObjectId(1, QStringLiteral("Mood"));
    enabled->timeout = 30;
    // Arrives inverted in the snapshot: false here makes notSecondFlag true.
    enabled->allowManualOverrides = false;
    enabled->tagIds = {5, 6};
    const ObjectId enabledId = add(TagSet::ARRAY_ID, enabled);
    auto *disabled = new CustomTagSet;
    // A disabled set is left out, so the snapshot lists one tag set although two are stored.
    disabled->enabled = false;
    add(TagSet::ARRAY_ID, disabled);
    auto *toScene = new Lumek::SchedulingEvent;
    toScene->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
    toScene->targetId = 3;
    add(Lumek::SchedulingEvent::ARRAY_ID, toScene);
    // An event without a target is still listed, with targetKind 2, where the one aimed at a scene
    // gets 1.
    auto *untargeted = new Lumek::SchedulingEvent;
    add(Lumek::SchedulingEvent::ARRAY_ID, untargeted);
    auto *properties = new ProjectProperties;
    properties->locale.twelveHourClock = true;
    properties->locale.dateFormat = QStringLiteral("yyyy-MM-dd");
    add(0, properties, ProjectProperties::OBJECT_ID);

    const auto data = buildTouchProjectData(s, db);
    ASSERT_EQ(data->pages.size(), 2);
    for (const PageSet &entry : data->pages) {
        EXPECT_EQ(entry.welcome.zoneA.data.toString(), imageUrl(image));
        EXPECT_EQ(entry.welcome.zoneB.data.toString(), imageUrl(unknown));
    }
    EXPECT_EQ(imageUrl(image), "image://projectImages/" + image.toString(QUuid::WithoutBraces));
    ASSERT_EQ(data->images.size(), 1u);
    EXPECT_EQ(data->images.at(image), "picture bytes");
    EXPECT_EQ(data->stationByte, 4);
    EXPECT_EQ(data->stationMap, (std::map<quint32, quint8>{{2, 9}}));
    EXPECT_TRUE(data->dateFlag);
    EXPECT_EQ(data->dateFormat, "yyyy-MM-dd");

    ASSERT_EQ(data->tagSets.size(), 1);
    const auto &set = data->tagSets.front();
    EXPECT_EQ(set.id, qint32(enabledId));
    EXPECT_EQ(set.option, 30);
    EXPECT_TRUE(set.notSecondFlag);
    ASSERT_EQ(set.tags.size(), 2);
    EXPECT_EQ(set.tags[0].id, 5);
    EXPECT_EQ(set.tags[1].id, 6);

    ASSERT_EQ(data->events.size(), 2);
    EXPECT_EQ(data->events[0].targetKind, 1);
    EXPECT_EQ(data->events[0].targetId, 3);
    EXPECT_EQ(data->events[1].targetKind, 2);
}

TEST_F(StationSimulation, ASpaceParentCycleEndsTheWalkUp)
{
    // Spaces 0 and 1 are each other's parent, and the station names space 29, which is neither.
    // Looking upwards for 29 would go 0, 1, 0 and so on without a match, so the walk has to end by
    // itself.
    space(1, {}, None, 0, 0);
    space(0, {}, None, 0, 1);
    const ObjectId s = station(29);
    EXPECT_TRUE(spacesVisibleFrom(s, db).none());
    const auto cyclic = Archive::getObject<Space>(0, db);
    // Inside the loop a real ancestor is still found: 1 lies directly above 0. Space 5 is not on
    // the way, and the answer is false instead of an endless search.
    EXPECT_TRUE(cyclic->isBelow(1, db));
    EXPECT_FALSE(cyclic->isBelow(5, db));
}

} // namespace StationSimulationTests
