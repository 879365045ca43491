// The project's schedule picked and pushed about by mouse in the week view
// and the month grid at once: clicks and Ctrl-clicks that select
// occurrences, an undo that lands while the button is still held, an
// opening pulled past midnight that plays there, survives saving and
// comes back with undo and redo.

#include "scheduled_tags_fixture.h"

#include "schedule_views_support.h"

#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"

#include "scheduling/gui/model_view_helper.h"

#include <QTemporaryDir>

#include <set>

namespace scheduled_days {

namespace {

using schedule_views::bodyGrip;
using schedule_views::drawn;
using schedule_views::hasItem;
using schedule_views::itemNear;
using schedule_views::OccurrenceEditor;
using schedule_views::text;

class ScheduleSelectionByMouse : public ScheduledTags
{
protected:
    void SetUp() override
    {
        ScheduledTags::SetUp();
        model = engine()->scheduleTagSetModel();
        schedule_views::showOnly(*model, openingSet, hall);
        week.setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>());
        week.useDayOfWeekHeader();
        week.setMouseHandler(std::make_unique<OccurrenceEditor>(reports, pusher()));
        // A pixel a minute, the whole day in sight.
        week.resize(900, 1560);
        week.setBaseCellHeight(1.0);
        week.selectionHandler().setMultiSelection(true);
        month = makeMonthGridView();
        month->setMouseHandler(std::make_unique<OccurrenceEditor>(reports, pusher()));
        month->resize(900, 700);
        helper = std::make_unique<Scheduling::ModelViewHelper>(model);
        helper->addView(&week);
        helper->addView(month.get());
        week.show();
        month->show();
        helper->showDate(QDate(2026, 3, 23));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        helper.reset();
        week.hide();
        month.reset();
        ScheduledTags::TearDown();
    }

    // Every item a view counts as selected is one it still draws, and its
    // occurrence one the model still holds.
    void expectSelectionDrawn(const Scheduling::AbstractView &view, const std::string &step) const
    {
        std::set<const Scheduling::Views::Item *> items;
        for (const auto &item : view.getItems())
            items.insert(item.get());
        std::set<const Scheduling::EventInstance *> held;
        for (const Scheduling::EventInstance &instance : model->getInstances())
            held.insert(&instance);
        for (const Scheduling::Views::Item *item : view.selectionHandler().selectedItems()) {
            ASSERT_TRUE(items.count(item)) << step << ": a selected item the view no longer has";
            EXPECT_TRUE(item->state.selected) << step;
            EXPECT_TRUE(held.count(item->instance)) << step << ": an occurrence the model no longer has";
        }
    }

    QPoint gripOf(Archive::ObjectId eventId, const QPoint &near) const
    {
        const Scheduling::Views::Item *item = itemNear(week, eventId, near);
        return item ? bodyGrip(week, *item) : QPoint();
    }

    ScheduleTagSetModel *model = nullptr;
    LumekScheduleColumnView week;
    std::unique_ptr<LumekScheduleGridView> month;
    ScheduleViewTest::ViewMouse mouse{week};
    std::unique_ptr<Scheduling::ModelViewHelper> helper;
    std::vector<OccurrenceEditor::Report> reports;
};

} // namespace

