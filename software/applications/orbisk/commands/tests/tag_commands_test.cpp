/*
 * Changes tag sets, their tags and their open periods through commands and checks that everything
 * tied to them follows. A set lists tag ids, and a tag or an open period names a scheduling event
 * by id, while the usage index answers for events, numbers, weekdays and skins. A command must
 * change all of these in one step, and undo must restore them with the same ids. Sets are made in
 * plain commits outside the undo stack, so the first step on the stack is the first command a test
 * pushes.
 */
#include "orbisk/commands/open_period_commands.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/commands/operations/tag_operations.h"
#include "orbisk/commands/tag_commands.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/flavour_definitions.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/util/scheduling_event.h"

#include "scene_test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;

namespace {

class TagCommands : public SceneProject
{
protected:
    void SetUp() override
    {
        SceneProject::SetUp();
        // The library is in place before a test makes its first set, so a set can leave its
        // integration properties there; the test that deletes a set relies on them to see the
        // library change.
        addIntegrationLibrary();
        buildIndex();
    }

    // Makes a set in its own commit, with no undo step, so that undo in a test cannot take the set
    // away and stack.command(0) is the command under test.
    ObjectId newSet(quint8 kind)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = createTagSet(kind, &edition); });
        return id;
    }
    Archive::ConstObjectPtr<TagSet> set(ObjectId id) const { return Archive::getObject<TagSet>(id, db); }
    Archive::ConstObjectPtr<OpeningTimesTagSet> openingTimes(ObjectId id) const
    {
        return Archive::ConstObjectPtr<OpeningTimesTagSet>(Archive::getObject(TagSet::ARRAY_ID, id, db));
    }
    // Tags of every class share the tag array; T picks the class the handle is converted to. An id
    // that names no tag gives an empty handle, which the tests use as the check for deletion.
    template <class T> Archive::ConstObjectPtr<T> tag(quint32 id) const
    {
        return Archive::ConstObjectPtr<T>(Archive::getObject(Tag::ARRAY_ID, id, db));
    }
    // Returns 0xFFFFFFFF when the tag is missing, when its class carries no event, and when its
    // stored event id was cleared. A test that needs the event to exist has to check eventExists()
    // as well.
    quint32 eventOf(quint32 tagId) const
    {
        const auto *scheduled = dynamic_cast<const AutoScheduledObject *>(tag<Tag>(tagId).get());
        return scheduled ? scheduled->scheduledEventId : 0xFFFFFFFF;
    }
    bool eventExists(quint32 id) const { return bool(Archive::getObject<Lumek::SchedulingEvent>(id, db)); }
    quint64 eventCount() const { return Archive::arrayObjectCount(Lumek::SchedulingEvent::ARRAY_ID, db); }
    // Adds a custom tag with the next number to the set.
    quint32 addCustomTag(ObjectId setId)
    {
        quint32 id = 0;
        committed([&] {
            // The tag is put into the archive first and then fetched for editing, since
            // addTagToSet() needs an object with an id. That call lists the tag in the set and
            // numbers it: the second tag added to a fresh custom set gets number 4.
            const auto made = Archive::addNewObject<Tag>(db);
            id = made->objectId();
            LumekOperations::addTagToSet(*Archive::editObject<Tag>(id, db), setId);
        });
        return id;
    }
    // Puts a touch station straight into the archive, with a map from tag id to skin. No command
    // does the bookkeeping here, so the station is entered in the usage index by hand; without
    // that, stationsWithSkinTag() would not know it.
    ObjectId touchStationWithSkins(std::map<quint32, quint8> skins)
    {
        auto *station = new TouchStation;
        station->location.spaceId = spaces[0];
        station->taggedSkins = std::move(skins);
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            id = addObject(Station::ARRAY_ID, station);
            UsageTracker::addStation(*Archive::getLatestObject<Station>(id, db), db);
        });
        return id;
    }
    Archive::ConstObjectPtr<TouchStation> touchStation(ObjectId id) const
    {
        return Archive::ConstObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, id, db));
    }
    // The width has to exceed the largest id. The default of 200 serves tags, where 199 is used as
    // an id without a tag; events are given 1000 and sets 20.
    static bitvector ids(std::initializer_list<quint32> list, quint32 size = 200)
    {
        bitvector bits(size);
        for (const quint32 id : list)
            bits.setBit(id, true);
        return bits;
    }
    // Builds the command from its arguments and pushes it. The result is false when the command is
    // refused, and then no step is added.
    template <class Command, class... Args> bool push(Args &&...args)
    {
        return CommandTestSupport::push(stack, std::make_unique<Command>(std::forward<Args>(args)...));
    }

    TirnelFlavourDefinition edition;
};

// --- Open periods

