/*
 * Carries a change in the selection of one kind of project object over to the kinds that belong
 * with it, such as a fixture's elements and instances or a station's remote device. A typical
 * select call opens a Lock, lets the filter take Add out of the flags, clears the kinds that may
 * not stay selected beside the new one, notes a context and then changes the arrays. At the end of
 * a batch the noted fixtures join the selection order, the active space follows the selection, and
 * the noted context goes to the context manager.
 */
#include "orbisk/appengine/lumek_selection_manager.h"

#include "orbisk/appengine/engine_log.h"

#include "lx_gui/operations/space_operations.h"

#include "lx_objects/space_hierarchy.h"

#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <initializer_list>

using Archive::ArrayId;
using Archive::ObjectId;

namespace {

constexpr ArrayId selFixtures = 2;
constexpr ArrayId selElements = 3;
constexpr ArrayId selInstances = 4;
constexpr ArrayId selMediaClips = 7;
constexpr ArrayId selControllers = 19;
constexpr ArrayId selRemoteDevices = 20;
constexpr ArrayId selUniverses = 30;
constexpr ArrayId selSpaces = 45;
constexpr ArrayId selScenes = 48;
constexpr ArrayId selStations = 50;
constexpr ObjectId selNone = Archive::INVALID_OBJECT;

// Sizes of the sets built in this code. selMark drops an id at or above the size: with 2000
// fixture bits, id 1999 is kept and id 2000 is ignored.
constexpr uint32_t selFixtureBits = 2000;
constexpr uint32_t selElementBits = 2000;
constexpr uint32_t selInstanceBits = 4000;
constexpr uint32_t selRemoteDeviceBits = 1024;
constexpr uint32_t selStationBits = 100;

// Visits ids in ascending order and looks for the next one only after f returns, starting from the
// current position. So f may reset the bit it was called for, which selectFixtureElements relies
// on.
template <class F> void selForEach(const bitvector &bits, F &&f)
{
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        f(ObjectId(bit));
}

// The base ignores a set without bits at all, also for a clear: callers may
// hand in a default-made set.
bitvector selSized(const bitvector &bits, uint32_t capacity)
{
    return bits.size() == 0 ? bitvector(capacity) : bits;
}

// Takes the result of a failed lookup as it is: selNone and ids out of range leave the set
// unchanged, so callers need no check of their own.
void selMark(bitvector &bits, ObjectId id)
{
    if (id != selNone && id < bits.size())
        bits.set(id);
}

bitvector selOne(ObjectId id, uint32_t capacity)
{
    bitvector bits(capacity);
    selMark(bits, id);
    return bits;
}

// A fixture that is not found gives an empty set, the same as one without elements.
bitvector selElementsOf(ObjectId fixture)
{
    bitvector elements(selElementBits);
    if (const auto found = Archive::getObject<Fixture>(fixture, 0))
        for (const quint32 element : found->elementIds())
            selMark(elements, element);
    return elements;
}

bitvector selInstancesOf(ObjectId fixture)
{
    bitvector instances(selInstanceBits);
    if (fixture != selNone)
        UsageTracker::collectFixtureInstances(fixture, instances);
    return instances;
}

bitvector selInstancesOfAll(const bitvector &fixtures)
{
    bitvector instances(selInstanceBits);
    UsageTracker::collectFixtureInstancesOfAll(fixtures, instances);
    return instances;
}

ObjectId selFixtureOfElement(ObjectId element)
{
    const auto found = Archive::getObject<FixtureElement>(element, 0);
    return found ? ObjectId(found->fixtureId()) : selNone;
}

ObjectId selFixtureOfInstance(ObjectId instance)
{
    const auto found = Archive::getObject<FixtureInstance>(instance, 0);
    return found ? ObjectId(found->fixture) : selNone;
}

// Subset test of sets that may differ in size.
bool selContainsAll(const bitvector &outer, const bitvector &inner)
{
    // An empty inner set passes, so a fixture without elements counts as fully selected. A bit
    // beyond the end of outer counts as missing: outer {1, 2} against inner {2, 5} fails at 5,
    // even if outer has only three bits.
    for (auto bit = inner.find_first(); bit != bitvector::npos; bit = inner.find_next(bit))
        if (bit >= outer.size() || !outer.test(bit))
            return false;
    return true;
}

} // namespace

