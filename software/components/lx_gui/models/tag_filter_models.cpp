/*
 * Proxy models that sort or narrow the two-level tree of tag sets and their tags. Each reads the
 * kind and object id of a source row through TagRows, looks the tag set up in the archive where it
 * needs more, and lets a tag through only under an accepted set. Each also passes on the tag and
 * tag set lookups of its source, mapping the result into its own rows, so the proxies can be
 * stacked and still be asked for an index by id.
 */
#include "lx_gui/models/tag_filter_models.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/natural_compare.h"

#include <algorithm>

namespace TagRows {

uint arrayIdOf(const QModelIndex &index)
{
    return index.data(TagModel::ArrayIdRole).toUInt();
}

uint objectIdOf(const QModelIndex &index)
{
    return index.data(TagModel::ObjectIdRole).toUInt();
}

} // namespace TagRows

namespace {

// The values ArrayIdRole gives for the two kinds of row; the filters reject a row of any other
// kind.
constexpr uint TagSetArray = 46;
constexpr uint TagArray = 47;

// An invalid index stays invalid, which covers both an id the source does not know and, through
// mapFromSource(), a row filtered out here.
QModelIndex mapped(const QSortFilterProxyModel &proxy, const QModelIndex &source)
{
    return source.isValid() ? proxy.mapFromSource(source) : QModelIndex();
}

// A tag the set does not list gets the list's size, and so sorts behind those it does list.
int listPosition(const TagSet &set, Archive::ObjectId tagId)
{
    const auto found = std::find(set.tagIds.begin(), set.tagIds.end(), tagId);
    return int(found - set.tagIds.begin());
}

} // namespace

TagSortFilterModel::TagSortFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(false);
    setDynamicSortFilter(true);
}

void TagSortFilterModel::setTagModel(QAbstractItemModel *tagModel)
{
    setSourceModel(tagModel);
    // Null when the source does not offer the lookups; indexForTag() and indexForTagSet() then
    // return invalid indexes.
    m_mapper = qobject_cast<TagSetAndTagMapperInterface *>(tagModel);
    // A proxy keeps source order until sort() is called once; from then on the dynamic sort filter
    // keeps the rows sorted.
    sort(0, Qt::AscendingOrder);
}

void TagSortFilterModel::setSortMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The mode is used only in lessThan(), so the rows have to be sorted anew.
    invalidate();
}

QModelIndex TagSortFilterModel::indexForTag(Archive::ObjectId tagId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTag(tagId)) : QModelIndex();
}

QModelIndex TagSortFilterModel::indexForTagSet(Archive::ObjectId tagSetId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTagSet(tagSetId)) : QModelIndex();
}

// Sets always pass. A tag asks the same question of its parent, which is a top-level row and so
// has an invalid parent itself; the recursion ends after that one step.
bool TagSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const uint kind = TagRows::arrayIdOf(index);
    if (kind == TagSetArray)
        return true;
    return kind == TagArray && filterAcceptsRow(sourceParent.row(), QModelIndex());
}

// The proxy compares only siblings, so both rows are of one kind, and two tags share a parent. The
// kind and the set of the left row therefore stand for both.
bool TagSortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const uint kind = TagRows::arrayIdOf(left);
    if (kind == TagSetArray) {
        const auto a = Archive::getObject<TagSet>(TagRows::objectIdOf(left), 0);
        const auto b = Archive::getObject<TagSet>(TagRows::objectIdOf(right), 0);
        // A set that cannot be loaded counts as type 0.
        const quint8 ta = a ? quint8(a->getType()) : 0;
        const quint8 tb = b ? quint8(b->getType()) : 0;
        // Two custom sets fall through to the name comparison. In any other pairing the type
        // number decides, and two sets of the same built-in type count as equal.
        if (ta != TagSet::Custom || tb != TagSet::Custom)
            return ta < tb;
    } else if (kind == TagArray && m_mode == ByTagSetOrder) {
        const Archive::ObjectId leftId = TagRows::objectIdOf(left);
        const auto set = Archive::getObject<TagSet>(UsageTracker::tagSetOfTag(leftId), 0);
        // A tag whose set cannot be found falls back to the comparison by name.
        if (set)
            return listPosition(*set, leftId) < listPosition(*set, TagRows::objectIdOf(right));
    }
    // Natural order compares runs of digits as numbers, so "Scene 2" comes before "Scene 10".
    return Tarnix::naturalCompareNoCase(left.data().toString(), right.data().toString()) < 0;
}

TagSetFilterModel::TagSetFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // With recursive filtering, an accepted child would bring a rejected parent back into view.
    setRecursiveFilteringEnabled(false);
    // The lookup pointer follows the source model through the signal, so setSourceModel() needs no
    // override here.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this,
            [this] { m_mapper = qobject_cast<TagSetAndTagMapperInterface *>(sourceModel()); });
}

QModelIndex TagSetFilterModel::indexForTag(Archive::ObjectId tagId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTag(tagId)) : QModelIndex();
}

QModelIndex TagSetFilterModel::indexForTagSet(Archive::ObjectId tagSetId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTagSet(tagSetId)) : QModelIndex();
}

