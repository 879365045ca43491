/*
 * Filters the project's spaces down to those below one parent and sorts them so that a tree can be
 * shown as a flat list. Both steps read a row's id, look up its wrapper in the QmlSpaceObjectModel
 * and then work on the Touch::Space behind it, so any other kind of source model shows no rows.
 * Setters store a criterion and run the filter again; Qt's row signals then lead to modelChanged,
 * which makes QML read count again. The filter walks up the parent links, and the comparison does
 * the same to bring two rows to one level.
 */
#include "touch_engine/qml/qml_space_sort_filter_model.h"

namespace Touch::V1 {

namespace {
uint spaceIdAt(const QAbstractItemModel *model, int row, const QModelIndex &parent)
{
    return model->data(model->index(row, 0, parent), Touch::SpaceObjectModel::SpaceIdRole).toUInt();
}

uint idOf(const QModelIndex &index)
{
    return index.model()->data(index.sibling(index.row(), 0), Touch::SpaceObjectModel::SpaceIdRole).toUInt();
}

uint parentIdOf(const Touch::Space *space)
{
    return space->parentSpace() ? uint(space->parentSpace()->id()) : QmlSpace::NONE;
}

const Touch::Space *ancestorAt(const Touch::Space *space, unsigned depth)
{
    // Climbs one parent per level: from depth 3 to depth 1 takes two steps. A space already at or
    // above the wanted depth is returned as it is, so callers pass a depth no greater than the
    // space's own.
    for (unsigned d = space->depth(); d > depth; --d)
        space = space->parentSpace();
    return space;
}
} // namespace

QmlSpaceSortFilterModel::QmlSpaceSortFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // A proxy keeps the source's order until sort names a column; with the dynamic setting above,
    // later source changes are then sorted in as well.
    sort(0, Qt::AscendingOrder);
    connect(this, &QAbstractItemModel::modelReset, this, &QmlSpaceSortFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &QmlSpaceSortFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QmlSpaceSortFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &QmlSpaceSortFilterModel::modelChanged);
}

void QmlSpaceSortFilterModel::setParentSpaceId(uint id)
{
    if (id == m_parentSpaceId)
        return;
    m_parentSpaceId = id;
    // Runs filterAcceptsRow over the rows again. Rows that come or go raise the signals connected
    // in the constructor; if the same rows stay, modelChanged is not emitted.
    invalidateFilter();
}

void QmlSpaceSortFilterModel::setIncludeParent(bool include)
{
    if (include == m_includeParent)
        return;
    m_includeParent = include;
    invalidateFilter();
}

void QmlSpaceSortFilterModel::setIncludeAllDescendants(bool all)
{
    if (all == m_allDescendants)
        return;
    m_allDescendants = all;
    invalidateFilter();
}

void QmlSpaceSortFilterModel::setTemplatelessPageFilterMode(TemplatelessPageFilter mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    invalidateFilter();
}

const Touch::Space *QmlSpaceSortFilterModel::spaceOf(const QmlSpaceObjectModel *spaces, uint id) const
{
    const QmlSpace *wrapper = spaces->spaceObject(id);
    // Null both for an id without a wrapper and for a wrapper whose space is gone, so callers need
    // one check.
    return wrapper ? wrapper->space() : nullptr;
}

bool QmlSpaceSortFilterModel::anyDescendantHasTemplate(const QmlSpaceObjectModel *spaces,
                                                       const Touch::Space &space) const
{
    for (int id : space.descendantIds()) {
        const Touch::Space *below = spaceOf(spaces, uint(id));
        if (below && hasAnyStationTemplate(*below))
            return true;
    }
    return false;
}

bool QmlSpaceSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // No parent chosen means no rows, so the model is empty until QML sets parentSpaceId.
    if (m_parentSpaceId == QmlSpace::NONE)
        return false;
    const auto *spaces = qobject_cast<const QmlSpaceObjectModel *>(sourceModel());
    if (!spaces)
        return false;
    const uint id = spaceIdAt(spaces, sourceRow, sourceParent);
    const Touch::Space *space = spaceOf(spaces, id);
    if (!space)
        return false;
    // Tested before the parent is let in, so includeParent does not bring back a parent that the
    // mode hides. In the third mode a floor without a page stays as long as some space below it
    // has one.
    if (!hasAnyStationTemplate(*space)) {
        if (m_mode == HideTemplatelessSpaces)
            return false;
        if (m_mode == ShowTemplatelessParentsOfChildrenWithTemplatePage && !anyDescendantHasTemplate(spaces, *space))
            return false;
    }
    if (m_includeParent && id == m_parentSpaceId)
        return true;
    // Without the parent's space nothing can be below it, so an unknown id gives an empty list.
    if (!spaceOf(spaces, m_parentSpaceId))
        return false;
    // The tree is consistent, so walking up from the row answers what a
    // search of the parent's descendant list would, without its length.
    if (!m_allDescendants)
        return parentIdOf(space) == m_parentSpaceId;
    // Starts above the row itself, so the parent's own row does not count as its descendant.
    for (const Touch::Space *up = space->parentSpace(); up; up = up->parentSpace())
        if (uint(up->id()) == m_parentSpaceId)
            return true;
    return false;
}

bool QmlSpaceSortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *spaces = qobject_cast<const QmlSpaceObjectModel *>(sourceModel());
    uint a = idOf(left);
    uint b = idOf(right);
    const uint p = m_parentSpaceId;
    if (a == p)
        return true;
    const Touch::Space *sa = spaces ? spaceOf(spaces, a) : nullptr;
    const Touch::Space *sb = spaces ? spaceOf(spaces, b) : nullptr;
    if (!sa || !sb)
        return false;
    // Raises the deeper space to the other's depth, then moves both up together until they share a
    // parent. Say space 1 has children 2 and 3, with user numbers 1 and 2, and 4 is a child of 2.
    // For 4 against 3, 4 is raised to 2, the parents match, and 1 < 2 puts 4 before 3. For 2
    // against 4, raising 4 gives 2 itself, so the ancestor 2 comes first.
    for (;;) {
        if (b == p || a == b)
            return false;
        const unsigned da = sa->depth();
        const unsigned db = sb->depth();
        if (da > db) {
            sa = ancestorAt(sa, db);
            a = uint(sa->id());
            // The left space was raised onto the right one, so the right one is its ancestor and
            // must come first.
            if (a == b)
                return false;
        } else if (da < db) {
            sb = ancestorAt(sb, da);
            b = uint(sb->id());
            if (a == b)
                return true;
        } else {
            const uint pa = parentIdOf(sa);
            const uint pb = parentIdOf(sb);
            // Two root spaces both give NONE and so count as siblings, which ends the climb before
            // a null parent is followed. Equal user numbers give false both ways, leaving the two
            // equal for the sort.
            if (pa == pb)
                return sa->userNumber() < sb->userNumber();
            sa = sa->parentSpace();
            sb = sb->parentSpace();
            a = pa;
            b = pb;
        }
        if (a == p)
            return true;
    }
}

} // namespace Touch::V1
