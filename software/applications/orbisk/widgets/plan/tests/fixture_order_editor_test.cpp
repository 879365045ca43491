// The fixture-order mode on a real plan: the working table, the automatic
// orders over plan positions, numbering by hand on the local undo stack, the
// Tab steps, and Commit and Cancel against the project's undo stack.

#include "plan_interaction_support.h"

#include "orbisk/widgets/plan/fixture_order_items.h"
#include "orbisk/widgets/plan/fixture_order_line_items.h"

#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_elements.h"
#include "lx_objects/fixture.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/dpi_override.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QUndoGroup>

#include <gtest/gtest.h>

using namespace PlanInteractionSupport;

namespace {

class FixtureOrderMode : public PlanProject
{
protected:
    // All numbers are written within one committed transaction. The store keeps an unsigned word,
    // so -1 goes in as its largest value and comes back as -1 through the signed cast in stored().
    void setStored(std::initializer_list<std::pair<ObjectId, qint32>> orders)
    {
        committed([&] {
            for (const auto &[id, order] : orders)
                Archive::editObject<Fixture>(id, db)->setFixtureLastWord(quint32(order));
        });
    }
    qint32 stored(ObjectId id) const { return qint32(Archive::getObject<Fixture>(id, db)->fixtureLastWord()); }
    // The space is made active before the mode is entered, because the editor loads its table from
    // the active space on entry.
    void open(ObjectId space)
    {
        selection->setActiveSpace(space);
        post(ActivateFixtureOrderEditorType::eventType());
        ASSERT_TRUE(orderEditor->isActive());
    }
    void selectFixtures(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(2000);
        for (ObjectId id : ids)
            bits.setBit(id, false);
        selection->selectFixtures(bits, SelectionManager::Replace);
    }
    // Answers in the order of the given ids, with -1 for a fixture that is not in the editor's
    // table, so an expected list can state both numbers and absence.
    std::vector<int> orders(const std::vector<ObjectId> &ids) const
    {
        std::vector<int> result;
        for (ObjectId id : ids)
            result.push_back(orderEditor->orderOf(id));
        return result;
    }
    // Takes fixtures off the plan by their instances while the fixtures themselves remain. The
    // editor's table is built from instances, so such a fixture no longer appears in it.
    void removeInstances(std::initializer_list<ObjectId> ids)
    {
        committed([&] {
            for (ObjectId id : ids)
                Archive::removeObject(FixtureInstance::ARRAY_ID, Archive::getLatestObject(FixtureInstance::ARRAY_ID, id, db), db);
        });
    }
    // A fresh fixture with one instance in the left space.
    ObjectId placed(const QPointF &at)
    {
        // The fixture is made before the instance that refers to it. Callers get the fixture's id,
        // which is what the editor's numbers are kept under.
        const ObjectId made = fixture();
        instance(made, left, at);
        return made;
    }
};

} // namespace

TEST_F(FixtureOrderMode, OpeningLoadsTheActiveSpaceAndItsLocalStack)
{
    setStored({{f1, 4}, {f2, 7}, {f3, 9}});
    // Connected before the mode opens, since loading the table is what sends the signal. One
    // signal carries all three fixtures as bits.
    QSignalSpy changed(orderEditor.get(), &FixtureOrderEditor::orderChanged);
    open(root);
    // Nested spaces included.
    EXPECT_EQ(orders({f1, f2, f3}), (std::vector<int>{4, 7, 9}));
    ASSERT_EQ(changed.count(), 1);
    const bitvector sent = changed.at(0).at(0).value<bitvector>();
    EXPECT_TRUE(sent.testBit(f1) && sent.testBit(f2) && sent.testBit(f3));
    EXPECT_EQ(undo->group()->activeStack(), orderEditor->undoStack());
    EXPECT_TRUE(orderEditor->stateText()->titleText().startsWith("Setting fixture order for "));
    EXPECT_TRUE(orderEditor->stateText()->titleText().endsWith("..."));
    EXPECT_EQ(orderEditor->stateText()->tipText(), "Press +/- to increment/decrement. Press Escape to cancel.");
    // A single -1 stands for a gap of any length. The numbers 4, 7 and 9 leave 1 to 3, 5 to 6 and
    // 8 free, so a mark precedes each of them, the first one included.
    EXPECT_EQ(orderEditor->orderSequence(), (std::vector<int>{-1, 4, -1, 7, -1, 9}));

    // Leaving gives undo back to the project and empties the editor: its space is invalid, and
    // even a fixture with a stored number answers -1.
    post(ExitCurrentModeEvent::eventType());
    EXPECT_FALSE(orderEditor->isActive());
    EXPECT_EQ(undo->group()->activeStack(), undo->projectStack());
    EXPECT_EQ(orderEditor->space(), Archive::INVALID_OBJECT);
    EXPECT_EQ(orderEditor->orderOf(f1), -1);
}

