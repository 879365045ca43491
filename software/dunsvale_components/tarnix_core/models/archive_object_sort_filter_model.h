#pragma once

#include <QSortFilterProxyModel>

namespace Tarnix {

// Rows that stand for no object come first, then names in natural order.
class ArchiveObjectSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ArchiveObjectSortFilterModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace Tarnix

using Tarnix::ArchiveObjectSortFilterModel;
