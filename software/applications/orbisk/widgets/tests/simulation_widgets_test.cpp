// The simulation clock strip and its editor, the month calendar's look, the
// station preview window and the tag list, on the offscreen platform with
// the run's one application; pictures of each for the eye.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/appengine/simulation/station_project_data.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/project/installed_folders.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/tests/real_x_drag.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/schedule/lumek_calendar_widget_renderer.h"
#include "orbisk/widgets/simulation/simulated_absolute_time_widget.h"
#include "orbisk/widgets/simulation/simulated_date_time_edit.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"
#include "orbisk/widgets/simulation/tag_simulation_widget.h"
#include "orbisk/widgets/tags_view.h"
#include "orbisk/widgets/tests/widget_shots.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/shell/tests/station_theme_support.h"

#include "touch_engine/appengine/app_engine.h"
#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/theme_library.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "scheduling/gui/calendar_widget.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/popover_widget_action.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QResource>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// mkpath also succeeds when the folder is already there, so this can be called for every picture.
QString shotFolder()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("orbisk_simulation"));
    QDir().mkpath(folder);
    return folder;
}

// Pending layout and paint events are handled before the grab. A picture that can't be saved in
// the temporary folder fails the test, and the widget is then passed to keepWidgetShot under the
// same name.
void shot(QWidget &widget, const QString &name)
{
    QApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(shotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.data();
    keepWidgetShot(widget, name.toUtf8().constData());
}

// A clock whose real time the test moves by hand.
struct ManualClock
{
    // The clock's time source captures this object's address, so a ManualClock must stay where it
    // was made and not be copied. The counter is declared before the clock, which means it is
    // initialised first and destroyed last. While nothing changes it, simulated time stands still
    // and the tests can compare to the exact second.
    ManualClock()
    {
        clock.setMonotonicClock([this] { return ns; });
        clock.setDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    }
    int64_t ns = 0;
    SimulatedAbsoluteTime clock;
};

} // namespace

TEST(SimulatedClockStrip, RateStepsLabelAndTexts)
{
    ManualClock manual;
    SimulatedAbsoluteTime &clock = manual.clock;
    SimulatedAbsoluteTimeWidget strip(&clock);
    EXPECT_EQ(strip.rateLabel()->text(), QStringLiteral("Rate: 1") + QChar(0x00D7));

    // Each row sets a rate, triggers one action and names the rate expected. A rate between two
    // steps goes to the nearest step in the chosen direction: 45 goes up to 60 and down to 30, and
    // 3599 goes down to 1800. At the ends, 1 and 3600, a further step changes nothing.
    enum Step { Up, Down, Reset };
    const struct
    {
        unsigned from;
        Step step;
        unsigned to;
    } steps[] = {{1, Up, 10},     {10, Up, 30},    {1800, Up, 3600}, {3600, Up, 3600}, {1, Down, 1},
                 {10, Down, 1},   {60, Down, 30},  {3600, Down, 1800}, {45, Down, 30}, {45, Up, 60},
                 {3599, Up, 3600}, {3599, Down, 1800}, {900, Reset, 1}, {1, Reset, 1}};
    for (const auto &row : steps) {
        // The rate is set afresh for each row, so the rows don't depend on one another or on their
        // order.
        clock.setRate(row.from);
        QAction *action = row.step == Up ? strip.increaseAction()
                                         : row.step == Down ? strip.decreaseAction() : strip.resetAction();
        action->trigger();
        EXPECT_EQ(clock.rate(), row.to) << row.from << " step " << row.step;
        EXPECT_TRUE(action->isEnabled()) << "the buttons stay enabled at the ends";
    }
    clock.setRate(60);
    EXPECT_EQ(strip.rateLabel()->text(), QStringLiteral("Rate: 60") + QChar(0x00D7));
    clock.setRate(3600);
    // The least width is measured in the label's own font with four zeros as the number. That way
    // the neighbouring buttons need not shift when the rate grows from one digit to four.
    const QFontMetrics metrics(strip.rateLabel()->font());
    EXPECT_LE(metrics.horizontalAdvance(strip.rateLabel()->text()), strip.rateLabel()->minimumWidth())
        << "four digits fit the label's least width";
    EXPECT_EQ(strip.rateLabel()->minimumWidth(),
              metrics.horizontalAdvance(QStringLiteral("Rate: 0000") + QChar(0x00D7)));

    // The texts must match in full, while the tool tip need only contain the description, which
    // leaves room for other text in it.
    const struct
    {
        QAction *action;
        const char *text;
        const char *description;
    } texts[] = {{strip.increaseAction(), "Increase rate", "Increase the simulation rate"},
                 {strip.decreaseAction(), "Decrease rate", "Decrease the simulation rate"},
                 {strip.resetAction(), "Reset rate", "Reset the simulation rate"}};
    for (const auto &row : texts) {
        EXPECT_EQ(row.action->text(), row.text);
        EXPECT_TRUE(row.action->toolTip().contains(row.description)) << row.text;
    }
    EXPECT_EQ(strip.decreaseButton()->iconSize(), QSize(18, 18));
    EXPECT_EQ(strip.increaseButton()->iconSize(), QSize(18, 18));
    EXPECT_FALSE(strip.increaseAction()->icon().isNull());
    EXPECT_FALSE(strip.decreaseAction()->icon().isNull());
}