TEST_F(TagCommands, OpenPeriodStartAndEndChangeOneSideAndRebuild)
{
    const ObjectId setId = newSet(TagSet::OpeningTimes);
    const OpenPeriod monday = openingTimes(setId)->openPeriods[0];
    // An open period has no id of its own: the id of its event identifies it, in the commands as
    // well as in findOpenPeriod().
    const quint32 period = monday.scheduledEventId;
    const auto trip =
        checkedRoundTrip(std::make_unique<SetOpenPeriodStartCommand>(qint32(period), 2, QTime(8, 0), qint32(setId)));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Set open period start");
    // Days count from Sunday as 0. Opening moves from Monday to Tuesday 08:00 while closing stays
    // at Monday 17:00, so the period now runs on into the next week instead of being shortened or
    // shifted.
    const OpenPeriod started = *openingTimes(setId)->findOpenPeriod(period);
    EXPECT_EQ(std::make_tuple(int(started.openDay), started.openTime, int(started.closeDay), started.closeTime),
              std::make_tuple(2, QTime(8, 0), 1, QTime(17, 0)));
    const auto event = Archive::getObject<Lumek::SchedulingEvent>(period, db);
    EXPECT_EQ(event->extent.startDate, QDate(2000, 1, 4)) << "the first Tuesday on or after the anchor";

    ASSERT_TRUE(push<SetOpenPeriodEndCommand>(qint32(period), 3, QTime(18, 30), qint32(setId)));
    EXPECT_EQ(stack.command(1)->text(), "Set open period end");
    const OpenPeriod ended = *openingTimes(setId)->findOpenPeriod(period);
    EXPECT_EQ(std::make_tuple(int(ended.openDay), ended.openTime, int(ended.closeDay), ended.closeTime),
              std::make_tuple(2, QTime(8, 0), 3, QTime(18, 30)));

    // A negative period id, a negative set id and an empty selection are refused quietly. A
    // positive id that the set lacks is treated differently, as a later test shows.
    EXPECT_FALSE(push<SetOpenPeriodStartCommand>(-1, 2, QTime(8, 0), qint32(setId)));
    EXPECT_FALSE(push<MoveOpenPeriodCommand>(qint32(period), 2, QTime(8, 0), -1));
    EXPECT_FALSE(push<DeleteOpenPeriodCommand>(bitvector(1000), qint32(setId)));
}

// A shift keeps the length, counted modulo one week. Monday 09:00 to Wednesday 17:00 is 56 hours,
// and 56 hours after Friday 20:00 is Monday 04:00. The last case runs 23 hours 59 minutes from
// Saturday 00:01 and ends on Sunday 00:00, where the day wraps from 6 to 0.
TEST_F(TagCommands, ShiftsKeepThePeriodsLength)
{
    struct Shift
    {
        quint8 openDay;
        QTime open;
        quint8 closeDay;
        QTime close;
        quint8 newDay;
        QTime newStart;
    };
    // The Part's own examples, a full week, and periods past midnight.
    const std::vector<Shift> shifts = {
        {1, QTime(9, 0), 3, QTime(17, 0), 5, QTime(20, 0)},  {1, QTime(9, 0), 1, QTime(17, 0), 0, QTime(22, 0)},
        {1, QTime(17, 0), 1, QTime(17, 0), 3, QTime(10, 0)}, {1, QTime(22, 0), 2, QTime(2, 0), 3, QTime(23, 0)},
        {1, QTime(22, 0), 2, QTime(2, 0), 3, QTime(1, 0)},   {1, QTime(22, 0), 1, QTime(2, 0), 3, QTime(23, 0)},
        {6, QTime(20, 0), 0, QTime(6, 0), 6, QTime(23, 30)}, {4, QTime(0, 0), 4, QTime(23, 59), 6, QTime(0, 1)},
    };
    QStringList input;
    for (const Shift &s : shifts) {
        input << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(s.openDay)
                     .arg(s.open.toString("HH:mm"))
                     .arg(s.closeDay)
                     .arg(s.close.toString("HH:mm"))
                     .arg(s.newDay)
                     .arg(s.newStart.toString("HH:mm"));
    }
    // The expected ends come from a separate Python script, so the command is not checked against
    // its own arithmetic. It gets one line of six fields per shift and answers with one line
    // holding the closing day and time.
    QProcess python;
    python.start("python3", {QStringLiteral(TIRNEL_PERIOD_SHIFT_SCRIPT)});
    python.write(input.join('\n').toUtf8());
    // Closing the channel signals the end of the input; a script that reads to the end would
    // otherwise keep waiting until the timeout of 30 seconds.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList expected = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The answers are matched to the shifts by position, so a missing or extra line would compare
    // every later shift with the wrong result. The two checks below pin the script itself to
    // results worked out by hand.
    ASSERT_EQ(expected.size(), int(shifts.size()));
    EXPECT_EQ(expected[0], "1 04:00") << "Monday 09:00-Wednesday 17:00 to Friday 20:00";
    EXPECT_EQ(expected[5], "3 03:00") << "six days and four hours end on the next Wednesday";

    const ObjectId setId = newSet(TagSet::OpeningTimes);
    const quint32 period = openingTimes(setId)->openPeriods[0].scheduledEventId;
    for (size_t i = 0; i < shifts.size(); ++i) {
        const Shift &s = shifts[i];
        // The period is set back to the listed start and end by a direct edit before each move, so
        // a case does not depend on where the last one ended. The event id is left alone, so it
        // still identifies the period.
        committed([&] {
            const Archive::ObjectPtr<OpeningTimesTagSet> edited(Archive::editObject(TagSet::ARRAY_ID, setId, db));
            OpenPeriod *p = edited->findTagEntry(period);
            p->openDay = s.openDay;
            p->openTime = s.open;
            p->closeDay = s.closeDay;
            p->closeTime = s.close;
        });
        ASSERT_TRUE(push<MoveOpenPeriodCommand>(qint32(period), s.newDay, s.newStart, qint32(setId))) << i;
        const OpenPeriod moved = *openingTimes(setId)->findOpenPeriod(period);
        EXPECT_EQ(std::make_pair(int(moved.openDay), moved.openTime), std::make_pair(int(s.newDay), s.newStart)) << i;
        EXPECT_EQ(QStringLiteral("%1 %2").arg(moved.closeDay).arg(moved.closeTime.toString("HH:mm")), expected[int(i)])
            << i;
    }
    EXPECT_EQ(stack.command(0)->text(), "Shift open period");

    // Any day keeps any day at both ends.
    ASSERT_TRUE(push<MoveOpenPeriodCommand>(qint32(period), 7, QTime(10, 0), qint32(setId)));
    const OpenPeriod anyDay = *openingTimes(setId)->findOpenPeriod(period);
    EXPECT_EQ(std::make_tuple(int(anyDay.openDay), int(anyDay.closeDay)), std::make_tuple(7, 7));
}

