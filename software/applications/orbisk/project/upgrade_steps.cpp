/*
 * Holds the single conversions that bring stored objects from an older archive version to the
 * current model. The usual pattern is to walk the loaded objects, decide whether something must
 * change and only then take the object for editing, so that untouched objects stay out of the
 * transaction. Some steps consume data the old readers parked in legacy tables, and some report to
 * later steps through flags or maps passed by reference. They must run inside an edit transaction
 * and in upgradeProject's order. getObject reads the committed state, while getLatestObject and
 * latestObjects also see this transaction's changes.
 */
#include "orbisk/project/upgrade_steps.h"

#include "orbisk/project/upgrade_cleanup.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/operations/schedule_builder.h"
#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/free_user_numbers.h"
#include "lx_objects/function.h"
#include "lx_objects/group.h"
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/interface/interface_font.h"
#include "lx_objects/interface/interface_page.h"
#include "lx_objects/interface/interface_page_switcher.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/interface_manager_state.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout.h"
#include "lx_objects/legacy_output_settings.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/view_states.h"
#include "lx_objects/station.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/universe.h"
#include "lx_objects/user_interface_state.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QPolygonF>
#include <QStringList>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

// A step with an empty body leaves the project as loaded.

namespace ProjectUpgrade {

namespace {

// Stands in an id field that names no object.
constexpr quint32 UpgradeNoId = 0xFFFFFFFF;

// Old files stored a supply's model as an index into this list.
struct UpgradeOldSupplyModel
{
    // Searched in the supply library to find the row whose name the supply takes.
    const char *key;
    quint32 ports;
    // Written to the supply's protocol field; the flag after it goes to protocolOption.
    quint8 version;
    bool chromasic;
};

// The position in this table is the stored number, so entries must not be reordered, removed or
// inserted in the middle. Index 0 is pds150e and index 19 intellipowerinterface.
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

constexpr Archive::ArrayId UpgradeFunctionArray = 1;

// One sink serves the whole process and is created on first use. While it is empty, the steps show
// message boxes instead.
WarningSink &upgradeWarningSink()
{
    static WarningSink sink;
    return sink;
}

// The first element record that holds a white or hue function decides for
// the model.
void upgradeNoteChangedType(const FixtureModel *model, bool &hsbSeen, bool &whiteSeen)
{
    if (!model)
        return;
    for (const FixtureModelElement &element : model->elements) {
        if (!element.hasFunction(23) && !element.hasFunction(24) && !element.hasFunction(25) &&
            !element.hasFunction(26))
            continue;
        if (element.hasFlag(FixtureModelElement::HueSaturationBrightness))
            hsbSeen = true;
        else
            whiteSeen = true;
        return;
    }
}

// Old models kept the hue-table link of a colour only on the element.
bool upgradeNeedsHueLinks(const FixtureModel &model)
{
    if (model.hueTables.isEmpty())
        return false;
    return std::any_of(model.elements.begin(), model.elements.end(), [](const FixtureModelElement &e) {
        return !e.parameters.isEmpty() && e.parameters.firstKey() == 0 && e.parameters.first().isVirtual;
    });
}

// Applies the same test for each element, since one model can mix elements with and without the
// virtual first parameter. In those that pass, each parameter whose key has a hue table in the
// model is marked as linked.
void upgradeLinkHueTables(FixtureModel &model)
{
    for (FixtureModelElement &element : model.elements) {
        if (element.parameters.isEmpty() || element.parameters.firstKey() != 0 || !element.parameters.first().isVirtual)
            continue;
        for (auto it = element.parameters.begin(); it != element.parameters.end(); ++it) {
            if (model.hasHueTable(it.key()))
                it->linked = true;
        }
    }
}

// The same form the fixture library's reader gives a DALI model.
void upgradeNormaliseDaliModel(FixtureModel &model)
{
    for (FixtureModelElement &element : model.elements) {
        element.flags |= FixtureModelElement::Dali;
        for (PatchPointData &point : element.patchPoints)
            point.channelCount = 1;
        for (Parameter &parameter : element.parameters) {
            if (!parameter.isVirtual)
                parameter.offset = 0;
        }
    }
}

// The DALI fixture key with the fixture's current DALI type.
FixOrGroupKey upgradeFreshDaliKey(const FixOrGroupKey &key, quint32 dbId)
{
    const auto fixture = Archive::getLatestObject<Fixture>(key.id(), dbId);
    return FixOrGroupKey(7, key.id(), fixture ? fixture->daliColourKind() : 255);
}

// An unknown function id answers false, so the entry that names it stays unmarked.
bool upgradeFunctionUsesHueTables(quint32 functionId, quint32 dbId)
{
    const auto function = Archive::ObjectPtr<Function>(Archive::getObject(UpgradeFunctionArray, functionId, dbId));
    return function && (function->categories() & 0x80) != 0;
}

template <class T> Archive::ObjectPtr<T> upgradeEditViewState(Archive::ObjectId id, quint32 dbId)
{
    return Archive::ObjectPtr<T>(Archive::editObject(ViewStates::ARRAY_ID, id, dbId));
}

// Works on maps keyed by object id. The iterator that erase returns is used to go on, because the
// erased one is no longer valid.
template <class Map> void upgradeEraseMissing(Map &map, Archive::ArrayId arrayId, quint32 dbId)
{
    for (auto it = map.begin(); it != map.end();) {
        if (isObjectMissing(dbId, arrayId, it->first))
            it = map.erase(it);
        else
            ++it;
    }
}

// Passes the new object into a handle, so the caller must not delete it. The id starts as invalid,
// which asks for no particular slot, and addObject writes the one it chose back into it.
template <class T> Archive::ObjectId upgradeAddNew(T *object, quint32 dbId)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(static_cast<Archive::ObjectBase *>(object), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Archive::ArrayOf<T>::value, id, handle, dbId);
    return id;
}

} // namespace

// Must be called before the upgrade to have an effect on it. The sink receives the warning about
// changed fixture types and also the one about lost patches; an empty sink brings the message
// boxes back.
void setUnsupportedTypesWarning(WarningSink sink)
{
    upgradeWarningSink() = std::move(sink);
}

