// The fixture page's model over a real project: values read across the
// selection, flags and signals per change, every edit one command on the
// real undo manager, and the actions' enabling.

#include "list_models_support.h"

#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/state_transitions.h"

#include "lx_objects/fixture_instance.h"

#include "tarnix_core/tarnix_app/state_action.h"

#include <QAction>
#include <QSignalSpy>
#include <QState>
#include <QStateMachine>

#include <gtest/gtest.h>

#include <climits>

namespace {

using Archive::ObjectId;
using Model = FixturePropertyModel;

// Fixture a has two instances and b one, all in spaces[0]; c has one in spaces[1]. The expected
// flags, enabled actions and coordinates of the tests below rest on this layout.
class FixtureProperties : public ListModelProject
{
protected:
    void SetUp() override
    {
        ListModelProject::SetUp();
        a = addFixture(models[0], QStringLiteral("A"), 1);
        b = addFixture(models[0], QStringLiteral("B"), 2);
        c = addFixture(models[0], QStringLiteral("C"), 3);
        a1 = addInstance(a, spaces[0], QPointF(10, 20));
        a2 = addInstance(a, spaces[0], QPointF(30, 60));
        b1 = addInstance(b, spaces[0], QPointF(50, 40));
        c1 = addInstance(c, spaces[1], QPointF(70, 10));
        // The index is built after the last object has been added; a test that adds another
        // fixture later has to build it again.
        buildIndex();
        transforms = std::make_unique<SpaceTransformCache>(db);
        machine.addState(&select);
        machine.addState(&arrange);
        // The two actions only move the machine between select and arrange, so that a test can
        // leave the state given to the model as selectState and come back.
        select.addTransition(&toArrange, &QAction::triggered, &arrange);
        arrange.addTransition(&toSelect, &QAction::triggered, &select);
        machine.setInitialState(&select);
        machine.start();
        // QStateMachine::start() only schedules the start. The initial state becomes active once
        // events are processed, and without this the model would find select inactive.
        QCoreApplication::processEvents();
        FixturePropertyServices s;
        // Selection and undo manager are handed over as functions and asked for when needed; the
        // transform cache and the state are plain pointers and have to outlive the model.
        s.selection = [this] { return selection.get(); };
        s.undo = [this] { return &undo; };
        s.transforms = transforms.get();
        s.selectState = &select;
        model = std::make_unique<FixturePropertyModel>(s);
        QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &d, const IdChangeSet &s) { model->onSelectionChanged(d, s); });
        // Committed changes to fixtures and to instances both reach the model, which is why the
        // tests can read new values after an edit without calling refresh().
        route<Fixture>([this](const ArrayChanges<Fixture> &) { model->onObjectsChanged(); });
        route<FixtureInstance>([this](const ArrayChanges<FixtureInstance> &) { model->onObjectsChanged(); });
    }
    void TearDown() override
    {
        // The model goes first, because it points to the transform cache, the state and, through
        // its functions, the selection and the undo manager. The machine is stopped before the
        // project is closed.
        model.reset();
        machine.stop();
        ListModelProject::TearDown();
    }
    // Add together with ClearFirst replaces the selection. Selecting a fixture selects its
    // instances as well, which the alignment and space tests depend on. The bit set has room for
    // ids below 2000.
    void selectFixtures(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(2000);
        for (const ObjectId id : ids)
            bits.set(id);
        selection->selectFixtures(bits, SelectionManager::Add | SelectionManager::ClearFirst);
    }
    // The stored level, where 65536 is full, not the percentage the page shows.
    quint32 level(ObjectId id) const { return Archive::getObject<Fixture>(id, db)->fixtureWord(); }

    ObjectId a = 0, b = 0, c = 0, a1 = 0, a2 = 0, b1 = 0, c1 = 0;
    std::unique_ptr<SpaceTransformCache> transforms;
    // The machine has to be declared before its states. addState() makes it their parent, and a
    // parent deletes its children; as the states are destroyed first, they have left the machine
    // by the time it goes.
    QStateMachine machine;
    QState select;
    QState arrange;
    QAction toSelect, toArrange;
    std::unique_ptr<FixturePropertyModel> model;
};

