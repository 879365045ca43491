/*
 * Follows occurrences from the raw cache, through the model that filters them, to the lists of
 * pieces per day. The cache stores what the link delivers for a pending range, the model keeps
 * valid occurrences of shown targets in its window, and placement cuts them at midnight. In the
 * fixture a change of the view state runs this whole path before the setter returns, so results
 * are read on the next line. The remaining tests use one stage alone, with a layout set up by hand
 * where pieces are placed.
 */
#include "touch_engine/models/event_display_data_cache.h"
#include "touch_engine/models/event_instance_data_cache.h"
#include "touch_engine/models/event_instance_model.h"
#include "touch_engine/models/schedule_view_item_cache.h"
#include "touch_engine/models/schedule_view_state.h"

#include "schedule_fakes.h"
#include "test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Touch::EventInstanceData;
using Touch::TimeSinceEpoch;

TimeSinceEpoch utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC).toSecsSinceEpoch();
}

// Takes the duration as it is, so tests can pass zero, negative or huge values.
EventInstanceData occurrence(TimeSinceEpoch start, qint64 duration, Touch::EventId id)
{
    EventInstanceData data;
    data.start = start;
    data.duration = duration;
    data.eventId = id;
    return data;
}

TEST(EventInstanceDataCache, StoresDeliveriesOfAPendingRangeOnce)
{
    TouchTest::gui();
    auto comms = std::make_shared<TouchTest::SyncScheduleComms>();
    // Two of these share start 100 and differ in the event id alone, so the start by itself cannot
    // identify an entry.
    comms->occurrences = {occurrence(100, 10, 1), occurrence(100, 10, 2), occurrence(300, 10, 1)};
    Touch::EventInstanceDataCache cache;
    QSignalSpy ready(&cache, &Touch::AbstractEventInstanceDataCache::instanceDataReady);

    // An empty cache answers with the largest time, which no real start exceeds.
    EXPECT_EQ(cache.firstStart(), std::numeric_limits<TimeSinceEpoch>::max());
    // No schedule link yet: refused, and the range waits.
    EXPECT_EQ(cache.requestRange(0, 50), 3);
    EXPECT_TRUE(cache.isPending());
    // Forgets the refused range, so the signals counted below belong to the later requests.
    cache.clear();

    cache.setScheduleComms(comms);
    // An empty range and a reversed one are turned down with 2 before the link is asked.
    EXPECT_EQ(cache.requestRange(50, 50), 2);
    EXPECT_EQ(cache.requestRange(60, 50), 2);
    EXPECT_TRUE(comms->requests.empty());

    // Asking twice delivers the same three occurrences twice. They are stored once, but the end of
    // each request is reported.
    EXPECT_EQ(cache.requestRange(0, 1000), 1);
    EXPECT_EQ(cache.requestRange(0, 1000), 1);
    EXPECT_EQ(cache.size(), 3u);
    ASSERT_EQ(ready.count(), 2);
    // The signal carries the start of the range first and its end second.
    EXPECT_EQ(ready.at(0).at(1).value<TimeSinceEpoch>(), 1000);
    EXPECT_FALSE(cache.isPending());
    EXPECT_EQ(cache.firstStart(), 100);

    // With nothing pending a delivery is dropped and no end is reported.
    emit comms->commsSignals.eventInstanceDataReceived({occurrence(5, 10, 7)});
    emit comms->commsSignals.finishedReceivingEventData();
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(ready.count(), 2);

    // Both bounds are inclusive: 100 to 100 finds the pair at 100, 0 to 300 includes the entry at
    // 300, and 101 to 299 finds nothing.
    auto at100 = cache.instancesIn(100, 100);
    EXPECT_EQ(std::distance(at100.first, at100.second), 2);
    auto all = cache.instancesIn(0, 300);
    EXPECT_EQ(std::distance(all.first, all.second), 3);
    auto none = cache.instancesIn(101, 299);
    EXPECT_EQ(none.first, none.second);

    // Both erasures go by the start and spare an entry that lies on the bound. This one drops 300
    // and keeps the pair at 100, and it takes 101 in the next call to remove that pair.
    cache.eraseAfter(100);
    EXPECT_EQ(cache.size(), 2u);
    cache.eraseBefore(101);
    EXPECT_EQ(cache.size(), 0u);

    // A refused request keeps its range, so a late end still reports it.
    comms->accept = false;
    EXPECT_EQ(cache.requestRange(10, 20), 3);
    emit comms->commsSignals.finishedReceivingEventData();
    ASSERT_EQ(ready.count(), 3);
    EXPECT_EQ(ready.at(2).at(0).value<TimeSinceEpoch>(), 10);

    // A replaced link no longer feeds the cache.
    comms->accept = true;
    cache.setScheduleComms(nullptr);
    // The range is refused but stays pending. A cache still connected to the old link would
    // therefore store the delivery below, so a size of zero proves that the connection was cut.
    EXPECT_EQ(cache.requestRange(0, 1000), 3);
    emit comms->commsSignals.eventInstanceDataReceived(comms->occurrences);
    EXPECT_EQ(cache.size(), 0u);
}

