/*
 * Checks what a reload of PlaybackEngine builds from the objects of a project, such as number
 * maps, elements, output sets, playbacks, curve tables and pixel matrices. A test adds its objects
 * first, then reloads, then reads the engine's accessors or the log that the recording pieces
 * share with the fixture. A reload leaves the engine suspended, so tests that need frames call
 * resume before driving them. The death tests at the end check calls that are refused while the
 * engine runs and indexes past a table.
 */
#include "playback_project.h"

#include "lx_objects/project_properties.h"

#include <gtest/gtest.h>

using namespace PlaybackTest;

namespace {

// SetUp hands over the recording factories before a test body runs, because the pieces are made
// during the reload and would otherwise not write to log.
class PlaybackReload : public Project
{
protected:
    void SetUp() override
    {
        Project::SetUp();
        engine.setFactories(recordingFactories(log));
    }

    Log log = std::make_shared<std::vector<std::string>>();
    PlaybackEngine engine;
};

// Returns what was logged so far and leaves the log empty, so the next expectation sees just the
// calls made since. It swaps the vector's contents and keeps the shared pointer, so existing
// pieces go on writing to the same place.
std::vector<std::string> playbackReloadTake(const Log &log)
{
    std::vector<std::string> taken;
    taken.swap(*log);
    return taken;
}

} // namespace

TEST_F(PlaybackReload, FillsTheNumberMapsAndIndexesWithTheFirstObjectWinning)
{
    Archive::ObjectId first = 0, second = 0, third = 0;
    addFixture(7, 1, false, &first);
    // Number 7 is taken twice; the map must stay on first. Group objects 3 and 5 repeat this below
    // with number 4, where object 3 wins.
    addFixture(7, 1, false, &second);
    addFixture(9, 2, false, &third);
    addGroup(0, 1, {});
    addGroup(3, 4, {});
    addGroup(5, 4, {});
    addGroup(6, 8, {});
    addTimeline(2, 10, QStringLiteral("Intro"));
    // With an empty name the index builds one from the number: object 4 with number 11 is later
    // read as Timeline 11.
    addTimeline(4, 11, QString());
    addStaticScene(1, 20);
    addStaticScene(6, 21);

    engine.reload(QStringLiteral("/shows/a"), false);

    EXPECT_EQ(engine.fixtureByNumber(), (std::map<uint32_t, uint32_t>{{7, first}, {9, third}}));
    EXPECT_EQ(engine.groupByNumber(), (std::map<uint32_t, uint32_t>{{4, 3}, {8, 6}}))
        << "group object 0 is never entered";
    ASSERT_EQ(engine.timelineIndex().size(), 2u);
    ASSERT_NE(engine.timelineIndex().byNumber(11), nullptr);
    EXPECT_EQ(engine.timelineIndex().byNumber(11)->objectId, 4u);
    EXPECT_EQ(engine.timelineIndex().byNumber(11)->name, QStringLiteral("Timeline 11"));
    EXPECT_EQ(engine.timelineIndex().byId(2)->name, QStringLiteral("Intro"));
    EXPECT_EQ(engine.timelineIndex().byId(3), nullptr);
    EXPECT_EQ(engine.staticSceneIndex().idForNumber(21), 6);
    EXPECT_EQ(engine.staticSceneIndex().numberForId(1), 20);
    EXPECT_EQ(engine.staticSceneIndex().idForNumber(22), -1);
    EXPECT_EQ(engine.frameArrayFolder(), QStringLiteral("/shows/a/framearrays/"));
    EXPECT_TRUE(engine.isSuspended());
    EXPECT_TRUE(engine.skipsOutputOnce());

    engine.unload();
    EXPECT_TRUE(engine.fixtureByNumber().empty());
    EXPECT_TRUE(engine.groupByNumber().empty());
    EXPECT_EQ(engine.timelineIndex().size(), 0u);
    EXPECT_EQ(engine.staticSceneIndex().size(), 0u);
    EXPECT_TRUE(engine.activeElements().empty());
}

