/*
 * Implements the lookups inside the usage records: two-way number and key indexes, reference sets,
 * feature counts and number pools. Most containers drop an entry once it is empty, or refuse one
 * that would clash, so that a key's presence alone answers a query. Missing keys give
 * INVALID_OBJECT or a shared empty set instead of an error.
 */
#include "lx_engine/appengine/usage_records.h"

#include "tarnix_core/archive/database.h"

namespace UsageTracker {

bool UserNumberIndex::insert(ObjectId objectId, quint32 number)
{
    if (m_entries.get<ByObject>().count(objectId))
        return false;
    // A number held by another object also makes this fail, leaving that entry in place. To
    // renumber an object, erase it first.
    return m_entries.insert(Entry{objectId, number}).second;
}

bool UserNumberIndex::eraseObject(ObjectId objectId)
{
    return m_entries.get<ByObject>().erase(objectId) > 0;
}

ObjectId UserNumberIndex::next(ObjectId objectId) const
{
    const auto &byNumber = m_entries.get<ByNumber>();
    if (byNumber.empty())
        return Archive::INVALID_OBJECT;
    if (objectId == Archive::INVALID_OBJECT)
        return byNumber.begin()->objectId;
    const auto &byObject = m_entries.get<ByObject>();
    const auto found = byObject.find(objectId);
    if (found == byObject.end())
        return Archive::INVALID_OBJECT;
    // Moves from the object's entry to the same entry in number order. With object 9 numbered 5
    // and object 2 numbered 8, next(9) is 2 and next(2) wraps to 9.
    auto after = m_entries.project<ByNumber>(found);
    ++after;
    return after == byNumber.end() ? byNumber.begin()->objectId : after->objectId;
}

ObjectId UserNumberIndex::previous(ObjectId objectId) const
{
    const auto &byNumber = m_entries.get<ByNumber>();
    if (byNumber.empty())
        return Archive::INVALID_OBJECT;
    if (objectId == Archive::INVALID_OBJECT)
        return byNumber.rbegin()->objectId;
    const auto &byObject = m_entries.get<ByObject>();
    const auto found = byObject.find(objectId);
    if (found == byObject.end())
        return Archive::INVALID_OBJECT;
    auto at = m_entries.project<ByNumber>(found);
    // Tested before stepping back, because decrementing begin() is undefined.
    if (at == byNumber.begin())
        return byNumber.rbegin()->objectId;
    --at;
    return at->objectId;
}

void ReferenceMap::add(ObjectId used, ArrayId referrerArray, ObjectId referrer)
{
    m_entries[Key(used, referrerArray)].insert(referrer);
}

void ReferenceMap::remove(ObjectId used, ArrayId referrerArray, ObjectId referrer)
{
    const auto found = m_entries.find(Key(used, referrerArray));
    if (found == m_entries.end())
        return;
    found->second.erase(referrer);
    // isReferenced looks only for a key, so an empty set left here would make an unused object
    // seem used.
    if (found->second.empty())
        m_entries.erase(found);
}

const std::set<ObjectId> &noIds()
{
    static const std::set<ObjectId> none;
    return none;
}

const std::set<ObjectId> &ReferenceMap::referrers(ObjectId used, ArrayId referrerArray) const
{
    const auto found = m_entries.find(Key(used, referrerArray));
    return found == m_entries.end() ? noIds() : found->second;
}

bool ReferenceMap::isReferenced(ObjectId used) const
{
    // Array 0 sorts first, so this lands on the object's first key for whichever referrer array it
    // has.
    const auto first = m_entries.lower_bound(Key(used, 0));
    return first != m_entries.end() && first->first.first == used;
}

ObjectId ReferenceMap::pixtureReferrerId(quint32 pixtureIndex, quint32 container)
{
    // Without the clamp, index 0x1000000 would shift out of 32 bits and look like pixture 0.
    const quint32 index = pixtureIndex >= 0xFFFFFFu ? 0xFFFFFFFFu : pixtureIndex;
    const quint32 byte = container >= 255u ? 255u : container;
    return (index << 8) | byte;
}

void addFeatureCount(FeatureCounts &counts, qint32 feature)
{
    ++counts[feature];
}

void removeFeatureCount(FeatureCounts &counts, qint32 feature)
{
    const auto found = counts.find(feature);
    if (found == counts.end())
        return;
    // The last use removes the entry, so no count of 0 is ever stored.
    if (found->second < 2)
        counts.erase(found);
    else
        --found->second;
}

FreeUserNumbers &poolOf(PoolsByOwner &pools, ObjectId owner, quint32 size)
{
    // The size matters only on creation; an existing pool is returned unchanged.
    return pools.try_emplace(owner, size).first->second;
}

FunctionUsage::FunctionUsage() : freeFunctionIds(64)
{
    for (quint32 id = FirstFreeId; id < freeFunctionIds.size(); ++id)
        freeFunctionIds.set(id);
}

bool KinetPowerSupplyUsage::insertKinetKey(ObjectId universe, const UniverseKey &key)
{
    // A universe keeps its first key until eraseKinetUniverse removes it.
    if (universeByKinetKey.get<ByUniverse>().count(universe))
        return false;
    return universeByKinetKey.insert(KeyEntry{universe, key}).second;
}

void KinetPowerSupplyUsage::eraseKinetUniverse(ObjectId universe)
{
    universeByKinetKey.get<ByUniverse>().erase(universe);
}

ObjectId KinetPowerSupplyUsage::universeForKinetKey(const UniverseKey &key) const
{
    const auto &byKey = universeByKinetKey.get<ByKey>();
    const auto found = byKey.find(key);
    return found == byKey.end() ? Archive::INVALID_OBJECT : found->universe;
}

void RemoteDeviceUsage::insertNamedItem(quint8 letter, const QString &name, ObjectId device, qint32 item)
{
    if (name.isEmpty())
        return;
    namedItems.emplace(NameKey(letter, name), NamedItem(device, item));
}

void RemoteDeviceUsage::eraseNamedItems(ObjectId device, qint32 item)
{
    // The map is sorted by name, so finding a device takes a full scan. erase returns the
    // following entry, which keeps the loop valid.
    for (auto it = namedItems.begin(); it != namedItems.end();) {
        if (it->second.first == device && (item == -1 || it->second.second == item))
            it = namedItems.erase(it);
        else
            ++it;
    }
}

bitvector &SpaceUsage::members(ObjectId space, ArrayId array, uint32_t dbId)
{
    auto &byArray = membersOfSpace[space];
    auto found = byArray.find(array);
    if (found == byArray.end())
        found = byArray.emplace(array, bitvector(Archive::arrayCapacity(array, dbId))).first;
    return found->second;
}

} // namespace UsageTracker
