// The remote-site pages inside a wizard of their own: the module's page ids,
// its flows through the frame's buttons against the real cloud client and
// the service stub on this run's loopback, the two-factor step and what the
// pages remember.

#include "cloud_test_support.h"
#include "shown_window_fixture.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/online_cloud_provider_library.h"
#include "orbisk/helpers/cloud/cloud_connection_configurator.h"
#include "orbisk/helpers/cloud/cloud_connection_helper_module.h"
#include "orbisk/helpers/cloud/cloud_connection_pages.h"
#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/models/cloud_site_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/cloud_two_factor_authentication_widget.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/tests/helper_test_wizard.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using HelperTest::execWith;
using State = CloudConnectionConfigurator::State;

// A host of four pages of its own, numbered 0 to 3, with the module after.
class HostWizard : public HelperWidget
{
public:
    // Builds the pages 0 to 3 first and then the two modules. The order of the modules matters:
    // each takes its page ids from the wizard as it is built, so module gets -1 to -5 and second
    // gets -6 to -10.
    explicit HostWizard(OnlineCloudProviderLibrary *providers) : HelperWidget(nullptr, nullptr)
    {
        for (int id = 0; id < 4; ++id) {
            auto *page = new HelperInfoPage(this);
            page->setTitle(QStringLiteral("Own page %1").arg(id));
            addPage(id, page);
        }
        module = new CloudConnectionHelperModule(this, providers);
        second = new CloudConnectionHelperModule(this, providers);
    }
    // Neither module is reached by the base class call alone in this host, so a language change is
    // handed to both by name before the wizard's own texts follow.
    void retranslateUi() override
    {
        module->retranslate();
        second->retranslate();
        HelperWidget::retranslateUi();
    }
    CloudConnectionHelperModule *module;
    CloudConnectionHelperModule *second;
};

// Gives each test a provider library read from a temporary folder and a running front. A
// HostWizard keeps using the raw provider pointer it is given, which holds because the wizard is a
// local of the test body and so is gone before the fixture's members are.
class CloudConnectionModule : public ShellTest::ShownWindowTest
{
protected:
    void SetUp() override
    {
        ShellTest::ShownWindowTest::SetUp();
        // The provider list is written and closed before the library is given the folder, so its
        // contents are on disk whenever the library reads them.
        QFile file(m_folder.filePath(OnlineCloudProviderLibrary::FileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The origin and the API domain differ on purpose of the flow: a user types
        // portal.cloud.test, while requests go to the loopback address. The name is what the login
        // page shows in its title and subtitle.
        file.write(R"([{"origin":"portal.cloud.test","apiDomain":"127.0.0.1","name":"Test Portal"}])");
        file.close();
        providers = std::make_unique<OnlineCloudProviderLibrary>(m_folder.path());
        const QJsonObject sites = QJsonDocument::fromJson(R"({"data":[
            {"id":"site-1","type":"projects","attributes":{"name":"Harbour"}},
            {"id":"site-2","type":"projects","attributes":{"name":"Atrium"}}]})")
                                      .object();
        // Only the site listing of user-7 gets a scripted body here. The login answers, including
        // the refused password and the second factor, come from the front itself.
        front = std::make_unique<CloudTest::CloudFront>(
            QJsonObject{{"GET /users/user-7/projects", QJsonObject{{"status", 200}, {"body", sites}}}});
        ASSERT_TRUE(front->ok()) << front->errors().toStdString();
        // The settings are one instance for the whole process and the pages write both keys.
        // Without this reset, a value left by an earlier test could fill a field or satisfy a
        // check that the running test has not earned.
        VersionedSettings::instance().setValue(SelectCloudPortalPage::LastOriginDomainKey, QString());
        VersionedSettings::instance().setValue(CloudLoginPage::LastUsernameKey, QString());
    }
    // Searches the whole widget tree by object name and returns null if there is no such button.
    // Callers that use the result directly rely on the name being present.
    QPushButton *button(HelperWidget &wizard, const char *name)
    {
        return wizard.findChild<QPushButton *>(QLatin1String(name));
    }
    // Clicks a wizard button as a user would. A disabled or hidden button must not be clicked,
    // because the click would have no effect and the test would only fail later, at some wait. A
    // failed ASSERT leaves this helper only, and the calling lambda goes on with its next line.
    void press(HelperWidget &wizard, const char *name)
    {
        QPushButton *b = button(wizard, name);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Page changes can hang on an answer from the front, so the current page is polled rather than
    // compared once. The result is returned instead of asserted, which lets the caller's own
    // ASSERT_TRUE end its lambda.
    bool waitForPage(HelperWidget &wizard, HelperPage *page)
    {
        return CloudTest::waitFor([&] { return wizard.currentPage() == page; }, 20000);
    }

    // Both are pointers because they are built in SetUp, after the files and routes they need. A
    // test can also replace the front with one that has other routes.
    std::unique_ptr<OnlineCloudProviderLibrary> providers;
    std::unique_ptr<CloudTest::CloudFront> front;

private:
    QTemporaryDir m_folder;
};

} // namespace

