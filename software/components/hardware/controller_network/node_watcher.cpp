/*
 * Mirrors one node of the controller, picked by key, as local copies of its last report.
 * Controller signals carry a key; those for other nodes are dropped, and a matching update makes
 * refresh() rebuild the copies before nodeChanged goes out, so listeners already read the new
 * state. User groups, project and network block are answered from the copies, while login,
 * reachability and transfer state are asked of the controller at each call. Requests are forwarded
 * with the key and do not themselves alter the copies, except that an editor takes over its block
 * once the controller accepts it.
 */
#include "hardware/controller_network/node_watcher.h"

#include "lx_objects/device_model_tables.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace {

// Bits 0 and 16 are copied for any node with an address or cloud id, bits 1 to 4 below only for
// one reached directly. Reported flags of 0x10013 thus give 0x10001 from this mask and 0x12 from
// the next.
constexpr uint32_t CARRIED_FLAGS = 0x10001;
constexpr uint32_t SETTINGS_FLAGS = 0x1E;
constexpr int FILE_ADD_PERMISSION = 0x1;

// The block of a node nothing is known of.
NodeNetworkConfig resetNetworkConfig()
{
    NodeNetworkConfig c;
    c.logLevel = 2;
    c.httpPort = 80;
    c.httpsPort = 443;
    return c;
}

// A time format without its zone field. Times formatted here are the node's:
// the zone field would name this computer's zone beside them.
QString withoutZoneField(const QString &format)
{
    // "HH:mm:ss t" becomes "HH:mm:ss": the t is dropped together with the blanks before it. In
    // "HH:mm:ss (t)" the bracket stops that chop, so the empty "()" is removed afterwards and
    // trimmed() takes the blank left over.
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // Text between single quotes is literal in a Qt time format, so a t in there is kept.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) {
            out += c;
            continue;
        }
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
    }
    out.remove(QStringLiteral("()"));
    return out.trimmed();
}

} // namespace

// The result tells setKey() whether there is anything to do: an equal key leads to no refresh and
// no signal.
bool assignIfChanged(NodeKey &target, const NodeKey &source)
{
    if (target == source)
        return false;
    target = source;
    return true;
}

// No refresh happens here, so the copies hold their defaults until a key is set or a signal
// matches the current key.
NodeWatcher::NodeWatcher(NodeController *controller)
    : m_networkConfig(resetNetworkConfig()), m_controller(controller)
{
    connect(controller, &NodeController::nodeFound, this, &NodeWatcher::onNodeUpdated);
    connect(controller, &NodeController::nodeConnected, this, &NodeWatcher::onNodeUpdated);
    connect(controller, &NodeController::nodeLost, this, &NodeWatcher::onNodeUpdated);
    connect(controller, &NodeController::nodeConfigChanged, this, &NodeWatcher::onNodeUpdated);
    connect(controller, &NodeController::nodeAuthenticated, this, &NodeWatcher::onNodeAuthChanged);
    connect(controller, &NodeController::nodeUnauthenticated, this, &NodeWatcher::onNodeAuthChanged);
}

void NodeWatcher::setKey(const NodeKey &key)
{
    if (!assignIfChanged(m_key, key))
        return;
    // The order matters: the copies belong to the new node before onKeyChanged() runs, and the
    // editors drop their edit there before any listener hears of the new key. Signalling earlier
    // would let a page see the old node's edit under the new key.
    refresh();
    onKeyChanged();
    emit nodeKeyChanged(m_key);
    emit nodeChanged();
}

void NodeWatcher::onNodeUpdated(const NodeKey &key)
{
    if (key != m_key)
        return;
    refresh();
    emit nodeChanged();
}

// Nothing is refreshed, since login state is not among the copies; isAuthenticated() and
// isLoggedInAs() ask the controller when called.
void NodeWatcher::onNodeAuthChanged(const NodeKey &key)
{
    if (key == m_key)
        emit nodeChanged();
}

