#include "tarnix_core/selection/selection_model_bridge.h"

#include <QSet>

namespace {

// Sets the guard for a scope and restores what it was.
class SelectionBridgeGuard
{
public:
    explicit SelectionBridgeGuard(bool &guard) : m_guard(guard), m_previous(guard) { m_guard = true; }
    ~SelectionBridgeGuard() { m_guard = m_previous; }
    SelectionBridgeGuard(const SelectionBridgeGuard &) = delete;
    SelectionBridgeGuard &operator=(const SelectionBridgeGuard &) = delete;

private:
    bool &m_guard;
    bool m_previous;
};

bitvector &selectionBridgeRowSet(std::map<QModelIndex, bitvector> &rows, const QAbstractItemModel *model,
                                 const QModelIndex &parent)
{
    auto it = rows.find(parent);
    if (it == rows.end()) {
        const int count = model ? model->rowCount(parent) : 0;
        it = rows.emplace(parent, bitvector(static_cast<uint64_t>(std::max(count, 0)))).first;
    }
    return it->second;
}

} // namespace

SelectionModelBridge::SelectionModelBridge(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(model, parent)
{
    watchModel(model);
    connect(this, &QItemSelectionModel::modelChanged, this, &SelectionModelBridge::watchModel);
}

void SelectionModelBridge::watchModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    if (!model)
        return;
    // An object can be selected before its row exists (an undo restores the
    // selection before the list hears of the object): its row must come in
    // selected, or the view and the manager disagree.
    m_modelConnections.push_back(connect(model, &QAbstractItemModel::rowsInserted, this,
                                         &SelectionModelBridge::selectAppearedRows));
}

void SelectionModelBridge::selectAppearedRows(const QModelIndex &parent, int first, int last)
{
    const QAbstractItemModel *m = model();
    if (!m || first > last)
        return;
    std::map<QModelIndex, bitvector> rows;
    // Rows that come with children bring those in too.
    std::vector<std::pair<QModelIndex, std::pair<int, int>>> pending{{parent, {first, last}}};
    while (!pending.empty()) {
        const auto [under, span] = pending.back();
        pending.pop_back();
        for (int row = span.first; row <= span.second; ++row) {
            const QModelIndex index = m->index(row, 0, under);
            if (!index.isValid())
                continue;
            if (isSelectedInManager(index))
                selectionBridgeRowSet(rows, m, under).setBit(static_cast<uint32_t>(row), true);
            const int children = m->rowCount(index);
            if (children > 0)
                pending.push_back({index, {0, children - 1}});
        }
    }
    const QItemSelection appeared = rowRanges(rows);
    if (appeared.isEmpty())
        return;
    // The manager already holds these ids: nothing goes back to it.
    SelectionBridgeGuard guard(m_guard);
    QItemSelectionModel::select(appeared, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QItemSelection SelectionModelBridge::rowRanges(const std::map<QModelIndex, bitvector> &rows) const
{
    QItemSelection result;
    const QAbstractItemModel *m = model();
    if (!m)
        return result;
    for (const auto &entry : rows) {
        entry.second.forEachRun([&](uint64_t first, uint64_t last) {
            const QModelIndex top = m->index(static_cast<int>(first), 0, entry.first);
            const QModelIndex bottom = m->index(static_cast<int>(last), 0, entry.first);
            if (top.isValid() && bottom.isValid())
                result.append(QItemSelectionRange(top, bottom));
        });
    }
    return result;
}

void SelectionModelBridge::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || m_guard) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    SelectionManager::SelectionFlags flags;
    {
        SelectionBridgeGuard guard(m_guard);
        if (command & QItemSelectionModel::Select)
            flags = SelectionManager::Add;
        else if (command & QItemSelectionModel::Toggle)
            // The manager toggles each id given Add with Remove, as the view toggles each row.
            flags = SelectionManager::Add | SelectionManager::Remove;
        else
            flags = SelectionManager::Remove;
        if (command & QItemSelectionModel::Clear)
            flags |= SelectionManager::ClearFirst;

        // One row set per parent, so a selection across parents commits every row
        // and a row is never beyond its set.
        std::map<QModelIndex, bitvector> rows;
        clearBits();
        const QModelIndexList indexes = selection.indexes();
        for (const QModelIndex &index : indexes) {
            bitvector &set = selectionBridgeRowSet(rows, model(), index.parent());
            if (addIndex(index) && index.isValid())
                set.setBit(static_cast<uint32_t>(index.row()), true);
        }
        const QItemSelection accepted = rowRanges(rows);
        commitBits(flags);
        if (flags & SelectionManager::ClearFirst)
            command |= QItemSelectionModel::Clear;
        // The manager already holds the change; the base must not pass it on again.
        const bool current = (command & QItemSelectionModel::Current) && !(command & QItemSelectionModel::Clear);
        const QModelIndexList before = current ? selectedIndexes() : QModelIndexList();
        QItemSelectionModel::select(accepted, command);
        if (current)
            commitCurrentChange(before);
    }
}

