// The opening-times week view: ranges dragged or double-clicked in the
// fixed week of year 1 become weekly periods, in any time zone and with
// either first day of the week; its actions, zoom keys and the commands its
// mouse gestures push over a real opening-times tag set.
#include "engine_edit_steps.h"
#include "schedule_views_support.h"
#include "shell_test_support.h"

#include "orbisk/helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "orbisk/models/opening_times_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"

#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/tag_set.h"

#include "tarnix_widgets/plan_transform_controller.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Sets the TZ variable for the life of the object and puts the former value back in the
// destructor. Each change is followed by tzset(), because the C library keeps its own copy of the
// zone rules and need not notice a changed variable by itself.
struct ZoneScope
{
    // The old value is read in the initialiser list, so it is taken before the body overwrites the
    // variable.
    explicit ZoneScope(const char *zone) : old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        // A variable that was unset and one that was set to nothing both read as empty, so both
        // end up unset.
        if (old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
    QByteArray old;
};

// Flattens a period so that one EXPECT_EQ compares all four parts. Days count from Sunday as 0 to
// Saturday as 6, unlike QDate::dayOfWeek(), where Sunday is 7.
std::tuple<int, QTime, int, QTime> asTuple(const OpenPeriod &range)
{
    return {range.openDay, range.openTime, range.closeDay, range.closeTime};
}

TEST(OpeningTimesWeek, RangesInTheFixedWeekBecomeWeeklyPeriods)
{
    // The cases rest on this: with a Monday on the 1st, day n of that January is weekday n, so the
    // 5th is a Friday and the 7th a Sunday.
    ASSERT_EQ(QDate(1, 1, 1).dayOfWeek(), 1) << "1 January of year 1 is a Monday";
    for (const char *zone : {"Europe/London", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        struct Case
        {
            QDateTime start, end;
            std::tuple<int, QTime, int, QTime> expected;
        };
        // Built inside the zone's scope, since these are local times; the expected clock times are
        // the same in both zones.
        const Case cases[] = {
            // Friday 22:00 to Saturday 02:00, across midnight.
            {QDateTime(QDate(1, 1, 5), QTime(22, 0)), QDateTime(QDate(1, 1, 6), QTime(2, 0)),
             {5, QTime(22, 0), 6, QTime(2, 0)}},
            // Exactly one day from Wednesday 08:00.
            {QDateTime(QDate(1, 1, 3), QTime(8, 0)), QDateTime(QDate(1, 1, 4), QTime(8, 0)),
             {3, QTime(8, 0), 4, QTime(8, 0)}},
            // Sunday 23:30 for an hour ends on Monday.
            {QDateTime(QDate(1, 1, 7), QTime(23, 30)), QDateTime(QDate(1, 1, 8), QTime(0, 30)),
             {0, QTime(23, 30), 1, QTime(0, 30)}},
        };
        for (const Case &c : cases) {
            // The length goes in as seconds, not as an end: Friday 22:00 to Saturday 02:00 is
            // 14400, the full day 86400.
            const OpenPeriod range = OpeningTimesMouseHandler::rangeOf(c.start, c.start.secsTo(c.end));
            EXPECT_EQ(asTuple(range), c.expected) << c.start.toString().toStdString();
        }
        const QDateTime sunday(QDate(1, 1, 7), QTime(23, 30));
        // The Sunday hour again with its length written out, so that this result does not lean on
        // secsTo().
        EXPECT_EQ(asTuple(OpeningTimesMouseHandler::rangeOf(sunday, 3600)),
                  std::make_tuple(0, QTime(23, 30), 1, QTime(0, 30)));
    }
}

TEST(OpeningTimesWeek, TheMapperFoldsEveryDateOntoItsWeekday)
{
    // A default-constructed QLocale is the current default. It is kept because setDefault() acts
    // on the whole process and would otherwise leak into later tests.
    const QLocale old;
    struct Case
    {
        QLocale locale;
        QDate first;
    };
    // British weeks start on Monday 1 January, American ones on Sunday 7 January, whose week then
    // runs to the 13th.
    for (const Case &c : {Case{QLocale(QLocale::English, QLocale::UnitedKingdom), QDate(1, 1, 1)},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), QDate(1, 1, 7)}}) {
        QLocale::setDefault(c.locale);
        // Made anew in each pass, after the default locale is set, so that its first day can
        // follow that locale.
        DateAgnosticWeekDateMapper mapper;
        EXPECT_EQ(mapper.firstDate(), c.first);
        EXPECT_EQ(mapper.lastDate(), c.first.addDays(6));
        EXPECT_EQ(*mapper.indexOf(c.first), 0);
        // Both dates are Thursdays: index 3 when the week starts on Monday, 4 when it starts on
        // Sunday. In the Sunday case 4 January lies before the mapper's first date and still gets
        // an index.
        EXPECT_EQ(*mapper.indexOf(QDate(2026, 12, 31)), *mapper.indexOf(QDate(1, 1, 4))) << "a Thursday of any year";
        EXPECT_EQ(mapper.nextDate(mapper.lastDate()), mapper.firstDate()) << "the week wraps";
        EXPECT_TRUE(mapper.contains(QDate(1999, 5, 5)));
    }
    QLocale::setDefault(old);
}