void NodeWatcher::refresh()
{
    const NodeInfo info = nodeInfo();
    // With neither an IP address nor a cloud id there is nothing to follow, so every copy returns
    // to its default and nothing of an earlier report stays visible.
    if (info.address.ip().isNull() && info.cloud.deviceId.isNull()) {
        m_config = NodeConfig();
        m_networkConfig = resetNetworkConfig();
        m_remoteSettings = RemoteDeviceSettings();
        m_sameFirmware = false;
        m_sameNetwork = false;
        m_project = ProjectBlock();
        return;
    }
    m_config = info.config;
    // The other project fields are filled even when this is false, so callers must check valid
    // before relying on them.
    m_project.valid = !(info.flags & (NodeInfo::NODE_OFF_SUBNET | NodeInfo::NODE_INCOMPATIBLE));
    m_project.uuid = info.config.uuid;
    m_project.revision = uint32_t(info.revision);
    m_project.name = info.config.name;
    m_project.users = info.config.users;
    m_remoteSettings = info.remoteSettings;
    NodeNetworkConfig &n = m_networkConfig;
    // Assigned, not or-ed, so flags of the previous report cannot linger; the settings bits are
    // added again below only when they apply.
    n.flags = NodeNetworkConfig::FLAG_UNTOUCHED | (m_config.flags & CARRIED_FLAGS);
    // Address and netmask are the ones the node reports for itself, not info.address, which tells
    // whether it is reached directly.
    n.address = info.reportedAddress.ip().toIPv4Address();
    n.netmask = info.reportedAddress.netmask().toIPv4Address();
    n.gateway = m_config.gateway;
    const bool offSubnet = info.flags & NodeInfo::NODE_OFF_SUBNET;
    const bool incompatible = info.flags & NodeInfo::NODE_INCOMPATIBLE;
    // Only a node reached here reports the rest of its settings.
    if (!info.address.ip().isNull() && !offSubnet && !incompatible) {
        n.flags |= m_config.flags & SETTINGS_FLAGS;
        n.dnsServer1 = m_config.dnsServer1;
        n.dnsServer2 = m_config.dnsServer2;
        n.logLevel = m_config.logLevel;
        n.extraSetting = m_config.extraSetting;
        n.sntpServer = m_config.sntpServer;
        n.sntpInterval = m_config.sntpInterval;
        n.httpPort = info.httpPort;
        n.httpsPort = info.httpsPort;
    }
    m_sameNetwork = !offSubnet;
    m_sameFirmware = !incompatible;
}

NodeInfo NodeWatcher::nodeInfo() const
{
    return m_controller->nodeInfo(m_key);
}

QString NodeWatcher::displayName() const
{
    return deviceModelNameWithSerial(m_key.serial, m_key.deviceType, 0);
}

QString NodeWatcher::modelName() const
{
    return deviceModelName(m_key.deviceType, 0, false);
}

bool NodeWatcher::isAuthenticated() const
{
    return m_controller->isNodeAuthenticated(m_key);
}

bool NodeWatcher::isUsable() const
{
    return m_controller->isNodeUsable(m_key);
}

bool NodeWatcher::hasDirectAddress() const
{
    return !nodeInfo().address.ip().isNull();
}

bool NodeWatcher::hasCloudId() const
{
    return !nodeInfo().cloud.deviceId.isNull();
}

// A direct address is enough by itself, whereas a cloud id counts only together with the matching
// cloud status.
bool NodeWatcher::isReachable() const
{
    const NodeInfo info = nodeInfo();
    return !info.address.ip().isNull() || (!info.cloud.deviceId.isNull() && info.cloud.cloudStatus == 3);
}

