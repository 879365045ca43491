/*
 * Runs project upgrade steps against a live archive database and checks which objects they change
 * and, just as closely, which they leave alone. Helpers in the test fixture place objects in short
 * committed transactions, so a test starts with nothing pending and the pending edit count then
 * shows only what the step under test entered. Most version-dependent checks use pairs of versions
 * on either side of a limit, with the same data on both sides. Edits need an open transaction, and
 * steps that fail report a numeric archive error, which the tests compare. The last tests cover
 * opening a project as a whole: rollback on failure, clearing of data parked while loading, and
 * the hand-over of initialisation data.
 */
#include "orbisk/project/project_upgrade.h"
#include "orbisk/project/upgrade_cleanup.h"
#include "orbisk/project/vastel_orbisk_project.h"

#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/flavour_definitions.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/group.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout_properties.h"
#include "lx_objects/legacy_output_settings.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/registrations.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/universe.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

using namespace ProjectUpgrade;

namespace {

// A real project database with objects placed at chosen ids.
class UpgradeTest : public ::testing::Test
{
protected:
    UpgradeTest()
    {
        LxObjects::registrationCount();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    }
    ~UpgradeTest() override { Archive::deleteDatabase(db); }

    // Adds the object in a transaction of its own and commits it, so it is stored and no longer
    // pending when the test opens its own transaction. Callers that give no id rely on addObject
    // writing the chosen one back into id, which is then returned.
    Archive::ObjectId place(Archive::ArrayId array, Archive::ObjectBase *object,
                            Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }
    // Tells whether the open transaction has entered this object. It must be asked before commit,
    // and a null edit list counts as nothing pending.
    bool pending(Archive::ArrayId array, Archive::ObjectId id)
    {
        const Archive::PendingEdits *edits = Archive::Database::find(db).pendingEdits();
        return edits && edits->count({array, id}) != 0;
    }
    size_t pendingCount()
    {
        const Archive::PendingEdits *edits = Archive::Database::find(db).pendingEdits();
        return edits ? edits->size() : 0;
    }
    // A feature record with every feature this test looks at disabled.
    void placeFeatures()
    {
        auto *features = new GuiFeatures;
        // Setting these to a known state matters because the tests read a later non-zero value as
        // the work of the upgrade. The record sits at the fixed GuiFeaturesId, so tests that loop
        // over cases clear the database before placing it again.
        for (int id : {32, 34, 35, 37, 43})
            features->setFeature(id, GuiFeatures::Disabled);
        place(GuiFeaturesArray, features, GuiFeaturesId);
    }
    int feature(int id)
    {
        const auto features = Archive::ObjectPtr<GuiFeatures>(Archive::getObject(GuiFeaturesArray, GuiFeaturesId, db));
        // A missing record gives -1, which cannot be confused with the states 0, 1 and 2 that the
        // tests expect.
        return features ? features->getFeature(id) : -1;
    }
    // Runs the upgrade as if the project had been saved at the given version and commits, so the
    // caller reads stored results. Tests that need to see pending edits call upgradeProject in
    // their own transaction instead.
    void upgradeAt(quint16 version)
    {
        Archive::EditTransaction edit(db);
        upgradeProject(QString(), db, version, nullptr, nullptr);
        edit.commit();
    }
    Archive::ObjectId placeController(quint8 kind, bool layoutInUse, quint32 pixelMatrix = 0xFFFFFFFF)
    {
        auto *controller = new Controller;
        // The kind comes first because it decides which blocks the controller has. The null checks
        // below let one helper serve several kinds: an argument for a block this kind lacks is
        // ignored.
        controller->setKind(kind);
        if (auto *block = controller->block<ControllerBlocks::K45>())
            block->k45Flag = layoutInUse;
        if (auto *block = controller->block<ControllerBlocks::K2>())
            block->pixelMatrixId = pixelMatrix;
        return place(Controller::ARRAY_ID, controller);
    }
    // Collects copies of the keys by walking all universes, so the result stays usable after later
    // edits. A controller without universes gives an empty vector.
    std::vector<UniverseKey> universesOf(quint32 controllerId)
    {
        std::vector<UniverseKey> keys;
        auto universes = Archive::objects<Universe>(db);
        while (universes.next()) {
            if (universes.current()->controllerId() == controllerId)
                keys.push_back(universes.current()->key());
        }
        return keys;
    }

