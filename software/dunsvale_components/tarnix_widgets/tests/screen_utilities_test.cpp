/*
 * Checks helpers that place rectangles on a screen, register font files, compose tool tips and
 * position popups. Expected positions come from the primary screen's available area, so most tests
 * run on any display. The two-screen case needs a known layout: a parent test starts its own X
 * server and runs a second test there as a child process, judging it by its output. The popup
 * cases are plain geometry in fixed bounds.
 */
#include "tarnix_widgets/screen_utilities.h"

#include "test_x_server.h"
#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QWidget>
#include <QWindow>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

namespace {

const char screenUtilitiesDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QRect screenUtilitiesAvailable()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(ScreenUtilitiesTest, FitRectShrinksToTheScreenAndCentres)
{
    WidgetTestSupport::application();
    const QRect available = screenUtilitiesAvailable();
    // Larger than the screen in both directions, so it is cut to the available size.
    QRect big(10, 10, available.width() + 2000, available.height() + 1000);
    fitRectToScreen(big);
    EXPECT_EQ(big.size(), available.size());
    EXPECT_EQ(big.center(), available.center());

    // Already small enough, so the size is kept, but the position is dropped and the rectangle is
    // centred.
    QRect small(-500, 3000, available.width() / 2, available.height() / 3);
    const QSize size = small.size();
    fitRectToScreen(small);
    EXPECT_EQ(small.size(), size);
    EXPECT_EQ(small.center(), available.center());
}

TEST(ScreenUtilitiesTest, EnsureRectOnScreenMovesOnlyLostRectangles)
{
    WidgetTestSupport::application();
    const QRect available = screenUtilitiesAvailable();
    // QRect::right() is the last column inside, so starting 10 before it leaves 11 columns
    // visible. That overlap is enough for the rectangle to stay where it is.
    const QRect touching(available.right() - 10, available.top(), 400, 300);
    QRect kept = touching;
    keepRectOnScreen(kept);
    EXPECT_EQ(kept, touching);

    // Where a second monitor used to be.
    QRect lost(available.right() + 200, available.top(), 400, 300);
    keepRectOnScreen(lost);
    EXPECT_EQ(lost.size(), QSize(400, 300));
    EXPECT_EQ(lost.center(), available.center());
}

// Families of every registered application font; ids are handed out in order.
QStringList screenUtilitiesAppFamilies()
{
    QStringList families;
    // An id that was never handed out yields an empty list, so going past the last font is
    // harmless; fonts with an id of 64 or more would not be seen.
    for (int id = 0; id < 64; ++id)
        families += QFontDatabase::applicationFontFamilies(id);
    return families;
}

TEST(ScreenUtilitiesTest, AddApplicationFontFileSkipsBadFiles)
{
    WidgetTestSupport::application();
    ASSERT_TRUE(QFile::exists(screenUtilitiesDejaVu)) << "fonts-dejavu-core is in install-deps.sh";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile font(screenUtilitiesDejaVu);
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QByteArray bytes = font.readAll();

    const QString truncated = dir.filePath("truncated.ttf");
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first tenth of a real font starts with a genuine header but lacks most of its data, a
    // harder case than the plain text file below.
    cut.write(bytes.left(bytes.size() / 10));
    cut.close();
    const QString text = dir.filePath("notes.ttf");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a font at all\n");
    // Closing flushes the bytes to disk, since the font is loaded by path.
    notes.close();

    // Counts families, not files. None of the three bad files may add one, and the intact font
    // adds exactly one.
    const int before = screenUtilitiesAppFamilies().size();
    for (const QString &bad : {truncated, text, dir.filePath("missing.ttf")})
        addApplicationFontFile(bad);
    EXPECT_EQ(screenUtilitiesAppFamilies().size(), before);
    addApplicationFontFile(screenUtilitiesDejaVu);
    const QStringList after = screenUtilitiesAppFamilies();
    EXPECT_EQ(after.size(), before + 1);
    EXPECT_TRUE(after.contains(QStringLiteral("DejaVu Sans")));
}

TEST(ScreenUtilitiesTest, ToolTipEndsInTheShortcut)
{
    WidgetTestSupport::application();
    // Built with NativeText because the spelling of a shortcut depends on the platform.
    const QString ctrlF = QKeySequence(Qt::CTRL + Qt::Key_F).toString(QKeySequence::NativeText);
    const QString ctrl0 = QKeySequence(Qt::CTRL + Qt::Key_0).toString(QKeySequence::NativeText);
    // The rows fix the precedence: the action's own shortcut beats the fallback, and a passed text
    // beats a preset tip, which beats the action's text. With no shortcut at all, nothing is
    // appended.
    struct Case
    {
        QKeySequence own;
        QString presetTip;
        QKeySequence fallback;
        QString text;
        QString expected;
    } cases[] = {
        {QKeySequence(Qt::CTRL + Qt::Key_F), {}, {}, {}, "Zoom To Fit   " + ctrlF},
        {{}, {}, QKeySequence(Qt::CTRL + Qt::Key_0), {}, "Zoom To Fit   " + ctrl0},
        {QKeySequence(Qt::CTRL + Qt::Key_F), {}, QKeySequence(Qt::CTRL + Qt::Key_0), "Fit", "Fit   " + ctrlF},
        {{}, "Old tip", {}, {}, "Old tip"},
        {{}, "Old tip", {}, "New tip", "New tip"},
    };
    for (const Case &c : cases) {
        QAction action(QStringLiteral("Zoom To Fit"));
        action.setShortcut(c.own);
        if (!c.presetTip.isEmpty())
            action.setToolTip(c.presetTip);
        setToolTipWithShortcut(&action, c.fallback, c.text);
        EXPECT_EQ(action.toolTip(), c.expected);
    }
}

} // namespace