TEST_F(FixtureOrderMode, SequencesMarkEveryGap)
{
    struct Row
    {
        std::vector<qint32> numbers;
        // Numbers appear once and in rising order, whatever fixture holds them: 3, 3, 3 becomes
        // one 3 behind the mark for the missing 1 and 2, and 2, 1, 2 becomes 1, 2 without a mark.
        std::vector<int> sequence;
    };
    const Row rows[] = {
        {{1, 2, 5}, {1, 2, -1, 5}},
        {{3, 3, 3}, {-1, 3}},
        {{2, 1, 2}, {1, 2}},
        // A fixture that never got a number is left out of the chain.
        {{-1, 1, 2}, {1, 2}},
    };
    for (const Row &row : rows) {
        // Written while the mode is closed, so that each opening loads a fresh table from the
        // store. The exit at the end of the loop makes this hold for the next row.
        setStored({{f1, row.numbers[0]}, {f2, row.numbers[1]}, {f3, row.numbers[2]}});
        open(root);
        EXPECT_EQ(orderEditor->orderSequence(), row.sequence);
        post(ExitCurrentModeEvent::eventType());
    }
}

TEST_F(FixtureOrderMode, AutomaticOrdersFollowBandsAndCorners)
{
    // A 3 x 2 grid in the left space, numbered by id in reading order.
    const ObjectId a = placed(QPointF(100, 500)), b = placed(QPointF(200, 500)), c = placed(QPointF(300, 500));
    const ObjectId d = placed(QPointF(100, 700)), e = placed(QPointF(200, 700)), f = placed(QPointF(300, 700));
    const std::vector<ObjectId> grid{a, b, c, d, e, f};
    // The fixture's other instances stay out of the way: take f1 and f2 off.
    removeInstances({i1, i2});
    struct Row
    {
        // The corner where the count begins, with the same numbers as the array tool's: 3 top
        // left, 6 bottom left, 9 top right, 12 bottom right.
        int corner;
        // 0 and 1 are snakes along rows and columns, 2 and 3 rasters along rows and columns.
        // Corner 6 with 0 begins at d and goes d, e, f, c, b, a, which gives a to f the numbers 6,
        // 5, 4, 1, 2, 3.
        int direction;
        // The first number is kept within 1 to 2000, and so are those that follow. 0 begins at 1.
        // 1999 gives d 1999 and the next fixture 2000, after which the rest share 2000 instead of
        // running past it.
        unsigned first;
        std::vector<int> expected; // a..f
        const char *name;
    };
    const Row rows[] = {
        {6, 0, 1, {6, 5, 4, 1, 2, 3}, "Left to Right Snake Upward"},
        {3, 0, 1, {1, 2, 3, 6, 5, 4}, "Left to Right Snake Downward"},
        {3, 2, 10, {10, 11, 12, 13, 14, 15}, "Left to Right Raster Downward"},
        {12, 2, 1, {6, 5, 4, 3, 2, 1}, "Right to Left Raster Upward"},
        {3, 3, 1, {1, 3, 5, 2, 4, 6}, "Top to Bottom Raster Right"},
        {9, 1, 0, {5, 4, 1, 6, 3, 2}, "Top to Bottom Snake Left"},
        {6, 1, 1999, {2000, 2000, 2000, 1999, 2000, 2000}, "Bottom to Top Snake Right"},
    };
    open(left);
    for (const Row &row : rows) {
        orderEditor->setOrders(row.corner, row.direction, row.first);
        EXPECT_EQ(orders(grid), row.expected) << row.name;
        EXPECT_EQ(orderEditor->undoStack()->undoText(), QString("Set Fixture Orders to %1").arg(row.name));
    }
    EXPECT_EQ(orderEditor->undoStack()->count(), int(std::size(rows))) << "automatic orders never merge";

    // Another corner changes nothing.
    orderEditor->setOrders(5, 0, 1);
    // 5 is not one of the four corners, so the call leaves the numbers alone and puts no empty
    // step on the stack.
    EXPECT_EQ(orderEditor->undoStack()->count(), int(std::size(rows)));
    // The table holds only fixtures with an instance in the space.
    EXPECT_EQ(orderEditor->orderOf(f1), -1);
    // f3 stands in the right space, and f1 has lost its instance. Both exist in the project, yet
    // neither is in the table of the left space.
    EXPECT_EQ(orderEditor->orderOf(f3), -1);
}

