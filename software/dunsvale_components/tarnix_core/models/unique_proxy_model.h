#pragma once

#include <QAbstractProxyModel>
#include <QMetaObject>

#include <map>
#include <set>
#include <vector>

namespace Tarnix {

// One row per distinct value of one column and role of the source model,
// in order of first appearance.
class UniqueProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit UniqueProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    void setRole(int role);
    int role() const { return m_role; }
    int column() const { return m_column; }

    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    bool rebuildOnSourceChange = true;

private:
    void rebuild();
    void rebuildIfFollowing();

    int m_column = 0;
    int m_role = Qt::DisplayRole;
    std::map<int, int> m_sourceToProxy;
    std::map<int, std::set<int>> m_proxyToSource;
    std::vector<QMetaObject::Connection> m_sourceConnections;
};

} // namespace Tarnix

using Tarnix::UniqueProxyModel;
