/*
 * Runs the scroll area, the content-sized text edit, stacked widget and list view, and the grid
 * label helpers with real Qt widgets, and checks sizes, scroll ranges and signs of life in exact
 * pixels. Each test first gets the shared application, because no QWidget can be built without
 * one. The scroll area tests mostly go through one helper, whose frameless 200 px viewport lets
 * expected positions be worked out by hand. Where Qt or the widget reacts through queued events or
 * timers, the test runs the event loop before it reads a size or a scroll value.
 */
#include "tarnix_widgets/semi_scroll_area.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>

namespace {

// A widget of a fixed preferred height that grows no further by itself.
class ScrollTestContent : public QWidget
{
public:
    explicit ScrollTestContent(int height) : m_hint(height) { setHeight(height); }
    QSize sizeHint() const override { return QSize(50, m_hint); }
    // Setting both limits to one value fixes the height, whatever the size policy or a layout asks
    // for.
    void setHeight(int height)
    {
        setMinimumHeight(height);
        setMaximumHeight(height);
    }

private:
    // Keeps the height given at construction. A later setHeight() moves only the limits, so the
    // hint and the real height can differ.
    int m_hint;
};

// A vertical area with a frameless 200 by 200 viewport.
std::unique_ptr<SemiScrollArea> scrollTestArea(int contentHeight, ScrollTestContent **content)
{
    auto area = std::make_unique<SemiScrollArea>(Qt::Vertical);
    area->setFrameShape(QFrame::NoFrame);
    // With the bar never shown, the viewport keeps its full width of 200. The hidden bar still has
    // a range and a value, and the tests read their scroll positions from it.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    *content = new ScrollTestContent(contentHeight);
    (*content)->setMaximumHeight(QWIDGETSIZE_MAX);
    (*content)->setMinimumHeight(contentHeight);
    // The area owns the content from here on and deletes it when another widget is set, so the
    // pointer handed back must not outlive the area. The fixed height has been lifted just above,
    // leaving a minimum only, so that the area can make the content taller.
    area->setWidget(*content);
    area->resize(200, 200);
    area->show();
    return area;
}

} // namespace

TEST(SemiScrollAreaTest, FillViewportSizesTheWidget)
{
    WidgetTestSupport::application();
    ScrollTestContent *content = nullptr;
    auto area = scrollTestArea(80, &content);
    // Acceptable at its hint of 80, though it could grow.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The helper left a minimum equal to the content height. Without this line that minimum alone
    // would give 80, and the check would say nothing about the size hint.
    content->setMinimumHeight(0);
    area->setFillViewport(false);
    ASSERT_EQ(area->viewport()->height(), 200);
    EXPECT_EQ(content->height(), 80);
    EXPECT_EQ(content->width(), 200);
    // Filling stretches the content from 80 to the viewport's 200 although its size policy treats
    // the hint as a maximum. Turning it off again must bring back 80, so the stretched height may
    // not stick.
    area->setFillViewport(true);
    EXPECT_EQ(content->height(), 200);
    area->setFillViewport(false);
    EXPECT_EQ(content->height(), 80);
}

TEST(SemiScrollAreaTest, ShrinkingWidgetKeepsTheRangeUntilScrolledBack)
{
    WidgetTestSupport::application();
    ScrollTestContent *content = nullptr;
    auto area = scrollTestArea(600, &content);
    QScrollBar *bar = area->verticalScrollBar();
    // The range is the content less the viewport: 600 - 200 = 400.
    EXPECT_EQ(bar->maximum(), 400);
    EXPECT_EQ(bar->singleStep(), 20);
    EXPECT_EQ(bar->pageStep(), 200);
    bar->setValue(300);
    EXPECT_EQ(content->y(), -300);
    // At 350 px the content needs a range of only 150, but the view stands at 300. Cutting the
    // range at once would make the view jump, so the maximum drops just to the current value and
    // the area reports that it is past its end.
    content->setMinimumHeight(350);
    content->setMaximumHeight(350);
    content->resize(200, 350);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 300);
    EXPECT_EQ(bar->value(), 300);
    EXPECT_TRUE(area->isPastEnd());
    // Scrolling back to 100 brings the view inside the real range, and the maximum can now fall to
    // 350 - 200 = 150.
    bar->setValue(100);
    EXPECT_EQ(bar->maximum(), 150);
    EXPECT_FALSE(area->isPastEnd());
}