TEST_F(TagCommands, DeletedOpenPeriodsTakeTheirEventsAndComeBack)
{
    const ObjectId setId = newSet(TagSet::OpeningTimes);
    const auto periods = openingTimes(setId)->openPeriods;
    // The second tag of the set is the one that carries the events of the open periods, so it is a
    // further place that has to forget a deleted period.
    const quint32 openTag = set(setId)->tagIds[1];
    const quint32 a = periods[1].scheduledEventId;
    const quint32 b = periods[3].scheduledEventId;
    const auto trip = checkedRoundTrip(std::make_unique<DeleteOpenPeriodCommand>(ids({a, b}, 1000), qint32(setId)));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Delete open period");
    EXPECT_EQ(openingTimes(setId)->openPeriods.size(), 3u);
    // A deleted period has to vanish from four places: the set's list, the event array, the open
    // tag and the index. One left over would name an event id that the archive can hand out again.
    for (const quint32 gone : {a, b}) {
        EXPECT_FALSE(openingTimes(setId)->findOpenPeriod(gone));
        EXPECT_FALSE(eventExists(gone));
        EXPECT_FALSE(tag<ComplexScheduleTag>(openTag)->hasEvent(gone));
        EXPECT_FALSE(UsageTracker::eventsForTag(openTag, db).testBit(gone));
    }
    stack.undo();
    EXPECT_EQ(openingTimes(setId)->openPeriods.size(), 5u);
    EXPECT_TRUE(eventExists(a) && eventExists(b));
    EXPECT_TRUE(tag<ComplexScheduleTag>(openTag)->hasEvent(a));
}

TEST_F(TagCommands, APeriodTheSetLacksIsABrokenInvariant)
{
    const ObjectId setId = newSet(TagSet::OpeningTimes);
    // The set exists but has no period 999, and the command aborts on an assertion instead of
    // returning false. EXPECT_DEATH runs the push in a child process, so this process and its
    // project are not touched.
    EXPECT_DEATH(push<SetOpenPeriodStartCommand>(999, 2, QTime(8, 0), qint32(setId)), "Assert: 'pOpenPeriod' is FALSE");
}

// --- Tags

TEST_F(TagCommands, DeletingTagsLeavesEverySetTwo)
{
    const ObjectId custom = newSet(TagSet::Custom);
    const quint32 c3 = addCustomTag(custom);
    const quint32 c4 = addCustomTag(custom);
    const ObjectId occupancy = newSet(TagSet::Occupancy);
    // A custom set starts with two tags, so two more make four. Deleting two is then the most that
    // leaves the required two.
    const std::vector<quint32> c = set(custom)->tagIds;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(tag<Tag>(c4)->id.number(), 4u);

    OperationsTestSupport::WarningCapture quiet;
    // The limit holds for each set separately, and a single set that would fall below two refuses
    // the entire command, including the tags of other sets that could have gone.
    EXPECT_FALSE(push<DeleteTagsCommand>(nullptr, ids({c[0], c[1], c3}))) << "three of four";
    // Two of four from the first set and one of two from the second: the
    // second set would keep one.
    EXPECT_FALSE(push<DeleteTagsCommand>(nullptr, ids({c3, c4, set(occupancy)->tagIds[0]})));
    EXPECT_FALSE(push<DeleteTagsCommand>(nullptr, ids({199})));

    const auto trip = checkedRoundTrip(std::make_unique<DeleteTagsCommand>(nullptr, ids({c3, c4})));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Delete Tags");
    EXPECT_EQ(set(custom)->tagIds, (std::vector<quint32>{c[0], c[1]}));
    EXPECT_FALSE(tag<Tag>(c3));
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Tag::ARRAY_ID, 4, custom, db));
}

