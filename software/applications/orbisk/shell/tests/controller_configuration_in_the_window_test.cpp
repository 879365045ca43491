// The controller configuration wizard as a person meets it in the running
// program: the project's controller is the fake controller of the tests;
// "Configure controller..." on its page opens the settings menu; SNTP goes
// on with a server, the storage is formatted and the wizard waits for the
// reboot, an account is added, and Close ends the wizard.

#include "live_controller_support.h"
#include "shown_window_fixture.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/controller_configuration/configure_controller_helper.h"
#include "orbisk/helpers/controller_configuration/configure_controller_pages.h"
#include "orbisk/helpers/controller_configuration/controller_user_pages.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/account_edit_widgets.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/switch_control.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_watcher.h"
#include "tarnix_widgets/input/ip_address_edit.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ControllerConfigurationInTheWindow : public ShellTest::ShownWindowTest
{
protected:
    QAction *action(int id) const { return engine()->controllerPropertyModel()->action(id); }
    QToolButton *buttonFor(QAction *wanted) const
    {
        for (QToolButton *button : gui()->findChildren<QToolButton *>())
            if (button->defaultAction() == wanted && button->isVisible())
                return button;
        return nullptr;
    }
};

QPushButton *frameButton(QWidget *wizard, const char *name)
{
    return wizard->findChild<QPushButton *>(QLatin1String(name));
}

bool pressOverlayButton(QWidget *host, const QString &text)
{
    for (auto *overlay : host->window()->findChildren<LumekMessageOverlayDialog *>())
        if (overlay->isVisible())
            for (QAbstractButton *b : overlay->buttonBox()->buttons())
                if (b->text() == text) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return true;
                }
    return false;
}

void pressWhenShown(QWidget *host, const QString &text, int tries = 500)
{
    QTimer::singleShot(10, host, [host, text, tries] {
        if (!pressOverlayButton(host, text) && tries > 0)
            pressWhenShown(host, text, tries - 1);
    });
}

} // namespace

