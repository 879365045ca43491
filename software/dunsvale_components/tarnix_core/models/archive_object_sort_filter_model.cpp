#include "tarnix_core/models/archive_object_sort_filter_model.h"

#include "tarnix_core/models/archive_object_model.h"
#include "tarnix_core/util/natural_compare.h"

namespace Tarnix {

ArchiveObjectSortFilterModel::ArchiveObjectSortFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

bool ArchiveObjectSortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    bool leftOk = false;
    bool rightOk = false;
    const uint leftId = left.data(ArchiveObjectModel::ObjectIdRole).toUInt(&leftOk);
    const uint rightId = right.data(ArchiveObjectModel::ObjectIdRole).toUInt(&rightOk);
    if (leftOk && rightOk) {
        // Two such rows are equal: a comparison that calls a row less than
        // itself breaks the sort.
        if (leftId == 0xFFFFFFFFu)
            return rightId != 0xFFFFFFFFu;
        if (rightId == 0xFFFFFFFFu)
            return false;
    }
    return naturalCompare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}

} // namespace Tarnix
