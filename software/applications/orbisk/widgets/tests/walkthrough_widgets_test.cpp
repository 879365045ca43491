// The walkthrough's tooltip and its placement, and the tab widget of the
// selection-context panel, drawn offscreen at 96 DPI.

#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"

#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "tarnix_widgets/screen_utilities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace walkthrough_widgets_test {

// Works on a copy of the application font, so the sizes set here never leak into other widgets.
// Text measured with it matches the painted text only while family and style come from that same
// application font.
QFont pointFont(double points)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    return font;
}

// The size the tooltip's geometry gives for these contents.
QSize expectedTipSize(const QString &title, const QString &prompt, const QString &description, quint64 count,
                      bool navigable)
{
    const double m = dpiScaled(20), s = dpiScaled(9), c = dpiScaled(16), bx = dpiScaled(8), by = dpiScaled(4),
                 r = dpiScaled(3), d = 2 * r;
    const QFontMetricsF small(pointFont(9)), large(pointFont(11.25));
    // The button is as wide as its widest possible label plus padding on both sides, so its size
    // stays the same when Next turns into Finish.
    const double buttonWidth =
        2 * bx + std::max({small.horizontalAdvance(QStringLiteral("Back")), small.horizontalAdvance(QStringLiteral("Next")),
                           small.horizontalAdvance(QStringLiteral("Finish"))});
    // The dots are d wide with gaps of r between them. With r = 3 and d = 6, six steps need 5 * 3
    // + 6 * 6 = 51. The count is unsigned, so it is converted before 1 is subtracted and a count
    // of 0 cannot wrap round.
    double rowWidth = (double(count) - 1) * r + double(count) * d, rowHeight = d;
    if (navigable) {
        // A button and a margin are reserved on each side of the dots, and the row then takes the
        // height of the buttons instead of that of the dots.
        rowWidth += 2 * (m + buttonWidth);
        rowHeight = small.height() + 2 * by;
    }
    // Only the two text lines share their width with the close button, hence s + c is added to the
    // wider of them and not to the row of dots and buttons. The description has no say in the
    // width; it wraps at whatever results here.
    const double w = std::max(std::max(small.horizontalAdvance(title), large.horizontalAdvance(prompt)) + s + c, rowWidth);
    double descriptionHeight = 0;
    if (!description.isEmpty()) {
        QTextLayout layout(description, pointFont(9));
        layout.beginLayout();
        double y = small.leading();
        // Breaks the description into lines of width w to learn its height. createLine() returns
        // an invalid line once the text is used up, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(w);
            line.setPosition(QPointF(0, y));
            y += line.height() + small.leading();
        }
        layout.endLayout();
        descriptionHeight = layout.boundingRect().height() + s;
    }
    // Fractional text metrics are rounded up, once for each total, so that no part of a pixel is
    // cut off.
    return QSize(int(std::ceil(2 * m + w)),
                 int(std::ceil(s + large.height() + small.height() + descriptionHeight + rowHeight + 2 * m)));
}

// One tooltip set-up. The name labels failures and also names the saved picture, so it must be
// unique and fit for a file name. The index counts from 0: index 5 of count 6 is the last step.
struct TipCase
{
    const char *name;
    const char *title;
    const char *prompt;
    const char *description;
    quint64 index;
    quint64 count;
    bool navigable;
};

