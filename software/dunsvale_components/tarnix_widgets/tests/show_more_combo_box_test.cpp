/*
 * Drives a combo box whose popup opens with a filtered short list and a button for the rest, and a
 * controller that scrolls an area while the cursor is near or beyond its edge. ComboFixture opens
 * the popup on construction, so the combo tests start from the short list and hide and show it
 * again when they need a new opening. Row numbers differ between popup and combo box, and the
 * tests use that to check that a choice is mapped back. The scrolling test moves the real cursor
 * and waits for timer steps, so it needs a shown window and a running event loop.
 */
#include "tarnix_widgets/auto_scroll_controller.h"
#include "tarnix_widgets/show_more_combo_box.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Keeps rows 1 and 3 of the five items, so popup rows 0 and 1 stand for combo rows 1 and 3.
bool comboTestShortList(const QModelIndex &index)
{
    return index.row() == 1 || index.row() == 3;
}

struct ComboFixture
{
    ComboFixture()
    {
        combo.addItems({QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                        QStringLiteral("four")});
        // The filter is set before the popup opens, so the first opening already shows the short
        // list.
        combo.setShortListFilter(comboTestShortList);
        combo.move(20, 20);
        combo.show();
        combo.showPopup();
    }
    ShowMoreComboBoxPopup *popup() const { return combo.popup(); }
    QStringList shown() const
    {
        QStringList texts;
        // Reads the view's model afresh on each call, so the result follows the switch from the
        // short list to the whole one.
        const QAbstractItemModel *m = popup()->view()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            texts << m->index(row, 0).data().toString();
        return texts;
    }

    // Declared before the combo box because members are built in this order and a widget needs the
    // application object to exist first.
    QApplication &app = WidgetTestSupport::application();
    ShowMoreComboBox combo;
};

} // namespace

TEST(ShowMoreComboBoxTest, ShortListMoreAndBackAtEachOpening)
{
    ComboFixture f;
    ASSERT_NE(f.popup(), nullptr);
    EXPECT_TRUE(f.popup()->isVisible());
    EXPECT_EQ(f.shown(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    // The button is used again after the popup has been hidden and reopened, so the popup has to
    // be kept between openings and not rebuilt.
    QToolButton *more = f.popup()->moreButton();
    EXPECT_EQ(more->text(), QStringLiteral("More..."));
    EXPECT_TRUE(more->isVisible());
    // Placed under the combo box.
    EXPECT_EQ(f.popup()->geometry().topLeft(), f.combo.mapToGlobal(f.combo.rect().bottomLeft()));
    const int shortHeight = f.popup()->height();

    QScrollBar *bar = f.popup()->view()->verticalScrollBar();
    // Gives pending layout work time to finish, since the scroll bar's range is read right after
    // it. A maximum of 0 means there is nothing to scroll.
    QTest::qWait(150);
    EXPECT_EQ(bar->maximum(), 0) << "the short list fits";
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(f.shown().size(), 5);
    EXPECT_FALSE(more->isVisible());
    EXPECT_GT(f.popup()->height(), shortHeight);
    QTest::qWait(150);
    EXPECT_EQ(bar->maximum(), 0) << "the whole list fits once grown";
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(f.popup()->view()->indexAt(QPoint(2, 2)).row(), 0);

    f.combo.hidePopup();
    EXPECT_FALSE(f.popup()->isVisible());
    // Opening again goes back to two rows, the button and the first height; the whole list is not
    // remembered.
    f.combo.showPopup();
    EXPECT_EQ(f.shown().size(), 2);
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(f.popup()->height(), shortHeight);
}

TEST(ShowMoreComboBoxTest, ChoosingWithMouseAndEnter)
{
    for (int byKey = 0; byKey < 2; ++byKey) {
        ComboFixture f;
        QSignalSpy activated(&f.combo, QOverload<int>::of(&QComboBox::activated));
        QListView *view = f.popup()->view();
        // Popup row 1 is the item "three", combo row 3. An index passed on unmapped would show up
        // below as 1.
        const QModelIndex second = view->model()->index(1, 0);
        if (byKey) {
            view->setCurrentIndex(second);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            const QPoint at = view->visualRect(second).center();
            QTest::mouseMove(view->viewport(), at);
            // Handing the move event straight to the viewport makes sure the hover is seen.
            // Hovering alone has to make the row current, before a button is pressed.
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &move);
            EXPECT_EQ(view->currentIndex(), second);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        EXPECT_FALSE(f.popup()->isVisible()) << byKey;
        EXPECT_EQ(f.combo.currentIndex(), 3) << byKey;
        ASSERT_EQ(activated.count(), 1) << byKey;
        EXPECT_EQ(activated.at(0).at(0).toInt(), 3);
    }
}

TEST(ShowMoreComboBoxTest, EscapeAndF4CloseWithoutAChoice)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F4}) {
        ComboFixture f;
        QSignalSpy activated(&f.combo, QOverload<int>::of(&QComboBox::activated));
        QListView *view = f.popup()->view();
        // Makes "three" current in the popup, so a key that wrongly accepted it would change the
        // combo box from 0 to 3.
        view->setCurrentIndex(view->model()->index(1, 0));
        QTest::keyClick(view, key);
        EXPECT_FALSE(f.popup()->isVisible()) << key;
        EXPECT_EQ(activated.count(), 0);
        EXPECT_EQ(f.combo.currentIndex(), 0);
    }
    // An empty combo box opens nothing.
    ShowMoreComboBox empty;
    empty.showPopup();
    EXPECT_EQ(empty.popup(), nullptr);
}