    // Id of the database under test, set in the constructor and valid until the destructor deletes
    // it.
    uint32_t db = 0;
};

FixOrGroupKey daliKey(quint16 fixture, quint8 type)
{
    return FixOrGroupKey(7, fixture, type);
}

// Builds a look with one entry per target set, in the order given; an empty set still makes an
// entry.
Look lookWith(const std::vector<std::set<FixOrGroupKey>> &entries)
{
    Look look;
    look.setFadeTime(1500);
    qint32 n = 0;
    for (const auto &targets : entries) {
        LookFragment fragment;
        // The counter is raised here and used again on the next line, so the first entry carries 1
        // and 10, the second 2 and 20.
        fragment.first = ++n;
        fragment.second = 10 * n;
        fragment.content.targets = targets;
        look.appendEntry(fragment);
    }
    return look;
}

} // namespace

TEST_F(UpgradeTest, SpacesLosePixelMatricesThatAreGone)
{
    const Archive::ObjectId kept = place(PixelMatrix::ARRAY_ID, new PixelMatrix);
    const Archive::ObjectId removed = place(PixelMatrix::ARRAY_ID, new PixelMatrix);
    auto spaceOn = [&](quint32 matrix) {
        auto *space = new Space;
        space->pixelMatrixId = matrix;
        return place(Space::ARRAY_ID, space);
    };
    // Both matrices still exist at this point, so the first pass has nothing to change.
    const Archive::ObjectId onKept = spaceOn(kept);
    const Archive::ObjectId onRemoved = spaceOn(removed);

    Archive::EditTransaction edit(db);
    clearMissingSpacePixelMatrices(db);
    EXPECT_EQ(pendingCount(), 0u) << "nothing to repair";
    // The removal stays uncommitted, so the second pass has to judge by the state inside the open
    // transaction, where this matrix is already gone.
    Archive::removeObject(PixelMatrix::ARRAY_ID, Archive::getObject(PixelMatrix::ARRAY_ID, removed, db), db);
    clearMissingSpacePixelMatrices(db);
    EXPECT_FALSE(pending(Space::ARRAY_ID, onKept)) << "a space on an existing matrix is not entered";
    // getLatestObject is used because the repaired space is still only a pending edit. 0xFFFFFFFF
    // is the id that stands for no matrix.
    EXPECT_EQ(Archive::getLatestObject<Space>(onRemoved, db)->pixelMatrixId, 0xFFFFFFFFu);
    edit.commit();
}

TEST_F(UpgradeTest, DviUniversesAndAFullArray)
{
    {
        Archive::EditTransaction edit(db);
        addDviUniverse(db, 3, 1);
        edit.commit();
    }
    const std::vector<UniverseKey> keys = universesOf(3);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].kind, UniverseKey::Dvi);
    EXPECT_EQ(keys[0].number, 1u);

    Archive::EditTransaction edit(db);
    // Zero until an exception sets it, so a loop that ran to its end without one would fail the
    // check below.
    int code = 0;
    try {
        // The bound only keeps the loop finite; the full array is expected to end it with error
        // 16. The cast wraps after 65535, so 65536 would be number 0 again.
        for (int i = 0; i < 100000; ++i)
            addDviUniverse(db, 4, quint16(i));
    } catch (const Archive::archive_exception &error) {
        code = error.code();
    }
    EXPECT_EQ(code, 16);
}

