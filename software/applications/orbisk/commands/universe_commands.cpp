#include "orbisk/commands/universe_commands.h"

#include "orbisk/commands/operations/output_capacity.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/kinet_power_supply.h"

#include "os/socket_address.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/util/warning_sink.h"

#include <QObject>

namespace {

constexpr quint32 universeCommandsController = 0;
constexpr quint32 universeCommandsBits = 64;

bitvector universeCommandsSet()
{
    return bitvector(universeCommandsBits);
}

void universeCommandsRefuse(const QString &text)
{
    CapacityWarningText warning;
    warning.title = QObject::tr("Set Power Supply Address");
    warning.text = text;
    showWarning(warning);
}

} // namespace

// --- New universes

AddUniverseCommand::AddUniverseCommand(LumekAppEngine *engine, const QList<UniverseKey> &keys)
    : LumekUndoCommand(QObject::tr("New Universe"), engine), m_keys(keys)
{}

AddUniverseCommand::~AddUniverseCommand() = default;

bool AddUniverseCommand::canExecute()
{
    QList<UniverseKey> unused;
    for (const UniverseKey &key : m_keys) {
        if (!UsageTracker::isUniverseKeyUsed(universeCommandsController, key, 0))
            unused.append(key);
    }
    m_keys = unused;
    return !m_keys.isEmpty() && LumekOperations::confirmOutputCapacity(m_keys);
}

std::vector<Archive::ObjectId> AddUniverseCommand::createdUniverses() const
{
    std::vector<Archive::ObjectId> ids;
    for (const auto &entry : m_universes)
        ids.push_back(entry.first);
    return ids;
}

bitvector AddUniverseCommand::universeSet() const
{
    bitvector set = universeCommandsSet();
    for (const auto &entry : m_universes)
        set.setBit(entry.first, true);
    return set;
}

void AddUniverseCommand::beforeEdit()
{
    if (state() == Redone)
        select(Universe::ARRAY_ID, universeSet(), SelectionManager::Remove);
}

void AddUniverseCommand::doRedo()
{
    if (state() == New) {
        for (const UniverseKey &key : m_keys)
            m_universes.emplace_back(VastelOperations::createUniverse(universeCommandsController, key),
                                     Archive::ObjectPtr<Universe>());
        m_keys.clear();
        return;
    }
    for (auto &entry : m_universes) {
        if (entry.second)
            VastelOperations::restoreUniverse(entry.second);
        entry.second = Archive::ObjectPtr<Universe>();
    }
}

void AddUniverseCommand::doUndo()
{
    for (auto &entry : m_universes)
        entry.second = VastelOperations::deleteUniverse(entry.first);
}

void AddUniverseCommand::afterEdit()
{
    if (state() != New || m_universes.empty())
        return;
    bitvector first = universeCommandsSet();
    first.setBit(m_universes.front().first, true);
    select(Universe::ARRAY_ID, first, SelectionManager::Replace);
}

// --- Deleting universes

DeleteUniversesCommand::DeleteUniversesCommand(LumekAppEngine *engine, const bitvector &universes)
    : LumekUndoCommand(QObject::tr("Delete Universe"), engine), m_universes(universes)
{
    // KiNET universes belong to their power supply and go only with it.
    for (auto id = universes.find_first(); id != bitvector::npos; id = universes.find_next(id)) {
        const auto universe = Archive::getObject<Universe>(Archive::ObjectId(id), 0);
        if (universe && universe->key().kind == UniverseKey::Kinet)
            m_universes.reset(id);
    }
}

DeleteUniversesCommand::~DeleteUniversesCommand() = default;

bool DeleteUniversesCommand::canExecute()
{
    if (!m_universes.any())
        return false;
    m_patches = patchCache().records().subsetOfUniverses(m_universes);
    return true;
}

void DeleteUniversesCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    if (state() != Redone)
        select(Universe::ARRAY_ID, m_universes, SelectionManager::Remove);
}

void DeleteUniversesCommand::doRedo()
{
    VastelOperations::removePatchesWithUsers(m_patches, nullptr, m_pending);
    VastelOperations::deleteUniversesInto(m_universes, m_removed);
    m_universes.reset();
}

void DeleteUniversesCommand::doUndo()
{
    VastelOperations::restoreUniverses(m_removed, m_universes);
    VastelOperations::restorePatchesWithUsers(m_patches, nullptr, m_pending);
    m_removed.clear();
}

void DeleteUniversesCommand::afterEdit()
{
    queueBuilds(m_pending);
}

// --- New KiNET power supplies

CreateKinetPowerSuppliesCommand::CreateKinetPowerSuppliesCommand(LumekAppEngine *engine,
                                                                 const KinetPowerSupplyType &type, quint32 count)
    : LumekUndoCommand(QObject::tr("Create KiNET power supply"), engine),
      m_portCount(quint64(count) * type.portCount), m_supplies(universeCommandsSet()),
      m_universeSet(universeCommandsSet())
{
    for (quint32 i = 0; i < count; ++i)
        m_descriptions.push_back({type, QString(), 0});
}

CreateKinetPowerSuppliesCommand::CreateKinetPowerSuppliesCommand(
    LumekAppEngine *engine, const std::multiset<VastelOperations::KinetPowerSupplyDescription> &descriptions)
    : LumekUndoCommand(QObject::tr("Add KiNET power supply"), engine), m_supplies(universeCommandsSet()),
      m_universeSet(universeCommandsSet())
{
    for (const auto &description : descriptions) {
        m_descriptions.push_back(description);
        m_portCount += description.type.portCount;
    }
}

