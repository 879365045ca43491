// The controller page on the offscreen platform: its status lines over a
// scripted model (every state, wrong-typed values, a model destroyed while
// shown), its buttons and tool bar, and the real model following a
// controller that the network simulator finds; a picture of each state.

#include "orbisk/models/tests/node_network_simulator.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/property_models/tests/shell_project_fixture.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/properties/controller_property_widget.h"
#include "orbisk/widgets/tests/translation_support.h"

#include "orbisk/cloud/cloud_device_status.h"

#include "lumek_style/lumek_style.h"
#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"

#include "tarnix_core/util/running_version.h"

#include "found_node.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using CPM = ControllerPropertyModel;
using Flags = AbstractPropertyModel::Flags;
// The two differ in Visible alone. CtlHidden stays enabled, so a row or section that disappears
// does so because of visibility and not because it was disabled.
const Flags CtlShown = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
const Flags CtlHidden = Flags(AbstractPropertyModel::Enabled);

// Paints the widget into a PNG named after the state. The result of save() is not checked, so a
// picture that cannot be written does not fail a test.
void ctlKeepShot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    QDir().mkpath(folder);
    widget.grab().save(folder + QStringLiteral("/controller_page_") + name + QStringLiteral(".png"));
}

// Gives an invalid colour when the application runs with another style. The first test asserts
// that it is valid, as ctlWarns() would otherwise compare against nothing useful.
QColor ctlNegativeColour()
{
    const auto *style = qobject_cast<const LumekStyle *>(QApplication::style());
    return style ? style->palette().colour(LumekStyle::Negative) : QColor();
}

// The text colour in every group is the style's Negative.
bool ctlWarns(const QLabel *label)
{
    // Qt picks the palette group from the window's and the widget's state. All three must carry
    // the colour, or the warning would vanish when the window loses focus or the label is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (label->palette().color(group, QPalette::WindowText) != ctlNegativeColour())
            return false;
    return true;
}

// A model that answers what the test sets, with the thirteen actions.
class ScriptedControllerModel : public AbstractPropertyModel
{
public:
    // The position in the list is the action's id, so "Upload project..." is 2 and "Configure
    // inputs..." is 12. The model is the actions' parent, and they are deleted together with it.
    ScriptedControllerModel()
    {
        const char *texts[] = {"Change controller...", "Beacon", "Upload project...", "Reload firmware...",
                               "Configure controller...", "View log...", "View web interface",
                               "Configure remote site...", "Add to Remote Site...", "Log in...", "Log out",
                               "Authentication", "Configure inputs..."};
        for (int id = 0; id < 13; ++id)
            actions[id] = new QAction(QString::fromLatin1(texts[id]), this);
    }
    // An id that was never set gives an invalid QVariant, the same as a property without a value.
    QVariant value(int32_t id) const override { return values.value(id); }
    // Unset flags mean enabled and visible, so a test scripts only the exceptions.
    Flags flags(int32_t id) const override { return flagsOf.value(id, CtlShown); }
    QAction *action(int32_t id) const override { return id >= 0 && id < 13 ? actions[id] : nullptr; }
    std::vector<int32_t> properties() const override { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
    // Refuses every write and counts it; the tests use the count to show that the page only reads.
    bool setValue(int32_t, const QVariant &) override
    {
        ++writes;
        return false;
    }
    // The value is stored before the signal goes out, since a slot may call value() for this or
    // another property while it handles the announcement.
    void set(int id, const QVariant &value)
    {
        values[id] = value;
        emit valueChanged(id, value);
    }
    void setFlags(int id, Flags flags)
    {
        flagsOf[id] = flags;
        emit flagsChanged(id, flags);
    }

    // Open to the tests on purpose: writing here directly changes what value() answers without a
    // signal, which shows when the page reads a property.
    QMap<int, QVariant> values;
    QMap<int, Flags> flagsOf;
    QAction *actions[13] = {};
    int writes = 0;
};

// Wraps the exact type the page looks for. A plain number or string in the same property counts as
// a wrong type, as the cases with 9 and "lots" show.
QVariant ctlStatus(Cloud::DeviceStatus bits) { return QVariant::fromValue(bits); }
QVariant ctlVersion(const SoftwareVersion &v) { return QVariant::fromValue(v); }
QVariant ctlState(CPM::ProjectState s) { return QVariant::fromValue(s); }

} // namespace