TEST_F(FixtureProperties, ConversionsOfThePagesValues)
{
    struct Case
    {
        quint32 in, out;
    };
    // Percentages are rounded: 655 * 100 / 65536 is 0.9995 and reads as 1, where cutting off would
    // give 0. A level set to 1 percent therefore reads back as 1.
    for (const Case &k : {Case{32768, 50}, Case{65536, 100}, Case{0, 0}, Case{655, 1}})
        EXPECT_EQ(Model::percentOfLevel(k.in), k.out) << k.in;
    // 1 percent is 655.36 and is stored as 655. Everything above 100 is held at 65536; 256 is
    // among the cases because its lowest byte is 0.
    for (const Case &k : {Case{100, 65536}, Case{1, 655}, Case{0, 0}, Case{150, 65536}, Case{256, 65536}})
        EXPECT_EQ(Model::levelOfPercent(k.in), k.out) << k.in;
    // In C++ the remainder of a negative number is negative: -30 % 360 is -30, and adding 360
    // gives 330. INT_MIN leaves -128 and so becomes 232. The 64 bit argument leaves room to add an
    // offset to any int before wrapping.
    for (const auto &k : {std::make_pair(qint64(-30), 330), std::make_pair(qint64(725), 5),
                          std::make_pair(qint64(INT_MIN), int((qint64(INT_MIN) % 360 + 360) % 360)),
                          std::make_pair(qint64(360), 0)})
        EXPECT_EQ(Model::wrappedAngle(k.first), k.second) << k.first;
    // The order runs from 1 to 2000; values outside are moved to the nearer end.
    for (const Case &k : {Case{0, 1}, Case{5000, 2000}, Case{17, 17}})
        EXPECT_EQ(Model::clampedOrder(k.in), k.out) << k.in;
}

