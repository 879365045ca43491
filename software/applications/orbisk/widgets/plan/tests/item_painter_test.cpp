// The placing tools' common base on a real plan, its state in the real mode
// machine and real key events on the view's window; the tracker of the
// object under the mouse.

#include "plan_interaction_support.h"

#include "orbisk/widgets/plan/item_painter.h"

#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace PlanInteractionSupport;

namespace {

// Records what the base asks of its subclass; finishing ends the painter's
// state the way the real painters do, by posting their deactivate event.
class RecordingPainter : public ItemPainter
{
public:
    // The base is given the machine's scene painter state as the one it works in; the machine is
    // also kept so that finishPainting can post to it.
    RecordingPainter(LumekPlanScene *scene, SpaceTransformCache *transforms, LumekStateMachine *machine,
                     QGraphicsItem *ghost)
        : ItemPainter(scene, transforms, machine->scenePainter(), ghost), m_machine(machine)
    {
    }
    std::vector<std::pair<SpaceLocation, bool>> placed;
    std::vector<SpaceLocation> copies, moves;
    std::vector<quint32> colours;
    int clears = 0;
    int finishes = 0;
    bool allowed = true;

protected:
    void clear() override { ++clears; }
    bool isLocationAllowed() override { return allowed; }
    void spaceColourChanged(quint32 rgba) override { colours.push_back(rgba); }
    void place(const SpaceLocation &location, bool single) override { placed.push_back({location, single}); }
    void placeCopy(const SpaceLocation &location) override { copies.push_back(location); }
    void moveTo(const SpaceLocation &location) override { moves.push_back(location); }
    // Posting only queues the event, so the state is still active when this returns. Tests must
    // call flush() before they check painting().
    void finishPainting() override
    {
        ++finishes;
        m_machine->postEvent(new DeactivateScenePainterEvent);
    }

private:
    LumekStateMachine *m_machine;
};

// Puts a RecordingPainter on top of the ready project. The plan owns the ghost through addItem, so
// nothing here deletes it.
class ItemPainting : public PlanProject
{
protected:
    void SetUp() override
    {
        PlanProject::SetUp();
        ghost = new QGraphicsRectItem(-10, -10, 20, 20);
        plan->addItem(ghost);
        plan->setGhostTest([this](const QGraphicsItem *item) { return item == ghost; });
        painter = std::make_unique<RecordingPainter>(plan.get(), transforms.get(), machine.get(), ghost);
        // The window handle exists because the base SetUp has already shown the view; keys are
        // sent to this window and not to a widget.
        window = view->windowHandle();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The painter holds raw pointers to the plan, the transforms, the machine and the ghost,
        // so it has to go before the base frees them.
        painter.reset();
        PlanProject::TearDown();
    }
    // Press carries ControlModifier and release carries none, so that
    // QGuiApplication::keyboardModifiers() follows the key as well.
    // EnteringWithCtrlHeldStartsInMultiPlacement depends on that.
    void ctrl(bool down)
    {
        if (down)
            QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
        else
            QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    }
    bool painting() const { return machine->scenePainter()->active(); }
    // A failed ASSERT leaves just this helper and not the calling test, which would then run on
    // without the state being active.
    void startPainting()
    {
        post(ActivateScenePainterEvent::eventType());
        ASSERT_TRUE(painting());
    }
    void flush() { flushQueuedCalls(machine.get()); }

    QGraphicsRectItem *ghost = nullptr;
    std::unique_ptr<RecordingPainter> painter;
    QWindow *window = nullptr;
};

} // namespace

// Without Ctrl a click is a single placement, reported by the true in the pair, and it ends the
// painter. The left space starts at the plan's origin, so its local point equals the plan point.
TEST_F(ItemPainting, OneClickPlacesOneAndEnds)
{
    startPainting();
    painter->placeAt(QPointF(300, 300));
    flush();
    ASSERT_EQ(painter->placed.size(), 1u);
    EXPECT_TRUE(painter->placed[0].second);
    EXPECT_EQ(painter->placed[0].first.spaceId, left);
    EXPECT_EQ(painter->placed[0].first.position, QPointF(300, 300));
    EXPECT_FALSE(painting());
}

TEST_F(ItemPainting, CtrlClicksPlaceManyAndTheCtrlReleaseEnds)
{
    startPainting();
    ctrl(true);
    // One point in each case: the left space, the right space, and canvas that no space covers.
    // The right space starts at (900, 0), so plan (1200, 100) becomes (300, 100) there.
    for (const QPointF p : {QPointF(100, 100), QPointF(1200, 100), QPointF(1900, 950)})
        painter->placeAt(p);
    flush();
    ASSERT_EQ(painter->placed.size(), 3u);
    for (const auto &placement : painter->placed)
        EXPECT_FALSE(placement.second);
    EXPECT_EQ(painter->placed[1].first.spaceId, right);
    EXPECT_EQ(painter->placed[1].first.position, QPointF(300, 100)) << "in the space's own coordinates";
    EXPECT_EQ(painter->placed[2].first.spaceId, 0xFFFFFFFFu) << "outside every space: plan coordinates";
    EXPECT_EQ(painter->placed[2].first.position, QPointF(1900, 950));
    EXPECT_TRUE(painting());
    // After at least one Ctrl click it is the key release that finishes; up to here the painter
    // has stayed active through three placements.
    ctrl(false);
    flush();
    EXPECT_FALSE(painting());

    // Ctrl pressed and released without a click: still painting, now single.
    startPainting();
    ctrl(true);
    ctrl(false);
    flush();
    EXPECT_TRUE(painting());
    // An auto-repeated Ctrl press changes nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, QString(), true);
    // The last constructor argument marks the key as auto-repeat. If it counted as a new Ctrl
    // press, the next click would be recorded as multiple and painting would go on.
    QApplication::sendEvent(window, &repeat);
    painter->placeAt(QPointF(100, 100));
    flush();
    EXPECT_TRUE(painter->placed.back().second);
    EXPECT_FALSE(painting());
}