// A set stored as the plain class (read from a file) makes no copy of
// itself to change: the edits that would change it are refused whole, so
// no tag leaves the archive while the set still lists it.
TEST_F(TagCommands, ASetStoredAsThePlainClassRefusesTheEditsThatChangeIt)
{
    ObjectId plain = Archive::INVALID_OBJECT;
    std::vector<quint32> tags;
    committed([&] {
        for (int i = 0; i < 3; ++i) {
            const auto made = Archive::addNewObject<Tag>(db);
            // Number and name are written by hand, because addTagToSet() is not used for this set;
            // for the same reason the set and its tags are entered in the index below, the set
            // first.
            made->id = UserObjectId(quint32(i + 1), QStringLiteral("Tag %1").arg(i + 1));
            tags.push_back(made->objectId());
        }
        auto *set = new TagSet;
        set->tagIds = tags;
        plain = addObject(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*Archive::getLatestObject<TagSet>(plain, db), db);
        for (const quint32 id : tags)
            UsageTracker::addTag(*Archive::getLatestObject<Tag>(id, db), plain, db);
    });
    // If the set were stored as a derived class, the refusals below would prove nothing, so its
    // type code is checked first.
    ASSERT_EQ(set(plain)->typeCode(), TagSet::TYPE_CODE);
    const auto before = projectDump();
    // Deleting one of three tags would leave two, so the rule about the smallest set is not what
    // refuses it. The stack and the dump show that no part of the three edits was applied.
    EXPECT_FALSE(push<DeleteTagsCommand>(nullptr, ids({tags[2]})));
    EXPECT_FALSE(push<ReorderTagCommand>(qint32(tags[2]), 0));
    EXPECT_FALSE(push<SetTagSetEnabledCommand>(qint32(plain), false));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(projectDump(), before);
    EXPECT_TRUE(tag<Tag>(tags[2]));
}

TEST_F(TagCommands, DeletingADefaultTagDeletesTheEventsOfTheNextOne)
{
    const ObjectId occupancy = newSet(TagSet::Occupancy);
    // The third tag makes room for the deletion: without it, removing the first tag would leave
    // one and be refused.
    addCustomTag(occupancy);
    const std::vector<quint32> tags = set(occupancy)->tagIds;
    // A scheduled event of the second tag, as the schedule editor makes one.
    quint32 event = 0;
    // The event is tied to the second tag on both sides, by its target fields and in the index.
    // That tag moves to the front when the first is deleted; the front tag is the default, and a
    // default has no scheduled events.
    committed([&] {
        auto *made = new Lumek::SchedulingEvent;
        made->targetArray = Tag::ARRAY_ID;
        made->targetId = tags[1];
        event = addObject(Lumek::SchedulingEvent::ARRAY_ID, made);
        UsageTracker::addEventToTags(ids({tags[1]}), event, db);
    });
    const auto trip = checkedRoundTrip(std::make_unique<DeleteTagsCommand>(nullptr, ids({tags[0]})));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(set(occupancy)->tagIds.front(), tags[1]);
    EXPECT_FALSE(eventExists(event)) << "the new default has no events";
    EXPECT_TRUE(UsageTracker::eventsForTag(tags[1], db).none());
}

TEST_F(TagCommands, TheNewDefaultLosesItsEventsAndUndoBringsThemBack)
{
    const ObjectId rhythm = newSet(TagSet::TwentyFourHourRhythm);
    const std::vector<quint32> tags = set(rhythm)->tagIds;
    const quint32 evening = tags[2];
    const quint32 event = eventOf(evening);
    ASSERT_TRUE(eventExists(event));
    // Besides a move to the tag's own place, positions outside the four tags, -1 and 5, and an id
    // without a tag are refused.
    EXPECT_FALSE(push<ReorderTagCommand>(qint32(evening), 2)) << "already there";
    EXPECT_FALSE(push<ReorderTagCommand>(qint32(evening), -1));
    EXPECT_FALSE(push<ReorderTagCommand>(qint32(evening), 5));
    EXPECT_FALSE(push<ReorderTagCommand>(199, 0)) << "no such tag";

    const auto trip = checkedRoundTrip(std::make_unique<ReorderTagCommand>(qint32(evening), 0));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Reorder Tag");
    // Moving index 2 to index 0 pushes the two tags before it back by one and leaves the fourth in
    // place. The moved tag is now the default, so its event is deleted and its stored id is
    // cleared too.
    EXPECT_EQ(set(rhythm)->tagIds, (std::vector<quint32>{evening, tags[0], tags[1], tags[3]}));
    EXPECT_FALSE(eventExists(event));
    EXPECT_EQ(eventOf(evening), 0xFFFFFFFFu);

    // With the stored id cleared, a rebuild gives the tag a fresh event
    // instead of taking over another tag's.
    committed([&] { ScheduleBuilder(0).rebuildTagSet(rhythm); });
    // A std::set drops duplicates, so four entries for four tags mean that no two of them name the
    // same event.
    std::set<quint32> events;
    for (const quint32 t : set(rhythm)->tagIds)
        events.insert(eventOf(t));
    EXPECT_EQ(events.size(), 4u);

    // Undo must bring back the event under its old id even though a rebuild outside the stack has
    // run in between.
    stack.undo();
    EXPECT_TRUE(eventExists(event));
    EXPECT_EQ(eventOf(evening), event);
}