TEST_F(UpgradeTest, DaliTargetsTakeTheFixturesCurrentType)
{
    auto *dali = new Fixture;
    // This is the type that keys naming the fixture should end up with, whatever type they carried
    // before.
    dali->setDaliColourKind(3);
    const Archive::ObjectId daliId = place(Fixture::ARRAY_ID, dali);
    const FixOrGroupKey group(3, 1);

    struct Case
    {
        const char *name;
        Look source;
        // Expected return value: true when the source holds at least one DALI key, false when it
        // holds none.
        bool met;
        std::vector<std::set<FixOrGroupKey>> expected;
    };
    // In the collapsing case types 0 and 9 name the same fixture; both become 3, and the set keeps
    // a single key. The empty second entry of that look must survive as an entry. Fixture 777 is
    // never placed, so its type 3 turns into 255 instead of being kept.
    const Case cases[] = {
        {"no DALI keys", lookWith({{group}}), false, {{group}}},
        {"type follows the fixture", lookWith({{daliKey(quint16(daliId), 0), group}}), true,
         {{daliKey(quint16(daliId), 3), group}}},
        {"keys that become equal collapse", lookWith({{daliKey(quint16(daliId), 0), daliKey(quint16(daliId), 9)}, {}}),
         true, {{daliKey(quint16(daliId), 3)}, {}}},
        {"a missing fixture gives 255", lookWith({{daliKey(777, 3)}}), true, {{daliKey(777, 255)}}},
    };
    for (const Case &c : cases) {
        // The destination starts with three entries, more than any source has, so old entries that
        // were not cleared would show up in the size check.
        Look destination = lookWith({{group}, {group}, {group}});
        EXPECT_EQ(rederiveDaliTargets(db, c.source, destination), c.met) << c.name;
        // An assertion, since the loop below indexes the destination by the expected count and
        // must not run past its end.
        ASSERT_EQ(destination.entries().size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(destination.entries()[i].content.targets, c.expected[i]) << c.name;
            EXPECT_EQ(destination.entries()[i].first, c.source.entries()[i].first) << c.name;
            EXPECT_EQ(destination.entries()[i].second, c.source.entries()[i].second) << c.name;
        }
        EXPECT_EQ(destination.fadeTimeCode(), c.source.fadeTimeCode()) << c.name;
        if (!c.met) {
            EXPECT_TRUE(destination.entries() == c.source.entries()) << c.name;
        }
    }
}

TEST_F(UpgradeTest, TabBarsDropMissingObjects)
{
    // Group 5 is the only one that exists; 9 and 11 below are ids without an object.
    place(Group::ARRAY_ID, new Group, 5);
    IoMManagerState state;
    // Only missing ids are dropped, duplicates are not: {5, 9, 5} becomes {5, 5}. The current tab
    // 9 is gone as well, so the current tab moves to a remaining one, 5.
    state.tabs = {5, 9, 5};
    state.currentTab = 9;
    pruneTabBarState(db, state, Group::ARRAY_ID);
    EXPECT_EQ(state.tabs, QList<quint32>({5, 5}));
    EXPECT_EQ(state.currentTab, 5u);

    state.tabs = {9, 5};
    state.currentTab = 5;
    pruneTabBarState(db, state, Group::ARRAY_ID);
    EXPECT_EQ(state.tabs, QList<quint32>({5}));
    state.tabs = {9};
    state.currentTab = 5;
    pruneTabBarState(db, state, Group::ARRAY_ID);
    EXPECT_EQ(state.currentTab, 5u) << "an existing current tab stays, listed or not";

    // With no tab left and the current one missing there is nothing to fall back to, so the
    // current tab becomes 0xFFFFFFFF.
    state.tabs = {9, 11};
    state.currentTab = 9;
    pruneTabBarState(db, state, Group::ARRAY_ID);
    EXPECT_TRUE(state.tabs.isEmpty());
    EXPECT_EQ(state.currentTab, 0xFFFFFFFFu);
}

TEST_F(UpgradeTest, LazyEditEntersTheObjectOnce)
{
    placeFeatures();
    Archive::EditTransaction edit(db);
    Archive::ObjectPtr<GuiFeatures> slot;
    const auto features = lazyGuiFeatures(slot, db);
    // Creating the accessor must not enter the record; the first call does that, so an upgrade
    // step that finds nothing to change leaves no edit behind.
    EXPECT_EQ(pendingCount(), 0u);
    const auto first = features();
    const auto second = features();
    const auto third = features();
    ASSERT_TRUE(first.isValid());
    // Later calls return the very object the first one entered, so changes made through either
    // pointer end up in the same edit and the count stays at 1.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first.get(), third.get());
    EXPECT_EQ(pendingCount(), 1u);

    Archive::ObjectPtr<Trigger> none;
    EXPECT_FALSE(lazyTrigger(none, db, 3)().isValid()) << "a missing object gives an empty pointer";
}

