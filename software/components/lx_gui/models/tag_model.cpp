/*
 * Builds a two-level tree, tag sets on top and their tags below, out of two flat entry lists and a
 * map from set id to ordered tag ids. An index carries a pointer to its entry, whose key is 0 for
 * a set and 1 for a tag; m_children alone decides a tag's row under its set. The constructor
 * translates the flat lists' row signals into tree signals, and handlers block those signals where
 * they announce a change themselves or where none is due. When a commit adds a set together with
 * its tags, onTagSetsChanged() has to run before onTagsChanged(), since the tags need their
 * parent's row.
 */
#include "lx_gui/models/tag_model.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace {

int positionIn(const std::vector<Archive::ObjectId> &list, Archive::ObjectId id)
{
    const auto found = std::find(list.begin(), list.end(), id);
    return found == list.end() ? -1 : int(found - list.begin());
}

// Empty for a null object or one that is not a tag set, so callers can pass either side of a
// change.
std::vector<Archive::ObjectId> tagListOf(const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    const auto *set = dynamic_cast<const TagSet *>(object.get());
    return set ? std::vector<Archive::ObjectId>(set->tagIds.begin(), set->tagIds.end())
               : std::vector<Archive::ObjectId>();
}

QString tagSetNameOf(Archive::ObjectId id)
{
    return DisplayNames::tagSetName(qint32(id));
}

QString tagNameOf(Archive::ObjectId id)
{
    return DisplayNames::tagName(qint32(id));
}

} // namespace

TagModel::TagModel()
{
    using Data = ArchiveObjectModels::Data;
    // Set rows are the same in the flat list and in the tree, so their numbers pass through
    // unchanged.
    connect(&m_tagSets, &Data::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&m_tagSets, &Data::rowsInserted, this, [this] { endInsertRows(); });
    connect(&m_tagSets, &Data::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(&m_tagSets, &Data::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_tagSets, &Data::dataChanged, this,
            [this](int first, int last) { emit dataChanged(index(first, 0), index(last, 0)); });
    // A flat tag row says nothing about the tree, so it is translated to a parent and a child
    // position while the entry still exists. The child leaves m_children here, between the begin
    // and end calls, so rowCount() is right once the removal ends.
    connect(&m_tags, &Data::rowsAboutToBeRemoved, this, [this](int first, int last) {
        const ChildRange range = childRange(first, last);
        beginRemoveRows(range.parent, range.first, range.last);
        const auto *entry = m_tags.entryAt(first);
        const Archive::ObjectId setId = entry ? tagSetOf(entry->id) : Archive::INVALID_OBJECT;
        auto list = m_children.find(setId);
        // One child is erased because the tag rows are removed singly, by removeRows(row, row).
        if (list != m_children.end() && range.first >= 0 && range.first < int(list->second.size()))
            list->second.erase(list->second.begin() + range.first);
    });
    connect(&m_tags, &Data::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_tags, &Data::dataChanged, this, [this](int first, int last) {
        const ChildRange range = childRange(first, last);
        // Tags that m_children does not list yield -1 and are not announced.
        if (range.first >= 0)
            emit dataChanged(index(range.first, 0, range.parent), index(range.last, 0, range.parent));
    });
}

const ArchiveObjectModels::Entry *TagModel::entryOf(const QModelIndex &index) const
{
    return static_cast<const ArchiveObjectModels::Entry *>(index.internalPointer());
}

QModelIndex TagModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, const_cast<ArchiveObjectModels::Entry *>(m_tagSets.entryAt(row)));
    const auto *setEntry = m_tagSets.entryAt(parent.row());
    if (!setEntry)
        return QModelIndex();
    const auto list = m_children.find(setEntry->id);
    if (list == m_children.end() || row >= int(list->second.size()))
        return QModelIndex();
    // The child list gives the tag's id, and the id gives its flat row. With children [31, 30],
    // row 0 is tag 31 wherever that entry sits in m_tags.
    const auto *tag = m_tags.entryAt(m_tags.rowOf(list->second[size_t(row)]));
    return tag ? createIndex(row, column, const_cast<ArchiveObjectModels::Entry *>(tag)) : QModelIndex();
}

