#pragma once

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QAbstractListModel>
#include <QString>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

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

    struct Entry
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        QString name;
        Archive::ObjectPtr<Archive::ObjectBase> object;
    };

    using NameFunction = std::function<QString(Archive::ObjectId)>;
    using DataChangeTest = std::function<bool(const Archive::ObjectPtr<Archive::ObjectBase> &oldObject,
                                              const Archive::ObjectPtr<Archive::ObjectBase> &newObject)>;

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
    struct ById {};
    using Entries = boost::multi_index_container<
        Entry, boost::multi_index::indexed_by<
                   boost::multi_index::random_access<>,
                   boost::multi_index::ordered_unique<boost::multi_index::tag<ById>,
                                                      boost::multi_index::member<Entry, Archive::ObjectId, &Entry::id>>>>;
    Entries m_entries;
};

} // namespace Tarnix

using Tarnix::ArchiveObjectModel;