// For each case the tip's size is compared with the one worked out by expectedTipSize(), then its
// rectangles with the margins, and finally mouse clicks show which areas emit which signal.
TEST(WalkthroughToolTipLook, SizeRectanglesAndHitAreasFollowTheGeometry)
{
    ShellTest::app();
    const TipCase cases[] = {
        {"walkthrough_tip_tour_step_3", "Tour the UI", "Properties",
         "Adjust settings and perform actions for the selected item.", 2, 6, true},
        {"walkthrough_tip_tour_last_step", "Tour the UI", "Walkthroughs and help",
         "Access help, suggestions and walkthroughs. Try clicking a suggestion to get started.", 5, 6, true},
        {"walkthrough_tip_add_a_fixture_step_1", "Add a fixture", "Click to open the library.", "", 0, 5, false},
        {"walkthrough_tip_one_step", "T", "P", "", 0, 1, false},
        // A title far longer than the prompt sets the width.
        {"walkthrough_tip_long_title", "A walkthrough title that is longer than anything else in it", "Go.", "", 0,
         2, false},
    };
    for (const TipCase &c : cases) {
        SCOPED_TRACE(c.name);
        WalkthroughToolTip tip;
        tip.setTitle(QLatin1String(c.title));
        tip.setPrompt(QLatin1String(c.prompt));
        tip.setDescription(QLatin1String(c.description));
        tip.setStep(c.index, c.count);
        tip.setNavigable(c.navigable);
        const QSize expected = expectedTipSize(QLatin1String(c.title), QLatin1String(c.prompt),
                                               QLatin1String(c.description), c.count, c.navigable);
        EXPECT_EQ(tip.sizeHint(), expected);
        EXPECT_EQ(tip.minimumSizeHint(), expected);
        // The rectangles below are compared with positions inside the expected size, so the tip
        // has to be given that size first.
        tip.resize(tip.sizeHint());
        const double m = dpiScaled(20), cs = dpiScaled(16);
        // The close button is a square of side cs that touches the top and right margins; title
        // and prompt start at the left margin and follow each other without a gap.
        EXPECT_EQ(tip.closeRect(), QRectF(expected.width() - m - cs, m, cs, cs));
        EXPECT_EQ(tip.titleRect().topLeft(), QPointF(m, m));
        EXPECT_EQ(tip.promptRect().top(), tip.titleRect().bottom());
        // The buttons' sizes are rounded; their corners sit at the margins.
        EXPECT_NEAR(tip.nextRect().right(), expected.width() - m, 0.5);
        EXPECT_DOUBLE_EQ(tip.backRect().left(), m);
        EXPECT_NEAR(tip.backRect().bottom(), expected.height() - m, 0.5);
        // A single step's dot sits in the middle.
        if (c.count == 1) {
            EXPECT_DOUBLE_EQ(tip.firstDotCentre().x(), expected.width() / 2.0);
        }
        EXPECT_TRUE(tip.grab().save(ShellTest::shotPath(c.name) + QStringLiteral(".png")));

        // The spies are made anew for each case, so the counts below start at 0.
        QSignalSpy closed(&tip, &WalkthroughToolTip::closeRequested);
        QSignalSpy back(&tip, &WalkthroughToolTip::backRequested);
        QSignalSpy next(&tip, &WalkthroughToolTip::nextRequested);
        // One left click on Back, one right click on Next and one left click in the margin at (2,
        // 2), which must hit nothing. A navigable tip at step 2 of 6 thus reports one Back and one
        // Next; a tip that is not navigable reports neither, although the same spots are clicked.
        QTest::mouseClick(&tip, Qt::LeftButton, {}, tip.backRect().center().toPoint());
        QTest::mouseClick(&tip, Qt::RightButton, {}, tip.nextRect().center().toPoint());
        QTest::mouseClick(&tip, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(back.count(), c.navigable && c.index != 0 ? 1 : 0) << "no Back on the first step";
        EXPECT_EQ(next.count(), c.navigable ? 1 : 0) << "any button presses; Finish too";
        EXPECT_EQ(closed.count(), 0);
        // Closing does not depend on the step or on the tip being navigable, so each case expects
        // exactly one request, and only after this click.
        QTest::mouseClick(&tip, Qt::LeftButton, {}, tip.closeRect().center().toPoint());
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST(WalkthroughToolTipLook, TheLastStepsButtonReadsFinishAndTheOthersNext)
{
    ShellTest::app();
    WalkthroughToolTip tip;
    tip.setTitle(QStringLiteral("Tour"));
    tip.setPrompt(QStringLiteral("Stop"));
    tip.setNavigable(true);
    tip.resize(tip.sizeHint());
    // The labels are painted; compare the button faces of two steps that
    // differ only in their label.
    const auto face = [&](quint64 index) {
        tip.setStep(index, 3);
        tip.resize(tip.sizeHint());
        return tip.grab(tip.nextRect().toAlignedRect()).toImage();
    };
    const QImage middle = face(1);
    const QImage first = face(0);
    const QImage last = face(2);
    EXPECT_EQ(first, middle) << "both read Next";
    EXPECT_NE(last, middle) << "the last reads Finish";
    // Without a description nothing is added beyond the fixed rows.
    tip.setDescription(QString());
    // The same tip is measured twice with only the description changed, so any growth comes from
    // the text and its spacing.
    const int without = tip.sizeHint().height();
    tip.setDescription(QStringLiteral("More."));
    EXPECT_GT(tip.sizeHint().height(), without);
}

// Calls popupPosition() directly with plain numbers, so no window or application object is needed
// and the results can be checked by hand.
TEST(WalkthroughToolTipPlacement, ShiftsAboveAndBelowAndFlipsBesideTheRectangle)
{
    struct Case
    {
        const char *name;
        QRect rect;
        quint16 tip;
        quint16 target;
        QPoint expected;
    };
    // The tip is 100 by 50 in an area of 400 by 300. First case: the rectangle's centre is at x =
    // 175, so the tip starts at 175 - 50 = 125, and its top is the rectangle's bottom, 100 + 20 =
    // 120. Second case: centred at 380 it would run from 330 to 430, so it moves back to 400 - 100
    // = 300. Last case: 290 + 50 passes 300, so it goes to 270 - 50 = 220.
    const QSize area(400, 300), size(100, 50);
    const Case cases[] = {
        {"inside stays", QRect(150, 100, 50, 20), 0x0001, 0x0201, QPoint(125, 120)},
        // Below the rectangle and out at the right: shifted in.
        {"below, shifted", QRect(370, 100, 20, 20), 0x0001, 0x0201, QPoint(300, 120)},
        // Left of the rectangle and out at the left: to its right side.
        {"beside, flipped", QRect(10, 100, 40, 20), 0x0102, 0x0100, QPoint(50, 85)},
        // Right of the rectangle at the window's right edge: mirrored left.
        {"right edge mirrored", QRect(340, 100, 40, 20), 0x0100, 0x0102, QPoint(240, 85)},
        // Below and out at the bottom: above the rectangle.
        {"bottom flipped up", QRect(150, 270, 50, 20), 0x0001, 0x0201, QPoint(125, 220)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The anchors are kept as raw numbers in the table and converted here; the position is
        // computed in floating point and rounded for the comparison.
        EXPECT_EQ(popupPosition(QSizeF(size), Tarnix::AnchorPoint(c.tip), QRectF(c.rect), Tarnix::AnchorPoint(c.target),
                                QSizeF(area))
                      .toPoint(),
                  c.expected);
    }
}

// A one-step run whose tip goes right of a target at the window's right
// edge: the overlay puts it on the left instead.
struct EdgeStep : WalkthroughStep
{
    // A guarded pointer: when the target is deleted first, target() returns null instead of a
    // dangling address.
    QPointer<QWidget> widget;
    QWidget *target() const override { return widget; }
    QRect highlightRect() const override { return QRect(); }
    QString prompt() const override { return QStringLiteral("Beside the edge."); }
    QString detail() const override { return QString(); }
    // The same pair of anchors as in the "right edge mirrored" case above. Without mirroring, the
    // tip would start at the target's right edge.
    WalkthroughAnchor tipAnchor() const override { return 0x0100; }
    WalkthroughAnchor targetAnchor() const override { return 0x0102; }
    // The step reacts to no event, so the test itself ends the run with finish().
    bool observeEvent(QObject *, QEvent *) override { return false; }
};
struct EdgeSequence : WalkthroughSequence
{
    // Not owned and not guarded, so the target must still exist whenever createStep() is called.
    QWidget *widget;
    explicit EdgeSequence(QWidget *widget) : WalkthroughSequence(1, 0), widget(widget) {}
    QString title() const override { return QStringLiteral("Edge"); }
    // The index is ignored: each call makes a fresh step for the same target and hands its
    // ownership to the caller.
    std::unique_ptr<WalkthroughStep> createStep(qint64) override
    {
        auto step = std::make_unique<EdgeStep>();
        step->widget = widget;
        return step;
    }
};

TEST(WalkthroughToolTipPlacement, AtTheWindowsRightEdgeTheTipIsMirroredToTheLeft)
{
    ShellTest::app();
    QWidget window;
    window.resize(600, 400);
    auto *target = new QWidget(&window);
    // The target ends at x = 590 in a window 600 wide, which leaves 10 pixels on its right, too
    // few for the tip.
    target->setGeometry(540, 180, 50, 40);
    target->setAutoFillBackground(true);
    WalkthroughExecutor executor;
    // The overlay is attached before the run starts. Being declared last, it is also destroyed
    // first, then the executor, then the window along with the target.
    WalkthroughOverlay overlay(&executor, &window);
    window.show();
    executor.start(std::make_unique<EdgeSequence>(target));
    QApplication::processEvents();
    const QRect tip = overlay.toolTipRect();
    // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the edge
    // itself.
    EXPECT_EQ(tip.right() + 1, 540) << "its right edge on the target's left";
    // Integer centres round down, so a difference of one pixel is allowed.
    EXPECT_LE(std::abs(tip.center().y() - QRect(540, 180, 50, 40).center().y()), 1);
    EXPECT_TRUE(window.grab().save(ShellTest::shotPath("walkthrough_tip_mirrored_at_the_right_edge.png")));
    executor.finish();
}

// Takes one tab widget from empty to three pages and then through its tool bar and its painted
// rule; later checks build on the state left by earlier ones.
TEST(LumekTabWidgetLook, TabsPagesToolBarActionsAndRule)
{
    ShellTest::app();
    LumekTabWidget tabs;
    QSignalSpy changed(&tabs, &LumekTabWidget::currentChanged);
    EXPECT_EQ(tabs.currentWidget(), nullptr);
    // A widget that is never added as a page, used to show that looking it up gives -1 and that
    // selecting it changes nothing and emits nothing.
    QWidget stranger;
    EXPECT_EQ(tabs.indexOf(&stranger), -1);
    EXPECT_EQ(tabs.pages()->contentsMargins(), QMargins(4, 6, 4, 4));

    auto *first = new QLabel(QStringLiteral("First page"));
    EXPECT_EQ(tabs.addTab(first, QStringLiteral("One")), 0);
    EXPECT_EQ(changed.count(), 1);
    // The first page becomes current by itself. takeFirst() reads the reported index and also
    // empties the spy, so the next count starts at 0 again.
    EXPECT_EQ(changed.takeFirst().at(0).toInt(), 0);
    EXPECT_EQ(tabs.currentWidget(), first);
    auto *second = new QLabel(QStringLiteral("Second page"));
    auto *third = new QLabel(QStringLiteral("Third page"));
    EXPECT_EQ(tabs.addTab(second, QStringLiteral("Two")), 1);
    EXPECT_EQ(tabs.addTab(third, QStringLiteral("Three")), 2);
    EXPECT_EQ(changed.count(), 0) << "later pages do not become current";
    tabs.setCurrentWidget(&stranger);
    EXPECT_EQ(tabs.currentWidget(), first);
    EXPECT_EQ(changed.count(), 0);
    tabs.setCurrentWidget(third);
    EXPECT_EQ(tabs.tabBar()->currentIndex(), 2);
    EXPECT_EQ(tabs.currentWidget(), third);
    // An assertion that stops the test, because takeFirst() on an empty spy would be invalid.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).toInt(), 2);
    tabs.setTabText(1, QStringLiteral("Deux"));
    tabs.setTabToolTip(1, QStringLiteral("The second"));
    EXPECT_EQ(tabs.tabBar()->tabText(1), QStringLiteral("Deux"));
    EXPECT_EQ(tabs.tabBar()->tabToolTip(1), QStringLiteral("The second"));

    // Actions of the widget itself show on the corner tool bar.
    QAction play(QStringLiteral("Play"));
    tabs.addAction(&play);
    EXPECT_TRUE(tabs.toolBar()->actions().contains(&play));
    QAction *separator = tabs.addSeparator();
    EXPECT_TRUE(separator->isSeparator());
    // The stretch takes up the free width between the action and the button added next, which is
    // what moves that button to the right end.
    tabs.addStretch();
    auto *end = new QToolButton;
    end->setText(QStringLiteral("End"));
    EXPECT_NE(tabs.addToolBarWidget(end), nullptr);
    tabs.resize(520, 200);
    tabs.show();
    QApplication::processEvents();
    // Positions are only meaningful after the show and the event processing above have laid out
    // the tool bar. The button's right edge may be up to 12 pixels off the widget's edge.
    EXPECT_NEAR(end->mapTo(&tabs, QPoint(end->width(), 0)).x(), tabs.width(), 12) << "pushed to the right end";
    EXPECT_LT(tabs.toolBar()->widgetForAction(&play)->mapTo(&tabs, QPoint(0, 0)).x(), tabs.width() / 2);

    // The rule: two pixels in AlternateBase across the top of the pages.
    QPalette palette = tabs.palette();
    // A strong colour set just for this test, so that a matching pixel can only come from the
    // AlternateBase role.
    palette.setColor(QPalette::AlternateBase, QColor(200, 40, 40));
    tabs.setPalette(palette);
    const QImage shot = tabs.grab().toImage();
    EXPECT_TRUE(shot.save(ShellTest::shotPath("lumek_tab_widget_three_pages.png")));
    // The geometry is relative to the parent of the pages, so it is used directly as a position in
    // the picture of the tab widget. Rows top and top + 1 must carry the colour and row top + 3
    // must not.
    const int top = tabs.pages()->geometry().top();
    const int mid = tabs.pages()->geometry().center().x();
    EXPECT_EQ(shot.pixelColor(mid, top), QColor(200, 40, 40));
    EXPECT_EQ(shot.pixelColor(mid, top + 1), QColor(200, 40, 40));
    EXPECT_NE(shot.pixelColor(mid, top + 3), QColor(200, 40, 40));

    tabs.removeAction(&play);
    EXPECT_FALSE(tabs.toolBar()->actions().contains(&play));
}

} // namespace walkthrough_widgets_test
