#include "orbisk/cloud/cloud_device_discovery.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"

#include "hardware/controller_network/node_controller.h"

#include <QNetworkReply>

CloudDeviceDiscovery::CloudDeviceDiscovery(CloudConnection *connection, NodeController *nodeController,
                                           QObject *parent)
    : QObject(parent), m_connection(connection), m_nodeController(nodeController)
{
    m_timer.setInterval(POLL_INTERVAL_MS);
    connect(&m_timer, &QTimer::timeout, this, &CloudDeviceDiscovery::poll);
    connect(m_connection, &CloudConnection::connectedToSiteChanged, this, &CloudDeviceDiscovery::setConnectedToSite);
    setConnectedToSite(m_connection->isConnectedToSite());
    connect(m_nodeController, &NodeController::requestCloudPoll, this, &CloudDeviceDiscovery::onRequestCloudPoll);
}

CloudDeviceDiscovery::~CloudDeviceDiscovery()
{
    if (m_timer.isActive()) {
        m_nodeController->removeCloudNode(m_siteId);
        m_timer.stop();
    }
    m_siteId.clear();
    m_pendingDevices.reset();
}

void CloudDeviceDiscovery::setConnection(CloudConnection *connection)
{
    if (connection == m_connection)
        return;
    disconnect(m_connection, nullptr, this, nullptr);
    // A listing still running belongs to the old connection's requests and
    // ends with them: it is asked again of the new one.
    const bool listing = m_pendingDevices && m_pendingDevices->reply;
    m_pendingDevices.reset();
    m_connection = connection;
    connect(m_connection, &CloudConnection::connectedToSiteChanged, this, &CloudDeviceDiscovery::setConnectedToSite);
    if (listing && m_timer.isActive())
        poll();
}

void CloudDeviceDiscovery::setConnectedToSite(bool connected)
{
    if (connected) {
        // The nodes of the site polled so far go first, so that a switch to
        // another site leaves none of them behind.
        if (m_timer.isActive())
            m_nodeController->removeCloudNode(m_siteId);
        else
            m_timer.start();
        m_siteId = m_connection->siteId();
        poll();
        return;
    }
    if (m_timer.isActive()) {
        m_nodeController->removeCloudNode(m_siteId);
        m_timer.stop();
    }
    m_siteId.clear();
}

void CloudDeviceDiscovery::onRequestCloudPoll()
{
    if (m_connection->isConnectedToSite())
        poll();
}

void CloudDeviceDiscovery::poll()
{
    // Replacing the promise aborts a listing that is still running.
    m_pendingDevices = m_connection->fetchDevices();
    m_pendingDevices->callback = [this](const std::vector<Cloud::Device> &devices, const QString &) {
        addDevices(devices);
    };
}

void CloudDeviceDiscovery::addDevices(const std::vector<Cloud::Device> &devices)
{
    for (const Cloud::Device &device : devices) {
        if (device.key.serial.isEmpty() || device.key.deviceType == 0)
            continue;
        // Details that come back after a switch to another site, or after
        // polling stopped, belong to no listed site.
        m_connection->fetchDeviceDetails(device.id)->then(
            this, [this, device, site = m_siteId](const Cloud::DeviceDetails &details, const QString &error) {
                if (site == m_siteId && !m_siteId.isEmpty())
                    addDevice(device, details, error);
            });
    }
}

void CloudDeviceDiscovery::addDevice(const Cloud::Device &device, const Cloud::DeviceDetails &details,
                                     const QString &error)
{
    if (!error.isEmpty())
        return;
    CloudNodeInfo cloud;
    cloud.siteId = m_siteId;
    cloud.deviceId = device.id;
    cloud.deviceName = device.name;
    cloud.online = device.online ? 1 : 0;
    cloud.cloudStatus = 0;
    cloud.lastCloudReport = 0;
    cloud.cloudPermissions = 0;
    m_nodeController->addCloudNode(device.key, device.variant, details.firmwareVersion, details.ccmax, cloud);
    const NodeKey key = device.key;
    m_connection->fetchPermissions(device.id)->then(
        this, [this, key](const QFlags<Cloud::DevicePermission> &flags, const QString &error) {
            if (error.isEmpty())
                m_nodeController->setCloudNodePermissions(key, int(flags));
        });
}
