// The plan's placing and editing tools on the real engine: its plan scene in
// a real view at 50 % and 100 %, driven with mouse and key events, the real
// undo manager and commands on the open project's database.
#include "engine_edit_steps.h"
#include "failing_space_colours.h"
#include "shell_test_support.h"
#include "real_x_drag.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/appengine/space_editor.h"
#include "orbisk/appengine/space_meta_data.h"
#include "orbisk/appengine/space_painter.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/timed_drag.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_gui/operations/capacity_warning.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/util/clocks.h"
#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>

namespace {

using Archive::ObjectId;
// The all-ones id the tests use for no object. Ids that addObject fills in start as this value,
// and it is the answer expected from spaceAt outside every space and from a painter's source ids
// after beginMove on an id that is not in the database.
constexpr ObjectId None = 0xFFFFFFFFu;

// Gives each test a new project with the same three spaces, so that coordinates can be worked out
// by hand. Inside the project space, a starts at (100, 100) and b at (1000, 100); a1 starts at
// (100, 100) inside a. The application is shared between tests, so whatever SetUp or a test
// changes on it or in a static hook has to be put back in TearDown.
class PlanTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        engine = app.engine();
        plan = engine->planScene();
        // A new project may come up with a scene open in the scene editor. It is cancelled here
        // because no painter starts while a scene is open, and nearly everything below needs a
        // painter.
        if (engine->sceneEditor()->currentScene() != Archive::INVALID_OBJECT)
            engine->sceneEditor()->cancelAction()->trigger();
        // With the grid off, a click lands on the very unit that was asked for. The tests compare
        // stored positions with plain equality and depend on this.
        plan->setSnapToGrid(false);
        plan->snapTolerance = 5;
        // Every press its own click: no double clicks unless asked for.
        plan->setTickSource([this] { return tick += 10000; });
        // Spaces of the new project other than the project space are in the
        // way of the fixture's own.
        bitvector others(30);
        // The ids are gathered first and deleted by one command afterwards, so nothing is taken
        // out of the array while it is being walked. Id 0 is the project space and has to stay.
        for (auto spaces = Archive::objects<Space>(db); spaces.next();) {
            if (spaces->objectId() != 0)
                others.setBit(spaces->objectId(), true);
        }
        if (others.any()) {
            ASSERT_TRUE(engine->undoManager()->push(std::make_unique<DeleteSpacesCommand>(others, engine)));
        }
        commit([&] { Archive::editObject<Space>(0, db)->colour = 0xFF808080u; });
        // a (left) holds a1; b (right) beside it.
        a = addSpace(0, QRectF(100, 100, 800, 800), 0xFFA00000u, 5);
        // b starts at 1000 while a ends at 900. The 100 units between them belong to the project
        // space alone, and so does the strip left of a, where a later test looks up the point (50,
        // 50).
        b = addSpace(0, QRectF(1000, 100, 800, 800), 0xFF00A000u, 6);
        // a1 covers 100 to 400 of a in both directions. A click at (500, 500) of a therefore hits
        // a itself, while (150, 150) of a is a point of a1.
        a1 = addSpace(a, QRectF(100, 100, 300, 300), 0xFF0000A0u, 1);
        // The delete pushed above must not stay on the stack: tests count steps from here, and an
        // undo too many would bring the removed spaces back among the fixture's own.
        engine->undoManager()->projectStack()->clear();

