/*
 * Follows event details from the cache that stores them to the models that edit and show them. The
 * cache keeps occurrence parts by event and date and series parts by event, and composes them on
 * request into one EventDetails object that it hands out again and again. A later request
 * therefore changes what earlier holders of the pointer see, and signals tell them. The edit model
 * copies such details into requests with a bit set of changes, and the details model turns them
 * into rows of text. Most tests insert parts first and then ask the cache, because asking is what
 * composes.
 */
#include "touch_engine/models/event_details_cache.h"
#include "touch_engine/models/event_details_model.h"
#include "touch_engine/models/event_display_data_cache.h"
#include "touch_engine/models/event_edit_model.h"

#include "schedule_fakes.h"
#include "test_support.h"

#include <QAbstractItemModelTester>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Touch::EventDetails;
using Touch::EventDetailsCache;

// Sets only a start. With no end given, the details model later shows "Ends automatically".
Scheduling::Extent extentOn(const QDate &date, int hour = 9)
{
    Scheduling::Extent extent;
    extent.setStartDate(date);
    extent.setStartTime(QTime(hour, 0));
    return extent;
}

EventInstanceDetails instancePart(Touch::EventId id, const QDate &date, int hour = 9)
{
    EventInstanceDetails part;
    part.eventId = id;
    part.date = date;
    part.extent = extentOn(date, hour);
    return part;
}

// Daily series get an interval of 2, a value the tests can recognise when they read it back. The
// series starts on 1 March, one day before the occurrence date used below, so the two parts cannot
// be mistaken for each other.
EventSeriesDetails seriesPart(Touch::EventId id,
                              Scheduling::RecurrenceType type = Scheduling::RecurrenceType::Daily)
{
    EventSeriesDetails part;
    part.eventId = id;
    part.series.extent = extentOn(QDate(2027, 3, 1));
    part.series.recurrence.setType(type);
    if (type == Scheduling::RecurrenceType::Daily)
        part.series.recurrence.setDaily(2);
    if (type == Scheduling::RecurrenceType::Weekly)
        part.series.recurrence.setWeekly(1);
    return part;
}

const QDate day(2027, 3, 2);

TEST(EventDetailsCache, DetailsNeedTheirOccurrencePartAndTakeTheSeriesWhenKnown)
{
    TouchTest::gui();
    EventDetailsCache cache;
    std::shared_ptr<EventDetails> details = cache.details(1, day);
    EXPECT_TRUE(details->isEmpty());
    EXPECT_FALSE(details->isValid());

    QSignalSpy validity(details.get(), &EventDetails::validityChanged);
    QSignalSpy changed(details.get(), &EventDetails::detailsChanged);
    cache.insertInstanceDetails(instancePart(1, day));
    // The same pointer comes back, now filled: asking again after the part arrived is what makes
    // the details valid.
    EXPECT_EQ(cache.details(1, day), details);
    EXPECT_TRUE(details->isValid());
    EXPECT_TRUE(details->isOccurrence());
    EXPECT_FALSE(details->hasSeries());
    // Without a series part the recurrence reads as Once rather than being undefined.
    EXPECT_EQ(details->seriesPart().recurrence.type, Scheduling::RecurrenceType::Once);
    ASSERT_EQ(validity.count(), 1);
    EXPECT_TRUE(validity.at(0).at(0).toBool());

    // The same occurrence again composes nothing, so signals nothing.
    const int changes = changed.count();
    // The series arrives after the occurrence was composed. Asking for the same event and date
    // again does not add it; the details have to show something else first, as the steps below do.
    cache.insertSeriesDetails(seriesPart(1));
    cache.details(1, day);
    EXPECT_EQ(changed.count(), changes);
    EXPECT_FALSE(details->hasSeries());

    // Series details of the shown event: no date; asked again, unchanged.
    cache.seriesDetails(1);
    // A series alone is enough for valid details, but then there is no occurrence and no date.
    EXPECT_TRUE(details->isValid());
    EXPECT_FALSE(details->isOccurrence());
    EXPECT_FALSE(details->occurrenceDate().isValid());
    EXPECT_EQ(details->seriesPart().recurrence.type, Scheduling::RecurrenceType::Daily);
    const int seriesChanges = changed.count();
    cache.seriesDetails(1);
    EXPECT_EQ(changed.count(), seriesChanges);

    // Now both parts are known.
    cache.details(1, day);
    EXPECT_TRUE(details->isOccurrence());
    EXPECT_TRUE(details->hasSeries());
    // The details went from occurrence to series and back, yet validity was signalled once: the
    // signal marks a change between valid and invalid, not a change of content.
    EXPECT_EQ(validity.count(), 1);

    // Nothing is cached for event 2, so the shared object is emptied, and the pointer fetched for
    // event 1 sees that too.
    cache.details(2, day);
    EXPECT_TRUE(details->isEmpty());
    ASSERT_EQ(validity.count(), 2);
    EXPECT_FALSE(validity.at(1).at(0).toBool());
}

