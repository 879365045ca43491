#include "orbisk/helpers/dali_discovery/dali_discovery_helper_engine.h"

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/discovered_fixtures_command.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_device_interface.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/lumek_fixture_library_proxy_model.h"

#include "hardware/controller_network/dali_ballast_model.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/controller.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"

#include <QAction>

namespace {

constexpr uint64_t bit(int address) { return uint64_t(1) << address; }

bool isAssigned(const FixtureModelKey &key) { return key.isValid() && key.isLibraryKey(); }

int addressOf(const QModelIndex &index) { return index.data(DaliBallastModel::AddressRole).toInt(); }

} // namespace

Archive::ObjectId daliUniverseId()
{
    const Archive::ObjectPtr<Controller> controller(Archive::getObject(Controller::ARRAY_ID, 0, 0));
    if (!controller || controller->linkedUniverseId() == 0xFFFFFFFFu)
        return Archive::INVALID_OBJECT;
    return UsageTracker::universeOfRemoteDevice(controller->linkedUniverseId(), 0);
}

bool daliUniverseHasPatch()
{
    const Archive::ObjectId universe = daliUniverseId();
    if (universe == Archive::INVALID_OBJECT || !Archive::getObject<Universe>(universe, 0))
        return false;
    const auto patches = LumekAppEngine::patchCache()->records().patchesOfUniverse(universe);
    return patches.begin() != patches.end();
}

// --- Ballasts with their types --------------------------------------------

DaliBallastTypeMappingModel::DaliBallastTypeMappingModel(DaliDiscoveryHelperEngine *engine, QObject *parent)
    : QIdentityProxyModel(parent), m_engine(engine)
{
    connect(engine, &DaliDiscoveryHelperEngine::assignedTypesChanged, this, [this] {
        const int rows = rowCount(), columns = columnCount();
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, std::max(0, columns - 1)));
    });
}

bool DaliBallastTypeMappingModel::clashes(const QModelIndex &index) const
{
    return index.data(DaliBallastModel::ClashRole).toBool();
}

QVariant DaliBallastTypeMappingModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole) {
        const int address = addressOf(index);
        const QString type = clashes(index) ? tr("Clash") : m_engine->assignedTypeName(address);
        return QStringLiteral("%1: %2").arg(address + 1).arg(type);
    }
    if (role == Qt::DecorationRole)
        return clashes(index) ? m_clashIcon : m_ballastIcon;
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags DaliBallastTypeMappingModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (clashes(index))
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

void DaliBallastTypeMappingModel::reloadIcons()
{
    m_ballastIcon = themeIcon(QStringLiteral("fixtures"));
    m_clashIcon = themeIcon(QStringLiteral("fixture_clash"));
}

// --- Types checked over the selection ------------------------------------

AssignedDaliBallastTypeModel::AssignedDaliBallastTypeModel(DaliDiscoveryHelperEngine *engine, QObject *parent)
    : QIdentityProxyModel(parent), m_engine(engine)
{
    connect(engine, &DaliDiscoveryHelperEngine::selectionChanged, this, &AssignedDaliBallastTypeModel::refreshChecks);
}

FixtureModelKey AssignedDaliBallastTypeModel::keyOf(const QModelIndex &index) const
{
    const QVariant key = QIdentityProxyModel::data(index, FixtureLibraryRoles::Key);
    return key.canConvert<FixtureModelKey>() ? key.value<FixtureModelKey>() : FixtureModelKey();
}

QVariant AssignedDaliBallastTypeModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::CheckStateRole) {
        const FixtureModelKey key = keyOf(index);
        return isAssigned(key) ? m_engine->typeCheckState(key) : Qt::Unchecked;
    }
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags AssignedDaliBallastTypeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (isAssigned(keyOf(index)))
        flags |= Qt::ItemIsUserCheckable;
    else
        flags &= ~Qt::ItemIsUserCheckable;
    return flags;
}

bool AssignedDaliBallastTypeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const FixtureModelKey key = keyOf(index);
    if (role == Qt::CheckStateRole && isAssigned(key)) {
        // A radio choice: ticking a checked type keeps it.
        m_engine->assignTypeToSelection(key);
        const int rows = rowCount();
        if (rows > 0)
            emit dataChanged(this->index(0, 0), this->index(rows - 1, 0), {Qt::CheckStateRole});
        refreshChecks();
        return true;
    }
    return QIdentityProxyModel::setData(index, value, role);
}

