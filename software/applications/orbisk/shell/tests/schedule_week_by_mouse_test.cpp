// The project's schedule in the week view: where its events are drawn, an
// event moved by mouse into another day, what the simulation then plays at
// the old and the new time, and undo; what the other gestures ask for, and
// the dates a series excludes.

#include "scheduled_tags_fixture.h"

#include "schedule_views_support.h"

#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_mouse_handling.h"

#include "scheduling/gui/model_view_helper.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <map>

namespace scheduled_days {

namespace {

class ScheduleWeekByMouse : public ScheduledTags
{
protected:
    void SetUp() override
    {
        ScheduledTags::SetUp();
        model = engine()->scheduleTagSetModel();
        schedule_views::showOnly(*model, openingSet, hall);
        view.setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>());
        view.useDayOfWeekHeader();
        auto handler = std::make_unique<LumekScheduleMouseHandling>(engine());
        handling = handler.get();
        view.setMouseHandler(std::move(handler));
        view.resize(800, 600);
        view.setBaseCellHeight(0.25);
        helper = std::make_unique<Scheduling::ModelViewHelper>(model);
        helper->addView(&view);
        view.show();
        helper->showDate(QDate(2026, 3, 23));
        QCoreApplication::processEvents();
        stack = engine()->undoManager()->projectStack();
    }
    void TearDown() override
    {
        helper.reset();
        view.hide();
        ScheduledTags::TearDown();
    }

    // (column, minute, length) of each item, by the event it shows.
    std::multimap<ObjectId, std::array<int, 3>> drawn() const
    {
        std::multimap<ObjectId, std::array<int, 3>> out;
        for (const auto &item : view.getItems())
            out.insert({ObjectId(item->state.eventId), {item->position.x(), item->position.y(), item->span}});
        return out;
    }

    void doubleClick(const QPoint &p)
    {
        mouse.send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse.send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        mouse.send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse.send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    void excludeFromOpening(const QDate &date)
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Lumek::SchedulingEvent>(opening, db)->addExcludedDate(date);
        edit.commit();
        QCoreApplication::processEvents();
        stack->clear();
    }

    ScheduleTagSetModel *model = nullptr;
    LumekScheduleColumnView view;
    ScheduleViewTest::ViewMouse mouse{view};
    LumekScheduleMouseHandling *handling = nullptr;
    std::unique_ptr<Scheduling::ModelViewHelper> helper;
    QUndoStack *stack = nullptr;
};

} // namespace

TEST_F(ScheduleWeekByMouse, AnEventMovedToTuesdayPlaysThereAndUndoBringsItBack)
{
    ASSERT_EQ(view.firstDate(), QDate(2026, 3, 23));
    // The opening every day from 09:00 for eight hours; the scene at noon and
    // at 16:30 on Monday, an hour each.
    std::multimap<ObjectId, std::array<int, 3>> expected;
    for (int day = 0; day < 7; ++day)
        expected.insert({opening, {day, 540, 480}});
    expected.insert({noon, {0, 720, 60}});
    const auto scheduled = drawn();
    for (const auto &[id, item] : scheduled)
        if (id != opening && id != noon)
            expected.insert({id, {0, 990, 60}});
    EXPECT_EQ(scheduled, expected);
    EXPECT_EQ(scheduled.size(), 9u);

    // The noon hour taken to Tuesday 13:00.
    const Scheduling::Views::Item *noonItem = nullptr;
    for (const auto &item : view.getItems())
        if (ObjectId(item->state.eventId) == noon)
            noonItem = item.get();
    ASSERT_NE(noonItem, nullptr);
    // The opening lies under the same hour: press where the noon event is hit.
    QPoint press;
    for (int x = 0; x < 100 && press.isNull(); ++x) {
        const QPoint p = mouse.pixel(x / 100.0, 730);
        if (view.selectionHandler().hitTest(p) == noonItem)
            press = p;
    }
    ASSERT_FALSE(press.isNull());
    mouse.drag(press, press + (mouse.pixel(1, 790) - mouse.pixel(0, 730)));
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Move Event instance"));
    const auto movedDrawn = drawn();
    const auto moved = movedDrawn.find(noon);
    ASSERT_NE(moved, movedDrawn.end());
    EXPECT_EQ(moved->second[0], 1);
    EXPECT_NEAR(moved->second[1], 780, 4);
    EXPECT_EQ(moved->second[2], 60);
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(view), "schedule_week_moved.png");

    setClock(QDate(2026, 3, 23), QTime(12, 30));
    play();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Monday noon without the event");
    setClock(QDate(2026, 3, 24), QTime(13, 30));
    expectPlaying({event, 100, foyerOpen, 50}, "the event on Tuesday");

    undo();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Tuesday after undo");
    setClock(QDate(2026, 3, 23), QTime(12, 30));
    expectPlaying({event, 100, foyerOpen, 50}, "the event back on Monday");
    const auto back = drawn();
    EXPECT_EQ(back, scheduled) << "the view shows the event at noon again";
}