QModelIndex TagModel::parent(const QModelIndex &index) const
{
    const auto *entry = index.isValid() ? entryOf(index) : nullptr;
    // Only tags have a parent; a set is a top-level row.
    if (!entry || entry->key != 1)
        return QModelIndex();
    // The parent's row is looked up afresh each time, so it stays right when sets before it come
    // or go.
    const int row = m_tagSets.rowOf(tagSetOf(entry->id));
    return row < 0 ? QModelIndex()
                   : createIndex(row, 0, const_cast<ArchiveObjectModels::Entry *>(m_tagSets.entryAt(row)));
}

int TagModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_tagSets.count();
    const auto *entry = entryOf(parent);
    if (!entry)
        return -1;
    // Tags are leaves.
    if (entry->key == 1)
        return 0;
    if (entry->key != 0)
        return -1;
    const auto list = m_children.find(entry->id);
    return list == m_children.end() ? -1 : int(list->second.size());
}

int TagModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TagModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const auto *entry = entryOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return entry->name;
    case ObjectIdRole:
        return uint(entry->id);
    case ArrayIdRole:
        return arrayIdOf(index);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TagModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::ItemFlags();
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // Spares views from asking a tag for children.
    if (entryOf(index)->key == 1)
        result |= Qt::ItemNeverHasChildren;
    return result;
}

QModelIndex TagModel::indexForTagSet(Archive::ObjectId tagSetId) const
{
    const int row = m_tagSets.rowOf(tagSetId);
    return row < 0 ? QModelIndex() : index(row, 0);
}

// Goes by UsageTracker alone, so a tag it does not know yet gives an invalid index even if
// m_children already lists it.
QModelIndex TagModel::indexForTag(Archive::ObjectId tagId) const
{
    if (tagId == Archive::INVALID_OBJECT)
        return QModelIndex();
    const Archive::ObjectId setId = UsageTracker::tagSetOfTag(tagId);
    const QModelIndex parent = indexForTagSet(setId);
    const auto list = m_children.find(setId);
    if (!parent.isValid() || list == m_children.end())
        return QModelIndex();
    const int position = positionIn(list->second, tagId);
    return position < 0 ? QModelIndex() : index(position, 0, parent);
}

// Asks the usage index only for a tag that still exists in the archive. During a removal the tag
// is gone from there but still listed in m_children, which is what lets childRange() find its
// parent.
Archive::ObjectId TagModel::tagSetOf(Archive::ObjectId tagId) const
{
    if (Archive::getObject<Tag>(tagId, 0)) {
        const Archive::ObjectId indexed = UsageTracker::tagSetOfTag(tagId);
        if (indexed != Archive::INVALID_OBJECT)
            return indexed;
    }
    // A tag just removed, or one the usage index does not hold yet: its tag
    // set is the one listing it here.
    for (const auto &list : m_children)
        if (positionIn(list.second, tagId) >= 0)
            return list.first;
    return Archive::INVALID_OBJECT;
}

const TagModel::ChildList *TagModel::tagsOf(Archive::ObjectId tagSetId) const
{
    const auto list = m_children.find(tagSetId);
    return list == m_children.end() ? nullptr : &list->second;
}

// Finds the set of a tag about to be added. It searches the lists of the archive's sets, not the
// child lists held here as tagSetOf() does, because the new tag is not in those yet.
Archive::ObjectId TagModel::listingSetOf(Archive::ObjectId tagId) const
{
    const Archive::ObjectId indexed = UsageTracker::tagSetOfTag(tagId);
    if (indexed != Archive::INVALID_OBJECT)
        return indexed;
    // The usage index may not hold a tag of the same commit yet.
    for (const auto &list : m_children) {
        const auto set = Archive::getObject<TagSet>(list.first, 0);
        if (set && std::find(set->tagIds.begin(), set->tagIds.end(), tagId) != set->tagIds.end())
            return list.first;
    }
    return Archive::INVALID_OBJECT;
}

