/*
 * Checks what the spin boxes show against what they hold and report, plus a tool button that
 * follows its action. A box may show nothing, a trimmed number, a wrapped angle or another unit
 * while keeping its value, so the tests read the line edit, the value and the signal counts
 * separately. For lengths, SpinTestStrategy supplies unit, decimals and suffix, and its signal
 * tells the box to show the same millimetres anew.
 */
#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/length_spin_box.h"
#include "tarnix_widgets/tarnix_double_spin_box.h"
#include "tarnix_widgets/tarnix_tool_button.h"

#include "tarnix_core/util/length_strategy.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// A strategy whose unit the test swaps through change(), while setUnit turns down each request, so
// the unit cannot move unless the test moves it.
class SpinTestStrategy : public Tarnix::LengthStrategy
{
public:
    struct Unit
    {
        int code;
        int decimals;
        const char *suffix;
    };
    explicit SpinTestStrategy(Unit unit) : m_unit(unit) {}
    int unit() const override { return m_unit.code; }
    bool setUnit(int) override { return false; }
    void change(Unit unit)
    {
        // Stored before the signal goes out, because a listener asks for the decimals and suffix
        // while handling it and would otherwise read the old unit.
        m_unit = unit;
        emit unitChanged();
    }
    int decimals() const override { return m_unit.decimals; }
    QString unitSuffix() const override { return QString::fromLatin1(m_unit.suffix); }

private:
    Unit m_unit;
};

// Code, decimals and suffix, in that order. The suffix brings its own leading space.
const SpinTestStrategy::Unit spinMillimetres{1, 0, " mm"};
const SpinTestStrategy::Unit spinCentimetres{2, 1, " cm"};
const SpinTestStrategy::Unit spinMetres{3, 3, " m"};
const SpinTestStrategy::Unit spinFeet{4, 2, " ft"};
const SpinTestStrategy::Unit spinInches{5, 0, " in"};

// The text a spin box shows, without its suffix.
QString spinShown(const QAbstractSpinBox &box)
{
    // Reads the line edit inside the box, so a suffix shown there is part of the result, as in "12
    // px".
    return box.findChild<QLineEdit *>()->text();
}

} // namespace

TEST(DeltaSpinBoxTest, MixedStateStepsRelatively)
{
    WidgetTestSupport::application();
    DeltaSpinBox box;
    box.setRange(0, 100);
    box.setSuffix(QStringLiteral(" px"));
    box.setValue(40);
    EXPECT_FALSE(box.keyboardTracking());
    // Has the same range but no suffix, and so gives the size expected of the mixed box, whose
    // suffix is taken away.
    DeltaSpinBox bare;
    bare.setRange(0, 100);
    QSignalSpy stepped(&box, &DeltaSpinBox::valueStepped);
    QSignalSpy changed(&box, QOverload<int>::of(&QSpinBox::valueChanged));
    box.setMixed(true);
    EXPECT_TRUE(spinShown(box).isEmpty());
    EXPECT_TRUE(box.suffix().isEmpty());
    EXPECT_EQ(changed.count(), 0);
    // Sized by its range as if not mixed, the suffix being gone.
    EXPECT_EQ(box.sizeHint(), bare.sizeHint());
    // In the mixed state a step is passed on as a relative amount, +1 here, and the held value
    // stays as it is; the listener has to apply it.
    const int held = box.value();
    QTest::keyClick(&box, Qt::Key_Up);
    ASSERT_EQ(stepped.count(), 1);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 1);
    EXPECT_EQ(box.value(), held);
    // A value set while mixed is held without ending the state, and appears with its suffix once
    // the state ends. After that a step changes the value itself, 12 to 13, and valueStepped stays
    // silent.
    box.setValue(12);
    box.setMixed(false);
    EXPECT_EQ(box.suffix(), QStringLiteral(" px"));
    EXPECT_EQ(spinShown(box), QStringLiteral("12 px"));
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 13);
    EXPECT_EQ(stepped.count(), 1);
}

