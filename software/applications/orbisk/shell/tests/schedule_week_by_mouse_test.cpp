// The project's schedule in the week view: where its events are drawn, an
// event moved by mouse into another day, what the simulation then plays at
// the old and the new time, and undo.

#include "scheduled_tags_fixture.h"

#include "schedule_views_support.h"

#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"

#include "scheduling/gui/model_view_helper.h"

#include <functional>
#include <map>

namespace scheduled_days {

namespace {

// What an editor's handler does with a finished move: the command that moves
// the one occurrence.
class MovingHandler : public Scheduling::MouseHandler
{
public:
    explicit MovingHandler(std::function<void(const Scheduling::EventInstance &, const QDateTime &)> moved)
        : m_moved(std::move(moved))
    {
    }
    void rangeSelected(const QDateTime &, const QDateTime &) override {}
    void instanceMoved(const Scheduling::EventInstance *instance, const QDateTime &start) override
    {
        m_moved(*instance, start);
    }
    void instanceStartChanged(const Scheduling::EventInstance *, const QDateTime &) override {}
    void instanceEndChanged(const Scheduling::EventInstance *, const QDateTime &) override {}

private:
    std::function<void(const Scheduling::EventInstance &, const QDateTime &)> m_moved;
};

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
        view.setMouseHandler(std::make_unique<MovingHandler>(
            [this](const Scheduling::EventInstance &instance, const QDateTime &start) {
                moves.push_back(start);
                EXPECT_TRUE(push(std::make_unique<MoveScheduledEventInstanceCommand>(instance, start)));
            }));
        view.resize(800, 600);
        view.setBaseCellHeight(0.25);
        helper = std::make_unique<Scheduling::ModelViewHelper>(model);
        helper->addView(&view);
        view.show();
        helper->showDate(QDate(2026, 3, 23));
        QCoreApplication::processEvents();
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

    ScheduleTagSetModel *model = nullptr;
    LumekScheduleColumnView view;
    ScheduleViewTest::ViewMouse mouse{view};
    std::unique_ptr<Scheduling::ModelViewHelper> helper;
    std::vector<QDateTime> moves;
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
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_LE(std::abs(moves[0].secsTo(QDateTime(QDate(2026, 3, 24), QTime(13, 0), Qt::UTC))), 240);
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

} // namespace scheduled_days