TEST_F(ScheduleSelectionByMouse, ClicksSelectOccurrencesAndAnUndoWhileHeldLeavesNoneBehind)
{
    // The noon hour is drawn over the opening's Monday: its own lane.
    const QPoint noonGrip = gripOf(noon, {0, 720});
    const QPoint tuesday = gripOf(opening, {1, 600});
    ASSERT_FALSE(noonGrip.isNull());
    ASSERT_FALSE(tuesday.isNull());

    mouse.click(noonGrip);
    ASSERT_EQ(helper->selectedInstances().size(), 1u);
    EXPECT_EQ((*helper->selectedInstances().begin())->eventId, noon);
    mouse.click(tuesday, Qt::ControlModifier);
    EXPECT_EQ(helper->selectedInstances().size(), 2u) << "Ctrl adds the Tuesday opening";
    EXPECT_TRUE(week.selectionHandler().selectedEvents().test(quint32(opening)));
    mouse.click(noonGrip, Qt::ControlModifier);
    ASSERT_EQ(helper->selectedInstances().size(), 1u) << "Ctrl on the noon hour takes it away again";
    EXPECT_EQ((*helper->selectedInstances().begin())->eventId, opening);

    // The selection carried to the month grid marks the opening's Tuesday
    // there, and no other day of the series.
    helper->setSelectedInstances(helper->selectedInstances());
    int marked = 0;
    for (const auto &item : month->getItems())
        marked += item->state.selected ? 1 : 0;
    EXPECT_EQ(marked, 1);

    // The noon hour moved an hour on; the press that follows on the
    // selected Tuesday waits for its release, and an undo from the menu
    // comes first.
    mouse.drag(noonGrip, schedule_views::dropFor(week, noonGrip, 0, 60));
    ASSERT_EQ(reports.size(), 1u);
    const QPoint selected = gripOf(opening, {1, 600});
    mouse.click(selected);
    ASSERT_EQ(week.selectedInstances().size(), 1u);
    mouse.send(QEvent::MouseButtonPress, selected, Qt::LeftButton, Qt::LeftButton);
    undo();
    EXPECT_TRUE(hasItem(week, noon, {0, 720, 60, Scheduling::Views::WholeInstance})) << text(drawn(week, noon));
    mouse.send(QEvent::MouseButtonRelease, selected, Qt::LeftButton, Qt::NoButton);
    expectSelectionDrawn(week, "released after the undo");
    EXPECT_TRUE(week.selectedInstances().empty()) << "the redrawn week starts without a selection";
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(week), "schedule_week_selection.png");

    // Clicking goes on as before.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    mouse.click(gripOf(opening, {1, 600}));
    expectSelectionDrawn(week, "clicked again");
    EXPECT_EQ(week.selectedInstances().size(), 1u);
    EXPECT_EQ(reports.size(), 1u) << "clicks change no occurrence";
}

TEST_F(ScheduleSelectionByMouse, AnOpeningPulledPastMidnightPlaysThereAndIsSavedWithTheProject)
{
    // Wednesday's opening taken by its end from 17:00 to 03:00 on Thursday.
    const Scheduling::Views::Item *wednesday = itemNear(week, opening, {2, 540});
    ASSERT_NE(wednesday, nullptr);
    schedule_views::dragEdge(week, *wednesday, true, mouse.pixel(3.5, 180.0));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::string(reports[0].what), "end");
    EXPECT_EQ(reports[0].at, QDateTime(QDate(2026, 3, 26), QTime(3, 0), Qt::UTC))
        << reports[0].at.toString(Qt::ISODate).toStdString();
    const auto pulled = [&](const Scheduling::AbstractView &view, const char *step) {
        EXPECT_TRUE(hasItem(week, opening, {2, 540, 900, Scheduling::Views::FirstPart}))
            << step << ": " << text(drawn(week, opening));
        EXPECT_TRUE(hasItem(week, opening, {3, 0, 180, Scheduling::Views::LastPart}))
            << step << ": " << text(drawn(week, opening));
        EXPECT_TRUE(hasItem(week, opening, {3, 540, 480, Scheduling::Views::WholeInstance}))
            << step << ": Thursday's own opening stays";
        // The month grid: Wednesday's part runs into Thursday's cell.
        bool twoDays = false;
        for (const auto &item : view.getItems())
            twoDays = twoDays || (Archive::ObjectId(item->state.eventId) == opening && item->span == 2);
        EXPECT_TRUE(twoDays) << step;
    };
    pulled(*month, "pulled");
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(week), "schedule_week_past_midnight.png");
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*month), "schedule_month_past_midnight.png");

    setClock(QDate(2026, 3, 26), QTime(2, 0));
    play();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Thursday 02:00, still open");
    setClock(QDate(2026, 3, 26), QTime(3, 30));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "Thursday 03:30, closed again");
    action(SimulatorActions::Stop)->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();

    // Saved and opened again: the week reads the stored occurrence.
    QTemporaryDir folder;
    ASSERT_TRUE(ShellTest::saveAsAndReopen(folder.path() + QStringLiteral("/opening.kmproj")));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    schedule_views::showOnly(*model, openingSet, hall);
    helper->updateRange();
    QCoreApplication::processEvents();
    pulled(*month, "reopened");

    // The pull undone and redone by mouse in the reopened project.
    const Scheduling::Views::Item *again = itemNear(week, opening, {3, 0});
    ASSERT_NE(again, nullptr);
    schedule_views::dragEdge(week, *again, true, mouse.pixel(3.5, 60.0));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].at, QDateTime(QDate(2026, 3, 26), QTime(1, 0), Qt::UTC));
    EXPECT_TRUE(hasItem(week, opening, {3, 0, 60, Scheduling::Views::LastPart})) << text(drawn(week, opening));
    undo();
    pulled(*month, "undone");
    redo();
    EXPECT_TRUE(hasItem(week, opening, {3, 0, 60, Scheduling::Views::LastPart})) << text(drawn(week, opening));
}