// Looks at the model of every fixture rather than at all models, so a changed type that no fixture
// uses raises no warning. When something was found, the user is warned once and the functions
// those models refer to are added.
void upgradeFixtureTypes(quint16, quint32 dbId)
{
    bool hsbSeen = false;
    bool whiteSeen = false;
    auto fixtures = Archive::ObjectIterator<Fixture>(Archive::latestObjects(Fixture::ARRAY_ID, dbId));
    // The flags gather over all fixtures. A project can raise both and then gets both groups of
    // functions.
    while (fixtures.next()) {
        const auto model = Archive::getLatestObject<FixtureModel>(fixtures->fixtureModelId(), dbId);
        upgradeNoteChangedType(model.get(), hsbSeen, whiteSeen);
    }
    if (!hsbSeen && !whiteSeen)
        return;
    const QString title = QObject::tr("Unsupported fixture types");
    const QString text = QObject::tr("This project contains fixture types that have changed during beta testing and "
                                     "may now not work correctly.\nPlease contact support if you need to continue "
                                     "using this project.");
    if (upgradeWarningSink())
        upgradeWarningSink()(title, text);
    else
        QMessageBox::critical(QApplication::activeWindow(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
    // The functions need exactly these ids, because model elements refer to them by number. One
    // that already exists is kept as it is, so nothing in the file is overwritten.
    const auto addFunction = [&](Archive::ObjectId id, const char *name) {
        if (Archive::getLatestObject(UpgradeFunctionArray, id, dbId).isValid())
            return;
        Archive::ObjectPtr<Archive::ObjectBase> handle(
            static_cast<Archive::ObjectBase *>(new Function(QLatin1String(name), 128)), 0, 0);
        Archive::addObject(UpgradeFunctionArray, id, handle, dbId);
    };
    if (hsbSeen) {
        addFunction(25, "Hue");
        addFunction(26, "Saturation");
        addFunction(27, "Brightness");
    }
    if (whiteSeen) {
        addFunction(23, "Warm White");
        addFunction(24, "Cool White");
    }
}

// Works in two stages. Below version 62 the model data embedded in each fixture becomes shared
// model objects; then, up to version 434, models get their hue links and the common DALI form. The
// first stage must come first, so that its fixtures have models at all.
void upgradeFixtureModels(quint16 version, quint32 dbId)
{
    if (version < 62) {
        // Both tables are taken whole, which leaves nothing parked for a later open.
        const QMap<quint32, LegacyFixtureTables::Entry> embedded = LegacyFixtureTables::takeAll();
        const QMap<quint32, FixtureModelElement> definitions = LegacyElementTables::takeModelElements();
        // Maps a model key to the model made for it. If fixtures 5 and 8 carry the same key, 5
        // creates the model and 8 is only pointed to it.
        std::map<quint32, Archive::ObjectId> sharedModels;
        for (auto it = embedded.cbegin(); it != embedded.cend(); ++it) {
            auto fixture = Archive::editObject<Fixture>(it.key(), dbId);
            if (!fixture)
                continue;
            const FixtureModelSpec &header = it->header;
            // The first fixture with a key supplies the elements, patch map and group names for
            // all fixtures that share it.
            auto shared = sharedModels.find(header.key.word());
            if (shared == sharedModels.end()) {
                auto *model = new FixtureModel;
                model->clear();
                model->spec = header;
                for (quint32 elementId : fixture->elementIds()) {
                    // A definition the old file lacks is held by an empty record,
                    // so that the records stay in step with the elements.
                    model->elements.append(definitions.value(elementId, FixtureModelElement()));
                }
                model->patchMap = fixture->patchMap();
                model->patchGroupNames = it->names;
                shared = sharedModels.emplace(header.key.word(), upgradeAddNew(model, dbId)).first;
            }
            fixture->setFixtureModelId(shared->second);
            auto model = Archive::editObject<FixtureModel>(shared->second, dbId);
            if (!model)
                continue;
            const QVector<quint32> elementIds = fixture->elementIds();
            // Stops at the shorter list, because a fixture may have more elements than the shared
            // model that another fixture supplied. The position becomes the index on both sides,
            // which ties element j of the fixture to record j of the model.
            for (int j = 0; j < elementIds.size() && j < model->elements.size(); ++j) {
                if (auto element = Archive::editObject<FixtureElement>(elementIds[j], dbId))
                    element->setOwner(element->fixtureId(), quint16(j));
                model->elements[j].index = quint16(j);
            }
        }
    }
    if (version > 434)
        return;
    auto models = Archive::editObjects<FixtureModel>(dbId);
    while (models.next()) {
        const Archive::ObjectPtr<FixtureModel> &model = models.current();
        // Both reasons are judged on the loaded model, so a model that needs neither change is
        // never taken for editing.
        const bool hueLinks = version < 300 && upgradeNeedsHueLinks(*model);
        const bool dali = model->spec.modelClass == FixtureModel::Dali;
        if (!hueLinks && !dali)
            continue;
        auto editable = Archive::ObjectPtr<FixtureModel>(models.array().editObject(model->objectId()));
        if (!editable)
            continue;
        if (hueLinks)
            upgradeLinkHueTables(*editable);
        if (dali)
            upgradeNormaliseDaliModel(*editable);
    }
}

// Gives fixtures that old files marked only by a flag the DALI type of their model. It reads the
// latest view, because fixture and model may both have been changed by earlier steps. Ids whose
// fixture or model is missing are passed over.
void upgradeDaliTypes(quint16, quint32 dbId)
{
    const bitvector flagged = LegacyFixtureTables::takeDaliSet();
    for (uint32_t id = 0; id < flagged.size(); ++id) {
        if (!flagged.testBit(id))
            continue;
        const auto fixture = Archive::getLatestObject<Fixture>(id, dbId);
        if (!fixture)
            continue;
        const auto model = Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), dbId);
        if (!model)
            continue;
        if (auto editable = Archive::editObject<Fixture>(id, dbId))
            editable->setDaliColourKind(model->daliColourKind());
    }
}