        view = std::make_unique<QGraphicsView>(plan);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Qt drops mouse moves without a button when the widget has no mouse tracking, even those
        // sent with sendEvent. The tests hover with exactly such moves to place ghosts, rubber
        // lines and vertex markers.
        view->viewport()->setMouseTracking(true);
        // Without frame and scroll bars the whole size is viewport. At 100 %, centred on (1000,
        // 500), it spans x from -50 to 2050 and y from -50 to 1050 of the project space, so a and
        // b are both fully in view, and at 50 % all the more.
        view->resize(2100, 1100);
        setScale(1.0);
        view->show();
        QCoreApplication::processEvents();
    }
    // Takes things down in the opposite order of their dependence: first the tool, then the view,
    // then the hooks, and the project last, while the engine can still answer all of them.
    void TearDown() override
    {
        // A test that stopped early on a failed ASSERT may have left a painter on. It is ended
        // while its view and its project still exist.
        post(new ExitPainterEvent);
        view.reset();
        // The tick source set in SetUp captures the fixture, which is destroyed after this
        // function, so the real clock has to be back by then. The wizard, the drag clock and the
        // drag runner below are static hooks of the same kind, and some tests give them lambdas
        // over their own local variables.
        plan->setTickSource(&Tarnix::tickCount64);
        StationPainter::setTouchStationWizard(nullptr);
        TimedDrag::setClock(nullptr);
        TimedDrag::setRunner(nullptr);
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }

    // Sets the zoom and keeps the same plan point in the middle. The transform has to come first
    // because centerOn works out the scroll position from the transform in force. At 0.5 one
    // viewport pixel covers two plan units, at 1.0 it covers one.
    void setScale(double scale)
    {
        view->setTransform(QTransform::fromScale(scale, scale));
        view->centerOn(plane(0, QPointF(1000, 500)));
        QCoreApplication::processEvents();
    }
    // Changes the database directly in one transaction, without pushing a command. Edits made in
    // one call are committed together, so listeners can answer them with a single signal; two
    // calls are two commits.
    template <class Edit> void commit(Edit &&edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }
    // Adds a rectangular space; rect is in the parent's coordinates. The position takes its top
    // left corner and the outline is stored relative to that. For a1, (100, 100, 300, 300) becomes
    // position (100, 100) and an outline from (0, 0) to (300, 300).
    ObjectId addSpace(ObjectId parent, const QRectF &rect, quint32 colour, quint32 number)
    {
        auto *made = new Space;
        made->location.spaceId = parent;
        made->location.position = rect.topLeft();
        made->colour = colour;
        made->id = UserObjectId(number, QStringLiteral("Space"));
        const QRectF local(QPointF(), rect.size());
        // The first corner is repeated at the end, because the outline's last side exists only if
        // it is written down. A rectangle thus has five outline points, and outline sizes in the
        // tests are one more than the number of corners.
        made->outline = {local.topLeft(), local.topRight(), local.bottomRight(), local.bottomLeft(), local.topLeft()};
        ObjectId id = None;
        commit([&] {
            Archive::ObjectPtr<Archive::ObjectBase> handle(made, 0, 0);
            Archive::addObject(Space::ARRAY_ID, id, handle, db);
            // The usage tracker is told inside the same transaction, so space and usage are
            // committed together. The space is fetched again by the id that addObject has just
            // filled in.
            UsageTracker::addSpace(*Archive::getLatestObject<Space>(id, db), db);
        });
        return id;
    }
    // Moves a space under another parent without checking whether the tree still makes sense,
    // which the damaged tree test needs. The position is kept as it is, so the space jumps on the
    // plan: a1 at (100, 100) of a becomes (100, 100) of b.
    void reparent(ObjectId space, ObjectId parent)
    {
        commit([&] {
            auto edited = Archive::editObject<Space>(space, db);
            // This has to run before the next line, as it reads the old parent out of the space
            // being edited.
            UsageTracker::moveSpaceMember(Space::ARRAY_ID, space, edited->location.spaceId, parent, db);
            edited->location.spaceId = parent;
        });
    }
    // A point of the space in plan coordinates.
    QPointF plane(ObjectId space, const QPointF &local)
    {
        // The transform cache adds up the nested positions. Point (50, 50) of a1 lies at 50 + 100
        // + 100, that is (250, 250) of the project space.
        SpaceLocation location;
        location.spaceId = space;
        location.position = local;
        return engine->spaceTransformCache()->mapToPlan(location);
    }
    // Lists the ids of all objects of one type in the order of the walk. Tests take back() as the
    // object made last, which relies on a new object getting the highest id and on the walk going
    // up by id.
    template <class T> std::vector<ObjectId> ids()
    {
        std::vector<ObjectId> found;
        for (auto objects = Archive::objects<T>(db); objects.next();)
            found.push_back(objects->objectId());
        return found;
    }
    void post(QEvent *event)
    {
        // The state machine handles a posted event later, not in this call. Flushing its queued
        // calls and then the application's events means the new state is in force when the helper
        // returns, so tests can check it on the next line.
        engine->stateMachine()->postEvent(event);
        flushQueuedCalls(engine->stateMachine());
        QCoreApplication::processEvents();
    }
    // Selecting switches the context, which leaves space editing: select first.
    void editSpaces(std::initializer_list<ObjectId> spaces)
    {
        SelectionManager::SelectionFlags flags = 5;
        for (ObjectId space : spaces) {
            engine->selectionManager()->selectSpace(space, flags);
            flags = 1;
        }
        QCoreApplication::processEvents();
        post(new ActivateSpaceEditorEvent);
        // A failed ASSERT returns from this helper only; the test that called it goes on running.
        ASSERT_TRUE(engine->spaceEditor()->isActive());
    }

    // Sends one mouse event to the viewport, given a point in plan coordinates. The buttons
    // argument is the state after the event, as Qt defines it: a left press carries the left
    // button in both arguments, a left release has the left button as its cause and none held.
    void mouse(QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = view->viewport();
        // mapFromScene rounds to whole pixels. At 50 % a single plan unit is half a pixel and
        // would be lost, so tests that compare places exactly use points that fall on a pixel at
        // both zooms.
        const QPointF local = view->mapFromScene(scenePoint);
        QMouseEvent event(type, local, local, viewport->mapToGlobal(local.toPoint()), button, buttons, modifiers);
        // The event is handled before sendEvent returns. Only what the handler queues for later
        // still waits for processEvents, which release calls because a drop may set off queued
        // work.
        QApplication::sendEvent(viewport, &event);
    }
    void press(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m);
    }
    void move(const QPointF &p, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void release(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, m);
        QCoreApplication::processEvents();
    }
    void click(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The pointer hovers over the point before the press, as a real one would. Painters place
        // their ghost or rubber line on the hover, and the press then works with what is there.
        move(p, Qt::NoButton, m);
        press(p, m);
        release(p, m);
    }
    // A drag in steps, beyond the start-drag distance.
    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        move(from, Qt::NoButton, m);
        press(from, m);
        // Four equal steps with the button held, the last one exactly at the target. A drag from x
        // 150 to 250 passes through 175, 200, 225 and 250.
        for (int i = 1; i <= 4; ++i)
            move(from + (to - from) * (i / 4.0), Qt::LeftButton, m);
        release(to, m);
    }
    // Presses or releases Ctrl for the whole window, which is a different thing from the modifiers
    // that click and drag carry in their mouse events. Painters that place several objects end on
    // the release of the key, so a test needs both.
    void ctrl(bool down)
    {
        if (down)
            QTest::keyPress(view->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
        else
            QTest::keyRelease(view->windowHandle(), Qt::Key_Control, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    // Each case drawn at both zooms from a fresh space painter; draw gets
    // the case and how many spaces there were before it.
    template <class Cases, class Draw> void drawEachCase(const Cases &cases, Draw draw)
    {
        // A case that makes a space opens the space editor and one that makes none leaves the
        // painter on, so both are ended after each case. draw itself has to undo a space it made;
        // otherwise that space would lie under the pointer in the next case.
        for (const double scale : {0.5, 1.0}) {
            setScale(scale);
            for (const auto &c : cases) {
                SCOPED_TRACE(c.what);
                post(new ActivateSpacePainterType);
                draw(c, ids<Space>().size());
                post(new ExitPainterEvent);
                post(new DeactivateSpaceEditorType);
            }
        }
    }
    // Text of the last step done on the active stack. index() counts the steps done, so the last
    // one sits at index() - 1 even if undone steps follow it. While a freeform space is being
    // drawn the active stack is the painter's own, not the project's.
    QString undoText() const
    {
        return engine->undoManager()->group()->activeStack()->text(
            engine->undoManager()->group()->activeStack()->index() - 1);
    }

    // A reference to the one application the tests share; the engine belongs to it and is not
    // owned here. Of the members below only the view is owned by the fixture.
    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    LumekAppEngine *engine = nullptr;
    EnginePlanScene *plan = nullptr;
    std::unique_ptr<QGraphicsView> view;
    uint64_t tick = 0;
    ObjectId a = None, b = None, a1 = None;
};

// --- Crossing test

TEST(SpaceOutlineCrossing, TouchingAtTheSegmentsOwnEndsIsAllowed)
{
    const QPolygonF square(QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    // What counts is a hit along the way, not at the segment's own ends. From (50, -50) to (50,
    // 50) the top edge is met at (50, 0), half way, and that is a crossing. From (50, 50) to (50,
    // 0) the same point is the segment's end and is allowed. This is what lets a space share an
    // edge or a corner with its parent.
    const struct
    {
        QLineF segment;
        bool crosses;
        const char *what;
    } cases[] = {
        {QLineF(50, -50, 50, 50), true, "through the top edge"},
        {QLineF(50, 50, 50, 0), false, "ends on the top edge"},
        {QLineF(100, 100, 150, 150), false, "starts at a corner"},
        {QLineF(-10, 50, 110, 50), true, "across both sides"},
        {QLineF(20, 20, 80, 80), false, "inside"},
        {QLineF(0, -10, 0, -50), false, "beyond the polygon"},
        {QLineF(100, 50, 200, 50), false, "starts on an edge"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(segmentsCrossPolygon({c.segment}, square), c.crosses) << c.what;
    // No closing edge is added: an open outline leaves its last side open.
    const QPolygonF open(QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The segment passes x = 0 at y = 50, exactly where the side from (0, 100) back to (0, 0)
    // would be. The square above would report it.
    EXPECT_FALSE(segmentsCrossPolygon({QLineF(-10, 50, 10, 50)}, open));
    EXPECT_FALSE(segmentsCrossPolygon({QLineF(-10, 50, 10, 50)}, QPolygonF()));
}

// --- Space display data

TEST_F(PlanTools, SpaceDataRanksDepthFirstAndSignalsWhatChanged)
{
    SpaceMetaData *data = engine->spaceMetaData();
    ASSERT_NE(data, nullptr);
    // a (number 5) before b (6); a's child a1 right after a.
    EXPECT_LT(data->order(0), data->order(a));
    // Depth comes before numbers: a1 follows its parent a directly and so ranks before b.
    EXPECT_LT(data->order(a), data->order(a1));
    EXPECT_LT(data->order(a1), data->order(b));
    EXPECT_EQ(data->colour(a), QColor::fromRgba(0xFFA00000u));
    // An id without a space is answered with an invalid colour and the rank -1, not with an error.
    EXPECT_FALSE(data->colour(999).isValid());
    EXPECT_EQ(data->order(999), -1);

    QSignalSpy colours(data, &SpaceMetaData::coloursChanged);
    QSignalSpy order(data, &SpaceMetaData::orderChanged);
    // Returns the colour and order signals since the last call, in that order, and sets both back
    // to zero. Every expectation below thus sees the signals of one change only.
    auto counts = [&] {
        const std::pair<int, int> seen(colours.count(), order.count());
        colours.clear();
        order.clear();
        return seen;
    };
    // Recolouring emits only the colour signal; transparent reads as the palette's alternate base.
    commit([&] { Archive::editObject<Space>(a, db)->colour = 0; });
    EXPECT_EQ(counts(), std::make_pair(1, 0));
    EXPECT_EQ(data->colour(a), LumekStyle::resolveColour(QColor::fromRgba(0)));
    EXPECT_EQ(data->colour(a), QApplication::palette().color(QPalette::AlternateBase));
    // Swapping the numbers swaps the ranks, one order signal.
    commit([&] {
        // Both numbers change inside one transaction, which is why a single order signal is
        // expected. Two commits would pass through a state where a and b have the same number.
        Archive::editObject<Space>(a, db)->id = UserObjectId(6, QStringLiteral("Space"));
        Archive::editObject<Space>(b, db)->id = UserObjectId(5, QStringLiteral("Space"));
    });
    EXPECT_EQ(counts(), std::make_pair(0, 1));
    EXPECT_LT(data->order(b), data->order(a));
    // Ties go by id.
    commit([&] { Archive::editObject<Space>(b, db)->id = UserObjectId(6, QStringLiteral("Space")); });
    // Both spaces now have number 6. a was added before b and has the lower id, so it comes first
    // again.
    EXPECT_LT(data->order(a), data->order(b));
    // Called only to throw away the signals of the tie above, so that the next check starts from
    // zero.
    counts();
    // Moved under b: inside b's subtree.
    reparent(a1, b);
    // The move changes the order and no colour, so the colour signal must stay silent.
    EXPECT_EQ(counts(), std::make_pair(0, 1));
    EXPECT_LT(data->order(b), data->order(a1));
    // An added space: both signals; removed: its entry goes.
    const ObjectId c = addSpace(0, QRectF(1000, 950, 100, 40), 0xFF123456u, 9);
    EXPECT_EQ(counts(), std::make_pair(1, 1));
    EXPECT_EQ(data->colour(c), QColor::fromRgba(0xFF123456u));
    // The tracker has to see the space while it still exists, so it is told before the object is
    // removed, in the same transaction.
    commit([&] {
        UsageTracker::removeSpace(*Archive::getLatestObject<Space>(c, db), db);
        Archive::removeObject(Space::ARRAY_ID, Archive::getObject(Space::ARRAY_ID, c, db), db);
    });
    EXPECT_EQ(counts(), std::make_pair(1, 1));
    EXPECT_EQ(data->order(c), -1);
    EXPECT_FALSE(data->colour(c).isValid());

    data->reload();
    // A reload signals both colour and order although no space has changed, while the clear below
    // empties the data without any signal. Listeners cannot take silence after a clear as a sign
    // that the data is still there.
    EXPECT_EQ(counts(), std::make_pair(1, 1));
    data->clear();
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    EXPECT_EQ(data->order(a), -1);
    // Filled again, because the engine goes on using this object when the test is over.
    data->reload();
}

TEST_F(PlanTools, SpaceDataOfADamagedTreeEndsAndLeavesUnreachedSpacesUnranked)
{
    SpaceMetaData *data = engine->spaceMetaData();
    // Three more spaces in the gap under b, which ends at y 900. The third one gets number 5, the
    // number a already has, to force a tie.
    const ObjectId self = addSpace(0, QRectF(1000, 950, 50, 40), 0xFF010101u, 20);
    const ObjectId orphan = addSpace(0, QRectF(1100, 950, 50, 40), 0xFF020202u, 21);
    const ObjectId twin = addSpace(0, QRectF(1200, 950, 50, 40), 0xFF030303u, 5);
    // Neither space can be reached from the project space afterwards: one is its own parent, the
    // other hangs under an id that no space has. The ranking walks down from space 0, so both keep
    // the rank -1.
    reparent(self, self);
    reparent(orphan, 777);
    // The project space inside its own child: a cycle through space 0.
    reparent(0, b);
    // With space 0 as a child of b the tree runs from 0 to b and back to 0. The reload must not go
    // in a second time; a walk that did would never return.
    data->reload();
    EXPECT_EQ(data->order(self), -1);
    EXPECT_EQ(data->order(orphan), -1);
    EXPECT_EQ(data->order(0), 0);
    EXPECT_GT(data->order(b), 0);
    // Two spaces of one number: both ranked, by id.
    EXPECT_LT(data->order(a), data->order(twin));
    // A set drops equal values, so five spaces give five entries only if no two of them share a
    // rank.
    std::set<int> ranks;
    for (ObjectId id : {ObjectId(0), a, a1, b, twin})
        ranks.insert(data->order(id));
    EXPECT_EQ(ranks.size(), 5u) << "each space visited once";
    // None is the parent of the project space in a sound project. The cycle is opened again before
    // the project is closed.
    reparent(0, None);
}

// --- Scene painter

TEST_F(PlanTools, ScenePainterPlacesOneSceneOnAClickAndManyWithCtrl)
{
    ScenePainter *painter = engine->scenePainter();
    QSignalSpy types(painter, &ScenePainter::sceneTypeChanged);
    painter->setSceneType(Scene::Static);
    QCoreApplication::processEvents();
    ASSERT_TRUE(engine->stateMachine()->scenePainter()->active());
    EXPECT_EQ(painter->stateText()->titleText(), "Adding static scenes");
    EXPECT_EQ(painter->stateText()->tipText(),
              "Click on the canvas to create a scene. Ctrl+click to create multiple scenes. Press Escape to cancel.");
    EXPECT_EQ(painter->ghostItem()->opacity(), 0.5);
    // This is the largest finite double, so no item on the plan can be drawn over the ghost.
    EXPECT_EQ(painter->ghostItem()->zValue(), 1.7976931348623157e308);
    painter->setSceneType(Scene::Dynamic);
    EXPECT_EQ(painter->stateText()->titleText(), "Adding dynamic scenes");
    painter->setSceneType(Scene::TimelineScene);
    EXPECT_EQ(painter->stateText()->titleText(), "Adding timeline scenes");
    painter->setSceneType(Scene::TimelineScene);
    // Four calls were made, for static, dynamic, timeline and timeline again, but only three of
    // them changed the type.
    EXPECT_EQ(types.count(), 3) << "the same type again changes nothing";

    const size_t before = ids<Scene>().size();
    // Without Ctrl one click does everything: it creates the scene in the space under the pointer,
    // sets the type back to none, leaves the painter's state and opens the scene in the editor.
    click(plane(a, QPointF(500, 500)));
    QCoreApplication::processEvents();
    const std::vector<ObjectId> after = ids<Scene>();
    ASSERT_EQ(after.size(), before + 1);
    const auto made = Archive::getObject<Scene>(after.back(), db);
    EXPECT_EQ(made->location.spaceId, a);
    EXPECT_EQ(made->location.position, QPointF(500, 500));
    EXPECT_EQ(made->type, Scene::TimelineScene);
    EXPECT_EQ(painter->sceneType(), ScenePainter::NoType);
    EXPECT_FALSE(engine->stateMachine()->scenePainter()->active());
    EXPECT_EQ(engine->sceneEditor()->currentScene(), Archive::ObjectId(after.back())) << "a single scene opens";
    // Closes the scene again, since the painter started for the Ctrl part below would not run with
    // a scene open.
    engine->sceneEditor()->cancelAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(undoText(), "Create Scene");
    EXPECT_TRUE(engine->selectionManager()->isSelected(48, after.back()));

    // Ctrl: one per click, none opened, the Ctrl release ends the painter.
    painter->setSceneType(Scene::Static);
    QCoreApplication::processEvents();
    ctrl(true);
    click(plane(a, QPointF(450, 600)), Qt::ControlModifier);
    click(plane(b, QPointF(300, 300)), Qt::ControlModifier);
    // One scene from the plain click and two placed with Ctrl.
    EXPECT_EQ(ids<Scene>().size(), before + 3);
    EXPECT_TRUE(engine->stateMachine()->scenePainter()->active());
    ctrl(false);
    EXPECT_FALSE(engine->stateMachine()->scenePainter()->active());
    EXPECT_EQ(engine->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);

    // Each placement is one undo step.
    QUndoStack *project = engine->undoManager()->projectStack();
    // Three placements were made, so exactly three undos have to lead back to the number of scenes
    // at the start.
    project->undo();
    project->undo();
    project->undo();
    EXPECT_EQ(ids<Scene>().size(), before);

    // A right press leaves the painter.
    painter->setSceneType(Scene::Static);
    QCoreApplication::processEvents();
    // The press alone has to end the painter; no release follows. The scene count afterwards shows
    // that it placed nothing on its way out.
    mouse(QEvent::MouseButtonPress, plane(a, QPointF(500, 500)), Qt::RightButton, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine->stateMachine()->scenePainter()->active());
    EXPECT_EQ(ids<Scene>().size(), before);
}

// The ghost over a space that was recoloured since the painter last ran
// takes the new colour, as it does after coming in from another space.
TEST_F(PlanTools, TheScenesGhostTakesTheColourASpaceHasNow)
{
    ScenePainter *painter = engine->scenePainter();
    // Hovers over a point of the space and returns the colour the ghost has there. Only the move
    // changes the ghost, so each call shows what the painter does on entering or crossing that
    // space.
    const auto ghostOver = [&](ObjectId space, const QPointF &at) {
        move(plane(space, at), Qt::NoButton);
        return painter->ghostItem()->fillColour();
    };
    painter->setSceneType(Scene::Static);
    QCoreApplication::processEvents();
    const QColor before = ghostOver(a, {500, 500});
    post(new ExitPainterEvent);
    ASSERT_FALSE(engine->stateMachine()->scenePainter()->active());

    commit([&] { Archive::editObject<Space>(a, db)->colour = 0xFF0000A0u; });
    QCoreApplication::processEvents();
    painter->setSceneType(Scene::Static);
    QCoreApplication::processEvents();
    const QColor again = ghostOver(a, {520, 500});
    // Going over b and back to a makes the painter take a's colour anew. The colour seen after
    // that is the reference for the one it showed right after starting.
    ghostOver(b, {300, 300});
    const QColor fresh = ghostOver(a, {500, 520});
    // Without this check the test would also pass with a ghost that never changes colour.
    EXPECT_NE(fresh, before);
    EXPECT_EQ(again, fresh) << "the ghost shows the colour the space had before";

    // Recoloured while the ghost is over it (an undo with the painter on).
    engine->undoManager()->projectStack()->clear();
    commit([&] { Archive::editObject<Space>(a, db)->colour = 0xFFA00000u; });
    QCoreApplication::processEvents();
    // The pointer was already over a when the colour changed and does not leave it, so there is no
    // entry into a space that could refresh the ghost. It has to be back at the first colour all
    // the same.
    EXPECT_EQ(ghostOver(a, {510, 510}), before);
    post(new ExitPainterEvent);
}

TEST_F(PlanTools, ASceneDraggedOnThePlanStaysInsideItsSpace)
{
    for (const double scale : {0.5, 1.0}) {
        SCOPED_TRACE(scale);
        setScale(scale);
        // The second zoom creates its own scene; what the first one left, the scene and its copy,
        // stays in the project. That is why steps and scenes are counted anew in every round.
        auto command = std::make_unique<CreateSceneCommand>(quint8(Scene::Static), SpaceLocation{a, {200, 600}},
                                                            false, engine);
        ASSERT_TRUE(engine->undoManager()->push(std::move(command)));
        const ObjectId scene = ids<Scene>().back();
        engine->selectionManager()->selectScene(scene, 5);
        const QPointF at = plan->sceneItem(scene)->sceneBoundingRect().center();
        QUndoStack *project = engine->undoManager()->projectStack();
        const int steps = project->count();

        // Into b, which is not inside a: nothing changes.
        drag(at, plane(b, QPointF(400, 400)));
        EXPECT_EQ(project->count(), steps);
        EXPECT_EQ(Archive::getObject<Scene>(scene, db)->location.position, QPointF(200, 600));
        EXPECT_EQ(engine->scenePainter()->sourceSceneId(), None);

        // Into a1 (inside a): moved, still in a.
        drag(at, plane(a1, QPointF(50, 50)));
        ASSERT_EQ(project->count(), steps + 1);
        EXPECT_EQ(undoText(), "Set Scene Position");
        // Dropped at (50, 50) of a1, which itself sits at (100, 100) of a, the scene is stored as
        // (150, 150) of a. It keeps its space even when it lies over a child of that space.
        EXPECT_EQ(Archive::getObject<Scene>(scene, db)->location, (SpaceLocation{a, {150, 150}}));
        project->undo();
        EXPECT_EQ(Archive::getObject<Scene>(scene, db)->location, (SpaceLocation{a, {200, 600}}));

        // With Ctrl: a copy in a, the source in place.
        const size_t count = ids<Scene>().size();
        engine->selectionManager()->selectScene(scene, 5);
        drag(at, plane(a, QPointF(600, 600)), Qt::ControlModifier);
        ASSERT_EQ(ids<Scene>().size(), count + 1);
        EXPECT_EQ(undoText(), "Copy Scene");
        EXPECT_EQ(Archive::getObject<Scene>(ids<Scene>().back(), db)->location, (SpaceLocation{a, {600, 600}}));
        EXPECT_EQ(Archive::getObject<Scene>(scene, db)->location.position, QPointF(200, 600));
    }
    // A deleted scene: no ghost, both ids all ones.
    engine->scenePainter()->beginMove(4000, plane(a, QPointF(10, 10)));
    EXPECT_EQ(engine->scenePainter()->sourceSceneId(), None);
    EXPECT_EQ(engine->scenePainter()->sourceSpaceId(), None);
    EXPECT_EQ(engine->scenePainter()->ghostItem()->scene(), nullptr);
}

// A scene and a station lying between whole units, as a click at a zoom
// drops them: the arrow key moves them a whole step; a place typed on the
// properties panel and a drag on the plan put them exactly there; undo gives
// back the dropped place.
TEST_F(PlanTools, ScenesAndStationsBetweenWholeUnitsGoExactlyWhereAsked)
{
    // Both fractions, 3/8 and 5/8, are exact in binary. Adding a step or undoing it gives the very
    // same doubles, so the comparisons below can be exact.
    const SpaceLocation dropped{a, {200.375, 600.625}};
    ASSERT_TRUE(engine->undoManager()->push(
        std::make_unique<CreateSceneCommand>(quint8(Scene::Static), dropped, false, engine)));
    const ObjectId scene = ids<Scene>().back();
    ASSERT_TRUE(engine->undoManager()->push(
        std::make_unique<CreateStationCommand>(engine->stationLibrary()->at(0)->modelId, dropped, engine)));
    const ObjectId station = ids<Station>().back();
    const auto sceneAt = [&] { return Archive::getObject<Scene>(scene, db)->location; };
    const auto stationAt = [&] { return Archive::getObject<Station>(station, db)->location; };
    // Sends press and release of the arrow key straight to the plan scene, without going through
    // the view's window. With Shift one press moves by 10 units, from 200.375 to 210.375, and
    // keeps the fraction.
    const auto nudgeRight = [&] {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // Past the grid: a step of the project's unit.
            QKeyEvent key(type, Qt::Key_Right, Qt::ShiftModifier);
            QCoreApplication::sendEvent(plan, &key);
        }
        QCoreApplication::processEvents();
    };
    QUndoStack *project = engine->undoManager()->projectStack();
    const int steps = project->index();

    engine->selectionManager()->selectScene(scene, 5);
    QCoreApplication::processEvents();
    nudgeRight();
    EXPECT_EQ(sceneAt(), (SpaceLocation{a, {210.375, 600.625}}));
    ASSERT_TRUE(engine->scenePropertyModel()->setValue(ScenePropertyModel::X, 250.0));
    // Setting X must not touch Y, which keeps its fraction until the drag gives both coordinates
    // new values.
    EXPECT_EQ(sceneAt(), (SpaceLocation{a, {250, 600.625}}));
    drag(plan->sceneItem(scene)->sceneBoundingRect().center(), plane(a, QPointF(300, 400)));
    EXPECT_EQ(undoText(), "Set Scene Position");
    EXPECT_EQ(sceneAt(), (SpaceLocation{a, {300, 400}}));

    engine->selectionManager()->selectStation(station, 5);
    QCoreApplication::processEvents();
    nudgeRight();
    EXPECT_EQ(stationAt(), (SpaceLocation{a, {210.375, 600.625}}));
    ASSERT_TRUE(engine->stationPropertyModel()->setValue(StationPropertyModel::X, 250.0));
    ASSERT_TRUE(engine->stationPropertyModel()->setValue(StationPropertyModel::Y, 400.0));
    EXPECT_EQ(stationAt(), (SpaceLocation{a, {250, 400}}));

    // A nudge and the places typed after it are one step each object.
    EXPECT_EQ(project->index(), steps + 3);
    // The three steps are, from the last to the first: the station's nudge with its typed X and Y,
    // the scene's drag, and the scene's nudge with its typed X. A typed value joins the nudge
    // before it, while the drag is a step of its own.
    for (int k = 0; k < 3; ++k)
        project->undo();
    EXPECT_EQ(sceneAt(), dropped);
    EXPECT_EQ(stationAt(), dropped);
}

TEST_F(PlanTools, ALibraryDragEndsThePainterFromHalfASecond)
{
    // A clock that moves only when the runner below moves it, so a drag lasts exactly as long as
    // the case says and no time is spent waiting.
    qint64 now = 0;
    qint64 lasting = 0;
    TimedDrag::setClock([&] { return now; });
    // Takes the place of the blocking drag loop: it checks what is offered and lets the drag last
    // for the chosen time.
    TimedDrag::setRunner([&](QMimeData *data, Qt::DropActions actions, QObject *) {
        EXPECT_EQ(actions, Qt::CopyAction);
        EXPECT_TRUE(data->hasFormat("application/x-com-tirnelcontrols-orbisk-scenetype"));
        now += lasting;
    });
    ScenePainter *painter = engine->scenePainter();
    // 5000000 is the half second in the clock's units. Just below it the drag counts as a click
    // and the type stays chosen for painting; from exactly that value on, the painter ends with
    // the drag.
    for (const auto &c : {std::make_pair(qint64(4900000), true), std::make_pair(qint64(5000000), false)}) {
        lasting = c.first;
        painter->startDrag(Scene::Dynamic, view.get());
        EXPECT_EQ(painter->sceneType() == Scene::Dynamic, c.second) << lasting;
        painter->setSceneType(ScenePainter::NoType);
    }
    // Starting a drag of no type leaves the painter as it was, without a type.
    painter->startDrag(ScenePainter::NoType, view.get());
    EXPECT_EQ(painter->sceneType(), ScenePainter::NoType);
}

// A library's drag finds the plan painting from its first pointer event,
// which may already be over the plan when the list sits beside it.
TEST_F(PlanTools, ALibraryDragFindsThePlanPaintingFromItsFirstEvent)
{
    const StationModel *panel = engine->stationLibrary()->at(0);
    ASSERT_NE(panel, nullptr);
    // Both painters go through the same check, each with the interaction that the plan has to
    // report while that painter is on.
    const struct
    {
        const char *what;
        std::function<void()> start;
        int interaction;
    } cases[] = {
        {"scene", [&] { engine->scenePainter()->startDrag(Scene::Dynamic, view.get()); }, LumekPlanScene::PaintScene},
        {"station", [&] { engine->stationPainter()->startDrag(panel->modelId, view.get()); },
         LumekPlanScene::PaintStation},
    };
    for (const auto &c : cases) {
        int atStart = -1;
        // The runner is called at the moment the drag would begin and reads the plan's interaction
        // there. No event loop has run in between, so startDrag has to have brought the plan into
        // the painting state by itself before this point. If the runner is never called, atStart
        // stays at -1 and the check fails.
        TimedDrag::setRunner([&](QMimeData *, Qt::DropActions, QObject *) { atStart = plan->interaction(); });
        c.start();
        TimedDrag::setRunner({});
        EXPECT_EQ(atStart, c.interaction) << c.what;
        engine->stateMachine()->postEvent(new ExitPainterEvent);
        flushQueuedCalls(engine->stateMachine());
        QCoreApplication::processEvents();
    }
}

// --- Space painter

TEST_F(PlanTools, AFreeformSpaceIsDrawnVertexByVertexAndClosedOnItsFirstVertex)
{
    SpacePainter *painter = engine->spacePainter();
    post(new ActivateSpacePainterType);
    ASSERT_EQ(painter->state(), SpacePainter::Idle);
    const ObjectId parent = b;
    auto at = [&](double x, double y) { return plane(parent, QPointF(x, y)); };

    click(at(100, 100));
    // The first click puts down a vertex and changes the painter from Idle to Freeform. From here
    // on undo works on the painter's own stack, so Ctrl+Z takes back single vertices and leaves
    // the project's history alone.
    ASSERT_EQ(painter->state(), SpacePainter::Freeform);
    EXPECT_EQ(painter->parentSpaceId(), parent);
    EXPECT_EQ(painter->outline().size(), 1);
    EXPECT_EQ(engine->undoManager()->group()->activeStack(), painter->undoStack());
    EXPECT_EQ(painter->undoStack()->text(0), "Start Freeform Space");

    // The first vertex again with too few vertices: nothing.
    click(at(100, 100));
    EXPECT_EQ(painter->outline().size(), 1);
    click(at(400, 100));
    // The same point twice adds no vertex.
    click(at(400, 100));
    EXPECT_EQ(painter->outline().size(), 2);
    click(at(400, 400));
    EXPECT_EQ(painter->outline().size(), 3);
    EXPECT_EQ(painter->undoStack()->text(1), "Add Vertex To Space");
    // A rubber segment through an earlier edge is refused, drawn invalid.
    move(at(250, 50), Qt::NoButton);
    // The last vertex is (400, 400). On the way to (250, 50) the line meets y = 100 at about x =
    // 271, inside the first edge from (100, 100) to (400, 100).
    EXPECT_TRUE(painter->lineItem()->isInvalid());
    click(at(250, 50));
    EXPECT_EQ(painter->outline().size(), 3);
    // Crossing the parent's outline likewise.
    move(at(250, 900), Qt::NoButton);
    // b is only 800 high, so a line to y = 900 leaves it through the bottom edge. This is asked
    // separately from crossing the outline's own edges, but a click is refused just the same.
    EXPECT_TRUE(painter->rubberCrossesParent());
    click(at(250, 900));
    EXPECT_EQ(painter->outline().size(), 3);
    click(at(100, 400));
    EXPECT_EQ(painter->outline().size(), 4);
    // Ctrl+Z removes the last vertex.
    engine->undoManager()->group()->undo();
    EXPECT_EQ(painter->outline().size(), 3);
    engine->undoManager()->group()->redo();
    EXPECT_EQ(painter->outline().size(), 4);

    // Within 6 screen pixels of the first vertex the rubber end snaps onto it.
    const double scale = view->transform().m11();
    // The offset is 5 screen pixels, which is 5 / scale plan units. That is within the 6 pixels,
    // so the rubber line must end on the first vertex itself and not under the pointer.
    move(at(100, 100) + QPointF(5 / scale, 0), Qt::NoButton);
    EXPECT_EQ(painter->rubberLine().p2(), at(100, 100));
    const size_t spaces = ids<Space>().size();
    press(at(100, 100) + QPointF(5 / scale, 0));
    release(at(100, 100) + QPointF(5 / scale, 0));
    QCoreApplication::processEvents();
    // The press close to the first vertex closes the outline and creates the space in the project.
    ASSERT_EQ(ids<Space>().size(), spaces + 1);
    EXPECT_EQ(undoText(), "Create Space");
    const auto made = Archive::getObject<Space>(ids<Space>().back(), db);
    // The top left of the drawn outline becomes the position in the parent, and the outline is
    // stored relative to it, so its bounding box starts at (0, 0).
    EXPECT_EQ(made->location, (SpaceLocation{parent, {100, 100}}));
    EXPECT_EQ(QPolygonF(made->outline).boundingRect(), QRectF(0, 0, 300, 300));
    EXPECT_TRUE(engine->stateMachine()->spaceEditActive()->active());
    // Creating the space makes the project's stack the active one again and empties the painter's.
    // Otherwise the next Ctrl+Z would go into a drawing that is finished.
    EXPECT_EQ(engine->undoManager()->group()->activeStack(), engine->undoManager()->projectStack());
    EXPECT_EQ(painter->undoStack()->count(), 0);
}

// Closing an outline is its last edge: a closing edge through an earlier
// edge or out of the parent, or an outline with no area, makes no space.
TEST_F(PlanTools, AFreeformOutlineClosesOnlyIntoAShapeASpaceCanHave)
{
    // b as an L: its lower right quarter cut away.
    commit([&] {
        // The notch is everything right of 400 and below 400. It gives b an inner corner at (400,
        // 400), so a line between two points inside b can still leave it.
        Archive::editObject<Space>(b, db)->outline = {{0, 0}, {800, 0}, {800, 400}, {400, 400},
                                                      {400, 800}, {0, 800}, {0, 0}};
    });
    // Every vertex here is accepted; only the closing edge decides. From (350, 150) back to (100,
    // 100) it meets the edge at x = 300 near y = 140. From (700, 300) to (300, 700) it runs
    // through (500, 500), which lies in the notch. The other two refused outlines close without
    // crossing anything but enclose no area.
    const struct
    {
        std::vector<QPointF> vertices;
        bool created;
        const char *what;
    } cases[] = {
        {{{100, 100}, {500, 100}, {500, 300}, {100, 300}}, true, "a plain outline"},
        {{{100, 100}, {300, 100}, {300, 300}, {350, 150}}, false, "closing through its own edge"},
        {{{100, 100}, {200, 100}, {300, 100}}, false, "all on one line"},
        {{{100, 100}, {300, 100}, {300, 300}, {300, 100}}, false, "an edge drawn back over itself"},
        {{{300, 700}, {100, 700}, {100, 100}, {700, 100}, {700, 300}}, false, "closing across the parent's notch"},
    };
    SpacePainter *painter = engine->spacePainter();
    drawEachCase(cases, [&](const auto &c, size_t spaces) {
        for (const QPointF &vertex : c.vertices)
            click(plane(b, vertex));
        // Makes sure that the refusal below comes from the closing edge and not from a vertex that
        // was turned down earlier.
        ASSERT_EQ(painter->outline().size(), int(c.vertices.size()));
        move(plane(b, c.vertices.front()), Qt::NoButton);
        // The hover already has to show what the click will do: the rubber line is drawn invalid
        // exactly for those outlines that create no space.
        EXPECT_EQ(painter->lineItem()->isInvalid(), !c.created) << "the closing edge as drawn";
        click(plane(b, c.vertices.front()));
        ASSERT_EQ(ids<Space>().size(), spaces + (c.created ? 1 : 0));
        if (c.created) {
            // Takes the space away again, so the next case draws in an empty b.
            engine->undoManager()->projectStack()->undo();
        } else {
            EXPECT_EQ(painter->state(), SpacePainter::Freeform) << "the drawing goes on";
            EXPECT_EQ(painter->outline().size(), int(c.vertices.size()));
        }
    });
}

TEST_F(PlanTools, UndoingTheStartOfAFreeformSpaceReturnsToIdle)
{
    SpacePainter *painter = engine->spacePainter();
    post(new ActivateSpacePainterType);
    click(plane(b, QPointF(100, 100)));
    ASSERT_EQ(painter->state(), SpacePainter::Freeform);
    // The start of the drawing is itself a step on the painter's stack. Undoing it leaves no
    // vertex, so the painter goes back to Idle and the project's stack is active again.
    engine->undoManager()->group()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(painter->state(), SpacePainter::Idle);
    EXPECT_TRUE(painter->outline().isEmpty());
    EXPECT_EQ(engine->undoManager()->group()->activeStack(), engine->undoManager()->projectStack());
    // Leaving the plan while drawing hides the rubber band.
    click(plane(b, QPointF(100, 100)));
    click(plane(b, QPointF(300, 100)));
    move(plane(b, QPointF(300, 300)), Qt::NoButton);
    painter->pointerLeft(false);
    EXPECT_FALSE(painter->lineItem()->isVisible());
    // The end handle goes back to the last vertex that was placed, not to where the pointer was
    // last seen.
    EXPECT_EQ(painter->endHandle()->pos(), plane(b, QPointF(300, 100)));
    // Escape goes back to idle, a second Escape leaves the painter.
    post(new ExitCurrentModeEvent);
    EXPECT_EQ(painter->state(), SpacePainter::Idle);
    post(new ExitCurrentModeEvent);
    EXPECT_EQ(painter->state(), SpacePainter::Inactive);
}

TEST_F(PlanTools, ARectangleSpaceComesFromADragAndAnEmptyOrCrossingOneFromNothing)
{
    // The third case reaches x = 900 in a parent 800 wide and is refused. The last one starts on
    // the parent's corner and runs along two of its edges, which counts as touching and not as
    // crossing.
    const struct
    {
        QPointF from, to;
        bool created;
        const char *what;
    } cases[] = {
        {{100, 100}, {500, 300}, true, "inside the parent"},
        {{100, 100}, {100, 500}, false, "zero width"},
        {{600, 600}, {900, 700}, false, "across the parent's edge"},
        {{0, 0}, {300, 300}, true, "sharing the parent's corner"},
    };
    drawEachCase(cases, [&](const auto &c, size_t spaces) {
        drag(plane(b, c.from), plane(b, c.to));
        QCoreApplication::processEvents();
        ASSERT_EQ(ids<Space>().size(), spaces + (c.created ? 1 : 0));
        if (c.created) {
            const auto made = Archive::getObject<Space>(ids<Space>().back(), db);
            // The stored place is the rectangle's top left corner, whichever corner the drag began
            // at. The outline then starts at (0, 0) and has the size of the drag.
            const QRectF expected = QRectF(c.from, c.to).normalized();
            EXPECT_EQ(made->location, (SpaceLocation{b, expected.topLeft()}));
            EXPECT_EQ(QPolygonF(made->outline).boundingRect(), QRectF(QPointF(), expected.size()));
            engine->undoManager()->projectStack()->undo();
        }
    });
}

// A space whose making fails half way leaves nothing behind: no space, no
// undo step, and the tool does not go on to edit a space that is not there.
TEST_F(PlanTools, ASpaceThatFailsToBeMadeOpensNoEditor)
{
    const size_t spaces = ids<Space>().size();
    {
        // The failure lasts only as long as this object, so the inner block ends before the second
        // attempt. It also collects the failure texts, which must hold exactly one entry: one
        // drag, one failed command.
        FailingSpaceColours failing;
        post(new ActivateSpacePainterType);
        drag(plane(b, {100, 100}), plane(b, {500, 300}));
        QCoreApplication::processEvents();
        EXPECT_EQ(failing.failures, QStringList{"Create Space command"});
    }
    EXPECT_EQ(ids<Space>().size(), spaces);
    // count() also includes undone steps, so 0 means that the failed command never stayed on the
    // stack in any form.
    EXPECT_EQ(engine->undoManager()->projectStack()->count(), 0);
    EXPECT_FALSE(engine->stateMachine()->spaceEditActive()->active()) << "the editor opened on no new space";

    // The tool draws again once making spaces works.
    post(new ActivateSpacePainterType);
    drag(plane(b, {100, 100}), plane(b, {500, 300}));
    QCoreApplication::processEvents();
    EXPECT_EQ(ids<Space>().size(), spaces + 1);
    EXPECT_TRUE(engine->stateMachine()->spaceEditActive()->active());
}

// A space drawn later around a1 holds it and has the higher id: the plan
// still answers a1, the innermost space, for a point inside a1, so a
// rectangle drawn there becomes a1's child.
TEST_F(PlanTools, TheSpaceAtAPointIsTheInnermostAlsoUnderASpaceDrawnAroundIt)
{
    // The new space covers 50 to 550 of a and so encloses a1, which covers 100 to 400. The command
    // takes a1 in as a child, as the assertion on its parent below confirms.
    auto command = std::make_unique<CreateSpaceCommand>(
        a, QPointF(50, 50), QPolygonF(QRectF(0, 0, 500, 500)), engine);
    // The undo manager takes the command over in push. The plain pointer is fetched first and
    // stays usable as long as the command is on the stack; the tests use this pattern to learn the
    // new object's id.
    CreateSpaceCommand *made = command.get();
    ASSERT_TRUE(engine->undoManager()->push(std::move(command)));
    const ObjectId around = ObjectId(made->spaceId());
    ASSERT_GT(around, a1);
    ASSERT_EQ(Archive::getObject<Space>(a1, db)->location.spaceId, around);

    // Point (20, 20) of the new space is (70, 70) of a, just outside a1, which starts at 100. A
    // search that simply took the highest id would give the new space for the first point as well.
    const struct
    {
        QPointF at;
        ObjectId space;
        const char *what;
    } points[] = {
        {plane(a1, {150, 150}), a1, "inside a1"},
        {plane(around, {20, 20}), around, "around a1 only"},
        {plane(a, {700, 700}), a, "in a only"},
        {plane(0, {50, 50}), 0, "in the project space only"},
        {QPointF(-50, -50), None, "outside every space"},
    };
    for (const auto &p : points)
        EXPECT_EQ(plan->spaceAt(p.at), p.space) << p.what;

    post(new ActivateSpacePainterType);
    drag(plane(a1, {100, 100}), plane(a1, {200, 150}));
    QCoreApplication::processEvents();
    ASSERT_EQ(undoText(), "Create Space");
    const auto drawn = Archive::getObject<Space>(ids<Space>().back(), db);
    EXPECT_EQ(drawn->location, (SpaceLocation{a1, {100, 100}}));
    EXPECT_EQ(engine->spaceTransformCache()->planPolygon(drawn->objectId()).boundingRect(),
              QRectF(plane(a1, {100, 100}), QSizeF(100, 50)));
}

TEST_F(PlanTools, NewSpacesTakeThePaletteInTurnPassingOverTheParentsColour)
{
    SpacePainter *painter = engine->spacePainter();
    // b gets one of the painter's own colours. It therefore must not turn up in the list expected
    // below.
    commit([&] { Archive::editObject<Space>(b, db)->colour = 0xFF70BE44u; });
    painter->resetColourIndex();
    std::vector<quint32> taken;
    for (int i = 0; i < 10; ++i)
        taken.push_back(painter->nextColour(b));
    // Nine different colours, then the first one again: the tenth call starts over at the top of
    // the palette. The parent's colour is passed over on the way and takes up no turn.
    const std::vector<quint32> expected{0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF03A45E, 0xFF00ACAC,
                                        0xFF0465B2, 0xFF21409A, 0xFF592F93, 0xFFA3218E, 0xFFEE1C25};
    EXPECT_EQ(taken, expected);
    commit([&] { Archive::editObject<Space>(b, db)->colour = 0xFFEE1C25u; });
    painter->resetColourIndex();
    // The parent now has the palette's first colour, so the very first answer is the second one.
    // The call after that has no parent to avoid and simply goes on to the third.
    EXPECT_EQ(painter->nextColour(b), 0xFFF58225u);
    EXPECT_EQ(painter->nextColour(None), 0xFFFEF102u);
}

// --- Space editor

TEST_F(PlanTools, DraggingSelectedSpacesPushesOnlyValidMoves)
{
    SpaceEditor *editor = engine->spaceEditor();
    for (const double scale : {0.5, 1.0}) {
        SCOPED_TRACE(scale);
        setScale(scale);
        editSpaces({a1});
        QUndoStack *project = engine->undoManager()->projectStack();
        // index() counts the steps done, so the undo further down brings it back to this value.
        // The undone step stays on the stack, where count() would still include it.
        const int steps = project->index();
        QSignalSpy ended(editor, &SpaceEditor::dragEnded);

        // Inside a: moved, one undo step.
        drag(plane(a1, QPointF(150, 150)), plane(a1, QPointF(250, 200)));
        ASSERT_EQ(project->index(), steps + 1);
        EXPECT_EQ(undoText(), "Set Space Position");
        // The pointer goes 100 to the right and 50 down, and a1 goes with it from (100, 100) to
        // (200, 150).
        EXPECT_EQ(Archive::getObject<Space>(a1, db)->location.position, QPointF(200, 150));
        EXPECT_EQ(ended.count(), 1);
        project->undo();
        EXPECT_EQ(Archive::getObject<Space>(a1, db)->location.position, QPointF(100, 100));

        // Out of a: nothing pushed, the item back at its stored place.
        drag(plane(a1, QPointF(150, 150)), plane(a1, QPointF(850, 150)));
        EXPECT_EQ(project->index(), steps);
        EXPECT_EQ(plan->spaceItem(a1)->pos(), QPointF(100, 100));

        // a no longer holding a1: refused too.
        editSpaces({a});
        drag(plane(a, QPointF(20, 20)), plane(a, QPointF(20, -500)));
        EXPECT_EQ(project->index(), steps);
    }
    // Spaces of two parents: no drag.
    editSpaces({a1, b});
    // a1 lies in a and b in the project space. A drag works in the coordinates of one common
    // parent, so with these two selected none begins, and abandonDrag reports that there was
    // nothing to abandon.
    drag(plane(a1, QPointF(150, 150)), plane(a1, QPointF(200, 200)));
    EXPECT_FALSE(editor->isDragging());
    EXPECT_FALSE(editor->abandonDrag());
}

TEST_F(PlanTools, DeletingADraggedSpaceEndsTheDragOnce)
{
    SpaceEditor *editor = engine->spaceEditor();
    QSignalSpy ended(editor, &SpaceEditor::dragEnded);
    bitvector both(30);
    both.setBit(a1, true);
    // The drag is started directly on the editor and not with the mouse, so it is still open when
    // the delete command runs.
    editor->beginDrag(both, plane(a1, QPointF(10, 10)));
    ASSERT_TRUE(editor->isDragging());
    EXPECT_EQ(editor->dragParent(), a);
    plan->setSnapToGrid(true);
    plan->setGridSpacing(50);
    // With a grid of 50 the applied movement differs from the pointer's, so the item's shift is
    // compared with the editor's own last point and not with the pointer.
    editor->dragMove(plane(a1, QPointF(62, 10)));
    editor->dragMove(plane(a1, QPointF(113, 37)));
    // The items moved by exactly the steps applied.
    EXPECT_EQ(plan->spaceItem(a1)->pos() - QPointF(100, 100),
              editor->lastPoint() - engine->spaceTransformCache()->mapToSpace(plane(a1, QPointF(10, 10)), a));
    plan->setSnapToGrid(false);
    // The delete takes the dragged space away under the editor. The drag has to end at once, with
    // one signal, because no release will come for it.
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<DeleteSpacesCommand>(both, engine)));
    EXPECT_FALSE(editor->isDragging());
    EXPECT_EQ(ended.count(), 1);
    // A drag of a space that does not exist never begins.
    bitvector gone(30);
    gone.setBit(29, true);
    editor->beginDrag(gone, QPointF());
    EXPECT_FALSE(editor->isDragging());
}

// Ctrl+Z with the button still held takes away the dragged space or the
// space it is dragged in: the drag ends there, nothing jumps, and the undone
// step can still be redone.
TEST_F(PlanTools, AnUndoInTheMiddleOfASpaceDragEndsTheDrag)
{
    // In the first round a1 is dragged inside a new space whose creation is undone, so it loses
    // its parent. In the second the new space itself is dragged and disappears.
    for (const bool parentUndone : {true, false}) {
        SCOPED_TRACE(parentUndone ? "the space it lies in undone" : "the dragged space undone");
        QUndoStack *project = engine->undoManager()->projectStack();
        const ObjectId parent = parentUndone ? a : b;
        auto command = std::make_unique<CreateSpaceCommand>(parent, QPointF(50, 50),
                                                            QPolygonF(QRectF(0, 0, 500, 500)), engine);
        CreateSpaceCommand *made = command.get();
        ASSERT_TRUE(engine->undoManager()->push(std::move(command)));
        const ObjectId around = ObjectId(made->spaceId());
        const ObjectId dragged = parentUndone ? a1 : around;
        // For a1 this is its place in the new space: a1 sat at (100, 100) of a and the new space
        // starts at (50, 50), so it is (50, 50) there. The redo has to bring back exactly this.
        const SpaceLocation before = Archive::getObject<Space>(dragged, db)->location;
        editSpaces({dragged});
        SpaceEditor *editor = engine->spaceEditor();
        QSignalSpy ended(editor, &SpaceEditor::dragEnded);

        const QPointF from = plane(dragged, {20, 280});
        move(from, Qt::NoButton);
        press(from);
        for (int i = 1; i <= 3; ++i)
            move(from + QPointF(10 * i, 10 * i));
        ASSERT_TRUE(editor->isDragging());
        project->undo();
        QCoreApplication::processEvents();
        // The button is still held, so the pointer goes on sending moves. They must neither carry
        // on the ended drag nor start a new one, and the release must not report a second end.
        move(from + QPointF(40, 40));
        EXPECT_FALSE(editor->isDragging());
        EXPECT_EQ(ended.count(), 1);
        release(from + QPointF(40, 40));
        EXPECT_EQ(ended.count(), 1);
        // Pushing any command throws away the undone steps. That redo is still possible therefore
        // shows that neither the late move nor the release pushed one.
        EXPECT_TRUE(project->canRedo()) << "a move was pushed over the undone step";
        if (parentUndone) {
            EXPECT_EQ(Archive::getObject<Space>(a1, db)->location, (SpaceLocation{a, {100, 100}}));
            EXPECT_EQ(plan->spaceItem(a1)->scenePos(), plane(a, {100, 100}));
        }
        project->redo();
        QCoreApplication::processEvents();
        // After the redo the space is where it was before the drag. The 30 units it had been
        // dragged must not show up in the data or in the item.
        EXPECT_EQ(Archive::getObject<Space>(dragged, db)->location, before);
        EXPECT_EQ(plan->spaceItem(dragged)->scenePos(), engine->spaceTransformCache()->mapToPlan(before));
        // Takes the new space out again, so the second round starts from the fixture's spaces.
        project->undo();
        post(new DeactivateSpaceEditorType);
    }
}

TEST_F(PlanTools, AVertexIsOfferedNearAnEdgeButNotNearAVertex)
{
    SpaceEditor *editor = engine->spaceEditor();
    engine->selectionManager()->selectSpace(b, 5);
    QCoreApplication::processEvents();
    const std::vector<LumekPlanSpaceItem *> items{plan->spaceItem(b)};
    // Not while the mode is off.
    EXPECT_FALSE(editor->updateVertexMarker(plane(b, QPointF(300, 2)), items, 1.0));
    post(new ActivateSpaceEditorEvent);
    ASSERT_TRUE(editor->isActive());
    for (const double scale : {0.5, 1.0}) {
        SCOPED_TRACE(scale);
        // The distances are screen pixels divided by the scale, so the limits are the same on
        // screen at both zooms: 4.5 pixels from an edge is offered, 5.5 is not. At 50 % that is 9
        // and 11 plan units. Along the edge the corner's own handle comes first up to 7 pixels.
        const struct
        {
            QPointF offset;
            bool offered;
        } cases[] = {
            {{300, 4.5 / scale}, true},   // near the top edge
            {{300, 5.5 / scale}, false},  // too far from it
            {{7 / scale, 0}, false},      // near the corner vertex
            {{8 / scale, 0}, true},       // just beyond the vertex handle
        };
        for (const auto &c : cases)
            EXPECT_EQ(editor->updateVertexMarker(plane(b, c.offset), items, scale), c.offered) << c.offset.x();
    }
    // The project space and an unselected space never offer.
    EXPECT_FALSE(editor->updateVertexMarker(plane(a, QPointF(300, 1)), {plan->spaceItem(a)}, 1.0));
    EXPECT_FALSE(editor->updateVertexMarker(plane(0, QPointF(300, 0)), {plan->spaceItem(0)}, 1.0));
    EXPECT_EQ(editor->vertexMarker()->scene(), nullptr);

    // Through the plan: hover sets the offer, the press inserts the vertex
    // and goes on dragging it; one undo step takes it out again.
    setScale(1.0);
    // The size includes the closing point, so for b it is 5. Only the difference to it matters
    // below.
    const int corners = Archive::getObject<Space>(b, db)->outline.size();
    // The pointer is 3 units inside the top edge. The vertex is put on the edge itself, at (300,
    // 0), which is why the release further down is at that point and not at the hover point.
    move(plane(b, QPointF(300, 3)), Qt::NoButton);
    ASSERT_EQ(plan->interaction(), LumekPlanScene::InsertVertexHover);
    EXPECT_EQ(editor->vertexMarker()->scene(), plan);
    press(plane(b, QPointF(300, 3)));
    QCoreApplication::processEvents();
    EXPECT_EQ(Archive::getObject<Space>(b, db)->outline.size(), corners + 1);
    EXPECT_EQ(undoText(), "Add Space Vertex");
    EXPECT_EQ(plan->interaction(), LumekPlanScene::DragEditHandle);
    // Released where it was put: the drag adds no step of its own.
    release(plane(b, QPointF(300, 0)));
    // One undo is enough, since the release at the vertex's own place pushed nothing.
    engine->undoManager()->projectStack()->undo();
    EXPECT_EQ(Archive::getObject<Space>(b, db)->outline.size(), corners);
}

// Ctrl+Z with the button still held takes the inserted corner away again:
// the corner's drag ends there (its handle may be gone with it), the outline
// is the stored one and the undone step can still be redone.
TEST_F(PlanTools, AnUndoInTheMiddleOfACornerDragEndsTheDrag)
{
    editSpaces({b});
    setScale(1.0);
    QUndoStack *project = engine->undoManager()->projectStack();
    LumekPlanSpaceItem *item = plan->spaceItem(b);
    const QVector<QPointF> drawn = Archive::getObject<Space>(b, db)->outline;
    // The side decides where the new corner goes in the list. On the top side it follows corner 0
    // and the later ones move up. On the left side, the closing one, it becomes the last, so the
    // undo removes the handle that is being dragged.
    const struct
    {
        const char *side;
        QPointF at; // near the side, in b
    } cases[] = {
        {"the top side: the new corner's handle stays", {250, 3}},
        {"the left side: the new corner is the last, its handle goes", {3, 300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        move(plane(b, c.at), Qt::NoButton);
        ASSERT_EQ(plan->interaction(), LumekPlanScene::InsertVertexHover);
        press(plane(b, c.at));
        QCoreApplication::processEvents();
        ASSERT_EQ(Archive::getObject<Space>(b, db)->outline.size(), drawn.size() + 1) << undoText().toStdString();
        ASSERT_EQ(plan->interaction(), LumekPlanScene::DragEditHandle);
        // Pulls the corner away first, so the item's shape differs from both stored outlines when
        // the undo arrives.
        move(plane(b, c.at + QPointF(-40, -40)));

        project->undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(Archive::getObject<Space>(b, db)->outline, drawn);
        EXPECT_NE(plan->interaction(), LumekPlanScene::DragEditHandle);
        EXPECT_EQ(plan->editHandle(), nullptr);
        // More moves and the release come in after the handle has been let go. Outline, item and
        // redo all have to be as the undo left them.
        move(plane(b, c.at + QPointF(-60, -60)));
        release(plane(b, c.at + QPointF(-60, -60)));
        EXPECT_EQ(Archive::getObject<Space>(b, db)->outline, drawn);
        EXPECT_EQ(item->polygon(), QPolygonF(drawn)) << "the item shows the stored outline";
        EXPECT_TRUE(project->canRedo()) << "a move was pushed over the undone step";
        // Each corner has two handles, one for itself and one for the side that starts there. The
        // five stored points of b include the closing one, so 2 * (5 - 1) gives 8.
        EXPECT_EQ(item->handles().size(), size_t(2 * (drawn.size() - 1)));
        // Moves into the middle of b, far from any side, so that the next case starts without an
        // offer left from this one.
        move(plane(b, {400, 400}), Qt::NoButton);
    }
    post(new DeactivateSpaceEditorType);
}

// Corners dropped on their neighbours: a square's corner merges and goes
// under its own text, a triangle's never does, corner 0 never merges with
// the closing point; a slanted side moves only across itself.
TEST_F(PlanTools, CornersDroppedOnNeighboursAndSidesMovedAcross)
{
    editSpaces({b});
    LumekPlanSpaceItem *item = plan->spaceItem(b);
    SpaceTransformCache &cache = *engine->spaceTransformCache();
    const auto outline = [&] { return Archive::getObject<Space>(b, db)->outline; };
    const auto steps = [&] { return engine->undoManager()->projectStack()->count(); };
    // Handles come in pairs: 2 * i is side i and 2 * i + 1 is corner i. The cast depends on this
    // order. The handle is driven directly, past the view, and the cursor is read between move and
    // release because it tells whether the drop would move the corner or merge it.
    const auto dragCorner = [&](int corner, QPointF from, QPointF to) {
        auto *vertex = static_cast<VertexHandle *>(item->handles()[size_t(2 * corner + 1)].get());
        vertex->press(plane(b, from), cache, false);
        vertex->move(plane(b, to), cache, 1.0);
        const Qt::CursorShape shape = vertex->cursor().shape();
        vertex->release(plane(b, to), cache, 1.0);
        QCoreApplication::processEvents();
        return shape;
    };
    const auto dragSide = [&](int side, QPointF from, QPointF to) {
        LumekPlanSpaceEditHandle *edge = item->handles()[size_t(2 * side)].get();
        edge->press(plane(b, from), cache, false);
        edge->release(plane(b, to), cache, 1.0);
        QCoreApplication::processEvents();
    };

    // Corner 0 moved by a few units: it is not its own neighbour.
    EXPECT_EQ(dragCorner(0, {0, 0}, {3, 3}), Qt::SizeAllCursor);
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(undoText(), "Move Space Vertex");
    // Read back instead of written as (3, 3), so that the later comparisons rest on what was
    // really stored. The closing point has to carry the same value, as corner 0 and the end of the
    // outline are one corner.
    const QPointF corner0 = outline()[0];
    EXPECT_EQ(outline(), (QVector<QPointF>{corner0, {800, 0}, {800, 800}, {0, 800}, corner0}));

    // Corner 2 dropped 5 units from corner 1: merged, the square becomes a
    // triangle.
    EXPECT_EQ(dragCorner(2, {800, 800}, {800, 5}), Qt::ArrowCursor);
    ASSERT_EQ(steps(), 2);
    EXPECT_EQ(undoText(), "Remove Space Vertex");
    EXPECT_EQ(outline(), (QVector<QPointF>{corner0, {800, 0}, {0, 800}, corner0}));
    ASSERT_EQ(item->handles().size(), 6u) << "the handles follow the corners";

    // The triangle's corner 1 dropped near corner 0: refused, nothing stored.
    dragCorner(1, {800, 0}, corner0 + QPointF(6, 6));
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(outline(), (QVector<QPointF>{corner0, {800, 0}, {0, 800}, corner0}));
    EXPECT_EQ(item->polygon(), QPolygonF(outline()));

    // The slanted side 1 dragged along itself, then across it; the plan
    // points are compared, as the outline is stored from its new corner.
    const auto onPlan = [&] {
        std::vector<QPointF> points;
        for (const QPointF &p : outline())
            points.push_back(plane(b, p));
        return points;
    };
    const std::vector<QPointF> start = onPlan();
    // Side 1 runs from (800, 0) to (0, 800). The offset (50, -50) points along it and has no part
    // across, so nothing may move.
    dragSide(1, {400, 400}, {450, 350});
    EXPECT_EQ(onPlan(), start) << "along the side: nothing moves";
    // The offset (-50, -50) is at a right angle to the side and therefore counts in full. Both
    // ends of the side move by it and corner 0, which does not belong to the side, stays.
    dragSide(1, {400, 400}, {350, 350});
    const std::vector<QPointF> across = onPlan();
    // Three corners and the closing point.
    ASSERT_EQ(across.size(), 4u);
    const QPointF by(-50, -50);
    for (size_t i : {size_t(1), size_t(2)}) {
        // Only nearly equal, because the part of the offset across a slanted side comes out of a
        // division by the side's length.
        EXPECT_NEAR(across[i].x(), (start[i] + by).x(), 1e-6) << i;
        EXPECT_NEAR(across[i].y(), (start[i] + by).y(), 1e-6) << i;
    }
    EXPECT_NEAR(across[0].x(), start[0].x(), 1e-6);
    EXPECT_NEAR(across[0].y(), start[0].y(), 1e-6);
    post(new DeactivateSpaceEditorType);
}

// --- Station painter

TEST_F(PlanTools, StationsComeFromTheWizardForPanelsAndAtOnceOtherwise)
{
    // The built-in library holds touch panels only (classes below 100).
    const StationLibrary *library = engine->stationLibrary();
    const StationModel *panel = nullptr;
    for (int i = 0; i < library->count() && !panel; ++i) {
        if (library->at(i)->modelClass < 100)
            panel = library->at(i);
    }
    ASSERT_NE(panel, nullptr);
    std::vector<SpaceLocation> wizards;
    // Takes the place of the real wizard and only records the place it was given. No station is
    // made in it, which is how the test can tell the two ways apart.
    StationPainter::setTouchStationWizard(
        [&](LumekAppEngine *, const StationModel &, const SpaceLocation &location) { wizards.push_back(location); });
    StationPainter *painter = engine->stationPainter();
    QSignalSpy keys(painter, &StationPainter::stationModelKeyChanged);
    const size_t before = ids<Station>().size();

    painter->selectModel(panel->modelId);
    QCoreApplication::processEvents();
    EXPECT_EQ(painter->stateText()->titleText(), QStringLiteral("Adding %1").arg(panel->name));
    EXPECT_EQ(painter->stateText()->tipText(), "Click on the canvas to create a station. Ctrl+click to create "
                                               "multiple stations. Press Escape to cancel.");
    click(plane(a, QPointF(500, 500)));
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0], (SpaceLocation{a, {500, 500}}));
    EXPECT_EQ(ids<Station>().size(), before) << "the wizard makes the station";
    // The painter hands over to the wizard and ends: its model key is null again after a single
    // click.
    EXPECT_TRUE(painter->stationModelKey().isNull());

    painter->selectModel(panel->modelId);
    QCoreApplication::processEvents();
    ctrl(true);
    click(plane(b, QPointF(300, 300)), Qt::ControlModifier);
    ctrl(false);
    ASSERT_EQ(ids<Station>().size(), before + 1) << "Ctrl places at once, whatever the model";
    EXPECT_EQ(undoText(), "Create Station");
    EXPECT_EQ(wizards.size(), 1u);

    // A key the library does not know: nothing made, the tool ends.
    painter->selectModel(QUuid::createUuid());
    QCoreApplication::processEvents();
    EXPECT_EQ(painter->stateText()->titleText(), "Adding stations");
    click(plane(a, QPointF(300, 300)));
    EXPECT_EQ(ids<Station>().size(), before + 1);
    EXPECT_EQ(wizards.size(), 1u);
    EXPECT_FALSE(engine->stateMachine()->stationPainter()->active());

    // A dragged marker goes into the space under the drop; with Ctrl a copy.
    const ObjectId station = ids<Station>().back();
    engine->selectionManager()->selectStation(station, 5);
    const QPointF at = plan->stationItem(station)->sceneBoundingRect().center();
    drag(at, plane(a, QPointF(600, 200)));
    EXPECT_EQ(undoText(), "Move Station");
    // Unlike a scene, which stays in its space, a station goes over to the space it is dropped on:
    // from b into a here, and with Ctrl as a copy into a1.
    EXPECT_EQ(Archive::getObject<Station>(station, db)->location, (SpaceLocation{a, {600, 200}}));
    engine->selectionManager()->selectStation(station, 5);
    drag(plane(a, QPointF(600, 200)), plane(a1, QPointF(100, 100)), Qt::ControlModifier);
    EXPECT_EQ(undoText(), "Copy Station");
    EXPECT_EQ(Archive::getObject<Station>(ids<Station>().back(), db)->location, (SpaceLocation{a1, {100, 100}}));

    // A deleted station: null key, set without a signal.
    const int emitted = keys.count();
    painter->beginMove(4000, plane(a, QPointF(10, 10)));
    EXPECT_TRUE(painter->stationModelKey().isNull());
    EXPECT_EQ(painter->ghostItem()->scene(), nullptr);
    EXPECT_EQ(keys.count(), emitted);
}

// A station double-clicked on the plan opens its panel's window; again,
// that window comes forward and no second one is made.
TEST_F(PlanTools, ADoubleClickedStationOpensItsPanelOnce)
{
    auto place = std::make_unique<CreateStationCommand>(builtInStationModels().front().modelId,
                                                        SpaceLocation{a, QPointF(500, 500)}, engine);
    CreateStationCommand *made = place.get();
    ASSERT_TRUE(engine->undoManager()->push(std::move(place)));
    QCoreApplication::processEvents();
    const ObjectId station = ObjectId(made->stationId());
    ASSERT_NE(plan->stationItem(station), nullptr);
    StationSimulationManager &panels = *engine->stationSimulationManager();
    // Ten ticks between presses instead of 10000, so two clicks at one point count as a double
    // click. The plan judges this by its tick source, as no double click event is ever sent.
    plan->setTickSource([this] { return tick += 10; });
    const QPointF at = plan->stationItem(station)->sceneBoundingRect().center();
    const auto doubleClick = [&] {
        click(at);
        click(at);
        QCoreApplication::processEvents();
    };

    doubleClick();
    StationSimulationWidget *window = panels.window(station);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    doubleClick();
    // The same pointer and a count of one together show that the second double click reused the
    // window.
    EXPECT_EQ(panels.window(station), window);
    EXPECT_EQ(panels.windowCount(), 1);
    panels.closeAll();
}

TEST_F(PlanTools, AStationLibraryDragAsksForADrop)
{
    const StationModel *model = engine->stationLibrary()->at(0);
    ASSERT_NE(model, nullptr);
    StationPainter *painter = engine->stationPainter();
    QString tipDuringDrag;
    // A clock that stands still makes the drag last no time at all, well below the half second
    // that ends the tool.
    TimedDrag::setClock([] { return qint64(0); });
    TimedDrag::setRunner([&](QMimeData *data, Qt::DropActions, QObject *) {
        // The tip asks for a drop only while the library's drag is running, so it has to be read
        // in here. By the time startDrag returns, libraryDrag is false again.
        tipDuringDrag = painter->stateText()->tipText();
        EXPECT_TRUE(data->hasFormat("application/x-com-tirnelcontrols-orbisk-stationtype"));
    });
    painter->startDrag(model->modelId, view.get());
    EXPECT_EQ(tipDuringDrag, "Drop on the canvas to create a station. Press Escape to cancel.");
    EXPECT_FALSE(painter->libraryDrag());
    EXPECT_EQ(painter->stationModelKey(), model->modelId) << "a short drag counts as a click";
    painter->selectModel(model->modelId);
    painter->setStationModelKey(QUuid());
}

} // namespace

namespace {

// Each tool in use over the plan, under the innermost state's title and tip
// as the state tool bar shows them; saved in the temporary folder.
TEST_F(PlanTools, WhatAPersonSeesOfEachTool)
{
    setScale(0.5);
    QStringList titles;
    // Saves a picture of the view with a 40 pixel strip above it: the title in bold in the left
    // third, the tip in the rest. It also collects the title for the check at the end. The file
    // names are fixed, so a new run overwrites the pictures of the last one.
    auto snap = [&](const char *name) {
        QCoreApplication::processEvents();
        // Space editing puts no state of its own on the stack.
        const LumekState *top = engine->stateMachine()->stack()->top();
        const QString title = top ? top->stateText()->titleText() : QString();
        const QString tip = top ? top->stateText()->tipText() : QString();
        titles << title;
        const QImage plane = view->grab().toImage();
        QImage shot(plane.width(), plane.height() + 40, QImage::Format_ARGB32);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.drawImage(0, 40, plane);
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(8, 0, shot.width() / 3, 40), Qt::AlignVCenter, title);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QRect(shot.width() / 3, 0, 2 * shot.width() / 3, 40), Qt::AlignVCenter, tip);
        painter.end();
        const QString path = QDir::temp().filePath(QStringLiteral("plan_tool_%1.png").arg(QLatin1String(name)));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    };

    engine->scenePainter()->setSceneType(Scene::Static);
    QCoreApplication::processEvents();
    move(plane(a, QPointF(500, 500)), Qt::NoButton);
    EXPECT_TRUE(engine->scenePainter()->ghostItem()->isVisible());
    snap("scene_ghost");
    post(new ExitPainterEvent);

    post(new ActivateSpacePainterType);
    SpacePainter *spaces = engine->spacePainter();
    move(plane(b, QPointF(100, 100)), Qt::NoButton);
    press(plane(b, QPointF(100, 100)));
    // The last step reaches (500, 300), where the button is released later. The picture is taken
    // before that, with the rectangle still open.
    for (int i = 1; i <= 4; ++i)
        move(plane(b, QPointF(100 + 100 * i, 100 + 50 * i)));
    ASSERT_EQ(spaces->state(), SpacePainter::Rectangle);
    snap("rectangle");
    release(plane(b, QPointF(500, 300)));
    engine->undoManager()->projectStack()->undo();
    post(new DeactivateSpaceEditorType);

    post(new ActivateSpacePainterType);
    for (const QPointF &p : {QPointF(100, 500), QPointF(400, 500), QPointF(400, 700)})
        click(plane(b, p));
    move(plane(b, QPointF(100, 700)), Qt::NoButton);
    EXPECT_FALSE(spaces->lineItem()->isInvalid());
    snap("freeform_valid");
    // From (400, 700) to (250, 450) the line meets y = 500 at x = 280, inside the first edge, so
    // it has to be drawn invalid.
    move(plane(b, QPointF(250, 450)), Qt::NoButton);
    EXPECT_TRUE(spaces->lineItem()->isInvalid());
    snap("freeform_invalid");
    post(new ExitPainterEvent);

    editSpaces({b});
    move(plane(b, QPointF(300, 2)), Qt::NoButton);
    EXPECT_EQ(engine->spaceEditor()->vertexMarker()->scene(), plan);
    snap("space_editor");
    // The edit handle style of the markers.
    const QGraphicsEllipseItem *marker = engine->spaceEditor()->vertexMarker();
    // The size is fixed in screen units: a circle of radius 6, scaled by the display's dpi only.
    // The cosmetic pen and the ignored transformations keep it the same at every zoom.
    EXPECT_EQ(marker->rect(), QRectF(-dpiScaled(6), -dpiScaled(6), 2 * dpiScaled(6), 2 * dpiScaled(6)));
    EXPECT_EQ(marker->pen().widthF(), dpiScaled(1));
    EXPECT_TRUE(marker->pen().isCosmetic());
    EXPECT_EQ(marker->pen().color(), QColor(Qt::black));
    EXPECT_EQ(marker->brush().color(), QColor(Qt::white));
    EXPECT_TRUE(marker->flags() & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_EQ(spaces->firstHandle()->rect(), marker->rect());
    post(new DeactivateSpaceEditorType);

    engine->stationPainter()->selectModel(engine->stationLibrary()->at(0)->modelId);
    QCoreApplication::processEvents();
    move(plane(a, QPointF(300, 300)), Qt::NoButton);
    EXPECT_TRUE(engine->stationPainter()->ghostItem()->isVisible());
    snap("station_ghost");
    post(new ExitPainterEvent);

    // One title for each of the six pictures, in order. The fifth is empty because nothing is on
    // top of the state stack in space editing; the last contains the name of the library's first
    // model.
    EXPECT_EQ(titles.join(QLatin1Char('|')).toStdString(),
              "Adding static scenes|Painting spaces...|Painting freeform space...|Painting freeform space...||"
              "Adding Touch 5");
}

} // namespace

namespace {

TEST_F(PlanTools, AFullProjectShowsTheCapacityBoxAndOpensNoWizard)
{
    const quint64 room = remainingCapacity(Station::ARRAY_ID);
    // The project is filled up with real objects below, so the test only goes on if there are few
    // enough of them.
    ASSERT_LT(room, 5000u);
    // All stations are added in one transaction. They are plain objects put straight into the
    // database, enough to use up the capacity.
    commit([&] {
        for (quint64 i = 0; i < room; ++i) {
            auto *made = new Station;
            made->location.spaceId = a;
            ObjectId id = None;
            Archive::ObjectPtr<Archive::ObjectBase> handle(made, 0, 0);
            Archive::addObject(Station::ARRAY_ID, id, handle, db);
        }
    });
    ASSERT_EQ(remainingCapacity(Station::ARRAY_ID), 0u);
    std::vector<QString> warnings;
    const WarningTextSink previous =
        setWarningSink([&](const CapacityWarningText &warning) { warnings.push_back(warning.text); });
    int wizards = 0;
    StationPainter::setTouchStationWizard([&](LumekAppEngine *, const StationModel &, const SpaceLocation &) { ++wizards; });
    engine->stationPainter()->selectModel(engine->stationLibrary()->at(0)->modelId);
    QCoreApplication::processEvents();
    click(plane(a, QPointF(500, 500)));
    // The sink writes into a local vector, so the former one is put back before the first ASSERT,
    // which could leave the test early.
    setWarningSink(previous);
    // Capacity is checked before the wizard is called, so nobody fills in a wizard whose station
    // could not be stored.
    EXPECT_EQ(wizards, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "There is insufficient capacity to create these stations.");
}

// A station stored as the plain base class makes no copy of itself to edit:
// each edit of it, typed on its page or made on the plan, is refused and
// leaves no step; delete and its undo give it back whole.
TEST_F(PlanTools, AStationStoredAsThePlainClassRefusesEveryEditAndTheProgramLives)
{
    ObjectId station = None;
    commit([&] {
        auto *plain = new Station;
        plain->identity = UserObjectId(7, QStringLiteral("Lobby"));
        plain->location = SpaceLocation{a, {300, 300}};
        Archive::ObjectPtr<Archive::ObjectBase> handle(plain, 0, 0);
        Archive::addObject(Station::ARRAY_ID, station, handle, db);
    });
    QTemporaryDir folder;
    ASSERT_TRUE(ShellTest::saveAsAndReopen(folder.filePath(QStringLiteral("plain.kmproj"))));
    // Saving and reopening gives the project a new database id, so the fixture's id has to be
    // fetched again; the object helpers all read from it. The engine stays, and the check below
    // makes sure that its view still shows the engine's plan.
    db = uint32_t(app.project()->dbId());
    plan = engine->planScene();
    ASSERT_EQ(plan, view->scene());
    const auto stored = [&] { return Archive::getObject<Station>(station, db); };
    ASSERT_TRUE(stored());
    // The type code shows that the reopened station is still the plain class. Were it read back as
    // another class, every refusal below would test the wrong thing.
    ASSERT_EQ(stored()->typeCode(), Station::TYPE_CODE);
    const SpaceLocation placed = stored()->location;

    QUndoStack *project = engine->undoManager()->projectStack();
    StationPropertyModel *page = engine->stationPropertyModel();
    engine->selectionManager()->selectStation(station, 5);
    QCoreApplication::processEvents();
    const auto pushed = [&](std::unique_ptr<ArchiveCommand> command) {
        return engine->undoManager()->push(std::move(command));
    };
    bitvector one(100);
    one.setBit(station, true);
    // Drives the painter without the mouse. A drop gives no result of its own here, so a changed
    // number of steps is taken as the edit having been accepted.
    const auto painterDrop = [&](Qt::KeyboardModifiers modifiers) {
        const int before = project->count();
        engine->stationPainter()->beginMove(station, plane(a, QPointF(300, 300)));
        engine->stationPainter()->drop(plane(a1, QPointF(50, 50)), modifiers);
        return project->count() != before;
    };
    // Each entry returns true if its edit was accepted. They cover the property page, commands
    // pushed directly and both ways of the painter, so no path to the station is left with its own
    // answer.
    const struct
    {
        const char *what;
        std::function<bool()> edit;
    } edits[] = {
        {"x typed", [&] { return page->setValue(StationPropertyModel::X, 250.0); }},
        {"y typed", [&] { return page->setValue(StationPropertyModel::Y, 420.0); }},
        {"name typed", [&] { return page->setValue(StationPropertyModel::Name, QStringLiteral("Foyer")); }},
        {"number typed", [&] { return page->setValue(StationPropertyModel::Number, 9u); }},
        {"space chosen", [&] { return page->setValue(StationPropertyModel::Space, quint32(b)); }},
        {"dragged on the plan", [&] { return pushed(std::make_unique<OffsetStationPositionCommand>(one, QPointF(40, 0))); }},
        {"moved by the painter", [&] { return painterDrop(Qt::NoModifier); }},
        {"copied by the painter", [&] { return painterDrop(Qt::ControlModifier); }},
        {"copied", [&] { return pushed(std::make_unique<CopyStationCommand>(station, SpaceLocation{a, {500, 500}}, engine)); }},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        const int steps = project->count();
        EXPECT_FALSE(e.edit());
        QCoreApplication::processEvents();
        EXPECT_EQ(project->count(), steps) << "no step that changes nothing";
        ASSERT_TRUE(stored());
        EXPECT_EQ(stored()->location, placed);
        EXPECT_EQ(stored()->identity.name(), "Lobby");
        EXPECT_EQ(stored()->identity.number(), 7u);
    }
    // Only where the plan shows an item for such a station can the mouse take hold of it, so the
    // drag is tried under this condition.
    if (plan->stationItem(station)) {
        const int steps = project->count();
        drag(plan->stationItem(station)->sceneBoundingRect().center(), plane(a, QPointF(400, 400)));
        EXPECT_EQ(project->count(), steps);
        EXPECT_EQ(stored()->location, placed);
    }
    ASSERT_EQ(ids<Station>(), std::vector<ObjectId>{station}) << "no copy made";

    // Delete works where the edits do not, as it needs no changed copy of the station. Undo has to
    // bring back the same plain class with name and place, and redo and undo have to work a second
    // time.
    ASSERT_TRUE(pushed(std::make_unique<DeleteStationCommand>(one, engine)));
    EXPECT_FALSE(stored());
    project->undo();
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->typeCode(), Station::TYPE_CODE);
    EXPECT_EQ(stored()->location, placed);
    EXPECT_EQ(stored()->identity.name(), "Lobby");
    project->redo();
    EXPECT_FALSE(stored());
    project->undo();
    EXPECT_TRUE(stored());
}

// The fixture painter's set-address mode hands one fixture's patch to
// another. Onto a wider fixture the neighbour it covers is displaced, never
// patched twice; undo gives the neighbour back, and a save and reopen keeps
// every record that the command left.
TEST_F(PlanTools, APatchHandedToAWiderFixtureNeverClaimsAChannelTwice)
{
    // Adds a fixture model with a single element and one patch point of the given number of
    // channels, which is the number a fixture of it takes up.
    const auto addModel = [&](quint16 number, quint16 channels) {
        FixtureModel model;
        model.spec.key = FixtureModelKey(9, number, 0);
        model.spec.name = QStringLiteral("Model %1").arg(number);
        FixtureModelElement element;
        element.patchPoints.append(PatchPointData{0, channels});
        model.elements.append(element);
        ShellTest::addProjectFixtureModel(model, db);
        return model.spec.key;
    };
    const FixtureModelKey four = addModel(91, 4), eight = addModel(92, 8);
    quint32 universe = None;
    for (auto it = Archive::objects<Universe>(db); it.next();) {
        if (it.current()->key().kind == UniverseKey::Dmx) {
            universe = it.current()->objectId();
            break;
        }
    }
    ASSERT_NE(universe, None);
    // Creates and patches count fixtures from the given address and returns their ids. The events
    // are processed first so that the patch cache is up to date when the next line of the test
    // reads it.
    const auto create = [&](const FixtureModelKey &key, quint64 count, quint32 address) {
        auto command = std::make_unique<CreateAndPatchFixturesCommand>(key, count, universe, address,
                                                                       PatchRecordContainer(), engine, nullptr);
        CreateAndPatchFixturesCommand *made = command.get();
        EXPECT_TRUE(engine->undoManager()->push(std::move(command)));
        QCoreApplication::processEvents();
        return made->createdFixtures();
    };
    // The two narrow fixtures take the channels 0 to 3 and 4 to 7, directly beside each other. The
    // wide one takes 200 to 207, out of their way.
    const std::vector<quint32> pair = create(four, 2, 0);
    const std::vector<quint32> wide = create(eight, 1, 200);
    ASSERT_EQ(pair.size(), 2u);
    ASSERT_EQ(wide.size(), 1u);
    using Patch = std::set<std::tuple<quint32, quint32, quint32, quint32>>;
    // A set, so that two states can be compared whatever order the cache holds its records in.
    const auto patch = [] {
        Patch records;
        for (const PatchRecordContainer::Entry &r : PatchCache::instance().records())
            records.insert({r.fixtureId, r.universeId, r.address, r.channelCount});
        return records;
    };
    // Counts the claims on each channel of each universe and stops at the first one claimed a
    // second time.
    const auto claimedTwice = [] {
        std::map<std::pair<quint32, quint32>, int> claims;
        for (const PatchRecordContainer::Entry &r : PatchCache::instance().records()) {
            for (quint32 channel = r.address; channel < quint32(r.address) + r.channelCount; ++channel) {
                if (++claims[{r.universeId, channel}] > 1)
                    return true;
            }
        }
        return false;
    };
    const Patch before = patch();
    ASSERT_EQ(before, (Patch{{pair[0], universe, 0, 4}, {pair[1], universe, 4, 4}, {wide[0], universe, 200, 8}}));

    QUndoStack *project = engine->undoManager()->projectStack();
    // The wide fixture takes over address 0 but needs 8 channels and so covers 4 to 7 as well. The
    // record of the second narrow fixture has to go, and the wide one keeps its own patch at 200.
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<MovePatchToFixtureCommand>(pair[0], wide[0], engine)));
    QCoreApplication::processEvents();
    const Patch after = patch();
    EXPECT_FALSE(claimedTwice());
    EXPECT_EQ(after, (Patch{{wide[0], universe, 0, 8}, {wide[0], universe, 200, 8}}));
    project->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(patch(), before) << "the neighbour is given back";
    project->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(patch(), after);

    QTemporaryDir folder;
    ASSERT_TRUE(ShellTest::saveAsAndReopen(folder.filePath(QStringLiteral("patched.kmproj"))));
    db = uint32_t(app.project()->dbId());
    EXPECT_EQ(patch(), after) << "the open's clean-up found nothing to drop";
    EXPECT_FALSE(claimedTwice());
}

} // namespace