TEST_F(PlaybackReload, BuildsElementsOutputSetsAndPlaybacksAndSkipsTheFirstOutput)
{
    Archive::ObjectId daliFixture = 0;
    const QVector<quint32> plain = addFixture(1, 2);
    const QVector<quint32> dali = addFixture(2, 1, true, &daliFixture);
    // An element whose fixture is gone is not played.
    auto *orphan = new FixtureElement;
    // Nothing here adds a fixture 1500, so the reload finds no owner for this element.
    orphan->setOwner(1500, 0);
    const Archive::ObjectId orphanId = add(FixtureElement::ARRAY_ID, orphan);

    add(Controller::ARRAY_ID, new Controller, 0);
    add(Controller::ARRAY_ID, new Controller, 3);
    // Of the three universes this one names an existing controller, 3. The other two name
    // 0xFFFFFFFF and 39, for which there is no controller and so no output set to set up.
    auto *patched = new Universe(3, UniverseKey{UniverseKey::ArtNet, 1, 0});
    PatchRecord record;
    record.first = plain[1];
    patched->addPatchRecord(record);
    const Archive::ObjectId patchedId = add(Universe::ARRAY_ID, patched);
    add(Universe::ARRAY_ID, new Universe(0xFFFFFFFF, UniverseKey{UniverseKey::Dmx, 2, 0}));
    add(Universe::ARRAY_ID, new Universe(39, UniverseKey{UniverseKey::Dmx, 3, 0}));
    addCuelist(4);
    addStaticScene(8, 1);

    engine.reload(QString(), false);

    ASSERT_EQ(engine.activeElements().size(), 3u);
    for (quint32 id : plain) {
        ASSERT_NE(recording(engine.element(id)), nullptr);
        EXPECT_FALSE(engine.element(id)->isDali());
    }
    EXPECT_TRUE(engine.element(dali[0])->isDali()) << "a fixture with a DALI address gets a DALI element";
    EXPECT_EQ(engine.element(orphanId), nullptr);
    EXPECT_EQ(engine.activeOutputDrivers().size(), 2u);
    ASSERT_NE(recording(engine.cuelistPlayback(4)), nullptr);
    ASSERT_NE(recording(engine.staticScenePlayback(8)), nullptr);
    EXPECT_EQ(engine.cuelistPlayback(5), nullptr);
    // An id far beyond those in use gets null like a free one; unlike the table accessors tested
    // at the end, these lookups do not end the process.
    EXPECT_EQ(engine.cuelistPlayback(150), nullptr);
    EXPECT_EQ(engine.staticScenePlayback(100000), nullptr);

    // The universe has to be set up before its patched elements are connected, and the exact
    // comparison checks this order. Taking the log here also clears it for the frame checks below.
    const std::vector<std::string> setup = playbackReloadTake(log);
    EXPECT_EQ(setup, (std::vector<std::string>{describe("setupUniverse", 3, patchedId),
                                               describe("connect", patchedId, plain[1])}))
        << "universes without a controller or an output set are skipped";

    engine.resume();
    EngineFrameDriver driver(engine);
    driver.runFrame(60);
    EXPECT_TRUE(playbackReloadTake(log).empty()) << "the first frame after a reload sends nothing";
    // Just the sending is skipped: the elements are computed in the first frame as well.
    EXPECT_EQ(recording(engine.element(plain[0]))->computes, 1);
    driver.runFrame(120);
    // Both sets send, also controller 0 without a universe, in ascending order of controller id.
    EXPECT_EQ(playbackReloadTake(log), (std::vector<std::string>{describe("frameOutput", 0), describe("frameOutput", 3)}));
    EXPECT_EQ(recording(engine.cuelistPlayback(4))->steps, 2);
}

