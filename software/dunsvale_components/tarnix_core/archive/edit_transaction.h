#pragma once

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/archive/object_tag.h"
#include "tarnix_core/util/flat_map.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace Archive {

enum class EditKind : uint32_t
{
    Edit = 0,
    Add = 1,
    Remove = 2,
    ReleaseId = 4,
    Restore = 5,
};

// One pending change of a transaction. expected: for Remove the sequence the
// slot must still have; for Restore the removed object's sequence, or
// 0xFFFFFFFF for no check.
struct PendingEdit
{
    EditKind kind = EditKind::Edit;
    ObjectPtr<ObjectBase> handle;
    uint32_t expected = 0;
};

using EditKey = std::pair<ArrayId, ObjectId>;
// A thread's transaction: at most one pending edit per (array, object),
// walked in that order.
using PendingEdits = Tarnix::FlatMap<EditKey, PendingEdit, Tarnix::IdPairHash>;

// Starts the calling thread's transaction; abandons it on destruction unless
// committed.
class EditTransaction
{
public:
    explicit EditTransaction(uint32_t dbId = 0);
    ~EditTransaction();
    EditTransaction(const EditTransaction &) = delete;
    EditTransaction &operator=(const EditTransaction &) = delete;

    void commit();
    void abandon();
    bool committed() const { return m_committed; }

private:
    bool m_committed = false;
    uint32_t m_dbId;
};

// Runs the edit in a new transaction and commits it. An archive error
// (a failed start included) abandons what this call started, calls the
// failure callback and answers false.
bool runInEditTransaction(const std::function<void()> &edit, const std::function<void()> &failure = {},
                          const std::function<void()> &success = {}, uint32_t dbId = 0);
bool inEditTransaction(uint32_t dbId = 0);

ObjectPtr<ObjectBase> editObject(ArrayId arrayId, ObjectId objectId, uint32_t dbId = 0);
ObjectPtr<ObjectBase> editObjectAt(const ObjectTag &tag);
// id INVALID_OBJECT asks for any free id; the chosen one is written back.
void addObject(ArrayId arrayId, ObjectId &id, ObjectPtr<ObjectBase> &object, uint32_t dbId = 0);
void removeObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t dbId = 0);
void restoreObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t expected, uint32_t dbId = 0);
EditIterator<ObjectBase> editObjects(ArrayId arrayId, uint32_t dbId = 0);

void startRecordingEdits(uint32_t dbId = 0);
EditUndoData stopRecordingEdits(uint32_t dbId = 0);
EditUndoData pendingUndoData(uint32_t dbId = 0);
void applyEditUndoData(const EditUndoData &data, uint32_t dbId = 0);

} // namespace Archive