TEST(RotationSpinBoxTest, ShowsAnglesInTheHalfTurn)
{
    WidgetTestSupport::application();
    RotationSpinBox box;
    EXPECT_EQ(box.minimum(), -360);
    EXPECT_EQ(box.maximum(), 360);
    EXPECT_TRUE(box.wrapping());
    EXPECT_EQ(box.suffix(), QString(QChar(0x00B0)));
    struct Case
    {
        int value;
        const char *shown;
    };
    // Shown angles run from above -180 up to and including 180: 200 becomes 200 - 360 = -160, -180
    // turns into 180, and both ends of the range show 0.
    for (const Case c : {Case{-180, "180"}, Case{200, "-160"}, Case{-179, "-179"}, Case{360, "0"}, Case{-360, "0"}}) {
        box.setValue(c.value);
        EXPECT_EQ(spinShown(box), QString::fromLatin1(c.shown) + QChar(0x00B0)) << c.value;
    }
    box.show();
    // Selecting the whole text lets the typed digits replace it, degree sign included.
    box.findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(&box, QStringLiteral("270"));
    QTest::keyClick(&box, Qt::Key_Enter);
    // For typed input the value itself is brought into the half turn, 270 - 360 = -90, not just
    // the text.
    EXPECT_EQ(box.value(), -90);
    // The widest text sizes the box even in the mixed state.
    RotationSpinBox bare;
    bare.setSuffix(QString());
    box.setMixed(true);
    EXPECT_EQ(box.sizeHint(), bare.sizeHint());
    box.setValue(0);
    box.setMixed(false);
    EXPECT_EQ(spinShown(box), QStringLiteral("0") + QChar(0x00B0));
}

