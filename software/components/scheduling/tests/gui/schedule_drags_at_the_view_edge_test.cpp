// Moving an event that runs on past the shown days, by mouse, in the week and
// the month view: the event moves by what was dragged, and the preview stays
// on the days the event takes.

#include "schedule_view_fixture.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

using namespace Scheduling;
using namespace ScheduleViewTest;

namespace {

struct EdgeCase
{
    const char *name;
    bool month;
    EventInstance instance;
    QPointF from; // logical points of the drag
    QPointF to;
    QDateTime newStart;
    int toleranceSecs; // a pixel is a few minutes in the week view
    int kind = Views::FirstPart;
    bool previewStartShown = true;
};

void PrintTo(const EdgeCase &c, std::ostream *out)
{
    *out << c.name;
}

class DragAtTheViewEdge : public ::testing::TestWithParam<EdgeCase>
{
protected:
    void SetUp() override
    {
        const EdgeCase &c = GetParam();
        if (c.month) {
            auto month = std::make_unique<MonthView>();
            month->setGridSize(QSize(7, 1));
            month->setDateMapper(std::make_unique<RunMapper>(Monday, 35));
            month->dateMapperChanged();
            view = std::move(month);
        } else {
            auto week = std::make_unique<WeekView>();
            week->setDateMapper(std::make_unique<RunMapper>(Monday, 7));
            week->setBaseCellHeight(0.25);
            view = std::move(week);
        }
        auto handler = std::make_unique<RecordingHandler>(log);
        handler->setEditable(true);
        view->setMouseHandler(std::move(handler));
        view->resize(740, 520);
        view->show();
        view->relayout();
        instance = c.instance;
        view->addInstance(instance);
        view->itemsChanged();
        mouse = std::make_unique<ViewMouse>(*view);
    }

    QPoint pixel(const QPointF &p) const { return mouse->pixel(p.x(), p.y()); }

    std::unique_ptr<AbstractView> view;
    std::unique_ptr<ViewMouse> mouse;
    std::vector<Gesture> log;
    EventInstance instance;
};

} // namespace

TEST_P(DragAtTheViewEdge, TheEventMovesByTheDragAndThePreviewKeepsToItsDays)
{
    const EdgeCase &c = GetParam();
    ASSERT_EQ(view->getItems().size(), 1u);
    const Views::Item &item = *view->getItems().front();
    EXPECT_EQ(item.state.partKind, c.kind);

    // Held half way: the preview starts at the moved start and covers no day
    // before it.
    const QPoint from = pixel(c.from), to = pixel(c.to);
    mouse->send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        mouse->send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
    const DragFeedback &feedback = view->mouseHandler().dragFeedback();
    ASSERT_TRUE(feedback.isActive());
    const QPoint moved = feedback.startPoint();
    // A month cell is a whole day.
    const QDateTime previewStart = c.month ? QDateTime(c.newStart.date(), QTime(0, 0), Qt::UTC) : c.newStart;
    if (c.previewStartShown) {
        EXPECT_LE(std::abs(view->dateTimeAt(moved).secsTo(previewStart)), c.toleranceSecs) << c.name;
    }
    const bool vertical = !c.month;
    for (const QRect &r : feedback.getRects()) {
        if (r.isEmpty())
            continue;
        const int day = vertical ? r.x() : r.y();
        EXPECT_GE(day, vertical ? moved.x() : moved.y()) << c.name;
    }
    keepPicture(grab(*view), c.month ? "month_drag_past_the_edge.png" : "week_drag_past_the_edge.png");
    mouse->send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, "moved");
    EXPECT_LE(std::abs(log[0].second.secsTo(c.newStart)), c.toleranceSecs)
        << c.name << ": " << log[0].second.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(feedback.isActive());
}

// The week of Monday 2 March, and 35 days from it (to Sunday 5 April).
INSTANTIATE_TEST_SUITE_P(
    ShownDays, DragAtTheViewEdge,
    ::testing::Values(
        // Sunday 22:00 for four hours, pulled down an hour.
        EdgeCase{"week, Sunday night", false, EventInstance(at(2026, 3, 8, 22), 4 * 3600, 1), {6.5, 1330},
                 {6.5, 1390}, at(2026, 3, 8, 23), 240},
        // The same night taken to Saturday.
        EdgeCase{"week, to Saturday", false, EventInstance(at(2026, 3, 8, 22), 4 * 3600, 1), {6.5, 1330},
                 {5.5, 1330}, at(2026, 3, 7, 22), 240},
        // The Monday morning of the night before the week, pulled up half an hour.
        EdgeCase{"week, the night before", false, EventInstance(at(2026, 3, 1, 22), 4 * 3600, 3), {0.5, 60},
                 {0.5, 30}, at(2026, 3, 1, 21, 30), 240, Views::LastPart, false},
        // Saturday 4 April 09:00 for three days, one cell on.
        EdgeCase{"month, last weekend", true, EventInstance(at(2026, 4, 4, 9), 3 * 86400, 2), {5.5, 4.5},
                 {6.5, 4.5}, at(2026, 4, 5, 9), 0},
        // The same taken back a week.
        EdgeCase{"month, a week back", true, EventInstance(at(2026, 4, 4, 9), 3 * 86400, 2), {5.5, 4.5},
                 {5.5, 3.5}, at(2026, 3, 28, 9), 0}),
    [](const ::testing::TestParamInfo<EdgeCase> &info) {
        std::string name;
        for (const char *p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });
