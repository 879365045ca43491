/*
 * Runs CloudDeviceDiscovery against a local TLS front and stub service, and checks which nodes it
 * enters in a NodeController and when it removes them. Each test calls enterNamespace() first and
 * goes on only in the rerun process, then starts CloudFront with the shared route table, logs in
 * and selects a site. Results are judged from two sides, the node controller's contents and the
 * front's access log. Since the requests are asynchronous, expected results are awaited with
 * waitFor(), and settle() gives unwanted ones time to appear before a check that they did not.
 */
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_discovery.h"
#include "orbisk/cloud/cloud_records.h"

#include "hardware/controller_network/node_controller.h"

#include "cloud_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace CloudTest;

namespace {

// The body has to be a JSON object: any other text parses to an empty object without a complaint.
// The delay key is left out unless it is positive.
QJsonObject discoveryRoute(const char *body, int status = 200, double delay = 0)
{
    QJsonObject entry{{"status", status}, {"body", QJsonDocument::fromJson(body).object()}};
    if (delay > 0)
        entry.insert("delay", delay);
    return entry;
}

// Each device stands for one case. dev-3 and dev-4 have no details route because discovery is
// expected not to ask for them, and dev-5 has no permissions route because its details fail with
// 500. "slow" holds back the listing and "late" holds back the details, so that a test can act
// while that request is still open.
QJsonObject discoveryRoutes()
{
    const char *permissions = "GET /permissions/get_resource?userId=user-7&resourceType=logical_device&resourceId=";
    return {
        {"GET /projects/site-1/logical_devices", discoveryRoute(R"({"data":[
            {"id":"dev-1","attributes":{"name":"Lobby","model":"YIG 5","serialNumber":"S100","manufacturerName":"Dravik","online":true}},
            {"id":"dev-2","attributes":{"name":"Panel","model":"KAF","serialNumber":"S200"}},
            {"id":"dev-3","attributes":{"name":"No serial","model":"YIG 5","serialNumber":""}},
            {"id":"dev-4","attributes":{"name":"Unknown model","model":"WUNK","serialNumber":"S400"}},
            {"id":"dev-5","attributes":{"name":"Details fail","model":"YIG 5","serialNumber":"S500"}},
            {"id":"dev-6","attributes":{"name":"Permissions fail","model":"YIG 5","serialNumber":"S600"}}]})")},
        {"GET /projects/site-2/logical_devices", discoveryRoute(R"({"data":[
            {"id":"dev-9","attributes":{"name":"Annex","model":"YIG 5","serialNumber":"S900","online":true}}]})")},
        {"GET /projects/slow/logical_devices", discoveryRoute(R"({"data":[
            {"id":"dev-9","attributes":{"name":"Annex","model":"YIG 5","serialNumber":"S900"}}]})", 200, 3)},
        {"GET /logical_devices/dev-1", discoveryRoute(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"},"if":{"dmx":{"ccmax":512}}}}}})")},
        {"GET /logical_devices/dev-2", discoveryRoute(R"({"data":{"attributes":{"reported":{"sw":{"fw":"2.0"}}}}})")},
        {"GET /logical_devices/dev-5", discoveryRoute(R"({"errors":[{"detail":"gone"}]})", 500)},
        {"GET /logical_devices/dev-6", discoveryRoute(R"({"data":{"attributes":{"reported":{}}}})")},
        {"GET /logical_devices/dev-9", discoveryRoute(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}})")},
        {"GET /projects/late/logical_devices", discoveryRoute(R"({"data":[
            {"id":"dev-7","attributes":{"name":"Late","model":"YIG 5","serialNumber":"S700"}}]})")},
        {"GET /logical_devices/dev-7", discoveryRoute(R"({"data":{"attributes":{"reported":{}}}})", 200, 1.0)},
        {QString(permissions) + "dev-1", discoveryRoute(R"({"data":{"attributes":{"permissions":[
            {"name":"logical_device:file:add"},{"name":"logical_device:file:transfer"}]}}})")},
        {QString(permissions) + "dev-2", discoveryRoute(R"({"data":{"attributes":{"permissions":[{"name":"logical_device:file:transfer"}]}}})")},
        {QString(permissions) + "dev-6", discoveryRoute(R"({"errors":[{"detail":"denied"}]})", 403)},
        {QString(permissions) + "dev-9", discoveryRoute(R"({"data":{"attributes":{"permissions":[]}}})")},
    };
}

