/*
 * Drives the tag engine against a recording space engine and checks which scenes it starts and
 * releases as tags change. The path is the same throughout: tags and tag sets go into the
 * database, rebuild() reads them and applies the default tags, and enableAutomation() lets the
 * engine act on scenes. From then on an activation replaces the set's active tag, recomputes each
 * space's candidates and may change its current scene. Edits to the project are announced through
 * the onTagsChanged() family and take full effect with applyChanges(), while listeners learn of
 * tag changes through events posted by publishChanges().
 */
#include "lx_engine/playback/integration_runtime.h"
#include "lx_engine/playback/tag_engine.h"

#include "playback_test_support.h"
#include "triggers_test_support.h"

#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/tests/model_fixture.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <climits>
#include <string>

using ::testing::ElementsAre;
using TriggersTest::LogCapture;

namespace {

// The tag engine's space engine: records what it is asked to do.
class RecordingSpaces : public AbstractSpaceEngine
{
public:
    // The text holds scene, fade and time in that order: "start 1 50 8" is scene 1 with fade 50 at
    // time 8.
    void startScene(uint32_t scene, int32_t fade, int64_t time) override
    {
        calls.push_back("start " + std::to_string(scene) + " " + std::to_string(fade) + " " + std::to_string(time));
    }
    void releaseScene(uint32_t scene, int32_t fade, int64_t time) override
    {
        calls.push_back("release " + std::to_string(scene) + " " + std::to_string(fade) + " " +
                        std::to_string(time));
    }
    // Hands over the calls and empties the log, so each check sees just what happened since the
    // previous take().
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    std::vector<std::string> calls;
};

// Catches the active tag events posted to the application object. Each one is kept as two id
// lists: all active tags first, then the tags newly activated since the last event.
class TagEventTap : public QObject
{
public:
    static std::vector<uint32_t> ids(const bitvector &bits)
    {
        // The bitset has a fixed size of 200, whatever number of tags the project holds; the set
        // bits are the tag ids.
        EXPECT_EQ(bits.size(), 200u);
        std::vector<uint32_t> out;
        for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
            out.push_back(uint32_t(bit));
        return out;
    }

    TagEventTap()
    {
        // Events still queued from earlier work are delivered before the filter goes in, so that
        // they are not counted here.
        QCoreApplication::sendPostedEvents(&PlaybackTest::application());
        PlaybackTest::application().installEventFilter(this);
    }
    ~TagEventTap() override { PlaybackTest::application().removeEventFilter(this); }
    // No event loop runs during a test, so posted events stay queued until this call.
    void deliver() { QCoreApplication::sendPostedEvents(&PlaybackTest::application()); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != PlaybackAPI::ActiveTagsChangeEvent::eventType())
            return false;
        auto *e = static_cast<PlaybackAPI::ActiveTagsChangeEvent *>(event);
        events.push_back({ids(e->activeTags), ids(e->activatedTags)});
        // Returning true stops the event here, and the application object does not handle it.
        // Other event types pass through with false.
        return true;
    }
    std::vector<std::pair<std::vector<uint32_t>, std::vector<uint32_t>>> events;
};

