/*
 * Runs an RDM search on one controller and universe, and gives the wizard the devices found along
 * with the project's existing patch. The device side points a node watcher at a controller serial,
 * drives an RdmController through a blocking search and shows that controller's model through a
 * filter. The patch side resolves the universe to an object id once and answers from the
 * application's patch cache. The helper interface owns one of each. setControllerSerial() has to
 * come before discover(), which takes its target from the watcher's key.
 */
#include "orbisk/helpers/rdm_discovery/rdm_discovery_interfaces.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/commands/operations/rdm_discovery_model.h"
#include "orbisk/fixture_library/fixture_library.h"

#include "hardware/controller_actions/rdm_controller.h"
#include "hardware/controller_network/rdm_device_model.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/util/progress_handler.h"

#include <QCoreApplication>

// --- Device rows -------------------------------------------------------------

RdmDeviceFilterModel::RdmDeviceFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Rows are not re-sorted as devices come in; discover() sorts once when its search ends.
    setDynamicSortFilter(false);
    setSortRole(RdmDeviceModel::SORT_ROLE);
}

bool RdmDeviceFilterModel::filterAcceptsColumn(int column, const QModelIndex &) const
{
    return column == RdmDeviceModel::DEVICE || column == RdmDeviceModel::START_ADDRESS;
}

// Both columns give the same display text, since the row is built from the source columns and not
// from index.column(). A device "Spot" with start address "12" reads "Spot @ 12".
QVariant RdmDeviceFilterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return {};
    const QModelIndex source = mapToSource(index);
    const QAbstractItemModel *model = sourceModel();
    // Reads the source model directly, because the manufacturer and model columns are rejected by
    // filterAcceptsColumn() and cannot be reached through the proxy.
    const auto column = [&](int c) { return model->index(source.row(), c, source.parent()); };
    if (role == Qt::DisplayRole) {
        return column(RdmDeviceModel::DEVICE).data().toString() + QStringLiteral(" @ ") +
               column(RdmDeviceModel::START_ADDRESS).data().toString();
    }
    if (role == TypeTextRole) {
        const QVariant key = column(0).data(RdmDeviceModel::MODEL_KEY_ROLE);
        if (key.canConvert<FixtureModelKey>() && key.value<FixtureModelKey>().isLibraryKey())
            return column(RdmDeviceModel::MANUFACTURER).data().toString() + QLatin1Char(' ') +
                   column(RdmDeviceModel::MODEL).data().toString();
        // Without a library key the raw ids stand in for the name, zero-padded in lower-case hex:
        // 0x12A, 0x7 and 3 give "Manufacturer 0x012a Model 0x0007 Personality 0x03".
        const RdmKey rdm = column(0).data(RdmDeviceModel::RDM_KEY_ROLE).value<RdmKey>();
        return QCoreApplication::translate("QSortFilterProxyModel",
                                           "Unknown type (Manufacturer 0x%1 Model 0x%2 Personality 0x%3)")
            .arg(rdm.estaId, 4, 16, QLatin1Char('0'))
            .arg(rdm.rdmModelId, 4, 16, QLatin1Char('0'))
            .arg(uint(rdm.personality), 2, 16, QLatin1Char('0'));
    }
    return QSortFilterProxyModel::data(index, role);
}

// --- Controller ----------------------------------------------------------------

RdmDiscoveryDeviceInterface::RdmDiscoveryDeviceInterface(LumekAppEngine *engine, const UniverseKey &universe)
    : m_watcher(engine->nodeController()), m_universe(universe),
      m_controller(std::make_unique<RdmController>(engine->nodeController(), engine->fixtureLibrary())),
      m_filter(new RdmDeviceFilterModel(this))
{
    // The filter is a QObject child, so it is deleted by the base destructor, after the member
    // m_controller has gone.
    m_filter->setSourceModel(m_controller->model());
    // Emitted on each node change, even when the answer is the same as before.
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] { emit canDiscoverChanged(canDiscover()); });
}

// Defined out of line because the header only forward-declares RdmController, and unique_ptr needs
// the complete type to delete it.
RdmDiscoveryDeviceInterface::~RdmDiscoveryDeviceInterface()
{
    // A search still running is not left to the controller.
    m_controller->stopDiscovery();
}

bool RdmDiscoveryDeviceInterface::setControllerSerial(const QString &serial)
{
    NodeKey key;
    key.deviceType = CONTROLLER_DEVICE_TYPE;
    key.serial = serial;
    if (m_watcher.key() == key)
        return false;
    m_watcher.setKey(key);
    return true;
}

