/*
 * Puts one optional extra row after the rows of a flat source model. Row numbers are the same on
 * both sides, so mapping only has to keep the extra row out, and the internal id of an index tells
 * the two sorts apart: 0 for a source row, 1 for the extra one. Reads of source rows go through
 * the base class to the source, those of the extra row go to the subclass. Source signals are
 * repeated as the proxy's own, and their connections are kept so that a change of source can drop
 * them.
 */
#include "orbisk/models/dummy_row_proxy_model.h"

DummyRowProxyModel::DummyRowProxyModel(QAbstractItemModel *source, QObject *parent) : QAbstractProxyModel(parent)
{
    // No reset here: the subclass's answers are not there yet.
    QAbstractProxyModel::setSourceModel(source);
    connectSource();
}

// The old connections go first, otherwise the previous model would keep driving this proxy. All of
// it lies inside one reset, so views drop their indexes and count again. A null source is accepted
// and leaves at most the extra row.
void DummyRowProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    connectSource();
    endResetModel();
}

void DummyRowProxyModel::connectSource()
{
    QAbstractItemModel *source = sourceModel();
    if (!source)
        return;
    m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QVector<int> &roles) {
                                 emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
                             });
    // Source rows map one to one and the extra row stays last, so the
    // source's row changes can be passed on with the same numbers; without
    // them views would keep a stale row count.
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 // Begin and end test the same parent, so they stay paired. With 3
                                 // source rows, adding 2 at the end announces rows 3 to 4 and
                                 // pushes the extra row from 3 to 5.
                                 if (!parent.isValid())
                                     beginInsertRows(QModelIndex(), first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        if (!parent.isValid())
            endInsertRows();
    });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (!parent.isValid())
                                     beginRemoveRows(QModelIndex(), first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
        if (!parent.isValid())
            endRemoveRows();
    });
    m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                             [this] { beginResetModel(); });
    m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // Layout changes and moves become full resets, which spares remapping persistent indexes; the
    // price is that views lose their selection and current index.
    m_connections << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                             [this] { beginResetModel(); });
    m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, [this] { endResetModel(); });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { beginResetModel(); });
    m_connections << connect(source, &QAbstractItemModel::rowsMoved, this, [this] { endResetModel(); });
}

int DummyRowProxyModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

int DummyRowProxyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return sourceRows() + (hasDummyRow() ? 1 : 0);
}

int DummyRowProxyModel::columnCount(const QModelIndex &parent) const
{
    // Without a source one column remains, so that the extra row still has a cell.
    if (parent.isValid() || !sourceModel())
        return parent.isValid() ? 0 : 1;
    return sourceModel()->columnCount();
}

QModelIndex DummyRowProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    // With 3 source rows, rows 0 to 2 get id 0 and row 3 gets id 1. The range check has already
    // refused row 3 when there is no extra row.
    return createIndex(row, column, quintptr(row < sourceRows() ? 0 : 1));
}

QModelIndex DummyRowProxyModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

bool DummyRowProxyModel::hasChildren(const QModelIndex &parent) const
{
    // Flat: only the root has rows, the extra one included.
    return !parent.isValid() && rowCount() > 0;
}

QModelIndex DummyRowProxyModel::buddy(const QModelIndex &index) const
{
    // The base class looks for the buddy through mapToSource, which has no index for the extra
    // row. Views edit the buddy, so an invalid one would make that row impossible to edit.
    if (isDummyRow(index))
        return index;
    return QAbstractProxyModel::buddy(index);
}

QModelIndex DummyRowProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || isDummyRow(proxyIndex) || !sourceModel())
        return QModelIndex();
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex DummyRowProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    // The id must match what index() gives a source row, or the two indexes of one cell would not
    // compare equal.
    return createIndex(sourceIndex.row(), sourceIndex.column(), quintptr(0));
}

QVariant DummyRowProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (isDummyRow(index))
        return dummyRowData(index.column(), role);
    return QAbstractProxyModel::data(index, role);
}

Qt::ItemFlags DummyRowProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isDummyRow(index))
        return dummyRowFlags(index.column());
    return QAbstractProxyModel::flags(index);
}
