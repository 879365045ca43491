/*
 * Tests a SpaceEngine built by hand, with no engine thread, on projects whose playbacks log the
 * calls they get. A test fills the project, calls reload so that the engine derives its hierarchy
 * and indexes, and then makes requests. Results show in three places: the state of a space, the
 * log of playback calls, and the events sent to the application object. Changes gather in the
 * engine until postChanges posts them together, and they arrive only when the tap delivers them.
 */
#include "lx_engine/playback/playback_events.h"
#include "lx_engine/playback/space_engine.h"

#include "playback_project.h"
#include "triggers_test_support.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <climits>

using ::testing::ElementsAre;
using TriggersTest::LogCapture;

namespace {

// Takes the space events posted to the application object.
class SpacesEventTap : public QObject
{
public:
    // Reports left from before are delivered ahead of installing the filter, so they do not count
    // for this tap.
    SpacesEventTap()
    {
        deliver();
        PlaybackTest::application().installEventFilter(this);
    }
    ~SpacesEventTap() override { PlaybackTest::application().removeEventFilter(this); }

    void deliver() { QCoreApplication::sendPostedEvents(&PlaybackTest::application()); }

    // The lists changed and changes grow together, so one index in both belongs to the same event.
    // Override reports are separate events with a count of their own.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == PlaybackAPI::SpaceStatesChangeEvent::eventType()) {
            auto *states = static_cast<PlaybackAPI::SpaceStatesChangeEvent *>(event);
            changed.push_back(states->changed);
            changes.push_back(states->sceneChanges);
            return true;
        }
        if (event->type() == PlaybackAPI::SpaceOverrideChangeEvent::eventType()) {
            overrides.push_back(static_cast<PlaybackAPI::SpaceOverrideChangeEvent *>(event)->overrides);
            return true;
        }
        return false;
    }

    std::vector<bitvector> changed;
    std::vector<std::vector<SceneStateChange>> changes;
    std::vector<std::map<uint32_t, OverrideValues>> overrides;
};

// Writes each record as space:scene=state, in recorded order. In the expectations below, state 1
// is active, 0 ended, 2 overridden in its own space and 3 overridden by a parent, so 4:6=3 means
// Scene 6 of space 4, overridden from above. A blank follows each record, including the last, and
// the expected strings need it too.
std::string spacesChanges(const std::vector<SceneStateChange> &changes)
{
    std::string text;
    for (const SceneStateChange &c : changes)
        text += std::to_string(c.space) + ":" + std::to_string(c.scene) + "=" + std::to_string(c.state) + " ";
    return text;
}

// The bits come out in rising order, so the expected lists have to be in rising order as well.
std::vector<uint32_t> spacesBits(const bitvector &bits)
{
    std::vector<uint32_t> out;
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        out.push_back(uint32_t(bit));
    return out;
}