class TagsEngine : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        Database::SetUp();
        // The engine is not handed a database, so the fixture's own must be made the current one
        // before rebuild() reads the project.
        Archive::setCurrentDatabase(db);
        PlaybackTest::application();
    }

    // The default parent 0xFFFFFFFF makes a top-level space. The user number is id + 1, which
    // keeps it apart from the object id the tests work with.
    void addSpace(Archive::ObjectId id, quint32 parent = 0xFFFFFFFF)
    {
        auto *space = new Space;
        space->id = UserObjectId(id + 1, QStringLiteral("Space %1").arg(id));
        space->location.spaceId = parent;
        add(Space::ARRAY_ID, space, id);
    }
    void addTag(Archive::ObjectId id, const QString &name)
    {
        auto *tag = new Tag;
        tag->id = UserObjectId(id + 1, name);
        add(Tag::ARRAY_ID, tag, id);
    }
    // Kind selects the type of set, but all kinds are stored in the one TagSet array and so share
    // its ids. The first entry of tagIds matters: for the occupancy, day/night and rotary sets
    // here it is the default tag.
    template <class Kind> void addSet(Archive::ObjectId id, std::vector<quint32> tagIds, quint32 fade = 0)
    {
        auto *set = new Kind;
        set->id = UserObjectId(id + 1, QStringLiteral("Set %1").arg(id));
        set->tagIds = std::move(tagIds);
        set->fadeTime = fade;
        add(TagSet::ARRAY_ID, set, id);
    }
    void addScene(Archive::ObjectId id, quint32 space, std::vector<qint32> tagIds)
    {
        auto *scene = new Scene;
        scene->id = UserObjectId(id, QStringLiteral("Scene %1").arg(id));
        scene->type = Scene::Static;
        scene->location.spaceId = space;
        for (qint32 tag : tagIds)
            scene->setTag(tag, true);
        add(Scene::ARRAY_ID, scene, id);
    }
    void remove(Archive::ArrayId array, Archive::ObjectId id)
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(array, Archive::getLatestObject(array, id, db), db);
        edit.commit();
    }

    std::vector<uint32_t> active()
    {
        std::vector<uint32_t> out;
        tags.activeTags(out);
        return out;
    }

    // Occupancy set 0: tags 0 (default, "Vacant") and 1 ("Occupied");
    // day/night set 1: tags 2 (default, "Day") and 3 ("Night"); space 0.
    void buildTwoSets()
    {
        addSpace(0);
        addTag(0, QStringLiteral("Vacant"));
        addTag(1, QStringLiteral("Occupied"));
        addTag(2, QStringLiteral("Day"));
        addTag(3, QStringLiteral("Night"));
        // The fade of 200 is what an activation in this set falls back to when it is given
        // INT_MAX.
        addSet<OccupancyTagSet>(0, {0, 1}, 200);
        addSet<DayNightTagSet>(1, {2, 3});
    }

    // spaces and runtime must be declared before tags: the engine is constructed with references
    // to them, and members are destroyed in reverse order, so both outlive it.
    RecordingSpaces spaces;
    IntegrationRuntime runtime;
    TagEngine tags{spaces, &runtime};
};

TEST_F(TagsEngine, StartsEmptyAndIgnoresUnknownTags)
{
    EXPECT_TRUE(active().empty());
    // -1 stands for no set and no active tag. Tag 100000 also lies beyond the 200 bits of the
    // active tag bitset, so the engine has to reject it and not index with it.
    EXPECT_EQ(tags.tagSetOf(5), -1);
    EXPECT_EQ(tags.tagSetOf(100000), -1);
    EXPECT_EQ(tags.activeTagOf(25), -1);
    tags.activateTag(5, 0, 0);
    tags.activateTag(100000, 0, 0);
    EXPECT_TRUE(active().empty());
    EXPECT_FALSE(tags.automationOn());
}

TEST_F(TagsEngine, RebuildAppliesDefaultsAndRegistersOneEndpointPairPerEnabledSet)
{
    buildTwoSets();
    addTag(4, QStringLiteral("Spring"));
    addSet<SeasonTagSet>(2, {4});
    // Disabled sets are ignored by rebuild(): tag 5 belongs to no set afterwards, and the runtime
    // has three sources and three sinks for four stored sets.
    auto *disabled = new OccupancyTagSet;
    disabled->enabled = false;
    disabled->tagIds = {5};
    add(TagSet::ARRAY_ID, disabled, 3);
    tags.rebuild();
    EXPECT_THAT(active(), ElementsAre(0u, 2u)); // a season set has no default
    EXPECT_EQ(tags.tagSetOf(1), 0);
    EXPECT_EQ(tags.tagSetOf(4), 2);
    EXPECT_EQ(tags.tagSetOf(5), -1);
    EXPECT_EQ(runtime.sourceCount(), 3u);
    EXPECT_EQ(runtime.sinkCount(), 3u);
    IntegrationPropertyKey key;
    key.propertyId = IntegrationProperties::ActiveTag;
    key.arrayId = 46;
    key.objectId = 0;
    const auto source = runtime.findSource(key);
    ASSERT_TRUE(source);
    // Applying the default tag during the rebuild already counts as a change of the source.
    EXPECT_TRUE(source->hasChanged());
    tags.reset();
    EXPECT_TRUE(active().empty());
    EXPECT_EQ(runtime.sourceCount(), 0u);
}

