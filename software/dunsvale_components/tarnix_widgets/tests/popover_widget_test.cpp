/*
 * These tests open popovers over an anchor button and check where they appear, how they stack, how
 * they look and what closes them. A small fixture supplies the window, the anchor and a content
 * widget, which the popover borrows and hands back to its old parent on closing. Closed popovers
 * are deleted later, so the tests hold them in guarded pointers and flush deferred deletes
 * themselves. The rules for clicks, wheel and keys depend on an application that filters its
 * events, so they run in a child process with its own QApplication.
 */
#include "tarnix_widgets/popover_widget.h"

#include "test_x_server.h"
#include "widget_test_app.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// A window with one anchor button and a fixed-size content widget.
struct PopoverFixture
{
    // The content starts as a child of the holder and not of the window, so a test can tell
    // whether it was borrowed and given back.
    PopoverFixture(QSize windowSize, QRect anchorGeometry)
    {
        window.resize(windowSize);
        anchor = new QPushButton(QStringLiteral("anchor"), &window);
        anchor->setGeometry(anchorGeometry);
        content = new QLineEdit(&holder);
        // The fixed size makes the popover geometry predictable: 100 by 80 plus the delegate's
        // margins.
        content->setFixedSize(100, 80);
        window.show();
    }
    // The result is null when the popover is refused, for example while the content is already
    // shown in another one.
    QPointer<PopoverWidget> open(Qt::Edge side, bool closable = false, Popover::WidgetDelegate* delegate = nullptr)
    {
        return PopoverWidget::showPopover(content, anchor, anchor->rect(), side, closable, delegate);
    }

    // Declared before the window and so destroyed after it. The content's home outlives a popover
    // that is still a child of the window.
    QWidget holder;
    QWidget window;
    QPushButton* anchor = nullptr;
    QLineEdit* content = nullptr;
};

// Close button in the top-right 10 x 10 px; remembers what it was asked.
class PopoverTestDelegate : public Popover::WidgetDelegate
{
public:
    void setArrowEdge(int edge) override { lastEdge = edge; }
    // The larger top margin makes room for the close button. Content of 100 by 80 gives 106 by 95
    // when closable and 106 by 86 otherwise.
    QMargins contentsMargins(bool closable) override { return closable ? QMargins(3, 12, 3, 3) : QMargins(3, 3, 3, 3); }
    bool isOverCloseButton(const QRect& r, const QPoint& pos) override
    {
        // QRect::right() is the last column inside the rectangle, so right - 9 covers ten columns.
        // In a frame 106 wide these are 96 to 105.
        return QRect(r.right() - 9, r.top(), 10, 10).contains(pos);
    }
    void paint(QPainter* painter, const QRect& r, int, int, bool, bool hovered) override
    {
        // Fills the whole frame with one colour, so a single pixel tells which delegate painted
        // and whether the button was hovered.
        painter->fillRect(r, hovered ? Qt::red : Qt::blue);
        ++paints;
    }
    int lastEdge = -1;
    int paints = 0;
};

