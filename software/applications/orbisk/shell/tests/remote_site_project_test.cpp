// A project joined to a remote site in the running program: the site's
// controllers appear while the login lasts, the edit undoes and redoes, and
// what is saved and set afterwards holds neither the password nor the token.
#include "cloud_test_support.h"
#include "remote_site_steps.h"
#include "shell_test_support.h"
#include "app_test_support.h"
#include "unanswered_modals.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_discovery.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_objects/device_model_tables.h"
#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QJsonObject siteRoutes()
{
    // A body that does not parse becomes an empty object without any error, so a slip in one of
    // these literals shows up later as a device that is not listed.
    const auto route = [](const char *body) {
        return QJsonObject{{"status", 200}, {"body", QJsonDocument::fromJson(body).object()}};
    };
    return {
        // A panel and a controller; the second site has a panel only.
        {"GET /projects/site-1/logical_devices", route(R"({"data":[
            {"id":"dev-1","attributes":{"name":"Lobby","model":"YIG 5","serialNumber":"S100","online":true}},
            {"id":"dev-9","attributes":{"name":"Rack","model":"WOB","serialNumber":"C0FFEE","online":true}}]})")},
        {"GET /logical_devices/dev-1", route(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}})")},
        {"GET /logical_devices/dev-9", route(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}})")},
        {"GET /projects/site-2/logical_devices", route(R"({"data":[
            {"id":"dev-3","attributes":{"name":"Annex","model":"YIG 5","serialNumber":"S300","online":true}}]})")},
        {"GET /logical_devices/dev-3", route(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}})")},
        {"GET /permissions/get_resource?userId=user-7&resourceType=logical_device&resourceId=dev-1",
         route(R"({"data":{"attributes":{"permissions":[{"name":"logical_device:file:add"}]}}})")},
        // A site on which the service revokes the session once the
        // controller is listed.
        {"GET /projects/site-3/logical_devices", route(R"({"data":[
            {"id":"dev-5","attributes":{"name":"Depot","model":"YIG 5","serialNumber":"S500","online":true}}]})")},
        {"GET /logical_devices/dev-5", route(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}})")},
        {"GET /permissions/get_resource?userId=user-7&resourceType=logical_device&resourceId=dev-5",
         QJsonObject{{"status", 401}, {"body", QJsonDocument::fromJson(R"({"errors":[{"detail":"Session revoked"}]})").object()}}},
        // A listing that renews the session's token.
        {"GET /users/user-7/projects",
         route(R"({"data":[{"id":"site-1","attributes":{"name":"Harbour"}}],"meta":{"token":"renewed-token"}})")},
    };
}

using RemoteSiteSteps::loggedIn;

// Files under the folder whose bytes hold the text, as paths.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList out;
    // Hidden and system files are included, since settings and databases may be stored as such.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // Files are read whole, so those of 64 * 1048576 = 67108864 bytes (64 MiB) or more are
        // passed over, as are files that cannot be opened. The search is for the plain bytes; text
        // stored in another encoding does not match.
        if (file.size() < 64 * 1048576 && file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            out << file.fileName();
    }
    return out;
}

// The program is shared by the tests, while the project and the service are new for each one.
// Members are initialised in the order they are declared, so app must stay before engine, and
// engine before facade and nodes, which are taken from it.
class RemoteSiteProject : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(front.ok()) << front.errors().toStdString();
        ASSERT_TRUE(app.newProject());
    }
    // Some tests have already closed their project when this runs, so the helper has to cope with
    // no project being open.
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    ShellTest::UnansweredModals unanswered;
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    LumekCloudFacade *facade = engine->cloudFacade();
    NodeController *nodes = engine->nodeController();
    const NodeKey lobby{8, QStringLiteral("S100")};
    CloudTest::CloudFront front{siteRoutes()};
};

} // namespace