TEST(SemiScrollAreaTest, EnsureVisible)
{
    WidgetTestSupport::application();
    struct Case
    {
        int content, start, position, margin, expected;
    };
    const Case cases[] = {
        {1000, 0, 500, 10, 310},  // below the view: its end comes into sight
        {400, 0, 500, 10, 200},   // but never past the maximum
        {1000, 400, 300, 10, 290}, // above the view
        {1000, 20, 5, 10, 0},     // not below 0
        {1000, 100, 200, 10, 100}, // already visible
    };
    // Each case gets a fresh area, so no scroll position or leftover range carries over. In the
    // first, position 500 with margin 10 must end at the lower edge: 510 - 200 = 310. With 400 px
    // of content the same sum is cut to the maximum of 200. In the last, 190 to 210 already lies
    // within 100 to 300, so nothing moves.
    for (const Case &c : cases) {
        ScrollTestContent *content = nullptr;
        auto area = scrollTestArea(c.content, &content);
        area->verticalScrollBar()->setValue(c.start);
        area->ensureVisible(c.position, c.margin);
        EXPECT_EQ(area->verticalScrollBar()->value(), c.expected) << c.position << " from " << c.start;
    }
    ScrollTestContent *content = nullptr;
    auto area = scrollTestArea(1000, &content);
    auto *child = new QWidget(content);
    child->setGeometry(0, 600, 50, 40);
    // The margin of 45 is the child's height of 40 plus the 5 passed in. The view therefore ends
    // 25 px below the child's bottom at 640, and 665 - 200 gives 465.
    area->ensureWidgetVisible(child, 5);
    // Centre 620, margin 45: its end at 665 meets the view's end.
    EXPECT_EQ(area->verticalScrollBar()->value(), 465);
}

TEST(SemiScrollAreaTest, SizeHints)
{
    WidgetTestSupport::application();
    SemiScrollArea empty(Qt::Vertical);
    const int e = empty.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &empty);
    const int f = 2 * empty.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &empty);
    // Across the scroll direction the hint leaves room for the scroll bar, both frame edges and 50
    // px of content; along it, a flat 100 is asked for. The metrics come from the style, so the
    // test holds under different styles.
    EXPECT_EQ(empty.minimumSizeHint(), QSize(e + f + 50, 100));
    EXPECT_EQ(empty.sizeHint(), empty.minimumSizeHint());
    SemiScrollArea horizontal(Qt::Horizontal);
    auto *w = new QWidget;
    auto *inner = new QWidget;
    inner->setFixedSize(70, 30);
    (new QHBoxLayout(w))->addWidget(inner);
    horizontal.setWidget(w);
    // The same rule with the axes swapped: 100 along the width, and the content's own minimum
    // height plus frame and bar across it.
    EXPECT_EQ(horizontal.minimumSizeHint(), QSize(100, f + w->minimumSizeHint().height() + e));
    // Shows that the layout margins around the 30 px inner widget are part of the hint, so the
    // check above does not merely compare the inner height.
    EXPECT_GT(w->minimumSizeHint().height(), 30);
    EXPECT_EQ(horizontal.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(horizontal.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Replacing the widget deletes the old one.
    QPointer<QWidget> old(w);
    // No event loop runs between this call and the check, so the old widget has to be deleted at
    // once and not through deleteLater(). The QPointer turns null when that happens.
    horizontal.setWidget(nullptr);
    EXPECT_TRUE(old.isNull());
}

TEST(SemiScrollAreaTest, DragNearTheEndAutoScrolls)
{
    WidgetTestSupport::application();
    ScrollTestContent *content = nullptr;
    auto area = scrollTestArea(260, &content);
    area->setDragAutoScroll(true);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), 60);
    // A held button 10 px above the bottom edge.
    QTest::mouseMove(content, QPoint(100, 190));
    // The event is built by hand to carry a held button: for a move, the first button argument is
    // empty and the second holds the buttons that are down. Its position is in content
    // coordinates, which match the viewport's only while the bar is at 0.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 190), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &move);
    EXPECT_TRUE(area->isAutoScrolling());
    // The wait covers exactly one tick, which moves the bar by 20. A changed tick interval or step
    // size needs new numbers here.
    QTest::qWait(150);
    EXPECT_EQ(bar->value(), 20);
    // Scrolling must end by itself once the maximum of 60 is reached, with no further mouse event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !area->isAutoScrolling(); }, 2000));
    EXPECT_EQ(bar->value(), 60);
    // Back in the middle, or released: it stops.
    bar->setValue(0);
    QMouseEvent nearTop(QEvent::MouseMove, QPointF(100, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &nearTop);
    // Already at the start: the first tick stops it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !area->isAutoScrolling(); }, 2000));
    EXPECT_EQ(bar->value(), 0);
    QMouseEvent bottom(QEvent::MouseMove, QPointF(100, 195), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Movement starts and stops the scrolling directly inside the event handler, so these checks
    // need no waiting.
    QCoreApplication::sendEvent(content, &bottom);
    EXPECT_TRUE(area->isAutoScrolling());
    QMouseEvent middle(QEvent::MouseMove, QPointF(100, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &middle);
    EXPECT_FALSE(area->isAutoScrolling());
    // Starts it once more, because the release below must stop it even though the pointer is still
    // near the edge.
    QCoreApplication::sendEvent(content, &bottom);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 195), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &release);
    EXPECT_FALSE(area->isAutoScrolling());
}

