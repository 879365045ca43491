// The array tool's pages on the offscreen platform over the real array
// model and mode machine: ranges, the corner arithmetic of the grid page,
// the angle rules, following batches, flags, the shape switch that waits for
// the painter's state, and a picture of each page for the eye.

#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/array_creation_property_widgets.h"
#include "orbisk/widgets/array_creation_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/tests/translation_support.h"

#include "tarnix_core/util/length_strategy.h"
#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/input/segmented_control.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using FixtureArrayTool::Values;
namespace A = FixtureArrayTool;

// A fixed unit with no decimals, so the boxes can be compared with whole numbers. setUnit()
// refuses any other unit.
class ArrayPageMillimetres : public Tarnix::LengthStrategy
{
public:
    int unit() const override { return Tarnix::UnitMillimeters; }
    bool setUnit(int) override { return false; }
    int decimals() const override { return 0; }
    QString unitSuffix() const override { return QStringLiteral(" mm"); }
};

// Leaves the model room for what the tests write: every query for the remaining number gets 100000
// and every point counts as inside the space. The hooks not set here keep their defaults.
ArrayCreationToolPropertyModel::Hooks roomyArrayHooks()
{
    ArrayCreationToolPropertyModel::Hooks hooks;
    hooks.errorHooks.remaining = [](quint32) { return quint64(100000); };
    hooks.errorHooks.spaceContains = [](qint32, const QPointF &) { return true; };
    return hooks;
}