TEST_F(ScheduleSelectionByMouse, MovedByMouseWhilePlayingInTheWeekAndAcrossWeeksInTheMonth)
{
    setClock(QDate(2026, 3, 24), QTime(12, 30));
    play();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Tuesday 12:30 before the move");

    // Monday's noon hour taken along to Tuesday while it plays; Escape
    // first drops a move half made.
    const QPoint noonGrip = gripOf(noon, {0, 720});
    ASSERT_FALSE(noonGrip.isNull());
    const QPoint tuesdayNoon = schedule_views::dropFor(week, noonGrip, 1, 0);
    mouse.send(QEvent::MouseButtonPress, noonGrip, Qt::LeftButton, Qt::LeftButton);
    mouse.send(QEvent::MouseMove, tuesdayNoon, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(week.mouseHandler().dragFeedback().isActive());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&week, &escape);
    EXPECT_TRUE(escape.isAccepted());
    mouse.send(QEvent::MouseButtonRelease, tuesdayNoon, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(hasItem(week, noon, {0, 720, 60, Scheduling::Views::WholeInstance})) << text(drawn(week, noon));
    const Scheduling::Views::Item *left = itemNear(week, noon, {0, 720});
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->state.enabled) << "the item dropped by Escape can be taken again";

    QTest::qWait(QApplication::doubleClickInterval() + 20);
    mouse.drag(noonGrip, tuesdayNoon);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at, QDateTime(QDate(2026, 3, 24), QTime(12, 0), Qt::UTC));
    expectPlaying({event, 100, foyerOpen, 50}, "the noon hour now on Tuesday");
    EXPECT_TRUE(hasItem(week, noon, {1, 720, 60, Scheduling::Views::WholeInstance})) << text(drawn(week, noon));
    undo();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "undone while playing");
    redo();
    expectPlaying({event, 100, foyerOpen, 50}, "redone while playing");

    // In the month grid Sunday's opening dragged to the start of the next
    // row: the Monday after it.
    const Scheduling::Views::Item *sunday = nullptr;
    for (const auto &item : month->getItems())
        if (Archive::ObjectId(item->state.eventId) == opening && item->instance &&
            item->instance->start.date() == QDate(2026, 3, 29))
            sunday = item.get();
    ASSERT_NE(sunday, nullptr);
    const QPoint grip = bodyGrip(*month, *sunday);
    ASSERT_FALSE(grip.isNull());
    ScheduleViewTest::ViewMouse monthMouse(*month);
    monthMouse.drag(grip, schedule_views::dropFor(*month, grip, -6, 1));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].at, QDateTime(QDate(2026, 3, 30), QTime(9, 0), Qt::UTC));
    setClock(QDate(2026, 3, 30), QTime(10, 0));
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Monday 30th open");
    setClock(QDate(2026, 3, 29), QTime(10, 0));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "Sunday 29th closed now");
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*month), "schedule_month_moved.png");
}

} // namespace scheduled_days