TEST_F(RemoteSiteProject, TheSiteOutlivesTheLoginButNoSecretIsKept)
{
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotConfigured);

    const std::shared_ptr<CloudConnection> connection = loggedIn(front);
    ASSERT_TRUE(connection->isConnected());

    // Asked afresh at each call: the lobby panel counts as on the site while its cloud record has
    // a device id.
    const auto lobbyOnSite = [&] { return !nodes->nodeInfo(lobby).cloud.deviceId.isNull(); };
    // Logging in leaves the project alone; this command is what joins it to the site, as an edit
    // that can be undone.
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(connection, engine)));
    EXPECT_EQ(facade->state(), LumekCloudFacade::ConnectedToSite);
    EXPECT_EQ(facade->siteName(QStringLiteral("site-1")), QStringLiteral("Harbour"));
    EXPECT_TRUE(CloudTest::waitFor(lobbyOnSite)) << front.log().join('\n').toStdString();
    EXPECT_EQ(nodes->nodeInfo(lobby).cloud.deviceName, QStringLiteral("Lobby"));

    engine->undoManager()->projectStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotConfigured);
    // No wait here: the controllers must be gone as soon as the undo is processed. After the redo
    // they come back through a new listing, which takes time and is waited for.
    EXPECT_FALSE(lobbyOnSite()) << "the site's controllers go with it";
    engine->undoManager()->projectStack()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(facade->state(), LumekCloudFacade::ConnectedToSite);
    EXPECT_TRUE(CloudTest::waitFor(lobbyOnSite));

    // Saved while the login lasts, when the password and the token are at hand and could slip into
    // the file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.kmproj"));
    {
        // The script must exist before saveProject() is called, because the file dialog blocks
        // until something answers it. finished() then shows that the dialog did come up and took
        // the path.
        AppTestSupport::ModalScript script;
        script.pick(path);
        EXPECT_TRUE(app.saveProject());
        EXPECT_TRUE(script.finished());
    }
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotConfigured);
    EXPECT_FALSE(lobbyOnSite());

    // Opened again, the project knows its site but nobody is logged in.
    ASSERT_TRUE(app.openProjectFile(path));
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.project()->isModified()) << "taking up the stored site is no edit to save";
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotAuthenticated);
    // A connection without a token is what the stored project gives: the site is known, and a new
    // login is needed to reach it.
    ASSERT_NE(facade->connection(), nullptr);
    EXPECT_EQ(facade->connection()->siteId(), QStringLiteral("site-1"));
    EXPECT_FALSE(facade->connection()->hasToken());
    // Read from the project's database rather than from the facade, to show that the name itself
    // was stored.
    const auto properties = Archive::getLatestObject<ProjectProperties>(ProjectProperties::OBJECT_ID, Archive::currentDatabaseId());
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->cloudSiteName, QStringLiteral("Harbour"));
    // Closed before the search, so that it also covers what closing the project leaves on disk.
    ShellTest::closeProjectUnsaved();

    // These have to be the very texts the login uses; with others the search would find nothing
    // whatever had been written. It covers the folder of the saved project and the test's own
    // root, where the program may keep files besides the project.
    for (const QByteArray &secret : {QByteArray("session-token"), QByteArray("correct horse")}) {
        EXPECT_EQ(filesHolding(folder.path(), secret), QStringList()) << secret.constData();
        EXPECT_EQ(filesHolding(ShellTest::root(), secret), QStringList()) << secret.constData();
    }
}

