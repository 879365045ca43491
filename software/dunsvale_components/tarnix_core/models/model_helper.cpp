#include "tarnix_core/models/model_helper.h"

namespace Tarnix {

void ModelHelper::emitRowsChanged(const QAbstractItemModel *model, const bitvector &rows, int firstColumn,
                                  int lastColumn)
{
    if (!model || rows.none())
        return;
    const int first = firstColumn == -1 ? 0 : firstColumn;
    const int last = lastColumn == -1 ? model->columnCount(QModelIndex()) - 1 : lastColumn;
    rows.forEachRun([&](uint64_t firstRow, uint64_t lastRow) {
        emitDataChanged(model->index(int(firstRow), first, QModelIndex()),
                        model->index(int(lastRow), last, QModelIndex()));
    });
}

} // namespace Tarnix