// The runtime pipeline from the comms to the per-day item lists, wired as the
// coordinator wires it.
struct Pipeline : ::testing::Test
{
    void SetUp() override
    {
        TouchTest::gui();
        display.addEntry({1, Touch::EventDisplayDataCache::SceneTarget, 10, true});  // space 1
        display.addEntry({2, Touch::EventDisplayDataCache::SceneTarget, 20, false}); // space 2
        display.addEntry({3, Touch::EventDisplayDataCache::TagTarget, 10, false});   // tag set 1
        raw->setScheduleComms(comms);
        // Rebuilds the lists whenever the model reports a change. The connection has no context
        // object and lasts as long as the model.
        QObject::connect(&model, &Scheduling::AbstractModel::scheduleChanged, [this] {
            Touch::rebuildScheduleItems(model, state->viewStart(), state->viewEnd(), &display, *layout,
                                        items);
        });
        // 3 is the highest id the fake lookups report for spaces and for tag sets.
        state->resizeSpaceFilter(3);
        state->resizeTagSetFilter(3);
        state->showAllSpaces();
        state->showAllTagSets();
    }

    // Start and length are minutes within one day. The part number tells how the piece lies in its
    // occurrence.
    struct Piece
    {
        int start, length, part;
        bool operator==(const Piece &o) const
        {
            return start == o.start && length == o.length && part == o.part;
        }
    };
    std::vector<Piece> pieces(const QDate &date) const
    {
        std::vector<Piece> out;
        for (const Touch::ScheduleViewItem &item : items.itemsForDate(date))
            out.push_back({item.startPoint(), item.endPoint() - item.startPoint(), item.dayPart()});
        return out;
    }

    // The order matters: the model is built from the raw cache, the state and the address of the
    // display cache, and the item lists from the layout, so these must come first.
    std::shared_ptr<TouchTest::SyncScheduleComms> comms = std::make_shared<TouchTest::SyncScheduleComms>();
    std::shared_ptr<Touch::EventInstanceDataCache> raw = std::make_shared<Touch::EventInstanceDataCache>();
    std::shared_ptr<Touch::ScheduleViewState> state = std::make_shared<Touch::ScheduleViewState>();
    Touch::EventDisplayDataCache display{TouchTest::fakeLookups()};
    Touch::EventInstanceModel model{raw, state, &display};
    std::shared_ptr<Scheduling::Views::ItemCache> layout = std::make_shared<Scheduling::Views::ItemCache>();
    Touch::ScheduleViewItemCache items{layout};
};

