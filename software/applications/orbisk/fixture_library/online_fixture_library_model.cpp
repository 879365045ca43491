/*
 * Turns the rows of the online fixture index into a checkable tree: manufacturers at the top,
 * fixtures below them, and modes one level deeper once a model has more than one. A rebuild walks
 * the index query, compares each row with the local library to fill the status column, and hands
 * it to addRow, which decides where it hangs. Check changes enter through setData, spread down to
 * the descendants, then up to the ancestors, and finally adjust the summary state kept for the
 * whole tree.
 */
#include "orbisk/fixture_library/online_fixture_library_model.h"

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library.h"

#include <QSqlQuery>

namespace {

// A local copy is stale when it carries no revision, or the server's is newer.
bool onlineModelNeedsUpdate(quint16 personality, quint16 generator, quint16 revision, quint16 generatorRev)
{
    // The server's numbers count as newer in two cases. With 3 and 5 held locally, 4 and 5 is an
    // update and so is 3 and 6, but 4 and 4 is not, because a higher personality only counts when
    // the generator has not gone down.
    return personality == 0xFFFF || generator == 0xFFFF || (personality < revision && generator <= generatorRev) ||
           (personality == revision && generator < generatorRev);
}

} // namespace

QVariant OnlineLibraryTreeModelItem::data(int column, int role) const
{
    // These two roles answer from the item's own fields whatever the column; other roles fall
    // through to the base class.
    if (role == FixtureLibraryRoles::ItemKind)
        return updateAvailable;
    if (role == FixtureLibraryRoles::Favourite)
        return modeName;
    return FixtureTreeModelItem::data(column, role);
}

OnlineFixtureLibraryModel::OnlineFixtureLibraryModel(const FixtureLibrary *library, OnlineFixtureLibrary *online,
                                                     QObject *parent)
    : TreeModel(parent), m_library(library), m_online(online)
{
    registerFixtureLibraryMetaTypes();
    // Fills the tree at once, so both pointers must already be usable here.
    rebuild();
}

int OnlineFixtureLibraryModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant OnlineFixtureLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal) {
        switch (section) {
        case 0:
            return tr("Fixtures");
        case 1:
            return tr("File Name");
        case 2:
            return tr("Update Available");
        default:
            break;
        }
    }
    return TreeModel::headerData(section, orientation, role);
}

Qt::ItemFlags OnlineFixtureLibraryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void OnlineFixtureLibraryModel::rebuild()
{
    // Every item below the root is replaced, so the whole change sits inside a model reset, and
    // views must drop the indexes they held.
    beginResetModel();
    rootItem()->removeChildren();
    // The map points at the rows just removed; left filled, addRow would hang new fixtures below
    // stale manufacturer items.
    m_manufacturers.clear();
    std::map<quint16, bool> seen;
    QSqlQuery &query = m_online->indexQuery();
    // The query belongs to the online library and may stand anywhere, so each rebuild rewinds it
    // with first().
    for (bool valid = query.first(); valid; valid = query.next()) {
        IndexRow row;
        // Packs three columns into one key word: 15 bits, then 10 bits from bit 15, then the rest
        // from bit 25. Values 5, 42 and 1 give 5 + 1376256 + 33554432 = 34930693.
        row.key = FixtureModelKey::fromWord((query.value(0).toUInt() & 0x7FFF) | (query.value(1).toUInt() & 0x3FF) << 15 |
                                            query.value(2).toUInt() << 25);
        row.name = query.value(3).toString();
        row.fileName = query.value(4).toString();
        row.modelClass = query.value(7).toInt();
        row.modeName = query.value(8).toString();
        // A fixture that is not held locally keeps an empty status and no update mark.
        if (m_library->hasModel(row.key)) {
            const FixtureModelSpec spec = m_library->getModelSpec(row.key);
            row.update = onlineModelNeedsUpdate(spec.personality, spec.generator, quint16(query.value(5).toUInt()),
                                                quint16(query.value(6).toUInt()));
            row.status = row.update ? tr("Local*") : tr("Local");
        }
        addRow(row, seen);
    }
    endResetModel();
}