TEST_F(ControllerConfigurationInTheWindow, SntpFormatAndAUserFromTheControllerPage)
{
    NETTEST_IN_NAMESPACE();
    NetTest::FakeNode fake;
    NodeController *nodes = engine()->nodeController();
    nodes->setLoginConstants(NetTest::testLoginConstants());
    QJsonObject spec = NetTest::nodeSpec(ShellTest::FakeControllerSerial);
    spec["groups"] = 7;
    ASSERT_TRUE(fake.startPeer());
    fake.command(spec);
    ASSERT_TRUE(ShellTest::bindProjectController(db));
    NodeWatcher watcher(nodes);
    watcher.setKey(NetTest::controllerKey(ShellTest::FakeControllerSerial));
    ASSERT_TRUE(NetTest::waitUntil([&] { return watcher.hasLiveSession() && watcher.isUnavailable(); }, 20000));

    engine()->contextManager()->setContext(StationContext);
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    settle();
    QAction *configure = action(ControllerPropertyModel::ConfigureControllerAction);
    ASSERT_NE(configure, nullptr);
    ASSERT_TRUE(NetTest::waitUntil([&] { return configure->isVisible() && configure->isEnabled(); }, 20000));

    bool walked = false;
    const std::function<void()> steps = [&] {
        ConfigureControllerHelper *wizard = nullptr;
        ASSERT_TRUE(NetTest::waitUntil(
            [&] { return (wizard = gui()->findChild<ConfigureControllerHelper *>()) && wizard->isVisible(); }, 20000));
        auto reach = [&](HelperPageId id, int ms = 10000) {
            return NetTest::waitUntil([&] { return wizard->currentPageId() == id; }, ms);
        };
        auto shot = [&](const char *name) { gui()->grab().save(ShellTest::shotPath(name)); };
        QPushButton *finish = frameButton(wizard, "finishButton");
        ASSERT_TRUE(reach(ConfigureControllerHelper::MenuPage));
        auto *menu = dynamic_cast<ConfigureControllerMenuPage *>(wizard->currentPage());
        ASSERT_NE(menu, nullptr);
        shot("controller_configuration_window_menu.png");

        // Clock, SNTP on with a server, Commit.
        QTest::mouseClick(menu->card(11), Qt::LeftButton);
        ASSERT_TRUE(reach(ConfigureControllerHelper::ClockPage));
        auto *clock = dynamic_cast<ConfigureControllerClockPage *>(wizard->currentPage());
        QTest::mouseClick(clock->findItem(14u), Qt::LeftButton);
        ASSERT_TRUE(reach(ConfigureControllerHelper::SntpPage));
        auto *sntp = dynamic_cast<ConfigureControllerSntpPage *>(wizard->currentPage());
        QTest::mouseClick(sntp->switchControl(), Qt::LeftButton);
        sntp->addressEdit()->setFocus();
        QTest::keyClicks(sntp->addressEdit(), QStringLiteral("10.38.0.5"));
        ASSERT_TRUE(finish->isEnabled());
        shot("controller_configuration_window_sntp.png");
        size_t from = fake.eventCount();
        QTest::mouseClick(finish, Qt::LeftButton);
        const QByteArray block = NetTest::waitForMessage(fake, "tcp", NetMessage::NETWORK_CONFIG, from);
        ASSERT_EQ(block.size(), 57);
        EXPECT_TRUE(qFromBigEndian<quint32>(block.constData() + 12) & 0x8);
        EXPECT_EQ(qFromBigEndian<quint32>(block.constData() + 32), 0x0A260005u);
        ASSERT_TRUE(reach(ConfigureControllerHelper::ClockPage));
        QTest::mouseClick(frameButton(wizard, "backButton"), Qt::LeftButton);
        ASSERT_TRUE(reach(ConfigureControllerHelper::MenuPage));

        // Storage, Format, the reboot wait ends on the next answer.
        QTest::mouseClick(menu->card(15), Qt::LeftButton);
        ASSERT_TRUE(reach(ConfigureControllerHelper::StoragePage));
        auto *storage = dynamic_cast<ConfigureControllerStoragePage *>(wizard->currentPage());
        from = fake.eventCount();
        pressWhenShown(wizard, QStringLiteral("Format storage"));
        QTest::mouseClick(storage->formatCard(), Qt::LeftButton);
        EXPECT_EQ(NetTest::waitForMessage(fake, "tcp", NetMessage::RESTART, from).size(), 12);
        ASSERT_TRUE(reach(ConfigureControllerHelper::StoragePage, 30000));
        QTest::mouseClick(frameButton(wizard, "backButton"), Qt::LeftButton);
        ASSERT_TRUE(reach(ConfigureControllerHelper::MenuPage));

        // Users: add "operator", back to the menu.
        QTest::mouseClick(menu->card(8), Qt::LeftButton);
        ASSERT_TRUE(reach(ConfigureControllerHelper::UserDatabasePage));
        auto *users = dynamic_cast<UserDatabasePage *>(wizard->currentPage());
        users->objectView()->action(ObjectViewWidget::AddAction)->trigger();
        ASSERT_TRUE(reach(ConfigureControllerHelper::EditUserPage));
        auto *edit = dynamic_cast<EditUserPage *>(wizard->currentPage());
        QTest::keyClicks(edit->usernameEdit()->lineEdit(), QStringLiteral("operator"));
        QTest::keyClicks(edit->passwordEdit()->passwordField()->lineEdit(), QStringLiteral("secret1"));
        QTest::keyClicks(edit->passwordEdit()->confirmationField()->lineEdit(), QStringLiteral("secret1"));
        from = fake.eventCount();
        QTest::mouseClick(finish, Qt::LeftButton);
        const QByteArray added = NetTest::waitForMessage(fake, "tcp", NetMessage::USER_DATABASE, from);
        EXPECT_EQ(QByteArray(added.constData() + 14, 8), QByteArray("operator"));
        ASSERT_TRUE(reach(ConfigureControllerHelper::UserDatabasePage));
        QTest::mouseClick(frameButton(wizard, "backButton"), Qt::LeftButton);
        ASSERT_TRUE(reach(ConfigureControllerHelper::MenuPage));
        EXPECT_EQ(finish->text(), QStringLiteral("Close"));
        walked = true;
        QTest::mouseClick(finish, Qt::LeftButton);
    };
    QTimer::singleShot(0, gui(), [&] {
        steps();
        // A failed step must not leave the modal wizard open.
        if (!walked)
            if (auto *wizard = gui()->findChild<ConfigureControllerHelper *>())
                wizard->QDialog::reject();
    });
    QToolButton *button = buttonFor(configure);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        configure->trigger();
    EXPECT_TRUE(walked);
    EXPECT_EQ(gui()->findChild<ConfigureControllerHelper *>(), nullptr) << "closed and destroyed";
}
