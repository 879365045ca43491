// The fixture painter as a person works it in the main window: a model of
// the library clicked onto the hall again and again, an instance cloned,
// and what the state bar, the ghost and the project say after each click,
// undo, redo and reopening.

#include "plan_in_the_window_steps.h"

#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/shell/widgets/state_tool_bar.h"
#include "orbisk/widgets/plan/fixture_painter.h"

#include "lx_gui/widgets/plan_fixture.h"

#include "lx_objects/display_names.h"

#include "tarnix_widgets/elided_label.h"

#include <QFontMetrics>

#include <set>

namespace editing_while_simulated {

namespace {

// Drives the painter with mouse events at plan coordinates and checks the outcome in the project
// database, the selection, the state bar and the items on the plan. A test starts a gesture by
// calling the painter, lets the window settle, then clicks; the names passed to in() tell whether
// the gesture is still running or the window is back in "Select". Database lookups go through db,
// which must name the open project. Commands are pushed to set up a situation or to pull the
// ground from under a running gesture, and undo then reverses the latest step.
class FixturePainterInTheWindow : public PlanInTheWindowSteps
{
protected:
    FixturePainter *painter() const { return engine()->fixturePainter(); }
    void hover(const QPointF &p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    // The move comes first so that the painter has the pointer at p before the press. The release
    // reports no buttons held, as Qt does once the last button is up.
    void click(const QPointF &p)
    {
        hover(p);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    ElidedLabel *titleLabel() const { return gui()->stateToolBar()->titleLabel(); }

    // The cast has no runtime check and relies on isGhost() accepting only PlanFixture items.
    // Being found here does not mean being visible; a test that cares checks that itself.
    std::vector<PlanFixture *> ghosts() const
    {
        std::vector<PlanFixture *> found;
        for (QGraphicsItem *item : plan()->items())
            if (painter()->isGhost(item))
                found.push_back(static_cast<PlanFixture *>(item));
        return found;
    }
    // Counts the whole project, not one space, so tests compare it with a count taken earlier.
    int fixtureCount() const
    {
        int n = 0;
        for (auto fixtures = Archive::objects<Fixture>(db); fixtures.next();)
            ++n;
        return n;
    }
};

TEST_F(FixturePainterInTheWindow, LibraryClicksOnTheHallPlaceFixturesOneByOne)
{
    painter()->paintFromLibrary(dimmerKey, false);
    settle();
    ASSERT_TRUE(in("SingleFixturePainter"));
    // Taken once the painter is running, so only what the clicks add shows up in the difference.
    const int before = fixtureCount();
    const std::vector<QPointF> clicks = {{500, 400}, {700, 400}, {900, 400}};
    std::vector<ObjectId> made;
    for (const QPointF &p : clicks) {
        click(p);
        // A placed fixture becomes the sole selection, which is how the test learns its id.
        const auto now = selected(Fixture::ARRAY_ID);
        ASSERT_EQ(now.size(), 1u);
        made.push_back(now.front());
        EXPECT_TRUE(in("SingleFixturePainter"));
        EXPECT_EQ(titleLabel()->text(), QStringLiteral("Adding Dimmer"));
    }
    EXPECT_EQ(fixtureCount(), before + 3);
    std::vector<std::pair<quint32, quint32>> numbers;
    for (size_t i = 0; i < made.size(); ++i) {
        const auto fixture = Archive::getObject<Fixture>(made[i], db);
        ASSERT_TRUE(fixture);
        numbers.push_back({fixture->userObjectId().number(), fixture->fixtureLastWord()});
        // The last word continues from 4: for i = 0, 1, 2 the expected values are 4, 5 and 6.
        EXPECT_EQ(fixture->fixtureLastWord(), 4 + i);
        EXPECT_EQ(UsageTracker::spaceOfFixture(made[i], db), hall);
    }
    // The numbers need only rise; gaps between them are allowed.
    EXPECT_LT(numbers[0].first, numbers[1].first);
    EXPECT_LT(numbers[1].first, numbers[2].first);
    // One undo per click: three must be enough to return to the starting count, so a placement has
    // to be a single undo step.
    for (int i = 0; i < 3; ++i)
        undo();
    EXPECT_EQ(fixtureCount(), before);
    for (int i = 0; i < 3; ++i)
        redo();
    // Looked up by the ids noted before the undo, so redo must restore the same objects with the
    // same numbers, not make new ones.
    for (size_t i = 0; i < made.size(); ++i) {
        const auto fixture = Archive::getObject<Fixture>(made[i], db);
        ASSERT_TRUE(fixture);
        EXPECT_EQ(fixture->userObjectId().number(), numbers[i].first);
        EXPECT_EQ(fixture->fixtureLastWord(), numbers[i].second);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(gui(), &escape);
    settle();
    EXPECT_TRUE(in("Select"));
    EXPECT_TRUE(ghosts().empty());
    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("painted_one_by_one.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    // Taken anew after reopening, because fixtureCount() and the lookups below read through db.
    db = Archive::currentDatabaseId();
    EXPECT_EQ(fixtureCount(), before + 3);
    for (size_t i = 0; i < made.size(); ++i) {
        const auto fixture = Archive::getObject<Fixture>(made[i], db);
        ASSERT_TRUE(fixture);
        EXPECT_EQ(fixture->userObjectId().number(), numbers[i].first);
        EXPECT_EQ(fixture->fixtureLastWord(), numbers[i].second);
    }
}

// The ghost stands where the click places, in the shape the placed fixture
// is drawn in: the model's own, not the painter's default square.
TEST_F(FixturePainterInTheWindow, TheGhostLooksLikeWhatAClickPlaces)
{
    view()->setTransform(QTransform::fromScale(1, 1));
    view()->centerOn(QPointF(300, 250));
    // The command takes its instances as bits indexed by instance id. Removing this one leaves
    // dimmerB's fixture without a place on the plan, which the second row needs.
    bitvector dimmerBOnThePlan(4000);
    dimmerBOnThePlan.setBit(dimmerB.instance, false);
    ASSERT_TRUE(push(std::make_unique<DeleteFixtureInstanceCommand>(dimmerBOnThePlan, engine())));
    settle();
    const struct
    {
        const char *how;
        // Held as a function so that a row's gesture starts inside the loop, after the previous
        // one was cancelled.
        std::function<void()> start;
        QPointF at;
    } rows[] = {
        {"a model of the library", [&] { painter()->paintFromLibrary(dimmerKey, false); }, {300, 300}},
        {"an unplaced fixture of the list", [&] { painter()->paintFixture(dimmerB.fixture); }, {500, 300}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        row.start();
        settle();
        const QPointF at = row.at;
        hover(at);
        const auto shown = ghosts();
        // A ghost left over from the previous row would make this two.
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_TRUE(shown.front()->isVisible());
        // Captured before the click, while the ghost still stands at the target, and mapped to
        // scene coordinates so that it compares directly with the placed item.
        const QPainterPath ghost = shown.front()->sceneTransform().map(shown.front()->shape());
        click(at);
        const auto placed = selected(FixtureInstance::ARRAY_ID);
        ASSERT_EQ(placed.size(), 1u);
        LumekPlanFixtureItem *item = plan()->fixtureItem(placed.front());
        ASSERT_TRUE(item);
        const QPainterPath drawn = item->sceneTransform().map(item->shape());
        EXPECT_EQ(ghost.boundingRect(), drawn.boundingRect());
        // A corner of the square lies outside a round fixture.
        const QPointF corner = ghost.boundingRect().topLeft() + QPointF(1, 1);
        // Equal bounds cannot tell a circle from the square around it. For a circle 20 wide this
        // point is about 12.7 from the centre, beyond the radius of 10, while a square contains
        // it.
        EXPECT_EQ(ghost.contains(corner), drawn.contains(corner));
        painter()->cancel();
        settle();
    }
}

// Names go into the state bar as typed, markup and all; a clone lands only
// in its source's space, and the gesture ends with its source.
TEST_F(FixturePainterInTheWindow, CloningShowsNamesAsTypedAndEndsWithItsSource)
{
    const QString name = QStringLiteral("<b>Spot</b> & \u5149");
    {
        // The block ends the edit before cloning starts, so the title is built from the committed
        // names.
        Archive::EditTransaction edit(db);
        Archive::editObject<Fixture>(dimmerA.fixture, db)->setName(name);
        Archive::editObject<Space>(hall, db)->setName(QStringLiteral("<i>Hall</i> & Co"));
        edit.commit();
    }
    settle();
    painter()->cloneInstance(dimmerA.instance);
    settle();
    ASSERT_TRUE(in("SingleFixturePainter"));
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Cloning ") + name);
    // Tags read as markup would take up no width, so the hint must have room for the raw string.
    EXPECT_GE(titleLabel()->sizeHint().width(),
              QFontMetrics(titleLabel()->font()).horizontalAdvance(QStringLiteral("Cloning ") + name));

    // A clone is another instance of the same fixture, so instances are counted here, not
    // fixtures.
    const int instancesBefore = int(UsageTracker::instanceCountOfFixture(dimmerA.fixture, db));
    click(QPointF(1700, 400)); // the foyer
    EXPECT_EQ(int(UsageTracker::instanceCountOfFixture(dimmerA.fixture, db)), instancesBefore);
    // The refused click did not end the gesture: this one clones without starting it again.
    click(QPointF(800, 500));
    EXPECT_EQ(int(UsageTracker::instanceCountOfFixture(dimmerA.fixture, db)), instancesBefore + 1);
    EXPECT_TRUE(in("SingleFixturePainter"));
    // The clone just made still exists, so the gesture is tied to the source instance, not to its
    // fixture having any instance left.
    bitvector source(4000);
    source.setBit(dimmerA.instance, false);
    ASSERT_TRUE(push(std::make_unique<DeleteFixtureInstanceCommand>(source, engine())));
    settle();
    EXPECT_TRUE(in("Select"));
    EXPECT_TRUE(ghosts().empty());
    // Undo brings the source back but must not revive the gesture.
    undo();
    settle();
    EXPECT_TRUE(in("Select"));
}

// A source that undo carries back into another space while it is being
// cloned: the clones keep to the space the source is in now.
TEST_F(FixturePainterInTheWindow, ACloneFollowsItsSourceIntoTheSpaceUndoPutsItIn)
{
    bitvector source(4000);
    source.setBit(dimmerA.instance, false);
    // Moved by a command, so that there is a step for undo to reverse during the cloning.
    ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(source, quint32(foyer), QPointF(), engine())));
    ASSERT_EQ(UsageTracker::spaceOfFixture(dimmerA.fixture, db), foyer);
    painter()->cloneInstance(dimmerA.instance);
    settle();
    ASSERT_TRUE(in("SingleFixturePainter"));
    undo();
    settle();
    ASSERT_EQ(UsageTracker::spaceOfFixture(dimmerA.fixture, db), hall);
    click(QPointF(1700, 400)); // the foyer, where the source was
    click(QPointF(800, 500));  // the hall
    // A multiset keeps equal entries apart: source and clone both in the hall give {hall, hall},
    // where a set would shrink to one and hide a missing clone. A clone accepted in the foyer
    // would show up as an extra entry.
    std::multiset<ObjectId> spaces;
    for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();)
        if (instances->fixture == dimmerA.fixture)
            spaces.insert(instances->location.spaceId);
    EXPECT_EQ(spaces, (std::multiset<ObjectId>{hall, hall}));
    // The tip must name the hall too, so it has to follow the undo and not keep the space the
    // gesture began in.
    EXPECT_TRUE(gui()->stateToolBar()->findChild<ElidedLabel *>(QStringLiteral("stateTipLabel"))
                    ->text()
                    .contains(DisplayNames::spaceName(qint32(hall))));
}

TEST_F(FixturePainterInTheWindow, AModelTakenOutOfTheProjectEndsItsPainter)
{
    // A copy of an existing model under a key of its own, so the original stays untouched.
    FixtureModel spot = *Archive::getObject<FixtureModel>(UsageTracker::fixtureModelForKey(dimmerKey.word(), db), db);
    spot.spec.key = FixtureModelKey(9, 77, 0);
    spot.spec.name = QStringLiteral("Spot");
    // The command below carries only the key, so the model's data is put into the library first.
    engine()->fixtureLibrary()->addModel(spot, FixtureLibrary::UserSource, QString());
    ASSERT_TRUE(push(std::make_unique<AddAndRemoveFixtureModelsCommand>(QList<FixtureModelKey>{spot.spec.key},
                                                                         QList<FixtureModelKey>{}, engine())));
    settle();
    painter()->paintFromLibrary(spot.spec.key, false);
    settle();
    ASSERT_TRUE(in("SingleFixturePainter"));
    // Brings the ghost onto the plan, so that the check for no ghosts after the undo has something
    // to prove.
    hover(QPointF(500, 400));
    // The configuration undone while its model is being painted.
    undo();
    settle();
    EXPECT_TRUE(in("Select"));
    EXPECT_EQ(painter()->paintedModelKey(), nullptr);
    EXPECT_TRUE(ghosts().empty());
    // Counted after the undo; the click that follows must fall on a plan with no painter running
    // and add nothing.
    const int before = fixtureCount();
    click(QPointF(700, 400));
    EXPECT_EQ(fixtureCount(), before);
}

} // namespace

} // namespace editing_while_simulated
