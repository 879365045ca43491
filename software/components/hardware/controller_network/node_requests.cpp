// The node controller's requests besides sessions, logins and transfers:
// waiting for answers, settings, the clock, live output, logs, resource
// lists, provisioning, RDM and the paced DALI queues.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_entry.h"
#include "hardware/controller_network/session_ports.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/playback/output_live.h"
#include "lx_objects/controller.h"
#include "lx_objects/remote_device.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int RESOURCE_LIST_WAIT_MS = 2000;
constexpr uint8_t NO_BUS = 255;

// The open project's UUID, null without one.
QUuid projectUuid()
{
    try {
        return Archive::databaseUuid(0);
    } catch (const Archive::archive_exception &) {
        return QUuid();
    }
}

} // namespace

// --- Waiting ---------------------------------------------------------------

bool NodeController::isWaiting() const
{
    return m_waitLoop != nullptr;
}

bool NodeController::isAwaiting(const NodeEntry *entry, int type) const
{
    return isWaiting() && m_awaitedType == type && (m_awaitFromAnyNode || (m_awaitedEntry && m_awaitedEntry == entry));
}

bool NodeController::waitForReply(int type, int milliseconds)
{
    return waitFor(nullptr, type, milliseconds);
}

bool NodeController::waitFor(NodeEntry *entry, int type, int milliseconds)
{
    if (isWaiting())
        return false;
    m_awaitedType = type;
    m_awaitFromAnyNode = entry == nullptr;
    m_awaitedEntry = entry;
    m_lastResult = 1;
    QEventLoop loop;
    m_waitLoop = &loop;
    m_waitTimer->start(scaledTimeout(milliseconds));
    loop.exec();
    m_waitLoop = nullptr;
    m_waitTimer->stop();
    const int ended = m_awaitedType;
    m_awaitedType = 0;
    m_awaitedEntry = nullptr;
    return ended == type;
}

void NodeController::endWait()
{
    m_waitTimer->stop();
    if (m_waitLoop)
        m_waitLoop->quit();
}

void NodeController::onWaitTimeout()
{
    m_awaitedType = 0;
    if (m_waitLoop)
        m_waitLoop->quit();
}

int NodeController::waitForResult(NodeEntry *entry, int type)
{
    if (!waitFor(entry, type, REPLY_WAIT_MS))
        return 1;
    return m_lastResult;
}

void NodeController::handleResult(NodeEntry *entry, const QByteArray &message)
{
    uint32_t requestType = 0;
    int32_t result = 0;
    if (!NetMessage::readResult(message, requestType, result) || requestType > 0xFFFF)
        return;
    if (!isAwaiting(entry, int(requestType)))
        return;
    m_lastResult = result;
    endWait();
}

int NodeController::sendAndWaitResult(const NodeKey &key, const QByteArray &message)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || (entry->info.flags & NodeInfo::NODE_REMOTE_DEVICE) || !entry->info.isUsable() || isWaiting())
        return 1;
    if (!entry->write(message))
        return 1;
    return waitForResult(entry, NetMessage::messageType(message));
}

// --- Settings and clock ----------------------------------------------------

int NodeController::setNodeNetworkConfig(const NodeKey &key, const NodeNetworkConfig &settings)
{
    NodeEntry *entry = entryOf(key);
    if (!entry)
        return 1;
    const NodeInfo &info = entry->info;
    const bool remote = info.flags & NodeInfo::NODE_REMOTE_DEVICE;
    if (!remote && info.isUsable()) {
        if (isWaiting())
            return 1;
        QByteArray message;
        NetMessage::buildNetworkConfig(message, settings);
        if (!entry->write(message))
            return 1;
        return waitForResult(entry, NetMessage::NETWORK_CONFIG);
    }
    if (!remote && info.isReachable())
        return 1;
    // Over the multicast path a node takes only address fields someone set.
    if (settings.flags & NodeNetworkConfig::FLAG_UNTOUCHED)
        return 2;
    LoginDigest digest{};
    QString user;
    const bool withLogin = !remote && entry->multicastKey != 0;
    if (withLogin) {
        const Credentials *stored = credentialsFor(key, entry);
        if (!stored)
            return 3;
        user = stored->user;
        digest = loginDigest(m_loginConstants, stored->password, entry->multicastKey);
    }
    if (isWaiting())
        return 1;
    QByteArray message;
    NetMessage::buildAddressConfig(message, key.deviceType, key.serial, settings.flags, settings.address,
                                   settings.netmask, settings.gateway, withLogin ? &digest : nullptr, user);
    const QHostAddress to = remote ? QHostAddress(QHostAddress::Broadcast) : sessionMulticastGroup();
    if (!sendDatagramTo(entry, message, to))
        return 1;
    return waitForResult(entry, NetMessage::NETWORK_CONFIG);
}