TEST(SimulatedClockStrip, ButtonFollowsTheClockAndTheLocaleAtTheNextTick)
{
    ManualClock manual;
    SimulatedAbsoluteTime &clock = manual.clock;
    SimulatedAbsoluteTimeWidget strip(&clock);
    const QLocale system = QLocale::system();
    // The clock's fields belong to no zone: the long time format shows
    // without its zone field.
    const QString format = system.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                           system.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    EXPECT_EQ(strip.displayFormat(), format);
    ASSERT_NE(strip.dateTimeButton(), nullptr);
    // No tick has passed yet, so the strip must have filled in the text when it was constructed.
    EXPECT_EQ(strip.popoverAction()->text(), clock.dateTime().toString(format));

    // The layout order: date-time button, gap, label, down, up, gap, reset.
    QLayout *row = strip.layout();
    // Items 1 and 5 are the two gaps; they hold no widget to compare, and the count of seven
    // accounts for them.
    ASSERT_EQ(row->count(), 7);
    EXPECT_EQ(row->itemAt(0)->widget(), strip.dateTimeButton());
    EXPECT_EQ(row->itemAt(2)->widget(), strip.rateLabel());
    EXPECT_EQ(row->itemAt(3)->widget(), strip.decreaseButton());
    EXPECT_EQ(row->itemAt(4)->widget(), strip.increaseButton());
    EXPECT_EQ(row->itemAt(6)->widget(), strip.resetButton());

    // Setting the clock must reach the button's text directly, as no event loop runs between this
    // call and the check. The expected value is built as UTC to match the clock's own date and
    // time.
    clock.setDateTime(QDate(2027, 1, 2), QTime(23, 59, 1));
    EXPECT_EQ(strip.popoverAction()->text(), QDateTime(QDate(2027, 1, 2), QTime(23, 59, 1), Qt::UTC).toString(format));
    EXPECT_FALSE(strip.popoverAction()->text().contains(QStringLiteral("UTC")));
    // A locale event rebuilds the format; the text waits for the next tick.
    const QString before = strip.popoverAction()->text();
    // sendEvent delivers the event before it returns, so the check that follows sees the widget
    // after it has dealt with the change. The system locale itself is unchanged, which is why the
    // rebuilt format equals the old one.
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&strip, &change);
    EXPECT_EQ(strip.popoverAction()->text(), before);
    EXPECT_EQ(strip.displayFormat(), format);
}