TEST_F(RemoteSiteProject, ARenewedLoginKeepsTheSitesControllersPolledWithIt)
{
    const std::shared_ptr<CloudConnection> first = loggedIn(front);
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(first, engine)));
    ASSERT_TRUE(CloudTest::waitFor([&] { return !nodes->nodeInfo(lobby).cloud.deviceId.isNull(); }));
    // Kept to be compared with the discovery after the second push; the same address means that it
    // was not torn down and rebuilt.
    const CloudDeviceDiscovery *discovery = facade->deviceDiscovery();

    // The same login on the same site, with the token the service renewed.
    const std::shared_ptr<CloudConnection> renewed(first->clone());
    // Fetching the sites on a clone renews the token there alone. The connection already in the
    // project keeps the old one, so the two differ in nothing but the token.
    bool listed = false;
    auto sites = renewed->fetchSites();
    // The callback is set after the request has gone out, which relies on the answer arriving
    // later, while waitFor runs the event loop. The sites variable holds the request until then.
    sites->callback = [&](const std::vector<Cloud::Site> &, const QString &) { listed = true; };
    ASSERT_TRUE(CloudTest::waitFor([&] { return listed; }));
    // Without a renewed token the second push would bring nothing new and the checks below would
    // prove nothing.
    ASSERT_NE(*renewed, *first);
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(renewed, engine)));
    EXPECT_EQ(facade->state(), LumekCloudFacade::ConnectedToSite);
    EXPECT_EQ(facade->deviceDiscovery(), discovery) << "same site, same login: the discovery goes on";
    EXPECT_FALSE(nodes->nodeInfo(lobby).cloud.deviceId.isNull());

    // A controller asks for a poll: the listing goes out with the new token.
    const auto renewedListings = [&] {
        // A log line has its fields parted by bars; the pattern asks for the listing's path and,
        // in a later field, the authorisation with the new token. Listings sent with the old token
        // are not counted.
        return front.log().filter(QRegularExpression("/projects/site-1/logical_devices\\|.*\\|Bearer renewed-token\\|")).size();
    };
    // The second push may already have caused a listing with the new token, so the test looks for
    // growth over this count and not for a fixed number.
    const int before = renewedListings();
    emit nodes->requestCloudPoll();
    EXPECT_TRUE(CloudTest::waitFor([&] { return renewedListings() > before; }, 5000)) << front.log().join('\n').toStdString();
    EXPECT_FALSE(nodes->nodeInfo(lobby).cloud.deviceId.isNull());
}