TEST_F(FixtureOrderMode, RowsAreBandsOfTheSnapStepNotClusters)
{
    removeInstances({i1, i2});
    // 0.5 apart across a multiple of 10; then 2.7 apart inside one band of 10.
    const ObjectId a = placed(QPointF(300, 309.8)), b = placed(QPointF(100, 310.3));
    const ObjectId c = placed(QPointF(300, 405.2)), d = placed(QPointF(100, 407.9));
    struct Row
    {
        bool snap;
        std::vector<int> expected;
    };
    // Raster downward, left to right: snap on, a and b fall in two rows (of
    // height 10) and c and d in one; snap off, rows are 1 high.
    const Row rows[] = {{true, {1, 2, 4, 3}}, {false, {1, 2, 3, 4}}};
    open(left);
    for (const Row &row : rows) {
        plan->setSnapToGrid(row.snap);
        plan->setGridSpacing(10);
        // With the grid off the step is 1 whatever the spacing says. The rows are then 309, 310,
        // 405 and 407, and y alone decides the order.
        EXPECT_DOUBLE_EQ(plan->snapStep(), row.snap ? 10.0 : 1.0);
        orderEditor->setOrders(3, 2, 1);
        EXPECT_EQ(orders({a, b, c, d}), row.expected) << row.snap;
    }
    // Grid spacing 100: two rows, 300-399 and 400-499.
    plan->setSnapToGrid(true);
    plan->setGridSpacing(100);
    // Rows 3 and 4 now hold two fixtures each, and x decides within a row: b before a, then d
    // before c.
    orderEditor->setOrders(3, 2, 1);
    EXPECT_EQ(orders({a, b, c, d}), (std::vector<int>{2, 1, 4, 3}));
}

TEST_F(FixtureOrderMode, AFixtureWithTwoInstancesTakesOneNumber)
{
    removeInstances({i1, i2});
    const ObjectId a = placed(QPointF(100, 100));
    instance(a, left, QPointF(100, 500));
    const ObjectId b = placed(QPointF(200, 300));
    const ObjectId c = placed(QPointF(300, 600));
    open(left);
    // The walk meets a at y 100, b at 300, a again at 500 and c at 600. A fixture is numbered
    // where it is first met, and the second meeting uses up no number, so c gets 3 and not 4.
    orderEditor->setOrders(3, 2, 1);
    EXPECT_EQ(orders({a, b, c}), (std::vector<int>{1, 2, 3})) << "no gap after the second instance";
    EXPECT_EQ(orderEditor->orderSequence(), (std::vector<int>{1, 2, 3}));
}