TEST_F(FixtureProperties, NothingSelectedHidesTheSectionsAndDisablesEveryAction)
{
    // In these flags 1 stands for editable and 2 for shown. So 1 alone is a hidden property, 0 one
    // that is neither, and 3 one that is shown and can be edited.
    model->refresh();
    for (const int id : {1, 2, 5, 7, 10, 13, 14, 15, 16})
        EXPECT_EQ(int(model->flags(id)), 1) << id;
    for (const int id : {6, 11, 12})
        EXPECT_EQ(int(model->flags(id)), 0) << id;
    for (const int id : {4, 8, 9}) {
        EXPECT_EQ(int(model->flags(id)), 3) << id;
        EXPECT_FALSE(model->value(id).isValid()) << id;
    }
    for (int id = 0; id < Model::ActionCount; ++id)
        EXPECT_FALSE(model->action(id)->isEnabled()) << id;
    // An id past the last action gives a null pointer, not the nearest action.
    EXPECT_EQ(model->action(18), nullptr);
    // Ids 1 and 2 answer flags() above, yet they are not in the list of properties.
    EXPECT_EQ(model->properties(), (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(FixtureProperties, ActionTextsAndShortcuts)
{
    // The position in this array is the action id. The loop runs up to ActionCount, so a new
    // action needs its text here at the same position.
    const char *texts[] = {"Delete", "Clone", "Combine", "Align left", "Align center (horizontally)", "Align right",
                           "Align top", "Align center (vertically)", "Align bottom", "Align with this horizontally",
                           "Align with this vertically", "Distribute horizontally", "Distribute vertically",
                           "Reflect horizontally", "Reflect vertically", "Remove from canvas",
                           "Edit fixture order...", "Unpatch"};
    for (int id = 0; id < Model::ActionCount; ++id)
        EXPECT_EQ(model->action(id)->text(), QString::fromLatin1(texts[id])) << id;
    EXPECT_EQ(model->action(16)->iconText(), QStringLiteral("Edit fixture order..."));
    // The list is compared in order, so Delete has to stay the first shortcut.
    EXPECT_EQ(model->action(15)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_TRUE(model->action(0)->toolTip().contains(QStringLiteral("<tr><td>Delete the selected fixtures</td></tr>")));
}

TEST_F(FixtureProperties, ActionsFollowCountsAlignmentAndTheSelectState)
{
    // The enabled ids are listed in ascending order, as the loop below collects them.
    struct Case
    {
        std::initializer_list<ObjectId> fixtures;
        bool selectActive;
        std::vector<int> enabled;
    };
    // a has two instances and b one, all in spaces[0]; c lies in spaces[1].
    const Case cases[] = {
        {{a}, true, {0, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16}},
        {{a, b}, true, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {{b}, true, {0, 1, 15, 16}},
        {{b}, false, {0, 1, 16}},
        {{a, c}, true, {0, 15}},
    };
    // Fixture a alone has two instances, enough to align and reflect but not to distribute (11,
    // 12), which takes three as with a and b. Cloning (1) shows up only for b with its single
    // instance, combining (2) only for two fixtures in one space. Leaving select takes away
    // removal from the canvas (15). With a and c in different spaces only deletion and removal
    // remain.
    for (const Case &k : cases) {
        selectFixtures(k.fixtures);
        // The state changes only after events have been processed. The wait is limited to 100
        // turns, so a transition that never happens fails the assertion below instead of hanging.
        if (k.selectActive != select.active()) {
            (k.selectActive ? toSelect : toArrange).trigger();
            for (int i = 0; i < 100 && select.active() != k.selectActive; ++i)
                QCoreApplication::processEvents();
            ASSERT_EQ(select.active(), k.selectActive);
        }
        model->refresh();
        std::vector<int> enabled;
        for (int id = 0; id < Model::ActionCount; ++id)
            if (model->action(id)->isEnabled())
                enabled.push_back(id);
        EXPECT_EQ(enabled, k.enabled) << k.fixtures.size() << " fixtures, select " << k.selectActive;
    }
    // Fixtures in different spaces: no common space, positions shown but fixed.
    EXPECT_FALSE(model->value(7).isValid());
    EXPECT_EQ(int(model->flags(7)), 3) << "every instance is selected";
    // Shown but not editable: x has no common meaning across two spaces.
    EXPECT_EQ(int(model->flags(11)), 2);
}

TEST_F(FixtureProperties, NamesAreOneUndoStepAndRefusedWhenEmptyOverDifferentNames)
{
    selectFixtures({a, b});
    // The names "A" and "B" differ, so there is no common value, though the field stays editable.
    // An empty text is refused in this state; otherwise leaving the blank field untouched could
    // wipe both names.
    ASSERT_FALSE(model->value(5).isValid());
    EXPECT_EQ(int(model->flags(5)), 3);
    EXPECT_FALSE(model->setValue(5, QString()));
    QSignalSpy values(model.get(), &AbstractPropertyModel::valueChanged);
    ASSERT_TRUE(model->setValue(5, QStringLiteral("C")));
    EXPECT_EQ(model->value(5).toString(), QStringLiteral("C"));
    // At least one signal, not exactly one: the edit and the committed change it causes may both
    // report the value.
    EXPECT_GE(values.count(), 1);
    EXPECT_FALSE(model->setValue(5, QStringLiteral("C"))) << "unchanged";
    ASSERT_TRUE(model->setValue(5, QStringLiteral("Cl")));
    ASSERT_TRUE(model->setValue(5, QStringLiteral("Clo")));
    // "C", "Cl" and "Clo" end up in one step, as typing would produce them. Undoing it gives each
    // fixture its own earlier name, so the step has to remember the names one by one.
    ASSERT_EQ(undo.projectStack()->count(), 1) << "consecutive edits of the same fixtures merge";
    EXPECT_EQ(undo.projectStack()->text(0), QStringLiteral("Set Fixture Name"));
    undo.projectStack()->undo();
    EXPECT_EQ(Archive::getObject<Fixture>(a, db)->name(), QStringLiteral("A"));
    EXPECT_EQ(Archive::getObject<Fixture>(b, db)->name(), QStringLiteral("B"));
    // One common name: an empty one clears both.
    ASSERT_TRUE(model->setValue(5, QStringLiteral("Same")));
    ASSERT_TRUE(model->setValue(5, QString()));
    EXPECT_EQ(Archive::getObject<Fixture>(a, db)->name(), QString());
}

TEST_F(FixtureProperties, EditsConvertTheirValuesAndBadValuesChangeNothing)
{
    selectFixtures({a});
    EXPECT_FALSE(model->setValue(8, 100u)) << "a new fixture is at full already";
    ASSERT_TRUE(model->setValue(8, 1u));
    EXPECT_EQ(level(a), 655u);
    // 150 is held at 100 percent. This is still a change, because the level was 655 before.
    ASSERT_TRUE(model->setValue(8, 150u));
    EXPECT_EQ(level(a), 65536u) << "clamped, never above full";
    ASSERT_TRUE(model->setValue(8, 1u));
    ASSERT_TRUE(model->setValue(8, 100u));
    EXPECT_EQ(level(a), 65536u);
    EXPECT_EQ(model->value(8).toUInt(), 100u);

    // An angle is written to every selected instance, so the checks below look at a1 for one value
    // and at a2 for the next.
    ASSERT_TRUE(model->setValue(15, -30));
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a1, db)->angle, 330);
    ASSERT_TRUE(model->setValue(15, 725));
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a2, db)->angle, 5);
    EXPECT_TRUE(model->setValue(15, INT_MIN));
    EXPECT_LT(Archive::getObject<FixtureInstance>(a2, db)->angle, 360);
    // Property 11 has no relative change, so the call is refused and nothing is written.
    EXPECT_FALSE(model->offsetValue(11, 45));
    const int turns = undo.projectStack()->count();
    ASSERT_TRUE(model->offsetValue(15, 45));
    EXPECT_EQ(undo.projectStack()->count(), turns + 1);
    // INT_MIN wraps to 232, and 45 degrees more make 277. Both instances turn in a single undo
    // step.
    const int start = Model::wrappedAngle(INT_MIN);
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a1, db)->angle, (start + 45) % 360);
    undo.projectStack()->undo();
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a1, db)->angle, start);
    // 232 + 720 is 952, which wraps back to 232.
    model->offsetValue(15, 720);
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a1, db)->angle, start) << "whole turns change nothing";

    ASSERT_TRUE(model->setValue(16, 0u));
    EXPECT_EQ(Archive::getObject<Fixture>(a, db)->fixtureLastWord(), 1u);
    ASSERT_TRUE(model->setValue(16, 5000u));
    EXPECT_EQ(Archive::getObject<Fixture>(a, db)->fixtureLastWord(), 2000u);
    EXPECT_EQ(model->value(16).toUInt(), 2000u);

    // Sizes are whole numbers and the fraction is cut off: 12.9 becomes 12, where rounding would
    // give 13.
    ASSERT_TRUE(model->setValue(13, 12.9));
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a1, db)->width, 12);
    EXPECT_EQ(model->value(13).toUInt(), 12u);
    // Moves keep whole units of the plan: the value shown is the one stored.
    ASSERT_TRUE(model->setValue(11, 5.5));
    EXPECT_EQ(model->value(11).toDouble(), Archive::getObject<FixtureInstance>(a1, db)->x());
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a2, db)->x(), Archive::getObject<FixtureInstance>(a1, db)->x());
    // The tolerance of 1.0 accepts both 5 and 6, so the direction of rounding is left open.
    EXPECT_NEAR(model->value(11).toDouble(), 5.5, 1.0);

    // Wrong types take the fallback 0; a value that changes nothing pushes nothing.
    const int before = undo.projectStack()->count();
    // Property 4 cannot be written and 99 does not exist. The string list is no curve and falls
    // back to 0, which the fixture already has. All three return false and leave the undo stack as
    // it was.
    EXPECT_FALSE(model->setValue(4, QStringLiteral("type is read only")));
    EXPECT_FALSE(model->setValue(99, 1));
    EXPECT_FALSE(model->setValue(9, QVariant::fromValue(QStringList{"x"}))) << "curve 0 already";
    EXPECT_EQ(undo.projectStack()->count(), before);
    ASSERT_TRUE(model->setValue(9, QVariant::fromValue(DimmerCurveId(3))));
    EXPECT_EQ(Archive::getObject<Fixture>(a, db)->dimmerCurve(), 3);
    EXPECT_STREQ(model->value(9).typeName(), "DimmerCurveId");
    // The text is no number and also falls back to 0, but the width is 12 at this point, so 0 is a
    // real change: it is stored and the call returns true.
    EXPECT_TRUE(model->setValue(13, QStringLiteral("twelve")));
    EXPECT_EQ(Archive::getObject<FixtureInstance>(a1, db)->width, 0);
}

