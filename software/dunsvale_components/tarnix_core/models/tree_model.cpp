#include "tarnix_core/models/tree_model.h"

namespace Tarnix {

TreeModelItem::TreeModelItem(TreeModelItem *parent) : m_parent(parent)
{
    if (parent)
        parent->m_children.emplace_back(this);
}

TreeModelItem::~TreeModelItem() = default;

Qt::ItemFlags TreeModelItem::flags() const
{
    return Qt::ItemIsEnabled;
}

QVariant TreeModelItem::data(int column, int role) const
{
    const auto found = m_cells.find({column, role});
    return found == m_cells.end() ? QVariant() : found->second;
}

bool TreeModelItem::setData(int column, const QVariant &value, int role)
{
    m_cells[{column, role}] = value;
    return true;
}

TreeModelItem *TreeModelItem::child(int row) const
{
    return row >= 0 && row < childCount() ? m_children[size_t(row)].get() : nullptr;
}

int TreeModelItem::indexOf(const TreeModelItem *item) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == item)
            return int(i);
    }
    return -1;
}

int TreeModelItem::row() const
{
    if (!m_parent)
        return 0;
    const int row = m_parent->indexOf(this);
    return row < 0 ? 0 : row;
}

TreeModel::TreeModel(QObject *parent) : QAbstractItemModel(parent) {}

TreeModelItem *TreeModel::itemFor(const QModelIndex &index) const
{
    if (!index.isValid())
        return const_cast<TreeModelItem *>(&m_root);
    return static_cast<TreeModelItem *>(index.internalPointer());
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    TreeModelItem *child = itemFor(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeModelItem *parentItem = itemFor(index)->parent();
    if (!parentItem || parentItem == &m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return itemFor(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex &parent) const
{
    return rowCount(parent) > 0 ? 1 : 0;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return itemFor(index)->data(index.column(), role);
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return itemFor(index)->flags();
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return QAbstractItemModel::headerData(section, orientation, role);
}

} // namespace Tarnix
