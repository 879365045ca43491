// The properties panel's space page in the main window, driven as a
// designer drives it: a space's position typed, stepped and emptied, shown
// in every unit of the project; a hall inside a wing drawn around it, moved
// inside the wing and with it, its wing deleted from the page's tool bar;
// several spaces and the project space; undone, redone and read again
// after saving and opening the project.

#include "editing_while_simulated_fixture.h"
#include "page_input_steps.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/plan/lumek_plan_space_item.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/properties/space_properties_widget.h"

#include "lx_gui/widgets/user_number_spin_box.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest/QTest>

namespace editing_while_simulated {

namespace {

using PageInput::type;

class SpacePageInTheWindow : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (!HasFatalFailure())
            showTheWindow();
    }

    SpacePropertiesWidget *page() const
    {
        return qobject_cast<SpacePropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::SpaceProperties));
    }
    void select(std::initializer_list<ObjectId> spaces)
    {
        bitvector ids(30);
        for (ObjectId space : spaces)
            ids.setBit(space, false);
        engine()->selectionManager()->selectSpaces(ids, 5);
        QCoreApplication::processEvents();
        ASSERT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("SpacePropertiesWidget"));
    }
    int steps() const { return engine()->undoManager()->projectStack()->index(); }
    QPointF at(ObjectId space) const { return Archive::getObject<Space>(space, db)->location.position; }
    // What the X and Y fields show, as millimetres and as text.
    QPointF shown() const { return QPointF(page()->xBox()->value(), page()->yBox()->value()); }
    QString shownText(Tarnix::LengthSpinBox *box) const { return box->widget()->text(); }
    void setUnit(int unit)
    {
        ASSERT_TRUE(engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Units, unit));
        QCoreApplication::processEvents();
    }
    // The tool bar of the page on show.
    QToolBar *toolBar() const
    {
        auto *container =
            qobject_cast<PropertiesContainerWidget *>(gui()->propertiesWidget()->stack()->currentWidget());
        return container ? container->toolBar() : nullptr;
    }
};

} // namespace

// The hall's X and Y typed, stepped with the arrow keys, emptied and typed
// below the range: each accepted edit moves the hall with its fixtures on
// the plan, the refused ones change nothing; the moves are one step that
// undo and redo take back and forth, field and plan together.
TEST_F(SpacePageInTheWindow, APositionTypedSteppedOrEmptiedMovesTheHallAndWhatItHolds)
{
    play({hallScene, foyerScene});
    expectPlaying(bothScenesPlaying(), "playing");
    select({hall});
    EXPECT_EQ(page()->nameEdit()->placeholderText(), QStringLiteral("Space 2"));
    EXPECT_EQ(shownText(page()->xBox()), QStringLiteral("10cm"));
    ASSERT_EQ(at(hall), QPointF(100, 100));
    const QPointF dimmerAt = planPos(dimmerA), foyerAt = planPos(dimmerF);
    const std::vector<int> bytes = wire();

    struct Row
    {
        const char *what;
        Tarnix::LengthSpinBox *(SpacePropertiesWidget::*box)() const;
        QString typed; // empty: the Up arrow twice
        bool erase;
        QPointF expected;
    };
    const Row rows[] = {
        {"X typed", &SpacePropertiesWidget::xBox, QStringLiteral("35"), false, {350, 100}},
        {"X emptied", &SpacePropertiesWidget::xBox, QString(), true, {350, 100}},
        {"X stepped up twice", &SpacePropertiesWidget::xBox, QString(), false, {352, 100}},
        {"Y typed with a fraction", &SpacePropertiesWidget::yBox, QStringLiteral("20.5"), false, {352, 205}},
        {"Y typed below nought", &SpacePropertiesWidget::yBox, QStringLiteral("-5"), false, {352, 205}},
    };
    const int before = steps();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Tarnix::LengthSpinBox *box = (page()->*row.box)();
        if (row.erase || !row.typed.isEmpty()) {
            type(box, row.typed);
        } else {
            box->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(box->widget(), Qt::Key_Up);
            QTest::keyClick(box->widget(), Qt::Key_Up);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(at(hall), row.expected);
        EXPECT_EQ(shown(), row.expected) << "the fields show where the hall is";
        EXPECT_EQ(planPos(dimmerA), dimmerAt + row.expected - QPointF(100, 100));
        EXPECT_EQ(planPos(dimmerF), foyerAt) << "the foyer stays";
    }
    EXPECT_EQ(steps(), before + 1) << "moves of the same space are one step";
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), QStringLiteral("Set Space Position"));
    keep("space_page_hall_moved.png");
    expectPlaying(bothScenesPlaying(), "the hall moved");
    EXPECT_EQ(wire(), bytes);

    undo();
    EXPECT_EQ(at(hall), QPointF(100, 100));
    EXPECT_EQ(shown(), QPointF(100, 100));
    EXPECT_EQ(planPos(dimmerA), dimmerAt);
    redo();
    EXPECT_EQ(shown(), QPointF(352, 205));
    EXPECT_EQ(shownText(page()->yBox()), QStringLiteral("20.5cm"));
    EXPECT_EQ(planPos(dimmerA), dimmerAt + QPointF(252, 105));
    EXPECT_EQ(wire(), bytes);
}