// The subclass judges the set and a tag inherits the verdict of its parent. The set may be null if
// the archive no longer holds it, which is why acceptsTagSet() takes the pointer.
bool TagSetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const uint kind = TagRows::arrayIdOf(index);
    if (kind == TagSetArray)
        return acceptsTagSet(Archive::getObject<TagSet>(TagRows::objectIdOf(index), 0));
    return kind == TagArray && filterAcceptsRow(sourceParent.row(), QModelIndex());
}

bool EnabledTagSetFilterModel::acceptsTagSet(const Archive::ObjectPtr<TagSet> &tagSet) const
{
    return tagSet && tagSet->enabled;
}

bool EditableTagSetFilterModel::acceptsTagSet(const Archive::ObjectPtr<TagSet> &tagSet) const
{
    return tagSet && tagSet->isEditable();
}

namespace {

// The tag set of a tag row's parent, and whether the row is its default tag.
bool isDefaultTagOf(const QModelIndex &tag, const QModelIndex &tagSetRow)
{
    // A negative default means there is none. It is tested before the cast, which would turn -1
    // into 4294967295 and compare that with an object id.
    const auto set = Archive::getObject<TagSet>(TagRows::objectIdOf(tagSetRow), 0);
    return set && set->getDefaultTag() >= 0 && uint(set->getDefaultTag()) == TagRows::objectIdOf(tag);
}

} // namespace

HiddenDefaultTagFilterModel::HiddenDefaultTagFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(false);
}

void HiddenDefaultTagFilterModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
    if (auto *mapper = qobject_cast<TagSetAndTagMapperInterface *>(sourceModel))
        m_mapper = mapper;
}

QModelIndex HiddenDefaultTagFilterModel::indexForTag(Archive::ObjectId tagId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTag(tagId)) : QModelIndex();
}

QModelIndex HiddenDefaultTagFilterModel::indexForTagSet(Archive::ObjectId tagSetId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTagSet(tagSetId)) : QModelIndex();
}

// Hides just one kind of row: a default tag whose set does not list it. Sets and their other tags
// stay.
bool HiddenDefaultTagFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const uint kind = TagRows::arrayIdOf(index);
    if (kind == TagSetArray)
        return true;
    if (kind != TagArray)
        return false;
    if (!isDefaultTagOf(index, sourceParent))
        return true;
    // isDefaultTagOf() returned true, which it does only after loading this same set.
    const auto set = Archive::getObject<TagSet>(TagRows::objectIdOf(sourceParent), 0);
    return set->listsDefaultTag();
}

SchedulableTagSetsFilterModel::SchedulableTagSetsFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(false);
}

void SchedulableTagSetsFilterModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
    if (auto *mapper = qobject_cast<TagSetAndTagMapperInterface *>(sourceModel))
        m_mapper = mapper;
}

void SchedulableTagSetsFilterModel::setIncludeSchedulable(bool include)
{
    m_includeSchedulable = include;
    // The switch changes which sets pass, not their order, so refiltering is enough.
    invalidateFilter();
}

void SchedulableTagSetsFilterModel::setIncludeCalendarKindsWithoutDefault(bool include)
{
    m_includeCalendarKindsWithoutDefault = include;
    invalidateFilter();
}

QModelIndex SchedulableTagSetsFilterModel::indexForTag(Archive::ObjectId tagId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTag(tagId)) : QModelIndex();
}

QModelIndex SchedulableTagSetsFilterModel::indexForTagSet(Archive::ObjectId tagSetId) const
{
    return m_mapper ? mapped(*this, m_mapper->indexForTagSet(tagSetId)) : QModelIndex();
}

bool SchedulableTagSetsFilterModel::hasScheduledLaterTag(const TagSet &tagSet)
{
    // Starts at 1 because the first tag in the list does not count; a set with one tag or none
    // gives false.
    for (size_t i = 1; i < tagSet.tagIds.size(); ++i)
        if (UsageTracker::eventsForTag(Archive::ObjectId(tagSet.tagIds[i]), 0).any())
            return true;
    return false;
}

// Decides in two steps. A calendar kind without a default tag can be refused outright, whatever
// its schedule settings; the remaining sets pass by the wider test when m_includeSchedulable is
// on, or else by their own allowScheduleEdits flag.
bool SchedulableTagSetsFilterModel::acceptsTagSet(const TagSet &tagSet) const
{
    switch (tagSet.getType()) {
    case TagSet::DayNight:
    case TagSet::TwentyFourHourRhythm:
    case TagSet::TypeOfDay:
    case TagSet::OpeningTimes:
    case TagSet::Season:
        if (!m_includeCalendarKindsWithoutDefault && !tagSet.hasDefaultTag())
            return false;
        break;
    default:
        break;
    }
    // A set that does not allow schedule edits still shows if an event already uses one of its
    // later tags.
    if (m_includeSchedulable && (tagSet.allowsScheduleEdits() || hasScheduledLaterTag(tagSet)))
        return true;
    return tagSet.allowScheduleEdits;
}

bool SchedulableTagSetsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const uint kind = TagRows::arrayIdOf(index);
    if (kind == TagSetArray) {
        const auto set = Archive::getObject<TagSet>(TagRows::objectIdOf(index), 0);
        return set && acceptsTagSet(*set);
    }
    // The default tag is dropped before its parent is asked, so it stays hidden even under an
    // accepted set.
    if (kind != TagArray || isDefaultTagOf(index, sourceParent))
        return false;
    return filterAcceptsRow(sourceParent.row(), QModelIndex());
}