TEST(SimulatedClockEditor, ShowFillsCommitSetsAndAnAbandonedEditLeavesNothing)
{
    ManualClock manual;
    SimulatedAbsoluteTime &clock = manual.clock;
    QMainWindow window;
    auto *strip = new SimulatedAbsoluteTimeWidget(&clock);
    // The main window takes ownership of the strip here, so the strip is not deleted by hand.
    window.setCentralWidget(strip);
    window.resize(700, 560);
    window.show();
    QApplication::processEvents();
    SimulatedDateTimeEdit *editor = strip->editor();
    EXPECT_EQ(editor->titleLabel()->text(), "Set the date and time to simulate");
    EXPECT_EQ(editor->commitAction()->text(), "Commit");
    EXPECT_TRUE(editor->commitAction()->toolTip().contains("Set the simulated date and time"));
    EXPECT_EQ(editor->resetButton()->defaultAction(), clock.resetAction());
    EXPECT_EQ(editor->timeEdit()->displayFormat(),
              QLocale::system().timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed());
    EXPECT_EQ(editor->calendar()->page().cellSize(), calendarCellSize());

    // The spy is attached after the clock got its start time, so it counts changes made from here
    // on and begins at zero.
    QSignalSpy changes(&clock, &SimulatedAbsoluteTime::timeChanged);
    // Opens the editor as a user would, by a click on the date-time button, and returns whether it
    // became visible, so that each use can be asserted.
    auto open = [&] {
        QTest::mouseClick(strip->dateTimeButton(), Qt::LeftButton);
        QApplication::processEvents();
        return editor->isVisible();
    };
    ASSERT_TRUE(open());
    EXPECT_EQ(editor->calendar()->selection().selectedDate(), QDate(2026, 3, 14));
    EXPECT_EQ(editor->timeEdit()->time(), QTime(9, 26, 53));
    shot(window, QStringLiteral("clock_editor_open"));

    // Changed, then closed without Commit: nothing reaches the clock.
    editor->calendar()->selection().setSelectedDate(QDate(2026, 3, 20));
    editor->timeEdit()->setTime(QTime(18, 0, 0));
    // Closes the popover from outside, without going through the Commit or the reset action. The
    // two edits above must be lost with it.
    PopoverWidget::closePopovers(nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(clock.dateTime(), QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC));
    ASSERT_TRUE(open());
    EXPECT_EQ(editor->calendar()->selection().selectedDate(), QDate(2026, 3, 14)) << "filled from the clock again";
    EXPECT_EQ(editor->timeEdit()->time(), QTime(9, 26, 53));

    // Commit of the same value: no change signal; the popover closes.
    editor->commitAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(editor->isVisible());

    ASSERT_TRUE(open());
    editor->calendar()->selection().setSelectedDate(QDate(2026, 12, 24));
    editor->timeEdit()->setTime(QTime(17, 30, 5));
    QTest::mouseClick(editor->commitButton(), Qt::LeftButton);
    QApplication::processEvents();
    // This stops the test if the count is wrong, since the next statement reads the first recorded
    // signal and would run off an empty list.
    ASSERT_EQ(changes.count(), 1);
    // The signal's first argument carries the new date and time, so listeners can use it without
    // asking the clock.
    const QDateTime committed = changes.at(0).at(0).toDateTime();
    EXPECT_EQ(committed, QDateTime(QDate(2026, 12, 24), QTime(17, 30, 5), Qt::UTC));
    EXPECT_EQ(committed.timeSpec(), Qt::UTC);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(strip->popoverAction()->text(), committed.toString(strip->displayFormat()));

    // The reset button returns to the present and closes the popover.
    ASSERT_TRUE(open());
    QTest::mouseClick(editor->resetButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    // The clock shows local wall time but labels it UTC, so the expected value is put together the
    // same way; a real UTC time would be off by the local offset. Five seconds are allowed for the
    // time between the click and this check.
    EXPECT_LE(qAbs(clock.dateTime().secsTo(QDateTime(QDate::currentDate(), QTime::currentTime(), Qt::UTC))), 5);
    shot(window, QStringLiteral("clock_strip"));
}

TEST(LumekCalendarRenderer, CellSizeAndSelectedDayInHighlight)
{
    const QFontMetricsF metrics(QGuiApplication::font());
    // The cell is square. Its side is the larger of the width of "25" and the text height, plus a
    // scaled margin of 8 on both sides. With a height of 17 as the larger one and a scaled margin
    // of 8, that gives 17 + 16 = 33.
    const double side = std::max(metrics.horizontalAdvance(QStringLiteral("25")), metrics.height()) + 2 * dpiScaled(8);
    EXPECT_EQ(LumekCalendarWidgetRenderer::cellSize(), QSizeF(side, side));
    EXPECT_EQ(calendarCellSize(), QSizeF(side, side).toSize());

    // The selected day's cell is filled with the highlight colour, a day of
    // the shown month beside it is not; neighbouring months' days are faint.
    Scheduling::CalendarWidget calendar;
    calendar.setRenderer(std::make_unique<LumekCalendarWidgetRenderer>());
    calendar.setCellSize(calendarCellSize());
    calendar.setMargins(QMargins(10, 10, 10, 10));
    calendar.resize(calendar.sizeHint().expandedTo(QSize(360, 320)));
    calendar.show();
    // A fixed date in the middle of a month keeps the test independent of today's date, and the
    // day a week earlier still falls in the same month.
    const QDate selected(2030, 5, 15);
    calendar.selection().setSelectedDate(selected);
    // The page is turned to the selected month explicitly, so that both cells sampled below are on
    // view when the picture is taken.
    calendar.page().layout().showMonthOf(selected);
    QApplication::processEvents();
    const QImage image = calendar.pageView()->grab().toImage();
    const Scheduling::ViewTransform &transform = calendar.page().viewTransform();
    // A cell is one unit wide and high in the layout's column and row coordinates. The view
    // transform scales that unit square to pixels, and the content origin then moves it to its
    // place in the view.
    auto cellRect = [&](const QDate &date) {
        const QPoint cell = calendar.page().layout().cellOf(date);
        return transform.transform.mapRect(QRectF(cell, QSizeF(1, 1))).translated(transform.contentOrigin());
    };
    const QPalette palette = calendar.palette();
    // Samples a point a fifth of the way in from the left edge at half height, in order to read
    // the cell's background and not the day number.
    auto colourNearEdge = [&](const QDate &date) {
        const QRectF r = cellRect(date);
        return image.pixelColor(QPointF(r.left() + r.width() * 0.2, r.center().y()).toPoint());
    };
    EXPECT_EQ(colourNearEdge(selected), palette.color(QPalette::Highlight));
    // 8 May lies in the same month and is not selected, so it must show the plain base colour.
    EXPECT_EQ(colourNearEdge(selected.addDays(-7)), palette.color(QPalette::Base));
    calendar.show();
    shot(calendar, QStringLiteral("calendar_selected"));
}

namespace {

// Gives each test a new project in the application from ShellTest::app(), along with helpers to
// add stations, install a stub theme and open a preview window. Windows made by open() have no
// parent widget, so TearDown looks for them among the top-level widgets.
class StationWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
    }
    void TearDown() override
    {
        // Windows a test has left open are deleted first, before the stub theme and the project
        // they show are taken away. topLevelWidgets() returns a list of its own, so deleting while
        // looping over it does not disturb the loop.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<StationSimulationWidget *>(widget))
                delete widget;
        stubTheme.reset();
        LumekApp &app = ShellTest::app();
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    // Opens no transaction itself: the caller must have an EditTransaction on the same database
    // and commit it afterwards. This lets several objects that refer to one another go into a
    // single edit.
    Archive::ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, handle, db);
        return id;
    }
    // The screen size is stored as given and the orientation separately; turning the size for
    // portrait is left to the window. Without a theme argument the station carries a null theme
    // id.
    Archive::ObjectId addStation(QSize screen, bool landscape, const QUuid &theme = QUuid())
    {
        StationModel model;
        model.name = QStringLiteral("Panel");
        model.modelClass = 1;
        model.screenSize = screen;
        auto *station = new TouchStation(model);
        station->landscape = landscape;
        station->theme.first = theme;
        Archive::EditTransaction edit(db);
        const Archive::ObjectId id = add(Station::ARRAY_ID, station);
        edit.commit();
        return id;
    }
    // The stub is kept in the fixture so that it lives until TearDown, longer than the windows
    // that load it.
    QUuid registerStubTheme()
    {
        stubTheme = std::make_unique<ShellTest::StubStationTheme>();
        return stubTheme->uuid();
    }
    // The same comms object is passed for both link parameters and shared between them. The caller
    // may delete the returned window or leave it to TearDown.
    StationSimulationWidget *open(Archive::ObjectId station)
    {
        auto link = std::make_shared<SimulatedStationCommsInterface>(ShellTest::app().engine());
        return new StationSimulationWidget(station, link, link, ShellTest::app().engine());
    }
    // Polls about every 20 ms while the event loop runs, so timers and loading go on in the
    // meantime. The condition is asked once more at the end, so one that comes true right at the
    // time limit still counts.
    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }
    uint32_t db = 0;
    std::unique_ptr<ShellTest::StubStationTheme> stubTheme;
};

} // namespace

