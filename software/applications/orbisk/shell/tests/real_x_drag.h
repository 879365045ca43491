#pragma once

// Real drag and drop on a real X server: the test re-runs itself as a child
// on an Xvfb of its own (inside the test executable's own network
// namespace), and the child's pointer is driven from outside the process by
// xdotool through the server's XTEST extension, so QDrag::exec runs its own
// loop exactly as under a user's hand.

#include "test_x_server.h"

#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

namespace RealXDrag {

// The programs a real-X run needs that are not installed, or empty.
inline QString missingPrograms()
{
    QStringList missing;
    for (const char *program : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    return missing.join(QStringLiteral(", "));
}

// Whether this process is the child that runs on the test's X server.
inline bool inChild(const char *marker) { return !qgetenv(marker).isEmpty(); }

// Runs the test named by filter again as a child on a fresh X server of the
// given screen size; its output, starting with "FAILED" when it failed.
inline QString runOnServer(const QString &filter, const char *marker, const QString &screen,
                           int milliseconds = 60000)
{
    WidgetTestSupport::TestXServer server({QStringLiteral("-screen"), QStringLiteral("0"), screen});
    if (server.display().isEmpty())
        return QStringLiteral("FAILED\nXvfb did not start");
    return server.runChild(filter, QString::fromLatin1(marker), QStringLiteral("1"), milliseconds);
}

// Whether this run is the child that works the test under way; the parent
// starts that child on a server of the given screen size, waits for it at
// most the given time and checks that it passed.
inline bool runsInChild(const char *marker, const QString &screen, int milliseconds = 60000)
{
    if (inChild(marker))
        return true;
    const QString missing = missingPrograms();
    if (!missing.isEmpty()) {
        ADD_FAILURE() << "a real pointer needs " << missing.toStdString();
        return false;
    }
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name());
    const QString output = runOnServer(name, marker, screen, milliseconds);
    EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return false;
}

// Presses the left button at a point of one widget, moves in steps to a
// point of another, holds still there for the given time and lets go. The
// pointer program runs while the caller's drag loop runs; finish() waits.
class PointerRun
{
public:
    PointerRun(QWidget *from, const QPoint &fromAt, QWidget *to, const QPoint &toAt, double holdSeconds)
        : PointerRun(from->mapToGlobal(fromAt), to->mapToGlobal(toAt), holdSeconds)
    {
    }
    // From a screen point, for a window of another process.
    PointerRun(const QPoint &start, const QPoint &end, double holdSeconds)
    {
        auto moveTo = [](const QPoint &p) {
            return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
        };
        QStringList steps = moveTo(start) << QStringLiteral("sleep") << QStringLiteral("0.2")
                                          << QStringLiteral("mousedown") << QStringLiteral("1")
                                          << QStringLiteral("sleep") << QStringLiteral("0.2");
        // A few steps on the way, so the drag sees motion over the target.
        for (int i = 1; i <= 4; ++i)
            steps << moveTo(start + (end - start) * i / 4) << QStringLiteral("sleep") << QStringLiteral("0.05");
        steps << QStringLiteral("sleep") << QString::number(holdSeconds, 'f', 2) << moveTo(end + QPoint(1, 1))
              << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup") << QStringLiteral("1");
        m_process.start(QStringLiteral("xdotool"), steps);
        m_process.waitForStarted(5000);
    }
    // Any xdotool steps (presses, keys, moves with held buttons).
    explicit PointerRun(const QStringList &steps)
    {
        m_process.start(QStringLiteral("xdotool"), steps);
        m_process.waitForStarted(5000);
    }
    ~PointerRun() { finish(); }

    // Waits for the pointer program to end, running the caller's events, at
    // most the given time; whether it ended well.
    bool finish(int milliseconds = 5000)
    {
        for (int i = 0; i < milliseconds / 50 && m_process.state() != QProcess::NotRunning; ++i)
            QTest::qWait(50);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    WidgetTestSupport::TiedProcess m_process;
};

// xdotool steps: a press at one screen point, a move there in four steps,
// held still before letting go at the other (a drag and drop needs that),
// with Ctrl held throughout when asked, and Escape pressed before letting go
// when asked.
inline QStringList heldDragSteps(const QPoint &from, const QPoint &to, bool ctrl, double holdSeconds,
                                 bool escape = false)
{
    const auto moveTo = [](const QPoint &p) {
        return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("sleep"), QStringLiteral("0.1")};
    };
    QStringList steps = moveTo(from);
    if (ctrl)
        steps << QStringLiteral("keydown") << QStringLiteral("ctrl");
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
    for (int i = 1; i <= 4; ++i)
        steps << moveTo(from + (to - from) * i / 4);
    steps << QStringLiteral("sleep") << QString::number(holdSeconds, 'f', 2) << moveTo(to);
    if (escape)
        steps << QStringLiteral("key") << QStringLiteral("Escape") << QStringLiteral("sleep") << QStringLiteral("0.2");
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    if (ctrl)
        steps << QStringLiteral("keyup") << QStringLiteral("ctrl");
    return steps << QStringLiteral("sleep") << QStringLiteral("0.3");
}

// A library row stand-in: a press starts the drag, as a press and move on a
// library list does.
class PressSource : public QWidget
{
public:
    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        if (pressed)
            pressed();
    }
};

// xdotool steps: the pointer moved to a point of a widget, one left click
// there, and a pause for the click's effect.
inline QStringList clickSteps(QWidget *widget, const QPoint &at)
{
    const QPoint screen = widget->mapToGlobal(at);
    return {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1"),
            QStringLiteral("sleep"), QStringLiteral("0.4")};
}

// Shows a widget at a place of the screen (there is no window manager) and
// waits until the server shows it.
inline bool showAt(QWidget *widget, const QPoint &topLeft)
{
    widget->move(topLeft);
    widget->show();
    widget->raise();
    return QTest::qWaitForWindowExposed(widget, 5000);
}

} // namespace RealXDrag