TEST_F(FixtureProperties, NumbersNeedOneFixtureAndAFreeNumber)
{
    selectFixtures({a, b});
    // Shown but not editable: a number identifies one fixture and cannot be given to two.
    EXPECT_EQ(int(model->flags(6)), 2);
    EXPECT_FALSE(model->setValue(6, 77u)) << "two fixtures";
    selectFixtures({a});
    const quint32 own = Archive::getObject<Fixture>(a, db)->userObjectId().number();
    // Read from b and not written as a constant, because addFixture() decides which numbers are in
    // use.
    const quint32 taken = Archive::getObject<Fixture>(b, db)->userObjectId().number();
    EXPECT_FALSE(model->setValue(6, taken)) << "b holds it";
    ASSERT_TRUE(model->setValue(6, 77u));
    EXPECT_EQ(Archive::getObject<Fixture>(a, db)->userObjectId().number(), 77u);
    // The newest step is the last on the stack, at count() - 1.
    EXPECT_EQ(undo.projectStack()->text(undo.projectStack()->count() - 1), QStringLiteral("Set Fixture Number"));
    undo.projectStack()->undo();
    EXPECT_EQ(Archive::getObject<Fixture>(a, db)->userObjectId().number(), own);
}

TEST_F(FixtureProperties, ASelectedFixtureThatIsGoneIsSkipped)
{
    selectFixtures({a, b});
    // The selection still holds the id of b after this commit. Array 34 holds the fixture models,
    // and models[0] is the one a and b were created with, so a is left without a model.
    committed([&] {
        Archive::Database &database = Archive::Database::find(db);
        database.removeObject(Fixture::ARRAY_ID, database.editObject(Fixture::ARRAY_ID, b));
        database.removeObject(34, database.editObject(34, models[0]));
    });
    model->refresh();
    EXPECT_FALSE(model->value(4).isValid()) << "no fixture model to name";
    // b is skipped and not read as an empty name, so "A" is the only name left and counts as the
    // common one.
    EXPECT_EQ(model->value(5).toString(), QStringLiteral("A"));
}

