// The column and grid schedule views offscreen: how instances are cut into
// items, the cells and date-times, selection, the mouse gestures and the
// model-view link between several views.

#include "scheduling/gui/abstract_column_view.h"
#include "scheduling/gui/abstract_grid_view.h"
#include "scheduling/gui/model_view_helper.h"

#include "recording_renderer.h"
#include "schedule_view_fixture.h"

#include "tarnix_widgets/plan_transform_controller.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Scheduling;
using namespace ScheduleViewTest;

// In a column view x is the day and y the minute, so an instance gets one item of at most 1440
// minutes for each shown day it touches.
TEST(ScheduleColumnView, CutsInstancesIntoDayItems)
{
    WeekView view;
    view.setDateMapper(std::make_unique<RunMapper>(Monday, 7));
    EXPECT_EQ(view.logicalSize(), QSize(7, 1440));
    EXPECT_EQ(view.layoutDescriptor().segmentCount, 7);

    struct Case
    {
        const char *name;
        QDateTime start;
        qint64 seconds;
        Cuts expected;
    };
    // The fourth number is 0 for an item holding both ends, 1 for a full day, 2 for a first part,
    // 3 for a middle part and 4 for a last part. Ends are exclusive: 4 March plus 86400 seconds
    // gives no empty item on 5 March, and an instance ending on Monday at 00:00 gives none at all.
    // From 28 February 12:00, three days end on 3 March at 12:00, so Monday is a middle part and
    // Tuesday gets 720 minutes.
    const Case cases[] = {
        {"evening into night", at(2026, 3, 3, 22), 4 * 3600, {{1, 1320, 120, 2}, {2, 0, 120, 4}}},
        {"a whole day", at(2026, 3, 4), 86400, {{2, 0, 1440, 1}}},
        {"within a day", at(2026, 3, 4, 9, 30), 5400, {{2, 570, 90, 0}}},
        {"from before the week", at(2026, 2, 28, 12), 3 * 86400, {{0, 0, 1440, 3}, {1, 0, 720, 4}}},
        {"past the week", at(2026, 3, 8, 20), 86400, {{6, 1200, 240, 2}}},
        {"ends at the week's start", at(2026, 3, 1, 20), 4 * 3600, {}},
        {"another week", at(2026, 3, 20, 8), 3600, {}},
        {"over the whole week", at(2026, 2, 1), 60LL * 86400, {{0, 0, 1440, 3}, {1, 0, 1440, 3}, {2, 0, 1440, 3},
                                                               {3, 0, 1440, 3}, {4, 0, 1440, 3}, {5, 0, 1440, 3},
                                                               {6, 0, 1440, 3}}},
    };
    for (const Case &c : cases) {
        const EventInstance instance(c.start, c.seconds, 3);
        EXPECT_EQ(cut(view, instance), c.expected) << c.name;
    }

    // Row 1440 is the lower edge of a day and reads as the next midnight, so a range can end
    // there; row 1441 has no time.
    EXPECT_EQ(view.dateTimeAt(QPoint(2, 1440)), at(2026, 3, 5));
    EXPECT_EQ(view.dateTimeAt(QPoint(0, 90)), at(2026, 3, 2, 1, 30));
    EXPECT_FALSE(view.dateTimeAt(QPoint(0, 1441)).isValid());
    EXPECT_FALSE(view.dateTimeAt(QPoint(8, 0)).isValid());
    EXPECT_EQ(view.cellAt(at(2026, 3, 4, 12), false), QPoint(2, 720));

    // A mapper without days keeps the column count.
    view.setDateMapper(std::make_unique<NullDateMapper>());
    EXPECT_EQ(view.columnCount(), 7);
}