TEST_F(UpgradeTest, TagSetGoesWithItsTagsAndTheirUses)
{
    const Archive::ObjectId first = place(Tag::ARRAY_ID, new Tag);
    const Archive::ObjectId second = place(Tag::ARRAY_ID, new Tag);
    const Archive::ObjectId other = place(Tag::ARRAY_ID, new Tag);
    auto *set = new DayNightTagSet;
    // No tag has id 900, so the removal has to cope with a set that lists a tag which does not
    // exist.
    set->tagIds = {first, second, 900};
    const Archive::ObjectId setId = place(TagSet::ARRAY_ID, set);
    auto *scene = new Scene;
    // This scene carries one tag from the set and one from outside it, which shows that only the
    // first is taken away and the scene itself stays.
    scene->setTag(qint32(first), true);
    scene->setTag(qint32(other), true);
    const Archive::ObjectId sceneId = place(Scene::ARRAY_ID, scene);
    const Archive::ObjectId untouched = place(Scene::ARRAY_ID, new Scene);
    auto *station = new TouchStation;
    // Keyed by tag id: the entry for second must go with its tag, while the entry for other keeps
    // its value 2.
    station->taggedSkins = {{second, 1}, {other, 2}};
    const Archive::ObjectId stationId = place(Station::ARRAY_ID, station);

    {
        Archive::EditTransaction edit(db);
        // An empty list of tags must not enter any scene, although one of them has tags.
        clearTagsFromScenes({}, db);
        EXPECT_EQ(pendingCount(), 0u);
        removeTagSetWithTags(setId, db);
        // Checked before the commit, while the pending edits still tell which scenes were entered.
        // A scene without the removed tags must not be among them.
        EXPECT_FALSE(pending(Scene::ARRAY_ID, untouched));
        edit.commit();
    }
    EXPECT_FALSE(Archive::getObject<TagSet>(setId, db).isValid());
    EXPECT_FALSE(Archive::getObject<Tag>(first, db).isValid());
    EXPECT_FALSE(Archive::getObject<Tag>(second, db).isValid());
    EXPECT_TRUE(Archive::getObject<Tag>(other, db).isValid());
    const auto sceneAfter = Archive::getObject<Scene>(sceneId, db);
    EXPECT_FALSE(sceneAfter->hasTag(qint32(first)));
    EXPECT_TRUE(sceneAfter->hasTag(qint32(other)));
    const auto stationAfter = Archive::ObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, stationId, db));
    EXPECT_EQ(stationAfter->taggedSkins, (std::map<quint32, quint8>{{other, 2}}));

    Archive::EditTransaction edit(db);
    removeTagSetWithTags(setId, db);
    EXPECT_EQ(pendingCount(), 0u) << "a tag set that is gone is passed over";
}

TEST_F(UpgradeTest, FrameArrayTargetAndMissingTransaction)
{
    const Archive::ObjectId frames = place(FrameArray::ARRAY_ID, new FrameArray);
    {
        Archive::EditTransaction edit(db);
        setFrameArrayTargetId(db, frames, 42);
        // No frame array has id 999; the call has to pass over it without throwing, or the commit
        // below would not be reached.
        setFrameArrayTargetId(db, 999, 1);
        edit.commit();
    }
    EXPECT_EQ(Archive::getObject<FrameArray>(frames, db)->pixelMatrixId(), 42u);

    auto *space = new Space;
    // The space must point at a matrix that does not exist. Otherwise the call below would find
    // nothing to repair and never attempt the edit that needs a transaction.
    space->pixelMatrixId = 12345;
    place(Space::ARRAY_ID, space);
    int code = 0;
    try {
        // No transaction is open here: the one above ended with its block and place commits its
        // own. The attempted edit is therefore refused with error 14.
        clearMissingSpacePixelMatrices(db);
    } catch (const Archive::archive_exception &error) {
        code = error.code();
    }
    EXPECT_EQ(code, 14);
}

