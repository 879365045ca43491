// The project-settings wizards as the program opens them: the Ethernet API
// and input wizards commit one undo step with only the values shown, the
// features wizard one step per switch, the remote-site wizard none when
// nothing changed. Undo restores the stored records.

#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/cloud/cloud_connection_helper_module.h"
#include "orbisk/helpers/cloud/configure_cloud_helper.h"
#include "orbisk/helpers/cloud/cloud_connection_pages.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/helpers/project_settings/configure_controller_gpio_helper.h"
#include "orbisk/helpers/project_settings/configure_simple_ethernet_api_helper.h"
#include "orbisk/helpers/project_settings/gui_feature_helper.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_objects/controller.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/simple_ethernet_api_settings.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/input/ip_address_edit.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Returns a copy, so a later edit or undo doesn't change what a test holds. When the record is
// absent the caller gets default values, so a test about absence has to ask the archive itself.
SimpleEthernetApiSettings storedApi()
{
    const Archive::ObjectPtr<SimpleEthernetApiSettings> stored(
        Archive::getObject(0, SimpleEthernetApiSettings::OBJECT_ID, 0));
    return stored ? *stored : SimpleEthernetApiSettings();
}

// Compares the five settings field by field; a setting added to the record counts only once it is
// listed here. The tests write EXPECT_TRUE(a == b) because the templates behind EXPECT_EQ would
// not find an operator in this unnamed namespace.
bool operator==(const SimpleEthernetApiSettings &a, const SimpleEthernetApiSettings &b)
{
    return a.enabled == b.enabled && a.listenPort == b.listenPort && a.feedbackEnabled == b.feedbackEnabled &&
           a.feedbackAddress == b.feedbackAddress && a.feedbackPort == b.feedbackPort;
}

// Copies both input ports by value, so a result taken before a wizard runs can be compared with
// one taken after it. The controller is dereferenced directly, so a project that holds one must be
// open.
std::array<GpioInputPort, 2> storedPorts()
{
    const auto controller = Archive::getObject<Controller>(0, 0);
    return {controller->gpioInputPort(0), controller->gpioInputPort(1)};
}

// Gives each test a new project in the shared application and a visible main window. The helpers
// run a wizard through its menu or property action and read the outcome from two places: the
// archive for the values and the project undo stack for the number of steps.
class ProjectSettingsWizards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(ShellTest::app().newProject());
        gui()->resize(1200, 800);
        gui()->show();
        // Delivers the events that showing and resizing the window queued, so the test starts with
        // them handled.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        gui()->hide();
        // The tests leave edits behind, so the project is closed without saving them.
        ShellTest::closeProjectUnsaved();
    }
    LumekAppEngine *engine() const { return ShellTest::app().engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }
    // The steps that undo would take back.
    int steps() const { return stack()->index(); }
    // Writes the starting record straight to the archive, without a wizard. Call it before reading
    // steps(): the tests take their base count afterwards, so the count holds whether or not this
    // edit lands on the undo stack.
    void storeApi(const SimpleEthernetApiSettings &values)
    {
        Archive::EditTransaction edit(0);
        const Archive::ObjectPtr<SimpleEthernetApiSettings> record(
            Archive::editObject(0, SimpleEthernetApiSettings::OBJECT_ID, 0));
        // ASSERT leaves only this helper, before the commit; the calling test carries on.
        ASSERT_TRUE(record);
        record->enabled = values.enabled;
        record->listenPort = values.listenPort;
        record->feedbackEnabled = values.feedbackEnabled;
        record->feedbackAddress = values.feedbackAddress;
        record->feedbackPort = values.feedbackPort;
        edit.commit();
    }
    // Takes back the latest step and then runs the events it queued, so the caller reads the store
    // after both.
    void undo()
    {
        stack()->undo();
        QCoreApplication::processEvents();
    }
    // The main menu's "Configure Simple Ethernet API...".
    template <class Steps> void runApi(Steps steps)
    {
        // The action is picked by position, so the text check on the next line stops the helper if
        // the list is reordered, before a different wizard can be opened.
        QAction *action = engine()->helperLaunchActions()->action(5);
        ASSERT_EQ(action->text(), QStringLiteral("Configure Simple Ethernet API..."));
        EXPECT_TRUE(ShellTest::runWizardWhenShown<ConfigureSimpleEthernetApiHelper>(
            gui(), [action] { action->trigger(); }, steps));
    }
    template <class Steps> void runGpio(Steps steps)
    {
        QAction *action =
            engine()->controllerPropertyModel()->action(ControllerPropertyModel::ConfigureInputsAction);
        // The lambda below dereferences the action, so a null one has to end the helper here.
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(ShellTest::runWizardWhenShown<ConfigureControllerGpioHelper>(
            gui(), [action] { action->trigger(); }, steps));
    }
};

} // namespace

