// The properties panel's fixture page in the main window, driven as a
// designer drives it: one fixture, several of one type and of different
// types, fixtures without a place on the plan and the members of an array;
// every field typed, stepped or picked, undone and redone, while the show
// plays, and read again after saving and opening the project.

#include "array_tool_steps.h"
#include "page_input_steps.h"

#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/fixture_property_widget.h"
#include "orbisk/widgets/scene/scene_properties_widget.h"
#include "orbisk/widgets/properties/space_properties_widget.h"

#include "lx_gui/widgets/user_number_spin_box.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest/QTest>

#include <functional>

namespace editing_while_simulated {

namespace {

using FPM = FixturePropertyModel;

class FixturePageInTheWindow : public ArrayToolSteps
{
protected:
    void SetUp() override
    {
        ArrayToolSteps::SetUp();
        if (HasFatalFailure())
            return;
        showTheWindow();
    }

    FixturePropertyWidget *page() const
    {
        return qobject_cast<FixturePropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::FixtureProperties));
    }
    void select(std::initializer_list<Placed> fixtures)
    {
        selectFixtures(fixtures);
        ASSERT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("FixturePropertyWidget"));
    }
    FPM *model() const { return engine()->fixturePropertyModel(); }
    // The angle box's up arrow, as the keyboard steps it.
    void stepAngleUp(int times) const
    {
        page()->angleBox()->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(page()->angleBox(), Qt::Key_Up);
    }
    // The colour fixture alone turned from 0 to 2 degrees, so that its angle
    // differs from the dimmer's.
    void turnColourATwoDegrees()
    {
        select({colourA});
        stepAngleUp(2);
        ASSERT_EQ(instance(colourA).angle, 2);
    }
    static void pick(QComboBox *combo, int row) { PageInput::pick(combo, row); }
    int steps() const { return engine()->undoManager()->projectStack()->index(); }
    void passThrough(QWidget *field) const { PageInput::passThrough(field, gui()->propertiesWidget()); }
    static void type(QWidget *field, const QString &text) { PageInput::type(field, text); }

    const Fixture &fixture(const Placed &p) const
    {
        m_fixture = Archive::getObject<Fixture>(p.fixture, db);
        return *m_fixture;
    }
    const FixtureInstance &instance(const Placed &p) const
    {
        m_instance = Archive::getObject<FixtureInstance>(p.instance, db);
        return *m_instance;
    }
    int percentOf(const Placed &p) const { return int(FPM::percentOfLevel(fixture(p).fixtureWord())); }

    mutable Archive::ConstObjectPtr<Fixture> m_fixture;
    mutable Archive::ConstObjectPtr<FixtureInstance> m_instance;
};

// Over fixtures that differ the page's number fields are empty. Clicking
// into one and away again is no edit: each fixture keeps its own value and
// the project gains no step; a number typed there goes to all of them.
TEST_F(FixturePageInTheWindow, PassingThroughAnEmptyFieldLeavesTheFixturesValues)
{
    select({dimmerA});
    type(page()->intensityBox(), QStringLiteral("80"));
    ASSERT_EQ(percentOf(dimmerA), 80);
    ASSERT_EQ(percentOf(dimmerB), 100);
    const quint32 orderA = fixture(dimmerA).fixtureLastWord(), orderB = fixture(dimmerB).fixtureLastWord();
    ASSERT_NE(orderA, orderB);

    select({dimmerA, dimmerB});
    EXPECT_TRUE(page()->intensityBox()->cleanText().isEmpty());
    ASSERT_TRUE(page()->orderBox()->isVisibleTo(page()));
    EXPECT_TRUE(page()->orderBox()->cleanText().isEmpty());
    const int before = steps();
    passThrough(page()->intensityBox());
    passThrough(page()->orderBox());
    EXPECT_EQ(percentOf(dimmerA), 80);
    EXPECT_EQ(percentOf(dimmerB), 100);
    EXPECT_EQ(fixture(dimmerA).fixtureLastWord(), orderA);
    EXPECT_EQ(fixture(dimmerB).fixtureLastWord(), orderB);
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(page()->intensityBox()->cleanText().isEmpty());
    EXPECT_TRUE(page()->orderBox()->cleanText().isEmpty());

    type(page()->intensityBox(), QStringLiteral("60"));
    EXPECT_EQ(percentOf(dimmerA), 60);
    EXPECT_EQ(percentOf(dimmerB), 60);
    EXPECT_EQ(page()->intensityBox()->value(), 60);
    EXPECT_EQ(steps(), before + 1);
    undo();
    EXPECT_EQ(percentOf(dimmerA), 80);
    EXPECT_EQ(percentOf(dimmerB), 100);
    EXPECT_TRUE(page()->intensityBox()->cleanText().isEmpty());
}

