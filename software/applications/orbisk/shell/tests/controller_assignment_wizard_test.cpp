// The controller assignment as a new user meets it in the running program:
// a project whose controller carries 700 patched channels, the fake
// controller of the tests (512 channels) and a second controller known to
// the cloud. "Change controller..." lists both; the fake leads to "Unpatch
// some outputs"; checking the 200-channel universe enables "Commit"; the
// project then holds the serial and capacity with the universe unpatched, as
// one undo step that the tool bar's undo takes back. Cancel leaves the
// project as it was.

#include "assign_controller_project.h"
#include "live_controller_support.h"
#include "real_x_drag.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/assign_controller/assign_controller_helper.h"
#include "orbisk/helpers/assign_controller/validate_patch_helper_page.h"
#include "orbisk/helpers/controller/discovered_device_helper_page.h"
#include "orbisk/helpers/controller/find_device_page.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "lx_objects/device_model_tables.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

const char *const AssignUnderXMarker = "TIRNEL_ASSIGN_CONTROLLER_UNDER_X";

class ControllerAssignmentWizard : public ShellTest::AssignControllerProject
{
protected:
    void SetUp() override
    {
        AssignControllerProject::SetUp();
        gui()->resize(1400, 900);
        if (underX())
            ASSERT_TRUE(RealXDrag::showAt(gui(), QPoint(0, 0)));
        else
            gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        gui()->hide();
        AssignControllerProject::TearDown();
    }
    LumekGui *gui() const { return engine()->gui(); }
    static bool underX() { return RealXDrag::inChild(AssignUnderXMarker); }
    // A click as a person makes it: the real pointer under X, else QTest's.
    void click(QWidget *widget, const QPoint &at)
    {
        if (underX()) {
            RealXDrag::PointerRun pointer(RealXDrag::clickSteps(widget, at));
            EXPECT_TRUE(pointer.finish());
        } else {
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        }
    }
    void click(QWidget *widget) { click(widget, widget->rect().center()); }
    void shot(const char *name)
    {
        QCoreApplication::processEvents();
        const std::string file = (underX() ? std::string("assign_under_x_") : std::string("assign_")) + name;
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath(file.c_str())));
    }
    // Checks a row of a list view by a click on it.
    void clickRow(QListView *view, int row)
    {
        click(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    }
    QToolButton *changeControllerButton()
    {
        engine()->contextManager()->setContext(StationContext);
        QCoreApplication::processEvents();
        engine()->selectionManager()->selectController(0, SelectionManager::Replace);
        QCoreApplication::processEvents();
        auto *page = qobject_cast<ControllerPropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::ControllerProperties));
        return page ? page->button(ControllerPropertyWidget::AssignmentButton) : nullptr;
    }
    QPushButton *button(QWidget *wizard, const char *name) const
    {
        return wizard->findChild<QPushButton *>(QLatin1String(name));
    }
    // Opens the wizard by the given means; the steps run inside its loop
    // once it shows.
    void runWhenShown(const std::function<void()> &open, const std::function<void(AssignControllerHelper *)> &steps)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, gui(), [&] {
            AssignControllerHelper *wizard = gui()->findChild<AssignControllerHelper *>();
            if (!wizard || !wizard->isVisible() || ran)
                return;
            poll.stop();
            ran = true;
            steps(wizard);
            if (gui()->findChild<AssignControllerHelper *>() == wizard && wizard->isVisible())
                wizard->reject();
        });
        poll.start();
        open();
        for (QDeadlineTimer until(30000); !ran && !until.hasExpired();)
            QTest::qWait(20);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(NetTest::waitUntil([&] { return gui()->findChild<AssignControllerHelper *>() == nullptr; }, 20000))
            << "destroyed after its loop";
    }
    // From the controller page's "Change controller...".
    void runFromPage(const std::function<void(AssignControllerHelper *)> &steps)
    {
        QToolButton *change = changeControllerButton();
        ASSERT_NE(change, nullptr);
        runWhenShown([&] { click(change); }, steps);
    }
    void runWholeFlow();
    int rowOf(const DiscoveredDeviceHelperPage *page, const QString &serial) const
    {
        const CheckableDeviceModel *model = page->deviceModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::DisplayRole).toString().contains(serial))
                return row;
        return -1;
    }
};

} // namespace