bool NodeController::setNodeClock(const NodeKey &key, const QDateTime &localTime)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || !entry->info.isUsable() || isWaiting() || !localTime.isValid())
        return false;
    const QDate date = localTime.date();
    // The year travels as one byte from 2000; a later one would set another year.
    if (date.year() - 2000 > 255)
        return false;
    const QTime time = localTime.time();
    NetMessage::ClockFields clock;
    clock.second = uint8_t(time.second());
    clock.minute = uint8_t(time.minute());
    clock.hour = uint8_t(time.hour());
    clock.weekday = uint8_t(date.dayOfWeek() % 7);
    clock.dayIndex = uint8_t(date.day() - 1);
    clock.monthIndex = uint8_t(date.month() - 1);
    clock.yearSince2000 = uint8_t(std::max(0, date.year() - 2000));
    QByteArray message;
    NetMessage::buildClockSet(message, clock);
    if (!entry->write(message))
        return false;
    return waitForResult(entry, NetMessage::CLOCK_SET) == 0;
}

int NodeController::setRemoteDeviceSettings(const NodeKey &key, const RemoteDeviceSettings &settings)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || !(entry->info.flags & NodeInfo::NODE_REMOTE_DEVICE) || isWaiting())
        return 1;
    QByteArray message;
    NetMessage::buildRemoteSettings(message, key.deviceType, settings);
    if (!sendDatagram(entry, message))
        return 1;
    const QPointer<NodeEntry> alive(entry);
    const int result = waitForResult(entry, NetMessage::REMOTE_SETTINGS);
    if (result != 0 || !alive || entryOf(key) != entry)
        return result;
    entry->info.remoteSettings = settings;
    emit nodeConfigChanged(key);
    return 0;
}

int NodeController::sendProvisioning(const NodeKey &key, const QByteArray &text)
{
    NodeEntry *entry = entryOf(key);
    QByteArray message;
    // A longer text would reach the node cut short, a broken credential.
    if (!entry || !entry->isConnected() || isWaiting() || !NetMessage::buildProvision(message, text))
        return 1;
    if (!entry->write(message))
        return 1;
    return waitForResult(entry, NetMessage::PROVISION);
}

bool NodeController::requestRestart(const NodeKey &key)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || !entry->info.isUsable())
        return false;
    QByteArray message;
    NetMessage::buildEmpty(message, NetMessage::Form::RESTART);
    return entry->write(message);
}

// --- Live output -----------------------------------------------------------

bool NodeController::sendLiveOutput(const NodeKey &key, const uint8_t *record)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || !entry->info.isUsable() || !record)
        return false;
    QByteArray message;
    NetMessage::buildLiveOutput(message, projectUuid(), record);
    return entry->write(message);
}

void NodeController::stopLiveOutput()
{
    QByteArray message;
    NetMessage::buildLiveOutputStop(message, projectUuid());
    for (const auto &node : m_nodes) {
        if (node.second->info.isUsable())
            node.second->write(message);
    }
    QCoreApplication::removePostedEvents(this, OutputLive::DmxOutputEvent::eventType());
    QCoreApplication::removePostedEvents(this, OutputLive::DaliOutputEvent::eventType());
}

bool NodeController::event(QEvent *event)
{
    // The engine thread may post a frame after live output went off and the
    // still-queued ones were removed: sent after the stop message, it would
    // switch the controller's live output on again with a stale frame.
    if (event->type() == OutputLive::DmxOutputEvent::eventType()) {
        const auto *dmx = static_cast<const OutputLive::DmxOutputEvent *>(event);
        if (OutputLive::isConsumer(this))
            handleDmxOutput(dmx->controllerId(), dmx->packet());
        return true;
    }
    if (event->type() == OutputLive::DaliOutputEvent::eventType()) {
        if (OutputLive::isConsumer(this))
            handleDaliOutput(static_cast<const OutputLive::DaliOutputEvent *>(event)->address);
        return true;
    }
    return QObject::event(event);
}

