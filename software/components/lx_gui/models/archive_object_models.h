#pragma once

#include "tarnix_core/models/archive_object_rows.h"

#include <QObject>

namespace ArchiveObjectModels {

using Entry = Tarnix::ArchiveObjectEntry;

// The rows of one archive array for a model that shows several arrays: it
// is no item model, so its owner maps these row signals to its own levels.
class Data : public QObject
{
    Q_OBJECT
public:
    using NameFunction = Tarnix::ArchiveObjectRows::NameFunction;
    using DataChangeTest = Tarnix::ArchiveObjectRows::DataChangeTest;

    explicit Data(int kind) : kind(kind) {}

    int count() const { return m_rows.count(); }
    const Entry *entryAt(int row) const { return m_rows.entryAt(row); }
    int rowOf(Archive::ObjectId id) const { return m_rows.rowOf(id); }

    void append(Entry entry);
    void updateEntry(const Archive::ObjectPtr<Archive::ObjectBase> &object, const QString &name, bool notify);
    void removeRows(int first, int last);
    void applyChanges(const Archive::ArrayChangeSignal &changes, const NameFunction &nameOf,
                      const DataChangeTest &isDataChange = DataChangeTest());
    // Silent: owners call it inside a model reset.
    void clear() { m_rows.clear(); }

    const int kind;

signals:
    void dataChanged(int firstRow, int lastRow);
    void rowsAboutToBeInserted(int firstRow, int lastRow);
    void rowsAboutToBeRemoved(int firstRow, int lastRow);
    void rowsInserted(int firstRow, int lastRow);
    void rowsRemoved(int firstRow, int lastRow);

private:
    Tarnix::ArchiveObjectRows::Notifier notifier();

    Tarnix::ArchiveObjectRows m_rows;
};

} // namespace ArchiveObjectModels
