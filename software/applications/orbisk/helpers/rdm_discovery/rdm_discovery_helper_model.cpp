#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/discovered_fixtures_command.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_interfaces.h"

#include "hardware/controller_network/rdm_device_model.h"

#include "lx_engine/appengine/controller_patch_tally.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/progress_handler.h"

#include <QAction>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace {

using Device = Rdm::DiscoveryModel::DiscoveredDevice;

RdmKey keyOf(const Device &device)
{
    return RdmKey{device.manufacturerId, device.modelId, device.personality};
}

bool isLibraryType(const FixtureModelKey &key)
{
    return key.isValid() && key.isLibraryKey();
}

} // namespace

// --- Working devices -----------------------------------------------------------

RdmDiscoveryDeviceModel::RdmDiscoveryDeviceModel(QObject *parent) : QAbstractListModel(parent) {}

void RdmDiscoveryDeviceModel::rebuild(const std::vector<Rdm::DeviceInfo> &devices)
{
    beginResetModel();
    setDevices(devices);
    indexRows();
    endResetModel();
}

void RdmDiscoveryDeviceModel::indexRows()
{
    m_rows.clear();
    for (Device &device : allDevices())
        m_rows.push_back(&device);
}

void RdmDiscoveryDeviceModel::refresh()
{
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

int RdmDiscoveryDeviceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString RdmDiscoveryDeviceModel::deviceText(const Rdm::DeviceId &id)
{
    QString text = QStringLiteral("%1").arg(id.device, 8, 16, QLatin1Char('0'));
    if (id.subDevice != 0)
        text += QStringLiteral(":%1").arg(id.subDevice);
    return text;
}

bool RdmDiscoveryDeviceModel::willBePatched(const DiscoveredDevice &device)
{
    return !(device.flags & NotPatched) && isLibraryType(device.fixtureModelKey);
}

QVariant RdmDiscoveryDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Device &d = device(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return deviceText(d.uid);
    case CurrentAddressRole:
        return d.currentAddress;
    case FixtureModelKeyRole:
        return QVariant::fromValue(d.fixtureModelKey);
    case NewAddressRole:
        return d.newAddress;
    case ReaddressableRole:
        return !(d.flags & NotReaddressed);
    case PatchedRole:
        return willBePatched(d);
    default:
        return {};
    }
}

// --- Key mapping ---------------------------------------------------------------

RdmKeyMappingModel::RdmKeyMappingModel(FixtureLibrary *library, QObject *parent)
    : QAbstractListModel(parent), m_library(library)
{
}

void RdmKeyMappingModel::rebuild(const std::vector<Rdm::DeviceInfo> &devices)
{
    const bool before = hasUnknownTypes();
    beginResetModel();
    m_entries.clear();
    for (const Rdm::DeviceInfo &device : devices)
        m_entries.push_back({RdmDeviceModel::rdmKeyOf(device), FixtureModelKey(), device.footprint});
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                [](const Entry &a, const Entry &b) { return a.key == b.key; }),
                    m_entries.end());
    for (Entry &entry : m_entries)
        entry.type = m_library ? m_library->findRdmSpec(entry.key).key : FixtureModelKey();
    endResetModel();
    if (hasUnknownTypes() != before)
        emit unknownTypeCountChanged();
}

bool RdmKeyMappingModel::hasUnknownTypes() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return !isLibraryType(e.type); });
}

FixtureModelKey RdmKeyMappingModel::lookup(const RdmKey &key) const
{
    for (const Entry &entry : m_entries)
        if (entry.key == key)
            return isLibraryType(entry.type) ? entry.type : FixtureModelKey();
    return {};
}

int RdmKeyMappingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RdmKeyMappingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry &entry = m_entries[size_t(index.row())];
    switch (role) {
    case RdmKeyRole:
        return QVariant::fromValue(entry.key);
    case FixtureModelKeyRole:
        return QVariant::fromValue(entry.type);
    case FootprintRole:
        return uint(entry.footprint);
    default:
        return {};
    }
}

bool RdmKeyMappingModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid() || !value.canConvert<FixtureModelKey>())
        return false;
    const QVariant rdm = index.data(RdmKeyRole);
    if (!rdm.canConvert<RdmKey>())
        return false;
    const RdmKey key = rdm.value<RdmKey>();
    const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == key; });
    if (at == m_entries.end())
        return false;
    const bool before = isLibraryType(at->type);
    at->type = value.value<FixtureModelKey>();
    if (isLibraryType(at->type) != before)
        emit unknownTypeCountChanged();
    const QModelIndex changed = this->index(int(at - m_entries.begin()));
    emit dataChanged(changed, changed);
    return true;
}

// --- Filters -----------------------------------------------------------------

RdmDiscoveryPatchFilterModel::RdmDiscoveryPatchFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(RdmDiscoveryDeviceModel::NewAddressRole);
}

