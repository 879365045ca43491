// The clock strip of the running program worked by mouse and keyboard as a
// person sets up a night to watch: Play in the tab bar, a click on the
// strip's date, the calendar paged to the month and a day clicked, the time
// typed, Commit; then the clock runs over midnight into a new month, a new
// year or a leap day, and the strip, the engine's spaces and the plan all
// turn to the next day's entry on the same second.

#include "scheduled_days_fixture.h"

#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/widgets/util/helper/helper_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace scheduled_days {

class ClockStripOverYearEnds : public ScheduledDays
{
protected:
    void SetUp() override
    {
        ScheduledDays::SetUp();
        LumekGui *gui = engine()->gui();
        gui->resize(1500, 950);
        gui->show();
        QApplication::setActiveWindow(gui);
        QCoreApplication::processEvents();
    }
    // The hall's usual week, and three one-off hours at 75 % that begin as
    // a month, a year and a leap day begin.
    void build() override
    {
        ScheduledDays::build();
        firstHour = addScene(hall, hallDimmer, 75, QPointF(700, 400));
        Scheduling::Recurrence once;
        for (const QDate &day : {QDate(2026, 5, 1), QDate(2027, 1, 1), QDate(2028, 2, 29)})
            schedule(firstHour, day, {QTime(0, 0), {}, 3600, once, {}});
        engine()->undoManager()->projectStack()->clear();
    }

    QToolBar *tabBar() const
    {
        return engine()->gui()->contextWidget()->selectionContext()->tabWidget()->toolBar();
    }
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << widget->metaObject()->className();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    void clickAction(int kind) { click(simulation().widgetForAction(kind, tabBar())); }

    // The editor opened from the strip, the time typed where the keyboard
    // already is, the calendar paged to the month and the day clicked,
    // Commit clicked.
    void setByHand(const QDate &day, const QString &typedTime)
    {
        SimulatedAbsoluteTimeWidget *strip = clockWidget();
        SimulatedDateTimeEdit *editor = strip->editor();
        click(strip->dateTimeButton());
        ASSERT_TRUE(within([&] { return editor->isVisible(); }));
        QTimeEdit *time = editor->timeEdit();
        ASSERT_EQ(QApplication::focusWidget(), time) << "the editor opens with the keyboard in its time";
        QTest::keyClicks(time, typedTime);

        Scheduling::CalendarWidget *calendar = editor->calendar();
        Scheduling::CalendarNavigationBar *bar = calendar->navigationBar();
        const auto shownMonth = [&] {
            const QDate inside = calendar->page().layout().dateAt(QPoint(0, 2));
            return inside.year() * 12 + inside.month();
        };
        const int wanted = day.year() * 12 + day.month();
        for (int pages = 0; shownMonth() != wanted && pages < 60; ++pages)
            click(bar->widgetForAction(shownMonth() < wanted ? bar->nextAction() : bar->previousAction()));
        ASSERT_EQ(shownMonth(), wanted);
        const Scheduling::ViewTransform &transform = calendar->page().viewTransform();
        const QPoint cell = calendar->page().layout().cellOf(day);
        const QRectF r = transform.transform.mapRect(QRectF(cell, QSizeF(1, 1))).translated(transform.contentOrigin());
        QTest::mouseClick(calendar->pageView(), Qt::LeftButton, {}, r.center().toPoint());
        ASSERT_EQ(calendar->selection().selectedDate(), day);
        shotOf(editor->window(), "editor");
        click(editor->commitButton());
        EXPECT_FALSE(editor->isVisible());
    }

    void expectShown(const QDateTime &at, const std::string &step)
    {
        // The typed time keeps the milliseconds that the editor was opened
        // with; the strip shows whole seconds.
        const QDateTime now = clock()->dateTime();
        EXPECT_EQ(now.addMSecs(-now.time().msec()), at) << step;
        EXPECT_EQ(clockWidget()->dateTimeButton()->text(), at.toString(clockWidget()->displayFormat())) << step;
    }
    void shotOf(QWidget *widget, const char *name)
    {
        EXPECT_TRUE(widget->grab().save(QDir::tempPath() + QStringLiteral("/clock_strip_%1.png").arg(name)));
    }

    ObjectId firstHour = Archive::INVALID_OBJECT;
};

