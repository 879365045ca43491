/*
 * Narrows a scene model to the rows of one space and sorts them by number, with number 0 at the
 * end. Changing the space or the visibility of number 0 filters again, and resulting row changes
 * raise modelChanged, which keeps count current.
 */
#include "touch_engine/qml/qml_scene_filter_model.h"

#include "touch_engine/models/scene_object_model.h"

namespace Touch::V1 {

QmlSceneFilterModel::QmlSceneFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // Dynamic sorting has no effect until sort() has named a column, so this call is what turns
    // the order on.
    sort(0, Qt::AscendingOrder);
    connect(this, &QAbstractItemModel::modelReset, this, &QmlSceneFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &QmlSceneFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QmlSceneFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &QmlSceneFilterModel::modelChanged);
}

void QmlSceneFilterModel::setSpaceId(int id)
{
    if (id == m_spaceId)
        return;
    m_spaceId = id;
    invalidateFilter();
}

void QmlSceneFilterModel::setOffVisible(bool visible)
{
    if (visible == m_offVisible)
        return;
    m_offVisible = visible;
    invalidateFilter();
}

bool QmlSceneFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // No space is chosen yet, so no row passes.
    if (m_spaceId == -1 || !sourceModel())
        return false;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!m_offVisible && row.data(Touch::SceneObjectModel::NumberRole).toUInt() == 0)
        return false;
    return row.data(Touch::SceneObjectModel::SpaceRole).toUInt() == uint(m_spaceId);
}

bool QmlSceneFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const uint a = left.sibling(left.row(), 0).data(Touch::SceneObjectModel::NumberRole).toUInt();
    const uint b = right.sibling(right.row(), 0).data(Touch::SceneObjectModel::NumberRole).toUInt();
    // Zero sorts as if it were the largest number: 2, 0, 1 becomes 1, 2, 0. Equal numbers compare
    // false both ways, as a sort requires.
    return a != b && a != 0 && (b == 0 || a < b);
}

} // namespace Touch::V1