// A length typed over the empty X, Y, width or height of fixtures that
// differ reaches every one of them, also when it is the number the field
// held from the fixture shown before.
TEST_F(FixturePageInTheWindow, ALengthTypedOverMixedValuesReachesEveryFixture)
{
    struct Row
    {
        const char *what;
        Tarnix::LengthSpinBox *(FixturePropertyWidget::*box)() const;
        std::function<double(const FixtureInstance &)> read;
    };
    const Row rows[] = {
        {"x", &FixturePropertyWidget::xBox, [](const FixtureInstance &i) { return i.x(); }},
        {"y", &FixturePropertyWidget::yBox, [](const FixtureInstance &i) { return i.y(); }},
        {"width", &FixturePropertyWidget::widthBox, [](const FixtureInstance &i) { return double(i.width); }},
        {"height", &FixturePropertyWidget::heightBox, [](const FixtureInstance &i) { return double(i.height); }},
    };
    // The colour fixture sits elsewhere and is drawn larger.
    select({colourA});
    ASSERT_TRUE(model()->setValue(FPM::Width, 120.0));
    ASSERT_TRUE(model()->setValue(FPM::Height, 90.0));
    ASSERT_TRUE(model()->setValue(FPM::Y, 250.0));
    // Moves of the same instances merge into one step; each row's is its own.
    engine()->undoManager()->projectStack()->clear();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        select({dimmerA});
        const double held = row.read(instance(dimmerA));
        ASSERT_NE(row.read(instance(colourA)), held);
        Tarnix::LengthSpinBox *box = (page()->*row.box)();
        EXPECT_EQ(box->value(), held);
        // Typed as shown, in the display unit.
        const QString heldText = box->widget()->cleanText();
        select({dimmerA, colourA});
        EXPECT_TRUE(box->widget()->cleanText().isEmpty());
        const int before = steps();
        type(box, heldText);
        EXPECT_EQ(row.read(instance(colourA)), held);
        EXPECT_EQ(row.read(instance(dimmerA)), held);
        ASSERT_EQ(steps(), before + 1);
        EXPECT_EQ(box->widget()->cleanText(), heldText);
        undo();
        EXPECT_NE(row.read(instance(colourA)), held);
        EXPECT_TRUE(box->widget()->cleanText().isEmpty());
    }
}