class OpeningTimesView : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override { ASSERT_TRUE(app.newProject()); }
    void TearDown() override { ShellTest::closeProjectUnsaved(); }
};

// The view narrows the widget's zoom range of 0 to 400 % to what fits its
// size, never beyond it: a tall view alone would allow far more than 400 %.
TEST_F(OpeningTimesView, ZoomStaysInsideTheWidgetsRangeAtEverySize)
{
    OpeningTimesTagsWidget widget(engine());
    Tarnix::PlanTransformController *zoom = widget.zoom();
    for (const QSize size : {QSize(500, 300), QSize(900, 600), QSize(900, 1400)}) {
        SCOPED_TRACE(size.height());
        widget.resize(size);
        widget.show();
        QTRY_VERIFY_WITH_TIMEOUT(widget.view()->isVisible(), 5000);
        QCoreApplication::processEvents();
        EXPECT_GE(zoom->minimumZoom(), 0.0);
        EXPECT_LE(zoom->maximumZoom(), 400.0);
        EXPECT_LE(zoom->minimumZoom(), zoom->maximumZoom());
        ASSERT_TRUE(zoom->zoomInAction()->isEnabled()) << "the smallest zoom can grow";
        // The cap of 100 steps ends the loop even if the action never turns itself off; the check
        // after it then fails instead of the test hanging.
        for (int step = 0; step < 100 && zoom->zoomInAction()->isEnabled(); ++step)
            zoom->zoomInAction()->trigger();
        EXPECT_FALSE(zoom->zoomInAction()->isEnabled());
        EXPECT_LE(zoom->zoom(), 400.0);
        // The last step has to land exactly on the limit, neither short of it nor past it.
        EXPECT_EQ(zoom->zoom(), zoom->maximumZoom());
        for (int step = 0; step < 100 && zoom->zoomOutAction()->isEnabled(); ++step)
            zoom->zoomOutAction()->trigger();
        EXPECT_GE(zoom->zoom(), 0.0);
        EXPECT_EQ(zoom->zoom(), zoom->minimumZoom());
        // Hidden again so that the wait for visibility means something at the next size.
        widget.hide();
    }
}

// The actions and keys of the widget, and a moved block as one command.
TEST_F(OpeningTimesView, ActionsKeysAndAMove)
{
    Archive::ObjectId set;
    {
        Archive::EditTransaction edit(0);
        set = createTagSet(TagSet::OpeningTimes, nullptr);
        edit.commit();
    }
    QCoreApplication::processEvents();
    OpeningTimesTagsWidget widget(engine());
    widget.resize(900, 600);
    widget.show();
    widget.assignTagSet(set);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.header()->text(), "Configure your default opening times here:");
    EXPECT_EQ(widget.action(0)->text(), "Add");
    EXPECT_FALSE(widget.action(1)->isEnabled());
    EXPECT_FALSE(widget.action(2)->isEnabled());
    widget.grab().save(ShellTest::shotPath("opening_times_week.png"));
    // The preset's periods, Monday to Friday 09:00-17:00, are drawn as
    // blocks: their middle differs from the empty evening of the same day
    // and from the closed Saturday.
    {
        const QImage shown = widget.view()->viewport()->grab().toImage();
        const ScheduleViewTest::ViewMouse at(*widget.view());
        // Column 0.5 is the middle of the first day and 13:00 the middle of a 09:00-17:00 block.
        // Colours are compared with each other, not with constants, so the palette does not
        // matter.
        const auto colourAt = [&](double column, int minute) { return shown.pixelColor(at.pixel(column, minute)); };
        const QColor monday = colourAt(0.5, 13 * 60), empty = colourAt(0.5, 20 * 60);
        EXPECT_NE(monday, empty) << "Monday's block is drawn";
        EXPECT_EQ(colourAt(4.5, 13 * 60), monday) << "so is Friday's";
        EXPECT_EQ(colourAt(5.5, 13 * 60), empty) << "Saturday is closed";
    }
    const double zoomed = widget.zoom()->zoom();
    EXPECT_EQ(widget.view()->dateMapper().dayCount(), 7);

    QSignalSpy added(&widget, &OpeningTimesTagsWidget::addPeriod);
    widget.action(0)->trigger();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(asTuple(added.takeFirst().at(0).value<OpenPeriod>()), std::make_tuple(1, QTime(9, 0), 1, QTime(17, 0)));

    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(widget.zoom()->zoom(), zoomed) << "Ctrl+= zooms in";

    // The preset's Monday period moved to Tuesday 10:00 keeps its length.
    const auto &items = engine()->openingTimesModel()->items();
    ASSERT_FALSE(items.empty());
    // A copy, so the pointer handed to the handler stays good whatever the commands do to the
    // model's list.
    const Scheduling::EventInstance monday = items.front();
    QUndoStack *stack = engine()->undoManager()->projectStack();
    const int before = stack->count();
    widget.handler()->instanceMoved(&monday, QDateTime(QDate(1, 1, 2), QTime(10, 0)));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->undoText(), "Shift open period");
    // The copy still carries the times from before the move; the new end is given as a date in the
    // fixed week, Tuesday 19:00.
    widget.handler()->instanceEndChanged(&monday, QDateTime(QDate(1, 1, 2), QTime(19, 0)));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack->undoText(), "Set open period end");
}

} // namespace