TEST_F(FixtureOrderMode, HandNumberingLimitsMergesAndLeavesOthersAlone)
{
    setStored({{f1, 1}, {f2, 2000}, {f3, 5}});
    open(left);
    // f3 lies in the right space: selected, but not in the table.
    selectFixtures({f1, f2, f3});
    // Each fixture stops at its own limit: f1 is already at 1 and stays, while f2 goes from 2000
    // to 1999. f3 is passed over because the table does not hold it.
    orderEditor->decrement();
    EXPECT_EQ(orders({f1, f2, f3}), (std::vector<int>{1, 1999, -1}));
    // f1 goes 1, 2, 3 and f2 goes 1999, 2000, 2000. The decrement before and both increments are
    // joined into one step, since the selection is the same, and the step bears the text of the
    // last change.
    orderEditor->increment();
    orderEditor->increment();
    EXPECT_EQ(orders({f1, f2}), (std::vector<int>{3, 2000}));
    EXPECT_EQ(orderEditor->undoStack()->count(), 1);
    EXPECT_EQ(orderEditor->undoStack()->undoText(), "Increment Order Number");
    // The joined step keeps the numbers from before its first change, so f2 returns to 2000 and
    // not to the 1999 it held in between.
    orderEditor->undoStack()->undo();
    EXPECT_EQ(orders({f1, f2}), (std::vector<int>{1, 2000})) << "one undo before the first merged step";

    struct Row
    {
        unsigned number;
        int stored;
    };
    for (const Row &row : {Row{0, 1}, Row{2500, 2000}, Row{17, 17}}) {
        // 0 is raised to 1 and 2500 lowered to 2000. The three calls share a selection and are
        // joined, which is why the count below is 2 after the next step and not 4.
        orderEditor->setOrderNumber(row.number);
        EXPECT_EQ(orders({f1, f2}), (std::vector<int>{row.stored, row.stored})) << row.number;
    }
    EXPECT_EQ(orderEditor->undoStack()->undoText(), "Set Order Number");

    // Another selection is a step of its own.
    selectFixtures({f1});
    orderEditor->increment();
    EXPECT_EQ(orders({f1, f2}), (std::vector<int>{18, 17}));
    EXPECT_EQ(orderEditor->undoStack()->count(), 2);

    // A selection outside the space still makes a step, which changes nothing.
    selectFixtures({f3});
    orderEditor->increment();
    EXPECT_EQ(orders({f1, f2}), (std::vector<int>{18, 17}));
    // The step is made although no number changes, so the stack grows to 3. An undo of it would
    // change nothing either.
    EXPECT_EQ(orderEditor->undoStack()->count(), 3);
    // The actions drive the same steps.
    selectFixtures({f2});
    orderEditor->decrementAction()->trigger();
    EXPECT_EQ(orders({f2}), std::vector<int>{16});
    EXPECT_EQ(orderEditor->incrementAction()->shortcut(), QKeySequence(Qt::Key_Plus));
    EXPECT_EQ(orderEditor->incrementAction()->text(), "Increment");
}

TEST_F(FixtureOrderMode, TabStepsThroughTheNumbersAndWraps)
{
    // f1 and f3 share the number 3, so a step selects them together.
    setStored({{f1, 3}, {f2, 8}, {f3, 3}});
    open(root);
    selection->clearSelection(2);
    // Each step begins from the selection the one before left. With nothing selected the first
    // goes to the lowest number, 3, then to 8, then round to 3 again; backwards, 3 leads round to
    // 8.
    const std::vector<std::pair<bool, std::vector<ObjectId>>> steps{
        {true, {f1, f3}}, {true, {f2}}, {true, {f1, f3}}, {false, {f2}}, {false, {f1, f3}}};
    for (const auto &[forward, expected] : steps) {
        if (forward)
            orderEditor->selectNextOrder();
        else
            orderEditor->selectPreviousOrder();
        EXPECT_EQ(selected(2), expected);
    }
    selection->clearSelection(2);
    orderEditor->selectPreviousOrder();
    EXPECT_EQ(selected(2), std::vector<ObjectId>{f2}) << "previous with nothing selected takes the highest";
}

TEST_F(FixtureOrderMode, CommitWritesOneProjectStepAndCancelKeepsTheStore)
{
    setStored({{f1, 1}, {f2, 2}, {f3, 3}});
    auto *state = qobject_cast<CommittableState *>(machine->editFixtureOrder());
    ASSERT_NE(state, nullptr);

    // Commit without a change adds nothing.
    open(root);
    // The action reports to the machine, which leaves the state when its queue runs, so each
    // commit or cancel is flushed before its result is checked.
    state->commitAction()->trigger();
    flushQueuedCalls(machine.get());
    EXPECT_FALSE(orderEditor->isActive());
    EXPECT_EQ(undo->projectStack()->count(), 0);

    // Cancel drops the local steps.
    open(root);
    selectFixtures({f1, f2});
    orderEditor->setOrderNumber(9);
    state->cancelAction()->trigger();
    flushQueuedCalls(machine.get());
    EXPECT_EQ(stored(f1), 1);
    EXPECT_EQ(stored(f2), 2);
    // The local stack is emptied by the cancel, so its steps cannot be undone or redone later
    // against a table that is gone.
    EXPECT_EQ(orderEditor->undoStack()->count(), 0);
    EXPECT_EQ(undo->projectStack()->count(), 0);

    // Commit writes every number in one step, which undoes whole.
    open(root);
    selectFixtures({f1, f2});
    orderEditor->setOrderNumber(9);
    selectFixtures({f3});
    // f3 was loaded with 3 and becomes 4. Together with the 9 for f1 and f2 this makes two local
    // steps, which the commit turns into one step of the project.
    orderEditor->increment();
    state->commitAction()->trigger();
    flushQueuedCalls(machine.get());
    EXPECT_EQ(undo->projectStack()->count(), 1);
    EXPECT_EQ(undo->projectStack()->undoText(), "");
    EXPECT_EQ(stored(f1), 9);
    EXPECT_EQ(stored(f2), 9);
    EXPECT_EQ(stored(f3), 4);
    // A single undo brings back all three numbers. The local steps are not repeated on the
    // project's stack.
    undo->projectStack()->undo();
    EXPECT_EQ(stored(f1), 1);
    EXPECT_EQ(stored(f2), 2);
    EXPECT_EQ(stored(f3), 3);
    undo->projectStack()->redo();
    EXPECT_EQ(stored(f3), 4);
}