SelectionFilter::~SelectionFilter() = default;

LumekSelectionManager::LumekSelectionManager(LumekStateMachine *stateMachine, LumekContextManager *contextManager)
    : SelectionManager(std::vector<std::pair<ArrayId, uint32_t>>(std::begin(SelectableArrays), std::end(SelectableArrays))),
      m_stateMachine(stateMachine), m_contextManager(contextManager)
{
}

LumekSelectionManager::~LumekSelectionManager() = default;

// --- Frame of the select operations.

SelectionManager::SelectionFlags LumekSelectionManager::filtered(ArrayId arrayId, ObjectId objectId, SelectionFlags flags)
{
    // A refusal removes Add alone. ClearFirst and Remove stay in force, so a refused replacement
    // can still empty the old selection. Callers must go on with the returned flags, not with the
    // ones they were given.
    if ((flags & Add) && m_filter && !m_filter->allowsObject(arrayId, objectId))
        flags &= ~SelectionFlags(Add);
    return flags;
}

SelectionManager::SelectionFlags LumekSelectionManager::filtered(ArrayId arrayId, const bitvector &ids, SelectionFlags flags)
{
    // The filter gives one answer for the whole set: if it refuses, none of the ids is added, not
    // even those it would allow singly.
    if ((flags & Add) && m_filter && !m_filter->allowsObjects(arrayId, ids))
        flags &= ~SelectionFlags(Add);
    return flags;
}

// Does nothing without Add, so deselecting never disturbs other kinds. The lists are not
// symmetric: stations and remote devices clear the controllers, but fixtures, media clips, scenes
// and spaces leave them selected. No list names the universes, and selecting a universe clears
// nothing.
void LumekSelectionManager::clearOtherKinds(Kind kind, SelectionFlags flags)
{
    if (!(flags & Add))
        return;
    static const std::initializer_list<ArrayId> fixtureKinds = {selMediaClips, selScenes, selSpaces, selRemoteDevices,
                                                                selStations};
    static const std::initializer_list<ArrayId> mediaKinds = {selFixtures, selElements,      selInstances, selScenes,
                                                              selSpaces,   selRemoteDevices, selStations};
    static const std::initializer_list<ArrayId> sceneKinds = {selFixtures, selElements,      selInstances, selMediaClips,
                                                              selSpaces,   selRemoteDevices, selStations};
    static const std::initializer_list<ArrayId> spaceKinds = {selFixtures, selElements,      selInstances, selMediaClips,
                                                              selScenes,   selRemoteDevices, selStations};
    static const std::initializer_list<ArrayId> remoteKinds = {selControllers, selFixtures, selElements, selInstances,
                                                               selMediaClips,  selScenes,   selSpaces};
    static const std::initializer_list<ArrayId> controllerKinds = {selRemoteDevices, selStations};
    static const std::initializer_list<ArrayId> noKinds = {};
    const std::initializer_list<ArrayId> *cleared = &noKinds;
    switch (kind) {
    case Kind::Fixtures: cleared = &fixtureKinds; break;
    case Kind::MediaClips: cleared = &mediaKinds; break;
    case Kind::Scenes: cleared = &sceneKinds; break;
    case Kind::Spaces: cleared = &spaceKinds; break;
    case Kind::RemoteDevices:
    case Kind::Stations: cleared = &remoteKinds; break;
    case Kind::Controllers: cleared = &controllerKinds; break;
    case Kind::Universes: break;
    }
    for (const ArrayId arrayId : *cleared) {
        Lock nested(*this);
        clear(arrayId);
    }
}

// The first context noted in a batch wins; later ones are ignored until onLockReleased takes it.
// Nested helpers can therefore note theirs again without overriding the operation that called
// them.
void LumekSelectionManager::noteContext(LumekContext context)
{
    if (context == NoContext || m_contextPending)
        return;
    m_pendingContext = context;
    m_contextPending = true;
}

// Queues the fixture for the selection order. Duplicates are allowed here, since
// onSelectionAboutToChange skips a fixture that is already listed.
void LumekSelectionManager::notePendingFixture(ObjectId fixture)
{
    if (fixture != selNone)
        m_pendingFixtures.append(fixture);
}

// The instance operations pass false, because their own select on the instances carries ClearFirst
// and replaces that array itself.
void LumekSelectionManager::clearFixtureKinds(bool instances)
{
    clear(selFixtures);
    clear(selElements);
    if (instances)
        clear(selInstances);
}

