/*
 * Checks the state behind a schedule view: a selected date, a window of days that grows and then
 * slides, one selected event instance, and visibility filters for spaces and tag sets. The tests
 * drive the state through its setters and compare both the getters and the signals caught by
 * spies. The spies count from construction, so a test that needs a fresh count clears them after
 * its preparation.
 */
#include "touch_engine/models/schedule_view_state.h"

#include "test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Touch::ScheduleViewState;

// The state is declared before the spies because members are built in order and each spy connects
// to it.
struct StateFixture : ::testing::Test
{
    void SetUp() override { TouchTest::gui(); }
    ScheduleViewState state;
    QSignalSpy dates{&state, &ScheduleViewState::selectedDateChanged};
    QSignalSpy ranges{&state, &ScheduleViewState::viewDateRangeChanged};
    QSignalSpy selections{&state, &ScheduleViewState::instanceSelectionChanged};
    QSignalSpy filters{&state, &ScheduleViewState::eventFiltersChanged};
};

TEST_F(StateFixture, StartsOnTodayWithAWeekAndNoSelection)
{
    EXPECT_EQ(state.expandStep(), 7);
    EXPECT_EQ(state.initialSpan(), 7);
    EXPECT_EQ(state.maximumSpan(), 30);
    EXPECT_EQ(state.selectedDate(), QDate::currentDate());
    EXPECT_EQ(state.viewStart(), state.selectedDate());
    EXPECT_EQ(state.viewStart().daysTo(state.viewEnd()), 7);
    EXPECT_FALSE(state.hasInstanceSelection());
    EXPECT_FALSE(state.isSpaceVisible(0));
}

TEST_F(StateFixture, SelectingADateResetsTheWindowAndSignalsInOrder)
{
    std::vector<QString> order;
    QObject::connect(&state, &ScheduleViewState::selectedDateChanged, [&] { order.push_back("date"); });
    QObject::connect(&state, &ScheduleViewState::viewDateRangeChanged, [&] { order.push_back("range"); });
    // Without widening first, the window would already be seven days long and the reset would not
    // show in its length. The date spy is not cleared, so its later count of one also shows that
    // widening signals no date.
    state.expandDateRange(ScheduleViewState::Forward);
    ranges.clear();
    order.clear();

    const QDate march1(2027, 3, 1);
    state.setSelectedDate(march1);
    EXPECT_EQ(order, (std::vector<QString>{"date", "range"}));
    EXPECT_EQ(state.viewStart(), march1);
    EXPECT_EQ(state.viewEnd(), QDate(2027, 3, 8));
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.at(0).at(1).toDate(), QDate(2027, 3, 8));

    state.setSelectedDate(march1);
    EXPECT_EQ(dates.count(), 1);
    EXPECT_EQ(ranges.count(), 1);
}

TEST_F(StateFixture, ExpandingStopsAtThirtyDaysAndTheCappedMoveIsSignalled)
{
    const QDate start(2027, 3, 1);
    state.setSelectedDate(start);
    ranges.clear();

    // From 7 days, each step adds 7 at the end. The fourth would give 35, so the start moves up by
    // the 5 days over the cap and 30 remain.
    const std::vector<int> spans{14, 21, 28, 30};
    for (size_t i = 0; i < spans.size(); ++i) {
        state.expandDateRange(ScheduleViewState::Forward);
        EXPECT_EQ(state.viewStart().daysTo(state.viewEnd()), spans[i]) << i;
    }
    EXPECT_EQ(start.daysTo(state.viewStart()), 5);
    EXPECT_EQ(ranges.count(), 4);

    // At the cap the window slides by a week; the followers must hear of it.
    state.expandDateRange(ScheduleViewState::Forward);
    EXPECT_EQ(start.daysTo(state.viewStart()), 12);
    EXPECT_EQ(state.viewStart().daysTo(state.viewEnd()), 30);
    ASSERT_EQ(ranges.count(), 5);
    EXPECT_EQ(ranges.at(4).at(0).toDate(), state.viewStart());

    // Sliding back takes 7 from both ends: the start goes from day 12 to day 5, the end from day
    // 42 to day 35.
    state.expandDateRange(ScheduleViewState::Backward);
    EXPECT_EQ(start.daysTo(state.viewStart()), 5);
    EXPECT_EQ(state.viewStart().daysTo(state.viewEnd()), 30);
    EXPECT_EQ(ranges.count(), 6);

    state.expandDateRange(2);
    state.expandDateRange(-1);
    EXPECT_EQ(ranges.count(), 6);
}