// Gives every DALI interface a universe of its own and moves the old address lists into patch
// records of that universe. Three surveys come first: the old lists, who drives each interface,
// and which universes exist already.
void upgradeDaliUniverses(quint16, quint32 dbId)
{
    const QMap<quint32, QVector<LegacyDaliLists::Entry>> lists = LegacyDaliLists::takeAll();
    // From the interface id to the controller or remote device that drives it. A later entry for
    // the same interface replaces an earlier one, which is why the order of the two walks below
    // decides the winner.
    std::map<quint32, quint32> owners;
    auto controllers = Archive::objects<Controller>(dbId);
    while (controllers.next()) {
        const Archive::ObjectPtr<Controller> &controller = controllers.current();
        // Kind 7 drives its DALI line through the same link as kind 3; left
        // out, its line would come up with no controller and stay silent.
        const bool drivesDali = controller->kind() == 3 || controller->kind() == 7;
        if (drivesDali && controller->linkedUniverseId() != UpgradeNoId)
            owners[controller->linkedUniverseId()] = controller->objectId();
    }
    // Remote devices come second so that they win over controllers.
    auto devices = Archive::objects<RemoteDevice>(dbId);
    while (devices.next()) {
        const Archive::ObjectPtr<RemoteDevice> &device = devices.current();
        if (device->key().type == 106 && device->linkedObjectId() != UpgradeNoId)
            owners[device->linkedObjectId()] = device->remoteWord();
    }
    // The number in a DALI universe's key is its interface's id, so the interface loop can find an
    // existing universe by that id.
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
            // An interface that nobody drives still gets its universe, with no owner. A universe
            // that was already there keeps the owner it has.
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
        // The position in the list is the DALI address. An entry at position 12 that names fixture
        // 40 becomes a record for the first element of fixture 40, starting at 12 and one channel
        // wide; entries that name no fixture leave their address free.
        for (int address = 0; address < list->size(); ++address) {
            const LegacyDaliLists::Entry &entry = list->at(address);
            if (entry.first == UpgradeNoId)
                continue;
            const auto fixture = Archive::getObject<Fixture>(entry.first, dbId);
            // The record needs an element id, so a fixture that is missing or has no elements
            // cannot be patched.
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

namespace {

// A patch that claims channels another already holds, or runs past its
// universe's end, is dropped on open; the user hears once which fixtures
// lost theirs.
void upgradeReportLostPatches(const std::set<quint32> &fixtures, quint32 dbId)
{
    if (fixtures.empty())
        return;
    QStringList names;
    for (const quint32 id : fixtures) {
        const auto fixture = Archive::getLatestObject<Fixture>(id, dbId);
        if (!fixture)
            continue;
        const quint32 number = fixture->userObjectId().number();
        // A fixture with number 12 appears as "12 Spot" when it is named Spot and as "Fixture 12"
        // when it has no name.
        names << (fixture->name().isEmpty() ? QObject::tr("Fixture %1").arg(number)
                                            : QStringLiteral("%1 %2").arg(number).arg(fixture->name()));
    }
    if (names.isEmpty())
        return;
    const QString title = QObject::tr("Patches removed");
    const QString text = QObject::tr("Some channels of this project were patched to more than one fixture, or "
                                     "beyond the end of their universe. These fixtures lost that patch: %1")
                             .arg(names.join(QStringLiteral(", ")));
    if (upgradeWarningSink())
        upgradeWarningSink()(title, text);
    else
        QMessageBox::warning(QApplication::activeWindow(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

} // namespace

// Runs on every upgrade. It first moves patches parked with the elements into their universes,
// then checks each loaded universe so that no channel is claimed twice and no patch runs past the
// end.
void upgradeUniversePatches(quint16 version, quint32 dbId)
{
    const QMap<quint32, QList<PatchRecord>> oldPatches = LegacyElementTables::takeRecords();
    if (version < 362) {
        for (auto it = oldPatches.cbegin(); it != oldPatches.cend(); ++it) {
            for (const PatchRecord &old : it.value()) {
                auto universe = Archive::editObject<Universe>(old.first, dbId);
                if (!universe)
                    continue;
                // Parked records are filed under the element id and carry the universe id in their
                // first field. In a universe the first field is the element id, so it is replaced
                // once the universe has been found.
                PatchRecord record = old;
                record.first = it.key();
                universe->addPatchRecord(record);
            }
        }
    }
    // Versions 390 to 399 are left out on purpose of the test: their DALI patches are taken with
    // the width they have.
    const bool narrowDali = version < 390 || version == 400 || version == 401;
    std::set<quint32> unpatched;
    auto universes = Archive::objects<Universe>(dbId);
    while (universes.next()) {
        const Archive::ObjectPtr<Universe> &loaded = universes.current();
        Archive::ObjectPtr<Universe> editable;
        // Takes the universe on the first real change and hands back the same object afterwards.
        // It gives null when the universe cannot be edited, so its answer is tested before
        // editable is used.
        auto edit = [&]() -> Universe * {
            if (!editable)
                editable = Archive::editObject<Universe>(loaded->objectId(), dbId);
            return editable.get();
        };
        const int addresses = loaded->key().channelCount();
        const bool narrow = narrowDali && loaded->key().kind == UniverseKey::Dali;
        if (narrow) {
            // The walk reads the loaded universe while the changes go to the one taken for
            // editing, so the list does not shift under the loop.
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
        // Checks the whole range before marking it, so a patch refused for an overlap blocks
        // nothing. With channels 0 to 3 taken, a patch of width 2 at 3 is refused and 4 stays
        // free. A patch past the end is refused too: at 510 with width 4 it ends at 514, beyond
        // 512 channels.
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
        // Records name an element, while the message names fixtures, so the element is looked up
        // for its fixture.
        const auto lost = [&](const PatchRecord &record) {
            if (const auto element = Archive::getLatestObject<FixtureElement>(record.first, dbId))
                unpatched.insert(element->fixtureId());
        };
        for (const PatchRecord &record : loaded->patchRecords()) {
            // The claim must come first in the condition, because it also marks the channels and
            // has to run for every record. Earlier records win: the one met later loses its patch.
            if (!claims(record) && edit()) {
                editable->removePatchRecord(record);
                lost(record);
            }
        }
        // These share the occupied channels with the records above. Since they are judged second,
        // they give way when both want the same channel.
        for (const DruPatchRecord &record : loaded->druPatchRecords()) {
            if (!claims(record) && edit()) {
                editable->removeDruPatchRecord(record);
                lost(record);
            }
        }
    }
    upgradeReportLostPatches(unpatched, dbId);
}

// Supplies without a user number get one below version 34, and below 101 the stored model index is
// turned into a name, port count and protocol. A null library is allowed and only leaves the type
// names as they are.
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
            // Numbers in use are reserved before the first one is handed out; otherwise a new
            // number could repeat that of a supply met later in the walk. Zero means no number,
            // and numbers beyond the pool cannot collide with what it gives.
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
            // An index past the table names no known model. The supply stays in the project with
            // no ports and a fixed protocol instead of making the open fail.
            if (index >= UpgradeOldSupplyModelCount) {
                editable->ports = 0;
                editable->protocol = 2;
                editable->protocolOption = false;
                continue;
            }
            // Index 9, for example, gives spds480ca75v with 16 ports, protocol 2 and the option
            // set. The numbers come from this table even when the library has no row for the name.
            const UpgradeOldSupplyModel &model = UpgradeOldSupplyModels[index];
            const QModelIndex row = library ? library->indexOfName(QLatin1String(model.key)) : QModelIndex();
            if (row.isValid())
                editable->typeName = row.data(KinetPowerSupplyLibrary::NameRole).toString();
            editable->ports = model.ports;
            editable->protocol = model.version;
            editable->protocolOption = model.chromasic;
        }
    }
}

// Brings the DALI type inside stored target keys up to date in groups, static scenes, cue lists
// and timelines, all below version 150. On the same walk over the timelines it looks for
// additional composition targets below version 200. The flag is only ever raised, so what the
// caller put in is kept.
void upgradeTargetKeys(quint16 version, quint32 dbId, TimelineChangeMap *changes, bool &compositionTarget)
{
    if (version < 150) {
        auto groups = Archive::objects<Group>(dbId);
        while (groups.next()) {
            const Archive::ObjectPtr<Group> &group = groups.current();
            Archive::ObjectPtr<Group> editable;
            for (quint64 member : group->members) {
                const FixOrGroupKey key(member);
                // Only kind 7, a DALI fixture, carries a DALI type that can be out of date.
                if (key.kind() != 7)
                    continue;
                const FixOrGroupKey fresh = upgradeFreshDaliKey(key, dbId);
                if (fresh == key)
                    continue;
                if (!editable)
                    editable = Archive::editObject<Group>(group->objectId(), dbId);
                if (!editable)
                    break;
                // The fresh key goes back to the place the old one had, because the order of a
                // group's members must not change. A negative position means the old key was not
                // found, and then nothing is inserted.
                const qint32 position = editable->removeMember(key.value);
                if (position >= 0)
                    editable->insertMember(fresh.value, position);
            }
        }
        auto scenes = Archive::objects<StaticScene>(dbId);
        while (scenes.next()) {
            Look fresh;
            // True means only that a DALI key was met, so the scene is rewritten even if its types
            // were right already.
            if (!rederiveDaliTargets(dbId, scenes->look, fresh))
                continue;
            if (auto editable = Archive::editObject<StaticScene>(scenes->objectId(), dbId))
                editable->look = fresh;
        }
        auto cuelists = Archive::objects<Cuelist>(dbId);
        while (cuelists.next()) {
            Archive::ObjectPtr<Cuelist> editable;
            // Each cue has a look of its own, but the cue list is taken for editing once and
            // shared by all its cues.
            for (size_t i = 0; i < cuelists->cues().size(); ++i) {
                Look fresh;
                if (!rederiveDaliTargets(dbId, cuelists->cues()[i].look, fresh))
                    continue;
                if (!editable)
                    editable = Archive::editObject<Cuelist>(cuelists->objectId(), dbId);
                if (editable)
                    editable->cueAt(i).look = fresh;
            }
        }
    }
    // This walk is not behind a version test as a whole, because its two uses end at different
    // versions: 200 for the flag and 150 for the keys.
    auto timelines = Archive::objects<Timeline>(dbId);
    while (timelines.next()) {
        const Archive::ObjectPtr<Timeline> &timeline = timelines.current();
        Archive::ObjectPtr<Timeline> editable;
        const bitvector ids = timeline->elementIds();
        for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
            // A copy: the element's targets change under the walk.
            const std::set<FixOrGroupKey> targets = timeline->elementContent(quint32(id)).targets;
            for (const FixOrGroupKey &key : targets) {
                if (version < 200 && key.kind() == 13 && key.subNumber() >= 2 && key.subNumber() <= 7)
                    compositionTarget = true;
                // Without a change map timeline keys are not refreshed at all, since nobody could
                // then be told which rows need a rebuild.
                if (version >= 150 || key.kind() != 7 || !changes)
                    continue;
                const FixOrGroupKey fresh = upgradeFreshDaliKey(key, dbId);
                if (fresh == key)
                    continue;
                if (!editable)
                    editable = Archive::editObject<Timeline>(timeline->objectId(), dbId);
                if (!editable)
                    continue;
                // Removal and insertion both write the rows they touch into this set. They are
                // added to those already recorded for the timeline, so changes of earlier elements
                // are not lost.
                TimelineChangeSet set;
                editable->removeFromElement(quint32(id), key.value, set);
                editable->addToElement(quint32(id), fresh.value, set);
                std::set<quint32> &recorded = (*changes)[timeline->objectId()];
                recorded.insert(set.keys.begin(), set.keys.end());
            }
        }
    }
}

// Has two independent parts. Below version 262 look entries of lost elements go and entries that
// use hue tables are marked; below 502 the parked DALI levels are moved from fixtures to elements.
void upgradeStaticScenes(quint16 version, quint32 dbId, const bitvector &daliFixtures)
{
    if (version < 262) {
        auto scenes = Archive::editObjects<StaticScene>(dbId);
        while (scenes.next()) {
            const Archive::ObjectPtr<StaticScene> &scene = scenes.current();
            QVector<Lkel> entries;
            bool changed = false;
            // Neighbouring entries often belong to one fixture, so the model is looked up only
            // when the fixture changes. The start value matches no real fixture, which forces the
            // lookup for the first one.
            quint32 lastFixture = UpgradeNoId;
            bool hueTables = false;
            for (const Lkel &entry : scene->look.elements()) {
                const auto element = Archive::getObject<FixtureElement>(entry.fixelId(), dbId);
                if (!element) {
                    // An entry whose element is gone is not copied. That alone makes the scene
                    // differ, so it must be noted here.
                    changed = true;
                    continue;
                }
                if (element->fixtureId() != lastFixture) {
                    lastFixture = element->fixtureId();
                    const auto fixture = Archive::getObject<Fixture>(lastFixture, dbId);
                    const auto model =
                        fixture ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), dbId)
                                : Archive::ObjectPtr<FixtureModel>();
                    hueTables = model && !model->hueTables.isEmpty();
                }
                if (hueTables && entry.getType() != 1 && upgradeFunctionUsesHueTables(entry.channel(), dbId)) {
                    Lkel marked = entry;
                    // Adds the bit and keeps the others: 0x03 becomes 0x13, and 0x13 stays as it
                    // is and does not count as a change.
                    marked.setLowBits(quint8(marked.lowBits() | 0x10));
                    entries.append(marked);
                    changed = marked.lowBits() != entry.lowBits() || changed;
                } else {
                    entries.append(entry);
                }
            }
            if (!changed)
                continue;
            auto editable = Archive::ObjectPtr<StaticScene>(scenes.array().editObject(scene->objectId()));
            if (editable)
                editable->look.elements() = entries;
        }
    }
    if (version < 502) {
        // Filed by scene id and then by fixture id. The table is taken whole, so nothing of it
        // remains for a later open.
        const QMap<quint32, QMap<quint32, DaliEl>> parked = LegacyStaticSceneDali::takeAll();
        for (auto scene = parked.cbegin(); scene != parked.cend(); ++scene) {
            std::map<quint32, DaliEl> byElement;
            for (auto it = scene->cbegin(); it != scene->cend(); ++it) {
                // The size is tested first, because the parked id comes from the file and may lie
                // outside the set.
                if (it.key() >= daliFixtures.size() || !daliFixtures.testBit(it.key()))
                    continue;
                const auto fixture = Archive::getObject<Fixture>(it.key(), dbId);
                if (!fixture || fixture->elementIds().isEmpty())
                    continue;
                // A level now belongs to the first element of its fixture, so the key changes from
                // fixture id to element id.
                byElement[fixture->elementIds().first()] = it.value();
            }
            auto editable = Archive::editObject<StaticScene>(scene.key(), dbId);
            if (!editable)
                continue;
            // The converted levels replace what the look held; they are not merged with it.
            editable->look.clearDaliElements();
            for (auto &entry : byElement)
                editable->look.setDaliElement(entry.first, entry.second);
        }
    }
}