// One playing dimmer dimmed through the page and another given a curve:
// the wire follows each edit, its undo and its redo at once; the page's
// own controls (arrows, the combo boxes' lists) turn, reshape and resize
// the dimmer on the plan; all of it comes back after saving and opening.
TEST_F(FixturePageInTheWindow, DimmingAndGeometryWhilePlayingSurviveReopening)
{
    play({hallScene});
    const auto byte = [&](const Placed &p) { return wire()[size_t(startOf[p.fixture])]; };
    ASSERT_TRUE(within([&] { return byte(dimmerA) == 0xFF && byte(dimmerB) == 0x80; }));

    select({dimmerA});
    type(page()->intensityBox(), QStringLiteral("50"));
    EXPECT_EQ(percentOf(dimmerA), 50);
    EXPECT_TRUE(within([&] { return byte(dimmerA) == 0x80; })) << byte(dimmerA);
    undo();
    EXPECT_EQ(page()->intensityBox()->value(), 100);
    EXPECT_TRUE(within([&] { return byte(dimmerA) == 0xFF; })) << byte(dimmerA);
    redo();
    EXPECT_EQ(page()->intensityBox()->value(), 50);
    EXPECT_TRUE(within([&] { return byte(dimmerA) == 0x80; })) << byte(dimmerA);

    // Picked from the curve box's list, as a click on its item does.
    select({dimmerB});
    QComboBox *curves = page()->curveCombo();
    const int squareLaw = curves->findData(QVariant::fromValue(DimmerCurveId(7)), Qt::UserRole);
    ASSERT_GE(squareLaw, 0);
    EXPECT_EQ(curves->itemText(squareLaw), QStringLiteral("Square Law"));
    pick(curves, squareLaw);
    EXPECT_EQ(fixture(dimmerB).dimmerCurve(), 7);
    // Half level through the curve's table: 128 reads 176.
    EXPECT_TRUE(within([&] { return byte(dimmerB) == 176; })) << byte(dimmerB);
    undo();
    EXPECT_EQ(fixture(dimmerB).dimmerCurve(), 0);
    EXPECT_EQ(curves->currentIndex(), 0);
    EXPECT_TRUE(within([&] { return byte(dimmerB) == 0x80; })) << byte(dimmerB);
    redo();
    EXPECT_EQ(curves->currentIndex(), squareLaw);
    EXPECT_TRUE(within([&] { return byte(dimmerB) == 176; })) << byte(dimmerB);

    // The dimmer's symbol, by the page's controls.
    select({dimmerA});
    const FixtureInstance placed = instance(dimmerA);
    Tarnix::RotationSpinBox *angle = page()->angleBox();
    angle->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(angle, Qt::Key_Down);
    EXPECT_EQ(instance(dimmerA).angle, 357);
    EXPECT_EQ(angle->text(), QStringLiteral("-3\u00B0"));
    QComboBox *shapes = page()->shapeCombo();
    pick(shapes, shapes->currentIndex() == 0 ? 1 : 0);
    const quint8 shape = instance(dimmerA).shape;
    EXPECT_NE(shape, placed.shape);
    type(page()->widthBox(), QStringLiteral("12"));
    EXPECT_EQ(instance(dimmerA).width, 120);
    EXPECT_EQ(instance(dimmerA).height, placed.height) << "only the width";
    LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(dimmerA.instance);
    ASSERT_TRUE(item);
    const QPointF drawnAt = item->scenePos();
    type(page()->xBox(), QStringLiteral("35"));
    EXPECT_EQ(instance(dimmerA).x(), 350.0);
    EXPECT_EQ(item->scenePos() - drawnAt, QPointF(350.0 - placed.x(), 0)) << "the plan draws it there";
    const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(gui()->grab().save(shots + QStringLiteral("/fixture_page_one_dimmer_in_window.png")));
    // Levels are not disturbed by moving and turning.
    EXPECT_EQ(byte(dimmerA), 0x80);

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("fixture_page.kmproj"));
    stop();
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    EXPECT_EQ(percentOf(dimmerA), 50);
    EXPECT_EQ(fixture(dimmerB).dimmerCurve(), 7);
    EXPECT_EQ(instance(dimmerA).angle, 357);
    EXPECT_EQ(instance(dimmerA).shape, shape);
    EXPECT_EQ(instance(dimmerA).width, 120);
    EXPECT_EQ(instance(dimmerA).x(), 350.0);
    select({dimmerA});
    EXPECT_EQ(page()->intensityBox()->value(), 50);
    EXPECT_EQ(page()->angleBox()->value(), 357);
    EXPECT_EQ(page()->widthBox()->value(), 120.0);
    EXPECT_EQ(page()->xBox()->value(), 350.0);
    EXPECT_EQ(page()->shapeCombo()->currentData(Qt::UserRole), QVariant::fromValue(ElementShape(shape)));
    select({dimmerB});
    EXPECT_EQ(page()->curveCombo()->currentIndex(), squareLaw);
}