TEST(ShowMoreComboBoxTest, CurrentItemIsSelectedInTheShortList)
{
    ComboFixture f;
    // The fixture has already opened the popup. It is closed first because the combo box's current
    // item is to be picked up at the next opening, where combo row 3 becomes popup row 1.
    f.combo.hidePopup();
    f.combo.setCurrentIndex(3);
    f.combo.showPopup();
    QListView *view = f.popup()->view();
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
}

TEST(AutoScrollControllerTest, StepsGrowWithTheDistanceBeyondTheEdge)
{
    WidgetTestSupport::application();
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    // Content 5000 high in a 300 high area leaves plenty of range, so from 2000 the bar can move
    // by the full step in each case without meeting an end.
    content->setFixedSize(200, 5000);
    area.setWidget(content);
    area.resize(300, 300);
    // Leaves room on the screen above the area, since one case puts the cursor 100 pixels above
    // the viewport.
    area.move(0, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(2000);
    AutoScrollController controller(&area);
    EXPECT_EQ(controller.interval(), 50);
    QSignalSpy scrolled(&controller, &AutoScrollController::scrolled);

    const QRect viewport = area.viewport()->rect();
    EXPECT_TRUE(controller.isInScrollMargin(QPoint(100, 8)));
    EXPECT_TRUE(controller.isInScrollMargin(QPoint(viewport.right() - 16, 100)));
    EXPECT_FALSE(controller.isInScrollMargin(QPoint(100, 100)));

    struct Case
    {
        int y;
        int change;
    };
    // The farther out the cursor, the larger the step: 16 just inside the top edge, 40 at 32
    // pixels above it and 64 at 100 above. Taken in order, the bar is expected to go from 2000 to
    // 1936, 1920 and 1880.
    for (const Case c : {Case{-100, -64}, Case{8, -16}, Case{-32, -40}}) {
        QCursor::setPos(area.viewport()->mapToGlobal(QPoint(100, c.y)));
        // Earlier cases have moved the bar, so each one is measured from where it stands now.
        const int before = bar->value();
        scrolled.clear();
        controller.scroll(AutoScrollController::Vertical);
        ASSERT_TRUE(scrolled.wait(1000)) << c.y;
        EXPECT_EQ(scrolled.at(0).at(0).toPoint(), QPoint(0, c.change)) << c.y;
        EXPECT_EQ(bar->value(), before + c.change) << c.y;
    }
    // Out of the band: the axis has nothing to do and the timer stops.
    QCursor::setPos(area.viewport()->mapToGlobal(QPoint(100, 150)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isScrolling(); }, 1000));
    EXPECT_EQ(controller.directions(), 0u);

    controller.setEnabled(false);
    controller.scroll(AutoScrollController::Vertical);
    // While disabled, the controller refuses to start and denies the margin even for the point
    // that counted as inside it above.
    EXPECT_FALSE(controller.isScrolling());
    EXPECT_FALSE(controller.isInScrollMargin(QPoint(100, 8)));
    controller.setEnabled(true);
    // The two axes are stopped one by one, and scrolling goes on until the last is gone. The
    // cursor still rests outside the band, but no event loop runs between these calls, so no timer
    // step can interfere.
    controller.scroll(AutoScrollController::Vertical | AutoScrollController::Horizontal);
    controller.stopScrolling(AutoScrollController::Vertical);
    EXPECT_TRUE(controller.isScrolling());
    controller.stopScrolling(AutoScrollController::Horizontal);
    EXPECT_FALSE(controller.isScrolling());
}

TEST(ShowMoreComboBoxTest, PopupPictureMatchesTheReference)
{
    ComboFixture f;
    f.combo.hidePopup();
    f.combo.setCurrentIndex(3);
    f.combo.showPopup();
    QCoreApplication::processEvents();
    const QImage picture = f.popup()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected(QStringLiteral(TIRNEL_TEST_DATA_DIR "/show_more_popup.png"));
    ASSERT_FALSE(expected.isNull());
    // The same pixel positions are read from both pictures, so their sizes have to match before
    // going on.
    ASSERT_EQ(picture.size(), expected.size());
    QListView *view = f.popup()->view();
    // Samples near the right end of a row, away from its text, and converts from viewport to popup
    // coordinates because the picture covers the whole popup. These serve directly as pixels,
    // which needs a device pixel ratio of 1.
    auto inPopup = [&](int row) {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        return view->viewport()->mapTo(f.popup(), QPoint(r.right() - 4, r.center().y()));
    };
    const QPoint button = f.popup()->moreButton()->geometry().center();
    struct Point
    {
        const char *what;
        QPoint at;
    };
    const Point points[] = {
        {"plain row", inPopup(0)},
        {"current row", inPopup(1)},
        {"frame", QPoint(0, picture.height() / 2)},
        {"below the button text", QPoint(button.x(), f.popup()->moreButton()->geometry().bottom() - 1)},
    };
    // Comparing a few points keeps font rendering out of the result. The three channel differences
    // are added up: 8, 8 and 8 make 24 and pass, 9, 8 and 8 do not.
    for (const Point &p : points) {
        const QRgb a = picture.pixel(p.at);
        const QRgb b = expected.pixel(p.at);
        EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 24)
            << p.what << std::hex << " " << a << " " << b;
    }
    // The current row shows the highlight whatever the style.
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    const QRgb current = picture.pixel(inPopup(1));
    const QRgb plain = picture.pixel(inPopup(0));
    EXPECT_NE(current, plain);
    EXPECT_LE(std::abs(qRed(current) - highlight.red()) + std::abs(qGreen(current) - highlight.green()) +
                  std::abs(qBlue(current) - highlight.blue()),
              60);
}