TEST_F(StateFixture, BackwardExpansionGrowsTheStart)
{
    state.setSelectedDate(QDate(2027, 3, 10));
    // Only the start moves; the end stays at the selected date plus 7, which makes 14 days.
    state.expandDateRange(ScheduleViewState::Backward);
    EXPECT_EQ(state.viewStart(), QDate(2027, 3, 3));
    EXPECT_EQ(state.viewEnd(), QDate(2027, 3, 17));
}

TEST_F(StateFixture, InstanceSelectionSignalsOnlyChanges)
{
    state.selectInstance(4, QDate(2027, 3, 2));
    EXPECT_TRUE(state.hasInstanceSelection());
    state.selectInstance(4, QDate(2027, 3, 2));
    EXPECT_EQ(selections.count(), 1);
    // An invalid date or a negative id means no selection, yet each of these calls still signals.
    // With the first selection and the first clear that makes four; the repeated selection and the
    // second clear add none.
    state.selectInstance(4, QDate());
    EXPECT_FALSE(state.hasInstanceSelection());
    state.selectInstance(-1, QDate(2027, 3, 2));
    EXPECT_FALSE(state.hasInstanceSelection());
    state.clearInstanceSelection();
    state.clearInstanceSelection();
    EXPECT_EQ(selections.count(), 4);
    EXPECT_EQ(selections.last().at(0).value<Touch::EventId>(), -1);
}

TEST_F(StateFixture, FiltersHoldOnlyTheSizedIds)
{
    // An unsized filter holds no ids, so setting one is ignored and showing all changes nothing.
    state.setSpaceVisible(3, true);
    EXPECT_FALSE(state.isSpaceVisible(3));
    state.showAllSpaces();
    EXPECT_EQ(filters.count(), 0);

    // The argument is the highest id, not a count: 3 makes room for ids 0 to 3. 0xFFFFFFFF is -1
    // as an unsigned 32-bit number and leaves the tag set filter empty, so showing all tag sets
    // adds no signal.
    state.resizeSpaceFilter(3);
    state.resizeTagSetFilter(0xFFFFFFFFu);
    EXPECT_FALSE(state.isSpaceVisible(3));
    state.showAllSpaces();
    state.showAllTagSets();
    EXPECT_EQ(filters.count(), 1);
    EXPECT_TRUE(state.isSpaceVisible(0));
    EXPECT_TRUE(state.isSpaceVisible(3));
    EXPECT_FALSE(state.isSpaceVisible(4));
    EXPECT_FALSE(state.isTagSetVisible(0));

    state.showAllSpaces();
    state.setSpaceVisible(2, true);
    state.setSpaceVisible(4, false);
    EXPECT_EQ(filters.count(), 1);
    state.setSpaceVisible(2, false);
    EXPECT_FALSE(state.isSpaceVisible(2));
    EXPECT_EQ(filters.count(), 2);

    // Growing keeps what is there and adds hidden ids.
    state.resizeSpaceFilter(5);
    EXPECT_TRUE(state.isSpaceVisible(3));
    EXPECT_FALSE(state.isSpaceVisible(2));
    EXPECT_FALSE(state.isSpaceVisible(5));

    state.resizeTagSetFilter(1);
    state.setTagSetVisible(1, true);
    EXPECT_TRUE(state.isTagSetVisible(1));
    EXPECT_EQ(filters.count(), 3);
}

TEST_F(StateFixture, ResetEmptiesFiltersAndSelectionQuietlyButForTheSelection)
{
    state.setSelectedDate(QDate(2027, 3, 1));
    state.resizeSpaceFilter(2);
    state.showAllSpaces();
    state.selectInstance(1, QDate(2027, 3, 1));
    dates.clear();
    ranges.clear();
    filters.clear();
    selections.clear();

    // The date, window and filters change without a signal, so whoever follows them must read them
    // again after a reset. Only the dropped selection is announced.
    state.reset();
    EXPECT_EQ(state.selectedDate(), QDate::currentDate());
    EXPECT_EQ(state.viewStart(), QDate::currentDate());
    EXPECT_EQ(state.viewEnd(), QDate::currentDate().addDays(7));
    EXPECT_FALSE(state.isSpaceVisible(0));
    EXPECT_FALSE(state.hasInstanceSelection());
    EXPECT_EQ(dates.count() + ranges.count() + filters.count(), 0);
    EXPECT_EQ(selections.count(), 1);
}

} // namespace
