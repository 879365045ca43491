/*
 * Keeps patch records in a table and, beside it, counts of how many entries tie an element to a
 * controller through each universe. rebuild reads the whole project; afterwards onUniversesChanged
 * compares old and new universes and applies the differences. Changed ids pile up until
 * flushChanges emits them as one signal. Writers to the table and the counts take m_lock
 * exclusively and lockedControllerElements takes it shared; the other readers take no lock, which
 * holds only while they run on the thread that writes.
 */
#include "lx_engine/programming/patch_cache.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/controller.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMetaType>

#include <algorithm>
#include <mutex>

namespace {

using Archive::ObjectId;

// Matched by element (or fixture), address and patch point, as the sets
// order them, in one pass; a matched pair whose channel counts differ is a
// removal and an addition.
template <class Record> void patchCacheSplit(const std::set<Record> &before, const std::set<Record> &after,
                                             std::set<Record> &added, std::set<Record> &removed)
{
    auto old = before.begin();
    auto fresh = after.begin();
    while (old != before.end() || fresh != after.end()) {
        // An exhausted side counts as larger, so the rest of the other side drains; the end checks
        // come first because neither iterator may be read at its end.
        if (fresh == after.end() || (old != before.end() && *old < *fresh)) {
            removed.insert(removed.end(), *old++);
        } else if (old == before.end() || *fresh < *old) {
            added.insert(added.end(), *fresh++);
        } else {
            if (old->fourth != fresh->fourth) {
                removed.insert(removed.end(), *old);
                added.insert(added.end(), *fresh);
            }
            ++old;
            ++fresh;
        }
    }
}

template <class Record> bool patchCacheSame(const std::set<Record> &a, const std::set<Record> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Record &x, const Record &y) {
               // Neither being less means equal in the set's order, which leaves fourth out, hence
               // the separate test.
               return !(x < y) && !(y < x) && x.fourth == y.fourth;
           });
}

const Universe *patchCacheUniverse(const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    return dynamic_cast<const Universe *>(object.get());
}

} // namespace

PatchCache::PatchCache()
    : m_table(new PatchRecordContainer), m_elementControllerCounts(ElementCount)
{
    // Lets the signal's set arguments travel through queued connections.
    qRegisterMetaType<std::set<Archive::ObjectId>>("std::set<Archive::ObjectId>");
    for (bitvector &bits : m_controllerElements)
        bits.resize(ElementCount);
}

PatchCache::~PatchCache() = default;

PatchCache &PatchCache::instance()
{
    // Never destroyed: build workers may still ask while the process ends.
    static PatchCache *cache = new PatchCache;
    return *cache;
}

void PatchCache::rebuild()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    clearUnlocked();
    // Controllers go first: countEntry consults m_attachedUniverses, which has to be filled before
    // any universe is counted.
    auto controllers = Archive::objects<Controller>(0);
    while (controllers.next()) {
        const Controller &controller = *controllers.current();
        const ObjectId id = controller.objectId();
        if (id >= ControllerCount)
            continue;
        if (controller.pixelMatrixId() != Archive::INVALID_OBJECT) {
            const auto matrix = Archive::getObject<PixelMatrix>(controller.pixelMatrixId(), 0);
            if (matrix) {
                bitvector driven(ElementCount);
                // The index is rebuilt on a copy when stale; the stored matrix stays as committed.
                std::unique_ptr<PixelMatrix> copy(matrix->clone());
                copy->collectElements(driven, 0);
                driven.resize(ElementCount);
                m_pixelMatrixElements[id] = driven;
                // Elements driven through a pixel matrix belong to the set without any patch
                // entry.
                m_controllerElements[id] |= driven;
            }
        }
        const ObjectId host = controller.auxObjectId();
        if (host != Archive::INVALID_OBJECT) {
            UniverseKey key;
            key.kind = UniverseKey::Dmx;
            const ObjectId universe = UsageTracker::universeForKey(host, key, 0);
            // Universe 7 of host 2 with controller 5 attached becomes 7 -> {5, 2}, and its entries
            // count for controller 5.
            if (universe != Archive::INVALID_OBJECT)
                m_attachedUniverses[universe] = {id, host};
        }
    }
    auto universes = Archive::objects<Universe>(0);
    while (universes.next()) {
        const Universe &universe = *universes.current();
        if (!universe.patchRecords().empty()) {
            m_table->addUniversePatch(universe.objectId(), universe.patchRecords());
            countPatch(universe);
        }
        if (!universe.druPatchRecords().empty())
            m_table->addLayoutPatch(layoutOfController(universe.controllerId()), universe.objectId(),
                                    universe.druPatchRecords());
    }
}

void PatchCache::clear()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    clearUnlocked();
}