// --- Controllers and fixtures.

void LumekSelectionManager::selectController(ObjectId controller, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selControllers, controller, flags);
    clearOtherKinds(Kind::Controllers, flags);
    selectOne(selControllers, controller, flags);
}

// The same flags go to fixture, elements and instances, so Remove takes all three away together.
// The filter is asked about the fixture only; the other two follow its answer.
void LumekSelectionManager::selectFixture(ObjectId fixture, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selFixtures, fixture, flags);
    if (flags & Add) {
        clearOtherKinds(Kind::Fixtures, flags);
        noteContext(FixtureContext);
    }
    selectFixtureWithElements(fixture, flags);
    select(selInstances, selInstancesOf(fixture), flags);
}

void LumekSelectionManager::selectFixtures(const bitvector &given, SelectionFlags flags)
{
    // An empty set has work to do only with ClearFirst, where it empties fixtures, elements and
    // instances. Even then it neither clears other kinds nor changes the context, because the
    // block below asks for at least one fixture.
    if (given.none() && !(flags & ClearFirst))
        return;
    const bitvector fixtures = selSized(given, selFixtureBits);
    Lock batch(*this);
    flags = filtered(selFixtures, fixtures, flags);
    if ((flags & Add) && fixtures.any()) {
        clearOtherKinds(Kind::Fixtures, flags);
        noteContext(FixtureContext);
    }
    selectFixturesWithElements(fixtures, flags);
    select(selInstances, selInstancesOfAll(fixtures), flags);
}

void LumekSelectionManager::selectFixturesInSpace(ObjectId space, SelectionFlags flags)
{
    selectFixtures(UsageTracker::fixturesInSpace(space, 0), flags);
}

// Leaves the instances alone, so that selectFixtureInstance can add a fixture without selecting
// all its other instances. It takes no Lock and asks no filter; the caller has done both.
void LumekSelectionManager::selectFixtureWithElements(ObjectId fixture, SelectionFlags flags)
{
    if (flags & Add) {
        notePendingFixture(fixture);
        noteContext(FixtureContext);
    }
    selectOne(selFixtures, fixture, flags);
    select(selElements, selElementsOf(fixture), flags);
}

// Collects the elements of all fixtures before a single select. One select per fixture would, with
// ClearFirst in the flags, let each fixture wipe the elements of the one before. Fixtures are
// noted in ascending id order, whatever order the user had in mind.
void LumekSelectionManager::selectFixturesWithElements(const bitvector &fixtures, SelectionFlags flags)
{
    bitvector elements(selElementBits);
    selForEach(fixtures, [&](ObjectId fixture) {
        if (flags & Add)
            notePendingFixture(fixture);
        elements |= selElementsOf(fixture);
    });
    if (flags & Add)
        noteContext(FixtureContext);
    select(selFixtures, selSized(fixtures, selFixtureBits), flags);
    select(selElements, elements, flags);
}

void LumekSelectionManager::selectFixtureElement(ObjectId element, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selElements, element, flags);
    if (flags & Add) {
        clearOtherKinds(Kind::Fixtures, flags);
        noteContext(FixtureContext);
    }
    // All three kinds are emptied here, because the select below works on the elements only and
    // would leave old fixtures and instances selected.
    if (flags & ClearFirst)
        clearFixtureKinds(true);
    const ObjectId fixture = selFixtureOfElement(element);
    // A fixture is selected through its elements only while all of them are. With elements 5, 6
    // and 7 selected, removing 6 deselects the fixture and its instances, while 5 and 7 stay.
    if ((flags & Remove) && fixture != selNone) {
        selectOne(selFixtures, fixture, Remove);
        select(selInstances, selInstancesOf(fixture), Remove);
    }
    selectOne(selElements, element, flags);
    // Tested after the element went in, so the last missing one completes the fixture. For a
    // fixture with elements 5 and 6, adding 5 selects just the element; adding 6 then selects the
    // fixture and its instances too.
    if ((flags & Add) && fixture != selNone && selContainsAll(selection(selElements), selElementsOf(fixture))) {
        selectOne(selFixtures, fixture, Add);
        notePendingFixture(fixture);
        select(selInstances, selInstancesOf(fixture), Add);
    }
}