// First sets the target id of frame arrays for the versions in the condition below. Then, below
// version 503, it sees to it that no two timeline elements share a frame array and that arrays
// nobody needs are removed.
void upgradeFrameArrays(quint16 version, quint32 dbId)
{
    if (version < 112 || (version >= 120 && version <= 124)) {
        auto timelines = Archive::objects<Timeline>(dbId);
        while (timelines.next()) {
            for (const TimelineFragment &element : timelines->elements()) {
                // An element stores -1 when it has no frame array.
                if (element.frameArrayId != -1)
                    setFrameArrayTargetId(dbId, quint32(element.frameArrayId),
                                          quint32(element.content.singleTargetId(dbId)));
            }
        }
    }
    if (version >= 503)
        return;
    constexpr quint32 frameArraySlots = 1000;
    // Four sets over the same ids: arrays that exist, arrays free to be given away, arrays that
    // some element names, and arrays already handed to an element in the second walk.
    bitvector existing(frameArraySlots), spare(frameArraySlots), referenced(frameArraySlots), claimed(frameArraySlots);
    // All references must be known before any array counts as spare. Otherwise an array could be
    // given away that an element in a later timeline still names.
    auto timelines = Archive::objects<Timeline>(dbId);
    while (timelines.next()) {
        for (const TimelineFragment &element : timelines->elements()) {
            if (element.content.needsFrameArray() && element.frameArrayId >= 0 &&
                quint32(element.frameArrayId) < frameArraySlots)
                referenced.setBit(quint32(element.frameArrayId), false);
        }
    }
    auto frameArrays = Archive::objects<FrameArray>(dbId);
    while (frameArrays.next()) {
        const quint32 id = frameArrays->objectId();
        // Ids beyond the sets are not tracked, so such an array is neither given away nor removed
        // here.
        if (id >= frameArraySlots)
            continue;
        existing.setBit(id, false);
        if (!referenced.testBit(id))
            spare.setBit(id, false);
    }
    auto editing = Archive::editObjects<Timeline>(dbId);
    while (editing.next()) {
        const Archive::ObjectPtr<Timeline> &timeline = editing.current();
        Archive::ObjectPtr<Timeline> editable;
        for (const TimelineFragment &element : timeline->elements()) {
            if (!element.content.needsFrameArray())
                continue;
            const qint32 id = element.frameArrayId;
            const bool usable = id >= 0 && quint32(id) < frameArraySlots && existing.testBit(quint32(id));
            // The first element that names an array keeps it. If elements A and B both name array
            // 5 and array 8 is unused, A keeps 5 and B gets 8.
            if (usable && !claimed.testBit(quint32(id))) {
                claimed.setBit(quint32(id), false);
                continue;
            }
            qint32 replacement;
            const auto free = spare.find_first();
            if (free != bitvector::npos) {
                // Taken out of the spare set at once, so that it is neither given out again nor
                // removed at the end.
                spare.reset(free);
                replacement = qint32(free);
            } else {
                const auto matrix = Archive::getObject<PixelMatrix>(quint32(element.content.singleTargetId(dbId)), dbId);
                // Only when no spare is left is a new array made, built from the pixel matrix the
                // element targets.
                replacement = qint32(upgradeAddNew(new FrameArray(matrix.get()), dbId));
            }
            if (!editable)
                editable = Archive::ObjectPtr<Timeline>(editing.array().editObject(timeline->objectId()));
            if (editable)
                editable->setElementFrameArray(element.getId(), replacement);
        }
    }
    // What is still spare was named by no element and given to none, so removing it leaves no
    // reference open.
    for (auto id = spare.find_first(); id != bitvector::npos; id = spare.find_next(id))
        Archive::removeObject(FrameArray::ARRAY_ID, Archive::getObject(FrameArray::ARRAY_ID, quint32(id), dbId), dbId);
}

// Removes placements whose fixture is gone or whose element is gone or belongs to another fixture.
// The placement key is the fixture id followed by the element id.
void upgradePixelMatrixCells(quint16, quint32 dbId)
{
    auto matrices = Archive::objects<PixelMatrix>(dbId);
    while (matrices.next()) {
        // Gathered first, so that the placements are not changed during the walk and a matrix with
        // nothing to remove is not taken for editing.
        std::vector<PixmatFixtureInfo::Key> gone;
        for (const auto &placement : matrices->placements()) {
            const PixmatFixtureInfo::Key &key = placement.first;
            if (!Archive::getObject<Fixture>(key.first, dbId).isValid()) {
                gone.push_back(key);
                continue;
            }
            // A placement without an element id depends on its fixture alone, which has just been
            // found.
            if (key.second == UpgradeNoId)
                continue;
            const auto element = Archive::getObject<FixtureElement>(key.second, dbId);
            if (!element || element->fixtureId() != key.first)
                gone.push_back(key);
        }
        if (gone.empty())
            continue;
        if (auto editable = Archive::editObject<PixelMatrix>(matrices->objectId(), dbId)) {
            for (const PixmatFixtureInfo::Key &key : gone)
                editable->removePlacement(key, dbId);
        }
    }
}

// Sets each container's limit from the controller that uses the layout of the same id, then fills
// it with the pixtures the old reader parked.
void upgradePixtureContainers(quint16 version, quint32 dbId)
{
    constexpr Archive::ArrayId containerArray = 38;
    std::map<quint32, quint32> capacities;
    auto controllers = Archive::objects<Controller>(dbId);
    while (controllers.next()) {
        if (controllers->kind() == 4)
            capacities[controllers->layoutId()] = 256000;
        else if (controllers->kind() == 5)
            capacities[controllers->layoutId()] = 512000;
    }
    auto containers = Archive::EditIterator<PixtureContainer>(Archive::editObjects(containerArray, dbId));
    while (containers.next()) {
        const Archive::ObjectId id = containers->objectId();
        auto editable = Archive::ObjectPtr<PixtureContainer>(containers.array().editObject(id));
        if (!editable)
            continue;
        const auto capacity = capacities.find(id);
        // A container whose layout has no controller of kind 4 or 5 gets the smaller limit.
        editable->setLimit(capacity == capacities.end() ? 256000 : capacity->second);
        const std::vector<Pixture> parked = PixtureContainer::takeLegacyPixtures(id);
        // Keeps the loop within the records an old container could hold, even if more were parked.
        const int count = std::min(int(parked.size()), int(PixtureContainer::LEGACY_RECORDS));
        for (int i = 0; i < count; ++i) {
            Pixture pixture = parked[size_t(i)];
            // An unused record is skipped without moving the others: each pixture is added under
            // its old position i.
            if (pixture.modelId == Pixture::NO_MODEL)
                continue;
            // Replaces the low 24 bits by the position counted from 1 and keeps the top 8. At i =
            // 2 the number 0x05000009 becomes 0x05000003.
            if (version < 68)
                pixture.number = (pixture.number & 0xFF000000u) | quint32(i + 1);
            const auto model = Archive::getLatestObject<FixtureModel>(pixture.modelId, dbId);
            // A pixture whose model cannot be found is kept and added with an empty model.
            editable->add(i, pixture, model ? *model : FixtureModel());
        }
    }
    // Parked pixtures that no container took would otherwise stay in memory for the next project.
    PixtureContainer::clearLegacyPixtures();
}

