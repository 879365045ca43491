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

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/assign_controller/assign_controller_helper.h"
#include "orbisk/helpers/assign_controller/validate_patch_helper_page.h"
#include "orbisk/helpers/controller/discovered_device_helper_page.h"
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

#include <gtest/gtest.h>

namespace {

// Drives the real window through a wizard that blocks its caller, so each test hands its work to
// runFromPage as a callback. That method reaches the assignment button through the context and
// selection managers, queues the callback, then clicks; the callback runs inside the wizard's own
// event loop and has to end with the wizard closed. Project state is compared only after
// runFromPage returns, against the undo index taken before the first run.
class ControllerAssignmentWizard : public ShellTest::AssignControllerProject
{
protected:
    void SetUp() override
    {
        // The window is reached through engine(), so the base fixture is set up first here and
        // torn down last in TearDown.
        AssignControllerProject::SetUp();
        gui()->resize(1400, 900);
        // The tests rely on isVisible(), which is false for any widget whose window is not shown.
        gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        gui()->hide();
        AssignControllerProject::TearDown();
    }
    LumekGui *gui() const { return engine()->gui(); }
    QToolButton *changeControllerButton()
    {
        // The context comes first and the selection second, with events processed after each, so
        // that the properties pane has caught up before its editor is read.
        engine()->contextManager()->setContext(StationContext);
        QCoreApplication::processEvents();
        engine()->selectionManager()->selectController(0, SelectionManager::Replace);
        QCoreApplication::processEvents();
        auto *page = qobject_cast<ControllerPropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::ControllerProperties));
        // The cast gives null when the pane holds another kind of editor; the caller asserts on
        // that instead of clicking.
        return page ? page->button(ControllerPropertyWidget::AssignmentButton) : nullptr;
    }
    QPushButton *button(QWidget *wizard, const char *name) const
    {
        return wizard->findChild<QPushButton *>(QLatin1String(name));
    }
    // Runs the wizard from the controller page, with the steps inside its loop.
    void runFromPage(const std::function<void(AssignControllerHelper *)> &steps)
    {
        QToolButton *change = changeControllerButton();
        ASSERT_NE(change, nullptr);
        bool ran = false;
        // Queued before the click because the click does not return while the wizard is open; a
        // zero timeout lets it fire as soon as events are processed again.
        QTimer::singleShot(0, gui(), [&] {
            AssignControllerHelper *wizard = nullptr;
            // A failed assertion here leaves only the lambda, not the test; ran then stays false
            // and is reported after the click.
            ASSERT_TRUE(NetTest::waitUntil(
                [&] { return (wizard = gui()->findChild<AssignControllerHelper *>()) && wizard->isVisible(); },
                20000));
            // Set before the steps run, so an assertion that fails inside them is not also
            // reported as a wizard that did not appear.
            ran = true;
            steps(wizard);
            // An assertion failing in the steps returns early with the wizard still open, and
            // rejecting it lets the click return. The lookup comes before isVisible() because the
            // steps may already have closed and destroyed the wizard, leaving the pointer
            // dangling.
            if (gui()->findChild<AssignControllerHelper *>() == wizard && wizard->isVisible())
                wizard->reject();
        });
        QTest::mouseClick(change, Qt::LeftButton, Qt::NoModifier, change->rect().center());
        EXPECT_TRUE(ran);
        EXPECT_EQ(gui()->findChild<AssignControllerHelper *>(), nullptr) << "destroyed after its loop";
    }
    // Matches any part of the displayed text, so a fragment of a serial is enough. The first
    // matching row wins, and -1 means the device is not listed yet, which callers poll for.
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