void SelectionModelBridge::commitCurrentChange(const QModelIndexList &before)
{
    // A Current command replaces the previous current range (a shift range
    // that shrinks): rows can leave the selection that the command never
    // named, and the manager must lose them too.
    auto commitWith = [this](const QModelIndexList &indexes, SelectionManager::SelectionFlags flags) {
        clearBits();
        bool any = false;
        for (const QModelIndex &index : indexes)
            any = addIndex(index) || any;
        if (any)
            commitBits(flags);
    };
    QModelIndexList lost;
    QSet<QModelIndex> previous;
    for (const QModelIndex &index : before) {
        if (index.column() != 0)
            continue;
        previous.insert(index);
        if (!isSelected(index))
            lost.append(index);
    }
    commitWith(lost, SelectionManager::Remove);
    QModelIndexList gained;
    const QModelIndexList now = selectedIndexes();
    for (const QModelIndex &index : now)
        if (index.column() == 0 && !previous.contains(index))
            gained.append(index);
    commitWith(gained, SelectionManager::Add);
}

void SelectionModelBridge::select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || m_guard) {
        QItemSelectionModel::select(index, command);
        return;
    }
    // The guard stays up over the base call too: it reaches the selection
    // override, which would otherwise commit the same change a second time.
    SelectionBridgeGuard guard(m_guard);
    SelectionManager::SelectionFlags flags;
    if (command & QItemSelectionModel::Select)
        flags = SelectionManager::Add;
    else if (command & QItemSelectionModel::Toggle)
        flags = isSelected(index) ? SelectionManager::Remove : SelectionManager::Add;
    else
        flags = SelectionManager::Remove;
    if (command & QItemSelectionModel::Clear)
        flags |= SelectionManager::ClearFirst;
    selectId(index, flags);
    QItemSelectionModel::select(index, command);
}

void SelectionModelBridge::clear()
{
    if (!m_guard) {
        SelectionBridgeGuard guard(m_guard);
        clearManagerSelection();
    }
    QItemSelectionModel::clear();
}

void SelectionModelBridge::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (m_guard)
        return;
    SelectionBridgeGuard guard(m_guard);
    {
        SelectionVisitor visitor(*this);
        deselected.accept(visitor);
        visitor.apply(QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    {
        SelectionVisitor visitor(*this);
        selected.accept(visitor);
        visitor.apply(QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

bool SelectionModelBridge::SelectionVisitor::acceptsArray(Archive::ArrayId arrayId)
{
    return m_bridge.handlesType(arrayId);
}

bool SelectionModelBridge::SelectionVisitor::visit(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    const QModelIndex index = m_bridge.indexForId(arrayId, objectId);
    if (!index.isValid() || index.row() < 0)
        return false;
    selectionBridgeRowSet(m_rows, m_bridge.model(), index.parent()).setBit(static_cast<uint32_t>(index.row()), true);
    return true;
}

void SelectionModelBridge::SelectionVisitor::apply(QItemSelectionModel::SelectionFlags command)
{
    m_bridge.select(m_bridge.rowRanges(m_rows), command);
}
