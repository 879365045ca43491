// The station and space pages on the offscreen platform over scripted
// models (values, flags, refusals, wrong types): the device lines, what each
// editor sends and when, the name field that sends only an edit, whole
// millimetres, the canvas ranges, the tool bar and tab order; the real space
// model renames through the page. Pictures of each page for a look.

#include "orbisk/property_models/space_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/property_models/tests/shell_project_fixture.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/properties/space_properties_widget.h"
#include "orbisk/widgets/properties/station_property_widget.h"
#include "orbisk/widgets/tests/translation_support.h"

#include "hardware/controller_network/node_info.h"
#include "lumek_style/lumek_style.h"
#include "lx_gui/operations/space_operations.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/space.h"

#include "tarnix_core/util/running_version.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Flags = AbstractPropertyModel::Flags;
// What the scripted model answers for a property whose flags a test has not set, so a test names
// just the exceptions.
const Flags PageShown = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
// The added bit marks a property whose value joins several objects; the tests put it on the name
// while the text lists more than one.
const Flags PageMixed = PageShown | Flags(AbstractPropertyModel::Flag(0x100));

void pageKeepShot(QWidget &widget, const QString &name)
{
    // mkpath() also succeeds when the folder is already there, so the tests can run in any order
    // or alone.
    const QString folder = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// True when the label's text has the style's negative colour in all three groups; checking one
// group would overlook a warning that loses its colour in an inactive or disabled window. Under
// another style the cast gives null and the colour stays invalid, so a label with a normal colour
// does not count as warning.
bool pageWarns(const QLabel *label)
{
    const auto *style = qobject_cast<const LumekStyle *>(QApplication::style());
    const QColor negative = style ? style->palette().colour(LumekStyle::Negative) : QColor();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (label->palette().color(group, QPalette::WindowText) != negative)
            return false;
    return true;
}

// Answers what the test sets; records every edit and refuses on request.
class ScriptedPageModel : public AbstractPropertyModel
{
public:
    // The action's id is its position in the list of texts, so the order of the texts matters to
    // the tests. The model is the parent of the actions and deletes them, and pages must not use
    // them after it is gone.
    ScriptedPageModel(int propertyCount, QStringList actionTexts) : m_count(propertyCount)
    {
        for (const QString &text : actionTexts)
            actions.push_back(new QAction(text, this));
    }
    QVariant value(int32_t id) const override { return values.value(id); }
    Flags flags(int32_t id) const override { return flagsOf.value(id, PageShown); }
    // An id outside the list gives null, which is what a model built without texts answers for any
    // action.
    QAction *action(int32_t id) const override { return id >= 0 && id < actions.size() ? actions[id] : nullptr; }
    std::vector<int32_t> properties() const override
    {
        std::vector<int32_t> ids;
        for (int id = 0; id < m_count; ++id)
            ids.push_back(id);
        return ids;
    }
    // The edit is recorded before the refusal is looked at, so a test can see a refused value in
    // sent while values keeps the old one. An accepted value is stored without emitting
    // valueChanged: the page gets no echo of its own edit.
    bool setValue(int32_t id, const QVariant &value) override
    {
        sent.append({id, value});
        if (refuse)
            return false;
        values[id] = value;
        return true;
    }
    // A change that comes from the model's side, so it is not recorded in sent. The value is
    // stored before the signal goes out, because a page that calls value() while handling the
    // signal must read the new one.
    void set(int id, const QVariant &value)
    {
        values[id] = value;
        emit valueChanged(id, value);
    }
    // Stores first and signals second, for the same reason as set(). Writing to flagsOf directly
    // changes the flags silently.
    void setFlags(int id, Flags flags)
    {
        flagsOf[id] = flags;
        emit flagsChanged(id, flags);
    }

    QMap<int, QVariant> values;
    QMap<int, Flags> flagsOf;
    QList<QAction *> actions;
    QList<QPair<int, QVariant>> sent;
    // While true, setValue() returns false and leaves values untouched, so the editors have an old
    // value to return to.
    bool refuse = false;

private:
    int m_count;
};

std::unique_ptr<ScriptedPageModel> pageStationModel()
{
    // The 13 properties have the ids 0 to 12. In the tests 0 is the name, 1 the number, 2 the
    // space, 3 and 4 the position, 5 the size that bounds it, 7 the serial number, 9 the device
    // key, 10 the online state, 11 the firmware version and 12 the address.
    return std::make_unique<ScriptedPageModel>(
        13, QStringList{"Edit interface...", "Change station...", "Reload firmware...", "Configure station...",
                        "Delete", "Preview interface"});
}

// Two spaces in the list, their values in role 257.
std::unique_ptr<QStandardItemModel> pageSpaceList()
{
    auto list = std::make_unique<QStandardItemModel>();
    for (const auto &space : {std::make_pair("Project Space", 0u), std::make_pair("Lobby", 4u)}) {
        auto *item = new QStandardItem(QString::fromLatin1(space.first));
        // Role 257 is Qt::UserRole + 1. The page looks up the model's value in this role: a space
        // property of 4 selects "Lobby", the second row, so the number is not a row index.
        item->setData(space.second, 257);
        list->appendRow(item);
    }
    return list;
}

// Leaves the editor as a user would. It needs the focus first, since the Tab key ends an edit by
// taking the focus away, and that is when a line edit emits editingFinished.
void pageLeave(QWidget *editor)
{
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
}

QVariant pageNodeKey(quint8 type, const char *serial) { return QVariant::fromValue(NodeKey{type, QString::fromLatin1(serial)}); }

} // namespace