TEST(ShrinkWrappedTextEditTest, HeightFollowsLinesBetweenBounds)
{
    WidgetTestSupport::application();
    ShrinkWrappedTextEdit edit;
    edit.setMinimumLines(1);
    edit.setMaximumLines(5);
    edit.resize(400, 100);
    edit.show();
    const int spacing = edit.fontMetrics().lineSpacing();
    // Everything in the height that is not text: the document margin and the frame, each counted
    // at top and bottom.
    const int extra = static_cast<int>(2 * edit.document()->documentMargin()) + 2 * edit.frameWidth();
    QStringList lines;
    int previous = 0;
    for (int n = 1; n <= 7; ++n) {
        lines << QStringLiteral("line %1").arg(n);
        edit.setPlainText(lines.join('\n'));
        QCoreApplication::processEvents();
        const int content = edit.sizeHint().height() - extra;
        EXPECT_GE(content, std::min(n, 5) * spacing - 2) << n;
        EXPECT_LE(content, std::min(n, 5) * spacing + 4) << n;
        if (n > 1 && n <= 5) {
            EXPECT_GT(edit.sizeHint().height(), previous) << n;
        } else if (n > 5) {
            EXPECT_EQ(edit.sizeHint().height(), previous) << n;
        }
        previous = edit.sizeHint().height();
    }
    EXPECT_EQ(edit.sizeHint().width(), 50);
    EXPECT_EQ(edit.sizeHint().height(), 5 * spacing + extra);
    // One line really is one line high in a layout.
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    auto *single = new ShrinkWrappedTextEdit;
    single->setMinimumLines(1);
    single->setMaximumLines(5);
    layout->addWidget(single);
    layout->addStretch();
    single->setPlainText(QStringLiteral("one"));
    holder.resize(300, 400);
    holder.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(single->height(), single->sizeHint().height());
    EXPECT_LT(single->height(), 2 * spacing + extra);

    // The bound set last wins and pulls the other along: a maximum of 3 lowers the minimum from 4
    // to 3. A maximum of 0 is not taken as a bound, so the minimum stays at 3.
    edit.setMinimumLines(4);
    edit.setMaximumLines(3);
    EXPECT_EQ(edit.minimumLines(), 3u);
    edit.setMaximumLines(0);
    EXPECT_EQ(edit.minimumLines(), 3u);
    edit.setMinimumLines(6);
    edit.setMaximumLines(2);
    // The other way round: the maximum is 2 by now, and a minimum of 4 raises it to 4.
    edit.setMinimumLines(4);
    EXPECT_EQ(edit.maximumLines(), 4u);
}

TEST(ShrinkWrappedStackedWidgetTest, FollowsTheCurrentPage)
{
    WidgetTestSupport::application();
    ShrinkWrappedStackedWidget stack;
    EXPECT_EQ(stack.sizeHint(), QSize(0, 0));
    auto page = [](int w, int h) {
        auto *label = new QLabel;
        label->setFixedSize(w, h);
        return label;
    };
    stack.addWidget(page(300, 40));
    stack.addWidget(page(100, 200));
    stack.setCurrentIndex(1);
    EXPECT_EQ(stack.sizeHint(), QSize(100, 200));
    // Bit 1 takes the width from the widest page and leaves the height to the current one: 300
    // from the first page, 200 from the second. With 3 both come from the largest page, so the 40
    // px page still gets a height of 200.
    stack.setFullSizeDirections(1);
    EXPECT_EQ(stack.sizeHint(), QSize(300, 200));
    EXPECT_EQ(stack.minimumSizeHint().width(), 300);
    stack.setCurrentIndex(0);
    EXPECT_EQ(stack.sizeHint(), QSize(300, 40));
    stack.setFullSizeDirections(3);
    EXPECT_EQ(stack.sizeHint(), QSize(300, 200));
}

