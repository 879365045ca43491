// The login wizard as a person meets it in the running program: the
// project's controller is the fake controller of the tests, secured; "Log
// in..." on the controller page opens the wizard, a wrong password keeps it
// open with the password selected, the right one closes it and the page
// then offers "Log out".

#include "live_controller_support.h"
#include "shown_window_fixture.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/authenticate_user_helper.h"
#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs against the real main window: the tests reach the controller page's actions through the
// engine's property model and find the wizard among the window's children.
class ControllerLoginWizard : public ShellTest::ShownWindowTest
{
protected:
    QAction *action(int id) const { return engine()->controllerPropertyModel()->action(id); }
    // The tool button a person clicks for the action, on the controller page.
    QToolButton *buttonFor(QAction *wanted) const
    {
        // Matching on the default action alone is not enough, since a hidden button may carry the
        // same action and could not be clicked. Returns null when no visible button has it; the
        // caller then triggers the action directly.
        for (QToolButton *button : gui()->findChildren<QToolButton *>())
            if (button->defaultAction() == wanted && button->isVisible())
                return button;
        return nullptr;
    }
};

} // namespace

TEST_F(ControllerLoginWizard, AWrongPasswordKeepsItOpenAndTheRightOneLogsIn)
{
    NETTEST_IN_NAMESPACE();
    NetTest::FakeNode fake;
    NodeController *nodes = engine()->nodeController();
    nodes->setLoginConstants(NetTest::testLoginConstants());
    QJsonObject spec = NetTest::nodeSpec(ShellTest::FakeControllerSerial);
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    ASSERT_TRUE(fake.startPeer());
    fake.command(spec);
    ASSERT_TRUE(ShellTest::bindProjectController(db));
    NodeWatcher watcher(nodes);
    watcher.setKey(NetTest::controllerKey(ShellTest::FakeControllerSerial));
    // In this test isUnavailable() is false while the fake waits for a login and true once the
    // login went through, so it is checked again with the opposite sense at the end. The connected
    // flag is needed too, so that the wait does not end before there is a connection.
    ASSERT_TRUE(NetTest::waitUntil([&] { return (watcher.nodeInfo().flags & NodeInfo::NODE_CONNECTED) && !watcher.isUnavailable(); }, 20000))
        << "the fake asks for a login";

    engine()->contextManager()->setContext(StationContext);
    // The context is set first, then the selection; settle() lets the window follow both before
    // the actions are looked at.
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    settle();
    QAction *logIn = action(ControllerPropertyModel::LogInAction);
    ASSERT_NE(logIn, nullptr);
    ASSERT_TRUE(NetTest::waitUntil([&] { return logIn->isVisible(); }, 20000));
    EXPECT_FALSE(action(ControllerPropertyModel::LogOutAction)->isVisible());

    bool checked = false;
    // Queued before the click because opening the wizard blocks until it closes: this code runs in
    // the wizard's own event loop. Capturing by reference works since the test function is still
    // on the stack then. An ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, gui(), [&] {
        AuthenticateUserHelper *wizard = nullptr;
        // The wizard may not exist yet when the timer fires, so each try looks it up again and
        // stores the pointer for the steps below.
        ASSERT_TRUE(NetTest::waitUntil(
            [&] { return (wizard = gui()->findChild<AuthenticateUserHelper *>()) && wizard->isVisible(); }, 20000));
        NodeLoginPage *page = wizard->loginPage();
        auto *finish = wizard->findChild<QPushButton *>(QStringLiteral("finishButton"));
        EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Authenticate"));
        EXPECT_EQ(finish->text(), QStringLiteral("Log In"));
        EXPECT_EQ(page->header()->subtitle(), QStringLiteral("Enter your credentials to access restricted functions."));
        EXPECT_FALSE(finish->isEnabled()) << "both fields empty";
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("controller_login_page_before.png")));

        QLineEdit *user = page->form()->usernameField();
        QLineEdit *password = page->form()->passwordField()->lineEdit();
        QTest::keyClicks(user, QStringLiteral("admin"));
        QTest::keyClicks(password, QStringLiteral("wrong"));
        ASSERT_TRUE(finish->isEnabled());
        QTest::mouseClick(finish, Qt::LeftButton);
        // The refusal comes back over the network. The selected password is the visible sign that
        // it has arrived; checking the wizard earlier would prove nothing.
        ASSERT_TRUE(NetTest::waitUntil([&] { return password->selectedText() == QLatin1String("wrong"); }, 10000));
        EXPECT_TRUE(wizard->isVisible()) << "a refusal keeps the wizard";
        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("controller_login_page_refused.png")));

        // Typing replaces the selected text, so the field holds "secret" and not "wrongsecret".
        QTest::keyClicks(password, QStringLiteral("secret"));
        // Set before the last click, which ends the wizard. The test reads it after the wizard has
        // closed, to know that the steps above were really reached.
        checked = true;
        QTest::mouseClick(finish, Qt::LeftButton);
    });
    QToolButton *button = buttonFor(logIn);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        logIn->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(gui()->findChild<AuthenticateUserHelper *>(), nullptr) << "closed and destroyed";
    EXPECT_TRUE(watcher.isUnavailable()) << "logged in";
    // The wizard's end and the watcher's state are checked at once, but the page's actions follow
    // later and need a wait.
    ASSERT_TRUE(NetTest::waitUntil([&] { return action(ControllerPropertyModel::LogOutAction)->isVisible(); }, 10000));
    EXPECT_FALSE(logIn->isVisible());
    settle();
    EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("controller_login_page_after.png")));
    // Two AUTH messages for two clicks: opening the wizard and typing send none.
    EXPECT_EQ(fake.received("tcp", NetMessage::AUTH).size(), 2u) << "one refused, one accepted";
}

// No fake is started here, so the key names a controller that is not on the network, and the
// launcher is called directly instead of through the page's action.
TEST_F(ControllerLoginWizard, CancelClosesWithoutAskingTheController)
{
    const NodeKey key = NetTest::controllerKey("ABSENT");
    // Queued first for the same reason as in the login test: exec() does not return until the
    // wizard is closed, and this click closes it.
    QTimer::singleShot(0, gui(), [&] {
        AuthenticateUserHelper *wizard = nullptr;
        ASSERT_TRUE(NetTest::waitUntil(
            [&] { return (wizard = gui()->findChild<AuthenticateUserHelper *>()) && wizard->isVisible(); }, 20000));
        EXPECT_FALSE(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->isEnabled())
            << "an offline controller cannot be logged in to";
        QTest::mouseClick(wizard->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    // Cancelling yields 0, the same result as a call that never opens a wizard.
    EXPECT_EQ(WizardLauncher::exec(engine(), QStringLiteral("AuthenticateUserHelper"), {QVariant::fromValue(key)}), 0);
    // Nothing is queued to close a wizard this time, so the call has to return by itself when the
    // argument list is empty.
    EXPECT_EQ(WizardLauncher::exec(engine(), QStringLiteral("AuthenticateUserHelper"), {}), 0)
        << "no key: nothing to log in to";
}
