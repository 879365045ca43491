#pragma once

#include "tarnix_core/models/archive_object_rows.h"
#include "tarnix_core/util/bitvector.h"

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <vector>

namespace Tarnix {

// The list of the objects of one archive array, one row per object, kept
// current by the subclass from the array's change signals.
class ArchiveObjectModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int ObjectIdRole = 257;

    // The key of a row is its object's id.
    using Entry = ArchiveObjectEntry;
    using NameFunction = ArchiveObjectRows::NameFunction;
    using DataChangeTest = ArchiveObjectRows::DataChangeTest;

    explicit ArchiveObjectModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    int rowOf(Archive::ObjectId id) const;
    const Entry *entryAt(int row) const;

    // Sees through any chain of proxy models down to an ArchiveObjectModel.
    static QModelIndex findIndex(const QAbstractItemModel *model, Archive::ObjectId id);

    void applyArrayChanges(const Archive::ArrayChangeSignal &changes, const NameFunction &nameOf,
                           const DataChangeTest &isDataChange = DataChangeTest());
    void appendEntries(std::vector<Entry> entries);
    void removeRowSet(const bitvector &rows);

protected:
    // Empties the model inside a reset, for subclasses that refill it.
    void clearEntries();
    // Appends inside one model reset, skipping ids already present.
    void appendEntriesInReset(std::vector<Entry> entries);
    // A row's name and object after a change; the caller signals it.
    void updateEntry(int row, const QString &name, const Archive::ObjectPtr<Archive::ObjectBase> &object);

private:
    ArchiveObjectRows::Notifier notifier();

    ArchiveObjectRows m_entries;
};

} // namespace Tarnix

using Tarnix::ArchiveObjectModel;
