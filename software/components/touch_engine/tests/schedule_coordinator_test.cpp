/*
 * Drives the schedule coordinator through its view state and a fake link, then reads the item
 * lists, the details pane and the edit model. Range requests are answered inside the call, so the
 * lists can be read straight after a setter. Detail requests are merely logged, and the tests emit
 * those answers by hand to choose their order. The fixture knows two events: event 1 aims at a
 * scene in space 1, event 2 at a tag in tag set 2.
 */
#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/models/event_details_cache.h"
#include "touch_engine/models/event_details_model.h"
#include "touch_engine/models/event_display_data_cache.h"
#include "touch_engine/models/event_edit_model.h"
#include "touch_engine/models/event_instance_model.h"
#include "touch_engine/models/schedule_view_item_cache.h"
#include "touch_engine/models/schedule_view_state.h"

#include "schedule_fakes.h"
#include "test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Named: the test files share translation units.
namespace CoordinatorTest {

using TouchTest::TimeSinceEpoch;

const QDate day(2027, 3, 2);

// Builds times in UTC, so the expected minutes do not depend on the zone of the machine.
TimeSinceEpoch utc(const QDate &date, int h, int m = 0)
{
    return QDateTime(date, QTime(h, m), Qt::UTC).toSecsSinceEpoch();
}

// The event id and the date together name the occurrence, so a test must pass the date it selected
// for the answer to match.
EventInstanceDetails instancePart(Touch::EventId id, const QDate &date)
{
    EventInstanceDetails part;
    part.eventId = id;
    part.date = date;
    part.extent.setStartDate(date);
    part.extent.setStartTime(QTime(9, 0));
    return part;
}

EventSeriesDetails seriesPart(Touch::EventId id)
{
    EventSeriesDetails part;
    part.eventId = id;
    part.series.extent.setStartDate(QDate(2027, 3, 1));
    part.series.extent.setStartTime(QTime(9, 0));
    part.series.recurrence.setDaily(2);
    return part;
}

struct Coordinator : ::testing::Test
{
    void SetUp() override
    {
        TouchTest::gui();
        // The fake lookups divide a target id by ten: scene 10 falls in space 1 and tag 20 in tag
        // set 2.
        display.addEntry({1, Touch::EventDisplayDataCache::SceneTarget, 10, true});
        display.addEntry({2, Touch::EventDisplayDataCache::TagTarget, 20, false});
        coordinator.setScheduleComms(comms);
    }
    Touch::ScheduleViewState &state() { return *coordinator.scheduleState(); }
    Touch::ScheduleCommsSignals &answers() { return comms->commsSignals; }

