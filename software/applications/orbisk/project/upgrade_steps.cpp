#include "orbisk/project/upgrade_steps.h"

#include "orbisk/project/kinet_power_supply_library.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/free_user_numbers.h"
#include "lx_objects/group.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QObject>

#include <cmath>
#include <map>
#include <vector>

// Each step's own model changes join here as they are written; until then a
// step leaves the project as loaded.

namespace ProjectUpgrade {

namespace {

constexpr quint32 UpgradeNoId = 0xFFFFFFFF;

// Old files stored a supply's model as an index into this list.
struct UpgradeOldSupplyModel
{
    const char *key;
    quint32 ports;
    quint8 version;
    bool chromasic;
};

const UpgradeOldSupplyModel UpgradeOldSupplyModels[] = {
    {"pds150e", 1, 1, false},
    {"pds500e", 1, 1, false},
    {"pds6024vethernet", 1, 1, false},
    {"pds6024vdmx/ethernet", 1, 2, false},
    {"pds60ca12vdmxethernet", 2, 2, true},
    {"pds60ca75vethernet", 2, 2, true},
    {"pds60ca75vdmx/ethernet", 2, 2, true},
    {"pds70mr24vethernet", 1, 1, false},
    {"spds60ca24vdmxethernet", 2, 2, true},
    {"spds480ca75v", 16, 2, true},
    {"spds480ca12v", 8, 2, true},
    {"spds480ca24v", 8, 2, true},
    {"dataenablerethernet", 1, 1, false},
    {"icoloraccentdataenablereo", 1, 2, false},
    {"pds60ca24vethernet", 2, 2, true},
    {"dataenablerpro", 1, 2, false},
    {"colorblazetrx", 1, 2, false},
    {"multiprotocolconverter", 1, 2, false},
    {"vayatubecontroller", 2, 2, true},
    {"intellipowerinterface", 1, 2, true},
};
constexpr quint32 UpgradeOldSupplyModelCount = sizeof(UpgradeOldSupplyModels) / sizeof(UpgradeOldSupplyModels[0]);

template <class T> Archive::ObjectId upgradeAddNew(T *object, quint32 dbId)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(static_cast<Archive::ObjectBase *>(object), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Archive::ArrayOf<T>::value, id, handle, dbId);
    return id;
}

} // namespace

void migrateProjectResources(const QString &, quint16, quint32)
{
}

void upgradeFixtureTypes(quint16, quint32)
{
}

void upgradeFixtureModels(quint16, quint32)
{
}

void upgradeDaliTypes(quint16, quint32)
{
}

void upgradeDaliUniverses(quint16, quint32 dbId)
{
    const QMap<quint32, QVector<LegacyDaliLists::Entry>> lists = LegacyDaliLists::takeAll();
    std::map<quint32, quint32> owners;
    auto controllers = Archive::objects<Controller>(dbId);
    while (controllers.next()) {
        const Archive::ObjectPtr<Controller> &controller = controllers.current();
        if (controller->kind() == 3 && controller->linkedUniverseId() != UpgradeNoId)
            owners[controller->linkedUniverseId()] = controller->objectId();
    }
    // Remote devices come second so that they win over controllers.
    auto devices = Archive::objects<RemoteDevice>(dbId);
    while (devices.next()) {
        const Archive::ObjectPtr<RemoteDevice> &device = devices.current();
        if (device->key().type == 106 && device->linkedObjectId() != UpgradeNoId)
            owners[device->linkedObjectId()] = device->remoteWord();
    }
    std::map<quint32, Archive::ObjectId> daliUniverses;
    auto universes = Archive::objects<Universe>(dbId);
    while (universes.next()) {
        const Archive::ObjectPtr<Universe> &universe = universes.current();
        if (universe->key().kind == UniverseKey::Dali)
            daliUniverses[universe->key().number] = universe->objectId();
    }
    auto interfaces = Archive::objects<DaliInterface>(dbId);
    while (interfaces.next()) {
        const quint32 interfaceId = interfaces.current()->objectId();
        Archive::ObjectId universeId;
        const auto existing = daliUniverses.find(interfaceId);
        if (existing == daliUniverses.end()) {
            UniverseKey key;
            key.kind = UniverseKey::Dali;
            key.number = interfaceId;
            const auto owner = owners.find(interfaceId);
            universeId = upgradeAddNew(new Universe(owner == owners.end() ? UpgradeNoId : owner->second, key), dbId);
        } else {
            universeId = existing->second;
        }
        const auto list = lists.find(interfaceId);
        if (list == lists.end())
            continue;
        auto universe = Archive::editObject<Universe>(universeId, dbId);
        if (!universe)
            continue;
        for (int address = 0; address < list->size(); ++address) {
            const LegacyDaliLists::Entry &entry = list->at(address);
            if (entry.first == UpgradeNoId)
                continue;
            const auto fixture = Archive::getObject<Fixture>(entry.first, dbId);
            if (!fixture || fixture->elementIds().isEmpty())
                continue;
            PatchRecord record;
            record.first = fixture->elementIds().first();
            record.second = entry.second;
            record.third = quint16(address);
            record.fourth = 1;
            universe->addPatchRecord(record);
        }
    }
}