namespace {

// Counts the build queue's turns from idle to busy.
class BuildQueueWatch : public QObject
{
public:
    // Installed on the application, the filter sees events for every object of the main thread, so
    // it needs no access to whoever receives the queue's events. It counts for as long as the
    // object lives.
    BuildQueueWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~BuildQueueWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    int busy = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is compared before the cast, which is valid for this event class alone. Turns
        // back to idle arrive with the same type and are left out by the flag.
        if (event->type() == TimelineBuilder::QueueEvent::eventType() &&
            static_cast<TimelineBuilder::QueueEvent *>(event)->busy)
            ++busy;
        // The event goes on to its receiver, so watching does not alter what the program does with
        // it.
        return false;
    }
};

// The process-wide build queue for one test, idle and stopped at its end so
// that no job reads the project after it is gone.
class BuildQueueScope
{
public:
    explicit BuildQueueScope(const QString &folder) { TimelineBuilder::initialise(folder); }
    ~BuildQueueScope()
    {
        // Jobs read the project, so they finish first and the queue stops afterwards. Events still
        // waiting for the application are then removed, or a later test would receive news of a
        // queue that no longer runs.
        waitUntilIdle();
        TimelineBuilder::shutdown();
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), TimelineBuilder::QueueEvent::eventType());
    }
    // A queue still busy announces nothing new: the previous build ends first.
    static bool waitUntilIdle()
    {
        QElapsedTimer waited;
        waited.start();
        // Bounded at 20 seconds so that a stuck job fails the test instead of hanging it. Events
        // are handled while waiting, as a job may need the main thread to finish.
        while (TimelineBuilder::pendingCount() > 0 && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more round delivers what the last job posted just before the count reached zero, so
        // a watch set up next does not count it.
        QCoreApplication::processEvents();
        return TimelineBuilder::pendingCount() == 0;
    }
};

} // namespace

TEST_F(FixtureOrderMode, CommitAndUndoQueueTheTimelinesOfTheRenumberedSpaces)
{
    // A timeline whose element plays on the left space: its cue follows the
    // order of that space's fixtures.
    ObjectId timelineId = 0;
    // The timeline is committed on its own before its element is added, and its id is carried out
    // so that the second transaction can edit the object by that id.
    committed([&] {
        const auto timeline = Archive::addNewObject<Timeline>(db);
        timeline->setLength(10000);
        timelineId = timeline->objectId();
    });
    committed([&] {
        TimelineEl content;
        content.setKind(100);
        content.targets = {FixOrGroupKey(22, quint16(left))};
        TimelineChangeSet changes;
        VastelOperations::addTimelineElement(*Archive::editObject<Timeline>(timelineId, db), content, 1000, 2000, 0,
                                             0, -1, -1, changes);
    });
    setStored({{f1, 1}, {f2, 2}, {f3, 3}});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Declared after the folder and so destroyed before it: the queue has stopped by the time its
    // folder is deleted. Started after the set-up commits, it takes no jobs from them.
    const BuildQueueScope queue(folder.path());
    auto *state = qobject_cast<CommittableState *>(machine->editFixtureOrder());
    ASSERT_NE(state, nullptr);

    // Waits for quiet, then counts the turns to busy during the step. The queue reports a turn,
    // not each job, so a step taken while it was still busy would go unnoticed. Events are handled
    // once more before the count is read, because the report is posted.
    const auto queued = [&](const std::function<void()> &step) {
        EXPECT_TRUE(BuildQueueScope::waitUntilIdle());
        BuildQueueWatch watch;
        step();
        QCoreApplication::processEvents();
        return watch.busy;
    };
    // Every fixture of the edited space is written back, changed or not.
    const auto renumber = [&](ObjectId space, ObjectId fixture, int number) {
        open(space);
        selectFixtures({fixture});
        orderEditor->setOrderNumber(number);
        state->commitAction()->trigger();
        flushQueuedCalls(machine.get());
    };

    // The right space and the project space above it: no timeline plays there.
    EXPECT_EQ(queued([&] { renumber(right, f3, 7); }), 0);
    EXPECT_EQ(stored(f3), 7);
    ASSERT_EQ(undo->projectStack()->count(), 1);

    // More than zero, not an exact number, as a step may send the queue from idle to busy more
    // than once.
    EXPECT_GT(queued([&] { renumber(left, f1, 5); }), 0) << "the commit rebuilds the left space's timeline";
    EXPECT_EQ(stored(f1), 5);
    ASSERT_EQ(undo->projectStack()->count(), 2);
    EXPECT_GT(queued([&] { undo->projectStack()->undo(); }), 0) << "so does its undo";
    EXPECT_EQ(stored(f1), 1);
    EXPECT_GT(queued([&] { undo->projectStack()->redo(); }), 0);
    EXPECT_EQ(stored(f1), 5);
    // Takes back the left space's step without counting it, so that the right space's step is next
    // on the stack. The wait at the start of the following count lets this rebuild end first.
    undo->projectStack()->undo();
    EXPECT_EQ(queued([&] { undo->projectStack()->undo(); }), 0) << "the right space's undo";
    EXPECT_EQ(stored(f3), 3);
}

