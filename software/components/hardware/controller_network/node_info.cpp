#include "hardware/controller_network/node_info.h"

bool NodeInfo::isReachable() const
{
    return !address.ip().isNull() && !(flags & (NODE_OFF_SUBNET | NODE_INCOMPATIBLE));
}

bool NodeInfo::isUsable() const
{
    return isReachable() && (flags & NODE_CONNECTED);
}

QUrl NodeInfo::webInterfaceUrl() const
{
    const QString hostText = (flags & NODE_DIRECT) ? host : address.ip().toString();
    if (httpPort != 0)
        return QUrl(QStringLiteral("http://%1:%2/").arg(hostText).arg(httpPort));
    if (httpsPort != 0)
        return QUrl(QStringLiteral("https://%1:%2/").arg(hostText).arg(httpsPort));
    return QUrl();
}

int NodeInfo::cloudState() const
{
    int state = 0;
    if (!cloud.deviceId.isNull())
        state |= 0x1;
    if (cloud.online)
        state |= 0x2;
    if (cloud.cloudStatus != 0)
        state |= 0x4;
    if (cloud.cloudStatus == 3)
        state |= 0x8;
    return state;
}