TEST_F(StationWindow, PixelsForMillimetres)
{
    const Archive::ObjectId station = addStation(QSize(800, 480), true);
    StationSimulationWidget *window = open(station);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // The length is turned into pixels, cut to a whole number and then raised to the minimum. At
    // 96 dpi, 10 mm gives 96 * 10 / 25.4 = 37.8, so 37, and 0.1 mm gives 0, raised to 4. One inch
    // stays below the minimum of 200 up to that dpi, and a negative length also ends at the
    // minimum.
    const struct
    {
        double mm;
        int minPixels;
        int expected;
    } rows[] = {{10, 1, int(dpi * 10 / 25.4)}, {0.1, 4, 4}, {0, 0, 0}, {25.4, 200, 200}, {-3, 2, 2}};
    for (const auto &row : rows)
        EXPECT_EQ(window->calculatePixels(row.mm, row.minPixels), row.expected) << row.mm;
    // The literal values hold for 96 dpi only, so they are checked just where the screen reports
    // that. Unlike the table, they don't repeat the formula under test.
    if (qFuzzyCompare(dpi, 96.0)) {
        EXPECT_EQ(window->calculatePixels(10, 1), 37);
        EXPECT_EQ(window->calculatePixels(0.1, 4), 4);
    }
    // The QML sees the window as "application".
    EXPECT_EQ(window->quickWidget()->engine()->rootContext()->contextProperty(QStringLiteral("application")).value<QObject *>(),
              window);
}

