/*
 * Brings a database read at an older archive version up to the current model and wraps the work of
 * opening in one edit transaction. finishProjectOpen runs the set-up and the opened step it is
 * given, then commits or abandons; projectOpened calls upgradeProject for any version but 0. The
 * steps there are gated by the version read and pass results on in local sets and flags:
 * controller layouts, DALI fixtures and keys, and two flags that end in upgradeGuiFeatures. Their
 * order matters, because later steps read what earlier ones changed or collected.
 */
#include "orbisk/project/project_upgrade.h"

#include "orbisk/project/upgrade_cleanup.h"
#include "orbisk/project/vastel_editor_project.h"

#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/legacy_tables.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/resource_keys.h"
#include "lx_objects/universe.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace ProjectUpgrade {

namespace {

constexpr quint32 UpgradeLayoutSlots = 30;
constexpr quint32 UpgradeDaliFixtureSlots = 2000;
constexpr quint32 UpgradeControllerSlots = 40;
constexpr Archive::ArrayId UpgradeViewStateArray = 35;
constexpr Archive::ObjectId UpgradeIoModuleStateId = 10;
constexpr Archive::ObjectId UpgradeRemovedGroupId = 4;

// Marks the layouts that controllers of kind 4 or 5 use. Below version 300 upgradeLayoutsAndSpaces
// and upgradeViewStates pass over the marked ones when they multiply the other layouts by ten.
bitvector upgradeControllerLayouts(quint32 dbId)
{
    bitvector layouts(UpgradeLayoutSlots);
    auto controllers = Archive::objects<Controller>(dbId);
    while (controllers.next()) {
        const Archive::ObjectPtr<Controller> &controller = controllers.current();
        if (controller->kind() != 4 && controller->kind() != 5)
            continue;
        const quint32 layout = controller->layoutId();
        // Layout ids from 30 up have no bit in the set and are not marked.
        if (layout < UpgradeLayoutSlots)
            layouts.setBit(layout, false);
    }
    return layouts;
}

// Collects what later steps need about DALI fixtures: their ids for upgradeStaticScenes and, below
// version 300, their keys by model and user number for upgradeGroups. It has to run before
// upgradeDaliTypes, which takes away the DALI flags that isDali reads here.
void upgradeFixtureWalk(quint32 dbId, quint16 version, bitvector &daliFixtures, DaliFixtureKeyMap &daliKeys)
{
    auto fixtures = Archive::ObjectIterator<Fixture>(Archive::latestObjects(Archive::ArrayOf<Fixture>::value, dbId));
    while (fixtures.next()) {
        const Archive::ObjectPtr<Fixture> &fixture = fixtures.current();
        quint8 type = fixture->daliColourKind();
        // Streams before 380 mark a DALI fixture by a flag and leave its type
        // byte to the later type step; without this their scenes' DALI levels
        // and their per-type groups would be lost.
        if (type == 255 && LegacyFixtureTables::isDali(fixture->objectId())) {
            if (const auto model = Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), dbId))
                type = model->daliColourKind();
        }
        if (type == 255)
            continue;
        const quint32 id = fixture->objectId();
        if (id < UpgradeDaliFixtureSlots)
            daliFixtures.setBit(id, false);
        if (version < 300) {
            // The type goes into the key even when it came from the model, so the key agrees with
            // the type that upgradeDaliTypes stores in the fixture afterwards.
            const FixOrGroupKey key(7, quint16(id), type);
            daliKeys[fixture->fixtureModelId()][fixture->userObjectId().number()] = key.value;
        }
    }
}

bool upgradeAnyLayeredComposition(quint32 dbId)
{
    auto compositions = Archive::objects<Composition>(dbId);
    while (compositions.next()) {
        for (quint8 layer = 2; layer <= 7; ++layer) {
            if (compositions.current()->hasContentTarget(layer))
                return true;
        }
    }
    return false;
}