TEST_F(PlaybackReload, DanglingReferencesAreSkipped)
{
    Archive::ObjectId fixture = 0;
    const QVector<quint32> ids = addFixture(1, 1, false, &fixture);
    add(Controller::ARRAY_ID, new Controller, 2);
    auto *universe = new Universe(2, UniverseKey{UniverseKey::Dmx, 1, 0});
    // Of these four records just the first names an element of the project, so one connect call is
    // expected after setupUniverse.
    for (quint32 element : {ids[0], quint32(1999), quint32(5000), quint32(0xFFFFFFFF)}) {
        PatchRecord record;
        record.first = element;
        universe->addPatchRecord(record);
    }
    const Archive::ObjectId universeId = add(Universe::ARRAY_ID, universe);
    add(Universe::ARRAY_ID, new Universe(7000, UniverseKey{UniverseKey::Dmx, 2, 0}));
    addGroup(4, 1, {fixtureMember(fixture), fixtureMember(0xFFFF), groupMember(0xFFFF), groupMember(77)});

    engine.reload(QString(), false);
    const std::vector<std::string> setup = playbackReloadTake(log);
    EXPECT_EQ(setup, (std::vector<std::string>{describe("setupUniverse", 2, universeId),
                                               describe("connect", universeId, ids[0])}));
    EXPECT_EQ(engine.groupElements(4), std::vector<uint32_t>{ids[0]});

    // A fader on a group that does not exist is kept and stepped, reaching nothing.
    engine.setGroupFader(GroupFaderKey::groupKey(63), 0, 0, 0, 0);
    engine.resume();
    EngineFrameDriver driver(engine);
    driver.runFrames(2);
    // at() throws if the fader was dropped, so this line also proves that it was kept. users stays
    // 0 because no element took the fader as a master.
    EXPECT_EQ(engine.groupFaderStates().at(GroupFaderKey::groupKey(63)).level, 0);
    EXPECT_EQ(engine.groupFaderStates().at(GroupFaderKey::groupKey(63)).users, 0);
}

TEST_F(PlaybackReload, AProjectWithoutControllersStillComputesItsElements)
{
    const QVector<quint32> ids = addFixture(1, 3);
    engine.reload(QString(), false);
    engine.resume();
    EngineFrameDriver driver(engine);
    driver.runFrames(3);
    EXPECT_TRUE(engine.activeOutputDrivers().empty());
    for (quint32 id : ids)
        EXPECT_EQ(recording(engine.element(id))->computes, 3);
}

TEST_F(PlaybackReload, GroupElementsFollowFixturesAndNestedGroupsInAscendingOrder)
{
    Archive::ObjectId a = 0, b = 0;
    const QVector<quint32> first = addFixture(1, 2, false, &a);
    const QVector<quint32> second = addFixture(2, 1, false, &b);
    // Groups 1 and 2 contain each other, so following members must stop at a group already
    // visited. Both then reach the same three elements.
    addGroup(1, 1, {fixtureMember(b), groupMember(2)});
    addGroup(2, 2, {fixtureMember(a), groupMember(1), fixtureMember(1999)}); // loops back, names a missing fixture
    engine.reload(QString(), false);

    std::vector<uint32_t> expected{first[0], first[1], second[0]};
    // Sorted here as well, so the test does not depend on the ids addFixture hands out. An element
    // listed twice because of the loop would make the vectors differ in length.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(engine.groupElements(1), expected);
    EXPECT_EQ(engine.groupElements(2), expected);
    EXPECT_TRUE(engine.groupElements(40).empty());
    EXPECT_TRUE(engine.groupElements(70000).empty());
}

TEST_F(PlaybackReload, GroupFadersAreDroppedOrReappliedWithFreshUserCounts)
{
    Archive::ObjectId fixture = 0;
    const QVector<quint32> ids = addFixture(1, 2, false, &fixture);
    addGroup(1, 1, {fixtureMember(fixture)});
    engine.reload(QString(), false);
    const uint32_t key = GroupFaderKey::groupKey(1);
    engine.setGroupFader(key, 0, 0x4000, 0, 0);
    // users counts elements, not groups or fixtures: the one fixture in the group has two
    // elements, each of which adds itself once in addMaster.
    EXPECT_EQ(engine.groupFaderStates().at(key).users, 2);

    engine.reload(QString(), true);
    // The reload made new elements with empty master lists, and each raises users again. Without a
    // reset to 0 first, the count would be 2 + 2 = 4.
    EXPECT_EQ(engine.groupFaderStates().at(key).users, 2) << "counted again on the new elements, not added";
    for (quint32 id : ids)
        EXPECT_EQ(recording(engine.element(id))->masters.size(), 1u);

    engine.reload(QString(), false);
    EXPECT_TRUE(engine.groupFaderStates().empty());
}