// Both ends are looked up in the set of the first tag, so the rows are expected to share one set.
// A range that cannot be resolved is returned with its default ends.
TagModel::ChildRange TagModel::childRange(int firstTagRow, int lastTagRow) const
{
    ChildRange range;
    const auto *first = m_tags.entryAt(firstTagRow);
    const auto *last = m_tags.entryAt(lastTagRow);
    if (!first || !last)
        return range;
    const Archive::ObjectId setId = tagSetOf(first->id);
    range.parent = indexForTagSet(setId);
    const auto list = m_children.find(setId);
    if (list == m_children.end())
        return range;
    range.first = positionIn(list->second, first->id);
    range.last = positionIn(list->second, last->id);
    return range;
}

void TagModel::reload()
{
    beginResetModel();
    // The reset covers all rows, and an insertion announced inside it would break the pairing of
    // begin and end calls; so the lists stay silent until they are filled.
    const bool blocked = m_tagSets.blockSignals(true);
    const bool tagsBlocked = m_tags.blockSignals(true);
    for (auto it = Archive::objects<TagSet>(0); it.next();) {
        const Archive::ObjectId id = it->objectId();
        // The last value is the key that tells the levels apart: 0 here, 1 for the tags below.
        m_tagSets.append({id, tagSetNameOf(id), it.current(), 0});
        ChildList &list = m_children[id];
        for (const quint32 tagId : it->tagIds) {
            m_tags.append({tagId, tagNameOf(tagId), Archive::getObject<Tag>(tagId, 0), 1});
            list.push_back(tagId);
        }
    }
    // Restores the earlier state instead of simply unblocking, so a block set by a caller
    // survives.
    m_tags.blockSignals(tagsBlocked);
    m_tagSets.blockSignals(blocked);
    endResetModel();
}

void TagModel::clear()
{
    beginResetModel();
    m_tagSets.clear();
    m_tags.clear();
    m_children.clear();
    endResetModel();
}

// The set rows are updated first and the child lists follow. Tags added to or taken from a set
// that remains are left to onTagsChanged(); for such a set only a new order is handled here.
void TagModel::onTagSetsChanged(const Archive::ArrayChangeSignal &changes)
{
    if (!changes.changes)
        return;
    m_tagSets.applyChanges(changes, tagSetNameOf, [](const auto &a, const auto &b) { return a.get() != b.get(); });
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const Archive::ObjectId id = change.objectId;
        if (!change.oldObject.isValid()) {
            if (change.newObject.isValid())
                m_children[id];
            continue;
        }
        if (!change.newObject.isValid()) {
            // The set's row has already left the tree and its children with it, so removing the
            // tag entries must not announce child rows under a parent that no longer exists.
            const bool blocked = m_tags.blockSignals(true);
            for (const Archive::ObjectId tagId : tagListOf(change.oldObject)) {
                const int row = m_tags.rowOf(tagId);
                if (row >= 0)
                    m_tags.removeRows(row, row);
            }
            m_tags.blockSignals(blocked);
            m_children.erase(id);
            continue;
        }
        const ChildList before = tagListOf(change.oldObject);
        const ChildList after = tagListOf(change.newObject);
        // Goes on only if the new list is a pure reordering and the children held here still match
        // the old one. The size test comes first because this form of std::is_permutation assumes
        // a second range at least as long as the first.
        auto list = m_children.find(id);
        if (list == m_children.end() || before.size() != after.size()
            || !std::is_permutation(before.begin(), before.end(), after.begin()) || list->second != before)
            continue;
        if (before == after)
            continue;
        const QModelIndex parent = indexForTagSet(id);
        // The lists differ but are equally long, so neither is empty and front() is valid.
        const int moved = positionIn(before, after.front());
        // Tests whether bringing one tag to the front explains the change. From [4, 7, 9] to [9,
        // 4, 7], moved is 2 and frontMove becomes [9, 4, 7], so a single row move is enough. From
        // [4, 7, 9] to [4, 9, 7], moved is 0 and the layout change below is used.
        ChildList frontMove = before;
        if (moved > 0) {
            frontMove.erase(frontMove.begin() + moved);
            frontMove.insert(frontMove.begin(), after.front());
        }
        if (moved > 0 && frontMove == after && parent.isValid()) {
            beginMoveRows(parent, moved, moved, parent, 0);
            list->second = after;
            endMoveRows();
        } else {
            // Any other new order: views keep their items through a layout change.
            emit layoutAboutToBeChanged({QPersistentModelIndex(parent)});
            // Read after layoutAboutToBeChanged, because views may create persistent indexes in
            // answer to that signal.
            const QModelIndexList from = persistentIndexList();
            // Ids are noted before the order changes, since row numbers alone could not be matched
            // afterwards. The list spans the whole model; indexes outside this set are marked
            // INVALID_OBJECT and map to themselves.
            std::vector<Archive::ObjectId> ids;
            for (const QModelIndex &index : from)
                ids.push_back(index.parent() == parent ? entryOf(index)->id : Archive::INVALID_OBJECT);
            list->second = after;
            QModelIndexList to;
            for (size_t i = 0; i < ids.size(); ++i)
                to.append(ids[i] == Archive::INVALID_OBJECT ? from[int(i)]
                                                             : index(positionIn(after, ids[i]), from[int(i)].column(), parent));
            changePersistentIndexList(from, to);
            emit layoutChanged({QPersistentModelIndex(parent)});
        }
    }
}

