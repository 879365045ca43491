#pragma once

// Real drag and drop on a real X server: the test re-runs itself as a child
// on an Xvfb of its own (inside the test executable's own network
// namespace), and the child's pointer is driven from outside the process by
// xdotool through the server's XTEST extension, so QDrag::exec runs its own
// loop exactly as under a user's hand.

#include "test_x_server.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>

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

// The whole suite on one server and in one process, for cases that need no
// fresh start: the first case starts the server and the child that runs
// every selected case of the suite (in the test executable's own network
// namespace); each case then reports its own line of the child's output.
class SuiteOnServer
{
public:
    // Whether this run is the child that works the case under way.
    static bool runs(const char *marker, const QString &screen, int milliseconds)
    {
        if (inChild(marker))
            return true;
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString suite = QString::fromLatin1(test->test_suite_name());
        const QString name = suite + QLatin1Char('.') + QString::fromLatin1(test->name());
        auto &outputs = ranSuites();
        if (!outputs.count(suite))
            outputs[suite] = onServer(suite, marker, screen, milliseconds);
        const QString &output = outputs[suite];
        if (!output.contains(QStringLiteral("[       OK ] ") + name + QLatin1Char(' '))) {
            // The case's own part of the child's output, or all of it when
            // the child never reached the case.
            const int from = output.indexOf(QStringLiteral("[ RUN      ] ") + name);
            const int to = from < 0 ? -1 : output.indexOf(QStringLiteral("[ RUN      ] "), from + 1);
            ADD_FAILURE() << (from < 0 ? output : output.mid(from, to < 0 ? -1 : to - from)).toStdString();
        }
        return false;
    }

private:
    static std::map<QString, QString> &ranSuites()
    {
        static std::map<QString, QString> outputs;
        return outputs;
    }
    // The cases of the suite this run selected, as a filter.
    static QString selected(const QString &suite)
    {
        QStringList names;
        const auto *unit = ::testing::UnitTest::GetInstance();
        for (int i = 0; i < unit->total_test_suite_count(); ++i) {
            const auto *cases = unit->GetTestSuite(i);
            if (QString::fromLatin1(cases->name()) != suite)
                continue;
            for (int j = 0; j < cases->total_test_count(); ++j)
                if (cases->GetTestInfo(j)->should_run())
                    names << suite + QLatin1Char('.') + QString::fromLatin1(cases->GetTestInfo(j)->name());
        }
        return names.join(QLatin1Char(':'));
    }
    static QString onServer(const QString &suite, const char *marker, const QString &screen, int milliseconds)
    {
        const QString missing = missingPrograms();
        if (!missing.isEmpty())
            return QStringLiteral("a real pointer needs ") + missing;
        WidgetTestSupport::TestXServer server({QStringLiteral("-screen"), QStringLiteral("0"), screen});
        if (server.display().isEmpty())
            return QStringLiteral("Xvfb did not start");
        const QString output =
            server.runChild(selected(suite), QString::fromLatin1(marker), QStringLiteral("1"), milliseconds);
        return output.isEmpty() ? QStringLiteral("the child outlived its bound") : output;
    }
};

// A click at the screen point that where() names as soon as it names one,
// started from a watch that also runs inside a loop the press under way has
// opened (a menu's, a question's), where the test's own steps cannot run.
class ClickWhenShown
{
public:
    explicit ClickWhenShown(std::function<std::optional<QPoint>()> where) : m_where(std::move(where))
    {
        m_watch.setInterval(50);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            const std::optional<QPoint> at = m_where();
            if (m_picker || !at)
                return;
            m_watch.stop();
            m_picker = std::make_unique<WidgetTestSupport::TiedProcess>();
            m_picker->start(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QString::number(at->x()), QString::number(at->y()),
                             QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("click"),
                             QStringLiteral("1")});
        });
        m_watch.start();
    }
    // The centre of the widget that find() names, once it shows enabled.
    static std::function<std::optional<QPoint>()> on(std::function<QWidget *()> find)
    {
        return [find = std::move(find)]() -> std::optional<QPoint> {
            QWidget *target = find();
            if (!target || !target->isVisible() || !target->isEnabled())
                return std::nullopt;
            return target->mapToGlobal(target->rect().center());
        };
    }
    ~ClickWhenShown()
    {
        if (m_picker && !m_picker->waitForFinished(5000))
            m_picker->kill();
    }
    bool clicked() const { return m_picker && m_picker->state() == QProcess::NotRunning; }

private:
    std::function<std::optional<QPoint>()> m_where;
    QTimer m_watch;
    std::unique_ptr<WidgetTestSupport::TiedProcess> m_picker;
};