// The device lines: unassigned, no device at all, offline, online with
// matching and with other firmware (a release byte alone differs),
// wrong-typed values.
TEST(StationPage, DeviceLinesFollowTheModel)
{
    const SoftwareVersion own = applicationSoftwareVersion();
    SoftwareVersion beta = own;
    // The copy differs from the running version in the release field alone, so a comparison that
    // looks just at the other numbers would wrongly take the two as equal.
    beta.release = SoftwareVersion::BETA | 2;
    const QString serialName = deviceModelNameWithSerial(QStringLiteral("88"), 112, 0);
    // One state of the model and what the page must show for it. Properties left out of values
    // read as an invalid QVariant, which is how the cases cover a model that knows nothing about
    // the device.
    struct Case
    {
        const char *name;
        QMap<int, QVariant> values;
        QString online;
        bool onlineWarns;
        bool deviceShown;
        bool firmwareBoxShown;
        QString warning;
        QString firmwareValue;
    };
    const QString differs = QStringLiteral("The %1 is running a different firmware version (%2)");
    // The text and its colour come from different properties: the key in 9 picks the device named,
    // the state in 10 decides on warning and section. In "key_wrong_type" the string is no
    // NodeKey, so no device is named, yet the section shows and nothing warns. In
    // "firmware_wrong_type" the string reads as a default SoftwareVersion, which differs from the
    // running one and brings up the warning.
    const std::vector<Case> cases = {
        {"unassigned", {{9, pageNodeKey(112, "")}}, QStringLiteral("No %1 is assigned to the station.").arg(deviceModelName(112, 0, false)),
         true, false, false, QString(), QString()},
        {"offline", {{7, "88"}, {9, pageNodeKey(112, "88")}, {10, false}}, QStringLiteral("%1 is offline.").arg(serialName),
         true, false, false, QString(), QString()},
        {"online", {{7, "88"}, {9, pageNodeKey(112, "88")}, {10, true}, {11, QVariant::fromValue(own)}, {12, "127.0.0.9"}},
         QStringLiteral("%1 is online.").arg(serialName), false, true, false, QString(), own.toString(false)},
        {"online_other_firmware",
         {{7, "88"}, {9, pageNodeKey(112, "88")}, {10, true}, {11, QVariant::fromValue(beta)}, {12, "127.0.0.9"}},
         QStringLiteral("%1 is online.").arg(serialName), false, true, true,
         differs.arg(deviceModelName(112, 0, false), beta.toString(false)), beta.toString(false)},
        {"firmware_wrong_type", {{7, "88"}, {9, pageNodeKey(112, "88")}, {10, true}, {11, QStringLiteral("new")}},
         QStringLiteral("%1 is online.").arg(serialName), false, true, true,
         differs.arg(deviceModelName(112, 0, false), SoftwareVersion().toString(false)), SoftwareVersion().toString(false)},
        {"no_device", {{9, pageNodeKey(255, "")}}, QStringLiteral("No device is assigned to the station."), true,
         false, false, QString(), QString()},
        {"key_wrong_type", {{9, QStringLiteral("88")}, {10, true}}, QStringLiteral("No device is assigned to the station."),
         false, true, false, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = pageStationModel();
        // A new model and page for each case, so no label keeps a text from the case before. The
        // values are in place before the page is built and no signal is sent, so the page has to
        // read them by itself.
        model->values = c.values;
        StationPropertyWidget page(model.get(), nullptr, nullptr);
        page.resize(300, 560);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(page.onlineLabel()->text(), c.online);
        EXPECT_EQ(pageWarns(page.onlineLabel()), c.onlineWarns);
        EXPECT_EQ(page.deviceSection()->isVisible(), c.deviceShown);
        EXPECT_EQ(page.firmwareBox()->isVisibleTo(&page), c.firmwareBoxShown);
        EXPECT_EQ(page.firmwareWarningLabel()->text(), c.warning);
        // Checked in every case, even with an empty text: the label keeps the warning colour
        // throughout, and the visibility of its box is what switches.
        EXPECT_TRUE(pageWarns(page.firmwareWarningLabel()));
        EXPECT_EQ(page.firmwareValueLabel()->text(), c.firmwareValue);
        pageKeepShot(page, QStringLiteral("station_page_") + QLatin1String(c.name));
    }
}

// What each editor sends, the refusals that show the model's value again,
// the name that is sent only when edited, and the flags.
TEST(StationPage, EditorsSendWholeMillimetresAndOnlyEditedNames)
{
    auto model = pageStationModel();
    auto spaces = pageSpaceList();
    // Property 5 is not edited on the page. It bounds the position: 5000 by 4000 makes 5000 the
    // maximum for X and 4000 the maximum for Y.
    model->values = {{0, "Lobby panel"}, {1, 3u}, {2, 4u}, {3, 100.0}, {4, 200.0}, {5, QSize(5000, 4000)}};
    StationPropertyWidget page(model.get(), spaces.get(), nullptr);
    page.resize(300, 560);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.spaceCombo()->currentText(), QStringLiteral("Lobby"));
    EXPECT_EQ(page.xBox()->maximum(), 5000.0);
    EXPECT_EQ(page.yBox()->maximum(), 4000.0);
    EXPECT_TRUE(model->sent.isEmpty()) << "showing writes nothing back";

    // Tabbing through the fields sends no name.
    pageLeave(page.nameEdit());
    // Looks for entries with id 0, the name, because the focus moves on to another editor and this
    // check is not about what that one sends.
    EXPECT_TRUE(std::none_of(model->sent.cbegin(), model->sent.cend(), [](const auto &s) { return s.first == 0; }));
    // Several names: the field is empty, the names its placeholder; leaving
    // it must not rename them all to "".
    model->flagsOf[0] = PageMixed;
    // The mixed flag was written without a signal just before, so this value change is what brings
    // the page to look at it. In the opposite order the page would take the joined names for one
    // name and put them in the field as text.
    model->set(0, "Lobby panel, Bar panel");
    EXPECT_TRUE(page.nameEdit()->text().isEmpty());
    EXPECT_EQ(page.nameEdit()->placeholderText(), QStringLiteral("Lobby panel, Bar panel"));
    pageLeave(page.nameEdit());
    // Return finishes the edit too, without the focus leaving, so it has to respect the same rule
    // as Tab.
    QTest::keyClick(page.nameEdit(), Qt::Key_Return);
    EXPECT_TRUE(std::none_of(model->sent.cbegin(), model->sent.cend(), [](const auto &s) { return s.first == 0; }));
    page.nameEdit()->setFocus();
    // Now something has been typed, so the field does send, and the one name goes out for the
    // mixed property.
    QTest::keyClicks(page.nameEdit(), QStringLiteral("Panel"));
    QTest::keyClick(page.nameEdit(), Qt::Key_Return);
    ASSERT_FALSE(model->sent.isEmpty());
    EXPECT_EQ(model->sent.last(), qMakePair(0, QVariant(QStringLiteral("Panel"))));

    // Positions as whole millimetres; a refusal shows the model's value.
    model->sent.clear();
    // The position box wraps a spin box, and setting the inner one stands for an edit by the user.
    auto *inner = page.xBox()->findChild<QDoubleSpinBox *>();
    ASSERT_NE(inner, nullptr);
    inner->setValue(12.6);
    ASSERT_EQ(model->sent.size(), 1);
    EXPECT_EQ(model->sent[0].first, 3);
    // The type is checked apart from the number because toUInt() would also turn a double of 13.0
    // into 13. The value itself shows that 12.6 is rounded to 13 and not cut to 12.
    EXPECT_EQ(model->sent[0].second.userType(), int(QMetaType::UInt));
    EXPECT_EQ(model->sent[0].second.toUInt(), 13u);
    model->refuse = true;
    model->values[4] = 200.0;
    // The model records 321 but keeps 200, and the page has to read the value back after
    // setValue() returned false; otherwise the box would show a position that the model does not
    // have.
    page.yBox()->findChild<QDoubleSpinBox *>()->setValue(321);
    EXPECT_EQ(model->sent.last().first, 4);
    EXPECT_EQ(page.yBox()->value(), 200.0) << "the model's value again";

    // A refused number puts the old number back.
    page.numberBox()->setFocus();
    // Selecting the old text first makes the typed 9 replace the 3; without it the digits would be
    // combined into another number.
    page.numberBox()->selectAll();
    QTest::keyClicks(page.numberBox(), QStringLiteral("9"));
    QTest::keyClick(page.numberBox(), Qt::Key_Return);
    EXPECT_EQ(model->sent.last(), qMakePair(1, QVariant(9u)));
    EXPECT_EQ(page.numberBox()->value(), 3);
    model->refuse = false;

    // The space sends the list's value, even the one already chosen.
    model->sent.clear();
    // A combo box emits activated for a user's choice even when the index stays the same, unlike
    // currentIndexChanged. The signal is emitted by hand with row 1, and what arrives is that
    // row's value 4, not the row.
    emit page.spaceCombo()->activated(1);
    ASSERT_EQ(model->sent.size(), 1);
    EXPECT_EQ(model->sent[0], qMakePair(2, QVariant(4u)));

    // Flags: disabled editors, the space row hidden, the online section.
    model->setFlags(0, Flags(AbstractPropertyModel::Visible));
    model->setFlags(1, Flags(AbstractPropertyModel::Visible));
    model->setFlags(3, Flags(AbstractPropertyModel::Visible));
    model->setFlags(2, Flags(AbstractPropertyModel::Enabled));
    model->setFlags(6, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(page.nameEdit()->isEnabled());
    EXPECT_FALSE(page.numberBox()->isEnabled());
    EXPECT_FALSE(page.xBox()->isEnabled());
    EXPECT_TRUE(page.yBox()->isEnabled());
    EXPECT_FALSE(page.spaceCombo()->isVisible());
    EXPECT_FALSE(page.spaceCaption()->isVisible());
    EXPECT_FALSE(page.onlineSection()->isVisible());
    QApplication::processEvents();
    pageKeepShot(page, QStringLiteral("station_page_mixed_and_disabled"));
}

// The panel's tool bar, the two section buttons, the labels and tab order.
TEST(StationPage, ActionsTextsAndFocusOrder)
{
    auto model = pageStationModel();
    auto *page = new StationPropertyWidget(model.get(), nullptr, nullptr);
    PropertiesContainerWidget container(page, PropertiesContainerWidget::Scrolling);
    container.show();
    QApplication::processEvents();
    // A separator has an empty text and is written as "|", so one comparison covers the actions,
    // their order and the place of the separator.
    QStringList bar;
    for (QAction *action : container.toolBar()->actions())
        bar << (action->text().isEmpty() ? QStringLiteral("|") : action->text());
    // The bar has its own order: actions 0, 5, 2, 3, then the separator and 4. Action 1, "Change
    // station...", is not on the bar and is reached through the station button, while 2 is on both
    // the bar and the firmware button.
    EXPECT_EQ(bar, (QStringList{"Edit interface...", "Preview interface", "Reload firmware...", "Configure station...",
                                "|", "Delete"}));
    EXPECT_EQ(page->stationButton()->defaultAction(), model->actions[1]);
    EXPECT_EQ(page->firmwareButton()->defaultAction(), model->actions[2]);
    EXPECT_EQ(page->firmwareButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(page->disclosureButton()->isChecked()) << "the placement starts open";
    EXPECT_EQ(page->numberBox()->kind, 50);
    const QStringList captions = orbisk_test::labelTexts(page);
    for (const char *text : {"Firmware", "IP address", "Name", "Number", "Space", "X", "Y", "Placement"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(text))) << text;
    EXPECT_EQ(page->disclosureButton()->text(), QStringLiteral("Properties"));
    EXPECT_DOUBLE_EQ(page->onlineLabel()->font().pointSizeF(), 11.25);
    QWidget *order[] = {page->stationButton(), page->nameEdit(), page->numberBox(), page->disclosureButton(),
                        page->spaceCombo(), page->xBox(), page->yBox()};
    std::vector<int> chain;
    QWidget *at = order[0];
    // The focus chain is a ring, so the walk needs an end: it stops after seven entries or 200
    // steps. If an editor is out of place, the recorded list differs from 0 to 6 and the
    // comparison fails.
    for (int guard = 0; guard < 200 && chain.size() < 7; ++guard) {
        // In a composite editor the focus belongs to an inner widget, so a descendant counts for
        // its editor. Several stops inside the same editor are recorded once, since an index equal
        // to the last one is not added again.
        for (int j = 0; j < 7; ++j)
            if ((at == order[j] || order[j]->isAncestorOf(at)) && (at->focusPolicy() & Qt::TabFocus) &&
                (chain.empty() || chain.back() != j))
                chain.push_back(j);
        at = at->nextInFocusChain();
    }
    EXPECT_EQ(chain, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

namespace {

std::unique_ptr<ScriptedPageModel> pageSpaceModel()
{
    // Properties 0 to 5 are name, number, colour, type, X and Y. The texts fix the action ids, and
    // the last one, id 4, is there to show that the page leaves it out.
    return std::make_unique<ScriptedPageModel>(
        6, QStringList{"Enable space edits", "Delete", "Edit fixture order...", "Edit pixel grid...", "Tag Scenes..."});
}

std::unique_ptr<QStandardItemModel> pageColourList()
{
    auto list = std::make_unique<QStandardItemModel>();
    for (const auto &colour : {std::make_pair("Red", QColor(255, 0, 0)), std::make_pair("Green", QColor(0, 255, 0))}) {
        auto *item = new QStandardItem(QString::fromLatin1(colour.first));
        // The colour is stored in the same role as the spaces' values, so the page finds the row
        // by comparing colours and sends the colour itself when a row is chosen.
        item->setData(colour.second, 257);
        list->appendRow(item);
    }
    return list;
}

} // namespace

// The space page: its values shown, its edits sent, the canvas bounding the
// position, the type items in their language, the tool bar.
TEST(SpacePage, ValuesEditsCanvasAndLanguage)
{
    auto model = pageSpaceModel();
    auto colours = pageColourList();
    // The canvas is a second model, separate from the one being edited. The page reads its
    // property 3 for the bounds of the position, so a change of size arrives through this model's
    // signals.
    ScriptedPageModel canvas(4, {});
    canvas.values[3] = QSize(6000, 3000);
    // Green is matched to the second colour row and SpaceType(2) to the third type item. X is
    // 5500, inside the canvas width of 6000 but outside the smaller width used further down.
    model->values = {{0, "Foyer"}, {1, 2u}, {2, QColor(0, 255, 0)}, {3, QVariant::fromValue(SpaceType(2))},
                     {4, 5500.0}, {5, 1200.0}};
    auto *page = new SpacePropertiesWidget(model.get(), colours.get(), &canvas, nullptr);
    PropertiesContainerWidget container(page, PropertiesContainerWidget::Scrolling);
    container.resize(300, 520);
    container.show();
    QApplication::processEvents();
    EXPECT_EQ(page->nameEdit()->text(), QStringLiteral("Foyer"));
    EXPECT_EQ(page->colourCombo()->currentText(), QStringLiteral("Green"));
    ASSERT_EQ(page->typeCombo()->count(), 3);
    EXPECT_EQ(page->typeCombo()->itemText(0), QStringLiteral("Dependent"));
    EXPECT_EQ(page->typeCombo()->itemText(1), QStringLiteral("Independent"));
    EXPECT_EQ(page->typeCombo()->itemText(2), QStringLiteral("Independent Except Off"));
    // The item carries a SpaceType and not an int, so the model receives the type it holds and can
    // compare and store it directly.
    EXPECT_EQ(page->typeCombo()->itemData(1).userType(), qMetaTypeId<SpaceType>());
    EXPECT_EQ(page->typeCombo()->currentIndex(), 2);
    EXPECT_EQ(page->xBox()->maximum(), 6000.0);
    EXPECT_EQ(page->xBox()->value(), 5500.0);
    EXPECT_EQ(page->numberBox()->kind, 45);
    EXPECT_TRUE(model->sent.isEmpty());
    pageKeepShot(container, QStringLiteral("space_page"));

    QStringList bar;
    for (QAction *action : container.toolBar()->actions())
        bar << (action->text().isEmpty() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(bar, (QStringList{"Enable space edits", "Edit fixture order...", "Edit pixel grid...", "|", "Delete"}));
    EXPECT_FALSE(page->actions().contains(model->actions[4])) << "tag scenes is not placed";

    // A smaller canvas: the range shrinks and the model's value shows again.
    canvas.values[3] = QSize(4000, 1000);
    // X is changed in the model without a signal, and just the canvas reports a change. The box
    // can show 4000 only if the page sets the new range and then shows the position again.
    model->values[4] = 4000.0;
    emit canvas.valueChanged(3, canvas.values[3]);
    EXPECT_EQ(page->xBox()->maximum(), 4000.0);
    EXPECT_EQ(page->xBox()->value(), 4000.0);
    EXPECT_EQ(page->yBox()->maximum(), 1000.0);
    EXPECT_TRUE(model->sent.isEmpty()) << "a range change sends nothing";

    // Edits: the current type again, a colour, a position, a refused number.
    emit page->typeCombo()->activated(2);
    EXPECT_EQ(model->sent.last().first, 3);
    EXPECT_EQ(model->sent.last().second.value<SpaceType>(), SpaceType(2));
    emit page->colourCombo()->activated(0);
    EXPECT_EQ(model->sent.last(), qMakePair(2, QVariant(QColor(255, 0, 0))));
    // 700.4 is rounded down to 700, the counterpart to 12.6 becoming 13 on the station page. The
    // value lies within the new maximum of 1000.
    page->yBox()->findChild<QDoubleSpinBox *>()->setValue(700.4);
    EXPECT_EQ(model->sent.last(), qMakePair(5, QVariant(700u)));
    model->refuse = true;
    page->numberBox()->setFocus();
    page->numberBox()->selectAll();
    QTest::keyClicks(page->numberBox(), QStringLiteral("8"));
    QTest::keyClick(page->numberBox(), Qt::Key_Return);
    // The model has recorded the 8 but still holds 2, which is the number the box returns to.
    EXPECT_EQ(model->sent.last(), qMakePair(1, QVariant(8u)));
    EXPECT_EQ(page->numberBox()->value(), 2);
    model->refuse = false;

    // PageMixed names: leaving the field sends nothing.
    model->sent.clear();
    model->flagsOf[0] = PageMixed;
    model->set(0, "Foyer, Bar");
    pageLeave(page->nameEdit());
    EXPECT_TRUE(std::none_of(model->sent.cbegin(), model->sent.cend(), [](const auto &s) { return s.first == 0; }));
    model->sent.clear();

    // Flags: the type selector stays enabled whatever its flags.
    for (int id : {0, 1, 2, 3, 4, 5})
        model->setFlags(id, Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(page->nameEdit()->isEnabled());
    EXPECT_FALSE(page->colourCombo()->isEnabled());
    EXPECT_FALSE(page->xBox()->isEnabled());
    // The same flags that disable the editors above were set for the type, so this fails if the
    // selector is ever tied to its flags like the others.
    EXPECT_TRUE(page->typeCombo()->isEnabled());
    // Disabling the focused number box ends its edit, which sends.
    model->sent.clear();

    // A language change relabels the type items and keeps the selection.
    QTemporaryDir folder;
    // One message belongs to the type names and one to the page's own texts, so the test sees both
    // the combo items and the labels being translated.
    const auto translation = orbisk_test::compiledTranslation(folder, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="de">
<context><name>SpaceType name</name><message><source>Independent</source><translation>Unabhangig</translation></message></context>
<context><name>SpacePropertiesWidget</name><message><source>Dependency</source><translation>Abhangigkeit</translation></message></context>
</TS>)");
    ASSERT_TRUE(translation);
    int changes = 0;
    // Counts index changes from here on. Emptying and refilling the combo with its signals active
    // would pass through index -1 and show up here, and handlers could take it for a choice by the
    // user.
    QObject::connect(page->typeCombo(), QOverload<int>::of(&QComboBox::currentIndexChanged), [&] { ++changes; });
    QCoreApplication::installTranslator(translation.get());
    // The language change reaches the widgets as an event, so the event loop has to run before the
    // new texts are read.
    QApplication::processEvents();
    EXPECT_EQ(page->typeCombo()->itemText(1), QStringLiteral("Unabhangig"));
    EXPECT_EQ(page->typeCombo()->currentIndex(), 2);
    EXPECT_TRUE(orbisk_test::labelTexts(page).contains(QStringLiteral("Abhangigkeit")));
    // The translator applies to the whole application, so it is taken out again; later tests
    // compare with the source texts.
    QCoreApplication::removeTranslator(translation.get());
    QApplication::processEvents();
    // Checked after the removal, so it covers two language changes, to the translation and back.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(model->sent.isEmpty()) << "a language change sends nothing";
}

namespace {

// Gives the tests on a real project a suite name of their own; the project, the commits and the
// undo stack come from the fixture.
class SpacePageOnAProject : public ShellProject
{
};

} // namespace

// The real space model: a rename through the page is one undo step, and
// tabbing out of the unchanged field adds none.
TEST_F(SpacePageOnAProject, RenamesThroughTheRealModel)
{
    Archive::ObjectId space = Archive::INVALID_OBJECT;
    commit([&] {
        space = VastelOperations::createSpace(QPointF(100, 100), QPolygonF(QRectF(0, 0, 600, 600)), 0);
        Archive::editObject<Space>(space, db)->setName(QStringLiteral("Atrium"));
    });
    QCoreApplication::processEvents();
    SpacePropertiesWidget page(engine());
    page.resize(300, 520);
    page.show();
    // The space is selected after the page was built, so the page has to follow the selection and
    // not just read it once at the start.
    engine()->selectionManager()->selectSpace(space, SelectionManager::Replace);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.nameEdit()->text(), QStringLiteral("Atrium"));
    // Taken after the space was created and selected, so the steps needed for the setup do not
    // count in the comparisons below.
    const int before = stack()->count();
    pageLeave(page.nameEdit());
    EXPECT_EQ(stack()->count(), before);
    page.nameEdit()->setFocus();
    // With the old name selected, typing replaces it; otherwise the letters would be added to
    // "Atrium".
    page.nameEdit()->selectAll();
    QTest::keyClicks(page.nameEdit(), QStringLiteral("Hall"));
    QTest::keyClick(page.nameEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Archive::getObject<Space>(space, db)->name(), QStringLiteral("Hall"));
    // Four typed letters and a Return make one undo step, so the name is written when the edit
    // ends and not letter by letter.
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(page.nameEdit()->text(), QStringLiteral("Hall"));
    pageKeepShot(page, QStringLiteral("space_page_real"));
    engine()->selectionManager()->clear(-1);
}