// Turning fixtures that differ steps each from its own angle, and the steps
// merge. A step whose edit fails (here the GUI thread already has an edit
// open) leaves the fixtures, the history and the undo of the steps before it
// as they were.
TEST_F(FixturePageInTheWindow, AStepTurnThatFailsLeavesTheTurnBeforeItToUndo)
{
    turnColourATwoDegrees();

    select({dimmerA, colourA});
    ASSERT_TRUE(page()->angleBox()->isMixed());
    stepAngleUp(1);
    ASSERT_EQ(instance(dimmerA).angle, 1);
    ASSERT_EQ(instance(colourA).angle, 3);
    const int before = steps();

    struct ArchiveErrors
    {
        ArchiveErrors() : kept(std::move(EditHooks::archiveError()))
        {
            EditHooks::archiveError() = [this](const QString &label, const Archive::archive_exception &error) {
                failures << label;
                codes.push_back(error.code());
            };
        }
        ~ArchiveErrors() { EditHooks::archiveError() = std::move(kept); }
        std::function<void(const QString &, const Archive::archive_exception &)> kept;
        QStringList failures;
        std::vector<int32_t> codes;
    };
    {
        ArchiveErrors errors;
        Archive::EditTransaction open(0);
        stepAngleUp(1);
        EXPECT_EQ(errors.failures, QStringList{"Set Fixture Angle command"});
        EXPECT_EQ(errors.codes, std::vector<int32_t>{13});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(instance(dimmerA).angle, 1);
    EXPECT_EQ(instance(colourA).angle, 3);
    EXPECT_EQ(steps(), before);

    undo();
    EXPECT_EQ(instance(dimmerA).angle, 0) << "undo turned back by a step that never happened";
    EXPECT_EQ(instance(colourA).angle, 2);
    redo();
    EXPECT_EQ(instance(dimmerA).angle, 1);
    EXPECT_EQ(instance(colourA).angle, 3);
}

// A dimmer and a colour fixture together: the page shows what they share
// and leaves the rest empty; the arrows turn each by the step from its own
// angle, the shape and space lists set both. A fixture taken off the plan
// keeps its dimming on the page and loses its placement, also beside one
// still placed.
TEST_F(FixturePageInTheWindow, FixturesOfDifferentTypesAndOneTakenOffThePlan)
{
    turnColourATwoDegrees();

    select({dimmerA, colourA});
    EXPECT_TRUE(page()->typeLabel()->text().isEmpty()) << page()->typeLabel()->text().toStdString();
    EXPECT_TRUE(page()->nameEdit()->text().isEmpty());
    EXPECT_FALSE(page()->numberBox()->isEnabled());
    EXPECT_TRUE(page()->placementSection()->isVisibleTo(page()));
    EXPECT_TRUE(page()->angleBox()->isMixed());
    const int before = steps();
    stepAngleUp(2);
    EXPECT_EQ(instance(dimmerA).angle, 2);
    EXPECT_EQ(instance(colourA).angle, 4);
    EXPECT_TRUE(page()->angleBox()->isMixed());
    EXPECT_TRUE(page()->angleBox()->text().isEmpty());
    EXPECT_EQ(steps(), before + 1) << "the steps merge";
    undo();
    EXPECT_EQ(instance(dimmerA).angle, 0);
    EXPECT_EQ(instance(colourA).angle, 2);

    pick(page()->shapeCombo(), 1);
    EXPECT_EQ(instance(dimmerA).shape, 1);
    EXPECT_EQ(instance(colourA).shape, 1);
    EXPECT_EQ(page()->shapeCombo()->currentIndex(), 1);

    // Both out of the hall into the space around it, by its row in the
    // space list (which offers only spaces that hold both): they stay where
    // they are drawn and leave the hall's scene.
    QComboBox *spaces = page()->spaceCombo();
    ASSERT_TRUE(spaces->isEnabled());
    int hallRow = -1, outerRow = -1;
    for (int r = 0; r < spaces->count(); ++r) {
        const quint32 id = spaces->itemData(r, Qt::UserRole + 1).toUInt();
        EXPECT_NE(id, quint32(foyer)) << "the foyer holds neither";
        (id == quint32(hall) ? hallRow : outerRow) = r;
    }
    ASSERT_GE(hallRow, 0);
    ASSERT_GE(outerRow, 0);
    EXPECT_EQ(spaces->currentIndex(), hallRow);
    const quint32 outer = spaces->itemData(outerRow, Qt::UserRole + 1).toUInt();
    LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(colourA.instance);
    ASSERT_TRUE(item);
    const QPointF drawnAt = item->scenePos();
    ASSERT_TRUE(inHallLook(colourA));
    pick(spaces, outerRow);
    EXPECT_EQ(instance(dimmerA).location.spaceId, outer);
    EXPECT_EQ(instance(colourA).location.spaceId, outer);
    item = engine()->planScene()->fixtureItem(colourA.instance);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->scenePos(), drawnAt) << "drawn where it was";
    EXPECT_FALSE(inHallLook(colourA));
    EXPECT_EQ(spaces->itemData(spaces->currentIndex(), Qt::UserRole + 1).toUInt(), outer);
    undo();
    EXPECT_EQ(instance(dimmerA).location.spaceId, quint32(hall));
    EXPECT_EQ(instance(colourA).location.spaceId, quint32(hall));
    EXPECT_TRUE(inHallLook(colourA));
    EXPECT_EQ(spaces->itemData(spaces->currentIndex(), Qt::UserRole + 1).toUInt(), quint32(hall));

    // Off the plan: dimming stays, placement and appearance go.
    select({dimmerB});
    QAction *remove = model()->action(FPM::RemoveFromCanvasAction);
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    QCoreApplication::processEvents();
    ASSERT_FALSE(Archive::getObject<FixtureInstance>(dimmerB.instance, db));
    select({dimmerB});
    EXPECT_FALSE(page()->placementSection()->isVisibleTo(page()));
    EXPECT_FALSE(page()->appearanceSection()->isVisibleTo(page()));
    EXPECT_TRUE(page()->intensityBox()->isVisibleTo(page()));
    EXPECT_FALSE(page()->orderBox()->isEnabled()) << "no place to order it in";
    type(page()->intensityBox(), QStringLiteral("30"));
    EXPECT_EQ(percentOf(dimmerB), 30);

    // Beside a placed one: its space shows but cannot be changed for both;
    // X moves the placed one alone.
    select({dimmerA, dimmerB});
    EXPECT_TRUE(spaces->isVisibleTo(page()));
    EXPECT_FALSE(spaces->isEnabled());
    EXPECT_FALSE(model()->action(FPM::EditFixtureOrderAction)->isEnabled());
    type(page()->xBox(), QStringLiteral("50"));
    EXPECT_EQ(instance(dimmerA).x(), 500.0);
    const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(gui()->propertiesWidget()->grab().save(shots + QStringLiteral("/fixture_page_placed_and_not.png")));
}

