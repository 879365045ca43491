/*
 * Keeps the two catalogues of a property library, sources and targets, and answers queries on
 * them. A catalogue has three levels: an entry per property type, its providers by array and
 * object id, and a sorted list of indexes per provider. addProperty creates missing levels, while
 * removeProperty and removeObject prune what becomes empty, so a type that loses its last provider
 * leaves the catalogue. The functions for spaces, tag sets, ports and defaults translate project
 * objects into these basic steps. They change the library they are handed, which for a stored
 * project comes from editLibrary.
 */
#include "lx_objects/integrations/integration_property_upkeep.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/space.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/latest_walk.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace IntegrationPropertyUpkeep {

namespace {

using Entry = IntegrationPropertyLibrary::Entry;
using Provider = IntegrationPropertyLibrary::Provider;

constexpr quint32 upkeepControllerArray = Controller::ARRAY_ID;
constexpr quint32 upkeepSpaceArray = Space::ARRAY_ID;
constexpr quint32 upkeepTagSetArray = TagSet::ARRAY_ID;
constexpr quint32 upkeepDaliGroups = 16;

// The result points into the library and lives no longer than it. Null marks an unknown selector,
// and each query below tests for it before use.
const Catalogue *catalogueOf(const IntegrationPropertyLibrary &library, int selector)
{
    if (selector == Sources)
        return &library.sources;
    if (selector == Targets)
        return &library.targets;
    return nullptr;
}

template <class List, class Match> auto findIn(List &list, Match match)
{
    return std::find_if(list.begin(), list.end(), match);
}

void addToBoth(IntegrationPropertyLibrary &library, const QUuid &type, quint32 arrayId, quint32 objectId,
               quint32 index)
{
    addProperty(library.sources, type, arrayId, objectId, index);
    addProperty(library.targets, type, arrayId, objectId, index);
}

// Type 0 alone makes a port analog; every other type value is digital.
bool isDigitalPort(const Controller &controller, int port)
{
    // Contact closure counts as digital as well.
    return controller.gpioInputPort(port).type != 0;
}

// Both names refer to registry constants, so the reference stays valid after the call.
// changeInputPort uses this for the old and the new kind alike, which keeps removal and addition
// on the same mapping.
const QUuid &inputProperty(bool digital)
{
    return digital ? IntegrationProperties::DigitalInput : IntegrationProperties::AnalogInput;
}

// Every Emergency set offers the one emergency state; it goes with the last.
bool anotherEmergencySet(quint32 tagSetId, quint32 dbId)
{
    // The walk has no early exit here, so the flag is or-ed to keep an earlier hit. The set being
    // removed is left out by id because it may still be in the latest view, and the cast skips
    // objects that are not tag sets.
    bool found = false;
    Archive::forEachLatestObject(upkeepTagSetArray, dbId, [&](const Archive::ObjectPtr<Archive::ObjectBase> &object) {
        const auto *set = dynamic_cast<const TagSet *>(object.get());
        found = found || (set && set->objectId() != tagSetId && set->getType() == TagSet::Emergency);
    });
    return found;
}

} // namespace

void addProperty(Catalogue &catalogue, const QUuid &type, quint32 arrayId, quint32 objectId, quint32 index)
{
    // Each type has one entry at most, which the queries rely on. Appending can move the list's
    // storage, so the iterator is taken again from the end afterwards.
    auto entry = findIn(catalogue, [&](const Entry &e) { return e.property == type; });
    if (entry == catalogue.end()) {
        Entry added;
        added.property = type;
        catalogue.append(added);
        entry = catalogue.end() - 1;
    }
    // Both ids must match: object 3 of the space array and object 3 of the tag set array are
    // different providers.
    auto provider = findIn(entry->providers,
                           [&](const Provider &p) { return p.arrayId == arrayId && p.objectId == objectId; });
    if (provider == entry->providers.end()) {
        Provider added;
        added.arrayId = arrayId;
        added.objectId = objectId;
        entry->providers.append(added);
        provider = entry->providers.end() - 1;
    }
    // Inserting at the lower bound keeps the indexes ascending and unique, as the binary search in
    // hasProperty needs. With 0, 2, 5 stored, adding 3 lands before the 5, while adding 2 finds
    // itself and changes nothing.
    const auto at = std::lower_bound(provider->indexes.begin(), provider->indexes.end(), index);
    if (at == provider->indexes.end() || *at != index)
        provider->indexes.insert(at, index);
}

