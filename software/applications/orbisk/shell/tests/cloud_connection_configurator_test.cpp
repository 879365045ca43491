// The cloud connection editor behind the remote-site pages: its actions and
// flows, run with the real cloud client against the service stub on this
// run's loopback, always on copies of the connection it was handed.

#include "cloud_test_support.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/cloud/online_cloud_provider_library.h"
#include "orbisk/helpers/cloud/cloud_connection_configurator.h"
#include "orbisk/models/cloud_site_model.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using State = CloudConnectionConfigurator::State;
using Intent = CloudConnectionConfigurator::Intent;

// The origin that TestProviders writes into its list, so a connection or flow using it is on a
// known portal. The list spells the same text out in raw JSON, so the two must be changed
// together.
constexpr const char *Portal = "portal.cloud.test";

// A provider list naming the stub's portal, with the loopback address as
// its API host (the test certificate names it: no name lookup).
class TestProviders
{
public:
    TestProviders()
    {
        // The list is written and closed before the library is constructed on the folder, so the
        // complete file is on disk by the time the library is given the path.
        QFile file(m_folder.filePath(OnlineCloudProviderLibrary::FileName));
        file.open(QIODevice::WriteOnly);
        file.write(R"([{"origin":"portal.cloud.test","apiDomain":"127.0.0.1","name":"Test Portal"}])");
        file.close();
        library = std::make_unique<OnlineCloudProviderLibrary>(m_folder.path());
    }
    std::unique_ptr<OnlineCloudProviderLibrary> library;

private:
    // Declared after the library, so it is destroyed first: the folder and its file are removed
    // while the library object still exists.
    QTemporaryDir m_folder;
};

// The listing that the stub answers with. The tests depend on its pairs: site-1 must be named
// Harbour and site-2 Atrium, there must be exactly two rows, and site-9 must stay absent.
QJsonObject sitesBody()
{
    return QJsonDocument::fromJson(R"({"data":[
        {"id":"site-1","type":"projects","attributes":{"name":"Harbour"}},
        {"id":"site-2","type":"projects","attributes":{"name":"Atrium"}}]})")
        .object();
}

// Filled by position, both in the expected tables and in visibleActions, so the order of the
// fields is part of the meaning: swapping two of them here would still compile and compare the
// wrong actions.
struct Visible
{
    bool connect, login, logout, changePortal, changeSite, disconnect;
    bool operator==(const Visible &o) const
    {
        return connect == o.connect && login == o.login && logout == o.logout && changePortal == o.changePortal &&
               changeSite == o.changeSite && disconnect == o.disconnect;
    }
};

// Lets a failed EXPECT_EQ print both sides as six digits in field order: a connection with a site
// and a user reads 001111, one with no site 100000.
std::ostream &operator<<(std::ostream &out, const Visible &v)
{
    return out << v.connect << v.login << v.logout << v.changePortal << v.changeSite << v.disconnect;
}

Visible visibleActions(const CloudConnectionConfigurator &c)
{
    return {c.connectAction()->isVisible(),      c.loginAction()->isVisible(),      c.logoutAction()->isVisible(),
            c.changePortalAction()->isVisible(), c.changeSiteAction()->isVisible(), c.disconnectAction()->isVisible()};
}

class CloudConnectionConfiguratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the site listing is given as a route; the logins in these tests need none. The path
        // carries the user's id, so it has to match the account that loggedIn signs in with.
        front = std::make_unique<CloudTest::CloudFront>(QJsonObject{
            {"GET /users/user-7/projects", QJsonObject{{"status", 200}, {"body", sitesBody()}}}});
        ASSERT_TRUE(front->ok()) << front->errors().toStdString();
    }
    // Logged in on the stub's plain account, with a site when one is given.
    std::shared_ptr<CloudConnection> loggedIn(const QString &siteId = QString(), const QString &siteName = QString())
    {
        auto connection = std::make_shared<CloudConnection>();
        connection->setOriginDomain(Portal);
        connection->setApiHost(QStringLiteral("127.0.0.1"));
        bool done = false;
        // The returned login stays in a local until the wait ends, which keeps the request alive,
        // and the callback's reference to the flag stays valid for as long.
        auto login = connection->login(QStringLiteral("plain@example.test"), QStringLiteral("correct horse"));
        login->callback = [&](Cloud::LoginState, const QString &) { done = true; };
        // EXPECT and not ASSERT here, because the gtest ASSERT macros return without a value and
        // this helper returns a connection.
        EXPECT_TRUE(CloudTest::waitFor([&] { return done; })) << front->log().join('\n').toStdString();
        EXPECT_TRUE(connection->isConnected());
        // Without an id the connection stays logged in with no site. An id with an empty name is
        // allowed too, and the login flow's test uses that.
        if (!siteId.isEmpty())
            connection->setSite(siteId, siteName);
        return connection;
    }
    // Gives false when the wait runs out, so callers assert on it. It also succeeds at once if the
    // state is already reached, so trigger the change first.
    bool waitForState(const CloudConnectionConfigurator &c, State state)
    {
        return CloudTest::waitFor([&] { return c.state() == state; });
    }

    TestProviders providers;
    std::unique_ptr<CloudTest::CloudFront> front;
};

} // namespace

