#pragma once

#include <QAbstractItemModel>
#include <QVariant>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Tarnix {

// A node of a TreeModel: owns its children and keeps its cells by (column, role).
class TreeModelItem
{
public:
    // A parent takes ownership and appends the item as its last child.
    explicit TreeModelItem(TreeModelItem *parent = nullptr);
    virtual ~TreeModelItem();

    TreeModelItem(const TreeModelItem &) = delete;
    TreeModelItem &operator=(const TreeModelItem &) = delete;

    virtual Qt::ItemFlags flags() const;
    virtual QVariant data(int column, int role) const;

    bool setData(int column, const QVariant &value, int role);

    TreeModelItem *parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    TreeModelItem *child(int row) const;
    int row() const;
    int indexOf(const TreeModelItem *child) const;
    // Deletes every child and, with them, their subtrees.
    void removeChildren() { m_children.clear(); }

private:
    TreeModelItem *m_parent;
    std::vector<std::unique_ptr<TreeModelItem>> m_children;
    std::map<std::pair<int, int>, QVariant> m_cells;
};

class TreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TreeModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TreeModelItem *rootItem() { return &m_root; }
    TreeModelItem *itemFor(const QModelIndex &index) const;

private:
    TreeModelItem m_root;
};

} // namespace Tarnix

using Tarnix::TreeModel;
using Tarnix::TreeModelItem;