// Every status line as the model's values make it, in the order a property
// model announces them; wrong types fall back as documented.
TEST(ControllerPage, StatusLinesFollowTheModelsValues)
{
    ASSERT_TRUE(ctlNegativeColour().isValid()) << "the application style is in place";
    const QString ctl = deviceModelName(7, 0, false);
    const SoftwareVersion own = applicationSoftwareVersion();
    // Takes over the application's own version and changes the release field alone, for a mismatch
    // in which the version numbers are equal.
    SoftwareVersion rc = own;
    rc.release = SoftwareVersion::RC | 1;
    const SoftwareVersion older(0, 9, 3);
    const Cloud::DeviceStatus withId = Cloud::HasCloudDeviceId | Cloud::CloudStateSet | Cloud::CloudConnected;

    // What the model answers and what the page must then show. loggedIn is no value of its own:
    // the loop turns it into the flags of property 6. The firmware section and its warning text
    // are separate columns because the text can be set while the section is hidden.
    struct Case
    {
        const char *name;
        QMap<int, QVariant> values;
        bool loggedIn;
        QString assignment;
        bool assignmentWarns;
        QString site;
        bool firmwareShown;
        QString firmwareWarning;
        QString project;
        bool uploadShown;
        bool projectWarns;
    };
    const QString serialName = deviceModelNameWithSerial(QStringLiteral("C0FFEE"), 7, 0);
    const QString none = QStringLiteral("No %1 is assigned to the project.").arg(ctl);
    const QString notOnSite = QStringLiteral("%1 is not connected to a Site.").arg(ctl);
    // Starts from a controller that is online, has matching firmware and runs this project, then
    // replaces single properties. An override with QVariant() does not remove the key but makes
    // its value invalid, which the page treats as absent.
    auto base = [&](QMap<int, QVariant> extra) {
        QMap<int, QVariant> v{{0, serialName}, {1, QStringLiteral("C0FFEE")}, {3, true}, {4, true},
                              {8, ctlVersion(own)}, {9, QStringLiteral("127.0.0.2")}, {10, ctlState(CPM::SameVersion)}};
        for (auto i = extra.cbegin(); i != extra.cend(); ++i)
            v[i.key()] = i.value();
        return v;
    };
    const QString online = QStringLiteral("%1 is online.").arg(serialName);
    const QString thisProject = QStringLiteral("%1 is running this project.").arg(ctl);
    const QString differs = QStringLiteral("%1 is running a different firmware version (%2)");
    // Three rows are easy to misread. In cloud_only_mismatch property 4 is false, so the warning
    // text is set but the section stays hidden. In version_wrong_type the string is read as a
    // default SoftwareVersion, which differs from the application's and so gives a visible
    // warning. In project_wrong_type the string counts as NoInformation: an empty line, no upload
    // button, and the warning colour.
    const std::vector<Case> cases = {
        {"unassigned", {{1, QString()}}, false, none, true, notOnSite, false, QString(), QString(), false, true},
        {"offline",
         base({{3, false}, {4, QVariant()}, {8, QVariant()}, {10, QVariant()}}),
         false, QStringLiteral("%1 is offline.").arg(serialName), true, notOnSite, false, QString(), QString(), false,
         true},
        {"online_matching", base({}), false, online, false, notOnSite, false, QString(), thisProject, false, false},
        {"firmware_mismatch", base({{8, ctlVersion(older)}}), false, online, false, notOnSite, true,
         differs.arg(ctl, older.toString(false)), thisProject, false, false},
        {"firmware_release_kind", base({{8, ctlVersion(rc)}}), false, online, false, notOnSite, true,
         differs.arg(ctl, rc.toString(false)), thisProject, false, false},
        {"cloud_only_mismatch", base({{4, false}, {8, ctlVersion(older)}}), false, online, false, notOnSite, false,
         differs.arg(ctl, older.toString(false)), thisProject, false, false},
        {"version_wrong_type", base({{8, QStringLiteral("1.2")}}), false, online, false, notOnSite, true,
         differs.arg(ctl, SoftwareVersion().toString(false)), thisProject, false, false},
        {"site_named", base({{5, ctlStatus(withId)}, {7, QStringLiteral("Harbour")}}), true, online, false,
         QStringLiteral("%1 is connected to Harbour.").arg(ctl), false, QString(), thisProject, false, false},
        {"site_other_logged_in", base({{5, ctlStatus(Cloud::CloudStateSet | Cloud::CloudConnected)}}), true, online,
         false, QStringLiteral("%1 is connected to a different Site.").arg(ctl), false, QString(), thisProject, false,
         false},
        {"site_other_logged_out", base({{5, ctlStatus(Cloud::CloudStateSet | Cloud::CloudConnected)}}), false, online,
         false, QStringLiteral("%1 is connected to a Remote Site.").arg(ctl), false, QString(), thisProject, false,
         false},
        {"site_connecting", base({{5, ctlStatus(Cloud::CloudStateSet)}}), false, online, false,
         QStringLiteral("%1 is connecting to a Remote Site...").arg(ctl), false, QString(), thisProject, false, false},
        {"cloud_wrong_type", base({{5, 9}}), true, online, false, notOnSite, false, QString(), thisProject, false,
         false},
        {"project_0", base({{10, ctlState(CPM::NoInformation)}}), false, online, false, notOnSite, false, QString(),
         QString(), false, true},
        {"project_1", base({{10, ctlState(CPM::NoProject)}}), false, online, false, notOnSite, false, QString(),
         QStringLiteral("There is no project on %1.").arg(ctl), true, true},
        {"project_2", base({{10, ctlState(CPM::DifferentProject)}, {11, QStringLiteral("Foyer")}}), false, online, false,
         notOnSite, false, QString(), QStringLiteral("%1 is running a different project (Foyer).").arg(ctl), true,
         true},
        {"project_3", base({{10, ctlState(CPM::OlderVersion)}}), false, online, false, notOnSite, false, QString(),
         QStringLiteral("%1 is running an older version of this project.").arg(ctl), true, true},
        {"project_4", base({{10, ctlState(CPM::NewerVersion)}}), false, online, false, notOnSite, false, QString(),
         QStringLiteral("%1 is running a newer version of this project.").arg(ctl), true, true},
        {"project_5", base({}), false, online, false, notOnSite, false, QString(), thisProject, false, false},
        {"project_wrong_type", base({{10, QStringLiteral("lots")}}), false, online, false, notOnSite, false, QString(),
         QString(), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedControllerModel model;
        // Filled in before the page exists, and no valueChanged follows. The page has to read the
        // whole state by itself when it is built.
        model.values = c.values;
        // Logged out means that property 6 has lost Enabled; it remains visible.
        model.flagsOf[6] = c.loggedIn ? CtlShown : Flags(AbstractPropertyModel::Visible);
        ControllerPropertyWidget page(&model);
        page.resize(300, 520);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(page.assignmentLabel()->text(), c.assignment);
        EXPECT_EQ(ctlWarns(page.assignmentLabel()), c.assignmentWarns);
        EXPECT_EQ(page.siteLabel()->text(), c.site);
        // isVisible() depends on the page being shown, hence the show() above. A section the page
        // has hidden stays hidden all the same.
        EXPECT_EQ(page.section(ControllerPropertyWidget::FirmwareSection)->isVisible(), c.firmwareShown);
        EXPECT_EQ(page.firmwareWarningLabel()->text(), c.firmwareWarning);
        // Checked in every case, also with an empty text or a hidden section: this label has the
        // warning colour permanently, while the other lines change theirs.
        EXPECT_TRUE(ctlWarns(page.firmwareWarningLabel()));
        EXPECT_EQ(page.projectLabel()->text(), c.project);
        // The upload is offered for project states 1 to 4. It is not offered for 0, where nothing
        // is known, nor for 5, where this project is already running.
        EXPECT_EQ(page.button(ControllerPropertyWidget::ProjectButton)->isVisible(), c.uploadShown);
        EXPECT_EQ(ctlWarns(page.projectLabel()), c.projectWarns);
        EXPECT_EQ(model.writes, 0) << "the page never writes";
        ctlKeepShot(page, QString::fromLatin1(c.name));
    }
}

// Values that arrive one by one, as a live model sends them; the upload
// button keeps to the project state even when its action changes.
TEST(ControllerPage, LaterAnnouncementsAndTheUploadActionsChanges)
{
    const QString ctl = deviceModelName(7, 0, false);
    ScriptedControllerModel model;
    ControllerPropertyWidget page(&model);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("No %1 is assigned to the project.").arg(ctl));
    model.values[0] = QStringLiteral("Rack (77)");
    // The name was stored without a signal. Announcing the serial alone must rebuild the line from
    // both, and since property 3 has no value yet the controller counts as offline.
    model.set(1, QStringLiteral("77"));
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("Rack (77) is offline."));
    model.set(3, true);
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("Rack (77) is online."));
    EXPECT_FALSE(ctlWarns(page.assignmentLabel()));
    // A value that goes away is treated like false: the line turns back into a warning.
    model.set(3, QVariant());
    EXPECT_TRUE(ctlWarns(page.assignmentLabel()));

    // The firmware line reads property 4 only when the version arrives.
    model.values[4] = true;
    model.set(8, ctlVersion(SoftwareVersion(9, 9, 9)));
    EXPECT_TRUE(page.section(ControllerPropertyWidget::FirmwareSection)->isVisible());
    EXPECT_EQ(page.detailValue(ControllerPropertyWidget::FirmwareDetail)->text(), SoftwareVersion(9, 9, 9).toString(false));
    // Losing the version hides the section and empties the details row. The text of the warning
    // label is not cleared, so code that reads it must look at the section's visibility as well.
    model.set(8, QVariant());
    EXPECT_FALSE(page.section(ControllerPropertyWidget::FirmwareSection)->isVisible());
    EXPECT_TRUE(page.detailValue(ControllerPropertyWidget::FirmwareDetail)->text().isEmpty());
    EXPECT_FALSE(page.firmwareWarningLabel()->text().isEmpty()) << "a gone version leaves the warning text";

    // Logging in or out changes the site line through property 6's flags.
    model.values[5] = ctlStatus(Cloud::CloudStateSet | Cloud::CloudConnected);
    // Property 5 was stored without a signal, so this change of flags has to make the page read
    // the cloud status again. The status itself is the same in both checks; only the login changes
    // the wording.
    model.setFlags(6, Flags(AbstractPropertyModel::Visible));
    EXPECT_EQ(page.siteLabel()->text(), QStringLiteral("%1 is connected to a Remote Site.").arg(ctl));
    model.setFlags(6, CtlShown);
    EXPECT_EQ(page.siteLabel()->text(), QStringLiteral("%1 is connected to a different Site.").arg(ctl));

    model.set(10, ctlState(CPM::SameVersion));
    QToolButton *upload = page.button(ControllerPropertyWidget::ProjectButton);
    EXPECT_FALSE(upload->isVisible());
    // Each call makes the action emit changed(), to which a QToolButton reacts by taking over its
    // default action's state. The button must stay hidden through that, because the project state
    // is SameVersion.
    model.actions[CPM::UploadProjectAction]->setEnabled(false);
    model.actions[CPM::UploadProjectAction]->setEnabled(true);
    EXPECT_FALSE(upload->isVisible()) << "the action's change does not bring the button back";
    model.set(10, ctlState(CPM::OlderVersion));
    EXPECT_TRUE(upload->isVisible());
    // The state still asks for an upload here. The button shows only when the project state and
    // the action's own visibility both allow it.
    model.actions[CPM::UploadProjectAction]->setVisible(false);
    EXPECT_FALSE(upload->isVisible()) << "nor does the state show a hidden action";
}

