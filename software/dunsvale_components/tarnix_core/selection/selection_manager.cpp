/*
 * Keeps the selected ids of a fixed group of arrays and reports changes to them in batches.
 * select(), selectOne() and clear() alter the live sets at once, note the altered ids in two
 * pending maps, and then call emitPendingChanges(). That call does nothing while a lock is held,
 * so changes from several calls gather until the outermost unlock(). It then drops ids marked on
 * both sides, runs a hook and emits one signal.
 */
#include "tarnix_core/selection/selection_manager.h"

#include <QtGlobal>

namespace {

// Exists for its effect at static initialisation: queued connections can only carry the type once
// it is registered by name.
[[maybe_unused]] const int selectionChangeSetMetaType = qRegisterMetaType<IdChangeSet>("IdChangeSet");

// Wildcard id: clear() takes it as every array and isSelected() as any object, while select() and
// selectOne() refuse it.
constexpr uint32_t selectionAllOnes = 0xFFFFFFFFu;

// Lets selection() return a reference for an unregistered array. Its size of 0 is what
// isSelected() tests before reading a bit.
const bitvector &selectionEmptySet()
{
    static const bitvector empty;
    return empty;
}

void selectionMarkBit(std::map<Archive::ArrayId, bitvector> &pending, Archive::ArrayId arrayId,
                      Archive::ObjectId objectId)
{
    pending[arrayId].setBit(objectId, true);
}

} // namespace

// acceptsArray() is asked once per array, and the result of visit() does not stop the walk.
void IdChangeSet::accept(Visitor &visitor) const
{
    for (const auto &entry : m_sets) {
        if (!visitor.acceptsArray(entry.first))
            continue;
        const bitvector &bits = entry.second;
        for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
            visitor.visit(entry.first, static_cast<Archive::ObjectId>(bit));
    }
}

// Arrays and capacities are settled here, as no other method adds one. A repeated array id ends up
// with the last capacity given.
SelectionManager::SelectionManager(const std::vector<std::pair<Archive::ArrayId, uint32_t>> &arrays,
                                   QObject *parent)
    : QObject(parent)
{
    for (const auto &array : arrays)
        selectedIds[array.first] = bitvector(array.second);
}

bitvector *SelectionManager::registeredSet(Archive::ArrayId arrayId)
{
    auto it = selectedIds.find(arrayId);
    return it == selectedIds.end() ? nullptr : &it->second;
}

const bitvector &SelectionManager::selection(Archive::ArrayId arrayId) const
{
    auto it = selectedIds.find(arrayId);
    return it == selectedIds.end() ? selectionEmptySet() : it->second;
}

bool SelectionManager::isSelected(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    const bitvector &set = selection(arrayId);
    if (set.size() == 0)
        return false;
    if (objectId == selectionAllOnes)
        return set.any();
    return set.testBit(objectId);
}

// Callers check first that the id is not selected yet, since this marks it as changed either way.
void SelectionManager::addPending(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    bitvector *set = registeredSet(arrayId);
    // Sets never grow: an id past the capacity is not selectable.
    if (!set || objectId >= set->size())
        return;
    set->set(objectId);
    selectionMarkBit(pendingSelected, arrayId, objectId);
}

void SelectionManager::removePending(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    bitvector *set = registeredSet(arrayId);
    if (!set || objectId >= set->size())
        return;
    set->reset(objectId);
    selectionMarkBit(pendingDeselected, arrayId, objectId);
}

// Records the whole set as deselected before emptying it, and leaves the signal to the caller. An
// empty set returns early so that no pending entry appears, because emitPendingChanges() takes the
// presence of an entry for a change.
void SelectionManager::clearPending(Archive::ArrayId arrayId, bitvector &set)
{
    if (set.none())
        return;
    bitvector &pending = pendingDeselected[arrayId];
    if (pending.size() < set.size())
        pending.resize(set.size());
    // Or-ing needs equal sizes; a longer pending set keeps its tail.
    if (pending.size() == set.size()) {
        pending |= set;
    } else {
        for (auto bit = set.find_first(); bit != bitvector::npos; bit = set.find_next(bit))
            pending.set(bit);
    }
    set.reset();
}

