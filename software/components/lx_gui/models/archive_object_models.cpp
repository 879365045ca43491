/*
 * Wraps the rows of one archive array and announces each change to them as Qt signals. Bulk
 * changes and appends go through the row store, which reports back through the callbacks of
 * notifier(); single updates and removals emit their signals here.
 */
#include "lx_gui/models/archive_object_models.h"

namespace ArchiveObjectModels {

// The callbacks capture this, so a notifier must not outlive the object; it is made anew for each
// call.
Tarnix::ArchiveObjectRows::Notifier Data::notifier()
{
    Tarnix::ArchiveObjectRows::Notifier notify;
    notify.changed = [this](int row) { emit dataChanged(row, row); };
    notify.aboutToRemove = [this](int first, int last) { emit rowsAboutToBeRemoved(first, last); };
    notify.removed = [this](int first, int last) { emit rowsRemoved(first, last); };
    notify.aboutToInsert = [this](int first, int last) { emit rowsAboutToBeInserted(first, last); };
    notify.inserted = [this](int first, int last) { emit rowsInserted(first, last); };
    return notify;
}

void Data::append(Entry entry)
{
    std::vector<Entry> one;
    // Moved in, since an initialiser list would copy the entry.
    one.push_back(std::move(entry));
    m_rows.appendAnnounced(std::move(one), notifier());
}

void Data::updateEntry(const Archive::ObjectPtr<Archive::ObjectBase> &object, const QString &name, bool notify)
{
    const Archive::ObjectId id = object.isValid() ? object->objectId() : Archive::INVALID_OBJECT;
    const int row = m_rows.rowOf(id);
    // An object without a row here is ignored.
    if (row < 0)
        return;
    m_rows.update(row, name, object);
    if (notify)
        emit dataChanged(row, row);
}

void Data::removeRows(int first, int last)
{
    if (first < 0 || last < first || last >= count())
        return;
    // Emitted while the rows still exist, so an owner can begin its own removal first.
    emit rowsAboutToBeRemoved(first, last);
    m_rows.erase(first, last);
    emit rowsRemoved(first, last);
}

void Data::applyChanges(const Archive::ArrayChangeSignal &changes, const NameFunction &nameOf,
                        const DataChangeTest &isDataChange)
{
    m_rows.applyChanges(changes, nameOf, isDataChange, notifier(), false, uint32_t(kind));
}

} // namespace ArchiveObjectModels