void removeProperty(Catalogue &catalogue, const QUuid &type, quint32 arrayId, quint32 objectId, quint32 index)
{
    const auto entry = findIn(catalogue, [&](const Entry &e) { return e.property == type; });
    if (entry == catalogue.end())
        return;
    const auto provider = findIn(entry->providers,
                                 [&](const Provider &p) { return p.arrayId == arrayId && p.objectId == objectId; });
    // removeOne looks up and removes in one step; its false result covers an index that was not
    // listed.
    if (provider == entry->providers.end() || !provider->indexes.removeOne(index))
        return;
    // The provider has to go first, because the entry is judged by the providers left. Removing
    // the only index of the only provider thus deletes both levels.
    if (provider->indexes.isEmpty())
        entry->providers.erase(provider);
    if (entry->providers.isEmpty())
        catalogue.erase(entry);
}

void removeObject(Catalogue &catalogue, quint32 arrayId, quint32 objectId)
{
    // Every property type is visited, since one object can provide several. A matching provider
    // goes with all its indexes, and erase hands back the next entry, so the loop advances by
    // hand.
    for (auto entry = catalogue.begin(); entry != catalogue.end();) {
        entry->providers.erase(std::remove_if(entry->providers.begin(), entry->providers.end(),
                                              [&](const Provider &p) {
                                                  return p.arrayId == arrayId && p.objectId == objectId;
                                              }),
                               entry->providers.end());
        entry = entry->providers.isEmpty() ? catalogue.erase(entry) : entry + 1;
    }
}

bool hasProperty(const IntegrationPropertyLibrary &library, int selector, const IntegrationPropertyKey &key)
{
    const Catalogue *catalogue = catalogueOf(library, selector);
    if (!catalogue)
        return false;
    // The first matching entry and provider settle the answer, because addProperty never creates a
    // second one for the same type or object.
    for (const Entry &entry : *catalogue) {
        if (entry.property != key.propertyId)
            continue;
        for (const Provider &provider : entry.providers) {
            if (provider.arrayId == key.arrayId && provider.objectId == key.objectId)
                return std::binary_search(provider.indexes.begin(), provider.indexes.end(), key.index);
        }
        return false;
    }
    return false;
}

// Columns follow the order in which types were first added. When an entry is pruned the later ones
// move down, so a column number must not be kept across a removal: after the first of three types
// goes, column 0 gives the former second.
QUuid propertyTypeAt(const IntegrationPropertyLibrary &library, int selector, int column)
{
    const Catalogue *catalogue = catalogueOf(library, selector);
    if (!catalogue || column < 0 || column >= catalogue->size())
        return QUuid();
    return catalogue->at(column).property;
}

// The keys come grouped by provider, in the order the providers were added, with ascending indexes
// inside each group.
QList<IntegrationPropertyKey> propertiesOfType(const IntegrationPropertyLibrary &library, int selector,
                                               const QUuid &type)
{
    QList<IntegrationPropertyKey> keys;
    const Catalogue *catalogue = catalogueOf(library, selector);
    if (!catalogue)
        return keys;
    for (const Entry &entry : *catalogue) {
        if (entry.property != type)
            continue;
        for (const Provider &provider : entry.providers) {
            for (const quint32 index : provider.indexes) {
                IntegrationPropertyKey key;
                key.propertyId = type;
                key.arrayId = provider.arrayId;
                key.objectId = provider.objectId;
                key.index = index;
                keys.append(key);
            }
        }
    }
    return keys;
}

void addSpace(IntegrationPropertyLibrary &library, quint32 spaceId)
{
    addToBoth(library, IntegrationProperties::ActiveScene, upkeepSpaceArray, spaceId, 0);
    addToBoth(library, IntegrationProperties::IntensityMaster, upkeepSpaceArray, spaceId, 0);
}

// Removal goes by object and not by property, so it also covers any further property that addSpace
// may come to add.
void removeSpace(IntegrationPropertyLibrary &library, quint32 spaceId)
{
    removeObject(library.sources, upkeepSpaceArray, spaceId);
    removeObject(library.targets, upkeepSpaceArray, spaceId);
}

void addTagSet(IntegrationPropertyLibrary &library, quint32 tagSetId, quint32 dbId)
{
    const auto tagSet = Archive::getLatestObject<TagSet>(tagSetId, dbId);
    if (!tagSet)
        return;
    // The emergency state is filed under controller 0, index 0, and not under the tag set. A
    // second Emergency set therefore adds nothing, and removeTagSet has to look for other such
    // sets before it removes the state.
    if (tagSet->getType() == TagSet::Emergency)
        addToBoth(library, IntegrationProperties::Emergency, upkeepControllerArray, 0, 0);
    else
        addToBoth(library, IntegrationProperties::ActiveTag, upkeepTagSetArray, tagSetId, 0);
}

