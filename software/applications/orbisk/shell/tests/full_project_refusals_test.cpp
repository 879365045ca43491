// A project filled up to its fixture or scene limit and edited as a
// designer edits it, begun with the simulation playing and not (taking a
// painter ends the simulation): the box that the application shows for each
// refusal, word for word, and that a refused edit leaves the project, the
// undo history and the tool in hand as they were; the limit still holds
// once the full project is saved and opened again.

#include "array_tool_steps.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/object_lookups.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"

#include <QMessageBox>
#include <QTemporaryDir>

namespace editing_while_simulated {

namespace {

namespace A = FixtureArrayTool;

struct Counts
{
    quint64 fixtures, instances, elements, steps;
    bool operator==(const Counts &o) const
    {
        return fixtures == o.fixtures && instances == o.instances && elements == o.elements && steps == o.steps;
    }
};

std::ostream &operator<<(std::ostream &out, const Counts &c)
{
    return out << c.fixtures << " fixtures, " << c.instances << " instances, " << c.elements << " elements, "
               << c.steps << " undo steps";
}

class FullProjectRefusals : public ArrayToolSteps, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ArrayToolSteps::SetUp();
        if (HasFatalFailure())
            return;
        // What a person of the program's own language reads.
        app.setLanguage(QStringLiteral("en-GB"));
        activateTheWindow();
    }

    // The window shown and made the active one, as the user has it: the
    // boxes take the active window for their parent.
    void activateTheWindow()
    {
        gui()->resize(1400, 900);
        gui()->show();
        QApplication::setActiveWindow(gui());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), gui());
    }

    bool playing() const { return GetParam(); }

    // Dimmers in rows across the foyer until only that many more fixtures
    // fit; one edit, and no undo step for the filling.
    void leaveRoomFor(quint64 room)
    {
        const quint64 left = remainingCapacity(Fixture::ARRAY_ID);
        ASSERT_GT(left, room);
        std::vector<QPoint> at;
        for (quint64 i = 0; i < left - room; ++i)
            at.emplace_back(20 + int(i % 58) * 20, 20 + int(i / 58) * 16);
        ASSERT_TRUE(push(std::make_unique<CreateFixtureCommand>(dimmerKey, quint32(foyer), at, engine())));
        engine()->undoManager()->projectStack()->clear();
        ASSERT_EQ(remainingCapacity(Fixture::ARRAY_ID), room);
    }

    Counts counts() const
    {
        return {Archive::arrayObjectCount(Fixture::ARRAY_ID, db), Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, db),
                Archive::arrayObjectCount(FixtureElement::ARRAY_ID, db),
                quint64(engine()->undoManager()->projectStack()->count())};
    }

    QPointF onPlan(ObjectId space, const QPointF &local) const
    {
        return engine()->spaceTransformCache()->mapToPlan(SpaceLocation{space, local});
    }
    // The painter moved there and clicked, as the plan hands it the mouse.
    void placeAt(const QPointF &planPoint)
    {
        engine()->fixturePainter()->moveTo(planPoint, Qt::NoModifier);
        QCoreApplication::processEvents();
        engine()->fixturePainter()->place();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    // The array tool opened on the hall with a row of dimmers of that size,
    // side by side.
    void openAnArrayOf(const QSize &size)
    {
        openTheToolAt(QPointF(400, 300));
        if (HasFatalFailure())
            return;
        set({{A::SpacingProperty, QSizeF(0, 0)}, {A::AngleProperty, 0}});
        set({{A::LocalPositionProperty, QPointF(600, 300)}, {A::SizeProperty, size}});
    }

    // Escape until the plan is back to selecting.
    void leaveThePainter()
    {
        for (int i = 0; i < 3 && inState("Painter"); ++i) {
            engine()->stateMachine()->postEvent(new ExitCurrentModeEvent);
            flushQueuedCalls(engine()->stateMachine());
            QCoreApplication::processEvents();
        }
        ASSERT_FALSE(inState("Painter"));
    }

    // The boxes that come up while the step runs, each answered with OK.
    std::vector<AppTestSupport::SeenDialog> boxesOf(const std::function<void()> &step)
    {
        AppTestSupport::ModalScript script;
        std::vector<QWidget *> parents;
        std::vector<QMessageBox::Icon> icons;
        for (int i = 0; i < 3; ++i)
            script.then([&](QWidget *box) {
                script.seen.push_back(AppTestSupport::describeModal(box));
                parents.push_back(box->parentWidget());
                if (auto *message = qobject_cast<QMessageBox *>(box))
                    icons.push_back(message->icon());
                AppTestSupport::clickButton(box, QStringLiteral("OK"));
            });
        step();
        for (size_t i = 0; i < script.seen.size(); ++i) {
            EXPECT_EQ(script.seen[i].buttons, QStringList({QStringLiteral("OK")})) << "box " << i;
            EXPECT_EQ(parents[i], gui()) << "box " << i << " over the main window";
            EXPECT_EQ(icons.at(i), QMessageBox::NoIcon) << "box " << i;
        }
        return script.seen;
    }
    void expectOneBox(const std::vector<AppTestSupport::SeenDialog> &seen, const char *text, const char *informative,
                      const char *step)
    {
        ASSERT_EQ(seen.size(), 1u) << step;
        EXPECT_EQ(seen[0].text.toStdString(), text) << step;
        EXPECT_EQ(seen[0].informative.toStdString(), informative) << step;
    }
};