TEST_F(CloudConnectionConfiguratorTest, ActionsFollowTheSiteAndTheLogin)
{
    CloudConnectionConfigurator configurator(providers.library.get());
    // Fatal makes an inconsistent model signal or index end the run at the point where it happens,
    // through each of the connection changes below.
    QAbstractItemModelTester tester(configurator.siteModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto withSite = loggedIn(QStringLiteral("site-1"), QStringLiteral("Harbour"));
    // Logged out on a clone, so that withSite keeps its user for the first case and for the logout
    // steps further down.
    auto siteNoUser = std::shared_ptr<CloudConnection>(withSite->clone());
    siteNoUser->logout();
    auto nothing = std::make_shared<CloudConnection>();
    const struct
    {
        const char *what;
        std::shared_ptr<CloudConnection> connection;
        Visible visible;
    } cases[] = {
        {"site and user", withSite, {false, false, true, true, true, true}},
        {"site without user", siteNoUser, {false, true, false, true, false, true}},
        {"no site", nothing, {true, false, false, false, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        configurator.setConnection(c.connection);
        EXPECT_EQ(visibleActions(configurator), c.visible);
        EXPECT_NE(configurator.connection().get(), c.connection.get()) << "a copy, never the object handed in";
    }
    configurator.setConnection(siteNoUser);
    // The label takes the portal's name from the provider list, not the domain that the connection
    // stores.
    EXPECT_EQ(configurator.loginAction()->text(), QStringLiteral("Login to Test Portal"));
    EXPECT_EQ(configurator.connectAction()->text(), QStringLiteral("Connect to a Remote Site"));
    EXPECT_EQ(configurator.disconnectAction()->text(), QStringLiteral("Disconnect from Remote Site"));
    // The current site comes from the connection itself: no listing has been fetched at this
    // point.
    EXPECT_EQ(configurator.siteModel()->currentSite(), QStringLiteral("site-1"));

    // Logout and Disconnect act on the configurator's own connection only.
    configurator.setConnection(withSite);
    // A snapshot by value. A second shared pointer would compare the object with itself and could
    // never show a change.
    const std::unique_ptr<CloudConnection> before = withSite->clone();
    configurator.logoutAction()->trigger();
    EXPECT_FALSE(configurator.connection()->isConnected());
    EXPECT_TRUE(*withSite == *before) << "the handed-in connection is untouched";
    // Logout drops the user but keeps portal and site, which gives the same row as "site without
    // user" above. Disconnect then clears the portal as well, and Connect alone is left.
    EXPECT_EQ(visibleActions(configurator), (Visible{false, true, false, true, false, true}));
    configurator.disconnectAction()->trigger();
    EXPECT_TRUE(configurator.connection()->originDomain().isEmpty());
    EXPECT_EQ(visibleActions(configurator), (Visible{true, false, false, false, false, false}));
    EXPECT_TRUE(*withSite == *before);
    EXPECT_EQ(configurator.state(), State::Idle) << "neither changes the state";
}

TEST_F(CloudConnectionConfiguratorTest, ConnectFlowRunsOnACopyUntilASiteIsChosen)
{
    CloudConnectionConfigurator configurator(providers.library.get());
    const auto original = std::make_shared<CloudConnection>();
    configurator.setConnection(original);
    // Attached after setConnection, so the list compared at the end holds the states of the flow
    // alone.
    QSignalSpy states(&configurator, &CloudConnectionConfigurator::stateChanged);

    configurator.connectAction()->trigger();
    EXPECT_EQ(configurator.state(), State::SelectPortal);
    EXPECT_EQ(configurator.intent(), Intent::Connect);
    EXPECT_TRUE(configurator.isEditing());
    // The masks depend on the flow as well as the page: the login page has 10 here but 12 when the
    // flow began with Login, and the site page has 12 here but 0 there.
    EXPECT_EQ(configurator.portalButtonMask(), 10);
    EXPECT_EQ(configurator.loginButtonMask(), 10);
    EXPECT_EQ(configurator.siteButtonMask(), 12);
    EXPECT_FALSE(configurator.isKnownPortal(QStringLiteral("elsewhere.test")));
    ASSERT_TRUE(configurator.isKnownPortal(Portal));

    // A listed portal gets its API host from the provider list, and the flow moves on to the login
    // in the same call.
    configurator.setPortal(Portal);
    EXPECT_EQ(configurator.state(), State::Login);
    EXPECT_EQ(configurator.connection()->apiHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(configurator.portalDisplayName(), QStringLiteral("Test Portal"));

    bool answered = false;
    // The login runs on the connection that the configurator returns during the flow, as a page
    // would do it. The callback only sets a flag, so the configurator has to notice the login by
    // itself to go on to the sites.
    auto login = configurator.connection()->login(QStringLiteral("plain@example.test"), QStringLiteral("correct horse"));
    login->callback = [&](Cloud::LoginState, const QString &) { answered = true; };
    ASSERT_TRUE(waitForState(configurator, State::SelectSite)) << front->log().join('\n').toStdString();
    EXPECT_TRUE(answered);
    EXPECT_EQ(configurator.sites().size(), 2u);
    EXPECT_EQ(configurator.siteModel()->rowCount(), 2);
    EXPECT_TRUE(configurator.siteError().isEmpty());

    // Only the id is passed; the name Atrium is looked up in the fetched listing.
    configurator.selectSite(QStringLiteral("site-2"));
    EXPECT_EQ(configurator.state(), State::Idle);
    EXPECT_EQ(configurator.intent(), Intent::None);
    EXPECT_FALSE(configurator.isEditing()) << "the flow's copy was committed";
    EXPECT_EQ(configurator.connection()->siteName(), QStringLiteral("Atrium"));
    EXPECT_TRUE(configurator.connection()->isConnected());
    EXPECT_TRUE(original->originDomain().isEmpty()) << "the handed-in object never changes";
    QList<int> seen;
    for (const QList<QVariant> &signal : states)
        seen << int(signal.at(0).value<State>());
    // In order: 1 SelectPortal on Connect, 2 Login on setPortal, 3 FetchingSites after the login,
    // 4 SelectSite with the listing, 0 Idle on the choice. The spy is what shows state 3, as the
    // wait above looks only for state 4.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 0}));
}

TEST_F(CloudConnectionConfiguratorTest, CancelRestoresTheHeldConnectionExactly)
{
    CloudConnectionConfigurator configurator(providers.library.get());
    const auto original = loggedIn(QStringLiteral("site-1"), QStringLiteral("Harbour"));
    configurator.setConnection(original);
    // Taken from the configurator and cloned before the edit starts, because connection() gives
    // the edited one while a flow is running.
    const std::unique_ptr<CloudConnection> held = configurator.connection()->clone();

    configurator.changePortalAction()->trigger();
    EXPECT_EQ(configurator.state(), State::SelectPortal);
    // Unlike a listed portal, this one leaves the API host empty. Host and login are both lost
    // here, so the comparison after the cancel has something to restore.
    configurator.setPortal(QStringLiteral("elsewhere.test"));
    EXPECT_TRUE(configurator.connection()->apiHost().isEmpty()) << "an unknown portal has no API host";
    EXPECT_FALSE(configurator.connection()->isConnected()) << "a new portal logs out";
    configurator.cancelEdit();
    EXPECT_EQ(configurator.state(), State::Idle);
    EXPECT_TRUE(*configurator.connection() == *held) << "origin, host, user, token and site as before";
    EXPECT_EQ(visibleActions(configurator), (Visible{false, false, true, true, true, true}));
    EXPECT_EQ(configurator.portalDisplayName(), QStringLiteral("Test Portal"));
}

TEST_F(CloudConnectionConfiguratorTest, LoginFlowFetchesTheSitesAndCommitsWithoutTheSitePage)
{
    CloudConnectionConfigurator configurator(providers.library.get());
    // The site has an id but no name, so the name Harbour at the end can only have come from the
    // listing.
    auto original = loggedIn(QStringLiteral("site-1"), QString());
    original->logout();
    configurator.setConnection(original);
    configurator.loginAction()->trigger();
    EXPECT_EQ(configurator.state(), State::Login);
    EXPECT_EQ(configurator.loginButtonMask(), 12);
    EXPECT_EQ(configurator.siteButtonMask(), 0);
    // Attached after the Login action, so the change to Login is not among the two signals counted
    // below.
    QSignalSpy states(&configurator, &CloudConnectionConfigurator::stateChanged);
    // Held until answered: a released request is abandoned.
    auto login = configurator.connection()->login(QStringLiteral("plain@example.test"), QStringLiteral("correct horse"));
    ASSERT_TRUE(CloudTest::waitFor([&] { return !states.isEmpty() && configurator.state() == State::Idle; }))
        << front->log().join('\n').toStdString();
    EXPECT_EQ(states.size(), 2) << "FetchingSites, then Idle";
    EXPECT_TRUE(configurator.connection()->isConnected());
    EXPECT_EQ(configurator.connection()->siteName(), QStringLiteral("Harbour")) << "the listing names the site";
    EXPECT_FALSE(original->isConnected());
}

TEST_F(CloudConnectionConfiguratorTest, SiteChoicesAndFailedOrLateSiteLists)
{
    // The second listing fails with a body that is not JSON; the third
    // answers late.
    front.reset();
    // The old front is reset first because the assignment alone would construct the new one while
    // the old still existed.
    front = std::make_unique<CloudTest::CloudFront>(QJsonObject{
        {"GET /users/user-7/projects", QJsonObject{{"status", 200}, {"body", sitesBody()}}},
    });
    ASSERT_TRUE(front->ok());
    CloudConnectionConfigurator configurator(providers.library.get());
    configurator.setConnection(loggedIn(QStringLiteral("site-1"), QStringLiteral("Harbour")));

    configurator.changeSiteAction()->trigger();
    EXPECT_EQ(configurator.state(), State::FetchingSites);
    ASSERT_TRUE(waitForState(configurator, State::SelectSite));
    // An id outside the listing is accepted and committed, not refused; only its name stays empty.
    configurator.selectSite(QStringLiteral("site-9"));
    EXPECT_EQ(configurator.state(), State::Idle);
    EXPECT_EQ(configurator.connection()->siteId(), QStringLiteral("site-9"));
    EXPECT_TRUE(configurator.connection()->siteName().isEmpty()) << "an id the list does not hold has no name";

    front.reset();
    // The configurator's connection stays logged in while the front is exchanged, so no new login
    // is needed before the next listing.
    front = std::make_unique<CloudTest::CloudFront>(QJsonObject{
        {"GET /users/user-7/projects",
         QJsonObject{{"status", 500}, {"body", "<html>Internal Server Error</html>"},
                     {"headers", QJsonObject{{"Content-Type", "text/html"}}}}},
    });
    ASSERT_TRUE(front->ok());
    configurator.changeSiteAction()->trigger();
    // A failed listing still ends in SelectSite, with no rows and an error text, so the flow does
    // not hang in FetchingSites.
    ASSERT_TRUE(waitForState(configurator, State::SelectSite));
    EXPECT_EQ(configurator.siteModel()->rowCount(), 0) << "nothing half-filled";
    EXPECT_FALSE(configurator.siteError().isEmpty()) << "the site page can tell the failure";
    configurator.cancelEdit();
    EXPECT_EQ(configurator.connection()->siteId(), QStringLiteral("site-9"));

    front.reset();
    front = std::make_unique<CloudTest::CloudFront>(QJsonObject{
        {"GET /users/user-7/projects", QJsonObject{{"status", 200}, {"body", sitesBody()}, {"delay", 1}}},
    });
    ASSERT_TRUE(front->ok());
    configurator.changeSiteAction()->trigger();
    // Cancelling before the request has reached the stub would not test a late answer, so its
    // arrival is awaited first.
    ASSERT_TRUE(front->waitForArrival(QStringLiteral("GET /users/user-7/projects")));
    configurator.cancelEdit();
    // Attached after the cancel, whose own change to Idle would otherwise be recorded.
    QSignalSpy states(&configurator, &CloudConnectionConfigurator::stateChanged);
    ASSERT_TRUE(front->waitForLines(1, 20000)) << "the late answer went out";
    // Gives the client time to handle the answer; without it the checks below could pass before
    // the answer had been read.
    CloudTest::settle(200);
    EXPECT_EQ(configurator.state(), State::Idle);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(configurator.siteModel()->rowCount(), 0) << "the late list changes nothing";
}