// Found by GoogleTest through the namespace of the type. Without it a failed comparison would
// print raw bytes.
void PrintTo(const Pipeline::Piece &p, std::ostream *os)
{
    *os << "(" << p.start << ", " << p.length << ", part " << p.part << ")";
}

TEST_F(Pipeline, OccurrencesAreCutIntoDayPieces)
{
    const QDate d0(2027, 3, 2);
    struct Case
    {
        const char *what;
        TimeSinceEpoch start;
        qint64 duration;
        std::vector<std::vector<Piece>> days; // d0, d0 + 1, d0 + 2
    };
    // Part 0 lies within one day, 1 is an occurrence of exactly one whole day, 2 is the first day
    // of a longer one, 3 a later day filled to its end, and 4 a last day that ends early. For
    // 20:00 plus 34 hours the lengths are 240 + 1440 + 360 = 2040 minutes. An end at midnight
    // leaves no empty piece on the following day, so 10:00 plus 38 hours gives two pieces and the
    // second is part 3.
    const std::vector<Case> cases{
        {"22:00 to 02:00", utc(2027, 3, 2, 22), 4 * 3600, {{{1320, 120, 2}}, {{0, 120, 4}}, {}}},
        {"20:00 to 06:00 two days on",
         utc(2027, 3, 2, 20),
         34 * 3600,
         {{{1200, 240, 2}}, {{0, 1440, 3}}, {{0, 360, 4}}}},
        {"10:00 to midnight two days on",
         utc(2027, 3, 2, 10),
         38 * 3600,
         {{{600, 840, 2}}, {{0, 1440, 3}}, {}}},
        {"midnight to midnight", utc(2027, 3, 2), 24 * 3600, {{{0, 1440, 1}}, {}, {}}},
        {"09:05 to 10:00", utc(2027, 3, 2, 9, 5), 55 * 60, {{{545, 55, 0}}, {}, {}}},
        {"from the day before into the window", utc(2027, 3, 1, 23), 2 * 3600, {{{0, 60, 4}}, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the occurrence of the previous case would stay stored and show up among the
        // pieces.
        raw->clear();
        comms->occurrences = {occurrence(c.start, c.duration, 1)};
        // Steps away and back, so that selecting the date again is a change and the new occurrence
        // is requested.
        state->setSelectedDate(d0.addDays(-10));
        state->setSelectedDate(d0);
        for (int day = 0; day < 3; ++day)
            EXPECT_EQ(pieces(d0.addDays(day)), c.days[size_t(day)]) << "day " << day;
    }
}

TEST(ScheduleViewItems, APieceWithoutLengthRunsToTheEndOfTheDay)
{
    TouchTest::gui();
    // 09:00 to 09:00: nothing ends after it starts, so the block fills the day.
    Scheduling::EventInstance instance(QDateTime(QDate(2027, 3, 2), QTime(9, 0), Qt::UTC), 0, 5);
    auto layout = std::make_shared<Scheduling::Views::ItemCache>();
    Touch::ScheduleViewItemCache items(layout);
    // One column for each of the seven days and one unit for each minute, so points read directly
    // as minutes since midnight.
    layout->configure(Qt::Vertical, 7, QSize(7, 1440));
    items.setDateRange(QDate(2027, 3, 1), QDate(2027, 3, 8));
    Touch::placeScheduleInstance(instance, {"x", Qt::red, false}, QDate(2027, 3, 1), QDate(2027, 3, 8),
                                 *layout, items);
    const auto &day = items.itemsForDate(QDate(2027, 3, 2));
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].startPoint(), 540);
    EXPECT_EQ(day[0].endPoint(), 1440);
    EXPECT_EQ(day[0].eventId(), 5);
    EXPECT_EQ(day[0].name(), "x");
    // Minute 600 lies inside the block from 540 to 1440, minute 100 before it, where nothing is
    // placed.
    EXPECT_EQ(items.subdivisionsAt(QDate(2027, 3, 2), 600), 1);
    EXPECT_EQ(items.subdivisionsAt(QDate(2027, 3, 2), 100), 0);
}

