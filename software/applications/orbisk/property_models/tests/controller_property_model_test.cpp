// The controller page's model over a real project, following controllers of
// the real node controller: fed by the network simulator, or found on the
// fake node's link inside a namespace of the test's own.

#include "shell_project_fixture.h"

#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/tests/node_network_simulator.h"
#include "orbisk/property_models/controller_property_model.h"

#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/project_provenance.h"

#include "found_node.h"
#include "url_catcher.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QSignalSpy>

using NetTest::FoundNode;
using NetTest::waitUntil;

namespace {

// Gives each test an observer that notes wizard launches and can be told to throw, together with
// helpers that write the serial and the revision history straight into the project.
class ControllerModel : public ShellProject
{
protected:
    void SetUp() override
    {
        ShellProject::SetUp();
        WizardLauncher::setObserver([this](const WizardLauncher::Launch &launch) {
            // The launch is noted before the throw, so a failing wizard is recorded too.
            launches.push_back(launch);
            if (throwing)
                throw std::runtime_error("wizard failed");
            return 0;
        });
    }
    void TearDown() override
    {
        // The observer holds a pointer to this fixture, so it is removed before the fixture is
        // taken apart.
        WizardLauncher::setObserver({});
        ShellProject::TearDown();
    }
    // Changes the stored controller only. The tests then call refreshFromProject or
    // onProjectOpened to have the model take up the new serial.
    void setSerial(const QString &serial)
    {
        commit([&] {
            const auto controller = Archive::editObject<Controller>(0, db);
            // A failed ASSERT leaves only this lambda; the failure is recorded, but the calling
            // test goes on.
            ASSERT_TRUE(controller);
            controller->setNameFor(0, serial);
        });
    }
    // keep false: the history holds this one revision alone.
    void setLatestRevision(quint32 key, bool keep)
    {
        // The provenance object sits at a fixed id and may not exist yet. In that case it is added
        // within the same commit and then looked up again for editing.
        commit([&] {
            Archive::ObjectPtr<ProjectProvenance> provenance(
                Archive::editObject(0, ProjectProvenance::OBJECT_ID, db));
            if (!provenance) {
                Archive::ObjectPtr<Archive::ObjectBase> handle(new ProjectProvenance, 0, 0);
                Archive::ObjectId id = ProjectProvenance::OBJECT_ID;
                Archive::addObject(0, id, handle, db);
                provenance = Archive::ObjectPtr<ProjectProvenance>(Archive::editObject(0, id, db));
            }
            ASSERT_TRUE(provenance);
            if (!keep)
                provenance->records.clear();
            // An empty record is enough, because the tests need only the revision number used as
            // the key. Calling with 3 and false leaves 3 alone; calling with 4 and true after that
            // leaves 3 and 4.
            provenance->records[key] = ProvenanceRecord();
        });
    }
    // The id must belong to an action: for an id without one, such as 7 or 13, action() gives null
    // and this would dereference it.
    bool visible(const ControllerPropertyModel &m, int action) const { return m.action(action)->isVisible(); }
    bool enabled(const ControllerPropertyModel &m, int action) const { return m.action(action)->isEnabled(); }

    // Grows with each launch, so a test that expects exactly one clears it first.
    std::vector<WizardLauncher::Launch> launches;
    bool throwing = false;
};

using NodeFlags = AbstractPropertyModel::Flags;
// Hidden properties keep the Enabled bit here as well, so the whole value is compared.
const NodeFlags NodeHidden = NodeFlags(AbstractPropertyModel::Enabled);
const NodeFlags NodeShown = NodeFlags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

} // namespace