TEST_F(ItemPainting, EnteringWithCtrlHeldStartsInMultiPlacement)
{
    // Ctrl goes down before the state is entered, so the painter gets no press event while active
    // and has to learn of the key from the current modifiers. The next assertion makes sure they
    // really report it.
    ctrl(true);
    ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    startPainting();
    painter->placeAt(QPointF(100, 100));
    flush();
    EXPECT_FALSE(painter->placed.back().second);
    EXPECT_TRUE(painting());
    ctrl(false);
    flush();
    EXPECT_FALSE(painting());
    // Keys reaching widgets are not looked at twice: the filter only reads
    // the window's copy, and is gone once the state is left.
    const int finishes = painter->finishes;
    ctrl(true);
    ctrl(false);
    EXPECT_EQ(painter->finishes, finishes);
}

TEST_F(ItemPainting, TheGhostFollowsAndTakesTheSpaceColourOncePerSpace)
{
    startPainting();
    painter->hover(QPointF(100, 100));
    EXPECT_EQ(ghost->pos(), QPointF(100, 100));
    EXPECT_TRUE(ghost->isVisible());
    painter->hover(QPointF(300, 120));
    painter->hover(QPointF(1100, 120));
    painter->hover(QPointF(1200, 120));
    // x 875 lies in the gap between the left space, which ends at 850, and the right one, which
    // starts at 900, so the enclosing project space gives its grey.
    painter->hover(QPointF(875, 120));
    painter->hover(QPointF(1900, 950));
    // Six hovers give four colours: the second point in the left space and the second in the right
    // one report nothing new, and leaving all spaces reports 0.
    EXPECT_EQ(painter->colours, (std::vector<quint32>{0xFFA00000u, 0xFF00A000u, 0xFF808080u, 0u}));
    EXPECT_TRUE(ghost->isVisible());
    painter->hover(QPointF(2500, 100));
    EXPECT_FALSE(ghost->isVisible()) << "outside the scene rectangle";
    painter->hover(QPointF(100, 100));
    EXPECT_TRUE(ghost->isVisible());
    painter->setGhostVisible(false);
    EXPECT_FALSE(ghost->isVisible());
}

// No painter state is entered here: a drop works without it. Ctrl turns the move into a copy.
TEST_F(ItemPainting, DropsMoveOrCopyAndAlwaysClear)
{
    painter->drop(QPointF(1200, 100), Qt::NoModifier);
    painter->drop(QPointF(100, 100), Qt::ControlModifier);
    ASSERT_EQ(painter->moves.size(), 1u);
    EXPECT_EQ(painter->moves[0].spaceId, right);
    ASSERT_EQ(painter->copies.size(), 1u);
    EXPECT_EQ(painter->copies[0].spaceId, left);
    // A refused location adds no move, yet clear() runs for this drop too, which makes three
    // clears for three drops.
    painter->allowed = false;
    painter->drop(QPointF(100, 100), Qt::NoModifier);
    EXPECT_EQ(painter->moves.size(), 1u);
    EXPECT_EQ(painter->clears, 3);
}

TEST(ItemUnderMouse, EmitsOnlyOnAChange)
{
    ItemUnderMouse tracker;
    QSignalSpy changed(&tracker, &ItemUnderMouse::changed);
    const quint32 none = 0xFFFFFFFFu;
    // One step with the array and object expected after it and the number of signals it may send.
    // The rows share one tracker, so each starts from what the row before it left and their order
    // matters.
    struct Row
    {
        std::function<void()> step;
        quint32 array, object;
        int emitted;
    };
    // Object 7 as a scene and then as a fixture counts as a change, because the array differs.
    // Setting an invalid id empties the array as well, so the setFixture(none) that follows finds
    // nothing to change.
    const Row rows[] = {
        {[&] { tracker.clear(); }, none, none, 0},
        {[&] { tracker.setScene(7); }, 48, 7, 1},
        {[&] { tracker.setScene(7); }, 48, 7, 0},
        {[&] { tracker.setFixture(7); }, 2, 7, 1},
        {[&] { tracker.setSpace(3); }, 45, 3, 1},
        {[&] { tracker.setStation(3); }, 50, 3, 1},
        {[&] { tracker.setScene(none); }, none, none, 1},
        {[&] { tracker.setFixture(none); }, none, none, 0},
        {[&] { tracker.setSpace(9); }, 45, 9, 1},
        {[&] { tracker.clear(); }, none, none, 1},
    };
    for (const Row &row : rows) {
        changed.clear();
        row.step();
        EXPECT_EQ(tracker.arrayId(), row.array);
        EXPECT_EQ(tracker.objectId(), row.object);
        // Has to be an ASSERT: the lines below index the first recorded signal.
        ASSERT_EQ(changed.count(), row.emitted);
        if (row.emitted) {
            EXPECT_EQ(changed[0][0].value<quint32>(), row.array);
            EXPECT_EQ(changed[0][1].value<quint32>(), row.object);
        }
    }
    // Each getter answers just for its own kind; with a scene tracked the other three return the
    // invalid id.
    tracker.setScene(4);
    EXPECT_EQ(tracker.sceneId(), 4u);
    EXPECT_EQ(tracker.fixtureId(), none);
    EXPECT_EQ(tracker.spaceId(), none);
    EXPECT_EQ(tracker.stationId(), none);
}
