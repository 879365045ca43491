#pragma once

#include "tarnix_core/archive/archive_array.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/object_ptr.h"

#include <cstdint>

namespace Archive {

// Every object of the calling thread's latest view of an array, in ascending
// id order, as a latest-view cursor walks them, with the locks taken once for
// the whole walk instead of once per step. visit must not change the database.
template <class Visit> void forEachLatestObject(ArrayId arrayId, uint32_t dbId, Visit &&visit)
{
    Database &database = Database::find(dbId);
    const ArchiveArray &array = database.array(arrayId);
    const uint64_t slotTotal = array.slotCount();
    auto committedOnly = [&] {
        for (ObjectId id = 0; id < slotTotal; ++id)
            if (array.isOccupied(id))
                visit(array.slot(id));
    };
    // A thread that delivers change signals reads the committed view.
    if (database.isDelivering()) {
        Tarnix::SharedRecursiveLock::SharedGuard read(database.readLock());
        committedOnly();
        return;
    }
    Tarnix::RecursiveLock::Guard guard(database.editLock());
    const ArchiveArray::PendingView *view = array.pendingView();
    Tarnix::SharedRecursiveLock::SharedGuard read(database.readLock());
    if (!view) {
        committedOnly();
        return;
    }
    // The pending entry of an id stands in for its slot; a removal hides it.
    auto pending = view->begin();
    for (uint64_t id = 0;;) {
        while (id < slotTotal && !array.isOccupied(ObjectId(id)))
            ++id;
        if (pending != view->end() && (id >= slotTotal || pending->first <= id)) {
            if (pending->first == id)
                ++id;
            if (pending->second.isValid())
                visit(pending->second);
            ++pending;
            continue;
        }
        if (id >= slotTotal)
            return;
        visit(array.slot(ObjectId(id)));
        ++id;
    }
}

} // namespace Archive