TEST_F(StationWindow, SizedToTheStationsScreenTurnedForPortrait)
{
    // The stored size is the landscape one: 800 x 480 stays as it is for landscape and becomes 480
    // x 800 for portrait.
    const struct
    {
        QSize screen;
        bool landscape;
        QSize expected;
    } rows[] = {{QSize(800, 480), false, QSize(480, 800)},
                {QSize(800, 480), true, QSize(800, 480)},
                {QSize(1280, 800), false, QSize(800, 1280)}};
    for (const auto &row : rows) {
        const Archive::ObjectId station = addStation(row.screen, row.landscape);
        EXPECT_EQ(StationSimulationWidget::stationWindowSize(station), row.expected);
        StationSimulationWidget *window = open(station);
        EXPECT_EQ(window->size(), row.expected);
        EXPECT_EQ(window->minimumSize(), row.expected) << "fixed";
        EXPECT_EQ(window->maximumSize(), row.expected);
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_TRUE(window->isVisible());
        // Deleted at once, so no window from an earlier row is open when the next one is measured.
        delete window;
    }
    // No screen size, or no station: the window keeps a free size.
    const Archive::ObjectId unsized = addStation(QSize(), true);
    // An empty QSize counts as invalid, and 9999 is an id that no station in this small project
    // has; both must yield an invalid size and not a made-up default.
    EXPECT_FALSE(StationSimulationWidget::stationWindowSize(unsized).isValid());
    EXPECT_FALSE(StationSimulationWidget::stationWindowSize(9999).isValid());
    StationSimulationWidget *window = open(unsized);
    // Equal minimum and maximum sizes are what fixes a window in the rows above, so a difference
    // here shows that it can be resized.
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    delete window;
}