// When the array tool's page goes, the panel shows what is selected then:
// the fixtures a commit leaves selected, and after undo, redo or a cancel
// whatever is selected by then.
TEST_F(FixturePageInTheWindow, ThePanelFollowsTheSelectionTheArrayToolLeaves)
{
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return gui()->propertiesWidget()->currentEditorName();
    };
    const auto fitting = [&] {
        EXPECT_EQ(engine()->contextManager()->context(), FixtureContext);
        return engine()->selectionManager()->selection(Fixture::ARRAY_ID).any() ? QStringLiteral("FixturePropertyWidget")
                                                                                 : QString();
    };
    const quint32 before = highestNumber();
    openTheToolAt(QPointF(400, 300));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(shown(), QStringLiteral("ArrayCreationWidget"));
    set({{FixtureArrayTool::LocalPositionProperty, QPointF(600, 300)},
         {FixtureArrayTool::SizeProperty, QSize(2, 2)},
         {FixtureArrayTool::SpacingProperty, QSizeF(0, 0)},
         {FixtureArrayTool::AngleProperty, 0}});
    commit();
    ASSERT_FALSE(inState("FixtureArrayPainter"));
    const std::vector<Made> grid = madeFrom(before + 1);
    ASSERT_EQ(grid.size(), 4u);
    ASSERT_EQ(engine()->selectionManager()->selection(Fixture::ARRAY_ID).count(), 4u);
    EXPECT_EQ(shown(), QStringLiteral("FixturePropertyWidget"));
    EXPECT_EQ(page()->nameEdit()->text(), QStringLiteral("Dimmer"));
    undo();
    EXPECT_EQ(shown(), fitting()) << "after undo";
    redo();
    EXPECT_EQ(shown(), fitting()) << "after redo";

    engine()->stateMachine()->postEvent(new ExitCurrentModeEvent);
    flushQueuedCalls(engine()->stateMachine());
    select({dimmerA});
    openTheToolAt(QPointF(400, 300));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(shown(), QStringLiteral("ArrayCreationWidget"));
    arrayState()->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    ASSERT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_EQ(madeFrom(before + 5).size(), 0u);
    EXPECT_EQ(shown(), fitting()) << "after cancel";
}

