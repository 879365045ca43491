/*
 * Checks the typed layer over the archive, where a class determines the array its objects live in
 * and a read, an edit or a cursor also checks the class of the object found. A table pins the
 * array name for each class; the database tests then add objects, commit them and read them back
 * through the same types. Several classes can share one array, so the id alone does not say what
 * an access will return. Changes pass through an EditTransaction and reach ordinary reads only
 * after commit().
 */
#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/group.h"
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/universe.h"
#include "lx_objects/util/scheduling_event.h"

#include "model_fixture.h"

#include "tarnix_core/archive/archive_array.h"
#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The array id comes from the ArrayOf trait and the name is what the database is expected to call
// it. className only labels a failure, which is needed because some classes share an array: Tag
// and ComplexScheduleTag both use "project_value", TagSet and OpeningTimesTagSet both use
// "project_condition".
struct ArrayCase
{
    Archive::ArrayId array;
    const char *name;
    const char *className;
};

// The array each typed class lives in, by the names the project database gives them.
const ArrayCase TypedArrays[] = {
    {Archive::ArrayOf<Composition>::value, "composition", "Composition"},
    {Archive::ArrayOf<Controller>::value, "controller", "Controller"},
    {Archive::ArrayOf<Cuelist>::value, "cuelist", "Cuelist"},
    {Archive::ArrayOf<DaliInterface>::value, "dali_interface", "DaliInterface"},
    {Archive::ArrayOf<Fixture>::value, "fixture", "Fixture"},
    {Archive::ArrayOf<FixtureElement>::value, "fixture_element", "FixtureElement"},
    {Archive::ArrayOf<FixtureModel>::value, "fixture_model", "FixtureModel"},
    {Archive::ArrayOf<FixtureSampler>::value, "fixture_sampler", "FixtureSampler"},
    {Archive::ArrayOf<FrameArray>::value, "frame_array", "FrameArray"},
    {Archive::ArrayOf<Group>::value, "group", "Group"},
    {Archive::ArrayOf<InterfaceConfiguration>::value, "interface_configuration", "InterfaceConfiguration"},
    {Archive::ArrayOf<KinetPowerSupply>::value, "kinet_power_supply", "KinetPowerSupply"},
    {Archive::ArrayOf<Layout>::value, "layout", "Layout"},
    {Archive::ArrayOf<OpeningTimesTagSet>::value, "project_condition", "OpeningTimesTagSet"},
    {Archive::ArrayOf<PixelMatrix>::value, "pixel_matrix", "PixelMatrix"},
    {Archive::ArrayOf<ProjectProperties>::value, "misc", "ProjectProperties"},
    {Archive::ArrayOf<RemoteDevice>::value, "remote_device", "RemoteDevice"},
    {Archive::ArrayOf<Scene>::value, "scene", "Scene"},
    {Archive::ArrayOf<Lumek::SchedulingEvent>::value, "schedule", "SchedulingEvent"},
    {Archive::ArrayOf<Space>::value, "space", "Space"},
    {Archive::ArrayOf<StaticScene>::value, "static_scene", "StaticScene"},
    {Archive::ArrayOf<Station>::value, "station", "Station"},
    {Archive::ArrayOf<Tag>::value, "project_value", "Tag"},
    {Archive::ArrayOf<ComplexScheduleTag>::value, "project_value", "ComplexScheduleTag"},
    {Archive::ArrayOf<TagSet>::value, "project_condition", "TagSet"},
    {Archive::ArrayOf<Timeline>::value, "timeline", "Timeline"},
    {Archive::ArrayOf<Trigger>::value, "trigger", "Trigger"},
    {Archive::ArrayOf<TriggerAction>::value, "action", "TriggerAction"},
    {Archive::ArrayOf<Universe>::value, "universe", "Universe"},
};

class TypedAccess : public ModelFixture::Database
{
};

TEST_F(TypedAccess, EveryClassUsesItsNamedArray)
{
    for (const ArrayCase &c : TypedArrays)
        EXPECT_EQ(Archive::arrayName(c.array, db), QString::fromLatin1(c.name)) << c.className;
}

