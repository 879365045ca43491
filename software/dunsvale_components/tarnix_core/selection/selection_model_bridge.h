#pragma once

#include "tarnix_core/selection/selection_manager.h"

#include <QItemSelectionModel>

#include <map>
#include <vector>

// An item selection model that passes a view's selection to the selection
// manager, as object ids, and mirrors the manager's changes into the view.
class SelectionModelBridge : public QItemSelectionModel
{
    Q_OBJECT
public:
    class SelectionVisitor : public IdChangeSet::Visitor
    {
    public:
        explicit SelectionVisitor(SelectionModelBridge &bridge) : m_bridge(bridge) {}
        bool visit(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
        bool acceptsArray(Archive::ArrayId arrayId) override;
        void apply(QItemSelectionModel::SelectionFlags command);

    private:
        SelectionModelBridge &m_bridge;
        std::map<QModelIndex, bitvector> m_rows;
    };

    explicit SelectionModelBridge(QAbstractItemModel *model, QObject *parent = nullptr);

    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);

public slots:
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;

protected:
    virtual void selectId(const QModelIndex &index, SelectionManager::SelectionFlags flags) = 0;
    virtual bool handlesType(Archive::ArrayId arrayId) const = 0;
    virtual QModelIndex indexForId(Archive::ArrayId arrayId, Archive::ObjectId objectId) const = 0;
    virtual void clearBits() = 0;
    virtual bool addIndex(const QModelIndex &index) = 0;
    virtual void commitBits(SelectionManager::SelectionFlags &flags) = 0;
    virtual void clearManagerSelection() = 0;
    // Whether the manager holds the row's object selected.
    virtual bool isSelectedInManager(const QModelIndex &index) const = 0;
    // True while the bridge carries a change of its own, either way: what
    // reaches select() then goes to the view as it is.
    bool insideOwnChange() const { return m_guard; }

private:
    // Column-0 ranges of every run of set rows, per parent.
    QItemSelection rowRanges(const std::map<QModelIndex, bitvector> &rows) const;
    void commitCurrentChange(const QModelIndexList &before);
    void watchModel(QAbstractItemModel *model);
    void selectAppearedRows(const QModelIndex &parent, int first, int last);

    std::vector<QMetaObject::Connection> m_modelConnections;

    bool m_guard = false;
};
