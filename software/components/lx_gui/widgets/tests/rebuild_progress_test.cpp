/*
 * Tests the progress action that appears while programming is rebuilt, and the spinning widget it
 * makes for a tool bar. The first test drives setBuilding() in real time and watches the delay
 * timer, the visibility and the spinner's state. The second sets the spinner to chosen times,
 * paints the widget and checks pixels, then sends a tool tip event to see the number of tasks
 * left. Both need the widget application before they make any object.
 */
#include "lx_gui/widgets/rebuild_progress_action.h"

#include "lx_gui/tests/command_round_trip.h"

#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimeLine>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The pixel whose centre lies on the circle of radius 12 around (16, 16)
// in the middle of a quadrant.
QPoint quadrantPoint(int dx, int dy)
{
    // At 45 degrees the circle is 12 * 0.707 = 8.49 from the centre on each axis. 16 - 8.49 = 7.51
    // falls in pixel 7 and 16 + 8.49 = 24.49 in pixel 24, whose centres are at 7.5 and 24.5.
    return QPoint(dx < 0 ? 7 : 24, dy < 0 ? 7 : 24);
}

} // namespace

TEST(RebuildProgressAction, ShowsAfterTheDelayFromTheFirstCallAndHidesAtOnce)
{
    OperationsTestSupport::widgetApplication();
    // Declared before the action so that the action is destroyed first. A QObject parent deletes
    // the children it still has, and the action lives on the stack.
    QObject owner;
    RebuildProgressAction action(&owner);
    EXPECT_FALSE(action.isVisible());
    EXPECT_EQ(action.showDelay()->interval(), 500);
    EXPECT_TRUE(action.showDelay()->isSingleShot());
    EXPECT_EQ(action.spinner()->duration(), 1000);
    // A QTimeLine with loop count 0 runs until it is stopped. The end frame 5760 is a full circle
    // in sixteenths of a degree, the unit of QPainter's arcs, so one turn takes 1000 ms.
    EXPECT_EQ(action.spinner()->loopCount(), 0);
    EXPECT_EQ(action.spinner()->startFrame(), 0);
    EXPECT_EQ(action.spinner()->endFrame(), 5760);
    EXPECT_EQ(action.spinner()->easingCurve().type(), QEasingCurve::Linear);

    // A second call 300 ms in does not restart the delay.
    action.setBuilding(true);
    QTest::qWait(300);
    action.setBuilding(true);
    EXPECT_GT(action.showDelay()->remainingTime(), 0);
    // About 200 ms of the 500 are left here. The limit of 260 gives the timers some slack, while a
    // restarted delay would still have nearly 500 to go.
    EXPECT_LE(action.showDelay()->remainingTime(), 260);
    QTest::qWait(100);
    EXPECT_FALSE(action.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(action.isVisible(), 2000);
    EXPECT_EQ(action.spinner()->state(), QTimeLine::Running);

    action.setBuilding(false);
    EXPECT_FALSE(action.isVisible()) << "hidden at once";
    EXPECT_EQ(action.spinner()->state(), QTimeLine::NotRunning);
    // Shown directly, without setBuilding(), the action still starts its spinner: the spinner
    // follows visibility.
    action.setVisible(true);
    EXPECT_EQ(action.spinner()->state(), QTimeLine::Running) << "showing again restarts the spinner";
    action.setVisible(false);

    // A build shorter than the delay never shows.
    action.setBuilding(true);
    QTest::qWait(100);
    action.setBuilding(false);
    // 100 ms of building and 700 ms more go well past the 500 ms delay, so a timer left running
    // would have shown the action by now.
    QTest::qWait(700);
    EXPECT_FALSE(action.isVisible());
    EXPECT_FALSE(action.showDelay()->isActive());
}

TEST(RebuildProgressWidget, TurnsAQuarterArcClockwiseAndTellsTheTasksLeft)
{
    OperationsTestSupport::widgetApplication();
    QObject owner;
    RebuildProgressAction action(&owner);
    QWidget host;
    // The pointer owns the widget and is declared after host, so the widget is deleted while its
    // parent still exists and host does not delete it again.
    std::unique_ptr<QWidget> made(action.requestWidget(&host));
    auto *widget = qobject_cast<RebuildProgressWidget *>(made.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(widget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(widget->toolTip(), QStringLiteral("Rebuilding programming..."));
    EXPECT_EQ(widget->frame(), 0);
    EXPECT_TRUE(widget->sizeHint().isValid());
    EXPECT_GE(widget->sizeHint().width(), 24);

    QPalette palette = widget->palette();
    // A red arc on a white background lets one pixel tell whether the arc covers it.
    palette.setColor(QPalette::Link, QColor(255, 0, 0));
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    // This size puts the centre at (16, 16), on which quadrantPoint() relies.
    widget->resize(32, 32);

    struct Case
    {
        int frame;
        int start;
        QPoint lit;
    };
    // Start angles fall as frames rise: top-left, then top-right, then
    // bottom-right quadrant.
    const Case cases[] = {{0, 1440, quadrantPoint(-1, -1)}, {1440, 0, quadrantPoint(1, -1)},
                          {2880, 4320, quadrantPoint(1, 1)}};
    const QPoint all[] = {quadrantPoint(-1, -1), quadrantPoint(1, -1), quadrantPoint(1, 1), quadrantPoint(-1, 1)};
    for (const Case &c : cases) {
        // Turns the frame into milliseconds: 1440 * 1000 / 5760 = 250, and 2880 gives 500. Both
        // divide evenly, so the linear spinner lands on exactly that frame.
        action.spinner()->setCurrentTime(c.frame * 1000 / 5760);
        EXPECT_EQ(widget->frame(), c.frame);
        // The start is 1440 less the frame, wrapped into one turn: frame 2880 gives -1440, hence
        // 4320, which is 270 degrees. Qt counts angles anticlockwise from three o'clock, so a
        // quarter arc from there fills the bottom right.
        EXPECT_EQ(RebuildProgressWidget::arcStart(c.frame), c.start);
        const QImage image = widget->grab().toImage();
        image.save(QDir::tempPath() + QStringLiteral("/rebuild_progress_%1.png").arg(c.frame));
        for (const QPoint &p : all) {
            const QColor seen = image.pixelColor(p);
            // The lit pixel may be softened by smoothing, so it gets limits; the other three must
            // be pure background, which an arc longer than a quarter would spoil.
            if (p == c.lit)
                EXPECT_TRUE(seen.red() > 200 && seen.green() < 120) << c.frame << " " << p.x() << "," << p.y();
            else
                EXPECT_EQ(seen, QColor(255, 255, 255)) << c.frame << " " << p.x() << "," << p.y();
        }
    }
    EXPECT_EQ(RebuildProgressWidget::arcStart(5760), 1440) << "the last frame meets the first";

    EXPECT_EQ(RebuildProgressWidget::remainingText(1), QStringLiteral("1 task remaining"));
    EXPECT_EQ(RebuildProgressWidget::remainingText(0), QStringLiteral("0 tasks remaining"));
    EXPECT_EQ(RebuildProgressWidget::remainingText(7), QStringLiteral("7 tasks remaining"));

    int pending = 3;
    // The source belongs to the class, not to this widget, and it captures a local by reference.
    // It is therefore cleared at the end of the test, before pending goes out of scope.
    RebuildProgressWidget::setPendingCountSource([&] { return pending; });
    widget->show();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(QCoreApplication::sendEvent(widget, &help));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("3 tasks remaining"));
    // The tool tip as it shows, for a look.
    QLabel shown(QToolTip::text());
    shown.setPalette(QToolTip::palette());
    shown.grab().save(QDir::tempPath() + QStringLiteral("/rebuild_progress_tooltip.png"));
    QToolTip::hideText();
    RebuildProgressWidget::setPendingCountSource(nullptr);
}