void LumekSelectionManager::selectFixtureElements(const bitvector &given, SelectionFlags flags)
{
    const bitvector elements = selSized(given, selElementBits);
    Lock batch(*this);
    flags = filtered(selElements, elements, flags);
    if (flags & Add) {
        clearOtherKinds(Kind::Fixtures, flags);
        noteContext(FixtureContext);
    }
    if (flags & ClearFirst)
        clearFixtureKinds(true);
    // Holds the fixtures the given elements belong to; elements that are not found add none.
    // Skipped when nothing is added or removed, as the set is not used then.
    bitvector fixtures(selFixtureBits);
    if (flags & (Add | Remove))
        selForEach(elements, [&](ObjectId element) { selMark(fixtures, selFixtureOfElement(element)); });
    if (flags & Remove) {
        select(selFixtures, fixtures, Remove);
        select(selInstances, selInstancesOfAll(fixtures), Remove);
    }
    select(selElements, elements, flags);
    if (flags & Add) {
        // Narrows the set to fixtures whose elements are now all selected. If fixture 1 has
        // elements 5 and 6, fixture 2 has 9 and 10, and 5, 6 and 9 are added, only fixture 1
        // remains and gets its instances selected.
        selForEach(fixtures, [&](ObjectId fixture) {
            if (selContainsAll(selection(selElements), selElementsOf(fixture)))
                notePendingFixture(fixture);
            else
                fixtures.reset(fixture);
        });
        select(selFixtures, fixtures, Add);
        select(selInstances, selInstancesOfAll(fixtures), Add);
    }
}

// One selected instance is enough to select its fixture with all elements, without the fixture's
// other instances. In return the fixture is let go only when its last selected instance goes.
void LumekSelectionManager::selectFixtureInstance(ObjectId instance, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selInstances, instance, flags);
    if (flags & Add) {
        clearOtherKinds(Kind::Fixtures, flags);
        noteContext(FixtureContext);
    }
    if (flags & ClearFirst)
        clearFixtureKinds(false);
    selectOne(selInstances, instance, flags);
    const ObjectId fixture = selFixtureOfInstance(instance);
    if (fixture == selNone)
        return;
    // With instances 10 and 11 of fixture 3 selected, removing 10 keeps the fixture because 11
    // still holds it; removing 11 then releases fixture and elements. With ClearFirst they were
    // already emptied above, so nothing is left to remove.
    if (flags & Add)
        selectFixtureWithElements(fixture, flags);
    else if ((flags & Remove) && !(flags & ClearFirst) && !keepReleasedFixtures(selOne(fixture, selFixtureBits)).none())
        selectFixtureWithElements(fixture, flags);
}

void LumekSelectionManager::selectFixtureInstances(const bitvector &given, SelectionFlags flags)
{
    const bitvector instances = selSized(given, selInstanceBits);
    Lock batch(*this);
    flags = filtered(selInstances, instances, flags);
    if ((flags & Add) && instances.any()) {
        clearOtherKinds(Kind::Fixtures, flags);
        noteContext(FixtureContext);
    }
    if (flags & ClearFirst)
        clearFixtureKinds(false);
    // Must come before keepReleasedFixtures, which reads the current selection and would otherwise
    // still find the instances being removed.
    select(selInstances, instances, flags);
    const bitvector fixtures = fixturesOfFixtureInstances(instances);
    if (flags & Add) {
        selectFixturesWithElements(fixtures, flags);
    } else if ((flags & Remove) && !(flags & ClearFirst)) {
        const bitvector released = keepReleasedFixtures(fixtures);
        if (released.any())
            selectFixturesWithElements(released, flags);
    }
}

// Returns the given fixtures that have no selected instance left, so the result names those to
// deselect, not those to keep. A fixture without any instances is returned as well. Resets go to a
// copy, and the walk over the argument is not affected.
bitvector LumekSelectionManager::keepReleasedFixtures(const bitvector &fixtures) const
{
    bitvector released = fixtures;
    const bitvector &selected = selection(selInstances);
    selForEach(fixtures, [&](ObjectId fixture) {
        const bitvector instances = selInstancesOf(fixture);
        for (auto bit = instances.find_first(); bit != bitvector::npos; bit = instances.find_next(bit)) {
            if (bit < selected.size() && selected.test(bit)) {
                released.reset(fixture);
                break;
            }
        }
    });
    return released;
}

