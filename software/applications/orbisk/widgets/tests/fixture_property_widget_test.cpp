// The fixture page of the properties panel: its layout and texts, the
// editors' signals and what each sends, what the model's values and flags
// show, a real translation, and pictures of the page for a look.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/browser_test_project.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/fixture_property_widget.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/tests/translation_support.h"

#include "lumek_style/lumek_style.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/fixture.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using Archive::ObjectId;
using FPM = FixturePropertyModel;

QString pageShotPath(const char *name)
{
    const QString folder = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// The texts of the page's labels that are shown, top to bottom.
QStringList shownLabels(QWidget *page)
{
    std::multimap<int, QString> byRow;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisibleTo(page) && !label->text().isEmpty())
            byRow.emplace(label->mapTo(page, QPoint(0, 0)).y() * 1000 + label->mapTo(page, QPoint(0, 0)).x(),
                          label->text());
    }
    QStringList texts;
    for (const auto &entry : byRow)
        texts << entry.second;
    return texts;
}

// A model that answers what the test sets and records every edit.
class RecordingModel : public AbstractPropertyModel
{
public:
    QVariant value(int32_t id) const override { return values.value(id); }
    Flags flags(int32_t id) const override { return flagsOf.value(id, Flags(Enabled | Visible)); }
    std::vector<int32_t> properties() const override { return {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; }
    bool setValue(int32_t id, const QVariant &value) override
    {
        sets.append({id, value});
        return accept;
    }
    bool offsetValue(int32_t id, const QVariant &value) override
    {
        offsets.append({id, value});
        return accept;
    }

    QMap<int, QVariant> values;
    QMap<int, Flags> flagsOf;
    QList<QPair<int, QVariant>> sets, offsets;
    bool accept = true;
};

class FixturePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        QCoreApplication::processEvents();
        Archive::EditTransaction edit(db);
        fixtures = ShellTest::addBrowserFixtures(db);
        edit.commit();
        // The numbers the fixtures hold, as a loaded project has them.
        Archive::EditTransaction index(db);
        UsageTracker::registerUsageTypes(db);
        index.commit();
        QCoreApplication::processEvents();
        engine()->selectionManager()->clear(-1);
        page = std::make_unique<FixturePropertyWidget>(engine());
        page->resize(300, 640);
    }
    void TearDown() override
    {
        page.reset();
        if (app.project() && app.project()->dbId() >= 0) {
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }
    LumekAppEngine *engine() const { return app.engine(); }
    FPM *model() const { return engine()->fixturePropertyModel(); }
    void select(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(2000);
        for (ObjectId id : ids)
            bits.setBit(id, false);
        engine()->selectionManager()->selectFixtures(bits, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }
    QString nameOf(ObjectId id) const { return Archive::getObject<Fixture>(id, db)->name(); }
    int steps() const { return engine()->undoManager()->projectStack()->count(); }
    static void finish(QWidget *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    std::vector<ObjectId> fixtures;
    std::unique_ptr<FixturePropertyWidget> page;
};

TEST_F(FixturePage, LayoutTextsRangesAndTheActionsForThePanel)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("FixturePropertyWidget"));
    // Before the model has told the sections' flags, both are there.
    EXPECT_TRUE(page->placementSection()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->appearanceSection()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->disclosureButton()->isChecked()) << "the page starts disclosed";
    EXPECT_TRUE(page->disclosedArea()->isVisibleTo(page.get()));
    EXPECT_EQ(page->disclosureButton()->text(), QStringLiteral("Properties"));
    EXPECT_EQ(page->xBox()->minimum(), 0.0);
    EXPECT_EQ(page->xBox()->maximum(), 1000.0);
    EXPECT_EQ(page->yBox()->maximum(), 1000.0);

    const struct
    {
        QSpinBox *box;
        int minimum, maximum;
    } spins[] = {{page->orderBox(), 1, 2000}, {page->intensityBox(), 0, 100}};
    for (const auto &s : spins) {
        EXPECT_EQ(s.box->minimum(), s.minimum);
        EXPECT_EQ(s.box->maximum(), s.maximum);
    }
    EXPECT_EQ(page->intensityBox()->suffix(), QStringLiteral("%"));
    for (LengthSpinBox *box : {page->widthBox(), page->heightBox()}) {
        EXPECT_EQ(box->minimum(), 40.0);
        EXPECT_EQ(box->maximum(), 10240.0);
    }
    EXPECT_EQ(page->numberBox()->kind, 2);
    EXPECT_EQ(page->spaceCombo()->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    EXPECT_EQ(page->spaceCombo()->model(), model()->spaceFilterModel());

    const QStringList curves = {"Linear", "NonDim", "5% Preheat", "10% Preheat",
                                "Accelerate", "Brake", "Damped", "Square Law"};
    ASSERT_EQ(page->curveCombo()->count(), curves.size());
    for (int i = 0; i < curves.size(); ++i) {
        EXPECT_EQ(page->curveCombo()->itemText(i), curves[i]);
        EXPECT_EQ(page->curveCombo()->itemData(i, 256).userType(), QMetaType::type("DimmerCurveId"));
        EXPECT_EQ(page->curveCombo()->itemData(i, 256).toInt(), i);
    }
    ASSERT_EQ(page->shapeCombo()->count(), 2);
    EXPECT_EQ(page->shapeCombo()->itemText(0), QStringLiteral("Square"));
    EXPECT_EQ(page->shapeCombo()->itemText(1), QStringLiteral("Round"));
    EXPECT_EQ(page->shapeCombo()->itemData(1, 256).userType(), QMetaType::type("ElementShape"));

    const QStringList headings = {"Fixture", "Placement", "Appearance", "Dimming"};
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label == page->typeLabel())
            continue;
        if (headings.contains(label->text()))
            EXPECT_EQ(label->font().pointSizeF(), LumekStyle::bodyFont().pointSizeF());
        else
            EXPECT_EQ(int(label->alignment()), int(Qt::AlignRight | Qt::AlignVCenter)) << label->text().toStdString();
    }

    // Tabbing: the fixture editors, the button, then into the sections.
    QWidget *order[] = {page->nameEdit(),     page->numberBox(),    page->orderBox(),  page->disclosureButton(),
                        page->spaceCombo(),   page->xBox(),         page->yBox(),      page->widthBox(),
                        page->heightBox(),    page->angleBox(),     page->shapeCombo(), page->intensityBox(),
                        page->curveCombo()};
    // The focus chain from the name field, each editor once.
    std::vector<int> chain;
    QWidget *at = page->nameEdit();
    for (int guard = 0; guard < 200 && chain.size() < sizeof(order) / sizeof(order[0]); ++guard) {
        for (size_t j = 0; j < sizeof(order) / sizeof(order[0]); ++j) {
            const bool inside = at == order[j] || order[j]->isAncestorOf(at);
            if (inside && (at->focusPolicy() & Qt::TabFocus) && (chain.empty() || chain.back() != int(j)))
                chain.push_back(int(j));
        }
        at = at->nextInFocusChain();
    }
    EXPECT_EQ(chain, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    EXPECT_EQ(page->leadingActions, QList<QAction *>{model()->action(FPM::EditFixtureOrderAction)});
    EXPECT_EQ(page->trailingActions, QList<QAction *>{model()->action(FPM::DeleteAction)});
    EXPECT_TRUE(page->actions().contains(model()->action(FPM::EditFixtureOrderAction)));
    EXPECT_TRUE(page->actions().contains(model()->action(FPM::DeleteAction)));
}

