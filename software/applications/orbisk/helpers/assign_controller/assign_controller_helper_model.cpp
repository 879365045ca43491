#include "orbisk/helpers/assign_controller/assign_controller_helper_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_connection_change.h"
#include "orbisk/cloud/project_cloud_link.h"
#include "orbisk/commands/controller_commands.h"

#include "lx_engine/appengine/controller_patch_tally.h"
#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_objects/controller.h"
#include "lx_objects/project_cloud_connection.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <climits>

namespace {

QString projectSerial()
{
    const Archive::ObjectPtr<Controller> controller = Archive::getObject<Controller>(0, 0);
    return controller ? controller->nameFor(0) : QString();
}

std::shared_ptr<const CloudConnection> projectCloudConnection()
{
    const Archive::ObjectPtr<Archive::ObjectBase> record =
        Archive::getObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, 0);
    const std::shared_ptr<CloudConnection> held = CloudConnectionLink::heldBy(record.get());
    return held ? std::shared_ptr<const CloudConnection>(held->clone()) : nullptr;
}

// Known on the network or to the cloud, and set up.
bool isPresent(const NodeInfo &info)
{
    const bool known = !info.address.ip().isNull() || !info.cloud.deviceId.isNull();
    return known && !(info.flags & NodeInfo::NODE_UNINITIALISED);
}

} // namespace

AssignControllerHelperModel::AssignControllerHelperModel(LumekAppEngine *engine)
    : m_engine(engine), m_watcher(engine->nodeController()), m_unpatch(UniverseCapacity)
{
    qRegisterMetaType<std::shared_ptr<const CloudConnection>>("std::shared_ptr<const CloudConnection>");
    m_watcher.setKey(NodeKey{ControllerDeviceType, projectSerial()});
    m_cloudConnection = projectCloudConnection();
    m_patchCapacity = capacityOf(m_watcher.nodeInfo());
    m_patchedTotal = m_remainingTotal = UsageTracker::controllerPatchTotal(0);
}

AssignControllerHelperModel::~AssignControllerHelperModel() = default;

quint32 AssignControllerHelperModel::capacityOf(const NodeInfo &info)
{
    if (info.address.ip().isNull() && info.cloud.deviceId.isNull())
        return 0;
    return info.config.patchCapacity;
}

void AssignControllerHelperModel::selectDevice(const NodeKey &key)
{
    m_watcher.setKey(key);
    m_patchCapacity = capacityOf(m_watcher.nodeInfo());
    m_unpatch.reset();
    m_remainingTotal = m_patchedTotal;
    emit excessChannelCountChanged();
}

void AssignControllerHelperModel::setUniverseUnpatched(quint32 universeId, bool on)
{
    if (universeId >= quint32(UniverseCapacity))
        return;
    m_unpatch[universeId] = on;
    const bitvector unpatch = m_unpatch;
    const ControllerPatchTally tally(0, [&unpatch](const PatchRecordContainer::Entry &record) {
        return record.universeId >= unpatch.size() || !unpatch.test(record.universeId);
    });
    m_remainingTotal = tally.total();
    emit excessChannelCountChanged();
}

bool AssignControllerHelperModel::isUniverseUnpatched(quint32 universeId) const
{
    return universeId < m_unpatch.size() && m_unpatch.test(universeId);
}

bool AssignControllerHelperModel::setCloudConnection(const std::shared_ptr<const CloudConnection> &connection)
{
    // The project keeps a connection of its own, never the wizard's.
    std::shared_ptr<CloudConnection> stored(connection ? connection->clone().release() : nullptr);
    const CloudConnectionChange change(stored);
    if (!Archive::runInEditTransaction([&change] { change.apply(); }))
        return false;
    m_cloudConnection = connection;
    m_cloudConnectionChanged = true;
    emit cloudConnectionChanged(m_cloudConnection);
    return true;
}

bool AssignControllerHelperModel::commit()
{
    auto command = std::make_unique<AssignDeviceToControllerCommand>(m_watcher.key().serial, m_patchCapacity,
                                                                     m_unpatch, m_engine);
    const bool pushed = m_engine->undoManager()->push(std::move(command));
    return pushed || m_cloudConnectionChanged;
}

bool AssignControllerHelperModel::hasSelection() const { return !m_watcher.key().serial.isEmpty(); }

bool AssignControllerHelperModel::differsFromProject() const
{
    return m_cloudConnectionChanged || m_watcher.key().serial != projectSerial();
}

int AssignControllerHelperModel::excessChannelCount() const
{
    const qint64 excess = qint64(m_remainingTotal) - qint64(m_patchCapacity);
    return excess > 0 ? int(std::min<qint64>(excess, INT_MAX)) : 0;
}

bool AssignControllerHelperModel::hasExcessChannels() const
{
    return qint32(quint32(m_remainingTotal) - m_patchCapacity) > 0;
}

bool AssignControllerHelperModel::canAcceptPatch() const
{
    const NodeKey &key = m_watcher.key();
    if (key.deviceType == 0 && key.serial.isEmpty())
        return false;
    if (m_patchCapacity == 0)
        return false;
    // A controller reached only through the cloud is not on this network.
    if (m_watcher.hasDirectAddress() &&
        !(isPresent(m_watcher.nodeInfo()) && m_watcher.sameNetwork() && m_watcher.sameFirmware()))
        return false;
    return excessChannelCount() == 0;
}