// --- Media clips, scenes, spaces.

void LumekSelectionManager::selectMediaClip(ObjectId clip, SelectionFlags flags)
{
    // Media clips are never refused: no painter or editor filters them.
    Lock batch(*this);
    if (flags & Add) {
        clearOtherKinds(Kind::MediaClips, flags);
        noteContext(MediaClipContext);
    }
    selectOne(selMediaClips, clip, flags);
}

void LumekSelectionManager::selectMediaClips(const bitvector &clips, SelectionFlags flags)
{
    Lock batch(*this);
    if ((flags & Add) && clips.any()) {
        clearOtherKinds(Kind::MediaClips, flags);
        noteContext(MediaClipContext);
    }
    // There is no size constant for clips, so a set without bits takes the size of the present
    // selection. Scenes, spaces and universes do the same.
    select(selMediaClips, selSized(clips, selection(selMediaClips).size()), flags);
}

void LumekSelectionManager::selectScene(ObjectId scene, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selScenes, scene, flags);
    if (flags & Add) {
        clearOtherKinds(Kind::Scenes, flags);
        noteContext(SceneContext);
    }
    selectOne(selScenes, scene, flags);
}

void LumekSelectionManager::selectScenes(const bitvector &given, SelectionFlags flags)
{
    const bitvector scenes = selSized(given, selection(selScenes).size());
    Lock batch(*this);
    flags = filtered(selScenes, scenes, flags);
    if ((flags & Add) && scenes.any()) {
        clearOtherKinds(Kind::Scenes, flags);
        noteContext(SceneContext);
    }
    select(selScenes, scenes, flags);
}

void LumekSelectionManager::selectSpace(ObjectId space, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selSpaces, space, flags);
    if (flags & Add) {
        clearOtherKinds(Kind::Spaces, flags);
        noteContext(SpaceContext);
    }
    selectOne(selSpaces, space, flags);
}

void LumekSelectionManager::selectSpaces(const bitvector &given, SelectionFlags flags)
{
    const bitvector spaces = selSized(given, selection(selSpaces).size());
    Lock batch(*this);
    flags = filtered(selSpaces, spaces, flags);
    if ((flags & Add) && spaces.any()) {
        clearOtherKinds(Kind::Spaces, flags);
        noteContext(SpaceContext);
    }
    select(selSpaces, spaces, flags);
}

// --- Stations and remote devices, which are selected together.

void LumekSelectionManager::selectStation(ObjectId station, SelectionFlags flags)
{
    Lock batch(*this);
    // Only the station is put to the filter. Its remote device is then selected or deselected with
    // the same resulting flags.
    flags = filtered(selStations, station, flags);
    if (flags & Add) {
        clearOtherKinds(Kind::Stations, flags);
        noteContext(StationContext);
    }
    selectOne(selStations, station, flags);
    const ObjectId device = UsageTracker::remoteDeviceFor(station);
    if (device != selNone)
        selectOne(selRemoteDevices, device, flags);
}

void LumekSelectionManager::selectStations(const bitvector &given, SelectionFlags flags)
{
    const bitvector stations = selSized(given, selStationBits);
    Lock batch(*this);
    flags = filtered(selStations, stations, flags);
    if ((flags & Add) && stations.any()) {
        clearOtherKinds(Kind::Stations, flags);
        noteContext(StationContext);
    }
    select(selStations, stations, flags);
    selectRemoteDevicesOfStations(stations, flags);
}

// Mirrors selectStation but notes no context: picking a device leaves the context as it was, while
// picking its station switches to StationContext.
void LumekSelectionManager::selectRemoteDevice(ObjectId device, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selRemoteDevices, device, flags);
    clearOtherKinds(Kind::RemoteDevices, flags);
    selectOne(selRemoteDevices, device, flags);
    const ObjectId station = stationOfRemoteDevice(device);
    if (station != selNone)
        selectOne(selStations, station, flags);
}

void LumekSelectionManager::selectRemoteDevices(const bitvector &given, SelectionFlags flags)
{
    const bitvector devices = selSized(given, selRemoteDeviceBits);
    Lock batch(*this);
    flags = filtered(selRemoteDevices, devices, flags);
    if (devices.any())
        clearOtherKinds(Kind::RemoteDevices, flags);
    select(selRemoteDevices, devices, flags);
    selectStationsOfRemoteDevices(devices, flags);
}