TEST(ScheduleGridView, CutsInstancesIntoWeekRows)
{
    MonthView view;
    view.setGridSize(QSize(7, 1));
    // 35 days in seven columns make five rows, in place of the one row set before.
    view.setDateMapper(std::make_unique<RunMapper>(QDate(2026, 2, 23), 35));
    view.dateMapperChanged();
    EXPECT_EQ(view.gridSize(), QSize(7, 5));
    EXPECT_EQ(view.layoutDescriptor().segmentCount, 5);
    EXPECT_EQ(view.dateTimeAt(QPoint(3, 1)), at(2026, 3, 5));
    EXPECT_EQ(view.cellAt(at(2026, 3, 5, 10), true), QPoint(4, 1)) << "an end within a day reaches past it";
    EXPECT_EQ(view.cellAt(at(2026, 3, 5), true), QPoint(3, 1));

    struct Case
    {
        const char *name;
        QDateTime start;
        qint64 seconds;
        Cuts expected;
    };
    // An item does not cross a row, so Saturday 18:00 plus two days is two cells in row 0 and
    // Monday in row 1. Twelve days from 20 February end on 4 March at 00:00, which leaves Monday
    // and Tuesday in row 1. The open-ended length is 730000 days and gives two cells, 28 and 29
    // March, because the range ends there.
    const Case cases[] = {
        {"Saturday to Monday", at(2026, 2, 28, 18), 2 * 86400, {{5, 0, 2, 2}, {0, 1, 1, 4}}},
        {"one day", at(2026, 3, 4, 9), 3600, {{2, 1, 1, 0}}},
        {"a whole week row", at(2026, 3, 2), 7 * 86400, {{0, 1, 7, 1}}},
        {"from before the range", at(2026, 2, 20), 6 * 86400, {{0, 0, 3, 4}}},
        {"from before, over two rows", at(2026, 2, 20), 12 * 86400, {{0, 0, 7, 3}, {0, 1, 2, 4}}},
        {"open-ended, cut at the last date", at(2026, 3, 28, 8), 63072000000LL, {{5, 4, 2, 2}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cut(view, EventInstance(c.start, c.seconds, 4)), c.expected) << c.name;

    ViewContent content;
    view.addDayLabels(content, 7);
    // Labels come in date order, so index 6 is column 6 of row 0, Sunday 1 March, and index 34 is
    // the last cell.
    ASSERT_EQ(content.labels.size(), 35u);
    EXPECT_EQ(content.labels[6].text.text(), QStringLiteral("1"));
    EXPECT_EQ(content.labels[6].position, QPoint(6, 0));
    EXPECT_EQ(content.labels[34].position, QPoint(6, 4));
}

// Each statement runs in a child process that is expected to abort, so it has to build its own
// view; the parent matches the child's error output.
TEST(ScheduleViewsDeathTest, BrokenInvariantsEndTheProcess)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            WeekView view;
            view.setDateMapper(nullptr);
        },
        "Assert: 'mapper' is FALSE");
    EXPECT_DEATH(
        {
            WeekView view;
            view.setMouseHandler(nullptr);
        },
        "Assert: 'handler' is FALSE");
    EXPECT_DEATH(
        {
            WeekView view;
            view.setDateMapper(std::make_unique<RunMapper>(Monday, 7));
            view.addInstance(EventInstance(at(2026, 3, 3, 22), 4 * 3600, 1));
            // A mapper with a hole in its run.
            class Holey : public RunMapper
            {
            public:
                Holey() : RunMapper(Monday, 7) {}
                std::optional<int> indexOf(const QDate &date) const override
                {
                    // Wednesday 4 March has no index although contains() still accepts it. The
                    // night's second part falls on that day and finds no column. The view already
                    // has an instance when this mapper is set, so the test passes whether the
                    // assertion comes from setDateMapper() or from createItems().
                    return date == Monday.addDays(2) ? std::nullopt : RunMapper::indexOf(date);
                }
            };
            view.setDateMapper(std::make_unique<Holey>());
            view.createItems(EventInstance(at(2026, 3, 3, 22), 4 * 3600, 1));
        },
        "Assert: 'positionInView' is FALSE");
}

namespace {

// A shown week view with the whole day in view and a recording mouse handler.
class ShownWeek : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setDateMapper(std::make_unique<RunMapper>(Monday, 7));
        auto handler = std::make_unique<RecordingHandler>(log);
        // Set before the handler is moved into the view; from then on the tests reach it through
        // view.mouseHandler().
        handler->setEditable(true);
        view.setMouseHandler(std::move(handler));
        view.resize(740, 520);
        // At a quarter pixel a minute the day needs 360 pixels, less than the view's 520, so it
        // fits without scrolling.
        view.setBaseCellHeight(0.25);
        view.show();
        // Brings the transform up to date with the new size, since pixel() reads it when a test
        // starts.
        view.relayout();
        view.selectionHandler().setMultiSelection(true);
    }

    void fill(const std::vector<EventInstance> &list)
    {
        // Items keep a pointer to their instance, so the list is copied into the fixture instead
        // of being used from the caller's temporary.
        instances = list;
        view.clearItems();
        for (const EventInstance &i : instances)
            view.addInstance(i);
        // Called once after the last addition, so the view reacts to the complete set.
        view.itemsChanged();
    }

    QPoint pixel(double x, double y) const { return mouse.pixel(x, y); }
    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse.send(type, pos, button, buttons, modifiers);
    }
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse.drag(from, to, modifiers);
    }
    void click(const QPoint &p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { mouse.click(p, modifiers); }

    WeekView view;
    ViewMouse mouse{view};
    std::vector<Gesture> log;
    std::vector<EventInstance> instances;
};

} // namespace