// Each part here has a single defect, an id of -1, an extent without a start or an unknown
// recurrence type, and is otherwise complete, so each rule is tested on its own.
TEST(EventDetailsCache, BadPartsAreDropped)
{
    TouchTest::gui();
    EventDetailsCache cache;
    cache.insertInstanceDetails(instancePart(-1, day));
    EventInstanceDetails noExtent = instancePart(1, day);
    noExtent.extent = Scheduling::Extent();
    cache.insertInstanceDetails(noExtent);
    cache.insertSeriesDetails(seriesPart(-1));
    EventSeriesDetails emptySeries = seriesPart(2);
    emptySeries.series.extent = Scheduling::Extent();
    cache.insertSeriesDetails(emptySeries);
    EventSeriesDetails badRecurrence = seriesPart(3, Scheduling::RecurrenceType::Daily);
    // Only the type is spoiled; the daily interval set by seriesPart() stays, so the unknown value
    // 42 must be what gets the part refused.
    badRecurrence.series.recurrence.type = Scheduling::RecurrenceType(42);
    cache.insertSeriesDetails(badRecurrence);
    EXPECT_EQ(cache.instanceCount(), 0);
    EXPECT_EQ(cache.seriesCount(), 0);

    // A cached part is never refreshed by a later one.
    cache.insertSeriesDetails(seriesPart(4, Scheduling::RecurrenceType::Daily));
    cache.insertSeriesDetails(seriesPart(4, Scheduling::RecurrenceType::Weekly));
    cache.insertInstanceDetails(instancePart(4, day, 9));
    EventInstanceDetails later = instancePart(4, day, 9);
    later.extent.setStartTime(QTime(11, 0));
    cache.insertInstanceDetails(later);
    EXPECT_EQ(cache.seriesCount(), 1);
    EXPECT_EQ(cache.instanceCount(), 1);
    // The first part stored wins for both kinds: Daily over the later Weekly, and 9:00 over the
    // later 11:00.
    EXPECT_EQ(cache.seriesDetails(4)->seriesPart().recurrence.type, Scheduling::RecurrenceType::Daily);
    EXPECT_EQ(cache.details(4, day)->extent().startTime, QTime(9, 0));
}