TEST_F(ScheduleWeekByMouse, RangesAndClicksAskForNewEventsEditsAndDates)
{
    QSignalSpy added(handling, &LumekScheduleMouseHandling::addNewEvent);
    QSignalSpy edited(handling, &LumekScheduleMouseHandling::editEvent);
    QSignalSpy dated(handling, &LumekScheduleMouseHandling::dateSelected);

    // 19:00 to 20:30 on Wednesday, after the opening hours.
    mouse.drag(mouse.pixel(2.5, 1140.5), mouse.pixel(2.5, 1229.5));
    ASSERT_EQ(added.count(), 1);
    // Pixels fall on minutes only to within a few.
    EXPECT_LE(std::abs(added[0][0].toDateTime().secsTo(QDateTime(QDate(2026, 3, 25), QTime(19, 0), Qt::UTC))), 240);
    EXPECT_LE(std::abs(added[0][1].value<std::chrono::seconds>().count() - 5400), 240);
    EXPECT_EQ(stack->count(), 0) << "a new event is the page's to make";
    QTest::qWait(QApplication::doubleClickInterval() + 20);

    doubleClick(mouse.pixel(3.5, 1260.5));
    ASSERT_EQ(added.count(), 2);
    EXPECT_LE(std::abs(added[1][0].toDateTime().secsTo(QDateTime(QDate(2026, 3, 26), QTime(21, 0), Qt::UTC))), 240);
    EXPECT_EQ(added[1][1].value<std::chrono::seconds>(), std::chrono::seconds(3600));

    // The opening's block on Friday morning: the whole series to edit.
    doubleClick(mouse.pixel(4.5, 600.5));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].value<Archive::ObjectId>(), opening);
    EXPECT_EQ(added.count(), 2);

    dated.clear();
    mouse.click(mouse.pixel(5.5, 1320.5));
    ASSERT_GE(dated.count(), 1);
    EXPECT_EQ(dated.last()[0].toDate(), QDate(2026, 3, 28));
    EXPECT_EQ(stack->count(), 0);
}

TEST_F(ScheduleWeekByMouse, OccurrencesAreNotMovedOntoExcludedDatesWhileEndsAre)
{
    excludeFromOpening(QDate(2026, 3, 25));
    QSignalSpy moveFailed(handling, &LumekScheduleMouseHandling::moveInstanceFailed);
    QSignalSpy startFailed(handling, &LumekScheduleMouseHandling::modifyInstanceStartFailed);

    // Monday's opening taken to Wednesday.
    mouse.drag(mouse.pixel(0.5, 600.5), mouse.pixel(2.5, 600.5));
    ASSERT_EQ(moveFailed.count(), 1);
    EXPECT_EQ(moveFailed[0][0].value<Archive::ObjectId>(), opening);
    EXPECT_EQ(moveFailed[0][1].toDate(), QDate(2026, 3, 25));
    EXPECT_EQ(stack->count(), 0);
    QTest::qWait(QApplication::doubleClickInterval() + 20);

    // Thursday's start edge dragged back into Wednesday.
    const QPoint startEdge = mouse.pixel(3.5, 540) + QPoint(0, 3);
    // The first move finds the block, the second its edge.
    mouse.send(QEvent::MouseMove, startEdge, Qt::NoButton, Qt::NoButton);
    mouse.send(QEvent::MouseMove, startEdge, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(view.mouseHandler().cursorShape(), Qt::SizeVerCursor);
    mouse.drag(startEdge, mouse.pixel(2.5, 600));
    ASSERT_EQ(startFailed.count(), 1);
    EXPECT_EQ(startFailed[0][1].toDate(), QDate(2026, 3, 25));
    EXPECT_EQ(stack->count(), 0);
    QTest::qWait(QApplication::doubleClickInterval() + 20);

    // Thursday's moved within its own day: one step. The pointer first
    // leaves the edge it held.
    for (int i = 0; i < 2; ++i)
        mouse.send(QEvent::MouseMove, mouse.pixel(3.5, 600.5), Qt::NoButton, Qt::NoButton);
    mouse.drag(mouse.pixel(3.5, 600.5), mouse.pixel(3.5, 660.5));
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Move Event instance"));
    QTest::qWait(QApplication::doubleClickInterval() + 20);

    // Friday's end edge later the same day: never checked, one step.
    const QPoint endEdge = mouse.pixel(4.5, 1020) - QPoint(0, 3);
    mouse.send(QEvent::MouseMove, endEdge, Qt::NoButton, Qt::NoButton);
    mouse.send(QEvent::MouseMove, endEdge, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(view.mouseHandler().cursorShape(), Qt::SizeVerCursor);
    mouse.drag(endEdge, mouse.pixel(4.5, 1080));
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->text(1), QStringLiteral("Set event instance end"));
    EXPECT_EQ(moveFailed.count(), 1);
    EXPECT_EQ(startFailed.count(), 1);
}


} // namespace scheduled_days
