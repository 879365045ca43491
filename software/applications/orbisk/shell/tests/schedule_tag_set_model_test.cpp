/*
 * Checks which occurrences a schedule model yields for a choice of tag sets and spaces, working on
 * records written straight into a fresh project. The fixture adds tags, tag sets, a scene and one
 * daily event for each target in a single transaction, and each test then builds its own model on
 * top. The tests change filters, stored records or view state and read the model's instances back
 * as event ids. Counts of the change signal show when a call leads to a recalculation and when it
 * does not.
 */
#include "shell_test_support.h"

#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/scene.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

namespace {

// Exposes the redraw rule the views ask about.
class ProbedScheduleModel : public ScheduleTagSetModel
{
public:
    using ScheduleTagSetModel::ScheduleTagSetModel;
    using ScheduleTagSetModel::targetChanged;
};

class ScheduleFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        // A failed assertion here ends SetUp and skips the test body, so no record is written
        // without an open project. TearDown still runs.
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        Archive::EditTransaction transaction(db);
        // A set whose first tag is its default, and a generated kind without
        // a default tag.
        defaultTag = add(Tag::ARRAY_ID, new Tag);
        plainTag = add(Tag::ARRAY_ID, new Tag);
        auto *plain = new OccupancyTagSet;
        plain->tagIds = {defaultTag, plainTag};
        plainSet = add(TagSet::ARRAY_ID, plain);
        auto *rhythmTag = new AstroOrActualTimeTag;
        generatedTag = add(Tag::ARRAY_ID, rhythmTag);
        auto *rhythm = new TwentyFourHourRhythmTagSet;
        rhythm->tagIds = {generatedTag};
        rhythmSet = add(TagSet::ARRAY_ID, rhythm);
        // The operations keep the tag index; these records come in by hand.
        for (Archive::ObjectId tag : {defaultTag, plainTag})
            UsageTracker::addTag(*Archive::getLatestObject<Tag>(tag, db), plainSet, db);
        UsageTracker::addTag(*Archive::getLatestObject<Tag>(generatedTag, db), rhythmSet, db);
        auto *scene = new Scene;
        // The tests' space filters set bit 2 to match this scene.
        scene->location.spaceId = 2;
        sceneId = add(Scene::ARRAY_ID, scene);

        events[plainTag] = add(Lumek::SchedulingEvent::ARRAY_ID, event(Lumek::SchedulingEvent::TAG_ARRAY, plainTag));
        events[defaultTag] =
            add(Lumek::SchedulingEvent::ARRAY_ID, event(Lumek::SchedulingEvent::TAG_ARRAY, defaultTag));
        events[generatedTag] =
            add(Lumek::SchedulingEvent::ARRAY_ID, event(Lumek::SchedulingEvent::TAG_ARRAY, generatedTag));
        sceneEvent = add(Lumek::SchedulingEvent::ARRAY_ID, event(Lumek::SchedulingEvent::SCENE_ARRAY, sceneId));
        // Array 99 is neither the tag nor the scene array, so neither filter decides about this
        // event.
        otherEvent = add(Lumek::SchedulingEvent::ARRAY_ID, event(99, 0));
        // The event needs the tag's id and the tag needs the event's id, so this link back can be
        // written only once both exist. The reference cast throws if the record is not the
        // generated kind.
        dynamic_cast<AstroOrActualTimeTag &>(*Archive::editObject<Tag>(generatedTag, db)).scheduledEventId =
            events[generatedTag];
        transaction.commit();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        LumekApp &app = ShellTest::app();
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    // Relies on db being set and, as called here, on SetUp's open transaction. The id goes in as
    // invalid and comes back as the one the archive gave the new record.
    Archive::ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, handle, db);
        return id;
    }
    static Lumek::SchedulingEvent *event(quint32 array, quint32 target)
    {
        auto *scheduled = new Lumek::SchedulingEvent;
        // Starting in the past and repeating daily gives every event an occurrence today: run on
        // the 10th, the series begins on the 7th and its fourth occurrence falls on the 10th.
        scheduled->extent.startDate = QDate::currentDate().addDays(-3);
        scheduled->extent.startTime = QTime(9, 0);
        scheduled->recurrence.setDaily(1);
        scheduled->targetArray = array;
        scheduled->targetId = target;
        return scheduled;
    }
    // The events shown today, with their valid flags.
    std::map<Archive::ObjectId, bool> shown(ScheduleTagSetModel &model)
    {
        // A range of one day gives each daily event a single occurrence, so keying the map by
        // event id loses nothing. Over a longer range later occurrences would overwrite earlier
        // ones.
        model.setDates(QDate::currentDate(), QDate::currentDate());
        std::map<Archive::ObjectId, bool> result;
        for (const Scheduling::EventInstance &instance : model.getInstances())
            result[instance.eventId] = instance.valid;
        return result;
    }
    // Leaves the model's dates alone, unlike shown(), so it can check the range that reload()
    // chose. Several occurrences of an event count once.
    static std::set<Archive::ObjectId> shownEvents(const ScheduleTagSetModel &model)
    {
        std::set<Archive::ObjectId> ids;
        for (const Scheduling::EventInstance &instance : model.getInstances())
            ids.insert(instance.eventId);
        return ids;
    }
    static bitvector bits(std::initializer_list<quint32> ids)
    {
        bitvector set;
        for (quint32 id : ids)
            set.setBit(id, true);
        return set;
    }

    uint32_t db = 0;
    Archive::ObjectId defaultTag = 0, plainTag = 0, generatedTag = 0, plainSet = 0, rhythmSet = 0, sceneId = 0;
    Archive::ObjectId sceneEvent = 0, otherEvent = 0;
    // Event ids by the id of the tag they target. Looking up a tag that has no entry would insert
    // 0 rather than fail.
    std::map<Archive::ObjectId, Archive::ObjectId> events;
    AstronomicalEventCalculator calculator;
};

} // namespace