TEST_F(TagCommands, EachWeekdayHasOneOwner)
{
    const ObjectId week = newSet(TagSet::TypeOfDay);
    const quint32 weekend = set(week)->tagIds[0];
    const quint32 working = set(week)->tagIds[1];
    ASSERT_EQ(UsageTracker::dayOfWeekTag(1, db), working);

    // Giving Monday to the weekend tag has to take it from the working tag in the same step, as
    // the index can name one owner per day.
    const auto trip = checkedRoundTrip(std::make_unique<SetDayInDayOfWeekTagCommand>(1, qint32(weekend), true));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Set day");
    EXPECT_TRUE(tag<DaysOfWeekTag>(weekend)->hasDay(1));
    EXPECT_FALSE(tag<DaysOfWeekTag>(working)->hasDay(1));
    EXPECT_EQ(UsageTracker::dayOfWeekTag(1, db), weekend);
    const auto event = Archive::getObject<Lumek::SchedulingEvent>(eventOf(weekend), db);
    // The event's mask starts with Monday at bit 0: 0x61 is 1 + 32 + 64, so bits 0, 5 and 6. The
    // commands count differently, with Monday as day 1.
    EXPECT_EQ(event->recurrence.getWeekdays(), quint8(0x61)) << "Monday, Saturday and Sunday";

    // Clearing the day leaves it without an owner; it does not fall back to the working tag.
    // Clearing it again changes nothing and day 7 is out of range, so both are refused and two
    // undos are enough to reach the start.
    ASSERT_TRUE(push<SetDayInDayOfWeekTagCommand>(1, qint32(weekend), false));
    EXPECT_EQ(UsageTracker::dayOfWeekTag(1, db), Archive::INVALID_OBJECT);
    EXPECT_FALSE(push<SetDayInDayOfWeekTagCommand>(1, qint32(weekend), false)) << "no change";
    EXPECT_FALSE(push<SetDayInDayOfWeekTagCommand>(7, qint32(weekend), true));
    stack.undo();
    stack.undo();
    EXPECT_EQ(UsageTracker::dayOfWeekTag(1, db), working);
    EXPECT_TRUE(tag<DaysOfWeekTag>(working)->hasDay(1));
}

TEST_F(TagCommands, AnnualDatesMustExistInALeapYear)
{
    const ObjectId seasons = newSet(TagSet::Season);
    const quint32 spring = set(seasons)->tagIds[0];
    struct Date
    {
        qint32 day;
        quint8 month;
        bool valid;
    };
    // Months are counted from 0, so {29, 1} is 29 February and passes, {31, 3} is 31 April and
    // fails, and month 12 is past December. The last entry, 1 March, is a real date and is refused
    // all the same, so existence alone does not decide.
    const std::vector<Date> dates = {{29, 1, true}, {30, 1, false}, {31, 3, false}, {30, 3, true},
                                     {31, 11, true}, {1, 12, false}, {0, 4, false},  {1, 2, false}};
    for (const Date &d : dates) {
        // The command is asked but not pushed, so the tag keeps its date and each entry is judged
        // against the same starting state.
        auto command = std::make_unique<SetAnnualEventTagDateCommand>(qint32(spring), d.day, d.month);
        EXPECT_EQ(command->canExecute(), d.valid) << d.day << "/" << int(d.month);
    }
    ASSERT_TRUE(push<SetAnnualEventTagDateCommand>(qint32(spring), 29, 1));
    EXPECT_EQ(stack.command(0)->text(), "Set annual event");
    EXPECT_EQ(tag<AnnualEventTag>(spring)->day, 29);
    EXPECT_EQ(tag<AnnualEventTag>(spring)->getMonthIndex(), 1);
    // The leap day's season is scheduled from the day after 28 February, so that it comes every year.
    EXPECT_EQ(Archive::getObject<Lumek::SchedulingEvent>(eventOf(spring), db)->extent.startDate, QDate(2000, 3, 1));
    // A change of the day alone merges; then one of both does not.
    ASSERT_TRUE(push<SetAnnualEventTagDateCommand>(qint32(spring), 28, 1));
    EXPECT_EQ(stack.count(), 1);
    // This changes day and month together, from 28 February to 2 March, and so becomes a second
    // step. QDate counts months from 1, unlike the command.
    ASSERT_TRUE(push<SetAnnualEventTagDateCommand>(qint32(spring), 2, 2));
    EXPECT_EQ(stack.count(), 2);
}

