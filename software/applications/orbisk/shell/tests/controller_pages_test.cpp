// The pages every controller wizard shares, against the fake controller in
// a network namespace of the test's own: the login page as a person uses
// it (what goes on the wire, Return, a refusal, a controller that needs no
// login), the waiting page's condition, and the text view's look.

#include "shell_test_support.h"

#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/helper_rich_text_view.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/login_digest.h"
#include "hardware/controller_network/net_message.h"

#include "found_node.h"
#include "network_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace controller_pages {

using NetTest::FoundNode;
using NetTest::nodeSpec;
using NetTest::waitUntil;

class PageWizard : public HelperWidget
{
public:
    PageWizard() : HelperWidget(nullptr, nullptr) {}
};

QByteArray loginBytes(const char *password)
{
    const LoginConstants c = NetTest::testLoginConstants();
    const LoginDigest d = loginDigest(c, passwordDigest(c, QString::fromUtf8(password)), 0x1234);
    return QByteArray(reinterpret_cast<const char *>(d.data()), int(d.size()));
}

std::vector<QByteArray> authMessages(const FoundNode &node)
{
    return node.fake.received("tcp", NetMessage::AUTH);
}

struct LoginFixture
{
    explicit LoginFixture(NodeController *controller) : page(new NodeLoginPage(&wizard, controller))
    {
        wizard.addPage(0, page);
    }
    void type(const QString &user, const QString &password)
    {
        page->form()->setUsername(user);
        page->form()->passwordField()->setText(password);
    }
    QLineEdit *passwordEdit() const { return page->form()->passwordField()->lineEdit(); }

    PageWizard wizard;
    NodeLoginPage *page;
};

// A wrong password is refused with the password selected for retyping; the
// right one, sent by Return in the password field, logs in once. Only the
// digests travel; the password never does.
TEST(ControllerPages, LoginRefusedThenAcceptedSendsOnlyDigests)
{
    NETTEST_IN_NAMESPACE();
    FoundNode node;
    QJsonObject spec = nodeSpec();
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    ASSERT_TRUE(node.start(spec));
    LoginFixture f(&node.controller);
    f.page->watcher()->setKey(node.key);
    f.page->entered();
    QSignalSpy authenticated(f.page, &NodeLoginPage::authenticated);
    ASSERT_FALSE(f.page->watcher()->isUnavailable()) << "the fake asks for a login";
    EXPECT_FALSE(f.page->isComplete()) << "empty fields";

    f.type(QStringLiteral("admin"), QStringLiteral("wrong"));
    EXPECT_TRUE(f.page->isComplete());
    EXPECT_TRUE(f.page->hasCustomNext());
    EXPECT_FALSE(f.page->tryLogin());
    EXPECT_EQ(authenticated.count(), 0);
    EXPECT_EQ(f.page->form()->username(), QStringLiteral("admin")) << "the user name is kept";
    EXPECT_EQ(f.passwordEdit()->selectedText(), QStringLiteral("wrong")) << "selected for retyping";
    EXPECT_FALSE(f.page->form()->messageLabel()->isVisibleTo(f.page)) << "a refusal shows no message";

    f.passwordEdit()->setText(QStringLiteral("secret"));
    QTest::keyClick(f.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(authenticated.count(), 1);
    EXPECT_TRUE(f.page->watcher()->isUnavailable()) << "logged in";

    const auto sent = authMessages(node);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].contains(loginBytes("secret")));
    EXPECT_TRUE(sent[0].contains(loginBytes("wrong")));
    for (const QByteArray &m : sent) {
        EXPECT_FALSE(m.contains("secret"));
        EXPECT_FALSE(m.contains("wrong"));
    }

    // Logged in, Next asks nothing more of the controller and reports nothing.
    EXPECT_TRUE(f.page->tryLogin());
    EXPECT_EQ(authenticated.count(), 1);
    EXPECT_EQ(authMessages(node).size(), 2u);
    // Finish while no login is needed leaves at once.
    EXPECT_TRUE(f.page->canLeave(HelperLeave::Finish));

    // Showing the page again starts from empty fields.
    f.page->entered();
    EXPECT_TRUE(f.page->form()->username().isEmpty());
    EXPECT_TRUE(f.page->form()->password().isEmpty());
}

// Finish on the page logs in first and refuses to finish on a refusal.
TEST(ControllerPages, LoginFinishLogsInFirst)
{
    NETTEST_IN_NAMESPACE();
    FoundNode node;
    QJsonObject spec = nodeSpec();
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    ASSERT_TRUE(node.start(spec));
    LoginFixture f(&node.controller);
    f.page->watcher()->setKey(node.key);
    QSignalSpy authenticated(f.page, &NodeLoginPage::authenticated);
    f.type(QStringLiteral("admin"), QStringLiteral("nope"));
    EXPECT_FALSE(f.page->canLeave(HelperLeave::Finish));
    EXPECT_TRUE(f.page->canLeave(HelperLeave::Back));
    EXPECT_TRUE(f.page->canLeave(HelperLeave::Cancel));
    EXPECT_EQ(authMessages(node).size(), 1u) << "Back and Cancel send nothing";
    f.type(QStringLiteral("admin"), QStringLiteral("secret"));
    EXPECT_TRUE(f.page->canLeave(HelperLeave::Finish));
    EXPECT_EQ(authenticated.count(), 1);
}