// The space is editable only with every instance of every fixture selected,
// the order only when every fixture has an instance; the space list holds
// the spaces around every selected instance, as the space filter finds them.
TEST_F(FixtureProperties, SpaceAndOrderEditingFollowTheSelectedInstances)
{
    // The new fixture has no instance. The index is rebuilt so that it is known there too.
    const ObjectId bare = addFixture(models[0], QStringLiteral("Bare"), 4);
    buildIndex();
    // A second filter over the same transform cache. It gets the selected instances directly, so
    // its result shows whether the model passes on the same set.
    SpaceFilterModel reference(transforms.get());
    struct Case
    {
        const char *what;
        // Instances in dropped are taken out of the selection after their fixtures have been
        // selected, which leaves a fixture only partly selected.
        std::initializer_list<ObjectId> fixtures;
        std::initializer_list<ObjectId> dropped;
        int spaceFlags;
        bool orderEnabled;
    };
    const Case cases[] = {
        {"all of a's instances", {a}, {}, 3, true},
        {"one of a's two instances", {a}, {a2}, 2, true},
        {"a fixture without instances", {bare}, {}, 0, false},
        {"with one without instances", {a, bare}, {}, 2, false},
        {"fixtures in two spaces", {a, c}, {}, 3, true},
    };
    // Selecting one of a's two instances makes the space read only (2), since the other would stay
    // behind. With a and c every instance is selected, so the space can be edited (3) although the
    // two have no common one. A fixture without instances hides the space when alone, and blocks
    // the order even next to a.
    for (const Case &k : cases) {
        selectFixtures(k.fixtures);
        bitvector dropped(4000);
        for (const ObjectId id : k.dropped)
            dropped.set(id);
        // Nothing is removed when the case drops nothing, so the selection stays as
        // selectFixtures() left it.
        if (dropped.any())
            selection->select(FixtureInstance::ARRAY_ID, dropped, SelectionManager::Remove);
        model->refresh();
        EXPECT_EQ(int(model->flags(7)), k.spaceFlags) << k.what;
        // Only the editable bit is compared; whether the order is shown does not matter here.
        EXPECT_EQ(bool(model->flags(16) & 1), k.orderEnabled) << k.what;
        reference.setFixtureInstances(selection->selection(FixtureInstance::ARRAY_ID));
        EXPECT_EQ(model->spaceFilterModel()->allowedSpaces(), reference.allowedSpaces()) << k.what;
    }
    selectFixtures({a});
    model->refresh();
    EXPECT_TRUE(model->spaceFilterModel()->allowedSpaces().testBit(spaces[0]));
    EXPECT_EQ(model->value(7).toUInt(), spaces[0]);
}

} // namespace