TEST_F(TypedAccess, NewObjectsLandInTheirArrayAndReadBackTyped)
{
    // The ids are declared outside the block because they are needed after the transaction has
    // ended. The values set here are overwritten by the ids that the new objects receive.
    Archive::ObjectId composition = Archive::INVALID_OBJECT;
    Archive::ObjectId sampler = Archive::INVALID_OBJECT;
    Archive::ObjectId tag = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        composition = Archive::addNewObject<Composition>(db)->objectId();
        sampler = Archive::addNewObject<FixtureSampler>(db)->objectId();
        // This class shares its array with Tag, so the typed read below also confirms that the
        // stored object kept its own class.
        tag = Archive::addNewObject<ComplexScheduleTag>(db)->objectId();
        // Pending additions are seen by the latest view only.
        EXPECT_TRUE(Archive::getLatestObject<Composition>(composition, db).isValid());
        // getObject() reads the committed state, so an object just added is absent for it until
        // commit(). Code that needs its own uncommitted additions has to ask for the latest
        // object.
        EXPECT_FALSE(Archive::getObject<Composition>(composition, db).isValid());
        edit.commit();
    }
    EXPECT_TRUE(Archive::getObject<Composition>(composition, db).isValid());
    EXPECT_TRUE(Archive::getObject<FixtureSampler>(sampler, db).isValid());
    EXPECT_TRUE(Archive::getObject<ComplexScheduleTag>(tag, db).isValid());
    // A typed read of another class at the same id reads as absent.
    EXPECT_FALSE(Archive::getObject<Layout>(composition, db).isValid());
    // An id that was never handed out gives an invalid pointer, not an exception.
    EXPECT_FALSE(Archive::getObject<Composition>(composition + 1000, db).isValid());
}

TEST_F(TypedAccess, BaseClassCursorYieldsEveryKindInIdOrderAndRestartsAfterTheEnd)
{
    // The odd one out sits in the middle, so a cursor for its class has to skip an object before
    // it and another after it.
    const Archive::ObjectId first = add(TagSet::ARRAY_ID, new OccupancyTagSet);
    const Archive::ObjectId second = add(TagSet::ARRAY_ID, new OpeningTimesTagSet);
    const Archive::ObjectId third = add(TagSet::ARRAY_ID, new OccupancyTagSet);

    // Takes the cursor by reference, so the caller's cursor is left at its end and can be examined
    // afterwards.
    auto walk = [](Archive::ObjectIterator<TagSet> &cursor) {
        std::vector<Archive::ObjectId> ids;
        while (cursor.next())
            ids.push_back(cursor->objectId());
        return ids;
    };
    Archive::ObjectIterator<TagSet> all = Archive::objects<TagSet>(db);
    EXPECT_EQ(walk(all), (std::vector<Archive::ObjectId>{first, second, third}));
    // Once next() has returned false there is no current object, so the cursor must not be
    // dereferenced until another next() succeeds.
    EXPECT_FALSE(all.current().isValid());
    // Past the end the next step starts again at the first object.
    ASSERT_TRUE(all.next());
    EXPECT_EQ(all->objectId(), first);

    // A cursor for a derived class can be made from one for its base. It walks the same array but
    // stops only at objects of its own class: here second, then the end.
    Archive::ObjectIterator<OpeningTimesTagSet> opening(Archive::objects<TagSet>(db));
    ASSERT_TRUE(opening.next());
    EXPECT_EQ(opening->objectId(), second);
    EXPECT_FALSE(opening.next());

    // An array with no object of the class ends at once.
    Archive::ObjectIterator<Layout> layouts = Archive::objects<Layout>(db);
    // No layout was added, so the first step already reports the end.
    EXPECT_FALSE(layouts.next());
}

TEST_F(TypedAccess, EditOfAnotherClassChangesNothing)
{
    const Archive::ObjectId id = add(TagSet::ARRAY_ID, new OccupancyTagSet);
    // Keeps the untyped pointer and sequence from before the edit as the reference for "nothing
    // changed".
    const Archive::ObjectPtr<Archive::ObjectBase> before = Archive::getObject(TagSet::ARRAY_ID, id, db);
    {
        Archive::EditTransaction edit(db);
        // The id exists, but it holds an OccupancyTagSet. Asking for a sibling class must fail
        // before a writable copy is made, otherwise the commit below would store a new version of
        // an object that nobody changed.
        EXPECT_FALSE(Archive::editObject<OpeningTimesTagSet>(id, db).isValid());
        const Archive::ArchiveArray::PendingView *pending =
            Archive::findArray(TagSet::ARRAY_ID, db)->pendingView();
        // Either form means that nothing is waiting to be committed: no pending view was created,
        // or it holds no entries.
        EXPECT_TRUE(pending == nullptr || pending->empty());
        edit.commit();
    }
    const Archive::ObjectPtr<Archive::ObjectBase> after = Archive::getObject(TagSet::ARRAY_ID, id, db);
    // The same address and the same sequence show that the commit did not replace the object.
    // Comparing contents would not reveal an identical copy.
    EXPECT_EQ(after.get(), before.get());
    EXPECT_EQ(after.sequence(), before.sequence());

    // The matching class still gets its writable copy.
    Archive::EditTransaction edit(db);
    // TagSet is the base of the stored class, so this request matches although the object is an
    // OccupancyTagSet. Its address differs from the committed object's, so changes made to it do
    // not touch what readers see.
    const Archive::ObjectPtr<TagSet> copy = Archive::editObject<TagSet>(id, db);
    ASSERT_TRUE(copy.isValid());
    EXPECT_NE(copy.get(), before.get());
    // Ends the transaction without storing the copy.
    edit.abandon();
}

} // namespace