TEST_F(RemoteSiteProject, ASessionTheServiceRevokedShowsTheSiteLoggedOut)
{
    const std::shared_ptr<CloudConnection> connection = loggedIn(front);
    // Each call gives a connection of its own with the same login. Setting the site on a shared
    // object would also change the record an earlier command holds for undo.
    const auto onSite = [&](const QString &site, const QString &name) {
        std::shared_ptr<CloudConnection> copy(connection->clone());
        copy->setSite(site, name);
        return copy;
    };
    const NodeKey depot{8, QStringLiteral("S500")};
    QStringList seen;
    // The connection to the controller's signal ends with this object. It is declared after seen
    // and so destroyed before it, which keeps the handler from writing to a list that is gone.
    QObject watcher;
    QObject::connect(nodes, &NodeController::nodeFound, &watcher, [&](const NodeKey &key) { seen << key.serial; });
    QSignalSpy changed(facade, &LumekCloudFacade::connectedToSiteChanged);
    // The spy's record as plain values, one for each emission since the last clear.
    const auto signalled = [&] {
        QList<bool> values;
        for (const QList<QVariant> &arguments : changed)
            values << arguments.at(0).toBool();
        return values;
    };
    // QIcon has no comparison of its own, so icons are compared by the pixels they draw at one
    // size.
    const auto pictureOf = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    // All the signs of a lost login at once: the state, no discovery left, the depot's controller
    // gone and the action's icon. Asked as one condition, it cannot pass half way through the
    // change.
    const auto loggedOut = [&] {
        return facade->state() == LumekCloudFacade::NotAuthenticated &&
               facade->deviceDiscovery() == nullptr && nodes->nodeInfo(depot).cloud.deviceId.isNull() &&
               pictureOf(facade->action()->icon()) ==
                   pictureOf(themeIcon(QStringLiteral("cloud_not_authenticated")));
    };
    QUndoStack *stack = engine->undoManager()->projectStack();
    // The first site gives the later undo a record to go back to, one that carries the same login.
    ASSERT_TRUE(engine->undoManager()->push(
        std::make_unique<SetCloudConnectionCommand>(onSite("site-1", "Harbour"), engine)));
    ASSERT_EQ(facade->state(), LumekCloudFacade::ConnectedToSite);
    ASSERT_TRUE(CloudTest::waitFor([&] { return !nodes->nodeInfo(lobby).cloud.deviceId.isNull(); }));

    // The depot's site: its controller is listed, then the service refuses
    // the login, and the window says so.
    changed.clear();
    // Cleared before the push, so that both records hold just what the move to the depot's site
    // brings.
    seen.clear();
    ASSERT_TRUE(engine->undoManager()->push(
        std::make_unique<SetCloudConnectionCommand>(onSite("site-3", "Depot"), engine)));
    EXPECT_TRUE(CloudTest::waitFor(loggedOut)) << front.log().join('\n').toStdString();
    EXPECT_EQ(seen, QStringList{depot.serial}) << "the controller was listed before the refusal";
    // Moving from one site to the other leaves the value true and is not signalled; the single
    // false comes from the refusal.
    EXPECT_EQ(signalled(), QList<bool>{false});
    EXPECT_EQ(facade->connection()->siteId(), QStringLiteral("site-3"))
        << "the site stays for the next login";
    // Time for a poll that was still scheduled to go out and be noticed.
    CloudTest::settle(300);
    EXPECT_TRUE(loggedOut()) << "nothing polls on with the refused login";

    // Undo and redo bring back records that hold the refused login: the
    // window does not show them connected, and nothing asks the service.
    const struct
    {
        const char *step;
        std::function<void()> run;
        const char *site;
    } steps[] = {
        {"undone", [&] { engine->undoManager()->undo(); }, "site-1"},
        {"redone", [&] { engine->undoManager()->redo(); }, "site-3"},
    };
    // The signs are checked right after the step and again 300 ms later: the first catches a
    // window that shows the site connected for a moment, the second a late answer that would bring
    // it back.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        changed.clear();
        seen.clear();
        step.run();
        EXPECT_TRUE(loggedOut());
        EXPECT_EQ(facade->connection()->siteId(), QString::fromLatin1(step.site));
        // Logged out before the step and after it, so there is no change to signal.
        EXPECT_EQ(signalled(), QList<bool>{});
        CloudTest::settle(300);
        EXPECT_TRUE(loggedOut());
        EXPECT_EQ(seen, QStringList{});
    }
    // Two pushes, one undo and one redo end at index 2. The refusal itself must not add a command,
    // or the user would have to undo something they did not do.
    EXPECT_EQ(stack->index(), 2);
    // Log lines begin with the status. The one refusal is the depot's permission request; a second
    // would mean that the revoked login was used again.
    EXPECT_EQ(front.log().filter(QRegularExpression("^401\\|")).size(), 1)
        << front.log().join('\n').toStdString();
}