// A node already logged in on counts as unavailable too, as do device types 0 and 255 and keys the
// controller does not know. The type test comes first and spares the lookups.
bool NodeWatcher::isUnavailable() const
{
    if (m_key.deviceType == 0 || m_key.deviceType == 255 || !m_controller->hasNode(m_key))
        return true;
    const NodeInfo info = nodeInfo();
    const bool live = info.flags & NodeInfo::NODE_CONNECTED;
    return !live || m_controller->isNodeAuthenticated(m_key);
}

bool NodeWatcher::isInitialised() const
{
    const NodeInfo info = nodeInfo();
    return (!info.address.ip().isNull() || !info.cloud.deviceId.isNull()) &&
           !(info.flags & NodeInfo::NODE_UNINITIALISED);
}

bool NodeWatcher::hasLiveSession() const
{
    const NodeInfo info = nodeInfo();
    return !info.address.ip().isNull() && (info.flags & NodeInfo::NODE_CONNECTED);
}

bool NodeWatcher::formatStorage()
{
    return m_controller->requestRestart(m_key);
}

bool NodeWatcher::isTransferring() const
{
    return nodeInfo().flags & (NodeInfo::NODE_UPLOADING | NodeInfo::NODE_DOWNLOADING);
}

bool NodeWatcher::hasFileAddPermission() const
{
    return nodeInfo().cloud.cloudPermissions & FILE_ADD_PERMISSION;
}

QString NodeWatcher::cloudSiteId() const
{
    return nodeInfo().cloud.siteId;
}

int NodeWatcher::userCount() const
{
    return int(m_config.users.size());
}

// Gives 0 for an unknown name as well as for a user without groups, so it cannot tell whether a
// user exists. Names are compared case-sensitively.
uint32_t NodeWatcher::userGroups(const QString &name) const
{
    for (const NodeUser &user : m_config.users) {
        if (user.name == name)
            return user.groups;
    }
    return 0;
}

bool NodeWatcher::isAdmin(const QString &name) const
{
    return userGroups(name) & SecurityGroups::ADMIN;
}

int NodeWatcher::adminCount() const
{
    return int(std::count_if(m_config.users.begin(), m_config.users.end(),
                             [](const NodeUser &u) { return u.groups & SecurityGroups::ADMIN; }));
}

bool NodeWatcher::isLoggedInAs(const QString &name) const
{
    return m_controller->isLoggedInAs(m_key, name);
}

bool NodeWatcher::hasUser(const QString &name) const
{
    return m_controller->nodeHasUser(m_key, name);
}

int NodeWatcher::addUser(const QString &name, int groups, const QString &password)
{
    return m_controller->addNodeUser(m_key, name, groups, password);
}

int NodeWatcher::removeUser(const QString &name)
{
    return m_controller->removeNodeUser(m_key, name);
}

int NodeWatcher::modifyUser(const QString &name, const std::optional<QString> &newName,
                            const std::optional<int> &groups, const std::optional<LoginDigest> &password)
{
    return m_controller->modifyNodeUser(m_key, name, newName, groups, password);
}

int NodeWatcher::setGuestGroups(int groups)
{
    return m_controller->setNodeGuestGroups(m_key, groups);
}

bool NodeWatcher::setClock(const QDateTime &localTime)
{
    return m_controller->setNodeClock(m_key, localTime);
}

bool NodeWatcher::setClockToNow()
{
    // setClock() expects the node's local time, so this computer's UTC time is shifted by the
    // node's offset; the computer's own time zone plays no part.
    return setClock(toNodeLocalTime(QDateTime::currentDateTimeUtc()));
}

// The controller's result code 0 means success and is turned into true here.
bool NodeWatcher::initialiseSecurity(const QString &user, const QString &password)
{
    if (isInitialised())
        return false;
    return m_controller->setNodePassword(m_key, user, password) == 0;
}

QDateTime NodeWatcher::nodeTimeUtc() const
{
    const NodeInfo info = nodeInfo();
    // The division turns milliseconds into whole seconds. With a reported clock of 1000, a report
    // taken at 5000 and now() at 12900, 7900 / 1000 gives 7 and the node's clock reads 1007.
    const int64_t elapsed = (m_controller->now() - info.lastConfigTime) / 1000;
    return QDateTime::fromSecsSinceEpoch(info.config.clockSeconds + elapsed, Qt::UTC);
}