// The members of a circle of dimmers, selected as the commit leaves them:
// one type and one name, their own angles round the circle. The arrows
// turn each from its own angle in one step; a width typed reaches all; the
// circle reflected across its middle keeps its members on it.
TEST_F(FixturePageInTheWindow, TheMembersOfANewCircle)
{
    const quint32 before = highestNumber();
    openTheToolAt(QPointF(400, 300));
    if (HasFatalFailure())
        return;
    set({{FixtureArrayTool::ShapeProperty, 1}});
    set({{FixtureArrayTool::LocalPositionProperty, QPointF(500, 300)},
         {FixtureArrayTool::WidthProperty, 4},
         {FixtureArrayTool::RadiusProperty, 200.0},
         {FixtureArrayTool::AngleProperty, 0},
         {FixtureArrayTool::FixtureAngleProperty, 0},
         {FixtureArrayTool::DirectionProperty, 6}});
    commit();
    const std::vector<Made> circle = madeFrom(before + 1);
    ASSERT_EQ(circle.size(), 4u);
    QCoreApplication::processEvents();
    // The commit leaves them selected; they are picked again as the plan's
    // marquee picks them.
    ASSERT_EQ(engine()->selectionManager()->selection(Fixture::ARRAY_ID).count(), 4u);
    select({Placed{circle[0].fixture, circle[0].instanceId, 0}, Placed{circle[1].fixture, circle[1].instanceId, 0},
            Placed{circle[2].fixture, circle[2].instanceId, 0}, Placed{circle[3].fixture, circle[3].instanceId, 0}});
    EXPECT_EQ(page()->typeLabel()->text(), QStringLiteral("Dimmer"));
    EXPECT_EQ(page()->nameEdit()->text(), QStringLiteral("Dimmer"));
    EXPECT_TRUE(page()->angleBox()->isMixed());
    const auto angles = [&] {
        std::vector<int> turned;
        for (const Made &m : circle)
            turned.push_back(Archive::getObject<FixtureInstance>(m.instanceId, db)->angle);
        return turned;
    };
    const std::vector<int> round = angles();
    ASSERT_EQ(round, (std::vector<int>{0, 270, 180, 90}));

    const int steps0 = steps();
    page()->angleBox()->setFocus();
    QTest::keyClick(page()->angleBox(), Qt::Key_Up);
    EXPECT_EQ(angles(), (std::vector<int>{1, 271, 181, 91}));
    EXPECT_TRUE(page()->angleBox()->isMixed());
    type(page()->widthBox(), QStringLiteral("8"));
    for (const Made &m : circle)
        EXPECT_EQ(Archive::getObject<FixtureInstance>(m.instanceId, db)->width, 80);
    EXPECT_EQ(steps(), steps0 + 2);

    QAction *reflect = model()->action(FPM::ReflectHorizontallyAction);
    ASSERT_TRUE(reflect->isEnabled());
    ASSERT_TRUE(model()->action(FPM::DistributeHorizontallyAction)->isEnabled());
    reflect->trigger();
    QCoreApplication::processEvents();
    for (size_t k = 0; k < circle.size(); ++k) {
        const auto now = Archive::getObject<FixtureInstance>(circle[k].instanceId, db);
        const QPointF was = circle[k].instance.location.position;
        EXPECT_NEAR(now->x(), 1000 - was.x(), 1e-6) << k;
        EXPECT_NEAR(now->y(), was.y(), 1e-6) << k;
    }
    EXPECT_EQ(angles(), (std::vector<int>{179, 269, 359, 89}));
    undo();
    undo();
    undo();
    EXPECT_EQ(angles(), round);
    for (const Made &m : circle) {
        const auto now = Archive::getObject<FixtureInstance>(m.instanceId, db);
        EXPECT_EQ(now->location.position, m.instance.location.position);
        EXPECT_EQ(now->width, m.instance.width);
    }
    EXPECT_TRUE(page()->angleBox()->isMixed());
    EXPECT_EQ(page()->widthBox()->value(), double(circle.front().instance.width));
}