class SpacesProject : public PlaybackTest::Project
{
protected:
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        PlaybackTest::application();
        // The playbacks share this vector with the fixture, so tests empty it with clear().
        // Assigning a new vector would leave existing playbacks writing to the old one.
        log = std::make_shared<std::vector<std::string>>();
    }

    // A playback is named by its kind and id, and the log puts that name before the call, as in
    // static2.stop(0,0). A plain playback carries the id of its space, not of a scene. The lambdas
    // keep a pointer to the fixture and read the log when a playback is made, so the fixture has
    // to outlive the engine that holds them.
    SpaceEngine::Makers makers()
    {
        SpaceEngine::Makers m;
        m.staticScene = [this](const Archive::ObjectPtr<StaticScene> &scene) -> std::unique_ptr<PlaybackBase> {
            return std::make_unique<PlaybackTest::RecordingPlayback>("static" + std::to_string(scene->objectId()),
                                                                     scene->objectId(), log);
        };
        m.timeline = [this](const Archive::ObjectPtr<Cuelist> &cuelist) -> std::unique_ptr<PlaybackBase> {
            return std::make_unique<PlaybackTest::RecordingPlayback>(
                "timeline" + std::to_string(cuelist->objectId()), cuelist->objectId(), log);
        };
        m.plain = [this](uint32_t space) -> std::unique_ptr<PlaybackBase> {
            return std::make_unique<PlaybackTest::RecordingPlayback>("plain" + std::to_string(space), space, log);
        };
        return m;
    }

    // 0 root; 1 Dependent in 0; 2 Independent in 0; 3 Independent Except Off
    // in 0; 4 Dependent in 1. One fixture per space, a DALI fixture in 1.
    void buildTree()
    {
        // Space id n has number 10 + n, so mixing up ids and numbers shows in the lookups.
        // 0xFFFFFFFF as the parent means that there is none.
        addSpace(0, 10, Space::Dependent, 0xFFFFFFFF);
        addSpace(1, 11, Space::Dependent, 0);
        addSpace(2, 12, Space::Independent, 0);
        addSpace(3, 13, Space::IndependentExceptOff, 0);
        addSpace(4, 14, Space::Dependent, 1);
        for (quint32 space = 0; space < 5; ++space) {
            Archive::ObjectId fixture;
            elementsOf[space] = addFixture(100 + space, 1, false, &fixture);
            // The instance is what puts a fixture's elements into a space. Its id equals the
            // space's here; the DALI fixture in space 1 uses instance 10.
            addInstance(space, fixture, space);
        }
        Archive::ObjectId dali;
        daliElements = addFixture(200, 1, true, &dali);
        addInstance(10, dali, 1);
        addStaticScene(1, 1);
        addStaticScene(2, 2);
        addStaticScene(3, 3);
        addCuelist(4);
        // The arguments are id, number, kind, space and content. Only spaces 0 and 1 have an Off
        // scene, so spaces 3 and 4 are the ones that can end up with no active scene. Static scene
        // 1 serves three spaces: 1, 0 and 3.
        addScene(1, 1, Scene::Static, 1, 1);
        addScene(2, 2, Scene::Static, 1, 2);
        addScene(3, 3, Scene::Off, 1, 3);
        addScene(4, 4, Scene::Static, 0, 1);
        addScene(5, 5, Scene::Off, 0, 3);
        addScene(6, 6, Scene::Static, 4, 2);
        addScene(7, 7, Scene::TimelineScene, 3, 4);
        addScene(8, 8, Scene::Static, 3, 1);
    }

    PlaybackTest::Log log;
    std::map<quint32, QVector<quint32>> elementsOf;
    QVector<quint32> daliElements;
};

} // namespace