// A new offset alone is no configuration change and leaves the copies as
// they were, so the offset is read from the node's latest report.
int NodeWatcher::utcOffsetMinutes() const
{
    return nodeInfo().config.utcOffsetMinutes;
}

QDateTime NodeWatcher::toNodeLocalTime(const QDateTime &utc) const
{
    // Only the date and time fields move, by 19800 seconds for an offset of 330 minutes; the
    // result is still marked as UTC. It is meant for display and for setClock(), and comparing it
    // with real UTC times would be off by the offset.
    return utc.addSecs(int64_t(utcOffsetMinutes()) * 60);
}

QDateTime NodeWatcher::nodeLocalTime() const
{
    return toNodeLocalTime(nodeTimeUtc());
}

QString NodeWatcher::nodeLocalTimeText() const
{
    return formatNodeTime(nodeLocalTime());
}

QString NodeWatcher::currentTimeTextAtNode() const
{
    return formatNodeTime(toNodeLocalTime(QDateTime::currentDateTimeUtc()));
}

// Expects a time already shifted by toNodeLocalTime(); the offset is used here only for the zone
// label.
QString NodeWatcher::formatNodeTime(const QDateTime &t) const
{
    const int offset = utcOffsetMinutes();
    QString zone = QStringLiteral("GMT");
    if (offset > 0)
        zone += QLatin1Char('+');
    // A negative number brings its own minus sign, so only a positive one needs the plus above:
    // 330 gives "GMT+5.5", -210 gives "GMT-3.5" and 0 stays "GMT".
    if (offset != 0)
        zone += QString::number(offset / 60.0, 'g', 6);
    const QLocale locale = QLocale::system();
    return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(t.time(), withoutZoneField(locale.timeFormat(QLocale::LongFormat))) +
           QStringLiteral(" (") + zone + QLatin1Char(')');
}

bool NodeWatcher::isClockInSync(int64_t seconds) const
{
    const int64_t difference = QDateTime::currentDateTimeUtc().secsTo(nodeTimeUtc());
    // The node may be ahead or behind, and a difference of exactly the given seconds still counts
    // as in sync.
    return std::abs(difference) <= seconds;
}

void NodeEditor::beginEdit()
{
    // The edit is a separate copy, so a report arriving meanwhile replaces m_networkConfig and
    // leaves the edit alone. hasChanges() then compares against the newest report, not against the
    // state at the start of the edit.
    m_edited = m_networkConfig;
    m_hasEdit = true;
}

bool NodeEditor::hasChanges() const
{
    return m_hasEdit && m_edited != m_networkConfig;
}

bool NodeEditor::apply()
{
    if (!hasChanges())
        return true;
    if (controller()->setNodeNetworkConfig(key(), m_edited) != 0)
        return false;
    // The accepted block becomes the node's copy at once, so listeners of nodeChanged see the new
    // values without waiting for the next report.
    m_networkConfig = m_edited;
    m_hasEdit = false;
    emit nodeChanged();
    return true;
}

void RemoteDeviceEditor::beginEdit()
{
    m_edited = m_remoteSettings;
    m_hasEdit = true;
}

bool RemoteDeviceEditor::hasChanges() const
{
    return m_hasEdit && !sameRemoteDeviceSettings(m_edited, m_remoteSettings);
}

bool RemoteDeviceEditor::apply()
{
    if (!hasChanges())
        return true;
    if (controller()->setRemoteDeviceSettings(key(), m_edited) != 0)
        return false;
    // Taken over only after the controller accepted the request; on a refusal the early return
    // leaves both the edit and the node's settings as they were.
    m_remoteSettings = m_edited;
    m_hasEdit = false;
    emit nodeChanged();
    return true;
}