// Fixtures dropped by the pointer lie between whole millimetres. A place
// typed on the page, an alignment, a distribution and a reflection put
// them exactly where asked, not short of it by the fraction they started
// from; each is one step, and undo gives back the dropped places.
TEST_F(FixturePageInTheWindow, FixturesBetweenWholeMillimetresGoExactlyWhereAsked)
{
    ASSERT_TRUE(engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Units,
                                                                  QVariant::fromValue(Tarnix::UnitMillimeters)));
    QCoreApplication::processEvents();
    // As a drag off the grid drops them.
    const std::pair<Placed, QPointF> drops[] = {
        {dimmerA, {12.375, 0.625}}, {dimmerB, {-3.25, 7.75}}, {colourA, {40.5, -20.125}}};
    for (const auto &[placed, by] : drops)
        ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({placed.instance}), by, engine())));
    const auto places = [&] {
        std::vector<QPointF> at;
        for (const Placed &p : {dimmerA, dimmerB, colourA})
            at.push_back(instance(p).location.position);
        return at;
    };
    const std::vector<QPointF> dropped = places();
    ASSERT_EQ(dropped, (std::vector<QPointF>{{112.375, 100.625}, {196.75, 107.75}, {340.5, 79.875}}));
    const int before = steps();

    select({dimmerA});
    type(page()->xBox(), QStringLiteral("250"));
    EXPECT_EQ(instance(dimmerA).location.position, QPointF(250, 100.625));

    select({dimmerA, dimmerB, colourA});
    model()->action(FPM::AlignTopAction)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), (std::vector<QPointF>{{250, 79.875}, {196.75, 79.875}, {340.5, 79.875}}));
    EXPECT_FALSE(page()->yBox()->widget()->cleanText().isEmpty()) << "one place, not three near it";

    model()->action(FPM::DistributeHorizontallyAction)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), (std::vector<QPointF>{{268.625, 79.875}, {196.75, 79.875}, {340.5, 79.875}}));

    // About the middle of the three, 268.625: the outer two change places.
    model()->action(FPM::ReflectHorizontallyAction)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), (std::vector<QPointF>{{268.625, 79.875}, {340.5, 79.875}, {196.75, 79.875}}));

    EXPECT_EQ(steps(), before + 4);
    for (int k = 0; k < 4; ++k)
        undo();
    EXPECT_EQ(places(), dropped);
}

// The project's unit changed through feet, inches and back: the place and
// size fields of a fixture and of a scene show in each unit what a fresh
// selection shows, never a value rounded through the unit before, and the
// millimetres at the end are those at the start.
TEST_F(FixturePageInTheWindow, EveryUnitShowsTheStoredPlaceAndSize)
{
    const auto texts = [](std::initializer_list<Tarnix::LengthSpinBox *> boxes) {
        QStringList shown;
        for (Tarnix::LengthSpinBox *box : boxes)
            shown << box->widget()->text();
        return shown;
    };
    const auto scenePage = [this] {
        return qobject_cast<ScenePropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::SceneProperties));
    };
    const struct
    {
        const char *what;
        std::function<void(bool)> select; // true: the one checked, false: another
        std::function<QStringList()> shown;
    } pages[] = {
        {"fixture", [&](bool checked) { select({checked ? dimmerA : dimmerB}); },
         [&] { return texts({page()->xBox(), page()->yBox(), page()->widthBox(), page()->heightBox()}); }},
        {"scene",
         [&](bool checked) {
             engine()->selectionManager()->selectScene(checked ? hallScene : foyerScene, 5);
             QCoreApplication::processEvents();
             ASSERT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("ScenePropertiesWidget"));
         },
         [&] { return texts({scenePage()->xBox(), scenePage()->yBox()}); }},
    };
    const auto setUnit = [this](int unit) {
        ASSERT_TRUE(engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Units, unit));
        QCoreApplication::processEvents();
    };
    setUnit(1);
    for (const auto &p : pages) {
        SCOPED_TRACE(p.what);
        p.select(true);
        const QStringList millimetres = p.shown();
        for (int unit : {4, 5, 3, 2, 1}) {
            SCOPED_TRACE(unit);
            setUnit(unit);
            const QStringList followed = p.shown();
            p.select(false);
            p.select(true);
            EXPECT_EQ(followed, p.shown());
        }
        EXPECT_EQ(p.shown(), millimetres);
    }
}