// What the page shows for each stored record, and what Commit stores: only
// the values the page shows, with the editor's first octet in the top byte.
TEST_F(ProjectSettingsWizards, EthernetApiCommitsOnlyTheShownValues)
{
    SimpleEthernetApiSettings stored;
    stored.enabled = false;
    // Port 0 differs from the 1025 the page shows, so the first case also proves that opening the
    // wizard and pressing Commit does not by itself store the displayed port.
    stored.listenPort = 0;
    stored.feedbackEnabled = false;
    stored.feedbackAddress = 0x0A000001;
    stored.feedbackPort = 2000;
    storeApi(stored);

    // The cases share one project and run in order. Each case that pushes a step is undone at the
    // end of the loop, so the next one starts from the same stored record.
    const struct
    {
        const char *name;
        std::function<void(ConfigureSimpleEthernetApiPage *)> edit;
        bool pushed;
        // Left empty for a case that pushes nothing. The loop must skip it then, because calling
        // an empty std::function throws.
        std::function<void(const SimpleEthernetApiSettings &)> check;
    } cases[] = {
        {"unchanged", [](ConfigureSimpleEthernetApiPage *) {}, false, {}},
        // Port 0 shows as 1025 and is stored as such; feedback stays as stored.
        {"enabled without feedback",
         [](ConfigureSimpleEthernetApiPage *page) {
             EXPECT_FALSE(page->listenContainer()->isVisible());
             QTest::mouseClick(page->enableSwitch(), Qt::LeftButton);
             EXPECT_TRUE(page->listenContainer()->isVisible());
             EXPECT_FALSE(page->feedbackContainer()->isVisible());
             EXPECT_EQ(page->listenPortBox()->value(), 1025);
             EXPECT_TRUE(page->listenPortBox()->hasFocus());
         },
         true,
         [](const SimpleEthernetApiSettings &after) {
             EXPECT_TRUE(after.enabled);
             EXPECT_EQ(after.listenPort, 1025);
             EXPECT_FALSE(after.feedbackEnabled);
             EXPECT_EQ(after.feedbackAddress, 0x0A000001u);
             EXPECT_EQ(after.feedbackPort, 2000);
         }},
        {"with feedback to 192.168.1.20",
         [](ConfigureSimpleEthernetApiPage *page) {
             QTest::mouseClick(page->enableSwitch(), Qt::LeftButton);
             page->listenPortBox()->setValue(7000);
             QTest::mouseClick(page->feedbackSwitch(), Qt::LeftButton);
             EXPECT_TRUE(page->feedbackContainer()->isVisible());
             EXPECT_TRUE(page->addressEdit()->hasFocus());
             // C0, A8, 01 and 14 are 192, 168, 1 and 20. The same number is expected in the store
             // afterwards, so the editor and the record must agree on the byte order.
             page->addressEdit()->setAddress(0xC0A80114);
             EXPECT_EQ(page->addressEdit()->text(), QStringLiteral("192.168.1.20"));
             page->feedbackPortBox()->setValue(7001);
         },
         true,
         [](const SimpleEthernetApiSettings &after) {
             EXPECT_TRUE(after.enabled);
             EXPECT_EQ(after.listenPort, 7000);
             EXPECT_TRUE(after.feedbackEnabled);
             EXPECT_EQ(after.feedbackAddress, 0xC0A80114u);
             EXPECT_EQ(after.feedbackPort, 7001);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is the undo stack's index, not its size. Undo lowers the index again while the
        // undone command stays on the stack until the next push drops it, so the size would
        // mislead here.
        const int before = steps();
        runApi([&](ConfigureSimpleEthernetApiHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure the Ethernet API"));
            EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), QStringLiteral("Commit"));
            EXPECT_FALSE(ShellTest::frameButton(wizard, "backButton")->isVisible());
            c.edit(wizard->page());
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        });
        EXPECT_EQ(steps(), before + (c.pushed ? 1 : 0));
        if (!c.pushed) {
            EXPECT_TRUE(storedApi() == stored);
            continue;
        }
        // undoText names the command that the next undo takes back, so this ties the new step to
        // this wizard.
        EXPECT_EQ(stack()->undoText(), QStringLiteral("Configure Simple Ethernet API"));
        c.check(storedApi());
        undo();
        EXPECT_TRUE(storedApi() == stored);
    }
}

