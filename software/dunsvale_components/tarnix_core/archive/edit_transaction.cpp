#include "tarnix_core/archive/edit_transaction.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

namespace Archive {

PendingEdits::ArrayEdits &PendingEdits::arrayEdits(ArrayId arrayId)
{
    if (arrayId >= m_arrays.size())
        m_arrays.resize(static_cast<size_t>(arrayId) + 1);
    return m_arrays[arrayId];
}

PendingEdit *PendingEdits::find(const EditKey &key)
{
    if (key.first >= m_arrays.size())
        return nullptr;
    ArrayEdits &edits = m_arrays[key.first];
    auto found = edits.find(key.second);
    return found != edits.end() ? &found->second : nullptr;
}

bool PendingEdits::emplace(const EditKey &key, PendingEdit edit)
{
    const bool added = arrayEdits(key.first).emplace(key.second, std::move(edit)).second;
    m_size += added ? 1 : 0;
    return added;
}

PendingEdit &PendingEdits::operator[](const EditKey &key)
{
    ArrayEdits &edits = arrayEdits(key.first);
    const size_t before = edits.size();
    PendingEdit &edit = edits[key.second];
    m_size += edits.size() - before;
    return edit;
}

void PendingEdits::clear()
{
    for (ArrayEdits &edits : m_arrays)
        if (!edits.empty())
            edits.clear();
    m_size = 0;
}

EditTransaction::EditTransaction(uint32_t dbId)
{
    Database &database = Database::find(dbId);
    m_dbId = database.dbId();
    database.startEditTransaction();
}

EditTransaction::~EditTransaction()
{
    if (m_committed)
        return;
    try {
        abandon();
    } catch (const std::exception &) {
        // The transaction is gone either way; a destructor cannot report more.
    }
}

void EditTransaction::commit()
{
    Database::find(m_dbId).commitContext();
    m_committed = true;
}

void EditTransaction::abandon()
{
    Database::find(m_dbId).abandonEditTransaction();
}

bool runInEditTransaction(const std::function<void()> &edit, const std::function<void()> &failure,
                          const std::function<void()> &success, uint32_t dbId)
{
    try {
        EditTransaction scope(dbId);
        edit();
        scope.commit();
    } catch (const archive_exception &) {
        if (failure)
            failure();
        return false;
    }
    if (success)
        success();
    return true;
}

bool inEditTransaction(uint32_t dbId)
{
    return Database::find(dbId).inEditTransaction();
}

ObjectPtr<ObjectBase> editObject(ArrayId arrayId, ObjectId objectId, uint32_t dbId)
{
    return Database::find(dbId).editObject(arrayId, objectId);
}

ObjectPtr<ObjectBase> editObjectAt(const ObjectTag &tag)
{
    return Database::find(tag.dbId).editObject(tag.arrayId, tag.objectId);
}

void addObject(ArrayId arrayId, ObjectId &id, ObjectPtr<ObjectBase> &object, uint32_t dbId)
{
    Database::find(dbId).addObject(arrayId, id, object);
}

void removeObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t dbId)
{
    Database::find(dbId).removeObject(arrayId, object);
}

void restoreObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t expected, uint32_t dbId)
{
    Database::find(dbId).restoreObject(arrayId, object, expected);
}

EditIterator<ObjectBase> editObjects(ArrayId arrayId, uint32_t dbId)
{
    return Database::find(dbId).editObjects(arrayId);
}

void startRecordingEdits(uint32_t dbId)
{
    Database::find(dbId).startRecordingEdits();
}

EditUndoData stopRecordingEdits(uint32_t dbId)
{
    return Database::find(dbId).stopRecordingEdits();
}

EditUndoData pendingUndoData(uint32_t dbId)
{
    return Database::find(dbId).pendingUndoData();
}

void applyEditUndoData(const EditUndoData &data, uint32_t dbId)
{
    Database::find(dbId).applyEditUndoData(data);
}

} // namespace Archive
