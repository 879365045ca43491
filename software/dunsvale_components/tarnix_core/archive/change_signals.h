#pragma once

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/node_pool.h"
#include "tarnix_core/util/transponder_set.h"

#include <QMetaType>

#include <memory>
#include <set>

namespace Archive {

// One changed object of one commit: the version now stored (empty when it
// was removed) and the version before (empty when it was added or restored).
struct ArrayObjectChange
{
    ObjectId objectId = INVALID_OBJECT;
    ObjectPtr<ObjectBase> newObject;
    ObjectPtr<ObjectBase> oldObject;

    bool operator<(const ArrayObjectChange &other) const { return objectId < other.objectId; }
};

// At most one element per id, in id order.
using ChangeSet = std::set<ArrayObjectChange, std::less<ArrayObjectChange>, Tarnix::NodeAllocator<ArrayObjectChange>>;

// Every copy shares the one change set of its array and commit.
struct ArrayChangeSignal : Transponder::Signal
{
    ArrayChangeSignal() = default;
    ArrayChangeSignal(uint32_t dbId, ArrayId arrayId, std::shared_ptr<const ChangeSet> changes)
        : dbId(dbId), arrayId(arrayId), changes(std::move(changes))
    {}

    uint32_t dbId = NoId;
    ArrayId arrayId = NoId;
    std::shared_ptr<const ChangeSet> changes;
};

struct ObjectChangeSignal : Transponder::Signal
{
    ObjectChangeSignal() = default;
    ObjectChangeSignal(uint32_t dbId, ArrayId arrayId, ObjectId objectId, ObjectPtr<ObjectBase> newObject,
                       ObjectPtr<ObjectBase> oldObject)
        : dbId(dbId), arrayId(arrayId), objectId(objectId), newObject(std::move(newObject)),
          oldObject(std::move(oldObject))
    {}

    uint32_t dbId = NoId;
    ArrayId arrayId = NoId;
    ObjectId objectId = INVALID_OBJECT;
    ObjectPtr<ObjectBase> newObject;
    ObjectPtr<ObjectBase> oldObject;
};

// Merges the later changes into the earlier ones so that the result spans
// both periods; an object added and then removed leaves no trace.
void mergeChanges(ChangeSet &earlier, const ChangeSet &later);

} // namespace Archive

Q_DECLARE_METATYPE(Archive::ArrayChangeSignal)
Q_DECLARE_METATYPE(Archive::ObjectChangeSignal)