void removeTagSet(IntegrationPropertyLibrary &library, quint32 tagSetId, quint32 dbId)
{
    // The caller may have removed the tag set already: its committed form
    // still tells the kind.
    auto tagSet = Archive::getLatestObject<TagSet>(tagSetId, dbId);
    if (!tagSet)
        tagSet = Archive::getObject<TagSet>(tagSetId, dbId);
    // When neither view knows the set, its kind is unknown and the code goes on to remove whatever
    // is filed under its own id.
    if (tagSet && tagSet->getType() == TagSet::Emergency) {
        if (anotherEmergencySet(tagSetId, dbId))
            return;
        removeProperty(library.sources, IntegrationProperties::Emergency, upkeepControllerArray, 0, 0);
        removeProperty(library.targets, IntegrationProperties::Emergency, upkeepControllerArray, 0, 0);
        return;
    }
    removeObject(library.sources, upkeepTagSetArray, tagSetId);
    removeObject(library.targets, upkeepTagSetArray, tagSetId);
}

// Only sources list input ports. wasDigital has to be the kind the port is filed under; with the
// other kind the removal finds nothing and the port ends up listed under both.
void changeInputPort(IntegrationPropertyLibrary &library, quint32 controllerId, quint32 port, bool wasDigital,
                     bool isDigital)
{
    removeProperty(library.sources, inputProperty(wasDigital), upkeepControllerArray, controllerId, port);
    addProperty(library.sources, inputProperty(isDigital), upkeepControllerArray, controllerId, port);
}

// Repeated runs do not double anything, because addProperty ignores what is already listed.
void addDefaults(IntegrationPropertyLibrary &library, quint32 dbId)
{
    // Without controller 0 only the input ports are left out; the push button and the outputs
    // below do not depend on it.
    if (const auto controller = Archive::getObject<Controller>(0, dbId)) {
        for (int port = 0; port < 2; ++port)
            addProperty(library.sources, inputProperty(isDigitalPort(*controller, port)), upkeepControllerArray, 0,
                        quint32(port));
    }
    addProperty(library.sources, IntegrationProperties::PushButton, upkeepControllerArray, 0, 0);
    addProperty(library.targets, IntegrationProperties::DigitalOutput, upkeepControllerArray, 0, 0);
    addProperty(library.targets, IntegrationProperties::DigitalOutput, upkeepControllerArray, 0, 1);

    for (auto interfaces = Archive::objects<DaliInterface>(dbId); interfaces.next();) {
        const quint32 id = interfaces.current()->objectId();
        // Each interface gets five source types for 16 groups, which makes 80 source keys, and 16
        // target keys for scenes. The group number serves as the index.
        for (quint32 group = 0; group < upkeepDaliGroups; ++group) {
            // Pointers are listed because an initializer list cannot hold references.
            for (const QUuid *type : {&IntegrationProperties::DaliScene, &IntegrationProperties::DaliDirectLevel,
                                      &IntegrationProperties::DaliLevelDown, &IntegrationProperties::DaliLevelOff,
                                      &IntegrationProperties::DaliLevelUp})
                addProperty(library.sources, *type, DaliInterface::ARRAY_ID, id, group);
            addProperty(library.targets, IntegrationProperties::DaliScene, DaliInterface::ARRAY_ID, id, group);
        }
    }
    for (auto spaces = Archive::objects<Space>(dbId); spaces.next();)
        addSpace(library, spaces.current()->objectId());
    for (auto tagSets = Archive::objects<TagSet>(dbId); tagSets.next();)
        addTagSet(library, tagSets.current()->objectId(), dbId);
}

Archive::ObjectPtr<IntegrationPropertyLibrary> latestLibrary(quint32 dbId)
{
    return Archive::ObjectPtr<IntegrationPropertyLibrary>(
        Archive::getLatestObject(IntegrationPropertyLibrary::ARRAY_ID, IntegrationPropertyLibrary::OBJECT_ID, dbId));
}

// The typed read comes first, so a null result ends the call before editObject is reached.
Archive::ObjectPtr<IntegrationPropertyLibrary> editLibrary(quint32 dbId)
{
    // An untyped edit of an object of another class would be stored as changed.
    if (!latestLibrary(dbId))
        return Archive::ObjectPtr<IntegrationPropertyLibrary>();
    return Archive::ObjectPtr<IntegrationPropertyLibrary>(Archive::Database::find(dbId).editObject(
        IntegrationPropertyLibrary::ARRAY_ID, IntegrationPropertyLibrary::OBJECT_ID));
}

} // namespace IntegrationPropertyUpkeep