// Details rows and sections by flags; the buttons' actions, the tool bar's
// order, fonts and tab order.
TEST(ControllerPage, FlagsButtonsToolBarAndFocusOrder)
{
    ScriptedControllerModel model;
    model.values[8] = ctlVersion(applicationSoftwareVersion());
    model.values[4] = true;
    auto *page = new ControllerPropertyWidget(&model);
    // Declared after the model, so the container is destroyed first and the model outlives the
    // widgets that listen to it.
    PropertiesContainerWidget container(page, PropertiesContainerWidget::Scrolling);
    container.resize(300, 560);
    container.show();
    QApplication::processEvents();

    using W = ControllerPropertyWidget;
    // Pairs the property whose flags are changed with the details row that has to follow: 2, 8 and
    // 9 for capacity, firmware and IP address.
    const struct
    {
        int property;
        W::Detail row;
    } rows[] = {{2, W::CapacityDetail}, {8, W::FirmwareDetail}, {9, W::IpAddressDetail}};
    for (const auto &r : rows)
        EXPECT_TRUE(page->detailCaption(r.row)->isVisible());
    // Caption and value disappear together, one row after another. After the third the section
    // itself must go, and a single row that returns is enough to bring it back.
    for (const auto &r : rows) {
        model.setFlags(r.property, CtlHidden);
        EXPECT_FALSE(page->detailCaption(r.row)->isVisible());
        EXPECT_FALSE(page->detailValue(r.row)->isVisible());
    }
    EXPECT_FALSE(page->section(W::DetailsSection)->isVisible()) << "no row left";
    model.setFlags(9, CtlShown);
    EXPECT_TRUE(page->section(W::DetailsSection)->isVisible());
    // Sent as an unsigned number, not as text; the page does the formatting.
    model.set(2, 512u);
    EXPECT_EQ(page->detailValue(W::CapacityDetail)->text(), QStringLiteral("512"));
    EXPECT_EQ(page->detailCaption(W::IpAddressDetail)->text(), QStringLiteral("IP address"));

    // Property 5 governs the site section and property 10 the project section, each through its
    // Visible flag alone.
    model.setFlags(5, CtlHidden);
    EXPECT_FALSE(page->section(W::SiteSection)->isVisible());
    model.setFlags(10, CtlHidden);
    EXPECT_FALSE(page->section(W::ProjectSection)->isVisible());
    model.setFlags(5, CtlShown);
    model.setFlags(10, CtlShown);
    EXPECT_TRUE(page->section(W::SiteSection)->isVisible());
    EXPECT_TRUE(page->section(W::ProjectSection)->isVisible());

    // The numbers index the scripted model's actions, for example 8 for "Add to Remote Site..." on
    // the site button and 12 for "Configure inputs..." on the inputs button.
    const struct
    {
        W::Button button;
        int action;
    } buttons[] = {{W::AssignmentButton, 0}, {W::SiteButton, 8}, {W::FirmwareButton, 3}, {W::ProjectButton, 2},
                   {W::InputsButton, 12}};
    for (const auto &b : buttons) {
        EXPECT_EQ(page->button(b.button)->defaultAction(), model.actions[b.action]) << b.action;
        EXPECT_TRUE(page->button(b.button)->autoRaise());
    }
    EXPECT_EQ(page->button(W::FirmwareButton)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(page->button(W::ProjectButton)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    model.actions[8]->setVisible(false);
    EXPECT_FALSE(page->button(W::SiteButton)->isVisible()) << "a section button follows its action";

    QStringList bar;
    // A separator is an action without text. Writing it as "|" lets the one comparison check its
    // place along with the order of the others.
    for (QAction *action : container.toolBar()->actions())
        bar << (action->text().isEmpty() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(bar, (QStringList{"Beacon", "Upload project...", "Reload firmware...", "Configure controller...",
                                "View log...", "View web interface", "|", "Authentication", "Log in...",
                                "Configure remote site..."}));
    // The nine actions from the tool bar must also be in the page's own action list. Actions 0, 8,
    // 10 and 12 are not expected on the bar; 0, 8 and 12 have section buttons instead.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 9, 11})
        EXPECT_TRUE(page->actions().contains(model.actions[id])) << id;

    for (QLabel *label : {page->assignmentLabel(), page->siteLabel(), page->firmwareWarningLabel(), page->projectLabel()}) {
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 11.25);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(int(label->alignment()), int(Qt::AlignHCenter | Qt::AlignVCenter));
    }
    EXPECT_NE(page->firmwareExplanationLabel()->font().pointSizeF(), 11.25);
    EXPECT_EQ(page->firmwareExplanationLabel()->text(), QStringLiteral("Most functions require a matching firmware version."));

    QWidget *order[] = {page->button(W::AssignmentButton), page->button(W::SiteButton),
                        page->button(W::FirmwareButton), page->button(W::ProjectButton)};
    // nextInFocusChain() gives the direct neighbour, so the check also fails when another widget
    // slips in between two of these buttons.
    for (int i = 1; i < 4; ++i) {
        QWidget *next = order[i - 1]->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << i;
    }
}

// A model destroyed under the page: no crash, the assignment line keeps its
// text, the site line falls back; a language change runs over the gap.
TEST(ControllerPage, AModelDestroyedWhileShown)
{
    const QString ctl = deviceModelName(7, 0, false);
    auto model = std::make_unique<ScriptedControllerModel>();
    // The status holds HasCloudDeviceId and no connected bit. That is enough for the site line to
    // use the name in property 7.
    model->values = {{0, QStringLiteral("Rack (5)")}, {1, QStringLiteral("5")}, {3, true},
                     {5, ctlStatus(Cloud::HasCloudDeviceId)}, {7, QStringLiteral("Harbour")}, {10, ctlState(CPM::NoProject)}};
    ControllerPropertyWidget page(model.get());
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.siteLabel()->text(), QStringLiteral("%1 is connected to Harbour.").arg(ctl));
    // Deletes the thirteen actions too, since they are the model's children, so the page's buttons
    // lose their default actions at the same moment.
    model.reset();
    QTemporaryDir folder;
    // Translates the single word "Capacity", enough to see that the page has handled the language
    // change. The folder is declared first and so outlives the translation made in it.
    const auto translation = orbisk_test::compiledTranslation(folder, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="de"><context><name>QWidget</name>
<message><source>Capacity</source><translation>Kapazitat</translation></message>
</context></TS>)");
    ASSERT_TRUE(translation);
    // Installing a translator sends a language change to the widgets. The page sets its texts
    // again at that point and has to manage without a model.
    QCoreApplication::installTranslator(translation.get());
    QApplication::processEvents();
    EXPECT_EQ(page.detailCaption(ControllerPropertyWidget::CapacityDetail)->text(), QStringLiteral("Kapazitat"));
    // Taken out while the object still exists. It also causes a second language change, after
    // which the caption must be the English one again.
    QCoreApplication::removeTranslator(translation.get());
    QApplication::processEvents();
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("Rack (5) is online."));
    EXPECT_EQ(page.siteLabel()->text(), QStringLiteral("%1 is not connected to a Site.").arg(ctl));
    EXPECT_TRUE(page.projectLabel()->text().isEmpty());
    EXPECT_FALSE(page.button(ControllerPropertyWidget::ProjectButton)->isVisible());
    EXPECT_EQ(page.detailCaption(ControllerPropertyWidget::CapacityDetail)->text(), QStringLiteral("Capacity"));
}

