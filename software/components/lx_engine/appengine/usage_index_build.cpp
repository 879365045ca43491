/*
 * Rebuilds the reverse-reference index of a project by walking its object arrays once and writing
 * what each object uses, owns or numbers into the usage records. registerUsageTypes drives it: the
 * records are created first, then one step per subject walks its arrays and fills them, directly
 * or through the tracker's add and rule functions. The steps share those records, above all the
 * number pools and the feature counts, so a later step may add to what an earlier one wrote. Some
 * steps also depend on entries made before them, which fixes their sequence.
 */
#include "lx_engine/appengine/usage_index_build.h"

#include "lx_engine/appengine/usage_rules.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "tarnix_core/archive/archive_exception.h"

#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/custom_preset.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"
#include "lx_objects/group.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/interface/interface_page.h"
#include "lx_objects/interface/interface_page_switcher.h"
#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/pixture_group.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/universe.h"
#include "lx_objects/util/scheduling_event.h"

#include <algorithm>

namespace UsageTracker {

namespace {

using Archive::INVALID_OBJECT;

// Every object of class T in the array's committed view, in ObjectId order.
template <class T, class Visit> void usageBuildWalk(ArrayId array, uint32_t dbId, Visit visit)
{
    Archive::ObjectIterator<T> it(Archive::objects(array, dbId));
    while (it.next())
        visit(*it.current());
}

// Counts by visiting, so the cost is a full walk. Callers turn the result into one feature use per
// object.
template <class T> size_t usageBuildCount(ArrayId array, uint32_t dbId)
{
    size_t count = 0;
    usageBuildWalk<T>(array, dbId, [&](const T &) { ++count; });
    return count;
}

template <class R> Archive::ObjectPtr<R> usageBuildRecord(uint32_t dbId)
{
    Archive::ObjectPtr<R> record = editUsageRecord<R>(R::Kind, dbId);
    // Every record is created before the first step runs, so a null here means the edit itself
    // failed. Throwing stops the build before a caller dereferences it.
    if (!record)
        throw Archive::archive_exception(12, R::Kind, UsageArray, dbId);
    return record;
}

// A number already taken (a duplicate, or 0) and numbers beyond the pool are
// not counted, so the pool's count keeps matching its bits.
void usageBuildTake(FreeUserNumbers &pool, quint32 number, bool moveCursor = true)
{
    // The range test comes first so that isFree is never asked about a number outside the pool.
    // With a capacity of 257, number 256 can be taken and 257 is ignored.
    if (number < pool.capacity() && pool.isFree(number))
        pool.take(number, moveCursor);
}

void usageBuildUse(qint32 feature, uint32_t dbId) { addGuiFeatureUse(feature, dbId); }
void usageBuildOffer(qint32 feature, uint32_t dbId) { addOfferedFeature(feature, dbId); }

template <class R> void usageBuildEnsure(uint32_t dbId) { ensureUsageRecord<R>(UsageArray, R::Kind, dbId); }

// Creates each record class of usage_records.h up front, because usageBuildRecord throws for a
// record it cannot edit. A record class added there needs a line here before any step can fetch
// it.
void usageBuildRecords(uint32_t dbId)
{
    usageBuildEnsure<AdjustmentUsage>(dbId);
    usageBuildEnsure<CompositionUsage>(dbId);
    usageBuildEnsure<ControllerUsage>(dbId);
    usageBuildEnsure<DaliInterfaceUsage>(dbId);
    usageBuildEnsure<FixtureUsage>(dbId);
    usageBuildEnsure<FixtureInstanceUsage>(dbId);
    usageBuildEnsure<PixtureUsage>(dbId);
    usageBuildEnsure<FixtureModelUsage>(dbId);
    usageBuildEnsure<FunctionUsage>(dbId);
    usageBuildEnsure<GroupUsage>(dbId);
    usageBuildEnsure<GuiFeatureUsage>(dbId);
    usageBuildEnsure<InterfaceControlUsage>(dbId);
    usageBuildEnsure<KinetPowerSupplyUsage>(dbId);
    usageBuildEnsure<IoMInstanceUsage>(dbId);
    usageBuildEnsure<IoModuleUsage>(dbId);
    usageBuildEnsure<LayoutUsage>(dbId);
    usageBuildEnsure<MediaClipUsage>(dbId);
    usageBuildEnsure<PixtureGroupUsage>(dbId);
    usageBuildEnsure<RemoteDeviceUsage>(dbId);
    usageBuildEnsure<SceneUsage>(dbId);
    usageBuildEnsure<SpaceUsage>(dbId);
    usageBuildEnsure<StaticSceneUsage>(dbId);
    usageBuildEnsure<StationUsage>(dbId);
    usageBuildEnsure<TagUsage>(dbId);
    usageBuildEnsure<TimelineUsage>(dbId);
    usageBuildEnsure<TriggerUsage>(dbId);
    usageBuildEnsure<TriggerScriptUsage>(dbId);
    usageBuildEnsure<UniverseUsage>(dbId);
}

void usageBuildBackgrounds(const QList<quint32> &elements, ArrayId array, ObjectId owner, uint32_t dbId)
{
    if (elements.isEmpty())
        return;
    auto layouts = usageBuildRecord<LayoutUsage>(dbId);
    // emplace keeps the first owner of an element. The project canvas is entered before the
    // layouts, so an element listed by both stays with the project.
    for (quint32 element : elements)
        layouts->ownerOfBackgroundElement.emplace(element, ObjectAddress{0, array, owner});
}

void usageBuildProject(uint32_t dbId)
{
    const Archive::ObjectPtr<ProjectProperties> project(Archive::getObject(0, ProjectProperties::OBJECT_ID, dbId));
    // Without project properties there are neither project features nor a project canvas to index,
    // and the build simply goes on.
    if (!project)
        return;
    if (project->timelineAudioEnabled)
        usageBuildUse(32, dbId);
    if (!project->cloudSiteId.isEmpty())
        usageBuildUse(37, dbId);
    usageBuildBackgrounds(project->canvas.backgroundElements, 0, 0, dbId);
}

void usageBuildFunctions(uint32_t dbId)
{
    auto usage = usageBuildRecord<FunctionUsage>(dbId);
    bitvector &free = usage->freeFunctionIds;
    // Starts with every id free, then takes away the reserved ids and those in use. With functions
    // 32 and 35 in a set of 64, the ids 33, 34 and 36 to 63 stay free.
    free.set();
    // Ids below FirstFreeId are never handed out, whether or not a function exists there. The
    // second bound covers a set shorter than 32 bits.
    for (quint32 id = 0; id < FunctionUsage::FirstFreeId && id < free.size(); ++id)
        free.clearBit(id);
    usageBuildWalk<Function>(1, dbId, [&](const Function &function) {
        // A function id past the end of the set has no bit to clear and is left out.
        if (function.objectId() < free.size())
            free.clearBit(function.objectId());
    });
}

void usageBuildControllers(uint32_t dbId)
{
    auto usage = usageBuildRecord<ControllerUsage>(dbId);
    usage->userNumbers.reset();
    usageBuildWalk<Controller>(19, dbId, [&](const Controller &controller) {
        const ObjectId id = controller.objectId();
        usageBuildTake(usage->userNumbers, controller.userObjectId().number());
        // Records the controller as the host of a link, as array 19 plus its id. Assignment
        // replaces an earlier entry, so when two controllers name the same link the one with the
        // higher id remains.
        const auto hostLink = [&](quint32 link) {
            if (link != INVALID_OBJECT) {
                auto dali = usageBuildRecord<DaliInterfaceUsage>(dbId);
                dali->hostOfLink[link] = {19, id};
            }
        };
        const auto offer = [&](std::initializer_list<qint32> features) {
            for (qint32 feature : features)
                usageBuildOffer(feature, dbId);
        };
        // The kind decides which features a controller offers, which it counts as used and which
        // lookup maps it enters. Offers and uses are separate counts, and a feature may appear in
        // both.
        switch (controller.kind()) {
        case 1: {
            offer({33, 39, 9, 10, 11, 21});
            if (controller.secondWord() == 0x200)
                offer({47});
            const ObjectId host = controller.auxObjectId();
            if (host != INVALID_OBJECT) {
                // Controllers have a fixed number of slots; a wild host id grows nothing.
                usage->hostControllers.setBit(host, false);
                auto &byHost = usage->controllerByHost.get<ControllerUsage::ByHost>();
                auto &byController = usage->controllerByHost.get<ControllerUsage::ByController>();
                // The index is unique by controller but not by host, so the second test is what
                // keeps one controller per host. If controllers 3 and 7 both name host 12, only
                // {3, 12} is entered, yet both count a use of feature 22 below.
                if (!byController.count(id) && !byHost.count(host))
                    usage->controllerByHost.insert({id, host});
                usageBuildUse(22, dbId);
            }
            if (controller.auxModeA() != 0)
                usageBuildUse(21, dbId);
            // Counted apart from the first mode: a controller with both modes set adds two uses of
            // feature 21, and code that takes its uses back must remove two.
            if (controller.auxModeB() != 0)
                usageBuildUse(21, dbId);
            break;
        }
        case 2:
            offer({33, 39, 10, 29});
            break;
        case 3:
            offer({33, 39});
            usageBuildUse(8, dbId);
            offer({48});
            hostLink(controller.linkedUniverseId());
            if (controller.k3Flag())
                offer({9, 10, 21});
            if (controller.auxModeA() != 0)
                usageBuildUse(21, dbId);
            break;
        case 4:
        case 5:
            // Kinds 4 and 5 own a layout. This entry has to exist before usageBuildLayouts sorts
            // controller layouts from space layouts.
            usage->controllerByLayout[controller.layoutId()] = id;
            if (controller.kind() == 4) {
                usageBuildUse(25, dbId);
            } else {
                usageBuildUse(26, dbId);
                offer({35});
            }
            offer({10, 29});
            break;
        case 7:
            hostLink(controller.linkedUniverseId());
            break;
        // These kinds count feature 8 but, unlike kinds 3 and 7, host no link.
        case 6:
        case 8:
        case 9:
            usageBuildUse(8, dbId);
            break;
        default:
            break;
        }
        // Reached by every kind, including those the switch does not know, since no case returns.
        offer({0, 1, 2, 3});
    });
}

void usageBuildLayouts(uint32_t dbId)
{
    usageBuildWalk<Layout>(23, dbId, [&](const Layout &layout) {
        const ObjectId id = layout.objectId();
        // A layout that belongs to no controller is taken as the layout of a space. If several
        // such layouts name one space, the last in id order stays in the map, while each still
        // counts feature 33 and offers feature 6.
        if (!isLayoutOfController(id, dbId)) {
            usageBuildRecord<SpaceUsage>(dbId)->layoutOfRootSpace[layout.spaceId] = id;
            usageBuildUse(33, dbId);
            usageBuildOffer(6, dbId);
        }
        // Done for both sorts of layout, because a controller's layout can have background
        // elements too.
        usageBuildBackgrounds(layout.canvas.backgroundElements, 23, id, dbId);
    });
}

void usageBuildFixtures(uint32_t dbId)
{
    // Models are entered before the fixtures that refer to them.
    usageBuildWalk<FixtureModel>(34, dbId, [&](const FixtureModel &model) { addFixtureModel(model, dbId); });
    auto usage = usageBuildRecord<FixtureUsage>(dbId);
    usage->userNumbers.reset();
    usageBuildWalk<Fixture>(2, dbId, [&](const Fixture &fixture) {
        const ObjectId id = fixture.objectId();
        const quint32 number = fixture.userObjectId().number();
        usageBuildTake(usage->userNumbers, number);
        // The index refuses an id or number it already has. Two fixtures numbered 12 leave only
        // the first in the index, and number 0, which the pool ignores, can be entered once.
        usage->userNumberIndex.insert(id, number);
        const ObjectId model = fixture.fixtureModelId();
        // A fixture without a model keeps its number but adds no reference. The return leaves only
        // this visit, and the walk goes on.
        if (model == INVALID_OBJECT)
            return;
        // The reference is entered even if the model object cannot be found; only the feature
        // count below needs the object itself.
        addReference(34, model, 2, id, dbId);
        const Archive::ObjectPtr<FixtureModel> found(Archive::getObject(34, model, dbId));
        if (found && found->spec.modelClass == FixtureModel::Dali)
            usageBuildUse(5, dbId);
    });
    auto instances = usageBuildRecord<FixtureInstanceUsage>(dbId);
    auto spaces = usageBuildRecord<SpaceUsage>(dbId);
    // Each instance goes into two records: the instances of its fixture, and the space index.
    usageBuildWalk<FixtureInstance>(4, dbId, [&](const FixtureInstance &instance) {
        addInstanceEntry(*instances, instance);
        addSpaceEntry(*spaces, instance, dbId);
    });
}

void usageBuildPixtures(uint32_t dbId)
{
    usageBuildWalk<PixtureContainer>(38, dbId, [&](const PixtureContainer &container) {
        const ObjectId c = container.objectId();
        auto pixtures = usageBuildRecord<PixtureUsage>(dbId);
        // Made at PixturePoolSize, since poolOf applies a size only on creation. The reference
        // stays valid while pools for other containers are added, as map nodes do not move.
        FreeUserNumbers &pool = poolOf(pixtures->userNumbersByOwner, c, PixturePoolSize);
        // Gives the container a group number pool even when it has no pixture group.
        poolOf(usageBuildRecord<PixtureGroupUsage>(dbId)->userNumbersByOwner, c);
        const int end = container.endIndex();
        // Visits used slots only; a negative index or one at the end stops the loop, so an empty
        // container adds no references.
        for (int i = container.firstUsed(); i >= 0 && i < end; i = container.nextUsed(i)) {
            const Pixture &pixture = container.pixtureAt(i);
            // Pixtures have their own value for "no model", translated here to the one used for
            // object ids.
            const ObjectId model = pixture.modelId == Pixture::NO_MODEL ? INVALID_OBJECT : pixture.modelId;
            // A pixture is not an archive object, so its referrer id is built from slot and
            // container: slot 5 in container 2 gives 5 * 256 + 2 = 1282.
            addReference(34, model, PixtureArray, ReferenceMap::pixtureReferrerId(quint32(i), c), dbId);
            // Only the low 24 bits are the number, so 0x0100000A takes 10. The pool's cursor is
            // left where it is.
            usageBuildTake(pool, pixture.number & 0xFFFFFF, false);
        }
    });
}

void usageBuildGroups(uint32_t dbId)
{
    auto usage = usageBuildRecord<GroupUsage>(dbId);
    usage->userNumbers.reset();
    usageBuildWalk<Group>(5, dbId, [&](const Group &group) {
        const ObjectId id = group.objectId();
        // A group made for a fixture model is found by its key alone. It takes no user number and
        // its members are not indexed.
        if (group.modelKey.manufacturerId() != FixtureModelKey::NO_MANUFACTURER) {
            addGroupKey(group.modelKey.word(), id, dbId);
            return;
        }
        if (group.id.number() != 0)
            usageBuildTake(usage->userNumbers, group.id.number());
        // Groups 0 to 2 have their number taken above, but their members add no references.
        if (id <= 2)
            return;
        // Byte 0 of a member key is its kind; a group member's id is bytes 1
        // and 2, high byte first.
        for (quint64 member : group.members) {
            // With byte 1 = 0x01 and byte 2 = 0x2C the id is 0x012C, group 300. Members of other
            // kinds are passed over.
            if (quint8(member) == Group::GroupMember)
                addReference(5, ObjectId(((member >> 8) & 0xFF) << 8 | ((member >> 16) & 0xFF)), 5, id, dbId);
        }
    });
}

void usageBuildSupplies(uint32_t dbId)
{
    auto usage = usageBuildRecord<KinetPowerSupplyUsage>(dbId);
    usage->userNumbers.reset();
    usageBuildWalk<KinetPowerSupply>(21, dbId, [&](const KinetPowerSupply &supply) {
        if (supply.userId.number() != 0)
            usageBuildTake(usage->userNumbers, supply.userId.number());
        // Address 0 counts as unset and is not indexed. emplace keeps the supply with the lowest
        // id when an address occurs twice.
        if (supply.address != 0)
            usage->supplyByIdentity.emplace(supply.address, supply.objectId());
    });
}

void usageBuildCounted(uint32_t dbId)
{
    // Feature 5 is also counted for DALI interfaces and for fixtures with a DALI model, so its
    // count is a sum over three arrays.
    for (size_t i = usageBuildCount<DaliScene>(13, dbId); i > 0; --i)
        usageBuildUse(5, dbId);
    for (size_t i = usageBuildCount<PixelMatrix>(8, dbId); i > 0; --i)
        usageBuildUse(39, dbId);
}

void usageBuildCompositions(uint32_t dbId)
{
    // This map is not cleared, unlike the two below: usageBuildPixtures has already put a pool in
    // it for each container, and clearing would lose those of containers without groups.
    auto groups = usageBuildRecord<PixtureGroupUsage>(dbId);
    usageBuildWalk<PixtureGroup>(44, dbId, [&](const PixtureGroup &group) {
        usageBuildTake(poolOf(groups->userNumbersByOwner, group.ownerNumber), group.id.number());
    });
    auto usage = usageBuildRecord<CompositionUsage>(dbId);
    usage->userNumbersByOwner.clear();
    usageBuildWalk<Composition>(36, dbId, [&](const Composition &composition) {
        const ObjectId owner = composition.controllerId;
        if (composition.userId.number() != 0)
            usageBuildTake(poolOf(usage->userNumbersByOwner, owner), composition.userId.number());
        // Entered for every composition, also one numbered 0, which takes nothing from a pool.
        usage->compositionsByOwner[owner].insert(composition.objectId());
        // A composition counts once for each kind of target it has, so one with targets of kinds 1
        // and 4 adds to both.
        for (quint8 kind = 0; kind <= 7; ++kind) {
            if (composition.hasContentTarget(kind))
                countCompositionTarget(kind, true, dbId);
        }
    });
    auto adjustments = usageBuildRecord<AdjustmentUsage>(dbId);
    adjustments->userNumbersByOwner.clear();
    usageBuildWalk<Adjustment>(43, dbId, [&](const Adjustment &adjustment) {
        if (adjustment.userId.number() != 0)
            usageBuildTake(poolOf(adjustments->userNumbersByOwner, adjustment.linkedId), adjustment.userId.number());
    });
}

void usageBuildMediaAndScenes(uint32_t dbId)
{
    // The next clip number follows the highest in use and gaps are not filled: clips 3 and 9 give
    // 10. Without clips it is 1, the record's own default.
    quint32 highest = 0;
    usageBuildWalk<MediaClip>(7, dbId, [&](const MediaClip &clip) { highest = std::max(highest, clip.id.number()); });
    usageBuildRecord<MediaClipUsage>(dbId)->nextNumber = qint32(highest + 1);

    auto statics = usageBuildRecord<StaticSceneUsage>(dbId);
    statics->userNumbers.reset();
    usageBuildWalk<StaticScene>(6, dbId, [&](const StaticScene &scene) {
        if (scene.id.number() != 0)
            usageBuildTake(statics->userNumbers, scene.id.number());
        usageBuildUse(6, dbId);
    });
}

void usageBuildSpacesAndTimelines(uint32_t dbId)
{
    // Only the numbers are reset, because the layout and fixture steps have already written to
    // this record.
    usageBuildRecord<SpaceUsage>(dbId)->userNumbers.reset();
    usageBuildWalk<Space>(45, dbId, [&](const Space &space) {
        usageBuildTake(usageBuildRecord<SpaceUsage>(dbId)->userNumbers, space.id.number());
        addSpace(space, dbId);
    });
    auto timelines = usageBuildRecord<TimelineUsage>(dbId);
    timelines->userNumbers.reset();
    usageBuildWalk<Timeline>(14, dbId, [&](const Timeline &timeline) {
        usageBuildTake(timelines->userNumbers, timeline.userId().number());
        const bitvector elements = timeline.elementIds();
        // Each set bit is an element id of the timeline. An empty set yields npos at once and
        // records nothing.
        for (auto e = elements.find_first(); e != bitvector::npos; e = elements.find_next(e))
            recordTimelineElement(*timelines, timeline, quint32(e), dbId);
    });
}

void usageBuildIoModules(uint32_t dbId)
{
    auto instances = usageBuildRecord<IoMInstanceUsage>(dbId);
    usageBuildWalk<IoModule>(40, dbId, [&](const IoModule &module) {
        usageBuildUse(27, dbId);
        // Every module gets its pool here, before the instances are walked, so the lookup below
        // can tell a known module from a missing one.
        poolOf(instances->userNumbersByOwner, module.objectId(), IoMInstancePoolSize);
    });
    usageBuildWalk<IoMInstance>(41, dbId, [&](const IoMInstance &instance) {
        addReference(40, instance.ioModuleId, 41, instance.objectId(), dbId);
        // Uses find instead of poolOf so that an instance naming a missing module creates no pool.
        // Its reference is still recorded.
        const auto pool = instances->userNumbersByOwner.find(instance.ioModuleId);
        if (pool != instances->userNumbersByOwner.end())
            usageBuildTake(pool->second, instance.userId.number(), false);
    });
}

void usageBuildTriggers(uint32_t dbId)
{
    auto triggers = usageBuildRecord<TriggerUsage>(dbId);
    triggers->userNumbers.reset();
    usageBuildWalk<Trigger>(16, dbId, [&](const Trigger &trigger) {
        usageBuildTake(triggers->userNumbers, trigger.id.number());
        applyTriggerRule(trigger, dbId);
    });
    usageBuildWalk<TriggerCondition>(17, dbId,
                                     [&](const TriggerCondition &condition) { applyConditionRule(condition, dbId); });
    usageBuildWalk<TriggerAction>(18, dbId, [&](const TriggerAction &action) { applyActionRule(action, dbId); });

    // Asked after all three walks, so that uses counted by the trigger, condition and action rules
    // are included.
    if (!isGuiFeatureUsed(18, dbId))
        return;
    const Archive::ObjectPtr<GuiFeatures> features(Archive::getLatestObject(0, GuiFeatures::OBJECT_ID, dbId));
    // Only a setting of 0 is raised to 2; any other value is kept. Reading first avoids editing
    // the object when nothing changes.
    if (!features || features->getFeature(18) != 0)
        return;
    const Archive::ObjectPtr<GuiFeatures> edited(Archive::editObject(0, GuiFeatures::OBJECT_ID, dbId));
    if (edited)
        edited->setFeature(18, 2);
}

void usageBuildDevices(uint32_t dbId)
{
    usageBuildWalk<ProjectReplication>(42, dbId, [&](const ProjectReplication &replication) {
        // The object with id 0 is not counted as a use.
        if (replication.objectId() != 0)
            usageBuildUse(30, dbId);
    });
    usageBuildWalk<Universe>(30, dbId, [&](const Universe &universe) { addUniverse(universe, dbId); });
    usageBuildWalk<RemoteDevice>(20, dbId, [&](const RemoteDevice &device) { addRemoteDevice(device, dbId); });
    for (size_t i = usageBuildCount<CustomPreset>(10, dbId); i > 0; --i)
        usageBuildUse(20, dbId);
    for (size_t i = usageBuildCount<TriggerScript>(29, dbId); i > 0; --i)
        usageBuildUse(19, dbId);
    for (size_t i = usageBuildCount<InterfaceConfiguration>(22, dbId); i > 0; --i)
        usageBuildUse(8, dbId);
    auto controls = usageBuildRecord<InterfaceControlUsage>(dbId);
    // Pages and switchers draw on separate pools within a configuration, so page 1 and switcher 1
    // can both exist.
    usageBuildWalk<InterfacePage>(24, dbId, [&](const InterfacePage &page) {
        usageBuildTake(poolOf(controls->pageNumbersByConfiguration, page.configurationId), page.id.number());
    });
    usageBuildWalk<InterfacePageSwitcher>(25, dbId, [&](const InterfacePageSwitcher &switcher) {
        usageBuildTake(poolOf(controls->switcherNumbersByConfiguration, switcher.configurationId),
                       switcher.id.number());
    });
}

void usageBuildTags(uint32_t dbId)
{
    {
        // These maps have to be emptied before the tag sets, scenes, events and stations are
        // added; later, it would wipe what those steps entered.
        auto tags = usageBuildRecord<TagUsage>(dbId);
        tags->userNumbers.reset();
        tags->tagNumbersBySet.clear();
        tags->setOfTag.clear();
        tags->scenesWithTag.clear();
        tags->stationsWithSkinTag.clear();
        tags->eventsForTagLookup.clear();
        // -1 stands for no tag, which the array's initial 0 could not, being a possible id.
        tags->tagOfWeekday.fill(-1);
    }
    // Tags are reached through the sets that list them, so a tag in no set is not entered.
    usageBuildWalk<TagSet>(46, dbId, [&](const TagSet &set) {
        addTagSet(set, dbId);
        for (quint32 tagId : set.tagIds) {
            // A damaged project may list a tag that no longer exists.
            const Archive::ObjectPtr<Tag> tag(Archive::getObject(47, tagId, dbId));
            if (tag)
                addTag(*tag, set.objectId(), dbId);
        }
    });
}

void usageBuildScenesAndStations(uint32_t dbId)
{
    {
        auto scenes = usageBuildRecord<SceneUsage>(dbId);
        scenes->userNumbers.reset();
    }
    usageBuildWalk<Scene>(48, dbId, [&](const Scene &scene) {
        const quint32 number = scene.id.number();
        // A scene numbered 0 is left out of both pool and index but is still added below.
        if (number != 0) {
            auto scenes = usageBuildRecord<SceneUsage>(dbId);
            usageBuildTake(scenes->userNumbers, number);
            scenes->userNumberIndex.insert(scene.objectId(), number);
        }
        addScene(scene, dbId);
        // Only for these two types is the content id passed on as a timeline.
        if (scene.type == Scene::Dynamic || scene.type == Scene::TimelineScene)
            addSceneTimeline(scene.contentId, scene.objectId(), dbId);
    });
    usageBuildWalk<Lumek::SchedulingEvent>(52, dbId, [&](const Lumek::SchedulingEvent &event) {
        // An event is indexed by what it targets, a tag or a scene; other targets are ignored. A
        // tag target becomes a set with a single bit, and an id of 200 or more leaves that set
        // empty.
        if (event.targetArray == Lumek::SchedulingEvent::TAG_ARRAY) {
            bitvector tags(200);
            if (event.targetId < tags.size())
                tags.setBit(event.targetId, false);
            addEventToTags(tags, event.objectId(), dbId);
        } else if (event.targetArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
            addSceneEventUse(event.objectId(), event.targetId, dbId);
        }
    });
    {
        auto stations = usageBuildRecord<StationUsage>(dbId);
        stations->userNumbers.reset();
    }
    usageBuildWalk<Station>(50, dbId, [&](const Station &station) {
        {
            auto stations = usageBuildRecord<StationUsage>(dbId);
            usageBuildTake(stations->userNumbers, station.identity.number());
            // Number 0 is not filtered here as it is for scenes, so the first station with it
            // enters the index.
            stations->userNumberIndex.insert(station.objectId(), station.identity.number());
        }
        addStation(station, dbId);
    });
}

} // namespace

void registerUsageTypes(uint32_t dbId)
{
    usageBuildRecords(dbId);
    usageBuildProject(dbId);
    usageBuildFunctions(dbId);
    // One use per DALI interface.
    for (size_t i = usageBuildCount<DaliInterface>(12, dbId); i > 0; --i)
        usageBuildUse(5, dbId);
    usageBuildControllers(dbId);
    usageBuildLayouts(dbId);
    usageBuildFixtures(dbId);
    usageBuildPixtures(dbId);
    usageBuildGroups(dbId);
    usageBuildSupplies(dbId);
    usageBuildCounted(dbId);
    usageBuildCompositions(dbId);
    usageBuildMediaAndScenes(dbId);
    usageBuildSpacesAndTimelines(dbId);
    usageBuildIoModules(dbId);
    usageBuildTriggers(dbId);
    usageBuildDevices(dbId);
    usageBuildTags(dbId);
    usageBuildScenesAndStations(dbId);
}

} // namespace UsageTracker