namespace {

TEST_F(FixtureProperties, AlignReflectAndDistributeMoveTheSelectedInstances)
{
    // The three selected instances have x at 10, 30 and 50 and y at 20, 60 and 40.
    selectFixtures({a, b});
    auto at = [this](ObjectId instance) { return Archive::getObject<FixtureInstance>(instance, db)->location.position; };
    ASSERT_EQ(at(a1), QPointF(10, 20));
    ASSERT_EQ(at(a2), QPointF(30, 60));
    ASSERT_EQ(at(b1), QPointF(50, 40));

    // Reflection mirrors about the middle of the selection, so the new x is 10 + 50 - x: 10
    // becomes 50, 30 stays, and 50 becomes 10. The outer bounds do not change.
    model->action(FixturePropertyModel::ReflectHorizontallyAction)->trigger();
    EXPECT_EQ(at(a1).x(), 50);
    EXPECT_EQ(at(a2).x(), 30);
    EXPECT_EQ(at(b1).x(), 10);
    undo.projectStack()->undo();
    EXPECT_EQ(at(a1).x(), 10);

    // b1 starts at y 40, already halfway between the others, so it is moved to 25 first; otherwise
    // there would be nothing to distribute. The change is committed directly and adds no undo
    // step.
    committed([&] { Archive::editObject<FixtureInstance>(b1, db)->setY(25); });
    // The outermost instances stay at 20 and 60, and the one between goes to 20 + 40 / 2 = 40.
    // Order is taken from the position, not from the fixture: b1 lies between a1 and a2.
    model->action(FixturePropertyModel::DistributeVerticallyAction)->trigger();
    EXPECT_EQ(at(a1).y(), 20);
    EXPECT_EQ(at(b1).y(), 40) << "between 20 and 60";
    EXPECT_EQ(at(a2).y(), 60);
    const int count = undo.projectStack()->count();
    model->action(FixturePropertyModel::DistributeVerticallyAction)->trigger();
    EXPECT_EQ(undo.projectStack()->count(), count) << "already even: nothing pushed";

    // Everything moves to the largest x, 50, and the page then shows 50 as the common value.
    model->action(FixturePropertyModel::AlignRightAction)->trigger();
    EXPECT_EQ(at(a1).x(), 50);
    EXPECT_EQ(at(a2).x(), 50);
    EXPECT_EQ(model->value(11).toDouble(), 50.0);
}

TEST_F(FixtureProperties, TheOrderEditorActionSwitchesTheModeStateBothWays)
{
    QStateMachine modes;
    // Both states have the machine as parent and are declared after it, so they are destroyed
    // before it.
    QState arranging(&modes);
    QState ordering(&modes);
    const QEvent::Type on = ActivateFixtureOrderEditorType::eventType();
    const QEvent::Type off = DeactivateFixtureOrderEditorEvent::eventType();
    // The transition is created without a parent; addTransition() gives it to its source state.
    // Each direction listens for its own event type, so the event for leaving has no effect while
    // arranging.
    auto *enter = new StateMachineEventTransition(on);
    enter->setTargetState(&ordering);
    arranging.addTransition(enter);
    auto *leave = new StateMachineEventTransition(off);
    leave->setTargetState(&arranging);
    ordering.addTransition(leave);
    modes.setInitialState(&arranging);
    modes.start();
    QCoreApplication::processEvents();

    // selectState is left out, as only the order editor is looked at. The action gets the state it
    // follows and one event for each direction.
    FixturePropertyServices s;
    s.selection = [this] { return selection.get(); };
    s.undo = [this] { return &undo; };
    s.transforms = transforms.get();
    s.editFixtureOrderState = &ordering;
    s.orderEditorOnEvent = on;
    s.orderEditorOffEvent = off;
    FixturePropertyModel ordered(s);
    QAction *action = ordered.action(FixturePropertyModel::EditFixtureOrderAction);
    // The check mark belongs to the state: it is read only after the machine has settled, not
    // directly after the trigger.
    ASSERT_NE(qobject_cast<StateAction *>(action), nullptr);
    ASSERT_TRUE(action->isCheckable());
    // Events are processed until the state is in the machine's configuration, for at most 100
    // turns; the result says whether it got there.
    auto settle = [&](QAbstractState *state) {
        for (int i = 0; i < 100 && !modes.configuration().contains(state); ++i)
            QCoreApplication::processEvents();
        return modes.configuration().contains(state);
    };
    // Nothing is selected, so the action may be disabled, and trigger() does nothing on a disabled
    // action.
    action->setEnabled(true);
    action->trigger();
    ASSERT_TRUE(settle(&ordering));
    EXPECT_TRUE(action->isChecked());
    // The same action is used both ways: checked, it sends the event that leaves the editor, and
    // the machine returns to arranging.
    action->trigger();
    ASSERT_TRUE(settle(&arranging));
    EXPECT_FALSE(action->isChecked());
    modes.stop();
}

} // namespace
