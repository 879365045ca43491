/*
 * Places items on a grid where overlapping items get separate lanes. Each column's axis is cut
 * into consecutive regions, free or occupied; adding an item merges the regions it touches, and
 * the items starting in the result are then sorted and given lanes again. configure must set the
 * orientation, columns and extent before items arrive, because positions are checked against them.
 * The lookups go from a point to its region, and from there to lane counts and items.
 */
#include "scheduling/views/view_item_cache.h"

#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <limits>

namespace Scheduling {

// Whole minutes since midnight, seconds dropped: 09:30 gives 570. An invalid time gives -1, which
// no valid time can.
int minuteOfDay(const QTime &time)
{
    return time.isValid() ? time.hour() * 60 + time.minute() : -1;
}

namespace Views {

namespace {

// Lane order: earlier start first, then the longer item, then the lower event id.
bool laneOrderLess(const Item *a, const Item *b)
{
    const QDateTime sa = a->startDateTime(), sb = b->startDateTime();
    if (sa != sb)
        return sa < sb;
    if (a->duration() != b->duration())
        return a->duration() > b->duration();
    return a->state.eventId < b->state.eventId;
}

// Equal means the same start, duration and event id. The position is not compared, so two parts of
// one instance can be equal.
bool laneOrderEqual(const Item *a, const Item *b)
{
    return !laneOrderLess(a, b) && !laneOrderLess(b, a);
}

// The lowest lane free at a position, found through a tree of the smallest
// lane end under each node: a crowded month row has hundreds of lanes, and a
// scan of them per item made the refill quadratic.
class LaneEnds
{
public:
    // The argument bounds how many lanes may be opened. The leaf count is rounded up to a power of
    // two, so 5 gives 8 leaves and a tree of 16.
    explicit LaneEnds(size_t most)
    {
        while (m_leaves < most)
            m_leaves <<= 1;
        // Unopened lanes hold the largest int, so the descent in take passes them by. The root is
        // index 1 and the leaves start at m_leaves.
        m_tree.assign(2 * m_leaves, std::numeric_limits<int>::max());
    }

    int count() const { return m_used; }