// Checks side, position and arrow for anchors with and without room around them. A popover that
// does not fit on the wanted side goes to the opposite one, and along the anchor it is pushed back
// into the window.
TEST(PopoverWidgetTest, Placement)
{
    struct Case
    {
        const char* name;
        QSize window;
        QRect anchor;
        Qt::Edge side;
        // The popover edge that faces the anchor, so it is the opposite of the side it opened on.
        // 0 means that no side had room.
        int edge;
        // Centred on the anchor in whole pixels. An anchor from 150 to 189 has its centre at 169,
        // and 169 - 50 gives x = 119.
        QRect geometry;
        // How far the wanted position lies from the real one, so the arrow still points at the
        // anchor. Near the left edge the centre is 9, the popover wants x = -41 and gets 0, so the
        // offset is -41. Near the right edge it wants 339 and gets 300, which gives 39.
        int offset;
    };
    const Case cases[] = {
        {"below with room", {400, 300}, {150, 100, 40, 20}, Qt::BottomEdge, Qt::TopEdge, {119, 120, 100, 80}, 0},
        {"below near the bottom opens above", {400, 300}, {150, 250, 40, 20}, Qt::BottomEdge, Qt::BottomEdge, {119, 170, 100, 80}, 0},
        {"above with room", {400, 300}, {150, 150, 40, 20}, Qt::TopEdge, Qt::BottomEdge, {119, 70, 100, 80}, 0},
        {"above near the top opens below", {400, 300}, {150, 10, 40, 20}, Qt::TopEdge, Qt::TopEdge, {119, 30, 100, 80}, 0},
        {"near the left edge shifts right", {400, 300}, {0, 100, 20, 20}, Qt::BottomEdge, Qt::TopEdge, {0, 120, 100, 80}, -41},
        {"near the right edge shifts left", {400, 300}, {380, 100, 20, 20}, Qt::BottomEdge, Qt::TopEdge, {300, 120, 100, 80}, 39},
        {"right of the anchor", {400, 300}, {50, 100, 20, 20}, Qt::RightEdge, Qt::LeftEdge, {70, 69, 100, 80}, 0},
        {"left without room turns right", {400, 300}, {50, 100, 20, 20}, Qt::LeftEdge, Qt::LeftEdge, {70, 69, 100, 80}, 0},
        {"left of the anchor", {400, 300}, {250, 100, 20, 20}, Qt::LeftEdge, Qt::RightEdge, {150, 69, 100, 80}, 0},
        {"other side value is below", {400, 300}, {150, 100, 40, 20}, Qt::Edge(0), Qt::TopEdge, {119, 120, 100, 80}, 0},
        {"no room anywhere", {120, 90}, {10, 40, 20, 10}, Qt::BottomEdge, 0, {0, 0, 100, 80}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopoverFixture f(c.window, c.anchor);
        const QPointer<PopoverWidget> popover = f.open(c.side);
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->arrowEdge(), c.edge);
        EXPECT_EQ(popover->geometry(), c.geometry);
        EXPECT_EQ(popover->arrowOffset(), c.offset);
        EXPECT_EQ(popover->parentWidget(), &f.window);
        // Closed before the fixture goes out of scope, so no open popover is carried into the next
        // case.
        PopoverWidget::closePopovers();
    }
    // Processing ordinary events outside an event loop does not run deferred deletes, so they are
    // asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PopoverWidgetTest, StackClosesFromTheTopAndGivesContentBack)
{
    WidgetTestSupport::application();
    PopoverFixture f({400, 300}, {150, 100, 40, 20});
    const QPointer<PopoverWidget> outer = f.open(Qt::BottomEdge);
    ASSERT_TRUE(outer);
    EXPECT_EQ(PopoverWidget::contentWidget(outer), f.content);
    EXPECT_FALSE(f.open(Qt::BottomEdge)) << "content already shown";

    QWidget innerHolder;
    auto* innerContent = new QLineEdit(&innerHolder);
    // The anchor lies inside the outer popover, so this one is stacked on it. The third is stacked
    // in the same way on the second.
    const QPointer<PopoverWidget> inner = PopoverWidget::showPopover(innerContent, f.content, f.content->rect(), Qt::BottomEdge);
    ASSERT_TRUE(inner);
    auto* third = new QLineEdit(&innerHolder);
    const QPointer<PopoverWidget> top = PopoverWidget::showPopover(third, innerContent, innerContent->rect(), Qt::BottomEdge);
    ASSERT_TRUE(top);

    // Closing up to the popover that holds the widget leaves the one below open.
    PopoverWidget::closePopovers(innerContent);
    // A closed popover may be hidden or already deleted, and the guarded pointer covers both
    // cases.
    EXPECT_FALSE(top && top->isVisible());
    EXPECT_FALSE(inner && inner->isVisible());
    EXPECT_TRUE(outer && outer->isVisible());
    EXPECT_EQ(innerContent->parentWidget(), &innerHolder);
    EXPECT_EQ(third->parentWidget(), &innerHolder);

    const QPointer<PopoverWidget> again = PopoverWidget::showPopover(innerContent, f.content, f.content->rect(), Qt::BottomEdge);
    ASSERT_TRUE(again);
    // Closing the bottom one takes those above it along, since their anchors live inside it.
    PopoverWidget::closePopover(outer);
    EXPECT_FALSE(again && again->isVisible());
    EXPECT_FALSE(outer && outer->isVisible());
    EXPECT_EQ(f.content->parentWidget(), &f.holder);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pointer turns null only after the flush above. Until then the closed popover still
    // exists as an object.
    EXPECT_TRUE(outer.isNull());
    // A popover that is gone simply has no content, so callers may ask without checking first.
    EXPECT_EQ(PopoverWidget::contentWidget(outer), nullptr);
    PopoverWidget::closePopover(outer); // null: nothing
}

TEST(PopoverWidgetTest, HidingTheAnchorCloses)
{
    PopoverFixture f({400, 300}, {150, 100, 40, 20});
    const QPointer<PopoverWidget> popover = f.open(Qt::BottomEdge);
    ASSERT_TRUE(popover);
    f.anchor->hide();
    // No events are pumped after hiding the anchor, so the popover has to close within the hide
    // call itself.
    EXPECT_FALSE(popover && popover->isVisible());
    EXPECT_EQ(f.content->parentWidget(), &f.holder);
}

// The frame alone, without the content over it.
QImage popoverFrameImage(PopoverWidget* popover)
{
    QImage image(popover->size(), QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent makes an unpainted frame show up as a wrong pixel.
    image.fill(Qt::transparent);
    // Empty render flags leave out the child widgets, which would otherwise cover the pixel under
    // test.
    popover->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST(PopoverWidgetTest, DelegatesGiveMarginsAndLook)
{
    {
        // Declared before the fixture, so the delegate outlives the open popover that refers to
        // it.
        PopoverTestDelegate custom;
        PopoverFixture f({400, 300}, {150, 100, 40, 20});
        const QPointer<PopoverWidget> popover = f.open(Qt::TopEdge, true, &custom);
        ASSERT_TRUE(popover);
        // Opening above the anchor puts the arrow on the bottom edge, and the delegate is told so.
        EXPECT_EQ(custom.lastEdge, Qt::BottomEdge);
        // 100 + 3 + 3 wide and 80 + 12 + 3 high, from the closable margins.
        EXPECT_EQ(popover->size(), QSize(106, 95));
        // Tracking is needed to see the mouse over the close button while no button is held.
        EXPECT_TRUE(popover->hasMouseTracking());
        PopoverWidget::closePopovers();
    }
    QCoreApplication::processEvents(); // layout requests reach the closed popover after its delegate is gone
    PopoverTestDelegate fallback;
    // Used by popovers that are opened without a delegate of their own.
    PopoverWidget::setDefaultDelegate(&fallback);
    {
        PopoverFixture f({400, 300}, {150, 100, 40, 20});
        const QPointer<PopoverWidget> popover = f.open(Qt::BottomEdge);
        const QImage image = popoverFrameImage(popover);
        EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::blue));
        EXPECT_GT(fallback.paints, 0);
        PopoverWidget::closePopovers();
    }
    // The default is shared by the whole process and points to a local object, so it must be reset
    // before that object goes out of scope.
    PopoverWidget::setDefaultDelegate(nullptr);
    {
        PopoverFixture f({400, 300}, {150, 100, 40, 20});
        const QPointer<PopoverWidget> popover = f.open(Qt::BottomEdge);
        // The built-in look adds no margins here, so the popover is exactly as large as its
        // content.
        EXPECT_EQ(popover->size(), QSize(100, 80));
        const QImage image = popoverFrameImage(popover);
        EXPECT_EQ(image.pixelColor(50, 40).rgb(), QPalette().color(QPalette::Window).rgb());
        PopoverWidget::closePopovers();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The application of the X child: every event passes the popover rules first.
class PopoverTestApplication : public QApplication
{
public:
    using QApplication::QApplication;
    // The filter sees the event before its receiver does. When it returns true the event ends here
    // and no widget is told.
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (PopoverWidget::filterApplicationEvent(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    }
};

// Waits in 10 ms slices for about two seconds at most, then reports the condition as it stands.
bool popoverWaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// Runs only as the child of ApplicationEventRulesUnderX.
TEST(PopoverWidgetChild, ApplicationEventRules)
{
    if (!qEnvironmentVariableIsSet("TARNIX_POPOVER_CHILD"))
        return;
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "popover_child";
    static char* argv[] = {name, nullptr};
    // A process can hold just one QApplication, and this one must be the filtering kind. That is
    // why the test needs a process of its own.
    PopoverTestApplication app(argc, argv);

    PopoverFixture f({400, 300}, {150, 100, 40, 20});
    f.window.move(50, 50);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // Keyboard focus, which is waited for below, is given to widgets in the active window.
    f.window.activateWindow();
    int clicks = 0;
    QObject::connect(f.anchor, &QPushButton::clicked, [&] { ++clicks; });

    // A click on the anchor closes the popover and does not reopen it.
    QObject::connect(f.anchor, &QPushButton::clicked, [&] { f.open(Qt::BottomEdge); });
    QPointer<PopoverWidget> popover = f.open(Qt::BottomEdge);
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popoverWaitFor([&] { return f.content->hasFocus(); }));
    // Had the click reached the anchor, the counter would have risen and the second slot would
    // have opened the popover again.
    QTest::mouseClick(f.anchor, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(popover && popover->isVisible());
    EXPECT_EQ(clicks, 0);

    // A click elsewhere closes it and is delivered.
    popover = f.open(Qt::BottomEdge);
    ASSERT_TRUE(popover);
    QTest::mouseClick(f.anchor, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 0);
    popover = f.open(Qt::BottomEdge);
    // (5, 5) is outside both the anchor and the popover.
    QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(popover && popover->isVisible());
    // A click inside stays.
    popover = f.open(Qt::BottomEdge);
    // The popover stays open from here on and serves the wheel and Escape checks that follow.
    QTest::mouseClick(f.content, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(popover && popover->isVisible());

    // Wheel events outside are dropped, inside they pass.
    struct WheelCounter : QObject
    {
        int wheels = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Wheel)
                ++wheels;
            // Counts without consuming, so the event goes on to the widget as usual.
            return false;
        }
    } counter;
    f.window.installEventFilter(&counter);
    f.content->installEventFilter(&counter);
    auto wheelAt = [&](QWidget* target, QPoint pos) {
        QWheelEvent wheel(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    };
    wheelAt(&f.window, QPoint(5, 5));
    EXPECT_EQ(counter.wheels, 0);
    wheelAt(f.content, QPoint(5, 5));
    // At least one, because a wheel event the content does not accept moves on to its parents and
    // can be counted again at the window.
    EXPECT_GE(counter.wheels, 1);

    // Escape closes only the current popover.
    QWidget innerHolder;
    auto* innerContent = new QLineEdit(&innerHolder);
    QPointer<PopoverWidget> inner = PopoverWidget::showPopover(innerContent, f.content, f.content->rect(), Qt::BottomEdge);
    ASSERT_TRUE(inner);
    // Escape is sent to the inner content, so its popover must have become the current one with
    // focus first.
    ASSERT_TRUE(popoverWaitFor([&] { return innerContent->hasFocus(); }));
    QTest::keyClick(innerContent, Qt::Key_Escape);
    EXPECT_FALSE(inner && inner->isVisible());
    EXPECT_TRUE(popover && popover->isVisible());

    // Resizing the window closes all.
    inner = PopoverWidget::showPopover(innerContent, f.content, f.content->rect(), Qt::BottomEdge);
    ASSERT_TRUE(inner);
    f.window.resize(420, 320);
    // The resize may arrive through the X server, so the closing is waited for.
    EXPECT_TRUE(popoverWaitFor([&] { return !(inner && inner->isVisible()) && !(popover && popover->isVisible()); }));

    // The close button lights up under the mouse and closes on a press.
    PopoverTestDelegate delegate;
    popover = f.open(Qt::BottomEdge, true, &delegate);
    ASSERT_TRUE(popover);
    // For a popover 106 wide this is (102, 4), inside the ten pixel square of the delegate.
    const QPoint button(popover->width() - 4, 4);
    // Starts away from the button, so the next move is a real change from not hovered to hovered.
    QTest::mouseMove(popover, QPoint(20, 40));
    EXPECT_TRUE(popoverWaitFor([&] { return popover && !popover->isCloseHovered(); }));
    QTest::mouseMove(popover, button);
    EXPECT_TRUE(popoverWaitFor([&] { return popover && popover->isCloseHovered(); }));
    // The press alone closes the popover. The release then goes to the window, since the popover
    // is no longer there to take it.
    QTest::mousePress(popover, Qt::LeftButton, {}, button);
    EXPECT_FALSE(popover && popover->isVisible());
    QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(5, 5));

    // Reached only if no fatal assertion ended the test early, and flushed so that the parent can
    // read it.
    printf("popover-child-done\n");
    fflush(stdout);
}

TEST(PopoverWidgetXTest, ApplicationEventRulesUnderX)
{
    WidgetTestSupport::application();
    WidgetTestSupport::TestXServer server({"-screen", "0", "1024x768x24"});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb is in install-deps.sh";
    // Runs the child test by its full name on the private X server, with the variable set that
    // lets its body run.
    const QString output = server.runChild("PopoverWidgetChild.ApplicationEventRules", "TARNIX_POPOVER_CHILD");
    EXPECT_FALSE(output.startsWith("FAILED")) << output.toStdString();
    // Finding no failure is not enough, because a skipped child would also pass. The marker proves
    // that the body ran to its end.
    EXPECT_TRUE(output.contains("popover-child-done")) << output.toStdString();
}

} // namespace
