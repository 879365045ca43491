// The facade over a connection that has really logged in: the service stub
// behind TLS on this run's own loopback.
#include "cloud_test_support.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_discovery.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/lumek_app.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QToolButton>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each site lists no devices.
QJsonObject emptySites(std::initializer_list<const char *> sites)
{
    // Each site gets one route, for example "GET /projects/site-1/logical_devices", answered with
    // status 200 and an empty data array. A discovery for that site then gets a valid listing with
    // nothing in it.
    QJsonObject routes;
    for (const char *site : sites)
        routes.insert(QStringLiteral("GET /projects/%1/logical_devices").arg(QLatin1String(site)),
                      QJsonObject{{"status", 200}, {"body", QJsonDocument::fromJson(R"({"data":[]})").object()}});
    return routes;
}

} // namespace

// Logs in once for real, then changes one shared connection step by step and tells the facade
// after each change. As the same object is passed every time, the facade has to notice a new site
// or a logout by content, not by pointer.
TEST(CloudFacadeConnected, DiscoveryFollowsTheConnectedStateAndTheSite)
{
    CloudTest::CloudFront front(emptySites({"site-1", "site-2"}));
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();

    auto connection = std::make_shared<CloudConnection>();
    connection->setOriginDomain(CloudTest::PORTAL);
    // The test certificate names the loopback address: no name lookup here.
    connection->setApiHost(QStringLiteral("127.0.0.1"));
    bool done = false;
    // The caller holds the promise: a dropped one abandons the request.
    const auto login = [&] {
        // The lambda is used twice, so the flag is cleared before each request. Without this, the
        // second wait would end at once on the first login's result.
        done = false;
        auto promise = connection->login(QStringLiteral("plain@example.test"), QStringLiteral("correct horse"));
        // The callback is attached after login() has returned, so it counts on the answer coming
        // later and not from inside the call.
        promise->callback = [&](Cloud::LoginState, const QString &) { done = true; };
        return promise;
    };
    auto pending = login();
    ASSERT_TRUE(CloudTest::waitFor([&] { return done; })) << front.log().join('\n').toStdString();
    ASSERT_TRUE(connection->isConnected());
    // The site is chosen after the login, since the facade reports ConnectedToSite only for a
    // connection that has both.
    connection->setSite(QStringLiteral("site-1"), QStringLiteral("Harbour"));

    LumekCloudFacade &facade = *ShellTest::app().engine()->cloudFacade();
    // The facade belongs to the application that the tests share, so its connection is kept as a
    // clone and handed back at the end. Null stands for having had none.
    const std::shared_ptr<CloudConnection> before =
        facade.connection() ? std::shared_ptr<CloudConnection>(facade.connection()->clone()) : nullptr;
    QSignalSpy changed(&facade, &LumekCloudFacade::connectedToSiteChanged);

    // One change and what the facade must show after it. The rebuilt value is read only where
    // discovery is true, and an empty signalled list means that the change must emit nothing.
    struct Step
    {
        const char *what;
        std::function<void()> change;
        LumekCloudFacade::State state;
        bool discovery, rebuilt;
        QList<bool> signalled;
    };
    // Used only to compare addresses with the discovery of the step before. It is never
    // dereferenced, because the object may be gone by then.
    const CloudDeviceDiscovery *last = nullptr;
    // The action as the tool bar shows it, one picture per state.
    QToolButton button;
    button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button.setDefaultAction(facade.action());
    std::vector<QImage> shots;
    // QIcon has no equality operator, so icons are drawn at one fixed size and compared as images.
    const auto picture = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    const auto showsState = [&] {
        // Two states are named and everything else falls to the last icon, which covers
        // NotConfigured.
        const char *icon = facade.state() == LumekCloudFacade::ConnectedToSite    ? "cloud_connected"
                           : facade.state() == LumekCloudFacade::NotAuthenticated ? "cloud_not_authenticated"
                                                                                  : "cloud_not_configured";
        EXPECT_EQ(picture(facade.action()->icon()), picture(themeIcon(QLatin1String(icon)))) << icon;
        // The action's text can differ between states, so the button is fitted again before its
        // picture is taken.
        button.adjustSize();
        shots.push_back(button.grab().toImage());
    };
    // The steps build on each other and must keep this order. Moving from site-1 to site-2
    // rebuilds the discovery but emits no signal, because the facade was connected to a site
    // before and still is; only the first step and the logout change that answer.
    const std::vector<Step> steps = {
        {"logged in with a site", [&] { facade.onCloudConnectionChanged(connection); },
         LumekCloudFacade::ConnectedToSite, true, true, {true}},
        {"the same again", [&] { facade.onCloudConnectionChanged(connection); }, LumekCloudFacade::ConnectedToSite,
         true, false, {}},
        {"another site",
         [&] {
             connection->setSite(QStringLiteral("site-2"), QStringLiteral("Annex"));
             facade.onCloudConnectionChanged(connection);
         },
         LumekCloudFacade::ConnectedToSite, true, true, {}},
        {"logged out",
         [&] {
             connection->logout();
             facade.onCloudConnectionChanged(connection);
         },
         LumekCloudFacade::NotAuthenticated, false, true, {false}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // Drops the signals of earlier steps, so the list compared below holds only what this
        // change caused.
        changed.clear();
        step.change();
        EXPECT_EQ(facade.state(), step.state);
        showsState();
        EXPECT_EQ(facade.deviceDiscovery() != nullptr, step.discovery);
        if (step.discovery) {
            EXPECT_EQ(facade.deviceDiscovery() != last, step.rebuilt);
        }
        // Updated after the comparison above, or each discovery would be compared with itself.
        last = facade.deviceDiscovery();
        // A new discovery lists its site's devices at once.
        if (step.discovery && step.rebuilt) {
            // The path contains the current site id, so for the second site only a request made by
            // the new discovery can match; the entry for site-1 doesn't.
            const QString listing = QStringLiteral("/projects/%1/logical_devices").arg(connection->siteId());
            EXPECT_TRUE(CloudTest::waitFor([&] { return !front.log().filter(listing).isEmpty(); }));
        }
        QList<bool> signalled;
        for (const QList<QVariant> &arguments : changed)
            signalled << arguments.at(0).toBool();
        EXPECT_EQ(signalled, step.signalled);
    }
    // The connected site's name is the connection's own.
    pending = login();
    // The logout did not clear the site: after this second login the connection still holds site-2
    // and its name, which the facade then reports without a listing.
    ASSERT_TRUE(CloudTest::waitFor([&] { return done; }));
    facade.onCloudConnectionChanged(connection);
    EXPECT_EQ(facade.siteName(QStringLiteral("site-2")), QStringLiteral("Annex"));

    facade.onCloudConnectionChanged(before);
    EXPECT_EQ(facade.deviceDiscovery(), nullptr);
    // A null connection is valid input and means NotConfigured. It adds the fifth and last
    // picture.
    facade.onCloudConnectionChanged(nullptr);
    EXPECT_EQ(facade.state(), LumekCloudFacade::NotConfigured);
    showsState();
    // Gives the application back the connection it had, so later tests don't start with the one
    // from here.
    facade.onCloudConnectionChanged(before);

    // Connected, the same, another site, logged out, none: one row each.
    int width = 0, height = 0;
    // The strip is as wide as the widest picture and as high as all of them together, because each
    // is drawn below the one before.
    for (const QImage &shot : shots) {
        width = std::max(width, shot.width());
        height += shot.height();
    }
    // A QImage with a side of zero is null and can't be painted on, hence the lower limit of 1.
    QImage strip(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    int y = 0;
    for (const QImage &shot : shots) {
        painter.drawImage(0, y, shot);
        y += shot.height();
    }
    // Painting has to be finished before the image is saved, and the painter itself lives until
    // the end of the test.
    painter.end();
    const QString folder = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    // QImage::save doesn't create missing folders.
    QDir().mkpath(folder);
    EXPECT_TRUE(strip.save(folder + QStringLiteral("/cloud_action_states.png")));
}