// Adds one index row below its manufacturer, or below the row of its model if one exists. The seen
// map notes which manufacturers already have a fixture row, so the first one needs no search.
void OnlineFixtureLibraryModel::addRow(const IndexRow &row, std::map<quint16, bool> &seen)
{
    const quint16 manufacturer = row.key.manufacturerId();
    // A reference into the map: a new manufacturer starts as null, and the assignment below stores
    // its item in the map too.
    ManufacturerTreeModelItem *&manufacturerItem = m_manufacturers[manufacturer];
    if (!manufacturerItem) {
        manufacturerItem = new ManufacturerTreeModelItem(rootItem(), manufacturer, m_library->manufacturerName(manufacturer));
        manufacturerItem->setData(0, Qt::Unchecked, Qt::CheckStateRole);
    }

    TreeModelItem *parentItem = manufacturerItem;
    if (seen[manufacturer]) {
        for (int i = 0; i < manufacturerItem->childCount(); ++i) {
            auto *sibling = static_cast<OnlineLibraryTreeModelItem *>(manufacturerItem->child(i));
            if (sibling->key.modelId() != row.key.modelId())
                continue;
            // No children means the model still stands as a single row. Given "Spot Basic" and
            // then "Spot Wide" with mode "Wide", the existing row becomes "Spot", with "Basic" and
            // "Wide" below it; a third mode finds children and is simply appended.
            if (sibling->childCount() == 0) {
                // The first mode moves below a row for the model itself.
                auto *first = new OnlineLibraryTreeModelItem(sibling);
                first->key = sibling->key;
                first->modelClass = row.modelClass;
                first->modeName = sibling->modeName;
                first->updateAvailable = sibling->updateAvailable;
                first->setData(0, sibling->modeName, Qt::DisplayRole);
                first->setData(0, Qt::Unchecked, Qt::CheckStateRole);
                first->setData(1, sibling->data(1, Qt::DisplayRole), Qt::DisplayRole);
                first->setData(2, sibling->data(2, Qt::DisplayRole), Qt::DisplayRole);
                QString modelName = row.name;
                if (!row.modeName.isEmpty())
                    modelName = modelName.remove(row.modeName).trimmed();
                sibling->setData(0, modelName, Qt::DisplayRole);
                sibling->setData(0, Qt::Unchecked, Qt::CheckStateRole);
                // File name, status and update mark belong to a mode, so the heading gives them
                // up. It keeps its key, by which later modes of the model find it.
                sibling->setData(1, QString(), Qt::DisplayRole);
                sibling->setData(2, QString(), Qt::DisplayRole);
                sibling->updateAvailable = false;
            }
            parentItem = sibling;
            break;
        }
    }

    auto *item = new OnlineLibraryTreeModelItem(parentItem);
    item->key = row.key;
    item->modelClass = row.modelClass;
    item->modeName = row.modeName;
    item->updateAvailable = row.update;
    item->setData(0, parentItem == manufacturerItem ? row.name : row.modeName, Qt::DisplayRole);
    item->setData(0, Qt::Unchecked, Qt::CheckStateRole);
    item->setData(1, row.fileName, Qt::DisplayRole);
    item->setData(2, row.status, Qt::DisplayRole);
    if (parentItem == manufacturerItem)
        seen[manufacturer] = true;
}

QModelIndex OnlineFixtureLibraryModel::indexOf(TreeModelItem *item, int column) const
{
    return createIndex(item->row(), column, item);
}

// Gives all descendants the state, signalling only those that change.
void OnlineFixtureLibraryModel::setCheckDown(TreeModelItem *item, int state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        TreeModelItem *child = item->child(i);
        if (child->data(0, Qt::CheckStateRole).toInt() != state) {
            child->setData(0, state, Qt::CheckStateRole);
            const QModelIndex changed = indexOf(child, 0);
            emit dataChanged(changed, changed, {Qt::CheckStateRole});
        }
        setCheckDown(child, state);
    }
}

// Recomputes each ancestor from its direct children, nearest first, since a higher level reads the
// result of the one below. One checked child out of two gives partly checked, and so does a single
// partly checked child.
void OnlineFixtureLibraryModel::updateAncestors(TreeModelItem *item)
{
    for (TreeModelItem *up = item->parent(); up && up != rootItem(); up = up->parent()) {
        int checked = 0;
        int partly = 0;
        for (int i = 0; i < up->childCount(); ++i) {
            const int s = up->child(i)->data(0, Qt::CheckStateRole).toInt();
            checked += s == Qt::Checked;
            partly += s == Qt::PartiallyChecked;
        }
        int state = Qt::PartiallyChecked;
        if (checked == 0 && partly == 0)
            state = Qt::Unchecked;
        else if (checked == up->childCount() && partly == 0)
            state = Qt::Checked;
        if (up->data(0, Qt::CheckStateRole).toInt() != state) {
            up->setData(0, state, Qt::CheckStateRole);
            const QModelIndex changed = indexOf(up, 0);
            emit dataChanged(changed, changed, {Qt::CheckStateRole});
        }
    }
}

bool OnlineFixtureLibraryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    const int state = value.toInt();
    TreeModelItem *item = itemFor(index);
    item->setData(0, state, Qt::CheckStateRole);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Descendants go before ancestors, so that the counts above start from a settled subtree.
    setCheckDown(item, state);
    updateAncestors(item);

    if ((m_allChecked == Qt::Checked && state == Qt::Unchecked) ||
        (m_allChecked == Qt::Unchecked && state == Qt::Checked)) {
        m_allChecked = Qt::PartiallyChecked;
        emit allItemsCheckedStateChanged(m_allChecked);
    } else if (m_allChecked == Qt::PartiallyChecked && !m_manufacturers.empty()) {
        // Both flags start true and would stay so with no manufacturers, which is why the branch
        // requires at least one. Looking at the top rows is enough, as they already sum up what
        // lies below.
        bool allUnchecked = true;
        bool allChecked = true;
        for (const auto &[number, manufacturer] : m_manufacturers) {
            (void)number;
            const int s = manufacturer->data(0, Qt::CheckStateRole).toInt();
            allUnchecked = allUnchecked && s == Qt::Unchecked;
            allChecked = allChecked && s == Qt::Checked;
        }
        if (allUnchecked || allChecked) {
            m_allChecked = allChecked ? Qt::Checked : Qt::Unchecked;
            emit allItemsCheckedStateChanged(m_allChecked);
        }
    }
    return true;
}

void OnlineFixtureLibraryModel::setAllChecked(int state)
{
    // Set before the loop, so that for checked or unchecked the setData calls see no difference
    // and do not emit allItemsCheckedStateChanged for each manufacturer.
    m_allChecked = state;
    for (const auto &[number, manufacturer] : m_manufacturers) {
        (void)number;
        setData(indexOf(manufacturer, 0), state, Qt::CheckStateRole);
    }
}