// Turns each parked output record into an Adjustment object. The record's key holds the linked id
// first and then an index that starts at 0, so the user number is that index plus 1.
void upgradeAdjustments(quint16 version, quint32 dbId)
{
    if (version >= 172)
        return;
    const auto parked = LegacyOutputTable::takeAll();
    for (auto it = parked.constBegin(); it != parked.constEnd(); ++it) {
        const LegacyOutputSettings &record = it.value();
        auto *adjustment = new Adjustment;
        adjustment->userId = UserObjectId(quint32(it.key().second) + 1, QString());
        adjustment->linkedId = it.key().first;
        adjustment->size = record.size;
        adjustment->position = record.position;
        adjustment->offset = record.secondPoint;
        // The old angle reached the model through single precision.
        const float turns = float(record.angle) * (1.0f / 65536.0f);
        // Repeating the detour through float keeps the rounding: 16777217 comes out as 16777216,
        // as float holds 24 significant bits. Using the integer directly would give a different
        // value for large angles.
        adjustment->rotation = qint32(turns * 65536.0f);
        // The size comes from the file: a mask no image can hold is left out
        // rather than asked of memory.
        const QSize &size = record.size;
        // Bytes in one row of a 24-bit image, rounded up to a multiple of four. A width of 10
        // needs 30 bytes and gets 32: (240 + 31) / 32 is 8, times 4. The 64-bit type keeps a huge
        // width from overflowing before the test below.
        const qint64 stride = (qint64(size.width()) * 24 + 31) / 32 * 4;
        const bool maskFits = size.isValid() && stride * size.height() <= qint64(0x7FFFFFFF);
        // Without a mask the adjustment is still added with its other values. Two zero values mean
        // that there is nothing to mask.
        if ((record.valueA != 0 || record.valueB != 0) && maskFits)
            setUpAdjustmentMask(adjustment->mask, quint8(record.valueA), quint8(record.valueB), size);
        std::copy(std::begin(record.values), std::end(record.values), adjustment->factors.begin());
        upgradeAddNew(adjustment, dbId);
    }
}

// Gives each controller of kind 4 a composition of its own and turns timeline targets that named
// the controller into targets of that composition.
void upgradeVideoCompositions(quint16 version, quint32 dbId)
{
    if (version >= 82)
        return;
    const QSize largest(1920, 1080);
    // From the controller's id to the id of its new composition. It is complete before the
    // timelines are touched, since one timeline can target several controllers.
    std::map<qint32, qint32> compositions;
    auto controllers = Archive::objects<Controller>(dbId);
    while (controllers.next()) {
        if (controllers->kind() != 4)
            continue;
        QSize size = largest;
        if (const auto layout = Archive::getObject<Layout>(controllers->layoutId(), dbId))
            size = layout->canvas.size.boundedTo(largest);
        auto *composition = new Composition;
        composition->controllerId = controllers->objectId();
        composition->contentTargets[0].size = size;
        compositions[qint32(controllers->objectId())] = qint32(upgradeAddNew(composition, dbId));
    }
    if (compositions.empty())
        return;
    auto timelines = Archive::editObjects<Timeline>(dbId);
    while (timelines.next()) {
        bool targetsController = false;
        for (const TimelineFragment &e : timelines->elements()) {
            const auto &targets = e.content.targets;
            // Only the first target of an element is looked at to decide whether the timeline has
            // to be rewritten.
            if (!targets.empty() && targets.begin()->kind() == 10 && compositions.count(targets.begin()->id()) != 0)
                targetsController = true;
        }
        if (!targetsController)
            continue;
        if (auto editable = Archive::ObjectPtr<Timeline>(timelines.array().editObject(timelines->objectId())))
            editable->applyTargetIdMap(compositions);
    }
}

// Covers several changes that depend on the version: layouts scaled and given spaces, unlisted
// pixel matrices removed, an Off scene for each space, and closed outlines. The closing runs for
// every version below 431.
void upgradeLayoutsAndSpaces(quint16 version, quint32 dbId, const bitvector &controllerLayouts)
{
    if (version >= 431)
        return;
    if (version < 300) {
        auto layouts = Archive::objects<Layout>(dbId);
        while (layouts.next()) {
            const Archive::ObjectId id = layouts->objectId();
            // Layouts of controllers of kind 4 or 5 keep their scale and get no space.
            if (id < controllerLayouts.size() && controllerLayouts.testBit(id))
                continue;
            auto layout = Archive::editObject<Layout>(id, dbId);
            if (!layout)
                continue;
            const QSize size = layout->canvas.size;
            // The canvas grows by ten while the space keeps the old measure: a canvas of 50 by 30
            // becomes 500 by 300, and its space gets an outline of 50 by 30. The size must
            // therefore be read before this line.
            layout->canvas.size = size * 10.0;
            layout->canvas.gridSpacing *= 10;
            auto *space = new Space;
            space->id = UserObjectId(layout->id.number(), QString());
            // A polygon made from a rectangle ends with its first point again, so this outline is
            // already closed.
            space->outline = QPolygonF(QRectF(QPointF(0, 0), QSizeF(size)));
            Archive::ObjectPtr<Archive::ObjectBase> handle(static_cast<Archive::ObjectBase *>(space), 0, 0);
            // Asks for the layout's own id. addObject can write to this variable, so the layout is
            // linked through the value it holds afterwards.
            Archive::ObjectId spaceId = id;
            Archive::addObject(Space::ARRAY_ID, spaceId, handle, dbId);
            layout->spaceId = spaceId;
        }
    } else if (version <= 308) {
        constexpr quint32 pixelMatrixGroup = 2;
        bitvector listed(256);
        // Without the group the set stays empty, and then no matrix counts as listed.
        if (const auto group = Archive::getObject<Group>(pixelMatrixGroup, dbId)) {
            for (quint64 member : group->members) {
                const FixOrGroupKey key(member);
                if (key.kind() == 4 && key.id() < listed.size())
                    listed.setBit(key.id(), false);
            }
        }
        auto matrices = Archive::objects<PixelMatrix>(dbId);
        while (matrices.next()) {
            const Archive::ObjectId id = matrices->objectId();
            if (id < listed.size() && listed.testBit(id))
                continue;
            Archive::removeObject(PixelMatrix::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(matrices.current()),
                                  dbId);
            // A matrix saved without its sampler has nothing more to remove.
            const auto sampler = Archive::getObject(FixtureSampler::ARRAY_ID, id, dbId);
            if (sampler.isValid())
                Archive::removeObject(FixtureSampler::ARRAY_ID, sampler, dbId);
        }
        // Has to follow the removals, because it looks for spaces that point to a matrix no longer
        // there.
        clearMissingSpacePixelMatrices(dbId);
    }
    if (version < 357) {
        // The latest view, so that layouts converted above get their scene too.
        std::vector<Archive::ObjectId> spaces;
        // The ids are gathered before any scene is added, which keeps the walk apart from the new
        // objects.
        auto all = Archive::ObjectIterator<Space>(Archive::latestObjects(Space::ARRAY_ID, dbId));
        while (all.next())
            spaces.push_back(all->objectId());
        for (Archive::ObjectId spaceId : spaces) {
            auto scene = Archive::addNewObject<Scene>(dbId);
            scene->type = Scene::Off;
            scene->location = SpaceLocation();
            scene->location.spaceId = spaceId;
            scene->visible = false;
            // Each scene gets a static scene of its own as content, so editing one Off scene
            // cannot change another.
            scene->contentId = Archive::addNewObject<StaticScene>(dbId)->objectId();
        }
    }
    auto spaces = Archive::editObjects<Space>(dbId);
    while (spaces.next()) {
        const QVector<QPointF> &outline = spaces->outline;
        // An outline is closed when its last point repeats the first. The points (0,0), (4,0) and
        // (4,3) get a second (0,0) at the end, while an empty outline has no first point and is
        // skipped.
        if (outline.isEmpty() || outline.first() == outline.last())
            continue;
        auto editable = Archive::ObjectPtr<Space>(spaces.array().editObject(spaces->objectId()));
        if (editable)
            editable->outline.append(outline.first());
    }
}