// The project's unit changed back and forth: the fields show the hall's
// stored position in each unit, never a value rounded through an earlier
// one; a length typed in feet is stored in millimetres.
TEST_F(SpacePageInTheWindow, EveryUnitShowsTheStoredPosition)
{
    select({hall});
    ASSERT_TRUE(engine()->spacePropertyModel()->setValue(SpacePropertyModel::Y, 130.0));
    QCoreApplication::processEvents();
    const struct
    {
        int unit;
        const char *x, *y;
    } units[] = {
        {3, "0.1m", "0.13m"}, {4, "0.33ft", "0.43ft"}, {5, "4\u2033", "5\u2033"},
        {1, "100mm", "130mm"}, {2, "10cm", "13cm"},
    };
    for (const auto &u : units) {
        SCOPED_TRACE(u.unit);
        setUnit(u.unit);
        EXPECT_EQ(shownText(page()->xBox()), QString::fromUtf8(u.x));
        EXPECT_EQ(shownText(page()->yBox()), QString::fromUtf8(u.y));
        EXPECT_EQ(at(hall), QPointF(100, 130));
    }
    EXPECT_EQ(shown(), QPointF(100, 130)) << "the fields hold the stored millimetres";
    setUnit(4);
    type(page()->xBox(), QStringLiteral("1"));
    EXPECT_EQ(at(hall), QPointF(305, 130)) << "a foot is 304.8 mm";
    // The unit's own undo step shows the position in the unit before.
    setUnit(1);
    EXPECT_EQ(shown(), QPointF(305, 130));
    undo();
    EXPECT_EQ(shownText(page()->xBox()), QStringLiteral("1ft"));
    EXPECT_EQ(shownText(page()->yBox()), QStringLiteral("0.43ft"));
    undo();
    EXPECT_EQ(at(hall), QPointF(100, 130));
    EXPECT_EQ(shownText(page()->xBox()), QStringLiteral("0.33ft"));
}