// What a person sees: nothing selected, one fixture, two fixtures.
TEST_F(FixturePage, ThePageForNoneOneAndTwoFixtures)
{
    const QStringList all = {"Fixture", "Type", "Name", "Number", "Order number", "Placement", "Space", "X", "Y",
                             "Appearance", "Width", "Height", "Angle", "Shape", "Dimming", "Maximum intensity",
                             "Dimmer curve"};
    select({fixtures[1]});
    EXPECT_TRUE(page->grab().save(pageShotPath("orbisk_fixture_page_one.png")));
    QStringList one = shownLabels(page.get());
    one.removeAll(page->typeLabel()->text());
    QStringList expected = all;
    // The model shows the order number only where it can be edited.
    if (!model()->flags(FPM::OrderNumber).testFlag(AbstractPropertyModel::Visible))
        expected.removeAll(QStringLiteral("Order number"));
    EXPECT_EQ(one, expected);
    EXPECT_EQ(page->nameEdit()->text(), QStringLiteral("Spot"));
    EXPECT_TRUE(page->nameEdit()->placeholderText().isEmpty());
    EXPECT_EQ(page->numberBox()->value(), 1);
    EXPECT_EQ(page->numberBox()->ownNumber, 1);
    EXPECT_TRUE(page->numberBox()->isEnabled());
    select({fixtures[0], fixtures[2]});
    EXPECT_TRUE(page->grab().save(pageShotPath("orbisk_fixture_page_two.png")));
    EXPECT_TRUE(page->nameEdit()->text().isEmpty()) << "two names";
    EXPECT_FALSE(page->numberBox()->isEnabled());
    EXPECT_TRUE(page->numberBox()->cleanText().isEmpty())
        << "two numbers show none, not one neither holds: " << page->numberBox()->text().toStdString();
    EXPECT_EQ(page->numberBox()->ownNumber, -1);
    select({fixtures[2]});
    EXPECT_EQ(page->numberBox()->text(), QString::number(Archive::getObject<Fixture>(fixtures[2], db)->userObjectId().number()));
    EXPECT_TRUE(page->placementSection()->isVisibleTo(page.get()));

    select({});
    EXPECT_TRUE(page->grab().save(pageShotPath("orbisk_fixture_page_none.png")));
    EXPECT_FALSE(page->placementSection()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->appearanceSection()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->disclosureButton()->isVisibleTo(page.get()));
    const QStringList none = shownLabels(page.get());
    EXPECT_FALSE(none.contains(QStringLiteral("Placement")));
    EXPECT_FALSE(none.contains(QStringLiteral("Width")));
    EXPECT_TRUE(none.contains(QStringLiteral("Dimming")));
    EXPECT_TRUE(none.contains(QStringLiteral("Dimmer curve")));
}