void NodeController::handleDmxOutput(uint32_t controllerId, const uint8_t *record)
{
    NodeKey key;
    try {
        const Archive::ObjectPtr<Controller> controller(Archive::getObject(Controller::ARRAY_ID, controllerId, 0));
        if (!controller)
            return;
        key.deviceType = controller->kind();
        key.serial = controller->nameFor(0);
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (!key.serial.isEmpty())
        sendLiveOutput(key, record);
}

void NodeController::handleDaliOutput(const DaliAddress &record)
{
    std::pair<NodeKey, NodeBus> target;
    try {
        const auto owner = UsageTracker::daliInterfaceOwner(record.interfaceId());
        target = daliBusOf(owner.first, owner.second);
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (target.first.isEmpty() || target.second.deviceType == NO_BUS)
        return;
    const uint8_t byte = record.target();
    uint32_t addressType = 0;
    uint8_t address = 0;
    switch (byte >> 6) {
    case 1:
        addressType = DALI_ADDRESS_SHORT;
        address = byte & 0x3F;
        break;
    case 2:
        addressType = DALI_ADDRESS_GROUP;
        address = byte & 0x3F;
        break;
    case 3:
        addressType = DALI_ADDRESS_BROADCAST;
        break;
    default:
        return;
    }
    DaliValues values;
    std::copy(record.bytes.begin() + 4, record.bytes.end(), values.begin());
    queueDaliCommand(target.first, target.second, record.kind(), addressType, address, values,
                     daliCommandOptions(record.fade(), 0));
}

std::pair<NodeKey, NodeBus> NodeController::daliBusOf(uint32_t array, uint32_t objectId)
{
    const std::pair<NodeKey, NodeBus> none;
    const auto controllerKey = [](uint32_t id, NodeKey &key) {
        const Archive::ObjectPtr<Controller> controller(Archive::getObject(Controller::ARRAY_ID, id, 0));
        if (!controller || controller->nameFor(0).isEmpty())
            return false;
        key.deviceType = controller->kind();
        key.serial = controller->nameFor(0);
        return true;
    };
    try {
        std::pair<NodeKey, NodeBus> found;
        if (array == Controller::ARRAY_ID) {
            if (!controllerKey(objectId, found.first))
                return none;
            if (found.first.deviceType == 3)
                found.second = {108, 0};
            else if (found.first.deviceType == 7)
                found.second = {100, 1};
            return found;
        }
        if (array != RemoteDevice::ARRAY_ID)
            return none;
        const Archive::ObjectPtr<RemoteDevice> device(Archive::getObject(RemoteDevice::ARRAY_ID, objectId, 0));
        if (!device || (device->key().variant >= 16 && device->nameFor(0).isEmpty()))
            return none;
        if (!controllerKey(device->remoteWord(), found.first))
            return none;
        found.second = {device->key().type, device->key().variant};
        return found;
    } catch (const Archive::archive_exception &) {
        return none;
    }
}

// --- Logs, resources, RDM --------------------------------------------------

void NodeController::setLogNode(const NodeKey &key, bool enable)
{
    QByteArray message;
    if (!enable || (key != m_logNode && !m_logNode.isEmpty())) {
        if (NodeEntry *current = entryOf(m_logNode)) {
            NetMessage::buildLog(message, NetMessage::LOG_STOP);
            current->write(message);
        }
    }
    if (!enable) {
        m_logNode = NodeKey();
        return;
    }
    NodeEntry *entry = entryOf(key);
    if (!entry || !entry->info.isUsable())
        return;
    NetMessage::buildLog(message, NetMessage::LOG_START);
    entry->write(message);
    m_logNode = key;
}

void NodeController::clearNodeLog(const NodeKey &key)
{
    if (NodeEntry *entry = entryOf(key)) {
        QByteArray message;
        NetMessage::buildLog(message, NetMessage::LOG_CLEAR);
        entry->write(message);
    }
}

bool NodeController::requestResourceList(const NodeKey &key, std::set<QUuid> *destination, std::promise<int> promise)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || !destination || entry->resourceList || !entry->isConnected())
        return false;
    auto request = std::make_unique<ResourceListRequest>();
    request->destination = destination;
    request->promise = std::move(promise);
    request->timer = new QTimer(entry);
    request->timer->setSingleShot(true);
    connect(request->timer, &QTimer::timeout, entry, [this, entry] { completeResourceList(entry, 1); });
    request->timer->start(scaledTimeout(RESOURCE_LIST_WAIT_MS));
    entry->resourceList = std::move(request);
    writeEmpty(entry, NetMessage::Form::RESOURCE_LIST_REQUEST);
    return true;
}