TEST_F(FixtureOrderMode, TheOverlayDrawsTheChainWhileTheModeRuns)
{
    setStored({{f1, 1}, {f2, 2}, {f3, 4}});
    FixtureOrderItems &overlay = plan->fixtureOrderItems();
    EXPECT_FALSE(overlay.isShown());
    open(root);
    ASSERT_TRUE(overlay.isShown());
    struct Count
    {
        // Links drawn solid, links drawn dotted, and spokes, in this order. The nodes are told
        // apart by their width, those of 10 first.
        int lines[3] = {0, 0, 0};
        int nodes[2] = {0, 0};
    } count;
    const double link = dpiScaled(4), spoke = dpiScaled(2);
    for (QGraphicsItem *item : overlay.items()) {
        EXPECT_EQ(item->scene(), plan.get());
        EXPECT_EQ(item->parentItem(), nullptr);
        if (auto *line = dynamic_cast<FixtureOrderLineItem *>(item)) {
            EXPECT_TRUE(line->pen().isCosmetic());
            EXPECT_EQ(line->zValue(), 10);
            // The dotted style is tested before the width, because solid and dotted links are
            // equally wide and the width would not tell them apart.
            if (line->pen().style() == Qt::DotLine)
                ++count.lines[1];
            else if (line->pen().widthF() == link)
                ++count.lines[0];
            else if (line->pen().widthF() == spoke)
                ++count.lines[2];
        } else if (auto *node = dynamic_cast<FixtureOrderNodeItem *>(item)) {
            // The flag keeps a node at its size on screen at every zoom, as the cosmetic pen does
            // for the lines. The nodes also stack above the lines, at 11 and 12 against 10.
            EXPECT_TRUE(node->flags() & QGraphicsItem::ItemIgnoresTransformations);
            ++count.nodes[node->rect().width() == 10 ? 0 : 1];
            EXPECT_EQ(node->zValue(), node->rect().width() == 10 ? 12 : 11);
        }
    }
    // 1 -> 2 solid, 2 .. 4 dotted; one spoke per instance; a marker on each.
    EXPECT_EQ(count.lines[0], 1);
    EXPECT_EQ(count.lines[1], 1);
    EXPECT_EQ(count.lines[2], 3);
    EXPECT_EQ(count.nodes[0], 3);
    EXPECT_EQ(count.nodes[1], 3);

    {
        // The overlay as the plan shows it, kept for a look after the run.
        QImage image(320, 320, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        plan->render(&painter, QRectF(image.rect()), plan->itemsBoundingRect().adjusted(-40, -40, 40, 40));
        painter.end();
        image.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("fixture_order_overlay.png")));
    }
    // A step rebuilds the chain: one number for all three leaves no links;
    // the markers stay as the mode made them.
    const std::vector<QGraphicsItem *> markers = overlay.markers();
    // The same pointers are expected after the renumbering, so the markers have to be kept as
    // objects and not built again with equal looks.
    EXPECT_EQ(markers.size(), 3u);
    selectFixtures({f1, f2, f3});
    orderEditor->setOrderNumber(5);
    EXPECT_EQ(overlay.markers(), markers);
    int links = 0;
    for (QGraphicsItem *item : overlay.items()) {
        if (auto *line = dynamic_cast<FixtureOrderLineItem *>(item))
            links += line->pen().widthF() == link ? 1 : 0;
    }
    // A link joins two different numbers, and with all three fixtures on 5 there is one. The test
    // by width covers dotted links as well, since they are as wide as solid ones.
    EXPECT_EQ(links, 0);

    post(ExitCurrentModeEvent::eventType());
    EXPECT_FALSE(overlay.isShown());
    EXPECT_TRUE(overlay.items().empty());
}