// Turns the two collected flags and the version into feature states. A feature the stored object
// does not hold is left out, and the object is taken for editing only when the first state is
// really set.
void upgradeGuiFeatures(quint32 dbId, quint16 version, bool compositionTarget, bool customDaliCommands)
{
    Archive::ObjectPtr<GuiFeatures> slot;
    const auto features = lazyGuiFeatures(slot, dbId);
    const auto current = Archive::ObjectPtr<GuiFeatures>(Archive::getLatestObject(GuiFeaturesArray, GuiFeaturesId, dbId));
    auto holds = [&](int id) { return current && current->features().count(id) != 0; };
    auto set = [&](int id, int state) {
        if (!holds(id))
            return;
        if (auto editable = features())
            editable->setFeature(id, state);
    };
    if (customDaliCommands)
        set(34, GuiFeatures::Enabled);
    if (compositionTarget)
        set(35, GuiFeatures::Enabled);
    // Only a disabled feature 32 moves to Auto, so an enabled one keeps its state. A project of
    // version 180 that holds 32 (disabled), 37 and 43 ends with Auto, Auto and Enabled.
    if (version < 190 && holds(32) && current->getFeature(32) == GuiFeatures::Disabled)
        set(32, GuiFeatures::Auto);
    if (version < 259)
        set(37, GuiFeatures::Auto);
    if (version < 374)
        set(43, GuiFeatures::Enabled);
}

// Gives controllers of kind 2 or 5 the DVI universe they lack. The universes are surveyed first,
// so that a controller that already has one does not get a second.
void upgradeDviUniverses(quint32 dbId, quint16 version)
{
    bitvector withDvi(UpgradeControllerSlots);
    auto universes = Archive::objects<Universe>(dbId);
    while (universes.next()) {
        const Archive::ObjectPtr<Universe> &universe = universes.current();
        if (universe->key().kind == UniverseKey::Dvi && universe->controllerId() < UpgradeControllerSlots)
            withDvi.setBit(universe->controllerId(), false);
    }
    auto controllers = Archive::objects<Controller>(dbId);
    while (controllers.next()) {
        const Archive::ObjectPtr<Controller> &controller = controllers.current();
        const quint32 id = controller->objectId();
        const bool hasDvi = withDvi.testBit(id);
        if (controller->kind() == 2 && controller->pixelMatrixId() != 0xFFFFFFFF && version < 153 && !hasDvi)
            addDviUniverse(dbId, id, 0);
        if (controller->kind() == 5 && controller->layoutInUse() && !hasDvi)
            addDviUniverse(dbId, id, 1);
    }
}

} // namespace