// Works in three passes: removals, additions, then edits. With removals done first, the positions
// worked out for additions count only the children that remain.
void TagModel::onTagsChanged(const Archive::ArrayChangeSignal &changes)
{
    if (!changes.changes)
        return;
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const Archive::ObjectId id = change.objectId;
        if (change.oldObject.isValid() && !change.newObject.isValid()) {
            const int row = m_tags.rowOf(id);
            // The handlers connected in the constructor announce the removal and update
            // m_children.
            if (row >= 0)
                m_tags.removeRows(row, row);
        }
    }
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        const Archive::ObjectId id = change.objectId;
        // A tag that already has an entry is not added twice.
        if (change.oldObject.isValid() || !change.newObject.isValid() || m_tags.rowOf(id) >= 0)
            continue;
        const Archive::ObjectId setId = listingSetOf(id);
        const QModelIndex parent = indexForTagSet(setId);
        ChildList &list = m_children[setId];
        const auto set = Archive::getObject<TagSet>(setId, 0);
        const ChildList order = tagListOf(set);
        // Before the first child that follows it in the set's list: tags that
        // come back together (an undone delete) need not arrive in list order.
        const int place = positionIn(order, id);
        // The end of the list is the place for a tag its set does not list.
        int position = int(list.size());
        if (place >= 0) {
            // With the set's order [4, 7, 9] and children [4, 9], tag 7 has place 1; the first
            // child beyond that is 9, so 7 goes in at position 1. A child missing from the order
            // counts as -1 and is passed over.
            const auto after = std::find_if(list.begin(), list.end(),
                                            [&](Archive::ObjectId child) { return positionIn(order, child) > place; });
            position = int(after - list.begin());
        }
        // Without a row for the set, views have no place to show the tag, so it is stored without
        // an announcement.
        if (parent.isValid())
            beginInsertRows(parent, position, position);
        // The flat list appends at its own end, a row number that means nothing in the tree; the
        // insertion has been announced at the child position instead.
        const bool blocked = m_tags.blockSignals(true);
        m_tags.append({id, tagNameOf(id), change.newObject, 1});
        m_tags.blockSignals(blocked);
        // Has to come before endInsertRows(), when views start to read the new row.
        list.insert(list.begin() + position, id);
        if (parent.isValid())
            endInsertRows();
    }
    // Edits keep the tag's place. The name is read again, and the last argument tells whether the
    // object itself was replaced.
    for (const Archive::ArrayObjectChange &change : *changes.changes) {
        if (change.oldObject.isValid() && change.newObject.isValid())
            m_tags.updateEntry(change.newObject, tagNameOf(change.objectId),
                               change.oldObject.get() != change.newObject.get());
    }
}