// Runs only as the child of TwoScreensUnderX, on that X server.
TEST(ScreenUtilitiesChild, TwoScreens)
{
    // An ordinary run of all tests passes here without checking anything, as the layout below
    // exists only on the parent's server.
    if (!qEnvironmentVariableIsSet("TARNIX_SCREEN_CHILD"))
        return;
    WidgetTestSupport::application();
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[1]->geometry(), QRect(0, 0, 1280, 1024));

    // Beyond both screens, so it is centred on the primary one: 960 - 200 = 760 and 540 - 150 =
    // 390.
    QRect lost(2500, 1200, 400, 300);
    keepRectOnScreen(lost);
    EXPECT_EQ(lost, QRect(760, 390, 400, 300));
    // Sticks out at the bottom but overlaps both screens, so it is not moved.
    QRect onSecond(1100, 900, 400, 300);
    keepRectOnScreen(onSecond);
    EXPECT_EQ(onSecond, QRect(1100, 900, 400, 300));

    QWidget window;
    // windowHandle() is null until the native window exists, so this has to come before setScreen.
    window.createWinId();
    window.windowHandle()->setScreen(screens[1]);
    QRect big(0, 0, 3000, 2000);
    fitRectToScreen(big, &window);
    EXPECT_EQ(big, QRect(0, 0, 1280, 1024));
    // Without a widget the primary screen is used. The rectangle was fully visible at the origin
    // and is centred all the same, unlike with keepRectOnScreen.
    QRect small(0, 0, 200, 100);
    fitRectToScreen(small);
    EXPECT_EQ(small, QRect(860, 490, 200, 100));
    // Proves that the body ran to its end: a failed ASSERT or the early return above would leave
    // the marker out. The parent looks for it as well as for a reported failure.
    printf("screen-child-done\n");
    fflush(stdout);
}