// Runs the steps in an order they depend on; a new step must go after those whose results it
// reads. The sets and flags below start empty and are filled on the way.
void upgradeProject(const QString &workingFolder, quint32 dbId, quint16 version, TimelineChangeMap *changes,
                    const KinetPowerSupplyLibrary *library)
{
    if (version == 0)
        return;
    bitvector controllerLayouts(UpgradeLayoutSlots);
    bitvector daliFixtures(UpgradeDaliFixtureSlots);
    DaliFixtureKeyMap daliKeys;
    bool compositionTarget = false;
    bool customDaliCommands = false;

    upgradeResourceKeys(workingFolder, dbId, version);
    // From version 300 on the set stays empty, which does no harm: its two readers test it only
    // below 300.
    if (version < 300)
        controllerLayouts = upgradeControllerLayouts(dbId);
    upgradeKinetPowerSupplies(library, version, dbId);
    upgradeLayoutsAndSpaces(version, dbId, controllerLayouts);
    if (version < 368)
        upgradeScheduleEndDates(version, dbId);
    upgradeTagSets(version, dbId);
    if (version < 505)
        upgradeSceneTags(version, dbId);
    if (version < 358)
        upgradeStationDevices(version, dbId);
    if (version < 27) {
        // A project without the group has nothing to remove; it still opens.
        const auto group = Archive::getObject(Group::ARRAY_ID, UpgradeRemovedGroupId, dbId);
        if (group.isValid())
            Archive::removeObject(Group::ARRAY_ID, group, dbId);
    }
    if (version < 141) {
        const auto state = Archive::getObject(UpgradeViewStateArray, UpgradeIoModuleStateId, dbId);
        // The class is checked because only an IoMManagerState may be removed from this slot;
        // another state with the same id stays.
        if (dynamic_cast<const IoMManagerState *>(state.get()))
            Archive::removeObject(UpgradeViewStateArray, state, dbId);
    }
    if (version < 501)
        upgradeFixtureWalk(dbId, version, daliFixtures, daliKeys);
    if (version <= 434)
        upgradeFixtureModels(version, dbId);
    // Comes after the model step, because each flagged fixture takes its type from the latest view
    // of its model, and before upgradeTargetKeys, which builds fresh keys from the fixtures'
    // types.
    if (version < 380)
        upgradeDaliTypes(version, dbId);
    if (version < 273)
        upgradeGroupModelKeys(version, dbId);
    if (version < 274)
        upgradePixelMatrixCells(version, dbId);
    if (version < 393)
        upgradeDaliUniverses(version, dbId);
    upgradeUniversePatches(version, dbId);
    rebuildPixelMatrices(dbId);
    upgradeProjectProperties(version, dbId);
    if (version < 36)
        upgradeFixtureTypes(version, dbId);
    if (version < 307)
        upgradeGroups(version, dbId, daliKeys);
    if (version < 502)
        upgradeStaticScenes(version, dbId, daliFixtures);
    if (version < 72)
        upgradePixtureContainers(version, dbId);
    upgradeViewStates(version, dbId, controllerLayouts);
    upgradePageSwitchers(version, dbId);
    // The readers park old page ids up to 63 and composition ids up to 84;
    // the steps place only what was parked.
    if (version < 64)
        upgradePageActions(version, dbId);
    if (version < 85)
        upgradeCompositionActions(version, dbId);
    upgradeInterfaceThemes(version, dbId);
    if (version < 128)
        upgradeInterfaceFonts(version, dbId);
    upgradeTargetKeys(version, dbId, changes, compositionTarget);
    if (version < 82)
        upgradeVideoCompositions(version, dbId);
    if (version < 172)
        upgradeAdjustments(version, dbId);
    if (version < 503)
        upgradeFrameArrays(version, dbId);
    // Compositions are searched only when no timeline has raised the flag, since one sign of an
    // additional target is enough.
    if (version < 200 && !compositionTarget)
        compositionTarget = upgradeAnyLayeredComposition(dbId);
    if (version < 201)
        upgradeTriggers(version, dbId, customDaliCommands);
    // Has to precede upgradeGuiFeatures, because trigger actions can still raise both flags that
    // it turns into feature states.
    scanTriggerActions(version, dbId, compositionTarget, customDaliCommands);
    upgradeGuiFeatures(dbId, version, compositionTarget, customDaliCommands);
    if (version < 272)
        upgradeDviUniverses(dbId, version);
    // What no step took belongs to this load only.
    LegacyTables::clearAll();
}

int projectOpened(VastelEditorProject &project, quint16 version, const KinetPowerSupplyLibrary *library)
{
    if (version != 0)
        upgradeProject(project.folderPath(), quint32(project.dbId()), version, nullptr, library);
    project.setInitialisationData(std::make_unique<VastelEditorProject::InitialisationData>());
    return 0;
}

// An empty set-up is skipped and an empty opened step counts as success. A result other than 0
// goes back to the caller unchanged, so that it can tell it from the 1 of an archive error.
int finishProjectOpen(quint32 dbId, const std::function<void()> &setUp, const std::function<int()> &opened,
                      const std::function<void(const QString &)> &messageHandler)
{
    try {
        Archive::EditTransaction edit(dbId);
        if (setUp)
            setUp();
        const int result = opened ? opened() : 0;
        if (result != 0) {
            edit.abandon();
            // upgradeProject clears the parked data only at its very end, so both failing paths
            // clear it here. Otherwise the next project opened could pick up this one's leftovers.
            LegacyTables::clearAll();
            return result;
        }
        edit.commit();
    } catch (const Archive::archive_exception &error) {
        // The transaction lives inside the try block, so it has already been destroyed without a
        // commit when this line runs.
        LegacyTables::clearAll();
        if (messageHandler)
            messageHandler(QString::fromLatin1(error.what()));
        return 1;
    }
    return 0;
}

} // namespace ProjectUpgrade
