#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_engine/appengine/usage_tracker.h"

namespace UsageTracker {

namespace {

struct UsageNumberSlot
{
    FreeUserNumbers *pool = nullptr;
    UserNumberIndex *index = nullptr;
};

// The usage record that holds the sets of a kind; -1 for a kind without one.
ObjectId usageNumberRecordOf(quint32 kind)
{
    switch (kind) {
    case 2:
        return FixtureUsage::Kind;
    case 5:
        return GroupUsage::Kind;
    case 6:
        return StaticSceneUsage::Kind;
    case 14:
        return TimelineUsage::Kind;
    case 16:
        return TriggerUsage::Kind;
    case 19:
        return ControllerUsage::Kind;
    case 21:
        return KinetPowerSupplyUsage::Kind;
    case 24:
    case 25:
        return InterfaceControlUsage::Kind;
    case 36:
        return CompositionUsage::Kind;
    case 41:
        return IoMInstanceUsage::Kind;
    case 43:
        return AdjustmentUsage::Kind;
    case 44:
        return PixtureGroupUsage::Kind;
    case 45:
        return SpaceUsage::Kind;
    case 46:
    case 47:
        return TagUsage::Kind;
    case 48:
        return SceneUsage::Kind;
    case 50:
        return StationUsage::Kind;
    case PixtureArray:
        return PixtureUsage::Kind;
    default:
        return Archive::INVALID_OBJECT;
    }
}

FreeUserNumbers *usageNumberOwnerPool(PoolsByOwner &pools, ObjectId owner, bool create, quint32 size)
{
    if (create)
        return &poolOf(pools, owner, size);
    const auto found = pools.find(owner);
    return found == pools.end() ? nullptr : &found->second;
}

template <class R> R *usageNumberCast(Archive::ObjectBase *record) { return dynamic_cast<R *>(record); }

// The kind's set in the given record; per-owner sets are created only when
// asked to.
UsageNumberSlot usageNumberSlot(Archive::ObjectBase *record, quint32 kind, ObjectId owner, bool create)
{
    UsageNumberSlot slot;
    if (!record)
        return slot;
    const quint32 ownerSize = kind == 41 ? IoMInstancePoolSize : DefaultPoolSize;
    const auto owned = [&](PoolsByOwner &pools) { return usageNumberOwnerPool(pools, owner, create, ownerSize); };
    switch (kind) {
    case 2:
        if (auto *r = usageNumberCast<FixtureUsage>(record))
            slot = {&r->userNumbers, &r->userNumberIndex};
        break;
    case 5:
        if (auto *r = usageNumberCast<GroupUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 6:
        if (auto *r = usageNumberCast<StaticSceneUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 14:
        if (auto *r = usageNumberCast<TimelineUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 16:
        if (auto *r = usageNumberCast<TriggerUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 19:
        if (auto *r = usageNumberCast<ControllerUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 21:
        if (auto *r = usageNumberCast<KinetPowerSupplyUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 24:
    case 25:
        if (auto *r = usageNumberCast<InterfaceControlUsage>(record))
            slot.pool = owned(kind == 24 ? r->pageNumbersByConfiguration : r->switcherNumbersByConfiguration);
        break;
    case 36:
        if (auto *r = usageNumberCast<CompositionUsage>(record))
            slot.pool = owned(r->userNumbersByOwner);
        break;
    case 41:
        if (auto *r = usageNumberCast<IoMInstanceUsage>(record))
            slot.pool = owned(r->userNumbersByOwner);
        break;
    case 43:
        if (auto *r = usageNumberCast<AdjustmentUsage>(record))
            slot.pool = owned(r->userNumbersByOwner);
        break;
    case 44:
        if (auto *r = usageNumberCast<PixtureGroupUsage>(record))
            slot.pool = owned(r->userNumbersByOwner);
        break;
    case 45:
        if (auto *r = usageNumberCast<SpaceUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 46:
        if (auto *r = usageNumberCast<TagUsage>(record))
            slot.pool = &r->userNumbers;
        break;
    case 47:
        if (auto *r = usageNumberCast<TagUsage>(record))
            slot.pool = owned(r->tagNumbersBySet);
        break;
    case 48:
        if (auto *r = usageNumberCast<SceneUsage>(record))
            slot = {&r->userNumbers, &r->userNumberIndex};
        break;
    case 50:
        if (auto *r = usageNumberCast<StationUsage>(record))
            slot = {&r->userNumbers, &r->userNumberIndex};
        break;
    case PixtureArray:
        if (auto *r = usageNumberCast<PixtureUsage>(record))
            slot.pool = owned(r->userNumbersByOwner);
        break;
    default:
        break;
    }
    return slot;
}

// Reads the kind's set: the latest view, except spaces, whose numbers are
// read as committed.
template <class Read> auto usageNumberRead(quint32 kind, ObjectId owner, uint32_t dbId, Read read)
{
    const ObjectId recordKind = usageNumberRecordOf(kind);
    Archive::ObjectPtr<Archive::ObjectBase> record;
    if (recordKind != Archive::INVALID_OBJECT) {
        record = kind == 45 ? Archive::getObject(UsageArray, recordKind, dbId)
                            : Archive::getLatestObject(UsageArray, recordKind, dbId);
    }
    // The record is not changed: per-owner sets are looked up, not created.
    const UsageNumberSlot slot = usageNumberSlot(record.get(), kind, owner, false);
    return read(static_cast<const FreeUserNumbers *>(slot.pool), static_cast<const UserNumberIndex *>(slot.index));
}

// The kind's set opened for edit in the calling thread's transaction; an
// empty slot for a kind without a set.
template <class Edit> void usageNumberEdit(quint32 kind, ObjectId owner, uint32_t dbId, Edit edit)
{
    const ObjectId recordKind = usageNumberRecordOf(kind);
    if (recordKind == Archive::INVALID_OBJECT)
        return;
    Archive::Database &database = Archive::Database::find(dbId);
    Archive::ObjectPtr<Archive::ObjectBase> record(database.editObject(UsageArray, recordKind));
    const UsageNumberSlot slot = usageNumberSlot(record.get(), kind, owner, true);
    if (slot.pool)
        edit(*slot.pool, slot.index);
}

bool usageNumberInRange(const FreeUserNumbers &pool, quint32 number) { return number < pool.capacity(); }

} // namespace

quint32 allocateUserNumber(quint32 kind, ObjectId owner, uint32_t dbId)
{
    quint32 number = 0;
    usageNumberEdit(kind, owner, dbId, [&](FreeUserNumbers &pool, UserNumberIndex *index) {
        number = pool.allocate();
        if (number && index)
            index->insert(owner, number);
    });
    return number;
}

void claimUserNumber(quint32 kind, quint32 number, bool moveCursor, ObjectId owner, uint32_t dbId)
{
    usageNumberEdit(kind, owner, dbId, [&](FreeUserNumbers &pool, UserNumberIndex *index) {
        if (!usageNumberInRange(pool, number))
            return;
        // A number already taken (a duplicate or 0 in a damaged project) is
        // not counted twice, so the in-use count keeps matching the bits.
        if (pool.isFree(number))
            pool.take(number, moveCursor);
        if (index)
            index->insert(owner, number);
    });
}

void releaseUserNumber(quint32 kind, quint32 number, ObjectId owner, uint32_t dbId)
{
    usageNumberEdit(kind, owner, dbId, [&](FreeUserNumbers &pool, UserNumberIndex *index) {
        if (!usageNumberInRange(pool, number))
            return;
        pool.release(number);
        if (index)
            index->eraseObject(owner);
    });
}

quint32 nextFreeUserNumber(quint32 kind, quint32 from, bool forward, ObjectId owner, uint32_t dbId)
{
    return usageNumberRead(kind, owner, dbId, [&](const FreeUserNumbers *pool, const UserNumberIndex *) {
        return pool ? pool->nextFree(from, forward) : 0u;
    });
}

bool isUserNumberFree(quint32 kind, quint32 number, ObjectId owner, uint32_t dbId)
{
    return usageNumberRead(kind, owner, dbId, [&](const FreeUserNumbers *pool, const UserNumberIndex *) {
        return pool && usageNumberInRange(*pool, number) && pool->isFree(number);
    });
}

quint32 peekUserNumber(quint32 kind, ObjectId owner, uint32_t dbId)
{
    return usageNumberRead(kind, owner, dbId, [&](const FreeUserNumbers *pool, const UserNumberIndex *) {
        return pool ? pool->peekNext() : 0u;
    });
}

ObjectId nextByUserNumber(quint32 kind, ObjectId objectId, uint32_t dbId)
{
    return usageNumberRead(kind, Archive::INVALID_OBJECT, dbId, [&](const FreeUserNumbers *, const UserNumberIndex *index) {
        return index ? index->next(objectId) : Archive::INVALID_OBJECT;
    });
}

ObjectId previousByUserNumber(quint32 kind, ObjectId objectId, uint32_t dbId)
{
    return usageNumberRead(kind, Archive::INVALID_OBJECT, dbId, [&](const FreeUserNumbers *, const UserNumberIndex *index) {
        return index ? index->previous(objectId) : Archive::INVALID_OBJECT;
    });
}

} // namespace UsageTracker