// Turning the API off stores only the flag; Cancel stores nothing.
TEST_F(ProjectSettingsWizards, EthernetApiOffKeepsThePortsAndCancelKeepsAll)
{
    // Everything starts switched on and filled in, so a value that is lost when the API is turned
    // off shows up in the comparison.
    SimpleEthernetApiSettings stored;
    stored.enabled = true;
    stored.listenPort = 6000;
    stored.feedbackEnabled = true;
    stored.feedbackAddress = 0xC0A80001;
    stored.feedbackPort = 6001;
    storeApi(stored);

    // One base count serves both runs, since the cancelled one must leave it as it was.
    const int before = steps();
    runApi([](ConfigureSimpleEthernetApiHelper *wizard) {
        ConfigureSimpleEthernetApiPage *page = wizard->page();
        EXPECT_TRUE(page->feedbackContainer()->isVisible());
        EXPECT_EQ(page->addressEdit()->text(), QStringLiteral("192.168.0.1"));
        page->listenPortBox()->setValue(9999);
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
    });
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(storedApi() == stored);

    runApi([](ConfigureSimpleEthernetApiHelper *wizard) {
        ConfigureSimpleEthernetApiPage *page = wizard->page();
        // The port is changed while its box is still visible, and the switch then hides it. The
        // commit must therefore keep 6000 and drop 9999.
        page->listenPortBox()->setValue(9999);
        QTest::mouseClick(page->enableSwitch(), Qt::LeftButton);
        EXPECT_FALSE(page->listenContainer()->isVisible());
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    });
    ASSERT_EQ(steps(), before + 1);
    // Built from the starting record with one flag changed, so the comparison also covers the four
    // values that must stay.
    SimpleEthernetApiSettings expected = stored;
    expected.enabled = false;
    EXPECT_TRUE(storedApi() == expected);
}

// A project that lacks the record shows the defaults and commits nothing.
TEST_F(ProjectSettingsWizards, EthernetApiWithoutTheRecord)
{
    {
        // The block ends the transaction's lifetime before the wizard is opened.
        Archive::EditTransaction edit(0);
        Archive::removeObject(0, Archive::getObject(0, SimpleEthernetApiSettings::OBJECT_ID, 0), 0);
        edit.commit();
    }
    // storedApi() would hide the absence behind defaults, so the archive is asked directly. If the
    // record were still there, the rest would test the ordinary case.
    ASSERT_FALSE(Archive::getObject(0, SimpleEthernetApiSettings::OBJECT_ID, 0));
    const int before = steps();
    runApi([](ConfigureSimpleEthernetApiHelper *wizard) {
        ConfigureSimpleEthernetApiPage *page = wizard->page();
        EXPECT_FALSE(page->enableSwitch()->isChecked());
        // Switching the API on gives Commit a real change, so the unchanged step count below is
        // not just the result of an untouched page.
        QTest::mouseClick(page->enableSwitch(), Qt::LeftButton);
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    });
    EXPECT_EQ(steps(), before);
}

// Thresholds follow each other so that low never ends above high; contact
// closure hides them but keeps them; Commit is one undo step.
TEST_F(ProjectSettingsWizards, GpioInputsCommitOneStep)
{
    const std::array<GpioInputPort, 2> before = storedPorts();
    const int start = steps();
    runGpio([&](ConfigureControllerGpioHelper *wizard) {
        ConfigureGpioInputsPage *page = wizard->page();
        EXPECT_FALSE(ShellTest::frameButton(wizard, "finishButton")->isEnabled()) << "nothing changed yet";
        EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), QStringLiteral("Commit"));
        ConfigureGpioInputWidget *row = page->row(0);
        QStringList types;
        for (int i = 0; i < row->typeBox()->count(); ++i)
            types << row->typeBox()->itemText(i);
        // The position in this list is also the stored type: index 0 is read back as type 0 and
        // index 2 as type 2 below.
        EXPECT_EQ(types, (QStringList{"Analog", "Digital", "Contact Closure"}));
        EXPECT_EQ(row->lowBox()->suffix(), QStringLiteral("V"));
        EXPECT_EQ(row->highBox()->maximum(), 24.0);

        row->typeBox()->setCurrentIndex(0);
        EXPECT_TRUE(row->lowBox()->isVisible());
        // High is 5 when low is set to 12, so high is raised to 12. Setting high to 3 then pulls
        // low down to 3, and the row ends with both at 3.
        row->highBox()->setValue(5.0);
        row->lowBox()->setValue(12.0);
        EXPECT_DOUBLE_EQ(row->highBox()->value(), 12.0);
        row->highBox()->setValue(3.0);
        EXPECT_DOUBLE_EQ(row->lowBox()->value(), 3.0);
        EXPECT_TRUE(ShellTest::frameButton(wizard, "finishButton")->isEnabled());

        ConfigureGpioInputWidget *second = page->row(1);
        // The second row is made analog first, so its thresholds are set while that type is
        // selected. The later change to contact closure then shows that hiding them does not reset
        // them.
        second->typeBox()->setCurrentIndex(0);
        second->lowBox()->setValue(1.2);
        second->highBox()->setValue(2.3);
        second->typeBox()->setCurrentIndex(2);
        EXPECT_FALSE(second->lowBox()->isVisible());
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    });
    ASSERT_EQ(steps(), start + 1) << "one undo step";
    const std::array<GpioInputPort, 2> after = storedPorts();
    EXPECT_EQ(after[0].type, 0);
    // Thresholds are stored in tenths of a volt: 3.0 V becomes 30, and in the second port 1.2 V
    // and 2.3 V become 12 and 23.
    EXPECT_EQ(after[0].param1, 30);
    EXPECT_EQ(after[0].param2, 30);
    EXPECT_EQ(after[1].type, 2);
    EXPECT_EQ(after[1].param1, 12);
    EXPECT_EQ(after[1].param2, 23);
    undo();
    EXPECT_TRUE(storedPorts() == before);

    // After the undo the index is back at the start, so a cancelled change must leave both the
    // count and the ports as they were at first.
    runGpio([](ConfigureControllerGpioHelper *wizard) {
        wizard->page()->row(0)->typeBox()->setCurrentIndex(1);
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
    });
    EXPECT_EQ(steps(), start);
    EXPECT_TRUE(storedPorts() == before);
}