// Checks that the ids of two modules in one wizard never meet, either with each other or with the
// host's ids 0 to 3. Negative ids leave the host free to number its own pages from zero.
TEST_F(CloudConnectionModule, PageIdsCountDownAcrossModules)
{
    HostWizard wizard(providers.get());
    // Page number n of the first module has the id -1 - n, so number 4 gives -5 and the second
    // module carries on at -6.
    for (int number = 0; number < 5; ++number)
        EXPECT_EQ(wizard.module->pageId(number), std::optional<HelperPageId>(-1 - number)) << number;
    EXPECT_EQ(wizard.second->pageId(0), std::optional<HelperPageId>(-6));
    EXPECT_EQ(wizard.second->pageId(4), std::optional<HelperPageId>(-10));
    // Numbers run from 0 to 4, so 5 is the first one past the end and gives an empty optional
    // rather than an id that belongs to the second module.
    EXPECT_FALSE(wizard.module->pageId(5).has_value());
    EXPECT_FALSE(wizard.module->setCurrentPage(7)) << "a number never allocated";
    EXPECT_TRUE(wizard.module->waitPage()->flags() & HelperPage::NoBackTarget);
}

// Walks the whole Connect flow: configure page, portal, login with a refused password, second
// factor with a refused code, site choice, and back to the configure page for the commit. Each
// stage starts from the state the one before it left, so the blocks can't be reordered.
TEST_F(CloudConnectionModule, ConnectLoginAndSiteThroughTheButtons)
{
    HostWizard wizard(providers.get());
    const auto original = std::make_shared<CloudConnection>();
    // Captured by reference, so the test can change the handler's answer while the wizard runs:
    // false for the first commit, true for the second.
    bool handlerAnswer = false;
    int commits = 0;
    wizard.module->setCommitHandler([&] {
        ++commits;
        return handlerAnswer;
    });
    CloudConnectionHelperModule &module = *wizard.module;
    // The lambda runs while the wizard is executing, and execWith returns the wizard's result code
    // afterwards. A failed ASSERT inside the lambda leaves only the lambda, which is why the
    // result and the commit count are checked again outside.
    const int result = execWith(
        wizard,
        [&] {
            // The module edits a connection of its own, read through module.connection(). The one
            // passed in stays untouched, as the check after the run confirms.
            ASSERT_TRUE(module.start(original));
            ConfigureCloudConnectionPage *configure = module.configurePage();
            EXPECT_EQ(wizard.currentPage(), configure);
            EXPECT_EQ(button(wizard, "finishButton")->text(), QStringLiteral("Commit"));
            EXPECT_EQ(configure->titleLabel()->text(), QStringLiteral("Configure Remote Site connection"));
            // Cards are addressed by index and shown according to the connection's state. With no
            // portal set, card 0 is the way in; card 2 is Logout and card 4 is Change Site, both
            // of interest only after a login.
            ASSERT_TRUE(configure->card(0)->isVisible());
            EXPECT_FALSE(configure->card(5)->isVisible());
            QTest::mouseClick(configure->card(0), Qt::LeftButton);
            ASSERT_TRUE(waitForPage(wizard, module.portalPage()));

            // The portal page: unknown domains keep Next off; the text is remembered.
            QLineEdit *domain = module.portalPage()->domainField();
            // This domain has no entry in the provider file written by SetUp, while the next one
            // does. Only a listed domain turns Next on.
            domain->setText(QStringLiteral("elsewhere.test"));
            EXPECT_FALSE(button(wizard, "nextButton")->isEnabled());
            domain->setText(QStringLiteral("portal.cloud.test"));
            press(wizard, "nextButton");
            ASSERT_TRUE(waitForPage(wizard, module.loginPage()));
            EXPECT_EQ(VersionedSettings::instance().value(SelectCloudPortalPage::LastOriginDomainKey).toString(),
                      QStringLiteral("portal.cloud.test"));

            // A refused password: the cloud's text, the password selected, nothing stored.
            CloudLoginPage *login = module.loginPage();
            // The title uses the provider's name, which shows that the typed domain was matched to
            // its entry in the list.
            EXPECT_EQ(login->header()->title(), QStringLiteral("Login to Test Portal"));
            EXPECT_EQ(button(wizard, "nextButton")->text(), QStringLiteral("Login"));
            login->loginWidget()->setUsername(QStringLiteral("twofactor@example.test"));
            login->loginWidget()->passwordField()->setText(QStringLiteral("wrong"));
            press(wizard, "nextButton");
            // A refusal brings the page back to Ready, so the user can try again without leaving
            // it.
            ASSERT_TRUE(CloudTest::waitFor([&] { return login->step() == CloudLoginPage::Step::Ready; }));
            EXPECT_EQ(login->loginWidget()->messageLabel()->text(), QStringLiteral("Invalid email or password"));
            // The user name is remembered only once the password has been accepted, so a refused
            // attempt leaves the key empty.
            EXPECT_TRUE(VersionedSettings::instance().value(CloudLoginPage::LastUsernameKey).toString().isEmpty());

            // The second factor: a wrong code, then the right one.
            login->loginWidget()->passwordField()->setText(QStringLiteral("correct horse"));
            press(wizard, "nextButton");
            ASSERT_TRUE(CloudTest::waitFor([&] { return login->step() == CloudLoginPage::Step::CodeRequired; }));
            EXPECT_EQ(login->stack()->currentWidget(), login->codeWidget());
            EXPECT_EQ(login->header()->subtitle(), QStringLiteral("Test Portal requires two-factor authentication."));
            // The name is already stored at this point: the accepted password is enough, and the
            // code has not been asked for yet.
            EXPECT_EQ(VersionedSettings::instance().value(CloudLoginPage::LastUsernameKey).toString(),
                      QStringLiteral("twofactor@example.test"));
            // Five digits keep Next off. The sixth completes 654321, which is long enough to send
            // but is not the code the front accepts.
            QTest::keyClicks(login->codeWidget()->codeField(), QStringLiteral("65432"));
            EXPECT_FALSE(button(wizard, "nextButton")->isEnabled()) << "five digits";
            QTest::keyClicks(login->codeWidget()->codeField(), QStringLiteral("1"));
            press(wizard, "nextButton");
            // The step is CodeRequired both before the press and after the refusal, so the error
            // text checked next is what shows that an answer came back.
            ASSERT_TRUE(CloudTest::waitFor([&] { return login->step() == CloudLoginPage::Step::CodeRequired; }));
            EXPECT_EQ(login->codeWidget()->errorLabel()->text(), QStringLiteral("Invalid one-time password"));
            // The field has to be emptied after a refusal. Otherwise the six digits typed next
            // would be added to the old ones instead of making up 123456.
            EXPECT_TRUE(login->codeWidget()->pin().isEmpty());
            EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("cloud_login_two_factor_error.png")));
            QTest::keyClicks(login->codeWidget()->codeField(), QStringLiteral("123456"));
            press(wizard, "nextButton");

            // The site list comes, the wait page gives way to the site page.
            ASSERT_TRUE(waitForPage(wizard, module.sitePage())) << front->log().join('\n').toStdString();
            EXPECT_FALSE(button(wizard, "finishButton")->isEnabled()) << "no site checked yet";
            EXPECT_EQ(button(wizard, "finishButton")->text(), QStringLiteral("Select Site"));
            CloudSiteModel *sites = module.configurator()->siteModel();
            // Asserted rather than expected, because row 1 is used below and needs two rows to
            // exist.
            ASSERT_EQ(sites->rowCount(), 2);
            // The tick is set through the model, without a mouse click. The finish button must
            // follow the model's state, whichever way it was changed.
            ASSERT_TRUE(sites->setData(sites->index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
            EXPECT_TRUE(button(wizard, "finishButton")->isEnabled());
            press(wizard, "finishButton");
            ASSERT_TRUE(waitForPage(wizard, configure));
            // The name is read from the ticked row instead of being written out, so the test
            // doesn't depend on how the model sorts the two sites.
            const QString chosen = sites->index(1, 0).data().toString();
            EXPECT_EQ(module.connection()->siteName(), chosen);
            EXPECT_EQ(configure->card(4)->cardStyle.subtitle, chosen) << "Change Site names the site";
            EXPECT_TRUE(configure->card(2)->isVisible()) << "Logout";
            EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("cloud_configure_page_logged_in.png")));

            // The handler still answers false, so this press counts one commit and leaves the
            // wizard open. The second press, with the answer now true, closes it as accepted and
            // makes the count 2.
            press(wizard, "finishButton");
            EXPECT_EQ(commits, 1);
            EXPECT_TRUE(wizard.isVisible()) << "a handler that answers false keeps the wizard";
            handlerAnswer = true;
            press(wizard, "finishButton");
        },
        60000);
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(commits, 2);
    EXPECT_TRUE(original->originDomain().isEmpty()) << "the connection handed in never changes";
    // Read back after the pages are gone.
    EXPECT_EQ(VersionedSettings::instance().value(CloudLoginPage::LastUsernameKey).toString(),
              QStringLiteral("twofactor@example.test"));
}