// The controller page of the main window's properties panel as the project's
// site is picked, switched, logged out of, removed and brought back by undo;
// then the project closes while the site's controllers are being listed.
TEST_F(RemoteSiteProject, TheControllerPageFollowsTheSiteThroughSwitchLogoutRemovalAndUndo)
{
    const QString ctl = deviceModelName(7, 0, false);
    const NodeKey rack{7, QStringLiteral("C0FFEE")};
    const NodeKey annex{8, QStringLiteral("S300")};
    // Gives the project's controller the rack's serial number, which is listed on site-1 and not
    // on site-2. The page of that controller can then tell the two sites apart.
    ASSERT_TRUE(engine->undoManager()->push(
        std::make_unique<AssignDeviceToControllerCommand>(rack.serial, 1024, bitvector(), engine)));
    engine->contextManager()->setContext(StationContext);
    engine->selectionManager()->selectController(0, SelectionManager::Replace);
    QCoreApplication::processEvents();
    LumekGui *gui = LumekGui::mainWindow();
    ASSERT_NE(gui, nullptr);
    auto *page = qobject_cast<ControllerPropertyWidget *>(
        gui->propertiesWidget()->editor(PropertiesWidget::ControllerProperties));
    ASSERT_NE(page, nullptr);
    PropertiesContainerWidget *container = nullptr;
    // Climbs from the page through its parents to the container that has the tool bar, and stops
    // with null if there is none.
    for (QWidget *up = page->parentWidget(); up && !container; up = up->parentWidget())
        container = qobject_cast<PropertiesContainerWidget *>(up);
    ASSERT_NE(container, nullptr);
    // The button the tool bar made for this action; null if the action is not on this bar.
    auto *siteButton = qobject_cast<QToolButton *>(container->toolBar()->widgetForAction(facade->action()));
    ASSERT_NE(siteButton, nullptr) << "the panel's tool bar offers the remote-site action";
    // A fixed size makes the label's wrapping and the saved pictures comparable from run to run.
    gui->resize(1400, 900);
    gui->show();

    // The service names sites as their owners typed them.
    const QString harbour = QStringLiteral("Harbour <b>Quay</b> & Co");
    const std::shared_ptr<CloudConnection> first = loggedIn(front);
    first->setSite(QStringLiteral("site-1"), harbour);
    // Clones before changing, because the commands on the undo stack go on holding the connections
    // they were given; changing one of those would alter what undo brings back.
    const auto copyOf = [](const std::shared_ptr<CloudConnection> &from, const std::function<void(CloudConnection &)> &change) {
        std::shared_ptr<CloudConnection> copy(from->clone());
        change(*copy);
        return copy;
    };
    const auto onSite = [&](const NodeKey &key) { return !nodes->nodeInfo(key).cloud.deviceId.isNull(); };
    const auto pictureOf = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    QSignalSpy changed(facade, &LumekCloudFacade::connectedToSiteChanged);

    // The label speaks of the selected controller and not of the project. On the second site the
    // facade is connected, yet the rack is not among its devices and the text says that it is not
    // connected.
    const QString connected = QStringLiteral("%1 is connected to %2.").arg(ctl, harbour);
    const QString notConnected = QStringLiteral("%1 is not connected to a Site.").arg(ctl);
    QUndoStack *stack = engine->undoManager()->projectStack();
    // The steps build on each other and must stay in this order. A row holds what the window
    // should show once its step is done; an empty signalled list means that no signal may come, as
    // when switching from one connected site to another. Removing the site is a push of a null
    // connection.
    const struct Step
    {
        const char *what;
        std::function<void()> act;
        LumekCloudFacade::State state;
        const char *icon;
        bool rackOnSite, annexOnSite;
        QString siteText;
        QList<bool> signalled;
    } steps[] = {
        {"picked", [&] { EXPECT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(first, engine))); },
         LumekCloudFacade::ConnectedToSite, "cloud_connected", true, false, connected, {true}},
        {"switched",
         [&] {
             auto other = copyOf(first, [](CloudConnection &c) { c.setSite(QStringLiteral("site-2"), QStringLiteral("Annex")); });
             EXPECT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(other, engine)));
         },
         LumekCloudFacade::ConnectedToSite, "cloud_connected", false, true, notConnected, {}},
        {"logged out",
         [&] {
             // The logout is done on a copy, so the first connection keeps its login and a later
             // step can return to it without logging in again.
             auto out = copyOf(first, [](CloudConnection &c) {
                 c.setSite(QStringLiteral("site-2"), QStringLiteral("Annex"));
                 c.logout();
             });
             EXPECT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(out, engine)));
         },
         LumekCloudFacade::NotAuthenticated, "cloud_not_authenticated", false, false, notConnected, {false}},
        {"back on the first site",
         [&] {
             // Nothing is changed; the clone is there so that this command does not share its
             // object with the first one.
             auto back = copyOf(first, [](CloudConnection &) {});
             EXPECT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(back, engine)));
         },
         LumekCloudFacade::ConnectedToSite, "cloud_connected", true, false, connected, {true}},
        {"removed",
         [&] { EXPECT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(nullptr, engine))); },
         LumekCloudFacade::NotConfigured, "cloud_not_configured", false, false, notConnected, {false}},
        {"removal undone", [&] { stack->undo(); }, LumekCloudFacade::ConnectedToSite, "cloud_connected", true, false,
         connected, {true}},
        {"removal redone", [&] { stack->redo(); }, LumekCloudFacade::NotConfigured, "cloud_not_configured", false, false,
         notConnected, {false}},
        {"undone again", [&] { stack->undo(); }, LumekCloudFacade::ConnectedToSite, "cloud_connected", true, false,
         connected, {true}},
    };
    int shot = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        changed.clear();
        step.act();
        // The listing arrives some time after the step, so the wait is for both controllers and
        // the label together. The state, the icon and the signals are read once these have
        // settled.
        EXPECT_TRUE(CloudTest::waitFor([&] {
            return onSite(rack) == step.rackOnSite && onSite(annex) == step.annexOnSite &&
                   page->siteLabel()->text() == step.siteText;
        })) << page->siteLabel()->text().toStdString() << "\n" << front.log().join('\n').toStdString();
        EXPECT_EQ(facade->state(), step.state);
        EXPECT_EQ(pictureOf(siteButton->icon()), pictureOf(themeIcon(QLatin1String(step.icon))));
        QList<bool> signalled;
        for (const QList<QVariant> &arguments : changed)
            signalled << arguments.at(0).toBool();
        EXPECT_EQ(signalled, step.signalled);
        if (step.rackOnSite) {
            // The name shows as it was typed, markup and all.
            QLabel plain;
            // QLabel::text() returns the same string whether or not it is drawn as rich text, so
            // the size is compared instead. A label that took the name as markup would drop the
            // seven characters of "<b>" and "</b>" and come out with another size hint than this
            // plain twin with the same font, wrapping and text.
            plain.setTextFormat(Qt::PlainText);
            plain.setFont(page->siteLabel()->font());
            plain.setWordWrap(true);
            plain.setText(page->siteLabel()->text());
            EXPECT_EQ(page->siteLabel()->sizeHint(), plain.sizeHint());
            DiscoveredDevicesModel *found = engine->discoveredDevicesModel();
            QStringList sites;
            // Column 6 is where the model of discovered devices gives the site's name; there too
            // it has to appear as it was typed.
            for (int row = 0; row < found->rowCount(); ++row)
                sites << found->index(row, 6).data().toString();
            EXPECT_TRUE(sites.contains(harbour)) << sites.join('|').toStdString();
        }
        QCoreApplication::processEvents();
        // The counter goes up before it is used, so the eight steps save pictures 1 to 8.
        gui->propertiesWidget()->grab().save(ShellTest::shotPath(
            QStringLiteral("remote_site_page_%1.png").arg(++shot).toLatin1().constData()));
    }

    // Nothing the window shows carries the password or the token.
    QStringList shown{gui->windowTitle()};
    // Searches the whole tree below the window, including labels that are hidden at the moment.
    for (const QLabel *label : gui->findChildren<QLabel *>())
        shown << label->text() << label->toolTip();
    for (const QAction *action : gui->findChildren<QAction *>())
        shown << action->text() << action->toolTip() << action->statusTip();
    // filter() matches parts of a text, so a secret inside a longer tip is found too.
    for (const QByteArray &secret : {QByteArray("session-token"), QByteArray("correct horse")})
        EXPECT_EQ(shown.filter(QString::fromLatin1(secret)), QStringList()) << secret.constData();

    // Closed while a listing of the site runs: nothing of the site stays.
    engine->selectionManager()->clear(-1);
    engine->contextManager()->setContext(NoContext);
    // The last step left the site connected, so this starts a listing. The project is closed
    // before the event loop gets a turn, which leaves the answer outstanding.
    emit nodes->requestCloudPoll();
    ShellTest::closeProjectUnsaved();
    // The late answer has time to arrive here; it must not bring back the controllers or the
    // discovery of a project that is closed.
    CloudTest::settle(300);
    EXPECT_FALSE(onSite(rack));
    EXPECT_FALSE(onSite(annex));
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotConfigured);
    EXPECT_EQ(facade->deviceDiscovery(), nullptr);
}