TEST_F(ClockStripOverYearEnds, TheNextDaysEntryPlaysOnTheSecondTheStripTurnsToIt)
{
    clickAction(SimulatorActions::Play);
    ASSERT_EQ(simulation().stateMachine().state(), SimulatorState::Playing);
    ASSERT_TRUE(clockWidget()->isVisible()) << "the strip shows while the project is simulated";

    const struct
    {
        const char *step;
        QDate lastDay;
        QDateTime next;
    } nights[] = {
        {"into May", QDate(2026, 4, 30), QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC)},
        {"into the new year", QDate(2026, 12, 31), QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC)},
        {"onto the leap day", QDate(2028, 2, 28), QDateTime(QDate(2028, 2, 29), QTime(0, 0), Qt::UTC)},
    };
    // 50 % as the plan draws it; taken from the first night instead, it could
    // be a frame the plan drew before the engine's feedback reached it.
    const QColor night50(186, 186, 186);
    QColor hour75;
    for (const auto &n : nights) {
        setByHand(n.lastDay, QStringLiteral("235958"));
        const QDateTime typed(n.lastDay, QTime(23, 59, 58), Qt::UTC);
        expectShown(typed, n.step);
        pass(1000);
        expectShown(typed.addSecs(1), n.step);
        expectPlaying(hallOnly(night, 50), std::string(n.step) + ", the last second of the day");
        // The plan is drawn on its own timer, after the engine's feedback.
        EXPECT_TRUE(within([&] { return drawnIn(hall) == night50; }))
            << n.step << ": the plan before midnight shows " << ShellTest::text(drawnIn(hall));

        pass(1000);
        expectShown(n.next, n.step);
        expectPlaying(hallOnly(firstHour, 75), std::string(n.step) + ", the first second of the day");
        EXPECT_TRUE(within([&] { return drawnIn(hall) != night50; })) << n.step << ": the plan after midnight";
        if (hour75.isValid())
            within([&] { return drawnIn(hall) == hour75; });
        const QColor after = drawnIn(hall);
        if (!hour75.isValid())
            hour75 = after;
        EXPECT_EQ(after, hour75) << n.step << ": the plan after midnight";
        EXPECT_GT(hour75.lightness(), night50.lightness()) << n.step;
    }
    shotOf(engine()->gui(), "leap_day");

    // Paused the strip stands, and Stop leaves the simulation.
    clickAction(SimulatorActions::Pause);
    pass(5000);
    expectShown(QDateTime(QDate(2028, 2, 29), QTime(0, 0), Qt::UTC), "paused");
    clickAction(SimulatorActions::Stop);
    EXPECT_EQ(simulation().stateMachine().state(), SimulatorState::Stopped);
    EXPECT_FALSE(clockWidget()->isVisible()) << "the strip goes with the simulation";
}

// The player's buttons in each kind of simulation, worked from the
// keyboard: Shift+Space plays and pauses the project, the strip comes and
// goes with it, a static scene open in the scene editor offers Restart alone
// on the same key, the project plays on where it stood when the editor
// closes, and starting the tags wizard stops the simulation.
TEST_F(ClockStripOverYearEnds, ShiftSpaceAndTheButtonsOfEachSimulation)
{
    const auto shown = [&] {
        static const char *const names[] = {"Play", "Pause", "Restart", "Backward", "Forward", "Stop"};
        QStringList out;
        for (int kind = 0; kind < SimulatorActions::Count; ++kind)
            if (action(kind)->isVisible())
                out << QString::fromLatin1(names[kind]) + (action(kind)->isEnabled() ? "+" : "-");
        return out;
    };
    const auto shiftSpace = [&] {
        QTest::keyClick(engine()->gui(), Qt::Key_Space, Qt::ShiftModifier);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(shown(), QStringList({"Play+", "Forward-", "Stop-"}));
    EXPECT_FALSE(clockWidget()->isVisible());

    shiftSpace();
    ASSERT_EQ(simulation().stateMachine().state(), SimulatorState::Playing);
    setByHand(QDate(2026, 3, 23), QStringLiteral("183000"));
    EXPECT_EQ(simulation().stateMachine().state(), SimulatorState::Playing);
    EXPECT_EQ(shown(), QStringList({"Pause+", "Forward+", "Stop+"}));
    EXPECT_TRUE(clockWidget()->isVisible());
    expectPlaying(hallOnly(evening, 100), "Shift+Space");
    shiftSpace();
    EXPECT_EQ(simulation().stateMachine().state(), SimulatorState::Paused);
    EXPECT_EQ(shown(), QStringList({"Play+", "Forward+", "Stop+"}));
    EXPECT_TRUE(clockWidget()->isVisible()) << "the strip stays while paused";
    shiftSpace();
    ASSERT_EQ(simulation().stateMachine().state(), SimulatorState::Playing);

    SceneEditor *editor = engine()->sceneEditor();
    editor->editScene(night);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->currentScene(), night);
    EXPECT_EQ(shown(), QStringList({"Restart+"}));
    EXPECT_FALSE(clockWidget()->isVisible()) << "no project simulation in the scene editor";
    QSignalSpy restarts(action(SimulatorActions::Restart), &QAction::triggered);
    shiftSpace();
    EXPECT_EQ(restarts.count(), 1) << "Shift+Space restarts the open scene";
    shotOf(engine()->gui(), "static_scene");
    ShellTest::discardOpenScene(engine());
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_EQ(simulation().stateMachine().state(), SimulatorState::Playing) << "the project plays on";
    EXPECT_EQ(shown(), QStringList({"Pause+", "Forward+", "Stop+"}));
    EXPECT_TRUE(clockWidget()->isVisible());
    EXPECT_EQ(clock()->dateTime().date(), QDate(2026, 3, 23));
    expectPlaying(hallOnly(evening, 100), "back from the scene editor");

    {
        // The wizard itself is not this test's: it is left at once.
        QTimer cancel;
        cancel.setInterval(10);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            for (auto *wizard : engine()->gui()->findChildren<HelperWidget *>())
                if (wizard->isVisible())
                    wizard->reject();
        });
        cancel.start();
        engine()->helperLaunchActions()->action(HelperLaunchActions::ConfigureTags)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(simulation().stateMachine().state(), SimulatorState::Stopped) << "the tags wizard stops the simulation";
    EXPECT_EQ(shown(), QStringList({"Play+", "Forward-", "Stop-"}));
    EXPECT_FALSE(clockWidget()->isVisible());
}

} // namespace scheduled_days
