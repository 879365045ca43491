/*
 * Drives a vertical layout of three draggable cards with synthetic mouse events and checks card
 * positions, layout order, signals and the change events each card receives. The fixture builds
 * the same column for every test, and its press, move and release helpers share one send function
 * that works in parent coordinates. Each sent event is followed by a layout pass, so the tests can
 * read geometry at once without running an event loop.
 */
#include "tarnix_widgets/drag_box_layout.h"

#include "widget_test_app.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A card that records the pick-up and put-down events it receives.
class DragBoxCard : public QWidget
{
public:
    using QWidget::QWidget;
    std::vector<int> changes;

protected:
    bool event(QEvent *event) override
    {
        // Change 0 is the pick-up and 1 the put-down, so a finished press and release leaves {0,
        // 1}. The event still goes on to QWidget afterwards.
        if (event->type() == DragBoxLayoutChangeEvent::eventType())
            changes.push_back(static_cast<DragBoxLayoutChangeEvent *>(event)->change());
        return QWidget::event(event);
    }
};

class DragBoxLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WidgetTestSupport::application();
        parent = std::make_unique<QWidget>();
        // Three cards of 30 pixels take y 0, 30 and 60, which leaves 60 free pixels below them for
        // the clamping test.
        parent->resize(30, 150);
        layout = new DragBoxLayout(QBoxLayout::TopToBottom, parent.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setAlignment(Qt::AlignTop);
        for (int i = 0; i < 3; ++i) {
            auto *card = new DragBoxCard;
            card->setFixedSize(30, 30);
            layout->addDraggableWidget(card);
            cards.push_back(card);
        }
        parent->show();
        // Applies the geometry now; otherwise the cards would wait for an event loop to be placed.
        layout->activate();
    }

    // Moves and presses straight to the widget, which holds the implicit grab.
    void send(QWidget *widget, QEvent::Type type, QPoint parentPos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Mapped afresh for each event because the card moves during a drag: with the card at y
        // 20, parent y 35 becomes local y 15.
        const QPoint pos = widget->mapFrom(parent.get(), parentPos);
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        layout->activate();
    }
    void press(QWidget *w, QPoint at, Qt::MouseButton b = Qt::LeftButton) { send(w, QEvent::MouseButtonPress, at, b, b); }
    void moveHeld(QWidget *w, QPoint at) { send(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QWidget *w, QPoint at) { send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

    std::unique_ptr<QWidget> parent;
    DragBoxLayout *layout = nullptr;
    std::vector<DragBoxCard *> cards;
};

TEST_F(DragBoxLayoutTest, DraggedWidgetPassesANeighbourCentre)
{
    QSignalSpy started(layout, &DragBoxLayout::dragStarted);
    QSignalSpy dropped(layout, &DragBoxLayout::itemDropped);
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    ASSERT_EQ(cards[1]->geometry(), QRect(0, 30, 30, 30));

    // The card is held 15 pixels below its top, so a pointer at y 35 puts its top at 20 and its
    // lower edge at 50, beyond the neighbour's centre at 45.
    press(cards[0], {15, 15});
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(cards[0]->changes, std::vector<int>({0}));
    moveHeld(cards[0], {15, 18});
    EXPECT_EQ(cards[0]->y(), 0) << "within the drag distance nothing moves";
    moveHeld(cards[0], {15, 35});
    EXPECT_EQ(layout->indexOf(cards[0]), 1);
    EXPECT_EQ(cards[1]->y(), 0) << "the neighbour makes room at once";
    EXPECT_EQ(cards[0]->y(), 20) << "the dragged card stays under the pointer";

    release(cards[0], {15, 35});
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).value<QWidget *>(), cards[0]);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(cards[0]->changes, std::vector<int>({0, 1}));
    EXPECT_EQ(cards[0]->y(), 30) << "snaps into its slot";
    EXPECT_EQ(layout->draggedItem(), nullptr);

    // Back up again past the first card's centre.
    press(cards[0], {15, 45});
    // The card now starts at y 30 and is again held 15 pixels down, so its top goes to 5, above
    // the other card's centre at 15.
    moveHeld(cards[0], {15, 20});
    EXPECT_EQ(layout->indexOf(cards[0]), 0);
    release(cards[0], {15, 20});
    EXPECT_EQ(cards[0]->y(), 0);
}

TEST_F(DragBoxLayoutTest, DragIsClampedToTheParent)
{
    press(cards[2], {15, 75});
    moveHeld(cards[2], {15, 1000});
    // QRect::bottom() is y + height - 1, so 149 means the card lies at y 120, flush with the
    // parent's lower edge.
    EXPECT_EQ(cards[2]->geometry().bottom(), 149);
    EXPECT_EQ(layout->indexOf(cards[2]), 2);
    moveHeld(cards[2], {15, -1000});
    EXPECT_EQ(cards[2]->y(), 0);
    // One large move carries the card past both neighbours, not just one place.
    EXPECT_EQ(layout->indexOf(cards[2]), 0);
    release(cards[2], {15, -1000});
    EXPECT_EQ(cards[2]->y(), 0);
    EXPECT_EQ(cards[0]->y(), 30);
}

TEST_F(DragBoxLayoutTest, ClickWithoutDragPutsTheCardDown)
{
    QSignalSpy started(layout, &DragBoxLayout::dragStarted);
    QSignalSpy dropped(layout, &DragBoxLayout::itemDropped);
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    press(cards[1], {15, 45}, Qt::RightButton);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(layout->draggedItem(), nullptr);

    press(cards[1], {15, 45});
    release(cards[1], {15, 45});
    EXPECT_EQ(started.count(), 1);
    // The press alone emits dragStarted and the card gets both change events, but itemDropped and
    // dragEnded need a real drag.
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(cards[1]->changes, std::vector<int>({0, 1}));
    EXPECT_EQ(layout->draggedItem(), nullptr);

    // A later move with the button held but no press drags nothing.
    moveHeld(cards[1], {15, 100});
    EXPECT_EQ(cards[1]->y(), 30);
    // Nor does a move without the button while a card is picked up.
    press(cards[1], {15, 45});
    send(cards[1], QEvent::MouseMove, {15, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(cards[1]->y(), 30);
    EXPECT_FALSE(layout->isDragging());
}

TEST_F(DragBoxLayoutTest, DeletingTheDraggedWidgetEndsTheDrag)
{
    // The connection is kept so that it can be cut before the next press: by then cards[0] is
    // dangling and the lambda must not run again.
    const auto deleting = QObject::connect(layout, &DragBoxLayout::dragStarted, [this] { cards[0]->deleteLater(); });
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    press(cards[0], {15, 15});
    moveHeld(cards[0], {15, 40});
    // deleteLater() only posts an event, and no event loop runs here to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->draggedItem(), nullptr);
    EXPECT_FALSE(layout->isDragging());
    EXPECT_EQ(ended.count(), 0);
    QObject::disconnect(deleting);

    // Taking the dragged card out of the layout tells it it is put down.
    press(cards[1], {15, 15});
    moveHeld(cards[1], {15, 40});
    // takeAt() passes the layout item to the caller. Deleting that item leaves the widget alive,
    // so cards[1] can still be used below.
    delete layout->takeAt(layout->indexOf(cards[1]));
    EXPECT_EQ(cards[1]->changes, std::vector<int>({0, 1}));
    EXPECT_EQ(layout->draggedItem(), nullptr);
    release(cards[1], {15, 40});
    // The late release must not add a second put-down.
    EXPECT_EQ(cards[1]->changes, std::vector<int>({0, 1}));
}

} // namespace