// Checks the version limits of single features, then the cases in which the record must not be
// touched at all.
TEST_F(UpgradeTest, GuiFeaturesFollowTheVersion)
{
    struct Case
    {
        quint16 version;
        int timelineAudioBefore;
        int timelineAudio, remoteSite, scheduling;
    };
    // Feature 32 goes from 0 to 1 at version 150 but keeps a 2 that was already set, and at 199 it
    // is left alone. Feature 37 becomes 1 up to 258 and stays 0 from 259. Feature 43 becomes 2 up
    // to 373 and stays 0 from 374.
    const Case cases[] = {
        {150, 0, 1, 1, 2}, {150, 2, 2, 1, 2}, {199, 0, 0, 1, 2}, {258, 0, 0, 1, 2},
        {259, 0, 0, 0, 2}, {373, 0, 0, 0, 2}, {374, 0, 0, 0, 0}, {505, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty database, so a feature enabled by an earlier version
        // cannot carry over into the next one.
        Archive::clearDatabase(db);
        placeFeatures();
        {
            Archive::EditTransaction edit(db);
            Archive::ObjectPtr<GuiFeatures>(Archive::editObject(GuiFeaturesArray, GuiFeaturesId, db))
                ->setFeature(32, c.timelineAudioBefore);
            edit.commit();
        }
        upgradeAt(c.version);
        EXPECT_EQ(feature(32), c.timelineAudio) << c.version;
        EXPECT_EQ(feature(37), c.remoteSite) << c.version;
        EXPECT_EQ(feature(43), c.scheduling) << c.version;
        EXPECT_EQ(feature(35), 0) << c.version;
    }

    Archive::clearDatabase(db);
    placeFeatures();
    {
        Archive::EditTransaction edit(db);
        upgradeProject(QString(), db, 505, nullptr, nullptr);
        EXPECT_FALSE(pending(GuiFeaturesArray, GuiFeaturesId)) << "a record that needs no change is not entered";
        // Version 0 marks a new project. Read as a very old version it would trigger the early
        // steps and leave edits pending.
        upgradeProject(QString(), db, 0, nullptr, nullptr);
        EXPECT_EQ(pendingCount(), 0u) << "a new database is not upgraded";
    }

    // A composition with a layered target enables the additional targets.
    auto *composition = new Composition;
    composition->contentTargets[3] = ContentTarget();
    place(36, composition);
    // 199 is used because the target checks no longer apply from version 200, as the action cases
    // in the next test also show.
    upgradeAt(199);
    EXPECT_EQ(feature(35), 2);
}

TEST_F(UpgradeTest, OldContentTargetActionsEnableTheAdditionalTargets)
{
    // Slots as the readers fill them: kinds 13-15 target kind then target,
    // kinds 16-17 two variable words first, kinds 44-45 the content target
    // after two words.
    struct Case
    {
        const char *name;
        qint32 type;
        std::vector<std::pair<int, quint32>> fields;
        quint16 version;
        bool additional;
    };
    // Target numbers are stored one lower: value 3 is target 4. Stored values 2, 3 and 7 enable
    // the feature, while 0 (primary), 1 (secondary), 8 and 253 do not. The colour case with
    // variable words 4, 4 would pass for a content target if slots 0 and 1 were read instead of 2
    // and 3. The timeline case has the same fields as the first one, so only its type keeps it
    // out.
    const Case cases[] = {
        {"intensity on target 4", 13, {{0, 4}, {1, 3}}, 150, true},
        {"the same from version 200", 13, {{0, 4}, {1, 3}}, 200, false},
        {"intensity on group 3", 14, {{0, 3}, {1, 3}}, 150, false},
        {"intensity on target 9", 15, {{0, 4}, {1, 8}}, 150, false},
        {"intensity on the secondary target", 13, {{0, 4}, {1, 1}}, 150, false},
        {"colour on target 8", 16, {{0, 0}, {1, 0xFFFF}, {2, 4}, {3, 7}}, 199, true},
        {"colour on fixture 5 with variable words 4, 4", 17, {{0, 4}, {1, 4}, {2, 0}, {3, 5}}, 150, false},
        {"content on target 3", 44, {{2, 2}}, 150, true},
        {"content of the legacy form", 44, {{2, 253}}, 150, false},
        {"content on the primary target", 45, {{0, 4}, {2, 0}}, 150, false},
        {"content on target 8", 45, {{2, 7}}, 150, true},
        {"start timeline 4", 0, {{0, 4}, {1, 3}}, 150, false},
    };
    for (const Case &c : cases) {
        Archive::clearDatabase(db);
        placeFeatures();
        auto *action = new TriggerAction;
        action->action.setType(c.type);
        // Only the named slots are written; the others keep the defaults of a new action.
        for (const auto &[slot, value] : c.fields)
            action->action.params[size_t(slot)] = value;
        place(TriggerAction::ARRAY_ID, action);
        upgradeAt(c.version);
        EXPECT_EQ(feature(35), c.additional ? GuiFeatures::Enabled : GuiFeatures::Disabled) << c.name;
        // Feature 34 belongs to the DALI checks, so content targets must not switch it on.
        EXPECT_EQ(feature(34), GuiFeatures::Disabled) << c.name;
    }
}

TEST_F(UpgradeTest, OldDaliCommandsAndEvents)
{
    // Actions: the address kind is the third address byte, the fade code the fourth.
    struct ActionCase
    {
        qint32 type;
        quint8 kind, fade;
        quint16 version;
        quint8 fadeAfter;
        bool custom;
    };
    // For type 26 with kind 10, fade code 255 becomes 0 at version 264 and is kept at 265; kind 9
    // keeps it even at 150. Kinds 3 and 4 enable feature 34 at version 155 but no longer at 156,
    // and their fade code stays. Type 24 with the same address bytes changes nothing.
    const ActionCase actions[] = {
        {26, 10, 255, 264, 0, false}, {26, 10, 255, 265, 255, false}, {26, 9, 255, 150, 255, false},
        {26, 3, 255, 155, 255, true}, {26, 4, 7, 155, 7, true},       {26, 3, 255, 156, 255, false},
        {24, 3, 255, 150, 255, false}, {24, 10, 255, 150, 255, false},
    };
    for (const ActionCase &c : actions) {
        Archive::clearDatabase(db);
        placeFeatures();
        auto *action = new TriggerAction;
        action->action.setType(c.type);
        action->action.address.bytes[2] = c.kind;
        action->action.address.bytes[3] = c.fade;
        // The value contains the bytes 0x0A (10) and 0xFF (255), the same kind and fade as in the
        // first case. A step that looked at the parameters instead of the address would alter it.
        action->action.params[1] = 0xFF0A;
        const Archive::ObjectId id = place(TriggerAction::ARRAY_ID, action);
        upgradeAt(c.version);
        const auto after = Archive::getObject<TriggerAction>(id, db);
        EXPECT_EQ(after->action.address.bytes[3], c.fadeAfter) << c.type << "/" << int(c.kind) << "@" << c.version;
        EXPECT_EQ(after->action.address.bytes[2], c.kind);
        EXPECT_EQ(after->action.params[1], 0xFF0Au) << "the values are not the address";
        EXPECT_EQ(feature(34), c.custom ? GuiFeatures::Enabled : GuiFeatures::Disabled)
            << c.type << "/" << int(c.kind) << "@" << c.version;
    }

    // Events: a DALI event's subkind follows its interface.
    struct EventCase
    {
        qint32 type;
        quint32 subkind;
        quint16 version;
        bool custom;
    };
    // Type 16 with subkind 3 or 4 enables feature 34 in the older versions, but not at 200.
    // Subkind 2 and type 17 do not enable it even at 150.
    const EventCase events[] = {
        {16, 3, 155, true}, {16, 4, 200, false}, {16, 4, 150, true}, {16, 2, 150, false}, {17, 3, 150, false},
    };
    for (const EventCase &c : events) {
        Archive::clearDatabase(db);
        placeFeatures();
        auto *trigger = new Trigger;
        trigger->event.setType(c.type);
        // Set to 3 in every case, so the subkind 2 case would wrongly enable the feature if this
        // slot were taken for the subkind.
        trigger->event.params[0] = 3;
        trigger->event.params[1] = c.subkind;
        place(Trigger::ARRAY_ID, trigger);
        upgradeAt(c.version);
        EXPECT_EQ(feature(34), c.custom ? GuiFeatures::Enabled : GuiFeatures::Disabled)
            << c.type << "/" << c.subkind << "@" << c.version;
        EXPECT_EQ(feature(35), GuiFeatures::Disabled);
    }
}

TEST_F(UpgradeTest, TriggersOfTouchDevicesMoveToTheirController)
{
    auto *touch = new Controller;
    touch->setKind(6);
    // The scope of a trigger on this controller is expected to change from the controller's id to
    // 17.
    touch->block<ControllerBlocks::KT>()->touchObjectId = 17;
    const Archive::ObjectId touchId = place(Controller::ARRAY_ID, touch);
    auto *lighting = new Controller;
    lighting->setKind(3);
    // This controller has a touch object id too, but its kind is 3, so its triggers must keep
    // their scope; 18 should never appear.
    lighting->block<ControllerBlocks::K3>()->touchObjectId = 18;
    const Archive::ObjectId lightingId = place(Controller::ARRAY_ID, lighting);
    const auto placeTrigger = [&](qint32 scope) {
        auto *trigger = new Trigger;
        trigger->event.scope = scope;
        return place(Trigger::ARRAY_ID, trigger);
    };
    const Archive::ObjectId onTouch = placeTrigger(qint32(touchId));
    const Archive::ObjectId onLighting = placeTrigger(qint32(lightingId));
    // A negative scope names no controller and has to pass through unchanged.
    const Archive::ObjectId anywhere = placeTrigger(-2);
    const auto scope = [&](Archive::ObjectId id) { return Archive::getObject<Trigger>(id, db)->event.scope; };

    // Run first because version 201 must change nothing; the same data then goes through version
    // 200, where the move happens.
    upgradeAt(201);
    EXPECT_EQ(scope(onTouch), qint32(touchId));
    // The transaction is opened here rather than through upgradeAt so that pending edits can be
    // examined before the commit.
    Archive::EditTransaction edit(db);
    upgradeProject(QString(), db, 200, nullptr, nullptr);
    EXPECT_FALSE(pending(Trigger::ARRAY_ID, onLighting)) << "a trigger that keeps its controller is not entered";
    EXPECT_FALSE(pending(Trigger::ARRAY_ID, anywhere));
    edit.commit();
    EXPECT_EQ(scope(onTouch), 17);
    EXPECT_EQ(scope(onLighting), qint32(lightingId));
    EXPECT_EQ(scope(anywhere), -2);
}

TEST_F(UpgradeTest, DviUniversesForOldControllers)
{
    const Archive::ObjectId flagged = placeController(5, true);
    const Archive::ObjectId unflagged = placeController(5, false);
    const Archive::ObjectId withDvi = placeController(5, true);
    const Archive::ObjectId matrix = placeController(2, false, 7);
    {
        Archive::EditTransaction edit(db);
        // Number 4 differs from the 1 that the upgrade assigns. If the step failed to notice the
        // existing universe, this controller would end up with two.
        addDviUniverse(db, withDvi, 4);
        edit.commit();
    }
    upgradeAt(271);
    ASSERT_EQ(universesOf(flagged).size(), 1u);
    EXPECT_EQ(universesOf(flagged)[0].kind, UniverseKey::Dvi);
    EXPECT_EQ(universesOf(flagged)[0].number, 1u);
    EXPECT_TRUE(universesOf(unflagged).empty());
    EXPECT_EQ(universesOf(withDvi).size(), 1u);
    EXPECT_TRUE(universesOf(matrix).empty()) << "the matrix controller's universe comes only below 153";
    // The flagged controllers have their universes by now, so this run matters for the matrix
    // controller, which gets number 0 rather than 1.
    upgradeAt(152);
    ASSERT_EQ(universesOf(matrix).size(), 1u);
    EXPECT_EQ(universesOf(matrix)[0].number, 0u);
    upgradeAt(272);
    EXPECT_EQ(universesOf(unflagged).size(), 0u);
}

TEST_F(UpgradeTest, OldGroupAndViewStateAreRemovedWhenPresent)
{
    place(Group::ARRAY_ID, new Group, 4);
    place(35, new IoMManagerState, 10);
    upgradeAt(26);
    EXPECT_FALSE(Archive::getObject(Group::ARRAY_ID, 4, db).isValid());
    EXPECT_FALSE(Archive::getObject(35, 10, db).isValid());
    // Without them the project still opens.
    EXPECT_NO_THROW(upgradeAt(26));
}

TEST_F(UpgradeTest, FailedUpgradeLeavesTheProjectAsLoadedAndReportsTheError)
{
    placeFeatures();
    // With its flag set and no universe of its own, this controller makes the upgrade try to add
    // one, and that is where the full array stops it.
    const Archive::ObjectId controller = placeController(5, true);
    // A full universe array makes the DVI step fail.
    {
        Archive::EditTransaction edit(db);
        // The capacity is read from the database, and no universe exists yet, so exactly this many
        // fit and the filling itself does not throw.
        for (quint32 n = 0; n < Archive::arrayCapacity(Universe::ARRAY_ID, db); ++n)
            addDviUniverse(db, 30, quint16(n));
        edit.commit();
    }
    LegacyPowerSupplyNumbers::store(3, 7);
    QStringList messages;
    // The upgrade callback opens no transaction, so finishProjectOpen has to supply it. Without
    // one the error would be 14, not the 16 expected below.
    const int result = finishProjectOpen(
        db, [&] {}, [&] {
            upgradeProject(QString(), db, 200, nullptr, nullptr);
            return 0;
        },
        [&](const QString &text) { messages << text; });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Archive error 16 ")) << messages[0].toStdString();
    // Version 200 normally raises feature 43 to 2, so a 0 here shows that the changes of the
    // failed upgrade were not stored.
    EXPECT_EQ(feature(43), 0) << "the transaction was abandoned";
    EXPECT_TRUE(universesOf(controller).empty());
    // The number parked before the open must be dropped on failure too, or it would be left for
    // the next project.
    EXPECT_TRUE(LegacyPowerSupplyNumbers::takeAll().isEmpty());

    int setUpRuns = 0;
    // A successful open runs the set-up callback once and returns 0; with no error to report, an
    // empty message callback is enough.
    EXPECT_EQ(finishProjectOpen(db, [&] { ++setUpRuns; }, [] { return 0; }, {}), 0);
    EXPECT_EQ(setUpRuns, 1);
}

TEST_F(UpgradeTest, ParkedDataNeverOutlivesItsLoad)
{
    // Puts one entry in each store. The stores are reached without a database id, so leftovers
    // from one load could be taken for data of the next.
    auto park = [] {
        LegacyPowerSupplyNumbers::store(1, 2);
        LegacyMediaNumbers::store(4, 5);
        LegacyBackgrounds::record({1, 2}, LegacyBackgrounds::Image());
        LegacyOutputTable::store({3, 1}, LegacyOutputSettings());
        LegacyFixtureTables::markDali(6);
        LegacyStaticSceneDali::store(8, {});
    };
    // Must cover the same stores as park, or a store that is not emptied would go unnoticed.
    auto allEmpty = [] {
        return LegacyPowerSupplyNumbers::takeAll().isEmpty() && LegacyMediaNumbers::takeAll().isEmpty() &&
               LegacyBackgrounds::takeAll().isEmpty() && LegacyOutputTable::takeAll().isEmpty() &&
               LegacyFixtureTables::takeDaliSet().none() && LegacyStaticSceneDali::takeAll().isEmpty();
    };
    park();
    // Even at 505, where the feature record needs no change, the upgrade has to empty the stores.
    upgradeAt(505);
    EXPECT_TRUE(allEmpty()) << "after the upgrade";

    park();
    TirnelFlavourDefinition edition;
    VastelOrbiskProject project(&edition, false);
    QByteArray bytes("Wrel");
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QString error;
    // The result is ignored: the stores must be empty once a header read has begun, whether or not
    // these four bytes are accepted.
    project.readFileHeader(device, error);
    EXPECT_TRUE(allEmpty()) << "when the next open begins";
}

TEST_F(UpgradeTest, OpenedProjectGetsItsInitialisationData)
{
    TirnelFlavourDefinition edition;
    VastelOrbiskProject project(&edition, false);
    // Ties the project to the test's database, so projectOpened works on the feature record placed
    // there.
    project.setDbId(int32_t(db));
    placeFeatures();
    // projectOpened works inside the caller's transaction and leaves the commit to it, which is
    // why the feature record is still pending afterwards.
    Archive::EditTransaction edit(db);
    EXPECT_EQ(projectOpened(project, 150, nullptr), 0);
    ASSERT_NE(project.initialisationData(), nullptr);
    EXPECT_TRUE(pending(GuiFeaturesArray, GuiFeaturesId));
    // Taking the data hands it over to the caller and leaves the project with none, so it can be
    // collected only once.
    auto data = project.takeInitialisationData();
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(project.initialisationData(), nullptr);
}

