// A wizard started the way the program starts every wizard: registered
// under its launch name and opened by the real "Change controller..." button
// of the controller page in the running window. The frame covers the
// window, Cancel answers 0 to the caller and the engine log notes nothing.
// Once on the offscreen platform, once on a real X server with the clicks
// made by a real pointer.

#include "orbisk/shell/tests/real_x_drag.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/tests/helper_test_wizard.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/helpers/wizard_registry.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "tarnix_core/io/archive_project.h"

#include <QAction>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The same marker goes to inChild and to runsInChild. SetUp and launchAndCancel ask by it whether
// to show the window and click through Qt or on the X server, so the second test must start its
// child under this very name.
const char *const LaunchUnderXMarker = "TIRNEL_HELPER_LAUNCH_UNDER_X";

class HelperLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The project has to exist first: changeControllerButton later selects controller 0 in it.
        ASSERT_TRUE(app.newProject());
        // The size the other window tests leave it at.
        gui()->resize(1400, 900);
        if (RealXDrag::inChild(LaunchUnderXMarker)) {
            ASSERT_TRUE(RealXDrag::showAt(gui(), QPoint(0, 0)));
        } else {
            gui()->show();
        }
        QCoreApplication::processEvents();
        // This lambda writes opened and launchedWith into the fixture, so it captures this and
        // must be out of the registry before the fixture object dies.
        WizardLauncher::registerWizard(QStringLiteral("AssignControllerHelper"),
                                       [this](LumekAppEngine *engine, const QVariantList &arguments) {
                                           launchedWith = arguments;
                                           auto *wizard = new HelperTest::TestWizard(engine, 3);
                                           opened = wizard;
                                           // runHelper has not started yet, so whenOpen is queued
                                           // and runs from the wizard's own event loop. With the
                                           // wizard as the timer's context, the call is dropped if
                                           // the wizard is destroyed first.
                                           if (whenOpen)
                                               QTimer::singleShot(0, wizard, whenOpen);
                                           return runHelper(wizard);
                                       });
        EngineLog::install(&log);
    }
    void TearDown() override
    {
        // The log list is a member of this fixture, so the engine log is detached from it before
        // anything else in the teardown can write a line.
        EngineLog::install(nullptr);
        engine()->selectionManager()->clear(-1);
        engine()->contextManager()->setContext(NoContext);
        // Takes the lambda holding this out of use before registerWizards puts the program's own
        // wizards back.
        WizardLauncher::registerWizard(QStringLiteral("AssignControllerHelper"), {});
        registerWizards();
        gui()->hide();
        ShellTest::closeProjectUnsaved();
    }
    LumekAppEngine *engine() const { return app.engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    QToolButton *changeControllerButton()
    {
        // Context first, then selection, with the events delivered after each, so that the
        // properties widget has settled on the controller page before its button is looked up. A
        // page of another type gives null.
        engine()->contextManager()->setContext(StationContext);
        QCoreApplication::processEvents();
        engine()->selectionManager()->selectController(0, SelectionManager::Replace);
        QCoreApplication::processEvents();
        auto *page = qobject_cast<ControllerPropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::ControllerProperties));
        return page ? page->button(ControllerPropertyWidget::AssignmentButton) : nullptr;
    }
    // Clicks the page's button; while the wizard's loop runs, checks the
    // frame and presses its Cancel by the given means.
    void launchAndCancel(const std::function<void(QPushButton *)> &pressCancel)
    {
        QToolButton *change = changeControllerButton();
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("ControllerPropertyWidget"));
        ASSERT_TRUE(change->isVisible());
        ASSERT_NE(change->defaultAction(), nullptr);
        EXPECT_EQ(change->defaultAction()->text(), QStringLiteral("Change controller..."));
        bool checked = false;
        // The callback refers to checked and pressCancel in this call's frame, so it is valid only
        // while launchAndCancel runs; whenOpen is emptied again below.
        whenOpen = [&] {
            HelperWidget *frame = opened;
            // A failed assertion here leaves only the lambda. checked then stays false, and the
            // expectation after the wait reports it.
            ASSERT_NE(frame, nullptr);
            // The first show happens inside exec.
            for (QDeadlineTimer until(30000); !frame->isVisible() && !until.hasExpired();)
                QTest::qWait(10);
            EXPECT_TRUE(frame->isVisible());
            EXPECT_EQ(frame->parentWidget(), static_cast<QWidget *>(gui()));
            // A child's geometry is in its parent's coordinates, so equality with rect() means
            // full cover: in a window of 1400 by 900 both are 0, 0, 1400, 900.
            EXPECT_EQ(frame->geometry(), gui()->rect());
            EXPECT_EQ(static_cast<HelperTest::TestWizard *>(frame)->current(), 0);
            EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath(RealXDrag::inChild(LaunchUnderXMarker)
                                                                   ? "helper_frame_launched_under_x.png"
                                                                   : "helper_frame_launched.png")));
            checked = true;
            pressCancel(frame->findChild<QPushButton *>(QStringLiteral("cancelButton")));
        };
        const QPoint centre = change->rect().center();
        if (RealXDrag::inChild(LaunchUnderXMarker)) {
            RealXDrag::PointerRun pointer(RealXDrag::clickSteps(change, centre));
            EXPECT_TRUE(pointer.finish());
        } else {
            QTest::mouseClick(change, Qt::LeftButton, Qt::NoModifier, centre);
        }
        // opened turns null by itself when the wizard is deleted. qWait also delivers deferred
        // deletes; after 30 seconds the loop gives up and the expectation on opened fails.
        for (QDeadlineTimer until(30000); opened && !until.hasExpired();)
            QTest::qWait(10);
        whenOpen = nullptr;
        EXPECT_TRUE(checked) << "the wizard ran";
        EXPECT_FALSE(opened) << "the runner destroyed it";
        // The list is empty before the launch too, so this says something only together with
        // checked, which proves that the launcher ran.
        EXPECT_TRUE(launchedWith.isEmpty());
        EXPECT_TRUE(log.filter(QStringLiteral("AssignControllerHelper")).isEmpty())
            << log.join(' ').toStdString();
    }

    LumekApp &app = ShellTest::app();
    QPointer<HelperWidget> opened;
    std::function<void()> whenOpen;
    QVariantList launchedWith;
    QStringList log;
};

} // namespace