// Covers the Login flow for a connection that already has a portal and a site. An account that
// can't log in yet is tried first, then a login is cancelled while its answer is still on the way.
TEST_F(CloudConnectionModule, CancelAndLateAnswersLeaveTheConnectionAsItWas)
{
    // The login answer is held back; the user leaves meanwhile.
    front.reset();
    // The old front was destroyed on the line before, because make_unique builds the new one
    // before the assignment would drop the old, and two would then run at once. The new front
    // delays each login answer, which leaves time to press Cancel.
    front = std::make_unique<CloudTest::CloudFront>(QJsonObject{{"POST /authenticate", QJsonObject{{"delay", 1}}}});
    ASSERT_TRUE(front->ok());
    HostWizard wizard(providers.get());
    auto original = std::make_shared<CloudConnection>();
    // With a portal and a site but no login, the configure page offers card 1, Login, instead of
    // starting from the portal page.
    original->setOriginDomain("portal.cloud.test");
    original->setApiHost(QStringLiteral("127.0.0.1"));
    original->setSite(QStringLiteral("site-1"), QStringLiteral("Harbour"));
    CloudConnectionHelperModule &module = *wizard.module;
    execWith(
        wizard,
        [&] {
            ASSERT_TRUE(module.start(original));
            // A clone keeps the values as they were before the login. A pointer to the module's
            // connection would follow later changes and compare equal to itself.
            const std::unique_ptr<CloudConnection> before = module.connection()->clone();
            EXPECT_TRUE(module.configurePage()->card(1)->isVisible()) << "Login to Test Portal";
            QTest::mouseClick(module.configurePage()->card(1), Qt::LeftButton);
            ASSERT_TRUE(waitForPage(wizard, module.loginPage()));
            // Login started from its own card is the last step of its flow, so the finish button
            // carries the text here. In the Connect flow the same page uses Next, since the site
            // page still follows.
            EXPECT_EQ(button(wizard, "finishButton")->text(), QStringLiteral("Login")) << "the Login flow finishes";
            module.loginPage()->loginWidget()->setUsername(QStringLiteral("setup@example.test"));
            module.loginPage()->loginWidget()->passwordField()->setText(QStringLiteral("correct horse"));
            press(wizard, "finishButton");
            // An account that must first set up its second factor ends in Idle, not Ready: trying
            // again with the same details can't help, so the button stays off.
            ASSERT_TRUE(CloudTest::waitFor([&] { return module.loginPage()->step() == CloudLoginPage::Step::Idle; }));
            EXPECT_EQ(module.loginPage()->loginWidget()->messageLabel()->text(),
                      QStringLiteral("This account requires two factor authentication. Please set this up on the "
                                     "Remote Site then try to login again."));
            EXPECT_FALSE(button(wizard, "finishButton")->isEnabled());

            // Called directly to put the page back into the state it has on being entered, so that
            // a second account can be tried without leaving it.
            module.loginPage()->entered();
            module.loginPage()->loginWidget()->setUsername(QStringLiteral("plain@example.test"));
            module.loginPage()->loginWidget()->passwordField()->setText(QStringLiteral("correct horse"));
            press(wizard, "finishButton");
            // Cancel has to fall after the request has reached the front and before its answer is
            // back, so the test waits for the arrival, not for the answer.
            ASSERT_TRUE(front->waitForArrival(QStringLiteral("POST /authenticate")));
            press(wizard, "cancelButton");
            ASSERT_TRUE(waitForPage(wizard, module.configurePage()));
            EXPECT_TRUE(wizard.isVisible()) << "Cancel inside the module keeps the wizard";
            // Two logins were sent, one for each account, so the second line in the log belongs to
            // the cancelled one. Comparing earlier would say nothing about a late answer.
            ASSERT_TRUE(front->waitForLines(2, 20000)) << front->log().join(QLatin1Char(10)).toStdString();
            // Leaves some time for the late answer to reach the client before the page, the state
            // and the connection are compared.
            CloudTest::settle(300);
            EXPECT_EQ(wizard.currentPage(), module.configurePage());
            EXPECT_EQ(module.configurator()->state(), State::Idle);
            EXPECT_TRUE(*module.connection() == *before) << "no late effect";
            // Cancel only went back to the configure page, so the wizard has to be closed here for
            // execWith to return.
            wizard.reject();
        },
        60000);
    EXPECT_FALSE(original->isConnected());
}
