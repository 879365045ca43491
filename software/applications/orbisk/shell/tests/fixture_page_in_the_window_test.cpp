// The properties panel's fixture page in the main window, driven as a
// designer drives it: one fixture, several of one type and of different
// types, fixtures without a place on the plan and the members of an array;
// every field typed, stepped or picked, undone and redone, while the show
// plays, and read again after saving and opening the project.

#include "editing_while_simulated_fixture.h"

#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/fixture_property_widget.h"

#include "lx_gui/widgets/user_number_spin_box.h"
#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest/QTest>

namespace editing_while_simulated {

namespace {

using FPM = FixturePropertyModel;

class FixturePageInTheWindow : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        gui()->resize(1400, 900);
        gui()->show();
        // Focus moves, and so a field's editing ends, only in the active
        // window.
        QApplication::setActiveWindow(gui());
        ASSERT_TRUE(QTest::qWaitForWindowActive(gui()));
    }

    LumekGui *gui() const { return engine()->gui(); }
    FixturePropertyWidget *page() const
    {
        return qobject_cast<FixturePropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::FixtureProperties));
    }
    void select(std::initializer_list<Placed> fixtures)
    {
        bitvector ids(2000);
        for (const Placed &p : fixtures)
            ids.setBit(p.fixture, false);
        engine()->selectionManager()->selectFixtures(ids, 5);
        QCoreApplication::processEvents();
        ASSERT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("FixturePropertyWidget"));
    }
    FPM *model() const { return engine()->fixturePropertyModel(); }
    int steps() const { return engine()->undoManager()->projectStack()->index(); }

    // A click into the field and then elsewhere, without typing.
    void passThrough(QWidget *field) const
    {
        field->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
        gui()->propertiesWidget()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_FALSE(field->hasFocus());
    }
    // The field's text replaced by typing, then Return.
    static void type(QWidget *field, const QString &text)
    {
        auto *box = qobject_cast<QAbstractSpinBox *>(field);
        if (!box)
            box = field->findChild<QAbstractSpinBox *>();
        QWidget *target = box ? static_cast<QWidget *>(box) : field;
        target->setFocus(Qt::MouseFocusReason);
        if (box)
            box->selectAll();
        else if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        QTest::keyClicks(target, text);
        QTest::keyClick(target, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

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

} // namespace

} // namespace editing_while_simulated