TEST_F(SpacesProject, HierarchyFollowsTheSpaceTypes)
{
    buildTree();
    SpaceEngine spaces(makers());
    spaces.reload();
    const auto element = [&](quint32 space) { return elementsOf[space][0]; };

    // An element counts for its own space and on upwards through Dependent spaces: that of space 4
    // passes through 1 and reaches 0, while that of space 2 stays where it is. DALI elements are
    // kept in a set of their own and do not appear in sceneFixels.
    EXPECT_THAT(spacesBits(*spaces.runtime(0)->sceneFixels), ElementsAre(element(0), element(1), element(4)))
        << "dependent descendants only";
    EXPECT_THAT(spacesBits(spaces.runtime(0)->allFixels),
                ElementsAre(element(0), element(1), element(3), element(4)))
        << "the Off scene also reaches an Independent Except Off child";
    EXPECT_THAT(spacesBits(spaces.runtime(0)->sceneDaliFixels), ElementsAre(daliElements[0]));
    EXPECT_THAT(spacesBits(spaces.runtime(1)->sceneDaliFixels), ElementsAre(daliElements[0]));
    EXPECT_TRUE(spaces.runtime(1)->allFixels.test(element(4)));
    EXPECT_THAT(spacesBits(*spaces.runtime(2)->sceneFixels), ElementsAre(element(2)));
    // These sets hold direct children only: 4 is not in the root's set, though its element is
    // among the root's fixels. Spaces 2 and 3 are stored with parent 0 but report -1, because the
    // type decides whether a stored parent counts.
    EXPECT_THAT(spacesBits(spaces.runtime(0)->children), ElementsAre(1u));
    EXPECT_THAT(spacesBits(spaces.runtime(1)->children), ElementsAre(4u));
    EXPECT_EQ(spaces.runtime(4)->parent, 1);
    EXPECT_EQ(spaces.runtime(2)->parent, -1);
    EXPECT_EQ(spaces.runtime(3)->parent, -1);

    EXPECT_EQ(spaces.offScene(1), 3);
    EXPECT_EQ(spaces.offScene(2), -1);
    EXPECT_EQ(spaces.spaceScenes(1), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(spaces.spaceScenes(30).empty());
    EXPECT_EQ(spaces.spaceForNumber(14), 4);
    EXPECT_EQ(spaces.sceneForNumber(7), 7);
    // First goes by scene id and not by space id: Scene 1 in space 1 comes before Scene 4 in space
    // 0.
    EXPECT_EQ(spaces.spaceOfStaticScene(1), 1) << "a static scene in two spaces belongs to the first";
    EXPECT_EQ(spaces.spaceOfCuelist(4), 3);

    spaces.reload();
    EXPECT_EQ(spaces.spaceScenes(1), (std::vector<uint32_t>{1, 2, 3})) << "a second load lists each scene once";

    EXPECT_EQ(SpaceEngine::typeName(0), QStringLiteral("Dependent"));
    EXPECT_EQ(SpaceEngine::typeName(1), QStringLiteral("Independent"));
    EXPECT_EQ(SpaceEngine::typeName(2), QStringLiteral("Independent Except Off"));
    EXPECT_EQ(SpaceEngine::typeName(7), QStringLiteral("Unknown"));
}

TEST_F(SpacesProject, AFixtureCountsUnderItsFirstInstancesSpace)
{
    addSpace(0, 1, Space::Independent, 0xFFFFFFFF);
    addSpace(1, 2, Space::Independent, 0xFFFFFFFF);
    Archive::ObjectId fixture;
    const QVector<quint32> elements = addFixture(1, 2, false, &fixture);
    // Instance 3 comes before instance 5, so both elements go to space 1, even though instance 5
    // names the lower space id. They must not be counted in space 0 as well.
    addInstance(3, fixture, 1);
    addInstance(5, fixture, 0);
    SpaceEngine spaces(makers());
    spaces.reload();
    EXPECT_THAT(spacesBits(*spaces.runtime(1)->sceneFixels), ElementsAre(elements[0], elements[1]));
    EXPECT_TRUE(spaces.runtime(0)->sceneFixels->none());
}

TEST_F(SpacesProject, ParentLoopsAndMissingParentsEndTheWalks)
{
    // Spaces 5 and 6 name each other as parent, 7 names a space that is not there, and 8 names
    // itself. Walks up and down the hierarchy have to end on each of these, or the test hangs.
    addSpace(5, 1, Space::Dependent, 6);
    addSpace(6, 2, Space::Dependent, 5);
    addSpace(7, 3, Space::Dependent, 29);
    addSpace(8, 4, Space::Dependent, 8);
    Archive::ObjectId fixture;
    const QVector<quint32> elements = addFixture(1, 1, false, &fixture);
    addInstance(0, fixture, 5);
    addStaticScene(1, 1);
    addScene(1, 1, Scene::Static, 5, 1);
    addScene(2, 2, Scene::Static, 8, 1);
    SpaceEngine spaces(makers());
    spaces.reload();
    EXPECT_TRUE(spaces.runtime(6)->sceneFixels->test(elements[0]));
    EXPECT_THAT(spacesBits(spaces.runtime(5)->children), ElementsAre(6u));
    EXPECT_THAT(spacesBits(spaces.runtime(6)->children), ElementsAre(5u));
    EXPECT_EQ(spaces.runtime(7)->parent, 29) << "recorded, though the walk stops at the missing space";
    EXPECT_TRUE(spaces.runtime(8)->children.none()) << "a space is not its own child";

    // The propagations over the loop end as well.
    spaces.startScene(1, 0, 10);
    // The override goes from 5 to its child 6 and ends on coming round to 5 again, so a space does
    // not override itself through the loop.
    EXPECT_TRUE(spaces.spaceState(6).overriddenByParent);
    EXPECT_FALSE(spaces.spaceState(5).overriddenByParent);
    spaces.startScene(2, 0, 10);
    spaces.releaseScene(1, 0, 20);
    EXPECT_FALSE(spaces.spaceState(6).overriddenByParent);
}

TEST_F(SpacesProject, StartAndReleaseRecordOneChangePerScene)
{
    buildTree();
    SpaceEngine spaces(makers());
    spaces.reload();
    SpacesEventTap tap;
    LogCapture lines;

    spaces.startScene(1, 50, 100);
    EXPECT_EQ(spaces.spaceState(1), (SpaceState{0, 1, false, false}));
    EXPECT_TRUE(lines.contains(5, 2, "Started Scene 1 in Space 11")) << ::testing::PrintToString(lines.texts());
    spaces.startScene(1, 50, 110);
    spaces.postChanges();
    tap.deliver();
    ASSERT_EQ(tap.changes.size(), 1u);
    EXPECT_EQ(spacesChanges(tap.changes[0]), "1:1=1 ") << "restarting the active scene records no state 0";

    // The first start records 1:1=0 and 1:2=1. The second turns them into 1:1=1 and 1:2=0 without
    // moving them, so the receiver gets the final state of each scene, in the order in which the
    // scenes first changed.
    spaces.startScene(2, 50, 120);
    spaces.startScene(1, 50, 120);
    spaces.postChanges();
    tap.deliver();
    ASSERT_EQ(tap.changes.size(), 2u);
    EXPECT_EQ(spacesChanges(tap.changes[1]), "1:1=1 1:2=0 ") << "a scene's later state replaces its record in place";

    // The parent's start overrides the dependent descendants, not the others.
    spaces.startScene(6, 0, 130);
    spaces.startScene(8, 0, 130);
    spaces.postChanges();
    tap.deliver();
    spaces.startScene(4, 0, 140);
    EXPECT_TRUE(spaces.spaceState(1).overriddenByParent);
    EXPECT_TRUE(spaces.spaceState(4).overriddenByParent);
    EXPECT_FALSE(spaces.spaceState(3).overriddenByParent);
    EXPECT_FALSE(spaces.spaceState(2).overriddenByParent);
    spaces.postChanges();
    tap.deliver();
    EXPECT_EQ(spacesChanges(tap.changes.back()), "0:4=1 1:1=3 4:6=3 ");
    EXPECT_THAT(spacesBits(tap.changed.back()), ElementsAre(0u, 1u, 4u));

    // Released, each child returns to its own state: 2 with its own override.
    spaces.setOverride(4, OverrideValues());
    // The order again shows what changed first: the override listed 4:6 before the release added
    // the others. The root falls back to its Off scene 5, but unlike a direct start of that scene
    // this leaves the children's scenes alone, and space 1 shows Scene 1 again.
    spaces.releaseScene(4, 20, 150);
    spaces.postChanges();
    tap.deliver();
    EXPECT_EQ(spacesChanges(tap.changes.back()), "4:6=2 0:4=0 0:5=1 1:1=1 ");
    EXPECT_EQ(spaces.spaceState(0).activeScene, 5) << "the Off scene becomes active";
    EXPECT_FALSE(spaces.spaceState(1).overriddenByParent);

    // A space without an Off scene ends with no active scene and no record.
    spaces.releaseScene(8, 0, 160);
    spaces.postChanges();
    tap.deliver();
    EXPECT_EQ(spacesChanges(tap.changes.back()), "3:8=0 ");
    EXPECT_THAT(spacesBits(tap.changed.back()), ElementsAre(3u));
    EXPECT_EQ(spaces.spaceState(3).activeScene, -1);

    // The seventh postChanges in this test. The six before it had something to report; this one
    // must not post even an empty event.
    spaces.postChanges();
    tap.deliver();
    EXPECT_EQ(tap.changes.size(), 6u) << "nothing changed, nothing posted";
}

TEST_F(SpacesProject, StartsRetireThePlaybackOnlyAfterAFrame)
{
    buildTree();
    SpaceEngine spaces(makers());
    spaces.reload();
    spaces.startScene(1, 30, 100);
    spaces.stepPlaybacks(100);
    log->clear();

    // Only a playback that has been through a frame is kept to fade out. The first static1 was
    // stepped at 100 and becomes the previous one. static2 has not been stepped when the next
    // start comes, so it is stopped at once and does not push static1 out.
    spaces.startScene(2, 30, 110);
    spaces.startScene(1, 40, 110);
    EXPECT_EQ(*log, (std::vector<std::string>{"static2.startSceneNow(110,30)", "static2.stop(0,0)",
                                              "static1.startSceneNow(110,40)"}))
        << "the unstepped playback is stopped and deleted without a fade";
    // Both playbacks now belong to Scene 1: previous comes from the first start and current from
    // the third, which has not seen a frame yet.
    const SpaceRuntime &rt = *spaces.runtime(1);
    ASSERT_TRUE(rt.previous && rt.current);
    EXPECT_EQ(rt.previous->objectId(), 1) << "the playback of the first start still fades out";
    EXPECT_FALSE(rt.stepped);

    log->clear();
    spaces.stepPlaybacks(120);
    // Scene 2 is not the active scene, but a release works on the space the scene belongs to. It
    // reaches both playbacks there, one with fade 0 and the other with the requested 25.
    spaces.releaseScene(2, 25, 130);
    EXPECT_EQ(*log, (std::vector<std::string>{"static1.releaseAt(130,0)", "static1.releaseAt(130,25)"}));

    // A missing content still makes the scene active, without a playback.
    addScene(9, 9, Scene::Static, 1, 77);
    spaces.reload();
    log->clear();
    spaces.startScene(9, 0, 140);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(spaces.spaceState(1).activeScene, 9);
}

TEST_F(SpacesProject, OffSceneReleasesTheChildrenAndCoversTheirFixels)
{
    buildTree();
    SpaceEngine spaces(makers());
    spaces.reload();
    spaces.startScene(6, 0, 100);
    spaces.startScene(7, 0, 100);
    spaces.stepPlaybacks(100);
    // Started after the step, so this playback has not seen a frame. The root's Off scene still
    // releases it with the fade of 60, whereas another start in space 1 would stop it outright.
    spaces.startScene(1, 0, 100);
    log->clear();

    spaces.startScene(5, 60, 200);
    EXPECT_EQ(*log, (std::vector<std::string>{"static1.releaseAt(200,60)", "static2.releaseAt(200,60)"}))
        << "space 1's fresh playback and space 4's, not the Independent Except Off space's timeline";
    // Space 1 falls back to its own Off scene 3, while space 4 has none and ends at -1. Neither
    // counts as overridden by its parent, because the Off scene released them. Space 3 keeps Scene
    // 7, although the root's allFixels takes in its element.
    EXPECT_EQ(spaces.spaceState(1), (SpaceState{0, 3, false, false}));
    EXPECT_EQ(spaces.spaceState(4), (SpaceState{0, -1, false, false}));
    EXPECT_EQ(spaces.spaceState(3).activeScene, 7) << "its state does not change";
    EXPECT_EQ(spaces.runtime(0)->current->objectId(), 0) << "a plain playback of the space";
    EXPECT_EQ(spaces.runtime(0)->current->isActive(), false);
}

TEST_F(SpacesProject, OverridesShareOnePlaybackAndMergeTheirReport)
{
    buildTree();
    SpaceEngine spaces(makers());
    spaces.reload();
    SpacesEventTap tap;
    spaces.startScene(1, 0, 100);
    spaces.stepPlaybacks(100);
    // Posted here but delivered only together with the next report, so the checks further down
    // look at the last event in the tap.
    spaces.postChanges();
    log->clear();

    OverrideValues first;
    first.words[0] = 0x8000;
    first.words[5] = 30;
    first.words[6] = 2;
    spaces.setOverride(1, first);
    const PlaybackBase *playback = spaces.runtime(1)->current.get();
    // Merged word by word with the first override: word 0 goes from 0x8000 to 0x4000, word 1 from
    // -1 to 0x10000, and word 6 keeps its 2 because it is -1 here. Word 5 follows another rule:
    // the 90 is dropped and the earlier 30 stays.
    OverrideValues second;
    second.words[0] = 0x4000;
    second.words[1] = 0x10000;
    second.words[5] = 90;
    spaces.setOverride(1, second);
    EXPECT_EQ(spaces.runtime(1)->current.get(), playback) << "one override playback";
    EXPECT_EQ(spaces.spaceState(1), (SpaceState{0, 1, true, false}));
    EXPECT_TRUE(spaces.spaceState(4).overriddenByParent);

    // Requests for spaces that do not exist must leave no entry, so the report holds space 1
    // alone.
    spaces.setOverride(30, first);
    spaces.setOverride(-1, first);
    spaces.postChanges();
    tap.deliver();
    ASSERT_EQ(tap.overrides.size(), 1u);
    ASSERT_EQ(tap.overrides[0].size(), 1u);
    const OverrideValues &report = tap.overrides[0].at(1);
    EXPECT_THAT(report.words, ElementsAre(0x4000, 0x10000, -1, -1, -1, 30, 2))
        << "later words that are not -1 win; the first fade and path stay";
    EXPECT_EQ(spacesChanges(tap.changes.back()), "1:1=2 ");
    EXPECT_THAT(spacesBits(tap.changed.back()), ElementsAre(1u)) << "space 4 was already overridden by the start";
}

TEST_F(SpacesProject, SpaceFadersMultiplyDownTheHierarchy)
{
    buildTree();
    SpaceEngine spaces(makers());
    spaces.reload();
    GroupFaderState a, b;
    a.level = b.level = 0x8000;
    std::vector<uint32_t> touched;
    // The callback is told of the elements that the fader reaches: those of the root and its
    // Dependent descendants, then the DALI element. It is optional, and an empty one is passed on
    // the next line.
    spaces.addSpaceFader(0, &a, [&](uint32_t fixel) { touched.push_back(fixel); });
    spaces.addSpaceFader(1, &b, ElementCallback());
    EXPECT_THAT(touched, ElementsAre(elementsOf[0][0], elementsOf[1][0], elementsOf[4][0], daliElements[0]));

    bitvector changed(30);
    // Only spaces 0 and 1 are marked, yet space 4 gets a new level too, because the refresh
    // carries on into the children. With 0x10000 as full, 0x8000 times 0x8000 gives 0x4000, or 25
    // percent, in space 1. Space 4 has no fader of its own and takes that level over.
    changed.set(0);
    changed.set(1);
    spaces.refreshFaderLevels(changed);
    EXPECT_EQ(spaces.runtime(0)->faderLevel, 0x8000);
    EXPECT_EQ(spaces.runtime(1)->faderLevel, 0x4000);
    EXPECT_EQ(spaces.runtime(4)->faderLevel, 0x4000);
    EXPECT_EQ(spaces.spaceState(1).faderPercent, 25);
    EXPECT_EQ(spaces.spaceState(0).faderPercent, 50);
    EXPECT_EQ(spaces.runtime(2)->faderLevel, 0x10000);

    spaces.removeSpaceFader(0, &a, ElementCallback());
    // With the root's fader gone, only the 0x8000 of space 1 is left above space 4, hence 50
    // percent. clearSpaceFaders needs no refresh after it: the levels are back at full when it
    // returns.
    spaces.refreshFaderLevels(changed);
    EXPECT_EQ(spaces.spaceState(4).faderPercent, 50);
    spaces.clearSpaceFaders();
    EXPECT_EQ(spaces.runtime(1)->faderLevel, 0x10000);

    spaces.startScene(1, 0, 10);
    // A reset makes the Off scene the active one, 3 in space 1, or sets -1 where there is none as
    // in space 2, and puts the fader at 100 percent.
    spaces.resetStates();
    EXPECT_EQ(spaces.spaceState(1), (SpaceState{100, 3, false, false}));
    EXPECT_EQ(spaces.spaceState(2), (SpaceState{100, -1, false, false}));
}

TEST_F(SpacesProject, UnknownScenesAndSpacesDoNothing)
{
    buildTree();
    addScene(20, 20, Scene::Static, 30, 1);
    SpaceEngine spaces(makers());
    spaces.reload();
    SpacesEventTap tap;
    // Scene 20 exists but names a space that is not in the project; Scene 99 does not exist at
    // all. Both have to end before a playback is made or a change recorded.
    for (uint32_t scene : {20u, 99u}) {
        spaces.startScene(scene, 0, 1);
        spaces.releaseScene(scene, 0, 1);
    }
    spaces.attachPlayback(31, nullptr);
    spaces.addSpaceFader(30, nullptr, ElementCallback());
    spaces.postChanges();
    tap.deliver();
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(tap.changes.empty());
    EXPECT_EQ(spaces.spaceState(30), (SpaceState{0, -1, false, false}));

    // After clear, runtime returns null even for ids that were valid before, so callers have to
    // check its result.
    spaces.clear();
    EXPECT_EQ(spaces.runtime(1), nullptr);
    EXPECT_TRUE(spaces.spaceScenes(1).empty());
}

TEST_F(SpacesProject, ProjectEditsFollowTheIndexesAndStates)
{
    buildTree();
    SpaceEngine spaces(makers());
    spaces.reload();
    SpacesEventTap tap;
    // Builds an object that is not stored in the project. A change entry holds the id, the new
    // object and the old one: an empty new object means deleted, an empty old one added. The first
    // call below deletes Scenes 2 and 3, renumbers 6 to 60 and adds 12 to space 2.
    const auto sceneObject = [](quint32 number, quint8 kind, quint32 space, quint32 content) {
        auto *scene = new Scene;
        scene->id = UserObjectId(number, QString());
        scene->type = kind;
        scene->location.spaceId = space;
        scene->contentId = content;
        return Archive::ObjectPtr<Scene>(scene, 0, 0);
    };
    const auto spaceObject = [](quint32 number, quint8 type, quint32 parent) {
        auto *space = new Space;
        space->id = UserObjectId(number, QString());
        space->type = type;
        space->location.spaceId = parent;
        return Archive::ObjectPtr<Space>(space, 0, 0);
    };

    spaces.startScene(2, 0, 10);
    spaces.postChanges();
    tap.deliver();
    // Remembers how many events came before the edits, so that the loop further down looks only at
    // later ones.
    const size_t reports = tap.changes.size();
    spaces.onScenesChanged({{2, {}, sceneObject(2, Scene::Static, 1, 2)},
                            {3, {}, sceneObject(3, Scene::Off, 1, 3)},
                            {6, sceneObject(60, Scene::Static, 4, 2), sceneObject(6, Scene::Static, 4, 2)},
                            {12, sceneObject(12, Scene::Static, 2, 9), {}}});
    EXPECT_EQ(spaces.spaceState(1), (SpaceState{})) << "the deleted active scene empties the state";
    EXPECT_EQ(spaces.spaceScenes(1), (std::vector<uint32_t>{1}));
    EXPECT_EQ(spaces.offScene(1), -1);
    EXPECT_EQ(spaces.spaceOfStaticScene(3), -1);
    // The old number has to leave the index when the new one enters it, or 6 would go on finding
    // the renumbered scene.
    EXPECT_EQ(spaces.sceneForNumber(6), -1);
    EXPECT_EQ(spaces.sceneForNumber(60), 6);
    EXPECT_EQ(spaces.sceneForNumber(12), 12);
    EXPECT_EQ(spaces.spaceScenes(2), (std::vector<uint32_t>{12}));
    EXPECT_EQ(spaces.spaceOfStaticScene(9), 2);
    spaces.postChanges();
    tap.deliver();
    // The emptied state itself is not reported; the dependent child that
    // the deleted scene overrode shows its own state again.
    for (size_t i = reports; i < tap.changes.size(); ++i)
        for (const SceneStateChange &change : tap.changes[i])
            EXPECT_NE(change.space, 1) << "no report for the emptied state";
    EXPECT_TRUE(spaces.runtime(4)->overriders.none());
    EXPECT_FALSE(spaces.spaceState(4).overriddenByParent);

    // Space 1 stops being Dependent: it leaves the hierarchy, and its child
    // no longer counts the root as overriding it through it.
    spaces.startScene(4, 0, 20);
    spaces.startScene(1, 0, 20);
    // There is one bit for each space that overrides this one, so losing one overrider does not
    // clear the others. The root's bit is there because of the path through space 1, and that path
    // is about to be cut.
    EXPECT_TRUE(spaces.runtime(4)->overriders.test(0));
    EXPECT_TRUE(spaces.runtime(4)->overriders.test(1));
    {
        // The project holds the edit before the engine hears of it.
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Space> stored(Archive::Database::find(db).editObject(Space::ARRAY_ID, 1));
        stored->type = Space::Independent;
        edit.commit();
    }
    // One call mixes a change of type, a move and a new number, and the entries touch each other:
    // space 4 moves under space 2, which is itself renumbered from 12 to 22 in the same list.
    spaces.onSpacesChanged({{1, spaceObject(11, Space::Independent, 0), spaceObject(11, Space::Dependent, 0)},
                            {4, spaceObject(14, Space::Dependent, 2), spaceObject(14, Space::Dependent, 1)},
                            {2, spaceObject(22, Space::Independent, 0), spaceObject(12, Space::Independent, 0)}});
    EXPECT_EQ(spaces.runtime(1)->parent, -1);
    EXPECT_FALSE(spaces.runtime(4)->overriders.test(1));
    EXPECT_FALSE(spaces.runtime(0)->children.test(1));
    EXPECT_FALSE(spaces.runtime(0)->sceneFixels->test(elementsOf[1][0]));
    // A new parent counts at once: its Off scene and its scenes reach the
    // child's state without a reload.
    EXPECT_EQ(spaces.runtime(4)->parent, 2);
    EXPECT_EQ(spaces.spaceForNumber(22), 2);
    EXPECT_EQ(spaces.spaceForNumber(12), -1);

    spaces.onSpacesChanged({{4, {}, spaceObject(14, Space::Dependent, 1)}});
    EXPECT_EQ(spaces.runtime(4), nullptr);
    EXPECT_TRUE(spaces.spaceScenes(4).empty());
    EXPECT_EQ(spaces.spaceForNumber(14), -1);
    // Scene 6 is still stored with space 4 as its location. Starting it must not bring the deleted
    // space's state back.
    spaces.startScene(6, 0, 30);
    EXPECT_EQ(spaces.spaceState(4), (SpaceState{}));
}

TEST_F(SpacesProject, TagEditsMoveTheirNumbers)
{
    auto *tag = new Tag;
    tag->id = UserObjectId(3, QString());
    add(Tag::ARRAY_ID, tag, 7);
    auto *set = new TagSet;
    set->id = UserObjectId(1, QString());
    set->tagIds = {7};
    add(TagSet::ARRAY_ID, set, 2);
    SpaceEngine spaces(makers());
    spaces.reload();
    // The index goes from a tag set's number to a pair whose second part maps tag numbers to tag
    // ids. Tag 7 with number 3, in set 2 with number 1, is therefore found under 1 and then 3.
    ASSERT_EQ(spaces.tagSetIndex().count(1), 1u);
    EXPECT_EQ(spaces.tagSetIndex().at(1).second.at(3), 7u);

    auto *renumbered = new Tag;
    renumbered->id = UserObjectId(4, QString());
    auto *old = new Tag;
    old->id = UserObjectId(3, QString());
    // The set itself is not edited, yet its map has to follow: the entry under 3 goes and one
    // under 4 takes its place, still leading to tag 7.
    spaces.onTagsChanged({{7, Archive::ObjectPtr<Tag>(renumbered, 0, 0), Archive::ObjectPtr<Tag>(old, 0, 0)}});
    EXPECT_EQ(spaces.tagSetIndex().at(1).second, (std::map<uint32_t, uint32_t>{{4, 7}}));

    auto *moved = new TagSet;
    moved->id = UserObjectId(5, QString());
    moved->tagIds = {7};
    auto *was = new TagSet;
    was->id = UserObjectId(1, QString());
    was->tagIds = {7};
    // The project still stores the tag with number 3, so the 4 found under set number 5 shows that
    // the edited map was carried over and not read afresh.
    spaces.onTagSetsChanged(
        {{2, Archive::ObjectPtr<TagSet>(moved, 0, 0), Archive::ObjectPtr<TagSet>(was, 0, 0)}});
    EXPECT_EQ(spaces.tagSetIndex().count(1), 0u);
    EXPECT_EQ(spaces.tagSetIndex().at(5).second, (std::map<uint32_t, uint32_t>{{4, 7}}))
        << "the tag map moves with its set";
    auto *gone = new TagSet;
    gone->id = UserObjectId(5, QString());
    spaces.onTagSetsChanged({{2, {}, Archive::ObjectPtr<TagSet>(gone, 0, 0)}});
    EXPECT_TRUE(spaces.tagSetIndex().empty());
}