// The caller holds m_lock exclusively. rebuild cannot use clear() instead, as locking a
// shared_mutex twice on one thread is undefined.
void PatchCache::clearUnlocked()
{
    m_table->clear();
    m_attachedUniverses.clear();
    for (auto &counts : m_elementControllerCounts)
        counts.clear();
    for (bitvector &bits : m_pixelMatrixElements)
        bits.clear();
    // Reset rather than cleared, because only the constructor gives these sets their size.
    for (bitvector &bits : m_controllerElements)
        bits.reset();
}

// Ids are only collected here; flushChanges has to follow for listeners to hear of the edit.
void PatchCache::onUniversesChanged(const Archive::ChangeSet &changes)
{
    for (const Archive::ArrayObjectChange &change : changes) {
        const Universe *before = patchCacheUniverse(change.oldObject);
        const Universe *after = patchCacheUniverse(change.newObject);
        if (after && !before)
            addedUniverse(*after);
        else if (before && !after)
            removedUniverse(*before);
        else if (before && after)
            changedUniverse(*before, *after);
    }
}

void PatchCache::addedUniverse(const Universe &universe)
{
    const ObjectId id = universe.objectId();
    const ObjectId controller = universe.controllerId();
    const bool patched = !universe.patchRecords().empty();
    if (patched) {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_table->addUniversePatch(id, universe.patchRecords());
        countPatch(universe);
        m_changedUniverseIds.insert(id);
    }
    // The universe patch is in the table by now; what follows depends on a controller.
    if (controller == Archive::INVALID_OBJECT)
        return;
    if (patched)
        m_changedControllerIds.insert(controller);
    if (!universe.druPatchRecords().empty()) {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_table->addLayoutPatch(layoutOfController(controller), id, universe.druPatchRecords());
        m_changedUniverseIds.insert(id);
        m_changedControllerIds.insert(controller);
    }
    if (UsageTracker::hostControllers(0).testBit(controller) && universe.key().kind == UniverseKey::Dmx)
        m_attachedUniverses[id] = {UsageTracker::controllerAttachedTo(controller, false, 0), controller};
}

void PatchCache::removedUniverse(const Universe &universe)
{
    const ObjectId id = universe.objectId();
    if (universe.controllerId() != Archive::INVALID_OBJECT)
        m_changedControllerIds.insert(universe.controllerId());
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_table->removeUniverse(id);
        uncountPatch(universe);
        m_changedUniverseIds.insert(id);
    }
    m_attachedUniverses.erase(id);
}

void PatchCache::changedUniverse(const Universe &before, const Universe &after)
{
    const ObjectId id = after.objectId();
    bool changed = false;
    const bool moved = before.controllerId() != after.controllerId();
    if (moved) {
        // A full recount: the differences below only touch the table then.
        std::unique_lock<std::shared_mutex> lock(m_lock);
        uncountPatch(before);
        countPatch(after);
    }
    if (!patchCacheSame(before.patchRecords(), after.patchRecords())) {
        std::set<PatchRecord> added, removed;
        patchCacheSplit(before.patchRecords(), after.patchRecords(), added, removed);
        std::unique_lock<std::shared_mutex> lock(m_lock);
        // A record whose channel count changed is in both sets, so the old one leaves before the
        // new one enters.
        m_table->removeUniversePatch(id, removed);
        m_table->addUniversePatch(id, added);
        // After a move the recount has covered the new records. Counting the added ones again
        // would give them 2 for one entry, and a later removal would leave 1 behind.
        if (!moved) {
            for (const PatchRecord &record : removed)
                uncountEntry(record.first, id);
            for (const PatchRecord &record : added)
                countEntry(record.first, id, after.controllerId());
        }
        m_changedUniverseIds.insert(id);
        changed = true;
    }
    if (!patchCacheSame(before.druPatchRecords(), after.druPatchRecords())) {
        std::set<DruPatchRecord> added, removed;
        patchCacheSplit(before.druPatchRecords(), after.druPatchRecords(), added, removed);
        std::unique_lock<std::shared_mutex> lock(m_lock);
        // Removal uses the old controller's layout and addition the new one's, as a move can come
        // in the same edit.
        m_table->removeLayoutPatch(layoutOfController(before.controllerId()), id, removed);
        m_table->addLayoutPatch(layoutOfController(after.controllerId()), id, added);
        m_changedUniverseIds.insert(id);
        changed = true;
    }
    if (changed) {
        if (before.controllerId() != Archive::INVALID_OBJECT)
            m_changedControllerIds.insert(before.controllerId());
        if (after.controllerId() != Archive::INVALID_OBJECT)
            m_changedControllerIds.insert(after.controllerId());
    }
}