TEST(ScheduleViewItems, PiecesTheLayoutRefusesAreNotFiled)
{
    TouchTest::gui();
    auto layout = std::make_shared<Scheduling::Views::ItemCache>();
    Touch::ScheduleViewItemCache items(layout);
    const QDate first(2027, 3, 1);
    // A layout narrower than the lists: what it throws away must not stay
    // behind as a view item pointing at freed memory.
    layout->configure(Qt::Vertical, 2, QSize(2, 1440));
    items.setDateRange(first, first.addDays(7));
    // Starts at 22:00 in column 1 and runs to 02:00 in column 2. The layout has columns 0 and 1,
    // so just the first piece fits.
    Scheduling::EventInstance late(QDateTime(first.addDays(1), QTime(22, 0), Qt::UTC), 4 * 3600, 1);
    Touch::placeScheduleInstance(late, {}, first, first.addDays(7), *layout, items);
    // Falls in column 4, inside the range of the lists but outside the layout.
    Scheduling::EventInstance outside(QDateTime(first.addDays(4), QTime(9, 0), Qt::UTC), 3600, 2);
    Touch::placeScheduleInstance(outside, {}, first, first.addDays(7), *layout, items);

    EXPECT_EQ(items.itemCountForDate(first.addDays(1)), 1);
    EXPECT_EQ(items.itemCountForDate(first.addDays(2)), 0);
    EXPECT_EQ(items.itemCountForDate(first.addDays(4)), 0);
    // The layout holds the same single piece as the lists.
    EXPECT_EQ(layout->getItems().size(), 1u);
}

TEST(ScheduleViewItems, TimeTextsFollowTheDayPart)
{
    TouchTest::gui();
    auto layout = std::make_shared<Scheduling::Views::ItemCache>();
    Touch::ScheduleViewItemCache items(layout);
    const QDate first(2027, 3, 1);
    layout->configure(Qt::Vertical, 7, QSize(7, 1440));
    items.setDateRange(first, first.addDays(7));
    Scheduling::EventInstance shortOne(QDateTime(first, QTime(9, 5), Qt::UTC), 55 * 60, 1);
    // 20:00 on 2 March plus 34 hours ends at 6:00 on 4 March, so the three days read "From", "All
    // day" and "Until".
    Scheduling::EventInstance longOne(QDateTime(first.addDays(1), QTime(20, 0), Qt::UTC), 34 * 3600, 2);
    Scheduling::EventInstance wholeDay(QDateTime(first.addDays(4), QTime(0, 0), Qt::UTC), 24 * 3600, 3);
    for (const auto *i : {&shortOne, &longOne, &wholeDay})
        Touch::placeScheduleInstance(*i, {}, first, first.addDays(7), *layout, items);

    // An empty format falls back to hours without a leading zero.
    EXPECT_EQ(items.itemsForDate(first).at(0).timeRange(QString()), "9:05 - 10:00");
    EXPECT_EQ(items.itemsForDate(first).at(0).timeRange("hh:mm"), "09:05 - 10:00");
    EXPECT_EQ(items.itemsForDate(first.addDays(1)).at(0).timeRange(QString()), "From 20:00");
    EXPECT_EQ(items.itemsForDate(first.addDays(2)).at(0).timeRange(QString()), "All day");
    EXPECT_EQ(items.itemsForDate(first.addDays(3)).at(0).timeRange(QString()), "Until 6:00");
    // The last piece still gives the day on which its occurrence began, two days earlier.
    EXPECT_EQ(items.itemsForDate(first.addDays(3)).at(0).instanceStartDate(), first.addDays(1));
    EXPECT_EQ(items.itemsForDate(first.addDays(4)).at(0).timeRange(QString()), "All day");
}