// Not every repair here depends on the version: the primary controller and the script level are
// checked on each upgrade. A project without properties is left as it is.
void upgradeProjectProperties(quint16 version, quint32 dbId)
{
    const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId);
    if (!properties)
        return;
    const Archive::ObjectId id = properties->objectId();
    // A primary controller that does not exist is replaced by the first one of the walk, or by no
    // id when the project has no controllers.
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
            // Scales the project's own canvas by ten. The limit is 304 here, not the 300 that
            // applies to the layouts.
            editable->canvas.size = editable->canvas.size * 10.0;
            editable->canvas.gridSpacing *= 10;
        }
    }
    // Level 0 means that none was stored, and 1 is the lowest level a project has after this step.
    if (properties->scriptApiLevel == 0) {
        if (auto editable = Archive::editObject<ProjectProperties>(id, dbId))
            editable->scriptApiLevel = 1;
    }
}

// Creates a remote device for each station whose model class is below 100.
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
        // Counts only the stations that get a device, so the variants run 1, 2, 3 without gaps
        // even when stations in between are skipped.
        key.variant = number++;
        auto *device = new RemoteDevice(key);
        device->setRemoteWord(0);
        // Only devices of these three types keep a link back to their station.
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
        // isGenericKey also fills in the converted key, so it must have answered true before the
        // key is used. Groups without a manufacturer are skipped before that call.
        if (group->modelKey.manufacturerId() == FixtureModelKey::NO_MANUFACTURER ||
            !FixtureModelKey::isGenericKey(group->modelKey, converted))
            continue;
        if (auto editable = Archive::editObject<Group>(group->objectId(), dbId))
            editable->modelKey = converted;
    }
}

// Removes the old group 3 and builds one "All ..." group for each DALI model from the keys that
// upgradeFixtureWalk collected.
void upgradeGroups(quint16 version, quint32 dbId, const DaliFixtureKeyMap &daliKeys)
{
    // The key under which group 3 is listed as a member of group 0. It must leave group 0 when
    // group 3 goes, or the member would point to nothing.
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
                // A model that cannot be found gives an empty header, so the group is still made
                // and its members are not lost.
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
                // The new group is listed in group 1 by its id, which is known only after it has
                // been added.
                if (allFixtures)
                    allFixtures->insertMember(FixOrGroupKey(Group::GroupMember, quint16(groupId)).value, -1);
            }
        }
    }
    // Asks the latest view, since group 3 may have been removed just above. If a group stands at 3
    // by now, its member key is kept.
    if (version <= 306 && !Archive::getLatestObject<Group>(3, dbId)) {
        if (auto all = Archive::editObject<Group>(0, dbId))
            all->removeMember(groupThreeMember);
    }
}

// Below version 401 scenes lose the default tags of emergency and rotary dial sets. After that
// every timeline that a timeline scene uses gets new option flags, whatever the version passed in.
void upgradeSceneTags(quint16 version, quint32 dbId)
{
    if (version < 401) {
        std::vector<quint32> defaults;
        auto sets = Archive::objects<TagSet>(dbId);
        while (sets.next()) {
            if (sets->getType() == TagSet::Emergency || sets->getType() == TagSet::RotaryDial)
                defaults.push_back(quint32(sets->getDefaultTag()));
        }
        // The tags of all sets are gathered first, so that the scenes are walked once rather than
        // once per set.
        if (!defaults.empty())
            clearTagsFromScenes(defaults, dbId);
    }
    auto scenes = Archive::objects<Scene>(dbId);
    while (scenes.next()) {
        if (scenes->type != Scene::TimelineScene)
            continue;
        // Clears bit 0x2, sets bit 0x20 and leaves the others alone: 0x03 becomes 0x21.
        if (auto timeline = Archive::editObject<Timeline>(scenes->contentId, dbId))
            timeline->options().optionFlags = (timeline->options().optionFlags & ~0x2u) | 0x20u;
    }
}

// Recomputes the stored end date of events that end at an astronomical time, because that time can
// fall on another day than the start.
void upgradeScheduleEndDates(quint16, quint32 dbId)
{
    AstronomicalEventCalculator calculator;
    // The location must be set before the walk, since the times of the sun depend on it. Without
    // project properties the calculator keeps its default.
    if (const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId))
        calculator.setLocation(properties->location);
    auto events = Archive::editObjects<Lumek::SchedulingEvent>(dbId);
    while (events.next()) {
        const Scheduling::Extent &extent = events->extent;
        if (extent.getEndType() != Scheduling::EventEndType::Astronomical || !extent.getEndDate().isValid())
            continue;
        const QDateTime end = Scheduling::resolveAstroTime(extent.getEndAstroTime(), extent.startDate,
                                                           extent.getStartTime(), 0, calculator);
        // An end that cannot be worked out leaves the stored date as it was.
        if (!end.isValid())
            continue;
        auto editable = Archive::ObjectPtr<Lumek::SchedulingEvent>(events.array().editObject(events->objectId()));
        if (editable)
            editable->extent.setEndDate(end.date());
    }
}

// Goes through the tag sets once and treats each by its type. Types without a case of their own
// stay unchanged.
void upgradeTagSets(quint16 version, quint32 dbId)
{
    // Checked before any set is touched. The exception ends the whole open, because
    // finishProjectOpen catches it and the transaction is never committed.
    if (Archive::arrayObjectCount(TagSet::ARRAY_ID, dbId) > Archive::arrayCapacity(TagSet::ARRAY_ID, dbId))
        throw Archive::archive_exception(16, Archive::INVALID_OBJECT, TagSet::ARRAY_ID, dbId);
    std::vector<Archive::ObjectId> hardwareInputs;
    ScheduleBuilder builder(dbId);
    auto sets = Archive::editObjects<TagSet>(dbId);
    while (sets.next()) {
        const Archive::ObjectPtr<TagSet> &set = sets.current();
        const Archive::ObjectId id = set->objectId();
        switch (set->getType()) {
        case TagSet::Occupancy:
        case TagSet::Emergency:
            // These two types may not have their schedule edited. A set that already forbids it is
            // not taken for editing.
            if (version < 358 && set->allowScheduleEdits) {
                if (auto editable = Archive::ObjectPtr<TagSet>(sets.array().editObject(id)))
                    editable->allowScheduleEdits = false;
            }
            break;
        case TagSet::OpeningTimes: {
            if (version >= 383)
                break;
            auto editable = Archive::editObject<OpeningTimesTagSet>(id, dbId);
            if (!editable)
                break;
            // A set without its second tag has nothing to replace; it still opens.
            const qint32 oldOpenId = set->getTagAt(1);
            // A negative answer means the set has no such tag. The tag leaves the set's list
            // before the object goes, so the set never lists a tag that has been removed.
            if (oldOpenId >= 0) {
                editable->removeTag(oldOpenId);
                const auto oldOpen = Archive::getObject(Tag::ARRAY_ID, quint32(oldOpenId), dbId);
                if (oldOpen.isValid())
                    Archive::removeObject(Tag::ARRAY_ID, oldOpen, dbId);
            }
            const auto open = Archive::addNewObject<ComplexScheduleTag>(dbId);
            open->id = UserObjectId(2, QObject::tr("Open"));
            // The new tag takes over the scheduled events of all open periods, so the opening
            // times keep their schedule.
            for (const OpenPeriod &period : editable->openPeriods)
                open->scheduledEventIds.push_back(period.scheduledEventId);
            editable->insertTag(qint32(open->objectId()), -1);
            break;
        }
        case TagSet::DayNight:
        case TagSet::TwentyFourHourRhythm:
        case TagSet::TypeOfDay:
        case TagSet::Season:
            // Works for every version, because the builder makes the schedule of these sets anew
            // from the set itself.
            builder.rebuild(*set);
            break;
        case TagSet::HardwareInput:
            hardwareInputs.push_back(id);
            break;
        default:
            break;
        }
    }
    // Removed after the walk, so that the cursor never meets its own removals.
    for (Archive::ObjectId id : hardwareInputs)
        removeTagSetWithTags(id, dbId);
}