    // Gives the item from at to end the lowest lane whose last item ends by at.
    int take(int at, int end)
    {
        size_t node = 1;
        // The root holds the earliest end of the open lanes; if even that is later than at, a new
        // lane is needed. Items at 0-60, 30-90 and 60-120 get lanes 0, 1 and 0.
        if (m_tree[1] > at) {
            node = m_leaves + size_t(m_used++);
        } else {
            // Going left whenever the left half has a fitting lane is what yields the lowest
            // number.
            while (node < m_leaves)
                node = m_tree[2 * node] <= at ? 2 * node : 2 * node + 1;
        }
        const int lane = int(node - m_leaves);
        m_tree[node] = end;
        // The nodes above must be refreshed up to the root, or the next take would decide on stale
        // ends.
        for (node /= 2; node >= 1; node /= 2)
            m_tree[node] = std::min(m_tree[2 * node], m_tree[2 * node + 1]);
        return lane;
    }

private:
    size_t m_leaves = 1;
    int m_used = 0;
    std::vector<int> m_tree;
};

} // namespace

QRect Item::rect(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? QRect(position, QSize(span, 1)) : QRect(position, QSize(1, span));
}

// Starts with one column of the default extent 1, so only position 0 can hold an item until
// configure is called.
ItemCache::ItemCache()
{
    items.reserve(50);
    overlapRegions.resize(1);
    resetRegions();
}

void ItemCache::configure(Qt::Orientation newOrientation, int columnCount, const QSize &gridSize)
{
    items.clear();
    overlapRegions.clear();
    orientation = newOrientation;
    // Without columns the cache stays empty: addItem and addItems reject each item, as no column
    // index is in range.
    if (columnCount <= 0)
        return;
    setColumnCount(columnCount);
    extent = orientation == Qt::Vertical ? gridSize.height() : gridSize.width();
    // Needs the new extent and column count, so it comes last.
    resetRegions();
}

// Keeps the orientation, columns and extent. Item pointers handed out earlier dangle after this,
// as the cache owns the items.
void ItemCache::clear()
{
    items.clear();
    resetRegions();
}

void ItemCache::resetRegions()
{
    for (std::vector<OverlapRegion> &column : overlapRegions)
        column.assign(1, OverlapRegion{0, extent, 0});
}

// Columns that remain keep their regions, and added ones have none until resetRegions runs. Items
// of removed columns stay in the list.
void ItemCache::setColumnCount(int count)
{
    overlapRegions.resize(size_t(std::max(0, count)));
}

void ItemCache::addItems(std::vector<std::unique_ptr<Item>> newItems)
{
    // The regions grow item by item, but the lanes are given once per region
    // at the end: one lane pass per region instead of one per added item.
    std::vector<bool> touched(overlapRegions.size(), false);
    items.reserve(items.size() + newItems.size());
    for (std::unique_ptr<Item> &item : newItems) {
        // Skipped items are not reported; they are destroyed with newItems when the call returns.
        if (!item || !item->instance)
            continue;
        const int start = item->startAlong(orientation);
        const int end = item->endAlong(orientation);
        const int column = columnOf(*item);
        // An end equal to the extent is allowed because ends are exclusive.
        if (start < 0 || start >= extent || end < start || end > extent || column < 0 || column >= columnCount())
            continue;
        // regionFor indexes the list with the region that holds the start, so there must be one.
        const std::vector<OverlapRegion> &before = overlapRegions[size_t(column)];
        if (std::none_of(before.begin(), before.end(), [&](const OverlapRegion &r) { return r.holds(start); }))
            continue;
        // The count of at least 1 set below marks the region occupied, so the next item of the
        // batch merges with it instead of splitting it as free.
        const int index = regionFor(*item);
        // A region that merged others keeps their lane count until it is laid out again.
        overlapRegions[size_t(column)][size_t(index)].laneCount = std::max(1, overlapRegions[size_t(column)][size_t(index)].laneCount);
        touched[size_t(column)] = true;
        items.push_back(std::move(item));
    }

    std::vector<std::vector<Item *>> byColumn(overlapRegions.size());
    for (std::vector<Item *> &column : byColumn)
        column.reserve(items.size() / std::max<size_t>(1, byColumn.size()) + 1);
    // Older items are regrouped as well, since a new one can push them to other lanes.
    for (const std::unique_ptr<Item> &item : items) {
        const int column = columnOf(*item);
        // The range check comes first: an item left from a removed column would index past
        // touched.
        if (column >= 0 && column < columnCount() && touched[size_t(column)])
            byColumn[size_t(column)].push_back(item.get());
    }
    for (size_t column = 0; column < byColumn.size(); ++column) {
        if (!touched[column])
            continue;
        std::vector<Item *> &list = byColumn[column];
        // Sorting by position lets from and to sweep the list once, as the regions are in axis
        // order too.
        std::stable_sort(list.begin(), list.end(), [this](const Item *a, const Item *b) {
            return a->startAlong(orientation) < b->startAlong(orientation);
        });
        auto from = list.begin();
        for (OverlapRegion &region : overlapRegions[column]) {
            if (region.isFree())
                continue;
            while (from != list.end() && (*from)->startAlong(orientation) < region.start)
                ++from;
            auto to = from;
            while (to != list.end() && (*to)->startAlong(orientation) <= region.end - 1)
                ++to;
            // The lane order's keys, read once per item: the date-times are slow to compare.
            struct Keyed
            {
                qint64 start;
                qint64 duration;
                Archive::ObjectId event;
                Item *item;
                bool operator<(const Keyed &o) const
                {
                    if (start != o.start)
                        return start < o.start;
                    if (duration != o.duration)
                        return duration > o.duration;
                    return event < o.event;
                }
                bool sameOrder(const Keyed &o) const
                {
                    return start == o.start && duration == o.duration && event == o.event;
                }
            };
            std::vector<Keyed> members;
            members.reserve(size_t(to - from));
            for (auto it = from; it != to; ++it) {
                const QDateTime when = (*it)->startDateTime();
                // An item without a valid start sorts ahead of those that have one.
                members.push_back({when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
                                   (*it)->duration(), (*it)->state.eventId, *it});
            }
            std::stable_sort(members.begin(), members.end());
            // Lane by lane, each takes every item that starts after its last one ends:
            // the same as giving each item, in order, the first lane it fits.
            LaneEnds laneEnds(members.size());
            const Keyed *previous = nullptr;
            for (const Keyed &keyed : members) {
                Item *member = keyed.item;
                // Items with the same start, duration and event id count once and share a lane.
                if (previous && previous->sameOrder(keyed)) {
                    member->state.lane = previous->item->state.lane;
                    continue;
                }
                member->state.lane = laneEnds.take(member->startAlong(orientation), member->endAlong(orientation));
                previous = &keyed;
            }
            // Replaces the provisional count from the first loop with the lanes really used: lanes
            // 0, 1 and 0 give 2.
            region.laneCount = laneEnds.count();
            from = to;
        }
    }
}

// Takes ownership, and an item that is refused is destroyed on return. Each call scans all held
// items and lays the region out again, so a batch is better given to addItems.
void ItemCache::addItem(std::unique_ptr<Item> item)
{
    if (!item || !item->instance)
        return;
    const int start = item->startAlong(orientation);
    const int end = item->endAlong(orientation);
    const int column = columnOf(*item);
    if (start < 0 || start >= extent || end < start || end > extent)
        return;
    if (column < 0 || column >= columnCount())
        return;
    // Columns added since the last reset have no regions to place an item in.
    const std::vector<OverlapRegion> &before = overlapRegions[size_t(column)];
    if (std::none_of(before.begin(), before.end(), [&](const OverlapRegion &r) { return r.holds(start); }))
        return;

    // This may insert and erase regions, so the reference to the region is taken only afterwards.
    const int index = regionFor(*item);
    OverlapRegion &region = overlapRegions[size_t(column)][size_t(index)];

    std::vector<Item *> collected{item.get()};
    for (const std::unique_ptr<Item> &held : items) {
        if (columnOf(*held) != column)
            continue;
        const int heldStart = held->startAlong(orientation);
        if (heldStart < region.start || heldStart > region.end - 1)
            continue;
        const bool duplicate = std::any_of(collected.begin(), collected.end(),
                                           [&](const Item *c) { return laneOrderEqual(c, held.get()); });
        if (!duplicate)
            collected.push_back(held.get());
    }
    std::stable_sort(collected.begin(), collected.end(), laneOrderLess);

    std::vector<bool> placed(collected.size(), false);
    size_t remaining = collected.size();
    int lane = 0;
    // Each pass fills one lane with items that start at or after the previous one's end. The loop
    // finishes because the collected items start within the region, so a pass places at least one.
    // Items at 0-60, 30-90 and 60-120 need two passes.
    while (remaining > 0) {
        int boundary = region.start;
        for (size_t i = 0; i < collected.size(); ++i) {
            if (placed[i] || collected[i]->startAlong(orientation) < boundary)
                continue;
            collected[i]->state.lane = lane;
            placed[i] = true;
            --remaining;
            boundary = collected[i]->endAlong(orientation);
        }
        ++lane;
    }
    region.laneCount = lane;
    items.push_back(std::move(item));
}

// Requires a region that holds the item's start. With 0-1440 free, an item at 60-120 leaves 0-60
// free, 60-120 and 120-1440 free, and returns 1. Once the caller has counted a lane there, an item
// at 90-150 stretches the middle region to 150.
int ItemCache::regionFor(const Item &item)
{
    const int outer = columnOf(item);
    TARNIX_ASSERT(outer < int(overlapRegions.size()));
    std::vector<OverlapRegion> &list = overlapRegions[size_t(outer)];
    const int s = item.startAlong(orientation);
    const int e = item.endAlong(orientation);

    auto holding = [&](int position) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].holds(position))
                return int(i);
        return -1;
    };
    int g = holding(s);
    int d = holding(e);
    // An end equal to the extent lies in no region, so the last one is taken.
    if (d < 0)
        d = int(list.size()) - 1;

    // Splits off the free stretch before the item. It has no length when the item starts where the
    // region does, and then it holds no position.
    if (list[size_t(g)].isFree()) {
        list.insert(list.begin() + g, OverlapRegion{list[size_t(g)].start, s, 0});
        ++g;
        ++d;
        list[size_t(g)].start = s;
    }
    // The end falls inside an occupied region or right at its start, so that region is taken over
    // whole.
    if (!list[size_t(d)].isFree()) {
        list[size_t(g)].end = list[size_t(d)].end;
    } else {
        // Copied before the insert, which shifts or reallocates the list.
        const int oldEnd = list[size_t(d)].end;
        list.insert(list.begin() + d + 1, OverlapRegion{e, oldEnd, 0});
        list[size_t(g)].end = e;
    }
    if (d > g)
        list.erase(list.begin() + g + 1, list.begin() + d + 1);
    return g;
}