// Six switches under five headings; each change is its own step at once.
TEST_F(ProjectSettingsWizards, FeaturesEachSwitchIsAStep)
{
    const int start = steps();
    EXPECT_TRUE(ShellTest::runWizardWhenShown<GuiFeatureHelper>(
        gui(), [this] { WizardLauncher::exec(engine(), QStringLiteral("GuiFeatureHelper")); },
        [&](GuiFeatureHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Project Features"));
            EXPECT_FALSE(ShellTest::frameButton(wizard, "cancelButton")->isVisible());
            GuiFeaturesWidget *widget = wizard->page()->featuresWidget();
            std::vector<int> features;
            // The first part of a row is the feature number. The calls to at(42) and at(44) below
            // look rows up by that number, not by position.
            for (const auto &row : widget->featureRows())
                features.push_back(row.first);
            EXPECT_EQ(features, (std::vector<int>{5, 41, 42, 43, 44, 45}));
            // Headings in the grid from top to bottom.
            std::vector<std::pair<int, QString>> headings;
            for (const auto &heading : widget->headingLabels())
                headings.emplace_back(heading.second->y(), heading.second->text());
            // Pairs sort by their first part, the vertical position, so the texts come out from
            // top to bottom whatever order the widget keeps its labels in.
            std::sort(headings.begin(), headings.end());
            QStringList order;
            for (const auto &heading : headings)
                order << heading.second;
            EXPECT_EQ(order, (QStringList{"Protocols", "Devices", "Tags", "Trigger", "Editors"}));
            EXPECT_EQ(widget->headingLabels().at(0)->font().pointSize(), 12);
            EXPECT_TRUE(widget->grab().save(ShellTest::shotPath("features_page.png")));

            // Another enabled state of the switch, as a click picks it.
            const auto change = [](FeatureControl *control) {
                // Clicks the first enabled segment that is not the current one and returns at
                // once, so a call makes one change at most. It returns false when there is no
                // other state to pick, which ends the wizard steps at the ASSERT.
                for (int i = 0; i < control->count(); ++i)
                    if (i != control->currentIndex() && control->segments().at(i).enabled) {
                        control->clickSegment(i);
                        return true;
                    }
                return false;
            };
            ASSERT_TRUE(change(widget->featureRows().at(42).control));
            // Counted while the wizard is still open, which shows that the switch itself pushes
            // the step and not the finish button.
            EXPECT_EQ(steps(), start + 1) << "at once";
            ASSERT_TRUE(change(widget->featureRows().at(44).control));
            EXPECT_EQ(steps(), start + 2);
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        }));
    // Still two after the wizard has finished, so closing it adds no step of its own.
    EXPECT_EQ(steps(), start + 2);
}

// Commit with the connection unchanged pushes nothing; Cancel neither.
TEST_F(ProjectSettingsWizards, RemoteSiteWithoutChangeIsNoStep)
{
    QAction *action = engine()->cloudFacade()->action();
    ASSERT_NE(action, nullptr);
    // Both ways out of the wizard run the same checks; the trace names the button in a failure
    // message.
    for (const char *button : {"finishButton", "cancelButton"}) {
        SCOPED_TRACE(button);
        const int before = steps();
        EXPECT_TRUE(ShellTest::runWizardWhenShown<ConfigureCloudHelper>(
            gui(), [action] { action->trigger(); },
            [&](ConfigureCloudHelper *wizard) {
                EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Remote Site connection"));
                // The wizard must open directly on the configure page, and the button is pressed
                // there without touching any field.
                EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->module()->configurePage()));
                ShellTest::pressFrameButton(wizard, button);
            }));
        EXPECT_EQ(steps(), before);
    }
}