bool RdmDiscoveryPatchFilterModel::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    return sourceModel()->index(row, 0, parent).data(RdmDiscoveryDeviceModel::PatchedRole).toBool();
}

RdmDiscoveryReaddressFilterModel::RdmDiscoveryReaddressFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(RdmDiscoveryDeviceModel::NewAddressRole);
}

bool RdmDiscoveryReaddressFilterModel::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    const QModelIndex index = sourceModel()->index(row, 0, parent);
    return index.data(RdmDiscoveryDeviceModel::ReaddressableRole).toBool() &&
           index.data(RdmDiscoveryDeviceModel::CurrentAddressRole) !=
               index.data(RdmDiscoveryDeviceModel::NewAddressRole);
}

// --- Helper model --------------------------------------------------------------

RdmDiscoveryHelperModel::RdmDiscoveryHelperModel(LumekAppEngine *engine, const UniverseKey &universe,
                                                 AbstractRdmDiscoveryHelperInterface *interface, QObject *parent)
    : QObject(parent), m_engine(engine), m_universe(universe), m_interface(interface),
      m_devices(new RdmDiscoveryDeviceModel(this)),
      m_keyMapping(new RdmKeyMappingModel(engine ? engine->fixtureLibrary() : nullptr, this)),
      m_discoverAction(new QAction(this))
{
    AbstractRdmDiscoveryDeviceInterface *device = m_interface->deviceInterface();
    m_discoverAction->setEnabled(device->canDiscover());
    connect(device, &AbstractRdmDiscoveryDeviceInterface::canDiscoverChanged, m_discoverAction, &QAction::setEnabled);
    if (device->setControllerSerial(controllerSerial()))
        emit controllerChanged();
    m_discoverAction->setEnabled(device->canDiscover());
    retranslate();
}

RdmDiscoveryHelperModel::~RdmDiscoveryHelperModel() = default;

QString RdmDiscoveryHelperModel::controllerSerial() const
{
    const Archive::ObjectPtr<Controller> controller(Archive::getObject(Controller::ARRAY_ID, 0, 0));
    return controller ? controller->nameFor(0) : QString();
}

void RdmDiscoveryHelperModel::discover(ProgressHandler &progress)
{
    m_interface->deviceInterface()->discover(progress);
}

void RdmDiscoveryHelperModel::takeDiscoveredDevices()
{
    const std::vector<Rdm::DeviceInfo> devices = m_interface->deviceInterface()->discoveredDevices();
    m_keyMapping->rebuild(devices);
    m_devices->rebuild(devices);
    m_unconfirmed.clear();
}

bool RdmDiscoveryHelperModel::hasUnknownTypes() const
{
    return m_keyMapping->hasUnknownTypes();
}

void RdmDiscoveryHelperModel::applyKeyMapping()
{
    for (Device &device : m_devices->allDevices())
        device.fixtureModelKey = m_keyMapping->lookup(keyOf(device));
    m_devices->refresh();
}

bool RdmDiscoveryHelperModel::universeHasPatch() const
{
    return m_interface->patchInterface()->hasPatch();
}

bool RdmDiscoveryHelperModel::isDevicesOwnPatch(const PatchRecordContainer::Entry &record) const
{
    // A fixture first patched where a discovered device of its type answers
    // is that device's patch: discovered again, it is replaced, not doubled.
    const PatchRecordContainer &all = LumekAppEngine::patchCache()->records();
    quint16 first = record.address;
    for (const auto &other : all.recordsOfFixture(record.fixtureId))
        if (other.universeId == record.universeId)
            first = std::min(first, other.address);
    const auto fixture = Archive::getObject<Fixture>(record.fixtureId, 0);
    if (!fixture)
        return false;
    for (const Device &device : m_devices->allDevices()) {
        if (device.currentAddress != qint32(first) || !isLibraryType(device.fixtureModelKey))
            continue;
        const Archive::ObjectId model = UsageTracker::fixtureModelForKey(device.fixtureModelKey.word(), 0);
        if (model != Archive::INVALID_OBJECT && fixture->fixtureModelId() == model)
            return true;
    }
    return false;
}

void RdmDiscoveryHelperModel::buildWorkingPatch()
{
    const AbstractRdmDiscoveryPatchInterface::PatchRange records = m_interface->patchInterface()->patches();
    if (!m_keepNonRdmPatch) {
        m_workingPatch = m_devices->setExistingPatch(records, false);
        m_devices->refresh();
        return;
    }
    PatchRecordContainer kept;
    PatchRecordContainer own;
    for (const PatchRecordContainer::Entry &record : records) {
        if (!m_keepAllPatch && isDevicesOwnPatch(record))
            own.appendRecord(record);
        else
            kept.appendRecord(record);
    }
    m_devices->setExistingPatch(kept.patchesOfUniverse(m_interface->patchInterface()->universeId()), true);
    m_workingPatch = own;
    m_devices->refresh();
}

bool RdmDiscoveryHelperModel::hasAddressProblems() const
{
    return m_devices->hasProblems();
}