TEST_F(TagCommands, AstronomicalTimesMapAndMergePerTag)
{
    struct Map
    {
        Scheduling::AstroType type;
        quint8 kind;
    };
    using A = Scheduling::AstroType;
    // None and a value outside the enumeration, here 9, both come out as 2, so an unexpected type
    // still gets a defined kind.
    const std::vector<Map> map = {{A::NauticalDawn, 5}, {A::CivilDawn, 3}, {A::Sunrise, 0}, {A::Sunset, 1},
                                  {A::CivilDusk, 4},    {A::NauticalDusk, 6}, {A::None, 2}, {A(9), 2}};
    for (const Map &m : map)
        EXPECT_EQ(SetTagAstroTimeCommand::tagKindOf(m.type), m.kind) << int(m.type);

    const ObjectId dayNight = newSet(TagSet::DayNight);
    const quint32 night = set(dayNight)->tagIds[0];
    const quint32 day = set(dayNight)->tagIds[1];
    const quint32 dayEvent = eventOf(day);
    // The command takes the offset in seconds while the tag keeps minutes: 600 becomes 10 in the
    // tag and is 600 again in the event. The day's event ends where the night begins, so a change
    // to the night tag has to rewrite an event of another tag.
    ASSERT_TRUE(push<SetTagAstroTimeCommand>(qint32(night), Scheduling::AstroTime{A::Sunset, 600}));
    EXPECT_FALSE(push<SetTagAstroTimeCommand>(qint32(night), Scheduling::AstroTime{A::Sunset, 600})) << "no change";
    EXPECT_EQ(tag<AstroOrActualTimeTag>(night)->astroType(), AstroOrActualTimeTag::Sunset);
    EXPECT_EQ(tag<AstroOrActualTimeTag>(night)->getAstroOffset(), 10);
    const auto end = Archive::getObject<Lumek::SchedulingEvent>(dayEvent, db)->extent.endAstro;
    EXPECT_EQ(end.offset, 600) << "the day ends at the night's new time";

    const int steps = stack.count();
    ASSERT_TRUE(push<SetTagAstroOffsetCommand>(qint32(night), 20));
    ASSERT_TRUE(push<SetTagAstroOffsetCommand>(qint32(night), 30));
    EXPECT_EQ(stack.count(), steps + 1) << "the same tag merges";
    ASSERT_TRUE(push<SetTagAstroOffsetCommand>(qint32(day), 5));
    EXPECT_EQ(stack.count(), steps + 2) << "another tag does not";
    EXPECT_EQ(stack.command(steps)->text(), "Set astronomical offset");
    // Offsets of 75 and -61 are refused outright rather than cut to a value that fits, and the
    // dump shows that the offset of 30 is still there.
    const auto before = projectDump();
    EXPECT_FALSE(push<SetTagAstroOffsetCommand>(qint32(night), 75)) << "the tag cannot store it";
    EXPECT_FALSE(push<SetTagAstroOffsetCommand>(qint32(night), -61));
    EXPECT_EQ(projectDump(), before);

    ASSERT_TRUE(push<SetTagActualTimeCommand>(qint32(night), QTime(21, 15)));
    EXPECT_EQ(tag<AstroOrActualTimeTag>(night)->getActualTime(), QTime(21, 15));
    EXPECT_FALSE(push<SetTagActualTimeCommand>(qint32(night), QTime(21, 15)));
    EXPECT_FALSE(push<SetTagActualTimeCommand>(qint32(night), QTime()));
    EXPECT_FALSE(push<SetTagAstroOffsetCommand>(qint32(night), 5)) << "a fixed time has no offset";
    // Going from a fixed time back to an astronomical one starts with offset 0; the 30 minutes set
    // before the fixed time do not return.
    ASSERT_TRUE(push<SetTagAstronomicalEventCommand>(qint32(night), AstroOrActualTimeTag::CivilDusk));
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), "Set astronomical time");
    EXPECT_EQ(tag<AstroOrActualTimeTag>(night)->astroType(), AstroOrActualTimeTag::CivilDusk);
    EXPECT_EQ(tag<AstroOrActualTimeTag>(night)->getAstroOffset(), 0);
}