// The hall inside a wing drawn around it: its page shows its place in the
// wing and a move stops on the wing's edge; the wing's page moves both, the
// plan finds the hall under its fixtures; the wing deleted from the page's
// tool bar takes the hall along and undo brings back every place; saved and
// opened again, the page reads the same.
TEST_F(SpacePageInTheWindow, AHallInsideAWingMovesInItAndWithIt)
{
    const ObjectId wing = drawWing();
    ASSERT_EQ(parentOf(hall), wing);
    const QPointF dimmerAt = planPos(dimmerA), colourAt = planPos(colourA);
    ASSERT_EQ(dimmerAt, QPointF(200, 200));
    EXPECT_EQ(engine()->planScene()->spaceAt(dimmerAt), hall) << "the innermost space under the fixture";

    select({hall});
    EXPECT_EQ(shown(), QPointF(50, 50)) << "the hall's place in the wing";
    const int before = steps();
    type(page()->xBox(), QStringLiteral("500"));
    EXPECT_EQ(at(hall), QPointF(100, 50)) << "the hall's right edge stops on the wing's";
    EXPECT_EQ(shown(), QPointF(100, 50));
    EXPECT_EQ(planPos(dimmerA), dimmerAt + QPointF(50, 0));
    undo();
    EXPECT_EQ(steps(), before);

    select({wing});
    EXPECT_EQ(shown(), QPointF(50, 50));
    type(page()->xBox(), QStringLiteral("100"));
    type(page()->yBox(), QStringLiteral("20"));
    EXPECT_EQ(at(wing), QPointF(1000, 200));
    EXPECT_EQ(at(hall), QPointF(50, 50)) << "the hall keeps its place in the wing";
    const QPointF by(950, 150);
    EXPECT_EQ(planPos(dimmerA), dimmerAt + by);
    EXPECT_EQ(planPos(colourA), colourAt + by);
    EXPECT_EQ(engine()->planScene()->spaceAt(dimmerAt + by), hall);
    EXPECT_EQ(engine()->planScene()->spaceAt(dimmerAt), ObjectId(0)) << "the hall left that point";
    if (LumekPlanSpaceItem *item = engine()->planScene()->spaceItem(hall)) {
        EXPECT_EQ(item->mapToScene(item->polygon().boundingRect().topLeft()), QPointF(1050, 250));
    } else {
        ADD_FAILURE() << "the hall has no item on the plan";
    }
    keep("space_page_wing_moved.png");

    // Delete, clicked on the page's tool bar.
    QToolBar *bar = toolBar();
    ASSERT_NE(bar, nullptr);
    QAction *remove = engine()->spacePropertyModel()->action(SpacePropertyModel::DeleteAction);
    QWidget *button = bar->widgetForAction(remove);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), QStringLiteral("Delete Spaces"));
    EXPECT_FALSE(Archive::getObject<Space>(hall, db).isValid());
    EXPECT_EQ(engine()->planScene()->fixtureItem(dimmerA.instance), nullptr);
    EXPECT_EQ(engine()->planScene()->spaceAt(dimmerAt + by), ObjectId(0));
    undo();
    EXPECT_EQ(parentOf(hall), wing);
    EXPECT_EQ(planPos(dimmerA), dimmerAt + by) << "the fixtures come back where they were";
    EXPECT_EQ(planPos(colourA), colourAt + by);
    EXPECT_EQ(engine()->planScene()->spaceAt(dimmerAt + by), hall);

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("space_page.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    EXPECT_EQ(parentOf(hall), wing);
    EXPECT_EQ(planPos(dimmerA), dimmerAt + by);
    EXPECT_EQ(engine()->planScene()->spaceAt(dimmerAt + by), hall);
    select({hall});
    EXPECT_EQ(shown(), QPointF(50, 50));
    select({wing});
    EXPECT_EQ(shown(), QPointF(1000, 200));
    EXPECT_EQ(shownText(page()->yBox()), QStringLiteral("20cm"));
    keep("space_page_wing_reopened.png");
}

// Two spaces: what they share shows, the rest is empty; a Y typed moves
// both as one step. A number that another space holds is refused and the
// field shows the space's own again. The project space's page offers no
// place, colour or Delete.
TEST_F(SpacePageInTheWindow, SeveralSpacesTheProjectSpaceAndATakenNumber)
{
    select({hall, foyer});
    EXPECT_TRUE(page()->nameEdit()->text().isEmpty());
    EXPECT_TRUE(page()->xBox()->widget()->cleanText().isEmpty()) << "the two differ in X";
    EXPECT_EQ(shownText(page()->yBox()), QStringLiteral("10cm"));
    EXPECT_FALSE(page()->numberBox()->isEnabled());
    keep("space_page_two_spaces.png");
    const int before = steps();
    type(page()->yBox(), QStringLiteral("30"));
    EXPECT_EQ(at(hall), QPointF(100, 300));
    EXPECT_EQ(at(foyer), QPointF(1400, 300));
    EXPECT_EQ(steps(), before + 1);
    undo();
    EXPECT_EQ(at(hall), QPointF(100, 100));
    EXPECT_EQ(at(foyer), QPointF(1400, 100));

    select({hall});
    const quint32 own = Archive::getObject<Space>(hall, db)->id.number();
    const quint32 foyers = Archive::getObject<Space>(foyer, db)->id.number();
    type(page()->numberBox(), QString::number(foyers));
    EXPECT_EQ(Archive::getObject<Space>(hall, db)->id.number(), own);
    EXPECT_EQ(page()->numberBox()->value(), int(own));
    EXPECT_EQ(steps(), before) << "the refused number adds no step";

    select({0});
    EXPECT_FALSE(page()->xBox()->isEnabled());
    EXPECT_FALSE(page()->yBox()->isEnabled());
    EXPECT_FALSE(page()->colourCombo()->isEnabled());
    EXPECT_FALSE(engine()->spacePropertyModel()->action(SpacePropertyModel::DeleteAction)->isEnabled());
    EXPECT_TRUE(page()->nameEdit()->isEnabled());
}