void upgradeUniversePatches(quint16 version, quint32 dbId)
{
    const QMap<quint32, QList<PatchRecord>> oldPatches = LegacyElementTables::takeRecords();
    if (version < 362) {
        for (auto it = oldPatches.cbegin(); it != oldPatches.cend(); ++it) {
            for (const PatchRecord &old : it.value()) {
                auto universe = Archive::editObject<Universe>(old.first, dbId);
                if (!universe)
                    continue;
                PatchRecord record = old;
                record.first = it.key();
                universe->addPatchRecord(record);
            }
        }
    }
    const bool narrowDali = version < 390 || version == 400 || version == 401;
    auto universes = Archive::objects<Universe>(dbId);
    while (universes.next()) {
        const Archive::ObjectPtr<Universe> &loaded = universes.current();
        Archive::ObjectPtr<Universe> editable;
        auto edit = [&]() -> Universe * {
            if (!editable)
                editable = Archive::editObject<Universe>(loaded->objectId(), dbId);
            return editable.get();
        };
        const int addresses = loaded->key().channelCount();
        const bool narrow = narrowDali && loaded->key().kind == UniverseKey::Dali;
        if (narrow) {
            for (const PatchRecord &record : loaded->patchRecords()) {
                if (record.fourth == 1 || !edit())
                    continue;
                PatchRecord single = record;
                single.fourth = 1;
                editable->removePatchRecord(record);
                editable->addPatchRecord(single);
            }
        }
        // Entries are judged by the width they have after the narrowing
        // above, so that a narrowed DALI patch that fits is kept.
        std::vector<bool> occupied(size_t(std::max(addresses, 0)), false);
        auto claims = [&](const PatchRecord &record) {
            const int start = record.third;
            const int end = start + (narrow ? 1 : int(record.fourth));
            for (int a = start; a < end && a < addresses; ++a) {
                if (occupied[size_t(a)])
                    return false;
            }
            for (int a = start; a < end && a < addresses; ++a)
                occupied[size_t(a)] = true;
            return end <= addresses;
        };
        for (const PatchRecord &record : loaded->patchRecords()) {
            if (!claims(record) && edit())
                editable->removePatchRecord(record);
        }
        for (const DruPatchRecord &record : loaded->druPatchRecords()) {
            if (!claims(record) && edit())
                editable->removeDruPatchRecord(record);
        }
    }
}

void upgradeKinetPowerSupplies(const KinetPowerSupplyLibrary *library, quint16 version, quint32 dbId)
{
    // Taken at once so that nothing parked outlives this open, whatever the version.
    const QMap<quint32, quint32> oldModels = LegacyPowerSupplyNumbers::takeAll();
    FreeUserNumbers pool(65536);
    if (version < 34) {
        auto supplies = Archive::ObjectIterator<KinetPowerSupply>(
            Archive::latestObjects(KinetPowerSupply::ARRAY_ID, dbId));
        while (supplies.next()) {
            const quint32 number = supplies.current()->userId.number();
            if (number != 0 && number < pool.capacity())
                pool.take(number, true);
        }
    }
    auto supplies = Archive::editObjects<KinetPowerSupply>(dbId);
    while (supplies.next()) {
        const Archive::ObjectId id = supplies.current()->objectId();
        if (version < 34 && supplies.current()->userId.number() == 0) {
            auto editable = Archive::editObject<KinetPowerSupply>(id, dbId);
            if (editable)
                editable->userId.setNumber(pool.allocate());
        }
        if (version < 101 && oldModels.contains(id)) {
            auto editable = Archive::editObject<KinetPowerSupply>(id, dbId);
            if (!editable)
                continue;
            const quint32 index = oldModels.value(id);
            if (index >= UpgradeOldSupplyModelCount) {
                editable->ports = 0;
                editable->protocol = 2;
                editable->protocolOption = false;
                continue;
            }
            const UpgradeOldSupplyModel &model = UpgradeOldSupplyModels[index];
            const int row = library ? library->indexForModelKey(QLatin1String(model.key)) : -1;
            if (row >= 0)
                editable->typeName = library->modelName(row);
            editable->ports = model.ports;
            editable->protocol = model.version;
            editable->protocolOption = model.chromasic;
        }
    }
}

void upgradeTargetKeys(quint16, quint32, TimelineChangeMap *, bool &)
{
}

void upgradeStaticScenes(quint16, quint32, const bitvector &)
{
}

void upgradeFrameArrays(quint16, quint32)
{
}

void upgradePixelMatrixCells(quint16, quint32)
{
}

void upgradePixtureContainers(quint16, quint32)
{
}

void upgradeAdjustments(quint16, quint32)
{
}

void upgradeVideoCompositions(quint16, quint32)
{
}