// Takes one model through a chain of states: no serial, assigned but not found, found directly,
// found through the cloud, lost, and project closed. Each part starts from the state the part
// before it left, so the order matters.
TEST_F(ControllerModel, FollowsTheAssignedControllerFoundAndLost)
{
    // Declared before the model, which keeps a pointer to its controller, so it is destroyed after
    // the model.
    NodeNetworkSimulator net;
    ControllerPropertyModel model(engine(), &net.controller, nullptr);
    model.reloadIcons();
    // Without a serial: nothing to show, nothing dereferenced.
    model.onProjectOpened();
    EXPECT_EQ(model.value(ControllerPropertyModel::DisplayName).toString(), "");
    // An invalid value means that there is no controller to ask about. Once a serial is set, a
    // controller that is not found gives a valid false instead.
    EXPECT_FALSE(model.value(ControllerPropertyModel::Online).isValid());
    EXPECT_EQ(model.flags(ControllerPropertyModel::Capacity), NodeHidden);

    setSerial(QStringLiteral("C0FFEE"));
    // The spy is made before the first refresh and cleared after it, so the zero below counts the
    // second refresh alone.
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    model.refreshFromProject();
    EXPECT_EQ(model.watcher().key(), NodeNetworkSimulator::key(7, "C0FFEE"));
    EXPECT_EQ(model.value(ControllerPropertyModel::DisplayName).toString(),
              deviceModelNameWithSerial(QStringLiteral("C0FFEE"), 7, 0));
    EXPECT_EQ(model.value(ControllerPropertyModel::Online), QVariant(false));
    // How the controller is reached is unknown while it is offline, so this is invalid and not
    // false.
    EXPECT_FALSE(model.value(ControllerPropertyModel::DirectConnection).isValid());
    // The capacity comes from the controller stored in the project, so it is known before any
    // device is found.
    EXPECT_EQ(model.value(ControllerPropertyModel::Capacity).toUInt(),
              Archive::getObject<Controller>(0, db)->channelCapacity());
    // The same serial again changes nothing.
    values.clear();
    model.refreshFromProject();
    EXPECT_EQ(values.count(), 0);

    // The simulator hands the node over within the call, so the values can be read right after it
    // without waiting.
    net.foundDirect("WOB", "C0FFEE", "127.0.0.2");
    EXPECT_EQ(model.value(ControllerPropertyModel::Online), QVariant(true));
    EXPECT_EQ(model.value(ControllerPropertyModel::DirectConnection), QVariant(true));
    EXPECT_EQ(model.value(ControllerPropertyModel::IpAddress).toString(), "127.0.0.2");
    EXPECT_EQ(model.flags(ControllerPropertyModel::IpAddress), NodeShown);
    EXPECT_EQ(model.value(ControllerPropertyModel::FirmwareVersion).value<SoftwareVersion>(), SoftwareVersion(1, 0, 1));
    EXPECT_TRUE(enabled(model, ControllerPropertyModel::BeaconAction));
    // No configuration report: no users, so no log-in entries.
    for (int id : {9, 10, 11})
        EXPECT_FALSE(visible(model, id)) << id;

    // The beacon runs until a new serial comes.
    model.action(ControllerPropertyModel::BeaconAction)->trigger();
    // The beacon target is kept by the node controller, not by the model. That is why a change of
    // serial has to clear it there as well as uncheck the action.
    EXPECT_EQ(net.controller.identifyTarget(), NodeNetworkSimulator::key(7, "C0FFEE"));
    setSerial(QStringLiteral("BEEF01"));
    model.refreshFromProject();
    EXPECT_TRUE(net.controller.identifyTarget().isEmpty());
    EXPECT_FALSE(model.action(ControllerPropertyModel::BeaconAction)->isChecked());
    EXPECT_EQ(model.value(ControllerPropertyModel::Online), QVariant(false));

    // Reached only through the cloud: no beacon, no address.
    net.reportedByCloud(NodeNetworkSimulator::key(7, "BEEF01"), "site-1", "dev-1", "Lobby rack", 3, true);
    EXPECT_EQ(model.value(ControllerPropertyModel::Online), QVariant(true));
    // Online alone does not tell how the node is reached; the pair of true and false marks a node
    // known only through the cloud.
    EXPECT_EQ(model.value(ControllerPropertyModel::DirectConnection), QVariant(false));
    EXPECT_EQ(model.flags(ControllerPropertyModel::IpAddress), NodeHidden);
    EXPECT_FALSE(enabled(model, ControllerPropertyModel::BeaconAction));
    // The name reported by the cloud takes the place of the device model name, with the serial in
    // brackets after it.
    EXPECT_EQ(model.value(ControllerPropertyModel::DisplayName).toString(), "Lobby rack (BEEF01)");
    EXPECT_EQ(model.value(ControllerPropertyModel::OnRemoteSite), QVariant(true));
    // The status is a set of bits and only this one is tested, so other bits may be set as well.
    EXPECT_TRUE(model.value(ControllerPropertyModel::CloudStatus).value<Cloud::DeviceStatus>() &
                Cloud::HasCloudDeviceId);
    // The controller already belongs to a site, so there is nothing to add it to.
    EXPECT_FALSE(visible(model, ControllerPropertyModel::AddToRemoteSiteAction));
    EXPECT_FALSE(enabled(model, ControllerPropertyModel::ViewWebInterfaceAction));
    // A cloud node reports no project: it holds none as far as we know.
    EXPECT_EQ(model.value(ControllerPropertyModel::ControllerProjectState).value<ControllerPropertyModel::ProjectState>(),
              ControllerPropertyModel::NoProject);
    EXPECT_EQ(ControllerPropertyModel::projectStateText(model, QStringLiteral("X")), "There is no project on X.");

    net.siteGone("site-1");
    EXPECT_EQ(model.value(ControllerPropertyModel::Online), QVariant(false));
    // An unreachable controller gives no state at all, which differs from the NoProject given
    // while the cloud still reported it.
    EXPECT_FALSE(model.value(ControllerPropertyModel::ControllerProjectState).isValid());
    EXPECT_EQ(model.flags(ControllerPropertyModel::FirmwareVersion), NodeHidden);

    model.onProjectClosed();
    // Closing must also empty the watched key, or the model would go on following a controller of
    // the closed project.
    EXPECT_TRUE(model.watcher().key().isEmpty());
    EXPECT_EQ(model.value(ControllerPropertyModel::Serial).toString(), "");
    EXPECT_FALSE(enabled(model, ControllerPropertyModel::UploadProjectAction));
}