CreateKinetPowerSuppliesCommand::~CreateKinetPowerSuppliesCommand() = default;

bool CreateKinetPowerSuppliesCommand::canExecute()
{
    return !m_descriptions.empty() && confirmCapacity(KinetPowerSupply::ARRAY_ID, m_descriptions.size()) &&
           LumekOperations::confirmOutputCapacity(UniverseKey::Kinet, m_portCount);
}

void CreateKinetPowerSuppliesCommand::beforeEdit()
{
    // The undo deletes the ports, and a selection left holding them would
    // keep a deleted universe on the patch page.
    select(Universe::ARRAY_ID, m_universeSet, SelectionManager::Remove);
}

void CreateKinetPowerSuppliesCommand::doRedo()
{
    recordOrReplay(m_undo, [this] {
        for (const auto &description : m_descriptions) {
            const Archive::ObjectId supply = VastelOperations::createKinetPowerSupply(description, 0);
            m_supplies.setBit(supply, true);
            for (quint32 port = 0; port < description.type.portCount; ++port) {
                UniverseKey key;
                key.kind = UniverseKey::Kinet;
                key.number = supply;
                key.port = quint16(port);
                m_universeSet.setBit(VastelOperations::createUniverse(universeCommandsController, key), true);
            }
        }
    });
}

void CreateKinetPowerSuppliesCommand::doUndo()
{
    replayUndoData(m_undo);
}

// --- Deleting KiNET power supplies

DeleteKinetPowerSuppliesCommand::DeleteKinetPowerSuppliesCommand(LumekAppEngine *engine, const bitvector &supplies)
    : LumekUndoCommand(QObject::tr("Delete KiNET power supplies"), engine), m_supplies(supplies),
      m_universeSet(universeCommandsSet())
{}

DeleteKinetPowerSuppliesCommand::~DeleteKinetPowerSuppliesCommand() = default;

bool DeleteKinetPowerSuppliesCommand::canExecute()
{
    for (auto universes = Archive::objects<Universe>(0); universes.next();) {
        const Universe &universe = *universes.current();
        if (universe.key().kind == UniverseKey::Kinet && universe.key().number < m_supplies.size() &&
            m_supplies.test(universe.key().number))
            m_universeSet.setBit(universe.objectId(), true);
    }
    // A set without a bit would push a step that does nothing.
    if (!m_supplies.any())
        return false;
    m_patches = patchCache().records().subsetOfUniverses(m_universeSet);
    return true;
}

void DeleteKinetPowerSuppliesCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    if (state() != Redone)
        select(Universe::ARRAY_ID, m_universeSet, SelectionManager::Remove);
}

void DeleteKinetPowerSuppliesCommand::doRedo()
{
    if (state() == New) {
        VastelOperations::removePatchesWithUsers(m_patches, nullptr, m_pending);
        VastelOperations::deleteKinetPowerSupplies(m_supplies);
        VastelOperations::deleteUniverses(m_universeSet);
        keepUndoData(m_undo);
        return;
    }
    // The record replaces the universes whole, which the archive refuses
    // while they carry pending edits: it goes first, and the patch removal
    // then finds them gone and only collects the rebuilds.
    replayUndoData(m_undo);
    VastelOperations::removePatchesWithUsers(m_patches, nullptr, m_pending);
}

void DeleteKinetPowerSuppliesCommand::doUndo()
{
    replayUndoData(m_undo);
    VastelOperations::restorePatchesWithUsers(m_patches, nullptr, m_pending);
}

void DeleteKinetPowerSuppliesCommand::afterEdit()
{
    queueBuilds(m_pending);
}

// --- Address

SetKinetPowerSupplyAddressCommand::SetKinetPowerSupplyAddressCommand(quint32 supplyId, quint32 address)
    : ArchiveCommand(QObject::tr("Set Power Supply Address")), m_supply(supplyId), m_address(address)
{}

SetKinetPowerSupplyAddressCommand::~SetKinetPowerSupplyAddressCommand() = default;

bool SetKinetPowerSupplyAddressCommand::canExecute()
{
    if (m_address != 0 && Tarnix::classfulHostPart(m_address) == 0) {
        universeCommandsRefuse(QObject::tr("The address must have a non-zero host ID."));
        return false;
    }
    const auto supply = Archive::getObject<KinetPowerSupply>(m_supply, 0);
    if (!supply || supply->address == m_address)
        return false;
    if (UsageTracker::isKinetPowerSupplyUsed(m_address, 0)) {
        universeCommandsRefuse(
            QObject::tr("The address %1 is already used by another power supply in the project.")
                .arg(QString::fromStdString(Tarnix::ipv4ToString(m_address))));
        return false;
    }
    return true;
}

void SetKinetPowerSupplyAddressCommand::swap()
{
    const auto supply = Archive::editObject<KinetPowerSupply>(m_supply, 0);
    const quint32 previous = supply->address;
    supply->address = m_address;
    m_address = previous;
    UsageTracker::setKinetPowerSupplyIdentity(previous, m_supply, false, 0);
    UsageTracker::setKinetPowerSupplyIdentity(supply->address, m_supply, true, 0);
}

void SetKinetPowerSupplyAddressCommand::doRedo()
{
    swap();
}

void SetKinetPowerSupplyAddressCommand::doUndo()
{
    swap();
}