TEST_F(TagsEngine, ActivationClearsTheSetAndPublishesOneEventPerFrame)
{
    buildTwoSets();
    tags.rebuild();
    TagEventTap tap;
    tags.publishChanges();
    tap.deliver();
    ASSERT_EQ(tap.events.size(), 1u); // the default tags
    tap.events.clear();

    LogCapture log;
    tags.activateTag(1, INT_MAX, 0);
    tags.activateTag(3, INT_MAX, 0);
    // Activating a tag that is already active changes nothing.
    tags.activateTag(3, INT_MAX, 0);
    EXPECT_THAT(active(), ElementsAre(1u, 3u));
    EXPECT_EQ(tags.activeTagOf(0), 1);
    EXPECT_TRUE(log.contains(5, 2, "Occupied activated in Set 0"));
    // The first call posts one event for all activations since the last publish; the second finds
    // nothing new and posts none.
    tags.publishChanges();
    tags.publishChanges();
    tap.deliver();
    ASSERT_EQ(tap.events.size(), 1u);
    EXPECT_THAT(tap.events[0].first, ElementsAre(1u, 3u));
    EXPECT_THAT(tap.events[0].second, ElementsAre(1u, 3u));

    // Away and back within one frame: measured against the state before the
    // first change, nothing is newly activated.
    tags.activateTag(0, 0, 0);
    tags.activateTag(1, 0, 0);
    tags.publishChanges();
    tap.deliver();
    ASSERT_EQ(tap.events.size(), 2u);
    EXPECT_THAT(tap.events[1].first, ElementsAre(1u, 3u));
    // The event is sent all the same, because the set did change in between; just its list of new
    // tags is empty.
    EXPECT_TRUE(tap.events[1].second.empty());
}

TEST_F(TagsEngine, ScenesMatchRequiredTagsAndAnyOfGroupsWithTheirScore)
{
    buildTwoSets();
    addTag(4, QStringLiteral("Dusk"));
    {
        Archive::EditTransaction edit(db);
        // Gives the day/night set a third tag, so that a scene can name two tags of one set.
        Archive::editObject<TagSet>(1, db)->tagIds = {2, 3, 4};
        edit.commit();
    }
    addScene(1, 0, {1, 3, 4}); // Occupied, and Night or Dusk
    addScene(2, 0, {0});       // Vacant
    tags.rebuild();
    tags.enableAutomation(nullptr);
    EXPECT_THAT(spaces.take(), ElementsAre("start 2 0 0"));

    // With INT_MAX the release uses the set's own fade of 200. Scene 1 is not eligible yet,
    // because Day is still active and it asks for Night or Dusk.
    tags.activateTag(1, INT_MAX, 7);
    EXPECT_TRUE(tags.candidates(0).empty());
    EXPECT_THAT(spaces.take(), ElementsAre("release 2 200 7"));
    tags.activateTag(4, 50, 8);
    ASSERT_EQ(tags.candidates(0).size(), 1u);
    // The score counts sets and not tags: Occupied gives one point and the group of Night and Dusk
    // gives one more, although the scene names three tags.
    EXPECT_EQ(tags.candidates(0)[0].score, 2u);
    EXPECT_THAT(spaces.take(), ElementsAre("start 1 50 8"));
    EXPECT_EQ(tags.currentScene(0), 1);
}

TEST_F(TagsEngine, ARotaryDialAwayFromItsDefaultExcludesScenesThatDoNotNameIt)
{
    buildTwoSets();
    addTag(5, QStringLiteral("Dial 0"));
    addTag(6, QStringLiteral("Dial 1"));
    addSet<RotaryDialTagSet>(2, {5, 6});
    addScene(1, 0, {2}); // Day only
    addScene(2, 0, {2, 6});
    tags.rebuild();
    tags.enableAutomation(nullptr);
    EXPECT_THAT(spaces.take(), ElementsAre("start 1 0 0"));
    // Scene 1 still has its Day tag active, yet it drops out, since it does not name the dial
    // position. Back at the default position it is eligible again, and scene 2 is not.
    tags.activateTag(6, 0, 0);
    ASSERT_EQ(tags.candidates(0).size(), 1u);
    EXPECT_EQ(tags.candidates(0)[0].scene, 2u);
    tags.activateTag(5, 0, 0);
    ASSERT_EQ(tags.candidates(0).size(), 1u);
    EXPECT_EQ(tags.candidates(0)[0].scene, 1u);
    EXPECT_THAT(spaces.take(), ElementsAre("start 2 0 0", "start 1 0 0"));
}