// The two stores make room differently. Occurrences are limited to 10 and lose one entry at a
// time. Series are limited to 5, and one more insert cuts them down to a single kept entry plus
// the new one. In both, the entry being shown must survive, because the details read from it.
TEST(EventDetailsCache, FullCachesKeepTheEntryInUse)
{
    TouchTest::gui();
    {
        EventDetailsCache cache;
        // Eleven inserts into ten places: event 0 has to leave and event 1 stays.
        for (int i = 0; i < 11; ++i)
            cache.insertInstanceDetails(instancePart(i, day));
        EXPECT_EQ(cache.instanceCount(), 10);
        EXPECT_FALSE(cache.hasInstance(0, day));
        EXPECT_TRUE(cache.hasInstance(1, day));
    }
    {
        EventDetailsCache cache;
        cache.insertInstanceDetails(instancePart(0, day));
        std::shared_ptr<EventDetails> shown = cache.details(0, day);
        // The same pressure, but event 0 is on show, so event 1 is dropped in its place.
        for (int i = 1; i < 11; ++i)
            cache.insertInstanceDetails(instancePart(i, day));
        EXPECT_EQ(cache.instanceCount(), 10);
        EXPECT_TRUE(cache.hasInstance(0, day));
        EXPECT_FALSE(cache.hasInstance(1, day));
        // Read through the details: still a cached entry.
        EXPECT_EQ(shown->extent().startDate, day);
    }
    {
        EventDetailsCache cache;
        for (int i = 0; i < 5; ++i)
            cache.insertSeriesDetails(seriesPart(i));
        std::shared_ptr<EventDetails> shown = cache.seriesDetails(2);
        // The sixth series: of 0 to 4 only the shown 2 is kept, and with the new 9 the count is 2,
        // not 5.
        cache.insertSeriesDetails(seriesPart(9));
        EXPECT_EQ(cache.seriesCount(), 2);
        EXPECT_TRUE(cache.hasSeriesOf(2));
        EXPECT_TRUE(cache.hasSeriesOf(9));
        EXPECT_EQ(shown->seriesPart().recurrence.getDayInterval(), 2);
    }
    {
        // The series of shown occurrence details is in use as well.
        EventDetailsCache cache;
        for (int i = 0; i < 5; ++i)
            cache.insertSeriesDetails(seriesPart(i));
        cache.insertInstanceDetails(instancePart(1, day));
        std::shared_ptr<EventDetails> shown = cache.details(1, day);
        ASSERT_TRUE(shown->hasSeries());
        // Here the series was reached through an occurrence instead of seriesDetails(). It must be
        // protected all the same, or the details would lose their recurrence.
        cache.insertSeriesDetails(seriesPart(9));
        EXPECT_TRUE(cache.hasSeriesOf(1));
        EXPECT_EQ(shown->seriesPart().recurrence.getDayInterval(), 2);
    }
    {
        EventDetailsCache cache;
        // With nothing on show there is no entry to protect, and event 4 is the one kept beside
        // the new 5.
        for (int i = 0; i < 6; ++i)
            cache.insertSeriesDetails(seriesPart(i));
        EXPECT_EQ(cache.seriesCount(), 2);
        EXPECT_TRUE(cache.hasSeriesOf(4));
        EXPECT_TRUE(cache.hasSeriesOf(5));
    }
}

TEST(EventDetailsCache, ClearEmptiesTheDetails)
{
    TouchTest::gui();
    EventDetailsCache cache;
    cache.insertInstanceDetails(instancePart(1, day));
    std::shared_ptr<EventDetails> shown = cache.details(1, day);
    QSignalSpy validity(shown.get(), &EventDetails::validityChanged);
    // The test still holds the details object, so clearing cannot just delete it. It is emptied in
    // place and reports that it became invalid.
    cache.clear();
    EXPECT_TRUE(shown->isEmpty());
    EXPECT_EQ(validity.count(), 1);
    EXPECT_EQ(cache.instanceCount(), 0);
}

// The cache serves only to produce details for startEdit(); the model has no connection to it
// until then.
struct EditFixture : ::testing::Test
{
    void SetUp() override { TouchTest::gui(); }
    EventDetailsCache cache;
    Touch::EventEditModel model;
};

// Before startNew() or startEdit() the setters are ignored without a signal, the getters give
// defaults and the requests come out empty, so a control bound too early cannot leave changes
// behind.
TEST_F(EditFixture, IdleModelChangesNothing)
{
    QSignalSpy dates(&model.propertySignals, &Touch::EventPropertyModelSignals::startDateChanged);
    model.setStartDate(day);
    model.setRecurrenceType(Scheduling::RecurrenceType::Weekly);
    model.setStartAstroType(Scheduling::AstroType::Sunset);
    EXPECT_EQ(model.changeSet(), 0u);
    EXPECT_EQ(dates.count(), 0);
    EXPECT_EQ(model.recurrenceType(), Scheduling::RecurrenceType::Once);
    EXPECT_EQ(model.recurrenceTypeString(), "Once");
    EXPECT_EQ(model.startAstroType(), Scheduling::AstroType::None);
    EXPECT_EQ(model.startAstroString(), "");
    EXPECT_EQ(model.instanceEditRequest().changeSet, 0u);
    EXPECT_FALSE(model.instanceEditRequest().date.isValid());
    EXPECT_EQ(model.seriesEditRequest().eventId, -1);
}