namespace {

// Tells the two runs of the same test apart: the child is started with it, the parent is not.
constexpr const char *RealLibraryDragMarker = "TIRNEL_REAL_LIBRARY_DRAG_CHILD";

// The scene and station libraries' drags through QDrag::exec on a real X
// server; the parent run only starts the child.
class PlanToolsUnderX : public PlanTools
{
protected:
    void SetUp() override
    {
        // The parent needs no project and no view, since it only starts the child. TearDown has to
        // make the same check, or it would work on an engine and a view that were never set up.
        if (RealXDrag::inChild(RealLibraryDragMarker))
            PlanTools::SetUp();
    }
    void TearDown() override
    {
        if (RealXDrag::inChild(RealLibraryDragMarker))
            PlanTools::TearDown();
    }
};

TEST_F(PlanToolsUnderX, LibraryDragsDropScenesAndStationsOnThePlan)
{
    if (!RealXDrag::inChild(RealLibraryDragMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "a real drag needs " << missing.toStdString();
        // Starts this test alone, by its full name, on a screen of 1280 x 800. If the test is
        // renamed, the name here has to follow.
        const QString output = RealXDrag::runOnServer(
            QStringLiteral("PlanToolsUnderX.LibraryDragsDropScenesAndStationsOnThePlan"), RealLibraryDragMarker,
            QStringLiteral("1280x800x24"));
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        // The line is printed only if the child really ran the test and it passed. A run that
        // found no test of that name ends without it.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    // A failed edit would open its message box inside the drag.
    struct EditFailures
    {
        // The hook in force is moved aside before the constructor puts in its own, and the
        // destructor gives it back, also when an ASSERT leaves the test early.
        std::function<void(const QString &)> kept = std::move(EditHooks::otherError());
        EditFailures()
        {
            EditHooks::otherError() = [](const QString &text) { ADD_FAILURE() << text.toStdString(); };
        }
        ~EditFailures() { EditHooks::otherError() = std::move(kept); }
    } failures;
    // Half the size at half the zoom shows the same part of the plan as the fixture's view. At 550
    // pixels high it leaves room for the library window at y 620, so the two do not overlap.
    view->resize(1050, 550);
    setScale(0.5);
    ASSERT_TRUE(RealXDrag::showAt(view.get(), QPoint(0, 0)));
    RealXDrag::PressSource library;
    library.resize(160, 80);
    ASSERT_TRUE(RealXDrag::showAt(&library, QPoint(0, 620)));
    std::vector<SpaceLocation> wizards;
    StationPainter::setTouchStationWizard(
        [&](LumekAppEngine *, const StationModel &, const SpaceLocation &location) { wizards.push_back(location); });
    const StationModel *panel = engine->stationLibrary()->at(0);
    ASSERT_NE(panel, nullptr);
    ASSERT_LT(panel->modelClass, 100) << "the built-in library's touch panel";

    struct Row
    {
        const char *name;
        std::function<void()> start;
        std::function<bool()> painting;
        QPointF at;
    };
    // The scene last: a single new scene opens in the scene editor, where
    // no painter starts.
    const Row rows[] = {
        {"station", [&] { engine->stationPainter()->startDrag(panel->modelId, &library); },
         [&] { return engine->stateMachine()->stationPainter()->active(); }, plane(b, QPointF(300, 400))},
        {"scene", [&] { engine->scenePainter()->startDrag(Scene::Static, &library); },
         [&] { return engine->stateMachine()->scenePainter()->active(); }, plane(a, QPointF(500, 500))},
    };
    const size_t scenesBefore = ids<Scene>().size();
    for (const Row &row : rows) {
        bool returned = false;
        // Runs when the real pointer presses on the library window. startDrag does not return
        // until the drag is over, so the flag tells whether the drag both began and ended.
        library.pressed = [&] {
            row.start();
            returned = true;
        };

        {
            // Presses in the middle of the 160 x 80 window and moves to the row's place in the
            // view. The block ends the pointer run before the results are looked at.
            RealXDrag::PointerRun pointer(&library, QPoint(80, 40), view->viewport(), view->mapFromScene(row.at), 0.8);
            EXPECT_TRUE(pointer.finish()) << row.name;
        }
        QCoreApplication::processEvents();
        flushQueuedCalls(engine->stateMachine());
        EXPECT_TRUE(returned) << row.name << ": the drag never started";
        // Held for longer than half a second: the tool ends with the drop.
        EXPECT_FALSE(row.painting()) << row.name;
    }
    ASSERT_EQ(ids<Scene>().size(), scenesBefore + 1);
    const auto scene = Archive::getObject<Scene>(ids<Scene>().back(), db);
    EXPECT_EQ(scene->type, Scene::Static);
    EXPECT_EQ(scene->location.spaceId, a);
    // A view pixel is two plan units.
    EXPECT_NEAR(scene->location.position.x(), 500, 4);
    EXPECT_NEAR(scene->location.position.y(), 500, 4);
    // The scene is the first step on the stack although the station was dropped before it, because
    // the wizard in this test makes no station.
    EXPECT_EQ(engine->undoManager()->projectStack()->text(0), "Create Scene");
    // A touch panel dropped goes to its wizard with the drop's place.
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0].spaceId, b);
    EXPECT_NEAR(wizards[0].position.x(), 300, 4);
    EXPECT_NEAR(wizards[0].position.y(), 400, 4);
}

} // namespace