TEST_F(ControllerAssignmentWizard, ChangeControllerUnpatchesToFitAndCommitsOneUndoStep)
{
    NETTEST_IN_NAMESPACE();
    NetTest::FakeNode fake;
    engine()->nodeController()->setLoginConstants(NetTest::testLoginConstants());
    QJsonObject spec = NetTest::nodeSpec(ShellTest::FakeControllerSerial);
    spec["groups"] = 4;
    ASSERT_TRUE(fake.startPeer());
    fake.command(spec);
    addCloudController("CAP2K", 2048);
    NodeWatcher watcher(engine()->nodeController());
    watcher.setKey(NetTest::controllerKey(ShellTest::FakeControllerSerial));
    // The node must be reachable directly and on matching firmware before the wizard opens, so the
    // wizard's own waits cover only its list.
    ASSERT_TRUE(NetTest::waitUntil([&] { return watcher.hasDirectAddress() && watcher.sameFirmware(); }, 20000));
    const int undoBefore = engine()->undoManager()->projectStack()->index();

    // Cancel after choosing: nothing changes.
    runFromPage([&](AssignControllerHelper *wizard) {
        DiscoveredControllerHelperPage *page = wizard->controllerPage();
        ASSERT_TRUE(NetTest::waitUntil([&] { return rowOf(page, QStringLiteral("C0FFEE")) >= 0; }, 20000));
        QAbstractItemModel *devices = page->deviceModel();
        // The row is looked up again instead of kept from the wait, since the list can change as
        // devices are discovered.
        devices->setData(devices->index(rowOf(page, QStringLiteral("C0FFEE")), 0), int(Qt::Checked),
                         Qt::CheckStateRole);
        QTest::mouseClick(button(wizard, "cancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::StoredSerial));
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 700);
    // An equal index shows that choosing a controller and cancelling left no command on the stack.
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
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("assign_controller_page_two_controllers.png")));

        QAbstractItemModel *devices = page->deviceModel();
        devices->setData(devices->index(rowOf(page, QStringLiteral("C0FFEE")), 0), int(Qt::Checked),
                         Qt::CheckStateRole);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard->model()->patchCapacity(), 512u);
        // 700 patched channels less the 512 that fit leaves 188 to unpatch.
        EXPECT_EQ(wizard->model()->excessChannelCount(), 188);
        QPushButton *next = button(wizard, "nextButton");
        ASSERT_TRUE(next->isVisible()) << "too many channels: Next, not Commit";
        ASSERT_TRUE(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        ValidatePatchHelperPage *validate = wizard->validationPage();
        ASSERT_TRUE(NetTest::waitUntil([&] { return wizard->currentPage() == validate; }, 20000));
        EXPECT_EQ(validate->header()->title(), QStringLiteral("Unpatch some outputs"));
        EXPECT_EQ(validate->shortfallLabel()->text(), QStringLiteral("You need to unpatch 188 more channels"));
        QPushButton *commit = button(wizard, "finishButton");
        EXPECT_EQ(commit->text(), QStringLiteral("Commit"));
        EXPECT_FALSE(commit->isEnabled());
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("assign_controller_unpatch_page.png")));

        QAbstractItemModel *universes = validate->view()->model();
        for (int row = 0; row < universes->rowCount(); ++row) {
            const QModelIndex index = universes->index(row, 0);
            // Found by universe id, so the test does not depend on the order of the rows.
            if (index.data(CheckableUniverseModel::UniverseIdRole).toUInt() == smallUniverse) {
                const QRect rect = validate->view()->visualRect(index);
                // visualRect is in viewport coordinates, so the click goes to the viewport and not
                // to the view itself.
                QTest::mouseClick(validate->view()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            }
        }
        ASSERT_TRUE(wizard->model()->isUniverseUnpatched(smallUniverse)) << "a click checks the universe";
        // Unpatching 200 channels covers the 188 missing: 700 - 200 = 500, which fits in 512.
        EXPECT_TRUE(validate->shortfallLabel()->isHidden());
        ASSERT_TRUE(commit->isEnabled());
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("assign_controller_unpatch_checked.png")));
        QTest::mouseClick(commit, Qt::LeftButton);
    });
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::FakeControllerSerial));
    EXPECT_EQ(storedCapacity(), 512u);
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 500);
    QUndoStack *stack = engine()->undoManager()->projectStack();
    EXPECT_EQ(stack->index(), undoBefore + 1) << "one step";

    // Undo from the tool bar.
    QAction *undoAction = engine()->undoManager()->undoAction();
    QToolButton *undoButton = nullptr;
    // Several buttons may carry the undo action; a visible one is clicked, and without one the
    // action is triggered directly.
    for (QToolButton *each : gui()->findChildren<QToolButton *>())
        if (each->defaultAction() == undoAction && each->isVisible())
            undoButton = each;
    if (undoButton)
        QTest::mouseClick(undoButton, Qt::LeftButton);
    else
        undoAction->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::StoredSerial));
    // One undo brings back the serial, the capacity and the 200 unpatched channels together, so
    // the total rises from 500 to 700 again.
    EXPECT_EQ(storedCapacity(), 4096u);
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 700);
}