// Add together with Remove toggles: with {1} selected, ids {1, 2} leave {2}. An ids set of size 0
// returns before ClearFirst is looked at, while a sized set without bits still clears.
void SelectionManager::select(Archive::ArrayId arrayId, const bitvector &ids, SelectionFlags flags)
{
    if (arrayId == selectionAllOnes || ids.size() == 0)
        return;
    bitvector *set = registeredSet(arrayId);
    if (!set)
        return;
    if (flags & ClearFirst)
        clearPending(arrayId, *set);
    // The pending entries are looked up once, on the first mark, and sized to
    // the capacity so that each mark is a plain bit write.
    bitvector *added = nullptr;
    bitvector *removed = nullptr;
    const auto capacity = set->size();
    // std::map does not move its entries on insertion, so the returned pointer holds for the whole
    // loop.
    auto pendingFor = [&](std::map<Archive::ArrayId, bitvector> &pending) {
        bitvector &entry = pending[arrayId];
        if (entry.size() < capacity)
            entry.resize(capacity);
        return &entry;
    };
    // Ids come in ascending order, so the first one past the capacity can end the loop.
    for (auto bit = ids.find_first(); bit != bitvector::npos && bit < capacity; bit = ids.find_next(bit)) {
        const bool selected = set->test(bit);
        if ((flags & Add) && !selected) {
            if (!added)
                added = pendingFor(pendingSelected);
            set->set(bit);
            added->set(bit);
        } else if ((flags & Remove) && selected) {
            if (!removed)
                removed = pendingFor(pendingDeselected);
            set->reset(bit);
            removed->set(bit);
        }
    }
    emitPendingChanges();
}

// Add wins over Remove here, so the pair does not toggle as it does in select().
void SelectionManager::selectOne(Archive::ArrayId arrayId, Archive::ObjectId objectId, SelectionFlags flags)
{
    if (arrayId == selectionAllOnes || objectId == selectionAllOnes)
        return;
    bitvector *set = registeredSet(arrayId);
    if (!set)
        return;
    if (flags == Replace) {
        // The id is already the sole selection, so there is nothing to clear, mark or report.
        if (objectId < set->size() && set->count() == 1 && set->test(objectId))
            return;
        clearPending(arrayId, *set);
    } else if (flags & ClearFirst) {
        clearPending(arrayId, *set);
    }
    if (flags & Add) {
        if (!set->testBit(objectId))
            addPending(arrayId, objectId);
    } else if ((flags & Remove) && set->testBit(objectId)) {
        removePending(arrayId, objectId);
    }
    emitPendingChanges();
}

void SelectionManager::clear(Archive::ArrayId arrayId)
{
    if (arrayId == selectionAllOnes) {
        for (auto &entry : selectedIds)
            clearPending(entry.first, entry.second);
    } else if (bitvector *set = registeredSet(arrayId)) {
        clearPending(arrayId, *set);
    }
    emitPendingChanges();
}

void SelectionManager::lock()
{
    if (++lockCount == 1)
        lockAcquired();
}

void SelectionManager::unlock()
{
    if (lockCount == 0) {
        qWarning("Unbalanced locking of selection manager");
        return;
    }
    if (--lockCount == 0) {
        // The count is already 0 here, so a selection change made by a lockReleased() override is
        // emitted at once.
        lockReleased();
        emitPendingChanges();
    }
}

void SelectionManager::selectionAboutToChange(const IdChangeSet &, const IdChangeSet &) {}

void SelectionManager::emitPendingChanges()
{
    if (lockCount > 0 || (pendingSelected.empty() && pendingDeselected.empty()))
        return;
    // Both maps are emptied before the hook and the signal run, so a slot that selects again
    // starts a new batch. The explicit clear() matters because a moved-from map has no promised
    // content.
    IdChangeSet selected(std::move(pendingSelected));
    IdChangeSet deselected(std::move(pendingDeselected));
    pendingSelected.clear();
    pendingDeselected.clear();

    // Cancels ids marked on both sides. Replacing {3} by {3, 5} marks 3 deselected, then 3 and 5
    // selected; the common 3 is dropped, so the signal carries only 5 as selected and the
    // deselected side loses its entry.
    for (const auto &entry : selectedIds) {
        auto sel = selected.sets().find(entry.first);
        auto desel = deselected.sets().find(entry.first);
        if (sel == selected.sets().end() || desel == deselected.sets().end())
            continue;
        // The two sets can differ in size, and the set operations below need equal ones.
        const auto size = std::max(sel->second.size(), desel->second.size());
        sel->second.resize(size);
        desel->second.resize(size);
        const bitvector both = sel->second & desel->second;
        sel->second -= both;
        desel->second -= both;
        if (sel->second.none())
            selected.sets().erase(sel);
        if (desel->second.none())
            deselected.sets().erase(desel);
    }

    // Runs even when cancelling has left both sides empty; only the signal is withheld then.
    selectionAboutToChange(deselected, selected);
    if (!selected.isEmpty() || !deselected.isEmpty())
        emit selectionChanged(deselected, selected);
}
