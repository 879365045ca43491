#include "tarnix_core/models/archive_object_model.h"

#include "tarnix_core/util/bitvector_runs.h"

#include <QAbstractProxyModel>
#include <QCoreApplication>

#include <unordered_set>

namespace Tarnix {

ArchiveObjectModel::ArchiveObjectModel(QObject *parent) : QAbstractListModel(parent) {}

QVariant ArchiveObjectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Entry &entry = m_entries[size_t(index.row())];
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
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ArchiveObjectModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

int ArchiveObjectModel::rowOf(Archive::ObjectId id) const
{
    const auto &byId = m_entries.get<ById>();
    const auto found = byId.find(id);
    if (found == byId.end())
        return -1;
    return int(m_entries.project<0>(found) - m_entries.begin());
}

const ArchiveObjectModel::Entry *ArchiveObjectModel::entryAt(int row) const
{
    return row >= 0 && row < rowCount() ? &m_entries[size_t(row)] : nullptr;
}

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

void ArchiveObjectModel::applyArrayChanges(const Archive::ArrayChangeSignal &changes, const NameFunction &nameOf,
                                           const DataChangeTest &isDataChange)
{
    if (!changes.changes)
        return;
    std::vector<Entry> pending;
    bitvector removals{uint64_t(rowCount())};
    const int lastColumn = columnCount() - 1;
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const bool hasNew = change.newObject.isValid();
        const bool hasOld = change.oldObject.isValid();
        if (!hasOld) {
            if (hasNew)
                pending.push_back(Entry{change.objectId, nameOf(change.objectId), change.newObject});
            continue;
        }
        const int row = rowOf(change.objectId);
        if (row < 0)
            continue;
        if (!hasNew) {
            removals.setBit(uint32_t(row), false);
            continue;
        }
        m_entries.modify(m_entries.begin() + row, [&](Entry &entry) {
            entry.name = nameOf(change.objectId);
            entry.object = change.newObject;
        });
        if (!isDataChange || isDataChange(change.oldObject, change.newObject))
            emit dataChanged(index(row, 0), index(row, lastColumn));
    }
    removeRowSet(removals);
    appendEntries(std::move(pending));
}

void ArchiveObjectModel::appendEntries(std::vector<Entry> entries)
{
    // Announce only the rows that will really be inserted: ids already in the
    // model or repeated in the list are dropped first.
    std::unordered_set<Archive::ObjectId> seen;
    std::vector<Entry> fresh;
    fresh.reserve(entries.size());
    const auto &byId = m_entries.get<ById>();
    for (Entry &entry : entries) {
        if (byId.count(entry.id) || !seen.insert(entry.id).second)
            continue;
        fresh.push_back(std::move(entry));
    }
    if (fresh.empty())
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    m_entries.reserve(m_entries.size() + fresh.size());
    for (Entry &entry : fresh)
        m_entries.push_back(std::move(entry));
    endInsertRows();
}

void ArchiveObjectModel::removeRowSet(const bitvector &rows)
{
    bitvectorForEachRunShifted(rows, [this](uint64_t first, uint64_t last) {
        if (last >= m_entries.size())
            return;
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        endRemoveRows();
    });
}

void ArchiveObjectModel::appendEntriesInReset(std::vector<Entry> entries)
{
    beginResetModel();
    m_entries.reserve(m_entries.size() + entries.size());
    for (Entry &entry : entries)
        m_entries.push_back(std::move(entry));
    endResetModel();
}

void ArchiveObjectModel::updateEntry(int row, const QString &name,
                                     const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    if (row < 0 || row >= rowCount())
        return;
    m_entries.modify(m_entries.begin() + row, [&](Entry &entry) {
        entry.name = name;
        entry.object = object;
    });
}

void ArchiveObjectModel::clearEntries()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

} // namespace Tarnix