TEST(ScheduleViewItems, TheRangeEndsBeforeItsEndDate)
{
    TouchTest::gui();
    auto layout = std::make_shared<Scheduling::Views::ItemCache>();
    Touch::ScheduleViewItemCache items(layout);
    const QDate march1(2027, 3, 1), march8(2027, 3, 8);
    Scheduling::EventInstance instance(QDateTime(march1, QTime(9, 0), Qt::UTC), 3600, 1);
    // The piece is given the address of the instance, and the view item the address of the piece,
    // so both locals have to outlive the item.
    Scheduling::Views::Item piece(QPoint(0, 540), 60, &instance);
    const Touch::ScheduleViewItem item(&piece, {});

    // No range is set yet, so there is no day to file the item under and it is dropped.
    items.addItem(item, march1);
    EXPECT_EQ(items.itemCountForDate(march1), 0);

    items.setDateRange(march1, march8);
    // 1 to 8 March gives seven days, since the end date is excluded. The item is therefore taken
    // for 7 March and refused for 8 March and 28 February.
    EXPECT_EQ(items.dayCount(), 7);
    items.addItem(item, march1);
    items.addItem(item, march1.addDays(6));
    items.addItem(item, march8);
    items.addItem(item, march1.addDays(-1));
    EXPECT_EQ(items.itemCountForDate(march1), 1);
    EXPECT_EQ(items.itemCountForDate(march1.addDays(6)), 1);
    EXPECT_EQ(items.itemCountForDate(march8), 0);
    EXPECT_TRUE(items.itemsForDate(march1.addDays(-1)).empty());

    // Shrinking drops the days beyond; the days kept keep their items.
    items.setDateRange(march1, march1.addDays(3));
    EXPECT_EQ(items.itemCountForDate(march1), 1);
    // Widening again brings 7 March back as an empty day; its old item went when the range shrank.
    items.setDateRange(march1, march8);
    EXPECT_EQ(items.itemCountForDate(march1.addDays(6)), 0);

    QSignalSpy changed(&items, &Touch::ScheduleViewItemCache::itemsChanged);
    // Clearing does not signal by itself. The one signal counted comes from the explicit call
    // after it.
    items.clear();
    items.notifyItemsChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(items.dayCount(), 0);
    EXPECT_TRUE(items.itemsForDate(march1).empty());
}

TEST_F(Pipeline, OnlyValidOccurrencesOfShownTargetsInTheWindowAppear)
{
    const QDate d0(2027, 3, 2);
    // Three of the nine pass: the first three, which have a known event, a positive length and a
    // start in the window. The huge duration must be rejected too, as its end would wrap round to
    // before its start.
    comms->occurrences = {
        occurrence(utc(2027, 3, 2, 9), 3600, 1),                                // space 1
        occurrence(utc(2027, 3, 2, 10), 3600, 2),                               // space 2
        occurrence(utc(2027, 3, 2, 11), 3600, 3),                               // tag set 1
        occurrence(utc(2027, 3, 2, 12), 0, 1),                                  // no length
        occurrence(utc(2027, 3, 2, 13), -60, 1),                                // negative length
        occurrence(utc(2027, 3, 2, 14), 3600, -1),                              // no event
        occurrence(utc(2027, 3, 2, 15), 3600, 99),                              // unknown event
        occurrence(utc(2027, 3, 2, 16), std::numeric_limits<qint64>::max(), 1), // wraps round
        occurrence(utc(2027, 3, 20, 9), 3600, 1),                               // beyond the window
    };
    QSignalSpy changed(&items, &Touch::ScheduleViewItemCache::itemsChanged);
    state->setSelectedDate(d0);
    // One change of date leads to one rebuild, not one for each occurrence delivered.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.instanceCount(), 3);
    EXPECT_EQ(items.itemCountForDate(d0), 3);

    // The request covers the whole UTC window, whatever the local zone.
    ASSERT_FALSE(comms->requests.empty());
    EXPECT_EQ(comms->requests.back().first, utc(2027, 3, 2));
    // The request ends at the first moment of 10 March, so all of 9 March is included.
    EXPECT_EQ(comms->requests.back().second, utc(2027, 3, 10));

    // Event 2 aims at scene 20 and goes with space 2. Event 3 aims at tag 10 and goes with tag set
    // 1 below, which leaves event 1.
    state->setSpaceVisible(2, false);
    EXPECT_EQ(model.instanceCount(), 2);
    state->setTagSetVisible(1, false);
    EXPECT_EQ(model.instanceCount(), 1);
    ASSERT_EQ(items.itemCountForDate(d0), 1);
    EXPECT_EQ(items.itemsForDate(d0)[0].eventId(), 1);
    // This follows the flag given with the display entry of event 1.
    EXPECT_TRUE(items.itemsForDate(d0)[0].showRecurrence());

    // A delivery for a range outside the window changes nothing.
    const int before = changed.count();
    emit raw->instanceDataReady(utc(2027, 4, 1), utc(2027, 4, 2));
    EXPECT_EQ(changed.count(), before);
}