TEST_F(StationWindow, ClosedInTheFirstSecondLoadsNothing)
{
    const QUuid theme = registerStubTheme();
    ASSERT_FALSE(theme.isNull());
    const Archive::ObjectId station = addStation(QSize(800, 480), true, theme);
    // The QPointer turns null when the window is destroyed, which makes the deletion visible
    // without touching a dead object.
    QPointer<StationSimulationWidget> window = open(station);
    QSignalSpy loaded(window->notifier(), &Touch::ApplicationNotifier::projectLoaded);
    QTest::qWait(200);
    EXPECT_FALSE(window->appEngine()->isProjectLoaded());
    window->close();
    // Closing a window with WA_DeleteOnClose only schedules its deletion. Sending the deferred
    // delete events here carries it out before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "deleted on close";
    // Waits past the moment at which the load would have been due, to show that the pending load
    // ended with the window.
    QTest::qWait(StationSimulationWidget::LOAD_DELAY_MS + 200);
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(StationWindow, LoadsAfterASecondReloadsUnloadingFirst)
{
    const QUuid theme = registerStubTheme();
    ASSERT_FALSE(theme.isNull());
    // The station names the stub theme registered just before, so the load has something installed
    // to show.
    const Archive::ObjectId station = addStation(QSize(800, 480), false, theme);
    StationSimulationWidget *window = open(station);
    QQuickItem *root = window->quickWidget()->rootObject();
    ASSERT_NE(root, nullptr) << "the shell loads";
    QQuickItem *container = root->findChild<QQuickItem *>(QStringLiteral("contentContainer"));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(window->appEngine()->contentContainer(), container);
    // The container stays hidden until a project is loaded; until then the loading label is what
    // the window shows.
    EXPECT_FALSE(container->isVisible());
    QObject *label = nullptr;
    // The label is found by its text among all the objects below the root, so this text and the
    // one in the QML must agree.
    for (QObject *child : root->findChildren<QObject *>())
        if (child->property("text").toString() == QLatin1String("Loading preview..."))
            label = child;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("font").value<QFont>().pointSize(), 20);
    QApplication::processEvents();
    shot(*window, QStringLiteral("station_loading"));

    // Both signals write into one list, so it records their order as well as their number.
    QStringList order;
    QObject::connect(window->notifier(), &Touch::ApplicationNotifier::projectLoaded, [&] { order << "loaded"; });
    QObject::connect(window->notifier(), &Touch::ApplicationNotifier::projectUnloaded, [&] { order << "unloaded"; });
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitFor([&] { return !order.isEmpty(); }, 5000));
    // The stopwatch starts only after the window has been open for a while and has had its picture
    // taken, so it measures less than the full delay. The allowance of 250 ms makes up for that.
    EXPECT_GE(since.elapsed(), StationSimulationWidget::LOAD_DELAY_MS - 250) << "not before the delay";
    EXPECT_EQ(order, QStringList{"loaded"});
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(container->childItems().size(), 1) << "the theme's window";
    shot(*window, QStringLiteral("station_loaded"));

    // The list is emptied so that it holds the signals of the reload alone. It is checked without
    // running the event loop, so the reload must unload and load before it returns.
    order.clear();
    window->reloadProject();
    EXPECT_EQ(order, (QStringList{"unloaded", "loaded"}));
    EXPECT_EQ(container->childItems().size(), 1) << "the old content went first";
}

// With no theme installed a station has nothing to show; once the shipped
// theme is there, a station naming a theme not installed shows that one.
TEST_F(StationWindow, AProjectWithoutItsThemeKeepsTheShell)
{
    // The library belongs to the application's engine, not to this window, so clearing it leaves
    // no theme at all to fall back on. The random id given to the station matches no installed
    // theme either.
    Touch::ThemeLibrary &library = *ShellTest::app().engine()->themeLibrary();
    library.clear();
    const Archive::ObjectId station = addStation(QSize(800, 480), true, QUuid::createUuid());
    StationSimulationWidget *window = open(station);
    QSignalSpy loaded(window->notifier(), &Touch::ApplicationNotifier::projectLoaded);
    // Called directly instead of waiting for the delayed load. The event loop does not run in this
    // test, so the signal count reflects these explicit calls.
    window->loadProject();
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_FALSE(window->appEngine()->isProjectLoaded());
    QQuickItem *container =
        window->quickWidget()->rootObject()->findChild<QQuickItem *>(QStringLiteral("contentContainer"));
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(container->isVisible());

    // With the shipped themes loaded, the same window is asked again. The station still names its
    // unknown theme, so success now depends on falling back to the default one.
    library.loadThemes({themesFolder()});
    ASSERT_FALSE(library.defaultThemeUuid().isNull()) << "the shipped theme";
    window->loadProject();
    EXPECT_EQ(loaded.count(), 1);
    // The resource root is a slash followed by the id without braces. Comparing it with the
    // default theme's id shows which theme was really taken.
    EXPECT_EQ(window->appEngine()->projectManager()->themeManager()->resourceRoot(),
              QStringLiteral("/") + library.defaultThemeUuid().toString(QUuid::WithoutBraces));
    EXPECT_TRUE(container->isVisible());
}

