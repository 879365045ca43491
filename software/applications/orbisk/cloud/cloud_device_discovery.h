#pragma once

// Enters the controllers and stations of the connection's remote site into
// the node table as cloud nodes: lists them every minute and when a
// controller asks, while the connection is connected to a site. GUI thread only.

#include "orbisk/cloud/cloud_promise.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class CloudConnection;
class NodeController;

namespace Cloud {
struct Device;
struct DeviceDetails;
} // namespace Cloud

class CloudDeviceDiscovery : public QObject
{
    Q_OBJECT

public:
    static constexpr int POLL_INTERVAL_MS = 60000;

    // Both must outlive the discovery.
    CloudDeviceDiscovery(CloudConnection *connection, NodeController *nodeController, QObject *parent = nullptr);
    ~CloudDeviceDiscovery() override;

    const QString &siteId() const { return m_siteId; }
    // The poll timer, for tests that step it.
    QTimer &timer() { return m_timer; }

    // The same login and site through another connection object, which
    // must outlive the discovery too; the site's nodes stay.
    void setConnection(CloudConnection *connection);
    void setConnectedToSite(bool connected);
    void onRequestCloudPoll();
    void poll();
    void addDevices(const std::vector<Cloud::Device> &devices);
    void addDevice(const Cloud::Device &device, const Cloud::DeviceDetails &details, const QString &error);

private:
    CloudConnection *m_connection;
    NodeController *m_nodeController;
    QString m_siteId;
    QTimer m_timer;
    std::shared_ptr<Cloud::Promise<std::vector<Cloud::Device>>> m_pendingDevices;
};