// A colour chosen for the hall on its page tints the hall's fixtures on the
// plan a pale shade of it, the foyer's keep theirs; undo and redo take the
// tint back and forth, and the reopened project draws it the same. While
// the simulation plays, the levels show instead, and after Stop the tint.
TEST_F(SpacePageInTheWindow, AColourChosenForTheHallTintsItsFixtures)
{
    const auto pale = [](const QColor &colour) {
        const auto channel = [](int c) { return int(c * 0.25 + 255 * 0.75 + 0.5); };
        return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
    };
    const QColor hallBefore = drawnCentre(dimmerA.instance), foyerBefore = drawnCentre(dimmerF.instance);
    select({hall});
    QComboBox *colours = page()->colourCombo();
    ASSERT_TRUE(colours->isEnabled());
    ASSERT_GE(colours->count(), 7);
    const int before = steps();
    // Stepped through the closed list with the arrow keys, as a keyboard user picks.
    colours->setFocus(Qt::TabFocusReason);
    colours->setCurrentIndex(5);
    QTest::keyClick(colours, Qt::Key_Down);
    QCoreApplication::processEvents();
    const QColor chosen = colours->itemData(6, 257).value<QColor>();
    ASSERT_TRUE(chosen.isValid());
    ASSERT_EQ(QColor::fromRgba(Archive::getObject<Space>(hall, db)->colour).rgb(), chosen.rgb());
    EXPECT_EQ(steps(), before + 1);
    const QColor tint = pale(chosen);
    const auto expectTints = [&](const QColor &hallTint, const QColor &foyerTint, const char *when) {
        for (const Placed &p : {dimmerA, dimmerB, colourA}) {
            const QColor drawn = drawnCentre(p.instance);
            EXPECT_LE(std::abs(drawn.red() - hallTint.red()) + std::abs(drawn.green() - hallTint.green()) +
                          std::abs(drawn.blue() - hallTint.blue()),
                      3)
                << when << ": fixture " << p.fixture << " drawn " << text(drawn) << ", not " << text(hallTint);
        }
        for (const Placed &p : {dimmerF, colourF})
            EXPECT_EQ(text(drawnCentre(p.instance)), text(foyerTint)) << when << ": fixture " << p.fixture;
    };
    expectTints(tint, foyerBefore, "chosen");
    undo();
    expectTints(hallBefore, foyerBefore, "undone");
    redo();
    expectTints(tint, foyerBefore, "redone");

    play({hallScene, foyerScene});
    expectPlaying(bothScenesPlaying(), "playing");
    stop();
    expectTints(tint, foyerBefore, "after Stop");

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("space_colour.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    expectTints(tint, foyerBefore, "reopened");
    keep("space_page_hall_colour.png");
}

} // namespace editing_while_simulated

namespace editing_while_simulated {

// Two spaces of different numbers show no number rather than one that
// neither holds; each alone shows its own again.
TEST_F(SpacePageInTheWindow, TwoNumbersShowNoneAndEachAloneItsOwn)
{
    select({hall});
    type(page()->numberBox(), QStringLiteral("7"));
    ASSERT_EQ(Archive::getObject<Space>(hall, db)->id.number(), 7u);
    const int foyers = int(Archive::getObject<Space>(foyer, db)->id.number());
    ASSERT_NE(foyers, 1);

    select({hall, foyer});
    EXPECT_FALSE(page()->numberBox()->isEnabled());
    EXPECT_TRUE(page()->numberBox()->cleanText().isEmpty()) << page()->numberBox()->text().toStdString();
    select({foyer});
    EXPECT_EQ(page()->numberBox()->text(), QString::number(foyers));
    select({hall, foyer});
    select({hall});
    EXPECT_EQ(page()->numberBox()->text(), QStringLiteral("7"));
    undo();
    EXPECT_EQ(page()->numberBox()->value(), int(Archive::getObject<Space>(hall, db)->id.number()));
}

} // namespace editing_while_simulated