bool RdmDiscoveryDeviceInterface::needsNoLogin() const
{
    return m_watcher.isUnavailable();
}

// An empty serial already rules a search out. discover() does not test this itself, so the caller
// has to ask first.
bool RdmDiscoveryDeviceInterface::canDiscover() const
{
    return !m_watcher.key().serial.isEmpty() && m_watcher.hasDirectAddress() && m_watcher.sameNetwork() &&
           m_watcher.sameFirmware() && needsNoLogin();
}

// Blocks until the search ends or is cancelled, while still running the event loop. Other slots
// can therefore run inside this call, and the object must not be deleted from one of them.
void RdmDiscoveryDeviceInterface::discover(ProgressHandler &progress)
{
    progress.beginIndeterminateStage();
    // Worded once for every implementation of the interface.
    const char *const context = "AbstractRdmDiscoveryDeviceInterface";
    progress.setText(QCoreApplication::translate(context, "Searching on %1 of %2")
                         .arg(DisplayNames::universeKeyDescription(m_universe, false), m_watcher.displayName()));
    int percent = 0;
    // The slot writes to locals of this call by reference, so it may not outlive the call; the
    // disconnect below ends it.
    const auto connection = connect(m_controller.get(), &RdmController::discoveryProgress, this, [&](int value) {
        const int found = m_controller->model()->rowCount();
        progress.setDetailText(found > 0 ? QCoreApplication::translate(context, "%n device(s) discovered.", nullptr, found)
                                         : QCoreApplication::translate(context, "No devices discovered."));
        percent = value;
    });
    // The target must be set before the start, as startDiscovery() takes no arguments.
    m_controller->setTarget(m_watcher.key(), Rdm::DiscoveryModel::rdmUniverseKey(m_universe));
    m_controller->startDiscovery();
    // The controller's own time-out ends a search whose reports stop; one
    // that never started ends here at once.
    while (percent < 100 && m_controller->isDiscovering()) {
        // A cancel leaves only the loop, so the sort, the disconnect and endStage() below still
        // run.
        if (progress.isCancelled()) {
            m_controller->stopDiscovery();
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        progress.advance();
    }
    // Column 1 is counted in the filter, so it is the second of the two accepted columns, compared
    // by SORT_ROLE.
    m_filter->sort(1, Qt::AscendingOrder);
    disconnect(connection);
    progress.endStage();
}

std::vector<Rdm::DeviceInfo> RdmDiscoveryDeviceInterface::discoveredDevices() const
{
    return m_controller->model()->devices();
}

// Only the id is filled in; the other fields of the info keep their defaults. The controller is
// given a 1-based address, so 0 is sent as 1 and 511 as 512.
bool RdmDiscoveryDeviceInterface::setDeviceAddress(const Rdm::DeviceId &device, quint16 address)
{
    Rdm::DeviceInfo info;
    info.id = device;
    return m_controller->setStartAddress(info, quint16(address + 1));
}

// --- Patch -------------------------------------------------------------------

RdmDiscoveryPatchInterface::RdmDiscoveryPatchInterface(const UniverseKey &universe)
    : m_universe(UsageTracker::universeForKey(0, universe, 0))
{
}

// The id was looked up in the constructor and is not looked up again. A universe without an object
// then has no patch, and the cache is not asked.
bool RdmDiscoveryPatchInterface::hasPatch() const
{
    return m_universe != Archive::INVALID_OBJECT && LumekAppEngine::patchCache()->records().hasPatchesOnUniverse(m_universe);
}

AbstractRdmDiscoveryPatchInterface::PatchRange RdmDiscoveryPatchInterface::patches() const
{
    return LumekAppEngine::patchCache()->records().patchesOfUniverse(m_universe);
}

// --- Both ----------------------------------------------------------------------

RdmDiscoveryHelperInterface::RdmDiscoveryHelperInterface(std::unique_ptr<AbstractRdmDiscoveryDeviceInterface> device,
                                                         std::unique_ptr<AbstractRdmDiscoveryPatchInterface> patch)
    : m_device(std::move(device)), m_patch(std::move(patch))
{
}

// Both sides get the same universe, so the devices found and the patch records are about the same
// addresses.
RdmDiscoveryHelperInterface::RdmDiscoveryHelperInterface(LumekAppEngine *engine, const UniverseKey &universe)
    : m_device(std::make_unique<RdmDiscoveryDeviceInterface>(engine, universe)),
      m_patch(std::make_unique<RdmDiscoveryPatchInterface>(universe))
{
}

RdmDiscoveryHelperInterface::~RdmDiscoveryHelperInterface() = default;