TEST_F(EditFixture, ANewEventSendsOnlyItsExtent)
{
    model.startNew();
    EXPECT_TRUE(model.isNew());
    EXPECT_EQ(model.startDate(), QDate::currentDate());
    QSignalSpy recurrences(&model.propertySignals, &Touch::EventPropertyModelSignals::recurrenceTypeChanged);
    model.setRecurrenceType(Scheduling::RecurrenceType::Weekly);
    model.setRecurrenceType(Scheduling::RecurrenceType::Weekly);
    // The second call sets the value already present and must not signal again.
    EXPECT_EQ(recurrences.count(), 1);
    // Recurrence type has bit 10 of the change set, 1 << 10 = 1024.
    EXPECT_EQ(model.changeSet(), 1024u);
    EXPECT_EQ(model.recurrenceTypeString(), "Weekly");
    model.setStartDate(day);
    const Touch::NewEventRequest request = model.newEventRequest();
    EXPECT_EQ(request.extent.startDate, day);
    // Weekly was set on the model and is recorded in its change set, but the request for a new
    // event still says Once: only the extent is taken over.
    EXPECT_EQ(request.recurrence.type, Scheduling::RecurrenceType::Once);
    EXPECT_TRUE(request.exceptions.empty());
    // Not an edit: the edit requests stay empty.
    EXPECT_EQ(model.seriesEditRequest().changeSet, 0u);

    // Returns the model to the idle mode 0, after which the request holds no start date.
    model.reset();
    EXPECT_EQ(model.mode(), 0);
    EXPECT_FALSE(model.newEventRequest().extent.startDate.isValid());
}

TEST_F(EditFixture, EditingASeriesSendsItsChanges)
{
    cache.insertSeriesDetails(seriesPart(7));
    // The details decide the mode: those from seriesDetails() start a series edit, those of an
    // occurrence an instance edit.
    model.startEdit(cache.seriesDetails(7));
    EXPECT_TRUE(model.isEditingSeries());
    EXPECT_FALSE(model.isEditingInstance());
    EXPECT_EQ(model.recurrenceType(), Scheduling::RecurrenceType::Daily);

    QSignalSpy dates(&model.propertySignals, &Touch::EventPropertyModelSignals::startDateChanged);
    // Writing back the present value must neither signal nor set a bit, otherwise merely opening
    // an editor would count as a change.
    model.setStartDate(model.startDate());
    EXPECT_EQ(dates.count(), 0);
    EXPECT_EQ(model.changeSet(), 0u);
    model.setStartDate(QDate(2027, 3, 5));
    ASSERT_EQ(dates.count(), 1);
    EXPECT_EQ(dates.at(0).at(0).toDate(), QDate(2027, 3, 5));

    const Touch::SeriesEditRequest request = model.seriesEditRequest();
    EXPECT_EQ(request.eventId, 7);
    // The start date has bit 2, value 4. The change set names what changed, while the request also
    // carries untouched values such as the interval of 2 checked below.
    EXPECT_EQ(request.changeSet, 4u);
    EXPECT_EQ(request.extent.startDate, QDate(2027, 3, 5));
    EXPECT_EQ(request.recurrence.getDayInterval(), 2);
    // Only the request that fits the mode is filled. The other one keeps event id -1, so the two
    // cannot be mixed up.
    EXPECT_EQ(model.instanceEditRequest().eventId, -1);

    // An astronomical start clears the other start bit.
    model.setStartAstroType(Scheduling::AstroType::Sunset);
    EXPECT_EQ(model.startAstroString(), "Sunset");
    // The astronomical start adds 16 while the date bit 4 from before stays, which makes 20.
    EXPECT_EQ(model.changeSet(), 4u | 16u);
}

TEST_F(EditFixture, EditingAnOccurrenceSendsItsDate)
{
    cache.insertInstanceDetails(instancePart(3, day));
    model.startEdit(cache.details(3, day));
    EXPECT_TRUE(model.isEditingInstance());
    model.setStartAstroType(Scheduling::AstroType::NauticalDawn);
    const Touch::InstanceEditRequest request = model.instanceEditRequest();
    EXPECT_EQ(request.eventId, 3);
    // An occurrence is identified by its event id and date together, so the date must travel even
    // though it was not changed.
    EXPECT_EQ(request.date, day);
    EXPECT_EQ(request.changeSet, 16u);
    EXPECT_EQ(request.extent.startAstro.kind, Scheduling::AstroType::NauticalDawn);

    // Starting a new event throws the edit away.
    model.startNew();
    EXPECT_TRUE(model.isNew());
    EXPECT_EQ(model.changeSet(), 0u);
    EXPECT_EQ(model.instanceEditRequest().eventId, -1);
}