// The number boxes of the fixture, scene and space pages stepped by the
// arrow keys while playing: each step skips the numbers other objects hold
// and is stored at once, a step with nowhere to go changes nothing, the run
// of steps is one undo step, and the number comes back after reopening.
TEST_F(FixturePageInTheWindow, NumberArrowsSkipTakenNumbersAndStoreTheirStep)
{
    const auto scenePage = [this] {
        return qobject_cast<ScenePropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::SceneProperties));
    };
    struct Page
    {
        const char *what;
        std::function<void()> select;
        std::function<UserNumberSpinBox *()> box;
        std::function<quint32()> stored;
        int start;
        // Numbers after each key: up, up, down, down, down.
        std::vector<int> shown;
    };
    const std::vector<Page> pages = {
        // Fixtures 1 to 5: the second one steps over 3 to 5, and finds no
        // free number below its own 2 once 1 is taken.
        {"fixture", [&] { select({dimmerB}); }, [&] { return page()->numberBox(); },
         [&] { return fixture(dimmerB).userObjectId().number(); }, 2, {6, 7, 6, 2, 2}},
        // Scenes 1 to 4: the foyer's static scene, 2, steps over 3 and 4.
        {"scene",
         [&] {
             engine()->selectionManager()->selectScene(foyerScene, 5);
             QCoreApplication::processEvents();
         },
         [&] { return scenePage()->numberBox(); },
         [&] { return Archive::getObject<Scene>(foyerScene, db)->id.number(); }, 2, {5, 6, 5, 2, 2}},
        // Spaces 1 to 3: the foyer, 3, finds none free below it.
        {"space",
         [&] {
             engine()->selectionManager()->selectSpace(foyer, 5);
             QCoreApplication::processEvents();
         },
         [&] {
             return qobject_cast<SpacePropertiesWidget *>(
                        gui()->propertiesWidget()->editor(PropertiesWidget::SpaceProperties))
                 ->numberBox();
         },
         [&] { return Archive::getObject<Space>(foyer, db)->id.number(); }, 3, {4, 5, 4, 3, 3}},
    };
    play({hallScene});
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down};
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        p.select();
        UserNumberSpinBox *box = p.box();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->value(), p.start);
        box->setFocus(Qt::MouseFocusReason);
        const int before = steps();
        for (size_t k = 0; k < std::size(keys); ++k) {
            QTest::keyClick(box, keys[k]);
            QCoreApplication::processEvents();
            EXPECT_EQ(box->value(), p.shown[k]) << "key " << k;
            EXPECT_EQ(p.stored(), quint32(p.shown[k])) << "key " << k;
        }
        QTest::keyClick(box, Qt::Key_Up);
        ASSERT_EQ(p.stored(), quint32(p.shown[0]));
        passThrough(box);
        EXPECT_EQ(steps(), before + 1) << "one step for the run of arrows";
        undo();
        EXPECT_EQ(p.stored(), quint32(p.start));
        EXPECT_EQ(box->value(), p.start);
        redo();
        EXPECT_EQ(p.stored(), quint32(p.shown[0]));
        EXPECT_EQ(box->value(), p.shown[0]);
    }

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("numbers_stepped.kmproj"));
    stop();
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        p.select();
        EXPECT_EQ(p.stored(), quint32(p.shown[0]));
        EXPECT_EQ(p.box()->value(), p.shown[0]);
        EXPECT_EQ(p.box()->ownNumber, p.shown[0]);
    }
}


} // namespace

} // namespace editing_while_simulated