// A person's hand on the program's windows: every press and key goes
// through the X server from xdotool; the program's widgets are read only to
// know where to point and what came of it.
class Hand
{
public:
    // Waits, with the events running, until the condition holds.
    static bool within(const std::function<bool()> &condition, int milliseconds = 20000)
    {
        for (QDeadlineTimer until(milliseconds); !condition();) {
            if (until.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }
    // A round trip to the X server on the program's own connection (a
    // one-pixel grab waits for its answer): every event the server sent
    // before answering is then queued here, and is handled with what it
    // posted.
    static void settle()
    {
        QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1, 1);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }
    // One xdotool program, its effects settled; dialogs that open on the
    // way run their own loops inside the wait. xdotool ends only once the
    // server has taken its input, so the settle sees all of it.
    static void run(const QStringList &steps)
    {
        PointerRun pointer(steps);
        EXPECT_TRUE(pointer.finish(60000)) << steps.join(QLatin1Char(' ')).toStdString();
        settle();
    }
    static void clickAt(const QPoint &screen, int button = 1)
    {
        run({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
             QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QString::number(button),
             QStringLiteral("sleep"), QStringLiteral("0.3")});
    }
    static void click(QWidget *widget, QPoint at = QPoint(-1, -1))
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(within([&] { return widget->isVisible(); }, 10000)) << widget->metaObject()->className();
        clickAt(widget->mapToGlobal(at.x() < 0 ? widget->rect().center() : at));
    }
    static void drag(QWidget *on, const QPoint &from, const QPoint &to, double hold = 0.3)
    {
        run(heldDragSteps(on->mapToGlobal(from), on->mapToGlobal(to), false, hold));
    }
    // Keys for the top-level window that holds the keyboard.
    static void keys(QWidget *window, const QStringList &sequence)
    {
        QStringList steps{QStringLiteral("windowfocus"), QString::number(window->window()->winId()),
                          QStringLiteral("sleep"), QStringLiteral("0.1")};
        for (const QString &key : sequence)
            steps << QStringLiteral("key") << QStringLiteral("--clearmodifiers") << key << QStringLiteral("sleep")
                  << QStringLiteral("0.1");
        run(steps);
    }
    // Text typed key by key, slowly enough that a field that reformats what
    // it holds keeps up.
    static void type(QWidget *window, const QString &text)
    {
        QStringList steps{QStringLiteral("windowfocus"), QString::number(window->window()->winId()),
                          QStringLiteral("sleep"), QStringLiteral("0.1")};
        // xdotool would read a leading minus as one of its options.
        QString rest = text;
        if (rest.startsWith(QLatin1Char('-'))) {
            steps << QStringLiteral("key") << QStringLiteral("minus");
            rest.remove(0, 1);
        }
        if (!rest.isEmpty())
            steps << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("60") << rest;
        run(steps);
    }
    // A field clicked, what it held selected and replaced by the text, then
    // left with Tab when asked.
    static void typeInto(QWidget *box, const QString &text, bool thenTab = true)
    {
        click(box);
        keys(box, {QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        type(box, text);
        if (thenTab)
            keys(box, {QStringLiteral("Tab")});
    }
    // The frame's button of that object name, pressed.
    static void press(QWidget *wizard, const char *name)
    {
        QAbstractButton *button = wizard->findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(within([&] { return button->isVisible() && button->isEnabled(); }, 10000)) << name;
        click(button);
    }
    // The visible tool button that shows the action, under the widget.
    static QToolButton *buttonFor(QAction *action, QWidget *under)
    {
        for (QToolButton *button : under->findChildren<QToolButton *>())
            if (button->defaultAction() == action && button->isVisible())
                return button;
        return nullptr;
    }
    // An entry of a menu that a tool button opens, chosen by pointer. The
    // menu runs its own loop inside the press: the entry is clicked from
    // a watch that runs in that loop.
    static void chooseFromMenu(QToolButton *opener, QMenu *menu, QAction *entry);
    // A row of a combo box's list, chosen by pointer.
    static void chooseRow(QComboBox *combo, int row)
    {
        click(combo);
        ASSERT_TRUE(within([&] { return combo->view()->isVisible(); }, 5000)) << "the list opens";
        QAbstractItemView *list = combo->view();
        list->scrollTo(combo->model()->index(row, combo->modelColumn()));
        settle();
        click(list->viewport(), list->visualRect(combo->model()->index(row, combo->modelColumn())).center());
        EXPECT_EQ(combo->currentIndex(), row);
    }
    // The whole screen, saved for a look under the build tree.
    static void shot(const QString &path)
    {
        settle();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(screen.save(path)) << path.toStdString();
    }
    // A wizard of that class opened by what open() does; the steps run
    // inside its own loop once it shows, and a wizard a failed step left
    // open is ended. Whether it showed and its loop ended.
    template <class Wizard>
    static bool throughWizard(const std::function<void()> &open, const std::function<void(Wizard *)> &steps,
                              int milliseconds = 180000)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            Wizard *wizard = shown<Wizard>();
            if (ran || !wizard || !QTest::qWaitForWindowExposed(wizard, 5000))
                return;
            ran = true;
            poll.stop();
            QPointer<Wizard> held(wizard);
            steps(wizard);
            if (held && held->isVisible()) {
                if (auto *dialog = qobject_cast<QDialog *>(held.data()))
                    dialog->reject();
                else
                    held->close();
            }
        });
        poll.start();
        open();
        within([&] { return ran; }, milliseconds);
        poll.stop();
        return ran && within([] { return shown<Wizard>() == nullptr; }, 20000);
    }
    template <class Wizard> static Wizard *shown()
    {
        // Not every wizard declares its own meta object: its C++ type tells.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *self = dynamic_cast<Wizard *>(top); self && self->isVisible())
                return self;
            for (QWidget *child : top->findChildren<QWidget *>())
                if (auto *found = dynamic_cast<Wizard *>(child); found && found->isVisible())
                    return found;
        }
        return nullptr;
    }
};

inline void Hand::chooseFromMenu(QToolButton *opener, QMenu *menu, QAction *entry)
{
    ClickWhenShown pick([&]() -> std::optional<QPoint> {
        if (!menu->isVisible() || !entry->isVisible() || !entry->isEnabled())
            return std::nullopt;
        return menu->mapToGlobal(menu->actionGeometry(entry).center());
    });
    click(opener);
    EXPECT_TRUE(within([&] { return pick.clicked() && !menu->isVisible(); }, 20000))
        << "the menu's entry was not chosen: " << entry->text().toStdString();
    if (menu->isVisible())
        menu->close();
}

} // namespace RealXDrag