// The display cache supplies the target of each event, the details cache its times. Event 1 points
// to scene 12 and event 2 to tag 31; the model joins both sources by event id.
struct DetailsModelFixture : ::testing::Test
{
    void SetUp() override
    {
        TouchTest::gui();
        display.addEntry({1, Touch::EventDisplayDataCache::SceneTarget, 12, false});
        display.addEntry({2, Touch::EventDisplayDataCache::TagTarget, 31, true});
    }
    // Text of one row: 0 is the task, 1 the start and 2 the end.
    QString value(int row) const
    {
        return model.data(model.index(row), Scheduling::EventSummaryModel::ValueRole).toString();
    }
    Touch::EventDisplayDataCache display{TouchTest::fakeLookups()};
    Touch::EventDetailsModel model{&display};
    // Watches the model through each test and aborts on the first breach of the item model
    // contract, such as rows changing without the matching signals.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    EventDetailsCache cache;
};

TEST_F(DetailsModelFixture, ShowsAttachedValidDetailsAndFollowsThem)
{
    QSignalSpy valid(&model, &Touch::EventDetailsModel::validDetailsChanged);
    EXPECT_EQ(model.eventName(), "");
    EXPECT_FALSE(model.data(model.index(0), Scheduling::EventSummaryModel::ValueRole).isValid());

    std::shared_ptr<EventDetails> details = cache.details(1, day);
    model.setDetails(details);
    EXPECT_FALSE(model.isValid());
    // Attaching details that are still empty leaves the model as invalid as before, so there is
    // nothing to signal.
    EXPECT_EQ(valid.count(), 0);

    // The details become valid on their own; the model follows their signal.
    cache.insertInstanceDetails(instancePart(1, day));
    // This request fills the very object the model already holds; setDetails() is not called
    // again.
    cache.details(1, day);
    EXPECT_TRUE(model.isValid());
    ASSERT_EQ(valid.count(), 1);
    EXPECT_EQ(model.eventName(), "Scene 12");
    EXPECT_EQ(value(0), Scheduling::EventSummaryModel::taskDescription("Scene 12", "Space 1"));
    EXPECT_EQ(value(2), "Ends automatically");

    // The same pointer again: nothing, even after the details changed.
    QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);
    model.setDetails(details);
    EXPECT_EQ(rows.count(), 0);

    model.clear();
    EXPECT_FALSE(model.isValid());
    // Two changes in all: valid when the part arrived, invalid on clear().
    EXPECT_EQ(valid.count(), 2);
    EXPECT_EQ(model.eventName(), "");
    // Detached: the cache's later changes do not reach the model.
    cache.details(2, day);
    EXPECT_EQ(valid.count(), 2);
}

TEST_F(DetailsModelFixture, FormatsFollowTheProject)
{
    // The hour 14 is chosen so that the two clocks give different texts, 14:00 and 2:00 pm.
    cache.insertInstanceDetails(instancePart(2, day, 14));
    model.setDetails(cache.details(2, day));
    ASSERT_TRUE(model.isValid());

    const struct
    {
        bool twelveHour;
        QString date;
        QString expectedDate, expectedTime;
    } cases[] = {
        {false, "", "02/03/2027", "14:00"},
        {true, "yyyy-MM-dd", "2027-03-02", "2:00 pm"},
    };
    for (const auto &c : cases) {
        Touch::DateTimeFormat format;
        format.twelveHourClock = c.twelveHour;
        format.dateFormat = c.date;
        // The details stay attached between the rounds, so a new format has to change the text of
        // rows already shown.
        model.setDateTimeFormat(format);
        EXPECT_TRUE(value(1).contains(c.expectedDate)) << value(1).toStdString();
        EXPECT_TRUE(value(1).contains(c.expectedTime)) << value(1).toStdString();
    }
}

} // namespace