const OverlapRegion *ItemCache::regionAt(const QPoint &point) const
{
    const int column = orientation == Qt::Vertical ? point.x() : point.y();
    const int position = orientation == Qt::Vertical ? point.y() : point.x();
    if (column < 0 || column >= columnCount())
        return nullptr;
    for (const OverlapRegion &region : overlapRegions[size_t(column)])
        if (region.holds(position))
            return &region;
    return nullptr;
}

int ItemCache::laneCountAt(const QPoint &point) const
{
    const OverlapRegion *region = regionAt(point);
    return region ? region->laneCount : 0;
}

// The index in the result is the lane. A lane without an item at this point holds nullptr, so
// callers must check the entries. A point in a free region or off the grid gives an empty list.
std::vector<Item *> ItemCache::itemsAt(const QPoint &point) const
{
    const OverlapRegion *region = regionAt(point);
    if (!region || region->laneCount <= 0)
        return {};
    std::vector<Item *> lanes(size_t(region->laneCount), nullptr);
    for (const std::unique_ptr<Item> &item : items) {
        const int lane = item->state.lane;
        // The first item found keeps the slot when several share a lane.
        if (lane >= 0 && lane < region->laneCount && !lanes[size_t(lane)] && item->contains(point, orientation))
            lanes[size_t(lane)] = item.get();
    }
    return lanes;
}