TEST_F(TagsEngine, NewCandidatesWinOverKeptOnesAndEqualScoresGoByObjectId)
{
    buildTwoSets();
    addScene(4, 0, {0});
    addScene(3, 0, {2});
    tags.rebuild();
    tags.enableAutomation(nullptr);
    // Both scenes match one tag and score 1, so the lower object id comes first: 3 before 4,
    // although 4 was added earlier.
    ASSERT_EQ(tags.candidates(0).size(), 2u);
    EXPECT_EQ(tags.candidates(0)[0].scene, 3u);
    EXPECT_THAT(spaces.take(), ElementsAre("start 3 0 0"));

    // Kept candidates leave the current scene alone.
    addScene(6, 0, {1, 2});
    // An empty change list names no scene but still makes the next applyChanges() evaluate the
    // spaces again, which is how scene 6 gets noticed.
    tags.onScenesChanged({});
    tags.applyChanges(0);
    EXPECT_THAT(spaces.take(), ElementsAre());
    tags.activateTag(1, 0, 0); // Occupied: 6 (score 2) is new
    EXPECT_THAT(spaces.take(), ElementsAre("start 6 0 0"));

    // Scene 5 becomes eligible while 6 stays: 5 replaces it despite its
    // lower score.
    addScene(5, 0, {1});
    tags.onScenesChanged({});
    tags.applyChanges(4);
    EXPECT_THAT(spaces.take(), ElementsAre("start 5 0 4"));
    // The list stays sorted by score, with 6 (score 2) ahead of 5 (score 1), so its first entry is
    // not necessarily the current scene.
    EXPECT_EQ(tags.candidates(0)[0].scene, 6u);
    EXPECT_EQ(tags.currentScene(0), 5);
}

TEST_F(TagsEngine, AManualSceneStaysWhenNoSceneRemainsACandidate)
{
    buildTwoSets();
    addScene(1, 0, {0, 2});
    addScene(9, 0, {});
    tags.rebuild();
    tags.enableAutomation(nullptr);
    EXPECT_THAT(spaces.take(), ElementsAre("start 1 0 0"));
    // An untagged scene started by other means is the space's manual scene.
    tags.sceneStarted(9, 5, 6);
    EXPECT_EQ(tags.manualScene(0), 9);
    EXPECT_THAT(spaces.take(), ElementsAre("start 9 5 6"));
    // Scene 1 loses its Vacant tag, but it is no longer the current scene, so no release is sent
    // for it and scene 9 stays.
    tags.activateTag(1, 0, 0);
    EXPECT_TRUE(tags.candidates(0).empty());
    EXPECT_THAT(spaces.take(), ElementsAre());
    EXPECT_EQ(tags.currentScene(0), 9);
    // Its release hands the space back to the tags.
    tags.sceneReleased(1, 0, 0);
    // Scene 1 is not the manual scene, so its release neither ends the manual state nor reaches
    // the space engine.
    EXPECT_EQ(tags.manualScene(0), 9);
    tags.sceneReleased(9, 3, 4);
    EXPECT_EQ(tags.manualScene(0), -1);
    EXPECT_THAT(spaces.take(), ElementsAre("release 9 3 4"));
}

TEST_F(TagsEngine, AManualSceneStaysWhenOnlyPreviouslyEligibleScenesRemain)
{
    buildTwoSets();
    addScene(1, 0, {0});
    addScene(2, 0, {2});
    addScene(9, 0, {});
    tags.rebuild();
    tags.enableAutomation(nullptr);
    EXPECT_THAT(spaces.take(), ElementsAre("start 1 0 0"));
    tags.sceneStarted(9, 0, 0);
    spaces.take();
    // Day is already active, so both candidates stay as they were and neither is new enough to
    // displace scene 9.
    tags.activateTag(2, 0, 0);
    EXPECT_EQ(tags.candidates(0).size(), 2u);
    EXPECT_THAT(spaces.take(), ElementsAre());
    EXPECT_EQ(tags.currentScene(0), 9);
    // Automation off: spaces keep their scenes and nothing is started.
    tags.disableAutomation();
    // With automation off the release is not passed on either: the log stays empty for this and
    // the following calls.
    tags.sceneReleased(9, 0, 0);
    tags.activateTag(3, 0, 0);
    tags.onScenesChanged({});
    tags.applyChanges(0);
    EXPECT_THAT(spaces.take(), ElementsAre());
}