// Counts the access log lines that contain the fragment anywhere. nginx writes a line when a
// request ends, so one that is still running is not counted.
int discoveryCount(const CloudFront &front, const QString &fragment)
{
    return front.log().filter(fragment).size();
}

} // namespace

// The stages share one discovery object and one log, so the listing counts add up from stage to
// stage: 1 after construction, 2 after the controller's request, at least 3 once the timer has
// fired.
TEST(CloudDeviceDiscovery, EntersTheSitesDevicesAsCloudNodesAndRemovesThemAtTheEnd)
{
    if (!enterNamespace())
        return;
    CloudFront front(discoveryRoutes());
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    ASSERT_TRUE(logInToService(connection));
    // The site is set before discovery exists, so no change of site is left to wait for: the
    // constructor itself has to start the polling.
    connection.setSite("site-1", "Main");
    NodeController nodes;
    // A key joins device type and serial number. The expected types follow from the model: "YIG 5"
    // gives 8 and "KAF" gives 106.
    const NodeKey lobby{8, "S100"}, panel{106, "S200"}, failing{8, "S600"}, annex{8, "S900"};

    auto discovery = std::make_unique<CloudDeviceDiscovery>(&connection, &nodes);
    EXPECT_TRUE(discovery->timer().isActive()) << "a connected connection polls at once";
    EXPECT_EQ(discovery->timer().interval(), 60000);
    EXPECT_EQ(discovery->siteId(), QStringLiteral("site-1"));
    // Permissions are fetched per device, so a node's presence alone does not show that its values
    // are complete. File add and transfer together give 3, transfer alone gives 2.
    ASSERT_TRUE(waitFor([&] {
        return nodes.nodeInfo(lobby).cloud.cloudPermissions == 3 && nodes.nodeInfo(panel).cloud.cloudPermissions == 2 &&
               nodes.hasNode(failing);
    })) << front.log().join('\n').toStdString();
    // Leaves time for a second listing to turn up, so that the count of exactly 1 means something.
    settle(200);
    EXPECT_EQ(discoveryCount(front, "/projects/site-1/logical_devices"), 1);

    const NodeInfo info = nodes.nodeInfo(lobby);
    EXPECT_EQ(info.cloud.siteId, QStringLiteral("site-1"));
    EXPECT_EQ(info.cloud.deviceId, QStringLiteral("dev-1"));
    EXPECT_EQ(info.cloud.deviceName, QStringLiteral("Lobby"));
    EXPECT_EQ(info.cloud.online, 1);
    EXPECT_EQ(info.version, SoftwareVersion(1, 0, 1));
    EXPECT_EQ(info.variant, 1);
    // Taken from if.dmx.ccmax in the reported details, which is 512 for dev-1.
    EXPECT_EQ(info.config.patchCapacity, 512u);
    // The listing has no "online" attribute for this device, which counts as offline.
    EXPECT_EQ(nodes.nodeInfo(panel).cloud.online, 0);
    EXPECT_EQ(nodes.nodeInfo(panel).version, SoftwareVersion(2, 0));
    EXPECT_EQ(nodes.nodeInfo(failing).cloud.cloudPermissions, -1) << "a failed permission request stores nothing";
    EXPECT_FALSE(nodes.hasNode(NodeKey{8, "S500"})) << "failed details leave the device out";
    EXPECT_FALSE(nodes.hasNode(NodeKey{0, "S400"}));
    // Six devices are listed and three drop out: dev-3 without a serial, dev-4 with an unknown
    // model and dev-5 with failed details. The 403 on dev-6's permissions does not cost it its
    // node.
    EXPECT_EQ(nodes.nodeKeys().size(), 3u);
    EXPECT_EQ(discoveryCount(front, "/logical_devices/dev-3"), 0) << "no details for a device without serial";
    EXPECT_EQ(discoveryCount(front, "/logical_devices/dev-4"), 0) << "no details for device type 0";

    // A controller asks, and the timer fires: each polls once more.
    emit nodes.requestCloudPoll();
    ASSERT_TRUE(waitFor([&] { return discoveryCount(front, "/projects/site-1/logical_devices") == 2; }));
    // A new interval on a running timer takes effect at once. More than one tick may pass before
    // the log is read, hence the check for at least 3 rather than exactly 3.
    discovery->timer().setInterval(50);
    ASSERT_TRUE(waitFor([&] { return discoveryCount(front, "/projects/site-1/logical_devices") >= 3; }));
    // Back to the long interval, so that no timer poll falls into the following stages; the pause
    // lets requests already begun finish.
    discovery->timer().setInterval(60000);
    settle(200);

    // Another site: the first site's nodes go, the new site's come.
    connection.setSite("site-2", "Annex");
    // The test runs no event loop after setSite(), so the old nodes must be gone when that call
    // returns.
    EXPECT_FALSE(nodes.hasNode(lobby));
    EXPECT_FALSE(nodes.hasNode(panel));
    // An empty permission list gives 0, which differs from the -1 of a request that failed.
    ASSERT_TRUE(waitFor([&] { return nodes.nodeInfo(annex).cloud.cloudPermissions == 0; }));
    EXPECT_EQ(nodes.nodeKeys().size(), 1u) << "no node of the previous site is left";
    EXPECT_EQ(nodes.nodeInfo(annex).cloud.siteId, QStringLiteral("site-2"));

    // Logged out: the nodes go, polling stops, a controller's request does nothing.
    connection.logout();
    EXPECT_FALSE(discovery->timer().isActive());
    EXPECT_TRUE(discovery->siteId().isEmpty());
    EXPECT_TRUE(nodes.nodeKeys().empty());
    // A request already on the wire at the logout may still reach the service under load.
    settle(300);
    // Taken only after the pause, so that late log lines of the earlier requests are not blamed on
    // the poll request below.
    const int before = front.log().size();
    emit nodes.requestCloudPoll();
    settle(300);
    EXPECT_EQ(front.log().size(), before);

    // Polling again, then destroyed: its nodes go with it.
    ASSERT_TRUE(logInToService(connection));
    // No setSite() follows this login, so the test relies on site-2 applying again by itself.
    ASSERT_TRUE(waitFor([&] { return nodes.hasNode(annex); }));
    discovery.reset();
    EXPECT_TRUE(nodes.nodeKeys().empty());
}