std::vector<Item *> ItemCache::itemsUnder(const QPoint &point) const
{
    std::vector<Item *> found;
    for (const std::unique_ptr<Item> &item : items)
        if (item->contains(point, orientation))
            found.push_back(item.get());
    return found;
}

// Compares pointers, so a copy of the instance with equal contents matches nothing.
std::vector<Item *> ItemCache::itemsOfInstance(const EventInstance *instance) const
{
    std::vector<Item *> found;
    for (const std::unique_ptr<Item> &item : items)
        if (item->instance == instance)
            found.push_back(item.get());
    return found;
}

std::vector<int> ItemCache::maxLaneCounts() const
{
    std::vector<int> counts;
    counts.reserve(overlapRegions.size());
    for (const std::vector<OverlapRegion> &column : overlapRegions) {
        int most = 0;
        for (const OverlapRegion &region : column)
            most = std::max(most, region.laneCount);
        counts.push_back(most);
    }
    return counts;
}

// One list per column, each entry a start and an exclusive end. A region with exactly limit lanes
// is not listed.
std::vector<std::vector<std::pair<int, int>>> ItemCache::crowdedRegions(int limit) const
{
    std::vector<std::vector<std::pair<int, int>>> crowded(overlapRegions.size());
    for (size_t c = 0; c < overlapRegions.size(); ++c)
        for (const OverlapRegion &region : overlapRegions[c])
            if (region.laneCount > limit)
                crowded[c].emplace_back(region.start, region.end);
    return crowded;
}

} // namespace Views
} // namespace Scheduling