    std::shared_ptr<TouchTest::SyncScheduleComms> comms = std::make_shared<TouchTest::SyncScheduleComms>();
    // Members are built in this order and destroyed in reverse. The coordinator is given the
    // addresses of the display cache and the lookup, so both must be declared before it.
    std::shared_ptr<Touch::ObjectPropertyLookup> lookup = TouchTest::fakeLookups();
    Touch::EventDisplayDataCache display{lookup};
    Touch::ScheduleViewCoordinator coordinator{&display, lookup.get()};
};

TEST_F(Coordinator, ALoadShowsEveryTargetsOccurrencesAndDateChangesFollow)
{
    // Event 1 runs from 22:00 to 02:00 and so also gives a piece on the next day, where event 2
    // has its own.
    comms->occurrences = {{utc(day, 22), 4 * 3600, 1}, {utc(day.addDays(1), 9), 3600, 2}};
    QSignalSpy changed(coordinator.scheduleItems(), &Touch::ScheduleViewItemCache::itemsChanged);
    // Moves well away first, so that selecting the day after the load is a real change of date.
    state().setSelectedDate(day.addDays(-20));
    coordinator.onProjectLoaded();
    state().setSelectedDate(day);
    EXPECT_GE(changed.count(), 1);

    const Touch::ScheduleViewItemCache &items = *coordinator.scheduleItems();
    ASSERT_EQ(items.itemCountForDate(day), 1);
    // 22:00 is minute 22 * 60 = 1320. Part 2 marks a piece that starts on this day and runs on
    // past midnight.
    EXPECT_EQ(items.itemsForDate(day)[0].startPoint(), 1320);
    EXPECT_EQ(items.itemsForDate(day)[0].dayPart(), 2);
    ASSERT_EQ(items.itemCountForDate(day.addDays(1)), 2);

    // Hiding the tag set removes the tag's event only.
    state().setTagSetVisible(2, false);
    // What is left is the tail of event 1, from midnight to 02:00.
    EXPECT_EQ(items.itemCountForDate(day.addDays(1)), 1);
    EXPECT_EQ(items.itemsForDate(day.addDays(1))[0].eventId(), 1);

    coordinator.clear();
    EXPECT_EQ(items.dayCount(), 0);
    EXPECT_EQ(coordinator.eventInstanceModel()->instanceCount(), 0);
    // Clearing also empties the visibility filter, so a space shown before no longer counts as
    // visible.
    EXPECT_FALSE(state().isSpaceVisible(1));
}

TEST_F(Coordinator, AnInvalidEventAnswerRequestsTheWindowAgain)
{
    coordinator.onProjectLoaded();
    const size_t before = comms->requests.size();
    // Set after the load, so the occurrence can reach the lists only through a new request.
    comms->occurrences = {{utc(state().viewStart(), 9), 3600, 1}};
    emit answers().invalidEventRequested();
    EXPECT_EQ(comms->requests.size(), before + 1);
    EXPECT_EQ(coordinator.scheduleItems()->itemCountForDate(state().viewStart()), 1);
}

TEST_F(Coordinator, DetailsAreShownOnceBothPartsAreKnown)
{
    state().selectInstance(1, day);
    // With neither part cached, one series request that carries the date is sent, and no separate
    // instance request.
    EXPECT_EQ(comms->calls, QStringList{"requestSeriesDetails 1 2027-03-02"});
    EXPECT_FALSE(coordinator.eventDetails()->isValid());

    emit answers().eventSeriesDetailsReceived(seriesPart(1));
    EXPECT_FALSE(coordinator.eventDetails()->isValid());
    emit answers().eventInstanceDetailsReceived(instancePart(1, day));
    EXPECT_TRUE(coordinator.eventDetails()->isValid());
    // The name comes from the target, scene 10, through the fake scene lookup.
    EXPECT_EQ(coordinator.eventDetails()->eventName(), "Scene 10");

    // Another day of a cached series: only that occurrence is asked for.
    comms->calls.clear();
    state().selectInstance(1, day.addDays(2));
    EXPECT_EQ(comms->calls, QStringList{"requestInstanceDetails 1 2027-03-04"});
    // Meanwhile the pane shows nothing rather than the previous occurrence.
    EXPECT_FALSE(coordinator.eventDetails()->isValid());
    emit answers().eventInstanceDetailsReceived(instancePart(1, day.addDays(2)));
    EXPECT_TRUE(coordinator.eventDetails()->isValid());

    // An occurrence cached without its series asks for the series alone.
    emit answers().eventInstanceDetailsReceived(instancePart(2, day));
    comms->calls.clear();
    state().selectInstance(2, day);
    // The date passed here is invalid and prints as empty text, hence the space at the end of the
    // line.
    EXPECT_EQ(comms->calls, QStringList{"requestSeriesDetails 2 "});

    state().clearInstanceSelection();
    EXPECT_FALSE(coordinator.eventDetails()->isValid());

    // Without a link nothing is sent.
    coordinator.setScheduleComms(nullptr);
    comms->calls.clear();
    state().selectInstance(3, day);
    coordinator.deleteSeries();
    EXPECT_TRUE(comms->calls.isEmpty());
}

TEST_F(Coordinator, EditsGoThroughTheLink)
{
    // Nothing is selected yet, so there is no event to delete and no call goes out.
    coordinator.deleteSeries();
    coordinator.deleteInstance();
    EXPECT_TRUE(comms->calls.isEmpty());

    // Nothing cached: reported, nothing edited.
    state().selectInstance(1, day);
    ::testing::internal::CaptureStderr();
    coordinator.startEditSeries();
    coordinator.startEditInstance();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("INVALID STATE: series details missing on edit request\n"), std::string::npos);
    EXPECT_NE(printed.find("INVALID STATE: instance details missing on edit request\n"), std::string::npos);
    EXPECT_EQ(coordinator.eventEditModel()->mode(), 0);

    emit answers().eventSeriesDetailsReceived(seriesPart(1));
    emit answers().eventInstanceDetailsReceived(instancePart(1, day));
    ASSERT_TRUE(coordinator.eventDetails()->isValid());
    // Drops the detail request logged by the selection, so the list compared at the end holds just
    // the edits.
    comms->calls.clear();

    coordinator.startEditSeries();
    // Changing the start date alone gives change set 4, and changing the recurrence type alone
    // gives 1024. A different number in the log means that another field was reported as changed,
    // or the edited one was not.
    coordinator.eventEditProperties()->setStartDate(QDate(2027, 3, 5));
    coordinator.commit();
    coordinator.startEditInstance();
    coordinator.eventEditProperties()->setRecurrenceType(Scheduling::RecurrenceType::Weekly);
    coordinator.commit();
    coordinator.startAddNewEvent();
    coordinator.eventEditProperties()->setStartDate(day);
    coordinator.commit();
    // A cancelled edit leaves no line in the expected calls.
    coordinator.startEditInstance();
    coordinator.cancel();
    // Both deletes act on the selection, still event 1 on this day, which has outlasted the edits
    // before them.
    coordinator.deleteInstance();
    coordinator.deleteSeries();
    EXPECT_EQ(comms->calls,
              (QStringList{"editSeries 1 4", "editInstance 1 2027-03-02 1024", "addEvent 2027-03-02",
                           "deleteInstance 1 2027-03-02", "deleteSeries 1"}));
    EXPECT_EQ(coordinator.eventEditModel()->mode(), 0);
    // After the edits the pane shows the occurrence again.
    EXPECT_TRUE(coordinator.detailsCache()->details(1, day)->isOccurrence());
}

} // namespace CoordinatorTest