void PatchCache::flushChanges()
{
    if (m_changedUniverseIds.empty() && m_changedControllerIds.empty())
        return;
    std::set<ObjectId> universes, controllers;
    // Swapped out before the signal, so a slot that changes the patch or flushes again starts from
    // empty sets instead of announcing the same ids twice.
    universes.swap(m_changedUniverseIds);
    controllers.swap(m_changedControllerIds);
    emit patchChanged(universes, controllers);
}

quint32 PatchCache::usedChannels(ObjectId universe) const
{
    quint32 total = 0;
    for (const PatchRecordContainer::Entry &entry : m_table->patchesOfUniverse(universe))
        total += entry.countedChannels;
    return total;
}

quint32 PatchCache::elementPatchCount(ObjectId element, qint32 patchPoint, qint32 controller) const
{
    quint32 count = 0;
    // Two entries at patch point 0 and one at 1 count 2 for patchPoint 0 and 3 for -1. A
    // controller filter asks UsageTracker which universes belong to it, not the counts kept here.
    for (const PatchRecordContainer::Entry &entry : m_table->recordsOfElement(element)) {
        if (patchPoint != -1 && entry.patchPoint != patchPoint)
            continue;
        if (controller != -1 && !UsageTracker::universesOfController(ObjectId(controller), 0).count(entry.universeId))
            continue;
        ++count;
    }
    return count;
}

bool PatchCache::isFixturePatched(ObjectId fixture) const
{
    return !m_table->recordsOfFixture(fixture).empty();
}

bool PatchCache::anyFixturePatched(const bitvector &fixtures) const
{
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        if (isFixturePatched(ObjectId(id)))
            return true;
    }
    return false;
}

PatchCache::LockedElements PatchCache::lockedControllerElements(quint32 controller) const
{
    // Locked before the bits are chosen and handed over with them, so no writer alters the set
    // while the caller reads it. Writers wait that long, so the result should be dropped soon; a
    // thread holding it must not call rebuild, clear or onUniversesChanged, which would lock
    // m_lock again.
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const bitvector *bits = controller < ControllerCount ? &m_controllerElements[controller] : &m_noElements;
    return LockedElements(std::move(lock), bits);
}

ObjectId PatchCache::layoutOfController(ObjectId controller)
{
    if (controller == Archive::INVALID_OBJECT)
        return Archive::INVALID_OBJECT;
    const auto found = Archive::getObject<Controller>(controller, 0);
    return found ? found->layoutId() : Archive::INVALID_OBJECT;
}

// Called with m_lock held exclusively, as are uncountPatch and the two entry methods.
void PatchCache::countPatch(const Universe &universe)
{
    for (const PatchRecord &record : universe.patchRecords())
        countEntry(record.first, universe.objectId(), universe.controllerId());
}

void PatchCache::uncountPatch(const Universe &universe)
{
    for (const PatchRecord &record : universe.patchRecords())
        uncountEntry(record.first, universe.objectId());
}

void PatchCache::countEntry(quint32 element, ObjectId universe, ObjectId controller)
{
    // An attached controller takes the place of the universe's own, even when that one is invalid.
    const auto attached = m_attachedUniverses.find(universe);
    if (attached != m_attachedUniverses.end())
        controller = attached->second.first;
    // Ids past the fixed tables come only from a damaged project.
    if (controller == Archive::INVALID_OBJECT || controller >= ControllerCount || element >= ElementCount)
        return;
    auto &controllers = m_elementControllerCounts[element];
    const auto found = controllers.find(controller);
    // Element 12 with two entries in universe 3 and one in 4, both on controller 1, holds 1 -> {3:
    // 2, 4: 1}. Its bit is set with the first entry only.
    if (found == controllers.end()) {
        controllers[controller][universe] = 1;
        m_controllerElements[controller].set(element);
        return;
    }
    ++found->second[universe];
}

void PatchCache::uncountEntry(quint32 element, ObjectId universe)
{
    if (element >= ElementCount)
        return;
    auto &controllers = m_elementControllerCounts[element];
    // Searched by universe, since the controller it was counted under can differ from the
    // universe's own.
    for (auto it = controllers.begin(); it != controllers.end(); ++it) {
        const auto count = it->second.find(universe);
        if (count == it->second.end())
            continue;
        // Stored counts stay above zero: from {3: 2} the first call leaves {3: 1}, the second
        // removes universe 3 and, with nothing else there, the controller entry.
        if (--count->second > 0)
            return;
        it->second.erase(count);
        if (!it->second.empty())
            return;
        const ObjectId controller = it->first;
        if (m_pixelMatrixElements[controller].none())
            m_controllerElements[controller].reset(element);
        // The erased iterator must not be advanced, hence the return right after.
        controllers.erase(it);
        return;
    }
}
