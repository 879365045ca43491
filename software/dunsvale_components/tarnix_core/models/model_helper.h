#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QAbstractItemModel>

namespace Tarnix {

// Mixed into a model as a second base: tells views that a set of rows
// changed, one notification per run of consecutive rows.
class ModelHelper
{
public:
    virtual ~ModelHelper() = default;

    // Emits the model's dataChanged for the range with an empty role list.
    virtual void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) = 0;

    void emitRowsChanged(const QAbstractItemModel *model, const bitvector &rows, int firstColumn = -1,
                         int lastColumn = -1);
};

} // namespace Tarnix

using Tarnix::ModelHelper;