namespace {

// The actions whose reader parked an old ObjectId, in ascending action id.
std::vector<std::pair<Archive::ObjectId, quint32>> parkedActionIds(quint32 dbId, std::initializer_list<qint32> kinds)
{
    std::vector<std::pair<Archive::ObjectId, quint32>> parked;
    auto actions = Archive::objects<TriggerAction>(dbId);
    while (actions.next()) {
        const TriggerActionSpec &spec = actions->action;
        // An action without a parked id is already in the new form and must not be converted
        // again.
        if (spec.legacyObjectId != Archive::INVALID_OBJECT &&
            std::find(kinds.begin(), kinds.end(), spec.type()) != kinds.end())
            parked.emplace_back(actions->objectId(), spec.legacyObjectId);
    }
    return parked;
}

} // namespace

// Old actions of type 34 named a page by object id; now they hold the page's user number. An
// action whose page is missing keeps the parked id and is otherwise untouched.
void upgradePageActions(quint16, quint32 dbId)
{
    for (const auto &[actionId, pageId] : parkedActionIds(dbId, {34})) {
        const Archive::ObjectPtr<InterfacePage> page(Archive::getObject(InterfacePage::ARRAY_ID, pageId, dbId));
        if (!page)
            continue;
        if (auto action = Archive::editObject<TriggerAction>(actionId, dbId)) {
            action->action.setLegacyAreaField(0, 4, page->id.number());
            // Marks the action as converted, so that parkedActionIds does not list it again.
            action->action.legacyObjectId = Archive::INVALID_OBJECT;
        }
    }
}

// Does for types 44, 45 and 48 what upgradePageActions does for pages. The composition's user
// number alone is not enough here, so the action's scope is also set to the composition's
// controller.
void upgradeCompositionActions(quint16, quint32 dbId)
{
    for (const auto &[actionId, compositionId] : parkedActionIds(dbId, {44, 45, 48})) {
        const auto composition = Archive::getObject<Composition>(compositionId, dbId);
        if (!composition)
            continue;
        if (auto action = Archive::editObject<TriggerAction>(actionId, dbId)) {
            action->action.setLegacyAreaField(0, 2, composition->userId.number());
            action->action.setScope(qint32(composition->controllerId));
            action->action.legacyObjectId = Archive::INVALID_OBJECT;
        }
    }
}

// Repairs triggers below version 201 and raises the flag for custom DALI commands. The flag is
// only raised, never lowered, because scanTriggerActions adds to it later.
void upgradeTriggers(quint16 version, quint32 dbId, bool &customDaliCommands)
{
    if (version >= 201)
        return;
    auto triggers = Archive::objects<Trigger>(dbId);
    while (triggers.next()) {
        const Archive::ObjectPtr<Trigger> &trigger = triggers.current();
        const Archive::ObjectId owner = trigger->objectId();
        Archive::ObjectPtr<Trigger> slot;
        // Takes the trigger for editing on its first call and hands back the same one later. The
        // several repairs below therefore share one edit, and a sound trigger stays out of the
        // transaction.
        const auto editable = lazyTrigger(slot, dbId, owner);
        // A trigger of a touch device belongs to the controller that device
        // reports to.
        const qint32 scope = trigger->event.scope;
        // A negative scope names no controller.
        if (scope >= 0) {
            const auto controller = Archive::getObject<Controller>(quint32(scope), dbId);
            if (controller && controller->kind() == 6) {
                if (auto t = editable())
                    t->event.scope = qint32(controller->touchObjectId());
            }
        }
        if (version < 156 && trigger->event.type() == 16 &&
            (trigger->event.params[1] == 3 || trigger->event.params[1] == 4))
            customDaliCommands = true;
        if (version >= 154)
            continue;
        // Old triggers could lose track of their conditions and actions: ids
        // that name nothing go, and what a trigger lists belongs to it.
        for (quint32 id : trigger->conditionIds) {
            const auto condition = Archive::getObject<TriggerCondition>(id, dbId);
            if (!condition) {
                int index = -1;
                // The loop runs over the ids of the loaded trigger while the removal changes the
                // one taken for editing. The index is an output that is not needed here.
                if (auto t = editable())
                    t->removeConditionId(id, index);
            } else if (condition->owner != owner) {
                if (auto c = Archive::editObject<TriggerCondition>(id, dbId))
                    c->owner = owner;
            }
        }
        // The same repair as for the conditions, on the separate list of actions.
        for (quint32 id : trigger->actionIds) {
            const auto action = Archive::getObject<TriggerAction>(id, dbId);
            if (!action) {
                int index = -1;
                if (auto t = editable())
                    t->removeActionId(id, index);
            } else if (action->owner != owner) {
                if (auto a = Archive::editObject<TriggerAction>(id, dbId))
                    a->owner = owner;
            }
        }
    }
}

// Looks through all trigger actions for signs of additional composition targets and custom DALI
// commands, and corrects one old fade code on the way. From version 265 on none of its tests can
// hold, so the walk changes nothing.
void scanTriggerActions(quint16 version, quint32 dbId, bool &compositionTarget, bool &customDaliCommands)
{
    // Content targets 2 to 7 are the additional targets of a composition.
    const auto additionalTarget = [](quint32 target) { return target >= 2 && target <= 7; };
    auto actions = Archive::objects<TriggerAction>(dbId);
    while (actions.next()) {
        const TriggerActionSpec &spec = actions->action;
        switch (spec.type()) {
        case 13:
        case 14:
        case 15:
            // Two fields must agree: the first says 4 and the target lies between 2 and 7. With 4
            // and 3 the flag is raised, with 4 and 1 it is not.
            if (version < 200 && spec.legacyAreaField(0, 1) == 4 && additionalTarget(spec.legacyAreaField(4, 1)))
                compositionTarget = true;
            break;
        case 16:
        case 17:
            // Types 16 and 17 hold the field that must be 4 at another place, while the target is
            // read from the same one.
            if (version < 200 && spec.legacyAreaField(18, 1) == 4 && additionalTarget(spec.legacyAreaField(4, 1)))
                compositionTarget = true;
            break;
        case 44:
        case 45:
            // These types need no check of another field; the target alone decides.
            if (version < 200 && additionalTarget(spec.legacyAreaField(4, 1)))
                compositionTarget = true;
            break;
        case 26: {
            const quint32 kind = spec.legacyAreaField(2, 1);
            if (version < 156 && (kind == 3 || kind == 4))
                customDaliCommands = true;
            // Address kind 10 takes fade code 0 where older files kept 255.
            if (version < 265 && kind == 10 && spec.legacyAreaField(3, 1) == 255) {
                if (auto action = Archive::editObject<TriggerAction>(actions->objectId(), dbId))
                    action->action.setLegacyAreaField(3, 1, 0);
            }
            break;
        }
        default:
            break;
        }
    }
}

void upgradeInterfaceFonts(quint16 version, quint32 dbId)
{
    auto configurations = Archive::objects<InterfaceConfiguration>(dbId);
    while (configurations.next()) {
        const Archive::ObjectPtr<InterfaceConfiguration> &configuration = configurations.current();
        const Archive::ObjectId id = configuration->objectId();
        if (version < 121) {
            const qint32 fontId = configuration->fontForSlot(0);
            const auto font = Archive::ObjectPtr<InterfaceFont>(
                Archive::getObject(InterfaceFont::ARRAY_ID, quint32(fontId), dbId));
            // The font is removed only when slot 0 names one and it is called "Default", so a font
            // the project chose itself stays.
            if (fontId >= 0 && font && font->name == QLatin1String("Default")) {
                Archive::removeObject(InterfaceFont::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(font), dbId);
                // The slot number is read from the font through the handle that is still held
                // after the removal.
                if (auto editable = Archive::editObject<InterfaceConfiguration>(id, dbId))
                    editable->setFontForSlot(quint8(font->slot), -1);
            }
        }
        for (const auto &slot : configuration->header.fonts) {
            if (slot.second != -1)
                continue;
            if (auto editable = Archive::editObject<InterfaceConfiguration>(id, dbId))
                editable->setFontForSlot(slot.first, -1);
        }
    }
}