TEST_F(PlaybackReload, CurveTablesAndTheProjectSettingAreTaken)
{
    add(CrossfadePath::ARRAY_ID, new CrossfadePath, 3);
    add(DimmerCurve::ARRAY_ID, new DimmerCurve, 31);
    add(FxTable::ARRAY_ID, new FxTable, 0);
    auto *properties = new ProjectProperties;
    properties->playbackSetting = 7;
    add(0, properties, ProjectProperties::OBJECT_ID);
    engine.reload(QString(), false);
    EXPECT_TRUE(engine.crossfadePath(3).isValid());
    EXPECT_FALSE(engine.crossfadePath(2).isValid());
    EXPECT_TRUE(engine.dimmerCurve(31).isValid());
    EXPECT_TRUE(engine.fxTable(0).isValid());
    EXPECT_EQ(engine.livePlayback(0)->setting(), 7);
    // Live playback 1 does not take the project's 7: it reads 10 and has the lowest flag bit set.
    EXPECT_EQ(engine.livePlayback(1)->setting(), 10);
    EXPECT_EQ(engine.livePlayback(1)->flags() & 1, 1u);
    engine.unload();
    EXPECT_FALSE(engine.crossfadePath(3).isValid());
}

TEST_F(PlaybackReload, PixelMatricesMapPlayedElementsToTheirFirstPosition)
{
    Archive::ObjectId fixture = 0;
    const QVector<quint32> ids = addFixture(1, 3, false, &fixture);
    auto *matrix = new PixelMatrix;
    matrix->setSize({10, 10});
    PixmatFixtureInfo whole;
    whole.fixtureId = fixture;
    // This id stands for the whole fixture: from (2, 1) its three elements take the cells (2, 1),
    // (3, 1) and (4, 1).
    whole.elementId = 0xFFFFFFFF;
    whole.position = {2, 1};
    matrix->addPlacement(whole, db);
    PixmatFixtureInfo again;
    again.fixtureId = fixture;
    // The same element placed again, at what is the fourth listed cell, number 3. The map has one
    // entry per element, so ids[0] must stay at 0.
    again.elementId = ids[0];
    again.position = {0, 3};
    matrix->addPlacement(again, db);
    const Archive::ObjectId matrixId = add(PixelMatrix::ARRAY_ID, matrix);
    add(PixelMatrix::ARRAY_ID, new PixelMatrix); // nothing placed: no entry

    engine.reload(QString(), false);
    ASSERT_EQ(engine.pixelMatrices().size(), 1u);
    // The listed cells in their order (2, 1), (3, 1), (4, 1), (0, 3), as a
    // frame file holds their pixels; the empty cells between them count not.
    const std::map<uint32_t, uint32_t> expected{{ids[0], 0}, {ids[1], 1}, {ids[2], 2}};
    EXPECT_EQ(engine.pixelMatrices().at(matrixId), expected) << "the element placed twice keeps its first position";
}

using PlaybackReloadDeathTest = PlaybackReload;

TEST_F(PlaybackReloadDeathTest, ReloadUnloadAndStartWhileRunningEndTheProcess)
{
    // The engine starts a thread, so the child process is made by running the test binary afresh
    // instead of by a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *trap = "Error Trap: 'isRunning\\(\\)' is TRUE at line [0-9]+ in file .*playback_engine";
    // The statement runs in a child process, so the engine here in the parent is never started and
    // each block has to call start itself.
    EXPECT_DEATH(
        {
            engine.start();
            engine.reload(QString(), false);
        },
        trap);
    EXPECT_DEATH(
        {
            engine.start();
            engine.unload();
        },
        trap);
    EXPECT_DEATH(
        {
            engine.start();
            engine.start();
        },
        trap);
}

TEST(PlaybackTablesDeathTest, AccessorsPastTheirTablesEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlaybackEngine engine;
    // 15 and 31 are the last legal indexes and answer with an invalid entry, as nothing was
    // loaded; 16 and 32 are the first to fail the assert.
    EXPECT_FALSE(engine.crossfadePath(15).isValid());
    EXPECT_FALSE(engine.dimmerCurve(31).isValid());
    EXPECT_FALSE(engine.fxTable(31).isValid());
    EXPECT_DEATH(engine.crossfadePath(16), "Assert: 'p < Vastel::MAX_CROSSFADEPATH_OBJECTS' is FALSE");
    EXPECT_DEATH(engine.dimmerCurve(32), "Assert: 'p < Vastel::MAX_DIMMERCURVE_OBJECTS' is FALSE");
    EXPECT_DEATH(engine.fxTable(32), "Assert: 'p < Vastel::MAX_FXTABLE_OBJECTS' is FALSE");
}