void ControllerAssignmentWizard::runWholeFlow()
{
    NetTest::FakeNode fake;
    engine()->nodeController()->setLoginConstants(NetTest::testLoginConstants());
    QJsonObject spec = NetTest::nodeSpec(ShellTest::FakeControllerSerial);
    spec["groups"] = 4;
    ASSERT_TRUE(fake.startPeer());
    fake.command(spec);
    addCloudController("CAP2K", 2048);
    NodeWatcher watcher(engine()->nodeController());
    watcher.setKey(NetTest::controllerKey(ShellTest::FakeControllerSerial));
    ASSERT_TRUE(NetTest::waitUntil([&] { return watcher.hasDirectAddress() && watcher.sameFirmware(); }, 20000));
    const int undoBefore = engine()->undoManager()->projectStack()->index();

    // Cancel after choosing: nothing changes.
    runFromPage([&](AssignControllerHelper *wizard) {
        DiscoveredControllerHelperPage *page = wizard->controllerPage();
        ASSERT_TRUE(NetTest::waitUntil([&] { return rowOf(page, QStringLiteral("C0FFEE")) >= 0; }, 20000));
        clickRow(page->view(), rowOf(page, QStringLiteral("C0FFEE")));
        EXPECT_EQ(wizard->model()->watcher()->key().serial, QStringLiteral("C0FFEE"));
        click(button(wizard, "cancelButton"));
    });
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::StoredSerial));
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 700);
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), undoBefore);

    runFromPage([&](AssignControllerHelper *wizard) {
        EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Select an %1").arg(deviceModelName(7, 0, false)));
        DiscoveredControllerHelperPage *page = wizard->controllerPage();
        ASSERT_EQ(wizard->currentPage(), page);
        ASSERT_TRUE(NetTest::waitUntil(
            [&] { return rowOf(page, QStringLiteral("C0FFEE")) >= 0 && rowOf(page, QStringLiteral("CAP2K")) >= 0; },
            20000));
        EXPECT_TRUE(page->findCard()->isVisible());
        EXPECT_FALSE(button(wizard, "finishButton")->isEnabled()) << "the stored controller: nothing differs";
        shot("1_two_controllers.png");

        clickRow(page->view(), rowOf(page, QStringLiteral("C0FFEE")));
        shot("2_controller_checked.png");
        EXPECT_EQ(wizard->model()->patchCapacity(), 512u);
        EXPECT_EQ(wizard->model()->excessChannelCount(), 188);
        QPushButton *next = button(wizard, "nextButton");
        ASSERT_TRUE(next->isVisible()) << "too many channels: Next, not Commit";
        ASSERT_TRUE(next->isEnabled());
        click(next);
        ValidatePatchHelperPage *validate = wizard->validationPage();
        ASSERT_TRUE(NetTest::waitUntil([&] { return wizard->currentPage() == validate; }, 20000));
        EXPECT_EQ(validate->header()->title(), QStringLiteral("Unpatch some outputs"));
        EXPECT_EQ(validate->shortfallLabel()->text(), QStringLiteral("You need to unpatch 188 more channels"));
        QPushButton *commit = button(wizard, "finishButton");
        EXPECT_EQ(commit->text(), QStringLiteral("Commit"));
        EXPECT_FALSE(commit->isEnabled());
        shot("3_unpatch_page.png");

        QAbstractItemModel *universes = validate->view()->model();
        for (int row = 0; row < universes->rowCount(); ++row) {
            const QModelIndex index = universes->index(row, 0);
            if (index.data(CheckableUniverseModel::UniverseIdRole).toUInt() == smallUniverse) {
                clickRow(validate->view(), row);
            }
        }
        ASSERT_TRUE(wizard->model()->isUniverseUnpatched(smallUniverse)) << "a click checks the universe";
        EXPECT_TRUE(validate->shortfallLabel()->isHidden());
        ASSERT_TRUE(commit->isEnabled());
        shot("4_unpatch_checked.png");
        click(commit);
    });
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::FakeControllerSerial));
    EXPECT_EQ(storedCapacity(), 512u);
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 500);
    QUndoStack *stack = engine()->undoManager()->projectStack();
    EXPECT_EQ(stack->index(), undoBefore + 1) << "one step";

    // Undo from the tool bar.
    QAction *undoAction = engine()->undoManager()->undoAction();
    QToolButton *undoButton = nullptr;
    for (QToolButton *each : gui()->findChildren<QToolButton *>())
        if (each->defaultAction() == undoAction && each->isVisible())
            undoButton = each;
    shot("5_committed.png");
    if (undoButton)
        click(undoButton);
    else
        undoAction->trigger();
    QCoreApplication::processEvents();
    shot("6_undone.png");
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::StoredSerial));
    EXPECT_EQ(storedCapacity(), 4096u);
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 700);
}

TEST_F(ControllerAssignmentWizard, ChangeControllerUnpatchesToFitAndCommitsOneUndoStep)
{
    NETTEST_IN_NAMESPACE();
    runWholeFlow();
}

TEST_F(ControllerAssignmentWizard, TheWholeFlowUnderARealPointer)
{
    NETTEST_IN_NAMESPACE();
    if (!RealXDrag::runsInChild(AssignUnderXMarker, QStringLiteral("1400x900x24")))
        return;
    runWholeFlow();
}

// The patch view's discovery asks for a controller first: its title and
// subtitle head an introduction page whose Next leads to the controller page;
// the find page comes back to it, and Cancel there asks first once an address
// was added.
TEST_F(ControllerAssignmentWizard, TheIntroductionAndTheFindPageLeadBackToTheControllers)
{
    int result = -1;
    const auto open = [&] {
        result = WizardLauncher::exec(engine(), QStringLiteral("AssignControllerHelper"),
                                      {QStringLiteral("No controller yet"), QStringLiteral("Discovery needs one.")});
    };
    runWhenShown(open, [&](AssignControllerHelper *wizard) {
        auto *intro = qobject_cast<HelperHeaderedPage *>(wizard->currentPage());
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->header()->title(), QStringLiteral("No controller yet"));
        EXPECT_EQ(intro->header()->subtitle(), QStringLiteral("Discovery needs one."));
        EXPECT_TRUE(button(wizard, "nextButton")->isVisible());
        click(button(wizard, "nextButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->controllerPage());
        click(wizard->controllerPage()->findCard());
        ASSERT_EQ(wizard->currentPage(), wizard->findPage());
        EXPECT_EQ(wizard->findPage()->header()->title(), QStringLiteral("Find a device"));
        EXPECT_FALSE(wizard->findPage()->hasChanges());
        click(button(wizard, "cancelButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->controllerPage()) << "nothing to lose: straight back";
        click(wizard->controllerPage()->findCard());
        ASSERT_TRUE(wizard->findPage()->addAddress(QStringLiteral("10.0.0.9")));
        EXPECT_TRUE(wizard->findPage()->hasChanges());
        click(button(wizard, "finishButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->controllerPage()) << "Finish keeps the address and comes back";
        EXPECT_TRUE(wizard->isVisible());
        wizard->reject();
    });
    EXPECT_EQ(result, 0) << "cancelled";
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::StoredSerial));
}