// Runs the event loop in steps of 10 ms, at most 200 of them, so about two seconds, and stops as
// soon as the condition holds. The last call counts a condition that came true during the final
// wait.
bool machineSettles(const std::function<bool()> &done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// Leaves a picture in the temporary folder and replaces one of the same name. Only the saving is
// checked, not the look. The widget stays shown and resized afterwards, so this comes last in a
// test.
void savePagePicture(QWidget *widget, const QString &name)
{
    widget->resize(320, 560);
    widget->show();
    QApplication::processEvents();
    const QString folder = QDir::temp().filePath(QStringLiteral("orbisk_pages"));
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Keeps the order of the segments, so a position in the list is also the index for
// setCurrentIndex().
QStringList segmentToolTips(Tarnix::SegmentedControl *control)
{
    QStringList tips;
    for (const auto &segment : control->segments())
        tips << segment.toolTip;
    return tips;
}

// As a person types into a length box: its value goes out on editing.
void typeInto(Tarnix::LengthSpinBox *box, const QString &text)
{
    QDoubleSpinBox *inner = box->widget();
    // In a helper a failed ASSERT leaves the helper alone; the calling test is marked as failed
    // but runs on.
    ASSERT_NE(inner, nullptr);
    inner->setFocus();
    // Selecting everything first makes the typed text replace the old value instead of joining it.
    inner->selectAll();
    QTest::keyClicks(inner, text);
    // Return finishes the editing, which is when the value goes out.
    QTest::keyClick(inner, Qt::Key_Return);
}

} // namespace

TEST(ArrayPages, AngleRules)
{
    using W = ArrayCreationPropertyWidget;
    // Snaps to the nearest quarter turn with halves going up, then wraps into one turn: 44 falls
    // to 0, 45 rises to 90, and 315 is three and a half quarters, which rises to 360 and wraps to
    // 0.
    const std::pair<int, int> snaps[] = {{359, 0}, {44, 0}, {45, 90}, {-90, 270}, {135, 180}, {315, 0}, {90, 90}};
    for (const auto &[typed, snapped] : snaps)
        EXPECT_EQ(W::snappedFixtureAngle(typed), snapped) << typed;
    // Any whole angle ends in 0 to 359. In C++ the remainder of -10 by 360 is -10, so negative
    // input needs a turn added to reach 350, and -360 must give 0, not 360.
    const std::pair<int, int> angles[] = {{370, 10}, {-10, 350}, {360, 0}, {-360, 0}, {359, 359}};
    for (const auto &[typed, stored] : angles)
        EXPECT_EQ(W::normalisedAngle(typed), stored) << typed;
}

// The model keeps the centre of the grid while the page shows its top left corner, so a change of
// size has to move the centre for the corner to stay.
TEST(ArrayPages, TheGridPageShowsAndKeepsItsCorner)
{
    auto lengths = std::make_shared<ArrayPageMillimetres>();
    ArrayCreationToolPropertyModel model(roomyArrayHooks());
    ASSERT_TRUE(model.applyValues(Values{{A::FixtureDimensionsProperty, QSize(100, 20)},
                                         {A::SizeProperty, QSize(3, 1)},
                                         {A::LocalPositionProperty, QPointF(1000, 1000)}}));
    RectangularArrayCreationPropertyWidget page(&model, lengths);
    // Ranges before any canvas size is known; negative positions are still allowed here.
    EXPECT_EQ(page.xBox()->minimum(), -9999);
    EXPECT_EQ(page.xBox()->maximum(), 9999);
    EXPECT_EQ(page.columnsBox()->minimum(), 1);
    EXPECT_EQ(page.columnsBox()->maximum(), 2000);
    // With keyboard tracking, typing 12 would first write a grid of one column; without it the
    // number goes out once it is finished.
    EXPECT_FALSE(page.columnsBox()->keyboardTracking());
    EXPECT_EQ(page.xSpacingBox()->maximum(), 9999);
    EXPECT_EQ(page.fixtureWidthBox()->minimum(), 40);
    EXPECT_EQ(page.fixtureWidthBox()->maximum(), 10240);
    EXPECT_EQ(page.fixtureAngleBox()->singleStep(), 90);
    EXPECT_EQ(page.label(0)->text(), QStringLiteral("Grid"));
    EXPECT_EQ(page.label(13)->text(), QStringLiteral("Topology"));
    // The order matters as well as the words, since segments are chosen by index further down.
    EXPECT_EQ(segmentToolTips(page.startCornerSegments()),
              (QStringList{"Top left corner", "Top right corner", "Bottom left corner", "Bottom right corner"}));
    EXPECT_EQ(segmentToolTips(page.directionSegments()),
              (QStringList{"Horizontal snake", "Vertical snake", "Horizontal parallel", "Vertical parallel"}));

    // Three columns of 100 are 300 wide and one row is 20 high, so the corner lies at 1000 - 150 =
    // 850 and 1000 - 10 = 990.
    EXPECT_DOUBLE_EQ(page.xBox()->value(), 850);
    EXPECT_DOUBLE_EQ(page.yBox()->value(), 990);
    EXPECT_EQ(page.columnsBox()->value(), 3);

    // Five columns grow from the shown corner, as one change.
    QSignalSpy batches(&model, &ArrayCreationToolProperties::multipleValuesChanged);
    page.columnsBox()->setValue(5);
    // Size and position must leave together; two separate changes would show listeners the new
    // size around the old centre in between.
    EXPECT_EQ(batches.count(), 1);
    EXPECT_EQ(model.value(A::SizeProperty).toSize(), QSize(5, 1));
    // Five columns are 500 wide, and 850 + 250 puts the centre at 1100.
    EXPECT_EQ(model.value(A::LocalPositionProperty).toPointF(), QPointF(1100, 1000));
    EXPECT_DOUBLE_EQ(page.xBox()->value(), 850);

    // The way back has to be exact: 850 + 150 is 1000 again, so repeated resizing does not let the
    // grid drift.
    page.columnsBox()->setValue(3);
    EXPECT_DOUBLE_EQ(model.value(A::LocalPositionProperty).toPointF().x(), 1000);
    page.show();
    typeInto(page.xBox(), QStringLiteral("0"));
    // The typed 0 is the corner, so the model gets the centre at 0 + 150.
    EXPECT_DOUBLE_EQ(model.value(A::LocalPositionProperty).toPointF().x(), 150);
    EXPECT_DOUBLE_EQ(page.xBox()->value(), 0);

    // A canvas replaces the first ranges.
    model.applyValue(A::PlanSizeProperty, QSize(8000, 6000));
    // The value is in the model before the signal goes out, so a slot that reads the model finds
    // the new size.
    Q_EMIT model.valueChanged(A::PlanSizeProperty, QSize(8000, 6000));
    // The lower limit rises from -9999 to 0, and each axis takes its own side of the canvas as the
    // upper one.
    EXPECT_EQ(page.xBox()->minimum(), 0);
    EXPECT_EQ(page.xBox()->maximum(), 8000);
    EXPECT_EQ(page.yBox()->maximum(), 6000);

    // The fixture angle snaps in the box before it is written.
    page.fixtureAngleBox()->setValue(44);
    EXPECT_EQ(model.value(A::FixtureAngleProperty).toInt(), 0);
    page.fixtureAngleBox()->setValue(135);
    EXPECT_EQ(model.value(A::FixtureAngleProperty).toInt(), 180);
    // The box itself has to show the snapped 180; if it kept 135, page and model would disagree.
    EXPECT_EQ(page.fixtureAngleBox()->value(), 180);
    page.angleBox()->setValue(-10);
    // The angle of the whole array is only wrapped into one turn, not snapped to quarters.
    EXPECT_EQ(model.value(A::AngleProperty).toInt(), 350);

    // The segments write their value, and follow the model's.
    page.startCornerSegments()->setCurrentIndex(3);
    // A segment carries its own value: index 3 writes 12, so index and stored value must not be
    // mixed up.
    EXPECT_EQ(model.value(A::StartCornerProperty).toInt(), 12);
    model.setValue(A::DirectionProperty, 3);
    // Read through currentData(), because the model's 3 is a value and not a position in the
    // control.
    EXPECT_EQ(page.directionSegments()->currentData().toInt(), 3);
    savePagePicture(&page, QStringLiteral("array_grid_page"));
}

TEST(ArrayPages, TheCirclePageLimitsItsRadiusToTheCanvas)
{
    auto lengths = std::make_shared<ArrayPageMillimetres>();
    ArrayCreationToolPropertyModel model(roomyArrayHooks());
    // Bound at start-up, while the shape is the grid.
    CircularArrayCreationPropertyWidget page(&model, lengths);
    // The page exists before its shape is entered, so it has to work from later changes and not
    // just from what it read when built.
    model.enterShape(1);
    EXPECT_EQ(page.radiusBox()->maximum(), 1000) << "the length box's own range first";
    model.applyValue(A::PlanSizeProperty, QSize(8000, 6000));
    Q_EMIT model.valueChanged(A::PlanSizeProperty, QSize(8000, 6000));
    // Half of the shorter side, min(8000, 6000) / 2 = 3000, so a full circle fits both ways. The
    // position still runs over the whole width.
    EXPECT_EQ(page.radiusBox()->maximum(), 3000);
    EXPECT_EQ(page.xBox()->maximum(), 8000);
    EXPECT_EQ(page.label(0)->text(), QStringLiteral("Circle"));
    EXPECT_EQ(segmentToolTips(page.directionSegments()), (QStringList{"Clockwise", "Anticlockwise"}));
    page.show();
    // 1500 lies above the first limit of 1000, so it gets through only because the canvas widened
    // the range.
    typeInto(page.radiusBox(), QStringLiteral("1500"));
    EXPECT_EQ(model.value(A::RadiusProperty).toDouble(), 1500.0);
    page.countBox()->setValue(12);
    // The number of fixtures on the circle is kept under the width property.
    EXPECT_EQ(model.value(A::WidthProperty).toInt(), 12);
    page.directionSegments()->setCurrentIndex(1);
    // The second direction segment stores 6; the values of the circle's directions are not their
    // indexes either.
    EXPECT_EQ(model.value(A::DirectionProperty).toInt(), 6);
    // A batch replays through the same table.
    model.applyValues(Values{{A::LocalPositionProperty, QPointF(400, 300)}, {A::RadiusProperty, 250.0}});
    // Unlike on the grid page, the position is shown as the model holds it, with no corner worked
    // out.
    EXPECT_DOUBLE_EQ(page.xBox()->value(), 400);
    EXPECT_DOUBLE_EQ(page.radiusBox()->value(), 250);
    savePagePicture(&page, QStringLiteral("array_circle_page"));
}

TEST(ArrayPages, TheShapeSwitchesWhenThePainterEntersItsState)
{
    LumekStateMachine machine(nullptr);
    machine.start();
    // Start and project event are each flushed before the next step, so the machine has settled
    // when the model and the widget take its states.
    flushQueuedCalls(&machine);
    postOpenProject(&machine);
    flushQueuedCalls(&machine);
    auto hooks = roomyArrayHooks();
    hooks.stateMachine = &machine;
    ArrayCreationToolPropertyModel model(hooks);
    ArrayCreationWidget::Parts parts;
    parts.model = &model;
    parts.lengths = std::make_shared<ArrayPageMillimetres>();
    parts.arrayPainter = machine.state(QStringLiteral("FixtureArrayPainter"));
    parts.rectangular = machine.state(QStringLiteral("RectangularFixtureArrayPainter"));
    parts.circular = machine.state(QStringLiteral("CircularFixtureArrayPainter"));
    // The model knows its states before the widget is built over it and before the first painter
    // event is posted.
    model.attachStates(parts.arrayPainter, parts.rectangular, parts.circular);
    auto *widget = new ArrayCreationWidget(parts);
    PropertiesContainerWidget container(widget, PropertiesContainerWidget::Scrolling);
    EXPECT_EQ(segmentToolTips(widget->shapeSelector()), (QStringList{"Rectangle", "Circle"}));
    ASSERT_EQ(widget->leadingActions.size(), 3);
    // Posted events are handled later and in order: the fixture painter first, then the array
    // painter. The wait shows that the array painter begins with the rectangle.
    machine.postEvent(new ActivateFixturePainterEvent);
    machine.postEvent(new ActivateFixtureArrayPainterEvent);
    ASSERT_TRUE(machineSettles([&] { return parts.rectangular->active(); }));

    widget->shapeSelector()->setCurrentIndex(1);
    // No event has run since the click on the selector, so the page must still be the old one.
    // Switching at once would show the circle's page while the rectangle's state is still active.
    EXPECT_EQ(widget->stack()->currentIndex(), 0) << "not before the circle's state is entered";
    EXPECT_TRUE(machineSettles([&] { return widget->stack()->currentIndex() == 1; }));
    EXPECT_EQ(model.value(A::ShapeProperty).toInt(), 1);
    // Page, model and selector have to agree in the end; the selector must not fall back to the
    // rectangle on the way.
    EXPECT_EQ(widget->shapeSelector()->currentIndex(), 1);
    savePagePicture(&container, QStringLiteral("array_widget_circle"));
}

// A real translation built by lrelease: row labels and segment tool tips of
// both pages follow it, the values and the model stay as they were.
TEST(ArrayPages, ALanguageChangeRelabelsBothPagesWithoutWriting)
{
    // Declared before the translator and so removed after it; the compiled file stays on disk as
    // long as the translator may need it.
    QTemporaryDir folder;
    const auto translator = orbisk_test::compiledTranslation(folder, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context><name>QWidget</name>
<message><source>Grid</source><translation>Grille</translation></message>
<message><source>Circle</source><translation>Cercle</translation></message>
<message><source>Radius</source><translation>Rayon</translation></message>
<message><source>Topology</source><translation>Topologie</translation></message>
</context>
<context><name>QObject</name>
<message><source>Horizontal snake</source><translation>Serpentin horizontal</translation></message>
<message><source>Top left corner</source><translation>Coin sup&#xe9;rieur gauche</translation></message>
<message><source>Anticlockwise</source><translation>Sens antihoraire</translation></message>
</context>
</TS>
)");
    ASSERT_NE(translator, nullptr);
    auto lengths = std::make_shared<ArrayPageMillimetres>();
    ArrayCreationToolPropertyModel model(roomyArrayHooks());
    ASSERT_TRUE(model.applyValues(Values{{A::FixtureDimensionsProperty, QSize(100, 20)},
                                         {A::SizeProperty, QSize(3, 1)},
                                         {A::LocalPositionProperty, QPointF(1000, 1000)}}));
    RectangularArrayCreationPropertyWidget grid(&model, lengths);
    CircularArrayCreationPropertyWidget circle(&model, lengths);
    grid.show();
    circle.show();
    // Taken before the switch, to be compared after it.
    const double x = grid.xBox()->value();
    const int columns = grid.columnsBox()->value();
    // The spies start after both pages are built, so writes from setting up are not counted.
    QSignalSpy written(&model, &ArrayCreationToolPropertyModel::valueChanged);
    QSignalSpy batches(&model, &ArrayCreationToolProperties::multipleValuesChanged);

    QCoreApplication::installTranslator(translator.get());
    // The language change reaches the windows as a posted event, so nothing is relabelled before
    // this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.label(0)->text(), QStringLiteral("Grille"));
    EXPECT_EQ(grid.label(13)->text(), QStringLiteral("Topologie"));
    EXPECT_EQ(grid.label(14)->text(), QStringLiteral("Start corner")) << "untranslated stays";
    // Tool tips are looked up in another context than the row labels, QObject instead of QWidget,
    // as in the translation above. value() gives an empty string for a missing segment, so a short
    // list fails the check without a crash.
    EXPECT_EQ(segmentToolTips(grid.directionSegments()).value(0), QStringLiteral("Serpentin horizontal"));
    EXPECT_EQ(segmentToolTips(grid.directionSegments()).value(1), QStringLiteral("Vertical snake"));
    EXPECT_EQ(segmentToolTips(grid.startCornerSegments()).value(0), QString::fromUtf8("Coin sup\u00e9rieur gauche"));
    EXPECT_EQ(circle.label(0)->text(), QStringLiteral("Cercle"));
    EXPECT_EQ(circle.label(5)->text(), QStringLiteral("Rayon"));
    EXPECT_EQ(segmentToolTips(circle.directionSegments()),
              (QStringList{QStringLiteral("Clockwise"), QStringLiteral("Sens antihoraire")}));
    EXPECT_DOUBLE_EQ(grid.xBox()->value(), x);
    EXPECT_EQ(grid.columnsBox()->value(), columns);
    // Relabelling that filled the boxes or segments anew could send their values out as if the
    // user had edited them; neither signal may come.
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(batches.count(), 0);

    QCoreApplication::removeTranslator(translator.get());
    QCoreApplication::processEvents();
    // The source texts return, so the pages translate from them each time and not from what they
    // showed last.
    EXPECT_EQ(grid.label(0)->text(), QStringLiteral("Grid"));
    EXPECT_EQ(segmentToolTips(circle.directionSegments()).value(1), QStringLiteral("Anticlockwise"));
}