TEST(ScreenUtilitiesTest, TwoScreensUnderX)
{
    WidgetTestSupport::application();
    // Two X screens of one server: Qt lists both, each at the origin of its
    // own desktop.
    WidgetTestSupport::TestXServer server({"-screen", "0", "1920x1080x24", "-screen", "1", "1280x1024x24"});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb is in install-deps.sh";
    const QString output = server.runChild("ScreenUtilitiesChild.TwoScreens", "TARNIX_SCREEN_CHILD");
    EXPECT_FALSE(output.startsWith("FAILED")) << output.toStdString();
    EXPECT_TRUE(output.contains("screen-child-done")) << output.toStdString();
}

// A box against a target inside 200 by 100: slid back when it lies wholly
// above, below or beside the target, flipped to the other side otherwise,
// the horizontal axis sliding when both would.
TEST(ScreenUtilitiesTest, PopupPositionSlidesOrFlipsABoxThatWouldLeaveTheBounds)
{
    // A flip swaps the two anchors of an axis. Beside the target, the box would span 190 to 250;
    // with its end on the target's start it begins at 170 - 60 = 110. Equal anchors swap to the
    // same place, so that box stays over the edge, and a flipped position is kept even if it is
    // outside, as with y = 5 - 30 = -25.
    const QSizeF bounds(200, 100);
    const quint8 S = Tarnix::Start, C = Tarnix::Centre, E = Tarnix::End;
    // Sliding moves the box just far enough: 170 to 230 overshoots 200 by 30 and becomes 140. A
    // box wider than the bounds ends at the edge it was pushed back from, so 10 to 260 moves to
    // -50, while one starting at -30 moves to 0. The unknown anchor 3 does not count as lying
    // below the target, so that box flips between equal horizontal anchors and remains at 170.
    const struct
    {
        const char *what;
        QSizeF box;
        Tarnix::AnchorPoint boxAnchor;
        QRectF target;
        Tarnix::AnchorPoint targetAnchor;
        QPointF expected;
    } cases[] = {
        {"below the target, slid left", {60, 20}, {S, S}, {170, 10, 20, 10}, {S, E}, {140, 20}},
        {"beside the target, flipped left", {60, 20}, {S, S}, {170, 10, 20, 10}, {E, S}, {110, 10}},
        {"below at the bottom, flipped above", {60, 30}, {S, S}, {10, 80, 20, 10}, {S, E}, {10, 50}},
        {"off a corner: slid across, flipped up", {60, 30}, {S, S}, {170, 80, 20, 10}, {E, E}, {140, 50}},
        {"equal anchors flip in place", {60, 30}, {C, C}, {190, 50, 10, 10}, {C, C}, {165, 40}},
        {"touching the edge is inside", {60, 20}, {S, S}, {120, 10, 20, 10}, {E, S}, {140, 10}},
        {"over the left edge, slid right", {60, 20}, {C, S}, {5, 10, 20, 10}, {C, E}, {0, 20}},
        {"flipped and still outside", {60, 30}, {S, S}, {10, 5, 20, 90}, {S, E}, {10, -25}},
        {"flip puts the centre on the edge", {60, 20}, {S, S}, {180, 10, 10, 10}, {C, S}, {150, 10}},
        {"wider than the bounds, slid from the right", {250, 20}, {S, S}, {10, 10, 20, 10}, {S, E}, {-50, 20}},
        {"wider than the bounds, slid from the left", {250, 20}, {S, S}, {-30, 10, 20, 10}, {S, E}, {0, 20}},
        {"an unknown anchor places as Start but flips", {60, 20}, {S, 3}, {170, 10, 20, 10}, {S, E}, {170, 20}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(popupPosition(c.box, c.boxAnchor, c.target, c.targetAnchor, bounds), c.expected) << c.what;
    // Passed packed as the walkthrough steps keep them.
    EXPECT_EQ(popupPosition({60, 20}, Tarnix::AnchorPoint(quint16(0x0000)), {170, 10, 20, 10},
                            Tarnix::AnchorPoint(quint16(0x0200)), bounds),
              QPointF(140, 20));
}