TEST(ShrinkWrappedListViewTest, SizeHintFromItems)
{
    WidgetTestSupport::application();
    QStandardItemModel model;
    for (int i = 0; i < 5; ++i) {
        auto *item = new QStandardItem(QStringLiteral("row %1").arg(i));
        item->setSizeHint(QSize(80, 20));
        model.appendRow(item);
    }
    ShrinkWrappedListView view;
    view.setModel(&model);
    // Value 2 wraps the height alone: five rows of 20 make 100 plus the frame, while the width
    // stays what a plain QListView asks for.
    view.setShrinkWrapDirections(2);
    EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(view.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    view.resize(200, 300);
    view.show();
    QCoreApplication::processEvents();
    const int frame = view.frameWidth();
    QListView plain;
    EXPECT_EQ(view.sizeHint().height(), 100 + 2 * frame);
    EXPECT_EQ(view.sizeHint().width(), plain.sizeHint().width());
    EXPECT_LE(view.minimumSizeHint().height(), 100 + 2 * frame);
    model.appendRow(new QStandardItem(QStringLiteral("more")));
    model.item(5)->setSizeHint(QSize(80, 20));
    // The view lays out changed items later, from the event loop, so the new row's 20 px count
    // only after this.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.sizeHint().height(), 120 + 2 * frame);
    view.setShrinkWrapDirections(3);
    const int extent = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    // Wrapping the width as well reserves room for a vertical scroll bar next to the 80 px rows.
    EXPECT_EQ(view.sizeHint().width(), 80 + extent + 2 * frame);
}

// A popup lays its list out at the list's first small size and only then
// gives it the height of its rows; the rows must fit without a scroll bar.
TEST(ShrinkWrappedListViewTest, RowsLaidOutSmallFitOnceGrownToTheirHeight)
{
    WidgetTestSupport::application();
    QStandardItemModel model;
    for (int i = 0; i < 5; ++i) {
        auto *item = new QStandardItem(QStringLiteral("row %1").arg(i));
        item->setSizeHint(QSize(80, 20));
        model.appendRow(item);
    }
    struct Case {
        const char *name;
        int grownRows;
        int expectedMaximum;
    };
    const Case cases[] = {
        {"all rows fit", 5, 0},
        {"three of five rows fit", 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget popup(nullptr, Qt::Popup);
        auto *view = new ShrinkWrappedListView(&popup);
        view->setFrameShape(QFrame::NoFrame);
        view->setShrinkWrapDirections(2);
        view->setModel(&model);
        view->setGeometry(0, 0, 120, 30);
        popup.resize(120, 30);
        popup.show();
        QCoreApplication::processEvents();
        // The case means something only if the small first layout really needed scrolling: five
        // rows of 20 px do not fit into 30.
        ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
        // Without a frame the full hint is the 100 px of the rows; three rows take 60. The
        // expected maximum of 2 counts rows, not pixels, as the list scrolls by item: 5 - 3 = 2.
        const int height = c.grownRows == 5 ? view->sizeHint().height() : c.grownRows * 20;
        popup.resize(120, height);
        view->setGeometry(0, 0, 120, height);
        QTest::qWait(150);
        EXPECT_EQ(view->verticalScrollBar()->maximum(), c.expectedMaximum);
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.expectedMaximum > 0);
        EXPECT_EQ(view->indexAt(QPoint(5, 5)).row(), 0);
        if (c.expectedMaximum > 0) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            // At the end of the range the last row must reach the bottom of the view, which shows
            // that the range is not one row short.
            EXPECT_EQ(view->indexAt(QPoint(5, view->viewport()->height() - 5)).row(), 4);
        }
    }
}

TEST(LayoutUtilsTest, AlignGridLabelColumns)
{
    WidgetTestSupport::application();
    QWidget a, b;
    auto *first = new QGridLayout(&a);
    auto *second = new QGridLayout(&b);
    auto *spanning = new QLabel(QStringLiteral("spans"));
    spanning->setMinimumWidth(500);
    first->addWidget(spanning, 0, 0, 1, 2);
    auto *label = new QLabel;
    label->setMinimumWidth(90);
    first->addWidget(label, 1, 0);
    auto *wide = new QLabel;
    wide->setMinimumWidth(130);
    second->addWidget(new QLabel, 0, 1);
    second->addWidget(wide, 1, 0);
    // The result is the largest of the given minimum and the labels that sit in column 0 alone:
    // 40, 90 and 130 give 130. The 500 px label spans two columns and must not count, or it would
    // push the fields far to the right. Both grids receive the common width.
    EXPECT_EQ(alignGridLabelColumns({first, second}, 40), 130);
    EXPECT_EQ(first->columnMinimumWidth(0), 130);
    EXPECT_EQ(second->columnMinimumWidth(0), 130);
    // A given minimum above all labels wins.
    EXPECT_EQ(alignGridLabelColumns({first}, 200), 200);

    QWidget hidden;
    setRetainSizeWhenHidden(&hidden);
    EXPECT_TRUE(hidden.sizePolicy().retainSizeWhenHidden());
}