namespace {

class ControllerPageOnTheNetwork : public ShellProject
{
protected:
    // Assigns a controller to the open project: the serial is stored with setNameFor() on the
    // Controller object with id 0, inside one commit. The call tells no model about it; a test
    // does that itself.
    void setSerial(const QString &serial)
    {
        commit([&] { Archive::editObject<Controller>(0, db)->setNameFor(0, serial); });
    }
};

} // namespace

// The real model over the real node controller, fed by the simulator: the
// page follows the controller from unassigned to found with a newer
// firmware; the panel builds the real page.
TEST_F(ControllerPageOnTheNetwork, FollowsTheAssignedControllerAsItIsFound)
{
    const QString ctl = deviceModelName(7, 0, false);
    // The model holds a pointer to net.controller and the page one to the model, so the three are
    // declared in this order and destroyed in the opposite one.
    NodeNetworkSimulator net;
    ControllerPropertyModel model(engine(), &net.controller, nullptr);
    model.onProjectOpened();
    ControllerPropertyWidget page(&model);
    page.resize(300, 520);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("No %1 is assigned to the project.").arg(ctl));
    EXPECT_FALSE(page.detailCaption(ControllerPropertyWidget::CapacityDetail)->isVisible());
    EXPECT_FALSE(page.section(ControllerPropertyWidget::FirmwareSection)->isVisible());
    ctlKeepShot(page, QStringLiteral("real_unassigned"));

    setSerial(QStringLiteral("C0FFEE"));
    // Makes the model read the serial committed just before. The page then shows the controller as
    // offline, because the project names it but the network has not reported it yet.
    model.refreshFromProject();
    const QString name = deviceModelNameWithSerial(QStringLiteral("C0FFEE"), 7, 0);
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("%1 is offline.").arg(name));
    EXPECT_TRUE(ctlWarns(page.assignmentLabel()));
    ctlKeepShot(page, QStringLiteral("real_offline"));

    // The report reaches the page within this call: the checks follow without processing events.
    // The address and the version 1.0.7 given here are what the details row and the warning must
    // repeat.
    net.foundDirect("WOB", "C0FFEE", "127.0.0.2", "1.0.7");
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("%1 is online.").arg(name));
    EXPECT_FALSE(ctlWarns(page.assignmentLabel()));
    EXPECT_TRUE(page.section(ControllerPropertyWidget::FirmwareSection)->isVisible());
    EXPECT_EQ(page.firmwareWarningLabel()->text(),
              QStringLiteral("%1 is running a different firmware version (%2)")
                  .arg(ctl, SoftwareVersion(1, 0, 7).toString(false)));
    EXPECT_EQ(page.detailValue(ControllerPropertyWidget::IpAddressDetail)->text(), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(page.section(ControllerPropertyWidget::DetailsSection)->isVisible());
    ctlKeepShot(page, QStringLiteral("real_online_mismatch"));

    auto *panel = qobject_cast<ControllerPropertyWidget *>(
        PropertiesWidget(engine()).editor(PropertiesWidget::ControllerProperties));
    EXPECT_NE(panel, nullptr) << "the panel's page is the real one";
}