// Builds one set for one select, so ClearFirst replaces the devices as a whole. Stations without a
// device add nothing: if of stations 1 and 2 only 2 has a device, number 7, the set is {7}.
void LumekSelectionManager::selectRemoteDevicesOfStations(const bitvector &stations, SelectionFlags flags)
{
    bitvector devices(selRemoteDeviceBits);
    selForEach(stations, [&](ObjectId station) { selMark(devices, UsageTracker::remoteDeviceFor(station)); });
    select(selRemoteDevices, devices, flags);
}

void LumekSelectionManager::selectStationsOfRemoteDevices(const bitvector &devices, SelectionFlags flags)
{
    bitvector stations(selStationBits);
    selForEach(devices, [&](ObjectId device) { selMark(stations, stationOfRemoteDevice(device)); });
    select(selStations, stations, flags);
}

// --- Universes.

void LumekSelectionManager::selectUniverse(ObjectId universe, SelectionFlags flags)
{
    Lock batch(*this);
    flags = filtered(selUniverses, universe, flags);
    selectOne(selUniverses, universe, flags);
    // Deselecting the last universe falls back to the default one, so the selection is left empty
    // only if that one does not exist or the filter refuses it.
    if (selection(selUniverses).none())
        selectDefaultUniverse();
}

void LumekSelectionManager::selectUniverses(const bitvector &given, SelectionFlags flags)
{
    const bitvector universes = selSized(given, selection(selUniverses).size());
    Lock batch(*this);
    flags = filtered(selUniverses, universes, flags);
    select(selUniverses, universes, flags);
    if (selection(selUniverses).none())
        selectDefaultUniverse();
}

void LumekSelectionManager::selectDefaultUniverse()
{
    UniverseKey key;
    key.kind = 1;
    key.number = 0;
    const ObjectId universe = UsageTracker::universeForKey(0, key);
    if (universe == selNone)
        return;
    Lock batch(*this);
    const bool allowed = !m_filter || m_filter->allowsObject(selUniverses, universe);
    // If the filter refuses the default universe, ClearFirst alone empties the array instead of
    // leaving the earlier choice in place.
    selectOne(selUniverses, universe, allowed ? Replace : ClearFirst);
}

// --- Other operations.

void LumekSelectionManager::clearSelection(ArrayId arrayId)
{
    Lock batch(*this);
    // Linked kinds are cleared as a group. Clearing just the elements, for example, would leave a
    // fixture selected with none of its elements.
    if (arrayId == selFixtures || arrayId == selElements || arrayId == selInstances) {
        clearFixtureKinds(true);
    } else if (arrayId == selRemoteDevices || arrayId == selStations) {
        clear(selRemoteDevices);
        clear(selStations);
    } else {
        clear(arrayId);
    }
}

// Emits without comparing old and new, so callers check for a real change first. The member is set
// before the signal, and a listener asking for the active space gets the new one.
void LumekSelectionManager::setActiveSpaceAndEmit(ObjectId space)
{
    const ObjectId old = m_activeSpace;
    m_activeSpace = space;
    emit activeSpaceChanged(old, space);
}

void LumekSelectionManager::setActiveSpace(ObjectId space)
{
    Lock batch(*this);
    if (space == m_activeSpace)
        return;
    // Drops what was selected in the old space; controllers and universes are not listed and stay.
    // With these arrays empty, updateActiveSpace finds nothing to follow at the end of the batch
    // and cannot override the space set here.
    for (const ArrayId arrayId : {selSpaces, selFixtures, selElements, selInstances, selMediaClips, selScenes,
                                  selRemoteDevices, selStations})
        clear(arrayId);
    setActiveSpaceAndEmit(space);
}

// Takes ownership of the filter; null lets every later Add through. What is already selected is
// not checked again.
void LumekSelectionManager::setSelectionFilter(std::unique_ptr<SelectionFilter> filter) { m_filter = std::move(filter); }

void LumekSelectionManager::selectProjectDefaults()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekSelectionManager::selectProjectDefaults"));
    Lock batch(*this);
    // Unlike setActiveSpace, this moves the active space without clearing the selection. Of the
    // other kinds, only remote devices and stations are cleared below, and only if controller 0 is
    // allowed.
    if (m_activeSpace != 0)
        setActiveSpaceAndEmit(0);
    if (filtered(selControllers, ObjectId(0), Add) & Add) {
        clearOtherKinds(Kind::Controllers, Add);
        selectOne(selControllers, 0, Replace);
    } else {
        clear(selControllers);
    }
    selectDefaultUniverse();
}