namespace {

// The chain as it reads on the plan, piece by piece in its order.
QStringList describeChain(const FixtureOrderItems &overlay)
{
    // Each piece becomes a text of its kind, style, width and place, so two chains can be compared
    // without comparing pointers. The order in the list counts as well.
    QStringList pieces;
    for (QGraphicsItem *item : overlay.chain()) {
        if (auto *line = dynamic_cast<FixtureOrderLineItem *>(item)) {
            const QLineF l = line->line();
            pieces << QStringLiteral("line %1 %2 (%3,%4)-(%5,%6)")
                          .arg(int(line->pen().style()))
                          .arg(line->pen().widthF())
                          .arg(l.x1())
                          .arg(l.y1())
                          .arg(l.x2())
                          .arg(l.y2());
        } else if (auto *node = dynamic_cast<FixtureOrderNodeItem *>(item)) {
            pieces << QStringLiteral("node %1 (%2,%3)").arg(node->rect().width()).arg(node->pos().x()).arg(node->pos().y());
        } else {
            pieces << QStringLiteral("other");
        }
    }
    return pieces;
}

} // namespace

// Redraws move the last chain's pieces into place: after every step the
// chain reads as one drawn afresh, and nothing is left over on the plan.
TEST_F(FixtureOrderMode, ARedrawnChainEqualsAFreshOne)
{
    const ObjectId a = placed(QPointF(100, 500)), b = placed(QPointF(300, 500)), c = placed(QPointF(500, 700));
    setStored({{f1, 1}, {f2, 2}, {f3, 3}, {a, 4}, {b, 5}, {c, 6}});
    // Brings the plan up to date with the three new fixtures before its items are counted, so that
    // later differences come from the chain alone.
    plan->rebuild();
    FixtureOrderItems &overlay = plan->fixtureOrderItems();
    open(root);
    // Everything on the plan except the chain, the markers included. This number must hold through
    // every step, because a forgotten piece would be in the scene but not in the chain and would
    // raise it.
    const int sceneItemsWithoutChain = plan->items().size() - int(overlay.chain().size());
    const int markers = int(overlay.markers().size());
    ASSERT_EQ(markers, 6);
    // The steps build on one another. From 1 to 6 the numbers become 2, 2, 2, 4, 5, 6; then a
    // moves to 9 and back to 3; then all are 7; at last b and c go to 1. The chain thus shrinks
    // and grows again from the pieces it has.
    const struct
    {
        const char *what;
        std::vector<ObjectId> fixtures;
        unsigned number;
    } steps[] = {
        {"one number for three: fewer spokes' nodes and links", {f1, f2, f3}, 2},
        {"a gap: a dotted link where a solid one was", {a}, 9},
        {"the gap closed again", {a}, 3},
        {"all on one number: no links at all", {f1, f2, f3, a, b, c}, 7},
        {"spread out again: the chain grows back", {b, c}, 1},
    };
    for (const auto &step : steps) {
        bitvector bits(2000);
        for (ObjectId id : step.fixtures)
            bits.setBit(id, false);
        selection->selectFixtures(bits, SelectionManager::Replace);
        orderEditor->setOrderNumber(step.number);
        // Described before the second overlay is drawn into the same scene, and the count of items
        // below is taken before it too.
        const QStringList redrawn = describeChain(overlay);
        EXPECT_EQ(plan->items().size() - int(overlay.chain().size()), sceneItemsWithoutChain) << step.what;
        for (QGraphicsItem *item : overlay.chain())
            EXPECT_EQ(item->scene(), plan.get()) << step.what;
        // The same orders drawn from nothing.
        FixtureOrderItems fresh(plan.get(), plan.get());
        fresh.show(orderEditor.get());
        EXPECT_EQ(redrawn, describeChain(fresh)) << step.what;
        EXPECT_FALSE(redrawn.contains(QStringLiteral("other"))) << step.what;
        // Hidden within the loop so that its pieces have left the scene before the next step
        // counts the items.
        fresh.hide();
    }
    post(ExitCurrentModeEvent::eventType());
    EXPECT_TRUE(overlay.items().empty());
    EXPECT_EQ(plan->items().size(), sceneItemsWithoutChain - markers) << "the markers go with the mode";
}