void upgradeLayoutsAndSpaces(quint16, quint32, const bitvector &)
{
}

void upgradeProjectProperties(quint16 version, quint32 dbId)
{
    const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId);
    if (!properties)
        return;
    const Archive::ObjectId id = properties->objectId();
    if (!Archive::getObject<Controller>(properties->networkPrimaryController, dbId)) {
        quint32 first = UpgradeNoId;
        auto controllers = Archive::objects<Controller>(dbId);
        if (controllers.next())
            first = controllers.current()->objectId();
        if (auto editable = Archive::editObject<ProjectProperties>(id, dbId))
            editable->networkPrimaryController = first;
    }
    if (version < 465) {
        if (auto editable = Archive::editObject<ProjectProperties>(id, dbId))
            editable->resourceFlags |= 0x20;
    }
    if (version < 304) {
        if (auto editable = Archive::editObject<ProjectProperties>(id, dbId)) {
            editable->canvas.size = editable->canvas.size * 10.0;
            editable->canvas.gridSpacing *= 10;
        }
    }
    if (properties->scriptApiLevel == 0) {
        if (auto editable = Archive::editObject<ProjectProperties>(id, dbId))
            editable->scriptApiLevel = 1;
    }
}

void upgradeStationDevices(quint16, quint32 dbId)
{
    quint8 number = 1;
    auto stations = Archive::objects<Station>(dbId);
    while (stations.next()) {
        const Archive::ObjectPtr<Station> &station = stations.current();
        if (station->model.modelClass >= 100)
            continue;
        RDKey key;
        key.type = stationKindForModelUuid(station->model.modelId);
        key.variant = number++;
        auto *device = new RemoteDevice(key);
        device->setRemoteWord(0);
        if (key.type >= 111 && key.type <= 113)
            device->setStationId(station->objectId());
        upgradeAddNew(device, dbId);
    }
}

void upgradeGroupModelKeys(quint16, quint32 dbId)
{
    auto groups = Archive::objects<Group>(dbId);
    while (groups.next()) {
        const Archive::ObjectPtr<Group> &group = groups.current();
        FixtureModelKey converted;
        if (group->modelKey.manufacturerId() == FixtureModelKey::NO_MANUFACTURER ||
            !FixtureModelKey::isGenericKey(group->modelKey, converted))
            continue;
        if (auto editable = Archive::editObject<Group>(group->objectId(), dbId))
            editable->modelKey = converted;
    }
}

void upgradeGroups(quint16 version, quint32 dbId, const DaliFixtureKeyMap &daliKeys)
{
    const quint64 groupThreeMember = FixOrGroupKey(Group::GroupMember, 3).value;
    if (version < 38) {
        if (auto all = Archive::editObject<Group>(0, dbId))
            all->removeMember(groupThreeMember);
    }
    if (version < 300) {
        // A project without the old group has nothing to remove; it still opens.
        const auto oldGroup = Archive::getObject(Group::ARRAY_ID, 3, dbId);
        if (oldGroup.isValid())
            Archive::removeObject(Group::ARRAY_ID, oldGroup, dbId);
        if (!daliKeys.empty()) {
            auto allFixtures = Archive::editObject<Group>(1, dbId);
            for (const auto &entry : daliKeys) {
                const auto model = Archive::getLatestObject<FixtureModel>(entry.first, dbId);
                const FixtureModelSpec header = model ? model->spec : FixtureModelSpec();
                QString name = header.name;
                if (header.legacy)
                    name += QLatin1String(FixtureModelSpec::LEGACY_SUFFIX);
                auto *group = new Group;
                group->id = UserObjectId(0, QObject::tr("All %1").arg(name));
                group->modelKey = header.key;
                for (const auto &member : entry.second)
                    group->members.append(member.second);
                const Archive::ObjectId groupId = upgradeAddNew(group, dbId);
                if (allFixtures)
                    allFixtures->insertMember(FixOrGroupKey(Group::GroupMember, quint16(groupId)).value, -1);
            }
        }
    }
    if (version <= 306 && !Archive::getLatestObject<Group>(3, dbId)) {
        if (auto all = Archive::editObject<Group>(0, dbId))
            all->removeMember(groupThreeMember);
    }
}

void upgradeSceneTags(quint16, quint32)
{
}

void upgradeScheduleEndDates(quint16, quint32)
{
}

void upgradeTagSets(quint16, quint32)
{
}

void upgradePageActions(quint16, quint32)
{
}

void upgradeCompositionActions(quint16, quint32)
{
}

void upgradeTriggers(quint16, quint32, bool &)
{
}

void scanTriggerActions(quint16, quint32, bool &, bool &)
{
}

void upgradeInterfaceFonts(quint16, quint32)
{
}

void upgradePageSwitchers(quint16, quint32)
{
}

void upgradeInterfaceThemes(quint16, quint32)
{
}

void upgradeViewStates(quint16, quint32, const bitvector &)
{
}

} // namespace ProjectUpgrade