TEST(TarnixDoubleSpinBoxTest, TrimsTrailingZerosButSizesForAllDecimals)
{
    WidgetTestSupport::application();
    TarnixDoubleSpinBox box;
    box.setRange(0, 9);
    box.setDecimals(2);
    EXPECT_FALSE(box.keyboardTracking());
    box.setValue(3);
    // Taken before trimming is switched on and compared again at the end, so the box keeps one
    // width whatever number it shows.
    const QSize untrimmed = box.sizeHint();
    box.setTrimTrailingZeros(true);
    struct Case
    {
        double value;
        const char *shown;
    };
    // For a whole number the point goes too, so 3.00 becomes 3, while the zero inside 0.05 stays.
    for (const Case c : {Case{2.5, "2.5"}, Case{3, "3"}, Case{2.25, "2.25"}, Case{0.05, "0.05"}}) {
        box.setValue(c.value);
        EXPECT_EQ(box.textFromValue(c.value), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(box.sizeHint(), untrimmed);
    EXPECT_TRUE(box.trimTrailingZeros());
    // A comma as separator is left alone.
    box.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(box.textFromValue(2.5), QStringLiteral("2,50"));
}

TEST(TarnixDoubleSpinBoxTest, ClearedStateAndStepping)
{
    WidgetTestSupport::application();
    TarnixDoubleSpinBox box;
    box.setRange(1, 10);
    box.setDecimals(1);
    box.setValue(1);
    box.show();
    QSignalSpy changed(&box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    box.clear();
    EXPECT_TRUE(box.isCleared());
    EXPECT_TRUE(spinShown(box).isEmpty());
    // The first step on a cleared box brings back the held number, here 1, and does not add to it.
    // It is reported once although the value is the same; the next step goes on to 2.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_FALSE(box.isCleared());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(box.value(), 1);
    EXPECT_EQ(spinShown(box), QStringLiteral("1.0"));
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(box.value(), 2);

    box.clear();
    box.setFocus();
    // Typing ends the cleared state at once, and the step then counts from the typed 4, giving 5.
    QTest::keyClicks(&box, QStringLiteral("4"));
    EXPECT_FALSE(box.isCleared());
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(box.value(), 5);
}

// The empty field still holds its last value: typing that very number over
// it is reported once, when editing ends, as any other number is; leaving
// the empty field untouched, or a step on it, reports nothing more.
TEST(TarnixDoubleSpinBoxTest, ANumberTypedOverTheEmptyFieldIsReportedEvenWhenHeld)
{
    WidgetTestSupport::application();
    TarnixDoubleSpinBox box;
    box.setRange(0, 10);
    // The first case types this same number, where a plain comparison of old and new value would
    // see no change to report.
    box.setValue(4);
    box.show();
    QSignalSpy changed(&box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    const struct
    {
        const char *typed;
        double reported;
    } cases[] = {{"4", 4}, {"6", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        changed.clear();
        box.clear();
        box.setFocus();
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(changed.count(), 0) << "nothing while typing";
        QTest::keyClick(&box, Qt::Key_Return);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_DOUBLE_EQ(changed.front().front().toDouble(), c.reported);
        // Editing that ends again without typing reports nothing new.
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(changed.count(), 1);
    }

    changed.clear();
    box.clear();
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(changed.count(), 0) << "an untouched empty field";
    // The step fills the empty field and reports; the Return after it must not report the same
    // number again.
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(changed.count(), 1) << "a step reports itself once";
}

TEST(LengthSpinBoxTest, ShowsTheStrategysUnit)
{
    WidgetTestSupport::application();
    struct Case
    {
        SpinTestStrategy::Unit unit;
        double millimetres;
        const char *shown;
        double kept;
    };
    // The number is rounded to the unit's decimals, and the value kept is that rounded number in
    // whole millimetres. In inches 1234 / 25.4 = 48.58 shows as 49, and 49 * 25.4 = 1244.6 is kept
    // as 1245. In feet 610 shows as 2.00, trimmed to 2, and 609.6 gives 610 again. The last unit
    // has a code not used above and ends up at 0.
    const Case cases[] = {
        {spinCentimetres, 1234, "123.4 cm", 1234},
        {spinInches, 1234, "49 in", 1245},
        {spinMillimetres, 250, "250 mm", 250},
        {spinMetres, 750, "0.75 m", 750},
        {spinFeet, 610, "2 ft", 610},
        {{9, 1, " ?"}, 500, "0 ?", 0},
    };
    for (const Case &c : cases) {
        auto strategy = std::make_shared<SpinTestStrategy>(c.unit);
        LengthSpinBox box(strategy);
        box.setRange(0, 10000);
        QSignalSpy changed(&box, &LengthSpinBox::valueChanged);
        box.setValue(c.millimetres);
        EXPECT_EQ(spinShown(*box.widget()), QString::fromLatin1(c.shown)) << c.shown;
        EXPECT_DOUBLE_EQ(box.value(), c.kept) << c.shown;
        // A value set by the program is not reported, even where rounding has altered it.
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST(LengthSpinBoxTest, UnitChangesAndEdits)
{
    WidgetTestSupport::application();
    auto strategy = std::make_shared<SpinTestStrategy>(spinMetres);
    LengthSpinBox box(strategy);
    // Limits and step follow the unit: the default maximum of 1000 mm is 1 m, and the step is one
    // in the last of three decimals.
    EXPECT_DOUBLE_EQ(box.widget()->maximum(), 1);
    EXPECT_DOUBLE_EQ(box.widget()->singleStep(), 0.001);
    EXPECT_EQ(box.focusProxy(), box.widget());
    box.setValue(914);
    QSignalSpy changed(&box, &LengthSpinBox::valueChanged);
    // 914 / 304.8 = 2.9987 is shown as 3, and 3 * 304.8 = 914.4 still rounds to 914, so changing
    // the unit neither moves the value nor reports a change.
    strategy->change(spinFeet);
    EXPECT_EQ(spinShown(*box.widget()), QStringLiteral("3 ft"));
    EXPECT_DOUBLE_EQ(box.value(), 914);
    EXPECT_DOUBLE_EQ(box.widget()->singleStep(), 0.01);
    EXPECT_EQ(changed.count(), 0);

    // What the user does is reported in millimetres.
    strategy->change(spinCentimetres);
    box.widget()->setValue(50.5);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 505);
    EXPECT_DOUBLE_EQ(box.value(), 505);

    // The range is given in millimetres and converted for the inner box: 1000 becomes 100 cm, then
    // 10 and 2000 become 1 and 200.
    box.setRange(0, 1000);
    EXPECT_DOUBLE_EQ(box.widget()->maximum(), 100);
    box.setRange(10, 2000);
    EXPECT_DOUBLE_EQ(box.widget()->minimum(), 1);
    EXPECT_DOUBLE_EQ(box.widget()->maximum(), 200);

    box.resize(150, 30);
    box.show();
    EXPECT_EQ(box.widget()->size(), QSize(150, 30));
    EXPECT_EQ(box.sizeHint(), box.widget()->sizeHint());
    EXPECT_EQ(box.sizePolicy(), box.widget()->sizePolicy());
}

TEST(TarnixToolButtonTest, FollowsItsDefaultActionsVisibility)
{
    WidgetTestSupport::application();
    QWidget window;
    QAction action(QStringLiteral("act"));
    // Hidden before the button gets it, so the button has to take over the state when the action
    // is set and not just react to later changes.
    action.setVisible(false);
    auto *button = new TarnixToolButton(&window);
    button->setDefaultAction(&action);
    // Showing a window also shows its children unless they were hidden explicitly, so the button
    // has to have been hidden by itself to stay out of sight here.
    window.show();
    EXPECT_FALSE(button->isVisible());
    action.setVisible(true);
    EXPECT_TRUE(button->isVisible());
    action.setVisible(false);
    EXPECT_FALSE(button->isVisible());
}