void AssignedDaliBallastTypeModel::refreshChecks()
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex parent = index(row, 0);
        const int children = rowCount(parent);
        if (children > 0)
            emit dataChanged(index(0, 0, parent), index(children - 1, 0, parent), {Qt::CheckStateRole});
    }
}

// --- Engine ----------------------------------------------------------------

DaliDiscoveryHelperEngine::DaliDiscoveryHelperEngine(LumekAppEngine *appEngine,
                                                     std::unique_ptr<AbstractDaliDiscoveryDeviceInterface> device)
    : m_appEngine(appEngine), m_interface(std::move(device)), m_discoverAction(new QAction(this)),
      m_addressAction(new QAction(this)), m_readdressAllAction(new QAction(this)),
      m_highlightAllAction(new QAction(this))
{
    m_addressAction->setVisible(false);
    m_highlightAllAction->setCheckable(true);
    connect(m_highlightAllAction, &QAction::toggled, this, &DaliDiscoveryHelperEngine::onHighlightAllToggled);
    buildTypeModels();
    connect(m_interface.get(), &AbstractDaliDiscoveryDeviceInterface::nodeReadyChanged, this,
            &DaliDiscoveryHelperEngine::onNodeReadyChanged);
    connect(ballastModel(), &DaliBallastModel::ballastsChanged, this, &DaliDiscoveryHelperEngine::onBallastsChanged);
    connect(m_interface->highlightBuffer(), &DaliBallastHighlightBuffer::bufferChanged, this,
            &DaliDiscoveryHelperEngine::onHighlightBufferChanged);
    connect(m_interface->highlightBuffer(), &DaliBallastHighlightBuffer::bufferCleared, this,
            &DaliDiscoveryHelperEngine::onHighlightBufferChanged);
    enableActions(m_interface->isNodeReady());
    reloadIcons();
    retranslateUi();
}

DaliDiscoveryHelperEngine::~DaliDiscoveryHelperEngine()
{
    m_interface.reset();
}

DaliBallastModel *DaliDiscoveryHelperEngine::ballastModel() const
{
    return m_interface->ballastModel();
}

NodeWatcher *DaliDiscoveryHelperEngine::nodeWatcher() const
{
    return m_interface->nodeWatcher();
}

void DaliDiscoveryHelperEngine::buildTypeModels()
{
    FixtureLibrary *library = m_appEngine->fixtureLibrary();
    m_libraryProxy = new LumekFixtureLibraryProxyModel(library->itemModel(),
                                                       QList<int>{LumekFixtureLibraryProxyModel::DaliFixtureClass}, this);
    m_typeModel = new AssignedDaliBallastTypeModel(this, this);
    m_typeModel->setSourceModel(m_libraryProxy);
    m_mappingModel = new DaliBallastTypeMappingModel(this, this);
    m_mappingModel->setSourceModel(ballastModel());
    // The shortcut needs exactly one one-address DALI type in the library.
    FixtureModelKey found;
    int count = 0;
    for (const FixtureLibraryEntry &entry : library->entries()) {
        const FixtureModel *data = library->findModelData(entry.key);
        if (!data || data->spec.modelClass != FixtureModel::Dali)
            continue;
        int footprint = 0;
        for (const auto &group : data->patchGroups())
            footprint += group.second;
        if (footprint == 1) {
            found = entry.key;
            ++count;
        }
    }
    if (count == 1)
        m_singleType = found;
}

QString DaliDiscoveryHelperEngine::singleTypeName() const
{
    const FixtureModel *data = hasSingleType() ? m_appEngine->fixtureLibrary()->findModelData(m_singleType) : nullptr;
    return data ? data->spec.name : QString();
}

FixtureModelKey DaliDiscoveryHelperEngine::assignedType(int address) const
{
    return address >= 0 && address < ADDRESS_COUNT ? m_assignedTypes[size_t(address)] : FixtureModelKey();
}

QString DaliDiscoveryHelperEngine::assignedTypeName(int address) const
{
    const FixtureModelKey key = assignedType(address);
    if (isAssigned(key))
        return displayName(m_appEngine->fixtureLibrary()->getModelSpec(key), false);
    return tr("Unassigned");
}

void DaliDiscoveryHelperEngine::updateSelection(uint64_t selected, uint64_t deselected)
{
    m_selection = (m_selection & ~deselected) | selected;
    emit selectionChanged();
}

Qt::CheckState DaliDiscoveryHelperEngine::typeCheckState(const FixtureModelKey &key) const
{
    int with = 0, without = 0;
    for (int address = 0; address < ADDRESS_COUNT; ++address) {
        if (!(m_selection & bit(address)))
            continue;
        (m_assignedTypes[size_t(address)] == key ? with : without)++;
    }
    if (with == 0)
        return Qt::Unchecked;
    return without == 0 ? Qt::Checked : Qt::PartiallyChecked;
}

