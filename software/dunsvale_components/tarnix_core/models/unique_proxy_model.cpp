#include "tarnix_core/models/unique_proxy_model.h"

namespace Tarnix {

UniqueProxyModel::UniqueProxyModel(QObject *parent) : QAbstractProxyModel(parent) {}

void UniqueProxyModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        auto follow = [this](auto signal) {
            m_sourceConnections.push_back(connect(sourceModel(), signal, this, &UniqueProxyModel::rebuildIfFollowing));
        };
        follow(&QAbstractItemModel::modelReset);
        follow(&QAbstractItemModel::layoutChanged);
        follow(&QAbstractItemModel::rowsInserted);
        follow(&QAbstractItemModel::rowsRemoved);
        follow(&QAbstractItemModel::columnsInserted);
        follow(&QAbstractItemModel::columnsRemoved);
        follow(&QAbstractItemModel::dataChanged);
        m_sourceConnections.push_back(connect(source, &QObject::destroyed, this, [this] {
            QAbstractProxyModel::setSourceModel(nullptr);
            m_sourceConnections.clear();
            rebuild();
        }));
    }
    rebuild();
}

void UniqueProxyModel::setRole(int role)
{
    if (role == m_role)
        return;
    m_role = role;
    rebuild();
}

void UniqueProxyModel::rebuildIfFollowing()
{
    if (rebuildOnSourceChange)
        rebuild();
}

void UniqueProxyModel::rebuild()
{
    beginResetModel();
    m_sourceToProxy.clear();
    m_proxyToSource.clear();
    if (QAbstractItemModel *source = sourceModel()) {
        std::vector<QVariant> distinct;
        const int rows = source->rowCount();
        for (int i = 0; i < rows; ++i) {
            const QVariant value = source->data(source->index(i, m_column), m_role);
            size_t n = 0;
            while (n < distinct.size() && !(distinct[n] == value))
                ++n;
            if (n == distinct.size())
                distinct.push_back(value);
            m_sourceToProxy[i] = int(n);
            m_proxyToSource[int(n)].insert(i);
        }
    }
    endResetModel();
}

QModelIndex UniqueProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    const auto found = m_sourceToProxy.find(sourceIndex.row());
    if (found == m_sourceToProxy.end())
        return QModelIndex();
    return createIndex(found->second, sourceIndex.column());
}

QModelIndex UniqueProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return QModelIndex();
    const auto found = m_proxyToSource.find(proxyIndex.row());
    if (found == m_proxyToSource.end() || found->second.empty())
        return QModelIndex();
    return sourceModel()->index(*found->second.begin(), proxyIndex.column(), QModelIndex());
}

QModelIndex UniqueProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex UniqueProxyModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int UniqueProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_proxyToSource.size());
}

int UniqueProxyModel::columnCount(const QModelIndex &parent) const
{
    if (!sourceModel() || parent.isValid())
        return 0;
    return sourceModel()->columnCount(QModelIndex());
}

} // namespace Tarnix