TEST_F(StationWindow, ProjectDataHoldsTheStationsSpaceTree)
{
    // Builds a small tree: one space with another inside it, and a third that stands apart. Each
    // gets one scene, numbered 1 to 3, and the station sits in the outer space, so the third space
    // and its scene must not turn up in the result.
    Archive::ObjectId outer, inner, other, station, scenes[3];
    {
        // The block ends the transaction after its commit, so the project data is made from
        // finished edits.
        Archive::EditTransaction edit(db);
        auto *a = new Space;
        a->setName(QStringLiteral("Hall"));
        a->id.setNumber(4);
        a->colour = 0x123456;
        outer = add(Space::ARRAY_ID, a);
        auto *b = new Space;
        b->setName(QStringLiteral("Stage"));
        // The nesting is stored in the child as its parent's id, so the outer space has to be
        // added before this line.
        b->location.spaceId = outer;
        inner = add(Space::ARRAY_ID, b);
        other = add(Space::ARRAY_ID, new Space);
        const Archive::ObjectId owners[3] = {outer, inner, other};
        for (int i = 0; i < 3; ++i) {
            auto *scene = new Scene;
            scene->location.spaceId = owners[i];
            scene->id.setNumber(quint32(i + 1));
            scenes[i] = add(Scene::ARRAY_ID, scene);
        }
        StationModel model;
        model.modelClass = 1;
        auto *touch = new TouchStation(model);
        touch->location.spaceId = outer;
        // The code is a number, and the digit count says how long it is when written out: 42 with
        // 4 digits becomes "0042", with the leading zeros that the number can't hold.
        touch->accessCode = 42;
        touch->accessCodeDigits = 4;
        touch->accessCodeRequired = true;
        touch->defaultSkin = 3;
        touch->taggedSkins[7] = 2;
        station = add(Station::ARRAY_ID, touch);
        edit.commit();
    }
    const std::unique_ptr<Touch::ProjectData> data = makeStationProjectData(station);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->rootSpaceId, outer);
    ASSERT_EQ(data->spaces.size(), 2u) << "the station's space and the one below it";
    ASSERT_TRUE(data->spaces.count(outer) && data->spaces.count(inner));
    EXPECT_FALSE(data->spaces.count(other));
    const Touch::SpaceData &hall = data->spaces.at(outer);
    EXPECT_EQ(hall.name, "Hall");
    EXPECT_EQ(hall.userNumber, 4);
    EXPECT_EQ(hall.colour, QRgb(0x123456));
    // The parent lists its children here although the project stores the link in the child, so
    // this shows the relation being turned round.
    EXPECT_EQ(hall.childSpaceIds, (std::set<Touch::SpaceId>{inner}));
    EXPECT_EQ(hall.scenes.size(), 1u);
    EXPECT_EQ(hall.scenes.at(scenes[0]).number, 1);
    EXPECT_EQ(data->spaces.at(inner).scenes.count(scenes[1]), 1u);
    EXPECT_EQ(data->pageSettings.size(), 1u) << "one settings entry for a station without pages";
    EXPECT_TRUE(data->accessCodeEnabled);
    EXPECT_EQ(data->accessCode, "0042");
    EXPECT_EQ(data->defaultSkinId, 3);
    EXPECT_EQ(data->taggedSkins, (std::map<Touch::TagId, quint8>{{7, 2}}));

    // An id that belongs to no station yields an object with no spaces and no page settings, not a
    // null pointer, so a caller can read the result without a null check.
    const std::unique_ptr<Touch::ProjectData> none = makeStationProjectData(station + 50);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->spaces.empty());
    EXPECT_TRUE(none->pageSettings.empty());
}