// Triggers the actions one by one and compares the recorded launch with a table, then makes the
// launch throw to see that the upload action is usable afterwards.
TEST_F(ControllerModel, ActionsStartTheirWizardsAndUploadComesBackOnAfterAThrow)
{
    NodeNetworkSimulator net;
    ControllerPropertyModel model(engine(), &net.controller, nullptr);
    setSerial(QStringLiteral("C0FFEE"));
    model.onProjectOpened();
    EXPECT_EQ(model.action(2)->text(), "Upload project...");
    EXPECT_EQ(model.action(2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_EQ(model.action(12)->toolTip().contains(deviceModelName(7, 0, false)), true);
    // The action ids have gaps, so code that loops over the numbers has to expect null.
    EXPECT_EQ(model.action(7), nullptr);
    EXPECT_EQ(model.action(13), nullptr);
    // The actions 8 and 9 hand over the whole key, device type and serial together, where others
    // pass the serial as text.
    const QVariant key = QVariant::fromValue(NodeKey{7, QStringLiteral("C0FFEE")});
    struct Case
    {
        int action;
        const char *wizard;
        QVariantList arguments;
    };
    const Case cases[] = {
        {0, "AssignControllerHelper", {}},
        {2, "UploadProjectHelper", {QStringLiteral("C0FFEE")}},
        {3, "ReloadControllerFirmwareHelper", {QStringLiteral("C0FFEE")}},
        {4, "ConfigureControllerHelper", {QStringLiteral("C0FFEE")}},
        {5, "ControllerLogViewerHelper", {QStringLiteral("C0FFEE")}},
        {8, "AddToCloudSiteHelper", {key}},
        {9, "AuthenticateUserHelper", {key}},
        {12, "ConfigureControllerGpioHelper", {}},
    };
    for (const Case &c : cases) {
        // Clearing first means that a size of one proves this trigger launched exactly one wizard.
        launches.clear();
        model.action(c.action)->trigger();
        ASSERT_EQ(launches.size(), 1u) << c.wizard;
        EXPECT_EQ(launches[0].wizard, c.wizard);
        // The sizes must match before the loop, which reads both lists with the same index.
        ASSERT_EQ(launches[0].arguments.size(), c.arguments.size()) << c.wizard;
        for (int i = 0; i < c.arguments.size(); ++i) {
            // A key is unwrapped and compared with its own operator, so the result does not depend
            // on how QVariant compares custom types. An argument of another type would unwrap to a
            // default key and fail.
            if (c.arguments[i].userType() == qMetaTypeId<NodeKey>())
                EXPECT_EQ(launches[0].arguments[i].value<NodeKey>(), c.arguments[i].value<NodeKey>()) << c.wizard;
            else
                EXPECT_EQ(launches[0].arguments[i], c.arguments[i]) << c.wizard;
        }
    }
    EXPECT_TRUE(enabled(model, 2));
    // From here on the observer throws after recording, as a wizard that fails while starting
    // would.
    throwing = true;
    // Called as the action calls it: an exception must not cross Qt's own frames.
    EXPECT_THROW(model.uploadProject(), std::runtime_error);
    // The action has to be enabled again even though the call was left by an exception, or one
    // failed upload would block the next.
    EXPECT_TRUE(enabled(model, 2));
}

// Runs against a fake node that carries the uuid of the open project and revision 3. The same node
// then serves the version comparison, the log-in and the web address.
TEST_F(ControllerModel, WebInterfaceProjectStateAndLogInFollowTheFoundNode)
{
    NETTEST_IN_NAMESPACE();
    // The node reports this uuid as its own project, which is how the model can tell that both
    // hold the same project.
    const QUuid project = Archive::databaseUuid(Archive::currentDatabaseId());
    ASSERT_FALSE(project.isNull());
    QJsonObject spec = NetTest::nodeSpec();
    // toObject returns a copy, so the changed config has to be put back into the spec.
    QJsonObject config = spec["config"].toObject();
    config["uuid"] = project.toString();
    spec["config"] = config;
    // An account makes this a secured node; the simulated node of the first test has no users and
    // so shows no log-in entries.
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    spec["identity"] = QJsonObject{{"revision", 3}};
    // The web entry carries the port that is expected in the opened address at the end.
    spec["extra"] = QJsonArray{QJsonArray{"web", "8080/0"}, QJsonArray{"revision", "3"}};
    FoundNode n;
    ASSERT_TRUE(n.start(spec));
    // The project's history holds revision 3 alone, the same as the node's, so the first state is
    // SameVersion.
    setLatestRevision(3, false);
    ControllerPropertyModel model(engine(), &n.controller, nullptr);
    model.reloadIcons();
    setSerial(n.key.serial);
    model.onProjectOpened();
    // The node is found over a real link, so the model comes online some time later and the test
    // has to wait.
    ASSERT_TRUE(waitUntil([&] { return model.value(ControllerPropertyModel::Online).toBool(); }));

    EXPECT_EQ(model.value(ControllerPropertyModel::ControllerProjectState).value<ControllerPropertyModel::ProjectState>(),
              ControllerPropertyModel::SameVersion);
    EXPECT_EQ(model.value(ControllerPropertyModel::ControllerProjectName).toString(), "Lobby");
    EXPECT_EQ(ControllerPropertyModel::projectStateText(model, QStringLiteral("X")), "X is running this project.");
    // A saved revision makes the controller's copy older, with no word from it.
    setLatestRevision(4, true);
    // Only the project changed and the node sent nothing, so the state is worked out again by this
    // call. The history now holds 3 and 4, so the node's 3 is still known but no longer the
    // newest.
    model.updateProjectState();
    EXPECT_EQ(model.value(ControllerPropertyModel::ControllerProjectState).value<ControllerPropertyModel::ProjectState>(),
              ControllerPropertyModel::OlderVersion);
    EXPECT_EQ(ControllerPropertyModel::projectStateText(model, QStringLiteral("X")),
              "X is running an older version of this project.");

    // A secured controller on which nobody logged in yet offers the log-in.
    EXPECT_TRUE(visible(model, ControllerPropertyModel::LogInAction));
    EXPECT_FALSE(visible(model, ControllerPropertyModel::LogOutAction));
    ASSERT_TRUE(n.controller.login(n.key, QStringLiteral("admin"), QStringLiteral("secret")));
    // A true result from login does not mean that the log-in is complete; the entries change
    // later, so the test waits for the log-out entry.
    ASSERT_TRUE(waitUntil([&] { return visible(model, ControllerPropertyModel::LogOutAction); }));
    EXPECT_FALSE(visible(model, ControllerPropertyModel::LogInAction));
    EXPECT_TRUE(visible(model, ControllerPropertyModel::ChangeAuthenticationActionId));
    EXPECT_EQ(model.action(ControllerPropertyModel::ChangeAuthenticationActionId)->menu()->actions(),
              QList<QAction *>{model.action(ControllerPropertyModel::LogOutAction)});

    // Must exist before the action is triggered, so that the opened address lands in its list.
    UrlCatcher urls;
    ASSERT_TRUE(enabled(model, ControllerPropertyModel::ViewWebInterfaceAction));
    model.action(ControllerPropertyModel::ViewWebInterfaceAction)->trigger();
    // Exactly one address must have been opened, which also makes the index 0 used below valid.
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened[0].scheme(), "http");
    EXPECT_EQ(urls.opened[0].port(), 8080);
    EXPECT_EQ(urls.opened[0].host(), NetTest::FakeNode::PEER_ADDRESS);
}