void upgradePageSwitchers(quint16 version, quint32 dbId)
{
    // Only files of these versions can list page switchers that belong to another configuration,
    // so later lists are taken as they are.
    const bool dropForeign = version < 54 || (version >= 60 && version <= 62);
    auto configurations = Archive::objects<InterfaceConfiguration>(dbId);
    while (configurations.next()) {
        const Archive::ObjectPtr<InterfaceConfiguration> &configuration = configurations.current();
        const Archive::ObjectId id = configuration->objectId();
        // Starts again for each configuration. Dropped switchers leave the loop before the
        // numbering, so those kept are numbered 1, 2, 3 without gaps.
        quint32 number = 1;
        for (quint32 switcherId : configuration->pageSwitcherIds) {
            if (dropForeign) {
                const auto switcher = Archive::ObjectPtr<InterfacePageSwitcher>(
                    Archive::getObject(InterfacePageSwitcher::ARRAY_ID, switcherId, dbId));
                // A switcher goes from the list when it does not exist or names another
                // configuration. Only the entry is removed, since the switcher itself may belong
                // elsewhere.
                if (!switcher || switcher->configurationId != id) {
                    if (auto editable = Archive::editObject<InterfaceConfiguration>(id, dbId))
                        editable->removePageSwitcher(switcherId);
                    continue;
                }
            }
            if (version < 14) {
                const auto editable = Archive::ObjectPtr<InterfacePageSwitcher>(
                    Archive::editObject(InterfacePageSwitcher::ARRAY_ID, switcherId, dbId));
                if (editable)
                    editable->id.setNumber(number++);
            }
        }
    }
}

// Has two independent jobs with their own versions: colours stored as QColor become names, and
// images larger than a small screen are scaled down. It returns early when neither applies.
void upgradeInterfaceThemes(quint16 version, quint32 dbId)
{
    const bool colourNames = version < 112 || (version >= 120 && version <= 124);
    const bool shrinkImages = version < 267;
    if (!colourNames && !shrinkImages)
        return;
    const QRect smallScreen(0, 0, 480, 272);
    auto themes = Archive::EditIterator<InterfaceTheme>(Archive::editObjects(InterfaceTheme::ARRAY_ID, dbId));
    while (themes.next()) {
        const Archive::ObjectPtr<InterfaceTheme> &theme = themes.current();
        Archive::ObjectPtr<InterfaceTheme> editable;
        // The loops read the loaded theme and write to the one this returns, so the maps being
        // walked do not change.
        const auto edit = [&]() -> InterfaceTheme * {
            if (!editable)
                editable = Archive::ObjectPtr<InterfaceTheme>(themes.array().editObject(theme->objectId()));
            return editable.get();
        };
        if (colourNames) {
            for (const auto &style : theme->objectProperties) {
                for (const auto &property : style.second) {
                    // edit() stands last in the condition, so a theme without any QColor value is
                    // not taken for editing.
                    if (property.second.userType() != QMetaType::QColor || !edit())
                        continue;
                    // A pure red becomes the text "#ff0000".
                    editable->objectProperties[style.first][property.first] =
                        property.second.value<QColor>().name();
                }
            }
        }
        if (shrinkImages) {
            for (size_t table = 0; table < theme->imageTables.size(); ++table) {
                for (const auto &entry : theme->imageTables[table]) {
                    QImage image;
                    // Images that are absent, cannot be read or already fit within 480 by 272 stay
                    // as they are. A picture of exactly that size counts as fitting.
                    if (!entry.second.image || !image.loadFromData(entry.second.image->data) ||
                        smallScreen.contains(image.rect()) || !edit())
                        continue;
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    // The shape is kept, so only one side may reach the limit: 960 by 272 becomes
                    // 480 by 136. If the result cannot be written as PNG, the old image stays.
                    if (!image.scaled(smallScreen.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .save(&buffer, "PNG"))
                        continue;
                    // The copy shares its images with the loaded theme: a new
                    // record, never the shared one.
                    SharedImageData shrunk;
                    shrunk.image = std::make_shared<ImageData>(*entry.second.image);
                    shrunk.image->setData(png);
                    editable->imageTables[table][entry.first] = shrunk;
                }
            }
        }
    }
}

// Below version 67 it spreads the old common interface state over the separate view states. After
// that it drops tabs and transforms whose objects are missing and corrects values for certain
// versions.
void upgradeViewStates(quint16 version, quint32 dbId, const bitvector &controllerLayouts)
{
    constexpr Archive::ArrayId layoutArray = 23;
    constexpr Archive::ArrayId daliArray = 12;
    constexpr Archive::ArrayId pixelMatrixArray = 8;
    constexpr Archive::ArrayId timelineArray = 14;
    constexpr Archive::ArrayId configurationArray = 22;
    constexpr Archive::ArrayId scriptArray = 29;
    auto layouts = upgradeEditViewState<LayoutManagerState>(LayoutManagerState::OBJECT_ID, dbId);
    auto dali = upgradeEditViewState<DaliViewState>(DaliViewState::OBJECT_ID, dbId);
    upgradeEditViewState<PatchViewState>(PatchViewState::OBJECT_ID, dbId);
    auto matrices = upgradeEditViewState<PixelMatrixViewState>(PixelMatrixViewState::OBJECT_ID, dbId);
    auto timelines = upgradeEditViewState<TimelineViewState>(TimelineViewState::OBJECT_ID, dbId);
    auto interfaces = upgradeEditViewState<InterfaceManagerState>(InterfaceManagerState::OBJECT_ID, dbId);
    auto triggers = upgradeEditViewState<TriggerViewState>(TriggerViewState::OBJECT_ID, dbId);
    // The set-up before the upgrade creates every view state a file lacks.
    if (!layouts || !dali || !matrices || !timelines || !interfaces || !triggers)
        return;

    if (version < 67) {
        const auto old = Archive::ObjectPtr<UserInterfaceState>(
            Archive::getObject(0, UserInterfaceState::OBJECT_ID, dbId));
        if (old) {
            if (auto colours = upgradeEditViewState<ColourDataState>(ColourDataState::OBJECT_ID, dbId)) {
                colours->listA = old->colourListA;
                colours->listB = old->colourListB;
            }
            layouts->tabs = old->layoutTabs;
            layouts->currentTab = old->layoutCurrent;
            layouts->planTransforms = old->layoutTransforms;
            matrices->tabs = old->pixelMatrixTabs;
            matrices->currentTab = old->pixelMatrixCurrent;
            matrices->planTransforms = old->pixelMatrixTransforms;
            timelines->tabs = old->timelineTabs;
            timelines->currentTab = old->timelineCurrent;
            timelines->timelineTransforms = old->timelineTransforms;
            dali->tabs = old->daliTabs;
            dali->currentTab = old->daliCurrent;
            interfaces->tabs = old->interfaceTabs;
            interfaces->currentTab = old->interfaceCurrent;
            triggers->tabs = old->triggerTabs;
            triggers->currentTab = old->triggerCurrent;
            if (auto reports = upgradeEditViewState<ReportWidgetState>(ReportWidgetState::OBJECT_ID, dbId))
                reports->reportMaps = old->reportMaps;
            if (auto exports = upgradeEditViewState<ExportWizardState>(ExportWizardState::OBJECT_ID, dbId))
                exports->stringSets = old->exportSets;
            // Removed only after all its values have been copied. Without the removal the old
            // state would stay in the file beside the new ones.
            Archive::removeObject(0, Archive::ObjectPtr<Archive::ObjectBase>(old), dbId);
        }
    }

    // Runs after the move above, so that tabs from the old state are checked too.
    pruneTabBarState(dbId, *layouts, layoutArray);
    upgradeEraseMissing(layouts->planTransforms, layoutArray, dbId);
    if (version < 300) {
        for (auto &entry : layouts->planTransforms) {
            // Must pass over the same layouts as upgradeLayoutsAndSpaces. A plan position of (12,
            // 5) becomes (120, 50) only where the canvas grew by ten as well; otherwise the view
            // would point to the wrong place.
            if (entry.first < controllerLayouts.size() && controllerLayouts.testBit(entry.first))
                continue;
            entry.second.position *= 10.0;
            entry.second.flag = true;
        }
    }
    pruneTabBarState(dbId, *dali, daliArray);
    pruneTabBarState(dbId, *matrices, pixelMatrixArray);
    // Transforms are kept by object id apart from the tabs, so pruning the tabs does not remove
    // them.
    upgradeEraseMissing(matrices->planTransforms, pixelMatrixArray, dbId);
    pruneTabBarState(dbId, *timelines, timelineArray);
    upgradeEraseMissing(timelines->timelineTransforms, timelineArray, dbId);
    if (version < 200)
        timelines->shortList.removeAll(5);
    pruneTabBarState(dbId, *interfaces, configurationArray);
    if (version <= 267)
        interfaces->newPages.clear();
    pruneTabBarState(dbId, *triggers, scriptArray);
}

} // namespace ProjectUpgrade