// The library's dimmer painted on the hall with room for one more fixture:
// the first click makes it, the next is refused with the box and the
// painter stays in hand; undo and redo pass the last room back and forth,
// and a saved and reopened full project refuses the same way.
TEST_P(FullProjectRefusals, PaintingFromTheLibraryStopsAtTheLastFixture)
{
    leaveRoomFor(1);
    if (playing())
        play({hallScene});
    paintTheDimmerFromTheLibrary();
    if (HasFatalFailure())
        return;

    const Counts before = counts();
    EXPECT_TRUE(boxesOf([&] { placeAt(onPlan(hall, {500, 300})); }).empty()) << "the last room is taken quietly";
    const Counts full = counts();
    EXPECT_EQ(full, (Counts{before.fixtures + 1, before.instances + 1, before.elements + 1, before.steps + 1}));
    ASSERT_EQ(remainingCapacity(Fixture::ARRAY_ID), 0u);

    expectOneBox(boxesOf([&] { placeAt(onPlan(hall, {700, 300})); }),
                 "There is insufficient capacity to create the fixture.",
                 "You cannot create any more fixtures in this project.", "one past the limit");
    EXPECT_EQ(counts(), full) << "nothing made, no undo step";
    EXPECT_TRUE(inState("SingleFixturePainter")) << "the painter stays in hand";

    leaveThePainter();
    undo();
    EXPECT_EQ(counts().fixtures, before.fixtures);
    EXPECT_EQ(remainingCapacity(Fixture::ARRAY_ID), 1u);
    redo();
    EXPECT_EQ(counts(), full);

    stop();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("full.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    activateTheWindow();
    EXPECT_EQ(remainingCapacity(Fixture::ARRAY_ID), 0u) << "reopened";
    const Counts reopened = counts();
    EXPECT_EQ(reopened.fixtures, full.fixtures) << "reopened";
    paintTheDimmerFromTheLibrary();
    if (HasFatalFailure())
        return;
    expectOneBox(boxesOf([&] { placeAt(onPlan(hall, {700, 300})); }),
                 "There is insufficient capacity to create the fixture.",
                 "You cannot create any more fixtures in this project.", "reopened");
    EXPECT_EQ(counts(), reopened);
}

// Two dimmers of the hall dragged with Ctrl held where one more fits: the
// box counts the two asked for and the one left, and nothing is copied;
// one dimmer copies.
TEST_P(FullProjectRefusals, CopyingMoreFixturesThanFitCopiesNone)
{
    leaveRoomFor(1);
    if (playing())
        play({hallScene});
    const QPointF grip = onPlan(hall, {100, 100});
    const QPointF drop = onPlan(hall, {600, 300});
    // The drag's own loop as the plan runs it: a move with Ctrl held, then
    // the drop.
    FixturePainterServices services = engine()->fixturePainter()->services();
    FixturePainter *dragging = nullptr;
    services.execDrag = [&](QDrag *, Qt::DropActions, Qt::DropAction) {
        dragging->moveTo(drop, Qt::ControlModifier);
        QCoreApplication::processEvents();
        dragging->place();
        QCoreApplication::processEvents();
        return Qt::CopyAction;
    };
    FixturePainter painter(services, nullptr);
    dragging = &painter;
    auto copyOf = [&](std::initializer_list<quint32> instances) {
        bitvector picked(ObjectLookups::InstanceBits);
        for (quint32 instance : instances)
            picked.setBit(instance, false);
        engine()->selectionManager()->selectFixtureInstances(picked, SelectionManager::Add | SelectionManager::ClearFirst);
        QCoreApplication::processEvents();
        painter.startCanvasDrag(grip, engine()->planScene());
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    };

    const Counts before = counts();
    expectOneBox(boxesOf([&] { copyOf({dimmerA.instance, dimmerB.instance}); }),
                 "There is insufficient capacity to create the fixtures.",
                 "You can only create 1 more fixture in this project.", "two copies, room for one");
    EXPECT_EQ(counts(), before);

    EXPECT_TRUE(boxesOf([&] { copyOf({dimmerA.instance}); }).empty());
    EXPECT_EQ(counts(), (Counts{before.fixtures + 1, before.instances + 1, before.elements + 1, before.steps + 1}))
        << "one copy, room for one";
    EXPECT_EQ(playing(), simulating());
}

// An array of more dimmers than fit: the commit is refused before any box,
// the tool keeps its history and the project gains nothing; once it fits,
// one commit makes it as one undo step.
TEST_P(FullProjectRefusals, AnArrayOfMoreFixturesThanFitIsNotCommitted)
{
    leaveRoomFor(2);
    if (playing())
        play({hallScene});
    const Counts before = counts();
    openAnArrayOf(QSize(3, 1));
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(array()->errorStatus()->countExceeded());
    const int toolSteps = framework()->stack()->count();
    EXPECT_TRUE(boxesOf([&] { commit(); }).empty());
    EXPECT_TRUE(inState("FixtureArrayPainter"));
    EXPECT_EQ(framework()->stack()->count(), toolSteps);
    EXPECT_EQ(counts(), before);

    set({{A::SizeProperty, QSize(2, 1)}});
    EXPECT_FALSE(array()->errorStatus()->countExceeded());
    EXPECT_TRUE(boxesOf([&] { commit(); }).empty());
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_EQ(counts(), (Counts{before.fixtures + 2, before.instances + 2, before.elements + 2, before.steps + 1}));
    EXPECT_EQ(remainingCapacity(Fixture::ARRAY_ID), 0u);
}

// The tool weighs the array against the room the project has when it
// opens, not when the model was first picked: room freed since then takes
// the array, room taken since then refuses it before any box.
TEST_P(FullProjectRefusals, TheArrayToolWeighsTheRoomLeftWhenItOpens)
{
    leaveRoomFor(2);
    if (playing())
        play({hallScene});
    addFixtures(dimmerKey, hall, {{600, 500}, {700, 500}});
    ASSERT_EQ(remainingCapacity(Fixture::ARRAY_ID), 0u);
    paintTheDimmerFromTheLibrary();
    if (HasFatalFailure())
        return;
    leaveThePainter();
    undo();
    ASSERT_EQ(remainingCapacity(Fixture::ARRAY_ID), 2u);

    // A commit that fits closes the tool; one that does not keeps it open,
    // with no box either way.
    auto anArrayOfTwo = [&](bool fits, const char *why) {
        const Counts before = counts();
        openAnArrayOf(QSize(2, 1));
        if (HasFatalFailure())
            return;
        EXPECT_EQ(array()->errorStatus()->countExceeded(), !fits) << why;
        EXPECT_TRUE(boxesOf([&] { commit(); }).empty()) << why;
        EXPECT_EQ(inState("FixtureArrayPainter"), !fits) << why;
        EXPECT_EQ(counts().fixtures, before.fixtures + (fits ? 2 : 0)) << why;
    };
    anArrayOfTwo(true, "two fit again");
    leaveThePainter();
    undo();

    // One placed by a click, then an array of two.
    paintTheDimmerFromTheLibrary();
    if (HasFatalFailure())
        return;
    placeAt(onPlan(hall, {900, 500}));
    ASSERT_EQ(remainingCapacity(Fixture::ARRAY_ID), 1u);
    leaveThePainter();
    anArrayOfTwo(false, "one fits, not two");
}

// Every space comes with its Off scene: with the scenes full a new space is
// refused with the scenes' box, and nothing of it is made.
TEST_P(FullProjectRefusals, ASpaceNeedsRoomForItsOffScene)
{
    if (playing())
        play({hallScene});
    while (remainingCapacity(Scene::ARRAY_ID) > 0)
        ASSERT_NE(placeScene(Scene::Static, hall, QPointF(600, 300)), Archive::INVALID_OBJECT);
    engine()->undoManager()->projectStack()->clear();
    const quint64 spaces = Archive::arrayObjectCount(Space::ARRAY_ID, db);
    const quint64 matrices = Archive::arrayObjectCount(PixelMatrix::ARRAY_ID, db);
    const quint64 contents = Archive::arrayObjectCount(StaticScene::ARRAY_ID, db);
    ObjectId drawn = 0;
    expectOneBox(boxesOf([&] { drawn = drawSpace(QPointF(100, 900)); }),
                 "There is insufficient capacity to create the scene.",
                 "You cannot create any more scenes in this project.", "a space with the scenes full");
    EXPECT_EQ(drawn, Archive::INVALID_OBJECT);
    EXPECT_EQ(Archive::arrayObjectCount(Space::ARRAY_ID, db), spaces);
    EXPECT_EQ(Archive::arrayObjectCount(PixelMatrix::ARRAY_ID, db), matrices);
    EXPECT_EQ(Archive::arrayObjectCount(StaticScene::ARRAY_ID, db), contents);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), 0);
    EXPECT_EQ(playing(), simulating());
}

INSTANTIATE_TEST_SUITE_P(PlayingAndNot, FullProjectRefusals, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Playing" : "Still"; });

} // namespace

} // namespace editing_while_simulated