// A controller whose session already holds the rights: Next answers true
// without a login and without reporting one, so the wizard stays.
TEST(ControllerPages, LoginNotNeededSendsNothing)
{
    NETTEST_IN_NAMESPACE();
    FoundNode node;
    QJsonObject spec = nodeSpec();
    spec["groups"] = 4;
    ASSERT_TRUE(node.start(spec));
    LoginFixture f(&node.controller);
    f.page->watcher()->setKey(node.key);
    ASSERT_TRUE(waitUntil([&] { return f.page->watcher()->isUnavailable(); }));
    QSignalSpy authenticated(f.page, &NodeLoginPage::authenticated);
    f.type(QStringLiteral("admin"), QStringLiteral("secret"));
    ASSERT_TRUE(f.page->hasCustomNext());
    f.page->next();
    EXPECT_TRUE(f.page->tryLogin());
    EXPECT_EQ(authenticated.count(), 0);
    EXPECT_TRUE(authMessages(node).empty());
}

// Title, message line and the Next text follow the key, the controller's
// presence and retranslation.
TEST(ControllerPages, LoginTextsFollowTheKey)
{
    NETTEST_IN_NAMESPACE();
    FoundNode node;
    ASSERT_TRUE(node.start());
    LoginFixture f(&node.controller);
    LumekHeaderLabel *header = f.page->header();
    QLabel *message = f.page->form()->messageLabel();
    f.page->retranslateUi();
    EXPECT_EQ(f.page->nextText(), QStringLiteral("Log In"));
    EXPECT_TRUE(header->title().isEmpty()) << "no serial";
    EXPECT_TRUE(message->text().isEmpty());

    f.page->watcher()->setKey(node.key);
    EXPECT_EQ(f.page->nextText(), QStringLiteral("Log in")) << "after a node change";
    EXPECT_EQ(header->title(), QStringLiteral("Security is enabled on %1").arg(f.page->watcher()->displayName()));
    EXPECT_TRUE(message->text().isEmpty()) << "reachable";
    f.page->setPrompt(QStringLiteral("You must log in to upload the project."));
    EXPECT_EQ(header->subtitle(), QStringLiteral("You must log in to upload the project."));

    NodeKey absent = node.key;
    absent.serial = QStringLiteral("0FF11E");
    f.page->watcher()->setKey(absent);
    EXPECT_EQ(message->text(), QStringLiteral("%1 is not online.").arg(f.page->watcher()->displayName()));
    EXPECT_FALSE(message->isHidden());
    f.type(QStringLiteral("admin"), QStringLiteral("secret"));
    EXPECT_FALSE(f.page->isComplete()) << "Next is disabled while the controller is offline";
    EXPECT_EQ(f.page->flags() & HelperPage::NoBackTarget, HelperPage::NoBackTarget);
}

class PredicateWizard : public HelperWidget
{
public:
    PredicateWizard() : HelperWidget(nullptr, nullptr), page(new WaitForPredicatePage(this)) { addPage(0, page); }
    WaitForPredicatePage *page;
};

// The waiting page completes at once without a condition, polls one until
// it holds, and ends without completing when it is left.
TEST(ControllerPages, WaitingPageCompletesWhenItsConditionHolds)
{
    PredicateWizard wizard;
    WaitForPredicatePage *page = wizard.page;
    QSignalSpy complete(page, &AbstractHelperProgressPage::complete);
    page->enter();
    ASSERT_TRUE(complete.wait(5000)) << "no condition";

    int evaluations = 0;
    page->text = QStringLiteral("Configuring network...");
    page->detailText = QStringLiteral("This might take a little while.");
    page->setPredicate(Predicate::wrap([&] { return ++evaluations == 3; }));
    complete.clear();
    page->enter();
    ASSERT_TRUE(complete.wait(5000));
    EXPECT_EQ(evaluations, 3);
    EXPECT_EQ(page->header()->title(), QStringLiteral("Configuring network..."));
    EXPECT_EQ(page->header()->subtitle(), QStringLiteral("This might take a little while."));

    // Left on the fifth pass: the wait stops and nothing completes.
    evaluations = 0;
    page->setPredicate(Predicate::wrap([&] {
        if (++evaluations == 5)
            page->leave(HelperLeave::Back);
        return false;
    }));
    complete.clear();
    page->enter();
    ASSERT_TRUE(waitUntil([&] { return evaluations >= 5; }));
    QTest::qWait(50);
    EXPECT_EQ(evaluations, 5) << "no pass after the page was left";
    EXPECT_EQ(complete.count(), 0);
}

// A wizard closed while its page waits: the wait ends with the page.
TEST(ControllerPages, WaitingPageEndsWithItsWizard)
{
    auto *wizard = new PredicateWizard;
    QPointer<WaitForPredicatePage> page = wizard->page;
    int evaluations = 0;
    page->setPredicate(Predicate::wrap([&] {
        // Closed from the event loop, as the window's close button does.
        if (++evaluations == 2)
            QTimer::singleShot(0, [wizard] { delete wizard; });
        return false;
    }));
    page->enter();
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    EXPECT_EQ(evaluations, 2);
}

TEST(ControllerPages, RichTextViewIsFramelessAndTransparent)
{
    HelperRichTextView view;
    QTextBrowser *browser = view.textBrowser();
    EXPECT_EQ(browser->frameStyle(), 0);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(browser->palette().color(group, QPalette::Base).alpha(), 0) << group;
    browser->setHtml(QStringLiteral("<p>Hello</p>"));
    view.show();
    view.resize(200, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(browser->size(), QSize(200, 100)) << "the browser fills the view";
    EXPECT_EQ(view.sizeHint(), browser->sizeHint());
}

} // namespace controller_pages