TEST_F(Pipeline, TheLastHoursOfTheWindowAreRequested)
{
    // Late on the model window's last UTC day, and late on the last day
    // shown: both lost when local midnights bound the request east of UTC.
    const QDate d0(2027, 3, 2);
    // Both last half an hour, from 23:00 to 23:30, on 8 and 9 March.
    comms->occurrences = {occurrence(utc(2027, 3, 8, 23), 1800, 1), occurrence(utc(2027, 3, 9, 23), 1800, 2)};
    state->setSelectedDate(d0);
    // The model counts both, although the lists show just the first: its window reaches one day
    // further than the view.
    EXPECT_EQ(model.instanceCount(), 2);
    ASSERT_EQ(items.itemCountForDate(QDate(2027, 3, 8)), 1);
    EXPECT_EQ(items.itemsForDate(QDate(2027, 3, 8))[0].startPoint(), 1380);
    // The view's end date is not one of its days.
    EXPECT_EQ(items.itemCountForDate(QDate(2027, 3, 9)), 0);
}

TEST_F(Pipeline, ExpandingAtTheCapMovesTheItems)
{
    const QDate d0(2027, 3, 1);
    state->setSelectedDate(d0);
    // Widens the view four times before the occurrence is set, so it can arrive only with the
    // request made by the fifth step.
    for (int i = 0; i < 4; ++i)
        state->expandDateRange(Touch::ScheduleViewState::Forward);
    comms->occurrences = {occurrence(utc(2027, 4, 5, 9), 3600, 1)};
    state->expandDateRange(Touch::ScheduleViewState::Forward);
    // The lists have to start where the view now starts, or the item would be filed by an outdated
    // range.
    EXPECT_EQ(items.viewStartDate(), state->viewStart());
    EXPECT_EQ(items.itemCountForDate(QDate(2027, 4, 5)), 1);
}

// EXPECT_DEATH runs the statement in a child process and matches its error output, so the abort
// does not end the test run. GoogleTest runs suites whose names end in DeathTest before the
// others.
TEST(ScheduleModelsDeathTest, MissingPartsAreBrokenInvariants)
{
    TouchTest::gui();
    auto state = std::make_shared<Touch::ScheduleViewState>();
    auto raw = std::make_shared<Touch::EventInstanceDataCache>();
    // The display cache is null in both model cases, so the expected text also pins down which
    // missing part is reported.
    EXPECT_DEATH(Touch::EventInstanceModel(nullptr, state, nullptr), "Assert: 'rawData' is FALSE");
    EXPECT_DEATH(Touch::EventInstanceModel(raw, nullptr, nullptr), "Assert: 'viewState' is FALSE");
    EXPECT_DEATH(Touch::ScheduleViewItemCache(nullptr), "Assert: 'itemsLayout' is FALSE");
}

} // namespace