bool RdmDiscoveryHelperModel::hasPerfectClashes() const
{
    return m_devices->hasIdenticalDevices();
}

void RdmDiscoveryHelperModel::resetNewAddresses()
{
    for (Device &device : m_devices->allDevices())
        device.newAddress = device.currentAddress;
    m_devices->refresh();
}

bool RdmDiscoveryHelperModel::needsReaddress() const
{
    return m_devices->needsReaddressing(m_keepPerfectClashes);
}

bool RdmDiscoveryHelperModel::bestFit()
{
    const bool fitted = m_devices->autoAddress(m_keepPerfectClashes);
    m_devices->refresh();
    return fitted;
}

quint32 RdmDiscoveryHelperModel::maximumPatchedChannels() const
{
    const auto controller = Archive::getObject<Controller>(0, 0);
    return controller ? controller->channelCapacity() : quint32(Rdm::DiscoveryModel::UniverseChannels);
}

bool RdmDiscoveryHelperModel::hasCapacity() const
{
    std::vector<const Device *> patched;
    for (const Device &device : m_devices->allDevices())
        if (RdmDiscoveryDeviceModel::willBePatched(device))
            patched.push_back(&device);
    const quint32 limit = maximumPatchedChannels();
    // No limit set: as every other patch edit takes it.
    if (patched.empty() || limit == 0)
        return true;
    const PatchRecordContainer &leaving = m_workingPatch;
    const ControllerPatchTally tally(0, [&leaving](const PatchRecordContainer::Entry &record) {
        return !leaving.contains(record);
    });
    qint64 total = tally.total();
    bitvector counted(Rdm::DiscoveryModel::UniverseChannels);
    for (const Device *device : patched) {
        const qint32 start = device->newAddress;
        if (start < 0 || start >= Rdm::DiscoveryModel::UniverseChannels)
            continue;
        const qint32 length = std::min(device->footprint, Rdm::DiscoveryModel::UniverseChannels - start);
        if (length <= 0 || bitvectorTestRange(counted, quint32(start), quint32(length)))
            continue;
        bitvectorSetRange(counted, quint32(start), quint32(length));
        total += device->footprint;
    }
    return total <= qint64(limit);
}

void RdmDiscoveryHelperModel::readdressDevices(ProgressHandler &progress)
{
    m_unconfirmed.clear();
    std::vector<Device *> moved;
    for (Device &device : m_devices->allDevices())
        if (device.newAddress != device.currentAddress)
            moved.push_back(&device);
    if (moved.empty())
        return;
    AbstractRdmDiscoveryDeviceInterface *interface = m_interface->deviceInterface();
    progress.beginStage(moved.size());
    for (Device *device : moved) {
        if (progress.isCancelled())
            break;
        interface->setDeviceAddress(device->uid, quint16(device->newAddress));
        progress.advance();
    }
    progress.endStage();
    // A set is only sent, never answered: only a device found again at its
    // new address is patched there.
    std::map<Rdm::DeviceId, qint32> answered;
    if (!progress.isCancelled()) {
        interface->discover(progress);
        for (const Rdm::DeviceInfo &info : interface->discoveredDevices())
            answered[info.id] = info.startAddress == Rdm::DiscoveryModel::NoAddress ? -1 : qint32(info.startAddress) - 1;
    }
    for (Device *device : moved) {
        const auto at = answered.find(device->uid);
        if (at != answered.end() && at->second == device->newAddress) {
            device->currentAddress = device->newAddress;
            continue;
        }
        m_unconfirmed.push_back(device->uid);
        device->newAddress = device->currentAddress;
        device->flags |= Rdm::DiscoveryModel::NotPatched;
    }
    m_devices->refresh();
}

bool RdmDiscoveryHelperModel::commit()
{
    bool any = false;
    for (const Device &device : m_devices->allDevices())
        any = any || RdmDiscoveryDeviceModel::willBePatched(device);
    if (!any)
        return true;
    auto command = std::make_unique<CommitDiscoveredFixturesCommand>(m_engine, m_universe, m_workingPatch);
    for (const Device &device : m_devices->allDevices())
        if (RdmDiscoveryDeviceModel::willBePatched(device))
            command->addDiscoveredFixture(quint32(device.newAddress), quint32(device.footprint),
                                          device.fixtureModelKey);
    return m_engine->undoManager()->push(std::move(command));
}

RdmDeviceFilterModel *RdmDiscoveryHelperModel::discoveredDevicesModel() const
{
    return m_interface->deviceInterface()->deviceFilterModel();
}

NodeWatcher *RdmDiscoveryHelperModel::controllerWatcher() const
{
    return m_interface->deviceInterface()->watcher();
}

bool RdmDiscoveryHelperModel::needsNoLogin() const
{
    return m_interface->deviceInterface()->needsNoLogin();
}

void RdmDiscoveryHelperModel::retranslate()
{
    m_discoverAction->setText(tr("Discover"));
}