TEST_F(ShownWeek, CellsFillTheAreaAndItemsAreHit)
{
    const QSizeF cell = view.viewTransform()->cellSize;
    EXPECT_NEAR(cell.width() * 7, view.cellArea().width(), 1e-6);
    EXPECT_NEAR(cell.height() * 1440, view.cellArea().height(), 1e-6) << "the content fits: no scrolling";
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);

    fill({EventInstance(at(2026, 3, 3, 22), 4 * 3600, 5), EventInstance(at(2026, 3, 5, 9), 3600, 1200)});
    QSignalSpy changed(&view, &AbstractView::selectionChanged);

    // Either part of the night selects both, and the event's bit.
    click(pixel(2.5, 60));
    // One click sends one signal, although two items change their state.
    ASSERT_EQ(changed.count(), 1);
    // Finds the instance through one of its items; itemsOfInstance() then returns the parts on
    // Tuesday and on Wednesday.
    const auto items = view.itemsOfInstance(&*std::find_if(view.getItems().begin(), view.getItems().end(),
                                                             [](const auto &i) { return i->state.eventId == 5; })
                                                  ->get()
                                                  ->instance);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->state.selected && items[1]->state.selected);
    EXPECT_TRUE(view.selectionHandler().selectedEvents().test(5));
    EXPECT_EQ(view.selectedInstances().size(), 1u);

    // An event id past the bit count: selected, but no bit.
    click(pixel(3.5, 9 * 60 + 30));
    EXPECT_EQ(view.selectedInstances().size(), 1u);
    EXPECT_TRUE(view.selectionHandler().selectedEvents().none());

    // Ctrl adds, Ctrl on a selected item takes it away on release.
    click(pixel(2.5, 60), Qt::ControlModifier);
    EXPECT_EQ(view.selectedInstances().size(), 2u);
    click(pixel(2.5, 60), Qt::ControlModifier);
    EXPECT_EQ(view.selectedInstances().size(), 1u);
    // A plain click on one of several selected leaves it alone selected.
    click(pixel(2.5, 60), Qt::ControlModifier);
    click(pixel(2.5, 60));
    EXPECT_EQ(view.selectedInstances().size(), 1u);
    EXPECT_TRUE(view.selectionHandler().selectedEvents().test(5));

    // Empty cells clear; a second empty click signals nothing.
    const int before = changed.count();
    click(pixel(5.5, 300));
    EXPECT_EQ(changed.count(), before + 1);
    EXPECT_TRUE(view.selectedInstances().empty());
    click(pixel(5.5, 300));
    EXPECT_EQ(changed.count(), before + 1);

    // The items refilled between the press on a selected item and its
    // release: the release has nothing left to select.
    click(pixel(2.5, 60));
    send(QEvent::MouseButtonPress, pixel(2.5, 60), Qt::LeftButton, Qt::LeftButton);
    fill(std::vector<EventInstance>(instances));
    send(QEvent::MouseButtonRelease, pixel(2.5, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(view.selectionHandler().selectedItems().empty());
    EXPECT_TRUE(view.selectedInstances().empty());
    EXPECT_TRUE(log.empty()) << "clicks change no instance";
}

TEST_F(ShownWeek, RangeDragsForwardAndBackwardGiveTheSameRange)
{
    fill({});
    // Row 600 is 10:00 and row 720 is 12:00. The cells under both ends belong to the range, so it
    // ends at 12:01, one minute after the last row begins, whichever way the drag went. The added
    // half minute aims at the middle of a row, not at its border.
    drag(pixel(1.5, 600.5), pixel(1.5, 720.5));
    drag(pixel(1.5, 720.5), pixel(1.5, 600.5));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "range");
    EXPECT_EQ(log[0].first, at(2026, 3, 3, 10));
    EXPECT_EQ(log[0].second, at(2026, 3, 3, 12, 1));
    EXPECT_EQ(log[1].first, log[0].first);
    EXPECT_EQ(log[1].second, log[0].second);

    // Across days, and released outside the viewport: the far end is the end of the last column.
    log.clear();
    // Column 4 is Friday 6 March and row 1200 is 20:00; the far point is held to the last column,
    // whose end is Monday 9 March at 00:00.
    drag(pixel(4.5, 1200.5), QPoint(view.viewport()->width() + 200, view.viewport()->height() + 300));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, at(2026, 3, 6, 20));
    EXPECT_EQ(log[0].second, at(2026, 3, 9));

    // Escape during a drag cancels it and is accepted; at other times it stays ignored.
    log.clear();
    // Press and move are sent one by one because drag() would release the button before Escape
    // could arrive.
    send(QEvent::MouseButtonPress, pixel(0.5, 100), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, pixel(0.5, 300), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view.mouseHandler().dragFeedback().isActive());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(view.mouseHandler().state(), MouseHandler::Idle);
    send(QEvent::MouseButtonRelease, pixel(0.5, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(log.empty());
    // A new event object, since the first one keeps its accepted flag. A QKeyEvent starts out
    // accepted, so false afterwards means that it was explicitly ignored.
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &idle);
    EXPECT_FALSE(idle.isAccepted());

    // A press with a second button held does nothing, and its release is ignored.
    send(QEvent::MouseButtonPress, pixel(0.5, 100), Qt::LeftButton, Qt::LeftButton);
    // The state stays PressedOnCells through the right button's press and release; the release of
    // the left button, whose press began it, returns it to Idle.
    send(QEvent::MouseButtonPress, pixel(0.5, 100), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::MouseButtonRelease, pixel(0.5, 100), Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(view.mouseHandler().state(), MouseHandler::PressedOnCells);
    send(QEvent::MouseButtonRelease, pixel(0.5, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view.mouseHandler().state(), MouseHandler::Idle);
}

TEST_F(ShownWeek, MovesAndEdgeDrags)
{
    fill({EventInstance(at(2026, 3, 4, 9), 2 * 3600, 2)});
    // A press and release without passing the drag distance moves nothing.
    click(pixel(2.5, 600));
    EXPECT_TRUE(log.empty());

    // The item is grabbed at 10:00, one hour into it, and dropped at 11:00 on Thursday. The offset
    // is kept, so the new start is Thursday 10:00, not the 11:00 under the pointer.
    drag(pixel(2.5, 600), pixel(3.5, 660));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, "moved");
    // A pixel is about three minutes here.
    EXPECT_LE(std::abs(log[0].second.secsTo(at(2026, 3, 5, 10))), 180);

    // Hovering near the lower edge offers the vertical resize cursor; dragging it moves the end.
    log.clear();
    // The handler only records, so the item still lies at 09:00 to 11:00 on Wednesday and its
    // lower edge is row 660. One minute above that is less than a pixel from the edge.
    send(QEvent::MouseMove, pixel(2.5, 600), Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseMove, pixel(2.5, 660 - 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.mouseHandler().cursorShape(), Qt::SizeVerCursor);
    EXPECT_EQ(view.mouseHandler().hoverZone(), 4);
    drag(pixel(2.5, 660 - 1), pixel(2.5, 780));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, "end");
    EXPECT_LE(std::abs(log[0].second.secsTo(at(2026, 3, 4, 13))), 180);

    // With editing off, items still hover and select, but nothing moves.
    log.clear();
    view.mouseHandler().setEditable(false);
    // The press selects the item, which is why one instance is selected although the drag changes
    // none.
    drag(pixel(2.5, 600), pixel(4.5, 900));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view.selectedInstances().size(), 1u);
    send(QEvent::MouseMove, pixel(2.5, 620), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(view.getItems().front()->state.hovered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.getItems().front()->state.hovered);
}

TEST_F(ShownWeek, WheelZoomAndScrolling)
{
    Tarnix::PlanTransformController zoom;
    view.setZoomController(&zoom);
    view.setZoomController(&zoom);
    // Two pixels a minute make the day 2880 pixels tall at zoom 100, far more than the view's
    // height, which gives the vertical bar a range.
    view.setBaseCellHeight(2.0);
    view.updateZoomLimits();
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    const int value = view.verticalScrollBar()->value();

    // Ctrl+wheel at the limit: nothing changes, the event is still taken.
    zoom.setZoom(zoom.maximumZoom());
    ASSERT_FALSE(zoom.zoomInAction()->isEnabled());
    const double level = zoom.zoom();
    // An angle delta of 120 is one wheel notch, here in the direction that zooms in. The disabled
    // action checked above shows that no step is left.
    QWheelEvent in(QPointF(200, 200), view.viewport()->mapToGlobal(QPoint(200, 200)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &in);
    EXPECT_TRUE(in.isAccepted());
    EXPECT_EQ(zoom.zoom(), level);

    // Shift turns the wheel sideways: the vertical bar stays, a plain wheel moves it.
    zoom.setZoom(100);
    // Changing the zoom may have moved the bar, so the two wheel checks start from a known value.
    view.verticalScrollBar()->setValue(value);
    QWheelEvent sideways(QPointF(200, 200), view.viewport()->mapToGlobal(QPoint(200, 200)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &sideways);
    EXPECT_EQ(view.verticalScrollBar()->value(), value);
    // The same notch without Shift has to move the bar, which shows that the modifier was what
    // kept it still before.
    QWheelEvent plain(QPointF(200, 200), view.viewport()->mapToGlobal(QPoint(200, 200)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &plain);
    EXPECT_GT(view.verticalScrollBar()->value(), value);

    // A base height equal within 1e-12 leaves the scroll bars alone.
    view.verticalScrollBar()->setRange(0, 5);
    view.setBaseCellHeight(2.0 * (1 + 1e-14));
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 5);
}

namespace {

// A model of fixed instances for any window.
class FixedModel : public AbstractModel
{
public:
    std::vector<EventInstance> events;
    int windows = 0;

protected:
    // Ignores the window, so instances outside it are inserted as well and a view has to cut them
    // to its own dates.
    void calculateInstances(const QDate &, const QDate &) override
    {
        ++windows;
        for (const EventInstance &e : events)
            insertInstance(e);
        // Sent after the last insertion, so that listeners of this signal find the complete set.
        emit scheduleChanged();
    }
};

} // namespace

TEST(ScheduleModelViewHelper, OneModelSeveralViews)
{
    FixedModel model;
    model.events = {EventInstance(at(2026, 3, 3, 22), 4 * 3600, 5), EventInstance(at(2026, 3, 20, 8), 3600, 6)};
    WeekView week;
    week.setDateMapper(std::make_unique<RunMapper>(Monday, 7));
    MonthView month;
    month.setGridSize(QSize(7, 1));
    month.setDateMapper(std::make_unique<RunMapper>(QDate(2026, 2, 23), 35));
    month.dateMapperChanged();

    ModelViewHelper helper(&model);
    EXPECT_EQ(helper.addView(&week), 0);
    EXPECT_EQ(helper.addView(&month), 1);
    week.resize(600, 400);
    month.resize(600, 400);
    week.show();
    // The range follows the visible views: the week alone gives 2 to 8 March, and showing the
    // month widens it to 23 February to 29 March.
    EXPECT_EQ(helper.rangeStart(), Monday);
    EXPECT_EQ(helper.rangeEnd(), Monday.addDays(6));
    EXPECT_EQ(week.getItems().size(), 2u) << "the night, in two parts";
    EXPECT_TRUE(month.getItems().empty()) << "a hidden view is not filled";

    month.show();
    EXPECT_EQ(helper.rangeStart(), QDate(2026, 2, 23));
    EXPECT_EQ(helper.rangeEnd(), QDate(2026, 3, 29));
    // The night is a single item here, since 3 and 4 March share a week row; the other item is the
    // event on 20 March.
    EXPECT_EQ(month.getItems().size(), 2u);

    // A selection carried to every visible view, without their signals.
    const EventInstance *night = week.getItems().front()->instance;
    QSignalSpy weekSignals(&week, &AbstractView::selectionChanged);
    helper.setSelectedInstances({night});
    EXPECT_EQ(weekSignals.count(), 0);
    EXPECT_EQ(week.selectedInstances(), (std::set<const EventInstance *>{night}));
    EXPECT_EQ(month.selectedInstances(), (std::set<const EventInstance *>{night}));
    EXPECT_EQ(helper.selectedInstances(), (std::set<const EventInstance *>{night}));

    month.hide();
    helper.setSelectedInstances({});
    EXPECT_TRUE(week.selectedInstances().empty());
    EXPECT_TRUE(helper.selectedInstances().empty());

    // A schedule change refills the visible views.
    model.events.push_back(EventInstance(at(2026, 3, 6, 7), 1800, 7));
    // The dates are the same as before, yet the instances are worked out again: the week's third
    // item is the new event on 6 March, beside the two parts of the night.
    model.setDates(helper.rangeStart(), helper.rangeEnd());
    EXPECT_EQ(week.getItems().size(), 3u);
}

TEST(ScheduleViewPainting, ItemsLanesAndRenderer)
{
    WeekView view;
    view.setDateMapper(std::make_unique<RunMapper>(Monday, 7));
    view.resize(700, 500);
    view.setBaseCellHeight(0.25);
    view.show();
    view.relayout();
    auto recording = std::make_unique<RecordingRenderer>();
    // The view takes ownership of the renderer; the plain pointer is kept to read the recorded
    // calls and is valid only as long as the view keeps that renderer.
    RecordingRenderer *calls = recording.get();
    view.setRenderer(std::move(recording));
    // A null renderer leaves the recording one in place, as the calls read from it below require.
    view.setRenderer(nullptr);
    // 09:00 to 11:00 and 10:00 to 12:00 overlap for an hour, so the two cannot share a lane.
    const std::vector<EventInstance> instances = {EventInstance(at(2026, 3, 4, 9), 2 * 3600, 1),
                                                  EventInstance(at(2026, 3, 4, 10), 2 * 3600, 2)};
    for (const EventInstance &i : instances)
        view.addInstance(i);
    view.itemsChanged();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    view.viewport()->render(&image);
    const auto drawn = calls->named("item");
    ASSERT_EQ(drawn.size(), 2u);
    // Two lanes side by side in one column.
    EXPECT_NEAR(drawn[0].rect.width(), drawn[1].rect.width(), 1e-6);
    EXPECT_NEAR(drawn[0].rect.right(), drawn[1].rect.left(), 1.0);
}

namespace {

QColor blended(const QColor &over, const QColor &under)
{
    // Source-over blending on an opaque ground: at alpha 150, black over white gives 255 - 150 =
    // 105 in the three channels.
    const double a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a), over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

bool near(const QColor &a, const QColor &b)
{
    // Allows three steps per channel for rounding while painting; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

TEST_F(ShownWeek, WeekPicture)
{
    fill({EventInstance(at(2026, 3, 3, 22), 4 * 3600, 1), EventInstance(at(2026, 3, 5, 9), 3 * 3600, 2),
          EventInstance(at(2026, 3, 5, 10), 3 * 3600, 3), EventInstance(at(2026, 3, 6, 14), 2 * 3600, 4)});
    // On Thursday the events from 09:00 and 10:00 overlap and share the column as two lanes. x =
    // 3.25 is the middle of the left half, so the click meets one of them and the colour is later
    // read at 3.2 in the same lane.
    click(pixel(3.25, 11 * 60));
    send(QEvent::MouseMove, pixel(4.5, 15 * 60), Qt::NoButton, Qt::NoButton);
    const QImage image = grab(view);
    keepPicture(image, "week_column_view.png");

    // Unselected items: the highlight at alpha 150 over the base; the selected one solid.
    QColor highlight = view.palette().color(QPalette::Highlight);
    const QColor base = view.palette().color(QPalette::Base);
    const QPoint origin = view.viewport()->pos();
    // grab() paints the whole widget while pixel() counts from the viewport, so the viewport's
    // offset has to be added.
    const QColor selected = image.pixelColor(origin + pixel(3.2, 11 * 60 + 30));
    EXPECT_TRUE(near(selected, highlight)) << selected.name().toStdString();
    QColor faded = highlight;
    faded.setAlpha(150);
    // Column 1 at 23:30 lies in the first part of the night, which is neither selected nor
    // hovered.
    const QColor plain = image.pixelColor(origin + pixel(1.5, 23 * 60 + 30));
    EXPECT_TRUE(near(plain, blended(faded, base)) || near(plain, blended(faded, Qt::white))) << plain.name().toStdString();
    EXPECT_TRUE(view.getItems().back()->state.hovered || view.getItems().front()->state.hovered ||
                std::any_of(view.getItems().begin(), view.getItems().end(),
                            [](const auto &i) { return i->state.hovered; }));
}

TEST(ScheduleViewPainting, MonthPicture)
{
    MonthView view;
    view.setGridSize(QSize(7, 1));
    view.setDateMapper(std::make_unique<RunMapper>(QDate(2026, 2, 23), 35));
    view.dateMapperChanged();
    view.setCellMargins(2, 18, 2, 2);
    view.setLaneSpacing(2);
    view.setLaneExtent(16);
    view.resize(700, 560);
    view.show();
    view.relayout();
    // 4 March is covered by six events, ids 2 to 7, so it needs six lanes. Event 3 runs on to 9
    // March and so also reaches into the third week row.
    const std::vector<EventInstance> list = {
        EventInstance(at(2026, 2, 28, 18), 2 * 86400, 1), EventInstance(at(2026, 3, 4, 9), 3600, 2),
        EventInstance(at(2026, 3, 4, 8), 5 * 86400, 3),   EventInstance(at(2026, 3, 4, 12), 3600, 4),
        EventInstance(at(2026, 3, 4, 13), 3600, 5),       EventInstance(at(2026, 3, 4, 14), 3600, 6),
        EventInstance(at(2026, 3, 4, 15), 3600, 7),       EventInstance(at(2026, 3, 18), 3 * 86400, 8)};
    for (const EventInstance &i : list)
        view.addInstance(i);
    view.itemsChanged();
    view.selectionHandler().setItemSelected(view.getItems().front().get(), SelectionHandler::Select);
    for (const auto &item : view.getItems())
        if (item->state.eventId == 8)
            item->state.hovered = true;
    const QImage image = grab(view);
    keepPicture(image, "month_grid_view.png");

    // Five lanes fit a cell of this height at most; crowded days get an overflow marker.
    const int visible = view.viewTransform()->maxLanes();
    // Five rows share at most 560 pixels, so a cell has at most 112, or 92 without its margins. A
    // lane takes 16 and a gap 2: five lanes need 88, six would need 106.
    EXPECT_GE(visible, 1);
    EXPECT_LT(visible, 6);
    const std::vector<ViewRegion> markers = view.overflowMarkers();
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.front().kind, 6);
    EXPECT_EQ(markers.front().rect.top(), 1) << "the second week row";
    EXPECT_EQ(view.getItems().front()->parts.size(), 1u);
    EXPECT_TRUE(view.getItems().front()->parts.front()->state.selected) << "both parts of Saturday to Monday";
}

TEST(ScheduleViewLanes, ABatchGivesTheLanesOfOneByOne)
{
    // Crowded weeks: many overlapping instances, some open-ended, some equal in start.
    std::vector<EventInstance> list;
    for (int i = 0; i < 300; ++i) {
        const QDateTime start = at(2026, 2, 23 + (i * 7) % 30, (i * 5) % 24, (i * 13) % 60);
        // Every 17th instance, from 0 on, gets 730000 days. The others get 600 seconds plus a
        // remainder below two days: for i = 1, 600 + 7919 = 8519 seconds.
        const qint64 length = i % 17 == 0 ? 63072000000LL : 600 + (i * 7919) % (2 * 86400);
        list.emplace_back(start, length, Archive::ObjectId(i));
    }
    FixedModel model;
    model.events = list;
    model.setDates(QDate(2026, 2, 23), QDate(2026, 3, 29));
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "columns");
        // Declared inside the loop, so the views are destroyed before the model whose instances
        // their items point to.
        std::unique_ptr<AbstractView> single, batch;
        if (grid) {
            for (auto *view : {&single, &batch}) {
                auto month = std::make_unique<MonthView>();
                month->setGridSize(QSize(7, 5));
                month->setDateMapper(std::make_unique<RunMapper>(QDate(2026, 2, 23), 35));
                *view = std::move(month);
            }
        } else {
            for (auto *view : {&single, &batch}) {
                auto week = std::make_unique<WeekView>();
                week->setDateMapper(std::make_unique<RunMapper>(Monday, 7));
                *view = std::move(week);
            }
        }
        // Both views are fed from the model's own container, in the same order and with the same
        // objects, so a difference can only come from the way of adding.
        for (const EventInstance &instance : model.getInstances())
            single->addInstance(instance);
        batch->addInstances(model.getInstances());
        ASSERT_EQ(single->getItems().size(), batch->getItems().size());
        // Without items the loop below would compare nothing and the test would pass.
        ASSERT_FALSE(single->getItems().empty());
        for (size_t i = 0; i < single->getItems().size(); ++i) {
            const Views::Item &a = *single->getItems()[i], &b = *batch->getItems()[i];
            // The two lists are compared by index, so comparing lanes means something only when
            // the positions agree.
            ASSERT_EQ(a.position, b.position);
            EXPECT_EQ(a.state.lane, b.state.lane) << i;
            EXPECT_EQ(single->laneCountAt(a.position), batch->laneCountAt(b.position)) << i;
        }
        EXPECT_EQ(single->maxLaneCounts(), batch->maxLaneCounts());
    }
}

namespace {

// A handler whose subclass state 128 takes a second click, the moves after it
// and its release, and leaves its state on the next press.
class ClickCountingHandler : public RecordingHandler
{
public:
    explicit ClickCountingHandler(std::vector<Gesture> &log) : RecordingHandler(log) {}
    // Returning true takes the press away from the base class; false leaves it to the normal press
    // handling. The state is tested before the count, so a press in the subclass state ends that
    // state whatever its count is.
    bool handlePress(QMouseEvent *, int clickCount) override
    {
        counts.push_back(clickCount);
        if (state() == SubclassStates) {
            setState(Idle);
            return true;
        }
        if (clickCount != 2)
            return false;
        setState(SubclassStates);
        return true;
    }
    bool handleMove(QMouseEvent *) override
    {
        ++moves;
        return true;
    }
    // Two releases have been sent when the test first reads this counter, and it expects one: the
    // first release came while the base class had the press, so it was not offered here.
    bool handleRelease(QMouseEvent *) override
    {
        ++releases;
        return true;
    }
    std::vector<int> counts;
    int moves = 0;
    int releases = 0;
};

} // namespace

TEST_F(ShownWeek, DoubleClickEchoAndSubclassStates)
{
    fill({});
    const QPoint p = pixel(1.5, 600.5);
    // The echo rule needs the press and its double click within 50 ms: a
    // loaded machine may need another try.
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto owned = std::make_unique<ClickCountingHandler>(log);
        ClickCountingHandler *handler = owned.get();
        view.setMouseHandler(std::move(owned));
        // Waits past the double-click interval, so the first press counts as 1 and not as the
        // follow-up of a press in an earlier try.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QElapsedTimer clock;
        clock.start();
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        // The limit of 45 leaves a margin below the 50 ms of the echo rule. A slower try proves
        // nothing either way, so it is dropped and not failed.
        if (clock.elapsed() >= 45)
            continue;
        // The echo was no press: the next press is the second click, which the subclass takes.
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        // A press, a double click and another press were sent, but only two were counted, because
        // the double click was taken as the echo.
        ASSERT_EQ(handler->counts, (std::vector<int>{1, 2}));
        EXPECT_EQ(handler->state(), MouseHandler::SubclassStates);
        // The move goes 30 pixels in both directions, past Qt's default drag distance of 10, yet
        // no drag feedback starts, since the handler takes the move.
        send(QEvent::MouseMove, p + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p + QPoint(30, 30), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(handler->moves, 1);
        EXPECT_EQ(handler->releases, 1);
        EXPECT_EQ(handler->state(), MouseHandler::SubclassStates) << "the subclass decides when its state ends";
        EXPECT_FALSE(handler->dragFeedback().isActive());
        // A double click later than the echo is a press, asked of the subclass first in its state.
        QTest::qWait(60);
        send(QEvent::MouseButtonDblClick, p + QPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(handler->counts.size(), 3u);
        EXPECT_EQ(handler->state(), MouseHandler::Idle);
        send(QEvent::MouseButtonRelease, p + QPoint(30, 30), Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(log.empty());
        return;
    }
    GTEST_SKIP() << "no press and double click within 45 ms in five tries";
}

TEST_F(ShownWeek, ZoomKeepsTheCentreAndFixedLanesScroll)
{
    Tarnix::PlanTransformController zoom;
    view.setZoomController(&zoom);
    view.setBaseCellHeight(2.0);
    view.updateZoomLimits();
    // A third of the way down leaves room on both sides; at an end of its range the bar would be
    // clamped and the centre could not hold.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 3);
    const auto logicalCentre = [&] {
        const QRect area = view.cellArea();
        return view.viewTransform()->inverse.map(QPointF(area.width(), area.height()) / 2);
    };
    // Each zoom step keeps the minute at the middle of the cell area there.
    for (const double level : {200.0, 150.0, 120.0}) {
        const QPointF before = logicalCentre();
        zoom.setZoom(level);
        ASSERT_EQ(zoom.zoom(), level);
        const QPointF after = logicalCentre();
        // The scroll bar moves in whole pixels, so the centre may be off by one pixel's worth of
        // minutes: at 4 pixels a minute that is 0.25.
        EXPECT_NEAR(after.y(), before.y(), 1.0 / view.viewTransform()->cellSize.height() + 1e-9) << level;
    }

    // Fixed lanes across a lane axis that does not scroll: the cells fill the
    // width and only as many lanes as fit are shown.
    zoom.setZoom(100);
    view.setCellMargins(4, 0, 4, 0);
    view.setLaneSpacing(2);
    // All three run between 09:45 and 10:00, so the day needs three lanes.
    fill({EventInstance(at(2026, 3, 3, 9), 3600, 1), EventInstance(at(2026, 3, 3, 9, 30), 3600, 2),
          EventInstance(at(2026, 3, 3, 9, 45), 3600, 3)});
    view.setLaneExtent(20);
    const double width = view.viewTransform()->cellSize.width();
    EXPECT_NEAR(width * 7, view.cellArea().width(), 1e-6);
    ASSERT_TRUE(view.viewTransform()->maxLanesEnabled);
    // n lanes need 20n + 2(n - 1) pixels beside margins of 8 in total. A width of 100 gives
    // floor(94 / 22) = 4: four lanes take 86 of the 92 free pixels, five would take 108.
    EXPECT_EQ(view.viewTransform()->maxLanes(), int(std::floor((width - 8 + 2) / (20 + 2))));

    // On a lane axis that scrolls, the content is the lanes' extent, the
    // cells share it, and no lane count limits what is shown.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.setLaneExtent(400);
    // Three lanes of 400 with two gaps of 2 and margins of 8 make 1212; each lane is counted with
    // a gap, so one gap is taken off again. The seven columns then get 1212 / 7, about 173 pixels
    // each.
    const double lanes = (400 + 2) * 3 + 8 - 2;
    const int header = view.viewTransform()->headerSize.width();
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), int(std::lround(lanes)) - view.viewport()->width() + header);
    EXPECT_NEAR(view.viewTransform()->cellSize.width(), lanes / 7, 1e-6);
    EXPECT_FALSE(view.viewTransform()->maxLanesEnabled);
}

// Where a press lands in a month cell: lanes, the gaps between them, and the
// margins along an item that runs over several days.
TEST(ScheduleGridView, LaneGapsAndMarginsDecideHits)
{
    MonthView view;
    view.setGridSize(QSize(7, 5));
    view.setDateMapper(std::make_unique<RunMapper>(QDate(2026, 2, 23), 35));
    view.setCellMargins(8, 6, 8, 6);
    view.setLaneSpacing(10);
    view.resize(900, 700);
    view.show();
    view.relayout();
    const std::vector<EventInstance> list = {
        EventInstance(at(2026, 2, 23, 9), 3600, 1),
        EventInstance(at(2026, 2, 23, 9, 30), 3600, 2),
        // Tuesday 10:00 to Thursday 10:00 of the second week.
        EventInstance(at(2026, 3, 3, 10), 2 * 86400, 3),
    };
    for (const EventInstance &i : list)
        view.addInstance(i);
    view.itemsChanged();

    const ViewTransform &t = *view.viewTransform();
    const double w = t.cellSize.width(), h = t.cellSize.height();
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 60);
    // Two stretched lanes in the first cell, one in the second week's.
    const double two = (h - 12 - 10) / 2, one = h - 12;
    struct Case
    {
        const char *what;
        int cellX, cellY;
        double x, y; // pixels inside the cell
        int event;   // 0: nothing
    };
    // The long item covers columns 1 to 3 of row 1. The margins between its cells belong to it, so
    // a point 4 pixels from a side hits it in the middle of its run, while the outer margins
    // before its start and after its end hit nothing.
    const Case cases[] = {
        {"first lane", 0, 0, w / 2, 6 + two / 2, 1},
        {"second lane", 0, 0, w / 2, 6 + two + 10 + two / 2, 2},
        {"gap between the lanes", 0, 0, w / 2, 6 + two + 5, 0},
        {"top margin, across the lanes", 0, 0, w / 2, 3, 0},
        {"bottom margin, across the lanes", 0, 0, w / 2, h - 3, 0},
        {"inside the long item", 2, 1, w / 2, 6 + one / 2, 3},
        {"end margin of a cell the item runs on from", 1, 1, w - 4, 6 + one / 2, 3},
        {"end margin of its last cell", 3, 1, w - 4, 6 + one / 2, 0},
        {"start margin of its first cell", 1, 1, 4, 6 + one / 2, 0},
        {"start margin of a cell it began before", 2, 1, 4, 6 + one / 2, 3},
        {"empty cell", 5, 2, w / 2, h / 2, 0},
    };
    for (const Case &c : cases) {
        const QPointF logical(c.cellX + c.x / w, c.cellY + c.y / h);
        const QPoint point = (t.transform.map(logical) + QPointF(t.contentOrigin())).toPoint();
        const Views::Item *item = view.selectionHandler().hitTest(point);
        // A miss counts as 0, so the event ids in this test have to start at 1.
        EXPECT_EQ(item ? int(item->state.eventId) : 0, c.event) << c.what;
    }
}