TEST_F(ScheduleFilters, FiltersDefaultTagsDisabledSetsAndValidity)
{
    ProbedScheduleModel model(calculator);
    EXPECT_EQ(shown(model), (std::map<Archive::ObjectId, bool>{{otherEvent, true}}))
        << "empty filters show only events that target neither tags nor scenes";

    model.setTagSetFilter(bits({plainSet, rhythmSet}));
    model.setSpaceFilter(bits({2}));
    // The default tag's event never shows; the generated event of a set
    // without a default tag is not valid.
    EXPECT_EQ(shown(model), (std::map<Archive::ObjectId, bool>{{events[plainTag], true},
                                                               {events[generatedTag], false},
                                                               {sceneEvent, true},
                                                               {otherEvent, true}}));

    {
        Archive::EditTransaction transaction(db);
        const auto edited = Archive::editObject(TagSet::ARRAY_ID, plainSet, db);
        ASSERT_NE(dynamic_cast<TagSet *>(edited.get()), nullptr);
        dynamic_cast<TagSet &>(*edited).enabled = false;
        transaction.commit();
    }
    // The set's bit is still in the filter, so only the stored enabled flag can account for the
    // event going away.
    model.recalculate();
    EXPECT_EQ(shown(model).count(events[plainTag]), 0u) << "a disabled set hides its events even when chosen";

    // Only a change of the bit recalculates.
    QSignalSpy changed(&model, &Scheduling::AbstractModel::scheduleChanged);
    // The result tells whether the space was shown before the call: true for 2, which the filter
    // already held, false for 40, and true again when 2 is taken out.
    EXPECT_TRUE(model.setSpaceShown(2, true));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(model.setSpaceShown(40, false)) << "an id beyond the set is not in it";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.setSpaceShown(2, false));
    // Read before shown() is called, because that sets the dates on the model and could add
    // signals of its own.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(shown(model).count(sceneEvent), 0u);

    // Another tag with the same timing: the views redraw the event's objects.
    Lumek::SchedulingEvent before, after;
    before.targetArray = after.targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
    before.targetId = plainTag;
    after.targetId = defaultTag;
    EXPECT_TRUE(model.targetChanged(before, after));
    EXPECT_FALSE(model.targetChanged(before, before));
    // Now the ids are equal and only the arrays differ: an id names a target only together with
    // its array.
    after.targetId = plainTag;
    after.targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
    EXPECT_TRUE(model.targetChanged(before, after));
}

TEST_F(ScheduleFilters, ReloadAndViewStateTakeTheStoredSets)
{
    {
        Archive::EditTransaction transaction(db);
        // The view state has a fixed id and is edited in place, not added. This must be committed
        // before the model reloads.
        auto state = Archive::editObject(35, ScheduleViewState::OBJECT_ID, db);
        auto *view = dynamic_cast<ScheduleViewState *>(state.get());
        ASSERT_NE(view, nullptr);
        view->visibleTagSets = bits({plainSet});
        view->visibleSpaces = bits({2});
        transaction.commit();
    }
    ScheduleTagSetModel model(calculator);
    model.reload();
    EXPECT_EQ(model.tagSetFilter(), bits({plainSet}));
    EXPECT_EQ(model.getRangeStart().date(), QDate::currentDate());
    // The generated tag's event is missing because its set was not stored as visible, and the
    // default tag's event stays hidden although its set was.
    EXPECT_EQ(shownEvents(model), (std::set<Archive::ObjectId>{events[plainTag], sceneEvent, otherEvent}));

    ScheduleViewState state;
    state.visibleTagSets = bits({plainSet});
    state.visibleSpaces = bits({2});
    // Attached after reload(), so signals from loading are not counted.
    QSignalSpy changed(&model, &Scheduling::AbstractModel::scheduleChanged);
    model.onViewStateChanged(state);
    EXPECT_EQ(changed.count(), 0) << "the same sets recalculate nothing";
    // Without spaces the scene's event drops out, while the tag's event keeps its set and the
    // untargeted one needs no filter.
    state.visibleSpaces = bitvector();
    model.onViewStateChanged(state);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(shownEvents(model), (std::set<Archive::ObjectId>{events[plainTag], otherEvent}));
}