void NodeController::handleResourceList(NodeEntry *entry, const QByteArray &message)
{
    if (!entry->resourceList)
        return;
    bool more = false;
    std::set<QUuid> listed;
    if (!NetMessage::readResourceList(message, listed, more))
        return;
    entry->resourceList->destination->insert(listed.begin(), listed.end());
    if (more)
        entry->resourceList->timer->start(scaledTimeout(RESOURCE_LIST_WAIT_MS));
    else
        completeResourceList(entry, 0);
}

void NodeController::completeResourceList(NodeEntry *entry, int value)
{
    std::unique_ptr<ResourceListRequest> request = std::move(entry->resourceList);
    if (!request)
        return;
    request->timer->stop();
    request->timer->deleteLater();
    request->promise.set_value(value);
}

bool NodeController::rdmDiscovery(const NodeKey &key, const Rdm::UniverseKey &universe, bool start)
{
    NodeEntry *entry = entryOf(key);
    QByteArray message;
    NetMessage::buildRdmDiscovery(message, universe, start);
    return entry && entry->write(message);
}

bool NodeController::rdmIdentify(const NodeKey &key, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device,
                                 bool on)
{
    NodeEntry *entry = entryOf(key);
    QByteArray message;
    NetMessage::buildRdmIdentify(message, universe, device, on);
    return entry && entry->write(message);
}

bool NodeController::rdmSetStartAddress(const NodeKey &key, const Rdm::UniverseKey &universe,
                                        const Rdm::DeviceId &device, uint16_t address)
{
    NodeEntry *entry = entryOf(key);
    QByteArray message;
    NetMessage::buildRdmSetStartAddress(message, universe, device, address);
    return entry && entry->write(message);
}

bool NodeController::rdmSetPersonality(const NodeKey &key, const Rdm::UniverseKey &universe,
                                       const Rdm::DeviceId &device, uint16_t personality)
{
    NodeEntry *entry = entryOf(key);
    QByteArray message;
    NetMessage::buildRdmSetPersonality(message, universe, device, personality);
    return entry && entry->write(message);
}

// --- DALI ------------------------------------------------------------------

void NodeController::queueDaliCommand(const NodeKey &key, NodeBus bus, uint8_t commandKind, uint32_t addressType,
                                      uint8_t address, const DaliValues &values, uint8_t options)
{
    DaliQueue &queue = m_daliQueues[{key, bus}];
    std::array<uint8_t, 7> value;
    value[0] = options;
    std::copy(values.begin(), values.end(), value.begin() + 1);
    queue.pending[DaliCommandKey{addressType, address, commandKind}] = value;
    if (!queue.timer) {
        queue.timer = new QTimer(this);
        queue.timer->setSingleShot(true);
        connect(queue.timer, &QTimer::timeout, this, &NodeController::flushDaliQueues);
    }
    flushDaliQueues();
}

void NodeController::flushDaliQueues()
{
    for (auto it = m_daliQueues.begin(); it != m_daliQueues.end();) {
        DaliQueue &queue = it->second;
        if (queue.timer->isActive()) {
            ++it;
            continue;
        }
        if (queue.pending.empty()) {
            queue.timer->deleteLater();
            it = m_daliQueues.erase(it);
            continue;
        }
        NodeEntry *entry = entryOf(it->first.first);
        int duration = 0;
        QByteArray message;
        for (const auto &command : queue.pending) {
            duration += daliCommandDuration(command.first);
            if (!entry)
                continue;
            NetMessage::buildDaliQueuedCommand(message, it->first.second, uint8_t(command.first.addressType),
                                               command.first.address, command.first.commandKind, command.second);
            entry->write(message);
        }
        queue.pending.clear();
        queue.timer->start(duration);
        ++it;
    }
}

void NodeController::clearDaliQueue(const NodeKey &key, NodeBus bus)
{
    const auto it = m_daliQueues.find({key, bus});
    if (it == m_daliQueues.end())
        return;
    it->second.timer->stop();
    it->second.timer->deleteLater();
    m_daliQueues.erase(it);
}

bool NodeController::hasDaliQueue(const NodeKey &key, NodeBus bus) const
{
    return m_daliQueues.count({key, bus}) > 0;
}

bool NodeController::sendDaliFrame(const NodeKey &key, NodeBus bus, uint32_t frameWord, uint8_t expectsAnswer,
                                   uint8_t tail)
{
    NodeEntry *entry = entryOf(key);
    if (!entry)
        return false;
    QByteArray message;
    NetMessage::buildDaliFrame(message, bus, frameWord, expectsAnswer, tail);
    return entry->write(message);
}
