/*
 * Presents archive objects to Qt views as a list with one column. The rows live in m_entries, and
 * notifier turns that container's callbacks into the signals a model must send, which covers array
 * changes, announced appends and row removal. Filling in bulk and clearing use a model reset
 * instead.
 */
#include "tarnix_core/models/archive_object_model.h"


#include <QAbstractProxyModel>
#include <QCoreApplication>


namespace Tarnix {

ArchiveObjectModel::ArchiveObjectModel(QObject *parent) : QAbstractListModel(parent) {}

QVariant ArchiveObjectModel::data(const QModelIndex &index, int role) const
{
    // The row is checked first because the entry pointer below is dereferenced without a test.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Entry &entry = *m_entries.entryAt(index.row());
    if (role == Qt::DisplayRole && index.column() == 0)
        return entry.name;
    if (role == ObjectIdRole)
        return QVariant::fromValue<uint>(entry.id);
    return QVariant();
}

QVariant ArchiveObjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QCoreApplication::translate("ArchiveObjectModel", "Name");
    return QVariant();
}

QHash<int, QByteArray> ArchiveObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ObjectIdRole, QByteArrayLiteral("objectId"));
    return names;
}

int ArchiveObjectModel::rowCount(const QModelIndex &parent) const
{
    // A list: a row has no children, or views would nest it without end.
    return parent.isValid() ? 0 : m_entries.count();
}

int ArchiveObjectModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

int ArchiveObjectModel::rowOf(Archive::ObjectId id) const
{
    return m_entries.rowOf(id);
}

const ArchiveObjectModel::Entry *ArchiveObjectModel::entryAt(int row) const
{
    return m_entries.entryAt(row);
}

// Unwraps stacked proxies by recursion and maps the index back on the way out. A null or foreign
// model, an id without a row, or a row filtered out by a proxy gives an invalid index.
QModelIndex ArchiveObjectModel::findIndex(const QAbstractItemModel *model, Archive::ObjectId id)
{
    if (const auto *list = qobject_cast<const ArchiveObjectModel *>(model))
        return list->index(list->rowOf(id), 0, QModelIndex());
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        const QModelIndex source = findIndex(proxy->sourceModel(), id);
        return source.isValid() ? proxy->mapFromSource(source) : QModelIndex();
    }
    return QModelIndex();
}

// The callbacks capture this, so a notifier must not outlive the model. Qt needs the begin call
// before the rows change and the end call after; first and last are both inclusive.
ArchiveObjectRows::Notifier ArchiveObjectModel::notifier()
{
    ArchiveObjectRows::Notifier notify;
    notify.changed = [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); };
    notify.aboutToRemove = [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); };
    notify.removed = [this](int, int) { endRemoveRows(); };
    notify.aboutToInsert = [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); };
    notify.inserted = [this](int, int) { endInsertRows(); };
    return notify;
}

void ArchiveObjectModel::applyArrayChanges(const Archive::ArrayChangeSignal &changes, const NameFunction &nameOf,
                                           const DataChangeTest &isDataChange)
{
    m_entries.applyChanges(changes, nameOf, isDataChange, notifier(), true, 0);
}

void ArchiveObjectModel::appendEntries(std::vector<Entry> entries)
{
    // Entries added here are keyed by their own object id, as in appendEntriesInReset.
    for (Entry &entry : entries)
        entry.key = entry.id;
    m_entries.appendAnnounced(std::move(entries), notifier());
}

void ArchiveObjectModel::removeRowSet(const bitvector &rows)
{
    std::vector<bool> marked(size_t(m_entries.count()), false);
    // The two lengths may differ: with five rows and three bits, rows 3 and 4 stay unmarked, and
    // bits beyond the last row are ignored.
    for (size_t row = 0; row < marked.size() && row < rows.size(); ++row)
        marked[row] = rows.test(row);
    m_entries.removeAnnounced(marked, notifier());
}

void ArchiveObjectModel::appendEntriesInReset(std::vector<Entry> entries)
{
    // One reset replaces the insert signals, at the price that views drop their selection and
    // persistent indexes.
    beginResetModel();
    m_entries.reserve(size_t(m_entries.count()) + entries.size());
    for (Entry &entry : entries) {
        entry.key = entry.id;
        m_entries.push(std::move(entry));
    }
    endResetModel();
}

void ArchiveObjectModel::updateEntry(int row, const QString &name,
                                     const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    m_entries.update(row, name, object);
}

void ArchiveObjectModel::clearEntries()
{
    // The rows must vanish between the two reset calls, so that views let go of their indexes
    // first and read the empty list afterwards.
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

} // namespace Tarnix
