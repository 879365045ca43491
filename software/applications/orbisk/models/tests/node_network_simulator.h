#pragma once

// A small controller network for the device models: the real node controller,
// fed discovery replies from loopback senders and cloud reports as the
// network and the cloud service would send them, on its own clock. Nothing
// here opens a socket towards another host.

#include "hardware/controller_network/discovery_protocol.h"
#include "hardware/controller_network/node_controller.h"

#include <QHostAddress>
#include <QNetworkInterface>

class NodeNetworkSimulator
{
public:
    NodeNetworkSimulator()
    {
        controller.setClock([this] { return clock; });
    }

    static NodeKey key(quint8 type, const char *serial) { return NodeKey{type, QString::fromLatin1(serial)}; }

    // A device answering discovery from a loopback address; model codes as
    // the devices send them ("WOB", "ZUN5", ...).
    void foundDirect(const char *modelCode, const char *serial, const char *address, const char *version = "1.0.1")
    {
        const Discovery::ReplyMap reply{{QStringLiteral("type"), QString::fromLatin1(modelCode)},
                                        {QStringLiteral("port"), QStringLiteral("9")},
                                        {QStringLiteral("serial"), QString::fromLatin1(serial)},
                                        {QStringLiteral("version"), QString::fromLatin1(version)},
                                        {QStringLiteral("subnet"), QStringLiteral("8")}};
        controller.onDiscoveryReply(reply, QHostAddress(QString::fromLatin1(address)), 0, loopbackIndex());
    }

    // A device the cloud service reports for a site.
    void reportedByCloud(const NodeKey &key, const char *siteId, const char *deviceId, const char *deviceName,
                         int cloudStatus, bool online)
    {
        CloudNodeInfo cloud;
        cloud.siteId = QString::fromLatin1(siteId);
        cloud.deviceId = deviceId ? QString::fromLatin1(deviceId) : QString();
        cloud.deviceName = QString::fromLatin1(deviceName);
        cloud.cloudStatus = cloudStatus;
        cloud.online = online ? 1 : 0;
        controller.addCloudNode(key, 0, SoftwareVersion(1, 0, 1), 512, cloud);
    }

    void siteGone(const char *siteId) { controller.removeCloudNode(QString::fromLatin1(siteId)); }

    static int loopbackIndex()
    {
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
            if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
                return interface.index();
        return 1;
    }

    int64_t clock = 1000000;
    NodeController controller;
};