// The controller that the page follows, found on the fake node's link: its
// report changes from another project to this one, it falls silent and ages
// out, and it is found again. The page says each in turn.
TEST_F(ControllerPageOnTheNetwork, FollowsTheControllerAsItChangesLeavesAndComesBack)
{
    NETTEST_IN_NAMESPACE();
    NetTest::FoundNode n;
    NetTest::ManualClock clock;
    // The controller takes its time from this clock, which moves only when the test changes it. A
    // node can therefore age out at a chosen step and without real waiting.
    n.controller.setClock(clock.function());
    QJsonObject spec = NetTest::nodeSpec();
    ASSERT_TRUE(n.start(spec));
    ControllerPropertyModel model(engine(), &n.controller, nullptr);
    model.reloadIcons();
    // The serial is in the project before onProjectOpened() runs, so the model picks it up there
    // and needs no refreshFromProject().
    setSerial(n.key.serial);
    model.onProjectOpened();
    ControllerPropertyWidget page(&model);
    page.resize(300, 520);
    page.show();
    const QString name = deviceModelNameWithSerial(n.key.serial, 7, 0);
    // The node is found over a link and not by a direct call, so the test has to wait until the
    // model reports it online.
    ASSERT_TRUE(NetTest::waitUntil([&] { return model.value(CPM::Online).toBool(); }));
    QApplication::processEvents();
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("%1 is online.").arg(name));
    EXPECT_EQ(page.detailValue(ControllerPropertyWidget::IpAddressDetail)->text(), NetTest::FakeNode::PEER_ADDRESS);
    // Kept to recognise the next report: the wait below ends once the line differs from this text.
    // It must not be empty, or the change would prove little.
    const QString another = page.projectLabel()->text();
    EXPECT_FALSE(another.isEmpty());
    ctlKeepShot(page, QStringLiteral("node_found"));

    // This project uploaded to it: its next report says so.
    QJsonObject config = spec["config"].toObject();
    // Gives the fake node the uuid of the open project's database, which is how its report comes
    // to count as this project.
    config["uuid"] = Archive::databaseUuid(db).toString();
    // toObject() returned a copy, so the edited config has to be put back or the node would still
    // get the old one.
    spec["config"] = config;
    n.fake.command(spec);
    // The first command gives the node its new description; this one has it sent for the serial
    // that the page follows. In the other order the old config would go out.
    n.fake.command({{"cmd", "push_config"}, {"serial", n.key.serial}});
    // Processes events in every round, so that the page can take in the report while the test
    // waits for its label.
    ASSERT_TRUE(NetTest::waitUntil([&] {
        QApplication::processEvents();
        return page.projectLabel()->text() != another;
    }));
    EXPECT_TRUE(page.projectLabel()->text().contains(QStringLiteral("this project")))
        << page.projectLabel()->text().toStdString();
    ctlKeepShot(page, QStringLiteral("node_changed"));

    spec["silent"] = true;
    n.fake.command(spec);
    // The node is silenced first, so that no fresh report should renew it, and then the clock
    // jumps. The single tick() that follows has to drop the node at once, as the ASSERT right
    // after it expects.
    clock.now += 10001;
    n.controller.tick();
    ASSERT_FALSE(n.controller.hasNode(n.key));
    QApplication::processEvents();
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("%1 is offline.").arg(name));
    EXPECT_TRUE(ctlWarns(page.assignmentLabel()));
    EXPECT_TRUE(page.projectLabel()->text().isEmpty()) << page.projectLabel()->text().toStdString();
    // Either way of hiding the address will do: the whole details section or just its row.
    EXPECT_FALSE(page.section(ControllerPropertyWidget::DetailsSection)->isVisible() &&
                 page.detailValue(ControllerPropertyWidget::IpAddressDetail)->isVisible())
        << "no address for a controller that is gone";
    ctlKeepShot(page, QStringLiteral("node_lost"));

    spec["silent"] = false;
    n.fake.command(spec);
    n.controller.tick();
    // Waits for the project line and not merely for the online state. That line was emptied when
    // the node was lost, so its return shows that a full report has arrived again. The limit is
    // given explicitly here, unlike in the waits above.
    ASSERT_TRUE(NetTest::waitUntil([&] {
        QApplication::processEvents();
        return page.projectLabel()->text().contains(QStringLiteral("this project"));
    }, 15000));
    EXPECT_EQ(page.assignmentLabel()->text(), QStringLiteral("%1 is online.").arg(name));
    EXPECT_FALSE(ctlWarns(page.assignmentLabel()));
    ctlKeepShot(page, QStringLiteral("node_back"));
}