void DaliDiscoveryHelperEngine::assignTypeToSelection(const FixtureModelKey &key)
{
    const uint64_t present = ballastModel()->presentSet();
    for (int address = 0; address < ADDRESS_COUNT; ++address)
        if ((m_selection & bit(address)) && (present & bit(address)))
            m_assignedTypes[size_t(address)] = key;
    emit assignedTypesChanged();
}

void DaliDiscoveryHelperEngine::assignSingleTypeToAll()
{
    const uint64_t clashes = ballastModel()->clashSet();
    for (int address = 0; address < ADDRESS_COUNT; ++address)
        m_assignedTypes[size_t(address)] = (clashes & bit(address)) ? FixtureModelKey() : m_singleType;
    emit assignedTypesChanged();
}

bool DaliDiscoveryHelperEngine::hasAssignedTypes() const
{
    return std::any_of(m_assignedTypes.begin(), m_assignedTypes.end(), isAssigned);
}

bool DaliDiscoveryHelperEngine::commitPatch()
{
    const Archive::ObjectId universeId = daliUniverseId();
    const Archive::ObjectPtr<Universe> universe =
        universeId == Archive::INVALID_OBJECT ? Archive::ObjectPtr<Universe>() : Archive::getObject<Universe>(universeId, 0);
    if (!universe)
        return false;
    const uint64_t present = ballastModel()->presentSet(), clashes = ballastModel()->clashSet();
    PatchRecordContainer displaced;
    for (const PatchRecordContainer::Entry &entry : LumekAppEngine::patchCache()->records().patchesOfUniverse(universeId)) {
        const bool onBallast = entry.address < ADDRESS_COUNT && (present & bit(entry.address)) &&
                               !(clashes & bit(entry.address));
        if (m_discardAllPatch || onBallast)
            displaced.appendRecord(entry);
    }
    auto command = std::make_unique<CommitDiscoveredFixturesCommand>(m_appEngine, universe->key(), displaced);
    for (int address = 0; address < ADDRESS_COUNT; ++address)
        if ((present & bit(address)) && isAssigned(m_assignedTypes[size_t(address)]))
            command->addDiscoveredFixture(quint32(address), 1, m_assignedTypes[size_t(address)]);
    return m_appEngine->undoManager()->push(std::move(command));
}

void DaliDiscoveryHelperEngine::onBallastsChanged()
{
    DaliBallastModel *model = ballastModel();
    m_addressAction->setVisible(model->firstAbsentAddress() >= 0);
    m_highlightAllAction->setEnabled(model->presentSet() != 0);
    m_highlightAllAction->setChecked(false);
    m_interface->highlightBuffer()->clear();
    m_assignedTypes.fill(FixtureModelKey());
    emit assignedTypesChanged();
}

void DaliDiscoveryHelperEngine::enableActions(bool ready)
{
    for (QAction *action : {m_discoverAction, m_addressAction, m_readdressAllAction})
        action->setEnabled(ready);
}

void DaliDiscoveryHelperEngine::onNodeReadyChanged(bool ready)
{
    enableActions(ready);
    emit nodeReadyChanged(ready);
}

void DaliDiscoveryHelperEngine::onHighlightAllToggled(bool on)
{
    DaliBallastHighlightBuffer *buffer = m_interface->highlightBuffer();
    if (!on) {
        buffer->clear();
        return;
    }
    const uint64_t present = ballastModel()->presentSet();
    for (int address = 0; address < ADDRESS_COUNT; ++address)
        if (present & bit(address))
            buffer->setHighlighted(address, true);
}

void DaliDiscoveryHelperEngine::onHighlightBufferChanged()
{
    const QSignalBlocker blocker(m_highlightAllAction);
    m_highlightAllAction->setChecked(m_interface->highlightBuffer()->any());
}

void DaliDiscoveryHelperEngine::retranslateUi()
{
    m_discoverAction->setText(tr("Discover"));
    m_addressAction->setText(tr("Address ballasts"));
    m_readdressAllAction->setText(tr("Readdress all ballasts"));
    m_highlightAllAction->setText(tr("Highlight all ballasts"));
}

void DaliDiscoveryHelperEngine::reloadIcons()
{
    m_mappingModel->reloadIcons();
    m_highlightAllAction->setIcon(themeIcon(QStringLiteral("beacon")));
}