TEST(FixtureOrderItemsLook, KindsSetWidthsStylesAndStacking)
{
    OperationsTestSupport::widgetApplication();
    struct Row
    {
        int dpi;
        int kind;
        double width;
        Qt::PenStyle style;
    };
    const Row rows[] = {{96, 0, 4, Qt::SolidLine}, {96, 1, 4, Qt::DotLine}, {96, 2, 2, Qt::SolidLine},
                        {192, 0, 8, Qt::SolidLine}, {192, 1, 8, Qt::DotLine}, {192, 2, 4, Qt::SolidLine}};
    for (const Row &row : rows) {
        // Set before the item gets its kind, as the pen's width is scaled then: 4 at 96 dpi
        // becomes 8 at 192, while the stacking value stays at 10.
        Tarnix::setDpiOverride(row.dpi);
        FixtureOrderLineItem line;
        line.setKind(row.kind);
        EXPECT_EQ(line.pen().widthF(), row.width) << row.dpi << " " << row.kind;
        EXPECT_EQ(line.pen().style(), row.style);
        EXPECT_EQ(line.pen().capStyle(), Qt::SquareCap);
        EXPECT_EQ(line.pen().joinStyle(), Qt::BevelJoin);
        EXPECT_EQ(line.pen().color(), positiveColour());
        EXPECT_EQ(line.zValue(), 10);
        // Another kind leaves the pen as it was.
        line.setKind(7);
        EXPECT_EQ(line.pen().widthF(), row.width);
    }
    // The override holds for the whole process, so it is put back to 0 before other tests measure
    // anything.
    Tarnix::setDpiOverride(0);
    FixtureOrderNodeItem node;
    node.setKind(1);
    // The second kind replaces the first entirely. The 6 by 6 rectangle runs from -3 to 3, so the
    // node sits centred on its position.
    node.setKind(3);
    EXPECT_EQ(node.rect(), QRectF(-3, -3, 6, 6));
    EXPECT_EQ(node.zValue(), 11);
    EXPECT_EQ(node.brush().color(), positiveColour());
}

TEST_F(FixtureOrderMode, NineFixturesDrawTheirChainAtEveryZoom)
{
    removeInstances({i1, i2});
    // Ids in reading order at 150, 400 and 650 both ways. The first four get 1 to 4 and the fifth
    // gets 6, so both solid links and a dotted one are drawn.
    std::vector<ObjectId> nine;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            nine.push_back(placed(QPointF(150 + 250 * column, 150 + 250 * row)));
    }
    plan->rebuild();
    committed([&] {
        // 1..4, then a gap before 6..10.
        for (size_t i = 0; i < nine.size(); ++i)
            Archive::editObject<Fixture>(nine[i], db)->setFixtureLastWord(quint32(i < 4 ? i + 1 : i + 2));
    });
    open(left);
    const QColor positive = positiveColour();
    // Counts pixels of exactly this colour. Edges blended with the background do not match, so
    // what is counted comes from fully covered parts.
    auto countPositive = [&](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == positive ? 1 : 0;
        }
        return count;
    };
    std::vector<int> counts;
    for (const double scale : {0.5, 1.0}) {
        view->setTransform(QTransform::fromScale(scale, scale));
        view->centerOn(QPointF(400, 400));
        // Lets the view handle the new transform and scroll position before it is grabbed. (400,
        // 400) is the middle of the grid.
        QCoreApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        shot.save(QDir::tempPath() + QStringLiteral("/orbisk_fixture_order_%1.png").arg(int(scale * 100)));
        counts.push_back(countPositive(shot));
    }
    // Each zoom is checked by itself against zero. The two counts are not compared, since the
    // links cover different lengths on screen while their width stays the same.
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
}