// Removing a set's own event (as the calendar's delete of this and all
// later occurrences does) forgets it in the tag or open period that named it,
// in the same step: a scene event that later takes the freed id is left
// alone by the set's rebuilds, and undo gives the reference back.
TEST_F(TagCommands, RemovingASetsOwnEventForgetsItEverywhere)
{
    struct Case
    {
        const char *what;
        quint8 kind;
    };
    // The two kinds keep the reference in different places: day and night in the tag itself,
    // opening times in the open period and also in the tag that collects the events. Both paths
    // must forget the removed id.
    for (const Case c : {Case{"day and night", TagSet::DayNight}, Case{"opening times", TagSet::OpeningTimes}}) {
        SCOPED_TRACE(c.what);
        const ObjectId setId = newSet(c.kind);
        const quint32 night = set(setId)->tagIds[0];
        const quint32 open = set(setId)->tagIds[1];
        const bool dayNight = c.kind == TagSet::DayNight;
        const quint32 removed = dayNight ? eventOf(open) : openingTimes(setId)->openPeriods[0].scheduledEventId;
        ASSERT_TRUE(eventExists(removed));
        // The lambda fetches the objects anew on each call, so the same check serves before the
        // removal, after it and after undo. For opening times a leftover in either place counts as
        // still named.
        const auto named = [&] {
            if (dayNight)
                return eventOf(open) == removed;
            const auto openTag = tag<ComplexScheduleTag>(open);
            return bool(openingTimes(setId)->findOpenPeriod(removed)) || (openTag && openTag->hasEvent(removed));
        };
        ASSERT_TRUE(named());

        const auto trip = checkedRoundTrip(std::make_unique<RemoveScheduledEventCommand>(removed));
        CommandDatabase::expectExactRoundTrip(trip);
        EXPECT_FALSE(eventExists(removed));
        EXPECT_FALSE(named()) << "no reference outlives the event";
        stack.undo();
        EXPECT_TRUE(named()) << "undo gives the reference back";
        // The undo above brought the event back; redo removes it again, so that its id is free for
        // the scene event.
        stack.redo();

        // The archive hands the freed id to a scene event.
        const ObjectId scene = staticScene();
        committed([&] {
            auto *event = new Lumek::SchedulingEvent;
            event->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
            event->targetId = scene;
            event->extent.setStartDateOnly(QDate(2030, 5, 1));
            event->extent.setStartTime(QTime(7, 0));
            Archive::ObjectPtr<Archive::ObjectBase> handle(event, 0, 0);
            // The id is passed in as the wish and read back as the result. The assertion makes
            // sure that the scene event really sits on the freed id, as the rest of the case would
            // prove nothing otherwise.
            ObjectId id = removed;
            Archive::addObject(Lumek::SchedulingEvent::ARRAY_ID, id, handle, db);
            ASSERT_EQ(id, removed);
            UsageTracker::addSceneEventUse(id, scene, db);
        });
        // The set rebuilt: a new time for its tag, or another period moved.
        if (dayNight) {
            // Changing the night's time also rebuilds the day's event, which is the one that was
            // removed. If the day tag still held the old id, the rebuild would write over the
            // scene event.
            ASSERT_TRUE(push<SetTagActualTimeCommand>(qint32(night), QTime(21, 45)));
        } else {
            const quint32 other = openingTimes(setId)->openPeriods[1].scheduledEventId;
            ASSERT_TRUE(push<MoveOpenPeriodCommand>(qint32(other), 3, QTime(10, 0), qint32(setId)));
        }
        const auto sceneEvent = Archive::getObject<Lumek::SchedulingEvent>(removed, db);
        ASSERT_TRUE(sceneEvent);
        EXPECT_EQ(sceneEvent->targetArray, Lumek::SchedulingEvent::SCENE_ARRAY);
        EXPECT_EQ(sceneEvent->targetId, scene);
        EXPECT_EQ(sceneEvent->extent.startDate, QDate(2030, 5, 1));
        EXPECT_EQ(sceneEvent->extent.getStartTime(), QTime(7, 0));
        EXPECT_FALSE(named()) << "the set made its own event anew";
    }
}

TEST_F(TagCommands, UpdateTimesMergeOnlyForTheSameSet)
{
    const ObjectId week = newSet(TagSet::TypeOfDay);
    const ObjectId seasons = newSet(TagSet::Season);
    const ObjectId dayNight = newSet(TagSet::DayNight);
    // A day and night set has no update time to change, so the command refuses it instead of
    // adding an unchanged step.
    EXPECT_FALSE(push<SetTagSetUpdateTimeCommand>(qint32(dayNight), QTime(4, 0))) << "no update time";
    const auto before = projectDump();
    ASSERT_TRUE(push<SetTagSetUpdateTimeCommand>(qint32(week), QTime(4, 0)));
    ASSERT_TRUE(push<SetTagSetUpdateTimeCommand>(qint32(week), QTime(5, 0)));
    EXPECT_EQ(stack.count(), 1);
    const quint32 working = set(week)->tagIds[1];
    // The update time is when the day's tags switch, so the event of the working tag must follow
    // to 05:00, also when the change was merged into an earlier step.
    EXPECT_EQ(Archive::getObject<Lumek::SchedulingEvent>(eventOf(working), db)->extent.startTime, QTime(5, 0));
    ASSERT_TRUE(push<SetTagSetUpdateTimeCommand>(qint32(seasons), QTime(6, 0)));
    EXPECT_EQ(stack.count(), 2) << "another set is a step of its own";
    EXPECT_EQ(stack.command(1)->text(), "Set tag set update time");
    // The undo takes back just the season set's step. The week keeps 05:00, and the next undo
    // takes back its merged 04:00 and 05:00 together, which returns the project to the dump taken
    // before.
    stack.undo();
    EXPECT_EQ(Archive::ConstObjectPtr<SeasonTagSet>(Archive::getObject(TagSet::ARRAY_ID, seasons, db))->updateTime,
              QTime(0, 0));
    EXPECT_EQ(Archive::ConstObjectPtr<TypeOfDayTagSet>(Archive::getObject(TagSet::ARRAY_ID, week, db))->updateTime,
              QTime(5, 0));
    stack.undo();
    CommandDatabase::expectSameProject(projectDump(), before);
}