// Two polls of a slow site must leave one aborted and one completed listing in the log.
TEST(CloudDeviceDiscovery, APollAbortsTheListingStillRunning)
{
    if (!enterNamespace())
        return;
    CloudFront front(discoveryRoutes());
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    ASSERT_TRUE(logInToService(connection));
    NodeController nodes;
    CloudDeviceDiscovery discovery(&connection, &nodes);
    EXPECT_FALSE(discovery.timer().isActive()) << "no site, no polling";
    connection.setSite("slow", "Slow");
    // The first listing has to be under way before the second poll; otherwise there might be
    // nothing to abort and no 499 line.
    ASSERT_TRUE(front.waitForArrival("GET /projects/slow/logical_devices"));
    discovery.poll();
    // 499 is the status nginx logs when the client closes the connection before the answer. The
    // fragment relies on the default log format, which begins with status, method and path.
    ASSERT_TRUE(waitFor([&] { return front.log().filter("499|GET|/projects/slow").size() == 1; }))
        << front.log().join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return nodes.hasNode(NodeKey{8, "S900"}); }));
    EXPECT_EQ(front.log().filter("200|GET|/projects/slow").size(), 1);
}

// Covers an answer that belongs to a site no longer selected: dev-7's details are requested for
// "late" and held back until site-2 is active.
TEST(CloudDeviceDiscovery, DetailsArrivingAfterASiteSwitchAddNoNode)
{
    if (!enterNamespace())
        return;
    CloudFront front(discoveryRoutes());
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    ASSERT_TRUE(logInToService(connection));
    NodeController nodes;
    CloudDeviceDiscovery discovery(&connection, &nodes);
    connection.setSite("late", "Late");
    ASSERT_TRUE(front.waitForArrival("GET /logical_devices/dev-7?fields[logicalDevices]=reported"));
    // The late site's details are still on their way when the site changes.
    connection.setSite("site-2", "Annex");
    ASSERT_TRUE(waitFor([&] { return nodes.hasNode(NodeKey{8, "S900"}); }));
    // Waits for the end of the old request, whether it was answered or aborted, which is why the
    // fragment leaves out the status. Checking for S700 earlier would prove nothing, as the
    // details could still come.
    ASSERT_TRUE(waitFor([&] { return front.log().filter("|GET|/logical_devices/dev-7").size() == 1; }));
    settle(300);
    EXPECT_FALSE(nodes.hasNode(NodeKey{8, "S700"})) << "a node of the previous site came back";
    EXPECT_EQ(nodes.nodeKeys().size(), 1u);
}