// Edits through the real model and undo stack: one command each.
TEST_F(FixturePage, EditsReachTheProjectThroughTheModel)
{
    select({fixtures[1]});
    QLineEdit *name = page->nameEdit();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Follow spot"));
    EXPECT_EQ(nameOf(fixtures[1]), QStringLiteral("Spot")) << "nothing before editing ends";
    finish(name);
    EXPECT_EQ(nameOf(fixtures[1]), QStringLiteral("Follow spot"));
    EXPECT_EQ(steps(), 1);

    // A number another fixture holds is refused: the box shows the model's again.
    UserNumberSpinBox *number = page->numberBox();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("3"));
    finish(number);
    EXPECT_EQ(Archive::getObject<Fixture>(fixtures[1], db)->userObjectId().number(), 1u);
    EXPECT_EQ(number->value(), 1);
    EXPECT_EQ(steps(), 1);

    QSpinBox *intensity = page->intensityBox();
    intensity->selectAll();
    QTest::keyClicks(intensity, QStringLiteral("40"));
    finish(intensity);
    EXPECT_EQ(model()->value(FPM::MaximumIntensity).toUInt(), 40u);
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(intensity->value(), 40);
}

// Every editor sends on its own signal; refusals and the model's values and
// flags show as the page's table says.
TEST_F(FixturePage, EditorsSendOnTheirSignalsAndShowTheModel)
{
    RecordingModel fake;
    fake.values[FPM::Name] = QStringLiteral("Fixture 12");
    fake.flagsOf[FPM::Name] = AbstractPropertyModel::Flags(0x103);
    fake.values[FPM::Number] = 12u;
    fake.values[FPM::X] = 250.0;
    fake.values[FPM::Angle] = 30;
    page->setModel(&fake);
    EXPECT_TRUE(page->nameEdit()->text().isEmpty());
    EXPECT_EQ(page->nameEdit()->placeholderText(), QStringLiteral("Fixture 12"));
    EXPECT_EQ(page->intensityBox()->value(), 0) << "an invalid value: the minimum, no text";
    EXPECT_TRUE(page->intensityBox()->cleanText().isEmpty());
    EXPECT_EQ(page->curveCombo()->currentIndex(), -1) << "an invalid value: no current item";
    EXPECT_EQ(page->shapeCombo()->currentIndex(), -1);

    // Id 17 gives the X and Y boxes the layout's size.
    emit fake.valueChanged(17, QSize(4000, 3000));
    EXPECT_EQ(page->xBox()->maximum(), 4000.0);
    EXPECT_EQ(page->yBox()->maximum(), 3000.0);
    emit fake.flagsChanged(1, AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(page->placementSection()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->appearanceSection()->isVisibleTo(page.get()));
    emit fake.flagsChanged(1, AbstractPropertyModel::Flags(3));

    fake.sets.clear();
    page->nameEdit()->setFocus();
    QTest::keyClicks(page->nameEdit(), QStringLiteral("Wash"));
    EXPECT_TRUE(fake.sets.isEmpty());
    finish(page->nameEdit());
    ASSERT_EQ(fake.sets.size(), 1);
    EXPECT_EQ(fake.sets[0], qMakePair(int(FPM::Name), QVariant(QStringLiteral("Wash"))));

    const struct
    {
        const char *what;
        std::function<void()> act;
        int id;
        QVariant value;
    } rows[] = {
        {"order", [&] { page->orderBox()->selectAll(); QTest::keyClicks(page->orderBox(), "7"); finish(page->orderBox()); },
         FPM::OrderNumber, QVariant(7u)},
        {"intensity", [&] { page->intensityBox()->selectAll(); QTest::keyClicks(page->intensityBox(), "55"); finish(page->intensityBox()); },
         FPM::MaximumIntensity, QVariant(55u)},
        {"width", [&] { page->widthBox()->setFocus(); QTest::keyClick(page->widthBox()->widget(), Qt::Key_Up); },
         FPM::Width, QVariant()},
        {"shape", [&] { page->shapeCombo()->setCurrentIndex(0); QTest::keyClick(page->shapeCombo(), Qt::Key_Down); },
         FPM::Shape, QVariant::fromValue(ElementShape(1))},
        {"curve", [&] { page->curveCombo()->setCurrentIndex(2); QTest::keyClick(page->curveCombo(), Qt::Key_Down); },
         FPM::DimmerCurve, QVariant::fromValue(DimmerCurveId(3))},
        {"angle", [&] { QTest::keyClick(page->angleBox(), Qt::Key_Up); }, FPM::Angle, QVariant(31u)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        fake.sets.clear();
        row.act();
        ASSERT_FALSE(fake.sets.isEmpty());
        EXPECT_EQ(fake.sets.last().first, row.id);
        if (row.value.isValid()) {
            EXPECT_EQ(fake.sets.last().second, row.value);
            EXPECT_EQ(fake.sets.last().second.userType(), row.value.userType());
        }
    }

    // A mixed angle steps through offsetValue and stays empty.
    emit fake.valueChanged(FPM::Angle, QVariant());
    fake.sets.clear();
    QTest::keyClick(page->angleBox(), Qt::Key_Up);
    ASSERT_EQ(fake.offsets.size(), 1);
    EXPECT_EQ(fake.offsets[0].first, int(FPM::Angle));
    EXPECT_EQ(fake.offsets[0].second.toUInt(), 1u);
    EXPECT_TRUE(page->angleBox()->isMixed());

    // Refusals: the number shows the model's again, X re-reads the model.
    fake.accept = false;
    page->numberBox()->selectAll();
    QTest::keyClicks(page->numberBox(), "40");
    finish(page->numberBox());
    EXPECT_EQ(page->numberBox()->value(), 12);
    fake.values[FPM::X] = 100.0;
    QTest::keyClick(page->xBox()->widget(), Qt::Key_Up);
    EXPECT_EQ(fake.sets.last().first, int(FPM::X));
    EXPECT_EQ(page->xBox()->value(), 100.0) << "the model's value again";

    // Showing a value sends nothing back.
    fake.sets.clear();
    emit fake.valueChanged(FPM::OrderNumber, 9u);
    emit fake.valueChanged(FPM::DimmerCurve, QVariant::fromValue(DimmerCurveId(5)));
    emit fake.valueChanged(FPM::Width, 800.0);
    EXPECT_EQ(page->curveCombo()->currentIndex(), 5);
    EXPECT_EQ(page->orderBox()->value(), 9);
    EXPECT_TRUE(fake.sets.isEmpty());
    page->setModel(model());
}

// A real translation built by lrelease: labels and combo items follow it,
// the combo boxes keep their current item and send nothing.
TEST_F(FixturePage, ALanguageChangeTranslatesLabelsAndItemsSilently)
{
    QTemporaryDir folder;
    const auto translator = orbisk_test::compiledTranslation(folder, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context><name>QWidget</name>
<message><source>Name</source><translation>Nom</translation></message>
<message><source>Dimming</source><translation>Gradation</translation></message>
<message><source>Properties</source><translation>Propri&#xe9;t&#xe9;s</translation></message>
</context>
<context><name>Dimmer curve name</name>
<message><source>Linear</source><translation>Lin&#xe9;aire</translation></message>
<message><source>Brake</source><translation>Frein</translation></message>
</context>
<context><name>Element shape name</name>
<message><source>Round</source><translation>Rond</translation></message>
</context>
</TS>
)");
    ASSERT_NE(translator, nullptr);

    page->curveCombo()->setCurrentIndex(5);
    page->shapeCombo()->setCurrentIndex(1);
    QSignalSpy curveIndex(page->curveCombo(), QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy curveActivated(page->curveCombo(), QOverload<int>::of(&QComboBox::activated));
    QSignalSpy shapeIndex(page->shapeCombo(), QOverload<int>::of(&QComboBox::currentIndexChanged));
    QCoreApplication::installTranslator(translator.get());
    QCoreApplication::processEvents();
    const QStringList labels = shownLabels(page.get());
    EXPECT_TRUE(labels.contains(QStringLiteral("Nom")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Gradation")));
    EXPECT_EQ(page->disclosureButton()->text(), QString::fromUtf8("Propriétés"));
    EXPECT_EQ(page->curveCombo()->itemText(0), QString::fromUtf8("Linéaire"));
    EXPECT_EQ(page->curveCombo()->itemText(5), QStringLiteral("Frein"));
    EXPECT_EQ(page->curveCombo()->itemText(1), QStringLiteral("NonDim")) << "untranslated stays";
    EXPECT_EQ(page->shapeCombo()->itemText(1), QStringLiteral("Rond"));
    EXPECT_EQ(page->curveCombo()->currentIndex(), 5);
    EXPECT_EQ(page->shapeCombo()->currentIndex(), 1);
    EXPECT_EQ(curveIndex.count(), 0);
    EXPECT_EQ(curveActivated.count(), 0);
    EXPECT_EQ(shapeIndex.count(), 0);

    QCoreApplication::removeTranslator(translator.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(page->curveCombo()->itemText(0), QStringLiteral("Linear"));
    EXPECT_TRUE(shownLabels(page.get()).contains(QStringLiteral("Name")));
}

} // namespace