// An edit elsewhere in the project re-evaluates every space: a sole
// candidate that is as it was leaves the manual scene; one that newly
// becomes eligible takes over.
TEST_F(TagsEngine, AManualSceneStaysWhenTheOneCandidateIsAsItWas)
{
    buildTwoSets();
    addScene(1, 0, {0});
    addScene(9, 0, {});
    tags.rebuild();
    tags.enableAutomation(nullptr);
    EXPECT_THAT(spaces.take(), ElementsAre("start 1 0 0"));
    tags.sceneStarted(9, 0, 0);
    spaces.take();
    tags.onScenesChanged({});
    tags.applyChanges(5);
    EXPECT_THAT(spaces.take(), ElementsAre());
    EXPECT_EQ(tags.currentScene(0), 9);
    EXPECT_EQ(tags.manualScene(0), 9);
    // Scene 1 stops being eligible at time 6 and returns at time 7, so it counts as new and ends
    // the manual scene. The step at time 6 produces no call, because scene 9 was current.
    tags.activateTag(1, 0, 6);
    tags.activateTag(0, 0, 7);
    EXPECT_THAT(spaces.take(), ElementsAre("start 1 0 7"));
    EXPECT_EQ(tags.manualScene(0), -1);
}

TEST_F(TagsEngine, RemovingTheActiveTagLeavesTheSetEmptyUntilTheRebuild)
{
    buildTwoSets();
    addTag(7, QStringLiteral("Busy"));
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagSet>(0, db)->tagIds = {0, 1, 7};
        edit.commit();
    }
    tags.rebuild();
    tags.activateTag(1, 0, 0);
    ArchiveChanges<Tag> removed(1);
    removed[0].id = 1;
    // The tag must be fetched before remove(), while it can still be read; the change record then
    // keeps it as the earlier state.
    removed[0].before = Archive::getObject<Tag>(1, 0);
    remove(Tag::ARRAY_ID, 1);
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagSet>(0, db)->tagIds = {0, 7};
        edit.commit();
    }
    tags.onTagsChanged(removed);
    // Announcing the removal clears the active tag at once but does not choose a successor.
    // applyChanges() does the rebuild, which brings back default tag 0.
    EXPECT_EQ(tags.activeTagOf(0), -1);
    EXPECT_TRUE(tags.isDirty());
    tags.applyChanges(0);
    EXPECT_EQ(tags.activeTagOf(0), 0);
    EXPECT_FALSE(tags.isDirty());
}

TEST_F(TagsEngine, SpaceListsPutAChildAfterItsParentAndRemovedObjectsLeaveTheStates)
{
    buildTwoSets();
    addSpace(1);
    addSpace(2, 0);
    addScene(1, 1, {2});
    addScene(2, 0, {2});
    addScene(3, 2, {2});
    tags.rebuild();
    tags.enableAutomation(nullptr);
    // Spaces are evaluated in ObjectId order at enable; on activation in the
    // set's list order: 1, 0, then 2 directly after its parent 0.
    spaces.take();
    // Night drops all three scenes and Day brings them back. Scenes 1, 2 and 3 lie in spaces 1, 0
    // and 2, so the scene numbers in the log show the order in which spaces are visited.
    tags.activateTag(3, 0, 0);
    tags.activateTag(2, 0, 0);
    EXPECT_THAT(spaces.take(), ElementsAre("release 1 0 0", "release 2 0 0", "release 3 0 0", "start 1 0 0",
                                           "start 2 0 0", "start 3 0 0"));

    ArchiveChanges<Scene> gone(1);
    gone[0].id = 2;
    gone[0].before = Archive::getObject<Scene>(2, 0);
    // A change with an earlier state and no later one means removal. The space's current scene and
    // candidates are cleared at once, without applyChanges().
    tags.onScenesChanged(gone);
    EXPECT_EQ(tags.currentScene(0), -1);
    EXPECT_TRUE(tags.candidates(0).empty());
    ArchiveChanges<Space> spaceGone(1);
    spaceGone[0].id = 2;
    spaceGone[0].before = Archive::getObject<Space>(2, 0);
    tags.onSpacesChanged(spaceGone);
    EXPECT_EQ(tags.currentScene(2), -1);
    EXPECT_EQ(tags.currentScene(1), 1);
}

} // namespace