TEST_F(TagCommands, DeletingASetTakesEverythingThatNamesIt)
{
    const ObjectId week = newSet(TagSet::TypeOfDay);
    const ObjectId other = newSet(TagSet::Occupancy);
    const std::vector<quint32> tags = set(week)->tagIds;
    const quint32 number = set(week)->id.number();
    const ObjectId sceneId = staticScene();
    // Scene and index are edited side by side because no command does it here; the scene names the
    // first tag of the set that will go.
    committed([&] {
        Archive::editObject<Scene>(sceneId, db)->setTag(qint32(tags[0]), true);
        UsageTracker::addSceneToTags(ids({tags[0]}), sceneId, db);
    });
    // The station uses one skin from the set that goes and one from the set that stays, so the
    // check can tell removing a single entry from clearing the map.
    const ObjectId station = touchStationWithSkins({{tags[1], 2}, {set(other)->tagIds[0], 3}});
    const quint32 event = eventOf(tags[1]);
    const std::string library = libraryDump();

    const auto trip = checkedRoundTrip(std::make_unique<DeleteTagSetCommand>(nullptr, ids({week}, 20)));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Delete Tags");
    EXPECT_FALSE(set(week));
    for (const quint32 t : tags)
        EXPECT_FALSE(tag<Tag>(t));
    EXPECT_FALSE(eventExists(event));
    EXPECT_FALSE(scene(sceneId)->hasTag(qint32(tags[0])));
    // Deleting a set removes just the entries of its own tags from the skin maps. Disabling a set,
    // tested next, empties the map of an affected station completely.
    EXPECT_EQ(touchStation(station)->taggedSkins, (std::map<quint32, quint8>{{set(other)->tagIds[0], 3}}));
    EXPECT_TRUE(UsageTracker::isUserNumberFree(TagSet::ARRAY_ID, number, Archive::INVALID_OBJECT, db));
    EXPECT_EQ(UsageTracker::tagSetCountOfKind(TagSet::TypeOfDay, db), 0u);
    EXPECT_EQ(UsageTracker::dayOfWeekTag(1, db), Archive::INVALID_OBJECT);
    EXPECT_NE(libraryDump(), library) << "its integration properties went";
    EXPECT_TRUE(set(other));
}

TEST_F(TagCommands, DisablingASetEmptiesTheSkinsOfItsStations)
{
    const ObjectId occupancy = newSet(TagSet::Occupancy);
    const ObjectId other = newSet(TagSet::Emergency);
    const quint32 occupied = set(occupancy)->tagIds[1];
    // The first station has skins for both sets and loses them both, even the one for the
    // emergency set that stays enabled. The second uses just the other set and must be left alone.
    const ObjectId user = touchStationWithSkins({{occupied, 1}, {set(other)->tagIds[0], 2}});
    const ObjectId bystander = touchStationWithSkins({{set(other)->tagIds[1], 4}});

    const auto trip = checkedRoundTrip(std::make_unique<SetTagSetEnabledCommand>(qint32(occupancy), false));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Disable Tags");
    EXPECT_FALSE(set(occupancy)->enabled);
    EXPECT_TRUE(touchStation(user)->taggedSkins.empty());
    EXPECT_EQ(touchStation(bystander)->taggedSkins.size(), 1u);
    EXPECT_TRUE(UsageTracker::stationsWithSkinTag(occupied, db).none());

    // The dump is taken while the set is disabled. Enabling then changes the tag set array and
    // nothing else, so the skins do not come back that way; undoing the disabling step is what
    // restores them.
    const auto enabled = projectDump();
    ASSERT_TRUE(push<SetTagSetEnabledCommand>(qint32(occupancy), true));
    EXPECT_EQ(stack.command(1)->text(), "Enable Tags");
    EXPECT_TRUE(set(occupancy)->enabled);
    EXPECT_EQ(changedArrays(enabled.arrays, projectDump().arrays), std::vector<quint32>{TagSet::ARRAY_ID});
}

TEST_F(TagCommands, TagNumbersAreUniqueWithinTheirSet)
{
    const ObjectId custom = newSet(TagSet::Custom);
    const quint32 second = set(custom)->tagIds[1];
    // The second tag goes from number 2 to 7. The index must take 7 and release 2 for this set,
    // since the number check is asked per set. Setting 7 again changes nothing and is refused.
    const auto trip = checkedRoundTrip(std::make_unique<SetTagUserNumberCommand>(qint32(second), 7));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), "Set Tag Number");
    EXPECT_EQ(tag<Tag>(second)->id.number(), 7u);
    EXPECT_FALSE(UsageTracker::isUserNumberFree(Tag::ARRAY_ID, 7, custom, db));
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Tag::ARRAY_ID, 2, custom, db));
    EXPECT_FALSE(push<SetTagUserNumberCommand>(qint32(second), 7));

    // A number another tag of the set holds is refused and changes nothing;
    // the same number in another set is free.
    const quint32 first = set(custom)->tagIds[0];
    const quint32 firstNumber = tag<Tag>(first)->id.number();
    const int steps = stack.count();
    EXPECT_FALSE(push<SetTagUserNumberCommand>(qint32(first), 7));
    EXPECT_EQ(tag<Tag>(first)->id.number(), firstNumber);
    EXPECT_EQ(tag<Tag>(second)->id.number(), 7u);
    EXPECT_EQ(stack.count(), steps);
    // A refused change must not release the tag's present number, or another tag could take it
    // while this one still holds it.
    EXPECT_FALSE(UsageTracker::isUserNumberFree(Tag::ARRAY_ID, firstNumber, custom, db));
    const ObjectId other = newSet(TagSet::Custom);
    EXPECT_TRUE(push<SetTagUserNumberCommand>(qint32(set(other)->tagIds[0]), 7));
    EXPECT_EQ(tag<Tag>(set(other)->tagIds[0])->id.number(), 7u);
}

} // namespace