void LumekSelectionManager::reset()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekSelectionManager::reset"));
    {
        // The inner scope releases this Lock before the active space is dropped. The last
        // assignment emits no activeSpaceChanged, so listeners do not hear of it from here.
        Lock batch(*this);
        for (const auto &array : SelectableArrays)
            clear(array.first);
    }
    m_activeSpace = selNone;
}

bool LumekSelectionManager::allInstancesSelected(ObjectId fixture) const
{
    // True also for a fixture without instances, as an empty set is contained in any other.
    return selContainsAll(selection(selInstances), selInstancesOf(fixture));
}

bool LumekSelectionManager::hasSelectedInstancesInSpace(ObjectId space) const
{
    const bitvector &selected = selection(selInstances);
    const bitvector &inSpace = UsageTracker::fixtureInstancesInSpace(space);
    for (auto bit = inSpace.find_first(); bit != bitvector::npos; bit = inSpace.find_next(bit))
        if (bit < selected.size() && selected.test(bit))
            return true;
    return false;
}

// --- End of a batch.

void LumekSelectionManager::onLockReleased()
{
    if (!m_contextPending)
        return;
    // Reset before setContext, which emits contextChanged at once. A listener that selects
    // something in response starts a new batch, and noteContext would ignore its context if the
    // flag were still set.
    m_contextPending = false;
    if (m_contextManager)
        m_contextManager->setContext(m_pendingContext);
}

void LumekSelectionManager::onSelectionAboutToChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // Deselected fixtures leave both lists before the noted ones are appended. With the order 4,
    // 9, deselecting 4 and adding 7 gives 9, 7; adding 9 again would not move it.
    dropDeselectedFixtures(deselected);
    for (const ObjectId fixture : qAsConst(m_pendingFixtures))
        if (!m_fixtureOrder.contains(fixture))
            m_fixtureOrder.append(fixture);
    m_pendingFixtures.clear();
    updateActiveSpace(deselected, selected);
}

void LumekSelectionManager::dropDeselectedFixtures(const IdChangeSet &deselected)
{
    const auto found = deselected.sets().find(selFixtures);
    if (found == deselected.sets().end())
        return;
    const bitvector &gone = found->second;
    // The size check is needed because the change set may be shorter than a fixture id in the
    // lists.
    const auto isGone = [&](ObjectId fixture) { return fixture < gone.size() && gone.test(fixture); };
    m_fixtureOrder.erase(std::remove_if(m_fixtureOrder.begin(), m_fixtureOrder.end(), isGone), m_fixtureOrder.end());
    m_pendingFixtures.erase(std::remove_if(m_pendingFixtures.begin(), m_pendingFixtures.end(), isGone),
                            m_pendingFixtures.end());
}

void LumekSelectionManager::updateActiveSpace(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    const auto touches = [&](ArrayId arrayId) {
        return deselected.containsArray(arrayId) || selected.containsArray(arrayId);
    };
    // Fixtures and elements are not asked about, since only instances have a place in a space. A
    // change to controllers, universes or media clips alone leaves the active space as it is.
    if (!touches(selInstances) && !touches(selScenes) && !touches(selSpaces) && !touches(selStations))
        return;
    const auto follow = [&](const bitvector &spaces) {
        const ObjectId candidate = nearestCommonSpace(spaces);
        // If no common space is found, the active space stays; if it is already active, no signal
        // is sent.
        if (candidate != selNone && candidate != m_activeSpace)
            setActiveSpaceAndEmit(candidate);
    };
    // Selected spaces decide alone. Otherwise instances, scenes and stations are tried in turn.
    // Adding one of these kinds clears the other two, so as a rule one test applies; if several
    // did, the last space found would win.
    if (selection(selSpaces).any()) {
        follow(selection(selSpaces));
        return;
    }
    if (selection(selInstances).any())
        follow(spacesOfFixtureInstances(selection(selInstances)));
    if (selection(selScenes).any())
        follow(spacesOfScenes(selection(selScenes)));
    if (selection(selStations).any())
        follow(spacesOfStations(selection(selStations)));
}