namespace {

// Tells the two runs of the test below apart: it is handed to the run started on the X server, and
// inChild looks for it.
constexpr const char *RealStationMarker = "TIRNEL_STATION_WINDOW_CHILD";

} // namespace

// What a person sees on a real X server, where the preview draws through
// OpenGL: the project window with the clock strip and the Control tab while
// simulating, then a portrait station opened as a double-click on it would,
// before and after its project loads; saved for a look.
TEST_F(StationWindow, OnARealServerFromTheSimulationManager)
{
    // The test runs itself a second time. The outer run only starts that second one on an X
    // server, judges its output and returns; everything after this block happens in the inner run.
    if (!RealXDrag::inChild(RealStationMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "a real X run needs " << missing.toStdString();
        const QString output = RealXDrag::runOnServer(QStringLiteral("StationWindow.OnARealServerFromTheSimulationManager"),
                                                      RealStationMarker, QStringLiteral("1600x1000x24"));
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        // The summary line is looked for as well, since a skipped test counts as no passed test
        // there. An inner run that skipped or never reached its end therefore fails the outer one.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    LumekAppEngine *engine = ShellTest::app().engine();
    LumekGui *gui = engine->gui();
    ASSERT_TRUE(RealXDrag::showAt(gui, QPoint(0, 0)));
    gui->resize(1500, 950);
    // The event is only queued here, so the wait gives the state machine time to enter simulation
    // before the strip is looked for.
    engine->stateMachine()->postEvent(new ActivateProjectSimulationEvent);
    QTest::qWait(300);
    SelectionContextWidget *tabs = gui->contextWidget()->selectionContext();
    ASSERT_TRUE(tabs->isSimulatedClockVisible()) << "the strip shows while simulating";
    SimulatedAbsoluteTimeWidget *strip = tabs->simulatedClock();
    ASSERT_NE(strip, nullptr);
    // Two steps up from the starting rate of 1 go by way of 10 to 30.
    strip->increaseAction()->trigger();
    strip->increaseAction()->trigger();
    EXPECT_EQ(strip->rateLabel()->text(), QStringLiteral("Rate: 30") + QChar(0x00D7));
    tabs->tabWidget()->setCurrentIndex(SelectionContextWidget::ControlTab);
    QTest::qWait(200);
    EXPECT_NE(qobject_cast<ControlContextWidget *>(tabs->page(SelectionContextWidget::ControlTab)), nullptr);
    shot(*gui, QStringLiteral("x_main_window_simulating"));

    const QUuid theme = registerStubTheme();
    ASSERT_FALSE(theme.isNull());
    const Archive::ObjectId station = addStation(QSize(800, 480), false, theme);
    StationSimulationManager *manager = engine->stationSimulationManager();
    // The manager makes the window and keeps track of it by station id, which is how it is fetched
    // on the next line.
    manager->openStation(station);
    StationSimulationWidget *window = manager->window(station);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->size(), QSize(480, 800));
    QTest::qWait(300);
    // The 300 ms waited so far are shorter than the load delay, so the picture that follows still
    // shows the loading state.
    EXPECT_FALSE(window->appEngine()->isProjectLoaded());
    shot(*window, QStringLiteral("x_station_loading"));
    ASSERT_TRUE(waitFor([&] { return window->appEngine()->isProjectLoaded(); }, 5000));
    QTest::qWait(200);
    shot(*window, QStringLiteral("x_station_loaded"));
    // The preview windows are closed while simulation is still on, and the last wait lets the
    // queued event that ends it be handled before TearDown closes the project.
    manager->closeAll();
    engine->stateMachine()->postEvent(new DeactivateProjectSimulationEvent);
    QTest::qWait(200);
}