TEST_F(HelperLaunch, ChangeControllerOpensTheRegisteredWizardOverTheWindow)
{
    launchAndCancel([](QPushButton *cancel) { QTest::mouseClick(cancel, Qt::LeftButton); });
    // Replaces the fixture's launcher, so opened and launchedWith play no part from here on. The
    // zero timer rejects once the wizard's loop turns.
    WizardLauncher::registerWizard(QStringLiteral("AssignControllerHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       auto *wizard = new HelperTest::TestWizard(engine, 1);
                                       QTimer::singleShot(0, wizard, [wizard] { wizard->reject(); });
                                       return runHelper(wizard);
                                   });
    // The caller's answer is the wizard's.
    EXPECT_EQ(WizardLauncher::exec(engine(), QStringLiteral("AssignControllerHelper")), 0)
        << "Cancel answers 0";
    WizardLauncher::registerWizard(QStringLiteral("AssignControllerHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       auto *wizard = new HelperTest::TestWizard(engine, 1);
                                       QTimer::singleShot(0, wizard, [wizard] { wizard->accept(); });
                                       return runHelper(wizard);
                                   });
    EXPECT_EQ(WizardLauncher::exec(engine(), QStringLiteral("AssignControllerHelper")), 1)
        << "Finish answers 1";
}

TEST_F(HelperLaunch, ChangeControllerOpensTheWizardUnderARealPointer)
{
    // SetUp has already run by this point, in the child as well, where it placed the window at 0,
    // 0 for the pointer.
    if (!RealXDrag::runsInChild(LaunchUnderXMarker, QStringLiteral("1280x800x24")))
        return;
    // Held outside the callback, because the pointer run must outlive it: the callback returns to
    // the wizard's loop, which has to turn for the click to arrive. The run is finished after
    // launchAndCancel returns.
    std::unique_ptr<RealXDrag::PointerRun> cancelClick;
    launchAndCancel([&](QPushButton *cancel) {
        // The press comes from outside while the wizard's loop runs.
        cancelClick =
            std::make_unique<RealXDrag::PointerRun>(RealXDrag::clickSteps(cancel, cancel->rect().center()));
    });
    // Stays null when the callback never got as far as Cancel; launchAndCancel has reported that
    // already.
    if (cancelClick) {
        EXPECT_TRUE(cancelClick->finish());
    }
}
